// The battle world: the one block of battle-wide state (clocks, the end
// countdown, the player's actor, actor counts per side, the experience and
// combo records of the playable characters) and its three screen
// controllers, which decide once per battle logic pass the game speed (slow
// motion), the screen brightness and the battle zoom out of up to six
// requests each. Also the experience orbs, the battle pause and the begin,
// round set-up, reset and end steps.
//
// Controllers. Each slot is a request: mode 0 approaches a value by a step,
// mode 1 runs linearly over a number of frames, any other mode is idle.
//   speed       8.8 percent, neutral 25600 (100 %); the lowest slot value
//               wins, and a winning value above 12800 counts as 25600 (a
//               slow motion weaker than half speed is none);
//   brightness  8.8 level, neutral 7936 (31 x 256); the slot farthest from
//               level 31 wins (ties keep the earlier slot); the result is
//               value >> 8 (0 to 63, 31 plain);
//   zoom        per mille; -999 in a slot means the base zoom of the camera
//               (BattleMap.baseZoom), which is also the neutral value; the
//               slot farthest from the base zoom wins; the result becomes
//               the camera's current zoom.
// The slots are owned by number: speed 1 the FRAME process, 3 the cancel
// effect, 5 the script; brightness 1 and 3 the move start and the cancel
// effect, 5 the script; zoom 1 the player's move start, 3 the cancel
// effect, 5 the script.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/task.h"

inline constexpr int32_t CTRL_SLOTS = 6;
inline constexpr int32_t SPEED_NEUTRAL = 25600;
inline constexpr int32_t SPEED_NONE_ABOVE = 12800;
inline constexpr int32_t BRIGHT_NEUTRAL = 7936;

struct ControllerHead {
    uint8_t winner;  // the winning slot
    uint8_t pad[3];
    int32_t value;
    int32_t valueAfter;  // the value after the last update
};

struct SpeedSlot {
    uint8_t mode;  // 0 approach, 1 timed, other idle
    uint8_t pad[3];
    int32_t value;       // 8.8 percent
    int32_t target;      // timed
    int32_t step;        // timed: frames left; approach: the step
    int32_t stepTarget;  // approach
    int32_t stepChange;  // approach: change of the step per frame
    int32_t shown;
};
static_assert(sizeof(SpeedSlot) == 28);

struct BrightSlot {
    uint8_t mode;
    uint8_t pad[3];
    int32_t value;   // 8.8 level
    int32_t target;  // approach: the level; timed: 8.8
    int32_t step;    // approach: the step; timed: frames left
    int32_t shown;
};
static_assert(sizeof(BrightSlot) == 20);

struct ZoomSlot {
    uint8_t mode;
    uint8_t pad[3];
    int32_t value;       // per mille, -999 idle
    int32_t target;      // -999 the base zoom
    int32_t step;        // approach: the step; timed: frames left
    int32_t returnStep;  // approach
};
static_assert(sizeof(ZoomSlot) == 20);
inline constexpr int32_t ZOOM_SLOT_COUNT = CTRL_SLOTS;

struct SpeedController {
    ControllerHead head;
    SpeedSlot slots[CTRL_SLOTS];
};
struct BrightController {
    ControllerHead head;
    BrightSlot slots[CTRL_SLOTS];
};
struct ZoomController {
    ControllerHead head;
    ZoomSlot slots[CTRL_SLOTS];
};

// Level 0..9, experience towards the next level, in total, and needed for
// the next level.
struct ExpRecord {
    int32_t level, exp, total, need;
};
// Best hit count, best damage (percent of a life bar), best moves.
struct ComboRecord {
    int32_t hits, damage, moves;
};
inline constexpr int32_t CHAR_RECORDS = 7;

struct BattleWorldState {
    uint8_t hudFlag;
    uint8_t pad[3];
    uint32_t frameCounter;
    uint32_t battleClock;
    int32_t playerSteps;
    int32_t endCountdown;
    int32_t playerSet;
    int32_t playerSlot;  // -1 none
    int32_t partsSprSlot;
    int32_t iconSprSlot;  // the actors' icon sprite file, -1 none
    int32_t sideCount[3];
    int32_t actorCount;
    int32_t tokens[2];
    ExpRecord exp[CHAR_RECORDS];
    ExpRecord* curExp;
    ComboRecord combo[CHAR_RECORDS];
    ComboRecord* curCombo;
    SpeedController speed;
    BrightController bright;
    ZoomController zoom;
    int32_t slowCauser;  // task index, -1 none
    TaskRef comboDisplay;
};
extern BattleWorldState BattleWorld;
// The brightness result (0 to 63, 31 plain) that the drawing reads.
extern int32_t BatBrightness;

// Clears the block, no parts sheet, no slow-motion causer, the experience
// records reset and the current records pointing at record 0.
void Bat_InitWorld();

void Bat_UpdateSpeed();
void Bat_UpdateBrightness();
void Bat_UpdateZoom();
void Bat_ResetSpeed();
void Bat_ResetBrightness();
void Bat_ResetZoom();
void Bat_SpeedSlotApproach(int32_t k);
void Bat_SpeedSlotLinear(int32_t k);
void Bat_BrightSlotApproach(int32_t k);
void Bat_BrightSlotLinear(int32_t k);
void Bat_ZoomSlotApproach(int32_t k);
void Bat_ZoomSlotLinear(int32_t k);

void Bat_ResetExpRecords();
// The record of a move set: 0 to 6, or -1 for a set without one.
int32_t Bat_CharRecordOf(int32_t set);
void Bat_SelectCharRecords(int32_t set);
void Bat_DropExp(int32_t x, int32_t y, int32_t amount, Task* target);
void Bat_DropEnemyExp(Task* meka);
void Bat_GainExp(int32_t kind);
int Bat_NoExpOrbs();

// 1: a frozen copy of the screen and GM_BATTLE_PAUSE (while already paused
// only the copy is taken again); 0: the copy released and, in
// GM_BATTLE_PAUSE, the previous game mode back.
void Bat_SetPause(int32_t on);

void Bat_Begin(int32_t gauges, int32_t unused1, int32_t unused2, int32_t comboDisplay,
               int32_t expGauge);
void Bat_End();
void Bat_SetupRound();
void Bat_Reset(int32_t stopSounds);

// What the battle world needs from the adventure above, filled by the
// adventure at start-up: the difficulty setting (null: 0) and the system
// state word's set (null: nothing).
extern int32_t (*Bat_GetDifficulty)();
extern void (*Bat_SetSystemState)(uint32_t state);
