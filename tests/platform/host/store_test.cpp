// The settings store: Host_RegRead, Host_RegWrite, Host_RegKeyFile.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/host/host.h"
#include "tests/platform/host/backend_fixture.h"
#include "tests/platform/host/host_test_util.h"

using hosttest::ListDir;
using hosttest::ReadFile;
using hosttest::ScopedEnv;
using hosttest::TempDir;
using hosttest::U8;
using hosttest::WriteFile;

namespace {
// Writes typed values under a registry-style key, reads them back, and checks the file that holds
// them. XDG_CONFIG_HOME points into a temporary folder for each test of the fixture, so no test
// meets another's values, and file() gives the path this key must map to. Most tests go through
// Host_RegWrite and Host_RegRead alone; the damage tests replace the file behind the store's back
// and expect the next read to notice.
const char* kKey = "Software\\Zentrik\\Tessaline\\Data";

// The store is the same whichever back end runs.
class HostStore : public hosttest::BackendTest {
protected:
    // The members below are built before this runs, so the host starts with the environment
    // already redirected.
    void SetUp() override {
        BackendTest::SetUp();
        ASSERT_EQ(StartHost(), 1);
    }
    // Must stay above xdg: members are built in order of declaration, and xdg takes its value from
    // this path.
    TempDir tmp;
    ScopedEnv xdg{"XDG_CONFIG_HOME", tmp.path().c_str()};
    std::string file() const { return tmp.path() + "/Zentrik/Tessaline/Data"; }
};
HOST_TEST_ON_EVERY_BACKEND(HostStore);
}  // namespace

TEST_P(HostStore, KeyFile) {
    EXPECT_EQ(Host_RegKeyFile(kKey), file());
    // A leading "Software" is dropped, so the key with and without it names the same file.
    EXPECT_EQ(Host_RegKeyFile("Zentrik\\Tessaline\\Data"), file());
    // The second byte of this Shift-JIS character is 0x5C, the code of a backslash. Splitting the
    // key byte by byte would cut the character in two; it must stay whole and become UTF-8 in the
    // path.
    EXPECT_EQ(Host_RegKeyFile("Software\\\x95\x5C\\Data"), tmp.path() + "/" + U8(u8"表") + "/Data");
}

TEST(HostStoreHome, DefaultsToDotConfig) {
    TempDir tmp;
    // With XDG_CONFIG_HOME unset, the path falls back to .config under HOME.
    ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
    ScopedEnv home("HOME", tmp.path().c_str());
    EXPECT_EQ(Host_RegKeyFile(kKey), tmp.path() + "/.config/Zentrik/Tessaline/Data");
}

TEST_P(HostStore, RoundTripOfEachType) {
    uint32_t mode = 1;
    int32_t rect[4] = {10, -20, 650, 460};
    const char sz[] = "\x95\x5C\x8E\xA6";  // 表示, 5 bytes with the terminator
    const char multi[] = "ab\0cd\0";       // 7 bytes with the final terminator
    ASSERT_EQ(Host_RegWrite(kKey, "WndMode", REG_DWORD, &mode, 4), 1);
    ASSERT_EQ(Host_RegWrite(kKey, "WndRect", REG_BINARY, rect, sizeof rect), 1);
    ASSERT_EQ(Host_RegWrite(kKey, "Name", REG_SZ, sz, sizeof sz), 1);
    ASSERT_EQ(Host_RegWrite(kKey, "List", REG_MULTI_SZ, multi, sizeof multi), 1);

    // size goes in as the buffer's capacity and comes back as the value's length, so it is set
    // again before each read.
    uint32_t type = 0, size = 4, got = 0;
    ASSERT_EQ(Host_RegRead(kKey, "WndMode", &type, &got, &size), 1);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(got, 1u);

    int32_t r[4] = {};
    size = sizeof r;
    ASSERT_EQ(Host_RegRead(kKey, "WndRect", &type, r, &size), 1);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(size, 16u);
    EXPECT_EQ(memcmp(r, rect, 16), 0);

    char buf[64] = {};
    size = sizeof buf;
    ASSERT_EQ(Host_RegRead(kKey, "Name", &type, buf, &size), 1);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, sizeof sz);
    EXPECT_STREQ(buf, sz);

    size = sizeof buf;
    ASSERT_EQ(Host_RegRead(kKey, "List", &type, buf, &size), 1);
    EXPECT_EQ(type, REG_MULTI_SZ);
    EXPECT_EQ(size, sizeof multi);
    // Compared as bytes, since a string comparison would stop at the zero after "ab".
    EXPECT_EQ(memcmp(buf, multi, sizeof multi), 0);

    // The file is little-endian: the DWORD's bytes are in it low byte first.
    uint32_t v = 0x11223344;
    ASSERT_EQ(Host_RegWrite(kKey, "Probe", REG_DWORD, &v, 4), 1);
    // None of the four bytes is zero, so the C string given to find holds the whole pattern.
    EXPECT_NE(ReadFile(file()).find("\x44\x33\x22\x11"), std::string::npos);
}

