// The dialog layer on its headless model: dialogs from the test layouts
// d9001 (one control of every kind) and d9002 (a page), driven through
// host_dialogsim.h as a person would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/host_dialog.h"
#include "platform/host/host_dialogsim.h"
#include "tests/platform/host/host_test_util.h"

using hosttest::U8;

namespace {

constexpr int32_t kWindow = 9001, kPage = 9002;

// What the procedures received, one line each: "TEMPLATE MESSAGE DETAIL".
std::vector<std::string> g_log;
std::vector<std::string> g_events;

void Sink(const std::string& line) {
    g_events.push_back(line);
}

intptr_t Record(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    std::string line = std::to_string(HostDlg_TemplateOf(dlg)) + " ";
    switch (message) {
        case DLG_INIT:
            line += "init " + std::to_string((long long)lParam);
            HostDlg_SetUser(dlg, lParam);
            break;
        case DLG_DESTROY:
            line += "destroy";
            break;
        case DLG_COMMAND:
            line +=
                "command " + std::to_string(wParam & 0xFFFF) + " " + std::to_string(wParam >> 16);
            break;
        case DLG_NOTIFY: {
            const auto* n = reinterpret_cast<const HostDlgNotify*>(lParam);
            line += "notify " + std::to_string((int32_t)wParam) + " " + std::to_string(n->code) +
                    " " + std::to_string(n->row) + " " + std::to_string(n->key) + " " +
                    std::to_string(n->checked);
            break;
        }
        default:
            line += "message " + std::to_string(message);
    }
    g_log.push_back(line);
    return 0;
}

class DialogModel : public ::testing::Test {
protected:
    void SetUp() override {
        HostOptions options;
        options.headless = true;
        options.screenWidth = 800;
        options.screenHeight = 600;
        ASSERT_EQ(Host_Init(options), 1);
        ASSERT_EQ(HostDlg_Start(), 1);
        g_log.clear();
        g_events.clear();
        DlgSim_SetEventSink(Sink);
        DlgSim_SetModalDriver(nullptr);
    }
    void TearDown() override {
        HostDlg_DestroyAll();
        DlgSim_SetEventSink(nullptr);
        DlgSim_SetModalDriver(nullptr);
        Host_Quit();
    }
    HostDlg* Open() {
        HostDlg* dlg = HostDlg_Create(kWindow, nullptr, Record, 5);
        EXPECT_NE(dlg, nullptr);
        g_log.clear();
        return dlg;
    }
    static std::string Get(const std::string& control) {
        std::string line;
        EXPECT_EQ(DlgSim_Get(kWindow, control, &line), DLGSIM_OK) << control;
        return line;
    }
};

}  // namespace

