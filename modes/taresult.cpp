// The time attack result and its mascot (modes/taresult.h).
#include "modes/taresult.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <string>

#include "adv/advgame.h"
#include "engine/capture.h"
#include "engine/exec.h"
#include "engine/se.h"
#include "engine/sprite.h"
#include "engine/sprobj.h"
#include "engine/surfslot.h"
#include "modes/menutask.h"
#include "modes/modes.h"
#include "platform/gfx/surface.h"
#include "platform/host/host.h"
#include "platform/io/archives.h"
#include "platform/io/path.h"
#include "platform/io/random.h"
#include "platform/sound/soundbuffer.h"

namespace {

// Plays the time attack result as a timed sequence: title, characters, one icon per listed defeat,
// the count, and a mascot whose reaction depends on the count. Each handler starts its animations
// at fixed values of frames, waits for a later value or for the tasks to finish, then sets the
// next state and returns frames to 0, on which the next handler's first step depends. Movement and
// fades are queued on the numbered slots of a task, where different slots run side by side. The
// last state passes the result to the ranking before it clears the data and releases the
// resources.
constexpr int32_t kKeep = -999;
constexpr int32_t kFadeMode = 64;
constexpr int32_t kWidgetPriority = 11;
// The sound effects: 235 as the mascot cheers, 31 as it jumps in dismay.
constexpr int32_t kCheerSe = 235, kLowSe = 31;
constexpr int32_t kVoiceGroup = 6;

// A character's position here is its portrait's offset in the portrait animation, so the order
// must match the sprite file: id 9 is at index 3.
constexpr int32_t kPortraits[] = {4, 6, 8, 9, 10, 13, 14};

// Indexes both kSoundNames and the sounds array, so the names below must keep this order.
enum Sound : int32_t { SOUND_SELECT, SOUND_ICONS, SOUND_ICONS_END, SOUND_HIT };
constexpr const char* kSoundNames[TA_RESULT_SOUNDS] = {
    "SystemSE_Select.wav",
    "dr_OK.wav",
    "dr_end_ok.wav",
    "hit_dageki15.wav",
};
constexpr int32_t kIconsVolume = 150;

// TimeAttackResult.spr's animations.
constexpr int32_t kAnimTitle = 0, kAnimLabels = 1, kAnimCountLabel = 2, kAnimDigits = 3,
                  kAnimPortraits = 4, kAnimNamePlates = 5;
// The icons: 15 to a row, 32 apart, rows 36 apart, sliding 40 to the left.
constexpr int32_t kIconsPerRow = 15, kIconX = 75, kIconY = 100, kIconDx = 32, kIconDy = 36;
constexpr int32_t kIconSlide = 40;
// The count's surface.
constexpr int32_t kNumberW = 112, kNumberH = 64;
// The ratings' thresholds.
constexpr int32_t kHighDefeats = 45, kMiddleDefeats = 30;
// The mascot: where it comes in from and where it stops.
constexpr int32_t kMascotX = -50, kMascotY = 450, kMascotStop = 135, kMascotOut = -15;
constexpr int32_t kMascotPriority = 9;
constexpr int32_t kFacings = 8;

// The handle becomes -1 whether or not something was loaded, so repeated calls are harmless.
void FreeSprite(int32_t* n, int32_t bake) {
    if (*n >= 0)
        Spr_Free(*n, bake);
    *n = -1;
}

SpriteObject* ObjectOf(Task* t) {
    return t ? SprObj_Get(TASK_MainSprite(t)) : nullptr;
}

// A widget of the screen (category 8), out of sight until its fade.
Task* Widget(int32_t file, int32_t frame, int32_t x, int32_t y, int32_t priority) {
    Task* t = TASK_CreateSprite(file, frame, x, y, priority, TASK_VOID);
    // Level 0 hides the widget from the start; without it the sprite would show during the delay
    // before its fade.
    if (SpriteObject* o = ObjectOf(t)) {
        o->mode = kFadeMode;
        o->p1 = 0;
    }
    return t;
}

// A delay of 0 queues nothing, so the command after it is the first on its slot.
void Wait(Task* t, int32_t slot, int32_t frames) {
    if (frames > 0)
        Exec_AddWait(t, slot, frames);
}

// The task fades in to level on slot 0 after delay frames, and moves from
// where it is made to (x, y) on slot 1.
void FadeIn(Task* t, int32_t delay, int32_t level, int32_t frames) {
    Wait(t, 0, delay);
    Exec_AddBlend(t, 0, kFadeMode, 0, level, frames);
}
void MoveIn(Task* t, int32_t delay, int32_t x, int32_t y, int32_t frames) {
    Wait(t, 1, delay);
    Exec_AddMove(t, 1, x, y, frames);
}

// The slots are cleared first, or a fade or move still queued would run before this one. The task
// ends itself after the fade, so the reference needs no deletion.
void FadeOut(TaskRef& ref) {
    if (Task* t = TASK_Resolve(ref)) {
        Exec_Clear(t, -1);
        Exec_AddBlend(t, 0, kFadeMode, kKeep, 0, 30);
        Exec_AddKill(t, 0);
    }
}

void DeleteTask(TaskRef& ref) {
    if (Task* t = TASK_Resolve(ref))
        TASK_Delete(t);
    ref = TaskRef();
}

// A task that has ended or was never made counts as idle, so a missing widget cannot hold up the
// screen.
bool Busy(const TaskRef& ref) {
    Task* t = TASK_Resolve(ref);
    return t && Exec_IsBusy(t, -1);
}

// The position is the state's number, so the order here is that of the state enum, not the order
// in which the screen runs.
int (*const kStates[TARES_STATES])(TimeAttackResultMode*) = {
    [](TimeAttackResultMode* m) { return m->SetUp(); },
    [](TimeAttackResultMode* m) { return m->Unused(); },
    [](TimeAttackResultMode* m) { return m->Leave(); },
    [](TimeAttackResultMode* m) { return m->Title(); },
    [](TimeAttackResultMode* m) { return m->Characters(); },
    [](TimeAttackResultMode* m) { return m->Icons(); },
    [](TimeAttackResultMode* m) { return m->Count(); },
    [](TimeAttackResultMode* m) { return m->Reaction(); },
};

}  // namespace

