// The effect lines: the bar drawer (the spindle of a horizontal streak,
// oblique segments against a plain midpoint-rule model, rows shortened to
// nothing, clipping to a small picture), the parameter pairs of SetParams,
// the screen-effects setting, how many streaks are made and how long they
// live, where speed lines enter and when they are dropped, and the camera
// offset of the focus lines.
#include "screens/effectlines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "adv/config.h"
#include "battle/fxlines.h"
#include "engine/mapstate.h"
#include "platform/gfx/fixmath.h"
#include "platform/io/random.h"
#include "screens_fixture.h"

namespace {

// A black 5-6-5 picture with a guard band around the part the drawer may
// touch.
struct Canvas {
    static constexpr uint16_t kGuard = 0xA5A5;
    int32_t w, h, border;
    std::vector<uint16_t> px;
    Canvas(int32_t width, int32_t height, int32_t guard = 0)
        : w(width),
          h(height),
          border(guard),
          px(size_t(width + 2 * guard) * (height + 2 * guard), guard ? kGuard : 0) {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                At(x, y) = 0;
    }
    int32_t Pitch() const { return w + 2 * border; }
    uint16_t& At(int32_t x, int32_t y) { return px[size_t(y + border) * Pitch() + (x + border)]; }
    LineTarget Target() {
        LineTarget t;
        t.pixels = &At(0, 0);
        t.pitch = Pitch();
        t.width = w;
        t.height = h;
        return t;
    }
    int64_t GuardTouched() const {
        int64_t n = 0;
        for (int32_t y = 0; y < h + 2 * border; ++y)
            for (int32_t x = 0; x < Pitch(); ++x) {
                const bool inside = x >= border && x < border + w && y >= border && y < border + h;
                if (!inside && px[size_t(y) * Pitch() + x] != kGuard)
                    ++n;
            }
        return n;
    }
};

uint16_t Grey565(int v) {
    return uint16_t((v >> 3) << 11 | (v >> 2) << 5 | (v >> 3));
}

LineStreak Streak(int32_t angle, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    LineStreak s;
    s.angle = angle;
    s.octant = Lines_Octant(angle);
    s.x0 = x0 * 256;
    s.y0 = y0 * 256;
    s.x1 = x1 * 256;
    s.y1 = y1 * 256;
    return s;
}

TEST(LineDrawer, OctantsOfTheDirections) {
    const std::pair<int32_t, int32_t> cases[] = {
        {0, 0},    {90, 1},   {180, 2},  {270, 3},  {1, 4},   {44, 4},  {45, 5},  {89, 5},
        {91, 6},   {134, 6},  {135, 7},  {179, 7},  {181, 8}, {224, 8}, {225, 9}, {269, 9},
        {271, 10}, {314, 10}, {315, 11}, {359, 11}, {360, 0}, {-90, 3}, {-1, 11},
    };
    for (const auto& [angle, octant] : cases)
        EXPECT_EQ(Lines_Octant(angle), octant) << angle;
}

// The spindle: half-width 16 gives 32 rows; row i (0 at the axis) is 32 i
// pixels shorter at each end and drawn at 128 - 128 i / 16.
TEST(LineDrawer, HorizontalStreakIsASpindleOf32Rows) {
    Canvas c(1100, 64);
    const LineStreak s = Streak(0, 50, 32, 1050, 32);
    const int64_t written = Lines_DrawStreak(c.Target(), s, 0, 0, 16, 128);
    int64_t expected = 0;
    for (int32_t y = 0; y < c.h; ++y) {
        // Rows 32 - i above and 33 + i below the axis row 32.
        const int32_t i = y <= 32 ? 32 - y : y - 33;
        const bool drawn = i >= 0 && i < 16;
        const int32_t from = 50 + 32 * i, to = 1050 - 32 * i;
        for (int32_t x = 0; x < c.w; ++x) {
            const uint16_t want = drawn && x >= from && x <= to ? Grey565(128 - 8 * i) : 0;
            ASSERT_EQ(c.At(x, y), want) << x << "," << y;
        }
        if (drawn)
            expected += to - from + 1;
    }
    EXPECT_EQ(written, expected);
    // The outermost pair: 480 pixels shorter at each end, at value 8.
    EXPECT_EQ(c.At(529, 17), 0);
    EXPECT_EQ(c.At(530, 17), Grey565(8));
    EXPECT_EQ(c.At(570, 48), Grey565(8));
    EXPECT_EQ(c.At(571, 48), 0);
    EXPECT_EQ(c.At(50, 32), Grey565(128));
    EXPECT_EQ(c.At(1050, 33), Grey565(128));
}

TEST(LineDrawer, GreyIsAddedWithSaturationPerChannel) {
    Canvas c(40, 4);
    const uint16_t start = uint16_t(30 << 11 | 10 << 5 | 2);
    for (int32_t x = 0; x < c.w; ++x)
        c.At(x, 0) = start;
    // Half-width 1: the rows 0 and 1 at level 255 ... rows -1 (none) and 1.
    Lines_DrawStreak(c.Target(), Streak(0, 0, 0, 30, 0), 0, 0, 1, 255);
    // 31 + 30 saturates red, green 10 + 63 saturates, blue 2 + 31 saturates.
    EXPECT_EQ(c.At(5, 0), 0xFFFF);
    const uint16_t half = uint16_t(20 << 11 | 10 << 5 | 3);
    c.At(5, 2) = half;
    Lines_DrawStreak(c.Target(), Streak(0, 0, 1, 30, 1), 0, 0, 1, 80);
    // Row 2 is the row below the axis row 1: 20 + 10, 10 + 20, 3 + 10.
    EXPECT_EQ(c.At(5, 2), uint16_t(30 << 11 | 30 << 5 | 13));
    // The 5-5-5 layout packs the grey with five bits of green.
    Canvas d(40, 2);
    LineTarget t = d.Target();
    t.is555 = true;
    Lines_DrawStreak(t, Streak(0, 0, 0, 30, 0), 0, 0, 1, 128);
    EXPECT_EQ(d.At(3, 0), uint16_t(16 << 10 | 16 << 5 | 16));
}

TEST(LineDrawer, LevelsAboveAndBelowTheRange) {
    Canvas c(100, 8);
    Lines_DrawStreak(c.Target(), Streak(0, 0, 4, 90, 4), 0, 0, 2, 1000);
    EXPECT_EQ(c.At(10, 4), Grey565(255));  // 1000 draws at 255
    EXPECT_EQ(c.At(40, 3), Grey565(255));  // 1000 - 500
    Canvas d(400, 10);
    EXPECT_EQ(Lines_DrawStreak(d.Target(), Streak(0, 0, 4, 300, 4), 0, 0, 4, 0), 0);
    EXPECT_EQ(Lines_DrawStreak(d.Target(), Streak(0, 0, 4, 300, 4), 0, 0, 0, 128), 0);
    EXPECT_EQ(Lines_DrawStreak(d.Target(), Streak(0, 0, 4, 300, 4), 0, 0, -3, 128), 0);
    // Level 3 over half-width 4: every row at 3, 3, 2, 1 (3 - 3 i / 4) is
    // drawn: 301, 237, 173 and 109 pixels on each side.
    EXPECT_EQ(Lines_DrawStreak(d.Target(), Streak(0, 0, 4, 300, 4), 0, 0, 4, 3), 2 * 820);
}

// A row whose shortening leaves it 0 pixels long draws nothing (not one
// pixel); one shortened past its length draws nothing either.
TEST(LineDrawer, ShortenedRowsOfNoLengthDrawNothing) {
    Canvas c(200, 20);
    // 64 long: row 1 is shortened by 32 at each end.
    const int64_t n = Lines_DrawStreak(c.Target(), Streak(0, 100, 10, 164, 10), 0, 0, 3, 128);
    EXPECT_EQ(n, 2 * 65);
    // Rows 10 and 11 are the axis pair; 9 and 12 (i = 1) and 8 and 13 are
    // shortened to nothing.
    for (const int32_t y : {8, 9, 12, 13})
        for (int32_t x = 0; x < c.w; ++x)
            ASSERT_EQ(c.At(x, y), 0) << x << "," << y;
    EXPECT_EQ(c.At(132, 10), Grey565(128));
    EXPECT_EQ(c.At(164, 11), Grey565(128));
    // The same standing upright.
    Canvas v(20, 200);
    EXPECT_EQ(Lines_DrawStreak(v.Target(), Streak(90, 10, 100, 10, 164), 0, 0, 3, 128), 2 * 65);
    EXPECT_EQ(v.At(9, 132), 0);
    EXPECT_EQ(v.At(12, 132), 0);
    EXPECT_EQ(v.At(11, 132), Grey565(128));
}

// The rows of an oblique bar shortened past their length leave no pixel
// farther from the axis than the last row that keeps a length.
TEST(LineDrawer, ObliqueRowsShortenedPastTheirLengthDrawNothing) {
    for (const int32_t angle : {30, 60, 150, 210, 300, 330}) {
        Canvas c(1400, 1400);
        const int32_t cx = 700, cy = 700;
        const int32_t x0 = cx + Trig_MulCos(20, angle), y0 = cy + Trig_MulSin(20, angle);
        const int32_t x1 = x0 + Trig_MulCos(600, angle), y1 = y0 + Trig_MulSin(600, angle);
        LineStreak s = angle < 180 ? Streak(angle, x0, y0, x1, y1) : Streak(angle, x1, y1, x0, y0);
        ASSERT_GT(Lines_DrawStreak(c.Target(), s, 0, 0, 30, 200), 0) << angle;
        // The rows keep a length while 2 x 32 i stays below the 600 pixels
        // along the direction: i <= 9. Every pixel lies within the ten rows
        // (and one pixel of rounding) across the axis.
        const double rad = angle * std::numbers::pi / 180;
        const double dxn = std::cos(rad), dyn = std::sin(rad);
        const bool flat = std::abs(dxn) >= std::abs(dyn);
        for (int32_t y = 0; y < c.h; ++y)
            for (int32_t x = 0; x < c.w; ++x) {
                if (!c.At(x, y))
                    continue;
                // The distance from the axis along the rows' offset.
                const double across =
                    flat ? (y - y0) - (x - x0) * dyn / dxn : (x - x0) - (y - y0) * dxn / dyn;
                ASSERT_LT(std::abs(across), 12.5) << angle << " at " << x << "," << y;
            }
    }
}

// The model of one oblique segment: every pixel from start to end along the
// major axis, the minor axis moving whenever the accumulated difference
// reaches half the major length.
void ModelSegment(Canvas* c, int32_t sx, int32_t sy, int32_t ex, int32_t ey, int v) {
    const int32_t dx = ex - sx, dy = ey - sy;
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const int32_t b = std::abs(xMajor ? dx : dy), a = std::abs(xMajor ? dy : dx);
    const int32_t sM = (xMajor ? dx : dy) > 0 ? 1 : -1, sm = (xMajor ? dy : dx) >= 0 ? 1 : -1;
    int32_t M = xMajor ? sx : sy, m = xMajor ? sy : sx, acc = 0;
    for (int32_t k = 0; k <= b; ++k) {
        const int32_t px = xMajor ? M : m, py = xMajor ? m : M;
        if (px >= 0 && px < c->w && py >= 0 && py < c->h)
            c->At(px, py) = Grey565(v);
        M += sM;
        acc += a;
        if (2 * acc >= b) {
            m += sm;
            acc -= b;
        }
    }
}

// Half-width 1 gives the two unshortened segments on either side of the
// axis: the same pixels as the model, also where the picture cuts them.
TEST(LineDrawer, ObliqueSegmentsFollowTheMidpointRuleWhenClipped) {
    struct Case {
        int32_t angle, x0, y0, x1, y1;
    };
    const Case cases[] = {
        {30, 10, 10, 350, 200},
        {30, -300, -80, 300, 260},
        {60, 40, -50, 120, 300},
        {120, 300, -20, 100, 330},
        {150, 390, 5, -40, 250},
        {210, -50, -30, 420, 240},
        {240, 20, -90, 200, 310},
        {300, 100, 50, 260, 330},
        {330, 10, 60, 420, 300},
        {17, -1000, 100, 1200, 700},
        {73, 150, -400, 260, 700},
        // At 45 degrees the segments are as long across as along.
        {45, 10, 10, 280, 280},
        {135, 390, -20, 80, 290},
        {225, -30, -50, 300, 280},
        {315, 60, 290, 360, -10},
    };
    for (const Case& k : cases) {
        Canvas got(400, 300), want(400, 300);
        const LineStreak s = Streak(k.angle, k.x0, k.y0, k.x1, k.y1);
        Lines_DrawStreak(got.Target(), s, 0, 0, 1, 96);
        const bool flat = s.octant == 4 || s.octant == 7 || s.octant == 8 || s.octant == 11;
        ModelSegment(&want, k.x0, k.y0, k.x1, k.y1, 96);
        if (flat)
            ModelSegment(&want, k.x0, k.y0 + 1, k.x1, k.y1 + 1, 96);
        else
            ModelSegment(&want, k.x0 + 1, k.y0, k.x1 + 1, k.y1, 96);
        for (int32_t y = 0; y < 300; ++y)
            for (int32_t x = 0; x < 400; ++x)
                ASSERT_EQ(got.At(x, y), want.At(x, y))
                    << "angle " << k.angle << " at " << x << "," << y;
    }
}

// The model of a whole oblique bar as the drawing is described: for each
// row i of n on both sides, the segment moved across by -i and 1 + i,
// shortened at both ends by 32 i along the direction (nothing once no
// length is left), every pixel getting the grey of its level added with
// saturation per channel.
void ModelAdd(Canvas* c, int32_t x, int32_t y, int v, bool is555 = false) {
    if (x < 0 || x >= c->w || y < 0 || y >= c->h)
        return;
    uint16_t& p = c->At(x, y);
    if (is555) {
        const int r = std::min(31, (p >> 10 & 31) + (v >> 3));
        const int g = std::min(31, (p >> 5 & 31) + (v >> 3));
        const int b = std::min(31, (p & 31) + (v >> 3));
        p = uint16_t(r << 10 | g << 5 | b);
        return;
    }
    const int r = std::min(31, (p >> 11) + (v >> 3)), g = std::min(63, (p >> 5 & 63) + (v >> 2));
    const int b = std::min(31, (p & 31) + (v >> 3));
    p = uint16_t(r << 11 | g << 5 | b);
}
void ModelAddSegment(Canvas* c, int32_t sx, int32_t sy, int32_t ex, int32_t ey, int v,
                     bool is555 = false) {
    const int32_t dx = ex - sx, dy = ey - sy;
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const int32_t b = std::abs(xMajor ? dx : dy), a = std::abs(xMajor ? dy : dx);
    if (b == 0 || v < 1)
        return;
    const int32_t sM = (xMajor ? dx : dy) > 0 ? 1 : -1, sm = (xMajor ? dy : dx) >= 0 ? 1 : -1;
    int32_t M = xMajor ? sx : sy, m = xMajor ? sy : sx, acc = 0;
    for (int32_t k = 0; k <= b; ++k) {
        ModelAdd(c, xMajor ? M : m, xMajor ? m : M, std::min(v, 255), is555);
        M += sM;
        acc += a;
        if (2 * acc >= b) {
            m += sm;
            acc -= b;
        }
    }
}
void ModelBar(Canvas* c, const LineStreak& st, int32_t w, int32_t level, bool is555 = false) {
    const int32_t x0 = st.x0 >> 8, y0 = st.y0 >> 8, x1 = st.x1 >> 8, y1 = st.y1 >> 8;
    const bool flat = st.octant == 4 || st.octant == 7 || st.octant == 8 || st.octant == 11;
    const int64_t trig = std::llabs(flat ? Trig_Cos(st.angle) : Trig_Sin(st.angle));
    const int64_t n = int64_t(w) * 65536 / trig;
    const int32_t sign = st.octant <= 7 ? 1 : -1;
    for (int64_t i = 0; i < n; ++i) {
        const int v = int(level - level * i / n);
        const int32_t cut = int32_t(sign * 32 * i);
        const int32_t cx = Trig_MulCos(cut, st.angle), cy = Trig_MulSin(cut, st.angle);
        const int32_t whole = flat ? x1 - x0 : y1 - y0;
        const int32_t left = flat ? (x1 - cx) - (x0 + cx) : (y1 - cy) - (y0 + cy);
        if (whole == 0 || left == 0 || (whole > 0) != (left > 0))
            continue;
        for (const int32_t off : {int32_t(-i), int32_t(1 + i)}) {
            const int32_t ox = flat ? 0 : off, oy = flat ? off : 0;
            ModelAddSegment(c, x0 + cx + ox, y0 + cy + oy, x1 - cx + ox, y1 - cy + oy, v, is555);
        }
    }
}

// Wide bars in many directions, partly off a small picture, over pixels
// already lit: the drawer gives exactly the pixels of the model.
TEST(LineDrawer, WideObliqueBarsMatchTheModel) {
    const int32_t widths[] = {3, 9, 16};
    for (int32_t angle = 3; angle < 360; angle += 11) {
        if (angle % 90 == 0)
            continue;
        for (const int32_t w : widths) {
            Canvas got(320, 240), want(320, 240);
            for (int32_t y = 0; y < 240; ++y)
                for (int32_t x = 0; x < 320; ++x)
                    got.At(x, y) = want.At(x, y) = uint16_t((x * 7 + y * 13) & 0x39E7);
            // From near the middle, 20 out, 700 long: the far end leaves the
            // picture, the near rows are shortened past their length.
            const int32_t cx = 150 + angle % 40, cy = 110 + angle % 30;
            const int32_t ax = cx + Trig_MulCos(20, angle), ay = cy + Trig_MulSin(20, angle);
            const int32_t bx = ax + Trig_MulCos(700, angle), by = ay + Trig_MulSin(700, angle);
            const LineStreak s =
                angle < 180 ? Streak(angle, ax, ay, bx, by) : Streak(angle, bx, by, ax, ay);
            Lines_DrawStreak(got.Target(), s, 0, 0, w, 200);
            ModelBar(&want, s, w, 200);
            for (int32_t y = 0; y < 240; ++y)
                for (int32_t x = 0; x < 320; ++x)
                    ASSERT_EQ(got.At(x, y), want.At(x, y))
                        << "angle " << angle << " w " << w << " at " << x << "," << y;
        }
    }
}

// The edges of the oblique drawing against the model: directions next to
// 45 degrees and next to the axes, bars whose centre lies off the picture
// on each side (only a far part or only a flank crosses it), short streaks
// whose outer rows are shortened to nothing, and the drawing offset.
TEST(LineDrawer, ObliqueBarsAtTheEdgesMatchTheModel) {
    struct Case {
        int32_t angle, cx, cy, gap, length, w, dx, dy;
    };
    const Case cases[] = {
        {44, 100, 80, 10, 400, 16, 0, 0},     {46, 100, 80, 10, 400, 16, 0, 0},
        {134, 100, 80, 10, 400, 16, 0, 0},    {136, 100, 80, 10, 400, 16, 0, 0},
        {224, 100, 80, 10, 400, 16, 0, 0},    {226, 100, 80, 10, 400, 16, 0, 0},
        {314, 100, 80, 10, 400, 16, 0, 0},    {316, 100, 80, 10, 400, 16, 0, 0},
        {1, 20, 75, 0, 600, 5, 0, 0},         {179, 180, 75, 0, 600, 5, 0, 0},
        {181, 180, 75, 0, 600, 5, 0, 0},      {359, 20, 75, 0, 600, 5, 0, 0},
        {89, 100, 10, 0, 600, 5, 0, 0},       {91, 100, 10, 0, 600, 5, 0, 0},
        {269, 100, 140, 0, 600, 5, 0, 0},     {271, 100, 140, 0, 600, 5, 0, 0},
        {30, -60, 40, 20, 700, 16, 0, 0},     {150, 260, 40, 20, 700, 16, 0, 0},
        {60, 80, -90, 20, 700, 16, 0, 0},     {300, 120, 240, 20, 700, 16, 0, 0},
        {200, 400, 300, 20, 900, 16, 0, 0},   {20, -500, -100, 0, 1000, 16, 0, 0},
        {290, 100, 75, 60, 1000, 16, 0, 0},   {10, 100, 75, 0, 50, 16, 0, 0},
        {80, 100, 75, 0, 100, 16, 0, 0},      {250, 100, 75, 5, 70, 40, 0, 0},
        {37, 100, 75, 20, 700, 1, 0, 0},      {37, 100, 75, 20, 700, 16, -130, 45},
        {222, 100, 75, 20, 700, 16, 90, -60}, {333, 30, 20, 20, 700, 60, 0, 0},
    };
    for (const Case& k : cases) {
        Canvas got(200, 150), want(200, 150);
        for (int32_t y = 0; y < 150; ++y)
            for (int32_t x = 0; x < 200; ++x)
                got.At(x, y) = want.At(x, y) = uint16_t((x * 5 + y * 11) & 0x39E7);
        const int32_t a = k.angle;
        const int32_t ax = k.cx + Trig_MulCos(k.gap, a), ay = k.cy + Trig_MulSin(k.gap, a);
        const int32_t bx = ax + Trig_MulCos(k.length, a), by = ay + Trig_MulSin(k.length, a);
        const LineStreak s = a < 180 ? Streak(a, ax, ay, bx, by) : Streak(a, bx, by, ax, ay);
        LineStreak moved = s;
        moved.x0 += k.dx * 256, moved.x1 += k.dx * 256;
        moved.y0 += k.dy * 256, moved.y1 += k.dy * 256;
        // Every case reaches the picture.
        EXPECT_GT(Lines_DrawStreak(got.Target(), s, k.dx, k.dy, k.w, 200), 0)
            << "angle " << a << " centre " << k.cx << "," << k.cy;
        ModelBar(&want, moved, k.w, 200);
        for (int32_t y = 0; y < 150; ++y)
            for (int32_t x = 0; x < 200; ++x)
                ASSERT_EQ(got.At(x, y), want.At(x, y))
                    << "angle " << a << " centre " << k.cx << "," << k.cy << " w " << k.w
                    << " offset " << k.dx << "," << k.dy << " at " << x << "," << y;
    }
}

// Oblique bars over pixels of every kind, bright ones included, in both
// layouts: each channel saturates on its own whatever the others hold (in
// 5-5-5 the top bit stays clear).
TEST(LineDrawer, ObliqueBarsOverBrightPixelsSaturatePerChannel) {
    for (const bool is555 : {false, true})
        for (const int32_t a : {25, 65, 115, 155, 205, 245, 295, 335}) {
            Canvas got(160, 120), want(160, 120);
            uint32_t seed = 12345u + uint32_t(a);
            for (int32_t y = 0; y < 120; ++y)
                for (int32_t x = 0; x < 160; ++x) {
                    seed = seed * 1664525u + 1013904223u;
                    const uint16_t p = uint16_t(seed >> 16) & (is555 ? 0x7FFF : 0xFFFF);
                    got.At(x, y) = want.At(x, y) = p;
                }
            const int32_t bx = 80 + Trig_MulCos(300, a), by = 60 + Trig_MulSin(300, a);
            const LineStreak s = a < 180 ? Streak(a, 80, 60, bx, by) : Streak(a, bx, by, 80, 60);
            LineTarget t = got.Target();
            t.is555 = is555;
            ASSERT_GT(Lines_DrawStreak(t, s, 0, 0, 9, 230), 0);
            ModelBar(&want, s, 9, 230, is555);
            for (int32_t y = 0; y < 120; ++y)
                for (int32_t x = 0; x < 160; ++x)
                    ASSERT_EQ(got.At(x, y), want.At(x, y))
                        << (is555 ? "5-5-5" : "5-6-5") << " angle " << a << " at " << x << "," << y;
        }
}

// Short bars whose segments take every number of steps from 1 to 14, in
// each oblique octant, in the middle of a small picture and across its
// edges (where a row and its twin are cut apart): the drawer's groups of
// steps and their last, incomplete group give the pixels of the model.
TEST(LineDrawer, ShortObliqueBarsOfEveryLengthMatchTheModel) {
    const int32_t angles[] = {20, 70, 110, 160, 200, 250, 290, 340};
    const std::pair<int32_t, int32_t> centres[] = {{20, 15}, {1, 2}, {38, 28}, {-3, 14}};
    for (const int32_t a : angles)
        for (const auto& [cx, cy] : centres)
            for (int32_t length = 1; length <= 14; ++length)
                for (const int32_t w : {1, 3}) {
                    Canvas got(40, 30), want(40, 30);
                    for (int32_t y = 0; y < 30; ++y)
                        for (int32_t x = 0; x < 40; ++x)
                            got.At(x, y) = want.At(x, y) = uint16_t((x * 3 + y * 7) & 0x39E7);
                    const int32_t bx = cx + Trig_MulCos(length, a);
                    const int32_t by = cy + Trig_MulSin(length, a);
                    const LineStreak s =
                        a < 180 ? Streak(a, cx, cy, bx, by) : Streak(a, bx, by, cx, cy);
                    Lines_DrawStreak(got.Target(), s, 0, 0, w, 180);
                    ModelBar(&want, s, w, 180);
                    for (int32_t y = 0; y < 30; ++y)
                        for (int32_t x = 0; x < 40; ++x)
                            ASSERT_EQ(got.At(x, y), want.At(x, y))
                                << "angle " << a << " centre " << cx << "," << cy << " length "
                                << length << " w " << w << " at " << x << "," << y;
                }
}

// Wide streaks in every direction, around and far from a 40 x 30 picture:
// nothing lands outside it.
TEST(LineDrawer, NothingIsDrawnOutsideASmallPicture) {
    Canvas c(40, 30, 64);
    int64_t written = 0;
    const std::pair<int32_t, int32_t> centres[] = {
        {20, 15}, {-30, 10}, {70, 40}, {20, -500}, {-2000, -2000}};
    for (const auto& [cx, cy] : centres)
        for (int32_t angle = 0; angle < 360; angle += 5) {
            const int32_t x0 = cx + Trig_MulCos(3, angle), y0 = cy + Trig_MulSin(3, angle);
            const int32_t x1 = x0 + Trig_MulCos(1000, angle), y1 = y0 + Trig_MulSin(1000, angle);
            LineStreak s =
                angle < 180 ? Streak(angle, x0, y0, x1, y1) : Streak(angle, x1, y1, x0, y0);
            written += Lines_DrawStreak(c.Target(), s, 0, 0, 16, 64);
            written += Lines_DrawStreak(c.Target(), s, 3, -2, 200, 255);
        }
    EXPECT_GT(written, 0);
    EXPECT_EQ(c.GuardTouched(), 0);
    // A picture of no size is not drawn into.
    LineTarget none = c.Target();
    none.width = 0;
    EXPECT_EQ(Lines_DrawStreak(none, Streak(0, 0, 0, 10, 0), 0, 0, 4, 128), 0);
}

// ---------------------------------------------------------------------------
// The objects.

class EffectLines : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(&Config, 0, sizeof Config);
        BattleMap = MapState{};
        Sys_Srand(12345);
        focus.ResetBase();
        focus.Init(nullptr);
        speed.ResetBase();
        speed.Init(nullptr);
    }
    void TearDown() override {
        focus.Release();
        speed.Release();
        std::memset(&Config, 0, sizeof Config);
    }
    void Frames(int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            focus.Update();
            speed.Update();
        }
    }
    FocusLines focus;
    SpeedLines speed;
};

