// The software sound mixer: secondary buffers summed into 16-bit stereo,
// played through SDL audio or rendered on demand, optionally captured to a
// WAVE file. See mixer.h for the contract.
#include "platform/host/mixer.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/host_internal.h"
#include "platform/host/host_thread.h"

namespace host_mixer_detail {

// Sound is produced in one place, Render: under the mutex it adds each playing buffer into a
// 32-bit accumulator, then outside the mutex it saturates the sum, writes the capture, counts the
// frames and, in lockstep, waits for event workers. It is driven either by SDL's callback or, when
// no device is open, by the caller through HostMixer::Render and Pump. HostMixer and its buffers
// hold this state through a shared_ptr, so a buffer can still lock the mutex after the mixer is
// gone. Buffer operations take the same mutex to change cursor, gains or notifications, so a
// change falls between two chunks.
struct Core {
    std::mutex mutex;
    // The pointers do not own the buffers. CreateBuffer adds an entry and the buffer's destructor
    // removes it, both under the mutex, so Render never meets a deleted buffer.
    std::vector<HostSoundBuffer*> buffers;  // every live secondary buffer
    uint32_t rate = 44100;
    bool open = true;
    SDL_AudioDeviceID device = 0;

    // Capture, written by the one thread that mixes.
    FILE* capture = nullptr;
    // Frames written to the capture file, from which the destructor computes the sizes in the
    // final header.
    uint64_t captured = 0;

    // The clock of Pump.
    uint32_t lastMs = 0;
    // Sum of 32-bit clock differences kept in 64 bits, so the total goes on growing when the
    // millisecond clock wraps.
    uint64_t elapsedMs = 0;
    // Atomic because FramesMixed reads it without the mutex while the audio thread may be adding
    // to it.
    std::atomic<uint64_t> mixed{0};

    uint32_t Render(int16_t* out, uint32_t frames, bool lockstep);

