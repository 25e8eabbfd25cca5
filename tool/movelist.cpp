// The move list (dialog 201 "技一覧") of the current move set and the
// modal move settings (dialog 244 "技設定") of one move.
#include <cstdio>
#include <cstring>

#include "engine/database.h"
#include "tool/frame.h"
#include "tool/movectx.h"
#include "tool/movewin.h"

namespace {

// Shows the moves of the current move set as a list with one extra row for a new move, and lets
// the user insert, delete, remember, paste and edit them. The rows are read from
// MoveContext.moves, so the window holds no copy and no selection of its own. Handlers that change
// a move or the selection go through Tool_SelectMove, which comes back here through
// MoveList_Refresh and FillRow. After an insertion or removal, Db_ShiftRefs must run before that
// selection. The settings dialog writes straight into the move record while it is open, so
// cancelling has to copy saved fields back.
constexpr int32_t BTN_INSERT = 2035;
constexpr int32_t BTN_DELETE = 2036;
constexpr int32_t BTN_REMEMBER = 2032;
constexpr int32_t BTN_PASTE = 2033;
constexpr int32_t BTN_SAVE = 2034;

ListClipboard<WazaRecord, Waza_Copy> g_clip;

// The move's per-move reference count in its set's runtime record (0: its
// resources are not loaded).
int32_t MoveRefCount(int32_t set, int32_t move) {
    // MoveCtx_Set gives -1 when there is no current set; that and a missing runtime array must be
    // caught before grps is indexed.
    if (set < 0 || set >= DbRoot.grpCount || !DbRuntime.grps)
        return 0;
    const GrpRuntime& rt = DbRuntime.grps[set];
    // moveRefs has its own length, so the row is checked against moveRefCount and not against the
    // set's move count. A move beyond it counts as not loaded.
    if (!rt.moveRefs || move < 0 || move >= rt.moveRefCount)
        return 0;
    return rt.moveRefs[move];
}

void FillRow(HostDlg* dlg, int32_t row) {
    const MoveContextState& c = MoveContext;
    char buf[64];
    if (!c.moves.IsRecord(row)) {
        Lv_SetCell(dlg, MOVELIST_LIST, row, 0, "");
        Lv_SetCell(dlg, MOVELIST_LIST, row, 1, "（■新規作成）");
        Lv_SetCell(dlg, MOVELIST_LIST, row, 2, "");
        return;
    }
    const WazaRecord& m = (*c.moves.array)[row];
    std::snprintf(buf, sizeof buf, "%4d", (int)row);
    Lv_SetCell(dlg, MOVELIST_LIST, row, 0, buf);
    // The name may fill its array without a terminator, so its length is bounded by strnlen and
    // passed as the precision.
    std::snprintf(buf, sizeof buf, "%.*s", (int)strnlen(m.name, sizeof m.name), m.name);
    Lv_SetCell(dlg, MOVELIST_LIST, row, 1, buf);
    std::snprintf(buf, sizeof buf, "%d", (int)m.counter);
    Lv_SetCell(dlg, MOVELIST_LIST, row, 2, buf);
    uint32_t text, bk;
    // Not being loaded takes precedence over the type colours: such a move is dark grey on light
    // grey whatever its type.
    if (MoveRefCount(MoveCtx_Set(), row) == 0) {
        text = 0x404040;
        bk = 0xC0C0C0;
    } else {
        Tool_MoveRowColours(&m, &text, &bk);
    }
    Lv_SetRowColours(dlg, MOVELIST_LIST, row, text, bk);
}

// 挿入 (and a double-click on the extra row): a new move before the row.
void InsertMove(int32_t row) {
    GrpBody* body = MoveCtx_Body();
    // row may equal moveCount, which appends: with 5 moves, rows 0 to 5 are accepted. A set
    // without moves takes no insertion.
    if (!body || body->moveCount < 1 || row < 0 || row > body->moveCount)
        return;
    if (!Tool_EditAllowed("技 挿入"))
        return;
    if (!Waza_Add(&body->moves, &body->moveCount, row))
        return;
    // Reached only once Waza_Add has succeeded; shifting after a failed insertion would move
    // references although no row had moved.
    Db_ShiftRefs(1, MoveCtx_Set(), row, +1);
    Tool_SelectMove(row, 0, 0);
}

// ---------------------------------------------------------------------------
// The move settings (dialog 244).

struct MoveSettings {
    // Points into the set's move array, not at a copy, so that array must not be reallocated while
    // the dialog runs.
    WazaRecord* move;
    WazaRecord backup;  // the record as it was on entry
};

constexpr int32_t SET_NAME = 1039;
constexpr int32_t SET_HEADER = 2819;
constexpr int32_t SET_TYPE = 7240;      // 7240-7247
constexpr int32_t SET_POSITION = 1043;  // 1043-1046
constexpr int32_t SET_FLAGS = 6900;     // 6900-6907
constexpr int32_t SET_ACTION_LV = 2546;
constexpr int32_t SET_ATTACK_LV = 2547;
constexpr int32_t SET_COUNTER_ON = 1037;
constexpr int32_t SET_COUNTER = 2545;

// Rewrites every control from the record. That keeps the type and position boxes exclusive without
// any state of their own: type 3 checks 7243 and clears the other seven. The flags are independent
// bits, so flags 5 checks 6900 and 6902.
void SettingsRefresh(HostDlg* dlg, const WazaRecord* m) {
    Dlg_SetField(dlg, SET_NAME, m->name, sizeof m->name);
    Dlg_SetField(dlg, SET_HEADER, m->header, sizeof m->header);
    for (int32_t i = 0; i < 8; ++i)
        HostDlg_SetCheck(dlg, SET_TYPE + i, m->type == i);
    for (int32_t i = 0; i < 4; ++i)
        HostDlg_SetCheck(dlg, SET_POSITION + i, m->position == i);
    for (int32_t i = 0; i < 8; ++i)
        HostDlg_SetCheck(dlg, SET_FLAGS + i, (m->flags >> i) & 1);
    Dlg_SetInt(dlg, SET_ACTION_LV, m->actionLevel);
    Dlg_SetInt(dlg, SET_ATTACK_LV, m->attackLevel);
    HostDlg_SetCheck(dlg, SET_COUNTER_ON, m->counter != 0);
    Dlg_SetInt(dlg, SET_COUNTER, m->counter);
    // A counter of 0 means off, so the number can be edited only while the box is ticked.
    HostDlg_Enable(dlg, SET_COUNTER, m->counter != 0);
}

// Puts back the move's own fields; its element lists are not this
// dialog's and stay as they are.
void RestoreOwnFields(WazaRecord* m, const WazaRecord& b) {
    std::memcpy(m->name, b.name, sizeof m->name);
    std::memcpy(m->header, b.header, sizeof m->header);
    m->flags = b.flags;
    m->type = b.type;
    m->unread61 = b.unread61;
    m->position = b.position;
    m->unread63 = b.unread63;
    m->counter = b.counter;
    m->actionLevel = b.actionLevel;
    m->attackLevel = b.attackLevel;
}

// The MoveSettings pointer arrives as lParam of DLG_INIT and is kept as the dialog's user value;
// later messages get it from there. Commands are ignored while it is null. Returns 1 for a handled
// message and 0 otherwise.
intptr_t SettingsProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    MoveSettings* s = reinterpret_cast<MoveSettings*>(HostDlg_User(dlg));
    if (message == DLG_INIT) {
        HostDlg_SetUser(dlg, lParam);
        s = reinterpret_cast<MoveSettings*>(lParam);
        SettingsRefresh(dlg, s->move);
        return 1;
    }
    if (message != DLG_COMMAND || !s)
        return 0;
    WazaRecord* m = s->move;
    const int32_t id = (int32_t)(wParam & 0xFFFF);
    const uint32_t code = (uint32_t)(wParam >> 16);
    if (id == DLG_IDOK) {
        // Nothing is left to store here, since each change has already been written to the record.
        HostDlg_EndModal(dlg, 1);
    } else if (id == DLG_IDCANCEL) {
        RestoreOwnFields(m, s->backup);
        HostDlg_EndModal(dlg, 0);
    } else if (code == EN_CHANGE) {
        // Typed text goes to the record without SettingsRefresh, so the field being edited is not
        // rewritten under the user's cursor.
        switch (id) {
            case SET_NAME:
                Dlg_GetField(dlg, id, m->name, sizeof m->name);
                break;
            case SET_HEADER:
                Dlg_GetField(dlg, id, m->header, sizeof m->header);
                break;
            case SET_ACTION_LV:
                Dlg_GetInt(dlg, id, 1, -9999, 9999, &m->actionLevel);
                break;
            case SET_ATTACK_LV:
                Dlg_GetInt(dlg, id, 1, -9999, 9999, &m->attackLevel);
                break;
            case SET_COUNTER:
                Dlg_GetInt(dlg, id, 1, -9999, 9999, &m->counter);
                break;
            default:
                return 0;
        }
    } else if (code == BN_CLICKED) {
        // The offset from the first id of a group is the value itself: 7242 gives type 2, 1045
        // gives position 2, and 6903 toggles flag bit 1 << 3 = 8.
        if (id >= SET_TYPE && id < SET_TYPE + 8) {
            m->type = (uint8_t)(id - SET_TYPE);
        } else if (id >= SET_POSITION && id < SET_POSITION + 4) {
            m->position = (uint8_t)(id - SET_POSITION);
        } else if (id >= SET_FLAGS && id < SET_FLAGS + 8) {
            const uint32_t bit = 1u << (id - SET_FLAGS);
            m->flags = HostDlg_GetCheck(dlg, id) ? (m->flags | bit) : (m->flags & ~bit);
        } else if (id == SET_COUNTER_ON) {
            // Ticking starts the counter at 1 because 0 would read as off; the refresh below then
            // shows the 1 and enables the field.
            m->counter = HostDlg_GetCheck(dlg, id) ? 1 : 0;
        } else {
            return 0;
        }
        SettingsRefresh(dlg, m);
    } else {
        return 0;
    }
    return 1;
}

