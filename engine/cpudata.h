// The computer opponent's data of an actor's move set (inside its
// MekaParams, mekaparams.h) as data: CpuData with its patterns, each a list
// of steps, patterns and steps each with a change list (chgdata.h); the
// defaults and the element modules. Running the opponent is the battle
// engine's.
//
// Stored forms (field by field, little-endian):
//   CpuData     28 bytes (the seven i32 up to the pattern count), then each
//               pattern;
//   CpuPattern  56 bytes (offsets 0 to 55: step count, change count, ...,
//               padding kept as read), then each step, then each change
//               element;
//   CpuStep     44 bytes (offsets 0 to 43), then each change element.
//
// Module functions as in moveelem.h: Copy frees dst's lists first and
// deep-copies src's; Remove with -1 removes all and frees every owned list;
// Read allocates each list for its count, after checking the count against
// the data. CpuData has Init, Copy, Free, Write and Read (it is one block,
// not a list).
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/chgdata.h"

class DataStream;

inline constexpr int32_t CPU_COMMAND_COUNT = 15;
inline constexpr int32_t CPU_WEIGHT_COUNT = 8;

struct CpuStep {
    uint32_t flags;
    int32_t action;  // CpuCommand 0 to 14
    int32_t reserved[2];
    int32_t counter;
    int32_t set;  // -998 the actor's current set
    int32_t move;
    int32_t checkTime;
    int32_t interruptRate;
    int32_t cancelRate;
    int32_t chgCount;
    ChgElement* chgs;
};
inline constexpr uint32_t CPU_STEP_STORED = 44;

struct CpuPattern {
    int32_t stepCount;
    int32_t chgCount;
    int8_t priority;  // 8
    uint8_t pad9;
    int16_t weights[CPU_WEIGHT_COUNT];  // 1000 each
    uint8_t pad26[2];
    int32_t xFrom, xTo;          // -998, 0
    int32_t yFrom, yTo;          // -998, 0
    int32_t angleFrom, angleTo;  // -998, 0
    uint8_t modeMask;            // 2
    int8_t ownState;
    int8_t oppState;
    uint8_t pad55;
    CpuStep* steps;
    ChgElement* chgs;
};
inline constexpr uint32_t CPU_PATTERN_STORED = 56;

struct CpuData {
    int32_t nearRange;  // 150
    int32_t farRange;   // 300
    int32_t nearQueue;  // -998
    int32_t farQueue;   // -998
    int32_t nearCost;   // 10
    int32_t farCost;    // 50
    int32_t patternCount;
    CpuPattern* patterns;
};
inline constexpr uint32_t CPU_DATA_STORED = 28;

// flags 0, action 0, counter 0, set -998, move 0, the rest 0, no changes.
void CpuStep_Init(CpuStep* e);
int CpuStep_Copy(CpuStep* dst, const CpuStep* src);
int CpuStep_Add(CpuStep** array, int32_t* count, int32_t index);
int CpuStep_Remove(CpuStep** array, int32_t* count, int32_t index);
int CpuStep_Write(DataStream* stream, int32_t* result, const CpuStep* e);
int CpuStep_Read(DataStream* stream, int32_t* result, CpuStep* e);

// Priority 8, weights 1000, ranges -998 / 0, mode mask 2, states 0, no
// steps and no changes.
void CpuPattern_Init(CpuPattern* e);
int CpuPattern_Copy(CpuPattern* dst, const CpuPattern* src);
int CpuPattern_Add(CpuPattern** array, int32_t* count, int32_t index);
int CpuPattern_Remove(CpuPattern** array, int32_t* count, int32_t index);
int CpuPattern_Write(DataStream* stream, int32_t* result, const CpuPattern* e);
int CpuPattern_Read(DataStream* stream, int32_t* result, CpuPattern* e);

// 150, 300, -998, -998, 10, 50, no patterns.
void CpuData_Init(CpuData* e);
int CpuData_Copy(CpuData* dst, const CpuData* src);
// Frees the patterns (with their steps and changes).
void CpuData_Free(CpuData* e);
int CpuData_Write(DataStream* stream, int32_t* result, const CpuData* e);
int CpuData_Read(DataStream* stream, int32_t* result, CpuData* e);
