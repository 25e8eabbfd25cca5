// The condition tables of the change elements: six categories (general,
// hit, contact, key input, numeric comparison, actor), each a table of
// ConditionEntry {handler, name}. A handler gets the object the element
// targets and the element (for its parameter block) and returns non-zero
// when the condition is met. The names are the authoring tool's
// vocabulary.
//
// Distances compare (dx * dx + dy * dy) / 256 (in 64 bits) with the value,
// so a value of 100 is met within 160 pixels. A maximum life of 0 counts as
// 100 %. Key histories are clamped to 0 to 31 frames. The four placeholder
// entries of the actor category have no handler and are never met; every
// condition of an object without what it reads (an actor slot, an input
// record, a target) is not met, except "no key pressed", which an object
// without input meets.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/chgdata.h"

struct Task;

using CondHandler = int (*)(Task* target, const ChgElement* e);

struct ConditionEntry {
    CondHandler handler;  // null: never met
    char name[260];       // Shift-JIS
};

// The table of a category (0 to 5), null outside.
const ConditionEntry* Cond_GetTable(int32_t category);
// 23, 33, 6, 5, 41, 11; 0 outside.
int32_t Cond_GetCount(int32_t category);
// The category's name ("汎用", ...), "" outside.
const char* Cond_GetCategoryName(int32_t category);
// The condition's result on target: 0 for an index past the table or an
// entry without handler, else the handler's (1 or 0).
int Cond_Check(Task* target, const ChgElement* e);

// The relative direction test of the move input and the key conditions:
// test 4 (forward) needs right in bits while the object's sprite faces
// right (its angle from 270 through 0 to 89 degrees), left otherwise; test
// 8 (back) the opposite. A met test adds its bit to *mask (when given) and
// gives 1; a failed one 2.
int Cond_RelativeTest(const Task* task, uint32_t test, uint32_t bits, uint32_t* mask);

// The squared distance between two tasks' positions / 256.
int64_t Cond_Distance(const Task* a, const Task* b);
