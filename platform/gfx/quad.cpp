// Quad warp blits: the edge table and the four row fillers.
#include "platform/gfx/quad.h"

#include <algorithm>
#include <cstdlib>

#include "platform/gfx/blend.h"

QuadEdgeRow EdgeTable[QUAD_EDGE_ROWS];

namespace {

// The row of the edge table that a 16.16 value falls on (truncated toward
// zero, as the edges step).
int64_t FixedRow(int64_t fixed) {
    return fixed / 65536;
}

// Enters one edge point: a column left of the row's leftmost or right of its
// rightmost replaces that end with its texture coordinates.
void EnterPoint(int64_t row, int64_t column, int64_t u, int64_t v) {
    if (row < 0 || row >= QUAD_EDGE_ROWS) {
        return;
    }
    QuadEdgeRow& r = EdgeTable[row];
    // Columns and coordinates of a blit fit 32 bits; a direct caller's
    // extreme values wrap here instead of overflowing.
    auto narrow = [](int64_t value) { return static_cast<int32_t>(value); };
    if (column < r.xMin) {
        r.xMin = narrow(column);
        r.uAtMin = narrow(u);
        r.vAtMin = narrow(v);
    }
    if (column > r.xMax) {
        r.xMax = narrow(column);
        r.uAtMax = narrow(u);
        r.vAtMax = narrow(v);
    }
}

// The largest k in [lo, hi] for which pred holds, where pred holds on a
// prefix of [lo, hi] and on nothing after it; lo - 1 when it does not hold
// at lo.
template <typename Pred>
int64_t LastWhere(int64_t lo, int64_t hi, Pred pred) {
    if (lo > hi || !pred(lo)) {
        return lo - 1;
    }
    while (lo < hi) {
        int64_t mid = lo + (hi - lo + 1) / 2;
        if (pred(mid)) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    return lo;
}

// The channels of a packed pixel and back.
struct Layout565 {
    static constexpr int kGreenBits = 6;
    static uint32_t R(uint32_t p) { return p >> 11; }
    static uint32_t G(uint32_t p) { return (p >> 5) & 63; }
    static uint32_t B(uint32_t p) { return p & 31; }
    static uint16_t Pack(uint32_t r, uint32_t g, uint32_t b) {
        return static_cast<uint16_t>((r << 11) | (g << 5) | b);
    }
};
struct Layout555 {
    static constexpr int kGreenBits = 5;
    static uint32_t R(uint32_t p) { return (p >> 10) & 31; }
    static uint32_t G(uint32_t p) { return (p >> 5) & 31; }
    static uint32_t B(uint32_t p) { return p & 31; }
    static uint16_t Pack(uint32_t r, uint32_t g, uint32_t b) {
        return static_cast<uint16_t>((r << 10) | (g << 5) | b);
    }
};

// The blend tables' slices of one level, [destination][source] flattened:
// red and blue through the 5-bit table, green through the table of its
// width.
template <typename L>
struct MixLevel {
    static constexpr uint32_t kGreenSize = 1u << L::kGreenBits;
    const uint8_t* rb;
    const uint8_t* g;
    explicit MixLevel(int32_t level)
        : rb(&MixTable5[level][0][0]),
          g(kGreenSize == 64 ? &MixTable6[level][0][0] : &MixTable5[level][0][0]) {}
    uint32_t RB(uint32_t d, uint32_t s) const { return rb[d * 32 + s]; }
    uint32_t G(uint32_t d, uint32_t s) const { return g[d * kGreenSize + s]; }
};

// The source pixel with its brightness changed: per channel MixTable[level]
// [0][c] below 32, MixTable[62 - level][max][c] from 32 on. One table of
// packed results per channel, made once per blit.
template <typename L>
struct BrightOp {
    uint16_t r[32], g[64], b[32];
    explicit BrightOp(int32_t level) {
        constexpr uint32_t gMax = (1u << L::kGreenBits) - 1;
        bool down = level < 32;
        MixLevel<L> mix(down ? level : 62 - level);
        for (uint32_t c = 0; c < 32; ++c) {
            uint32_t v = mix.RB(down ? 0 : 31, c);
            r[c] = L::Pack(v, 0, 0);
            b[c] = L::Pack(0, 0, v);
        }
        for (uint32_t c = 0; c <= gMax; ++c) {
            g[c] = L::Pack(0, mix.G(down ? 0 : gMax, c), 0);
        }
    }
    uint16_t operator()(uint32_t s, uint16_t) const { return r[L::R(s)] | g[L::G(s)] | b[L::B(s)]; }
};

// Per channel MixTable[level][d][s] (alpha levels 0..32, additive levels at
// 32 + a).
template <typename L>
struct MixOp {
    MixLevel<L> mix;
    explicit MixOp(int32_t level) : mix(level) {}
    uint16_t operator()(uint32_t s, uint32_t d) const {
        return L::Pack(mix.RB(L::R(d), L::R(s)), mix.G(L::G(d), L::G(s)), mix.RB(L::B(d), L::B(s)));
    }
};

struct CopyOp {
    uint16_t operator()(uint32_t s, uint16_t) const { return static_cast<uint16_t>(s); }
};

// Fills rows 0..rows - 1 of the destination from the edge table. On each row
// the texture runs from (uAtMin, vAtMin) + half a pixel toward (uAtMax,
// vAtMax) in n = xMax - xMin + 1 equal steps (truncated); columns left of
// the destination are stepped over, not drawn.
template <bool kKeyed, typename Op>
void FillRows(const SurfaceDesc& dst, const SurfaceDesc& src, int32_t rows, const Op& op) {
    const uint16_t* srcPixels = src.pixels;
    size_t srcStride = static_cast<size_t>(src.pitch) / 2;
    for (int32_t y = 0; y < rows; ++y) {
        const QuadEdgeRow& e = EdgeTable[y];
        if (e.xMin > e.xMax) {
            continue;
        }
        int64_t n = static_cast<int64_t>(e.xMax) - e.xMin + 1;
        int64_t du = (static_cast<int64_t>(e.uAtMax) - e.uAtMin) / n;
        int64_t dv = (static_cast<int64_t>(e.vAtMax) - e.vAtMin) / n;
        int64_t u = static_cast<int64_t>(e.uAtMin) + 128;
        int64_t v = static_cast<int64_t>(e.vAtMin) + 128;
        int64_t x = e.xMin;
        int64_t end = std::min<int64_t>(dst.width, static_cast<int64_t>(e.xMax) + 1);
        if (x < 0) {
            // The texture steps on over the columns left of the surface.
            u += du * -x;
            v += dv * -x;
            x = 0;
        }
        uint16_t* out =
            reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(dst.pixels) +
                                        static_cast<size_t>(y) * static_cast<size_t>(dst.pitch));
        for (; x < end; ++x, u += du, v += dv) {
            uint16_t s =
                srcPixels[static_cast<size_t>(v >> 8) * srcStride + static_cast<size_t>(u >> 8)];
            if (kKeyed && s == 0) {
                continue;
            }
            out[x] = op(s, out[x]);
        }
    }
}

enum class Variant { Copy, Bright, Alpha, AlphaAdd };

template <typename L>
void FillAs(Variant variant, const SurfaceDesc& dst, const SurfaceDesc& src, int32_t rows,
            int32_t level, bool keyed) {
    auto fill = [&](const auto& op) {
        if (keyed) {
            FillRows<true>(dst, src, rows, op);
        } else {
            FillRows<false>(dst, src, rows, op);
        }
    };
    switch (variant) {
        case Variant::Copy:
            fill(CopyOp{});
            break;
        case Variant::Bright:
            fill(BrightOp<L>(std::clamp<int32_t>(level, 0, 62)));
            break;
        case Variant::Alpha:
            fill(MixOp<L>(std::clamp<int32_t>(level, 0, 32)));
            break;
        case Variant::AlphaAdd:
            fill(MixOp<L>(32 + std::clamp<int32_t>(level, 0, 63)));
            break;
    }
}

int QuadBlit(Variant variant, Surface* dst, const int32_t corners[8], Surface* src,
             const Rect* srcRect, int32_t level, uint32_t key) {
    if (!dst || !src || !corners) {
        return 0;
    }
    SurfaceDesc d, s;
    if (Surf_Lock(dst, &d) != 1) {
        return 0;
    }
    if (Surf_Lock(src, &s) != 1) {
        Surf_Unlock(dst);
        return 0;
    }
    // The source rectangle, cut to the source: the texture never reads
    // outside it.
    Rect r = {0, 0, s.width, s.height};
    if (srcRect) {
        r.left = std::max(srcRect->left, 0);
        r.top = std::max(srcRect->top, 0);
        r.right = std::min(srcRect->right, s.width);
        r.bottom = std::min(srcRect->bottom, s.height);
    }
    if (r.left < r.right && r.top < r.bottom) {
        Quad_ClearEdges();
        const int32_t* c = corners;
        Quad_Edge(c[0], c[1], c[2], c[3], r.left, r.top, r.right - 1, r.top);
        Quad_Edge(c[2], c[3], c[4], c[5], r.right - 1, r.top, r.right - 1, r.bottom - 1);
        Quad_Edge(c[4], c[5], c[6], c[7], r.right - 1, r.bottom - 1, r.left, r.bottom - 1);
        Quad_Edge(c[6], c[7], c[0], c[1], r.left, r.bottom - 1, r.left, r.top);
        int32_t rows = std::min(d.height, QUAD_EDGE_ROWS);
        if (d.maskG & 0x400) {
            FillAs<Layout565>(variant, d, s, rows, level, key != 0);
        } else {
            FillAs<Layout555>(variant, d, s, rows, level, key != 0);
        }
    }
    Surf_Unlock(src);
    Surf_Unlock(dst);
    return 0;
}

}  // namespace

