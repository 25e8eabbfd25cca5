// The 83 command slots of a meka's move set (MekaParams::slotSet and
// slotMove): the name of each standard action, and the modal picker over
// the slots.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "platform/host/host_dialog.h"

// The slot's name (Shift-JIS): the 33 standard actions, then the attack
// inputs 33..74 (ground or air, lever, buttons) and the lever-twice inputs
// 75..82. Null outside 0..82.
const char* MekaActionName(int32_t slot);
// The move-list picker (modal, over owner) on the caller's row variable:
// it starts on *row; OK writes the chosen slot and returns 1, ｷｬﾝｾﾙ leaves
// *row and returns 0.
int Tool_PickMoveList(HostDlg* owner, int32_t* row);