int32_t TaResult_PortraitIndex(int32_t id) {
    const auto* p = std::find(std::begin(kPortraits), std::end(kPortraits), id);
    return p == std::end(kPortraits) ? -1 : int32_t(p - std::begin(kPortraits));
}

// The limits belong to the higher rating: 45 is high, 44 and 30 are middle, 29 is low.
uint32_t TaResult_Rating(int32_t defeats) {
    return defeats >= kHighDefeats     ? TARATE_HIGH
           : defeats >= kMiddleDefeats ? TARATE_MIDDLE
                                       : TARATE_LOW;
}

void TaResult_DrawPortrait(Surface* s, int32_t file, int32_t id, int32_t x, int32_t y) {
    // An id without a portrait gives -1 and draws nothing, which also covers an absent second
    // character.
    const int32_t index = TaResult_PortraitIndex(id);
    if (s && file >= 0 && index >= 0)
        Spr_DrawFrame(s, file, MenuTask_AnimBase(file, kAnimPortraits) + index, x, y, BlendMode(0),
                      1);
}

void TaResult_DrawIcon(Surface* s, int32_t file, int32_t id, int32_t x, int32_t y) {
    if (s && file >= 0 && id >= TA_ICON_FIRST && id <= TA_ICON_LAST)
        Spr_DrawFrame(s, file, MenuTask_AnimBase(file, 0) + id - TA_ICON_FIRST, x, y, BlendMode(0),
                      1);
}

// ---------------------------------------------------------------------------
// The mascot.

int32_t TaMascot::FacingFrame(int32_t a) const {
    const SpriteObject* o = ObjectOf(Get());
    // Carries the direction the mascot faces over to animation a. The remainder is taken from the
    // whole frame number, so this relies on the animations starting at multiples of 8. Without a
    // sprite the direction is 0.
    return MenuTask_AnimBase(sprFile, a) + (o ? o->frame % kFacings : 0);
}

