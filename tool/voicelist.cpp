// The voice-group list and settings, the voice list and settings.
#include "tool/voicelist.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/database.h"
#include "platform/host/host_dialog.h"
#include "platform/io/debug.h"
#include "tool/dlg.h"
#include "tool/frame.h"
#include "tool/toolrefs.h"

namespace {

// The group list (dialog 283).
enum : int32_t {
    // Control numbers repeat between the dialogs: 2790 is the insert button here and the file
    // field in the voice settings. An id therefore means something only together with the dialog
    // it came from, and each dialog procedure tests only its own set.
    IDC_GRPL_LIST = 2788,
    IDC_GRPL_INSERT = 2790,
    IDC_GRPL_DELETE = 2791,
    IDC_GRPL_REMEMBER = 2792,
    IDC_GRPL_PASTE = 2793,
};
// The group settings (dialog 282).
enum : int32_t {
    IDC_GRPS_NAME = 2789,
    IDC_GRPS_HEADER = 2794,
};
// The voice list (dialog 281).
enum : int32_t {
    IDC_VL_INSERT = 2781,
    IDC_VL_DELETE = 2782,
    IDC_VL_REMEMBER = 2783,
    IDC_VL_PASTE = 2784,
    IDC_VL_TRIAL = 2785,
    IDC_VL_LOAD_ALL = 2786,
    IDC_VL_RELEASE_ALL = 2787,
    IDC_VL_LIST = 2789,
};
// The voice settings (dialog 284).
enum : int32_t {
    IDC_VS_FILE = 2790,
    IDC_VS_BROWSE = 2791,
    IDC_VS_NAME = 2792,
    IDC_VS_PRIORITY = 2793,
    IDC_VS_HEADER = 2799,
};

// What a category number found in a voice's file name turns into: the word that starts the voice's
// header and the priority it gets.
struct VoiceCategoryInfo {
    const char* name;
    int8_t priority;
};
// The position in the table is the category number itself, 0 to 15, so reordering the entries
// changes what existing file names map to. Tool_VoiceCategory refuses numbers above 15; its limit
// has to move with the size of this array.
constexpr VoiceCategoryInfo kCategories[16] = {
    {"ATTACK", 80},  {"SP", 72},    {"UNIQUE", 72}, {"GUARD", 72},
    {"CRASH", 72},   {"AVOID", 72}, {"DAM_S", 56},  {"DAM_L", 40},
    {"DEAD", 32},    {"STAND", 64}, {"CHANGE", 64}, {"ENTER_A", 64},
    {"ENTER_B", 64}, {"COMBO", 64}, {"WIN", 64},    {"WARNING", 64},
};

// The clipboards: a group with its voices, a voice.
struct GroupClipboard {
    // False until the first successful remember; GroupPaste does nothing before that, so the empty
    // record is never pasted over a group.
    bool set = false;
    int32_t row = -1;
    VoiceGroupRecord record{};
};
GroupClipboard groupClip;
struct VoiceClipboard {
    // Independent of the group clipboard: remembering a voice leaves a remembered group as it was,
    // and the other way round.
    bool set = false;
    int32_t row = -1;
    VoiceRecord record{};
};
VoiceClipboard voiceClip;

// Turns a fixed-size character field into a string. A field filled to its last byte has no
// terminator, so the length is bounded by the field size: eight characters in an eight-byte field
// give all eight and nothing after them.
std::string Text(const char* field, size_t size) {
    return std::string(field, strnlen(field, size));
}

int32_t GroupCount() {
    return VoiceDb.count;
}
// The selected row may equal GroupCount(), which is the extra row for a new group below the last
// one. Callers that need a real group have to check with IsGroup or Group.
int32_t GroupRow() {
    return ToolSelection.voiceGroups.row;
}
// False for the extra row at the end as well as for a missing array, so a true result means the
// group can be indexed.
bool IsGroup(int32_t row) {
    return row >= 0 && row < GroupCount() && VoiceDb.groups;
}
// The selected group, or null on the extra row. The address points into VoiceDb.groups, so fetch
// it again after groups are added or removed.
VoiceGroupRecord* Group() {
    return IsGroup(GroupRow()) ? &VoiceDb.groups[GroupRow()] : nullptr;
}
int32_t VoiceCount() {
    VoiceGroupRecord* g = Group();
    return g ? g->count : 0;
}
int32_t VoiceRow() {
    return ToolSelection.voices.row;
}
// Tests a row of the selected group only. Like IsGroup it rejects the row equal to the count, and
// it is false for every row when no group is selected.
bool IsVoice(int32_t row) {
    VoiceGroupRecord* g = Group();
    return g && row >= 0 && row < g->count && g->voices;
}
// The selected group's handles, in the same order as its voices: h[row] belongs to voices[row].
// Null when no group is selected or there is no handle table.
VoiceHandle* Handles() {
    return Group() && VoiceDb.handles ? VoiceDb.handles[GroupRow()] : nullptr;
}

// Attaches both cursors to the current arrays and brings the rows into range. It has to run after
// anything that changes the arrays or their counts. The upper limit is the count itself, not count
// - 1, so the extra row stays selectable: with 3 groups, row 7 becomes 3.
void PointCursors(int32_t groupRow, int32_t voiceRow) {
    ToolSelection.voiceGroups.Point(&VoiceDb.count, &VoiceDb.groups);
    ToolSelection.voiceGroups.Set(std::clamp(groupRow, 0, GroupCount()));
    ToolVoiceGroup = GroupRow();
    // Group() reads the group cursor, so the voice cursor can be set only after the group cursor.
    // On the extra row there is no group, and the voice cursor is attached to nothing with row 0.
    VoiceGroupRecord* g = Group();
    ToolSelection.voices.Point(g ? &g->count : nullptr, g ? &g->voices : nullptr);
    ToolSelection.voices.Set(std::clamp(voiceRow, 0, g ? g->count : 0));
}

// ---------------------------------------------------------------------------
// Refreshing.

void FillGroupRow(HostDlg* dlg, int32_t row) {
    // The list is one row longer than the array, and that last row gets only the text offering a
    // new entry.
    if (!IsGroup(row)) {
        Lv_SetCell(dlg, IDC_GRPL_LIST, row, 1, "■新規作成");
        return;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%4d", row);
    const VoiceGroupRecord& g = VoiceDb.groups[row];
    Lv_SetCell(dlg, IDC_GRPL_LIST, row, 0, text);
    Lv_SetCell(dlg, IDC_GRPL_LIST, row, 1, Text(g.name, sizeof g.name).c_str());
    Lv_SetCell(dlg, IDC_GRPL_LIST, row, 2, Text(g.header, sizeof g.header).c_str());
    // A group without a name is greyed, but keeps its row and number.
    if (g.name[0] == '\0')
        Lv_SetRowColours(dlg, IDC_GRPL_LIST, row, LV_GREY_TEXT, LV_GREY_BK);
}

void FillVoiceRow(HostDlg* dlg, int32_t row) {
    if (!IsVoice(row)) {
        Lv_SetCell(dlg, IDC_VL_LIST, row, 1, "■新規作成");
        return;
    }
    char text[16], pri[16];
    std::snprintf(text, sizeof text, "%4d", row);
    const VoiceRecord& v = Group()->voices[row];
    std::snprintf(pri, sizeof pri, "%3d", v.priority);
    // The tool's own load of this voice, shown in the last column; it is tracked apart from the
    // loadCount that the handle carries.
    const int trial = ToolRefs_Trial(TOOLREF_VOICE, GroupRow(), row);
    Lv_SetCell(dlg, IDC_VL_LIST, row, 0, text);
    Lv_SetCell(dlg, IDC_VL_LIST, row, 1, Text(v.name, sizeof v.name).c_str());
    Lv_SetCell(dlg, IDC_VL_LIST, row, 2, Text(v.file, sizeof v.file).c_str());
    Lv_SetCell(dlg, IDC_VL_LIST, row, 3, pri);
    Lv_SetCell(dlg, IDC_VL_LIST, row, 4, trial ? "○" : "×");
    const VoiceHandle* h = Handles();
    // Grey means nobody holds the voice: no counted load and no trial load. Without a handle array
    // the count is taken as 0, so the trial flag alone decides.
    if ((h ? h[row].loadCount : 0) == 0 && !trial)
        Lv_SetRowColours(dlg, IDC_VL_LIST, row, LV_GREY_TEXT, LV_GREY_BK);
}

// Redraws the whole list and puts the selection back on the cursor row. One row is added to the
// count for the new entry, so an empty project still shows one row.
void RefreshGroupList() {
    HostDlg* dlg = ToolWnd[TW_VOICEGRP_LIST];
    if (!dlg)
        return;
    Lv_Refresh(dlg, IDC_GRPL_LIST, GroupCount() + 1,
               [dlg](int32_t row) { FillGroupRow(dlg, row); });
    Lv_Select(dlg, IDC_GRPL_LIST, GroupRow());
}

// Copies the selected group into the fields. On the extra row the fields are emptied and disabled,
// so nothing can be typed without a record to take it.
void RefreshGroupSettings() {
    HostDlg* dlg = ToolWnd[TW_VOICEGRP_SET];
    if (!dlg)
        return;
    VoiceGroupRecord* g = Group();
    HostDlg_Enable(dlg, IDC_GRPS_NAME, g != nullptr);
    HostDlg_Enable(dlg, IDC_GRPS_HEADER, g != nullptr);
    if (g) {
        Dlg_SetField(dlg, IDC_GRPS_NAME, g->name, sizeof g->name);
        Dlg_SetField(dlg, IDC_GRPS_HEADER, g->header, sizeof g->header);
    } else {
        HostDlg_SetText(dlg, IDC_GRPS_NAME, "");
        HostDlg_SetText(dlg, IDC_GRPS_HEADER, "");
    }
}

void RefreshVoiceList() {
    HostDlg* dlg = ToolWnd[TW_VOICE_LIST];
    if (!dlg)
        return;
    // Without a group there is not even the row for a new voice, since a voice needs a group to be
    // added to. A group with no voices gives one row.
    const int32_t rows = Group() ? VoiceCount() + 1 : 0;
    Lv_Refresh(dlg, IDC_VL_LIST, rows, [dlg](int32_t row) { FillVoiceRow(dlg, row); });
    if (rows > 0)
        Lv_Select(dlg, IDC_VL_LIST, VoiceRow());
    HostDlg_Enable(dlg, IDC_VL_TRIAL, IsVoice(VoiceRow()));
    HostDlg_SetCheck(dlg, IDC_VL_TRIAL, ToolRefs_Trial(TOOLREF_VOICE, GroupRow(), VoiceRow()));
}

void RefreshVoiceSettings() {
    HostDlg* dlg = ToolWnd[TW_VOICE_SET];
    if (!dlg)
        return;
    VoiceRecord* v = IsVoice(VoiceRow()) ? &Group()->voices[VoiceRow()] : nullptr;
    // The file field can be edited only once it holds a name; an empty one is first filled through
    // the browse button.
    HostDlg_Enable(dlg, IDC_VS_FILE, v && v->file[0] != '\0');
    for (int32_t id : {IDC_VS_NAME, IDC_VS_HEADER, IDC_VS_PRIORITY})
        HostDlg_Enable(dlg, id, v != nullptr);
    if (v) {
        Dlg_SetField(dlg, IDC_VS_FILE, v->file, sizeof v->file);
        Dlg_SetField(dlg, IDC_VS_NAME, v->name, sizeof v->name);
        Dlg_SetField(dlg, IDC_VS_HEADER, v->header, sizeof v->header);
        Dlg_SetInt(dlg, IDC_VS_PRIORITY, v->priority);
    } else {
        for (int32_t id : {IDC_VS_FILE, IDC_VS_NAME, IDC_VS_HEADER, IDC_VS_PRIORITY})
            HostDlg_SetText(dlg, id, "");
    }
}

// Each refresh returns at once when its window is closed, so this may be called whichever of the
// four windows are open.
void RefreshAll() {
    RefreshGroupList();
    RefreshGroupSettings();
    RefreshVoiceList();
    RefreshVoiceSettings();
}

// ---------------------------------------------------------------------------
// Selection.

intptr_t VoiceListProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam);
intptr_t VoiceSetProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Selects a voice in the current group and redraws everything. It is also called with an unchanged
// row, after a trial load changes for example, because the cursors and lists need renewing even
// when the selection stays.
void SelectVoice(int32_t row) {
    PointCursors(GroupRow(), row);
    if (HostDlg* dlg = ToolWnd[TW_VOICE_LIST])
        Lv_ScrollTo(dlg, IDC_VL_LIST, VoiceRow(), VoiceCount() + 1);
    RefreshAll();
}

// The list comes first because its window is the parent handed to the settings window. The layout
// flags are set to match the two open windows; SelectGroup clears them when it closes the pair.
void OpenVoiceWindows() {
    Tool_CreateWindow(TW_VOICE_LIST, nullptr, VoiceListProc);
    Tool_CreateWindow(TW_VOICE_SET, ToolWnd[TW_VOICE_LIST], VoiceSetProc);
    ToolLayout.flags[TW_VOICE_LIST] = 1;
    ToolLayout.flags[TW_VOICE_SET] = 1;
}

// Selects a group and starts at its first voice. The voice windows exist only while a real group
// is selected: moving to the extra row closes them, and moving back to a group opens them again.
void SelectGroup(int32_t row) {
    PointCursors(row, 0);
    if (!Group()) {
        // The settings window is destroyed before the list window, its parent.
        Tool_DestroyWindow(TW_VOICE_SET);
        Tool_DestroyWindow(TW_VOICE_LIST);
        ToolLayout.flags[TW_VOICE_LIST] = 0;
        ToolLayout.flags[TW_VOICE_SET] = 0;
    } else if (!Tool_IsOpen(TW_VOICE_LIST)) {
        OpenVoiceWindows();
    }
    if (HostDlg* dlg = ToolWnd[TW_VOICEGRP_LIST])
        Lv_ScrollTo(dlg, IDC_GRPL_LIST, GroupRow(), GroupCount() + 1);
    // Ends in SelectVoice, which sets the cursors once more and redraws all the lists and fields,
    // so callers need no refresh of their own.
    SelectVoice(0);
}

// ---------------------------------------------------------------------------
// Group list.

// The group's handle array made count handles long: handles past the end
// are removed (their tool references forgotten), new ones start unloaded;
// the others keep the loads their users took.
void ResizeHandles(int32_t group, int32_t from, int32_t to) {
    // Works from the end so that the rows still to be kept do not move. Going from 5 to 3 removes
    // row 4, then row 3, each time passing the length before the removal.
    for (; from > to; --from) {
        VoiceHandle_Remove(&VoiceDb.handles[group], from, from - 1);
        ToolRefs_Shift(TOOLREF_VOICE, group, from - 1, -1);
    }
    // The old length is both the count passed and the row of the new handle, so each one is
    // appended: from 3 to 5 adds rows 3 and 4.
    for (; from < to; ++from)
        VoiceHandle_Add(&VoiceDb.handles[group], from, from);
}

// Adds a group at the cursor row, pushing the groups from there on down by one. The handle table
// and the group array must stay equally long and in the same order, so both grow or neither does.
void GroupInsert() {
    const int32_t row = GroupRow();
    // Also in an empty list: the first group of a project is made here.
    if (row < 0 || row > GroupCount() || !Tool_EditAllowed("挿入"))
        return;
    // The handle table gets a copy of the count; VoiceDb.count itself is left for VoiceGrp_Add,
    // otherwise one insertion would be counted twice.
    int32_t handles = GroupCount();
    if (!VoiceHandles_Add(&VoiceDb.handles, &handles, row))
        return;
    if (!VoiceGrp_Add(&VoiceDb.groups, &VoiceDb.count, row)) {
        // The group array could not grow, so the handle row just added is taken out again. No
        // references have been moved at this point.
        VoiceHandles_Remove(&VoiceDb.handles, &handles, row, nullptr);
        return;
    }
    // References are shifted only after both arrays have grown. Inserting at row 2 makes the old
    // group 2 group 3, and whatever refers to it has to follow.
    ToolRefs_Shift(TOOLREF_VOICE, row, -1, +1);
    Db_ShiftRefs(4, row, -998, +1);
    SelectGroup(row);
}

void GroupDelete() {
    const int32_t row = GroupRow();
    if (!IsGroup(row) || !Tool_EditAllowed("削除"))
        return;
    int32_t handles = GroupCount();
    // The handles go first, while the group records they belong to are still in place and are
    // passed along; the group array shrinks afterwards.
    VoiceHandles_Remove(&VoiceDb.handles, &handles, row, VoiceDb.groups);
    VoiceGrp_Remove(&VoiceDb.groups, &VoiceDb.count, row);
    ToolRefs_Shift(TOOLREF_VOICE, row, -1, -1);
    Db_ShiftRefs(4, row, -998, -1);
    // Stays on the row, which now shows the following group, unless the last group was deleted.
    // With 3 groups, deleting row 2 leaves 2, so row 1 is selected. Deleting the only group
    // selects row 0, then the extra row, and the voice windows close.
    SelectGroup(row >= GroupCount() && GroupCount() > 0 ? GroupCount() - 1 : row);
}

// Remembers the selected group and moves down one row. From the last group this lands on the extra
// row, which closes the voice windows.
void GroupRemember() {
    const int32_t row = GroupRow();
    if (!IsGroup(row) || !VoiceGrp_Copy(&groupClip.record, &VoiceDb.groups[row]))
        return;
    groupClip.set = true;
    groupClip.row = row;
    SelectGroup(row + 1);
}

// The group and its voices are pasted; the row keeps its handles (the
// loads its users took), one per pasted voice. The tool's trial loads of
// the row are dropped first.
void GroupPaste() {
    const int32_t row = GroupRow();
    if (!IsGroup(row) || !groupClip.set || !Tool_EditAllowed("ｺﾋﾟｰ"))
        return;
    ToolRefs_SetTrialAll(TOOLREF_VOICE, row, 0);
    // The copy overwrites the record with its count, so the old length must be read beforehand for
    // ResizeHandles.
    const int32_t before = VoiceDb.groups[row].count;
    if (!VoiceGrp_Copy(&VoiceDb.groups[row], &groupClip.record))
        Sys_DebugPrint("VoiceGrpList: no memory left for the pasted voices");
    // Uses the count that the record holds after the copy, not the clipboard's, so the handles
    // match the record also when the copy failed.
    ResizeHandles(row, before, VoiceDb.groups[row].count);
    SelectGroup(row + 1);
}

// For commands, the low 16 bits of wParam hold the control and the high bits the notification
// code. Messages that are not dealt with here go on to Tool_CommonMessage, whose result is
// returned if it handled them.
intptr_t GroupListProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == DLG_INIT) {
        Tool_WindowInit(TW_VOICEGRP_LIST, dlg);
        Lv_Setup(dlg, IDC_GRPL_LIST, LV_STYLE_GRID);
        Lv_InsertColumn(dlg, IDC_GRPL_LIST, 1, 32, "No");
        Lv_InsertColumn(dlg, IDC_GRPL_LIST, 0, 100, "キャラ名");
        Lv_InsertColumn(dlg, IDC_GRPL_LIST, 0, 80, "ヘッダ名");
        Lv_ScrollTo(dlg, IDC_GRPL_LIST, GroupRow(), GroupCount() + 1);
        RefreshGroupList();
        return 1;
    }
    if (message == DLG_COMMAND && (wParam >> 16) == BN_CLICKED) {
        switch (static_cast<int32_t>(wParam & 0xFFFF)) {
            case IDC_GRPL_INSERT:
                GroupInsert();
                return 1;
            case IDC_GRPL_DELETE:
                GroupDelete();
                return 1;
            case IDC_GRPL_REMEMBER:
                GroupRemember();
                return 1;
            case IDC_GRPL_PASTE:
                GroupPaste();
                return 1;
            default:
                break;
        }
    }
    if (message == DLG_NOTIFY && static_cast<int32_t>(wParam) == IDC_GRPL_LIST && lParam) {
        const HostDlgNotify* n = reinterpret_cast<const HostDlgNotify*>(lParam);
        if (n->code == NM_CLICK) {
            // A negative row is a click that hit no entry; the selection stays, but the message
            // still counts as handled.
            if (n->row >= 0)
                SelectGroup(n->row);
            return 1;
        }
        if (n->code == NM_DBLCLK) {
            // Only the extra row reacts to a double click. GroupInsert takes its position from the
            // cursor, not from the clicked row passed here.
            if (n->row == GroupCount())
                GroupInsert();
            return 1;
        }
    }
    intptr_t result = 0;
    if (Tool_CommonMessage(TW_VOICEGRP_LIST, dlg, message, wParam, lParam, &result))
        return result;
    return 0;
}

