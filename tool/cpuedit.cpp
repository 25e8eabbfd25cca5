// The CPU editor: the CPU window, the pattern window and the step window.
#include "tool/cpuedit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/cpudata.h"
#include "engine/database.h"
#include "engine/mekaparams.h"
#include "engine/moveset.h"
#include "tool/chgdlg.h"
#include "tool/dlg.h"
#include "tool/frame.h"
#include "tool/movectx.h"
#include "tool/movewin.h"
#include "tool/sheet.h"

namespace {

// Edits the CPU data of the selected move set in three windows that share one context, Cpu, with
// four nested cursors: patterns, the steps and changes of the current pattern, and the changes of
// the current step. Each window procedure calls PointCursors before it acts on input, because the
// arrays can move or belong to another set since the last message. Edits are written straight into
// the data. Most of them end in Tool_CpuSelect, which stores the wanted rows, points the cursors
// again, opens or closes the pattern and step windows and refreshes all three.
constexpr int32_t kKeep = -999;
// The meaning depends on the field: -998 in a pattern's bound is no limit, in a band's range it
// switches the whole band off, and in a step's set it is the default set.
constexpr int32_t kNone = -998;
// In a band's range or line, -999 means that this one check is off while the band stays on. It
// equals kKeep, but kKeep is used as a row argument and not stored in the data.
constexpr int32_t kNoRange = -999;

// The CPU window (dialog 138).
enum : int32_t {
    IDC_CPU_NEAR = 1043,
    IDC_CPU_FAR = 1044,
    IDC_CPU_NEAR_RANGE_ON = 1037,
    IDC_CPU_FAR_RANGE_ON = 1038,
    IDC_CPU_NEAR_LINE_ON = 1039,
    IDC_CPU_FAR_LINE_ON = 1040,
    IDC_CPU_NEAR_RANGE = 2801,
    IDC_CPU_NEAR_LINE = 2802,
    IDC_CPU_FAR_RANGE = 2803,
    IDC_CPU_FAR_LINE = 2804,
    IDC_CPU_NEAR_COST = 2805,
    IDC_CPU_FAR_COST = 2806,
    IDC_CPU_LIST = 2754,
    IDC_CPU_INSERT = 2755,
    IDC_CPU_DELETE = 2756,
    IDC_CPU_REMEMBER = 2757,
    IDC_CPU_PASTE = 2758,
    IDC_CPU_REMEMBER_ALL = 2759,
    IDC_CPU_PASTE_ALL = 2760,
    IDC_CPU_SAVE = 1041,
};

// The pattern window (dialog 278).
enum : int32_t {
    // Ids repeat between the dialogs: 1037, 1040, 2759 and 2760 also name controls of the CPU
    // window. An id therefore has a meaning only inside the procedure of its own dialog.
    IDC_PAT_PRIORITY = 2776,
    IDC_PAT_X_FROM_ON = 1037,
    IDC_PAT_X_TO_ON = 1040,
    IDC_PAT_X_FROM = 2777,
    IDC_PAT_X_TO = 2778,
    IDC_PAT_Y_FROM_ON = 1038,
    IDC_PAT_Y_TO_ON = 1047,
    IDC_PAT_Y_FROM = 2780,
    IDC_PAT_Y_TO = 2781,
    IDC_PAT_ANGLE_ON = 1039,
    IDC_PAT_ANGLE_FROM = 2788,
    IDC_PAT_ANGLE_TO = 2789,
    IDC_PAT_MODE = 7250,       // 7250-7252: mode bits 0-2
    // The ids of such a group must stay consecutive and in this order, since the stored value or
    // bit number is the id minus the first id.
    IDC_PAT_OWN_STATE = 7210,  // 7210-7212
    IDC_PAT_OPP_STATE = 1041,  // 1041-1043
    // The boxes are numbered 7200 + index, so more than ten weights would run into the state ids
    // at 7210.
    IDC_PAT_WEIGHT = 7200,     // 7200-7207
    IDC_PAT_STEPS = 2761,
    IDC_PAT_STEP_INSERT = 2759,
    IDC_PAT_STEP_DELETE = 2760,
    IDC_PAT_STEP_REMEMBER = 2762,
    IDC_PAT_STEP_PASTE = 2763,
    IDC_PAT_CHGS = 2773,
    IDC_PAT_CHG_INSERT = 2771,
    IDC_PAT_CHG_DELETE = 2772,
    IDC_PAT_CHG_REMEMBER = 2774,
    IDC_PAT_CHG_PASTE = 2775,
};

// The step window (dialog 279).
enum : int32_t {
    IDC_STEP_COMMAND = 2769,
    IDC_STEP_COUNTER = 2770,
    IDC_STEP_INTERRUPT = 2772,
    IDC_STEP_CANCEL = 2773,
    IDC_STEP_FLAG = 1037,  // 1037-1041: flag bits 0-4
    IDC_STEP_CHECK_ON = 1046,
    IDC_STEP_CHECK_TIME = 2771,
    IDC_STEP_PICK_MOVE = 1045,
    IDC_STEP_SET_NAME = 2845,
    IDC_STEP_MOVE_NAME = 2846,
    IDC_STEP_CHGS = 2766,
    IDC_STEP_CHG_INSERT = 2764,
    IDC_STEP_CHG_DELETE = 2765,
    IDC_STEP_CHG_REMEMBER = 2767,
    IDC_STEP_CHG_PASTE = 2768,
};

// Indexed by a step's action, so the order is part of the stored data: action 6 is "A". The same
// order fills the combo box of the step window, whose selection index is stored as the action.
const char* const kCommandNames[CPU_COMMAND_COUNT] = {
    "停止", "歩行", "ﾀﾞｯｼｭ", "垂直J",   "前方J", "後方J", "A",         "B",
    "C",    "AB",   "ABC",   "ﾚﾊﾞｰ2回", "A押",   "B押",   "ﾚﾊﾞｰ2回押",
};
// Indexed by ownState and oppState; the state buttons of the pattern window store the same 0, 1
// and 2.
const char* const kStates[] = {"両方", "地上", "空中"};
const char* const kNewRow = "（■新規作成）";

struct CpuContext {
    // The rows in these cursors outlive the windows and the selected set; the pointers beside them
    // hold only until the data changes and are rebuilt by PointCursors.
    ListCursor<CpuPattern> patterns;
    ListCursor<CpuStep> steps;
    ListCursor<ChgElement> patternChgs;
    ListCursor<ChgElement> stepChgs;
    ListClipboard<CpuPattern, CpuPattern_Copy> patternClip;
    ListClipboard<CpuStep, CpuStep_Copy> stepClip;
    ListClipboard<ChgElement, Chg_Copy> patternChgClip;
    ListClipboard<ChgElement, Chg_Copy> stepChgClip;
    // Set after the first successful copy and not cleared when another move set is selected, so a
    // snapshot can be carried from one set to another.
    bool snapshotSet = false;
    // Filled and read through CpuData_Copy, not by plain assignment.
    CpuData snapshot{};
};
CpuContext Cpu;

// Drops the pointers but keeps row, so the old position comes back, clamped, once there is data to
// point at again.
template <typename T>
void Unpoint(ListCursor<T>* c) {
    c->count = nullptr;
    c->array = nullptr;
    c->current = nullptr;
}

// A row clamped to 0..count - 1 (0 for an empty list).
template <typename T>
void ClampAndSet(ListCursor<T>* c) {
    // Row 5 in a list of 3 becomes 2. The inner max is needed for an empty list: std::clamp is
    // undefined when its upper bound, here -1, lies below the lower one.
    c->Set(std::clamp(c->row, 0, std::max(c->Count() - 1, 0)));
}

// Gives null when no body is selected or when its kind is not meka. The kind is tested before
// params is used, so the callers need no test of their own.
MekaParams* Params() {
    GrpBody* body = ToolSelection.bodies.current;
    return body && body->kind == GRP_KIND_MEKA ? body->params : nullptr;
}

// The address lies inside the params of the selected body, so it is fetched again where it is
// needed and not kept between messages.
CpuData* Data() {
    MekaParams* p = Params();
    return p ? &p->cpu : nullptr;
}

// Points every cursor at the current move set's data for the stored rows
// (clamped). Returns the data, null when the set is no meka.
CpuData* PointCursors() {
    CpuContext& c = Cpu;
    CpuData* cpu = Data();
    // Without this the cursors would go on pointing into the set that was selected before.
    if (!cpu) {
        Unpoint(&c.patterns);
        Unpoint(&c.steps);
        Unpoint(&c.patternChgs);
        Unpoint(&c.stepChgs);
        return nullptr;
    }
    // The outer list comes first: the step and change arrays belong to the pattern chosen by the
    // clamped row, so current must be settled before they are looked up.
    c.patterns.Point(&cpu->patternCount, &cpu->patterns);
    ClampAndSet(&c.patterns);
    CpuPattern* pattern = c.patterns.current;
    if (!pattern) {
        Unpoint(&c.steps);
        Unpoint(&c.patternChgs);
        Unpoint(&c.stepChgs);
        return cpu;
    }
    c.steps.Point(&pattern->stepCount, &pattern->steps);
    ClampAndSet(&c.steps);
    c.patternChgs.Point(&pattern->chgCount, &pattern->chgs);
    ClampAndSet(&c.patternChgs);
    if (CpuStep* step = c.steps.current) {
        // The fourth level hangs on the current step, which the clamping of the step cursor above
        // may just have changed.
        c.stepChgs.Point(&step->chgCount, &step->chgs);
        ClampAndSet(&c.stepChgs);
    } else {
        Unpoint(&c.stepChgs);
    }
    return cpu;
}

// ---------------------------------------------------------------------------
// Texts.

const char* CommandName(int32_t command) {
    // An action outside the table gives an empty text instead of reading past the names.
    return command >= 0 && command < CPU_COMMAND_COUNT ? kCommandNames[command] : "";
}

// The lever mark of a step's flags; above 16 (combinations with ﾚﾊﾞｰ↑) as
// 10 to 16.
const char* DirectionMark(uint32_t flags) {
    // The whole number is compared, not single bits: 4 gives ←, 8 gives ↓ and 16 gives ↑. A
    // combination goes by its sum, so 4 | 1 = 5 is shown as ↓.
    if (flags == 0)
        return "";
    if (flags == 1)
        return "逆";
    if (flags == 2)
        return "→";
    if (flags <= 4)
        return "←";
    if (flags <= 9)
        return "↓";
    return "↑";
}

// Joins direction mark and command name of each step with "・": a step with flags 2 and action 1,
// then one with flags 0 and action 6, gives "→歩行・A". A pattern without steps gives an empty text.
std::string ActionText(const CpuPattern& p) {
    std::string text;
    for (int32_t i = 0; p.steps && i < p.stepCount; ++i) {
        if (i > 0)
            text += "・";
        text += DirectionMark(p.steps[i].flags);
        text += CommandName(p.steps[i].action);
    }
    return text;
}

// An unlimited from hides to, whatever it holds. Otherwise 100 and 100 give " 100", 100 and -998
// give " 100 ～ ∞", and 100 and 250 give " 100 ～  250".
std::string RangeText(int32_t from, int32_t to) {
    char buf[64];
    if (from == kNone)
        return "無制限";
    if (from == to)
        std::snprintf(buf, sizeof buf, "%4d", from);
    else if (to == kNone)
        std::snprintf(buf, sizeof buf, "%4d ～ ∞", from);
    else
        std::snprintf(buf, sizeof buf, "%4d ～ %4d", from, to);
    return buf;
}

// Unlike RangeText it has no open end: the pattern window offers one check for both angles, and
// that check switches angleFrom alone.
std::string AngleText(int32_t from, int32_t to) {
    char buf[64];
    if (from == kNone)
        return "無制限";
    if (from == to)
        std::snprintf(buf, sizeof buf, "%4d", from);
    else
        std::snprintf(buf, sizeof buf, "%4d - %4d", from, to);
    return buf;
}

const char* StateText(int32_t state) {
    return state >= 0 && state < 3 ? kStates[state] : "";
}

// Writes to cell 0. The format must take exactly one int, since value is the only argument passed
// on.
void SetNumber(HostDlg* dlg, int32_t list, int32_t row, const char* format, int32_t value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, value);
    Lv_SetCell(dlg, list, row, 0, buf);
}