void EditMove(HostDlg* owner, int32_t row) {
    if (!MoveContext.moves.IsRecord(row))
        return;
    MoveSettings s{};
    s.move = *MoveContext.moves.array + row;
    // A plain assignment, so pointers in the record are shared with the original. It serves only
    // to give back the fields RestoreOwnFields names.
    s.backup = *s.move;
    HostDlg_RunModal(244, owner, SettingsProc, reinterpret_cast<intptr_t>(&s));
    // Runs after OK and Cancel alike, as the record may have been changed and put back in the
    // meantime.
    Tool_SelectMove(row, 0, 0);
}

// ---------------------------------------------------------------------------

void OnCommand(HostDlg*, int32_t id) {
    MoveContextState& c = MoveContext;
    GrpBody* body = MoveCtx_Body();
    const int32_t row = c.moves.row;
    switch (id) {
        case BTN_INSERT:
            InsertMove(row);
            break;
        case BTN_DELETE:
            // Tool_EditAllowed is tested last, so it is asked only when there is a move to delete.
            if (!body || !c.moves.IsRecord(row) || !Tool_EditAllowed("技 削除"))
                break;
            if (!Waza_Remove(&body->moves, &body->moveCount, row))
                break;
            Db_ShiftRefs(1, MoveCtx_Set(), row, -1);
            // Keeps the cursor on the move that slid into the gap, or steps back at the end:
            // deleting row 4 of 5 leaves 4 moves, so row 3 is selected.
            Tool_SelectMove(row < body->moveCount ? row : row - 1, 0, 0);
            break;
        case BTN_REMEMBER:
            if (!c.moves.IsRecord(row))
                break;
            // The cursor moves on only if the copy succeeded. Remembering changes no move, so it
            // does not ask Tool_EditAllowed.
            if (g_clip.Take(*c.moves.array + row, row))
                Tool_SelectMove(row + 1, 0, 0);
            break;
        case BTN_PASTE:
            // Overwrites the record in place. No row moves, so Db_ShiftRefs is not needed, unlike
            // for insertion and deletion.
            if (c.moves.IsRecord(row) && g_clip.PasteOnto(*c.moves.array + row, "技 ｺﾋﾟｰ"))
                Tool_SelectMove(row + 1, 0, 0);
            break;
        case BTN_SAVE:
            Tool_SaveProject();
            break;
        default:
            break;
    }
}

