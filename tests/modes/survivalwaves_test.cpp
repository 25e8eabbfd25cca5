// The survival waves: fixed rounds, the budget rule of generated rounds, the
// composition per aggregate, the reward rows and the wave's trace text.

#include "modes/survivalwaves.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

// Found by argument lookup beside WaveSlot, for the comparisons and messages
// of the slot lists.
static bool operator==(const WaveSlot& a, const WaveSlot& b) {
    return a.record == b.record && a.bonus == b.bonus;
}
[[maybe_unused]] static void PrintTo(const WaveSlot& s, std::ostream* os) {
    *os << "{" << s.record << ", " << s.bonus << "}";
}

namespace {

class SurvivalWaves : public ::testing::Test {
protected:
    void SetUp() override { Survival_FillTables(); }
    void TearDown() override { Survival_FillTables(); }

    // The records of the slots in order, WAVE_SLOT_EMPTY for empty ones.
    static std::vector<WaveSlot> Slots(const SurvivalWaveSet& w) {
        return std::vector<WaveSlot>(w.slot, w.slot + SURVIVAL_WAVE_SLOTS);
    }
    SurvivalWaveSet wave_;
};

constexpr WaveSlot kEmpty = {WAVE_SLOT_EMPTY, 0};

TEST_F(SurvivalWaves, FixedRoundsFightTheirOwnRecord) {
    for (int32_t round = 0; round < SURVIVAL_FIXED_WAVES; ++round) {
        ASSERT_EQ(SurvivalWave(&wave_, round), 1);
        std::vector<WaveSlot> expected(SURVIVAL_WAVE_SLOTS, kEmpty);
        expected[0] = {round, 0};
        EXPECT_EQ(Slots(wave_), expected) << "round " << round;
    }
    SurvivalWave(&wave_, 53);
    EXPECT_EQ(Survival_WaveText(wave_, 53), "survival wave 53 78x1@256");
    SurvivalWave(&wave_, 19);
    EXPECT_EQ(Survival_WaveText(wave_, 19), "survival wave 19 54x2@256 55x1@256 56x2@256 57x1@256");
}

// The generated rounds worked through by hand from the budget rule.
TEST_F(SurvivalWaves, GeneratedRoundsSpendTheirBudget) {
    struct Case {
        int32_t round;
        std::vector<WaveSlot> slots;
        const char* text;
    };
    const Case cases[] = {
        // Budget 108: slot 0 takes record 30 (60); records 42 and 30 of slots
        // 1 and 2 cost too much; slot 3 takes record 1 at 2 x 32 for the
        // skips and 128 for four times its cost; nothing else fits.
        {54,
         {{30, 0}, kEmpty, kEmpty, {1, 192}, kEmpty, kEmpty, kEmpty, kEmpty},
         "survival wave 54 8x1@256 30x4@448 31x2@448"},
        // Budget 118; 60 is a multiple of 10 and 15: special records 59 and
        // 57 in slots 0 and 1.
        {59,
         {{59, 0}, {57, 0}, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty},
         "survival wave 59 17x5@256 84x1@256"},
        // Budget 200: only record 50 (180) fits; a single pick gets 128.
        {100,
         {{50, 128}, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty},
         "survival wave 100 7x1@384"},
        // Budget 178; 90 is a multiple of 10, 15 and 18: special records
        // 54 + (8 mod 8) = 54 (20), 54 + 5 = 59 (60) and 54 + 4 = 58 (40)
        // leave 58; the ordinary records 36, 36, 44 and 26 of slots 3 to 6
        // cost too much; slot 7's record 56 (40) gets 32 for each of the
        // four skips.
        {89,
         {{54, 0}, {59, 0}, {58, 0}, kEmpty, kEmpty, kEmpty, kEmpty, {56, 128}},
         "survival wave 89 17x6@256 83x1@384 85x1@256"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(SurvivalWave(&wave_, c.round), 1);
        EXPECT_EQ(Slots(wave_), c.slots) << "round " << c.round;
        EXPECT_EQ(Survival_WaveText(wave_, c.round), c.text);
    }
}

TEST_F(SurvivalWaves, CompositionAddsCountsAndBonusesPerAggregate) {
    for (WaveSlot& s : wave_.slot)
        s = kEmpty;
    std::memset(wave_.count, 0x55, sizeof wave_.count);  // cleared by the composition
    wave_.slot[1] = {54, 32};                            // 17 x1
    wave_.slot[4] = {59, 64};                            // 17 x5
    wave_.slot[6] = {1, 128};                            // 30 x4, 31 x2
    wave_.slot[7] = {61, 0};                             // 14 x3
    Survival_ComposeWave(&wave_);
    EXPECT_EQ(wave_.count[17], 6);
    EXPECT_EQ(wave_.bonus[17], 96);
    EXPECT_EQ(wave_.count[30], 4);
    EXPECT_EQ(wave_.bonus[30], 128);
    EXPECT_EQ(wave_.count[31], 2);
    EXPECT_EQ(wave_.count[14], 3);
    EXPECT_EQ(wave_.bonus[14], 0);
    EXPECT_EQ(Survival_WaveText(wave_, 7), "survival wave 7 14x3@256 17x6@352 30x4@384 31x2@384");
}

// Rounds come from the scenario and the record file: a negative one has no
// record, and the largest ones overflow 32-bit budgets and slot formulas.
TEST_F(SurvivalWaves, RoundsOutsideTheTablesAreSafe) {
    EXPECT_EQ(SurvivalWave(&wave_, -1), 0);
    EXPECT_EQ(Slots(wave_), std::vector<WaveSlot>(SURVIVAL_WAVE_SLOTS, kEmpty));
    EXPECT_EQ(Survival_WaveText(wave_, -1), "survival wave -1");

    // Round 2^31 - 1: (n + 1) = 2^31 is no multiple of 10, 15 or 18; the
    // budget of 2^32 - 2 takes every ordinary pick with its extra cost.
    ASSERT_EQ(SurvivalWave(&wave_, INT32_MAX), 1);
    const int64_t n = INT32_MAX;
    const std::vector<WaveSlot> expected = {
        {int32_t(n % 26 + 28), 0},
        {int32_t(n % 33 + 21), 128},
        {int32_t(2 * n % 33 + 21), 0},
        {int32_t(n % 53), 128},
        {int32_t(2 * n % 34 + 28), 64},
        {int32_t((n + 16) % 41 + 21), 128},
        {int32_t(2 * (n + 16) % 41 + 21), 64},
        {int32_t(2 * n % 61), 128},
    };
    EXPECT_EQ(Slots(wave_), expected);

    // A slot naming no record and a record naming an aggregate past the
    // arrays add nothing.
    for (WaveSlot& s : wave_.slot)
        s = kEmpty;
    wave_.slot[0] = {SURVIVAL_WAVE_RECORDS, 0};
    wave_.slot[1] = {-5, 0};
    wave_.slot[2] = {3, 0};
    SurvivalWaveRecord[3].pair[1] = {SURVIVAL_AGGREGATES, 2};
    Survival_ComposeWave(&wave_);
    EXPECT_EQ(Survival_WaveText(wave_, 3), "survival wave 3 61x1@256");
}

TEST_F(SurvivalWaves, RewardRowsByShownRoundAndCharacter) {
    uint8_t taken[SURVIVAL_REWARD_ROWS] = {};
    EXPECT_EQ(Survival_FindReward(4, 11, taken), 0);
    EXPECT_EQ(Survival_FindReward(4, 10, taken), SURVIVAL_NO_REWARD);
    EXPECT_EQ(Survival_FindReward(77, 200, taken), 12);
    EXPECT_EQ(SurvivalReward[12].kind, SURVIVAL_REWARD_PICTURE);
    EXPECT_EQ(SurvivalReward[12].number, 5);
    taken[3] = 1;
    EXPECT_EQ(Survival_FindReward(4, 35, taken), SURVIVAL_REWARD_TAKEN);
    // The unused rows are all zero: round 0 of character 0 matches none.
    EXPECT_EQ(SurvivalReward[13].round, 0);
    EXPECT_EQ(Survival_FindReward(0, 0, taken), SURVIVAL_NO_REWARD);
    // A row for one character is passed over for another; the first row
    // that matches decides, even when it was taken.
    SurvivalReward[13] = {11, 9, SURVIVAL_REWARD_NOTICE, 3};
    SurvivalReward[0].character = 9;
    EXPECT_EQ(Survival_FindReward(4, 11, taken), SURVIVAL_NO_REWARD);
    EXPECT_EQ(Survival_FindReward(9, 11, taken), 0);
    taken[0] = 1;
    EXPECT_EQ(Survival_FindReward(9, 11, taken), SURVIVAL_REWARD_TAKEN);
}

}  // namespace
