// The animation processes of a battle object: while the object plays a
// block of a move (waza.h), eight channels run side by side, channel k
// running process list k of the block (sprite, zoom, attribute, shake,
// background, frame speed, sound effect, voice). Each list is a short
// program of steps (procdata.h); this is its interpreter, the handlers of
// the eleven kinds and the colour flash that the hit resolution puts on an
// object.
//
// Handler results (the Start row):
//   -1 (PROC_STAY)    the step is current and stays;
//   -2 (PROC_NEXT)    the step is done: the next one starts at once;
//   -3 (PROC_FINISH)  the channel finishes;
//   -4 (PROC_GOTO)    the step has chosen another step (*next) to start at
//                     once (WAVE, VOICE: the next; LOOP: its target or the
//                     next; JUMP: a following one); the chain goes on there
//                     and Proc_Start then returns -1 whatever the chain
//                     gives, as when the handler had started the step
//                     itself.
// Proc_Start runs such chains in a loop, at most (list count + 2) starts in
// one call; past that the channel finishes (a debug line), so a LOOP of
// instant steps or an endless LOOP without a waiting step cannot hold the
// frame.
//
// Timing of ZOOM, ATTR and BG: Start records a current value, an end value
// and a step count; Tick counts the steps down once per animation step (at
// 0 the next step starts); Update sets a step target = current + (end -
// current) / steps left; Apply, once per frame, moves the current value
// toward the step target by (target - current) / the object's frames to its
// next animation step, and shows it. Values are 8.8 fixed point; divisions
// truncate toward zero; a step or frame count below 1 counts as 1. BG has
// no Update: its Apply moves by (end - current) / steps left every frame.
//
// Random numbers: the process-wide generator (Sys_Rand), whatever the
// host's state, in this order: JUMP (n >= 2) draws until a draw is not 0;
// ZOOM the from range, the to range, the step range; YURE the step range,
// then the shake's phase (SprObj_SetShake); WAVE the id (two or more ids),
// then the probability (mode 0); VOICE VoiceChoice_Play's; the flash modes
// 4, 6, 9 and 10 one each. An empty range (0 values) draws nothing.
//
// Rules of the kinds that the content relies on:
//   - an actor is an actor's own task (TASK_MEKA with an actor slot); its
//     bullets and effects have its slot but are no actors (BG's side rules,
//     FRAME's take-over);
//   - ZOOM values are scaled by the object's scale as ((v x 1000 / 256) x
//     s) / 1000, which loses the fraction even at 256;
//   - a SPRITE step that copies its parent's frame follows the parent's
//     parents while they copy too (up to 16); a negative Obj (not -999)
//     with another animation keeps the frame shown and runs the rest;
//   - FRAME's mode 2 target is added to the current percent just set;
//   - while a colour flash shows, an ATTR step changes the look the flash
//     restores instead of the sprite, and a flash that replaces another
//     keeps the look from before the first.
//
// The object. The interpreter reaches a battle object through its task:
// what it owns of the object (the ProcessState below, a field of the
// battle object) and what it needs of the battle engine above (the owning
// actor, the object's move, scale and speed, the battle world's screen
// controllers, the camera's zoom requests and blur, launches, the voice
// speaker) come through ProcHooks, which the battle engine fills at
// start-up. Every hook left null gives the neutral answer written beside
// it; without the state hook no entry here does anything. What the
// processes read and write of the camera (look-ahead, base zoom) is
// BattleMap (mapstate.h).
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/procdata.h"

struct Task;
struct WazaBlock;
struct WazaRecord;
struct VoiceState;

enum : int32_t {
    PROC_STAY = -1,
    PROC_NEXT = -2,
    PROC_FINISH = -3,
    PROC_GOTO = -4,
};

// Channel states.
enum : int32_t {
    PROC_RUNNING = 0,
    PROC_FINISHED = 1,
};

// The channel numbers.
enum : int32_t {
    PROC_CH_SPRITE = 0,
    PROC_CH_ZOOM = 1,
    PROC_CH_ATTR = 2,
    PROC_CH_YURE = 3,
    PROC_CH_BG = 4,
    PROC_CH_FRAME = 5,
    PROC_CH_SE = 6,
    PROC_CH_VOICE = 7,
};

