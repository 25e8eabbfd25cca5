// Tint blits on the blend-mode frames, and the noise blit.
#include "platform/gfx/tint.h"

#include <algorithm>

#include "platform/gfx/blitters.h"
#include "platform/gfx/ddraw.h"
#include "platform/io/random.h"

namespace {

// The channels of a packed pixel, and the masks of the packed arithmetic.
struct Layout565 {
    // Entries in one destination row of the green mix table. TintRow multiplies the destination's
    // green by it, so it must match the table GreenMix returns.
    static constexpr uint32_t kGreenSize = 64;
    // Red and blue leave the green bits between them empty, and NoiseColour relies on that gap:
    // blue times a factor of at most 31 is at most 961, ten bits, and stays below the red field.
    static constexpr uint32_t kRedBlue = 0xF81F;
    static constexpr uint32_t kGreen = 0x07E0;
    // No mask is needed as long as p holds no more than 16 bits; callers pass values read from
    // uint16_t pixels.
    static uint32_t R(uint32_t p) { return p >> 11; }
    static uint32_t G(uint32_t p) { return (p >> 5) & 63; }
    static uint32_t B(uint32_t p) { return p & 31; }
    static uint16_t Pack(uint32_t r, uint32_t g, uint32_t b) {
        return static_cast<uint16_t>((r << 11) | (g << 5) | b);
    }
    static const uint8_t* GreenMix(int32_t level) { return &MixTable6[level][0][0]; }
};
struct Layout555 {
    static constexpr uint32_t kGreenSize = 32;
    static constexpr uint32_t kRedBlue = 0x7C1F;
    static constexpr uint32_t kGreen = 0x03E0;
    static uint32_t R(uint32_t p) { return (p >> 10) & 31; }
    static uint32_t G(uint32_t p) { return (p >> 5) & 31; }
    static uint32_t B(uint32_t p) { return p & 31; }
    static uint16_t Pack(uint32_t r, uint32_t g, uint32_t b) {
        return static_cast<uint16_t>((r << 10) | (g << 5) | b);
    }
    // Green has five bits here, so it shares the table of red and blue.
    static const uint8_t* GreenMix(int32_t level) { return &MixTable5[level][0][0]; }
};

// ---------------------------------------------------------------------------
// Tints

// The operation's parameter carries the factors in bytes 0 to 2 (red, green,
// blue, each 0..31) and the blend level (0..95) in byte 3.
uint32_t PackParam(int32_t r, int32_t g, int32_t b, int32_t level) {
    // The clamp keeps each factor a valid table level and inside its own byte. Factors 31, 0, 16
    // at level 40 pack to 0x2810001F.
    auto factor = [](int32_t f) { return static_cast<uint32_t>(std::clamp<int32_t>(f, 0, 31)); };
    return factor(r) | factor(g) << 8 | factor(b) << 16 |
           static_cast<uint32_t>(std::clamp<int32_t>(level, 0, 95)) << 24;
}

// A tint's look-ups: the tinted channel is MixTable[f][0][c], row 0 of the
// factor's level.
template <typename L>
struct Tinter {
    const uint8_t* r;
    const uint8_t* g;
    const uint8_t* b;
    // A factor selects a level, not a channel value, so green's also runs 0..31 even where green
    // has six bits. Row 0 is the mix with a black destination, which lets the source channel index
    // the pointer directly.
    explicit Tinter(uint32_t factors)
        : r(&MixTable5[factors & 0xFF][0][0]),
          g(L::GreenMix(static_cast<int32_t>((factors >> 8) & 0xFF))),
          b(&MixTable5[(factors >> 16) & 0xFF][0][0]) {}
};

enum class TintRule { Plain, Mix };

// One destination row of a tint: the tinted source written as it is, or
// mixed per channel with the destination at the operation's level.
template <typename L, bool kKeyed, TintRule kRule>
void TintRow(const BltRow& row, const BltOp& op) {
    Tinter<L> tint(op.param);
    const int32_t level = static_cast<int32_t>(op.param >> 24);
    const uint8_t* mixRB = &MixTable5[level][0][0];
    const uint8_t* mixG = L::GreenMix(level);
    for (int32_t j = 0; j < row.count; ++j) {
        uint32_t s = row.src[j];
        // The key is tested on the untinted source: a non-zero pixel that a tint darkens to 0 is
        // still written.
        if (kKeyed && s == 0) {
            continue;
        }
        uint32_t tr = tint.r[L::R(s)], tg = tint.g[L::G(s)], tb = tint.b[L::B(s)];
        if constexpr (kRule == TintRule::Plain) {
            row.dst[j] = L::Pack(tr, tg, tb);
        } else {
            uint32_t d = row.dst[j];
            // Each look-up is [destination][tinted source] flattened: destination red 10 with
            // tinted red 5 reads entry 10 * 32 + 5 = 325 of the level's slice.
            row.dst[j] = L::Pack(mixRB[L::R(d) * 32 + tr], mixG[L::G(d) * L::kGreenSize + tg],
                                 mixRB[L::B(d) * 32 + tb]);
        }
    }
}

template <TintRule kRule>
BltOp TintOp(int32_t r, int32_t g, int32_t b, int32_t level, uint32_t key) {
    BltOp op = {};
    // The first index is the pixel layout (0 for 5-6-5, 1 for 5-5-5), the second whether zero
    // pixels are skipped. All four are filled because the layout is not known here.
    op.rows[0][0] = &TintRow<Layout565, false, kRule>;
    op.rows[0][1] = &TintRow<Layout565, true, kRule>;
    op.rows[1][0] = &TintRow<Layout555, false, kRule>;
    op.rows[1][1] = &TintRow<Layout555, true, kRule>;
    op.keyed = key != 0;
    op.param = PackParam(r, g, b, level);
    return op;
}

}  // namespace

