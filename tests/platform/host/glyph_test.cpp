// The glyph service on IPAGothic (fonts-ipafont-gothic, installed by
// scripts/setup): the face the default name finds, the size rule, the
// coverage scale, characters without pixels, the emboldening of a regular
// face and the fallback to a font that has the character.
#include "platform/host/host_glyph.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The message font's default face name, "ＭＳ ゴシック" (a Shift-JIS literal).
const char* const kDefaultFace = "ＭＳ ゴシック";

// The smart pointer calls this only for a non-null font, so a failed creation held in a FontPtr
// never reaches Host_DeleteFont.
struct FontDeleter {
    void operator()(HostFont* f) const { Host_DeleteFont(f); }
};
using FontPtr = std::unique_ptr<HostFont, FontDeleter>;

FontPtr Font(const char* face, int32_t height, int32_t width, int32_t weight = 900) {
    return FontPtr(Host_CreateFont(face, height, width, weight));
}

// Packs the first character of a Shift-JIS literal into the code the service takes, lead byte
// high: "愛" is 0x88 0xA4 and gives 0x88A4, while "W" has a terminator as its second byte and gives
// 0x57. Reading through unsigned bytes keeps values from 0x80 up from being sign-extended.
uint32_t Code(const char* sjis) {
    const auto* b = reinterpret_cast<const uint8_t*>(sjis);
    return b[1] ? uint32_t(b[0]) << 8 | b[1] : b[0];
}

// The file name of a path after its links are followed.
std::string RealName(const std::string& path) {
    // With a null buffer realpath allocates its result, which is freed below; if it fails, the
    // path is used as given and free gets a null pointer, which does nothing.
    char* real = realpath(path.c_str(), nullptr);
    std::string name = real ? real : path;
    free(real);
    // Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole name is kept.
    return name.substr(name.rfind('/') + 1);
}

struct Glyph {
    int32_t size = 0;
    HostGlyphMetrics gm = {};
    std::vector<uint8_t> bits;
};

// Asks for the size with no buffer first, then fetches the bitmap into a buffer of exactly that
// size. A size of 0 or below leaves bits empty, so callers check size before they index.
Glyph Render(HostFont* font, uint32_t code) {
    Glyph g;
    g.size = Host_GetGlyphGray8(font, code, &g.gm, nullptr, 0);
    if (g.size > 0) {
        // The filler 0xEE is above 64, the highest coverage, so a byte the service leaves
        // unwritten fails the range check of the coverage test.
        g.bits.assign(size_t(g.size), 0xEE);
        EXPECT_EQ(Host_GetGlyphGray8(font, code, &g.gm, g.bits.data(), uint32_t(g.size)), g.size);
    }
    return g;
}

class HostGlyph : public ::testing::Test {
protected:
    void SetUp() override {
        font_ = Font(kDefaultFace, 24, 8);
        ASSERT_NE(font_, nullptr);
        // The pixel numbers in these tests hold for this font only. A failed assertion in SetUp
        // keeps the test body from running, so a missing font shows up as this message and not as
        // wrong metrics.
        ASSERT_EQ(RealName(Host_GlyphFontFile(font_.get(), Code("愛"))), "ipag.ttf")
            << "IPAGothic is missing: install fonts-ipafont-gothic (scripts/setup)";
    }
    FontPtr font_;
};

}  // namespace

TEST_F(HostGlyph, DefaultFaceAtMessageSizeIsSetAsTheWindowSystemReadsIt) {
    HostTextMetrics tm;
    ASSERT_EQ(Host_GetTextMetrics(font_.get(), &tm), 1);
    // Height 24 over IPAGothic's Windows ascent and descent, width 8 over its
    // average width: 22.31 by 16 pixels per em.
    EXPECT_NEAR(tm.ppemY64 / 64.0, 22.31, 0.01);
    EXPECT_EQ(tm.ppemX64, 16 * 64);
    EXPECT_EQ(tm.ascent, 20);
    EXPECT_EQ(tm.height, 24);
    EXPECT_EQ(tm.aveCharWidth, 8);
    // Font asks for weight 900 by default, yet the metrics give the regular face's own 400.
    EXPECT_EQ(tm.weight, 400);
    // The small labels' size: height 18, width 5.
    FontPtr small = Font(kDefaultFace, 18, 5);
    ASSERT_EQ(Host_GetTextMetrics(small.get(), &tm), 1);
    // The same ratio as above: a width of 8 gives 16 pixels per em, so 5 gives 10.
    EXPECT_EQ(tm.ppemX64, 10 * 64);
    EXPECT_EQ(tm.height, 18);
}

