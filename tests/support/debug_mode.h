// Test helper: debug mode on for one scope (DebugMode), so that the debug
// lines of the code under test reach standard error, where a test can
// capture them.
#pragma once

#include <cstdint>

#include "platform/io/gamestate.h"

class DebugModeOn {
public:
    DebugModeOn() : saved_(DebugMode) { DebugMode = 1; }
    ~DebugModeOn() { DebugMode = saved_; }
    DebugModeOn(const DebugModeOn&) = delete;
    DebugModeOn& operator=(const DebugModeOn&) = delete;

private:
    uint32_t saved_;
};
