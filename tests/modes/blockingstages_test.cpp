// The blocking stage catalogue: stage numbering, and every stage set against
// its table written out as category:first-last ranges.
#include "modes/blockingstages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <sstream>
#include <string>

namespace {

// The stage sets as the catalogue lists them ("as set 1, and" written out).
const char* const kSetTable[BLOCKING_STAGE_SET_COUNT] = {
    "0:0-5 2:0-1 8:0-7",
    "0:0-9 1:0-8 3:0-1 5:0-0 8:0-12",
    "0:0-9 1:0-8 3:0-1 5:0-0 8:0-12 3:0-3 10:0-10 16:0-6 19:0-11",
    "0:0-9 1:0-8 3:0-1 5:0-0 8:0-12 4:0-1 11:0-11 17:0-4 18:0-7",
    "2:0-2 4:0-3 5:0-1 12:0-9 20:0-8",
    "6:1-3 13:0-12 21:0-6",
    "6:5-7 1:8-9 7:0-6 14:0-11 24:0-12",
    "6:0-8 5:0-4 17:0-6 15:0-17",
    "25:0-6 26:0-7",
    "1:9-15",
    "28:0-10",
    "29:0-16",
    "27:0-15",
    "22:0-6",
    "23:0-9",
    "9:0-11",
    "30:0-1 31:0-2 32:0-3",
};

// The stage numbers of a row of the table.
std::set<int32_t> StagesOf(const char* row) {
    // A set, because ranges in one row may overlap: row 2 lists both 3:0-1 and 3:0-3, and each
    // stage must count once.
    std::set<int32_t> out;
    std::istringstream in(row);
    int32_t c, first, last;
    char colon, dash;
    // Each range is read as number, colon, number, dash, number. The dash has to go into a char of
    // its own, otherwise "0-5" would give 0 and then -5. The spaces between ranges are skipped by
    // the extraction, and the loop ends when the row has no further category to read.
    while (in >> c >> colon >> first >> dash >> last) {
        // Both ends belong to the range, as positions inside the category: 2:0-1 gives stages 26
        // and 27, since category 2 starts at 26.
        for (int32_t k = first; k <= last; ++k)
            out.insert(Blocking_FirstStageOfCategory(c) + k);
    }
    return out;
}

TEST(BlockingStages, CategoriesNumberTheStagesInOrder) {
    // A category starts where the ones before it end: category 0 holds 10 stages, category 1 holds
    // 16, so category 2 starts at 26.
    EXPECT_EQ(Blocking_FirstStageOfCategory(1), 10);
    EXPECT_EQ(Blocking_FirstStageOfCategory(32), 303);
    EXPECT_EQ(Blocking_FirstStageOfCategory(2), 26);
    EXPECT_EQ(Blocking_FirstStageOfCategory(8), 58);
    // Numbers outside the table are clamped: below it to stage 0, above it to the stage count, one
    // past the last stage.
    EXPECT_EQ(Blocking_FirstStageOfCategory(0), 0);
    EXPECT_EQ(Blocking_FirstStageOfCategory(-3), 0);
    EXPECT_EQ(Blocking_FirstStageOfCategory(33), BLOCKING_STAGE_COUNT);
    EXPECT_EQ(Blocking_FirstStageOfCategory(INT32_MAX), BLOCKING_STAGE_COUNT);
    // The constant must equal the largest category exactly; a mere upper bound would fail here.
    int32_t most = 0;
    for (const BlockingCategory& c : BlockingCategories)
        most = std::max(most, c.count);
    EXPECT_EQ(most, BLOCKING_CATEGORY_STAGES_MAX);
    EXPECT_EQ(BlockingCategories[0].iconId, 30);
    EXPECT_EQ(BlockingCategories[32].iconId, 85);
}

TEST(BlockingStages, EachSetOpensItsRangesOnly) {
    for (int32_t set = 0; set < BLOCKING_STAGE_SET_COUNT; ++set) {
        SCOPED_TRACE(set);
        // Fresh for each set and all locked (0), so a stage opened by one set cannot pass for
        // another's.
        uint8_t states[BLOCKING_STAGE_COUNT] = {};
        Blocking_OpenStageSet(states, set);
        const std::set<int32_t> want = StagesOf(kSetTable[set]);
        // Walks the whole catalogue, so a stage opened outside the ranges fails just as a missing
        // one does.
        for (int32_t s = 0; s < BLOCKING_STAGE_COUNT; ++s)
            ASSERT_EQ(states[s], want.count(s) ? STAGE_OPEN : STAGE_LOCKED) << "stage " << s;
    }
}

TEST(BlockingStages, OpeningAgainChangesNothingAndPlayedStagesStay) {
    // A record in which stages of every state lie inside the sets' ranges.
    uint8_t states[BLOCKING_STAGE_COUNT];
    // Stage 4 gets 0 (locked) and must end open; stage 5 gets 1 and must keep it.
    for (int32_t s = 0; s < BLOCKING_STAGE_COUNT; ++s)
        states[s] = uint8_t(s % 4);
    uint8_t before[BLOCKING_STAGE_COUNT];
    std::memcpy(before, states, sizeof states);
    for (int32_t set = 0; set < BLOCKING_STAGE_SET_COUNT; ++set)
        Blocking_OpenStageSet(states, set);
    for (int32_t s = 0; s < BLOCKING_STAGE_COUNT; ++s) {
        // Every stage lies in some set: a locked one is open now.
        EXPECT_EQ(states[s], before[s] == STAGE_LOCKED ? uint8_t(STAGE_OPEN) : before[s])
            << "stage " << s;
    }
    uint8_t once[BLOCKING_STAGE_COUNT];
    std::memcpy(once, states, sizeof states);
    // No stage is locked after the first pass, so a second one has nothing left to change.
    for (int32_t set = 0; set < BLOCKING_STAGE_SET_COUNT; ++set)
        Blocking_OpenStageSet(states, set);
    EXPECT_EQ(std::memcmp(once, states, sizeof states), 0);
}

TEST(BlockingStages, UnlockActsOnTheRecordAndRefusesOtherSets) {
    std::memset(SurvivalRecord.blockingStage, 0, sizeof SurvivalRecord.blockingStage);
    SurvivalRecord.blockingStage[10 + 9] = STAGE_CLEARED;  // category 1, position 9
    // Set 9 is 1:9-15, stages 19 to 25. Stage 19 is already cleared and must not fall back to
    // open.
    Blocking_UnlockStageSet(9);
    for (int32_t k = 0; k < 16; ++k)
        EXPECT_EQ(SurvivalRecord.blockingStage[10 + k], k == 9  ? STAGE_CLEARED
                                                        : k < 9 ? STAGE_LOCKED
                                                                : STAGE_OPEN)
            << "position " << k;
    uint8_t before[BLOCKING_STAGE_COUNT];
    std::memcpy(before, SurvivalRecord.blockingStage, sizeof before);
    // The nearest numbers on either side of the valid range, then the extremes; none may write to
    // the stage states.
    for (int32_t set : {-1, BLOCKING_STAGE_SET_COUNT, INT32_MIN, INT32_MAX})
        Blocking_UnlockStageSet(set);
    EXPECT_EQ(std::memcmp(before, SurvivalRecord.blockingStage, sizeof before), 0);
}

}  // namespace
