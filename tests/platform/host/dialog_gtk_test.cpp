// The dialog layer's GTK back end on a real X server (run_on_xvfb.sh starts
// one for test_platform_host.x11; without it these tests are not made):
// the same layouts and the same rules as the headless model, through the
// program's own calls. What a person does with the windows is driven by
// tests/integration/tool_x11.sh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/host_dialog.h"
#include "tests/platform/host/backend_fixture.h"

namespace {

// 9001 is opened as a top-level window; 9002 serves as its page and as a modal.
constexpr int32_t kWindow = 9001, kPage = 9002;

// Shared by all dialogs of a test, so lines stand in the order the messages arrived, across
// windows.
std::vector<std::string> g_log;

// Packs one message into one line, led by the template number. For a command, the low 16 bits of
// wParam are the control and the high 16 the code: 0x030003F2 gives "command 1010 768". Other
// messages leave no line.
intptr_t Record(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t) {
    const std::string tpl = std::to_string(HostDlg_TemplateOf(dlg)) + " ";
    if (message == DLG_INIT)
        g_log.push_back(tpl + "init");
    else if (message == DLG_DESTROY)
        g_log.push_back(tpl + "destroy");
    else if (message == DLG_COMMAND)
        g_log.push_back(tpl + "command " + std::to_string(wParam & 0xFFFF) + " " +
                        std::to_string(wParam >> 16));
    else if (message == DLG_NOTIFY)
        g_log.push_back(tpl + "notify " + std::to_string((int32_t)wParam));
    return 0;
}

// The host must be up before the dialog layer starts, and dialogs are destroyed before the base
// class tears down. A failed ASSERT in SetUp keeps the test body from running.
class GtkDialogs : public hosttest::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        ASSERT_EQ(StartHost(), 1);
        ASSERT_EQ(HostDlg_Start(), 1);
        g_log.clear();
    }
    void TearDown() override {
        // Still sends DLG_DESTROY to the procedures, so g_log may gain lines here; the next SetUp
        // clears them.
        HostDlg_DestroyAll();
        BackendTest::TearDown();
    }
    // GLib's pending work, as the frames run it.
    static void Settle() {
        // A fixed number of passes, so the wait ends even if work keeps arriving.
        for (int i = 0; i < 20; ++i)
            HostDlg_Pump();
    }
};

std::vector<hosttest::Backend> RealDisplay() {
    if (hosttest::HaveTestDisplay())
        return {hosttest::Backend::SdlX11};
    return {};
}
INSTANTIATE_TEST_SUITE_P(Backends, GtkDialogs, ::testing::ValuesIn(RealDisplay()),
                         hosttest::BackendName);
// An empty RealDisplay() makes no instances, which GoogleTest would otherwise report as a failure.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(GtkDialogs);

// Records first, because HostDlg_Destroy calls back into this procedure with DLG_DESTROY before it
// returns; that keeps "init" ahead of "destroy".
intptr_t DestroyAtInit(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    Record(dlg, message, wParam, lParam);
    if (message == DLG_INIT)
        HostDlg_Destroy(dlg);
    return 0;
}

// At DLG_INIT lParam is the value given by the creator, so the modal's result is whatever was
// passed to HostDlg_RunModal.
intptr_t EndAtInit(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    Record(dlg, message, wParam, lParam);
    if (message == DLG_INIT)
        HostDlg_EndModal(dlg, lParam);
    return 0;
}

}  // namespace

