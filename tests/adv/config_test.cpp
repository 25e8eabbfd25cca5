// The settings file "Save\Config.dat": the default block byte for byte, the
// field table, files from another HuffPack encoder, every refused file,
// round trips, the range rules, the unread areas, the visual flags and the
// name colours.
#include "adv/config.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/gfx/ddraw.h"
#include "platform/input/input.h"
#include "platform/io/codec.h"
#include "platform/io/sjis.h"
#include "tests/platform/io/io_test_util.h"
#include "tools/fixtures/encoders.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The display layouts, as the device reads them from the back buffer.
void UseLayout(bool is555) {
    PixelFormatInfo& f = PixelFormat;
    // PixelFormat is a global shared by every test here, so it is cleared before the fields are
    // set and nothing of an earlier layout survives. Each loss is 8 minus the channel's bit count,
    // and each mask is its maximum shifted into place: 63 << 5 is 0x07E0.
    f = {};
    f.maxB = f.maxR = 31;
    f.lossB = f.lossR = 3;
    f.shiftB = 0;
    f.shiftG = 5;
    if (is555) {
        f.maxG = 31;
        f.lossG = 3;
        f.shiftR = 10;
        f.maskR = 0x7C00;
        f.maskG = 0x03E0;
    } else {
        f.maxG = 63;
        f.lossG = 2;
        f.shiftR = 11;
        f.maskR = 0xF800;
        f.maskG = 0x07E0;
    }
    f.maskB = 0x001F;
}

// Stores the low byte first, the order the settings file uses. The offset is not checked, so
// offset + 1 must lie inside the vector.
void PutU16(Bytes* b, uint32_t offset, uint16_t v) {
    (*b)[offset] = uint8_t(v);
    (*b)[offset + 1] = uint8_t(v >> 8);
}
void PutI32(Bytes* b, uint32_t offset, int32_t v) {
    // The shift is done on the unsigned value, so a negative number is written as its two's
    // complement bytes: -5 becomes FB FF FF FF.
    for (int i = 0; i < 4; ++i)
        (*b)[offset + i] = uint8_t(uint32_t(v) >> (8 * i));
}
// Joins the bytes as unsigned and converts at the end, so that a top byte of 0x80 or more never
// shifts into the sign of a signed integer.
int32_t GetI32(const Bytes& b, uint32_t offset) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(b[offset + i]) << (8 * i);
    return int32_t(v);
}
uint16_t GetU16(const Bytes& b, uint32_t offset) {
    return uint16_t(b[offset] | b[offset + 1] << 8);
}

// Goes through Cfg_ToBytes rather than copying the struct, so comparisons work on file offsets and
// don't depend on how the compiler lays out ConfigBlock.
Bytes BlockBytes(const ConfigBlock& block) {
    Bytes b(CFG_BLOCK_SIZE);
    Cfg_ToBytes(block, b.data());
    return b;
}

// The name colours in the result are pixels of the current PixelFormat, so a caller must choose
// the layout with UseLayout first. Two calls under different layouts give different bytes.
Bytes DefaultBytes() {
    static ConfigBlock block;
    Cfg_SetDefaults(&block);
    return BlockBytes(block);
}

// The first offset at which two blocks differ, or "same".
std::string FirstDifference(const Bytes& a, const Bytes& b) {
    // Unequal sizes are reported before any byte is read, which lets the loop index both vectors
    // with one bound.
    if (a.size() != b.size())
        return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            char text[64];
            snprintf(text, sizeof text, "offset 0x%04zX: %02X, %02X", i, a[i], b[i]);
            return text;
        }
    }
    return "same";
}

// The eight bytes that precede the packed block: version at 0, unpacked size at 4. Header(100,
// 13380) gives 64 00 00 00 44 34 00 00.
Bytes Header(uint32_t version, uint32_t size) {
    Bytes h(8);
    PutI32(&h, 0, int32_t(version));
    PutI32(&h, 4, int32_t(size));
    return h;
}

// The first argument is taken by value, so appending to it leaves the caller's vector as it was.
Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes OwnPack(const Bytes& block) {
    HuffmanCodec codec;
    Bytes out(HuffmanCodec::MaxEncodedSize(block.size()));
    // The buffer starts at the largest size the codec may need and is then cut to the length
    // Encode returns. Encode finishes before resize runs, so its pointer and capacity refer to the
    // full buffer.
    out.resize(
        codec.Encode(out.data(), uint32_t(out.size()), block.data(), uint32_t(block.size())));
    return out;
}

// A settings file of block packed with the identity tree.
Bytes IdentityFile(const Bytes& block) {
    return Concat(Header(100, 13380), Fixture_HuffPackIdentity(block.data(), block.size()));
}

