// Integer trigonometry, the integer helpers and the drawing primitives.
#include <cmath>
#include <set>
#include <utility>

#include "platform/gfx/fixmath.h"
#include "tests/support/display_fixture.h"

namespace {

TEST(FixMathTable, HoldsTheSineRoundedDown) {
    // Spot values that tell truncation from rounding: the sine of 45 degrees times 65536 is about
    // 46340.95, so the entry must be 46340, not 46341.
    const std::pair<int, int32_t> telling[] = {{0, 0},      {1, 1143},   {2, 2287},   {30, 32768},
                                               {45, 46340}, {60, 56755}, {89, 65526}, {90, 65536}};
    for (auto [d, value] : telling) {
        EXPECT_EQ(SinTable[d], value) << d;
    }
    for (int d = 0; d <= 90; ++d) {
        long double exact =
            std::sin(static_cast<long double>(d) * 3.14159265358979323846L / 180) * 65536;
        // Together the two bounds say entry <= exact < entry + 1. The small tolerance is needed at
        // 30 degrees, where the true product is exactly 32768 but the floating-point one may land
        // just below it.
        EXPECT_LE(SinTable[d], exact + 1e-9L) << d;
        EXPECT_GT(SinTable[d] + 1, exact + 1e-9L) << d;
    }
}

TEST(FixMathTrig, SineAndCosineOfAnyAngle) {
    struct Case {
        int32_t angle, sin, cos;
    };
    // Angles outside 0..359 must be reduced, including negative ones: 725 is two turns plus 5
    // degrees. INT32_MIN is -128 after whole turns, so its sine is -sin(52) and its cosine
    // -sin(38). It also has no positive counterpart in 32 bits, so negating the angle first would
    // overflow.
    const Case cases[] = {
        {0, 0, 65536},        {30, 32768, 56755},   {-30, -32768, 56755},
        {390, 32768, 56755},  {90, 65536, 0},       {-90, -65536, 0},
        {120, 56755, -32768}, {180, 0, -65536},     {210, -32768, -56755},
        {270, -65536, 0},     {300, -56755, 32768}, {359, -1143, 65526},
        {725, 5711, 65286},   {-360, 0, 65536},     {INT32_MIN, -SinTable[52], -SinTable[38]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        EXPECT_EQ(Trig_Sin(c.angle), c.sin);
        EXPECT_EQ(Trig_Cos(c.angle), c.cos);
    }
    // Every quadrant agrees with the others: cos(a) = sin(90 - a) = -sin(a - 90),
    // and a full turn changes nothing.
    for (int32_t a = -720; a <= 720; ++a) {
        SCOPED_TRACE(a);
        // Exact equality holds only because the sign is applied to an already truncated table
        // entry. Rounding negative values down instead would put the quadrants one unit apart.
        ASSERT_EQ(Trig_Cos(a), Trig_Sin(90 - a));
        ASSERT_EQ(Trig_Cos(a), -Trig_Sin(a - 90));
        ASSERT_EQ(Trig_Sin(a), Trig_Sin(a + 360));
    }
}

TEST(FixMathTrig, MultipliedSineTruncatesBeforeTheSign) {
    struct Case {
        bool cosine;
        int32_t r, angle, result;
    };
    // Halves show the direction of rounding: -3 x 32768 / 65536 is -1.5 and must give -1, where a
    // plain right shift would give -2. The last row gives 707092 rather than the true 707106,
    // because the truncated table entry 46340 is what gets multiplied.
    const Case cases[] = {
        {false, 100, 30, 50},
        {false, -3, 30, -1},
        {false, 3, 210, -1},
        {true, 10, 120, -5},
        {true, 3, 240, -1},
        {false, 0, 77, 0},
        // Beyond the 16-bit radius the product needs 64 bits.
        {false, 100000, 30, 50000},
        {true, -40000, 60, -20000},
        {false, INT32_MAX, 90, INT32_MAX},
        {false, INT32_MIN, 90, INT32_MIN},
        {true, 1000000, 45, 707092},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.cosine ? "cos " : "sin ") << c.r << " " << c.angle);
        EXPECT_EQ(c.cosine ? Trig_MulCos(c.r, c.angle) : Trig_MulSin(c.r, c.angle), c.result);
    }
    // Within the 16-bit radius the result is the 32-bit product's.
    for (int32_t r : {-32767, -1000, -7, 7, 1000, 32767}) {
        for (int32_t a = 0; a < 360; a += 7) {
            // The entry is at most 65536, so with a radius of 32767 the product is at most
            // 2147418112 and still fits in 32 bits. A radius of 32768 could already overflow here.
            int32_t entry = std::abs(Trig_Sin(a));
            int32_t expected = r * entry / 65536;
            ASSERT_EQ(Trig_MulSin(r, a), Trig_Sin(a) < 0 ? -expected : expected) << r << " " << a;
        }
    }
}

