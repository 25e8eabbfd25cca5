// The blend tables, the column steps of scaled blits, and the blend-mode
// blitters: each one settles its level (nothing drawn, a plain copy or a
// fill at the ends of its range) and runs its rule through a frame.
#include "platform/gfx/blend.h"

#include <algorithm>

#include "platform/gfx/blitters.h"
#include "platform/gfx/ddraw.h"
#include "platform/gfx/tint.h"

// Carries a 16-bit draw from a set of mode bits down to one pixel rule. Blt_SelectKind reduces the
// bits to a kind, Blt_Draw unpacks the two parameters for that kind and picks the unscaled or
// scaled blitter, and the blitter checks its level before handing a rule, key and parameter to
// Blt_FrameUnscaled or Blt_FrameScaled. Levels at the ends of a range leave that path early, for a
// plain copy, a fill or nothing. The four tables are the shared state: Blt_MakeTables has to run
// before a blend looks anything up in them, since they hold zeros until then.
uint8_t MixTable5[96][32][32];
uint8_t MixTable6[96][64][64];
uint8_t SubTable5[64][32][32];
uint8_t SubTable6[64][64][64];

// clang-format off
const uint8_t TilePatterns[TILE_LEVELS * TILE_STRIDE] = {
    0x00, 0x00, 0x00, 0x11, 0x00, 0x00, 0x00, 0x11, 0x00,
    0x00, 0x44, 0x00, 0x11, 0x00, 0x44, 0x00, 0x11, 0x00,
    0x00, 0x44, 0x00, 0x55, 0x00, 0x44, 0x00, 0x55, 0x00,
    0x00, 0x55, 0x00, 0x55, 0x00, 0x55, 0x00, 0x55, 0x00,
    0x00, 0x55, 0x22, 0x55, 0x00, 0x55, 0x22, 0x55, 0x00,
    0x88, 0x55, 0x22, 0x55, 0x88, 0x55, 0x22, 0x55, 0x88,
    0x88, 0x55, 0xAA, 0x55, 0x88, 0x55, 0xAA, 0x55, 0x88,
    0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA,
    0xAA, 0xDD, 0xAA, 0x7F, 0xAA, 0xDD, 0xAA, 0x7F, 0xAA,
    0xAA, 0xDD, 0xAA, 0xFF, 0xAA, 0xDD, 0xAA, 0xFF, 0xAA,
    0xAA, 0xFF, 0xAA, 0xFF, 0xAA, 0xFF, 0xAA, 0xFF, 0xAA,
    0xAA, 0xFF, 0xBB, 0xFF, 0xAA, 0xFF, 0xBB, 0xFF, 0xAA,
    0xEE, 0xFF, 0xBB, 0xFF, 0xEE, 0xFF, 0xBB, 0xFF, 0xEE,
    0xEE, 0xFF, 0xFF, 0xFF, 0xEE, 0xFF, 0xFF, 0xFF, 0xEE,
};
// clang-format on

