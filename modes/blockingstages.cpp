/*
 * Opens groups of training stages by turning locked state bytes into open ones. A set number
 * selects a list of range numbers, each range names a run inside one category, and the number of
 * the category's first stage turns that run into indexes of the state array. The tables lean on
 * one another by position: kSets holds indexes into kRanges, and kRanges holds indexes into
 * BlockingCategories.
 */
#include "modes/blockingstages.h"

#include <algorithm>

#include "platform/io/debug.h"

// The row order is the stage numbering: moving a row or changing a count shifts the number of each
// later stage, and with it the state byte that stage uses in the record.
const BlockingCategory BlockingCategories[BLOCKING_CATEGORY_COUNT] = {
    {30, 10}, {45, 16}, {61, 3},  {63, 4},  {65, 4},  {67, 5},  {70, 9},  {72, 7}, {4, 13},
    {73, 12}, {8, 11},  {13, 12}, {10, 10}, {14, 13}, {9, 12},  {6, 18},  {25, 7}, {19, 7},
    {21, 8},  {22, 12}, {23, 9},  {24, 7},  {18, 7},  {26, 10}, {27, 13}, {29, 7}, {78, 8},
    {79, 16}, {80, 11}, {81, 17}, {83, 2},  {84, 3},  {85, 4},
};

namespace {

// A run of stages of one category: positions first to last within it
// (last -1: to the category's end).
struct StageRange {
    int32_t category, first, last;
};

constexpr StageRange kRanges[] = {
    {0, 0, 5},   {2, 0, 1},   {8, 0, 7},                              // 0-2: set 0
    {0, 0, -1},  {1, 0, 8},   {3, 0, 1},   {5, 0, 0},   {8, 0, -1},   // 3-7: set 1
    {3, 0, -1},  {10, 0, -1}, {16, 0, -1}, {19, 0, -1},               // 8-11: set 2
    {4, 0, 1},   {11, 0, -1}, {17, 0, 4},  {18, 0, -1},               // 12-15: set 3
    {2, 0, -1},  {4, 0, -1},  {5, 0, 1},   {12, 0, -1}, {20, 0, -1},  // 16-20: set 4
    {6, 1, 3},   {13, 0, -1}, {21, 0, -1},                            // 21-23: set 5
    {6, 5, 7},   {1, 8, 9},   {7, 0, -1},  {14, 0, -1}, {24, 0, -1},  // 24-28: set 6
    {6, 0, -1},  {5, 0, -1},  {17, 0, -1}, {15, 0, -1},               // 29-32: set 7
    {25, 0, -1}, {26, 0, -1},                                         // 33, 34: set 8
    {1, 9, -1},  {28, 0, -1}, {29, 0, -1}, {27, 0, -1}, {22, 0, -1},  // 35-39: sets 9-13
    {23, 0, -1}, {9, 0, -1},  {30, 0, -1}, {31, 0, -1}, {32, 0, -1},  // 40-44: sets 14-16
};
constexpr int32_t kRangeCount = int32_t(sizeof kRanges / sizeof kRanges[0]);

// Per set the numbers of its ranges, ended by -1.
constexpr int32_t kSetRangesMax = 10;
// One column more than kSetRangesMax leaves room for the -1 after ten ranges. Unused places are 0,
// which is a real range number, so a row without its -1 would run on into range 0.
constexpr int8_t kSets[BLOCKING_STAGE_SET_COUNT][kSetRangesMax + 1] = {
    {0, 1, 2, -1},
    {3, 4, 5, 6, 7, -1},
    {3, 4, 5, 6, 7, 8, 9, 10, 11, -1},
    {3, 4, 5, 6, 7, 12, 13, 14, 15, -1},
    {16, 17, 18, 19, 20, -1},
    {21, 22, 23, -1},
    {24, 25, 26, 27, 28, -1},
    {29, 30, 31, 32, -1},
    {33, 34, -1},
    {35, -1},
    {36, -1},
    {37, -1},
    {38, -1},
    {39, -1},
    {40, -1},
    {41, -1},
    {42, 43, 44, -1},
};

}  // namespace

int32_t Blocking_FirstStageOfCategory(int32_t c) {
    int32_t first = 0;
    for (int32_t k = 0; k < std::min(c, BLOCKING_CATEGORY_COUNT); ++k)
        first += BlockingCategories[k].count;
    return first;
}

void Blocking_OpenStageSet(uint8_t* states, int32_t set) {
    if (set < 0 || set >= BLOCKING_STAGE_SET_COUNT) {
        Sys_DebugPrint("Blocking_UnlockStageSet: no stage set %d", set);
        return;
    }
    for (const int8_t* r = kSets[set]; *r >= 0 && *r < kRangeCount; ++r) {
        const StageRange& range = kRanges[*r];
        const int32_t count = BlockingCategories[range.category].count;
        const int32_t last = range.last < 0 ? count - 1 : std::min(range.last, count - 1);
        // Set 0 holds range 1, {2, 0, 1}: category 2 begins at 10 + 16 = 26, so stages 26 and 27
        // are opened.
        const int32_t base = Blocking_FirstStageOfCategory(range.category);
        for (int32_t k = range.first; k <= last; ++k) {
            uint8_t& state = states[base + k];
            // Ranges of different sets overlap, so a stage may have left the locked state already;
            // testing for it keeps that progress.
            if (state == STAGE_LOCKED)
                state = STAGE_OPEN;
        }
    }
}

void Blocking_UnlockStageSet(int32_t set) {
    Blocking_OpenStageSet(SurvivalRecord.blockingStage, set);
}