// A block whose every byte is set from a seed and whose checked values lie
// in their ranges, so that a load keeps every byte of it.
Bytes PatternBytes(uint32_t seed) {
    // The standard fixes the output of mt19937 for a given seed, so a failing pattern comes back
    // unchanged on the next run.
    std::mt19937 r(seed);
    Bytes b(CFG_BLOCK_SIZE);
    // Whatever isn't overwritten below stays random, including the pad map and the name colours at
    // 0x0C80. A load that rebuilt those colours from the triplets would therefore fail the
    // comparisons that use this block.
    for (uint8_t& v : b)
        v = uint8_t(r());
    memcpy(b.data(), "Pattern", 8);  // the face ends at its NUL; the rest is kept
    // The last byte of the 32-byte face is zero too, so a load that terminates the field there
    // changes nothing.
    b[31] = 0;
    // Key codes are kept to 0 to 255, and entry 5 takes 0xFFFF, the "no key" value, so both
    // permitted forms are present.
    for (int i = 0; i < 20; ++i)
        PutU16(&b, 0x20 + 2 * i, i == 5 ? 0xFFFF : uint16_t(r() % 256));
    // Nine triplets of three components, each from 0 to 16, fill 0x3348 up to 0x33B4.
    for (int i = 0; i < 27; ++i)
        PutI32(&b, 0x3348 + 4 * i, int32_t(r() % 17));
    PutI32(&b, 0x33C0, 99);   // slotListTop
    // The volumes take the upper limit, the lower limit and a value between them, so a load that
    // treats a limit as out of range would show.
    PutI32(&b, 0x33D4, 128);  // volumes
    PutI32(&b, 0x33D8, 0);
    PutI32(&b, 0x33DC, 77);
    PutI32(&b, 0x33E0, 32);  // textSpeed, autoSpeed
    PutI32(&b, 0x33E4, 0);
    PutI32(&b, 0x3414, 2);  // cursorType
    for (int i = 0; i < 7; ++i)
        PutI32(&b, 0x3418 + 4 * i, int32_t(r() % 66));
    return b;
}

// ------------------------------------------------------------ the defaults

// The whole default block: these bytes at these offsets, everything else 0.
TEST(SettingsDefaults, AreThisByteTable) {
    // Must come before DefaultBytes, because the words expected at 0x0C80 are 565 pixels. Triplet
    // 0 (8, 15, 15) scales to (128, 240, 240), which is 16 << 11 | 60 << 5 | 30, or 0x879E.
    UseLayout(false);
    struct Run {
        uint32_t offset;
        Bytes bytes;
    };
    std::vector<Run> runs;
    // Encodes the values from offset 0 of a buffer of their own; the run's offset is applied when
    // the runs are copied into the expected block.
    auto i32s = [&](uint32_t offset, std::vector<int32_t> values) {
        Bytes b(values.size() * 4);
        for (size_t i = 0; i < values.size(); ++i)
            PutI32(&b, uint32_t(4 * i), values[i]);
        runs.push_back({offset, b});
    };
    auto u16s = [&](uint32_t offset, std::vector<uint16_t> values) {
        Bytes b(values.size() * 2);
        for (size_t i = 0; i < values.size(); ++i)
            PutU16(&b, uint32_t(2 * i), values[i]);
        runs.push_back({offset, b});
    };
    // "ＭＳ ゴシック" in Shift-JIS.
    runs.push_back(
        {0x0000, {0x82, 0x6C, 0x82, 0x72, 0x20, 0x83, 0x53, 0x83, 0x56, 0x83, 0x62, 0x83, 0x4E}});
    // The twenty key entries end exactly where the pad map begins: 0x20 + 40 is 0x48.
    u16s(0x0020, {0x50, 0x4F, 0x4B, 0x47, 0x48, 0x49, 0x4D, 0x51,   0x2C,   0x2D,
                  0x2E, 0x4C, 0x1F, 0x20, 0x02, 0x03, 0x01, 0xFFFF, 0xFFFF, 0xFFFF});
    u16s(0x0048, {0, 0, 0,    0,    0,    0,    0,     0,      1,      2,
                  4, 8, 0x10, 0x20, 0x40, 0x80, 0x100, 0xFFFF, 0xFFFF, 0xFFFF});
    i32s(0x0A34, {1});                                                     // bgmHeard[0]
    i32s(0x0B80, std::vector<int32_t>(20, 1));                             // speakerFlags
    i32s(0x0BD0, {1, 0, 1, 1, 1, 1});                                      // 0x0BD0 to 0x0BE4
    i32s(0x0BF4, {1, 0, 1, 1, 1, 1, 0, 0, 1, 1, 0, 1, 0, 1, 0, 1, 1, 0});  // 0x0BF4 to 0x0C38
    i32s(0x0C48, {1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1});                    // 0x0C48 to 0x0C74
    // One pixel per name colour entry. Entries 7 to 18 repeat 0xD79A because they share triplet 7,
    // (13, 15, 13); entry 19 comes from triplet 8.
    u16s(0x0C80, {0x879E, 0xF618, 0xF410, 0xF610, 0xA794, 0xF790, 0xF51C, 0xD79A, 0xD79A, 0xD79A,
                  0xD79A, 0xD79A, 0xD79A, 0xD79A, 0xD79A, 0xD79A, 0xD79A, 0xD79A, 0xD79A, 0xF79E});
    // Read in threes as red, green and blue. These values and the pixels at 0x0C80 must be changed
    // together, or the table contradicts itself.
    i32s(0x3348, {8,  15, 15, 15, 12, 12, 15, 8,  8,  15, 12, 8,  10, 15,
                  10, 15, 15, 8,  15, 10, 14, 13, 15, 13, 15, 15, 15});
    i32s(0x33D4, {128, 128, 128, 16, 16, -1});
    i32s(0x33FC, {1, 4, 1, 4, 4, 2});
    i32s(0x3418, {1, 11, 25, 26, 33, 29, 30, 1});  // menuFocus, difficulty
    // The last four bytes of the block, since 0x3440 + 4 is 13380. The field table leaves this
    // word unnamed, yet it has a default that isn't zero.
    i32s(0x3440, {20});

    // Starting from zeros means that a default which is set outside the listed runs also fails the
    // comparison.
    Bytes expected(CFG_BLOCK_SIZE, 0);
    for (const Run& run : runs)
        std::copy(run.bytes.begin(), run.bytes.end(), expected.begin() + run.offset);
    EXPECT_EQ(FirstDifference(DefaultBytes(), expected), "same");
}

