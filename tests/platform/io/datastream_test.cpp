// DataStream over disk files and memory blocks: windows, clipping, seeks
// and little-endian values.
#include "platform/io/datastream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "io_test_util.h"
#include "platform/host/host.h"
#include "platform/io/pacarchive.h"
#include "platform/io/path.h"
#include "tools/fixtures/pacwriter.h"

namespace {

using io_test::TempDirTest;

std::string Bytes0To15() {
    std::string s;
    for (int i = 0; i < 16; ++i)
        s += (char)i;
    return s;
}

class FileStream : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        io_test::WriteAll(At("data.bin"), Bytes0To15());
        path_ = Path_Make("data.bin");
    }
    std::string path_;
};

TEST_F(FileStream, ReadsAreClippedAtTheEnd) {
    DataStream s(path_.c_str(), 0);
    ASSERT_TRUE(s.IsOpen());
    ASSERT_EQ(s.Seek(12, 0), 1);
    uint8_t buf[10];
    memset(buf, 0xEE, sizeof buf);
    EXPECT_EQ(s.Read(buf, 10), 4u);
    EXPECT_EQ(buf[0], 12);
    EXPECT_EQ(buf[3], 15);
    EXPECT_EQ(buf[4], 0xEE);
    EXPECT_EQ(s.Tell(), 16u);
    EXPECT_EQ(s.Read(buf, 10), 0u);
}

TEST_F(FileStream, SeekFromEachOrigin) {
    DataStream s(path_.c_str(), 0);
    ASSERT_TRUE(s.IsOpen());
    struct Case {
        int32_t offset;
        int origin;
        uint32_t tell;
        uint32_t value;  // ReadU32 there
    };
    const Case cases[] = {
        {-4, 2, 12, 0x0F0E0D0Cu},  // the last four bytes
        {0, 0, 0, 0x03020100u},
        {4, 1, 8, 0x0B0A0908u},  // from 4 (after the previous read)
        {-14, 2, 2, 0x05040302u},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(s.Seek(c.offset, c.origin), 1);
        EXPECT_EQ(s.Tell(), c.tell) << c.offset << " from " << c.origin;
        EXPECT_EQ(s.ReadU32(), c.value) << c.offset << " from " << c.origin;
    }
}

TEST_F(FileStream, ValuesPastTheEndReadAsZero) {
    DataStream s(path_.c_str(), 0);
    ASSERT_EQ(s.Seek(-2, 2), 1);
    EXPECT_EQ(s.ReadU32(), 0x00000F0Eu);
    EXPECT_EQ(s.ReadU8(), 0u);
    ASSERT_EQ(s.Seek(-1, 2), 1);
    EXPECT_EQ(s.ReadU16(), 0x000Fu);
}

