// The blocking training and its stage select: the opponent's scripted pad
// against a table of stages and frames, the points and ranks, the block
// counter's parent rule, the first clear's points, a stage outside the
// catalogue, and the select's rank-up and reward on the real task engine.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "adv/advgame.h"
#include "adv/config.h"
#include "battle/cpu.h"
#include "battle/hits.h"
#include "battle/meka.h"
#include "battle/object.h"
#include "battle/scenario.h"
#include "engine/capture.h"
#include "engine/sprobj.h"
#include "engine/task.h"
#include "modes/blocking.h"
#include "modes/blockingsel.h"
#include "modes/blockingstages.h"
#include "modes/modes.h"
#include "modes/record.h"
#include "tests/battle/battle_fixture.h"
#include "tests/modes/modes_fixture.h"

namespace {

TEST(BlockingTable, HoldsEveryStageWithItsPoints) {
    EXPECT_EQ(Blocking_TotalPoints(), 914);
    int32_t perCategory = 0;
    for (int32_t c = 0; c < BLOCKING_CATEGORY_COUNT; ++c)
        perCategory += BlockingCategories[c].count;
    EXPECT_EQ(perCategory, BLOCKING_STAGE_COUNT);
    for (const BlockingStage& s : BlockingStages) {
        EXPECT_GE(s.grade, 0);
        EXPECT_LE(s.grade, 5);
        EXPECT_GE(s.count, 1);
        EXPECT_LE(s.count, 55);
    }
}

TEST(BlockingTable, RankAndPercentOfPoints) {
    struct Case {
        int32_t points, rank, percent;
    };
    const Case cases[] = {{0, 0, 0},     {27, 1, 2},     {240, 8, 26}, {300, 11, 32},
                          {913, 33, 99}, {914, 34, 100}, {-5, 0, 0},   {269, 9, 29}};
    for (const Case& c : cases) {
        EXPECT_EQ(Blocking_RankOfPoints(c.points), c.rank) << c.points;
        EXPECT_EQ(Blocking_PercentOfPoints(c.points), c.percent) << c.points;
    }
}

// The pad of a stage at the opponent's frame counter: plain key codes (all
// buttons in the key's frame, directions and C for five frames more), the
// up frame, and the pattern codes.
TEST(BlockingTable, StagePadAtFrames) {
    struct Case {
        int32_t stage;
        uint32_t f;
        uint16_t pad;
    };
    const Case cases[] = {
        // Stage 0: B (0x20) at 60 only.
        {0, 59, 0},
        {0, 60, 0x20},
        {0, 61, 0},
        // Stage 2: left and B (0x24) at 60, left held to 65.
        {2, 60, 0x24},
        {2, 62, 0x04},
        {2, 65, 0x04},
        {2, 66, 0},
        // Stage 3: up at 40; left at 48; B at 48 + 25.
        {3, 0, 0},
        {3, 40, 0x01},
        {3, 48, 0x04},
        {3, 73, 0x20},
        // Stage 163: 0xFFF0 (A every 10 frames from 60, five times), then
        // down and A (0x14) at 120.
        {163, 60, 0x10},
        {163, 65, 0},
        {163, 100, 0x10},
        {163, 110, 0},
        {163, 120, 0x14},
        {163, 121, 0x04},
        // Stage 251: down and B (0x22) at 20; 0xEEE1 (B after 21) from 21.
        {251, 21, 0x02},
        {251, 22, 0x22},
        {251, 26, 0x20},
        {251, 5000, 0x20},
        // Stage 278: 0xFFF7 (B in the odd frames between 70 and 140).
        {278, 70, 0},
        {278, 71, 0x20},
        {278, 72, 0},
        {278, 139, 0x20},
        {278, 141, 0},
        // Stage 280: A and B (0x30) at 40; 0xCCC0 (left after 40).
        {280, 40, 0x30},
        {280, 41, 0x04},
        {280, 900, 0x04},
        // Outside the catalogue: nothing.
        {-1, 60, 0},
        {307, 60, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Blocking_StagePad(c.stage, c.f), c.pad) << "stage " << c.stage << " f " << c.f;
}

TEST(BlockingTable, PatternCodes) {
    struct Case {
        uint32_t code, t, f;
        uint16_t pad;
    };
    const Case cases[] = {
        {0xBBB0, 10, 10, 0x40},
        {0xBBB0, 10, 12, 0x44},
        {0xBBB0, 10, 15, 0},
        {0xBBB3, 10, 12, 0x42},
        {0xDDD1, 10, 15, 0x08},
        {0xDDD2, 10, 11, 0},
        {0xEEE3, 10, 10, 0},
        {0xEEE3, 10, 29, 0x20},
        {0xEEE3, 10, 30, 0},
        {0xFFF5, 10, 20, 0x20},
        {0xFFF5, 10, 25, 0},
        {0xFFF6, 10, 50, 0x12},
        {0xFFF9, 10, 80, 0x20},
        {0xFFFB, 0, 95, 0x70},
        {0xFFFB, 0, 100, 0},
        // A plain code with a start of 0 is not used.
        {0x20, 0, 0, 0},
        // Unsigned: a frame below the start is far above it.
        {0xCCC0, 10, 5, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Blocking_KeyPad(c.code, c.t, c.f), c.pad) << std::hex << c.code << " " << c.f;
}

class BlockingRun : public modes_test::ModesTestOn<battle_test::BattleTest> {
protected:
    void SetUp() override {
        ModesTestOn::SetUp();
        if (HasFatalFailure())
            return;
        std::filesystem::create_directory("Save");
        ResetFightWorld();
        Record_SetDefaults(&SurvivalRecord);
        Blocking.ResetForTest();
        BlockingSel.ResetForTest();
        kept_ = Mode_Runners;
        // The battle frame stands still; the task frame runs the step lists
        // (the fades the menus wait for).
        Mode_Runners = {nullptr, [] {
                            TASK_RunAll();
                            SprObj_AnimateAll();
                        }};
        GameInput = {};
        AdvMouse = {};
    }
    void TearDown() override {
        Mode_Runners = kept_;
        Blocking.ResetForTest();
        BlockingSel.ResetForTest();
        ScreenCapture.Release();
        GameInput = {};
        AdvMouse = {};
        ModesTestOn::TearDown();
    }
    ModeFrameRunners kept_ = {};
};

// A block counts when the victim is the player's actor and the attacker is
// absent or not launched by the player; never below 0.
TEST_F(BlockingRun, AddCounterTakesBlocksOfOthersOnly) {
    MakeActorSet(4);
    MakeActorSet(5);
    Task* player = Placed(TASK_MEKA, 4, 0);
    Task* other = Placed(TASK_MEKA, 5, 0);
    Task* ownShot = Placed(TASK_TAMA, 4, 0);
    Task* enemyShot = Placed(TASK_TAMA, 5, 0);
    ASSERT_TRUE(player && other && ownShot && enemyShot);
    Bat_Obj(ownShot)->parent = TASK_Ref(player);
    Bat_Obj(enemyShot)->parent = TASK_Ref(other);
    Blocking.player = TASK_Ref(player);
    Blocking.counter = 3;
    struct Case {
        const char* what;
        Task* attacker;
        Task* victim;
        int32_t counter;
    };
    const Case cases[] = {
        {"the opponent's strike", other, player, 2},
        {"the player's own shot", ownShot, player, 2},
        {"the opponent's shot", enemyShot, player, 1},
        {"a block by someone else", other, other, 1},
        {"no attacker", nullptr, player, 0},
        {"more blocks than needed", other, player, 0},
    };
    for (const Case& c : cases) {
        BlockingMode::AddCounter(c.attacker, c.victim, -1);
        EXPECT_EQ(Blocking.counter, c.counter) << c.what;
    }
    EXPECT_EQ(Blocking.blocks, 4);
}

// An attempt judged with the counter at 0 clears the stage: the first clear
// adds grade + 1 points, a later one nothing.
TEST_F(BlockingRun, FirstClearAddsItsPointsOnce) {
    const int32_t stage = 9;  // grade 3, count 15
    Blocking.Start(stage, 0);
    ASSERT_EQ(GameMode, GM_BLOCKING);
    Blocking.valid = 1;
    // The attack is over: the script's last key long past, no opponent left.
    MekaSlots[1].inUse = 1;
    MekaSlots[1].frames = 1000;
    for (int32_t attempt = 1; attempt <= 2; ++attempt) {
        Blocking.attempt = attempt;
        Blocking.counter = 0;
        Blocking.blocks = 15;
        Blocking.state = BLOCK_FIGHT;
        EXPECT_EQ(Blocking.Frame(), 0);
        EXPECT_EQ(Blocking.state, BLOCK_SUCCESS);
        EXPECT_EQ(SurvivalRecord.blockingStage[stage], STAGE_CLEARED);
        EXPECT_EQ(SurvivalRecord.blockingPoints, 4u) << "attempt " << attempt;
    }
    // A failed attempt changes nothing.
    Blocking.counter = 1;
    Blocking.state = BLOCK_FIGHT;
    Blocking.Frame();
    EXPECT_EQ(Blocking.state, BLOCK_FAILURE);
    EXPECT_EQ(SurvivalRecord.blockingPoints, 4u);
    MekaSlots[1] = MekaSlot();
    const auto lines = Trace("blocking stage 9 attempt ");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("blocking stage 9 attempt 1 blocks 15 of 15 cleared 1"),
              std::string::npos);
    EXPECT_NE(lines[2].find("attempt 2 blocks 15 of 15 cleared 0"), std::string::npos);
}

// A stage outside the catalogue leaves in the first frame, the record as it
// was.
TEST_F(BlockingRun, StageOutsideTheCatalogueLeavesAtOnce) {
    for (int32_t stage : {-1, 307}) {
        const BattleRecord before = SurvivalRecord;
        Blocking.Start(stage, 0);
        EXPECT_EQ(GameMode, GM_BLOCKING);
        EXPECT_EQ(Blocking.Frame(), 2);
        EXPECT_EQ(std::memcmp(&before, &SurvivalRecord, sizeof before), 0);
        uint16_t pad = 0;
        BlockingMode::MakeCpuInput(&pad);
        EXPECT_EQ(pad, 0);
        App_SetGameMode(GM_BATTLE);
    }
    EXPECT_EQ(Trace("BlockingMode::Start: no stage").size(), 2u);
}

// The hooks the battle engine calls reach the mode.
TEST_F(BlockingRun, InstalledHooksReachTheMode) {
    Modes_Install();
    EXPECT_EQ(CpuHooks.blockingInput, &BlockingMode::MakeCpuInput);
    EXPECT_EQ(HitHooks.blockingAddCounter, &BlockingMode::AddCounter);
    EXPECT_EQ(BlockingSel.focus, 0);
    EXPECT_EQ(BlockingSel.position, -1);
    EXPECT_EQ(SCR_BlockingSelResult(), -1);
    Blocking.Start(3, 0);
    MekaSlots[1].inUse = 1;
    MekaSlots[1].frames = 40;
    uint16_t pad = 0;
    CpuHooks.blockingInput(&pad);
    EXPECT_EQ(pad, 0x01);
    MekaSlots[1] = MekaSlot();
}

// The select's rank-up: from 240 to 300 points the emblem changes with no
// picture (rank 9 was passed over); 914 points bring the fourth picture.
TEST_F(BlockingRun, RankUpShowsThePictureOfItsRankOnly) {
    struct Case {
        int8_t shown;
        uint32_t points;
        int32_t rank;
        bool picture;
    };
    const Case cases[] = {{8, 300, 11, false}, {33, 914, 34, true}, {11, 300, 11, false}};
    for (const Case& c : cases) {
        SurvivalRecord.blockingRankShown = c.shown;
        SurvivalRecord.blockingPoints = c.points;
        BlockingSel.Start();
        bool rankUp = false, reward = false;
        for (int32_t i = 0; i < 400 && BlockingSel.state != BSEL_INPUT; ++i) {
            GameInput.pressed = i % 20 == 0 ? BTN_A : 0;
            BlockingSel.Frame();
            rankUp = rankUp || BlockingSel.state == BSEL_RANK_UP;
            reward = reward || BlockingSel.state == BSEL_REWARD;
        }
        GameInput.pressed = 0;
        EXPECT_EQ(BlockingSel.state, BSEL_INPUT) << c.points;
        EXPECT_EQ(rankUp, c.shown != c.rank) << c.points;
        EXPECT_EQ(reward, c.picture) << c.points;
        EXPECT_EQ(SurvivalRecord.blockingRankShown, c.rank);
        // B (from the grid back to the row, there) cancels: -1.
        int r = 0;
        for (int32_t i = 0; i < 100 && r != 2; ++i) {
            GameInput.pressed = BTN_B;
            r = BlockingSel.Frame();
        }
        GameInput.pressed = 0;
        EXPECT_EQ(r, 2) << c.points << " state " << BlockingSel.state;
        EXPECT_EQ(BlockingSel.result, -1);
        App_SetGameMode(GM_BATTLE);
    }
    EXPECT_EQ(Trace("reward Bmp\\BatParts\\BlockingCg04.bmp").size(), 1u);
}

// The select opens stage sets by the scenario's system variables, non-zero
// only; a confirmed open stage is the result, a locked one is refused.
TEST_F(BlockingRun, SelectOpensSetsAndConfirmsOpenStagesOnly) {
    Config.SystemVars[9] = -7;  // set 8: categories 25 and 26
    BlockingSel.Start();
    Config.SystemVars[9] = 0;
    EXPECT_EQ(SurvivalRecord.blockingStage[Blocking_FirstStageOfCategory(25)], STAGE_OPEN);
    EXPECT_EQ(SurvivalRecord.blockingStage[Blocking_FirstStageOfCategory(1)], STAGE_LOCKED);
    for (int32_t i = 0; i < 200 && BlockingSel.state != BSEL_INPUT; ++i)
        BlockingSel.Frame();
    ASSERT_EQ(BlockingSel.state, BSEL_INPUT);
    auto press = [](uint16_t b) {
        GameInput.pressed = GameInput.repeat = b;
        BlockingSel.Frame();
        GameInput.pressed = GameInput.repeat = 0;
    };
    // Category 1 is all locked: the confirm fails and the menu stays.
    press(BTN_RIGHT);
    EXPECT_EQ(BlockingSel.category, 1);
    press(BTN_A);
    EXPECT_EQ(BlockingSel.focus, 1);
    press(BTN_A);
    EXPECT_EQ(BlockingSel.result, -1);
    EXPECT_EQ(BlockingSel.state, BSEL_INPUT);
    // B from the grid goes back to the row; left to category 0, stage 1.
    press(BTN_B);
    EXPECT_EQ(BlockingSel.focus, 0);
    EXPECT_EQ(BlockingSel.state, BSEL_INPUT);
    press(BTN_LEFT);
    press(BTN_A);
    press(BTN_RIGHT);
    EXPECT_EQ(BlockingSel.position, 1);
    press(BTN_A);
    EXPECT_EQ(BlockingSel.result, 1);
    int r = 0;
    for (int32_t i = 0; i < 100 && (r = BlockingSel.Frame()) != 2; ++i) {
    }
    EXPECT_EQ(r, 2);
    // The next use opens on the same category, stage and focus.
    App_SetGameMode(GM_BATTLE);
    BlockingSel.Start();
    for (int32_t i = 0; i < 200 && BlockingSel.state != BSEL_INPUT; ++i)
        BlockingSel.Frame();
    EXPECT_EQ(BlockingSel.category, 0);
    EXPECT_EQ(BlockingSel.position, 1);
    EXPECT_EQ(BlockingSel.focus, 1);
}

}  // namespace
