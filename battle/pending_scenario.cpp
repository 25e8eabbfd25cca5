#include "battle/battle.h"
#include "platform/io/gamestate.h"

// Stand-in of the fight mode's start until the mode is built: the game
// mode becomes GM_BATTLE and the mode leaves in its first frame.

void ScenarioBattleMode::Start() {
    App_SetGameMode(GM_BATTLE);
    state = 1;
}