// ---------------------------------------------------------------------------
// The two change lists.

struct ChgList {
    // Tells the two lists apart in SelectChg, which passes the row on as a pattern change or as a
    // step change.
    int32_t slot;
    int32_t list;
    // Members of CpuContext rather than addresses of objects; the functions below apply them to
    // Cpu, so one body of code serves both lists.
    ListCursor<ChgElement> CpuContext::*cursor;
    ListClipboard<ChgElement, Chg_Copy> CpuContext::*clip;
    int32_t insert, remove, remember, paste;
};
const ChgList kPatternChgs = {
    TW_CPU_PATTERN,     IDC_PAT_CHGS,       &CpuContext::patternChgs, &CpuContext::patternChgClip,
    IDC_PAT_CHG_INSERT, IDC_PAT_CHG_DELETE, IDC_PAT_CHG_REMEMBER,     IDC_PAT_CHG_PASTE};
const ChgList kStepChgs = {
    TW_CPU_STEP,         IDC_STEP_CHGS,       &CpuContext::stepChgs, &CpuContext::stepChgClip,
    IDC_STEP_CHG_INSERT, IDC_STEP_CHG_DELETE, IDC_STEP_CHG_REMEMBER, IDC_STEP_CHG_PASTE};

void SetupChgList(HostDlg* dlg, int32_t list) {
    Lv_Setup(dlg, list, LV_STYLE_GRID);
    Lv_InsertColumn(dlg, list, 0, 26, "No");
    // The shared columns follow "No", so they must be inserted after it for the cells of
    // ChgPage_RowText to land in the right place.
    ChgPage_Columns(dlg, list, 56);
}

