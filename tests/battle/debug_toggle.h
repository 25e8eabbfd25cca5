// A debug toggle switched on for the length of a scope, debug mode with it,
// as its hot key would; both off again at the end.
#pragma once

#include <cstdint>

#include "battle/debug.h"
#include "platform/io/gamestate.h"

namespace battle_test {

class ScopedDebugToggle {
public:
    explicit ScopedDebugToggle(int32_t n) : n_(n) {
        DebugMode = 1;
        DbgToggles[n_].on = 1;
    }
    ~ScopedDebugToggle() {
        DbgToggles[n_].on = 0;
        DebugMode = 0;
    }
    ScopedDebugToggle(const ScopedDebugToggle&) = delete;
    ScopedDebugToggle& operator=(const ScopedDebugToggle&) = delete;

private:
    int32_t n_;
};

}  // namespace battle_test
