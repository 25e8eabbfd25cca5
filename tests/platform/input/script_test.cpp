// Scripted input: the reader's refusals, the messages and state the events
// give, the trace, and a script that goes on while the program waits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/host/host_test_util.h"
#include "tests/platform/input/input_fixture.h"
#include "tests/support/host_messages.h"

using hosttest::ReadLines;
using hosttest::TempDir;
using inputtest::HeadlessInput;

namespace {

std::vector<HostMsg> g_msgs;

intptr_t Record(HostWindow* w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message != WM_CREATE && message != WM_DESTROY)
        g_msgs.push_back({w, message, wParam, lParam});
    return 0;
}

TEST(InputScript, RefusesBadLines) {
    struct Row {
        const char* text;
        const char* error;
    };
    const Row rows[] = {
        {"1 key down NOSUCH", "line 1: unknown key \"NOSUCH\""},
        {"# keys\n\n3 key sideways Z", "line 3: key takes down|up and a key name or 0xDIK"},
        {"1 key down", "line 1: key takes down|up and a key name or 0xDIK"},
        {"1 key down 0x00", "line 1: unknown key \"0x00\""},
        {"1 key down 0x100", "line 1: unknown key \"0x100\""},
        {"0 close", "line 1: a line starts with its frame number (1 or more), not \"0\""},
        {"+2 close", "line 1: a line starts with its frame number (1 or more), not \"+2\""},
        {"close", "line 1: a line starts with its frame number (1 or more), not \"close\""},
        {"5 close\n4 close", "line 2: frame 4 comes after frame 5"},
        {"1", "line 1: no event after the frame"},
        {"1 jump", "line 1: unknown event \"jump\""},
        {"1 close now", "line 1: close takes nothing"},
        {"1 focus 2", "line 1: focus takes 0 or 1"},
        {"1 mouse 10", "line 1: mouse takes X Y, or down|up and a button"},
        {"1 mouse 10 40000", "line 1: mouse X Y takes two numbers -32768..32767"},
        {"1 mouse down side", "line 1: mouse buttons are left, right and middle"},
        {"1 wheel 0", "line 1: wheel takes a distance -32768..32767 other than 0 (120 a notch)"},
        {"1 wheel 1x", "line 1: wheel takes a distance -32768..32767 other than 0 (120 a notch)"},
        {"1 pad 16 down 0", "line 1: pad takes a joystick 0..15"},
        {"1 pad 0 down 32", "line 1: pad buttons are 0..31"},
        {"1 pad 0 axis 2 0", "line 1: pad axes are 0 and 1"},
        {"1 pad 0 axis 0 32768", "line 1: pad axis values are -32768..32767"},
        {"1 pad 0 press 1", "line 1: pad I takes down B, up B or axis A VALUE"},
    };
    for (const Row& r : rows) {
        std::string error;
        EXPECT_EQ(Host_InputParseScript(r.text, &error), 0) << r.text;
        EXPECT_EQ(error, r.error) << r.text;
    }
    std::string error;
    EXPECT_EQ(Host_InputLoadScript("/nonexistent/tess-input.txt", &error), 0);
    EXPECT_NE(error.find("cannot read the file"), std::string::npos) << error;
}

// Each event as the trace shows it.
TEST(InputScript, TraceLines) {
    TempDir dir;
    const std::string trace = dir.path() + "/trace.txt";
    {
        HeadlessInput in(trace);
        ASSERT_TRUE(in.ok);
        const std::string script =
            "# every event once\r\n"
            "1 key down z\r\n"
            "1 key up 0x4f\n"
            "2 key down 0x93\n"
            "2 mouse -5 600\n"
            "3   mouse down middle\n"
            "3 mouse up right\n"
            "3 wheel -240\n"
            "4 pad 2 down 31\n"
            "4 pad 2 up 0\n"
            "4 pad 2 axis 1 -32768\n"
            "5 focus 0\n"
            "5 focus 1\n"
            "9 close\n";
        std::string error;
        ASSERT_EQ(Host_InputParseScript(script, &error), 1) << error;
        for (uint32_t f = 1; f <= 9; f++) {
            Host_SetTraceFrame(f);
            Host_InputRunScript(f);
        }
    }
    const std::vector<std::string> expected = {
        "1 input key down 0x2C Z",
        "1 input key up 0x4F NUMPAD1",
        "2 input key down 0x93",
        "2 input mouse -5 600",
        "3 input mouse down middle",
        "3 input mouse up right",
        "3 input wheel -240",
        "4 input pad 2 down 31",
        "4 input pad 2 up 0",
        "4 input pad 2 axis 1 -32768",
        "5 input focus 0",
        "5 input focus 1",
        "9 input close",
    };
    EXPECT_EQ(ReadLines(trace), expected);
}

