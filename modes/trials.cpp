// The trials' common course (modes/trial.h) and the solo and pair trials.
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
#include "engine/moveset.h"
#include "engine/se.h"
#include "engine/sprite.h"
#include "engine/waza.h"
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
// The player's place (from the map's left edge) and the ally's.
constexpr int32_t kPlayerX = 320, kAllyX = 270, kStartHeight = 800;
// The defeat state: poses from frame 20, the end at frame 500 at the latest.
constexpr uint32_t kDefeatInputFrom = 20, kDefeatLast = 500;
// The command slots of the fall after a knock-out and of the victory pose.
constexpr int32_t kFallSlot = CMD_DOWN, kVictorySlot = 31;
// The sets whose defeat no trial counts.
constexpr int32_t kUncounted[] = {11, 12, 16};

Task* SlotTask(int32_t slot) {
    return Meka_SlotTask(slot);
}

void SetBrightSlot(int32_t value, int32_t target, int32_t step) {
    BrightSlot& s = BattleWorld.bright.slots[kBrightSlot];
    s.mode = 0;
    s.value = value * 256;
    s.target = target;
    s.step = step;
}

// An actor free to strike its victory pose: not suspended, not knocked out,
// on the ground, playing an ordinary move (and, when notAlready, not in its
// pose yet).
bool CanPose(Task* task, bool notAlready) {
    const BattleObject* o = Bat_Obj(task);
    if (!o || o->suspend > 1 || o->suspend < 0 || (o->state & OBJ_DEFEATED))
        return false;
    if (!task->position || BattleMap.groundLine - task->position->now.y >= 1)
        return false;
    if (!o->move || o->move->type != 0)
        return false;
    return !notAlready || !Meka_IsInCmdMove(task, kVictorySlot);
}

void Pose(Task* task) {
    Meka_SetState(task, -999, kVictorySlot, 0);
}

bool ConfirmOrCancel() {
    const uint32_t mouse = AdvMouse.buttons;
    return Inp_MenuKey(GameInput, mouse, 0, 0) || Inp_MenuKey(GameInput, mouse, 1, 0);
}

int32_t Difficulty() {
    return std::clamp(Config.difficulty, 0, 3);
}

void AddSchedule(const TrialEnemyRow* rows, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const TrialEnemyRow& r = rows[i];
        sECNT_SetEnm(r.start, r.maxAlive, 2, r.set, r.count, r.life, r.level, r.scale, r.special);
    }
}

// The running trial, by the game mode; null outside the trials.
TrialMode* RunningTrial() {
    switch (GameMode) {
        case GM_TRIAL_SOLO:
            return &TrialSolo;
        case GM_TRIAL_PAIR:
            return &TrialPair;
        default:
            return nullptr;
    }
}

// ---------------------------------------------------------------------------
// The courses.

const TrialCourse kSoloCourse = {51, 9, 0, 360, 100};
const TrialCourse kPairCourse = {9, 8, 30, 500, 240};

constexpr int32_t kSoloDefeats = 4;
constexpr int32_t kPairDefeats = 20, kPairDefeatsAlone = 21;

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

}  // namespace

// ---------------------------------------------------------------------------
// The common course.

void TrialMode::ResetFields() {
    state = 0;
    frames = 0;
    subState = 0;
    retry = 0;
    charSlots[0] = charSlots[1] = 0;
    sprFile = -1;
    cleared = 0;
    savedDifficulty = 0;
    winClock = 0;
    for (TaskRef& w : widgets)
        w = TaskRef();
    score = maxCombo = lifeAtEnd = defeats = defeatsSeen = needed = 0;
}

void TrialMode::StartCourse(int32_t bgm) {
    // A capture still held would freeze the fight under it.
    ScreenCapture.Release();
    sprFile = Spr_FindFree();
    if (sprFile >= 0 && !Spr_Load(sprFile, Path_Make("%s", TRIAL_SPRITE_FILE), 0))
        sprFile = -1;
    cleared = 0;
    Grp_LoadResources(TRIAL_EFFECT_SET, TRIAL_EFFECT_MOVE, -333, -333);
    Se_Load(TRIAL_WIN_SE);
    Se_Load(TRIAL_SE_2);
    Bgm_Play(bgm, 100, 0);
    // The record of the trials' character, which the finish stores back.
    const int32_t slot = ChrSelMode::FindCharacter(TRIAL_CHARACTER);
    charSlots[0] = slot;
    charSlots[1] = -1;
    SurvivalMode::LoadCharacterRecord(slot);
    Begin();
}