intptr_t GroupSetProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == DLG_INIT) {
        Tool_WindowInit(TW_VOICEGRP_SET, dlg);
        RefreshGroupSettings();
        return 1;
    }
    // Every change in a field goes straight into the record; there is no confirming step. Only the
    // list is redrawn, so the field being typed in is not written back under the user's cursor.
    if (message == DLG_COMMAND && (wParam >> 16) == EN_CHANGE) {
        VoiceGroupRecord* g = Group();
        const int32_t id = static_cast<int32_t>(wParam & 0xFFFF);
        if (g && id == IDC_GRPS_NAME) {
            Dlg_GetField(dlg, id, g->name, sizeof g->name);
            RefreshGroupList();
            return 1;
        }
        if (g && id == IDC_GRPS_HEADER) {
            Dlg_GetField(dlg, id, g->header, sizeof g->header);
            RefreshGroupList();
            return 1;
        }
    }
    intptr_t result = 0;
    if (Tool_CommonMessage(TW_VOICEGRP_SET, dlg, message, wParam, lParam, &result))
        return result;
    return 0;
}

// ---------------------------------------------------------------------------
// Voice list.

void VoiceInsert() {
    VoiceGroupRecord* g = Group();
    const int32_t group = GroupRow(), row = VoiceRow();
    if (!g || !VoiceDb.handles || row < 0 || row > g->count || !Tool_EditAllowed("挿入"))
        return;
    // Kept because g->count changes with Voice_Add. The rollback passes former + 1, as the handle
    // array is already one longer than the voice array.
    const int32_t former = g->count;
    ToolVoiceGroup = group;
    if (!VoiceHandle_Add(&VoiceDb.handles[group], former, row))
        return;
    if (!Voice_Add(&g->voices, &g->count, row)) {
        VoiceHandle_Remove(&VoiceDb.handles[group], former + 1, row);
        return;
    }
    // Done only when both arrays have grown: references to the voices from this row on move down
    // with them.
    ToolRefs_Shift(TOOLREF_VOICE, group, row, +1);
    Db_ShiftRefs(5, group, row, +1);
    SelectVoice(row);
}