void FillChgList(HostDlg* dlg, const ChgList& l) {
    const ListCursor<ChgElement>& c = Cpu.*l.cursor;
    const int32_t count = c.Count();
    const int32_t set = ToolSelection.grps.row;
    // One row more than there are elements: with 3 changes, rows 0 to 2 are elements and row 3 is
    // the line for a new one. A double-click recognises that line by its row being equal to
    // Count().
    Lv_Refresh(dlg, l.list, count + 1, [&](int32_t row) {
        if (!c.IsRecord(row)) {
            Lv_SetCell(dlg, l.list, row, 1, kNewRow);
            return;
        }
        SetNumber(dlg, l.list, row, "%4d", row);
        ChgPage_RowText(dlg, l.list, row, *c.array + row, set, false);
    });
}

// The arguments are pattern, pattern change, step and step change; the three that do not concern
// this list keep their rows.
void SelectChg(const ChgList& l, int32_t row) {
    if (l.slot == TW_CPU_PATTERN)
        Tool_CpuSelect(kKeep, row, kKeep, kKeep);
    else
        Tool_CpuSelect(kKeep, kKeep, kKeep, row);
}

void InsertChg(const ChgList& l, int32_t row) {
    ListCursor<ChgElement>& c = Cpu.*l.cursor;
    // row may equal the count, which appends. A null count means that no pattern or step is there
    // to own the list. Permission is asked last, once the insertion is known to be possible.
    if (!c.count || row < 0 || row > c.Count() || !Tool_EditAllowed("挿入"))
        return;
    // Chg_Add receives the addresses of the array pointer and the count, so current can be stale
    // afterwards; SelectChg points the cursors again before they are used.
    if (Chg_Add(c.array, c.count, row))
        SelectChg(l, row);
}

// A double-click on an element: the change dialog on it, the row kept.
void EditChg(HostDlg* dlg, const ChgList& l, int32_t row) {
    ListCursor<ChgElement>& c = Cpu.*l.cursor;
    if (!c.IsRecord(row))
        return;
    // The change dialog works on the move editor's change cursor: it is
    // lent to this list for the run and given back afterwards.
    const ListCursor<ChgElement> saved = MoveContext.chg;
    MoveContext.chg.Point(c.count, c.array);
    MoveContext.chg.Set(row);
    // The result is not needed: after a cancel the element is as it was, so the redraw below suits
    // both outcomes.
    ChgDlg_Run(dlg);
    MoveContext.chg = saved;
    SelectChg(l, row);
}

