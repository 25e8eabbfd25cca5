// Host_NativePath, Host_GetCurrentDir, Host_CreateDirectory, Host_DeleteFile,
// Host_RenameFile, Host_Stat, Host_ListFolder and the open-file functions.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <climits>
#include <cstring>

#include "platform/host/host.h"
#include "tests/platform/host/host_test_util.h"

using hosttest::ListDir;
using hosttest::ReadFile;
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

namespace {

// A folder of every kind of entry, for Host_Stat and Host_ListFolder:
//   Save/ (Save001.DAT "abc"), link -> Save, dangling -> nowhere, pipe (a FIFO),
//   亜 and 一 (files whose Shift-JIS order is the reverse of their Unicode one),
//   B, a, b (files), café (a name without a Shift-JIS form).
class HostFileKinds : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(mkdir(At("Save").c_str(), 0700), 0);
        WriteFile(At("Save/Save001.DAT"), "abc");
        ASSERT_EQ(symlink("Save", At("link").c_str()), 0);
        ASSERT_EQ(symlink("nowhere", At("dangling").c_str()), 0);
        ASSERT_EQ(mkfifo(At("pipe").c_str(), 0600), 0);
        for (const std::string& n : {U8(u8"亜"), U8(u8"一"), std::string("B"), std::string("a"),
                                     std::string("b"), U8(u8"café")})
            WriteFile(At(n), "x");
    }
    std::string At(const std::string& name) const { return tmp.path() + "/" + name; }
    // The program path of a name in the folder (the folder's path is ASCII).
    std::string P(const char* sjisName) const { return tmp.path() + "\\" + sjisName; }
    TempDir tmp;
};

}  // namespace

TEST_F(HostFileKinds, StatNamesEachKind) {
    struct Case {
        const char* name;
        int result, kind;
        uint64_t size;
    };
    const Case cases[] = {
        {"save\\SAVE001.dat", 1, HOST_KIND_FILE, 3},  // found without regard to case
        {"SAVE", 1, HOST_KIND_FOLDER, 0},
        {"link", 1, HOST_KIND_FOLDER, 0},  // links are followed
        {"dangling", 0, HOST_KIND_NONE, 0},
        {"pipe", 1, HOST_KIND_OTHER, 0},
        {"missing", 0, HOST_KIND_NONE, 0},
        {"Save\\Save001.DAT\\x", 0, HOST_KIND_NONE, 0},
    };
    for (const Case& c : cases) {
        HostFileInfo info;
        info.kind = -1;
        info.size = 99;
        EXPECT_EQ(Host_Stat(P(c.name).c_str(), &info), c.result) << c.name;
        EXPECT_EQ(info.kind, c.kind) << c.name;
        EXPECT_EQ(info.size, c.size) << c.name;
    }
    // A folder reached through a link is the same folder.
    HostFileInfo save, link, other;
    ASSERT_EQ(Host_Stat(P("Save").c_str(), &save), 1);
    ASSERT_EQ(Host_Stat(P("link").c_str(), &link), 1);
    ASSERT_EQ(Host_Stat(tmp.path().c_str(), &other), 1);
    EXPECT_EQ(save.volume, link.volume);
    EXPECT_EQ(save.node, link.node);
    EXPECT_NE(save.node, other.node);
}

TEST_F(HostFileKinds, ListingIsInShiftJisByteOrderWithKinds) {
    std::vector<HostFolderEntry> list;
    ASSERT_EQ(Host_ListFolder(tmp.path().c_str(), &list), 1);
    struct Want {
        std::string name;
        int kind;
        bool exact;
    };
    // 亜 is 88 9F, 一 88 EA; é has no Shift-JIS form.
    const std::vector<Want> want = {
        {"B", HOST_KIND_FILE, true},        {"Save", HOST_KIND_FOLDER, true},
        {"a", HOST_KIND_FILE, true},        {"b", HOST_KIND_FILE, true},
        {"caf?", HOST_KIND_FILE, false},    {"dangling", HOST_KIND_NONE, true},
        {"link", HOST_KIND_FOLDER, true},   {"pipe", HOST_KIND_OTHER, true},
        {"\x88\x9F", HOST_KIND_FILE, true}, {"\x88\xEA", HOST_KIND_FILE, true},
    };
    ASSERT_EQ(list.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(list[i].name, want[i].name) << i;
        EXPECT_EQ(list[i].kind, want[i].kind) << want[i].name;
        EXPECT_EQ(list[i].exact, want[i].exact) << want[i].name;
    }

    // The folder's own name is looked up without regard to case too.
    ASSERT_EQ(Host_ListFolder(P("SAVE").c_str(), &list), 1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "Save001.DAT");
    ASSERT_EQ(Host_ListFolder((P("save") + "\\").c_str(), &list), 1);
    EXPECT_EQ(list.size(), 1u);

    // What is not a folder lists nothing.
    for (const char* name : {"missing", "a", "dangling", ""}) {
        list.assign(1, HostFolderEntry{});
        std::string path = *name ? P(name) : std::string();
        EXPECT_EQ(Host_ListFolder(path.c_str(), &list), 0) << name;
        EXPECT_TRUE(list.empty()) << name;
    }
}

