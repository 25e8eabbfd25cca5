// The block list (dialog 203 "技ブロック") of the current move and the
// modeless block information (dialog 236 "ブロック情報設定") of the
// current block.
#include <cstdio>
#include <cstring>

#include "engine/database.h"
#include "tool/frame.h"
#include "tool/movectx.h"
#include "tool/movewin.h"

namespace {

// Lists the blocks of the current move in one window and edits the current block in a second,
// modeless one. Both read MoveContext rather than keep data of their own. List commands change the
// block array and then call Tool_SelectMove, while the information window writes straight into the
// current block and redraws its controls. The 18 selections are reached by index through
// Selection, and the same index picks their controls in kSelections and their list columns, so the
// three must agree. The public refresh functions do nothing while their window is closed.
constexpr int32_t BTN_INSERT = 2038;
constexpr int32_t BTN_DELETE = 2039;
constexpr int32_t BTN_REMEMBER = 2040;
constexpr int32_t BTN_PASTE = 2041;

// Kept at file level rather than in the window, so a remembered block outlasts both the window and
// a change of move.
ListClipboard<WazaBlock, WazaBlock_Copy> g_clip;

// The 18 element selections of a block in their stored order.
constexpr int32_t SELECTION_COUNT = 18;
// Indices 3 to 6 map to dir[0..3] and 10 to 14 to reaction[0..4]. An index outside 0..17 falls
// through to fireDir instead of failing, so callers must stay below SELECTION_COUNT.
int32_t* Selection(WazaBlock* b, int32_t i) {
    switch (i) {
        case 0:
            return &b->freeMove;
        case 1:
            return &b->cmdTable;
        case 2:
            return &b->link;
        case 3:
        case 4:
        case 5:
        case 6:
            return &b->dir[i - 3];
        case 7:
            return &b->motion;
        case 8:
            return &b->inertia;
        case 9:
            return &b->attack;
        case 10:
        case 11:
        case 12:
        case 13:
        case 14:
            return &b->reaction[i - 10];
        case 15:
            return &b->contact;
        case 16:
            return &b->attackDir;
        default:
            return &b->fireDir;
    }
}
int32_t SelectionValue(const WazaBlock* b, int32_t i) {
    // The cast only lets the read share the switch above; nothing is written through the pointer.
    return *Selection(const_cast<WazaBlock*>(b), i);
}

// The two reserved values become symbols and the rest print as numbers, including -2, which the
// information window treats as "parent" for the hit selection.
void SelectionText(int32_t v, char* out, size_t size) {
    if (v == WAZA_KEEP)
        std::snprintf(out, size, "同");
    else if (v == -1)
        std::snprintf(out, size, "×");
    else
        std::snprintf(out, size, "%d", (int)v);
}

// A direction cell: the first selection, then the second after an arrow
// when they differ.
void DirectionText(int32_t first, int32_t second, char* out, size_t size) {
    // Sixteen bytes hold the longest 32-bit number, eleven characters with its sign, and the
    // terminator.
    char a[16], b[16];
    SelectionText(first, a, sizeof a);
    // Equal values show once: 3 and 3 give "3", while 3 and WAZA_KEEP give "3 → 同".
    if (first == second) {
        std::snprintf(out, size, "%s", a);
        return;
    }
    SelectionText(second, b, sizeof b);
    std::snprintf(out, size, "%s → %s", a, b);
}

void RowColours(uint8_t actionType, uint32_t* text, uint32_t* bk) {
    static const uint32_t kColours[8][2] = {
        {LV_TEXT_COLOUR, LV_BK_COLOUR}, {0x404080, 0xE0E0FF}, {0x202070, 0xC0C0F0},
        {0x408040, 0xE0FFE0},           {0x804040, 0xFFE0E0}, {0x702020, 0xF0C0C0},
        {0x408080, 0xE0FFFF},           {0x207070, 0xC0F0F0},
    };
    // An action type of 8 or more takes the default colours of entry 0, which keeps the index
    // inside the table.
    const int t = actionType < 8 ? actionType : 0;
    *text = kColours[t][0];
    *bk = kColours[t][1];
}

void FillRow(HostDlg* dlg, int32_t row) {
    const MoveContextState& c = MoveContext;
    constexpr int32_t L = BLOCKLIST_LIST;
    char buf[300];
    // BlockList_Refresh asks for one row more than there are blocks, and that last row becomes the
    // entry for a new block.
    if (!c.blocks.IsRecord(row)) {
        Lv_SetCell(dlg, L, row, 0, "");
        Lv_SetCell(dlg, L, row, 1, "（■新規作成）");
        return;
    }
    const WazaBlock& b = (*c.blocks.array)[row];
    std::snprintf(buf, sizeof buf, "%4d", (int)row);
    Lv_SetCell(dlg, L, row, 0, buf);
    Block_FirstAnimText(MoveCtx_Set(), &b, buf, sizeof buf);
    Lv_SetCell(dlg, L, row, 1, buf);
    // A span shows both ends, "  10 ～   20"; equal ends show a single number.
    if (b.rateFrom != b.rateTo)
        std::snprintf(buf, sizeof buf, "%4d ～ %4d", (int)b.rateFrom, (int)b.rateTo);
    else
        std::snprintf(buf, sizeof buf, "%4d", (int)b.rateFrom);
    Lv_SetCell(dlg, L, row, 2, buf);
    // Columns 3 to 18: the selections they show.
    static const int8_t kColumns[][2] = {
        {0, -1}, {1, -1}, {2, -1},  {4, 6},   {3, 5},   {16, -1}, {17, -1}, {7, -1},
        {8, -1}, {9, -1}, {10, -1}, {11, -1}, {12, -1}, {13, -1}, {14, -1}, {15, -1},
    };
    // The sixteen table entries fill columns 3 to 18. Columns 6 and 7 are the paired ones: dir[1]
    // with dir[3], then dir[0] with dir[2].
    int32_t column = 3;
    for (const auto& col : kColumns) {
        // A second index of -1 marks a column that shows a single selection.
        if (col[1] >= 0)
            DirectionText(SelectionValue(&b, col[0]), SelectionValue(&b, col[1]), buf, sizeof buf);
        else
            SelectionText(SelectionValue(&b, col[0]), buf, sizeof buf);
        Lv_SetCell(dlg, L, row, column++, buf);
    }
    std::snprintf(buf, sizeof buf, "%d", (int)b.chgCount);
    // After the loop the column index stands at 19, the last title of InitList.
    Lv_SetCell(dlg, L, row, column, buf);
    uint32_t text, bk;
    RowColours(b.actionType, &text, &bk);
    Lv_SetRowColours(dlg, L, row, text, bk);
}

WazaRecord* CurrentMove() {
    return MoveContext.moves.current;
}

void InsertBlock(int32_t row) {
    WazaRecord* m = CurrentMove();
    // A row equal to blockCount is accepted and means appending after the last block.
    // Tool_EditAllowed stands last, so it is called only for an insertion that is otherwise
    // possible.
    if (!m || row < 0 || row > m->blockCount || !Tool_EditAllowed("ブロック 挿入"))
        return;
    // The array pointer and the count are passed by address because adding may change both. The
    // selection moves to the new block only on success.
    if (WazaBlock_Add(&m->blocks, &m->blockCount, row))
        Tool_SelectMove(WAZA_KEEP, row, WAZA_KEEP);
}

void OnCommand(HostDlg* dlg, int32_t id) {
    WazaRecord* m = CurrentMove();
    if (!m)
        return;
    const int32_t row = Lv_GetSel(dlg, BLOCKLIST_LIST);
    // False for no selection and for the new-block row, so the buttons act on existing blocks
    // only.
    const bool isBlock = row >= 0 && row < m->blockCount;
    switch (id) {
        case BTN_INSERT:
            if (isBlock)
                InsertBlock(row);
            break;
        case BTN_DELETE:
            if (!isBlock || !Tool_EditAllowed("ブロック 削除"))
                break;
            // blockCount is read again after the removal. Deleting row 2 of 5 keeps row 2
            // selected, now the following block; deleting row 4 of 5 selects row 3.
            if (WazaBlock_Remove(&m->blocks, &m->blockCount, row))
                Tool_SelectMove(WAZA_KEEP, row < m->blockCount ? row : row - 1, WAZA_KEEP);
            break;
        case BTN_REMEMBER:
            // A successful take moves the selection one row down, so repeated presses walk through
            // the blocks.
            if (isBlock && g_clip.Take(&m->blocks[row], row))
                Tool_SelectMove(WAZA_KEEP, row + 1, WAZA_KEEP);
            break;
        case BTN_PASTE:
            // Pasting overwrites the selected block and inserts nothing, then moves on one row as
            // remembering does.
            if (isBlock && g_clip.PasteOnto(&m->blocks[row], "ブロック ｺﾋﾟｰ"))
                Tool_SelectMove(WAZA_KEEP, row + 1, WAZA_KEEP);
            break;
        default:
            break;
    }
}

void OnNotify(HostDlg* dlg, const HostDlgNotify* n) {
    WazaRecord* m = CurrentMove();
    if (!m)
        return;
    const int32_t count = m->blockCount;
    switch (n->code) {
        case NM_CLICK:
            // A single click on the new-block row is ignored; it takes a double click there to
            // insert.
            if (n->row >= 0 && n->row < count)
                Tool_SelectMove(WAZA_KEEP, n->row, WAZA_KEEP);
            break;
        case NM_DBLCLK:
            if (n->row >= 0 && n->row < count)
                Tool_SelectMove(WAZA_KEEP, n->row, WAZA_KEEP);
            else if (n->row == count)
                InsertBlock(n->row);
            break;
        case LVN_KEYDOWN: {
            // The old row is read before Tool_SelectMove, which can change MoveContext.
            // ListWindow_ShowJump then gets the old row, the row asked for and the row that is
            // current afterwards.
            const int32_t from = MoveContext.blocks.row;
            const int32_t row = ListWindow_KeyRow(dlg, BLOCKLIST_LIST, n->key, from, count);
            if (row < 0)
                break;
            Tool_SelectMove(WAZA_KEEP, row, WAZA_KEEP);
            ListWindow_ShowJump(dlg, BLOCKLIST_LIST, from, row, MoveContext.blocks.row, count);
            break;
        }
        default:
            break;
    }
}

void InitList(HostDlg* dlg) {
    // Twenty titles in the order of the cells FillRow writes, 0 to 19; a column added here shifts
    // the fixed numbers there.
    static const struct {
        const char* title;
        int32_t align, width;
    } kColumns[] = {
        {"No", 1, 32},   {"先頭のｱﾆﾒ名", 0, 160}, {"ﾌﾚｰﾑ", 1, 44},     {"ctrl", 1, 32},
        {"cmd", 1, 34},  {"link", 1, 32},         {"移動方向", 1, 60}, {"視点方向", 1, 60},
        {"攻点", 1, 36}, {"弾点", 1, 36},         {"vec", 1, 32},      {"慣性", 1, 36},
        {"hit", 1, 32},  {"noke", 1, 36},         {"noke", 1, 36},     {"noke", 1, 36},
        {"noke", 1, 36}, {"noke", 1, 36},         {"tch", 1, 32},      {"変更", 1, 36},
    };
    for (const auto& c : kColumns)
        Lv_InsertColumn(dlg, BLOCKLIST_LIST, c.align, c.width, c.title);
    BlockList_Refresh();
    BlockInfo_Refresh();
}

intptr_t BlockListProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    static const ListWindowShape kShape = {TW_BLOCK_LIST, BLOCKLIST_LIST, InitList, OnCommand,
                                           OnNotify};
    return ListWindow_Message(kShape, dlg, message, wParam, lParam);
}

