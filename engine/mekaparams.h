// The parameter block of an actor's move set (MekaParams): the character's
// statistics, the 83 command slots naming the move played in each standard
// situation, the computer opponent's data (cpudata.h) and 11 x 8 voice
// entries by situation; its defaults, copy, write and read, and the choice
// of a situation voice. Every move set of kind 2 that is loaded with moves
// has one (moveset.h).
//
// Stored form (little-endian, field by field): the first 720 bytes as the
// fields below lay them out up to slotMove (the three bytes after the
// weight class and the two after the air-dash count are kept as read, 0 in
// a new block), then the stored CpuData, then the 88 voice entries of 8
// bytes {i32 group, i32 voice} in situation order (situation s, entry e at
// place s x 8 + e).
//
// Playing a situation voice for an actor (its gates: the voice option, the
// staging switch, a deeply slowed actor) is the actors' (Meka_PlayVoice);
// it picks the entry with MekaParams_PickVoice.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/cpudata.h"

class DataStream;

inline constexpr int32_t MEKA_SLOT_COUNT = 83;
inline constexpr int32_t MEKA_VOICE_SITUATIONS = 11;
inline constexpr int32_t MEKA_VOICE_ENTRIES = 8;
inline constexpr uint32_t MEKA_STORED_HEAD = 720;

// One situation voice; -998 in either field = no voice.
struct MekaVoice {
    int32_t group;
    int32_t voice;
};

struct MekaParams {
    uint8_t weight;                     // 0 to 4 (2)
    uint8_t pad1[3];                    // stored, kept
    int32_t lifeBase, lifeLevel;        // 100, 25
    int32_t gaugeBase, gaugeLevel;      // 2, 1
    int32_t guardBase, guardLevel;      // 100, 100
    int32_t evadeBase, evadeLevel;      // 0, 50
    int32_t gutsBase, gutsLevel;        // 0, 10
    int32_t recoverBase, recoverLevel;  // 100, 50
    uint8_t jumps;                      // 2
    uint8_t airDashes;                  // 1
    uint8_t pad2[2];                    // stored, kept
    int32_t slotSet[MEKA_SLOT_COUNT];   // -998 the actor's current set
    int32_t slotMove[MEKA_SLOT_COUNT];  // -998 the slot has no move
    CpuData cpu;
    MekaVoice voices[MEKA_VOICE_SITUATIONS][MEKA_VOICE_ENTRIES];
};

// -998 / -998.
void MekaVoice_Init(MekaVoice* e);
void MekaVoice_Copy(MekaVoice* dst, const MekaVoice* src);
int MekaVoice_Write(DataStream* stream, int32_t* result, const MekaVoice* e);
int MekaVoice_Read(DataStream* stream, int32_t* result, MekaVoice* e);

// The defaults: the statistics above, every command slot -998 / -998,
// CpuData_Init, every voice entry -998 / -998 (the block taken as empty).
void MekaParams_Init(MekaParams* e);
// The first 720 bytes, the CpuData deep-copied, every voice entry. 1 ok, 0
// when no memory was left.
int MekaParams_Copy(MekaParams* dst, const MekaParams* src);
// Frees the CpuData's patterns (the rest owns nothing).
void MekaParams_Free(MekaParams* e);
// The stored form; 1 ok, 0 when a transfer came short (or, reading, a
// count of the CpuData did not fit the data). Writing first warns
// ("ﾒｶｺﾏﾝﾄﾞｴﾗｰ %s" with the set's name) for each of command slots 0 to 49
// whose move set is the number of the set being saved (moveset.h); the
// block is written unchanged.
int MekaParams_Write(DataStream* stream, int32_t* result, const MekaParams* e);
int MekaParams_Read(DataStream* stream, int32_t* result, MekaParams* e);

// The voice to play for a situation (0 to 10): with entry 0 to 7 that
// entry when both its fields are set (not -998); with entry < 0 one of the
// situation's set entries, chosen with Sys_Rand() % their number (no draw
// when none is set). 1 with *group and *voice; 0 when there is none (a
// situation or entry out of range included).
int MekaParams_PickVoice(const MekaParams* e, int32_t situation, int32_t entry, int32_t* group,
                         int32_t* voice);
