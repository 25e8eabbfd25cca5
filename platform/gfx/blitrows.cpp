// The row operations with a vector path, and the plain code each is tested
// against.
//
// The vector paths use the compiler's generic vectors of sixteen 16-bit
// lanes. A function marked BLT_WIDE_CLONES is built twice: once for AVX2
// (the 32-byte registers, and the byte shuffle of the gathers) and once for
// the machine's base instruction set (SSE2 on x86-64, where each operation
// becomes two 16-byte ones); the loader picks the build the machine runs.
#include "platform/gfx/blitrows.h"

#include <algorithm>
#include <cstring>
#include <new>

// (gcc only: clang 14 names the clones so that callers in other files do not
// find the function. Not under ThreadSanitizer, whose run time is not ready
// when the clone's resolver runs at load.)
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define BLT_WIDE_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define BLT_WIDE_CLONES
#endif

// The helpers below pass 32-byte vectors by value; they are all internal and
// always inlined, so no call with the calling convention the warning is
// about is ever made.
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif
#define BLT_INLINE __attribute__((always_inline)) inline

namespace {

bool VectorRows = true;

typedef uint16_t W __attribute__((vector_size(32)));
typedef int16_t SW __attribute__((vector_size(32)));
typedef uint8_t B16 __attribute__((vector_size(16)));
typedef uint64_t Q2 __attribute__((vector_size(16)));
constexpr int32_t kLanes = 16;

BLT_INLINE W Load(const uint16_t* p) {
    W v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
BLT_INLINE void Store(uint16_t* p, W v) {
    std::memcpy(p, &v, sizeof v);
}
BLT_INLINE W Splat(uint32_t x) {
    return W{} + static_cast<uint16_t>(x);
}
// Lanes of a where mask is set, of b elsewhere.
BLT_INLINE W Select(W mask, W a, W b) {
    return (a & mask) | (b & ~mask);
}
BLT_INLINE W Select(SW mask, W a, W b) {
    return Select(W(mask), a, b);
}
// The bytes of v in the order of the low four bits of order's bytes.
BLT_INLINE B16 Shuffle(B16 v, B16 order) {
#if defined(__clang__)
    // (clang has no shuffle by a variable order for generic vectors.)
    B16 out;
    for (int k = 0; k < 16; ++k) {
        out[k] = v[order[k] & 15];
    }
    return out;
#else
    return __builtin_shuffle(v, order);
#endif
}

}  // namespace

void Blt_UseVectorRows(bool on) {
    VectorRows = on;
}

bool Blt_VectorRows() {
    return VectorRows;
}

// ---------------------------------------------------------------------------
// Keyed copy

void Blt_CopyRowKeyedScalar(uint16_t* dst, const uint16_t* src, int32_t count, uint32_t low,
                            uint32_t high) {
    if (count <= 0) {
        return;
    }
    if (low > high || low > 0xFFFF) {
        std::memmove(dst, src, static_cast<size_t>(count) * 2);
        return;
    }
    const uint16_t lo = static_cast<uint16_t>(low);
    const uint16_t span = static_cast<uint16_t>(std::min<uint32_t>(high, 0xFFFF) - low);
    for (int32_t i = 0; i < count; ++i) {
        if (static_cast<uint16_t>(src[i] - lo) > span) {
            dst[i] = src[i];
        }
    }
}

// The plain keyed copy is the most common draw of all and close to a memory
// copy.
BLT_WIDE_CLONES void Blt_CopyRowKeyed(uint16_t* dst, const uint16_t* src, int32_t count,
                                      uint32_t low, uint32_t high) {
    if (count <= 0) {
        return;
    }
    if (!VectorRows) {
        Blt_CopyRowKeyedScalar(dst, src, count, low, high);
        return;
    }
    if (low > high || low > 0xFFFF) {
        std::memmove(dst, src, static_cast<size_t>(count) * 2);
        return;
    }
    const uint16_t lo = static_cast<uint16_t>(low);
    const uint16_t span = static_cast<uint16_t>(std::min<uint32_t>(high, 0xFFFF) - low);
    const W los = Splat(lo);
    const W spans = Splat(span);
    // Lanes whose value lies in low..high keep the destination. A block
    // done twice comes out the same, so the first and the last block may
    // overlap their neighbours.
    auto block = [&](int32_t i) {
        W s = Load(src + i);
        W d = Load(dst + i);
        Store(dst + i, Select(W((s - los) <= spans), d, s));
    };
    if (count < kLanes) {
        for (int32_t i = 0; i < count; ++i) {
            if (static_cast<uint16_t>(src[i] - lo) > span) {
                dst[i] = src[i];
            }
        }
        return;
    }
    // The stores after the first block are aligned to 32 bytes: a store
    // across two cache lines costs two.
    block(0);
    int32_t i = static_cast<int32_t>((32 - (reinterpret_cast<uintptr_t>(dst) & 31)) & 31) / 2;
    if (i == 0) {
        i = kLanes;
    }
    for (; i + 2 * kLanes <= count; i += 2 * kLanes) {
        block(i);
        block(i + kLanes);
    }
    for (; i + kLanes <= count; i += kLanes) {
        block(i);
    }
    if (i < count) {
        block(count - kLanes);
    }
}

// ---------------------------------------------------------------------------
// 24-bit rows

namespace {

template <bool Is555>
BLT_INLINE uint16_t Pack24(uint32_t b, uint32_t g, uint32_t r) {
    return static_cast<uint16_t>(Is555 ? ((r & 0xF8) << 7 | (g & 0xF8) << 2 | b >> 3)
                                       : ((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3));
}

template <bool Is555>
void PackRow24Scalar(uint16_t* out, const uint8_t* in, int32_t count) {
    for (int32_t i = 0; i < count; ++i, in += 3) {
        out[i] = Pack24<Is555>(in[0], in[1], in[2]);
    }
}

typedef uint32_t U4 __attribute__((vector_size(16)));
typedef uint32_t U8 __attribute__((vector_size(32)));
typedef uint16_t H8 __attribute__((vector_size(16)));

// Four pixels from the first twelve of sixteen bytes: pixel k's blue, green
// and red in the low three bytes of lane k (the fourth byte, the next
// pixel's, is never looked at).
BLT_INLINE U4 Lanes24(const uint8_t* in) {
    B16 v;
    std::memcpy(&v, in, sizeof v);
    const B16 order = {0, 1, 2, 3, 3, 4, 5, 6, 6, 7, 8, 9, 9, 10, 11, 12};
    return U4(Shuffle(v, order));
}

template <bool Is555>
BLT_INLINE U8 Pack24Lanes(U8 v) {
    if constexpr (Is555) {
        return ((v >> 9) & 0x7C00) | ((v >> 6) & 0x03E0) | ((v >> 3) & 0x1F);
    } else {
        return ((v >> 8) & 0xF800) | ((v >> 5) & 0x07E0) | ((v >> 3) & 0x1F);
    }
}

template <bool Is555>
BLT_INLINE void PackRow24Wide(uint16_t* out, const uint8_t* in, int32_t count) {
    // Eight pixels at a time from 24 bytes; the second load reads four bytes
    // past them, so the last two pixels of the row are always packed one by
    // one.
    int32_t i = 0;
    for (; i + 10 <= count; i += 8) {
        const U4 lo = Lanes24(in + size_t(i) * 3);
        const U4 hi = Lanes24(in + size_t(i) * 3 + 12);
        const U8 v = __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7);
        const H8 packed = __builtin_convertvector(Pack24Lanes<Is555>(v), H8);
        std::memcpy(out + i, &packed, sizeof packed);
    }
    PackRow24Scalar<Is555>(out + i, in + size_t(i) * 3, count - i);
}

BLT_WIDE_CLONES void PackRow24Vector(uint16_t* out, const uint8_t* in, int32_t count, bool is555) {
    is555 ? PackRow24Wide<true>(out, in, count) : PackRow24Wide<false>(out, in, count);
}

}  // namespace

void Blt_PackRow24Scalar(uint16_t* out, const uint8_t* in, int32_t count, bool is555) {
    is555 ? PackRow24Scalar<true>(out, in, count) : PackRow24Scalar<false>(out, in, count);
}

void Blt_PackRow24(uint16_t* out, const uint8_t* in, int32_t count, bool is555) {
    if (count <= 0) {
        return;
    }
    if (!VectorRows) {
        Blt_PackRow24Scalar(out, in, count, is555);
        return;
    }
    PackRow24Vector(out, in, count, is555);
}

// ---------------------------------------------------------------------------
// Gathers

void Blt_GatherRowScalar(uint16_t* out, const uint16_t* row, const int32_t* columns,
                         int32_t count) {
    for (int32_t j = 0; j < count; ++j) {
        out[j] = row[columns[j]];
    }
}

void Blt_GatherBytesScalar(uint8_t* out, const uint8_t* row, const int32_t* columns,
                           int32_t count) {
    for (int32_t j = 0; j < count; ++j) {
        out[j] = row[columns[j]];
    }
}

void BltGather::Plan(const int32_t* columns, int32_t count, int32_t limit) {
    columns_ = columns;
    count_ = std::max(count, 0);
    blocks_ = 0;
    const int32_t runs = count_ / 8;
    if (runs == 0) {
        return;
    }
    if (runs > room_) {
        plan_.reset(new (std::nothrow) Block[static_cast<size_t>(runs)]);
        room_ = plan_ ? runs : 0;
    }
    if (!plan_) {
        return;
    }
    for (int32_t b = 0; b < runs; ++b) {
        const int32_t* c = columns + 8 * b;
        const int32_t lo = *std::min_element(c, c + 8);
        const int32_t hi = *std::max_element(c, c + 8);
        Block& block = plan_[static_cast<size_t>(b)];
        block = {};
        if (lo < 0 || hi - lo > 7 || lo > limit - 8) {
            block.base = -1;
            continue;
        }
        block.base = lo;
        for (int32_t k = 0; k < 8; ++k) {
            const uint8_t at = static_cast<uint8_t>(c[k] - lo);
            block.pixels[2 * k] = static_cast<uint8_t>(2 * at);
            block.pixels[2 * k + 1] = static_cast<uint8_t>(2 * at + 1);
            block.bytes[k] = at;
        }
    }
    blocks_ = runs;
}

namespace {

BLT_WIDE_CLONES void GatherPixels(uint16_t* out, const uint16_t* row, const int32_t* columns,
                                  int32_t count, const BltGather::Block* plan, int32_t blocks) {
    for (int32_t b = 0; b < blocks; ++b) {
        const BltGather::Block& block = plan[b];
        uint16_t* o = out + 8 * b;
        if (block.base < 0) {
            Blt_GatherRowScalar(o, row, columns + 8 * b, 8);
            continue;
        }
        B16 v, order;
        std::memcpy(&v, row + block.base, sizeof v);
        std::memcpy(&order, block.pixels, sizeof order);
        v = Shuffle(v, order);
        std::memcpy(o, &v, sizeof v);
    }
    const int32_t done = 8 * blocks;
    Blt_GatherRowScalar(out + done, row, columns + done, count - done);
}

BLT_WIDE_CLONES void GatherBytes(uint8_t* out, const uint8_t* row, const int32_t* columns,
                                 int32_t count, const BltGather::Block* plan, int32_t blocks) {
    for (int32_t b = 0; b < blocks; ++b) {
        const BltGather::Block& block = plan[b];
        uint8_t* o = out + 8 * b;
        if (block.base < 0) {
            Blt_GatherBytesScalar(o, row, columns + 8 * b, 8);
            continue;
        }
        uint64_t eight;
        std::memcpy(&eight, row + block.base, sizeof eight);
        B16 order;
        std::memcpy(&order, block.bytes, sizeof order);
        const B16 v = Shuffle(B16(Q2{eight, 0}), order);
        std::memcpy(o, &v, 8);
    }
    const int32_t done = 8 * blocks;
    Blt_GatherBytesScalar(out + done, row, columns + done, count - done);
}

}  // namespace

void BltGather::Pixels(uint16_t* out, const uint16_t* row) const {
    if (!VectorRows || !plan_) {
        Blt_GatherRowScalar(out, row, columns_, count_);
        return;
    }
    GatherPixels(out, row, columns_, count_, plan_.get(), blocks_);
}

void BltGather::Bytes(uint8_t* out, const uint8_t* row) const {
    if (!VectorRows || !plan_) {
        Blt_GatherBytesScalar(out, row, columns_, count_);
        return;
    }
    GatherBytes(out, row, columns_, count_, plan_.get(), blocks_);
}

// ---------------------------------------------------------------------------
// Masked rows

namespace {

int32_t ParamOf(const BltMask& op) {
    const int32_t last = (op.rule == BLTMASK_ALPHA || op.rule == BLTMASK_SHADOW) ? 32 : 63;
    return std::clamp(op.param, 0, last);
}

// The plain rows: f(d, s, m) for each pixel from left to right.
template <class F>
void ScalarRow(uint16_t* dst, const uint16_t* src, const uint8_t* mask, const int32_t* columns,
               int32_t count, F f) {
    for (int32_t j = 0; j < count; ++j) {
        const int32_t c = columns ? columns[j] : j;
        f(dst[j], src[c], mask ? int32_t(mask[c]) : 32);
    }
}

}  // namespace

void Blt_MaskRowScalar(const BltMask& op, uint16_t* dst, const uint16_t* src, const uint8_t* mask,
                       const int32_t* columns, int32_t count) {
    const bool is555 = op.is555;
    const int32_t p = ParamOf(op);
    const uint16_t white = is555 ? 0x7FFF : 0xFFFF;
    switch (op.rule) {
        case BLTMASK_ALPHA:
            ScalarRow(dst, src, mask, columns, count, [&](uint16_t& d, uint16_t s, int32_t m) {
                if (m == 0) {
                    return;
                }
                const uint32_t level = uint32_t(std::min(m, 32) * p / 32);
                d = level == 32 ? s : Blt_BlendPixel(d, s, level, is555);
            });
            break;
        case BLTMASK_SHADOW:
            ScalarRow(dst, src, mask, columns, count, [&](uint16_t& d, uint16_t, int32_t m) {
                if (m != 0) {
                    const uint32_t k = uint32_t(32 - std::min(m, 32) * p / 32);
                    d = Blt_ScalePixel(d, k, k, is555);
                }
            });
            break;
        case BLTMASK_WIPE_BLACK:
            ScalarRow(dst, src, mask, columns, count, [&](uint16_t& d, uint16_t s, int32_t m) {
                const int32_t v = m + p - 32;
                d = v < 0 ? 0 : v <= 32 ? Blt_ScalePixel(s, uint32_t(v), uint32_t(v), is555) : s;
            });
            break;
        case BLTMASK_WIPE_WHITE:
            ScalarRow(dst, src, mask, columns, count, [&](uint16_t& d, uint16_t s, int32_t m) {
                const int32_t v = p - m;
                d = v < 0 ? s : v <= 32 ? Blt_TowardWhite(s, uint32_t(v), is555) : white;
            });
            break;
        case BLTMASK_SOFT_WIPE:
            ScalarRow(dst, src, mask, columns, count, [&](uint16_t& d, uint16_t s, int32_t m) {
                const int32_t v = m + p - 32;
                if (v > 32) {
                    d = s;
                } else if (v > 0) {
                    d = Blt_BlendPixel(d, s, uint32_t(v), is555);
                }
            });
            break;
    }
}

namespace {

// The pixel arithmetic on sixteen lanes; k per lane, 0..32 wherever the
// result is kept.
template <bool Is555>
struct Px {
    static constexpr uint16_t green = Is555 ? 0x03E0 : 0x07E0;
    static constexpr int redShift = Is555 ? 10 : 11;
    static constexpr uint16_t white = Is555 ? 0x7FFF : 0xFFFF;

