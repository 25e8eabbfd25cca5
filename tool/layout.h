// The tool's window layout, kept in "Dat\Dbg.dat": 28 window positions
// (i32 x, i32 y) followed by 28 bytes of window flags, 252 bytes, no header.
#pragma once

#include <cstdint>

#include "platform/io/rect.h"

inline constexpr int TOOL_WINDOW_COUNT = 28;
inline constexpr uint32_t TOOL_LAYOUT_BYTES = 252;

struct ToolLayoutRecord {
    Point pos[TOOL_WINDOW_COUNT];
    uint8_t flags[TOOL_WINDOW_COUNT];
};
static_assert(sizeof(ToolLayoutRecord) == TOOL_LAYOUT_BYTES);

extern ToolLayoutRecord ToolLayout;

// Clears ToolLayout and reads "Dat\Dbg.dat": the disk file under the base
// directory when there is one, else the battle-side archive's entry.
// 1 when read; 0 when absent or shorter than 252 bytes (ToolLayout stays
// cleared).
int Tool_LoadLayout();
// Writes ToolLayout to the disk file "Dat\Dbg.dat" under the base
// directory (an atomic write, host_files.h; the folder made when missing).
// 1 ok, 0 when it could not be written (the old file is then untouched).
int Tool_SaveLayout();
