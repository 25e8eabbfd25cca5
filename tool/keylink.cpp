// The key input page (tab 0, page 240) with its editor "キー入力設定"
// (dialog 241), and the link page (tab 1, page 253) with the link settings
// "リンク設定" (dialog 252), which the lock settings and the bullet
// settings also open on the link points inside their elements.
#include <cstdio>

#include "tool/dlg.h"
#include "tool/elemdlg.h"
#include "tool/elemedit.h"
#include "tool/movectx.h"

namespace {

// The names of the target kinds, in kind order.
constexpr const char* TARGET_KIND_NAMES[] = {
    "自分自身",
    "親",
    "親の親",
    "オプション",
    "親のオプション",
    "オプション2",
    "親のオプション2",
    "対応するメカ",
    "標的",
    "親の標的",
    "メカの標的",
    "最も最近ヒットした対象物",
    "親の最も最近ヒットした対象物",
    "前の弾",
    "次の弾",
    "（自分が）最初に撃った弾",
    "（自分が）最後に撃った弾",
    "（親が）最初に撃った弾",
    "（親が）最後に撃った弾",
    "前のﾚｰｻﾞｰ",
    "次のﾚｰｻﾞｰ",
    "前のﾚｰｻﾞｰ枝",
    "次のﾚｰｻﾞｰ枝",
    "（自分が）最初に撃ったﾚｰｻﾞｰ",
    "（自分が）最後に撃ったﾚｰｻﾞｰ",
    "（親が）最初に撃ったﾚｰｻﾞｰ",
    "（親が）最後に撃ったﾚｰｻﾞｰ",
    "現画面端",
    "画面左端の地面座標（交代に）",
    "画面右端の地面座標（敵出現に）",
    "ヒットした敵にくっつく",
};
// Counted from the table, so the list, the range checks and the names cannot disagree. A kind is
// the index of its name, which makes the order of the table part of the data's meaning.
constexpr int32_t TARGET_KINDS = (int32_t)(sizeof TARGET_KIND_NAMES / sizeof *TARGET_KIND_NAMES);
static_assert(TARGET_KINDS == 31);

// Judgement points: -1 none, 0..31 a judgement rectangle, 32 the chip centre.
constexpr int32_t POINT_MIN = -1;
constexpr int32_t POINT_MAX = 32;

// ---------------------------------------------------------------------------
// Key input.

// The ten fields in the editor's order (which is also the record's).
constexpr int32_t FREE_FIELDS = 10;
// Maps a field number to the element's member, so the edit boxes, views and buttons can share
// loops. The index must be 0..9 and is not checked here.
int32_t* FreeField(FreeMoveElement* e, int32_t i) {
    int32_t* const fields[FREE_FIELDS] = {
        &e->startLimitX, &e->startLimitY, &e->endLimitX, &e->endLimitY, &e->limitStepX,
        &e->limitStepY,  &e->accelX,      &e->accelY,    &e->decelX,    &e->decelY};
    return fields[i];
}

// The three id ranges share one field number: field 6 is accelX, with edit box 1106, view 1126 and
// button 1146.
constexpr int32_t KEY_FIELD = 1100;  // 1100..1109 the fields
constexpr int32_t KEY_VIEW = 1120;   // 1120..1129 their values / 256
constexpr int32_t KEY_FIX = 1140;    // 1140..1149 their "<<" buttons

// Four columns for x, then the same four for y. KeyRow fills them from column 1 in this order, so
// the two must change together.
void KeyColumns(HostDlg* page, int32_t list) {
    for (const char* title : {"x最大(初期)", "x最大(終了)", "x最大(増分)", "x増分", "y最大(初期)",
                              "y最大(終了)", "y最大(増分)", "y増分"})
        Lv_InsertColumn(page, list, 1, 64, title);
}

// Prints the raw value and, in brackets, its whole part in units of 256: 640 gives "640(  2)". The
// shift rounds down, so -128 gives -1 and not 0.
void FormatLimit(char* buf, size_t size, int32_t v) {
    std::snprintf(buf, size, "%d(%3d)", (int)v, (int)(v >> 8));
}

void KeyRow(HostDlg* page, int32_t list, int32_t row) {
    // A row without an element is left as it is; the array must not be indexed with it.
    if (!MoveContext.frees.IsRecord(row))
        return;
    const FreeMoveElement& e = (*MoveContext.frees.array)[row];
    struct Axis {
        int32_t start, end, step, accel;
    };
    // Each axis lists its values in the order of the column titles, so one loop can write both.
    // The deceleration fields have no column and show only in the editor.
    const Axis axes[2] = {{e.startLimitX, e.endLimitX, e.limitStepX, e.accelX},
                          {e.startLimitY, e.endLimitY, e.limitStepY, e.accelY}};
    char buf[32];
    int32_t column = 1;
    for (const Axis& a : axes) {
        FormatLimit(buf, sizeof buf, a.start);
        Lv_SetCell(page, list, row, column++, buf);
        // When the limit ends where it starts there is nothing to step through, so the end and
        // step cells show "--" whatever the stored step is.
        const bool same = a.end == a.start;
        FormatLimit(buf, sizeof buf, a.end);
        Lv_SetCell(page, list, row, column++, same ? "--" : buf);
        FormatLimit(buf, sizeof buf, a.step);
        Lv_SetCell(page, list, row, column++, same ? "--" : buf);
        std::snprintf(buf, sizeof buf, "%d", (int)a.accel);
        Lv_SetCell(page, list, row, column++, buf);
    }
}

// Writes the views and, when fields is true, the edit boxes too. A "<<" press passes false, as it
// has already rewritten the one box it changed.
void KeyRefresh(HostDlg* dlg, FreeMoveElement* e, bool fields) {
    for (int32_t i = 0; i < FREE_FIELDS; ++i) {
        if (fields)
            Dlg_SetInt(dlg, KEY_FIELD + i, *FreeField(e, i));
        Dlg_SetFixedView(dlg, KEY_VIEW + i, *FreeField(e, i));
    }
}

intptr_t KeyDlgProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // No element belongs to the dialog when this is null, so nothing below may run.
    ElementEdit<FreeMoveElement>* s = Tool_EditOf<FreeMoveElement>(dlg, message, lParam);
    if (!s)
        return 0;
    FreeMoveElement* e = s->element;
    if (message == DLG_INIT) {
        KeyRefresh(dlg, e, true);
        return 1;
    }
    if (message != DLG_COMMAND)
        return 0;
    const int32_t id = (int32_t)(wParam & 0xFFFF);
    const uint32_t code = (uint32_t)(wParam >> 16);
    // The buttons common to the element editors are tried first; the ids of this dialog come after
    // them.
    if (Tool_EditorButton(dlg, id))
        return 1;
    if (code == EN_CHANGE && id >= KEY_FIELD && id < KEY_FIELD + FREE_FIELDS) {
        // The box number gives the field directly: box 1104 is field 4, limitStepX. The value is
        // kept within -99999..99999.
        Dlg_GetInt(dlg, id, 1, -99999, 99999, FreeField(e, id - KEY_FIELD));
    } else if (code == BN_CLICKED && id >= KEY_FIX && id < KEY_FIX + FREE_FIELDS) {
        const int32_t i = id - KEY_FIX;
        // Dlg_ToFixed gets the address of the field, and its result goes back into the edit box,
        // so the box and the element agree before the views are redrawn.
        Dlg_SetInt(dlg, KEY_FIELD + i, Dlg_ToFixed(FreeField(e, i)));
        KeyRefresh(dlg, e, false);
    } else {
        return 0;
    }
    return 1;
}

