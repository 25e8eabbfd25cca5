// The blend tables, the column steps, the darken's clip, the dispatch order
// and the listed cases of the blend-mode blitters on tiny 5-6-5 surfaces.
#include <functional>
#include <string>
#include <vector>

#include "blend_model.h"
#include "platform/gfx/blend.h"
#include "tests/support/display_fixture.h"

namespace {

using Pixels = std::vector<uint16_t>;

constexpr uint16_t kWhite = 0xFFFF;
constexpr uint16_t kBlack = 0x0000;

// Packs red into the top five bits, green into the middle six and blue into the low five. Nothing
// is masked, so r and b must stay within 0 to 31 and g within 0 to 63, or a channel spills into
// its neighbour. Rgb565(15, 31, 15) is 0x7BEF, half of white.
uint16_t Rgb565(int r, int g, int b) {
    return uint16_t(r << 11 | g << 5 | b);
}

// Undoes Rgb565 for failure messages: 0x7BEF prints as "15,31,15", which shows which channel is
// off where a hex value would not.
std::string Channels(uint16_t p) {
    return std::to_string(p >> 11) + "," + std::to_string((p >> 5) & 63) + "," +
           std::to_string(p & 31);
}

class BlendTest : public SurfaceFixture {
protected:
    using SurfaceFixture::Make;
    // Fills the surface with one value by handing a pixel list to the inherited Make. The
    // using-declaration above is needed for that: this overload would otherwise hide the inherited
    // one and the inner call would not compile. The size is multiplied as size_t, not as int32_t.
    Surface* Make(int32_t width, int32_t height, uint16_t value) {
        return Make(width, height, Pixels(size_t(width) * height, value));
    }
};

// ---------------------------------------------------------------------------
// Tables

TEST(BlendTables, HaveTheirSizes) {
    // The sizes follow from byte entries indexed by level, destination and source. The mix tables
    // have 96 levels (96 x 32 x 32 = 98304 and 96 x 64 x 64 = 393216), the subtract tables 64 (64
    // x 32 x 32 = 65536 and 64 x 64 x 64 = 262144).
    EXPECT_EQ(sizeof(MixTable5), 98304u);
    EXPECT_EQ(sizeof(MixTable6), 393216u);
    EXPECT_EQ(sizeof(SubTable5), 65536u);
    EXPECT_EQ(sizeof(SubTable6), 262144u);
}

TEST(BlendTables, ListedEntries) {
    // Has to run before the case list is built, because the list copies the table entries at that
    // moment and not when they are compared.
    Blt_MakeTables();
    struct Case {
        const char* what;
        int value;
        int want;
    };
    // Indices are level, destination, source. Mix levels 0 to 31 cross-fade in 32nds and round
    // down: level 15 from 31 toward 0 is 31 x 17 / 32 = 16.47, so 16. Indices from 32 up are
    // additive with 32 as their zero, so index 48 adds 63 x 16 / 32 = 31. Subtraction rounds the
    // amount taken away down too: 31 x 31 / 32 is 30, which leaves 1. A source of 1 at level 1
    // would round to 0 but is held at 1.
    const Case cases[] = {
        {"level 16, white over black (5 bits)", MixTable5[16][0][31], 15},
        {"level 16, white over black (6 bits)", MixTable6[16][0][63], 31},
        {"level 1 of a source channel 1 over 0", MixTable5[1][0][1], 1},
        {"level 1 of a source channel 1 over 0 (6 bits)", MixTable6[1][0][1], 1},
        {"level 0 keeps the destination", MixTable5[0][20][7], 20},
        {"level 0 of a source 0 gives 0", MixTable5[0][20][0], 0},
        {"level 31 is the source", MixTable6[31][50][3], 3},
        {"level 15 toward black rounds down", MixTable5[15][31][0], 16},
        {"level 15 toward black (6 bits)", MixTable6[15][63][0], 33},
        {"additive level 0 (32) keeps the destination", MixTable5[32][9][31], 9},
        {"additive 32 of white to black", MixTable5[64][0][31], 31},
        {"additive 63 saturates", MixTable6[95][60][63], 63},
        {"additive 16 of white to black", MixTable6[48][0][63], 31},
        {"subtractive 31 of a colour 31", SubTable5[31][31][31], 1},
        {"subtractive 63 of white from white", SubTable6[63][63][63], 0},
        {"subtractive 0 keeps the destination", SubTable6[0][40][63], 40},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value, c.want) << c.what;
    }
}

