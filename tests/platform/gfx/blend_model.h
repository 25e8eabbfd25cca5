// A reference model of the blend-mode blitters, one pixel and one channel at
// a time, written from the rules rather than from the blitters' code: the
// table formulas evaluated directly, the packed add and subtract rules as
// per-channel sums with their saturation and borrow rules, the tile
// patterns as listed, and the walk of the source written out pixel by
// pixel (scaled columns by the closed form ceil(i x sw / dw) - 1). Only the
// clipping is the device's own (Blt_Clip, Blt_ClipStretch).
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/gfx/blend.h"
#include "platform/gfx/ddraw.h"
#include "platform/io/rect.h"

namespace blend_model {

// A picture: width x height pixels, rows top first.
struct Image {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint16_t> pixels;

    uint16_t& At(int32_t x, int32_t y) { return pixels[size_t(y) * width + x]; }
    uint16_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * width + x]; }
    bool Inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// ---------------------------------------------------------------------------
// Channels

struct Rgb {
    int r, g, b;
};

inline int MaxG(bool is555) {
    return is555 ? 31 : 63;
}

inline Rgb Split(uint32_t p, bool is555) {
    if (is555) {
        return {int(p >> 10) & 31, int(p >> 5) & 31, int(p) & 31};
    }
    return {int(p >> 11) & 31, int(p >> 5) & 63, int(p) & 31};
}

inline uint16_t Join(Rgb c, bool is555) {
    return uint16_t(is555 ? (c.r << 10 | c.g << 5 | c.b) : (c.r << 11 | c.g << 5 | c.b));
}

// Applies f(d, s, max) to each channel of two pixels.
template <class F>
inline uint16_t PerChannel(uint32_t d, uint32_t s, bool is555, F f) {
    Rgb dc = Split(d, is555), sc = Split(s, is555);
    return Join({f(dc.r, sc.r, 31), f(dc.g, sc.g, MaxG(is555)), f(dc.b, sc.b, 31)}, is555);
}

inline int FloorDiv32(int v) {
    int q = v / 32;
    return (v % 32 != 0 && v < 0) ? q - 1 : q;
}

// The MixTable entry: levels 0..31 blend, 32..95 add level - 32.
inline int Mix(int level, int d, int s, int max) {
    if (level == 0) {
        return s == 0 ? 0 : d;
    }
    if (level == 31) {
        return s;
    }
    if (level < 31) {
        int v = d + FloorDiv32(level * (s - d));
        return (s >= 1 && v == 0) ? 1 : v;
    }
    return std::min(max, d + FloorDiv32((level - 32) * s));
}

// The SubTable entry.
inline int SubMix(int level, int d, int s) {
    return std::max(0, d - FloorDiv32(level * s));
}

// The share of the source that the add and subtract rules use: all, half or
// a quarter, without the bits that the masks m, h and q drop.
inline int Share(int c, int strength) {
    return strength == 0 ? (c & ~1) : strength == 1 ? (c & ~3) >> 1 : (c & ~7) >> 2;
}

// Saturating add: per channel min((d without its lowest bit) + t, max - 1).
inline uint16_t SatAdd(uint32_t d, Rgb t, bool is555) {
    Rgb c = Split(d, is555);
    auto add = [](int dc, int tc, int max) { return std::min((dc & ~1) + tc, max - 1); };
    return Join({add(c.r, t.r, 31), add(c.g, t.g, MaxG(is555)), add(c.b, t.b, 31)}, is555);
}

// Saturating subtract: the lowest bits of green and red are set first and
// serve the channel below as its borrow; a channel that falls below 0 is 0,
// except that in 5-6-5 green keeps its lowest bit (what the borrow of blue
// left of it).
inline uint16_t SatSub(uint32_t d, Rgb t, bool is555) {
    Rgb c = Split(d, is555);
    int b = c.b - t.b;
    int borrowB = b < 0;
    b = std::max(b, 0);
    int g = (c.g | 1) - t.g - borrowB;
    int borrowG = g < 0;
    if (g < 0) {
        g = is555 ? 0 : 1 - borrowB;
    }
    int r = std::max((c.r | 1) - t.r - borrowG, 0);
    return Join({r, g, b}, is555);
}

