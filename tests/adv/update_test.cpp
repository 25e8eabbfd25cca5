// The adventure's per-frame update: the shake, the whole-screen effects,
// play time, the skip flag, the actions of one frame, the key capture of the
// key assignment, the hover over the system buttons, and the start and end
// of the gallery's scene replay.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "adv/hintobjects.h"
#include "adv_fixture.h"
#include "platform/gfx/fixmath.h"
#include "platform/host/host_input.h"

namespace adv_test {
namespace {

class Update : public AdvFixture {
protected:
    void SetUp() override {
        AdvFixture::SetUp();
        delete AdvScript;  // the update runs no script here
        AdvScript = nullptr;
        Adv_SetWaitState(WAIT_RUNNING);
        Save.scriptIndex = -1;  // no script with read marks
    }
    void Frame() { AdvGame->Update(); }
};

// ---------------------------------------------------------------------------
// Shake.

TEST_F(Update, ATimedShakeFadesOutAndEnds) {
    // Power 8 over 10 frames (time 17), the scene only, pattern 2
    // (horizontal): with the phase at 0 each frame the offset is the
    // amplitude itself.
    AdvScript = new AdvScriptVM();
    Run("push 8\npush 17\npush 1\npush 2\ncmd 56 4\ncmd 4");
    EXPECT_EQ(ScriptWaitState, WAIT_SHAKE);
    EXPECT_EQ(Save.shakePower, 0);  // a timed shake is not restored by a load
    EXPECT_EQ(Save.shakeMode, 0x0Cu);
    std::vector<int32_t> seen;
    for (int i = 0; i < 12; ++i) {
        AdvGame->shakePhase = 320;  // + 40 = 0
        Frame();
        seen.push_back(SceneShake.x);
        EXPECT_EQ(SceneShake.y, 0);
        EXPECT_EQ(UiShake.x, 0);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{8, 7, 6, 5, 4, 4, 3, 2, 1, 0, 0, 0}));
    EXPECT_EQ(AdvGame->shakePower, 0);
    EXPECT_EQ(ScriptWaitState, WAIT_STOPPED);  // the wait ended, the script went on
}

TEST_F(Update, TheShakePhaseMovesOnFromWhereItWas) {
    AdvGame->shakePower = 10;
    AdvGame->shakeMode = 0x2 | 0x18;  // vertical, scene and messages
    AdvGame->shakePhase = 100;
    Frame();
    EXPECT_EQ(AdvGame->shakePhase, 140);
    EXPECT_EQ(SceneShake.x, 0);
    EXPECT_EQ(SceneShake.y, Trig_MulCos(10, 140));
    EXPECT_EQ(UiShake.y, SceneShake.y);
    // A new endless shake keeps the phase; it is recorded for a load.
    AdvScript = new AdvScriptVM();
    Run("push 4\npush 0\npush 0\npush 1\ncmd 57 4");
    EXPECT_EQ(AdvGame->shakeMode, 0x12u);  // (1 << 1) | 0x10
    EXPECT_EQ(Save.shakePower, 4);
    Frame();
    EXPECT_EQ(AdvGame->shakePhase, 180);
    EXPECT_EQ(SceneShake.y, 0);
    EXPECT_EQ(UiShake.y, Trig_MulCos(4, 180));
    // It shakes only in the states that show the scene.
    Adv_SetSystemState(SYS_TITLE);
    Frame();
    EXPECT_EQ(AdvGame->shakePhase, 180);
    EXPECT_EQ(UiShake.y, 0);
}

TEST_F(Update, ShakeWhileSkipping) {
    AdvScript = new AdvScriptVM();
    SkipFlag = 1;
    // Skipped: a timed shake does nothing and does not wait; an endless one
    // starts at once.
    Run("push 8\npush 17\npush 1\npush 0\ncmd 55 4\ncmd 4");
    EXPECT_EQ(AdvGame->shakePower, 0);
    EXPECT_EQ(ScriptWaitState, WAIT_STOPPED);
    Run("push 5\npush 0\npush 1\npush 0\ncmd 55 4");
    EXPECT_EQ(AdvGame->shakePower, 5);
    EXPECT_EQ(Save.shakePower, 5);
    EXPECT_EQ(AdvGame->shakeMode, 0x19u);
}

// ---------------------------------------------------------------------------
// The whole-screen effects.

TEST_F(Update, EffectsMoveLinearlyToTheirTargets) {
    AdvScript = new AdvScriptVM();
    // Wave to 20 over 5 frames at speed 100; zoom 200 % at (100, 50) over
    // 5 frames; brightness 50 % over 5 frames; background to (40, -20).
    Run("push 20\npush 100\npush 9\npush 0\ncmd 58 4\nclear\n"
        "push 200\npush 100\npush 50\npush 1\npush 9\npush 0\ncmd 59 6\nclear\n"
        "push 9\npush 50\npush 0\ncmd 60 3\nclear\n"
        "push 40\npush -20\npush 9\npush 1\ncmd 61 4");
    EXPECT_EQ(ScriptWaitState, WAIT_BG_SCROLL);
    EXPECT_EQ(Save.waveAmp, 20);
    EXPECT_EQ(Save.zoom, 512);
    EXPECT_EQ(Save.zoomX, 100);
    EXPECT_EQ(Save.brightness, 50);
    const ScreenEffect& fx = AdvGame->effect;
    EXPECT_EQ(fx.zoomTo, 512);
    EXPECT_EQ(fx.zoomBlend, 1);
    struct Seen {
        int32_t wave, zoom, zoomX, zoomY, bright, bgX, bgY, phase;
    };
    std::vector<Seen> seen;
    for (int i = 0; i < 6; ++i) {
        Frame();
        seen.push_back({fx.waveAmp, fx.zoom, fx.zoomX, fx.zoomY, fx.bright, AdvGame->bgX,
                        AdvGame->bgY, fx.wavePhase});
    }
    const int32_t wave[] = {4, 8, 12, 16, 20, 20};
    const int32_t zoom[] = {307, 358, 409, 460, 512, 512};
    const int32_t zoomX[] = {276, 232, 188, 144, 100, 100};
    const int32_t bright[] = {90, 80, 70, 60, 50, 50};
    const int32_t bgX[] = {8, 16, 24, 32, 40, 40};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].wave, wave[i]);
        EXPECT_EQ(seen[i].zoom, zoom[i]);
        EXPECT_EQ(seen[i].zoomX, zoomX[i]);
        EXPECT_EQ(seen[i].bright, bright[i]);
        EXPECT_EQ(seen[i].bgX, bgX[i]);
        EXPECT_EQ(seen[i].bgY, -bgX[i] / 2);
        EXPECT_EQ(seen[i].phase, (100 * (i + 1)) % 2880);
    }
    EXPECT_EQ(ScriptWaitState, WAIT_STOPPED);  // the scroll's wait ended
}

