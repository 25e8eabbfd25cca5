// The survival mode driven frame by frame on the real battle engine: the
// aggregates loaded, kept and released between rounds, what follows a
// cleared wave (reward rows, the bonus bag), the unlock notice, the end of
// a run by defeat and by giving up in the pause menu (the record stored,
// counted and saved, the difficulty put back), slots outside the table, a
// capture left over from before, and the start through script command 115.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "adv/advgame.h"
#include "adv/config.h"
#include "adv/savestate.h"
#include "battle/battle.h"
#include "battle/scenario.h"
#include "battle/scriptstate.h"
#include "battle/spawner.h"
#include "engine/capture.h"
#include "modes/blockingstages.h"
#include "modes/modes.h"
#include "modes/record.h"
#include "modes/survivalwaves.h"
#include "tests/battle/battle_fixture.h"
#include "tests/modes/modes_fixture.h"

namespace {

using battle_test::Block;
using battle_test::Loop;

// Slot 2 of the character id table holds id 6.
constexpr int32_t kPlayerSlot = 2;
constexpr int32_t kPlayerSet = 6;
constexpr int32_t kFlashSe = 277;

class SurvivalRun : public modes_test::ModesTestOn<battle_test::BattleTest> {
protected:
    void SetUp() override {
        ModesTestOn::SetUp();
        if (HasFatalFailure())
            return;
        std::filesystem::create_directory("Save");
        // Every aggregate a wave may name.
        for (int32_t i = kSets; i < SURVIVAL_AGGREGATES; ++i) {
            int32_t n = i, m = i;
            ASSERT_EQ(Grp_Add(&DbRoot.grps, &DbRoot.grpCount, i), 1);
            ASSERT_EQ(GrpBody_Add(&DbRoot.bodies, &n, i), 1);
            ASSERT_EQ(GrpRuntime_Add(&DbRuntime.grps, &m, i), 1);
        }
        for (int32_t set = 4; set < SURVIVAL_AGGREGATES; ++set)
            MakeActorSet(set);
        ResetFightWorld();
        Survival_FillTables();
        Record_SetDefaults(&SurvivalRecord);
        RecordWork = {};
        Survival.ResetForTest();
        Config.difficulty = 1;
        Save.bgm = -1;
        GameInput = {};
        AdvMouse = {};
    }
    void TearDown() override {
        Survival.ResetForTest();
        GameInput = {};
        AdvMouse = {};
        Bat_InitScriptState();
        sECNT_Clear();
        ModesTestOn::TearDown();
    }

    // One frame of the mode with the buttons and mouse bits pressed in it,
    // as the shell runs it: only while its game mode is current (-1 else).
    int Frame(uint16_t pressed = 0, uint32_t mouse = 0) {
        if (GameMode != GM_SURVIVAL)
            return -1;
        GameInput.pressed = pressed;
        AdvMouse.buttons = mouse;
        const int r = Survival.Frame();
        GameInput.pressed = 0;
        AdvMouse.buttons = 0;
        return r;
    }
    // Frames until done() holds (checked before each frame); false when it
    // does not within limit frames or the mode leaves first.
    bool RunUntil(const std::function<bool()>& done, int32_t limit = 1000) {
        for (int32_t i = 0; i < limit; ++i) {
            if (done())
                return true;
            if (Frame() != 0)
                return done();
        }
        return done();
    }
    bool RunToState(int32_t state, int32_t limit = 1000) {
        return RunUntil([state] { return Survival.state == state; }, limit);
    }
    // A run from round, played to its fight.
    void StartFight(int32_t round, int32_t slot = kPlayerSlot) {
        Survival.Start(round, slot, -1, -1);
        ASSERT_TRUE(RunToState(SURV_FIGHT));
    }
    // The round's enemies gone, those still to come and those standing.
    static void ClearWave() {
        Meka_Remove(-2);
        sECNT_Clear();
    }
    // The states entered, in order, from the trace.
    std::vector<int32_t> States() const {
        std::vector<int32_t> states;
        for (const std::string& line : Trace(" mode 8 state "))
            states.push_back(std::stoi(line.substr(line.find("state ") + 6)));
        return states;
    }
    // How often the move set's resources were read in.
    size_t Loads(int32_t set) const {
        char text[32];
        std::snprintf(text, sizeof text, reinterpret_cast<const char*>(u8"□%3d :"), set);
        return Trace(text).size();
    }
    static BattleRecord SavedRecord() {
        BattleRecord r{};
        EXPECT_EQ(Record_ReadFile(BATTLE_RECORD_FILE, &r), RECORD_OK);
        return r;
    }
};

}  // namespace

