// The tool's frame: its window slots, the main window "Ossary", the group
// toggles, the remembered places and the save.
#include "tool/frame.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "engine/moveset.h"
#include "platform/host/host.h"
#include "platform/io/debug.h"
#include "tool/cpuedit.h"
#include "tool/elempage.h"
#include "tool/grplist.h"
#include "tool/maplist.h"
#include "tool/movectx.h"
#include "tool/objlist.h"
#include "tool/selist.h"
#include "tool/tool.h"
#include "tool/toolrefs.h"
#include "tool/voicelist.h"

// Keeps at most one registered window per slot and remembers where it stood and which groups were
// open. A slot number indexes this table for template and title, ToolWnd for the live handle, and
// ToolLayout for place and flag, so the rows must stay in slot order. Tool_CreateWindow makes the
// dialog; its procedure registers it through Tool_WindowInit on DLG_INIT and passes DLG_DESTROY to
// Tool_CommonMessage, which stores the place and frees the slot. ToolSelection holds the cursors
// into the database, set up on the first Tool_Open.
const ToolSlotInfo ToolSlots[TOOL_WINDOW_COUNT] = {
    {257, "Ossary"},
    {274, "ＯＢＪの一覧"},
    {275, "ＳＥの一覧"},
    {276, "ＳＥ設定"},
    {283, "ボイスグループの一覧"},
    {281, "ボイスの一覧"},
    {282, "ボイスグループ設定"},
    {284, "ボイス設定"},
    {273, "技集合体の一覧"},
    {268, "技集合体設定"},
    {269, "技リスト設定"},
    {138, "CPU"},
    {278, "ＣＰＵ：アルゴリズム"},
    {279, "ＣＰＵ：単発処理情報"},
    {290, "マップの一覧"},
    {291, "マップ設定"},
    {292, "マップ背景の一覧"},
    {293, "マップＢＧ設定"},
    {166, "メカのボイス"},
    {0, ""},
    {0, ""},
    {201, "技一覧"},
    {200, "技リスト"},
    {203, "技ブロック"},
    {236, "ブロック情報設定"},
    {235, "スプライト閲覧"},
    {202, "アルゴリズム"},
    {210, "アルゴリズム情報"},
};

// Null means no registered window. A handle left here may belong to a dialog that has closed,
// which is why Tool_IsOpen also asks the dialog layer.
HostDlg* ToolWnd[TOOL_WINDOW_COUNT] = {};
ToolSelectionState ToolSelection;

