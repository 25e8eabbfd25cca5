// Move input: every battle object with an input record reads it once a
// frame (the player's keyboard and pad, or the virtual pad of a computer
// opponent); from its pad bits an actor's next move is picked through the
// command table (CmdTable) of the move it plays, under the cancel rules and
// the gauge costs; and the free movement (FreeMoveElement) lets the lever
// steer an object's speed directly.
//
// Pad bits: 1 up, 2 down, 4 left, 8 right, 16 A, 32 B, 64 C. Command-table
// slots: with the direction class c (ground: 0 neutral, 2 down, 4 left or
// right; air: 1 neutral, 3 down, 6 up, 5 left or right; down first, then up
// in the air, then left or right; up on the ground is neutral):
//   0 + c A, 7 + c B, 14 + c C (held; pressed for move set 11),
//   21 + c A and B, 28 + c A, B and C, 42 to 45 the lever twice on the
//   ground (back, forward, up, down), 46 to 49 the same in the air.
// The combinations count a button pressed now or down in the previous
// frame, so they may be entered over two frames. Kinds are tried in the
// order A+B+C, A+B, lever twice, C, B, A; the first accepted slot wins.
// A slot of move set -999 plays the actor's default command slot s + 33.
//
// Data is outside input: a slot's move set and move, and the command slot
// it falls back to, are range-checked before the move set is looked up (a
// bad one is refused like an empty slot).
//
// Main thread only.
#pragma once

#include <cstdint>

struct Task;

// The command slot of a move taken from the current move's table.
inline constexpr int32_t CMD_FROM_TABLE = 84;
// Frames within which a second tap of a direction is a double tap.
inline constexpr int32_t CMD_DOUBLE_TAP_WINDOW = 14;

// Once a frame for every battle object before its update: polls the
// object's record (for a computer actor with the CPU's pad bits; 0 for an
// object with the no-CPU-input byte), then the double tap, the held
// directions and an actor's facing code. In GM_BATTLE_READY the record's
// history is cleared and the movement patterns run instead.
void Cmd_ReadInput(Task* task);

// Picks the next move (pad bits, or -1 for the object's own input): the
// command-table slot used, or -998. An actor records the gauge costs to
// pay on the move's third step, and a strike or shot fills its red gauge.
int32_t Cmd_PickMove(Task* task, int32_t bits);
// The search of Cmd_PickMove: *red and *blue are the gauge units left
// after the accepted slot's costs.
int32_t Cmd_FindMove(Task* task, int32_t bits, int32_t* red, int32_t* blue);
// May the move (set, move) of table slot start now? 0 refused, 1 accepted,
// 2 accepted with the actor's voice stopped; *cancel = 1 when it starts as
// a cancel; *red and *blue are spent by its costs.
int32_t Cmd_CheckMove(Task* task, int32_t slot, int32_t set, int32_t move, int32_t* cancel,
                      int32_t* red, int32_t* blue);
// C pressed with the actor's C-press state 0: state 1, counter 0.
void Cmd_LatchC(Task* task, uint32_t pressed);
// The direction class of the held bits (0 to 6).
int32_t Cmd_DirClass(uint32_t held, int grounded);

// Block entry: -999 keeps; an index outside the move's tables selects none.
void Cmd_Select(Task* task, int32_t index);
// Block entry: -999 keeps; a valid index makes the element current with
// the speeds 0 and the limits its start limits; any other FreeMove_Clear.
void FreeMove_Select(Task* task, int32_t index);
// No element, inactive, speeds and limits 0.
void FreeMove_Clear(Task* task);
// After each animation step: the held angle, the target speeds and limits,
// then (unless the object stands still) FreeMove_Step and the rotation and
// speed channels.
void FreeMove_Update(Task* task);
// The current speeds and limits move by (target - current) / frames to the
// next step, so the targets are reached on the step.
void FreeMove_Step(Task* task);
// The angle of held directions (degrees, 0 right, 90 down), -1 for none or
// an opposite pair.
int32_t FreeMove_HeldAngle(uint32_t held);
