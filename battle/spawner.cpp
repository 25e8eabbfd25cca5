#include "battle/spawner.h"

#include "battle/meka.h"
#include "battle/world.h"

// Neutral bodies until the code is written.

void sECNT_Clear() {}

void sECNT_SetEnm(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
}

void sECNT_Update() {}

int32_t sECNT_Spawn(SpawnEntry*) {
    return 0;
}

void sECNT_WarnVoice() {}

int32_t sECNT_SkipToNextWave() {
    return 0;
}

int32_t Bat_CheckEvents(int32_t, int32_t, int32_t) {
    return 0;
}

void SCR_EventSet(int32_t, int32_t, int32_t, int32_t) {}

int32_t SCR_EventGet() {
    return 0;
}

int Bat_EvChkTime(const BattleEvent*, int32_t, int32_t*) {
    return 0;
}

int Bat_EvChkMeka(const BattleEvent*, int32_t, int32_t*) {
    return 0;
}

int Bat_EvChkLife(const BattleEvent*, int32_t, int32_t*) {
    return 0;
}

int Bat_EvChkMekaKind(const BattleEvent*, int32_t, int32_t*) {
    return 0;
}

int Bat_EvChkSideGone(const BattleEvent*, int32_t, int32_t*) {
    return 0;
}