// The draw priority of a SPRITE step before its offset and side rules.
inline constexpr int32_t PROC_SPRITE_PRIORITY = 144;
// The flags of a SPRITE step.
inline constexpr uint32_t PROC_SPRITE_SHADOW = 1u << 1;
inline constexpr uint32_t PROC_SPRITE_GROUNDCUT = 1u << 2;
// ZOOM flag: the values are added to the sprite's current scale.
inline constexpr uint32_t PROC_ZOOM_RELATIVE = 1u << 0;
// The "no value" markers of the parameter blocks.
inline constexpr int32_t PROC_NONE = -999;  // no range / the current value
inline constexpr int32_t PROC_OFF = -998;   // BG: the part is off
// FRAME modes.
enum : uint8_t {
    PROC_FRAME_VALUE = 1,
    PROC_FRAME_ADD = 2,  // added to the channel's current percent
};
// The speed, brightness and zoom controller slot the processes own.
inline constexpr int32_t PROC_CTRL_SLOT = 1;
// The number of looped sound effects one object keeps.
inline constexpr int32_t PROC_LOOPED_SE = 4;

// One channel: its list, state, current step and the working values of
// each content kind (kept apart, so that one kind's values survive the
// steps of another in the same channel). The parameter pointers name the
// step whose values they are (null: no such step has run in the channel);
// they point into the move's data and are forgotten with it
// (Proc_Abandon).
struct ProcessChannel {
    const ProcessList* list;
    int32_t state;    // PROC_RUNNING, PROC_FINISHED
    int32_t current;  // the current step's index

    struct {
        const ProcSprite* params;
        int32_t stepsLeft;
    } sprite;
    struct {
        const ProcZoom* params;
        int32_t curX, curY, endX, endY;  // 8.8
        int32_t stepsLeft;
        int32_t targetX, targetY;  // 8.8
    } zoom;
    struct {
        const ProcAttr* params;
        int32_t stepsLeft;
        int32_t level, levelEnd;   // 8.8
        int32_t red, green, blue;  // 8.8, current
        int32_t redEnd, greenEnd, blueEnd;
        int32_t levelTarget;
        int32_t redTarget, greenTarget, blueTarget;
    } attr;
    struct {
        const ProcBg* params;
        int32_t aheadX, aheadY, aheadXEnd, aheadYEnd;  // look-ahead percents
        int32_t bright, brightEnd;                     // 8.8 level (31 plain)
        int32_t zoom, zoomEnd;                         // per mille
        int32_t stepsLeft;
        // Which parts the current step drives (a from value of -998, or a
        // side rule, switches a part off).
        uint8_t aheadXOn, aheadYOn, zoomOn, brightOn, blurOn;
    } bg;
    struct {
        const ProcYure* params;
        int32_t stepsLeft;
    } yure;
    struct {
        const ProcFrame* params;
        int32_t percent, target;  // game speed percent
        int32_t framesLeft;
    } frame;
    struct {
        const ProcWait* params;
        int32_t stepsLeft;
    } wait;
    struct {
        const ProcLoop* params;
        int32_t* counters;  // one per LOOP step of the list (Mem_Alloc), null none
        int32_t counterCount;
    } loop;
};

// What the processes own of a battle object: the eight channels, the
// colour flash and the looped sound effects started by WAVE steps. Zero
// (as the battle object is made) is a valid start, except the looped ids,
// which Proc_ClearLoopedSe sets to -1 when a move starts.
struct ProcessState {
    ProcessChannel channels[PROC_LIST_COUNT];
    int8_t flashMode;    // 0 none, 1 to 10
    uint32_t savedMode;  // the look the flash restores
    int32_t savedP1, savedP2;
    int32_t flashCount;                // percent of frames left
    int32_t loopedSe[PROC_LOOPED_SE];  // -1 free
};

// The owning actor of an object (the actor slot that bullets and effects
// inherit from their launcher).
struct ProcActorSlot {
    int32_t side;           // 0 player side, 1 ally, 2 enemy
    int32_t set;            // the slot's move set
    int32_t speedModifier;  // per mille; -1000 or below: the flash is refused
    int32_t isPlayer;       // 1: the battle world's player slot
    Task* actorTask;        // the slot's actor, null none
};

