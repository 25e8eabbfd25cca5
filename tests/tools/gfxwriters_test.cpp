// The picture fixture writers and their text forms: the bytes they write,
// read back by the host's BMP reader where it is a picture, and the errors
// with their line numbers. The text lines draw with the glyph service on
// IPAGothic (fonts-ipafont-gothic, installed by scripts/setup).
#include "tools/fixtures/gfxwriters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/host_bmp.h"
#include "platform/host/host_glyph.h"

namespace {

// Joins the bytes low byte first, whatever the host's own byte order. Each byte is widened to
// uint32_t before its shift, since a top byte of 0x80 or more shifted by 24 as a plain int would
// run into the sign bit. The vector must reach to at + 3, as nothing here checks it.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}
// Returns 32 bits although it reads two bytes, so that comparing it with the uint32_t fields of
// the tables mixes no signedness.
uint32_t U16(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8;
}

// Gives the pixels as 0xRRGGBB, top row first, so pixel (x, y) is px[y * w + x]. A failed decode
// is recorded but does not stop the caller, which has to check the size before it indexes.
std::vector<uint32_t> Decode(const std::vector<uint8_t>& bmp, int32_t* w, int32_t* h) {
    std::vector<uint32_t> px;
    std::string error;
    EXPECT_EQ(Host_DecodeBmp(bmp.data(), bmp.size(), w, h, &px, &error), 1) << error;
    return px;
}

// The message font's default face name (a Shift-JIS literal).
const char* const kDefaultFace = "ＭＳ ゴシック";

TEST(BmpSpec, TheHeaderSaysWhatTheLinesAsk) {
    // Each row adds its lines to one common drawing. The height is signed because a top-down file
    // stores it negative, and colours is the palette count, 0 where pixels hold their colour
    // directly. The 565 row expects compression 3 without asking for bitfields: an uncompressed
    // 16-bit BMP means 555, so 565 has to bring its masks.
    struct Case {
        const char* lines;
        uint32_t headerSize, bits, compression;
        int32_t height;
        uint32_t colours;
    } cases[] = {
        {"depth 24", 40, 24, 0, 3, 0},
        {"depth 8", 40, 8, 0, 3, 2},
        {"depth 8\nrle", 40, 8, 1, 3, 2},
        {"depth 4\nrle", 40, 4, 2, 3, 2},
        {"depth 4\ntopdown", 40, 4, 0, -3, 2},
        {"depth 16", 40, 16, 0, 3, 0},
        {"depth 16\nbitfields", 40, 16, 3, 3, 0},
        {"depth 16\nformat 565\nheader 124", 124, 16, 3, 3, 0},
        {"depth 32\nbitfields\nheader 108", 108, 32, 3, 3, 0},
        {"depth 1\nheader 124\n# white and red do not fit\nrect 0 0 5 3 0 0 0", 124, 1, 0, 3, 1},
    };
    for (const Case& c : cases) {
        // White covers the whole picture before the red bar, so two colours remain and the palette
        // rows expect 2. The row's lines come last, which lets the depth 1 row paint everything
        // black and end with a single colour.
        const std::string text = std::string("size 5 3\nrect 0 0 5 3 255 255 255\n") +
                                 "rect 1 1 2 1 255 0 0  # a red bar\n" + c.lines + "\n";
        std::vector<uint8_t> b;
        std::string error;
        // An assertion, as the header reads below index into b, which a failed call leaves empty.
        ASSERT_EQ(Fixture_BmpFromText(text, &b, &error), 1) << c.lines << ": " << error;
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(U32(b, 2), b.size()) << c.lines;
        EXPECT_EQ(U32(b, 14), c.headerSize) << c.lines;
        // The cast brings back the sign: the top-down row stores 0xFFFFFFFD, which is -3.
        EXPECT_EQ(int32_t(U32(b, 22)), c.height) << c.lines;
        EXPECT_EQ(U16(b, 28), c.bits) << c.lines;
        EXPECT_EQ(U32(b, 30), c.compression) << c.lines;
        EXPECT_EQ(U32(b, 46), c.colours) << c.lines;
        int32_t w = 0, h = 0;
        const std::vector<uint32_t> px = Decode(b, &w, &h);
        ASSERT_EQ(w, 5);
        // Holds for the top-down row too: the reader turns the stored -3 into a height of 3.
        ASSERT_EQ(h, 3);
        if (c.bits == 1)
            continue;  // all black
        // What a 16-bit file keeps of each channel; the reader widens the
        // bits back as it likes.
        const uint32_t kept = c.bits == 16 ? 0xF8F8F8 : 0xFFFFFF;
        // The mask 0xF8 keeps the top five bits of a channel, which 555 and 565 both store; the
        // sixth green bit of 565 is left out of the comparison.
        EXPECT_EQ(px[0] & kept, kept) << c.lines;
        // The picture is 5 wide, so index 6 is column 1 of row 1, where the bar starts. Index 7 is
        // its second pixel and index 8 the white one just after it.
        EXPECT_EQ(px[6] & kept, 0xFF0000u & kept) << c.lines;
        EXPECT_EQ(px[7] & kept, 0xFF0000u & kept) << c.lines;
        EXPECT_EQ(px[8] & kept, kept) << c.lines;
    }
}

TEST(BmpSpec, GradientsCheckersAndPixels) {
    std::vector<uint8_t> b;
    std::string error;
    // Later lines draw over earlier ones: the checker, with cells of 1 pixel, replaces the
    // gradient in columns 0 and 1 of row 1, and the pixel line replaces its column 4.
    ASSERT_EQ(Fixture_BmpFromText("size 5 2\n"
                                  "gradient horizontal 0 0 0 200 100 40\n"
                                  "checker 1 255 255 255 0 0 0 0 1 2 1\n"
                                  "pixel 4 1 1 2 3\n",
                                  &b, &error),
              1)
        << error;
    int32_t w = 0, h = 0;
    const std::vector<uint32_t> px = Decode(b, &w, &h);
    // Column x of 5: x / 4 of the way, truncated.
    EXPECT_EQ(px[0], 0x000000u);
    // A quarter of the way to 200, 100, 40 is 50, 25, 10, or 0x32, 0x19, 0x0A.
    EXPECT_EQ(px[1], 0x32190Au);
    EXPECT_EQ(px[2], 0x643214u);
    EXPECT_EQ(px[4], 0xC86428u);
    EXPECT_EQ(px[5], 0xFFFFFFu);  // the checker's first colour at its top-left
    EXPECT_EQ(px[6], 0x000000u);
    EXPECT_EQ(px[7], 0x643214u);  // outside the checker's rectangle
    EXPECT_EQ(px[9], 0x010203u);
}

TEST(BmpSpec, ErrorsNameTheirLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"depth 8\n", "line 1: the first line must be size W H"},
        {"size 0 4\n", "line 1: 0 is outside 1 to 32767"},
        {"size 2 2\n\n# comment\nfill 1 2\n", "line 4: fill takes 3 arguments"},
        {"size 2 2\nfill 1 2 256\n", "line 2: 256 is outside 0 to 255"},
        {"size 2 2\nfill 1 2 x\n", "line 2: 'x' is not a number"},
        {"size 2 2\nsparkle\n", "line 2: unknown line 'sparkle'"},
        {"size 2 2\nsize 3 3\n", "line 2: size is given twice"},
        {"size 2 2\ngradient radial 0 0 0 1 1 1\n",
         "line 2: a picture's gradient is horizontal or vertical"},
        {"size 2 2\nformat 444\n", "line 2: format is 555 or 565"},
        {"size 3 1\ndepth 1\npixel 1 0 255 0 0\npixel 2 0 0 255 0\n",
         "3 colours do not fit depth 1"},
        {"size 2 2\ndepth 24\nrle\n", "run-length packing needs depth 4 or 8"},
        {"size 2 2\ndepth 8\nrle\ntopdown\n", "run-length files are stored bottom-up"},
        {"size 2 2\ndepth 12\n", "depth must be 1, 4, 8, 16, 24 or 32"},
        {"size 2 2\nheader 56\n", "the header must have 40, 108 or 124 bytes"},
        {"", "no size line"},
        // The text lines.
        {"size 8 8\ntext 0 0 12 255 255 255 Word", "line 2: a text in double quotes is expected"},
        {"size 8 8\ntext 0 0 12 255 255 255 Arial \"A\"\n",
         "line 2: a text in double quotes is expected"},
        {"size 8 8\ntext 0 0 12 255 255 255 \"A", "line 2: the text is not closed"},
        {"size 8 8\ntext 0 0 12 255 255 255 \"A\"B", "line 2: a blank is expected after the text"},
        {"size 8 8\ntext 0 0 12 255 255 \"A\"\n", "line 2: text takes 7 to 8 arguments"},
        {"size 8 8\ntext 0 0 12 255 255 255 \"F\" \"A\" \"B\"",
         "line 2: text takes 7 to 8 arguments"},
        {"size 8 8\ntext 0 0 0 255 255 255 \"A\"\n", "line 2: 0 is outside 1 to 1024"},
        {"size 8 8\ntext 0 0 1025 255 255 255 \"A\"\n", "line 2: 1025 is outside 1 to 1024"},
        {"size 8 8\ntext 0 0 12 255 256 255 \"A\"\n", "line 2: 256 is outside 0 to 255"},
        {"size 8 8\ntext 0 0 12 255 255 255 \"A\\nB\"", "line 2: the text has a control character"},
        {"size 8 8\ntext 0 0 12 255 255 255 \"\xF0\x9F\x98\x80\"",
         "line 2: the text has a character that Shift-JIS does not have"},
        // A user-defined character of Shift-JIS (U+E000): no font has it.
        {"size 8 8\ntext 0 0 12 255 255 255 \"A\\xF0\\x40\"",
         "line 2: no font draws '\xEE\x80\x80'"},
    };
    for (const Case& c : cases) {
        // Starts with one byte in it, so the empty check below proves that a failed call clears
        // the output.
        std::vector<uint8_t> b = {1};
        std::string error;
        EXPECT_EQ(Fixture_BmpFromText(c.text, &b, &error, kDefaultFace), 0) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_TRUE(b.empty());
    }
}