    template <int Bits, int Channels>
    static void Mix(HostSoundBuffer& b, int32_t* acc, uint32_t n, uint64_t* advanced, bool* ended);
    static void MixVoice(HostSoundBuffer& b, int32_t* acc, uint32_t n,
                         std::vector<HostEventSet*>* handOffs);
    static void FireStop(HostSoundBuffer& b);
};

namespace {

// Reads one source frame at 16-bit scale whatever the format, and gives a mono sample to both
// sides. The caller must keep frame below the buffer's frame count.
template <int Bits, int Channels>
inline void Fetch(const uint8_t* data, uint32_t frame, int32_t* l, int32_t* r) {
    if constexpr (Bits == 16) {
        const uint8_t* p = data + size_t(frame) * 2 * Channels;
        *l = int16_t(uint16_t(p[0] | p[1] << 8));
        if constexpr (Channels == 2)
            *r = int16_t(uint16_t(p[2] | p[3] << 8));
        else
            *r = *l;
    } else {
        // Unsigned 8-bit samples are centred on 128: byte 128 gives 0, byte 0 gives -32768 and
        // byte 255 gives 32512.
        const uint8_t* p = data + size_t(frame) * Channels;
        *l = (int32_t(p[0]) - 128) * 256;
        if constexpr (Channels == 2)
            *r = (int32_t(p[1]) - 128) * 256;
        else
            *r = *l;
    }
}

// Clips instead of wrapping: two voices at 20000 sum to 40000 and come out as 32767, where a plain
// cast would turn negative.
inline int16_t Saturate(int32_t v) {
    return int16_t(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
}

// Writes the low byte first on any host, as WAVE files require; bits above 16 are dropped.
void PutU16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// The 44-byte head of a 16-bit stereo PCM WAVE file of frames frames.
void WaveHead(uint8_t* h, uint32_t rate, uint64_t frames) {
    // Four bytes per frame, capped so that 36 + bytes still fits the 32-bit size field. A longer
    // capture gets the largest size instead of a wrapped one.
    const uint64_t bytes = std::min<uint64_t>(frames * 4, 0xFFFFFFFFull - 36);
    std::memcpy(h, "RIFF", 4);
    PutU32(h + 4, uint32_t(36 + bytes));
    std::memcpy(h + 8, "WAVEfmt ", 8);
    PutU32(h + 16, 16);
    PutU16(h + 20, 1);
    PutU16(h + 22, 2);
    PutU32(h + 24, rate);
    // Bytes per second, for instance 44100 * 4 = 176400; the next two fields are bytes per frame
    // and bits per sample.
    PutU32(h + 28, rate * 4);
    PutU16(h + 32, 4);
    PutU16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    PutU32(h + 40, uint32_t(bytes));
}

bool RateRefused(uint32_t rate) {
    for (uint32_t r : host_detail::Settings().audioRefuse)
        if (r == rate)
            return true;
    return false;
}

// ALSA prints its own errors on stderr: on a machine without a sound card a
// dozen lines at every attempt to open a device, before SDL gives up. The
// program says in one line of its own that there is no sound device, so
// ALSA's printing is turned off, once, before SDL's audio starts. libasound
// is opened here the way SDL opens it (at run time, by the same name), so
// that both use the one library and its one error handler; it stays loaded.
void NoAlsaErrorText(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsa() {
    // A local static is initialised once even when several threads arrive together, so later calls
    // do nothing.
    static const bool done = [] {
        using SetHandlerFn =
            int (*)(void (*)(const char*, int, const char*, int, const char*, ...));
        void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!lib)
            return false;  // no ALSA: nothing to silence
        auto set = reinterpret_cast<SetHandlerFn>(dlsym(lib, "snd_lib_error_set_handler"));
        if (set)
            set(NoAlsaErrorText);
        return set != nullptr;
    }();
    (void)done;
}

// SDL passes a length in bytes and a stereo 16-bit frame has 4, so 4096 bytes become 1024 frames.
// Lockstep is off: the audio thread must not wait for workers.
void Callback(void* user, Uint8* stream, int len) {
    static_cast<Core*>(user)->Render(reinterpret_cast<int16_t*>(stream), uint32_t(len) / 4, false);
}

}  // namespace

// Adds up to n output frames of one voice to acc, moves the cursor, and reports the source frames
// passed. The mutex must be held, pos_ must be below frames_, and *ended must be false on entry,
// since it is only ever set to true here.
template <int Bits, int Channels>
void Core::Mix(HostSoundBuffer& b, int32_t* acc, uint32_t n, uint64_t* advanced, bool* ended) {
    const uint8_t* data = b.data_.get();
    const uint32_t frames = b.frames_;
    const bool loop = b.looping_;
    // Gains are at most 65536, because volume and pan only attenuate, so a 16-bit sample times a
    // gain fits in 32 bits.
    const int32_t gl = b.gainLeft_, gr = b.gainRight_;
    const bool unity = gl == 65536 && gr == 65536;
    // Whole and fractional source frames per output frame. A 22050 Hz buffer at 44100 Hz output
    // has stepInt 0 and stepFrac 0x80000000.
    const uint32_t stepInt = uint32_t(b.step_ >> 32), stepFrac = uint32_t(b.step_);
    uint32_t pos = b.pos_, frac = b.frac_;
    uint64_t adv = 0;
    uint32_t i = 0;
    int32_t l, r;
    // The fraction must be zero too: a cursor left between two frames by an earlier frequency
    // setting still needs interpolation.
    if (stepInt == 1 && stepFrac == 0 && frac == 0) {
        // One source frame per output frame: runs up to the buffer's end.
        while (i < n) {
            // With 1000 frames, pos 900 and n 512, the first run is 100 frames and, when looping,
            // the second is 412. As pos stays below frames, a run is at least 1 and the loop
            // advances.
            const uint32_t run = std::min(n - i, frames - pos);
            int32_t* a = acc + 2 * i;
            if (unity) {
                for (uint32_t k = 0; k < run; ++k) {
                    Fetch<Bits, Channels>(data, pos + k, &l, &r);
                    a[2 * k] += l;
                    a[2 * k + 1] += r;
                }
            } else {
                for (uint32_t k = 0; k < run; ++k) {
                    Fetch<Bits, Channels>(data, pos + k, &l, &r);
                    a[2 * k] += (l * gl) >> 16;
                    a[2 * k + 1] += (r * gr) >> 16;
                }
            }
            i += run;
            pos += run;
            adv += run;
            if (pos >= frames) {
                // The rest of acc is left as it is, so this voice is silent for the remainder of
                // the chunk.
                if (!loop) {
                    *ended = true;
                    break;
                }
                pos = 0;
            }
        }
    } else {
        while (i < n) {
            Fetch<Bits, Channels>(data, pos, &l, &r);
            if (frac) {
                // The last frame blends into frame 0 when looping, so the seam is smooth;
                // otherwise it blends with itself, and nothing past the end is read.
                const uint32_t next = pos + 1 < frames ? pos + 1 : loop ? 0 : pos;
                int32_t l1, r1;
                Fetch<Bits, Channels>(data, next, &l1, &r1);
                // The difference of two samples can reach 65535, and 65535 * 32767 just fits in a
                // signed 32-bit integer; a 16th bit would overflow. Halfway, f is 16384, so
                // samples 100 and 200 give 150.
                const int32_t f = int32_t(frac >> 17);  // 15 bits
                l += ((l1 - l) * f) >> 15;
                r += ((r1 - r) * f) >> 15;
            }
            acc[2 * i] += unity ? l : (l * gl) >> 16;
            acc[2 * i + 1] += unity ? r : (r * gr) >> 16;
            ++i;
            // The carry out of the 32-bit fraction is the extra whole frame. With a step of one
            // half, the first output frame leaves pos alone and the second carries, so each source
            // frame serves two output frames.
            const uint64_t sum = uint64_t(frac) + stepFrac;
            frac = uint32_t(sum);
            const uint64_t step = stepInt + (sum >> 32);
            adv += step;
            uint64_t next = uint64_t(pos) + step;
            if (next >= frames) {
                if (!loop) {
                    // With 1000 frames, pos 998 and a step of 4, next is 1002, so 2 is taken off
                    // and adv ends exactly at frame 1000.
                    adv -= next - frames;  // up to the end, not beyond
                    *ended = true;
                    break;
                }
                // A remainder, not one subtraction, because a step may exceed a tiny buffer: from
                // 0 with step 25 and 10 frames the cursor lands on 5.
                next %= frames;
            }
            pos = uint32_t(next);
        }
    }
    // A finished buffer is rewound, so the next Play starts from the first frame.
    b.pos_ = *ended ? 0 : pos;
    b.frac_ = *ended ? 0 : frac;
    *advanced = adv;
}

// Mixes one voice through the Mix made for its format, then works out which notification offsets
// the cursor met. Called with the mutex held; handOffs is null when nobody will wait for the
// workers.
void Core::MixVoice(HostSoundBuffer& b, int32_t* acc, uint32_t n,
                    std::vector<HostEventSet*>* handOffs) {
    // Taken before Mix moves the cursor; the notification distances below are measured from here.
    const uint32_t start = b.pos_;
    uint64_t adv = 0;
    bool ended = false;
    const bool stereo = b.format_.channels == 2;
    if (b.format_.bits == 16) {
        if (stereo)
            Mix<16, 2>(b, acc, n, &adv, &ended);
        else
            Mix<16, 1>(b, acc, n, &adv, &ended);
    } else {
        if (stereo)
            Mix<8, 2>(b, acc, n, &adv, &ended);
        else
            Mix<8, 1>(b, acc, n, &adv, &ended);
    }
    // Consumed by one chunk, so the starting frame is reported once per Play or cursor move and
    // not again in the next chunk.
    const bool arrived = b.arrived_;
    b.arrived_ = false;
    // The cursor arrived at start + 1 ... start + adv (modulo the size), and
    // at start itself when play began there.
    for (const HostNotify& nt : b.notifies_) {
        if (nt.offset == DSBPN_OFFSETSTOP)
            continue;
        // An offset inside a frame counts as that frame: byte 5 with 4-byte frames is frame 1.
        const uint32_t at = nt.offset / b.block_;
        // Forward distance from start, going round the end. With 1000 frames and start 900, frame
        // 100 is 200 away and fires if adv is 512, while frame 500 is 600 away and does not.
        const uint64_t d = at >= start ? at - start : uint64_t(at) + b.frames_ - start;
        // Distance 0 is the starting frame itself: it fires on a fresh arrival, or when the chunk
        // went at least once round the buffer.
        const bool fire = d == 0 ? (arrived || adv >= b.frames_) : d <= adv;
        if (!fire)
            continue;
        nt.events->Set(nt.index);
        // Each set is listed once per chunk, however many of its offsets fired, so Render waits
        // for it once.
        if (handOffs && nt.events->HandOff() &&
            std::find(handOffs->begin(), handOffs->end(), nt.events) == handOffs->end())
            handOffs->push_back(nt.events);
    }
    // The buffer is marked stopped before the stop event is signalled. FireStop adds nothing to
    // handOffs.
    if (ended) {
        b.playing_ = false;
        FireStop(b);
    }
}

// Signals the stop notifications only. Both callers hold the mutex and have just cleared playing_.
void Core::FireStop(HostSoundBuffer& b) {
    for (const HostNotify& nt : b.notifies_)
        if (nt.offset == DSBPN_OFFSETSTOP)
            nt.events->Set(nt.index);
}

// Works in chunks of at most HOST_MIX_CHUNK frames, which bounds the stack arrays and the time the
// mutex is held. With lockstep, it waits after each chunk for the workers that chunk notified.
uint32_t Core::Render(int16_t* out, uint32_t frames, bool lockstep) {
    int32_t acc[2 * HOST_MIX_CHUNK];
    int16_t local[2 * HOST_MIX_CHUNK];
    std::vector<HostEventSet*> handOffs;
    uint32_t done = 0;
    while (done < frames) {
        const uint32_t n = std::min(HOST_MIX_CHUNK, frames - done);
        // Without an output pointer the samples go to a scratch array, so cursors, events and
        // capture advance just the same.
        int16_t* dst = out ? out + 2 * size_t(done) : local;
        handOffs.clear();
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Cleared for each chunk, so a chunk in which nothing plays comes out as silence.
            std::memset(acc, 0, sizeof(int32_t) * 2 * n);
            if (open) {
                for (HostSoundBuffer* b : buffers)
                    if (b->playing_)
                        MixVoice(*b, acc, n, lockstep ? &handOffs : nullptr);
            }
        }
        // From here on only local data and the mixing thread's own capture state are used, so the
        // mutex is already free for the workers.
        for (uint32_t k = 0; k < 2 * n; ++k)
            dst[k] = Saturate(acc[k]);
        if (capture) {
            uint8_t bytes[4 * HOST_MIX_CHUNK];
            for (uint32_t k = 0; k < 2 * n; ++k)
                PutU16(bytes + 2 * k, uint16_t(dst[k]));
            if (std::fwrite(bytes, 4, n, capture) == n)
                captured += n;
        }
        mixed += n;
        done += n;
        // Lockstep: the workers refill before the mixer goes on.
        for (HostEventSet* e : handOffs)
            e->WaitHandled();
    }
    return done;
}

}  // namespace host_mixer_detail