// The shift set by Trig_SetShift outlives the call, so tests that change it need this fixture.
class FixMathShift : public ::testing::Test {
protected:
    // Runs even after a failed assertion, so a test that follows in the same process starts from a
    // shift of 16 again.
    void TearDown() override { Trig_SetShift(16); }
};

TEST_F(FixMathShift, RotationTermsUseTheShiftAtQuarterTurns) {
    struct Case {
        int32_t shift, angle, rotSin, rotCos;
    };
    // The sine term has its sign reversed: 90 degrees gives -65536. Only quarter turns follow the
    // shift; at shift 12 they give 4096 (1 << 12), while 30 degrees keeps the 16.16 values -32768
    // and 56755. Shifts out of range act as the nearest limit: 40 gives 1 << 30 and -3 gives 1 <<
    // 0.
    const Case cases[] = {
        {16, 0, 0, 65536},       {16, 90, -65536, 0},     {16, 180, 0, -65536}, {16, 270, 65536, 0},
        {16, 45, -46340, 46340}, {16, -90, 65536, 0},     {12, 90, -4096, 0},   {12, 360, 0, 4096},
        {12, 180, 0, -4096},     {12, 30, -32768, 56755}, {40, 0, 0, 1 << 30},  {-3, 270, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "shift " << c.shift << " angle " << c.angle);
        Trig_SetShift(c.shift);
        EXPECT_EQ(Trig_RotSin(c.angle), c.rotSin);
        EXPECT_EQ(Trig_RotCos(c.angle), c.rotCos);
    }
}