int Blt_Rgb(Surface* dst, int32_t x, int32_t y, const Surface* src, const Rect* srcRect, int32_t r,
            int32_t g, int32_t b, BlendMode mode, uint32_t key) {
    // The 0 is only a filler for the level, which the Plain rule ignores.
    return Blt_FrameUnscaled(dst, x, y, src, srcRect, &ClipRect, mode,
                             TintOp<TintRule::Plain>(r, g, b, 0, key));
}

int Blt_RgbScaled(Surface* dst, Rect* dstRect, const Surface* src, const Rect* srcRect, int32_t r,
                  int32_t g, int32_t b, BlendMode mode, uint32_t key) {
    return Blt_FrameScaled(dst, dstRect, src, srcRect, mode,
                           TintOp<TintRule::Plain>(r, g, b, 0, key));
}

int Blt_RgbAlpha(Surface* dst, int32_t x, int32_t y, const Surface* src, const Rect* srcRect,
                 int32_t r, int32_t g, int32_t b, int32_t level, BlendMode mode, uint32_t key) {
    if (level <= 0) {
        return 0;
    }
    // From 31 on the blend is the tinted source alone, so the plain tint serves. Such levels must
    // not reach the mix tables, where 32 keeps the destination and higher ones add.
    if (level >= 31) {
        return Blt_Rgb(dst, x, y, src, srcRect, r, g, b, mode, key);
    }
    return Blt_FrameUnscaled(dst, x, y, src, srcRect, &ClipRect, mode,
                             TintOp<TintRule::Mix>(r, g, b, level, key));
}

int Blt_RgbAlphaScaled(Surface* dst, Rect* dstRect, const Surface* src, const Rect* srcRect,
                       int32_t r, int32_t g, int32_t b, int32_t level, BlendMode mode,
                       uint32_t key) {
    if (level <= 0) {
        return 0;
    }
    if (level >= 31) {
        return Blt_RgbScaled(dst, dstRect, src, srcRect, r, g, b, mode, key);
    }
    return Blt_FrameScaled(dst, dstRect, src, srcRect, mode,
                           TintOp<TintRule::Mix>(r, g, b, level, key));
}