void TaMascot::Spin(Task* t, int32_t eNo, int32_t a, int32_t wait, int32_t step,
                    bool endless) const {
    const ExecSlot* slot = Exec_GetSlot(t, eNo);
    if (!slot)
        return;
    // Taken before the steps are added, so that an endless spin loops back to its own first step
    // and not to the waits and frames queued ahead of it.
    const int32_t first = slot->count;
    const int32_t base = MenuTask_AnimBase(sprFile, a);
    // Read when the spin is queued, not when it begins, so it is the facing at the moment of the
    // call.
    const int32_t facing = FacingFrame(a) - base;
    for (int32_t k = 1; k <= kFacings; ++k) {
        // The second remainder brings negative values back into 0 to 7: facing 2 with step -1 at k
        // = 3 gives -1, then 7. After eight steps the facing is the starting one again.
        Exec_AddSetFrame(t, eNo, base + ((facing + step * k) % kFacings + kFacings) % kFacings);
        Exec_AddWait(t, eNo, wait);
    }
    if (endless)
        Exec_AddLoop(t, eNo, -1, first);
}

void TaMascot::Voice(Task* t, int32_t eNo, int32_t voice) const {
    Exec_AddVoice(t, eNo, kVoiceGroup, voice);
}

void TaMascot::Create(int32_t x, int32_t y) {
    // Removes an earlier mascot and its sprite file first, so that neither handle is lost when it
    // is overwritten.
    Delete();
    sprFile = MenuTask_LoadSpriteFile(TA_MASCOT_SPRITE_FILE);
    anim = 7;
    // The jumps are measured from this height rather than from the current y, so they end on the
    // ground again.
    restY = y;
    Task* t = TASK_CreateSprite(sprFile, MenuTask_AnimBase(sprFile, anim), x, y, kMascotPriority,
                                TASK_PARTS);
    task = TASK_Ref(t);
    if (!t)
        return;
    constexpr int32_t voices[] = {2, 29, 20};
    Voice(t, 2, voices[Sys_Rand() % 3]);
    Exec_AddMove(t, 1, kMascotStop, kKeep, 32);
    // Eight steps of 4 frames make one turn in 32 frames, the same time as the move beside it, so
    // the mascot stops turning as it arrives.
    Spin(t, 0, anim, 4, -1, false);
}

void TaMascot::Cheer() {
    Task* t = Get();
    if (!t)
        return;
    const int32_t standing = FacingFrame(anim);
    Exec_Clear(t, -1);
    Voice(t, 2, 5);
    // Heights above the resting place; the final 0 lands it. Four moves of 10 frames match the
    // wait of 40 on slot 0, so the endless spin begins at the landing.
    for (int32_t dy : {70, 80, 70, 0})
        Exec_AddMove(t, 1, kKeep, restY - dy, 10);
    Exec_AddWait(t, 0, 40);
    Exec_AddSetFrame(t, 0, standing);
    Spin(t, 0, 1, 3, -1, true);
}

void TaMascot::Middle() {
    Task* t = Get();
    if (!t)
        return;
    constexpr int32_t voices[] = {32, 42, 45};
    // Both frames keep the present facing; the mascot shows the first for 30 frames and then
    // returns to its standing animation.
    const int32_t look = FacingFrame(6), standing = FacingFrame(anim);
    Exec_Clear(t, -1);
    Voice(t, 2, voices[Sys_Rand() % 3]);
    Exec_AddSetFrame(t, 0, look);
    Exec_AddWait(t, 0, 30);
    Exec_AddSetFrame(t, 0, standing);
}

void TaMascot::Low() {
    Task* t = Get();
    if (!t)
        return;
    constexpr int32_t voices[] = {7, 44, 46, 3, 4};
    const int32_t voice = voices[Sys_Rand() % 5];
    // The spin's direction and pace are drawn anew each time: either way round, with 2 or 3 frames
    // to a step.
    const int32_t step = (Sys_Rand() & 1) ? 1 : -1;
    const int32_t wait = 2 + Sys_Rand() % 2;
    const int32_t dismay = FacingFrame(0), standing = FacingFrame(anim), down = FacingFrame(5);
    Exec_Clear(t, -1);
    Voice(t, 2, voice);
    Exec_AddSetFrame(t, 0, dismay);
    Exec_AddSe(t, 0, kLowSe, 0);
    Exec_AddMove(t, 1, kKeep, restY - 40, 3);
    Exec_AddMove(t, 1, kKeep, restY - 50, 10);
    Exec_AddMove(t, 1, kKeep, restY, 6);
    // Once the jump is over.
    Exec_AddWait(t, 0, 19);
    // Queued behind the wait on slot 0, so these frames and the spin come after the landing.
    Exec_AddSetFrame(t, 0, standing);
    Exec_AddSetFrame(t, 0, down);
    Spin(t, 0, 0, wait, step, true);
}

