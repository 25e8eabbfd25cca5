// Blend tables and the blend-mode blitters.
//
// Sprites, map chips and pictures are drawn into 16-bit surfaces with a
// blend mode: half-transparent, additive or subtractive at three strengths,
// alpha at 32 levels, additive and subtractive alpha, tile-pattern
// dissolves, silhouettes, brightness, fades toward black or white and a
// shadow. Each kind has an unscaled and a scaled blitter that work on locked
// surfaces in either layout (5-6-5 or 5-5-5, told by the destination's green
// mask). Per-channel arithmetic that does not fit into a few masks is
// described by look-up tables built once at device set-up.
//
// Unscaled blitters take (dst, x, y, src, srcRect or null, [parameter],
// mode, key); scaled ones (dst, dstRect, src, srcRect or null, [parameter],
// mode, key). A null srcRect is the whole source; a source rectangle that
// does not lie inside the source is refused. The unscaled ones clip with
// Blt_Clip against ClipRect and the destination; the scaled ones clip with
// Blt_ClipStretch and leave the clipped rectangle in *dstRect (a null
// dstRect is the whole destination). Only the mirror bits of mode
// (BLEND_MIRROR_LR, BLEND_MIRROR_UD) matter inside a blitter. key non-zero
// leaves the destination alone where the source pixel is 0.
//
// Results: 1 when something was drawn, 0 when nothing was (clipped away, a
// level that draws nothing, bad arguments). A blitter that hands over to a
// plain copy or a fill returns that call's result.
//
// Blending rounds down; a blend of a non-zero source channel never ends
// with that channel at 0.
#pragma once

#include <cstdint>

#include "platform/gfx/surface.h"
#include "platform/io/rect.h"

// The blend mode of one draw: a bit set. The sprite dispatchers test the
// bits in the order of Blt_SelectKind; the first bit found decides. The
// mirror bits go with whichever blitter is chosen.
using BlendMode = uint32_t;
enum : uint32_t {
    BLEND_MIRROR_LR = 0x1,
    BLEND_MIRROR_UD = 0x2,
    BLEND_HALF = 0x4,               // "半透明"; with BLEND_FILL: half-transparent silhouette
    BLEND_ADD = 0x8,                // "加算（100%）"
    BLEND_SUB = 0x10,               // "減算（100%）"
    BLEND_TILE = 0x20,              // "ﾀｲﾙﾊﾟﾀｰﾝ"
    BLEND_ALPHA = 0x40,             // "αﾌﾞﾚﾝﾄﾞ"
    BLEND_ALPHA_ADD = 0x80,         // "αﾌﾞﾚﾝﾄﾞ（加算）"
    BLEND_FILL = 0x100,             // "塗りつぶし"
    BLEND_FADE = 0x200,             // "ﾌｪｰﾄﾞ"
    BLEND_ADD50 = 0x400,            // "加算（50%）"
    BLEND_ADD25 = 0x800,            // "加算（25%）"
    BLEND_SUB50 = 0x1000,           // "減算（50%）"
    BLEND_SUB25 = 0x2000,           // "減算（25%）"
    BLEND_NOKEY = 0x4000,           // "ﾉｰﾏﾙ（透明色OFF）"
    BLEND_DARKEN = 0x8000,          // "αﾌﾞﾚﾝﾄﾞ（黒と）"
    BLEND_RGB = 0x10000,            // "RGB"
    BLEND_RGB_ALPHA = 0x20000,      // "RGB＋α"
    BLEND_RGB_ALPHA_ADD = 0x40000,  // "RGB＋加算α"
};