int Blt_RgbAlphaAdd(Surface* dst, int32_t x, int32_t y, const Surface* src, const Rect* srcRect,
                    int32_t r, int32_t g, int32_t b, int32_t level, BlendMode mode, uint32_t key) {
    if (level <= 0) {
        return 0;
    }
    // Additive levels follow the alpha levels in the tables: 1 becomes 33, and 63 or more becomes
    // 95. The early return matters here, since a level of -5 would otherwise land on 27, an alpha
    // blend.
    return Blt_FrameUnscaled(dst, x, y, src, srcRect, &ClipRect, mode,
                             TintOp<TintRule::Mix>(r, g, b, 32 + std::min(level, 63), key));
}

int Blt_RgbAlphaAddScaled(Surface* dst, Rect* dstRect, const Surface* src, const Rect* srcRect,
                          int32_t r, int32_t g, int32_t b, int32_t level, BlendMode mode,
                          uint32_t key) {
    if (level <= 0) {
        return 0;
    }
    return Blt_FrameScaled(dst, dstRect, src, srcRect, mode,
                           TintOp<TintRule::Mix>(r, g, b, 32 + std::min(level, 63), key));
}

// ---------------------------------------------------------------------------
// Noise

namespace {

// A pixel at noise level 0..31: green moves level / 32 of its way to full,
// red and blue (level - 8) / 32 of theirs, worked on the packed value (red
// and blue in one product; their fractions fall between the fields and are
// masked off).
template <typename L>
uint16_t NoiseColour(uint32_t p, uint32_t level) {
    // Up to level 8 only green brightens. The test also keeps the unsigned subtraction from
    // wrapping.
    uint32_t k = level > 8 ? level - 8 : 0;
    // The complement of a field is its distance to full. At most 31 / 32 of it is added back, so
    // no field can carry into the next. Black in 5-6-5 at level 31 gives red and blue 31 * 23 / 32
    // = 22 and green 63 * 31 / 32 = 61.
    uint32_t missing = ~p;
    uint32_t rb = (p & L::kRedBlue) + ((((missing & L::kRedBlue) * k) >> 5) & L::kRedBlue);
    uint32_t g = (p & L::kGreen) + ((((missing & L::kGreen) * level) >> 5) & L::kGreen);
    return static_cast<uint16_t>(rb | g);
}

template <typename L>
void NoiseRows(const SurfaceDesc& d, const SurfaceDesc& s, int32_t dx, int32_t dy, int32_t sx,
               int32_t sy, int32_t w, int32_t h, int32_t strength, bool keyed) {
    // Levels spread around base: strength 64 gives base 8, range 9 and lower 4, so offsets of
    // -4..4 and levels of 4..12. Strength 0 gives level 0 throughout. The strength must not be
    // negative, or range could become 0 and the remainder below would divide by zero.
    int32_t base = strength >> 3;
    int32_t range = base + 1;
    int32_t lower = strength >> 4;
    // The streak runs on from row to row.
    int32_t run = 0;
    int32_t saved = 0;
    for (int32_t j = 0; j < h; ++j) {
        // The pitch counts bytes, so the row is found through a byte pointer and the column is
        // added only after the cast back to pixels.
        const uint16_t* in = reinterpret_cast<const uint16_t*>(
                                 reinterpret_cast<const uint8_t*>(s.pixels) +
                                 static_cast<size_t>(sy + j) * static_cast<size_t>(s.pitch)) +
                             sx;
        uint16_t* out = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(d.pixels) +
                                                    static_cast<size_t>(dy + j) *
                                                        static_cast<size_t>(d.pitch)) +
                        dx;
        for (int32_t i = 0; i < w; ++i) {
            uint32_t p = in[i];
            // A skipped pixel draws no random number and does not shorten a running streak.
            if (keyed && p == 0) {
                continue;
            }
            int32_t offset;
            if (run == 0) {
                offset = Sys_Rand() % range - lower;
                // When the low byte of this second number is 0, the offset just drawn is held for
                // the next 16 to 23 drawn pixels, which take no random numbers of their own.
                // Reordering the calls would change the pattern that a given random sequence
                // produces.
                if ((Sys_Rand() & 0xFF) == 0) {
                    saved = offset;
                    run = (Sys_Rand() & 7) + 16;
                }
            } else {
                --run;
                offset = saved;
            }
            // offset >= -(strength >> 4), so the level is never below 0.
            int32_t level = std::min(offset + base, 31);
            out[i] = NoiseColour<L>(p, static_cast<uint32_t>(level));
        }
    }
}

}  // namespace

