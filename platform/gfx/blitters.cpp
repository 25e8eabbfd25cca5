// The software frames (clip, lock, walk the source) and the row operations
// of every blend rule.
//
// The row operations work on eight pixels at a time in 16-bit lanes (the
// compiler's generic vectors, which become SSE2 or NEON instructions); the
// packed rules use the masks and guard bits of the layout, the per-channel
// rules compute the blend tables' formulas directly, which gives the same
// values as the tables without a look-up per channel.
#include "platform/gfx/blitters.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

#include "platform/gfx/blitrows.h"
#include "platform/gfx/ddraw.h"
#include "platform/gfx/scratch.h"

namespace {

// ---------------------------------------------------------------------------
// Eight pixels in 16-bit lanes.

typedef uint16_t V __attribute__((vector_size(16)));
typedef int16_t SV __attribute__((vector_size(16)));
constexpr int32_t kLanes = 8;

inline V Load(const uint16_t* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void Store(uint16_t* p, V v) {
    std::memcpy(p, &v, sizeof v);
}
inline V Splat(uint32_t x) {
    return V{} + static_cast<uint16_t>(x);
}
inline SV SplatS(int32_t x) {
    return SV{} + static_cast<int16_t>(x);
}
// Lanes of a where mask is set, of b elsewhere.
inline V Select(V mask, V a, V b) {
    return (a & mask) | (b & ~mask);
}

// Runs f(d, s) over count pixels, eight at a time; the last few go through
// a zero-padded block. Keyed: where the source pixel is 0 the destination
// keeps its value.
template <bool Keyed, class F>
inline void Blocks(uint16_t* dst, const uint16_t* src, int32_t count, F f) {
    int32_t i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        V s = Load(src + i);
        V d = Load(dst + i);
        V r = f(d, s);
        if constexpr (Keyed) {
            r = Select(V(s == 0), d, r);
        }
        Store(dst + i, r);
    }
    if (i < count) {
        uint16_t dt[kLanes] = {};
        uint16_t st[kLanes] = {};
        size_t bytes = static_cast<size_t>(count - i) * 2;
        std::memcpy(dt, dst + i, bytes);
        std::memcpy(st, src + i, bytes);
        V s = Load(st);
        V d = Load(dt);
        V r = f(d, s);
        if constexpr (Keyed) {
            r = Select(V(s == 0), d, r);
        }
        Store(dt, r);
        std::memcpy(dst + i, dt, bytes);
    }
}

// ---------------------------------------------------------------------------
// Layouts.

template <bool Is555>
struct Layout;
template <>
struct Layout<false> {
    static constexpr uint16_t m = 0xF7DE;  // every channel without its lowest bit
    static constexpr uint16_t h = 0xE79C;  // without its two lowest bits
    static constexpr uint16_t q = 0xC718;  // without its three lowest bits
    // The guard bits above blue and green; the one above red is bit 16,
    // which 16-bit lanes lack: its carry and borrow are found by comparing.
    static constexpr uint16_t g = 0x0820;
    static constexpr int shiftR = 11;
    static constexpr int maxG = 63;
};
template <>
struct Layout<true> {
    static constexpr uint16_t m = 0x7BDE;
    static constexpr uint16_t h = 0x739C;
    static constexpr uint16_t q = 0x6318;
    static constexpr uint16_t g = 0x8420;
    static constexpr int shiftR = 10;
    static constexpr int maxG = 31;
};

// Saturating add of t to a = d AND m (both without their channels' lowest
// bits): a channel that carries into its guard bit becomes all ones before
// the mask takes its lowest bit again, so it ends at max - 1.
template <bool Is555>
inline V SatAdd(V a, V t) {
    using L = Layout<Is555>;
    V u = a + t;
    V c = u & L::g;
    V fill = c - (c >> 5);
    if constexpr (!Is555) {
        fill |= V(u < a) & 0xF800;  // red carried out of the word
    }
    return (u | fill) & L::m;
}

// Saturating subtract of t from d: the guard bits (the lowest bits of green
// and red, and the bit above red) are set first; a channel that borrows
// from its guard is cleared. Guards that were not borrowed from stay set in
// the lowest bits of green and red; the one above red is not part of the
// pixel.
template <bool Is555>
inline V SatSub(V d, V t) {
    using L = Layout<Is555>;
    V w = d | L::g;
    V u = w - t;
    V b = ~u & L::g;
    V clear = b - (b >> 5);
    if constexpr (!Is555) {
        clear |= V(w < t) & 0xF800;  // red borrowed from beyond the word
    } else {
        clear |= 0x8000;
    }
    return u & ~clear;
}

struct Channels {
    SV r, g, b;
};
template <bool Is555>
inline Channels Split(V p) {
    using L = Layout<Is555>;
    V r = Is555 ? V((p >> L::shiftR) & 31) : V(p >> L::shiftR);
    return {SV(r), SV((p >> 5) & L::maxG), SV(p & 31)};
}
template <bool Is555>
inline V Join(SV r, SV g, SV b) {
    using L = Layout<Is555>;
    return V(b) | (V(g) << 5) | (V(r) << L::shiftR);
}

inline SV Max(SV a, SV b) {
    return a > b ? a : b;
}
inline SV Min(SV a, SV b) {
    return a < b ? a : b;
}

// Blend levels 1..30: d + floor(k x (s - d) / 32), at least 1 where s is
// (the blend is never below min(s, 1)).
inline SV BlendCh(SV d, SV s, SV k) {
    SV r = d + (((s - d) * k) >> 5);
    return Max(r, Min(s, SplatS(1)));
}
// Additive levels: min(max, d + floor(a x s / 32)).
inline SV AddCh(SV d, SV s, SV a, SV max) {
    return Min(d + ((s * a) >> 5), max);
}
// Subtractive levels: max(0, d - floor(a x s / 32)).
inline SV SubCh(SV d, SV s, SV a) {
    return Max(d - ((s * a) >> 5), SV{});
}

// Grey k packed without the channels' lowest bits: k in blue and red, k
// scaled to the channel in green.
template <bool Is555>
inline uint16_t Grey(uint32_t k) {
    using L = Layout<Is555>;
    uint32_t v = Is555 ? (k | k << 5 | k << 10) : (k | k << 6 | k << 11);
    return static_cast<uint16_t>(v & L::m);
}

// ---------------------------------------------------------------------------
// Rules: each maps (d, s) of eight pixels to the result.

template <bool Is555>
struct CopyRule {
    explicit CopyRule(const BltOp&) {}
    V operator()(V, V s) const { return s; }
};

// Blend level 0: d, but 0 where the source channel is 0.
template <bool Is555>
struct Mix0Rule {
    explicit Mix0Rule(const BltOp&) {}
    V operator()(V d, V s) const {
        Channels dc = Split<Is555>(d), sc = Split<Is555>(s);
        return Join<Is555>(dc.r & SV(sc.r != 0), dc.g & SV(sc.g != 0), dc.b & SV(sc.b != 0));
    }
};

// Blend level 31: the source's channels.
template <bool Is555>
struct Mix31Rule {
    explicit Mix31Rule(const BltOp&) {}
    V operator()(V, V s) const {
        Channels sc = Split<Is555>(s);
        return Join<Is555>(sc.r, sc.g, sc.b);
    }
};

template <bool Is555>
struct MixBlendRule {
    SV k;
    explicit MixBlendRule(const BltOp& op) : k(SplatS(int32_t(op.param))) {}
    V operator()(V d, V s) const {
        Channels dc = Split<Is555>(d), sc = Split<Is555>(s);
        return Join<Is555>(BlendCh(dc.r, sc.r, k), BlendCh(dc.g, sc.g, k), BlendCh(dc.b, sc.b, k));
    }
};

template <bool Is555>
struct MixAddRule {
    SV a, max5, maxG;
    explicit MixAddRule(const BltOp& op)
        : a(SplatS(int32_t(op.param) - 32)), max5(SplatS(31)), maxG(SplatS(Layout<Is555>::maxG)) {}
    V operator()(V d, V s) const {
        Channels dc = Split<Is555>(d), sc = Split<Is555>(s);
        return Join<Is555>(AddCh(dc.r, sc.r, a, max5), AddCh(dc.g, sc.g, a, maxG),
                           AddCh(dc.b, sc.b, a, max5));
    }
};

template <bool Is555>
struct SubMixRule {
    SV a;
    explicit SubMixRule(const BltOp& op) : a(SplatS(int32_t(op.param))) {}
    V operator()(V d, V s) const {
        Channels dc = Split<Is555>(d), sc = Split<Is555>(s);
        return Join<Is555>(SubCh(dc.r, sc.r, a), SubCh(dc.g, sc.g, a), SubCh(dc.b, sc.b, a));
    }
};

template <bool Is555>
struct HalfRule {
    explicit HalfRule(const BltOp&) {}
    // (d AND m) + (s AND m) can carry out of 16 bits; halving each first is
    // the same, since both have their channels' lowest bits clear.
    V operator()(V d, V s) const {
        constexpr uint16_t m = Layout<Is555>::m;
        return ((d & m) >> 1) + ((s & m) >> 1);
    }
};

// The three source strengths of the additive and subtractive rules.
template <bool Is555, int Strength>
inline V Share(V s) {
    using L = Layout<Is555>;
    if constexpr (Strength == 0) {
        return s & L::m;
    } else if constexpr (Strength == 1) {
        return (s & L::h) >> 1;
    } else {
        return (s & L::q) >> 2;
    }
}

template <int Strength>
struct AddRuleOf {
    template <bool Is555>
    struct Rule {
        explicit Rule(const BltOp&) {}
        V operator()(V d, V s) const {
            return SatAdd<Is555>(d & Layout<Is555>::m, Share<Is555, Strength>(s));
        }
    };
};
template <int Strength>
struct SubRuleOf {
    template <bool Is555>
    struct Rule {
        explicit Rule(const BltOp&) {}
        V operator()(V d, V s) const { return SatSub<Is555>(d, Share<Is555, Strength>(s)); }
    };
};

template <bool Is555>
struct FillRule {
    V p;
    explicit FillRule(const BltOp& op) : p(Splat(op.param)) {}
    V operator()(V, V) const { return p; }
};

template <bool Is555>
struct FillHalfRule {
    V half;
    explicit FillHalfRule(const BltOp& op) : half(Splat((op.param & Layout<Is555>::m) >> 1)) {}
    V operator()(V d, V) const { return ((d & Layout<Is555>::m) >> 1) + half; }
};

template <bool Is555>
struct SubLutRule {
    SV pr, pg, pb, a;
    explicit SubLutRule(const BltOp& op) : a(SplatS(31)) {
        Channels pc = Split<Is555>(Splat(op.param));
        pr = pc.r;
        pg = pc.g;
        pb = pc.b;
    }
    V operator()(V d, V) const {
        Channels dc = Split<Is555>(d);
        return Join<Is555>(SubCh(dc.r, pr, a), SubCh(dc.g, pg, a), SubCh(dc.b, pb, a));
    }
};

template <bool Is555>
struct DarkenRule {
    SV level;
    explicit DarkenRule(const BltOp& op) : level(SplatS(int32_t(op.param))) {}
    V operator()(V, V s) const {
        Channels sc = Split<Is555>(s);
        return Join<Is555>((sc.r * level) >> 5, (sc.g * level) >> 5, (sc.b * level) >> 5);
    }
};

// Blend of the source toward black (d = 0) or white (d = max) at a level.
template <bool Up>
struct BrightRuleOf {
    template <bool Is555>
    struct Rule {
        SV k, d5, dG;
        explicit Rule(const BltOp& op)
            : k(SplatS(int32_t(op.param))),
              d5(SplatS(Up ? 31 : 0)),
              dG(SplatS(Up ? Layout<Is555>::maxG : 0)) {}
        V operator()(V, V s) const {
            Channels sc = Split<Is555>(s);
            return Join<Is555>(BlendCh(d5, sc.r, k), BlendCh(dG, sc.g, k), BlendCh(d5, sc.b, k));
        }
    };
};

template <bool Is555>
struct FadeDownRule {
    V grey;
    explicit FadeDownRule(const BltOp& op) : grey(Splat(Grey<Is555>(op.param))) {}
    V operator()(V, V s) const { return SatSub<Is555>(s, grey); }
};
template <bool Is555>
struct FadeUpRule {
    V grey;
    explicit FadeUpRule(const BltOp& op) : grey(Splat(Grey<Is555>(op.param))) {}
    V operator()(V, V s) const { return SatAdd<Is555>(s & Layout<Is555>::m, grey); }
};

// ---------------------------------------------------------------------------
// Row operations from the rules.

template <template <bool> class Rule, bool Is555, bool Keyed>
void RuleRow(const BltRow& row, const BltOp& op) {
    const Rule<Is555> rule(op);
    Blocks<Keyed>(row.dst, row.src, row.count, [&rule](V d, V s) { return rule(d, s); });
}

// The tile pattern lights the pixel whose column counter c has bit (c AND
// 7) set in the row byte (r AND 7) + o; o is 1 for level 7 of an unscaled
// blit whose clipped height, width and destination point add up to an odd
// number. The counter moves by one a pixel, so the lit lanes are the same
// for every block of eight.
template <bool Is555, bool Keyed>
void TileRow(const BltRow& row, const BltOp& op) {
    const BltArea& a = *row.area;
    int32_t o = (!a.scaled && op.level == 7 && ((a.height + a.width + a.x + a.y) & 1)) ? 1 : 0;
    uint32_t bits = op.pattern[(row.rowCounter & 7) + o];
    V lit = {};
    for (int32_t lane = 0; lane < kLanes; ++lane) {
        int32_t c = row.firstCounter + lane * row.counterStep;
        lit[lane] = ((bits >> (c & 7)) & 1) ? 0xFFFF : 0;
    }
    Blocks<false>(row.dst, row.src, row.count, [lit](V d, V s) {
        V take = lit;
        if constexpr (Keyed) {
            take &= ~V(s == 0);
        }
        return Select(take, s, d);
    });
}

template <template <bool> class Rule>
constexpr BltOp OpOf() {
    BltOp op = {};
    op.rows[0][0] = &RuleRow<Rule, false, false>;
    op.rows[0][1] = &RuleRow<Rule, false, true>;
    op.rows[1][0] = &RuleRow<Rule, true, false>;
    op.rows[1][1] = &RuleRow<Rule, true, true>;
    return op;
}

// ---------------------------------------------------------------------------
// Scratch space of the frames (platform/gfx/scratch.h).

template <class T>
using Scratch = BltScratch<T>;

Scratch<uint16_t> RowScratch;    // one source row in destination order
Scratch<uint16_t> CopyScratch;   // the source rectangle of a blit within one surface
Scratch<uint32_t> StepScratch;   // the column steps of a scaled blit
Scratch<int32_t> ColumnScratch;  // the source column of each destination column
BltGather FrameGather;           // the plan of the scaled frame's columns

// Both surfaces locked for the length of a blit. Locking does not change
// the source's pixels, so a const source is locked through a cast.
class LockPair {
public:
    LockPair(Surface* dst, const Surface* src) : dst_(dst), src_(const_cast<Surface*>(src)) {
        if (!Surf_Lock(dst_, &dstDesc)) {
            return;
        }
        if (!Surf_Lock(src_, &srcDesc)) {
            Surf_Unlock(dst_);
            return;
        }
        ok = true;
    }
    ~LockPair() {
        if (ok) {
            Surf_Unlock(src_);
            Surf_Unlock(dst_);
        }
    }
    LockPair(const LockPair&) = delete;
    LockPair& operator=(const LockPair&) = delete;