TEST(SettingsDefaults, NameColoursFollowTheDisplayLayout) {
    UseLayout(true);
    const Bytes b = DefaultBytes();
    // Triplet 0 (8, 15, 15) is (128, 240, 240): 16 << 10 | 30 << 5 | 30.
    EXPECT_EQ(GetU16(b, 0x0C80), 0x43DE);
    // A plain TEST has no fixture to undo its changes, so the shared layout is put back to 565 by
    // hand.
    UseLayout(false);
}

// The table that reads, writes and shows the block: in offset order over
// every byte, the areas that nothing reads without a name.
TEST(SettingsFields, CoverTheBlockAndNameWhatIsRead) {
    int32_t count = 0;
    const CfgField* fields = Cfg_Fields(&count);
    ASSERT_GT(count, 0);
    // The offset where the preceding field ended. Comparing it with each field's own offset
    // exposes a gap, an overlap or a wrong order at the first field affected.
    uint32_t next = 0;
    std::set<uint32_t> unnamed;
    std::set<std::string> names;
    for (int32_t i = 0; i < count; ++i) {
        const CfgField& f = fields[i];
        EXPECT_EQ(f.offset, next) << i;
        const uint32_t size = f.type == CFG_I32 ? 4 : f.type == CFG_U16 ? 2 : 1;
        next = f.offset + size * f.count;
        if (f.name) {
            // insert reports false in second for a name already in the set, so two fields with the
            // same name fail here.
            EXPECT_TRUE(names.insert(f.name).second) << f.name;
        } else {
            // An area without a name has to be raw bytes, so that no element type is claimed for
            // contents nobody interprets.
            EXPECT_EQ(f.type, CFG_BYTES) << i;
            unnamed.insert(f.offset);
        }
    }
    EXPECT_EQ(next, CFG_BLOCK_SIZE);
    // Naming one of these areas, or splitting it, changes the set of unnamed offsets, so this list
    // has to be changed along with the field table.
    const std::set<uint32_t> notRead = {0x09B4, 0x0BD0, 0x0BD8, 0x0BF0, 0x0BF8, 0x0C08,
                                        0x0C10, 0x0C50, 0x0C7C, 0x0F60, 0x2FC8, 0x3440};
    EXPECT_EQ(unnamed, notRead);
}

// ---------------------------------------------------------------- the file