// The buttons and clicks of a change list; 1 when handled.
int ChgListMessage(HostDlg* dlg, const ChgList& l, uint32_t message, uintptr_t wParam,
                   intptr_t lParam) {
    ListCursor<ChgElement>& c = Cpu.*l.cursor;
    ListClipboard<ChgElement, Chg_Copy>& clip = Cpu.*l.clip;
    if (message == DLG_COMMAND && (wParam >> 16) == BN_CLICKED) {
        const int32_t id = static_cast<int32_t>(wParam & 0xFFFF);
        // The buttons act on the row stored in the cursor, not on a selection read back from the
        // list.
        const int32_t row = c.row;
        if (id == l.insert) {
            InsertChg(l, row);
        } else if (id == l.remove) {
            // The same row then names the element that followed. If the last one was removed,
            // clamping steps back: removing row 2 of 3 selects row 1.
            if (c.IsRecord(row) && Tool_EditAllowed("削除") && Chg_Remove(c.array, c.count, row))
                SelectChg(l, row);
        } else if (id == l.remember) {
            // Moves on by one row after a successful copy, so repeated presses walk down the list;
            // at the end the row is clamped to the last element.
            if (c.IsRecord(row) && clip.Take(*c.array + row, row))
                SelectChg(l, row + 1);
        } else if (id == l.paste) {
            if (c.IsRecord(row) && clip.PasteOnto(*c.array + row, "ｺﾋﾟｰ"))
                SelectChg(l, row + 1);
        } else {
            // An id of another control is reported as not handled, so the window procedure can
            // pass the message on.
            return 0;
        }
        return 1;
    }
    if (message == DLG_NOTIFY && static_cast<int32_t>(wParam) == l.list && lParam) {
        const HostDlgNotify* n = reinterpret_cast<const HostDlgNotify*>(lParam);
        // A click beside the rows has no row and is ignored. A click on the line for a new element
        // is clamped to the last element; appending to a filled list takes the double-click below.
        if (n->code == NM_CLICK && n->row >= 0) {
            SelectChg(l, n->row);
            return 1;
        }
        if (n->code == NM_DBLCLK) {
            if (n->row == c.Count())
                InsertChg(l, n->row);
            else
                EditChg(dlg, l, n->row);
            return 1;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// The CPU window.

void FillPatternRow(HostDlg* dlg, int32_t row) {
    const ListCursor<CpuPattern>& c = Cpu.patterns;
    const int32_t list = IDC_CPU_LIST;
    if (!c.IsRecord(row)) {
        Lv_SetCell(dlg, list, row, 4, kNewRow);
        return;
    }
    const CpuPattern& p = (*c.array)[row];
    SetNumber(dlg, list, row, "%4d", row);
    // Mode bits 0, 1 and 2 fill the columns 待, 近 and 遠.
    for (int32_t bit = 0; bit < 3; ++bit)
        Lv_SetCell(dlg, list, row, 1 + bit, (p.modeMask >> bit) & 1 ? "○" : "--");
    Lv_SetCell(dlg, list, row, 4, ActionText(p).c_str());
    char buf[16];
    std::snprintf(buf, sizeof buf, "%3d", p.priority);
    Lv_SetCell(dlg, list, row, 5, buf);
    Lv_SetCell(dlg, list, row, 6, RangeText(p.xFrom, p.xTo).c_str());
    Lv_SetCell(dlg, list, row, 7, RangeText(p.yFrom, p.yTo).c_str());
    Lv_SetCell(dlg, list, row, 8, AngleText(p.angleFrom, p.angleTo).c_str());
    Lv_SetCell(dlg, list, row, 9, StateText(p.ownState));
    Lv_SetCell(dlg, list, row, 10, StateText(p.oppState));
    // A pattern without steps is greyed whatever its modes are, hence the return before the mode
    // colour is mixed.
    if (p.stepCount <= 0) {
        Lv_SetRowColours(dlg, list, row, LV_GREY_TEXT, LV_GREY_BK);
        return;
    }
    // Each mode bit brightens one colour part of the text: mask 5 gives red 160, green 64 and blue
    // 160, that is 0xA040A0, and mask 0 gives 0x404040.
    const uint32_t red = (p.modeMask & 1) ? 160 : 64;
    const uint32_t green = (p.modeMask & 2) ? 160 : 64;
    const uint32_t blue = (p.modeMask & 4) ? 160 : 64;
    Lv_SetRowColours(dlg, list, row, red | green << 8 | blue << 16, 0xFFFFFF);
}

// One band's controls: the band check, the range and line checks and the
// three boxes.
struct Band {
    // Serves two purposes: the distance value, and through -998 the on or off state of the whole
    // band.
    int32_t CpuData::*range;
    // Points at nearQueue or farQueue of the data; the controls call the same value the line.
    int32_t CpuData::*line;
    int32_t CpuData::*cost;
    int32_t on, rangeOn, lineOn, rangeBox, lineBox, costBox;
};
const Band kBands[2] = {
    {&CpuData::nearRange, &CpuData::nearQueue, &CpuData::nearCost, IDC_CPU_NEAR,
     IDC_CPU_NEAR_RANGE_ON, IDC_CPU_NEAR_LINE_ON, IDC_CPU_NEAR_RANGE, IDC_CPU_NEAR_LINE,
     IDC_CPU_NEAR_COST},
    {&CpuData::farRange, &CpuData::farQueue, &CpuData::farCost, IDC_CPU_FAR, IDC_CPU_FAR_RANGE_ON,
     IDC_CPU_FAR_LINE_ON, IDC_CPU_FAR_RANGE, IDC_CPU_FAR_LINE, IDC_CPU_FAR_COST},
};

// Reads the pattern cursor without pointing it, so the cursors must be up to date when this is
// called. It does nothing while the window is closed or the set has no CPU data.
void RefreshCpuWindow() {
    HostDlg* dlg = ToolWnd[TW_CPU];
    CpuData* cpu = Data();
    if (!dlg || !cpu)
        return;
    for (const Band& b : kBands) {
        // A range of -998 switches the band off and disables its other controls. With -999 the
        // band is on but its range box is disabled, and with 0 or another value both are on.
        const bool on = cpu->*b.range != kNone;
        const bool range = on && cpu->*b.range != kNoRange;
        const bool line = on && cpu->*b.line != kNoRange;
        HostDlg_SetCheck(dlg, b.on, on);
        HostDlg_Enable(dlg, b.rangeOn, on);
        HostDlg_SetCheck(dlg, b.rangeOn, range);
        HostDlg_Enable(dlg, b.lineOn, on);
        HostDlg_SetCheck(dlg, b.lineOn, line);
        // The boxes get the raw values even when disabled, so a switched-off range is seen there
        // as -998 or -999.
        Dlg_SetInt(dlg, b.rangeBox, cpu->*b.range);
        Dlg_SetInt(dlg, b.lineBox, cpu->*b.line);
        Dlg_SetInt(dlg, b.costBox, cpu->*b.cost);
        HostDlg_Enable(dlg, b.rangeBox, range);
        HostDlg_Enable(dlg, b.lineBox, line);
        HostDlg_Enable(dlg, b.costBox, on);
    }
    Lv_Refresh(dlg, IDC_CPU_LIST, Cpu.patterns.Count() + 1,
               [dlg](int32_t row) { FillPatternRow(dlg, row); });
    // Comes after the rows are rebuilt, so that the list shows the row the cursor holds.
    Lv_Select(dlg, IDC_CPU_LIST, Cpu.patterns.row);
}

void InsertPattern(int32_t row) {
    CpuData* cpu = Data();
    if (!cpu || row < 0 || row > cpu->patternCount || !Tool_EditAllowed("挿入"))
        return;
    // The new pattern becomes current. Its steps and step changes start at row 0, because the old
    // rows belonged to another pattern; the pattern change row is kept and clamped.
    if (CpuPattern_Add(&cpu->patterns, &cpu->patternCount, row))
        Tool_CpuSelect(row, kKeep, 0, 0);
}

// cpu is used without a test, so this may be called only after PointCursors has found data, as
// CpuProc does.
void CpuButton(int32_t id, HostDlg* dlg) {
    CpuData* cpu = Data();
    ListCursor<CpuPattern>& c = Cpu.patterns;
    const int32_t row = c.row;
    for (const Band& b : kBands) {
        if (id == b.on || id == b.rangeOn || id == b.lineOn) {
            const int on = HostDlg_GetCheck(dlg, id);
            // Switching the band on stores range 0, and switching it off stores -998, so the
            // earlier range is lost. The range check stores -999 instead, which leaves the band
            // on.
            if (id == b.on)
                cpu->*b.range = on ? 0 : kNone;
            else if (id == b.rangeOn)
                cpu->*b.range = on ? 0 : kNoRange;
            else
                cpu->*b.line = on ? 0 : kNoRange;
            // The bands are shown in this window alone, so the other two need no refresh.
            RefreshCpuWindow();
            return;
        }
    }
    switch (id) {
        case IDC_CPU_INSERT:
            InsertPattern(row);
            break;
        case IDC_CPU_DELETE:
            // The cursor gives the row, but the array and count are passed from cpu itself;
            // Tool_CpuSelect then points all the cursors at the changed array.
            if (c.IsRecord(row) && Tool_EditAllowed("削除") &&
                CpuPattern_Remove(&cpu->patterns, &cpu->patternCount, row))
                Tool_CpuSelect(row, kKeep, 0, 0);
            break;
        case IDC_CPU_REMEMBER:
            if (c.IsRecord(row) && Cpu.patternClip.Take(*c.array + row, row))
                Tool_CpuSelect(row + 1, kKeep, 0, 0);
            break;
        case IDC_CPU_PASTE:
            if (c.IsRecord(row) && Cpu.patternClip.PasteOnto(*c.array + row, "ｺﾋﾟｰ"))
                Tool_CpuSelect(row + 1, kKeep, 0, 0);
            break;
        case IDC_CPU_REMEMBER_ALL:
            // The flag is raised only if the copy succeeded; a failed first copy leaves the paste
            // button without effect.
            if (CpuData_Copy(&Cpu.snapshot, cpu))
                Cpu.snapshotSet = true;
            break;
        case IDC_CPU_PASTE_ALL:
            // Replaces the whole CPU data of the current set, so each of the four rows goes back
            // to 0.
            if (Cpu.snapshotSet && Tool_EditAllowed("全てｺﾋﾟｰ") && CpuData_Copy(cpu, &Cpu.snapshot))
                Tool_CpuSelect(0, 0, 0, 0);
            break;
        case IDC_CPU_SAVE:
            Tool_SaveProject();
            break;
        default:
            break;
    }
}

intptr_t CpuProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == DLG_INIT) {
        Tool_WindowInit(TW_CPU, dlg);
        const int32_t list = IDC_CPU_LIST;
        // The eleven columns must keep this order, since FillPatternRow writes its cells by
        // number, 0 to 10.
        Lv_Setup(dlg, list, LV_STYLE_GRID);
        Lv_InsertColumn(dlg, list, 0, 32, "No");
        Lv_InsertColumn(dlg, list, 2, 26, "待");
        Lv_InsertColumn(dlg, list, 2, 26, "近");
        Lv_InsertColumn(dlg, list, 2, 26, "遠");
        Lv_InsertColumn(dlg, list, 0, 160, "行動");
        Lv_InsertColumn(dlg, list, 1, 28, "pri");
        Lv_InsertColumn(dlg, list, 1, 80, "x範囲");
        Lv_InsertColumn(dlg, list, 1, 72, "y範囲");
        Lv_InsertColumn(dlg, list, 1, 72, "角度");
        Lv_InsertColumn(dlg, list, 0, 48, "状態(自)");
        Lv_InsertColumn(dlg, list, 0, 48, "状態(敵)");
        // With at least one pattern this also opens the pattern and step windows. Tool_WindowInit
        // has to run first, as the new windows take ToolWnd[TW_CPU] as their parent.
        Tool_CpuSelect(0, 0, 0, 0);
        return 1;
    }
    // Input acts on the current set's data; without it only the common
    // messages (the close box among them) are answered.
    const bool live = (message == DLG_COMMAND || message == DLG_NOTIFY) && PointCursors();
    if (live && message == DLG_COMMAND) {
        const int32_t id = static_cast<int32_t>(wParam & 0xFFFF);
        const uint32_t code = static_cast<uint32_t>(wParam >> 16);
        CpuData* cpu = Data();
        if (code == EN_CHANGE) {
            for (const Band& b : kBands) {
                if (id == b.rangeBox || id == b.lineBox || id == b.costBox) {
                    int32_t CpuData::*field = id == b.rangeBox  ? b.range
                                              : id == b.lineBox ? b.line
                                                                : b.cost;
                    // Stored without a refresh, so the number being typed is not rewritten under
                    // the user.
                    Dlg_GetInt(dlg, id, 1, -9999, 9999, &(cpu->*field));
                    return 1;
                }
            }
        }
        // The cancel id is left to Tool_CommonMessage below. Other clicks count as handled even
        // when CpuButton knows no such id.
        if (code == BN_CLICKED && id != DLG_IDCANCEL) {
            CpuButton(id, dlg);
            return 1;
        }
    }
    if (live && message == DLG_NOTIFY && static_cast<int32_t>(wParam) == IDC_CPU_LIST && lParam) {
        const HostDlgNotify* n = reinterpret_cast<const HostDlgNotify*>(lParam);
        if (n->code == NM_CLICK && n->row >= 0) {
            // Another pattern brings other steps, so the step and step change rows start again at
            // 0.
            Tool_CpuSelect(n->row, kKeep, 0, 0);
            return 1;
        }
        if (n->code == NM_DBLCLK) {
            if (n->row == Cpu.patterns.Count())
                InsertPattern(n->row);
            else if (n->row >= 0)
                Tool_CpuSelect(n->row, kKeep, 0, 0);
            return 1;
        }
    }
    intptr_t result = 0;
    // When this returns nonzero, the answer to the message is what it left in result.
    if (Tool_CommonMessage(TW_CPU, dlg, message, wParam, lParam, &result))
        return result;
    return 0;
}

// ---------------------------------------------------------------------------
// The pattern window.

// A control of a bound and the field it edits: a check switches the field
// between 0 and -998, a box takes its value.
struct Bound {
    int32_t id;
    int32_t CpuPattern::*field;
};
// The angle has a single entry: its check switches angleFrom, and angleTo keeps its number for
// when the check comes back.
const Bound kBounds[] = {
    {IDC_PAT_X_FROM_ON, &CpuPattern::xFrom},    {IDC_PAT_X_TO_ON, &CpuPattern::xTo},
    {IDC_PAT_Y_FROM_ON, &CpuPattern::yFrom},    {IDC_PAT_Y_TO_ON, &CpuPattern::yTo},
    {IDC_PAT_ANGLE_ON, &CpuPattern::angleFrom},
};
// The boxes of the bounds.
const Bound kBoundBoxes[] = {
    {IDC_PAT_X_FROM, &CpuPattern::xFrom},         {IDC_PAT_X_TO, &CpuPattern::xTo},
    {IDC_PAT_Y_FROM, &CpuPattern::yFrom},         {IDC_PAT_Y_TO, &CpuPattern::yTo},
    {IDC_PAT_ANGLE_FROM, &CpuPattern::angleFrom}, {IDC_PAT_ANGLE_TO, &CpuPattern::angleTo},
};

void FillStepRow(HostDlg* dlg, int32_t row) {
    const ListCursor<CpuStep>& c = Cpu.steps;
    if (!c.IsRecord(row)) {
        Lv_SetCell(dlg, IDC_PAT_STEPS, row, 1, kNewRow);
        return;
    }
    const CpuStep& s = (*c.array)[row];
    SetNumber(dlg, IDC_PAT_STEPS, row, "%4d", row);
    // Shows the bare command; the direction mark appears in the action text of the CPU window.
    Lv_SetCell(dlg, IDC_PAT_STEPS, row, 1, CommandName(s.action));
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", s.counter);
    Lv_SetCell(dlg, IDC_PAT_STEPS, row, 2, buf);
}

// The from/to pair of an axis: from's check, to's check and boxes.
void RefreshAxis(HostDlg* dlg, int32_t from, int32_t to, int32_t fromOn, int32_t toOn,
                 int32_t fromBox, int32_t toBox) {
    // A missing from disables the whole axis, to's check included. With from 0 and to -998 the
    // from box is enabled and the to box is not, which RangeText shows as an open end.
    HostDlg_SetCheck(dlg, fromOn, from != kNone);
    HostDlg_SetCheck(dlg, toOn, to != kNone);
    HostDlg_Enable(dlg, toOn, from != kNone);
    HostDlg_Enable(dlg, fromBox, from != kNone);
    HostDlg_Enable(dlg, toBox, from != kNone && to != kNone);
}

void RefreshPatternWindow() {
    HostDlg* dlg = ToolWnd[TW_CPU_PATTERN];
    // current is taken as it stands, so PointCursors must have run since the last change to the
    // arrays. Both callers see to that: Tool_CpuSelect directly, and StepCommand through StepProc.
    const CpuPattern* p = Cpu.patterns.current;
    if (!dlg || !p)
        return;
    Dlg_SetInt(dlg, IDC_PAT_PRIORITY, p->priority);
    for (const Bound& b : kBoundBoxes)
        Dlg_SetInt(dlg, b.id, p->*b.field);
    RefreshAxis(dlg, p->xFrom, p->xTo, IDC_PAT_X_FROM_ON, IDC_PAT_X_TO_ON, IDC_PAT_X_FROM,
                IDC_PAT_X_TO);
    RefreshAxis(dlg, p->yFrom, p->yTo, IDC_PAT_Y_FROM_ON, IDC_PAT_Y_TO_ON, IDC_PAT_Y_FROM,
                IDC_PAT_Y_TO);
    HostDlg_SetCheck(dlg, IDC_PAT_ANGLE_ON, p->angleFrom != kNone);
    HostDlg_Enable(dlg, IDC_PAT_ANGLE_FROM, p->angleFrom != kNone);
    HostDlg_Enable(dlg, IDC_PAT_ANGLE_TO, p->angleFrom != kNone);
    for (int32_t i = 0; i < 3; ++i) {
        // The modes are independent bits, while the state buttons show a single value: for
        // ownState 1 only the second of the three is set.
        HostDlg_SetCheck(dlg, IDC_PAT_MODE + i, (p->modeMask >> i) & 1);
        HostDlg_SetCheck(dlg, IDC_PAT_OWN_STATE + i, p->ownState == i);
        HostDlg_SetCheck(dlg, IDC_PAT_OPP_STATE + i, p->oppState == i);
    }
    for (int32_t i = 0; i < CPU_WEIGHT_COUNT; ++i)
        Dlg_SetInt(dlg, IDC_PAT_WEIGHT + i, p->weights[i]);
    Lv_Refresh(dlg, IDC_PAT_STEPS, Cpu.steps.Count() + 1,
               [dlg](int32_t row) { FillStepRow(dlg, row); });
    Lv_Select(dlg, IDC_PAT_STEPS, Cpu.steps.row);
    FillChgList(dlg, kPatternChgs);
    Lv_Select(dlg, IDC_PAT_CHGS, Cpu.patternChgs.row);
}

void InsertStep(int32_t row) {
    ListCursor<CpuStep>& c = Cpu.steps;
    if (!c.count || row < 0 || row > c.Count() || !Tool_EditAllowed("挿入"))
        return;
    // A successful insertion makes the new step current and resets its change row, while the
    // pattern and its own change row stay.
    if (CpuStep_Add(c.array, c.count, row))
        Tool_CpuSelect(kKeep, kKeep, row, 0);
}

int PatternCommand(HostDlg* dlg, int32_t id, uint32_t code) {
    // p is not tested here; PatternProc calls this only with a current pattern. A return of 0 lets
    // it offer the message to the change list next.
    CpuPattern* p = Cpu.patterns.current;
    ListCursor<CpuStep>& c = Cpu.steps;
    const int32_t row = c.row;
    if (code == EN_CHANGE) {
        if (id == IDC_PAT_PRIORITY) {
            Dlg_GetInt(dlg, id, 1, -9999, 9999, &p->priority);
        } else if (id >= IDC_PAT_WEIGHT && id < IDC_PAT_WEIGHT + CPU_WEIGHT_COUNT) {
            Dlg_GetInt(dlg, id, 1, 0, 1000, &p->weights[id - IDC_PAT_WEIGHT]);
        } else {
            const Bound* box = std::find_if(std::begin(kBoundBoxes), std::end(kBoundBoxes),
                                            [id](const Bound& b) { return b.id == id; });
            if (box == std::end(kBoundBoxes))
                return 0;
            Dlg_GetInt(dlg, id, 1, -99999, 99999, &(p->*box->field));
        }
        // Priority and bounds are also shown in the CPU window's list. This window is not
        // refreshed, so the box being typed in keeps its text.
        RefreshCpuWindow();
        return 1;
    }
    if (code != BN_CLICKED)
        return 0;
    for (const Bound& b : kBounds) {
        if (b.id == id) {
            // Switching a bound on starts it at 0, and switching it off loses the number it had.
            // The selection call that follows keeps the rows but enables or disables the boxes.
            p->*b.field = HostDlg_GetCheck(dlg, id) ? 0 : kNone;
            Tool_CpuSelect(kKeep, kKeep, kKeep, kKeep);
            return 1;
        }
    }
    if (id >= IDC_PAT_MODE && id < IDC_PAT_MODE + 3) {
        // Id 7252 stands for bit 2, value 4, the 遠 column of the pattern list.
        const uint8_t bit = static_cast<uint8_t>(1u << (id - IDC_PAT_MODE));
        p->modeMask = static_cast<uint8_t>(HostDlg_GetCheck(dlg, id) ? p->modeMask | bit
                                                                     : p->modeMask & ~bit);
    } else if (id >= IDC_PAT_OWN_STATE && id < IDC_PAT_OWN_STATE + 3) {
        // The clicked button alone decides the value, so its check need not be read: id 7211
        // stores 1, 地上.
        p->ownState = static_cast<int8_t>(id - IDC_PAT_OWN_STATE);
    } else if (id >= IDC_PAT_OPP_STATE && id < IDC_PAT_OPP_STATE + 3) {
        p->oppState = static_cast<int8_t>(id - IDC_PAT_OPP_STATE);
    } else if (id == IDC_PAT_STEP_INSERT) {
        // The four step buttons return early because they make their own selection; the call at
        // the end is for the mode and state checks.
        InsertStep(row);
        return 1;
    } else if (id == IDC_PAT_STEP_DELETE) {
        if (c.IsRecord(row) && Tool_EditAllowed("削除") && CpuStep_Remove(c.array, c.count, row))
            Tool_CpuSelect(kKeep, kKeep, row, 0);
        return 1;
    } else if (id == IDC_PAT_STEP_REMEMBER) {
        if (c.IsRecord(row) && Cpu.stepClip.Take(*c.array + row, row))
            Tool_CpuSelect(kKeep, kKeep, row + 1, 0);
        return 1;
    } else if (id == IDC_PAT_STEP_PASTE) {
        if (c.IsRecord(row) && Cpu.stepClip.PasteOnto(*c.array + row, "ｺﾋﾟｰ"))
            Tool_CpuSelect(kKeep, kKeep, row + 1, 0);
        return 1;
    } else {
        return 0;
    }
    Tool_CpuSelect(kKeep, kKeep, kKeep, kKeep);
    return 1;
}

intptr_t PatternProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == DLG_INIT) {
        Tool_WindowInit(TW_CPU_PATTERN, dlg);
        Lv_Setup(dlg, IDC_PAT_STEPS, LV_STYLE_GRID);
        Lv_InsertColumn(dlg, IDC_PAT_STEPS, 0, 32, "No");
        Lv_InsertColumn(dlg, IDC_PAT_STEPS, 0, 100, "行動");
        Lv_InsertColumn(dlg, IDC_PAT_STEPS, 1, 32, "cnt");
        SetupChgList(dlg, IDC_PAT_CHGS);
        // The pattern row is kept, as it may have been chosen before this window opened; the rows
        // below it start at 0.
        Tool_CpuSelect(kKeep, 0, 0, 0);
        return 1;
    }
    // The cursors are pointed for input messages alone, and the current pattern is tested after
    // that, so it cannot be left over from an earlier message.
    const bool live =
        (message == DLG_COMMAND || message == DLG_NOTIFY) && PointCursors() && Cpu.patterns.current;
    // PatternCommand goes first and returns 0 for the change buttons, which ChgListMessage then
    // takes. The cancel id skips it and ends up in Tool_CommonMessage.
    if (live && message == DLG_COMMAND && (wParam & 0xFFFF) != DLG_IDCANCEL &&
        PatternCommand(dlg, static_cast<int32_t>(wParam & 0xFFFF),
                       static_cast<uint32_t>(wParam >> 16)))
        return 1;
    if (live && ChgListMessage(dlg, kPatternChgs, message, wParam, lParam))
        return 1;
    if (live && message == DLG_NOTIFY && static_cast<int32_t>(wParam) == IDC_PAT_STEPS && lParam) {
        const HostDlgNotify* n = reinterpret_cast<const HostDlgNotify*>(lParam);
        if (n->code == NM_CLICK && n->row >= 0) {
            Tool_CpuSelect(kKeep, kKeep, n->row, 0);
            return 1;
        }
        if (n->code == NM_DBLCLK) {
            // A double-click on the line after the last step appends a step; on an existing step
            // it selects like a click, and beside the rows it does nothing.
            if (n->row == Cpu.steps.Count())
                InsertStep(n->row);
            else if (n->row >= 0)
                Tool_CpuSelect(kKeep, kKeep, n->row, 0);
            return 1;
        }
    }
    intptr_t result = 0;
    if (Tool_CommonMessage(TW_CPU_PATTERN, dlg, message, wParam, lParam, &result))
        return result;
    return 0;
}

