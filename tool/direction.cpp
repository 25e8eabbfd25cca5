// The target page (tab 2, page 245), the lock settings "ロック設定"
// (dialog 247 with its pages 287 for mode 1 and 288 for mode 2), the
// direction select "方向選択" (dialog 289), and the text and columns that
// describe a direction element in lists.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tool/dlg.h"
#include "tool/elemdlg.h"
#include "tool/elemedit.h"
#include "tool/movectx.h"

namespace {

// Direction kinds (mode 2) and the motion sources of kind 1.
enum : uint8_t { KIND_MOVE = 0, KIND_SOURCE = 1, KIND_CHIP = 2, KIND_ATTACK = 3, KIND_FIRE = 4 };
constexpr const char* SOURCE_NAMES[] = {"慣性", "ｷｰ入力", "技",  "のけぞり",
                                        "重力", "重なり", "反動"};
// Must equal the length of SOURCE_NAMES. It bounds the lookup in SourceName, the channel test in
// KindRow and, through KIND_ROWS, the length of the list in dialog 289.
constexpr int32_t SOURCES = 7;
constexpr const char* DATA_TYPE_NAMES[] = {"now", "end", "end_slow"};
constexpr int32_t DATA_TYPES = 3;  // 3 and 4 are reserved

// An index outside 0..6 gives an empty string, so a stray channel byte in the data still yields
// printable text.
const char* SourceName(int32_t i) {
    return i >= 0 && i < SOURCES ? SOURCE_NAMES[i] : "";
}
const char* DataTypeName(int32_t i) {
    return i >= 0 && i < DATA_TYPES ? DATA_TYPE_NAMES[i] : "";
}

// A target kind's name and, for a judgement point of 0 or more, "(n)".
std::string PointText(const LinkPoint& p) {
    std::string s = Tool_TargetKindName(p.kind);
    // Points above 32 get no suffix, just like negative ones: 32 adds "(32)", 33 adds nothing.
    if (p.point >= 0 && p.point <= 32)
        s += "(" + std::to_string(p.point) + ")";
    return s;
}

// ---------------------------------------------------------------------------
// The target page.

void TargetColumns(HostDlg* page, int32_t list) {
    Dir_InsertColumns(page, list);
}

// Cells start at column 1, leaving column 0 to the caller. The element pointer is formed from
// *MoveContext.dirs.array on each call, after IsRecord has accepted the row.
void TargetRow(HostDlg* page, int32_t list, int32_t row) {
    if (MoveContext.dirs.IsRecord(row))
        Dir_SetCells(page, list, row, 1, *MoveContext.dirs.array + row);
}

void TargetEdit(HostDlg* page, int32_t row) {
    if (MoveContext.dirs.IsRecord(row))
        DirDlg_Run(page, *MoveContext.dirs.array + row);
}

// ---------------------------------------------------------------------------
// The direction select (dialog 289) over kind, sub-kind and data type.

struct KindBytes {
    uint8_t kind;
    int8_t source;
    uint8_t dataType;
};
// State of one run of dialog 289. Edits go straight into dir, and backup holds the three bytes the
// dialog can change, so that RunKindDlg can undo them.
struct KindEdit {
    DirectionElement* dir;
    KindBytes backup;
};

constexpr int32_t KIND_LIST = 1400;
constexpr int32_t KIND_DATA = 1410;  // 1410..1414
constexpr int32_t KIND_ROWS = 4 + SOURCES;
// Rows 0..3 and the kinds they choose; rows 4.. are the motion sources.
constexpr uint8_t ROW_KINDS[4] = {KIND_MOVE, KIND_CHIP, KIND_ATTACK, KIND_FIRE};

// Inverse of the row click in KindDlgProc: kind 3 gives row 2, and kind 1 with channel 2 gives row
// 6. An unknown kind or an out-of-range channel gives -1, meaning no row to select.
int32_t KindRow(const DirectionElement* d) {
    for (int32_t r = 0; r < 4; ++r)
        if (d->value == ROW_KINDS[r])
            return r;
    if (d->value == KIND_SOURCE && d->channel >= 0 && d->channel < SOURCES)
        return 4 + d->channel;
    return -1;
}

void KindRefresh(HostDlg* dlg, const DirectionElement* d) {
    // Only these two kinds carry a data type, and Dir_DescribeText prints it for them alone. For
    // other kinds the buttons are disabled but d->which keeps its value, so it is still there when
    // a typed kind is chosen again.
    const bool typed = d->value == KIND_SOURCE || d->value == KIND_CHIP;
    for (int32_t i = 0; i < 5; ++i) {
        HostDlg_SetCheck(dlg, KIND_DATA + i, d->which == i);
        HostDlg_Enable(dlg, KIND_DATA + i, typed && i < DATA_TYPES);
    }
}

intptr_t KindDlgProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // The KindEdit pointer arrives only with DLG_INIT, so it is stored first. Messages that come
    // before it find no user value and are left unhandled.
    if (message == DLG_INIT)
        HostDlg_SetUser(dlg, lParam);
    KindEdit* s = reinterpret_cast<KindEdit*>(HostDlg_User(dlg));
    if (!s)
        return 0;
    DirectionElement* d = s->dir;
    if (message == DLG_INIT) {
        Lv_Setup(dlg, KIND_LIST, LV_STYLE_GRID);
        Lv_InsertColumn(dlg, KIND_LIST, 0, 100, "処理名");
        Lv_Refresh(dlg, KIND_LIST, KIND_ROWS, [&](int32_t row) {
            // Same order as ROW_KINDS, which is not numeric order: row 1 is kind 2. Change both
            // arrays together. Rows 4..10 map to SOURCE_NAMES 0..6.
            static constexpr const char* FIRST[4] = {"移動方向", "ﾁｯﾌﾟ方向", "攻撃方向",
                                                     "弾発射方向"};
            Lv_SetCell(dlg, KIND_LIST, row, 0, row < 4 ? FIRST[row] : SOURCE_NAMES[row - 4]);
        });
        HostDlg_LvSelect(dlg, KIND_LIST, -1);
        const int32_t row = KindRow(d);
        Lv_ScrollTo(dlg, KIND_LIST, row, KIND_ROWS);
        Lv_Select(dlg, KIND_LIST, row);
        KindRefresh(dlg, d);
        return 1;
    }
    if (message == DLG_NOTIFY) {
        const HostDlgNotify* n = reinterpret_cast<const HostDlgNotify*>(lParam);
        // A click with a row outside the list is ignored, because n->row indexes ROW_KINDS or
        // becomes the channel below.
        if (!n || n->code != NM_CLICK || (int32_t)wParam != KIND_LIST || n->row < 0 ||
            n->row >= KIND_ROWS)
            return 0;
        // The first four rows leave d->channel untouched; only a motion source row sets it. Row 9,
        // for example, stores kind 1 with channel 5.
        if (n->row < 4) {
            d->value = ROW_KINDS[n->row];
        } else {
            d->value = KIND_SOURCE;
            d->channel = (int8_t)(n->row - 4);
        }
        KindRefresh(dlg, d);
        return 1;
    }
    if (message != DLG_COMMAND)
        return 0;
    const int32_t id = (int32_t)(wParam & 0xFFFF);
    if (Tool_EditorButton(dlg, id))
        return 1;
    if ((wParam >> 16) == BN_CLICKED && id >= KIND_DATA && id < KIND_DATA + 5) {
        d->which = (uint8_t)(id - KIND_DATA);
        KindRefresh(dlg, d);
    } else {
        return 0;
    }
    return 1;
}

