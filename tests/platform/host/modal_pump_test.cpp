// The game's window while a tool's modal runs (the GTK back end's timer
// calls host_detail::DlgPumpGameWindow every 100 ms): its window events are
// answered now, its input is dropped, and a quit or close request stays in
// SDL's queue for the frame after the modal.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/host_internal.h"
#include "tests/platform/host/backend_fixture.h"

namespace {

std::vector<uint32_t> g_messages;

intptr_t Record(HostWindow*, uint32_t message, uintptr_t, intptr_t) {
    g_messages.push_back(message);
    return 0;
}

class ModalPump : public hosttest::BackendTest {};
HOST_TEST_ON_THE_WINDOW_BACKEND(ModalPump);

void Push(uint32_t type, uint8_t windowEvent = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_WINDOWEVENT)
        e.window.event = windowEvent;
    if (type == SDL_KEYDOWN || type == SDL_KEYUP)
        e.key.keysym.scancode = SDL_SCANCODE_SPACE;
    if (type == SDL_MOUSEBUTTONDOWN || type == SDL_MOUSEBUTTONUP)
        e.button.button = SDL_BUTTON_LEFT;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

}  // namespace

TEST_P(ModalPump, AnswersWindowEventsDropsInputKeepsTheQuit) {
    ASSERT_EQ(StartHost(), 1);
    HostWindow* w = Host_CreateWindow("Test", "Test", Record);
    ASSERT_NE(w, nullptr);
    Host_ShowWindow(w);
    Host_PumpMessages();  // what showing it brought
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    g_messages.clear();

    Push(SDL_KEYDOWN);
    Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED);
    Push(SDL_MOUSEBUTTONDOWN);
    Push(SDL_QUIT);
    Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_CLOSE);
    Push(SDL_MOUSEBUTTONUP);
    Push(SDL_KEYUP);
    host_detail::DlgPumpGameWindow();

    // Left for the frame after the modal: the quit and the close, in order.
    SDL_Event left[8];
    const int n = SDL_PeepEvents(left, 8, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(left[0].type, (uint32_t)SDL_QUIT);
    EXPECT_EQ(left[1].type, (uint32_t)SDL_WINDOWEVENT);
    EXPECT_EQ(left[1].window.event, SDL_WINDOWEVENT_CLOSE);

    // The focus was followed at once; no key reached the window, and the
    // close comes when the frames go on.
    HostMsg msg;
    ASSERT_TRUE(Host_PeekMessage(&msg));
    EXPECT_EQ(msg.message, (uint32_t)WM_ACTIVATE);
    Host_PumpMessages();
    EXPECT_EQ(std::count(g_messages.begin(), g_messages.end(), (uint32_t)WM_KEYDOWN), 0);
    EXPECT_EQ(std::count(g_messages.begin(), g_messages.end(), (uint32_t)WM_ACTIVATE), 1);
    EXPECT_GE(std::count(g_messages.begin(), g_messages.end(), (uint32_t)WM_CLOSE), 1);
    Host_DestroyWindow(w);
}
