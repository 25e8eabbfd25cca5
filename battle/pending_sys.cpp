#include "battle/pending_sys.h"

// Stand-in until the scenario functions are built: no battle runs.

void SCR_BattleRun(int32_t) {}
