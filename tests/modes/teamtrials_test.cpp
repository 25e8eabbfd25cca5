// The team trial and the trial in rounds on the real battle engine and the
// sample's data, started as script commands 124 and 119 start them (after
// command 94's battle start) and driven frame by frame through their Frame.
#include <functional>
#include <string>

#include "battle/spawner.h"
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

class TrialRoundsTest : public trial_test::TrialTest {
protected:
    void OpenRounds(int32_t c1, int32_t c2, int32_t c3) {
        const int32_t args[3] = {c1, c2, c3};
        Open(SCRMODE_TRIAL_ROUNDS, args, GM_TRIAL_ROUNDS);
    }
    // Frames, every enemy defeated as it comes, until `done` (true) or
    // the trial leaves, at most limit.
    static bool RunUntil(const std::function<bool()>& done, int32_t limit) {
        for (int32_t n = 0; n < limit; ++n) {
            if (done())
                return true;
            DefeatEnemies();
            if (TrialRounds.Frame() == 2)
                return false;
        }
        return done();
    }
    // Until the trial is in state (and sub-state, when not negative) of
    // round.
    static bool RunToRound(int32_t round, int32_t state, int32_t limit, int32_t sub = -1) {
        return RunUntil(
            [=] {
                const TrialRoundsMode& m = TrialRounds;
                return m.round == round && m.state == state &&
                       (sub < 0 || m.subState == uint32_t(sub));
            },
            limit);
    }
    // The battle frame of the next mode frame left out, so that what the
    // state's handler did can be seen as it left it.
    static void FrameWithoutBattle() {
        const ModeFrameRunners runners = Mode_Runners;
        Mode_Runners.battle = nullptr;
        TrialRounds.Frame();
        Mode_Runners = runners;
    }
};

constexpr int32_t kRoundsFinish = 7;
constexpr int32_t kRoundMaps[4] = {0, 12, 34, 17};
constexpr int32_t kRoundEntries[4] = {3, 2, 3, 2};

