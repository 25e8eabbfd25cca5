// The windows over a meka move set's MekaParams: the character sheet
// (TW_SHEET, dialog 269: the stats and the move each of the 83 standard
// actions plays), the meka voices (TW_MEKA_VOICES, dialog 166: 11
// situations of 8 voice slots), and the modal picker over the 83 action
// rows (dialog 270) that the change dialog uses. They work on the move set
// the cursor selects and read its block again at every refresh.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "platform/host/host_dialog.h"

// The name of action row 0..82 (Shift-JIS); "" out of range.
const char* Tool_MekaActionName(int32_t row);

// Open the window over owner, a previous instance destroyed first; nothing
// opens unless the current move set is a meka with its MekaParams. The
// meka voices have no close box.
void Sheet_Open(HostDlg* owner);
void MekaVoices_Open(HostDlg* owner);

// Dialog 270 "技リスト選択": starts on *row; a click picks a row, a
// double-click picks it and ends as OK. OK writes the pick and returns 1;
// ｷｬﾝｾﾙ leaves *row as it was and returns 0.
int Tool_PickMoveList(HostDlg* owner, int32_t* row);
