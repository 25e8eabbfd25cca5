// The rank screens on the sample's data, opened as script commands 132 and
// 125 open them after a trial whose results the test sets: the rows come in,
// their bars grow to their targets (no wider than 192, also when a confirm
// fills them at once), the digits and stamps show each row's value and
// grade, the total stamps large, and a confirm slides everything away; the
// screen leaves after its fade with the total's grade in game variable 35
// and nothing of it left standing.
#include "modes/rank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "adv/advgame.h"
#include "adv/config.h"
#include "adv/savestate.h"
#include "battle/hits.h"
#include "battle/meka.h"
#include "battle/object.h"
#include "battle/scenario.h"
#include "battle/world.h"
#include "engine/se.h"
#include "engine/sprobj.h"
#include "modes/modes.h"
#include "platform/input/input.h"
#include "tests/modes/modes_fixture.h"

namespace {

class RankScreens : public modes_test::SampleModesTest {
protected:
    void SetUp() override {
        SampleModesTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // The trial's battle as it ends: the player's actor still stands.
        ASSERT_TRUE(sample_battle::SetUp());
        BattleWorld.playerSlot = 0;
        Meka_InitFromParams(0);
        player_ = Bat_Obj(Meka_SlotTask(0));
        ASSERT_NE(player_, nullptr);
        ASSERT_GT(player_->life[0].max, 0);
        Modes_Install();
        Mode_Runners = {nullptr, [] {
                            TASK_RunAll();
                            SprObj_AnimateAll();
                        }};
        RankCheck.ResetForTest();
        RankResult.ResetForTest();
        TrialSolo.ResetFields();
        TrialTeam.ResetFields();
        GameInput = InputState();
        AdvMouse = AdvMouseBlock();
        Save.GameVars[RANK_RESULT_VAR] = -1;
    }
    void TearDown() override {
        GameInput = InputState();
        RankCheck.ResetForTest();
        RankResult.ResetForTest();
        TrialSolo.ResetFields();
        TrialTeam.ResetFields();
        BattleWorld.playerSteps = 0;
        Config.difficulty = 0;
        Mode_Runners = savedRunners_;
        HitHooks = HitModeHooks();
        SCR_Modes = ScenarioModeHooks();
        sample_battle::Release();
        SampleModesTest::TearDown();
    }

    // The solo trial's results and the combo record the rank check reads.
    void SoloResults(int32_t defeats, int32_t lifePercent, int32_t hits, int32_t damage,
                     int32_t score, int32_t combo) {
        TrialSolo.cleared = 1;
        TrialSolo.defeats = defeats;
        TrialSolo.lifeAtEnd = player_->life[0].max * lifePercent / 100;
        TrialSolo.score = score;
        TrialSolo.maxCombo = combo;
        ASSERT_NE(BattleWorld.curCombo, nullptr);
        *BattleWorld.curCombo = {hits, damage, 0};
    }

    void Open(ScenarioModeEntry which, int32_t mode) {
        const int32_t none[1] = {0};
        SCR_OpenMode(which, none);
        ASSERT_EQ(GameMode, mode);
    }

    // Frames until the screen is in state want (true) or leaves, at most
    // limit; each frame first runs `each` when given.
    bool RunTo(RankScreenMode& m, int32_t want, int32_t limit,
               const std::function<void()>& each = nullptr) {
        for (int32_t n = 0; n < limit; ++n) {
            if (m.state == want && !left_)
                return true;
            if (each)
                each();
            if (m.Frame() == 2) {
                left_ = true;
                return want == -1;
            }
        }
        return m.state == want;
    }

    static void Frames(RankScreenMode& m, int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            ASSERT_NE(m.Frame(), 2);
    }

    // A confirm, and the frames until the screen leaves; the frames the fade
    // took.
    int32_t ConfirmAndLeave(RankScreenMode& m) {
        GameInput.pressed = BTN_A;
        m.Frame();
        GameInput.pressed = 0;
        EXPECT_EQ(m.state, RANK_FADE);
        int32_t n = 0;
        while (!left_ && n < 300) {
            left_ = m.Frame() == 2;
            ++n;
        }
        EXPECT_TRUE(left_);
        return n;
    }