    bool ok = false;
    SurfaceDesc dstDesc = {};
    SurfaceDesc srcDesc = {};

private:
    Surface* dst_;
    Surface* src_;
};

// Where the source rows of a blit are read: the source surface, or a copy
// of the source rectangle when source and destination are one surface (so
// that the blit comes out as if the source were read whole first).
struct SourceRows {
    const uint16_t* base = nullptr;
    ptrdiff_t pitch = 0;  // pixels
    int32_t left = 0, top = 0;

    const uint16_t* Row(int32_t y) const { return base + (top + y) * pitch + left; }
};

bool SetUpSource(SourceRows* rows, const SurfaceDesc& desc, const Rect& r, bool sameSurface) {
    int32_t w = r.right - r.left;
    int32_t h = r.bottom - r.top;
    ptrdiff_t pitch = desc.pitch / 2;
    if (!sameSurface) {
        *rows = {desc.pixels, pitch, r.left, r.top};
        return true;
    }
    uint16_t* copy = CopyScratch.Get(static_cast<size_t>(w) * static_cast<size_t>(h));
    if (!copy) {
        return false;
    }
    for (int32_t y = 0; y < h; ++y) {
        std::memcpy(copy + static_cast<size_t>(y) * w, desc.pixels + (r.top + y) * pitch + r.left,
                    static_cast<size_t>(w) * 2);
    }
    *rows = {copy, w, 0, 0};
    return true;
}

inline uint16_t* DestRow(const SurfaceDesc& desc, int32_t y) {
    return desc.pixels + static_cast<ptrdiff_t>(y) * (desc.pitch / 2);
}

inline bool Is555(const SurfaceDesc& desc) {
    return (desc.maskG & 0x400) == 0;
}

}  // namespace

