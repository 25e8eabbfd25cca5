// The adventure's music player, sound objects, voice, music title and the
// sound context.
#include "adv/sound.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "adv/archives.h"
#include "adv/config.h"
#include "adv/infotables.h"
#include "adv/savestate.h"
#include "adv/screenclasses.h"
#include "adv/text.h"
#include "battle/frames.h"
#include "platform/host/host.h"
#include "platform/host/mixer.h"
#include "platform/io/debug.h"
#include "platform/io/sjis.h"
#include "platform/sound/sound.h"
#include "platform/sound/soundbuffer.h"
#include "platform/sound/stream.h"

// Plays the adventure's sound as screen objects: one music player, sound effects and loops, one
// voice, and the caption that slides in with a track's title. An object's Init loads its file and
// starts it, Update moves its fade and reacts to the voice once a frame, Kill ends it and Release
// frees the buffer and traces the stop. CurrentVoice ties them together: while it is set, Update
// lowers the music and the sound objects step by step if the options ask for it, and afterwards
// brings them back. Levels are computed anew in ApplyVolume from the object's volume, the player's
// setting and this lowering, so a change to one of them is heard only after that call.
VoiceObject* CurrentVoice = nullptr;
SoundContext* SoundCtx = nullptr;

namespace {

// SystemState during a battle round or a modal menu of another part of the
// program (the game over's menu among them).
constexpr uint32_t kRoundOrModal = 0x80000;
// ScriptWaitState while a battle or the character selection starts.
constexpr uint32_t kBattleOrCharSelect = 0x2200000;

// Factors in 256ths, kept in general[0] and multiplied in by ApplyVolume: 256 leaves the level as
// it is, 128 halves it and 320 raises it by a quarter.
constexpr int32_t kDuckNormal = 256;
constexpr int32_t kDuckVoice = 128;
constexpr int32_t kDuckRound = 320;

// Takes 64 bits so that a large product is limited before it is narrowed, not after.
int32_t Clamp(int64_t v, int32_t lo, int32_t hi) {
    return v < lo ? lo : v > hi ? hi : static_cast<int32_t>(v);
}

// Gives a line such as "start bgm NAME", with " missing" added when the file did not load.
void TraceSound(const char* what, const char* kind, const char* file, bool found) {
    std::string text = std::string(what) + " " + kind + " " + Host_SjisToUtf8(file);
    if (!found)
        text += " missing";
    Host_Trace("sound", text);
}

// Loads name + ".ogg", else name + ".wav", from the archive into sound. file
// receives the name loaded, or the bare name when neither loads (then
// false). A name too long for an entry name is cut at a character boundary
// so that the extension fits.
bool LoadNamed(SoundBuffer* sound, PacArchive* archive, const char* name,
               char (&file)[PAC_NAME_SIZE]) {
    if (!name)
        name = "";
    // The 5 bytes held back are the four of the extension and the NUL.
    const size_t bare = Sjis_FitLength(name, PAC_NAME_SIZE - 5);
    for (const char* ext : {".ogg", ".wav"}) {
        // Cleared on each pass, since the copy of the extension leaves out its NUL and the zeros
        // supply it.
        std::memset(file, 0, sizeof file);
        std::memcpy(file, name, bare);
        std::memcpy(file + bare, ext, 4);
        if (sound && sound->LoadEntry(archive, file))
            return true;
    }
    std::memset(file, 0, sizeof file);
    std::memcpy(file, name, bare);
    return false;
}

// One fade step of the music and the sound objects: true when it reached
// its length this frame.
bool StepFade(ScreenObject* obj, int32_t* volume, int32_t start, int32_t target, int32_t length) {
    // While skipping, the fade jumps to its end in this one step.
    obj->counter = SkipFlag ? length : obj->counter + 1;
    // Otherwise the volume is interpolated from start, not added up, so rounding does not build
    // up: from 100 to 0 in 4 frames gives 75, 50, 25 and 0. A length of 0 or less ends at once,
    // which also keeps the division below from dividing by 0.
    if (length <= 0 || obj->counter >= length) {
        obj->counter = length > 0 ? length : 0;
        *volume = target;
        return true;
    }
    *volume = static_cast<int32_t>(start + (int64_t(target) - start) * obj->counter / length);
    return false;
}

// The music and every slot's sound take their levels again (a voice began
// or ended).
void ReapplyDucked() {
    // The factors in general[0] do not change here; each object's own Update moves them, so the
    // lowering begins gradually.
    if (CurrentBgm)
        CurrentBgm->ApplyVolume();
    for (SoundObjectBase* s : SoundSlots)
        if (s)
            s->ApplyVolume();
}

}  // namespace

