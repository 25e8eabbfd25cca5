// The window and its message queue, on each back end.
#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "tests/platform/host/backend_fixture.h"
#include "tests/platform/host/host_test_util.h"

using hosttest::ScopedEnv;

namespace {

// One entry is added each time RecordProc runs. The lParam is not kept, so a test that cares about
// it reads it from the HostMsg instead.
struct Call {
    HostWindow* window;
    uint32_t message;
    uintptr_t wParam;
};
std::vector<Call> g_calls;
// Makes RecordProc destroy its window again while it is still handling WM_DESTROY. SetUp clears
// it, since a global would otherwise carry over into the next test.
bool g_destroyInsideDestroy = false;
// Written on WM_DESTROY before the optional nested destroy, so it holds what Host_IsWindow
// answered while the handler was running.
bool g_wasWindowDuringDestroy = false;

// The 42 for WM_COMMAND lets a test tell a value that really came from this procedure from the 0
// that other paths return.
intptr_t RecordProc(HostWindow* w, uint32_t message, uintptr_t wParam, intptr_t) {
    g_calls.push_back({w, message, wParam});
    if (message == WM_DESTROY) {
        g_wasWindowDuringDestroy = Host_IsWindow(w);
        if (g_destroyInsideDestroy)
            Host_DestroyWindow(w);
        // Every WM_DESTROY therefore leaves a quit in the queue, which the destroy test finds
        // there afterwards.
        Host_PostQuitMessage(0);
    }
    return message == WM_COMMAND ? 42 : 0;
}

// The window and its queue on each back end.
class HostMessages : public hosttest::BackendTest {
protected:
    // The recorded calls and the nesting switch are globals and outlive a test, so they are
    // cleared before the host starts. The last check stops a test from running on a back end other
    // than its parameter asks for.
    void SetUp() override {
        BackendTest::SetUp();
        g_calls.clear();
        g_destroyInsideDestroy = false;
        ASSERT_EQ(StartHost(), 1);
        ASSERT_EQ(Host_IsHeadless(), Headless());
    }
    // A window, with what its creation brought from the window system taken
    // from the queue.
    HostWindow* MakeWindow() {
        HostWindow* w = Host_CreateWindow("Tessaline ", "Tessaline", RecordProc);
        if (w)
            Host_PumpMessages();
        g_calls.clear();
        return w;
    }
    // Reduces the calls to their message numbers, so that one comparison checks the order, the
    // count and the absence of extra messages.
    std::vector<uint32_t> Messages() const {
        std::vector<uint32_t> m;
        for (const Call& c : g_calls)
            m.push_back(c.message);
        return m;
    }
};
HOST_TEST_ON_EVERY_BACKEND(HostMessages);

// What only the headless back end does.
class HostHeadlessMessages : public HostMessages {};
// TEST_P cases belong to the fixture they name, so this runs just the headless cases, and the
// cases of HostMessages are not repeated through the derived class.
INSTANTIATE_TEST_SUITE_P(Backends, HostHeadlessMessages,
                         ::testing::Values(hosttest::Backend::Headless), hosttest::BackendName);

}  // namespace

TEST_P(HostMessages, CreateSendsCreate) {
    HostWindow* w = Host_CreateWindow("Tessaline ", "Tessaline", RecordProc);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(Host_IsWindow(w));
    // WM_CREATE reaches the procedure during the creation itself: no message loop has run yet, and
    // the queue is empty afterwards.
    EXPECT_EQ(Messages(), std::vector<uint32_t>{WM_CREATE});
    HostMsg m;
    EXPECT_FALSE(Host_PeekMessage(&m));
}

