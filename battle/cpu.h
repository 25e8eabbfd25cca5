// The computer opponent: the pad bits of an actor whose slot has the
// computer flag, made from the CpuData of its move set's parameters
// (engine/cpudata.h) instead of the devices.
//
// A small machine per actor (CpuWork, the slot's 32-byte work block) picks
// a pattern by weighted chance among those whose situation tests pass, runs
// its steps one by one (each presses one of 15 key commands for a number of
// animation steps or until its conditions are met), then either picks again
// at once or waits until the actor is idle. Attack tokens come from the two
// pools of the battle world (BattleWorld.tokens: 0 for sides 0 and 1, 1 for
// side 2), so that only so many actors press in at a time; after a pattern
// with attack commands an attack delay by side and difficulty holds off the
// next one.
//
// Every random number is one Sys_Rand() draw, in the order of the rules
// below; tests predict them with the generator's own formula.
//
// Data is outside input:
//   - a step action outside 0 to 14 acts as 0 (stop);
//   - a pattern without steps is never a candidate, and selecting one ends
//     the current pattern (no step of an old pattern is left current);
//   - the enemy count divides a weight only when it is positive (else 0);
//   - when two or more candidates of the best priority have a draw weight
//     of 1000 or more, no draw round could pick exactly one: the first of
//     them is taken without drawing; any other draw stops after
//     CPU_DRAW_ROUND_LIMIT rounds with a debug line and takes the first
//     candidate of the highest draw weight.
//
// Main thread only.
#pragma once

#include <cstdint>

struct CpuData;
struct CpuPattern;
struct CpuStep;
struct Task;

inline constexpr int32_t CPU_DRAW_ROUND_LIMIT = 10000;

// Token states (MekaSlot::cpuToken) and the pattern mode-mask bits.
enum : uint8_t {
    CPU_TOKEN_UNSET = 0,  // before the first attempt
    CPU_TOKEN_NONE = 1,
    CPU_TOKEN_NEAR = 2,
    CPU_TOKEN_FAR = 4,
};

// Machine states.
enum : uint8_t {
    CPU_CHOOSE = 0,
    CPU_RUN = 1,
    CPU_WAIT_IDLE = 2,
};

// The work block of an actor (MekaSlot::cpuWork), zero-filled with the
// slot, so that it starts in CPU_CHOOSE with pattern 0.
struct CpuWork {
    uint8_t state;
    uint8_t pad[3];
    int32_t pattern;  // -1 none
    int32_t step;
    int32_t stepCounter;   // animation steps since the step began
    int32_t frameCounter;  // frames since the step began
    int32_t wait;          // animation steps left of the step's counter; -1 no counter
    int32_t matchTimer;    // animation steps since the step began; -1 the move was seen
    int32_t attackDelay;   // animation steps before attack patterns may be chosen
};
static_assert(sizeof(CpuWork) == 32);

// What the modes above give the opponent, filled by them at start-up; a
// null entry is neutral:
//   practiceSettings: the practice mode's 10 settings bytes (null: zeros);
//   blockingInput: the blocking stage's scripted bits for this frame, into
//     bits that start at 0 (null: none);
//   hellHook: 1 when the Hell stage takes over the actor's input, with its
//     bits (null: 0).
struct CpuModeHooks {
    const uint8_t* (*practiceSettings)();
    void (*blockingInput)(uint16_t* bits);
    int (*hellHook)(Task* task, uint16_t* bits);
};
extern CpuModeHooks CpuHooks;

// The work block of slot (0..31), or null.
CpuWork* Cpu_Work(int32_t slot);

// The pad bits of this frame for a computer-controlled actor (1 up, 2
// down, 4 left, 8 right, 16 A, 32 B, 64 C).
uint16_t Cpu_GetInput(Task* task);

// The animation steps since the current step of a slot's CPU work began (0
// for a slot outside 0 to 31).
int32_t Cpu_StepCounter(int32_t slot);

// Gives a held token back to its pool (not in GM_BATTLE_READY); the token
// state becomes CPU_TOKEN_NONE.
void Cpu_ReturnToken(Task* task);
// A hit on a computer-controlled victim: back to CPU_CHOOSE.
void Cpu_ResetState(Task* task);

// 1, or 0 when n is not a pattern of the actor's CpuData (nothing changes)
// or the pattern has no step (the current pattern ends: none is current).
int Cpu_SelectPattern(Task* task, int32_t n);
// 1, or 0 when n is not a step of the current pattern (nothing changes).
int Cpu_SelectStep(Task* task, int32_t n);

// The machine's parts, for the tests and the debug display.
void Cpu_TakeToken(Task* task);
// kind CPU_TOKEN_NEAR or CPU_TOKEN_FAR: 1 paid, 0 refused.
int Cpu_PayToken(Task* task, int32_t kind);
void Cpu_StartAttackDelay(Task* task);
// 0 the pattern may be chosen, -1 not.
int Cpu_CheckPattern(Task* task, int32_t n);
// 0 a pattern was selected, -1 none.
int Cpu_ChoosePattern(Task* task);
// -3 abort the pattern, -2 the step has no conditions, -1 not yet, 0 done.
int Cpu_StepStatus(Task* task);

// A step's action as run: 0 to 14, anything else 0.
int32_t Cpu_StepAction(const CpuStep* step);