    BLT_INLINE static W Scale(W p, W k) {
        W b = ((p & 31) * k) >> 5;
        W g = (((p & green) * k) >> 5) & green;
        W r = p >> redShift;
        if constexpr (Is555) {
            r &= 31;
        }
        r = ((r * k) >> 5) << redShift;
        return r | g | b;
    }
    // scale(d, 32 - a) + scale(s, a), channel by channel; the two green
    // products keep their floors five bits up, so that one shift serves
    // their sum.
    BLT_INLINE static W Blend(W d, W s, W a) {
        const W k = 32 - a;
        constexpr uint16_t greenUp = uint16_t(green << 5);
        W b = (((d & 31) * k) >> 5) + (((s & 31) * a) >> 5);
        W g = ((((d & green) * k) & greenUp) + (((s & green) * a) & greenUp)) >> 5;
        W dr = d >> redShift, sr = s >> redShift;
        if constexpr (Is555) {
            dr &= 31;
            sr &= 31;
        }
        W r = (((dr * k) >> 5) + ((sr * a) >> 5)) << redShift;
        return r | g | b;
    }
    BLT_INLINE static W TowardWhite(W p, W k) { return p + Scale(~p & white, k); }
};

BLT_INLINE SW Min(SW a, SW b) {
    return a < b ? a : b;
}
// v held to 0..32.
BLT_INLINE W Level(SW v) {
    v = v < 32 ? v : SW{} + 32;
    return W(v > 0 ? v : SW{});
}

// What a run of sixteen pixels whose mask bytes all lie below (or above) a
// rule's bounds comes to without the arithmetic: the destination kept, the
// source, or the rule's fill pixel.
enum class Run { kArithmetic, kKeep, kSource, kFill };

// The rules: their ends (every m < below: kLow, every m > above: kHigh; a
// bound of 0 or 255 never holds) and the arithmetic of sixteen pixels (m
// the mask bytes).
// In 5-6-5 the arithmetic at the ends of the levels gives the pixels the
// rules name there (a blend at 0 is d, at 32 s; a scale by 32 is the pixel,
// by 0 black; toward white by 32 is white), so the levels are only held to
// 0..32. In 5-5-5 the arithmetic drops bit 15, which the ends keep: they
// are chosen lane by lane.
template <bool Is555>
struct AlphaRule {
    static constexpr Run kLow = Run::kKeep;
    static constexpr Run kHigh = Run::kSource;
    static constexpr uint16_t kFill = 0;
    W k;
    int32_t below = 1, above;
    explicit AlphaRule(int32_t p) : k(Splat(uint32_t(p))), above(p == 32 ? 31 : 255) {}
    BLT_INLINE W operator()(W d, W s, W m) const {
        W level = (W(Min(SW(m), SW{} + 32)) * k) >> 5;
        W r = Px<Is555>::Blend(d, s, level);
        if constexpr (Is555) {
            r = Select(level == 32, s, r);
            r = Select(m == 0, d, r);
        }
        return r;
    }
};

template <bool Is555>
struct ShadowRule {
    static constexpr Run kLow = Run::kKeep;
    static constexpr Run kHigh = Run::kArithmetic;
    static constexpr uint16_t kFill = 0;
    W k;
    int32_t below = 1, above = 255;
    explicit ShadowRule(int32_t p) : k(Splat(uint32_t(p))) {}
    BLT_INLINE W operator()(W d, W, W m) const {
        W level = (W(Min(SW(m), SW{} + 32)) * k) >> 5;
        W r = Px<Is555>::Scale(d, 32 - level);
        if constexpr (Is555) {
            r = Select(m == 0, d, r);
        }
        return r;
    }
};

template <bool Is555>
struct WipeBlackRule {
    static constexpr Run kLow = Run::kFill;
    static constexpr Run kHigh = Run::kSource;
    static constexpr uint16_t kFill = 0;
    SW q;
    int32_t below, above;
    explicit WipeBlackRule(int32_t p)
        : q(SW{} + int16_t(p - 32)), below(std::max(32 - p, 0)), above(64 - p) {}
    BLT_INLINE W operator()(W, W s, W m) const {
        SW v = SW(m) + q;
        W r = Px<Is555>::Scale(s, Level(v));
        if constexpr (Is555) {
            r = Select(v > 32, s, r);
        }
        return r;
    }
};

template <bool Is555>
struct WipeWhiteRule {
    static constexpr Run kLow = Run::kFill;
    static constexpr Run kHigh = Run::kSource;
    static constexpr uint16_t kFill = Px<Is555>::white;
    SW q;
    int32_t below, above;
    explicit WipeWhiteRule(int32_t p)
        : q(SW{} + int16_t(p)), below(std::max(p - 32, 0)), above(p) {}
    BLT_INLINE W operator()(W, W s, W m) const {
        SW v = q - SW(m);
        W r = Px<Is555>::TowardWhite(s, Level(v));
        if constexpr (Is555) {
            r = Select(v > 32, Splat(kFill), r);
        }
        return r;
    }
};

template <bool Is555>
struct SoftWipeRule {
    static constexpr Run kLow = Run::kKeep;
    static constexpr Run kHigh = Run::kSource;
    static constexpr uint16_t kFill = 0;
    SW q;
    int32_t below, above;
    explicit SoftWipeRule(int32_t p)
        : q(SW{} + int16_t(p - 32)), below(std::max(33 - p, 0)), above(64 - p) {}
    BLT_INLINE W operator()(W d, W s, W m) const {
        SW v = SW(m) + q;
        W r = Px<Is555>::Blend(d, s, Level(v));
        if constexpr (Is555) {
            r = Select(v > 32, s, r);
            r = Select(v <= 0, d, r);
        }
        return r;
    }
};

// One bit for each byte of a comparison's result, lowest lane lowest.
BLT_INLINE uint32_t Bits(B16 lanes) {
#if defined(__x86_64__) || defined(__i386__)
    typedef char C16 __attribute__((vector_size(16)));
    return uint32_t(__builtin_ia32_pmovmskb128(C16(lanes)));
#else
    uint32_t bits = 0;
    for (int k = 0; k < 16; ++k) {
        bits |= uint32_t(lanes[k] >> 7) << k;
    }
    return bits;
#endif
}

template <Run kRun, uint16_t kFill>
BLT_INLINE void Take(uint16_t* dst, const uint16_t* src) {
    if constexpr (kRun == Run::kSource) {
        Store(dst, Load(src));
    } else if constexpr (kRun == Run::kFill) {
        Store(dst, Splat(kFill));
    }
}

// Sixteen pixels at a time; a run whose mask bytes all lie beyond one of
// the rule's ends takes that end's pixels straight. Without a mask every
// byte is 32, which settles the whole row at once when 32 lies beyond an
// end. The last block of a row of sixteen or more overlaps the one before:
// it is worked out from the pixels as they were and stored at the end
// (each pixel's result depends on its own pixels only, so the lanes both
// cover come out the same). A shorter row goes through a padded block.
template <bool HasMask>
BLT_INLINE W MaskAt(const uint8_t* m) {
    if constexpr (HasMask) {
        B16 mb;
        std::memcpy(&mb, m, sizeof mb);
        return __builtin_convertvector(mb, W);
    } else {
        return Splat(32);
    }
}

template <class Rule, bool HasMask>
BLT_INLINE void MaskBlocks(const Rule& rule, uint16_t* dst, const uint16_t* src,
                           const uint8_t* mask, int32_t count) {
    if (count < kLanes) {
        uint16_t dt[kLanes] = {};
        uint16_t st[kLanes] = {};
        uint8_t mt[kLanes] = {};
        std::memcpy(dt, dst, size_t(count) * 2);
        std::memcpy(st, src, size_t(count) * 2);
        if constexpr (HasMask) {
            std::memcpy(mt, mask, size_t(count));
        }
        Store(dt, rule(Load(dt), Load(st), MaskAt<HasMask>(mt)));
        std::memcpy(dst, dt, size_t(count) * 2);
        return;
    }
    const int32_t end = count - kLanes;
    // Without a mask the pointer is null and stays unoffset.
    const W last =
        rule(Load(dst + end), Load(src + end), MaskAt<HasMask>(HasMask ? mask + end : mask));
    int32_t i = 0;
    if constexpr (HasMask) {
        // Every m < below where the bytes' maximum with below - 1 is below
        // - 1; every m > above where their minimum with above + 1 is above
        // + 1 (a bound that never holds leaves the test always false).
        const bool lowOn = rule.below > 0, highOn = rule.above < 255;
        const uint8_t lowByte = static_cast<uint8_t>(lowOn ? rule.below - 1 : 0);
        const uint8_t highByte = static_cast<uint8_t>(highOn ? rule.above + 1 : 255);
        const B16 low = B16{} + lowByte;
        const B16 high = B16{} + highByte;
        for (; i < end; i += kLanes) {
            B16 mb;
            std::memcpy(&mb, mask + i, sizeof mb);
            if constexpr (Rule::kLow != Run::kArithmetic) {
                if (lowOn && Bits(B16((mb > low ? mb : low) == low)) == 0xFFFF) {
                    Take<Rule::kLow, Rule::kFill>(dst + i, src + i);
                    continue;
                }
            }
            if constexpr (Rule::kHigh != Run::kArithmetic) {
                if (highOn && Bits(B16((mb < high ? mb : high) == high)) == 0xFFFF) {
                    Take<Rule::kHigh, Rule::kFill>(dst + i, src + i);
                    continue;
                }
            }
            Store(dst + i, rule(Load(dst + i), Load(src + i), __builtin_convertvector(mb, W)));
        }
    } else if (32 < rule.below) {
        for (; i < end; i += kLanes) {
            Take<Rule::kLow, Rule::kFill>(dst + i, src + i);
        }
    } else if (32 > rule.above) {
        for (; i < end; i += kLanes) {
            Take<Rule::kHigh, Rule::kFill>(dst + i, src + i);
        }
    } else {
        for (; i < end; i += kLanes) {
            Store(dst + i, rule(Load(dst + i), Load(src + i), Splat(32)));
        }
    }
    Store(dst + end, last);
}

template <template <bool> class Rule>
BLT_INLINE void MaskRowOf(int32_t p, bool is555, uint16_t* dst, const uint16_t* src,
                          const uint8_t* mask, int32_t count) {
    if (is555) {
        const Rule<true> rule(p);
        mask ? MaskBlocks<Rule<true>, true>(rule, dst, src, mask, count)
             : MaskBlocks<Rule<true>, false>(rule, dst, src, mask, count);
    } else {
        const Rule<false> rule(p);
        mask ? MaskBlocks<Rule<false>, true>(rule, dst, src, mask, count)
             : MaskBlocks<Rule<false>, false>(rule, dst, src, mask, count);
    }
}

BLT_WIDE_CLONES void MaskRowWide(BltMaskRule ruleKind, int32_t p, bool is555, uint16_t* dst,
                                 const uint16_t* src, const uint8_t* mask, int32_t count) {
    switch (ruleKind) {
        case BLTMASK_ALPHA:
            MaskRowOf<AlphaRule>(p, is555, dst, src, mask, count);
            break;
        case BLTMASK_SHADOW:
            MaskRowOf<ShadowRule>(p, is555, dst, src, mask, count);
            break;
        case BLTMASK_WIPE_BLACK:
            MaskRowOf<WipeBlackRule>(p, is555, dst, src, mask, count);
            break;
        case BLTMASK_WIPE_WHITE:
            MaskRowOf<WipeWhiteRule>(p, is555, dst, src, mask, count);
            break;
        case BLTMASK_SOFT_WIPE:
            MaskRowOf<SoftWipeRule>(p, is555, dst, src, mask, count);
            break;
    }
}

}  // namespace

void Blt_MaskRow(const BltMask& op, uint16_t* dst, const uint16_t* src, const uint8_t* mask,
                 int32_t count) {
    if (count <= 0) {
        return;
    }
    if (!VectorRows) {
        Blt_MaskRowScalar(op, dst, src, mask, nullptr, count);
        return;
    }
    MaskRowWide(op.rule, ParamOf(op), op.is555, dst, src, mask, count);
}
