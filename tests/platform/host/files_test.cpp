// Host_NativePath, Host_GetCurrentDir, Host_CreateDirectory, Host_DeleteFile.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <climits>

#include "platform/host/host.h"
#include "tests/platform/host/host_test_util.h"

using hosttest::ListDir;
using hosttest::TempDir;
using hosttest::U8;
using hosttest::WriteFile;

namespace {

// Runs the body with the current folder set to dir, then goes back.
class ScopedCwd {
public:
    explicit ScopedCwd(const std::string& dir) {
        char buf[PATH_MAX];
        if (getcwd(buf, sizeof buf))
            old_ = buf;
        ok_ = chdir(dir.c_str()) == 0;
    }
    ~ScopedCwd() {
        if (!old_.empty())
            (void)!chdir(old_.c_str());
    }
    bool ok() const { return ok_; }

private:
    std::string old_;
    bool ok_ = false;
};

}  // namespace

TEST(HostFiles, SeparatorsAndTrailBytes) {
    TempDir tmp;  // an empty current folder: nothing is found, names stay as given
    ScopedCwd cwd(tmp.path());
    ASSERT_TRUE(cwd.ok());
    EXPECT_EQ(Host_NativePath("Save\\Save001.dat"), "Save/Save001.dat");
    EXPECT_EQ(Host_NativePath("Bmp/BatParts\\mini.spr"), "Bmp/BatParts/mini.spr");
    // 0x95 0x5C is one character, not a character and a separator.
    EXPECT_EQ(Host_NativePath("\x95\x5C\\\x95\x5C.bmp"), U8(u8"表/表.bmp"));
    EXPECT_EQ(Host_NativePath("\x83\x5C\x83\x74\x83\x67\\a"), U8(u8"ソフト/a"));
    // A drive form is nothing special: it stays a relative name.
    EXPECT_EQ(Host_NativePath("C:\\data\\x"), "C:/data/x");
    EXPECT_EQ(Host_NativePath("\\abs\\x"), "/abs/x");
    EXPECT_EQ(Host_NativePath("Save\\"), "Save/");
    EXPECT_EQ(Host_NativePath("a\\\\b"), "a/b");
    EXPECT_EQ(Host_NativePath(""), "");
    EXPECT_EQ(Host_NativePath("\\"), "/");
    EXPECT_EQ(Host_NativePath(".\\a"), "./a");
}

TEST(HostFiles, CaseInsensitiveLookup) {
    TempDir tmp;
    const std::string& t = tmp.path();
    ASSERT_EQ(mkdir((t + "/Save").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((t + "/Save/Sub").c_str(), 0700), 0);
    WriteFile(t + "/Save/Save001.DAT", "x");
    WriteFile(t + "/Save/" + U8(u8"データ.DAT"), "y");
    WriteFile(t + "/exact.txt", "z");
    WriteFile(t + "/EXACT.txt", "z");

    // t is ASCII, so it passes unchanged through the conversion.
    EXPECT_EQ(Host_NativePath((t + "\\save\\SAVE001.dat").c_str()), t + "/Save/Save001.DAT");
    EXPECT_EQ(Host_NativePath((t + "\\SAVE\\sub").c_str()), t + "/Save/Sub");
    EXPECT_EQ(Host_NativePath((t + "\\save\\\x83\x66\x81\x5B\x83\x5E.dat").c_str()),
              t + "/Save/" + U8(u8"データ.DAT"));
    // A name found as given is used as given.
    EXPECT_EQ(Host_NativePath((t + "\\exact.txt").c_str()), t + "/exact.txt");
    EXPECT_EQ(Host_NativePath((t + "\\EXACT.txt").c_str()), t + "/EXACT.txt");
    // After a missing component the rest is kept as given.
    EXPECT_EQ(Host_NativePath((t + "\\nothere\\SAVE\\x").c_str()), t + "/nothere/SAVE/x");
    EXPECT_EQ(Host_NativePath((t + "\\save\\Missing.dat").c_str()), t + "/Save/Missing.dat");

    // Relative to the current folder.
    ScopedCwd cwd(t);
    ASSERT_TRUE(cwd.ok());
    EXPECT_EQ(Host_NativePath("SAVE\\save001.dat"), "Save/Save001.DAT");
    EXPECT_EQ(Host_NativePath(".\\SAVE\\sub"), "./Save/Sub");
}

TEST(HostFiles, CurrentDirIsShiftJisWithBackslashes) {
    TempDir tmp;
    std::string dir = tmp.path() + "/" + U8(u8"表示") + "/x";
    ASSERT_EQ(mkdir((tmp.path() + "/" + U8(u8"表示")).c_str(), 0700), 0);
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    ScopedCwd cwd(dir);
    ASSERT_TRUE(cwd.ok());
    char buf[PATH_MAX];
    ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
    std::string real = buf;

    std::string cur = Host_GetCurrentDir();
    std::string expect = Host_Utf8ToSjis(real);
    for (char& c : expect)
        if (c == '/')
            c = '\\';
    EXPECT_EQ(cur, expect);
    EXPECT_NE(cur.find("\\\x95\x5C\x8E\xA6\\x"), std::string::npos);
    EXPECT_NE(cur.back(), '\\');
    EXPECT_EQ(cur.find('/'), std::string::npos);
    // And back.
    EXPECT_EQ(Host_NativePath(cur.c_str()), real);
    EXPECT_EQ(Host_NativePath((cur + "\\..").c_str()), real + "/..");
}

TEST(HostFiles, CurrentDirAtRoot) {
    ScopedCwd cwd("/");
    ASSERT_TRUE(cwd.ok());
    EXPECT_EQ(Host_GetCurrentDir(), "\\");
}

TEST(HostFiles, CreateDirectoryAndDeleteFile) {
    TempDir tmp;
    ScopedCwd cwd(tmp.path());
    ASSERT_TRUE(cwd.ok());
    EXPECT_EQ(Host_CreateDirectory("Save\\"), 1);
    EXPECT_EQ(Host_CreateDirectory("Save"), 1);  // exists already
    EXPECT_EQ(Host_CreateDirectory("SAVE"), 1);  // the same folder, other case
    EXPECT_EQ(ListDir(tmp.path()), std::vector<std::string>{"Save"});
    EXPECT_EQ(Host_CreateDirectory("no\\such\\parent"), 0);

    WriteFile(tmp.path() + "/Save/Save111.dat", "r");
    EXPECT_EQ(Host_CreateDirectory("Save\\Save111.dat"), 0);  // a file, not a folder
    EXPECT_EQ(Host_DeleteFile("save\\SAVE111.DAT"), 1);
    EXPECT_TRUE(ListDir(tmp.path() + "/Save").empty());
    EXPECT_EQ(Host_DeleteFile("Save\\Save111.dat"), 0);

    EXPECT_EQ(Host_CreateDirectory("\x95\x5C"), 1);
    EXPECT_EQ(access((tmp.path() + "/" + U8(u8"表")).c_str(), F_OK), 0);
}
