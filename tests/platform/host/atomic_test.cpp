// Atomic writes (Host_WriteFileAtomic, Host_BeginAtomicWrite /
// Host_CommitAtomicWrite) and the sweep of stale temporary files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "tests/platform/host/host_test_util.h"

using hosttest::ListDir;
using hosttest::ReadFile;
using hosttest::ScopedEnv;
using hosttest::TempDir;
using hosttest::U8;
using hosttest::WriteFile;

namespace {

class HostAtomic : public ::testing::Test {
protected:
    std::string At(const std::string& name) const { return tmp.path() + "/" + name; }
    std::string P(const char* sjisName) const { return tmp.path() + "\\" + sjisName; }
    std::vector<std::string> Names(const std::string& dir = "") const {
        std::vector<std::string> n = ListDir(dir.empty() ? tmp.path() : At(dir));
        std::sort(n.begin(), n.end());
        return n;
    }
    TempDir tmp;
};

// Makes every write to a regular file fail past limit bytes, as a full disk
// would, for one scope.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit) {
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
        getrlimit(RLIMIT_FSIZE, &old_);
        struct rlimit r = old_;
        r.rlim_cur = limit;
        ok_ = setrlimit(RLIMIT_FSIZE, &r) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, oldHandler_);
    }
    bool ok() const { return ok_; }

private:
    struct rlimit old_ {};
    sighandler_t oldHandler_;
    bool ok_ = false;
};

}  // namespace

TEST_F(HostAtomic, WritesAndReplacesLeavingNothingBeside) {
    ASSERT_EQ(Host_WriteFileAtomic(P("save.dat").c_str(), "first", 5), 1);
    EXPECT_EQ(ReadFile(At("save.dat")), "first");
    ASSERT_EQ(Host_WriteFileAtomic(P("save.dat").c_str(), "2", 1), 1);
    EXPECT_EQ(ReadFile(At("save.dat")), "2");
    ASSERT_EQ(Host_WriteFileAtomic(P("empty.dat").c_str(), nullptr, 0), 1);
    EXPECT_EQ(ReadFile(At("empty.dat")), "");
    EXPECT_EQ(Names(), (std::vector<std::string>{"empty.dat", "save.dat"}));

    // The target is found without regard to case: the existing file is
    // replaced, no second one made.
    ASSERT_EQ(mkdir(At("Save").c_str(), 0700), 0);
    WriteFile(At("Save/SAVE001.DAT"), "old");
    ASSERT_EQ(Host_WriteFileAtomic(P("save\\save001.dat").c_str(), "new", 3), 1);
    EXPECT_EQ(Names("Save"), std::vector<std::string>{"SAVE001.DAT"});
    EXPECT_EQ(ReadFile(At("Save/SAVE001.DAT")), "new");

    // A path that is the system's already.
    const std::string utf8 = At(U8(u8"café.bmp"));
    ASSERT_EQ(Host_WriteFileAtomicUtf8(utf8.c_str(), "bm", 2), 1);
    EXPECT_EQ(ReadFile(utf8), "bm");
}

TEST_F(HostAtomic, FailureLeavesTheOldFileAndNoTemporary) {
    WriteFile(At("save.dat"), "old content");
    ASSERT_EQ(mkdir(At("folder").c_str(), 0700), 0);
    WriteFile(At("folder/inside"), "kept");
    const std::string big(64 * 1024, 'n');

    {
        // The disk fills up during the write.
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.ok());
        EXPECT_EQ(Host_WriteFileAtomic(P("save.dat").c_str(), big.data(), big.size()), 0);
        EXPECT_EQ(Host_WriteFileAtomicUtf8(At("save.dat").c_str(), big.data(), big.size()), 0);
    }
    EXPECT_EQ(ReadFile(At("save.dat")), "old content");

    // The rename cannot replace a folder.
    EXPECT_EQ(Host_WriteFileAtomic(P("folder").c_str(), "x", 1), 0);
    EXPECT_EQ(ReadFile(At("folder/inside")), "kept");

    // No folder to write in; no name to write to.
    EXPECT_EQ(Host_WriteFileAtomic(P("none\\save.dat").c_str(), "x", 1), 0);
    EXPECT_EQ(Host_WriteFileAtomic(P("").c_str(), "x", 1), 0);
    EXPECT_EQ(Host_WriteFileAtomic("", "x", 1), 0);
    EXPECT_EQ(Host_WriteFileAtomic(P("save.dat").c_str(), nullptr, 4), 0);

    EXPECT_EQ(Names(), (std::vector<std::string>{"folder", "save.dat"}));
    EXPECT_EQ(Names("folder"), std::vector<std::string>{"inside"});
    EXPECT_EQ(ReadFile(At("save.dat")), "old content");
}