TEST_P(HostMessages, PostedQuitIsVisibleToPeek) {
    HostMsg m;
    EXPECT_FALSE(Host_PeekMessage(&m));
    Host_PostQuitMessage(3);
    ASSERT_TRUE(Host_PeekMessage(&m));
    EXPECT_EQ(m.message, (uint32_t)WM_QUIT);
    // Peeking does not remove it.
    ASSERT_TRUE(Host_PeekMessage(&m));
    EXPECT_EQ(m.message, (uint32_t)WM_QUIT);
    // Host_GetMessage returns 0 for the quit and takes it out, so a loop on its result ends here.
    // The 3 given to Host_PostQuitMessage arrives in wParam, and the last peek finds nothing.
    EXPECT_EQ(Host_GetMessage(&m), 0);
    EXPECT_EQ(m.message, (uint32_t)WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_FALSE(Host_PeekMessage(&m));
}

TEST_P(HostMessages, GetMessageInOrderAndQuitLast) {
    HostWindow* w = Host_CreateWindow("Tessaline ", "Tessaline", RecordProc);
    ASSERT_NE(w, nullptr);
    Host_PostMessage(w, WM_KEYDOWN, VK_F4, 0);
    // The quit is posted between two ordinary messages but is handed out after both: WM_KEYDOWN,
    // WM_COMMAND, then WM_QUIT. What was posted after the quit is not lost.
    Host_PostQuitMessage(0);
    Host_PostMessage(w, WM_COMMAND, 1, 2);
    HostMsg m;
    ASSERT_EQ(Host_GetMessage(&m), 1);
    EXPECT_EQ(m.window, w);
    EXPECT_EQ(m.message, (uint32_t)WM_KEYDOWN);
    EXPECT_EQ(m.wParam, (uintptr_t)VK_F4);
    ASSERT_EQ(Host_GetMessage(&m), 1);
    EXPECT_EQ(m.message, (uint32_t)WM_COMMAND);
    EXPECT_EQ(m.lParam, 2);
    EXPECT_EQ(Host_DispatchMessage(m), 42);
    EXPECT_EQ(Host_GetMessage(&m), 0);
}

TEST_P(HostHeadlessMessages, HeadlessGetMessageDoesNotBlock) {
    HostMsg m;
    // A value that no empty message has, so the 0 found below must have been written by
    // Host_GetMessage.
    m.message = 77;
    // With nothing queued the headless host returns 1 and an empty message instead of waiting. A
    // message loop goes on turning, and dispatching the empty message yields 0 although no window
    // exists.
    EXPECT_EQ(Host_GetMessage(&m), 1);
    EXPECT_EQ(m.message, 0u);
    EXPECT_EQ(Host_DispatchMessage(m), 0);
}

TEST_P(HostMessages, PumpLeavesQuitQueued) {
    HostWindow* w = Host_CreateWindow("Tessaline ", "Tessaline", RecordProc);
    ASSERT_NE(w, nullptr);
    g_calls.clear();
    Host_PostMessage(w, WM_PAINT, 0, 0);
    // The quit stands between two messages, and the pump must dispatch both and step over it. The
    // second pump finds only the quit and must again leave it, with its 5 intact, for the loop
    // that calls Host_GetMessage.
    Host_PostQuitMessage(5);
    Host_PostMessage(w, WM_ACTIVATE, 1, 0);
    Host_PumpMessages();
    EXPECT_EQ(Messages(), (std::vector<uint32_t>{WM_PAINT, WM_ACTIVATE}));
    HostMsg m;
    ASSERT_TRUE(Host_PeekMessage(&m));
    EXPECT_EQ(m.message, (uint32_t)WM_QUIT);
    Host_PumpMessages();
    ASSERT_TRUE(Host_PeekMessage(&m));
    EXPECT_EQ(Host_GetMessage(&m), 0);
    EXPECT_EQ(m.wParam, 5u);
}

TEST_P(HostMessages, SendCallsTheProcedureAtOnce) {
    HostWindow* w = Host_CreateWindow("Tessaline ", "Tessaline", RecordProc);
    ASSERT_NE(w, nullptr);
    // Drops the WM_CREATE recorded by the creation, so the count below is that of the send alone.
    g_calls.clear();
    // The procedure's own result comes straight back to the sender, and the empty queue afterwards
    // shows that nothing was posted on the way.
    EXPECT_EQ(Host_SendMessage(w, WM_COMMAND, 9, 0), 42);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].wParam, 9u);
    HostMsg m;
    EXPECT_FALSE(Host_PeekMessage(&m));
}

