// The Hell records "Save\Hell.dat": files built by Python from the layout
// read as the game reads them (missing, short, long, flags other than 0 and
// 1, reserved bytes), the rewards' thresholds and the rule that opens a
// level.
#include "modes/hellrecord.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/host/host.h"
#include "tests/platform/io/io_test_util.h"

namespace {

namespace fs = std::filesystem;
using io_test::ReadAll;
using io_test::WriteAll;

constexpr const char* kFile = "Save/Hell.dat";

// Writes a Hell.dat by Python: tries t0 + r for stage r, cleared flags
// from a pattern (value 2 on stage 5 slot 3 to show the clamp), reserved
// byte 0xA0 + r, rewards B and A as given, cut to `size` bytes (or padded
// with 0x55 past 344).
constexpr const char* kScript = R"PY(
import struct, sys
path, t0, b, a, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
out = b''
for r in range(28):
    flags = [1 if (r + s) % 9 == 0 else 0 for s in range(7)]
    if r == 5: flags[3] = 2
    out += struct.pack('<I7BB', t0 + r, *flags, 0xA0 + r)
out += struct.pack('<II', b, a)
assert len(out) == 344
out = out[:size] if size <= 344 else out + b'\x55' * (size - 344)
open(path, 'wb').write(out)
)PY";