    static int32_t FrameOf(const MenuSprite& s) {
        const SpriteObject* o = SprObj_Peek(TASK_MainSprite(s.Get()));
        return o ? o->frame : -1;
    }
    static std::pair<int32_t, int32_t> PlaceOf(const MenuSprite& s) {
        const SpriteObject* o = SprObj_Peek(TASK_MainSprite(s.Get()));
        return o ? std::pair{o->x, o->y} : std::pair{-1, -1};
    }
    // The digits a row shows, as text ('.' for a place left empty).
    static std::string DigitsOf(const RankScreenMode& m, int32_t r, int32_t places, int32_t first) {
        std::string text;
        for (int32_t p = 0; p < places; ++p) {
            const int32_t f = FrameOf(m.digits[r][p]);
            text += f < 0 ? '.' : char('0' + f - first);
        }
        return text;
    }
    static int32_t ScaleOf(const MenuSprite& s) {
        const SpriteObject* o = SprObj_Peek(TASK_MainSprite(s.Get()));
        return o ? o->scaleX : -1;
    }
    size_t TraceCount(const std::string& text) const { return display_.TraceLines(text).size(); }
    // Tasks of the interface layer still alive (the screen's widgets).
    static int32_t WidgetTasks() {
        int32_t n = 0;
        for (int32_t i = 0; i < TASK_COUNT; ++i) {
            const Task* t = TASK_Get(i);
            n += t && t->category == MENU_WIDGET_CATEGORY ? 1 : 0;
        }
        return n;
    }

