/*
 * Turns a survival round number into a wave: a few table records placed in slots, then summed into
 * a count and a bonus per aggregate. Survival_FillTables must run first, because generated rounds
 * read costs from the shared tables and composing reads the aggregates there. SurvivalWave empties
 * the slots, fills them from a fixed record or by spending a budget, and hands them to
 * Survival_ComposeWave for the totals. Survival_WaveText prints those totals, while
 * Survival_FindReward separately searches the reward table. No random numbers are used, so with
 * unchanged tables a round gives the same wave each time.
 */
#include "modes/survivalwaves.h"

#include <cstdio>
#include <cstring>

#include "platform/io/debug.h"

// Row positions matter beyond this table: the caller's taken array is indexed by them, so moving a
// row would attach its taken mark to another reward.
SurvivalRewardRow SurvivalReward[SURVIVAL_REWARD_ROWS];
SurvivalWaveRow SurvivalWaveRecord[SURVIVAL_WAVE_RECORDS];

namespace {

// The used reward rows, in the order the table keeps them; the rest stay
// zero.
const SurvivalRewardRow kRewards[] = {
    {11, -1, SURVIVAL_REWARD_NOTICE, 0},   {18, -1, SURVIVAL_REWARD_NOTICE, 1},
    {25, -1, SURVIVAL_REWARD_NOTICE, 2},   {35, -1, SURVIVAL_REWARD_PICTURE, 1},
    {39, -1, SURVIVAL_REWARD_NOTICE, 3},   {43, -1, SURVIVAL_REWARD_NOTICE, 4},
    {47, -1, SURVIVAL_REWARD_NOTICE, 5},   {53, -1, SURVIVAL_REWARD_NOTICE, 6},
    {60, -1, SURVIVAL_REWARD_PICTURE, 2},  {80, -1, SURVIVAL_REWARD_NOTICE, 7},
    {100, -1, SURVIVAL_REWARD_PICTURE, 3}, {150, -1, SURVIVAL_REWARD_PICTURE, 4},
    {200, -1, SURVIVAL_REWARD_PICTURE, 5},
};
// Guards the memcpy in Survival_FillTables, which copies the whole of kRewards and would otherwise
// run past the end of SurvivalReward.
static_assert(sizeof kRewards / sizeof kRewards[0] <= SURVIVAL_REWARD_ROWS);

// Records 0 to 53 are the fixed waves of rounds 0 to 53; 54 to 61 are the
// special picks of generated waves. Unused groups are {-1, 1}.
const SurvivalWaveRow kWaves[SURVIVAL_WAVE_RECORDS] = {
    {5, {{33, 4}, {34, 2}, {-1, 1}, {-1, 1}}},    // 0
    {8, {{30, 4}, {31, 2}, {-1, 1}, {-1, 1}}},    // 1
    {10, {{58, 3}, {59, 1}, {-1, 1}, {-1, 1}}},   // 2
    {10, {{61, 1}, {-1, 1}, {-1, 1}, {-1, 1}}},   // 3
    {10, {{36, 4}, {37, 2}, {-1, 1}, {-1, 1}}},   // 4
    {20, {{5, 1}, {-1, 1}, {-1, 1}, {-1, 1}}},    // 5
    {20, {{48, 2}, {49, 2}, {-1, 1}, {-1, 1}}},   // 6
    {10, {{67, 1}, {-1, 1}, {-1, 1}, {-1, 1}}},   // 7
    {20, {{42, 3}, {43, 2}, {44, 1}, {-1, 1}}},   // 8
    {20, {{63, 1}, {-1, 1}, {-1, 1}, {-1, 1}}},   // 9
    {25, {{82, 3}, {-1, 1}, {-1, 1}, {-1, 1}}},   // 10
    {30, {{38, 4}, {39, 2}, {-1, 1}, {-1, 1}}},   // 11
    {30, {{65, 1}, {-1, 1}, {-1, 1}, {-1, 1}}},   // 12
    {40, {{60, 1}, {-1, 1}, {-1, 1}, {-1, 1}}},   // 13
    {50, {{40, 2}, {41, 1}, {-1, 1}, {-1, 1}}},   // 14
    {30, {{45, 1}, {46, 1}, {47, 1}, {-1, 1}}},   // 15
    {40, {{51, 3}, {52, 2}, {-1, 1}, {-1, 1}}},   // 16
    {30, {{50, 6}, {-1, 1}, {-1, 1}, {-1, 1}}},   // 17
    {60, {{53, 2}, {-1, 1}, {-1, 1}, {-1, 1}}},   // 18
    {60, {{54, 2}, {56, 2}, {55, 1}, {57, 1}}},   // 19
    {60, {{32, 8}, {-1, 1}, {-1, 1}, {-1, 1}}},   // 20
    {30, {{68, 1}, {-1, 1}, {-1, 1}, {-1, 1}}},   // 21
    {40, {{64, 1}, {-1, 1}, {-1, 1}, {-1, 1}}},   // 22
    {50, {{71, 1}, {-1, 1}, {-1, 1}, {-1, 1}}},   // 23
    {60, {{66, 1}, {-1, 1}, {-1, 1}, {-1, 1}}},   // 24
    {50, {{62, 1}, {-1, 1}, {-1, 1}, {-1, 1}}},   // 25
    {60, {{70, 1}, {-1, 1}, {-1, 1}, {-1, 1}}},   // 26
    {60, {{69, 1}, {-1, 1}, {-1, 1}, {-1, 1}}},   // 27
    {40, {{25, 1}, {-1, 1}, {-1, 1}, {-1, 1}}},   // 28
    {40, {{19, 1}, {-1, 1}, {-1, 1}, {-1, 1}}},   // 29
    {60, {{8, 1}, {-1, 1}, {-1, 1}, {-1, 1}}},    // 30
    {60, {{10, 1}, {-1, 1}, {-1, 1}, {-1, 1}}},   // 31
    {100, {{21, 1}, {-1, 1}, {-1, 1}, {-1, 1}}},  // 32
    {60, {{20, 1}, {-1, 1}, {-1, 1}, {-1, 1}}},   // 33
    {60, {{9, 1}, {-1, 1}, {-1, 1}, {-1, 1}}},    // 34
    {60, {{4, 1}, {-1, 1}, {-1, 1}, {-1, 1}}},    // 35
    {110, {{22, 1}, {-1, 1}, {-1, 1}, {-1, 1}}},  // 36
    {100, {{6, 1}, {-1, 1}, {-1, 1}, {-1, 1}}},   // 37
    {100, {{80, 1}, {-1, 1}, {-1, 1}, {-1, 1}}},  // 38
    {80, {{23, 1}, {-1, 1}, {-1, 1}, {-1, 1}}},   // 39
    {60, {{14, 1}, {-1, 1}, {-1, 1}, {-1, 1}}},   // 40
    {80, {{24, 1}, {-1, 1}, {-1, 1}, {-1, 1}}},   // 41
    {100, {{81, 1}, {-1, 1}, {-1, 1}, {-1, 1}}},  // 42
    {100, {{13, 1}, {-1, 1}, {-1, 1}, {-1, 1}}},  // 43
    {100, {{72, 1}, {-1, 1}, {-1, 1}, {-1, 1}}},  // 44
    {130, {{27, 1}, {-1, 1}, {-1, 1}, {-1, 1}}},  // 45
    {100, {{79, 1}, {-1, 1}, {-1, 1}, {-1, 1}}},  // 46
    {125, {{18, 1}, {-1, 1}, {-1, 1}, {-1, 1}}},  // 47
    {150, {{26, 1}, {-1, 1}, {-1, 1}, {-1, 1}}},  // 48
    {150, {{28, 1}, {-1, 1}, {-1, 1}, {-1, 1}}},  // 49
    {180, {{7, 1}, {-1, 1}, {-1, 1}, {-1, 1}}},   // 50
    {200, {{29, 1}, {-1, 1}, {-1, 1}, {-1, 1}}},  // 51
    {250, {{73, 1}, {-1, 1}, {-1, 1}, {-1, 1}}},  // 52
    {260, {{78, 1}, {-1, 1}, {-1, 1}, {-1, 1}}},  // 53
    {20, {{17, 1}, {-1, 1}, {-1, 1}, {-1, 1}}},   // 54
    {60, {{35, 6}, {-1, 1}, {-1, 1}, {-1, 1}}},   // 55
    {40, {{83, 1}, {-1, 1}, {-1, 1}, {-1, 1}}},   // 56
    {40, {{84, 1}, {-1, 1}, {-1, 1}, {-1, 1}}},   // 57
    {40, {{85, 1}, {-1, 1}, {-1, 1}, {-1, 1}}},   // 58
    {60, {{17, 5}, {-1, 1}, {-1, 1}, {-1, 1}}},   // 59
    {40, {{86, 1}, {-1, 1}, {-1, 1}, {-1, 1}}},   // 60
    {300, {{14, 3}, {-1, 1}, {-1, 1}, {-1, 1}}},  // 61
};

// The slots whose numbers a generated wave checks for a special pick, and
// the divisors of (round + 1) that call for one.
constexpr int kSpecialSlots = 3;
// Entry k belongs to slot k. Several can apply at once: in round 59, 60 divides by 10 and 15, so
// slots 0 and 1 both call for a special pick.
constexpr int64_t kSpecialDivisor[kSpecialSlots] = {10, 15, 18};

// The record of an ordinary pick of slot k in a generated round n.
int32_t OrdinaryRecord(int k, int64_t n) {
    // For rounds that are not negative, each formula stays within records 0 to 61, so the result
    // can index the table unchecked. Slot 0, for example, reaches 28 to 53 and slot 4 reaches 28
    // to 61. A changed modulus or offset must keep that range.
    switch (k) {
        case 0:
            return int32_t(n % 26 + 28);
        case 1:
            return int32_t(n % 33 + 21);
        case 2:
            return int32_t(2 * n % 33 + 21);
        case 3:
            return int32_t(n % 53);
        case 4:
            return int32_t(2 * n % 34 + 28);
        case 5:
        case 6:
            // The multiplication comes before the remainder. Slot 6 in round 54 gives 2 * 70 =
            // 140, 140 % 41 = 17, hence record 38.
            return int32_t((k - 4) * (n + 16) % 41 + 21);
        default:
            return int32_t(2 * n % 61);
    }
}

// The budget rule of a round from 54 on. The round is widened to 64 bits:
// its budget and the products of the slot formulas do not fit 32 bits for
// the largest rounds.
void GenerateWave(SurvivalWaveSet* wave, int64_t n) {
    // Expects the slots to be emptied already, since a slot that is passed over is not written
    // here.
    int64_t budget = 2 * n;
    int picks = 0;
    int32_t skipped = 0;
    // Stops early once the budget is spent exactly. It cannot go negative, as each charge is
    // checked against it first.
    for (int k = 0; k < SURVIVAL_WAVE_SLOTS && budget > 0; ++k) {
        WaveSlot& slot = wave->slot[k];
        if (k < kSpecialSlots && (n + 1) % kSpecialDivisor[k] == 0) {
            // The remainder by 8 keeps the pick within the eight special records. Round 59 gives
            // 59 / 10 = 5 for slot 0, so record 59 at cost 60 out of a budget of 118.
            const int32_t record = SURVIVAL_FIXED_WAVES + int32_t(n / kSpecialDivisor[k] % 8);
            const int64_t cost = SurvivalWaveRecord[record].cost;
            // A special pick that is too dear falls through to the ordinary formula without
            // counting as skipped. In round 79 slot 0 calls for record 61 at cost 300 against a
            // budget of 158, and takes record 29 instead.
            if (cost <= budget) {
                slot = {record, 0};
                budget -= cost;
                ++picks;
                continue;
            }
        }
        const int32_t record = OrdinaryRecord(k, n);
        const int64_t cost = SurvivalWaveRecord[record].cost;
        if (cost > budget) {
            ++skipped;
            continue;
        }
        // Slots skipped since the last ordinary pick raise this one by 32 each. A special pick
        // neither uses nor clears that tally.
        slot = {record, skipped * 32};
        skipped = 0;
        // Odd slots try the dearer upgrade first; slots from 3 on can fall back to the cheaper
        // one, and slots 0 and 2 get neither. In round 54 slot 0 leaves 48 of 108, slots 1 and 2
        // are skipped, and slot 3 takes record 1 at cost 8: bonus 64 + 128 = 192, charge 32,
        // leaving 16.
        if (k % 2 == 1 && budget >= 4 * cost) {
            slot.bonus += 128;
            budget -= 4 * cost;
        } else if (k >= 3 && budget >= 2 * cost) {
            slot.bonus += 64;
            budget -= 2 * cost;
        } else {
            budget -= cost;
        }
        ++picks;
    }
    if (picks == 1)
        wave->slot[0].bonus += 128;
}

}  // namespace

