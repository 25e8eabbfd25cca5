// Driving the headless dialog model as a person would drive the real
// windows: the tool runner (tessaline --headless --tool FILE) and the tests.
// Every call acts on the model only (0 / -1 on the SDL back end).
//
// Dialogs are named by their template number: the innermost open modal of
// that template first, then child pages, then modeless windows. Controls by
// name: the number ("1037"), else the label or "GROUP/LABEL" as the layout
// file's id gives it; lists also "list" for the one unnumbered list.
//
// A user action checks what a person could do: the dialog is open, the
// control exists, is enabled and visible (its page shown), the row exists.
// While a modal runs only the innermost modal (with its pages) takes input;
// another window answers DLGSIM_DISABLED. A control inside a disabled or
// hidden group box is disabled or hidden with it; a control the layout file
// does not mark visible False is visible. Results: DLGSIM_OK, else the
// reason.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/host_dialog.h"

enum DlgSimResult : int {
    DLGSIM_OK = 0,
    DLGSIM_NO_WINDOW = 1,
    DLGSIM_NO_CONTROL = 2,
    DLGSIM_DISABLED = 3,
    DLGSIM_HIDDEN = 4,
    DLGSIM_BAD_ROW = 5,
    DLGSIM_WRONG_KIND = 6,
};
const char* DlgSim_ResultText(int result);

HostDlg* DlgSim_Window(int32_t templateId);

// Push button: BN_CLICKED (a check box is toggled first, a radio checked).
// Close box of a window: command 2 (a window made with closeBox 0, and a
// page, have none). An unnumbered control sends id 0xFFFF.
int DlgSim_Click(int32_t templateId, const std::string& control);
int DlgSim_Close(int32_t templateId);
// Check box: sets the state, then BN_CLICKED when it changed. Radio: checks
// it, clears its group, BN_CLICKED (0 for a radio: DLGSIM_WRONG_KIND).
int DlgSim_Check(int32_t templateId, const std::string& control, int checked);
// Empties the edit box (EN_CHANGE when it held text), then types utf8 one
// character at a time (EN_CHANGE after each).
int DlgSim_Type(int32_t templateId, const std::string& control, const std::string& utf8);
// Combo: picks entry n, CBN_SELCHANGE.
int DlgSim_Select(int32_t templateId, const std::string& control, int32_t n);
// List: click (row selected, NM_CLICK; row -1 a click below the rows,
// none selected), double-click (selected, NM_CLICK,
// NM_DBLCLK), check-box toggle (LVN_ITEMCHANGED when it changed), arrow key
// (LVN_KEYDOWN with VK_LEFT.. VK_DOWN).
int DlgSim_Row(int32_t templateId, const std::string& list, int32_t row);
int DlgSim_Dbl(int32_t templateId, const std::string& list, int32_t row);
int DlgSim_Tick(int32_t templateId, const std::string& list, int32_t row, int checked);
int DlgSim_Key(int32_t templateId, const std::string& list, int32_t vk);
// Preview area: a left press at (x, y) of the area (NM_CLICK with
// row = y << 16 | x).
int DlgSim_Press(int32_t templateId, const std::string& control, int32_t x, int32_t y);
// The picture last set into a preview area (HostDlg_PreviewSet), its rows
// packed; width and height 0 before any.
int DlgSim_Picture(int32_t templateId, const std::string& control, std::vector<uint16_t>* pixels,
                   int32_t* width, int32_t* height, bool* is555);
// Tab control: the first tab control of the dialog shows tab n
// (TCN_SELCHANGE).
int DlgSim_Tab(int32_t templateId, int32_t n);

// Read-outs, UTF-8 and tab-separated as the runner prints them; a line end
// or tab inside a text is written as the two characters \n or \t.
// "win SLOT DLG X Y TITLE" lines are the tool's (it knows the slots); the
// model gives the open modals, innermost last: "modal DLG TITLE".
std::vector<std::string> DlgSim_Modals();
// "cols TITLE:ALIGN:WIDTH..." (ALIGN 0 left, 1 right, 2 centre) then
// "row N SEL CHK FG BG CELL..." (SEL 0/1; CHK 0/1, "-" without check
// boxes; colours RRGGBB; one cell a column).
int DlgSim_Dump(int32_t templateId, const std::string& list, std::vector<std::string>* lines);
// "ctl CTL KIND TEXT CHECKED ENABLED VISIBLE" (TEXT: a combo's or tab
// control's chosen entry, a list's row count; the flags 0/1, as a person
// sees them: a control in a disabled group box is disabled).
int DlgSim_Get(int32_t templateId, const std::string& control, std::string* line);
// The title of a dialog (UTF-8).
std::string DlgSim_Title(const HostDlg* dlg);

// What comes: the answers of the next message boxes and file choosers, in
// order. A box without a queued answer takes the headless policy
// (--msgbox); an OK box takes up one answer whatever it is, a yes/no box
// given "ok" the policy. A chooser without one is cancelled; an open
// chooser (mode 0) given a file that does not exist is cancelled too.
void DlgSim_QueueAnswer(int answer);               // IDOK, IDYES, IDNO
void DlgSim_QueueFile(const std::string& native);  // "" cancels

// Events the model reports, one line each (UTF-8, tab-separated):
//   box TITLE TEXT ANSWER      every message box (HostDlg_MessageBox and
//                              Host_MessageBox alike), ANSWER ok|yes|no
//   modal DLG open | modal DLG end RESULT
// Null: none reported.
void DlgSim_SetEventSink(void (*sink)(const std::string& line));
// While a modal runs headless, the model calls the driver again and again;
// each call does one thing (the runner: its next line). The driver returns
// 1 to go on, 0 when it has nothing more (the modal then ends with -1).
void DlgSim_SetModalDriver(int (*driver)());
// Every layout file the resources hold: template numbers.
std::vector<int32_t> DlgSim_Templates();
// The controls of a template as the layout file gives them: "NAME\tKIND"
// (NAME the number or the label path).
std::vector<std::string> DlgSim_TemplateControls(int32_t templateId);
