// The solo and pair trials on the real battle engine and the sample's data,
// started as script commands 131 and 133 start them (after command 94's
// battle start) and driven frame by frame through their Frame: the set-up,
// the intro's fade, the defeats that win, the victory's wait for the
// spawner, the defeat, the retry key and the finish's battle record.
#include "tests/modes/trial_fixture.h"

namespace {

constexpr int32_t kTrialSlot = 39;  // character 88's entry

class Trials : public trial_test::TrialTest {
protected:
    // The start of script command 131 or 133.
    void OpenSolo() {
        const int32_t none[2] = {0, 0};
        Open(SCRMODE_TRIAL_SOLO, none, GM_TRIAL_SOLO);
    }
    void OpenPair(int32_t character, int32_t partner) {
        const int32_t args[2] = {character, partner};
        Open(SCRMODE_TRIAL_PAIR, args, GM_TRIAL_PAIR);
    }
};

// The solo trial: four defeats win. The fight ends 360 steps after the
// fourth once the schedule is spent, the victory poses last 100 frames, and
// the finish gives everything back, restores the difficulty and stores the
// fight into character 88's entry: its experience words stay as stored, each
// best combo is the larger of stored and fought, one more play.
TEST_F(Trials, SoloWinsWithFourDefeats) {
    BattleRecordEntry& e = SurvivalRecord.entries[kTrialSlot];
    e.exp = {3, 20, 120, 80};
    e.combo = {2, 90, 0};
    const BattleRecordEntry other = SurvivalRecord.entries[0];
    Config.difficulty = 2;
    OpenSolo();
    ASSERT_GE(TrialSolo.sprFile, 0);
    EXPECT_EQ(TrialSolo.charSlots[0], kTrialSlot);
    EXPECT_EQ(TrialSolo.charSlots[1], -1);
    ASSERT_TRUE(RunTo(TrialSolo, TRIAL_FIGHT, 200));
    // Forced to level 9 for the fight; the map of the intro is loaded.
    EXPECT_EQ(BattleWorld.curExp, &RecordWork.exp);
    EXPECT_EQ(RecordWork.exp.level, 9);
    EXPECT_TRUE(BattleMap.loaded);
    EXPECT_EQ(Spawner.waiting, 4);
    ASSERT_TRUE(RunTo(TrialSolo, TRIAL_VICTORY, 5000, DefeatEnemies));
    EXPECT_EQ(TrialSolo.defeats, 4);
    EXPECT_EQ(TraceCount("trial defeats 4 of 4"), 1u);
    EXPECT_EQ(TraceCount("trial defeats 5 of 4"), 0u);
    EXPECT_GT(BattleWorld.playerSteps, 360);
    RecordWork.combo = {7, 40, 3};  // what the fight closed
    const uint32_t victoryAt = TrialSolo.frames;
    ASSERT_TRUE(RunToEnd(TrialSolo, 200));
    EXPECT_GE(TrialSolo.frames - victoryAt, 99u);
    EXPECT_EQ(TrialSolo.cleared, 1u);
    EXPECT_GT(TrialSolo.lifeAtEnd, 0);
    EXPECT_EQ(TraceCount("trial end cleared 1 life " + std::to_string(TrialSolo.lifeAtEnd)), 1u);
    EXPECT_EQ(TrialSolo.sprFile, -1);
    EXPECT_EQ(Config.difficulty, 2);
    EXPECT_EQ(e.exp.level, 3);
    EXPECT_EQ(e.exp.exp, 20);
    EXPECT_EQ(e.exp.need, 80);
    EXPECT_EQ(e.combo.hits, 7);
    EXPECT_EQ(e.combo.damage, 90);
    EXPECT_EQ(e.combo.moves, 3);
    EXPECT_EQ(e.playCount, 1);
    EXPECT_EQ(SurvivalRecord.entries[0].playCount, other.playCount);
    EXPECT_EQ(SurvivalRecord.entries[0].exp.level, other.exp.level);
    BattleRecord saved;
    ASSERT_EQ(Record_ReadFile(BATTLE_RECORD_FILE, &saved), RECORD_OK);
    EXPECT_EQ(saved.entries[kTrialSlot].playCount, 1);
}

// The pair trial needs 20 defeats with a partner (whose own entry is left
// out of the schedule) and 21 without; the partner is placed as an ally.
TEST_F(Trials, PairNeedsTwentyWithAPartnerAndTwentyOneAlone) {
    struct Case {
        int32_t partner, needed, entries;
    } cases[] = {{92, 20, 16}, {-1, 21, 17}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.partner);
        // The script's commands 95 and 94 around each trial.
        RestartBattle();
        OpenPair(8, c.partner);
        EXPECT_EQ(TrialPair.needed, c.needed);
        ASSERT_TRUE(RunTo(TrialPair, TRIAL_FIGHT, 200));
        EXPECT_EQ(Spawner.waiting, c.entries);
        EXPECT_EQ(MekaSlots[0].set, 8);
        EXPECT_EQ(MekaSlots[1].inUse != 0, c.partner != -1);
        if (c.partner != -1) {
            EXPECT_EQ(MekaSlots[1].set, c.partner);
            EXPECT_EQ(MekaSlots[1].side, 1);
        }
        ASSERT_TRUE(RunTo(TrialPair, TRIAL_VICTORY, 30000, DefeatEnemies));
        EXPECT_EQ(TrialPair.defeats, c.needed);
        const std::string last =
            "trial defeats " + std::to_string(c.needed) + " of " + std::to_string(c.needed);
        EXPECT_EQ(TraceCount(last), 1u);
        ASSERT_TRUE(RunToEnd(TrialPair, 400));
        EXPECT_EQ(TrialPair.cleared, 1u);
    }
}

