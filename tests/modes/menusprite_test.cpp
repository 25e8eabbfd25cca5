// The result screens' widgets: the bar grows by twos and then ones with a
// tick at every multiple of 4 and stops at its target or at 192; the
// slide-outs pass over holders whose task is gone, and end in the task's
// deletion.
#include "modes/menusprite.h"

#include <gtest/gtest.h>

#include "engine/exec.h"
#include "engine/sprobj.h"
#include "tests/modes/modes_fixture.h"

namespace {

// Fixture with the pieces the widgets draw from: the bar's sheet, its tick sound and a sprite file
// whose handle is kept for the tests.
class MenuWidgets : public modes_test::ModesTest {
protected:
    void SetUp() override {
        ModesTest::SetUp();
        // A fatal failure in the base set-up returns only from that function, so without this
        // check the loads below would run on a half-made fixture.
        if (HasFatalFailure())
            return;
        AddBmp("Result02.bmp", 660, 200, 0x3060C0);
        Se_Load(MENU_BAR_SE);
        AddBmp("w.bmp", 16, 16, 0xFFFFFF);
        FixtureSpr spr;
        spr.bitmaps = {"w"};
        // Every frame gets the same 16 by 16 chip centred on the origin, so the frame numbers the
        // tests pass must stay below 50.
        spr.frames.resize(50);
        for (FixtureSprFrame& f : spr.frames)
            f.chips = {engine_test::Chip(0, {-8, -8, 8, 8}, {0, 0, 16, 16})};
        file = LoadSpr("Widgets.spr", spr);
        ASSERT_GE(file, 0);
    }
    // Runs n frames of the task runner.
    void Run(int n) {
        for (int i = 0; i < n; ++i)
            TASK_RunAll();
    }
    int32_t file = -1;
};

}  // namespace

TEST_F(MenuWidgets, TheBarGrowsToItsTargetOrTo192) {
    // Target 7 grows 2, 4, 6 and then by one to 7, passing one multiple of 4; target 8 ends on a
    // second one, hence two ticks. Target 0 is reached on the first call without a tick.
    struct Case {
        int32_t target;
        std::vector<int> returns;  // of each call until the first 1
        std::vector<int32_t> widths;
        int ticks;  // sound 281 played
    } cases[] = {
        {0, {1}, {0}, 0},
        {1, {1}, {1}, 0},
        {7, {0, 0, 0, 1}, {2, 4, 6, 7}, 1},
        {8, {0, 0, 0, 1}, {2, 4, 6, 8}, 2},
        {500, std::vector<int>(95, 0), {}, 0},
    };
    // Target 500 stops at 192, which steps of two reach on call 96: 95 zeros, then a 1. The
    // multiples of 4 from 4 to 192 make 48 ticks.
    cases[4].returns.push_back(1);
    cases[4].ticks = 48;
    for (const Case& c : cases) {
        MenuSpritePair pair;
        pair.CreateBar(MENUSCREEN_RANKCHECK, file, 200, 10, false);
        ASSERT_NE(pair.Bar(), nullptr);
        ASSERT_EQ(pair.BarWidth(), 0);
        Played().clear();
        std::vector<int> returns;
        std::vector<int32_t> widths;
        // The limit lies well above the 96 calls of the longest case, so a bar that never reports
        // its end fails the comparison instead of hanging the test.
        for (int call = 0; call < 200; ++call) {
            returns.push_back(pair.GrowBar(c.target));
            widths.push_back(pair.BarWidth());
            if (returns.back() == 1)
                break;
        }
        EXPECT_EQ(returns, c.returns) << "target " << c.target;
        if (!c.widths.empty()) {
            EXPECT_EQ(widths, c.widths) << "target " << c.target;
        }
        EXPECT_EQ(pair.BarWidth(), std::min(c.target, MENU_BAR_MAX)) << "target " << c.target;
        EXPECT_EQ(int(Played().size()), c.ticks) << "target " << c.target;
        // Reached: later calls widen nothing.
        EXPECT_EQ(pair.GrowBar(c.target), 1);
        EXPECT_EQ(pair.BarWidth(), std::min(c.target, MENU_BAR_MAX));
        pair.Delete();
        EXPECT_EQ(pair.Bar(), nullptr);
    }
}

