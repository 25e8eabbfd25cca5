// Actors (meka): battle objects of category 2 that own one of 32 actor
// slots (MekaSlot): their side, level, move gauges, input record, computer
// work, combo bookkeeping and movement patterns. The slot number is the
// actor's id in the script commands.
//
// An actor is made by MEKA_Set from its move set's parameters (MekaParams):
// the slot is filled, the object placed with the move of its start command
// slot, and in the fighting modes its life, level and gauges are set up at
// once (Meka_InitFromParams; otherwise at round set-up). The command slot
// is the actor's coarse state (stand, walk, jump, hurt, down, death ...):
// Meka_SetState switches the object to the move its parameters name for a
// command slot, running the leave and enter bookkeeping.
//
// Move gauges: every slot has a red and a blue gauge in 1/4096 units that
// share the gauge length: red and blue are never negative and red + blue
// never exceeds length x 4096 (Meka_AddGauge keeps it).
//
// Main thread only.
#pragma once

#include <cstdint>

#include "battle/scriptstate.h"
#include "engine/task.h"
#include "platform/input/input.h"

struct MekaParams;

inline constexpr int32_t MEKA_SLOTS = 32;
inline constexpr int32_t MEKA_CMD_SLOTS = 83;
// The command slot of a move chosen from the command table.
inline constexpr int32_t MEKA_CMD_TABLE_MOVE = 84;

// Command slots the engine enters by itself.
enum : int32_t {
    CMD_STAND = 0,
    CMD_JUMP_START = 4,
    CMD_AIRBORNE = 9,
    CMD_LANDING = 11,
    CMD_RECOIL = 15,
    CMD_RECOIL_RECOVERY = 16,
    CMD_BLOWN = 17,
    CMD_BLOWN_SPIN = 18,
    CMD_WALL_HIT = 19,
    CMD_FROZEN = 20,
    CMD_AIR_RECOVERY = 21,
    CMD_DOWN = 22,
    CMD_DOWN_RECOVERY = 23,
    CMD_GET_UP = 24,
    CMD_JUST_GUARD = 26,
    CMD_DEATH = 27,
    CMD_ENTRANCE = 30,
};

struct GaugePair {
    int8_t redDisplay;   // 2 x slot number
    int8_t blueDisplay;  // 2 x slot number + 1 (unchanged for side 0)
    int32_t red;         // 1/4096 units
    int32_t blue;
    int32_t length;  // whole units
};

struct MekaSlot {
    uint8_t inUse;
    int32_t set;
    int32_t side;  // 0 the player's side, 1 allies, 2 enemies
    uint8_t cpu;
    uint8_t baseLevel;
    int8_t level;
    uint8_t special;
    uint8_t finish;
    int8_t weight;
    int32_t cmdSlot;
    int32_t prevCmdSlot;
    uint8_t jumps, airDashes;
    int32_t cancels;
    uint8_t down;
    uint8_t cancelOpen;
    uint8_t hitFlag;  // the attack hit something
    int16_t finishing;
    int32_t steps;
    int8_t target;  // -1 none
    int32_t targetDistance;
    int32_t between;
    uint8_t cpuToken;
    GaugePair gauges;
    GaugePair* gaugeRef;
    int32_t blueRate;
    int32_t redCost, blueCost;
    uint8_t cPress;
    int32_t cPressCount;
    uint8_t facing;  // 8 right, 4 left
    uint8_t flash;
    int32_t expYield;
    int32_t kills;
    int32_t allyDelay;
    int32_t slowDown;  // opponent slow-down countdown
    int32_t speedMod;  // per mille added to 1000
    int32_t steps2;
    // Updates of the actor since the battle last reset it (Bat_Reset): one
    // per battle frame in which the actor is updated, whatever its speed or
    // hit stop. The blocking training's opponent script runs on it.
    int32_t frames;
    InputState input;
    TaskRef task;
    uint8_t* cpuWork;  // 32 bytes
    uint8_t inCombo;
    int32_t comboSlotHits[MEKA_CMD_SLOTS];
    int32_t cmdUses[MEKA_CMD_SLOTS];
    int32_t comboHits;
    int32_t comboMoves;
    int32_t comboScore;
    int32_t comboExtra;
    int32_t comboKills;
    int32_t comboSlotDamage[MEKA_CMD_SLOTS];
    int32_t comboDamage;  // 1/1000 of a life bar
    uint8_t speedLines;   // the speed-line byte
    MekaAlgArea alg;      // the movement patterns
};
extern MekaSlot MekaSlots[MEKA_SLOTS];

