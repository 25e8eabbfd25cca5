// The plain blits: keyed, mirrored and stretched copies on tiny surfaces.
#include "tests/support/display_fixture.h"

namespace {

using Pixels = std::vector<uint16_t>;

using BlitTest = SurfaceFixture;

// A pixel is skipped only when the source has a colour key and the call's last argument is 1;
// either one alone gives a whole copy. The result is compared over the whole destination, so a
// write outside the 3 x 2 block at (1, 1) fails too.
TEST_F(BlitTest, NormalCopiesWithAndWithoutTheColourKey) {
    struct Case {
        const char* what;
        bool srcKeyed;
        uint32_t srcKey;
        uint32_t key;
        Pixels after;
    };
    // Source 3 x 2 onto a 4 x 3 destination full of 9s at (1, 1).
    const Pixels src = {0, 5, 7, 7, 0, 5};
    // At (1, 1) the source rows land on indices 5 to 7 and 9 to 11. With key 0, the row 0 5 7
    // leaves the 9 at index 5 and writes 5 and 7 after it.
    const Case cases[] = {
        {"key 0 skipped", true, 0, 1, {9, 9, 9, 9, 9, 9, 5, 7, 9, 7, 9, 5}},
        {"key 7 skipped", true, 7, 1, {9, 9, 9, 9, 9, 0, 5, 9, 9, 9, 0, 5}},
        {"keyed source copied whole", true, 0, 0, {9, 9, 9, 9, 9, 0, 5, 7, 9, 7, 0, 5}},
        {"source without a key skips nothing", false, 0, 1, {9, 9, 9, 9, 9, 0, 5, 7, 9, 7, 0, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Surface* s = Make(3, 2, src);
        Surface* d = Make(4, 3, Pixels(12, 9));
        // A surface that never gets a key must still copy its 0 pixels, which the last case checks
        // by passing key 1 without this call.
        if (c.srcKeyed) {
            Surf_SetColorKey(s, c.srcKey);
        }
        EXPECT_EQ(Blt_Normal(d, 1, 1, s, nullptr, c.key), 1);
        EXPECT_EQ(PixelsOf(d), c.after);
    }
}

// The picture is mirrored first and clipped afterwards. At x = -1 the row 1 2 3 becomes 3 2 1 and
// loses its 3, so 2 1 remains: the clip at the left edge drops the last source column, not the
// first.
TEST_F(BlitTest, MirrorFlipsAndClipsTheSamePartOfTheMirroredPicture) {
    struct Case {
        const char* what;
        int32_t x, y;
        uint32_t flags;
        Pixels after;
    };
    // Source 3 x 2: 1 2 3 / 4 5 6, onto a 3 x 2 destination of 0s.
    const Case cases[] = {
        {"no flags", 0, 0, 0, {1, 2, 3, 4, 5, 6}},
        {"left-right", 0, 0, BLT_MIRROR_LR, {3, 2, 1, 6, 5, 4}},
        {"upside down", 0, 0, BLT_MIRROR_UD, {4, 5, 6, 1, 2, 3}},
        {"both", 0, 0, BLT_MIRROR_LR | BLT_MIRROR_UD, {6, 5, 4, 3, 2, 1}},
        {"other low bits copy straight", 0, 0, 0x4, {1, 2, 3, 4, 5, 6}},
        {"high bits only: a plain copy", 0, 0, 0x100, {1, 2, 3, 4, 5, 6}},
        {"left-right past the left edge", -1, 0, BLT_MIRROR_LR, {2, 1, 0, 5, 4, 0}},
        {"left-right past the right edge", 1, 0, BLT_MIRROR_LR, {0, 3, 2, 0, 6, 5}},
        {"upside down past the top", 0, -1, BLT_MIRROR_UD, {1, 2, 3, 0, 0, 0}},
        {"upside down past the bottom", 0, 1, BLT_MIRROR_UD, {0, 0, 0, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Surface* s = Make(3, 2, {1, 2, 3, 4, 5, 6});
        Surface* d = Make(3, 2, Pixels(6, 0));
        EXPECT_EQ(Blt_Mirror(d, c.x, c.y, s, nullptr, c.flags, 0), 1);
        EXPECT_EQ(PixelsOf(d), c.after);
    }
}

// The key is tested on source pixels, so the gap moves with the mirrored picture. The ends are 1
// and 3 to show that the row really was reversed.
TEST_F(BlitTest, MirrorKeepsTheKey) {
    Surface* s = Make(3, 1, {1, 0, 3});
    Surf_SetColorKey(s, 0);
    Surface* d = Make(3, 1, {8, 8, 8});
    EXPECT_EQ(Blt_Mirror(d, 0, 0, s, nullptr, BLT_MIRROR_LR, 1), 1);
    EXPECT_EQ(PixelsOf(d), (Pixels{3, 8, 1}));
}

// The expected pixels fit one rule: position 0 reads source 0, and position i after it reads (i *
// source size - 1) / destination size, rounded down. For 3 to 5 that gives columns 0, 0, 1, 1, 2.
// An equal size is therefore no plain copy: 2 to 2 reads column 0 twice. Mirroring reverses the
// finished row or column order.
TEST_F(BlitTest, StretchSamplesByTheStepRule) {
    struct Case {
        const char* what;
        int32_t srcWidth, srcHeight;
        Rect dst;  // on a destination as wide and tall as the rectangle's right and bottom
        uint32_t flags;
        Pixels after;
    };
    // Source pixel values: 10 x row + column + 1.
    const Case cases[] = {
        {"2 to 4", 2, 1, {0, 0, 4, 1}, 0, {1, 1, 1, 2}},
        {"4 to 2", 4, 1, {0, 0, 2, 1}, 0, {1, 2}},
        {"3 to 5", 3, 1, {0, 0, 5, 1}, 0, {1, 1, 2, 2, 3}},
        {"4 to 8", 4, 1, {0, 0, 8, 1}, 0, {1, 1, 1, 2, 2, 3, 3, 4}},
        {"2 to 4 left-right", 2, 1, {0, 0, 4, 1}, BLT_MIRROR_LR, {2, 1, 1, 1}},
        {"3 to 5 left-right", 3, 1, {0, 0, 5, 1}, BLT_MIRROR_LR, {3, 2, 2, 1, 1}},
        {"1 x 2 to 1 x 4", 1, 2, {0, 0, 1, 4}, 0, {1, 1, 1, 11}},
        {"1 x 2 to 1 x 3 upside down", 1, 2, {0, 0, 1, 3}, BLT_MIRROR_UD, {11, 1, 1}},
        {"2 x 2 to 2 x 2, both", 2, 2, {0, 0, 2, 2}, BLT_MIRROR_LR | BLT_MIRROR_UD, {1, 1, 1, 1}},
        {"into a part", 2, 1, {1, 0, 3, 1}, 0, {0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pixels src;
        for (int32_t y = 0; y < c.srcHeight; ++y) {
            for (int32_t x = 0; x < c.srcWidth; ++x) {
                // Each value names its place, so a wrong pixel shows which row and column was
                // read: a 2 x 2 source holds 1 2 / 11 12.
                src.push_back(static_cast<uint16_t>(10 * y + x + 1));
            }
        }
        Surface* s = Make(c.srcWidth, c.srcHeight, src);
        Surface* d = Make(c.dst.right, c.dst.bottom, Pixels(c.dst.right * c.dst.bottom, 0));
        EXPECT_EQ(Blt_Stretch(d, &c.dst, s, nullptr, c.flags, 0), 1);
        EXPECT_EQ(PixelsOf(d), c.after);
    }
}

// A null destination rectangle means the whole 4 x 2 surface. Both rows read columns 0, 0, 0, 1,
// and column 1 holds the key, so the last pixel of each row keeps its 9.
TEST_F(BlitTest, StretchDefaultsToWholeSurfacesAndKeys) {
    Surface* s = Make(2, 1, {4, 0});
    Surf_SetColorKey(s, 0);
    Surface* d = Make(4, 2, Pixels(8, 9));
    EXPECT_EQ(Blt_Stretch(d, nullptr, s, nullptr, 0, 1), 1);
    EXPECT_EQ(PixelsOf(d), (Pixels{4, 4, 4, 9, 4, 4, 4, 9}));
}

TEST_F(BlitTest, StretchClippedAtTheLeftShowsTheRightPart) {
    // 4 to 8 at x = -4: the right half of the enlargement, source columns 2 and 3.
    Surface* s = Make(4, 1, {1, 2, 3, 4});
    Surface* d = Make(4, 1, Pixels(4, 0));
    Rect dst = {-4, 0, 4, 1};
    // Clipping picks the source part first and the steps start afresh on it: columns 2 and 3
    // stretched to four pixels give 3 3 3 4. Cutting the finished row 1 1 1 2 2 3 3 4 in half
    // would give 2 3 3 4 instead.
    EXPECT_EQ(Blt_Stretch(d, &dst, s, nullptr, 0, 0), 1);
    EXPECT_EQ(PixelsOf(d), (Pixels{3, 3, 3, 4}));
}

TEST_F(BlitTest, BlitsHonourClipRect) {
    // The arguments are left, top, width and height, so only (1, 1) and (2, 1) may be drawn,
    // indices 5 and 6 of a 4 x 3 surface.
    DD_SetClip(1, 1, 2, 1);
    Surface* s = Make(4, 3, Pixels(12, 5));
    Surface* a = Make(4, 3, Pixels(12, 0));
    Surface* b = Make(4, 3, Pixels(12, 0));
    Surface* c = Make(4, 3, Pixels(12, 0));
    const Pixels inside = {0, 0, 0, 0, 0, 5, 5, 0, 0, 0, 0, 0};
    EXPECT_EQ(Blt_Normal(a, 0, 0, s, nullptr, 0), 1);
    EXPECT_EQ(PixelsOf(a), inside);
    EXPECT_EQ(Blt_Mirror(b, 0, 0, s, nullptr, BLT_MIRROR_LR, 0), 1);
    EXPECT_EQ(PixelsOf(b), inside);
    EXPECT_EQ(Blt_Stretch(c, nullptr, s, nullptr, 0, 0), 1);
    EXPECT_EQ(PixelsOf(c), inside);

    // Nothing left inside the clip.
    EXPECT_EQ(Blt_Normal(a, 3, 0, s, nullptr, 0), 0);
    EXPECT_EQ(Blt_Normal(a, 0, 2, s, nullptr, 0), 0);
    // The clip's right edge is exclusive: it covers x 1 and 2, so a rectangle starting at 3 has
    // nothing to draw and the call returns 0.
    Rect away = {3, 0, 4, 3};
    EXPECT_EQ(Blt_Stretch(a, &away, s, nullptr, 0, 0), 0);
    EXPECT_EQ(PixelsOf(a), inside);
}

TEST_F(BlitTest, SourceRectanglesMustLieInsideTheSource) {
    Surface* s = Make(4, 4, Pixels(16, 5));
    Surface* d = Make(4, 4, Pixels(16, 0));
    // One rectangle for each way to fail: past the left, top, right and bottom edges, then empty,
    // then inverted. They are refused outright, not trimmed to fit.
    const Rect bad[] = {
        {-1, 0, 2, 2}, {0, -1, 2, 2}, {2, 2, 5, 4}, {0, 0, 4, 5}, {2, 0, 2, 4}, {3, 3, 1, 1},
    };
    for (const Rect& r : bad) {
        SCOPED_TRACE(::testing::Message()
                     << r.left << "," << r.top << "," << r.right << "," << r.bottom);
        EXPECT_EQ(Blt_Normal(d, 0, 0, s, &r, 0), 0);
        EXPECT_EQ(Blt_Mirror(d, 0, 0, s, &r, BLT_MIRROR_LR, 0), 0);
        EXPECT_EQ(Blt_Stretch(d, nullptr, s, &r, 0, 0), 0);
    }
    EXPECT_EQ(PixelsOf(d), Pixels(16, 0));

    // Right and bottom are exclusive, so this is 2 x 1 and fills just the first two pixels.
    Rect part = {1, 2, 3, 3};
    EXPECT_EQ(Blt_Normal(d, 0, 0, s, &part, 0), 1);
    EXPECT_EQ(PixelsOf(d), (Pixels{5, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    EXPECT_EQ(Blt_Normal(nullptr, 0, 0, s, nullptr, 0), 0);
    EXPECT_EQ(Blt_Normal(d, 0, 0, nullptr, nullptr, 0), 0);
    EXPECT_EQ(Blt_Mirror(d, 0, 0, nullptr, nullptr, 1, 0), 0);
    EXPECT_EQ(Blt_Stretch(nullptr, nullptr, s, nullptr, 0, 0), 0);
    EXPECT_EQ(Blt_Stretch(d, nullptr, nullptr, nullptr, 0, 0), 0);
}

TEST_F(BlitTest, OverlappingCopyWithinOneSurface) {
    // Every copy within one surface comes out as if the source were read
    // whole before anything is written: shifted right (read left to right),
    // shifted down (read top to bottom), keyed (pixel by pixel) and stretched.
    struct Case {
        const char* what;
        Rect src;
        int32_t x, y;
        bool keyed;
        Pixels after;
    };
    // Shifting right is the risky direction: a copy that reread its own output from left to right
    // would turn 1 2 3 4 into 1 1 1 1 instead of 1 1 2 3.
    const Case cases[] = {
        {"right by one", {0, 0, 3, 2}, 1, 0, false, {1, 1, 2, 3, 5, 5, 6, 7}},
        {"right by one, keyed", {0, 0, 3, 2}, 1, 0, true, {1, 1, 2, 3, 5, 5, 6, 7}},
        {"down by one", {0, 0, 4, 1}, 0, 1, false, {1, 2, 3, 4, 1, 2, 3, 4}},
        {"left by one", {1, 0, 4, 2}, 0, 0, true, {2, 3, 4, 4, 6, 7, 8, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Surface* s = Make(4, 2, {1, 2, 3, 4, 5, 6, 7, 8});
        if (c.keyed) {
            // No pixel here has this value, so keyed and unkeyed copies must agree.
            Surf_SetColorKey(s, 0xFFFF);  // forces the pixel-by-pixel copy
        }
        EXPECT_EQ(Blt_Normal(s, c.x, c.y, s, &c.src, c.keyed ? 1 : 0), 1);
        EXPECT_EQ(PixelsOf(s), c.after);
    }

    Surface* column = Make(1, 3, {1, 2, 3});
    Rect top2 = {0, 0, 1, 2};
    Rect all = {0, 0, 1, 3};
    // The three rows read source rows 0, 0 and 1. Row 1 is overwritten with 1 before row 2 needs
    // its old 2, so working in place without saving the source would give 1 1 1.
    EXPECT_EQ(Blt_Stretch(column, &all, column, &top2, 0, 0), 1);
    EXPECT_EQ(PixelsOf(column), (Pixels{1, 1, 2}));
}

}  // namespace
