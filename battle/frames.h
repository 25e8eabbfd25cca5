// The three frame functions that the game modes run: the adventure frame,
// the task frame and the battle frame.
//
// They sit in the battle engine because they drive it and everything below
// it (tasks, sprites, the scene); the adventure above is reached through
// App_AdventureUpdate, which the adventure engine fills when it is created.
#pragma once

#include <cstdint>

// The adventure update that the three frame functions run; null (nothing
// runs) until the adventure engine sets it. Tests may put their own in.
extern void (*App_AdventureUpdate)();

// GM_ADVENTURE: compose and present the screen as the last update left it,
// then update the adventure.
void App_RunAdventureFrame();
// The adventure update, present, all tasks, sprite animation and the
// battle script-wait poll; the battle objects stand still.
void App_RunTaskFrame();
// The adventure update, battle events, battle objects, effect streams,
// tasks, screen controllers, camera, present (first pass only), sprite
// animation, script-wait poll and game speed; two passes while messages are
// skipped. A pass whose adventure update changes the game mode ends the
// frame there.
void App_RunBattleFrame();

// Message skipping in this frame: the battle frame runs two passes while it
// is 1. Written by the adventure update.
extern int32_t SkipFlag;