TEST_P(HostMessages, DestroySendsDestroyThenDropsMessages) {
    HostWindow* w = Host_CreateWindow("Tessaline ", "Tessaline", RecordProc);
    ASSERT_NE(w, nullptr);
    Host_PostMessage(w, WM_PAINT, 0, 0);
    g_calls.clear();
    Host_DestroyWindow(w);
    // WM_DESTROY came synchronously, while the window still existed.
    EXPECT_EQ(Messages(), std::vector<uint32_t>{WM_DESTROY});
    EXPECT_TRUE(g_wasWindowDuringDestroy);
    EXPECT_FALSE(Host_IsWindow(w));
    // The paint posted before is gone; the quit the procedure posted waits.
    Host_PostMessage(w, WM_CLOSE, 0, 0);
    // A 0 instead of 42 shows that the procedure of a destroyed window is not called.
    EXPECT_EQ(Host_SendMessage(w, WM_COMMAND, 0, 0), 0);
    HostMsg m;
    ASSERT_TRUE(Host_PeekMessage(&m));
    EXPECT_EQ(m.message, (uint32_t)WM_QUIT);
    // The record is unchanged after the pump, so neither the WM_PAINT posted before the destroy
    // nor the WM_CLOSE posted after it reached the procedure.
    Host_PumpMessages();
    EXPECT_EQ(Messages(), std::vector<uint32_t>{WM_DESTROY});
    EXPECT_EQ(Host_GetMessage(&m), 0);
    // A second destroy does nothing.
    Host_DestroyWindow(w);
    EXPECT_EQ(Messages(), std::vector<uint32_t>{WM_DESTROY});
    // The old handle may still be passed to these calls: they change nothing, and the window does
    // not become full screen.
    Host_ShowWindow(w);
    Host_SetFullScreen(w, true);
    EXPECT_FALSE(Host_IsFullScreen(w));
}

TEST_P(HostMessages, DestroyFromInsideDestroy) {
    HostWindow* w = Host_CreateWindow("Tessaline ", "Tessaline", RecordProc);
    ASSERT_NE(w, nullptr);
    g_calls.clear();
    // RecordProc now calls Host_DestroyWindow from within WM_DESTROY. The inner call must not send
    // the message again, or the two would call each other without end.
    g_destroyInsideDestroy = true;
    Host_DestroyWindow(w);
    EXPECT_EQ(Messages(), std::vector<uint32_t>{WM_DESTROY});
    EXPECT_FALSE(Host_IsWindow(w));
}

TEST_P(HostMessages, SigtermBecomesClose) {
    HostWindow* w = Host_CreateWindow("Tessaline ", "Tessaline", RecordProc);
    ASSERT_NE(w, nullptr);
    // raise returns only after the handler has run, so the peek needs no waiting. The signal turns
    // into one WM_CLOSE addressed to the window, and the process lives on.
    raise(SIGTERM);
    HostMsg m;
    ASSERT_TRUE(Host_PeekMessage(&m));
    EXPECT_EQ(m.window, w);
    EXPECT_EQ(m.message, (uint32_t)WM_CLOSE);
    ASSERT_EQ(Host_GetMessage(&m), 1);
    EXPECT_EQ(m.message, (uint32_t)WM_CLOSE);
    EXPECT_FALSE(Host_PeekMessage(&m));
}

TEST_P(HostHeadlessMessages, WindowGeometryHeadless) {
    HostWindow* w = Host_CreateWindow("Tessaline ", "Tessaline", RecordProc);
    ASSERT_NE(w, nullptr);
    Host_ShowWindow(w);
    EXPECT_FALSE(Host_IsMinimized(w));
    int32_t r[4];
    // Position and size go in, but edges come out: 100 + 640 gives the right edge 740, and 50 +
    // 480 the bottom edge 530.
    Host_SetWindowPos(w, 100, 50, 640, 480);
    Host_GetWindowRect(w, r);
    EXPECT_EQ(r[0], 100);
    EXPECT_EQ(r[1], 50);
    EXPECT_EQ(r[2], 740);
    EXPECT_EQ(r[3], 530);
    int32_t sw = 0, sh = 0;
    Host_GetScreenSize(&sw, &sh);
    EXPECT_GT(sw, 640);
    EXPECT_GT(sh, 480);
    // Full screen covers the screen from its left edge to its width. Leaving it must bring back
    // the rectangle set before, which is why 100 and 530 are checked again.
    Host_SetFullScreen(w, true);
    EXPECT_TRUE(Host_IsFullScreen(w));
    Host_GetWindowRect(w, r);
    EXPECT_EQ(r[0], 0);
    EXPECT_EQ(r[2], sw);
    Host_SetFullScreen(w, false);
    EXPECT_FALSE(Host_IsFullScreen(w));
    Host_GetWindowRect(w, r);
    EXPECT_EQ(r[0], 100);
    EXPECT_EQ(r[3], 530);
    // Present does nothing headless (and must not crash).
    std::vector<uint16_t> pixels(640 * 480, 0xF800);
    // The 1280 is the length of a row in bytes: 640 pixels of two bytes each.
    Host_Present(w, pixels.data(), 640, 480, 1280, false);
}