// ===========================================================================
// BgmPlayer.

BgmPlayer::~BgmPlayer() {
    delete stream;
}

// Word 1 is the track, word 8 the fade-in time (0: none), word 9 the volume to reach, word 10 the
// volume a fade begins at, and a word 11 other than 0 starts at the loop position instead of the
// beginning.
void BgmPlayer::Init(const ObjectParams* params) {
    ObjectParams none;
    const ObjectParams& p = params ? *params : none;
    layer = LAYER_BGM;
    kind = p.Word(1);
    general[0] = kDuckNormal;
    paused = 0;
    if (kind < 0 || kind >= BGMINFO_COUNT) {
        // Nothing to play: the player goes at once, so that nothing waits on
        // it.
        Sys_DebugPrint("BgmPlayer: track %d is out of range; nothing plays", kind);
        // started is not set on this path, so Release traces no stop for a track that never had a
        // start.
        Kill();
        return;
    }
    const BgmInfoRec& track = BGMInfo[kind];
    std::memset(file, 0, sizeof file);
    std::memcpy(file, track.file, Sjis_FitLength(track.file, sizeof file - 1));
    stream = new (std::nothrow) StreamSound();
    // A track that does not open leaves found false, but the player stays as an object and can
    // still be faded or killed.
    found = stream && stream->OpenEntry(AdvArchive, file);
    // Silent until ApplyVolume below has worked out the real level.
    if (stream && stream->GetBuffer())
        stream->GetBuffer()->SetVolume(DSBVOLUME_MIN);
    // state 1 is a fade after which the player stays, state 2 a fade that ends in Kill. While
    // skipping there is no fade-in and the final volume applies at once.
    if (p.Word(8) != 0 && !SkipFlag) {
        volume = fadeStart = p.Word(10);
        fadeTarget = p.Word(9);
        state = 1;
        counter = 0;
        fadeLength = Adv_TimeToFrames(p.Word(8));
    } else {
        volume = p.Word(9);
    }
    // Comes before the play calls so that a fade-in is heard from its start volume.
    ApplyVolume();
    // A track without a loop position starts at its beginning.
    const int32_t loop = track.loopPosition;
    // For a loop position of 5000, word 11 decides between a start at 5000 and one at 0; later
    // rounds return to 5000 either way. A negative position plays without a loop, and 0 loops the
    // whole track.
    const uint32_t start = p.Word(11) != 0 && loop > 0 ? uint32_t(loop) : 0;
    if (stream) {
        if (loop < 0)
            stream->PlayFrom(start);
        else
            stream->PlayLoopFrom(uint32_t(loop), start);
    }
    TraceSound("start", "bgm", file, found);
    started = true;
}

void BgmPlayer::Release() {
    if (started)
        TraceSound("stop", "bgm", file, found);
    delete stream;
    stream = nullptr;
}

void BgmPlayer::Update() {
    if (state == 1 || state == 2) {
        // Only a finished fade-out kills the player; a finished state 1 just goes back to 0.
        if (StepFade(this, &volume, fadeStart, fadeTarget, fadeLength)) {
            if (state == 1)
                state = 0;
            else
                Kill();
        }
        ApplyVolume();
    }
    // A reference, so each step below changes the very factor that ApplyVolume reads.
    int32_t& duck = general[0];
    // The round or modal menu comes before the voice: during it the music rises even while someone
    // speaks. A game over is excepted and falls through to the voice and normal cases. In steps of
    // 4 a frame, 256 to 320 takes 16 frames and 256 to 128 takes 32.
    if ((SystemState & kRoundOrModal) && !CurrentGameOver) {
        if (duck < kDuckRound) {
            duck = duck + 4 > kDuckRound ? kDuckRound : duck + 4;
            ApplyVolume();
        }
    } else if (CurrentVoice && Config.optLowerBgmForVoice) {
        if (duck > kDuckVoice) {
            duck = duck - 4 < kDuckVoice ? kDuckVoice : duck - 4;
            ApplyVolume();
        }
    } else if (duck < kDuckNormal) {
        duck = duck + 4 > kDuckNormal ? kDuckNormal : duck + 4;
        ApplyVolume();
    } else if (duck > kDuckNormal) {
        duck = duck - 4 < kDuckNormal ? kDuckNormal : duck - 4;
        ApplyVolume();
    }
}

