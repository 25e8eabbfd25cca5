// The CPU editor over the current meka move set's CpuData: the CPU window
// (TW_CPU, dialog 138: the near and far bands and the patterns), the
// pattern window (TW_CPU_PATTERN, dialog 278: one pattern's conditions,
// probabilities, steps and change list) and the step window (TW_CPU_STEP,
// dialog 279: one step's command, options and change list).
// Tool_CpuSelect is the one operation that moves the editor's selection.
//
// Main thread only.
#pragma once

#include <cstdint>

// Opens the CPU window (which opens the others as the selection calls for
// them); nothing opens unless the current move set is a meka with its
// MekaParams.
void CpuEditor_Open();
// -999 for an argument keeps that row. The rows are clamped to the lists;
// the pattern and step windows are opened or destroyed as the selection
// has a pattern and the pattern has steps; the three windows refreshed.
void Tool_CpuSelect(int32_t pattern, int32_t patternChange, int32_t step, int32_t stepChange);
