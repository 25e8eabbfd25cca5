#include "battle/phases.h"

// Every entry does nothing and gives the neutral value (see the header).

void Cmd_ReadInput(Task*) {}
void Cmd_FreeMoveTick(Task*) {}
void Cmd_FreeMoveUpdate(Task*) {}
void Cmd_ChooseMove(Task*) {}
int Cmd_FreeMoveVelocity(Task*, int32_t*, int32_t*) {
    return 0;
}

void FreeMove_Select(Task*, int32_t) {}
void Cmd_Select(Task*, int32_t) {}
void Attack_Select(Task*, int32_t) {}
void Reaction_Select(Task*, const int32_t*) {}

void Hit_Update(Task*) {}
void Meka_ApplyPendingHit(Task*) {}
void Hit_Probe(Task*, int32_t) {}
int Reaction_EndGravity(Task*, int32_t*, int32_t*, int32_t*) {
    return 0;
}

int32_t Flag_RunHandlers(Task*) {
    return 0;
}
int32_t Chg_Run(Task*, int32_t, int32_t, int32_t, int32_t) {
    return 0;
}

void Launch_AllocChannels(Task*) {}
void Launch_FreeChannels(Task*) {}
void Launch_RotateAll(Task*) {}
void Launch_UpdateAll(Task*) {}
void Launch_DetachChild(Task*) {}
Task* Launch_LastShot(Task*) {
    return nullptr;
}
Task* Launch_PrevShot(Task*) {
    return nullptr;
}
Task* Launch_NextShot(Task*) {
    return nullptr;
}

void Cpu_ClearWork(int32_t) {}
void Cpu_ResetCombo(int32_t) {}
void Cpu_Step(int32_t) {}

void Meka_AlgCheck(Task*) {}

void Gauge_Remove(Task*) {}
void Gauge_SetTrailDelay(Task*, int32_t) {}
void Gauge_ConsumeDamage(Task*, int32_t) {}
void Gauge_KillWazaGauges(GaugePair*) {}

void sECNT_Update() {}
void sECNT_SkipToNextWave() {}

void Fx_SetSpeedLines(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}

void Bat_LoadParts() {}
void Bat_FreeParts() {}
void Gauge_Create(Task*, int32_t) {}
Task* ComboDisplay_Create(int32_t, int32_t) {
    return nullptr;
}
void ComboDisplay_Delete(Task*) {}
void Hud_CreateExpGauge(int32_t, int32_t) {}
void Hud_KillExpGauge() {}

void Bat_SetPlayerMeka(int32_t, int32_t) {}
void Fx_LinesOff() {}
void Eft_StopAll() {}
void sECNT_Clear() {}

void sMap_Scroll_RockZure(int32_t) {}
int32_t Bat_VoiceOption() {
    return 1;
}
int32_t Bat_ScriptVoiceSwitch() {
    return 0;
}

void Fx_SetFocusLines(int32_t, int32_t, int32_t) {}
int32_t Bat_ScriptContactSwitch() {
    return 1;
}