void Survival_FillTables() {
    // Clears the rows past the end of kRewards; their zero round is what makes Survival_FindReward
    // pass over them.
    std::memset(SurvivalReward, 0, sizeof SurvivalReward);
    std::memcpy(SurvivalReward, kRewards, sizeof kRewards);
    std::memcpy(SurvivalWaveRecord, kWaves, sizeof kWaves);
}

// Returns 1 when a wave was made and 0 for a negative round. Both paths compose, so the totals
// never keep values from an earlier use of the same wave.
int SurvivalWave(SurvivalWaveSet* wave, int32_t round) {
    for (WaveSlot& slot : wave->slot)
        slot = {WAVE_SLOT_EMPTY, 0};
    if (round < 0) {
        Sys_DebugPrint("SurvivalWave: round %d refused, the wave is empty", round);
        Survival_ComposeWave(wave);
        return 0;
    }
    if (round < SURVIVAL_FIXED_WAVES)
        wave->slot[0].record = round;
    else
        GenerateWave(wave, round);
    Survival_ComposeWave(wave);
    return 1;
}

// Rebuilds the totals from the slots alone, so it can be called again after slots change without
// counting anything twice.
void Survival_ComposeWave(SurvivalWaveSet* wave) {
    std::memset(wave->count, 0, sizeof wave->count);
    std::memset(wave->bonus, 0, sizeof wave->bonus);
    for (const WaveSlot& slot : wave->slot) {
        // Tested before the range check so that ordinary empty slots are not reported as bad
        // records.
        if (slot.record == WAVE_SLOT_EMPTY)
            continue;
        if (slot.record < 0 || slot.record >= SURVIVAL_WAVE_RECORDS) {
            Sys_DebugPrint("Survival_ComposeWave: no wave record %d", slot.record);
            continue;
        }
        for (const SurvivalWavePair& pair : SurvivalWaveRecord[slot.record].pair) {
            // Unused groups carry a count of 1, so they have to be dropped by their negative
            // aggregate, not by their count.
            if (pair.aggregate < 0)
                continue;
            if (pair.aggregate >= SURVIVAL_AGGREGATES) {
                Sys_DebugPrint("Survival_ComposeWave: record %d names aggregate %d", slot.record,
                               pair.aggregate);
                continue;
            }
            // Slots naming the same aggregate add up, in bonus as well as count. The slot's bonus
            // is added once per group, not once per unit of count.
            wave->count[pair.aggregate] += pair.count;
            wave->bonus[pair.aggregate] += slot.bonus;
        }
    }
}

