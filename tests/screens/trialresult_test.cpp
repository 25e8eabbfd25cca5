// The trial result: the orb icons of a total, and the screen as command 19
// runs it: the rows counting up to the combo record, the experience thrown
// as orbs of at most 50 points, the input only once the last orb has
// burst, the end on background 441 with the script let go.
#include "screens/trialresult.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "battle/world.h"
#include "tests/screens/adv_frames.h"

namespace screens_test {
namespace {

std::vector<TrialIcon> Icons(int32_t anim, const std::vector<TrialIcon>& all) {
    std::vector<TrialIcon> out;
    for (const TrialIcon& i : all)
        if (i.anim == anim)
            out.push_back(i);
    return out;
}

// Counts by size and the places of the first and last icon of each size.
TEST(TrialResultIcons, CountsAndPlaces) {
    struct Case {
        int32_t thrown;
        size_t small, middle, large;
        TrialIcon firstSmall, lastSmall, firstMiddle, firstLarge, lastLarge;
    };
    const TrialIcon none{-1, 0, 0};
    const Case cases[] = {
        // 3 large, 1 middle, 34 small in seven columns of at most five.
        {1284, 34, 1, 3, {4, 496, 396}, {4, 568, 432}, {5, 478, 408}, {6, 346, 420}, {6, 442, 420}},
        {1, 1, 0, 0, {4, 568, 396}, {4, 568, 396}, none, none, none},
        {50, 0, 1, 0, none, none, {5, 562, 408}, none, none},
        {400, 0, 0, 1, none, none, none, {6, 550, 420}, {6, 550, 420}},
        {399, 49, 7, 0, {4, 460, 396}, {4, 568, 432}, {5, 370, 408}, none, none},
        {0, 0, 0, 0, none, none, none, none, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.thrown);
        const std::vector<TrialIcon> all = TrialResult_Icons(c.thrown);
        const auto s = Icons(4, all), m = Icons(5, all), l = Icons(6, all);
        ASSERT_EQ(s.size(), c.small);
        ASSERT_EQ(m.size(), c.middle);
        ASSERT_EQ(l.size(), c.large);
        if (c.small) {
            EXPECT_EQ(s.front(), c.firstSmall);
            EXPECT_EQ(s.back(), c.lastSmall);
        }
        if (c.middle) {
            EXPECT_EQ(m.front(), c.firstMiddle);
        }
        if (c.large) {
            EXPECT_EQ(l.front(), c.firstLarge);
            EXPECT_EQ(l.back(), c.lastLarge);
        }
    }
    // 34 small icons: columns of five, the last one of four.
    const auto s = Icons(4, TrialResult_Icons(1284));
    for (size_t i = 0; i < s.size(); ++i) {
        EXPECT_EQ(s[i].x, 496 + 12 * int32_t(i / 5));
        EXPECT_EQ(s[i].y, 396 + 12 * int32_t(i % 5));
    }
}

class TrialResultScreen : public AdvFrames {
protected:
    void SetUp() override {
        AdvFrames::SetUp();
        Bat_InitWorld();
        FixtureAni ani;
        ani.sheet = "TrialResultSheet.bmp";
        ani.cells = {{0, 0, 8, 8, 4, 4}};
        ani.anims.assign(7, {{0, 1}});
        ani.anims[4] = {{0, 2}, {0, 2}};
        PutAni("TrialResult.ani", ani);
        PutFixtureBmp("TrialResultSheet.bmp", 8, 8, 0xF0F0F0);
        std::snprintf(VisualInfo[441].picture, sizeof VisualInfo[441].picture, "Result.bmp");
        PutFixtureBmp("Result.bmp", 640, 480, 0x204060);
    }
    void TearDown() override {
        Bat_InitWorld();
        AdvFrames::TearDown();
    }
    TrialResult* Open() {
        Command(19, {});
        ObjManager->FlushPending();
        return dynamic_cast<TrialResult*>(CurrentTransition);
    }
    int32_t CountOnLayer(int32_t layer) {
        int32_t n = 0;
        for (ScreenObject* o : ObjManager->Layer(layer))
            n += !o->dead;
        return n;
    }
};

// 1,284 points: 26 orbs (25 of 50, the last of 34); the last row ends on
// the total; a click before the last burst does nothing; A ends the screen.
TEST_F(TrialResultScreen, ThrowsTheTotalAsOrbsAndWaitsForTheLastBurst) {
    BattleWorld.curExp->total = 1284;
    *BattleWorld.curCombo = {12, 345, 6};
    TrialResult* t = Open();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(ScriptWaitState, uint32_t(WAIT_STOPPED));
    ASSERT_GE(FramesUntil([&] { return t->state == TRIAL_THROWING; }, 2000), 0);
    ASSERT_NE(t->numbers[0], nullptr);
    EXPECT_EQ(t->numbers[0]->shown, 6);
    EXPECT_EQ(t->numbers[1]->shown, 12);
    EXPECT_EQ(t->numbers[2]->shown, 345);
    std::vector<int32_t> carried;
    while (t->state == TRIAL_THROWING) {
        const int32_t before = t->orbsThrown;
        Point(100, 100);
        Click();
        Press(BTN_A);
        Frame();
        if (t->orbsThrown != before)
            carried.push_back(t->lastOrb->points);
        ASSERT_NE(t->state, TRIAL_ENDING) << "input read while throwing";
    }
    ASSERT_EQ(carried.size(), 26u);
    for (size_t i = 0; i + 1 < carried.size(); ++i)
        EXPECT_EQ(carried[i], 50);
    EXPECT_EQ(carried.back(), 34);
    EXPECT_EQ(t->thrown, 1284);
    ASSERT_GE(FramesUntil([&] { return t->state == TRIAL_WAITING; }, 200), 0);
    Frames(40);
    EXPECT_EQ(t->numbers[3]->shown, 1284);
    EXPECT_EQ(t->level, 256);
    EXPECT_EQ(CurrentBackground, nullptr);
    Press(BTN_A);
    Frame();
    EXPECT_EQ(t->state, TRIAL_ENDING);
    EXPECT_GE(FramesUntil([] { return CurrentTransition == nullptr; }, 100), 0);
    Frames(2);
    EXPECT_EQ(ScriptWaitState, uint32_t(WAIT_RUNNING));
    EXPECT_EQ(CountOnLayer(LAYER_TOP), 0);
    EXPECT_NE(CurrentBackground, nullptr);
}

// No experience: no orbs, the closing sound at once, the input read.
TEST_F(TrialResultScreen, NoExperienceSkipsTheOrbs) {
    BattleWorld.curExp->total = 0;
    TrialResult* t = Open();
    ASSERT_NE(t, nullptr);
    ASSERT_GE(FramesUntil([&] { return t->state == TRIAL_WAITING; }, 2000), 0);
    EXPECT_EQ(t->orbsThrown, 0);
    EXPECT_EQ(t->thrown, 0);
    EXPECT_EQ(CountOnLayer(LAYER_TOP), 0);
    Click();
    Point(300, 200);
    Frame();
    EXPECT_EQ(t->state, TRIAL_ENDING);
}

}  // namespace
}  // namespace screens_test
