// Streamed sounds: music played through a mixer buffer of two seconds that a
// worker thread refills half by half while it plays.
//
// The buffer holds two seconds of the decoder's PCM, so one half (H bytes)
// is one second and a sample frame is B bytes. Position notifications at
// offset 0, at H and at the stop wake the worker: the cursor at 0 means the
// first half plays now and the second can be refilled, the cursor at H the
// other way round. A stream plays once (then silence until it is stopped)
// or loops back to a loop start given in sample frames; it can be paused and
// resumed at the sample where it stopped.
//
// Threads: the worker touches the decoder and the buffer's halves; the main
// thread touches the decoder only while no worker runs (every operation that
// seeks or restarts first ends the worker and joins it). The state, the
// decoded position and the loop settings are atomics; what each half holds
// is kept under a small lock of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/host/host_thread.h"
#include "platform/sound/soundbuffer.h"

class DataStream;
class PacArchive;
class SoundDecoder;
class StreamSound;

// The worker of one playing stream: waits for any of the stream's three
// events and refills (event 0: the second half, event 1: the first) or ends
// (event 2, unless the stream is paused).
class StreamThread : public WorkerThread {
public:
    explicit StreamThread(StreamSound* owner) : owner_(owner) {}
    ~StreamThread() override;
    int Run() override;

protected:
    void Wake() override;

private:
    StreamSound* owner_;
};

class StreamSound : public SoundBuffer {
public:
    enum : uint32_t {
        STATE_PLAYING = 0,
        STATE_PAUSED = 1,
        STATE_STOPPED = 2,
        STATE_DATA_ENDED = 3,  // silence is being played
    };
    enum : int { EVENT_START = 0, EVENT_MIDDLE = 1, EVENT_STOP = 2 };

    StreamSound();
    ~StreamSound() override;  // Release

    // Release, then a stream on the archive entry and Open. 0 when the entry
    // is missing or cannot be decoded.
    int OpenEntry(PacArchive* archive, const char* name);
    // Takes the stream (deleted by Release, or at once when this fails).
    // Without a device: 1 at once, and nothing plays. Otherwise a PCM WAVE
    // or Ogg Vorbis decoder and a buffer of two seconds; state stopped,
    // music loop off. 0 when neither decoder reads it or no buffer is made.
    int Open(DataStream* stream);

    // Plays once from a sample frame; nothing when it is past the data.
    void PlayFrom(uint32_t sample);
    // Plays from a sample frame (from loopStart when sample is past the
    // data) and at the end of the data goes on from loopStart.
    void PlayLoopFrom(uint32_t loopStart, uint32_t sample);
    // Stops at once and ends the worker.
    void Stop() override;
    // Stops and remembers the sample frame under the cursor.
    void Pause() override;
    // Goes on from the remembered sample frame when paused.
    void Resume();
    // Stops and plays again from sample 0 (looping to the same loop start
    // when the music loop is on).
    void Replay() override;
    // Stops, ends the worker, lets go of the buffer, decoder and stream.
    void Release() override;

    // The sample frame of the decoder's output under the play cursor (the
    // remembered one while paused); 0 when nothing plays.
    uint32_t GetSamplePos();
    // GetSamplePos in milliseconds.
    int32_t GetPositionMs();

    // Starts the worker and its three notifications (a worker that runs is
    // ended first). 1 ok, 0 when the notifications or the thread cannot be
    // made.
    int StartWorker();
    // Ends the worker, when one runs: signals the stop event and waits until
    // the thread has ended; then the notifications and events go.
    void StopWorker();

    uint32_t GetState() const { return state_.load(); }
    uint32_t GetDecoded() const { return decoded_.load(); }
    uint32_t GetTotal() const { return total_; }
    bool HasWorker() const { return worker_ != nullptr; }
    // H: the bytes of one half, one second of sound.
    uint32_t HalfBytes() const { return half_; }

    // Refills the half at offset (0 or H) from the decoder: the worker's job,
    // and once on the main thread before play begins.
    void Refill(uint32_t offset);

private:
    // What a half of the buffer holds: runs of the decoder's output (a run
    // repeated count times back to back, for a loop shorter than the half)
    // and, after them, silence.
    struct Run {
        uint32_t at;      // offset in the half
        uint32_t source;  // decoder output byte at the run's start
        uint32_t length;  // bytes of one repetition
        uint32_t count;
    };
    static constexpr int kRuns = 8;
    struct Half {
        Run runs[kRuns];
        int used;
        uint32_t silenceSource;  // the position the silence stands for
    };
    friend class StreamThread;
    void ResetHalves(uint32_t source);
    void Silence(uint8_t* to, uint32_t bytes) const;
    HostEventSet* Events() const { return events_; }
    void WakeWorker();

    SoundDecoder* decoder_ = nullptr;
    DataStream* stream_ = nullptr;
    StreamThread* worker_ = nullptr;
    HostEventSet* events_ = nullptr;
    uint32_t half_ = 0;  // H
    uint32_t total_ = 0;
    uint32_t pausedPosition_ = 0;
    std::atomic<uint32_t> state_{STATE_STOPPED};
    std::atomic<uint32_t> musicLoop_{0};
    std::atomic<uint32_t> loopStart_{0};
    std::atomic<uint32_t> decoded_{0};
    std::mutex halvesMutex_;
    Half halves_[2] = {};
};
