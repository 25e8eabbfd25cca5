// The window system's mouse cursor, shown or hidden by a counter: each
// request to show adds one, each request to hide takes one away, and the
// cursor is shown while the counter is 0 or more (it starts at 0). The
// adventure hides it at start-up and draws its own.
#pragma once

// Adds one (show) or takes one away (hide) and returns the new counter. With
// a window system the cursor over the window follows the counter; headless
// only the counter changes.
int Host_ShowCursor(bool show);
// The counter as it is (tests).
int Host_CursorCounter();
