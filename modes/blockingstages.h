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

// What one stage asks of the player: its grade (0..5, worth grade + 1
// points), the blocks required to clear it, half the distance between the
// two characters at each attempt's start, and the opponent's script: its
// character id, the frame at which it presses up (0 never), and two key
// codes acting at t0 and t0 + delay (key 1 of 0: none). A key code is the
// pad buttons themselves (1 up, 2 down, 4 left, 8 right, 16 A, 32 B, 64 C)
// or, from 0xBBB0 up, one of the timed patterns Blocking_KeyPad knows.
struct BlockingStage {
    int32_t grade;
    int32_t count;
    int32_t distance;
    int32_t upFrame;
    int32_t opponent;
    int32_t t0;
    int32_t key0;
    int32_t delay;
    int32_t key1;
};
extern const BlockingStage BlockingStages[BLOCKING_STAGE_COUNT];

// The points of all stages cleared (the sum of grade + 1 over the table).
int32_t Blocking_TotalPoints();
// The rank of p points: 34 with every point, else p div (total div 33), so
// 0 to 33; the percentage: p x 100 div total.
int32_t Blocking_RankOfPoints(int32_t p);
int32_t Blocking_PercentOfPoints(int32_t p);

// The pad bits a key code gives at the opponent's frame counter f, the key
// starting at frame t (all compared unsigned).
uint16_t Blocking_KeyPad(uint32_t code, uint32_t t, uint32_t f);
// The opponent's pad of stage (0..306) at frame counter f: up at the
// stage's up frame (f not 0), and the bits of key 0 at t0 and of key 1 at
// t0 + delay. 0 for another stage.
uint16_t Blocking_StagePad(int32_t stage, uint32_t f);