class SettingsFile : public io_test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // Cfg_Save fails when this folder doesn't exist, so the fixture has to create it.
        std::filesystem::create_directory(At("Save"));
        UseLayout(false);
        // Config is a global that the tests overwrite freely; this copy lets TearDown hand it back
        // unchanged.
        saved_ = Config;
        // A successful Cfg_Load also writes the key and pad maps into the global GameInput. It is
        // initialised before and after each test so that maps don't carry over.
        Inp_Init(&GameInput, nullptr, nullptr);
    }
    void TearDown() override {
        Config = saved_;
        Inp_Init(&GameInput, nullptr, nullptr);
        TempDirTest::TearDown();
    }
    std::string FilePath() const { return At("Save/Config.dat"); }
    void PutFile(const Bytes& file) {
        // The string is built from an iterator range, which keeps zero bytes that a C string would
        // stop at.
        io_test::WriteAll(FilePath(), std::string(file.begin(), file.end()));
    }
    bool FileExists() const { return std::filesystem::exists(FilePath()); }
    // The block stored in the file, unpacked here.
    Bytes StoredBlock() const {
        const std::string file = io_test::ReadAll(FilePath());
        // Without a complete header there is nothing to decode. The empty result then shows up in
        // FirstDifference as a difference in size.
        if (file.size() < 8)
            return {};
        const Bytes bytes(file.begin(), file.end());
        // These are EXPECT checks because the ASSERT macros return without a value and can't be
        // used in a function that returns one.
        EXPECT_EQ(GetI32(bytes, 0), 100);
        EXPECT_EQ(GetI32(bytes, 4), 13380);
        Bytes block(CFG_BLOCK_SIZE);
        HuffmanCodec codec;
        codec.Decode(block.data(), CFG_BLOCK_SIZE, bytes.data() + 8, uint32_t(bytes.size() - 8));
        EXPECT_EQ(codec.LastFault(), HuffmanCodec::HUFF_OK);
        return block;
    }
    // The files in Save\ other than Config.dat.
    std::vector<std::string> Leftovers() const {
        // Lists anything a save leaves beside the settings file, such as a working file that was
        // never removed or renamed.
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(At("Save"))) {
            if (e.path().filename() != "Config.dat")
                names.push_back(e.path().filename().string());
        }
        return names;
    }

    ConfigBlock saved_;
};

TEST_F(SettingsFile, AFreshStartKeepsTheDefaultsAndSavesThem) {
    // 0x5A is not what the defaults hold, so a load that returned 0 without touching Config would
    // be noticed.
    memset(&Config, 0x5A, sizeof Config);
    // No file exists yet. The return value 0 says that nothing was read, while Config still ends
    // up filled with the defaults.
    EXPECT_EQ(Cfg_Load(), 0);
    EXPECT_EQ(FirstDifference(BlockBytes(Config), DefaultBytes()), "same");
    ASSERT_EQ(Cfg_Save(), 1);
    const Bytes stored = StoredBlock();
    EXPECT_EQ(FirstDifference(stored, DefaultBytes()), "same");
    EXPECT_EQ(GetI32(stored, 0x0A34), 1);  // track 0 counts as heard
    EXPECT_TRUE(Leftovers().empty());
    EXPECT_EQ(Cfg_Load(), 1);
}

TEST_F(SettingsFile, AFileOfAnotherEncoderIsRead) {
    const Bytes block = PatternBytes(7);
    struct Case {
        const char* name;
        Bytes file;
    };
    // All three files unpack to the same block. The second carries 300 extra bytes, so decoding
    // has to stop once the block is full rather than demand that the input is used up.
    const Case cases[] = {
        {"the identity tree", IdentityFile(block)},
        {"the identity tree and bytes after it", Concat(IdentityFile(block), Bytes(300, 0xA5))},
        {"the program's own tree", Concat(Header(100, 13380), OwnPack(block))},
    };
    for (const Case& c : cases) {
        // Config and the input maps are reset for each case; otherwise the previous case's
        // identical result would hide a load that did nothing.
        memset(&Config, 0, sizeof Config);
        Inp_Init(&GameInput, nullptr, nullptr);
        PutFile(c.file);
        ASSERT_EQ(Cfg_Load(), 1) << c.name;
        EXPECT_EQ(FirstDifference(BlockBytes(Config), block), "same") << c.name;
        // The maps went to the input.
        for (int i = 0; i < 20; ++i) {
            EXPECT_EQ(GameInput.keyMap[i], GetU16(block, 0x20 + 2 * i)) << c.name << " key " << i;
            EXPECT_EQ(GameInput.padMap[i], GetU16(block, 0x48 + 2 * i)) << c.name << " pad " << i;
        }
    }
}