// Works apart from the blend-mode frames: it locks both surfaces itself and clips to their sizes,
// not to ClipRect. The result is 1 once a non-empty area remains, even if the key then skips every
// pixel in it.
int Blt_Noise(Surface* dst, int32_t x, int32_t y, Surface* src, const Rect* srcRect,
              int32_t strength, uint32_t keyed) {
    if (!dst || !src) {
        return 0;
    }
    SurfaceDesc s, d;
    if (Surf_Lock(src, &s) != 1) {
        return 0;
    }
    if (Surf_Lock(dst, &d) != 1) {
        // The source is already locked at this point and must be released before leaving.
        Surf_Unlock(src);
        return 0;
    }
    // Cut the rectangle to the source, then its place to the destination;
    // a cut on the left or top moves the other side along.
    int64_t left = 0, top = 0, right = s.width, bottom = s.height;
    if (srcRect) {
        left = srcRect->left;
        top = srcRect->top;
        right = srcRect->right;
        bottom = srcRect->bottom;
    }
    int64_t px = x, py = y;
    // A left of -5 placed at x = 10 becomes left 0 at 15, so the visible pixels stay where they
    // would have been.
    if (left < 0) {
        px -= left;
        left = 0;
    }
    if (top < 0) {
        py -= top;
        top = 0;
    }
    right = std::min<int64_t>(right, s.width);
    bottom = std::min<int64_t>(bottom, s.height);
    // The reverse case: a position of -3 skips the first three source columns.
    if (px < 0) {
        left -= px;
        px = 0;
    }
    if (py < 0) {
        top -= py;
        py = 0;
    }
    // This needs the final left and px. With left 10, px 600 and a destination 640 wide, right is
    // at most 50; a px beyond the destination's width puts right below left, and the test below
    // then draws nothing.
    right = std::min<int64_t>(right, left + (d.width - px));
    bottom = std::min<int64_t>(bottom, top + (d.height - py));
    int drawn = 0;
    if (left < right && top < bottom) {
        auto w = static_cast<int32_t>(right - left), h = static_cast<int32_t>(bottom - top);
        auto dx = static_cast<int32_t>(px), dy = static_cast<int32_t>(py);
        auto sx = static_cast<int32_t>(left), sy = static_cast<int32_t>(top);
        // Establishes what NoiseRows requires: even -1 >> 3 is -1, which would make its range 0.
        strength = std::max(strength, 0);
        // Bit 10 belongs to green only in 5-6-5; in 5-5-5 it is the lowest red bit. The
        // destination's layout is applied to the source pixels as well.
        if (d.maskG & 0x400) {
            NoiseRows<Layout565>(d, s, dx, dy, sx, sy, w, h, strength, keyed != 0);
        } else {
            NoiseRows<Layout555>(d, s, dx, dy, sx, sy, w, h, strength, keyed != 0);
        }
        drawn = 1;
    }
    Surf_Unlock(dst);
    Surf_Unlock(src);
    return drawn;
}
