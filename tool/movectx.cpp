// The move editor's shared selection and the one operation that moves it,
// the opening of the move editor, and the modal move picker.
#include "tool/movectx.h"

#include <cstdio>
#include <cstring>

#include "engine/database.h"
#include "tool/frame.h"
#include "tool/movewin.h"
#include "tool/preview.h"
#include "tool/procedit.h"

// Holds the move editor's one selection and keeps its windows in step with it. Tool_SelectMove
// takes the move, block and step rows, clamps them, points the cursors in MoveContext at the
// chosen move's lists, opens or destroys the dependent windows and refreshes them. The cursors
// hold addresses inside move and block records, so it must run again after anything that moves or
// frees those. The ListWindow and TabWindow helpers serve window procedures, and the modal picker
// at the end works on its own state without touching MoveContext.
MoveContextState MoveContext;

namespace {

// Keeps a cursor's row inside 0..count - 1; -1 while the list is empty.
void ClampRow(int32_t* row, int32_t count) {
    // Row 5 of 3 becomes 2 and row -1 of 3 becomes 0. With a count of 0 this test already gives
    // -1, which the next one keeps.
    if (*row >= count)
        *row = count - 1;
    if (*row < 0)
        *row = count > 0 ? 0 : -1;
}

template <typename T>
void Unpoint(ListCursor<T>* c) {
    // The row is left alone, so the position is remembered while the cursor points at nothing.
    c->count = nullptr;
    c->array = nullptr;
    c->current = nullptr;
}

// Points the cursors of the move's element lists 2 to 11 at its lists (or
// at nothing for a null move).
void PointElementLists(WazaRecord* m) {
    MoveContextState& c = MoveContext;
    if (!m) {
        // All ten go together: one left out would keep pointing into the previous move's record.
        Unpoint(&c.frees);
        Unpoint(&c.cmds);
        Unpoint(&c.links);
        Unpoint(&c.dirs);
        Unpoint(&c.motions);
        Unpoint(&c.inertias);
        Unpoint(&c.attacks);
        Unpoint(&c.reactions);
        Unpoint(&c.contacts);
        Unpoint(&c.launches);
        return;
    }
    c.frees.Point(&m->freeCount, &m->frees);
    c.cmds.Point(&m->cmdCount, &m->cmds);
    c.links.Point(&m->linkCount, &m->links);
    c.dirs.Point(&m->dirCount, &m->dirs);
    c.motions.Point(&m->motionCount, &m->motions);
    c.inertias.Point(&m->inertiaCount, &m->inertias);
    c.attacks.Point(&m->attackCount, &m->attacks);
    c.reactions.Point(&m->reactionCount, &m->reactions);
    c.contacts.Point(&m->contactCount, &m->contacts);
    c.launches.Point(&m->launchCount, &m->launches);
}

// The windows that follow the current block, in the order they open.
void OpenBlockWindows() {
    // A window that is already open is kept, so stepping from block to block does not create it
    // again.
    if (!Tool_IsOpen(TW_BLOCK_INFO))
        BlockInfo_Open();
    if (!Tool_IsOpen(TW_STEP_LIST))
        StepList_Open();
    if (!Tool_IsOpen(TW_SPRITE_VIEW))
        SpriteView_Open();
    if (!Tool_IsOpen(TW_ALGORITHM))
        ProcEd_Open();
    if (!Tool_IsOpen(TW_ALGORITHM_INFO))
        AlgInfo_Open();
}
void DestroyBlockWindows() {
    Tool_DestroyWindow(TW_BLOCK_INFO);
    Tool_DestroyWindow(TW_STEP_LIST);
    Tool_DestroyWindow(TW_SPRITE_VIEW);
    Tool_DestroyWindow(TW_ALGORITHM);
    Tool_DestroyWindow(TW_ALGORITHM_INFO);
}

void SelectRow(int32_t slot, int32_t list, int32_t row) {
    // Callers pass rows without knowing which windows exist; ToolWnd is read only for an open one.
    if (Tool_IsOpen(slot))
        Lv_Select(ToolWnd[slot], list, row);
}

}  // namespace

int32_t MoveCtx_Set() {
    const int32_t set = ToolGrpSelection;
    // The selected set may lie outside the database, so it is checked at each use. Callers get -1,
    // or null from MoveCtx_Body, instead of a bad index.
    return set >= 0 && set < DbRoot.grpCount && DbRoot.bodies ? set : -1;
}