// ---------------------------------------------------------------------------
// The block information (dialog 236).

struct SelectionControls {
    // The check box switches the selection between -1 and a value, keep and value choose between
    // WAZA_KEEP and a number, and edit holds that number.
    int32_t check, keep, value, edit, parent;  // parent: "親の情報を参照" (0 none)
};
// In the selections' stored order.
constexpr SelectionControls kSelections[SELECTION_COUNT] = {
    {1037, 1033, 1034, 2293, 0},    {1058, 1035, 1036, 2309, 0}, {1044, 7046, 7047, 2300, 0},
    {1039, 1056, 1057, 2295, 0},    {1045, 1050, 1051, 2301, 0}, {1046, 1059, 1060, 2302, 0},
    {1038, 1053, 1054, 2294, 0},    {1041, 1065, 1066, 2297, 0}, {1064, 7186, 7187, 2311, 0},
    {1042, 1068, 1070, 2298, 1069}, {1043, 1071, 1072, 2299, 0}, {1048, 7175, 7176, 2304, 0},
    {1049, 1077, 1078, 2305, 0},    {1052, 1079, 1080, 2306, 0}, {1055, 1081, 1082, 2307, 0},
    {1047, 1074, 1075, 2303, 0},    {1061, 7184, 7185, 2310, 0}, {1040, 1062, 1063, 2296, 0},
};
// These must match the cases of Selection: 7 is motion, which governs the directions, and 9 is
// attack, which governs the reactions.
constexpr int32_t SEL_VECTOR = 7;
constexpr int32_t SEL_HIT = 9;