// Every blend of a non-zero source channel stays non-zero; additive levels
// never pass the maximum; level 0 of a source 0 is 0 whatever the
// destination.
TEST(BlendTables, KeepNonZeroChannelsAndTheirBounds) {
    Blt_MakeTables();
    // One generic lambda serves the 5-bit and the 6-bit tables; max is both the largest channel
    // value and the last index. The arrays come in by reference, so they keep their dimensions. A
    // failing ASSERT leaves only the lambda, so the second call still runs after the first has
    // failed.
    auto check = [](auto& mix, auto& sub, int max) {
        for (int d = 0; d <= max; ++d) {
            EXPECT_EQ(mix[0][d][0], 0);
            for (int s = 1; s <= max; ++s) {
                // The source starts at 1 here because a zero source may give zero, as the check
                // above demands at level 0. Levels 1 to 30 are the ones where rounding down could
                // lose a small channel: 1 x 1 / 32 is 0 without the lift to 1.
                for (int k = 1; k <= 30; ++k) {
                    ASSERT_GE(mix[k][d][s], 1) << k << " " << d << " " << s;
                }
            }
            for (int s = 0; s <= max; ++s) {
                // The additive half of the table. Besides the cap at max, adding may never darken,
                // so an entry is at least its destination even for a source of 0.
                for (int k = 32; k < 96; ++k) {
                    ASSERT_LE(mix[k][d][s], max);
                    ASSERT_GE(mix[k][d][s], d);
                }
                // Subtracting may never brighten. A result that wrapped below zero instead of
                // stopping there would show up as a value above d.
                for (int k = 0; k < 64; ++k) {
                    ASSERT_LE(sub[k][d][s], d);
                }
            }
        }
    };
    check(MixTable5, SubTable5, 31);
    check(MixTable6, SubTable6, 63);
}

// ---------------------------------------------------------------------------
// Steps and clipping

TEST(BlendSteps, FollowTheAccumulatorRule) {
    // A step is the number of bytes to move on in the source after drawing a pixel, and a pixel
    // takes two bytes, so 2 means the next column. The entry after the last pixel counts as well:
    // {1, 5} draws column 0 and then moves four columns, which is 8.
    struct Case {
        int32_t dw, sw;
        std::vector<uint32_t> steps;
    };
    const Case cases[] = {
        {8, 4, {0, 0, 2, 0, 2, 0, 2, 0}},  // columns 0, 0, 0, 1, 1, 2, 2, 3
        {4, 4, {0, 2, 2, 2}},              // equal sizes: the first twice, the last never
        {2, 4, {2, 4}},                    // halved: columns 0 and 1
        {1, 5, {8}},
        {3, 1, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // The vector is filled with 99, a value no case expects, so an entry that Blt_MakeSteps
        // leaves unwritten fails the comparison.
        std::vector<uint32_t> steps(c.steps.size(), 99);
        Blt_MakeSteps(steps.data(), c.dw, c.sw);
        EXPECT_EQ(steps, c.steps) << c.dw << " from " << c.sw;
    }
}

// Wider than any fixed table: the columns still follow ceil(i x sw / dw) - 1.
TEST(BlendSteps, AnyWidth) {
    // Three ratios: a strong enlargement, two nearly equal sizes, and a reduction just short of
    // one half. The last two hardly ever divide evenly, so a rounding slip in the accumulator
    // would build up along the row.
    for (auto [dw, sw] : {std::pair{5000, 3}, std::pair{3001, 2999}, std::pair{2049, 4096}}) {
        std::vector<uint32_t> steps(dw);
        Blt_MakeSteps(steps.data(), dw, sw);
        int64_t column = 0;
        for (int32_t i = 0; i < dw; ++i) {
            ASSERT_EQ(column, blend_model::ScaledIndex(i, sw, dw)) << dw << " " << sw << " " << i;
            // Turns the byte step into columns. The model gives the column of each i directly
            // while this sum carries every earlier step, so one wrong step also shifts all the
            // columns after it.
            column += steps[i] / 2;
        }
    }
}

TEST(BlendClipSize, CutsAgainstTheBoundsOrTheClip) {
    struct Case {
        const char* what;
        int32_t x, y, w, h;
        const Rect* clip;
        int result;
        int32_t wantX, wantY, wantW, wantH, wantSrcX, wantSrcY;
    };
    // The edges are left, top, right and bottom, with the last two exclusive: clipping to {2, 1,
    // 6, 5} leaves a size of 4 x 4 at (2, 1).
    static const Rect inner = {2, 1, 6, 5};
    // All cases use bounds of 10 x 8 and a source point of (10, 20). A cut on the left or top
    // moves the source point by the same amount: x = -2 with width 5 becomes x = 0, width 3,
    // source x 12. A cut on the right or bottom only shrinks the size. A rectangle that merely
    // touches an edge, such as x = -4 with width 4, has nothing left and gives 0.
    const Case cases[] = {
        {"inside", 1, 1, 3, 2, nullptr, 1, 1, 1, 3, 2, 10, 20},
        {"past the left and top", -2, -1, 5, 4, nullptr, 1, 0, 0, 3, 3, 12, 21},
        {"past the right and bottom", 8, 6, 5, 5, nullptr, 1, 8, 6, 2, 2, 10, 20},
        {"left of the bounds", -5, 0, 4, 2, nullptr, 0, -5, 0, 4, 2, 10, 20},
        {"ends on the left edge", -4, 0, 4, 2, nullptr, 0, -4, 0, 4, 2, 10, 20},
        {"at the right edge", 10, 0, 4, 2, nullptr, 0, 10, 0, 4, 2, 10, 20},
        {"below the bounds", 0, 8, 2, 2, nullptr, 0, 0, 8, 2, 2, 10, 20},
        {"inside a clip", 0, 0, 10, 8, &inner, 1, 2, 1, 4, 4, 12, 21},
    };
    for (const Case& c : cases) {
        int32_t x = c.x, y = c.y, w = c.w, h = c.h, sx = 10, sy = 20;
        EXPECT_EQ(Blt_ClipSize(&x, &y, &w, &h, &sx, &sy, 10, 8, c.clip), c.result) << c.what;
        // The values behind the pointers are compared only when something is left to draw. For a
        // rejected rectangle this test leaves their contents open, and the wanted numbers in those
        // rows are fillers.
        if (c.result) {
            EXPECT_EQ(
                (std::vector<int32_t>{x, y, w, h, sx, sy}),
                (std::vector<int32_t>{c.wantX, c.wantY, c.wantW, c.wantH, c.wantSrcX, c.wantSrcY}))
                << c.what;
        }
    }
}

TEST(BlendSelect, FirstBitInTheDispatchOrderDecides) {
    struct Case {
        BlendMode mode;
        BlendKind kind;
    };
    // Most rows set two bits and name the winner, so together they pin the order: half before add,
    // add before subtract, subtract 25% before tile, tile before alpha, and so on. Half with fill
    // is the one pair that selects a kind of its own. The mirror bits come last and decide only
    // when no other kind is set, and a mode of 0 is the plain copy.
    const Case cases[] = {
        {0, BLENDKIND_NORMAL},
        {BLEND_MIRROR_LR, BLENDKIND_MIRROR},
        {BLEND_MIRROR_UD | BLEND_ALPHA, BLENDKIND_ALPHA},
        {BLEND_HALF | BLEND_ADD, BLENDKIND_HALF},
        {BLEND_HALF | BLEND_FILL, BLENDKIND_FILL_HALF},
        {BLEND_FILL, BLENDKIND_FILL},
        {BLEND_ADD | BLEND_ADD50 | BLEND_SUB, BLENDKIND_ADD},
        {BLEND_SUB | BLEND_ADD25, BLENDKIND_ADD25},
        {BLEND_SUB | BLEND_SUB50, BLENDKIND_SUB},
        {BLEND_SUB25 | BLEND_TILE, BLENDKIND_SUB25},
        {BLEND_TILE | BLEND_ALPHA, BLENDKIND_TILE},
        {BLEND_ALPHA_ADD | BLEND_FILL, BLENDKIND_ALPHA_ADD},
        {BLEND_FADE | BLEND_NOKEY, BLENDKIND_FADE},
        {BLEND_NOKEY | BLEND_DARKEN, BLENDKIND_NOKEY},
        {BLEND_DARKEN | BLEND_RGB, BLENDKIND_DARKEN},
        {BLEND_RGB | BLEND_RGB_ALPHA, BLENDKIND_RGB},
        {BLEND_RGB_ALPHA | BLEND_RGB_ALPHA_ADD, BLENDKIND_RGB_ALPHA},
        {BLEND_RGB_ALPHA_ADD | BLEND_MIRROR_LR, BLENDKIND_RGB_ALPHA_ADD},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Blt_SelectKind(c.mode), c.kind) << std::hex << c.mode;
    }
}