TEST_F(EffectLines, NothingBeforeTheFirstSetParams) {
    EXPECT_EQ(focus.layer, LAYER_BATTLE_EFFECT);
    EXPECT_EQ(speed.layer, LAYER_BATTLE_EFFECT);
    EXPECT_EQ(focus.GetX(), 320);
    EXPECT_EQ(focus.GetY(), 240);
    Frames(20);
    EXPECT_TRUE(focus.streaks.empty());
    EXPECT_TRUE(speed.streaks.empty());
}

// One pair of SetParams on a parameter that holds 10: the values in effect
// after each of the first updates.
TEST_F(EffectLines, SetParamsPairs) {
    struct Case {
        const char* what;
        int32_t frames, from, to;
        std::vector<int32_t> values;  // before the first update, then after each
    };
    const Case cases[] = {
        {"jump to from, ramp to to", 4, 20, 60, {20, 30, 40, 50, 60, 60}},
        {"negative from ramps from the current value", 4, -1, 50, {10, 20, 30, 40, 50, 50}},
        {"negative to keeps the value", 4, 20, -1, {10, 10, 10, 10, 10}},
        {"frames 0 takes to at once", 0, 20, 60, {60, 60, 60}},
        {"frames 0 with negative from", 0, -5, 7, {7, 7}},
        {"steps truncate toward zero", 30, 100, 0, {100, 97, 94, 90}},
        {"to 0 over three frames", 3, 9, 0, {9, 6, 3, 0, 0}},
    };
    for (const Case& k : cases) {
        SetUp();
        // Parameter 2 of the focus lines (the gap) and 4 of the speed lines
        // (the length) hold 10; the others keep the lines alive.
        focus.SetParams(0, 320, 240, 1, 1, 10, 10, 1, 1, 1, 1, 1, 1);
        speed.SetParams(0, 1, 1, 0, 0, 1, 1, 10, 10, 1, 1, 1, 1);
        focus.SetParams(k.frames, 320, 240, -1, -1, k.from, k.to, -1, -1, -1, -1, -1, -1);
        speed.SetParams(k.frames, -1, -1, -1, -1, -1, -1, k.from, k.to, -1, -1, -1, -1);
        for (size_t i = 0; i < k.values.size(); ++i) {
            if (i > 0)
                Frames(1);
            EXPECT_EQ(focus.Param(2), k.values[i]) << k.what << ", update " << i;
            EXPECT_EQ(speed.Param(4), k.values[i]) << k.what << ", update " << i;
            // The parameters kept by a negative "to" stay as they were.
            EXPECT_EQ(focus.Param(1), 1) << k.what;
            EXPECT_EQ(speed.Param(6), 1) << k.what;
        }
        TearDown();
    }
}