// Returns the index of the matching row, or one of two special values: one for a reward already
// taken, one for no match.
int32_t Survival_FindReward(int32_t character, int32_t round,
                            const uint8_t taken[SURVIVAL_REWARD_ROWS]) {
    for (int32_t row = 0; row < SURVIVAL_REWARD_ROWS; ++row) {
        const SurvivalRewardRow& r = SurvivalReward[row];
        // Round 0 marks an unused row, so asking for round 0 finds nothing. A character of -1 in
        // the row matches every character.
        if (r.round == 0 || r.round != round || (r.character != -1 && r.character != character))
            continue;
        // The first matching row decides, even if it is taken; later rows for the same round are
        // not tried.
        return taken[row] ? SURVIVAL_REWARD_TAKEN : row;
    }
    return SURVIVAL_NO_REWARD;
}

// Lists aggregates in rising order and leaves out those with no count. Round 0 reads "survival
// wave 0 33x4@256 34x2@256". The round is only printed, not checked against the wave.
std::string Survival_WaveText(const SurvivalWaveSet& wave, int32_t round) {
    std::string text = "survival wave " + std::to_string(round);
    for (int32_t id = 0; id < SURVIVAL_AGGREGATES; ++id) {
        if (wave.count[id] <= 0)
            continue;
        // Three 32-bit numbers of up to 11 characters, three separators and the terminator need 37
        // bytes, so a part is not cut short.
        char part[48];
        std::snprintf(part, sizeof part, " %dx%d@%d", id, wave.count[id], 256 + wave.bonus[id]);
        text += part;
    }
    return text;
}