// ---------------------------------------------------------------------------
// Listed results of one pixel over another

TEST_F(BlendTest, OnePixelResults) {
    // The data lists the source pixel before the destination pixel, but draw takes the destination
    // surface first, like the blitters themselves.
    struct Case {
        const char* what;
        uint16_t src, dst;
        std::function<int(Surface*, Surface*)> draw;
        uint16_t want;
    };
    // The wanted values also hold the rounding of each blitter, so similar effects differ.
    // Additive alpha 32 of white on black reaches full white, while the plain adds give even
    // channels only: 50% of 31 is 15 and comes out as 14, 25% is 7 and comes out as 6. Likewise
    // fade 62 ends at 0xF7DE, which is (30, 62, 30), when unscaled and at 0xFFFF when scaled.
    const Case cases[] = {
        {"alpha 16, white over black", kWhite, kBlack,
         [](Surface* d, Surface* s) { return Blt_Alpha(d, 0, 0, s, nullptr, 16, 0, 1); },
         Rgb565(15, 31, 15)},
        {"alpha 1, channels 1 over 0", Rgb565(1, 1, 1), kBlack,
         [](Surface* d, Surface* s) { return Blt_Alpha(d, 0, 0, s, nullptr, 1, 0, 1); },
         Rgb565(1, 1, 1)},
        {"additive alpha 32, white to black", kWhite, kBlack,
         [](Surface* d, Surface* s) { return Blt_AlphaAdd(d, 0, 0, s, nullptr, 32, 0, 1); },
         Rgb565(31, 63, 31)},
        {"additive alpha 16, white to black", kWhite, kBlack,
         [](Surface* d, Surface* s) { return Blt_AlphaAdd(d, 0, 0, s, nullptr, 16, 0, 1); },
         Rgb565(15, 31, 15)},
        {"add (1, 1, 1) to white", Rgb565(1, 1, 1), kWhite,
         [](Surface* d, Surface* s) { return Blt_Add(d, 0, 0, s, nullptr, 0, 1); },
         Rgb565(30, 62, 30)},
        {"add 50% of white to black", kWhite, kBlack,
         [](Surface* d, Surface* s) { return Blt_Add50(d, 0, 0, s, nullptr, 0, 1); },
         Rgb565(14, 30, 14)},
        {"add 25% of white to black", kWhite, kBlack,
         [](Surface* d, Surface* s) { return Blt_Add25(d, 0, 0, s, nullptr, 0, 1); },
         Rgb565(6, 14, 6)},
        {"subtract white from white", kWhite, kWhite,
         [](Surface* d, Surface* s) { return Blt_Sub(d, 0, 0, s, nullptr, 0, 1); },
         Rgb565(1, 1, 1)},
        {"subtract channels below 2 from black", Rgb565(1, 1, 1), kBlack,
         [](Surface* d, Surface* s) { return Blt_Sub(d, 0, 0, s, nullptr, 0, 1); },
         Rgb565(1, 1, 0)},
        {"half of white over black", kWhite, kBlack,
         [](Surface* d, Surface* s) { return Blt_Half(d, 0, 0, s, nullptr, 0, 1); },
         Rgb565(15, 31, 15)},
        {"bright 16 of white", kWhite, kBlack,
         [](Surface* d, Surface* s) { return Blt_Bright(d, 0, 0, s, nullptr, 16, 0, 1); },
         Rgb565(15, 31, 15)},
        {"bright 47 of black", Rgb565(0, 0, 0), 0x1234,
         [](Surface* d, Surface* s) { return Blt_Bright(d, 0, 0, s, nullptr, 47, 0, 0); },
         Rgb565(16, 33, 16)},
        {"fade 16 of white", kWhite, kBlack,
         [](Surface* d, Surface* s) { return Blt_Fade(d, 0, 0, s, nullptr, 16, 0, 1); },
         Rgb565(17, 33, 17)},
        {"fade 62 of any colour, unscaled", 0x1234, kBlack,
         [](Surface* d, Surface* s) { return Blt_Fade(d, 0, 0, s, nullptr, 62, 0, 1); }, 0xF7DE},
        {"fade 62 of any colour, scaled", 0x1234, kBlack,
         [](Surface* d, Surface* s) { return Blt_FadeScaled(d, nullptr, s, nullptr, 62, 0, 1); },
         0xFFFF},
        {"bright 62, keyed: a white silhouette", 0x1234, kBlack,
         [](Surface* d, Surface* s) { return Blt_Bright(d, 0, 0, s, nullptr, 62, 0, 1); }, 0xFFFF},
        {"shadow of grey (10, 20, 10) on white", 0x5555, kWhite,
         [](Surface* d, Surface* s) {
             // The shade comes from the colour argument and not from the source pixel, 0x5555,
             // whose channels are (10, 42, 21). 31/32 of (10, 20, 10), rounded down, is (9, 19,
             // 9), and taking that from white leaves (22, 44, 22).
             Rect r = {0, 0, 1, 1};
             return Blt_SubLutScaled(d, &r, s, nullptr, Rgb565(10, 20, 10), 0);
         },
         Rgb565(22, 44, 22)},
        {"darken 16", kWhite, kBlack,
         [](Surface* d, Surface* s) { return Blt_Darken(d, 0, 0, s, nullptr, 16, 0, 0); },
         Rgb565(15, 31, 15)},
    };
    for (const Case& c : cases) {
        // Each case gets new surfaces, because the blitters blend into the destination and a
        // reused one would carry the last result into the next case.
        Surface* s = Make(1, 1, c.src);
        Surface* d = Make(1, 1, c.dst);
        EXPECT_EQ(c.draw(d, s), 1) << c.what;
        uint16_t got = PixelsOf(d)[0];
        EXPECT_EQ(got, c.want) << c.what << ": got " << Channels(got) << ", want "
                               << Channels(c.want);
    }
}

