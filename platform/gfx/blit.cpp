// Clipping shared by every blit, and the plain blits: copies with optional
// source colour key, mirroring and scaling by the column steps of the
// software scaled blitters.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "platform/gfx/blend.h"
#include "platform/gfx/blitrows.h"
#include "platform/gfx/blitters.h"
#include "platform/gfx/ddraw.h"
#include "platform/gfx/scratch.h"

namespace {

// The clip rectangle cut to the destination, or the whole destination.
Rect ClipBounds(const SurfaceDesc* dest, const Rect* clip) {
    if (!clip) {
        return {0, 0, dest->width, dest->height};
    }
    return {std::max(clip->left, 0), std::max(clip->top, 0), std::min(clip->right, dest->width),
            std::min(clip->bottom, dest->height)};
}

// Clips one axis of an unscaled blit: the destination start pos, the source
// span [lo, hi) and the clip span [kLo, kHi). Worked in 64 bits so that no
// input overflows; the results of a successful clip fit the inputs' range.
bool ClipAxis(int64_t& pos, int64_t& lo, int64_t& hi, int64_t kLo, int64_t kHi, bool mirrored) {
    if (pos >= kHi) {
        return false;
    }
    if (!mirrored) {
        if (pos < kLo) {
            lo += kLo - pos;
            pos = kLo;
        }
        if (pos + (hi - lo) > kHi) {
            hi = lo + kHi - pos;
        }
    } else {
        if (pos < kLo) {
            hi -= kLo - pos;
            pos = kLo;
        }
        if (pos + (hi - lo) > kHi) {
            lo = hi - (kHi - pos);
        }
    }
    return lo < hi;
}

// Clips one axis of a scaled blit: destination span [dLo, dHi), source span
// [sLo, sHi), clip span [kLo, kHi). A cut of c destination pixels costs the
// source c x sw / dw pixels (truncated toward zero), from the end that shows
// on that side: the other end when mirrored.
bool ClipStretchAxis(int64_t& dLo, int64_t& dHi, int64_t& sLo, int64_t& sHi, int64_t kLo,
                     int64_t kHi, bool mirrored) {
    if (dLo > kHi || dHi <= kLo) {
        return false;
    }
    int64_t dw = dHi - dLo;
    int64_t sw = sHi - sLo;
    if (dw <= 0) {
        return false;
    }
    if (dLo < kLo) {
        int64_t cut = (kLo - dLo) * sw / dw;
        if (mirrored) {
            sHi -= cut;
        } else {
            sLo += cut;
        }
        dLo = kLo;
    }
    if (dHi > kHi) {
        int64_t cut = (dHi - kHi) * sw / dw;
        if (mirrored) {
            sLo += cut;
        } else {
            sHi -= cut;
        }
        dHi = kHi;
    }
    return dLo < dHi && sLo < sHi;
}

// The column plan of the mirrored and scaled copies and its buffers, kept
// from copy to copy.
BltScratch<int32_t> CopyColumns;
BltScratch<uint16_t> CopyLine;
BltScratch<uint32_t> CopySteps;
BltGather CopyGather;

// Copies source rectangle s of src onto destination rectangle d of dst, both
// inside their surfaces. Unscaled, pixel for pixel. Scaled, the columns and
// rows step by the rule of the software scaled blitters (Blt_MakeSteps):
// destination column i shows source column s.left for i = 0 and s.left +
// ceil(i x sw / dw) - 1 after, rows likewise, so that a sprite lands on the
// same pixels whichever path draws it. Mirrored, the source is walked
// forward and written from the far end. With keyed set, source pixels
// within the source's colour key leave the destination alone.
int CopyPixels(Surface* dst, const Rect& d, const Surface* src, const Rect& s, uint32_t flags,
               bool keyed, bool scaled) {
    int32_t dw = d.right - d.left;
    int32_t dh = d.bottom - d.top;
    int32_t sw = s.right - s.left;
    int32_t sh = s.bottom - s.top;
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || (!scaled && (dw != sw || dh != sh))) {
        return 0;
    }
    const uint16_t* base = src->pixels.get();
    int32_t basePitch = src->width;
    int32_t sx0 = s.left;
    int32_t sy0 = s.top;
    // A blit within one surface reads from a copy of the source rectangle,
    // so that overlapping areas come out as if copied at once.
    std::unique_ptr<uint16_t[]> copy;
    if (src == dst) {
        copy.reset(new (std::nothrow) uint16_t[static_cast<size_t>(sw) * sh]);
        if (!copy) {
            return 0;
        }
        for (int32_t row = 0; row < sh; ++row) {
            std::memcpy(copy.get() + static_cast<size_t>(row) * sw,
                        base + static_cast<size_t>(s.top + row) * basePitch + s.left,
                        static_cast<size_t>(sw) * 2);
        }
        base = copy.get();
        basePitch = sw;
        sx0 = 0;
        sy0 = 0;
    }
    bool mirrorLR = (flags & BLT_MIRROR_LR) != 0;
    bool mirrorUD = (flags & BLT_MIRROR_UD) != 0;
    keyed = keyed && src->hasColorKey;
    uint32_t keyLow = src->colorKeyLow;
    uint32_t keyHigh = src->colorKeyHigh;

