// The sound mixer: the host's sound device.
//
// The program was written for a sound API of secondary buffers that a
// device mixes into one output; this module is that device, in software.
//
// Output: 16-bit signed stereo at the rate given to Open (44,100 Hz, or the
// 22,050 Hz the program falls back to), through SDL audio; or, without an
// output device, mixed on demand by Render / Pump (headless runs, tools and
// tests). Either way the output can also be written to a WAVE file.
//
// Secondary buffers hold 8-bit unsigned or 16-bit signed PCM, 1 or 2
// channels, at any rate from 100 to 200,000 Hz; a buffer whose rate (or
// frequency setting) is not the output rate is resampled linearly. Each has
// a play cursor, a write cursor, a loop flag, a volume in hundredths of a
// decibel (gain 10^(volume / 2000): exactly 1 at 0, so a sound at full
// volume and centre pan whose rate is the output rate reaches the output bit
// for bit), a pan (-10,000 left to 10,000 right, in hundredths of a decibel
// taken off the other side), a frequency, a status and Lock / Unlock of its
// bytes. The voices are summed in 32 bits and the sum saturates to 16 bits.
//
// Position notifications: an offset fires when the play cursor reaches or
// passes it while playing. The mixer works in chunks of at most
// HOST_MIX_CHUNK output frames; in a chunk that moves a buffer's cursor from
// frame a to frame b, the offsets of the frames after a up to b fire (modulo
// the buffer size for a looping buffer; b itself is the frame played next),
// once the chunk is mixed. The frame at which play begins, or to which
// SetCurrentPosition moves a playing buffer, counts as reached in the first
// chunk: so offset 0 fires when a buffer starts from 0, and again whenever a
// looping buffer wraps. DSBPN_OFFSETSTOP fires when the buffer stops: by
// Stop while it plays, or at its end when not looping. After a buffer has
// played to its end the play cursor is 0.
//
// Threads: every operation may be called from any thread. The mixer's lock
// is held while a chunk is mixed and briefly by every operation, never while
// the caller writes a locked region (Lock hands out pointers into the
// buffer, Unlock takes the lock once more so that what was written is seen
// by the next chunk) and never while it waits for a worker. Events are
// signalled under the mixer's lock, so once SetNotificationPositions (or the
// buffer's destruction) has returned, the old events are never touched
// again.
//
// Lockstep: without an output device the mixer is deterministic. After each
// chunk in which an offset fired whose event set was made with handOff, the
// mixer waits (HostEventSet::WaitHandled, outside its lock) until the worker
// serving that set has done its job; so a streamed sound refills in time
// whatever the scheduling, and every run mixes the same samples. The event
// sets notified there must be deleted only by the thread that renders.
//
// Failures return 0 or null and change nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class HostEventSet;
class HostSoundBuffer;

namespace host_mixer_detail {
struct Core;
}

// Buffer capabilities, with the values of the sound API the program was
// written for. A control a buffer was not created with is refused.
// DSBCAPS_PRIMARYBUFFER is refused: the output is the mixer's own.
inline constexpr uint32_t DSBCAPS_PRIMARYBUFFER = 0x00000001;
inline constexpr uint32_t DSBCAPS_STATIC = 0x00000002;
inline constexpr uint32_t DSBCAPS_LOCHARDWARE = 0x00000004;
inline constexpr uint32_t DSBCAPS_LOCSOFTWARE = 0x00000008;
inline constexpr uint32_t DSBCAPS_CTRLFREQUENCY = 0x00000020;
inline constexpr uint32_t DSBCAPS_CTRLPAN = 0x00000040;
inline constexpr uint32_t DSBCAPS_CTRLVOLUME = 0x00000080;
inline constexpr uint32_t DSBCAPS_CTRLPOSITIONNOTIFY = 0x00000100;
inline constexpr uint32_t DSBCAPS_STICKYFOCUS = 0x00004000;
inline constexpr uint32_t DSBCAPS_GLOBALFOCUS = 0x00008000;
inline constexpr uint32_t DSBCAPS_GETCURRENTPOSITION2 = 0x00010000;

