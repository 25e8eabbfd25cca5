// The Hell battle: its start, the stage set-ups of the seven kinds, the
// per-frame tests, the outcome, the escape menu and the end.
#include "modes/hell.h"

#include <algorithm>
#include <climits>
#include <iterator>

#include "adv/advgame.h"
#include "adv/config.h"
#include "battle/battle.h"
#include "battle/camera.h"
#include "battle/map.h"
#include "battle/object.h"
#include "battle/scenario.h"
#include "battle/scriptstate.h"
#include "battle/spawner.h"
#include "battle/world.h"
#include "engine/capture.h"
#include "engine/exec.h"
#include "engine/mapstate.h"
#include "engine/moveset.h"
#include "engine/se.h"
#include "engine/sprite.h"
#include "engine/sprobj.h"
#include "engine/surfslot.h"
#include "modes/menutask.h"
#include "modes/modes.h"
#include "modes/record.h"
#include "platform/gfx/surface.h"
#include "platform/input/input.h"
#include "platform/io/debug.h"
#include "platform/io/gamestate.h"
#include "platform/io/path.h"
#include "platform/io/random.h"

namespace {

// Passed for an argument that is to stay as it is: SlideAway gives it as y so that only x changes,
// and the blends and scales below give it to go on from the level they have reached.
constexpr int32_t kKeep = -999;
constexpr int32_t kEffectSet = 3, kEffectMove = 141;
constexpr int32_t kWinSe = 235, kSe2 = 277;
// Forced on Config.difficulty by SetUp for as long as the mode runs; End puts the player's own
// setting back from keptDifficulty.
constexpr int32_t kDifficulty = 2;
// The HUD tasks' category, which the battle's clean-up leaves alone.
constexpr int32_t kCategory = TASK_VOID;
constexpr int32_t kCmdPose = 31;
// The letters wait this long before they leave.
constexpr int32_t kLetterHold = 55;
// The quit item stays marked this long.
constexpr int32_t kChoiceFrames = 80;
// Kind 2: the player's life.
constexpr int32_t kEnduranceLife = 250;
// Kind 4: the opponent's life; kind 5: the player's place, the target's set
// and its run.
constexpr int32_t kComboOpponentLife = 3000;
constexpr int32_t kTargetPlayerX = 320;
constexpr int32_t kTargetSet = 17, kTargetMove = 35;
// Kind 6 levels 1 and 2: the party's spacing, scale and life.
constexpr int32_t kPartyGap = 48;

// Animations of "Hell.spr".
enum : int32_t {
    ANIM_DIGITS = 0,
    ANIM_PANEL = 1,
    ANIM_LETTERS = 2,
    ANIM_FAILURE = 3,
    ANIM_START = 4,
    ANIM_MENU = 6,
    ANIM_MARKER = 7,
    ANIM_FRACTION = 8,
    ANIM_TIMER_DIGITS = 9,
    ANIM_TIMER_COLON = 10,
    ANIM_TIMER_POINT = 11,
};

// The timer display.
constexpr int32_t kTimerW = 286, kTimerH = 35, kTimerX = 185, kTimerY = 110;
// In frames at 60 a second, so 900. DrawTimer compares the time left with it for equality, so a
// stage whose limit is below 900 frames never starts the blink.
constexpr int32_t kBlinkAt = 15 * 60;

Task* Player() {
    return Meka_SlotTask(0);
}

// A player without an object counts as down, so no test in Play can award a success to a player
// who is gone.
bool PlayerDown() {
    const BattleObject* o = Bat_Obj(Player());
    return !o || (o->state & OBJ_DEFEATED);
}

// Down and in its fall (or gone: nothing else would end the attempt).
bool PlayerOut() {
    Task* p = Player();
    const BattleObject* o = Bat_Obj(p);
    return !o || ((o->state & OBJ_DEFEATED) && Meka_IsInCmdMove(p, CMD_DOWN));
}

// Both counts are needed: between two waves the field can be empty of side 2 while the spawner
// still holds enemies back.
bool AllDefeated() {
    return BattleWorld.sideCount[2] <= 0 && Spawner.waiting == 0;
}

// The clock of the timed kinds and of the target events. KindSetUp puts it back to 0 for the
// stages whose set-up row asks for it.
int32_t Elapsed() {
    return BattleWorld.playerSteps;
}

// May be called on an empty reference or on one whose task has already ended: nothing resolves,
// and the reference is cleared either way.
void DeleteTask(TaskRef& ref) {
    if (Task* t = TASK_Resolve(ref))
        TASK_Delete(t);
    ref = TaskRef();
}

// The first combo is over: it hit, and the opponent's stun has run out.
bool FirstComboOver() {
    // Until the first hit lands this is false, so kinds 3 and 4 wait for the player as long as it
    // takes. Once there are hits, an opponent that no longer exists also counts as the end of the
    // combo.
    const ComboRecord* c = BattleWorld.curCombo;
    if (!c || c->hits <= 0)
        return false;
    const BattleObject* o = Bat_Obj(Meka_SlotTask(1));
    return !o || o->recovery < 1;
}

// An actor free to strike its pose: running, not knocked out, not posing,
// on the ground and in an ordinary move.
bool FreeToPose(Task* t) {
    const BattleObject* o = Bat_Obj(t);
    if (!o || o->suspend >= 2 || o->suspend < 0 || (o->state & OBJ_DEFEATED))
        return false;
    if (Meka_IsInCmdMove(t, kCmdPose))
        return false;
    // y grows downward, so the difference is the height above the ground line; one unit or more
    // counts as in the air.
    if (!t->position || BattleMap.groundLine - t->position->now.y >= 1)
        return false;
    return o->move && o->move->type == 0;
}

bool EscapeOrRightClick() {
    return (GameInput.pressed & BTN_ESCAPE) || (AdvMouse.buttons & ADVMOUSE_RIGHT_PRESSED);
}

bool ConfirmOrCancel() {
    return (GameInput.pressed & (BTN_A | BTN_B)) ||
           (AdvMouse.buttons & (ADVMOUSE_LEFT_PRESSED | ADVMOUSE_RIGHT_PRESSED));
}

// A banner of the file slid in from (-160, y) to x -40 in 10 frames and -32
// in 20.
Task* BannerIn(int32_t file, int32_t frame, int32_t y) {
    // A missing file or frame (-1) gives no task, which lets callers pass FrameOf's result
    // straight in and test just the returned pointer. The moves go in list 1, where a caller can
    // queue what is to follow them.
    Task* t =
        file >= 0 && frame >= 0 ? TASK_CreateSprite(file, frame, -160, y, 11, kCategory) : nullptr;
    if (t) {
        Exec_AddMove(t, 1, -40, y, 10);
        Exec_AddMove(t, 1, -32, y, 20);
    }
    return t;
}

// The task slides to x (its y kept) in frames and is deleted.
void SlideAway(TaskRef& ref, int32_t x, int32_t frames) {
    Task* t = TASK_Resolve(ref);
    if (!t)
        return;
    // Moves still queued in list 1 are dropped first; the start banner, for one, may still have
    // its own wait and exit pending, and the slide would otherwise have to wait behind them. The
    // reference stays set, and a later DeleteTask copes with it whether or not the kill has run.
    Exec_Clear(t, 1);
    Exec_AddMove(t, 1, x, kKeep, frames);
    Exec_AddKill(t, 1);
}

// The order has to match the HELL_ state values. A handler returns 0 to stay in its state, 1 after
// moving to another one and 2 when the mode is to leave.
int (*const kStates[HELL_STATES])(HellMode*) = {
    [](HellMode* m) { return m->SetUp(); },   [](HellMode* m) { return m->Play(); },
    [](HellMode* m) { return m->Outcome(); }, [](HellMode* m) { return m->Close(); },
    [](HellMode* m) { return m->End(); },
};

}  // namespace