TEST_F(HostFileKinds, OpenReadsOnlyRegularFiles) {
    // A pipe would block a plain open until a writer came: it is refused.
    for (const char* name : {"Save", "link", "pipe", "dangling", "missing"})
        EXPECT_EQ(Host_OpenFile(P(name).c_str(), HOST_OPEN_READ), -1) << name;
    EXPECT_EQ(Host_OpenFile(P("a").c_str(), 7), -1);

    int f = Host_OpenFile(P("SAVE\\save001.dat").c_str(), HOST_OPEN_READ);
    ASSERT_GE(f, 0);
    EXPECT_EQ(Host_FileSize(f), 3);
    char buf[8] = {};
    EXPECT_EQ(Host_ReadFile(f, buf, sizeof buf), 3u);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(Host_ReadFile(f, buf, sizeof buf), 0u);
    ASSERT_EQ(Host_SeekFile(f, 1), 1);
    EXPECT_EQ(Host_ReadFile(f, buf, 1), 1u);
    EXPECT_EQ(buf[0], 'b');
    EXPECT_EQ(Host_SeekFile(f, -1), 0);
    EXPECT_EQ(Host_WriteFile(f, "z", 1), 0u);  // opened for reading
    EXPECT_EQ(Host_CloseFile(f), 1);
}

TEST(HostFileHandles, WriteCreatesAndTruncates) {
    TempDir tmp;
    const std::string path = tmp.path() + "\\out.bin";
    WriteFile(tmp.path() + "/out.bin", "old content");
    int f = Host_OpenFile(path.c_str(), HOST_OPEN_WRITE);
    ASSERT_GE(f, 0);
    EXPECT_EQ(Host_FileSize(f), 0);
    EXPECT_EQ(Host_WriteFile(f, "hello", 5), 5u);
    ASSERT_EQ(Host_SeekFile(f, 1), 1);
    EXPECT_EQ(Host_WriteFile(f, "EL", 2), 2u);
    EXPECT_EQ(Host_FileSize(f), 5);
    EXPECT_EQ(Host_CloseFile(f), 1);
    EXPECT_EQ(ReadFile(tmp.path() + "/out.bin"), "hELlo");

    EXPECT_EQ(Host_OpenFile((tmp.path() + "\\no\\out.bin").c_str(), HOST_OPEN_WRITE), -1);

    // A handle that is not open.
    char c;
    EXPECT_EQ(Host_ReadFile(-1, &c, 1), 0u);
    EXPECT_EQ(Host_WriteFile(-1, &c, 1), 0u);
    EXPECT_EQ(Host_SeekFile(-1, 0), 0);
    EXPECT_EQ(Host_FileSize(-1), -1);
    EXPECT_EQ(Host_CloseFile(-1), 0);
}

TEST(HostFileHandles, RenameReplacesAndFindsWithoutCase) {
    TempDir tmp;
    ScopedCwd cwd(tmp.path());
    ASSERT_TRUE(cwd.ok());
    WriteFile(tmp.path() + "/Old.txt", "new");
    WriteFile(tmp.path() + "/Target.txt", "old");
    EXPECT_EQ(Host_RenameFile("OLD.TXT", "target.TXT"), 1);  // onto the existing Target.txt
    EXPECT_EQ(ListDir(tmp.path()), std::vector<std::string>{"Target.txt"});
    EXPECT_EQ(ReadFile(tmp.path() + "/Target.txt"), "new");
    EXPECT_EQ(Host_RenameFile("missing", "x"), 0);
    EXPECT_EQ(Host_RenameFile("Target.txt", "no\\such\\x"), 0);
    EXPECT_EQ(ReadFile(tmp.path() + "/Target.txt"), "new");
}
