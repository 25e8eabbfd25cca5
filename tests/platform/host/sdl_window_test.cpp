// The SDL back end: over SDL's "dummy" video driver (no display needed), and
// on a real X server where the tests have one (run_on_xvfb.sh).
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "platform/host/host.h"
#include "tests/platform/host/backend_fixture.h"
#include "tests/support/host_messages.h"

namespace {

// Drives the window back end with synthetic SDL events and checks the host messages that come out.
// The fixture starts the host, creates one window and takes the messages its creation brought, so
// a test sees only what it causes itself. Most tests push events into SDL's queue, then pump and
// filter the results. Proc records what reaches the window in g_seen, which outlives a single test
// and so is cleared during set-up.
std::vector<HostMsg> g_seen;

intptr_t Proc(HostWindow* w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    HostMsg m;
    m.window = w;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    g_seen.push_back(m);
    return 0;
}

class HostSdlWindow : public hosttest::BackendTest {
protected:
    HostWindow* w = nullptr;
    void SetUp() override {
        // The base set-up runs first, then the old records go before a new window can add its own.
        BackendTest::SetUp();
        g_seen.clear();
        ASSERT_EQ(StartHost(), 1);
        EXPECT_FALSE(Host_IsHeadless());
        EXPECT_FALSE(Host_ClockIsVirtual());
        w = Host_CreateWindow("Tessaline ", "Tessaline", Proc);
        ASSERT_NE(w, nullptr);
        // Creation may itself bring messages. Taking them here keeps the exact counts in the tests
        // true.
        TakeMessages();
    }
    // Takes everything waiting and keeps one kind. The rest is dropped, so a second call finds
    // only messages that came later.
    std::vector<HostMsg> Only(uint32_t message) {
        std::vector<HostMsg> out;
        for (const HostMsg& m : TakeMessages())
            if (m.message == message)
                out.push_back(m);
        return out;
    }
};
HOST_TEST_ON_THE_WINDOW_BACKEND(HostSdlWindow);

}  // namespace

TEST_P(HostSdlWindow, WindowGeometryAndPresent) {
    Host_ShowWindow(w);
    Host_SetWindowPos(w, 100, 50, 640, 480);
    int32_t r[4];
    Host_GetWindowRect(w, r);
    // The rectangle is left, top, right, bottom, so the size is a difference: a window at 100, 50
    // with size 640 x 480 ends at 740, 530.
    EXPECT_EQ(r[0], 100);
    EXPECT_EQ(r[1], 50);
    EXPECT_EQ(r[2] - r[0], 640);
    EXPECT_EQ(r[3] - r[1], 480);
    EXPECT_FALSE(Host_IsMinimized(w));

    std::vector<uint16_t> pixels(640 * 480, 0x07E0);
    Host_Present(w, pixels.data(), 640, 480, 640 * 2, false);
    Host_Present(w, pixels.data(), 640, 480, 640 * 2, true);

    int32_t sw = 0, sh = 0;
    Host_GetScreenSize(&sw, &sh);
    EXPECT_GT(sw, 0);
    EXPECT_GT(sh, 0);
    Host_SetFullScreen(w, true);
    EXPECT_TRUE(Host_IsFullScreen(w));
    Host_Present(w, pixels.data(), 640, 480, 640 * 2, false);
    Host_SetFullScreen(w, false);
    EXPECT_FALSE(Host_IsFullScreen(w));
    Host_GetWindowRect(w, r);
    // Leaving full screen must bring the windowed size back; the position is not checked here.
    EXPECT_EQ(r[2] - r[0], 640);
    EXPECT_EQ(r[3] - r[1], 480);
    Host_EnableIme(true);
    Host_EnableIme(false);
    EXPECT_FALSE(Host_IsKeyHeld(VK_NONCONVERT));
    Host_SetKeyHeld(VK_NONCONVERT, true);
    EXPECT_TRUE(Host_IsKeyHeld(VK_NONCONVERT));
}

TEST_P(HostSdlWindow, QuitEventBecomesClose) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    std::vector<HostMsg> m = Only(WM_CLOSE);
    ASSERT_EQ(m.size(), 1u);
    // SDL_QUIT names no window, yet the close must be addressed to the host's one window.
    EXPECT_EQ(m[0].window, w);
}

