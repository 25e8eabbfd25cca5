// The adventure's picture: surfaces in slots, the draw modes, masks and
// fills.
#include "adv/image.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "adv/dibimage.h"
#include "engine/surfslot.h"
#include "platform/gfx/blend.h"
#include "platform/gfx/blitrows.h"
#include "platform/gfx/ddraw.h"
#include "platform/gfx/tint.h"
#include "platform/io/datastream.h"
#include "platform/io/debug.h"
#include "platform/io/random.h"

namespace {

// The channels of a 16-bit layout.
struct Layout {
    bool is555;
    uint32_t white;
    int rShift;
    int gMax;
    int rLoss, gLoss, bLoss;

    int R(uint32_t p) const { return int(p >> rShift) & 31; }
    int G(uint32_t p) const { return int(p >> 5) & gMax; }
    int B(uint32_t p) const { return int(p) & 31; }
    uint16_t Pack(int r, int g, int b) const { return uint16_t(r << rShift | g << 5 | b); }
};

constexpr Layout k565 = {false, 0xFFFF, 11, 63, 3, 2, 3};
constexpr Layout k555 = {true, 0x7FFF, 10, 31, 3, 3, 3};

const Layout& LayoutOf(const Surface* surface) {
    return surface && surface->is555 ? k555 : k565;
}

// Every channel c of p as floor(c x k / 32), k 0..32; red and blue with
// krb, green with kg.
inline uint32_t Scale(const Layout& L, uint32_t p, uint32_t krb, uint32_t kg) {
    return Blt_ScalePixel(p, krb, kg, L.is555);
}
inline uint32_t Scale(const Layout& L, uint32_t p, uint32_t k) {
    return Scale(L, p, k, k);
}

// blend(d, s, a): per channel floor(d x (32 - a) / 32) + floor(s x a / 32).
inline uint16_t Blend(const Layout& L, uint32_t d, uint32_t s, uint32_t a) {
    return Blt_BlendPixel(d, s, a, L.is555);
}

// Every channel moved k / 32 of its way to full: c + floor((max - c) x k / 32).
inline uint16_t TowardWhite(const Layout& L, uint32_t p, uint32_t k) {
    return Blt_TowardWhite(p, k, L.is555);
}

// The part of an image that can be drawn: its size cut to its surface's.
bool Extent(const Image* image, Rect* out) {
    const Surface* s = image ? image->GetSurface() : nullptr;
    if (!s)
        return false;
    *out = {0, 0, std::min(image->width, s->width), std::min(image->height, s->height)};
    return out->right > 0 && out->bottom > 0;
}

// The clip rectangle of an image cut to what can be drawn.
bool DrawableClip(const Image* image, Rect* out) {
    Rect e;
    if (!Extent(image, &e))
        return false;
    *out = {std::max(image->clip.left, e.left), std::max(image->clip.top, e.top),
            std::min(image->clip.right, e.right), std::min(image->clip.bottom, e.bottom)};
    return out->left < out->right && out->top < out->bottom;
}

// One axis of a clip: the destination start pos, the source span [lo, hi)
// and the bounds [kLo, kHi). Mirrored, the source's high end lands at pos,
// so a cut on the low side of the destination takes from the high end.
bool ClipAxis(int64_t& pos, int64_t& lo, int64_t& hi, int64_t kLo, int64_t kHi, bool mirrored) {
    if (lo >= hi)
        return false;
    if (pos < kLo) {
        const int64_t cut = kLo - pos;
        (mirrored ? hi : lo) += mirrored ? -cut : cut;
        pos = kLo;
    }
    if (pos + (hi - lo) > kHi) {
        const int64_t cut = pos + (hi - lo) - kHi;
        (mirrored ? lo : hi) += mirrored ? cut : -cut;
    }
    return lo < hi;
}

// The source span [lo, hi) cut to the source's [0, size): the part outside
// would land at the low end of the destination when it lies before lo
// (unmirrored) or after size (mirrored), which moves the point.
bool ClipSourceAxis(int64_t& pos, int64_t& lo, int64_t& hi, int64_t size, bool mirrored) {
    if (lo < 0) {
        if (!mirrored)
            pos += -lo;
        lo = 0;
    }
    if (hi > size) {
        if (mirrored)
            pos += hi - size;
        hi = size;
    }
    return lo < hi;
}

// Clips an unscaled draw of src's rectangle r at (x, y) onto dst: to the
// source image, then to dst's drawable clip. mirror: BLT_MIRROR_* bits.
bool ClipDraw(const Image* src, const Image* dst, int32_t* x, int32_t* y, Rect* r,
              uint32_t mirror) {
    Rect se, k;
    if (!Extent(src, &se) || !DrawableClip(dst, &k))
        return false;
    int64_t px = *x, py = *y;
    int64_t l = r->left, t = r->top, rt = r->right, b = r->bottom;
    const bool lr = (mirror & BLT_MIRROR_LR) != 0, ud = (mirror & BLT_MIRROR_UD) != 0;
    if (l >= rt || t >= b)
        return false;
    if (!ClipSourceAxis(px, l, rt, se.right, lr) || !ClipSourceAxis(py, t, b, se.bottom, ud))
        return false;
    if (!ClipAxis(px, l, rt, k.left, k.right, lr) || !ClipAxis(py, t, b, k.top, k.bottom, ud))
        return false;
    if (px >= k.right || py >= k.bottom)
        return false;
    *x = int32_t(px);
    *y = int32_t(py);
    *r = {int32_t(l), int32_t(t), int32_t(rt), int32_t(b)};
    return true;
}

// Cuts the source rectangle of a scaled draw to the source image; the
// destination loses as much as the cut part would have covered.
bool ClipStretchSource(const Image* src, Rect* d, Rect* s) {
    Rect se;
    if (!Extent(src, &se))
        return false;
    const int64_t sw = int64_t(s->right) - s->left, sh = int64_t(s->bottom) - s->top;
    const int64_t dw = int64_t(d->right) - d->left, dh = int64_t(d->bottom) - d->top;
    if (sw < 1 || sh < 1 || dw < 1 || dh < 1)
        return false;
    int64_t dl = d->left, dr = d->right, dt = d->top, db = d->bottom;
    int64_t sl = s->left, sr = s->right, st = s->top, sb = s->bottom;
    if (sl < 0) {
        dl += -sl * dw / sw;
        sl = 0;
    }
    if (sr > se.right) {
        dr -= (sr - se.right) * dw / sw;
        sr = se.right;
    }
    if (st < 0) {
        dt += -st * dh / sh;
        st = 0;
    }
    if (sb > se.bottom) {
        db -= (sb - se.bottom) * dh / sh;
        sb = se.bottom;
    }
    if (sl >= sr || st >= sb || dl >= dr || dt >= db)
        return false;
    *d = {int32_t(dl), int32_t(dt), int32_t(dr), int32_t(db)};
    *s = {int32_t(sl), int32_t(st), int32_t(sr), int32_t(sb)};
    return true;
}

// While a platform blitter runs, the global clip is the destination's own,
// so that nothing of the draw is lost to a clip meant for the screen.
class ScopedClip {
public:
    explicit ScopedClip(const Rect& clip) : saved_(ClipRect) { ClipRect = clip; }
    ~ScopedClip() { ClipRect = saved_; }
    ScopedClip(const ScopedClip&) = delete;
    ScopedClip& operator=(const ScopedClip&) = delete;

private:
    Rect saved_;
};

// Both images locked for a loop over the rows of a clipped draw: f(d, s, m,
// row, w) for each row of the w x h rectangle at (x, y) of dst and r of src;
// m is the source's mask row, or null without a mask.
template <class F>
void WalkRows(Image* src, Image* dst, int32_t x, int32_t y, const Rect& r, F f) {
    if (!src->Lock())
        return;
    if (!dst->Lock()) {
        src->Unlock();
        return;
    }
    const int32_t w = r.right - r.left, h = r.bottom - r.top;
    const uint8_t* mask = src->mask.get();
    for (int32_t j = 0; j < h; ++j) {
        const uint16_t* s = src->pixels + size_t(r.top + j) * src->pitch + r.left;
        uint16_t* d = dst->pixels + size_t(y + j) * dst->pitch + x;
        const uint8_t* m = mask ? mask + size_t(r.top + j) * src->width + r.left : nullptr;
        f(d, s, m, j, w);
    }
    dst->Unlock();
    src->Unlock();
}

// An own loop over a clipped draw: f(d, s, m, row, column) for every pixel;
// m is the source's mask byte, or 32 without a mask.
template <class F>
void Walk(Image* src, Image* dst, int32_t x, int32_t y, const Rect& r, F f) {
    WalkRows(src, dst, x, y, r,
             [&](uint16_t* d, const uint16_t* s, const uint8_t* m, int32_t j, int32_t w) {
                 for (int32_t i = 0; i < w; ++i)
                     f(d[i], s[i], m ? m[i] : IMAGE_MASK_OPAQUE, j, i);
             });
}

// A masked draw by rule, row by row. Within one surface the rows go pixel by
// pixel (the plain code), so that each pixel reads what the pixels drawn
// before it left.
void MaskRows(Image* src, Image* dst, int32_t x, int32_t y, const Rect& r, BltMaskRule rule,
              int32_t param) {
    const BltMask op = {rule, param, LayoutOf(dst->GetSurface()).is555};
    const bool within = src->GetSurface() == dst->GetSurface();
    WalkRows(src, dst, x, y, r,
             [&](uint16_t* d, const uint16_t* s, const uint8_t* m, int32_t, int32_t w) {
                 if (within)
                     Blt_MaskRowScalar(op, d, s, m, nullptr, w);
                 else
                     Blt_MaskRow(op, d, s, m, w);
             });
}

// Pixels and mask bytes of the clipped rectangle copied into a destination
// with a mask of its own (a source without a mask gives opaque bytes).
void CopyWithMask(Image* src, Image* dst, int32_t x, int32_t y, const Rect& r) {
    uint8_t* dm = dst->mask.get();
    const int32_t dw = dst->width;
    if (src->GetSurface() == dst->GetSurface()) {
        // Within one surface, pixel by pixel in the order of the walk.
        Walk(src, dst, x, y, r, [&](uint16_t& dp, uint16_t sp, uint8_t m, int32_t j, int32_t i) {
            dp = sp;
            dm[size_t(y + j) * dw + x + i] = m;
        });
        return;
    }
    WalkRows(src, dst, x, y, r,
             [&](uint16_t* d, const uint16_t* s, const uint8_t* m, int32_t j, int32_t w) {
                 std::memcpy(d, s, size_t(w) * 2);
                 uint8_t* out = dm + size_t(y + j) * dw + x;
                 if (m)
                     std::memcpy(out, m, size_t(w));
                 else
                     std::memset(out, IMAGE_MASK_OPAQUE, size_t(w));
             });
}

// Fills the rectangle r of a locked image with value.
void FillLocked(Image* image, const Rect& r, uint16_t value) {
    for (int32_t y = r.top; y < r.bottom; ++y) {
        uint16_t* row = image->pixels + size_t(y) * image->pitch;
        std::fill(row + r.left, row + r.right, value);
    }
}

// The colour tint of modes 2 and 19: the grey of the source in the colour
// 0xRRGGBB, a result of 0 from a visible source written as 1.
void TintLoop(Image* src, Image* dst, int32_t x, int32_t y, const Rect& r, uint32_t rgb) {
    const Layout& L = LayoutOf(dst->GetSurface());
    const uint32_t cr = (rgb >> 16) & 0xFF, cg = (rgb >> 8) & 0xFF, cb = rgb & 0xFF;
    const bool keyed = src->keyed != 0;
    Walk(src, dst, x, y, r, [&](uint16_t& d, uint16_t s, uint8_t, int32_t, int32_t) {
        if (keyed && s == 0)
            return;
        const uint32_t grey = (uint32_t(L.R(s) << L.rLoss) + uint32_t(L.G(s) << L.gLoss) +
                               uint32_t(L.B(s) << L.bLoss)) /
                              3;
        uint16_t out = L.Pack(int((grey * cr / 256) >> L.rLoss), int((grey * cg / 256) >> L.gLoss),
                              int((grey * cb / 256) >> L.bLoss));
        if (out == 0 && s != 0)
            out = 1;
        d = out;
    });
}

// The blocks of the mosaics: size s, starting at -(s / 2) from the
// rectangle's top-left; each filled with value(corner source pixel).
template <class F>
void MosaicLoop(Image* src, Image* dst, int32_t x, int32_t y, const Rect& r, int32_t size,
                F value) {
    if (!src->Lock())
        return;
    if (!dst->Lock()) {
        src->Unlock();
        return;
    }
    const int32_t w = r.right - r.left, h = r.bottom - r.top;
    for (int32_t by = -(size / 2); by < h; by += size) {
        const int32_t y0 = std::max(by, 0), y1 = std::min(by + size, h);
        if (y0 >= y1)
            continue;
        for (int32_t bx = -(size / 2); bx < w; bx += size) {
            const int32_t x0 = std::max(bx, 0), x1 = std::min(bx + size, w);
            if (x0 >= x1)
                continue;
            const uint16_t v = value(src->pixels[size_t(r.top + y0) * src->pitch + r.left + x0]);
            FillLocked(dst, {x + x0, y + y0, x + x1, y + y1}, v);
        }
    }
    dst->Unlock();
    src->Unlock();
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction and resources

Image::Image() = default;

Image::Image(int32_t w, int32_t h, int32_t flags) {
    Create(w, h, flags);
}

Image::Image(PacArchive* archive, const char* name, int32_t flags) {
    LoadBitmap(archive, name, flags);
}

Image::Image(BackBufferView) {
    AttachBackBuffer();
}

Image::~Image() {
    Free();
}

bool Image::Create(int32_t w, int32_t h, int32_t flags) {
    return MakeSurface(w, h, flags, true);
}

bool Image::MakeSurface(int32_t w, int32_t h, int32_t flags, bool clear) {
    Free();
    const int32_t newSlot = clear ? SurfSlot_Create(w, h, 0) : SurfSlot_CreateUncleared(w, h, 0);
    if (newSlot < 0)
        return false;
    slot = newSlot;
    surface = SurfSlot_Handle(slot);
    owns = 1;
    lockCount = 0;
    width = w;
    height = h;
    keyed = flags;
    clip = {0, 0, w, h};
    return Surf_SetColorKey(*surface, 0) == 1;
}

bool Image::LoadBitmap(PacArchive* archive, const char* name, int32_t flags) {
    Free();
    DibImage dib;
    if (!dib.LoadEntry(archive, name)) {
        Sys_DebugPrint("Image: %s is missing or not a BMP file", name ? name : "(null)");
        return false;
    }
    // A picture the reader refuses is not made at all (its reason is in the
    // debug output), so no surface of a size the file only claims is made.
    if (!dib.Decode())
        return false;
    // The picture covers its surface, so the surface is not cleared first;
    // should the painting not reach every row, it is cleared as a new
    // surface would be.
    if (!MakeSurface(dib.Width(), dib.Height(), flags, false) && !GetSurface())
        return false;
    if (dib.Draw(GetSurface(), 0, 0) != dib.Height())
        Surf_Fill(GetSurface(), nullptr, 0);
    return true;
}

void Image::AttachBackBuffer() {
    Free();
    surface = &BackBuffer;
    owns = 0;
    keyed = 0;
    width = 640;
    height = 480;
    clip = {0, 0, 640, 480};
}

void Image::Free() {
    if (lockCount > 0 && lockedSurface)
        Surf_Unlock(lockedSurface);
    lockCount = 0;
    lockedSurface = nullptr;
    pixels = nullptr;
    pitch = 0;
    if (owns && slot >= 0)
        SurfSlot_Release(&slot);
    slot = -1;
    surface = nullptr;
    owns = 1;
    width = height = 0;
    clip = {0, 0, 0, 0};
    keyed = 0;
    mask.reset();
}

int Image::Lock() {
    if (lockCount > 0) {
        ++lockCount;
        return 1;
    }
    Surface* s = GetSurface();
    SurfaceDesc desc;
    if (!s || !Surf_Lock(s, &desc))
        return 0;
    lockCount = 1;
    lockedSurface = s;
    pixels = desc.pixels;
    pitch = desc.pitch / 2;
    return 1;
}

void Image::Unlock() {
    if (lockCount <= 0)
        return;
    if (--lockCount == 0) {
        Surf_Unlock(lockedSurface);
        lockedSurface = nullptr;
        pixels = nullptr;
        pitch = 0;
    }
}

uint16_t Image::GetPixel(int32_t x, int32_t y) {
    Rect e;
    if (!Extent(this, &e) || x < 0 || y < 0 || x >= e.right || y >= e.bottom || !Lock())
        return 0;
    const uint16_t p = pixels[size_t(y) * pitch + x];
    Unlock();
    return p;
}

void Image::SetClip(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    clip = {x0, y0, x1, y1};
}

// ---------------------------------------------------------------------------
// Masks

void Image::LoadMask(PacArchive* archive, const char* name) {
    mask.reset();
    const size_t size = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    if (size == 0)
        return;
    // Read straight into the new mask; only what the entry does not give is
    // cleared.
    mask.reset(new uint8_t[size]);
    DataStream stream;
    if (!archive || !name || !stream.OpenEntry(archive, name)) {
        std::memset(mask.get(), 0, size);
        Sys_DebugPrint("Image: mask %s is missing; the picture stays transparent",
                       name ? name : "(null)");
        return;
    }
    size_t got = 0;
    while (got < size) {
        const uint32_t chunk = uint32_t(std::min<size_t>(size - got, 1u << 30));
        const uint32_t n = stream.Read(mask.get() + got, chunk);
        got += n;
        if (n < chunk)
            break;
    }
    if (got < size) {
        std::memset(mask.get() + got, 0, size - got);
        Sys_DebugPrint("Image: mask %s has %zu of %zu bytes; the rest is transparent", name, got,
                       size);
    }
}

void Image::CopyMask(const Image* src) {
    mask.reset();
    if (!src || !src->mask)
        return;
    const size_t size = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    if (size == 0)
        return;
    mask.reset(new uint8_t[size]());
    // The part both masks cover; what src's does not reach stays 0.
    const int32_t w = std::min(width, src->width), h = std::min(height, src->height);
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(mask.get() + size_t(y) * width, src->mask.get() + size_t(y) * src->width,
                    size_t(std::max(w, 0)));
}

void Image::CopyMaskTo(Image* dst) const {
    if (!dst || !mask || !dst->mask)
        return;
    const int32_t w = std::min(width, dst->width), h = std::min(height, dst->height);
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(dst->mask.get() + size_t(y) * dst->width, mask.get() + size_t(y) * width,
                    size_t(std::max(w, 0)));
}

void Image::ClearMask() {
    const size_t size = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    mask.reset(size ? new uint8_t[size]() : nullptr);
}

// ---------------------------------------------------------------------------
// Drawing

bool Image::ClipRect(int32_t* x, int32_t* y, Rect* srcRect, const Rect& clip) {
    const int64_t w = int64_t(srcRect->right) - srcRect->left;
    const int64_t h = int64_t(srcRect->bottom) - srcRect->top;
    if (w <= 0 || h <= 0)
        return false;
    if (clip.left >= *x + w || clip.top >= *y + h || clip.right <= *x || clip.bottom <= *y)
        return false;
    if (clip.left > *x) {
        srcRect->left += clip.left - *x;
        *x = clip.left;
    }
    if (clip.top > *y) {
        srcRect->top += clip.top - *y;
        *y = clip.top;
    }
    if (clip.right < *x + int64_t(srcRect->right) - srcRect->left)
        srcRect->right -= int32_t(*x + int64_t(srcRect->right) - srcRect->left - clip.right);
    if (clip.bottom < *y + int64_t(srcRect->bottom) - srcRect->top)
        srcRect->bottom -= int32_t(*y + int64_t(srcRect->bottom) - srcRect->top - clip.bottom);
    return srcRect->left < srcRect->right && srcRect->top < srcRect->bottom;
}

void Image::Blit(Image* dst, int32_t x, int32_t y, int32_t mode, int32_t param) {
    BlitRect(dst, x, y, {0, 0, width, height}, mode, param);
}

void Image::BlitRect(Image* dst, int32_t x, int32_t y, const Rect& srcRect, int32_t mode,
                     int32_t param) {
    uint32_t mirror = 0;
    if (mode == IMG_MIRROR_LR)
        mirror = BLT_MIRROR_LR;
    else if (mode == IMG_MIRROR_UD)
        mirror = BLT_MIRROR_UD;
    Rect r = srcRect;
    if (!dst || !ClipDraw(this, dst, &x, &y, &r, mirror))
        return;
    Rect clipArea;
    DrawableClip(dst, &clipArea);
    ScopedClip scope(clipArea);
    Surface* d = dst->GetSurface();
    Surface* s = GetSurface();
    const uint32_t key = keyed != 0;
    const Layout& L = LayoutOf(d);
    switch (mode) {
        case IMG_COPY:
            Blt_Normal(d, x, y, s, &r, key);
            break;
        case IMG_SILHOUETTE:
            Blt_Fill(d, x, y, s, &r, uint32_t(param) & 0xFFFF, 0);
            break;
        case IMG_GREY:
            TintLoop(this, dst, x, y, r, 0xFFFFFF);
            break;
        case IMG_TILE:
            Blt_Tile(d, x, y, s, &r, param >> 4, 0, key);
            break;
        case IMG_DARKEN:
            Blt_Bright(d, x, y, s, &r, std::min(param >> 3, 31), 0, key);
            break;
        case IMG_LIGHTEN:
            Blt_Bright(d, x, y, s, &r, (param >> 3) + 31, 0, key);
            break;
        case IMG_ALPHA:
            Blt_Alpha(d, x, y, s, &r, param >> 3, 0, key);
            break;
        case IMG_ALPHA_ALL: {
            if (param < 0)
                break;
            if (param >= 256) {
                Blt_Normal(d, x, y, s, &r, key);
                break;
            }
            const uint32_t a = uint32_t(param >> 3);
            Walk(this, dst, x, y, r, [&](uint16_t& dp, uint16_t sp, uint8_t, int32_t, int32_t) {
                // Pixels already equal stay, so repeated blending does not
                // drift them.
                if (sp != dp)
                    dp = Blend(L, dp, sp, a);
            });
            break;
        }
        case IMG_ADD:
            Blt_AlphaAdd(d, x, y, s, &r, param >> 3, 0, key);
            break;
        case IMG_SUB:
            Blt_AlphaSub(d, x, y, s, &r, param >> 3, 0, key);
            break;
        case IMG_NOISE:
            Blt_Noise(d, x, y, s, &r, param, key);
            break;
        case IMG_SCANLINES: {
            const int32_t bright = std::clamp(param >> 2, 0, 31);
            const int32_t dim = std::clamp(param >> 3, 0, 31);
            Walk(this, dst, x, y, r, [&](uint16_t& dp, uint16_t sp, uint8_t, int32_t row, int32_t) {
                const uint32_t g = uint32_t(row % 3 == 0 ? bright : dim);
                const uint32_t rb = g >= 2 ? g - 2 : 0;
                dp = uint16_t(Scale(L, sp, rb, g));
            });
            break;
        }
        case IMG_MOSAIC_BLACK: {
            if (param < 1)
                break;
            if (param >= 256) {
                Blt_Normal(d, x, y, s, &r, key);
                break;
            }
            const uint32_t k = uint32_t(param >> 3);
            MosaicLoop(this, dst, x, y, r, (259 - param) / 4,
                       [&](uint16_t p) { return uint16_t(Scale(L, p, k)); });
            break;
        }
        case IMG_MOSAIC_WHITE: {
            if (param < 1) {
                Blt_Normal(d, x, y, s, &r, key);
                break;
            }
            if (param >= 256) {
                if (dst->Lock()) {
                    FillLocked(dst, {x, y, x + (r.right - r.left), y + (r.bottom - r.top)},
                               uint16_t(L.white));
                    dst->Unlock();
                }
                break;
            }
            const uint32_t k = uint32_t(param >> 3);
            MosaicLoop(this, dst, x, y, r, (param + 3) / 4,
                       [&](uint16_t p) { return TowardWhite(L, p, k); });
            break;
        }
        case IMG_TINT31:
        case IMG_TINT_ADD:
        case IMG_TINT16: {
            // param is a pixel value; its channels go on as 5-bit levels.
            const uint32_t p = uint32_t(param);
            const int32_t cr = L.R(p), cg = L.gMax == 63 ? L.G(p) >> 1 : L.G(p), cb = L.B(p);
            if (mode == IMG_TINT_ADD)
                Blt_RgbAlphaAdd(d, x, y, s, &r, cr, cg, cb, 16, 0, key);
            else
                Blt_RgbAlpha(d, x, y, s, &r, cr, cg, cb, mode == IMG_TINT31 ? 31 : 16, 0, key);
            break;
        }
        case IMG_TINT:
            TintLoop(this, dst, x, y, r, uint32_t(param) & 0xFFFFFF);
            break;
        case IMG_NEGATIVE: {
            const bool skipKey = keyed != 0;
            Walk(this, dst, x, y, r, [&](uint16_t& dp, uint16_t sp, uint8_t, int32_t, int32_t) {
                if (skipKey && sp == 0)
                    return;
                dp = uint16_t(~sp & L.white);
            });
            break;
        }
        case IMG_MIRROR_LR:
        case IMG_MIRROR_UD:
            Blt_Mirror(d, x, y, s, &r, mirror, key);
            break;
        default:
            break;
    }
}

void Image::StretchBlit(Image* dst, const Rect& dstRect, const Rect& srcRect, int32_t mode,
                        int32_t param) {
    Rect clipArea;
    if (!dst || !DrawableClip(dst, &clipArea))
        return;
    Rect d = dstRect, s = srcRect;
    if (!ClipStretchSource(this, &d, &s))
        return;
    SurfaceDesc desc;
    Surface* ds = dst->GetSurface();
    Surf_GetDesc(ds, &desc);
    if (!Blt_ClipStretch(&desc, &clipArea, &d, &s, 0))
        return;
    ScopedClip scope(clipArea);
    Surface* ss = GetSurface();
    const uint32_t key = keyed != 0;
    switch (mode) {
        case IMG_COPY:
            Blt_Stretch(ds, &d, ss, &s, 0, key);
            break;
        case IMG_DARKEN:
            Blt_BrightScaled(ds, &d, ss, &s, std::min(param >> 3, 31), 0, key);
            break;
        case IMG_LIGHTEN:
            Blt_BrightScaled(ds, &d, ss, &s, (param >> 3) + 31, 0, key);
            break;
        case IMG_HALF:
            Blt_HalfScaled(ds, &d, ss, &s, 0, key);
            break;
        case IMG_ALPHA:
            Blt_AlphaScaled(ds, &d, ss, &s, param >> 3, 0, key);
            break;
        case IMG_ADD:
            Blt_AlphaAddScaled(ds, &d, ss, &s, param >> 3, 0, key);
            break;
        case IMG_SUB:
            Blt_AlphaSubScaled(ds, &d, ss, &s, param >> 3, 0, key);
            break;
        default:
            break;
    }
}

void Image::BlitMasked(Image* dst, int32_t x, int32_t y, int32_t mode, int32_t param) {
    BlitMaskedRect(dst, x, y, {0, 0, width, height}, mode, param);
}

void Image::BlitMaskedRect(Image* dst, int32_t x, int32_t y, const Rect& srcRect, int32_t mode,
                           int32_t param) {
    const int32_t x0 = x, y0 = y;
    Rect r = srcRect;
    if (!dst || !ClipDraw(this, dst, &x, &y, &r, 0))
        return;
    const Layout& L = LayoutOf(dst->GetSurface());
    const int32_t p = param;
    // Masked mode 0: the mask as alpha, or pixels and mask copied into a
    // destination that has a mask of its own.
    auto copy = [&]() {
        if (dst->mask)
            CopyWithMask(this, dst, x, y, r);
        else
            MaskRows(this, dst, x, y, r, BLTMASK_ALPHA, IMAGE_MASK_OPAQUE);
    };
    switch (mode) {
        case IMGM_COPY:
            copy();
            break;
        case IMGM_SHADOW:
            if (p >= 1)
                MaskRows(this, dst, x, y, r, BLTMASK_SHADOW, std::min(p, 256) >> 3);
            break;
        case IMGM_WIPE_BLACK:
            if (p <= 0)
                dst->Clear();
            else if (p >= 256)
                BlitRect(dst, x0, y0, srcRect, IMG_COPY, 0);
            else
                MaskRows(this, dst, x, y, r, BLTMASK_WIPE_BLACK, p >> 2);
            break;
        case IMGM_WIPE_WHITE:
            if (p < 1) {
                BlitRect(dst, x0, y0, srcRect, IMG_COPY, 0);
            } else if (p >= 256) {
                if (dst->Lock()) {
                    FillLocked(dst, {x, y, x + (r.right - r.left), y + (r.bottom - r.top)},
                               uint16_t(L.white));
                    dst->Unlock();
                }
            } else {
                MaskRows(this, dst, x, y, r, BLTMASK_WIPE_WHITE, p >> 2);
            }
            break;
        case IMGM_ALPHA:
            if (p >= 256)
                copy();
            else if (p >= 1)
                MaskRows(this, dst, x, y, r, BLTMASK_ALPHA, p >> 3);
            break;
        case IMGM_SOFT_WIPE:
            if (p >= 256)
                copy();
            else if (p >= 1)
                MaskRows(this, dst, x, y, r, BLTMASK_SOFT_WIPE, p >> 2);
            break;
        default:
            break;
    }
}

void Image::StretchBlitMasked(Image* dst, const Rect& dstRect, const Rect& srcRect, int32_t mode,
                              int32_t param) {
    if (mode != IMGM_COPY && mode != IMGM_ALPHA)
        return;
    if (mode == IMGM_ALPHA && param < 1)
        return;
    const uint32_t k = mode == IMGM_ALPHA && param < 256 ? uint32_t(param >> 3) : 32;
    Rect clipArea;
    if (!dst || !DrawableClip(dst, &clipArea))
        return;
    Rect d = dstRect, s = srcRect;
    if (!ClipStretchSource(this, &d, &s))
        return;
    if (d.left >= clipArea.right || d.right <= clipArea.left || d.top >= clipArea.bottom ||
        d.bottom <= clipArea.top)
        return;
    const int64_t dw = int64_t(d.right) - d.left, dh = int64_t(d.bottom) - d.top;
    const int64_t sw = int64_t(s.right) - s.left, sh = int64_t(s.bottom) - s.top;
    // Source columns and rows of the destination columns and rows inside
    // the clip: an accumulator adds the source size per destination pixel
    // and steps the source on each time the destination size fits into it.
    auto table = [](int64_t dLo, int64_t dHi, int64_t kLo, int64_t kHi, int64_t sLo, int64_t sSize,
                    int64_t dSize) {
        const int64_t from = std::max(dLo, kLo), to = std::min(dHi, kHi);
        std::vector<int32_t> out(size_t(std::max<int64_t>(to - from, 0)));
        int64_t at = sLo + (from - dLo) * sSize / dSize;
        int64_t acc = 0;
        for (int32_t& v : out) {
            v = int32_t(at);
            acc += sSize;
            while (acc >= dSize) {
                acc -= dSize;
                ++at;
            }
        }
        return out;
    };
    const std::vector<int32_t> cols =
        table(d.left, d.right, clipArea.left, clipArea.right, s.left, sw, dw);
    const std::vector<int32_t> rows =
        table(d.top, d.bottom, clipArea.top, clipArea.bottom, s.top, sh, dh);
    if (cols.empty() || rows.empty() || !Lock())
        return;
    if (!dst->Lock()) {
        Unlock();
        return;
    }
    const BltMask op = {BLTMASK_ALPHA, int32_t(k), LayoutOf(dst->GetSurface()).is555};
    const int32_t dx0 = std::max(d.left, clipArea.left), dy0 = std::max(d.top, clipArea.top);
    const int32_t n = int32_t(cols.size());
    const uint8_t* m = mask.get();
    auto destRow = [&](size_t j) {
        return dst->pixels + size_t(dy0 + int32_t(j)) * dst->pitch + dx0;
    };
    if (GetSurface() == dst->GetSurface() || !Blt_VectorRows()) {
        // Each pixel read from the source as it is drawn (the plain code;
        // within one surface a pixel reads what the pixels before it left).
        for (size_t j = 0; j < rows.size(); ++j)
            Blt_MaskRowScalar(op, destRow(j), pixels + size_t(rows[j]) * pitch,
                              m ? m + size_t(rows[j]) * width : nullptr, cols.data(), n);
    } else {
        // Each source row gathered once along the columns, for as many
        // destination rows as show it.
        BltGather gather;
        gather.Plan(cols.data(), n, std::min(width, pitch));
        std::vector<uint16_t> line(cols.size());
        std::vector<uint8_t> lineMask(m ? cols.size() : 0);
        int32_t gathered = -1;
        for (size_t j = 0; j < rows.size(); ++j) {
            if (rows[j] != gathered) {
                gathered = rows[j];
                gather.Pixels(line.data(), pixels + size_t(gathered) * pitch);
                if (m)
                    gather.Bytes(lineMask.data(), m + size_t(gathered) * width);
            }
            Blt_MaskRow(op, destRow(j), line.data(), m ? lineMask.data() : nullptr, n);
        }
    }
    dst->Unlock();
    Unlock();
}

// ---------------------------------------------------------------------------
// Fills

void Image::FillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour, int32_t mode,
                     int32_t alpha) {
    Rect k;
    if (!DrawableClip(this, &k))
        return;
    if (x1 < k.left || y1 < k.top || x0 >= k.right || y0 >= k.bottom)
        return;
    const Rect r = {std::max(x0, k.left), std::max(y0, k.top), std::min(x1, k.right),
                    std::min(y1, k.bottom)};
    if (r.left >= r.right || r.top >= r.bottom)
        return;
    const Layout& L = LayoutOf(GetSurface());
    const uint16_t c = uint16_t(colour);
    auto each = [&](auto f) {
        if (!Lock())
            return;
        for (int32_t y = r.top; y < r.bottom; ++y) {
            uint16_t* row = pixels + size_t(y) * pitch;
            for (int32_t x = r.left; x < r.right; ++x)
                row[x] = f(row[x]);
        }
        Unlock();
    };
    switch (mode) {
        case 0:
            Surf_Fill(GetSurface(), &r, c);
            break;
        case 7:
            each([&](uint16_t d) { return Blend(L, d, c, 16); });
            break;
        case 8: {
            if (alpha < 1)
                break;
            if (alpha >= 256) {
                Surf_Fill(GetSurface(), &r, c);
                break;
            }
            const uint32_t a = uint32_t(alpha >> 3);
            each([&](uint16_t d) { return Blend(L, d, c, a); });
            break;
        }
        case 10: {
            if (alpha < 1)
                break;
            const uint32_t add = alpha < 256 ? Scale(L, c, uint32_t(alpha >> 3)) : c;
            const int ar = L.R(add), ag = L.G(add), ab = L.B(add);
            each([&](uint16_t d) {
                return L.Pack(std::min(L.R(d) + ar, 31), std::min(L.G(d) + ag, L.gMax),
                              std::min(L.B(d) + ab, 31));
            });
            break;
        }
        case 12: {
            if (alpha < 1)
                break;
            each([&](uint16_t) {
                const int n = Sys_Rand() % 128;
                return L.Pack(n >> L.rLoss, (2 * n) >> L.gLoss, n >> L.bLoss);
            });
            break;
        }
        default:
            break;
    }
}

void Image::FillRectR(const Rect& rect, uint32_t colour, int32_t mode, int32_t alpha) {
    FillRect(rect.left, rect.top, rect.right, rect.bottom, colour, mode, alpha);
}

void Image::FrameRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour, int32_t mode,
                      int32_t alpha) {
    HLine(x0, x1 - 1, y0, colour, mode, alpha);
    HLine(x0, x1 - 1, y1 - 1, colour, mode, alpha);
    VLine(x0, y0 + 1, y1 - 2, colour, mode, alpha);
    VLine(x1 - 1, y0 + 1, y1 - 2, colour, mode, alpha);
}

void Image::FrameRectR(const Rect& rect, uint32_t colour, int32_t mode, int32_t alpha) {
    FrameRect(rect.left, rect.top, rect.right, rect.bottom, colour, mode, alpha);
}

void Image::HLine(int32_t x0, int32_t x1, int32_t y, uint32_t colour, int32_t mode, int32_t alpha) {
    FillRect(x0, y, x1 + 1, y + 1, colour, mode, alpha);
}

void Image::VLine(int32_t x, int32_t y0, int32_t y1, uint32_t colour, int32_t mode, int32_t alpha) {
    FillRect(x, y0, x + 1, y1 + 1, colour, mode, alpha);
}

void Image::Clear() {
    FillRect(0, 0, width, height, 0, 0, 256);
    if (mask)
        std::memset(mask.get(), 0, size_t(width) * size_t(height));
}
