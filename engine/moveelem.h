// The element lists of a move as data: the step list (list 18) and the ten
// lists that a move's blocks select from (lists 20 to 29), each element
// with its defaults and its element module (copy, add, remove, write, read,
// init; the pattern of waza.h). What the elements do in a battle (the
// Select operations, motion, hits, launches ...) is the battle engine's.
//
// Stored forms (little-endian; every field in order, field by field):
//   list 18 MoveStep      i16 kind, 2 bytes (kept), then the parameters of
//                         the kind: BLOCK {i32 block}, LOOP {i32 target,
//                         i32 rounds}, any other kind none (kept as read)
//   list 20 FreeMove      40 bytes, list 21 CmdTable 604, list 22 LinkPoint
//                         28, list 23 DirectionElement 76, list 24
//                         MotionElement 96, list 25 InertiaElement 196,
//                         list 27 HitReaction 116, list 28 CollisionTypes
//                         45, list 29 LaunchEntry 268: the structures below
//                         as they are (their size is the stored size)
//   list 26 AttackData    the 72 bytes before `se`, then the stored SeChoice
//                         (engine/se.h)
// Padding and the bytes nothing reads are fields too: kept as read and
// written back, 0 in a new element.
//
// Module functions: Copy(dst, src) makes dst a copy of src (freeing what
// dst held); Add(&array, &count, index) inserts a zero-filled element at
// index 0 to count and fills it with Init; Remove(&array, &count, index)
// frees what the element at index owns (index < 0: every element) and
// removes it; Write/Read(stream, &result, element) transfer the stored
// form, *result being the bytes of the last transfer; Read fills an empty
// (zero) element. Add and Remove return 1, or 0 when the index is out of
// range or no memory is left; Write and Read return 1, or 0 when a
// transfer came short or a count did not fit the data (the element then
// holds what was read; its Remove frees it). Copy returns 1, or 0 when no
// memory was left.
//
// Cmd_Write warns (Sys_ErrorBox) about slots that name the move set being
// saved or a move that set lacks (moveset.h, the saving state); the table
// is written unchanged.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/se.h"

class DataStream;

// ---------------------------------------------------------------------------
// List 18: MoveStep.

enum : int16_t {
    MOVESTEP_BLOCK = 0,  // {i32 block}
    MOVESTEP_LOOP = 1,   // {i32 target step, i32 rounds}
};
struct MoveStepBlock {
    int32_t block;
};
struct MoveStepLoop {
    int32_t target;
    int32_t rounds;
};
struct MoveStep {
    int16_t kind;
    uint16_t pad;  // stored, kept
    void* params;  // MoveStepBlock or MoveStepLoop; null for other kinds
};

// 4 for BLOCK, 8 for LOOP, else 0.
uint32_t MoveStep_ParamSize(int32_t kind);
// Frees the entry's parameters and allocates a zero-filled block of size
// bytes (none for 0). 1 ok, 0 when no memory is left.
int MoveStep_AllocParam(MoveStep* entry, uint32_t size);
int MoveStep_Copy(MoveStep* dst, const MoveStep* src);
// Inserts kind BLOCK with block 0.
int MoveStep_Add(MoveStep** array, int32_t* count, int32_t index);
int MoveStep_Remove(MoveStep** array, int32_t* count, int32_t index);
int MoveStep_Write(DataStream* stream, int32_t* result, const MoveStep* entry);
int MoveStep_Read(DataStream* stream, int32_t* result, MoveStep* entry);

// ---------------------------------------------------------------------------
// List 20: free movement (defaults all 0).

struct FreeMoveElement {
    int32_t startLimitX, startLimitY;
    int32_t endLimitX, endLimitY;
    int32_t limitStepX, limitStepY;
    int32_t accelX, accelY;
    int32_t decelX, decelY;
};
static_assert(sizeof(FreeMoveElement) == 40);

void FreeMove_Init(FreeMoveElement* e);
int FreeMove_Copy(FreeMoveElement* dst, const FreeMoveElement* src);
int FreeMove_Add(FreeMoveElement** array, int32_t* count, int32_t index);
int FreeMove_Remove(FreeMoveElement** array, int32_t* count, int32_t index);
int FreeMove_Write(DataStream* stream, int32_t* result, const FreeMoveElement* e);
int FreeMove_Read(DataStream* stream, int32_t* result, FreeMoveElement* e);

