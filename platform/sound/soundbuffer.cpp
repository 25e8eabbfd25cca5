// SoundBuffer and SoundCache.
#include "platform/sound/soundbuffer.h"

#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "platform/host/host_chars.h"
#include "platform/io/datastream.h"
#include "platform/io/debug.h"
#include "platform/io/memory.h"
#include "platform/sound/decoder.h"

// Decodes whole sounds into mixer buffers and shares them through a cache that counts references.
// LoadEntry and LoadFile open a stream and hand it to Load, which decodes into a temporary block,
// copies that into a new buffer and stores the buffer only when everything has worked. The device
// and the extra flags are static, so one SetDevice call serves the later loads of all sounds.
// SoundCache walks its records with the list's own cursor, and it owns the sounds it hands out, so
// callers give them back through Release instead of deleting them.
HostMixer* SoundBuffer::device_ = nullptr;
// Combined into the flags when a buffer is created, so a change does not reach buffers that exist
// already.
uint32_t SoundBuffer::extraFlags_ = 0;

int32_t Snd_Attenuation(int32_t volume) {
    // Also keeps zero and negative values away from the logarithm.
    if (volume <= 0)
        return DSBVOLUME_MIN;
    if (volume >= 256)
        return 0;
    // Volume 200 gives -214.4, cut to -214. Volume 1 gives -4816, so only 0 and below reach the
    // minimum.
    return int32_t(std::trunc(2000.0 * std::log10(volume / 256.0)));
}

// ===========================================================================
// SoundBuffer.

SoundBuffer::SoundBuffer() = default;

SoundBuffer::SoundBuffer(PacArchive* archive, const char* name) {
    // The result is dropped here; GetBuffer tells whether a buffer was made.
    LoadEntry(archive, name);
}

SoundBuffer::~SoundBuffer() {
    // A derived class has to release its own parts in its own destructor, since they are gone by
    // now.
    SoundBuffer::Release();
}

void SoundBuffer::SetDevice(HostMixer* device, int globalFocus) {
    device_ = device;
    extraFlags_ = globalFocus == 1 ? DSBCAPS_GLOBALFOCUS : 0;
}

HostMixer* SoundBuffer::Device() {
    return device_;
}

void SoundBuffer::Release() {
    // Lets Release run repeatedly, as it does when LoadEntry and then Load call it.
    if (!buffer_)
        return;
    buffer_->Stop();
    delete buffer_;
    buffer_ = nullptr;
}

void SoundBuffer::Play() {
    if (!buffer_)
        return;
    // Remembered so that Replay continues in the same mode.
    loop_ = 0;
    buffer_->SetCurrentPosition(0);
    buffer_->Play(0);
}

void SoundBuffer::PlayLoop() {
    if (!buffer_)
        return;
    loop_ = 1;
    buffer_->SetCurrentPosition(0);
    buffer_->Play(DSBPLAY_LOOPING);
}

void SoundBuffer::Stop() {
    if (buffer_)
        buffer_->Stop();
}

void SoundBuffer::Pause() {
    // The qualified name keeps this to the base Stop, even when a derived class overrides it.
    SoundBuffer::Stop();
}

void SoundBuffer::Replay() {
    if (buffer_)
        buffer_->Play(loop_ == 1 ? DSBPLAY_LOOPING : 0);
}

int SoundBuffer::LoadEntry(PacArchive* archive, const char* name) {
    // A virtual call, so a derived class drops its own state too. The old sound is gone even if
    // the entry is not found.
    Release();
    DataStream stream;
    if (!stream.OpenEntry(archive, name))
        return 0;
    return Load(&stream);
}

int SoundBuffer::LoadFile(const char* path) {
    Release();
    DataStream stream;
    if (!stream.OpenFile(path, 0))
        return 0;
    return Load(&stream);
}

