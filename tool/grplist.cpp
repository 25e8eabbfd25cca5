// The move-set list and the move-set settings.
#include "tool/grplist.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/database.h"
#include "engine/mekaparams.h"
#include "engine/moveset.h"
#include "platform/host/host.h"
#include "platform/io/memory.h"
#include "tool/dlg.h"
#include "tool/frame.h"
#include "tool/sheet.h"

namespace {

// The move-set list (dialog 273).
enum : int32_t {
    IDC_GRP_INSERT = 2720,
    IDC_GRP_DELETE = 2721,
    IDC_GRP_REMEMBER = 2722,
    IDC_GRP_PASTE = 2723,
    IDC_GRP_LIST = 2724,
    IDC_GRP_TRIAL = 2725,
    IDC_GRP_LOAD_ALL = 2726,
    IDC_GRP_RELEASE_ALL = 2727,
};

// The move-set settings (dialog 268).
enum : int32_t {
    IDC_SET_BROWSE = 3,
    IDC_SET_NAME = 2555,
    IDC_SET_FILE = 1040,
    IDC_SET_HEADER = 2556,
    IDC_SET_BASE_OBJ = 2557,
    IDC_SET_KIND_NONE = 2659,  // 2659 + kind
    IDC_SET_KIND_MEKA = 2661,
    IDC_SET_SHEET = 1037,
    IDC_SET_MEKA_VOICES = 1038,
    IDC_SET_MOVE_EDIT = 1052,
    IDC_SET_CPU_EDIT = 1053,
};

// The list's row colours (0x00BBGGRR) of effect and plain move sets.
constexpr uint32_t kEffectText = 0x404080;
// In the 0x00BBGGRR order this is blue E0, green E0 and red FF, a pale red behind the dark red
// text (40, 40, 80).
constexpr uint32_t kEffectBk = 0xE0E0FF;

// Runs parallel to DbRoot.grps by row. Whoever inserts or removes a move set must shift these
// flags too, as Insert and Delete do; GrpTrial_Resize only adds or cuts at the end.
std::vector<uint8_t> trial;  // one flag per move set

// The window's clipboard: a record, a body and the row they came from.
struct GrpClipboard {
    // While this is false the body counts as not initialised: Remember runs GrpBody_Init before
    // copying into it, and Paste refuses.
    bool set = false;
    int32_t row = -1;
    GrpRecord record;
    GrpBody body;
};
GrpClipboard clipboard;

int32_t Count() {
    return DbRoot.grpCount;
}

// The cursor may stand on the extra row, so Row() can equal Count(). Check it with IsRecord before
// using it as an index.
int32_t Row() {
    return ToolSelection.grps.row;
}

// False for a negative row and for the extra row at Count(), which has no record, body or runtime
// behind it.
bool IsRecord(int32_t row) {
    return row >= 0 && row < Count();
}

// Resizes first, so that a row that passes IsRecord is also inside the vector.
void SetTrial(int32_t grp, int on) {
    GrpTrial_Resize();
    if (IsRecord(grp))
        trial[static_cast<size_t>(grp)] = on ? 1 : 0;
}

// The flag makes this one load per move set: a second call does nothing, so the single
// Grp_ReleaseResources in TrialRelease balances it.
void TrialLoad(int32_t grp) {
    if (!IsRecord(grp) || GrpTrial_Get(grp))
        return;
    Grp_LoadResources(grp, -1, -333, -333);
    SetTrial(grp, 1);
}

// Gives back only what TrialLoad took. Without the flag test, a set that is loaded for another
// reason would lose a reference it still needs.
void TrialRelease(int32_t grp) {
    if (!IsRecord(grp) || !GrpTrial_Get(grp))
        return;
    Grp_ReleaseResources(grp, -1);
    SetTrial(grp, 0);
}

// Writes one row for Lv_Refresh. The columns are number, name, file and trial mark, in the order
// in which GrpListProc inserts them.
void FillRow(HostDlg* dlg, int32_t row) {
    char text[16];
    std::snprintf(text, sizeof text, "%4d", row);
    // The extra row gets its caption and nothing else. This must return before the lines below,
    // which index the arrays with row: with 5 move sets the extra row is 5, one past the last
    // element.
    if (!IsRecord(row)) {
        Lv_SetCell(dlg, IDC_GRP_LIST, row, 1, "■新規作成");
        return;
    }
    const GrpRecord& r = DbRoot.grps[row];
    Lv_SetCell(dlg, IDC_GRP_LIST, row, 0, text);
    // strnlen stops at the end of the array, so a name that fills it without a terminator is still
    // read correctly.
    Lv_SetCell(dlg, IDC_GRP_LIST, row, 1,
               std::string(r.name, strnlen(r.name, sizeof r.name)).c_str());
    Lv_SetCell(dlg, IDC_GRP_LIST, row, 2,
               std::string(r.path, strnlen(r.path, sizeof r.path)).c_str());
    Lv_SetCell(dlg, IDC_GRP_LIST, row, 3, GrpTrial_Get(row) ? "○" : "×");
    // With no runtime array every set counts as unreferenced, so only the trial flag decides
    // whether the row is grey.
    const int32_t refs = DbRuntime.grps ? DbRuntime.grps[row].refCount : 0;
    // Grey comes first: an effect set that is not loaded is grey, and the effect colours show only
    // once it is loaded. A loaded meka set keeps the list's default colours.
    if (refs == 0 && !GrpTrial_Get(row))
        Lv_SetRowColours(dlg, IDC_GRP_LIST, row, LV_GREY_TEXT, LV_GREY_BK);
    else if (DbRoot.bodies[row].kind != GRP_KIND_MEKA)
        Lv_SetRowColours(dlg, IDC_GRP_LIST, row, kEffectText, kEffectBk);
}

// Redraws the list, then sets the selection and the trial box from the cursor. It does not move
// the cursor or touch the settings window, so the settings can call it while the user is typing.
void RefreshList() {
    HostDlg* dlg = ToolWnd[TW_GRP_LIST];
    if (!dlg)
        return;
    // One row more than there are records, for the row that creates a new set.
    Lv_Refresh(dlg, IDC_GRP_LIST, Count() + 1, [dlg](int32_t row) { FillRow(dlg, row); });
    Lv_Select(dlg, IDC_GRP_LIST, Row());
    // On the extra row the box is disabled and, as GrpTrial_Get returns 0 there, unchecked.
    HostDlg_Enable(dlg, IDC_GRP_TRIAL, IsRecord(Row()));
    HostDlg_SetCheck(dlg, IDC_GRP_TRIAL, GrpTrial_Get(Row()));
}

// Moves the cursor to row (clamped to the rows, the extra one included),
// shows it, and refreshes the list and the settings.
void SelectGrp(int32_t row) {
    // With 5 move sets, row 9 becomes 5 (the extra row) and row -3 becomes 0, so callers can pass
    // a stepped row without checking it.
    row = std::clamp(row, 0, Count());
    // The cursor moves even when the list window is closed; only the drawing below needs the
    // window.
    Tool_SetGrpRow(row);
    HostDlg* dlg = ToolWnd[TW_GRP_LIST];
    if (!dlg)
        return;
    Lv_ScrollTo(dlg, IDC_GRP_LIST, row, Count() + 1);
    RefreshList();
    // This makes the settings window anew for the new row. The list is passed as the window to
    // activate, so that the keyboard stays with it and the arrow keys go on working.
    GrpSet_Open(dlg);
}

// Puts a new set at the cursor, in front of the current one, or at the end when the cursor is on
// the extra row. The runtimes, bodies, records and trial flags are parallel arrays and must all
// gain the same row, or none of them.
void Insert() {
    const int32_t row = Row();
    // Row Count() is allowed here, unlike in Delete and Paste, because it means appending. An
    // empty table is refused.
    if (Count() < 1 || row < 0 || row > Count() || !Tool_EditAllowed("挿入"))
        return;
    // The runtime and body arrays have no count of their own. They work on local copies, so
    // DbRoot.grpCount stays as it was until Grp_Add succeeds.
    int32_t runtimes = Count(), bodies = Count();
    if (!GrpRuntime_Add(&DbRuntime.grps, &runtimes, row))
        return;
    if (!GrpBody_Add(&DbRoot.bodies, &bodies, row)) {
        // Each failure undoes the steps before it in reverse order, which keeps the arrays at
        // equal length.
        GrpRuntime_Remove(&DbRuntime.grps, &runtimes, row);
        return;
    }
    if (!Grp_Add(&DbRoot.grps, &DbRoot.grpCount, row)) {
        // Takes the local count that GrpBody_Add was given; Count() still excludes the new row at
        // this point.
        GrpBody_Remove(&DbRoot.bodies, bodies, row);
        GrpRuntime_Remove(&DbRuntime.grps, &runtimes, row);
        return;
    }
    // The vector can be shorter than the table if it was never resized, and an iterator past its
    // end would be invalid. The resize below then fills the gap with clear flags.
    if (static_cast<size_t>(row) <= trial.size())
        trial.insert(trial.begin() + row, 0);
    GrpTrial_Resize();
    // Runs once the arrays have their new order, with +1 here and -1 in Delete.
    Db_ShiftRefs(0, row, -998, +1);
    // Comes last because the arrays may have moved: until Tool_SetGrpRow runs inside it, the
    // cursors can still point at the old ones.
    SelectGrp(row);
}

void Delete() {
    const int32_t row = Row();
    if (!IsRecord(row) || !Tool_EditAllowed("削除"))
        return;
    // Must come before the removals: it finds the resources and the flag by row, and afterwards
    // that row belongs to the next set.
    TrialRelease(row);
    int32_t runtimes = Count();
    GrpRuntime_Remove(&DbRuntime.grps, &runtimes, row);
    // The body removal needs the old count, so Grp_Remove, which is handed DbRoot.grpCount itself,
    // follows it.
    GrpBody_Remove(&DbRoot.bodies, Count(), row);
    Grp_Remove(&DbRoot.grps, &DbRoot.grpCount, row);
    if (static_cast<size_t>(row) < trial.size())
        trial.erase(trial.begin() + row);
    GrpTrial_Resize();
    Db_ShiftRefs(0, row, -998, -1);
    // The cursor stays on the row, which now holds the following set. Deleting row 3 of 4 leaves 3
    // sets, so the cursor goes to row 2 and not to the extra row.
    SelectGrp(row >= Count() && Count() > 0 ? Count() - 1 : row);
}

// Copies the current set into the clipboard and steps to the next row. The copy is separate from
// the table, so later inserts and deletes do not disturb it.
void Remember() {
    const int32_t row = Row();
    if (!IsRecord(row))
        return;
    // Only an empty clipboard needs this; when set is true the body already holds an earlier copy.
    if (!clipboard.set)
        GrpBody_Init(&clipboard.body);
    Grp_Copy(&clipboard.record, &DbRoot.grps[row]);
    // A failed copy empties the clipboard completely, so Paste cannot use a record without its
    // body, and the next Remember initialises the body again.
    if (!GrpBody_Copy(&clipboard.body, &DbRoot.bodies[row])) {
        clipboard.set = false;
        GrpBody_Free(&clipboard.body);
        return;
    }
    clipboard.set = true;
    clipboard.row = row;
    SelectGrp(row + 1);
}

// The record and the body are pasted; the row keeps its own load state
// (its reference count and trial load), with zero per-move counts for the
// pasted moves, so that no two rows share one set of references.
void Paste() {
    const int32_t row = Row();
    if (!IsRecord(row) || !clipboard.set || !Tool_EditAllowed("ｺﾋﾟｰ"))
        return;
    // Read before TrialRelease clears the flag; the set is loaded again at the end only if it was
    // loaded before.
    const int trialLoaded = GrpTrial_Get(row);
    // The release has to see the old record and body, since those are what was loaded; after the
    // copies below they are gone.
    TrialRelease(row);
    Grp_Copy(&DbRoot.grps[row], &clipboard.record);
    GrpBody_Copy(&DbRoot.bodies[row], &clipboard.body);
    if (DbRuntime.grps) {
        // A copy by value, because the same element is both source and destination of
        // GrpRuntime_Copy.
        const GrpRuntime own = DbRuntime.grps[row];
        GrpRuntime_Copy(&DbRuntime.grps[row], &own, &DbRoot.bodies[row]);
    }
    if (trialLoaded)
        TrialLoad(row);
    // Stepping on lets repeated pastes fill consecutive rows. After the last record the cursor is
    // on the extra row, where Paste does nothing.
    SelectGrp(row + 1);
}

// Sets that already have a trial load are skipped by TrialLoad, so pressing the button twice takes
// no second reference.
void LoadAll() {
    for (int32_t i = 0; i < Count(); ++i)
        TrialLoad(i);
    SelectGrp(Row());
}

// Ends the trial loads only; a set that is referenced elsewhere keeps those references and may
// still show as loaded.
void ReleaseAll() {
    for (int32_t i = 0; i < Count(); ++i)
        TrialRelease(i);
    SelectGrp(Row());
}

intptr_t GrpListProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == DLG_INIT) {
        Tool_WindowInit(TW_GRP_LIST, dlg);
        Lv_Setup(dlg, IDC_GRP_LIST, LV_STYLE_GRID);
        Lv_InsertColumn(dlg, IDC_GRP_LIST, 1, 32, "No");
        Lv_InsertColumn(dlg, IDC_GRP_LIST, 0, 120, "名前");
        Lv_InsertColumn(dlg, IDC_GRP_LIST, 0, 160, "ファイル名");
        Lv_InsertColumn(dlg, IDC_GRP_LIST, 2, 48, "仮ﾛｰﾄﾞ");
        // Scrolls before filling, so the list opens at the remembered cursor row.
        Lv_ScrollTo(dlg, IDC_GRP_LIST, Row(), Count() + 1);
        RefreshList();
        return 1;
    }
    // The low word of wParam is the control id and the high word the notification code.
    if (message == DLG_COMMAND && (wParam >> 16) == BN_CLICKED) {
        switch (static_cast<int32_t>(wParam & 0xFFFF)) {
            case IDC_GRP_INSERT:
                Insert();
                return 1;
            case IDC_GRP_DELETE:
                Delete();
                return 1;
            case IDC_GRP_REMEMBER:
                Remember();
                return 1;
            case IDC_GRP_PASTE:
                Paste();
                return 1;
            case IDC_GRP_TRIAL:
                if (HostDlg_GetCheck(dlg, IDC_GRP_TRIAL))
                    TrialLoad(Row());
                else
                    TrialRelease(Row());
                // Selects the same row again, which redraws its mark and colours after the load or
                // release.
                SelectGrp(Row());
                return 1;
            case IDC_GRP_LOAD_ALL:
                LoadAll();
                return 1;
            case IDC_GRP_RELEASE_ALL:
                ReleaseAll();
                return 1;
            default:
                break;
        }
    }
    if (message == DLG_NOTIFY && static_cast<int32_t>(wParam) == IDC_GRP_LIST && lParam) {
        const HostDlgNotify* n = reinterpret_cast<const HostDlgNotify*>(lParam);
        switch (n->code) {
            case NM_CLICK:
                // A click beside the rows gives a negative row; it counts as handled but leaves
                // the cursor alone.
                if (n->row >= 0)
                    SelectGrp(n->row);
                return 1;
            case NM_DBLCLK:
                if (n->row == Count()) {
                    // Insert works at Row(), not at n->row, so it relies on the cursor being on
                    // the extra row already, as a preceding NM_CLICK leaves it.
                    Insert();
                } else if (IsRecord(n->row)) {
                    // Sets the cursor without SelectGrp, which would rebuild the settings window
                    // just before Tool_OpenMoveEditor destroys all the tool windows.
                    Tool_SetGrpRow(n->row);
                    TrialLoad(n->row);
                    Tool_OpenMoveEditor(n->row);  // this window is gone afterwards
                }
                return 1;
            case LVN_KEYDOWN: {
                const int32_t page = HostDlg_LvRowsPerPage(dlg, IDC_GRP_LIST);
                // Left and right move by a page, up and down by one row, and other keys by 0.
                // SelectGrp clamps the sum: from row 3 with 20 rows a page, left gives -17 and so
                // row 0.
                const int32_t step = n->key == VK_LEFT    ? -page
                                     : n->key == VK_RIGHT ? page
                                     : n->key == VK_UP    ? -1
                                     : n->key == VK_DOWN  ? 1
                                                          : 0;
                SelectGrp(Row() + step);
                return 1;
            }
            default:
                break;
        }
    }
    intptr_t result = 0;
    if (Tool_CommonMessage(TW_GRP_LIST, dlg, message, wParam, lParam, &result))
        return result;
    return 0;
}

