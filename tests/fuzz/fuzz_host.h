// The start of a fuzz target that reads through the program: the headless
// host (no window, no sound device), and for readers that pack colours in
// the display's layout, the 640 x 480 16-bit display too. A start that fails
// ends the target at once, before any input is tried.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "platform/gfx/ddraw.h"
#include "platform/host/host.h"

inline void Fuzz_StartHost() {
    HostOptions options;
    options.headless = true;
    if (!Host_Init(options))
        std::abort();
}

inline void Fuzz_StartDisplay() {
    Fuzz_StartHost();
    uint32_t fullScreen = 1;
    if (DD_Init(nullptr, 640, 480, 16, &fullScreen) != 1)
        std::abort();
}