TEST(FixMathTrig, RotateTurnsCounterClockwiseOnTheScreen) {
    struct Case {
        int32_t x, y, angle, cx, cy;
        Point out;
    };
    // With y growing downward, a counter-clockwise quarter turn takes a point 10 to the right of
    // the centre to 10 above it, so y drops from 100 to 90.
    const Case cases[] = {
        {110, 100, 90, 100, 100, {100, 90}},
        {110, 100, 180, 100, 100, {90, 100}},
        {110, 100, 270, 100, 100, {100, 110}},
        {110, 100, 360, 100, 100, {110, 100}},
        {110, 100, 0, 100, 100, {110, 100}},
        // Not reduced first: these go through the general formula.
        {110, 100, 450, 100, 100, {100, 90}},
        {110, 100, -90, 100, 100, {100, 110}},
        {110, 100, 720, 100, 100, {110, 100}},
        // c = 46340, s = -46340: 463400 >> 16 = 7 and -463400 >> 16 = -8.
        {110, 100, 45, 100, 100, {107, 92}},
        {0, 0, 45, 0, 0, {0, 0}},
        // Distances beyond 16 bits: (46340 x 100000) >> 16 = 70709, and
        // -4634000000 >> 16 = -70710.
        {100000, 0, 45, 0, 0, {70709, -70710}},
        {-50000, 3, 90, 0, 0, {3, 50000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " at " << c.angle);
        // No case expects (-1, -1), so a call that leaves the point unwritten fails.
        Point out = {-1, -1};
        Trig_Rotate(&out, c.x, c.y, c.angle, c.cx, c.cy);
        EXPECT_EQ(out.x, c.out.x);
        EXPECT_EQ(out.y, c.out.y);
    }
    // A null result pointer must be accepted; the check is that the call returns at all.
    Trig_Rotate(nullptr, 1, 2, 45, 0, 0);
}

TEST(FixMathTrig, AngleUsesTheProgramsDegreeFactor) {
    struct Case {
        int32_t x0, y0, x1, y1, angle;
    };
    // Here 90 degrees points toward larger y. The result is cut toward zero before a turn is
    // added: (10, -1) is about -5.71, becomes -5 and then 355. (7, 57) is about 82.9987 degrees,
    // so getting 83 needs a factor slightly above 180 / pi. The INT32 extremes need differences
    // wider than 32 bits, and equal points give 0.
    const Case cases[] = {
        {0, 0, 10, 0, 0},
        {0, 0, 0, 10, 90},
        {0, 0, 0, -10, 270},
        {0, 0, -10, 0, 180},
        {0, 0, 10, -1, 355},
        {5, 5, 5, 5, 0},
        {0, 0, 7, 57, 83},
        {0, 0, 10, 10, 45},
        {0, 0, -10, -10, 225},
        {INT32_MIN, 0, INT32_MAX, 0, 0},
        {0, INT32_MAX, 0, INT32_MIN, 270},
    };
    for (const Case& c : cases) {
        // Widened before subtracting, since the extreme cases would overflow 32 bits in the
        // message itself.
        SCOPED_TRACE(::testing::Message() << c.x1 - int64_t{c.x0} << "," << c.y1 - int64_t{c.y0});
        EXPECT_EQ(Trig_Angle(c.x0, c.y0, c.x1, c.y1), c.angle);
    }
}

TEST(FixMathTrig, SectorsAroundNinetyDegrees) {
    struct Case {
        int32_t width, first, last, sector;
    };
    // Widths 45 and 90 centre sector 0 on 90 degrees: with 45 it covers 68..112. Width 180 instead
    // starts sector 0 at 90 and runs to 269. Numbers rise with the angle and wrap, so at width 1
    // the angle 89 falls in sector 359. A width of zero or less gives sector 0.
    const Case cases[] = {
        {45, 68, 112, 0},  {45, 113, 157, 1},  {45, 23, 67, 7},  {45, 338, 359, 6},
        {180, 90, 269, 0}, {180, 270, 359, 1}, {180, 0, 89, 1},  {360, 90, 359, 0},
        {360, 0, 89, 0},   {90, 45, 134, 0},   {90, 0, 44, 3},   {1, 90, 90, 0},
        {1, 89, 89, 359},  {0, 0, 359, 0},     {-45, 0, 359, 0},
    };
    for (const Case& c : cases) {
        for (int32_t a = c.first; a <= c.last; ++a) {
            // Whole turns either way must not change the sector; the -720 turn makes each angle
            // negative.
            for (int32_t turn : {0, 360, -720}) {
                ASSERT_EQ(Trig_Sector(a + turn, c.width), c.sector)
                    << "width " << c.width << " angle " << a + turn;
            }
        }
    }
}

TEST(FixMathTrig, AngleDifferenceIsNegativeTowardTheLowerHalf) {
    struct Case {
        int32_t a, b, diff;
    };
    // For angles in 0..359 the result is a - b brought within half a turn: 10 - 350 = -340 becomes
    // 20. Opposite angles depend on the order, 180 for (0, 180) but -180 for (180, 0). Other
    // angles are not reduced first, so (0, 1000) gives 640, more than half a turn.
    const Case cases[] = {
        {10, 350, 20},  {350, 10, -20},  {0, 90, -90},  {0, 180, 180}, {0, 270, 90},   {90, 90, 0},
        {180, 0, -180}, {300, 60, -120}, {0, -89, -89}, {0, -90, 90},  {0, 1000, 640},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Trig_AngleDiff(c.a, c.b), c.diff) << c.a << " " << c.b;
    }
}