namespace {

// The main window's group toggles and the flags they show.
enum : int32_t {
    IDC_MAIN_OBJ = 1037,
    IDC_MAIN_SE = 1038,
    IDC_MAIN_VOICE = 1039,
    IDC_MAIN_MAP = 1040,
    IDC_MAIN_GRP = 1041,
    IDC_MAIN_SAVE = 2553,
};

const char* const kProjectFile = "Dat\\Morvane.osy";
const char* const kHeaderFile = "Script\\OSY.h";

bool ValidSlot(int32_t slot) {
    return slot >= 0 && slot < TOOL_WINDOW_COUNT;
}

bool Flag(int32_t slot) {
    return ToolLayout.flags[slot] != 0;
}

void SetFlags(std::initializer_list<int32_t> slots, int32_t on) {
    for (int32_t slot : slots)
        ToolLayout.flags[slot] = static_cast<uint8_t>(on);
}

void DestroySlots(std::initializer_list<int32_t> slots) {
    for (int32_t slot : slots)
        Tool_DestroyWindow(slot);
}

void DestroyAll() {
    for (int32_t slot = 0; slot < TOOL_WINDOW_COUNT; ++slot)
        Tool_DestroyWindow(slot);
}

// The place a window of size w x h opens at for the remembered x, y: as it
// is when at least 32 x 32 pixels of it lie on a work area, else moved onto
// the nearest work area.
void PlaceOnScreen(int32_t* x, int32_t* y, int32_t w, int32_t h) {
    const std::vector<std::vector<int32_t>> areas = HostDlg_WorkAreas();
    const std::vector<int32_t>* nearest = nullptr;
    int64_t best = INT64_MAX;
    for (const std::vector<int32_t>& a : areas) {
        if (a.size() < 4)
            continue;
        // Width shared by window and area, negative when they are apart. For x 1900, width 300 and
        // an area from 0 to 1920 it is 1920 - 1900 = 20, below 32, so the window will be moved.
        // The 64-bit sum keeps a huge remembered position from overflowing.
        const int64_t across = std::min<int64_t>(int64_t{*x} + w, a[2]) - std::max(*x, a[0]);
        const int64_t down = std::min<int64_t>(int64_t{*y} + h, a[3]) - std::max(*y, a[1]);
        if (across >= 32 && down >= 32)
            return;
        // Distance from the window's top-left corner to the area, 0 on an axis where the corner
        // lies within it. Squares are enough for comparing; on a tie the earlier area stays.
        const int64_t dx = std::max<int64_t>({int64_t{a[0]} - *x, int64_t{*x} - a[2], 0});
        const int64_t dy = std::max<int64_t>({int64_t{a[1]} - *y, int64_t{*y} - a[3], 0});
        if (dx * dx + dy * dy < best) {
            best = dx * dx + dy * dy;
            nearest = &a;
        }
    }
    if (!nearest)
        return;
    // The window is pulled back to fit, so x 1900 becomes 1920 - 300 = 1620. The area's left and
    // top edges win: a window wider than the area starts at its left edge.
    const std::vector<int32_t>& a = *nearest;
    *x = std::max(a[0], std::min(*x, a[2] - w));
    *y = std::max(a[1], std::min(*y, a[3] - h));
}

std::string SlotTitle(int32_t slot) {
    return Host_SjisToUtf8(ToolSlots[slot].title);
}

intptr_t Tool_MainProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == DLG_INIT) {
        Tool_WindowInit(TW_MAIN, dlg);
        Tool_SyncMainChecks(dlg);
        return 1;
    }
    // The notification sits in the upper 16 bits of wParam and the control id in the lower 16.
    // Commands not matched here, DLG_IDCANCEL among them, go on to Tool_CommonMessage.
    if (message == DLG_COMMAND && (wParam >> 16) == BN_CLICKED) {
        const int32_t id = static_cast<int32_t>(wParam & 0xFFFF);
        switch (id) {
            case IDC_MAIN_OBJ:
                Tool_ToggleObjList(HostDlg_GetCheck(dlg, id));
                return 1;
            case IDC_MAIN_SE:
                Tool_ToggleSeLists(HostDlg_GetCheck(dlg, id));
                return 1;
            case IDC_MAIN_VOICE:
                Tool_ToggleVoiceLists(HostDlg_GetCheck(dlg, id));
                return 1;
            case IDC_MAIN_MAP:
                Tool_ToggleMapLists(HostDlg_GetCheck(dlg, id));
                return 1;
            case IDC_MAIN_GRP:
                Tool_ToggleGrpLists(dlg, HostDlg_GetCheck(dlg, id));
                return 1;
            case IDC_MAIN_SAVE:
                Tool_SaveProject();
                return 1;
            default:
                break;
        }
    }
    intptr_t result = 0;
    if (Tool_CommonMessage(TW_MAIN, dlg, message, wParam, lParam, &result))
        return result;
    return 0;
}