bool Blt_SourceRect(const Surface* src, const Rect* given, Rect* out) {
    if (!src) {
        return false;
    }
    if (!given) {
        *out = {0, 0, src->width, src->height};
        return true;
    }
    if (given->left < 0 || given->top < 0 || given->right > src->width ||
        given->bottom > src->height || given->left >= given->right || given->top >= given->bottom) {
        return false;
    }
    *out = *given;
    return true;
}

// ---------------------------------------------------------------------------
// Operations

BltOp Blt_MakeOp(BltRule rule, uint32_t key, uint32_t param) {
    // Levels beyond a rule's table are its last level.
    static constexpr uint32_t kLastLevel[] = {
        0xFFFF, 95, 63, 0, 0, 0, 0, 0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF, 31, 31, 31, 31, 31, 0xFFFF,
    };
    static_assert(sizeof(kLastLevel) / sizeof(kLastLevel[0]) == BLTRULE_TILE + 1);
    BltOp op = {};
    if (rule < BLTRULE_COPY || rule > BLTRULE_TILE) {
        return op;
    }
    param = std::min(param, kLastLevel[rule]);
    switch (rule) {
        case BLTRULE_COPY:
            op = OpOf<CopyRule>();
            break;
        case BLTRULE_MIX:
            if (param == 0) {
                op = OpOf<Mix0Rule>();
            } else if (param < 31) {
                op = OpOf<MixBlendRule>();
            } else if (param == 31) {
                op = OpOf<Mix31Rule>();
            } else {
                op = OpOf<MixAddRule>();
            }
            break;
        case BLTRULE_SUBMIX:
            op = OpOf<SubMixRule>();
            break;
        case BLTRULE_HALF:
            op = OpOf<HalfRule>();
            break;
        case BLTRULE_ADD:
            op = OpOf<AddRuleOf<0>::Rule>();
            break;
        case BLTRULE_ADD50:
            op = OpOf<AddRuleOf<1>::Rule>();
            break;
        case BLTRULE_ADD25:
            op = OpOf<AddRuleOf<2>::Rule>();
            break;
        case BLTRULE_SUB:
            op = OpOf<SubRuleOf<0>::Rule>();
            break;
        case BLTRULE_SUB50:
            op = OpOf<SubRuleOf<1>::Rule>();
            break;
        case BLTRULE_SUB25:
            op = OpOf<SubRuleOf<2>::Rule>();
            break;
        case BLTRULE_FILL:
            op = OpOf<FillRule>();
            break;
        case BLTRULE_FILLHALF:
            op = OpOf<FillHalfRule>();
            break;
        case BLTRULE_SUBLUT:
            op = OpOf<SubLutRule>();
            break;
        case BLTRULE_DARKEN:
            op = OpOf<DarkenRule>();
            break;
        case BLTRULE_BRIGHTDOWN:
            op = OpOf<BrightRuleOf<false>::Rule>();
            break;
        case BLTRULE_BRIGHTUP:
            op = OpOf<BrightRuleOf<true>::Rule>();
            break;
        case BLTRULE_FADEDOWN:
            op = OpOf<FadeDownRule>();
            break;
        case BLTRULE_FADEUP:
            op = OpOf<FadeUpRule>();
            break;
        case BLTRULE_TILE:
            op.rows[0][0] = &TileRow<false, false>;
            op.rows[0][1] = &TileRow<false, true>;
            op.rows[1][0] = &TileRow<true, false>;
            op.rows[1][1] = &TileRow<true, true>;
            if (param >= 1 && param <= uint32_t(TILE_LEVELS)) {
                op.pattern = TilePatterns + (param - 1) * TILE_STRIDE;
                op.level = int32_t(param);
            } else {
                op = {};  // no pattern for this level: nothing to draw
            }
            break;
    }
    op.keyed = key != 0;
    op.param = param;
    return op;
}