// ---------------------------------------------------------------------------
// Settings.

void RefreshSettings(HostDlg* dlg) {
    // Both are null on the extra row; the fields are then emptied and disabled and no kind is
    // checked.
    GrpRecord* r = ToolSelection.grps.current;
    GrpBody* body = ToolSelection.bodies.current;
    const bool record = r && body;
    for (int32_t id : {IDC_SET_NAME, IDC_SET_HEADER, IDC_SET_BASE_OBJ})
        HostDlg_Enable(dlg, id, record);
    // The file name can be edited only once there is one; an empty path is first filled through
    // the browse button.
    HostDlg_Enable(dlg, IDC_SET_FILE, record && r->path[0] != '\0');
    if (record) {
        Dlg_SetField(dlg, IDC_SET_NAME, r->name, sizeof r->name);
        Dlg_SetField(dlg, IDC_SET_FILE, r->path, sizeof r->path);
        Dlg_SetField(dlg, IDC_SET_HEADER, r->header, sizeof r->header);
        Dlg_SetInt(dlg, IDC_SET_BASE_OBJ, r->baseObj);
    } else {
        for (int32_t id : {IDC_SET_NAME, IDC_SET_FILE, IDC_SET_HEADER, IDC_SET_BASE_OBJ})
            HostDlg_SetText(dlg, id, "");
    }
    for (int32_t id = IDC_SET_KIND_NONE; id <= IDC_SET_KIND_MEKA; ++id)
        HostDlg_SetCheck(dlg, id, record && body->kind == id - IDC_SET_KIND_NONE);
    HostDlg_SetCheck(dlg, IDC_SET_SHEET, ToolLayout.flags[TW_SHEET] != 0);
    HostDlg_SetCheck(dlg, IDC_SET_MEKA_VOICES, ToolLayout.flags[TW_MEKA_VOICES] != 0);
    // A kind-2 body read without parameters is no meka to the tool.
    HostDlg_Enable(dlg, IDC_SET_CPU_EDIT,
                   record && body->kind == GRP_KIND_MEKA && body->params != nullptr);
}

