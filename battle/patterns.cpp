#include "battle/patterns.h"

#include "battle/meka.h"
#include "battle/world.h"

// Neutral bodies until the code is written.

void SCR_Meka_AlgWait(int32_t, int32_t) {}

void SCR_Meka_AlgLand(int32_t) {}

void SCR_Meka_AlgWalk(int32_t, int32_t, int32_t) {}

void SCR_Meka_AlgDash(int32_t, int32_t, int32_t) {}

void SCR_Meka_AlgTurn(int32_t, int32_t, int32_t) {}

void SCR_Meka_AlgAnime(int32_t, int32_t, int32_t, int32_t, int32_t) {}

void SCR_Meka_AlgShow(int32_t, int32_t) {}

void SCR_Meka_AlgSpeed(int32_t, int32_t, int32_t, int32_t) {}

void SCR_Meka_AlgAngle(int32_t, int32_t) {}

void SCR_Meka_AlgStart() {}

int32_t SCR_Meka_GetAlgNo(int32_t) {
    return 0;
}

int Meka_AlgSelect(int32_t, int32_t) {
    return 0;
}

void Meka_AlgEnd(int32_t) {}

void Meka_AlgClear(int32_t) {}

void Meka_AlgCheck(Task*) {}

void Meka_AlgInput(Task*) {}

void Meka_AlgApplySpeed(Task*) {}

int Meka_AlgAllowsChange(Task*, int32_t, int32_t) {
    return 0;
}

int Meka_Alg_Wait(int32_t, MekaAlgSlot*) {
    return 0;
}

int Meka_Alg_Land(int32_t, MekaAlgSlot*) {
    return 0;
}

int Meka_Alg_Walk(int32_t, MekaAlgSlot*) {
    return 0;
}

int Meka_Alg_Dash(int32_t, MekaAlgSlot*) {
    return 0;
}

int Meka_Alg_Turn(int32_t, MekaAlgSlot*) {
    return 0;
}

int Meka_Alg_Anime(int32_t, MekaAlgSlot*) {
    return 0;
}

int Meka_Alg_Show(int32_t, MekaAlgSlot*) {
    return 0;
}

int Meka_Alg_Speed(int32_t, MekaAlgSlot*) {
    return 0;
}

int Meka_Alg_Angle(int32_t, MekaAlgSlot*) {
    return 0;
}

int Meka_Alg_WaitChk(int32_t, MekaAlgSlot*) {
    return 0;
}

int Meka_Alg_LandChk(int32_t, MekaAlgSlot*) {
    return 0;
}

int Meka_Alg_MoveChk(int32_t, MekaAlgSlot*) {
    return 0;
}

int Meka_Alg_TurnChk(int32_t, MekaAlgSlot*) {
    return 0;
}

int Meka_Alg_AnimeChk(int32_t, MekaAlgSlot*) {
    return 0;
}
