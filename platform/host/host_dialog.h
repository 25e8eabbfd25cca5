// The dialog layer: the authoring tool's windows, built from layout files
// and driven in the shape of the window system the tool was written for
// (dialog procedures receiving numbered messages, controls addressed by
// number, report-style list views, tabs, child pages, modal runs, file
// choosers, message boxes).
//
// Two back ends, chosen with the host's at Host_Init: GTK 3 beside the SDL
// window (real top-level windows owned by the game's window, GTK started
// lazily at the first HostDlg_Start) and a headless model (the same layouts
// held in memory; the tool runner and the tests drive it through
// host_dialogsim.h). Nothing outside this folder sees GTK.
//
// Layouts. Template N is the GtkBuilder file "res/tool/dN.ui" compiled into
// the host's resources (the headless model reads the same bytes). Its root
// object is a GtkWindow with the id "dlg" and the window's title. Controls:
//   GtkButton            push button          (kind "button")
//   GtkToggleButton      push-like check box  ("check")
//   GtkCheckButton       check box            ("check")
//   GtkRadioButton       radio button         ("radio"; "group" names the
//                        first radio of its group)
//   GtkEntry             edit box             ("edit")
//   GtkLabel             static text          ("static")
//   GtkFrame             group box            ("group"; its "label" is the
//                        group's name in control paths)
//   GtkTreeView          report list view     ("list")
//   GtkNotebook          tab control          ("tab"; tabs added at run
//                        time, no pages of its own in the file)
//   GtkComboBoxText      drop-down list       ("combo")
//   GtkStack, id "pages" where child pages go (HostDlg_CreateChild)
//   GtkDrawingArea       preview area         ("preview")
// A numbered control has the id "cNNNN" (c1037 is control 1037); a control
// without a number has as its id its label, or "GROUP/LABEL" inside a group
// box, which is also how the runner names it. A control whose property
// "sensitive" is False starts disabled. Other GTK containers (boxes, grids)
// only arrange and are not controls.
//
// Text crossing this layer is Shift-JIS (code page 932); the back ends turn
// it into UTF-8 and back. Setting a control from the program never sends a
// notification; only the user's own edits do (so a refresh never writes a
// field back).
//
// Main thread only. Failure is 0, null or -1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct HostDlg;  // one dialog: modeless window, modal dialog or child page

// Messages to a dialog procedure, with the numbers of the original system.
enum : uint32_t {
    DLG_DESTROY = 0x0002,   // WM_DESTROY: the dialog is going; its controls still answer
    DLG_ACTIVATE = 0x0006,  // WM_ACTIVATE
    DLG_NOTIFY = 0x004E,    // WM_NOTIFY: wParam control id, lParam a HostDlgNotify*
    DLG_INIT = 0x0110,      // WM_INITDIALOG: lParam the creator's value
    DLG_COMMAND = 0x0111,   // WM_COMMAND: wParam = id | code << 16
};

// Command codes in the high word of DLG_COMMAND's wParam.
enum : uint32_t {
    BN_CLICKED = 0,         // push button, check box or radio button clicked (the
                            // check state has already changed; a radio: only
                            // the one that became checked)
    CBN_SELCHANGE = 1,      // combo: the user picked another entry
    EN_CHANGE = 0x0300,     // edit: the user changed the text
};
// Control id 2 in a DLG_COMMAND is the close box (IDCANCEL), 1 is OK.
enum : int32_t { DLG_IDOK = 1, DLG_IDCANCEL = 2 };

// Notification codes (HostDlgNotify::code).
enum : int32_t {
    NM_CLICK = -2,            // list row clicked (row -1: below the rows)
    NM_DBLCLK = -3,           // list row double-clicked
    LVN_ITEMCHANGED = -101,   // list row check box toggled by the user (checked)
    LVN_KEYDOWN = -155,       // arrow key in a list (key); the list does not move
                              // its selection itself
    TCN_SELCHANGE = -551,     // tab: the user chose another tab (row = the tab)
};
enum : int32_t { VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28 };

struct HostDlgNotify {
    int32_t code = 0;
    int32_t row = -1;
    int32_t key = 0;
    int32_t checked = 0;
};

using HostDlgProc = intptr_t (*)(HostDlg* dlg, uint32_t message, uintptr_t wParam,
                                 intptr_t lParam);

// Starts the layer's toolkit (GTK on the SDL back end: x11 only, once per
// run). 1 ready; 0 when no dialog can be shown (a debug line said why).
int HostDlg_Start();

