// The headless host and the 640 x 480 display that the benchmarks draw on,
// brought up once for the run by whichever benchmark needs it first.
#pragma once

#include <cstdint>

#include "platform/gfx/ddraw.h"
#include "platform/host/host.h"

// True when the display is up (already, or now).
inline bool Bench_HeadlessDisplay() {
    if (DisplayDevice)
        return true;
    HostOptions options;
    options.headless = true;
    if (!Host_Init(options))
        return false;
    uint32_t fullScreen = 1;
    return DD_Init(nullptr, 640, 480, 16, &fullScreen) == 1;
}