// The blitter family a blend mode selects.
enum BlendKind : int32_t {
    BLENDKIND_HALF,       // Blt_Half
    BLENDKIND_FILL_HALF,  // Blt_FillHalf (0x4 with 0x100)
    BLENDKIND_ADD,        // Blt_Add
    BLENDKIND_ADD50,      // Blt_Add50
    BLENDKIND_ADD25,      // Blt_Add25
    BLENDKIND_SUB,        // Blt_Sub
    BLENDKIND_SUB50,      // Blt_Sub50
    BLENDKIND_SUB25,      // Blt_Sub25
    BLENDKIND_TILE,       // Blt_Tile
    BLENDKIND_ALPHA,      // Blt_Alpha
    BLENDKIND_ALPHA_ADD,  // Blt_AlphaAdd
    BLENDKIND_FILL,       // Blt_Fill
    BLENDKIND_FADE,       // Blt_Fade
    BLENDKIND_NOKEY,      // Blt_Normal without key / Blt_Stretch
    BLENDKIND_DARKEN,     // Blt_Darken / Blt_DarkenScaled
    BLENDKIND_RGB,        // the tint blits
    BLENDKIND_RGB_ALPHA,
    BLENDKIND_RGB_ALPHA_ADD,
    BLENDKIND_MIRROR,  // Blt_Mirror / Blt_Stretch
    BLENDKIND_NORMAL,  // Blt_Normal / Blt_Stretch
    // Blitters that no blend mode selects, for callers that name the
    // blitter they want (the brightness and subtractive modes of pictures,
    // the shadows under sprites).
    BLENDKIND_ALPHA_SUB,  // Blt_AlphaSub
    BLENDKIND_BRIGHT,     // Blt_Bright
    BLENDKIND_SHADOW,     // Blt_SubLutScaled (scaled only)
};
// The kind that mode selects, by the dispatch order 0x4 (0x100 with it
// makes the silhouette), 0x8, 0x400, 0x800, 0x10, 0x1000, 0x2000, 0x20,
// 0x40, 0x80, 0x100, 0x200, 0x4000, 0x8000, 0x10000, 0x20000, 0x40000,
// then the mirror bits, then a plain copy.
BlendKind Blt_SelectKind(BlendMode mode);

// Where a draw lands: unscaled at (x, y), or scaled into *dstRect (null:
// the whole destination), which the scaled blitters leave holding the
// clipped rectangle.
struct BltPlace {
    bool scaled;
    int32_t x, y;
    Rect* dstRect;
};
inline BltPlace Blt_At(int32_t x, int32_t y) {
    return {false, x, y, nullptr};
}
inline BltPlace Blt_Into(Rect* dstRect) {
    return {true, 0, 0, dstRect};
}

// Draws src (srcRect or null) with the blitter of kind, unscaled or scaled
// as at says, the way a sprite draw hands over once Blt_SelectKind has
// chosen. p1 and p2 are the draw's two parameters:
// - HALF, ADD, ADD50, ADD25, SUB, SUB50, SUB25: none;
// - TILE: p1 as a 16-bit signed level; ALPHA, ALPHA_ADD, FADE, ALPHA_SUB,
//   BRIGHT: p1 is the level;
// - FILL, FILL_HALF, SHADOW: p1 is the pixel value; always keyed;
// - DARKEN: p1 is the level; keyed (with key) only when p2 is 0;
// - RGB, RGB_ALPHA, RGB_ALPHA_ADD: the tint red = p1 bits 0-7, green = p1
//   bits 8-15, blue = p2; RGB always keyed, RGB_ALPHA at level 16 and
//   RGB_ALPHA_ADD at level 31 with key;
// - NOKEY: a plain copy without key, unscaled never mirrored (Blt_Normal),
//   scaled with mode's mirroring (Blt_Stretch);
// - MIRROR, NORMAL: a plain copy with key (Blt_Mirror / Blt_Stretch).
// key is passed to every other blitter that takes one. The blitter's result;
// 0 for SHADOW unscaled (it has no unscaled blitter) and for a value that is
// not a kind.
int Blt_Draw(BlendKind kind, Surface* dst, const BltPlace& at, const Surface* src,
             const Rect* srcRect, int32_t p1, int32_t p2, BlendMode mode, uint32_t key);

// Blend tables, indexed [level][destination channel][source channel].
// 5-bit tables serve red and blue in both layouts and green in 5-5-5; 6-bit
// tables serve green in 5-6-5. For destination d, source s and the table's
// max (31 or 63):
// - MixTable levels 0..31 blend: level 0 is d, except that s = 0 gives 0;
//   level 31 is s; levels 1..30 are d + floor(k x (s - d) / 32), raised to
//   1 when s is at least 1 and this gives 0;
// - MixTable levels 32..95 add a = level - 32: min(max, d + floor(a x s / 32));
// - SubTable levels 0..63 subtract: max(0, d - floor(a x s / 32)).
// Filled by Blt_MakeTables, read-only afterwards.
extern uint8_t MixTable5[96][32][32];
extern uint8_t MixTable6[96][64][64];
extern uint8_t SubTable5[64][32][32];
extern uint8_t SubTable6[64][64][64];

// Tile patterns: level n (1 to 14) has 8 row bytes at TilePatterns[(n - 1)
// x 9], followed by a copy of its first row. Level n lights roughly n
// sixteenths of the pixels.
inline constexpr int32_t TILE_LEVELS = 14;
inline constexpr int32_t TILE_STRIDE = 9;
extern const uint8_t TilePatterns[TILE_LEVELS * TILE_STRIDE];

