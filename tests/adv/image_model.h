// A reference model of the adventure image's own pixel loops, masked modes
// and fills, one pixel and one channel at a time, written from the rules of
// the modes rather than from the image's code: channels are split, worked
// on as plain integers and joined again, and the clipping is stated as
// "which source pixel lands on which destination pixel" instead of as a cut
// of rectangles.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/io/rect.h"

namespace image_model {

// Channel values at the pixel's own depth, not 8 bits. They are plain ints, so a sum or difference
// may leave the channel's range until Join packs it.
struct Rgb {
    int r, g, b;
};

// The two 16-bit pixel formats: 5-5-5 with bit 15 unused, or 5-6-5. Only green differs in depth,
// so red and blue limits are written as plain 31 throughout, while green goes through MaxG and
// LossG.
struct Layout {
    bool is555;
    int MaxG() const { return is555 ? 31 : 63; }
    // The low bits an 8-bit green loses when stored: 3 for a 5-bit channel, 2 for a 6-bit one. Red
    // and blue lose 3 in either layout.
    int LossG() const { return is555 ? 3 : 2; }
    Rgb Split(uint32_t p) const {
        if (is555)
            return {int(p >> 10) & 31, int(p >> 5) & 31, int(p) & 31};
        return {int(p >> 11) & 31, int(p >> 5) & 63, int(p) & 31};
    }
    // Neither clamps nor masks: a channel above its maximum would spill into its neighbour, so
    // callers must bring each one into range first.
    uint16_t Join(Rgb c) const {
        return uint16_t(is555 ? (c.r << 10 | c.g << 5 | c.b) : (c.r << 11 | c.g << 5 | c.b));
    }
    uint16_t White() const { return is555 ? 0x7FFF : 0xFFFF; }
};

// floor(v / d) for d > 0.
inline int FloorDiv(int v, int d) {
    // C++ division rounds toward zero, so a negative v with a remainder needs one less: -1 / 8
    // gives 0 here and is corrected to -1.
    int q = v / d;
    return (v % d != 0 && v < 0) ? q - 1 : q;
}

// A picture: pixels and an optional mask (empty: none), rows top first.
struct Pic {
    int32_t width = 0, height = 0;
    std::vector<uint16_t> px;
    // When present it holds one byte for each pixel, indexed like px. 32 is fully opaque; larger
    // bytes can occur, so most users cap the value at 32, while the ramps of modes 5, 6 and 9 take
    // it uncapped.
    std::vector<uint8_t> mask;
    // When set, source pixels of value 0 are see-through in the loops that test for it.
    bool keyed = false;
    // Right and bottom are exclusive. The default is empty, so nothing lands on a picture until
    // its clip is set.
    Rect clip = {0, 0, 0, 0};

