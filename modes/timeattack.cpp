// The time attack (modes/modes.h): the common set-up and intro of the
// trials (modes/trial.h), a ready phase with the start title and the
// clock, then three minutes of fighting against a long schedule, ended by
// the time or by the player's fall.
#include <algorithm>
#include <iterator>
#include <string>

#include "adv/advgame.h"
#include "battle/meka.h"
#include "battle/world.h"
#include "engine/capture.h"
#include "engine/exec.h"
#include "engine/sprite.h"
#include "engine/sprobj.h"
#include "engine/surfslot.h"
#include "modes/menutask.h"
#include "modes/modes.h"
#include "platform/gfx/surface.h"
#include "platform/host/host.h"
#include "platform/io/debug.h"
#include "platform/io/path.h"
#include "platform/sound/soundbuffer.h"

namespace {

constexpr const char* kSpriteFile = "Bmp\\BatParts\\TimeAttack01.spr";
constexpr const char* kWhistleFile = "se/I_Whistle01.wav";

// Map 0, the forced level (by the first character, SetUpLevel) with 150
// to the next, no defeat count, the finish in 5, the key retries, fought
// at difficulty 1.
const TrialCourse kTimeAttackCourse = {0, 7, 150, 0, 0, TA_FINISH, true, 1};

// The team's places: the player at x 1400, the allies 50 and 100 behind.
constexpr int32_t kStartX = 1400;
// The ready phase: the start title and the clock at frame 60, the clock
// started at frame 200.
constexpr uint32_t kTitleAt = 60, kReadyFrames = 200;
// Time up: the capture's fade begins at frame 140; the fades to black.
constexpr uint32_t kTimeUpFadeAt = 140;
constexpr int32_t kFadeFrames = 120;
// A defeat: the banner at frame 10, the end at frame 200 at the latest.
constexpr uint32_t kDefeatBannerAt = 10, kDefeatLast = 200;
constexpr int32_t kMusic = 25, kMusicVolume = 130;

// The sprite file's animations and its two separators.
constexpr int32_t kAnimLarge = 0, kAnimSmall = 1, kAnimTitle = 2, kAnimDefeat = 3, kAnimEnd = 4;
// These two are frame numbers of the whole file and are drawn as they stand, unlike the digits,
// whose frames are counted from the base of their animation.
constexpr int32_t kLargeSeparator = 38, kSmallSeparator = 39;

// The clock's surface, where it stands and its draw priority.
constexpr int32_t kClockW = 270, kClockH = 35, kClockX = 185, kClockY = 110;
// The clock is made at frame 60 of the ready phase and waits 180 frames before it pops in, so it
// comes into view about 40 frames after the fight has begun at frame 200.
constexpr int32_t kClockPriority = 10, kClockHidden = 180;
constexpr int32_t kBannerPriority = 11;
constexpr int32_t kHiddenMode = 128, kFadeMode = 64, kKeep = -999;

// Start, max, set, count, life (-1 from the parameters), level, scale,
// special.
constexpr TrialEnemyRow kSchedule[] = {
    {300, 10, 30, 4, 100, 1, 256, 0},  {300, 10, 33, 4, 100, 1, 256, 0},
    {100, 10, 31, 4, 100, 1, 256, 0},  {100, 10, 34, 4, 100, 1, 256, 0},
    {500, 1, 33, 1, 1000, 1, 1680, 1}, {1000, 1, 32, 1, 100, 1, 256, 0},
    {1000, 10, 32, 9, 100, 1, 256, 0}, {1300, 1, 19, 1, 700, 1, 256, 1},
    {1500, 1, 42, 1, 200, 1, 256, 0},  {1500, 4, 43, 1, 200, 1, 256, 0},
    {1500, 5, 44, 1, 400, 1, 314, 0},  {2300, 1, 25, 1, 600, 1, 256, 1},
    {2500, 1, 36, 1, 100, 1, 256, 0},  {2500, 6, 36, 1, 100, 1, 256, 0},
    {2500, 6, 37, 2, 100, 1, 256, 0},  {2800, 1, 13, 1, 600, 1, 256, 1},
    {2800, 5, 56, 2, 300, 1, 256, 0},  {2800, 5, 54, 2, 300, 1, 256, 0},
    {3000, 1, 9, 1, 500, 1, 256, 1},   {3000, 5, 48, 2, 100, 1, 256, 0},
    {3000, 5, 49, 2, 100, 1, 256, 0},  {3300, 1, 59, 1, 500, 1, 256, 0},
    {3300, 2, 63, 1, -1, 1, 256, 1},   {3400, 1, 10, 1, 600, 1, 256, 1},
    {3800, 2, 8, 1, 700, 1, 256, 1},   {4100, 3, 6, 1, 600, 1, 256, 1},
    {4400, 4, 14, 1, 600, 1, 256, 1},  {4500, 1, 4, 1, -1, 1, 256, 1},
    {4800, 1, 51, 1, 200, 2, 256, 0},  {4850, 10, 52, 1, 200, 2, 256, 0},
    {4850, 10, 45, 1, 350, 2, 256, 0}, {4900, 10, 46, 1, 350, 2, 256, 0},
    {4900, 10, 47, 1, 350, 2, 256, 0}, {5000, 1, 36, 1, 100, 2, 256, 0},
    {5000, 9, 36, 1, 100, 2, 256, 0},  {5000, 9, 37, 2, 100, 2, 256, 0},
    {5000, 9, 32, 5, 100, 2, 256, 0},  {5100, 1, 4, 1, 700, 2, 256, 1},
    {5400, 3, 19, 1, 500, 2, 256, 0},  {5400, 3, 25, 1, 500, 2, 256, 0},
    {5500, 1, 63, 1, 350, 2, 128, 0},  {5500, 4, 63, 3, 350, 2, 128, 0},
    {5600, 1, 58, 1, 200, 2, 256, 0},  {5600, 5, 58, 3, 200, 2, 256, 0},
    {5600, 5, 59, 1, 300, 2, 256, 0},  {5700, 1, 30, 1, 500, 1, 512, 1},
    {5700, 3, 31, 1, 500, 1, 512, 1},  {5700, 3, 32, 1, 500, 1, 512, 1},
    {5800, 1, 45, 1, 400, 2, 256, 0},  {5800, 5, 46, 1, 400, 2, 256, 0},
    {5800, 5, 47, 1, 400, 2, 256, 0},  {5800, 5, 58, 1, 400, 2, 256, 0},
    {5800, 5, 59, 1, 400, 2, 256, 0},  {6000, 1, 4, 1, -1, 2, 256, 1},
    {6000, 7, 8, 1, -1, 2, 256, 1},    {6000, 7, 6, 1, -1, 2, 256, 1},
    {6000, 7, 14, 1, -1, 2, 256, 1},   {6000, 7, 9, 1, -1, 2, 256, 1},
    {6000, 7, 13, 1, -1, 2, 256, 1},   {6000, 7, 10, 1, -1, 2, 256, 1},
    {10000, 1, 4, 5, -1, 2, 384, 1},
};

// The place in this table is the state's number. Set-up and intro keep the places 0 and 1 they
// have in TrialState, because their handlers are inherited; the place of Finish has to agree with
// the finish state given in kTimeAttackCourse.
constexpr int (*const kStates[TA_STATES])(TimeAttackMode*) = {
    [](TimeAttackMode* m) { return m->SetUp(); },   [](TimeAttackMode* m) { return m->Intro(); },
    [](TimeAttackMode* m) { return m->TaFight(); }, [](TimeAttackMode* m) { return m->TaDefeat(); },
    [](TimeAttackMode* m) { return m->Unused(); },  [](TimeAttackMode* m) { return m->Finish(); },
    [](TimeAttackMode* m) { return m->TimeUp(); },  [](TimeAttackMode* m) { return m->Ready(); },
};

// A banner piece of the time attack's file, drawn centred on (x, y).
Task* Piece(int32_t file, int32_t frame, int32_t x, int32_t y) {
    Task* t = TASK_CreateSprite(file, frame, x, y, kBannerPriority, TASK_VOID);
    // Both the task and its sprite may be missing. A null task is handed on to the caller, which
    // has to test it before adding steps.
    if (SpriteObject* o = t ? SprObj_Get(TASK_MainSprite(t)) : nullptr)
        o->centre = 1;
    return t;
}

// A wait of zero frames adds no step at all, so the first piece of a banner (delay 2 * 0) starts
// at once.
void Wait(Task* t, int32_t slot, int32_t frames) {
    if (frames > 0)
        Exec_AddWait(t, slot, frames);
}

// Clearing the reference after the delete makes a second call do nothing. The finish relies on
// this, as it may come before a title or banner was ever shown.
void DeleteTask(TaskRef& ref) {
    if (Task* t = TASK_Resolve(ref))
        TASK_Delete(t);
    ref = TaskRef();
}

}  // namespace