// ---------------------------------------------------------------------------

void HellMode::LoadRecords() {
    HellRecords_Load();
}

int HellMode::SaveRecords() {
    return HellRecords_Save();
}

// Kind 0 is also a real Hell kind, so a result of 0 does not tell a caller whether a Hell battle
// is running.
int32_t HellMode::StageKind() {
    return GameMode == GM_HELL ? Hell.kind : 0;
}

// In the two combo kinds the opponent must stand still: for an actor of side 2 the pad is emptied
// and 1 reports that its input has been dealt with. With 0 the pad is left untouched. A null pad
// is allowed.
int HellMode::CpuHook(Task* actor, uint16_t* pad) {
    if (GameMode != GM_HELL || (Hell.kind != 3 && Hell.kind != 4))
        return 0;
    const MekaSlot* s = Meka_SlotOf(actor);
    if (!s || s->side != 2)
        return 0;
    if (pad)
        *pad = 0;
    return 1;
}

void HellMode::Start(int32_t kindArg, int32_t levelArg, int32_t characterArg) {
    kind = kindArg;
    level = levelArg;
    character = characterArg;
    slot = Hell_CharacterSlot(character);
    // Tested before anything is loaded. An invalid stage starts with no resources held, and SetUp
    // then leaves in its first call, so End, which does the releasing, is not needed.
    invalid = Hell_StageIndex(kind, level) < 0;
    frames = 0;
    if (invalid) {
        Sys_DebugPrint("hell: kind %d level %d is no Hell stage; the mode leaves", kind, level);
        Begin();
        return;
    }
    // A Hell battle reached without the Hell menu in this run (after a saved
    // game was loaded) would otherwise write an empty image over the file.
    if (!HellRecordsLoaded)
        LoadRecords();
    // A capture still held would freeze the fight.
    ScreenCapture.Release();
    // The battle can go on without the sprite file: with sprFile at -1 FrameOf returns -1, and the
    // banners, menu, digits and markers are left out while the tests in Play run as usual.
    sprFile = Spr_FindFree();
    if (sprFile >= 0 && !Spr_Load(sprFile, Path_Make("%s", HELL_SPRITE_FILE), 0))
        sprFile = -1;
    if (sprFile < 0)
        Sys_DebugPrint("hell: %s did not load", HELL_SPRITE_FILE);
    // The working copy of the records: the stage's level writes never reach
    // the story's own record.
    SurvivalMode::LoadCharacterRecord(-1);
    // The effect set and the two sounds loaded here are released by End with the same constants; a
    // resource added here needs its release there.
    Grp_LoadResources(kEffectSet, kEffectMove, -333, -333);
    Se_Load(kWinSe);
    Se_Load(kSe2);
    Begin();
}