// What the actors need of the battle modes above, filled by them at
// start-up; a null entry is neutral:
//   placed: an actor has just been set up in slot (what the modes keep per
//     slot starts anew);
//   addMaxLife: adds to the maximum life the engine has just worked out for
//     an actor, before its life is filled from it.
// Called only in GM_PRACTICE (the practice mode's):
//   cmdSlot: the command slot an actor told to take cmdSlot takes instead
//     (null: cmdSlot);
//   stand: an actor back in its standing or air slot while not in a combo
//     (the gauge refill);
//   endCombo: a combo of the actor closing, after the cheer (the refills
//     and the damage display);
//   holdRecovery: 1 when the actor's recovery countdown, still running, is
//     held at 1 (null: 0).
struct MekaModeHooks {
    void (*placed)(int32_t slot) = nullptr;
    void (*addMaxLife)(Task* task, int32_t* life) = nullptr;
    int32_t (*cmdSlot)(Task* task, int32_t cmdSlot) = nullptr;
    void (*stand)(Task* task) = nullptr;
    void (*endCombo)(Task* task) = nullptr;
    int (*holdRecovery)(Task* task) = nullptr;
};
extern MekaModeHooks MekaHooks;

// The slot of a live actor task, or null.
MekaSlot* Meka_SlotOf(const Task* task);
// The actor task of a slot 0..31 in use, or null (a slot out of range
// included).
Task* Meka_SlotTask(int32_t slot);
// Clears the whole table.
void Meka_ResetSlots();

// The actor with id (0..31) on side; see the head of this file. A bad id:
// the error box "MEKA_Set Error!  id番号(%d)が不正です" and none; an id in use:
// its task unchanged; a start slot of -998: 9 above the ground line, else
// 0; life -1: from the parameters; a placing that fails deletes the task
// (freeing the slot) and gives none.
Task* MEKA_Set(int32_t side, int32_t id, int32_t set, int32_t baseLevel, int32_t cpu, int32_t x,
               int32_t y, int32_t angle, int32_t scale, int32_t startSlot, int32_t life,
               int32_t finish, int32_t special);
void Meka_InitSlot(Task* task, int32_t side, int32_t id, int32_t set, int32_t baseLevel,
                   int32_t cpu, int32_t scale, int32_t finish, int32_t special);
int32_t Meka_FindFreeSlot();
void Meka_FreeSlot(int32_t slot);
void Meka_InitFromParams(int32_t slot);
void Meka_SetScale(int32_t slot, int32_t scale);
void Meka_SetFacing(Task* task, int32_t angle);

// The move of a command slot for the actor: 1 with *set and *move, 0 when
// the slot has no move (or there are no parameters).
int Meka_CmdMove(const Task* task, int32_t setOverride, int32_t cmdSlot, int32_t* set,
                 int32_t* move);
int Meka_IsInCmdMove(const Task* task, int32_t cmdSlot);
int Meka_IsDown(const Task* task);
int Meka_IsHurt(const Task* task);
// A command slot of a hurt actor: 15 and 17 to 20, 22 (slot 27, which
// Meka_IsHurt counts as down, is left out).
int Meka_IsHurtSlot(int32_t cmdSlot);
int Meka_IsCompanion(const Task* task);
int Meka_SetState(Task* task, int32_t setOverride, int32_t cmdSlot, int32_t flags);
int Meka_Stand(Task* task, int32_t flags);

void Meka_OnMoveStart(Task* task, int32_t flags);
void Meka_OnStateEnter(Task* task);
void Meka_OnStateLeave(Task* task, int32_t newSlot);
void Meka_FrameEnd(Task* task);
void Meka_ChooseTarget(Task* task);
int Meka_EndCombo(Task* task);
void Meka_ResetCombo(Task* task);
void Meka_SetAllyDelay(Task* task, int32_t n);
void Meka_ResetForBattle(Task* task);

// Per-set resources: the set's moves and its situation voices, with the
// log lines.
int Meka_LoadRes(int32_t set);
int Meka_FreeRes(int32_t set);
// The log lines of the surface slot, sprite object and sprite file counts
// in use.
void Meka_LogCounts();

// Move gauges.
int32_t Meka_GetGauge(const GaugePair* pair, int32_t which);
int Meka_AddGauge(Task* actor, int32_t which, int32_t amount, int32_t spill);
void Meka_BindGauge(Task* actor);

// The situation voice of an actor (entry -1: one of the situation's set
// entries at random); nothing while the voice option is off, in
// GM_BATTLE_READY without the script's voice switch, or while the actor is
// deeply slowed.
void Meka_PlayVoice(Task* task, int32_t situation, int32_t entry);
void Meka_RewardKill(Task* victim);

// Cancels: 0 for a defeated actor, a block that forbids it or a move of
// kind 0; enemies always may; sides 0 and 1 need one whole red unit.
int Meka_CanCancel(const Task* task);
// The cancel's slow motion, flash and zoom for the player's actor, its
// sound and the cancel count. 1.
int Meka_CancelFx(Task* task);
// A slot for a launched actor on its parent's side (side 0 gives 1), set up
// from the parent: 1, or 0 when no slot is free.
int Meka_SetChild(Task* child, Task* parent, int32_t set);
// Where an actor of set enters: start slot 30 and its x.
void Meka_SpawnPos(int32_t set, int32_t* x, int32_t* slot);
