// The animation-process editor (dialog 202 "アルゴリズム", slot TW_ALGORITHM):
// eight tabs, one page per process channel of the current block, each
// listing the channel's steps with their start times and a text per step
// kind; insert, delete, 記憶 and ｺﾋﾟｰ over one clipboard shared by the
// pages; a double-click opens the step settings or the sprite information
// (procdlg.h). The editor's cursor is MoveContext.procChannel and
// MoveContext.procSteps.
//
// The row texts are pure functions over a step array, so that they can be
// checked and measured without a window.
//
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/procdata.h"

// The running totals of a list: totals[r] the frames before step r,
// totals[count] the whole list, computed in 64 bits in index order (a LOOP
// adds its range count - 1 times over, each step of the range by its own
// kind, so nested loops multiply; a count below 2 or -1 adds nothing) and
// saturated far above what a cell shows. depth[r] is the number of LOOP
// steps whose range (target .. loop - 1, a target below 0 taken as 0)
// holds step r.
struct ProcListShape {
    std::vector<int64_t> totals;
    std::vector<int32_t> depth;
};
void ProcEd_Shape(const ProcessStep* steps, int32_t count, ProcListShape* shape);
// A total as the 総wait column shows it: at most 2^31 - 1.
int32_t ProcEd_ShownTotal(int64_t total);

// The cells of one row: the columns of the widest page layout.
inline constexpr int32_t PROC_CELL_COUNT = 13;
inline constexpr size_t PROC_CELL_SIZE = 320;
struct ProcRowCells {
    char cell[PROC_CELL_COUNT][PROC_CELL_SIZE];
};
// Step r of steps (count steps) with its start time and its LOOP depth:
// "No", 総wait, and the columns of its own kind's layout (set is the move
// set whose base sprite file -999 names; launches the launch entries of the
// move). A kind outside 0..10 shows "?" after the prefix.
void ProcEd_RowCells(const ProcessStep* steps, int32_t count, int32_t r, int64_t total,
                     int32_t depth, int32_t set, int32_t launches, ProcRowCells* out);
// The number of columns of channel's page.
int32_t ProcEd_ColumnCount(int32_t channel);

// Opens the window (a previous one destroyed) on channel 0, step 0.
void ProcEd_Open();
// Channel and step (each unless -999) become current while the window is
// open; the cursor, the preview, the row selection and the page follow.
void ProcEd_Select(int32_t channel, int32_t step);
// Rebuilds the list of the selected page (nothing while closed).
void ProcEd_RefreshPage();
// Tool_SelectMove's part: the cursor re-pointed into the current block
// (or at nothing), then the page refreshed.
void ProcEd_Follow();
