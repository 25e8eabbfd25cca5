// The devices over SDL (its "dummy" video driver, no display needed): key
// events by scancode, the mouse in the picture's coordinates in a scaled
// window, joysticks plugged in and out (SDL's virtual joysticks), focus.
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/host/host.h"
#include "platform/host/host_input.h"
#include "platform/input/input.h"
#include "tests/platform/host/host_test_util.h"
#include "tests/support/host_messages.h"

using hosttest::ScopedEnv;

namespace {

intptr_t Proc(HostWindow*, uint32_t, uintptr_t, intptr_t) {
    return 0;
}

class SdlInput : public ::testing::Test {
protected:
    ScopedEnv driver{"SDL_VIDEODRIVER", "dummy"};
    // The dummy driver's window never has the focus, and SDL keeps joystick
    // states still for a program without it.
    ScopedEnv background{"SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1"};
    HostWindow* w = nullptr;
    SDL_Window* sdl = nullptr;
    InputState state{};

    void SetUp() override {
        HostOptions o;
        o.headless = false;
        ASSERT_EQ(Host_Init(o), 1);
        w = Host_CreateWindow("Tessaline ", "Tessaline", Proc);
        ASSERT_NE(w, nullptr);
        for (Uint32 id = 1; id < 64 && !sdl; id++)
            sdl = SDL_GetWindowFromID(id);
        ASSERT_NE(sdl, nullptr);
        ASSERT_EQ(Di_Create(w, nullptr), 1);
        Inp_Init(&state, nullptr, nullptr);
        Drain();
    }
    void TearDown() override {
        Di_Release();
        Host_Quit();
    }
    // Lets the host take SDL's events and drops the messages they gave.
    void Drain() { TakeMessages(); }
    void Push(SDL_Event e) {
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        Drain();
    }
    void Key(SDL_Scancode sc, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = SDL_GetWindowID(sdl);
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = sc;
        Push(e);
    }
    void Focus(bool on) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(sdl);
        e.window.event = on ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        Push(e);
    }
};

TEST_F(SdlInput, KeysByScancode) {
    Key(SDL_SCANCODE_KP_1, true);
    Inp_Poll(&state, 1, INP_NO_MASK);
    EXPECT_EQ(state.held, 0x6);
    Key(SDL_SCANCODE_UP, true);  // not in the default map
    Key(SDL_SCANCODE_Z, true);
    Inp_Poll(&state, 1, INP_NO_MASK);
    EXPECT_EQ(state.held, 0x16);
    EXPECT_EQ(Di_KeyDown(0xC8), 1);
    Key(SDL_SCANCODE_KP_1, false);
    Inp_Poll(&state, 1, INP_NO_MASK);
    EXPECT_EQ(state.held, 0x10);
    Focus(false);
    Inp_Poll(&state, 1, INP_NO_MASK);
    EXPECT_EQ(state.held, 0);
    EXPECT_EQ(Di_KeyDown(0xC8), 0);
}

// SDL moves the events of the window into the picture's 640 x 480, for a
// scaled window and for the letterbox around the picture.
TEST_F(SdlInput, MouseInPictureCoordinates) {
    struct Row {
        int windowW, windowH, x, y, pictureX, pictureY;
    };
    const Row rows[] = {
        {640, 480, 100, 50, 100, 50},      // one to one
        {1280, 960, 640, 480, 320, 240},   // twice the size
        {1280, 960, 1279, 0, 639, 0},      //
        {1280, 1200, 640, 600, 320, 240},  // bars above and below
        {1280, 1200, 0, 0, 0, -60},        // on the bar: outside the picture
        {2000, 960, 1000, 480, 320, 240},  // bars left and right
        {2000, 960, 360, 0, 0, 0},         // the picture's corner
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.windowW) + "x" + std::to_string(r.windowH));
        Host_SetWindowPos(w, 0, 0, r.windowW, r.windowH);
        Drain();
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(sdl);
        e.motion.x = r.x;
        e.motion.y = r.y;
        Push(e);
        Mouse_Update();
        int32_t x = 0, y = 0;
        Mouse_Get(&x, &y, nullptr);
        EXPECT_EQ(x, r.pictureX);
        EXPECT_EQ(y, r.pictureY);
    }
}

