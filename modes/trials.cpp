// The trials' common course (modes/trial.h) and the solo, pair and team
// trials.
#include <algorithm>
#include <climits>
#include <string>

#include "adv/advgame.h"
#include "adv/config.h"
#include "battle/battle.h"
#include "battle/camera.h"
#include "battle/map.h"
#include "battle/meka.h"
#include "battle/object.h"
#include "battle/scenario.h"
#include "battle/scriptstate.h"
#include "battle/spawner.h"
#include "battle/world.h"
#include "engine/capture.h"
#include "engine/exec.h"
#include "engine/moveset.h"
#include "engine/se.h"
#include "engine/sprite.h"
#include "engine/sprobj.h"
#include "engine/waza.h"
#include "modes/menutask.h"
#include "modes/modes.h"
#include "modes/record.h"
#include "platform/host/host.h"
#include "platform/input/input.h"
#include "platform/io/gamestate.h"
#include "platform/io/path.h"
#include "platform/io/random.h"

namespace {

constexpr uint32_t kMouseRightPressed = 0x8;
// The brightness script slot (5): held at the brightest level, then faded
// back to the plain level at half a level per frame.
constexpr int32_t kBrightSlot = 5;
constexpr int32_t kBrightest = 63;
constexpr int32_t kPlain = 31;
// The intro's map loads once the brightness is this high, and the fight
// begins once it is below kFightBrightness.
constexpr int32_t kFightBrightness = 41;
constexpr int32_t kMapZoom = 1250;
// The player's place (from the map's left edge) and the allies'.
constexpr int32_t kPlayerX = 320, kAllyX = 270, kStartHeight = 800;
constexpr int32_t kTeamGap = 50;
// The defeat state: poses from frame 20, the end at frame 500 at the latest.
constexpr uint32_t kDefeatInputFrom = 20;
// The command slots of the fall after a knock-out and of the victory pose.
constexpr int32_t kFallSlot = CMD_DOWN, kVictorySlot = 31;
// The sets whose defeat no trial counts.
constexpr int32_t kUncounted[] = {11, 12, 16};

// Null when the slot has no actor, so callers test the result, or the object they get from it,
// before use.
Task* SlotTask(int32_t slot) {
    return Meka_SlotTask(slot);
}

// An actor free to strike its victory pose: not suspended, not knocked out,
// on the ground, playing an ordinary move (and, when notAlready, not in its
// pose yet).
bool CanPose(Task* task, bool notAlready) {
    // Suspend values 0 and 1 both pass, and anything below or above them is refused. The defeat
    // flag is tested as one bit, since state may carry others.
    const BattleObject* o = Bat_Obj(task);
    if (!o || o->suspend > 1 || o->suspend < 0 || (o->state & OBJ_DEFEATED))
        return false;
    // Less than one unit above the ground line counts as standing: with the line at 800, an actor
    // at 799 is refused. An actor at or below the line passes.
    if (!task->position || BattleMap.groundLine - task->position->now.y >= 1)
        return false;
    if (!o->move || o->move->type != 0)
        return false;
    // VictoryPoses passes false and may restart a running pose. DefeatWaits draws actors again and
    // again and passes true, so that a pose already playing is not cut short.
    return !notAlready || !Meka_IsInCmdMove(task, kVictorySlot);
}

void Pose(Task* task) {
    Meka_SetState(task, -999, kVictorySlot, 0);
}

bool ConfirmOrCancel() {
    const uint32_t mouse = AdvMouse.buttons;
    return Inp_MenuKey(GameInput, mouse, 0, 0) || Inp_MenuKey(GameInput, mouse, 1, 0);
}

// The result indexes the four-entry tables of the pair trial, so a setting outside 0 to 3 is
// pulled back into their range here.
int32_t Difficulty() {
    return std::clamp(Config.difficulty, 0, 3);
}

// The running trial, by the game mode; null outside the trials.
TrialMode* RunningTrial() {
    // GM_TRIAL_ROUNDS also lands in the default case, so its defeats are not counted. Its
    // RoundFight ends a round by BattleWorld.sideCount[2] and Spawner.waiting instead.
    switch (GameMode) {
        case GM_TRIAL_SOLO:
            return &TrialSolo;
        case GM_TRIAL_PAIR:
            return &TrialPair;
        case GM_TRIAL_TEAM:
            return &TrialTeam;
        default:
            return nullptr;
    }
}

// ---------------------------------------------------------------------------
// The courses.

const TrialCourse kSoloCourse = {51, 9, 0, 360, 100, TRIAL_FINISH, true, -1};
// The true lets the retry key restart the course, and the final -1 leaves the difficulty setting
// alone, because SetUp forces only values from 0 up.
const TrialCourse kPairCourse = {9, 8, 30, 500, 240, TRIAL_FINISH, true, -1};
// The finish state differs from that of the other two courses because kTeamStates lists Finish
// before Unused. The two must be changed together.
const TrialCourse kTeamCourse = {0, 6, 150, 360, 100, TRIAL_TEAM_FINISH, true, -1};

// The sum of the counts in kSoloSchedule, four rows of one. Were it larger than the schedule can
// deliver, Fight would never reach the victory.
constexpr int32_t kSoloDefeats = 4;
// The opening brings 11 enemies (four rows of two, three of one) and the later rows ten more, 21
// in all. A partner whose own row is left out lowers that to 20.
constexpr int32_t kPairDefeats = 20, kPairDefeatsAlone = 21;
// Matches the seven single-enemy rows of kTeamSchedule and has to follow any change to them.
constexpr int32_t kTeamDefeats = 7;

// Start, max, set, count, life, level, scale, special.
constexpr TrialEnemyRow kSoloSchedule[] = {
    {100, 8, 92, 1, -1, 1, 256, 1},
    {200, 8, 90, 1, -1, 1, 256, 1},
    {400, 8, 91, 1, -1, 1, 256, 1},
    {500, 8, 89, 1, -1, 1, 256, 1},
};

constexpr TrialEnemyRow kPairOpening[] = {
    {150, 6, 30, 2, 150, 1, 256, 0}, {150, 6, 33, 2, 150, 1, 256, 0},
    {250, 6, 31, 2, 150, 1, 256, 0}, {250, 6, 34, 2, 150, 1, 256, 0},
    {300, 1, 32, 1, 500, 1, 512, 1}, {300, 2, 33, 1, 500, 1, 384, 1},
    {300, 3, 34, 1, 500, 1, 384, 1},
};

// The ten entries that follow by difficulty: the set, its max (the second
// at difficulty 2), whether it is left out when it is the partner's, and
// its start at difficulties 0 to 3.
struct PairRow {
    int32_t set, maxAlive, maxAliveHard;
    bool partnerSkips;
    int32_t start[4];
};
// FillSchedule walks these after the opening. The starts are indexed by the clamped difficulty, so
// each row needs all four.
constexpr PairRow kPairRows[] = {
    {14, 1, 1, false, {1000, 1000, 1000, 1000}},   {92, 12, 12, true, {2200, 2000, 1500, 2200}},
    {13, 12, 11, false, {3400, 2800, 2000, 3400}}, {90, 12, 12, true, {4600, 3800, 2500, 4600}},
    {8, 12, 12, false, {5600, 4500, 300, 5200}},   {91, 12, 12, true, {6600, 5500, 3500, 6000}},
    {10, 12, 12, false, {7600, 6500, 4000, 7000}}, {89, 12, 12, true, {8600, 7000, 4500, 8000}},
    {6, 12, 12, false, {9600, 8000, 5000, 9000}},  {9, 12, 12, false, {9800, 9000, 5500, 9500}},
};
// Life and level of those ten by difficulty.
constexpr int32_t kPairLife[4] = {1000, 1300, 2000, 750};
constexpr int32_t kPairLevel[4] = {0, 1, 1, 0};

// Seven strong enemies one after the other.
constexpr TrialEnemyRow kTeamSchedule[] = {
    {150, 8, 8, 1, -1, 1, 256, 1},   {1000, 8, 13, 1, -1, 1, 256, 1},
    {2000, 8, 10, 1, -1, 1, 256, 1}, {3000, 8, 14, 1, -1, 1, 256, 1},
    {4000, 8, 9, 1, -1, 1, 256, 1},  {5000, 8, 6, 1, -1, 1, 256, 1},
    {6000, 8, 4, 1, -1, 1, 256, 1},
};

// The win banner: where its plates appear, their draw priority and the
// category of their tasks.
constexpr int32_t kBannerX = 272, kBannerY = 320, kBannerPriority = 11;
constexpr int32_t kHiddenMode = 128, kFadeMode = 64;

}  // namespace

