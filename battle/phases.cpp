#include "battle/phases.h"

#include "engine/task.h"

// Every entry does nothing and gives the neutral value (see the header).

void Cmd_ReadInput(Task*) {}
void Cmd_FreeMoveTick(Task*) {}
void Cmd_FreeMoveUpdate(Task*) {}
void Cmd_ChooseMove(Task*) {}

void FreeMove_Select(Task*, int32_t) {}
void Cmd_Select(Task*, int32_t) {}
void Link_Select(Task*, int32_t) {}
void Motion_Select(Task*, int32_t) {}
void Inertia_Select(Task*, int32_t) {}
void Collision_Select(Task*, int32_t) {}
void Attack_Select(Task*, int32_t) {}
void Reaction_Select(Task*, const int32_t*) {}
void Dir_Select(Task*, int32_t, int32_t) {}

void Motion_ResetDefaults(Task*) {}
void Motion_ApplyInitial(Task*) {}
void Motion_TakeOverInertia(Task*, int32_t) {}
void Motion_Tick(Task*) {}
void Motion_AfterStep(Task*) {}
void Dir_UpdateAll(Task*) {}
int32_t Dir_Compute(Task*, int32_t, int32_t) {
    return 0;
}

void Col_Move(Task*) {}
void Col_LinkedMove(Task*) {}
void Col_GroundFlags(Task*) {}

void Hit_Update(Task*) {}
void Meka_ApplyPendingHit(Task*) {}
void Hit_Probe(Task*, int32_t) {}

int32_t Flag_RunHandlers(Task*) {
    return 0;
}
int32_t Chg_Run(Task*, int32_t, int32_t, int32_t, int32_t) {
    return 0;
}

int32_t Dir_Compute(Task*, int32_t, const DirectionElement*, int32_t) {
    return 0;
}
void Motion_SetLaunchVector(Task*, int32_t) {}
void Motion_SetLaunchFacing(Task*, int32_t) {}
void Motion_SetFollowRate(Task*, int32_t, int32_t) {}
void Motion_SetLaunchSpeed(Task*, int32_t) {}
int32_t Motion_FacingCode(const Task*) {
    return 8;
}
int Target_GetPointXY(Task* task, int32_t, int32_t, int32_t* x, int32_t* y) {
    const bool at = task && task->position;
    *x = at ? task->position->now.x : 0;
    *y = at ? task->position->now.y : 0;
    return 1;
}
Task* Link_StartLaunch(Task* task, int32_t kind, int32_t point, const LinkPoint*, int32_t* x,
                       int32_t* y) {
    Target_GetPointXY(task, kind, point, x, y);
    return nullptr;
}
void Link_SetLaunchOffsets(Task*, int32_t, int32_t, int32_t, int32_t) {}
int Link_HasPoint(const Task*) {
    return 0;
}
void Cmd_SetNoCpuInput(Task*) {}
void FreeMove_SetInactive(Task*) {}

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
void sECNT_Clear() {}

void sMap_Scroll_RockZure(int32_t) {}
int32_t Bat_VoiceOption() {
    return 1;
}
int32_t Bat_ScriptVoiceSwitch() {
    return 0;
}

void Fx_SetFocusLines(int32_t, int32_t, int32_t) {}
