// PacArchive: PAC files of every method, loose files and folders, lookups by
// bare name, entry streams, and archives that are damaged.
#include "platform/io/pacarchive.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "io_test_util.h"
#include "platform/host/host.h"
#include "platform/io/archives.h"
#include "platform/io/datastream.h"
#include "platform/io/path.h"
#include "tests/support/debug_mode.h"
#include "tools/fixtures/pacwriter.h"

namespace {

using Bytes = std::vector<uint8_t>;
using io_test::TempDirTest;

Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

std::string Str(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

// Bytes that neither repeat nor have a skewed distribution.
Bytes Noise(size_t n, uint32_t seed) {
    Bytes b(n);
    for (uint8_t& x : b) {
        seed = seed * 1103515245u + 12345u;
        x = (uint8_t)(seed >> 16);
    }
    return b;
}

Bytes ReadStream(DataStream& s) {
    Bytes out;
    uint8_t chunk[777];
    while (uint32_t n = s.Read(chunk, sizeof chunk))
        out.insert(out.end(), chunk, chunk + n);
    return out;
}

class PacFiles : public TempDirTest {
protected:
    // Writes bytes as a file of the temporary folder; its program path.
    std::string Put(const std::string& name, const Bytes& bytes) {
        io_test::WriteAll(At(name), Str(bytes));
        return name;
    }
    PacArchive archive_;
};

// ---------------------------------------------------------------------------
// Every method reads back byte-exact, through a stream and through
// ReadEntry.

TEST_F(PacFiles, EveryMethodReadsBackByteExact) {
    std::string text;
    while (text.size() < 3000)
        text += "The quick brown fox jumps over the lazy dog. ";
    const std::vector<std::pair<std::string, Bytes>> contents = {
        {"text.txt", Text(text)},
        {"noise.bin", Noise(5000, 7)},
        {"one.bin", Bytes{0x5A}},
        {"empty.bin", Bytes{}},
        {"\x95\x5C\x8E\xA6.bmp", Text("sjis name")},  // 表示.bmp
    };
    for (uint32_t method : {PAC_STORED, PAC_LZSS, PAC_HUFFMAN, PAC_ZLIB}) {
        SCOPED_TRACE(method);
        std::vector<PacFixtureFile> files;
        for (const auto& [name, bytes] : contents)
            files.push_back({name, bytes, method});
        const Bytes pac = Fixture_PacBuild(files);
        ASSERT_FALSE(pac.empty());
        const std::string path = Put("m" + std::to_string(method) + ".pac", pac);

        PacArchive archive;
        ASSERT_EQ(archive.OpenPac(path.c_str()), 1);
        ASSERT_EQ(archive.EntryCount(), (int32_t)contents.size());
        for (const auto& [name, bytes] : contents) {
            SCOPED_TRACE(name);
            const PacEntry* e = archive.Find(name.c_str());
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->method, method);
            EXPECT_EQ(e->size, bytes.size());

            // The entry is read from the file once: a stored one by the
            // first read, which fills the buffer with the whole entry, a
            // packed one whole when the stream opens.
            const uint64_t before = Host_ReadFileCalls();
            DataStream s;
            ASSERT_EQ(s.OpenEntry(&archive, name.c_str()), 1);
            EXPECT_EQ(ReadStream(s), bytes);
            // The stream ends with the entry, also when it is empty.
            EXPECT_EQ(s.Seek(0, 2), 1);
            EXPECT_EQ(s.Tell(), bytes.size());
            const uint64_t reads = Host_ReadFileCalls() - before;
            EXPECT_TRUE(reads == 1 || (bytes.empty() && reads == 0)) << reads << " reads";

            Bytes buffer(bytes.size() + 1, 0xEE);
            const uint64_t whole = Host_ReadFileCalls();
            ASSERT_EQ(archive.ReadEntry(e, buffer.data()), 1);
            EXPECT_LE(Host_ReadFileCalls() - whole, 1u);
            EXPECT_EQ(Bytes(buffer.begin(), buffer.end() - 1), bytes);
            EXPECT_EQ(buffer.back(), 0xEE);  // nothing written past the entry
        }
    }
}

// The same archives opened from memory: read from the archive's own copy,
// so the caller's block may be gone; no entry has a file.
TEST_F(PacFiles, ArchiveInMemoryReadsBackByteExactFromItsOwnCopy) {
    const std::vector<std::pair<std::string, Bytes>> contents = {
        {"noise.bin", Noise(3000, 9)},
        {"one.bin", Bytes{0x5A}},
        {"empty.bin", Bytes{}},
    };
    for (uint32_t method : {PAC_STORED, PAC_LZSS, PAC_HUFFMAN, PAC_ZLIB}) {
        SCOPED_TRACE(method);
        std::vector<PacFixtureFile> files;
        for (const auto& [name, bytes] : contents)
            files.push_back({name, bytes, method});
        Bytes pac = Fixture_PacBuild(files);
        ASSERT_FALSE(pac.empty());

        PacArchive archive;
        ASSERT_EQ(archive.OpenPacMemory(pac.data(), (uint32_t)pac.size(), "m.pac"), 1);
        std::fill(pac.begin(), pac.end(), 0xCC);  // the caller's block is not read again
        ASSERT_EQ(archive.EntryCount(), (int32_t)contents.size());
        for (const auto& [name, bytes] : contents) {
            SCOPED_TRACE(name);
            const PacEntry* e = archive.Find(name.c_str());
            ASSERT_NE(e, nullptr);
            DataStream s;
            ASSERT_EQ(s.OpenEntry(&archive, name.c_str()), 1);
            EXPECT_EQ(ReadStream(s), bytes);
            EXPECT_EQ(s.Seek(0, 2), 1);
            EXPECT_EQ(s.Tell(), bytes.size());

            Bytes buffer(bytes.size() + 1, 0xEE);
            ASSERT_EQ(archive.ReadEntry(e, buffer.data()), 1);
            EXPECT_EQ(Bytes(buffer.begin(), buffer.end() - 1), bytes);
            EXPECT_EQ(buffer.back(), 0xEE);

            int fd = 0;
            EXPECT_EQ(PacArchive::OpenEntryFile(e, &fd), 0);
            EXPECT_EQ(fd, -1);
            char path[PATH_BUFFER_SIZE];
            EXPECT_EQ(archive.FindFilePath(path, name.c_str()), 0);
        }
    }
}

TEST_F(PacFiles, ArchiveInMemoryIsCheckedAsAFileIs) {
    const Bytes good = Fixture_PacBuild({{"a.bin", Text("abc"), PAC_STORED}});
    Bytes badMagic = good;
    badMagic[0] = 'X';
    const Bytes outside =
        Fixture_PacAssemble(PAC_STORED, {Fixture_PacRecord("far.bin", 12, 5000, 5000)}, Text("x"));
    PacArchive archive;
    EXPECT_EQ(archive.OpenPacMemory(nullptr, 100, "null"), 0);
    EXPECT_EQ(archive.OpenPacMemory(good.data(), 15, "short"), 0);
    EXPECT_EQ(archive.OpenPacMemory(badMagic.data(), (uint32_t)badMagic.size(), "magic"), 0);
    EXPECT_EQ(archive.EntryCount(), 0);
    // An entry past the end of the block is skipped, as past a file's end.
    EXPECT_EQ(archive.OpenPacMemory(outside.data(), (uint32_t)outside.size(), "outside"), 1);
    EXPECT_EQ(archive.Find("far.bin"), nullptr);
    // Files and memory mix in one archive.
    const std::string disk = Put("d.pac", Fixture_PacBuild({{"d.bin", Text("disk"), PAC_STORED}}));
    ASSERT_EQ(archive.OpenPac(disk.c_str()), 1);
    ASSERT_EQ(archive.OpenPacMemory(good.data(), (uint32_t)good.size(), "good"), 1);
    DataStream s;
    ASSERT_EQ(s.OpenEntry(&archive, "d.bin"), 1);
    EXPECT_EQ(Str(ReadStream(s)), "disk");
    ASSERT_EQ(s.OpenEntry(&archive, "a.bin"), 1);
    EXPECT_EQ(Str(ReadStream(s)), "abc");
}

TEST(PacWriter, RefusesWhatAPacFileCannotHold) {
    const struct {
        std::vector<PacFixtureFile> files;
        const char* why;
    } cases[] = {
        {{{"a.bin", Bytes{1}, PAC_STORED}, {"b.bin", Bytes{2}, PAC_ZLIB}}, "mixed methods"},
        {{{"a.bin", Bytes{1}, 4}}, "unknown method"},
        {{{std::string(64, 'n'), Bytes{1}, PAC_STORED}}, "64-byte name"},
        {{{"", Bytes{1}, PAC_STORED}}, "empty name"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_TRUE(Fixture_PacBuild(c.files, &error).empty()) << c.why;
        EXPECT_FALSE(error.empty()) << c.why;
    }
}

// ---------------------------------------------------------------------------
// Lookups.

TEST(ResHashName, CaseFoldsAndBytesAboveAsciiAreNegative) {
    const struct {
        const char* name;
        int32_t hash;
    } cases[] = {
        // (776 ^ 784 ^ 792) & 1023, the same in any case
        {"abc", 768},
        {"ABC", 768},
        {"aBc", 768},
        // 0x95 is -107: -856 & 1023
        {"\x95", 168},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Res_HashName(c.name), c.hash) << c.name;
}

TEST_F(PacFiles, FirstAddedWinsAndCaseIsIgnoredOnlyForAsciiLetters) {
    const Bytes pac = Fixture_PacBuild({
        {"BG01.bmp", Text("first"), PAC_STORED},
        {"bg01.BMP", Text("second"), PAC_STORED},
        {"\x83\x41.bmp", Text("a"), PAC_STORED},   // ア: second byte 0x41 'A'
        {"\x83\x61.bmp", Text("di"), PAC_STORED},  // ヂ: second byte 0x61 'a'
    });
    ASSERT_EQ(archive_.OpenPac(Put("a.pac", pac).c_str()), 1);
    const struct {
        const char* name;
        const char* content;  // null: not found
    } cases[] = {
        {"BG01.bmp", "first"},
        {"bg01.BMP", "first"},
        {"Bg01.Bmp", "first"},
        {"\x83\x41.bmp", "a"},
        {"\x83\x61.BMP", "di"},
        {"BG01.bm", nullptr},
        // Callers strip folders first.
        {"Bmp\\BG01.bmp", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DataStream s;
        if (!c.content) {
            EXPECT_EQ(archive_.Find(c.name), nullptr);
            EXPECT_EQ(s.OpenEntry(&archive_, c.name), 0);
            continue;
        }
        ASSERT_EQ(s.OpenEntry(&archive_, c.name), 1);
        EXPECT_EQ(Str(ReadStream(s)), c.content);
    }
}

TEST_F(PacFiles, FindFilePathGivesTheFileOfTheFirstStoredEntry) {
    ASSERT_EQ(archive_.OpenPac(
                  Put("zip.pac", Fixture_PacBuild({{"m.mpg", Text("z"), PAC_ZLIB}})).c_str()),
              1);
    ASSERT_EQ(archive_.OpenPac(
                  Put("raw.pac", Fixture_PacBuild({{"M.MPG", Text("r"), PAC_STORED}})).c_str()),
              1);
    char dst[PATH_BUFFER_SIZE];
    ASSERT_EQ(archive_.FindFilePath(dst, "m.mpg"), 1);
    // A full program path that leads to raw.pac.
    EXPECT_EQ(dst[0], '\\');
    EXPECT_TRUE(std::filesystem::equivalent(Host_NativePath(dst), At("raw.pac")));
    EXPECT_EQ(archive_.FindFilePath(dst, "other.mpg"), 0);
}

// ---------------------------------------------------------------------------
// Streams over stored entries are windows on the archive file.

TEST_F(PacFiles, StoredEntryStreamIsAWindowOnTheFile) {
    // 100 bytes at offset 5000, with other data on both sides.
    Bytes data = Noise(5000 - sizeof(PacHeader), 1);
    const Bytes entry = Noise(100, 2);
    data.insert(data.end(), entry.begin(), entry.end());
    const Bytes after = Noise(300, 3);
    data.insert(data.end(), after.begin(), after.end());
    const Bytes pac =
        Fixture_PacAssemble(PAC_STORED, {Fixture_PacRecord("w.bin", 5000, 100, 100)}, data);
    ASSERT_EQ(archive_.OpenPac(Put("w.pac", pac).c_str()), 1);

    DataStream s;
    ASSERT_EQ(s.OpenEntry(&archive_, "w.bin"), 1);
    EXPECT_EQ(s.Tell(), 0u);
    EXPECT_EQ(ReadStream(s), entry);

    uint8_t buf[10];
    ASSERT_EQ(s.Seek(96, 0), 1);
    EXPECT_EQ(s.Read(buf, 10), 4u);
    EXPECT_EQ(Bytes(buf, buf + 4), Bytes(entry.end() - 4, entry.end()));

    ASSERT_EQ(s.Seek(-4, 2), 1);
    const uint32_t last = entry[96] | entry[97] << 8 | entry[98] << 16 | (uint32_t)entry[99] << 24;
    EXPECT_EQ(s.ReadU32(), last);

    ASSERT_EQ(s.Seek(0, 2), 1);
    EXPECT_EQ(s.Tell(), 100u);
    EXPECT_EQ(s.Read(buf, 10), 0u);
    // Before the window is the previous data of the file: not readable.
    ASSERT_EQ(s.Seek(-1, 0), 1);
    EXPECT_EQ(s.Read(buf, 1), 0u);

    // Each stream holds its own descriptor: two open at once read apart.
    DataStream t;
    ASSERT_EQ(t.OpenEntry(&archive_, "w.bin"), 1);
    ASSERT_EQ(s.Seek(10, 0), 1);
    EXPECT_EQ(t.ReadU8(), entry[0]);
    EXPECT_EQ(s.ReadU8(), entry[10]);
}

// ---------------------------------------------------------------------------
// Damaged archives.

TEST_F(PacFiles, EmptyArchiveSucceedsWithNoEntry) {
    const Bytes pac = Fixture_PacBuild({});
    EXPECT_EQ(pac.size(), 12u + 2u + 4u);  // head, the directory of no record, D
    ASSERT_EQ(archive_.OpenPac(Put("e.pac", pac).c_str()), 1);
    EXPECT_EQ(archive_.EntryCount(), 0);
    EXPECT_EQ(archive_.FirstEntry(), nullptr);
}

TEST_F(PacFiles, DamagedArchiveIsRefusedAndAddsNothing) {
    const Bytes good = Fixture_PacBuild(
        {{"a.bin", Text("aaaa"), PAC_STORED}, {"b.bin", Text("bbbb"), PAC_STORED}});
    auto patchU32 = [](Bytes b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = (uint8_t)(v >> (8 * i));
        return b;
    };
    const uint32_t size = (uint32_t)good.size();
    Bytes wrongMagic = good;
    wrongMagic[2] = 'K';
    const struct {
        const char* why;
        Bytes bytes;
    } cases[] = {
        {"wrong magic", wrongMagic},
        {"shorter than head and size", Bytes{'P', 'A', 'C', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"directory as long as the file", patchU32(good, size - 4, size)},
        {"directory one byte too long", patchU32(good, size - 4, size - 15)},
        {"directory size all ones", patchU32(good, size - 4, 0xFFFFFFFFu)},
        {"count far beyond the directory", patchU32(good, 4, 1000000)},
        {"count all ones", patchU32(good, 4, 0xFFFFFFFFu)},
    };
    ASSERT_EQ(archive_.AddFile(Put("loose.bin", Text("x")).c_str()), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(archive_.OpenPac(Put("bad.pac", c.bytes).c_str()), 0);
        EXPECT_EQ(archive_.EntryCount(), 1);
        EXPECT_EQ(archive_.Find("a.bin"), nullptr);
    }
    EXPECT_EQ(archive_.OpenPac("missing.pac"), 0);
    EXPECT_EQ(archive_.EntryCount(), 1);
    // The undamaged file itself is taken.
    EXPECT_EQ(archive_.OpenPac(Put("good.pac", good).c_str()), 1);
    EXPECT_EQ(archive_.EntryCount(), 3);
}

TEST_F(PacFiles, EntryOutsideTheFileOrWithoutANameIsSkipped) {
    const Bytes data = Noise(100, 4);  // file offsets 12 to 111
    const struct {
        uint32_t method;
        PacDirRecord record;
        bool kept;
    } cases[] = {
        {PAC_STORED, Fixture_PacRecord("inside.bin", 12, 100, 100), true},
        {PAC_STORED, Fixture_PacRecord("past.bin", 100, 500, 500), false},
        {PAC_STORED, Fixture_PacRecord("far.bin", 0x7FFFFFF0u, 1, 1), false},
        {PAC_STORED, Fixture_PacRecord("wraps.bin", 0xFFFFFFF0u, 0x20, 0x20), false},
        // Stored entries are read as size bytes, packed ones as packedSize.
        {PAC_STORED, Fixture_PacRecord("size.bin", 12, 5000, 10), false},
        {PAC_ZLIB, Fixture_PacRecord("packed.bin", 12, 5000, 100), true},
        {PAC_ZLIB, Fixture_PacRecord("packedpast.bin", 12, 10, 5000), false},
        // A record without a name is no file either.
        {PAC_STORED, Fixture_PacRecord("", 12, 4, 4), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record.name);
        PacArchive archive;
        const Bytes pac = Fixture_PacAssemble(
            c.method, {Fixture_PacRecord("before.bin", 12, 4, 4), c.record}, data);
        ASSERT_EQ(archive.OpenPac(Put("o.pac", pac).c_str()), 1);
        EXPECT_NE(archive.Find("before.bin"), nullptr);
        EXPECT_EQ(archive.Find(c.record.name) != nullptr, c.kept);
        EXPECT_EQ(archive.EntryCount(), c.kept ? 2 : 1);
    }
}

TEST_F(PacFiles, NameWithoutTerminatorIsCutTo63Bytes) {
    const std::string ascii(64, 'n');
    // 62 letters and a two-byte character: the character does not fit.
    const std::string sjis = std::string(62, 'k') + "\x95\x5C";
    const struct {
        std::string field;
        std::string kept;
    } cases[] = {
        {ascii, ascii.substr(0, 63)},
        {sjis, sjis.substr(0, 62)},
    };
    for (const auto& c : cases) {
        PacArchive archive;
        const Bytes pac =
            Fixture_PacAssemble(PAC_STORED, {Fixture_PacRecord(c.field, 12, 2, 2)}, Text("hi"));
        ASSERT_EQ(archive.OpenPac(Put("n.pac", pac).c_str()), 1);
        const PacEntry* e = archive.FirstEntry();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(std::string(e->name), c.kept);
        EXPECT_EQ(archive.Find(c.kept.c_str()), e);
        EXPECT_EQ(archive.Find(c.field.c_str()), nullptr);
    }
}

TEST_F(PacFiles, ReadEntryRefusesWhatCannotBeRead) {
    // A method the reader does not know.
    const Bytes pac = Fixture_PacAssemble(7, {Fixture_PacRecord("x.bin", 12, 2, 2)}, Text("hi"));
    ASSERT_EQ(archive_.OpenPac(Put("x.pac", pac).c_str()), 1);
    const PacEntry* x = archive_.Find("x.bin");
    ASSERT_NE(x, nullptr);
    uint8_t buf[8];
    int fd = 0;
    EXPECT_EQ(PacArchive::OpenEntryFile(x, &fd), 0);
    EXPECT_EQ(fd, -1);
    EXPECT_EQ(archive_.ReadEntry(x, buf), 0);
    DataStream s;
    EXPECT_EQ(s.OpenEntry(&archive_, "x.bin"), 0);
    EXPECT_FALSE(s.IsOpen());

    // A loose file that got shorter after it was added.
    ASSERT_EQ(archive_.AddFile(Put("shrinks.bin", Text("12345678")).c_str()), 1);
    Put("shrinks.bin", Text("123"));
    EXPECT_EQ(archive_.ReadEntry(archive_.Find("shrinks.bin"), buf), 0);

    // A damaged packed entry is not an error: exactly its size, the rest zero.
    const Bytes junk = Fixture_PacAssemble(PAC_ZLIB, {Fixture_PacRecord("j.bin", 12, 6, 4)},
                                           Bytes{0x78, 0x9C, 0xFF, 0xFF});
    ASSERT_EQ(archive_.OpenPac(Put("j.pac", junk).c_str()), 1);
    ASSERT_EQ(s.OpenEntry(&archive_, "j.bin"), 1);
    EXPECT_EQ(ReadStream(s).size(), 6u);
}

// The largest resident set the process has had, in bytes.
size_t PeakResident() {
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return (size_t)usage.ru_maxrss * 1024;
}

TEST_F(PacFiles, PackedEntryClaimingAHugeSizeIsRefusedBeforeItIsUnpacked) {
    // Two bytes of HuffPack: a tree of one leaf (byte 0), which stands for
    // any length. The entry claims 3 GiB.
    const Bytes pac = Fixture_PacAssemble(
        PAC_HUFFMAN, {Fixture_PacRecord("huge.bin", 12, 0xC0000000u, 2)}, Bytes{0x00, 0x00});
    ASSERT_EQ(archive_.OpenPac(Put("huge.pac", pac).c_str()), 1);
    const PacEntry* e = archive_.Find("huge.bin");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->size, 0xC0000000u);

    const size_t before = PeakResident();
    DebugModeOn debugLines;
    testing::internal::CaptureStderr();
    DataStream s;
    EXPECT_EQ(s.OpenEntry(&archive_, "huge.bin"), 0);
    EXPECT_FALSE(s.IsOpen());
    uint8_t buf[16];  // never written: the claim is refused first
    EXPECT_EQ(archive_.ReadEntry(e, buf), 0);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_LT(PeakResident() - before, (size_t)8 << 20);
    EXPECT_NE(out.find("OpenEntry: huge.bin"), std::string::npos) << out;
    EXPECT_NE(out.find("ReadEntry: huge.bin"), std::string::npos) << out;

    // A one-leaf entry of a plausible size unpacks as usual.
    const Bytes small = Fixture_PacAssemble(
        PAC_HUFFMAN, {Fixture_PacRecord("small.bin", 12, 1000, 2)}, Bytes{0x00, 0x00});
    ASSERT_EQ(archive_.OpenPac(Put("small.pac", small).c_str()), 1);
    ASSERT_EQ(s.OpenEntry(&archive_, "small.bin"), 1);
    EXPECT_EQ(ReadStream(s), Bytes(1000, 0x00));
}

// ---------------------------------------------------------------------------
// Loose files and folders.

TEST_F(PacFiles, FolderOfLooseFiles) {
    namespace fs = std::filesystem;
    auto u8 = [](const char8_t* s) { return std::string(reinterpret_cast<const char*>(s)); };
    fs::create_directories(At("Loose/sub"));
    fs::create_directories(At("Loose/.hidden"));
    fs::create_directories(At("Loose/a"));
    fs::create_directories(At("Loose/b"));
    io_test::WriteAll(At("Loose/top.bin"), "top");
    io_test::WriteAll(At("Loose/sub/deep.bin"), "deep");
    io_test::WriteAll(At("Loose/.hidden/secret.bin"), "secret");
    io_test::WriteAll(At("Loose/a/twice.bin"), "from a");
    io_test::WriteAll(At("Loose/b/twice.bin"), "from b");
    io_test::WriteAll(At("Loose/" + u8(u8"表示.bmp")), "sjis");
    io_test::WriteAll(At("Loose/" + u8(u8"😀.bin")), "no sjis form");
    io_test::WriteAll(At("Loose/" + std::string(63, 'f')), "63");
    io_test::WriteAll(At("Loose/" + std::string(64, 'g')), "64");
    // A link back to the folder itself must not send the listing round.
    fs::create_directory_symlink("..", At("Loose/sub/up"));

    ASSERT_EQ(archive_.AddFolder("loose"), 1);  // any letter case
    const struct {
        std::string name;
        const char* content;  // null: not added
    } cases[] = {
        {"top.bin", "top"},
        {"deep.bin", "deep"},
        {"twice.bin", "from a"},           // the folders are listed in name order
        {"\x95\x5C\x8E\xA6.bmp", "sjis"},  // 表示.bmp
        {std::string(63, 'f'), "63"},
        {std::string(64, 'g'), nullptr},
        {"secret.bin", nullptr},
        {"?.bin", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DataStream s;
        if (!c.content) {
            EXPECT_EQ(archive_.Find(c.name.c_str()), nullptr);
            continue;
        }
        const PacEntry* e = archive_.Find(c.name.c_str());
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->method, PAC_STORED);
        EXPECT_EQ(e->offset, 0u);
        EXPECT_EQ(e->size, strlen(c.content));
        ASSERT_EQ(s.OpenEntry(&archive_, c.name.c_str()), 1);
        EXPECT_EQ(Str(ReadStream(s)), c.content);
    }
    // The link back was not followed: every file came in once.
    EXPECT_EQ(archive_.EntryCount(), 6);
    EXPECT_EQ(archive_.AddFolder("nothing"), 0);
    EXPECT_EQ(archive_.AddFile("nothing.bin"), 0);
    EXPECT_EQ(archive_.AddFile("Loose"), 0);
}

TEST_F(PacFiles, FoldersAreListedInShiftJisOrder) {
    // 亜 is 88 9F and 一 88 EA in Shift-JIS, but U+4E9C and U+4E00: the first
    // entry added under a name comes from the folder first in Shift-JIS.
    auto u8 = [](const char8_t* s) { return std::string(reinterpret_cast<const char*>(s)); };
    std::filesystem::create_directories(At("Loose/" + u8(u8"一")));
    std::filesystem::create_directories(At("Loose/" + u8(u8"亜")));
    io_test::WriteAll(At("Loose/" + u8(u8"一") + "/order.bin"), "one");
    io_test::WriteAll(At("Loose/" + u8(u8"亜") + "/order.bin"), "a");
    ASSERT_EQ(archive_.AddFolder("Loose"), 1);
    const PacEntry* e = archive_.Find("order.bin");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->path.substr(e->path.size() - 13), "\\\x88\x9F\\order.bin");
    EXPECT_EQ(archive_.EntryCount(), 2);
}

// ---------------------------------------------------------------------------
// Res_Open reads the battle-side archive by file name.

class ResOpenArchive : public PacFiles {
protected:
    void TearDown() override {
        BattleArchive = nullptr;
        PacFiles::TearDown();
    }
};

TEST_F(ResOpenArchive, ReadsTheBattleArchiveByFileName) {
    BattleArchive = nullptr;
    EXPECT_EQ(Res_Open("Dat\\Dbg.dat", GENERIC_READ), RES_MISSING);

    const Bytes pac = Fixture_PacBuild({{"Dbg.dat", Bytes{1, 2, 3, 4}, PAC_HUFFMAN},
                                        {"\x95\x5C\x8E\xA6.bmp", Text("BM"), PAC_HUFFMAN}});
    ASSERT_EQ(archive_.OpenPac(Put("Dat.pac", pac).c_str()), 1);
    BattleArchive = &archive_;
    const struct {
        const char* path;
        const char* content;
    } cases[] = {
        {"Dat\\Dbg.dat", "\x01\x02\x03\x04"}, {"C:\\elsewhere\\dbg.DAT", "\x01\x02\x03\x04"},
        {"Bmp\\\x95\x5C\x8E\xA6.bmp", "BM"},  // 表's second byte is no separator
        {"Dat\\Missing.dat", nullptr},        {"Dat\\", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        DataStream* s = Res_Open(c.path, GENERIC_READ);
        if (!c.content) {
            EXPECT_EQ(s, RES_MISSING);
            continue;
        }
        ASSERT_NE(s, RES_MISSING);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(Str(ReadStream(*s)), c.content);
        delete s;
    }
}

}  // namespace