// ---------------------------------------------------------------------------
// Frames

int Blt_FrameUnscaled(Surface* dst, int32_t x, int32_t y, const Surface* src, const Rect* srcRect,
                      const Rect* clip, BlendMode mode, const BltOp& op) {
    if (!dst || !src || !op.rows[0][0]) {
        return 0;
    }
    Rect r;
    if (!Blt_SourceRect(src, srcRect, &r)) {
        return 0;
    }
    SurfaceDesc desc;
    if (!Surf_GetDesc(dst, &desc) || !Blt_Clip(&desc, clip, &x, &y, &r, mode)) {
        return 0;
    }
    LockPair lock(dst, src);
    if (!lock.ok) {
        return 0;
    }
    SourceRows rows;
    if (!SetUpSource(&rows, lock.srcDesc, r, src == dst)) {
        return 0;
    }
    const int32_t w = r.right - r.left;
    const int32_t h = r.bottom - r.top;
    const bool lr = (mode & BLEND_MIRROR_LR) != 0;
    const bool ud = (mode & BLEND_MIRROR_UD) != 0;
    uint16_t* reversed = nullptr;
    if (lr && !(reversed = RowScratch.Get(static_cast<size_t>(w)))) {
        return 0;
    }
    const BltRowFn fn = op.rows[Is555(lock.dstDesc)][op.keyed];
    const BltArea area = {x, y, w, h, false};
    BltRow row = {};
    row.count = w;
    row.area = &area;
    // The source is walked forward; mirrored, its first pixel lands last.
    row.firstCounter = lr ? 1 : w;
    row.counterStep = lr ? 1 : -1;
    for (int32_t k = 0; k < h; ++k) {
        const uint16_t* in = rows.Row(k);
        if (lr) {
            for (int32_t j = 0; j < w; ++j) {
                reversed[j] = in[w - 1 - j];
            }
            in = reversed;
        }
        row.dst = DestRow(lock.dstDesc, ud ? y + h - 1 - k : y + k) + x;
        row.src = in;
        row.rowCounter = h - k;
        fn(row, op);
    }
    return 1;
}

