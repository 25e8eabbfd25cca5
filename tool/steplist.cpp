// The list window (dialog 200 "技リスト") over the steps of the current
// move's list, and the modal step settings (dialog 219 "リスト：処理の設定")
// with its BLOCK and LOOP pages (dialogs 208 and 209).
#include <cstdio>
#include <cstring>
#include <string>

#include "tool/frame.h"
#include "tool/movectx.h"
#include "tool/movewin.h"

namespace {

// Shows the steps of the current move as rows and changes them in place. StepList_Refresh rebuilds
// the rows through FillRow, which reads the move's step array; OnCommand and OnNotify turn buttons
// and clicks into changes of that array, then reselect or refresh so that the rows match it again.
// The list has one row more than the move has steps, and a double click on that row appends. The
// step settings work on a StepSettings copy shared by the dialog and its two pages, and the step
// itself is written only on OK.
constexpr int32_t BTN_INSERT = 2027;
constexpr int32_t BTN_DELETE = 2028;
constexpr int32_t BTN_REMEMBER = 2029;
constexpr int32_t BTN_PASTE = 2030;

// Not tied to a move: nothing here clears it when the current move changes.
ListClipboard<MoveStep, MoveStep_Copy> g_clip;

// Null for a step of another kind and also for a BLOCK whose params are null, so a caller needs
// one test before it reads the fields.
const MoveStepBlock* BlockParams(const MoveStep& s) {
    return s.kind == MOVESTEP_BLOCK ? static_cast<const MoveStepBlock*>(s.params) : nullptr;
}
const MoveStepLoop* LoopParams(const MoveStep& s) {
    return s.kind == MOVESTEP_LOOP ? static_cast<const MoveStepLoop*>(s.params) : nullptr;
}

void FillRow(HostDlg* dlg, const WazaRecord* m, int32_t row) {
    constexpr int32_t L = STEPLIST_LIST;
    char buf[300];
    // Takes the extra row at the end (row == stepCount), and also the single row shown when there
    // is no current move, before anything indexes the steps.
    if (!m || row < 0 || row >= m->stepCount || !m->steps) {
        Lv_SetCell(dlg, L, row, 0, "");
        Lv_SetCell(dlg, L, row, 1, "（■新規）");
        Lv_SetCell(dlg, L, row, 2, "");
        Lv_SetCell(dlg, L, row, 3, "");
        return;
    }
    const MoveStep& s = m->steps[row];
    std::snprintf(buf, sizeof buf, "%3d", (int)row);
    Lv_SetCell(dlg, L, row, 0, buf);
    // One bar for every loop that encloses the step: a LOOP after it whose
    // target is at or before it.
    std::string indent;
    // With a LOOP at 3 whose target is 1, rows 1 and 2 get a bar; row 0 does not (1 <= 0 fails),
    // nor does row 3, because the search starts after the row itself. Nested loops add one bar
    // each.
    for (int32_t j = row + 1; j < m->stepCount; ++j) {
        const MoveStepLoop* loop = LoopParams(m->steps[j]);
        if (loop && loop->target <= row)
            indent += "｜";
    }
    if (const MoveStepBlock* b = BlockParams(s)) {
        // The indent has no fixed length; snprintf cuts the text to buf when many loops enclose
        // the step.
        std::snprintf(buf, sizeof buf, "%sBLOCK", indent.c_str());
        Lv_SetCell(dlg, L, row, 1, buf);
        std::snprintf(buf, sizeof buf, "%d", (int)b->block);
        Lv_SetCell(dlg, L, row, 2, buf);
        // The step stores a block number that may no longer exist in the move, so it is checked
        // against blockCount before it indexes blocks; a bad number still gets a row, with an
        // error text.
        if (b->block >= 0 && b->block < m->blockCount && m->blocks)
            Block_FirstAnimText(MoveCtx_Set(), &m->blocks[b->block], buf, sizeof buf);
        else
            std::snprintf(buf, sizeof buf, "ERROR:BLOCK番号が範囲外");
        Lv_SetCell(dlg, L, row, 3, buf);
    } else if (const MoveStepLoop* loop = LoopParams(s)) {
        std::snprintf(buf, sizeof buf, "%sLOOP %d", indent.c_str(), (int)loop->rounds);
        Lv_SetCell(dlg, L, row, 1, buf);
        std::snprintf(buf, sizeof buf, "%d", (int)loop->target);
        Lv_SetCell(dlg, L, row, 2, buf);
        Lv_SetRowColours(dlg, L, row, LV_GREY_TEXT, LV_GREY_BK);
    } else {
        // A kind this program does not know (kept as read): its place only.
        Lv_SetCell(dlg, L, row, 1, indent.c_str());
    }
}

// ---------------------------------------------------------------------------
// The step settings (dialog 219 and its pages 208, 209).

constexpr int32_t RADIO_BLOCK = 2103;
constexpr int32_t RADIO_LOOP = 2104;
constexpr int32_t PAGE_BLOCK_NUMBER = 2060;
constexpr int32_t PAGE_LOOP_TARGET = 2061;
constexpr int32_t PAGE_LOOP_COUNT = 1738;

// The working copy behind the settings dialog. It holds the values of both kinds at once, so
// switching between BLOCK and LOOP and back loses nothing typed. pages is indexed by kind, which
// needs MOVESTEP_BLOCK to be 0 and MOVESTEP_LOOP to be 1.
struct StepSettings {
    MoveStep* step;
    HostDlg* pages[2];
    int32_t kind;
    int32_t block;
    int32_t target;
    int32_t count;
};

// Serves both pages, told apart by template at init and by control id afterwards. Every edit goes
// straight into the shared StepSettings, so OK never has to read the pages.
intptr_t PageProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    StepSettings* s = reinterpret_cast<StepSettings*>(HostDlg_User(dlg));
    if (message == DLG_INIT) {
        HostDlg_SetUser(dlg, lParam);
        s = reinterpret_cast<StepSettings*>(lParam);
        if (HostDlg_TemplateOf(dlg) == 208) {
            Dlg_SetInt(dlg, PAGE_BLOCK_NUMBER, s->block);
        } else {
            Dlg_SetInt(dlg, PAGE_LOOP_TARGET, s->target);
            Dlg_SetInt(dlg, PAGE_LOOP_COUNT, s->count);
        }
        return 1;
    }
    // The high word of wParam is the notification and the low word the control id; only text
    // changes matter here.
    if (message != DLG_COMMAND || !s || (wParam >> 16) != EN_CHANGE)
        return 0;
    switch (wParam & 0xFFFF) {
        case PAGE_BLOCK_NUMBER:
            Dlg_GetInt(dlg, PAGE_BLOCK_NUMBER, 1, -32768, 32767, &s->block);
            return 1;
        case PAGE_LOOP_TARGET:
            Dlg_GetInt(dlg, PAGE_LOOP_TARGET, 1, 0, 32767, &s->target);
            return 1;
        case PAGE_LOOP_COUNT:
            Dlg_GetInt(dlg, PAGE_LOOP_COUNT, 1, 0, 32767, &s->count);
            return 1;
        default:
            return 0;
    }
}

