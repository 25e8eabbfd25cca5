/*
 * Carries out the scenario script's battle commands: starting, pausing and releasing a battle,
 * placing actors and effects, and steering the camera. Script ids are turned into slots first, and
 * SCR_PLAYER_ID stands for whichever slot BattleWorld.playerSlot names at that moment. Where a map
 * y is needed, the script's height is subtracted from BattleMap.groundLine. Commands that hand
 * control to a fight or a battle mode suspend the script through the wait hooks, and SCR_Resume
 * lets it go on. Loads of move sets are counted in BatScript.loadCount, so each Meka_Load needs
 * its own Meka_Release unless -1 drops them all.
 */
#include "battle/scenario.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "battle/battle.h"
#include "battle/camera.h"
#include "battle/effstream.h"
#include "battle/meka.h"
#include "battle/motion.h"
#include "battle/object.h"
#include "battle/phases.h"
#include "battle/world.h"
#include "engine/moveset.h"
#include "engine/se.h"
#include "engine/sprobj.h"
#include "engine/task.h"
#include "platform/host/host.h"
#include "platform/io/debug.h"
#include "platform/io/gamestate.h"

// Both hooks may be null: SCR_Suspend needs only the setter, while SCR_Resume does nothing unless
// both are there.
uint32_t (*Bat_GetScriptWait)() = nullptr;
void (*Bat_SetScriptWait)(uint32_t value) = nullptr;
ScenarioModeHooks SCR_Modes;

namespace {

// The common effects that every battle keeps loaded, and its two sounds.
constexpr int32_t kEffectSet = 3;
// Bat_Start loads from these lists and Bat_Release frees from them, so an entry added here stays
// balanced without a change to either.
constexpr int32_t kEffectMoves[] = {9, 5, 11, 12, 7, 30, 31, 32, 29};
constexpr int32_t kBattleSes[] = {228, 32};

bool InSlotRange(int32_t slot) {
    return slot >= 0 && slot < MEKA_SLOTS;
}
bool InSetRange(int32_t set) {
    return set >= 0 && set < BATTLE_SETS;
}

// The live actor an id names, or null.
Task* IdTask(int32_t id) {
    return Meka_SlotTask(SCR_MekaId(id));
}

SpriteObject* MainSprite(Task* task) {
    return task ? SprObj_Get(TASK_MainSprite(task)) : nullptr;
}

// In these modes Meka_Place leaves the selected character records alone when it places a player.
bool KeepsCharRecords(int32_t mode) {
    switch (mode) {
        case GM_SURVIVAL:
        case GM_TRIAL_ROUNDS:
        case GM_TIMEATTACK:
        case GM_TRIAL_TEAM:
        case GM_TRIAL_SOLO:
        case GM_TRIAL_PAIR:
        case GM_HELL:
            return true;
        default:
            return false;
    }
}

// The companion sets that come and go with a set.
int32_t Companions(int32_t set, int32_t out[2]) {
    // Sets 10 and 23 share 11 and 12, which is why companions go through the load count too: with
    // both loaded, 11 stands at 2 and survives the release of one. No companion has companions
    // itself, so the recursion in Meka_Load and Meka_Release ends after one level. With a result
    // of 0, out is left unwritten.
    if (set == 10 || set == 23) {
        out[0] = 11;
        out[1] = 12;
        return 2;
    }
    if (set == 14) {
        out[0] = 15;
        out[1] = 16;
        return 2;
    }
    return 0;
}

// Moves an actor between sides, keeping the per-side counts in step.
void SetSide(MekaSlot& s, int32_t side) {
    // Returning early on an unchanged side avoids needless count changes. Sides outside 0 to 2 are
    // stored but not counted.
    if (s.side == side)
        return;
    if (s.side >= 0 && s.side < 3)
        BattleWorld.sideCount[s.side]--;
    s.side = side;
    if (side >= 0 && side < 3)
        BattleWorld.sideCount[side]++;
}

void SetVisible(Task* task, int32_t visible) {
    if (SpriteObject* so = MainSprite(task))
        so->visible = visible ? 1 : 0;
}

// Undoes op 2 of Bat_SetPlayerMeka: the actor runs and shows again. The callers set side and cpu
// first, so the gauge is bound to an actor already in its new role.
void Release(Task* task) {
    if (BattleObject* o = Bat_Obj(task))
        o->suspend = 0;
    SetVisible(task, 1);
    Meka_BindGauge(task);
}

}  // namespace

