// The reaction page (tab 6, page 238) with "のけぞり設定" (dialog 239), and
// the contact page (tab 8, page 254) with "接触設定" (dialog 255).
#include <cstdio>

#include "tool/dlg.h"
#include "tool/elemdlg.h"
#include "tool/elemedit.h"
#include "tool/hitpages.h"
#include "tool/movectx.h"

namespace {

// ---------------------------------------------------------------------------
// The reaction page: the times, the recoil's direction and the starts of
// the speed and gravity curves.

void ReactionColumns(HostDlg* page, int32_t list) {
    // The order here must match the cells ReactionRow fills: these eight columns are cells 1 to 8,
    // and cell 0 is not written by this page. The four columns from "ﾀｲﾌﾟ" to "rnd" are the block
    // that Dir_SetCells fills from cell 3.
    Lv_InsertColumn(page, list, 1, 64, "振動時間");
    Lv_InsertColumn(page, list, 1, 36, "time");
    Lv_InsertColumn(page, list, 0, 200, "ﾀｲﾌﾟ");
    Lv_InsertColumn(page, list, 2, 56, "0 or 180");
    Lv_InsertColumn(page, list, 1, 36, "dir");
    Lv_InsertColumn(page, list, 1, 36, "rnd");
    Lv_InsertColumn(page, list, 1, 72, "速度");
    Lv_InsertColumn(page, list, 1, 72, "重力");
}

void ReactionRow(HostDlg* page, int32_t list, int32_t row) {
    // A row without a record behind it gets no cells, and the array is not touched for it.
    if (!MoveContext.reactions.IsRecord(row))
        return;
    const HitReaction& e = (*MoveContext.reactions.array)[row];
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d", (int)e.vibration);
    Lv_SetCell(page, list, row, 1, buf);
    std::snprintf(buf, sizeof buf, "%d", (int)e.recoil);
    Lv_SetCell(page, list, row, 2, buf);
    Dir_SetCells(page, list, row, 3, &e.angle);
    // Shows the stored value and, in brackets, its whole part, as the low 8 bits are a fraction:
    // 640 shows as "640(2)". The shift rounds down, so -384 (-1.5) shows as "-384(-2)".
    std::snprintf(buf, sizeof buf, "%d(%d)", (int)e.speed, (int)(e.speed >> 8));
    Lv_SetCell(page, list, row, 7, buf);
    std::snprintf(buf, sizeof buf, "%d(%d)", (int)e.gravity, (int)(e.gravity >> 8));
    Lv_SetCell(page, list, row, 8, buf);
}

// ---------------------------------------------------------------------------
// The reaction settings (dialog 239).

constexpr int32_t RE_FLAG = 3200;  // 3200..3207: flag bits 0..7
constexpr int32_t RE_VIBRATION = 3210;
constexpr int32_t RE_RECOIL = 3211;
constexpr int32_t RE_CURVE = 3220;  // 3220 + 3 i: field, view, "<<" (speed 0..3, gravity 4..7)
constexpr int32_t RE_CURVES = 8;
constexpr int32_t RE_ANGLE = 3250;

// The order of this table fixes which field a control id edits, because the id arithmetic in
// ReactionDlgProc yields i. The table is built per call since it holds addresses inside e. i must
// be in 0..7 and is not checked here.
int32_t* Curve(HitReaction* e, int32_t i) {
    int32_t* const curves[RE_CURVES] = {
        &e->speed,   &e->speedStepInit,   &e->speedStepFinal,   &e->speedStepChange,
        &e->gravity, &e->gravityStepInit, &e->gravityStepFinal, &e->gravityStepChange};
    return curves[i];
}

// Brings the controls in line with the element. With fields false the edit fields are left alone,
// so that text is not replaced under the user's cursor while it is being typed; the check boxes,
// the fixed-point views and the direction row are still updated.
void ReactionRefresh(HostDlg* dlg, HitReaction* e, bool fields) {
    for (int32_t i = 0; i < 8; ++i)
        HostDlg_SetCheck(dlg, RE_FLAG + i, (e->flags >> i) & 1);
    if (fields) {
        Dlg_SetInt(dlg, RE_VIBRATION, e->vibration);
        Dlg_SetInt(dlg, RE_RECOIL, e->recoil);
    }
    for (int32_t i = 0; i < RE_CURVES; ++i) {
        if (fields)
            Dlg_SetInt(dlg, RE_CURVE + 3 * i, *Curve(e, i));
        Dlg_SetFixedView(dlg, RE_CURVE + 3 * i + 1, *Curve(e, i));
    }
    // The direction list has a single row, and here its cells start at column 0 because no other
    // columns stand before them.
    Lv_Refresh(dlg, RE_ANGLE, 1,
               [&](int32_t row) { Dir_SetCells(dlg, RE_ANGLE, row, 0, &e->angle); });
}

intptr_t ReactionDlgProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    ElementEdit<HitReaction>* s = Tool_EditOf<HitReaction>(dlg, message, lParam);
    if (!s)
        return 0;
    // The handlers below write through this pointer as soon as a control changes; no values are
    // gathered from the controls when the dialog closes.
    HitReaction* e = s->element;
    if (message == DLG_INIT) {
        Lv_Setup(dlg, RE_ANGLE, LV_STYLE_GRID);
        Dir_InsertColumns(dlg, RE_ANGLE);
        ReactionRefresh(dlg, e, true);
        return 1;
    }
    if (message == DLG_NOTIFY && (int32_t)wParam == RE_ANGLE) {
        const HostDlgNotify* n = reinterpret_cast<const HostDlgNotify*>(lParam);
        // Just a single click on the one direction row opens the direction dialog.
        if (n->code != NM_CLICK || n->row != 0)
            return 0;
        DirDlg_Run(dlg, &e->angle);
        // The direction has no edit field of its own in this dialog, so the fields need no
        // rewriting.
        ReactionRefresh(dlg, e, false);
        return 1;
    }
    if (message != DLG_COMMAND)
        return 0;
    const int32_t id = (int32_t)(wParam & 0xFFFF);
    const uint32_t code = (uint32_t)(wParam >> 16);
    // The buttons common to the element editors are handled first, before the id is decoded as one
    // of this dialog's controls.
    if (Tool_EditorButton(dlg, id))
        return 1;
    // Splits an id into curve and control: 3233 gives 13 / 3 = 4 and 13 % 3 = 1, the view of the
    // gravity itself. Division rounds towards zero, so 3219 would also give curve 0; the test of
    // id against RE_CURVE in inCurves is what keeps such ids out.
    const int32_t curve = (id - RE_CURVE) / 3, at = (id - RE_CURVE) % 3;
    const bool inCurves = id >= RE_CURVE && curve < RE_CURVES;
    if (code == EN_CHANGE) {
        if (id == RE_VIBRATION)
            Dlg_GetInt(dlg, id, 1, -99999, 99999, &e->vibration);
        else if (id == RE_RECOIL)
            Dlg_GetInt(dlg, id, 1, -99999, 99999, &e->recoil);
        else if (inCurves && at == 0)
            Dlg_GetInt(dlg, id, 1, -99999, 99999, Curve(e, curve));
        else
            return 0;
        // Called while the user is typing, hence false: the views follow the new number and the
        // text stays as typed.
        ReactionRefresh(dlg, e, false);
        return 1;
    }
    if (code != BN_CLICKED)
        return 0;
    if (id >= RE_FLAG && id < RE_FLAG + 8) {
        // Flag i has control 3200 + i, so 3203 changes the bit with value 8. The other bits of
        // flags keep their state.
        const uint32_t bit = 1u << (id - RE_FLAG);
        e->flags = HostDlg_GetCheck(dlg, id) ? e->flags | bit : e->flags & ~bit;
    } else if (inCurves && at == 2) {
        // The "<<" button changes the stored value itself, so the edit field beside it no longer
        // shows the right number until the full refresh below.
        Dlg_ToFixed(Curve(e, curve));
    } else {
        return 0;
    }
    ReactionRefresh(dlg, e, true);
    return 1;
}

