// Script commands 94 to 190 on the battle side: each runs one battle
// function with the command's integer arguments in order (an argument the
// command was not given is whatever the argument array held before), and
// only the getters (104 to 106, 108, 109, 113, 117, 120, 127, 129, 190)
// hand the function's result back; the others give 0. Commands 96 and 97,
// which also set the system state, are the adventure's (adv/commands.cpp);
// here they only run their battle function.
#pragma once

#include <cstdint>

// The most integer arguments a battle command takes (159 takes 13).
inline constexpr int ADV_BATTLE_ARGS = 13;

int32_t Adv_BattleCommand(int32_t command, const int32_t* v);
