// The tool's frame: the table of its 28 window slots, the main window
// "Ossary" with its group toggles and save button, the remembered places
// and open flags (ToolLayout, layout.h), the cursors over the database's
// record lists, and the shape every modeless window of the tool follows.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/database.h"
#include "engine/se.h"
#include "engine/voice.h"
#include "platform/host/host_dialog.h"
#include "tool/dlg.h"
#include "tool/layout.h"

enum ToolSlot : int32_t {
    TW_MAIN = 0,
    TW_OBJ_LIST = 1,
    TW_SE_LIST = 2,
    TW_SE_SET = 3,
    TW_VOICEGRP_LIST = 4,
    TW_VOICE_LIST = 5,
    TW_VOICEGRP_SET = 6,
    TW_VOICE_SET = 7,
    TW_GRP_LIST = 8,
    TW_GRP_SET = 9,
    TW_SHEET = 10,
    TW_CPU = 11,
    TW_CPU_PATTERN = 12,
    TW_CPU_STEP = 13,
    TW_MAP_LIST = 14,
    TW_MAP_SET = 15,
    TW_MAPBG_LIST = 16,
    TW_MAPBG_SET = 17,
    TW_MEKA_VOICES = 18,
    TW_MOVE_LIST = 21,
    TW_STEP_LIST = 22,
    TW_BLOCK_LIST = 23,
    TW_BLOCK_INFO = 24,
    TW_SPRITE_VIEW = 25,
    TW_ALGORITHM = 26,
    TW_ALGORITHM_INFO = 27,
};

// Each slot's dialog template and title (Shift-JIS); template 0 for the
// two slots without a window.
struct ToolSlotInfo {
    int32_t templateId;
    const char* title;
};
extern const ToolSlotInfo ToolSlots[TOOL_WINDOW_COUNT];

// The open windows by slot (null: not open). The places and open flags are
// ToolLayout.pos and ToolLayout.flags.
extern HostDlg* ToolWnd[TOOL_WINDOW_COUNT];

// The cursors over the database's lists. The move-set cursor is two
// cursors with one row, ToolGrpSelection (engine/moveset.h): records and
// bodies.
struct ToolSelectionState {
    ListCursor<GrpRecord> grps;
    ListCursor<GrpBody> bodies;
    ListCursor<ObjRecord> objs;
    ListCursor<SeRecord> ses;
    ListCursor<VoiceGroupRecord> voiceGroups;
    ListCursor<VoiceRecord> voices;
    ListCursor<MapRecord> maps;
    ListCursor<MapLayer> mapBgs;
    // 1 once Tool_Open set the cursors up over a project with move sets.
    int32_t ready = 0;
};
extern ToolSelectionState ToolSelection;
// Points the move-set cursors at the database again and moves both to row
// (ToolGrpSelection = row), renewing ToolGrpBodies (after an insert or
// delete reallocated the arrays).
void Tool_SetGrpRow(int32_t row);

// ---------------------------------------------------------------------------
// Opening and closing.

// Opens the tool: every open window closed, the cursors set up (once, and
// again while the project has no move sets), the move sets loaded, the
// main window made, the remembered groups reopened. 1; 0 when no dialog can
// be shown (a debug line).
int Tool_Open();
// Destroys every open tool window (their places captured); the program's
// end calls it before the layout is saved.
void Tool_Close();
// Every open tool window destroyed, then the move editor (see movectx.h)
// or the CPU editor (see cpuedit.h) of the current move set.
void Tool_OpenMoveEditor(int32_t grp);
void Tool_OpenCpuEditor(int32_t grp);

// The groups: on 1 open, else close; the flags store on.
void Tool_ToggleObjList(int32_t on);
void Tool_ToggleSeLists(int32_t on);
void Tool_ToggleVoiceLists(int32_t on);
void Tool_ToggleMapLists(int32_t on);
void Tool_ToggleGrpLists(HostDlg* owner, int32_t on);
void Tool_SyncMainChecks(HostDlg* main);

// The save of the three セーブ buttons: the project file and every loaded
// move-set file, then the generated header (atomic writes; a file that
// could not be written is named in an error box and the old one kept).
// 1 when everything was written.
int Tool_SaveProject();

// ---------------------------------------------------------------------------
// The shape of a modeless window.

// Makes the window of slot (destroying a previous instance first) from its
// template with proc; null when it cannot be made. closeBox 0: no close box.
HostDlg* Tool_CreateWindow(int32_t slot, HostDlg* owner, HostDlgProc proc, intptr_t param = 0,
                           int closeBox = 1);
// In a window's DLG_INIT: the handle stored in its slot, the window moved to
// its remembered place (clamped onto a work area when less than 32 x 32
// pixels of it would show), the trace line "tool open SLOT DLG X Y TITLE".
void Tool_WindowInit(int32_t slot, HostDlg* dlg);
// The messages every modeless window answers alike: DLG_DESTROY (its place
// captured, the slot cleared, "tool close SLOT DLG X Y"), DLG_ACTIVATE
// (handled), command 2 (the window destroyed). 1 when handled (result in
// *result).
int Tool_CommonMessage(int32_t slot, HostDlg* dlg, uint32_t message, uintptr_t wParam,
                       intptr_t lParam, intptr_t* result);
void Tool_DestroyWindow(int32_t slot);
bool Tool_IsOpen(int32_t slot);
// Reads the slot's window place into ToolLayout and clears the slot.
void Tool_SaveWindowPos(int32_t slot);
// The runner's "win SLOT DLG X Y TITLE" lines (UTF-8, tab-separated), one
// per open slot in slot order.
std::vector<std::string> Tool_WindowLines();
