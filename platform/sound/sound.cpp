// The sound device and one-shot sounds.
#include "platform/sound/sound.h"

#include <cstring>
#include <string>

#include "platform/host/host_chars.h"
#include "platform/io/codec.h"
#include "platform/io/datastream.h"
#include "platform/io/debug.h"
#include "platform/io/memory.h"
#include "platform/io/path.h"
#include "platform/sound/soundbuffer.h"

namespace {

// Keeps the one mixer device the program plays through and turns sound files into mixer buffers.
// Snd_Init opens the device, and loading checks for it first, so without one a load gives null and
// the Sb_ calls on that null give 0. A load runs from path to file reader to Sb_Create: the reader
// returns an allocated block with its size and format, Sb_Create copies it into a new buffer, and
// the block is freed. Device, Primary and SoundWindow are set and cleared together, while AudioOut
// has to be set before Snd_Init reads it.
HostMixer* Device = nullptr;
SoundPrimary Primary{};
HostWindow* SoundWindow = nullptr;
// Not cleared by Snd_Release, so a second Snd_Init captures to the same path again.
std::string AudioOut;

bool EndsWithSnd(const char* path) {
    const size_t n = std::strlen(path);
    // The length test comes first because path[n - 4] would lie before the string for a shorter
    // path.
    if (n < 4 || path[n - 4] != '.')
        return false;
    return Ascii_EqualNoCase(path + n - 4, ".snd");
}

HostMixer* OpenAt(HostMixerOptions options) {
    // options is a copy, so the caller can change its own and try again.
    options.rate = 44100;
    if (HostMixer* m = HostMixer::Open(options))
        return m;
    // The output refuses 44,100 Hz: the device runs at 22,050.
    options.rate = 22050;
    return HostMixer::Open(options);
}

}  // namespace

void Snd_SetAudioOut(const char* utf8Path) {
    AudioOut = utf8Path ? utf8Path : "";
}

int Snd_Init(HostWindow* window) {
    // A second Snd_Init must not leave the earlier mixer open or SoundBuffer pointing at it.
    Snd_Release();
    HostMixerOptions options;
    options.device = !Host_IsHeadless();
    options.capturePath = AudioOut;
    if (!options.device && AudioOut.empty())
        return 0;  // headless: no device
    HostMixer* mixer = OpenAt(options);
    // Only a run that asked for a real device gets this second try; a headless one has already
    // tried without output.
    if (!mixer && options.device && !AudioOut.empty()) {
        // No sound device, but the output is wanted: mix on the clock.
        options.device = false;
        mixer = OpenAt(options);
    }
    if (!mixer) {
        Sys_DebugPrint("Snd_Init: no sound device");
        return 0;
    }
    Device = mixer;
    // The rate comes from the mixer because OpenAt may have fallen back to 22,050.
    Primary = {mixer->Rate(), 2, 16};
    SoundWindow = window;
    return 1;
}

void Snd_Release() {
    // This has to come before the delete, or SoundBuffer would keep a pointer to a deleted mixer.
    // A different device set there is left alone.
    if (SoundBuffer::Device() == Device && Device)
        SoundBuffer::SetDevice(nullptr, 0);
    delete Device;
    Device = nullptr;
    Primary = {};
    SoundWindow = nullptr;
}

HostMixer* Snd_GetDevice() {
    return Device;
}

SoundPrimary* Snd_GetPrimary() {
    return Device ? &Primary : nullptr;
}

void Snd_Pump() {
    if (Device)
        Device->Pump();
}

HostSoundBuffer* Snd_Load(const char* path) {
    if (!Device || !path)
        return nullptr;
    uint32_t size = 0;
    WaveFormat format{};
    uint8_t* data =
        EndsWithSnd(path) ? Snd_ReadFile(path, &size, &format) : Wav_Load(path, &size, &format);
    if (!data)
        return nullptr;
    constexpr uint32_t kFlags = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_STICKYFOCUS |
                                DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN |
                                DSBCAPS_CTRLFREQUENCY;
    // Stops the build if the combined flags ever change value.
    static_assert(kFlags == 0x141E0);
    HostSoundBuffer* buffer = Sb_Create(data, size, kFlags, &format);
    // Sb_Create has copied the bytes, so the block goes whether or not a buffer was made.
    Mem_Free(&data);
    return buffer;
}

uint8_t* Wav_Load(const char* path, uint32_t* size, WaveFormat* format) {
    if (!path || !size || !format)
        return nullptr;
    DataStream s;
    if (!s.OpenFile(path, 0))
        return nullptr;
    uint32_t riffEnd = 0, n = 0;
    if (!Riff_OpenWave(&s, &riffEnd)) {
        Sys_DebugPrint("Wav_Load: %s is not a RIFF WAVE file", path);
        return nullptr;
    }
    if (!Riff_FindChunk(&s, "fmt ", riffEnd, &n) || n < 16) {
        Sys_DebugPrint("Wav_Load: %s has no format", path);
        return nullptr;
    }
    // The chunk may be longer than the 16 bytes read below. Skipping from its start by n lands on
    // the next chunk either way: with n = 18, two bytes are still unread.
    const uint32_t fmtStart = s.Tell();
    WaveFormat f;
    Wave_ReadFormat(&s, 16, &f);
    // The 16 bytes read stop short of this field, so it is set by hand.
    f.extraSize = 0;
    if (f.formatTag != WAVE_FORMAT_PCM) {
        Sys_DebugPrint("Wav_Load: %s: format %u is not PCM", path, unsigned(f.formatTag));
        return nullptr;
    }
    Riff_SkipChunk(&s, fmtStart, n);
    if (!Riff_FindChunk(&s, "data", riffEnd, &n) || n == 0) {
        Sys_DebugPrint("Wav_Load: %s has no data", path);
        return nullptr;
    }
    uint8_t* data = static_cast<uint8_t*>(Mem_Alloc(n));
    if (!data)
        return nullptr;
    // A short read counts as failure; size and format are written only on success.
    if (s.Read(data, n) != n) {
        Mem_Free(&data);
        return nullptr;
    }
    *size = n;
    *format = f;
    return data;
}