GrpBody* MoveCtx_Body() {
    const int32_t set = MoveCtx_Set();
    return set >= 0 ? &DbRoot.bodies[set] : nullptr;
}

// Selects move, block and step together; WAZA_KEEP leaves that row as it was. The rows are
// requests, clamped to the lists they now refer to, so passing WAZA_KEEP three times points
// everything afresh after an edit.
void Tool_SelectMove(int32_t move, int32_t block, int32_t step) {
    MoveContextState& c = MoveContext;
    if (move != WAZA_KEEP)
        c.moves.row = move;
    if (block != WAZA_KEEP)
        c.blocks.row = block;
    if (step != WAZA_KEEP)
        c.steps.row = step;

    GrpBody* body = MoveCtx_Body();
    // Cleared before anything else, so that the windows opened below do not find a block or step
    // of the former move.
    c.moves.current = nullptr;
    c.steps.current = nullptr;
    Unpoint(&c.blocks);
    c.moves.count = body ? &body->moveCount : nullptr;
    ClampRow(&c.moves.row, c.moves.Count());
    // The move row differs from the others: the -1 that ClampRow gives for an empty list is raised
    // to 0, while the block and step rows may stay at -1.
    if (c.moves.row < 0)
        c.moves.row = 0;
    c.moves.array = body ? &body->moves : nullptr;
    c.moves.Set(c.moves.row);

    WazaRecord* m = c.moves.current;
    if (m) {
        // Only the count and array are set here, enough for a window to list the steps; the
        // current step follows once the windows are open.
        c.steps.count = &m->stepCount;
        c.steps.array = &m->steps;
        ClampRow(&c.steps.row, m->stepCount);
        PointElementLists(m);
        c.blocks.count = &m->blockCount;
        c.blocks.array = &m->blocks;
        ClampRow(&c.blocks.row, m->blockCount);
        c.blocks.Set(c.blocks.row);
        // chg walks a list inside the current block, not inside the move, so it can be pointed
        // only after blocks.Set. The block windows exist only while the move has a block.
        if (m->blockCount > 0 && c.blocks.current) {
            c.chg.Point(&c.blocks.current->chgCount, &c.blocks.current->chgs);
            OpenBlockWindows();
        } else {
            Unpoint(&c.chg);
            DestroyBlockWindows();
        }
        // The block list depends on the move alone, so it is open even for a move without blocks.
        if (!Tool_IsOpen(TW_BLOCK_LIST))
            BlockList_Open();
        c.steps.Set(c.steps.row);
    } else {
        Unpoint(&c.steps);
        PointElementLists(nullptr);
        Unpoint(&c.chg);
        Tool_DestroyWindow(TW_BLOCK_LIST);
        DestroyBlockWindows();
    }

    // Without a move the block and step lists are destroyed by now, and SelectRow passes over
    // them.
    SelectRow(TW_MOVE_LIST, MOVELIST_LIST, c.moves.row);
    SelectRow(TW_BLOCK_LIST, BLOCKLIST_LIST, c.blocks.row);
    SelectRow(TW_STEP_LIST, STEPLIST_LIST, c.steps.row);
    MoveList_Refresh();
    BlockList_Refresh();
    BlockInfo_Refresh();
    StepList_Refresh();
    ProcEd_Follow();
    AlgInfo_RefreshPage();
}

// Starts at the first move, block and step. The cursor is pointed before the move list opens so
// that the list has moves to show, and the closing Tool_SelectMove opens the windows that depend
// on the move.
void MoveEditor_Open() {
    MoveContextState& c = MoveContext;
    c.moves.row = 0;
    c.blocks.row = 0;
    c.steps.row = 0;
    GrpBody* body = MoveCtx_Body();
    c.moves.Point(body ? &body->moveCount : nullptr, body ? &body->moves : nullptr);
    c.blocks.current = nullptr;
    c.steps.current = nullptr;
    MoveList_Open();
    Tool_SelectMove(c.moves.row, c.blocks.row, c.steps.row);
}

