#include "battle/scenlinks.h"

// Stand-in of the staging entry until the scenario functions are built:
// nothing to reset.

void SCR_BattleReady() {}