    // No bounds check: callers go through Inside, InClip or an already clipped rectangle first.
    uint16_t& At(int32_t x, int32_t y) { return px[size_t(y) * width + x]; }
    uint16_t At(int32_t x, int32_t y) const { return px[size_t(y) * width + x]; }
    bool Inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    bool InClip(int32_t x, int32_t y) const {
        return Inside(x, y) && x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
    }
    // A picture without a mask reads as opaque everywhere, so the masked modes also accept plain
    // sources.
    uint8_t MaskAt(int32_t x, int32_t y) const {
        return mask.empty() ? 32 : mask[size_t(y) * width + x];
    }
};

// blend(d, s, a): per channel floor(d (32 - a) / 32) + floor(s a / 32).
inline uint16_t Blend(const Layout& L, uint16_t d, uint16_t s, int a) {
    Rgb dc = L.Split(d), sc = L.Split(s);
    auto f = [a](int x, int y) { return FloorDiv(x * (32 - a), 32) + FloorDiv(y * a, 32); };
    return L.Join({f(dc.r, sc.r), f(dc.g, sc.g), f(dc.b, sc.b)});
}
// Factors are in 32nds for every channel, 6-bit green included, so 32 leaves the colour alone and
// 0 gives black. They must stay within 0 to 32 for Join.
inline uint16_t ScaleBy(const Layout& L, uint16_t p, int krb, int kg) {
    Rgb c = L.Split(p);
    return L.Join({c.r * krb / 32, c.g * kg / 32, c.b * krb / 32});
}
// Moves each channel k/32 of its remaining distance to the maximum: red 15 at k = 16 becomes 15 +
// 16 * 16 / 32 = 23. k = 32 reaches white exactly.
inline uint16_t TowardWhite(const Layout& L, uint16_t p, int k) {
    Rgb c = L.Split(p);
    return L.Join(
        {c.r + (31 - c.r) * k / 32, c.g + (L.MaxG() - c.g) * k / 32, c.b + (31 - c.b) * k / 32});
}

// One source pixel landing on one destination pixel of an unscaled draw.
struct Landing {
    int32_t sx, sy, dx, dy;
};

// The draw of rectangle r of src at (x, y) of dst: the source pixel at
// column i, row j of r (mirrored: counted from r's other end) lands at
// (x + i, y + j) when it lies inside src and the destination pixel lies
// inside dst's clip.
inline std::vector<Landing> Landings(const Pic& dst, const Pic& src, int32_t x, int32_t y,
                                     const Rect& r, bool mirrorLR = false, bool mirrorUD = false) {
    // Each destination pixel appears at most once, so a loop over the list may read a pixel from
    // the output and still see its value from before the draw. An empty or inverted r gives an
    // empty list.
    std::vector<Landing> out;
    const int32_t w = r.right - r.left, h = r.bottom - r.top;
    for (int32_t j = 0; j < h; ++j) {
        for (int32_t i = 0; i < w; ++i) {
            // The right edge is exclusive, hence the -1: with r from 0 to 4, column 0 of a
            // mirrored draw takes source column 3.
            const int32_t sx = mirrorLR ? r.right - 1 - i : r.left + i;
            const int32_t sy = mirrorUD ? r.bottom - 1 - j : r.top + j;
            if (src.Inside(sx, sy) && dst.InClip(x + i, y + j))
                out.push_back({sx, sy, x + i, y + j});
        }
    }
    return out;
}

// The destination rectangle the landings cover (empty: left >= right).
inline Rect Covered(const std::vector<Landing>& ls) {
    if (ls.empty())
        return {0, 0, 0, 0};
    Rect r = {ls[0].dx, ls[0].dy, ls[0].dx + 1, ls[0].dy + 1};
    for (const Landing& l : ls) {
        r.left = std::min(r.left, l.dx);
        r.top = std::min(r.top, l.dy);
        r.right = std::max(r.right, l.dx + 1);
        r.bottom = std::max(r.bottom, l.dy + 1);
    }
    return r;
}

// ---------------------------------------------------------------------------
// The unmasked own loops: modes 0 (the copy they fall back to), 2, 9, 13,
// 14, 15, 19 and 22.

inline void Copy(Pic& out, const Pic& src, const std::vector<Landing>& ls) {
    // Honours the source's key but ignores its mask, and leaves any mask of out as it was. The
    // masked modes 5 and 6 also end here at one extreme of p.
    for (const Landing& l : ls) {
        uint16_t s = src.At(l.sx, l.sy);
        if (!(src.keyed && s == 0))
            out.At(l.dx, l.dy) = s;
    }
}

// Works on a copy of dst, so pixels that a mode skips keep their old value. A mode without a case,
// 0 included, returns that copy unchanged; the plain copy is reached through Copy.
inline Pic Unmasked(const Layout& L, const Pic& dst, const Pic& src, int32_t x, int32_t y,
                    const Rect& r, int mode, int p) {
    Pic out = dst;
    const auto ls = Landings(dst, src, x, y, r);
    const Rect cov = Covered(ls);
    auto tint = [&](uint32_t rgb) {
        const int cr = (rgb >> 16) & 255, cg = (rgb >> 8) & 255, cb = rgb & 255;
        for (const Landing& l : ls) {
            uint16_t s = src.At(l.sx, l.sy);
            if (src.keyed && s == 0)
                continue;
            Rgb c = L.Split(s);
            // The average is taken on the 8-bit scale so that 5-bit and 6-bit channels weigh
            // alike. White in 5-6-5 gives (248 + 252 + 248) / 3 = 249; tinted with 0xFFFFFF that
            // becomes 248 and is stored as 31, 62, 31.
            int grey = ((c.r << 3) + (c.g << L.LossG()) + (c.b << 3)) / 3;
            uint16_t v = L.Join(
                {(grey * cr / 256) >> 3, (grey * cg / 256) >> L.LossG(), (grey * cb / 256) >> 3});
            // A dark pixel can round down to 0, which is the key value. It becomes 1 instead, so
            // only source pixels that were 0 give 0.
            out.At(l.dx, l.dy) = (v == 0 && s != 0) ? 1 : v;
        }
    };
    // The blocks of a mosaic, from -(size / 2) off the covered rectangle.
    auto mosaic = [&](int size, auto value) {
        for (const Landing& l : ls) {
            // Blocks start half a block before the covered edge, so the first one is cut short.
            // With size 4, columns 0 and 1 give -2, raised to 0 below, and columns 2 to 5 give 2.
            // The floor division keeps the grid regular.
            int bx = FloorDiv(l.dx - cov.left + size / 2, size) * size - size / 2;
            int by = FloorDiv(l.dy - cov.top + size / 2, size) * size - size / 2;
            // The cut first block takes its colour from the covered edge, since its real corner
            // lies outside the landings.
            int cx = cov.left + std::max(bx, 0), cy = cov.top + std::max(by, 0);
            // The corner's source pixel: the one that lands on it.
            int sx = l.sx + (cx - l.dx), sy = l.sy + (cy - l.dy);
            out.At(l.dx, l.dy) = value(src.At(sx, sy));
        }
    };
    switch (mode) {
        case 2:
            tint(0xFFFFFF);
            break;
        case 19:
            tint(uint32_t(p) & 0xFFFFFF);
            break;
        case 9:
            if (p < 0)
                break;
            if (p >= 256) {
                Copy(out, src, ls);
                break;
            }
            for (const Landing& l : ls) {
                uint16_t s = src.At(l.sx, l.sy), d = dst.At(l.dx, l.dy);
                // Equal pixels are left alone because Blend's two floors could darken them.
                if (s != d)
                    out.At(l.dx, l.dy) = Blend(L, d, s, p / 8);
            }
            break;
        case 13:
            for (const Landing& l : ls) {
                // Rows count from the clipped top edge, not from r's, so the stripes move with the
                // clipping.
                int row = l.dy - cov.top;
                // Every third row is twice as bright until the clamp: at p = 128 it gets 32, held
                // to 31, and the other rows get 16. Red and blue then take 2 less than green,
                // which gives the green cast.
                int g = std::clamp(FloorDiv(p, row % 3 == 0 ? 4 : 8), 0, 31);
                int rb = std::max(g - 2, 0);
                out.At(l.dx, l.dy) = ScaleBy(L, src.At(l.sx, l.sy), rb, g);
            }
            break;
        case 14:
            if (p < 1)
                break;
            if (p >= 256) {
                Copy(out, src, ls);
                break;
            }
            // Blocks shrink as the picture brightens: p = 1 gives size 64 and a factor of 0, p =
            // 255 gives size 1 and 31/32. The size never reaches 0, which FloorDiv needs.
            mosaic((259 - p) / 4, [&](uint16_t s) { return ScaleBy(L, s, p / 8, p / 8); });
            break;
        case 15:
            if (p < 1) {
                Copy(out, src, ls);
                break;
            }
            if (p >= 256) {
                for (const Landing& l : ls)
                    out.At(l.dx, l.dy) = L.White();
                break;
            }
            // Here blocks grow with p, from size 1 at p = 1 to 64 at p = 255, while the colours
            // move toward white.
            mosaic((p + 3) / 4, [&](uint16_t s) { return TowardWhite(L, s, p / 8); });
            break;
        case 22:
            for (const Landing& l : ls) {
                uint16_t s = src.At(l.sx, l.sy);
                // The inversion is cut to the layout's used bits, so bit 15 stays clear in 5-5-5.
                if (!(src.keyed && s == 0))
                    out.At(l.dx, l.dy) = uint16_t(~s & L.White());
            }
            break;
        default:
            break;
    }
    return out;
}

// ---------------------------------------------------------------------------
// The masked modes 0, 1, 5, 6, 8 and 9.

inline void MaskedCopy(const Layout& L, Pic& out, const Pic& src, const std::vector<Landing>& ls) {
    for (const Landing& l : ls) {
        uint16_t s = src.At(l.sx, l.sy);
        int m = src.MaskAt(l.sx, l.sy);
        // A destination with its own mask takes colour and mask byte unblended and uncapped, so
        // its old colour is lost even where the source is see-through. Only a destination without
        // a mask is blended.
        if (!out.mask.empty()) {
            out.At(l.dx, l.dy) = s;
            out.mask[size_t(l.dy) * out.width + l.dx] = uint8_t(m);
            continue;
        }
        int a = std::min(m, 32);
        if (a == 32)
            out.At(l.dx, l.dy) = s;
        else if (a != 0)
            out.At(l.dx, l.dy) = Blend(L, out.At(l.dx, l.dy), s, a);
    }
}

// Modes 8 and 9 write dst's mask only at p >= 256, through MaskedCopy; their partial blends touch
// colours alone.
inline Pic Masked(const Layout& L, const Pic& dst, const Pic& src, int32_t x, int32_t y,
                  const Rect& r, int mode, int p) {
    Pic out = dst;
    const auto ls = Landings(dst, src, x, y, r);
    if (ls.empty())
        return out;  // clipped away: not even the clearing of mode 5
    switch (mode) {
        case 0:
            MaskedCopy(L, out, src, ls);
            break;
        case 1:
            if (p < 1)
                break;
            for (const Landing& l : ls) {
                int m = std::min<int>(src.MaskAt(l.sx, l.sy), 32);
                if (m == 0)
                    continue;
                // The source gives only its mask here; the destination is darkened through it.
                // With m = 16 and p = 128, 16 * 16 / 32 = 8 and f = 24, so three quarters of the
                // brightness stay. Full mask and p = 256 give black.
                int f = 32 - m * (std::min(p, 256) / 8) / 32;
                out.At(l.dx, l.dy) = ScaleBy(L, out.At(l.dx, l.dy), f, f);
            }
            break;
        case 5:
            if (p <= 0) {
                // The whole destination within its clip, and all its mask.
                for (int32_t yy = 0; yy < out.height; ++yy)
                    for (int32_t xx = 0; xx < out.width; ++xx)
                        if (out.InClip(xx, yy))
                            out.At(xx, yy) = 0;
                std::fill(out.mask.begin(), out.mask.end(), 0);
                break;
            }
            if (p >= 256) {
                Copy(out, src, ls);
                break;
            }
            for (const Landing& l : ls) {
                // The mask sets when a pixel appears, not how opaque it is: higher values come
                // first. At p = 128 the offset is 0, so a mask of 32 shows the full colour and 16
                // shows half; a mask of 0 begins to brighten only after that.
                int v = src.MaskAt(l.sx, l.sy) + p / 4 - 32;
                uint16_t s = src.At(l.sx, l.sy);
                out.At(l.dx, l.dy) = v < 0 ? 0 : v <= 32 ? ScaleBy(L, s, v, v) : s;
            }
            break;
        case 6:
            if (p < 1) {
                Copy(out, src, ls);
                break;
            }
            for (const Landing& l : ls) {
                if (p >= 256) {
                    out.At(l.dx, l.dy) = L.White();
                    continue;
                }
                // The reverse order of mode 5: low mask values whiten first. At p = 64 a mask of 0
                // gives 16, halfway to white, while 32 gives -16 and keeps the source colour.
                int v = p / 4 - src.MaskAt(l.sx, l.sy);
                uint16_t s = src.At(l.sx, l.sy);
                out.At(l.dx, l.dy) = v < 0 ? s : v <= 32 ? TowardWhite(L, s, v) : L.White();
            }
            break;
        case 8:
            if (p < 1)
                break;
            if (p >= 256) {
                MaskedCopy(L, out, src, ls);
                break;
            }
            for (const Landing& l : ls) {
                int m = std::min<int>(src.MaskAt(l.sx, l.sy), 32);
                // Mask and p multiply into one level: m = 16 at p = 128 gives 16 * 16 / 32 = 8, a
                // quarter of the source.
                if (m != 0)
                    out.At(l.dx, l.dy) =
                        Blend(L, out.At(l.dx, l.dy), src.At(l.sx, l.sy), m * (p / 8) / 32);
            }
            break;
        case 9:
            if (p < 1)
                break;
            if (p >= 256) {
                MaskedCopy(L, out, src, ls);
                break;
            }
            for (const Landing& l : ls) {
                // The same ramp as mode 5, but fading from the destination rather than from black.
                // At p = 64 a mask of 32 gives 16, an even mix, and a mask of 16 gives 0, which
                // leaves the pixel alone.
                int v = src.MaskAt(l.sx, l.sy) + p / 4 - 32;
                if (v > 32)
                    out.At(l.dx, l.dy) = src.At(l.sx, l.sy);
                else if (v > 0)
                    out.At(l.dx, l.dy) = Blend(L, out.At(l.dx, l.dy), src.At(l.sx, l.sy), v);
            }
            break;
        default:
            break;
    }
    return out;
}

// ---------------------------------------------------------------------------
// Scaled masked draws (modes 0 and 8), nearest neighbour: destination column
// X of d shows source column s.left + floor(c sw / dw) + floor(i sw / dw),
// where c is how far the clip cuts into d on the left and i counts the
// columns from the clip's edge (rows likewise).

inline Pic StretchMasked(const Layout& L, const Pic& dst, const Pic& src, const Rect& d,
                         const Rect& s, int mode, int p) {
    Pic out = dst;
    if (mode == 8 && p < 1)
        return out;
    // Any mode other than 8 draws at full strength and ignores p.
    const int k = (mode == 8 && p < 256) ? p / 8 : 32;
    const int64_t dw = d.right - d.left, dh = d.bottom - d.top;
    const int64_t sw = s.right - s.left, sh = s.bottom - s.top;
    // Also keeps the divisions below away from zero; inverted rectangles draw nothing rather than
    // mirroring.
    if (dw < 1 || dh < 1 || sw < 1 || sh < 1)
        return out;
    const Rect k2 = {std::max(dst.clip.left, 0), std::max(dst.clip.top, 0),
                     std::min(dst.clip.right, dst.width), std::min(dst.clip.bottom, dst.height)};
    const int64_t x0 = std::max<int64_t>(d.left, k2.left), y0 = std::max<int64_t>(d.top, k2.top);
    for (int64_t Y = y0; Y < std::min<int64_t>(d.bottom, k2.bottom); ++Y) {
        // The cut part and the visible part are floored separately, so clipping can change which
        // source line is shown. With 3 source rows over 5 and 1 row cut, row 2 shows 0 + 0 = 0,
        // where a single floor(2 * 3 / 5) would give 1. The sum still never passes the end of s.
        const int64_t sy = s.top + (y0 - d.top) * sh / dh + (Y - y0) * sh / dh;
        for (int64_t X = x0; X < std::min<int64_t>(d.right, k2.right); ++X) {
            const int64_t sx = s.left + (x0 - d.left) * sw / dw + (X - x0) * sw / dw;
            int m = std::min<int>(src.MaskAt(int32_t(sx), int32_t(sy)), 32);
            if (m == 0)
                continue;
            int level = m * k / 32;
            uint16_t sp = src.At(int32_t(sx), int32_t(sy));
            out.At(int32_t(X), int32_t(Y)) =
                level == 32 ? sp : Blend(L, out.At(int32_t(X), int32_t(Y)), sp, level);
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// Fills (modes 0, 7, 8, 10, 12). rand() is the process generator's next
// number.

template <class Rand>
inline Pic Fill(const Layout& L, const Pic& dst, Rect r, uint32_t colour, int mode, int alpha,
                Rand rand) {
    Pic out = dst;
    const Rect k = {std::max(dst.clip.left, 0), std::max(dst.clip.top, 0),
                    std::min(dst.clip.right, dst.width), std::min(dst.clip.bottom, dst.height)};
    // Rectangles that only touch k's left or top edge pass this test, but the loops below then
    // have nothing to visit.
    if (r.right < k.left || r.bottom < k.top || r.left >= k.right || r.top >= k.bottom)
        return out;
    // The low 16 bits are used as a pixel already in the layout's format, not as 24-bit RGB.
    const uint16_t c = uint16_t(colour);
    const Rgb cc = L.Split(c);
    for (int32_t y = std::max(r.top, k.top); y < std::min(r.bottom, k.bottom); ++y) {
        for (int32_t x = std::max(r.left, k.left); x < std::min(r.right, k.right); ++x) {
            uint16_t& d = out.At(x, y);
            switch (mode) {
                case 0:
                    d = c;
                    break;
                case 7:
                    d = Blend(L, d, c, 16);
                    break;
                case 8:
                    if (alpha >= 256)
                        d = c;
                    else if (alpha >= 1)
                        d = Blend(L, d, c, alpha / 8);
                    break;
                case 10: {
                    if (alpha < 1)
                        break;
                    const int a = alpha < 256 ? alpha / 8 : 32;
                    Rgb dc = L.Split(d);
                    // Adds light and stops at each channel's maximum: 20 + 31 * 16 / 32 = 35 is
                    // held to 31. Without the limit the excess would carry into the next channel
                    // in Join.
                    d = L.Join({std::min(dc.r + cc.r * a / 32, 31),
                                std::min(dc.g + cc.g * a / 32, L.MaxG()),
                                std::min(dc.b + cc.b * a / 32, 31)});
                    break;
                }
                case 12: {
                    if (alpha < 1)
                        break;
                    // One number is taken for each visible pixel, row by row from the left, and
                    // none for clipped pixels or when alpha is below 1. A comparison with the same
                    // generator depends on this order and count.
                    const int n = rand() % 128;
                    // Green gets the doubled value, so it spans its whole range while red and blue
                    // stop at 15: n = 127 gives 15, 63, 15 in 5-6-5. The fill colour plays no
                    // part.
                    d = L.Join({n >> 3, (2 * n) >> L.LossG(), n >> 3});
                    break;
                }
                default:
                    break;
            }
        }
    }
    return out;
}

}  // namespace image_model