TEST_F(DialogModel, ControlsComeFromTheLayout) {
    const std::vector<int32_t> templates = DlgSim_Templates();
    EXPECT_NE(std::find(templates.begin(), templates.end(), kWindow), templates.end());
    EXPECT_NE(std::find(templates.begin(), templates.end(), kPage), templates.end());

    const std::vector<std::string> want = {
        "1001\tbutton",       "1002\tcheck",  "1003\tcheck",           "1004\tradio",
        "1005\tradio",        "1006\tradio",  "1007\tbutton",          "1008\tbutton",
        "1010\tedit",         "1011\tstatic", "1020\tgroup",           U8(u8"組/追加\tbutton"),
        U8(u8"追加\tbutton"), "1021\tgroup",  U8(u8"外/消す\tbutton"), "1030\tlist",
        "list\tlist",         "1040\ttab",    "1050\tcombo",           "1060\tpreview",
        "pages\tpages"};
    EXPECT_EQ(DlgSim_TemplateControls(kWindow), want);

    HostDlg* dlg = Open();
    EXPECT_EQ(DlgSim_Title(dlg), U8(u8"試験窓"));
    std::string text;
    EXPECT_EQ(HostDlg_GetText(dlg, 1010, &text), 1);
    EXPECT_EQ(text, "初め");
    // Disabled and hidden as the file says; the first radio of a group
    // starts checked.
    EXPECT_EQ(HostDlg_IsEnabled(dlg, 1007), 0);
    EXPECT_EQ(Get("1007"), U8(u8"ctl\t1007\tbutton\t(未定)\t0\t0\t1"));
    EXPECT_EQ(Get("1008"), U8(u8"ctl\t1008\tbutton\t隠れ\t0\t1\t0"));
    EXPECT_EQ(HostDlg_GetCheck(dlg, 1004), 1);
    EXPECT_EQ(HostDlg_GetCheck(dlg, 1005), 0);
    EXPECT_EQ(HostDlg_HasControl(dlg, 1999), 0);
    // A group box's label given as its label widget names its controls.
    EXPECT_EQ(Get("1021"), U8(u8"ctl\t1021\tgroup\t外\t0\t1\t1"));
    EXPECT_EQ(DlgSim_Click(kWindow, U8(u8"外/消す")), DLGSIM_OK);
    EXPECT_EQ(HostDlg_TemplateOf(dlg), kWindow);
    EXPECT_EQ(HostDlg_User(dlg), 5);
    EXPECT_EQ(HostDlg_Create(4242, nullptr, Record, 0), nullptr);  // no such layout
}

TEST_F(DialogModel, OnlyTheUsersActionsNotify) {
    HostDlg* dlg = Open();
    // What the program sets sends nothing.
    HostDlg_SetText(dlg, 1010, "表");
    HostDlg_SetCheck(dlg, 1002, 1);
    HostDlg_ComboAdd(dlg, 1050, "a");
    HostDlg_ComboSetSel(dlg, 1050, 0);
    HostDlg_LvSetup(dlg, 1030, 1);
    HostDlg_LvSetRowCount(dlg, 1030, 3);
    HostDlg_LvSelect(dlg, 1030, 1);
    HostDlg_LvSetRowCheck(dlg, 1030, 1, 1);
    HostDlg_TabAdd(dlg, 1040, "x");
    EXPECT_TRUE(g_log.empty());

    // The user's: a check changed by the user notifies, one left as it was
    // does not; typing clears the box first, then one change a character.
    EXPECT_EQ(DlgSim_Check(kWindow, "1002", 1), DLGSIM_OK);
    EXPECT_EQ(DlgSim_Check(kWindow, "1002", 0), DLGSIM_OK);
    EXPECT_EQ(DlgSim_Click(kWindow, "1001"), DLGSIM_OK);
    EXPECT_EQ(DlgSim_Type(kWindow, "1010", U8(u8"ソ～")), DLGSIM_OK);
    EXPECT_EQ(DlgSim_Select(kWindow, "1050", 0), DLGSIM_OK);
    EXPECT_EQ(DlgSim_Tick(kWindow, "1030", 1, 1), DLGSIM_OK);  // already ticked
    EXPECT_EQ(DlgSim_Tick(kWindow, "1030", 2, 1), DLGSIM_OK);
    EXPECT_EQ(DlgSim_Dbl(kWindow, "1030", 0), DLGSIM_OK);
    EXPECT_EQ(DlgSim_Key(kWindow, "1030", VK_DOWN), DLGSIM_OK);
    EXPECT_EQ(DlgSim_Tab(kWindow, 0), DLGSIM_OK);
    EXPECT_EQ(DlgSim_Close(kWindow), DLGSIM_OK);
    const std::vector<std::string> want = {
        "9001 command 1002 0",          "9001 command 1001 0",         "9001 command 1010 768",
        "9001 command 1010 768",        "9001 command 1010 768",       "9001 command 1050 1",
        "9001 notify 1030 -101 2 0 1",  "9001 notify 1030 -2 0 0 0",   "9001 notify 1030 -3 0 0 0",
        "9001 notify 1030 -155 0 40 0", "9001 notify 1040 -551 0 0 0", "9001 command 2 0"};
    EXPECT_EQ(g_log, want);
    std::string text;
    EXPECT_EQ(HostDlg_GetText(dlg, 1010, &text), 1);
    EXPECT_EQ(text, "ソ～");

    // What a person cannot do.
    struct Case {
        const char* control;
        int result;
    } cases[] = {{"1007", DLGSIM_DISABLED},
                 {"1008", DLGSIM_HIDDEN},
                 {"1999", DLGSIM_NO_CONTROL},
                 {"1011", DLGSIM_WRONG_KIND}};
    for (const Case& c : cases)
        EXPECT_EQ(DlgSim_Click(kWindow, c.control), c.result) << c.control;
    HostDlg_Enable(dlg, 1020, 0);  // a group box takes its controls with it
    EXPECT_EQ(DlgSim_Click(kWindow, U8(u8"組/追加")), DLGSIM_DISABLED);
    EXPECT_EQ(DlgSim_Click(kWindow, U8(u8"追加")), DLGSIM_OK);
    EXPECT_EQ(DlgSim_Select(kWindow, "1050", 1), DLGSIM_BAD_ROW);
    EXPECT_EQ(DlgSim_Row(kWindow, "1030", 3), DLGSIM_BAD_ROW);
    EXPECT_EQ(DlgSim_Tick(kWindow, "list", 0, 1), DLGSIM_BAD_ROW);
    EXPECT_EQ(DlgSim_Click(kPage, "1102"), DLGSIM_NO_WINDOW);
}

