#include "battle/battle.h"
#include "battle/phases.h"

// Stand-ins of the enemy spawner, the battle events, the movement patterns
// and the script waits until they are built: nothing happens, no event is
// met, a pattern never allows a change of move.

void SCR_NotifyHit() {}

int32_t Bat_CheckEventsResult(int32_t, int32_t, int32_t) {
    return 0;
}

void Meka_AlgCheck(Task*) {}

void sECNT_Update() {}

void sECNT_SkipToNextWave() {}

void sECNT_Clear() {}

void Meka_AlgInput(Task*) {}

int Meka_AlgAllowsChange(Task*, int32_t, int32_t) {
    return 0;
}

void Bat_CheckEvents(int32_t, uint32_t, int32_t) {}

void SCR_PollWait() {}
