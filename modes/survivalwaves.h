// The survival mode's tables and its waves: the reward rows that the rounds
// hand out, the wave records, and the wave of a round as eight slots and
// the enemies of each aggregate it brings. Pure computations over the two
// tables; the mode object owns a SurvivalWaveSet and spawns what it holds.
#pragma once

#include <cstdint>
#include <string>

enum : int32_t {
    SURVIVAL_REWARD_ROWS = 30,
    SURVIVAL_WAVE_RECORDS = 62,
    // Rounds 0 to 53 fight the wave record of their number; later rounds
    // are generated.
    SURVIVAL_FIXED_WAVES = 54,
    SURVIVAL_WAVE_SLOTS = 8,
    SURVIVAL_WAVE_PAIRS = 4,
    // Aggregate ids 0 to 92 index the per-aggregate arrays.
    SURVIVAL_AGGREGATES = 93,
    // A wave slot without a record.
    WAVE_SLOT_EMPTY = -998,
    // What FindReward gives for a round without a row, and for a row
    // already won.
    SURVIVAL_NO_REWARD = -998,
    SURVIVAL_REWARD_TAKEN = -1,
};

// The kinds of a reward row.
enum : int32_t { SURVIVAL_REWARD_NOTICE = 0, SURVIVAL_REWARD_PICTURE = 1 };

// One reward row: the round it follows (counted from 1; 0 = unused row),
// the character it is for (-1 = any), its kind and number (the notice
// frame or the picture "SurvivalCg%02d.bmp").
struct SurvivalRewardRow {
    int32_t round;
    int32_t character;
    int32_t kind;
    int32_t number;
};
static_assert(sizeof(SurvivalRewardRow) == 16);

// One wave record: its cost against a generated wave's budget and up to
// four groups {aggregate id (-1 = none), count}.
struct SurvivalWavePair {
    int32_t aggregate;
    int32_t count;
};
struct SurvivalWaveRow {
    int32_t cost;
    SurvivalWavePair pair[SURVIVAL_WAVE_PAIRS];
};
static_assert(sizeof(SurvivalWaveRow) == 36);

// The tables, filled by Survival_FillTables.
extern SurvivalRewardRow SurvivalReward[SURVIVAL_REWARD_ROWS];
extern SurvivalWaveRow SurvivalWaveRecord[SURVIVAL_WAVE_RECORDS];

// Fills both tables with the game's rounds: 13 reward rows (the other 17
// all zero) and the 62 wave records. SurvivalMode::Init calls it at
// start-up.
void Survival_FillTables();

// One slot of a composed wave: a wave record (WAVE_SLOT_EMPTY for none) and
// the scale bonus its enemies get, in 256ths.
struct WaveSlot {
    int32_t record;
    int32_t bonus;
};

// The wave of one round: the slots and, after composition, the number of
// enemies of each aggregate and the scale bonus summed over the slots that
// brought it.
struct SurvivalWaveSet {
    WaveSlot slot[SURVIVAL_WAVE_SLOTS];
    int32_t count[SURVIVAL_AGGREGATES];
    int32_t bonus[SURVIVAL_AGGREGATES];
};

// Fills the slots with the wave of round (counted from 0) and composes it:
// rounds below 54 take their own record, later ones are generated from the
// round by the budget rule (2 x round to spend on special and ordinary
// picks). No random numbers are drawn. A negative round is refused: the
// slots are left empty, the wave has no enemies, a debug line says why and
// the result is 0; else 1.
int SurvivalWave(SurvivalWaveSet* wave, int32_t round);

// Clears both per-aggregate arrays and adds, for every slot with a record,
// each group's count and the slot's bonus to its aggregate. A slot whose
// record is outside the table, or a group whose aggregate id is 93 or more,
// adds nothing (a debug line names it).
void Survival_ComposeWave(SurvivalWaveSet* wave);

// The row of the reward that follows round (counted from 1) for character:
// the first used row of that round whose character is -1 or character;
// SURVIVAL_REWARD_TAKEN when taken[row] (the record's rewardTaken flag of
// that row, SURVIVAL_REWARD_ROWS of them) is set; SURVIVAL_NO_REWARD when
// no row matches. Rows whose round is 0 are unused and never match.
int32_t Survival_FindReward(int32_t character, int32_t round,
                            const uint8_t taken[SURVIVAL_REWARD_ROWS]);

// The trace text of a composed wave: "survival wave ROUND" and one
// " AGGxCOUNT@SCALE" per aggregate with enemies, in aggregate order, the
// scale being 256 + the aggregate's bonus.
std::string Survival_WaveText(const SurvivalWaveSet& wave, int32_t round);