TEST_F(EffectLines, TheCentreJumps) {
    focus.SetParams(30, 100, 50, 100, 0, 0, 500, 16, 0, 128, 128, 8, 8);
    EXPECT_EQ(focus.GetX(), 100);
    EXPECT_EQ(focus.GetY(), 50);
    Frames(1);
    ASSERT_FALSE(focus.streaks.empty());
    EXPECT_EQ(focus.streaks[0]->originX, 100 * 256);
    EXPECT_EQ(focus.streaks[0]->originY, 50 * 256);
}

// Screen effects 1 (effect lines hidden) and 2 (lines and blur hidden): the
// battle side's calls change nothing and no streak is made.
TEST_F(EffectLines, EffectsLevelsOneAndTwoIgnoreSetParams) {
    for (const int32_t level : {1, 2}) {
        SetUp();
        Config.effectsLevel = level;
        focus.SetParams(0, 10, 20, 100, 100, 0, 0, 16, 16, 128, 128, 8, 8);
        speed.SetParams(0, 100, 100, 30, 30, 100, 100, 600, 600, 12, 12, 96, 96);
        Frames(30);
        EXPECT_TRUE(focus.streaks.empty()) << level;
        EXPECT_TRUE(speed.streaks.empty()) << level;
        EXPECT_EQ(focus.GetX(), 320) << level;
        for (int32_t k = 1; k <= FocusLines::kParams; ++k)
            EXPECT_EQ(focus.Param(k), 0) << level << " " << k;
        for (int32_t k = 1; k <= SpeedLines::kParams; ++k)
            EXPECT_EQ(speed.Param(k), 0) << level << " " << k;
        TearDown();
    }
}

