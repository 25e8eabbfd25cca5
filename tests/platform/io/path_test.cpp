// Path strings (Shift-JIS aware), the base directory, Path_Make and Res_Open.
#include "platform/io/path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "io_test_util.h"
#include "platform/host/host.h"

namespace {

using io_test::TempDirTest;

struct Case {
    const char* input;
    const char* expected;
};

TEST(PathSjis, LiteralsAreShiftJis) {
    // The tables below rely on the compiler's execution character set.
    EXPECT_EQ(std::string("表"), "\x95\x5C");
    EXPECT_EQ(std::string("ソ"), "\x83\x5C");
}

TEST(PathGetFileName, Table) {
    const Case cases[] = {
        {"Bmp\\表示.bmp", "表示.bmp"},  // 表 = 95 5C: its 5C is no separator
        {"Bmp\\ソ", "ソ"},              // 83 5C at the end
        {"表", "表"},
        {"a\\b\\c.txt", "c.txt"},
        {"c.txt", "c.txt"},
        {"\\c.txt", "\\c.txt"},  // a backslash at position 0 does not count
        {"dir\\", ""},
        {"\xC3\\x", "x"},  // half-width katakana is one byte: its '\' is real
        {"", ""},
    };
    for (const Case& c : cases) {
        char dst[64];
        Path_GetFileName(dst, c.input);
        EXPECT_EQ(std::string(dst), c.expected) << "path " << c.input;

        char inPlace[64];
        strcpy(inPlace, c.input);
        Path_StripDir(inPlace);
        EXPECT_EQ(std::string(inPlace), c.expected) << "in place " << c.input;
    }
}

TEST(PathGetExt, Table) {
    const Case cases[] = {
        {"pic.bmp", "bmp"}, {"name.", ""},      {"a.b.", "b."},
        {"Bmp\\pic", ""},   {"a.b\\c", "b\\c"},  // the search runs over the directories too
        {".x", "x"},        {"", ""},           {"表示.spr", "spr"},
    };
    for (const Case& c : cases) {
        char dst[64] = "garbage";
        EXPECT_EQ(Path_GetExt(dst, c.input), dst);
        EXPECT_EQ(std::string(dst), c.expected) << "path " << c.input;
    }
}

struct ExtCase {
    const char* path;
    const char* ext;
    const char* expected;
};

TEST(PathChangeExt, Table) {
    const ExtCase cases[] = {
        {"pic.bmp", "fil", "pic.fil"},
        {"pic.bmp", "", "pic"},
        {"pic", "fil", "pic.fil"},
        {"pic", "", "pic"},
        {"a.b.c", "d", "a.b.d"},
        {"name.", "x", "name.x"},
        {"Bmp\\表.bmp", "fil", "Bmp\\表.fil"},
    };
    for (const ExtCase& c : cases) {
        char dst[64];
        EXPECT_EQ(Path_ChangeExt(dst, c.path, c.ext), dst);
        EXPECT_EQ(std::string(dst), c.expected) << c.path << " + " << c.ext;

        char inPlace[64];
        strcpy(inPlace, c.path);
        Path_ChangeExtInPlace(inPlace, c.ext);
        EXPECT_EQ(std::string(inPlace), c.expected) << "in place " << c.path << " + " << c.ext;
    }
}

TEST(PathAddExt, Table) {
    const ExtCase cases[] = {
        {"a.bmp", "spr", "a.bmp.spr"},  // a different extension stays
        {"a.bmp", "BMP", "a.bmp"},      // compared without regard to case
        {"a.SPR", "spr", "a.SPR"},     {"a", "spr", "a.spr"}, {"a", "", "a"},
        {"a.b.", "b.", "a.b."},
    };
    for (const ExtCase& c : cases) {
        char dst[64];
        EXPECT_EQ(Path_AddExt(dst, c.path, c.ext), dst);
        EXPECT_EQ(std::string(dst), c.expected) << c.path << " + " << c.ext;
    }
}

TEST(PathAddBackslash, Table) {
    const Case cases[] = {
        {"", ""},
        {"a", "a"},  // shorter than 2 bytes: unchanged
        {"\\", "\\"},
        {"ab", "ab\\"},
        {"ab\\", "ab\\"},
        {"表", "表\\"},  // the final 5C is the second byte of 表
        {"a\\表", "a\\表\\"},
        {"\xC3\\", "\xC3\\"},  // one-byte katakana, then a real backslash
    };
    for (const Case& c : cases) {
        char buf[64];
        strcpy(buf, c.input);
        EXPECT_EQ(Path_AddBackslash(buf), buf);
        EXPECT_EQ(std::string(buf), c.expected) << "path " << c.input;
    }
}

TEST(PathBaseDir, FromDirectoryTable) {
    const Case cases[] = {
        {"C:\\Game", "C:\\Game\\"},
        {"C:\\", "C:\\"},    // a drive root already ends in its separator
        {"\\", "\\"},        // the file-system root
        {"\\ab", "\\ab\\"},  // a short folder still gets its separator
        {"\\表", "\\表\\"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Path_SetBaseDirFrom(c.input), 1);
        EXPECT_EQ(std::string(BaseDir), c.expected) << "dir " << c.input;
    }
    BaseDir[0] = '\0';
}

TEST(PathBaseDir, TooLongIsRefused) {
    std::string longDir = "\\" + std::string(PATH_BUFFER_SIZE, 'a');
    EXPECT_EQ(Path_SetBaseDirFrom(longDir.c_str()), 0);
    EXPECT_STREQ(BaseDir, "");
    // Exactly as much as fits with the separator and the terminator.
    std::string fits(PATH_BUFFER_SIZE - 2, 'b');
    EXPECT_EQ(Path_SetBaseDirFrom(fits.c_str()), 1);
    EXPECT_EQ(std::string(BaseDir), fits + "\\");
    BaseDir[0] = '\0';
}

TEST(PathMake, RelativeAndAbsoluteTable) {
    ASSERT_EQ(Path_SetBaseDirFrom("C:\\Game"), 1);
    const Case cases[] = {
        {"Dat\\Dbg.dat", "C:\\Game\\Dat\\Dbg.dat"},
        {"D:\\x", "D:\\x"},                        // drive letter: as it is
        {"/home/user/a.bmp", "/home/user/a.bmp"},  // a POSIX path from a dialog
        {"\\tmp\\a", "\\tmp\\a"},
        {"", "C:\\Game\\"},
        {"x", "C:\\Game\\x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(Path_Make("%s", c.input)), c.expected) << "path " << c.input;
    }
    EXPECT_EQ(std::string(Path_Make("Save\\Save%03d.dat", 7)), "C:\\Game\\Save\\Save007.dat");
    // An earlier result may be an argument of the next call.
    EXPECT_EQ(std::string(Path_Make("%s.bak", Path_Make("D:\\x"))), "D:\\x.bak");
    EXPECT_EQ(std::string(Path_Make("%s.bak", Path_Make("x"))), "C:\\Game\\x.bak");
    BaseDir[0] = '\0';
}

TEST(PathMake, OverlongResultIsEmpty) {
    std::string longName(PATH_BUFFER_SIZE + 10, 'n');
    EXPECT_STREQ(Path_Make("%s", longName.c_str()), "");

    // Fits alone, but not behind the base directory.
    std::string base(3000, 'd');
    ASSERT_EQ(Path_SetBaseDirFrom(("\\" + base).c_str()), 1);
    std::string name(2000, 'f');
    EXPECT_STREQ(Path_Make("%s", name.c_str()), "");
    // An absolute one of the same length needs no base directory.
    std::string absolute = "/" + name;
    EXPECT_EQ(std::string(Path_Make("%s", absolute.c_str())), absolute);
    BaseDir[0] = '\0';
}

using PathBaseDirDisk = TempDirTest;

TEST_F(PathBaseDirDisk, MadePathsLandInTheCurrentFolder) {
    std::string base = BaseDir;
    ASSERT_FALSE(base.empty());
    EXPECT_EQ(base.back(), '\\');
    EXPECT_EQ(Host_NativePath(Path_Make("Dat\\a.bin")), At("Dat/a.bin"));
}

TEST_F(PathBaseDirDisk, FolderNameEndingInTrailByte) {
    // A current folder named 表 (95 5C) must keep its last byte and get a
    // separator of its own.
    std::string folder = At(reinterpret_cast<const char*>(u8"表"));
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    std::filesystem::current_path(folder);
    ASSERT_EQ(Path_SetBaseDir(), 1);
    DataStream out;
    ASSERT_EQ(out.OpenFile(Path_Make("x.bin"), 1), 1);
    EXPECT_EQ(out.WriteU32(0x01020304), 4u);
    out.Close();
    EXPECT_EQ(io_test::ReadAll(folder + "/x.bin"), "\x04\x03\x02\x01");
}

using ResOpenWrite = TempDirTest;

TEST_F(ResOpenWrite, CreatesOrTruncatesTheDiskFile) {
    io_test::WriteAll(At("out.bin"), std::string(100, 'x'));
    for (uint32_t access : {GENERIC_WRITE, 0u, GENERIC_READ | GENERIC_WRITE}) {
        DataStream* s = Res_Open(Path_Make("out.bin"), access);
        ASSERT_NE(s, nullptr);
        ASSERT_NE(s, RES_MISSING);
        EXPECT_TRUE(s->IsOpen());
        EXPECT_EQ(s->WriteU16(0x4241), 2u);
        delete s;
        EXPECT_EQ(io_test::ReadAll(At("out.bin")), "AB") << "access " << access;
    }
}

TEST_F(ResOpenWrite, UncreatableFileGivesAClosedStream) {
    DataStream* s = Res_Open(Path_Make("missing\\out.bin"), GENERIC_WRITE);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s, RES_MISSING);
    EXPECT_FALSE(s->IsOpen());
    EXPECT_EQ(s->WriteU32(1), 0u);
    EXPECT_EQ(s->Tell(), 0u);
    delete s;
    EXPECT_FALSE(std::filesystem::exists(At("missing")));
}

}  // namespace
