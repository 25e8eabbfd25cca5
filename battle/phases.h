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

#include "battle/hits.h"

struct ChgElement;
struct DirectionElement;
struct GaugePair;
struct LifeBlock;
struct Task;

// Move input (battle/input.h): reads the object's input; the free-movement
// step before an animation step and its update after one; the move picked
// from the command table after the update.
void Cmd_ReadInput(Task* task);
void Cmd_FreeMoveTick(Task* task);
void Cmd_FreeMoveUpdate(Task* task);
void Cmd_ChooseMove(Task* task);
// The free-movement velocity of this frame (whole pixels per step): 1 with
// *x, *y filled when the object has a free-movement element, else 0.
int Cmd_FreeMoveVelocity(Task* task, int32_t* x, int32_t* y);

// Selections of a block's elements: -999 keeps, an index outside the list
// is none (nothing is kept yet).
void FreeMove_Select(Task* task, int32_t index);  // battle/input.h
void Cmd_Select(Task* task, int32_t index);       // battle/input.h
void Link_Select(Task* task, int32_t index);
void Motion_Select(Task* task, int32_t index);
void Inertia_Select(Task* task, int32_t index);
void Collision_Select(Task* task, int32_t index);
void Attack_Select(Task* task, int32_t index);             // battle/hits.cpp
void Reaction_Select(Task* task, const int32_t* indices);  // battle/hits.cpp
void Dir_Select(Task* task, int32_t channel, int32_t index);

// Motion (battle/motion.cpp): defaults, the initial motion of a placed
// object (nothing), the inertia taken over at a move start, the per-frame
// and after-step parts of the motion channels, the direction channels; the
// angle of direction element index of the object's move (0 when there is
// none or it gives no angle).
void Motion_ResetDefaults(Task* task);
void Motion_ApplyInitial(Task* task);
void Motion_TakeOverInertia(Task* task, int32_t flags);
void Motion_Tick(Task* task);
void Motion_AfterStep(Task* task);
void Dir_UpdateAll(Task* task);
// Whether other stands in front of task along its facing; whether the
// task's hit-reaction motion channel runs (battle/reaction_motion.cpp).
int Motion_IsInFront(const Task* task, const Task* other);
int Motion_ReactionActive(const Task* task);
int32_t Dir_Compute(Task* task, int32_t index, int32_t mode);

// Collision (battle/collision.cpp): the move against the map and other
// objects, the linked move, the ground flags.
void Col_Move(Task* task);
void Col_LinkedMove(Task* task);
void Col_GroundFlags(Task* task);

// Hits (battle/hits.h): the pending hit reaction of an actor, applied
// when it stepped or 10 frames after the hit; the finishing countdown of a
// downed, defeated actor.
void Meka_ApplyPendingHit(Task* task);
void Hit_Probe(Task* task, int32_t frames);
// The gravity a hit reaction hands over when its motion channel ends: 1
// with *accel, *max and *change filled when the object's current reaction
// record asks for it (a straight blow-away), else 0
// (battle/reaction_motion.cpp).
int Reaction_EndGravity(Task* task, int32_t* accel, int32_t* max, int32_t* change);

// What the hits reach of the motion (battle/motion.h,
// battle/reaction_motion.cpp): the knock angle of a direction element; the
// motion channels of an actor: a channel's speeds stopped, switched on or
// off, its angle (1/256 degree and the wanted degrees) and speeds set, its
// turn and speed step run once, its current angle (1/256 degree), wanted
// angle (degrees) and current speed (a channel outside 0 to 6 does nothing
// and reads 0; a wanted speed of -999 is left as it is); the knock-back of
// an attacker's actor; the bounce off the ground (battle/collision.cpp).
inline constexpr int32_t MOTION_CH_BASE = 0;
inline constexpr int32_t MOTION_CH_VECTOR = 2;
inline constexpr int32_t MOTION_CH_REACTION = 3;
inline constexpr int32_t MOTION_CH_GRAVITY = 4;
int32_t Dir_Compute(Task* task, int32_t channel, const DirectionElement* e, int32_t reresolve);
void Motion_ChannelStop(Task* task, int32_t ch);
void Motion_ChannelOn(Task* task, int32_t ch, int32_t on);
void Motion_ChannelSetAngle(Task* task, int32_t ch, int32_t current256, int32_t wanted);
void Motion_ChannelSetSpeed(Task* task, int32_t ch, int32_t current, int32_t wanted, int32_t accel,
                            int32_t maxAccel, int32_t accelChange);
