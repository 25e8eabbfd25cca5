// Change elements (ChgElement, "chg") as data: the condition chains of move
// blocks, CPU patterns and CPU steps, with their parameter blocks, defaults
// and element module. Evaluating and firing them is the battle engine's.
//
// Stored form: the 20 bytes of the record (category, condition, timing,
// target, chain kind, action, 2 bytes kept as read, value 1, value 2,
// flags), then the parameter block of the category, field by field:
//   category 0 none; 1 one byte; 2 31 bytes {u8 contact[15], u8
//   overlap[15], u8 mode}; 3 8 bytes {u32 buttons, u8 exact, u8 relative,
//   i8 history, u8}; 4 8 bytes {i32 value, i32 value2}; 5 4 bytes {i32
//   value}.
// A category outside 0 to 5 has no known block: reading it refuses the
// element (a debug line), and with it the file.
//
// Module functions as in moveelem.h. Chg_Write warns (Sys_ErrorBox) about
// elements that start a move of the set being saved or a move the named
// set lacks (only while a set numbered 4 or higher is saved); the element
// is written unchanged.
//
// Main thread only.
#pragma once

#include <cstdint>

class DataStream;

inline constexpr int32_t CHG_CATEGORY_COUNT = 6;

// Actions.
enum : uint8_t {
    CHG_GOTO_STEP = 0,   // value 1: the step (-2 next, -3 delete the object)
    CHG_START_MOVE = 1,  // value 1: move set (-998 own), value 2: move
    CHG_SET_STATE = 2,   // value 1: command slot
    CHG_STOP = 3,
};

struct ChgParamHit {
    uint8_t unused;
};
struct ChgParamContact {
    uint8_t contact[15];
    uint8_t overlap[15];
    uint8_t mode;  // 1 any, 0 all
};
struct ChgParamKey {
    uint32_t buttons;
    uint8_t exact;
    uint8_t relative;
    int8_t history;  // frames (default 1)
    uint8_t spare;
};
struct ChgParamValue {
    int32_t value;
    int32_t value2;
};
struct ChgParamMeka {
    int32_t value;
};
static_assert(sizeof(ChgParamContact) == 31 && sizeof(ChgParamKey) == 8 &&
              sizeof(ChgParamValue) == 8 && sizeof(ChgParamMeka) == 4);

struct ChgElement {
    int8_t category;   // 0 to 5 (condition table)
    int8_t condition;  // index within the category
    uint8_t timing;    // 1 start, 2 running, 4 end
    int8_t target;     // 0 self, 1 target actor, 2 parent, 3 option 1, 4 option 2
    uint8_t chain;     // 0, 1, 2 (destination)
    uint8_t action;
    uint8_t pad[2];  // stored, kept
    int32_t value1;
    int32_t value2;
    uint32_t flags;
    void* params;  // the category's block (null for category 0)
};
inline constexpr uint32_t CHG_STORED_HEAD = 20;
inline constexpr uint32_t CHG_MIN_STORED = CHG_STORED_HEAD;

// The parameter block sizes by category: 0, 1, 31, 8, 8, 4; 0 outside.
uint32_t Cond_GetParamSize(int32_t category);
// The defaults of a category's block (taken as zero-filled): contact mode
// 1, key history 1, all else 0. Nothing for categories 0 and 1 or outside.
void Cond_InitParams(int32_t category, void* block);

// Category 0, condition 0, timing 2, target 0, chain 2, action 0, value 1
// -2, value 2 0, flags 0, no parameter block.
void Chg_Init(ChgElement* e);
// Frees dst's block, copies the record and gives dst its own block. 1 ok,
// 0 when no memory was left (dst then has none).
int Chg_Copy(ChgElement* dst, const ChgElement* src);
int Chg_Add(ChgElement** array, int32_t* count, int32_t index);
int Chg_Remove(ChgElement** array, int32_t* count, int32_t index);
int Chg_Write(DataStream* stream, int32_t* result, const ChgElement* e);
int Chg_Read(DataStream* stream, int32_t* result, ChgElement* e);
// Frees the element's parameter block.
void Chg_FreeParams(ChgElement* e);
// Gives the element a new block of its category with the defaults (the
// tool, after choosing a category). 1 ok, 0 when no memory is left.
int Chg_InitParams(ChgElement* e);

// A change list (block, CPU pattern, CPU step): copy into an empty list,
// write, and read count elements into an empty list (the count checked
// against the data).
int ChgList_Copy(ChgElement** dst, int32_t* dstCount, const ChgElement* src, int32_t srcCount);
int ChgList_Write(DataStream* stream, int32_t* result, const ChgElement* list, int32_t count);
int ChgList_Read(DataStream* stream, int32_t* result, int32_t count, ChgElement** list,
                 int32_t* listCount);