TEST_F(HostAtomic, StreamedWriteCommitsOrIsAbandoned) {
    WriteFile(At("rec.dat"), "old");
    int f = Host_BeginAtomicWrite(P("REC.DAT").c_str());
    ASSERT_GE(f, 0);
    EXPECT_EQ(Host_WriteFile(f, "abcd", 4), 4u);
    ASSERT_EQ(Host_SeekFile(f, 1), 1);
    EXPECT_EQ(Host_WriteFile(f, "BC", 2), 2u);
    // Until the commit the old file is in place, the new one beside it.
    EXPECT_EQ(ReadFile(At("rec.dat")), "old");
    std::vector<std::string> names = Names();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].rfind(".rec.dat.tmp.", 0), 0u) << names[0];
    EXPECT_EQ(names[0].size(), std::string(".rec.dat.tmp.").size() + 6);
    EXPECT_EQ(Host_CommitAtomicWrite(f), 1);
    EXPECT_EQ(ReadFile(At("rec.dat")), "aBCd");
    EXPECT_EQ(Names(), std::vector<std::string>{"rec.dat"});
    EXPECT_EQ(Host_CommitAtomicWrite(f), 0);  // closed already

    // Closed without a commit: nothing changes.
    f = Host_BeginAtomicWrite(P("rec.dat").c_str());
    ASSERT_GE(f, 0);
    EXPECT_EQ(Host_WriteFile(f, "half", 4), 4u);
    EXPECT_EQ(Host_CloseFile(f), 1);
    EXPECT_EQ(ReadFile(At("rec.dat")), "aBCd");
    EXPECT_EQ(Names(), std::vector<std::string>{"rec.dat"});

    // A plain handle is no atomic write: it is left open.
    f = Host_OpenFile(P("plain.dat").c_str(), HOST_OPEN_WRITE);
    ASSERT_GE(f, 0);
    EXPECT_EQ(Host_CommitAtomicWrite(f), 0);
    EXPECT_EQ(Host_WriteFile(f, "p", 1), 1u);
    EXPECT_EQ(Host_CloseFile(f), 1);
    EXPECT_EQ(ReadFile(At("plain.dat")), "p");

    EXPECT_EQ(Host_BeginAtomicWrite(P("none\\x").c_str()), -1);
    EXPECT_EQ(Host_BeginAtomicWrite((tmp.path() + "\\").c_str()), -1);
}

TEST_F(HostAtomic, StaleTemporariesAreRemovedLiveOnesKept) {
    WriteFile(At("Data"), "store");
    const std::vector<std::string> stale = {".Data.tmp.AbC123", ".Data.tmp.zzzzzz"};
    const std::vector<std::string> others = {
        ".Data.tmp.abc12",    // five letters
        ".Data.tmp.abc1234",  // seven
        ".Data.tmp.abc-12",   // not a letter or digit
        "Data.tmp.abc123",    // no leading dot
        ".Other.tmp.abc123",  // another file's
        ".Data.bak.abc123",
    };
    for (const std::string& n : stale)
        WriteFile(At(n), "half");
    for (const std::string& n : others)
        WriteFile(At(n), "keep");
    ASSERT_EQ(mkdir(At(".Data.tmp.dir123").c_str(), 0700), 0);  // not a file
    ASSERT_EQ(symlink("Data", At(".Data.tmp.lnk123").c_str()), 0);

    // One that a live writer holds (the lock of an atomic write).
    WriteFile(At(".Data.tmp.live01"), "writing");
    int held = open(At(".Data.tmp.live01").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    EXPECT_EQ(Host_RemoveStaleTemps(P("data").c_str()), 2);  // found without regard to case
    std::vector<std::string> want = others;
    want.insert(want.end(), {"Data", ".Data.tmp.dir123", ".Data.tmp.lnk123", ".Data.tmp.live01"});
    std::sort(want.begin(), want.end());
    EXPECT_EQ(Names(), want);

    // The writer is gone: its file is stale now.
    close(held);
    EXPECT_EQ(Host_RemoveStaleTemps(P("Data").c_str()), 1);
    EXPECT_EQ(ReadFile(At("Data")), "store");
    EXPECT_EQ(Host_RemoveStaleTemps(P("none\\Data").c_str()), 0);

    // An atomic write under way is not taken for a stale one.
    int f = Host_BeginAtomicWrite(P("Data").c_str());
    ASSERT_GE(f, 0);
    EXPECT_EQ(Host_RemoveStaleTemps(P("Data").c_str()), 0);
    EXPECT_EQ(Host_WriteFile(f, "new", 3), 3u);
    EXPECT_EQ(Host_CommitAtomicWrite(f), 1);
    EXPECT_EQ(ReadFile(At("Data")), "new");
}

TEST(HostStoreSweep, FirstUseOfAKeyRemovesWhatAKilledWriteLeft) {
    TempDir tmp;
    ScopedEnv xdg("XDG_CONFIG_HOME", tmp.path().c_str());
    const char* key = "Software\\Zentrik\\Tessaline\\Data";
    // A write of an earlier run was killed before its rename (the temporary
    // file's name as the store makes it).
    const std::string dir = tmp.path() + "/Zentrik/Tessaline";
    ASSERT_EQ(system(("mkdir -p '" + dir + "'").c_str()), 0);
    WriteFile(dir + "/.Data.tmp.k1LLed", "half a store");
    WriteFile(dir + "/.Other.tmp.k1LLed", "not this key's");

    uint32_t type = 0, size = 4, got = 0;
    EXPECT_EQ(Host_RegRead(key, "WndMode", &type, &got, &size), 0);
    std::vector<std::string> names = ListDir(dir);
    EXPECT_EQ(names, std::vector<std::string>{".Other.tmp.k1LLed"});

    uint32_t one = 1;
    ASSERT_EQ(Host_RegWrite(key, "WndMode", REG_DWORD, &one, 4), 1);
    ASSERT_EQ(Host_RegRead(key, "WndMode", &type, &got, &size), 1);
    EXPECT_EQ(got, 1u);
    names = ListDir(dir);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".Other.tmp.k1LLed", "Data"}));
}