// ---------------------------------------------------------------------------
// The common course.

void TrialMode::ResetFields() {
    state = 0;
    frames = 0;
    subState = 0;
    retry = 0;
    for (int32_t& slot : charSlots)
        slot = 0;
    // A value of -1 means that no sprite file is held, which keeps Release from freeing one.
    sprFile = -1;
    cleared = 0;
    savedDifficulty = 0;
    winClock = 0;
    for (TaskRef& w : widgets)
        w = TaskRef();
    score = maxCombo = lifeAtEnd = defeats = defeatsSeen = needed = 0;
}

// The common way in for each trial's Start. It does not set the needed defeats or the chosen
// characters, so Start stores them before calling it. What it loads here stays loaded until
// Release.
void TrialMode::StartCourse(int32_t bgm, int32_t first, int32_t second, int32_t third) {
    // A capture still held would freeze the fight under it.
    ScreenCapture.Release();
    sprFile = MenuTask_LoadSpriteFile(TRIAL_SPRITE_FILE);
    cleared = 0;
    Grp_LoadResources(TRIAL_EFFECT_SET, TRIAL_EFFECT_MOVE, -333, -333);
    Se_Load(TRIAL_WIN_SE);
    Se_Load(TRIAL_SE_2);
    // The team trials pass -1 and start their music in FightBegins instead, when the intro is
    // over.
    if (bgm >= 0)
        Bgm_Play(bgm, 100, 0);
    // The record of the first character, which the finish stores back.
    charSlots[0] = first;
    charSlots[1] = second;
    charSlots[2] = third;
    SurvivalMode::LoadCharacterRecord(first);
    Begin();
}