// A tree of 256 internal nodes: a chain whose 0-children are all the leaf
// 7, then zero bits.
Bytes OverfullTree() {
    Bytes b;
    int used = 0;
    // Appends the low count bits of value, highest first, filling each byte from its top bit. A
    // new zero byte is added whenever used has wrapped to 0.
    auto put = [&](uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            if (used == 0)
                b.push_back(0);
            if ((value >> i) & 1)
                b.back() |= uint8_t(0x80 >> used);
            used = (used + 1) % 8;
        }
    };
    // Each round writes a 1 for an internal node, then nine bits 0 0000 0111: a 0 for a leaf and
    // the eight bits of its value 7. The next round becomes the node's other child.
    for (int i = 0; i < 256; ++i) {
        put(1, 1);
        put(7, 9);
    }
    // Closes the chain with the last node's remaining child. A binary tree with one leaf for each
    // of the 256 byte values has 255 internal nodes, so this tree has one more than a proper one
    // can need.
    put(7, 9);
    put(0, 32);
    return b;
}

TEST_F(SettingsFile, RefusedFilesLeaveTheDefaults) {
    const Bytes block = PatternBytes(11);
    const Bytes identity = Fixture_HuffPackIdentity(block.data(), block.size());
    struct Case {
        const char* name;
        bool present;
        Bytes file;
    };
    // The version and size cases sit one step either side of the accepted 100 and 13380 and carry
    // good packed data, so only the header can cause the refusal. The later cases have a good
    // header and fail in the packed data.
    const Case cases[] = {
        {"missing", false, {}},
        {"empty", true, {}},
        {"half a header", true, {100, 0, 0, 0}},
        {"version 99", true, Concat(Header(99, 13380), identity)},
        {"version 101", true, Concat(Header(101, 13380), identity)},
        {"size 13379", true, Concat(Header(100, 13379), identity)},
        {"size 13381", true, Concat(Header(100, 13381), identity)},
        {"a header and nothing else", true, Header(100, 13380)},
        {"a tree of 256 internal nodes", true, Concat(Header(100, 13380), OverfullTree())},
        {"codes past the end of the file", true,
         Concat(Header(100, 13380), Bytes(identity.begin(), identity.end() - 1))},
        {"half the codes", true,
         Concat(Header(100, 13380), Bytes(identity.begin(), identity.begin() + 7000))},
    };
    for (const Case& c : cases) {
        // Clears the file of the previous case, so that "missing" really has none. On the first
        // pass there is nothing to delete, which remove reports by returning false rather than by
        // an error.
        std::filesystem::remove(FilePath());
        if (c.present)
            PutFile(c.file);
        memset(&Config, 0x5A, sizeof Config);
        // A marker to show that a refused file doesn't reach the input: neither its key map nor
        // the default one may replace 0x1234.
        GameInput.keyMap[0] = 0x1234;
        EXPECT_EQ(Cfg_Load(), 0) << c.name;
        // The whole block has to match the defaults, so data decoded before the failure was found
        // must not remain in Config.
        EXPECT_EQ(FirstDifference(BlockBytes(Config), DefaultBytes()), "same") << c.name;
        EXPECT_EQ(GameInput.keyMap[0], 0x1234) << c.name << ": the maps stay";
    }
}

TEST_F(SettingsFile, SaveAndLoadRoundTrip) {
    PutFile(Bytes(40000, 'x'));  // an older, longer file is replaced
    const Bytes block = PatternBytes(3);
    Cfg_FromBytes(block.data(), &Config);
    ASSERT_EQ(Cfg_Save(), 1);
    EXPECT_EQ(FirstDifference(StoredBlock(), block), "same");
    EXPECT_TRUE(Leftovers().empty());
    // Wiped so that the comparison below can only succeed with values that came from the file.
    memset(&Config, 0, sizeof Config);
    ASSERT_EQ(Cfg_Load(), 1);
    EXPECT_EQ(FirstDifference(BlockBytes(Config), block), "same");
}

TEST_F(SettingsFile, SaveFailsWithoutItsFolderAndLeavesNothing) {
    std::filesystem::remove_all(At("Save"));
    // The save reports failure with 0 and doesn't create the folder itself, as the next check
    // confirms.
    EXPECT_EQ(Cfg_Save(), 0);
    EXPECT_FALSE(std::filesystem::exists(At("Save")));
}

// Areas nothing reads, and the bytes of the font face behind its NUL, come
// back from a load and a save as the file had them.
TEST_F(SettingsFile, UnreadAreasStayByteForByte) {
    const Bytes block = PatternBytes(5);
    PutFile(IdentityFile(block));
    ASSERT_EQ(Cfg_Load(), 1);
    ASSERT_EQ(Cfg_Save(), 1);
    const Bytes stored = StoredBlock();
    EXPECT_EQ(FirstDifference(stored, block), "same");
    // The areas hold the pattern, not zero.
    EXPECT_NE(Bytes(stored.begin() + 0x2FC8, stored.begin() + 0x3348), Bytes(896, 0));
}