// Changes the kind of the current body after a question, since the meka parameters of the old kind
// are thrown away. Parameters exist only for kind 2, so they are freed on leaving it and made new
// on entering it.
void ChangeKind(HostDlg* dlg, uint8_t kind) {
    GrpBody* body = ToolSelection.bodies.current;
    if (!body || body->kind == kind) {
        RefreshSettings(dlg);
        return;
    }
    if (HostDlg_MessageBox(dlg, "現在のデータは失われますがよろしいですか？",
                           "ちょ、ちょっと待って", MB_YESNO) != IDYES) {
        // The click has already moved the radio button; refreshing puts it back on the kind the
        // body still has.
        RefreshSettings(dlg);
        return;
    }
    body->kind = kind;
    if (body->params) {
        // First what the parameters hold, then the block itself; the other way round would read
        // freed memory.
        MekaParams_Free(body->params);
        Mem_Free(&body->params);
    }
    if (kind == GRP_KIND_MEKA) {
        body->params = static_cast<MekaParams*>(Mem_Alloc(sizeof(MekaParams)));
        // If the allocation fails the kind is still meka but params stays null, and
        // RefreshSettings then leaves the CPU button disabled.
        if (body->params) {
            std::memset(body->params, 0, sizeof(MekaParams));
            MekaParams_Init(body->params);
        }
    }
    // The meka windows follow the new kind: open over a new block, closed
    // for a body that has none any more.
    Sheet_Open(dlg);
    if (Tool_IsOpen(TW_MEKA_VOICES) || ToolLayout.flags[TW_MEKA_VOICES])
        MekaVoices_Open(dlg);
    RefreshSettings(dlg);
    RefreshList();
}