namespace {

// floor(value / 32) for either sign.
int FloorDiv32(int value) {
    // Division in C++ truncates toward zero, so a negative value is negated, rounded up and
    // negated back: -1 gives -((1 + 31) / 32) = -1 and -33 gives -2, where plain division would
    // give 0 and -1.
    return value >= 0 ? value / 32 : -((-value + 31) / 32);
}

// Computes one cell of a mix table. max is used only by the additive levels, because a blend of
// levels 1 to 30 stays between d and s and cannot leave the channel's range.
int MixEntry(int level, int d, int s, int max) {
    // Level 0 is not a pure "keep d": a zero source still gives 0. Blt_Alpha therefore returns
    // before drawing at level 0 instead of running this row.
    if (level == 0) {
        return s == 0 ? 0 : d;
    }
    if (level == 31) {
        return s;
    }
    if (level < 31) {
        // s - d is negative when the source is darker, which is why the floor has to hold for both
        // signs. Level 16 with d = 31 and s = 0 gives 31 + floor(-15.5) = 15.
        int v = d + FloorDiv32(level * (s - d));
        // Level 1 with d = 0 and s = 1 rounds down to 0 and is raised to 1, so a faint source
        // channel does not vanish.
        return (s >= 1 && v == 0) ? 1 : v;
    }
    // Levels from 32 up carry an additive weight of level - 32, so level 64 adds the whole source
    // and level 95 adds 63/32 of it. The sum can pass the channel's maximum, hence the cap.
    return std::min(max, d + FloorDiv32((level - 32) * s));
}

int SubEntry(int level, int d, int s) {
    // Level 16 with d = 20 and s = 10 takes off 160 / 32 = 5 and leaves 15. The weight can reach
    // 63/32, so the difference may go below zero and is held at 0 before it is narrowed to a byte.
    return std::max(0, d - FloorDiv32(level * s));
}

// The array is taken by reference so that both dimensions are deduced from the table itself; a
// table with another number of levels or channel values needs no change here.
template <int Levels, int Size>
void FillMix(uint8_t (&table)[Levels][Size][Size]) {
    for (int k = 0; k < Levels; ++k) {
        for (int d = 0; d < Size; ++d) {
            for (int s = 0; s < Size; ++s) {
                // Size - 1 is the largest channel value, 31 or 63, so the additive levels saturate
                // at the right place for each channel width. Results stay within 0 to 63 and fit
                // the byte.
                table[k][d][s] = static_cast<uint8_t>(MixEntry(k, d, s, Size - 1));
            }
        }
    }
}

// The same walk as FillMix, without a maximum: subtraction can only lower d, so SubEntry needs
// just the floor at 0.
template <int Levels, int Size>
void FillSub(uint8_t (&table)[Levels][Size][Size]) {
    for (int k = 0; k < Levels; ++k) {
        for (int d = 0; d < Size; ++d) {
            for (int s = 0; s < Size; ++s) {
                table[k][d][s] = static_cast<uint8_t>(SubEntry(k, d, s));
            }
        }
    }
}

// Brings a coordinate worked out in 64 bits back to 32, pinning it to the nearest limit instead of
// letting it wrap to the other sign.
int32_t Saturate(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The common end of the unscaled blitters that honour ClipRect. Blt_Darken calls the frame
// directly because it must pass no clip rectangle.
int Unscaled(Surface* dst, int32_t x, int32_t y, const Surface* src, const Rect* srcRect,
             BlendMode mode, BltRule rule, uint32_t key, uint32_t param) {
    return Blt_FrameUnscaled(dst, x, y, src, srcRect, &ClipRect, mode,
                             Blt_MakeOp(rule, key, param));
}

// The common end of the scaled blitters. dstRect is deliberately not const, since the caller gets
// the clipped rectangle back through it.
int Scaled(Surface* dst, Rect* dstRect, const Surface* src, const Rect* srcRect, BlendMode mode,
           BltRule rule, uint32_t key, uint32_t param) {
    return Blt_FrameScaled(dst, dstRect, src, srcRect, mode, Blt_MakeOp(rule, key, param));
}

// The colour fill of an unkeyed black or white: the source rectangle moved
// to (x, y), cut to the destination only.
int FillAt(Surface* dst, int32_t x, int32_t y, const Surface* src, const Rect* srcRect,
           uint32_t colour) {
    Rect r;
    // Blt_SourceRect resolves a null srcRect and refuses a bad one, so a fill accepts and rejects
    // the same source rectangles as a real blit even though no source pixel is read.
    if (!dst || !Blt_SourceRect(src, srcRect, &r)) {
        return 0;
    }
    // The far edges are summed in 64 bits because x plus the width may pass the 32-bit range; a
    // wrapped edge would turn the area inside out.
    Rect area = {x, y, Saturate(int64_t(x) + (r.right - r.left)),
                 Saturate(int64_t(y) + (r.bottom - r.top))};
    return Surf_Fill(dst, &area, colour);
}

// Only the presence of src is checked: the area comes entirely from dstRect, so neither the
// source's size nor its pixels matter.
int FillScaledArea(Surface* dst, const Rect* dstRect, const Surface* src, uint32_t colour) {
    if (!dst || !src) {
        return 0;
    }
    return Surf_Fill(dst, dstRect, colour);
}

}  // namespace

BlendKind Blt_SelectKind(BlendMode mode) {
    // BLEND_HALF is handled ahead of the table because it is the one bit whose meaning depends on
    // another: 0x104 is the half-transparent silhouette, while 0x100 alone reaches the plain
    // BLEND_FILL entry below.
    if (mode & BLEND_HALF) {
        return (mode & BLEND_FILL) ? BLENDKIND_FILL_HALF : BLENDKIND_HALF;
    }
    // The order of the rows is the priority and does not follow the bit values: BLEND_ADD50
    // (0x400) is tried before BLEND_SUB (0x10). Moving a row changes what a mode with several bits
    // draws; 0x48, for example, is ADD and not ALPHA.
    static constexpr struct {
        uint32_t bit;
        BlendKind kind;
    } kOrder[] = {
        {BLEND_ADD, BLENDKIND_ADD},
        {BLEND_ADD50, BLENDKIND_ADD50},
        {BLEND_ADD25, BLENDKIND_ADD25},
        {BLEND_SUB, BLENDKIND_SUB},
        {BLEND_SUB50, BLENDKIND_SUB50},
        {BLEND_SUB25, BLENDKIND_SUB25},
        {BLEND_TILE, BLENDKIND_TILE},
        {BLEND_ALPHA, BLENDKIND_ALPHA},
        {BLEND_ALPHA_ADD, BLENDKIND_ALPHA_ADD},
        {BLEND_FILL, BLENDKIND_FILL},
        {BLEND_FADE, BLENDKIND_FADE},
        {BLEND_NOKEY, BLENDKIND_NOKEY},
        {BLEND_DARKEN, BLENDKIND_DARKEN},
        {BLEND_RGB, BLENDKIND_RGB},
        {BLEND_RGB_ALPHA, BLENDKIND_RGB_ALPHA},
        {BLEND_RGB_ALPHA_ADD, BLENDKIND_RGB_ALPHA_ADD},
        {BLEND_MIRROR_LR | BLEND_MIRROR_UD, BLENDKIND_MIRROR},
    };
    for (const auto& entry : kOrder) {
        // The test is for any bit of the entry, so one mirror bit is enough for the last row. That
        // row has to stay last: 0x41 must select ALPHA, with the mirroring carried along in mode.
        if (mode & entry.bit) {
            return entry.kind;
        }
    }
    return BLENDKIND_NORMAL;
}

int Blt_Draw(BlendKind kind, Surface* dst, const BltPlace& at, const Surface* src,
             const Rect* srcRect, int32_t p1, int32_t p2, BlendMode mode, uint32_t key) {
    const bool scaled = at.scaled;
    Rect* r = at.dstRect;
    const int32_t x = at.x, y = at.y;
    // p1 is read in several ways, and the kind decides which one counts. As a tint, p1 = 0x8040
    // gives red 64 and green 128; blue is p2 as it stands, without a mask.
    const uint32_t pixel = uint32_t(p1);
    const int32_t red = p1 & 255, green = (p1 >> 8) & 255, blue = p2;
    switch (kind) {
        case BLENDKIND_HALF:
            return scaled ? Blt_HalfScaled(dst, r, src, srcRect, mode, key)
                          : Blt_Half(dst, x, y, src, srcRect, mode, key);
        case BLENDKIND_FILL_HALF:
            return scaled ? Blt_FillHalfScaled(dst, r, src, srcRect, pixel, mode)
                          : Blt_FillHalf(dst, x, y, src, srcRect, pixel, mode);
        case BLENDKIND_ADD:
            return scaled ? Blt_AddScaled(dst, r, src, srcRect, mode, key)
                          : Blt_Add(dst, x, y, src, srcRect, mode, key);
        case BLENDKIND_ADD50:
            return scaled ? Blt_Add50Scaled(dst, r, src, srcRect, mode, key)
                          : Blt_Add50(dst, x, y, src, srcRect, mode, key);
        case BLENDKIND_ADD25:
            return scaled ? Blt_Add25Scaled(dst, r, src, srcRect, mode, key)
                          : Blt_Add25(dst, x, y, src, srcRect, mode, key);
        case BLENDKIND_SUB:
            return scaled ? Blt_SubScaled(dst, r, src, srcRect, mode, key)
                          : Blt_Sub(dst, x, y, src, srcRect, mode, key);
        case BLENDKIND_SUB50:
            return scaled ? Blt_Sub50Scaled(dst, r, src, srcRect, mode, key)
                          : Blt_Sub50(dst, x, y, src, srcRect, mode, key);
        case BLENDKIND_SUB25:
            return scaled ? Blt_Sub25Scaled(dst, r, src, srcRect, mode, key)
                          : Blt_Sub25(dst, x, y, src, srcRect, mode, key);
        case BLENDKIND_TILE:
            // The cast keeps the low 16 bits with their sign, so a p1 of 0xFFFF becomes level -1
            // and draws nothing instead of counting as a level above 14.
            return scaled ? Blt_TileScaled(dst, r, src, srcRect, int16_t(p1), mode, key)
                          : Blt_Tile(dst, x, y, src, srcRect, int16_t(p1), mode, key);
        case BLENDKIND_ALPHA:
            return scaled ? Blt_AlphaScaled(dst, r, src, srcRect, p1, mode, key)
                          : Blt_Alpha(dst, x, y, src, srcRect, p1, mode, key);
        case BLENDKIND_ALPHA_ADD:
            return scaled ? Blt_AlphaAddScaled(dst, r, src, srcRect, p1, mode, key)
                          : Blt_AlphaAdd(dst, x, y, src, srcRect, p1, mode, key);
        case BLENDKIND_FILL:
            return scaled ? Blt_FillScaled(dst, r, src, srcRect, pixel, mode)
                          : Blt_Fill(dst, x, y, src, srcRect, pixel, mode);
        case BLENDKIND_FADE:
            return scaled ? Blt_FadeScaled(dst, r, src, srcRect, p1, mode, key)
                          : Blt_Fade(dst, x, y, src, srcRect, p1, mode, key);
        case BLENDKIND_NOKEY:
            // Key 0 replaces the caller's key, so source pixels of 0 are copied too. Blt_Normal is
            // given no mode, which is why the unscaled copy cannot mirror.
            return scaled ? Blt_Stretch(dst, r, src, srcRect, mode, 0)
                          : Blt_Normal(dst, x, y, src, srcRect, 0);
        case BLENDKIND_DARKEN:
            // p2 acts as a switch only for the unscaled blitter: non-zero turns the key off. The
            // scaled one receives key but leaves it unused and always works unkeyed.
            return scaled ? Blt_DarkenScaled(dst, r, src, srcRect, p1, mode, key)
                          : Blt_Darken(dst, x, y, src, srcRect, p1, mode, p2 == 0 ? key : 0);
        case BLENDKIND_RGB:
            // The final 1 is a fixed key, so the caller's key has no effect on this kind, unlike
            // the two alpha tints below.
            return scaled ? Blt_RgbScaled(dst, r, src, srcRect, red, green, blue, mode, 1)
                          : Blt_Rgb(dst, x, y, src, srcRect, red, green, blue, mode, 1);
        case BLENDKIND_RGB_ALPHA:
            return scaled
                       ? Blt_RgbAlphaScaled(dst, r, src, srcRect, red, green, blue, 16, mode, key)
                       : Blt_RgbAlpha(dst, x, y, src, srcRect, red, green, blue, 16, mode, key);
        case BLENDKIND_RGB_ALPHA_ADD:
            return scaled
                       ? Blt_RgbAlphaAddScaled(dst, r, src, srcRect, red, green, blue, 31, mode,
                                               key)
                       : Blt_RgbAlphaAdd(dst, x, y, src, srcRect, red, green, blue, 31, mode, key);
        case BLENDKIND_MIRROR:
        // Both kinds share one call because Blt_Mirror and Blt_Stretch read the mirror bits from
        // mode; without those bits the same call is the plain copy.
        case BLENDKIND_NORMAL:
            return scaled ? Blt_Stretch(dst, r, src, srcRect, mode, key)
                          : Blt_Mirror(dst, x, y, src, srcRect, mode, key);
        case BLENDKIND_ALPHA_SUB:
            return scaled ? Blt_AlphaSubScaled(dst, r, src, srcRect, p1, mode, key)
                          : Blt_AlphaSub(dst, x, y, src, srcRect, p1, mode, key);
        case BLENDKIND_BRIGHT:
            return scaled ? Blt_BrightScaled(dst, r, src, srcRect, p1, mode, key)
                          : Blt_Bright(dst, x, y, src, srcRect, p1, mode, key);
        case BLENDKIND_SHADOW:
            return scaled ? Blt_SubLutScaled(dst, r, src, srcRect, pixel, mode) : 0;
    }
    // Reached when kind matches no case, for instance an integer cast to BlendKind. A new kind
    // without a case of its own would silently draw nothing here.
    return 0;
}

// Fills about 800 KB of tables, so repeated calls return at once. The flag is a plain bool set
// after the last table; the first call has to finish before another thread calls this or blends
// with the tables.
void Blt_MakeTables() {
    static bool built = false;
    if (built) {
        return;
    }
    FillMix(MixTable5);
    FillMix(MixTable6);
    FillSub(SubTable5);
    FillSub(SubTable6);
    built = true;
}

void Blt_MakeSteps(uint32_t* steps, int32_t dstWidth, int32_t srcWidth) {
    if (!steps || dstWidth < 1 || srcWidth < 1) {
        return;
    }
    // Starting at dstWidth rather than 0 makes the first step one source column shorter. The steps
    // then add up to srcWidth - 1 columns, so the source position ends on the last column and not
    // past it. 64 bits leave room for the sum of both widths.
    int64_t acc = dstWidth;
    for (int32_t i = 0; i < dstWidth; ++i) {
        uint32_t n = 0;
        // Shrinking 8 columns to 4 gives n = 1, 2, 2, 2, so the columns shown are 0, 1, 3 and 5.
        // Stretching 2 to 4 gives n = 0, 0, 1, 0 and shows 0, 0, 0, 1.
        while (acc < srcWidth) {
            acc += dstWidth;
            ++n;
        }
        acc -= srcWidth;
        // A pixel is 16 bits, so n columns are 2n bytes. The entry is the advance made after
        // column i has been drawn.
        steps[i] = 2 * n;
    }
}

// Works on copies and writes the six values back only on success, so a return of 0 leaves the
// caller's numbers as they were.
int Blt_ClipSize(int32_t* x, int32_t* y, int32_t* w, int32_t* h, int32_t* srcX, int32_t* srcY,
                 int32_t right, int32_t bottom, const Rect* clip) {
    if (!x || !y || !w || !h || !srcX || !srcY) {
        return 0;
    }
    // right and bottom count only when clip is null. A given clip is not cut to them, so it has to
    // lie within the surface already.
    Rect k = clip ? *clip : Rect{0, 0, right, bottom};
    int64_t px = *x, py = *y, pw = *w, ph = *h, sx = *srcX, sy = *srcY;
    // A copy that ends exactly on the left or top edge passes this test, but the cuts below bring
    // its size to 0 and the later size check rejects it.
    if (px + pw < k.left || px >= k.right || py + ph < k.top || py >= k.bottom) {
        return 0;
    }
    // With x = -10, w = 32 and a left edge of 0, the copy starts at source column srcX + 10, is 22
    // wide and lands at 0. The source has to move with the cut, or the picture would slide instead
    // of being cropped.
    if (px < k.left) {
        sx += k.left - px;
        pw -= k.left - px;
        px = k.left;
    }
    if (py < k.top) {
        sy += k.top - py;
        ph -= k.top - py;
        py = k.top;
    }
    // This has to follow the left and top cuts, because the room that remains is measured from the
    // moved origin: x = -10, w = 700 and a right edge of 640 give first 690, then 640.
    pw = std::min<int64_t>(pw, k.right - px);
    ph = std::min<int64_t>(ph, k.bottom - py);
    if (pw <= 0 || ph <= 0) {
        return 0;
    }
    *x = Saturate(px);
    *y = Saturate(py);
    *w = Saturate(pw);
    *h = Saturate(ph);
    *srcX = Saturate(sx);
    *srcY = Saturate(sy);
    return 1;
}

// ---------------------------------------------------------------------------
// Tile, alpha

int Blt_Tile(Surface* dst, int32_t x, int32_t y, const Surface* src, const Rect* srcRect,
             int32_t level, BlendMode mode, uint32_t key) {
    // Both range checks also guard the pattern look-up: level n starts at (n - 1) x 9 in
    // TilePatterns, so only 1 to 14 have rows.
    if (level <= 0) {
        return 0;
    }
    if (level > TILE_LEVELS) {
        return Blt_Mirror(dst, x, y, src, srcRect, mode, key);
    }
    return Unscaled(dst, x, y, src, srcRect, mode, BLTRULE_TILE, key, uint32_t(level));
}

int Blt_TileScaled(Surface* dst, Rect* dstRect, const Surface* src, const Rect* srcRect,
                   int32_t level, BlendMode mode, uint32_t key) {
    if (level <= 0) {
        return 0;
    }
    // Level 14 is still a pattern that leaves some pixels out; the first full copy is level 15.
    if (level > TILE_LEVELS) {
        return Blt_Stretch(dst, dstRect, src, srcRect, mode, key);
    }
    return Scaled(dst, dstRect, src, srcRect, mode, BLTRULE_TILE, key, uint32_t(level));
}

int Blt_Alpha(Surface* dst, int32_t x, int32_t y, const Surface* src, const Rect* srcRect,
              int32_t level, BlendMode mode, uint32_t key) {
    if (level <= 0) {
        return 0;
    }
    // Level 31 of the mix table is the source itself, so a plain copy gives the same picture
    // without blending against the destination.
    if (level >= 31) {
        return Blt_Mirror(dst, x, y, src, srcRect, mode, key);
    }
    return Unscaled(dst, x, y, src, srcRect, mode, BLTRULE_MIX, key, uint32_t(level));
}

int Blt_AlphaScaled(Surface* dst, Rect* dstRect, const Surface* src, const Rect* srcRect,
                    int32_t level, BlendMode mode, uint32_t key) {
    if (level <= 0) {
        return 0;
    }
    if (level >= 31) {
        return Blt_Stretch(dst, dstRect, src, srcRect, mode, key);
    }
    // The levels left here, 1 to 30, are the rows of the mix table that hold a true blend; higher
    // rows would add instead.
    return Scaled(dst, dstRect, src, srcRect, mode, BLTRULE_MIX, key, uint32_t(level));
}

int Blt_AlphaAdd(Surface* dst, int32_t x, int32_t y, const Surface* src, const Rect* srcRect,
                 int32_t level, BlendMode mode, uint32_t key) {
    if (level <= 0) {
        return 0;
    }
    // The additive rows start at 32 in the same table, so levels 1 to 63 become rows 33 to 95. A
    // level above 63 would index past the 96 rows.
    level = std::min(level, 63);
    return Unscaled(dst, x, y, src, srcRect, mode, BLTRULE_MIX, key, uint32_t(level + 32));
}

int Blt_AlphaAddScaled(Surface* dst, Rect* dstRect, const Surface* src, const Rect* srcRect,
                       int32_t level, BlendMode mode, uint32_t key) {
    if (level <= 0) {
        return 0;
    }
    // Full strength is reached at level 32, which becomes row 64; levels 33 to 63 add more than
    // the source itself, up to saturation.
    level = std::min(level, 63);
    return Scaled(dst, dstRect, src, srcRect, mode, BLTRULE_MIX, key, uint32_t(level + 32));
}

int Blt_AlphaSub(Surface* dst, int32_t x, int32_t y, const Surface* src, const Rect* srcRect,
                 int32_t level, BlendMode mode, uint32_t key) {
    // Unlike the other alpha blits, level 0 does not return early: the frame runs, subtracts
    // nothing and reports its own result, so the return value can be 1 with the picture unchanged.
    level = std::clamp(level, 0, 63);
    return Unscaled(dst, x, y, src, srcRect, mode, BLTRULE_SUBMIX, key, uint32_t(level));
}

int Blt_AlphaSubScaled(Surface* dst, Rect* dstRect, const Surface* src, const Rect* srcRect,
                       int32_t level, BlendMode mode, uint32_t key) {
    level = std::clamp(level, 0, 63);
    return Scaled(dst, dstRect, src, srcRect, mode, BLTRULE_SUBMIX, key, uint32_t(level));
}

// ---------------------------------------------------------------------------
// Half, add, subtract

int Blt_Half(Surface* dst, int32_t x, int32_t y, const Surface* src, const Rect* srcRect,
             BlendMode mode, uint32_t key) {
    // Half and the add and subtract blits have their strength fixed by the rule, so there is no
    // level to check and the parameter is 0.
    return Unscaled(dst, x, y, src, srcRect, mode, BLTRULE_HALF, key, 0);
}
int Blt_HalfScaled(Surface* dst, Rect* dstRect, const Surface* src, const Rect* srcRect,
                   BlendMode mode, uint32_t key) {
    return Scaled(dst, dstRect, src, srcRect, mode, BLTRULE_HALF, key, 0);
}

int Blt_Add(Surface* dst, int32_t x, int32_t y, const Surface* src, const Rect* srcRect,
            BlendMode mode, uint32_t key) {
    return Unscaled(dst, x, y, src, srcRect, mode, BLTRULE_ADD, key, 0);
}
int Blt_Add50(Surface* dst, int32_t x, int32_t y, const Surface* src, const Rect* srcRect,
              BlendMode mode, uint32_t key) {
    return Unscaled(dst, x, y, src, srcRect, mode, BLTRULE_ADD50, key, 0);
}
int Blt_Add25(Surface* dst, int32_t x, int32_t y, const Surface* src, const Rect* srcRect,
              BlendMode mode, uint32_t key) {
    return Unscaled(dst, x, y, src, srcRect, mode, BLTRULE_ADD25, key, 0);
}
int Blt_Sub(Surface* dst, int32_t x, int32_t y, const Surface* src, const Rect* srcRect,
            BlendMode mode, uint32_t key) {
    return Unscaled(dst, x, y, src, srcRect, mode, BLTRULE_SUB, key, 0);
}
int Blt_Sub50(Surface* dst, int32_t x, int32_t y, const Surface* src, const Rect* srcRect,
              BlendMode mode, uint32_t key) {
    return Unscaled(dst, x, y, src, srcRect, mode, BLTRULE_SUB50, key, 0);
}
int Blt_Sub25(Surface* dst, int32_t x, int32_t y, const Surface* src, const Rect* srcRect,
              BlendMode mode, uint32_t key) {
    return Unscaled(dst, x, y, src, srcRect, mode, BLTRULE_SUB25, key, 0);
}
int Blt_AddScaled(Surface* dst, Rect* dstRect, const Surface* src, const Rect* srcRect,
                  BlendMode mode, uint32_t key) {
    // As in the unscaled versions, each strength is a rule of its own rather than a parameter; a
    // new strength would need its own rule and its own kind.
    return Scaled(dst, dstRect, src, srcRect, mode, BLTRULE_ADD, key, 0);
}
int Blt_Add50Scaled(Surface* dst, Rect* dstRect, const Surface* src, const Rect* srcRect,
                    BlendMode mode, uint32_t key) {
    return Scaled(dst, dstRect, src, srcRect, mode, BLTRULE_ADD50, key, 0);
}
int Blt_Add25Scaled(Surface* dst, Rect* dstRect, const Surface* src, const Rect* srcRect,
                    BlendMode mode, uint32_t key) {
    return Scaled(dst, dstRect, src, srcRect, mode, BLTRULE_ADD25, key, 0);
}
int Blt_SubScaled(Surface* dst, Rect* dstRect, const Surface* src, const Rect* srcRect,
                  BlendMode mode, uint32_t key) {
    return Scaled(dst, dstRect, src, srcRect, mode, BLTRULE_SUB, key, 0);
}
int Blt_Sub50Scaled(Surface* dst, Rect* dstRect, const Surface* src, const Rect* srcRect,
                    BlendMode mode, uint32_t key) {
    return Scaled(dst, dstRect, src, srcRect, mode, BLTRULE_SUB50, key, 0);
}
int Blt_Sub25Scaled(Surface* dst, Rect* dstRect, const Surface* src, const Rect* srcRect,
                    BlendMode mode, uint32_t key) {
    return Scaled(dst, dstRect, src, srcRect, mode, BLTRULE_SUB25, key, 0);
}

// ---------------------------------------------------------------------------
// Silhouettes and the shadow (always keyed)

int Blt_Fill(Surface* dst, int32_t x, int32_t y, const Surface* src, const Rect* srcRect,
             uint32_t pixel, BlendMode mode) {
    // The key is fixed at 1 because the source serves only as a stencil; unkeyed, the shape would
    // become a solid rectangle. The mask keeps the pixel value to 16 bits, so a p1 of -1 arrives
    // as 0xFFFF.
    return Unscaled(dst, x, y, src, srcRect, mode, BLTRULE_FILL, 1, pixel & 0xFFFF);
}
int Blt_FillScaled(Surface* dst, Rect* dstRect, const Surface* src, const Rect* srcRect,
                   uint32_t pixel, BlendMode mode) {
    return Scaled(dst, dstRect, src, srcRect, mode, BLTRULE_FILL, 1, pixel & 0xFFFF);
}
int Blt_FillHalf(Surface* dst, int32_t x, int32_t y, const Surface* src, const Rect* srcRect,
                 uint32_t pixel, BlendMode mode) {
    return Unscaled(dst, x, y, src, srcRect, mode, BLTRULE_FILLHALF, 1, pixel & 0xFFFF);
}
int Blt_FillHalfScaled(Surface* dst, Rect* dstRect, const Surface* src, const Rect* srcRect,
                       uint32_t pixel, BlendMode mode) {
    return Scaled(dst, dstRect, src, srcRect, mode, BLTRULE_FILLHALF, 1, pixel & 0xFFFF);
}
int Blt_SubLutScaled(Surface* dst, Rect* dstRect, const Surface* src, const Rect* srcRect,
                     uint32_t pixel, BlendMode mode) {
    // The shadow takes its strength from a fixed table level, and pixel is the colour to subtract.
    // A channel with d = 20 and p = 10 loses floor(31 x 10 / 32) = 9 and becomes 11.
    return Scaled(dst, dstRect, src, srcRect, mode, BLTRULE_SUBLUT, 1, pixel & 0xFFFF);
}

// ---------------------------------------------------------------------------
// Darken

int Blt_Darken(Surface* dst, int32_t x, int32_t y, const Surface* src, const Rect* srcRect,
               int32_t level, BlendMode, uint32_t keyed) {
    // Even the top level darkens slightly: a channel of 31 at level 31 becomes floor(961 / 32) =
    // 30. There is no shortcut to a plain copy here for that reason.
    level = std::clamp(level, 0, 31);
    Rect r;
    if (!dst || !Blt_SourceRect(src, srcRect, &r)) {
        return 0;
    }
    // Only the destination's bounds clip, and nothing mirrors.
    SurfaceDesc desc;
    if (!Surf_GetDesc(dst, &desc)) {
        return 0;
    }
    int32_t w = r.right - r.left;
    int32_t h = r.bottom - r.top;
    int32_t sx = r.left;
    int32_t sy = r.top;
    // Clipping is done here with a null clip, which makes the surface's own size the limit and
    // keeps ClipRect out of it.
    if (!Blt_ClipSize(&x, &y, &w, &h, &sx, &sy, desc.width, desc.height, nullptr)) {
        return 0;
    }
    Rect part = {sx, sy, sx + w, sy + h};
    // The rectangle is already cut to the destination, so the frame gets no clip rectangle; mode
    // is passed as 0 so that mirror bits from the caller have no effect.
    return Blt_FrameUnscaled(dst, x, y, src, &part, nullptr, 0,
                             Blt_MakeOp(BLTRULE_DARKEN, keyed, uint32_t(level)));
}

int Blt_DarkenScaled(Surface* dst, Rect* dstRect, const Surface* src, const Rect* srcRect,
                     int32_t level, BlendMode mode, uint32_t) {
    Rect r;
    if (!dst || !Blt_SourceRect(src, srcRect, &r)) {
        return 0;
    }
    // The temporary surface has exactly the size of the source rectangle, so the darkening can run
    // unscaled at (0, 0) and the scaling is left to Blt_Stretch.
    Surface* temp = Surf_Create(r.right - r.left, r.bottom - r.top, SURF_SYSTEMMEMORY);
    if (!temp) {
        return 0;
    }
    // Key 0 matters: each pixel of the fresh surface is written, including those whose source is
    // 0. With a key, those would keep whatever the new surface held.
    Blt_Darken(temp, 0, 0, src, &r, level, 0, 0);
    // A null source rectangle takes the whole temporary surface, and only the mirror bits are let
    // through, since the blend has already been applied. The release comes after the stretch and
    // happens whether or not it drew.
    int drawn =
        Blt_Stretch(dst, dstRect, temp, nullptr, mode & (BLEND_MIRROR_LR | BLEND_MIRROR_UD), 0);
    Surf_Release(temp);
    return drawn ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Brightness and fade

int Blt_Bright(Surface* dst, int32_t x, int32_t y, const Surface* src, const Rect* srcRect,
               int32_t level, BlendMode mode, uint32_t key) {
    if (level == 31) {
        return Blt_Mirror(dst, x, y, src, srcRect, mode, key);
    }
    // Both ends give a single colour, so no table is needed. With a key the source's shape must
    // survive and Blt_Fill draws it; without one the whole rectangle is filled. 0xFFFF is white in
    // both pixel layouts.
    if (level <= 0 || level >= 62) {
        uint32_t colour = level <= 0 ? 0 : 0xFFFF;
        return key ? Blt_Fill(dst, x, y, src, srcRect, colour, mode)
                   : FillAt(dst, x, y, src, srcRect, colour);
    }
    if (level < 31) {
        // The level is used directly as the mix weight against black: level 16 turns a channel of
        // 10 into 5.
        return Unscaled(dst, x, y, src, srcRect, mode, BLTRULE_BRIGHTDOWN, key, uint32_t(level));
    }
    // The weight of the source falls as the level rises, from 30 at level 32 to 1 at level 61.
    // Level 46 gives 16, which moves a 5-bit channel of 10 to 31 + floor(16 x -21 / 32) = 20.
    return Unscaled(dst, x, y, src, srcRect, mode, BLTRULE_BRIGHTUP, key, uint32_t(62 - level));
}

int Blt_BrightScaled(Surface* dst, Rect* dstRect, const Surface* src, const Rect* srcRect,
                     int32_t level, BlendMode mode, uint32_t key) {
    if (level == 31) {
        return Blt_Stretch(dst, dstRect, src, srcRect, mode, key);
    }
    if (level <= 0 || level >= 62) {
        uint32_t colour = level <= 0 ? 0 : 0xFFFF;
        // The keyed branch still scales the source to get its outline, whereas the unkeyed one
        // needs only the destination rectangle.
        return key ? Blt_FillScaled(dst, dstRect, src, srcRect, colour, mode)
                   : FillScaledArea(dst, dstRect, src, colour);
    }
    if (level < 31) {
        return Scaled(dst, dstRect, src, srcRect, mode, BLTRULE_BRIGHTDOWN, key, uint32_t(level));
    }
    return Scaled(dst, dstRect, src, srcRect, mode, BLTRULE_BRIGHTUP, key, uint32_t(62 - level));
}

int Blt_Fade(Surface* dst, int32_t x, int32_t y, const Surface* src, const Rect* srcRect,
             int32_t level, BlendMode mode, uint32_t key) {
    if (level == 31) {
        return Blt_Mirror(dst, x, y, src, srcRect, mode, key);
    }
    if (level <= 0) {
        // Only black takes the fill route here. Full white stays with the fade rule further down,
        // unlike in Blt_FadeScaled.
        return key ? Blt_Fill(dst, x, y, src, srcRect, 0, mode)
                   : FillAt(dst, x, y, src, srcRect, 0);
    }
    if (level < 31) {
        // The parameter is the amount of grey, not the level, so it grows away from 31: level 30
        // subtracts 1 and level 1 subtracts 30.
        return Unscaled(dst, x, y, src, srcRect, mode, BLTRULE_FADEDOWN, key, uint32_t(31 - level));
    }
    // 62 and above fade up all the way.
    level = std::min(level, 62);
    // Levels 32 to 62 add a grey of 1 to 31. Holding the level at 62 keeps the grey within a 5-bit
    // channel.
    return Unscaled(dst, x, y, src, srcRect, mode, BLTRULE_FADEUP, key, uint32_t(level - 31));
}

int Blt_FadeScaled(Surface* dst, Rect* dstRect, const Surface* src, const Rect* srcRect,
                   int32_t level, BlendMode mode, uint32_t key) {
    if (level == 31) {
        return Blt_Stretch(dst, dstRect, src, srcRect, mode, key);
    }
    // White is handled here together with black, so a scaled fade at level 62 writes 0xFFFF
    // instead of running the fade-up rule with a grey of 31.
    if (level <= 0 || level >= 62) {
        uint32_t colour = level <= 0 ? 0 : 0xFFFF;
        return key ? Blt_FillScaled(dst, dstRect, src, srcRect, colour, mode)
                   : FillScaledArea(dst, dstRect, src, colour);
    }
    if (level < 31) {
        return Scaled(dst, dstRect, src, srcRect, mode, BLTRULE_FADEDOWN, key,
                      uint32_t(31 - level));
    }
    // Level 31 and everything from 62 up have returned by now, so the grey added here runs from 1
    // to 30.
    return Scaled(dst, dstRect, src, srcRect, mode, BLTRULE_FADEUP, key, uint32_t(level - 31));
}