TEST_F(SettingsFile, LoadKeepsValuesInRange) {
    struct Case {
        const char* name;
        uint32_t offset;
        bool u16;
        int32_t stored;
        int32_t loaded;
    };
    // Two different rules apply. A key code above 255 is replaced by 0xFFFF, because the nearest
    // valid code would be some other key; the other checked values move to their nearest limit, so
    // 129 becomes 128 and -5 becomes 0. The last case has no rule and passes through.
    const Case cases[] = {
        {"key code 255", 0x20, true, 255, 255},
        {"key code 256", 0x22, true, 256, 0xFFFF},
        {"key code 0xFFFE", 0x24, true, 0xFFFE, 0xFFFF},
        {"no key", 0x26, true, 0xFFFF, 0xFFFF},
        {"a pad mask is not a key", 0x48 + 2 * 12, true, 0x1000, 0x1000},
        {"cursorType -1", 0x3414, false, -1, 0},
        {"cursorType 3", 0x3414, false, 3, 2},
        {"bgmVolume 129", 0x33D4, false, 129, 128},
        {"voiceVolume -5", 0x33D8, false, -5, 0},
        {"seVolume 100000", 0x33DC, false, 100000, 128},
        {"textSpeed 33", 0x33E0, false, 33, 32},
        {"autoSpeed -1", 0x33E4, false, -1, 0},
        {"menuFocus[0] 66", 0x3418, false, 66, 65},
        {"menuFocus[6] INT32_MIN", 0x3418 + 24, false, INT32_MIN, 0},
        {"slotListTop 100", 0x33C0, false, 100, 99},
        {"slotListTop -1", 0x33C0, false, -1, 0},
        {"triplet 0 red 17", 0x3348, false, 17, 16},
        {"triplet 8 blue -3", 0x3348 + 26 * 4, false, -3, 0},
        {"an option is not checked", 0x0C38, false, 12345, 12345},
    };
    for (const Case& c : cases) {
        // Starting from the defaults leaves one field off its rule, so any other byte that changes
        // is a side effect.
        Bytes block = DefaultBytes();
        if (c.u16)
            PutU16(&block, c.offset, uint16_t(c.stored));
        else
            PutI32(&block, c.offset, c.stored);
        PutFile(IdentityFile(block));
        ASSERT_EQ(Cfg_Load(), 1) << c.name;
        // Only the checked field may differ from what was stored. In the triplet cases this also
        // means that correcting a component doesn't recompute the stored name colours.
        Bytes expected = block;
        if (c.u16)
            PutU16(&expected, c.offset, uint16_t(c.loaded));
        else
            PutI32(&expected, c.offset, c.loaded);
        EXPECT_EQ(FirstDifference(BlockBytes(Config), expected), "same") << c.name;
    }
}

// A whole block of one hostile word repeated, every field at once: it
// loads, the values other code indexes with come within their rules, the
// input takes the key map, and a save and a load give the same block again.
TEST_F(SettingsFile, AWholeBlockOfHostileWordsLoadsWithinTheRules) {
    // As bytes, -1 is all FF, while INT32_MIN is 00 00 00 80 and so also puts zeros into the
    // 16-bit and byte fields. The two positive words go over the upper limits.
    for (const int32_t word : {-1, INT32_MIN, INT32_MAX, 1 << 30}) {
        SCOPED_TRACE(word);
        Bytes block(CFG_BLOCK_SIZE);
        // 13380 is a multiple of four, so 3345 words fill the block with no bytes left over.
        for (uint32_t at = 0; at + 4 <= CFG_BLOCK_SIZE; at += 4)
            PutI32(&block, at, word);
        PutFile(IdentityFile(block));
        ASSERT_EQ(Cfg_Load(), 1);
        const ConfigBlock& c = Config;
        for (const uint16_t key : c.keyMap)
            EXPECT_TRUE(key <= 255 || key == 0xFFFF) << key;
        // The input must hold the map after correction, not the raw words of the file.
        EXPECT_EQ(std::memcmp(GameInput.keyMap, c.keyMap, sizeof c.keyMap), 0);
        const size_t face = strnlen(c.fontFace, sizeof c.fontFace);
        // An ASSERT, because the next line reads fontFace as a C string and needs a NUL inside the
        // field.
        ASSERT_LT(face, sizeof c.fontFace);
        // Equal lengths mean that the face doesn't end in the first half of a two-byte character.
        EXPECT_EQ(Sjis_CompleteLength(c.fontFace), face);
        EXPECT_GE(c.cursorType, 0);
        EXPECT_LE(c.cursorType, 2);
        for (const int32_t v : {c.bgmVolume, c.voiceVolume, c.seVolume}) {
            EXPECT_GE(v, 0);
            EXPECT_LE(v, 128);
        }
        for (const int32_t v : {c.textSpeed, c.autoSpeed}) {
            EXPECT_GE(v, 0);
            EXPECT_LE(v, 32);
        }
        for (const int32_t v : c.menuFocus) {
            EXPECT_GE(v, 0);
            EXPECT_LE(v, 65);
        }
        EXPECT_GE(c.slotListTop, 0);
        EXPECT_LE(c.slotListTop, 99);
        for (const auto& triplet : c.colourTriplet) {
            for (const int32_t v : triplet) {
                EXPECT_GE(v, 0);
                EXPECT_LE(v, 16);
            }
        }
        // Taken after the corrections. Saving and loading again must reproduce it, so a corrected
        // value has to count as valid the next time.
        const Bytes loaded = BlockBytes(Config);
        ASSERT_EQ(Cfg_Save(), 1);
        ASSERT_EQ(Cfg_Load(), 1);
        EXPECT_EQ(FirstDifference(BlockBytes(Config), loaded), "same");
    }
}