// Undoes the loads of StartCourse. Finish calls it only when the trial really ends: a retry goes
// back to SetUp, which loads none of this again.
void TrialMode::Release() {
    if (sprFile >= 0)
        Spr_Free(sprFile, 1);
    // Forgetting the file makes a second call skip Spr_Free instead of freeing it twice.
    sprFile = -1;
    Grp_ReleaseResources(TRIAL_EFFECT_SET, TRIAL_EFFECT_MOVE);
    Se_Release(TRIAL_WIN_SE);
    Se_Release(TRIAL_SE_2);
}

// Only the counter moves here. Fight compares it with defeatsSeen and does the healing and the win
// check on its next run.
void TrialMode::CountDefeat() {
    if (defeats < INT32_MAX)
        ++defeats;
    Host_Trace("trial", "defeats " + std::to_string(defeats) + " of " + std::to_string(needed));
}

void TrialMode::AddHitScore(int32_t level) {
    // Levels 0, 1 and 2 give 1, 3 and 5 points, and any other value gives 10.
    const int32_t points = level == 0 ? 1 : level == 1 ? 3 : level == 2 ? 5 : 10;
    // The comparison comes before the addition so that the signed sum cannot overflow. With 10
    // points to add, a score of INT32_MAX - 3 becomes INT32_MAX.
    score = score > INT32_MAX - points ? INT32_MAX : score + points;
}

void TrialMode::KeepMaxCombo(int32_t count) {
    maxCombo = std::max(maxCombo, count);
}

// The rows join whatever is scheduled already, which lets the pair trial add its opening and then
// more rows. Intro therefore clears the schedule before it calls FillSchedule.
void TrialMode::AddSchedule(const TrialEnemyRow* rows, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const TrialEnemyRow& r = rows[i];
        sECNT_SetEnm(r.start, r.maxAlive, 2, r.set, r.count, r.life, r.level, r.scale, r.special);
    }
}

// The value is stored in 256ths of a level and the step is in the same unit, while the target is
// in whole levels. From 63 to 31 with a step of -128, the value starts at 16128 and needs 64
// frames for the 32 levels.
void TrialMode::SetBrightSlot(int32_t value, int32_t target, int32_t step) {
    BrightSlot& s = BattleWorld.bright.slots[kBrightSlot];
    s.mode = 0;
    s.value = value * 256;
    s.target = target;
    s.step = step;
}

// The handlers that wait for something call this first and return at once when it gives 1, because
// the state has already changed under them.
int TrialMode::RetryKey() {
    const uint32_t mouse = AdvMouse.buttons;
    if (!(GameInput.pressed & BTN_ESCAPE) && !(mouse & kMouseRightPressed))
        return 0;
    frames = 0;
    // Finish reads this flag: 1 sends the trial back to its set-up, 0 ends it. The same key thus
    // restarts one course and quits another.
    retry = course_.keyRetries ? 1 : 0;
    state = course_.finishState;
    return 1;
}

bool TrialMode::PlayerFell() {
    // Knocked out and in its fall, or gone altogether (a defeat that skipped
    // the fall would otherwise keep the fight going for ever).
    Task* player = SlotTask(BattleWorld.playerSlot);
    const BattleObject* po = Bat_Obj(player);
    return !po || ((po->state & OBJ_DEFEATED) && Meka_IsInCmdMove(player, kFallSlot));
}