TEST_F(SdlInput, MouseButtonsAsReported) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = SDL_GetWindowID(sdl);
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.state = SDL_PRESSED;
    Push(e);
    Mouse_Update();
    uint32_t b = 0;
    Mouse_Get(nullptr, nullptr, &b);
    EXPECT_EQ(b, 0xAu);  // right held, right pressed now
    Focus(false);        // the release may go elsewhere
    Mouse_Update();
    Mouse_Get(nullptr, nullptr, &b);
    EXPECT_EQ(b, 0u);
}

TEST_F(SdlInput, JoysticksComeAndGo) {
    EXPECT_EQ(Host_JoystickCount(), 0);
    Inp_Poll(&state, 1, INP_NO_MASK);
    EXPECT_EQ(Di_GetJoystick(0, nullptr, nullptr, nullptr), 0);

    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 40, 0);
    if (device < 0)
        GTEST_SKIP() << "no virtual joysticks: " << SDL_GetError();
    Drain();
    ASSERT_EQ(Host_JoystickCount(), 1);
    SDL_Joystick* j = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
    ASSERT_NE(j, nullptr);
    SDL_JoystickSetVirtualAxis(j, 0, -32768);
    SDL_JoystickSetVirtualAxis(j, 1, 32767);
    SDL_JoystickSetVirtualButton(j, 1, 1);
    SDL_JoystickSetVirtualButton(j, 31, 1);
    SDL_JoystickSetVirtualButton(j, 32, 1);  // beyond the 32 read
    Drain();
    Inp_Poll(&state, 1, INP_NO_MASK);
    int32_t x = 0, y = 0;
    uint32_t buttons = 0;
    ASSERT_EQ(Di_GetJoystick(0, &x, &y, &buttons), 1);
    EXPECT_EQ(x, -100);
    EXPECT_EQ(y, 100);
    EXPECT_EQ(buttons, 0x80000002u);
    EXPECT_EQ(state.held, 0x6 | 0x20);  // down-left and B
    EXPECT_EQ(state.source, 2u);

    Focus(false);
    Inp_Poll(&state, 1, INP_NO_MASK);
    EXPECT_EQ(state.held, 0);
    Focus(true);
    Di_Acquire();  // as the activation does
    Inp_Poll(&state, 1, INP_NO_MASK);
    EXPECT_EQ(state.held, 0x26);

    ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0);
    Drain();
    EXPECT_EQ(Host_JoystickCount(), 0);
    Inp_Poll(&state, 1, INP_NO_MASK);
    EXPECT_EQ(Di_GetJoystick(0, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(state.held, 0);
}

TEST_F(SdlInput, AtMostSixteenJoysticks) {
    int devices[17];
    for (int& d : devices) {
        d = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
        if (d < 0)
            GTEST_SKIP() << "no virtual joysticks: " << SDL_GetError();
    }
    Drain();
    EXPECT_EQ(Host_JoystickCount(), 16);
    Di_PollJoysticks();
    EXPECT_EQ(Di_GetJoystick(15, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(Di_GetJoystick(16, nullptr, nullptr, nullptr), 0);
    // One goes away: the one left over takes its place.
    ASSERT_EQ(SDL_JoystickDetachVirtual(devices[0]), 0);
    Drain();
    EXPECT_EQ(Host_JoystickCount(), 16);
    ASSERT_EQ(SDL_JoystickDetachVirtual(0), 0);
    Drain();
    EXPECT_EQ(Host_JoystickCount(), 15);
}

}  // namespace