// Out-of-range levels act as the nearest level in range.
TEST_F(BlendTest, LevelsBeyondTheirRange) {
    struct Case {
        const char* what;
        std::function<int(Surface*, Surface*, int32_t)> draw;
        int32_t beyond, nearest;
    };
    // These cases compare two blits with each other, so they need no listed pixels. Additive and
    // subtractive levels end at 63, darken levels at 31, and negative levels count as 0. A level
    // of 0 still returns 1 in these blitters, unlike the tile blitters, which return 0 for it.
    const Case cases[] = {
        {"additive alpha 100 is 63",
         [](Surface* d, Surface* s, int32_t l) {
             return Blt_AlphaAdd(d, 0, 0, s, nullptr, l, 0, 1);
         },
         100, 63},
        {"subtractive alpha 200 is 63",
         [](Surface* d, Surface* s, int32_t l) {
             return Blt_AlphaSub(d, 0, 0, s, nullptr, l, 0, 1);
         },
         200, 63},
        {"subtractive alpha -5 is 0",
         [](Surface* d, Surface* s, int32_t l) {
             return Blt_AlphaSub(d, 0, 0, s, nullptr, l, 0, 1);
         },
         -5, 0},
        {"scaled subtractive alpha 1000 is 63",
         [](Surface* d, Surface* s, int32_t l) {
             return Blt_AlphaSubScaled(d, nullptr, s, nullptr, l, 0, 1);
         },
         1000, 63},
        {"darken 40 is 31",
         [](Surface* d, Surface* s, int32_t l) { return Blt_Darken(d, 0, 0, s, nullptr, l, 0, 0); },
         40, 31},
        {"darken -1 is 0",
         [](Surface* d, Surface* s, int32_t l) { return Blt_Darken(d, 0, 0, s, nullptr, l, 0, 0); },
         -1, 0},
    };
    // Each source pixel meets the destination pixel at the same index. The pairs mix white, single
    // pure channels, the smallest channels (0x0821 is 1, 1, 1) and mid greys with bright and dark
    // grounds, so that both saturation and rounding come into play.
    const Pixels src = {0xFFFF, 0x1234, 0x0821, 0xF800, 0x07E0, 0x001F, 0x8410, 0x7BEF};
    const Pixels dst = {0x4321, 0xFFFF, 0xFFFF, 0x07FF, 0xF81F, 0xFFE0, 0x1111, 0xFFFF};
    for (const Case& c : cases) {
        Surface* s = Make(8, 1, src);
        // Two equal destinations, one for each level: the result depends on what is already there,
        // so drawing twice onto one surface would compare nothing useful.
        Surface* a = Make(8, 1, dst);
        Surface* b = Make(8, 1, dst);
        EXPECT_EQ(c.draw(a, s, c.beyond), 1) << c.what;
        EXPECT_EQ(c.draw(b, s, c.nearest), 1) << c.what;
        EXPECT_EQ(PixelsOf(a), PixelsOf(b)) << c.what;
    }
}

