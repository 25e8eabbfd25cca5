// The Hell records, "Save\Hell.dat": per Hell stage (seven kinds at four
// levels) the tries and which of the seven Hell characters cleared it, and
// whether each of the two rewards has been announced. Read by the Hell menu
// at its start, counted and written back by the Hell battle.
//
// File: 344 bytes, little-endian, no header (modes/recordfile.h):
//   0 + 12r  u32      tries of stage r (r = kind x 4 + level, 0 to 27)
//   4 + 12r  7 x u8   cleared flags of stage r by character slot 0 to 6
//   11 + 12r u8       reserved (kept as read)
//   336      u32      reward B announced
//   340      u32      reward A announced
// A missing file gives zero tries and flags (the reserved bytes and the
// reward words keep what they held) and is written at once; a shorter file
// fills what it holds; a longer one is read to 344 bytes. A cleared flag or
// reward word other than 0 reads as 1.
#pragma once

#include <cstdint>

#include "modes/recordfile.h"

inline constexpr const char* HELL_RECORD_FILE = "Save\\Hell.dat";
inline constexpr uint32_t HELL_RECORD_SIZE = 344;
inline constexpr int32_t HELL_KINDS = 7;
inline constexpr int32_t HELL_LEVELS = 4;
inline constexpr int32_t HELL_STAGES = HELL_KINDS * HELL_LEVELS;  // 28
inline constexpr int32_t HELL_CHARACTERS = 7;
// A level opens once the level below was tried this often.
inline constexpr uint32_t HELL_OPEN_TRIES = 6;

struct HellRecord {
    uint32_t tries;
    uint8_t cleared[HELL_CHARACTERS];
    uint8_t reserved;
};
struct HellRecordImage {
    HellRecord stage[HELL_STAGES];
    uint32_t rewardB;  // 1 once reward B was announced
    uint32_t rewardA;
};
static_assert(sizeof(HellRecordImage) == HELL_RECORD_SIZE);

// The records in memory, and whether they were read in this run.
extern HellRecordImage HellRecords;
extern bool HellRecordsLoaded;

// The field table of the file (offset order, covering its 344 bytes).
const RecordField* HellRecord_Fields(int32_t* count);

// Reads path into *image as the file rules above say (without writing the
// missing file); returns what Record_ReadImage found.
int32_t HellRecord_ReadFile(const char* path, HellRecordImage* image);
// Writes *image as path by the atomic write: 1 ok, 0 failed (the old file
// stays).
int HellRecord_WriteTo(const char* path, const HellRecordImage& image);

// "Save\Hell.dat" into HellRecords (written at once when missing); marks
// them loaded. SaveRecords writes HellRecords back: 1 ok, 0 failed.
void HellRecords_Load();
int HellRecords_Save();

// The stage index of a kind and a level, -1 outside 0..6 / 0..3.
int32_t Hell_StageIndex(int32_t kind, int32_t level);
// The Hell character slot (0 to 6) of a character id; -1 for another id.
int32_t Hell_CharacterSlot(int32_t id);
// The character id of a slot; -1 outside 0..6.
int32_t Hell_CharacterId(int32_t slot);

// The cleared flags set over the 28 stages and seven characters (of 196),
// and the tries summed over the stages (saturating).
int32_t HellRecords_ClearedFlags(const HellRecordImage& image);
uint32_t HellRecords_TotalTries(const HellRecordImage& image);
// Reward A: half the flags or 100 tries; reward B: a fifth or 35 tries.
bool HellRecordsRewardA(const HellRecordImage& image);
bool HellRecordsRewardB(const HellRecordImage& image);
// A level of a kind is open when it is level 0, or when a character cleared
// the level below, or the level below was tried HELL_OPEN_TRIES times.
bool Hell_LevelOpen(const HellRecordImage& image, int32_t kind, int32_t level);