// An actor that is gone counts as having no life left.
int32_t TrialMode::PlayerLife() {
    const BattleObject* po = Bat_Obj(SlotTask(BattleWorld.playerSlot));
    return po ? po->life[0].life : 0;
}

// Every actor in use that is not on side 2, so the player and the allies. It is a single attempt:
// one who is in the air or in the middle of a special move at this moment gets no pose.
void TrialMode::VictoryPoses() {
    for (int32_t i = 0; i < MEKA_SLOTS; ++i) {
        const MekaSlot& s = MekaSlots[i];
        Task* task = SlotTask(i);
        if (s.inUse && s.side != 2 && task && CanPose(task, false))
            Pose(task);
    }
}

// Returns 1 while the defeat scene should go on and 0 once it may end. It relies on frames having
// been set to 0 on entering the defeat state. Keys are ignored at first, so that a press left over
// from the fight does not skip the scene.
int TrialMode::DefeatWaits(uint32_t last) {
    if (frames < kDefeatInputFrom)
        return 1;
    if (ConfirmOrCancel() || frames >= last)
        return 0;
    // Every tenth frame there is an even chance of drawing one slot from 0 to 31. Only an enemy
    // able to pose reacts, so the winners strike their poses at scattered moments rather than
    // together.
    if (frames % 10 == 0 && (Sys_Rand() & 1) == 0) {
        const int32_t slot = Sys_Rand() & 31;
        Task* task = SlotTask(slot);
        if (task && MekaSlots[slot].side == 2 && CanPose(task, true))
            Pose(task);
    }
    return 1;
}

// The fade runs on a held capture of the screen, from the plain level down to 0. The caller has to
// wait until ScreenCapture is no longer busy and then call FadedOut, which lets the capture go.
void TrialMode::FadeToBlack(int32_t fadeFrames) {
    Bat_End();
    ScreenCapture.Capture();
    ScreenCapture.FadeTo(kPlain, 0, fadeFrames);
}

// The second half of a fade started by FadeToBlack: it records the result and moves on to the
// finish. The life left counts only for a win.
int TrialMode::FadedOut(uint32_t won) {
    ScreenCapture.Release();
    cleared = won;
    lifeAtEnd = won ? PlayerLife() : 0;
    frames = 0;
    state = course_.finishState;
    return 1;
}

// The plain version gives just the sound. The team trial replaces it with the banner, which plays
// the same sound itself.
void TrialMode::NeededDefeatsSeen() {
    Se_Play(TRIAL_WIN_SE, 0);
}

// Two steps queued on one slot, a slow growth to 192 and a quick one to 256. Their 22 + 5 = 27
// frames match the 18 + 5 + 3 + 1 of BlendPop, so size and brightness settle together.
void TrialMode::ScalePop(Task* t, int32_t slot) {
    Exec_AddScale(t, slot, 128, 192, 22);
    Exec_AddScale(t, slot, -999, 256, 5);
}

void TrialMode::BlendPop(Task* t, int32_t slot) {
    Exec_AddBlend(t, slot, kHiddenMode, 4, 31, 18);
    Exec_AddBlend(t, slot, kHiddenMode, -999, 56, 5);
    Exec_AddBlend(t, slot, kHiddenMode, -999, 31, 3);
    Exec_AddBlend(t, slot, 0, 31, 31, 1);
}

// Needed because BlendPop changes the sprite only when its turn comes. A plate still in its
// starting delay would otherwise stand visible at the common starting point.
void TrialMode::Hide(Task* t) {
    if (SpriteObject* o = SprObj_Get(TASK_MainSprite(t))) {
        o->mode = kHiddenMode;
        o->p1 = 0;
    }
}

// The plates go into widgets, where Finish finds those still alive if the trial ends before the
// banner does.
void TrialMode::ShowBanner(int32_t file, int32_t anim) {
    ShowLetters(widgets, file, anim, 55);
}

