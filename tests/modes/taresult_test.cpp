// The time attack result and the time attack ranking screens on the
// sample's sprite files, opened as script commands 122 and 123 open them:
// the result's icons in rows of fifteen, its portraits and name plates, the
// count and the mascot's reaction, and its entry into the ranking as it
// leaves; the ranking's rows scrolling down to the marked entry (pulsing
// only when asked), its speeds, and the confirm that closes it.
#include "modes/taresult.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "adv/advgame.h"
#include "battle/scenario.h"
#include "engine/capture.h"
#include "engine/exec.h"
#include "engine/sprite.h"
#include "engine/sprobj.h"
#include "modes/modes.h"
#include "modes/taranking.h"
#include "platform/input/input.h"
#include "tests/modes/modes_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(TaResultTables, PortraitsAndRatings) {
    const int32_t portraits[][2] = {{4, 0},   {6, 1},   {8, 2},  {9, 3},  {10, 4},
                                    {13, 5},  {14, 6},  {0, -1}, {5, -1}, {30, -1},
                                    {-1, -1}, {88, -1}, {92, -1}};
    for (const auto& p : portraits)
        EXPECT_EQ(TaResult_PortraitIndex(p[0]), p[1]) << p[0];
    const int32_t ratings[][2] = {{0, TARATE_LOW},     {29, TARATE_LOW},  {30, TARATE_MIDDLE},
                                  {44, TARATE_MIDDLE}, {45, TARATE_HIGH}, {99, TARATE_HIGH}};
    for (const auto& r : ratings)
        EXPECT_EQ(TaResult_Rating(r[0]), uint32_t(r[1])) << r[0];
}

// The screens in a fresh current folder (the ranking's file is written
// there), their tasks run by the task frame.
class TaScreens : public modes_test::SampleModesTest {
protected:
    void SetUp() override {
        SampleModesTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_FALSE(dir_.path().empty());
        old_ = fs::current_path();
        fs::current_path(dir_.path());
        Modes_Install();
        Mode_Runners = {nullptr, [] {
                            TASK_RunAll();
                            SprObj_AnimateAll();
                        }};
        TimeAttackResult.ResetFields();
        TimeAttackRanking.ResetForTest();
        GameInput = InputState();
        AdvMouse = AdvMouseBlock();
    }
    void TearDown() override {
        if (!old_.empty()) {
            GameInput = InputState();
            TimeAttackResult.ResetFields();
            TimeAttackRanking.ResetForTest();
            Mode_Runners = savedRunners_;
            SCR_Modes = ScenarioModeHooks();
            fs::current_path(old_);
        }
        SampleModesTest::TearDown();
    }

    // The result of a time attack of c1 and c2 that defeated these sets.
    static void Result(int32_t c1, int32_t c2, const std::vector<int32_t>& sets) {
        TimeAttackResult.characters[0] = c1;
        TimeAttackResult.characters[1] = c2;
        TimeAttackResult.defeats = int32_t(sets.size());
        for (size_t i = 0; i < sets.size(); ++i)
            TimeAttackResult.defeatList[i] = sets[i];
    }
    static void OpenResult() {
        const int32_t none[1] = {0};
        SCR_OpenMode(SCRMODE_TIMEATTACK_RESULT, none);
        ASSERT_EQ(GameMode, GM_TIMEATTACK_RESULT);
    }
    static void OpenRanking(int32_t highlight) {
        const int32_t args[1] = {highlight};
        SCR_OpenMode(SCRMODE_TIMEATTACK_RANKING, args);
        ASSERT_EQ(GameMode, GM_TIMEATTACK_RANKING);
    }
    // Frames of m until it is in state want (true) or leaves (false), at
    // most limit.
    template <class M>
    bool RunTo(M& m, int32_t want, int32_t limit) {
        for (int32_t n = 0; n < limit; ++n) {
            if (m.state == want)
                return true;
            if (m.Frame() == 2) {
                left_ = true;
                return false;
            }
        }
        return m.state == want;
    }
    template <class M>
    bool RunToLeave(M& m, int32_t limit) {
        for (int32_t n = 0; n < limit; ++n)
            if (m.Frame() == 2)
                return left_ = true;
        return false;
    }