TEST_F(Update, EffectsOfNoFramesOrWhileSkippingTakeTheirTargetAtOnce) {
    AdvScript = new AdvScriptVM();
    for (const int skip : {0, 1}) {
        SCOPED_TRACE(skip);
        SkipFlag = skip;
        // Time 1 is 0 frames; while skipping a time of 100 counts for
        // nothing.
        const char* time = skip ? "100" : "1";
        Run(std::string("push 30\npush 8\npush ") + time + "\npush 1\ncmd 58 4\nclear\n" +
            "push 150\npush 10\npush 20\npush 0\npush " + time + "\npush 1\ncmd 59 6\nclear\n" +
            "push " + time + "\npush 70\npush 1\ncmd 60 3\nclear\n" + "push 3\npush 4\npush " +
            time + "\npush 1\ncmd 61 4\ncmd 4");
        // Each command waits; the next frame's test finds it over.
        for (int i = 0; i < 4; ++i)
            AdvGame->UpdateScript();
        const ScreenEffect& fx = AdvGame->effect;
        EXPECT_EQ(fx.waveAmp, 30);
        EXPECT_EQ(fx.zoom, 384);
        EXPECT_EQ(fx.zoomX, 10);
        EXPECT_EQ(fx.zoomY, 20);
        EXPECT_EQ(fx.bright, 70);
        EXPECT_EQ(AdvGame->bgX, 3);
        EXPECT_EQ(AdvGame->bgY, 4);
        // Every wait was over when the script next looked.
        EXPECT_EQ(ScriptWaitState, WAIT_STOPPED);
        AdvGame->ResetGameState();
    }
}

