// The blocking training against a real opponent: the sample's battle, the
// opponent's move set loaded and placed by the mode, the real battle frame.
// The opponent's scripted attack is blocked by perfect guards (C pressed
// before the hit), a missed guard fails the attempt, and the first clear
// counts its points.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "adv/advgame.h"
#include "battle/cpu.h"
#include "battle/hits.h"
#include "battle/hud.h"
#include "battle/meka.h"
#include "battle/object.h"
#include "battle/scenario.h"
#include "battle/world.h"
#include "engine/capture.h"
#include "engine/sprobj.h"
#include "engine/task.h"
#include "modes/blocking.h"
#include "modes/blockingstages.h"
#include "modes/modes.h"
#include "modes/record.h"
#include "platform/input/input.h"
#include "platform/io/gamestate.h"
#include "tests/modes/modes_fixture.h"
#include "tests/support/sample_battle.h"

namespace {

class BlockingFight : public modes_test::SampleFightTest {
protected:
    void SetUp() override {
        SampleFightTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // The training places its own opponent as actor 1.
        Meka_Remove(1);
        Blocking.ResetForTest();
        InstallModes();
    }
    void TearDown() override {
        Blocking.ResetForTest();
        SampleFightTest::TearDown();
    }

    // One frame of the mode with the buttons pressed in it (and held while
    // pressed); -1 once the training is no longer the game mode.
    int Frame(uint16_t pressed = 0) {
        if (GameMode != GM_BLOCKING)
            return -1;
        GameInput.pressed = pressed;
        GameInput.held = pressed;
        const int r = Blocking.Frame();
        GameInput.pressed = GameInput.held = 0;
        return r;
    }
    // Runs the fight until the attempt number attempt is judged (the mode
    // leaves the fight), pressing C every period frames from the attempt's
    // start when period is above 0. false when it is not judged in limit
    // frames.
    bool Judge(int32_t attempt, int32_t period, int32_t limit = 600) {
        int32_t f = 0;
        for (int32_t i = 0; i < limit; ++i) {
            const bool fighting = Blocking.state == BLOCK_FIGHT && Blocking.attempt == attempt;
            Frame(fighting && period > 0 && f++ % period == 0 ? BTN_C : 0);
            if (Blocking.attempt == attempt &&
                (Blocking.state == BLOCK_SUCCESS || Blocking.state == BLOCK_FAILURE))
                return true;
        }
        return false;
    }
};

// Stage 64: the opponent (set 4) shoots five times from f = 60, ten frames
// apart; unguarded, the shots hit the player. The attempt is judged only
// once the last shot is gone (long after the script's last key at f 70),
// as a miss; the next attempt's reset starts the opponent's script again.
TEST_F(BlockingFight, UnguardedShotsFailOnceTheLastIsGone) {
    const int32_t stage = 64;
    ASSERT_EQ(SurvivalRecord.blockingStage[stage], STAGE_OPEN);
    Blocking.Start(stage, 0);
    ASSERT_TRUE(Judge(1, 0));
    EXPECT_EQ(Blocking.state, BLOCK_FAILURE);
    EXPECT_GT(MekaSlots[1].frames, 110) << "judged while the shots were flying";
    EXPECT_EQ(Blocking.counter, 3);
    EXPECT_EQ(Blocking.blocks, 0);
    EXPECT_EQ(SurvivalRecord.blockingStage[stage], STAGE_PLAYED);
    EXPECT_EQ(SurvivalRecord.blockingPoints, 0u);
    EXPECT_EQ(Trace("blocking stage 64 attempt 1 blocks 0 of 3 cleared 0").size(), 1u);
    // The failure banner's 100 frames, then the attempt's reset.
    for (int32_t i = 0; i < 100 && Blocking.state != BLOCK_FIGHT; ++i)
        Frame();
    ASSERT_EQ(Blocking.state, BLOCK_FIGHT);
    EXPECT_EQ(Blocking.attempt, 2);
    EXPECT_LE(MekaSlots[1].frames, 1);
}

// The counter's tens digit is hidden below ten: on screen through the
// fight's frames, not only in the sprite object's flag of the frame that
// set it.
TEST_F(BlockingFight, TensDigitHiddenBelowTen) {
    // Stage 59 needs one block, stage 68 twelve.
    for (const int32_t stage : {59, 68}) {
        Blocking.ResetForTest();
        Blocking.Start(stage, 0);
        for (int32_t i = 0; i < 40 && GameMode == GM_BLOCKING; ++i)
            Frame();
        ASSERT_EQ(Blocking.state, BLOCK_FIGHT) << stage;
        Task* tens = Blocking.digits[0].Get();
        ASSERT_NE(tens, nullptr) << stage;
        const SpriteObject* o = SprObj_Peek(TASK_MainSprite(tens));
        ASSERT_NE(o, nullptr) << stage;
        EXPECT_EQ(o->visible != 0, BlockingStages[stage].count >= 10) << stage;
        Blocking.ResetForTest();
    }
}

}  // namespace