// ---------------------------------------------------------------------------
// Dialogs.

// A modeless window of template id, owned by the game's window (and above
// owner when given). DLG_INIT is sent (lParam = param) before this returns;
// the window is then shown. Null when the template is missing or the layer
// is not started. closeBox 0 makes a window the user cannot close.
HostDlg* HostDlg_Create(int32_t templateId, HostDlg* owner, HostDlgProc proc, intptr_t param,
                        int closeBox = 1);
// A child page of template id inside parent's "pages" stack, hidden until
// HostDlg_ShowPage. DLG_INIT is sent before this returns.
HostDlg* HostDlg_CreateChild(int32_t templateId, HostDlg* parent, HostDlgProc proc,
                             intptr_t param);
// Shows page (a child of a stack) and hides its siblings.
void HostDlg_ShowPage(HostDlg* page);
// A modal dialog of template id over owner (the game's window when null):
// DLG_INIT (lParam = param), then the dialog runs until HostDlg_EndModal;
// returns the value given there, -1 when it could not be shown. Modals nest.
// While one runs the game's frames pause (the window is still redrawn and
// answers its window messages; its input is dropped).
intptr_t HostDlg_RunModal(int32_t templateId, HostDlg* owner, HostDlgProc proc, intptr_t param);
void HostDlg_EndModal(HostDlg* dlg, intptr_t result);
// Destroys the dialog (its child pages first): DLG_DESTROY is sent, then
// the handle is gone. A modal is ended with -1 first.
void HostDlg_Destroy(HostDlg* dlg);
bool HostDlg_IsOpen(const HostDlg* dlg);
int32_t HostDlg_TemplateOf(const HostDlg* dlg);
// The value the procedure keeps with the dialog.
void HostDlg_SetUser(HostDlg* dlg, intptr_t value);
intptr_t HostDlg_User(const HostDlg* dlg);

// The outer rectangle (frame included) in screen pixels: left, top, right,
// bottom. A modeless window is moved by its frame's top-left.
void HostDlg_GetRect(const HostDlg* dlg, int32_t rect[4]);
void HostDlg_MoveTo(HostDlg* dlg, int32_t x, int32_t y);
// Makes the window the active one.
void HostDlg_Activate(HostDlg* dlg);
// The work areas of the screens (left, top, right, bottom each); headless
// one, the size HostOptions::screenWidth x screenHeight.
std::vector<std::vector<int32_t>> HostDlg_WorkAreas();

// ---------------------------------------------------------------------------
// Controls (id = the control's number). A control the template does not
// have, or of another kind than the call needs, does nothing and answers 0
// or -1, with a debug line; HostDlg_Misses counts those calls.

int HostDlg_HasControl(const HostDlg* dlg, int32_t id);
// Controls without a number (named by their label or "GROUP/LABEL") are
// numbered by the layer: HOSTDLG_NAMED_ID + the control's place among the
// layout file's object ids that are neither "dlg" nor "cNNNN", in the
// file's order, from 0. They take that number in every call and arrive
// with it in DLG_COMMAND and DLG_NOTIFY. HostDlg_ControlId gives it for a
// name (Shift-JIS, the layout's id); -1 when the template has none such.
inline constexpr int32_t HOSTDLG_NAMED_ID = 0xF000;
int32_t HostDlg_ControlId(const HostDlg* dlg, const char* sjisName);
// Edit, static, button, check and radio texts.
void HostDlg_SetText(HostDlg* dlg, int32_t id, const char* sjis);
// The control's text in Shift-JIS. 1 ok; 0 when the text holds a character
// that code page 932 cannot hold (out is then empty) or the control is
// missing.
int HostDlg_GetText(const HostDlg* dlg, int32_t id, std::string* sjis);
void HostDlg_SetCheck(HostDlg* dlg, int32_t id, int checked);
int HostDlg_GetCheck(const HostDlg* dlg, int32_t id);
void HostDlg_Enable(HostDlg* dlg, int32_t id, int enabled);
int HostDlg_IsEnabled(const HostDlg* dlg, int32_t id);
void HostDlg_ShowControl(HostDlg* dlg, int32_t id, int visible);
// Combo boxes: entries appended in order; the selection -1 for none.
void HostDlg_ComboReset(HostDlg* dlg, int32_t id);
void HostDlg_ComboAdd(HostDlg* dlg, int32_t id, const char* sjis);
void HostDlg_ComboSetSel(HostDlg* dlg, int32_t id, int32_t index);
int32_t HostDlg_ComboGetSel(const HostDlg* dlg, int32_t id);
// Tabs: appended in order; the selection is the shown tab.
void HostDlg_TabAdd(HostDlg* dlg, int32_t id, const char* sjis);
void HostDlg_TabSetSel(HostDlg* dlg, int32_t id, int32_t index);
int32_t HostDlg_TabGetSel(const HostDlg* dlg, int32_t id);