// The cursors over the database, made once (again while the project has no
// move sets), and the tool's reference on every move set.
void SetUpSelection() {
    // Point keeps a cursor's row, so the move row is cleared first; Tool_SetGrpRow then attaches
    // the cursor to set 0 with no move selected.
    MoveContext.moves.Set(-1);
    Tool_SetGrpRow(0);
    ToolSelection.objs.Point(&DbRoot.objCount, &DbRoot.objs);
    ToolSelection.ses.Point(&SeDb.count, &SeDb.records);
    ToolSelection.ses.Set(0);
    ToolSelection.voiceGroups.Point(&VoiceDb.count, &VoiceDb.groups);
    ToolSelection.voiceGroups.Set(0);
    ToolVoiceGroup = 0;
    VoiceGroupRecord* group = ToolSelection.voiceGroups.current;
    // These pointers lie inside the selected group's record, so they have to be set again whenever
    // the group changes or the group array moves. Without a group the cursor counts 0 voices. The
    // map layers below depend on their map in the same way.
    ToolSelection.voices.Point(group ? &group->count : nullptr, group ? &group->voices : nullptr);
    ToolSelection.voices.Set(0);
    ToolSelection.maps.Point(&DbRoot.mapCount, &DbRoot.maps);
    ToolSelection.maps.Set(0);
    MapRecord* map = ToolSelection.maps.current;
    ToolSelection.mapBgs.Point(map ? &map->layerCount : nullptr, map ? &map->layers : nullptr);
    ToolSelection.mapBgs.Set(0);
    GrpTrial_Resize();
    for (int32_t i = 0; i < DbRoot.grpCount; ++i) {
        // On a repeated set-up, sets that GrpTrial_Get already finds are not loaded again.
        if (!GrpTrial_Get(i))
            Grp_Load(i);
    }
    ToolSelection.ready = DbRoot.grpCount > 0 ? 1 : 0;
}

}  // namespace

void Tool_SetGrpRow(int32_t row) {
    // grps and bodies are parallel arrays with one count, so both cursors take the same row.
    // Calling this again with the same row renews the current pointers, which go stale when an
    // insert or delete reallocates the arrays.
    ToolSelection.grps.Point(&DbRoot.grpCount, &DbRoot.grps);
    ToolSelection.bodies.Point(&DbRoot.grpCount, &DbRoot.bodies);
    ToolSelection.grps.Set(row);
    ToolSelection.bodies.Set(row);
    ToolGrpSelection = row;
    ToolGrpBodies = DbRoot.bodies;
    // The move cursor points into the bodies, which an insert or delete
    // may have moved: it follows the current set's moves.
    GrpBody* body = ToolSelection.bodies.current;
    // The move row itself survives a change of set: row 3 in a set with only 2 moves leaves
    // current null until another row is set.
    MoveContext.moves.Point(body ? &body->moveCount : nullptr, body ? &body->moves : nullptr);
}

// ---------------------------------------------------------------------------
// Opening and closing.

int Tool_Open() {
    if (!HostDlg_Start()) {
        Sys_DebugPrint("Tool_Open: no dialog can be shown; the tool stays closed");
        return 0;
    }
    // Destroying windows leaves the group flags alone, so the tests below still tell which groups
    // to reopen.
    DestroyAll();
    AlgInfo_InstallPageKinds();
    if (!ToolSelection.ready)
        SetUpSelection();
    HostDlg* main = Tool_CreateWindow(TW_MAIN, nullptr, Tool_MainProc, 0);
    if (!main) {
        Sys_DebugPrint("Tool_Open: the main window cannot be made");
        return 0;
    }
    if (Flag(TW_OBJ_LIST))
        Tool_ToggleObjList(1);
    if (Flag(TW_SE_LIST))
        Tool_ToggleSeLists(1);
    if (Flag(TW_VOICEGRP_LIST))
        Tool_ToggleVoiceLists(1);
    if (Flag(TW_MAP_LIST))
        Tool_ToggleMapLists(1);
    if (Flag(TW_GRP_LIST))
        Tool_ToggleGrpLists(main, 1);
    return 1;
}

void Tool_Close() {
    // Windows go first, so that none is still open when the preview and the references are
    // released. The flags stay for the next Tool_Open.
    DestroyAll();
    Tool_ReleasePreview();
    ToolRefs_ReleaseAll();
}

void Tool_OpenMoveEditor(int32_t grp) {
    (void)grp;  // the editor works on the move set the cursor selects
    // This takes the main window down as well; Tool_Open brings it and the flagged groups back.
    DestroyAll();
    MoveEditor_Open();
}