void HellMode::ResetForTest() {
    // The file has to be freed before sprFile is overwritten below. The task references are merely
    // cleared; the tasks behind them are not deleted here.
    if (sprFile >= 0)
        Spr_Free(sprFile, 1);
    state = 0;
    frames = 0;
    subState = 0;
    kind = level = 0;
    character = 0;
    slot = -1;
    invalid = false;
    sprFile = -1;
    keptDifficulty = 0;
    stageValue = 0;
    cleared = 0;
    endCountdown = -1;
    choice = choiceTimer = 0;
    lastHits = targetsHit = 0;
    blinking = false;
    std::fill(std::begin(targetEvent), std::end(targetEvent), -1);
    banner = menu = cursor = timer = panel = TaskRef();
    for (TaskRef& r : letters)
        r = TaskRef();
    items[0] = items[1] = TaskRef();
    digits[0] = digits[1] = TaskRef();
    for (TaskRef& r : markers)
        r = TaskRef();
    HellItemSet::ClearAll();
}

// Frame n of an animation as an index into the whole file, or -1 when the file or the animation is
// missing. n is not checked, so it has to lie within the animation.
int32_t HellMode::FrameOf(int32_t anim, int32_t n) const {
    if (sprFile < 0)
        return -1;
    const int32_t first = Spr_GetAnimFrame(sprFile, anim, 0);
    return first < 0 ? -1 : first + n;
}

int HellMode::RunState() {
    return Mode_RunHandler(this, kStates);
}

int HellMode::Frame() {
    // Escape works in two steps. With choice at 0 the first press restarts the attempt and marks
    // the quit item; a second press within the 80 frames of the mark closes the mode. If none
    // comes, the mark goes back. All this runs before the base class's Frame, so the state chosen
    // here is the one handled in this same frame.
    if ((state == HELL_PLAY || state == HELL_OUTCOME) && !invalid) {
        if (EscapeOrRightClick()) {
            if (choice == 0) {
                SetChoice(1);
                StartAttempt(1);
                state = HELL_PLAY;
                subState = 0;
                TraceState();
            } else {
                state = HELL_CLOSE;
                subState = 0;
                frames = 0;
                TraceState();
            }
        } else if (choice == 1 && --choiceTimer <= 0) {
            SetChoice(0);
        }
    }
    return BattleModeObject::Frame();
}

// Any value but 1 counts as 0. The marked item is shown at level 31 and the other at 16, and the
// cursor goes to y 172 or 148, just above the items' own 175 and 150. Its move list is emptied
// first so that quick changes do not queue up.
void HellMode::SetChoice(int32_t c) {
    choice = c == 1 ? 1 : 0;
    choiceTimer = choice ? kChoiceFrames : 0;
    const int32_t level1 = choice ? 16 : 31, level2 = choice ? 31 : 16;
    if (Task* t = TASK_Resolve(items[0]))
        Exec_AddBlend(t, 0, 0, kKeep, level1, 1);
    if (Task* t = TASK_Resolve(items[1]))
        Exec_AddBlend(t, 0, 0, kKeep, level2, 1);
    if (Task* t = TASK_Resolve(cursor)) {
        Exec_Clear(t, 1);
        Exec_AddMove(t, 1, kKeep, choice ? 172 : 148, 3);
    }
}

// ---------------------------------------------------------------------------
// The set-up of a stage.