// The steps left, at 60 a second, split for display. With 3725 left: 3725 / 3600 = 1 minute, 62 %
// 60 = 2 seconds, and 5 * 15 / 10 = 7 as the fraction. The fraction runs from 0 to 88 and so fits
// two digits. Elapsed values below 0 or above TA_TIME are clamped, so the result is never
// negative.
TimeAttackClock TimeAttack_Clock(int32_t elapsed) {
    const int32_t r = TA_TIME - std::min(std::max(elapsed, 0), TA_TIME);
    return {r / 3600, (r / 60) % 60, (r % 60) * 15 / 10};
}

// The base keeps a reference to the course, not a copy, so the course has to be a constant of
// static lifetime.
TimeAttackMode::TimeAttackMode() : TrialTeamBase(GM_TIMEATTACK, kTimeAttackCourse) {}

int TimeAttackMode::RunState() {
    return Mode_RunHandler(this, kStates);
}

// Task references and the sprite file number are merely forgotten here; nothing is deleted or
// freed for them. The whistle is the exception, being owned through a plain pointer. A real run
// gives its things back through FinishBegins and Release.
void TimeAttackMode::ResetFields() {
    TrialTeamBase::ResetFields();
    clockStart = 0;
    running = 0;
    taSprFile = -1;
    delete whistle;
    whistle = nullptr;
    for (TaskRef& t : startTitle)
        t = TaskRef();
    for (TaskRef& t : defeatBanner)
        t = TaskRef();
    clock = TaskRef();
    lastSecond = -1;
}