intptr_t GrpSetProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == DLG_INIT) {
        Tool_WindowInit(TW_GRP_SET, dlg);
        RefreshSettings(dlg);
        return 1;
    }
    if (message == DLG_COMMAND) {
        const int32_t id = static_cast<int32_t>(wParam & 0xFFFF);
        const uint32_t code = static_cast<uint32_t>(wParam >> 16);
        GrpRecord* r = ToolSelection.grps.current;
        GrpBody* body = ToolSelection.bodies.current;
        // Typing goes straight into the record with each change; there is no OK step. On the extra
        // row r is null and changes are ignored.
        if (code == EN_CHANGE && r) {
            switch (id) {
                case IDC_SET_NAME:
                    Dlg_GetField(dlg, id, r->name, sizeof r->name);
                    break;
                case IDC_SET_FILE:
                    Dlg_GetField(dlg, id, r->path, sizeof r->path);
                    break;
                case IDC_SET_HEADER:
                    Dlg_GetField(dlg, id, r->header, sizeof r->header);
                    break;
                case IDC_SET_BASE_OBJ:
                    Dlg_GetInt(dlg, id, 1, -32768, 32767, &r->baseObj);
                    break;
                default:
                    return 0;
            }
            // Shows the new name or path in the list at once. SelectGrp would not do here: it
            // destroys and remakes this window while the user is typing in it.
            RefreshList();
            return 1;
        }
        if (code == BN_CLICKED) {
            switch (id) {
                case IDC_SET_BROWSE:
                    if (r && Dlg_Browse(dlg, r->path, sizeof r->path, "技 Files(*.wa2)", "*.wa2",
                                        "Dat\\*.wa2", false)) {
                        // Also enables the file field, which was disabled while the path was
                        // empty.
                        RefreshSettings(dlg);
                        RefreshList();
                    }
                    return 1;
                case IDC_SET_KIND_NONE:
                case IDC_SET_KIND_NONE + 1:
                case IDC_SET_KIND_MEKA:
                    if (HostDlg_GetCheck(dlg, id) && body)
                        ChangeKind(dlg, static_cast<uint8_t>(id - IDC_SET_KIND_NONE));
                    else
                        RefreshSettings(dlg);  // the extra row: the radios stay as shown
                    return 1;
                case IDC_SET_SHEET:
                    // The flag is stored as well as acted on, because GrpSet_Open reads it to
                    // bring the sheet back each time the selection changes.
                    ToolLayout.flags[TW_SHEET] = HostDlg_GetCheck(dlg, id) ? 1 : 0;
                    if (ToolLayout.flags[TW_SHEET])
                        Sheet_Open(dlg);
                    else
                        Tool_DestroyWindow(TW_SHEET);
                    return 1;
                case IDC_SET_MEKA_VOICES:
                    ToolLayout.flags[TW_MEKA_VOICES] = HostDlg_GetCheck(dlg, id) ? 1 : 0;
                    if (ToolLayout.flags[TW_MEKA_VOICES])
                        MekaVoices_Open(dlg);
                    else
                        Tool_DestroyWindow(TW_MEKA_VOICES);
                    return 1;
                case IDC_SET_MOVE_EDIT:
                    if (body)
                        Tool_OpenMoveEditor(Row());  // this window is gone afterwards
                    return 1;
                case IDC_SET_CPU_EDIT:
                    if (body && body->kind == GRP_KIND_MEKA && body->params)
                        Tool_OpenCpuEditor(Row());
                    return 1;
                default:
                    break;
            }
        }
    }
    intptr_t result = 0;
    if (Tool_CommonMessage(TW_GRP_SET, dlg, message, wParam, lParam, &result))
        return result;
    return 0;
}

}  // namespace

