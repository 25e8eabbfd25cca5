// The headless host with the virtual clock, the input devices and one input
// record, for the input tests; events come in as script lines.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/host/host.h"
#include "platform/host/host_input.h"
#include "platform/input/input.h"

namespace inputtest {

// Starts a headless host with the devices open and a fresh record; stops
// both at the end of the scope.
class HeadlessInput {
public:
    explicit HeadlessInput(const std::string& tracePath = "") {
        HostOptions o;
        o.headless = true;
        o.tracePath = tracePath;
        ok = Host_Init(o) == 1 && Di_Create(nullptr, nullptr) == 1;
        Host_SetVirtualClock(0);
        Inp_Init(&state, nullptr, nullptr);
        MouseInput = MouseState{};
    }
    ~HeadlessInput() {
        Di_Release();
        Host_Quit();
    }
    HeadlessInput(const HeadlessInput&) = delete;
    HeadlessInput& operator=(const HeadlessInput&) = delete;

    // Applies one event as a script line would; a refused event fails the test.
    void Event(const std::string& text) {
        std::string error;
        EXPECT_EQ(Host_InputApply(text, &error), 1) << text << ": " << error;
    }
    void PollAt(uint32_t ms) {
        Host_SetVirtualClock(ms);
        Inp_Poll(&state, 1, INP_NO_MASK);
    }

    bool ok = false;
    InputState state{};
};

}  // namespace inputtest