TEST_F(EffectLines, FocusStreaksPerFrameFollowTheRate) {
    // Rate 8: one streak every two frames.
    focus.SetParams(0, 320, 240, 8, 8, 10, 10, 4, 4, 255, 255, 1, 1);
    std::vector<size_t> counts;
    for (int32_t i = 0; i < 6; ++i) {
        Frames(1);
        counts.push_back(focus.streaks.size());
    }
    EXPECT_EQ(counts, (std::vector<size_t>{0, 1, 1, 2, 2, 3}));
    // Rate 40: two or three a frame, 2.5 on average.
    SetUp();
    focus.SetParams(0, 320, 240, 40, 40, 10, 10, 4, 4, 255, 255, 1, 1);
    counts.clear();
    for (int32_t i = 0; i < 4; ++i) {
        Frames(1);
        counts.push_back(focus.streaks.size());
    }
    EXPECT_EQ(counts, (std::vector<size_t>{2, 5, 7, 10}));
}

TEST_F(EffectLines, AFocusStreakOfBrightness128WithFade8LivesSixteenFrames) {
    focus.SetParams(0, 320, 240, 16, 16, 5, 5, 16, 16, 128, 128, 8, 8);
    Frames(1);
    ASSERT_EQ(focus.streaks.size(), 1u);
    const FocusLine* first = focus.streaks[0].get();
    EXPECT_EQ(first->brightness, 120);  // made and faded in the same update
    EXPECT_EQ(first->halfWidth, 16);
    EXPECT_EQ(first->length, 1000);
    int32_t lived = 1;
    while (!focus.streaks.empty() && focus.streaks[0].get() == first) {
        Frames(1);
        ++lived;
        ASSERT_LT(lived, 40);
    }
    EXPECT_EQ(lived, 16);
}

