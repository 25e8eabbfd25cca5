// Host_SjisToUtf8 / Host_Utf8ToSjis: code page 932 over iconv "CP932".
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/host/host.h"
#include "tests/platform/host/backend_fixture.h"
#include "tests/platform/host/host_test_util.h"

using hosttest::U8;

namespace {
// The conversion is the same whichever back end runs (a window system must
// not change it, through the locale for one).
class HostText : public hosttest::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        ASSERT_EQ(StartHost(), 1);
    }
};
HOST_TEST_ON_EVERY_BACKEND(HostText);
}  // namespace

TEST_P(HostText, SourceLiteralsAreShiftJis) {
    // The project compiles narrow literals to CP932; the tests rely on it.
    EXPECT_EQ(std::string("表"), std::string("\x95\x5C"));
}

TEST_P(HostText, SecondByte5CIsNotABackslash) {
    EXPECT_EQ(Host_SjisToUtf8("\x95\x5C"), U8(u8"表"));
    EXPECT_EQ(Host_Utf8ToSjis(U8(u8"表")), std::string("\x95\x5C"));
    EXPECT_EQ(Host_SjisToUtf8("\x83\x5C\x83\x74\x83\x67"), U8(u8"ソフト"));
    EXPECT_EQ(Host_SjisToUtf8("Save\\\x95\x5C.dat"), U8(u8"Save\\表.dat"));
}

TEST_P(HostText, BackslashAndTildeStayAscii) {
    // "SHIFT_JIS" would give U+00A5 and U+203E here.
    EXPECT_EQ(Host_SjisToUtf8("\\~"), "\\~");
    EXPECT_EQ(Host_Utf8ToSjis("\\~"), "\\~");
    EXPECT_EQ(Host_SjisToUtf8("C:\\Program Files\\a.txt"), "C:\\Program Files\\a.txt");
}

TEST_P(HostText, FaceStrings) {
    struct Face {
        std::string sjis;
        std::string utf8;
    };
    const Face faces[] = {
        {"\x28\x81\x4C\xA5\x83\xD6\xA5\x60\x29", U8(u8"(´･ω･`)")},
        {"\x28\x81\x4F\x81\x5B\x81\x4F\x29", U8(u8"(＾ー＾)")},
        {"\x81\x69\x81\x4C\x81\x45\x83\xD6\x81\x45\x81\x4D\x81\x6A", U8(u8"（´・ω・｀）")},
        {"\x28\x81\x40\x81\x4C\x81\x5C\x81\x4D\x29", U8(u8"(　´―｀)")},
        {"\x83\x5F\x83\x81\x82\xBE\x82\xB1\x82\xE8\x82\xE1\x81\x69\x81\x4C\x84\x44\x81\x4D\x81\x6A",
         U8(u8"ダメだこりゃ（´Д｀）")},
    };
    for (const Face& f : faces) {
        EXPECT_EQ(Host_SjisToUtf8(f.sjis), f.utf8) << f.utf8;
        EXPECT_EQ(Host_Utf8ToSjis(f.utf8), f.sjis) << f.utf8;
    }
}

TEST_P(HostText, CodePage932Extensions) {
    // NEC and IBM extensions that only code page 932 has.
    EXPECT_EQ(Host_SjisToUtf8("\x87\x40"), U8(u8"①"));
    EXPECT_EQ(Host_Utf8ToSjis(U8(u8"①")), "\x87\x40");
    EXPECT_EQ(Host_SjisToUtf8("\x81\x60"), U8(u8"～"));  // U+FF5E in code page 932
    EXPECT_EQ(Host_Utf8ToSjis(U8(u8"～")), "\x81\x60");
    EXPECT_EQ(Host_SjisToUtf8("\xB1\xB2\xB3"), U8(u8"ｱｲｳ"));
}

TEST_P(HostText, InvalidInputBecomesQuestionMarks) {
    EXPECT_EQ(Host_SjisToUtf8(std::string("a\x80"
                                          "b")),
              "a?b");
    EXPECT_EQ(Host_SjisToUtf8(std::string("a\xFF"
                                          "b")),
              "a?b");
    // A lead byte at the end, and a lead byte before a byte that cannot follow.
    EXPECT_EQ(Host_SjisToUtf8(std::string("ab\x95")), "ab?");
    EXPECT_EQ(Host_SjisToUtf8(std::string("\x95\x0A"
                                          "c")),
              "?\nc");
    // Conversion goes on after a bad byte.
    EXPECT_EQ(Host_SjisToUtf8(std::string("\x80\x95\x5C")), "?" + U8(u8"表"));

    EXPECT_EQ(Host_Utf8ToSjis(U8(u8"a\U0001F600b")), "a?b");  // no CP932 form
    EXPECT_EQ(Host_Utf8ToSjis(std::string("a\xC3"
                                          "b")),
              "a?b");  // cut sequence
    EXPECT_EQ(Host_Utf8ToSjis(std::string("\xE8\xA1")), "?");
    EXPECT_EQ(Host_Utf8ToSjis(std::string("\xE8\xA1"
                                          "b")),
              "?b");
    EXPECT_EQ(Host_Utf8ToSjis(std::string("\x80\x80"
                                          "b")),
              "??b");
    EXPECT_EQ(Host_Utf8ToSjis(std::string("\xFF") + U8(u8"表")), "?\x95\x5C");
}

TEST_P(HostText, EmptyAndLong) {
    EXPECT_EQ(Host_SjisToUtf8(""), "");
    EXPECT_EQ(Host_Utf8ToSjis(""), "");
    std::string sjis;
    std::string utf8;
    for (int i = 0; i < 5000; ++i) {
        sjis +=
            "\x95\x5C"
            "a";
        utf8 += U8(u8"表a");
    }
    EXPECT_EQ(Host_SjisToUtf8(sjis), utf8);
    EXPECT_EQ(Host_Utf8ToSjis(utf8), sjis);
}

TEST_P(HostText, EmbeddedZeroIsKept) {
    std::string s("a\0b", 3);
    EXPECT_EQ(Host_SjisToUtf8(s), s);
    EXPECT_EQ(Host_Utf8ToSjis(s), s);
}

TEST_P(HostText, SafeFromSeveralThreads) {
    std::vector<std::thread> threads;
    std::vector<int> bad(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &bad] {
            for (int i = 0; i < 2000; ++i) {
                if (Host_SjisToUtf8("\x28\x81\x4C\xA5\x83\xD6\xA5\x60\x29") != U8(u8"(´･ω･`)"))
                    bad[t]++;
                if (Host_Utf8ToSjis(U8(u8"表示")) != "\x95\x5C\x8E\xA6")
                    bad[t]++;
            }
        });
    }
    for (auto& th : threads)
        th.join();
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(bad[t], 0);
}