TEST_F(DialogModel, RadioGroups) {
    HostDlg* dlg = Open();
    EXPECT_EQ(DlgSim_Check(kWindow, "1006", 1), DLGSIM_OK);
    EXPECT_EQ(HostDlg_GetCheck(dlg, 1004), 0);
    EXPECT_EQ(HostDlg_GetCheck(dlg, 1006), 1);
    EXPECT_EQ(DlgSim_Click(kWindow, "1005"), DLGSIM_OK);
    EXPECT_EQ(HostDlg_GetCheck(dlg, 1005), 1);
    EXPECT_EQ(HostDlg_GetCheck(dlg, 1006), 0);
    EXPECT_EQ(DlgSim_Check(kWindow, "1005", 0), DLGSIM_WRONG_KIND);
    EXPECT_EQ(g_log, (std::vector<std::string>{"9001 command 1006 0", "9001 command 1005 0"}));
    // The program's check moves the group's too, and sends nothing.
    HostDlg_SetCheck(dlg, 1004, 1);
    EXPECT_EQ(HostDlg_GetCheck(dlg, 1005), 0);
    EXPECT_EQ(g_log.size(), 2u);
}

TEST_F(DialogModel, Lists) {
    HostDlg* dlg = Open();
    HostDlg_LvSetup(dlg, 1030, 1);
    HostDlg_LvAddColumn(dlg, 1030, "名前", 0, 80);
    HostDlg_LvAddColumn(dlg, 1030, "No", 1, 40);
    HostDlg_LvSetDefaultColours(dlg, 1030, 0x000000, 0xF0F0F0);
    HostDlg_LvSetRowCount(dlg, 1030, 40);
    EXPECT_EQ(HostDlg_LvRowCount(dlg, 1030), 40);
    HostDlg_LvSetCell(dlg, 1030, 0, 0, "表");
    HostDlg_LvSetCell(dlg, 1030, 0, 1, "12");
    HostDlg_LvSetRowColours(dlg, 1030, 1, 0x0000FF, 0x00FF00);  // red on green
    HostDlg_LvSetRowCheck(dlg, 1030, 1, 1);
    HostDlg_LvSelect(dlg, 1030, 1);
    std::vector<std::string> lines;
    ASSERT_EQ(DlgSim_Dump(kWindow, "1030", &lines), DLGSIM_OK);
    ASSERT_EQ(lines.size(), 41u);
    EXPECT_EQ(lines[0], U8(u8"cols\t名前:0:80\tNo:1:40"));
    EXPECT_EQ(lines[1], U8(u8"row\t0\t0\t0\t000000\tF0F0F0\t表\t12"));
    EXPECT_EQ(lines[2], "row\t1\t1\t1\tFF0000\t00FF00\t\t");
    EXPECT_EQ(HostDlg_LvGetSel(dlg, 1030), 1);
    EXPECT_EQ(HostDlg_LvGetRowCheck(dlg, 1030, 1), 1);

    // Scrolling: as little as shows the row, the page full where it can be.
    EXPECT_EQ(HostDlg_LvRowsPerPage(dlg, 1030), 16);
    EXPECT_EQ(HostDlg_LvTopRow(dlg, 1030), 0);
    HostDlg_LvEnsureVisible(dlg, 1030, 20);
    EXPECT_EQ(HostDlg_LvTopRow(dlg, 1030), 5);
    HostDlg_LvEnsureVisible(dlg, 1030, 10);
    EXPECT_EQ(HostDlg_LvTopRow(dlg, 1030), 5);
    HostDlg_LvEnsureVisible(dlg, 1030, 2);
    EXPECT_EQ(HostDlg_LvTopRow(dlg, 1030), 2);
    HostDlg_LvEnsureVisible(dlg, 1030, 39);
    EXPECT_EQ(HostDlg_LvTopRow(dlg, 1030), 24);
    HostDlg_LvSetRowCount(dlg, 1030, 20);  // fewer rows: the top follows
    EXPECT_EQ(HostDlg_LvTopRow(dlg, 1030), 0);
    EXPECT_EQ(HostDlg_LvGetSel(dlg, 1030), -1);

    // The user's click below the rows selects none.
    EXPECT_EQ(DlgSim_Row(kWindow, "1030", 4), DLGSIM_OK);
    EXPECT_EQ(HostDlg_LvGetSel(dlg, 1030), 4);
    EXPECT_EQ(DlgSim_Row(kWindow, "1030", -1), DLGSIM_OK);
    EXPECT_EQ(HostDlg_LvGetSel(dlg, 1030), -1);

    // The unnumbered list, without check boxes.
    const int32_t misses = HostDlg_Misses();
    // A control without a number is not reached by one.
    HostDlg_LvSetRowCount(dlg, -1, 1);
    HostDlg_SetText(dlg, -1, "x");
    EXPECT_EQ(HostDlg_Misses(), misses + 2);
    EXPECT_EQ(Get(U8(u8"組/追加")), U8(u8"ctl\t組/追加\tbutton\t追加\t0\t1\t1"));
    ASSERT_EQ(DlgSim_Dump(kWindow, "list", &lines), DLGSIM_OK);
    EXPECT_EQ(lines, std::vector<std::string>{"cols"});
}