// ---------------------------------------------------------------------------
// List 21: command tables.

inline constexpr int32_t CMD_SLOT_COUNT = 50;
struct CmdSlot {
    int32_t set;    // -999 the actor's default move, -998 the actor's own set
    int32_t move;   // -998 no move
    uint8_t flags;  // bit 0 forced cancel, bit 1 air-dash count, bit 2 jump count
    int8_t red;     // gauge changes (negative values are costs)
    int8_t blue;
    uint8_t zero;  // stored, kept
};
struct CmdTable {
    uint16_t flags;  // bit 0: the move being played may start again from here
    uint16_t pad;    // stored, kept
    CmdSlot slots[CMD_SLOT_COUNT];
};
static_assert(sizeof(CmdSlot) == 12 && sizeof(CmdTable) == 604);

// Flags 0; every slot -999 / -998; slot flags 1 for slots 42 to 49; red -1
// for slots 42, 44, 45, 46, 48, 49 and blue -1 for 43 and 47.
void Cmd_Init(CmdTable* e);
int Cmd_Copy(CmdTable* dst, const CmdTable* src);
int Cmd_Add(CmdTable** array, int32_t* count, int32_t index);
int Cmd_Remove(CmdTable** array, int32_t* count, int32_t index);
int Cmd_Write(DataStream* stream, int32_t* result, const CmdTable* e);
int Cmd_Read(DataStream* stream, int32_t* result, CmdTable* e);

// ---------------------------------------------------------------------------
// List 22: link points (also inside directions and launch entries).

struct LinkPoint {
    int32_t kind;   // target kind (1 parent)
    int32_t point;  // -1 origin
    uint8_t mirror, keepInside, fromGround, addHitPoint;
    int32_t dx, dy;
    int32_t randomX, randomY;
};
static_assert(sizeof(LinkPoint) == 28);

// Kind 1, point -1, options and offsets 0.
void Link_Init(LinkPoint* e);
int Link_Copy(LinkPoint* dst, const LinkPoint* src);
int Link_Add(LinkPoint** array, int32_t* count, int32_t index);
int Link_Remove(LinkPoint** array, int32_t* count, int32_t index);
int Link_Write(DataStream* stream, int32_t* result, const LinkPoint* e);
int Link_Read(DataStream* stream, int32_t* result, LinkPoint* e);

// ---------------------------------------------------------------------------
// List 23: directions (also inside inertia rules, hit reactions and launch
// entries).

struct DirectionElement {
    int32_t flags;      // 3
    uint8_t source;     // 2
    uint8_t reresolve;  // 0
    uint8_t pad6[2];
    int32_t offset;
    int32_t spread;
    LinkPoint link1, link2;  // Link_Init
    uint8_t value;           // 2
    int8_t channel;          // 2
    uint8_t which;           // 0
    uint8_t pad75;
};
static_assert(sizeof(DirectionElement) == 76);

void Dir_Init(DirectionElement* e);
int Dir_Copy(DirectionElement* dst, const DirectionElement* src);
int Dir_Add(DirectionElement** array, int32_t* count, int32_t index);
int Dir_Remove(DirectionElement** array, int32_t* count, int32_t index);
int Dir_Write(DataStream* stream, int32_t* result, const DirectionElement* e);
int Dir_Read(DataStream* stream, int32_t* result, DirectionElement* e);

// ---------------------------------------------------------------------------
// List 24: motion (the tool's vector).

struct MotionTurnPart {
    uint8_t on;
    uint8_t pad[3];
    int32_t turnSpeed, wantedTurn, turnChange;
};
struct MotionSpeedPart {
    uint8_t accelOn;
    uint8_t pad[3];
    int32_t speedMin, speedMax, wantedMin, wantedMax;
    int32_t accel, maxAccel, accelChange;
};
struct MotionFacingPart {
    uint8_t on;
    uint8_t pad[3];
    int32_t turnSpeed, wantedTurn, turnChange;
    uint8_t turnMode;
    uint8_t pad2[3];
};
struct MotionGravityPart {
    int8_t speedMode;  // 0 set, 1 add, 2 percent
    uint8_t pad[3];
    int32_t speed;
    uint8_t accelMode;  // 0 none, 1 percent, 2 add, 3 set
    uint8_t pad2[3];
    int32_t accel, accelMax, scale;
};
struct MotionElement {
    MotionTurnPart vector;
    MotionSpeedPart speed;
    MotionFacingPart facing;
    MotionGravityPart gravity;
    int32_t frameSpeed;
};
static_assert(sizeof(MotionTurnPart) == 16 && sizeof(MotionSpeedPart) == 32 &&
              sizeof(MotionFacingPart) == 20 && sizeof(MotionGravityPart) == 24 &&
              sizeof(MotionElement) == 96);