// The integer boxes of the block's own fields.
struct IntBox {
    int32_t id;
    // A member pointer lets one table serve both the refresh and the edit handler. It fits int32_t
    // fields only, so 8-bit ones such as cancel cannot be listed.
    int32_t WazaBlock::*field;
    int32_t min, max;
};
constexpr IntBox kIntBoxes[] = {
    {2291, &WazaBlock::rateFrom, -9999, 9999},      {2292, &WazaBlock::rateTo, -9999, 9999},
    {2308, &WazaBlock::calcValue, -9999, 9999},     {2312, &WazaBlock::red, -99999, 99999},
    {2313, &WazaBlock::blue, -99999, 99999},        {2314, &WazaBlock::pushPercent, -9999, 9999},
    {2315, &WazaBlock::recoilPercent, -9999, 9999},
};

// The code handles eight ids from here, 2805 to 2812. The eight action ids end at 2804, so the two
// ranges meet without overlapping.
constexpr int32_t CALC_FIRST = 2805;    // 2805-2809 (2810-2812 unused)
// Twelve ids, 2687 to 2698, one for each of flag bits 0 to 11; the cancel radios end just below at
// 2686.
constexpr int32_t FLAG_FIRST = 2687;    // 2687-2697 (2698 unused)
constexpr int32_t CANCEL_FIRST = 2684;  // 2684-2686
constexpr int32_t ACTION_FIRST = 2797;  // 2797-2804
constexpr int32_t RED_FIRST = 7048;     // 7048, 7049
constexpr int32_t BLUE_FIRST = 7050;    // 7050, 7051