void HellMode::StartAttempt(int32_t again) {
    // Used for the first attempt (again 0, from SetUp) and for each restart. A restart must clear
    // the old battle and remove the actors before KindSetUp places new ones in the same slots.
    if (again) {
        Bat_Reset(0);
        Meka_Remove(-1);
    }
    KindSetUp(again);
    if (again) {
        // On a restart the camera is put ahead of the player by 15 percent of half the screen
        // width: with a width of 640 that is 320 * 15 / 100 = 48. The first attempt skips this,
        // since SetUp places the camera itself.
        if (const Task* p = Player(); p && p->position)
            MAP_JumpTo(
                int32_t(int64_t(p->position->now.x) + int64_t(BattleMap.screenW) / 2 * 15 / 100),
                p->position->now.y);
        if (Player())
            sMap_Scroll_RockZure(0, 15, 0);
    }
    // Play and Outcome both read this flag. Left at 1 from a won attempt, it would keep most kinds
    // from being won again and would hide the failure banner.
    cleared = 0;
    DeleteTask(banner);
    // The entries of list 1 run one after the other: 30 frames to slide in, 40 of waiting, 10 to
    // leave, then the delete, 80 frames in all.
    if (Task* t = BannerIn(sprFile, FrameOf(ANIM_START), 240)) {
        Exec_AddWait(t, 1, 40);
        Exec_AddMove(t, 1, -160, 240, 10);
        Exec_AddKill(t, 1);
        banner = TASK_Ref(t);
    }
}

