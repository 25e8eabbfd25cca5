// Test helper of the tests that link platform/host: the messages waiting in
// the host's queue, taken out in order (a posted quit stays in the queue).
#pragma once

#include <vector>

#include "platform/host/host.h"

inline std::vector<HostMsg> TakeMessages() {
    std::vector<HostMsg> out;
    HostMsg m;
    while (Host_PeekMessage(&m) && m.message != WM_QUIT) {
        Host_GetMessage(&m);
        out.push_back(m);
    }
    return out;
}
