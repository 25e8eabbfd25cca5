// Status flags and change elements of battle objects.
//
// Status flags: 84 per object (BattleObject::flags, flag n), set by the hit
// resolution, the collision code, the ground test, the link and parent
// bookkeeping and the move switches, most of them cleared again every
// frame. A table of per-flag handlers runs each frame for the set flags
// (Flag_RunHandlers); flags 29, 30, 32 and 33 have one that does nothing.
//
// Change elements (ChgElement, engine/chgdata.h) are condition chains of a
// move block (and of the CPU's patterns and steps). Each element tests one
// condition of the condition tables (battle/conditions.h) on the object or
// on an object related to it; a chain that fires jumps to a step of the
// move, starts another move, or switches an actor to another command slot.
//
// Chains: the elements of a list are evaluated in order with a chain state
// that starts at 0 for each pass (Chg_Eval):
//
//   state | kind 0               | kind 1               | kind 2 (destination)
//   ------+----------------------+----------------------+---------------------
//     0   | met: 0; not: state 1 | met: 0; not: state -1| met: fire; not: 0
//     1   | 0, untested          | 0, untested          | fire, untested
//    -1   | 0, untested          | tested, result       | state 0, 0
//         |                      | ignored, 0           |
//
// Fire is -1 for an element whose action is "stop", else 1. So a chain of
// kind-1 elements ending in a destination fires when all of them are met;
// a kind-0 element that is not met makes its chain fire at the destination
// untested. An element tested with its result ignored is still tested
// (its handler draws random numbers and sets the end-of-presentation
// byte).
//
// Chg_Find runs two passes over a block's list: the first with the given
// timing picks the first element that fires (a stop ends with none); unless
// that candidate deletes the object, a second pass with the at-the-end
// timing (4) lets the first element that fires there replace it.
//
// Data is outside input: a condition index past its table, a category
// outside 0 to 5 and a target above 4 are not met.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/chgdata.h"

struct Task;
struct WazaBlock;

// Chg_Eval's results.
inline constexpr int32_t CHG_FIRE = 1;
inline constexpr int32_t CHG_NO = 0;
inline constexpr int32_t CHG_STOP_PASS = -1;

// Flags of a change element.
enum : uint32_t {
    CHGF_NEGATE = 1u << 0,
    CHGF_NOT_AFTER_SWITCH = 1u << 1,   // not tested while status flag 38 is set
    CHGF_ON_STEP = 1u << 3,            // only on a stepping frame, after one step
    CHGF_CANCEL_OPEN = 1u << 4,        // only while the actor's cancel is open
    CHGF_WHILE_STILL = 1u << 5,        // tested also at speed 0
    CHGF_AS_CANCEL = 1u << 6,          // the move started counts as a cancel
    CHGF_RED = 1u << 7,                // needs and pays one red unit
    CHGF_BLUE = 1u << 8,               // needs and pays one blue unit
    CHGF_KEEP_PRESENTATION = 1u << 9,  // the end-of-presentation byte 0, else 1
};

// Timing bits.
enum : uint8_t {
    CHG_AT_START = 1,
    CHG_RUNNING = 2,
    CHG_AT_END = 4,
};

// Status flags of the hit exchange and the ground (the others are named in
// battle/object.h).
enum : int32_t {
    FLAG_STOPPED = 47,
    FLAG_STOPPED_X = 48,
    FLAG_STOPPED_Y = 49,
    FLAG_CONTACT0 = 50,  // + collision type 0 to 14
    FLAG_OVERLAP0 = 65,  // + collision type 0 to 14
    FLAG_LANDED = 80,
    FLAG_LEFT_GROUND = 82,
};

// Flags of a live battle object; nothing (0) for another task or n outside
// 0 to 83.
void Flag_Set(Task* task, int32_t n);
void Flag_Clear(Task* task, int32_t n);
int Flag_Test(const Task* task, int32_t n);
// Word w (0 to 2) of the flags: flag n is bit n mod 32 of word n / 32.
uint32_t Flag_Word(const Task* task, int32_t w);
// Clears flags 19 to 49 except 32 and 38.
void Flag_ClearState(Task* task);
// Runs the handler of every set flag that has one: -3 when one asks for
// the object's deletion, else -1.
int32_t Flag_RunHandlers(Task* task);
// Sets flag n on every live battle object other than task (suspend state
// 0 or 1) whose parent is task, and marks each one's keep-in-channel field;
// on every such object whose link parent is task.
void Flag_SetOnChildren(Task* task, int32_t n);
void Flag_SetOnLinked(Task* task, int32_t n);

// The object an element's target field names for task: 0 itself, 1 its
// actor's target actor, 2 its parent, 3 option 1, 4 option 2; null when
// that object is missing or inactive (or for another value).
Task* Chg_Target(Task* task, int32_t target);
// 1 met, 0 not (see the head of this file); the gates of the element's
// timing, flags and the object's state first, then the condition on
// target.
int Chg_Test(Task* task, Task* target, const ChgElement* e, int32_t category, int32_t index,
             int32_t timing, int32_t extra);
// One element in a pass: CHG_FIRE, CHG_STOP_PASS or CHG_NO; *state is the
// pass's chain state.
int32_t Chg_Eval(Task* task, const ChgElement* e, int32_t category, int32_t index, int32_t timing,
                 int32_t extra, int32_t* state);
// The element of a list that fires (the two passes), or null.
const ChgElement* Chg_FindIn(Task* task, const ChgElement* list, int32_t count, int32_t category,
                             int32_t index, int32_t timing, int32_t extra);
const ChgElement* Chg_Find(Task* task, const WazaBlock* block, int32_t category, int32_t index,
                           int32_t timing, int32_t extra);
// Finds and performs the firing element of the task's current block: -3
// the object is to be deleted, 1 something switched (status flag 38 set),
// 0 nothing fired (flag 38 cleared when the object advances this frame).
// A move start that the move data refuses switches nothing: 0, with a
// debug line.
int32_t Chg_Run(Task* task, int32_t category, int32_t index, int32_t timing, int32_t extra);