TEST_P(GtkDialogs, ControlsAsTheLayoutSays) {
    HostDlg* dlg = HostDlg_Create(kWindow, nullptr, Record, 0);
    ASSERT_NE(dlg, nullptr);
    std::string text;
    EXPECT_EQ(HostDlg_GetText(dlg, 1010, &text), 1);
    EXPECT_EQ(text, "初め");
    EXPECT_EQ(HostDlg_GetText(dlg, 1001, &text), 1);
    EXPECT_EQ(text, "押す");
    EXPECT_EQ(HostDlg_IsEnabled(dlg, 1007), 0);
    EXPECT_EQ(HostDlg_IsEnabled(dlg, 1001), 1);
    EXPECT_EQ(HostDlg_GetCheck(dlg, 1004), 1);  // the first radio of its group
    EXPECT_EQ(HostDlg_GetCheck(dlg, 1005), 0);
    EXPECT_EQ(HostDlg_HasControl(dlg, 1060), 1);
    EXPECT_EQ(HostDlg_HasControl(dlg, 1999), 0);
    EXPECT_EQ(HostDlg_Create(4242, nullptr, Record, 0), nullptr);  // no such layout
    // A call of the wrong kind misses.
    const int32_t misses = HostDlg_Misses();
    // 1010 is an edit and 1001 a button, so each call adds one miss. The count is compared with
    // its earlier value, not with zero.
    HostDlg_ComboAdd(dlg, 1010, "x");
    EXPECT_EQ(HostDlg_TabGetSel(dlg, 1001), -1);
    EXPECT_EQ(HostDlg_Misses(), misses + 2);
}

// GTK raises its change signals for changes made in code too, so the back end has to keep these
// from reaching the procedure.
TEST_P(GtkDialogs, TheProgramsChangesSendNothing) {
    HostDlg* dlg = HostDlg_Create(kWindow, nullptr, Record, 0);
    ASSERT_NE(dlg, nullptr);
    // Lets work left from creation run before the log is cleared, so it can't be mistaken for an
    // answer to the calls below.
    Settle();
    g_log.clear();
    HostDlg_SetText(dlg, 1010, "表～");
    HostDlg_SetCheck(dlg, 1002, 1);
    HostDlg_SetCheck(dlg, 1003, 1);
    // 1004 starts checked in the same group, so this must also clear it.
    HostDlg_SetCheck(dlg, 1006, 1);
    HostDlg_ComboAdd(dlg, 1050, "a");
    HostDlg_ComboAdd(dlg, 1050, "b");
    HostDlg_ComboSetSel(dlg, 1050, 1);
    HostDlg_TabAdd(dlg, 1040, "一");
    HostDlg_TabAdd(dlg, 1040, "二");
    HostDlg_TabSetSel(dlg, 1040, 1);
    HostDlg_LvSetup(dlg, 1030, 1);
    HostDlg_LvAddColumn(dlg, 1030, "名前", 0, 80);
    HostDlg_LvSetRowCount(dlg, 1030, 3);
    HostDlg_LvSelect(dlg, 1030, 2);
    HostDlg_LvSetRowCheck(dlg, 1030, 1, 1);
    // A notification that arrives late, from GLib's queue, would show up here.
    Settle();
    EXPECT_EQ(g_log, std::vector<std::string>{});
    std::string text;
    EXPECT_EQ(HostDlg_GetText(dlg, 1010, &text), 1);
    EXPECT_EQ(text, "表～");
    EXPECT_EQ(HostDlg_GetCheck(dlg, 1003), 1);
    EXPECT_EQ(HostDlg_GetCheck(dlg, 1004), 0);
    EXPECT_EQ(HostDlg_ComboGetSel(dlg, 1050), 1);
    EXPECT_EQ(HostDlg_TabGetSel(dlg, 1040), 1);
    EXPECT_EQ(HostDlg_LvGetSel(dlg, 1030), 2);
    EXPECT_EQ(HostDlg_LvGetRowCheck(dlg, 1030, 1), 1);
    // A radio the program clears leaves its group with none checked.
    HostDlg_SetCheck(dlg, 1006, 0);
    // Each check is 0 or 1, so the sum is 0 only when all three are clear.
    EXPECT_EQ(
        HostDlg_GetCheck(dlg, 1004) + HostDlg_GetCheck(dlg, 1005) + HostDlg_GetCheck(dlg, 1006), 0);
    Settle();
    EXPECT_EQ(g_log, std::vector<std::string>{});
}

