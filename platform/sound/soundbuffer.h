// Sound buffers: one whole sound, decoded to PCM, in a secondary buffer of
// the mixer; and the cache that shares them by archive and name.
//
// Volumes are levels of 0 to 256 (256 = as recorded); the mixer takes them
// as attenuation in hundredths of a decibel (Snd_Attenuation).
#pragma once

#include <cstdint>

#include "platform/host/mixer.h"
#include "platform/io/ptrlist.h"

class DataStream;
class PacArchive;

// 2000 x log10(volume / 256) truncated toward zero: 256 (or more) gives 0,
// 128 gives -602, 64 gives -1204; 0 or less gives DSBVOLUME_MIN (-10000).
int32_t Snd_Attenuation(int32_t volume);

// The largest decoded sound that a SoundBuffer holds whole (256 MiB; a
// longer one is refused with a debug line). Music is streamed instead.
inline constexpr uint32_t SND_MAX_WHOLE_SOUND = 0x10000000u;

class SoundBuffer {
public:
    SoundBuffer();
    // Constructs and runs LoadEntry(archive, name).
    SoundBuffer(PacArchive* archive, const char* name);

    // Stops the sound and lets go of its mixer buffer.
    virtual void Release();
    // loop = 0, play cursor 0, play once.
    virtual void Play();
    // loop = 1, play cursor 0, play looping.
    virtual void PlayLoop();
    // Stops where it is.
    virtual void Stop();
    // For a whole sound the same as Stop.
    virtual void Pause();
    // Plays on from the cursor, looping when loop is 1.
    virtual void Replay();
    // Runs Release.
    virtual ~SoundBuffer();

    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    // The device of every later sound and the extra creation flag
    // (DSBCAPS_GLOBALFOCUS when globalFocus is 1). Null: no device, every
    // load succeeds silently.
    static void SetDevice(HostMixer* device, int globalFocus);
    static HostMixer* Device();

    // Release, then Load from the archive entry; 0 when there is no such
    // entry or it cannot be loaded.
    int LoadEntry(PacArchive* archive, const char* name);
    // The same from a disk file (a program path).
    int LoadFile(const char* path);
    // Decodes the whole sound from the stream's position (PCM WAVE, Ogg
    // Vorbis, MS-ADPCM WAVE, tried in that order) into a new buffer; volume
    // 256. 1 ok, 0 when nothing decodes it or the buffer cannot be made.
    // Without a device: 1 at once, and the sound stays silent.
    int Load(DataStream* stream);

    // Stores volume (0 to 256) and, with a buffer, sets its attenuation.
    void SetVolume(int32_t volume);
    int32_t GetVolume() const { return volume_; }
    // The mixer buffer, null when nothing is loaded.
    HostSoundBuffer* GetBuffer() const { return buffer_; }
    // The buffer plays (once or looping).
    bool IsPlaying() const;
    uint32_t BytesPerSecond() const { return bytesPerSecond_; }
    uint32_t BlockAlign() const { return blockAlign_; }

protected:
    static HostMixer* device_;
    static uint32_t extraFlags_;

    HostSoundBuffer* buffer_ = nullptr;
    int32_t loop_ = 0;
    int32_t volume_ = 256;
    uint32_t bytesPerSecond_ = 0;
    uint32_t blockAlign_ = 0;
};

// Loaded sounds shared by archive and name, with reference counts and one
// volume for all of them.
class SoundCache {
public:
    SoundCache();           // Init
    virtual ~SoundCache();  // Clear

    SoundCache(const SoundCache&) = delete;
    SoundCache& operator=(const SoundCache&) = delete;

    // Clear, volume 256. Returns 1.
    int Init();
    // Deletes every sound and record.
    void Clear();
    // The sound of that archive and name (compared without regard to ASCII
    // letter case; the second byte of a Shift-JIS character as it is), its
    // count raised by 1; else a newly loaded one with count 1 that takes the
    // cache volume. Null (nothing stored) when it cannot be loaded.
    SoundBuffer* Get(PacArchive* archive, const char* name);
    // One reference fewer; at 0 the sound is deleted. A sound the cache does
    // not hold is ignored.
    void Release(SoundBuffer* sound);
    // Stores volume and gives it to every cached sound that has a buffer.
    void SetVolume(int32_t volume);
    int32_t GetVolume() const { return volume_; }
    // The records held.
    int32_t Count() const { return list_.Count(); }

private:
    PtrList list_;
    int32_t volume_ = 256;
};
