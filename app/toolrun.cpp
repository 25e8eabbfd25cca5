/*
 * Turns a text file into a list of commands and plays them against the dialog model while the game
 * runs. The whole file is parsed first; then the main loop alternates one game frame with one
 * command. A command that opens a modal does not return until the modal ends, so ModalDriver takes
 * the following commands from the same list through the shared index g_next. Failures are recorded
 * in g_code, which both loops test before going on. The hooks are set just before the loop and put
 * back after the window's close has been handled.
 */
#include "app/toolrun.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/runfile.h"
#include "battle/frames.h"
#include "platform/gfx/bmpwrite.h"
#include "platform/host/host.h"
#include "platform/host/host_dialog.h"
#include "platform/host/host_dialogsim.h"
#include "platform/host/host_files.h"
#include "tool/preview.h"
#include "tool/tool.h"

std::string AppToolFile;

namespace {

// A new kind needs a branch in ParseLine, which picks it, and a case in Execute, which carries it
// out.
enum CommandKind {
    CMD_OPEN,
    CMD_CLICK,
    CMD_CHECK,
    CMD_TYPE,
    CMD_SELECT,
    CMD_ROW,
    CMD_DBL,
    CMD_TICK,
    CMD_KEY,
    CMD_TAB,
    CMD_CLOSE,
    CMD_ANSWER,
    CMD_FILE,
    CMD_WINDOWS,
    CMD_DUMP,
    CMD_GET,
    CMD_PREVIEW,
    CMD_QUIT,
};

// One parsed line. Which fields hold something depends on kind; lineNo and line are filled in by
// App_RunToolFile and serve the error messages.
struct Command {
    CommandKind kind = CMD_OPEN;
    int lineNo = 0;
    std::string line;
    int32_t dlg = 0;
    std::string control;  // CTL or LIST
    std::string text;     // type's text, file's path
    // n is an entry, row or tab number; value is a 0/1 state, a virtual key code or a message box
    // answer, depending on kind.
    int32_t n = 0, value = 0;
};

// The words of a line from *at: a word in double quotes may hold spaces
// (and '#'); elsewhere '#' starts a comment. false for an unclosed quote.
bool NextWord(const std::string& s, size_t* at, std::string* word, bool* found) {
    size_t i = *at;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        i++;
    *found = false;
    word->clear();
    // The end of the line and a comment both count as success with found false, which is how Words
    // knows to stop.
    if (i >= s.size() || s[i] == '#') {
        *at = s.size();
        return true;
    }
    if (s[i] == '"') {
        const size_t close = s.find('"', i + 1);
        if (close == std::string::npos)
            return false;
        *word = s.substr(i + 1, close - i - 1);
        *at = close + 1;
        *found = true;
        // A closing quote must be followed by a blank or the line's end, so "a"b is a bad line and
        // not two words.
        return *at >= s.size() || s[*at] == ' ' || s[*at] == '\t';
    }
    size_t j = i;
    while (j < s.size() && s[j] != ' ' && s[j] != '\t' && s[j] != '#')
        j++;
    *word = s.substr(i, j - i);
    *at = j;
    *found = true;
    return true;
}

// Up to max words of the line (a bad quote: false); *rest is where the
// last taken word ended.
bool Words(const std::string& s, size_t max, std::vector<std::string>* w, size_t* rest) {
    size_t at = 0;
    w->clear();
    while (w->size() < max) {
        std::string word;
        bool found = false;
        if (!NextWord(s, &at, &word, &found))
            return false;
        if (!found)
            break;
        w->push_back(word);
    }
    *rest = at;
    return true;
}

// Each branch tests the exact number of words, so a surplus word makes the line bad. For example,
// tick 130 list 4 1 has five words and gives dlg 130, control list, n 4 and value 1.
bool ParseLine(const std::string& line, Command* c, bool* blank) {
    size_t first = line.find_first_not_of(" \t");
    *blank = first == std::string::npos || line[first] == '#';
    if (*blank)
        return true;
    std::vector<std::string> w;
    size_t rest = 0;
    // This has to be known before splitting: the text of a type line may hold quotes and '#',
    // which NextWord would take as syntax. Only its first three words are split off.
    const bool isType =
        line.compare(first, 5, "type ") == 0 || line.compare(first, 5, "type\t") == 0;
    if (!Words(line, isType ? 3 : 64, &w, &rest) || w.empty())
        return false;
    const std::string& cmd = w[0];
    // Checks the word count and stores the dialog number in one go. The count test comes first, so
    // w[1] and w[2] are not read from a shorter line.
    auto dlgAnd = [&](size_t words) {
        return w.size() == words && RunFile_ToInt(w[1], &c->dlg) && (words < 3 || !w[2].empty());
    };
    if (w.size() >= 3)
        c->control = w[2];
    if (cmd == "open" && w.size() == 1) {
        c->kind = CMD_OPEN;
    } else if (cmd == "click" && dlgAnd(3)) {
        c->kind = CMD_CLICK;
    } else if (cmd == "check" && w.size() == 4 && dlgAnd(4) && (w[3] == "0" || w[3] == "1")) {
        c->kind = CMD_CHECK;
        c->value = w[3] == "1";
    } else if (isType) {
        // Fewer than three words means the control is missing. A line that ends right after the
        // control is accepted and leaves text empty; type 120 5 a # b gives the text a # b.
        if (w.size() != 3 || !RunFile_ToInt(w[1], &c->dlg) || w[2].empty())
            return false;
        c->kind = CMD_TYPE;
        // The rest of the line after one separator, as it stands.
        if (rest < line.size())
            c->text = line.substr(rest + 1);
    } else if ((cmd == "select" || cmd == "row" || cmd == "dbl") && dlgAnd(4) &&
               RunFile_ToInt(w[3], &c->n)) {
        c->kind = cmd == "select" ? CMD_SELECT : cmd == "row" ? CMD_ROW : CMD_DBL;
    } else if (cmd == "tick" && dlgAnd(5) && RunFile_ToInt(w[3], &c->n) &&
               (w[4] == "0" || w[4] == "1")) {
        c->kind = CMD_TICK;
        c->value = w[4] == "1";
    } else if (cmd == "key" && dlgAnd(4)) {
        c->kind = CMD_KEY;
        const std::string& k = w[3];
        c->value = k == "left"    ? VK_LEFT
                   : k == "right" ? VK_RIGHT
                   : k == "up"    ? VK_UP
                   : k == "down"  ? VK_DOWN
                                  : 0;
        // Zero stands for an unknown key name here, so such a line is refused while parsing.
        if (!c->value)
            return false;
    } else if (cmd == "tab" && w.size() == 3 && RunFile_ToInt(w[1], &c->dlg) &&
               RunFile_ToInt(w[2], &c->n)) {
        c->kind = CMD_TAB;
    } else if (cmd == "close" && w.size() == 2 && RunFile_ToInt(w[1], &c->dlg)) {
        c->kind = CMD_CLOSE;
    } else if (cmd == "answer" && w.size() == 2 &&
               (w[1] == "yes" || w[1] == "no" || w[1] == "ok")) {
        c->kind = CMD_ANSWER;
        c->value = w[1] == "yes" ? IDYES : w[1] == "no" ? IDNO : IDOK;
    } else if (cmd == "file" && w.size() == 2) {
        c->kind = CMD_FILE;
        c->text = w[1];
    } else if (cmd == "windows" && w.size() == 1) {
        c->kind = CMD_WINDOWS;
    } else if (cmd == "dump" && dlgAnd(3)) {
        c->kind = CMD_DUMP;
    } else if (cmd == "get" && dlgAnd(3)) {
        c->kind = CMD_GET;
    } else if (cmd == "preview" && w.size() == 2 && !w[1].empty()) {
        c->kind = CMD_PREVIEW;
        c->text = w[1];
    } else if (cmd == "quit" && w.size() == 1) {
        c->kind = CMD_QUIT;
    } else {
        return false;
    }
    return true;
}

// The run's state: the commands, the next one, the failure.
const char* g_path = "";
// Not changed once the run has started, so the references that Execute and ModalDriver hold stay
// valid while nested commands advance g_next.
std::vector<Command> g_commands;
size_t g_next = 0;
int g_code = 0;
bool g_quit = false;

void PrintLine(const std::string& line) {
    std::printf("%s\n", line.c_str());
    // Flushed line by line so that the output keeps its order against the unbuffered messages on
    // standard error, even when standard output is a pipe.
    std::fflush(stdout);
}

// Only reports and records; the command loops stop when they next see a nonzero g_code.
void Fail(const Command& c, const char* why) {
    std::fprintf(stderr, "tessaline: %s:%d: %s: %s\n", g_path, c.lineNo, why, c.line.c_str());
    g_code = 3;
}

// A chooser's file: absolute as given, else in the data folder (the current
// one).
std::string NativePath(const std::string& p) {
    if (p.empty() || p[0] == '/')
        return p;
    const std::string cwd = Host_NativePath(Host_GetCurrentDir().c_str());
    if (cwd.empty())
        return p;
    return cwd + "/" + p;
}

// Runs one command and turns any result other than DLGSIM_OK into a failure of the run. It can be
// entered again from within itself: a click that opens a modal leads to ModalDriver, which
// executes the next line before the click returns.
void Execute(const Command& c) {
    int r = DLGSIM_OK;
    switch (c.kind) {
        case CMD_OPEN:
            Tool_Open();
            break;
        case CMD_CLICK:
            r = DlgSim_Click(c.dlg, c.control);
            break;
        case CMD_CHECK:
            r = DlgSim_Check(c.dlg, c.control, c.value);
            break;
        case CMD_TYPE:
            r = DlgSim_Type(c.dlg, c.control, c.text);
            break;
        case CMD_SELECT:
            r = DlgSim_Select(c.dlg, c.control, c.n);
            break;
        case CMD_ROW:
            r = DlgSim_Row(c.dlg, c.control, c.n);
            break;
        case CMD_DBL:
            r = DlgSim_Dbl(c.dlg, c.control, c.n);
            break;
        case CMD_TICK:
            r = DlgSim_Tick(c.dlg, c.control, c.n, c.value);
            break;
        case CMD_KEY:
            r = DlgSim_Key(c.dlg, c.control, c.value);
            break;
        case CMD_TAB:
            r = DlgSim_Tab(c.dlg, c.n);
            break;
        case CMD_CLOSE:
            r = DlgSim_Close(c.dlg);
            break;
        case CMD_ANSWER:
            // Nothing is answered yet. The answer waits for the next box, so this line has to
            // stand before the one that opens it.
            DlgSim_QueueAnswer(c.value);
            break;
        case CMD_FILE:
            // The word cancel is taken before the path is completed, so a file of that name has to
            // be written another way, such as ./cancel.
            DlgSim_QueueFile(c.text == "cancel" ? std::string() : NativePath(c.text));
            break;
        case CMD_WINDOWS:
            for (const std::string& line : Tool_WindowLines())
                PrintLine(line);
            for (const std::string& line : DlgSim_Modals())
                PrintLine(line);
            break;
        case CMD_DUMP: {
            std::vector<std::string> lines;
            r = DlgSim_Dump(c.dlg, c.control, &lines);
            for (const std::string& line : lines)
                PrintLine(line);
            break;
        }
        case CMD_GET: {
            std::string line;
            r = DlgSim_Get(c.dlg, c.control, &line);
            if (r == DLGSIM_OK)
                PrintLine(line);
            break;
        }
        case CMD_PREVIEW: {
            // The preview panel's picture as --dump-frame writes the back
            // buffer.
            std::vector<uint16_t> pixels;
            int32_t width = 0, height = 0;
            bool is555 = false;
            // The pixels are 16 bits each, hence the row length of width * 2 bytes below: 480 for
            // a picture 240 wide. is555 tells the writer which 16-bit layout they have.
            r = DlgSim_Picture(PREVIEW_TEMPLATE, std::to_string(PREVIEW_AREA), &pixels, &width,
                               &height, &is555);
            if (r == DLGSIM_OK && (width <= 0 || height <= 0)) {
                // These two failures return at once because r is still DLGSIM_OK and has no text
                // for them.
                Fail(c, "no picture");
                return;
            }
            if (r == DLGSIM_OK &&
                !Bmp_Write24(c.text.c_str(), pixels.data(), width, height, width * 2, is555)) {
                Fail(c, "cannot write the file");
                return;
            }
            break;
        }
        case CMD_QUIT:
            g_quit = true;
            break;
    }
    if (r != DLGSIM_OK)
        Fail(c, DlgSim_ResultText(r));
}

// Inside a modal: the next line, no frame. A quit, the file's end or a
// failure end the modal (with -1) and the run with code 3.
int ModalDriver() {
    // Returning 0 ends the modal and 1 keeps it running. With modals inside one another, this test
    // also ends the outer ones after the inner one has stopped the run.
    if (g_code || g_quit)
        return 0;
    if (g_next >= g_commands.size()) {
        // The list cannot be empty here: the driver is called only while the main loop runs, and
        // that needs at least one command.
        const Command& last = g_commands.back();
        std::fprintf(stderr, "tessaline: %s:%d: a modal is still open at the end\n", g_path,
                     last.lineNo);
        g_code = 3;
        return 0;
    }
    // The index moves on before Execute, so a further modal opened by this command starts with the
    // line after it.
    const Command& c = g_commands[g_next++];
    if (c.kind == CMD_QUIT) {
        Fail(c, "a modal is still open");
        return 0;
    }
    Execute(c);
    return g_code ? 0 : 1;
}

void Sink(const std::string& line) {
    PrintLine(line);
}

// One frame of the game as the main loop runs it: the waiting messages,
// then the paced frame. False once the window is gone.
bool Frame() {
    HostMsg msg;
    while (Host_PeekMessage(&msg)) {
        if (!Host_GetMessage(&msg)) {
            // The quit message has been taken off the queue, so it is posted again for whoever
            // reads messages after this run.
            Host_PostQuitMessage(int(msg.wParam));
            return false;
        }
        Host_DispatchMessage(msg);
    }
    App_IdleFrame();
    return Host_IsWindow(MainWindow);
}

// The end as after --frames: the window's close request (with its
// confirmation), then its messages until the quit.
void Close() {
    // The window may already be gone, as when Frame ended the loop.
    if (!Host_IsWindow(MainWindow))
        return;
    Host_PostMessage(MainWindow, WM_CLOSE, 0, 0);
    HostMsg msg;
    // If the confirmation is declined the window stays, and the loop simply ends when no message
    // is waiting.
    while (Host_PeekMessage(&msg)) {
        if (!Host_GetMessage(&msg)) {
            Host_PostQuitMessage(int(msg.wParam));
            return;
        }
        Host_DispatchMessage(msg);
    }
}

}  // namespace