void VoiceDelete() {
    VoiceGroupRecord* g = Group();
    const int32_t group = GroupRow(), row = VoiceRow();
    if (!IsVoice(row) || !VoiceDb.handles || !Tool_EditAllowed("削除"))
        return;
    // The handle must go before the voice, because g->count is still the length of both arrays
    // here and Voice_Remove changes it.
    VoiceHandle_Remove(&VoiceDb.handles[group], g->count, row);
    Voice_Remove(&g->voices, &g->count, row);
    ToolRefs_Shift(TOOLREF_VOICE, group, row, -1);
    Db_ShiftRefs(5, group, row, -1);
    // Of 5 voices, deleting row 4 leaves 4 and selects row 3; deleting row 1 stays on row 1, now
    // the next voice. When none is left, row 0 is the row for a new voice.
    SelectVoice(row >= g->count && g->count > 0 ? g->count - 1 : row);
}

// Moves down one row after copying, as pasting does, so pressing paste repeatedly fills
// consecutive voices. Pasting stops at the extra row, since it replaces existing voices and does
// not add any.
void VoiceRemember() {
    const int32_t row = VoiceRow();
    if (!IsVoice(row))
        return;
    Voice_Copy(&voiceClip.record, &Group()->voices[row]);
    voiceClip.set = true;
    voiceClip.row = row;
    SelectVoice(row + 1);
}

