// Rectangles and points.
#include "platform/io/rect.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Compares edge by edge, so an output that was never written can be told from one that was filled
// with the right values.
bool Same(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(RectIntersect, Table) {
    struct Case {
        Rect a, b;
        int result;
        Rect expected;
    };
    // The output starts with these values, which no expected overlap has. The rows with result 0
    // expect them back, so they also check that the output stays unwritten when nothing overlaps.
    const Rect untouched = {-7, -7, -7, -7};
    // The two INT_MIN to INT_MAX rows have a width that does not fit in 32 bits, so a test built
    // on right - left would overflow. Comparing the edges themselves does not.
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 15, 15}, 1, {5, 5, 10, 10}},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, 1, {2, 3, 4, 5}},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, 0, untouched},  // share only an edge
        {{0, 0, 10, 10}, {0, 10, 10, 20}, 0, untouched},
        {{0, 0, 10, 10}, {20, 20, 30, 30}, 0, untouched},
        {{0, 0, 10, 10}, {3, 3, 3, 8}, 0, untouched},  // empty b
        {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {-1, -1, 1, 1}, 1, {-1, -1, 1, 1}},
        {{INT_MIN, 0, INT_MAX, 10}, {INT_MIN, 0, INT_MAX, 10}, 1, {INT_MIN, 0, INT_MAX, 10}},
    };
    for (const Case& c : cases) {
        Rect out = untouched;
        EXPECT_EQ(Rect_Intersect(&out, &c.a, &c.b), c.result);
        EXPECT_TRUE(Same(out, c.expected))
            << out.left << "," << out.top << "," << out.right << "," << out.bottom;
        // Which rectangle comes first must not change the answer; only the return value is
        // compared here.
        Rect swapped = untouched;
        EXPECT_EQ(Rect_Intersect(&swapped, &c.b, &c.a), c.result);
    }
}

TEST(RectContains, EdgesCount) {
    const Rect outer = {0, 0, 10, 10};
    struct Case {
        Rect inner;
        int result;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, 1}, {{1, 1, 9, 9}, 1},   {{-1, 0, 10, 10}, 0},
        {{0, 0, 11, 10}, 0}, {{0, 0, 10, 11}, 0}, {{0, -1, 5, 5}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rect_Contains(&outer, &c.inner), c.result);
}

TEST(RectContainsPt, AllFourEdgesAreInside) {
    struct Case {
        int32_t x, y;
        int result;
    };
    // The point (10, 10) counts as inside, although rectangles that share only an edge do not
    // intersect in the table above.
    const Case cases[] = {
        {0, 0, 1},  {10, 10, 1}, {10, 0, 1}, {5, 5, 1},
        {11, 5, 0}, {5, -1, 0},  {-1, 5, 0}, {5, 11, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Rect_ContainsPt(0, 0, 10, 10, c.x, c.y), c.result) << c.x << "," << c.y;
    }
}

TEST(RectOffset, HorizontalToLeftAndRightVerticalToTopAndBottom) {
    // The x offset goes to left and right, 1 + 10 = 11 and 3 + 10 = 13. The y offset goes to top
    // and bottom, 2 - 20 = -18 and 4 - 20 = -16.
    Rect r = {1, 2, 3, 4};
    EXPECT_EQ(Rect_Offset(&r, 10, -20), 1);
    EXPECT_TRUE(Same(r, {11, -18, 13, -16}));
}

}  // namespace