using host_mixer_detail::Core;
using namespace host_mixer_detail;

// ===========================================================================
// HostMixer.

HostMixer* HostMixer::Open(const HostMixerOptions& options) {
    // Rejected before anything is created, so there is nothing to undo.
    if (options.rate < 8000 || options.rate > 192000 || RateRefused(options.rate))
        return nullptr;
    auto core = std::make_shared<Core>();
    core->rate = options.rate;
    if (!options.capturePath.empty()) {
        core->capture = std::fopen(options.capturePath.c_str(), "wb");
        if (!core->capture) {
            std::fprintf(stderr, "tessaline: cannot create %s\n", options.capturePath.c_str());
            return nullptr;
        }
        uint8_t head[44];
        // Reserves the 44 header bytes with a length of zero; the destructor writes them again
        // once the length is known.
        WaveHead(head, core->rate, 0);
        std::fwrite(head, 1, sizeof head, core->capture);
    }
    if (options.device) {
        SilenceAlsa();
        bool ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (ok) {
            SDL_AudioSpec want{}, have{};
            want.freq = int(core->rate);
            want.format = AUDIO_S16LSB;
            want.channels = 2;
            want.samples = 1024;
            want.callback = Callback;
            want.userdata = core.get();
            // The last argument allows no changes, so SDL converts if the hardware differs and the
            // callback always gets the format asked for. The device opens paused.
            core->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
            if (!core->device) {
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
                ok = false;
            }
        }
        if (!ok) {
            // A failed Open leaves no header-only capture file behind.
            if (core->capture) {
                std::fclose(core->capture);
                std::remove(options.capturePath.c_str());
            }
            return nullptr;
        }
    }
    core->lastMs = Host_TimeMs();
    HostMixer* mixer = new HostMixer;
    mixer->core_ = core;
    // Started last, so the callback first runs when the mixer is fully set up.
    if (core->device)
        SDL_PauseAudioDevice(core->device, 0);
    return mixer;
}