void BgmPlayer::Kill() {
    // Silences the music at once; the stream object itself is deleted in Release or the
    // destructor.
    if (stream)
        stream->Stop();
    ScreenObject::Kill();
}

void BgmPlayer::FadeOut(int32_t time) {
    paused = 0;
    if (time > 0 && !SkipFlag) {
        // Starts from the level reached so far, even in the middle of a fade-in, so the music does
        // not jump.
        fadeStart = volume;
        fadeTarget = 0;
        state = 2;
        counter = 0;
        fadeLength = Adv_TimeToFrames(time);
    } else {
        Kill();
    }
}

void BgmPlayer::FadeTo(int32_t time, int32_t newVolume) {
    paused = 0;
    if (time > 0 && !SkipFlag) {
        // An unfinished fade to a volume is first taken to its target. A fade-out keeps its
        // present level instead and, with state set to 1 below, no longer ends in Kill.
        if (state == 1)
            volume = fadeTarget;
        fadeStart = volume;
        fadeTarget = newVolume;
        fadeLength = Adv_TimeToFrames(time);
        state = 1;
        counter = 0;
    } else {
        volume = newVolume;
        ApplyVolume();
        // Cancels a running fade, which would otherwise overwrite the new volume at the next
        // Update.
        state = 0;
    }
}

void BgmPlayer::Pause() {
    paused = 1;
    if (stream)
        stream->Pause();
}

void BgmPlayer::Resume() {
    paused = 0;
    if (stream)
        stream->Resume();
}

int32_t BgmPlayer::GetPositionMs() {
    return stream ? stream->GetPositionMs() : 0;
}

bool BgmPlayer::HasSound() {
    return stream && stream->GetBuffer();
}

void BgmPlayer::ApplyVolume() {
    if (!stream)
        return;
    // A track outside the table counts as volume 0, so it is silent.
    const int32_t trackVolume = kind >= 0 && kind < BGMINFO_COUNT ? BGMInfo[kind].volume : 0;
    // volume is a percentage and becomes 256ths. With volume 80, Config.bgmVolume 128, general[0]
    // 128 and a track volume of 100, the steps give 204, 204, 102 and 102.
    const int64_t a = int64_t(volume) * 256 / 100;
    const int64_t b = a * Config.bgmVolume / 128;
    // Held within 32 bits before the track's percentage (any value of its
    // table) multiplies it: past 2^31 either factor already gives the full
    // or no volume, so the result is the same and the product stays in 64.
    const int64_t c = std::clamp<int64_t>(b * general[0] / 256, INT32_MIN, INT32_MAX);
    const int64_t v = c * trackVolume / 100;
    // The raised factor 320 is heard only where the other factors leave room below 256: a level of
    // 128 becomes 160, but 256 stays 256.
    stream->SetVolume(Clamp(v, 0, 256));
}

// ===========================================================================
// SoundObject.

SoundObject::~SoundObject() {
    delete sound;
}

