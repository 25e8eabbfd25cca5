// The vector page (tab 3, page 232) with "ベクトルの設定" (dialog 234), and
// the inertia page (tab 4, page 271) with "慣性ベクトル設定" (dialog 272).
#include <cstdio>

#include "tool/dlg.h"
#include "tool/elemdlg.h"
#include "tool/elemedit.h"
#include "tool/movectx.h"

namespace {

// Fills the list columns of two element pages and runs the settings dialog behind each.
// VecPageKind and InertiaPageKind hand the column, row and edit functions to the shared page code.
// In both dialogs the procedure changes the element directly through its pointer and then calls
// the refresh function, which derives all check marks, enabled states and fixed-point views from
// the element again. The number fields are rewritten only when the change did not come from
// typing. Special values such as KEEP stand for "off" inside the number fields themselves, so they
// must be tested before a value is used as a number.
constexpr int32_t KEEP = -999;  // the value is not changed by the element

// ---------------------------------------------------------------------------
// The vector page.

void VecColumns(HostDlg* page, int32_t list) {
    // These are cells 1 to 6 of VecRow; cell 0 is not written here.
    Lv_InsertColumn(page, list, 1, 96, "移動方向増分");
    Lv_InsertColumn(page, list, 1, 88, "速度");
    Lv_InsertColumn(page, list, 1, 68, "(1/256)");
    Lv_InsertColumn(page, list, 1, 104, "速度(増分)");
    Lv_InsertColumn(page, list, 1, 100, "(1/256)");
    Lv_InsertColumn(page, list, 1, 96, "視点方向増分");
}

// A turn: "同" when the mode keeps it, the start increment alone when it
// equals the end, else start～end(increment); a mode of no meaning shows
// nothing.
void TurnText(char* buf, size_t size, uint8_t on, int32_t start, int32_t end, int32_t step) {
    // With mode 1, start 10, end 30 and step 2 read " 10～ 30(  2)"; start 10 and end 10 read "
    // 10", without the step.
    if (on == 0)
        std::snprintf(buf, size, "同");
    else if (on != 1)
        buf[0] = '\0';
    else if (start != end)
        std::snprintf(buf, size, "%3d～%3d(%3d)", (int)start, (int)end, (int)step);
    else
        std::snprintf(buf, size, "%3d", (int)start);
}

// Writes the speeds twice: as stored, and divided by 256 in the column after it.
void VecRow(HostDlg* page, int32_t list, int32_t row) {
    if (!MoveContext.motions.IsRecord(row))
        return;
    const MotionElement& e = (*MoveContext.motions.array)[row];
    char buf[64], a[16], b[16];
    TurnText(buf, sizeof buf, e.vector.on, e.vector.turnSpeed, e.vector.wantedTurn,
             e.vector.turnChange);
    Lv_SetCell(page, list, row, 1, buf);

    const MotionSpeedPart& sp = e.speed;
    // Only the two minimum values are shown, and KEEP in a minimum marks that whole start or end
    // as unchanged.
    if (sp.speedMin == KEEP)
        std::snprintf(a, sizeof a, "   同～");
    else
        std::snprintf(a, sizeof a, "%5d～", (int)sp.speedMin);
    if (sp.wantedMin == KEEP)
        std::snprintf(b, sizeof b, "   同");
    else
        std::snprintf(b, sizeof b, "%5d", (int)sp.wantedMin);
    std::snprintf(buf, sizeof buf, "%s%s", a, b);
    Lv_SetCell(page, list, row, 2, buf);
    // KEEP has to be caught before the shift, or -999 >> 8 would show as -4. The shift rounds
    // down: 640 gives 2, and -300 gives -2.
    if (sp.speedMin == KEEP)
        std::snprintf(a, sizeof a, "( 同～");
    else
        std::snprintf(a, sizeof a, "(%3d～", (int)(sp.speedMin >> 8));
    if (sp.wantedMin == KEEP)
        std::snprintf(b, sizeof b, " 同)");
    else
        std::snprintf(b, sizeof b, "%3d)", (int)(sp.wantedMin >> 8));
    std::snprintf(buf, sizeof buf, "%s%s", a, b);
    Lv_SetCell(page, list, row, 3, buf);

    char fixed[64];
    if (sp.accelOn == 0) {
        std::snprintf(buf, sizeof buf, "同");
        std::snprintf(fixed, sizeof fixed, "同");
    } else if (sp.accelOn != 1) {
        // Both texts are cleared, since buf still holds the text of the column before and fixed
        // has no text yet.
        buf[0] = fixed[0] = '\0';
    } else if (sp.accel != sp.maxAccel) {
        std::snprintf(buf, sizeof buf, "%5d～%5d(%5d)", (int)sp.accel, (int)sp.maxAccel,
                      (int)sp.accelChange);
        std::snprintf(fixed, sizeof fixed, "(%3d～%3d(%3d))", (int)(sp.accel >> 8),
                      (int)(sp.maxAccel >> 8), (int)(sp.accelChange >> 8));
    } else {
        // When start and end are equal there is no change to show, so one value stands for all
        // three.
        std::snprintf(buf, sizeof buf, "%5d", (int)sp.accel);
        std::snprintf(fixed, sizeof fixed, "(%3d)", (int)(sp.accel >> 8));
    }
    Lv_SetCell(page, list, row, 4, buf);
    Lv_SetCell(page, list, row, 5, fixed);

    TurnText(buf, sizeof buf, e.facing.on, e.facing.turnSpeed, e.facing.wantedTurn,
             e.facing.turnChange);
    Lv_SetCell(page, list, row, 6, buf);
}

// ---------------------------------------------------------------------------
// The vector settings (dialog 234).

constexpr int32_t VEC_TURN_MODE = 1500;   // 1500, 1501
// Controls of a group have consecutive ids, and the code uses the offset from the first as a
// radio's value or a field's index. Renumbering one control in the dialog breaks its whole group.
constexpr int32_t VEC_TURN = 1502;        // 1502..1504
constexpr int32_t VEC_ACCEL_MODE = 1510;  // 1510, 1511
constexpr int32_t VEC_START_ON = 1512;
constexpr int32_t VEC_START_MIN = 1513;
constexpr int32_t VEC_START_MAX = 1514;
constexpr int32_t VEC_START_FIX = 1515;
constexpr int32_t VEC_END_ON = 1516;
constexpr int32_t VEC_END_MIN = 1517;
constexpr int32_t VEC_END_MAX = 1518;
constexpr int32_t VEC_END_FIX = 1519;
constexpr int32_t VEC_ACCEL = 1520;       // 1520..1522
constexpr int32_t VEC_ACCEL_VIEW = 1523;  // 1523..1525
constexpr int32_t VEC_ACCEL_FIX = 1526;   // 1526..1528
constexpr int32_t VEC_SPEED_VIEW = 1530;  // 1530..1533: start min, max, end min, max
constexpr int32_t VEC_FACE_MODE = 1540;   // 1540, 1541
constexpr int32_t VEC_FACE_ON = 1542;     // 1542..1544
constexpr int32_t VEC_FACE = 1545;        // 1545..1547
constexpr int32_t VEC_FACE_FIX = 1548;
constexpr int32_t VEC_FACE_TURN = 1550;     // 1550..1553
constexpr int32_t VEC_GRAVITY_MODE = 1560;  // 1560..1563
constexpr int32_t VEC_GRAVITY = 1564;
constexpr int32_t VEC_CHANGE_MODE = 1565;  // 1565..1568
constexpr int32_t VEC_CHANGE = 1569;
constexpr int32_t VEC_CHANGE_MAX = 1570;
constexpr int32_t VEC_SCALE = 1571;
constexpr int32_t VEC_TOTAL = 1580;

// The number field of control id, or null.
int32_t* VecField(MotionElement* e, int32_t id) {
    // One mapping serves the refresh, the typed input, the "<<" buttons and the boxes. The null
    // for other ids is also how VecDlgProc tells a number field from the rest.
    switch (id) {
        case VEC_TURN:
            return &e->vector.turnSpeed;
        case VEC_TURN + 1:
            return &e->vector.wantedTurn;
        case VEC_TURN + 2:
            return &e->vector.turnChange;
        case VEC_START_MIN:
            return &e->speed.speedMin;
        case VEC_START_MAX:
            return &e->speed.speedMax;
        case VEC_END_MIN:
            return &e->speed.wantedMin;
        case VEC_END_MAX:
            return &e->speed.wantedMax;
        case VEC_ACCEL:
            return &e->speed.accel;
        case VEC_ACCEL + 1:
            return &e->speed.maxAccel;
        case VEC_ACCEL + 2:
            return &e->speed.accelChange;
        case VEC_FACE:
            return &e->facing.turnSpeed;
        case VEC_FACE + 1:
            return &e->facing.wantedTurn;
        case VEC_FACE + 2:
            return &e->facing.turnChange;
        case VEC_GRAVITY:
            return &e->gravity.speed;
        case VEC_CHANGE:
            return &e->gravity.accel;
        case VEC_CHANGE_MAX:
            return &e->gravity.accelMax;
        case VEC_SCALE:
            return &e->gravity.scale;
        case VEC_TOTAL:
            return &e->frameSpeed;
        default:
            return nullptr;
    }
}
// Every id listed here must have a case in VecField, because VecRefresh dereferences the result
// without a test.
constexpr int32_t VEC_FIELDS[] = {
    VEC_TURN,     VEC_TURN + 1, VEC_TURN + 2,  VEC_START_MIN,  VEC_START_MAX, VEC_END_MIN,
    VEC_END_MAX,  VEC_ACCEL,    VEC_ACCEL + 1, VEC_ACCEL + 2,  VEC_FACE,      VEC_FACE + 1,
    VEC_FACE + 2, VEC_GRAVITY,  VEC_CHANGE,    VEC_CHANGE_MAX, VEC_SCALE,     VEC_TOTAL};

// Checks the one button whose offset equals value and clears the others; a value outside the
// range, such as -1, clears them all.
void SetRadios(HostDlg* dlg, int32_t first, int32_t count, int32_t value) {
    for (int32_t i = 0; i < count; ++i)
        HostDlg_SetCheck(dlg, first + i, value == i);
}

void EnableAll(HostDlg* dlg, std::initializer_list<int32_t> ids, bool on) {
    for (int32_t id : ids)
        HostDlg_Enable(dlg, id, on);
}

// Brings the dialog in line with the element. fields is false while the user types, because
// writing the number back would replace the text being edited; everything derived from the number
// is still updated.
void VecRefresh(HostDlg* dlg, MotionElement* e, bool fields) {
    if (fields)
        for (int32_t id : VEC_FIELDS)
            Dlg_SetInt(dlg, id, *VecField(e, id));
    SetRadios(dlg, VEC_TURN_MODE, 2, e->vector.on);
    SetRadios(dlg, VEC_ACCEL_MODE, 2, e->speed.accelOn);
    SetRadios(dlg, VEC_FACE_MODE, 2, e->facing.on);
    SetRadios(dlg, VEC_FACE_TURN, 4, e->facing.turnMode);
    SetRadios(dlg, VEC_GRAVITY_MODE, 4, e->gravity.speedMode);
    SetRadios(dlg, VEC_CHANGE_MODE, 4, e->gravity.accelMode);

    // Only mode 1 uses the three numbers; in the other modes they stay visible but disabled.
    EnableAll(dlg, {VEC_TURN, VEC_TURN + 1, VEC_TURN + 2}, e->vector.on == 1);
    const MotionSpeedPart& sp = e->speed;
    // The minimum alone decides whether a row is on; the maximum is not consulted.
    const bool start = sp.speedMin != KEEP, end = sp.wantedMin != KEEP;
    HostDlg_SetCheck(dlg, VEC_START_ON, start);
    HostDlg_SetCheck(dlg, VEC_END_ON, end);
    EnableAll(dlg,
              {VEC_START_MIN, VEC_START_MAX, VEC_START_FIX, VEC_SPEED_VIEW, VEC_SPEED_VIEW + 1},
              start);
    EnableAll(dlg, {VEC_END_MIN, VEC_END_MAX, VEC_END_FIX, VEC_SPEED_VIEW + 2, VEC_SPEED_VIEW + 3},
              end);
    // The order must match the ids 1530 to 1533.
    const int32_t speeds[4] = {sp.speedMin, sp.speedMax, sp.wantedMin, sp.wantedMax};
    for (int32_t i = 0; i < 4; ++i)
        Dlg_SetFixedView(dlg, VEC_SPEED_VIEW + i, speeds[i]);
    // Field, view and "<<" button of one value share the same offset in their three id groups.
    for (int32_t i = 0; i < 3; ++i) {
        Dlg_SetFixedView(dlg, VEC_ACCEL_VIEW + i, *VecField(e, VEC_ACCEL + i));
        EnableAll(dlg, {VEC_ACCEL + i, VEC_ACCEL_VIEW + i, VEC_ACCEL_FIX + i}, sp.accelOn == 1);
    }
    for (int32_t i = 0; i < 3; ++i) {
        // Each facing value has its own KEEP, unlike the speeds, where one box covers a pair. A
        // field is enabled only when its box is checked and the facing mode is 1.
        const bool on = *VecField(e, VEC_FACE + i) != KEEP;
        HostDlg_SetCheck(dlg, VEC_FACE_ON + i, on);
        HostDlg_Enable(dlg, VEC_FACE + i, on && e->facing.on == 1);
        // Only the third facing value has a "<<" button.
        if (i == 2)
            HostDlg_Enable(dlg, VEC_FACE_FIX, on && e->facing.on == 1);
    }
    EnableAll(dlg, {VEC_CHANGE, VEC_CHANGE_MAX}, e->gravity.accelMode != 0);
}

// A "<<" button: the fields it converts.
bool VecFix(MotionElement* e, int32_t id) {
    switch (id) {
        case VEC_START_FIX:
            // One button converts the pair, so minimum and maximum stay in the same unit.
            Dlg_ToFixed(&e->speed.speedMin);
            Dlg_ToFixed(&e->speed.speedMax);
            return true;
        case VEC_END_FIX:
            Dlg_ToFixed(&e->speed.wantedMin);
            Dlg_ToFixed(&e->speed.wantedMax);
            return true;
        case VEC_ACCEL_FIX:
        case VEC_ACCEL_FIX + 1:
        case VEC_ACCEL_FIX + 2:
            // Maps the button to its field by offset: 1527 gives 1520 + 1 = 1521, the maxAccel
            // field.
            Dlg_ToFixed(VecField(e, VEC_ACCEL + id - VEC_ACCEL_FIX));
            return true;
        case VEC_FACE_FIX:
            Dlg_ToFixed(&e->facing.turnChange);
            return true;
        default:
            return false;
    }
}

// A mode button or box: true when it was one.
bool VecClick(HostDlg* dlg, MotionElement* e, int32_t id) {
    // Only the box branches at the end use this; for the radios the id alone gives the new value.
    const bool checked = HostDlg_GetCheck(dlg, id) != 0;
    // The stored mode is the button's offset in its group, so 1501 stores 1.
    if (id >= VEC_TURN_MODE && id < VEC_TURN_MODE + 2) {
        e->vector.on = (uint8_t)(id - VEC_TURN_MODE);
    } else if (id >= VEC_ACCEL_MODE && id < VEC_ACCEL_MODE + 2) {
        e->speed.accelOn = (uint8_t)(id - VEC_ACCEL_MODE);
    } else if (id >= VEC_FACE_MODE && id < VEC_FACE_MODE + 2) {
        e->facing.on = (uint8_t)(id - VEC_FACE_MODE);
    } else if (id >= VEC_FACE_TURN && id < VEC_FACE_TURN + 4) {
        e->facing.turnMode = (uint8_t)(id - VEC_FACE_TURN);
    } else if (id >= VEC_GRAVITY_MODE && id < VEC_GRAVITY_MODE + 4) {
        e->gravity.speedMode = (int8_t)(id - VEC_GRAVITY_MODE);
    } else if (id >= VEC_CHANGE_MODE && id < VEC_CHANGE_MODE + 4) {
        e->gravity.accelMode = (uint8_t)(id - VEC_CHANGE_MODE);
    } else if (id == VEC_START_ON) {
        // Checked: both values of the row 0; cleared: the lowest "keep".
        if (checked)
            e->speed.speedMin = e->speed.speedMax = 0;
        else
            e->speed.speedMin = KEEP;
    } else if (id == VEC_END_ON) {
        // Checking the box starts again from 0 and does not bring back an earlier value. Clearing
        // it touches only the minimum, which is enough because the minimum alone marks the row.
        if (checked)
            e->speed.wantedMin = e->speed.wantedMax = 0;
        else
            e->speed.wantedMin = KEEP;
    } else if (id >= VEC_FACE_ON && id < VEC_FACE_ON + 3) {
        *VecField(e, VEC_FACE + id - VEC_FACE_ON) = checked ? 0 : KEEP;
    } else {
        // Tells the procedure that the element was not changed, so it neither refreshes nor claims
        // the message.
        return false;
    }
    return true;
}

// Every change goes through VecField, VecFix or VecClick and ends in a refresh, so no control
// state is kept outside the element.
intptr_t VecDlgProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    ElementEdit<MotionElement>* s = Tool_EditOf<MotionElement>(dlg, message, lParam);
    if (!s)
        return 0;
    MotionElement* e = s->element;
    if (message == DLG_INIT) {
        VecRefresh(dlg, e, true);
        return 1;
    }
    if (message != DLG_COMMAND)
        return 0;
    const int32_t id = (int32_t)(wParam & 0xFFFF);
    const uint32_t code = (uint32_t)(wParam >> 16);
    // The editor's common buttons come first, so their ids never reach the field and box tests
    // below.
    if (Tool_EditorButton(dlg, id))
        return 1;
    if (code == EN_CHANGE && VecField(e, id)) {
        // Writes straight into the element's field, within -99999 to 99999.
        Dlg_GetInt(dlg, id, 1, -99999, 99999, VecField(e, id));
        VecRefresh(dlg, e, false);
        return 1;
    }
    if (code != BN_CLICKED)
        return 0;
    // VecClick runs only when VecFix did not know the id. Both can change numbers without typing,
    // so the fields are rewritten too.
    if (VecFix(e, id) || VecClick(dlg, e, id)) {
        VecRefresh(dlg, e, true);
        return 1;
    }
    return 0;
}