    // Taken as the test is made, before a set-up that may skip.
    ModeFrameRunners savedRunners_ = Mode_Runners;
    BattleObject* player_ = nullptr;
    bool left_ = false;
};

// The rank check of the solo trial's results: 4 defeats, half the life, 60
// hits, 300 damage, score 200, best combo 30 give the targets 84, 100, 72,
// 240, 240, 24 and the total 144, grade 6. Each bar grows to its target
// (the two above 192 stop at 192), each row's digits and stamp show its value
// and grade at the row's place, the total's stamp is the large one; a
// confirm ends the screen with grade 6 in game variable 35.
TEST_F(RankScreens, TheRankCheckGradesTheSoloTrial) {
    SoloResults(4, 50, 60, 300, 200, 30);
    Open(SCRMODE_RANKCHECK, GM_RANKCHECK);
    ASSERT_GE(RankCheck.sprFile, 0);
    ASSERT_TRUE(RunTo(RankCheck, RANK_WAIT, 3000));
    const int32_t max = player_->life[0].max;
    EXPECT_EQ(TraceCount("rank input defeats 4 life " + std::to_string(max / 2) + " max " +
                         std::to_string(max) + " hits 60 damage 300 score 200 combo 30"),
              1u);
    const int32_t targets[RANKCHECK_ROWS] = {84, 100, 72, 240, 240, 24, 144};
    const int32_t grades[RANKCHECK_ROWS] = {3, 4, 3, 6, 6, 1, 6};
    for (int32_t r = 0; r < RANKCHECK_ROWS; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(TraceCount("rank row " + std::to_string(r) + " target " +
                             std::to_string(targets[r]) + " grade " + std::to_string(grades[r])),
                  1u);
        EXPECT_EQ(RankCheck.bars[r].BarWidth(), std::min(targets[r], 192));
        EXPECT_EQ(FrameOf(RankCheck.stamps[r]), 22 + grades[r]);
        EXPECT_NE(RankCheck.captions[r].Get(), nullptr);
    }
    // Digits from frame 7, leading zeros left out; the defeats in one place,
    // the life in three.
    EXPECT_EQ(DigitsOf(RankCheck, 0, 4, 7), "...4");
    EXPECT_EQ(DigitsOf(RankCheck, 1, 4, 7), "..50");
    EXPECT_EQ(DigitsOf(RankCheck, 3, 4, 7), ".300");
    EXPECT_EQ(DigitsOf(RankCheck, 6, 4, 7), ".144");
    EXPECT_EQ(FrameOf(RankCheck.labels[1]), 21);
    // Once they have settled: six small stamps and the large one of grade 6,
    // breathing around 512; the rows 52 apart from y 95, the total 80
    // further; the stamps 20 (the total's 22) above their row.
    Frames(RankCheck, 60);
    EXPECT_EQ(PlaceOf(RankCheck.stamps[0]), (std::pair{589, 75}));
    EXPECT_EQ(PlaceOf(RankCheck.stamps[5]), (std::pair{589, 95 + 5 * 52 - 20}));
    EXPECT_EQ(PlaceOf(RankCheck.stamps[6]), (std::pair{585, 95 + 5 * 52 + 80 - 22}));
    EXPECT_EQ(PlaceOf(RankCheck.digits[4][3]), (std::pair{345, 95 + 4 * 52}));
    EXPECT_EQ(ScaleOf(RankCheck.stamps[5]), 256);
    EXPECT_GE(ScaleOf(RankCheck.stamps[6]), 512 - 32);

    EXPECT_EQ(Save.GameVars[RANK_RESULT_VAR], -1);
    EXPECT_GE(ConfirmAndLeave(RankCheck), 100);
    EXPECT_EQ(Save.GameVars[RANK_RESULT_VAR], 6);
    EXPECT_EQ(RankCheck.sprFile, -1);
    EXPECT_EQ(ScreenCapture.GetTask(), nullptr);
    EXPECT_EQ(WidgetTasks(), 0);
}

// A confirm held through the scoring fills each bar at once, no wider than
// a grown bar (192) whatever its target, while each row's stamp still comes
// 20 frames after its digits; a score above 9999 shows as 9999. Without a
// confirm the same bars grow to 192.
TEST_F(RankScreens, AConfirmFillsTheBarsAtOnceButNoWiderThanAGrownOne) {
    struct Case {
        bool held;
        int32_t scoringFrames;  // at least
    } cases[] = {{true, 6 * 21}, {false, 6 * 70}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        RankCheck.ResetForTest();
        left_ = false;
        SoloResults(0, 100, 40, 100, 12345, 600);
        Open(SCRMODE_RANKCHECK, GM_RANKCHECK);
        ASSERT_TRUE(RunTo(RankCheck, RANK_SCORING, 100));
        int32_t frames = 0;
        std::vector<int32_t> widest;
        ASSERT_TRUE(RunTo(RankCheck, RANK_WAIT, 3000, [&] {
            GameInput.pressed = c.held ? BTN_A : 0;
            ++frames;
            widest.push_back(RankCheck.bars[4].BarWidth());
        }));
        GameInput.pressed = 0;
        EXPECT_GE(frames, c.scoringFrames);
        if (c.held) {
            EXPECT_LT(frames, 6 * 70);
        }
        // Defeats 0: target 0, grade 0; the score's target 11998.
        EXPECT_EQ(RankCheck.grades.row[4].target, 9999 * 24 / 20);
        EXPECT_EQ(RankCheck.bars[0].BarWidth(), 0);
        EXPECT_EQ(FrameOf(RankCheck.stamps[0]), 22);
        EXPECT_EQ(DigitsOf(RankCheck, 0, 4, 7), "...0");
        for (int32_t r = 0; r < RANKCHECK_ROWS; ++r)
            EXPECT_LE(RankCheck.bars[r].BarWidth(), MENU_BAR_MAX) << r;
        EXPECT_EQ(RankCheck.bars[4].BarWidth(), MENU_BAR_MAX);
        EXPECT_LE(*std::max_element(widest.begin(), widest.end()), MENU_BAR_MAX);
        EXPECT_EQ(DigitsOf(RankCheck, 4, 4, 7), "9999");
        ConfirmAndLeave(RankCheck);
        EXPECT_EQ(Save.GameVars[RANK_RESULT_VAR], 6);
    }
}

// The rank result reads the clock and the difficulty besides the team
// trial's results; a trial lost shows the time row's caption 2, a time bar
// of 0 and grade 0 though the clock still shows, as hours, minutes,
// seconds and sixtieths. The mascot comes in with the total's stamp; with
// grade 0 it stands at x 500 in frame 61. The screen leaves with the grade
// in game variable 35 and its mascot and widgets gone.
TEST_F(RankScreens, TheRankResultShowsTheClockAndTheMascot) {
    // 1 hour, 12 minutes, 34 seconds and 56 sixtieths.
    BattleWorld.playerSteps = 216000 + 12 * 3600 + 34 * 60 + 56;
    Config.difficulty = 2;
    Open(SCRMODE_RANKRESULT, GM_RANKRESULT);
    ASSERT_GE(RankResult.sprFile, 0);
    ASSERT_TRUE(RunTo(RankResult, RANK_WAIT, 4000));
    EXPECT_EQ(TraceCount(" clock 261296 difficulty 2"), 1u);
    EXPECT_EQ(TraceCount("rank row 2 target 0 grade 0"), 1u);
    EXPECT_EQ(TraceCount("rank row 7 "), 1u);
    EXPECT_EQ(FrameOf(RankResult.captions[2]), 2);
    EXPECT_EQ(FrameOf(RankResult.captions[7]), 7);
    EXPECT_EQ(RankResult.bars[2].BarWidth(), 0);
    EXPECT_EQ(FrameOf(RankResult.stamps[2]), 36);
    EXPECT_EQ(RankResult.labels[2].Get(), nullptr);
    // The time's eleven places: digits from frame 19, separators frame 29.
    std::string clock;
    for (int32_t p = 0; p < RANK_ROW_DIGITS; ++p) {
        const int32_t f = FrameOf(RankResult.digits[2][p]);
        clock += f == 29 ? ':' : f >= 19 && f <= 28 ? char('0' + f - 19) : '?';
    }
    EXPECT_EQ(clock, "01:12:34:56");
    EXPECT_EQ(PlaceOf(RankResult.digits[2][10]).first, 280 + 135);
    ASSERT_NE(RankResult.mascot.Get(), nullptr);
    Frames(RankResult, 70);
    EXPECT_EQ(PlaceOf(RankResult.mascot).second, 460);
    EXPECT_GE(PlaceOf(RankResult.mascot).first, 496);
    EXPECT_LE(PlaceOf(RankResult.mascot).first, 504);
    EXPECT_EQ(FrameOf(RankResult.mascot), 61);
    ConfirmAndLeave(RankResult);
    EXPECT_EQ(Save.GameVars[RANK_RESULT_VAR], 0);
    EXPECT_EQ(RankResult.mascot.Get(), nullptr);
    EXPECT_FALSE(RankResult.mascotSound);
    EXPECT_EQ(WidgetTasks(), 0);
}

// A team trial won: the rank result reads its fields. 7 defeats, three
// quarters of the life, a clear after 0 steps (the time bar's 196 at any
// difficulty, grade 6), 30 hits, 120 damage, score 100, best combo 20: the
// total 139, grade 5. The time row's caption is 8; the mascot walks in to
// x 530 with the total's stamp.
TEST_F(RankScreens, TheRankResultGradesAClearedTeamTrial) {
    TrialTeam.cleared = 1;
    TrialTeam.defeats = 7;
    TrialTeam.lifeAtEnd = player_->life[0].max * 3 / 4;
    TrialTeam.score = 100;
    TrialTeam.maxCombo = 20;
    *BattleWorld.curCombo = {30, 120, 0};
    BattleWorld.playerSteps = 0;
    Config.difficulty = 3;
    Open(SCRMODE_RANKRESULT, GM_RANKRESULT);
    ASSERT_TRUE(RunTo(RankResult, RANK_WAIT, 4000));
    EXPECT_EQ(TraceCount(" score 100 combo 20 clock 0 difficulty 3"), 1u);
    const int32_t targets[RANKRESULT_ROWS] = {147, 150, 196, 36, 96, 120, 16, 139};
    for (int32_t r = 0; r < RANKRESULT_ROWS; ++r)
        EXPECT_EQ(RankResult.grades.row[r].target, targets[r]) << r;
    EXPECT_EQ(FrameOf(RankResult.captions[2]), 8);
    EXPECT_EQ(RankResult.bars[2].BarWidth(), 192);
    EXPECT_EQ(FrameOf(RankResult.stamps[2]), 36 + 6);
    EXPECT_EQ(FrameOf(RankResult.stamps[7]), 36 + 5);
    EXPECT_EQ(DigitsOf(RankResult, 0, 4, 9), "...7");
    EXPECT_EQ(DigitsOf(RankResult, 7, 4, 9), ".139");
    Frames(RankResult, 130);
    EXPECT_EQ(PlaceOf(RankResult.mascot), (std::pair{530, 460}));
    ConfirmAndLeave(RankResult);
    EXPECT_EQ(Save.GameVars[RANK_RESULT_VAR], 5);
}

}  // namespace