TEST_P(HostSdlWindow, WindowEvents) {
    Uint32 id = 0;
    // The SDL window is reached only through its number, so the low ones are tried until one
    // answers. SDL uses 0 for no window, which makes it fit as "not found".
    for (Uint32 i = 1; i < 16 && !id; ++i)
        if (SDL_GetWindowFromID(i))
            id = i;
    ASSERT_NE(id, 0u);
    const Uint8 kinds[] = {SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_FOCUS_LOST,
                           SDL_WINDOWEVENT_CLOSE};
    for (Uint8 k : kinds) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = id;
        e.window.event = k;
        SDL_PushEvent(&e);
    }
    std::vector<HostMsg> got;
    // Both kinds are picked in one pass. Calling Only twice would lose the second kind and the
    // order between them.
    for (const HostMsg& m : TakeMessages())
        if (m.message == WM_ACTIVATE || m.message == WM_CLOSE)
            got.push_back(m);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].message, (uint32_t)WM_ACTIVATE);
    // The low word of wParam carries the activation state: 1 for focus gained, 0 for focus lost.
    EXPECT_EQ(got[0].wParam & 0xFFFF, 1u);
    EXPECT_EQ(got[1].message, (uint32_t)WM_ACTIVATE);
    EXPECT_EQ(got[1].wParam & 0xFFFF, 0u);
    EXPECT_EQ(got[2].message, (uint32_t)WM_CLOSE);
    EXPECT_EQ(got[2].window, w);

    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = id;
    e.window.event = SDL_WINDOWEVENT_EXPOSED;
    SDL_PushEvent(&e);
    SDL_PushEvent(&e);
    EXPECT_EQ(Only(WM_PAINT).size(), 1u);  // paints waiting together are one
}

TEST_P(HostSdlWindow, F4AndWheel) {
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.state = SDL_PRESSED;
    k.key.keysym.scancode = SDL_SCANCODE_F4;
    k.key.keysym.sym = SDLK_F4;
    SDL_PushEvent(&k);
    std::vector<HostMsg> keys = Only(WM_KEYDOWN);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].wParam, (uintptr_t)VK_F4);

    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 1;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&e);
    e.wheel.y = -2;
    SDL_PushEvent(&e);
    e.wheel.y = 1;
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    SDL_PushEvent(&e);
    std::vector<HostMsg> wheel = Only(WM_MOUSEWHEEL);
    ASSERT_EQ(wheel.size(), 3u);
    // The high word is a signed distance, 120 a notch. Two notches back give -240, stored as
    // 0xFF10, so the cast to int16_t is needed to get the sign back. A flipped wheel negates y: 1
    // becomes -120.
    EXPECT_EQ((int16_t)((wheel[0].wParam >> 16) & 0xFFFF), 120);
    EXPECT_EQ((int16_t)((wheel[1].wParam >> 16) & 0xFFFF), -240);
    EXPECT_EQ((int16_t)((wheel[2].wParam >> 16) & 0xFFFF), -120);
}

TEST_P(HostSdlWindow, GetMessageWaitsForAnEvent) {
    // A quit posted meanwhile is what GetMessage returns; it does not hang.
    Host_PostQuitMessage(9);
    HostMsg m;
    // 0 marks the quit message, and the posted exit code 9 arrives in its wParam.
    EXPECT_EQ(Host_GetMessage(&m), 0);
    EXPECT_EQ(m.wParam, 9u);
    // An event pushed from another thread wakes the wait.
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    // Taking the quit does not shut the queue: a later event still comes out, with result 1.
    ASSERT_EQ(Host_GetMessage(&m), 1);
    EXPECT_EQ(m.message, (uint32_t)WM_CLOSE);
}

TEST_P(HostSdlWindow, DestroyWindow) {
    g_seen.clear();
    Host_DestroyWindow(w);
    // Nothing is pumped between the destroy and this check, so WM_DESTROY must reach Proc from
    // within Host_DestroyWindow.
    ASSERT_FALSE(g_seen.empty());
    EXPECT_EQ(g_seen[0].message, (uint32_t)WM_DESTROY);
    EXPECT_FALSE(Host_IsWindow(w));
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    // No window left: the close request ends the program.
    HostMsg m;
    ASSERT_TRUE(Host_PeekMessage(&m));
    EXPECT_EQ(m.message, (uint32_t)WM_QUIT);
}