// The sign of kind picks the meaning of the words. Below 0 it is an effect played once, with word
// 8 the volume and word 9 the wait flag; from 0 up it is a loop, with words 8, 9 and 10 the fade
// time, target and start volume as for the music.
void SoundObject::Init(const ObjectParams* params) {
    ObjectParams none;
    const ObjectParams& p = params ? *params : none;
    layer = LAYER_SOUND;
    kind = p.Word(1);
    general[0] = kDuckNormal;
    sound = new (std::nothrow) SoundBuffer();
    found = LoadNamed(sound, AdvArchive, p.Name(), file);
    if (kind < 0) {
        waitFlag = p.Word(9);
        volume = p.Word(8);
    } else {
        if (p.Word(8) != 0 && !SkipFlag) {
            volume = fadeStart = p.Word(10);
            fadeTarget = p.Word(9);
            state = 1;
            counter = 0;
            fadeLength = Adv_TimeToFrames(p.Word(8));
        } else {
            volume = fadeStart = fadeTarget = p.Word(9);
        }
        waitFlag = 0;
    }
    ApplyVolume();
    if (sound) {
        if (kind < 0)
            sound->Play();
        else
            sound->PlayLoop();
    }
    TraceSound("start", kind < 0 ? "se" : "loop", file, found);
}

void SoundObject::Release() {
    TraceSound("stop", kind < 0 ? "se" : "loop", file, found);
    delete sound;
    sound = nullptr;
    // Lets a script go on that waits for this sound. Since this is done in Release, it covers a
    // sound that has played out, one that was faded out and one killed early.
    if (waitFlag && ScriptWaitState == WAIT_SOUND)
        Adv_SetWaitState(WAIT_RUNNING);
}

void SoundObject::Update() {
    if (state == 1 || state == 2) {
        if (StepFade(this, &volume, fadeStart, fadeTarget, fadeLength)) {
            if (state == 1)
                state = 0;
            else
                Kill();
        }
        ApplyVolume();
    }
    int32_t& duck = general[0];
    // Steps of 16 make this four times as fast as the music: 256 to 128 in 8 frames. There is no
    // raised level for rounds here.
    if (CurrentVoice && Config.optLowerSeForVoice) {
        if (duck > kDuckVoice) {
            duck = duck - 16 < kDuckVoice ? kDuckVoice : duck - 16;
            ApplyVolume();
        }
    } else if (duck < kDuckNormal) {
        duck = duck + 16 > kDuckNormal ? kDuckNormal : duck + 16;
        ApplyVolume();
    }
    // An effect ends itself when it has played out, when skipping begins, or when its file did not
    // load, so a missing file cannot hold a waiting script for good. Loops stay until they are
    // faded out or killed.
    if (kind < 0 && (SkipFlag || !sound || !sound->GetBuffer() || !sound->IsPlaying()))
        Kill();
}

void SoundObject::FadeOut(int32_t time, int32_t wait) {
    // Replaces the flag given at the start: a value other than 0 lets the script wait for the end
    // of the fade, 0 drops an earlier wait.
    waitFlag = wait;
    if (time > 0 && !SkipFlag) {
        // Unlike the music's fade-out, this one starts from the target of an unfinished fade, not
        // from the level reached so far.
        if (state == 1)
            volume = fadeTarget;
        fadeStart = volume;
        fadeTarget = 0;
        state = 2;
        counter = 0;
        fadeLength = Adv_TimeToFrames(time);
    } else {
        Kill();
    }
}

void SoundObject::FadeTo(int32_t time, int32_t newVolume) {
    if (time > 0 && !SkipFlag) {
        if (state == 1)
            volume = fadeTarget;
        fadeStart = volume;
        fadeTarget = newVolume;
        fadeLength = Adv_TimeToFrames(time);
        state = 1;
        counter = 0;
    } else {
        // A running fade goes on toward its old target.
        volume = newVolume;
        ApplyVolume();
    }
}

void SoundObject::ApplyVolume() {
    if (!sound)
        return;
    const int64_t a = int64_t(volume) * 256 / 100;
    const int64_t b = a * Config.seVolume / 128;
    const int64_t c = b * general[0] / 256;
    // Halved, so volume 100 with Config.seVolume 128 and factor 256 gives 128, not the 256 that
    // music with the same settings and a track volume of 100 reaches.
    sound->SetVolume(Clamp(c / 2, 0, 256));
}

// ===========================================================================
// VoiceObject.

VoiceObject::~VoiceObject() {
    // Covers a voice deleted without Kill, which would leave CurrentVoice pointing at freed
    // memory.
    if (CurrentVoice == this)
        CurrentVoice = nullptr;
    delete sound;
}