void KeyEdit(HostDlg* page, int32_t row) {
    // Opens the editor on the element inside the array. Rows without an element are ignored, which
    // keeps the pointer within the array.
    if (MoveContext.frees.IsRecord(row))
        Tool_RunElementEditor(241, page, KeyDlgProc, *MoveContext.frees.array + row);
}

// ---------------------------------------------------------------------------
// Links.

constexpr int32_t LINK_TARGETS = 1200;  // list "リンク先"
constexpr int32_t LINK_POINTS = 1201;   // list "ﾀｲﾌﾟ"
// The box number counts through LinkOption: box 1212 is option 2, fromGround.
constexpr int32_t LINK_MIRROR = 1210;   // 1210..1213 the four option boxes
constexpr int32_t LINK_DX = 1220;
constexpr int32_t LINK_RANDOM_X = 1221;
constexpr int32_t LINK_DY = 1222;
constexpr int32_t LINK_RANDOM_Y = 1223;
constexpr int32_t POINT_ROWS = POINT_MAX - POINT_MIN + 1;  // 34

// The order must match the boxes from LINK_MIRROR up. The index must be 0..3 and is not checked
// here.
uint8_t* LinkOption(LinkPoint* e, int32_t i) {
    uint8_t* const options[4] = {&e->mirror, &e->keepInside, &e->fromGround, &e->addHitPoint};
    return options[i];
}
// Returns null for an id that is not an offset box; LinkDlgProc uses that as its test for which
// changes to accept.
int32_t* LinkOffset(LinkPoint* e, int32_t id) {
    switch (id) {
        case LINK_DX:
            return &e->dx;
        case LINK_RANDOM_X:
            return &e->randomX;
        case LINK_DY:
            return &e->dy;
        case LINK_RANDOM_Y:
            return &e->randomY;
        default:
            return nullptr;
    }
}

