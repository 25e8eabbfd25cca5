// The clipping shared by every blit.
#include <gtest/gtest.h>

#include <climits>

#include "platform/gfx/ddraw.h"

// Rect lives in the global namespace; its comparison and printing must too.
static bool operator==(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

static std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

namespace {

// Describes a 16-bit surface without making one: clipping is tested with sizes alone, and no
// display has to be opened. The pitch is two bytes a pixel.
SurfaceDesc Dest(int32_t width, int32_t height) {
    SurfaceDesc desc{};
    desc.width = width;
    desc.height = height;
    desc.pitch = width * 2;
    desc.bitCount = 16;
    return desc;
}

// Right and bottom are exclusive: a picture at x = 640 is already outside. The size equals that of
// the destination used in both tables.
const Rect kScreen = {0, 0, 640, 480};

TEST(BltClip, CutsTheSourceToTheVisiblePart) {
    struct Case {
        const char* what;
        // Null means that the whole surface is the limit.
        const Rect* clip;
        int32_t x, y;
        Rect src;
        // The mirror flags decide which end of the source is lost. A flag for the other direction
        // has no influence, as the up-down case at the left edge shows.
        uint32_t flags;
        int result;
        // Compared only when the result is 1; the refused cases leave these at zero.
        int32_t outX, outY;
        Rect outSrc;
    };
    const Rect inner = {100, 50, 200, 150};
    // Reaches past the surface on all sides, so the surface itself must still limit the result.
    const Rect wide = {-100, -100, 1000, 1000};
    // At x = -5, five columns are hidden and the source starts at 5. Mirrored, the hidden columns
    // are the last of the source, so its right side drops from 20 to 15. With the inner clip, a
    // 200-pixel source at 90 loses 10 on the left and 90 on the right, leaving 10 to 110. The last
    // case is 2^32 - 1 wide, and 2^31 columns are hidden on the left, so the arithmetic needs more
    // than 32 bits.
    const Case cases[] = {
        {"inside", &kScreen, 10, 20, {0, 0, 20, 10}, 0, 1, 10, 20, {0, 0, 20, 10}},
        {"left edge", &kScreen, -5, 0, {0, 0, 20, 10}, 0, 1, 0, 0, {5, 0, 20, 10}},
        {"left edge mirrored",
         &kScreen,
         -5,
         0,
         {0, 0, 20, 10},
         BLT_MIRROR_LR,
         1,
         0,
         0,
         {0, 0, 15, 10}},
        {"left edge up-down only",
         &kScreen,
         -5,
         0,
         {0, 0, 20, 10},
         BLT_MIRROR_UD,
         1,
         0,
         0,
         {5, 0, 20, 10}},
        {"right edge", &kScreen, 630, 0, {0, 0, 20, 10}, 0, 1, 630, 0, {0, 0, 10, 10}},
        {"right edge mirrored",
         &kScreen,
         630,
         0,
         {0, 0, 20, 10},
         BLT_MIRROR_LR,
         1,
         630,
         0,
         {10, 0, 20, 10}},
        {"both edges", &inner, 90, 60, {0, 0, 200, 10}, 0, 1, 100, 60, {10, 0, 110, 10}},
        {"top edge", &kScreen, 0, -3, {0, 0, 4, 10}, 0, 1, 0, 0, {0, 3, 4, 10}},
        {"top edge mirrored", &kScreen, 0, -3, {0, 0, 4, 10}, BLT_MIRROR_UD, 1, 0, 0, {0, 0, 4, 7}},
        {"bottom edge mirrored",
         &kScreen,
         0,
         475,
         {0, 0, 4, 10},
         BLT_MIRROR_UD,
         1,
         0,
         475,
         {0, 5, 4, 10}},
        {"offset source", &kScreen, -2, 0, {30, 40, 35, 45}, 0, 1, 0, 0, {32, 40, 35, 45}},
        {"clip wider than the surface",
         &wide,
         -5,
         -5,
         {0, 0, 700, 500},
         0,
         1,
         0,
         0,
         {5, 5, 645, 485}},
        {"no clip: the whole surface",
         nullptr,
         635,
         -1,
         {0, 0, 10, 10},
         0,
         1,
         635,
         0,
         {0, 1, 5, 10}},
        {"at the right edge", &kScreen, 640, 0, {0, 0, 20, 10}, 0, 0, 0, 0, {}},
        {"beyond the right edge", &kScreen, 700, 0, {0, 0, 20, 10}, 0, 0, 0, 0, {}},
        {"at the bottom edge", &kScreen, 0, 480, {0, 0, 20, 10}, 0, 0, 0, 0, {}},
        {"at the clip's right edge", &inner, 200, 60, {0, 0, 20, 10}, 0, 0, 0, 0, {}},
        {"at the clip's bottom edge", &inner, 120, 150, {0, 0, 20, 10}, 0, 0, 0, 0, {}},
        {"left of the clip", &kScreen, -20, 0, {0, 0, 20, 10}, 0, 0, 0, 0, {}},
        {"above the clip", &kScreen, 0, -10, {0, 0, 20, 10}, BLT_MIRROR_UD, 0, 0, 0, {}},
        {"empty source", &kScreen, 0, 0, {5, 0, 5, 10}, 0, 0, 0, 0, {}},
        {"inverted source", &kScreen, 0, 0, {0, 9, 5, 3}, 0, 0, 0, 0, {}},
        {"far left", &kScreen, INT32_MIN, 0, {0, 0, INT32_MAX, 10}, 0, 0, 0, 0, {}},
        {"far left, long source",
         &kScreen,
         INT32_MIN,
         0,
         {INT32_MIN, 0, INT32_MAX, 10},
         0,
         1,
         0,
         0,
         {0, 0, 640, 10}},
    };
    SurfaceDesc dest = Dest(640, 480);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Copies, because Blt_Clip changes its arguments in place and the table has to keep the
        // originals for the comparison after a refusal.
        int32_t x = c.x, y = c.y;
        Rect src = c.src;
        // Ends the test on a wrong result, since the checks below choose their expected values by
        // it.
        ASSERT_EQ(Blt_Clip(&dest, c.clip, &x, &y, &src, c.flags), c.result);
        if (c.result) {
            EXPECT_EQ(x, c.outX);
            EXPECT_EQ(y, c.outY);
            EXPECT_EQ(src, c.outSrc);
        } else {  // a refused clip leaves the arguments alone
            EXPECT_EQ(x, c.x);
            EXPECT_EQ(y, c.y);
            EXPECT_EQ(src, c.src);
        }
    }
}

// A null clip is allowed, so it stays null here while the other pointers are made null one at a
// time.
TEST(BltClip, RefusesNullArguments) {
    SurfaceDesc dest = Dest(10, 10);
    int32_t x = 0, y = 0;
    // A rectangle that would be visible, so the null pointer is the only reason for the refusal.
    Rect src = {0, 0, 4, 4};
    EXPECT_EQ(Blt_Clip(nullptr, nullptr, &x, &y, &src, 0), 0);
    EXPECT_EQ(Blt_Clip(&dest, nullptr, nullptr, &y, &src, 0), 0);
    EXPECT_EQ(Blt_Clip(&dest, nullptr, &x, nullptr, &src, 0), 0);
    EXPECT_EQ(Blt_Clip(&dest, nullptr, &x, &y, nullptr, 0), 0);
    EXPECT_EQ(Blt_ClipStretch(nullptr, nullptr, &src, &src, 0), 0);
    EXPECT_EQ(Blt_ClipStretch(&dest, nullptr, nullptr, &src, 0), 0);
    EXPECT_EQ(Blt_ClipStretch(&dest, nullptr, &src, nullptr, 0), 0);
}

TEST(BltClipStretch, CutsTheSourceInProportion) {
    struct Case {
        const char* what;
        const Rect* clip;
        // The two rectangles may differ in size; their ratio is the scale in each direction.
        Rect dst, src;
        uint32_t flags;
        int result;
        Rect outDst, outSrc;
    };
    const Rect inner = {100, 50, 200, 150};
    // The source loses its share of the destination's cut: cut x source size / destination size.
    // In the second case 100 source pixels fill 50, so 10 hidden pixels take 10 x 100 / 50 = 20.
    // With the inner clip both cuts are 50 x 100 / 200 = 25, each reckoned with the full sizes.
    // One hidden pixel of 3 for a source of 2 gives 2 / 3, which truncates to 0 and leaves the
    // source whole. In the last case the product is 2000000000 x 1000000000, which needs 64 bits.
    const Case cases[] = {
        {"inside",
         &kScreen,
         {10, 10, 60, 20},
         {0, 0, 100, 10},
         0,
         1,
         {10, 10, 60, 20},
         {0, 0, 100, 10}},
        {"halved at the left edge",
         &kScreen,
         {-10, 0, 40, 10},
         {0, 0, 100, 10},
         0,
         1,
         {0, 0, 40, 10},
         {20, 0, 100, 10}},
        {"halved at the left edge mirrored",
         &kScreen,
         {-10, 0, 40, 10},
         {0, 0, 100, 10},
         BLT_MIRROR_LR,
         1,
         {0, 0, 40, 10},
         {0, 0, 80, 10}},
        {"doubled at the right edge",
         &kScreen,
         {620, 0, 660, 10},
         {0, 0, 20, 10},
         0,
         1,
         {620, 0, 640, 10},
         {0, 0, 10, 10}},
        {"doubled at the right edge mirrored",
         &kScreen,
         {620, 0, 660, 10},
         {0, 0, 20, 10},
         BLT_MIRROR_LR,
         1,
         {620, 0, 640, 10},
         {10, 0, 20, 10}},
        {"both sides against the sizes before the cut",
         &inner,
         {50, 60, 250, 70},
         {0, 0, 100, 10},
         0,
         1,
         {100, 60, 200, 70},
         {25, 0, 75, 10}},
        {"top edge mirrored",
         &kScreen,
         {0, -10, 10, 40},
         {0, 0, 10, 100},
         BLT_MIRROR_UD,
         1,
         {0, 0, 10, 40},
         {0, 0, 10, 80}},
        {"bottom edge",
         &kScreen,
         {0, 470, 10, 490},
         {0, 0, 10, 4},
         0,
         1,
         {0, 470, 10, 480},
         {0, 0, 10, 2}},
        {"cut truncated toward zero",
         &kScreen,
         {-1, 0, 2, 1},
         {0, 0, 2, 1},
         0,
         1,
         {0, 0, 2, 1},
         {0, 0, 2, 1}},
        {"at the right edge", &kScreen, {640, 0, 680, 10}, {0, 0, 20, 10}, 0, 0, {}, {}},
        {"beyond the right edge", &kScreen, {641, 0, 680, 10}, {0, 0, 20, 10}, 0, 0, {}, {}},
        {"at the bottom edge", &kScreen, {0, 480, 10, 490}, {0, 0, 10, 10}, 0, 0, {}, {}},
        {"left of the clip", &kScreen, {-40, 0, 0, 10}, {0, 0, 20, 10}, 0, 0, {}, {}},
        {"no destination width", &kScreen, {5, 0, 5, 10}, {0, 0, 20, 10}, 0, 0, {}, {}},
        {"inverted destination", &kScreen, {30, 0, 5, 10}, {0, 0, 20, 10}, 0, 0, {}, {}},
        {"inverted source", &kScreen, {0, 0, 10, 10}, {20, 0, 0, 10}, 0, 0, {}, {}},
        {"products beyond 32 bits",
         &kScreen,
         {-2000000000, 0, 2000000000, 10},
         {0, 0, 1000000000, 10},
         0,
         1,
         {0, 0, 640, 10},
         {500000000, 0, 500000160, 10}},
    };
    SurfaceDesc dest = Dest(640, 480);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both rectangles are changed in place, so the call works on copies.
        Rect dst = c.dst, src = c.src;
        ASSERT_EQ(Blt_ClipStretch(&dest, c.clip, &dst, &src, c.flags), c.result);
        // After a refusal this test says nothing about the rectangles, unlike the one for
        // Blt_Clip.
        if (c.result) {
            EXPECT_EQ(dst, c.outDst);
            EXPECT_EQ(src, c.outSrc);
        }
    }
}

}  // namespace
