// The map file writer and its text form: the head at its byte offsets, the
// run-length coded streams, the lines that write damaged files, and the
// errors with their line numbers. The bytes are checked against the file
// layout itself, not through the program's reader.
#include "tools/fixtures/mapwriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Reads four bytes, lowest first. Each byte is widened to uint32_t before its shift, since a byte
// of 0x80 or more shifted by 24 as an int would reach the sign bit. The caller makes sure that at
// + 3 lies inside the vector.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

// The check is EXPECT_EQ because gtest's fatal ASSERT macros need a function that returns void.
// After a failed parse the test therefore goes on with whatever is in out.
std::vector<uint8_t> FromText(const std::string& text) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_EQ(Fixture_MapFromText(text, &out, &error), 1) << error;
    return out;
}

TEST(MapWriter, TheHeadHoldsEachFieldAtItsOffset) {
    const std::vector<uint8_t> b = FromText(
        "chipimage Bmp\\Chip.bmp\n"
        "sprite Bmp\\Map.spr\n"
        "size 1280 -480\n"
        "area 7 1 2 3 4\n"
        "clip 0 -5 6 7 0x10\n"
        "entry 15 99 -1\n"
        "entry 0 160 400\n"
        "chips 4\n");
    ASSERT_GE(b.size(), size_t(FIXTURE_MAP_HEAD));
    // The magic takes nine bytes: eight characters and the zero that ends them. The explicit
    // length of 9 brings that zero into the comparison.
    EXPECT_EQ(std::string(b.begin(), b.begin() + 9), std::string("MapVer01", 9));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[9])), "Bmp\\Chip.bmp");
    // The first path field is 260 bytes wide, from 9 to 268, so this is its last byte. The second
    // one starts at 269 and ends before 529.
    EXPECT_EQ(b[9 + 259], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[269])), "Bmp\\Map.spr");
    EXPECT_EQ(U32(b, 529), 1280u);
    EXPECT_EQ(int32_t(U32(b, 533)), -480);
    // Areas take 16 bytes each from 537, so area 7 starts at 649 and its fourth value lies 12
    // bytes further. Eight of them end at 665, where the clips begin.
    EXPECT_EQ(U32(b, 537 + 7 * 16), 1u);
    EXPECT_EQ(U32(b, 537 + 7 * 16 + 12), 4u);
    EXPECT_EQ(int32_t(U32(b, 665)), -5);
    EXPECT_EQ(U32(b, 665 + 12), 16u);
    EXPECT_EQ(U32(b, 793), 160u);
    EXPECT_EQ(U32(b, 797), 400u);
    // Entries are pairs of 4 bytes from 793, so entry 15 lies at 913 and the sixteen end at 921.
    // The text gives 15 before 0: the number picks the place, not the order of the lines.
    EXPECT_EQ(U32(b, 793 + 15 * 8), 99u);
    EXPECT_EQ(int32_t(U32(b, 797 + 15 * 8)), -1);
    for (size_t i = 921; i < 3129; ++i)
        ASSERT_EQ(b[i], 0) << i;
    // The streams follow the head: chips (4, end), attribute 1 (end),
    // attribute 2 (end).
    EXPECT_EQ(U32(b, 3129), 3149u);
    // Five offsets of 4 bytes fill 3129 to 3148. The chips 4 and 0xFFFF take four bytes from 3149,
    // so both the second and the third offset are 3153; each attribute stream is one end byte,
    // which gives 3154 and 3155.
    EXPECT_EQ(U32(b, 3133), 3153u);
    EXPECT_EQ(U32(b, 3137), 3153u);
    EXPECT_EQ(U32(b, 3141), 3154u);
    EXPECT_EQ(U32(b, 3145), 3155u);
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 3149, b.end()),
              (std::vector<uint8_t>{4, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(MapWriter, StreamsCodeEqualNeighboursAsRuns) {
    struct Case {
        const char* what;
        std::vector<uint16_t> chips;
        std::vector<uint8_t> bytes;
    };
    // A run is the value twice and then the full count: 5 5 5 becomes 5, 5, 3. A single chip
    // stands alone, and 0xFFFF ends the stream, so it cannot be a chip number.
    const Case chipCases[] = {
        {"nothing", {}, {0xFF, 0xFF}},
        {"a run, then one chip", {5, 5, 5, 7}, {5, 0, 5, 0, 3, 0, 7, 0, 0xFF, 0xFF}},
        {"two equal chips are a run", {9, 9}, {9, 0, 9, 0, 2, 0, 0xFF, 0xFF}},
        {"chip numbers above 255", {0x1234}, {0x34, 0x12, 0xFF, 0xFF}},
    };
    for (const Case& c : chipCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Fixture_MapChipStream(c.chips), c.bytes);
    }
    // Attribute values are one byte, but the count of a run still takes two: 1 1 becomes 1, 1, 2,
    // 0. Here 0xFF is the end mark.
    EXPECT_EQ(Fixture_MapAttrStream({1, 1, 9}), (std::vector<uint8_t>{1, 1, 2, 0, 9, 0xFF}));
    EXPECT_EQ(Fixture_MapAttrStream({}), (std::vector<uint8_t>{0xFF}));

    // A run longer than a count holds is split; what is left over after
    // the split is a run again or one value.
    const std::vector<uint8_t> split = Fixture_MapChipStream(std::vector<uint16_t>(65536 + 2, 3));
    // 65538 chips are a full run of 65535 and a rest of three, which is long enough to be coded as
    // a second run.
    EXPECT_EQ(split, (std::vector<uint8_t>{3, 0, 3, 0, 0xFF, 0xFF, 3, 0, 3, 0, 3, 0, 0xFF, 0xFF}));
    // 65536 values leave a rest of one behind the full run, so the last 6 stands without a count.
    const std::vector<uint8_t> one = Fixture_MapAttrStream(std::vector<uint8_t>(65536, 6));
    EXPECT_EQ(one, (std::vector<uint8_t>{6, 6, 0xFF, 0xFF, 6, 0xFF}));
}

TEST(MapWriter, TheTextAppendsValuesInGridOrder) {
    FixtureMap m;
    std::string error;
    // "2*3" is the value 2 three times, and "4*0" adds nothing. A second chips line continues the
    // first, so a grid can be written over several lines.
    ASSERT_EQ(Fixture_MapParse("chips 1 2*3 0x10\nchips 4*0 5\nattr1 7*2\nattr2 254\n", &m, &error),
              1)
        << error;
    EXPECT_EQ(m.chips, (std::vector<uint16_t>{1, 2, 2, 2, 16, 5}));
    EXPECT_EQ(m.attr1, (std::vector<uint8_t>{7, 7}));
    EXPECT_EQ(m.attr2, (std::vector<uint8_t>{254}));
}

TEST(MapWriter, LinesForDamagedFilesReplaceWhatTheyName) {
    // Streams given this way are written as they stand: attr1stream gets no end mark and the empty
    // attr2stream writes no byte. The offsets line wins over the computed positions, even where it
    // points outside the file.
    const std::vector<uint8_t> b = FromText(
        "magic MapVer02\n"
        "size 16 16\n"
        "chipstream 5 5 0xFFFF\n"
        "attr1stream 1 2\n"
        "attr2stream\n"
        "offsets 1 2 3 4 0xFFFFFFFF\n");
    EXPECT_EQ(std::string(b.begin(), b.begin() + 9), std::string("MapVer02", 9));
    EXPECT_EQ(U32(b, 3129), 1u);
    EXPECT_EQ(U32(b, 3145), 0xFFFFFFFFu);
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 3149, b.end()),
              (std::vector<uint8_t>{5, 0, 5, 0, 0xFF, 0xFF, 1, 2}));
    // A magic shorter than its field is padded with zeros, so the fields behind it keep their
    // offsets.
    const std::vector<uint8_t> shortMagic = FromText("magic Map\nsize 16 16\n");
    EXPECT_EQ(std::string(shortMagic.begin(), shortMagic.begin() + 9),
              std::string("Map\0\0\0\0\0\0", 9));
    EXPECT_EQ(FromText("size 16 16\ntruncate 100\n").size(), 100u);
    // truncate can shorten a file but not lengthen it. The full size is the head of 3149 bytes,
    // two bytes for the empty chip stream and one for each attribute stream.
    EXPECT_EQ(FromText("size 16 16\ntruncate 99999\n").size(), 3149u + 4);
}

