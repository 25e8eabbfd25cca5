/*
 * Runs one frame for each game mode by calling the engine's parts in a fixed order. The battle
 * frame repeats its logic while SkipFlag is 1 but presents the picture once.
 */
#include "battle/frames.h"

#include "battle/battle.h"
#include "battle/effstream.h"
#include "battle/spawner.h"
#include "battle/waits.h"
#include "engine/engine.h"
#include "platform/io/gamestate.h"

void (*App_AdventureUpdate)() = nullptr;
int32_t SkipFlag = 0;

static void AdventureUpdate() {
    if (App_AdventureUpdate)
        App_AdventureUpdate();
}

void App_RunAdventureFrame() {
    Scene_Present();
    AdventureUpdate();
}

void App_RunTaskFrame() {
    AdventureUpdate();
    Scene_Present();
    TASK_RunAll();
    SprObj_AnimateAll();
    SCR_PollWait();
}

void App_RunBattleFrame() {
    const int passes = SkipFlag == 1 ? 2 : 1;
    for (int pass = 0; pass < passes; pass++) {
        const int32_t mode = GameMode;
        AdventureUpdate();
        // The adventure update may have left the battle, so nothing more of the battle runs and
        // the counters stay as they are.
        if (GameMode != mode)
            return;
        Bat_CheckEvents(0, int32_t(BattleWorld.battleClock), 1);
        Bat_UpdateObjects();
        Eft_StreamUpdate();
        TASK_RunAll();
        Bat_UpdateBrightness();
        Bat_UpdateZoom();
        MAP_Update();
        if (pass == 0)
            Scene_Present();
        SprObj_AnimateAll();
        SCR_PollWait();
        Bat_UpdateSpeed();
        BattleWorld.frameCounter++;
        BattleWorld.battleClock++;
    }
}
