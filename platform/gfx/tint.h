// Tint and noise blits.
//
// A tint scales each channel of the source by its own factor r, g, b
// (0..31, 31 unchanged; values outside are brought into that range): a
// channel c becomes MixTable[f][0][c], that is 0 for f = 0, c for f = 31 and
// floor(f x c / 32) between, but at least 1 when c is at least 1. The
// tinted source is written as it is, alpha-blended into the destination or
// added to it (the sprite blend modes "RGB", "RGB＋α" and "RGB＋加算α" and
// the adventure image's tint modes).
//
// The tint blits use the frames of the blend-mode blitters (blend.h): the
// unscaled members draw at (x, y), the scaled ones into *dstRect (clipped in
// place; null is the whole destination); both clip against ClipRect, mirror
// by the bits of mode and, with key non-zero, leave the destination alone
// where the source pixel is 0. A null srcRect is the whole source; one not
// inside the source is refused. Results as for the blend-mode blitters: 1
// when something was drawn, 0 when nothing was.
//
// The noise redraws a picture with randomly flickering brightness in short
// streaks (the adventure image's noise mode), drawing its random numbers
// from the process-wide generator.
#pragma once

#include <cstdint>

#include "platform/gfx/blend.h"
#include "platform/gfx/surface.h"
#include "platform/io/rect.h"

// The tinted source; the destination is not read.
int Blt_Rgb(Surface* dst, int32_t x, int32_t y, const Surface* src, const Rect* srcRect, int32_t r,
            int32_t g, int32_t b, BlendMode mode, uint32_t key);
int Blt_RgbScaled(Surface* dst, Rect* dstRect, const Surface* src, const Rect* srcRect, int32_t r,
                  int32_t g, int32_t b, BlendMode mode, uint32_t key);

// The tinted source alpha-blended over the destination, per channel
// MixTable[level][d][tint(s)]. level <= 0 draws nothing; 31 and above is
// Blt_Rgb / Blt_RgbScaled.
int Blt_RgbAlpha(Surface* dst, int32_t x, int32_t y, const Surface* src, const Rect* srcRect,
                 int32_t r, int32_t g, int32_t b, int32_t level, BlendMode mode, uint32_t key);
int Blt_RgbAlphaScaled(Surface* dst, Rect* dstRect, const Surface* src, const Rect* srcRect,
                       int32_t r, int32_t g, int32_t b, int32_t level, BlendMode mode,
                       uint32_t key);

// The tinted source added to the destination: per channel
// min(max, d + floor(level x tint(s) / 32)). level <= 0 draws nothing;
// above 63 is taken as 63.
int Blt_RgbAlphaAdd(Surface* dst, int32_t x, int32_t y, const Surface* src, const Rect* srcRect,
                    int32_t r, int32_t g, int32_t b, int32_t level, BlendMode mode, uint32_t key);
int Blt_RgbAlphaAddScaled(Surface* dst, Rect* dstRect, const Surface* src, const Rect* srcRect,
                          int32_t r, int32_t g, int32_t b, int32_t level, BlendMode mode,
                          uint32_t key);

// Redraws srcRect (null: the whole source) at (x, y) with noise of the given
// strength (below 0 taken as 0), cut to the source and to the destination;
// ClipRect does not apply. Pixel by pixel, rows from the top, each left to
// right, a brightness offset is drawn from the random generator:
// Sys_Rand() % (strength / 8 + 1) - strength / 16, then a second number
// whose low 8 bits all 0 start a streak: a third number gives its length,
// (n AND 7) + 16 further pixels that keep this offset. The level L = offset
// + strength / 8 (at most 31) moves green L / 32 of its way to full and red
// and blue (L - 8) / 32 of theirs; the destination is overwritten. With
// keyed non-zero, source pixels of 0 leave the destination alone and neither
// draw numbers nor shorten a streak. 1 when something was drawn, 0 when
// nothing was (a null surface, nothing left after the cut).
int Blt_Noise(Surface* dst, int32_t x, int32_t y, Surface* src, const Rect* srcRect,
              int32_t strength, uint32_t keyed);