// The judgement point as the lists show it: "%d", "無" for none, "" out of
// range.
void FormatPoint(char* buf, size_t size, int32_t point) {
    // Tested first, so the branches below see only -1..32. Point 32 prints as a plain number here,
    // while the editor's own list names it as the chip centre.
    if (point < POINT_MIN || point > POINT_MAX)
        buf[0] = '\0';
    else if (point < 0)
        std::snprintf(buf, size, "無");
    else
        std::snprintf(buf, size, "%d", (int)point);
}

void LinkColumns(HostDlg* page, int32_t list) {
    Lv_InsertColumn(page, list, 0, 128, "位置");
    Lv_InsertColumn(page, list, 1, 36, "判定");
}

void LinkRow(HostDlg* page, int32_t list, int32_t row) {
    if (!MoveContext.links.IsRecord(row))
        return;
    const LinkPoint& e = (*MoveContext.links.array)[row];
    char buf[16];
    // A kind outside the table shows as an empty cell, since Tool_TargetKindName returns "" for
    // it.
    Lv_SetCell(page, list, row, 1, Tool_TargetKindName(e.kind));
    FormatPoint(buf, sizeof buf, e.point);
    Lv_SetCell(page, list, row, 2, buf);
}

// Fills both lists once, when the dialog opens. Their row numbers carry meaning: in the target
// list the row is the kind, in the point list it is the point plus 1.
void LinkSetupLists(HostDlg* dlg) {
    char no[16], name[32];
    Lv_Setup(dlg, LINK_TARGETS, LV_STYLE_GRID);
    Lv_InsertColumn(dlg, LINK_TARGETS, 1, 26, "No");
    Lv_InsertColumn(dlg, LINK_TARGETS, 0, 200, "リンク先");
    Lv_Refresh(dlg, LINK_TARGETS, TARGET_KINDS, [&](int32_t row) {
        std::snprintf(no, sizeof no, "%2d", (int)row);
        Lv_SetCell(dlg, LINK_TARGETS, row, 0, no);
        Lv_SetCell(dlg, LINK_TARGETS, row, 1, TARGET_KIND_NAMES[row]);
    });
    Lv_Setup(dlg, LINK_POINTS, LV_STYLE_GRID);
    Lv_InsertColumn(dlg, LINK_POINTS, 1, 28, "No");
    Lv_InsertColumn(dlg, LINK_POINTS, 0, 64, "ﾀｲﾌﾟ");
    Lv_Refresh(dlg, LINK_POINTS, POINT_ROWS, [&](int32_t row) {
        // Row 0 is point -1 (none), row 1 is point 0 and row 33 is point 32.
        const int32_t point = row + POINT_MIN;
        if (point < 0) {
            std::snprintf(no, sizeof no, "-1");
            std::snprintf(name, sizeof name, "無");
        } else if (point == POINT_MAX) {
            std::snprintf(no, sizeof no, "%d", (int)point);
            std::snprintf(name, sizeof name, "ﾁｯﾌﾟ中央");
        } else {
            std::snprintf(no, sizeof no, "%2d", (int)point);
            std::snprintf(name, sizeof name, "判定%2d", (int)point);
        }
        Lv_SetCell(dlg, LINK_POINTS, row, 0, no);
        Lv_SetCell(dlg, LINK_POINTS, row, 1, name);
    });
}