// Runs the dialog directly on the element. A result of 1 keeps the edits; any other result puts
// back value, channel and which. The state lives on this stack frame, which outlasts the modal
// run.
void RunKindDlg(HostDlg* owner, DirectionElement* d) {
    KindEdit s{d, {d->value, d->channel, d->which}};
    if (HostDlg_RunModal(289, owner, KindDlgProc, reinterpret_cast<intptr_t>(&s)) == 1)
        return;
    d->value = s.backup.kind;
    d->channel = s.backup.source;
    d->which = s.backup.dataType;
}

// ---------------------------------------------------------------------------
// The lock settings (dialog 247).

constexpr int32_t LOCK_MODE = 1300;     // 1300..1307
constexpr int32_t LOCK_FLAG = 1310;     // 1310..1312 flag bits 0..2
constexpr int32_t LOCK_REFRESH = 1320;  // 1320 origin, 1321 target
constexpr int32_t LOCK_OFFSET = 1330;
constexpr int32_t LOCK_SPREAD = 1331;
constexpr int32_t LOCK_ORIGIN = 1340;
constexpr int32_t LOCK_ORIGIN_CHANGE = 1341;
constexpr int32_t TARGET_TEXT = 1350;  // page 287
constexpr int32_t TARGET_CHANGE = 1351;
constexpr int32_t KIND_TEXT = 1360;  // page 288
constexpr int32_t KIND_CHANGE = 1361;

using LockEdit = ElementEdit<DirectionElement>;

void SetDescribed(HostDlg* dlg, int32_t id, const DirectionElement* d, int32_t mode,
                  int32_t parts) {
    char text[160];
    Dir_DescribeText(d, mode, text, sizeof text, parts);
    HostDlg_SetText(dlg, id, text);
}