// Builds one attempt from the stage's row: music and map on the first attempt only, then the
// player, the party or the opponent, the enemy rows, the battle's restart and last the displays of
// the kind. The stage index must be valid, which Start has made sure of.
void HellMode::KindSetUp(int32_t again) {
    const HellStageSetUp& s = Hell_SetUps(nullptr)[Hell_StageIndex(kind, level)];
    if (!again) {
        Bgm_Play(s.music, 130, 0);
        sMap_Load(s.map, s.zoom, 0);
    }
    // A negative level leaves the record as SetUp filled it. SetUp writes the record before the
    // first attempt for this reason; written later, it would undo the stage's level.
    if (s.expLevel >= 0) {
        if (ExpRecord* e = BattleWorld.curExp)
            e->level = s.expLevel;
    }
    const int32_t middle = BattleMap.width / 2;
    // The player.
    int32_t playerX = kind == 5 ? kTargetPlayerX : middle;
    const bool party = kind == 6 && (level == 1 || level == 2);
    const int32_t partyLife = level == 1 ? 750 : 1000;
    // The party stands in a row ordered by character slot, 48 apart to the left of the middle.
    // With the middle at 400, a player of slot 2 stands at 400 - 96 = 304, and the loop below
    // skips that place. With slot -1 the player stays in the middle and the loop places the whole
    // row.
    if (party && slot >= 0)
        playerX = middle - kPartyGap * slot;
    Meka_Place(0, character, 0, 0, playerX, 0, 1, 0, s.playerScale, 0, 0, 1,
               party ? partyLife : -1);
    MekaSlot& ps = MekaSlots[0];
    // The product is formed in 64 bits and held to INT32_MAX, because a length of 524288 or more
    // times 4096 no longer fits 32 bits.
    if (kind != 5 && ps.inUse)
        ps.gauges.red = int32_t(std::min<int64_t>(int64_t(ps.gauges.length) * 4096, INT32_MAX));
    BattleObject* po = Bat_Obj(Player());
    if (party) {
        int32_t n = 1;
        for (int32_t k = 0; k < HELL_CHARACTERS; ++k) {
            if (k == slot)
                continue;
            const int32_t x = middle - kPartyGap * k;
            if (level == 1)
                Meka_Place(n, Hell_CharacterId(k), 1, 1, x, 0, 1, 1, 128, 0, 0, 1, 750);
            else
                Meka_Place(n, Hell_CharacterId(k), 1, 0, x, 0, 1, 2, 256, 0, 0, 1, 1000);
            ++n;
        }
    }
    if (kind == 2 && po)
        po->life[0].max = po->life[0].life = kEnduranceLife;
    if (kind == 6 && level == 3)
        HellItemSet::items[0][3] = {3, 100, 0};
    if (s.opponent >= 0) {
        Meka_Place(1, s.opponent, 2, 1, playerX + 64, 0, 0, 1, 256, 0, 0, 1, -1);
        if (BattleObject* oo = Bat_Obj(Meka_SlotTask(1))) {
            const int32_t life = kind == 3 ? Hell_OpponentLife(level, slot) : kComboOpponentLife;
            oo->life[0].max = oo->life[0].life = life;
        }
        // Without this a restart of kind 3 or 4 would end at once: FirstComboOver would find the
        // hits of the last attempt and a fresh opponent that is not stunned.
        if (ComboRecord* c = BattleWorld.curCombo)
            c->hits = c->damage = 0;
    }
    sECNT_Clear();
    for (int32_t i = 0; i < s.enemyCount; ++i) {
        const HellEnemyRow& r = s.enemies[i];
        sECNT_SetEnm(r.start, r.maxAlive, 2, r.set, r.count, r.life, r.level, r.scale, r.special);
    }
    Bat_End();
    Bat_Begin(kind == 5 ? 0 : 1, 1, 0, 1, 0);
    // Outcome counts this down to the next attempt; a negative value makes it wait for a button
    // instead.
    endCountdown = s.countdown;
    if (s.clockReset)
        BattleWorld.playerSteps = 0;
    // stageValue has a different meaning in each kind: the time limit in frames for kinds 1 and 2,
    // the hits required for kind 4, and the index of the next target event for kind 5, which sets
    // it to 0 below.
    if (s.limit > 0)
        stageValue = s.limit;
    // Kind-specific displays.
    if (kind == 1 || kind == 2) {
        DeleteTask(timer);
        blinking = false;
        if (Task* t = TASK_CreateSurface(kTimerW, kTimerH, kTimerX, kTimerY, 10, kCategory)) {
            timer = TASK_Ref(t);
            Exec_AddBlend(t, 0, 64, 0, 31, 30);
            // Drawn at once so that the surface already shows the full time while it fades in.
            DrawTimer(stageValue);
        }
    }
    if (kind == 4) {
        // A negative answer leaves stageValue as it was, which is the row's limit if it had one.
        const int32_t need = Hell_RequiredHits(level, slot);
        if (need >= 0)
            stageValue = need;
        lastHits = 0;
        ShowRequired(stageValue, false);
        DeleteTask(panel);
        if (Task* t = sprFile >= 0
                          ? TASK_CreateSprite(sprFile, FrameOf(ANIM_PANEL), 0, 156, 11, kCategory)
                          : nullptr) {
            Exec_AddMove(t, 1, 0, 120, 10);
            Exec_AddMove(t, 1, 0, 94, 15);
            panel = TASK_Ref(t);
        }
    }
    if (kind == 5) {
        stageValue = 0;
        targetsHit = 0;
        std::fill(std::begin(targetEvent), std::end(targetEvent), -1);
        int32_t count = 0;
        Hell_TargetEvents(level, &count);
        // One marker per target event, 32 apart, up to HELL_MARKERS. The old marker is deleted
        // before the count is tested, so markers beyond the count go as well.
        for (int32_t i = 0; i < HELL_MARKERS; ++i) {
            DeleteTask(markers[i]);
            if (i >= count || sprFile < 0)
                continue;
            Task* t =
                TASK_CreateSprite(sprFile, FrameOf(ANIM_MARKER, 1), 32 * i, -40, 11, kCategory);
            if (!t)
                continue;
            Exec_AddScale(t, 0, 0, 360, 10);
            Exec_AddScale(t, 0, kKeep, 384, 20);
            Exec_AddScale(t, 0, kKeep, 256, 10);
            // The shake holds the picture at the place it starts from, so
            // it follows the fall in the same list rather than running beside
            // it (which would keep the marker above the screen).
            Exec_AddMove(t, 1, 32 * i, 40, 50);
            Exec_AddShake(t, 1, 1, 512, 0, 50);
            markers[i] = TASK_Ref(t);
        }
    }
}

// The required hits left, in two digits (the tens hidden at 0), each
// fading in at the start and popping at each change.
void HellMode::ShowRequired(int32_t remaining, bool pop) {
    // The digits are made anew at each call. A remainder of 12 shows 1 at x 88 and 2 at x 124; a
    // remainder of 7 shows the 7 alone, still at x 124.
    const int32_t value = std::clamp(remaining, 0, 99);
    const int32_t tens = value / 10, units = value % 10;
    const int32_t x[2] = {88, 124};
    const int32_t shown[2] = {tens, units};
    for (int32_t i = 0; i < 2; ++i) {
        DeleteTask(digits[i]);
        if (sprFile < 0 || (i == 0 && tens == 0))
            continue;
        Task* t = TASK_CreateSprite(sprFile, FrameOf(ANIM_DIGITS, std::max(shown[i], 0)), x[i], 48,
                                    11, kCategory);
        if (!t)
            continue;
        if (pop) {
            Exec_AddScale(t, 0, 128, 512, 7);
            Exec_AddScale(t, 0, kKeep, 256, 3);
            Exec_AddBlend(t, 1, 64, 8, 56, 5);
            Exec_AddBlend(t, 1, 64, kKeep, 31, 10);
        } else {
            Exec_AddScale(t, 0, 128, 256, 20);
            Exec_AddBlend(t, 1, 64, 0, 31, 20);
        }
        digits[i] = TASK_Ref(t);
    }
}

