// A small program for the real-window test of the dialog layer's GTK back
// end (tests/integration/tool_x11.sh): a game window and the test layouts
// 9001 (every kind of control) and 9002 (a page, also run as a modal),
// driven by commands on standard input, one a line; what the dialog
// procedures receive is printed on standard output, one line each:
//
//   open                 window 9001 (its close box sends command 2)
//   move X Y             moves its frame's top-left; "rect L T R B" follows
//   rect                 "rect L T R B": its outer rectangle as it is now
//   fill                 list 1030: two columns, three rows, coloured
//   check ID 0|1         sets a check box from the program (no command)
//   get ID               "check ID STATE" and "sel ID ROW" (list 1030)
//   text ID              "text ID TEXT": an edit box's text (UTF-8)
//   page                 9002 as a page of 9001, shown
//   file PATH            the open chooser for "*.wa2" files starting at
//                        PATH: "file 1 CHOSEN" or "file 0"
//   preview              a 40 x 30 picture into preview 1060
//   box                  a yes/no box over 9001: "box ANSWER"
//   modal                runs 9002 as a modal over 9001: "modal RESULT"
//                        when it ends (its button ends it with 7, its
//                        close box with 2)
//   quit
//
// Procedure lines: "init DLG", "command ID CODE", "notify ID CODE ROW KEY
// CHECKED", "destroy DLG"; the game window's "close" (which ends the
// program).
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/host_dialog.h"

namespace {

HostDlg* g_main = nullptr;
bool g_quit = false;

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

intptr_t Proc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    const int32_t tpl = HostDlg_TemplateOf(dlg);
    char line[128];
    switch (message) {
        case DLG_INIT:
            std::snprintf(line, sizeof line, "init %d", tpl);
            Say(line);
            return 1;
        case DLG_DESTROY:
            std::snprintf(line, sizeof line, "destroy %d", tpl);
            Say(line);
            return 0;
        case DLG_COMMAND: {
            const int id = (int)(wParam & 0xFFFF), code = (int)(wParam >> 16);
            std::snprintf(line, sizeof line, "command %d %d", id, code);
            Say(line);
            if (tpl == 9002 && id == 1102)
                HostDlg_EndModal(dlg, 7);
            if (tpl == 9002 && id == DLG_IDCANCEL)
                HostDlg_EndModal(dlg, DLG_IDCANCEL);
            return 1;
        }
        case DLG_NOTIFY: {
            const HostDlgNotify* n = (const HostDlgNotify*)lParam;
            std::snprintf(line, sizeof line, "notify %d %d %d %d %d", (int)wParam, n->code, n->row,
                          n->key, n->checked);
            Say(line);
            return 1;
        }
        default:
            return 0;
    }
}

void SayRect() {
    int32_t r[4];
    HostDlg_GetRect(g_main, r);
    char line[96];
    std::snprintf(line, sizeof line, "rect %d %d %d %d", r[0], r[1], r[2], r[3]);
    Say(line);
}

void Fill() {
    HostDlg_LvSetup(g_main, 1030, 1);
    HostDlg_LvAddColumn(g_main, 1030, "名前", 0, 120);
    HostDlg_LvAddColumn(g_main, 1030, "値", 1, 60);
    HostDlg_LvSetRowCount(g_main, 1030, 3);
    const char* names[3] = {"剣", "盾", "ソ表"};
    const char* values[3] = {"10", "-998", "32767"};
    for (int r = 0; r < 3; ++r) {
        HostDlg_LvSetCell(g_main, 1030, r, 0, names[r]);
        HostDlg_LvSetCell(g_main, 1030, r, 1, values[r]);
    }
    HostDlg_LvSetRowColours(g_main, 1030, 1, 0x0000FF, 0xFFE0E0);
    HostDlg_LvSetRowCheck(g_main, 1030, 2, 1);
    Say("filled");
}