inline constexpr uint32_t DSBPLAY_LOOPING = 0x00000001;

inline constexpr uint32_t DSBSTATUS_PLAYING = 0x00000001;
inline constexpr uint32_t DSBSTATUS_LOOPING = 0x00000004;
inline constexpr uint32_t DSBPN_OFFSETSTOP = 0xFFFFFFFFu;
inline constexpr int32_t DSBVOLUME_MIN = -10000;
inline constexpr int32_t DSBVOLUME_MAX = 0;
inline constexpr int32_t DSBPAN_LEFT = -10000;
inline constexpr int32_t DSBPAN_CENTER = 0;
inline constexpr int32_t DSBPAN_RIGHT = 10000;
inline constexpr uint32_t DSBFREQUENCY_ORIGINAL = 0;
inline constexpr uint32_t DSBFREQUENCY_MIN = 100;
inline constexpr uint32_t DSBFREQUENCY_MAX = 200000;
// Largest secondary buffer in bytes.
inline constexpr uint32_t HOST_SOUND_BUFFER_MAX = 0x0FFFFFFFu;
// Output frames mixed at a time.
inline constexpr uint32_t HOST_MIX_CHUNK = 512;

// The PCM layout of a secondary buffer.
struct HostPcmFormat {
    uint32_t rate = 44100;
    uint16_t channels = 2;  // 1 or 2
    uint16_t bits = 16;     // 8 (unsigned) or 16 (signed, little-endian)
    uint32_t BlockAlign() const { return uint32_t(channels) * bits / 8; }
};

// A notification: when the cursor reaches offset (bytes; or
// DSBPN_OFFSETSTOP), event index of events is signalled.
struct HostNotify {
    uint32_t offset = 0;
    HostEventSet* events = nullptr;
    int index = 0;
};

struct HostMixerOptions {
    // Output rate; 44,100 or 22,050 in this program (any of 8,000 to 192,000
    // is accepted).
    uint32_t rate = 44100;
    // true: play through SDL audio (Open fails when SDL cannot open a
    // device at this rate); false: no device, mixed by Render and Pump.
    bool device = true;
    // Not empty: every output frame is also written to this WAVE file
    // (UTF-8 path), completed when the mixer is deleted.
    std::string capturePath;
};

// The device. Buffers made by it may outlive it: they then play nothing.
class HostMixer {
public:
    // Null when the device cannot be opened at that rate, when the host's
    // HostOptions::audioRefuse (a list of rates, for tests of the fallback)
    // names the rate, or when the capture file cannot be created.
    static HostMixer* Open(const HostMixerOptions& options);
    ~HostMixer();

    HostMixer(const HostMixer&) = delete;
    HostMixer& operator=(const HostMixer&) = delete;

    uint32_t Rate() const;
    // True when the output goes to SDL audio (Render and Pump then do
    // nothing).
    bool HasOutputDevice() const;

    // A new stopped, silent secondary buffer of bytes (rounded down to
    // whole frames) with the given capabilities; null for a format outside
    // the ranges above, fewer bytes than one frame or more than
    // HOST_SOUND_BUFFER_MAX, or DSBCAPS_PRIMARYBUFFER.
    HostSoundBuffer* CreateBuffer(const HostPcmFormat& format, uint32_t bytes, uint32_t flags);

    // Without an output device: mixes frames output frames (stereo,
    // interleaved) into out (may be null: the frames are only captured and
    // counted). Returns the frames mixed; 0 with an output device.
    uint32_t Render(int16_t* out, uint32_t frames);
    // Without an output device: mixes the frames due by the host clock
    // (Host_TimeMs) since Open, rate x milliseconds / 1000 in all, so that a
    // run on the virtual clock mixes one frame period of sound per frame.
    void Pump();
    // Output frames mixed since Open.
    uint64_t FramesMixed() const;

private:
    HostMixer() = default;
    std::shared_ptr<host_mixer_detail::Core> core_;
};