TEST_F(HostGlyph, CoverageReaches64AndNeverPassesIt) {
    // The highest value over all the characters; without it, bitmaps that are blank or too faint
    // would pass the upper limit alone.
    int32_t most = 0;
    for (const char* ch : {"愛", "■", "漢", "あ", "W", "。"}) {
        const Glyph g = Render(font_.get(), Code(ch));
        ASSERT_GT(g.size, 0) << ch;
        // Rows are padded to a multiple of four bytes: a box 13 wide takes 16 bytes a row, one 16
        // wide stays at 16.
        const int32_t stride = (g.gm.blackBoxX + 3) & ~3;
        EXPECT_EQ(g.size, stride * g.gm.blackBoxY) << ch;
        for (int32_t r = 0; r < g.gm.blackBoxY; ++r) {
            for (int32_t c = 0; c < stride; ++c) {
                const uint8_t v = g.bits[size_t(r * stride + c)];
                ASSERT_LE(v, 64) << ch << " at " << c << "," << r;
                if (c >= g.gm.blackBoxX) {
                    ASSERT_EQ(v, 0) << ch << ": padding at " << c << "," << r;
                }
                most = std::max<int32_t>(most, v);
            }
        }
    }
    EXPECT_EQ(most, 64);
}

TEST_F(HostGlyph, BlackBoxLiesInTheCell) {
    HostTextMetrics tm;
    ASSERT_EQ(Host_GetTextMetrics(font_.get(), &tm), 1);
    const Glyph g = Render(font_.get(), Code("■"));
    // A full-width square: most of an em wide and high, inside the 24-pixel
    // cell below its ascent.
    EXPECT_GE(g.gm.blackBoxX, 12);
    EXPECT_LE(g.gm.blackBoxX, 18);
    EXPECT_GE(g.gm.blackBoxY, 12);
    EXPECT_LE(g.gm.blackBoxY, 22);
    EXPECT_GT(g.gm.originY, 0);
    EXPECT_LE(g.gm.originY, tm.ascent);
    // Ascent minus originY is the number of rows above the box, and adding its height gives its
    // bottom edge in the cell. With an ascent of 20, an originY of 17 and a height of 16, the box
    // ends at row 19.
    EXPECT_GE(tm.ascent - g.gm.originY + g.gm.blackBoxY, 1);
    EXPECT_LE(tm.ascent - g.gm.originY + g.gm.blackBoxY, 24);
    EXPECT_EQ(g.gm.cellIncX, 17);  // 16 and the emboldening's pixel
}

TEST_F(HostGlyph, CharactersWithoutPixelsHaveNoBitmap) {
    struct Case {
        const char* what;
        uint32_t code;
    };
    const Case cases[] = {
        {"space", 0x20},
        {"full-width space", Code("　")},
        {"no Shift-JIS character (0x85 0x40)", 0x8540},
        {"a lead byte alone", 0x88},
        {"code 0", 0},
        {"beyond two bytes", 0x12345},
    };
    for (const Case& c : cases) {
        // Left unset on purpose of the check: the zeros expected below have to be written by the
        // call, even though it returns no bitmap.
        HostGlyphMetrics gm;
        uint8_t buffer[16] = {};
        EXPECT_EQ(Host_GetGlyphGray8(font_.get(), c.code, &gm, buffer, sizeof buffer), 0) << c.what;
        EXPECT_EQ(gm.blackBoxX, 0) << c.what;
        EXPECT_EQ(gm.blackBoxY, 0) << c.what;
    }
}