// ---------------------------------------------------------------------------
// Tile patterns

TEST_F(BlendTest, TileLevelsZeroAndFifteen) {
    // No pixel equals the key 0, so at level 15 every pixel must be copied and the destination has
    // to match the picture exactly.
    const Pixels picture = {1, 2, 3, 4, 5, 6};
    Surface* s = Make(3, 2, picture);
    Surf_SetColorKey(s, 0);
    Surface* d = Make(3, 2, 9);
    // The checks that draw nothing come first, since they rely on the destination still holding
    // its 9s; the level 15 blit at the end overwrites them all. A level of 0 or below returns 0
    // and touches no pixel.
    EXPECT_EQ(Blt_Tile(d, 0, 0, s, nullptr, 0, 0, 1), 0);
    EXPECT_EQ(PixelsOf(d), Pixels(6, 9));
    Rect all = {0, 0, 3, 2};
    EXPECT_EQ(Blt_TileScaled(d, &all, s, nullptr, -4, 0, 1), 0);
    EXPECT_EQ(PixelsOf(d), Pixels(6, 9));
    EXPECT_EQ(Blt_Tile(d, 0, 0, s, nullptr, 15, 0, 1), 1);
    EXPECT_EQ(PixelsOf(d), picture);
}

// Level 8 lights exactly half the pixels of any 8 x 8 block, whatever the
// picture's size and the point it is drawn at.
TEST_F(BlendTest, TileLevelEightLightsHalfOfEveryBlock) {
    struct Case {
        int32_t width, height, x, y;
    };
    // The sizes include ones that are not a multiple of 8, and the points include ones off the
    // 8-pixel grid. Every picture fits within the 32 x 32 destination, so clipping plays no part.
    const Case cases[] = {{8, 8, 0, 0}, {16, 8, 3, 1}, {11, 13, 0, 0}, {9, 9, 2, 5}};
    for (const Case& c : cases) {
        Surface* s = Make(c.width, c.height, 7);
        Surface* d = Make(32, 32, 0);
        EXPECT_EQ(Blt_Tile(d, c.x, c.y, s, nullptr, 8, 0, 1), 1);
        Pixels after = PixelsOf(d);
        // The block slides by single pixels and not by whole blocks. Moving it one column right
        // drops a column and takes in the one eight further on, so the count can stay at 32 only
        // if those two columns have equally many lit pixels. An 11 x 13 picture gives 4 x 6 = 24
        // positions.
        for (int32_t by = c.y; by + 8 <= c.y + c.height; ++by) {
            for (int32_t bx = c.x; bx + 8 <= c.x + c.width; ++bx) {
                int lit = 0;
                for (int32_t yy = 0; yy < 8; ++yy) {
                    for (int32_t xx = 0; xx < 8; ++xx) {
                        lit += after[size_t(by + yy) * 32 + bx + xx] == 7;
                    }
                }
                ASSERT_EQ(lit, 32) << c.width << "x" << c.height << " block at " << bx << "," << by;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Scaling and mirroring

// 4 columns to 8 show source columns 0, 0, 0, 1, 1, 2, 2, 3: in software
// (additive alpha 32 onto black is the source itself), in the plain stretch
// and in the hand-over of alpha 31 to it.
TEST_F(BlendTest, ScaledFourToEightColumns) {
    // The pixel values are the column numbers plus one, so the result shows directly which column
    // was read, and none of them equals the key 0.
    Surface* s = Make(4, 1, {1, 2, 3, 4});
    Surf_SetColorKey(s, 0);
    const Pixels want = {1, 1, 1, 2, 2, 3, 3, 4};
    const std::function<int(Surface*, Rect*)> draws[] = {
        [s](Surface* d, Rect* r) { return Blt_AlphaAddScaled(d, r, s, nullptr, 32, 0, 0); },
        [s](Surface* d, Rect* r) { return Blt_AlphaScaled(d, r, s, nullptr, 31, 0, 0); },
        [s](Surface* d, Rect* r) { return Blt_Stretch(d, r, s, nullptr, 0, 0); },
    };
    for (const auto& draw : draws) {
        // The destination must be black again for every blitter, or the additive one would add to
        // the previous result. The rectangle is rebuilt as well, because the scaled blitters write
        // the clipped rectangle back into it.
        Surface* d = Make(8, 1, 0);
        Rect r = {0, 0, 8, 1};
        EXPECT_EQ(draw(d, &r), 1);
        EXPECT_EQ(PixelsOf(d), want);
    }
}

// A sprite lands on the same pixels whether it is stretched by the plain
// copy or by a software blitter, mirrored or not.
TEST_F(BlendTest, StretchAndSoftwareScalingAgree) {
    // Only the key 0 and the value 5 occur. That makes a fill with colour 5 equal to a copy, so
    // the two paths can be compared pixel for pixel.
    const Pixels sprite = {0, 5, 5, 0, 0, 5, 0, 5, 5, 5, 5, 0, 0, 0, 5, 5, 5, 5};  // 6 x 3
    // In order: enlarged and past the right edge of the 12 x 8 destination, cut on the left,
    // narrowed but taller and cut at the top, and the sprite's own size of 6 x 3. The cut ones
    // show that clipping skips source pixels alike on both paths.
    const Rect targets[] = {{0, 0, 13, 7}, {-3, 1, 9, 8}, {2, -2, 6, 4}, {1, 1, 7, 4}};
    for (uint32_t mode = 0; mode < 4; ++mode) {
        for (const Rect& target : targets) {
            Surface* s = Make(6, 3, sprite);
            Surf_SetColorKey(s, 0);
            // The ground is 1, which is neither the key nor the fill colour, so a transparent
            // pixel drawn by mistake is visible.
            Surface* hard = Make(12, 8, 1);
            Surface* soft = Make(12, 8, 1);
            Blt_Stretch(hard, &target, s, nullptr, mode, 1);
            // Blt_FillScaled takes a writable rectangle and may change it, so it gets a copy; the
            // constant target is reused for every mode.
            Rect r = target;
            Blt_FillScaled(soft, &r, s, nullptr, 5, mode);
            EXPECT_EQ(PixelsOf(hard), PixelsOf(soft))
                << "mode " << mode << " target " << target.left << "," << target.top;
        }
    }
}

TEST_F(BlendTest, ScaledBlittersLeaveTheClippedRectangle) {
    // The arguments are position and size, not edges: a clip at x = 1 with width 4 ends at 5, and
    // that is the right edge the first blit must write back. The second rectangle starts at 6,
    // beyond the clip, so the call returns 0 and leaves it unchanged.
    DD_SetClip(1, 0, 4, 3);
    Surface* s = Make(2, 2, 5);
    Surface* d = Make(8, 4, 0);
    Rect r = {-2, 0, 6, 2};
    EXPECT_EQ(Blt_HalfScaled(d, &r, s, nullptr, 0, 1), 1);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.right, 5);
    Rect away = {6, 0, 8, 2};
    EXPECT_EQ(Blt_HalfScaled(d, &away, s, nullptr, 0, 1), 0);
    EXPECT_EQ(away.left, 6);
}

TEST_F(BlendTest, MirroredFillHalfBlendsAsTheUnmirrored) {
    // The first row reads the same in both directions, so only the second row, 1 1 0, tells a
    // mirrored blit from a plain one.
    const Pixels shape = {1, 0, 1, 1, 1, 0};  // 3 x 2
    const Pixels ground = {0xFFFF, 0x1234, 0x0000, 0x8410, 0xF800, 0x07E0};
    Surface* s = Make(3, 2, shape);
    Surface* plain = Make(3, 2, ground);
    Surface* mirrored = Make(3, 2, ground);
    EXPECT_EQ(Blt_FillHalf(plain, 0, 0, s, nullptr, 0x5AB3, 0), 1);
    EXPECT_EQ(Blt_FillHalf(mirrored, 0, 0, s, nullptr, 0x5AB3, BLEND_MIRROR_LR), 1);
    // The mask 0xF7DE clears the lowest bit of each channel, so the shift cannot push it into the
    // channel below. Two such halves add up to at most 0xF7DE, so the sum cannot carry between
    // channels either.
    const uint16_t half = (0x5AB3 & 0xF7DE) >> 1;
    for (int i = 0; i < 6; ++i) {
        // Mirrors the index within its row of three. For i = 3 it gives 3 + 2 - 0 = 5, where the
        // shape is 0, so pixel 3 keeps its ground in the mirrored blit but is blended in the plain
        // one.
        int mirror = (i / 3) * 3 + 2 - i % 3;
        uint16_t blended = uint16_t(((ground[i] & 0xF7DE) >> 1) + half);
        EXPECT_EQ(PixelsOf(plain)[i], shape[i] ? blended : ground[i]) << i;
        EXPECT_EQ(PixelsOf(mirrored)[i], shape[mirror] ? blended : ground[i]) << i;
    }
}

// ---------------------------------------------------------------------------
// Darken

// Every column is drawn, the last of an odd width too; mirror bits and the
// clip rectangle play no part.
TEST_F(BlendTest, DarkenDrawsEveryColumn) {
    // The clip is two pixels wide, narrower than three of the four widths below, so a darken that
    // obeyed it would leave columns undrawn.
    DD_SetClip(0, 0, 2, 1);
    for (int32_t width : {1, 4, 5, 7}) {
        Surface* s = Make(width, 1, kWhite);
        // One column wider than the source. That last pixel has to stay 0x1234, which catches a
        // row that writes past its end.
        Surface* d = Make(width + 1, 1, 0x1234);
        EXPECT_EQ(Blt_Darken(d, 0, 0, s, nullptr, 16, BLEND_MIRROR_LR, 0), 1);
        Pixels want(size_t(width), Rgb565(15, 31, 15));
        want.push_back(0x1234);
        EXPECT_EQ(PixelsOf(d), want) << width;
    }
}

TEST_F(BlendTest, DarkenKeyedLeavesTransparentPixels) {
    Surface* s = Make(3, 1, {kWhite, 0, kWhite});
    Surface* d = Make(3, 1, 0x1234);
    EXPECT_EQ(Blt_Darken(d, 0, 0, s, nullptr, 31, 0, 1), 1);
    // Level 31 does not keep the source as it is: 31 x 31 / 32 is 30 and 63 x 31 / 32 is 61. Alpha
    // 31, by contrast, is a plain copy.
    EXPECT_EQ(PixelsOf(d), (Pixels{Rgb565(30, 61, 30), 0x1234, Rgb565(30, 61, 30)}));
}

// Without a source rectangle the whole source is darkened and stretched;
// transparent pixels come out black.
TEST_F(BlendTest, DarkenScaledWithoutSourceRectangle) {
    Surface* s = Make(2, 1, {kWhite, 0});
    Surface* d = Make(4, 1, 0x1234);
    Rect r = {0, 0, 4, 1};
    EXPECT_EQ(Blt_DarkenScaled(d, &r, s, nullptr, 16, 0, 1), 1);
    const uint16_t grey = Rgb565(15, 31, 15);
    // Two columns stretched to four read columns 0, 0, 0 and 1. The last pixel becomes 0 and does
    // not keep 0x1234, although the call is keyed.
    EXPECT_EQ(PixelsOf(d), (Pixels{grey, grey, grey, 0}));
    EXPECT_EQ(Surf_GetCount(), int32_t(made_.size()));  // the temporary surface is gone
}

// ---------------------------------------------------------------------------
// Ends of the brightness and fade ranges

TEST_F(BlendTest, BlackAndWhiteEnds) {
    // Wanted pixels run row by row over 4 x 2, so the point (1, 1) is index 5. A keyed silhouette
    // changes index 5 only, and an unkeyed fill covers the transparent pixel at index 6 too. At
    // (3, 1) the two-pixel source is cut to one, index 7.
    struct Case {
        const char* what;
        std::function<int(Surface*, Surface*)> draw;
        Pixels want;  // of a 4 x 2 destination of 9s
    };
    // Source 2 x 1: a colour and a transparent pixel, drawn at (1, 1) or
    // stretched to (0, 0, 4, 1).
    const Case cases[] = {
        {"bright 0 keyed: a black silhouette",
         [](Surface* d, Surface* s) { return Blt_Bright(d, 1, 1, s, nullptr, 0, 0, 1); },
         {9, 9, 9, 9, 9, 0, 9, 9}},
        {"bright 70 unkeyed: a white fill of the rectangle at the point",
         [](Surface* d, Surface* s) { return Blt_Bright(d, 1, 1, s, nullptr, 70, 0, 0); },
         {9, 9, 9, 9, 9, 0xFFFF, 0xFFFF, 9}},
        {"fade -3 unkeyed: a black fill",
         [](Surface* d, Surface* s) { return Blt_Fade(d, 3, 1, s, nullptr, -3, 0, 0); },
         {9, 9, 9, 9, 9, 9, 9, 0}},
        {"scaled fade 62 unkeyed: a white fill of the rectangle",
         [](Surface* d, Surface* s) {
             Rect r = {0, 0, 4, 1};
             return Blt_FadeScaled(d, &r, s, nullptr, 62, 0, 0);
         },
         {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 9, 9, 9, 9}},
        {"scaled bright 0 keyed: a black silhouette",
         [](Surface* d, Surface* s) {
             // The stretch reads columns 0, 0, 0 and 1, so three pixels turn black and the fourth,
             // from the transparent column, keeps its 9.
             Rect r = {0, 0, 4, 1};
             return Blt_BrightScaled(d, &r, s, nullptr, 0, 0, 1);
         },
         {0, 0, 0, 9, 9, 9, 9, 9}},
        {"bright 31: a plain copy",
         [](Surface* d, Surface* s) { return Blt_Bright(d, 0, 0, s, nullptr, 31, 0, 1); },
         {0x1234, 9, 9, 9, 9, 9, 9, 9}},
    };
    for (const Case& c : cases) {
        Surface* s = Make(2, 1, {0x1234, 0});
        Surf_SetColorKey(s, 0);
        Surface* d = Make(4, 2, 9);
        EXPECT_EQ(c.draw(d, s), 1) << c.what;
        EXPECT_EQ(PixelsOf(d), c.want) << c.what;
    }
}

// ---------------------------------------------------------------------------
// Arguments

TEST_F(BlendTest, SourceRectanglesOutsideTheSourceAreRefused) {
    Surface* s = Make(4, 4, 5);
    Surface* d = Make(4, 4, 0);
    // In order: starts left of the source, reaches past its right edge, has no width, and has its
    // edges reversed. All of them are refused, not cut to fit.
    const Rect bad[] = {{-1, 0, 2, 2}, {0, 0, 5, 2}, {2, 2, 2, 3}, {3, 3, 1, 1}};
    for (const Rect& r : bad) {
        Rect whole = {0, 0, 4, 4};
        EXPECT_EQ(Blt_Half(d, 0, 0, s, &r, 0, 0), 0);
        EXPECT_EQ(Blt_AlphaScaled(d, &whole, s, &r, 10, 0, 0), 0);
        EXPECT_EQ(Blt_Darken(d, 0, 0, s, &r, 10, 0, 0), 0);
        EXPECT_EQ(Blt_DarkenScaled(d, &whole, s, &r, 10, 0, 0), 0);
        // Level 0 without a key is a black fill that needs no source pixels, yet a bad source
        // rectangle is still refused.
        EXPECT_EQ(Blt_Bright(d, 0, 0, s, &r, 0, 0, 0), 0);
    }
    EXPECT_EQ(Blt_Add(nullptr, 0, 0, s, nullptr, 0, 0), 0);
    EXPECT_EQ(Blt_Add(d, 0, 0, nullptr, nullptr, 0, 0), 0);
    EXPECT_EQ(Blt_DarkenScaled(d, nullptr, nullptr, nullptr, 10, 0, 0), 0);
    EXPECT_EQ(PixelsOf(d), Pixels(16, 0));
}

// The keyed plain copy works on blocks of sixteen pixels; rows of any
// width come out pixel for pixel, for the key 0 and for another key.
TEST_F(BlendTest, KeyedCopyOfWideRows) {
    for (uint32_t key : {0u, 5u}) {
        // Just under one block of sixteen, exactly one, one pixel over, two blocks with five left,
        // and four whole blocks, so both the block loop and the leftover pixels are exercised.
        for (int32_t width : {15, 16, 17, 37, 64}) {
            Pixels src, want;
            for (int32_t i = 0; i < width * 2; ++i) {
                // Every third pixel is the key, and the others are the upper half of an unsigned
                // product, which may wrap. As 16 is not a multiple of 3, the key pixels sit at
                // different places from one block to the next.
                uint16_t p = uint16_t(i % 3 == 0 ? key : (i * 2654435761u) >> 16);
                src.push_back(p);
                // Tests the value and not the position, since a scrambled pixel may happen to
                // equal the key and is then transparent as well.
                want.push_back(p == key ? 0x4321 : p);
            }
            Surface* s = Make(width, 2, src);
            Surf_SetColorKey(s, key);
            Surface* d = Make(width, 2, 0x4321);
            EXPECT_EQ(Blt_Normal(d, 0, 0, s, nullptr, 1), 1);
            EXPECT_EQ(PixelsOf(d), want) << "key " << key << ", width " << width;
        }
    }
}

// A blit within one surface reads its source as it was before the blit,
// also across the blocks the rows are worked in.
TEST_F(BlendTest, OverlappingBlendWithinOneSurface) {
    Pixels before;
    for (int i = 0; i < 20; ++i) {
        before.push_back((i / 2) % 2 ? kBlack : kWhite);
    }
    Surface* s = Make(20, 1, before);
    // The first 19 columns are drawn one column to the right, so every pixel after the first
    // destination pixel depends on a neighbour the same blit overwrites. Pixels 2 and 3 start
    // black: pixel 2 becomes 0x7BEF from the white beside it, and pixel 3 must stay 0. Reading the
    // already blended pixel 2 would give 0x39E7 there.
    Rect left = {0, 0, 19, 1};
    EXPECT_EQ(Blt_Half(s, 1, 0, s, &left, 0, 0), 1);
    // Column 0 lies outside the target and keeps its value. The others are computed from the saved
    // list and not from the surface, which is what gives the state before the blit.
    Pixels want = {before[0]};
    for (int i = 1; i < 20; ++i) {
        want.push_back(uint16_t(((before[i] & 0xF7DE) >> 1) + ((before[i - 1] & 0xF7DE) >> 1)));
    }
    EXPECT_EQ(PixelsOf(s), want);
}

}  // namespace
