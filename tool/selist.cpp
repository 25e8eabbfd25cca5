// The sound-effect list and settings.
#include "tool/selist.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/database.h"
#include "engine/se.h"
#include "platform/host/host_dialog.h"
#include "tool/dlg.h"
#include "tool/frame.h"
#include "tool/toolrefs.h"

namespace {

// The list (dialog 275).
enum : int32_t {
    IDC_SE_LIST = 2728,
    IDC_SE_INSERT = 2729,
    IDC_SE_DELETE = 2730,
    IDC_SE_REMEMBER = 2731,
    IDC_SE_PASTE = 2732,
    IDC_SE_TRIAL = 2733,
    IDC_SE_LOAD_ALL = 2734,
    IDC_SE_RELEASE_ALL = 2735,
};

// The settings (dialog 276).
enum : int32_t {
    IDC_SET_NAME = 2736,
    IDC_SET_FILE = 2737,
    IDC_SET_BROWSE = 2738,
    IDC_SET_HEADER = 2800,
};

// Holds a copy of the record, so it stays usable after the source row is changed or deleted. Until
// the first 記憶, set is false and Paste does nothing.
struct SeClipboard {
    bool set = false;
    int32_t row = -1;
    SeRecord record{};
};
SeClipboard clipboard;

int32_t Count() {
    return SeDb.count;
}

// The cursor may equal Count(), which is the extra row for a new entry, so it must pass IsRecord
// before it is used as an index.
int32_t Row() {
    return ToolSelection.ses.row;
}

bool IsRecord(int32_t row) {
    return row >= 0 && row < Count() && SeDb.records;
}

// The fields are fixed arrays that may be filled to the last byte without a terminator, so the
// length is bounded by the field size.
std::string Text(const char* field, size_t size) {
    return std::string(field, strnlen(field, size));
}

// Fills one list row. The row just past the last record shows the entry for creating a new sound
// and has no number, files or trial mark.
void FillRow(HostDlg* dlg, int32_t row) {
    if (!IsRecord(row)) {
        Lv_SetCell(dlg, IDC_SE_LIST, row, 1, "■新規作成");
        return;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%4d", row);
    const SeRecord& r = SeDb.records[row];
    const int trial = ToolRefs_Trial(TOOLREF_SE, 0, row);
    Lv_SetCell(dlg, IDC_SE_LIST, row, 0, text);
    Lv_SetCell(dlg, IDC_SE_LIST, row, 1, Text(r.name, sizeof r.name).c_str());
    Lv_SetCell(dlg, IDC_SE_LIST, row, 2, Text(r.file, sizeof r.file).c_str());
    Lv_SetCell(dlg, IDC_SE_LIST, row, 3, trial ? "○" : "×");
    // slots runs parallel to records, one per row, and may be absent, which counts as no loads.
    const int32_t refs = SeDb.slots ? SeDb.slots[row].loadCount : 0;
    // Grey marks a sound that nothing has loaded: no load count and no trial load.
    if (refs == 0 && !trial)
        Lv_SetRowColours(dlg, IDC_SE_LIST, row, LV_GREY_TEXT, LV_GREY_BK);
}

void RefreshList() {
    HostDlg* dlg = ToolWnd[TW_SE_LIST];
    if (!dlg)
        return;
    // One row more than there are records, for the new-entry row.
    Lv_Refresh(dlg, IDC_SE_LIST, Count() + 1, [dlg](int32_t row) { FillRow(dlg, row); });
    Lv_Select(dlg, IDC_SE_LIST, Row());
    // The trial box makes sense for a record alone, so it is disabled on the extra row.
    HostDlg_Enable(dlg, IDC_SE_TRIAL, IsRecord(Row()));
    HostDlg_SetCheck(dlg, IDC_SE_TRIAL, ToolRefs_Trial(TOOLREF_SE, 0, Row()));
}

void OpenSettings();

// Moves the cursor to row (clamped to the rows, the extra one included),
// shows it and makes the settings window anew over it.
void SelectSe(int32_t row) {
    // Insert and Delete hand out the address of SeDb.records to be changed, so the cursor is
    // pointed at the database again before it is set. The settings window works through
    // ses.current and depends on this.
    ToolSelection.ses.Point(&SeDb.count, &SeDb.records);
    // Callers may overshoot: from row 2 a page of 10 upwards asks for -8 and lands on 0.
    ToolSelection.ses.Set(std::clamp(row, 0, Count()));
    // With the list closed the cursor has still moved; there is just nothing to redraw.
    HostDlg* dlg = ToolWnd[TW_SE_LIST];
    if (!dlg)
        return;
    Lv_ScrollTo(dlg, IDC_SE_LIST, Row(), Count() + 1);
    RefreshList();
    OpenSettings();
}

// Inserts at the cursor, which on the extra row means appending. Slots and records must stay
// equally long, so the slot is added first and taken back if the record cannot be added.
void Insert() {
    const int32_t row = Row();
    if (row < 0 || row > Count() || !Tool_EditAllowed("挿入"))
        return;
    if (!SeSlot_Add(&SeDb.slots, Count(), row))
        return;
    if (!Se_Add(&SeDb.records, &SeDb.count, row)) {
        // The slot array is already one longer than the count, which still has its old value after
        // the failure, hence Count() + 1.
        SeSlot_Remove(&SeDb.slots, Count() + 1, row);
        return;
    }
    // Trial marks and references go by row number. They are shifted once both arrays have grown,
    // as otherwise they would name the neighbouring sound.
    ToolRefs_Shift(TOOLREF_SE, 0, row, +1);
    Db_ShiftRefs(3, row, -998, +1);
    SelectSe(row);
}

void Delete() {
    const int32_t row = Row();
    if (!IsRecord(row) || !Tool_EditAllowed("削除"))
        return;
    // The slot goes first, while Count() is still the length of the slot array; Se_Remove then
    // lowers the count.
    SeSlot_Remove(&SeDb.slots, Count(), row);
    Se_Remove(&SeDb.records, &SeDb.count, row);
    ToolRefs_Shift(TOOLREF_SE, 0, row, -1);
    Db_ShiftRefs(3, row, -998, -1);
    // Stays on the same index, now the following record. After deleting row 4 of 5, the count is 4
    // and the cursor goes to 3 rather than to the extra row; with no records left it rests on row
    // 0.
    SelectSe(row >= Count() && Count() > 0 ? Count() - 1 : row);
}

// Needs no Tool_EditAllowed, because the database is not altered. The cursor then steps on one
// row, from the last record to the extra row.
void Remember() {
    const int32_t row = Row();
    if (!IsRecord(row))
        return;
    Se_Copy(&clipboard.record, &SeDb.records[row]);
    clipboard.set = true;
    clipboard.row = row;
    SelectSe(row + 1);
}

// The record is pasted; the row keeps its own slot (the loads its users
// took on it): a shared sound buffer would be deleted under the other
// row. A trial load is taken again on the pasted file.
void Paste() {
    const int32_t row = Row();
    if (!IsRecord(row) || !clipboard.set || !Tool_EditAllowed("ｺﾋﾟｰ"))
        return;
    const int trial = ToolRefs_Trial(TOOLREF_SE, 0, row);
    // The trial is dropped while the record still names the old file; after the copy that name is
    // gone.
    ToolRefs_SetTrial(TOOLREF_SE, 0, row, 0);
    Se_Copy(&SeDb.records[row], &clipboard.record);
    ToolRefs_SetTrial(TOOLREF_SE, 0, row, trial);
    // Stepping on lets repeated ｺﾋﾟｰ fill consecutive rows.
    SelectSe(row + 1);
}

intptr_t SeListProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == DLG_INIT) {
        Tool_WindowInit(TW_SE_LIST, dlg);
        Lv_Setup(dlg, IDC_SE_LIST, LV_STYLE_GRID);
        // The four columns are cells 0 to 3 of FillRow and must keep that order.
        Lv_InsertColumn(dlg, IDC_SE_LIST, 1, 32, "No");
        Lv_InsertColumn(dlg, IDC_SE_LIST, 0, 112, "ＳＥ名");
        Lv_InsertColumn(dlg, IDC_SE_LIST, 0, 112, "ファイル名");
        Lv_InsertColumn(dlg, IDC_SE_LIST, 2, 48, "仮ﾛｰﾄﾞ");
        Lv_ScrollTo(dlg, IDC_SE_LIST, Row(), Count() + 1);
        RefreshList();
        return 1;
    }
    if (message == DLG_COMMAND && (wParam >> 16) == BN_CLICKED) {
        switch (static_cast<int32_t>(wParam & 0xFFFF)) {
            case IDC_SE_INSERT:
                Insert();
                return 1;
            case IDC_SE_DELETE:
                Delete();
                return 1;
            case IDC_SE_REMEMBER:
                Remember();
                return 1;
            case IDC_SE_PASTE:
                Paste();
                return 1;
            case IDC_SE_TRIAL:
                // Passes on the state the box has after the click; SelectSe then redraws the row's
                // mark and colour.
                ToolRefs_SetTrial(TOOLREF_SE, 0, Row(), HostDlg_GetCheck(dlg, IDC_SE_TRIAL));
                SelectSe(Row());
                return 1;
            case IDC_SE_LOAD_ALL:
            case IDC_SE_RELEASE_ALL:
                ToolRefs_SetTrialAll(TOOLREF_SE, 0, (wParam & 0xFFFF) == IDC_SE_LOAD_ALL ? 1 : 0);
                SelectSe(Row());
                return 1;
            default:
                break;
        }
    }
    if (message == DLG_NOTIFY && static_cast<int32_t>(wParam) == IDC_SE_LIST && lParam) {
        const HostDlgNotify* n = reinterpret_cast<const HostDlgNotify*>(lParam);
        switch (n->code) {
            case NM_CLICK:
                if (n->row >= 0)
                    SelectSe(n->row);
                return 1;
            case NM_DBLCLK:
                // Insert works at the cursor, not at n->row, so it relies on the cursor already
                // being on the extra row, where the NM_CLICK case puts it.
                if (n->row == Count())
                    Insert();
                else if (IsRecord(n->row))
                    Tool_PlaySeFile(SeDb.records[n->row].file, sizeof SeDb.records[n->row].file);
                return 1;
            case LVN_KEYDOWN: {
                // Left and right move by a visible page, up and down by one row. With 10 rows per
                // page, left from row 25 goes to 15. Another key gives step 0 and selects the same
                // row again. SelectSe clamps the result.
                const int32_t page = HostDlg_LvRowsPerPage(dlg, IDC_SE_LIST);
                const int32_t step = n->key == VK_LEFT    ? -page
                                     : n->key == VK_RIGHT ? page
                                     : n->key == VK_UP    ? -1
                                     : n->key == VK_DOWN  ? 1
                                                          : 0;
                SelectSe(Row() + step);
                return 1;
            }
            default:
                break;
        }
    }
    intptr_t result = 0;
    if (Tool_CommonMessage(TW_SE_LIST, dlg, message, wParam, lParam, &result))
        return result;
    return 0;
}