TEST_F(HostGlyph, RegularFaceIsWidenedForABlackWeight) {
    FontPtr regular = Font(kDefaultFace, 24, 8, 400);
    ASSERT_NE(regular, nullptr);
    for (const char* ch : {"愛", "Ｈ", "l"}) {
        const Glyph black = Render(font_.get(), Code(ch));
        const Glyph plain = Render(regular.get(), Code(ch));
        // The advance grows by exactly one pixel, while the box may grow by one or two; the height
        // must not change, as the widening is horizontal only.
        EXPECT_GE(black.gm.blackBoxX, plain.gm.blackBoxX + 1) << ch;
        EXPECT_LE(black.gm.blackBoxX, plain.gm.blackBoxX + 2) << ch;
        EXPECT_EQ(black.gm.blackBoxY, plain.gm.blackBoxY) << ch;
        EXPECT_EQ(black.gm.cellIncX, plain.gm.cellIncX + 1) << ch;
        long sumBlack = 0, sumPlain = 0;
        for (uint8_t v : black.bits)
            sumBlack += v;
        for (uint8_t v : plain.bits)
            sumPlain += v;
        // A wider box alone is not enough; the strokes must also gain coverage.
        EXPECT_GT(sumBlack, sumPlain) << ch;
    }
}

TEST_F(HostGlyph, SizeThenBitmapGivesTheSameBitmapAsOneCall) {
    const Glyph twice = Render(font_.get(), Code("驚"));
    // A second font that has had no size query, so the bitmap cannot depend on an earlier call.
    FontPtr other = Font(kDefaultFace, 24, 8);
    std::vector<uint8_t> once(size_t(twice.size), 0);
    HostGlyphMetrics gm;
    ASSERT_EQ(Host_GetGlyphGray8(other.get(), Code("驚"), &gm, once.data(), uint32_t(once.size())),
              twice.size);
    EXPECT_EQ(once, twice.bits);
    EXPECT_EQ(gm.blackBoxX, twice.gm.blackBoxX);
    EXPECT_EQ(gm.originX, twice.gm.originX);
    // A buffer too small receives nothing.
    std::vector<uint8_t> small(size_t(twice.size - 1), 0xAB);
    // The full size is still returned, so a caller can tell that its buffer was too small and how
    // large it must be.
    EXPECT_EQ(
        Host_GetGlyphGray8(other.get(), Code("驚"), &gm, small.data(), uint32_t(small.size())),
        twice.size);
    EXPECT_EQ(small, std::vector<uint8_t>(small.size(), 0xAB));
}

TEST_F(HostGlyph, UnknownFaceNameFindsAJapaneseFont) {
    FontPtr font = Font("NoSuchFaceAnywhere", 24, 8);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(RealName(Host_GlyphFontFile(font.get(), Code("愛"))), "ipag.ttf");
    EXPECT_GT(Render(font.get(), Code("愛")).size, 0);
}

TEST_F(HostGlyph, CharacterTheFaceLacksComesFromAFontThatHasIt) {
    FontPtr latin = Font("DejaVu Sans", 24, 8);
    ASSERT_NE(latin, nullptr);
    const std::string latinFile = RealName(Host_GlyphFontFile(latin.get(), 'A'));
    // Searching backwards from position 0 makes this a prefix test. An unknown face name still
    // yields a font, so only the file name shows whether the wanted one was found.
    if (latinFile.rfind("DejaVuSans", 0) != 0)
        GTEST_SKIP() << "DejaVu Sans is not installed (" << latinFile << ")";
    EXPECT_EQ(RealName(Host_GlyphFontFile(latin.get(), Code("愛"))), "ipag.ttf");
    EXPECT_GT(Render(latin.get(), Code("愛")).size, 0);
    EXPECT_GT(Render(latin.get(), 'A').size, 0);
}

TEST(HostGlyphFont, HeightOutsideTheRangeGivesNoFont) {
    EXPECT_EQ(Host_CreateFont(kDefaultFace, 0, 8, 900), nullptr);
    EXPECT_EQ(Host_CreateFont(kDefaultFace, -24, 8, 900), nullptr);
    EXPECT_EQ(Host_CreateFont(kDefaultFace, 1025, 8, 900), nullptr);
    HostTextMetrics tm;
    EXPECT_EQ(Host_GetTextMetrics(nullptr, &tm), 0);
    HostGlyphMetrics gm;
    // A missing font gives -1, distinct from the 0 of a character without pixels.
    EXPECT_EQ(Host_GetGlyphGray8(nullptr, 'A', &gm, nullptr, 0), -1);
    EXPECT_EQ(Host_GlyphFontFile(nullptr, 'A'), "");
    // A width of 0 keeps the em square.
    FontPtr square = Font(kDefaultFace, 24, 0);
    ASSERT_EQ(Host_GetTextMetrics(square.get(), &tm), 1);
    EXPECT_EQ(tm.ppemX64, tm.ppemY64);
}