    static const SpriteObject* Obj(const TaskRef& ref) {
        Task* t = TASK_Resolve(ref);
        return t ? SprObj_Peek(TASK_MainSprite(t)) : nullptr;
    }
    static std::string FileText() {
        std::ifstream in(TA_RANKING_FILE, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TempDir dir_{"taresult"};
    fs::path old_;
    // Taken as the test is made, before a set-up that may skip.
    ModeFrameRunners savedRunners_ = Mode_Runners;
    bool left_ = false;
};

// Sixteen defeats by characters 13 and 8: the first fifteen icons fill one
// row, the sixteenth starts the second at y 136, each the icon of its set;
// both portraits and name plates come in; the count comes, then the
// mascot with the low reaction; the screen leaves through the ranking,
// whose file then holds the result, and nothing of it is left.
TEST_F(TaScreens, TheResultShowsItsIconsInRowsOfFifteenAndEntersTheRanking) {
    std::vector<int32_t> sets;
    for (int32_t i = 0; i < 16; ++i)
        sets.push_back(30 + i);
    Result(13, 8, sets);
    OpenResult();
    ASSERT_TRUE(RunTo(TimeAttackResult, TARES_COUNT, 400));
    EXPECT_EQ(ScreenCapture.state, 1);
    const int32_t icon0 = Spr_GetAnimFrame(TimeAttackResult.miniFile, 0, 0);
    ASSERT_GE(icon0, 0);
    for (int32_t i = 0; i < 16; ++i) {
        const SpriteObject* o = Obj(TimeAttackResult.icons[i]);
        ASSERT_NE(o, nullptr) << i;
        EXPECT_EQ(o->frame, icon0 + 30 + i - 4) << i;
        EXPECT_EQ(o->x, 75 + 32 * (i % 15)) << i;
        EXPECT_EQ(o->y, i < 15 ? 100 : 136) << i;
        EXPECT_EQ(o->p1, 31) << i;
    }
    EXPECT_EQ(Obj(TimeAttackResult.icons[16]), nullptr);
    const int32_t portrait0 = Spr_GetAnimFrame(TimeAttackResult.sprFile, 4, 0);
    ASSERT_NE(Obj(TimeAttackResult.portraits[0]), nullptr);
    ASSERT_NE(Obj(TimeAttackResult.portraits[1]), nullptr);
    EXPECT_EQ(Obj(TimeAttackResult.portraits[0])->frame, portrait0 + 5);
    EXPECT_EQ(Obj(TimeAttackResult.portraits[1])->frame, portrait0 + 2);
    EXPECT_EQ(Obj(TimeAttackResult.portraits[0])->x, 390);
    EXPECT_EQ(Obj(TimeAttackResult.portraits[1])->x, 470);
    EXPECT_EQ(Obj(TimeAttackResult.namePlates[0])->y, 5);
    EXPECT_EQ(Obj(TimeAttackResult.namePlates[1])->x, 480);

    ASSERT_TRUE(RunTo(TimeAttackResult, TARES_REACTION, 400));
    EXPECT_EQ(TimeAttackResult.subState, uint32_t(TARATE_LOW));
    ASSERT_NE(TimeAttackResult.mascot.Get(), nullptr);
    // The count: both places drawn, the number at its place.
    EXPECT_GT(modes_test::SurfacePixels(TimeAttackResult.number, 0, 56), 0);
    EXPECT_GT(modes_test::SurfacePixels(TimeAttackResult.number, 56, 112), 0);
    EXPECT_EQ(Obj(TimeAttackResult.number)->x, 400);

    ASSERT_TRUE(RunToLeave(TimeAttackResult, 400));
    EXPECT_EQ(Trace("mode 13 state").size(), 7u);
    EXPECT_EQ(Trace("ranking insert 13 8 16 marked 0").size(), 1u);
    EXPECT_EQ(FileText(), "0,16,13,8;\r\n");
    EXPECT_EQ(TimeAttackResult.defeats, 0);
    EXPECT_EQ(TimeAttackResult.defeatList[15], 0);
    EXPECT_EQ(ScreenCapture.GetTask(), nullptr);
    EXPECT_EQ(TimeAttackResult.mascot.Get(), nullptr);
    EXPECT_EQ(TimeAttackResult.mascot.sprFile, -1);
    EXPECT_EQ(TimeAttackResult.sprFile, -1);
    for (int32_t i = 0; i < TASK_COUNT; ++i) {
        const Task* t = TASK_Get(i);
        EXPECT_FALSE(t && t->category == TASK_VOID) << "task " << i << " left";
    }
}

// No defeats and a first character without a portrait, alone: no icon, no
// portrait, one name plate; the count shows a single 0 at the right; the
// low reaction; 0 goes into the ranking.
TEST_F(TaScreens, TheResultOfNoDefeatsAloneShowsASingleZero) {
    Result(30, -1, {});
    OpenResult();
    ASSERT_TRUE(RunTo(TimeAttackResult, TARES_REACTION, 600));
    EXPECT_EQ(Obj(TimeAttackResult.icons[0]), nullptr);
    EXPECT_EQ(Obj(TimeAttackResult.portraits[0]), nullptr);
    EXPECT_EQ(Obj(TimeAttackResult.portraits[1]), nullptr);
    EXPECT_NE(Obj(TimeAttackResult.namePlates[0]), nullptr);
    EXPECT_EQ(Obj(TimeAttackResult.namePlates[1]), nullptr);
    EXPECT_EQ(modes_test::SurfacePixels(TimeAttackResult.number, 0, 56), 0);
    EXPECT_GT(modes_test::SurfacePixels(TimeAttackResult.number, 56, 112), 0);
    EXPECT_EQ(TimeAttackResult.subState, uint32_t(TARATE_LOW));
    ASSERT_TRUE(RunToLeave(TimeAttackResult, 400));
    EXPECT_EQ(FileText(), "0,0,30,-1;\r\n");
}

// 45 defeats: the mascot cheers (sound effect 235) and then cheers again.
TEST_F(TaScreens, FortyFiveDefeatsMakeTheMascotCheer) {
    Result(4, -1, std::vector<int32_t>(45, 33));
    OpenResult();
    ASSERT_TRUE(RunTo(TimeAttackResult, TARES_REACTION, 900));
    EXPECT_EQ(TimeAttackResult.subState, uint32_t(TARATE_HIGH));
    for (int32_t n = 0; n < 62; ++n)
        ASSERT_NE(TimeAttackResult.Frame(), 2);
    // Hopping up from its rest.
    const SpriteObject* o = Obj(TimeAttackResult.mascot.task);
    ASSERT_NE(o, nullptr);
    EXPECT_LT(o->y, TimeAttackResult.mascot.restY);
    ASSERT_TRUE(RunTo(TimeAttackResult, TARES_LEAVE, 200));
    ASSERT_TRUE(RunToLeave(TimeAttackResult, 200));
    EXPECT_EQ(FileText(), "0,45,4,-1;\r\n");
}

// The ranking of 50, 40 and 30 opened with highlight 0: the rows scroll in
// from the worst until the second entry's row is at y 160 or below, where
// the screen waits without pulsing it; a confirm clears the rows and the
// screen leaves with the capture released.
TEST_F(TaScreens, HighlightZeroStopsAtTheSecondEntryWithoutPulsing) {
    TaRankingList& list = TimeAttackRankingMode::ranking;
    for (int32_t d : {30, 50, 40})
        list.Insert(4, -1, d, TA_RANKING_FILE);
    ASSERT_EQ(list.marked, 1);
    list.marked = 2;
    OpenRanking(0);
    EXPECT_EQ(list.marked, 1);
    ASSERT_TRUE(RunTo(TimeAttackRanking, TARANK_WAIT, 400));
    const TaRankRow* marked = nullptr;
    for (const TaRankRow& r : TimeAttackRanking.rows)
        if (!r.free && r.entry == 1)
            marked = &r;
    ASSERT_NE(marked, nullptr);
    ASSERT_NE(Obj(marked->plate), nullptr);
    EXPECT_GE(Obj(marked->plate)->y, 160);
    EXPECT_FALSE(Exec_IsBusy(TASK_Resolve(marked->frame), -1));
    // The worst entry's row is below it, the best one's not in view yet.
    for (const TaRankRow& r : TimeAttackRanking.rows)
        if (!r.free && r.entry == 0) {
            EXPECT_LT(Obj(r.plate)->y, 160);
        }
    // Waits for a confirm.
    for (int32_t n = 0; n < 30; ++n)
        ASSERT_NE(TimeAttackRanking.Frame(), 2);
    GameInput.pressed = BTN_A;
    EXPECT_EQ(TimeAttackRanking.Frame(), 2);
    for (const TaRankRow& r : TimeAttackRanking.rows)
        EXPECT_EQ(TASK_Resolve(r.plate), nullptr);
    EXPECT_EQ(ScreenCapture.GetTask(), nullptr);
}

// With a highlight the last insert's entry is the one scrolled to, and its
// frame pulses.
TEST_F(TaScreens, AHighlightStopsAtTheLastInsertAndPulsesIt) {
    TaRankingList& list = TimeAttackRankingMode::ranking;
    for (int32_t d : {50, 40, 30, 20, 10, 45})
        list.Insert(6, 8, d, TA_RANKING_FILE);
    ASSERT_EQ(list.marked, 1);
    OpenRanking(1);
    ASSERT_TRUE(RunTo(TimeAttackRanking, TARANK_WAIT, 600));
    const TaRankRow* marked = nullptr;
    for (const TaRankRow& r : TimeAttackRanking.rows)
        if (!r.free && r.entry == 1)
            marked = &r;
    ASSERT_NE(marked, nullptr);
    EXPECT_TRUE(Exec_IsBusy(TASK_Resolve(marked->frame), -1));
    EXPECT_EQ(Obj(marked->frame)->mode, 128);
}

// One entry: one top row made above the screen that scrolls down 5 pixels
// a frame and stops once its y reaches 160; holding button A, the first
// frame's speed of 50 gives way to 60 as the first row is made, and the
// rows move 60 a frame.
TEST_F(TaScreens, OneEntryScrollsInAndHoldingButtonAIsFaster) {
    TimeAttackRankingMode::ranking.Insert(9, -1, 12, TA_RANKING_FILE);
    OpenRanking(0);
    EXPECT_EQ(TimeAttackRankingMode::ranking.marked, 0);
    ASSERT_TRUE(RunTo(TimeAttackRanking, TARANK_WAIT, 200));
    EXPECT_EQ(Obj(TimeAttackRanking.rows[0].plate)->y, 160);
    GameInput.pressed = BTN_A;
    ASSERT_EQ(TimeAttackRanking.Frame(), 2);
    GameInput = InputState();

    GameInput.held = BTN_A;
    OpenRanking(0);
    TimeAttackRanking.Frame();
    EXPECT_EQ(TimeAttackRanking.state, TARANK_SCROLL);
    EXPECT_EQ(TimeAttackRanking.scrollSpeed, 60);
    const SpriteObject* plate = Obj(TimeAttackRanking.rows[0].plate);
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(plate->y, -160);
    TimeAttackRanking.Frame();
    EXPECT_EQ(plate->y, -160 + 60);
    TimeAttackRanking.Frame();
    EXPECT_EQ(plate->y, -160 + 2 * 60);
}

// An empty ranking leaves in its first frame, without a capture.
TEST_F(TaScreens, AnEmptyRankingLeavesAtOnce) {
    OpenRanking(1);
    EXPECT_EQ(ScreenCapture.GetTask(), nullptr);
    EXPECT_EQ(TimeAttackRanking.Frame(), 2);
}

}  // namespace
