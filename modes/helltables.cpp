// The Hell stages' data: the 28 set-ups, the kind-3 opponents' life, the
// kind-4 required hits and the kind-5 targets.
#include <iterator>

#include "modes/hell.h"

namespace {

// time, max alive, set, count, life, level, scale, special
constexpr HellEnemyRow kWaves0[] = {
    {100, 99, 30, 4, -1, 2, 256, 0},   {100, 99, 31, 3, -1, 2, 256, 0},
    {200, 99, 30, 1, -1, 2, 384, 0},   {250, 99, 32, 1, -1, 2, 512, 1},
    {300, 99, 30, 1, -1, 2, 1024, 1},  {500, 99, 31, 4, -1, 2, 256, 0},
    {500, 99, 32, 3, -1, 2, 256, 0},   {600, 99, 31, 1, -1, 2, 384, 0},
    {650, 99, 30, 1, -1, 2, 512, 1},   {700, 99, 31, 1, -1, 2, 1024, 1},
    {1000, 99, 32, 4, -1, 2, 256, 0},  {1000, 99, 30, 3, -1, 2, 256, 0},
    {1100, 99, 32, 1, -1, 2, 384, 0},  {1150, 99, 31, 1, -1, 2, 512, 1},
    {1200, 99, 32, 1, -1, 2, 1024, 1},
};
// Level 1 of kind 0. All five rows share time 100 and a count of 1, so this stage has one group
// where kWaves0 spreads its rows from 100 to 1200.
constexpr HellEnemyRow kWaves1[] = {
    {100, 99, 61, 1, -1, 2, 256, 1}, {100, 99, 63, 1, -1, 2, 256, 1},
    {100, 99, 65, 1, -1, 2, 256, 1}, {100, 99, 68, 1, -1, 2, 256, 1},
    {100, 99, 71, 1, -1, 2, 256, 1},
};
// The seven set numbers are the same seven as the Hell character ids in hellrecord.cpp, in another
// order. Max alive differs by row here, from 1 to 3, where the other kind 0 tables hold 99.
constexpr HellEnemyRow kWaves2[] = {
    {100, 1, 13, 1, -1, 2, 256, 1}, {100, 2, 8, 1, -1, 2, 256, 1}, {100, 1, 14, 1, -1, 2, 256, 1},
    {100, 2, 10, 1, -1, 2, 256, 1}, {100, 1, 4, 1, -1, 1, 256, 1}, {100, 3, 9, 1, -1, 1, 256, 1},
    {100, 3, 6, 1, -1, 1, 256, 1},
};
constexpr HellEnemyRow kWaves3[] = {
    {100, 99, 21, 1, -1, 2, 256, 1},
    {100, 99, 22, 1, -1, 2, 256, 1},
    {100, 99, 23, 1, -1, 2, 256, 1},
    {100, 99, 24, 1, -1, 2, 256, 1},
};
// The kTimed tables serve kind 1, whose limits in kSetUps grow by 1800 a level, from 1800 to 7200.
// A table made longer or harder has to be weighed against its own level's limit.
constexpr HellEnemyRow kTimed0[] = {{50, 99, 68, 1, -1, 1, 256, 1}};
constexpr HellEnemyRow kTimed1[] = {
    {100, 99, 10, 1, 1000, 1, 256, 1},
    {100, 99, 23, 1, 1000, 1, 256, 1},
};
// One row with a count of 3 does the work of three equal rows; the count the set-up receives is
// the number of rows, here 1, not the number of enemies.
constexpr HellEnemyRow kTimed2[] = {{100, 99, 6, 3, 1000, 1, 256, 1}};
// Six rows, but 11 enemies by their counts, as the second row alone brings 6. Life is written out
// in each row, from 150 to 1500.
constexpr HellEnemyRow kTimed3[] = {
    {50, 99, 47, 1, 750, 1, 256, 1}, {50, 99, 48, 6, 150, 1, 256, 0},
    {50, 1, 63, 1, 1000, 1, 256, 1}, {50, 99, 19, 1, 1250, 1, 256, 1},
    {50, 1, 25, 1, 1000, 1, 256, 1}, {50, 99, 21, 1, 1500, 1, 256, 1},
};
// The kLast tables serve kind 2, where the limit is 2700 at all four levels, so the difference
// between levels lies in these rows and not in the time.
constexpr HellEnemyRow kLast0[] = {
    {100, 99, 13, 1, -1, 2, 256, 1},
    {200, 99, 57, 3, -1, 2, 256, 0},
    {200, 99, 55, 2, -1, 2, 256, 0},
};
// The only rows with level 5; the other tables stay between 1 and 3.
constexpr HellEnemyRow kLast1[] = {{100, 99, 25, 6, -1, 5, 256, 0}};
// The same two rows stand here twice on purpose of the total: 5 + 4 + 5 + 4 makes 18 enemies, all
// at time 100.
constexpr HellEnemyRow kLast2[] = {
    {100, 99, 14, 5, -1, 2, 256, 0},
    {100, 99, 17, 4, -1, 2, 256, 0},
    {100, 99, 14, 5, -1, 2, 256, 0},
    {100, 99, 17, 4, -1, 2, 256, 0},
};
constexpr HellEnemyRow kLast3[] = {{100, 99, 50, 99, -1, 2, 256, 0}};
// The scale of 768 equals the player scale in this stage's set-up, so the two sides keep the
// proportion of an ordinary 256 against 256 stage. Change both together to keep it.
constexpr HellEnemyRow kSpecial0[] = {{100, 99, 14, 1, 2000, 3, 768, 1}};
// Scale 512 meets a player scale of 128 in the set-up, a ratio of 4 to 1, and the zoom there is
// 1000 where the other stages have 1250.
constexpr HellEnemyRow kSpecial1[] = {
    {100, 99, 19, 1, -1, 3, 512, 1},
    {100, 99, 25, 1, -1, 3, 512, 1},
    {100, 99, 8, 1, -1, 3, 512, 1},
};
constexpr HellEnemyRow kSpecial2[] = {
    {100, 99, 21, 1, -1, 2, 256, 1},
    {100, 99, 22, 1, -1, 2, 256, 1},
};
// The counts add up to 44, above the max alive of 28 that each row carries. The seven rows with
// life 1000 use the same numbers as the Hell character ids, one row each, and the rest bring the
// groups between them. Times never fall from one row to the next.
constexpr HellEnemyRow kSpecial3[] = {
    {100, 28, 30, 8, 200, 1, 256, 0},  {300, 28, 32, 5, 250, 1, 256, 0},
    {600, 28, 66, 1, 500, 1, 256, 1},  {1000, 28, 4, 1, 1000, 1, 256, 1},
    {1000, 28, 30, 5, 250, 1, 384, 0}, {1500, 28, 9, 1, 1000, 1, 256, 1},
    {1500, 28, 31, 5, 250, 1, 256, 0}, {2000, 28, 14, 1, 1000, 1, 256, 1},
    {2000, 28, 32, 5, 333, 1, 384, 0}, {2500, 28, 6, 1, 1000, 1, 256, 1},
    {2500, 28, 48, 3, 250, 1, 256, 0}, {3000, 28, 13, 1, 1000, 1, 256, 1},
    {3000, 28, 30, 5, 333, 1, 512, 0}, {3500, 28, 10, 1, 1000, 1, 256, 1},
    {4000, 28, 8, 1, 1000, 1, 256, 1},
};

// Expands to two initialisers, the pointer and the row count, which fill the end of a set-up.
// ROWS(kWaves1) becomes kWaves1, 5. The argument must be a real array, since std::size does not
// accept a pointer.
#define ROWS(a) a, int32_t(std::size(a))
// For the stages of kinds 3, 4 and 5, which have no enemy rows; a reader must go by the count, as
// the pointer is null.
#define NO_ROWS nullptr, 0

// music, map, zoom, experience level, limit, countdown, opponent, player
// scale, clock reset, enemies
constexpr HellStageSetUp kSetUps[HELL_STAGES] = {
    // Kind 0: the waves.
    {26, 17, 1250, -1, 0, -1, -1, 256, 1, ROWS(kWaves0)},
    {27, 26, 1250, -1, 0, -1, -1, 256, 1, ROWS(kWaves1)},
    {25, 1, 1250, 9, 0, -1, -1, 256, 1, ROWS(kWaves2)},
    {16, 33, 1250, 9, 0, -1, -1, 256, 1, ROWS(kWaves3)},
    // Kind 1: within the time limit.
    {17, 20, 1250, -1, 1800, -1, -1, 256, 1, ROWS(kTimed0)},
    {16, 15, 1250, -1, 3600, -1, -1, 256, 1, ROWS(kTimed1)},
    {17, 9, 1250, -1, 5400, -1, -1, 256, 1, ROWS(kTimed2)},
    {16, 34, 1250, -1, 7200, -1, -1, 256, 1, ROWS(kTimed3)},
    // Kind 2: last out the time with 250 life.
    {14, 8, 1250, -1, 2700, -1, -1, 256, 1, ROWS(kLast0)},
    {24, 11, 1250, -1, 2700, -1, -1, 256, 1, ROWS(kLast1)},
    {7, 19, 1250, -1, 2700, -1, -1, 256, 1, ROWS(kLast2)},
    {16, 54, 1250, -1, 2700, -1, -1, 256, 1, ROWS(kLast3)},
    // Kind 3: the opponent within the first combo.
    {24, 0, 1250, 1, 0, 100, 14, 256, 0, NO_ROWS},
    {24, 0, 1250, 2, 0, 100, 14, 256, 0, NO_ROWS},
    {24, 0, 1250, 2, 0, 100, 63, 256, 0, NO_ROWS},
    {24, 0, 1250, 4, 0, 100, 63, 256, 0, NO_ROWS},
    // Kind 4: a combo of the required hits.
    {25, 12, 1250, 0, 0, 100, 14, 256, 0, NO_ROWS},
    {25, 12, 1250, 1, 0, 100, 14, 256, 0, NO_ROWS},
    {25, 12, 1250, 2, 0, 100, 14, 256, 0, NO_ROWS},
    {25, 12, 1250, 3, 0, 100, 14, 256, 0, NO_ROWS},
    // Kind 5: the running targets.
    {24, 19, 1250, -1, 0, 100, -1, 256, 1, NO_ROWS},
    {24, 19, 1250, -1, 0, 100, -1, 256, 1, NO_ROWS},
    {24, 19, 1250, -1, 0, 100, -1, 256, 1, NO_ROWS},
    {16, 19, 1250, -1, 0, 100, -1, 256, 1, NO_ROWS},
    // Kind 6: the special battles.
    {7, 19, 1250, -1, 0, -1, -1, 768, 0, ROWS(kSpecial0)},
    {17, 5, 1000, -1, 0, -1, -1, 128, 0, ROWS(kSpecial1)},
    {24, 21, 1250, -1, 0, -1, -1, 256, 0, ROWS(kSpecial2)},
    {16, 40, 1250, 9, 0, -1, -1, 256, 0, ROWS(kSpecial3)},
};

#undef ROWS
#undef NO_ROWS

// Columns: character slots 0 to 6, then a character outside the seven.
constexpr int32_t kOpponentLife[HELL_LEVELS][HELL_CHARACTERS + 1] = {
    {330, 250, 300, 250, 250, 300, 250, 250},
    {500, 400, 400, 350, 450, 400, 330, 330},
    {600, 500, 500, 500, 600, 500, 500, 500},
    {900, 750, 800, 750, 800, 750, 750, 750},
};
// Seven columns only, without the extra one kOpponentLife has for other characters, so
// Hell_RequiredHits must refuse a slot of -1. Each column rises with the level; slot 0 goes 10,
// 15, 30, 45.
constexpr int32_t kRequiredHits[HELL_LEVELS][HELL_CHARACTERS] = {
    {10, 20, 15, 10, 10, 15, 13},
    {15, 30, 30, 20, 20, 25, 20},
    {30, 50, 50, 30, 35, 40, 40},
    {45, 70, 70, 50, 50, 60, 60},
};

// The first numbers rise strictly through each of the four target lists; keep that order when
// adding an event. The lists grow with the level: 9, 11, 17 and 20 events.
constexpr HellTargetEvent kTargets0[] = {{100, 0}, {200, 0}, {300, 0}, {450, 0},  {500, 0},
                                         {550, 0}, {580, 0}, {610, 0}, {700, 130}};
constexpr HellTargetEvent kTargets1[] = {{100, 0}, {200, 0}, {250, 130}, {300, 0},
                                         {330, 0}, {350, 0}, {400, 130}, {420, 80},
                                         {480, 0}, {490, 0}, {500, 0}};
constexpr HellTargetEvent kTargets2[] = {{100, 0},   {120, 40},  {140, 80},  {180, 100}, {230, 0},
                                         {280, 180}, {305, 150}, {330, 120}, {360, 90},  {390, 60},
                                         {420, 30},  {450, 0},   {460, 20},  {480, 60},  {500, 30},
                                         {520, 0},   {545, 100}};
constexpr HellTargetEvent kTargets3[] = {
    {100, 100}, {110, 110}, {140, 80},  {160, 60},  {220, 0},   {250, 80},  {280, 140},
    {290, 160}, {300, 155}, {310, 150}, {340, 40},  {370, 100}, {378, 110}, {386, 90},
    {440, 0},   {465, 100}, {500, 150}, {515, 140}, {530, 120}, {540, 140}};

// Joins a list with its length, because the four arrays differ in size and could not share one
// two-dimensional table without padding. The pointer refers to static data and owns nothing.
struct TargetList {
    const HellTargetEvent* events;
    int32_t count;
};
// Indexed by level. The counts come from the arrays, so an added event needs no change here.
constexpr TargetList kTargetLists[HELL_LEVELS] = {
    {kTargets0, int32_t(std::size(kTargets0))},
    {kTargets1, int32_t(std::size(kTargets1))},
    {kTargets2, int32_t(std::size(kTargets2))},
    {kTargets3, int32_t(std::size(kTargets3))},
};

bool LevelValid(int32_t level) {
    return level >= 0 && level < HELL_LEVELS;
}

}  // namespace