    // The source column of each destination column, unless rows are copied
    // straight, and the gather of a source row into line along them.
    bool straight = !mirrorLR && !scaled;
    int32_t* columns = nullptr;
    uint16_t* line = nullptr;
    BltGather& gather = CopyGather;
    if (!straight) {
        columns = CopyColumns.Get(static_cast<size_t>(dw));
        line = CopyLine.Get(static_cast<size_t>(dw));
        uint32_t* steps = CopySteps.Get(static_cast<size_t>(dw));
        if (!columns || !line || !steps) {
            return 0;
        }
        if (scaled) {
            Blt_MakeSteps(steps, dw, sw);
        } else {
            std::fill(steps, steps + dw, 2u);
        }
        int32_t offset = 0;
        for (int32_t i = 0; i < dw; ++i) {
            columns[mirrorLR ? dw - 1 - i : i] = sx0 + offset;
            offset += static_cast<int32_t>(steps[i] / 2);
        }
        gather.Plan(columns, dw, basePitch);
    }

    int32_t acc = dh;
    int32_t sy = 0;
    int32_t gathered = -1;               // the source row now in line
    const uint16_t* previous = nullptr;  // the destination row that took it
    for (int32_t j = 0; j < dh; ++j) {
        const uint16_t* in = base + static_cast<size_t>(sy0 + sy) * basePitch;
        int32_t dy = mirrorUD ? d.top + dh - 1 - j : d.top + j;
        uint16_t* out = dst->pixels.get() + static_cast<size_t>(dy) * dst->width + d.left;
        const uint16_t* row = in + sx0;
        if (!straight && !keyed) {
            // Without a key the row is gathered straight into the
            // destination, and a source row shown again is copied from the
            // destination row that took it.
            if (sy != gathered) {
                gather.Pixels(out, in);
                gathered = sy;
            } else {
                std::memcpy(out, previous, static_cast<size_t>(dw) * 2);
            }
            previous = out;
        } else if (!straight) {
            if (sy != gathered) {
                gather.Pixels(line, in);
                gathered = sy;
            }
            Blt_CopyRowKeyed(out, line, dw, keyLow, keyHigh);
        } else if (keyed) {
            Blt_CopyRowKeyed(out, row, dw, keyLow, keyHigh);
        } else {
            std::memcpy(out, row, static_cast<size_t>(dw) * 2);
        }
        if (scaled) {
            while (acc < sh) {
                acc += dh;
                ++sy;
            }
            acc -= sh;
        } else {
            ++sy;
        }
    }
    return 1;
}

