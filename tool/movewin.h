// The move editor's windows among themselves: the openers and refreshes
// that Tool_SelectMove (movectx.h) calls, and the row texts two windows
// share. The windows: the move list (movelist.cpp), the block list and the
// block information (blocklist.cpp), the list window (steplist.cpp) and
// the algorithm info window with its element pages (alginfo.cpp).
//
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/moveset.h"
#include "engine/waza.h"
#include "platform/host/host_dialog.h"
#include "tool/dlg.h"

// The list controls of the three list windows.
inline constexpr int32_t MOVELIST_LIST = 2031;
inline constexpr int32_t BLOCKLIST_LIST = 2037;
inline constexpr int32_t STEPLIST_LIST = 2026;

// The move set the editor works on (the move-set cursor's row) and its
// body; -1 and null when the cursor names no move set of the database.
int32_t MoveCtx_Set();
GrpBody* MoveCtx_Body();

// The shape of the three list windows' procedures: DLG_INIT stores the
// window in its slot and sets the list up (grid lines) before init; button
// clicks go to command, the list's notifications to notify; the rest as
// every modeless window (Tool_CommonMessage).
struct ListWindowShape {
    int32_t slot;
    int32_t list;
    void (*init)(HostDlg* dlg);
    void (*command)(HostDlg* dlg, int32_t id);
    void (*notify)(HostDlg* dlg, const HostDlgNotify* n);
};
intptr_t ListWindow_Message(const ListWindowShape& shape, HostDlg* dlg, uint32_t message,
                            uintptr_t wParam, intptr_t lParam);
// The arrow keys of the move and block lists: the row one page above or
// below (left, right), one above or below (up, down), within 0..count;
// -1 for another key.
int32_t ListWindow_KeyRow(HostDlg* dlg, int32_t list, int32_t key, int32_t from, int32_t count);
// After a key moved the selection from one row to another by more than one
// row, the list shows and selects the row the selection took (row).
void ListWindow_ShowJump(HostDlg* dlg, int32_t list, int32_t from, int32_t to, int32_t row,
                         int32_t count);

// The tab windows (the algorithm info window, the process editor): their
// tab control ("tabs"), and the tab the user chose when message is that
// control's TCN_SELCHANGE (-1 for any other message).
int32_t TabWindow_Tabs(HostDlg* dlg);
int32_t TabWindow_ChosenTab(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam);

// A list window's clipboard (記憶, ｺﾋﾟｰ): a deep copy of the remembered
// record and the row it came from; it lives for the whole run.
// Copy is the kind's module operation (dst, src).
template <typename T, int (*Copy)(T*, const T*)>
struct ListClipboard {
    bool valid = false;
    int32_t row = -1;
    T record{};

    // 記憶: 1 when src (at row r) is remembered.
    int Take(const T* src, int32_t r) {
        if (!Copy(&record, src))
            return 0;
        valid = true;
        row = r;
        return 1;
    }
    // ｺﾋﾟｰ: dst becomes a copy of the remembered record; 0 while nothing is
    // remembered or the edit is refused (what names it).
    int PasteOnto(T* dst, const char* what) {
        if (!valid || !Tool_EditAllowed(what))
            return 0;
        Copy(dst, &record);
        return 1;
    }
};

// Each opener makes its window in its slot (a previous one destroyed); the
// refreshes do nothing while the window is not open.
void MoveList_Open();
void MoveList_Refresh();
void BlockList_Open();
void BlockList_Refresh();
void BlockInfo_Open();
void BlockInfo_Refresh();
void StepList_Open();
void StepList_Refresh();
void AlgInfo_Open();
// Refreshes only the page of the selected tab.
void AlgInfo_RefreshPage();

// The block list's "先頭のｱﾆﾒ名" of block (of move set set): "-----------"
// for an empty process list 0, "(スプライトなし)" without a SPRITE step,
// "【残像】" for the sprite file -1, else the pattern name of the first
// SPRITE step's animation in its sprite file (-999: the set's base sprite
// file); empty for a sprite file or animation out of range.
void Block_FirstAnimText(int32_t set, const WazaBlock* block, char* out, size_t size);
