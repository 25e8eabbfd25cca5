// The main window: its placement in window mode and the stored settings.
#pragma once

#include <cstdint>

#include "platform/io/rect.h"

// Where the window goes in window mode: the stored rectangle's top left,
// moved back onto a screen of screenWidth x screenHeight (a negative left or
// top becomes 0; a window that would pass the right or bottom edge is moved
// in). Without a stored rectangle the window goes to (0, 0).
void App_PlaceWindow(const Rect* stored, int32_t screenWidth, int32_t screenHeight, int32_t width,
                     int32_t height, int32_t* x, int32_t* y);