TEST_F(FileStream, PositionOutsideTheWindowReadsNothing) {
    DataStream s(path_.c_str(), 0);
    uint8_t buf[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    for (auto [offset, origin] : {std::pair{-1, 0}, std::pair{1, 2}, std::pair{-100, 1}}) {
        ASSERT_EQ(s.Seek(offset, origin), 1);
        EXPECT_EQ(s.Read(buf, 4), 0u) << offset << " from " << origin;
        EXPECT_EQ(buf[0], 0xEE);
        EXPECT_EQ(s.ReadU32(), 0u);
    }
    // Back inside, reading works again from the right place.
    ASSERT_EQ(s.Seek(6, 0), 1);
    EXPECT_EQ(s.ReadU16(), 0x0706u);
}

TEST_F(FileStream, WriteStreamWindowGrowsWithWhatIsWritten) {
    DataStream out(Path_Make("out.bin"), 1);
    ASSERT_TRUE(out.IsOpen());
    EXPECT_EQ(out.WriteU32(0x11111111), 4u);
    EXPECT_EQ(out.WriteU16(0x2222), 2u);
    EXPECT_EQ(out.WriteU8(0x33), 1u);
    EXPECT_EQ(out.WriteI32(-1), 4u);
    EXPECT_EQ(out.WriteU8(0x44), 1u);
    EXPECT_EQ(out.Tell(), 12u);
    // Origin 2 is the end of what was written.
    ASSERT_EQ(out.Seek(-4, 2), 1);
    EXPECT_EQ(out.Tell(), 8u);
    EXPECT_EQ(out.WriteU32(0xAABBCCDDu), 4u);
    // Past the end nothing is written: no gap is made.
    ASSERT_EQ(out.Seek(5, 2), 1);
    EXPECT_EQ(out.WriteU32(0x55555555), 0u);
    ASSERT_EQ(out.Seek(0, 2), 1);
    EXPECT_EQ(out.Tell(), 12u);
    out.Close();
    EXPECT_EQ(io_test::ReadAll(At("out.bin")),
              std::string("\x11\x11\x11\x11\x22\x22\x33\xFF\xDD\xCC\xBB\xAA", 12));
}

TEST_F(FileStream, OpeningForWriteTruncates) {
    DataStream out(path_.c_str(), 1);
    ASSERT_TRUE(out.IsOpen());
    EXPECT_EQ(out.Tell(), 0u);
    out.Close();
    EXPECT_EQ(std::filesystem::file_size(At("data.bin")), 0u);
}

TEST_F(FileStream, FailedOpensLeaveAClosedStream) {
    std::filesystem::create_directory(At("folder"));
    const char* names[] = {"missing.bin", "folder", "nofolder\\x.bin"};
    for (const char* name : names) {
        DataStream s(path_.c_str(), 0);
        ASSERT_TRUE(s.IsOpen());
        EXPECT_EQ(s.OpenFile(Path_Make("%s", name), 0), 0) << name;
        EXPECT_FALSE(s.IsOpen()) << name;
    }
    DataStream w;
    EXPECT_EQ(w.OpenFile(Path_Make("nofolder\\x.bin"), 1), 0);
    EXPECT_FALSE(w.IsOpen());
}

TEST_F(FileStream, ShiftJisFileName) {
    DataStream out(Path_Make("表示.bin"), 1);
    ASSERT_TRUE(out.IsOpen());
    EXPECT_EQ(out.WriteU8(7), 1u);
    out.Close();
    EXPECT_EQ(io_test::ReadAll(At(reinterpret_cast<const char*>(u8"表示.bin"))), "\x07");
    DataStream in(Path_Make("表示.bin"), 0);
    EXPECT_EQ(in.ReadU8(), 7u);
}

TEST_F(FileStream, CopyFromAndWriteZerosAcrossChunks) {
    std::string big(100000, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = (char)(i * 7);
    DataStream src;
    ASSERT_EQ(src.OpenMemory(big.data(), (uint32_t)big.size()), 1);
    DataStream out(Path_Make("copy.bin"), 1);
    // More than the source holds: what is there is copied.
    EXPECT_EQ(out.CopyFrom(&src, 200000), 100000u);
    EXPECT_EQ(out.WriteZeros(70000), 70000u);
    EXPECT_EQ(out.Tell(), 170000u);
    out.Close();
    EXPECT_EQ(io_test::ReadAll(At("copy.bin")), big + std::string(70000, '\0'));
}

// The names in the test folder, sorted.
std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(FileStream, AtomicWriteReplacesTheFileOnlyAtCommit) {
    DataStream out;
    ASSERT_EQ(out.OpenFileAtomic(Path_Make("DATA.BIN")), 1);  // the existing data.bin
    EXPECT_EQ(out.WriteU32(0x04030201u), 4u);
    EXPECT_EQ(out.WriteU16(0x0605), 2u);
    ASSERT_EQ(out.Seek(-2, 2), 1);
    EXPECT_EQ(out.WriteU8(0xAA), 1u);
    EXPECT_EQ(out.Tell(), 5u);
    EXPECT_EQ(io_test::ReadAll(At("data.bin")), Bytes0To15());  // not yet
    EXPECT_EQ(out.Commit(), 1);
    EXPECT_FALSE(out.IsOpen());
    EXPECT_EQ(io_test::ReadAll(At("data.bin")), std::string("\x01\x02\x03\x04\xAA\x06", 6));
    EXPECT_EQ(Names(dir_), std::vector<std::string>{"data.bin"});
    EXPECT_EQ(out.Commit(), 0);  // closed
}

TEST_F(FileStream, AtomicWriteNotCommittedOrCutShortLeavesTheOldFile) {
    {
        DataStream out;
        ASSERT_EQ(out.OpenFileAtomic(path_.c_str()), 1);
        EXPECT_EQ(out.WriteU32(1), 4u);
    }  // destroyed without a commit
    {
        DataStream out;
        ASSERT_EQ(out.OpenFileAtomic(path_.c_str()), 1);
        EXPECT_EQ(out.WriteU32(1), 4u);
        out.Close();
        EXPECT_EQ(out.Commit(), 0);
    }
    {
        // A write that did not go through (here: past the end) makes the
        // whole file unfit to replace the old one.
        DataStream out;
        ASSERT_EQ(out.OpenFileAtomic(path_.c_str()), 1);
        EXPECT_EQ(out.WriteU32(1), 4u);
        ASSERT_EQ(out.Seek(1, 2), 1);
        EXPECT_EQ(out.WriteU8(2), 0u);
        ASSERT_EQ(out.Seek(0, 2), 1);
        EXPECT_EQ(out.WriteU8(3), 1u);
        EXPECT_EQ(out.Commit(), 0);
        EXPECT_FALSE(out.IsOpen());
    }
    EXPECT_EQ(io_test::ReadAll(At("data.bin")), Bytes0To15());
    EXPECT_EQ(Names(dir_), std::vector<std::string>{"data.bin"});

    // Streams of any other kind have nothing to commit and stay open.
    DataStream plain(Path_Make("plain.bin"), 1);
    EXPECT_EQ(plain.Commit(), 0);
    EXPECT_EQ(plain.WriteU8(9), 1u);
    uint8_t block[4];
    DataStream memory;
    ASSERT_EQ(memory.OpenMemory(block, sizeof block), 1);
    EXPECT_EQ(memory.Commit(), 0);
    EXPECT_TRUE(memory.IsOpen());

    DataStream none;
    EXPECT_EQ(none.OpenFileAtomic(Path_Make("nofolder\\x.bin")), 0);
    EXPECT_FALSE(none.IsOpen());
    EXPECT_EQ(none.OpenFileAtomic(nullptr), 0);
}

TEST(ClosedStream, EveryOperationIsZero) {
    DataStream s;
    uint8_t buf[4] = {1, 2, 3, 4};
    EXPECT_FALSE(s.IsOpen());
    EXPECT_EQ(s.Read(buf, 4), 0u);
    EXPECT_EQ(s.Write(buf, 4), 0u);
    EXPECT_EQ(s.ReadU32(), 0u);
    EXPECT_EQ(s.WriteU32(5), 0u);
    EXPECT_EQ(s.WriteZeros(5), 0u);
    EXPECT_EQ(s.Seek(0, 0), 0);
    EXPECT_EQ(s.Tell(), 0u);
    EXPECT_EQ(s.Close(), 1);
    EXPECT_EQ(buf[0], 1);
}

TEST(MemoryStream, BoundsOfTheBlock) {
    uint8_t block[12] = {0, 1, 2, 3, 4, 5, 6, 7};
    uint8_t guard[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    DataStream s;
    ASSERT_EQ(s.OpenMemory(block, 8), 1);
    uint8_t buf[16];
    EXPECT_EQ(s.Read(buf, 16), 8u);
    EXPECT_EQ(s.ReadU8(), 0u);

    ASSERT_EQ(s.Seek(-4, 2), 1);
    EXPECT_EQ(s.ReadU32(), 0x07060504u);
    ASSERT_EQ(s.Seek(-1, 2), 1);
    EXPECT_EQ(s.ReadU16(), 0x0007u);

    // Outside the block nothing is read or written (no overrun).
    for (auto [offset, origin] : {std::pair{4, 2}, std::pair{-1, 0}, std::pair{-50, 1}}) {
        ASSERT_EQ(s.Seek(offset, origin), 1);
        EXPECT_EQ(s.Read(buf, 4), 0u);
        EXPECT_EQ(s.Write(guard, 4), 0u);
    }
    EXPECT_EQ(block[8], 0);

    // Writes are clipped at the end.
    ASSERT_EQ(s.Seek(6, 0), 1);
    EXPECT_EQ(s.Write(guard, 4), 2u);
    EXPECT_EQ(block[7], 0xEE);
    EXPECT_EQ(block[8], 0);
    EXPECT_EQ(s.Tell(), 8u);
}

TEST(MemoryStream, UnboundedAndNull) {
    uint8_t block[16] = {};
    DataStream s;
    ASSERT_EQ(s.OpenMemory(block, 0), 1);  // size 0: no end check
    EXPECT_EQ(s.WriteZeros(3), 3u);
    EXPECT_EQ(s.WriteU32(0x01020304), 4u);
    EXPECT_EQ(s.Tell(), 7u);
    EXPECT_EQ(block[3], 0x04);
    EXPECT_EQ(block[6], 0x01);

    EXPECT_EQ(s.OpenMemory(nullptr, 4), 0);
    EXPECT_FALSE(s.IsOpen());
}

// The program's resources: found by name and type without regard to ASCII
// case, read like a bounded block, never written.
class ResourceStream : public ::testing::Test {
protected:
    void SetUp() override { DataStream_SetResources(kTable, sizeof kTable / sizeof kTable[0]); }
    void TearDown() override { DataStream_SetResources(nullptr, 0); }

    static constexpr uint8_t kData[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    static constexpr uint8_t kOther[2] = {0xAA, 0xBB};
    static constexpr DataResource kTable[] = {
        {"Intro", "TEXT", kData, 8},  {"Intro", "DATA", kOther, 2},
        {"intro", "text", kOther, 2},  // the same again: the first one wins
        {"#136", "ICON", kOther, 2},  {"Empty", "DATA", nullptr, 0},
    };
};

TEST_F(ResourceStream, FoundByNameAndTypeAndReadOnly) {
    DataStream s;
    ASSERT_EQ(s.OpenResource("INTRO", "text"), 1);
    EXPECT_TRUE(s.IsOpen());
    uint8_t buf[16];
    EXPECT_EQ(s.Read(buf, 16), 8u);
    EXPECT_EQ(buf[7], 8);
    ASSERT_EQ(s.Seek(-4, 2), 1);
    EXPECT_EQ(s.ReadU32(), 0x08070605u);
    EXPECT_EQ(s.Tell(), 8u);
    ASSERT_EQ(s.Seek(0, 0), 1);
    EXPECT_EQ(s.Write(buf, 4), 0u);
    EXPECT_EQ(s.WriteU32(0), 0u);
    EXPECT_EQ(s.Tell(), 0u);
    EXPECT_EQ(kData[0], 1);
    // Outside the block nothing is read.
    ASSERT_EQ(s.Seek(3, 2), 1);
    EXPECT_EQ(s.Read(buf, 4), 0u);

    ASSERT_EQ(s.OpenResource("Intro", "Data"), 1);
    EXPECT_EQ(s.ReadU16(), 0xBBAAu);
    ASSERT_EQ(s.OpenResource("#136", "icon"), 1);
    ASSERT_EQ(s.OpenResource("Empty", "DATA"), 1);
    EXPECT_EQ(s.Read(buf, 4), 0u);  // empty, not unbounded
    EXPECT_EQ(s.Close(), 1);
    EXPECT_FALSE(s.IsOpen());
    EXPECT_EQ(s.Read(buf, 4), 0u);
}

TEST_F(ResourceStream, MissingResourceLeavesAClosedStream) {
    const struct {
        const char* name;
        const char* type;
    } cases[] = {
        {"Intro", "ICON"}, {"Intro ", "TEXT"}, {"#137", "ICON"},
        {"", "TEXT"},      {nullptr, "TEXT"},  {"Intro", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << (c.name ? c.name : "(null)") << " / " << (c.type ? c.type : "(null)"));
        DataStream s;
        ASSERT_EQ(s.OpenMemory(const_cast<uint8_t*>(kOther), 2), 1);
        EXPECT_EQ(s.OpenResource(c.name, c.type), 0);
        EXPECT_FALSE(s.IsOpen());  // the open closes first
    }
    // Without a table there are none.
    DataStream_SetResources(nullptr, 5);
    DataStream s;
    EXPECT_EQ(s.OpenResource("Intro", "TEXT"), 0);
}

}  // namespace

// ---------------------------------------------------------------------------
// Buffered reads against the plain ones: each table case runs the same
// operations on a stream with its read buffer and on one without
// (SetReadBufferLimit(0): one host read for every Read), over a whole file
// and over a window of it. Every result, every byte and every position must
// be the same; the buffered stream reads the file as often as the case
// says.

class BufferedReads : public TempDirTest {
protected:
    static constexpr uint32_t kFileSize = 200000;
    static constexpr uint32_t kB = DATASTREAM_READ_BUFFER;
    // The window: an entry of a PAC file, of the bytes [kWindowAt,
    // kWindowAt + kWindowSize) of the file.
    static constexpr uint32_t kWindowAt = 70000, kWindowSize = 1000;

    void SetUp() override {
        TempDirTest::SetUp();
        uint32_t seed = 7;
        for (uint32_t i = 0; i < kFileSize; ++i) {
            seed = seed * 1103515245u + 12345u;
            bytes_.push_back((uint8_t)(seed >> 16));
        }
        io_test::WriteAll(At("data.bin"), std::string(bytes_.begin(), bytes_.end()));
        std::vector<uint8_t> data(bytes_.begin() + sizeof(PacHeader), bytes_.end());
        const std::vector<uint8_t> pac = Fixture_PacAssemble(
            PAC_STORED, {Fixture_PacRecord("w.bin", kWindowAt, kWindowSize, kWindowSize)}, data);
        io_test::WriteAll(At("w.pac"), std::string(pac.begin(), pac.end()));
        ASSERT_EQ(archive_.OpenPac("w.pac"), 1);
    }

    enum OpKind { READ, SEEK, WRITE };
    struct Op {
        OpKind kind;
        int32_t a;  // bytes to read or write, or the seek's offset
        int b = 0;  // the seek's origin
    };
    struct Case {
        const char* name;
        bool window;  // the entry, else the whole file
        std::vector<Op> ops;
        uint64_t hostReads;  // of the buffered stream
    };

    bool Open(DataStream* s, bool window) {
        return window ? s->OpenEntry(&archive_, "w.bin") == 1
                      : s->OpenFile(Path_Make("data.bin"), 0) == 1;
    }

    // What each operation gave: its result, the bytes read and the
    // position after it.
    static std::vector<std::string> Run(DataStream* s, const std::vector<Op>& ops) {
        std::vector<std::string> log;
        for (const Op& op : ops) {
            std::string entry;
            if (op.kind == READ) {
                std::vector<uint8_t> buf((size_t)op.a + 1, 0xEE);
                const uint32_t n = s->Read(buf.data(), (uint32_t)op.a);
                entry = "read " + std::to_string(n) + " " + std::string(buf.begin(), buf.end());
            } else if (op.kind == SEEK) {
                entry = "seek " + std::to_string(s->Seek(op.a, op.b));
            } else {
                const std::vector<uint8_t> buf((size_t)op.a, 0x5A);
                entry = "write " + std::to_string(s->Write(buf.data(), (uint32_t)op.a));
            }
            log.push_back(entry + " at " + std::to_string(s->Tell()));
        }
        return log;
    }

    std::vector<uint8_t> bytes_;
    PacArchive archive_;
};

TEST_F(BufferedReads, GiveTheBytesOfUnbufferedReads) {
    const Case cases[] = {
        // The first read fills the buffer from 0; the one that crosses its
        // end takes its last bytes and fills it again from there.
        {"across the buffer's end",
         false,
         {{READ, 10}, {SEEK, (int32_t)kB - 3, 0}, {READ, 8}, {READ, 4}},
         2},
        // A read of the buffer's size or more goes straight to the file,
        // after what the buffer still holds.
        {"larger than the buffer",
         false,
         {{READ, 100}, {READ, 2 * (int32_t)kB}, {READ, 10}, {READ, 100000}},
         4},
        {"seek back inside the buffer",
         false,
         {{READ, 100},
          {READ, 100},
          {SEEK, -150, 1},
          {READ, 50},
          {SEEK, 10, 0},
          {READ, 4},
          {SEEK, (int32_t)kB - 1, 0},
          {READ, 1}},
         1},
        // Outside the buffer it is filled again from the new position.
        {"seek outside the buffer and back",
         false,
         {{READ, 4}, {SEEK, 150000, 0}, {READ, 4}, {SEEK, 2, 0}, {READ, 4}},
         3},
        {"seek past the end",
         false,
         {{READ, 4},
          {SEEK, 10, 2},
          {READ, 4},
          {SEEK, (int32_t)kFileSize + 100, 0},
          {READ, 4},
          {SEEK, -1, 0},
          {READ, 4},
          {SEEK, -4, 2},
          {READ, 10},
          {SEEK, 5, 0},
          {READ, 4}},
         3},
        // A window smaller than the buffer is read whole by its first read.
        {"window smaller than the buffer",
         true,
         {{READ, 4},
          {READ, 300},
          {SEEK, 2, 0},
          {READ, 600},
          {READ, 200},
          {SEEK, -10, 2},
          {READ, 10}},
         1},
        {"read at the window's end",
         true,
         {{SEEK, -4, 2},
          {READ, 10},
          {READ, 10},
          {SEEK, 0, 2},
          {READ, 1},
          {SEEK, 1, 2},
          {READ, 1},
          {SEEK, -1, 0},
          {READ, 1},
          {SEEK, (int32_t)kWindowSize - 1, 0},
          {READ, 2}},
         2},
        {"read at the file's end",
         false,
         {{SEEK, -3, 2}, {READ, 10}, {SEEK, -(int32_t)kB - 7, 2}, {READ, (int32_t)kB + 20}},
         2},
        // A write (refused: the file is open for reading) drops the buffer;
        // reading goes on where it was.
        {"mixed read and write",
         false,
         {{READ, 16}, {WRITE, 4}, {READ, 16}, {SEEK, -8, 1}, {READ, 8}, {WRITE, 1}, {READ, 4}},
         3},
        {"mixed read and write in the window",
         true,
         {{READ, 16}, {WRITE, 4}, {SEEK, 0, 0}, {READ, 16}},
         2},
        {"nothing read", false, {{READ, 0}, {SEEK, 100, 0}, {READ, 0}, {SEEK, -50, 1}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataStream plain, buffered;
        ASSERT_TRUE(Open(&plain, c.window));
        plain.SetReadBufferLimit(0);
        const std::vector<std::string> expected = Run(&plain, c.ops);
        ASSERT_TRUE(Open(&buffered, c.window));
        const uint64_t before = Host_ReadFileCalls();
        EXPECT_EQ(Run(&buffered, c.ops), expected);
        EXPECT_EQ(Host_ReadFileCalls() - before, c.hostReads);
    }
}

TEST_F(BufferedReads, PlainReadsAreTheFileBytes) {
    // The reference itself: a read of each stream gives the file's bytes.
    for (bool window : {false, true}) {
        DataStream s;
        ASSERT_TRUE(Open(&s, window));
        s.SetReadBufferLimit(0);
        const uint32_t at = window ? kWindowAt : 0, size = window ? kWindowSize : kFileSize;
        ASSERT_EQ(s.Seek(5, 0), 1);
        std::vector<uint8_t> buf(size);
        ASSERT_EQ(s.Read(buf.data(), size), size - 5);
        EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + size - 5, bytes_.begin() + at + 5));
    }
}

TEST_F(BufferedReads, SmallerBufferLimitAndReopening) {
    // The limit holds across a reopen; every fill reads at most that many
    // bytes, so 1,000 bytes read one by one take 1000 / 64 fills.
    DataStream s;
    s.SetReadBufferLimit(64);
    ASSERT_TRUE(Open(&s, false));
    ASSERT_TRUE(Open(&s, true));
    const uint64_t before = Host_ReadFileCalls();
    for (uint32_t i = 0; i < kWindowSize; ++i)
        ASSERT_EQ(s.ReadU8(), bytes_[kWindowAt + i]) << i;
    EXPECT_EQ(Host_ReadFileCalls() - before, (kWindowSize + 63) / 64);
    EXPECT_EQ(s.ReadU8(), 0u);
}

TEST_F(BufferedReads, BytesLeftIsWhatASeekToTheEndTellsAndKeepsTheBuffer) {
    for (bool window : {false, true}) {
        SCOPED_TRACE(window ? "window" : "file");
        const int32_t size = window ? (int32_t)kWindowSize : (int32_t)kFileSize;
        const uint32_t at0 = window ? kWindowAt : 0;
        DataStream s;
        ASSERT_TRUE(Open(&s, window));
        for (int32_t at : {0, 1, 500, size - 1, size, size + 1, -1}) {
            SCOPED_TRACE(at);
            ASSERT_EQ(s.Seek(at, 0), 1);
            const uint32_t left = s.BytesLeft();
            EXPECT_EQ(s.Tell(), (uint32_t)at);
            // As the readers used to count it.
            const uint32_t start = s.Tell();
            s.Seek(0, 2);
            const uint32_t end = s.Tell();
            s.Seek(at, 0);
            EXPECT_EQ(left, end > start ? end - start : 0u);
        }
        // Reading on after it takes no new read of the file.
        ASSERT_EQ(s.Seek(3, 0), 1);
        EXPECT_EQ(s.ReadU8(), bytes_[at0 + 3]);
        const uint64_t reads = Host_ReadFileCalls();
        EXPECT_EQ(s.BytesLeft(), (uint32_t)size - 4);
        EXPECT_EQ(s.ReadU8(), bytes_[at0 + 4]);
        EXPECT_EQ(Host_ReadFileCalls(), reads);
    }
    uint8_t block[8] = {};
    DataStream memory;
    ASSERT_EQ(memory.OpenMemory(block, sizeof block), 1);
    ASSERT_EQ(memory.Seek(3, 0), 1);
    EXPECT_EQ(memory.BytesLeft(), 5u);
    ASSERT_EQ(memory.OpenMemory(block, 0), 1);  // unbounded: no end to count to
    EXPECT_EQ(memory.BytesLeft(), 0u);
    DataStream closed;
    EXPECT_EQ(closed.BytesLeft(), 0u);
}
