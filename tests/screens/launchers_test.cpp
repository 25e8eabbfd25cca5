// The transitions as the script commands start them through the adventure's
// launchers: a fade to black, the scene changed behind the fill, a fade or a
// brightness ramp from black, and the waits of the script.
#include <vector>

#include "adv/scriptvm.h"
#include "screens/background.h"
#include "screens/transition.h"
#include "tests/screens/screens_fixture.h"

namespace {

using namespace screens_test;

class Launchers : public ScreensTest {
protected:
    // Runs a host command with integer arguments, as the script machine does.
    void Command(int32_t command, std::initializer_list<int32_t> values) {
        std::vector<ScriptValue> args(values.size());
        size_t i = 0;
        for (int32_t v : values)
            args[i++].value = v;
        game_.ExecCommand(command, args.data(), int32_t(args.size()));
    }

    // Frames until the script's transition wait ends (at most limit); the
    // number of frames it took.
    int32_t RunUntilResumed(Shell& shell, int32_t limit = 400) {
        for (int32_t i = 0; i < limit; ++i) {
            bool resumed = false;
            shell.script = [&](int32_t) {
                if (ScriptWaitState == WAIT_TRANSITION && !CurrentTransition) {
                    Adv_SetWaitState(WAIT_RUNNING);
                    resumed = true;
                }
            };
            shell.Frame();
            if (resumed)
                return i + 1;
        }
        return -1;
    }
};

TEST_F(Launchers, FadeOutChangeFadeIn) {
    const Picture first = Pattern(kW, kH, 31);
    const Picture second = Pattern(kW, kH, 32);
    ShowBackground(first);
    Adv_SetWaitState(WAIT_RUNNING);
    Shell shell;

    // Command 29: a fade to black of 10 / 100 s (6 frames) with the wait.
    Command(29, {10, 0});
    EXPECT_EQ(ScriptWaitState, WAIT_TRANSITION);
    ASSERT_NE(CurrentTransition, nullptr);
    shell.Update();  // the rest of the launch frame's update
    // Launched in frame N: resumed in the update of N + d + 1.
    EXPECT_EQ(RunUntilResumed(shell), 7);
    EXPECT_EQ(Save.screenFill, 1);
    EXPECT_EQ(Save.fillColour, UiColours[0]);

    // The scene changes unseen behind the fill.
    RemoveBackground();
    ShowBackground(second);
    shell.Frame();
    EXPECT_TRUE(MatchesModel(Screen(), [](int, int) { return uint16_t(0); }));

    // Command 28: the fill goes off, the new scene comes in.
    Command(28, {10, 0});
    EXPECT_EQ(Save.screenFill, 0);
    EXPECT_EQ(CurrentBackground->revealed, 1);
    shell.Update();
    EXPECT_EQ(RunUntilResumed(shell), 7);
    shell.Frame();
    EXPECT_TRUE(MatchesModel(Screen(), [&](int x, int y) { return second.At(x, y); }));

    // With the no-wait flag the script goes on at once.
    Command(29, {10, 1});
    EXPECT_EQ(ScriptWaitState, WAIT_RUNNING);
    EXPECT_NE(CurrentTransition, nullptr);
}

// Command 40 after a fade to black: the fill goes off and the ramp runs
// from level 0 to the new level; the back buffer shows its first frame at
// once; at the end the picture itself is at the new level.
TEST_F(Launchers, BrightnessRampFromBlack) {
    const Picture scene = Pattern(kW, kH, 33);
    ShowBackground(scene);
    Adv_SetWaitState(WAIT_RUNNING);
    Shell shell;
    Command(29, {1, 1});  // at once
    shell.Update();
    shell.Frame();
    shell.Frame();
    ASSERT_EQ(CurrentTransition, nullptr);
    ASSERT_EQ(Save.screenFill, 1);

    // 50 / 100 s = 30 frames to level 50.
    Command(40, {50, 50, 0});
    auto* ramp = dynamic_cast<FadeTransition*>(CurrentTransition);
    ASSERT_NE(ramp, nullptr);
    EXPECT_EQ(Save.screenFill, 0);
    EXPECT_EQ(ramp->fromLevel, 0);
    EXPECT_EQ(ramp->toLevel, 50);
    EXPECT_EQ(Save.bgLevel, 50);
    // The snapshot is the picture unchanged; the screen the ramp at 0.
    EXPECT_TRUE(
        MatchesModel(ReadImage(ramp->snapshot), [&](int x, int y) { return scene.At(x, y); }));
    EXPECT_TRUE(MatchesModel(Screen(), [](int, int) { return uint16_t(0); }));

    // Half way (level 25: mode 5 at 64).
    shell.Update();
    while (ramp->counter < 14)
        shell.Frame();
    shell.Frame();
    ASSERT_EQ(ramp->counter, 15);
    EXPECT_TRUE(MatchesModel(Screen(), [&](int x, int y) { return Darken(scene.At(x, y), 8); }));

    EXPECT_GT(RunUntilResumed(shell), 0);
    shell.Frame();
    EXPECT_EQ(Save.screenFill, 0);
    EXPECT_TRUE(MatchesModel(Screen(), [&](int x, int y) { return Darken(scene.At(x, y), 16); }));
}

}  // namespace
