// Message boxes answered from the options, developer output and the trace.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/host.h"
#include "tests/platform/host/backend_fixture.h"
#include "tests/platform/host/host_test_util.h"

using hosttest::ReadLines;
using hosttest::TempDir;
using hosttest::U8;

namespace {
// Developer output and the trace, on each back end.
class HostTrace : public hosttest::BackendTest {
protected:
    TempDir tmp;
    std::string trace() const { return tmp.path() + "/trace.txt"; }
    void Start(int answer) {
        HostOptions o;
        o.msgboxAnswer = answer;
        o.tracePath = trace();
        ASSERT_EQ(StartHost(o), 1);
        Host_SetTraceFrame(0);
    }
};
HOST_TEST_ON_EVERY_BACKEND(HostTrace);

// Boxes answered from the options: headless, and by the window back end
// where no box can be shown (SDL's dummy driver). (On a display a person
// answers: see tests/integration/x11_window.sh.)
class HostBoxes : public HostTrace {};
INSTANTIATE_TEST_SUITE_P(Backends, HostBoxes,
                         ::testing::Values(hosttest::Backend::Headless,
                                           hosttest::Backend::SdlDummy),
                         hosttest::BackendName);
}  // namespace

TEST_P(HostBoxes, BoxesAnswerFromTheOptions) {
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

TEST_P(HostBoxes, YesAnswer) {
    Start(IDYES);
    EXPECT_EQ(Host_MessageBox(nullptr, "q", "t", MB_YESNO), IDYES);
    std::vector<std::string> lines = ReadLines(trace());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "0 box t|q|yes");
}

TEST_P(HostBoxes, LinesAreWrittenAtOnceAndStayOneLine) {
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

// A debug line reaches standard error only when the caller asks (debug
// mode) or the switch is on, by option or environment (the option wins);
// the trace has it always.
TEST_P(HostTrace, DebugOutput) {
    struct Row {
        bool console;
        std::optional<bool> option;
        const char* env;  // TESSALINE_DEBUG_OUT, nullptr: unset
        bool heard;
    };
    const Row rows[] = {
        {false, std::nullopt, nullptr, false},
        {true, std::nullopt, nullptr, true},
        {false, true, nullptr, true},
        {false, std::nullopt, "1", true},
        {false, std::nullopt, "0", false},
        {false, std::nullopt, "yes", false},
        {false, false, "1", false},
        {true, false, nullptr, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string("console ") + (r.console ? "1" : "0") + " option " +
                     (r.option ? (*r.option ? "1" : "0") : "-") + " env " + (r.env ? r.env : "-"));
        ScopedEnv env("TESSALINE_DEBUG_OUT", r.env);
        HostOptions o;
        o.tracePath = trace();
        o.debugOut = r.option;
        ASSERT_EQ(StartHost(o), 1);
        EXPECT_EQ(Host_DebugOutOn(), r.option ? *r.option : (r.env && std::string(r.env) == "1"));
        Host_SetTraceFrame(7);
        testing::internal::CaptureStderr();
        Host_DebugOutput(" ( 終了 ) ", r.console);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, r.heard ? U8(u8" ( 終了 ) \n") : "");
        std::vector<std::string> lines = ReadLines(trace());
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], "7 debug " + U8(u8" ( 終了 ) "));
        Host_Quit();
    }
}

// Before the host starts, the switch comes from the environment.
TEST(HostDebugOut, BeforeTheHostStarts) {
    Host_Quit();
    {
        ScopedEnv on("TESSALINE_DEBUG_OUT", "1");
        EXPECT_TRUE(Host_DebugOutOn());
        testing::internal::CaptureStderr();
        Host_DebugOutput("early", false);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "early\n");
    }
    ScopedEnv off("TESSALINE_DEBUG_OUT", nullptr);
    EXPECT_FALSE(Host_DebugOutOn());
    testing::internal::CaptureStderr();
    Host_DebugOutput("early", false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A trace line without text ends at its kind.
TEST_P(HostTrace, EmptyTextHasNoTrailingBlank) {
    Start(IDYES);
    Host_SetTraceFrame(3);
    Host_Trace("gameover", "");
    Host_Trace("gameover", "choice 0");
    EXPECT_EQ(ReadLines(trace()), (std::vector<std::string>{"3 gameover", "3 gameover choice 0"}));
}

namespace {
// Sends standard error to the end of a file for one scope, as "2>>FILE" does.
class StderrToFile {
public:
    explicit StderrToFile(const std::string& path) {
        fflush(stderr);
        saved_ = dup(2);
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        dup2(fd, 2);
        close(fd);
    }
    ~StderrToFile() {
        fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
    }

private:
    int saved_ = -1;
};
}  // namespace

// Each message is a line of its own, on standard error and in the trace,
// also when they are one file and when threads write at once.
TEST_P(HostTrace, DebugMessagesAreOneLineEach) {
    Start(IDYES);
    {
        StderrToFile both(trace());
        Host_DebugOutput("first", true);
        Host_DebugOutput("second", true);
        Host_Trace("mode", "0 1");
    }
    EXPECT_EQ(ReadLines(trace()), (std::vector<std::string>{"first", "0 debug first", "second",
                                                            "0 debug second", "0 mode 0 1"}));

    Start(IDYES);
    const std::string err = tmp.path() + "/stderr.txt";
    constexpr int kThreads = 4, kEach = 200;
    {
        StderrToFile redirect(err);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([t] {
                for (int i = 0; i < kEach; ++i) {
                    const std::string text = "thread " + std::to_string(t) + " message " +
                                             std::to_string(i) + " " +
                                             std::string(size_t(i * 7 % 900), 'x');
                    Host_DebugOutput(text.c_str(), true);
                }
            });
        }
        for (std::thread& th : threads)
            th.join();
    }
    for (const std::string& path : {err, trace()}) {
        SCOPED_TRACE(path);
        const std::vector<std::string> lines = ReadLines(path);
        ASSERT_EQ(lines.size(), size_t(kThreads * kEach));
        std::vector<int> next(kThreads, 0);
        for (const std::string& line : lines) {
            const std::string text =
                path == err ? line : line.substr(std::min<size_t>(8, line.size()));
            int t = -1, i = -1;
            ASSERT_EQ(sscanf(text.c_str(), "thread %d message %d", &t, &i), 2) << line;
            ASSERT_TRUE(t >= 0 && t < kThreads) << line;
            EXPECT_EQ(i, next[t]) << line;  // each thread's messages in order
            next[t] = i + 1;
            EXPECT_EQ(text, "thread " + std::to_string(t) + " message " + std::to_string(i) + " " +
                                std::string(size_t(i * 7 % 900), 'x'));
        }
    }
}

TEST(HostTraceOff, NoFileNoTrace) {
    HostOptions o;
    o.headless = true;
    ASSERT_EQ(Host_Init(o), 1);
    Host_Trace("x", "y");  // nothing to write to, no crash
    EXPECT_EQ(Host_MessageBox(nullptr, "a", "b", MB_YESNO), IDYES);  // the default answer
    Host_Quit();
}
