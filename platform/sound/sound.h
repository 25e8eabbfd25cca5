// The sound device and one-shot sounds.
//
// Start-up opens the device (the host's mixer) for the main window, with
// its output at 44,100 Hz, 16-bit stereo, or at 22,050 Hz when the device
// refuses 44,100; without a device every later sound operation finds none
// and does nothing. A few plain functions load one sound file whole into a
// buffer and play it: PCM WAVE files from disk and the program's ".snd"
// files from the battle-side archive.
//
// The ".snd" file, little-endian:
//   0   'S', 'N'
//   2   'D' when the data is packed as an LzPack stream, any other byte: raw
//   3   WAVEFORMATEX (18 bytes)
//   21  u32 size of the sample data in bytes (unpacked)
//   25  the sample data: raw, or an LzPack stream that unpacks to that size
#pragma once

#include <cstdint>

#include "platform/host/host.h"
#include "platform/host/mixer.h"
#include "platform/sound/wave.h"

// The device's output format (what the primary buffer was set to).
struct SoundPrimary {
    uint32_t rate;
    uint16_t channels;
    uint16_t bits;
};

// Before Snd_Init: write everything the device mixes to this WAVE file
// (UTF-8 path; null or "" for none). A headless run has a device only then:
// one without output that mixes on the host clock (Snd_Pump), so that the
// file holds exactly what the run played. A run with a window still plays
// through its sound device, and the file receives the same.
void Snd_SetAudioOut(const char* utf8Path);

// Opens the device and sets its output format. 1 ok; 0 without a device
// (start-up goes on without sound).
int Snd_Init(HostWindow* window);
// Closes the device; both pointers become null. A SoundBuffer device that
// is this one is cleared too.
void Snd_Release();
HostMixer* Snd_GetDevice();
SoundPrimary* Snd_GetPrimary();
// Once a frame: a device without output mixes the frames that the clock has
// made due since the last call.
void Snd_Pump();

// A new buffer holding the whole sound of path, or null: a path ending in
// ".snd" (any letter case) through Snd_ReadFile, any other through
// Wav_Load; the buffer has DSBCAPS_GETCURRENTPOSITION2, STICKYFOCUS,
// CTRLPOSITIONNOTIFY, CTRLVOLUME, CTRLPAN and CTRLFREQUENCY. The caller owns
// it (delete).
HostSoundBuffer* Snd_Load(const char* path);
// The sample data of a RIFF WAVE disk file with PCM data (a new block,
// Mem_Free), or null: "fmt " of at least 16 bytes with format tag 1 (its
// first 16 bytes give the format; extra size 0), then the "data" chunk
// inside the RIFF chunk, cut to the bytes the file holds.
uint8_t* Wav_Load(const char* path, uint32_t* size, WaveFormat* format);
// The sample data of a ".snd" file of the battle-side archive (a new block,
// Mem_Free), or null: for a path not ending in ".snd", a file not starting
// with 'S' 'N', a head cut short, packed data that does not unpack to the
// size in the head, or raw data longer than the file (cut to what is there).
uint8_t* Snd_ReadFile(const char* path, uint32_t* size, WaveFormat* format);
// A new buffer with the flags, size and format, filled from data when data
// is given, play cursor 0 and centre pan; null without a device or for a
// format that is not playable PCM (Wave_HostFormat).
HostSoundBuffer* Sb_Create(const void* data, uint32_t size, uint32_t flags,
                           const WaveFormat* format);
// 1 when the buffer accepts the call; 0 when it refuses or is null.
int Sb_SetPosition(HostSoundBuffer* buffer, uint32_t position);
int Sb_SetPan(HostSoundBuffer* buffer, int32_t pan);
// Plays from the current position, looping when loop is non-zero.
int Sb_Play(HostSoundBuffer* buffer, int loop);
int Sb_Stop(HostSoundBuffer* buffer);
