// The battle record "Save\Survival.dat": the defaults against a file built
// by Python from the record's layout, files short, long, empty and out of
// range as the game reads them, the bytes nothing reads kept, an entry
// loaded into the working copy and stored back, the slots outside the
// table, the store forms, and writes that fail or are killed half-way.
#include "modes/record.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "battle/hits.h"
#include "battle/scenario.h"
#include "modes/modes.h"
#include "platform/host/host.h"
#include "tests/platform/io/io_test_util.h"

namespace {

namespace fs = std::filesystem;
using io_test::ReadAll;
using io_test::WriteAll;

// A relative path, so it depends on the current folder being the one in which SetUp makes "Save".
constexpr const char* kFile = "Save/Survival.dat";

// The default file, written by Python from the layout and the tables
// (character ids, the selectable ones, the category counts and stage set 0).
constexpr const char* kDefaultsScript = R"PY(
import struct, sys
ids = [4, 73, 6, 7, 8, 9, 10, 13, 14] + list(range(18, 30)) + \
      [78, 32, 41, 47, 55, 62, 64, 66, 69, 70, 71, 72, 79, 80, 90, 91, 89, 92, 88]
assert len(ids) == 40
counts = [10, 16, 3, 4, 4, 5, 9, 7, 13, 12, 11, 12, 10, 13, 12, 18, 7, 7, 8, 12, 9, 7,
          7, 10, 13, 7, 8, 16, 11, 17, 2, 3, 4]
assert sum(counts) == 307
out = b''
for i in ids:
    out += struct.pack('<11i', 1 if i in (4, 6, 8, 9, 10, 13, 14) else 0, 0, 100,
                       0, 0, 0, 50, 0, 0, 0, 0)
stages = bytearray(307)
for cat, first, last in ((0, 0, 5), (2, 0, 1), (8, 0, 7)):
    for k in range(first, last + 1):
        stages[sum(counts[:cat]) + k] = 1
out += struct.pack('<4iB3xi4x30s82s307sbI256x', 0, 0, 999, 0, 0, 0,
                   bytes(30), bytes(82), bytes(stages), 0, 0)
assert len(out) == 2468
open(sys.argv[1], 'wb').write(out)
)PY";

// Writes the value low byte first whatever the machine's own byte order, as the file has it.
// Shifting the unsigned form keeps negative values exact: -5 becomes FB FF FF FF. The four bytes
// must already exist, since nothing here grows the string.
void PutI32(std::string* b, uint32_t offset, int32_t v) {
    for (int i = 0; i < 4; ++i)
        (*b)[offset + i] = char(uint32_t(v) >> (8 * i));
}
// The inverse of PutI32. Each byte goes through uint8_t first, because a signed char such as FB
// would otherwise widen to FFFFFFFB and overwrite the higher bytes.
int32_t GetI32(const std::string& b, uint32_t offset) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(uint8_t(b[offset + i])) << (8 * i);
    return int32_t(v);
}
// Byte offset of one word of an entry. Entries are 11 words, or 44 bytes, from the start of the
// file, so word 7 of slot 39 is at (39 * 11 + 7) * 4 = 1744, and the fields after the 40 entries
// begin at 1760.
uint32_t EntryWord(int32_t slot, int32_t word) {
    return uint32_t(slot * RECORD_ENTRY_WORDS + word) * 4;
}

// Turns a record into its file form through the field table, so that tests compare what would be
// saved and not the struct's memory, where padding could differ.
std::string Bytes(const BattleRecord& r) {
    std::string b(BATTLE_RECORD_SIZE, '\0');
    int32_t count = 0;
    const RecordField* fields = Record_Fields(&count);
    Record_ToBytes(fields, count, &r, reinterpret_cast<uint8_t*>(b.data()), BATTLE_RECORD_SIZE);
    return b;
}
std::string DefaultBytes() {
    static BattleRecord r;
    Record_SetDefaults(&r);
    return Bytes(r);
}