void Motion_ChannelTurn(Task* task, int32_t ch);
void Motion_ChannelSpeedStep(Task* task, int32_t ch);
int32_t Motion_ChannelAngle(Task* task, int32_t ch);
int32_t Motion_ChannelWantedAngle(Task* task, int32_t ch);
int32_t Motion_ChannelSpeed(Task* task, int32_t ch);
void Motion_StartKnock(Task* actor, int32_t angle, const HitReaction* r, int32_t percent);
void Collision_Bounce(Task* task, int32_t angle, int32_t speed);
// (The move picked as if the button were pressed is Cmd_PickMove of
// battle/input.h, the CPU token handed back Cpu_ReturnToken of battle/cpu.h.)
// The scenario's hit wait told of a hit (battle/waits.h);
// the scenario's hit switch for GM_BATTLE_READY; the life gauge's damage
// trail and shown damage (nothing).
void SCR_NotifyHit();
int32_t Bat_ScriptHitSwitch();
void Gauge_SetDamage(Task* actor, int32_t lifeBefore, int32_t damage);
void Gauge_ShowDamage(Task* actor, int32_t lifeBefore, int32_t lifeAfter);

// Status flags and change conditions (battle/chg.h): the handlers of the
// set flags (-3: delete the object); one round of the change elements.
int32_t Flag_RunHandlers(Task* task);
int32_t Chg_Run(Task* task, int32_t category, int32_t index, int32_t timing, int32_t extra);

// What the move input, the change elements and the condition tables read
// of the later phases:
// the movement patterns' input step in GM_BATTLE_READY (nothing) and their
// leave to switch an actor's move there (0: refused, as for an actor with
// no pattern list);
void Meka_AlgInput(Task* task);
int Meka_AlgAllowsChange(Task* task, int32_t action, int32_t value);
// the object's link parent (none);
Task* Link_GetParent(Task* task);
// the per-frame part of the rotation and speed channels that the free
// movement runs after a step (nothing), the total speed (0) and the current
// speed of motion channel k (0);
void Motion_TickChannels(Task* task, int32_t flag);
int32_t Motion_TotalSpeed(Task* task);
// the object's hit count on actors (bullets 0) or on bullets (1), its hit
// reaction counter, its wall-hit byte (all 0) and its bounce byte (the hit
// block's, battle/reaction_motion.cpp).
int32_t Hit_GetCount(Task* task, int32_t bullets);
int32_t Hit_ReactionCounter(Task* task);
int Hit_WallHitByte(Task* task);
int Hit_BounceByte(Task* task);

// Launchers (battle/launch.h): the channels of a move's launch entries,
// their rotation and update after a step, the removal of a deleted child.
#include "battle/launch.h"

// What a launch asks of the other phases: the angle a direction channel
// holds after computing a direction element into it (0); the launched
// object's vector angle, facing, follow rate (its facing rotation percent
// lowered by lower, the change per step) and initial speed (nothing) (the
// facing code and the point of a target kind are the motion's,
// battle/motion.h); the start of a linked shot's link state, whose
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
Task* Link_StartLaunch(Task* task, int32_t kind, int32_t point, const LinkPoint* link, int32_t* x,
                       int32_t* y);
void Link_SetLaunchOffsets(Task* task, int32_t dx, int32_t dy, int32_t randomX, int32_t randomY);
int Link_HasPoint(const Task* task);
void Cmd_SetNoCpuInput(Task* task);
void FreeMove_SetInactive(Task* task);

// The computer opponent's work block of an actor (battle/cpu.h): cleared
// on a change of move set, its held token given back at combo end and slot
// release, its per-step counters.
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

// The enemy spawner (battle/spawner.h): its step with the player's
// animation steps, and the move to the next wave when no enemy is left.
void sECNT_Update();
int32_t sECNT_SkipToNextWave();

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
int32_t Bat_SetPlayerMeka(int32_t set, int32_t op);  // battle/scenario.h
void Fx_LinesOff();
void sECNT_Clear();

// The camera locked on an actor with a look-ahead (battle/scenario.h).
void sMap_Scroll_RockZure(int32_t id, int32_t x, int32_t y);
// The battle-voice option of the settings (1: on) and the script's voice
// switch for GM_BATTLE_READY (0: off).
int32_t Bat_VoiceOption();
int32_t Bat_ScriptVoiceSwitch();
// The script's contact switch for GM_BATTLE_READY (1: objects and edges
// are tested).
int32_t Bat_ScriptContactSwitch();

// The focus-line screen effect of a cancel (nothing).
void Fx_SetFocusLines(int32_t frames, int32_t x, int32_t y);
