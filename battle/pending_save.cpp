#include "battle/pending_save.h"

#include "battle/scriptstate.h"

// Stand-ins of the scenario entries the snapshot reader needs until they
// are built: the display state follows, nothing else happens.

void Bat_Start() {}

void SCR_BattlePause(int32_t on) {
    BatScript.display = on ? BAT_DISPLAY_PAUSED : BAT_DISPLAY_ON;
}

void sMap_Scroll(int32_t, int32_t) {}