TEST_F(SurvivalRun, AnAggregateKeptBetweenRoundsIsNotReloadedAndOneThatLeftIsReleased) {
    // Round 85 brings 4, 14 (with its companions 15 and 16) and 25; round
    // 86 brings 22 and 25 again.
    StartFight(85);
    EXPECT_EQ(Trace("survival wave 85 4x1@256 14x1@256 25x1@320").size(), 1u);
    EXPECT_EQ(Trace(" round 85 map ").size(), 1u);
    for (int32_t set : {4, 14, 15, 16, 25})
        EXPECT_EQ(BatScript.loadCount[set], 1) << set;
    EXPECT_EQ(Loads(25), 1u);
    ClearWave();
    ASSERT_TRUE(RunUntil([] { return Survival.round == 86 && Survival.state == SURV_FIGHT; }));
    EXPECT_EQ(Trace("survival wave 86 22x1@256 25x1@288").size(), 1u);
    EXPECT_EQ(BatScript.loadCount[25], 1);
    EXPECT_EQ(Loads(25), 1u) << "kept, not read in again";
    EXPECT_EQ(BatScript.loadCount[22], 1);
    for (int32_t set : {4, 14, 15, 16})
        EXPECT_EQ(BatScript.loadCount[set], 0) << set << " released";
    // The player's own set stays.
    EXPECT_EQ(BatScript.loadCount[kPlayerSet], 1);
    // The white flash between the rounds.
    EXPECT_EQ(std::count(Played().begin(), Played().end(), kFlashSe), 1);
    EXPECT_EQ(States(), (std::vector<int32_t>{0, 1, 2, 7, 1, 2}));
}