WazaBlock* CurrentBlock() {
    return MoveContext.blocks.current;
}

void InfoRefresh(HostDlg* dlg, const WazaBlock* b) {
    for (const IntBox& box : kIntBoxes)
        Dlg_SetInt(dlg, box.id, b->*box.field);
    for (int32_t i = 0; i < 8; ++i)
        HostDlg_SetCheck(dlg, CALC_FIRST + i, b->calcType == i);
    for (int32_t i = 0; i < 12; ++i)
        HostDlg_SetCheck(dlg, FLAG_FIRST + i, (b->flags >> i) & 1);
    for (int32_t i = 0; i < 3; ++i)
        HostDlg_SetCheck(dlg, CANCEL_FIRST + i, b->cancel == i);
    for (int32_t i = 0; i < 8; ++i)
        HostDlg_SetCheck(dlg, ACTION_FIRST + i, b->actionType == i);
    for (int32_t i = 0; i < 2; ++i) {
        HostDlg_SetCheck(dlg, RED_FIRST + i, b->redTiming == i);
        HostDlg_SetCheck(dlg, BLUE_FIRST + i, b->blueTiming == i);
    }
    // These two master selections are read once up front, because the loop needs them to enable
    // the check boxes that depend on them.
    const bool hitOn = b->attack != -1;
    const bool vectorOn = b->motion != -1;
    for (int32_t i = 0; i < SELECTION_COUNT; ++i) {
        const SelectionControls& s = kSelections[i];
        const int32_t v = SelectionValue(b, i);
        // A value of 5 checks the box and the value radio and enables the number. WAZA_KEEP checks
        // keep and disables the number. With -1 the box is clear and the number and its radios are
        // disabled.
        HostDlg_SetCheck(dlg, s.check, v != -1);
        const bool keep = v == WAZA_KEEP;
        // Only a selection with a parent control reads -2 as "parent"; elsewhere -2 is shown as an
        // ordinary number.
        const bool parent = s.parent && v == -2;
        HostDlg_SetCheck(dlg, s.keep, keep);
        if (s.parent)
            HostDlg_SetCheck(dlg, s.parent, parent);
        HostDlg_SetCheck(dlg, s.value, !keep && !parent);
        Dlg_SetInt(dlg, s.edit, v);
        HostDlg_Enable(dlg, s.edit, v != WAZA_KEEP && v != -1);
        HostDlg_Enable(dlg, s.keep, v != -1);
        HostDlg_Enable(dlg, s.value, v != -1);
        if (s.parent)
            HostDlg_Enable(dlg, s.parent, v != -1);
        // The reactions follow the hit, the directions the vector.
        if (i >= 10 && i <= 14)
            HostDlg_Enable(dlg, s.check, hitOn);
        if (i >= 3 && i <= 6)
            HostDlg_Enable(dlg, s.check, vectorOn);
    }
}