class HostSoundBuffer {
public:
    ~HostSoundBuffer();

    HostSoundBuffer(const HostSoundBuffer&) = delete;
    HostSoundBuffer& operator=(const HostSoundBuffer&) = delete;

    // Plays from the play cursor; flags DSBPLAY_LOOPING loops. On a playing
    // buffer it only changes the loop flag. 1 ok.
    int Play(uint32_t flags);
    // Stops where it is (DSBPN_OFFSETSTOP fires when it was playing). 1.
    int Stop();
    uint32_t GetStatus() const;  // DSBSTATUS_PLAYING, | DSBSTATUS_LOOPING
    // Byte offsets of the frame to be played next and of the first frame
    // the mixer will not read in its next chunk. 1.
    int GetCurrentPosition(uint32_t* play, uint32_t* write) const;
    // Moves the play cursor to position (rounded down to a frame); 0 when
    // position is not inside the buffer.
    int SetCurrentPosition(uint32_t position);
    // DSBVOLUME_MIN to DSBVOLUME_MAX; needs DSBCAPS_CTRLVOLUME.
    int SetVolume(int32_t volume);
    int32_t GetVolume() const;
    // DSBPAN_LEFT to DSBPAN_RIGHT; needs DSBCAPS_CTRLPAN.
    int SetPan(int32_t pan);
    int32_t GetPan() const;
    // DSBFREQUENCY_MIN to DSBFREQUENCY_MAX, or DSBFREQUENCY_ORIGINAL for the
    // format's rate; needs DSBCAPS_CTRLFREQUENCY.
    int SetFrequency(uint32_t frequency);
    uint32_t GetFrequency() const;
    // Hands out bytes bytes from offset as one or two regions (the second
    // from the buffer start when the range wraps; *second null and
    // *secondBytes 0 otherwise). 0 when offset is outside the buffer or bytes
    // is 0 or more than the buffer.
    int Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes, void** second,
             uint32_t* secondBytes);
    // Ends a Lock; 0 when the regions are not this buffer's.
    int Unlock(void* first, uint32_t firstBytes, void* second, uint32_t secondBytes);
    // Replaces the notifications; needs DSBCAPS_CTRLPOSITIONNOTIFY. 0 for an
    // offset outside the buffer, a null event set or an index outside it.
    int SetNotificationPositions(uint32_t count, const HostNotify* notifies);

    uint32_t Size() const;
    HostPcmFormat Format() const;
    uint32_t Flags() const;

private:
    friend class HostMixer;
    friend struct host_mixer_detail::Core;
    HostSoundBuffer() = default;
    void Recompute();  // gains and step, under the lock

    std::shared_ptr<host_mixer_detail::Core> core_;
    HostPcmFormat format_;
    uint32_t flags_ = 0;
    uint32_t block_ = 4;
    uint32_t frames_ = 0;
    std::unique_ptr<uint8_t[]> data_;
    // Guarded by the mixer's lock.
    bool playing_ = false;
    bool looping_ = false;
    bool arrived_ = false;  // the cursor has just been put where it is (play, set position)
    uint32_t pos_ = 0;      // frame to play next
    uint32_t frac_ = 0;     // fraction of a frame, in 1 / 2^32
    int32_t volume_ = 0;
    int32_t pan_ = 0;
    uint32_t frequency_ = 0;                        // 0: the format's rate
    int32_t gainLeft_ = 65536, gainRight_ = 65536;  // 16.16
    uint64_t step_ = 0;                             // source frames per output frame, 32.32
    std::vector<HostNotify> notifies_;
};

// The end of a notification worker's set-up, once the workers that waited on
// events have ended (Host_EndWorker): takes the notifications off buffer
// (when there is one), deletes events and clears the pointer.
void Host_EndNotifications(HostSoundBuffer* buffer, HostEventSet*& events);
