// The debugger output, the error box and the random generator behind its
// faces.
#include "platform/io/debug.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "io_test_util.h"
#include "platform/host/host.h"
#include "platform/io/random.h"
#include "platform/io/sjis.h"
#include "tests/support/debug_mode.h"

namespace {

// In C++20 a u8 literal is made of char8_t, which does not convert to std::string; reading it
// through const char* is allowed and leaves the bytes as they are.
std::string U8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

// True when text is a sequence of whole Shift-JIS characters.
bool WholeCharacters(const std::string& text) {
    return Sjis_CompleteLength(text.c_str()) == text.size();
}

TEST(Random, SequenceOfTheGenerator) {
    // state = state * 214013 + 2531011, result = (state >> 16) & 0x7FFF.
    struct Case {
        uint32_t seed;
        int first[5];
    };
    const Case cases[] = {
        {1, {41, 18467, 6334, 26500, 19169}},
        {0, {38, 7719, 21238, 2437, 8855}},
        {0xFFFFFFFFu, {35, 29739, 3374, 11141, 31308}},
    };
    for (const Case& c : cases) {
        // Seeding again for each case restarts the sequence. Seed 1 gives 1 * 214013 + 2531011 =
        // 2745024, and shifted right by 16 that is 41, the first value in the table. The state
        // wraps at 32 bits, so seed 0xFFFFFFFF acts as -1: 2316998 >> 16 = 35.
        Sys_Srand(c.seed);
        for (int expected : c.first)
            EXPECT_EQ(Sys_Rand(), expected) << "seed " << c.seed;
    }
}

TEST(ErrorText, FacesAreTheirShiftJisBytes) {
    struct Face {
        const char* bytes;
        const char8_t* utf8;
    };
    const Face faces[4] = {
        {"\x28\x81\x4C\xA5\x83\xD6\xA5\x60\x29", u8"(´･ω･`)"},
        {"\x28\x60\xA5\x83\xD6\xA5\x81\x4C\x29", u8"(`･ω･´)"},
        {"\x79\x3D\xB0\x28\x20\xDF\x84\x74\xDF\x29\xA5\x81\xE6\x2E\x81\x40", u8"y=ｰ( ﾟдﾟ)･∵.　"},
        {"\x28\x27\x41\x60\x29", u8"('A`)"},
    };
    for (int i = 0; i < 4; ++i) {
        char out[SYS_ERROR_TEXT_SIZE];
        size_t n = Sys_MakeErrorText(out, i, "msg");
        EXPECT_EQ(std::string(out, n), std::string(faces[i].bytes) + "msg") << "face " << i;
        // What the player sees once the host has converted the text.
        EXPECT_EQ(Host_SjisToUtf8(out), U8(faces[i].utf8) + "msg") << "face " << i;
    }
}

TEST(ErrorText, CutAtACharacterBoundary) {
    // 300 two-byte characters after faces of odd and even length, with and
    // without a one-byte prefix: the cut never splits a character.
    std::string wide;
    // The narrow literal has to be two bytes of Shift-JIS here, unlike the u8 literals; the
    // lengths checked below depend on it.
    for (int i = 0; i < 300; ++i)
        wide += "あ";
    for (int face = 0; face < 4; ++face) {
        for (const std::string& prefix : {std::string(), std::string("x")}) {
            std::string message = prefix + wide;
            char out[SYS_ERROR_TEXT_SIZE];
            // With no zero byte in the buffer beforehand, strlen can match n only if the call
            // wrote its own terminator.
            memset(out, 0x7F, sizeof out);
            size_t n = Sys_MakeErrorText(out, face, message.c_str());
            ASSERT_EQ(strlen(out), n);
            EXPECT_LE(n, 259u);
            // The length depends on parity. Face 0 has 9 bytes, so 250 remain: 125 characters fill
            // them and n is 259. With the prefix 249 remain, 124 characters use 248 of them and n
            // is 258.
            EXPECT_GE(n, 258u);
            EXPECT_TRUE(WholeCharacters(out)) << "face " << face << " prefix " << prefix.size();
            char faceOnly[SYS_ERROR_TEXT_SIZE];
            // An empty message yields the face alone, and n minus its length is the number of
            // message bytes that were kept.
            size_t faceLength = Sys_MakeErrorText(faceOnly, face, "");
            EXPECT_EQ(std::string(out), std::string(faceOnly) + message.substr(0, n - faceLength));
        }
    }
}

TEST(ErrorText, ShortTextIsWhole) {
    char out[SYS_ERROR_TEXT_SIZE];
    size_t n = Sys_MakeErrorText(out, 3, "Eft_Set Error 存在しないキャラＩＤ 5");
    EXPECT_EQ(std::string(out, n), "('A`)Eft_Set Error 存在しないキャラＩＤ 5");
}

class ErrorBoxTrace : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time from sharing one trace
        // file.
        trace_ = (std::filesystem::temp_directory_path() /
                  ("tessio_trace_" + std::to_string(getpid()) + ".txt"))
                     .string();
        HostOptions options;
        options.headless = true;
        options.tracePath = trace_;
        ASSERT_EQ(Host_Init(options), 1);
    }
    void TearDown() override {
        Host_Quit();
        std::filesystem::remove(trace_);
    }
    std::string trace_;
};