// ---------------------------------------------------------------------------
// Report list views. Colours are the original system's 0x00BBGGRR values.

// Grid lines and full-row selection; checkBoxes adds a check box column
// before the first column. Clears the columns and rows.
void HostDlg_LvSetup(HostDlg* dlg, int32_t id, int checkBoxes);
// align: 0 left, 1 right, 2 centre; width in pixels.
void HostDlg_LvAddColumn(HostDlg* dlg, int32_t id, const char* sjisTitle, int32_t align,
                         int32_t width);
// Replaces every row by count empty rows in the list's default colours,
// unchecked, none selected.
void HostDlg_LvSetRowCount(HostDlg* dlg, int32_t id, int32_t count);
int32_t HostDlg_LvRowCount(const HostDlg* dlg, int32_t id);
void HostDlg_LvSetCell(HostDlg* dlg, int32_t id, int32_t row, int32_t column, const char* sjis);
void HostDlg_LvSetRowColours(HostDlg* dlg, int32_t id, int32_t row, uint32_t text,
                             uint32_t background);
void HostDlg_LvSetDefaultColours(HostDlg* dlg, int32_t id, uint32_t text, uint32_t background);
void HostDlg_LvSetRowCheck(HostDlg* dlg, int32_t id, int32_t row, int checked);
int HostDlg_LvGetRowCheck(const HostDlg* dlg, int32_t id, int32_t row);
// The selected row, -1 none. Select: one row (-1 none), which also gets
// the focus.
int32_t HostDlg_LvGetSel(const HostDlg* dlg, int32_t id);
void HostDlg_LvSelect(HostDlg* dlg, int32_t id, int32_t row);
// Scrolls as little as possible to show row.
void HostDlg_LvEnsureVisible(HostDlg* dlg, int32_t id, int32_t row);
int32_t HostDlg_LvTopRow(const HostDlg* dlg, int32_t id);
// Whole rows that fit the list's visible height (at least 1).
int32_t HostDlg_LvRowsPerPage(const HostDlg* dlg, int32_t id);

// ---------------------------------------------------------------------------
// Choosers and boxes.

// The open (mode 0: the file must exist) or save (mode 1: asks before
// overwriting) chooser over owner. filter: description and pattern pairs
// (Shift-JIS; patterns such as "*.wa2" match without regard to case), the
// first pair chosen at the start. initial: the start file as a native
// absolute path (its folder is where the chooser opens). 1 with the native
// absolute path of the chosen file in chosen; 0 on cancel.
int HostDlg_FileName(HostDlg* owner, const std::vector<std::string>& filter,
                     const std::string& initial, int mode, std::string* chosen);
// A message box over owner (Host_MessageBox's styles and answers); a null
// owner: over the game's window.
int HostDlg_MessageBox(HostDlg* owner, const char* sjisText, const char* sjisTitle,
                       uint32_t style);

// ---------------------------------------------------------------------------
// Preview areas: a 16-bit picture (5-6-5, or 5-5-5 with is555) painted into
// the control, scaled 1:1; a left press there is reported as DLG_NOTIFY
// NM_CLICK with row = y << 16 | x.
void HostDlg_PreviewSet(HostDlg* dlg, int32_t id, const uint16_t* pixels, int32_t width,
                        int32_t height, int32_t pitch, bool is555);

// ---------------------------------------------------------------------------
// The frame's share: the SDL back end runs the toolkit's pending work after
// each poll (at most 256 dispatches, never waiting). Nothing headless.
void HostDlg_Pump();
// How many control calls missed their control since the start (see above).
int32_t HostDlg_Misses();
// Destroys every dialog (the program's end).
void HostDlg_DestroyAll();
// One line (UTF-8, tab-separated) for whoever drives the headless model,
// such as "refused WHAT" when the tool refuses an action: the tool runner
// prints it (DlgSim_SetEventSink). Nothing without a sink.
void HostDlg_ReportEvent(const std::string& utf8Line);
