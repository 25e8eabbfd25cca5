// The battle engine: the entries that the shell calls at start-up, in the
// battle frame and at shutdown, and the scenario battle's two modes.
#pragma once

#include <cstdint>

#include "battle/camera.h"
#include "battle/map.h"
#include "battle/world.h"
#include "platform/io/gamestate.h"

struct Task;

void Dbg_Init();
void Dbg_Update();
void Dbg_Release();
void Dbg_ReleaseSurface();

void Bat_InitScriptState();
void Bat_Release();
void Bat_UpdateObjects();

// Entries that the camera and the scenario reach:
// - the scenario's map load: MAP_Load(map); on success the scroll area,
//   MAP_OpenView(0, 0, 640, 480, 1000, view value) and quake decay 2048,
//   2048 (the scenario's other map commands come with the battle
//   functions); 1 loaded, 0 not;
// - the player's actor's task (the battle world's player slot; null: none);
// - an actor's forced facing (-999 none: the staging's facing is not kept
//   yet) and a battle object's facing in degrees;
// - zoom request slot n (0 to 5) of the battle world's zoom controller
//   (null outside 0..5);
// - the debug overlay's toggles (battle/debug.h).
int sMap_Load(int32_t map, int32_t viewValue, int32_t area);
Task* Bat_PlayerTask();
int32_t Meka_ForcedFacing(const Task* task);
int32_t Bat_ObjDirection(const Task* task);
ZoomSlot* Bat_ZoomSlot(int32_t n);
int Dbg_IsOn(int32_t toggle);

// Script waits and the scenario's suspend / resume.
void SCR_PollWait();
void SCR_Suspend();
void SCR_Resume();

// The scenario battle's modes (GM_BATTLE_READY and GM_BATTLE).
//
// GM_BATTLE_READY stages a battle: the battle world runs while the script
// goes on. Its object resets once, when first dispatched (frame counter 0,
// state 1), and idles after that; every frame runs the battle frame.
//
// GM_BATTLE is the fight, with the script stopped: state 1 sets up the
// round (Bat_SetupRound, quake decay 2048, the camera locked on the
// player's actor with look-ahead 15, scroll speed 32, 32, 32, the script's
// slow motion set back, Bat_Begin by the HUD flag), state 2 tests for the
// end every frame, state 3 is the one frame the escape button or a right
// click skips the end test for, state 4 ends the HUD and hands control back
// (Frame returns 2, the mode stays GM_BATTLE), state 0 idles while the
// battle frame goes on until the script releases the battle.
//
// Trace: "battle fight HUD" (HUD the flag, 0 or 1) at the set-up, "battle
// end win|lose event E clock C" when the end test finishes the fight (lose
// when the player's actor is missing or defeated; E the fired battle event,
// -1 none; C the battle clock).
class BattleReadyMode : public ModeObject {
public:
    BattleReadyMode() : ModeObject(GM_BATTLE_READY) {}
    int Frame() override;
    int32_t Step();
};
class ScenarioBattleMode : public ModeObject {
public:
    ScenarioBattleMode() : ModeObject(GM_BATTLE) {}
    // GameMode = GM_BATTLE, state 1 (script command 96).
    void Start();
    int Frame() override;
    int32_t Step();
    int32_t SetUp();
    int32_t Fight();
};
extern BattleReadyMode BattleReady;
extern ScenarioBattleMode ScenarioBattle;

// The idle handler of the modes; also script commands 127 and 129. 0.
int32_t ReturnZero();

// The end test of the scenario battle, run each fight frame: 1 when the
// battle is over. It counts the battle world's end countdown down; at 0 it
// waits while an experience orb is still about (countdown 1), settles every
// actor's orientation, ends at once when the player's actor is missing or
// defeated, and otherwise revives the defeated actors of sides 0 and 1
// (500 pending recovery) and waits (countdown 1) until no actor of those
// sides has recovery pending.
int Bat_CheckBattleEnd();

// What the fight reads of the adventure above: its mouse buttons (bit 0x8
// the right button pressed this frame; null: none). Filled at start-up.
extern uint32_t (*Bat_GetMouseButtons)();