// ---------------------------------------------------------------------------
// The step window.

void RefreshStepWindow() {
    HostDlg* dlg = ToolWnd[TW_CPU_STEP];
    const CpuStep* s = Cpu.steps.current;
    if (!dlg || !s)
        return;
    // The names are put in afresh with each refresh, so the box is emptied first to keep them from
    // piling up.
    HostDlg_ComboReset(dlg, IDC_STEP_COMMAND);
    for (const char* name : kCommandNames)
        HostDlg_ComboAdd(dlg, IDC_STEP_COMMAND, name);
    // An action outside the table selects nothing, and the stored number stays as it is.
    HostDlg_ComboSetSel(dlg, IDC_STEP_COMMAND,
                        s->action >= 0 && s->action < CPU_COMMAND_COUNT ? s->action : -1);
    Dlg_SetInt(dlg, IDC_STEP_COUNTER, s->counter);
    Dlg_SetInt(dlg, IDC_STEP_INTERRUPT, s->interruptRate);
    Dlg_SetInt(dlg, IDC_STEP_CANCEL, s->cancelRate);
    for (int32_t i = 0; i < 5; ++i)
        HostDlg_SetCheck(dlg, IDC_STEP_FLAG + i, (s->flags >> i) & 1);
    // checkTime is its own switch: 0 means off and disables the time box and the move button.
    HostDlg_SetCheck(dlg, IDC_STEP_CHECK_ON, s->checkTime != 0);
    Dlg_SetInt(dlg, IDC_STEP_CHECK_TIME, s->checkTime);
    HostDlg_Enable(dlg, IDC_STEP_CHECK_TIME, s->checkTime != 0);
    HostDlg_Enable(dlg, IDC_STEP_PICK_MOVE, s->checkTime != 0);
    // The text pointer is used within this one statement, so it stays valid even if Tool_GrpName
    // returns a temporary string.
    HostDlg_SetText(dlg, IDC_STEP_SET_NAME,
                    s->set == kNone ? "デフォルト" : Tool_GrpName(s->set).c_str());
    HostDlg_SetText(dlg, IDC_STEP_MOVE_NAME, Tool_GrpMoveName(s->set, s->move).c_str());
    FillChgList(dlg, kStepChgs);
    Lv_Select(dlg, IDC_STEP_CHGS, Cpu.stepChgs.row);
}