void VoiceObject::Init(const ObjectParams* params) {
    ObjectParams none;
    const ObjectParams& p = params ? *params : none;
    // Takes over as the current voice without ending an earlier one; Adv_StartVoice does that
    // first. It is set even if the file then fails to load, and the next Update removes such a
    // voice because it is not playing.
    CurrentVoice = this;
    layer = LAYER_VOICE;
    kind = p.Word(1);
    sound = new (std::nothrow) SoundBuffer();
    found = LoadNamed(sound, VoiceArchive, p.Name(), file);
    volume = p.Word(8);
    ApplyVolume();
    if (sound)
        sound->Play();
    TraceSound("start", "voice", file, found);
    ReapplyDucked();
}

void VoiceObject::Release() {
    TraceSound("stop", "voice", file, found);
    delete sound;
    sound = nullptr;
}

void VoiceObject::Update() {
    if (!IsPlaying())
        Kill();
}

void VoiceObject::Kill() {
    // Tested because a newer voice may already have taken the pointer, which must then stay.
    if (CurrentVoice == this)
        CurrentVoice = nullptr;
    ReapplyDucked();
    ScreenObject::Kill();
}

void VoiceObject::ApplyVolume() {
    if (!sound || !sound->GetBuffer())
        return;
    // Voices have no lowering factor: volume 100 with Config.voiceVolume 128 gives 256. The limit
    // here is only that of the 32-bit argument.
    const int64_t v = int64_t(volume) * 256 / 100 * Config.voiceVolume / 128;
    sound->SetVolume(Clamp(v, INT32_MIN, INT32_MAX));
}

int32_t VoiceObject::GetPositionMs() const {
    // Without a byte rate the division at the end would be by 0.
    if (!sound || !sound->GetBuffer() || sound->BytesPerSecond() == 0)
        return 0;
    uint32_t play = 0;
    sound->GetBuffer()->GetCurrentPosition(&play, nullptr);
    const uint32_t block = sound->BlockAlign() ? sound->BlockAlign() : 1;
    // Rounds down to a whole sample block. At 176,400 bytes a second and 4 bytes a block, position
    // 88,203 becomes 88,200, which is 500 ms. 64 bits are needed because the multiplication by
    // 1000 passes 32 bits from about 4.3 MB on.
    const uint64_t whole = uint64_t(play / block) * block;
    return static_cast<int32_t>(whole * 1000 / sound->BytesPerSecond());
}

bool VoiceObject::IsPlaying() const {
    return sound && sound->IsPlaying();
}

bool Adv_StartVoice(const char* name, int32_t volume) {
    Adv_StopVoice();
    auto* voice = new (std::nothrow) VoiceObject();
    if (!voice)
        return false;
    ObjectParams p;
    p.w[8] = volume;
    p.SetName(name);
    if (!Adv_AddObject(voice, &p))
        return false;
    // True means that this voice is the current one, not that its file was found; Adv_VoicePlaying
    // tells whether it is heard.
    return CurrentVoice == voice;
}

void Adv_StopVoice() {
    if (CurrentVoice)
        CurrentVoice->Kill();
}

bool Adv_VoicePlaying() {
    return CurrentVoice && CurrentVoice->IsPlaying();
}

int32_t Adv_VoicePositionMs() {
    // -1 means no voice at all; a voice without a usable buffer gives 0.
    return CurrentVoice ? CurrentVoice->GetPositionMs() : -1;
}

// ===========================================================================
// BgmTitle.