void ShowKindPage(StepSettings* s) {
    // A kind that is neither BLOCK nor LOOP has no entry in pages and must not index it.
    if (s->kind == MOVESTEP_BLOCK || s->kind == MOVESTEP_LOOP)
        HostDlg_ShowPage(s->pages[s->kind]);
}

intptr_t SettingsProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    StepSettings* s = reinterpret_cast<StepSettings*>(HostDlg_User(dlg));
    if (message == DLG_INIT) {
        HostDlg_SetUser(dlg, lParam);
        s = reinterpret_cast<StepSettings*>(lParam);
        const MoveStep* step = s->step;
        s->kind = step->kind;
        // Zeroed first, so the page of the kind the step does not have starts from 0.
        s->block = s->target = s->count = 0;
        if (const MoveStepBlock* b = BlockParams(*step))
            s->block = b->block;
        if (const MoveStepLoop* loop = LoopParams(*step)) {
            s->target = loop->target;
            s->count = loop->rounds;
        }
        HostDlg_SetCheck(dlg, RADIO_BLOCK, s->kind == MOVESTEP_BLOCK);
        HostDlg_SetCheck(dlg, RADIO_LOOP, s->kind == MOVESTEP_LOOP);
        // The pages are created after the values are filled in, because PageProc copies them into
        // its controls during its own init.
        s->pages[0] = HostDlg_CreateChild(208, dlg, PageProc, lParam);
        s->pages[1] = HostDlg_CreateChild(209, dlg, PageProc, lParam);
        ShowKindPage(s);
        return 1;
    }
    if (message != DLG_COMMAND || !s)
        return 0;
    const int32_t id = (int32_t)(wParam & 0xFFFF);
    if (id == RADIO_BLOCK || id == RADIO_LOOP) {
        // The two radio ids are consecutive: 2103 gives kind 0 and 2104 gives kind 1.
        s->kind = id - RADIO_BLOCK;
        ShowKindPage(s);
        return 1;
    }
    if (id == DLG_IDOK) {
        MoveStep* step = s->step;
        step->kind = (int16_t)s->kind;
        // The parameter block must fit the new kind before it is written, and params is read only
        // after this call. When it fails, no field is written.
        if (MoveStep_AllocParam(step, MoveStep_ParamSize(s->kind))) {
            if (s->kind == MOVESTEP_BLOCK) {
                static_cast<MoveStepBlock*>(step->params)->block = s->block;
            } else if (s->kind == MOVESTEP_LOOP) {
                auto* loop = static_cast<MoveStepLoop*>(step->params);
                loop->target = s->target;
                loop->rounds = s->count;
            }
        }
        HostDlg_EndModal(dlg, 1);
        return 1;
    }
    if (id == DLG_IDCANCEL) {
        HostDlg_EndModal(dlg, 0);
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------

WazaRecord* CurrentMove() {
    return MoveContext.moves.current;
}

// A step appended by the extra row: the list is refreshed, the cursor
// renewed over the reallocated array.
void AppendStep(int32_t row) {
    WazaRecord* m = CurrentMove();
    if (!m || row != m->stepCount || !Tool_EditAllowed("リスト 挿入"))
        return;
    // row equals stepCount here, so the new step goes to the end. Set is called again with the
    // same row because the cursor would otherwise still refer to the old array.
    if (MoveStep_Add(&m->steps, &m->stepCount, row))
        MoveContext.steps.Set(MoveContext.steps.row);
    StepList_Refresh();
}

void OnCommand(HostDlg* dlg, int32_t id) {
    WazaRecord* m = CurrentMove();
    if (!m)
        return;
    const int32_t row = Lv_GetSel(dlg, STEPLIST_LIST);
    // The extra row is not a step, so no button acts on it; appending goes through the double
    // click.
    const bool isStep = row >= 0 && row < m->stepCount;
    if (!isStep)
        return;
    switch (id) {
        case BTN_INSERT:
            if (Tool_EditAllowed("リスト 挿入") && MoveStep_Add(&m->steps, &m->stepCount, row))
                Tool_SelectMove(WAZA_KEEP, WAZA_KEEP, row);
            break;
        case BTN_DELETE:
            // stepCount is already the lowered count when the row is chosen. Deleting row 1 of 5
            // keeps row 1, now the following step; deleting row 4 of 5 finds 4 < 4 false and
            // selects 3.
            if (Tool_EditAllowed("リスト 削除") && MoveStep_Remove(&m->steps, &m->stepCount, row))
                Tool_SelectMove(WAZA_KEEP, WAZA_KEEP, row < m->stepCount ? row : row - 1);
            break;
        case BTN_REMEMBER:
            // Moves on one row, so that pressing the button repeatedly walks down the list; on the
            // last step row + 1 is the extra row.
            if (g_clip.Take(&m->steps[row], row))
                Tool_SelectMove(WAZA_KEEP, WAZA_KEEP, row + 1);
            break;
        case BTN_PASTE:
            if (g_clip.PasteOnto(&m->steps[row], "リスト ｺﾋﾟｰ"))
                Tool_SelectMove(WAZA_KEEP, WAZA_KEEP, row + 1);
            break;
        default:
            break;
    }
}

void OnNotify(HostDlg* dlg, const HostDlgNotify* n) {
    WazaRecord* m = CurrentMove();
    if (!m)
        return;
    const bool isStep = n->row >= 0 && n->row < m->stepCount;
    if (n->code == NM_CLICK && isStep) {
        Tool_SelectMove(WAZA_KEEP, WAZA_KEEP, n->row);
    } else if (n->code == NM_DBLCLK && isStep) {
        StepSettings s{};
        // Points into the move's step array, so nothing may resize that array while the dialog is
        // open. The settings themselves can live on this stack frame because the dialog is modal.
        s.step = &m->steps[n->row];
        HostDlg_RunModal(219, dlg, SettingsProc, reinterpret_cast<intptr_t>(&s));
        StepList_Refresh();
    } else if (n->code == NM_DBLCLK && n->row == m->stepCount) {
        AppendStep(n->row);
    }
}

void InitList(HostDlg* dlg) {
    // The columns go in the order of the cell indices 0 to 3 that FillRow writes.
    Lv_InsertColumn(dlg, STEPLIST_LIST, 0, 32, "No");
    Lv_InsertColumn(dlg, STEPLIST_LIST, 0, 96, "処理");
    Lv_InsertColumn(dlg, STEPLIST_LIST, 1, 40, "番号");
    Lv_InsertColumn(dlg, STEPLIST_LIST, 0, 160, "備考");
    StepList_Refresh();
}

intptr_t StepListProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    static const ListWindowShape kShape = {TW_STEP_LIST, STEPLIST_LIST, InitList, OnCommand,
                                           OnNotify};
    return ListWindow_Message(kShape, dlg, message, wParam, lParam);
}

}  // namespace

void StepList_Open() {
    Tool_CreateWindow(TW_STEP_LIST, nullptr, StepListProc);
}

void StepList_Refresh() {
    if (!Tool_IsOpen(TW_STEP_LIST))
        return;
    HostDlg* dlg = ToolWnd[TW_STEP_LIST];
    const WazaRecord* m = CurrentMove();
    // One row more than there are steps: 3 steps give rows 0 to 3, and row 3 takes FillRow's
    // new-entry branch.
    Lv_Refresh(dlg, STEPLIST_LIST, (m ? m->stepCount : 0) + 1,
               [dlg, m](int32_t row) { FillRow(dlg, m, row); });
}
