#include "battle/battle.h"

// Stand-ins of the scenario battle's two modes until they are built: each
// leaves in its first frame.

int BattleReadyMode::Frame() {
    return 2;
}

int ScenarioBattleMode::Frame() {
    return 2;
}