int StepCommand(HostDlg* dlg, int32_t id, uint32_t code) {
    CpuStep* s = Cpu.steps.current;
    if (code == CBN_SELCHANGE && id == IDC_STEP_COMMAND) {
        const int32_t sel = HostDlg_ComboGetSel(dlg, id);
        // With no selection in the combo box the step keeps its old action.
        if (sel >= 0 && sel < CPU_COMMAND_COUNT)
            s->action = sel;
        Tool_CpuSelect(kKeep, kKeep, kKeep, kKeep);
        return 1;
    }
    if (code == EN_CHANGE) {
        // Maps the box to its field; an unknown id gives null and is passed on as not handled.
        int32_t* field = id == IDC_STEP_COUNTER      ? &s->counter
                         : id == IDC_STEP_INTERRUPT  ? &s->interruptRate
                         : id == IDC_STEP_CANCEL     ? &s->cancelRate
                         : id == IDC_STEP_CHECK_TIME ? &s->checkTime
                                                     : nullptr;
        if (!field)
            return 0;
        Dlg_GetInt(dlg, id, 1, -9999, 9999, field);
        // The counter is also a column of the step list in the pattern window, so that window is
        // redrawn. The step window is left alone while the user types.
        if (id == IDC_STEP_COUNTER)
            RefreshPatternWindow();
        if (id == IDC_STEP_CHECK_TIME) {
            HostDlg_Enable(dlg, IDC_STEP_CHECK_TIME, s->checkTime != 0);
            HostDlg_Enable(dlg, IDC_STEP_PICK_MOVE, s->checkTime != 0);
        }
        return 1;
    }
    if (code != BN_CLICKED)
        return 0;
    if (id >= IDC_STEP_FLAG && id < IDC_STEP_FLAG + 5) {
        // Check 1039 is bit 2, value 4, which alone is shown as ← in the action text.
        const uint32_t bit = 1u << (id - IDC_STEP_FLAG);
        s->flags = HostDlg_GetCheck(dlg, id) ? s->flags | bit : s->flags & ~bit;
    } else if (id == IDC_STEP_CHECK_ON) {
        // Switching on stores 1, as 0 would read as off again.
        s->checkTime = HostDlg_GetCheck(dlg, id) ? 1 : 0;
    } else if (id == IDC_STEP_PICK_MOVE) {
        // The picker works on copies: ｷｬﾝｾﾙ leaves the step as it was.
        int32_t set = s->set, move = s->move;
        // The cursors are pointed again after the picker has run, and the result goes to the
        // current step rather than to s, which was taken before the dialog opened.
        if (Tool_PickMove(dlg, 2, &set, &move) == 1 && PointCursors() && Cpu.steps.current) {
            Cpu.steps.current->set = set;
            Cpu.steps.current->move = move;
        }
    } else {
        return 0;
    }
    Tool_CpuSelect(kKeep, kKeep, kKeep, kKeep);
    return 1;
}

