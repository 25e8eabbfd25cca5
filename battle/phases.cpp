/*
 * Supplies neutral results for effects, motion totals, hit counters and link state, so callers get
 * zero, null or no effect instead of a special case.
 */
#include "battle/phases.h"

#include "battle/motion.h"
#include "engine/task.h"

// Every entry does nothing and gives the neutral value (see the header).

void Fx_SetSpeedLines(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}

void Fx_LinesOff() {}

void Eft_StopAll() {}

// The voice option reads as on, the one constant here that is not zero.
int32_t Bat_VoiceOption() {
    return 1;
}

void Fx_SetFocusLines(int32_t, int32_t, int32_t) {}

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

// Leaves *x and *y unwritten, so they are valid only after a 1.
int Cmd_FreeMoveVelocity(Task*, int32_t*, int32_t*) {
    return 0;
}

void Link_SetLaunchOffsets(Task*, int32_t, int32_t, int32_t, int32_t) {}

int Link_HasPoint(const Task*) {
    return 0;
}

void Cmd_SetNoCpuInput(Task*) {}

void FreeMove_SetInactive(Task*) {}

// Passes x and y on for the target point, although no object is returned.
Task* Link_StartLaunch(Task* task, int32_t kind, int32_t point, const LinkPoint*, int32_t* x,
                       int32_t* y) {
    Target_GetPointXY(task, kind, point, x, y);
    return nullptr;
}