void HellMode::DrawTimer(int32_t t) {
    Task* task = TASK_Resolve(timer);
    if (!task || !task->sprite || sprFile < 0)
        return;
    Surface* s = MenuTask_Surface(task);
    if (!s)
        return;
    t = std::max(t, 0);
    // t is in frames. For 3725 this gives 1 minute, (62 % 60) = 2 seconds and a fraction of 5 * 15
    // / 10 = 7, drawn as 1, 02 and 07.
    const int32_t minutes = t / 3600, seconds = (t / 60) % 60, fraction = (t % 60) * 15 / 10;
    auto draw = [&](int32_t anim, int32_t n, int32_t x, int32_t y) {
        const int32_t frame = FrameOf(anim, n);
        if (frame >= 0)
            Spr_DrawFrame(s, sprFile, frame, x, y, BlendMode(0), 1);
    };
    // The surface keeps its last picture, so it is emptied before the new digits are drawn over
    // it.
    Surf_Fill(s, nullptr, 0);
    draw(ANIM_TIMER_DIGITS, minutes % 10, 0, 0);
    draw(ANIM_TIMER_COLON, 0, 47, 0);
    draw(ANIM_TIMER_DIGITS, seconds / 10, 59, 0);
    draw(ANIM_TIMER_DIGITS, seconds % 10, 106, 0);
    draw(ANIM_TIMER_POINT, 0, 153, 0);
    draw(ANIM_FRACTION, fraction / 10, 167, 8);
    draw(ANIM_FRACTION, fraction % 10, 199, 8);
    // The same time can be drawn in several frames while the battle clock stands still; blinking
    // keeps those calls from restarting the effect. The loop in list 2 goes from white to red and
    // back with a pause after each, 90 frames a round, and runs beside the fade-in in list 0.
    if (t == kBlinkAt && !blinking) {
        blinking = true;
        Exec_Clear(task, 2);
        Exec_AddColor(task, 2, 0, 255, 255, 255, 255, 0, 0, 30);
        Exec_AddWait(task, 2, 15);
        Exec_AddColor(task, 2, 0, 255, 0, 0, 255, 255, 255, 30);
        Exec_AddWait(task, 2, 15);
        Exec_AddLoop(task, 2, -1, 0);
    }
}

// ---------------------------------------------------------------------------
// The states.

int HellMode::SetUp() {
    // Leaves before the difficulty, the records or any task has been touched, so there is nothing
    // to restore.
    if (invalid)
        return 2;
    BattleWorld.hudFlag = 1;
    BattleWorld.playerSlot = 0;
    keptDifficulty = Config.difficulty;
    Config.difficulty = kDifficulty;
    if (ExpRecord* e = BattleWorld.curExp)
        *e = {6, 0, 0, 150};
    choice = 0;
    choiceTimer = 0;
    StartAttempt(0);
    if (const Task* p = Player(); p && p->position)
        MAP_JumpTo(p->position->now.x, p->position->now.y);
    MAP_SetQuakeDecay(2048, 2048);
    sMap_Scroll_RockZure(0, 15, 0);
    sMap_ScrollSpeed(32, 32, 32);
    Bat_SetupRound();
    // The escape menu.
    auto make = [&](TaskRef& ref, int32_t n, int32_t x, int32_t y, int32_t priority) {
        DeleteTask(ref);
        const int32_t frame = FrameOf(ANIM_MENU, n);
        if (frame >= 0)
            ref = TASK_Ref(TASK_CreateSprite(sprFile, frame, x, y, priority, kCategory));
    };
    make(menu, 0, 0, 140, 12);
    make(items[0], 1, 96, 150, 12);
    make(items[1], 2, 96, 175, 12);
    make(cursor, 3, 82, 148, 13);
    // Has to follow the creation of the items and the cursor, which it brightens, dims and moves.
    // As the quit item starts marked, a single escape within the first 80 frames closes the mode.
    SetChoice(1);
    // A try is counted once per entry into the mode; restarts do not add to it. The count stops at
    // its highest value instead of wrapping to 0.
    HellRecord& r = HellRecords.stage[Hell_StageIndex(kind, level)];
    if (r.tries < UINT32_MAX)
        r.tries++;
    state = HELL_PLAY;
    subState = 0;
    frames = 0;
    return 1;
}