void TrialMode::ShowLetters(TaskRef (&out)[TRIAL_WIDGETS], int32_t file, int32_t anim,
                            int32_t hold) {
    // The plates show consecutive sprite frames beginning with the animation's first. Without a
    // file or a first frame, all of them use frame 0.
    const int32_t first = file >= 0 ? Spr_GetAnimFrame(file, anim, 0) : -1;
    for (int32_t i = 0; i < TRIAL_WIDGETS; ++i) {
        Task* t = TASK_CreateSprite(file, first < 0 ? 0 : first + i, kBannerX, kBannerY,
                                    kBannerPriority, TASK_VOID);
        // Stored before the null check, so that a plate that could not be made does not leave the
        // reference of an earlier banner in its place.
        out[i] = TASK_Ref(t);
        if (!t)
            continue;
        // Each plate starts 2 frames after the one before it.
        const int32_t delay = 2 * i;
        // The three command slots run side by side, so each needs its own copy of the delay. The
        // first plate has none.
        auto wait = [&](int32_t slot) {
            if (delay > 0)
                Exec_AddWait(t, slot, delay);
        };
        wait(0);
        ScalePop(t, 0);
        Exec_AddWait(t, 0, hold);
        Exec_AddScale(t, 0, -999, 460, 10);
        // Hidden until it flashes in; it ends with its fade.
        Hide(t);
        wait(1);
        BlendPop(t, 1);
        // The pop and this hold match those of slot 0, so the plate fades while it grows. With a
        // hold of 55, plate i is gone after 2 * i + 27 + 55 + 10 frames: 92 for the first, 94 for
        // the second.
        Exec_AddWait(t, 1, hold);
        Exec_AddBlend(t, 1, kFadeMode, -999, 0, 10);
        Exec_AddKill(t, 1);
        // Out of the heap into a row, and a shake as it lands.
        wait(2);
        // The spacing widens from 48 to 104 while the height goes 160, 100, 90, 100, 160, so the
        // plates fan out along an arc. Plate 0 passes x 184, 136, 88, 40 and 24, plate 1 passes
        // 232, 200, 168, 136 and 128. The moves take 27 frames, as the pops do.
        Exec_AddMove(t, 2, 184 + 48 * i, 160, 4);
        Exec_AddMove(t, 2, 136 + 64 * i, 100, 4);
        Exec_AddMove(t, 2, 88 + 80 * i, 90, 4);
        Exec_AddMove(t, 2, 40 + 96 * i, 100, 10);
        Exec_AddMove(t, 2, 24 + 104 * i, 160, 5);
        Exec_AddShake(t, 2, 1, 1024, 256, 30);
    }
    Se_Play(TRIAL_WIN_SE, 0);
}

int32_t TrialMode::StartX() const {
    return kPlayerX;
}

// Runs once at the start and again after a retry. The rounds trial does not come back here between
// its rounds: it re-enters at Intro, so anything that must be fresh for each round belongs there.
int TrialMode::SetUp() {
    BattleWorld.hudFlag = 1;
    // A retry's set-up of a course that forces the difficulty keeps the
    // setting saved by the first: the setting now is the forced one.
    if (retry == 0 || course_.difficulty < 0)
        savedDifficulty = Config.difficulty;
    if (course_.difficulty >= 0)
        Config.difficulty = course_.difficulty;
    PlaceActors();
    // A fresh record at the course's level with nothing gained yet. Finish overwrites it again
    // when the trial ends.
    if (ExpRecord* e = BattleWorld.curExp)
        *e = {SetUpLevel(), 0, 0, course_.expNeed};
    Bat_SetupRound();
    RoundIsSetUp();
    Bat_Begin(1, 0, 0, 1, 1);
    // The value starts at the brightest level and stays there, so that Intro can change the map
    // behind the white.
    SetBrightSlot(kBrightest, kBrightest, 256);
    score = maxCombo = defeats = lifeAtEnd = 0;
    cleared = 0;
    if (ComboRecord* c = BattleWorld.curCombo)
        c->hits = c->damage = 0;
    winClock = 0;
    // Cleared only now, because the difficulty check above still needed it. Left at 1, it would
    // make the next Finish restart the trial even after a win.
    retry = 0;
    frames = 0;
    subState = 0;
    state = TRIAL_INTRO;
    return 1;
}

// Two steps: wait for full white, swap the map and fill the schedule, then wait while the picture
// fades back. The rounds trial enters here again for each later round, with its actors still
// standing.
int TrialMode::Intro() {
    if (RetryKey())
        return 1;
    if (subState == 0) {
        if (BatBrightness < kBrightest)
            return 0;
        sMap_Load(IntroMap(), kMapZoom, 0);
        const int32_t player = BattleWorld.playerSlot;
        // PlaceActors has already put the player here for the first fight, but in a later round
        // the player stands wherever the last one ended.
        Meka_SetPos(player, StartX(), kStartHeight, 0);
        sMap_Scroll(StartX(), kStartHeight);
        MAP_SetQuakeDecay(2048, 2048);
        sMap_Scroll_RockZure(player, 15, 0);
        sMap_ScrollSpeed(32, 32, 32);
        // The way from 63 to the fight's threshold of 41 is 22 levels, about 44 frames. The fade
        // goes on to the plain level after the fight has begun.
        SetBrightSlot(kBrightest, kPlain, -128);
        sECNT_Clear();
        FillSchedule();
        subState = 1;
        return 0;
    }
    // The fight starts before the picture is fully back to its plain level.
    if (BatBrightness >= kFightBrightness)
        return 0;
    frames = 0;
    state = TRIAL_FIGHT;
    FightBegins();
    return 1;
}

