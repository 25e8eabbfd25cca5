// Quad warp blits: the edge walk, the texture mapping row by row, the limits
// of the drawing and the colour rules of the four variants in both layouts.
#include <cstdlib>
#include <random>
#include <string>

#include "display_fixture.h"
#include "platform/gfx/quad.h"
#include "tint_model.h"

namespace {

using Pixels = std::vector<uint16_t>;

// Source pixels name their own column and row (never 0).
uint16_t Texel(int32_t col, int32_t row) {
    return static_cast<uint16_t>(1 + col + 32 * row);
}
int32_t ColOf(uint16_t p) {
    return (p - 1) % 32;
}
int32_t RowOf(uint16_t p) {
    return (p - 1) / 32;
}

class QuadTest : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        OpenWindowed();
    }
    void TearDown() override {
        for (Surface* s : made_) {
            Surf_Release(s);
        }
        DisplayFixture::TearDown();
    }
    Surface* Make(int32_t width, int32_t height, const Pixels& pixels = {}) {
        Surface* s = MakeSurface(width, height, pixels);
        EXPECT_NE(s, nullptr);
        made_.push_back(s);
        return s;
    }
    // A source whose pixels are their own Texel.
    Surface* Texture(int32_t width, int32_t height) {
        Pixels p;
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                p.push_back(Texel(x, y));
            }
        }
        return Make(width, height, p);
    }
    static uint16_t At(const Pixels& p, int32_t width, int32_t x, int32_t y) {
        return p[size_t(y) * width + x];
    }
    std::vector<Surface*> made_;
};

// The corners of the axis-aligned rectangle (left, top) .. (right, bottom).
std::vector<int32_t> Box(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return {left, top, right, top, right, bottom, left, bottom};
}