// Selects the rows of the link's target and point; a value out of range
// selects no row.
void LinkSelectRows(HostDlg* dlg, const LinkPoint* e) {
    // The stored values may be out of range; -1 stands for no row.
    const int32_t target = e->kind >= 0 && e->kind < TARGET_KINDS ? e->kind : -1;
    const int32_t point =
        e->point >= POINT_MIN && e->point <= POINT_MAX ? e->point - POINT_MIN : -1;
    // Both selections are cleared first, so no earlier row stays marked when the new one is -1.
    HostDlg_LvSelect(dlg, LINK_TARGETS, -1);
    HostDlg_LvSelect(dlg, LINK_POINTS, -1);
    Lv_ScrollTo(dlg, LINK_TARGETS, target, TARGET_KINDS);
    Lv_Select(dlg, LINK_TARGETS, target);
    Lv_ScrollTo(dlg, LINK_POINTS, point, POINT_ROWS);
    Lv_Select(dlg, LINK_POINTS, point);
}

// Clicks in the lists, typed offsets and option boxes each write to the link at once.
intptr_t LinkDlgProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    ElementEdit<LinkPoint>* s = Tool_EditOf<LinkPoint>(dlg, message, lParam);
    if (!s)
        return 0;
    LinkPoint* e = s->element;
    if (message == DLG_INIT) {
        LinkSetupLists(dlg);
        // LinkOffset cannot return null for these four ids, so the result is used without a test.
        for (int32_t id : {LINK_DX, LINK_RANDOM_X, LINK_DY, LINK_RANDOM_Y})
            Dlg_SetInt(dlg, id, *LinkOffset(e, id));
        for (int32_t i = 0; i < 4; ++i)
            HostDlg_SetCheck(dlg, LINK_MIRROR + i, *LinkOption(e, i) != 0);
        LinkSelectRows(dlg, e);
        return 1;
    }
    if (message == DLG_NOTIFY) {
        const HostDlgNotify* n = reinterpret_cast<const HostDlgNotify*>(lParam);
        if (!n || n->code != NM_CLICK)
            return 0;
        // Only a click on a real row changes the link; a click beside the rows is left unhandled.
        if ((int32_t)wParam == LINK_TARGETS && n->row >= 0 && n->row < TARGET_KINDS)
            e->kind = n->row;
        else if ((int32_t)wParam == LINK_POINTS && n->row >= 0 && n->row < POINT_ROWS)
            e->point = n->row + POINT_MIN;
        else
            return 0;
        return 1;
    }
    if (message != DLG_COMMAND)
        return 0;
    const int32_t id = (int32_t)(wParam & 0xFFFF);
    const uint32_t code = (uint32_t)(wParam >> 16);
    if (Tool_EditorButton(dlg, id))
        return 1;
    // The test comes before Dlg_GetInt, so a change in a box that is not an offset never passes on
    // a null pointer.
    if (code == EN_CHANGE && LinkOffset(e, id)) {
        Dlg_GetInt(dlg, id, 1, -99999, 99999, LinkOffset(e, id));
    } else if (code == BN_CLICKED && id >= LINK_MIRROR && id < LINK_MIRROR + 4) {
        *LinkOption(e, id - LINK_MIRROR) = HostDlg_GetCheck(dlg, id) ? 1 : 0;
    } else {
        return 0;
    }
    return 1;
}

void LinkEdit(HostDlg* page, int32_t row) {
    // Only a row with a link is opened, through the same LinkDlg_Run that other editors use.
    if (MoveContext.links.IsRecord(row))
        LinkDlg_Run(page, *MoveContext.links.array + row);
}

}  // namespace

// Each page kind gives its functions in the order columns, row, edit.
const ElementPageKind KeyPageKind = {KeyColumns, KeyRow, KeyEdit};
const ElementPageKind LinkPageKind = {LinkColumns, LinkRow, LinkEdit};

// Kinds outside 0..30 give an empty string and not null, so the result can go straight into a list
// cell.
const char* Tool_TargetKindName(int32_t kind) {
    return kind >= 0 && kind < TARGET_KINDS ? TARGET_KIND_NAMES[kind] : "";
}

// Takes a pointer and not a row, so it also works on a link inside another element. The link must
// stay in place until the call returns.
int LinkDlg_Run(HostDlg* owner, LinkPoint* link) {
    return Tool_RunElementEditor(252, owner, LinkDlgProc, link);
}
