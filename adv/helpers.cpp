// The adventure's small free functions: the save time, the read-text test,
// the music helpers that keep one current player, the loading screen, the
// system sounds and voice, the pointer test, the background picture and the
// battle bridge's gauges.
#include <cstdio>
#include <new>
#include <string>

#include "adv/advgame.h"
#include "adv/archives.h"
#include "adv/config.h"
#include "adv/infotables.h"
#include "adv/screenclasses.h"
#include "adv/sound.h"
#include "battle/world.h"
#include "platform/gfx/ddraw.h"
#include "platform/host/host.h"
#include "platform/host/host_input.h"
#include "platform/io/debug.h"
#include "platform/sound/soundbuffer.h"

// Free functions through which the adventure works on its shared globals: Save, Config,
// ScreenImage and the pointers to the current background, name plate, music and gauges. The
// creating functions fill an ObjectParams by word number and hand a new object to Adv_AddObject.
// The ending functions close, kill or fade that object and set its global to null, so a later call
// finds nothing to act on. A new background or waza gauge first clears away the old one.
void Adv_FormatSaveTime(char* buffer, int32_t year, int32_t month, int32_t day, int32_t hour,
                        int32_t minute, int32_t second) {
    // "9999/99/99 99:99:99" and its NUL fit in 20 bytes; wider values are
    // cut there rather than written past the field.
    snprintf(buffer, 20, "%d/%02d/%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
}

// A position outside the 64 x 32 table counts as read. Inside, the mark is an exclusive limit:
// with a mark of 10, commands 0 to 9 are read and 10 is not.
bool Adv_IsTextRead() {
    const int32_t script = Save.scriptIndex;
    const int32_t label = Save.scriptLabel;
    if (script < 0 || script >= 64 || label < 0 || label >= 32)
        return true;
    return Save.commandCount < Config.ReadMarks[script][label];
}

void Adv_ShowLoadingScreen() {
    if (!ScreenImage)
        return;
    ScreenImage->Clear();
    if (ImgCache) {
        if (Image* picture = ImgCache->Get(AdvArchive, "Loading.bmp", 0)) {
            // Placed by its bottom-right corner, which lands at (638, 478): a 100 x 20 picture
            // starts at (538, 458).
            picture->Blit(ScreenImage, 638 - picture->Width(), 478 - picture->Height(), IMG_ADD,
                          256);
            ImgCache->Release(picture);
        }
    }
    DD_Present();
}

void Adv_PlaySystemSe(int32_t n) {
    if (n < 0 || n >= SYSTEM_SE_COUNT || !SystemSounds[n])
        return;
    SystemSounds[n]->Play();
    Host_Trace("sound", std::string("start system ") + SystemSoundNames[n]);
}

void Adv_PlaySystemVoice(int32_t n) {
    if (Config.systemVoice == 0 || !SystemVoice)
        return;
    char name[40];
    // The file number counts from 1 while n counts from 0: voice 3 with n 0 gives
    // "SystemVoice0301.ogg".
    snprintf(name, sizeof name, "SystemVoice%02d%02d.ogg", Config.systemVoice, n + 1);
    if (!SystemVoice->LoadEntry(AdvArchive, name)) {
        // A voice that is missing plays nothing.
        Host_Trace("sound", std::string("start system ") + name + " missing");
        return;
    }
    SystemVoice->SetVolume(Config.voiceVolume * 256 / 128);
    SystemVoice->Play();
    Host_Trace("sound", std::string("start system ") + name);
}

// Without focus the answer is false even at a position inside. The far edges are exclusive: x 639
// is inside, 640 is not.
bool Adv_IsMouseInWindow() {
    return Host_InputHasFocus() && AdvMouse.x >= 0 && AdvMouse.x < 640 && AdvMouse.y >= 0 &&
           AdvMouse.y < 480;
}

// ---------------------------------------------------------------------------
// The background picture and the name plate.

void AdventureGame::SetBackground(int32_t visual, int32_t p1, int32_t p2, int32_t p3, int32_t p4) {
    // Just the upper end is refused; a negative visual passes, still replaces the old background
    // and gets no seen mark.
    if (visual >= VISUALINFO_COUNT) {
        Sys_DebugPrint("SetBackground: visual %d is out of range", visual);
        return;
    }
    // Has to come before Adv_AddObject, since it resets CurrentBackground and Save.background and
    // would wipe values the new object had set there.
    Adv_RemoveBackground();
    if (ScreenObject* obj = Screen_New(SCREEN_BACKGROUND)) {
        ObjectParams p;
        p.w[1] = visual;
        p.w[8] = p1;
        p.w[9] = p2;
        p.w[10] = p3;
        p.w[11] = p4;
        Adv_AddObject(obj, &p);
    }
    if (visual >= 0 && !Adv_IsVisualSeen(visual))
        Adv_SetVisualSeen(visual, 1);
}

void Adv_RemoveBackground() {
    if (CurrentBackground)
        CurrentBackground->Kill();
    CurrentBackground = nullptr;
    Save.background = -1;
}

void Adv_HideNameText() {
    if (NameTextObj)
        NameTextObj->Close();
    NameTextObj = nullptr;
}

void Adv_HideNameWindow() {
    if (NameWindowObj)
        NameWindowObj->Close();
    NameWindowObj = nullptr;
}

// ---------------------------------------------------------------------------
// Music.

namespace {

// What Bgm_Play and Bgm_PlayFade share. The player reads ObjectParams
// words 1 track, 8 fade-in time (0 none), 9 volume, 10 start volume, 11
// from the loop position.
void PlayTrack(const ObjectParams& p) {
    const int32_t track = p.Word(1);
    // Tested before bgmHeard is indexed; a bad track leaves the current music and its caption
    // alone.
    if (track < 0 || track >= BGMINFO_COUNT) {
        Sys_DebugPrint("Bgm_Play: track %d is out of range; nothing plays", track);
        return;
    }
    if (Config.bgmHeard[track] == 0) {
        Config.bgmHeard[track] = 1;
        Cfg_Save();
    }
    // A player that fades out finishes on its own beside the new one.
    if (CurrentBgm && CurrentBgm->state != BGM_FADING_OUT)
        Bgm_Stop();
    // A player that Adv_AddObject does not accept leaves CurrentBgm null, so the control functions
    // below do nothing.
    if (auto* player = new (std::nothrow) BgmPlayer())
        CurrentBgm = Adv_AddObject(player, &p) ? player : nullptr;
    // The old caption goes even when no new one follows, because the option is off or CurrentTitle
    // is set.
    if (CurrentBgmTitle)
        CurrentBgmTitle->Close();
    CurrentBgmTitle = nullptr;
    if (Config.optBgmTitle && !CurrentTitle) {
        if (auto* caption = new (std::nothrow) BgmTitle())
            CurrentBgmTitle = Adv_AddObject(caption, nullptr) ? caption : nullptr;
    }
}

}  // namespace

void Bgm_Play(int32_t track, int32_t volume, int32_t fromLoop) {
    ObjectParams p;
    p.w[1] = track;
    p.w[8] = 0;
    p.w[9] = volume;
    p.w[11] = fromLoop;
    PlayTrack(p);
}

void Bgm_PlayFade(int32_t track, int32_t fadeTime, int32_t volume, int32_t startVolume,
                  int32_t fromLoop) {
    ObjectParams p;
    p.w[1] = track;
    p.w[8] = fadeTime;
    p.w[9] = volume;
    p.w[10] = startVolume;
    p.w[11] = fromLoop;
    PlayTrack(p);
}

// Lets go of the player while it is still fading. A track started next therefore plays beside it,
// and Bgm_Stop, Bgm_Pause and Bgm_FadeTo no longer reach it.
void Bgm_FadeOut(int32_t time) {
    if (!CurrentBgm)
        return;
    CurrentBgm->FadeOut(time);
    CurrentBgm = nullptr;
}

void Bgm_FadeTo(int32_t time, int32_t volume) {
    if (CurrentBgm)
        CurrentBgm->FadeTo(time, volume);
}

void Bgm_Stop() {
    if (!CurrentBgm)
        return;
    CurrentBgm->Kill();
    CurrentBgm = nullptr;
}

void Bgm_Pause() {
    if (CurrentBgm)
        CurrentBgm->Pause();
}

void Bgm_Resume() {
    if (CurrentBgm)
        CurrentBgm->Resume();
}

// ---------------------------------------------------------------------------
// The battle bridge.

void Adv_CreateWazaGauge(int32_t slot, int32_t kind, int32_t x, int32_t y, const int32_t* red,
                         const int32_t* blue, const int32_t* length) {
    if (slot < 0 || slot >= WAZA_GAUGE_COUNT)
        return;
    // Empties the slot first, so that a failed creation leaves it null instead of keeping the old
    // gauge.
    Adv_KillWazaGauge(slot);
    ScreenObject* obj = Screen_New(SCREEN_WAZA_GAUGE);
    if (!obj)
        return;
    ObjectParams p;
    p.w[2] = x;
    p.w[3] = y;
    p.w[9] = kind;
    // These words carry addresses, not the numbers behind them; the caller's integers have to
    // outlive whatever reading the gauge does through them.
    p.w[24] = reinterpret_cast<intptr_t>(red);
    p.w[25] = reinterpret_cast<intptr_t>(blue);
    p.w[26] = reinterpret_cast<intptr_t>(length);
    p.w[27] = 0;
    WazaGauges[slot] = Adv_AddObject(obj, &p);
}

void Adv_MoveWazaGauge(int32_t slot, int32_t x, int32_t y) {
    if (slot >= 0 && slot < WAZA_GAUGE_COUNT && WazaGauges[slot])
        WazaGauges[slot]->SetPos(x, y);
}

void Adv_KillWazaGauge(int32_t slot) {
    if (slot < 0 || slot >= WAZA_GAUGE_COUNT)
        return;
    if (WazaGauges[slot])
        WazaGauges[slot]->Kill();
    WazaGauges[slot] = nullptr;
}

// A second call returns the existing gauge and ignores x and y, unlike Adv_CreateWazaGauge, which
// replaces; call Adv_KillExpGauge first to get a fresh one.
ScreenObject* Adv_CreateExpGauge(int32_t x, int32_t y) {
    if (CurrentExpGauge)
        return CurrentExpGauge;
    ScreenObject* obj = Screen_New(SCREEN_EXP_GAUGE);
    if (!obj)
        return nullptr;
    ObjectParams p;
    p.w[2] = x;
    p.w[3] = y;
    // The battle's current experience record.
    p.w[24] = reinterpret_cast<intptr_t>(BattleWorld.curExp);
    p.w[27] = 0;
    CurrentExpGauge = Adv_AddObject(obj, &p);
    return CurrentExpGauge;
}

void Adv_KillExpGauge() {
    if (CurrentExpGauge)
        CurrentExpGauge->Kill();
    CurrentExpGauge = nullptr;
}
