// The move command page (tab 10, page 264) and the command table editor
// "技リスト設定" (dialog 265): the 50 slots of one table, each naming the
// move an input switches to, with its cancel flags and gauge changes.
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "platform/host/host_chars.h"
#include "tool/bulletcmd.h"
#include "tool/dlg.h"
#include "tool/elemedit.h"
#include "tool/mekaslots.h"
#include "tool/movectx.h"
#include "tool/sheet.h"

namespace {

// Draws the rows of the command page and edits one command table in a dialog. CmdPageKind gives
// the shared page its three callbacks; CmdEdit runs the dialog on the table behind a row, and
// CmdDlgProc finds that table again through the edit state with each message. Input goes straight
// into the table, then CmdRefresh redraws the list and the checks from it. The slot checks,
// buttons and gauge boxes act on the row selected in the list, so without a selection they change
// nothing.
constexpr int32_t DEFAULT_MOVE = -999;  // the slot uses the actor's default move
constexpr int32_t OWN_SET = -998;       // the move set being edited
// Same number as OWN_SET, so the field decides the meaning: -998 in set is the edited move set,
// -998 in move is an unusable input.
constexpr int32_t NO_MOVE = -998;       // the input cannot be used
// The slot labels are the meka action names from this index on.
constexpr int32_t FIRST_SLOT_ACTION = 33;

// ---------------------------------------------------------------------------
// The page: one untitled column; every element row is grey (the shared
// page code colours it).

void CmdColumns(HostDlg* page, int32_t list) {
    Lv_InsertColumn(page, list, 2, 100, "?");
}

void CmdRow(HostDlg* page, int32_t list, int32_t row) {
    Lv_SetCell(page, list, row, 1, "");
}

// ---------------------------------------------------------------------------
// The command table editor (dialog 265).

constexpr int32_t CMD_TABLE_FLAG = 1900;  // 1900..1905: table flag bits 0..5
constexpr int32_t CMD_USE_DEFAULT = 1906;
constexpr int32_t CMD_UNUSABLE = 1907;
constexpr int32_t CMD_SLOT_FLAG = 1910;  // 1910..1915: slot flag bits 0..5
constexpr int32_t CMD_RED = 1916;
constexpr int32_t CMD_BLUE = 1917;
constexpr int32_t CMD_SLOTS = 1920;
constexpr int32_t FLAG_BOXES = 6;

// True when the Shift-JIS text holds part, matched on character starts
// only (the second byte of a two-byte character is never a match's start).
bool SjisContains(const char* text, const char* part) {
    // Stepping by whole characters matters because a second byte can equal an ASCII letter: ア is
    // 83 41 in Shift-JIS and 41 is also "A", so a plain byte search for "A" would match inside it.
    const size_t n = std::strlen(part);
    for (size_t i = 0; text[i] != '\0';) {
        if (std::strncmp(text + i, part, n) == 0)
            return true;
        // A lead byte right before the terminator counts as one byte, so the step cannot jump over
        // the end of the text.
        i += (Sjis_IsLead((uint8_t)text[i]) && text[i + 1] != '\0') ? 2 : 1;
    }
    return false;
}

// The first of candidates that label holds, else fallback.
const char* FirstIn(const char* label, std::initializer_list<const char*> candidates,
                    const char* fallback) {
    // The order of the candidates decides: a label with "ABC" also contains "AB" and "A", so
    // callers list the longer names first.
    for (const char* c : candidates)
        if (SjisContains(label, c))
            return c;
    return fallback;
}

void SlotRowText(HostDlg* dlg, int32_t list, int32_t row, const CmdSlot& slot) {
    // Row 7 takes action name 33 + 7 = 40. A missing name becomes an empty label, which leaves
    // cells 1 and 2 empty and puts the fallback in cell 3.
    const char* name = MekaActionName(FIRST_SLOT_ACTION + row);
    const char* label = name ? name : "";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%4d", (int)row);
    Lv_SetCell(dlg, list, row, 0, buf);
    Lv_SetCell(dlg, list, row, 1, SjisContains(label, "J") ? "J" : "");
    Lv_SetCell(dlg, list, row, 2, FirstIn(label, {"↓", "→", "←", "↑"}, ""));
    Lv_SetCell(dlg, list, row, 3, FirstIn(label, {"ABC", "AB", "A", "B", "C", "X"}, "2回"));

    std::string set;
    if (slot.set == DEFAULT_MOVE)
        set = "デフォルト指定の技";
    else if (slot.set == OWN_SET)
        set = "デフォルト";
    else
        set = Tool_GrpName(slot.set);
    Lv_SetCell(dlg, list, row, 4, set.c_str());
    std::string move;
    if (slot.set == DEFAULT_MOVE)
        move = set;
    else if (slot.move == NO_MOVE)
        move = "技は出せない";
    else
        move = Tool_GrpMoveName(slot.set, slot.move);
    Lv_SetCell(dlg, list, row, 5, move.c_str());

    // Flags 5 (bits 0 and 2) give "強--飛". Bits 3 to 5 can be set with the dialog's checks but have
    // no mark in this cell.
    std::snprintf(buf, sizeof buf, "%s%s%s", (slot.flags & 1) ? "強" : "--",
                  (slot.flags & 2) ? "走" : "--", (slot.flags & 4) ? "飛" : "--");
    Lv_SetCell(dlg, list, row, 6, buf);
    std::snprintf(buf, sizeof buf, "%d", (int)slot.red);
    Lv_SetCell(dlg, list, row, 7, buf);
    std::snprintf(buf, sizeof buf, "%d", (int)slot.blue);
    Lv_SetCell(dlg, list, row, 8, buf);

    if (slot.set == DEFAULT_MOVE)
        Lv_SetRowColours(dlg, list, row, LV_GREY_TEXT, LV_GREY_BK);
    else if (slot.move == NO_MOVE)
        Lv_SetRowColours(dlg, list, row, 0x606060, 0xE0C0C0);
}

// The selected slot, null when none.
CmdSlot* SelectedSlot(HostDlg* dlg, CmdTable* t) {
    const int32_t row = Lv_GetSel(dlg, CMD_SLOTS);
    return row >= 0 && row < CMD_SLOT_COUNT ? &t->slots[row] : nullptr;
}

void CmdRefresh(HostDlg* dlg, CmdTable* t, bool fields) {
    for (int32_t i = 0; i < FLAG_BOXES; ++i)
        HostDlg_SetCheck(dlg, CMD_TABLE_FLAG + i, (t->flags >> i) & 1);
    Lv_Refresh(dlg, CMD_SLOTS, CMD_SLOT_COUNT,
               [&](int32_t row) { SlotRowText(dlg, CMD_SLOTS, row, t->slots[row]); });
    const CmdSlot* slot = SelectedSlot(dlg, t);
    for (int32_t i = 0; i < FLAG_BOXES; ++i)
        HostDlg_SetCheck(dlg, CMD_SLOT_FLAG + i, slot && ((slot->flags >> i) & 1));
    // While the user types in a gauge box the caller passes fields as false, so a half-typed
    // number is not rewritten. With no selected slot the boxes keep their last text.
    if (fields && slot) {
        Dlg_SetInt(dlg, CMD_RED, slot->red);
        Dlg_SetInt(dlg, CMD_BLUE, slot->blue);
    }
}

void OnSlotNotify(HostDlg* dlg, CmdTable* t, const HostDlgNotify* n) {
    if (n->row < 0 || n->row >= CMD_SLOT_COUNT)
        return;
    if (n->code == NM_DBLCLK) {
        CmdSlot& slot = t->slots[n->row];
        // The picker works on copies, so a pick that returns 0 leaves the slot as it was.
        int32_t set = slot.set, move = slot.move;
        if (Tool_PickMove(dlg, 3, &set, &move)) {
            slot.set = set;
            slot.move = move;
        }
    } else if (n->code != NM_CLICK) {
        return;
    }
    // A plain click changes no data; it comes here so that the checks and boxes follow the newly
    // selected slot.
    CmdRefresh(dlg, t, true);
}

intptr_t CmdDlgProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    ElementEdit<CmdTable>* s = Tool_EditOf<CmdTable>(dlg, message, lParam);
    if (!s)
        return 0;
    CmdTable* t = s->element;
    if (message == DLG_INIT) {
        Lv_Setup(dlg, CMD_SLOTS, LV_STYLE_GRID);
        // SlotRowText addresses these nine columns by position, 0 for "No" to 8 for 青, so a column
        // moved here must move there too.
        Lv_InsertColumn(dlg, CMD_SLOTS, 1, 26, "No");
        Lv_InsertColumn(dlg, CMD_SLOTS, 1, 20, "");
        Lv_InsertColumn(dlg, CMD_SLOTS, 1, 24, "");
        Lv_InsertColumn(dlg, CMD_SLOTS, 1, 36, "");
        Lv_InsertColumn(dlg, CMD_SLOTS, 0, 128, "grp");
        Lv_InsertColumn(dlg, CMD_SLOTS, 0, 128, "技名");
        Lv_InsertColumn(dlg, CMD_SLOTS, 2, 56, "ｷｬﾝｾﾙ");
        Lv_InsertColumn(dlg, CMD_SLOTS, 1, 24, "赤");
        Lv_InsertColumn(dlg, CMD_SLOTS, 1, 24, "青");
        CmdRefresh(dlg, t, true);
        return 1;
    }
    if (message == DLG_NOTIFY && lParam) {
        if ((int32_t)wParam != CMD_SLOTS)
            return 0;
        OnSlotNotify(dlg, t, reinterpret_cast<const HostDlgNotify*>(lParam));
        return 1;
    }
    if (message != DLG_COMMAND)
        return 0;
    const int32_t id = (int32_t)(wParam & 0xFFFF);
    const uint32_t code = (uint32_t)(wParam >> 16);
    // The buttons common to the element editors go first; an id handled there does not reach the
    // slot code below.
    if (Tool_EditorButton(dlg, id))
        return 1;
    CmdSlot* slot = SelectedSlot(dlg, t);
    if (code == EN_CHANGE && (id == CMD_RED || id == CMD_BLUE)) {
        // The limits are those of a signed byte.
        if (slot)
            Dlg_GetInt(dlg, id, 1, -128, 127, id == CMD_RED ? &slot->red : &slot->blue);
        CmdRefresh(dlg, t, false);
        return 1;
    }
    if (code != BN_CLICKED)
        return 0;
    if (id >= CMD_TABLE_FLAG && id < CMD_TABLE_FLAG + FLAG_BOXES) {
        // Check 1903 stands for bit 3, value 8. The casts bring the int results of | and & back to
        // 16 bits.
        const uint16_t bit = (uint16_t)(1u << (id - CMD_TABLE_FLAG));
        t->flags =
            HostDlg_GetCheck(dlg, id) ? (uint16_t)(t->flags | bit) : (uint16_t)(t->flags & ~bit);
    } else if (id >= CMD_SLOT_FLAG && id < CMD_SLOT_FLAG + FLAG_BOXES) {
        if (slot) {
            const uint8_t bit = (uint8_t)(1u << (id - CMD_SLOT_FLAG));
            slot->flags = HostDlg_GetCheck(dlg, id) ? (uint8_t)(slot->flags | bit)
                                                    : (uint8_t)(slot->flags & ~bit);
        }
    } else if (id == CMD_USE_DEFAULT) {
        // move keeps its number, which SlotRowText ignores while set is -999.
        if (slot)
            slot->set = DEFAULT_MOVE;
    } else if (id == CMD_UNUSABLE) {
        // Both fields get -998: the row then shows デフォルト as its set and 技は出せない as its move.
        if (slot)
            slot->set = slot->move = NO_MOVE;
    } else {
        return 0;
    }
    CmdRefresh(dlg, t, true);
    return 1;
}

void CmdEdit(HostDlg* page, int32_t row) {
    // cmds.array points at the array pointer, so it is dereferenced before the row is added. A row
    // that is no record opens nothing.
    if (MoveContext.cmds.IsRecord(row))
        Tool_RunElementEditor(265, page, CmdDlgProc, *MoveContext.cmds.array + row);
}

}  // namespace

const ElementPageKind CmdPageKind = {CmdColumns, CmdRow, CmdEdit};