int SoundBuffer::Load(DataStream* stream) {
    SoundBuffer::Release();
    // Tested before the stream, so without a device even a null stream gives 1. buffer_ stays null
    // and the play calls do nothing.
    if (!device_)
        return 1;
    if (!stream || !stream->IsOpen())
        return 0;
    SoundDecoder* decoder = Snd_OpenDecoder(stream, 1);
    if (!decoder) {
        Sys_DebugPrint("SoundBuffer: no decoder reads the sound");
        return 0;
    }
    HostPcmFormat format;
    const uint32_t total = decoder->Total();
    if (!Wave_HostFormat(decoder->Format(), &format, "SoundBuffer") || total == 0 ||
        total > SND_MAX_WHOLE_SOUND) {
        if (total > SND_MAX_WHOLE_SOUND)
            Sys_DebugPrint("SoundBuffer: %u bytes of sound are too many to hold", total);
        delete decoder;
        return 0;
    }
    uint8_t* data = static_cast<uint8_t*>(Mem_Alloc(total));
    if (!data) {
        Sys_DebugPrint("SoundBuffer: no memory for %u bytes", total);
        delete decoder;
        return 0;
    }
    // The total can be more than the decoder delivers, so the buffer below is sized by what was
    // produced and has no unfilled tail.
    const uint32_t produced = decoder->Read(data, total);
    delete decoder;
    const uint32_t flags = DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN |
                           DSBCAPS_CTRLVOLUME | extraFlags_;
    HostSoundBuffer* buffer = device_->CreateBuffer(format, produced, flags);
    if (!buffer) {
        Sys_DebugPrint("SoundBuffer: no buffer for %u bytes", produced);
        Mem_Free(&data);
        return 0;
    }
    void* region = nullptr;
    uint32_t bytes = 0;
    if (!buffer->Lock(0, buffer->Size(), &region, &bytes, nullptr, nullptr)) {
        delete buffer;
        Mem_Free(&data);
        return 0;
    }
    std::memcpy(region, data, bytes);
    buffer->Unlock(region, bytes, nullptr, 0);
    Mem_Free(&data);
    buffer_ = buffer;
    // A volume set before the load does not carry over; the cache sets its own again afterwards.
    volume_ = 256;
    blockAlign_ = format.BlockAlign();
    // 22,050 Hz in 16-bit stereo has 4-byte frames, which gives 88,200.
    bytesPerSecond_ = format.rate * blockAlign_;
    return 1;
}

void SoundBuffer::SetVolume(int32_t volume) {
    volume_ = volume;
    if (buffer_)
        buffer_->SetVolume(Snd_Attenuation(volume));
}

bool SoundBuffer::IsPlaying() const {
    return buffer_ && (buffer_->GetStatus() & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING)) != 0;
}

// ===========================================================================
// SoundCache.

namespace {

// One cached sound. The record owns sound and its copy of the name; archive is only compared as a
// pointer and never deleted here.
struct CacheRecord {
    SoundBuffer* sound;
    PacArchive* archive;
    std::string name;
    int32_t count;
};

}  // namespace

SoundCache::SoundCache() {
    Init();
}

SoundCache::~SoundCache() {
    Clear();
}

int SoundCache::Init() {
    Clear();
    volume_ = 256;
    return 1;
}

void SoundCache::Clear() {
    for (void* p = list_.First(); p; p = list_.Next()) {
        auto* r = static_cast<CacheRecord*>(p);
        // Deletes whatever the count is, so pointers obtained from Get are invalid after Clear.
        delete r->sound;
        delete r;
    }
    list_.RemoveAll();
}

SoundBuffer* SoundCache::Get(PacArchive* archive, const char* name) {
    if (!name)
        return nullptr;
    for (void* p = list_.First(); p; p = list_.Next()) {
        auto* r = static_cast<CacheRecord*>(p);
        // Both parts must match: the same name in two archives makes two sounds.
        if (r->archive == archive && Sjis_EqualNoCase(r->name, name)) {
            r->count++;
            return r->sound;
        }
    }
    auto* sound = new (std::nothrow) SoundBuffer;
    if (!sound)
        return nullptr;
    // A failed load leaves no record, so the next Get tries again.
    if (!sound->LoadEntry(archive, name)) {
        delete sound;
        return nullptr;
    }
    // Needed after the load, which has put the volume back to 256.
    sound->SetVolume(volume_);
    auto* r = new (std::nothrow) CacheRecord{sound, archive, name, 1};
    // Without a record nobody would own the sound, so both are deleted when the list cannot take
    // it.
    if (!r || list_.AddTail(r) < 0) {
        delete r;
        delete sound;
        return nullptr;
    }
    return sound;
}

void SoundCache::Release(SoundBuffer* sound) {
    if (!sound)
        return;
    for (void* p = list_.First(); p; p = list_.Next()) {
        auto* r = static_cast<CacheRecord*>(p);
        if (r->sound != sound)
            continue;
        // After two Gets, the first Release leaves the count at 1 and the second deletes the
        // sound.
        if (--r->count <= 0) {
            // Removes the record the walk stands on, so it must happen before another First or
            // Next; the return below ends the walk.
            list_.RemoveCurrent();
            delete r->sound;
            delete r;
        }
        return;
    }
}

void SoundCache::SetVolume(int32_t volume) {
    volume_ = volume;
    for (void* p = list_.First(); p; p = list_.Next()) {
        auto* r = static_cast<CacheRecord*>(p);
        if (r->sound->GetBuffer())
            r->sound->SetVolume(volume);
    }
}