// Each test in a fresh folder with a "Save" folder, on a headless host with
// a trace.
class RecordFiles : public io_test::TempDirTest {
protected:
    // The record, the working copy and the battle pointers are globals that outlive a test, so
    // they are reset here. The pointers start null, which lets a test see that a load has set
    // them.
    void SetUp() override {
        io_test::TempDirTest::SetUp();
        fs::create_directory("Save");
        StartHost(0);
        std::memset(&SurvivalRecord, 0, sizeof SurvivalRecord);
        RecordWork = {};
        BattleWorld.curExp = nullptr;
        BattleWorld.curCombo = nullptr;
    }
    // The host goes first, while the folder that holds its trace file is still there.
    void TearDown() override {
        Host_Quit();
        io_test::TempDirTest::TearDown();
    }
    // Starts a host that pauses for stallMs in the middle of a save; 0 means no pause. A failed
    // ASSERT only leaves this function, but when it is called from SetUp the test body is then
    // skipped.
    void StartHost(uint32_t stallMs) {
        HostOptions o;
        o.headless = true;
        o.tracePath = At("trace.txt");
        o.saveStallMs = stallMs;
        ASSERT_EQ(Host_Init(o), 1);
    }
    // The record lines of the trace, without frame and kind.
    std::vector<std::string> RecordTrace() {
        std::ifstream in(At("trace.txt"));
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) {
            // The marker is 8 characters long, so a line containing " record load Survival.dat
            // missing" yields "load Survival.dat missing". Lines of other kinds are dropped.
            const size_t kind = line.find(" record ");
            if (kind != std::string::npos)
                out.push_back(line.substr(kind + 8));
        }
        return out;
    }
    // Empties the trace so that the next RecordTrace holds only what the following load or save
    // wrote.
    void ClearTrace() { std::ofstream(At("trace.txt"), std::ios::trunc); }
};

// Adds up the field sizes and expects each field to begin where the one before it ended, which
// rules out gaps, overlaps and fields out of order. Unused stretches therefore need table entries
// too, and these may have no name.
TEST_F(RecordFiles, FieldTableCoversTheFileInOrder) {
    int32_t count = 0;
    const RecordField* fields = Record_Fields(&count);
    uint32_t at = 0;
    for (int32_t i = 0; i < count; ++i) {
        EXPECT_EQ(fields[i].offset, at) << (fields[i].name ? fields[i].name : "unused");
        // Only the two 32-bit types take 4 bytes an element; the others take 1.
        at += fields[i].count * (fields[i].type == REC_I32 || fields[i].type == REC_U32 ? 4 : 1);
    }
    EXPECT_EQ(at, BATTLE_RECORD_SIZE);
}

// The expected file comes from a separate Python program, so a mistake in the C++ layout or
// default tables cannot cancel itself out. The test needs python3 on the path.
TEST_F(RecordFiles, MissingOrEmptyFileGivesTheDefaultsWrittenAtOnce) {
    const std::string script = At("defaults.py");
    WriteAll(script, kDefaultsScript);
    ASSERT_EQ(std::system(("python3 " + script + " " + At("want.dat")).c_str()), 0);
    const std::string want = ReadAll(At("want.dat"));
    ASSERT_EQ(want.size(), BATTLE_RECORD_SIZE);
    EXPECT_EQ(DefaultBytes(), want);

    for (bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "empty file" : "no file");
        fs::remove(kFile);
        if (empty)
            WriteAll(kFile, "");
        // Fills the record with junk first, so a field that the defaults fail to set shows up in
        // the comparison below.
        std::memset(&SurvivalRecord, 0xA5, sizeof SurvivalRecord);
        ClearTrace();
        SurvivalMode::LoadRecord();
        EXPECT_EQ(ReadAll(kFile), want);
        EXPECT_EQ(Bytes(SurvivalRecord), want);
        EXPECT_EQ(RecordTrace(),
                  (std::vector<std::string>{"load Survival.dat missing", "save Survival.dat begin",
                                            "save Survival.dat ok"}));
    }
    // Exactly the slots of ids 4, 6, 8, 9, 10, 13 and 14 are selectable.
    for (int32_t slot = 0; slot < CHR_SLOT_COUNT; ++slot) {
        // Slots 0 to 8 hold ids 4, 73, 6, 7, 8, 9, 10, 13 and 14, so slots 1 and 3 (ids 73 and 7)
        // are the two to leave out.
        const bool first = slot == 0 || (slot >= 2 && slot <= 8 && slot != 3);
        EXPECT_EQ(SurvivalRecord.entries[slot].selectable, first ? 1 : 0) << "slot " << slot;
    }
    // The save folder is made when it is missing.
    fs::remove_all("Save");
    SurvivalMode::LoadRecord();
    EXPECT_EQ(ReadAll(kFile), want);
}

