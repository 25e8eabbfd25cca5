// Headless message boxes, developer output and the trace.
#include <gtest/gtest.h>

#include "platform/host/host.h"
#include "tests/platform/host/host_test_util.h"

using hosttest::ReadLines;
using hosttest::TempDir;
using hosttest::U8;

namespace {
class HostTrace : public ::testing::Test {
protected:
    TempDir tmp;
    std::string trace() const { return tmp.path() + "/trace.txt"; }
    void Start(int answer) {
        HostOptions o;
        o.headless = true;
        o.msgboxAnswer = answer;
        o.tracePath = trace();
        ASSERT_EQ(Host_Init(o), 1);
        Host_SetTraceFrame(0);
    }
    void TearDown() override { Host_Quit(); }
};
}  // namespace

TEST_F(HostTrace, BoxesAnswerFromTheOptions) {
    Start(IDNO);
    Host_SetTraceFrame(12);
    EXPECT_EQ(Host_GetTraceFrame(), 12u);
    EXPECT_EQ(Host_MessageBox(nullptr, "ゲームを終了してもいいですか？", "終了確認",
                              MB_YESNO | MB_ICONEXCLAMATION),
              IDNO);
    Host_SetTraceFrame(13);
    EXPECT_EQ(Host_MessageBox(nullptr, "DirectDrawの初期化に失敗しました。", "エラー",
                              MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL),
              IDOK);
    std::vector<std::string> lines = ReadLines(trace());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "12 box " + U8(u8"終了確認|ゲームを終了してもいいですか？|no"));
    EXPECT_EQ(lines[1], "13 box " + U8(u8"エラー|DirectDrawの初期化に失敗しました。|ok"));
}

TEST_F(HostTrace, YesAnswer) {
    Start(IDYES);
    EXPECT_EQ(Host_MessageBox(nullptr, "q", "t", MB_YESNO), IDYES);
    std::vector<std::string> lines = ReadLines(trace());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "0 box t|q|yes");
}

TEST_F(HostTrace, LinesAreWrittenAtOnceAndStayOneLine) {
    Start(IDYES);
    Host_Trace("mode", "0 1");
    // Flushed: readable before the host ends.
    std::vector<std::string> lines = ReadLines(trace());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "0 mode 0 1");
    Host_SetTraceFrame(4000000000u);
    Host_MessageBox(nullptr, "a\nb", "t", MB_OK);
    lines = ReadLines(trace());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "4000000000 box t|a\\nb|ok");
}

TEST_F(HostTrace, DebugOutput) {
    Start(IDYES);
    Host_SetTraceFrame(7);
    testing::internal::CaptureStderr();
    Host_DebugOutput(" ( 終了 ) ");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, U8(u8" ( 終了 ) \n"));
    std::vector<std::string> lines = ReadLines(trace());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "7 debug " + U8(u8" ( 終了 ) "));
}

TEST(HostTraceOff, NoFileNoTrace) {
    HostOptions o;
    o.headless = true;
    ASSERT_EQ(Host_Init(o), 1);
    Host_Trace("x", "y");  // nothing to write to, no crash
    EXPECT_EQ(Host_MessageBox(nullptr, "a", "b", MB_YESNO), IDYES);  // the default answer
    Host_Quit();
}
