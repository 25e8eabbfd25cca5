// Movement patterns: the staging of GM_BATTLE_READY. Each actor slot has a
// list of up to 24 steps (MekaAlgArea, battle/scriptstate.h): wait, wait
// for landing, walk or dash to an x, turn, play a move, show or hide,
// change speed, set the movement angle. The script adds steps with the
// SCR_Meka_Alg* commands and starts every list at once; the running step
// drives the actor (speed and angle fed to its motion every frame, its
// moves held against change elements) until its check reports it done;
// the next step is selected from the input reading. Show, speed and angle
// act at once and select the next step in the same call.
//
// Ids are actor ids as the script gives them (-333 the player); an id
// that names no slot 0..31 does nothing.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "battle/scriptstate.h"

struct Task;

// The steps a script adds (no slot left: the error box and nothing).
void SCR_Meka_AlgWait(int32_t id, int32_t frames);
void SCR_Meka_AlgLand(int32_t id);
void SCR_Meka_AlgWalk(int32_t id, int32_t x, int32_t speed);
void SCR_Meka_AlgDash(int32_t id, int32_t x, int32_t speed);
void SCR_Meka_AlgTurn(int32_t id, int32_t direction, int32_t frames);
void SCR_Meka_AlgAnime(int32_t id, int32_t set, int32_t move, int32_t step, int32_t repeats);
void SCR_Meka_AlgShow(int32_t id, int32_t visible);
void SCR_Meka_AlgSpeed(int32_t id, int32_t from, int32_t to, int32_t frames);
void SCR_Meka_AlgAngle(int32_t id, int32_t degrees);
// Every used slot with a first step and no running list starts it.
void SCR_Meka_AlgStart();
// The first free step of slot: 0..23, or -1 after the error box
// "SCR_Meka_GetAlgNo関数のエラー：最大範囲を超えて移動情報を設定しようとしました。".
int32_t SCR_Meka_GetAlgNo(int32_t slot);

// Step n of slot made current and started (immediate kinds go on to the
// next at once; none left ends the list): 1, or 0 when n is outside 0..23
// or free.
int Meka_AlgSelect(int32_t slot, int32_t n);
// Ends slot's list: the running count lowered when its current step was
// in use, every step cleared, no current step, a walking or dashing actor
// back to standing with no pattern speed.
void Meka_AlgEnd(int32_t slot);
// The list forgotten without touching the actor (a freed slot): the
// running count lowered when its current step was in use, every step
// cleared, no current step.
void Meka_AlgDrop(int32_t slot);
// Meka_AlgEnd for a script id (the script's command to clear an actor's
// list, and the placing of an actor).
void Meka_AlgClear(int32_t id);

// Per frame: the check of the running step after the actor's update; the
// next step once it is done (GM_BATTLE_READY input reading); the timed
// speed change and the speed and angle handed to the motion; whether a
// change element may switch the actor's move (1) or not (0).
void Meka_AlgCheck(Task* task);
void Meka_AlgInput(Task* task);
void Meka_AlgApplySpeed(Task* task);
int Meka_AlgAllowsChange(Task* task, int32_t action, int32_t value);

// Start handlers by kind (1 for the kinds that act at once) and check
// handlers (1 done).
int Meka_Alg_Wait(int32_t slot, MekaAlgSlot* p);
int Meka_Alg_Land(int32_t slot, MekaAlgSlot* p);
int Meka_Alg_Walk(int32_t slot, MekaAlgSlot* p);
int Meka_Alg_Dash(int32_t slot, MekaAlgSlot* p);
int Meka_Alg_Turn(int32_t slot, MekaAlgSlot* p);
int Meka_Alg_Anime(int32_t slot, MekaAlgSlot* p);
int Meka_Alg_Show(int32_t slot, MekaAlgSlot* p);
int Meka_Alg_Speed(int32_t slot, MekaAlgSlot* p);
int Meka_Alg_Angle(int32_t slot, MekaAlgSlot* p);
int Meka_Alg_WaitChk(int32_t slot, MekaAlgSlot* p);
int Meka_Alg_LandChk(int32_t slot, MekaAlgSlot* p);
int Meka_Alg_MoveChk(int32_t slot, MekaAlgSlot* p);
int Meka_Alg_TurnChk(int32_t slot, MekaAlgSlot* p);
int Meka_Alg_AnimeChk(int32_t slot, MekaAlgSlot* p);