TEST_P(HostMessages, KeysAndTheInputMethod) {
    EXPECT_FALSE(Host_IsKeyHeld(VK_NONCONVERT));
    Host_SetKeyHeld(VK_NONCONVERT, true);
    EXPECT_TRUE(Host_IsKeyHeld(VK_NONCONVERT));
    Host_SetKeyHeld(VK_NONCONVERT, false);
    EXPECT_FALSE(Host_IsKeyHeld(VK_NONCONVERT));
    // Nothing can be asked back here, so the two calls only have to return on each back end.
    Host_EnableIme(true);
    Host_EnableIme(false);
}

// The test switches: read from the environment once, when the host starts;
// an option given to Host_Init wins; the setters change the running host.
TEST(HostSettings, FromTheEnvironmentAtStartOrFromTheOptions) {
    // A null string stands for a variable that is not set, and an empty optional for an option
    // that is not given.
    struct Case {
        const char* depthEnv;
        const char* formatEnv;
        const char* sizeEnv;
        std::optional<int> depth, format;
        std::optional<int32_t> width, height;
        int wantDepth;
        bool want555;
        int32_t wantWidth, wantHeight;
    };
    // A bad value falls back to the default, and a size is taken or dropped as a whole: "0x600"
    // gives 1920 by 1080, not 1920 by 600. In the fifth row both sources are set and the options
    // win.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, {}, {}, {}, {}, 16, false, 1920, 1080},
        {"32", "555", "800x600", {}, {}, {}, {}, 32, true, 800, 600},
        {"32", "565", "0x600", {}, {}, {}, {}, 32, false, 1920, 1080},
        {"bad", "bad", "bad", {}, {}, {}, {}, 16, false, 1920, 1080},
        {"32", "555", "800x600", 24, 565, 1024, 768, 24, false, 1024, 768},
        {nullptr, nullptr, nullptr, 32, 555, 640, 480, 32, true, 640, 480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.depthEnv ? c.depthEnv : "-") + " " +
                     (c.formatEnv ? c.formatEnv : "-") + " " + (c.sizeEnv ? c.sizeEnv : "-"));
        // These must exist before Host_Init, which reads them, and they last until the end of the
        // round.
        ScopedEnv depth("TESSALINE_DESKTOP_DEPTH", c.depthEnv);
        ScopedEnv format("TESSALINE_PIXEL_FORMAT", c.formatEnv);
        ScopedEnv size("TESSALINE_SCREEN_SIZE", c.sizeEnv);
        HostOptions o;
        o.headless = true;
        o.desktopDepth = c.depth;
        o.pixelFormat = c.format;
        o.screenWidth = c.width;
        o.screenHeight = c.height;
        ASSERT_EQ(Host_Init(o), 1);
        EXPECT_EQ(Host_GetDesktopDepth(), c.wantDepth);
        EXPECT_EQ(Host_PixelFormatIs555(), c.want555);
        int32_t sw = 0, sh = 0;
        Host_GetScreenSize(&sw, &sh);
        EXPECT_EQ(sw, c.wantWidth);
        EXPECT_EQ(sh, c.wantHeight);
        Host_Quit();
    }

    // Read once: a change of the environment after the start is not seen.
    HostOptions o;
    o.headless = true;
    ASSERT_EQ(Host_Init(o), 1);
    {
        // The host is already running, so the getters still give the defaults, 16 bits and not
        // 555.
        ScopedEnv depth("TESSALINE_DESKTOP_DEPTH", "32");
        ScopedEnv format("TESSALINE_PIXEL_FORMAT", "555");
        EXPECT_EQ(Host_GetDesktopDepth(), 16);
        EXPECT_FALSE(Host_PixelFormatIs555());
    }
    Host_SetDesktopDepth(32);
    Host_SetPixelFormat555(true);
    EXPECT_EQ(Host_GetDesktopDepth(), 32);
    EXPECT_TRUE(Host_PixelFormatIs555());
    Host_SetPixelFormat555(false);
    EXPECT_FALSE(Host_PixelFormatIs555());
    // A new start forgets what the setters said.
    ASSERT_EQ(Host_Init(o), 1);
    // The depth is 16 again although the setter had made it 32, and no Host_Quit came between the
    // two starts.
    EXPECT_EQ(Host_GetDesktopDepth(), 16);
    Host_Quit();
}