// A click on a check box or radio button: 1 when it was one of the
// window's and its value is stored.
int InfoClick(HostDlg* dlg, WazaBlock* b, int32_t id) {
    if (id >= CALC_FIRST && id < CALC_FIRST + 8) {
        b->calcType = id - CALC_FIRST;
    } else if (id >= FLAG_FIRST && id < FLAG_FIRST + 12) {
        const uint32_t bit = 1u << (id - FLAG_FIRST);
        // The button's state is read back from the dialog and copied into its bit: id 2690 sets or
        // clears 1 << 3.
        b->flags = HostDlg_GetCheck(dlg, id) ? (b->flags | bit) : (b->flags & ~bit);
    } else if (id >= CANCEL_FIRST && id < CANCEL_FIRST + 3) {
        b->cancel = (uint8_t)(id - CANCEL_FIRST);
    } else if (id >= ACTION_FIRST && id < ACTION_FIRST + 8) {
        b->actionType = (uint8_t)(id - ACTION_FIRST);
    } else if (id >= RED_FIRST && id < RED_FIRST + 2) {
        b->redTiming = (uint8_t)(id - RED_FIRST);
    } else if (id >= BLUE_FIRST && id < BLUE_FIRST + 2) {
        b->blueTiming = (uint8_t)(id - BLUE_FIRST);
    } else {
        // Ids outside the ranges above are looked up among the selection controls. A match stores
        // its value and leaves by the return below; the rest go on to the next selection.
        for (int32_t i = 0; i < SELECTION_COUNT; ++i) {
            const SelectionControls& s = kSelections[i];
            int32_t* v = Selection(b, i);
            if (id == s.check) {
                const bool on = HostDlg_GetCheck(dlg, id) != 0;
                *v = on ? 0 : -1;
                // Switching the hit off clears the five reactions too, so none keeps a value
                // behind a disabled check box. Switching it back on sets only the attack to 0 and
                // leaves the reactions at -1.
                if (!on && i == SEL_HIT)
                    for (int32_t r = 10; r <= 14; ++r)
                        *Selection(b, r) = -1;
                // The same holds for the vector: its four directions go to -1 with it and do not
                // come back when it is switched on.
                if (!on && i == SEL_VECTOR)
                    for (int32_t d = 3; d <= 6; ++d)
                        *Selection(b, d) = -1;
            } else if (id == s.keep) {
                *v = WAZA_KEEP;
            } else if (id == s.value) {
                *v = 0;
            } else if (s.parent && id == s.parent) {
                *v = -2;
            } else {
                continue;
            }
            return 1;
        }
        return 0;
    }
    return 1;
}

// The result says whether the id was a number box of this window, not whether the typed text was
// valid.
int InfoEdit(HostDlg* dlg, WazaBlock* b, int32_t id) {
    for (const IntBox& box : kIntBoxes) {
        if (box.id == id) {
            Dlg_GetInt(dlg, id, 1, box.min, box.max, &(b->*box.field));
            return 1;
        }
    }
    for (int32_t i = 0; i < SELECTION_COUNT; ++i) {
        if (kSelections[i].edit == id) {
            Dlg_GetInt(dlg, id, 1, -9999, 9999, Selection(b, i));
            return 1;
        }
    }
    return 0;
}

