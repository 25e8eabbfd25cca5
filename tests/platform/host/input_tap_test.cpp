// Short taps: a press and a release that both come between two reads of a
// device are seen by the reads of the next frame as a press, and by the
// first read of the frame after as a release. Keys, mouse buttons and
// joystick buttons, from scripted input on every back end and from the
// window system's own events on the SDL back end.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/host_input.h"
#include "tests/platform/host/backend_fixture.h"

namespace {

// One button of one device: its events as they arrive, and a read of it.
struct Button {
    std::string name;
    std::function<void(bool down)> event;
    std::function<bool()> read;
    bool windowSystemOnly = false;  // SDL's own events
};

void Script(const std::string& event) {
    std::string error;
    ASSERT_EQ(Host_InputApply(event, &error), 1) << event << ": " << error;
}

// The window system's event, taken by the host as the program's message
// loop takes it between frames.
void Push(SDL_Event e) {
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    HostMsg m;
    Host_PeekMessage(&m);
}

bool KeyZ() {
    uint8_t keys[256] = {};
    EXPECT_EQ(Host_ReadKeyboard(keys), 1);
    return keys[0x2C] & 0x80;
}

bool LeftButton() {
    uint32_t b = 0;
    Host_GetMouse(nullptr, nullptr, &b);
    return b & 1;
}

bool PadButton3() {
    uint32_t b = 0;
    EXPECT_EQ(Host_ReadJoystick(0, nullptr, nullptr, &b), 1);
    return b & 0x8;
}

// SDL's virtual joystick as a real one, plugged in before the test.
SDL_Joystick* g_virtual = nullptr;

std::vector<Button> Buttons() {
    return {
        {"scripted key", [](bool d) { Script(d ? "key down Z" : "key up Z"); }, KeyZ},
        {"scripted mouse button", [](bool d) { Script(d ? "mouse down left" : "mouse up left"); },
         LeftButton},
        {"scripted pad button", [](bool d) { Script(d ? "pad 0 down 3" : "pad 0 up 3"); },
         PadButton3},
        {"key event",
         [](bool d) {
             SDL_Event e{};
             e.type = d ? SDL_KEYDOWN : SDL_KEYUP;
             e.key.state = d ? SDL_PRESSED : SDL_RELEASED;
             e.key.keysym.scancode = SDL_SCANCODE_Z;
             Push(e);
         },
         KeyZ, true},
        {"mouse button event",
         [](bool d) {
             SDL_Event e{};
             e.type = d ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
             e.button.button = SDL_BUTTON_LEFT;
             e.button.state = d ? SDL_PRESSED : SDL_RELEASED;
             Push(e);
         },
         LeftButton, true},
        {"joystick button",
         [](bool d) {
             // The joystick's state changes; the host's next look at the
             // window system's events brings its button event.
             SDL_JoystickSetVirtualButton(g_virtual, 3, d ? 1 : 0);
             HostMsg m;
             Host_PeekMessage(&m);
         },
         PadButton3, true},
    };
}

class InputTaps : public hosttest::BackendTest {
protected:
    // The dummy driver's window never has the focus; SDL keeps joysticks
    // still for a program without it unless told otherwise.
    ScopedEnv background{"SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1"};
};
HOST_TEST_ON_EVERY_BACKEND(InputTaps);

}  // namespace

// Each row: "D" the button goes down, "U" up, "1" / "0" a read that sees it
// down / up, "|" a new frame begins.
TEST_P(InputTaps, PressesBetweenTwoReadsAreSeen) {
    struct Row {
        const char* steps;
        const char* what;
    };
    const Row rows[] = {
        {"D U 1 1 | 0", "a tap between two reads: down for the frame's reads, up in the next"},
        {"D U | 1 | 0", "a frame begun before the read keeps the press for it"},
        {"D 1 U 0", "a release after the press was read goes at once"},
        {"D U D 1 | 1 U 0", "down again before the read: held"},
        {"D U 1 D | 1 | 1", "pressed again before the next frame: down"},
        {"D 1 | 1 | 1 U 0 | 0", "held over frames, then let go"},
    };
    for (const Button& b : Buttons()) {
        if (b.windowSystemOnly && Headless())
            continue;
        for (const Row& r : rows) {
            SCOPED_TRACE(b.name + ": " + r.steps + " (" + r.what + ")");
            ASSERT_EQ(StartHost(), 1);
            ASSERT_EQ(Host_InputOpen(), 1);
            int device = -1;
            if (b.name == "joystick button") {
                device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 8, 0);
                if (device < 0)
                    GTEST_SKIP() << "no virtual joysticks: " << SDL_GetError();
                HostMsg m;
                Host_PeekMessage(&m);  // the joystick is plugged in
                g_virtual = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
                ASSERT_NE(g_virtual, nullptr);
                ASSERT_EQ(Host_JoystickCount(), 1);
            }
            uint32_t frame = 1;
            Host_InputRunScript(frame);
            std::istringstream steps(r.steps);
            int readNo = 0;
            for (std::string s; steps >> s;) {
                if (s == "D" || s == "U") {
                    b.event(s == "D");
                } else if (s == "|") {
                    Host_InputRunScript(++frame);
                } else {
                    ++readNo;
                    EXPECT_EQ(b.read(), s == "1") << "read " << readNo;
                }
            }
            if (device >= 0)
                SDL_JoystickDetachVirtual(device);
            g_virtual = nullptr;
            Host_Quit();
        }
    }
}