// Keys, focus, close and the wheel reach the window as the window system's
// events would.
TEST(InputScript, EventsBecomeMessages) {
    HeadlessInput in;
    ASSERT_TRUE(in.ok);
    g_msgs.clear();
    HostWindow* w = Host_CreateWindow("Tessaline ", "Tessaline", Record);
    ASSERT_NE(w, nullptr);
    const char* events[] = {"key down F4",      "key down F4", "key up F4",
                            "key down NUMPAD1", "mouse 30 40", "wheel -240",
                            "focus 0",          "focus 1",     "close"};
    for (const char* e : events)
        in.Event(e);
    for (const HostMsg& m : TakeMessages())
        Host_DispatchMessage(m);
    ASSERT_EQ(g_msgs.size(), 6u);
    EXPECT_EQ(g_msgs[0].message, (uint32_t)WM_KEYDOWN);
    EXPECT_EQ(g_msgs[0].wParam, (uintptr_t)VK_F4);
    EXPECT_EQ(g_msgs[0].lParam, 1);
    EXPECT_EQ(g_msgs[1].message, (uint32_t)WM_KEYDOWN);  // held on: a repeat
    EXPECT_EQ(g_msgs[1].lParam, (intptr_t)0x40000001);
    EXPECT_EQ(g_msgs[2].message, (uint32_t)WM_MOUSEWHEEL);
    EXPECT_EQ(int16_t(g_msgs[2].wParam >> 16), -240);
    EXPECT_EQ(g_msgs[2].lParam, (intptr_t)((40 << 16) | 30));
    EXPECT_EQ(g_msgs[3].message, (uint32_t)WM_ACTIVATE);
    EXPECT_EQ(g_msgs[3].wParam, 0u);
    EXPECT_EQ(g_msgs[4].message, (uint32_t)WM_ACTIVATE);
    EXPECT_EQ(g_msgs[4].wParam, 1u);
    EXPECT_EQ(g_msgs[5].message, (uint32_t)WM_CLOSE);
    for (const HostMsg& m : g_msgs)
        EXPECT_EQ(m.window, w);
}

// While the program waits for a message with nothing waiting, the next
// scripted frame's events are taken, so that a focus given back by the
// script ends the wait.
TEST(InputScript, GoesOnWhileTheProgramWaits) {
    HeadlessInput in;
    ASSERT_TRUE(in.ok);
    HostWindow* w = Host_CreateWindow("Tessaline ", "Tessaline", Record);
    ASSERT_NE(w, nullptr);
    std::string error;
    ASSERT_EQ(Host_InputParseScript("3 focus 0\n7 key down Z\n9 focus 1\n9 key down X\n12 close\n",
                                    &error),
              1)
        << error;
    Host_InputRunScript(3);
    HostMsg m;
    ASSERT_EQ(Host_GetMessage(&m), 1);
    EXPECT_EQ(m.message, (uint32_t)WM_ACTIVATE);
    EXPECT_EQ(m.wParam, 0u);
    // Nothing waits: frames 7 and 9 are taken; the activation is the message.
    ASSERT_EQ(Host_GetMessage(&m), 1);
    EXPECT_EQ(m.message, (uint32_t)WM_ACTIVATE);
    EXPECT_EQ(m.wParam, 1u);
    uint8_t keys[256];
    ASSERT_EQ(Host_ReadKeyboard(keys), 1);
    EXPECT_EQ(keys[0x2D], 0x80);  // X came after the focus
    EXPECT_EQ(keys[0x2C], 0);     // Z was pressed while the window had none
    ASSERT_EQ(Host_GetMessage(&m), 1);
    EXPECT_EQ(m.message, (uint32_t)WM_KEYDOWN);
    EXPECT_EQ(m.wParam, (uintptr_t)'X');
    ASSERT_EQ(Host_GetMessage(&m), 1);
    EXPECT_EQ(m.message, (uint32_t)WM_CLOSE);
    // The script is over: headless, nothing can come any more.
    ASSERT_EQ(Host_GetMessage(&m), 1);
    EXPECT_EQ(m.message, 0u);
    // Frames taken early are not played again.
    Host_InputRunScript(20);
    EXPECT_FALSE(Host_PeekMessage(&m));
}

// The mouse word: held 1, 2, 0x10 and four times each new press.
TEST(InputScript, MouseButtons) {
    struct Step {
        const char* event;  // nullptr: none this frame
        uint32_t buttons;
    };
    const Step steps[] = {
        {"mouse down left", 0x5},    {nullptr, 0x1},           {"mouse down right", 0xB},
        {"mouse down middle", 0x53}, {"mouse up left", 0x12},  {"mouse up right", 0x10},
        {"mouse up middle", 0x0},    {"mouse down left", 0x5}, {"focus 0", 0x0},
    };
    HeadlessInput in;
    ASSERT_TRUE(in.ok);
    in.Event("mouse 320 -7");
    for (const Step& s : steps) {
        SCOPED_TRACE(s.event ? s.event : "(nothing)");
        if (s.event)
            in.Event(s.event);
        in.PollAt(0);
        Mouse_Update();
        int32_t x = 0, y = 0;
        uint32_t b = 0xDEAD;
        Mouse_Get(&x, &y, &b);
        EXPECT_EQ(b, s.buttons);
        EXPECT_EQ(x, 320);
        EXPECT_EQ(y, -7);
    }
}