// ---------------------------------------------------------------------------
// Settings.

void RefreshSettings(HostDlg* dlg) {
    // Null when the cursor is on no record, as on the extra row; the fields are then emptied and
    // disabled.
    SeRecord* r = ToolSelection.ses.current;
    HostDlg_Enable(dlg, IDC_SET_NAME, r != nullptr);
    HostDlg_Enable(dlg, IDC_SET_HEADER, r != nullptr);
    // The file field can be edited once there is a file name; the first one comes from the browse
    // button.
    HostDlg_Enable(dlg, IDC_SET_FILE, r && r->file[0] != '\0');
    if (r) {
        Dlg_SetField(dlg, IDC_SET_NAME, r->name, sizeof r->name);
        Dlg_SetField(dlg, IDC_SET_FILE, r->file, sizeof r->file);
        Dlg_SetField(dlg, IDC_SET_HEADER, r->header, sizeof r->header);
    } else {
        for (int32_t id : {IDC_SET_NAME, IDC_SET_FILE, IDC_SET_HEADER})
            HostDlg_SetText(dlg, id, "");
    }
}

intptr_t SeSetProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == DLG_INIT) {
        Tool_WindowInit(TW_SE_SET, dlg);
        RefreshSettings(dlg);
        return 1;
    }
    if (message == DLG_COMMAND) {
        const int32_t id = static_cast<int32_t>(wParam & 0xFFFF);
        const uint32_t code = static_cast<uint32_t>(wParam >> 16);
        SeRecord* r = ToolSelection.ses.current;
        // Edits go straight into the selected record, each bounded by its field's size. Without a
        // record the change is ignored, which also covers text set by RefreshSettings when it
        // empties the fields.
        if (code == EN_CHANGE && r) {
            // The list shows the change when it is refreshed next.
            switch (id) {
                case IDC_SET_NAME:
                    Dlg_GetField(dlg, id, r->name, sizeof r->name);
                    return 1;
                case IDC_SET_FILE:
                    Dlg_GetField(dlg, id, r->file, sizeof r->file);
                    return 1;
                case IDC_SET_HEADER:
                    Dlg_GetField(dlg, id, r->header, sizeof r->header);
                    return 1;
                default:
                    return 0;
            }
        }
        if (code == BN_CLICKED && id == IDC_SET_BROWSE) {
            // The dialog writes the chosen name into the record. On success the sound is played
            // and the fields are refreshed, which also enables the file field if it was empty
            // before.
            if (r && Dlg_Browse(dlg, r->file, sizeof r->file, "Wav Files(*.wav)", "*.wav",
                                "Se\\*.wav", true)) {
                Tool_PlaySeFile(r->file, sizeof r->file);
                RefreshSettings(dlg);
            }
            return 1;
        }
    }
    intptr_t result = 0;
    if (Tool_CommonMessage(TW_SE_SET, dlg, message, wParam, lParam, &result))
        return result;
    return 0;
}

// The new window reads ses.current in its DLG_INIT, so the cursor must be set before this call.
void OpenSettings() {
    Tool_CreateWindow(TW_SE_SET, ToolWnd[TW_SE_LIST], SeSetProc);
}

}  // namespace

// The cursor is set before either window exists, since both read it while initialising, and
// clamped because the count may have changed since it was last set. The list comes first, as
// OpenSettings passes its window on.
void SeList_Open() {
    ToolSelection.ses.Point(&SeDb.count, &SeDb.records);
    ToolSelection.ses.Set(std::clamp(Row(), 0, Count()));
    Tool_CreateWindow(TW_SE_LIST, nullptr, SeListProc);
    OpenSettings();
}
