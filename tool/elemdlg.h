// The element pages of the key input, link, target, vector and inertia
// tabs, and the dialogs other editors reuse on the records embedded in
// their elements: the link settings on a LinkPoint and the lock settings
// on a DirectionElement, with the text and columns that describe a
// direction in lists.
//
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/moveelem.h"
#include "platform/host/host_dialog.h"
#include "tool/elempage.h"

// The page kinds of tabs 0 to 4 (installed by AlgInfo_InstallPageKinds).
extern const ElementPageKind KeyPageKind;
extern const ElementPageKind LinkPageKind;
extern const ElementPageKind TargetPageKind;
extern const ElementPageKind VecPageKind;
extern const ElementPageKind InertiaPageKind;

// The name of a target kind (0..30); "" for any other value.
const char* Tool_TargetKindName(int32_t kind);

// The link settings (modal, over owner) on *link: OK keeps the edits (1),
// ｷｬﾝｾﾙ restores the 28 bytes (0).
int LinkDlg_Run(HostDlg* owner, LinkPoint* link);
// The lock settings (modal, over owner) on *dir: OK keeps the edits (1),
// ｷｬﾝｾﾙ restores the whole element, its link points included (0).
int DirDlg_Run(HostDlg* owner, DirectionElement* dir);

// The text of a direction element in lists, as if its mode were mode:
// parts bit 0 the origin, bit 1 the target or direction ("A → B" for
// both). Values outside their ranges give empty names.
void Dir_DescribeText(const DirectionElement* e, int32_t mode, char* text, size_t size,
                      int32_t parts);
// The four direction columns ("ﾀｲﾌﾟ", "0 or 180", "角度補正", "ﾗﾝﾀﾞﾑ補正")
// appended to list, and their cells from column first on.
void Dir_InsertColumns(HostDlg* dlg, int32_t list);
void Dir_SetCells(HostDlg* dlg, int32_t list, int32_t row, int32_t first,
                  const DirectionElement* e);