TEST_F(QuadTest, SquaresShowTheSourceRowByRow) {
    struct Rows {
        int32_t first, last;
        std::vector<int32_t> columns;  // source column of each destination column
    };
    struct Case {
        const char* what;
        int32_t size;  // of the square's side, in destination pixels
        std::vector<Rows> rows;
        std::vector<int32_t> sourceRows;  // source row of each destination row
    };
    // A 10 x 10 source. On a square of its own size each row divides the span
    // by n = 10 while the texture spans 9 pixels. On twice the size, the
    // horizontal edges truncate their step (2304 / 19 = 121, ending at 2299),
    // so the first and last rows end in column 8, while the rows between take
    // their ends from the vertical edges (2304) and end in column 9.
    const std::vector<int32_t> twice = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8};
    auto with = [](std::vector<int32_t> v, int32_t last) {
        v.push_back(last);
        return v;
    };
    const Case cases[] = {
        {"own size", 10, {{0, 9, {0, 1, 2, 3, 4, 4, 5, 6, 7, 8}}}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"twice the size",
         20,
         {{0, 0, with(twice, 8)}, {1, 18, with(twice, 9)}, {19, 19, with(twice, 8)}},
         {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Surface* src = Texture(10, 10);
        Surface* dst = Make(c.size, c.size);
        std::vector<int32_t> corners = Box(0, 0, c.size - 1, c.size - 1);
        EXPECT_EQ(Quad_Blt(dst, corners.data(), src, nullptr, 0), 0);
        Pixels out = PixelsOf(dst);
        for (const Rows& r : c.rows) {
            for (int32_t y = r.first; y <= r.last; ++y) {
                std::vector<int32_t> columns, rows;
                for (int32_t x = 0; x < c.size; ++x) {
                    columns.push_back(ColOf(At(out, c.size, x, y)));
                    rows.push_back(RowOf(At(out, c.size, x, y)));
                }
                EXPECT_EQ(columns, r.columns) << "row " << y;
                EXPECT_EQ(rows, std::vector<int32_t>(c.size, c.sourceRows[y])) << "row " << y;
            }
        }
    }
}

TEST_F(QuadTest, TextureStepsOnLeftOfTheSurface) {
    // The 10 x 10 source onto a 20-wide square whose left part lies at
    // negative x: the visible columns show what the same columns of the
    // unshifted square show.
    Surface* src = Texture(10, 10);
    Surface* whole = Make(40, 20);
    std::vector<int32_t> reference = Box(0, 0, 19, 19);
    Quad_Blt(whole, reference.data(), src, nullptr, 0);
    Pixels ref = PixelsOf(whole);
    for (int32_t shift : {-1, -5, -13, -19, -20, -500}) {
        SCOPED_TRACE(shift);
        Surface* dst = Make(40, 20);
        std::vector<int32_t> corners = Box(shift, 0, shift + 19, 19);
        Quad_Blt(dst, corners.data(), src, nullptr, 0);
        Pixels out = PixelsOf(dst);
        for (int32_t y = 0; y < 20; ++y) {
            for (int32_t x = 0; x < 40; ++x) {
                int32_t from = x - shift;
                uint16_t expected = from < 20 ? At(ref, 40, from, y) : 0;
                ASSERT_EQ(At(out, 40, x, y), expected) << x << "," << y;
            }
        }
    }
}

TEST_F(QuadTest, RowsAreLimitedToTheSurfaceAndTheEdgeTable) {
    struct Case {
        const char* what;
        int32_t height;                 // of the 16-wide destination
        int32_t top, bottom;            // of the quad
        int32_t drawnFirst, drawnLast;  // rows drawn; first > last for none
    };
    const Case cases[] = {
        {"across row 479", 480, 470, 489, 470, 479},
        {"taller surface: rows from 480 on stay", 600, 470, 520, 470, 479},
        {"wholly below row 479", 600, 500, 520, 1, 0},
        {"shorter surface than the quad", 8, 0, 19, 0, 7},
        {"above the surface", 480, -30, -10, 1, 0},
        {"from above into the surface", 480, -30, 3, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Surface* src = Texture(8, 8);
        Surface* dst = Make(16, c.height);
        std::vector<int32_t> corners = Box(0, c.top, 15, c.bottom);
        EXPECT_EQ(Quad_Blt(dst, corners.data(), src, nullptr, 0), 0);
        Pixels out = PixelsOf(dst);
        for (int32_t y = 0; y < c.height; ++y) {
            bool drawn = y >= c.drawnFirst && y <= c.drawnLast;
            for (int32_t x = 0; x < 16; ++x) {
                ASSERT_EQ(At(out, 16, x, y) != 0, drawn) << x << "," << y;
            }
        }
    }
}

TEST_F(QuadTest, SourceRectangleIsCutToTheSource) {
    struct Case {
        const char* what;
        Rect given;
        Rect same;  // the rectangle it draws as
        bool draws;
    };
    const Case cases[] = {
        {"larger than the source", {-5, -5, 100, 100}, {0, 0, 10, 10}, true},
        {"inside", {2, 3, 6, 8}, {2, 3, 6, 8}, true},
        {"reaching out at the left and bottom", {-3, 2, 4, 100}, {0, 2, 4, 10}, true},
        {"wholly outside", {20, 20, 30, 30}, {}, false},
        {"empty", {5, 5, 5, 9}, {}, false},
        {"upside down", {5, 9, 8, 2}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Surface* src = Texture(10, 10);
        Surface* dst = Make(12, 12, Pixels(144, 0x7777));
        std::vector<int32_t> corners = {1, 0, 11, 2, 9, 11, 0, 8};
        EXPECT_EQ(Quad_Blt(dst, corners.data(), src, &c.given, 0), 0);
        Surface* expected = Make(12, 12, Pixels(144, 0x7777));
        if (c.draws) {
            Quad_Blt(expected, corners.data(), src, &c.same, 0);
        }
        EXPECT_EQ(PixelsOf(dst), PixelsOf(expected));
    }
}

TEST_F(QuadTest, DegenerateQuadDrawsTheTopLeftPixel) {
    struct Case {
        const char* what;
        const Rect* rect;
        uint16_t pixel;
    };
    const Rect part = {2, 1, 5, 5};
    const Case cases[] = {
        {"whole source", nullptr, Texel(0, 0)},
        {"source rectangle", &part, Texel(2, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Surface* src = Texture(6, 6);
        Surface* dst = Make(8, 8);
        const int32_t corners[8] = {3, 4, 3, 4, 3, 4, 3, 4};
        Quad_Blt(dst, corners, src, c.rect, 0);
        Pixels expected(64, 0);
        expected[4 * 8 + 3] = c.pixel;
        EXPECT_EQ(PixelsOf(dst), expected);
    }
}

TEST_F(QuadTest, KeySkipsZeroPixels) {
    struct Case {
        uint32_t key;
        Pixels after;
    };
    // A 2 x 2 source, 0 1 / 2 0, onto a 4 x 4 square. The first and last
    // rows take their right end from the horizontal edges (255 and 256 over
    // 4 columns), the middle rows from the vertical edges: source columns
    // 0 0 0 1, 0 0 1 1, 0 0 1 1, 0 0 0 1 and source rows 0, 0, 1, 1.
    const Case cases[] = {
        {1, {9, 9, 9, 1, 9, 9, 1, 1, 2, 2, 9, 9, 2, 2, 2, 9}},
        {0, {0, 0, 0, 1, 0, 0, 1, 1, 2, 2, 0, 0, 2, 2, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Surface* src = Make(2, 2, {0, 1, 2, 0});
        Surf_SetColorKey(src, 5);  // the surface's own key plays no part
        Surface* dst = Make(4, 4, Pixels(16, 9));
        std::vector<int32_t> corners = Box(0, 0, 3, 3);
        Quad_Blt(dst, corners.data(), src, nullptr, c.key);
        EXPECT_EQ(PixelsOf(dst), c.after);
    }
}

TEST_F(QuadTest, FarCornersFinishAndStayInTheSource) {
    // Corners two billion pixels away: the rows step over the columns left of
    // the surface at once, and every product fits. Per row the span is too
    // long for the texture to move (du = 2304 / 4e9 = 0), so each pixel shows
    // the left edge's texture: column 0, and row 9 (the left edge runs from
    // the bottom-left corner and its step 2304 / 4e9 is 0 as well).
    Surface* src = Texture(10, 10);
    Surface* dst = Make(16, 16);
    const int32_t corners[8] = {-2000000000, -2000000000, 2000000000,  -2000000000,
                                2000000000,  2000000000,  -2000000000, 2000000000};
    EXPECT_EQ(Quad_Blt(dst, corners, src, nullptr, 0), 0);
    EXPECT_EQ(PixelsOf(dst), Pixels(256, Texel(0, 9)));

    // Extreme values of every kind draw only inside the surface.
    const int32_t wild[8] = {INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, 5, 5, INT32_MIN, 7};
    Quad_Blt(dst, wild, src, nullptr, 0);
    Quad_BltAlpha(dst, wild, src, nullptr, 16, 1);
}

TEST_F(QuadTest, NullArgumentsDrawNothing) {
    Surface* src = Texture(4, 4);
    Surface* dst = Make(4, 4);
    std::vector<int32_t> corners = Box(0, 0, 3, 3);
    EXPECT_EQ(Quad_Blt(nullptr, corners.data(), src, nullptr, 0), 0);
    EXPECT_EQ(Quad_Blt(dst, corners.data(), nullptr, nullptr, 0), 0);
    EXPECT_EQ(Quad_Blt(dst, nullptr, src, nullptr, 0), 0);
    EXPECT_EQ(PixelsOf(dst), Pixels(16, 0));
    EXPECT_EQ(src->lockCount, 0);
    EXPECT_EQ(dst->lockCount, 0);
}

// ---------------------------------------------------------------------------
// The edge walk against a step-by-step walk.

// Every step of the edge, as the edges are described: the longer axis one
// pixel a step, the other in 16.16, each step on rows 0..479 widening its row.
void StepByStepEdge(QuadEdgeRow* table, int64_t xA, int64_t yA, int64_t xB, int64_t yB, int64_t uA,
                    int64_t vA, int64_t uB, int64_t vB) {
    int64_t dx = xB - xA, dy = yB - yA;
    int64_t nx = std::llabs(dx) + 1, ny = std::llabs(dy) + 1;
    auto enter = [&](int64_t row, int64_t col, int64_t u, int64_t v) {
        if (row < 0 || row >= QUAD_EDGE_ROWS) {
            return;
        }
        QuadEdgeRow& r = table[row];
        if (col < r.xMin) {
            r.xMin = int32_t(col), r.uAtMin = int32_t(u), r.vAtMin = int32_t(v);
        }
        if (col > r.xMax) {
            r.xMax = int32_t(col), r.uAtMax = int32_t(u), r.vAtMax = int32_t(v);
        }
    };
    int64_t u = uA * 256, v = vA * 256;
    if (nx >= ny) {
        int64_t du = dx ? (uB - uA) * 256 / std::llabs(dx) : 0;
        int64_t dv = dx ? (vB - vA) * 256 / std::llabs(dx) : 0;
        int64_t y = yA * 65536, stepY = dy * 65536 / nx, x = xA;
        for (int64_t i = 0; i < nx; ++i, x += dx < 0 ? -1 : 1, y += stepY, u += du, v += dv) {
            enter(y / 65536, x, u, v);
        }
    } else {
        int64_t du = (uB - uA) * 256 / std::llabs(dy);
        int64_t dv = (vB - vA) * 256 / std::llabs(dy);
        int64_t x = xA * 65536, stepX = dx * 65536 / ny, y = yA;
        for (int64_t i = 0; i < ny; ++i, y += dy < 0 ? -1 : 1, x += stepX, u += du, v += dv) {
            enter(y, x / 65536, u, v);
        }
    }
}

TEST(QuadEdge, MatchesTheStepByStepWalk) {
    std::mt19937 rng(1234);
    auto pick = [&](int32_t lo, int32_t hi) {
        return std::uniform_int_distribution<int32_t>(lo, hi)(rng);
    };
    static QuadEdgeRow expected[QUAD_EDGE_ROWS];
    for (int round = 0; round < 600; ++round) {
        // Mostly edges near the screen, some long and flat or steep ones.
        int32_t reach = round % 10 == 0 ? 60000 : 1500;
        Quad_ClearEdges();
        std::copy(std::begin(EdgeTable), std::end(EdgeTable), expected);
        for (int e = 0; e < 4; ++e) {
            int32_t xA = pick(-reach, reach), yA = pick(-reach / 2, reach / 2 + 480);
            int32_t xB = pick(-reach, reach), yB = pick(-reach / 2, reach / 2 + 480);
            if (round % 7 == 3) {
                yB = yA + pick(-3, 3);  // nearly flat: many steps per row
            }
            int32_t uA = pick(0, 300), vA = pick(0, 300), uB = pick(0, 300), vB = pick(0, 300);
            Quad_Edge(xA, yA, xB, yB, uA, vA, uB, vB);
            StepByStepEdge(expected, xA, yA, xB, yB, uA, vA, uB, vB);
        }
        for (int32_t y = 0; y < QUAD_EDGE_ROWS; ++y) {
            const QuadEdgeRow& a = EdgeTable[y];
            const QuadEdgeRow& b = expected[y];
            ASSERT_TRUE(a.xMin == b.xMin && a.xMax == b.xMax && a.uAtMin == b.uAtMin &&
                        a.vAtMin == b.vAtMin && a.uAtMax == b.uAtMax && a.vAtMax == b.vAtMax)
                << "round " << round << " row " << y << ": " << a.xMin << " " << a.xMax << " "
                << a.uAtMin << " " << a.vAtMin << " " << a.uAtMax << " " << a.vAtMax << " expected "
                << b.xMin << " " << b.xMax << " " << b.uAtMin << " " << b.vAtMin << " " << b.uAtMax
                << " " << b.vAtMax;
        }
    }
}

TEST(QuadEdge, EdgeCasesOfTheWalk) {
    struct Case {
        const char* what;
        int32_t xA, yA, xB, yB, uA, vA, uB, vB;
        int32_t row;
        QuadEdgeRow entry;
    };
    const Case cases[] = {
        // One point: both ends at once.
        {"a point", 4, 7, 4, 7, 3, 5, 9, 9, 7, {4, 4, 768, 1280, 768, 1280}},
        // Flat, right to left: 3 / 3 = 1 pixel a step; the left end is the last.
        {"flat leftward", 6, 2, 3, 2, 0, 0, 3, 0, 2, {3, 6, 768, 0, 0, 0}},
        // Steep: the column 16.16 truncates toward zero (x from -1 x 65536
        // growing by 2 x 65536 / 5 per row).
        {"steep, first row", -1, 0, 1, 4, 0, 0, 0, 4, 0, {-1, -1, 0, 0, 0, 0}},
        {"steep, second row", -1, 0, 1, 4, 0, 0, 0, 4, 1, {0, 0, 0, 256, 0, 256}},
        {"steep, last row", -1, 0, 1, 4, 0, 0, 0, 4, 4, {0, 0, 0, 1024, 0, 1024}},
        // Rows at 480 and beyond have no entry; row 479 has.
        {"last row of the table", 0, 479, 5, 479, 0, 0, 5, 0, 479, {0, 5, 0, 0, 1280, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Quad_ClearEdges();
        Quad_Edge(c.xA, c.yA, c.xB, c.yB, c.uA, c.vA, c.uB, c.vB);
        const QuadEdgeRow& r = EdgeTable[c.row];
        EXPECT_EQ(r.xMin, c.entry.xMin);
        EXPECT_EQ(r.xMax, c.entry.xMax);
        EXPECT_EQ(r.uAtMin, c.entry.uAtMin);
        EXPECT_EQ(r.vAtMin, c.entry.vAtMin);
        EXPECT_EQ(r.uAtMax, c.entry.uAtMax);
        EXPECT_EQ(r.vAtMax, c.entry.vAtMax);
    }
    Quad_ClearEdges();
    Quad_Edge(0, 470, 0, 2000, 0, 0, 0, 0);
    Quad_Edge(0, -5000000, 0, 0, 0, 0, 0, 0);
    int32_t filled = 0;
    for (const QuadEdgeRow& r : EdgeTable) {
        filled += r.xMin <= r.xMax;
    }
    EXPECT_EQ(filled, 11);
}

// ---------------------------------------------------------------------------
// Colour rules, in both layouts.

enum class Variant { Copy, Bright, Alpha, AlphaAdd };

struct ColourCase {
    Variant variant;
    int32_t level;
    int32_t asLevel;  // the level drawn with, after bringing it into range
    bool is555;
};

std::string ColourName(const ::testing::TestParamInfo<ColourCase>& info) {
    static const char* names[] = {"Copy", "Bright", "Alpha", "AlphaAdd"};
    const ColourCase& c = info.param;
    std::string level = c.level < 0 ? "minus" + std::to_string(-c.level) : std::to_string(c.level);
    return std::string(names[int(c.variant)]) + "_" + level + (c.is555 ? "_555" : "_565");
}

class QuadColourTest : public QuadTest, public ::testing::WithParamInterface<ColourCase> {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        if (GetParam().is555) {
            Host_SetPixelFormat555(true);
        }
        OpenWindowed();
    }
};

TEST_P(QuadColourTest, EveryPixelFollowsTheRule) {
    const ColourCase& c = GetParam();
    bool is555 = c.is555;
    uint16_t mask = is555 ? 0x7FFF : 0xFFFF;
    std::mt19937 rng(77 + c.level);
    auto expected = [&](uint16_t s, uint16_t d) -> uint16_t {
        switch (c.variant) {
            case Variant::Copy:
                return s;
            case Variant::Bright:
                return tint_model::Bright(s, c.asLevel, is555);
            case Variant::Alpha:
                return tint_model::PerChannel(s, d, is555, [&](int sc, int dc, int max) {
                    return tint_model::Mix(c.asLevel, dc, sc, max);
                });
            case Variant::AlphaAdd:
                return tint_model::PerChannel(s, d, is555, [&](int sc, int dc, int max) {
                    return tint_model::Mix(32 + c.asLevel, dc, sc, max);
                });
        }
        return 0;
    };
    // A 1 x 1 source over an 8 x 8 square: every destination pixel is drawn
    // from the one source pixel over its own destination value.
    std::vector<uint16_t> sources = {0x0000, 0xFFFF, 0x0001, 0x0020, 0x0800, 0x0400, 0x7BEF};
    for (int i = 0; i < 40; ++i) {
        sources.push_back(static_cast<uint16_t>(rng()));
    }
    std::vector<int32_t> corners = Box(0, 0, 7, 7);
    for (uint16_t s : sources) {
        s &= mask;
        for (uint32_t key : {0u, 1u}) {
            SCOPED_TRACE(::testing::Message() << "source " << s << " key " << key);
            Pixels before(64);
            for (uint16_t& d : before) {
                d = static_cast<uint16_t>(rng()) & mask;
            }
            before[0] = 0;
            before[1] = mask;
            Surface* src = Make(1, 1, {s});
            Surface* dst = Make(8, 8, before);
            int result = 0;
            switch (c.variant) {
                case Variant::Copy:
                    result = Quad_Blt(dst, corners.data(), src, nullptr, key);
                    break;
                case Variant::Bright:
                    result = Quad_BltBright(dst, corners.data(), src, nullptr, c.level, key);
                    break;
                case Variant::Alpha:
                    result = Quad_BltAlpha(dst, corners.data(), src, nullptr, c.level, key);
                    break;
                case Variant::AlphaAdd:
                    result = Quad_BltAlphaAdd(dst, corners.data(), src, nullptr, c.level, key);
                    break;
            }
            EXPECT_EQ(result, 0);
            Pixels after = PixelsOf(dst);
            for (size_t i = 0; i < 64; ++i) {
                uint16_t want = (key && s == 0) ? before[i] : expected(s, before[i]);
                ASSERT_EQ(after[i], want) << "pixel " << i << " over " << before[i];
            }
        }
    }
}

std::vector<ColourCase> ColourCases() {
    struct Level {
        Variant variant;
        int32_t level, asLevel;
    };
    const Level levels[] = {
        {Variant::Copy, 0, 0},       {Variant::Bright, 0, 0},      {Variant::Bright, 1, 1},
        {Variant::Bright, 16, 16},   {Variant::Bright, 30, 30},    {Variant::Bright, 31, 31},
        {Variant::Bright, 32, 32},   {Variant::Bright, 47, 47},    {Variant::Bright, 61, 61},
        {Variant::Bright, 62, 62},   {Variant::Bright, -4, 0},     {Variant::Bright, 70, 62},
        {Variant::Alpha, 0, 0},      {Variant::Alpha, 1, 1},       {Variant::Alpha, 16, 16},
        {Variant::Alpha, 30, 30},    {Variant::Alpha, 31, 31},     {Variant::Alpha, 32, 32},
        {Variant::Alpha, -3, 0},     {Variant::Alpha, 40, 32},     {Variant::AlphaAdd, 0, 0},
        {Variant::AlphaAdd, 1, 1},   {Variant::AlphaAdd, 16, 16},  {Variant::AlphaAdd, 32, 32},
        {Variant::AlphaAdd, 63, 63}, {Variant::AlphaAdd, 100, 63}, {Variant::AlphaAdd, -1, 0},
    };
    std::vector<ColourCase> out;
    for (bool is555 : {false, true}) {
        for (const Level& l : levels) {
            out.push_back({l.variant, l.level, l.asLevel, is555});
        }
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Levels, QuadColourTest, ::testing::ValuesIn(ColourCases()), ColourName);

TEST_F(QuadTest, AlphaAtLevel32LeavesTheDestination) {
    Surface* src = Texture(4, 4);
    Pixels before = {0x1234, 0xFFFF, 0,      0x8000, 0x0001, 0x07E0, 0xF800, 0x001F,
                     0x4321, 0x1111, 0x2222, 0x3333, 0xAAAA, 0x5555, 0x7BEF, 0xF7DE};
    Surface* dst = Make(4, 4, before);
    std::vector<int32_t> corners = Box(0, 0, 3, 3);
    Quad_BltAlpha(dst, corners.data(), src, nullptr, 32, 0);
    EXPECT_EQ(PixelsOf(dst), before);
}

}  // namespace
