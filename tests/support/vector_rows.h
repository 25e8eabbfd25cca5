// Test helper: the row operations' plain scalar code switched on for a
// scope (platform/gfx/blitrows.h), so that a test can draw the same blit
// through the vector paths and through the code they are held to.
#pragma once

#include "platform/gfx/blitrows.h"

class ScalarRows {
public:
    ScalarRows() { Blt_UseVectorRows(false); }
    ~ScalarRows() { Blt_UseVectorRows(true); }
    ScalarRows(const ScalarRows&) = delete;
    ScalarRows& operator=(const ScalarRows&) = delete;
};