TEST(MapWriter, BadLinesAreNamedWithTheirNumber) {
    struct Case {
        const char* text;
        const char* error;  // the start of the message
    };
    const Case cases[] = {
        {"size 1\n", "line 1: size takes 2 arguments"},
        {"# comment\n\nsize 1 x\n", "line 3:"},
        {"area 8 0 0 1 1\n", "line 1:"},
        {"clip 0 0 0 1\n", "line 1: clip takes 5 arguments"},
        {"entry 16 0 0\n", "line 1:"},
        {"chips 65535\n", "line 1:"},
        {"chips 1*x\n", "line 1:"},
        {"attr1 255\n", "line 1:"},
        {"chipstream 65536\n", "line 1:"},
        {"offsets 1 2 3 4\n", "line 1: offsets takes 5 arguments"},
        {"chipimage\n", "line 1: chipimage takes 1 argument"},
        {"size 16 16\nlayers 2\n", "line 2: unknown line 'layers'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<uint8_t> out = {42};
        std::string error;
        EXPECT_EQ(Fixture_MapFromText(c.text, &out, &error), 0);
        // rfind with position 0 can match just at the start, so this tests a prefix and leaves the
        // rest of the message free.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_EQ(out, std::vector<uint8_t>{42});  // untouched
    }
}

}  // namespace