// The voice is pasted; the row keeps its handle (the loads its users
// took); a trial load is taken again on the pasted file.
void VoicePaste() {
    const int32_t group = GroupRow(), row = VoiceRow();
    if (!IsVoice(row) || !voiceClip.set || !Tool_EditAllowed("ｺﾋﾟｰ"))
        return;
    const int trial = ToolRefs_Trial(TOOLREF_VOICE, group, row);
    // The trial load is given up while the record still names the old file. Setting the saved flag
    // after the copy takes it again for the new file, or leaves it off if there was none.
    ToolRefs_SetTrial(TOOLREF_VOICE, group, row, 0);
    Voice_Copy(&Group()->voices[row], &voiceClip.record);
    ToolRefs_SetTrial(TOOLREF_VOICE, group, row, trial);
    SelectVoice(row + 1);
}

intptr_t VoiceListProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == DLG_INIT) {
        Tool_WindowInit(TW_VOICE_LIST, dlg);
        Lv_Setup(dlg, IDC_VL_LIST, LV_STYLE_GRID);
        Lv_InsertColumn(dlg, IDC_VL_LIST, 1, 28, "No");
        Lv_InsertColumn(dlg, IDC_VL_LIST, 0, 112, "ボイス名");
        Lv_InsertColumn(dlg, IDC_VL_LIST, 0, 164, "ファイル名");
        Lv_InsertColumn(dlg, IDC_VL_LIST, 1, 28, "pri");
        Lv_InsertColumn(dlg, IDC_VL_LIST, 2, 34, "load");
        RefreshVoiceList();
        return 1;
    }
    if (message == DLG_COMMAND && (wParam >> 16) == BN_CLICKED) {
        switch (static_cast<int32_t>(wParam & 0xFFFF)) {
            case IDC_VL_INSERT:
                VoiceInsert();
                return 1;
            case IDC_VL_DELETE:
                VoiceDelete();
                return 1;
            case IDC_VL_REMEMBER:
                VoiceRemember();
                return 1;
            case IDC_VL_PASTE:
                VoicePaste();
                return 1;
            case IDC_VL_TRIAL:
                ToolRefs_SetTrial(TOOLREF_VOICE, GroupRow(), VoiceRow(),
                                  HostDlg_GetCheck(dlg, IDC_VL_TRIAL));
                // The row does not change; the call redraws the load column, the grey colour and
                // the check box.
                SelectVoice(VoiceRow());
                return 1;
            // Both buttons set the trial flag for the whole selected group and differ only in the
            // value, 1 to load and 0 to release.
            case IDC_VL_LOAD_ALL:
            case IDC_VL_RELEASE_ALL:
                ToolRefs_SetTrialAll(TOOLREF_VOICE, GroupRow(),
                                     (wParam & 0xFFFF) == IDC_VL_LOAD_ALL ? 1 : 0);
                SelectVoice(VoiceRow());
                return 1;
            default:
                break;
        }
    }
    if (message == DLG_NOTIFY && static_cast<int32_t>(wParam) == IDC_VL_LIST && lParam) {
        const HostDlgNotify* n = reinterpret_cast<const HostDlgNotify*>(lParam);
        if (n->code == NM_CLICK) {
            if (n->row >= 0)
                SelectVoice(n->row);
            return 1;
        }
        if (n->code == NM_DBLCLK) {
            // The extra row adds a voice at the cursor; an existing row plays its file. The
            // clicked row is checked again because it indexes the array directly.
            if (n->row == VoiceCount())
                VoiceInsert();
            else if (IsVoice(n->row))
                Tool_PlayVoiceFile(Group()->voices[n->row].file,
                                   sizeof Group()->voices[n->row].file);
            return 1;
        }
    }
    intptr_t result = 0;
    if (Tool_CommonMessage(TW_VOICE_LIST, dlg, message, wParam, lParam, &result))
        return result;
    return 0;
}