TEST_F(EffectLines, EveryEndAtZeroDeletesTheStreaksAndMakesNoMore) {
    focus.SetParams(0, 320, 240, 100, 100, 10, 10, 16, 16, 128, 128, 8, 8);
    speed.SetParams(0, 100, 100, 45, 45, 100, 100, 300, 300, 8, 8, 96, 96);
    Frames(3);
    ASSERT_FALSE(focus.streaks.empty());
    ASSERT_FALSE(speed.streaks.empty());
    focus.SetParams(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    speed.SetParams(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (int32_t i = 0; i < 5; ++i) {
        Frames(1);
        EXPECT_TRUE(focus.streaks.empty());
        EXPECT_TRUE(speed.streaks.empty());
    }
}

// Rates far beyond the battle side's (a damaged move, say) keep the lists
// bounded: at most 4096 live streaks of each kind.
TEST_F(EffectLines, WildRatesKeepTheListsBounded) {
    focus.SetParams(0, 320, 240, INT32_MAX, INT32_MAX, 10, 10, 1, 1, 1000000, 1000000, 1, 1);
    speed.SetParams(0, INT32_MAX, INT32_MAX, 90, 90, 1, 1, 10, 10, 1, 1, 96, 96);
    Frames(3);
    EXPECT_EQ(focus.streaks.size(), 4096u);
    EXPECT_EQ(speed.streaks.size(), 4096u);
}

// Where a focus streak starts: the gap from the centre along its angle and
// 1000 pixels on, point 0 the end with the smaller y.
TEST_F(EffectLines, FocusStreakPointsAroundTheCentre) {
    focus.SetParams(0, 200, 100, 16, 16, 40, 40, 8, 8, 255, 255, 1, 1);
    Frames(200);
    ASSERT_GT(focus.streaks.size(), 150u);
    for (const auto& s : focus.streaks) {
        const LineStreak& p = s->shape;
        const int32_t a = p.angle;
        ASSERT_GE(a, 0);
        ASSERT_LT(a, 360);
        EXPECT_EQ(p.octant, Lines_Octant(a));
        // The inner end is 40 pixels out, the outer end 1040.
        const bool inner0 = a < 180;
        const int32_t ix = inner0 ? p.x0 : p.x1, iy = inner0 ? p.y0 : p.y1;
        const int32_t ox = inner0 ? p.x1 : p.x0, oy = inner0 ? p.y1 : p.y0;
        EXPECT_EQ(ix, (200 + Trig_MulCos(40, a)) * 256) << a;
        EXPECT_EQ(iy, (100 + Trig_MulSin(40, a)) * 256) << a;
        EXPECT_EQ(ox - ix, Trig_MulCos(1000, a) * 256) << a;
        EXPECT_EQ(oy - iy, Trig_MulSin(1000, a) * 256) << a;
        EXPECT_LE(p.y0, p.y1) << a;
    }
}

TEST_F(EffectLines, SpeedStreaksPerFrameFollowDensityTimesSpeed) {
    // 10000 / 2560: 3.9 a frame on average; at speed 1 none leaves in time.
    speed.SetParams(0, 10000, 10000, 90, 90, 1, 1, 10, 10, 4, 4, 96, 96);
    for (int32_t i = 1; i <= 64; ++i) {
        Frames(1);
        ASSERT_EQ(speed.streaks.size(), size_t(i * 10000 / 2560)) << i;
    }
}

// Direction 0, length 300: the tail starts 300 pixels left of the screen,
// the head at x 0; the streak goes in the update in which its tail passes
// x 640.
TEST_F(EffectLines, ASpeedStreakToTheRightLeavesWhenItsTailPasses640) {
    speed.SetParams(0, 26, 26, 0, 0, 100, 100, 300, 300, 8, 8, 96, 96);
    Frames(1);  // 2600 / 2560: one streak
    ASSERT_EQ(speed.streaks.size(), 1u);
    const SpeedLine* s = speed.streaks[0].get();
    EXPECT_EQ(s->shape.octant, 0);
    // Made and moved by 100 in the same update.
    EXPECT_EQ(s->shape.x1, 100 * 256);
    EXPECT_EQ(s->shape.x0, -200 * 256);
    EXPECT_EQ(s->shape.y0, s->shape.y1);
    // Density 1: no new streak in the next frames (100 / 2560 a frame).
    speed.SetParams(0, 1, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    // The tail at -200 passes 640 after 9 more updates (x0 = 700).
    for (int32_t i = 1; i <= 8; ++i) {
        Frames(1);
        ASSERT_EQ(speed.streaks.size(), 1u) << i;
    }
    EXPECT_EQ(speed.streaks[0]->shape.x0, 600 * 256);
    Frames(1);
    EXPECT_TRUE(speed.streaks.empty());
}

// Each octant: where the head enters and that the streak is dropped in the
// update in which its tail (the end away from the direction of flight) has
// passed the edges it flies toward, and not before.
TEST_F(EffectLines, SpeedStreaksEnterAtAnEdgeAndLeaveWhenTheirTailHasLeft) {
    const int32_t angles[] = {0, 90, 180, 270, 20, 60, 100, 160, 200, 250, 280, 340};
    for (const int32_t angle : angles) {
        for (int32_t seed = 1; seed <= 8; ++seed) {
            SetUp();
            Sys_Srand(uint32_t(seed * 7919));
            speed.SetParams(0, 1, 1, angle, angle, 7, 7, 200, 200, 4, 4, 96, 96);
            SpeedLine* s = static_cast<SpeedLine*>(speed.streaks.emplace_back(new SpeedLine).get());
            ObjectParams p;
            p.w[27] = reinterpret_cast<intptr_t>(&speed);
            s->ResetBase();
            s->Init(&p);
            const LineStreak& sh = s->shape;
            ASSERT_EQ(sh.octant, Lines_Octant(angle));
            // The head: point 1 while flying toward growing y (or x at 0).
            const bool headIs1 = (angle > 0 && angle < 180) || angle == 0;
            const int32_t hx = headIs1 ? sh.x1 : sh.x0, hy = headIs1 ? sh.y1 : sh.y0;
            const int32_t tx = headIs1 ? sh.x0 : sh.x1, ty = headIs1 ? sh.y0 : sh.y1;
            const bool onEdge = hx == 0 || hx == 640 * 256 || hy == 0 || hy == 480 * 256;
            EXPECT_TRUE(onEdge) << angle << " head " << hx / 256 << "," << hy / 256;
            EXPECT_EQ(hx - tx, Trig_MulCos(200, angle) * 256) << angle;
            EXPECT_EQ(hy - ty, Trig_MulSin(200, angle) * 256) << angle;
            EXPECT_LE(sh.y0, sh.y1) << angle;
            // The edges flown toward.
            const int32_t c = Trig_MulCos(100, angle), sn = Trig_MulSin(100, angle);
            auto tailLeft = [&] {
                const int32_t x = headIs1 ? sh.x0 : sh.x1, y = headIs1 ? sh.y0 : sh.y1;
                return (c > 0 && x >= 640 * 256) || (c < 0 && x < 0) ||
                       (sn > 0 && y >= 480 * 256) || (sn < 0 && y < 0);
            };
            int32_t frames = 0;
            while (true) {
                const bool leftBefore = tailLeft();
                ASSERT_FALSE(leftBefore) << angle;
                s->Update();
                ++frames;
                ASSERT_LT(frames, 400) << angle;
                if (s->dead) {
                    EXPECT_TRUE(tailLeft()) << angle;
                    break;
                }
            }
            speed.streaks.clear();
            TearDown();
        }
    }
}

// A burst of the battle side with k = 0 and both flags clear: 10 frames,
// density 10 and speed 30 falling to 0, when every streak is gone.
TEST_F(EffectLines, ABurstEndsWithNoStreakLeft) {
    // Streaks in flight first: about one a frame, flying left at 30.
    speed.SetParams(0, 100, 100, 180, 180, 30, 30, 300, 300, 8, 8, 96, 96);
    Frames(3);
    ASSERT_EQ(speed.streaks.size(), 3u);
    // A negative "to" keeps the direction whatever "from" says.
    speed.SetParams(10, 10, 0, 0, -1, 30, 0, 300, 0, 8, 0, 96, 0);
    EXPECT_EQ(speed.Param(2), 180);
    for (int32_t i = 1; i <= 10; ++i) {
        Frames(1);
        if (i < 10) {
            EXPECT_GT(speed.Param(1), 0) << i;
            EXPECT_FALSE(speed.streaks.empty()) << i;
        }
    }
    EXPECT_EQ(speed.Param(1), 0);
    EXPECT_EQ(speed.Param(3), 0);
    EXPECT_TRUE(speed.streaks.empty());
}

// The objects as the adventure has them: made by their ids on layer 1 and
// drawn only into the scene surface, the focus lines at their map position
// less the scene offset and the camera, the speed lines fixed to the
// screen.
class EffectLinesOnScreen : public screens_test::ScreensTest {};

TEST_F(EffectLinesOnScreen, DrawnIntoTheSceneSurfaceWithTheirOffsets) {
    std::memset(&Config, 0, sizeof Config);
    BattleMap = MapState{};
    Sys_Srand(99);
    auto* f = dynamic_cast<FocusLines*>(Adv_AddObject(Screen_New(SCREEN_FOCUS_LINES), nullptr));
    auto* s = dynamic_cast<SpeedLines*>(Adv_AddObject(Screen_New(SCREEN_SPEED_LINES), nullptr));
    ASSERT_TRUE(f && s);
    ObjManager->FlushPending();
    ASSERT_EQ(ObjManager->Layer(LAYER_BATTLE_EFFECT).size(), 2u);
    f->SetParams(0, 300, 200, 48, 48, 10, 10, 3, 3, 128, 128, 1, 1);
    s->SetParams(0, 100, 100, 30, 30, 40, 40, 200, 200, 3, 3, 64, 64);
    for (int32_t i = 0; i < 4; ++i)
        ObjManager->UpdateAll();
    ASSERT_FALSE(f->streaks.empty());
    ASSERT_FALSE(s->streaks.empty());
    BattleMap.zoomOffX = 7;
    BattleMap.zoomOffY = 9;
    BattleMap.originX = 100;
    BattleMap.originY = 50;
    Surface* scene = Surf_Create(700, 560, SURF_SYSTEMMEMORY);
    ASSERT_NE(scene, nullptr);
    ObjManager->DrawEffectLayerTo(scene, 7, 9);
    Canvas want(700, 560);
    ASSERT_GT(f->DrawStreaks(want.Target(), -100, -50), 0);
    ASSERT_GT(s->DrawStreaks(want.Target(), 7, 9), 0);
    for (int32_t y = 0; y < 560; ++y)
        for (int32_t x = 0; x < 700; ++x)
            ASSERT_EQ(scene->pixels[size_t(y) * 700 + x], want.At(x, y)) << x << "," << y;
    // The screen's own layers never draw them.
    ScreenImage->Clear();
    ObjManager->DrawAll();
    const screens_test::Picture screen = Screen();
    for (const uint16_t p : screen.px)
        ASSERT_EQ(p, 0);
    Surf_Release(scene);
    BattleMap = MapState{};
}

}  // namespace

namespace {

// The battle side reaches the adventure's two objects through its hooks:
// a move step's speed lines with their fixed pairs, the focus lines of an
// exchange, both off at a reset; without the objects nothing happens.
TEST_F(EffectLines, TheBattleSteersTheLinesThroughItsHooks) {
    ScreenObject* const keptSpeed = SpeedLinesObject;
    ScreenObject* const keptFocus = FocusLinesObject;
    SpeedLinesObject = nullptr;
    FocusLinesObject = nullptr;
    Fx_SetSpeedLines(10, 40, 45, 70, 300, 8);
    Fx_SetFocusLines(30, 100, 50, {{80, 0}, {0, 500}, {8, 0}, {128, 128}, {8, 8}});
    EXPECT_EQ(speed.Param(1), 0);
    EXPECT_EQ(focus.Param(1), 0);
    SpeedLinesObject = &speed;
    FocusLinesObject = &focus;
    Fx_SetSpeedLines(10, 40, 45, 70, 300, 8);
    const int32_t speedWant[SpeedLines::kParams] = {40, 45, 70, 300, 8, 96};
    for (int32_t k = 1; k <= SpeedLines::kParams; ++k)
        EXPECT_EQ(speed.Param(k), speedWant[k - 1]) << k;
    Fx_SetFocusLines(30, 100, 50, {{80, 0}, {0, 500}, {8, 0}, {128, 128}, {8, 8}});
    EXPECT_EQ(focus.GetX(), 100);
    EXPECT_EQ(focus.GetY(), 50);
    const int32_t focusWant[FocusLines::kParams] = {80, 0, 8, 128, 8};
    for (int32_t k = 1; k <= FocusLines::kParams; ++k)
        EXPECT_EQ(focus.Param(k), focusWant[k - 1]) << k;
    // The ramps run toward the pairs' second values.
    Frames(5);
    EXPECT_EQ(speed.Param(1), 20);
    EXPECT_EQ(speed.Param(2), 45);
    EXPECT_EQ(focus.Param(2), 83);
    Fx_LinesOff();
    Frames(1);
    for (int32_t k = 1; k <= SpeedLines::kParams; ++k)
        EXPECT_EQ(speed.Param(k), 0) << k;
    for (int32_t k = 1; k <= FocusLines::kParams; ++k)
        EXPECT_EQ(focus.Param(k), 0) << k;
    EXPECT_TRUE(speed.streaks.empty());
    EXPECT_TRUE(focus.streaks.empty());
    SpeedLinesObject = keptSpeed;
    FocusLinesObject = keptFocus;
}

}  // namespace
