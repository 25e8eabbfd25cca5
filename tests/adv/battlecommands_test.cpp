// The battle commands as the script machine runs them: only the getters
// hand a result back, the arguments arrive in the battle functions' order
// (frames first for the timed camera, brightness and slow-motion commands),
// a short call passes what the argument array held, 96 and 97 set the
// system state around the fight, and a replayed command does nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "adv/config.h"
#include "adv_fixture.h"
#include "battle/meka.h"
#include "battle/scenario.h"
#include "battle/scriptstate.h"
#include "battle/world.h"
#include "engine/mapstate.h"
#include "platform/io/gamestate.h"

namespace adv_test {
namespace {

class BattleCommands : public AdvFixture {
protected:
    void SetUp() override {
        AdvFixture::SetUp();
        Bat_InitWorld();
        Bat_InitScriptState();
        BattleMap = MapState();
        BattleMap.groundLine = 400;
    }
    void TearDown() override {
        Bat_InitWorld();
        Bat_InitScriptState();
        BattleMap = MapState();
        App_SetGameMode(GM_ADVENTURE);
        AdvFixture::TearDown();
    }
};

TEST_F(BattleCommands, OnlyTheGettersHandTheirResultBack) {
    struct Case {
        const char* call;  // pushes its arguments and runs the command
        std::function<void()> setUp;
        int32_t want;
    };
    const Case cases[] = {
        {"push 1\ncmd 104 1", [] { BattleWorld.battleClock = 42; }, 42},
        {"push 0\ncmd 104 1", [] { BattleWorld.frameCounter = 7; }, 7},
        {"push 3\ncmd 105 1", [] { MekaSlots[3].kills = 9; }, 9},
        {"push 40\ncmd 105 1", [] {}, 0},
        {"cmd 106", [] {}, 0},
        {"push 0\ncmd 108 1", [] {}, -1},
        {"push 0\ncmd 109 1", [] {}, -1},
        {"cmd 113", [] {}, -1},
        {"cmd 117", [] {}, -1},
        {"cmd 120", [] {}, 0},
        {"cmd 127", [] {}, 0},
        {"cmd 129", [] {}, 0},
        {"cmd 190", [] { BatScript.firedEvent = 3; }, 3},
        {"cmd 190", [] { BatScript.firedEvent = -1; }, -1},
        // Not a getter: the kills stay the script's business.
        {"push 3\ncmd 166 1", [] { MekaSlots[3].kills = 9; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        c.setUp();
        Save.GameVars[5] = 12345;
        Run(std::string("push 5\n") + c.call + "\ncmd 74 2\ncmd 4");
        EXPECT_EQ(Save.GameVars[5], c.want);
    }
    Meka_ResetSlots();
}

TEST_F(BattleCommands, TimedCommandsTakeTheFramesFirst) {
    Run("push 30\npush 0\npush 31\ncmd 153 3\n"    // brightness
        "push 10\npush 20\npush 40\ncmd 154 3\n"   // slow motion
        "push 25\npush 100\npush 50\ncmd 151 3\n"  // camera to a point
        "push 8\npush 100\npush 4\npush 200\ncmd 146 4\n"
        "push 20\npush 1500\npush 2000\ncmd 145 3\ncmd 4");
    const BrightSlot& b = BattleWorld.bright.slots[5];
    EXPECT_EQ(b.step, 30);
    EXPECT_EQ(b.value, 0);
    EXPECT_EQ(b.target, 31 * 256);
    const SpeedSlot& s = BattleWorld.speed.slots[5];
    EXPECT_EQ(s.step, 10);
    EXPECT_EQ(s.value, 20 * 256);
    EXPECT_EQ(s.target, 40 * 256);
    EXPECT_EQ(BattleMap.targetX, 100);
    EXPECT_EQ(BattleMap.targetY, 350);
    EXPECT_EQ(BattleMap.targetFrames, 25);
    EXPECT_EQ(BattleMap.quakeAmpX, 8);
    EXPECT_EQ(BattleMap.quakeAmpY, 4);
    EXPECT_EQ(BattleMap.quakeDecayX, 100);
    EXPECT_EQ(BattleMap.quakeDecayY, 200);
    const ZoomSlot& z = BattleWorld.zoom.slots[5];
    EXPECT_EQ(z.step, 20);
    EXPECT_EQ(z.value, 1500);
    EXPECT_EQ(z.target, 2000);
}

TEST_F(BattleCommands, AShortCallPassesWhatTheArgumentsHeld) {
    // 148 given no arguments takes the first two of 147's.
    Run("push 6\npush 9\npush 3\ncmd 147 3\ncmd 148\ncmd 4");
    EXPECT_EQ(BattleMap.aheadX, 6);
    EXPECT_EQ(BattleMap.aheadY, 9);
}

TEST_F(BattleCommands, FightStartAndStagingSetTheSystemState) {
    struct Case {
        int32_t resetAfterSelect;
        int32_t charSelDone;
        uint32_t systemAfter, rememberedAfter;
        bool retryFileKept;
    };
    const Case cases[] = {
        {1, 0, 1, 1, false},
        {0, 0, 0x40, 0x40, false},
        {0, 1, 0x40, 0x40, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.resetAfterSelect << " " << c.charSelDone);
        std::filesystem::create_directories("Save");
        std::ofstream("Save/Save111.dat") << "retry";
        Config.optResetAfterSelect = c.resetAfterSelect;
        Save.charSelDone = c.charSelDone;
        AdvGame->rememberedState = 0x40;
        Adv_SetSystemState(0x8);
        App_SetGameMode(GM_BATTLE_READY);
        Run("push 1\ncmd 96 1\ncmd 4");
        EXPECT_EQ(GameMode, GM_BATTLE);
        EXPECT_EQ(BattleWorld.hudFlag, 1);
        EXPECT_EQ(ScriptWaitState, WAIT_STOPPED);  // until the fight ends
        EXPECT_EQ(SystemState, c.systemAfter);
        EXPECT_EQ(AdvGame->rememberedState, c.rememberedAfter);
        EXPECT_EQ(std::filesystem::exists("Save/Save111.dat"), c.retryFileKept);
        EXPECT_TRUE(TraceHas("save 109 begin"));

        // Staging again: the character selection is forgotten, the state
        // is the remembered one and the script goes on.
        Save.charSelDone = 1;
        AdvGame->rememberedState = 0x8;
        Run("cmd 97\ncmd 4");
        EXPECT_EQ(GameMode, GM_BATTLE_READY);
        EXPECT_EQ(Save.charSelDone, 0);
        EXPECT_EQ(SystemState, 0x8u);
        Run("cmd 95\ncmd 4");
        EXPECT_EQ(GameMode, GM_ADVENTURE);
    }
}

TEST_F(BattleCommands, ReplayedBattleCommandsDoNothing) {
    // As after a load: the script restarts at its label with the count.
    PutScript("Test.bin", ":0\ncmd 94\npush 1\ncmd 96 1\ncmd 4");
    AdvGame->LoadScript("Test.bin", 0);
    Save.commandCount = 2;
    Adv_SetWaitState(WAIT_RUNNING);
    AdvGame->UpdateScript();
    EXPECT_TRUE(TraceHas("replay 96 1"));
    EXPECT_FALSE(TraceHas("battle start"));
    EXPECT_EQ(GameMode, GM_ADVENTURE);
    EXPECT_EQ(BatScript.display, BAT_DISPLAY_NONE);
}

}  // namespace
}  // namespace adv_test
