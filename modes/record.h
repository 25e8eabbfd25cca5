// The battle record: the one persistent progress record of the battle
// modes, "Save\Survival.dat" (2,468 bytes, raw, little-endian). Per slot of
// the character id table (modes/charids.h) an entry: whether the character
// may be picked as player or partner, its experience and best combos and
// how many fights it finished; for the modes the survival rounds, the
// shop's points and purchases, the survival rewards won and the state of
// every blocking stage (modes/blockingstages.h).
//
// It is read once at start-up (SurvivalMode::LoadRecord) and written whole
// by SurvivalMode::SaveRecord whenever a mode has changed it. The file is
// outside input: a missing or empty file gives the defaults, written at
// once; a shorter one fills what it holds over the defaults (zeros would
// lock every character); a longer one is read to 2,468 bytes. Values that
// the modes index or count with are kept in range on load (see
// Record_Clamp). Word 2 of each entry and the bytes nothing reads stay as
// the file had them.
//
// A fighting mode copies one entry's experience and combo words into the
// working copy (SurvivalMode::LoadCharacterRecord), the battle engine
// updates the copy through BattleWorld.curExp and curCombo, and the mode
// stores it back (SurvivalMode::StoreCharacterRecord).
#pragma once

#include <cstddef>
#include <cstdint>

#include "battle/world.h"
#include "modes/charids.h"
#include "modes/recordfile.h"

inline constexpr uint32_t BATTLE_RECORD_SIZE = 2468;
inline constexpr const char* BATTLE_RECORD_FILE = "Save\\Survival.dat";
inline constexpr int32_t RECORD_ENTRY_WORDS = 11;
inline constexpr int32_t RECORD_REWARD_COUNT = 30;
inline constexpr int32_t RECORD_ITEM_COUNT = 82;
inline constexpr int32_t RECORD_BLOCKING_STAGES = 307;

// The ranges kept on load.
inline constexpr int32_t RECORD_LEVEL_MAX = 9;
inline constexpr int32_t RECORD_ROUND_MAX = 100000;
inline constexpr int32_t RECORD_ROUND_GAP_MAX = 999;
inline constexpr int32_t RECORD_PARTNER_SLOTS_MAX = 2;
inline constexpr int32_t RECORD_RANK_MAX = 34;
inline constexpr uint32_t RECORD_BLOCKING_POINTS_MAX = 914;

// Blocking stage states.
enum BlockingStageState : uint8_t {
    STAGE_LOCKED = 0,
    STAGE_OPEN = 1,  // never played: shown as new
    STAGE_PLAYED = 2,
    STAGE_CLEARED = 3,
};

// One character's entry: eleven words.
struct BattleRecordEntry {
    int32_t selectable;      // 1: may be picked as the player character
    int32_t partnerAllowed;  // 1: may be picked as a partner
    int32_t word2;           // nothing reads it; 100 by default
    ExpRecord exp;           // words 3..6: level 0..9, experience, total, needed
    ComboRecord combo;       // words 7..9: best hits, best damage %, best third counter
    int32_t playCount;       // finished fights in the modes that count them
};
static_assert(sizeof(BattleRecordEntry) == RECORD_ENTRY_WORDS * 4);

struct BattleRecord {
    BattleRecordEntry entries[CHR_SLOT_COUNT];      // 0     entry k: slot k of the id table
    int32_t bestRound;                              // 1760  highest survival round, from 0
    int32_t lastRound;                              // 1764  the latest survival run's round
    int32_t startRoundGap;                          // 1768  rounds below the best kept closed
    int32_t partnerSlots;                           // 1772  partners the select lets pick, 0..2
    uint8_t repeatPicks;                            // 1776  1: a picked character again as partner
    uint8_t unused1777[3];                          // 1777
    int32_t shopPoints;                             // 1780
    uint8_t unused1784[4];                          // 1784
    uint8_t rewardTaken[RECORD_REWARD_COUNT];       // 1788  per survival reward row, 1 won
    uint8_t itemBought[RECORD_ITEM_COUNT];          // 1818  per shop item, 1 bought
    uint8_t blockingStage[RECORD_BLOCKING_STAGES];  // 1900  BlockingStageState per stage
    int8_t blockingRankShown;                       // 2207  last rank 0..34 the stage select showed
    uint32_t blockingPoints;                        // 2208  points of first clears, 0..914
    uint8_t unused2212[256];                        // 2212
};
static_assert(sizeof(BattleRecord) == BATTLE_RECORD_SIZE);
static_assert(offsetof(BattleRecord, bestRound) == 1760);
static_assert(offsetof(BattleRecord, repeatPicks) == 1776);
static_assert(offsetof(BattleRecord, shopPoints) == 1780);
static_assert(offsetof(BattleRecord, rewardTaken) == 1788);
static_assert(offsetof(BattleRecord, itemBought) == 1818);
static_assert(offsetof(BattleRecord, blockingStage) == 1900);
static_assert(offsetof(BattleRecord, blockingRankShown) == 2207);
static_assert(offsetof(BattleRecord, blockingPoints) == 2208);
static_assert(offsetof(BattleRecord, unused2212) == 2212);

// The working copy of a fighting mode (not saved): what the battle state's
// current experience and combo pointers point at while a mode fights.
struct RecordWorkingCopy {
    ExpRecord exp;
    ComboRecord combo;
};

// The record of the run, all zero until SurvivalMode::LoadRecord, and the
// working copy.
extern BattleRecord SurvivalRecord;
extern RecordWorkingCopy RecordWork;

// How SurvivalMode::StoreCharacterRecord stores the fight.
enum RecordStoreForm : int32_t {
    // Words 3..6 from the current experience record, 7..9 from the current
    // combo record.
    RECORD_STORE_WHOLE = 0,
    // The trials and the time attack: words 3..6 stay as stored, each of
    // words 7..9 becomes the larger of the stored and the fought value.
    RECORD_STORE_BEST_COMBOS = 1,
};

// The fields of the stored block in offset order, covering it without gap
// or overlap; the names are those tesstool shows.
const RecordField* Record_Fields(int32_t* count);

// The defaults: the slots holding ids 4, 6, 8, 9, 10, 13 and 14 selectable,
// word 2 100 and 50 needed for the next level in every entry, a start round
// gap of 999, the stages of stage set 0 open, everything else 0.
void Record_SetDefaults(BattleRecord* record);
// Keeps the values the modes index or count with in range: selectable,
// partnerAllowed, repeatPicks, rewardTaken and itemBought 0..1; levels
// 0..9; blockingStage 0..3; blockingRankShown 0..34; partnerSlots 0..2;
// bestRound and lastRound 0..100,000; startRoundGap 0..999; shopPoints 0 or
// more; blockingPoints 0..914.
void Record_Clamp(BattleRecord* record);
// Reads a record file as the game does: the defaults, overlaid with what the
// file holds (up to 2,468 bytes), kept in range. Returns RecordLoad; for
// RECORD_MISSING record holds the defaults.
int32_t Record_ReadFile(const char* path, BattleRecord* record);
// Writes record as a record file (Record_WriteFile). 1 ok, 0 failed.
int Record_WriteTo(const char* path, const BattleRecord& record);

// One more finished fight for slot (0..39; nothing otherwise).
void Record_CountPlay(int32_t slot);
