// The sound-effect list (TW_SE_LIST, dialog 275) and the settings of the
// selected sound effect (TW_SE_SET, dialog 276). Inserting and deleting
// rows moves every stored sound-effect index (Db_ShiftRefs kind 3); a
// double-click plays the row's file as the tool's preview.
//
// Main thread only.
#pragma once

// Opens (or reopens) both windows.
void SeList_Open();