// Copies the element into the dialog and its two pages. fields is true only at DLG_INIT; later
// calls leave the edit boxes alone, so a button click does not rewrite what the user is typing
// there.
void LockRefresh(HostDlg* dlg, LockEdit* s, bool fields) {
    const DirectionElement* d = s->element;
    if (fields) {
        Dlg_SetInt(dlg, LOCK_OFFSET, d->offset);
        Dlg_SetInt(dlg, LOCK_SPREAD, d->spread);
    }
    for (int32_t i = 0; i < 8; ++i)
        HostDlg_SetCheck(dlg, LOCK_MODE + i, d->source == i);
    for (int32_t i = 0; i < 3; ++i)
        HostDlg_SetCheck(dlg, LOCK_FLAG + i, (d->flags >> i) & 1);
    HostDlg_SetCheck(dlg, LOCK_REFRESH, d->reresolve & 1);
    HostDlg_SetCheck(dlg, LOCK_REFRESH + 1, (d->reresolve >> 1) & 1);
    HostDlg_Enable(dlg, LOCK_REFRESH + 1, d->source == 1);
    // The mode is passed as a constant here and for the pages, not taken from d->source, so each
    // text shows its own mode's wording whichever mode is chosen.
    SetDescribed(dlg, LOCK_ORIGIN, d, 1, 1);
    if (s->pages[0])
        SetDescribed(s->pages[0], TARGET_TEXT, d, 1, 2);
    if (s->pages[1])
        SetDescribed(s->pages[1], KIND_TEXT, d, 2, 2);
    const int32_t stack = HostDlg_ControlId(dlg, "pages");
    // Modes other than 1 and 2 have no page, so the whole page stack is hidden for them.
    HostDlg* shown = d->source == 1 ? s->pages[0] : d->source == 2 ? s->pages[1] : nullptr;
    HostDlg_ShowControl(dlg, stack, shown != nullptr);
    if (shown)
        HostDlg_ShowPage(shown);
}

// The pages of modes 1 and 2: a text and its 変更 button. Their value is
// the lock settings' state.
intptr_t LockPageProc(HostDlg* page, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == DLG_INIT) {
        HostDlg_SetUser(page, lParam);
        return 1;
    }
    LockEdit* s = reinterpret_cast<LockEdit*>(HostDlg_User(page));
    if (message != DLG_COMMAND || !s || (wParam >> 16) != BN_CLICKED)
        return 0;
    const int32_t id = (int32_t)(wParam & 0xFFFF);
    if (id == TARGET_CHANGE)
        LinkDlg_Run(s->dlg, &s->element->link2);
    else if (id == KIND_CHANGE)
        RunKindDlg(s->dlg, s->element);
    else
        return 0;
    // The refresh goes to the parent dialog, since it redraws this page's text together with the
    // parent's own controls. It runs whatever result the sub-dialog gave.
    LockRefresh(s->dlg, s, false);
    return 1;
}

intptr_t LockDlgProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    LockEdit* s = Tool_EditOf<DirectionElement>(dlg, message, lParam);
    if (!s)
        return 0;
    DirectionElement* d = s->element;
    if (message == DLG_INIT) {
        const intptr_t value = reinterpret_cast<intptr_t>(s);
        // Both pages must exist before LockRefresh, which fills their texts and shows the one that
        // fits the mode.
        s->pages[0] = HostDlg_CreateChild(287, dlg, LockPageProc, value);
        s->pages[1] = HostDlg_CreateChild(288, dlg, LockPageProc, value);
        LockRefresh(dlg, s, true);
        return 1;
    }
    if (message != DLG_COMMAND)
        return 0;
    const int32_t id = (int32_t)(wParam & 0xFFFF);
    const uint32_t code = (uint32_t)(wParam >> 16);
    if (Tool_EditorButton(dlg, id))
        return 1;
    // Returns without a refresh, as no other control in this dialog shows the offset or the
    // spread.
    if (code == EN_CHANGE && id == LOCK_OFFSET) {
        Dlg_GetInt(dlg, id, 1, -9999, 9999, &d->offset);
        return 1;
    }
    if (code == EN_CHANGE && id == LOCK_SPREAD) {
        Dlg_GetInt(dlg, id, 1, -9999, 9999, &d->spread);
        return 1;
    }
    if (code != BN_CLICKED)
        return 0;
    if (id >= LOCK_MODE && id < LOCK_MODE + 8) {
        d->source = (uint8_t)(id - LOCK_MODE);
    } else if (id >= LOCK_FLAG && id < LOCK_FLAG + 3) {
        const int32_t bit = 1 << (id - LOCK_FLAG);
        // The flag follows the state of the check box, and the other bits are kept: id 1312 sets
        // or clears bit value 4.
        d->flags = HostDlg_GetCheck(dlg, id) ? (d->flags | bit) : (d->flags & ~bit);
    } else if (id == LOCK_REFRESH || id == LOCK_REFRESH + 1) {
        // Toggles the stored bit instead of reading the control; LockRefresh then sets the check
        // from the result. Id 1321 flips bit value 2.
        d->reresolve ^= (uint8_t)(1 << (id - LOCK_REFRESH));
    } else if (id == LOCK_ORIGIN_CHANGE) {
        LinkDlg_Run(dlg, &d->link1);
    } else {
        return 0;
    }
    LockRefresh(dlg, s, false);
    return 1;
}

}  // namespace