// Builds the blend tables; called once by DD_Init.
void Blt_MakeTables();

// Fills steps[0..dstWidth-1] with the source advance in bytes after each
// destination column of a scaled blit of srcWidth columns to dstWidth: acc
// = dstWidth; per entry n = 0, while acc < srcWidth: acc += dstWidth, n + 1;
// then acc -= srcWidth; entry = 2n. Destination column i then shows source
// column 0 for i = 0 and ceil(i x srcWidth / dstWidth) - 1 after. Rows of a
// scaled blit follow the same rule. Nothing is written for sizes below 1.
void Blt_MakeSteps(uint32_t* steps, int32_t dstWidth, int32_t srcWidth);

// Clips a w x h copy to (x, y) against clip or (0, 0, right, bottom): a cut
// on the left or top moves the source origin (srcX, srcY) by as much and
// shortens w or h; w and h are then cut at the right and bottom. 1 when
// something is left.
int Blt_ClipSize(int32_t* x, int32_t* y, int32_t* w, int32_t* h, int32_t* srcX, int32_t* srcY,
                 int32_t right, int32_t bottom, const Rect* clip);

// Tile-pattern dissolve. level <= 0 draws nothing, above 14 a plain copy
// (Blt_Mirror / Blt_Stretch with the key).
int Blt_Tile(Surface* dst, int32_t x, int32_t y, const Surface* src, const Rect* srcRect,
             int32_t level, BlendMode mode, uint32_t key);
int Blt_TileScaled(Surface* dst, Rect* dstRect, const Surface* src, const Rect* srcRect,
                   int32_t level, BlendMode mode, uint32_t key);

// Alpha blend at level 1..30 of 31; <= 0 draws nothing, >= 31 a plain copy.
int Blt_Alpha(Surface* dst, int32_t x, int32_t y, const Surface* src, const Rect* srcRect,
              int32_t level, BlendMode mode, uint32_t key);
int Blt_AlphaScaled(Surface* dst, Rect* dstRect, const Surface* src, const Rect* srcRect,
                    int32_t level, BlendMode mode, uint32_t key);
// Additive alpha: adds level / 32 of the source. <= 0 draws nothing; above
// 63 is taken as 63.
int Blt_AlphaAdd(Surface* dst, int32_t x, int32_t y, const Surface* src, const Rect* srcRect,
                 int32_t level, BlendMode mode, uint32_t key);
int Blt_AlphaAddScaled(Surface* dst, Rect* dstRect, const Surface* src, const Rect* srcRect,
                       int32_t level, BlendMode mode, uint32_t key);
// Subtractive alpha: subtracts level / 32 of the source; the level is held
// to 0..63.
int Blt_AlphaSub(Surface* dst, int32_t x, int32_t y, const Surface* src, const Rect* srcRect,
                 int32_t level, BlendMode mode, uint32_t key);
int Blt_AlphaSubScaled(Surface* dst, Rect* dstRect, const Surface* src, const Rect* srcRect,
                       int32_t level, BlendMode mode, uint32_t key);

// Half-transparent: the mean of source and destination.
int Blt_Half(Surface* dst, int32_t x, int32_t y, const Surface* src, const Rect* srcRect,
             BlendMode mode, uint32_t key);
int Blt_HalfScaled(Surface* dst, Rect* dstRect, const Surface* src, const Rect* srcRect,
                   BlendMode mode, uint32_t key);

// Additive and subtractive blends of all, half or a quarter of the source,
// saturating per channel. The sums keep every channel below its maximum
// (30, 62, 30 at most); the subtractions leave the lowest bits of red and
// green set where the channel below did not borrow from them.
int Blt_Add(Surface* dst, int32_t x, int32_t y, const Surface* src, const Rect* srcRect,
            BlendMode mode, uint32_t key);
int Blt_Add50(Surface* dst, int32_t x, int32_t y, const Surface* src, const Rect* srcRect,
              BlendMode mode, uint32_t key);
int Blt_Add25(Surface* dst, int32_t x, int32_t y, const Surface* src, const Rect* srcRect,
              BlendMode mode, uint32_t key);
int Blt_Sub(Surface* dst, int32_t x, int32_t y, const Surface* src, const Rect* srcRect,
            BlendMode mode, uint32_t key);
int Blt_Sub50(Surface* dst, int32_t x, int32_t y, const Surface* src, const Rect* srcRect,
              BlendMode mode, uint32_t key);