TEST(FixMathInteger, SquareRootDistanceAndDigits) {
    // The root rounds up, so 17 gives 5, and anything below 1 gives 1. 46340 squared is
    // 2147395600, the largest square that fits in 32 bits; one more must give 46341, whose own
    // square no longer fits.
    const std::pair<int32_t, int32_t> roots[] = {
        {INT32_MIN, 1},
        {-5, 1},
        {0, 1},
        {1, 1},
        {2, 2},
        {16, 4},
        {17, 5},
        {2147395600, 46340},
        {2147395601, 46341},
        {INT32_MAX, 46341},
    };
    for (auto [v, n] : roots) {
        EXPECT_EQ(Math_Sqrt(v), n) << v;
    }

    struct Dist {
        int32_t x0, y0, x1, y1, sq;
    };
    // In the last case the difference is 4294967295, whose square exceeds even a signed 64-bit
    // integer, so widening the product alone is not enough to reach the limit correctly.
    const Dist dists[] = {
        {0, 0, 3, 4, 25},
        {-3, 7, 0, 3, 25},
        {0, 0, 46340, 0, 2147395600},
        // Beyond 32 bits the distance stays the largest value, never wraps.
        {0, 0, 40000, 40000, INT32_MAX},
        {INT32_MIN, 0, INT32_MAX, 0, INT32_MAX},
    };
    for (const Dist& d : dists) {
        EXPECT_EQ(Math_DistSq(d.x0, d.y0, d.x1, d.y1), d.sq) << d.x1 << "," << d.y1;
    }

    // The minus sign counts as a character: -45 gives 3, and INT32_MIN gives ten digits plus the
    // sign.
    const std::pair<int32_t, int32_t> counts[] = {{0, 1},   {7, 1},          {10, 2},
                                                  {-45, 3}, {INT32_MAX, 10}, {INT32_MIN, 11}};
    for (auto [n, count] : counts) {
        EXPECT_EQ(Math_DigitCount(n), count) << n;
    }

    struct Digit {
        int32_t n, pos, flag, digit;
    };
    // Position 0 is the units digit. Outside the number the flag picks the answer: -1 when it is
    // 0, and 0 when it is 1. The sign takes up a position, so -5 has a 0 at position 1 and ends
    // only at position 2.
    const Digit digits[] = {
        {1234, 0, 0, 4},      {1234, 3, 0, 1},  {1234, 4, 0, -1},         {1234, 4, 1, 0},
        {-5, 0, 0, 5},        {-5, 1, 0, 0},    {-5, 2, 0, -1},           {0, 0, 0, 0},
        {1234, -1, 0, -1},    {1234, -1, 1, 0}, {1234, INT32_MIN, 0, -1}, {1234, INT32_MAX, 1, 0},
        {INT32_MIN, 9, 0, 2},
    };
    for (const Digit& d : digits) {
        EXPECT_EQ(Math_GetDigit(d.n, d.pos, d.flag), d.digit) << d.n << " at " << d.pos;
    }
}

// ---------------------------------------------------------------------------
// Primitives

using PixelSet = std::set<std::pair<int32_t, int32_t>>;  // (x, y)

class PrimTest : public SurfaceFixture {
protected:
    static constexpr uint32_t kColour = 0xABCD1234;  // draws 0x1234