int Blt_FrameScaled(Surface* dst, Rect* dstRect, const Surface* src, const Rect* srcRect,
                    BlendMode mode, const BltOp& op) {
    if (!dst || !src || !op.rows[0][0]) {
        return 0;
    }
    Rect r;
    if (!Blt_SourceRect(src, srcRect, &r)) {
        return 0;
    }
    // The clip works on a copy, and the caller's dstRect takes the cut
    // rectangle only when something is left to draw. When the clip fails
    // (also after its horizontal cut has been made, on the vertical one)
    // dstRect keeps what the caller passed: nothing is drawn then, and no
    // caller reads the rectangle after a result of 0.
    Rect d = dstRect ? *dstRect : Rect{0, 0, dst->width, dst->height};
    SurfaceDesc desc;
    if (!Surf_GetDesc(dst, &desc) || !Blt_ClipStretch(&desc, &ClipRect, &d, &r, mode)) {
        return 0;
    }
    if (dstRect) {
        *dstRect = d;
    }
    LockPair lock(dst, src);
    if (!lock.ok) {
        return 0;
    }
    SourceRows rows;
    if (!SetUpSource(&rows, lock.srcDesc, r, src == dst)) {
        return 0;
    }
    const int32_t dw = d.right - d.left;
    const int32_t dh = d.bottom - d.top;
    const int32_t sw = r.right - r.left;
    const int32_t sh = r.bottom - r.top;
    const bool lr = (mode & BLEND_MIRROR_LR) != 0;
    const bool ud = (mode & BLEND_MIRROR_UD) != 0;
    uint32_t* steps = StepScratch.Get(static_cast<size_t>(dw));
    int32_t* columns = ColumnScratch.Get(static_cast<size_t>(dw));
    uint16_t* line = RowScratch.Get(static_cast<size_t>(dw));
    if (!steps || !columns || !line) {
        return 0;
    }
    // The source column of each destination column, walking the source
    // forward; mirrored, the walk is written from the right end.
    Blt_MakeSteps(steps, dw, sw);
    int32_t offset = 0;
    for (int32_t i = 0; i < dw; ++i) {
        columns[lr ? dw - 1 - i : i] = offset;
        offset += static_cast<int32_t>(steps[i] / 2);
    }
    const BltRowFn fn = op.rows[Is555(lock.dstDesc)][op.keyed];
    const BltArea area = {d.left, d.top, dw, dh, true};
    BltRow row = {};
    row.count = dw;
    row.area = &area;
    row.firstCounter = lr ? 1 : dw;
    row.counterStep = lr ? 1 : -1;
    row.src = line;
    // A source row can be read from its rectangle's left edge to the end of
    // its surface row.
    BltGather& gather = FrameGather;
    gather.Plan(columns, dw, static_cast<int32_t>(rows.pitch - rows.left));
    int32_t acc = dh;
    int32_t sy = 0;
    int32_t gathered = -1;  // the source row now in line
    for (int32_t k = 0; k < dh; ++k) {
        if (sy != gathered) {
            gather.Pixels(line, rows.Row(sy));
            gathered = sy;
        }
        row.dst = DestRow(lock.dstDesc, ud ? d.top + dh - 1 - k : d.top + k) + d.left;
        row.rowCounter = dh - k;
        fn(row, op);
        while (acc < sh) {
            acc += dh;
            ++sy;
        }
        acc -= sh;
    }
    return 1;
}