TEST_F(DialogModel, PagesAndDestruction) {
    HostDlg* dlg = Open();
    HostDlg* a = HostDlg_CreateChild(kPage, dlg, Record, 1);
    HostDlg* b = HostDlg_CreateChild(kPage, dlg, Record, 2);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Hidden until shown; then only the shown page takes input.
    EXPECT_EQ(DlgSim_Click(kPage, "1102"), DLGSIM_HIDDEN);
    HostDlg_ShowPage(a);
    EXPECT_EQ(DlgSim_Click(kPage, "1102"), DLGSIM_HIDDEN);  // b is the newest, and hidden
    HostDlg_ShowPage(b);
    EXPECT_EQ(DlgSim_Click(kPage, "1102"), DLGSIM_OK);
    // A page cannot be a page of a window without a stack.
    EXPECT_EQ(HostDlg_CreateChild(kPage, a, Record, 3), nullptr);

    // A window it owns goes with it, after its pages.
    HostDlg* owned = HostDlg_Create(kPage, dlg, Record, 4);
    ASSERT_NE(owned, nullptr);
    g_log.clear();
    HostDlg_Destroy(dlg);
    EXPECT_EQ(g_log, (std::vector<std::string>{"9002 destroy", "9002 destroy", "9002 destroy",
                                               "9001 destroy"}));
    EXPECT_FALSE(HostDlg_IsOpen(owned));
    EXPECT_FALSE(HostDlg_IsOpen(dlg));
    EXPECT_FALSE(HostDlg_IsOpen(a));
    // Calls on a handle that is gone do nothing.
    HostDlg_SetText(a, 1101, "x");
    HostDlg_Destroy(dlg);
    EXPECT_EQ(g_log.size(), 4u);
    EXPECT_EQ(DlgSim_Window(kWindow), nullptr);
}