// Vector turning off, 15, 15, 0; speed all 0; facing off, 15, 15, 0, mode
// 1; gravity mode 2 (percent) 100, acceleration mode 0, 0, maximum 128,
// scale 1000; frame speed 100.
void Motion_Init(MotionElement* e);
int Motion_Copy(MotionElement* dst, const MotionElement* src);
int Motion_Add(MotionElement** array, int32_t* count, int32_t index);
int Motion_Remove(MotionElement** array, int32_t* count, int32_t index);
int Motion_Write(DataStream* stream, int32_t* result, const MotionElement* e);
int Motion_Read(DataStream* stream, int32_t* result, MotionElement* e);

// ---------------------------------------------------------------------------
// List 25: inertia.

struct InertiaRule {
    int8_t speedMode;  // -1 none, 0 keep, 1 percent, 2 at most, 3 set
    uint8_t pad[3];
    int32_t speed;
    uint8_t takeDirection;
    uint8_t gravityMode;  // 0 keep, 1 percent, 2 at most, 3 set
    uint8_t pad2[2];
    int32_t gravity;
    DirectionElement dir;
};
struct InertiaElement {
    int32_t limit;         // 4096; -998 changes nothing, -999 no limit
    int32_t wantedSpeed;   // 0; -999 keeps
    int32_t accel;         // 128; -999 keeps
    InertiaRule rules[2];  // ordinary start, start through a cancel
};
static_assert(sizeof(InertiaRule) == 92 && sizeof(InertiaElement) == 196);

void Inertia_Init(InertiaElement* e);
int Inertia_Copy(InertiaElement* dst, const InertiaElement* src);
int Inertia_Add(InertiaElement** array, int32_t* count, int32_t index);
int Inertia_Remove(InertiaElement** array, int32_t* count, int32_t index);
int Inertia_Write(DataStream* stream, int32_t* result, const InertiaElement* e);
int Inertia_Read(DataStream* stream, int32_t* result, InertiaElement* e);

// ---------------------------------------------------------------------------
// List 26: attack data.

struct AttackData {
    uint8_t flags;            // 0x20
    uint8_t attribute;        // 0
    uint8_t targets;          // 1
    uint8_t damageType;       // 0
    int16_t power;            // 100
    int16_t minPower;         // 10
    int16_t comboCorrection;  // 10
    int16_t stopOpponent;     // stored, not read
    int16_t stopSelf;
    int16_t hitInterval;
    int16_t hitsOnActors;   // 1; -998 never, -1 no limit
    int16_t hitsOnBullets;  // 1
    int16_t shake;
    int8_t blur;
    uint8_t pad23;
    uint16_t timedExplosion;
    uint8_t damageVoiceRate;  // stored, not read
    uint8_t pad27;
    int32_t zoomStart;        // -998
    int32_t zoomEnd;          // 128
    int32_t zoomStep;         // 8
    int32_t zoomReturn;       // 16
    int32_t frameSpeedStart;  // 100
    int32_t frameSpeedStepInit, frameSpeedStepFinal, frameSpeedStepChange;
    int32_t hitEffectSet;    // -998
    int32_t hitEffectMove;   // -998
    int32_t hitEffectScale;  // stored, not read
    SeChoice se;             // the hit sound (mode 0, 100 %, no ids)
};
inline constexpr uint32_t ATTACK_STORED_HEAD = 72;

void Attack_Init(AttackData* e);
int Attack_Copy(AttackData* dst, const AttackData* src);
int Attack_Add(AttackData** array, int32_t* count, int32_t index);
// Frees the sound choices' ids.
int Attack_Remove(AttackData** array, int32_t* count, int32_t index);
int Attack_Write(DataStream* stream, int32_t* result, const AttackData* e);
int Attack_Read(DataStream* stream, int32_t* result, AttackData* e);