intptr_t BlockInfoProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    intptr_t result = 0;
    switch (message) {
        case DLG_INIT:
            Tool_WindowInit(TW_BLOCK_INFO, dlg);
            // BlockInfo_Refresh finds the window through Tool_IsOpen and ToolWnd instead of dlg,
            // so it has to follow Tool_WindowInit.
            BlockInfo_Refresh();
            return 1;
        case DLG_COMMAND: {
            const int32_t id = (int32_t)(wParam & 0xFFFF);
            const uint32_t code = (uint32_t)(wParam >> 16);
            WazaBlock* b = CurrentBlock();
            // Cancel, and commands that arrive without a current block, go on to the common
            // handler below.
            if (id == DLG_IDCANCEL || !b)
                break;
            // No refresh follows an edit: InfoRefresh rewrites the number boxes and would disturb
            // the one being typed into.
            if (code == EN_CHANGE && InfoEdit(dlg, b, id))
                return 1;
            if (code == BN_CLICKED && InfoClick(dlg, b, id)) {
                // A click can change more than its own control, such as the reactions when the hit
                // is cleared, so the whole window is redrawn.
                InfoRefresh(dlg, b);
                return 1;
            }
            break;
        }
        default:
            break;
    }
    if (Tool_CommonMessage(TW_BLOCK_INFO, dlg, message, wParam, lParam, &result))
        return result;
    return 0;
}

}  // namespace

void Block_FirstAnimText(int32_t set, const WazaBlock* block, char* out, size_t size) {
    const ProcessList* list = &block->procs[PROC_LIST_SPRITE];
    // Both the count and the pointer are tested before the search, so a block without sprite steps
    // shows dashes.
    if (list->count <= 0 || !list->steps) {
        std::snprintf(out, size, "-----------");
        return;
    }
    const int32_t at = ProcList_FindNth(list, 1, PROC_SPRITE);
    if (at < 0) {
        std::snprintf(out, size, "(スプライトなし)");
        return;
    }
    const ProcSprite* sprite = Proc_Sprite(&list->steps[at]);
    if (!sprite) {
        // An empty text needs room for its terminator, so nothing is written to a buffer of size
        // 0.
        if (size > 0)
            out[0] = '\0';
        return;
    }
    if (sprite->obj == -1) {
        std::snprintf(out, size, "【残像】");
        return;
    }
    int32_t obj = sprite->obj;
    // The placeholder is replaced by the base object of the given set. A set outside the database
    // gives -1, which leads to an empty name. This comes after the -1 test above, so such a result
    // is not shown as "【残像】".
    if (obj == PROC_OBJ_BASE)
        obj = set >= 0 && set < DbRoot.grpCount ? DbRoot.grps[set].baseObj : -1;
    // Obj_PatternName answers "" for a sprite file or pattern out of range.
    std::snprintf(out, size, "%s", Obj_PatternName(obj, sprite->anim));
}

void BlockList_Open() {
    Tool_CreateWindow(TW_BLOCK_LIST, nullptr, BlockListProc);
}

void BlockList_Refresh() {
    if (!Tool_IsOpen(TW_BLOCK_LIST))
        return;
    HostDlg* dlg = ToolWnd[TW_BLOCK_LIST];
    // The extra row is the new-block entry, so a move with 5 blocks lists 6 rows.
    Lv_Refresh(dlg, BLOCKLIST_LIST, MoveContext.blocks.Count() + 1,
               [dlg](int32_t row) { FillRow(dlg, row); });
}

void BlockInfo_Open() {
    Tool_CreateWindow(TW_BLOCK_INFO, nullptr, BlockInfoProc);
}

void BlockInfo_Refresh() {
    // Without a current block the controls keep what they last showed, since there is nothing to
    // read from.
    if (!Tool_IsOpen(TW_BLOCK_INFO) || !CurrentBlock())
        return;
    InfoRefresh(ToolWnd[TW_BLOCK_INFO], CurrentBlock());
}