TEST_F(ErrorBoxTrace, ShowsFaceAndTextUnderItsTitleAndDrawsOnce) {
    // First draws for these seeds are 41, 45, 48, 51, 54 and 58, so modulo 4 the faces are 1, 1,
    // 0, 3, 2, 2 and each of the four appears.
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        Sys_Srand(seed);
        int face = Sys_Rand() % 4;
        int after = Sys_Rand();
        // The two draws above were a rehearsal; going back to the seed makes the box draw the same
        // face. For seed 1 it uses up 41, and the next draw must be 18467.
        Sys_Srand(seed);
        EXPECT_EQ(Sys_ErrorBox("MEKA_Set Error!  id番号(%d)が不正です", 42), 1);
        // One draw for the face, no more.
        EXPECT_EQ(Sys_Rand(), after);

        char expected[SYS_ERROR_TEXT_SIZE];
        Sys_MakeErrorText(expected, face, "MEKA_Set Error!  id番号(42)が不正です");
        // The box text is built in Shift-JIS but traced as UTF-8, so the expected text is
        // converted before the search.
        std::string line = U8(u8"box 伝達事項|") + Host_SjisToUtf8(expected) + "|ok";
        EXPECT_NE(io_test::ReadAll(trace_).find(line), std::string::npos) << "seed " << seed;
    }
}

// Outside debug mode the line goes to the trace only; in debug mode, or with
// the host's switch, to standard error as well.
TEST_F(ErrorBoxTrace, DebugLinesReachTheConsoleInDebugModeOnly) {
    testing::internal::CaptureStderr();
    Host_SetTraceFrame(5);
    Sys_DebugPrint("TASK_DATA %d", 1);
    {
        // Debug mode lasts only for this block.
        DebugModeOn on;
        Sys_DebugPrint("TASK_DATA %d", 2);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "TASK_DATA 2\n");
    const std::string trace = io_test::ReadAll(trace_);
    EXPECT_NE(trace.find("5 debug TASK_DATA 1\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("5 debug TASK_DATA 2\n"), std::string::npos) << trace;

    // The switch is read from the options given to Host_Init, so the host is restarted. Debug mode
    // is off by now, which leaves debugOut as the only cause of the console output. TearDown then
    // quits this second host.
    Host_Quit();
    HostOptions options;
    options.headless = true;
    options.debugOut = true;
    ASSERT_EQ(Host_Init(options), 1);
    testing::internal::CaptureStderr();
    Sys_DebugPrint("TASK_DATA %d", 3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "TASK_DATA 3\n");
}

TEST(DebugPrint, OverlongLineEndsOnAWholeCharacter) {
    DebugModeOn on;
    // 600 two-byte characters do not fit in 1,023 bytes; the 512th would be
    // cut in half.
    std::string wide;
    for (int i = 0; i < 600; ++i)
        wide += "あ";
    testing::internal::CaptureStderr();
    Sys_DebugPrint("%s", wide.c_str());
    // A second, short line shows that the cut one still got its newline and left nothing behind.
    Sys_DebugPrint("■Bat_Release %d", 1);
    std::string out = testing::internal::GetCapturedStderr();
    std::string expected;
    // The limit counts Shift-JIS bytes: 511 characters take 1,022 of them, though they come out as
    // 1,533 bytes of UTF-8.
    for (int i = 0; i < 511; ++i)
        expected += U8(u8"あ");
    EXPECT_EQ(out, expected + "\n" + U8(u8"■Bat_Release 1") + "\n");
}

TEST(DebugPrint, MutedWritesNothing) {
    DebugModeOn on;
    testing::internal::CaptureStderr();
    // Debug mode is on throughout, so only the mute can explain the missing line.
    Sys_SetDebugMuted(true);
    Sys_DebugPrint("muted %d", 1);
    Sys_SetDebugMuted(false);
    Sys_DebugPrint("heard %d", 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "heard 2\n");
}

}  // namespace