// The order decides ties: the retry key comes first, then the player's fall, and only then the
// win, so falling in the same frame as the last enemy is a defeat.
int TrialMode::Fight() {
    if (RetryKey())
        return 1;
    if (PlayerFell()) {
        state = TRIAL_DEFEAT;
        frames = 0;
        subState = 0;
        return 1;
    }
    // Compared for change rather than by amount, so several defeats between two runs give one
    // healing and one skip.
    if (defeats != defeatsSeen) {
        // Brings the next enemies on without waiting for their scheduled start.
        sECNT_SkipToNextWave();
        defeatsSeen = defeats;
        const int32_t heal = Healing();
        Meka_Heal(BattleWorld.playerSlot, heal);
        const int32_t ally = HealedAlly();
        if (const BattleObject* ao = Bat_Obj(SlotTask(ally)); ao && ao->state != OBJ_DEFEATED)
            Meka_Heal(ally, heal);
        if (defeats == needed) {
            // The wait before the victory is measured in the player's steps from this moment, not
            // in frames.
            winClock = BattleWorld.playerSteps;
            NeededDefeatsSeen();
        }
    }
    // Reaching the count is not enough: while scheduled enemies are still waiting to appear, the
    // victory is held back.
    if (defeats >= needed && Spawner.waiting == 0 &&
        int64_t(BattleWorld.playerSteps) - winClock > course_.winWaitSteps) {
        winClock = 0;
        frames = 0;
        subState = 0;
        defeatsSeen = 0;
        state = TRIAL_VICTORY;
        return 1;
    }
    return 0;
}

int TrialMode::Victory() {
    if (RetryKey())
        return 1;
    if (subState == 0) {
        VictoryPoses();
        frames = 0;
        subState = 1;
        return 0;
    }
    // The first pass has set frames to 0, so the poses get their full time. The cast avoids
    // comparing signed with unsigned.
    if (frames < uint32_t(course_.victoryFrames))
        return 0;
    Bat_End();
    Bgm_FadeOut(400);
    cleared = 1;
    // Read here for the result that Finish reports. A defeat stores 0 instead.
    lifeAtEnd = PlayerLife();
    frames = 0;
    state = course_.finishState;
    return 1;
}

int TrialMode::Defeat() {
    if (RetryKey())
        return 1;
    // DefeatWaits gives 1 while the scene runs, so the code below is reached only on a key press
    // or at the time limit.
    if (subState != 0 || DefeatWaits())
        return 0;
    Bat_End();
    Bgm_FadeOut(400);
    cleared = 0;
    lifeAtEnd = 0;
    frames = 0;
    state = course_.finishState;
    return 1;
}

// Keeps the handler tables complete. It changes no state and reads no key, so a trial that entered
// it would stay there.
int TrialMode::Unused() {
    return 0;
}

int TrialMode::Finish() {
    FinishBegins();
    // A plate that ended with its own fade no longer resolves, so only those still alive are
    // deleted.
    for (TaskRef& w : widgets) {
        if (Task* t = TASK_Resolve(w))
            TASK_Delete(t);
        w = TaskRef();
    }
    // The retry key can lead here straight from a running fight or a held fade. The other ways in
    // have already ended the battle.
    Bat_End();
    ScreenCapture.Release();
    // A restart keeps the loaded resources and stores no record. The flag stays at 1 for SetUp,
    // which needs it to leave the saved difficulty alone.
    if (retry == 1) {
        Bat_Reset(1);
        sMap_Release();
        Meka_Remove(-1);
        frames = 0;
        state = TRIAL_SETUP;
        return 0;
    }
    Release();
    // Gives back the player's own setting, which a course with a forced difficulty has replaced.
    Config.difficulty = savedDifficulty;
    if (ExpRecord* e = BattleWorld.curExp)
        *e = {FinishLevel(), 0, 0, 150};
    for (int32_t i = 0; i < 2; ++i) {
        if (charSlots[i] >= 0)
            Record_CountPlay(charSlots[i]);
    }
    // The slot whose record StartCourse loaded. Storing has to come before saving, or the save
    // would miss this trial's results.
    SurvivalMode::StoreCharacterRecord(charSlots[0], RECORD_STORE_BEST_COMBOS);
    SurvivalMode::SaveRecord();
    Host_Trace("trial",
               "end cleared " + std::to_string(cleared) + " life " + std::to_string(lifeAtEnd));
    // The only handler result of 2, given when the trial is over. The restart above returns 0.
    return 2;
}