void TaMascot::Leave() {
    Task* t = Get();
    if (!t)
        return;
    const int32_t voice = (Sys_Rand() & 1) ? 60 : 33;
    Exec_Clear(t, -1);
    Voice(t, 2, voice);
    // The kill is queued behind the move on the same slot, so the task ends on reaching the edge,
    // after 15 frames, whatever the spin on slot 0 still has left.
    Exec_AddMove(t, 1, kMascotOut, kKeep, 15);
    Exec_AddKill(t, 1);
    Spin(t, 0, 6, 2, 1, false);
}

void TaMascot::Delete() {
    DeleteTask(task);
    FreeSprite(&sprFile, 0);
}

// ---------------------------------------------------------------------------
// The screen.

void TimeAttackResultMode::ResetFields() {
    Release();
    mascot.Delete();
    ScreenCapture.Release();
    state = 0;
    frames = 0;
    subState = 0;
    defeats = 0;
    std::fill(std::begin(defeatList), std::end(defeatList), 0);
    characters[0] = characters[1] = 0;
    iconsMade = iconRow = reactionTimer = 0;
}

void TimeAttackResultMode::Start() {
    sprFile = MenuTask_LoadSpriteFile(TA_RESULT_SPRITE_FILE);
    miniFile = MenuTask_LoadSpriteFile(TA_RESULT_MINI_FILE);
    // The flag pairs one load of the two effects with one release, even if Start runs again before
    // Release.
    if (!effectsHeld) {
        Se_Load(kCheerSe);
        Se_Load(kLowSe);
    }
    effectsHeld = true;
    Begin();
    frames = 0;
    iconsMade = iconRow = reactionTimer = 0;
    for (int32_t i = 0; i < TA_RESULT_SOUNDS; ++i) {
        delete sounds[i];
        SoundBuffer* s = new (std::nothrow) SoundBuffer();
        // A sound that cannot be loaded becomes null and the screen runs without it; Play then
        // only traces it as missing.
        if (s && !s->LoadEntry(AdvArchive, kSoundNames[i])) {
            delete s;
            s = nullptr;
        }
        sounds[i] = s;
    }
    if (sounds[SOUND_ICONS])
        sounds[SOUND_ICONS]->SetVolume(kIconsVolume);
}

void TimeAttackResultMode::Release() {
    FreeSprite(&sprFile, 1);
    FreeSprite(&miniFile, 1);
    if (effectsHeld) {
        Se_Release(kCheerSe);
        Se_Release(kLowSe);
    }
    effectsHeld = false;
    for (SoundBuffer*& s : sounds) {
        delete s;
        s = nullptr;
    }
}

void TimeAttackResultMode::Play(int32_t sound) {
    SoundBuffer* s = sounds[sound];
    if (s) {
        if (sound == SOUND_ICONS)
            s->PlayLoop();
        else
            s->Play();
    }
    Host_Trace("sound",
               std::string("start taresult ") + kSoundNames[sound] + (s ? "" : " missing"));
}

int TimeAttackResultMode::RunState() {
    return Mode_RunHandler(this, kStates);
}

int TimeAttackResultMode::SetUp() {
    // Captured before the first widget is made, so the background holds none of them.
    ScreenCapture.Capture();
    ScreenCapture.FadeTo(31, 16, 60);
    state = TARES_TITLE;
    frames = 0;
    subState = 0;
    return 1;
}

int TimeAttackResultMode::Unused() {
    return 0;
}

int TimeAttackResultMode::Title() {
    if (frames == 0) {
        Play(SOUND_SELECT);
        Task* t = Widget(sprFile, MenuTask_AnimBase(sprFile, kAnimTitle), 0, 0, kWidgetPriority);
        title = TASK_Ref(t);
        if (t) {
            // The fade takes 30 frames and the slide 2 + 30, so both are over when the state ends
            // after frame 60.
            FadeIn(t, 0, 31, 30);
            Wait(t, 1, 2);
            Exec_AddMove(t, 1, -100, 0, 0);
            Exec_AddMove(t, 1, 0, 0, 30);
        }
    }
    if (frames <= 60)
        return 0;
    state = TARES_CHARACTERS;
    frames = 0;
    return 1;
}

