// Step lists: a task animates itself through up to eight ExecSlots, each a
// short program of up to 32 timed steps run one after another (move, shake,
// fade, tint, scale, wait, loop, wait for a condition, set a frame, start
// an animation, play a sound effect or a voice, kill the task). The runner
// (task.h) calls the per-frame function of each running slot's current step
// once a frame.
//
// Steps that take no time (set frame, animation, sound effect, voice, a move
// of 0 frames) run as soon as the slot reaches them, in the frame in which
// the step before them ends. Building a list on a fresh or cleared slot runs
// its leading instant steps at once and begins the first timed step in the
// same call; appending to a slot that already ran to its end starts the new
// step at once too.
//
// Positions and levels are 8.8 fixed point inside a step and written to the
// sprite object as value >> 8. The sprite steps work on the object of the
// task's sprite attachment (the set-frame step on its main sprite object)
// and count their frames without one when it is missing.
#pragma once

#include <cstdint>

#include "engine/task.h"

inline constexpr int32_t EXEC_STEPS = 32;

// Step types (informative: dispatch goes through the two functions).
enum ExecType : uint32_t {
    EXEC_KILL = 2,
    EXEC_LOOP = 3,
    EXEC_WAIT = 4,
    EXEC_WAITUNTIL = 5,
    EXEC_SETFRAME = 6,
    EXEC_ANIME = 7,
    EXEC_MOVE = 8,
    EXEC_SHAKE = 9,
    EXEC_BLEND = 10,
    EXEC_COLOR = 11,
    EXEC_SCALE = 12,
    EXEC_SE = 13,
    EXEC_VOICE = 14,
};

// The per-frame function: the index of the next task of the runner's walk
// (the task's own next while the step goes on), or what TASK_Func_Change
// returns when it ends. Null marks a step that ends the slot.
using ExecRunFn = int32_t (*)(Task* task, int32_t eNo);
// The entry: 999 when the step is complete at once, negative to abort (the
// task is deleted), anything else when it now runs frame by frame.
using ExecEntryFn = int32_t (*)(Task* task, int32_t eNo, int32_t step);
using ExecPredicate = int32_t (*)(Task* task);

inline constexpr int32_t EXEC_INSTANT = 999;

struct ExecStep {
    uint32_t type = 0;
    void* data = nullptr;  // the parameter block, freed with the slot's steps
    ExecRunFn run = nullptr;
    ExecEntryFn entry = nullptr;
};

struct ExecSlot {
    int32_t state = 1;    // 1 running, -1 finished (the runner deletes the task)
    int32_t count = 0;    // steps appended
    int32_t current = 0;  // the step in progress
    int32_t started = 0;  // 0 until an appended step was not instant
    ExecStep steps[EXEC_STEPS];
};

// Builders: each appends a step to slot eNo (created when absent) and
// returns the slot's new step count; -1 (a debug line) for a missing task,
// a slot outside 0..7 or a slot that already holds 32 steps.
int32_t Exec_AddKill(Task* task, int32_t eNo);
// count < 0 loops for ever; n >= 1 runs the steps from target to the loop n
// times (0 as 1); each pass through the loop step costs one frame.
int32_t Exec_AddLoop(Task* task, int32_t eNo, int32_t count, int32_t target);
// n frames (0 as 1); n < 0 a random 0 to -n - 1 frames.
int32_t Exec_AddWait(Task* task, int32_t eNo, int32_t n);
int32_t Exec_AddWaitUntil(Task* task, int32_t eNo, ExecPredicate predicate);
int32_t Exec_AddSetFrame(Task* task, int32_t eNo, int32_t frame);
int32_t Exec_AddAnime(Task* task, int32_t eNo, int32_t anim, int32_t loop, int32_t restart);
// To (x, y) over frames (0 at once; below 0 as 1); -999 keeps that axis.
int32_t Exec_AddMove(Task* task, int32_t eNo, int32_t x, int32_t y, int32_t frames);
// mode 0 horizontal, 1 vertical, 2 random on both axes; amplitudes in 1/256
// pixel.
int32_t Exec_AddShake(Task* task, int32_t eNo, int32_t mode, int32_t from, int32_t to,
                      int32_t frames);
// The object's draw mode = mode; the blend level (first draw parameter)
// from `from` (-999: the current level) to `to` (-999: keep it).
int32_t Exec_AddBlend(Task* task, int32_t eNo, int32_t mode, int32_t from, int32_t to,
                      int32_t frames);
// The object's draw mode = mode; its packed colour from (r0, g0, b0) to (r1,
// g1, b1), each -999 for the current component.
int32_t Exec_AddColor(Task* task, int32_t eNo, int32_t mode, int32_t r0, int32_t g0, int32_t b0,
                      int32_t r1, int32_t g1, int32_t b1, int32_t frames);
// Both scales from `from` (-999: the current) to `to`, 256 = 1.0.
int32_t Exec_AddScale(Task* task, int32_t eNo, int32_t from, int32_t to, int32_t frames);
// mode 0 plays once, 1 looped, 2 drops one looped play; others nothing.
int32_t Exec_AddSe(Task* task, int32_t eNo, int32_t se, int32_t mode);
// Plays the file of that voice of that voice group.
int32_t Exec_AddVoice(Task* task, int32_t eNo, int32_t group, int32_t voice);

// eNo >= 0: clears slot eNo (created when absent); eNo < 0: every existing
// slot. Step data freed, functions back to Exec_NopRun and none, count,
// current and started 0; the state stays.
void Exec_Clear(Task* task, int32_t eNo);
// Slot eNo, created when absent; null for a bad task or slot.
ExecSlot* Exec_GetSlot(Task* task, int32_t eNo);
// Creates slot eNo (state 1, every per-frame function Exec_NopRun); an
// existing slot gets the line "Exec使用中(tNo = %d, eNo = %d)" and stays.
ExecSlot* Exec_CreateSlot(Task* task, int32_t eNo);
// Sets a step's two functions: 1, or 0 for a bad slot or step or a missing
// slot.
int Exec_SetStepFuncs(Task* task, int32_t eNo, int32_t step, ExecRunFn run, ExecEntryFn entry);
// Moves slot eNo to step n and runs the entries of the steps it reaches
// until one is not instant: the task's next index, or -999 for n outside
// 0..31 (a debug line) or an entry that aborted.
int32_t TASK_Func_Change(Task* task, int32_t eNo, int32_t n);
// eNo -1: 1 when any existing slot is busy; else whether slot eNo is. A
// slot is busy while current < count and one of its steps has a per-frame
// function other than Exec_NopRun.
int Exec_IsBusy(Task* task, int32_t eNo);
int32_t Exec_NopRun(Task* task, int32_t eNo);
// Frees every slot of the task with its step data (task deletion).
void Exec_FreeSlots(Task* task);