TEST_F(SettingsFile, TheFontFaceEndsInsideItsField) {
    struct Case {
        const char* name;
        std::string face;  // 32 bytes
        std::string loaded;
    };
    const std::string a30(30, 'A');
    // The field holds 31 bytes and a NUL. In the last case the character takes bytes 29 and 30 and
    // the NUL byte 31, so it fits exactly and must not be cut.
    const Case cases[] = {
        {"32 bytes without NUL", std::string(32, 'A'), std::string(31, 'A')},
        // The lead byte at 30 would take the terminator as its second byte.
        {"a two-byte character across the end", a30 + "\x83\x53", a30},
        {"a two-byte character just inside", std::string(29, 'A') + "\x83\x53" + '\0',
         std::string(29, 'A') + "\x83\x53"},
    };
    for (const Case& c : cases) {
        // The memcpy below reads 32 bytes from the string, so a shorter face would be read past
        // its end.
        ASSERT_EQ(c.face.size(), 32u) << c.name;
        Bytes block = DefaultBytes();
        memcpy(block.data(), c.face.data(), 32);
        PutFile(IdentityFile(block));
        ASSERT_EQ(Cfg_Load(), 1) << c.name;
        EXPECT_EQ(std::string(Config.fontFace), c.loaded) << c.name;
    }
}

// -------------------------------------------------------------- the flags

TEST_F(SettingsFile, VisualFlagsLieInTwoRunsAndASetFlagIsSavedAtOnce) {
    struct Case {
        int32_t visual;
        uint32_t offset;
    };
    // The cases are the two ends of each run. Flag 592 lies at 0x70 + 592 * 4 = 0x09B0; the second
    // run starts again at 0x0D74 with flag 593, and 715 lies at 0x0D74 + 122 * 4 = 0x0F5C.
    const Case cases[] = {{0, 0x0070}, {592, 0x09B0}, {593, 0x0D74}, {715, 0x0F5C}};
    for (const Case& c : cases) {
        // Clears the flag set by the previous case, so the saved block differs from the defaults
        // in one word.
        Cfg_SetDefaults(&Config);
        std::filesystem::remove(FilePath());
        Adv_SetVisualSeen(c.visual, 1);
        EXPECT_EQ(Adv_IsVisualSeen(c.visual), 1) << c.visual;
        ASSERT_TRUE(FileExists()) << c.visual << ": saved at once";
        Bytes expected = DefaultBytes();
        PutI32(&expected, c.offset, 1);
        EXPECT_EQ(FirstDifference(StoredBlock(), expected), "same") << c.visual;
        // Clearing a flag does not save.
        std::filesystem::remove(FilePath());
        Adv_SetVisualSeen(c.visual, 0);
        EXPECT_EQ(Adv_IsVisualSeen(c.visual), 0) << c.visual;
        EXPECT_FALSE(FileExists()) << c.visual;
    }
    EXPECT_EQ(Adv_IsVisualSeen(592), 0);
    // Flags 592 and 593 are neighbours by number but not in the block, so a mistake in choosing
    // the run would show in the flags on either side.
    Adv_SetVisualSeen(593, 1);
    EXPECT_EQ(Adv_IsVisualSeen(592), 0);
    EXPECT_EQ(Adv_IsVisualSeen(594), 0);
}

