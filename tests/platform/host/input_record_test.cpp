// The input record of the window system's events (SDL's dummy driver, and
// X11 where the tests have a display): each event as the script line that
// does the same, at the frame that applies it when played; the pointer and
// the joystick axes once a frame; close and wheel, which only give a
// message, at the frame after which the message is taken.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/host_input.h"
#include "tests/platform/host/backend_fixture.h"
#include "tests/platform/host/host_test_util.h"

using hosttest::ReadLines;
using hosttest::TempDir;

namespace {

intptr_t Proc(HostWindow*, uint32_t, uintptr_t, intptr_t) {
    return 0;
}

class InputRecord : public hosttest::BackendTest {
protected:
    ScopedEnv background{"SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1"};
    TempDir tmp;
    uint32_t windowId = 0;

    std::string Path() const { return tmp.path() + "/rec.txt"; }
    // The events, taken by the host as the message loop takes them.
    void Push(std::vector<SDL_Event> events) {
        for (SDL_Event& e : events) {
            if (e.type == SDL_WINDOWEVENT)
                e.window.windowID = windowId;
            ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        }
        HostMsg m;
        Host_PeekMessage(&m);
    }
};
HOST_TEST_ON_THE_WINDOW_BACKEND(InputRecord);

SDL_Event Motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event Key(SDL_Scancode sc, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = sc;
    return e;
}

SDL_Event Wheel(int notches, bool flipped) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = notches;
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    return e;
}

SDL_Event Button(uint8_t button, bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event Window(uint8_t which) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = which;
    return e;
}

SDL_Event Quit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    return e;
}

}  // namespace

TEST_P(InputRecord, WindowSystemEventsAtTheirFrames) {
    ASSERT_EQ(StartHost(), 1);
    HostWindow* w = Host_CreateWindow("Tessaline ", "Tessaline", Proc);
    ASSERT_NE(w, nullptr);
    for (Uint32 id = 1; id < 64 && !windowId; id++)
        if (SDL_GetWindowFromID(id))
            windowId = id;
    ASSERT_EQ(Host_InputOpen(), 1);
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
    if (device < 0)
        GTEST_SKIP() << "no virtual joysticks: " << SDL_GetError();
    Push({});
    SDL_Joystick* pad = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
    ASSERT_NE(pad, nullptr);
    std::string error;
    ASSERT_EQ(Host_InputRecord(Path().c_str(), &error), 1) << error;

    Host_InputRunScript(1);
    // Between frames 1 and 2: what frame 2 reads; the pointer's last place.
    Push({Motion(10, 20), Motion(30, 40), Key(SDL_SCANCODE_Z, true), Key(SDL_SCANCODE_Z, false),
          Key(SDL_SCANCODE_APPLICATION, true)});
    Host_InputRunScript(2);
    // After frame 2, nothing for frame 3 yet: the wheel's message comes
    // before frame 3, as the played wheel of frame 2 gives it.
    Push({Wheel(1, false)});
    // A button elsewhere places the pointer; a wheel after it keeps its
    // order; buttons other than three are none of the record's.
    Push({Button(SDL_BUTTON_LEFT, true, 50, 60), Wheel(1, true),
          Button(SDL_BUTTON_X1, true, 50, 60)});
    SDL_JoystickSetVirtualButton(pad, 2, 1);
    Push({});
    SDL_JoystickSetVirtualAxis(pad, 0, 1000);
    Push({});
    SDL_JoystickSetVirtualAxis(pad, 0, -5000);
    SDL_JoystickSetVirtualAxis(pad, 1, 7);
    Push({});
    Push({Window(SDL_WINDOWEVENT_FOCUS_LOST), Window(SDL_WINDOWEVENT_EXPOSED)});
    Host_InputRunScript(3);
    Push({Window(SDL_WINDOWEVENT_CLOSE)});
    Push({Window(SDL_WINDOWEVENT_FOCUS_GAINED), Quit()});
    // What came after the last frame is written as the host ends.
    SDL_JoystickDetachVirtual(device);
    Host_Quit();

    const std::vector<std::string> want = {
        "2 mouse 30 40",     "2 key down Z",
        "2 key up Z",        "2 key down APPS",
        "2 wheel 120",       "3 mouse 50 60",
        "3 mouse down left", "3 wheel -120",
        "3 pad 0 down 2",    "3 pad 0 axis 0 -5000",
        "3 pad 0 axis 1 7",  "3 focus 0",
        "3 close",           "4 focus 1",
        "4 close",
    };
    const std::vector<std::string> got = ReadLines(Path());
    EXPECT_EQ(got, want);
    // It is a script.
    std::string text;
    for (const std::string& l : got)
        text += l + "\n";
    EXPECT_EQ(Host_InputParseScript(text, &error), 1) << error;
}