intptr_t StepProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == DLG_INIT) {
        Tool_WindowInit(TW_CPU_STEP, dlg);
        SetupChgList(dlg, IDC_STEP_CHGS);
        // Pattern and step are kept, since this window can be opened by a selection that has just
        // set them; only the change row starts at 0.
        Tool_CpuSelect(kKeep, kKeep, kKeep, 0);
        return 1;
    }
    const bool live =
        (message == DLG_COMMAND || message == DLG_NOTIFY) && PointCursors() && Cpu.steps.current;
    // As in PatternProc, the step's own controls go first and the change list gets what they do
    // not know.
    if (live && message == DLG_COMMAND && (wParam & 0xFFFF) != DLG_IDCANCEL &&
        StepCommand(dlg, static_cast<int32_t>(wParam & 0xFFFF),
                    static_cast<uint32_t>(wParam >> 16)))
        return 1;
    if (live && ChgListMessage(dlg, kStepChgs, message, wParam, lParam))
        return 1;
    intptr_t result = 0;
    if (Tool_CommonMessage(TW_CPU_STEP, dlg, message, wParam, lParam, &result))
        return result;
    return 0;
}

// A window is taken as open from its DLG_INIT on (its slot is set there),
// so that the nested selections of the openings open nothing twice.
bool Open(int32_t slot) {
    return ToolWnd[slot] != nullptr;
}

}  // namespace