intptr_t VoiceSetProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == DLG_INIT) {
        Tool_WindowInit(TW_VOICE_SET, dlg);
        RefreshVoiceSettings();
        return 1;
    }
    if (message == DLG_COMMAND) {
        const int32_t id = static_cast<int32_t>(wParam & 0xFFFF);
        const uint32_t code = static_cast<uint32_t>(wParam >> 16);
        // Looked up anew for each message, since the selection and the arrays can change between
        // messages. It is null on the extra row, and edits are then ignored.
        VoiceRecord* v = IsVoice(VoiceRow()) ? &Group()->voices[VoiceRow()] : nullptr;
        if (code == EN_CHANGE && v) {
            switch (id) {
                case IDC_VS_FILE:
                    Dlg_GetField(dlg, id, v->file, sizeof v->file);
                    break;
                case IDC_VS_NAME:
                    Dlg_GetField(dlg, id, v->name, sizeof v->name);
                    break;
                case IDC_VS_HEADER:
                    Dlg_GetField(dlg, id, v->header, sizeof v->header);
                    break;
                case IDC_VS_PRIORITY:
                    Dlg_GetInt(dlg, id, 1, -9999, 9999, &v->priority);
                    break;
                default:
                    return 0;
            }
            // Name, file and priority show in the list, so it is redrawn; the settings fields are
            // left alone while they are being edited.
            RefreshVoiceList();
            return 1;
        }
        if (code == BN_CLICKED && id == IDC_VS_BROWSE) {
            if (v && Dlg_Browse(dlg, v->file, sizeof v->file, "Ogg Files(*ogg)", "*ogg",
                                "Se\\Voice\\*ogg", true)) {
                // Runs after the dialog has stored the chosen file, whose name it reads. If the
                // name does not fit the pattern, header and priority keep their values. The full
                // refresh is needed because both may have changed along with the file.
                Tool_VoiceCategory(v);
                Tool_PlayVoiceFile(v->file, sizeof v->file);
                RefreshAll();
            }
            return 1;
        }
    }
    intptr_t result = 0;
    if (Tool_CommonMessage(TW_VOICE_SET, dlg, message, wParam, lParam, &result))
        return result;
    return 0;
}

}  // namespace