// Common message handling for windows built around one list. The shape gives the window slot, the
// list id and the init, command and notify callbacks; what these do not take goes to
// Tool_CommonMessage.
intptr_t ListWindow_Message(const ListWindowShape& shape, HostDlg* dlg, uint32_t message,
                            uintptr_t wParam, intptr_t lParam) {
    switch (message) {
        case DLG_INIT:
            Tool_WindowInit(shape.slot, dlg);
            Lv_Setup(dlg, shape.list, LV_STYLE_GRID);
            shape.init(dlg);
            return 1;
        case DLG_COMMAND:
            // Cancel is not given to the window's own command callback but left to the common
            // handler.
            if ((wParam >> 16) == BN_CLICKED && (wParam & 0xFFFF) != DLG_IDCANCEL) {
                shape.command(dlg, (int32_t)(wParam & 0xFFFF));
                return 1;
            }
            break;
        case DLG_NOTIFY:
            if ((int32_t)wParam == shape.list && lParam) {
                shape.notify(dlg, reinterpret_cast<const HostDlgNotify*>(lParam));
                return 1;
            }
            break;
        default:
            break;
    }
    intptr_t result = 0;
    return Tool_CommonMessage(shape.slot, dlg, message, wParam, lParam, &result) ? result : 0;
}

int32_t TabWindow_Tabs(HostDlg* dlg) {
    return HostDlg_ControlId(dlg, "tabs");
}

int32_t TabWindow_ChosenTab(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    const HostDlgNotify* n = reinterpret_cast<const HostDlgNotify*>(lParam);
    // n is read only after the tests for DLG_NOTIFY and null, because lParam of another message
    // need not point to a notification.
    if (message != DLG_NOTIFY || !n || n->code != TCN_SELCHANGE ||
        (int32_t)wParam != TabWindow_Tabs(dlg))
        return -1;
    return HostDlg_TabGetSel(dlg, TabWindow_Tabs(dlg));
}

// Returns the row a key leads to, or -1 for a key that does not move, which the caller must test
// before selecting. The upper bound is count itself, the extra row: from row 2 of 4 with a page of
// 10, VK_RIGHT reaches 12 and returns 4.
int32_t ListWindow_KeyRow(HostDlg* dlg, int32_t list, int32_t key, int32_t from, int32_t count) {
    const int32_t page = HostDlg_LvRowsPerPage(dlg, list);
    int32_t row = from;
    if (key == VK_LEFT)
        row -= page;
    else if (key == VK_RIGHT)
        row += page;
    else if (key == VK_UP)
        row -= 1;
    else if (key == VK_DOWN)
        row += 1;
    else
        return -1;
    return row < 0 ? 0 : row > count ? count : row;
}

void ListWindow_ShowJump(HostDlg* dlg, int32_t list, int32_t from, int32_t to, int32_t row,
                         int32_t count) {
    // A step of one row is left alone: going from 3 to 4 does nothing here, while going from 3 to
    // 5 scrolls. The count + 1 takes in the extra row.
    if ((to - from > 1 || to - from < -1) && row >= 0) {
        Lv_ScrollTo(dlg, list, row, count + 1);
        Lv_Select(dlg, list, row);
    }
}