// ---------------------------------------------------------------------------
// The script's stop and go, ids.

void SCR_Suspend() {
    if (Bat_SetScriptWait)
        Bat_SetScriptWait(1);
}

// Only a wait value of 1, the one SCR_Suspend writes, is moved on to 2. A resume with no suspend
// before it leaves the value as it is.
void SCR_Resume() {
    if (Bat_GetScriptWait && Bat_SetScriptWait && Bat_GetScriptWait() == 1)
        Bat_SetScriptWait(2);
}

// Does no range check, and the result is -1 when there is no player, so callers must check the
// slot or its task.
int32_t SCR_MekaId(int32_t id) {
    return id == SCR_PLAYER_ID ? BattleWorld.playerSlot : id;
}

int32_t SCR_LiveSlot(int32_t id) {
    const int32_t slot = SCR_MekaId(id);
    return Meka_SlotTask(slot) ? slot : -1;
}

// Op 0 makes the actor the player, op 1 hands it to the CPU on side 1, and op 2 suspends and hides
// it. Returns 0 outside the two battle modes or when no live actor on side 0 or 1 uses the set; an
// unknown op changes nothing but still gives 1. With several matches the lowest slot wins.
int32_t Bat_SetPlayerMeka(int32_t set, int32_t op) {
    if (GameMode != GM_BATTLE_READY && GameMode != GM_BATTLE)
        return 0;
    int32_t found = -1;
    for (int32_t i = 0; i < MEKA_SLOTS && found < 0; ++i) {
        const MekaSlot& s = MekaSlots[i];
        if (s.inUse && (s.side == 0 || s.side == 1) && s.set == set && Meka_SlotTask(i))
            found = i;
    }
    if (found < 0)
        return 0;
    MekaSlot& s = MekaSlots[found];
    Task* task = Meka_SlotTask(found);
    switch (op) {
        case 0: {
            const int32_t p = BattleWorld.playerSlot;
            // The old player steps down before playerSlot is overwritten. If the chosen actor is
            // already the player, it goes to side 1 here and back to side 0 below, so the side
            // counts end where they began. An old player on side 2 keeps its side.
            if (Task* old = Meka_SlotTask(p); old && MekaSlots[p].side != 2) {
                SetSide(MekaSlots[p], 1);
                MekaSlots[p].cpu = 1;
                Meka_BindGauge(old);
            }
            BattleWorld.playerSlot = found;
            BattleWorld.playerSet = set;
            Bat_SelectCharRecords(set);
            SetSide(s, 0);
            s.cpu = 0;
            Release(task);
            break;
        }
        case 1:
            SetSide(s, 1);
            s.cpu = 1;
            Release(task);
            // Only the actor that held the player's control clears it; -1 then means no player.
            if (BattleWorld.playerSlot == found) {
                BattleWorld.playerSlot = -1;
                BattleWorld.playerSet = -1;
            }
            break;
        case 2:
            // Side, cpu and playerSlot stay as they are, so the actor can still be found by its
            // set and brought back with op 0 or 1.
            if (BattleObject* o = Bat_Obj(task))
                o->suspend = 1;
            SetVisible(task, 0);
            break;
        default:
            break;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Start, run, pause, release.

void Bat_Start() {
    Sys_DebugPrint("========================================================= Start");
    Meka_LogCounts();
    Host_Trace("battle", "start");
    for (int32_t move : kEffectMoves)
        Grp_LoadResources(kEffectSet, move, -333, -333);
    for (int32_t se : kBattleSes)
        Se_Load(se);
    Bat_ResetSpeed();
    Bat_ResetBrightness();
    Bat_ResetZoom();
    BatScript.display = BAT_DISPLAY_ON;
    // Both pointers aim into BattleWorld's own arrays, so they own nothing and must not be freed.
    BattleWorld.curExp = &BattleWorld.exp[0];
    BattleWorld.curCombo = &BattleWorld.combo[0];
    Eft_StreamClear();
    // From here on Bat_SetPlayerMeka accepts commands, and SCR_BattlePause follows its staging
    // rule.
    App_SetGameMode(GM_BATTLE_READY);
}

// Tears down users before what they use: battle tasks and effect streams, then the actors, then
// their move sets, then the map. Meka_Release reads loadCount, so it comes before
// Bat_InitScriptState sets up the script state.
void Bat_Release() {
    Sys_DebugPrint("■Bat_Release 1");
    TASK_DeleteBattle();
    Sys_DebugPrint("■Bat_Release 2");
    Eft_StreamStop(-1);
    Sys_DebugPrint("■Bat_Release 3");
    Meka_Remove(-1);
    Sys_DebugPrint("■Bat_Release 4");
    Meka_Release(-1);
    Sys_DebugPrint("■Bat_Release 5");
    sMap_Release();
    Sys_DebugPrint("■Bat_Release 6");
    Bat_InitScriptState();
    Sys_DebugPrint("■Bat_Release 7");
    for (int32_t move : kEffectMoves)
        Grp_ReleaseResources(kEffectSet, move);
    for (int32_t se : kBattleSes)
        Se_Release(se);
    Sys_DebugPrint("■Bat_Release 8");
    App_SetGameMode(GM_ADVENTURE);
    // Set after Bat_InitScriptState, so this display value is the one that stays.
    BatScript.display = BAT_DISPLAY_NONE;
    Meka_LogCounts();
    Sys_DebugPrint("========================================================= End");
    Host_Trace("battle", "release");
}

// Any nonzero hud counts as 1. The script is suspended after Start returns and goes on when
// SCR_BattleReady, or a pause during the fight, resumes it.
void SCR_BattleRun(int32_t hud) {
    BattleWorld.hudFlag = hud ? 1 : 0;
    ScenarioBattle.Start();
    SCR_Suspend();
}

void SCR_BattleReady() {
    Bat_Reset(1);
    App_SetGameMode(GM_BATTLE_READY);
    SCR_Resume();
    if (Bat_SetSystemState)
        Bat_SetSystemState(1);
}

// Pass exactly 0 or 1: during a fight the script is let go only when on equals 1, while the
// display state takes any nonzero value as paused.
void SCR_BattlePause(int32_t on) {
    Bat_SetPause(on);
    // Staging stops the script while paused; a paused fight lets it run,
    // and the fight resumed stops it again until the battle ends.
    const bool go = GameMode == GM_BATTLE_READY ? on == 0 : on == 1;
    // In staging, 1 suspends the script and 0 resumes it; in a fight it is the other way round.
    if (go)
        SCR_Resume();
    else
        SCR_Suspend();
    BatScript.display = on ? BAT_DISPLAY_PAUSED : BAT_DISPLAY_ON;
}

// ---------------------------------------------------------------------------
// Switches, clock and counters.

void SCR_SetContact(int32_t on) {
    BatScript.contact = on ? 1 : 0;
}
void SCR_SetHit(int32_t on) {
    BatScript.hit = on ? 1 : 0;
}
void SCR_SetVoice(int32_t on) {
    BatScript.voice = on ? 1 : 0;
}
void SCR_SetSe(int32_t on) {
    BatScript.se = on ? 1 : 0;
}

void SCR_ResetClock() {
    BattleWorld.battleClock = 0;
}

int32_t SCR_GetClock(int32_t which) {
    // Nonzero picks the clock that SCR_ResetClock sets to zero; 0 picks the frame counter, which
    // that reset does not touch.
    return int32_t(which ? BattleWorld.battleClock : BattleWorld.frameCounter);
}

int32_t SCR_GetMekaKills(int32_t id) {
    const int32_t slot = SCR_MekaId(id);
    // Only the range is checked, not whether an actor lives there, so the slot's count is read as
    // it stands. With no player the slot is -1 and the result 0.
    return InSlotRange(slot) ? MekaSlots[slot].kills : 0;
}

int32_t SCR_GetResultByte() {
    return 0;
}

// ---------------------------------------------------------------------------
// The battle modes.

int32_t SCR_ModeCommand(ScenarioModeEntry entry) {
    // Indexed by the entry's position in ScenarioModeEntry, so both must keep the same order;
    // entry 1, for example, gives 111. An entry added to the enum without a number here would read
    // 0, not -1.
    static const int32_t kCommands[SCRMODE_COUNT] = {107, 111, 112, 114, 115, 116, 118,
                                                     119, 121, 122, 123, 124, 125, 126,
                                                     128, 130, 131, 132, 133};
    return entry >= 0 && entry < SCRMODE_COUNT ? kCommands[entry] : -1;
}

void SCR_OpenMode(ScenarioModeEntry entry, const int32_t* args) {
    if (entry < 0 || entry >= SCRMODE_COUNT)
        return;
    // Leaves before the suspend, since no mode would run that could resume the script.
    if (!SCR_Modes.start[entry]) {
        Sys_DebugPrint("not built yet: battle mode %d", SCR_ModeCommand(entry));
        return;
    }
    // Suspending first lets a mode that finishes inside its start call resume the script;
    // afterwards, the suspend would undo that resume.
    SCR_Suspend();
    SCR_Modes.start[entry](args);
}

int32_t SCR_ChrSelResult(int32_t i) {
    return SCR_Modes.chrSelResult ? SCR_Modes.chrSelResult(0, i) : -1;
}
int32_t SCR_ChrSelResult2(int32_t i) {
    return SCR_Modes.chrSelResult ? SCR_Modes.chrSelResult(1, i) : -1;
}
void SCR_ChrSelSetEntry(int32_t list, int32_t id, int32_t value) {
    if (SCR_Modes.chrSelSetEntry)
        SCR_Modes.chrSelSetEntry(list, id, value);
}
int32_t SCR_StageSelResult() {
    return SCR_Modes.stageSelResult ? SCR_Modes.stageSelResult() : -1;
}
int32_t SCR_BlockingSelResult() {
    return SCR_Modes.blockingSelResult ? SCR_Modes.blockingSelResult() : -1;
}
// With no hook the result is 0, unlike the selection results above, which fall back to -1.
int32_t SCR_TrialRoundsResult() {
    return SCR_Modes.trialRoundsResult ? SCR_Modes.trialRoundsResult() : 0;
}

// ---------------------------------------------------------------------------
// Effects.

namespace {

// The parent slot of an effect: -998 none; -1 with the box when the id
// names no live actor.
int32_t EffectParent(int32_t parentId) {
    if (parentId == SCR_NO_PARENT)
        return EFT_NONE;
    const int32_t slot = SCR_MekaId(parentId);
    if (!Meka_SlotTask(slot)) {
        Sys_ErrorBox("Eft_Set Error 存在しないキャラＩＤ %d", slot);
        return -1;
    }
    return slot;
}

}  // namespace

// Creates the effect object and places it in its first step, returning 1 only when the move was
// accepted. An unknown parent ends the call before anything is created.
int32_t Eft_Set(int32_t set, int32_t move, int32_t x, int32_t height, int32_t parentId) {
    const int32_t parent = EffectParent(parentId);
    if (parent == -1)
        return 0;
    Task* effect = Bat_ObjCreate(TASK_EFFECT);
    if (!effect)
        return 0;
    // Taken before placing, because the first step may delete the task and leave the raw pointer
    // dangling; the reference can still be resolved afterwards.
    const TaskRef ref = TASK_Ref(effect);
    // With the ground line at 400, a height of 50 gives y 350. The 64-bit subtraction keeps
    // extreme script values from overflowing.
    const int32_t y = int32_t(int64_t(BattleMap.groundLine) - height);
    const int placed = Bat_ObjPlace(effect, parent == EFT_NONE ? nullptr : Meka_SlotTask(parent),
                                    set, move, 0, x, y, 0);
    // A refused move leaves the object to delete; a move that ended at its
    // first step has deleted it already.
    if (!placed) {
        if (Task* t = TASK_Resolve(ref))
            TASK_Delete(t);
        return 0;
    }
    return 1;
}

void Eft_RemoveAll() {
    TASK_DeleteBattle();
}

void Eft_StreamSet(int32_t stream, int32_t set, int32_t move, int32_t count, int32_t interval,
                   int32_t parentId) {
    const int32_t parent = EffectParent(parentId);
    // A bad parent id leaves the stream as it was.
    if (parent == -1)
        return;
    Eft_StreamStart(stream, set, move, count, interval, parent);
}

void Eft_StreamStopCmd(int32_t stream) {
    Eft_StreamStop(stream);
}
// The height is handed over as it is, without the conversion to a map y that Eft_Set does.
void Eft_StreamMoveCmd(int32_t stream, int32_t x, int32_t height) {
    Eft_StreamMove(stream, x, height);
}
void Eft_StreamFollowCmd(int32_t stream, int32_t id) {
    Eft_StreamFollow(stream, SCR_MekaId(id));
}
void Eft_StreamScatterCmd(int32_t stream, int32_t radius) {
    Eft_StreamScatter(stream, radius);
}

// ---------------------------------------------------------------------------
// Map and camera.

int sMap_Load(int32_t map, int32_t viewValue, int32_t area) {
    // A failed load returns before the scroll area, the view and the battle tasks are touched.
    if (!MAP_Load(map))
        return 0;
    MAP_SetScrollArea(area);
    MAP_OpenView(0, 0, 640, 480, 1000, viewValue);
    MAP_SetQuakeDecay(2048, 2048);
    // The listed modes keep their battle tasks across a map change; all others delete them. This
    // list lacks GM_TRIAL_SOLO, which KeepsCharRecords has, so one cannot stand in for the other.
    switch (GameMode) {
        case GM_SURVIVAL:
        case GM_TRIAL_ROUNDS:
        case GM_TIMEATTACK:
        case GM_TRIAL_TEAM:
        case GM_TRIAL_PAIR:
        case GM_HELL:
            break;
        default:
            TASK_DeleteBattle();
            break;
    }
    return 1;
}

void sMap_Release() {
    MAP_Release();
}

void sMap_Scroll(int32_t x, int32_t height) {
    int32_t fx = x, fy = 0;
    // With both values kept, the jump goes to the current focus point; with only one kept, that
    // axis stays at the camera's present position.
    if (x == SCR_KEEP && height == SCR_KEEP) {
        MAP_GetFocus(&fx, &fy);
    } else {
        if (x == SCR_KEEP)
            fx = BattleMap.camX;
        fy = height == SCR_KEEP ? BattleMap.camY : int32_t(int64_t(BattleMap.groundLine) - height);
    }
    MAP_JumpTo(fx, fy);
}

// Sets an absolute zoom at once: the map's zoom, the stored zoom value and a zero-frame change all
// get the same number, so no older value is left to pull it back.
void sMap_Zoom(int32_t zoom) {
    BattleMap.zoom = zoom;
    BattleWorld.zoom.head.value = zoom;
    MAP_ZoomByTime(5, zoom, zoom, 0);
}

// Here from and to are thousandths of the current zoom, not absolute values as in sMap_Zoom: at a
// zoom of 1500, a to of 2000 ends at 3000. Repeating the command therefore scales again from the
// new zoom.
void sMap_ZoomTo(int32_t frames, int32_t from, int32_t to) {
    const int64_t current = BattleMap.zoom > 0 ? BattleMap.zoom : BattleMap.baseZoom;
    auto scaled = [current](int32_t v) {
        // SCR_KEEP is a marker and must pass through unscaled.
        return v == SCR_KEEP ? SCR_KEEP : int32_t(int64_t(v) * current / 1000);
    };
    MAP_ZoomByTime(5, scaled(from), scaled(to), frames);
}

// The script gives amplitude and decay per axis, while the map calls take both amplitudes and then
// both decays. The decay set here replaces the 2048 from sMap_Load.
void sMap_Quake(int32_t xAmplitude, int32_t xDecay, int32_t yAmplitude, int32_t yDecay) {
    MAP_Quake(xAmplitude, yAmplitude);
    MAP_SetQuakeDecay(xDecay, yDecay);
}

void sMap_ScrollSpeed(int32_t speed, int32_t maximum, int32_t acceleration) {
    MAP_SetScrollSpeed(speed, maximum, acceleration);
}

void sMap_ScrollOffset(int32_t x, int32_t y) {
    MAP_SetFocusOffset(x, y);
}

void sMap_Scroll_Rock(int32_t id) {
    const int32_t slot = SCR_MekaId(id);
    Task* task = Meka_SlotTask(slot);
    // An id with no live actor reports an error and leaves the camera's focus as it was.
    if (!task) {
        Sys_ErrorBox("sMap_Scroll_Rock エラー  ID:%d のメカはセットされてない", slot);
        return;
    }
    MAP_SetFocusMeka(task);
}

void sMap_Scroll_RockZure(int32_t id, int32_t x, int32_t y) {
    const int32_t slot = SCR_MekaId(id);
    Task* task = Meka_SlotTask(slot);
    if (!task) {
        Sys_ErrorBox("sMap_Scroll_RockZure エラー  ID:%d のメカはセットされてない", slot);
        return;
    }
    MAP_SetFocusMekaAhead(task, x, y);
}

void sMap_ScrollTo(int32_t frames, int32_t x, int32_t height) {
    // SCR_KEEP has to be tested before the conversion, or subtracting it from the ground line
    // would turn it into an ordinary y.
    const int32_t y =
        height == SCR_KEEP ? SCR_KEEP : int32_t(int64_t(BattleMap.groundLine) - height);
    MAP_SetFocusPoint(x, y, frames);
}

void sMap_ScrollStop() {
    MAP_SetFocusFixed(SCR_KEEP, SCR_KEEP);
}

// ---------------------------------------------------------------------------
// Brightness and slow motion.

void SCR_BrightFade(int32_t frames, int32_t from, int32_t to) {
    // Slot 5 holds the script's fade. Values are stored in 1/256, so 50 becomes 12800, and a kept
    // from lets the fade begin at the slot's present value.
    BrightSlot& s = BattleWorld.bright.slots[5];
    s.mode = 1;
    if (from != SCR_KEEP)
        s.value = int32_t(int64_t(from) * 256);
    if (to != SCR_KEEP)
        s.target = int32_t(int64_t(to) * 256);
    // A frame count of 0 or less becomes 1.
    s.step = std::max(frames, 1);
}

void SCR_SlowMotion(int32_t frames, int32_t from, int32_t to) {
    SpeedSlot& s = BattleWorld.speed.slots[5];
    s.mode = 1;
    // The speed is capped at 51 before scaling, so 60 is stored as 13056 (51 * 256). There is no
    // lower limit here.
    if (from != SCR_KEEP)
        s.value = std::min(from, 51) * 256;
    if (to != SCR_KEEP)
        s.target = std::min(to, 51) * 256;
    s.step = std::max(frames, 1);
}

// ---------------------------------------------------------------------------
// Move sets and actors.

void SCR_LoadMoveSet(int32_t set, int32_t move) {
    // Goes straight to the resource calls without touching loadCount, so it is paired with
    // SCR_ReleaseMoveSet and not with Meka_Release.
    Grp_LoadResources(set, move, -333, -333);
}

void SCR_ReleaseMoveSet(int32_t set, int32_t move) {
    Grp_ReleaseResources(set, move);
}

// Loads the resources on the first call only, but counts each call, companions included. Loading
// set 10 twice leaves 10, 11 and 12 each at 2, with their resources loaded once.
void Meka_Load(int32_t set) {
    if (!InSetRange(set)) {
        Sys_DebugPrint("Meka_Load: move set %d is out of range; nothing loaded", set);
        return;
    }
    if (BatScript.loadCount[set] == 0)
        Meka_LoadRes(set);
    int32_t companions[2];
    for (int32_t i = 0, n = Companions(set, companions); i < n; ++i)
        Meka_Load(companions[i]);
    BatScript.loadCount[set]++;
}

void Meka_Release(int32_t set) {
    // Drops every loaded set whatever its count. Companions need no step of their own, because the
    // loop reaches them as sets.
    if (set == -1) {
        for (int32_t i = 0; i < BATTLE_SETS; ++i) {
            if (BatScript.loadCount[i] != 0) {
                Meka_FreeRes(i);
                BatScript.loadCount[i] = 0;
            }
        }
        return;
    }
    if (!InSetRange(set) || BatScript.loadCount[set] <= 0) {
        Sys_ErrorBox("Meka_Releaseエラー：ロードされてない番号(%d)を解放しようとした", set);
        return;
    }
    // The resources go with the last user: at a count of 2 this call only lowers it to 1.
    // Companions are released each time, matching how Meka_Load counted them.
    if (BatScript.loadCount[set] == 1)
        Meka_FreeRes(set);
    int32_t companions[2];
    for (int32_t i = 0, n = Companions(set, companions); i < n; ++i)
        Meka_Release(companions[i]);
    BatScript.loadCount[set]--;
}

// Places an actor in the slot and returns 1, or 0 if the slot or set is out of range or no actor
// could be made. Side 0 also makes it the player.
int32_t Meka_Place(int32_t id, int32_t set, int32_t side, int32_t cpu, int32_t x, int32_t height,
                   int32_t facingRight, int32_t baseLevel, int32_t scale, int32_t edgeKind,
                   int32_t finish, int32_t special, int32_t life) {
    const int32_t slot = SCR_MekaId(id);
    if (!InSlotRange(slot)) {
        Sys_ErrorBox("MEKA_Set Error!  id番号(%d)が不正です", slot);
        return 0;
    }
    if (!InSetRange(set)) {
        Sys_DebugPrint("Meka_Place: move set %d is out of range; no actor placed", set);
        return 0;
    }
    // The new player is entered before the set is loaded and the actor made, so the old values are
    // kept here to be put back if that fails.
    const int32_t oldSlot = BattleWorld.playerSlot, oldSet = BattleWorld.playerSet;
    if (side == 0) {
        BattleWorld.playerSet = set;
        BattleWorld.playerSlot = slot;
    }
    // This load counts like any other and stays even if placing fails, so a later Meka_Release has
    // to balance it.
    if (BatScript.loadCount[set] == 0)
        Meka_Load(set);
    // x is an offset from the chosen edge: with the edge at 200, an x of 50 places the actor at
    // 250.
    const int32_t px = int32_t(int64_t(MAP_GetEdgeX(edgeKind)) + x);
    const int32_t py = int32_t(int64_t(BattleMap.groundLine) - height);
    Task* task = MEKA_Set(side, slot, set, baseLevel, cpu, px, py, facingRight ? 0 : 180, scale,
                          -998, life, finish, special);
    if (!task) {
        // No actor: the player stays who it was.
        BattleWorld.playerSlot = oldSlot;
        BattleWorld.playerSet = oldSet;
        return 0;
    }
    if (side == 0 && !KeepsCharRecords(GameMode))
        Bat_SelectCharRecords(set);
    // Clears a forced facing that Meka_SetFacing may have left in the slot for an earlier actor.
    MekaSlots[slot].alg.forcedFacing = FACING_NONE;
    Meka_AlgClear(slot);
    // Traces the position the actor really has after placing; the requested one serves only when
    // the task has no position.
    const int32_t tx = task->position ? task->position->now.x : px;
    const int32_t ty = task->position ? task->position->now.y : py;
    Meka_TraceActor(slot, MekaSlots[slot].set, MekaSlots[slot].side, tx, ty);
    return 1;
}

void Meka_TraceActor(int32_t slot, int32_t set, int32_t side, int32_t x, int32_t y) {
    Host_Trace("actor", std::to_string(slot) + " set " + std::to_string(set) + " side " +
                            std::to_string(side) + " x " + std::to_string(x) + " y " +
                            std::to_string(y));
}

void Meka_Remove(int32_t id) {
    // Tested before the sign of the id, so that the player's id is never taken for one of the
    // group values below.
    if (id == SCR_PLAYER_ID) {
        // Without a player this names no actor (not "every actor").
        if (Task* t = Meka_SlotTask(BattleWorld.playerSlot))
            TASK_Delete(t);
        return;
    }
    if (id >= 0) {
        if (Task* t = Meka_SlotTask(id))
            TASK_Delete(t);
        return;
    }
    // Only negative ids get here: -1 removes every live actor, any other value only those on side
    // 2.
    for (int32_t i = 0; i < MEKA_SLOTS; ++i) {
        Task* t = Meka_SlotTask(i);
        if (t && (id == -1 || MekaSlots[i].side == 2))
            TASK_Delete(t);
    }
}

void Meka_SetPos(int32_t id, int32_t x, int32_t height, int32_t edgeKind) {
    Task* task = IdTask(id);
    if (!task)
        return;
    // As in Meka_Place, x counts from the chosen edge and height from the ground line.
    TASK_SetPosition(task, int32_t(int64_t(MAP_GetEdgeX(edgeKind)) + x),
                     int32_t(int64_t(BattleMap.groundLine) - height));
}

void Meka_SetMoveAngle(int32_t id, int32_t degrees) {
    BattleObject* o = Bat_Obj(IdTask(id));
    if (!o)
        return;
    // current and target are in 1/256 degree, wanted in whole degrees: 90 gives 23040, 90 and
    // 23040. Setting all three together leaves the channel no turn to finish; its speed is not
    // changed.
    MotionAngle& a = o->mot.ch[CH_VECTOR].angle;
    a.current = int32_t(int64_t(degrees) * 256);
    a.wanted = degrees;
    a.target = int32_t(int64_t(degrees) * 256);
}

void Meka_SetFacing(int32_t id, int32_t f) {
    const int32_t slot = SCR_MekaId(id);
    Task* task = Meka_SlotTask(slot);
    if (!task)
        return;
    // Keeping only lifts the forced facing; the actor is not turned.
    if (f == SCR_KEEP) {
        MekaSlots[slot].alg.forcedFacing = FACING_NONE;
        return;
    }
    const int32_t angle = f ? 0 : 180;
    // Stored in the slot as well as applied below, so the facing stays forced until SCR_KEEP or a
    // new placement clears it.
    MekaSlots[slot].alg.forcedFacing = angle;
    Meka_SetFacing(task, angle);
}

void Meka_SetVisible(int32_t id, int32_t visible) {
    SetVisible(IdTask(id), visible);
}

void Meka_Heal(int32_t id, int32_t percent) {
    // Adds to the pending amount at 10 units per percent, so 25 adds 250, and repeated calls add
    // up. The life itself is not changed here.
    if (BattleObject* o = Bat_Obj(IdTask(id)))
        o->life[0].pending = int32_t(int64_t(o->life[0].pending) + int64_t(percent) * 10);
}
