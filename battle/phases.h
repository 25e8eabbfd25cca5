// The phases of a battle object's update that the object code runs at
// fixed points but that are not part of it: move input and the command
// table, status-flag handlers and change conditions, motion, directions and
// inertia, collision, hits and reactions, launchers, the CPU, movement
// patterns, the HUD's gauges and combo display, the spawner and the
// screen effects. Each entry here is the one place the object code reaches
// that phase through; until the phase is built its entry does nothing and
// returns the neutral value named with it, so that an object plays its
// steps, blocks and processes without moving, hitting or being hit.
//
// Main thread only.
#pragma once

#include <cstdint>

struct GaugePair;
struct LifeBlock;
struct Task;

// Move input: reads the actor's input (nothing); the free-movement step
// before an animation step and its update after one (nothing); the move
// picked from the command table after the update (nothing).
void Cmd_ReadInput(Task* task);
void Cmd_FreeMoveTick(Task* task);
void Cmd_FreeMoveUpdate(Task* task);
void Cmd_ChooseMove(Task* task);

// Selections of a block's elements: -999 keeps, an index outside the list
// is none (nothing is kept yet).
void FreeMove_Select(Task* task, int32_t index);
void Cmd_Select(Task* task, int32_t index);
void Link_Select(Task* task, int32_t index);
void Motion_Select(Task* task, int32_t index);
void Inertia_Select(Task* task, int32_t index);
void Collision_Select(Task* task, int32_t index);
void Attack_Select(Task* task, int32_t index);
void Reaction_Select(Task* task, const int32_t* indices);
void Dir_Select(Task* task, int32_t channel, int32_t index);

// Motion: defaults, the initial motion of a placed object, the inertia
// taken over at a move start, the per-frame and after-step parts of the
// motion channels, the direction channels (all nothing); the angle of a
// direction element (0).
void Motion_ResetDefaults(Task* task);
void Motion_ApplyInitial(Task* task);
void Motion_TakeOverInertia(Task* task, int32_t flags);
void Motion_Tick(Task* task);
void Motion_AfterStep(Task* task);
void Dir_UpdateAll(Task* task);
int32_t Dir_Compute(Task* task, int32_t index, int32_t mode);

// Collision: the move against the map and other objects, the linked move,
// the ground flags (nothing).
void Col_Move(Task* task);
void Col_LinkedMove(Task* task);
void Col_GroundFlags(Task* task);

// Hits: the hit test against every other live object (nothing); the
// pending hit reaction of an actor (nothing).
void Hit_Update(Task* task);
void Meka_ApplyPendingHit(Task* task);
// The hit code's probe of a downed, defeated actor (nothing).
void Hit_Probe(Task* task, int32_t frames);

// Status flags and change conditions: the handlers of the set flags (0:
// nothing asks for deletion); one round of the change elements (0: nothing
// switched).
int32_t Flag_RunHandlers(Task* task);
int32_t Chg_Run(Task* task, int32_t a, int32_t b, int32_t kind, int32_t round);

// Launchers (battle/launch.h): the channels of a move's launch entries,
// their rotation and update after a step, the removal of a deleted child.
#include "battle/launch.h"

// What a launch asks of the other phases: the angle a direction channel
// holds after computing a direction element into it (0); the launched
// object's vector angle, facing, follow rate (its facing rotation percent
// lowered by lower, the change per step) and initial speed (nothing); the
// facing code, 8 right or 4 left (8); the point of a target kind (the
// task's own position); the start of a linked shot's link state, whose
// LinkPoint reference becomes point (the target point's x and y; the
// resolved object, none) and its applied offsets (nothing); whether the
// task's link state holds a LinkPoint (0); the launched object's no-CPU-
// input byte set and its free movement switched off (nothing).
struct DirectionElement;
struct LinkPoint;
int32_t Dir_Compute(Task* task, int32_t channel, const DirectionElement* e, int32_t reresolve);
void Motion_SetLaunchVector(Task* task, int32_t degrees);
void Motion_SetLaunchFacing(Task* task, int32_t degrees);
void Motion_SetFollowRate(Task* task, int32_t lower, int32_t change);
void Motion_SetLaunchSpeed(Task* task, int32_t speed);
int32_t Motion_FacingCode(const Task* task);
int Target_GetPointXY(Task* task, int32_t kind, int32_t point, int32_t* x, int32_t* y);
Task* Link_StartLaunch(Task* task, int32_t kind, int32_t point, const LinkPoint* link, int32_t* x,
                       int32_t* y);
void Link_SetLaunchOffsets(Task* task, int32_t dx, int32_t dy, int32_t randomX, int32_t randomY);
int Link_HasPoint(const Task* task);
void Cmd_SetNoCpuInput(Task* task);
void FreeMove_SetInactive(Task* task);

// The computer opponent's work block of an actor: cleared on a change of
// move set, its combo state reset, its per-step counters (nothing).
void Cpu_ClearWork(int32_t slot);
void Cpu_ResetCombo(int32_t slot);
void Cpu_Step(int32_t slot);

// Movement patterns: the check after an actor's update (nothing).
void Meka_AlgCheck(Task* task);

// The HUD: an actor's life gauge removed, its damage trail's delay set and
// shortened by recovered life, the move-gauge displays killed (nothing).
void Gauge_Remove(Task* actor);
void Gauge_SetTrailDelay(Task* actor, int32_t frames);
void Gauge_ConsumeDamage(Task* gauge, int32_t amount);
void Gauge_KillWazaGauges(GaugePair* pair);

// The enemy spawner: its step with the player's animation steps, and the
// move to the next wave when no enemy is left (nothing).
void sECNT_Update();
void sECNT_SkipToNextWave();

// The speed-line screen effect (nothing).
void Fx_SetSpeedLines(int32_t frames, int32_t start, int32_t angle, int32_t end, int32_t duration,
                      int32_t step);

// The HUD's parts sheet, life gauges, combo display and experience gauge
// (Bat_Begin, Bat_End): nothing is made (the combo display: none).
void Bat_LoadParts();
void Bat_FreeParts();
void Gauge_Create(Task* actor, int32_t style);
Task* ComboDisplay_Create(int32_t x, int32_t y);
void ComboDisplay_Delete(Task* display);
void Hud_CreateExpGauge(int32_t x, int32_t y);
void Hud_KillExpGauge();

// Bat_Reset's clean-up of the later parts: the player's control back to
// set 4, the speed and focus lines off and the spawner cleared (nothing);
// the effect streams stopped (Eft_StreamStop(-1), battle/effstream.h).
void Bat_SetPlayerMeka(int32_t set, int32_t flags);
void Fx_LinesOff();
void sECNT_Clear();

// The camera locked on the player's actor with a look-ahead (nothing).
void sMap_Scroll_RockZure(int32_t ahead);
// The battle-voice option of the settings (1: on) and the script's voice
// switch for GM_BATTLE_READY (0: off).
int32_t Bat_VoiceOption();
int32_t Bat_ScriptVoiceSwitch();

// The focus-line screen effect of a cancel (nothing).
void Fx_SetFocusLines(int32_t frames, int32_t x, int32_t y);