class HellRecordFiles : public io_test::TempDirTest {
protected:
    void SetUp() override {
        io_test::TempDirTest::SetUp();
        fs::create_directory("Save");
        HostOptions o;
        o.headless = true;
        ASSERT_EQ(Host_Init(o), 1);
        std::memset(&HellRecords, 0, sizeof HellRecords);
        HellRecordsLoaded = false;
        WriteAll(At("make.py"), kScript);
    }
    void TearDown() override {
        Host_Quit();
        io_test::TempDirTest::TearDown();
    }
    void Make(int t0, int b, int a, int size) {
        const std::string cmd = "python3 " + At("make.py") + " " + kFile + " " +
                                std::to_string(t0) + " " + std::to_string(b) + " " +
                                std::to_string(a) + " " + std::to_string(size);
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
};

TEST_F(HellRecordFiles, FieldTableCoversTheFileInOrder) {
    int32_t count = 0;
    const RecordField* f = HellRecord_Fields(&count);
    uint32_t at = 0;
    for (int32_t i = 0; i < count; ++i) {
        EXPECT_EQ(f[i].offset, at);
        at += f[i].count * (f[i].type == REC_U32 || f[i].type == REC_I32 ? 4 : 1);
    }
    EXPECT_EQ(at, HELL_RECORD_SIZE);
}

TEST_F(HellRecordFiles, WholeFileReadsAndWritesBackTheSameBytes) {
    Make(10, 1, 0, 344);
    const std::string before = ReadAll(kFile);
    HellRecords_Load();
    EXPECT_TRUE(HellRecordsLoaded);
    EXPECT_EQ(HellRecords.stage[0].tries, 10u);
    EXPECT_EQ(HellRecords.stage[27].tries, 37u);
    EXPECT_EQ(HellRecords.stage[27].reserved, 0xA0 + 27);
    EXPECT_EQ(HellRecords.stage[9].cleared[0], 1);  // (9 + 0) % 9
    EXPECT_EQ(HellRecords.stage[5].cleared[3], 1);  // stored 2: read as 1
    EXPECT_EQ(HellRecords.rewardB, 1u);
    EXPECT_EQ(HellRecords.rewardA, 0u);
    ASSERT_EQ(HellRecords_Save(), 1);
    std::string want = before;
    want[4 + 12 * 5 + 3] = 1;
    EXPECT_EQ(ReadAll(kFile), want);
}

TEST_F(HellRecordFiles, MissingShortAndLongFiles) {
    // Missing: zero tries and flags, the reserved bytes and reward words as
    // they were in memory, written at once.
    HellRecords.stage[3].tries = 9;
    HellRecords.stage[3].cleared[2] = 1;
    HellRecords.stage[3].reserved = 0x77;
    HellRecords.rewardA = 1;
    HellRecords_Load();
    EXPECT_EQ(HellRecords.stage[3].tries, 0u);
    EXPECT_EQ(HellRecords.stage[3].cleared[2], 0);
    EXPECT_EQ(HellRecords.stage[3].reserved, 0x77);
    EXPECT_EQ(HellRecords.rewardA, 1u);
    ASSERT_TRUE(fs::exists(kFile));
    EXPECT_EQ(fs::file_size(kFile), HELL_RECORD_SIZE);

    // Short: what it holds over what memory held; the file is not rewritten.
    std::memset(&HellRecords, 0, sizeof HellRecords);
    HellRecords.stage[27].tries = 500;
    HellRecords.rewardA = 1;
    Make(3, 1, 0, 14);  // stage 0 whole, two bytes of stage 1's tries
    HellRecords_Load();
    EXPECT_EQ(HellRecords.stage[0].tries, 3u);
    EXPECT_EQ(HellRecords.stage[1].tries, 4u);  // low bytes 4, 0 from the file
    EXPECT_EQ(HellRecords.stage[27].tries, 500u);
    EXPECT_EQ(HellRecords.rewardA, 1u);
    EXPECT_EQ(fs::file_size(kFile), 14u);

    // Long: read to 344 bytes, the rest ignored.
    Make(1, 0, 7, 400);
    HellRecords_Load();
    EXPECT_EQ(HellRecords.stage[27].tries, 28u);
    EXPECT_EQ(HellRecords.rewardA, 1u);  // 7 reads as 1
    EXPECT_EQ(HellRecords.rewardB, 0u);
}

// Sets n cleared flags, in stage order, over the 196.
HellRecordImage WithFlags(int32_t n, uint32_t triesOnStage0) {
    HellRecordImage im = {};
    for (int32_t i = 0; i < n; ++i)
        im.stage[i / HELL_CHARACTERS].cleared[i % HELL_CHARACTERS] = 1;
    im.stage[0].tries = triesOnStage0;
    return im;
}

TEST(HellRewards, ThresholdsOfFlagsAndTries) {
    struct Case {
        int32_t flags;
        uint32_t tries;
        bool a, b;
    } cases[] = {
        {0, 0, false, false}, {39, 0, false, false}, {40, 0, false, true}, {97, 0, false, true},
        {98, 0, true, true},  {0, 34, false, false}, {0, 35, false, true}, {0, 99, false, true},
        {0, 100, true, true}, {196, 0, true, true},
    };
    for (const Case& c : cases) {
        const HellRecordImage im = WithFlags(c.flags, c.tries);
        EXPECT_EQ(HellRecordsRewardA(im), c.a) << c.flags << " flags " << c.tries << " tries";
        EXPECT_EQ(HellRecordsRewardB(im), c.b) << c.flags << " flags " << c.tries << " tries";
    }
    // Tries are summed over every stage, and the sum does not wrap.
    HellRecordImage im = {};
    im.stage[0].tries = 20;
    im.stage[27].tries = 15;
    EXPECT_TRUE(HellRecordsRewardB(im));
    im.stage[1].tries = UINT32_MAX;
    im.stage[2].tries = UINT32_MAX;
    EXPECT_EQ(HellRecords_TotalTries(im), UINT32_MAX);
    EXPECT_TRUE(HellRecordsRewardA(im));
}

TEST(HellRewards, LevelOpensByAClearOrSixTriesOfTheLevelBelow) {
    HellRecordImage im = {};
    EXPECT_TRUE(Hell_LevelOpen(im, 2, 0));
    EXPECT_FALSE(Hell_LevelOpen(im, 2, 1));
    im.stage[Hell_StageIndex(2, 0)].tries = 5;
    EXPECT_FALSE(Hell_LevelOpen(im, 2, 1));
    im.stage[Hell_StageIndex(2, 0)].tries = 6;
    EXPECT_TRUE(Hell_LevelOpen(im, 2, 1));
    EXPECT_FALSE(Hell_LevelOpen(im, 2, 2));
    im.stage[Hell_StageIndex(2, 1)].cleared[6] = 1;
    EXPECT_TRUE(Hell_LevelOpen(im, 2, 2));
    // Another kind's records open nothing here.
    EXPECT_FALSE(Hell_LevelOpen(im, 3, 1));
    EXPECT_FALSE(Hell_LevelOpen(im, 7, 0));
    EXPECT_FALSE(Hell_LevelOpen(im, 0, 4));
    EXPECT_EQ(Hell_StageIndex(6, 3), 27);
    EXPECT_EQ(Hell_StageIndex(-1, 0), -1);
}

TEST(HellRewards, CharacterSlots) {
    const int32_t ids[] = {4, 8, 13, 10, 14, 9, 6};
    for (int32_t s = 0; s < HELL_CHARACTERS; ++s) {
        EXPECT_EQ(Hell_CharacterSlot(ids[s]), s);
        EXPECT_EQ(Hell_CharacterId(s), ids[s]);
    }
    EXPECT_EQ(Hell_CharacterSlot(88), -1);
    EXPECT_EQ(Hell_CharacterId(7), -1);
}

}  // namespace
