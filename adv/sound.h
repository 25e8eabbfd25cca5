// The adventure's sounds as screen objects of the layers that are updated
// but never drawn: the music (BgmPlayer, layer 10), sound effects and
// ambient loops (SoundObject, layer 9) and the voice of the current message
// (VoiceObject, layer 11); the music title caption (BgmTitle, layer 6); and
// the sound context through which start-up hands the sound device to every
// sound buffer.
//
// Every sound started or stopped is traced "sound start KIND NAME" /
// "sound stop KIND NAME", KIND one of bgm, se (played once), loop, voice,
// system; NAME the entry found, or the bare name followed by " missing".
//
// Volumes: an object's volume is a percentage (100 = as recorded); it goes
// through the settings' volume (0 to 128) and the object's duck factor (256
// normal) to a level of 0 to 256, which the buffer turns into attenuation
// (Snd_Attenuation: 2000 x log10(level / 256) hundredths of a decibel). The
// music and the sound objects are lowered while a voice plays when the
// settings ask for it. Fade times are hundredths of a second, converted to
// frames as time x 3 / 5.
//
// Positions come from the mixer's play cursor, so that they advance with
// the sound actually mixed (on the virtual clock in a headless run).
#pragma once

#include <cstdint>

#include "adv/advgame.h"
#include "platform/io/pacarchive.h"

class HostMixer;
struct HostWindow;
class SoundBuffer;
class StreamSound;
struct SoundPrimary;
class TextObject;

// ---------------------------------------------------------------------------
// The music.

// ObjectParams words: 1 the track (a BGMInfo index), 8 the fade-in time (0:
// none), 9 the volume percent, 10 the fade-in's start volume, 11 non-zero:
// start at the track's loop position.
class BgmPlayer : public BgmPlayerBase {
public:
    BgmPlayer() = default;
    ~BgmPlayer() override;

    void Init(const ObjectParams* params) override;
    void Release() override;  // deletes the stream
    void Update() override;
    void Kill() override;  // stops the stream

    // Fades out over time and then kills itself; at once for a time of 0 or
    // less or while message skipping is on.
    void FadeOut(int32_t time) override;
    // Fades to volume over time (at once for 0 or less or while skipping).
    void FadeTo(int32_t time, int32_t volume) override;
    void Pause() override;
    void Resume() override;
    int32_t GetPositionMs() override;
    bool HasSound() override;
    // volume x 256 / 100 x BgmVolumeSetting / 128 x duck / 256 x the track's
    // volume / 100, within 0 to 256, as the stream's volume.
    void ApplyVolume() override;

    // The duck factor (a general word): 256 normal, 128 under a voice, 320
    // during a battle round.
    int32_t Duck() const { return general[0]; }

    StreamSound* stream = nullptr;
    int32_t volume = 0;
    int32_t fadeStart = 0, fadeTarget = 0, fadeLength = 0;
    int32_t paused = 0;
    char file[PAC_NAME_SIZE] = {};  // the track's file, for the trace
    bool found = false;
    bool started = false;
};

// ---------------------------------------------------------------------------
// Sound effects and ambient loops.

// ObjectParams words: 1 the kind (a slot of SoundSlots, 0 or more: looping;
// negative: played once), 23 the name (".ogg", else ".wav", is appended;
// from the adventure archive). Played once: 8 the volume, 9 the wait flag
// (the script's wait 0x800 ends when this sound is released). Looping: 8 the
// fade-in time, 9 the volume, 10 the fade-in's start volume.
class SoundObject : public SoundObjectBase {
public:
    SoundObject() = default;
    ~SoundObject() override;

    void Init(const ObjectParams* params) override;
    void Release() override;  // deletes the sound; ends the script's wait
    void Update() override;

    void FadeOut(int32_t time, int32_t wait) override;
    void FadeTo(int32_t time, int32_t volume) override;
    // volume x 256 / 100 x SoundVolumeSetting / 128 x duck / 256, halved,
    // within 0 to 256.
    void ApplyVolume() override;

    int32_t Duck() const { return general[0]; }

    SoundBuffer* sound = nullptr;
    int32_t waitFlag = 0;
    int32_t volume = 0;
    int32_t fadeStart = 0, fadeTarget = 0, fadeLength = 0;
    char file[PAC_NAME_SIZE] = {};
    bool found = false;
};

// ---------------------------------------------------------------------------
// The voice of the current message.

// ObjectParams words: 1 the kind, 8 the volume percent, 23 the name (".ogg",
// else ".wav", is appended; from the voice archive). It becomes the current
// voice when it starts and plays once.
class VoiceObject : public ScreenObject {
public:
    VoiceObject() = default;
    ~VoiceObject() override;

    void Init(const ObjectParams* params) override;
    void Release() override;  // deletes the sound
    void Update() override;   // kills itself when the sound has ended
    void Kill() override;     // no longer the current voice

    // volume x 256 / 100 x VoiceVolumeSetting / 128 as the sound's volume.
    void ApplyVolume();
    // The play cursor in whole blocks, in milliseconds; 0 without a sound.
    int32_t GetPositionMs() const;
    bool IsPlaying() const;

    SoundBuffer* sound = nullptr;
    int32_t volume = 0;
    char file[PAC_NAME_SIZE] = {};
    bool found = false;
};

// The voice of the current message, null when none plays.
extern VoiceObject* CurrentVoice;

// Kills the current voice and starts the voice name (".ogg", then ".wav",
// from the voice archive) at volume percent; true when the new one became
// the current voice.
bool Adv_StartVoice(const char* name, int32_t volume);
// Kills the current voice, if any.
void Adv_StopVoice();
// The current voice plays (false when there is none).
bool Adv_VoicePlaying();
// The current voice's position in milliseconds, -1 when there is none.
int32_t Adv_VoicePositionMs();

// ---------------------------------------------------------------------------
// The music title.

// Made without parameters when a track starts: the current track's title
// at the top right with a music note in front, both small texts in cyan; the
// title slides 32 pixels in 8 frames, the note hops twice, and after 160
// frames both fade out. Nothing is shown, and the caption goes, during a
// battle round or a modal menu (SystemState 0x80000) and while the battle
// or the character selection starts (ScriptWaitState 0x2000000, 0x200000).
class BgmTitle : public ScreenObject {
public:
    BgmTitle() = default;
    ~BgmTitle() override;

    void Init(const ObjectParams* params) override;
    void Update() override;
    void Kill() override;
    void Close() override;

    // The slide speed (a general word).
    int32_t SlideSpeed() const { return general[0]; }

    TextObject* title = nullptr;
    TextObject* note = nullptr;
    int32_t slideOffset = 0;
    int32_t slideDivisor = 36;

private:
    bool watching_ = false;
};

// ---------------------------------------------------------------------------
// The sound context.

// Made by the shell after the sound device: it makes the device the one of
// every later sound buffer (without global focus). The primary buffer is not
// kept; the destructor does nothing (the device's release clears it).
class SoundContext {
public:
    SoundContext(HostWindow* window, HostMixer* device, SoundPrimary* primary);
    virtual ~SoundContext();
    SoundContext(const SoundContext&) = delete;
    SoundContext& operator=(const SoundContext&) = delete;

    // Keeps the window and the device; 1.
    int Init(HostWindow* window, HostMixer* device, SoundPrimary* primary);

    HostWindow* window = nullptr;
    HostMixer* device = nullptr;
};
extern SoundContext* SoundCtx;
