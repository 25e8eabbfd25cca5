// Script waits: a wait command records a condition on the battle world in
// BatScript (kind, two parameters) and stops the script; the poll, run
// every frame after the objects and the camera, resumes the script in the
// first frame the condition holds. One wait at a time; a new one replaces
// the old.
//
// Kinds: 1 every pattern list finished, 2 an actor standing, 3 an actor
// on the ground, 4 the next hit, 5 the zoom at a share of the current
// zoom, 6 the camera arrived, 7 the script's slow motion at a percentage,
// 8 no experience orb left, 9 every actor standing. A wait on an actor
// whose slot is empty counts as met.
//
// Main thread only.
#pragma once

#include <cstdint>

enum : int8_t {
    WAIT_NONE = 0,
    WAIT_ALG = 1,
    WAIT_MEKA_IDLE = 2,
    WAIT_MEKA_LAND = 3,
    WAIT_HIT = 4,
    WAIT_ZOOM = 5,
    WAIT_SCROLL = 6,
    WAIT_SLOW = 7,
    WAIT_EXP_ORBS = 8,
    WAIT_ALL_IDLE = 9,
    WAIT_KINDS = 10,
};

void SCR_WaitAlg();
void SCR_WaitMekaIdle(int32_t id);
void SCR_WaitMekaLand(int32_t id);
void SCR_WaitHit();
void SCR_WaitZoom(int32_t permille);
void SCR_WaitScroll();
void SCR_WaitSlow(int32_t percent);
void SCR_WaitExpOrbs();
void SCR_WaitAllIdle();

// Per frame, from the battle frame and the task frame.
void SCR_PollWait();
// Every hit tells the hit wait.
void SCR_NotifyHit();
// 1 when no wait is pending.
int32_t SCR_IsWaitIdle();

// The checkers by kind: non-zero when the wait is over.
int SCR_ChkAlg();
int SCR_ChkMekaIdle();
int SCR_ChkMekaLand();
int SCR_ChkHit();
int SCR_ChkZoom();
int SCR_ChkScroll();
int SCR_ChkSlow();
int SCR_ChkExpOrbs();
int SCR_ChkAllIdle();