// The array is flat, in the order Hell_StageIndex gives: kind 4 level 2 is entry 18, the one with
// experience level 2. The data is static and must not be freed.
const HellStageSetUp* Hell_SetUps(int32_t* count) {
    if (count)
        *count = HELL_STAGES;
    return kSetUps;
}

// A slot outside the seven is a valid request and takes the last column, so level 1 gives 500 for
// slot 0 and 330 for slot -1. Only a bad level yields 0.
int32_t Hell_OpponentLife(int32_t level, int32_t slot) {
    if (!LevelValid(level))
        return 0;
    const int32_t column = slot >= 0 && slot < HELL_CHARACTERS ? slot : HELL_CHARACTERS;
    return kOpponentLife[level][column];
}

// Unlike the life lookup, a slot outside the seven has no fallback here and gives -1, the same as
// a bad level. Callers have to test for it before comparing a combo with the result.
int32_t Hell_RequiredHits(int32_t level, int32_t slot) {
    if (!LevelValid(level) || slot < 0 || slot >= HELL_CHARACTERS)
        return -1;
    return kRequiredHits[level][slot];
}

const HellTargetEvent* Hell_TargetEvents(int32_t level, int32_t* count) {
    // The count is set to 0 along with the null result, so a loop over the events runs zero times.
    if (!LevelValid(level)) {
        if (count)
            *count = 0;
        return nullptr;
    }
    if (count)
        *count = kTargetLists[level].count;
    return kTargetLists[level].events;
}