// All four rounds won: each round's intro loads its map and its enemies,
// the fight is at difficulty 1 without the CPU's token limit, and the
// music starts in rounds 0 and 3 only. A won round shows the banner and
// flashes white into the next: the player gets 250 of life to come, and
// the bullets and effects left over are cleared (not the orbs, nor the
// player's own). The last round fades to black over a capture; the finish
// releases it, gives the difficulty back, counts the plays of the first two
// characters, stores the first's entry and saves; command 120 reads 1.
TEST_F(TrialRoundsTest, FourRoundsWonClearTheTrial) {
    BattleRecordEntry& e = SurvivalRecord.entries[kSlot8];
    e.exp = {7, 10, 300, 90};
    Config.difficulty = 3;
    Config.bgmHeard[25] = Config.bgmHeard[16] = 0;
    OpenRounds(8, 9, -1);
    EXPECT_EQ(TrialRounds.round, 0);
    EXPECT_EQ(SCR_TrialRoundsResult(), 0);
    for (int32_t r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        // The intro has loaded the round's map and enemies.
        ASSERT_TRUE(RunToRound(r, TRIAL_INTRO, 3000, 1));
        EXPECT_EQ(
            TraceCount("round " + std::to_string(r) + " map " + std::to_string(kRoundMaps[r])), 1u);
        EXPECT_TRUE(BattleMap.loaded);
        EXPECT_EQ(Spawner.waiting, kRoundEntries[r]);
        ASSERT_TRUE(RunToRound(r, TRIAL_FIGHT, 200));
        EXPECT_EQ(Config.difficulty, 1);
        EXPECT_EQ(BattleWorld.tokens[0], 999);
        EXPECT_EQ(BattleWorld.tokens[1], 999);
        EXPECT_EQ(RecordWork.exp.level, 6);
        EXPECT_EQ(Config.bgmHeard[25], 1);
        EXPECT_EQ(Config.bgmHeard[16], r == 3 ? 1 : 0);
        // The allies carry over from round to round.
        EXPECT_EQ(MekaSlots[1].set, 9);
        EXPECT_EQ(MekaSlots[1].side, 1);
        if (r == 3)
            break;
        // The banner with the won round's first frame; then to the frame
        // of the flash, 50 frames on.
        ASSERT_TRUE(RunToRound(r, 3, 3000, 1));
        for (const TaskRef& plate : TrialRounds.widgets)
            EXPECT_NE(TASK_Resolve(plate), nullptr);
        ASSERT_TRUE(RunUntil([] { return TrialRounds.frames >= 50; }, 100));
        ASSERT_EQ(TrialRounds.subState, 1u);
        Task* player = Meka_SlotTask(0);
        ASSERT_NE(player, nullptr);
        Task* stray = Bat_ObjCreateAt(TASK_EFFECT, nullptr, 3, 20, 300, 300);
        Task* orb = Bat_ObjCreateAt(TASK_EFFECT, nullptr, 3, 30, 300, 300);
        Task* own = Bat_ObjCreateAt(TASK_EFFECT, player, 3, 20, 300, 300);
        ASSERT_TRUE(stray && orb && own);
        const TaskRef strayRef = TASK_Ref(stray), orbRef = TASK_Ref(orb), ownRef = TASK_Ref(own);
        const int32_t pending = Bat_Obj(player)->life[0].pending;
        FrameWithoutBattle();
        EXPECT_EQ(TrialRounds.subState, 2u);
        EXPECT_EQ(Bat_Obj(player)->life[0].pending, pending + 250);
        EXPECT_EQ(TASK_Resolve(strayRef), nullptr);
        EXPECT_NE(TASK_Resolve(orbRef), nullptr);
        EXPECT_NE(TASK_Resolve(ownRef), nullptr);
        EXPECT_EQ(BattleWorld.bright.slots[5].target, 63);
    }
    EXPECT_EQ(TraceCount("mode 11 state 3"), 3u);
    ASSERT_TRUE(RunToRound(3, 4, 3000));
    bool captured = false;
    ASSERT_TRUE(RunToEnd(TrialRounds, 600,
                         [&] { captured = captured || ScreenCapture.GetTask() != nullptr; }));
    EXPECT_TRUE(captured);
    EXPECT_EQ(ScreenCapture.GetTask(), nullptr);
    EXPECT_EQ(TraceCount("mode 11 state 4"), 1u);
    EXPECT_EQ(TraceCount("mode 11 state 7"), 1u);
    EXPECT_EQ(TrialRounds.cleared, 1u);
    EXPECT_EQ(SCR_TrialRoundsResult(), 1);
    EXPECT_GT(TrialRounds.lifeAtEnd, 0);
    EXPECT_EQ(TraceCount("trial end cleared 1 life " + std::to_string(TrialRounds.lifeAtEnd)), 1u);
    EXPECT_EQ(Config.difficulty, 3);
    EXPECT_EQ(TrialRounds.sprFile, -1);
    EXPECT_EQ(e.exp.level, 7);
    EXPECT_EQ(e.exp.need, 90);
    EXPECT_EQ(e.playCount, 1);
    EXPECT_EQ(SurvivalRecord.entries[kSlot9].playCount, 1);
    BattleRecord saved;
    ASSERT_EQ(Record_ReadFile(BATTLE_RECORD_FILE, &saved), RECORD_OK);
    EXPECT_EQ(saved.entries[kSlot8].playCount, 1);
    EXPECT_EQ(saved.entries[kSlot9].playCount, 1);
}