void OnNotify(HostDlg* dlg, const HostDlgNotify* n) {
    MoveContextState& c = MoveContext;
    const int32_t count = c.moves.Count();
    switch (n->code) {
        case NM_CLICK:
            if (c.moves.IsRecord(n->row))
                Tool_SelectMove(n->row, 0, 0);
            break;
        case NM_DBLCLK:
            // A double-click on a move opens its settings; one on the row just past the last move
            // appends.
            if (c.moves.IsRecord(n->row))
                EditMove(dlg, n->row);
            else if (n->row == count)
                InsertMove(n->row);
            break;
        case LVN_KEYDOWN: {
            // The old row must be read before Tool_SelectMove changes the cursor.
            // ListWindow_ShowJump needs the old row, the requested one and the one actually taken,
            // which is read back from the cursor.
            const int32_t from = c.moves.row;
            const int32_t row = ListWindow_KeyRow(dlg, MOVELIST_LIST, n->key, from, count);
            if (row < 0)
                break;
            Tool_SelectMove(row, 0, 0);
            ListWindow_ShowJump(dlg, MOVELIST_LIST, from, row, c.moves.row, count);
            break;
        }
        default:
            break;
    }
}

void InitList(HostDlg* dlg) {
    Lv_InsertColumn(dlg, MOVELIST_LIST, 0, 32, "No");
    Lv_InsertColumn(dlg, MOVELIST_LIST, 0, 136, "名前");
    Lv_InsertColumn(dlg, MOVELIST_LIST, 1, 40, "ｶｳﾝﾀ");
    // Selecting the current rows again fills the list, which is possible only now that its columns
    // exist.
    Tool_SelectMove(MoveContext.moves.row, MoveContext.blocks.row, MoveContext.steps.row);
}

intptr_t MoveListProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    static const ListWindowShape kShape = {TW_MOVE_LIST, MOVELIST_LIST, InitList, OnCommand,
                                           OnNotify};
    return ListWindow_Message(kShape, dlg, message, wParam, lParam);
}

}  // namespace

void MoveList_Open() {
    Tool_CreateWindow(TW_MOVE_LIST, nullptr, MoveListProc);
}

void MoveList_Refresh() {
    if (!Tool_IsOpen(TW_MOVE_LIST))
        return;
    HostDlg* dlg = ToolWnd[TW_MOVE_LIST];
    // One row more than there are moves, for the row that creates a new one.
    Lv_Refresh(dlg, MOVELIST_LIST, MoveContext.moves.Count() + 1,
               [dlg](int32_t row) { FillRow(dlg, row); });
}