int Blt_Sub25(Surface* dst, int32_t x, int32_t y, const Surface* src, const Rect* srcRect,
              BlendMode mode, uint32_t key);
int Blt_AddScaled(Surface* dst, Rect* dstRect, const Surface* src, const Rect* srcRect,
                  BlendMode mode, uint32_t key);
int Blt_Add50Scaled(Surface* dst, Rect* dstRect, const Surface* src, const Rect* srcRect,
                    BlendMode mode, uint32_t key);
int Blt_Add25Scaled(Surface* dst, Rect* dstRect, const Surface* src, const Rect* srcRect,
                    BlendMode mode, uint32_t key);
int Blt_SubScaled(Surface* dst, Rect* dstRect, const Surface* src, const Rect* srcRect,
                  BlendMode mode, uint32_t key);
int Blt_Sub50Scaled(Surface* dst, Rect* dstRect, const Surface* src, const Rect* srcRect,
                    BlendMode mode, uint32_t key);
int Blt_Sub25Scaled(Surface* dst, Rect* dstRect, const Surface* src, const Rect* srcRect,
                    BlendMode mode, uint32_t key);

// Silhouettes, always keyed: the pixel value p wherever the source is not
// 0; the half-transparent one blends p with the destination as Blt_Half.
int Blt_Fill(Surface* dst, int32_t x, int32_t y, const Surface* src, const Rect* srcRect,
             uint32_t pixel, BlendMode mode);
int Blt_FillScaled(Surface* dst, Rect* dstRect, const Surface* src, const Rect* srcRect,
                   uint32_t pixel, BlendMode mode);
int Blt_FillHalf(Surface* dst, int32_t x, int32_t y, const Surface* src, const Rect* srcRect,
                 uint32_t pixel, BlendMode mode);
int Blt_FillHalfScaled(Surface* dst, Rect* dstRect, const Surface* src, const Rect* srcRect,
                       uint32_t pixel, BlendMode mode);
// A shadow, always keyed: wherever the source is not 0 the destination is
// darkened by 31/32 of the colour p, per channel SubTable[31][d][p].
int Blt_SubLutScaled(Surface* dst, Rect* dstRect, const Surface* src, const Rect* srcRect,
                     uint32_t pixel, BlendMode mode);

// Darken toward black: each channel of the source becomes floor(c x level /
// 32), level held to 0..31; the destination is not read. Never mirrored;
// ClipRect does not apply, only the destination's bounds. keyed non-zero
// leaves the destination alone where the source is 0.
int Blt_Darken(Surface* dst, int32_t x, int32_t y, const Surface* src, const Rect* srcRect,
               int32_t level, BlendMode mode, uint32_t keyed);
// Darkens srcRect (null: the whole source) into a temporary surface and
// stretches that to dstRect with mode's mirroring and without key, so that
// transparent source pixels come out black. key is not used. 1 when drawn.
int Blt_DarkenScaled(Surface* dst, Rect* dstRect, const Surface* src, const Rect* srcRect,
                     int32_t level, BlendMode mode, uint32_t key);

// Brightness, level 0..62 with 31 unchanged (a plain copy): 1..30 darken
// each channel to MixTable[L][0][c], 32..61 brighten it to
// MixTable[62 - L][max][c]; <= 0 and >= 62 give black and white (0 and
// 0xFFFF): a silhouette when keyed, else a colour fill of the destination
// rectangle (unscaled: the source rectangle moved to (x, y)), cut to the
// surface only. The destination is not read.
int Blt_Bright(Surface* dst, int32_t x, int32_t y, const Surface* src, const Rect* srcRect,
               int32_t level, BlendMode mode, uint32_t key);
int Blt_BrightScaled(Surface* dst, Rect* dstRect, const Surface* src, const Rect* srcRect,
                     int32_t level, BlendMode mode, uint32_t key);
// Fade toward black (1..30) or white (32..61) by a grey of k = 31 - L or
// L - 31 subtracted or added with the packed saturating arithmetic; 31 is a
// plain copy; <= 0 black as for Blt_Bright; >= 62 unscaled the white fade
// with k = 31, scaled white as for Blt_Bright.
int Blt_Fade(Surface* dst, int32_t x, int32_t y, const Surface* src, const Rect* srcRect,
             int32_t level, BlendMode mode, uint32_t key);
int Blt_FadeScaled(Surface* dst, Rect* dstRect, const Surface* src, const Rect* srcRect,
                   int32_t level, BlendMode mode, uint32_t key);