inline Rgb ShareOf(uint32_t s, int strength, bool is555) {
    Rgb c = Split(s, is555);
    return {Share(c.r, strength), Share(c.g, strength), Share(c.b, strength)};
}

// grey(k) = (k OR k << 6 OR k << 11) AND m in 5-6-5, (k OR k << 5 OR k <<
// 10) AND m in 5-5-5.
inline Rgb Grey(int k, bool is555) {
    uint32_t v = is555 ? ((k | k << 5 | k << 10) & 0x7BDE) : ((k | k << 6 | k << 11) & 0xF7DE);
    return Split(v, is555);
}

// ---------------------------------------------------------------------------
// Tile patterns, levels 1 to 14: eight row bytes, the first repeated ninth.

inline uint8_t TileByte(int level, int index) {
    static const uint8_t kRows[14][8] = {
        {0x00, 0x00, 0x00, 0x11, 0x00, 0x00, 0x00, 0x11},
        {0x00, 0x44, 0x00, 0x11, 0x00, 0x44, 0x00, 0x11},
        {0x00, 0x44, 0x00, 0x55, 0x00, 0x44, 0x00, 0x55},
        {0x00, 0x55, 0x00, 0x55, 0x00, 0x55, 0x00, 0x55},
        {0x00, 0x55, 0x22, 0x55, 0x00, 0x55, 0x22, 0x55},
        {0x88, 0x55, 0x22, 0x55, 0x88, 0x55, 0x22, 0x55},
        {0x88, 0x55, 0xAA, 0x55, 0x88, 0x55, 0xAA, 0x55},
        {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},
        {0xAA, 0xDD, 0xAA, 0x7F, 0xAA, 0xDD, 0xAA, 0x7F},
        {0xAA, 0xDD, 0xAA, 0xFF, 0xAA, 0xDD, 0xAA, 0xFF},
        {0xAA, 0xFF, 0xAA, 0xFF, 0xAA, 0xFF, 0xAA, 0xFF},
        {0xAA, 0xFF, 0xBB, 0xFF, 0xAA, 0xFF, 0xBB, 0xFF},
        {0xEE, 0xFF, 0xBB, 0xFF, 0xEE, 0xFF, 0xBB, 0xFF},
        {0xEE, 0xFF, 0xFF, 0xFF, 0xEE, 0xFF, 0xFF, 0xFF},
    };
    return kRows[level - 1][index % 8];
}

// ---------------------------------------------------------------------------
// Draws

// The blitter kinds are the device's own (platform/gfx/blend.h); the model
// knows every kind but the tints.
using Kind = BlendKind;

// One draw of a blitter with its arguments.
struct Draw {
    Kind kind;
    int32_t level;  // the level, or the pixel value of the fills and the shadow
    bool is555;
    uint32_t mode;  // mirror bits
    uint32_t key;
    bool scaled;
    int32_t x, y;  // unscaled destination point
    bool hasDstRect;
    Rect dstRect;  // scaled destination
    bool hasSrcRect;
    Rect srcRect;
    Rect clip;  // ClipRect
};

// What a draw comes to once its level is settled.
enum class Action {
    Nothing,
    Copy,      // a plain copy; the key skips source pixels of 0
    Rule,      // the kind's rule per pixel
    FillRect,  // a colour fill of the destination rectangle
};

struct Plan {
    Action action;
    bool keyed;       // source pixels of 0 leave the destination alone
    uint32_t colour;  // FillRect, and the silhouettes of Bright and Fade
    // The rule of one pixel: d the destination, s the source.
    uint16_t (*rule)(const Draw&, const Plan&, uint16_t d, uint16_t s);
    int level;  // the level the rule reads
};

