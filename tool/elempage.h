// What an element page of the algorithm info window adds to the shared
// page behaviour (alginfo.cpp): its columns after "No", the cells of an
// element row, and the editor a double-click opens on an element. A page
// without a kind shows "No" and the new row only, and opens no editor.
// The kinds are installed once by AlgInfo_InstallPageKinds (tool/pages.cpp),
// one line per page.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "platform/host/host_dialog.h"

struct ElementPageKind {
    // Inserts the columns after "No" (Lv_InsertColumn) into list of page.
    void (*columns)(HostDlg* page, int32_t list);
    // Fills the cells 1.. of element row (the page's list is the current
    // move's or block's, reached through MoveContext) and may set its
    // colours (Lv_SetRowColours); column 0 is the shared code's.
    void (*row)(HostDlg* page, int32_t list, int32_t row);
    // The editor (modal, over page) on element row; the page is refreshed
    // after it. Null: none.
    void (*edit)(HostDlg* page, int32_t row);
};

// tab: 0 ｷｰ入力, 1 ﾘﾝｸ, 2 目標, 3 ﾍﾞｸﾄﾙ, 4 慣性ﾍﾞｸﾄﾙ, 5 攻撃, 6 のけぞり,
// 7 弾発射, 8 接触, 9 変更条件, 10 技ｺﾏﾝﾄﾞ.
void AlgInfo_SetPageKind(int32_t tab, const ElementPageKind* kind);
// Installs every page's kind (called by Tool_Open before a window opens).
void AlgInfo_InstallPageKinds();
