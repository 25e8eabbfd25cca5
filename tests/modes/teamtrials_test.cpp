// The team trial and the trial in rounds on the real battle engine and the
// sample's data, started as script commands 124 and 119 start them (after
// command 94's battle start) and driven frame by frame through their Frame.
#include <cstring>
#include <string>

#include "engine/capture.h"
#include "engine/sprobj.h"
#include "engine/task.h"
#include "tests/modes/trial_fixture.h"

namespace {

// The character-select slots of characters 6, 8 and 9.
constexpr int32_t kSlot6 = 2, kSlot8 = 4, kSlot9 = 5;

class TeamTrial : public trial_test::TrialTest {
protected:
    void OpenTeam(int32_t c1, int32_t c2, int32_t c3) {
        const int32_t args[3] = {c1, c2, c3};
        Open(SCRMODE_TRIAL_TEAM, args, GM_TRIAL_TEAM);
    }
    // The banner's plates alive: how many, each of category 8 and showing
    // its frame of Trial.spr's animation 0.
    static int32_t BannerPlates() {
        const int32_t first = Spr_GetAnimFrame(TrialTeam.sprFile, 0, 0);
        int32_t alive = 0;
        for (int32_t i = 0; i < TRIAL_WIDGETS; ++i) {
            Task* t = TASK_Resolve(TrialTeam.widgets[i]);
            if (!t)
                continue;
            ++alive;
            EXPECT_EQ(t->category, TASK_VOID);
            const SpriteObject* o = SprObj_Peek(TASK_MainSprite(t));
            EXPECT_TRUE(o && o->frame == first + i) << i;
        }
        return alive;
    }
};

// Won with a team of three and with a team of one: the allies are placed
// as given, the fight is at level 6, the music starts as the intro ends,
// seven defeats bring the banner and win; the finish counts a play for the
// first two characters (the third never), stores the fight into the
// first's entry (its experience words as stored, each best combo the
// larger) and saves.
TEST_F(TeamTrial, WonByAFullTeamAndByOne) {
    struct Case {
        int32_t c2, c3;
    } cases[] = {{9, 6}, {-1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.c2);
        RestartBattle();
        SurvivalRecord = BattleRecord();
        BattleRecordEntry& e = SurvivalRecord.entries[kSlot8];
        e.exp = {3, 20, 120, 80};
        e.combo = {2, 90, 0};
        Config.difficulty = 2;
        Config.bgmHeard[25] = 0;
        OpenTeam(8, c.c2, c.c3);
        EXPECT_EQ(TrialTeam.charSlots[0], kSlot8);
        EXPECT_EQ(TrialTeam.charSlots[1], c.c2 < 0 ? -1 : kSlot9);
        EXPECT_EQ(TrialTeam.charSlots[2], c.c3 < 0 ? -1 : kSlot6);
        ASSERT_GE(TrialTeam.sprFile, 0);
        // No music until the intro's fade is down.
        ASSERT_TRUE(RunTo(TrialTeam, TRIAL_INTRO, 5));
        for (int32_t n = 0; n < 100 && TrialTeam.subState == 0; ++n)
            TrialTeam.Frame();
        EXPECT_EQ(Config.bgmHeard[25], 0);
        ASSERT_TRUE(RunTo(TrialTeam, TRIAL_FIGHT, 200));
        EXPECT_EQ(Config.bgmHeard[25], 1);
        EXPECT_EQ(RecordWork.exp.level, 6);
        EXPECT_EQ(RecordWork.exp.need, 150);
        EXPECT_EQ(Spawner.waiting, 7);
        EXPECT_EQ(MekaSlots[0].set, 8);
        EXPECT_EQ(MekaSlots[0].side, 0);
        EXPECT_EQ(MekaSlots[1].inUse != 0, c.c2 >= 0);
        EXPECT_EQ(MekaSlots[2].inUse != 0, c.c3 >= 0);
        if (c.c2 >= 0) {
            EXPECT_EQ(MekaSlots[1].set, 9);
            EXPECT_EQ(MekaSlots[1].side, 1);
            EXPECT_EQ(MekaSlots[2].set, 6);
            EXPECT_EQ(MekaSlots[2].side, 1);
        }
        const size_t sevens = TraceCount("trial defeats 7 of 7");
        const size_t ends = TraceCount("trial end cleared 1 life ");
        const size_t finishes = TraceCount("mode 15 state 5");
        int32_t plates = -1;
        ASSERT_TRUE(RunTo(TrialTeam, TRIAL_VICTORY, 12000, [&] {
            if (plates < 0 && TrialTeam.defeatsSeen == 7)
                plates = BannerPlates();
            DefeatEnemies();
        }));
        EXPECT_EQ(plates, TRIAL_WIDGETS);
        EXPECT_EQ(TrialTeam.defeats, 7);
        EXPECT_EQ(TraceCount("trial defeats 7 of 7"), sevens + 1);
        EXPECT_EQ(TraceCount("trial defeats 8 of 7"), 0u);
        RecordWork.combo = {7, 40, 3};
        ASSERT_TRUE(RunToEnd(TrialTeam, 200));
        EXPECT_EQ(TrialTeam.cleared, 1u);
        EXPECT_GT(TrialTeam.lifeAtEnd, 0);
        EXPECT_EQ(TraceCount("trial end cleared 1 life "), ends + 1);
        EXPECT_GE(TraceCount("trial end cleared 1 life " + std::to_string(TrialTeam.lifeAtEnd)),
                  1u);
        EXPECT_EQ(TraceCount("mode 15 state 5"), finishes + 1);
        EXPECT_EQ(TraceCount("mode 15 state 6"), 0u);
        EXPECT_EQ(Config.difficulty, 2);
        EXPECT_EQ(TrialTeam.sprFile, -1);
        EXPECT_EQ(e.exp.level, 3);
        EXPECT_EQ(e.exp.exp, 20);
        EXPECT_EQ(e.exp.need, 80);
        EXPECT_EQ(e.combo.hits, 7);
        EXPECT_EQ(e.combo.damage, 90);
        EXPECT_EQ(e.combo.moves, 3);
        EXPECT_EQ(e.playCount, 1);
        EXPECT_EQ(SurvivalRecord.entries[kSlot9].playCount, c.c2 < 0 ? 0 : 1);
        EXPECT_EQ(SurvivalRecord.entries[kSlot6].playCount, 0);
        BattleRecord saved;
        ASSERT_EQ(Record_ReadFile(BATTLE_RECORD_FILE, &saved), RECORD_OK);
        EXPECT_EQ(saved.entries[kSlot8].playCount, 1);
        EXPECT_EQ(saved.entries[kSlot8].combo.hits, 7);
    }
}

// The player's fall loses: the defeat state ends on a confirm from frame
// 20 on, and the finish still counts the play and saves.
TEST_F(TeamTrial, LostWhenThePlayerFalls) {
    OpenTeam(8, 9, -1);
    ASSERT_TRUE(RunTo(TrialTeam, TRIAL_FIGHT, 200));
    FellPlayer(false);
    TrialTeam.Frame();
    ASSERT_EQ(TrialTeam.state, TRIAL_DEFEAT);
    ASSERT_TRUE(
        RunToEnd(TrialTeam, 600, [] { GameInput.pressed = TrialTeam.frames >= 25 ? BTN_A : 0; }));
    GameInput.pressed = 0;
    EXPECT_EQ(TrialTeam.cleared, 0u);
    EXPECT_EQ(TrialTeam.lifeAtEnd, 0);
    EXPECT_EQ(TraceCount("trial end cleared 0 life 0"), 1u);
    EXPECT_EQ(SurvivalRecord.entries[kSlot8].playCount, 1);
    EXPECT_EQ(SurvivalRecord.entries[kSlot9].playCount, 1);
}

// The team trial's hooks: the player's hits score 1, 3, 5 or 10 by their
// level and a closed combo of the player's (Meka_EndCombo) raises the best
// combo, in GM_TRIAL_TEAM only; the solo trial's fields stay as they were,
// and a new start's set-up clears both.
TEST_F(TeamTrial, ScoreAndBestComboThroughTheHooks) {
    OpenTeam(8, -1, -1);
    ASSERT_TRUE(RunTo(TrialTeam, TRIAL_FIGHT, 200));
    for (int32_t level : {0, 1, 2, 3, -1})
        HitHooks.trialTeamAddScore(level);
    EXPECT_EQ(TrialTeam.score, 29);
    Task* player = Meka_SlotTask(0);
    ASSERT_NE(player, nullptr);
    for (int32_t score : {40, 25}) {
        MekaSlots[0].comboHits = 3;
        MekaSlots[0].comboScore = score;
        Meka_EndCombo(player);
    }
    EXPECT_EQ(TrialTeam.maxCombo, 40);
    EXPECT_EQ(TrialSolo.score, 0);
    EXPECT_EQ(TrialSolo.maxCombo, 0);
    App_SetGameMode(GM_TRIAL_SOLO);
    HitHooks.trialTeamAddScore(3);
    HitHooks.trialTeamUpdateMaxCombo(90);
    EXPECT_EQ(TrialTeam.score, 29);
    EXPECT_EQ(TrialTeam.maxCombo, 40);
    App_SetGameMode(GM_TRIAL_TEAM);
    // A retry's set-up starts both from 0.
    GameInput.pressed = BTN_ESCAPE;
    TrialTeam.Frame();
    GameInput.pressed = 0;
    TrialTeam.Frame();
    EXPECT_EQ(TrialTeam.state, TRIAL_INTRO);
    EXPECT_EQ(TrialTeam.score, 0);
    EXPECT_EQ(TrialTeam.maxCombo, 0);
}

// Escape once the banner is up: the finish deletes the banner's plates,
// and the retry replays the intro with the start of the music; nothing is
// counted or stored until the trial really ends.
TEST_F(TeamTrial, ARetryDeletesTheBannerAndRestartsTheMusic) {
    OpenTeam(8, -1, -1);
    ASSERT_TRUE(RunTo(TrialTeam, TRIAL_FIGHT, 200));
    for (int32_t i = 0; i < 7; ++i)
        HitHooks.trialPairCountHit(13);
    TrialTeam.Frame();
    ASSERT_EQ(BannerPlates(), TRIAL_WIDGETS);
    EXPECT_GT(TrialTeam.winClock, 0);
    Config.bgmHeard[25] = 0;
    GameInput.pressed = BTN_ESCAPE;
    TrialTeam.Frame();
    GameInput.pressed = 0;
    EXPECT_EQ(TrialTeam.state, TRIAL_SETUP);
    EXPECT_EQ(TrialTeam.retry, 1u);
    EXPECT_EQ(BannerPlates(), 0);
    EXPECT_EQ(SurvivalRecord.entries[kSlot8].playCount, 0);
    ASSERT_TRUE(RunTo(TrialTeam, TRIAL_FIGHT, 200));
    EXPECT_EQ(Config.bgmHeard[25], 1);
    EXPECT_EQ(TrialTeam.defeats, 0);
    EXPECT_EQ(Spawner.waiting, 7);
}

}  // namespace