void TrialMode::Release() {
    if (sprFile >= 0)
        Spr_Free(sprFile, 1);
    sprFile = -1;
    Grp_ReleaseResources(TRIAL_EFFECT_SET, TRIAL_EFFECT_MOVE);
    Se_Release(TRIAL_WIN_SE);
    Se_Release(TRIAL_SE_2);
}

void TrialMode::CountDefeat() {
    if (defeats < INT32_MAX)
        ++defeats;
    Host_Trace("trial", "defeats " + std::to_string(defeats) + " of " + std::to_string(needed));
}

int TrialMode::RetryKey() {
    const uint32_t mouse = AdvMouse.buttons;
    if (!(GameInput.pressed & BTN_ESCAPE) && !(mouse & kMouseRightPressed))
        return 0;
    frames = 0;
    retry = 1;
    state = TRIAL_FINISH;
    return 1;
}

int TrialMode::SetUp() {
    BattleWorld.hudFlag = 1;
    savedDifficulty = Config.difficulty;
    PlaceActors();
    if (ExpRecord* e = BattleWorld.curExp)
        *e = {course_.expLevel, 0, 0, course_.expNeed};
    Bat_SetupRound();
    Bat_Begin(1, 0, 0, 1, 1);
    SetBrightSlot(kBrightest, kBrightest, 256);
    score = maxCombo = defeats = 0;
    cleared = 0;
    if (ComboRecord* c = BattleWorld.curCombo)
        c->hits = c->damage = 0;
    winClock = 0;
    retry = 0;
    frames = 0;
    subState = 0;
    state = TRIAL_INTRO;
    return 1;
}

int TrialMode::Intro() {
    if (RetryKey())
        return 1;
    if (subState == 0) {
        if (BatBrightness < kBrightest)
            return 0;
        sMap_Load(course_.map, kMapZoom, 0);
        const int32_t player = BattleWorld.playerSlot;
        Meka_SetPos(player, kPlayerX, kStartHeight, 0);
        sMap_Scroll(kPlayerX, kStartHeight);
        MAP_SetQuakeDecay(2048, 2048);
        sMap_Scroll_RockZure(player, 15, 0);
        sMap_ScrollSpeed(32, 32, 32);
        SetBrightSlot(kBrightest, kPlain, -128);
        sECNT_Clear();
        FillSchedule();
        subState = 1;
        return 0;
    }
    if (BatBrightness >= kFightBrightness)
        return 0;
    frames = 0;
    state = TRIAL_FIGHT;
    return 1;
}

int TrialMode::Fight() {
    if (RetryKey())
        return 1;
    // The player falls: knocked out and in its fall, or gone altogether
    // (a defeat that skipped the fall would otherwise keep the fight going
    // for ever).
    Task* player = SlotTask(BattleWorld.playerSlot);
    const BattleObject* po = Bat_Obj(player);
    if (!po || ((po->state & OBJ_DEFEATED) && Meka_IsInCmdMove(player, kFallSlot))) {
        state = TRIAL_DEFEAT;
        frames = 0;
        subState = 0;
        return 1;
    }
    if (defeats != defeatsSeen) {
        sECNT_SkipToNextWave();
        defeatsSeen = defeats;
        const int32_t heal = Healing();
        Meka_Heal(BattleWorld.playerSlot, heal);
        const int32_t ally = HealedAlly();
        if (const BattleObject* ao = Bat_Obj(SlotTask(ally)); ao && ao->state != OBJ_DEFEATED)
            Meka_Heal(ally, heal);
        if (defeats == needed) {
            winClock = BattleWorld.playerSteps;
            Se_Play(TRIAL_WIN_SE, 0);
        }
    }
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
        for (int32_t i = 0; i < MEKA_SLOTS; ++i) {
            const MekaSlot& s = MekaSlots[i];
            Task* task = SlotTask(i);
            if (s.inUse && s.side != 2 && task && CanPose(task, false))
                Pose(task);
        }
        frames = 0;
        subState = 1;
        return 0;
    }
    if (frames < uint32_t(course_.victoryFrames))
        return 0;
    Bat_End();
    Bgm_FadeOut(400);
    cleared = 1;
    const BattleObject* po = Bat_Obj(SlotTask(BattleWorld.playerSlot));
    lifeAtEnd = po ? po->life[0].life : 0;
    frames = 0;
    state = TRIAL_FINISH;
    return 1;
}

