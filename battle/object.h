// Battle objects: every actor (meka), bullet and effect of a battle is a
// task of the task pool with a BattleObject attached, the work record that
// plays one move of one move set at a time.
//
// A move is a list of MoveStep entries. A BLOCK step enters one block of
// the move (Waza_EnterBlock), which selects the active element of each of
// the move's other lists and starts the block's animation processes; a
// LOOP step jumps back to a target step a number of rounds. Passing the
// last step ends the object (its task is deleted).
//
// Each battle logic pass Bat_UpdateObjects walks the active task list
// twice: the first walk turns suspend requests into their states and runs
// each actor's frame-start bookkeeping; the second reads input and updates
// every running object (its linked parent first). An object advances by
// its speed percent: the percent is added to a frame accumulator every
// frame, and an animation step (Bat_ObjFrameStep) happens when the
// accumulator reaches 100. Speeds come from the speed controller of the
// battle world, weighed by the object's speed mode and its susceptibility
// to the winning slow-motion request.
//
// Task references are TaskRef handles: a reference to a task that is gone
// names nothing. When a battle task is deleted, every other object's
// references to it are cleared as well, and the matching status flags set
// (41 parent gone, 42 link target gone, 43 and 44 a target gone).
//
// Data is outside input: a step of an unknown kind holds the move at that
// step (a debug line); a block number outside the move's blocks enters
// nothing (a debug line); LOOP jumps are followed at most STEP_VISIT_LIMIT
// times per call, after which the move holds where it is (a debug line),
// so a ring of LOOP steps that never reaches a block cannot hang the frame.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "battle/hits.h"
#include "battle/motion.h"
#include "engine/process.h"
#include "engine/task.h"
#include "engine/voice.h"
#include "engine/waza.h"

struct GrpBody;
struct InputState;
struct LaunchChannel;
struct MekaParams;
struct MekaSlot;

// Bat_GotoStep's results.
inline constexpr int32_t STEP_RUNNING = -1;
inline constexpr int32_t STEP_DELETE = -3;
// LOOP and BLOCK steps visited by one Bat_GotoStep call at most.
inline constexpr int32_t STEP_VISIT_LIMIT = 4096;

inline constexpr int32_t STATUS_FLAG_COUNT = 84;
enum : int32_t {
    FLAG_MOVE_SWITCHED = 38,
    FLAG_PARENT_SWITCHED = 39,
    FLAG_LINK_SWITCHED = 40,
    FLAG_PARENT_GONE = 41,
    FLAG_LINK_GONE = 42,
    FLAG_TARGET1_GONE = 43,
    FLAG_TARGET2_GONE = 44,
    FLAG_PENDING_HIT = 32,
    FLAG_GROUNDED = 81,
    FLAG_AIRBORNE = 83,
};

// State flags.
enum : uint32_t {
    OBJ_DEFEATED = 0x10,
};

// Speed modes.
enum : int8_t {
    SPEED_ADD = 0,           // the global speed plus the value
    SPEED_SCALE = 1,         // the global speed times the value (percent)
    SPEED_PARENT_ADD = 2,    // the parent's speed plus the value
    SPEED_PARENT_SCALE = 3,  // the parent's speed times the value
    SPEED_FIXED = 4,         // the value itself
};

// A life block: kind 1 damaged by amount, 2 one per hit; 3 and 4 select
// the other block (Bat_ObjGetVitality).
struct LifeBlock {
    uint8_t kind;
    uint8_t pad[3];
    int32_t life;
    int32_t max;
    int32_t kept;
    int32_t pending;  // recovery still to come
};
static_assert(sizeof(LifeBlock) == 20);

struct BattleObject {
    uint8_t stepPending;  // after-step work left for this frame
    uint8_t updated;      // updated this frame
    int8_t suspend;       // 0 running, 1 requested, 2 suspended, 3 resume requested
    int32_t speedLineDir;
    uint32_t state;
    TaskRef gauge;
    TaskRef parent;
    TaskRef target1, target2;
    TaskRef hitPartner;
    int32_t hitX, hitY;
    // Chain 0: previous, next, first, last; chain 1 the same.
    TaskRef chains[8];
    int32_t launchChannel;  // -1 not launched
    int32_t chainKind;
    int32_t launchOrder;
    uint8_t keepInChannel;
    // 1 once the motion state was given a link or had a point (the link's,
    // a direction channel's) resolved, which may name an object; until then
    // it has no link parent and the release of another task has nothing
    // there to forget.
    uint8_t motionRefs;
    // One channel per launch entry of the current move (battle/launch.h).
    LaunchChannel* launches;
    int32_t launchCount;

    // Speed.
    int32_t accum;  // percent
    int8_t speedMode;
    int32_t speed;  // 0 to 100
    int32_t speedValue;
    int32_t susceptibility[6];
    int32_t framesToStep;
    uint8_t stepMark;  // 1 an animation step, 2 block entry

    // The actor.
    TaskRef owner;
    MekaSlot* slot;
    const MekaParams* params;
    int32_t slotNo;
    int32_t cmdSlot;
    uint8_t mekaSetUp;
    LifeBlock life[2];

    // The move.
    GrpBody* body;
    int32_t set;
    WazaRecord* move;
    uint16_t moveNo;
    int32_t moveTimer;
    int32_t stepsInMove;
    MoveStep* step;
    int32_t stepIndex;
    int32_t* loopCounters;  // one per step of the move
    int32_t loopCount;
    WazaBlock* block;
    int32_t blockNo;
    int32_t framesInBlock;
    uint8_t trailFlag;

