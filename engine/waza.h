// Moves and blocks as data. A move (WazaRecord, "技") has a name, a header
// symbol, a few settings and twelve element lists: list 18 its steps
// (MoveStep), list 19 its blocks (WazaBlock) and lists 20 to 29 the
// elements the blocks select (moveelem.h). A block has its frame speed,
// flags and gauge effects, eight animation-process lists (procdata.h), the
// index of the element of each other list that is active while it runs,
// and a change list (chgdata.h). Moves live in the move sets (moveset.h).
// Entering a block in a battle (Waza_EnterBlock) is the battle objects'.
//
// Element-module pattern. Every element kind of the database lives in
// counted arrays {i32 count, element array} inside its owner and has up to
// six operations with fixed signatures:
//   Copy(dst, src)                  dst becomes a deep copy (what dst owned
//                                   is freed first; every owned list gets a
//                                   new array, each element copied by its
//                                   own Copy);
//   Add(&array, &count, index)      inserts one element at index 0 to count
//                                   (later elements move up), zero-filled,
//                                   then Init;
//   Remove(&array, &count, index)   frees what the element owns (index < 0:
//                                   every element) and removes it (later
//                                   elements move down; index < 0 or the last
//                                   element frees the array, count 0);
//   Write(stream, &result, element) the stored form, then every owned list
//                                   with its own Write; *result = the bytes
//                                   of the last transfer;
//   Read(stream, &result, element)  the same back into an empty element,
//                                   each owned list allocated for the count
//                                   just read, after checking the count
//                                   against the bytes left;
//   Init(element)                   the defaults.
// Arrays are zero-filled blocks (Mem_Alloc) of exactly count elements. Add
// and Remove return 1, or 0 for an index out of range (or no memory);
// Write and Read 1, or 0 when a transfer came short or the data was
// refused: a Read that fails leaves the element freeable by its Remove
// (every list holds exactly the elements it has room for), and the caller
// frees it.
//
// Stored form of a move (little-endian, field by field): a 160-byte head
// (name[40], header[16], u32 flags, u8 type, u8, u8 position, u8, i32
// overall counter, i8 action level, i8 attack-possible level, 2 bytes, the
// twelve i32 counts of lists 18 to 29, then ten 4-byte words: the array
// references of lists 18 to 27 of the program that wrote the file, kept as
// read and written back, 0 in a new move); then the lists in the order 19,
// 18, 20, 21, 22, 23, 26, 27, 24, 25, 28, 29, each element in its stored
// form. The bytes nothing reads (61, 63, 70, 71) are kept.
//
// Stored form of a block: a 180-byte head (offsets 0 to 179 of the fields
// below; each process list as {i32 count, its storedRef word}); then the
// steps of process lists 0 to 7, then the change elements.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/chgdata.h"
#include "engine/moveelem.h"
#include "engine/procdata.h"

class DataStream;

// Block flags.
enum : uint32_t {
    BLOCK_INVULNERABLE = 1u << 0,
    BLOCK_AIRBORNE = 1u << 1,
    BLOCK_DAMAGE_TO_PARENT = 1u << 2,
    BLOCK_FOLLOW_LINK = 1u << 3,
    BLOCK_GUARD_POINT = 1u << 4,
    BLOCK_CLEAR_OPTION1 = 1u << 5,
    BLOCK_CLEAR_OPTION2 = 1u << 6,
    BLOCK_COUNT_JUMP = 1u << 7,
    BLOCK_COUNT_AIR_DASH = 1u << 8,
    BLOCK_NO_FORCED_CANCEL = 1u << 9,
    BLOCK_TARGET_DEFEATED = 1u << 10,
};

// The index value that keeps the current selection.
inline constexpr int32_t WAZA_KEEP = -999;

struct WazaBlock {
    int32_t rateFrom, rateTo;  // percent (100, 100)
    int32_t calcType;          // 2
    int32_t calcValue;         // 0
    uint32_t flags;
    uint8_t cancel;                 // 0 keep, 1 on, 2 off
    uint8_t actionType;             // 0 to 7
    uint8_t redTiming, blueTiming;  // 0 at entry, 1 every animation step
    int32_t red, blue;
    ProcessList procs[PROC_LIST_COUNT];
    int32_t freeMove;     // -1
    int32_t cmdTable;     // -1
    int32_t link;         // -1
    int32_t dir[4];       // keep
    int32_t motion;       // keep
    int32_t inertia;      // -1
    int32_t attack;       // -1; -2 the parent's current attack
    int32_t reaction[5];  // -1
    int32_t contact;      // -1
    int32_t attackDir;    // -1
    int32_t fireDir;      // -1; stored, not used
    int32_t chgCount;
    int32_t pushPercent;    // 100
    int32_t recoilPercent;  // 100
    ChgElement* chgs;
};
inline constexpr uint32_t BLOCK_STORED_HEAD = 180;

