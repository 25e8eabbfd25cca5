// StreamSound and its worker.
#include "platform/sound/stream.h"

#include <cstring>
#include <new>

#include "platform/io/datastream.h"
#include "platform/io/debug.h"
#include "platform/sound/decoder.h"

// ===========================================================================
// StreamThread.

StreamThread::~StreamThread() {
    // The thread has to end here, while Run and Wake of this class can still be called; in a base
    // destructor they would be gone.
    Terminate();
}

void StreamThread::Wake() {
    // A worker asleep in WaitAny sees a stop request only when some event wakes it.
    owner_->WakeWorker();
}

int StreamThread::Run() {
    HostEventSet* events = owner_->Events();
    while (true) {
        const int e = events->WaitAny();
        // Checked after each wait, so that a half that comes due together with a stop request is
        // not refilled.
        if (e < 0 || StopRequested())
            break;
        if (e == StreamSound::EVENT_START) {
            owner_->Refill(owner_->HalfBytes());  // the first half plays: the second
        } else if (e == StreamSound::EVENT_MIDDLE) {
            owner_->Refill(0);  // the second half plays: the first
        } else if (owner_->GetState() != StreamSound::STATE_PAUSED) {
            // Only the stop event gets this far. It comes from StopWorker, from Wake or from the
            // buffer stopping.
            break;
        }
    }
    events->Done();
    return -1;
}

// ===========================================================================
// StreamSound.

StreamSound::StreamSound() = default;

StreamSound::~StreamSound() {
    // Ends the worker and frees the decoder and stream, which the base destructor does not know
    // about.
    StreamSound::Release();
}

int StreamSound::OpenEntry(PacArchive* archive, const char* name) {
    Release();
    // On the heap because the decoder goes on reading from it while the sound plays. Open takes it
    // over, even when it fails.
    auto* stream = new (std::nothrow) DataStream;
    if (!stream)
        return 0;
    if (!stream->OpenEntry(archive, name)) {
        delete stream;
        return 0;
    }
    return Open(stream);
}

int StreamSound::Open(DataStream* stream) {
    // Must come before the assignment, since Release deletes whatever stream_ points to.
    Release();
    stream_ = stream;
    // The stream is kept until the next Release, but with no buffer the play calls do nothing.
    if (!device_)
        return 1;
    // Frees the decoder before the stream it reads from. A null reason prints nothing.
    auto fail = [this](const char* why) {
        if (why)
            Sys_DebugPrint("StreamSound: %s", why);
        delete decoder_;
        decoder_ = nullptr;
        delete stream_;
        stream_ = nullptr;
        return 0;
    };
    if (!stream_ || !stream_->IsOpen())
        return fail(nullptr);
    decoder_ = Snd_OpenDecoder(stream_, 0);
    if (!decoder_)
        return fail("no decoder reads the stream");
    HostPcmFormat format;
    if (!Wave_HostFormat(decoder_->Format(), &format, "StreamSound"))
        return fail(nullptr);
    blockAlign_ = format.BlockAlign();
    // One second of sound. At 44,100 Hz in 16-bit stereo that is 176,400 bytes, so the buffer of
    // two halves holds 352,800.
    half_ = format.rate * blockAlign_;
    total_ = decoder_->Total();
    const uint32_t flags = DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN |
                           DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPOSITIONNOTIFY | extraFlags_;
    buffer_ = device_->CreateBuffer(format, 2 * half_, flags);
    if (!buffer_)
        return fail("no buffer");
    bytesPerSecond_ = half_;
    volume_ = 256;
    state_ = STATE_STOPPED;
    musicLoop_ = 0;
    return 1;
}

void StreamSound::Release() {
    Stop();
    // Stop returns early when the state is already stopped, so the worker is ended here as well.
    // It must be gone before the buffer and decoder that Refill uses are deleted.
    StopWorker();
    SoundBuffer::Release();
    delete decoder_;
    decoder_ = nullptr;
    delete stream_;
    stream_ = nullptr;
    state_ = STATE_STOPPED;
}

// Empties both records, so that GetSamplePos reports the start position for a half not filled yet.
// The lock is the one Refill and GetSamplePos take.
void StreamSound::ResetHalves(uint32_t source) {
    std::lock_guard<std::mutex> lock(halvesMutex_);
    for (Half& h : halves_) {
        h.used = 0;
        h.silenceSource = source;
    }
}