TEST_F(Update, ANegativeTimeDoesNotHangItsWait) {
    AdvScript = new AdvScriptVM();
    Run("push -10\npush 50\npush 1\ncmd 60 3\ncmd 4");
    EXPECT_EQ(AdvGame->effect.bright, 50);
    EXPECT_EQ(ScriptWaitState, WAIT_BRIGHTNESS);
    AdvGame->UpdateScript();
    EXPECT_EQ(ScriptWaitState, WAIT_STOPPED);
}

TEST_F(Update, EffectsRunBetweenTheFarthestValuesAScriptCanGive) {
    // The background goes at once to the least place, then over 5 frames to
    // the greatest: the step is taken on the whole distance, which does not
    // fit in 32 bits.
    AdvScript = new AdvScriptVM();
    Run("push -2147483647\npush 2147483647\npush 1\npush 0\ncmd 61 4\nclear\n"
        "push 2147483647\npush -2147483647\npush 9\npush 0\ncmd 61 4");
    std::vector<int32_t> x, y;
    for (int i = 0; i < 5; ++i) {
        Frame();
        x.push_back(AdvGame->bgX);
        y.push_back(AdvGame->bgY);
    }
    const int64_t distance = int64_t(INT32_MAX) * 2;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(x[i], int32_t(-int64_t(INT32_MAX) + distance * (i + 1) / 5));
        EXPECT_EQ(y[i], -x[i]);
    }
}