// The pixels of the picture of a text form given as a Shift-JIS literal
// (the form itself is UTF-8).
std::vector<uint32_t> TextPicture(const char* sjisText, int32_t* w, int32_t* h,
                                  const char* face = kDefaultFace) {
    std::vector<uint8_t> b;
    std::string error;
    // The whole form is converted, not just the quoted part, because a face name in it is a
    // Shift-JIS literal as well.
    const std::string text = Host_SjisToUtf8(sjisText);
    EXPECT_EQ(Fixture_BmpFromText(text, &b, &error, face), 1) << text << ": " << error;
    // After a failure w and h keep the caller's values, and the empty result makes the caller's
    // size check fail before it indexes.
    return b.empty() ? std::vector<uint32_t>() : Decode(b, w, h);
}

// One character's coverage from the glyph service, at the weight of the
// message glyphs and the face's own width.
struct Coverage {
    HostTextMetrics tm = {};
    HostGlyphMetrics gm = {};
    // One byte per pixel with levels 0 to 64, top row first, each row padded to a multiple of 4
    // bytes.
    std::vector<uint8_t> bits;
    // Column and row count from the top left of the glyph's box. Outside the box the coverage is
    // 0, so a caller may ask for every pixel of a picture.
    uint32_t At(int32_t c, int32_t r) const {
        if (c < 0 || r < 0 || c >= gm.blackBoxX || r >= gm.blackBoxY)
            return 0;
        // The padded row length: a box 13 wide has rows of 16 bytes, so column 2 of row 1 is byte
        // 18.
        return bits[size_t(r) * size_t((gm.blackBoxX + 3) & ~3) + size_t(c)];
    }
};
// Takes the first character of a Shift-JIS string, which has to be ASCII or a two-byte character.
Coverage GlyphOf(const char* sjis, int32_t height) {
    Coverage cov;
    HostFont* font = Host_CreateFont(kDefaultFace, height, 0, 900);
    EXPECT_TRUE(font);
    Host_GetTextMetrics(font, &cov.tm);
    // Read as unsigned bytes: where char is signed, a lead byte would be negative and fail the
    // test against 0x80.
    const auto* s = reinterpret_cast<const uint8_t*>(sjis);
    // A two-byte character puts its lead byte on top: "あ" is 82 A0 and gives 0x82A0, while "A"
    // gives 0x41.
    const uint32_t code = s[0] >= 0x80 ? uint32_t(s[0]) << 8 | s[1] : s[0];
    // The first call passes no buffer and asks for the size; the second fills a buffer of that
    // size. A negative size is raised to 0 before the cast, which would otherwise make it a huge
    // length.
    const int32_t size = Host_GetGlyphGray8(font, code, &cov.gm, nullptr, 0);
    cov.bits.assign(size_t(std::max(size, 0)), 0);
    Host_GetGlyphGray8(font, code, &cov.gm, cov.bits.data(), uint32_t(cov.bits.size()));
    Host_DeleteFont(font);
    return cov;
}