namespace {

// The modal procedure: 1001 opens a modal of the same template inside,
// 1002 ends this one with its creator's value.
intptr_t ModalProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    Record(dlg, message, wParam, lParam);
    if (message == DLG_COMMAND && (wParam & 0xFFFF) == 1001) {
        const intptr_t r = HostDlg_RunModal(kWindow, dlg, ModalProc, HostDlg_User(dlg) + 1);
        g_log.push_back("inner returned " + std::to_string((long long)r));
    }
    if (message == DLG_COMMAND && (wParam & 0xFFFF) == 1002)
        HostDlg_EndModal(dlg, HostDlg_User(dlg) * 10);
    return 0;
}

std::vector<std::string> g_steps;
size_t g_step = 0;

int Driver() {
    if (g_step >= g_steps.size())
        return 0;
    const std::string s = g_steps[g_step++];
    if (s == "modals")
        g_log.push_back("modals " + std::to_string(DlgSim_Modals().size()));
    else if (s == "page")
        g_log.push_back("page " + std::to_string(DlgSim_Click(kPage, "1102")));
    else
        DlgSim_Click(kWindow, s);
    return 1;
}

}  // namespace

TEST_F(DialogModel, ModalsNest) {
    HostDlg* page = HostDlg_Create(kPage, nullptr, Record, 0);
    ASSERT_NE(page, nullptr);
    g_log.clear();
    g_steps = {"1001", "modals", "page", "1002", "modals", "1002"};
    g_step = 0;
    DlgSim_SetModalDriver(Driver);
    EXPECT_EQ(HostDlg_RunModal(kWindow, nullptr, ModalProc, 1), 10);
    const std::vector<std::string> want = {
        "9001 init 1", "9001 command 1001 0", "9001 init 2", "modals 2",
        // The window under the modals takes no input.
        "page 3", "9001 command 1002 0", "9001 destroy", "inner returned 20", "modals 1",
        "9001 command 1002 0", "9001 destroy"};
    EXPECT_EQ(g_log, want);
    EXPECT_EQ(g_events, (std::vector<std::string>{"modal\t9001\topen", "modal\t9001\topen",
                                                  "modal\t9001\tend\t20", "modal\t9001\tend\t10"}));
    EXPECT_TRUE(DlgSim_Modals().empty());
    EXPECT_EQ(DlgSim_Click(kPage, "1102"), DLGSIM_OK);

    // A driver with nothing more ends the modal with -1.
    g_steps.clear();
    g_step = 0;
    EXPECT_EQ(HostDlg_RunModal(kWindow, nullptr, ModalProc, 1), -1);
    DlgSim_SetModalDriver(nullptr);
    EXPECT_EQ(HostDlg_RunModal(kWindow, nullptr, ModalProc, 1), -1);
}

namespace {

HostDlg* g_owner = nullptr;

// 1001 destroys the modal itself, 1002 its owner.
intptr_t DestroyingProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    Record(dlg, message, wParam, lParam);
    if (message == DLG_COMMAND && (wParam & 0xFFFF) == 1001)
        HostDlg_Destroy(dlg);
    if (message == DLG_COMMAND && (wParam & 0xFFFF) == 1002)
        HostDlg_Destroy(g_owner);
    return 0;
}

}  // namespace