void VecEdit(HostDlg* page, int32_t row) {
    // A row without a record has no element to edit, and the pointer formed below would lie
    // outside the array.
    if (MoveContext.motions.IsRecord(row))
        Tool_RunElementEditor(234, page, VecDlgProc, *MoveContext.motions.array + row);
}

// ---------------------------------------------------------------------------
// The inertia page: one empty column; every element row is grey (the
// shared page code colours it).

void InertiaColumns(HostDlg* page, int32_t list) {
    Lv_InsertColumn(page, list, 2, 100, "?");
}

void InertiaRow(HostDlg* page, int32_t list, int32_t row) {
    Lv_SetCell(page, list, row, 1, "");
}

// ---------------------------------------------------------------------------
// The inertia settings (dialog 272).

constexpr int32_t RUN_OFF = -998;  // the run-time part does nothing
// Given to the limit when the run-time part or the limit's own box is switched on.
constexpr int32_t RUN_LIMIT = 4096;
constexpr int32_t IN_RUN = 1600;
constexpr int32_t IN_VALUE = 1601;  // 1601 + 4 i: box, field, view, "<<"
// r is 0 or 1, so the rules start at 1620 and 1640.
constexpr int32_t IN_RULE = 1620;   // 1620 + 20 r
// Offsets of a rule's controls from its base. Each must stay below RULE_STRIDE, or it would be
// taken for a control of the next rule: 1646 is rule 1, offset 6, its first direction button.
enum : int32_t {
    RULE_BOX = 0,
    RULE_SPEED_MODE = 1,  // 4 radios
    RULE_SPEED = 5,
    RULE_DIRECTION = 6,     // 3 radios
    RULE_GRAVITY_MODE = 9,  // 4 radios
    RULE_GRAVITY = 13,
    RULE_STRIDE = 20,
};
// Stored in speedMode, which thus tells both whether the rule is on and which mode it has.
constexpr int8_t RULE_OFF = -1;