void Run(const std::string& cmd) {
    std::vector<std::string> w;
    size_t at = 0;
    while (at < cmd.size()) {
        size_t end = cmd.find(' ', at);
        if (end == std::string::npos)
            end = cmd.size();
        if (end > at)
            w.push_back(cmd.substr(at, end - at));
        at = end + 1;
    }
    if (w.empty())
        return;
    char line[96];
    if (w[0] == "open") {
        g_main = HostDlg_Create(9001, nullptr, Proc, 0, 1);
        Say(g_main ? "opened" : "not opened");
    } else if (w[0] == "move" && w.size() == 3 && g_main) {
        HostDlg_MoveTo(g_main, std::stoi(w[1]), std::stoi(w[2]));
        SayRect();
    } else if (w[0] == "rect" && g_main) {
        SayRect();
    } else if (w[0] == "fill" && g_main) {
        Fill();
    } else if (w[0] == "check" && w.size() == 3 && g_main) {
        HostDlg_SetCheck(g_main, std::stoi(w[1]), std::stoi(w[2]));
        Say("checked");
    } else if (w[0] == "get" && w.size() == 2 && g_main) {
        const int id = std::stoi(w[1]);
        std::snprintf(line, sizeof line, "check %d %d", id, HostDlg_GetCheck(g_main, id));
        Say(line);
        std::snprintf(line, sizeof line, "sel 1030 %d", HostDlg_LvGetSel(g_main, 1030));
        Say(line);
    } else if (w[0] == "text" && w.size() == 2 && g_main) {
        std::string sjis;
        const int ok = HostDlg_GetText(g_main, std::stoi(w[1]), &sjis);
        Say("text " + w[1] + (ok ? " " + Host_SjisToUtf8(sjis) : std::string(" -")));
    } else if (w[0] == "page" && g_main) {
        HostDlg* page = HostDlg_CreateChild(9002, g_main, Proc, 0);
        if (page)
            HostDlg_ShowPage(page);
        Say(page ? "page shown" : "no page");
    } else if (w[0] == "file" && w.size() == 2) {
        std::string chosen;
        const int ok = HostDlg_FileName(g_main, {"技 (*.wa2)", "*.wa2"}, w[1], 0, &chosen);
        Say(ok ? "file 1 " + chosen : std::string("file 0"));
    } else if (w[0] == "preview" && g_main) {
        std::vector<uint16_t> picture(40 * 30, 0xF800);
        HostDlg_PreviewSet(g_main, 1060, picture.data(), 40, 30, 40 * 2, false);
        Say("previewed");
    } else if (w[0] == "box" && g_main) {
        const int answer = HostDlg_MessageBox(g_main, "消しますか？", "質問", MB_YESNO);
        Say("box " + std::to_string(answer));
    } else if (w[0] == "modal") {
        const intptr_t result = HostDlg_RunModal(9002, g_main, Proc, 0);
        std::snprintf(line, sizeof line, "modal %d", (int)result);
        Say(line);
    } else if (w[0] == "quit") {
        g_quit = true;
    } else {
        Say("bad command: " + cmd);
    }
}

intptr_t GameProc(HostWindow* w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    (void)w;
    (void)wParam;
    (void)lParam;
    if (message == WM_CLOSE) {
        Say("close");
        g_quit = true;
    }
    return 0;
}

}  // namespace

int main() {
    HostOptions options;
    options.headless = false;
    if (!Host_Init(options)) {
        std::fprintf(stderr, "dialog_probe: no window system\n");
        return 2;
    }
    HostWindow* game = Host_CreateWindow("Probe", "Probe", GameProc);
    if (!game) {
        std::fprintf(stderr, "dialog_probe: no window\n");
        return 2;
    }
    Host_ShowWindow(game);
    std::vector<uint16_t> picture(640 * 480, 0x001F);
    Host_Present(game, picture.data(), 640, 480, 640 * 2, false);
    if (!HostDlg_Start()) {
        std::fprintf(stderr, "dialog_probe: no dialogs\n");
        return 2;
    }
    Say("ready");
    std::string pending;
    while (!g_quit) {
        Host_PumpMessages();
        pollfd in{0, POLLIN, 0};
        if (poll(&in, 1, 15) > 0) {
            char buf[256];
            const ssize_t n = read(0, buf, sizeof buf);
            if (n <= 0)
                break;
            pending.append(buf, (size_t)n);
            size_t nl;
            while ((nl = pending.find('\n')) != std::string::npos) {
                std::string cmd = pending.substr(0, nl);
                pending.erase(0, nl + 1);
                Run(cmd);
            }
        }
    }
    HostDlg_DestroyAll();
    Host_DestroyWindow(game);
    Host_Quit();
    return 0;
}
