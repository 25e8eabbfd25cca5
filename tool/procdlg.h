// The animation-process editor's modal dialogs, on the editor's current
// step (MoveContext.procSteps over channel MoveContext.procChannel of the
// current block): the step settings of every kind, one SPRITE step's
// sprite information, and the multiple set that inserts one SPRITE step per
// checked step of an animation.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "platform/host/host_dialog.h"

// Dialog 207 "処理の設定" on the current step. 1 OK (the step took the
// chosen kind and its block), 0 CANCEL (unchanged).
int StepDlg_Run(HostDlg* owner);
// Dialog 204 "スプライト情報" on the current SPRITE step. 1 OK, 0 ｷｬﾝｾﾙ.
int SprInfoDlg_Run(HostDlg* owner);
// Dialog 250 "スプライト情報" (the multiple set): OK inserts its steps at the
// current step index of the current channel and returns 1; ｷｬﾝｾﾙ 0.
int SprMultiDlg_Run(HostDlg* owner);

// The multiple set's wait recomputation over an animation's steps, where
// durations[i] is step i's wait + 1 (count steps): mode 0 scales by value
// percent (at least 1 each), mode 1 packs the steps into value frames in
// proportion (a single step takes value, at least 1; a total of 0 or less
// gives every step 1), mode 2 gives every step value (1 when value <= 0).
// Another mode gives every step its duration. The results fit 32 bits.
void SprWait_Compute(int32_t mode, int32_t value, const int32_t* durations, int32_t count,
                     int32_t* waits);