void GrpList_Open() {
    Tool_CreateWindow(TW_GRP_LIST, nullptr, GrpListProc);
}

// Runs on each selection change, so the settings window is always new and fills itself from the
// cursors in DLG_INIT. It needs the list window as owner and does nothing without it.
void GrpSet_Open(HostDlg* activate) {
    HostDlg* owner = ToolWnd[TW_GRP_LIST];
    if (!owner)
        return;
    HostDlg* settings = Tool_CreateWindow(TW_GRP_SET, owner, GrpSetProc);
    if (ToolLayout.flags[TW_SHEET])
        Sheet_Open(settings);
    if (ToolLayout.flags[TW_MEKA_VOICES])
        MekaVoices_Open(settings);
    // Done last, as the windows made above may have taken the activation. The check covers a
    // window that was itself destroyed when the settings were remade.
    if (activate && HostDlg_IsOpen(activate))
        HostDlg_Activate(activate);
}

void GrpTrial_Resize() {
    // The max keeps a negative count from turning into a huge size_t.
    trial.resize(static_cast<size_t>(std::max(DbRoot.grpCount, 0)), 0);  // new sets: clear
}

// Accepts rows outside the vector and returns 0 for them, so callers can pass the extra row.
int GrpTrial_Get(int32_t grp) {
    return grp >= 0 && static_cast<size_t>(grp) < trial.size() && trial[static_cast<size_t>(grp)];
}
