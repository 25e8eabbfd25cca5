// The sprite-file list (TW_OBJ_LIST, dialog 274). Inserting and deleting
// rows moves every stored sprite-file index (Db_ShiftRefs kind 2); the
// trial loads go through the tool's reference table.
//
// Main thread only.
#pragma once

// Opens (or reopens) the window.
void ObjList_Open();