    // Input (the actor's own record for a meka) and the take-over byte:
    // set once the input of the frame was read (battle/input.h), cleared by
    // an actor's frame start.
    InputState* input;
    uint8_t takeOver;
    uint8_t noCpuInput;  // a computer-driven object with it gets no buttons
    // The command table and the free movement of the current block
    // (battle/input.h): the element, the current and the target speeds and
    // limits, the held directions and their angle. The free movement's
    // active byte is the active byte of its motion channel (CH_FREE).
    const CmdTable* cmdTable;
    const FreeMoveElement* freeMove;
    int32_t freeSpeedX, freeSpeedY;
    int32_t freeLimitX, freeLimitY;
    int32_t freeTargetX, freeTargetY;
    int32_t freeTargetLimitX, freeTargetLimitY;
    uint16_t heldDir;
    int32_t heldAngle;  // degrees, -1 none
    // Change elements (battle/chg.h): 1 after a test of an element without
    // flag bit 9, 0 after one with it.
    uint8_t endOfPresentation;

    // Facing and movement: the facing values (degrees and 1/256 degrees),
    // the movement angle and the first value of each direction channel.
    int32_t facing;
    int32_t facing256;
    int32_t moveAngle;
    int32_t dirFirst[4];

    // Hit bookkeeping. The recovery byte is a percent of the recoil time
    // (100 at creation); its floor grows with the attacker's cancels past
    // what a byte holds, so it is kept wide. The recovery flag is the
    // frozen flag.
    int32_t recoveryByte;
    uint8_t recoveryFlag;
    int32_t killsWithMove;
    int32_t repeatPenalty;
    int32_t hitCooldown[32];  // per-actor hit intervals
    int32_t hitCount;         // combo correction as attacker
    int16_t recovery;         // countdown, once per step
    int16_t hitStop;          // the object stands while positive
    int32_t jitter[2];
    HitBlock hb;

    // Links, motion channels, directions, collision.
    MotionState mot;

    // The animation processes of the current block, the colour flash and
    // the looped sound effects.
    ProcessState procs;

    int32_t scale;     // 256 = 100 %
    VoiceState voice;  // group -1 none

    uint8_t flags[STATUS_FLAG_COUNT];
};

// Status flags.
inline void Bat_SetFlag(BattleObject* o, int32_t n) {
    if (n >= 0 && n < STATUS_FLAG_COUNT)
        o->flags[n] = 1;
}
inline int Bat_TestFlag(const BattleObject* o, int32_t n) {
    return n >= 0 && n < STATUS_FLAG_COUNT ? o->flags[n] : 0;
}
void Bat_ClearFlags(BattleObject* o, int32_t first, int32_t last);

// Fills the task pool's battle-object hooks and the animation processes'
// hooks (ProcHooks).
void Bat_InstallHooks();

// Objects.
// A task of category 2, 3 or 4 with a sprite attachment, a position and
// its BattleObject, its main sprite object at priority 144 showing frame 0
// of file 0 (centred). None for an effect while debug toggle 13 is on, for
// another category, or when the task pool or the sprite objects are full.
Task* Bat_ObjCreate(int32_t category);
int Bat_ObjPlace(Task* task, Task* parent, int32_t set, int32_t move, int32_t step, int32_t x,
                 int32_t y, int32_t flags);
// Bat_ObjCreate and Bat_ObjPlace in one: the placed object, or null when
// none could be made, its move was refused (the object is deleted again,
// so that a bad move number leaves no empty object behind) or its first
// step ended it.
Task* Bat_ObjCreateAt(int32_t category, Task* parent, int32_t set, int32_t move, int32_t x,
                      int32_t y);
// 1 started; 0: the move or step is out of range (the object unchanged),
// or the first step ended the move (the task is deleted).
int Bat_ObjStartMove(Task* task, Task* parent, int32_t set, int32_t move, int32_t step,
                     int32_t flags);
int Bat_ObjSetMove(Task* task, Task* parent, int32_t set, int32_t move, int32_t step,
                   int32_t flags);
LifeBlock* Bat_ObjGetVitality(Task* task);
int Bat_ObjIsGrounded(const Task* task);
void Bat_ObjUnlink(Task* task);
void Bat_ObjFreeData(Task* task);

// Per frame.
void Bat_UpdateObjects();
int Bat_ObjUpdate(Task* task);
int Bat_ObjUpdateLinked(Task* task);
int Bat_ObjPostUpdate(Task* task);
int Bat_ObjEvalChanges(Task* task, int32_t a, int32_t b);
int Bat_ObjCollectExp(Task* task);
void Bat_ObjTick(Task* task);
int Bat_ObjFrameStep(Task* task);
void Bat_ObjAfterStep(Task* task);
void Bat_MekaExtraUpdate(Task* task);
void Bat_Aggr15Update(Task* task);
void Bat_Aggr16Update(Task* task);
void Bat_Aggr11Update(Task* task);

// Speed.
void Bat_ObjUpdateSpeed(Task* task);
int32_t Bat_ObjSpeedPercent(Task* task, int32_t global);
void Bat_ObjApplyBlockSpeed(Task* task);
void Bat_ObjCalcStepFrames(Task* task);

// Steps.
int32_t Bat_GotoStep(Task* task, int32_t step);
int32_t Bat_StepBlock(Task* task);
int32_t Bat_StepLoop(Task* task);
int Bat_AllocStepCounters(Task* task);

// Block entry: block n of the object's current move.
void Waza_EnterBlock(Task* task, int32_t n);

// The object of a live task, or null.
inline BattleObject* Bat_Obj(const Task* task) {
    return task && task->active ? task->battle : nullptr;
}
