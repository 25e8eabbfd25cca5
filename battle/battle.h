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
// - the debug overlay's toggles (those of the sprite engine's hook).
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
class BattleReadyMode : public ModeObject {
public:
    BattleReadyMode() : ModeObject(GM_BATTLE_READY) {}
    int Frame() override;
};
class ScenarioBattleMode : public ModeObject {
public:
    ScenarioBattleMode() : ModeObject(GM_BATTLE) {}
    int Frame() override;
    // GameMode = GM_BATTLE, then the set-up state (command 96).
    void Start();
};
extern BattleReadyMode BattleReady;
extern ScenarioBattleMode ScenarioBattle;