// Move flags.
enum : uint32_t {
    WAZA_ENHANCED = 1u << 0,
    WAZA_SUPER = 1u << 1,
    WAZA_ENHANCED_CHAIN = 1u << 2,
    WAZA_CPU_USABLE = 1u << 3,
};

struct WazaRecord {
    char name[40];    // "仮の技"
    char header[16];  // the move's part of its "WAZA_" symbol
    uint32_t flags;
    uint8_t type;  // 0 normal, 1 strike, 2 shot, 3 evasion, 4 special movement
    uint8_t unread61;
    uint8_t position;  // 0 ground, 1 air, 2 both
    uint8_t unread63;
    int32_t counter;  // the move's duration in animation steps, 0 none
    int8_t actionLevel;
    int8_t attackLevel;
    uint8_t unread70[2];
    // The counts of lists 18 to 29, in list order.
    int32_t stepCount, blockCount, freeCount, cmdCount, linkCount, dirCount;
    int32_t motionCount, inertiaCount, attackCount, reactionCount, contactCount, launchCount;
    uint32_t storedRefs[10];   // see the head of this file
    MoveStep* steps;           // list 18
    WazaBlock* blocks;         // 19
    FreeMoveElement* frees;    // 20
    CmdTable* cmds;            // 21
    LinkPoint* links;          // 22
    DirectionElement* dirs;    // 23
    MotionElement* motions;    // 24
    InertiaElement* inertias;  // 25
    AttackData* attacks;       // 26
    HitReaction* reactions;    // 27
    CollisionTypes* contacts;  // 28
    LaunchEntry* launches;     // 29
};
inline constexpr uint32_t WAZA_STORED_HEAD = 160;

// ---------------------------------------------------------------------------
// Blocks.

// 100, 100, type 2, the selections -1 except the directions and the motion
// (keep), push and recoil 100, no steps, no changes.
void WazaBlock_Init(WazaBlock* e);
int WazaBlock_Copy(WazaBlock* dst, const WazaBlock* src);
int WazaBlock_Add(WazaBlock** array, int32_t* count, int32_t index);
int WazaBlock_Remove(WazaBlock** array, int32_t* count, int32_t index);
int WazaBlock_Write(DataStream* stream, int32_t* result, const WazaBlock* e);
int WazaBlock_Read(DataStream* stream, int32_t* result, WazaBlock* e);
// Frees the block's process lists and changes.
void WazaBlock_Free(WazaBlock* e);

// ---------------------------------------------------------------------------
// Moves.

// Name "仮の技"; header from Waza_MakeHeaderName for the move set selected
// in the authoring tool (ToolGrpSelection, moveset.h), "0000" when that is
// not a move set of the database; everything else 0, no lists.
void Waza_Init(WazaRecord* e);
// Frees dst's twelve lists, copies the record and gives each list a new
// array copied element by element.
int Waza_Copy(WazaRecord* dst, const WazaRecord* src);
int Waza_Add(WazaRecord** array, int32_t* count, int32_t index);
int Waza_Remove(WazaRecord** array, int32_t* count, int32_t index);
int Waza_Write(DataStream* stream, int32_t* result, const WazaRecord* e);
int Waza_Read(DataStream* stream, int32_t* result, WazaRecord* e);
// Frees the move's twelve lists (the record stays).
void Waza_Free(WazaRecord* e);

// out (at least 16 bytes) = the first of "0000", "0001", ... that no move of
// set's loaded body has as its header name (compared byte for byte up to
// the terminator); "0000" for a set outside the database.
void Waza_MakeHeaderName(int32_t set, int32_t move, char* out);

// Writes the moves section of the generated header ("技": per move set, the
// "WAZA_" + set header + "_" + move header symbols of its loaded moves) to
// an open file of the host. 1 when every byte was written.
int Waza_WriteEnum(int file);