void CpuEditor_Open() {
    // Any open CPU window is closed first, so the new one runs through DLG_INIT and starts at row
    // 0. A set that is no meka leaves it closed.
    Tool_DestroyWindow(TW_CPU);
    if (Data())
        Tool_CreateWindow(TW_CPU, nullptr, CpuProc);
}

// The common end of selections and edits. Rows are stored unchecked and clamped by PointCursors,
// so callers may pass row + 1 or the row of a removed element. Tool_CpuSelect(4, kKeep, 0, 0)
// picks pattern 4 and keeps the change row as far as that pattern has as many changes. With kKeep
// in all four places it only refreshes.
void Tool_CpuSelect(int32_t pattern, int32_t patternChange, int32_t step, int32_t stepChange) {
    CpuContext& c = Cpu;
    if (pattern != kKeep)
        c.patterns.row = pattern;
    if (patternChange != kKeep)
        c.patternChgs.row = patternChange;
    if (step != kKeep)
        c.steps.row = step;
    if (stepChange != kKeep)
        c.stepChgs.row = stepChange;
    // Without a pattern neither window has anything to edit, so both are closed.
    if (!PointCursors() || !c.patterns.current) {
        Tool_DestroyWindow(TW_CPU_STEP);
        Tool_DestroyWindow(TW_CPU_PATTERN);
    } else {
        // A pattern can exist without steps; then only the step window goes and the pattern window
        // stays for adding one.
        if (!c.steps.current)
            Tool_DestroyWindow(TW_CPU_STEP);
        else if (!Open(TW_CPU_STEP))
            Tool_CreateWindow(TW_CPU_STEP, ToolWnd[TW_CPU], StepProc);
        // Asked again here because opening the step window calls this function from its DLG_INIT.
        // That inner call finds the step window open and creates the pattern window, so the outer
        // call must not create a second one.
        if (!Open(TW_CPU_PATTERN))
            Tool_CreateWindow(TW_CPU_PATTERN, ToolWnd[TW_CPU], PatternProc);
    }
    // The refreshes come last, when the windows exist and the cursors are set; a window that is
    // closed or has no record is skipped.
    RefreshCpuWindow();
    RefreshPatternWindow();
    RefreshStepWindow();
}
