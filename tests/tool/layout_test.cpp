// The tool's window layout file "Dat\Dbg.dat".
#include "tool/layout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/host/host.h"
#include "platform/io/archives.h"
#include "platform/io/pacarchive.h"
#include "platform/io/path.h"
#include "tests/platform/io/io_test_util.h"
#include "tools/fixtures/pacwriter.h"

namespace {

// A layout whose every field differs, with negative coordinates.
ToolLayoutRecord Pattern(int seed) {
    ToolLayoutRecord r;
    for (int i = 0; i < TOOL_WINDOW_COUNT; ++i) {
        // Seed 3 gives window 0 the position -2000, -231 and the flag 3.
        r.pos[i].x = (i + seed) * 1000 - 5000;
        r.pos[i].y = -(i + seed) * 77;
        // 252 bytes at nine a window are 28 windows, so with the largest seed used, 9, the last
        // flag is 27 * 9 + 9 = 252 and still fits the byte.
        r.flags[i] = (uint8_t)(i * 9 + seed);
    }
    return r;
}

// Compares field by field, so padding bytes would not matter.
bool Same(const ToolLayoutRecord& a, const ToolLayoutRecord& b) {
    for (int i = 0; i < TOOL_WINDOW_COUNT; ++i) {
        if (a.pos[i].x != b.pos[i].x || a.pos[i].y != b.pos[i].y || a.flags[i] != b.flags[i]) {
            return false;
        }
    }
    return true;
}

bool IsClear(const ToolLayoutRecord& r) {
    return Same(r, ToolLayoutRecord{});
}

// The 252-byte image of a layout, built here byte by byte.
std::string Image(const ToolLayoutRecord& r) {
    std::string s;
    // Appends the low byte first. The cast to unsigned keeps the shift well defined for negative
    // values: -2000 becomes 30 F8 FF FF.
    auto put = [&s](int32_t v) {
        for (int b = 0; b < 4; ++b)
            s += (char)((uint32_t)v >> (8 * b));
    };
    // All positions come first, 28 * 8 = 224 bytes, and the flags follow from offset 224 on.
    for (const Point& p : r.pos) {
        put(p.x);
        put(p.y);
    }
    for (uint8_t f : r.flags)
        s += (char)f;
    return s;
}

// The battle-side archive as Res_Open sees it: one entry Dbg.dat with these
// bytes, or no entry when they are empty.
void SetArchiveEntry(const std::string& bytes, const std::filesystem::path& dir) {
    // Deleting null does nothing, so this works for the first archive as well as for a
    // replacement.
    delete BattleArchive;
    BattleArchive = new PacArchive();
    std::vector<PacFixtureFile> files;
    if (!bytes.empty()) {
        files.push_back({"Dbg.dat", std::vector<uint8_t>(bytes.begin(), bytes.end()), PAC_STORED});
    }
    std::string error;
    const std::vector<uint8_t> pac = Fixture_PacBuild(files, &error);
    const std::filesystem::path file = dir / "Battle.pac";
    io_test::WriteAll(file, std::string(pac.begin(), pac.end()));
    // OpenPac takes its path in Shift-JIS, while the filesystem path here is UTF-8.
    ASSERT_EQ(BattleArchive->OpenPac(Host_Utf8ToSjis(file.string()).c_str()), 1) << error;
}

// Runs each test in a temporary base directory with its own battle archive. The archive lies in a
// separate folder, so it does not count among the files the tests find under the base directory.
class ToolLayoutFile : public io_test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        archiveDir = std::filesystem::temp_directory_path() /
                     ("tess-layout-pac-" + std::to_string(getpid()));
        std::filesystem::create_directories(archiveDir);
        // Each test starts with an archive that has no layout entry, so nothing is loaded unless
        // the test provides it.
        SetArchive("");
    }
    void TearDown() override {
        // The archive object goes before its folder, since it was opened on a file in there. The
        // null keeps a later delete from freeing it twice.
        delete BattleArchive;
        BattleArchive = nullptr;
        std::filesystem::remove_all(archiveDir);
        TempDirTest::TearDown();
    }
    void SetArchive(const std::string& bytes) { SetArchiveEntry(bytes, archiveDir); }
    std::filesystem::path archiveDir;
    void WriteDisk(const std::string& bytes) {
        // The folder has to exist before the file can be written.
        std::filesystem::create_directories(At("Dat"));
        io_test::WriteAll(At("Dat/Dbg.dat"), bytes);
    }
};