// i must be 0 to 2; the order is that of the control rows from IN_VALUE on.
int32_t* InertiaValue(InertiaElement* e, int32_t i) {
    int32_t* const values[3] = {&e->limit, &e->wantedSpeed, &e->accel};
    return values[i];
}
// What a value's box stores when checked: the limit 4096, the others 0.
int32_t ValueOn(int32_t i) {
    return i == 0 ? RUN_LIMIT : 0;
}

void InertiaRefresh(HostDlg* dlg, InertiaElement* e, bool fields) {
    // limit carries three states: -998 switches the run-time part off, KEEP (-999) leaves it on
    // without a limit, and anything else is the limit itself.
    const bool run = e->limit != RUN_OFF;
    HostDlg_SetCheck(dlg, IN_RUN, run);
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t base = IN_VALUE + 4 * i;
        const int32_t v = *InertiaValue(e, i);
        // The limit's -998 is the run-time part's off, not a value.
        const bool on = v != KEEP && (i != 0 || v != RUN_OFF);
        HostDlg_SetCheck(dlg, base, on);
        HostDlg_Enable(dlg, base, run);
        // Switching the run-time part off disables the three rows, but wantedSpeed and accel keep
        // their values for when it is switched on again.
        EnableAll(dlg, {base + 1, base + 2, base + 3}, run && on);
        if (fields)
            Dlg_SetInt(dlg, base + 1, v);
        Dlg_SetFixedView(dlg, base + 2, v);
    }
    for (int32_t r = 0; r < 2; ++r) {
        const InertiaRule& rule = e->rules[r];
        const int32_t base = IN_RULE + RULE_STRIDE * r;
        const bool on = rule.speedMode != RULE_OFF;
        HostDlg_SetCheck(dlg, base + RULE_BOX, on);
        // For a rule that is off, speedMode is -1 and matches no button, so all four are cleared.
        SetRadios(dlg, base + RULE_SPEED_MODE, 4, rule.speedMode);
        SetRadios(dlg, base + RULE_DIRECTION, 3, rule.takeDirection);
        SetRadios(dlg, base + RULE_GRAVITY_MODE, 4, rule.gravityMode);
        for (int32_t i = 0; i < 4; ++i) {
            HostDlg_Enable(dlg, base + RULE_SPEED_MODE + i, on);
            HostDlg_Enable(dlg, base + RULE_GRAVITY_MODE + i, on);
        }
        // The third direction button is reserved and stays disabled.
        EnableAll(dlg, {base + RULE_DIRECTION, base + RULE_DIRECTION + 1}, on);
        // This also covers a rule that is off, since -1 > 0 fails. gravityMode has no off value of
        // its own, so the next line must test on as well.
        HostDlg_Enable(dlg, base + RULE_SPEED, rule.speedMode > 0);
        HostDlg_Enable(dlg, base + RULE_GRAVITY, on && rule.gravityMode > 0);
        if (fields) {
            Dlg_SetInt(dlg, base + RULE_SPEED, rule.speed);
            Dlg_SetInt(dlg, base + RULE_GRAVITY, rule.gravity);
        }
    }
}