void TimeAttackMode::Start(int32_t c1, int32_t c2, int32_t c3) {
    taSprFile = MenuTask_LoadSpriteFile(kSpriteFile);
    // A whistle left from an earlier start is deleted first, or its object would leak when the
    // pointer is overwritten.
    delete whistle;
    whistle = new SoundBuffer();
    if (!whistle->LoadFile(kWhistleFile))
        Sys_DebugPrint("TimeAttackMode: no whistle %s", kWhistleFile);
    // The result screen shows the first two characters.
    TimeAttackResult.characters[0] = c1;
    TimeAttackResult.characters[1] = c2;
    running = 0;
    lastSecond = -1;
    // No number of defeats wins this trial; TaFight ends it by the clock or the fall and does not
    // look at this count.
    needed = 0;
    // This comes last because it ends by entering the game mode, and the fields above must be
    // ready by then.
    StartTeam(c1, c2, c3);
}

// The file number goes back to -1 and the pointer to null, so that a repeated release skips both.
void TimeAttackMode::Release() {
    TrialMode::Release();
    if (taSprFile >= 0)
        Spr_Free(taSprFile, 1);
    taSprFile = -1;
    if (whistle) {
        whistle->Stop();
        whistle->Release();
        delete whistle;
        whistle = nullptr;
    }
}

// Defeats count only between the end of the ready phase and the time up, the defeat or the finish,
// which clear the running flag. The list takes TA_DEFEAT_LIST entries: with 98 listed the next
// goes to index 98 and makes 99, and later ones are dropped, so the count never exceeds the array.
void TimeAttackMode::ListDefeat(int32_t set) {
    TimeAttackResultMode& r = TimeAttackResult;
    if (!running || r.defeats >= TA_DEFEAT_LIST)
        return;
    r.defeatList[r.defeats++] = set;
    Host_Trace("trial",
               "defeats " + std::to_string(r.defeats) + " of " + std::to_string(TA_DEFEAT_LIST));
}

int32_t TimeAttackMode::StartX() const {
    return kStartX;
}

// Replaces the level in the course: 6 for a first character of 4, 8 for 13 and 7 for the others.
// The second and third characters have no say in it.
int32_t TimeAttackMode::SetUpLevel() const {
    return characters[0] == 4 ? 6 : characters[0] == 13 ? 8 : 7;
}

int32_t TimeAttackMode::Healing() const {
    return 0;
}