int TimeAttackResultMode::Characters() {
    if (frames == 0) {
        const int32_t portraits0 = MenuTask_AnimBase(sprFile, kAnimPortraits);
        const int32_t plates0 = MenuTask_AnimBase(sprFile, kAnimNamePlates);
        // The first character, then the second (when there is one) a little
        // later and further right.
        for (int32_t c = 0; c < 2; ++c) {
            const int32_t id = characters[c];
            // Only the second character may be absent. An id without a portrait still gets its
            // name plate, which is chosen by position.
            if (c == 1 && id == -1)
                break;
            const int32_t index = TaResult_PortraitIndex(id);
            // The second portrait starts at 35 and needs 20 frames, its plate starts at 40 and
            // needs 10; with the labels done at 60, everything is in place before frame 80.
            const int32_t delay = c == 0 ? 0 : 35, plateDelay = c == 0 ? 25 : 40;
            const int32_t x = 390 + 80 * c;
            if (index >= 0) {
                Task* p = Widget(sprFile, portraits0 + index, x + 70, 0, kWidgetPriority);
                portraits[c] = TASK_Ref(p);
                if (p) {
                    FadeIn(p, delay, 31, 20);
                    MoveIn(p, delay, x, 0, 20);
                }
            }
            const int32_t plateX = 400 + 80 * c;
            Task* n = Widget(sprFile, plates0 + c, plateX, -30, kWidgetPriority);
            namePlates[c] = TASK_Ref(n);
            if (n) {
                FadeIn(n, plateDelay, 31, 10);
                MoveIn(n, plateDelay, plateX, 5, 10);
            }
        }
    }
    if (frames == 30) {
        const int32_t labels0 = MenuTask_AnimBase(sprFile, kAnimLabels);
        Task* a = Widget(sprFile, labels0, 35, 90, kWidgetPriority);
        labels[0] = TASK_Ref(a);
        if (a)
            FadeIn(a, 0, 31, 30);
        Task* b = Widget(sprFile, labels0 + 1, 35, 90, kWidgetPriority + 1);
        labels[1] = TASK_Ref(b);
        // The second label lies at the same position with a priority one higher, and fades only to
        // 15 where the first goes to 31.
        if (b)
            FadeIn(b, 0, 15, 30);
    }
    if (frames < 80)
        return 0;
    state = TARES_ICONS;
    frames = 0;
    subState = 0;
    return 1;
}

int TimeAttackResultMode::Icons() {
    if (frames == 0)
        Play(SOUND_ICONS);
    // Keeps the index inside defeatList. With no defeats the loops below have nothing to do and
    // the state ends in its first call.
    const int32_t listed = std::clamp(defeats, 0, TA_DEFEAT_LIST);
    if (iconsMade < listed) {
        const int32_t i = iconsMade++;
        const int32_t id = defeatList[i];
        // One icon is made per call. Icon 17 is the third of the second row: x = 75 + 32 * 2 =
        // 139, y = 100 + 36 = 136, and it slides in from x 179.
        const int32_t x = kIconX + kIconDx * (i % kIconsPerRow), y = kIconY + kIconDy * iconRow;
        // An id without an icon leaves its place empty; the later icons do not close up.
        if (id >= TA_ICON_FIRST && id <= TA_ICON_LAST) {
            Task* t = Widget(miniFile, MenuTask_AnimBase(miniFile, 0) + id - TA_ICON_FIRST,
                             x + kIconSlide, y, kWidgetPriority);
            icons[i] = TASK_Ref(t);
            if (t) {
                // The delay grows by 3 per icon on top of the call in which each is made, so they
                // appear one after another.
                FadeIn(t, 3 * i, 31, 15);
                MoveIn(t, 3 * i, x, y, 15);
            }
        }
        if ((i + 1) % kIconsPerRow == 0)
            ++iconRow;
        return 0;
    }
    // Reached only when all icons are made; the looping sound runs until the last of them has
    // settled.
    for (int32_t i = 0; i < listed; ++i)
        if (Busy(icons[i]))
            return 0;
    if (SoundBuffer* s = sounds[SOUND_ICONS])
        s->Stop();
    Play(SOUND_ICONS_END);
    iconsMade = iconRow = 0;
    state = TARES_COUNT;
    frames = 0;
    return 1;
}