inline uint16_t RuleFill(const Draw&, const Plan& p, uint16_t, uint16_t) {
    return uint16_t(p.colour);
}
inline uint16_t RuleCopy(const Draw&, const Plan&, uint16_t, uint16_t s) {
    return s;
}
inline uint16_t RuleMix(const Draw& w, const Plan& p, uint16_t d, uint16_t s) {
    return PerChannel(d, s, w.is555,
                      [&](int dc, int sc, int max) { return Mix(p.level, dc, sc, max); });
}
inline uint16_t RuleSubMix(const Draw& w, const Plan& p, uint16_t d, uint16_t s) {
    return PerChannel(d, s, w.is555, [&](int dc, int sc, int) { return SubMix(p.level, dc, sc); });
}
inline uint16_t RuleHalf(const Draw& w, const Plan&, uint16_t d, uint16_t s) {
    return PerChannel(d, s, w.is555, [](int dc, int sc, int) { return (dc >> 1) + (sc >> 1); });
}
inline uint16_t RuleFillHalf(const Draw& w, const Plan& p, uint16_t d, uint16_t) {
    return RuleHalf(w, p, d, uint16_t(p.colour));
}
inline uint16_t RuleAdd(const Draw& w, const Plan& p, uint16_t d, uint16_t s) {
    return SatAdd(d, ShareOf(s, p.level, w.is555), w.is555);
}
inline uint16_t RuleSub(const Draw& w, const Plan& p, uint16_t d, uint16_t s) {
    return SatSub(d, ShareOf(s, p.level, w.is555), w.is555);
}
inline uint16_t RuleSubLut(const Draw& w, const Plan& p, uint16_t d, uint16_t) {
    return PerChannel(d, p.colour, w.is555, [](int dc, int pc, int) { return SubMix(31, dc, pc); });
}
inline uint16_t RuleDarken(const Draw& w, const Plan& p, uint16_t, uint16_t s) {
    return PerChannel(0, s, w.is555, [&](int, int sc, int) { return FloorDiv32(sc * p.level); });
}
inline uint16_t RuleBrightDown(const Draw& w, const Plan& p, uint16_t, uint16_t s) {
    return PerChannel(0, s, w.is555,
                      [&](int, int sc, int max) { return Mix(p.level, 0, sc, max); });
}
inline uint16_t RuleBrightUp(const Draw& w, const Plan& p, uint16_t, uint16_t s) {
    return PerChannel(0, s, w.is555,
                      [&](int, int sc, int max) { return Mix(62 - p.level, max, sc, max); });
}
inline uint16_t RuleFadeDown(const Draw& w, const Plan& p, uint16_t, uint16_t s) {
    return SatSub(s, Grey(31 - p.level, w.is555), w.is555);
}
inline uint16_t RuleFadeUp(const Draw& w, const Plan& p, uint16_t, uint16_t s) {
    return SatAdd(s, Grey(std::min(p.level, 62) - 31, w.is555), w.is555);
}

// Settles the level of a draw as the blitters' level rules say.
inline Plan PlanOf(const Draw& w) {
    const bool key = w.key != 0;
    const int L = w.level;
    auto rule = [&](decltype(Plan::rule) f, int level, bool keyed) {
        return Plan{Action::Rule, keyed, 0, f, level};
    };
    auto black_or_white = [&](uint32_t colour) {
        return key ? Plan{Action::Rule, true, colour, RuleFill, 0}
                   : Plan{Action::FillRect, false, colour, nullptr, 0};
    };
    const Plan nothing = {Action::Nothing, false, 0, nullptr, 0};
    const Plan copy = {Action::Copy, key, 0, nullptr, 0};
    switch (w.kind) {
        case BLENDKIND_TILE:
            return L <= 0 ? nothing : L > 14 ? copy : rule(RuleCopy, L, key);
        case BLENDKIND_ALPHA:
            return L <= 0 ? nothing : L >= 31 ? copy : rule(RuleMix, L, key);
        case BLENDKIND_ALPHA_ADD:
            return L <= 0 ? nothing : rule(RuleMix, std::min(L, 63) + 32, key);
        case BLENDKIND_ALPHA_SUB:
            return rule(RuleSubMix, std::clamp(L, 0, 63), key);
        case BLENDKIND_HALF:
            return rule(RuleHalf, 0, key);
        case BLENDKIND_ADD:
            return rule(RuleAdd, 0, key);
        case BLENDKIND_ADD50:
            return rule(RuleAdd, 1, key);
        case BLENDKIND_ADD25:
            return rule(RuleAdd, 2, key);
        case BLENDKIND_SUB:
            return rule(RuleSub, 0, key);
        case BLENDKIND_SUB50:
            return rule(RuleSub, 1, key);
        case BLENDKIND_SUB25:
            return rule(RuleSub, 2, key);
        case BLENDKIND_FILL:
            return {Action::Rule, true, uint32_t(L) & 0xFFFF, RuleFill, 0};
        case BLENDKIND_FILL_HALF:
            return {Action::Rule, true, uint32_t(L) & 0xFFFF, RuleFillHalf, 0};
        case BLENDKIND_SHADOW:
            return {Action::Rule, true, uint32_t(L) & 0xFFFF, RuleSubLut, 0};
        case BLENDKIND_DARKEN:
            return rule(RuleDarken, std::clamp(L, 0, 31), w.scaled ? false : key);
        case BLENDKIND_BRIGHT:
            if (L == 31) {
                return copy;
            }
            if (L <= 0 || L >= 62) {
                return black_or_white(L <= 0 ? 0 : 0xFFFF);
            }
            return rule(L < 31 ? RuleBrightDown : RuleBrightUp, L, key);
        case BLENDKIND_FADE:
            if (L == 31) {
                return copy;
            }
            if (L <= 0 || (w.scaled && L >= 62)) {
                return black_or_white(L <= 0 ? 0 : 0xFFFF);
            }
            return rule(L < 31 ? RuleFadeDown : RuleFadeUp, L, key);
        case BLENDKIND_NORMAL:
        case BLENDKIND_MIRROR:
            return copy;
        case BLENDKIND_NOKEY:
            return {Action::Copy, false, 0, nullptr, 0};
        default:  // the tints
            break;
    }
    return nothing;
}