// The clear is noted in the records in memory, and End writes them to the file. A character
// without a Hell slot (-1) still gets the letters but no entry.
void HellMode::Success() {
    cleared = 1;
    if (slot >= 0)
        HellRecords.stage[Hell_StageIndex(kind, level)].cleared[slot] = 1;
    // Letters of an earlier success may still be on the screen; their references are about to be
    // overwritten, after which nothing here could delete them.
    for (TaskRef& r : letters)
        DeleteTask(r);
    TrialMode::ShowLetters(letters, sprFile, ANIM_LETTERS, kLetterHold);
}

void HellMode::SpawnTarget() {
    int32_t count = 0;
    const HellTargetEvent* events = Hell_TargetEvents(level, &count);
    // stageValue is the index of the next event to send, so a call handles at most one event, and
    // nothing is left to do once it reaches count.
    if (!events || stageValue < 0 || stageValue >= count)
        return;
    const HellTargetEvent& e = events[stageValue];
    if (Elapsed() != e.time)
        return;
    int32_t free = -1;
    // Slot 0 is the player's, so the search for a free slot starts at 1.
    for (int32_t i = 1; i < MEKA_SLOTS; ++i) {
        if (!MekaSlots[i].inUse) {
            free = i;
            break;
        }
    }
    if (free < 0)
        return;
    if (Meka_Place(free, kTargetSet, 2, 1, 16, e.height, 0, 1, 256, 3, 0, 1, -1)) {
        if (Task* t = Meka_SlotTask(free))
            Bat_ObjSetMove(t, Player(), kTargetSet, kTargetMove, 0, e.height != 0 ? 1 : 0);
        // Ties the slot to its event, whose number is also that of the marker CountTargets has to
        // change.
        targetEvent[free] = stageValue;
    }
    stageValue++;
}

void HellMode::CountTargets() {
    for (int32_t i = 1; i < MEKA_SLOTS; ++i) {
        // Passes over slots that are empty, hold no target or have been counted already. A target
        // whose slot is freed before it was seen hit is therefore never counted.
        if (!MekaSlots[i].inUse || targetEvent[i] < 0 || targetEvent[i] == HELL_TARGET_COUNTED)
            continue;
        const BattleObject* o = Bat_Obj(Meka_SlotTask(i));
        // A target still in its run is not hit yet. Being defeated, having changed to another move
        // or set, or having lost its object all count as a hit.
        if (o && !(o->state & OBJ_DEFEATED) && o->set == kTargetSet && o->moveNo == kTargetMove)
            continue;
        // Read before the entry is overwritten. The overwriting makes a hit target count once,
        // although its slot can stay in use for many more frames.
        const int32_t marker = targetEvent[i];
        targetEvent[i] = HELL_TARGET_COUNTED;
        if (marker < HELL_MARKERS) {
            if (Task* t = TASK_Resolve(markers[marker])) {
                // The marker may still be growing, falling or shaking from its entry; all its
                // lists are stopped so that the hit picture and its drop to y 56 show at once.
                Exec_Clear(t, -1);
                Exec_AddSetFrame(t, 0, FrameOf(ANIM_MARKER, 2));
                Exec_AddMove(t, 1, kKeep, 56, 10);
                Exec_AddShake(t, 1, 1, 512, 0, 20);
            }
        }
        targetsHit++;
    }
}

// Looks for a success or an end by the rules of the kind and returns 0 while neither holds. In the
// if chains success is tested first, so it wins when both come true in the same frame.
int HellMode::Play() {
    bool success = false, end = false;
    switch (kind) {
        case 0:
        case 6:
            // A player who is knocked out can no longer win, but the attempt ends only when
            // PlayerOut sees the down move; in the frames between the two nothing is decided.
            if (!PlayerDown() && AllDefeated() && !cleared)
                success = true;
            else if (PlayerOut())
                end = true;
            break;
        case 1:
            // The limit itself is still in time: with a limit of 1800, step 1800 draws 0 and step
            // 1801 ends the attempt, unless the last enemy is already defeated by then.
            if (Elapsed() <= stageValue)
                DrawTimer(stageValue - Elapsed());
            if (!PlayerDown() && AllDefeated())
                success = true;
            else if (PlayerOut() || Elapsed() > stageValue)
                end = true;
            break;
        case 2:
            if (!PlayerDown()) {
                // Here outlasting the limit is the success; defeating all enemies before it counts
                // as well.
                if (Elapsed() > stageValue) {
                    success = true;
                } else {
                    DrawTimer(stageValue - Elapsed());
                    success = AllDefeated();
                }
            } else if (PlayerOut()) {
                end = true;
            }
            break;
        case 3: {
            const BattleObject* o = Bat_Obj(Meka_SlotTask(1));
            // The opponent has to be defeated within the first combo. If the combo ends with the
            // opponent still up, the attempt is over.
            if (!cleared && o && (o->state & OBJ_DEFEATED))
                success = true;
            else if (FirstComboOver())
                end = true;
            break;
        }
        case 4: {
            const int32_t hits = MekaSlots[0].inUse ? MekaSlots[0].comboHits : 0;
            // The digits are redrawn on a change alone, as a redraw in each frame would keep
            // restarting their pop. With 12 required and 5 landed they show 7; a combo that drops
            // to 0 brings the 12 back.
            if (hits != lastHits) {
                ShowRequired(std::max(stageValue - hits, 0), true);
                lastHits = hits;
            }
            if (!cleared && hits >= stageValue)
                success = true;
            else if (FirstComboOver())
                end = true;
            break;
        }
        default: {
            SpawnTarget();
            CountTargets();
            int32_t count = 0;
            const HellTargetEvent* events = Hell_TargetEvents(level, &count);
            // Success needs a hit for each event of the level. Otherwise the attempt runs until
            // the last event has been sent and no target is left on the field, so late targets
            // still get their chance.
            if (!cleared && targetsHit == count)
                success = true;
            else if ((!events || stageValue >= count) && AllDefeated())
                end = true;
            break;
        }
    }
    if (!success && !end)
        return 0;
    if (success)
        Success();
    state = HELL_OUTCOME;
    subState = 0;
    frames = 0;
    return 1;
}