// A command of a rule's controls (offset from the rule's base).
bool RuleCommand(HostDlg* dlg, InertiaRule* rule, int32_t id, int32_t at, uint32_t code) {
    // at selects the control within the rule, while id is the full id the dialog calls need.
    // Returns false for a notification it does not handle, and then nothing has changed.
    if (code == EN_CHANGE && at == RULE_SPEED) {
        Dlg_GetInt(dlg, id, 1, -9999, 9999, &rule->speed);
    } else if (code == EN_CHANGE && at == RULE_GRAVITY) {
        Dlg_GetInt(dlg, id, 1, -9999, 9999, &rule->gravity);
    } else if (code != BN_CLICKED) {
        return false;
    } else if (at == RULE_BOX) {
        if (HostDlg_GetCheck(dlg, id)) {
            // Switching a rule on starts it at mode 0 and direction 0. Its numbers and gravity
            // mode are left as they were, and switching it off changes speedMode alone.
            rule->speedMode = 0;
            rule->takeDirection = 0;
        } else {
            rule->speedMode = RULE_OFF;
        }
    } else if (at >= RULE_SPEED_MODE && at < RULE_SPEED_MODE + 4) {
        // Offsets 1 to 4 store modes 0 to 3.
        rule->speedMode = (int8_t)(at - RULE_SPEED_MODE);
    } else if (at >= RULE_GRAVITY_MODE && at < RULE_GRAVITY_MODE + 4) {
        rule->gravityMode = (uint8_t)(at - RULE_GRAVITY_MODE);
    } else if (at >= RULE_DIRECTION && at < RULE_DIRECTION + 3) {
        rule->takeDirection = (uint8_t)(at - RULE_DIRECTION);
        // "指定" edits the direction it takes at once.
        if (rule->takeDirection == 1)
            DirDlg_Run(dlg, &rule->dir);
    } else {
        return false;
    }
    return true;
}