TEST_F(DialogModel, ADestroyedModalEnds) {
    // Destroyed by its own procedure while it runs: it ends with -1, its
    // DLG_DESTROY sent once, and the run returns safely.
    DlgSim_SetModalDriver(Driver);
    g_steps = {"1001", "1001"};
    g_step = 0;
    EXPECT_EQ(HostDlg_RunModal(kWindow, nullptr, DestroyingProc, 1), -1);
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"9001 init 1", "9001 command 1001 0", "9001 destroy"}));
    EXPECT_EQ(g_step, 1u);  // no line after the end
    EXPECT_TRUE(DlgSim_Modals().empty());

    // Its owner destroyed: the modal goes first.
    g_owner = HostDlg_Create(kPage, nullptr, Record, 0);
    ASSERT_NE(g_owner, nullptr);
    g_log.clear();
    g_steps = {"1002"};
    g_step = 0;
    EXPECT_EQ(HostDlg_RunModal(kWindow, g_owner, DestroyingProc, 1), -1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"9001 init 1", "9001 command 1002 0", "9001 destroy",
                                               "9002 destroy"}));
    EXPECT_FALSE(HostDlg_IsOpen(g_owner));

    // Every dialog at the program's end, a modal among them.
    HostDlg* window = HostDlg_Create(kWindow, nullptr, Record, 0);
    HostDlg* page = HostDlg_CreateChild(kPage, window, Record, 0);
    ASSERT_NE(page, nullptr);
    HostDlg_DestroyAll();
    EXPECT_FALSE(HostDlg_IsOpen(window));
    EXPECT_FALSE(HostDlg_IsOpen(page));
}

TEST_F(DialogModel, BoxesAndChoosersTakeQueuedAnswers) {
    DlgSim_QueueAnswer(IDNO);
    EXPECT_EQ(HostDlg_MessageBox(nullptr, "消す？", "確認", MB_YESNO), IDNO);
    // Without a queued answer: the policy (--msgbox, yes by default).
    EXPECT_EQ(HostDlg_MessageBox(nullptr, "a\nb", "t", MB_YESNO), IDYES);
    // The host's own box (Sys_ErrorBox's) is reported the same way.
    DlgSim_QueueAnswer(IDOK);
    EXPECT_EQ(Host_MessageBox(nullptr, "書けない", "伝達事項", MB_OK), IDOK);
    EXPECT_EQ(g_events,
              (std::vector<std::string>{U8(u8"box\t確認\t消す？\tno"), "box\tt\ta\\nb\tyes",
                                        U8(u8"box\t伝達事項\t書けない\tok")}));

    hosttest::TempDir dir;
    const std::string file = dir.path() + "/a.wa2";
    hosttest::WriteFile(file, "x");
    std::string chosen = "old";
    DlgSim_QueueFile(file);
    DlgSim_QueueFile("");
    DlgSim_QueueFile(dir.path() + "/none.wa2");
    DlgSim_QueueFile(dir.path() + "/new.wa2");
    EXPECT_EQ(HostDlg_FileName(nullptr, {"*.wa2", "*.wa2"}, file, 0, &chosen), 1);
    EXPECT_EQ(chosen, file);
    EXPECT_EQ(HostDlg_FileName(nullptr, {}, file, 0, &chosen), 0);  // cancelled
    EXPECT_EQ(chosen, "");
    EXPECT_EQ(HostDlg_FileName(nullptr, {}, file, 0, &chosen), 0);  // must exist to open
    EXPECT_EQ(HostDlg_FileName(nullptr, {}, file, 1, &chosen), 1);  // may be new to save
    EXPECT_EQ(chosen, dir.path() + "/new.wa2");
    EXPECT_EQ(HostDlg_FileName(nullptr, {}, file, 0, &chosen), 0);  // nothing queued
}