// The cursors are set before the windows are made, because the dialogs read the selected rows
// while they initialise. With at least one group, SelectGroup also opens the voice windows and
// starts at voice 0; an empty project shows only the two group windows.
void VoiceGrpList_Open() {
    PointCursors(GroupRow(), VoiceRow());
    Tool_CreateWindow(TW_VOICEGRP_LIST, nullptr, GroupListProc);
    Tool_CreateWindow(TW_VOICEGRP_SET, ToolWnd[TW_VOICEGRP_LIST], GroupSetProc);
    if (GroupCount() > 0)
        SelectGroup(GroupRow());
}

// Derives header and priority from the end of the file name: two digits for the category, two for
// the number and an optional letter. A name ending in "0412a" gives category 4 and number 12, so
// header "CRASH12A" and priority 72. Returns 1 on success, and 0 with the record untouched
// otherwise.
int Tool_VoiceCategory(VoiceRecord* voice) {
    if (!voice)
        return 0;
    size_t n = strnlen(voice->file, sizeof voice->file);
    char suffix = '\0';
    // One trailing letter is set aside and made upper case. The casts matter because the character
    // functions are undefined for negative char values, which bytes of Japanese text can be. A
    // name still carrying ".ogg" loses only its "g", fails the digit test below and returns 0.
    if (n > 0 && std::isalpha(static_cast<unsigned char>(voice->file[n - 1]))) {
        suffix = static_cast<char>(std::toupper(static_cast<unsigned char>(voice->file[n - 1])));
        --n;
    }
    if (n < 4)
        return 0;
    // The four characters just before the optional letter; the length check above keeps this from
    // pointing before the start of the field.
    const char* d = voice->file + n - 4;
    for (int i = 0; i < 4; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(d[i])))
            return 0;
    }
    // The four digits are read as two separate pairs: "1507" is category 15, "WARNING", and number
    // 7, which is printed with a leading zero as "WARNING07".
    const int c = 10 * (d[0] - '0') + (d[1] - '0');
    if (c > 15)
        return 0;
    const int number = 10 * (d[2] - '0') + (d[3] - '0');
    // Built in a local buffer as large as the field, so the result, terminator included, fits when
    // it is copied into the record.
    char header[sizeof voice->header];
    if (suffix)
        std::snprintf(header, sizeof header, "%s%02d%c", kCategories[c].name, number, suffix);
    else
        std::snprintf(header, sizeof header, "%s%02d", kCategories[c].name, number);
    std::memcpy(voice->header, header, std::strlen(header) + 1);
    voice->priority = kCategories[c].priority;
    return 1;
}