TEST_F(ToolLayoutFile, SaveWritesTheByteImageAndLoadReadsItBack) {
    ToolLayout = Pattern(3);
    ASSERT_EQ(Tool_SaveLayout(), 1);
    EXPECT_EQ(io_test::ReadAll(At("Dat/Dbg.dat")), Image(Pattern(3)));
    // Nothing is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(At("Dat")),
                            std::filesystem::directory_iterator()),
              1);

    // Different values in memory, so the comparison passes only if the load really replaced them.
    ToolLayout = Pattern(9);
    EXPECT_EQ(Tool_LoadLayout(), 1);
    EXPECT_TRUE(Same(ToolLayout, Pattern(3)));
}

TEST_F(ToolLayoutFile, SaveReplacesAnOlderLongerFile) {
    // Longer than the 252-byte image: overwriting in place would leave 148 old bytes at the end.
    WriteDisk(std::string(400, 'z'));
    ToolLayout = Pattern(1);
    ASSERT_EQ(Tool_SaveLayout(), 1);
    EXPECT_EQ(io_test::ReadAll(At("Dat/Dbg.dat")), Image(Pattern(1)));
}

TEST_F(ToolLayoutFile, DiskFileComesBeforeTheArchive) {
    SetArchive(Image(Pattern(5)));
    ToolLayout = Pattern(9);
    EXPECT_EQ(Tool_LoadLayout(), 1);
    EXPECT_TRUE(Same(ToolLayout, Pattern(5)));

    // The archive still holds pattern 5, so reading 6 shows that the disk file wins.
    WriteDisk(Image(Pattern(6)));
    EXPECT_EQ(Tool_LoadLayout(), 1);
    EXPECT_TRUE(Same(ToolLayout, Pattern(6)));
}

TEST_F(ToolLayoutFile, AbsentOrShortIsRefusedAndClears) {
    struct Case {
        const char* what;
        const char* disk;     // null: no disk file
        const char* archive;  // null: no entry
        size_t diskSize, archiveSize;
        int result;
    };
    // The third case matters most: a short disk file is refused outright, and the good archive
    // entry behind it is not tried.
    const Case cases[] = {
        {"neither", nullptr, nullptr, 0, 0, 0},
        {"short disk file", "d", nullptr, 251, 0, 0},
        {"short disk file before a good entry", "d", "a", 100, 252, 0},
        {"empty disk file", "d", nullptr, 0, 0, 0},
        {"short entry", nullptr, "a", 0, 251, 0},
        {"longer disk file", "d", nullptr, 300, 0, 1},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(At("Dat"));
        // The image is padded to 552 bytes and then cut, so 251 is one byte short and 300 is a
        // full image with 48 extra bytes, which are ignored.
        if (c.disk)
            WriteDisk(Image(Pattern(2)).append(300, 'x').substr(0, c.diskSize));
        SetArchive(c.archive ? Image(Pattern(4)).substr(0, c.archiveSize) : "");
        // Non-zero beforehand, so a refused load has to clear the layout and not merely leave it
        // alone.
        ToolLayout = Pattern(8);
        EXPECT_EQ(Tool_LoadLayout(), c.result) << c.what;
        if (c.result) {
            EXPECT_TRUE(Same(ToolLayout, Pattern(2))) << c.what;
        } else {
            EXPECT_TRUE(IsClear(ToolLayout)) << c.what;
        }
    }
}

TEST_F(ToolLayoutFile, SaveThatCannotWriteReturnsZero) {
    // "Dat" is a file, so no folder can be made and nothing written in it.
    io_test::WriteAll(At("Dat"), "not a folder");
    ToolLayout = Pattern(1);
    EXPECT_EQ(Tool_SaveLayout(), 0);
    EXPECT_EQ(io_test::ReadAll(At("Dat")), "not a folder");

    // A base directory that does not exist.
    ASSERT_EQ(Path_SetBaseDirFrom((std::string(BaseDir) + "Dat\\gone").c_str()), 1);
    EXPECT_EQ(Tool_SaveLayout(), 0);
}

TEST_F(ToolLayoutFile, FailedSaveLeavesTheOldFile) {
    WriteDisk(Image(Pattern(2)));
    ToolLayout = Pattern(7);
    {
        // The disk fills up after 100 bytes of the new layout.
        void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
        struct rlimit old;
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        struct rlimit small = old;
        // Only the soft limit is lowered, so it can be raised again afterwards. With SIGXFSZ
        // ignored, a write past 100 bytes fails with an error instead of ending the process.
        small.rlim_cur = 100;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const int result = Tool_SaveLayout();
        // Put back before any check, so that a failing one can still write its report.
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, oldHandler);
        EXPECT_EQ(result, 0);
    }
    // The old 252 bytes are whole, although the new image got no further than 100.
    EXPECT_EQ(io_test::ReadAll(At("Dat/Dbg.dat")), Image(Pattern(2)));
    // Nothing is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(At("Dat")),
                            std::filesystem::directory_iterator()),
              1);
}

}  // namespace