// A round goes on while an entry of the spawner waits though nobody is on
// the field, and while an enemy stands though the spawner is empty; it is
// won in the frame in which neither holds.
TEST_F(TrialRoundsTest, ARoundGoesOnWhileAnEnemyStandsOrWaits) {
    OpenRounds(8, -1, -1);
    ASSERT_TRUE(RunTo(TrialRounds, TRIAL_FIGHT, 200));
    for (int32_t n = 0; n < 20; ++n) {
        ASSERT_EQ(BattleWorld.sideCount[2], 0);
        ASSERT_GT(Spawner.waiting, 0);
        TrialRounds.Frame();
        ASSERT_EQ(TrialRounds.state, TRIAL_FIGHT);
    }
    sECNT_Clear();
    Meka_Load(30);
    ASSERT_EQ(Meka_Place(5, 30, 2, 1, 500, 0, 0, 1, 256, 0, 0, 0, -1), 1);
    for (int32_t n = 0; n < 20; ++n) {
        TrialRounds.Frame();
        ASSERT_EQ(TrialRounds.state, TRIAL_FIGHT);
    }
    EXPECT_EQ(Spawner.waiting, 0);
    Meka_Remove(-2);
    TrialRounds.Frame();
    EXPECT_EQ(TrialRounds.state, 3);
    EXPECT_EQ(TrialRounds.round, 0);
}

// Ends that do not clear the trial: escape in round 2's fight quits at
// once (no retry), escape during the last round's fade to black quits with
// the cleared flag still 0, and a fall in round 1 ends, after a confirm,
// with a fade to black. Each releases the capture it holds, gives the
// difficulty back, counts the play and saves the record; command 120 reads
// 0.
TEST_F(TrialRoundsTest, QuitsAndFallsLeaveItUncleared) {
    struct Case {
        const char* what;
        int32_t round, state;  // where it happens
        bool quit;             // escape, else the player's fall
        bool captured;         // a capture is held when it happens
    } cases[] = {
        {"escape in round 2", 2, TRIAL_FIGHT, true, false},
        {"escape in the last fade", 3, 4, true, true},
        {"a fall in round 1", 1, TRIAL_FIGHT, false, false},
    };
    int32_t plays = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RestartBattle();
        Config.difficulty = 2;
        OpenRounds(8, -1, -1);
        // In the last fade, the capture is taken in sub-state 2.
        ASSERT_TRUE(RunToRound(c.round, c.state, 5000, c.captured ? 2 : -1));
        EXPECT_EQ(ScreenCapture.GetTask() != nullptr, c.captured);
        EXPECT_EQ(Config.difficulty, 1);
        int result = 0;
        if (c.quit) {
            GameInput.pressed = BTN_ESCAPE;
            result = TrialRounds.Frame();
            GameInput.pressed = 0;
        } else {
            FellPlayer(false);
            TrialRounds.Frame();
            ASSERT_EQ(TrialRounds.state, 5);
            bool captured = false;
            for (int32_t n = 0; n < 300 && result != 2; ++n) {
                GameInput.pressed = TrialRounds.frames >= 25 ? BTN_A : 0;
                captured = captured || ScreenCapture.GetTask() != nullptr;
                result = TrialRounds.Frame();
            }
            GameInput.pressed = 0;
            EXPECT_TRUE(captured);
        }
        EXPECT_EQ(result, 2);
        EXPECT_EQ(TrialRounds.state, kRoundsFinish);
        EXPECT_EQ(TrialRounds.retry, 0u);
        EXPECT_EQ(TrialRounds.cleared, 0u);
        EXPECT_EQ(TrialRounds.lifeAtEnd, 0);
        EXPECT_EQ(SCR_TrialRoundsResult(), 0);
        EXPECT_EQ(ScreenCapture.GetTask(), nullptr);
        EXPECT_EQ(ScreenCapture.state, 0);
        EXPECT_EQ(Config.difficulty, 2);
        EXPECT_EQ(SurvivalRecord.entries[kSlot8].playCount, ++plays);
        BattleRecord saved;
        ASSERT_EQ(Record_ReadFile(BATTLE_RECORD_FILE, &saved), RECORD_OK);
        EXPECT_EQ(saved.entries[kSlot8].playCount, plays);
    }
}

}  // namespace
