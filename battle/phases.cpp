#include "battle/phases.h"

#include "battle/motion.h"
#include "engine/task.h"

// Every entry does nothing and gives the neutral value (see the header).

void SCR_NotifyHit() {}
int32_t Bat_ScriptHitSwitch() {
    return 0;
}
int32_t Bat_CheckEventsResult(int32_t, int32_t, int32_t) {
    return 0;
}
void Gauge_SetDamage(Task*, int32_t, int32_t) {}
void Gauge_ShowDamage(Task*, int32_t, int32_t) {}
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
void Meka_AlgInput(Task*) {}
int Meka_AlgAllowsChange(Task*, int32_t, int32_t) {
    return 0;
}
void Motion_TickChannels(Task*, int32_t) {}
int32_t Motion_TotalSpeed(Task*) {
    return 0;
}
int32_t Hit_GetCount(Task*, int32_t) {
    return 0;
}
int32_t Hit_ReactionCounter(Task*) {
    return 0;
}
int Hit_WallHitByte(Task*) {
    return 0;
}
int Cmd_FreeMoveVelocity(Task*, int32_t*, int32_t*) {
    return 0;
}
int32_t Bat_ScriptContactSwitch() {
    return 1;
}
void Link_SetLaunchOffsets(Task*, int32_t, int32_t, int32_t, int32_t) {}
int Link_HasPoint(const Task*) {
    return 0;
}
void Cmd_SetNoCpuInput(Task*) {}
void FreeMove_SetInactive(Task*) {}
Task* Link_StartLaunch(Task* task, int32_t kind, int32_t point, const LinkPoint*, int32_t* x,
                       int32_t* y) {
    Target_GetPointXY(task, kind, point, x, y);
    return nullptr;
}
