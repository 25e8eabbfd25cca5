// Launchers: the launch entries of a move (element list 29) make bullets,
// effects, companion actors and laser chains at run time.
//
// Every battle object keeps one LaunchChannel per launch entry of its
// current move (BattleObject::launches), allocated zero-filled at each move
// start. The SPRITE steps of the object's animation-process channel 0 hold
// one launch byte per entry 0 to 15: at the start of any SPRITE step
// (Launch_Setup) a byte of 2 starts channel n afresh; after each animation
// step a running channel whose byte is not 0 ticks (Launch_UpdateAll), and a
// byte of 0 pauses it with its counters kept. Entries past the 16th have no
// byte and never start.
//
// A tick counts its countdown below 0, then fires one round: mode 0 (bullet)
// and mode 2 fire count-now objects and count one round; mode 1 (laser
// branch) fires up to total - fired branches, one count each; other modes
// fire nothing. A failed launch still counts. Mode 0 fires past
// LAUNCH_CHILDREN rounds but records only the first LAUNCH_CHILDREN; mode 1
// keeps at most LAUNCH_CHILDREN branches whatever its total.
//
// Randomness is the process-wide generator (Sys_Rand), one draw per
// statement in the order written in launch.cpp.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/moveelem.h"
#include "engine/task.h"

struct Task;

inline constexpr int32_t LAUNCH_CHILDREN = 100;
inline constexpr int32_t LAUNCH_BYTES = 16;

// Pattern modes.
enum : uint8_t {
    LAUNCH_BULLET = 0,
    LAUNCH_LASER = 1,
};

// Entry flags.
enum : uint32_t {
    LAUNCH_GROUND_ONLY = 0x1,
    LAUNCH_AIR_ONLY = 0x2,
    LAUNCH_IN_VIEW = 0x4,
    LAUNCH_TARGET1 = 0x8,
    LAUNCH_TARGET2 = 0x10,
    LAUNCH_SHARE_INPUT = 0x20,
    LAUNCH_X_PER_SHOT = 0x100,
    LAUNCH_Y_PER_SHOT = 0x200,
    LAUNCH_ANGLE_PER_SHOT = 0x800,
    LAUNCH_PING_PONG = 0x1000,
    LAUNCH_SPREAD_PER_SHOT = 0x2000,
    LAUNCH_LINKED = 0x4000,
};

struct LaunchChannel {
    const LaunchEntry* entry;  // none: never started in this move
    const LaunchPattern* pattern;
    int32_t fired;      // rounds fired (mode 0) or branches alive (mode 1)
    int32_t count;      // objects per round, 1/256
    int32_t countNow;   // count >> 8
    int32_t interval;   // steps between rounds, 1/256
    int32_t countdown;  // the round fires when it drops below 0
    TaskRef children[LAUNCH_CHILDREN];
    const LaunchOffsets* offsets;
    int32_t xRange, yRange;
    const LaunchAngles* angles;
    int32_t angle;
    int32_t angleTarget;
    int32_t spread;
    int32_t wiggleAmp;
    int32_t wigglePhase;
};

// One zero-filled channel per launch entry of the current move (none
// without entries or memory); Launch_FreeChannels lets them go.
void Launch_AllocChannels(Task* task);
void Launch_FreeChannels(Task* task);

// The channel start at the start of every SPRITE step (the animation
// processes' hook).
void Launch_Setup(Task* task);
// After each animation step, in this order: the laser wiggle of mode-1
// channels; the ticks of running channels while the step mark is set.
void Launch_RotateAll(Task* task);
void Launch_UpdateAll(Task* task);
void Launch_Tick(Task* task, int32_t n);
// One object of channel n; 1 when it was placed, 0 otherwise.
int Launch_Fire(Task* launcher, int32_t n);

// A deleted linked child leaves its launcher's child list (the task pool's
// deletion hook, between Bat_ObjUnlink and Bat_ObjFreeData).
void Launch_DetachChild(Task* task);

// The wiggle offset of a launched object's facing, degrees (0 for an
// object of a bullet channel or without a live launcher).
int32_t Launch_ShotAngle(const Task* task);

// Shot queries. The launcher's channel that launched the object (none
// without a live launcher or when its index is outside the launcher's
// channels); the newest object of that channel (the object itself while
// nothing is fired); the previous one (the launcher at order 0) and the
// next one. A position outside the child list gives none.
LaunchChannel* Launch_ParentChannel(const Task* task);
Task* Launch_LastShot(Task* task);
Task* Launch_PrevShot(Task* task);
Task* Launch_NextShot(Task* task);

// The per-round (perShot 0) and per-shot (1) stepping of channel n's angle
// and spread, and of its offset ranges; the random angle of one shot
// (drawn, then the per-shot step; the value from before the step).
void Launch_StepAngle(Task* task, int32_t n, int32_t perShot);
void Launch_StepOffset(Task* task, int32_t n, int32_t perShot);
int32_t Launch_RandAngle(Task* task, int32_t n);