HostMixer::~HostMixer() {
    // The device goes first: the callback holds a bare pointer to Core and writes the capture, so
    // it must have ended before the file is completed below.
    if (core_->device) {
        SDL_CloseAudioDevice(core_->device);  // waits for the callback to return
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        core_->device = 0;
    }
    {
        std::lock_guard<std::mutex> lock(core_->mutex);
        core_->open = false;
    }
    if (core_->capture) {
        uint8_t head[44];
        WaveHead(head, core_->rate, core_->captured);
        if (std::fseek(core_->capture, 0, SEEK_SET) == 0)
            std::fwrite(head, 1, sizeof head, core_->capture);
        std::fclose(core_->capture);
        core_->capture = nullptr;
    }
}

uint32_t HostMixer::Rate() const {
    return core_->rate;
}

bool HostMixer::HasOutputDevice() const {
    return core_->device != 0;
}

HostSoundBuffer* HostMixer::CreateBuffer(const HostPcmFormat& format, uint32_t bytes,
                                         uint32_t flags) {
    if ((format.channels != 1 && format.channels != 2) || (format.bits != 8 && format.bits != 16) ||
        format.rate < DSBFREQUENCY_MIN || format.rate > DSBFREQUENCY_MAX ||
        (flags & DSBCAPS_PRIMARYBUFFER) || bytes > HOST_SOUND_BUFFER_MAX)
        return nullptr;
    const uint32_t block = format.BlockAlign();
    // Spare bytes are dropped: 10 bytes at 4 per frame give 2 frames, and Size then reports 8.
    const uint32_t frames = bytes / block;
    if (frames == 0)
        return nullptr;
    HostSoundBuffer* b = new HostSoundBuffer;
    b->data_.reset(new (std::nothrow) uint8_t[size_t(frames) * block]);
    // core_ is still null here, which lets the destructor return without touching the mutex or the
    // list.
    if (!b->data_) {
        delete b;
        return nullptr;
    }
    // Silence is 0x80 for unsigned 8-bit samples and 0 for signed 16-bit ones.
    std::memset(b->data_.get(), format.bits == 8 ? 0x80 : 0, size_t(frames) * block);
    b->core_ = core_;
    b->format_ = format;
    b->flags_ = flags;
    b->block_ = block;
    b->frames_ = frames;
    // The buffer enters the list only when complete, since the audio thread may mix at any moment.
    std::lock_guard<std::mutex> lock(core_->mutex);
    b->Recompute();
    core_->buffers.push_back(b);
    return b;
}

