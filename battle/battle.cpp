/*
 * Runs the scenario battle as small state machines, one Frame call for each game frame. Frame
 * repeats Step while it returns 1, meaning the state changed and the new one should act at once; 0
 * lets the battle frame run, and 2 ends the battle without another frame. Fighting goes on until
 * Bat_CheckBattleEnd, driven by the shared end countdown, agrees that everything has settled.
 */
#include "battle/battle.h"

#include <string>

#include "battle/effstream.h"
#include "battle/frames.h"
#include "battle/meka.h"
#include "battle/object.h"
#include "battle/scenario.h"
#include "battle/scriptstate.h"
#include "battle/spawner.h"
#include "engine/sprobj.h"
#include "engine/task.h"
#include "platform/host/host.h"
#include "platform/input/input.h"

// The scenario battle's two modes and what the camera reads of the actors
// and objects (the scenario functions are battle/scenario.cpp).

BattleReadyMode BattleReady;
ScenarioBattleMode ScenarioBattle;

int32_t Meka_ForcedFacing(const Task* task) {
    const MekaSlot* s = Meka_SlotOf(task);
    return s ? s->alg.forcedFacing : FACING_NONE;
}

int32_t Bat_ObjDirection(const Task* task) {
    const BattleObject* o = Bat_Obj(task);
    return o ? o->facing : 0;
}

// ---------------------------------------------------------------------------
// The scenario battle's modes.

uint32_t (*Bat_GetMouseButtons)() = nullptr;

namespace {

constexpr uint32_t kMouseRightPressed = 0x8;
constexpr int32_t kRevivePending = 500;

Task* SlotTask(const MekaSlot& s) {
    // An unused slot gives null, which the callers pass on to Bat_Obj, testing only its result.
    return s.inUse ? TASK_Resolve(s.task) : nullptr;
}

// Every actor stands as it faces now: the rotations, the movement angle,
// the first direction value and the pattern runner's angle follow the
// current facing.
void SettleOrientations() {
    for (MekaSlot& s : MekaSlots) {
        BattleObject* o = Bat_Obj(SlotTask(s));
        if (!o)
            continue;
        // facing256 is in 256ths, so 23040 gives 90 in the fields that hold whole units.
        const int32_t v = o->facing256;
        o->mot.facing.current = v;
        o->mot.facing.target = v;
        o->mot.facing.wanted = v / 256;
        o->moveAngle = v / 256;
        o->dirFirst[0] = v / 256;
        s.alg.angle = v / 256;
    }
}

bool PlayerLost() {
    // A player without an object counts as lost.
    const BattleObject* o = Bat_Obj(Bat_PlayerTask());
    return !o || (o->state & OBJ_DEFEATED);
}

}  // namespace

int32_t ReturnZero() {
    return 0;
}

// A countdown of 0 or less means no end is pending. From 3, two calls only count down and the
// third makes the checks; whenever something is unfinished the countdown goes back to 1, so the
// checks repeat on the next call.
int Bat_CheckBattleEnd() {
    int32_t& c = BattleWorld.endCountdown;
    if (c <= 0)
        return 0;
    if (--c > 0)
        return 0;
    if (!Bat_NoExpOrbs()) {
        c = 1;
        return 0;
    }
    SettleOrientations();
    // Tested before the revival below, which would otherwise clear the player's defeated flag.
    if (PlayerLost())
        return 1;
    bool over = true;
    for (MekaSlot& s : MekaSlots) {
        BattleObject* o = Bat_Obj(SlotTask(s));
        if (!o || (s.side != 0 && s.side != 1) || o->suspend != 0)
            continue;
        if (o->state & OBJ_DEFEATED) {
            // Clearing the flag makes the revival happen once: later passes only wait for the
            // pending 500 to be used up.
            o->state &= ~uint32_t(OBJ_DEFEATED);
            s.finishing = 0;
            o->life[0].pending = kRevivePending;
        }
        if (o->life[0].pending > 0)
            over = false;
    }
    if (!over) {
        c = 1;
        return 0;
    }
    return 1;
}

// GM_BATTLE_READY.

int32_t BattleReadyMode::Step() {
    // The first call resets the counter and asks for another step, which then returns 0.
    if (state == 0) {
        frames = 0;
        state = 1;
        return 1;
    }
    return ReturnZero();
}

int BattleReadyMode::Frame() {
    while (Step() == 1) {
    }
    frames++;
    App_RunBattleFrame();
    return 0;
}

// GM_BATTLE.

void ScenarioBattleMode::Start() {
    App_SetGameMode(GM_BATTLE);
    state = 1;
}

int32_t ScenarioBattleMode::SetUp() {
    Bat_SetupRound();
    MAP_SetQuakeDecay(2048, 2048);
    sMap_Scroll_RockZure(BattleWorld.playerSlot, 15, 0);
    sMap_ScrollSpeed(32, 32, 32);
    SCR_SlowMotion(1, 100, 100);
    const int32_t hud = BattleWorld.hudFlag ? 1 : 0;
    Bat_Begin(hud, hud, hud, hud, hud);
    Host_Trace("battle", "fight " + std::to_string(hud));
    App_SetGameMode(GM_BATTLE);
    frames = 0;
    state = 2;
    return 1;
}

int32_t ScenarioBattleMode::Fight() {
    const uint32_t mouse = Bat_GetMouseButtons ? Bat_GetMouseButtons() : 0;
    // State 3 goes straight back to 2 and lets the frame run, so the end countdown does not
    // advance in that frame.
    if ((GameInput.pressed & BTN_ESCAPE) || (mouse & kMouseRightPressed)) {
        state = 3;
        return 1;
    }
    if (!Bat_CheckBattleEnd())
        return 0;
    Host_Trace("battle", std::string("end ") + (PlayerLost() ? "lose" : "win") + " event " +
                             std::to_string(BatScript.firedEvent) + " clock " +
                             std::to_string(BattleWorld.battleClock));
    state = 4;
    return 1;
}

int32_t ScenarioBattleMode::Step() {
    switch (state) {
        case 1:
            return SetUp();
        case 2:
            return Fight();
        case 3:
            state = 2;
            return 0;
        case 4:
            Bat_End();
            state = 0;
            return 2;
        default:
            return ReturnZero();
    }
}

int ScenarioBattleMode::Frame() {
    int32_t r;
    while ((r = Step()) == 1) {
    }
    // Leaves before the frame is counted or run, because Bat_End has already been called.
    if (r == 2)
        return 2;
    frames++;
    App_RunBattleFrame();
    return r;
}