    // Draws onto a cleared surface and returns the pixels written, checking
    // that each holds the colour's low 16 bits and that the lock was undone.
    template <typename Draw>
    PixelSet Drawn(int32_t width, int32_t height, Draw draw) {
        Surface* s = Surf_Create(width, height, SURF_SYSTEMMEMORY);
        // ASSERT_NE needs a function returning void, so the check is followed by an explicit
        // return.
        EXPECT_NE(s, nullptr);
        if (!s) {
            return {};
        }
        draw(s);
        // Checked before the pixels are read back, so the count reflects the draw call alone.
        EXPECT_EQ(s->lockCount, 0);
        PixelSet out;
        std::vector<uint16_t> pixels = PixelsOf(s);
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                uint16_t p = pixels[size_t(y) * width + x];
                // Zero means untouched, which works because the test colour's low 16 bits are not
                // zero.
                if (p) {
                    EXPECT_EQ(p, 0x1234);
                    out.insert({x, y});
                }
            }
        }
        Surf_Release(s);
        return out;
    }

    // Both ends are included, unlike the lines under test: a line from 3 to 7 is expected as
    // Row(3, 6, y).
    static PixelSet Row(int32_t x0, int32_t x1, int32_t y) {
        PixelSet out;
        for (int32_t x = x0; x <= x1; ++x) {
            out.insert({x, y});
        }
        return out;
    }
    // The fixed coordinate comes last here too, so the arguments are y, y, x while the stored
    // pairs stay (x, y).
    static PixelSet Column(int32_t y0, int32_t y1, int32_t x) {
        PixelSet out;
        for (int32_t y = y0; y <= y1; ++y) {
            out.insert({x, y});
        }
        return out;
    }
    // A union, so corners shared by a row and a column count once.
    static PixelSet Join(std::initializer_list<PixelSet> parts) {
        PixelSet out;
        for (const PixelSet& p : parts) {
            out.insert(p.begin(), p.end());
        }
        return out;
    }
};