int TimeAttackResultMode::Count() {
    if (frames == 30) {
        Task* t =
            Widget(sprFile, MenuTask_AnimBase(sprFile, kAnimCountLabel), 0, 0, kWidgetPriority);
        countLabel = TASK_Ref(t);
        if (t) {
            FadeIn(t, 0, 31, 10);
            // A move of 0 frames sets the starting point, from which the next one slides the label
            // 50 to the left.
            Exec_AddMove(t, 1, 320, 390, 0);
            Exec_AddMove(t, 1, 270, 390, 10);
        }
    }
    if (frames == 90) {
        Task* t = TASK_CreateSurface(kNumberW, kNumberH, 320, 120, 10, TASK_PARTS);
        number = TASK_Ref(t);
        // Hidden before its first frame, like the other widgets; the blend on slot 1 brings it up.
        if (SpriteObject* o = ObjectOf(t)) {
            o->centre = 1;
            o->mode = kFadeMode;
            o->p1 = 0;
        }
        if (Surface* s = MenuTask_Surface(t)) {
            Surf_Fill(s, nullptr, 0);
            Spr_DrawNumber(s, 0, 0, sprFile, MenuTask_AnimBase(sprFile, kAnimDigits), 56,
                           std::clamp(defeats, 0, TA_DEFEAT_LIST), 2, 1, 1);
        }
        if (t) {
            // Each effect has a slot of its own, so the number shrinks, fades in, travels and
            // shakes at the same time.
            Exec_AddScale(t, 0, 1024, 256, 20);
            Exec_AddBlend(t, 1, kFadeMode, 0, 31, 20);
            Exec_AddWait(t, 2, 1);
            Exec_AddMove(t, 2, 400, 390, 20);
            Exec_AddShake(t, 3, 1, 1024, 256, 20);
        }
    }
    if (frames == 120)
        Play(SOUND_HIT);
    // The time alone is not enough: the number must also have finished its effects before the
    // mascot comes in.
    if (frames < 160 || Busy(number))
        return 0;
    mascot.Create(kMascotX, kMascotY);
    // subState holds the rating until the mascot has reacted, then TARATE_DONE.
    subState = TaResult_Rating(defeats);
    reactionTimer = 0;
    state = TARES_REACTION;
    frames = 0;
    return 1;
}

int TimeAttackResultMode::Reaction() {
    const int32_t t = reactionTimer++;
    switch (subState) {
        case TARATE_HIGH:
            // The mascot needs 32 frames to walk in, so at 60 it is standing. The second cheer
            // comes 100 frames later, well after the first jump of 40.
            if (t == 60) {
                Se_Play(kCheerSe, 0);
                mascot.Cheer();
            } else if (t == 160) {
                mascot.Cheer();
                subState = TARATE_DONE;
            }
            return 0;
        case TARATE_MIDDLE:
        case TARATE_LOW:
            if (t >= 60) {
                if (subState == TARATE_MIDDLE)
                    mascot.Middle();
                else
                    mascot.Low();
                subState = TARATE_DONE;
            }
            return 0;
        default:
            // The timer is not restarted after the reaction: a middle or low one at 60 is followed
            // by the exit at 120, while after the second cheer at 160 the next call already passes
            // this test.
            if (t < 120)
                return 0;
            reactionTimer = 0;
            frames = 0;
            state = TARES_LEAVE;
            return 1;
    }
}

int TimeAttackResultMode::Leave() {
    if (frames == 0) {
        FadeOut(title);
        for (TaskRef& r : portraits)
            FadeOut(r);
        for (TaskRef& r : namePlates)
            FadeOut(r);
        for (TaskRef& r : labels)
            FadeOut(r);
        for (TaskRef& r : icons)
            FadeOut(r);
        FadeOut(countLabel);
        FadeOut(number);
        mascot.Leave();
    }
    // Long enough for the fades of 30 frames and the mascot's exit of 15.
    if (frames < 60)
        return 0;
    // Must come before defeats is cleared below, since the ranking entry is made from it.
    TimeAttackRankingMode::Insert(characters[0], characters[1], defeats);
    mascot.Delete();
    ScreenCapture.Release();
    defeats = 0;
    std::fill(std::begin(defeatList), std::end(defeatList), 0);
    Release();
    return 2;
}
