// The broad phase of the objects' update: which tasks an attack can meet
// and which collision boxes a move can touch, so that the hit test and the
// collision sweep visit those tasks alone and not the whole task list.
//
// Two uniform grids of 64-pixel cells over the battle field (and a margin
// around it) hold a key rectangle per task: the hit grid the union of the
// judgement rectangles an attack is tested against (an actor's bodies and,
// grown by 4, its clash rectangles; a bullet's attack rectangles), the box
// grid the collision box at the task's position. Each grid is kept per
// group, the actor slot an object belongs to (the slot it points to, else
// its slot number) and its category, so that a query asks only for the
// groups whose sides its rules accept; the sides themselves are read when
// the query is made. A key that does not fit the grid (an object far
// outside the field, a box larger than it) is kept in its group's overflow
// list, which every query of the group walks. A task whose rectangles lie
// beyond the range in which the tests' 32-bit arithmetic is exact, one that
// hands its damage to its owner (its victim is another task) and one whose
// slot is not one of the actor slots are given to every query as they are.
//
// The grids are rebuilt at the start of each update (BroadPhase_Begin) and
// kept true through it by the geometry notes of the task pool
// (engine/task.h): each grid, before its own next query, keys again the
// tasks noted since its last one (a collision sweep does not wait on the
// hit keys, nor a hit test on the boxes). A query gives its tasks in the order of the task list
// (their serials), so that the caller meets them exactly as a walk of the
// whole list does; the tasks it leaves out are those whose tests could not
// succeed.
//
// Main thread only.
#pragma once

#include <bitset>
#include <cstdint>
#include <vector>

#include "battle/meka.h"
#include "platform/io/rect.h"

struct Task;

// 1 (the default): inside the objects' update the hit test and the
// collision sweep take their candidates from the broad phase; 0: both walk
// the whole task list, the reference the tests compare the broad phase
// with.
extern int32_t Bat_BroadPhaseOn;

// Around the second walk of Bat_UpdateObjects: turns the geometry notes on
// (when Bat_BroadPhaseOn) and asks for a rebuild at the first query; turns
// them off again.
void BroadPhase_Begin();
void BroadPhase_End();

// The groups: actor slot 0 to MEKA_SLOTS - 1, or MEKA_SLOTS for an object
// of none (its side is 0), times the category (actors, bullets).
inline constexpr int32_t BROAD_NO_SLOT = MEKA_SLOTS;
inline constexpr int32_t BROAD_GROUPS = (MEKA_SLOTS + 1) * 2;
using BroadGroups = std::bitset<BROAD_GROUPS>;
inline int32_t BroadPhase_Group(int32_t slot, bool bullet) {
    return slot * 2 + (bullet ? 1 : 0);
}

struct BroadCandidate {
    uint64_t serial;
    int32_t index;
};

// A list of candidates borrowed for the length of one query's use (queries
// may nest: a slide sweeps again).
class BroadList {
public:
    BroadList();
    ~BroadList();
    BroadList(const BroadList&) = delete;
    BroadList& operator=(const BroadList&) = delete;
    std::vector<BroadCandidate>& operator*() { return *list_; }
    std::vector<BroadCandidate>* operator->() { return list_; }

private:
    std::vector<BroadCandidate>* list_;
};

// The tasks of the groups given whose hit test by attacker can succeed,
// those with a serial from `from` to `upTo` (both included), in list
// order: 1. 0 when the broad phase cannot say (it is off, the attacker
// holds a clash latch, which needs no rectangle, or its rectangles lie
// beyond the exact range): the caller walks the list.
int BroadPhase_HitCandidates(Task* attacker, const BroadGroups& groups, uint64_t from,
                             uint64_t upTo, BroadList& out);
// The tasks of the groups given whose collision box can touch or overlap
// box (the collision test's closed edges), in list order: 1. 0 when the
// broad phase cannot say.
int BroadPhase_BoxCandidates(const Rect& box, const BroadGroups& groups, BroadList& out);