uint32_t HostMixer::Render(int16_t* out, uint32_t frames) {
    // With a device the callback is the only thread that mixes; a second one would disturb the
    // capture and the cursors' timing.
    if (core_->device)
        return 0;
    return core_->Render(out, frames, true);
}

void HostMixer::Pump() {
    if (core_->device)
        return;
    const uint32_t now = Host_TimeMs();
    // Unsigned subtraction gives the right difference across a wrap of the 32-bit clock.
    core_->elapsedMs += uint32_t(now - core_->lastMs);
    core_->lastMs = now;
    // Computed from the whole elapsed time, so rounding does not build up: at 22050 Hz, 16 ms make
    // 352 frames due and 32 ms make 705, so the second call mixes 353. Frames mixed through Render
    // count towards the total.
    const uint64_t due = core_->elapsedMs * core_->rate / 1000;
    while (core_->mixed < due) {
        const uint64_t left = due - core_->mixed;
        core_->Render(nullptr, uint32_t(std::min<uint64_t>(left, 1u << 20)), true);
    }
}

uint64_t HostMixer::FramesMixed() const {
    return core_->mixed;
}

// ===========================================================================
// HostSoundBuffer.

HostSoundBuffer::~HostSoundBuffer() {
    if (!core_)
        return;
    // Waits for a chunk in progress, so the mixer is done with this buffer before its memory goes.
    std::lock_guard<std::mutex> lock(core_->mutex);
    auto& list = core_->buffers;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// Turns volume, pan and frequency into what Mix uses. Volume -2000 gives 0.1, a gain of 6554; pan
// 2000 lowers the left side by the same factor and leaves the right alone.
void HostSoundBuffer::Recompute() {
    const double v = std::pow(10.0, volume_ / 2000.0);
    double l = v, r = v;
    if (pan_ > 0)
        l *= std::pow(10.0, -pan_ / 2000.0);
    if (pan_ < 0)
        r *= std::pow(10.0, pan_ / 2000.0);
    gainLeft_ = int32_t(std::lround(l * 65536.0));
    gainRight_ = int32_t(std::lround(r * 65536.0));
    const uint32_t f = frequency_ ? frequency_ : format_.rate;
    // 32.32 fixed point, rounded down: 22050 over 44100 gives 0x80000000, half a source frame per
    // output frame.
    step_ = (uint64_t(f) << 32) / core_->rate;
}

int HostSoundBuffer::Play(uint32_t flags) {
    std::lock_guard<std::mutex> lock(core_->mutex);
    // Only a start from rest counts as an arrival, so calling Play on a playing buffer does not
    // fire the cursor's offset again.
    if (!playing_)
        arrived_ = true;
    playing_ = true;
    looping_ = (flags & DSBPLAY_LOOPING) != 0;
    return 1;
}

int HostSoundBuffer::Stop() {
    std::lock_guard<std::mutex> lock(core_->mutex);
    // The stop events fire only on a real change to stopped, and the cursor stays, so Play resumes
    // from there.
    if (playing_) {
        playing_ = false;
        Core::FireStop(*this);
    }
    return 1;
}

uint32_t HostSoundBuffer::GetStatus() const {
    std::lock_guard<std::mutex> lock(core_->mutex);
    // looping_ keeps its value after a stop, so it is reported only while playing.
    if (!playing_)
        return 0;
    return DSBSTATUS_PLAYING | (looping_ ? DSBSTATUS_LOOPING : 0u);
}

int HostSoundBuffer::GetCurrentPosition(uint32_t* play, uint32_t* write) const {
    std::lock_guard<std::mutex> lock(core_->mutex);
    if (play)
        *play = pos_ * block_;
    if (write) {
        uint32_t ahead = 0;
        if (playing_) {
            // Source frames a full chunk can use, plus one for the fraction: 257 at half rate. The
            // cap of frames_ - 1 keeps the write cursor from wrapping onto the play cursor.
            const uint64_t a = ((uint64_t(HOST_MIX_CHUNK) * step_) >> 32) + 1;
            ahead = uint32_t(std::min<uint64_t>(a, frames_ - 1));
        }
        *write = uint32_t((uint64_t(pos_) + ahead) % frames_) * block_;
    }
    return 1;
}

int HostSoundBuffer::SetCurrentPosition(uint32_t position) {
    if (position >= frames_ * block_)
        return 0;
    std::lock_guard<std::mutex> lock(core_->mutex);
    pos_ = position / block_;
    frac_ = 0;
    // On a stopped buffer Play sets the flag itself.
    if (playing_)
        arrived_ = true;
    return 1;
}

int HostSoundBuffer::SetVolume(int32_t volume) {
    if (!(flags_ & DSBCAPS_CTRLVOLUME) || volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX)
        return 0;
    // flags_ is fixed at creation and is read without the mutex; the volume and the gains derived
    // from it change together under it.
    std::lock_guard<std::mutex> lock(core_->mutex);
    volume_ = volume;
    Recompute();
    return 1;
}

int32_t HostSoundBuffer::GetVolume() const {
    std::lock_guard<std::mutex> lock(core_->mutex);
    return volume_;
}

int HostSoundBuffer::SetPan(int32_t pan) {
    if (!(flags_ & DSBCAPS_CTRLPAN) || pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT)
        return 0;
    std::lock_guard<std::mutex> lock(core_->mutex);
    pan_ = pan;
    Recompute();
    return 1;
}

int32_t HostSoundBuffer::GetPan() const {
    std::lock_guard<std::mutex> lock(core_->mutex);
    return pan_;
}

int HostSoundBuffer::SetFrequency(uint32_t frequency) {
    if (!(flags_ & DSBCAPS_CTRLFREQUENCY))
        return 0;
    if (frequency != DSBFREQUENCY_ORIGINAL &&
        (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX))
        return 0;
    // The fraction of the cursor is kept, so a change of pitch while playing continues from the
    // same point.
    std::lock_guard<std::mutex> lock(core_->mutex);
    frequency_ = frequency;
    Recompute();
    return 1;
}

uint32_t HostSoundBuffer::GetFrequency() const {
    std::lock_guard<std::mutex> lock(core_->mutex);
    return frequency_ ? frequency_ : uint32_t(format_.rate);
}

int HostSoundBuffer::Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes,
                          void** second, uint32_t* secondBytes) {
    const uint32_t size = frames_ * block_;
    if (!first || !firstBytes || offset >= size || bytes == 0 || bytes > size)
        return 0;
    // With 1000 bytes, offset 900 and a request for 300, the first region has 100 bytes and the
    // second 200 from the start. A wrapping request is refused when the caller gave no place for
    // the second region.
    const uint32_t one = std::min(bytes, size - offset);
    if (bytes > one && (!second || !secondBytes))
        return 0;
    std::lock_guard<std::mutex> lock(core_->mutex);
    *first = data_.get() + offset;
    *firstBytes = one;
    if (second)
        *second = bytes > one ? data_.get() : nullptr;
    if (secondBytes)
        *secondBytes = bytes - one;
    return 1;
}