void Tool_OpenCpuEditor(int32_t grp) {
    (void)grp;  // the editor works on the move set the cursor selects
    DestroyAll();
    CpuEditor_Open();
}

// The groups whose windows come later only keep their flags (and close
// what is open of them).
void Tool_ToggleObjList(int32_t on) {
    SetFlags({TW_OBJ_LIST}, on);
    if (on == 1)
        ObjList_Open();
    else
        DestroySlots({TW_OBJ_LIST});
}

void Tool_ToggleSeLists(int32_t on) {
    SetFlags({TW_SE_LIST, TW_SE_SET}, on);
    if (on == 1)
        SeList_Open();
    else
        DestroySlots({TW_SE_LIST, TW_SE_SET});
}

void Tool_ToggleVoiceLists(int32_t on) {
    // Only the group list and group settings carry a flag here. Turning the group off also closes
    // the voice list and voice settings.
    SetFlags({TW_VOICEGRP_LIST, TW_VOICEGRP_SET}, on);
    if (on == 1)
        VoiceGrpList_Open();
    else
        DestroySlots({TW_VOICEGRP_LIST, TW_VOICE_LIST, TW_VOICE_SET, TW_VOICEGRP_SET});
}

void Tool_ToggleMapLists(int32_t on) {
    SetFlags({TW_MAP_LIST, TW_MAP_SET}, on);
    if (on == 1)
        MapList_Open();
    else
        DestroySlots({TW_MAP_LIST, TW_MAPBG_LIST, TW_MAPBG_SET, TW_MAP_SET});
}

void Tool_ToggleGrpLists(HostDlg* owner, int32_t on) {
    SetFlags({TW_GRP_LIST, TW_GRP_SET}, on);
    if (on == 1) {
        GrpList_Open();
        GrpSet_Open(owner);
    } else {
        // TW_SHEET, TW_MEKA_VOICES and TW_CPU close with the group but get no flag here, so
        // turning it on again does not ask for them.
        DestroySlots({TW_GRP_LIST, TW_GRP_SET, TW_SHEET, TW_MEKA_VOICES, TW_CPU});
    }
}

void Tool_SyncMainChecks(HostDlg* main) {
    HostDlg_SetCheck(main, IDC_MAIN_OBJ, Flag(TW_OBJ_LIST));
    HostDlg_SetCheck(main, IDC_MAIN_SE, Flag(TW_SE_LIST));
    HostDlg_SetCheck(main, IDC_MAIN_VOICE, Flag(TW_VOICEGRP_LIST));
    HostDlg_SetCheck(main, IDC_MAIN_MAP, Flag(TW_MAP_LIST));
    HostDlg_SetCheck(main, IDC_MAIN_GRP, Flag(TW_GRP_LIST));
}

int Tool_SaveProject() {
    const int saved = Db_SaveAll(kProjectFile, kHeaderFile);
    Sys_DebugPrint("Tool_SaveProject: %s", saved ? "saved" : "not every file was written");
    return saved;
}

// ---------------------------------------------------------------------------
// The shape of a modeless window.

HostDlg* Tool_CreateWindow(int32_t slot, HostDlg* owner, HostDlgProc proc, intptr_t param,
                           int closeBox) {
    if (!ValidSlot(slot) || ToolSlots[slot].templateId == 0)
        return nullptr;
    // Empties the slot first. When the old window's procedure saves its place on DLG_DESTROY, the
    // new one opens where the old one stood.
    Tool_DestroyWindow(slot);
    // The handle is only returned; ToolWnd is filled by the procedure's call to Tool_WindowInit. A
    // window that skips this call cannot be found by DestroyAll.
    HostDlg* dlg = HostDlg_Create(ToolSlots[slot].templateId, owner, proc, param, closeBox);
    if (!dlg)
        Sys_DebugPrint("Tool_CreateWindow: dialog %d cannot be made", ToolSlots[slot].templateId);
    return dlg;
}