// A character over a background: every pixel is the glyph service's
// coverage v of 64 blending the colour over the background, rounded, with
// the glyph's box at its origin from the cell's top left; nothing outside
// the box changes.
TEST(BmpText, ACharacterIsItsCoverageBlendedOverThePicture) {
    // Must use the face and height of the text line below, or the two glyphs would differ.
    const Coverage cov = GlyphOf("あ", 24);
    ASSERT_GT(cov.gm.blackBoxX, 0);
    int32_t w = 0, h = 0;
    const std::vector<uint32_t> px =
        TextPicture("size 40 40\nfill 200 0 0\ntext 5 3 24 0 0 255 \"あ\"\n", &w, &h);
    ASSERT_EQ(px.size(), 1600u);
    // originY counts upwards from the baseline, which lies the ascent below the cell's top. With
    // an ascent of 21 and an originY of 19, the box would start at row 3 + 21 - 19 = 5.
    const int32_t left = 5 + cov.gm.originX, top = 3 + cov.tm.ascent - cov.gm.originY;
    // These counts show that the comparison met real edges and solid strokes; coverage of 0
    // everywhere would match a picture without text.
    int partial = 0, full = 0;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t v = cov.At(x - left, y - top);
            // The background has no blue and the text no red, so each channel shows one side of
            // the blend. Adding 32, half of 64, rounds: v = 32 gives red 6432 / 64 = 100 and blue
            // 8192 / 64 = 128.
            const uint32_t want = ((200 * (64 - v) + 32) / 64) << 16 | (255 * v + 32) / 64;
            ASSERT_EQ(px[size_t(y) * w + x], want) << x << "," << y << " coverage " << v;
            partial += v > 0 && v < 64;
            full += v == 64;
        }
    }
    // Antialiased: the edges take the levels between.
    EXPECT_GT(partial, 20);
    EXPECT_GT(full, 20);
}