// Sound 235 and the win clock come only in a frame that sees the defeat
// count equal the needed number: two defeats in one frame that carry it
// past leave the win clock at 0, so that the wait after the last defeat
// is already over.
TEST_F(Trials, TheWinClockIsTakenOnlyAtTheExactCount) {
    struct Case {
        const char* what;
        int32_t last;  // defeats counted in the frame that reaches 4 or more
        bool clock;
    } cases[] = {{"the fourth alone", 1, true}, {"the fourth and fifth together", 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RestartBattle();
        OpenSolo();
        ASSERT_TRUE(RunTo(TrialSolo, TRIAL_FIGHT, 200));
        for (int32_t i = 0; i < 3; ++i)
            HitHooks.trialPairCountHit(90);
        TrialSolo.Frame();
        EXPECT_EQ(TrialSolo.defeatsSeen, 3);
        EXPECT_EQ(TrialSolo.winClock, 0);
        for (int32_t i = 0; i < c.last; ++i)
            HitHooks.trialPairCountHit(90);
        const int32_t steps = BattleWorld.playerSteps;
        ASSERT_GT(steps, 0);
        TrialSolo.Frame();
        // The schedule still waits: the fight goes on.
        EXPECT_EQ(TrialSolo.state, TRIAL_FIGHT);
        EXPECT_EQ(TrialSolo.winClock, c.clock ? steps : 0);
    }
}

// The victory waits for the spawner: with the defeats counted early, the
// fight goes on past the 360 steps while an entry of the schedule still
// waits, and ends once none does.
TEST_F(Trials, VictoryWaitsForTheSpawner) {
    OpenSolo();
    ASSERT_TRUE(RunTo(TrialSolo, TRIAL_FIGHT, 200));
    for (int32_t i = 0; i < 4; ++i)
        HitHooks.trialPairCountHit(90);
    TrialSolo.Frame();
    const int32_t winClock = TrialSolo.winClock;
    ASSERT_GT(winClock, 0);
    bool waited = false;
    // The enemies that come are taken off the field uncounted.
    ASSERT_TRUE(RunTo(TrialSolo, TRIAL_VICTORY, 3000, [&] {
        Meka_Remove(-2);
        if (TrialSolo.state == TRIAL_FIGHT && Spawner.waiting > 0 &&
            BattleWorld.playerSteps - winClock > 361)
            waited = true;
    }));
    EXPECT_TRUE(waited);
    EXPECT_EQ(Spawner.waiting, 0);
    EXPECT_GE(BattleWorld.playerSteps, 500);
}

// The defeat hook counts every defeated enemy in the running trial but
// those of sets 11, 12 and 16; outside a trial nothing is counted.
TEST_F(Trials, SetsElevenTwelveAndSixteenAreNotCounted) {
    OpenPair(8, -1);
    ASSERT_TRUE(RunTo(TrialPair, TRIAL_FIGHT, 200));
    struct Case {
        int32_t set, counted;
    } cases[] = {{11, 0}, {12, 0}, {16, 0}, {10, 1}, {13, 1}, {15, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        const int32_t before = TrialPair.defeats;
        HitHooks.trialPairCountHit(c.set);
        EXPECT_EQ(TrialPair.defeats - before, c.counted);
    }
    EXPECT_EQ(TraceCount("trial defeats 3 of 21"), 1u);
    App_SetGameMode(GM_BATTLE);
    HitHooks.trialPairCountHit(13);
    EXPECT_EQ(TrialPair.defeats, 3);
    EXPECT_EQ(TrialSolo.defeats, 0);
}

// The solo trial's hooks: a hit of the player's actor scores 1, 3, 5 or 10
// by its level; a combo of the player's that closes (Meka_EndCombo) raises
// the best combo, a smaller one does not lower it. Neither acts outside
// GM_TRIAL_SOLO.
TEST_F(Trials, SoloScoreAndTheBestClosedCombo) {
    OpenSolo();
    ASSERT_TRUE(RunTo(TrialSolo, TRIAL_FIGHT, 200));
    struct Hit {
        int32_t level, score;
    } hits[] = {{0, 1}, {1, 3}, {2, 5}, {3, 10}, {-1, 10}};
    for (const Hit& h : hits) {
        const int32_t before = TrialSolo.score;
        HitHooks.trialSoloAddScore(h.level);
        EXPECT_EQ(TrialSolo.score - before, h.score) << h.level;
    }
    Task* player = Meka_SlotTask(0);
    ASSERT_NE(player, nullptr);
    for (int32_t score : {40, 25}) {
        MekaSlots[0].comboHits = 3;
        MekaSlots[0].comboScore = score;
        EXPECT_EQ(Meka_EndCombo(player), 0);
    }
    EXPECT_EQ(TrialSolo.maxCombo, 40);
    App_SetGameMode(GM_TRIAL_TEAM);
    HitHooks.trialSoloAddScore(0);
    MekaSlots[0].comboHits = 3;
    MekaSlots[0].comboScore = 90;
    Meka_EndCombo(player);
    EXPECT_EQ(TrialSolo.score, 29);
    EXPECT_EQ(TrialSolo.maxCombo, 40);
}

// Escape during the intro: the field is reset (the map released, every actor
// removed) and the whole set-up runs again in the next frame, the screen
// back at the brightest level; the sprite file stays, nothing is stored
// and the difficulty is kept until the real finish.
TEST_F(Trials, EscapeDuringTheIntroReplaysTheSetUp) {
    Config.difficulty = 3;
    OpenSolo();
    const int32_t file = TrialSolo.sprFile;
    ASSERT_TRUE(RunTo(TrialSolo, TRIAL_INTRO, 5));
    for (int32_t n = 0; n < 100 && TrialSolo.subState == 0; ++n)
        TrialSolo.Frame();
    ASSERT_EQ(TrialSolo.subState, 1u);
    ASSERT_TRUE(BattleMap.loaded);
    Config.difficulty = 0;  // changed by someone while the trial runs
    GameInput.pressed = BTN_ESCAPE;
    EXPECT_EQ(TrialSolo.Frame(), 0);
    GameInput.pressed = 0;
    EXPECT_EQ(TrialSolo.state, TRIAL_SETUP);
    EXPECT_EQ(TrialSolo.retry, 1u);
    EXPECT_FALSE(BattleMap.loaded);
    EXPECT_EQ(MekaSlots[0].inUse, 0);
    EXPECT_EQ(SurvivalRecord.entries[kTrialSlot].playCount, 0);
    EXPECT_EQ(TraceCount("trial end"), 0u);

    EXPECT_EQ(TrialSolo.Frame(), 0);
    EXPECT_EQ(TrialSolo.state, TRIAL_INTRO);
    EXPECT_EQ(TrialSolo.retry, 0u);
    EXPECT_EQ(TrialSolo.subState, 0u);
    EXPECT_EQ(MekaSlots[0].inUse, 1);
    EXPECT_EQ(MekaSlots[0].set, 88);
    EXPECT_EQ(BattleWorld.bright.slots[5].target, 63);
    EXPECT_EQ(BatBrightness, 63);
    EXPECT_EQ(TrialSolo.sprFile, file);
    EXPECT_EQ(TrialSolo.savedDifficulty, 0);
    EXPECT_EQ(TraceCount("mode 20 state 6"), 1u);
    EXPECT_EQ(TraceCount("mode 20 state 0"), 2u);
    EXPECT_EQ(TraceCount("mode 20 state 1"), 2u);
    ASSERT_TRUE(RunTo(TrialSolo, TRIAL_FIGHT, 200));
    EXPECT_TRUE(BattleMap.loaded);
}

// The player's fall ends the fight: the defeat state waits 20 frames, then
// ends on a confirm or at frame 500, and the trial leaves lost. An actor
// gone from the field altogether counts as fallen (it would otherwise keep
// the fight going for ever).
TEST_F(Trials, ThePlayersFallLosesTheTrial) {
    struct Case {
        const char* what;
        bool remove;      // the actor taken away instead of knocked down
        bool confirm;     // A pressed from frame 25 on
        uint32_t frames;  // the defeat state's frames when it ends
    } cases[] = {{"knocked down, waiting", false, false, 500}, {"gone, confirmed", true, true, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RestartBattle();
        OpenSolo();
        ASSERT_TRUE(RunTo(TrialSolo, TRIAL_FIGHT, 200));
        FellPlayer(c.remove);
        TrialSolo.Frame();
        ASSERT_EQ(TrialSolo.state, TRIAL_DEFEAT);
        const size_t ends = TraceCount("trial end cleared 0 life 0");
        uint32_t ended = 0;
        ASSERT_TRUE(RunToEnd(TrialSolo, 600, [&] {
            GameInput.pressed = c.confirm && TrialSolo.frames >= 25 ? BTN_A : 0;
            ended = TrialSolo.frames;
        }));
        GameInput.pressed = 0;
        EXPECT_EQ(ended, c.frames);
        EXPECT_EQ(TrialSolo.cleared, 0u);
        EXPECT_EQ(TrialSolo.lifeAtEnd, 0);
        EXPECT_EQ(TraceCount("trial end cleared 0 life 0"), ends + 1);
    }
}

}  // namespace