// The uncounted sets are dropped before the mode is looked at, so they do not reach the time
// attack's list either. In a mode without a counting trial, nothing happens.
void Trial_CountHit(int32_t set) {
    if (std::find(std::begin(kUncounted), std::end(kUncounted), set) != std::end(kUncounted))
        return;
    if (GameMode == GM_TIMEATTACK)
        TimeAttack.ListDefeat(set);
    else if (TrialMode* trial = RunningTrial())
        trial->CountDefeat();
}

// ---------------------------------------------------------------------------
// The handler tables.

namespace {

// A template, so that each mode's handlers are called through its own type. The entries are picked
// by the state number and must keep the order of the TRIAL_ states.
template <class M>
struct TrialTable {
    static constexpr int (*const kStates[TRIAL_STATES])(M*) = {
        [](M* m) { return m->SetUp(); },  [](M* m) { return m->Intro(); },
        [](M* m) { return m->Fight(); },  [](M* m) { return m->Victory(); },
        [](M* m) { return m->Defeat(); }, [](M* m) { return m->Unused(); },
        [](M* m) { return m->Finish(); },
    };
};

}  // namespace

// ---------------------------------------------------------------------------
// The solo trial: character 88 against four strong enemies on map 51.

TrialSoloMode::TrialSoloMode() : TrialMode(GM_TRIAL_SOLO, kSoloCourse) {}

int TrialSoloMode::RunState() {
    return Mode_RunHandler(this, TrialTable<TrialSoloMode>::kStates);
}

void TrialSoloMode::Start() {
    // Set before StartCourse, which begins the mode as its last act.
    needed = kSoloDefeats;
    StartCourse(37, ChrSelMode::FindCharacter(TRIAL_CHARACTER), -1, -1);
}

void TrialSoloMode::PlaceActors() {
    Meka_Place(0, TRIAL_CHARACTER, 0, 0, kPlayerX, kStartHeight, 1, 1, 256, 0, 0, 0, -1);
}

void TrialSoloMode::FillSchedule() {
    AddSchedule(kSoloSchedule, int32_t(std::size(kSoloSchedule)));
}

// Percent of life given back for each defeat that Fight notices.
int32_t TrialSoloMode::Healing() const {
    return 12;
}

void TrialSoloMode::AddScore(int32_t level) {
    // The call goes to the global trial, so a hit landed in another mode must be filtered out
    // here.
    if (GameMode == GM_TRIAL_SOLO)
        TrialSolo.AddHitScore(level);
}

void TrialSoloMode::UpdateMaxCombo(int32_t count) {
    if (GameMode == GM_TRIAL_SOLO)
        TrialSolo.KeepMaxCombo(count);
}

// ---------------------------------------------------------------------------
// The pair trial: a chosen character and an optional partner against a long
// schedule on map 9 that depends on the difficulty.

TrialPairMode::TrialPairMode() : TrialMode(GM_TRIAL_PAIR, kPairCourse) {}

int TrialPairMode::RunState() {
    return Mode_RunHandler(this, TrialTable<TrialPairMode>::kStates);
}

void TrialPairMode::ResetFields() {
    TrialMode::ResetFields();
    character = 0;
    // No partner. PlaceActors, Healing's ally and the schedule all test for this value or compare
    // with it.
    partner = -1;
}

void TrialPairMode::Start(int32_t c, int32_t p) {
    character = c;
    partner = p;
    needed = p == -1 ? kPairDefeatsAlone : kPairDefeats;
    StartCourse(38, ChrSelMode::FindCharacter(TRIAL_CHARACTER), -1, -1);
}

void TrialPairMode::PlaceActors() {
    Meka_Load(character);
    Meka_Place(0, character, 0, 0, kPlayerX, kStartHeight, 1, 1, 256, 0, 0, 0, -1);
    if (partner != -1)
        Meka_Place(1, partner, 1, 1, kAllyX, kStartHeight, 1, 1, 256, 0, 0, 0, -1);
}

