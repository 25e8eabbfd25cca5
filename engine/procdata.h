// The animation processes of a move block as data: the steps of the eight
// process lists (channel k runs list k: sprite, zoom, attribute, shake,
// background, frame speed, sound effect, voice), their parameter blocks
// with the defaults of a new step, and the element module of steps and
// lists (copy, add, remove, write, read, init) and the list queries.
//
// What a step does when it runs (the Start, Tick, Apply and Update
// handlers, the channels of a battle object) is the interpreter's, which
// builds on this header.
//
// Stored form of a step (inside a stored block, waza.h): u32 kind, then the
// parameter block: the fixed kinds as the structures below, field by field
// (their stored size is their size); WAVE as the stored SeChoice
// (engine/se.h: 8 bytes and 4 per id), VOICE as the stored VoiceChoice
// (engine/voice.h: 12 bytes and 4 per id); any other kind value has no
// parameters (size 0) and is kept as read. The bytes of the fields that
// nothing reads (SPRITE's two, YURE's first, FRAME's padding) are kept as
// read and written back.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/se.h"
#include "engine/voice.h"

class DataStream;

enum ProcKind : uint32_t {
    PROC_SPRITE = 0,
    PROC_ZOOM = 1,
    PROC_ATTR = 2,
    PROC_YURE = 3,
    PROC_BG = 4,
    PROC_FRAME = 5,
    PROC_WAVE = 6,
    PROC_VOICE = 7,
    PROC_WAIT = 8,
    PROC_LOOP = 9,
    PROC_JUMP = 10,
    PROC_KIND_COUNT = 11,
};

// The process list (channel) that the reference walks visit for the steps
// of a kind: SPRITE steps only in list 0, WAVE in list 6, VOICE in list 7.
inline constexpr int32_t PROC_LIST_COUNT = 8;
inline constexpr int32_t PROC_LIST_SPRITE = 0;
inline constexpr int32_t PROC_LIST_SE = 6;
inline constexpr int32_t PROC_LIST_VOICE = 7;

// The Obj field's marker: the base Obj of the object's move set.
inline constexpr int16_t PROC_OBJ_BASE = -999;

struct ProcSprite {
    uint32_t flags;     // bit 1 shadow, bit 2 ground cut (default 2)
    int16_t obj;        // record index; PROC_OBJ_BASE; other negatives see the interpreter
    int16_t anim;       // 0 to 511
    int16_t animStep;   //
    int16_t showSteps;  // animation steps to show (default 1)
    int16_t priority;   // draw-priority offset
    int16_t unread14;   // not read, kept
    uint32_t unread16;  // not read, kept
    int8_t launch[16];  // per launch entry: 0 off, 1 fire if set up, 2 set up anew
};
static_assert(sizeof(ProcSprite) == 36);

struct ProcZoom {
    uint32_t flags;                                     // bit 0 relative
    int16_t from, fromMax, to, toMax, steps, stepsMax;  // 256, -999, 256, -999, 1, -999
};
static_assert(sizeof(ProcZoom) == 16);

struct ProcAttr {
    int32_t mode;                          // attribute-mode row 0 to 17
    int32_t steps;                         // 1
    int32_t levelFrom, levelTo;            // -999 = the current value
    int32_t redFrom, greenFrom, blueFrom;  // -999
    int32_t redTo, greenTo, blueTo;        // -999
};
static_assert(sizeof(ProcAttr) == 40);

struct ProcYure {
    uint32_t unread;          // not read, kept
    int32_t mode;             // 1 horizontal, 2 vertical, 3 random axis (default 1)
    int32_t ampFrom, ampTo;   // 1/256 pixel (256, 0)
    int32_t steps, stepsMax;  // 1, -999
};
static_assert(sizeof(ProcYure) == 24);

struct ProcBg {
    int32_t aheadXFrom, aheadXTo;  // every from -998, every to -999
    int32_t aheadYFrom, aheadYTo;
    int32_t brightFrom, brightTo;
    int32_t zoomFrom, zoomTo;
    uint16_t blur;   // 0
    uint16_t steps;  // 1
};
static_assert(sizeof(ProcBg) == 36);

struct ProcFrame {
    uint8_t fromMode;  // 1 the value, 2 added, other: the current game speed
    uint8_t pad1[3];
    int32_t from;
    uint8_t toMode;
    uint8_t pad2[3];
    int32_t to;
    int16_t susceptibility;  // 100
    int16_t frames;          // 1
};
static_assert(sizeof(ProcFrame) == 20);