// The editor gets the address of the element inside the current array, not a copy made here. A row
// without a record opens nothing.
void ReactionEdit(HostDlg* page, int32_t row) {
    if (MoveContext.reactions.IsRecord(row))
        Tool_RunElementEditor(239, page, ReactionDlgProc, *MoveContext.reactions.array + row);
}

// ---------------------------------------------------------------------------
// The contact page: one column per contact type with its mode.

enum : uint8_t { CONTACT_OFF = 0, CONTACT_ON = 1, CONTACT_STOP = 2, CONTACT_SLIDE = 3 };

// One entry per contact type. The position in CONTACT_COLUMNS is the type's index in
// CollisionTypes::types, so reordering the titles alone would put them over the wrong modes.
struct ContactColumn {
    const char* title;
    int32_t width;
};
constexpr ContactColumn CONTACT_COLUMNS[COLLISION_TYPE_COUNT] = {
    {"ﾒｶ敵", 40},  {"弾敵", 40},   {"ﾒｶ味", 40},   {"弾味", 40},   {"ﾒｶ自", 40},
    {"弾自", 40},  {"OBJ", 44},    {"進禁", 40},   {"MAP横", 48},  {"MAP上", 48},
    {"MAP下", 48}, {"画面横", 48}, {"画面上", 48}, {"画面下", 48}, {"地面", 40}};

void ContactColumns(HostDlg* page, int32_t list) {
    for (const ContactColumn& c : CONTACT_COLUMNS)
        Lv_InsertColumn(page, list, 2, c.width, c.title);
}

// The table is indexed by the contact mode, so its order follows the CONTACT_ values. A mode above
// 3 gives an empty cell instead of a read past the table.
const char* ContactModeText(uint8_t mode) {
    static constexpr const char* TEXTS[] = {"--", "○", "停", "滑"};
    return mode <= CONTACT_SLIDE ? TEXTS[mode] : "";
}