TEST_F(MenuWidgets, TheBarIsHiddenUntilItFadesIn) {
    MenuSpritePair pair;
    pair.CreateBar(MENUSCREEN_RANKRESULT, file, 200, 10, false);
    const SpriteObject* bar = SprObj_Peek(TASK_MainSprite(pair.Bar()));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->x, 448);
    EXPECT_EQ(bar->y, 184);
    EXPECT_EQ(bar->p1, 0);
    // The bar stays at 0 through frame 29 and has risen above 4 by frame 60.
    Run(29);
    EXPECT_EQ(bar->p1, 0);
    Run(31);
    EXPECT_GT(bar->p1, 4);
    // One call sets the whole width with a single sound, where growing to 40 would tick ten times.
    pair.SetBar(40);
    EXPECT_EQ(pair.BarWidth(), 40);
    EXPECT_EQ(Played(), (std::vector<int32_t>{MENU_BAR_SE}));
}

TEST_F(MenuWidgets, SlideOutsPassOverGoneTasksAndDeleteTheirOwn) {
    MenuSprite caption, label, digit;
    caption.SlideInLeft(file, 100, 50, 3, 12);
    label.SlideInRight(file, 300, 50, 4, 12);
    digit.PopDigit(file, 200, 80, 5, 12);
    ASSERT_NE(caption.Get(), nullptr);
    const SpriteObject* c = SprObj_Peek(TASK_MainSprite(caption.Get()));
    // The caption starts 64 left of its resting x of 100.
    EXPECT_EQ(c->x, 36);
    Run(25);
    EXPECT_EQ(c->x, 100);
    // The label's task deleted by others; its record taken by a new task.
    TASK_Delete(label.Get());
    Task* other = TASK_CreateSprite(file, 1, 0, 0, 12, MENU_WIDGET_CATEGORY);
    ASSERT_NE(other, nullptr);
    // The stale reference must not resolve to the new task in the reused record, or the slide-out
    // below would move a stranger.
    EXPECT_EQ(label.Get(), nullptr);
    label.SlideOutRight();
    EXPECT_FALSE(Exec_IsBusy(other, -1));
    caption.SlideOutLeft();
    digit.FadeOutGrow();
    Run(29);
    ASSERT_NE(caption.Get(), nullptr);
    // One frame before the end of 30: 100 - 64 + 2 = 38, the division being whole.
    EXPECT_EQ(SprObj_Peek(TASK_MainSprite(caption.Get()))->x, 100 - 64 + 64 / 30);
    Run(3);
    EXPECT_EQ(caption.Get(), nullptr);
    EXPECT_EQ(digit.Get(), nullptr);
    EXPECT_NE(TASK_Resolve(TASK_Ref(other)), nullptr);
}

TEST_F(MenuWidgets, TheStampPlaysItsSoundAfterTenFrames) {
    Se_Load(235);
    Se_Load(282);
    MenuSprite pass, fail;
    pass.Stamp(file, 320, 240, 6, 8, 3);
    fail.Stamp(file, 320, 240, 6, 8, -1);
    const SpriteObject* p = SprObj_Peek(TASK_MainSprite(pass.Get()));
    // The stamp starts at 416 + 320 = 736 and has shrunk to 416 by the tenth frame, when the
    // sounds play.
    EXPECT_EQ(p->scaleX, (3 + 10) * 32 + 320);
    Played().clear();
    Run(9);
    EXPECT_TRUE(Played().empty());
    Run(1);
    EXPECT_EQ(Played(), (std::vector<int32_t>{235, 282}));
    EXPECT_EQ(p->scaleX, (3 + 10) * 32);
    // It keeps breathing around its size.
    Run(400);
    // Checked first because p points into the sprite of this task.
    ASSERT_NE(pass.Get(), nullptr);
    EXPECT_GE(p->scaleX, (3 + 10) * 32 - 32);
    EXPECT_LE(p->scaleX, (3 + 10) * 32 + 32);
}
