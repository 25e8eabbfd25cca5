// The scenario-facing battle state: the script's battle block
// (BattleScriptState: display state, script wait, switches, battle events,
// actor load counts), the enemy spawner's block and each actor slot's
// movement-pattern area. All three are plain blocks in the layout the
// battle snapshot stores them in (field by field); every reserved word and
// padding byte belongs to that layout.
//
// Owners: the scenario battle functions (display state, switches, load
// counts), the script waits (wait kind and parameters), the movement
// patterns (running-pattern count, the pattern areas), the spawner and
// the battle events (EnemySpawner, events, fired index), the snapshot
// (Bat_InitScriptState and the stored form).
//
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int32_t BATTLE_EVENTS = 8;
inline constexpr int32_t BATTLE_SETS = 94;  // move sets 0..93

// Display state of a scenario battle.
enum : uint8_t { BAT_DISPLAY_NONE = 0, BAT_DISPLAY_ON = 1, BAT_DISPLAY_PAUSED = 2 };

struct BattleEvent {
    uint8_t set;  // set by the script
    int8_t kind;  // -1 none
    uint8_t pad[2];
    int32_t param1;
    int32_t param2;
};
static_assert(sizeof(BattleEvent) == 12);

struct BattleScriptState {
    uint8_t display;  // 0 no battle, 1 prepared or running, 2 paused
    int8_t waitKind;  // 0 no wait, 1..9
    uint8_t pad0[2];
    int32_t waitParam1;
    int32_t waitParam2;
    uint8_t pad1[28];
    int32_t runningPatterns;
    uint8_t contact, hit, voice, se;  // the GM_BATTLE_READY switches
    int8_t firedEvent;                // -1 none
    uint8_t pad2[3];
    BattleEvent events[BATTLE_EVENTS];
    int32_t loadCount[BATTLE_SETS];  // Meka_Load references per move set
};
static_assert(sizeof(BattleScriptState) == 524);
static_assert(offsetof(BattleScriptState, runningPatterns) == 40);
static_assert(offsetof(BattleScriptState, contact) == 44);
static_assert(offsetof(BattleScriptState, firedEvent) == 48);
static_assert(offsetof(BattleScriptState, events) == 52);
static_assert(offsetof(BattleScriptState, loadCount) == 148);

extern BattleScriptState BatScript;

// The enemy spawner.
inline constexpr int32_t SPAWN_ENTRIES = 64;
enum : uint8_t { SPAWN_FREE = 0, SPAWN_WAITING = 1, SPAWN_DONE = 2 };

struct SpawnEntry {
    uint8_t state;
    uint8_t pad[3];
    int32_t startTime;  // spawner clock value
    int32_t maxAlive;
    int32_t side;
    int32_t set;
    int32_t count;  // at least 1
    int32_t level;
    int32_t life;   // -1 from the parameters
    int32_t scale;  // 256 = 100 %
    int32_t special;
};
static_assert(sizeof(SpawnEntry) == 40);

struct EnemySpawner {
    int32_t waiting;   // entries in state 1
    int32_t clock;     // player's animation steps while the next wave waits
    int32_t spawned;   // of the current entry
    int32_t interval;  // countdown to the next enemy of the current entry
    uint8_t warned;
    uint8_t pad[3];
    SpawnEntry entries[SPAWN_ENTRIES];
};
static_assert(sizeof(EnemySpawner) == 2580);

extern EnemySpawner Spawner;

// Movement patterns: per actor slot, up to 24 steps.
inline constexpr int32_t ALG_SLOTS = 24;
inline constexpr int32_t ALG_NONE = -998;
enum : uint8_t { ALG_FREE = 0, ALG_SET = 1, ALG_FINISHED = 2 };
enum : int32_t {
    ALG_WAIT = 0,
    ALG_LAND = 1,
    ALG_WALK = 2,
    ALG_DASH = 3,
    ALG_TURN = 4,
    ALG_ANIME = 5,
    ALG_SHOW = 6,
    ALG_SPEED = 7,
    ALG_ANGLE = 8,
};
inline constexpr int32_t FACING_NONE = -999;

struct MekaAlgSlot {
    uint8_t state;
    uint8_t pad[3];
    int32_t kind;  // 0..8
    int32_t param[7];
};
static_assert(sizeof(MekaAlgSlot) == 36);

struct MekaAlgArea {
    int32_t current;  // 0..23, ALG_NONE
    MekaAlgSlot slots[ALG_SLOTS];
    uint8_t drive;  // a walk, dash, move-playing or get-up wait drives the actor
    uint8_t pad[3];
    int32_t speed;         // 8.8, fed to the movement speed every frame
    int32_t speedTarget;   // of the timed change
    int32_t speedFrames;   // frames left in the timed change
    int32_t angle;         // movement angle in degrees
    int32_t forcedFacing;  // 0 or 180, FACING_NONE
};
static_assert(sizeof(MekaAlgArea) == 892);

// Clears BattleScriptState: switches contact, hit and sound effect on
// (voice off), no wait, the battle events cleared (kind -1, fired -1);
// every actor slot's pattern area cleared with no current pattern, the
// drive flag set and no forced facing (a zeroed word would read as a
// forced facing of 0, every actor turned right). At start-up and in
// Bat_Release.
void Bat_InitScriptState();
// The eight events zeroed, then kind -1 and both parameters -1 in each;
// fired index -1 (command 188).
void SCR_EventClear();
