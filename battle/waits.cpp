#include "battle/waits.h"

#include "battle/meka.h"
#include "battle/world.h"

// Neutral bodies until the code is written.

void SCR_WaitAlg() {}

void SCR_WaitMekaIdle(int32_t) {}

void SCR_WaitMekaLand(int32_t) {}

void SCR_WaitHit() {}

void SCR_WaitZoom(int32_t) {}

void SCR_WaitScroll() {}

void SCR_WaitSlow(int32_t) {}

void SCR_WaitExpOrbs() {}

void SCR_WaitAllIdle() {}

void SCR_PollWait() {}

void SCR_NotifyHit() {}

int32_t SCR_IsWaitIdle() {
    return 1;
}

int SCR_ChkAlg() {
    return 0;
}

int SCR_ChkMekaIdle() {
    return 0;
}

int SCR_ChkMekaLand() {
    return 0;
}

int SCR_ChkHit() {
    return 0;
}

int SCR_ChkZoom() {
    return 0;
}

int SCR_ChkScroll() {
    return 0;
}

int SCR_ChkSlow() {
    return 0;
}

int SCR_ChkExpOrbs() {
    return 0;
}

int SCR_ChkAllIdle() {
    return 0;
}