uint8_t* Snd_ReadFile(const char* path, uint32_t* size, WaveFormat* format) {
    if (!path || !size || !format || !EndsWithSnd(path))
        return nullptr;
    // Both null and RES_MISSING mean that there is no stream to read or delete.
    DataStream* s = Res_Open(path, GENERIC_READ);
    if (!s || s == RES_MISSING)
        return nullptr;
    uint8_t* data = nullptr;
    uint8_t magic[3], sizeBytes[4];
    WaveFormat f;
    // Reads the head in file order, 3 + 18 + 4 = 25 bytes, and stops at the first short read.
    const bool head = s->Read(magic, 3) == 3 && Wave_ReadFormat(s, sizeof f, &f) == sizeof f &&
                      s->Read(sizeBytes, 4) == 4;
    uint32_t n = uint32_t(sizeBytes[0]) | uint32_t(sizeBytes[1]) << 8 |
                 uint32_t(sizeBytes[2]) << 16 | uint32_t(sizeBytes[3]) << 24;
    // Taken after the head, so it counts only the bytes of sample data.
    const uint32_t left = Riff_BytesLeft(s);
    if (!head || magic[0] != 'S' || magic[1] != 'N') {
        Sys_DebugPrint("Snd_ReadFile: %s is not a sound file", path);
    } else if (magic[2] == 'D') {
        // An LzPack gives at most 32 bytes for every 2 bytes and a flag bit.
        if (n == 0 || n > HOST_SOUND_BUFFER_MAX || uint64_t(n) > uint64_t(left) * 16) {
            // With 100 packed bytes left, a size above 1600 is refused before any memory is taken.
            Sys_DebugPrint("Snd_ReadFile: %s: %u bytes cannot come from %u packed", path, n, left);
        } else if ((data = static_cast<uint8_t*>(Mem_Alloc(n))) != nullptr) {
            uint32_t unpacked = 0;
            // The size in the head is also the limit for the output, and unpacking to fewer bytes
            // is a failure too.
            if (!Lz_Decode(s, data, &unpacked, n) || unpacked != n) {
                Sys_DebugPrint("Snd_ReadFile: %s: the data does not unpack to %u bytes", path, n);
                // The success test at the end looks at data, so it has to be null after a failure.
                Mem_Free(&data);
            }
        }
    } else {
        // A head that says 1000 bytes with 600 left in the file loads 600.
        if (n > left)
            n = left;
        if (n == 0) {
            Sys_DebugPrint("Snd_ReadFile: %s has no data", path);
        } else if ((data = static_cast<uint8_t*>(Mem_Alloc(n))) != nullptr &&
                   s->Read(data, n) != n) {
            Mem_Free(&data);
        }
    }
    // Every path after a successful open comes through here, so the stream is deleted once.
    delete s;
    if (data) {
        *size = n;
        *format = f;
    }
    return data;
}

HostSoundBuffer* Sb_Create(const void* data, uint32_t size, uint32_t flags,
                           const WaveFormat* format) {
    if (!Device || !format)
        return nullptr;
    HostPcmFormat pcm;
    if (!Wave_HostFormat(*format, &pcm, "Sb_Create"))
        return nullptr;
    HostSoundBuffer* buffer = Device->CreateBuffer(pcm, size, flags);
    if (!buffer)
        return nullptr;
    // Without data the buffer is returned with its contents as created.
    if (data) {
        void* region = nullptr;
        uint32_t bytes = 0;
        // Locking from 0 for the full size gives one unbroken region, so no second one is asked
        // for.
        if (!buffer->Lock(0, buffer->Size(), &region, &bytes, nullptr, nullptr)) {
            delete buffer;
            return nullptr;
        }
        // The length is what Lock returned, so data must hold at least that many bytes.
        std::memcpy(region, data, bytes);
        buffer->Unlock(region, bytes, nullptr, 0);
    }
    buffer->SetCurrentPosition(0);
    buffer->SetPan(DSBPAN_CENTER);
    return buffer;
}

int Sb_SetPosition(HostSoundBuffer* buffer, uint32_t position) {
    // Null is accepted here and in the calls below, so the result of a failed Snd_Load can be
    // passed on unchecked.
    return buffer ? buffer->SetCurrentPosition(position) : 0;
}

int Sb_SetPan(HostSoundBuffer* buffer, int32_t pan) {
    return buffer ? buffer->SetPan(pan) : 0;
}

int Sb_Play(HostSoundBuffer* buffer, int loop) {
    return buffer ? buffer->Play(loop ? DSBPLAY_LOOPING : 0) : 0;
}

int Sb_Stop(HostSoundBuffer* buffer) {
    return buffer ? buffer->Stop() : 0;
}
