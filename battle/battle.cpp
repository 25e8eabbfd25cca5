#include "battle/battle.h"

#include "platform/io/debug.h"

// The battle engine is not built yet: its entries hold nothing, and its two
// modes leave at once.

BattleWorldState BattleWorld = {0, 0, -1};
BattleReadyMode BattleReady;
ScenarioBattleMode ScenarioBattle;

void Dbg_Init() {}
void Dbg_Update() {}
void Dbg_Release() {}
void Dbg_ReleaseSurface() {}

void Bat_InitScriptState() {}
void Bat_InitWorld() {}
void Bat_Release() {}
void Bat_ResetExpRecords() {
    // The battle keeps no experience records yet.
    Sys_DebugPrint("not built yet: Bat_ResetExpRecords");
}
void Bat_CheckEvents(int32_t, uint32_t, int32_t) {}
void Bat_UpdateObjects() {}
void Eft_StreamUpdate() {}
void Bat_UpdateBrightness() {}
void Bat_UpdateZoom() {}
void Bat_UpdateSpeed() {}

void MAP_Init() {}
void MAP_Update() {}

void SCR_PollWait() {}
void SCR_Suspend() {}
void SCR_Resume() {}

int BattleReadyMode::Frame() {
    return 2;
}
int ScenarioBattleMode::Frame() {
    return 2;
}
