// The scenario battle entries the system menus call, until the scenario
// functions declare them.
#pragma once

#include <cstdint>

// Runs the staged battle (hud 1 with the gauges).
void SCR_BattleRun(int32_t hud);