// The battle engine's part (see the head of this file). Filled at start-up;
// a null entry gives the neutral answer named beside it.
struct ProcessHooks {
    // The object's ProcessState; null (not a battle object): nothing runs.
    ProcessState* (*state)(Task* task) = nullptr;
    // The object's parent while it lives; null: none.
    Task* (*parent)(Task* task) = nullptr;
    // The object's current move set (-1: none) and move (null: none; its
    // flags then count as 0).
    int32_t (*moveSet)(Task* task) = nullptr;
    const WazaRecord* (*move)(Task* task) = nullptr;
    // The object's scale, 256 = 100 % (null: 256), and its change (null:
    // nothing).
    int32_t (*scale)(Task* task) = nullptr;
    void (*setScale)(Task* task, int32_t scale) = nullptr;
    // 1 and *out filled when the object has an actor slot; 0 (null): none.
    int (*actorSlot)(Task* task, ProcActorSlot* out) = nullptr;
    // 1 when the actor's rectangle (its sprite attachment's box at its
    // position) overlaps the camera's view grown by one pixel each way.
    // Null: 1.
    int (*actorInView)(Task* actor) = nullptr;
    // The battle world's player actor; null: none.
    Task* (*playerActor)() = nullptr;
    // The object's frames to its next animation step (null: 1) and its
    // speed percent, 0 to 100 (null: 100).
    int32_t (*framesToStep)(Task* task) = nullptr;
    int32_t (*speedPercent)(Task* task) = nullptr;
    // The object's slow-motion susceptibility for a speed-controller slot
    // (percent); the recount of its frames to the next step
    // (Bat_ObjCalcStepFrames). Null: nothing.
    void (*setSusceptibility)(Task* task, int32_t slot, int32_t percent) = nullptr;
    void (*calcStepFrames)(Task* task) = nullptr;
    // Sets up the launch channels whose SPRITE flag byte is 2 (Launch_Setup).
    // Null: nothing.
    void (*launchSetup)(Task* task) = nullptr;
    // Speed controller: a slot's value, 8.8 percent (null: 25600); a hold
    // request (mode 0 approach, value, the frames, step target and step
    // change fields 0; null: nothing); the slow-motion causer's task index
    // (null: -1) and its change (null: nothing).
    int32_t (*speedSlotValue)(int32_t slot) = nullptr;
    void (*speedSlotHold)(int32_t slot, int32_t value) = nullptr;
    int32_t (*slowCauser)() = nullptr;
    void (*setSlowCauser)(int32_t taskIndex) = nullptr;
    // Brightness: the brightness result, 0 to 63 (null: 31); a hold request
    // (mode 0 approach, value 8.8, target 31, step 0; null: nothing).
    int32_t (*brightness)() = nullptr;
    void (*brightSlotHold)(int32_t slot, int32_t value) = nullptr;
    // Zoom: a slot's value, per mille (null: BattleMap.baseZoom); the
    // camera's zoom request MAP_ZoomBySpeed and scene blur MAP_SetBlur
    // (null: nothing).
    int32_t (*zoomSlotValue)(int32_t slot) = nullptr;
    void (*zoomBySpeed)(int32_t slot, int32_t from, int32_t to, int32_t speed,
                        int32_t returnSpeed) = nullptr;
    void (*setBlur)(int32_t frames) = nullptr;
    // The battle world's frame counter (null: 0).
    int32_t (*frameCounter)() = nullptr;
    // The script's sound-effect and voice switches, read in
    // GM_BATTLE_READY (null: 1, on).
    int (*seSwitch)() = nullptr;
    int (*voiceSwitch)() = nullptr;
    // The settings' battle-voice option (null: 1, on).
    int (*battleVoiceOn)() = nullptr;
    // The voice state that speaks for the object (the speaker rule of the
    // battle objects); null: no voice plays (its random draws still run).
    VoiceState* (*voiceSpeaker)(Task* task) = nullptr;
};
extern ProcessHooks ProcHooks;

// While non-zero (a battle snapshot being restored), Proc_StartAll starts
// each channel at the current step it already holds instead of step 0.
extern int32_t ProcRestoring;

// ---------------------------------------------------------------------------
// Interpreter (task = the battle object's task; channel 0 to 7). Each entry
// does nothing for a task without a ProcessState or a channel out of range.

// The block-entry part of the processes: the channels point at the block's
// eight lists, their loop counters are allocated and every channel starts
// (Proc_StartAll). A null block: every channel empty and finished.
void Proc_EnterBlock(Task* task, const WazaBlock* block);
// Proc_Start(task, k, 0) for k = 0 to 7 (at the held step while
// ProcRestoring).
void Proc_StartAll(Task* task);
// Starts step n: -1 when a step is current, -2 when the channel finished
// (n outside the list, a -3 from a handler, or the start bound reached).
int32_t Proc_Start(Task* task, int32_t channel, int32_t n);
// The Tick row of the current step (a kind without one finishes the
// channel) and the Apply row (a kind without one does nothing).
void Proc_Tick(Task* task, int32_t channel);
void Proc_Apply(Task* task, int32_t channel);
// The row for every channel that is not finished; Proc_UpdateAll also
// skips channels whose list is empty. The object calls Proc_ApplyAll every
// frame before it steps, Proc_TickAll first in each animation step and
// Proc_UpdateAll after each animation step and after block entry.
void Proc_TickAll(Task* task);
void Proc_ApplyAll(Task* task);
void Proc_UpdateAll(Task* task);
// For one channel (or all eight with -1): frees its loop counters and
// allocates one zero counter per LOOP step of its list (none for none).
// 1 ok; 0 when no memory was left (LOOP then allocates on demand).
int Proc_AllocLoopCounters(Task* task, int32_t channel);
void Proc_FreeLoopCounters(Task* task, int32_t channel);
// Leaving the move's data (the object's move change and deletion): frees
// the loop counters and forgets every channel's list and step pointers,
// which name the old move's data. Nothing is run.
void Proc_Abandon(Task* task);
// Byte n (0 to 15) of the launch flags of channel 0's current SPRITE step;
// 0 while channel 0 has shown no SPRITE step and for n outside 0 to 15.
int8_t Proc_GetSpriteFlag(Task* task, int32_t n);