TEST_F(DialogModel, MissesAreCounted) {
    HostDlg* dlg = Open();
    const int32_t before = HostDlg_Misses();
    HostDlg_SetText(dlg, 1999, "x");      // no such control
    HostDlg_LvSetRowCount(dlg, 1001, 3);  // a button is no list
    HostDlg_ComboAdd(dlg, 1030, "x");     // a list is no combo
    EXPECT_EQ(HostDlg_GetCheck(dlg, 1010), 0);
    EXPECT_EQ(HostDlg_Misses(), before + 4);
    HostDlg_SetText(dlg, 1010, "x");
    HostDlg_LvSetRowCount(dlg, 1030, 3);
    EXPECT_EQ(HostDlg_Misses(), before + 4);
}

TEST_F(DialogModel, TypedTextNeedsCodePage932) {
    HostDlg* dlg = Open();
    EXPECT_EQ(DlgSim_Type(kWindow, "1010", U8(u8"caf\u00e9")), DLGSIM_OK);
    std::string text = "kept";
    EXPECT_EQ(HostDlg_GetText(dlg, 1010, &text), 0);
    EXPECT_EQ(text, "");
}

TEST(HostTextStrict, WhatCodePage932Holds) {
    struct Case {
        std::string utf8;
        int ok;
        std::string sjis;
    } cases[] = {
        {U8(u8"ソ"), 1, "\x83\x5C"},
        {U8(u8"表"), 1, "\x95\x5C"},
        {U8(u8"～"), 1, "\x81\x60"},
        {U8(u8"①"), 1, "\x87\x40"},  // an NEC special character
        {U8(u8"ab\\~"), 1, "ab\\~"},
        {"", 1, ""},
        {U8(u8"\u00e9"), 0, ""},  // code page 932 lacks it
        {U8(u8"a\u00e9b"), 0, ""},
        {"\xE8\xA1", 0, ""},  // a cut character
        {"\xFF", 0, ""},
    };
    for (const Case& c : cases) {
        std::string out = "old";
        EXPECT_EQ(Host_Utf8ToSjisStrict(c.utf8, &out), c.ok) << c.utf8;
        EXPECT_EQ(out, c.sjis) << c.utf8;
    }
}

namespace {

// Controls named by label take the layer's numbers: their place among the
// layout's ids that are neither "dlg" nor "cNNNN" (d9001: "store", "組/追加",
// "追加", "list", "pages"). The procedure reaches them by that number and
// receives it in its commands.
TEST_F(DialogModel, ControlsNamedByLabelAreNumberedInTheLayoutsOrder) {
    HostDlg* dlg = Open();
    const int32_t add = HostDlg_ControlId(dlg, "追加");
    EXPECT_EQ(add, HOSTDLG_NAMED_ID + 2);
    EXPECT_EQ(HostDlg_ControlId(dlg, "組/追加"), HOSTDLG_NAMED_ID + 1);
    EXPECT_EQ(HostDlg_ControlId(dlg, "list"), HOSTDLG_NAMED_ID + 3);
    EXPECT_EQ(HostDlg_ControlId(dlg, "c1001"), -1);  // numbered: its own number
    EXPECT_EQ(HostDlg_ControlId(dlg, "ない"), -1);
    EXPECT_EQ(HostDlg_ControlId(nullptr, "追加"), -1);
    ASSERT_EQ(DlgSim_Click(kWindow, U8(u8"追加")), DLGSIM_OK);
    EXPECT_EQ(g_log, std::vector<std::string>{"9001 command " + std::to_string(add) + " 0"});
    const int32_t misses = HostDlg_Misses();
    HostDlg_SetText(dlg, add, "押す");
    HostDlg_LvSetRowCount(dlg, HostDlg_ControlId(dlg, "list"), 2);
    EXPECT_EQ(HostDlg_Misses(), misses);
    EXPECT_EQ(Get(U8(u8"追加")), U8(u8"ctl\t追加\tbutton\t押す\t0\t1\t1"));
    EXPECT_EQ(HostDlg_LvRowCount(dlg, HostDlg_ControlId(dlg, "list")), 2);
}

}  // namespace
