// The registry key and its values over the host's settings store, in a
// private configuration folder.
#include "platform/io/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "io_test_util.h"
#include "platform/host/host.h"

namespace {

class Registry : public io_test::TempDirTest {
protected:
    // The base class runs first because dir_ is used below. The old value is copied into a string
    // before setenv, since the pointer from getenv may not survive a change of the environment.
    void SetUp() override {
        TempDirTest::SetUp();
        const char* old = getenv("XDG_CONFIG_HOME");
        hadOld_ = old != nullptr;
        if (old)
            old_ = old;
        setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
        Reg_SetKey("Zentrik", "Tessaline", "Data");
    }
    // Puts the variable back before the base class ends the folder's use. A variable that was not
    // set is removed again instead of being set to an empty text, which hadOld_ keeps apart.
    void TearDown() override {
        if (hadOld_) {
            setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
        } else {
            unsetenv("XDG_CONFIG_HOME");
        }
        TempDirTest::TearDown();
    }
    // Size of a stored value as the store reports it (0 when absent).
    uint32_t StoredSize(const char* key, const char* name) {
        // size goes in as the room in buf and comes back as the size of the value. A stored value
        // of no bytes also gives 0, so a caller that must tell it from a missing one has to check
        // the write's result.
        char buf[256];
        uint32_t type = 0, size = sizeof buf;
        return Host_RegRead(key, name, &type, buf, &size) ? size : 0;
    }
    bool hadOld_ = false;
    std::string old_;
};

TEST_F(Registry, WindowValuesRoundTripUnderTheProgramKey) {
    EXPECT_EQ(Reg_ReadDword("WndMode"), 0u);  // nothing stored yet
    EXPECT_EQ(Reg_WriteDword("WndMode", 1), 1);
    EXPECT_EQ(Reg_ReadDword("WndMode"), 1u);

    int32_t rect[4] = {10, 20, 650, 500};
    EXPECT_EQ(Reg_Write("WndRect", REG_BINARY, rect, sizeof rect), 1);
    int32_t back[4] = {};
    EXPECT_EQ(Reg_Read("WndRect", back, sizeof back), 1);
    EXPECT_EQ(memcmp(back, rect, sizeof rect), 0);

    // The key is Software\Zentrik\Tessaline\Data, in the private folder.
    std::string file = Host_RegKeyFile("Software\\Zentrik\\Tessaline\\Data");
    // rfind with position 0 can match only at the start, so this tests that the path begins with
    // the private folder.
    EXPECT_EQ(file.rfind(dir_, 0), 0u) << file;
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(StoredSize("Software\\Zentrik\\Tessaline\\Data", "WndMode"), 4u);
}

TEST_F(Registry, ReadNeedsRoomForTheWholeValue) {
    int32_t rect[4] = {1, 2, 3, 4};
    ASSERT_EQ(Reg_Write("WndRect", REG_BINARY, rect, sizeof rect), 1);
    // Eight bytes of room for a value of sixteen: the read has to fail as a whole and not deliver
    // the first half.
    int32_t small[2] = {-1, -1};
    EXPECT_EQ(Reg_Read("WndRect", small, sizeof small), 0);
    EXPECT_EQ(Reg_Read("Missing", small, sizeof small), 0);
    // A value that is not four bytes is no DWORD.
    ASSERT_EQ(Reg_Write("Odd", REG_BINARY, rect, 2), 1);
    EXPECT_EQ(Reg_ReadDword("Odd"), 0u);
}

TEST_F(Registry, NaturalSizesTable) {
    struct Case {
        const char* name;
        uint32_t type;
        const char* data;
        uint32_t size;
    };
    // The first pair of zero bytes is at offsets 4 and 5, so the natural size is 4 + 2 = 6. The x
    // behind the pair must not be counted.
    static const char multi[] = "a\0bc\0\0x";
    const Case cases[] = {
        {"Sz", REG_SZ, "abc", 4},  // string length + 1
        {"EmptySz", REG_SZ, "", 1},
        {"Dword", REG_DWORD, "\x05\0\0\0", 4},
        {"Multi", REG_MULTI_SZ, multi, 6},  // up to the pair of zero bytes, + 2
        {"EmptyMulti", REG_MULTI_SZ, "\0\0", 2},
        {"Bin", REG_BINARY, "xyz", 0},  // no natural size
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Reg_Write(c.name, c.type, c.data, 0), 1) << c.name;
        EXPECT_EQ(StoredSize("Software\\Zentrik\\Tessaline\\Data", c.name), c.size) << c.name;
    }
    char sz[8] = {};
    // Four bytes are exactly enough for three letters and the terminator.
    EXPECT_EQ(Reg_Read("Sz", sz, 4), 1);
    EXPECT_STREQ(sz, "abc");
    EXPECT_EQ(Reg_ReadDword("Dword"), 5u);
}

TEST_F(Registry, EmptySubkeyUsesTheProductKey) {
    // With no subkey the path ends at the product. The last check shows that the value did not
    // also land in the Data key that SetUp had chosen.
    Reg_SetKey("Zentrik", "Tessaline", "");
    ASSERT_EQ(Reg_WriteDword("WndMode", 7), 1);
    EXPECT_EQ(StoredSize("Software\\Zentrik\\Tessaline", "WndMode"), 4u);
    EXPECT_EQ(StoredSize("Software\\Zentrik\\Tessaline\\Data", "WndMode"), 0u);
}

// Each あ takes 3 bytes in UTF-8 and at most 259 bytes are kept. 86 whole characters make 258
// bytes, and a 259th would split the next one. With the x in front, 1 + 258 = 259 fits exactly.
TEST(RegSetKey, LongStringsAreCutAtACharacter) {
    std::string ascii(300, 'm');
    std::string wide;
    for (int i = 0; i < 200; ++i)
        wide += "あ";
    std::string odd = "x" + wide;
    Reg_SetKey(ascii.c_str(), wide.c_str(), odd.c_str());
    EXPECT_EQ(std::string(RegSettings.maker), ascii.substr(0, 259));
    EXPECT_EQ(std::string(RegSettings.product), wide.substr(0, 258));
    EXPECT_EQ(std::string(RegSettings.subkey), odd.substr(0, 259));
    // RegSettings is shared by the whole program, so the usual names are put back. It also shows
    // that a short name replaces a long one without leaving its rest behind.
    Reg_SetKey("Zentrik", "Tessaline", "Data");
    EXPECT_STREQ(RegSettings.subkey, "Data");
}

}  // namespace
