// The battle engine: the entries that the shell calls at start-up, in the
// battle frame and at shutdown, and the scenario battle's two modes.
#pragma once

#include <cstdint>

#include "platform/io/gamestate.h"

// The battle world: the parts the shell reads and writes.
struct BattleWorldState {
    uint32_t frameCounter;
    uint32_t battleClock;
    int32_t iconSprSlot;  // the actors' icon sprite file, -1 none
};
extern BattleWorldState BattleWorld;

void Dbg_Init();
void Dbg_Update();
void Dbg_Release();
void Dbg_ReleaseSurface();

void Bat_InitScriptState();
void Bat_InitWorld();
void Bat_Release();
// The seven experience records back to level 0 (the title does this for a
// new game).
void Bat_ResetExpRecords();
void Bat_CheckEvents(int32_t kind, uint32_t clock, int32_t flag);
void Bat_UpdateObjects();
void Eft_StreamUpdate();
void Bat_UpdateBrightness();
void Bat_UpdateZoom();
void Bat_UpdateSpeed();

void MAP_Init();
void MAP_Update();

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
};
extern BattleReadyMode BattleReady;
extern ScenarioBattleMode ScenarioBattle;