void TimeAttackMode::RoundIsSetUp() {
    // The list the result screen shows starts empty with every set-up.
    TimeAttackResult.defeats = 0;
    for (int32_t& d : TimeAttackResult.defeatList)
        d = 0;
    clockStart = 0;
    running = 0;
    // The CPU's token pools without a limit.
    BattleWorld.tokens[0] = BattleWorld.tokens[1] = 999;
}

void TimeAttackMode::FillSchedule() {
    AddSchedule(kSchedule, int32_t(std::size(kSchedule)));
}

// The base has already chosen the fight state when it calls this; overwriting it puts the ready
// phase in between, and Ready then moves on to TA_FIGHT itself.
void TimeAttackMode::FightBegins() {
    Bgm_Play(kMusic, kMusicVolume, 0);
    state = TA_READY;
}

// A retry can cut in while titles, banner or clock are still on screen, so they are deleted here
// and not left to their own kill steps. The time up banner is not among them: its plates are the
// base's widgets.
void TimeAttackMode::FinishBegins() {
    running = 0;
    for (TaskRef& t : startTitle)
        DeleteTask(t);
    for (TaskRef& t : defeatBanner)
        DeleteTask(t);
    DeleteTask(clock);
}

int TimeAttackMode::Ready() {
    // Tested for equality so that the title and the clock are made once, not again on each later
    // frame.
    if (frames == kTitleAt) {
        ShowStartTitle();
        MakeClock();
    }
    if (frames < kReadyFrames)
        return 0;
    // Time is measured in the world's player steps from this value on, not in the mode's frames,
    // so the ready phase costs the player nothing.
    clockStart = BattleWorld.playerSteps;
    running = 1;
    // The states after this one time their steps by the frame count and sub-state, and expect both
    // to start at zero.
    frames = 0;
    subState = 0;
    state = TA_FIGHT;
    return 1;
}

int TimeAttackMode::TaFight() {
    if (RetryKey())
        return 1;
    // Widened before the subtraction so that it cannot overflow 32 bits.
    const int64_t elapsed = int64_t(BattleWorld.playerSteps) - clockStart;
    if (elapsed <= TA_TIME)
        DrawClock(int32_t(elapsed));
    // The fall is tested before the time, so a player who falls on the very frame the time runs
    // out has lost. At exactly TA_TIME the clock still draws zero and the fight goes on; the next
    // step ends it.
    if (PlayerFell())
        state = TA_DEFEAT;
    else if (elapsed > TA_TIME)
        state = TA_TIME_UP;
    else
        return 0;
    frames = 0;
    subState = 0;
    return 1;
}

// Sub-state 0 starts the whole ending in one frame, 1 lets it play until the fade, and 2 waits for
// the fade to end and records a win. The retry key works throughout, so the result is not kept
// until FadedOut.
int TimeAttackMode::TimeUp() {
    if (RetryKey())
        return 1;
    if (subState == 0) {
        running = 0;
        ShowBanner(taSprFile, kAnimEnd);
        if (whistle)
            whistle->Play();
        VictoryPoses();
        FadeClock(50, 50);
        // Frames restart here so that kTimeUpFadeAt counts from the banner.
        frames = 0;
        subState = 1;
        return 0;
    }
    if (subState == 1) {
        if (frames < kTimeUpFadeAt)
            return 0;
        FadeToBlack(kFadeFrames);
        Bgm_FadeOut(500);
        subState = 2;
        return 0;
    }
    return ScreenCapture.IsBusy() ? 0 : FadedOut(1);
}

int TimeAttackMode::TaDefeat() {
    if (RetryKey())
        return 1;
    if (subState == 0) {
        running = 0;
        // Sub-state 0 runs again on each frame of the wait, so the equality tests on the frame
        // count make the clock's fade and the banner happen once.
        if (frames == 0)
            FadeClock(60, 60);
        if (frames == kDefeatBannerAt) {
            ShowDefeatBanner();
            Bgm_FadeOut(400);
        }
        // Holds until a confirm or cancel from frame 20 on, or until frame 200. A quick press can
        // therefore begin the fade while the banner is still moving.
        if (DefeatWaits(kDefeatLast))
            return 0;
        FadeToBlack(kFadeFrames);
        subState = 1;
        return 0;
    }
    return ScreenCapture.IsBusy() ? 0 : FadedOut(0);
}

// ---------------------------------------------------------------------------
// The clock.

