// The move-set list (TW_GRP_LIST, dialog 273) and the settings of the
// selected move set (TW_GRP_SET, dialog 268), and the move sets' trial-load
// flags (ﾃｽﾄ用ﾛｰﾄﾞ; in memory only, cleared at the start).
//
// Main thread only.
#pragma once

#include <cstdint>

#include "platform/host/host_dialog.h"

// Opens (or reopens) the move-set list.
void GrpList_Open();
// Opens the settings window again over the list (a previous instance
// destroyed), then makes activate (when given) the active window.
void GrpSet_Open(HostDlg* activate);

// One flag per move set of the database (new ones clear).
void GrpTrial_Resize();
int GrpTrial_Get(int32_t grp);