// The activation step of the window: devices follow the focus.
intptr_t Activation(HostWindow*, uint32_t message, uintptr_t wParam, intptr_t) {
    if (message == WM_ACTIVATE) {
        if (wParam & 0xFFFF)
            Di_Acquire();
        else
            Di_Unacquire();
    }
    return 0;
}

// The mouse's buttons of each frame: the script's events of the frame,
// the messages, the input poll and the mouse update, as a frame runs them.
std::vector<uint32_t> MouseFrames(HeadlessInput& in, uint32_t frames) {
    std::vector<uint32_t> out;
    for (uint32_t f = 1; f <= frames; f++) {
        Host_InputRunScript(f);
        HostMsg m;
        while (Host_PeekMessage(&m) && m.message != WM_QUIT) {
            Host_GetMessage(&m);
            Host_DispatchMessage(m);
        }
        in.PollAt(f * 16);
        Mouse_Update();
        uint32_t b = 0;
        Mouse_Get(nullptr, nullptr, &b);
        out.push_back(b);
    }
    return out;
}

// A button that stays down is pressed once: not again when the window is
// activated, nor when a device read fails.
TEST(InputScript, HeldMouseButtonIsPressedOnce) {
    {
        // The window system forgets the buttons when the focus goes; the
        // button is down again when the window has it back, before the next
        // frame. The game saw it held before and sees it held after.
        HeadlessInput in;
        ASSERT_TRUE(in.ok);
        HostWindow* w = Host_CreateWindow("Tessaline ", "Tessaline", Activation);
        ASSERT_NE(w, nullptr);
        std::string error;
        ASSERT_EQ(Host_InputParseScript("1 mouse down left\n"
                                        "3 focus 0\n3 focus 1\n3 mouse down left\n"
                                        "5 focus 1\n"
                                        "6 mouse up left\n7 mouse down left\n",
                                        &error),
                  1)
            << error;
        EXPECT_EQ(MouseFrames(in, 7), (std::vector<uint32_t>{0x5, 0x1, 0x1, 0x1, 0x1, 0x0, 0x5}));
    }
    {
        // Devices made while the window had no focus, the focus back before
        // its activation is handled: every joystick read fails.
        HeadlessInput in;
        ASSERT_TRUE(in.ok);
        in.Event("focus 0");
        ASSERT_EQ(Di_Create(nullptr, nullptr), 1);
        in.Event("focus 1");
        in.Event("pad 0 down 0");
        in.Event("mouse down left");
        EXPECT_EQ(MouseFrames(in, 3), (std::vector<uint32_t>{0x5, 0x1, 0x1}));
        EXPECT_EQ(DiDevices.joysticksAcquired, 0u);
    }
}

}  // namespace

// A key, a mouse button and a joystick button each pressed and let go
// within one frame (between two polls): the logical record shows the
// button pressed in that frame and released in the next; the mouse word
// shows the press.
TEST(InputScript, ShortTapsArePressedThenReleased) {
    HeadlessInput in;
    ASSERT_TRUE(in.ok);
    std::string error;
    ASSERT_EQ(Host_InputParseScript("1 key down Z\n1 key up Z\n"
                                    "3 mouse down left\n3 mouse up left\n"
                                    "5 pad 0 down 1\n5 pad 0 up 1\n",
                                    &error),
              1)
        << error;
    struct Frame {
        uint16_t pressed, released, held;
        uint32_t mouse;
    };
    const Frame want[] = {
        {BTN_A, 0, BTN_A, 0}, {0, BTN_A, 0, 0},     {0, 0, 0, 0x5},
        {0, 0, 0, 0},         {BTN_B, 0, BTN_B, 0}, {0, BTN_B, 0, 0},
    };
    for (uint32_t f = 1; f <= 6; f++) {
        SCOPED_TRACE("frame " + std::to_string(f));
        Host_InputRunScript(f);
        in.PollAt(f * 16);
        Mouse_Update();
        uint32_t mouse = 0;
        Mouse_Get(nullptr, nullptr, &mouse);
        const Frame& w = want[f - 1];
        EXPECT_EQ(in.state.pressed, w.pressed);
        EXPECT_EQ(in.state.released, w.released);
        EXPECT_EQ(in.state.held, w.held);
        EXPECT_EQ(mouse, w.mouse);
    }
}