void StreamSound::PlayFrom(uint32_t sample) {
    if (!buffer_)
        return;
    // In 64 bits because the product can pass 32: sample 1,200,000,000 with 4-byte frames is byte
    // 4,800,000,000.
    const uint64_t start = uint64_t(sample) * blockAlign_;
    // A start at or past the end changes nothing; what plays now goes on.
    if (start >= total_)
        return;
    buffer_->Stop();  // a stream played again is not rewritten while it plays
    // Also ends the previous worker, so no other thread uses the decoder during the seek and first
    // fill below.
    if (!StartWorker()) {
        Sys_DebugPrint("StreamSound: no worker; the stream does not play");
        return;
    }
    // Set before Refill, which does nothing while stopped and writes only silence once the data
    // has ended.
    state_ = STATE_PLAYING;
    musicLoop_ = 0;
    decoded_ = uint32_t(start);
    decoder_->Seek(uint32_t(start));
    ResetHalves(uint32_t(start));
    // Only the first half is filled here. The worker fills the second when the cursor's start
    // event arrives.
    Refill(0);
    buffer_->SetCurrentPosition(0);
    // Looping here means going round the two halves; whether the music repeats is up to
    // musicLoop_.
    buffer_->Play(DSBPLAY_LOOPING);
}

void StreamSound::PlayLoopFrom(uint32_t loopStart, uint32_t sample) {
    if (!buffer_)
        return;
    uint64_t start = uint64_t(sample) * blockAlign_;
    // A start past the end falls back to the loop start. With 400,000 bytes of 4-byte frames,
    // sample 120,000 and loop start 25,000, playing begins at byte 100,000.
    if (start >= total_)
        start = uint64_t(loopStart) * blockAlign_;
    if (start > total_)
        start = total_;
    buffer_->Stop();
    if (!StartWorker()) {
        Sys_DebugPrint("StreamSound: no worker; the stream does not play");
        return;
    }
    state_ = STATE_PLAYING;
    musicLoop_ = 1;
    // Stored before Refill, which already needs it if the data ends within the first half.
    loopStart_ = loopStart;
    decoded_ = uint32_t(start);
    decoder_->Seek(uint32_t(start));
    ResetHalves(uint32_t(start));
    Refill(0);
    buffer_->SetCurrentPosition(0);
    buffer_->Play(DSBPLAY_LOOPING);
}

int StreamSound::StartWorker() {
    if (worker_)
        StopWorker();
    if (!buffer_)
        return 0;
    events_ = new (std::nothrow) HostEventSet(3, true);
    if (!events_)
        return 0;
    // Events fire when the cursor is at 0, when it reaches the second half and when the buffer
    // stops; Run tells them apart by these numbers.
    const HostNotify notifies[3] = {
        {0, events_, EVENT_START},
        {half_, events_, EVENT_MIDDLE},
        {DSBPN_OFFSETSTOP, events_, EVENT_STOP},
    };
    if (buffer_->SetNotificationPositions(3, notifies))
        worker_ = new (std::nothrow) StreamThread(this);
    // worker_ is also null when the positions were refused, so this one test covers each failure.
    if (!worker_ || !worker_->Start(0)) {
        Host_EndWorker(worker_);
        Host_EndNotifications(buffer_, events_);
        return 0;
    }
    return 1;
}

void StreamSound::StopWorker() {
    if (!worker_)
        return;
    // Wakes the thread if it is waiting. The events can go only after it has ended, because it
    // waits on them.
    events_->Set(EVENT_STOP);
    Host_EndWorker(worker_);  // returns once the thread has ended
    Host_EndNotifications(buffer_, events_);
}

void StreamSound::WakeWorker() {
    if (events_)
        events_->Set(EVENT_STOP);
}

void StreamSound::Stop() {
    if (!buffer_ || state_ == STATE_STOPPED)
        return;
    // Set first, so that a Refill the worker begins from now on returns at once.
    state_ = STATE_STOPPED;
    buffer_->Stop();
    StopWorker();
}

void StreamSound::Pause() {
    if (!buffer_)
        return;
    const uint32_t s = state_;
    if (s == STATE_PAUSED || s == STATE_STOPPED)
        return;
    // Read before Stop, because a stopped stream reports position 0.
    const uint32_t at = GetSamplePos();
    Stop();
    pausedPosition_ = at;
    // Stop has left the state stopped and the worker ended; Resume starts a new one from the saved
    // sample.
    state_ = STATE_PAUSED;
}

void StreamSound::Resume() {
    if (!buffer_ || state_ != STATE_PAUSED)
        return;
    if (musicLoop_)
        PlayLoopFrom(loopStart_, pausedPosition_);
    else
        PlayFrom(pausedPosition_);
}

void StreamSound::Replay() {
    Stop();
    // Stop leaves musicLoop_ and loopStart_ alone, so the last way of playing can be repeated.
    if (musicLoop_)
        PlayLoopFrom(loopStart_, 0);
    else
        PlayFrom(0);
}

void StreamSound::Silence(uint8_t* to, uint32_t bytes) const {
    // Unsigned 8-bit PCM is silent at 128.
    std::memset(to, decoder_ && decoder_->Format().bitsPerSample == 8 ? 0x80 : 0, bytes);
}