int TrialMode::Defeat() {
    if (RetryKey())
        return 1;
    if (subState != 0 || frames < kDefeatInputFrom)
        return 0;
    if (!ConfirmOrCancel() && frames < kDefeatLast) {
        if (frames % 10 == 0 && (Sys_Rand() & 1) == 0) {
            const int32_t slot = Sys_Rand() & 31;
            Task* task = SlotTask(slot);
            if (task && MekaSlots[slot].side == 2 && CanPose(task, true))
                Pose(task);
        }
        return 0;
    }
    Bat_End();
    Bgm_FadeOut(400);
    cleared = 0;
    lifeAtEnd = 0;
    frames = 0;
    state = TRIAL_FINISH;
    return 1;
}

int TrialMode::Unused() {
    return 0;
}

int TrialMode::Finish() {
    for (TaskRef& w : widgets) {
        if (Task* t = TASK_Resolve(w))
            TASK_Delete(t);
        w = TaskRef();
    }
    Bat_End();
    ScreenCapture.Release();
    if (retry == 1) {
        Bat_Reset(1);
        sMap_Release();
        Meka_Remove(-1);
        frames = 0;
        state = TRIAL_SETUP;
        return 0;
    }
    Release();
    Config.difficulty = savedDifficulty;
    if (ExpRecord* e = BattleWorld.curExp)
        *e = {6, 0, 0, 150};
    for (int32_t slot : charSlots) {
        if (slot >= 0)
            Record_CountPlay(slot);
    }
    SurvivalMode::StoreCharacterRecord(charSlots[0], RECORD_STORE_BEST_COMBOS);
    SurvivalMode::SaveRecord();
    Host_Trace("trial",
               "end cleared " + std::to_string(cleared) + " life " + std::to_string(lifeAtEnd));
    return 2;
}

void Trial_CountHit(int32_t set) {
    if (std::find(std::begin(kUncounted), std::end(kUncounted), set) != std::end(kUncounted))
        return;
    if (TrialMode* trial = RunningTrial())
        trial->CountDefeat();
}

// ---------------------------------------------------------------------------
// The handler tables.

namespace {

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
    needed = kSoloDefeats;
    StartCourse(37);
}

void TrialSoloMode::PlaceActors() {
    Meka_Place(0, TRIAL_CHARACTER, 0, 0, kPlayerX, kStartHeight, 1, 1, 256, 0, 0, 0, -1);
}

void TrialSoloMode::FillSchedule() {
    AddSchedule(kSoloSchedule, int32_t(std::size(kSoloSchedule)));
}

int32_t TrialSoloMode::Healing() const {
    return 12;
}

void TrialSoloMode::AddScore(int32_t level) {
    if (GameMode != GM_TRIAL_SOLO)
        return;
    const int32_t points = level == 0 ? 1 : level == 1 ? 3 : level == 2 ? 5 : 10;
    int32_t& s = TrialSolo.score;
    s = s > INT32_MAX - points ? INT32_MAX : s + points;
}

void TrialSoloMode::UpdateMaxCombo(int32_t count) {
    if (GameMode == GM_TRIAL_SOLO)
        TrialSolo.maxCombo = std::max(TrialSolo.maxCombo, count);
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
    partner = -1;
}

void TrialPairMode::Start(int32_t c, int32_t p) {
    character = c;
    partner = p;
    needed = p == -1 ? kPairDefeatsAlone : kPairDefeats;
    StartCourse(38);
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
        if (r.partnerSkips && r.set == partner)
            continue;
        sECNT_SetEnm(r.start[d], d == 2 ? r.maxAliveHard : r.maxAlive, 2, r.set, 1, kPairLife[d],
                     kPairLevel[d], 256, 1);
    }
}

int32_t TrialPairMode::Healing() const {
    return Difficulty() == 2 ? 12 : 18;
}

int32_t TrialPairMode::HealedAlly() const {
    return partner != -1 ? 1 : -1;
}
