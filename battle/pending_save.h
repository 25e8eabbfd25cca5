// Scenario battle entries the snapshot reader calls, declared here until
// the scenario functions' own header carries them.
#pragma once

#include <cstdint>

// Starts the scenario battle's shared state (effects, controllers, streams).
void Bat_Start();
// 1: the battle paused (display state 2); 0: running (display state 1).
void SCR_BattlePause(int32_t on);
// Jumps the camera to x and the height above the ground line.
void sMap_Scroll(int32_t x, int32_t height);
