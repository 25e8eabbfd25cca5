// The blocking stage catalogue: the 307 stages of the blocking training,
// numbered 0 to 306 in catalogue order and grouped into 33 categories (the
// stages of category c follow one another from
// Blocking_FirstStageOfCategory(c)), and the 17 stage sets by which stages
// are opened. The progress of each stage is its state byte in the battle
// record's blockingStage (BlockingStageState, modes/record.h).
#pragma once

#include <cstdint>

#include "modes/record.h"

inline constexpr int32_t BLOCKING_STAGE_COUNT = RECORD_BLOCKING_STAGES;
inline constexpr int32_t BLOCKING_CATEGORY_COUNT = 33;
inline constexpr int32_t BLOCKING_CATEGORY_STAGES_MAX = 18;
inline constexpr int32_t BLOCKING_STAGE_SET_COUNT = 17;

// One category: the character id whose face icon its button shows, and how
// many stages it holds.
struct BlockingCategory {
    int32_t iconId;
    int32_t count;
};
extern const BlockingCategory BlockingCategories[BLOCKING_CATEGORY_COUNT];

// Opens stage set (0..16) in the battle record: every stage of its ranges
// whose state is locked becomes open; other states stay. Nothing is saved
// here. Another set: nothing (a debug line).
void Blocking_UnlockStageSet(int32_t set);
// The same on the 307 state bytes of states.
void Blocking_OpenStageSet(uint8_t* states, int32_t set);
// The number of the first stage of category c: the sum of the counts of
// the categories before it; 0 for c below 1, 307 for c of 33 or more.
int32_t Blocking_FirstStageOfCategory(int32_t c);