// The characters follow each other by their advances, a blank among them;
// the face named on the line and the writer's text face are one; a '#'
// inside the text is a character, outside it a comment; the text is cut to
// the picture.
TEST(BmpText, TheLineRunsByTheAdvances) {
    // The distance from the first A to the second in "A A": the letter's advance plus the blank's.
    const int32_t step = GlyphOf("A", 16).gm.cellIncX + GlyphOf(" ", 16).gm.cellIncX;
    ASSERT_GT(step, 8);
    int32_t w = 0, h = 0;
    const std::vector<uint32_t> one =
        TextPicture("size 64 20\ntext 2 0 16 255 255 255 \"A\"\n", &w, &h);
    // The writer's face is empty here, so the face has to come from the line itself.
    const std::vector<uint32_t> two = TextPicture(
        "size 64 20\ntext 2 0 16 255 255 255 \"ＭＳ ゴシック\" \"A A\"  # two\n", &w, &h, "");
    ASSERT_EQ(one.size(), 64u * 20u);
    ASSERT_EQ(two.size(), one.size());
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t first = one[size_t(y) * w + x];
            // The second A is the first moved right by step. Left of step there is no source
            // pixel, and the index would reach into the row above.
            const uint32_t second = x >= step ? one[size_t(y) * w + x - step] : 0;
            // White on black leaves grey levels, so the larger value is the letter's pixel where
            // the other picture is black.
            ASSERT_EQ(two[size_t(y) * w + x], std::max(first, second)) << x << "," << y;
        }
    }
    const std::vector<uint32_t> hash =
        TextPicture("size 16 16\ntext 0 0 16 255 255 255 \"#\"\n", &w, &h);
    EXPECT_TRUE(std::any_of(hash.begin(), hash.end(), [](uint32_t c) { return c != 0; }));
    // The first text starts left of and above the picture, the second lies wholly below its 8 rows
    // and has its own colour, so that a stray pixel of it could be told apart.
    const std::vector<uint32_t> cut = TextPicture(
        "size 8 8\ntext -6 -4 16 255 255 255 \"AB\"\ntext 0 20 16 9 9 9 \"A\"\n", &w, &h);
    EXPECT_EQ(cut.size(), 64u);
    EXPECT_EQ(std::count(cut.begin(), cut.end(), 0x090909u), 0);
}