int HostSoundBuffer::Unlock(void* first, uint32_t firstBytes, void* second, uint32_t secondBytes) {
    const uint8_t* base = data_.get();
    const size_t size = size_t(frames_) * block_;
    auto inside = [&](void* p, uint32_t n) {
        // A null region is accepted only with a length of 0, as Lock returns for a range that does
        // not wrap.
        if (!p)
            return n == 0;
        const uint8_t* q = static_cast<const uint8_t*>(p);
        return q >= base && q <= base + size && n <= size_t(base + size - q);
    };
    if (!inside(first, firstBytes) || !inside(second, secondBytes))
        return 0;
    std::lock_guard<std::mutex> lock(core_->mutex);  // what was written is seen by the mixer
    return 1;
}

int HostSoundBuffer::SetNotificationPositions(uint32_t count, const HostNotify* notifies) {
    if (!(flags_ & DSBCAPS_CTRLPOSITIONNOTIFY) || (count && !notifies))
        return 0;
    const uint32_t size = frames_ * block_;
    // All entries are checked before the old list is replaced, so a refused call leaves the
    // earlier notifications in force.
    for (uint32_t i = 0; i < count; ++i) {
        const HostNotify& n = notifies[i];
        if ((n.offset != DSBPN_OFFSETSTOP && n.offset >= size) || !n.events || n.index < 0 ||
            n.index >= n.events->Count())
            return 0;
    }
    std::lock_guard<std::mutex> lock(core_->mutex);
    notifies_.assign(notifies, notifies + count);
    return 1;
}

uint32_t HostSoundBuffer::Size() const {
    return frames_ * block_;
}

HostPcmFormat HostSoundBuffer::Format() const {
    return format_;
}

uint32_t HostSoundBuffer::Flags() const {
    return flags_;
}

// The order matters: once the notifications are off the buffer the mixer can no longer signal the
// set, and only then is it deleted. A buffer created without the notify capability refuses the
// call but holds no notifications either.
void Host_EndNotifications(HostSoundBuffer* buffer, HostEventSet*& events) {
    if (buffer)
        buffer->SetNotificationPositions(0, nullptr);
    delete events;
    events = nullptr;
}