TEST_F(SurvivalRun, WhatFollowsAClearedWave) {
    struct Case {
        const char* what;
        int32_t round;  // counted from 0
        uint8_t taken;  // reward row 0 (after the round shown 11) won before
        int32_t bestRound;
        int32_t next;
    } cases[] = {
        {"the first round: the next", 0, 0, 0, SURV_NEXT_ROUND},
        {"shown 10, first reached: the bonus bag", 9, 0, 0, SURV_BONUS},
        {"shown 10, the best round itself: the bag", 9, 0, 9, SURV_BONUS},
        {"shown 10, reached before: no bag", 9, 0, 10, SURV_NEXT_ROUND},
        {"shown 20, first reached: the bag", 19, 0, 5, SURV_BONUS},
        {"shown 11: the first notice", 10, 0, 0, SURV_REWARD_DROP},
        {"shown 11, its notice won: an ordinary round", 10, 1, 0, SURV_NEXT_ROUND},
        {"shown 12: nothing", 11, 0, 0, SURV_NEXT_ROUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SurvivalRecord.rewardTaken[0] = c.taken;
        SurvivalRecord.bestRound = c.bestRound;
        StartFight(c.round);
        ClearWave();
        Frame();
        EXPECT_EQ(Survival.state, c.next);
        EXPECT_EQ(Survival.rewardRow, c.round == 10 ? (c.taken ? -1 : 0) : -998);
        TearDown();
        SetUp();
    }
}

TEST_F(SurvivalRun, TheNoticeOpensItsStageSetAndTheRowIsWon) {
    // Stage set 9 opens positions 9 to 15 of category 1.
    const int32_t first = Blocking_FirstStageOfCategory(1);
    ASSERT_EQ(SurvivalRecord.blockingStage[first + 9], STAGE_LOCKED);
    StartFight(10);
    ClearWave();
    // No move 41 of set 3 in this data: the drop is gone at once.
    ASSERT_TRUE(RunToState(SURV_NOTICE, 5));
    Frame();
    EXPECT_NE(ScreenCapture.GetTask(), nullptr);
    for (int32_t k = 9; k <= 15; ++k)
        EXPECT_EQ(SurvivalRecord.blockingStage[first + k], STAGE_OPEN) << k;
    EXPECT_EQ(SurvivalRecord.rewardTaken[0], 0);
    // A confirm before the notice has stood 30 frames does nothing.
    Frame(BTN_A);
    EXPECT_EQ(Survival.subState, 1u);
    for (int32_t i = 0; i < 30; ++i)
        Frame();
    Frame(BTN_A);
    ASSERT_TRUE(RunToState(SURV_NEXT_ROUND, 100));
    EXPECT_EQ(ScreenCapture.GetTask(), nullptr);
    EXPECT_EQ(SurvivalRecord.rewardTaken[0], 1);
}

TEST_F(SurvivalRun, ARunEndsTheSameByDefeatAndByGivingUp) {
    struct Case {
        const char* what;
        bool giveUp;
    } cases[] = {{"beaten", false}, {"given up in the pause menu", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Config.difficulty = 0;
        SurvivalRecord.bestRound = 3;
        SurvivalRecord.entries[kPlayerSlot].playCount = 4;
        SurvivalRecord.entries[kPlayerSlot].exp.level = 1;
        StartFight(12);
        EXPECT_EQ(Config.difficulty, 2) << "forced for the run";
        EXPECT_EQ(SurvivalRecord.lastRound, 12);
        // What the fight gained lands in the working copy.
        ASSERT_EQ(BattleWorld.curExp, &RecordWork.exp);
        BattleWorld.curExp->level = 5;
        BattleWorld.curCombo->hits = 17;
        if (c.giveUp) {
            Frame(BTN_ESCAPE);
            ASSERT_EQ(Survival.state, SURV_PAUSE);
            ASSERT_NE(ScreenCapture.GetTask(), nullptr);
            ASSERT_TRUE(RunUntil([] { return Survival.pauseStep == 3; }, 100));
            Frame(BTN_LEFT);
            EXPECT_EQ(Survival.pauseChoice, 0);
            Frame(BTN_A);
            ASSERT_TRUE(RunToState(SURV_GAME_OVER, 100));
            EXPECT_EQ(Survival.subState, 1u);
        } else {
            Task* player = Bat_PlayerTask();
            ASSERT_NE(player, nullptr);
            MekaParams* p = DbRoot.bodies[kPlayerSet].params;
            p->slotMove[CMD_DOWN] = AddMove(kPlayerSet, {Block(0), Loop(0, -1)});
            Meka_SetState(player, -999, CMD_DOWN, 0);
            player->battle->state |= OBJ_DEFEATED;
            Frame();
            ASSERT_EQ(Survival.state, SURV_GAME_OVER);
            // A button ends it only from the 20th frame on.
            Frame(BTN_A);
            EXPECT_EQ(Survival.subState, 0u);
            ASSERT_TRUE(RunUntil([] { return Survival.frames >= 20; }, 30));
            Frame(BTN_A);
            EXPECT_EQ(Survival.subState, 1u);
        }
        EXPECT_EQ(Config.difficulty, 2) << "until the finish";
        // The dark fade runs out (or B cuts it short); the finish follows in
        // the same frame.
        int result = 0;
        for (int32_t i = 0; i < 300 && result == 0; ++i)
            result = Frame();
        ASSERT_EQ(result, 2);
        EXPECT_EQ(Survival.state, SURV_FINISH);
        EXPECT_EQ(Config.difficulty, 0);
        EXPECT_EQ(ScreenCapture.GetTask(), nullptr);
        const BattleRecord saved = SavedRecord();
        for (const BattleRecord* r : {static_cast<const BattleRecord*>(&SurvivalRecord), &saved}) {
            EXPECT_EQ(r->lastRound, 12);
            EXPECT_EQ(r->bestRound, 12);
            EXPECT_EQ(r->entries[kPlayerSlot].playCount, 5);
            EXPECT_EQ(r->entries[kPlayerSlot].exp.level, 5);
            EXPECT_EQ(r->entries[kPlayerSlot].combo.hits, 17);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(SurvivalRun, ALowerRoundKeepsTheBestRound) {
    SurvivalRecord.bestRound = 40;
    StartFight(2);
    Frame(BTN_ESCAPE);
    ASSERT_TRUE(RunUntil([] { return Survival.pauseStep == 3; }, 100));
    Frame(BTN_LEFT);
    Frame(BTN_A);
    ASSERT_TRUE(RunToState(SURV_GAME_OVER, 100));
    // B cuts the dark fade short.
    EXPECT_EQ(Frame(BTN_B), 2);
    EXPECT_EQ(SurvivalRecord.lastRound, 2);
    EXPECT_EQ(SurvivalRecord.bestRound, 40);
}

TEST_F(SurvivalRun, ResumingThePauseMenuReturnsToTheFight) {
    StartFight(0);
    Frame(BTN_ESCAPE);
    ASSERT_TRUE(RunUntil([] { return Survival.pauseStep == 3; }, 100));
    EXPECT_EQ(Survival.pauseChoice, 1) << "resume selected first";
    // Cancel closes the menu to resume.
    Frame(BTN_B);
    ASSERT_TRUE(RunToState(SURV_FIGHT, 100));
    EXPECT_EQ(ScreenCapture.GetTask(), nullptr);
    EXPECT_EQ(Config.difficulty, 2);
}

TEST_F(SurvivalRun, SlotsOutsideTheTableNameNobody) {
    const BattleRecord before = SurvivalRecord;
    Survival.Start(0, 45, 50, -3);
    EXPECT_EQ(Survival.aggregate[0], -1);
    EXPECT_EQ(Survival.aggregate[1], -1);
    EXPECT_EQ(Survival.aggregate[2], -1);
    // No player to fight with: the run is lost at once and ends.
    ASSERT_TRUE(RunToState(SURV_GAME_OVER, 200));
    ASSERT_TRUE(RunUntil([] { return Survival.frames >= 20; }, 30));
    Frame(BTN_A);
    EXPECT_EQ(Frame(BTN_B), 2);
    for (int32_t k = 0; k < CHR_SLOT_COUNT; ++k) {
        EXPECT_EQ(SurvivalRecord.entries[k].playCount, before.entries[k].playCount) << k;
        EXPECT_EQ(SurvivalRecord.entries[k].exp.level, before.entries[k].exp.level) << k;
    }
    // A valid partner is placed beside a valid player, a bad one is not.
    TearDown();
    SetUp();
    Survival.Start(0, kPlayerSlot, 7, 40);
    EXPECT_EQ(Survival.aggregate[1], CharacterIds[7]);
    EXPECT_EQ(Survival.aggregate[2], -1);
    Frame();
    EXPECT_EQ(MekaSlots[1].inUse, 1);
    EXPECT_EQ(MekaSlots[1].side, 1);
    EXPECT_EQ(MekaSlots[2].inUse, 0);
}

TEST_F(SurvivalRun, ACaptureLeftFromBeforeIsReleasedAtTheStart) {
    ScreenCapture.Capture();
    ASSERT_NE(ScreenCapture.GetTask(), nullptr);
    Survival.Start(0, kPlayerSlot, -1, -1);
    EXPECT_EQ(ScreenCapture.GetTask(), nullptr);
    // The battle frame runs: the white screen comes up and the round begins.
    EXPECT_TRUE(RunToState(SURV_FIGHT, 200));
}

TEST_F(SurvivalRun, ARunOpenedBeforeAnyBattleFightsAtNormalSpeedAndBrightness) {
    // The controllers as start-up leaves them (no battle started since).
    Bat_InitWorld();
    Survival.Start(0, kPlayerSlot, -1, -1);
    ASSERT_TRUE(RunToState(SURV_FIGHT, 200));
    for (int32_t i = 0; i < 40; ++i)
        Frame();
    EXPECT_EQ(BatBrightness, 31);
    EXPECT_EQ(BattleWorld.speed.head.value, SPEED_NEUTRAL);
}

TEST_F(SurvivalRun, ScriptCommand115StartsTheMode) {
    Modes_Install();
    const int32_t args[4] = {3, kPlayerSlot, -1, -1};
    SCR_OpenMode(SCRMODE_SURVIVAL, args);
    EXPECT_EQ(GameMode, GM_SURVIVAL);
    EXPECT_EQ(Survival.round, 3);
    EXPECT_EQ(Survival.aggregate[0], kPlayerSet);
    EXPECT_EQ(SurvivalRecord.lastRound, 3);
    SCR_Modes.start[SCRMODE_SURVIVAL] = nullptr;
    HitHooks.survivalAddPoints = nullptr;
}
