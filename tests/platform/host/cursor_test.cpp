// The window system's cursor counter.
#include "platform/host/host_cursor.h"

#include <gtest/gtest.h>

namespace {

// No start value is assumed: each call returns the counter after its step, so two hides need two
// shows to balance.
TEST(Cursor, ShownWhileTheCounterIsZeroOrMore) {
    const int start = Host_CursorCounter();
    EXPECT_EQ(Host_ShowCursor(false), start - 1);
    EXPECT_EQ(Host_ShowCursor(false), start - 2);
    EXPECT_EQ(Host_ShowCursor(true), start - 1);
    EXPECT_EQ(Host_ShowCursor(true), start);
    EXPECT_EQ(Host_CursorCounter(), start);
}

}  // namespace