namespace {

// The texts' words: x, y, the system cyan, the small-text kind, the width
// and the speaker.
TextObject* MakeTitleText(int32_t x, int32_t y, const char* text) {
    auto* obj = new (std::nothrow) TextObject();
    if (!obj)
        return nullptr;
    ObjectParams p;
    p.w[2] = x;
    p.w[3] = y;
    p.w[8] = UiColours[10];
    p.w[9] = TEXT_SMALL;
    p.w[10] = 640;
    p.w[11] = 2;
    p.SetName(text);
    return static_cast<TextObject*>(Adv_AddObject(obj, &p));
}

bool TitleHidden() {
    // Both are tests of single bits, so either of the two bits in the wait mask is enough.
    return (SystemState & kRoundOrModal) || (ScriptWaitState & kBattleOrCharSelect);
}

// The note's hop by frame: +1 at 32 to 35, -1 at 38 to 43, +1 at 46 and 47,
// twice over.
int32_t NoteHop(int32_t frame) {
    // Maps frames 52 to 67 onto 32 to 47 for the second hop. One hop adds 4, takes away 6 and adds
    // 2, so the note ends at the height it began at.
    if (frame >= 52)
        frame -= 20;
    if (frame >= 32 && frame <= 35)
        return 1;
    if (frame >= 38 && frame <= 43)
        return -1;
    if (frame == 46 || frame == 47)
        return 1;
    return 0;
}

}  // namespace

BgmTitle::~BgmTitle() {
    if (ObjManager) {
        // The manager holds the addresses of these two members, which end with this object.
        ObjManager->Unwatch(&title);
        ObjManager->Unwatch(&note);
    }
}

void BgmTitle::Init(const ObjectParams*) {
    title = note = nullptr;
    // The texts are the manager's: should another part delete them, the
    // caption lets go of them.
    if (ObjManager && !watching_) {
        // Registered once only, even if Init runs again.
        ObjManager->WatchPointer(&title);
        ObjManager->WatchPointer(&note);
        watching_ = true;
    }
    slideOffset = 0;
    // The speeds 8, 7, down to 1 add up to 36, the divisor, so the slide covers exactly 32 pixels
    // in 8 frames: 7 after the first and 32 after the last.
    general[0] = 8;
    slideDivisor = 36;
    // Leaves both texts null; Update allows for that and kills the caption if the state still
    // hides it.
    if (TitleHidden())
        return;
    // The track just started: the current player's; else the recorded one.
    int32_t track = CurrentBgm ? CurrentBgm->kind : Save.bgm;
    if (track < 0 || track >= BGMINFO_COUNT)
        return;
    const char* text = BGMInfo[track].title;
    // Counts 6 pixels a byte so that titles of different lengths end at the same right edge. Ten
    // bytes give 518 for the title and 502 for the note, and after the slide 552 and 534.
    const int32_t titleX = 578 - 6 * static_cast<int32_t>(std::strlen(text));
    title = MakeTitleText(titleX, 4, text);
    note = MakeTitleText(titleX - 16, 3, "\x81\xF4");
    x = titleX - 16;
    y = 3;
}

void BgmTitle::Update() {
    int32_t& speed = general[0];
    if (speed > 0) {
        slideOffset += speed;
        --speed;
        if (title)
            title->SetPos(x + 18 + slideOffset * 32 / slideDivisor, 4);
    }
    // Added to y for good, not as an offset for one frame, so the hop relies on its steps adding
    // up to 0.
    y += NoteHop(counter);
    if (note)
        note->SetPos(x + slideOffset * 32 / slideDivisor, y);
    // After 160 frames the texts close in their own way; a battle or modal menu removes them at
    // once through Kill instead.
    if (++counter == 160)
        Close();
    if (TitleHidden())
        Kill();
}

void BgmTitle::Close() {
    if (title)
        title->Close();
    if (note)
        note->Close();
    // Cleared before Kill, which would otherwise kill the texts that have just begun to close.
    title = note = nullptr;
    Kill();
}

void BgmTitle::Kill() {
    if (title)
        title->Kill();
    if (note)
        note->Kill();
    title = note = nullptr;
    // Only if it still points here, so that a caption that has replaced this one is kept.
    if (CurrentBgmTitle == this)
        CurrentBgmTitle = nullptr;
    ScreenObject::Kill();
}

// ===========================================================================
// SoundContext.

SoundContext::SoundContext(HostWindow* w, HostMixer* d, SoundPrimary* primary) {
    Init(w, d, primary);
}

SoundContext::~SoundContext() = default;

int SoundContext::Init(HostWindow* w, HostMixer* d, SoundPrimary*) {
    window = w;
    device = d;
    // Sets the mixer for the SoundBuffer class as a whole, not for one context, so the context
    // made last decides.
    SoundBuffer::SetDevice(d, 0);
    return 1;
}