// Looped sound effects of WAVE steps: the four ids free (when a move
// starts); Se_Stop(id, 1) of every id held (when the move data is freed),
// which also frees them.
void Proc_ClearLoopedSe(Task* task);
void Proc_StopLoopedSe(Task* task);

// ---------------------------------------------------------------------------
// Colour flash.

// Starts flash mode 1 to 10 for count percent-frames (the countdown runs
// down by the object's speed percent each frame), or with mode 0 (or the
// mode already running) restores the saved look. An actor whose speed
// modifier is -1000 or below gets no flash.
void Flash_Set(Task* task, int32_t mode, int32_t count);
// Once per frame from the object update: the blinking modes' colours and
// the countdown.
void Flash_Update(Task* task);

// ---------------------------------------------------------------------------
// The rows of the kinds (ProcOps, indexed by kind; a null entry: the kind
// has no handler in that row). Start gets *next for PROC_GOTO.
using ProcStartFn = int32_t (*)(Task* task, int32_t channel, int32_t* next);
using ProcStepFn = void (*)(Task* task, int32_t channel);
struct ProcessOps {
    ProcStartFn start;
    ProcStepFn tick;
    ProcStepFn apply;
    ProcStepFn update;
};
extern const ProcessOps ProcOps[PROC_KIND_COUNT];

int32_t ProcSprite_Start(Task* task, int32_t channel, int32_t* next);
void ProcSprite_Tick(Task* task, int32_t channel);
int32_t ProcZoom_Start(Task* task, int32_t channel, int32_t* next);
void ProcZoom_Tick(Task* task, int32_t channel);
void ProcZoom_Update(Task* task, int32_t channel);
void ProcZoom_Apply(Task* task, int32_t channel);
int32_t ProcAttr_Start(Task* task, int32_t channel, int32_t* next);
void ProcAttr_Tick(Task* task, int32_t channel);
void ProcAttr_Update(Task* task, int32_t channel);
void ProcAttr_Apply(Task* task, int32_t channel);
int32_t ProcYure_Start(Task* task, int32_t channel, int32_t* next);
void ProcYure_Tick(Task* task, int32_t channel);
int32_t ProcBg_Start(Task* task, int32_t channel, int32_t* next);
void ProcBg_Tick(Task* task, int32_t channel);
void ProcBg_Apply(Task* task, int32_t channel);
int32_t ProcFrame_Start(Task* task, int32_t channel, int32_t* next);
void ProcFrame_Apply(Task* task, int32_t channel);
int32_t ProcWave_Start(Task* task, int32_t channel, int32_t* next);
int32_t ProcVoice_Start(Task* task, int32_t channel, int32_t* next);
int32_t ProcWait_Start(Task* task, int32_t channel, int32_t* next);
void ProcWait_Tick(Task* task, int32_t channel);
int32_t ProcLoop_Start(Task* task, int32_t channel, int32_t* next);
int32_t ProcJump_Start(Task* task, int32_t channel, int32_t* next);

// ---------------------------------------------------------------------------
// The attribute-mode table (ATTR's mode is an index into it; the authoring
// tool shows the label and limits the values to the maximum).
enum : uint8_t {
    ATTR_VALUE_NONE = 0,
    ATTR_VALUE_LEVEL = 1,
    ATTR_VALUE_COLOUR = 2,
};
struct AttrModeRow {
    uint32_t drawMode;  // BlendMode
    uint8_t valueKind;  // ATTR_VALUE_*
    uint8_t zero1;
    uint8_t maximum;
    uint8_t zero2;
    const char* label;  // Shift-JIS; a table of the program, never stored
};
inline constexpr int32_t ATTR_MODE_COUNT = 18;
extern const AttrModeRow AttrModes[ATTR_MODE_COUNT];