void TimeAttackMode::MakeClock() {
    DeleteTask(clock);
    Task* t = TASK_CreateSurface(kClockW, kClockH, kClockX, kClockY, kClockPriority, TASK_PARTS);
    clock = TASK_Ref(t);
    // No second has this value, so the first flash is never taken for one already shown.
    lastSecond = -1;
    if (!t)
        return;
    if (SpriteObject* o = SprObj_Get(TASK_MainSprite(t)))
        o->centre = 1;
    // 3:00 00 until the fight begins; out of sight for a while, then in.
    DrawClock(0);
    Hide(t);
    Exec_AddWait(t, 0, kClockHidden);
    BlendPop(t, 0);
}

// Drops the steps still queued, so that a pop or flash does not run on under the fade, then waits,
// fades and kills the task. After that the reference no longer resolves and DrawClock does
// nothing. The parameter frames hides the mode's own frame count here.
void TimeAttackMode::FadeClock(int32_t wait, int32_t frames) {
    Task* t = TASK_Resolve(clock);
    if (!t)
        return;
    Exec_Clear(t, -1);
    Wait(t, 0, wait);
    Exec_AddBlend(t, 0, kFadeMode, kKeep, 0, frames);
    Exec_AddKill(t, 0);
}

void TimeAttackMode::DrawClock(int32_t elapsed) {
    Task* t = TASK_Resolve(clock);
    if (!t || !t->sprite)
        return;
    Surface* s = MenuTask_Surface(t);
    if (!s)
        return;
    const TimeAttackClock c = TimeAttack_Clock(elapsed);
    const int32_t large = MenuTask_AnimBase(taSprFile, kAnimLarge);
    const int32_t small = MenuTask_AnimBase(taSprFile, kAnimSmall);
    // The digits 0 to 9 lie in order from the animation's first frame, so the digit itself is the
    // offset.
    auto digit = [&](int32_t frame0, int32_t d, int32_t x, int32_t y) {
        Spr_DrawFrame(s, taSprFile, frame0 + d, x, y, BlendMode(0), 1);
    };
    // The surface is reused, so the old digits are wiped before the new ones are drawn.
    Surf_Fill(s, nullptr, 0);
    if (c.minutes == 0 && c.seconds < 11) {
        // The last ten seconds in large digits, flashing with each second.
        if (c.seconds >= 10)
            digit(large, c.seconds / 10, 96, 0);
        digit(large, c.seconds % 10, 144, 0);
        // The digits are redrawn on each call, but the flash restarts only when the second
        // changes. The sum keeps a full stop at 0:00 00 from starting one.
        if (c.seconds != lastSecond && c.minutes + c.seconds + c.fraction > 0) {
            Exec_Clear(t, -1);
            if (SpriteObject* o = SprObj_Get(TASK_MainSprite(t))) {
                // Set at once, as the fade at twelve seconds has left the clock invisible and the
                // blend step alone would take effect later.
                o->mode = kHiddenMode;
                o->p1 = 56;
            }
            Exec_AddBlend(t, 0, kHiddenMode, 56, 0, 60);
            // Shrinks from one and a half times the size to the plain one in 60 frames, on its own
            // slot so that it runs alongside the fade.
            Exec_AddScale(t, 1, 384, 256, 60);
            lastSecond = c.seconds;
        }
        return;
    }
    digit(large, c.minutes % 10, 0, 0);
    Spr_DrawFrame(s, taSprFile, kLargeSeparator, 45, 0, BlendMode(0), 1);
    digit(large, c.seconds / 10, 71, 0);
    digit(large, c.seconds % 10, 119, 0);
    Spr_DrawFrame(s, taSprFile, kSmallSeparator, 170, 20, BlendMode(0), 1);
    digit(small, c.fraction / 10, 186, 8);
    digit(small, c.fraction % 10, 216, 8);
    // Twelve seconds before the end the clock fades out, to come back
    // flashing with the last ten.
    if (c.minutes == 0 && c.seconds == 12 && c.fraction == 0 && lastSecond != 12) {
        Exec_Clear(t, -1);
        Exec_AddBlend(t, 0, kFadeMode, 31, 0, 60);
        // The fraction is 0 for a single step, 720 before the end, but the step count may stand
        // still over several frames; this keeps the fade from restarting. Its 60 frames are over
        // as the large digits take over at 659 left.
        lastSecond = 12;
    }
}

// ---------------------------------------------------------------------------
// The banners.

