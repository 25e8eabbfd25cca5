// The windows over a meka move set's MekaParams: the character sheet
// (TW_SHEET, dialog 269: the stats and the move each of the 83 standard
// actions plays) and the meka voices (TW_MEKA_VOICES, dialog 166: 11
// situations of 8 voice slots). They work on the move set the cursor
// selects and read its block again at every refresh. The modal picker over
// the action rows (dialog 270, Tool_PickMoveList) is declared in
// mekaslots.h and made here with the sheet's rows.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/host/host_dialog.h"

// Open the window over owner, a previous instance destroyed first; nothing
// opens unless the current move set is a meka with its MekaParams. The
// meka voices have no close box.
void Sheet_Open(HostDlg* owner);
void MekaVoices_Open(HostDlg* owner);

// Names read through indices from files, bounds-checked: move set grp's
// name, and the name of move `move` of set grp (the current set for -998);
// "" for a set or move that does not exist.
std::string Tool_GrpName(int32_t grp);
std::string Tool_GrpMoveName(int32_t grp, int32_t move);