// Clips and copies an unscaled blit.
int BlitAt(Surface* dst, int32_t x, int32_t y, const Surface* src, const Rect* srcRect,
           uint32_t flags, uint32_t key) {
    if (!dst || !src) {
        return 0;
    }
    Rect s;
    if (!Blt_SourceRect(src, srcRect, &s)) {
        return 0;
    }
    SurfaceDesc desc;
    Surf_GetDesc(dst, &desc);
    if (!Blt_Clip(&desc, &ClipRect, &x, &y, &s, flags)) {
        return 0;
    }
    Rect d = {x, y, x + (s.right - s.left), y + (s.bottom - s.top)};
    return CopyPixels(dst, d, src, s, flags, key != 0, false);
}

}  // namespace

int Blt_Clip(const SurfaceDesc* dest, const Rect* clip, int32_t* x, int32_t* y, Rect* src,
             uint32_t flags) {
    if (!dest || !x || !y || !src) {
        return 0;
    }
    Rect k = ClipBounds(dest, clip);
    int64_t px = *x, left = src->left, right = src->right;
    if (!ClipAxis(px, left, right, k.left, k.right, (flags & BLT_MIRROR_LR) != 0)) {
        return 0;
    }
    int64_t py = *y, top = src->top, bottom = src->bottom;
    if (!ClipAxis(py, top, bottom, k.top, k.bottom, (flags & BLT_MIRROR_UD) != 0)) {
        return 0;
    }
    *x = static_cast<int32_t>(px);
    *y = static_cast<int32_t>(py);
    *src = {static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
            static_cast<int32_t>(bottom)};
    return 1;
}

int Blt_ClipStretch(const SurfaceDesc* dest, const Rect* clip, Rect* dst, Rect* src,
                    uint32_t flags) {
    if (!dest || !dst || !src) {
        return 0;
    }
    Rect k = ClipBounds(dest, clip);
    int64_t dl = dst->left, dr = dst->right, sl = src->left, sr = src->right;
    if (!ClipStretchAxis(dl, dr, sl, sr, k.left, k.right, (flags & BLT_MIRROR_LR) != 0)) {
        return 0;
    }
    int64_t dt = dst->top, db = dst->bottom, st = src->top, sb = src->bottom;
    if (!ClipStretchAxis(dt, db, st, sb, k.top, k.bottom, (flags & BLT_MIRROR_UD) != 0)) {
        return 0;
    }
    *dst = {static_cast<int32_t>(dl), static_cast<int32_t>(dt), static_cast<int32_t>(dr),
            static_cast<int32_t>(db)};
    *src = {static_cast<int32_t>(sl), static_cast<int32_t>(st), static_cast<int32_t>(sr),
            static_cast<int32_t>(sb)};
    return 1;
}

int Blt_Normal(Surface* dst, int32_t x, int32_t y, const Surface* src, const Rect* srcRect,
               uint32_t key) {
    return BlitAt(dst, x, y, src, srcRect, 0, key);
}

int Blt_Mirror(Surface* dst, int32_t x, int32_t y, const Surface* src, const Rect* srcRect,
               uint32_t flags, uint32_t key) {
    if ((flags & 0xFF) == 0) {
        return Blt_Normal(dst, x, y, src, srcRect, key);
    }
    return BlitAt(dst, x, y, src, srcRect, flags, key);
}

int Blt_Stretch(Surface* dst, const Rect* dstRect, const Surface* src, const Rect* srcRect,
                uint32_t flags, uint32_t key) {
    if (!dst || !src) {
        return 0;
    }
    Rect s;
    if (!Blt_SourceRect(src, srcRect, &s)) {
        return 0;
    }
    Rect d = dstRect ? *dstRect : Rect{0, 0, dst->width, dst->height};
    SurfaceDesc desc;
    Surf_GetDesc(dst, &desc);
    if (!Blt_ClipStretch(&desc, &ClipRect, &d, &s, flags)) {
        return 0;
    }
    return CopyPixels(dst, d, src, s, flags, key != 0, true);
}