void TrialPairMode::FillSchedule() {
    AddSchedule(kPairOpening, int32_t(std::size(kPairOpening)));
    const int32_t d = Difficulty();
    for (const PairRow& r : kPairRows) {
        // Leaves out the enemy that would be the partner's double. Only the rows for sets 92, 90,
        // 91 and 89 ask for this.
        if (r.partnerSkips && r.set == partner)
            continue;
        // Set 13, for example, starts at 2000 with max 11, life 2000 and level 1 at difficulty 2,
        // but at 3400 with max 12, life 1000 and level 0 at difficulty 0.
        sECNT_SetEnm(r.start[d], d == 2 ? r.maxAliveHard : r.maxAlive, 2, r.set, 1, kPairLife[d],
                     kPairLevel[d], 256, 1);
    }
}

int32_t TrialPairMode::Healing() const {
    return Difficulty() == 2 ? 12 : 18;
}

int32_t TrialPairMode::HealedAlly() const {
    // Slot 1 is where PlaceActors puts the partner.
    return partner != -1 ? 1 : -1;
}

// ---------------------------------------------------------------------------
// The trials of a team.

void TrialTeamBase::ResetFields() {
    TrialMode::ResetFields();
    for (int32_t& c : characters)
        c = 0;
}

void TrialTeamBase::StartTeam(int32_t c1, int32_t c2, int32_t c3) {
    characters[0] = c1;
    characters[1] = c2;
    characters[2] = c3;
    StartCourse(-1, ChrSelMode::FindCharacter(c1), ChrSelMode::FindCharacter(c2),
                ChrSelMode::FindCharacter(c3));
}

void TrialTeamBase::PlaceActors() {
    for (int32_t i = 0; i < TRIAL_TEAM_SIZE; ++i) {
        const int32_t set = characters[i];
        // A negative set is an empty place in the team. The first member is not checked, so the
        // trial needs a valid one.
        if (i > 0 && set < 0)
            continue;
        Meka_Load(set);
        const int32_t side = i == 0 ? 0 : 1;
        // The members line up to the left of the player at x 320, 270 and 220. An empty second
        // place leaves its gap open, since the offset follows the index.
        Meka_Place(i, set, side, side, StartX() - kTeamGap * i, kStartHeight, 1, 1, 256, 0, 0, 0,
                   -1);
    }
}

// ---------------------------------------------------------------------------
// The team trial: up to three characters against seven strong enemies on
// map 0, with a score and a best combo, and the win banner at the seventh
// defeat.

namespace {

// Finish stands before Unused here, the reverse of TrialTable, so this trial needs a table of its
// own and its own finish state.
constexpr int (*const kTeamStates[TRIAL_TEAM_STATES])(TrialTeamMode*) = {
    [](TrialTeamMode* m) { return m->SetUp(); },  [](TrialTeamMode* m) { return m->Intro(); },
    [](TrialTeamMode* m) { return m->Fight(); },  [](TrialTeamMode* m) { return m->Victory(); },
    [](TrialTeamMode* m) { return m->Defeat(); }, [](TrialTeamMode* m) { return m->Finish(); },
    [](TrialTeamMode* m) { return m->Unused(); },
};

}  // namespace

TrialTeamMode::TrialTeamMode() : TrialTeamBase(GM_TRIAL_TEAM, kTeamCourse) {}

int TrialTeamMode::RunState() {
    return Mode_RunHandler(this, kTeamStates);
}

void TrialTeamMode::Start(int32_t c1, int32_t c2, int32_t c3) {
    needed = kTeamDefeats;
    StartTeam(c1, c2, c3);
}

void TrialTeamMode::FillSchedule() {
    AddSchedule(kTeamSchedule, int32_t(std::size(kTeamSchedule)));
}

void TrialTeamMode::FightBegins() {
    // Started here because StartTeam asks StartCourse for no music.
    Bgm_Play(25, 130, 0);
}

int32_t TrialTeamMode::Healing() const {
    return 25;
}

void TrialTeamMode::NeededDefeatsSeen() {
    // Reached from Fight at the seventh defeat, so the banner plays while the wait for the victory
    // runs.
    ShowBanner();
}

void TrialTeamMode::AddScore(int32_t level) {
    if (GameMode == GM_TRIAL_TEAM)
        TrialTeam.AddHitScore(level);
}

void TrialTeamMode::UpdateMaxCombo(int32_t count) {
    if (GameMode == GM_TRIAL_TEAM)
        TrialTeam.KeepMaxCombo(count);
}