void Quad_ClearEdges() {
    // Sentinels beyond every column, so that the first point of a row sets
    // both ends with its texture coordinates.
    for (QuadEdgeRow& row : EdgeTable) {
        row = {INT32_MAX, INT32_MIN, 0, 0, 0, 0};
    }
}

void Quad_Edge(int32_t xA, int32_t yA, int32_t xB, int32_t yB, int32_t uA, int32_t vA, int32_t uB,
               int32_t vB) {
    // 64 bits throughout: corners far off the screen overflow 16.16 values
    // in 32 bits.
    int64_t dx = static_cast<int64_t>(xB) - xA;
    int64_t dy = static_cast<int64_t>(yB) - yA;
    int64_t adx = std::llabs(dx), ady = std::llabs(dy);
    int64_t nx = adx + 1, ny = ady + 1;
    int64_t u0 = static_cast<int64_t>(uA) * 256, v0 = static_cast<int64_t>(vA) * 256;
    int64_t spanU = (static_cast<int64_t>(uB) - uA) * 256;
    int64_t spanV = (static_cast<int64_t>(vB) - vA) * 256;

    if (nx >= ny) {
        // Mostly horizontal: one column per step, the row in 16.16. The
        // column moves strictly one way, so on each row only the first and
        // the last step can be an end of that row; the steps between change
        // nothing and are passed over (an edge may be billions of columns
        // long).
        int64_t stepX = dx < 0 ? -1 : 1;
        int64_t du = adx ? spanU / adx : 0;
        int64_t dv = adx ? spanV / adx : 0;
        int64_t y0 = static_cast<int64_t>(yA) * 65536;
        int64_t stepY = dy * 65536 / nx;
        auto rowAt = [&](int64_t k) { return FixedRow(y0 + k * stepY); };
        auto enter = [&](int64_t k) {
            EnterPoint(rowAt(k), xA + k * stepX, u0 + k * du, v0 + k * dv);
        };
        int64_t first = 0, last = nx - 1;
        // The steps on rows 0..479 (the row moves monotonically).
        if (stepY >= 0) {
            first = LastWhere(first, last, [&](int64_t k) { return rowAt(k) < 0; }) + 1;
            last = LastWhere(first, last, [&](int64_t k) { return rowAt(k) < QUAD_EDGE_ROWS; });
        } else {
            first =
                LastWhere(first, last, [&](int64_t k) { return rowAt(k) >= QUAD_EDGE_ROWS; }) + 1;
            last = LastWhere(first, last, [&](int64_t k) { return rowAt(k) >= 0; });
        }
        for (int64_t k = first; k <= last;) {
            int64_t row = rowAt(k);
            int64_t end = LastWhere(k, last, [&](int64_t j) { return rowAt(j) == row; });
            enter(k);
            if (end != k) {
                enter(end);
            }
            k = end + 1;
        }
    } else {
        // Mostly vertical: one row per step, the column in 16.16. Only the
        // steps on rows 0..479 are walked.
        int64_t stepRow = dy < 0 ? -1 : 1;
        int64_t du = spanU / ady;
        int64_t dv = spanV / ady;
        int64_t x0 = static_cast<int64_t>(xA) * 65536;
        int64_t stepX = dx * 65536 / ny;
        int64_t first, last;
        if (stepRow > 0) {
            first = std::max<int64_t>(0, -static_cast<int64_t>(yA));
            last = std::min<int64_t>(ny - 1, QUAD_EDGE_ROWS - 1 - static_cast<int64_t>(yA));
        } else {
            first = std::max<int64_t>(0, static_cast<int64_t>(yA) - (QUAD_EDGE_ROWS - 1));
            last = std::min<int64_t>(ny - 1, yA);
        }
        for (int64_t k = first; k <= last; ++k) {
            EnterPoint(yA + k * stepRow, FixedRow(x0 + k * stepX), u0 + k * du, v0 + k * dv);
        }
    }
}

int Quad_Blt(Surface* dst, const int32_t corners[8], Surface* src, const Rect* srcRect,
             uint32_t key) {
    return QuadBlit(Variant::Copy, dst, corners, src, srcRect, 0, key);
}

int Quad_BltBright(Surface* dst, const int32_t corners[8], Surface* src, const Rect* srcRect,
                   int32_t level, uint32_t key) {
    return QuadBlit(Variant::Bright, dst, corners, src, srcRect, level, key);
}

int Quad_BltAlpha(Surface* dst, const int32_t corners[8], Surface* src, const Rect* srcRect,
                  int32_t level, uint32_t key) {
    return QuadBlit(Variant::Alpha, dst, corners, src, srcRect, level, key);
}

int Quad_BltAlphaAdd(Surface* dst, const int32_t corners[8], Surface* src, const Rect* srcRect,
                     int32_t level, uint32_t key) {
    return QuadBlit(Variant::AlphaAdd, dst, corners, src, srcRect, level, key);
}
