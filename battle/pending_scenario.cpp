#include "battle/battle.h"
#include "battle/phases.h"

// Stand-ins of the scenario battle functions until they are built: the
// player's control hand-over and the camera lock do nothing, the script
// is never stopped.

void Bat_SetPlayerMeka(int32_t, int32_t) {}

void sMap_Scroll_RockZure(int32_t) {}

void SCR_Suspend() {}

void SCR_Resume() {}