// Shows the result, waits, then starts the next attempt, after a success as after a failure. The
// mode is left through the escape handling in Frame, not from here.
int HellMode::Outcome() {
    switch (subState) {
        case 0:
            if (!cleared) {
                DeleteTask(banner);
                banner = TASK_Ref(BannerIn(sprFile, FrameOf(ANIM_FAILURE), 280));
            }
            subState = 1;
            frames = 0;
            return 0;
        case 1:
            for (MekaSlot& s : MekaSlots) {
                // The winners are all who are not on side 2 after a success, and side 2 after a
                // failure. An actor free to pose does so with a chance of 1 in 400 per frame, so
                // the poses come at scattered times.
                const bool winner = cleared ? s.side != 2 : s.side == 2;
                Task* t = s.inUse && winner ? TASK_Resolve(s.task) : nullptr;
                if (t && FreeToPose(t) && Sys_Rand() % 400 == 0)
                    Meka_SetState(t, kKeep, kCmdPose, 0);
            }
            // Presses in the first 30 frames are ignored. Later, the 1 set here is counted down to
            // 0 just below, so the wait ends in the same frame.
            if (frames >= 30 && ConfirmOrCancel())
                endCountdown = 1;
            if (endCountdown >= 0) {
                --endCountdown;
                if (endCountdown < 1) {
                    SlideAway(banner, -160, 10);
                    subState = 2;
                    frames = 0;
                }
            }
            return 0;
        default:
            // Gives the banner's 10-frame slide time to finish before the new attempt replaces it
            // with the start banner.
            if (frames < 20)
                return 0;
            StartAttempt(1);
            state = HELL_PLAY;
            subState = 0;
            return 1;
    }
}

// The first call sends the displays away and starts the music's fade; the later ones wait 30
// frames, which is as long as the timer takes to fade out.
int HellMode::Close() {
    if (subState == 0) {
        SlideAway(menu, -160, 10);
        SlideAway(items[0], -160, 10);
        SlideAway(items[1], -160, 10);
        SlideAway(cursor, -160, 10);
        SlideAway(banner, -180, 10);
        if (Task* t = TASK_Resolve(timer)) {
            // Stops the colour loop and a fade-in that may still be running, so that the fade-out
            // in list 0 starts right away.
            Exec_Clear(t, -1);
            Exec_AddBlend(t, 0, 64, kKeep, 0, 30);
            Exec_AddKill(t, 0);
        }
        DeleteTask(digits[0]);
        DeleteTask(digits[1]);
        DeleteTask(panel);
        for (TaskRef& r : markers)
            DeleteTask(r);
        Bgm_FadeOut(100);
        subState = 1;
        frames = 0;
        return 0;
    }
    if (frames < 30)
        return 0;
    state = HELL_END;
    subState = 0;
    return 1;
}

int HellMode::End() {
    // The letters draw from the sprite file, so they have to go before it is freed below.
    for (TaskRef& r : letters)
        DeleteTask(r);
    Bat_End();
    SaveRecords();
    if (sprFile >= 0)
        Spr_Free(sprFile, 1);
    sprFile = -1;
    Grp_ReleaseResources(kEffectSet, kEffectMove);
    Se_Release(kWinSe);
    Se_Release(kSe2);
    Config.difficulty = keptDifficulty;
    return 2;
}