int App_RunToolFile(const char* path) {
    std::string text;
    if (!RunFile_Read(path, &text)) {
        std::fprintf(stderr, "tessaline: cannot read %s\n", path);
        return 2;
    }
    // Only the pointer is kept, so the caller's string must last for the whole run.
    g_path = path;
    g_commands.clear();
    g_next = 0;
    g_code = 0;
    g_quit = false;
    int lineNo = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        lineNo++;
        // Files with CR LF line ends are accepted; otherwise the CR would become part of the last
        // word.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        Command c;
        bool blank = false;
        if (!ParseLine(line, &c, &blank)) {
            std::fprintf(stderr, "tessaline: %s:%d: bad line: %s\n", path, lineNo, line.c_str());
            // No hook has been set at this point, so there is nothing to put back.
            return 2;
        }
        if (blank)
            continue;
        c.lineNo = lineNo;
        c.line = line;
        g_commands.push_back(c);
    }

    // The game runs on by itself, its first script not started.
    void (*const adventure)() = App_AdventureUpdate;
    // The pointer is cleared for the run only and restored at the end.
    App_AdventureUpdate = nullptr;
    DlgSim_SetEventSink(Sink);
    DlgSim_SetModalDriver(ModalDriver);
    while (g_next < g_commands.size() && !g_code && !g_quit) {
        if (!Frame())
            break;
        // A command can consume more than its own line, since modals opened by it advance g_next;
        // the loop condition therefore reads the index afresh.
        Execute(g_commands[g_next++]);
    }
    // Removed before Close so that the confirmation box does not take leftover lines as commands.
    // The event sink stays until afterwards, so events from closing are still printed.
    DlgSim_SetModalDriver(nullptr);
    Close();
    std::fflush(stdout);
    DlgSim_SetEventSink(nullptr);
    App_AdventureUpdate = adventure;
    return g_code;
}