// ---------------------------------------------------------------------------
// List 27: hit reactions.

struct HitReaction {
    uint32_t flags;
    uint8_t unread4;
    int8_t vibration;
    int16_t recoil;
    int32_t speed;              // 2048
    int32_t speedStepInit;      // 128
    int32_t speedStepFinal;     // 128
    int32_t speedStepChange;    // 0
    int32_t gravity;            // 0
    int32_t gravityStepInit;    // 128
    int32_t gravityStepFinal;   // 128
    int32_t gravityStepChange;  // 0
    DirectionElement angle;     // Dir_Init
};
static_assert(sizeof(HitReaction) == 116);

void Reaction_Init(HitReaction* e);
int Reaction_Copy(HitReaction* dst, const HitReaction* src);
int Reaction_Add(HitReaction** array, int32_t* count, int32_t index);
int Reaction_Remove(HitReaction** array, int32_t* count, int32_t index);
int Reaction_Write(DataStream* stream, int32_t* result, const HitReaction* e);
int Reaction_Read(DataStream* stream, int32_t* result, HitReaction* e);

// ---------------------------------------------------------------------------
// List 28: contact rules (defaults all 0).

inline constexpr int32_t COLLISION_TYPE_COUNT = 15;
struct CollisionType {
    uint8_t handling;  // 0 not tested, 1 reported, 2 stops, 3 stops and slides
    uint8_t pushOut;
    uint8_t exclusive;
};
struct CollisionTypes {
    CollisionType types[COLLISION_TYPE_COUNT];
};
static_assert(sizeof(CollisionTypes) == 45);

void Collision_Init(CollisionTypes* e);
int Collision_Copy(CollisionTypes* dst, const CollisionTypes* src);
int Collision_Add(CollisionTypes** array, int32_t* count, int32_t index);
int Collision_Remove(CollisionTypes** array, int32_t* count, int32_t index);
int Collision_Write(DataStream* stream, int32_t* result, const CollisionTypes* e);
int Collision_Read(DataStream* stream, int32_t* result, CollisionTypes* e);

// ---------------------------------------------------------------------------
// List 29: launch entries.

struct LaunchPattern {
    uint8_t mode;  // 0 bullet, 1 laser branch
    uint8_t pad;
    int16_t total;                                       // 1
    int16_t countStart;                                  // 1
    int16_t countFinal;                                  // 1
    int16_t countStep;                                   // 0
    int16_t intervalStart, intervalFinal, intervalStep;  // 0
    int32_t followDecrease;                              // 0
    int32_t followRecovery;                              // 10
};
struct LaunchOffsets {
    int16_t xStart, xFinal;
    int32_t xStep;
    int16_t yStart, yFinal;
    int32_t yStep;
};
struct LaunchAngles {
    int16_t angleStart, angleFinal;
    int32_t angleStep;
    int16_t spreadStart, spreadFinal;
    int32_t spreadStep;
};
struct LaunchEntry {
    int32_t set;
    int32_t move;
    uint32_t flags;
    LinkPoint start;
    DirectionElement moveDir;
    DirectionElement faceDir;
    LaunchPattern pattern;
    LaunchOffsets offsets;
    LaunchAngles angles;
    int32_t speedMin;  // -999 not used
    int32_t speedMax;
    int32_t wiggleStart, wiggleFinal, wiggleDecrease;
};
static_assert(sizeof(LaunchPattern) == 24 && sizeof(LaunchOffsets) == 16 &&
              sizeof(LaunchAngles) == 16 && sizeof(LaunchEntry) == 268);

void LaunchEntry_Init(LaunchEntry* e);
int LaunchEntry_Copy(LaunchEntry* dst, const LaunchEntry* src);
int LaunchEntry_Add(LaunchEntry** array, int32_t* count, int32_t index);
int LaunchEntry_Remove(LaunchEntry** array, int32_t* count, int32_t index);
int LaunchEntry_Write(DataStream* stream, int32_t* result, const LaunchEntry* e);
int LaunchEntry_Read(DataStream* stream, int32_t* result, LaunchEntry* e);

// The smallest stored size of one element of each list, for the count
// checks of the readers.
inline constexpr uint32_t MOVESTEP_MIN_STORED = 4;
inline constexpr uint32_t ATTACK_MIN_STORED = ATTACK_STORED_HEAD + 8;
