// The bullet fire page (tab 7, page 246) and the bullet settings "弾の設定"
// (dialog 249) on one launch entry: the move it launches, its flags, the
// launch position and the two directions, and the counts, intervals and
// corrections that change from shot to shot.
#include <cstdio>
#include <initializer_list>
#include <string>

#include "engine/database.h"
#include "tool/bulletcmd.h"
#include "tool/dlg.h"
#include "tool/elemdlg.h"
#include "tool/elemedit.h"
#include "tool/movectx.h"
#include "tool/sheet.h"

namespace {

constexpr int32_t NO_SPEED = -999;  // the initial speed is not set
constexpr int32_t OWN_SET = -998;   // the move set being edited

// True when set and move name an existing move of a loaded move set.
bool MoveExists(int32_t set, int32_t move) {
    // The range test comes first so that bodies is indexed by an existing set alone. A move set
    // that is not loaded has a null moves pointer, which the return line turns into false without
    // reading any move.
    if (set < 0 || set >= DbRoot.grpCount || !DbRoot.bodies)
        return false;
    const GrpBody& body = DbRoot.bodies[set];
    return body.moves && move >= 0 && move < body.moveCount;
}

// ---------------------------------------------------------------------------
// The page.

void BulletColumns(HostDlg* page, int32_t list) {
    // BulletRow writes these three as cells 1 to 3 and leaves cell 0 alone, so a column added or
    // moved here needs the same change there.
    Lv_InsertColumn(page, list, 0, 80, "技集合体名");
    Lv_InsertColumn(page, list, 0, 128, "技名");
    Lv_InsertColumn(page, list, 1, 48, "発射数");
}

void BulletRow(HostDlg* page, int32_t list, int32_t row) {
    // A row past the last record, such as an empty line of the list, gets no text.
    if (!MoveContext.launches.IsRecord(row))
        return;
    const LaunchEntry& e = (*MoveContext.launches.array)[row];
    Lv_SetCell(page, list, row, 1, Tool_GrpName(e.set).c_str());
    // A move set outside the database counts as a missing move.
    Lv_SetCell(page, list, row, 2,
               MoveExists(e.set, e.move) ? Tool_GrpMoveName(e.set, e.move).c_str()
                                         : "ERROR : データが存在しない！");
    char buf[16];
    // total is a 16-bit field, so the longest text is "-32768" with its terminator, 7 of the 16
    // bytes.
    std::snprintf(buf, sizeof buf, "%d", (int)e.pattern.total);
    Lv_SetCell(page, list, row, 3, buf);
}

// ---------------------------------------------------------------------------
// The bullet settings (dialog 249).

constexpr int32_t BL_SET_NAME = 1800;
constexpr int32_t BL_MOVE_NAME = 1801;
constexpr int32_t BL_PICK = 1802;         // "設定"
// The box of bit i has the id BL_FLAG + i. The refresh and the click handler both rely on this, so
// the fifteen ids must stay consecutive.
constexpr int32_t BL_FLAG = 1803;         // 1803..1817: flag bits 0..14
constexpr int32_t BL_KIND = 1820;         // 1820 弾, 1821 ﾚｰｻﾞｰの枝
constexpr int32_t BL_TOTAL_LABEL = 1822;  // "ﾙｰﾌﾟ数" or "枝の総数"
constexpr int32_t BL_TOTAL = 1823;
constexpr int32_t BL_COUNT = 1824;  // 初期値, 最終値, 増分, view, "<<"
constexpr int32_t BL_INTERVAL = 1830;
constexpr int32_t BL_DECREASE = 1836;
constexpr int32_t BL_RECOVERY = 1837;
constexpr int32_t BL_X = 1840;  // 初期値, 最終値, 増分, view, "<<"
constexpr int32_t BL_Y = 1845;
constexpr int32_t BL_ANGLE = 1850;   // 初期値, 最終値, 増分
constexpr int32_t BL_SPREAD = 1853;  // 初期値, 最終値, 増分
constexpr int32_t BL_SPEED_ON = 1860;
constexpr int32_t BL_SPEED = 1861;       // 1861, 1862 the two "開始" values
constexpr int32_t BL_SPEED_VIEW = 1863;  // 1863, 1864
constexpr int32_t BL_SPEED_FIX = 1865;
constexpr int32_t BL_WIGGLE = 1866;  // 初期値, 最終値, 増分
constexpr int32_t BL_LIST = 1870;
// In the group BL_X, for example, 1840 to 1842 are the three number fields, 1843 is the view and
// 1844 the "<<" button. The groups BL_COUNT, BL_INTERVAL and BL_Y share this layout.
constexpr int32_t VIEW = 3, FIX = 4;  // offsets in a group with "<<"
constexpr int32_t FLAG_COUNT = 15;
// Flag bits without a meaning yet: their boxes stay disabled.
constexpr uint32_t RESERVED_FLAGS = (1u << 6) | (1u << 7) | (1u << 10);

// A number field of control id: its address and width, or none.
struct Field {
    // A number field has one of the two pointers set, according to the width of the member it
    // edits. Both null means that the id is not a number field, and the command handler tests for
    // that.
    int16_t* i16 = nullptr;
    int32_t* i32 = nullptr;
    int32_t limit = 9999;  // the field's range is -limit..limit
};

// Maps a control id to the member it edits, so that showing, typing and "<<" share one table.
// {&member} fills i16, {nullptr, &member} fills i32, and the limit stays 9999 unless a third value
// is given, as for the two speeds. The pointers lead into *e and are good for as long as the entry
// stays where it is.
Field FieldOf(LaunchEntry* e, int32_t id) {
    LaunchPattern& p = e->pattern;
    LaunchOffsets& o = e->offsets;
    LaunchAngles& a = e->angles;
    switch (id) {
        case BL_TOTAL:
            return {&p.total};
        case BL_COUNT:
            return {&p.countStart};
        case BL_COUNT + 1:
            return {&p.countFinal};
        case BL_COUNT + 2:
            return {&p.countStep};
        case BL_INTERVAL:
            return {&p.intervalStart};
        case BL_INTERVAL + 1:
            return {&p.intervalFinal};
        case BL_INTERVAL + 2:
            return {&p.intervalStep};
        case BL_DECREASE:
            return {nullptr, &p.followDecrease};
        case BL_RECOVERY:
            return {nullptr, &p.followRecovery};
        case BL_X:
            return {&o.xStart};
        case BL_X + 1:
            return {&o.xFinal};
        case BL_X + 2:
            return {nullptr, &o.xStep};
        case BL_Y:
            return {&o.yStart};
        case BL_Y + 1:
            return {&o.yFinal};
        case BL_Y + 2:
            return {nullptr, &o.yStep};
        case BL_ANGLE:
            return {&a.angleStart};
        case BL_ANGLE + 1:
            return {&a.angleFinal};
        case BL_ANGLE + 2:
            return {nullptr, &a.angleStep};
        case BL_SPREAD:
            return {&a.spreadStart};
        case BL_SPREAD + 1:
            return {&a.spreadFinal};
        case BL_SPREAD + 2:
            return {nullptr, &a.spreadStep};
        case BL_SPEED:
            return {nullptr, &e->speedMin, 99999};
        case BL_SPEED + 1:
            return {nullptr, &e->speedMax, 99999};
        case BL_WIGGLE:
            return {nullptr, &e->wiggleStart};
        case BL_WIGGLE + 1:
            return {nullptr, &e->wiggleFinal};
        case BL_WIGGLE + 2:
            return {nullptr, &e->wiggleDecrease};
        default:
            return {};
    }
}

// The ids that a full refresh writes. Each needs a case in FieldOf, because FieldValue reads
// through the pointer without testing it. A new number field therefore has to be added in both
// places.
constexpr int32_t FIELDS[] = {
    BL_TOTAL,        BL_COUNT,        BL_COUNT + 1, BL_COUNT + 2, BL_INTERVAL,
    BL_INTERVAL + 1, BL_INTERVAL + 2, BL_DECREASE,  BL_RECOVERY,  BL_X,
    BL_X + 1,        BL_X + 2,        BL_Y,         BL_Y + 1,     BL_Y + 2,
    BL_ANGLE,        BL_ANGLE + 1,    BL_ANGLE + 2, BL_SPREAD,    BL_SPREAD + 1,
    BL_SPREAD + 2,   BL_SPEED,        BL_SPEED + 1, BL_WIGGLE,    BL_WIGGLE + 1,
    BL_WIGGLE + 2};

// Expects a field with an address: with i16 null, i32 is read unchecked. The wide return type
// holds either width.
int64_t FieldValue(const Field& f) {
    return f.i16 ? *f.i16 : *f.i32;
}

// The groups with "<<": their first field; the increment is the third.
constexpr int32_t FIX_GROUPS[] = {BL_COUNT, BL_INTERVAL, BL_X, BL_Y};

void FillList(HostDlg* dlg, const LaunchEntry* e) {
    Lv_Refresh(dlg, BL_LIST, 3, [&](int32_t row) {
        if (row == 0) {
            Lv_SetCell(dlg, BL_LIST, 0, 0, "発射位置");
            char buf[96];
            const char* kind = Tool_TargetKindName(e->start.kind);
            // A negative point means that there is no point number to show, so the kind stands
            // alone. With point 2 the number follows the kind as "(2)".
            if (e->start.point >= 0)
                std::snprintf(buf, sizeof buf, "%s(%d)", kind, (int)e->start.point);
            else
                std::snprintf(buf, sizeof buf, "%s", kind);
            Lv_SetCell(dlg, BL_LIST, 0, 1, buf);
            return;
        }
        // Row 1 is moveDir and row 2 is faceDir. OnListClick picks the record by the same row
        // numbers, so the two orders must agree.
        Lv_SetCell(dlg, BL_LIST, row, 0, row == 1 ? "移動方向" : "チップ向き");
        Dir_SetCells(dlg, BL_LIST, row, 1, row == 1 ? &e->moveDir : &e->faceDir);
    });
}

// With fields false the number boxes are left alone and the rest is redrawn. The handler of
// EN_CHANGE uses this so that a number is not rewritten while it is being typed; the views beside
// it still follow.
void BulletRefresh(HostDlg* dlg, LaunchEntry* e, bool fields) {
    // Names are looked up when neither number is OWN_SET. Otherwise both texts are blanked, which
    // also clears the names of an earlier choice.
    const bool named = e->set != OWN_SET && e->move != OWN_SET;
    HostDlg_SetText(dlg, BL_SET_NAME, named ? Tool_GrpName(e->set).c_str() : "");
    HostDlg_SetText(dlg, BL_MOVE_NAME, named ? Tool_GrpMoveName(e->set, e->move).c_str() : "");
    for (int32_t i = 0; i < FLAG_COUNT; ++i)
        HostDlg_SetCheck(dlg, BL_FLAG + i, (e->flags >> i) & 1);
    // Mode 0 ticks the first radio and mode 1 the second. Another value would leave both clear,
    // and the label would read as for mode 0.
    HostDlg_SetCheck(dlg, BL_KIND, e->pattern.mode == 0);
    HostDlg_SetCheck(dlg, BL_KIND + 1, e->pattern.mode == 1);
    HostDlg_SetText(dlg, BL_TOTAL_LABEL, e->pattern.mode == 1 ? "枝の総数" : "ﾙｰﾌﾟ数");
    if (fields)
        for (int32_t id : FIELDS)
            Dlg_SetInt(dlg, id, FieldValue(FieldOf(e, id)));
    // The view belongs to the increment, the third field of the group, and not to the start or
    // final value. For BL_Y, control 1848 shows the value of field 1847.
    for (int32_t group : FIX_GROUPS)
        Dlg_SetFixedView(dlg, group + VIEW, FieldValue(FieldOf(e, group + 2)));
    // speedMin alone tells whether a speed is set. speedMax has no such marker, so both boxes are
    // enabled or disabled by the first value.
    const bool speed = e->speedMin != NO_SPEED;
    HostDlg_SetCheck(dlg, BL_SPEED_ON, speed);
    for (int32_t i = 0; i < 2; ++i) {
        Dlg_SetFixedView(dlg, BL_SPEED_VIEW + i, FieldValue(FieldOf(e, BL_SPEED + i)));
        HostDlg_Enable(dlg, BL_SPEED + i, speed);
    }
    FillList(dlg, e);
}

// A "<<" button: true when id was one.
bool BulletFix(LaunchEntry* e, int32_t id) {
    // The speed button converts two members at once, unlike the group buttons below, which convert
    // the increment alone.
    if (id == BL_SPEED_FIX) {
        Dlg_ToFixed(&e->speedMin);
        Dlg_ToFixed(&e->speedMax);
        return true;
    }
    for (int32_t group : FIX_GROUPS) {
        if (id != group + FIX)
            continue;
        // Id 1844, for example, is BL_X + FIX, so field 1842 is converted, which is the 32-bit
        // xStep. The increments of the count and interval groups are 16 bits wide, hence the two
        // calls.
        const Field f = FieldOf(e, group + 2);
        if (f.i16)
            Dlg_ToFixed(f.i16);
        else
            Dlg_ToFixed(f.i32);
        return true;
    }
    return false;
}

// A click on a list row: the link or lock settings on its record.
void OnListClick(HostDlg* dlg, LaunchEntry* e, int32_t row) {
    // The settings dialogs get the address of the record inside the entry. The list is filled
    // again afterwards whether or not something was changed, and a click outside the three rows
    // does nothing.
    if (row == 0)
        LinkDlg_Run(dlg, &e->start);
    else if (row == 1)
        DirDlg_Run(dlg, &e->moveDir);
    else if (row == 2)
        DirDlg_Run(dlg, &e->faceDir);
    else
        return;
    FillList(dlg, e);
}

intptr_t BulletDlgProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    ElementEdit<LaunchEntry>* s = Tool_EditOf<LaunchEntry>(dlg, message, lParam);
    if (!s)
        return 0;
    LaunchEntry* e = s->element;
    if (message == DLG_INIT) {
        // The columns have to exist before BulletRefresh fills the cells. The category column
        // comes first, as FillList puts the row title in cell 0 and the record's texts from cell 1
        // on.
        Lv_Setup(dlg, BL_LIST, LV_STYLE_GRID);
        Lv_InsertColumn(dlg, BL_LIST, 1, 64, "ｶﾃｺﾞﾘ");
        Dir_InsertColumns(dlg, BL_LIST);
        for (int32_t i = 0; i < FLAG_COUNT; ++i)
            if (RESERVED_FLAGS & (1u << i))
                HostDlg_Enable(dlg, BL_FLAG + i, 0);
        BulletRefresh(dlg, e, true);
        Lv_Select(dlg, BL_LIST, 0);
        return 1;
    }
    if (message == DLG_NOTIFY && lParam) {
        const HostDlgNotify* n = reinterpret_cast<const HostDlgNotify*>(lParam);
        if ((int32_t)wParam != BL_LIST || n->code != NM_CLICK)
            return 0;
        OnListClick(dlg, e, n->row);
        return 1;
    }
    if (message != DLG_COMMAND)
        return 0;
    // A command carries the control id in the low 16 bits of wParam and the notification code in
    // the high 16 bits.
    const int32_t id = (int32_t)(wParam & 0xFFFF);
    const uint32_t code = (uint32_t)(wParam >> 16);
    if (Tool_EditorButton(dlg, id))
        return 1;
    const Field f = FieldOf(e, id);
    if (code == EN_CHANGE && (f.i16 || f.i32)) {
        if (f.i16)
            Dlg_GetInt(dlg, id, 1, -f.limit, f.limit, f.i16);
        else
            Dlg_GetInt(dlg, id, 1, -f.limit, f.limit, f.i32);
        BulletRefresh(dlg, e, false);
        return 1;
    }
    if (code != BN_CLICKED)
        return 0;
    if (id == BL_PICK) {
        // A negative move set is the one being edited.
        int32_t set = e->set < 0 ? OWN_SET : e->set;
        // The set goes in as a copy, so a cancelled choice leaves e->set as it was, even when it
        // held a negative value other than OWN_SET.
        if (Tool_PickMove(dlg, 0, &set, &e->move))
            e->set = set;
    } else if (id >= BL_FLAG && id < BL_FLAG + FLAG_COUNT) {
        // Id 1806, for example, gives 1806 - 1803 = 3 and so the mask 8.
        const uint32_t bit = 1u << (id - BL_FLAG);
        e->flags = HostDlg_GetCheck(dlg, id) ? (e->flags | bit) : (e->flags & ~bit);
    } else if (id == BL_KIND || id == BL_KIND + 1) {
        e->pattern.mode = (uint8_t)(id - BL_KIND);
    } else if (id == BL_SPEED_ON) {
        // Ticking the box starts the speed at 0 and clearing it stores the marker. speedMax keeps
        // its number in both cases.
        e->speedMin = HostDlg_GetCheck(dlg, id) ? 0 : NO_SPEED;
    } else if (!BulletFix(e, id)) {
        // An id that none of the branches know is reported as not handled, and the refresh below
        // is skipped.
        return 0;
    }
    // The number boxes are rewritten too, since "<<" and the speed box change values that they
    // show.
    BulletRefresh(dlg, e, true);
    return 1;
}

void BulletEdit(HostDlg* page, int32_t row) {
    if (MoveContext.launches.IsRecord(row))
        Tool_RunElementEditor(249, page, BulletDlgProc, *MoveContext.launches.array + row);
}

}  // namespace

const ElementPageKind BulletPageKind = {BulletColumns, BulletRow, BulletEdit};