void ContactRow(HostDlg* page, int32_t list, int32_t row) {
    if (!MoveContext.contacts.IsRecord(row))
        return;
    const CollisionTypes& e = (*MoveContext.contacts.array)[row];
    for (int32_t t = 0; t < COLLISION_TYPE_COUNT; ++t)
        Lv_SetCell(page, list, row, 1 + t, ContactModeText(e.types[t].handling));
}

// ---------------------------------------------------------------------------
// The contact settings (dialog 255): a row of controls per contact type.

constexpr int32_t CO_ROW = 3300;  // 3300 + 6 t
// Offsets within one type's group of six ids: the slide box of type 2 is 3300 + 6 * 2 + 3 = 3315.
// ContactDlgProc undoes this sum by division and remainder.
enum : int32_t { CO_ON = 0, CO_LABEL = 1, CO_STOP = 2, CO_SLIDE = 3, CO_PUSH = 4, CO_EXCL = 5 };
constexpr int32_t CO_STRIDE = 6;

// Derives the check boxes and their enabled state from the stored mode. 停 and 滑 can be used once
// the contact is on, the push-out box just for those two modes, and the exclusive box just for off
// or plain contact. A disabled box still shows its stored value, which a mode change does not
// clear.
void ContactRefresh(HostDlg* dlg, const CollisionTypes* e) {
    for (int32_t t = 0; t < COLLISION_TYPE_COUNT; ++t) {
        const CollisionType& c = e->types[t];
        const int32_t base = CO_ROW + CO_STRIDE * t;
        const bool on = c.handling != CONTACT_OFF;
        const bool stops = c.handling == CONTACT_STOP || c.handling == CONTACT_SLIDE;
        HostDlg_SetCheck(dlg, base + CO_ON, on);
        HostDlg_SetCheck(dlg, base + CO_STOP, c.handling == CONTACT_STOP);
        HostDlg_SetCheck(dlg, base + CO_SLIDE, c.handling == CONTACT_SLIDE);
        HostDlg_SetCheck(dlg, base + CO_PUSH, c.pushOut != 0);
        HostDlg_SetCheck(dlg, base + CO_EXCL, c.exclusive != 0);
        for (int32_t at : {CO_LABEL, CO_STOP, CO_SLIDE})
            HostDlg_Enable(dlg, base + at, on);
        HostDlg_Enable(dlg, base + CO_PUSH, stops);
        HostDlg_Enable(dlg, base + CO_EXCL, c.handling == CONTACT_OFF || c.handling == CONTACT_ON);
    }
}

intptr_t ContactDlgProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    ElementEdit<CollisionTypes>* s = Tool_EditOf<CollisionTypes>(dlg, message, lParam);
    if (!s)
        return 0;
    CollisionTypes* e = s->element;
    if (message == DLG_INIT) {
        ContactRefresh(dlg, e);
        return 1;
    }
    if (message != DLG_COMMAND)
        return 0;
    const int32_t id = (int32_t)(wParam & 0xFFFF);
    const uint32_t code = (uint32_t)(wParam >> 16);
    if (Tool_EditorButton(dlg, id))
        return 1;
    // This range check also keeps the index into types valid, since the type is computed from the
    // id without a further test.
    if (code != BN_CLICKED || id < CO_ROW || id >= CO_ROW + CO_STRIDE * COLLISION_TYPE_COUNT)
        return 0;
    CollisionType& c = e->types[(id - CO_ROW) / CO_STRIDE];
    const bool checked = HostDlg_GetCheck(dlg, id) != 0;
    switch ((id - CO_ROW) % CO_STRIDE) {
        // Switching a type on starts it as a plain contact, and switching it off forgets whether
        // it was stop or slide.
        case CO_ON:
            c.handling = checked ? CONTACT_ON : CONTACT_OFF;
            break;
        // 止 and 滑 each turn a plain contact into theirs, anything else
        // back into a plain contact.
        case CO_STOP:
            c.handling = c.handling == CONTACT_ON ? CONTACT_STOP : CONTACT_ON;
            break;
        // Clicking 滑 while 停 is set gives a plain contact with both boxes cleared by the refresh;
        // a second click then gives slide.
        case CO_SLIDE:
            c.handling = c.handling == CONTACT_ON ? CONTACT_SLIDE : CONTACT_ON;
            break;
        case CO_PUSH:
            c.pushOut = checked ? 1 : 0;
            break;
        case CO_EXCL:
            c.exclusive = checked ? 1 : 0;
            break;
        // The label's offset ends here, and the click is reported as not handled.
        default:
            return 0;
    }
    // One click can alter several boxes of its group and which of them are enabled, so the state
    // is redrawn from the element.
    ContactRefresh(dlg, e);
    return 1;
}

void ContactEdit(HostDlg* page, int32_t row) {
    if (MoveContext.contacts.IsRecord(row))
        Tool_RunElementEditor(255, page, ContactDlgProc, *MoveContext.contacts.array + row);
}

}  // namespace

// The functions above have internal linkage; other code reaches them through these two tables,
// whose entries are in the order columns, row, edit.
const ElementPageKind ReactionPageKind = {ReactionColumns, ReactionRow, ReactionEdit};
const ElementPageKind ContactPageKind = {ContactColumns, ContactRow, ContactEdit};