TEST_F(Update, AZoomTooLargeForTheScaleIsHeldAtTheLargest) {
    // The scale is the percentage x 256 / 100: past 32 bits it holds at the
    // end of its sign instead of turning into a small zoom (or none).
    AdvScript = new AdvScriptVM();
    const struct {
        const char* percent;
        int32_t scale;
    } cases[] = {
        {"2147483647", INT32_MAX}, {"1073741824", INT32_MAX},  {"838860800", INT32_MAX},
        {"838860799", 2147483645}, {"-2147483648", INT32_MIN}, {"-1", -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        Run(std::string("push ") + c.percent +
            "\npush 0\npush 0\npush 0\npush 0\npush 0\ncmd 59 6");
        EXPECT_EQ(AdvGame->effect.zoomTo, c.scale);
        EXPECT_EQ(Save.zoom, c.scale);
    }
}

// ---------------------------------------------------------------------------
// Play time.

TEST_F(Update, SixtyTwoUpdatesMakeASecond) {
    Config.playHours = 2;
    Config.playMinutes = 59;
    Config.playSeconds = 58;
    Config.playFrames = 0;
    for (int i = 0; i < 61; ++i)
        Frame();
    EXPECT_EQ(Config.playSeconds, 58);
    EXPECT_EQ(Config.playFrames, 61);
    Frame();
    EXPECT_EQ(Config.playSeconds, 59);
    EXPECT_EQ(Config.playFrames, 0);
    for (int i = 0; i < 62; ++i)
        Frame();
    EXPECT_EQ(Config.playHours, 3);
    EXPECT_EQ(Config.playMinutes, 0);
    EXPECT_EQ(Config.playSeconds, 0);
}

// Counters of a damaged Config.dat: one at or past its limit rolls over at
// the next tick like one just below it (never stepped past the integers);
// the hours stop at the largest count.
TEST_F(Update, PlayTimeCountersOfAnyValueRollOver) {
    struct Case {
        const char* name;
        int32_t hours, minutes, seconds, frames;  // stored
        int32_t h, m, s, f;                       // after one update
    };
    const Case cases[] = {
        {"frames INT32_MAX", 0, 0, 0, INT32_MAX, 0, 0, 1, 0},
        {"frames 1 << 30", 0, 0, 0, 1 << 30, 0, 0, 1, 0},
        {"seconds INT32_MAX", 0, 0, INT32_MAX, 61, 0, 1, 0, 0},
        {"minutes INT32_MAX", 0, INT32_MAX, 59, 61, 1, 0, 0, 0},
        {"hours INT32_MAX", INT32_MAX, 59, 59, 61, INT32_MAX, 0, 0, 0},
        {"hours INT32_MAX - 1", INT32_MAX - 1, 59, 59, 61, INT32_MAX, 0, 0, 0},
        {"frames -1 count up", 0, 0, 0, -1, 0, 0, 0, 0},
        {"frames INT32_MIN count up", 5, 6, 7, INT32_MIN, 5, 6, 7, INT32_MIN + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Config.playHours = c.hours;
        Config.playMinutes = c.minutes;
        Config.playSeconds = c.seconds;
        Config.playFrames = c.frames;
        Frame();
        EXPECT_EQ(Config.playHours, c.h);
        EXPECT_EQ(Config.playMinutes, c.m);
        EXPECT_EQ(Config.playSeconds, c.s);
        EXPECT_EQ(Config.playFrames, c.f);
    }
}

// ---------------------------------------------------------------------------
// The skip flag and the actions.

constexpr uint8_t kDown = 0x80;

struct SkipCase {
    const char* name;
    std::function<void()> setUp;
    int skip;
};

const SkipCase kSkips[] = {
    {"nothing held", [] {}, 0},
    {"skip mode", [] { Adv_SetSystemState(SYS_SKIP); }, 1},
    {"Ctrl just pressed", [] { DiDevices.keys[0x1D] = kDown; }, 1},
    {"the right Ctrl", [] { DiDevices.keys[0x9D] = kDown; }, 1},
    {"Ctrl in auto mode",
     [] {
         Adv_SetSystemState(SYS_AUTO);
         DiDevices.keys[0x1D] = kDown;
     },
     1},
    {"Ctrl on the title",
     [] {
         Adv_SetSystemState(SYS_TITLE);
         DiDevices.keys[0x1D] = kDown;
     },
     0},
    {"Shift is auto mode, not skip", [] { DiDevices.keys[0x2A] = kDown; }, 0},
    {"C pressed (entry 4)", [] { GameInput.pressed = GameInput.held = BTN_C; }, 1},
    {"B pressed (entry 1)", [] { GameInput.pressed = GameInput.held = BTN_B; }, 0},
    {"a middle click inside the window (entry 4)",
     [] {
         std::string error;
         Host_InputApply("mouse 5 5", &error);
         Host_InputApply("mouse down middle", &error);
     },
     1},
    {"a middle click outside the window",
     [] {
         std::string error;
         Host_InputApply("mouse 700 5", &error);
         Host_InputApply("mouse down middle", &error);
     },
     0},
    {"unread text with the read-only option",
     [] {
         Save.scriptIndex = 0;
         Save.scriptLabel = 0;
         Save.commandCount = 3;
         Config.ReadMarks[0][0] = 3;
         Config.optSkipReadOnly = 1;
         DiDevices.keys[0x1D] = kDown;
     },
     0},
    {"read text with the read-only option",
     [] {
         Save.scriptIndex = 0;
         Save.scriptLabel = 0;
         Save.commandCount = 2;
         Config.ReadMarks[0][0] = 3;
         Config.optSkipReadOnly = 1;
         DiDevices.keys[0x1D] = kDown;
     },
     1},
    {"unread text without the option",
     [] {
         Save.scriptIndex = 0;
         Save.commandCount = 3;
         Config.ReadMarks[0][0] = 3;
         Config.optSkipReadOnly = 0;
         DiDevices.keys[0x1D] = kDown;
     },
     1},
    {"a choice is up",
     [] {
         CurrentChoiceList = Adv_AddObject(new FakeScreen(SCREEN_CHOICE_LIST), nullptr);
         DiDevices.keys[0x1D] = kDown;
     },
     0},
    {"a map selection is up",
     [] {
         CurrentSelectMap = Adv_AddObject(new FakeScreen(SCREEN_SELECT_MAP), nullptr);
         Adv_SetSystemState(SYS_SKIP);
     },
     0},
    {"scene replay",
     [] {
         Save.GameVars[37] = 1;
         Adv_SetSystemState(SYS_SKIP);
     },
     0},
    {"game variable 39",
     [] {
         Save.GameVars[39] = 2;
         DiDevices.keys[0x1D] = kDown;
     },
     0},
};

TEST_F(Update, SkipFlagRules) {
    for (const SkipCase& c : kSkips) {
        SCOPED_TRACE(c.name);
        c.setUp();
        Frame();
        EXPECT_EQ(SkipFlag, c.skip);
        // Back to nothing.
        ObjManager->FlushPending();
        ObjManager->KillAll();
        std::memset(DiDevices.keys, 0, sizeof DiDevices.keys);
        std::memset(&GameInput, 0, sizeof GameInput);
        Cfg_SetDefaults(&Config);
        AdvGame->ResetGameState();
        Save.scriptIndex = -1;
        Adv_SetSystemState(SYS_NORMAL);
        std::string error;
        Host_InputApply("mouse up middle", &error);
        Frame();  // the Ctrl counter and the mouse back to nothing
    }
}

TEST_F(Update, HoldingCtrlSkipsOnlyWhileItIsHeld) {
    std::vector<int> skips;
    std::vector<int> counters;
    for (int i = 0; i < 4; ++i) {
        DiDevices.keys[0x1D] = i < 3 ? kDown : 0;
        Frame();
        skips.push_back(SkipFlag);
        counters.push_back(AdvGame->ctrlHeld);
    }
    EXPECT_EQ(skips, (std::vector<int>{1, 1, 1, 0}));
    EXPECT_EQ(counters, (std::vector<int>{1, 2, 3, 0}));
    // With Ctrl set to auto mode, holding it keeps nothing alive.
    Config.actions[4] = ACTION_AUTO;
    DiDevices.keys[0x1D] = kDown;
    Frame();
    EXPECT_EQ(AdvGame->frameActions, ACTION_AUTO);
    Frame();
    EXPECT_EQ(AdvGame->frameActions, 0u);
}

TEST_F(Update, TheFirstInputPresentGivesTheActions) {
    // B pressed (entry 2: hide) and Shift just pressed (entry 5: auto):
    // B comes first.
    GameInput.pressed = GameInput.held = BTN_B;
    DiDevices.keys[0x2A] = kDown;
    Frame();
    EXPECT_EQ(AdvGame->frameActions, ACTION_HIDE_WINDOW);
    // Only Shift.
    std::memset(&GameInput, 0, sizeof GameInput);
    DiDevices.keys[0x2A] = 0;
    Frame();
    DiDevices.keys[0x36] = kDown;
    Frame();
    EXPECT_EQ(AdvGame->frameActions, ACTION_AUTO);
}

TEST_F(Update, ActionsEnterTheSystemStates) {
    // Hiding the window (B) and auto mode (Shift) are entered and use the
    // input. (The quick-bar actions act while the script waits on a
    // message.)
    Adv_SetWaitState(WAIT_MESSAGE);
    GameInput.pressed = GameInput.held = BTN_B;
    Frame();
    EXPECT_EQ(SystemState, SYS_WINDOW_HIDDEN);
    EXPECT_EQ(InputConsumed, 1);
    Adv_SetSystemState(SYS_NORMAL);
    std::memset(&GameInput, 0, sizeof GameInput);
    AdvGame->autoCounter = 7;
    DiDevices.keys[0x2A] = kDown;
    Frame();
    EXPECT_EQ(SystemState, SYS_AUTO);
    EXPECT_EQ(InputConsumed, 1);
    EXPECT_EQ(AdvGame->autoCounter, 0);
    // Shift held on is no new action: auto mode stays.
    Frame();
    EXPECT_EQ(SystemState, SYS_AUTO);
}

TEST_F(Update, ThePointerRestsAfterIdleFramesOfAutoModeAndWhileKeysAreHeld) {
    Adv_SetSystemState(SYS_AUTO);
    for (int i = 0; i < 299; ++i)
        Frame();
    EXPECT_EQ(AdvGame->cursorVisible, 1);
    Frame();
    EXPECT_EQ(AdvGame->cursorVisible, 0);
    AdvGame->wheelStep = 0;
    WheelDelta = 120;  // the wheel wakes it
    Frame();
    EXPECT_EQ(AdvGame->cursorVisible, 1);
    EXPECT_EQ(AdvGame->idleFrames, 0);
    Adv_SetSystemState(SYS_NORMAL);
    GameInput.held = BTN_LEFT;
    Frame();
    EXPECT_EQ(AdvGame->cursorVisible, 0);
    EXPECT_EQ(WheelDelta, 0);
}

// ---------------------------------------------------------------------------
// The key assignment's capture.

TEST_F(Update, KeyCaptureSwapsWithTheButtonThatHadTheKey) {
    uint16_t* keys = &Config.keyMap[8];  // A, B, C
    keys[0] = 0x2C;                      // Z
    keys[1] = 0x2D;                      // X
    keys[2] = 0x2E;                      // C
    AdvGame->captureId = 50;             // key A
    AdvGame->captureState = 1;
    // It waits for A, B and C to be released first.
    GameInput.held = BTN_A;
    Frame();
    EXPECT_EQ(AdvGame->captureState, 1);
    GameInput.held = 0;
    Frame();
    EXPECT_EQ(AdvGame->captureState, 2);
    // Keys without a name are not taken: Enter (0x1C), the cursor up key.
    DiDevices.keys[0x1C] = kDown;
    DiDevices.keys[0xC8] = kDown;
    Frame();
    EXPECT_EQ(AdvGame->captureState, 2);
    EXPECT_EQ(keys[0], 0x2C);
    // X, which B has: A gets X and B gets Z.
    DiDevices.keys[0x2D] = kDown;
    Frame();
    EXPECT_EQ(keys[0], 0x2D);
    EXPECT_EQ(keys[1], 0x2C);
    EXPECT_EQ(keys[2], 0x2E);
    EXPECT_EQ(GameInput.keyMap[8], 0x2D);
    EXPECT_EQ(GameInput.keyMap[9], 0x2C);
    EXPECT_EQ(AdvGame->captureState, 3);
    EXPECT_EQ(InputConsumed, 1);
    std::memset(DiDevices.keys, 0, sizeof DiDevices.keys);
    Frame();
    EXPECT_EQ(AdvGame->captureState, 0);
}

TEST_F(Update, KeyCaptureIsCancelledByEscOrARightClick) {
    Config.keyMap[9] = 0x2D;
    AdvGame->captureId = 51;
    AdvGame->captureState = 2;
    DiDevices.keys[0x01] = kDown;  // Esc (it has no name either)
    Frame();
    EXPECT_EQ(AdvGame->captureState, 3);
    EXPECT_EQ(Config.keyMap[9], 0x2D);
}

TEST_F(Update, KeyNames) {
    EXPECT_STREQ(KeyNames[0x2C], "Ｚ");
    EXPECT_STREQ(KeyNames[0xD1], "ＰＡＧＥ　ＤＯＷＮ");
    EXPECT_STREQ(KeyNames[0x2B], "バックスラッシュ");
    int named = 0;
    for (int code = 0; code < 256; ++code)
        named += KeyNames[code][0] != '\0';
    EXPECT_EQ(named, 65);
    for (int code : {0x01, 0x1C, 0x1D, 0x2A, 0x3B, 0xC8, 0xCB})
        EXPECT_EQ(KeyNames[code][0], '\0') << code;
}

// ---------------------------------------------------------------------------
// The hover over the system buttons.

// A button whose picture is the rectangle it was given.
class FakeButton : public ScreenObject {
public:
    FakeButton(int32_t x0, int32_t y0, int32_t w, int32_t h) : w_(w), h_(h) {
        x = x0;
        y = y0;
    }
    bool HitTestPixel(int32_t px, int32_t py) override {
        return px >= x && px < x + w_ && py >= y && py < y + h_;
    }
    void PointerEnter() override { Log().calls.push_back("enter " + std::to_string(x)); }
    void PointerLeave() override { Log().calls.push_back("leave " + std::to_string(x)); }
    int32_t w_, h_;
};

TEST_F(Update, TheFirstButtonUnderThePointerThatTheStatesAdmitIsHovered) {
    // Button 23 (a menu button: states 0x2041) and the scroll bar (0: states
    // 0xE42041), one over the other.
    auto* menu = new FakeButton(100, 100, 50, 20);
    auto* bar = new FakeButton(110, 100, 50, 20);
    Adv_AddObject(menu, nullptr);
    Adv_AddObject(bar, nullptr);
    menu->SetPos(100, 100);
    bar->SetPos(110, 100);
    UiSlots[23] = menu;
    UiSlots[0] = bar;
    Adv_SetWaitState(WAIT_MESSAGE);
    const ConfigBlock before = Config;
    // The pointer comes from the host: move it there.
    std::string error;
    ASSERT_EQ(Host_InputApply("mouse 120 105", &error), 1) << error;
    Frame();
    EXPECT_EQ(AdvGame->hovered, bar);  // id 0 comes first
    // A scroll bar sets no focus group.
    EXPECT_EQ(std::memcmp(Config.menuFocus, before.menuFocus, sizeof Config.menuFocus), 0);
    ASSERT_EQ(Host_InputApply("mouse 105 105", &error), 1) << error;
    Frame();
    EXPECT_EQ(AdvGame->hovered, menu);
    EXPECT_EQ(Config.menuFocus[2], 23);
    // The menu button's hint at (x + w / 2, 440).
    auto* hint = dynamic_cast<HintBalloon*>(CurrentHint);
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->x, 100);
    EXPECT_EQ(hint->y, 440);
    // A state the button does not admit: nothing is hovered.
    Adv_SetSystemState(SYS_TITLE);
    Frame();
    EXPECT_EQ(AdvGame->hovered, nullptr);
    EXPECT_EQ(Log().calls,
              (std::vector<std::string>{"enter 110", "leave 110", "enter 100", "leave 100"}));
    // A button object that goes is forgotten.
    Adv_SetSystemState(SYS_NORMAL);
    Frame();
    EXPECT_EQ(AdvGame->hovered, menu);
    menu->Kill();
    ObjManager->DeleteDead();
    EXPECT_EQ(AdvGame->hovered, nullptr);
    EXPECT_EQ(UiSlots[23], nullptr);
}

TEST_F(Update, TheMouseIsInTheWindowOnlyWithTheFocus) {
    std::string error;
    ASSERT_EQ(Host_InputApply("mouse 10 10", &error), 1) << error;
    ASSERT_EQ(Host_InputApply("focus 0", &error), 1) << error;
    EXPECT_FALSE(Adv_IsMouseInWindow());
    ASSERT_EQ(Host_InputApply("focus 1", &error), 1) << error;
    EXPECT_TRUE(Adv_IsMouseInWindow());
}

// ---------------------------------------------------------------------------
// The scene replay of the gallery: it starts once the gallery has gone and
// ends on a click.

// The gallery while it fades out (current until it is deleted).
class FakeGallery : public ExtraModeBase {
public:
    void Init(const ObjectParams*) override { CurrentExtraMode = this; }
    void Release() override { CurrentExtraMode = nullptr; }
    void OpenTab(uint32_t) override {}
    void SyncPage() override {}
};

TEST_F(Update, AChosenSceneIsReplayedOnceTheGalleryHasGone) {
    struct Case {
        const char* name;
        bool title, gallery, transition;
        int32_t scene;
        bool starts;
    };
    const Case cases[] = {
        {"the gallery still fading", true, true, false, 4, false},
        {"a transition running", true, false, true, 4, false},
        {"no title", false, false, false, 4, false},
        {"no scene chosen", true, false, false, -1, false},
        {"the gallery gone", true, false, false, 4, true},
        {"scene 0", true, false, false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdvScript = new AdvScriptVM();
        PutScript("Test.bin", ":0\ncmd 4\nend\n:2\ncmd 17\nend\n:3\nend");
        AdvGame->LoadScript("Test.bin", 0);
        Adv_SetWaitState(WAIT_MESSAGE);
        Adv_SetSystemState(SYS_TITLE);
        Save.GameVars[37] = 0;
        ReplayScene = c.scene;
        ScreenObject* title =
            c.title ? Adv_AddObject(new FakeScreen(SCREEN_TITLE), nullptr) : nullptr;
        ScreenObject* gallery = c.gallery ? Adv_AddObject(new FakeGallery, nullptr) : nullptr;
        const ObjectParams fade = [] {
            ObjectParams p;
            p.w[9] = 100;
            return p;
        }();
        if (c.transition)
            Adv_AddObject(new FakeScreen(SCREEN_FADE_TRANSITION), &fade);
        Mark();
        AdvGame->UpdateSystemState();
        if (c.starts) {
            EXPECT_EQ(Save.GameVars[37], c.scene + 1);
            EXPECT_EQ(Save.scriptLabel, 2);
            EXPECT_EQ(SystemState, SYS_NORMAL);
            EXPECT_EQ(ScriptWaitState, WAIT_RUNNING);
            EXPECT_EQ(Trace({"replay"}),
                      std::vector<std::string>{"replay start " + std::to_string(c.scene)});
            AdvGame->UpdateScript();
            EXPECT_EQ(Trace({"cmd"}), std::vector<std::string>{"cmd 17"}) << "label 2 plays";
        } else {
            EXPECT_EQ(Save.GameVars[37], 0);
            EXPECT_EQ(Save.scriptLabel, 0);
            EXPECT_EQ(SystemState, SYS_TITLE);
            EXPECT_EQ(ScriptWaitState, WAIT_MESSAGE);
        }
        EXPECT_EQ(ReplayScene, c.scene) << "cleared only by the scene reset";
        EXPECT_EQ(CurrentTitle, title);
        for (ScreenObject* obj : {title, gallery, CurrentTransition})
            if (obj)
                obj->Kill();
        ObjManager->FlushPending();
        ObjManager->DeleteDead();
        delete AdvScript;
        AdvScript = nullptr;
    }
    ReplayScene = -1;
    Save.GameVars[37] = 0;
}

// A script without label 2 cannot replay a scene: a debug line, the title
// comes back (the replay index cleared) and the script stays where it was.
TEST_F(Update, WithoutLabel2NoSceneIsReplayed) {
    AdvScript = new AdvScriptVM();
    PutScript("Test.bin", ":0\ncmd 4\nend\n:3\nend");
    AdvGame->LoadScript("Test.bin", 0);
    Adv_SetWaitState(WAIT_MESSAGE);
    Adv_SetSystemState(SYS_TITLE);
    ScreenObject* title = Adv_AddObject(new FakeScreen(SCREEN_TITLE), nullptr);
    ReplayScene = 1;
    Mark();
    AdvGame->UpdateSystemState();
    EXPECT_EQ(ReplayScene, -1);
    EXPECT_EQ(Save.GameVars[37], 0);
    EXPECT_EQ(SystemState, SYS_TITLE);
    EXPECT_EQ(ScriptWaitState, WAIT_MESSAGE);
    EXPECT_TRUE(AdvScript->IsRunnable()) << "the script is not stopped";
    EXPECT_TRUE(TraceHas("debug scene replay 1: the script has no label 2; the title comes back"));
    EXPECT_TRUE(Trace({"replay"}).empty());
    title->Kill();
}

TEST_F(Update, AClickEndsTheSceneReplay) {
    AdvScript = new AdvScriptVM();
    PutScript("Test.bin", "labels 4\n:0\ncmd 4\n:3\ncmd 17");
    AdvGame->LoadScript("Test.bin", 0);
    Adv_AddObject(new FakeScreen(SCREEN_CINEMA_BARS), nullptr);
    PictureSlots[9] = ObjManager->Pending().back();
    // The title waits behind the scene.
    Adv_AddObject(new FakeScreen(SCREEN_TITLE), nullptr);
    ReplayScene = 0;
    Save.GameVars[37] = 1;
    Adv_SetWaitState(WAIT_MESSAGE);
    GameInput.pressed = BTN_A;
    Mark();
    Frame();
    EXPECT_EQ(Save.scriptLabel, 3);
    EXPECT_EQ(PictureSlots[9], nullptr);
    EXPECT_EQ(Log().calls, std::vector<std::string>{"Close 16"});
    EXPECT_EQ(CurrentTitle, nullptr) << "the scene reset kills the title";
    EXPECT_EQ(ReplayScene, -1);
    EXPECT_EQ(Trace({"replay"}), std::vector<std::string>{"replay end"});
    // The scene reset's fade to black: the script goes on at label 3 once
    // it has run.
    ASSERT_NE(CurrentTransition, nullptr);
    EXPECT_EQ(ScriptWaitState, WAIT_TRANSITION);
    GameInput.pressed = 0;
    for (int i = 0; i < 40 && ScriptWaitState == WAIT_TRANSITION; ++i)
        Frame();
    EXPECT_EQ(ScriptWaitState, WAIT_STOPPED);
    EXPECT_EQ(Trace({"cmd"}), std::vector<std::string>{"cmd 17"});
}

}  // namespace
}  // namespace adv_test