TEST_F(SettingsFile, VisualFlagsOutOfRangeDoNothing) {
    Cfg_SetDefaults(&Config);
    // -1 and 716 lie just outside 0 to 715, and the two extremes would overflow if an index were
    // scaled or shifted before the range check.
    for (int32_t visual : {-1, 716, INT32_MIN, INT32_MAX}) {
        Adv_SetVisualSeen(visual, 1);
        EXPECT_EQ(Adv_IsVisualSeen(visual), 0) << visual;
    }
    // An ignored flag must not trigger the save that setting a valid one does.
    EXPECT_FALSE(FileExists());
    EXPECT_EQ(FirstDifference(BlockBytes(Config), DefaultBytes()), "same");
}

// ---------------------------------------------------------- name colours

class NameColours : public ::testing::Test {
protected:
    void SetUp() override { saved_ = Config; }
    void TearDown() override {
        // Puts back both globals that these tests change, the settings and the pixel layout.
        Config = saved_;
        UseLayout(false);
    }
    ConfigBlock saved_;
};

TEST_F(NameColours, AComponentOf15Gives240And16OrMoreGive255) {
    struct Case {
        bool is555;
        int32_t r, g, b;
        uint16_t pixel;
    };
    // A component is scaled by 16 and limited to 0 to 255. 15 gives 240, so 565 red is 30 << 11 =
    // 0xF000; 16 would give 256 and is held at 255, which is 31 << 11 = 0xF800. 40 is held there
    // too, and -1 gives 0.
    const Case cases[] = {
        {false, 15, 0, 0, 0xF000},  // 240
        {false, 16, 0, 0, 0xF800},  // 255
        {false, 40, 0, 0, 0xF800}, {false, -1, 0, 0, 0x0000}, {false, 0, 15, 0, 0x0780},
        {false, 0, 16, 0, 0x07E0}, {false, 0, 0, 15, 0x001E}, {false, 0, 0, 16, 0x001F},
        {true, 15, 0, 0, 0x7800},  {true, 16, 0, 0, 0x7C00},  {true, 0, 15, 0, 0x03C0},
        {true, 0, 16, 0, 0x03E0},  {true, 0, 0, 16, 0x001F},
    };
    for (const Case& c : cases) {
        UseLayout(c.is555);
        // Written straight into Config, past the range check of a load, so Cfg_BuildColours has to
        // limit the values itself.
        Config.colourTriplet[2][0] = c.r;
        Config.colourTriplet[2][1] = c.g;
        Config.colourTriplet[2][2] = c.b;
        Cfg_BuildColours(2);
        EXPECT_EQ(Config.nameColour[2], c.pixel)
            << (c.is555 ? "555 " : "565 ") << c.r << " " << c.g << " " << c.b;
    }
}

TEST_F(NameColours, TripletsColourTheirEntries) {
    UseLayout(false);
    Cfg_SetDefaults(&Config);
    const ConfigBlock before = Config;
    struct Case {
        int32_t triplet;
        int first, last;
    };
    // Triplets 0 to 6 have an entry each, 7 covers the twelve entries 7 to 18, and 8 has entry 19.
    // For the invalid triplets -1 and 9, first is greater than last, an empty range in which no
    // entry may change.
    const Case cases[] = {{0, 0, 0}, {6, 6, 6}, {7, 7, 18}, {8, 19, 19}, {-1, 1, 0}, {9, 1, 0}};
    for (const Case& c : cases) {
        Config = before;
        // Invalid numbers are still passed to the calls below, but must not be used here to index
        // the array.
        if (c.triplet >= 0 && c.triplet < 9) {
            // Full red gives 0xF800, which none of the default entries has, so every entry that
            // was recoloured can be told apart.
            Config.colourTriplet[c.triplet][0] = 16;
            Config.colourTriplet[c.triplet][1] = 0;
            Config.colourTriplet[c.triplet][2] = 0;
        }
        Cfg_BuildColours(c.triplet);
        for (int e = 0; e < 20; ++e) {
            const bool coloured = e >= c.first && e <= c.last;
            EXPECT_EQ(Config.nameColour[e], coloured ? 0xF800 : before.nameColour[e])
                << "triplet " << c.triplet << " entry " << e;
        }
        // Back to the default: the triplet and its colours.
        Cfg_SetDefaultColour(c.triplet);
        // Comparing the whole block shows that the triplet and its pixels are restored together,
        // and that an invalid number changes nothing.
        EXPECT_EQ(FirstDifference(BlockBytes(Config), BlockBytes(before)), "same")
            << "triplet " << c.triplet;
    }
}

}  // namespace