intptr_t InertiaDlgProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    ElementEdit<InertiaElement>* s = Tool_EditOf<InertiaElement>(dlg, message, lParam);
    if (!s)
        return 0;
    InertiaElement* e = s->element;
    if (message == DLG_INIT) {
        InertiaRefresh(dlg, e, true);
        return 1;
    }
    if (message != DLG_COMMAND)
        return 0;
    const int32_t id = (int32_t)(wParam & 0xFFFF);
    const uint32_t code = (uint32_t)(wParam >> 16);
    if (Tool_EditorButton(dlg, id))
        return 1;
    // Cleared in the typing branches, so that the refresh at the end leaves the edited field
    // alone.
    bool fields = true;
    if (id == IN_RUN && code == BN_CLICKED) {
        // The limit is overwritten both ways: switching off loses a typed limit, and switching on
        // again gives 4096.
        e->limit = HostDlg_GetCheck(dlg, id) ? RUN_LIMIT : RUN_OFF;
    } else if (id >= IN_VALUE && id < IN_VALUE + 12) {
        // Four controls per value: id 1606 is 5 past the start, so i = 1 and at = 1, the number
        // field of wantedSpeed.
        const int32_t i = (id - IN_VALUE) / 4, at = (id - IN_VALUE) % 4;
        int32_t* v = InertiaValue(e, i);
        if (at == 0 && code == BN_CLICKED) {
            // 最大 off is "no limit"; the others' off keeps the value.
            *v = HostDlg_GetCheck(dlg, id) ? ValueOn(i) : KEEP;
        } else if (at == 1 && code == EN_CHANGE) {
            Dlg_GetInt(dlg, id, 1, -99999, 99999, v);
            fields = false;
        } else if (at == 3 && code == BN_CLICKED) {
            Dlg_ToFixed(v);
        } else {
            // The view (at 2) and notifications that do not fit their control end here, before the
            // refresh.
            return 0;
        }
    } else if (id >= IN_RULE && id < IN_RULE + 2 * RULE_STRIDE) {
        // Id 1653 is 33 past the start, so r = 1 and at = 13, the gravity number of the second
        // rule.
        const int32_t r = (id - IN_RULE) / RULE_STRIDE;
        if (!RuleCommand(dlg, &e->rules[r], id, (id - IN_RULE) % RULE_STRIDE, code))
            return 0;
        fields = code != EN_CHANGE;
    } else {
        return 0;
    }
    InertiaRefresh(dlg, e, fields);
    return 1;
}

void InertiaEdit(HostDlg* page, int32_t row) {
    // The extra check keeps a row that is no element from becoming a pointer past the array.
    if (MoveContext.inertias.IsRecord(row))
        Tool_RunElementEditor(272, page, InertiaDlgProc, *MoveContext.inertias.array + row);
}

}  // namespace

// The order is columns, row, edit; the shared page code reaches the functions above only through
// these tables.
const ElementPageKind VecPageKind = {VecColumns, VecRow, VecEdit};
const ElementPageKind InertiaPageKind = {InertiaColumns, InertiaRow, InertiaEdit};