inline SurfaceDesc DescOf(const Image& dst) {
    SurfaceDesc desc = {};
    desc.width = dst.width;
    desc.height = dst.height;
    return desc;
}

// The clipped destination point and size of a draw.
struct Area {
    int32_t x, y, width, height;
};

// One source pixel landing on one destination pixel, with the walk counters
// of the tile patterns (r: rows from the height down, c: pixels from the
// width down, in the order the source is walked).
struct Landing {
    int32_t sx, sy, dx, dy, r, c;
};

// The pixels an unscaled blit of source rectangle s to (x, y) touches after
// clipping against clip; mirrored, each row is written from its right end
// and the rows from the bottom. The clipped point and size go to area.
inline std::vector<Landing> WalkUnscaled(const Image& dst, Rect s, int32_t x, int32_t y,
                                         const Rect* clip, uint32_t mode, Area* area) {
    SurfaceDesc desc = DescOf(dst);
    std::vector<Landing> out;
    if (!Blt_Clip(&desc, clip, &x, &y, &s, mode)) {
        return out;
    }
    int32_t w = s.right - s.left, h = s.bottom - s.top;
    *area = {x, y, w, h};
    for (int32_t k = 0; k < h; ++k) {
        for (int32_t i = 0; i < w; ++i) {
            out.push_back({s.left + i, s.top + k, (mode & 1) ? x + w - 1 - i : x + i,
                           (mode & 2) ? y + h - 1 - k : y + k, h - k, w - i});
        }
    }
    return out;
}

// Destination column (or row) i of a scaled blit shows source column 0 for
// i = 0 and ceil(i x sw / dw) - 1 after.
inline int32_t ScaledIndex(int32_t i, int32_t sw, int32_t dw) {
    return i == 0 ? 0 : int32_t((int64_t(i) * sw + dw - 1) / dw) - 1;
}

inline std::vector<Landing> WalkScaled(const Image& dst, Rect s, Rect d, const Rect* clip,
                                       uint32_t mode, Area* area) {
    SurfaceDesc desc = DescOf(dst);
    std::vector<Landing> out;
    if (!Blt_ClipStretch(&desc, clip, &d, &s, mode)) {
        return out;
    }
    int32_t dw = d.right - d.left, dh = d.bottom - d.top;
    int32_t sw = s.right - s.left, sh = s.bottom - s.top;
    *area = {d.left, d.top, dw, dh};
    for (int32_t k = 0; k < dh; ++k) {
        for (int32_t i = 0; i < dw; ++i) {
            out.push_back({s.left + ScaledIndex(i, sw, dw), s.top + ScaledIndex(k, sh, dh),
                           (mode & 1) ? d.left + dw - 1 - i : d.left + i,
                           (mode & 2) ? d.top + dh - 1 - k : d.top + k, dh - k, dw - i});
        }
    }
    return out;
}