TEST_P(HostStore, OverwriteAndCaseOfNames) {
    uint32_t a = 1, b = 0;
    ASSERT_EQ(Host_RegWrite(kKey, "WndMode", REG_DWORD, &a, 4), 1);
    ASSERT_EQ(Host_RegWrite(kKey, "wndmode", REG_DWORD, &b, 4), 1);
    // got starts at 7, so the 0 below can only come from the read. It also shows that the second
    // spelling overwrote the first value.
    uint32_t type = 0, size = 4, got = 7;
    ASSERT_EQ(Host_RegRead(kKey, "WNDMODE", &type, &got, &size), 1);
    EXPECT_EQ(got, 0u);
    // A new type replaces the old one.
    ASSERT_EQ(Host_RegWrite(kKey, "WndMode", REG_SZ, "x", 2), 1);
    char s[8] = {};
    size = sizeof s;
    ASSERT_EQ(Host_RegRead(kKey, "WndMode", &type, s, &size), 1);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_STREQ(s, "x");
    // An empty value exists.
    ASSERT_EQ(Host_RegWrite(kKey, "Empty", REG_BINARY, nullptr, 0), 1);
    size = sizeof s;
    // An empty value reads with result 1 and size 0, while a missing one gives 0.
    EXPECT_EQ(Host_RegRead(kKey, "Empty", &type, s, &size), 1);
    EXPECT_EQ(size, 0u);
}

TEST_P(HostStore, MissingKeyAndValue) {
    uint32_t type = 99, size = 4, got = 5;
    // Nothing has been written yet, so there is no store file. The caller's buffer must keep its
    // 5.
    EXPECT_EQ(Host_RegRead(kKey, "WndMode", &type, &got, &size), 0);
    EXPECT_EQ(got, 5u);
    uint32_t one = 1;
    ASSERT_EQ(Host_RegWrite(kKey, "WndMode", REG_DWORD, &one, 4), 1);
    size = 4;
    // Now the file exists but lacks this value; the next line asks for a key that was never
    // written.
    EXPECT_EQ(Host_RegRead(kKey, "WndRect", &type, &got, &size), 0);
    EXPECT_EQ(Host_RegRead("Software\\Zentrik\\Other", "WndMode", &type, &got, &size), 0);
}