const ElementPageKind TargetPageKind = {TargetColumns, TargetRow, TargetEdit};

int DirDlg_Run(HostDlg* owner, DirectionElement* dir) {
    return Tool_RunElementEditor(247, owner, LockDlgProc, dir);
}

// parts is a bit mask: 1 for the origin, 2 for the target, 3 for both joined by an arrow. Mode 1
// with both parts reads like "A(3) → B". The mode is an argument so that callers can ask for a
// wording other than the element's own source. The text is cut to fit size and terminated.
void Dir_DescribeText(const DirectionElement* e, int32_t mode, char* text, size_t size,
                      int32_t parts) {
    if (!text || size == 0)
        return;
    text[0] = '\0';
    if (!e)
        return;
    std::string s;
    if (parts & 1) {
        // These modes have a fixed text that replaces the whole description, so the target part is
        // skipped even when asked for.
        if (mode == 0 || mode == 3) {
            std::snprintf(text, size, "%s", mode == 0 ? "０度" : "∞回転");
            return;
        }
        if (mode == 1)
            s = PointText(e->link1);
        else if (mode == 2)
            s = Tool_TargetKindName(e->link1.kind);
    }
    if (parts & 2) {
        if (parts & 1)
            s += " → ";
        if (mode == 1) {
            s += PointText(e->link2);
        } else if (mode == 2) {
            switch (e->value) {
                case KIND_MOVE:
                    s += "移動方向";
                    break;
                case KIND_ATTACK:
                    s += "攻撃方向";
                    break;
                case KIND_FIRE:
                    s += "弾発射方向";
                    break;
                case KIND_SOURCE:
                case KIND_CHIP:
                    // The data type follows in brackets: channel 2 with which 1 gives "技(end)". A
                    // reserved type leaves the brackets empty.
                    s += e->value == KIND_CHIP ? "ﾁｯﾌﾟ方向" : SourceName(e->channel);
                    s += "(";
                    s += DataTypeName(e->which);
                    s += ")";
                    break;
                default:
                    break;
            }
        }
    }
    std::snprintf(text, size, "%s", s.c_str());
}

void Dir_InsertColumns(HostDlg* dlg, int32_t list) {
    Lv_InsertColumn(dlg, list, 0, 200, "ﾀｲﾌﾟ");
    Lv_InsertColumn(dlg, list, 2, 56, "0 or 180");
    Lv_InsertColumn(dlg, list, 1, 64, "角度補正");
    Lv_InsertColumn(dlg, list, 1, 68, "ﾗﾝﾀﾞﾑ補正");
}

// Fills four cells from column first on: description, flag bit 1, offset and spread.
void Dir_SetCells(HostDlg* dlg, int32_t list, int32_t row, int32_t first,
                  const DirectionElement* e) {
    char buf[160];
    Dir_DescribeText(e, e->source, buf, sizeof buf, 3);
    Lv_SetCell(dlg, list, row, first, buf);
    Lv_SetCell(dlg, list, row, first + 1, (e->flags & 2) ? "○" : "×");
    // With flag bit 0 set the offset carries an explicit sign, so 30 shows as "+30" instead of
    // "30". The sign is written separately, hence the absolute value, widened first so that the
    // lowest 32-bit value cannot overflow.
    if (e->flags & 1)
        std::snprintf(buf, sizeof buf, "%c%lld", e->offset >= 1 ? '+' : '-',
                      std::llabs((long long)e->offset));
    else
        std::snprintf(buf, sizeof buf, "%d", (int)e->offset);
    Lv_SetCell(dlg, list, row, first + 2, buf);
    std::snprintf(buf, sizeof buf, "%d", (int)e->spread);
    Lv_SetCell(dlg, list, row, first + 3, buf);
}