// The first end is drawn and the second is not. The far end is also limited to the last column or
// row before that rule applies: 0 to 640 on a width of 640 stops at 638. The fixed coordinate has
// no such loss, and row 19 of 20 is drawn.
TEST_F(PrimTest, LinesAreHalfOpenAndClipped) {
    struct Case {
        const char* what;
        bool vertical;
        int32_t a, b, at;  // ends and the row (or column)
        PixelSet drawn;
    };
    // On a 640 x 20 surface (columns) and its 20 x 640 transpose (rows).
    const Case cases[] = {
        {"whole width: the last column stays", false, 0, 640, 5, Row(0, 638, 5)},
        {"ends swapped: nothing", false, 10, 5, 5, {}},
        {"left of the surface", false, -5, 3, 5, Row(0, 2, 5)},
        {"far end not drawn", false, 3, 7, 0, Row(3, 6, 0)},
        {"one pixel long: nothing", false, 4, 4, 0, {}},
        {"beyond the right edge", false, 700, 800, 5, {}},
        {"wholly left", false, -20, -1, 5, {}},
        {"row above", false, 0, 10, -1, {}},
        {"row below", false, 0, 10, 20, {}},
        {"last row", false, 1, 3, 19, Row(1, 2, 19)},
        {"whole height: the last row stays", true, 0, 640, 5, Column(0, 638, 5)},
        {"vertical ends swapped", true, 10, 5, 5, {}},
        {"above the surface", true, -5, 3, 5, Column(0, 2, 5)},
        {"vertical far end not drawn", true, 3, 7, 0, Column(3, 6, 0)},
        {"column left", true, 0, 10, -1, {}},
        {"column right", true, 0, 10, 20, {}},
        {"last column", true, 1, 3, 19, Column(1, 2, 19)},
        {"vertical extremes", true, INT32_MIN, INT32_MAX, 2, Column(0, 638, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Width and height swap with the direction, so the ends always run along the 640-pixel
        // side and the fixed coordinate is tested against 20.
        if (c.vertical) {
            EXPECT_EQ(Drawn(20, 640, [&](Surface* s) { Prim_VLine(s, c.a, c.b, c.at, kColour); }),
                      c.drawn);
        } else {
            EXPECT_EQ(Drawn(640, 20, [&](Surface* s) { Prim_HLine(s, c.a, c.b, c.at, kColour); }),
                      c.drawn);
        }
    }
}

TEST_F(PrimTest, RectangleLeavesTheFarCorner) {
    struct Case {
        const char* what;
        int32_t x0, y0, x1, y1;
        PixelSet drawn;
    };
    // Each side omits its far end. The row at y = 7 stops at x = 4 and the column at x = 5 stops
    // at y = 6, so (5, 7) is missing; the other three corners are the start of some side.
    const PixelSet box = Join({Row(2, 4, 3), Row(2, 4, 7), Column(3, 6, 2), Column(3, 6, 5)});
    const Case cases[] = {
        {"corners in any order", 5, 7, 2, 3, box},
        {"ordered corners", 2, 3, 5, 7, box},
        {"mixed corners", 2, 7, 5, 3, box},
        {"cut at the surface", -2, -2, 3, 3, Join({Row(0, 2, 3), Column(0, 2, 3)})},
        {"one point: nothing", 4, 4, 4, 4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PixelSet drawn =
            Drawn(10, 10, [&](Surface* s) { Prim_Rect(s, c.x0, c.y0, c.x1, c.y1, kColour); });
        EXPECT_EQ(drawn, c.drawn);
    }
}

TEST_F(PrimTest, CircleOutlines) {
    struct Case {
        const char* what;
        int32_t cx, cy, r;
        PixelSet drawn;
    };
    // At radius 2 the outline keeps its corners, so it is a full square from 8 to 12 and not a
    // rounded shape.
    PixelSet square5 = Join({Row(8, 12, 8), Row(8, 12, 12), Column(8, 12, 8), Column(8, 12, 12)});
    PixelSet ring1 = Join({Row(9, 11, 9), Row(9, 11, 11), {{9, 10}, {11, 10}}});
    const Case cases[] = {
        {"radius 0: the centre", 10, 10, 0, {{10, 10}}},
        {"radius 1: the eight neighbours", 10, 10, 1, ring1},
        {"radius 2: the 5 x 5 outline", 10, 10, 2, square5},
        {"negative radius: nothing", 10, 10, -1, {}},
        {"cut at the corner", 0, 0, 1, {{1, 0}, {0, 1}, {1, 1}}},
        {"wholly outside", -50, -50, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Drawn(21, 21, [&](Surface* s) { Prim_Circle(s, c.cx, c.cy, c.r, kColour); }),
                  c.drawn);
    }

    // Radius 10 about (0, 0) on a 12 x 12 surface shows the quarter from
    // (10, 0) to (0, 10) alone.
    const PixelSet quarter =
        Join({Column(0, 4, 10), Column(5, 6, 9), {{8, 7}, {7, 8}}, Row(5, 6, 9), Row(0, 4, 10)});
    // Centre and radius keep the visible arc within 0..10, so this compares the whole quarter,
    // which mirrors itself across x = y: (8, 7) pairs with (7, 8).
    EXPECT_EQ(Drawn(12, 12, [&](Surface* s) { Prim_Circle(s, 0, 0, 10, kColour); }), quarter);
    // A radius far larger than the surface touches nothing inside it.
    EXPECT_EQ(Drawn(12, 12, [&](Surface* s) { Prim_Circle(s, 6, 6, 100000, kColour); }),
              PixelSet{});
}

TEST_F(PrimTest, NullSurfaceDrawsNothing) {
    // The other arguments would draw on a real surface, so only the null check can stop these
    // calls; returning without a crash is the whole test.
    Prim_HLine(nullptr, 0, 5, 0, kColour);
    Prim_VLine(nullptr, 0, 5, 0, kColour);
    Prim_Rect(nullptr, 0, 0, 5, 5, kColour);
    Prim_Circle(nullptr, 3, 3, 2, kColour);
}

}  // namespace
