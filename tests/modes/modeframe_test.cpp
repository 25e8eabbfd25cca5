// The frame rule of the battle modes: handlers run while they return 1, the
// frame is counted and drawn by the mode's kind after a 0, and a 2 leaves
// at once; a held screen capture freezes a fighting mode.
#include "modes/modeframe.h"

#include <gtest/gtest.h>

#include <deque>

#include "modes/modes.h"
#include "tests/modes/modes_fixture.h"

namespace {

int BattleFrames = 0;
int TaskFrames = 0;

// A mode whose handlers give the results listed, one per call, and move to
// the next state on each 1.
class ScriptedMode : public BattleModeObject {
public:
    ScriptedMode(ModeFrameKind kind) : BattleModeObject(GM_TRIAL_SOLO, kind) {}
    // The game's own object comes back.
    ~ScriptedMode() override { Mode_Set(GM_TRIAL_SOLO, &TrialSolo); }

    void Start() { Begin(); }
    std::deque<int> results;
    int calls = 0;
    int repeat = -1;  // given for every call once the list is used up

protected:
    int RunState() override {
        ++calls;
        int r = repeat;
        if (!results.empty()) {
            r = results.front();
            results.pop_front();
        }
        if (r == 1)
            ++state;
        return r;
    }
};

class ModeFrame : public modes_test::ModesTest {
protected:
    void SetUp() override {
        ModesTest::SetUp();
        BattleFrames = TaskFrames = 0;
        saved_ = Mode_Runners;
        Mode_Runners = {[] { ++BattleFrames; }, [] { ++TaskFrames; }};
    }
    void TearDown() override {
        Mode_Runners = saved_;
        ModesTest::TearDown();
    }
    ModeFrameRunners saved_{};
};

}  // namespace

TEST_F(ModeFrame, HandlersRunWhileTheyChangeStateThenOneFrameIsDrawn) {
    struct Case {
        const char* name;
        ModeFrameKind kind;
        std::deque<int> results;
        int calls, result, frames, battle, tasks;
    } cases[] = {
        {"1, 1, 1, 0: four handlers, one battle frame",
         MODEFRAME_FIGHTING,
         {1, 1, 1, 0},
         4,
         0,
         1,
         1,
         0},
        {"a screen mode runs the task frame", MODEFRAME_SCREEN, {1, 0}, 2, 0, 1, 0, 1},
        {"2 leaves: nothing counted or drawn", MODEFRAME_FIGHTING, {1, 2}, 2, 2, 0, 0, 0},
    };
    for (const Case& c : cases) {
        ScriptedMode mode(c.kind);
        mode.Start();
        mode.results = c.results;
        BattleFrames = TaskFrames = 0;
        EXPECT_EQ(mode.Frame(), c.result) << c.name;
        EXPECT_EQ(mode.calls, c.calls) << c.name;
        EXPECT_EQ(mode.frames, uint32_t(c.frames)) << c.name;
        EXPECT_EQ(BattleFrames, c.battle) << c.name;
        EXPECT_EQ(TaskFrames, c.tasks) << c.name;
    }
}

TEST_F(ModeFrame, EndlessStateChangesEndTheFrameAfterSixtyFourPasses) {
    ScriptedMode mode(MODEFRAME_FIGHTING);
    mode.Start();
    mode.repeat = 1;
    EXPECT_EQ(mode.Frame(), 0);
    EXPECT_EQ(mode.calls, MODE_MAX_PASSES + 1);
    EXPECT_EQ(mode.frames, 1u);
    EXPECT_EQ(BattleFrames, 1);
}

TEST_F(ModeFrame, AHeldCaptureFreezesAFightingMode) {
    ScriptedMode mode(MODEFRAME_FIGHTING);
    mode.Start();
    mode.repeat = 0;
    ScreenCapture.Capture();
    ASSERT_NE(ScreenCapture.GetTask(), nullptr);
    mode.Frame();
    EXPECT_EQ(BattleFrames, 0);
    EXPECT_EQ(TaskFrames, 1);
    // Released: the battle runs again.
    ScreenCapture.Release();
    mode.Frame();
    EXPECT_EQ(BattleFrames, 1);
    EXPECT_EQ(mode.frames, 2u);
}

TEST_F(ModeFrame, TheStartAndEachStateChangeAreTraced) {
    ScriptedMode mode(MODEFRAME_SCREEN);
    mode.Start();
    EXPECT_EQ(GameMode, GM_TRIAL_SOLO);
    mode.results = {1, 1, 0};
    mode.Frame();
    std::vector<std::string> states;
    for (const std::string& line : Trace(" mode 20 state "))
        states.push_back(line.substr(line.find("state ") + 6));
    EXPECT_EQ(states, (std::vector<std::string>{"0", "1", "2"}));
}