TEST(FilSpec, MasksByteForByte) {
    // A mask has no header, just one byte per pixel, row by row. The rectangle of width 5 from
    // column 1 is cut at the right edge, and a gradient without values runs from 0 to 32. In the
    // radial row the corners lie 1.414 from the centre and get 32; the edge middles lie 1 away and
    // get 32 / 1.414 = 22.6, cut to 22.
    struct Case {
        const char* text;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"size 3 2\n", {0, 0, 0, 0, 0, 0}},
        {"size 3 2\nfill 32\nrect 1 0 5 1 7\n", {32, 7, 7, 32, 32, 32}},
        {"size 5 1\ngradient horizontal\n", {0, 8, 16, 24, 32}},
        {"size 1 3\ngradient vertical 32 0\n", {32, 16, 0}},
        {"size 3 3\ngradient radial 0 32\n", {32, 22, 32, 22, 0, 22, 32, 22, 32}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> b;
        std::string error;
        ASSERT_EQ(Fixture_FilFromText(c.text, &b, &error), 1) << c.text << error;
        EXPECT_EQ(b, c.bytes) << c.text;
    }
    std::vector<uint8_t> b;
    std::string error;
    EXPECT_EQ(Fixture_FilFromText("size 2 2\ngradient sideways\n", &b, &error), 0);
    EXPECT_EQ(error, "line 2: a mask's gradient is horizontal, vertical or radial");
    // A single value is refused: the start and end are given together or not at all.
    EXPECT_EQ(Fixture_FilFromText("size 2 2\ngradient horizontal 4\n", &b, &error), 0);
    EXPECT_EQ(error, "line 2: gradient takes a direction and optionally V0 V1");
}

TEST(AniSpec, TheFileLayout) {
    std::vector<uint8_t> b;
    std::string error;
    ASSERT_EQ(Fixture_AniFromText("sheet Sheet.bmp\n"
                                  "cell 1 2 3 4 -5 6\n"
                                  "anim 0/2 7/0\n"
                                  "anim\n",
                                  &b, &error),
              1)
        << error;
    // A 48-byte head, 28 bytes for the cell, then for each animation a 4-byte frame count and 8
    // bytes per frame: 4 + 16 for the first, 4 for the empty one.
    ASSERT_EQ(b.size(), 48u + 28u + 4u + 16u + 4u);
    // The length is given so that the zero byte takes part in the comparison; without it the
    // string would end after three characters.
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), std::string("ANI\0", 4));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[8])), "Sheet.bmp");
    // The name field runs from byte 8 to 39. Its last byte stays zero, which leaves 31 for the
    // name; the 32-byte name in the table below is one too long.
    EXPECT_EQ(b[39], 0);
    EXPECT_EQ(U32(b, 40), 1u);
    EXPECT_EQ(U32(b, 44), 2u);
    EXPECT_EQ(U32(b, 48), 1u);
    // The cell starts at 48 with four bytes per value, so its fifth value is at 48 + 16 and keeps
    // its sign.
    EXPECT_EQ(int32_t(U32(b, 64)), -5);
    EXPECT_EQ(U32(b, 76), 2u);  // frames of the first animation
    EXPECT_EQ(U32(b, 80), 0u);
    EXPECT_EQ(U32(b, 84), 2u);
    EXPECT_EQ(U32(b, 88), 7u);
    // A frame of 0 ticks is accepted and written as given.
    EXPECT_EQ(U32(b, 92), 0u);
    EXPECT_EQ(U32(b, 96), 0u);  // the second has none

    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"cell 0 0 1 1 0 0\n", "no sheet line"},
        {"sheet a.bmp\nanim 1-2\n", "line 2: '1-2' is not CELL/TICKS"},
        {"sheet a.bmp\nanim 1/\n", "line 2: '1/' is not CELL/TICKS"},
        {"sheet a.bmp\ncell 1 2 3\n", "line 2: cell takes 6 arguments"},
        {"sheet 0123456789012345678901234567.bmp\n",
         "line 1: the sheet's name has more than 31 bytes"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Fixture_AniFromText(c.text, &b, &error), 0) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

}  // namespace