struct ProcWait {
    int32_t steps;  // 1
};
struct ProcLoop {
    int32_t count;   // 2; -1 endless
    int32_t target;  // 0
};
struct ProcJump {
    int32_t n;  // 1
};
static_assert(sizeof(ProcWait) == 4 && sizeof(ProcLoop) == 8 && sizeof(ProcJump) == 4);

// A step: its kind and its parameter block (owned; null for a kind
// without parameters). The block is the kind's structure above, SeChoice
// for WAVE and VoiceChoice for VOICE.
struct ProcessStep {
    uint32_t kind;
    void* params;
};

// A process list. storedRef is the word a stored block keeps beside the
// count (the step-array reference of the program that wrote the file):
// meaningless, kept as read and written back, 0 in a new list.
struct ProcessList {
    int32_t count;
    ProcessStep* steps;  // count steps (Mem_Alloc), null when 0
    uint32_t storedRef;
};

// Typed views of a step's parameters: null when the step is of another
// kind or has none.
ProcSprite* Proc_Sprite(const ProcessStep* step);
SeChoice* Proc_Wave(const ProcessStep* step);
VoiceChoice* Proc_Voice(const ProcessStep* step);

// ---------------------------------------------------------------------------
// Defaults (the Init of each kind; the block is taken as zero-filled).
void ProcSprite_Init(ProcSprite* p);
void ProcZoom_Init(ProcZoom* p);
void ProcAttr_Init(ProcAttr* p);
void ProcYure_Init(ProcYure* p);
void ProcBg_Init(ProcBg* p);
void ProcFrame_Init(ProcFrame* p);
void ProcWait_Init(ProcWait* p);
void ProcLoop_Init(ProcLoop* p);
void ProcJump_Init(ProcJump* p);

// ---------------------------------------------------------------------------
// Steps and lists (the element-module pattern).

// The bytes of a kind's parameter block in memory (the structure's size;
// for WAVE and VOICE the choice record), 0 for a kind outside 0 to 10.
uint32_t Proc_ParamSize(uint32_t kind);
uint32_t Proc_GetParamSize(uint32_t kind);
// Frees what the step holds, then: kind set, a zero-filled block of the
// kind's size (at least size bytes) filled by the kind's Init. 1 ok, 0
// when no memory is left (the step then has no parameters).
int Proc_InitStep(ProcessStep* step, uint32_t kind, uint32_t size);
// Frees the step's parameters (a choice's ids first); the kind stays.
void Proc_FreeStep(ProcessStep* step);
// dst = a deep copy of src (dst's parameters are freed first). 1 ok; 0 when
// no memory was left (dst then has no parameters).
int Proc_CopyStep(ProcessStep* dst, const ProcessStep* src);
// The stored form. *result = the bytes of the last transfer. 1 ok, 0 when
// a transfer came short; reading into an empty step allocates its block
// (none for a kind of size 0) and refuses (0, nothing kept) a choice whose
// count does not fit the data.
int Proc_WriteStep(DataStream* stream, int32_t* result, const ProcessStep* step);
int Proc_ReadStep(DataStream* stream, int32_t* result, ProcessStep* step);

// dst's steps freed, then a copy of src's (count, steps and storedRef). 1
// ok, 0 when no memory was left (dst then holds what was copied).
int ProcList_Copy(ProcessList* dst, const ProcessList* src);
// Inserts an empty step (kind 0, no parameters) at index 0 to count. 1 ok;
// 0 out of range or no memory.
int ProcList_Add(ProcessStep** steps, int32_t* count, int32_t index);
// Frees the parameters of the step at index (every step for index < 0) and
// removes it. 1 ok; 0 when index >= count.
int ProcList_Remove(ProcessStep** steps, int32_t* count, int32_t index);
// Removes every step (storedRef stays).
void ProcList_Free(ProcessList* list);
// Every step of the list (the count and the word are the block's). 1 ok.
int ProcList_Write(DataStream* stream, int32_t* result, const ProcessList* list);
// Reads count steps into the list (its steps taken as empty): count is the
// number the block head gave; refused (0, a debug line) when it does not
// fit the data. On 0 the list holds the steps read so far (the caller frees
// it).
int ProcList_Read(DataStream* stream, int32_t* result, ProcessList* list, int32_t count);

// The number of steps of a kind; the index of the n-th (n from 1) step of
// a kind, -1 when there is none; the number of steps of a kind before
// index.
int32_t ProcList_CountKind(const ProcessList* list, uint32_t kind);
int32_t ProcList_FindNth(const ProcessList* list, int32_t n, uint32_t kind);
int32_t ProcList_CountKindBefore(const ProcessList* list, int32_t index, uint32_t kind);

// The smallest stored size of a step (its kind word).
inline constexpr uint32_t PROC_STEP_MIN_STORED = 4;