void TimeAttackMode::Enter(Task* t, int32_t delay) {
    // Slot 0 carries the scale and slot 1 the blend, both held back by the same delay so that they
    // start together. The caller must add the blend to slot 1, or the piece stays hidden.
    Wait(t, 0, delay);
    ScalePop(t, 0);
    Hide(t);
    Wait(t, 1, delay);
}

void TimeAttackMode::ShowStartTitle() {
    const int32_t base = MenuTask_AnimBase(taSprFile, kAnimTitle);
    // Queued behind the pops on slots 0 and 1: a hold of 55 frames, then the piece grows and fades
    // over 10. The kill stands behind the fade and ends the task whatever slot 2 is doing.
    auto ending = [](Task* t) {
        Exec_AddWait(t, 0, 55);
        Exec_AddScale(t, 0, kKeep, 460, 10);
        Exec_AddWait(t, 1, 55);
        Exec_AddBlend(t, 1, kFadeMode, kKeep, 0, 10);
        Exec_AddKill(t, 1);
    };
    for (int32_t i = 0; i < 5; ++i) {
        Task* t = Piece(taSprFile, base + i, 120, 160);
        startTitle[i] = TASK_Ref(t);
        if (!t)
            continue;
        Enter(t, 2 * i);
        BlendPop(t, 1);
        ending(t);
        Wait(t, 2, 10 * i);
        // The five pieces start on one spot and leave it 10 frames apart, ending 65 apart at x
        // 153, 218, 283, 348 and 413.
        Exec_AddMove(t, 2, 153 + 65 * i, 160, 10);
        Exec_AddShake(t, 2, 1, 1024, 256, 30);
    }
    for (int32_t j = 0; j < 3; ++j) {
        Task* t = Piece(taSprFile, base + 5 + j, 255, 320);
        startTitle[5 + j] = TASK_Ref(t);
        if (!t)
            continue;
        const int32_t delay = 90 + 2 * j;
        Enter(t, delay);
        Exec_AddBlend(t, 1, kHiddenMode, 4, 31, 20);
        Exec_AddBlend(t, 1, kHiddenMode, kKeep, 56, 10);
        Exec_AddBlend(t, 1, kHiddenMode, kKeep, 31, 5);
        Exec_AddBlend(t, 1, 0, 31, 31, 1);
        ending(t);
        Wait(t, 2, delay);
        // The three pieces jump up from y 320 to 90 and land at 160, spreading as they go: the
        // last step leaves them at x 212, 316 and 420.
        Exec_AddMove(t, 2, 260 + 48 * j, 160, 4);
        Exec_AddMove(t, 2, 244 + 64 * j, 100, 4);
        Exec_AddMove(t, 2, 228 + 80 * j, 90, 4);
        Exec_AddMove(t, 2, 212 + 96 * j, 100, 10);
        Exec_AddMove(t, 2, 212 + 104 * j, 160, 5);
        Exec_AddShake(t, 2, 1, 1024, 256, 30);
    }
}

void TimeAttackMode::ShowDefeatBanner() {
    const int32_t base = MenuTask_AnimBase(taSprFile, kAnimDefeat);
    for (int32_t i = 0; i < TA_DEFEAT_PIECES; ++i) {
        Task* t = Piece(taSprFile, base + i, 200 + 70 * i, 0);
        defeatBanner[i] = TASK_Ref(t);
        if (!t)
            continue;
        Enter(t, 2 * i);
        BlendPop(t, 1);
        // Shown until the drop and the shake (below) are over, then gone.
        Exec_AddWait(t, 1, 105 - 27);
        Exec_AddBlend(t, 1, kFadeMode, kKeep, 0, 30);
        Exec_AddKill(t, 1);
        Wait(t, 2, 2 * i);
        // The piece falls from y 0 to 200, bounces up to 120 and lands again. The moves take 15 +
        // 15 + 20 + 15 + 10 = 75 frames and the shake 30, which gives the 105 of the wait above;
        // the 27 taken off allows for the blend pop queued before it. Changing a duration here
        // means changing that wait too.
        Exec_AddMove(t, 2, kKeep, 200, 15);
        Exec_AddMove(t, 2, kKeep, 130, 15);
        Exec_AddMove(t, 2, kKeep, 120, 20);
        Exec_AddMove(t, 2, kKeep, 140, 15);
        Exec_AddMove(t, 2, kKeep, 200, 10);
        Exec_AddShake(t, 2, 1, 1024, 256, 30);
    }
}