TEST_P(GtkDialogs, Lists) {
    HostDlg* dlg = HostDlg_Create(kWindow, nullptr, Record, 0);
    ASSERT_NE(dlg, nullptr);
    HostDlg_LvSetup(dlg, 1030, 0);
    HostDlg_LvAddColumn(dlg, 1030, "名前", 0, 80);
    HostDlg_LvSetRowCount(dlg, 1030, 2);
    HostDlg_LvSetCell(dlg, 1030, 0, 0, "剣");
    HostDlg_LvSetRowCheck(dlg, 1030, 0, 1);
    HostDlg_LvSelect(dlg, 1030, 1);
    // A column added later keeps the rows and what they hold.
    HostDlg_LvAddColumn(dlg, 1030, "No", 1, 40);
    EXPECT_EQ(HostDlg_LvRowCount(dlg, 1030), 2);
    // Row 1 was selected and still exists, yet the selection is dropped.
    HostDlg_LvSetRowCount(dlg, 1030, 200);  // new rows: none selected
    EXPECT_EQ(HostDlg_LvRowCount(dlg, 1030), 200);
    EXPECT_EQ(HostDlg_LvGetSel(dlg, 1030), -1);
    HostDlg_LvSelect(dlg, 1030, 500);  // no such row: none
    EXPECT_EQ(HostDlg_LvGetSel(dlg, 1030), -1);
    // Page size and scroll position depend on the laid-out widget, so pending work runs before
    // they are read.
    Settle();
    const int32_t page = HostDlg_LvRowsPerPage(dlg, 1030);
    EXPECT_GE(page, 1);
    HostDlg_LvEnsureVisible(dlg, 1030, 150);
    Settle();
    const int32_t top = HostDlg_LvTopRow(dlg, 1030);
    EXPECT_LE(top, 150);
    // Allows one partly shown row at the bottom: with 10 a page, top 140 passes (151 > 150) and
    // top 139 fails.
    EXPECT_GT(top + page + 1, 150) << "top " << top << ", " << page << " a page";
}

TEST_P(GtkDialogs, PagesAndDestruction) {
    HostDlg* dlg = HostDlg_Create(kWindow, nullptr, Record, 0);
    ASSERT_NE(dlg, nullptr);
    HostDlg* a = HostDlg_CreateChild(kPage, dlg, Record, 0);
    HostDlg* b = HostDlg_CreateChild(kPage, dlg, Record, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    HostDlg_ShowPage(a);
    HostDlg_ShowPage(b);
    EXPECT_EQ(HostDlg_HasControl(a, 1101), 1);
    // A page's controls are found only through the page's own handle, not through its parent.
    EXPECT_EQ(HostDlg_HasControl(dlg, 1101), 0);
    EXPECT_EQ(HostDlg_CreateChild(kPage, a, Record, 0), nullptr);  // a page has no pages
    g_log.clear();
    HostDlg_Destroy(dlg);
    // Pages go before their window. Both pages log the same line, so their order between
    // themselves is not checked.
    EXPECT_EQ(g_log, (std::vector<std::string>{"9002 destroy", "9002 destroy", "9001 destroy"}));
    EXPECT_FALSE(HostDlg_IsOpen(a));

    // A window whose procedure destroys it while it starts is no window.
    g_log.clear();
    EXPECT_EQ(HostDlg_Create(kWindow, nullptr, DestroyAtInit, 0), nullptr);
    EXPECT_EQ(g_log, (std::vector<std::string>{"9001 init", "9001 destroy"}));
}

// Both procedures finish the modal during DLG_INIT, so no run waits for a person's input.
TEST_P(GtkDialogs, ModalsEndedWhileTheyStart) {
    HostDlg* dlg = HostDlg_Create(kWindow, nullptr, Record, 0);
    ASSERT_NE(dlg, nullptr);
    g_log.clear();
    EXPECT_EQ(HostDlg_RunModal(kPage, dlg, EndAtInit, 42), 42);
    // Destroyed without HostDlg_EndModal, the modal has no result of its own and returns -1, as
    // does a missing layout below.
    EXPECT_EQ(HostDlg_RunModal(kPage, dlg, DestroyAtInit, 0), -1);
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"9002 init", "9002 destroy", "9002 init", "9002 destroy"}));
    EXPECT_EQ(HostDlg_RunModal(4242, dlg, Record, 0), -1);
}