TEST_P(HostStore, TooSmallBuffer) {
    int32_t rect[4] = {1, 2, 3, 4};
    ASSERT_EQ(Host_RegWrite(kKey, "WndRect", REG_BINARY, rect, sizeof rect), 1);
    int32_t small[2] = {7, 7};
    uint32_t type = 0, size = sizeof small;
    // 16 bytes do not fit in 8: the read fails, reports the size needed and writes no part of the
    // value.
    EXPECT_EQ(Host_RegRead(kKey, "WndRect", &type, small, &size), 0);
    EXPECT_EQ(size, 16u);  // the size it needs
    EXPECT_EQ(small[0], 7);
    EXPECT_EQ(small[1], 7);
    // No buffer: the size is reported.
    size = 0;
    // A null buffer asks for size and type only, and succeeds even with a capacity of 0.
    EXPECT_EQ(Host_RegRead(kKey, "WndRect", &type, nullptr, &size), 1);
    EXPECT_EQ(size, 16u);
    EXPECT_EQ(type, REG_BINARY);
}

TEST_P(HostStore, DamagedFileReadsAsMissing) {
    uint32_t one = 1;
    ASSERT_EQ(Host_RegWrite(kKey, "WndMode", REG_DWORD, &one, 4), 1);
    int32_t rect[4] = {1, 2, 3, 4};
    ASSERT_EQ(Host_RegWrite(kKey, "WndRect", REG_BINARY, rect, sizeof rect), 1);
    const std::string good = ReadFile(file());
    ASSERT_GT(good.size(), 20u);

    std::vector<std::string> damaged;
    damaged.push_back("");
    damaged.push_back("garbage");
    damaged.push_back(std::string(5000, '\xFF'));
    // Cuts at 1, 4, 7 and so on leave files that end at many different points.
    for (size_t cut = 1; cut < good.size(); cut += 3)
        damaged.push_back(good.substr(0, cut));
    for (size_t i = 0; i < good.size(); ++i) {
        std::string flipped = good;
        // XOR with a nonzero mask changes the byte whatever it was, so each of these copies
        // differs from the good file in exactly one place.
        flipped[i] = (char)(flipped[i] ^ 0x5A);
        damaged.push_back(flipped);
    }
    damaged.push_back(good + "x");
    for (const std::string& content : damaged) {
        WriteFile(file(), content);
        // 16 bytes are enough for either value, so a failure cannot come from a short buffer. Both
        // reads must fail wherever the damage lies: one bad byte loses the whole store, not just
        // the value it hits.
        uint32_t type = 0, size = 16;
        int32_t r[4];
        EXPECT_EQ(Host_RegRead(kKey, "WndMode", &type, r, &size), 0);
        size = 16;
        EXPECT_EQ(Host_RegRead(kKey, "WndRect", &type, r, &size), 0);
    }
    // A write over a damaged store starts it afresh.
    ASSERT_EQ(Host_RegWrite(kKey, "WndMode", REG_DWORD, &one, 4), 1);
    uint32_t type = 0, size = 4, got = 0;
    EXPECT_EQ(Host_RegRead(kKey, "WndMode", &type, &got, &size), 1);
    EXPECT_EQ(got, 1u);
}

TEST_P(HostStore, StoreIsAFolderOrUnreadable) {
    // A folder where the file should be: reads fail, writes fail, no crash.
    ASSERT_EQ(system(("mkdir -p '" + file() + "'").c_str()), 0);
    uint32_t one = 1, type = 0, size = 4;
    EXPECT_EQ(Host_RegRead(kKey, "WndMode", &type, &one, &size), 0);
    EXPECT_EQ(Host_RegWrite(kKey, "WndMode", REG_DWORD, &one, 4), 0);
}

TEST_P(HostStore, WritesAreAtomic) {
    for (uint32_t i = 0; i < 20; ++i)
        ASSERT_EQ(Host_RegWrite(kKey, "Count", REG_DWORD, &i, 4), 1);
    // Only the store file remains: no temporary file is left behind.
    EXPECT_EQ(ListDir(tmp.path() + "/Zentrik/Tessaline"), std::vector<std::string>{"Data"});
    uint32_t type = 0, size = 4, got = 0;
    ASSERT_EQ(Host_RegRead(kKey, "Count", &type, &got, &size), 1);
    // The loop's last value is 19, so the last write is the one that stays.
    EXPECT_EQ(got, 19u);
}
