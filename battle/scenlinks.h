// The scenario battle's staging entry that the screens reach.
// SCR_BattleReady(): GM_BATTLE_READY with the battle reset (the staging of a
// new battle, script command 94); with Bat_Release after it, any battle is
// torn down and the game mode is GM_ADVENTURE.
#pragma once

void SCR_BattleReady();
