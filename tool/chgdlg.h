// The change conditions: the element page of the current block's change
// elements (tab 9 of the algorithm info window), the row texts every change
// list shows (the CPU editor's too) and the modal algorithm change dialog
// on the element MoveContext.chg points at.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/chgdata.h"
#include "platform/host/host_dialog.h"
#include "tool/elempage.h"

// The columns after "No" of a change list (飛び先 jumpWidth pixels wide: 128
// on the page, 56 in the CPU editor), and the cells 1.. of one element row
// (set: the move set a -998 names); greyNoJump greys the rows that do not
// jump (the page's rule; the CPU editor's lists keep the normal colours).
void ChgPage_Columns(HostDlg* dlg, int32_t list, int32_t jumpWidth = 128);
void ChgPage_RowText(HostDlg* dlg, int32_t list, int32_t row, const ChgElement* e, int32_t set,
                     bool greyNoJump = true);
// The page of tab 9 (template 211): these columns and rows, and the
// dialog on a double-clicked element.
extern const ElementPageKind ChgPageKind;
// Dialog 212 "アルゴリズムチェンジ" on MoveContext.chg.current. 1 OK, 0 ｷｬﾝｾﾙ
// (the element as it was, byte for byte).
int ChgDlg_Run(HostDlg* owner);