// Draws the landings of src onto out with the plan's rule (or a plain
// copy). area is the clipped draw, for the tile pattern's row offset.
inline void Apply(Image& out, const Image& src, const std::vector<Landing>& walk, const Draw& w,
                  const Plan& p, const Area& area) {
    int offset = 0;
    if (w.kind == BLENDKIND_TILE && p.level == 7 && !w.scaled &&
        ((area.height + area.width + area.x + area.y) & 1)) {
        offset = 1;
    }
    for (const Landing& l : walk) {
        uint16_t s = src.At(l.sx, l.sy);
        if (p.keyed && s == 0) {
            continue;
        }
        uint16_t& d = out.At(l.dx, l.dy);
        if (p.action == Action::Copy) {
            d = s;
            continue;
        }
        if (w.kind == BLENDKIND_TILE) {
            uint8_t bits = TileByte(p.level, (l.r & 7) + offset);
            if (!((bits >> (l.c & 7)) & 1)) {
                continue;
            }
        }
        d = p.rule(w, p, d, s);
    }
}

inline void FillRect(Image& out, Rect r, uint32_t colour) {
    for (int32_t y = std::max(r.top, 0); y < std::min(r.bottom, out.height); ++y) {
        for (int32_t x = std::max(r.left, 0); x < std::min(r.right, out.width); ++x) {
            out.At(x, y) = uint16_t(colour);
        }
    }
}

// The destination after the draw.
inline Image Expect(const Image& dst, const Image& src, const Draw& w) {
    Image out = dst;
    Rect s = w.hasSrcRect ? w.srcRect : Rect{0, 0, src.width, src.height};
    if (s.left < 0 || s.top < 0 || s.right > src.width || s.bottom > src.height ||
        s.left >= s.right || s.top >= s.bottom) {
        return out;  // refused
    }
    Rect d = w.hasDstRect ? w.dstRect : Rect{0, 0, dst.width, dst.height};
    Plan p = PlanOf(w);
    Area area = {};
    if (w.kind == BLENDKIND_DARKEN) {
        // The darken clips against the destination alone and never
        // mirrors; scaled, the darkened rectangle is stretched unkeyed.
        Image dark{s.right - s.left, s.bottom - s.top, {}};
        dark.pixels.assign(size_t(dark.width) * dark.height, 0);
        for (int32_t y = 0; y < dark.height; ++y) {
            for (int32_t x = 0; x < dark.width; ++x) {
                dark.At(x, y) = p.rule(w, p, 0, src.At(s.left + x, s.top + y));
            }
        }
        if (!w.scaled) {
            for (int32_t y = 0; y < dark.height; ++y) {
                for (int32_t x = 0; x < dark.width; ++x) {
                    if ((p.keyed && src.At(s.left + x, s.top + y) == 0) ||
                        !out.Inside(w.x + x, w.y + y)) {
                        continue;
                    }
                    out.At(w.x + x, w.y + y) = dark.At(x, y);
                }
            }
            return out;
        }
        Plan copy = {Action::Copy, false, 0, nullptr, 0};
        Rect whole = {0, 0, dark.width, dark.height};
        Apply(out, dark, WalkScaled(dst, whole, d, &w.clip, w.mode, &area), w, copy, area);
        return out;
    }
    switch (p.action) {
        case Action::Nothing:
            break;
        case Action::FillRect:
            if (w.scaled) {
                FillRect(out, d, p.colour);
            } else {
                FillRect(out, {w.x, w.y, w.x + (s.right - s.left), w.y + (s.bottom - s.top)},
                         p.colour);
            }
            break;
        case Action::Copy:
        case Action::Rule: {
            // The copy without key is never mirrored unscaled.
            const uint32_t mode = (w.kind == BLENDKIND_NOKEY && !w.scaled) ? 0 : w.mode;
            auto walk = w.scaled ? WalkScaled(dst, s, d, &w.clip, mode, &area)
                                 : WalkUnscaled(dst, s, w.x, w.y, &w.clip, mode, &area);
            Apply(out, src, walk, w, p, area);
            break;
        }
    }
    return out;
}

}  // namespace blend_model
