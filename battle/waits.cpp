/*
 * Turns script wait commands into conditions polled against the battle state. A command stores a
 * kind and two parameters in BatScript and suspends the script, and SCR_PollWait runs the checker
 * for that kind until it lets the script resume. The parameters change meaning with the kind: a
 * slot number, a hit flag, or a direction with a goal. Zoom and slow waits fix their direction
 * when they start, so a value that jumps past its goal still ends them.
 */
#include "battle/waits.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "battle/battle.h"
#include "battle/camera.h"
#include "battle/meka.h"
#include "battle/scenario.h"
#include "battle/scriptstate.h"
#include "battle/world.h"
#include "engine/mapstate.h"
#include "platform/io/debug.h"

namespace {

// Records a wait and stops the script.
void Wait(int8_t kind, int32_t p1, int32_t p2) {
    BatScript.waitKind = kind;
    BatScript.waitParam1 = p1;
    BatScript.waitParam2 = p2;
    SCR_Suspend();
}

// A wait of kind 2 or 3 on the actor an id names; nothing for an id outside
// the slots.
void WaitOnActor(int8_t kind, int32_t id) {
    // The id is turned into a slot once, here. The poll then watches that slot, whoever occupies
    // it later.
    const int32_t slot = SCR_MekaId(id);
    if (slot >= 0 && slot < MEKA_SLOTS)
        Wait(kind, slot, 0);
}

// The task of the actor a wait of kind 2 or 3 watches, or null: the slot
// is empty (the wait counts as met).
const Task* WatchedActor(const char* what) {
    const int32_t slot = BatScript.waitParam1;
    const Task* t = Meka_SlotTask(slot);
    if (!t)
        Sys_DebugPrint("%s: slot %d holds no actor; the wait is over", what, slot);
    return t;
}

}  // namespace

// ---------------------------------------------------------------------------
// The wait commands.

void SCR_WaitAlg() {
    Wait(WAIT_ALG, 0, 0);
}

void SCR_WaitMekaIdle(int32_t id) {
    WaitOnActor(WAIT_MEKA_IDLE, id);
}

void SCR_WaitMekaLand(int32_t id) {
    WaitOnActor(WAIT_MEKA_LAND, id);
}

void SCR_WaitHit() {
    Wait(WAIT_HIT, 1, 0);
}

// The share is taken of baseZoom, the direction from the zoom at this moment. Base 256 and 1500
// permille give a goal of 384; at zoom 256 the wait is for a rise.
void SCR_WaitZoom(int32_t permille) {
    const int64_t want = int64_t(BattleMap.baseZoom) * permille / 1000;
    const int32_t p2 = int32_t(std::clamp<int64_t>(want, INT32_MIN, INT32_MAX));
    Wait(WAIT_ZOOM, p2 >= BattleMap.zoom ? 1 : 0, p2);
}

void SCR_WaitScroll() {
    Wait(WAIT_SCROLL, 0, 0);
}

// The goal is in 256ths of a percent, capped at 100: 50 becomes 12800. With the slot now at 100
// percent the wait is for a fall.
void SCR_WaitSlow(int32_t percent) {
    const int32_t p2 = int32_t(std::max<int64_t>(int64_t(std::min(percent, 100)) * 256, INT32_MIN));
    const int32_t now = BattleWorld.speed.slots[5].value / 256;
    Wait(WAIT_SLOW, percent >= now ? 1 : 0, p2);
}

void SCR_WaitExpOrbs() {
    Wait(WAIT_EXP_ORBS, 0, 0);
}

void SCR_WaitAllIdle() {
    Wait(WAIT_ALL_IDLE, 0, 0);
}

// ---------------------------------------------------------------------------
// The poll.

void SCR_PollWait() {
    using Checker = int (*)();
    // The order must match the WAIT_ values, which index this table. The range check below keeps
    // the null entry from being called.
    static constexpr Checker kCheckers[WAIT_KINDS] = {
        nullptr,     SCR_ChkAlg,    SCR_ChkMekaIdle, SCR_ChkMekaLand, SCR_ChkHit,
        SCR_ChkZoom, SCR_ChkScroll, SCR_ChkSlow,     SCR_ChkExpOrbs,  SCR_ChkAllIdle};
    const int32_t kind = BatScript.waitKind;
    if (kind <= 0 || kind >= WAIT_KINDS)
        return;
    if (kCheckers[kind]()) {
        SCR_Resume();
        BatScript.waitKind = WAIT_NONE;
    }
}

// The kind is tested because other waits keep a slot or a direction in the same parameter. Hits
// before the wait began do not count.
void SCR_NotifyHit() {
    if (BatScript.waitKind == WAIT_HIT)
        BatScript.waitParam1 = 0;
}

int32_t SCR_IsWaitIdle() {
    return BatScript.waitKind == WAIT_NONE ? 1 : 0;
}

// ---------------------------------------------------------------------------
// The checkers.

int SCR_ChkAlg() {
    return BatScript.runningPatterns < 1;
}

int SCR_ChkMekaIdle() {
    const Task* t = WatchedActor("SCR_ChkMekaIdle");
    return !t || MekaSlots[BatScript.waitParam1].cmdSlot == CMD_STAND;
}

// y grows downwards: with the ground at 200, y 199 is still in the air, 200 and beyond has landed.
int SCR_ChkMekaLand() {
    const Task* t = WatchedActor("SCR_ChkMekaLand");
    return !t || !t->position || BattleMap.groundLine - t->position->now.y < 1;
}

int SCR_ChkHit() {
    return BatScript.waitParam1 == 0;
}

int SCR_ChkZoom() {
    const int32_t zoom = BattleMap.zoom, want = BatScript.waitParam2;
    return BatScript.waitParam1 == 1 ? zoom >= want : zoom <= want;
}

int SCR_ChkScroll() {
    int32_t fx = 0, fy = 0;
    MAP_GetFocus(&fx, &fy);
    const int32_t halfW = BattleMap.halfW, halfH = BattleMap.halfH;
    // The focus is limited to where the camera can stand, or a focus near the map's edge would
    // never be reached: width 1000 and half width 160 allow 160 to 840.
    const int32_t x = std::max(halfW, std::min(fx, BattleMap.width - halfW));
    if (BattleMap.camX != x)
        return 0;
    // The camera is at the bottom and the focus is no higher, so it can go no further.
    if (BattleMap.camY + halfH >= BattleMap.height && fy >= BattleMap.camY)
        return 1;
    if (BattleMap.quakeDecayY != 0)
        return BattleMap.camY == fy;
    // A vertical gap within the quake's amplitude counts as arrived, and the jump below closes it.
    if (std::abs(int64_t(fy) - BattleMap.camY) > BattleMap.quakeAmpY)
        return 0;
    MAP_JumpTo(x, fy);
    return 1;
}

int SCR_ChkSlow() {
    const int32_t v = BattleWorld.speed.slots[5].value, want = BatScript.waitParam2;
    return BatScript.waitParam1 == 1 ? v >= want : v <= want;
}

int SCR_ChkExpOrbs() {
    return Bat_NoExpOrbs();
}

int SCR_ChkAllIdle() {
    for (const MekaSlot& s : MekaSlots) {
        if (s.inUse && s.cmdSlot != CMD_STAND)
            return 0;
    }
    return 1;
}