// Fills the whole half: what is left of the data; at its end (or at a read
// that comes back short, as the end of an Ogg stream whose total is only an
// upper bound does) the loop start again, as often as the half needs, or
// silence when the stream does not loop or its loop section is empty.
// Reads are kept to whole frames so that the frames stay in step.
void StreamSound::Refill(uint32_t offset) {
    if (state_ == STATE_STOPPED || !buffer_ || !decoder_)
        return;
    void* region = nullptr;
    uint32_t bytes = 0;
    if (!buffer_->Lock(offset, half_, &region, &bytes, nullptr, nullptr))
        return;
    uint8_t* p = static_cast<uint8_t*>(region);
    const uint32_t frame = blockAlign_;
    // Built locally and published at the end, so the mutex is held only for a copy.
    Half record{};
    // Notes which source bytes went where. Repeats of a short loop merge: 1000 bytes from source
    // 5000 at 0 and again at 1000 become one run with count 2. Runs beyond kRuns are not recorded.
    auto addRun = [&](uint32_t at, uint32_t source, uint32_t length) {
        if (record.used > 0) {
            Run& last = record.runs[record.used - 1];
            if (last.source == source && last.length == length &&
                last.at + last.length * last.count == at) {
                last.count++;
                return;
            }
        }
        if (record.used < kRuns)
            record.runs[record.used++] = {at, source, length, 1};
    };
    uint32_t filled = 0;
    if (state_ != STATE_DATA_ENDED) {
        while (filled < half_) {
            const uint32_t at = decoded_;
            uint32_t left = at < total_ ? total_ - at : 0;
            // Rounds down to whole frames: 10 bytes left with 4-byte frames count as 8.
            left -= left % frame;
            const uint32_t want = half_ - filled;
            const uint32_t n = want < left ? want : left;
            uint32_t got = n ? decoder_->Read(p + filled, n) : 0;
            got -= got % frame;
            if (got) {
                addRun(filled, at, got);
                filled += got;
                decoded_ = at + got;
            }
            // When the data ends exactly with the half, the choice between loop and silence waits
            // for the next refill.
            if (filled == half_)
                break;
            // The end of the data, or a read that came back short.
            const uint64_t loopAt = uint64_t(loopStart_.load()) * frame;
            // Without this test a loop section that yields nothing would seek and read forever.
            const bool emptyLoop = loopAt >= total_ || (got == 0 && at == loopAt);
            if (musicLoop_ && !emptyLoop && decoder_->Seek(uint32_t(loopAt))) {
                decoded_ = uint32_t(loopAt);
                continue;
            }
            uint32_t playing = STATE_PLAYING;
            // Changes the state only if it is still playing, so a stop set meanwhile by another
            // thread is not overwritten.
            state_.compare_exchange_strong(playing, STATE_DATA_ENDED);
            break;
        }
    }
    Silence(p + filled, half_ - filled);
    // While the silence plays, the position reported is the point where the data ended.
    record.silenceSource = decoded_;
    {
        std::lock_guard<std::mutex> lock(halvesMutex_);
        halves_[offset ? 1 : 0] = record;
    }
    buffer_->Unlock(region, bytes, nullptr, 0);
}

uint32_t StreamSound::GetSamplePos() {
    if (!buffer_)
        return 0;
    const uint32_t s = state_;
    if (s == STATE_STOPPED)
        return 0;
    if (s == STATE_PAUSED)
        return pausedPosition_;
    uint32_t play = 0;
    buffer_->GetCurrentPosition(&play, nullptr);
    // Turns the play cursor back into a source position. With halves of 176,400 bytes, cursor
    // 200,000 is byte 23,600 of the second half; if that half holds one run from source 352,800,
    // the result is 376,400 / 4 = sample 94,100.
    const int h = play >= half_ ? 1 : 0;
    const uint32_t x = play - (h ? half_ : 0);
    std::lock_guard<std::mutex> lock(halvesMutex_);
    const Half& half = halves_[h];
    for (int i = 0; i < half.used; ++i) {
        const Run& r = half.runs[i];
        // In 64 bits so that length times count cannot overflow. The remainder taken below folds a
        // repeated run back onto its source.
        if (x >= r.at && uint64_t(x) < uint64_t(r.at) + uint64_t(r.length) * r.count)
            return (r.source + (x - r.at) % r.length) / blockAlign_;
    }
    return half.silenceSource / blockAlign_;
}

int32_t StreamSound::GetPositionMs() {
    // half_ is 0 until an Open has got as far as the format; the test also keeps the divisions
    // below from a zero divisor.
    if (!buffer_ || half_ == 0)
        return 0;
    const uint64_t rate = half_ / blockAlign_;
    // Sample 94,100 at 44,100 Hz gives 2133 ms, rounded down.
    const uint64_t ms = uint64_t(GetSamplePos()) * 1000 / rate;
    return ms > 0x7FFFFFFF ? 0x7FFFFFFF : int32_t(ms);
}