void Tool_MoveRowColours(const WazaRecord* move, uint32_t* text, uint32_t* background) {
    *text = LV_TEXT_COLOUR;
    *background = LV_BK_COLOUR;
    if (!move)
        return;
    // Tested before the type, so a move without steps or blocks is grey whatever its type.
    if (move->stepCount <= 0 || move->blockCount <= 0) {
        *text = LV_GREY_TEXT;
        *background = LV_GREY_BK;
        return;
    }
    // The tint darkens by 16 per action level and wraps every 16 levels.
    const uint32_t l = (uint8_t)((uint8_t)move->actionLevel * 16u);
    auto rgb = [l](uint32_t r, uint32_t g, uint32_t b) {
        // Red goes in the lowest byte. The masks keep a channel that falls below zero inside its
        // own byte. Action level 3 makes l 48, which turns the background 255, 224, 224 into 207,
        // 176, 176.
        return ((r - l) & 0xFF) | ((g - l) & 0xFF) << 8 | ((b - l) & 0xFF) << 16;
    };
    switch (move->type) {
        case 1:
        case 2:
            *text = rgb(128, 64, 64);
            *background = rgb(255, 224, 224);
            break;
        case 3:
            *text = rgb(64, 64, 128);
            *background = rgb(224, 224, 255);
            break;
        case 4:
            *text = rgb(128, 128, 64);
            *background = rgb(255, 255, 224);
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------
// The move picker (dialog 258).

namespace {

constexpr int32_t PICK_SETS = 2555;
constexpr int32_t PICK_MOVES = 2556;

// State of one picker run, reached by PickProc through the dialog's user value. grp and move are
// set and move numbers, not list rows, and -1 stands for the optional first row. The init pair is
// what Cancel puts back. Mode 3 offers both optional rows, mode 0 neither.
struct PickState {
    int32_t mode;
    int32_t grp, move;
    int32_t initGrp, initMove;
};

bool HasDefaultRow(const PickState* s) {
    return (s->mode & 2) != 0;
}
bool HasNoneRow(const PickState* s) {
    return (s->mode & 1) != 0;
}

// The moves the move list shows: those of the picked set (the current one
// while it is negative); null for a set outside the database.
const GrpBody* PickBody(const PickState* s) {
    const int32_t set = s->grp < 0 ? MoveCtx_Set() : s->grp;
    return set >= 0 && set < DbRoot.grpCount && DbRoot.bodies ? &DbRoot.bodies[set] : nullptr;
}

void FillSets(HostDlg* dlg, const PickState* s) {
    // The shift between row and set number: with the default row shown, set 4 sits on row 5.
    const int32_t first = HasDefaultRow(s) ? 1 : 0;
    Lv_Refresh(dlg, PICK_SETS, DbRoot.grpCount + first, [&](int32_t row) {
        char buf[64];
        if (row < first) {
            Lv_SetCell(dlg, PICK_SETS, row, 0, "");
            Lv_SetCell(dlg, PICK_SETS, row, 1, "（デフォルト）");
            return;
        }
        const GrpRecord& g = DbRoot.grps[row - first];
        std::snprintf(buf, sizeof buf, "%2d", (int)(row - first));
        Lv_SetCell(dlg, PICK_SETS, row, 0, buf);
        // The precision stops at the end of the name array, so a name without a terminator is not
        // read past it.
        std::snprintf(buf, sizeof buf, "%.*s", (int)strnlen(g.name, sizeof g.name), g.name);
        Lv_SetCell(dlg, PICK_SETS, row, 1, buf);
        if (g.path[0] == '\0')
            Lv_SetRowColours(dlg, PICK_SETS, row, LV_GREY_TEXT, LV_GREY_BK);
    });
}

void FillMoves(HostDlg* dlg, const PickState* s) {
    const GrpBody* body = PickBody(s);
    // A missing body or move array counts as an empty list, so the callback does not index it; the
    // optional row is still shown.
    const int32_t count = body && body->moves ? body->moveCount : 0;
    const int32_t first = HasNoneRow(s) ? 1 : 0;
    Lv_Refresh(dlg, PICK_MOVES, count + first, [&](int32_t row) {
        char buf[64];
        if (row < first) {
            Lv_SetCell(dlg, PICK_MOVES, row, 0, "");
            Lv_SetCell(dlg, PICK_MOVES, row, 1, "（指定なし）");
            return;
        }
        const WazaRecord& m = body->moves[row - first];
        std::snprintf(buf, sizeof buf, "%2d", (int)(row - first));
        Lv_SetCell(dlg, PICK_MOVES, row, 0, buf);
        std::snprintf(buf, sizeof buf, "%.*s", (int)strnlen(m.name, sizeof m.name), m.name);
        Lv_SetCell(dlg, PICK_MOVES, row, 1, buf);
        uint32_t text, bk;
        Tool_MoveRowColours(&m, &text, &bk);
        // The picker tints only strikes, shots and evasions.
        if (m.type == 4 && m.stepCount > 0 && m.blockCount > 0) {
            // Steps and blocks were tested as well so that a type 4 move lacking them keeps the
            // grey from Tool_MoveRowColours.
            text = LV_TEXT_COLOUR;
            bk = LV_BK_COLOUR;
        }
        Lv_SetRowColours(dlg, PICK_MOVES, row, text, bk);
    });
}

// Selects and shows a list's row for a value (shifted past the optional
// first row; nothing for a value no row shows).
void ShowPick(HostDlg* dlg, int32_t list, int32_t value, int32_t first) {
    // A value of -1 becomes row 0 when the optional row is shown; without that row it stays -1 and
    // the selection is cleared.
    const int32_t row = value + first;
    const int32_t rows = HostDlg_LvRowCount(dlg, list);
    if (row < 0 || row >= rows) {
        HostDlg_LvSelect(dlg, list, -1);
        return;
    }
    Lv_ScrollTo(dlg, list, row, rows);
    Lv_Select(dlg, list, row);
}

intptr_t PickProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    PickState* s = reinterpret_cast<PickState*>(HostDlg_User(dlg));
    switch (message) {
        case DLG_INIT:
            // The user value is not yet set during DLG_INIT, so the state is taken from lParam and
            // stored for the messages that follow.
            s = reinterpret_cast<PickState*>(lParam);
            HostDlg_SetUser(dlg, lParam);
            Lv_Setup(dlg, PICK_SETS, LV_STYLE_GRID);
            Lv_InsertColumn(dlg, PICK_SETS, 1, 26, "No");
            Lv_InsertColumn(dlg, PICK_SETS, 0, 100, "技集合体名");
            Lv_Setup(dlg, PICK_MOVES, LV_STYLE_GRID);
            Lv_InsertColumn(dlg, PICK_MOVES, 1, 26, "No");
            Lv_InsertColumn(dlg, PICK_MOVES, 0, 128, "技名");
            FillSets(dlg, s);
            FillMoves(dlg, s);
            // Both lists are filled by now, as ShowPick checks the row against the rows the list
            // has.
            ShowPick(dlg, PICK_SETS, s->grp, HasDefaultRow(s) ? 1 : 0);
            ShowPick(dlg, PICK_MOVES, s->move, HasNoneRow(s) ? 1 : 0);
            return 1;
        case DLG_COMMAND:
            if (!s)
                return 0;
            if ((wParam & 0xFFFF) == DLG_IDOK) {
                HostDlg_EndModal(dlg, 1);
                return 1;
            }
            if ((wParam & 0xFFFF) == DLG_IDCANCEL) {
                s->grp = s->initGrp;
                s->move = s->initMove;
                HostDlg_EndModal(dlg, 0);
                return 1;
            }
            return 0;
        case DLG_NOTIFY: {
            const HostDlgNotify* n = reinterpret_cast<const HostDlgNotify*>(lParam);
            if (!s || !n)
                return 0;
            const int32_t list = (int32_t)wParam;
            if (n->code != NM_CLICK && n->code != NM_DBLCLK)
                return 0;
            // The lists may report a click outside their rows; such a row would otherwise become a
            // set or move number.
            if (n->row < 0 || n->row >= HostDlg_LvRowCount(dlg, list))
                return 0;
            if (list == PICK_SETS && n->code == NM_CLICK) {
                // The optional row yields -1, for which PickBody shows the moves of the current
                // set.
                s->grp = n->row - (HasDefaultRow(s) ? 1 : 0);
                FillMoves(dlg, s);
            } else if (list == PICK_MOVES) {
                s->move = n->row - (HasNoneRow(s) ? 1 : 0);
                // The move is stored before the dialog ends, so a double click counts as choosing
                // the row and pressing OK.
                if (n->code == NM_DBLCLK)
                    HostDlg_EndModal(dlg, 1);
            }
            return 1;
        }
        default:
            return 0;
    }
}

}  // namespace

// Runs the picker on copies of *grp and *move, which are written only after OK. The copies live in
// this stack frame, which works because the call is modal.
int Tool_PickMove(HostDlg* owner, int32_t mode, int32_t* grp, int32_t* move) {
    PickState s{};
    s.mode = mode;
    s.grp = *grp;
    s.move = *move;
    // A caller's "none" (-998 or another negative) is the optional row.
    if ((mode & 2) && s.grp < 0)
        s.grp = -1;
    if ((mode & 1) && s.move < 0)
        s.move = -1;
    // Taken after the negatives are unified, so Cancel restores values that ShowPick can map to a
    // row.
    s.initGrp = s.grp;
    s.initMove = s.move;
    const intptr_t result = HostDlg_RunModal(258, owner, PickProc, reinterpret_cast<intptr_t>(&s));
    if (result != 1)
        return 0;
    *grp = s.grp;
    *move = s.move;
    // When an optional row was offered, a negative set or move goes back as -998, whichever
    // negative came in. In mode 0 the values return as picked.
    if (mode != 0) {
        if (*grp < 0)
            *grp = -998;
        if (*move < 0)
            *move = -998;
    }
    return 1;
}