void Tool_WindowInit(int32_t slot, HostDlg* dlg) {
    if (!ValidSlot(slot))
        return;
    ToolWnd[slot] = dlg;
    int32_t rect[4] = {0, 0, 0, 0};
    HostDlg_GetRect(dlg, rect);
    int32_t x = ToolLayout.pos[slot].x, y = ToolLayout.pos[slot].y;
    // The correction goes to local copies; ToolLayout takes the window's real place only when it
    // closes.
    PlaceOnScreen(&x, &y, rect[2] - rect[0], rect[3] - rect[1]);
    Dlg_MoveTo(dlg, x, y);
    char line[64];
    std::snprintf(line, sizeof line, "open %d %d %d %d ", slot, ToolSlots[slot].templateId, x, y);
    Host_Trace("tool", line + SlotTitle(slot));
}

int Tool_CommonMessage(int32_t slot, HostDlg* dlg, uint32_t message, uintptr_t wParam,
                       intptr_t lParam, intptr_t* result) {
    (void)lParam;
    switch (message) {
        case DLG_DESTROY:
            // A late DLG_DESTROY from a window already replaced must not clear its successor's
            // slot or overwrite the stored place.
            if (ValidSlot(slot) && ToolWnd[slot] == dlg) {
                Tool_SaveWindowPos(slot);
                char line[64];
                std::snprintf(line, sizeof line, "close %d %d %d %d", slot,
                              ToolSlots[slot].templateId, ToolLayout.pos[slot].x,
                              ToolLayout.pos[slot].y);
                Host_Trace("tool", line);
            }
            *result = 0;
            return 1;
        case DLG_ACTIVATE:
            *result = 1;
            return 1;
        case DLG_COMMAND:
            if ((wParam & 0xFFFF) == DLG_IDCANCEL) {
                HostDlg_Destroy(dlg);
                *result = 1;
                return 1;
            }
            return 0;
        default:
            return 0;
    }
}

void Tool_DestroyWindow(int32_t slot) {
    if (!ValidSlot(slot) || !ToolWnd[slot])
        return;
    // Copied because DLG_DESTROY, handled through Tool_CommonMessage, may null ToolWnd[slot]
    // during the call. The final assignment covers windows that had already closed or do not take
    // that path.
    HostDlg* dlg = ToolWnd[slot];
    if (HostDlg_IsOpen(dlg))
        HostDlg_Destroy(dlg);
    ToolWnd[slot] = nullptr;
}

bool Tool_IsOpen(int32_t slot) {
    return ValidSlot(slot) && ToolWnd[slot] && HostDlg_IsOpen(ToolWnd[slot]);
}

void Tool_SaveWindowPos(int32_t slot) {
    if (!ValidSlot(slot) || !ToolWnd[slot])
        return;
    // Needs the dialog to still have its rectangle. Emptying the slot at the end makes a second
    // call for the same window do nothing.
    int32_t rect[4] = {0, 0, 0, 0};
    HostDlg_GetRect(ToolWnd[slot], rect);
    ToolLayout.pos[slot].x = rect[0];
    ToolLayout.pos[slot].y = rect[1];
    ToolWnd[slot] = nullptr;
}

std::vector<std::string> Tool_WindowLines() {
    std::vector<std::string> lines;
    for (int32_t slot = 0; slot < TOOL_WINDOW_COUNT; ++slot) {
        if (!Tool_IsOpen(slot))
            continue;
        int32_t rect[4] = {0, 0, 0, 0};
        // Reports where the window is now; the place in ToolLayout may be out of date while the
        // window is open.
        HostDlg_GetRect(ToolWnd[slot], rect);
        char head[64];
        std::snprintf(head, sizeof head, "win\t%d\t%d\t%d\t%d\t", slot, ToolSlots[slot].templateId,
                      rect[0], rect[1]);
        lines.push_back(head + SlotTitle(slot));
    }
    return lines;
}
