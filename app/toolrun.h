// The tool runner of the headless test runs (--headless --tool FILE): after
// the normal start-up in debug mode (whose first script is not run) the game
// keeps running, one frame a line of FILE, and each line drives the
// authoring tool's windows on the headless dialog model as a person would.
// At the file's end (or at `quit`) the program closes as after --frames.
//
// FILE, one command a line (a line starting with '#' is a comment; blank
// lines are skipped; outside `type` a '#' outside quotes starts a comment).
// DLG is a template number; CTL a control's number, else its label or
// "GROUP/LABEL" (quoted when it holds spaces); LIST a number, or `list` for
// the unnumbered list:
//   open                     Tool_Open (the debug key F9)
//   click DLG CTL            a push button (check box: toggled)
//   check DLG CTL 0|1        a check box or radio button
//   type DLG CTL TEXT        the rest of the line into the emptied edit box
//   select DLG CTL N         combo entry N
//   row DLG LIST N | dbl DLG LIST N | tick DLG LIST N 0|1
//   key DLG LIST left|right|up|down
//   tab DLG N                the dialog's tab control shows tab N
//   close DLG                the close box
//   answer yes|no|ok         the answer of the next message box
//   file PATH|cancel         the next file chooser's choice (relative to the
//                            data folder, or absolute)
//   windows                  "win SLOT DLG X Y TITLE" for each open tool
//                            window, then "modal DLG TITLE" for each modal
//   dump DLG LIST            "cols ..." and "row ..." lines of the list
//   get DLG CTL              "ctl CTL KIND TEXT CHECKED ENABLED VISIBLE"
//   preview FILE.bmp         the sprite preview's picture (240 x 240) written
//                            as a 24-bit BMP, as --dump-frame writes
//   quit                     the end of the run
// Output is tab-separated on standard output, with the events as they come:
// "box TITLE TEXT ANSWER", "modal DLG open|end RESULT" and the lines other
// code reports through HostDlg_ReportEvent ("play PATH", "refused WHAT").
// While a modal runs it takes the next lines (no frames run meanwhile).
//
// The whole file is read first: a bad line ends the program with code 2 and
// its number on standard error before anything runs. A line a person could
// not carry out (the window not open; the control missing, disabled, hidden
// or of another kind; a row out of range), or a modal still open at the
// file's end, ends the run with code 3 and the line's number.
#pragma once

#include <string>

// The tool file of the run ("": none).
extern std::string AppToolFile;

// Runs the tool file; the program's exit code (0; 2 for a file that cannot
// be read or has a bad line; 3 for a line that could not be carried out).
int App_RunToolFile(const char* path);
