// The sprite-file list.
#include "tool/objlist.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/database.h"
#include "platform/host/host_dialog.h"
#include "tool/dlg.h"
#include "tool/frame.h"
#include "tool/toolrefs.h"

namespace {

// Lists the sprite files of the database with an extra row for a new one, and lets the user
// insert, delete, copy, browse for and trial-load them. A row index is shared by the record in
// DbRoot.objs, its runtime entry in DbRuntime.objs, the tool's trial state and the references held
// elsewhere in the database. Insert and Delete therefore have to change all four together. The
// operations take their row from ToolSelection.objs and finish in SelectObj, which clamps that
// cursor and redraws the list.
enum : int32_t {
    IDC_OBJ_LIST = 2554,
    IDC_OBJ_INSERT = 2556,
    IDC_OBJ_DELETE = 2557,
    IDC_OBJ_REMEMBER = 2558,
    IDC_OBJ_PASTE = 2559,
    IDC_OBJ_TRIAL = 1037,
    IDC_OBJ_LOAD_ALL = 2560,
    IDC_OBJ_RELEASE_ALL = 2561,
};

// record holds something to paste only once set is true; Paste does nothing before that.
struct ObjClipboard {
    bool set = false;
    int32_t row = -1;
    ObjRecord record{};
};
ObjClipboard clipboard;

int32_t Count() {
    return DbRoot.objCount;
}

int32_t Row() {
    return ToolSelection.objs.row;
}

// Also requires both arrays to exist, so a caller that passes this test may index DbRoot.objs and
// DbRuntime.objs alike. The extra row, equal to Count(), is not a record.
bool IsRecord(int32_t row) {
    return row >= 0 && row < Count() && DbRoot.objs && DbRuntime.objs;
}

void FillRow(HostDlg* dlg, int32_t row) {
    if (!IsRecord(row)) {
        Lv_SetCell(dlg, IDC_OBJ_LIST, row, 1, "■新規作成");
        return;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%4d", row);
    const ObjRecord& r = DbRoot.objs[row];
    const int trial = ToolRefs_Trial(TOOLREF_OBJ, 0, row);
    Lv_SetCell(dlg, IDC_OBJ_LIST, row, 0, text);
    // The path may fill its array without a terminator, so a bounded, terminated copy is handed to
    // the list.
    Lv_SetCell(dlg, IDC_OBJ_LIST, row, 1,
               std::string(r.path, strnlen(r.path, sizeof r.path)).c_str());
    Lv_SetCell(dlg, IDC_OBJ_LIST, row, 2, trial ? "○" : "×");
    // Grey marks a file that has no references and no trial load by the tool.
    if (DbRuntime.objs[row].refCount == 0 && !trial)
        Lv_SetRowColours(dlg, IDC_OBJ_LIST, row, LV_GREY_TEXT, LV_GREY_BK);
}

void RefreshList() {
    HostDlg* dlg = ToolWnd[TW_OBJ_LIST];
    if (!dlg)
        return;
    Lv_Refresh(dlg, IDC_OBJ_LIST, Count() + 1, [dlg](int32_t row) { FillRow(dlg, row); });
    Lv_Select(dlg, IDC_OBJ_LIST, Row());
    // The extra row has no file to load, so the trial box is disabled there.
    HostDlg_Enable(dlg, IDC_OBJ_TRIAL, IsRecord(Row()));
    HostDlg_SetCheck(dlg, IDC_OBJ_TRIAL, ToolRefs_Trial(TOOLREF_OBJ, 0, Row()));
}

// Moves the cursor to row (clamped to the rows, the extra one included)
// and shows it.
void SelectObj(int32_t row) {
    ToolSelection.objs.Point(&DbRoot.objCount, &DbRoot.objs);
    // With 5 records, a request for row 9 ends on 5, the extra row, and -3 ends on 0. Callers can
    // thus pass row + 1 or a page step unchecked. The cursor moves even while the window is
    // closed.
    ToolSelection.objs.Set(std::clamp(row, 0, Count()));
    HostDlg* dlg = ToolWnd[TW_OBJ_LIST];
    if (!dlg)
        return;
    Lv_ScrollTo(dlg, IDC_OBJ_LIST, Row(), Count() + 1);
    RefreshList();
}

// A new row needs a record to stand beside: an empty list takes none.
void Insert() {
    const int32_t row = Row();
    if (Count() <= 0 || row < 0 || row > Count() || !Tool_EditAllowed("挿入"))
        return;
    // The runtime array is resized through a local count, so that DbRoot.objCount stays as it was
    // until Obj_Add changes it.
    int32_t runtimes = Count();
    if (!ObjRuntime_Add(&DbRuntime.objs, &runtimes, row))
        return;
    if (!Obj_Add(&DbRoot.objs, &DbRoot.objCount, row)) {
        // Takes the new runtime entry out again; otherwise the runtime entries from this row on
        // would stand one place off their records.
        ObjRuntime_Remove(&DbRuntime.objs, &runtimes, row);
        return;
    }
    ToolRefs_Shift(TOOLREF_OBJ, 0, row, +1);
    Db_ShiftRefs(2, row, -998, +1);
    SelectObj(row);
}

// The tool's own trial load is given back before the record goes, so its
// sprite file does not stay loaded without an owner.
void Delete() {
    const int32_t row = Row();
    if (!IsRecord(row) || !Tool_EditAllowed("削除"))
        return;
    ToolRefs_SetTrial(TOOLREF_OBJ, 0, row, 0);
    // The count has to be taken before Obj_Remove lowers the shared one.
    int32_t runtimes = Count();
    ObjRuntime_Remove(&DbRuntime.objs, &runtimes, row);
    Obj_Remove(&DbRoot.objs, &DbRoot.objCount, row);
    ToolRefs_Shift(TOOLREF_OBJ, 0, row, -1);
    Db_ShiftRefs(2, row, -998, -1);
    // Count() is already the reduced one here: deleting row 4 of 5 selects row 3, while deleting
    // the only record leaves row 0, now the extra row.
    SelectObj(row >= Count() && Count() > 0 ? Count() - 1 : row);
}

void Remember() {
    const int32_t row = Row();
    if (!IsRecord(row))
        return;
    Obj_Copy(&clipboard.record, &DbRoot.objs[row]);
    clipboard.set = true;
    clipboard.row = row;
    // Steps to the next row, ready for pasting; from the last record this lands on the extra row,
    // where Paste does nothing.
    SelectObj(row + 1);
}

// The path is pasted with the remembered row's names. A row that somebody
// still has loaded keeps its runtime (its slot and reference counts):
// zeroing it would lose the loaded file under its users. The tool's trial
// load is taken again on the pasted file.
void Paste() {
    const int32_t row = Row();
    if (!IsRecord(row) || !clipboard.set || !Tool_EditAllowed("ｺﾋﾟｰ"))
        return;
    const int trial = ToolRefs_Trial(TOOLREF_OBJ, 0, row);
    ToolRefs_SetTrial(TOOLREF_OBJ, 0, row, 0);
    Obj_Copy(&DbRoot.objs[row], &clipboard.record);
    // The reference count is read after the tool's trial load was given back, so the tool's own
    // hold does not make the row look in use.
    if (IsRecord(clipboard.row) && DbRuntime.objs[row].refCount == 0)
        ObjRuntime_Copy(&DbRuntime.objs[row], &DbRuntime.objs[clipboard.row]);
    ToolRefs_SetTrial(TOOLREF_OBJ, 0, row, trial);
    SelectObj(row + 1);
}

// row is indexed unchecked, so the caller must have tested IsRecord. The chosen path is written
// straight into the record, and the list is redrawn only if a file was picked.
void Browse(HostDlg* dlg, int32_t row) {
    ObjRecord& r = DbRoot.objs[row];
    if (Dlg_Browse(dlg, r.path, sizeof r.path, "スプライト Files(*.spr)", "*.spr", "Bmp\\*.spr",
                   false))
        SelectObj(row);
}

intptr_t ObjListProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == DLG_INIT) {
        // Must come first: RefreshList finds the window through its ToolWnd slot and does nothing
        // while that is empty.
        Tool_WindowInit(TW_OBJ_LIST, dlg);
        Lv_Setup(dlg, IDC_OBJ_LIST, LV_STYLE_GRID);
        Lv_InsertColumn(dlg, IDC_OBJ_LIST, 1, 32, "No");
        Lv_InsertColumn(dlg, IDC_OBJ_LIST, 0, 160, "ファイル名");
        Lv_InsertColumn(dlg, IDC_OBJ_LIST, 2, 48, "仮ﾛｰﾄﾞ");
        Lv_ScrollTo(dlg, IDC_OBJ_LIST, Row(), Count() + 1);
        RefreshList();
        return 1;
    }
    if (message == DLG_COMMAND && (wParam >> 16) == BN_CLICKED) {
        switch (static_cast<int32_t>(wParam & 0xFFFF)) {
            case IDC_OBJ_INSERT:
                Insert();
                return 1;
            case IDC_OBJ_DELETE:
                Delete();
                return 1;
            case IDC_OBJ_REMEMBER:
                Remember();
                return 1;
            case IDC_OBJ_PASTE:
                Paste();
                return 1;
            case IDC_OBJ_TRIAL:
                ToolRefs_SetTrial(TOOLREF_OBJ, 0, Row(), HostDlg_GetCheck(dlg, IDC_OBJ_TRIAL));
                // Reselecting the same row redraws its trial mark and its colour.
                SelectObj(Row());
                return 1;
            case IDC_OBJ_LOAD_ALL:
            case IDC_OBJ_RELEASE_ALL:
                ToolRefs_SetTrialAll(TOOLREF_OBJ, 0, (wParam & 0xFFFF) == IDC_OBJ_LOAD_ALL ? 1 : 0);
                SelectObj(Row());
                return 1;
            default:
                break;
        }
    }
    if (message == DLG_NOTIFY && static_cast<int32_t>(wParam) == IDC_OBJ_LIST && lParam) {
        const HostDlgNotify* n = reinterpret_cast<const HostDlgNotify*>(lParam);
        switch (n->code) {
            case NM_CLICK:
                // A click outside the rows reports a negative row and leaves the cursor alone.
                if (n->row >= 0)
                    SelectObj(n->row);
                return 1;
            case NM_DBLCLK:
                // The cursor must move before Insert is called, because Insert works at the cursor
                // and not at the clicked row.
                if (n->row >= 0)
                    SelectObj(n->row);
                if (n->row == Count())
                    Insert();
                else if (IsRecord(n->row))
                    Browse(dlg, n->row);
                return 1;
            case LVN_KEYDOWN: {
                const int32_t page = HostDlg_LvRowsPerPage(dlg, IDC_OBJ_LIST);
                // Left and right move by a page, up and down by one row. With 10 rows per page,
                // left from row 3 asks for -7 and SelectObj makes it 0. Other keys give step 0 and
                // only redraw.
                const int32_t step = n->key == VK_LEFT    ? -page
                                     : n->key == VK_RIGHT ? page
                                     : n->key == VK_UP    ? -1
                                     : n->key == VK_DOWN  ? 1
                                                          : 0;
                SelectObj(Row() + step);
                return 1;
            }
            default:
                break;
        }
    }
    intptr_t result = 0;
    if (Tool_CommonMessage(TW_OBJ_LIST, dlg, message, wParam, lParam, &result))
        return result;
    return 0;
}

}  // namespace

void ObjList_Open() {
    ToolSelection.objs.Point(&DbRoot.objCount, &DbRoot.objs);
    // The records may have become fewer since the cursor was last set, and DLG_INIT scrolls to
    // Row() without clamping it.
    ToolSelection.objs.Set(std::clamp(Row(), 0, Count()));
    Tool_CreateWindow(TW_OBJ_LIST, nullptr, ObjListProc);
}