// A load lays the file's bytes over the defaults and then brings values into range, without
// writing the file back. The cases push values past both ends of their ranges, cut the file off
// inside an entry, and add bytes after its end.
TEST_F(RecordFiles, ShortLongAndOutOfRangeFilesAsRead) {
    // A full file of values out of every range.
    std::string odd = DefaultBytes();
    PutI32(&odd, EntryWord(0, 0), 7);   // selectable
    PutI32(&odd, EntryWord(0, 1), -3);  // partnerAllowed
    PutI32(&odd, EntryWord(0, 3), 12);  // level
    PutI32(&odd, EntryWord(1, 0), -1);
    PutI32(&odd, EntryWord(1, 1), 9);
    PutI32(&odd, EntryWord(1, 3), -4);
    PutI32(&odd, 1760, -5);       // bestRound
    PutI32(&odd, 1764, 200000);   // lastRound
    PutI32(&odd, 1768, 5000);     // startRoundGap
    PutI32(&odd, 1772, 9);        // partnerSlots
    odd[1776] = char(200);        // repeatPicks
    PutI32(&odd, 1780, -7);       // shopPoints
    odd[1788] = 9;                // rewardTaken[0]
    odd[1818 + 81] = char(255);   // itemBought[81]
    odd[1900] = 4;                // blockingStage[0]
    odd[1900 + 306] = char(255);  // blockingStage[306]
    odd[2207] = char(-1);         // blockingRankShown
    PutI32(&odd, 2208, -1);       // blockingPoints 0xFFFFFFFF
    // Starts from the low file, so bytes not changed below keep their odd values: repeatPicks is
    // still 200 and is again expected as 1. Several of the new values lie just one past a limit,
    // such as 915 blocking points against 914 and 100001 rounds against 100000.
    std::string high = odd;
    high[2207] = 100;
    PutI32(&high, 2208, 915);
    PutI32(&high, 1760, 100001);
    PutI32(&high, 1764, -1);
    PutI32(&high, 1768, -1);
    PutI32(&high, 1772, -2);

    // A file that changes the first entry and holds part of the second.
    std::string part = DefaultBytes().substr(0, 44 + 6);
    PutI32(&part, EntryWord(0, 0), 0);
    PutI32(&part, EntryWord(0, 3), 4);
    PutI32(&part, EntryWord(0, 6), 900);
    part[44] = 0;  // slot 1's selectable, low byte only
    // The extra 100 bytes are ignored, while the full record in front of them is read as usual,
    // shop points of 1234 included.
    std::string tail = DefaultBytes();
    PutI32(&tail, 1780, 1234);
    tail += std::string(100, '\x7f');

    struct Case {
        const char* name;
        std::string file;
        // The last word of the trace line that the load writes.
        const char* result;
        // Entry words and fields as the game holds them after the load.
        std::vector<std::pair<uint32_t, int32_t>> words;
        int32_t bestRound, lastRound, gap, partners, repeat, points;
        uint8_t reward0, item81, stage0, stage306;
        int32_t rank;
        uint32_t blockingPoints;
    };
    // The one-byte case shows that the overlay works byte by byte: slot 0's selectable is 01 00 00
    // 00 by default, and a single 00 from the file turns it into 0. Short files also keep the
    // default startRoundGap of 999 and the first blocking stage at 1.
    const Case cases[] = {
        {"low",
         odd,
         "ok",
         {{EntryWord(0, 0), 1},
          {EntryWord(0, 1), 0},
          {EntryWord(0, 3), 9},
          {EntryWord(1, 0), 0},
          {EntryWord(1, 1), 1},
          {EntryWord(1, 3), 0}},
         0,
         100000,
         999,
         2,
         1,
         0,
         1,
         1,
         3,
         3,
         0,
         914},
        {"high", high, "ok", {}, 100000, 0, 0, 0, 1, 0, 1, 1, 3, 3, 34, 914},
        {"short",
         part,
         "short",
         {{EntryWord(0, 0), 0},
          {EntryWord(0, 3), 4},
          {EntryWord(0, 6), 900},
          {EntryWord(1, 0), 0},
          {EntryWord(2, 0), 1},
          {EntryWord(2, 2), 100},
          {EntryWord(2, 6), 50}},
         0,
         0,
         999,
         0,
         0,
         0,
         0,
         0,
         1,
         0,
         0,
         0},
        {"one byte",
         std::string(1, '\0'),
         "short",
         {{EntryWord(0, 0), 0}, {EntryWord(2, 0), 1}},
         0,
         0,
         999,
         0,
         0,
         0,
         0,
         0,
         1,
         0,
         0,
         0},
        {"long", tail, "long", {{EntryWord(0, 0), 1}}, 0, 0, 999, 0, 0, 1234, 0, 0, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(kFile, c.file);
        ClearTrace();
        SurvivalMode::LoadRecord();
        // The trace holds a single line, so the load did not start a save even where it had to
        // change values.
        EXPECT_EQ(RecordTrace(),
                  std::vector<std::string>{std::string("load Survival.dat ") + c.result});
        EXPECT_EQ(ReadAll(kFile), c.file) << "a file that opens is not written at load";
        const BattleRecord& r = SurvivalRecord;
        const std::string got = Bytes(r);
        for (const auto& [offset, value] : c.words)
            EXPECT_EQ(GetI32(got, offset), value) << "offset " << offset;
        EXPECT_EQ(r.bestRound, c.bestRound);
        EXPECT_EQ(r.lastRound, c.lastRound);
        EXPECT_EQ(r.startRoundGap, c.gap);
        EXPECT_EQ(r.partnerSlots, c.partners);
        EXPECT_EQ(r.repeatPicks, c.repeat);
        EXPECT_EQ(r.shopPoints, c.points);
        EXPECT_EQ(r.rewardTaken[0], c.reward0);
        EXPECT_EQ(r.itemBought[81], c.item81);
        EXPECT_EQ(r.blockingStage[0], c.stage0);
        EXPECT_EQ(r.blockingStage[306], c.stage306);
        EXPECT_EQ(r.blockingRankShown, c.rank);
        EXPECT_EQ(r.blockingPoints, c.blockingPoints);
    }
}

// Loads and saves a file with marks in the places that have no known use and expects it back byte
// for byte. Anything the load dropped or reset would be lost from the player's file at the next
// save.
TEST_F(RecordFiles, WordTwoAndUnusedBytesKeepTheirPlaces) {
    std::string file = DefaultBytes();
    // A different negative number in each slot, so a mix-up between slots shows; slot 3 gets -103.
    for (int32_t slot = 0; slot < CHR_SLOT_COUNT; ++slot)
        PutI32(&file, EntryWord(slot, 2), -100 - slot);
    // These lie in the three bytes after repeatPicks, the four after shopPoints and the 256 at the
    // end, including the first and last of those. The marks are never 0, and neighbouring bytes
    // get different ones.
    for (uint32_t at : {1777u, 1778u, 1779u, 1784u, 1787u, 2212u, 2300u, 2467u})
        file[at] = char(0xC0 + at % 7);
    PutI32(&file, EntryWord(5, 10), -9);  // a play count is taken as it stands
    WriteAll(kFile, file);
    SurvivalMode::LoadRecord();
    EXPECT_EQ(SurvivalRecord.entries[3].word2, -103);
    ASSERT_EQ(SurvivalMode::SaveRecord(), 1);
    EXPECT_EQ(ReadAll(kFile), file);
}

// Takes the last slot through load, fight, store and save, where a wrong entry size or count would
// reach into the fields behind the table.
TEST_F(RecordFiles, EntryThirtyNineRoundTrip) {
    std::string file = DefaultBytes();
    // In file order: selectable, partnerAllowed, word2, level, exp, total, need, hits, damage,
    // moves and play count. The values are all within range, so the load leaves them as they are.
    const int32_t words[RECORD_ENTRY_WORDS] = {1, 1, 100, 6, 20, 3000, 150, 12, 85, 4, 17};
    for (int32_t w = 0; w < RECORD_ENTRY_WORDS; ++w)
        PutI32(&file, EntryWord(39, w), words[w]);
    WriteAll(kFile, file);
    SurvivalMode::LoadRecord();

    // Id 88 is the last in the character table and so has slot 39.
    const int32_t slot = ChrSelMode::FindCharacter(88);
    ASSERT_EQ(slot, 39);
    SurvivalMode::LoadCharacterRecord(slot);
    ASSERT_EQ(BattleWorld.curExp, &RecordWork.exp);
    ASSERT_EQ(BattleWorld.curCombo, &RecordWork.combo);
    EXPECT_EQ(RecordWork.exp.level, 6);
    EXPECT_EQ(RecordWork.exp.exp, 20);
    EXPECT_EQ(RecordWork.exp.total, 3000);
    EXPECT_EQ(RecordWork.exp.need, 150);
    EXPECT_EQ(RecordWork.combo.hits, 12);
    EXPECT_EQ(RecordWork.combo.damage, 85);
    EXPECT_EQ(RecordWork.combo.moves, 4);

    // The fight adds through the battle state's pointers.
    BattleWorld.curExp->level = 7;
    BattleWorld.curExp->total = 3500;
    BattleWorld.curCombo->hits = 30;
    SurvivalMode::StoreCharacterRecord(slot);
    Record_CountPlay(slot);
    ASSERT_EQ(SurvivalMode::SaveRecord(), 1);

    // Starting from the original file proves that the words not listed, such as exp 20 and need
    // 150, came through the store unchanged. The play count goes from 17 to 18 through
    // Record_CountPlay alone.
    std::string want = file;
    PutI32(&want, EntryWord(39, 3), 7);
    PutI32(&want, EntryWord(39, 5), 3500);
    PutI32(&want, EntryWord(39, 7), 30);
    PutI32(&want, EntryWord(39, 10), 18);
    EXPECT_EQ(ReadAll(kFile), want);
}

// A load for a slot outside the table still points the battle state at the working copy but leaves
// its contents alone, and stores and play counts do nothing. The slots tried are the nearest on
// each side, -1 and 40, and the two extremes of the type.
TEST_F(RecordFiles, SlotsOutsideTheTableOnlyRePoint) {
    WriteAll(kFile, DefaultBytes());
    SurvivalMode::LoadRecord();
    const std::string before = Bytes(SurvivalRecord);
    RecordWork = {{3, 4, 5, 6}, {7, 8, 9}};
    ExpRecord otherExp = {1, 1, 1, 1};
    ComboRecord otherCombo = {1, 1, 1};
    for (int32_t slot : {-1, CHR_SLOT_COUNT, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(slot);
        // Pointed elsewhere before each slot; otherwise the pointers left by the previous round
        // would pass the checks even if the load did nothing.
        BattleWorld.curExp = &otherExp;
        BattleWorld.curCombo = &otherCombo;
        SurvivalMode::LoadCharacterRecord(slot);
        EXPECT_EQ(BattleWorld.curExp, &RecordWork.exp);
        EXPECT_EQ(BattleWorld.curCombo, &RecordWork.combo);
        EXPECT_EQ(RecordWork.exp.level, 3);
        EXPECT_EQ(RecordWork.exp.need, 6);
        EXPECT_EQ(RecordWork.combo.moves, 9);
        SurvivalMode::StoreCharacterRecord(slot);
        SurvivalMode::StoreCharacterRecord(slot, RECORD_STORE_BEST_COMBOS);
        Record_CountPlay(slot);
        EXPECT_EQ(Bytes(SurvivalRecord), before);
    }
}

TEST_F(RecordFiles, StoreFormsTakeWhatThePointersHold) {
    WriteAll(kFile, DefaultBytes());
    SurvivalMode::LoadRecord();
    // A reference into the global record, so the checks below see each store at once without a
    // save.
    BattleRecordEntry& e = SurvivalRecord.entries[4];
    e.exp = {5, 10, 700, 120};
    e.combo = {20, 50, 3};

    // A mode that re-points between load and store stores what they point at.
    SurvivalMode::LoadCharacterRecord(4);
    // These stand apart from RecordWork, so the results below can only come from what the pointers
    // hold at the time of the store. Hits are lower than the entry's 20 and damage is higher than
    // its 50, which makes the two store forms give different results.
    ExpRecord fought = {8, 1, 900, 200};
    ComboRecord combo = {15, 90, 3};
    BattleWorld.curExp = &fought;
    BattleWorld.curCombo = &combo;
    SurvivalMode::StoreCharacterRecord(4, RECORD_STORE_BEST_COMBOS);
    EXPECT_EQ(e.exp.level, 5);  // the trials keep the level they found
    EXPECT_EQ(e.exp.total, 700);
    EXPECT_EQ(e.exp.need, 120);
    EXPECT_EQ(e.combo.hits, 20);  // each the larger
    EXPECT_EQ(e.combo.damage, 90);
    EXPECT_EQ(e.combo.moves, 3);

    // The plain form overwrites the entry, so the hits fall from 20 to 15 where the best-combo
    // form kept the 20.
    SurvivalMode::StoreCharacterRecord(4);
    EXPECT_EQ(e.exp.level, 8);
    EXPECT_EQ(e.exp.total, 900);
    EXPECT_EQ(e.combo.hits, 15);
    EXPECT_EQ(e.combo.damage, 90);

    // Play counts stop at the largest count.
    e.playCount = INT32_MAX - 1;
    Record_CountPlay(4);
    Record_CountPlay(4);
    EXPECT_EQ(e.playCount, INT32_MAX);
    EXPECT_EQ(SurvivalRecord.entries[3].playCount, 0);
}

TEST_F(RecordFiles, SaveThatFailsKeepsTheRecordInMemory) {
    // With no file present this load writes the defaults, which is why there is a file to remove
    // below.
    SurvivalMode::LoadRecord();
    SurvivalRecord.shopPoints = 55;
    const std::string before = Bytes(SurvivalRecord);
    fs::remove(kFile);
    fs::create_directory(kFile);  // nothing can replace a folder
    ClearTrace();
    EXPECT_EQ(SurvivalMode::SaveRecord(), 0);
    EXPECT_EQ(RecordTrace(),
              (std::vector<std::string>{"save Survival.dat begin", "save Survival.dat failed"}));
    // A failed save must not disturb the record in memory, because the retry below writes from it.
    EXPECT_EQ(Bytes(SurvivalRecord), before);
    EXPECT_TRUE(fs::is_directory(kFile));
    // The next save goes through once the place is free.
    fs::remove(kFile);
    EXPECT_EQ(SurvivalMode::SaveRecord(), 1);
    EXPECT_EQ(ReadAll(kFile), before);
}

// A writer killed while it pauses half-way (the save stall) leaves the old
// file whole; the next start reads the old file and sweeps the leftover.
TEST_F(RecordFiles, WriteKilledHalfWayLeavesTheOldFile) {
    BattleRecord old;
    Record_SetDefaults(&old);
    old.shopPoints = 77;
    const std::string oldBytes = Bytes(old);
    WriteAll(kFile, oldBytes);
    // The parent's host ends before the fork, so the child starts its own with the long stall and
    // does not share a running one.
    Host_Quit();

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves only through _exit or the kill, so it never runs the test framework's
    // clean-up or TearDown, which would act on the folder the parent is still using.
    if (child == 0) {
        HostOptions o;
        o.headless = true;
        o.tracePath = At("trace.txt");
        // A minute of pause is well beyond the 20 seconds that the parent waits at most (400 tries
        // of 50 ms), so the save cannot finish before the kill.
        o.saveStallMs = 60000;
        if (!Host_Init(o))
            _exit(3);
        Record_SetDefaults(&SurvivalRecord);
        SurvivalRecord.shopPoints = 5;
        SurvivalMode::SaveRecord();
        _exit(0);
    }
    // Wait until the child's temporary file holds half of the record.
    bool halfWay = false;
    for (int i = 0; i < 400 && !halfWay; ++i) {
        std::error_code ec;
        for (const fs::directory_entry& f : fs::directory_iterator("Save", ec)) {
            // The temporary file's name is not assumed: a file other than Survival.dat counts once
            // it holds at least 1234 of the 2468 bytes.
            if (f.path().filename() != "Survival.dat" && f.file_size(ec) >= BATTLE_RECORD_SIZE / 2)
                halfWay = true;
        }
        if (!halfWay)
            usleep(50 * 1000);
    }
    // SIGKILL cannot be caught, so the child gets no chance to tidy up. The wait comes before the
    // first check, so a failing check leaves no child behind and the files are read after the
    // writer is gone.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(halfWay) << "the writer did not pause half-way";
    // True only if a signal ended the child, which tells the kill apart from a host that did not
    // start (exit 3) and a save that ran to its end (exit 0).
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(ReadAll(kFile), oldBytes);
    // A begin with neither ok nor failed after it is the mark of a save that was cut off.
    EXPECT_EQ(RecordTrace(), std::vector<std::string>{"save Survival.dat begin"});

    StartHost(0);
    SurvivalMode::LoadRecord();
    // 77 is the old file's value; the killed writer was saving 5.
    EXPECT_EQ(SurvivalRecord.shopPoints, 77);
    int32_t files = 0;
    for ([[maybe_unused]] const fs::directory_entry& f : fs::directory_iterator("Save"))
        ++files;
    EXPECT_EQ(files, 1) << "the killed writer's temporary file is left";
}

}  // namespace

// The start-up reads the record, and from then on survival's orbs add to its
// shop points, which stop at the largest count.
// Every command that opens a battle mode, and every result command, finds
// its mode once the modes are installed.
TEST_F(RecordFiles, StartUpFillsEveryModeStartAndResult) {
    // Emptied first, so a hook found below must have been set by Modes_Install and not by
    // something that ran earlier.
    SCR_Modes = ScenarioModeHooks();
    Modes_Install();
    for (int32_t m = 0; m < SCRMODE_COUNT; ++m)
        EXPECT_NE(SCR_Modes.start[m], nullptr) << "mode start " << m;
    EXPECT_NE(SCR_Modes.chrSelResult, nullptr);
    EXPECT_NE(SCR_Modes.chrSelSetEntry, nullptr);
    EXPECT_NE(SCR_Modes.stageSelResult, nullptr);
    EXPECT_NE(SCR_Modes.blockingSelResult, nullptr);
    EXPECT_NE(SCR_Modes.trialRoundsResult, nullptr);
    // The hooks are global, so they are cleared again for the tests that follow.
    SCR_Modes = ScenarioModeHooks();
}

TEST_F(RecordFiles, StartUpReadsTheRecordAndOrbsBecomeShopPoints) {
    // Null before the install, so the later check proves that the start-up set it.
    HitHooks.survivalAddPoints = nullptr;
    Modes_Install();
    EXPECT_EQ(RecordTrace().front(), "load Survival.dat missing");
    ASSERT_NE(HitHooks.survivalAddPoints, nullptr);
    const int32_t before = SurvivalRecord.shopPoints;
    HitHooks.survivalAddPoints(400);
    HitHooks.survivalAddPoints(1);
    EXPECT_EQ(SurvivalRecord.shopPoints, before + 401);
    // Adding 50 with only 10 left to the maximum must stop at the maximum and not wrap to a
    // negative count.
    SurvivalRecord.shopPoints = INT32_MAX - 10;
    HitHooks.survivalAddPoints(50);
    EXPECT_EQ(SurvivalRecord.shopPoints, INT32_MAX);
    HitHooks.survivalAddPoints = nullptr;
}
