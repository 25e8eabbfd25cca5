#include "screens/effectlines.h"

#include <algorithm>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "adv/config.h"
#include "battle/fxlines.h"
#include "engine/mapstate.h"
#include "platform/gfx/fixmath.h"
#include "platform/gfx/surface.h"
#include "platform/host/host.h"
#include "platform/io/random.h"

namespace {

const ScreenClassRegistrar kRegisterFocusLines(SCREEN_FOCUS_LINES,
                                               []() -> ScreenObject* { return new FocusLines; });
const ScreenClassRegistrar kRegisterSpeedLines(SCREEN_SPEED_LINES,
                                               []() -> ScreenObject* { return new SpeedLines; });

// The battle side's lines go to the adventure's two objects of the whole
// run (none while the adventure has not made them).
void BattleSpeedLines(int32_t frames, const FxLinePair (&p)[6]) {
    if (auto* lines = dynamic_cast<SpeedLinesBase*>(SpeedLinesObject))
        lines->SetParams(frames, p[0].from, p[0].to, p[1].from, p[1].to, p[2].from, p[2].to,
                         p[3].from, p[3].to, p[4].from, p[4].to, p[5].from, p[5].to);
}

void BattleFocusLines(int32_t frames, int32_t x, int32_t y, const FxLinePair (&p)[5]) {
    if (auto* lines = dynamic_cast<FocusLinesBase*>(FocusLinesObject))
        lines->SetParams(frames, x, y, p[0].from, p[0].to, p[1].from, p[1].to, p[2].from, p[2].to,
                         p[3].from, p[3].to, p[4].from, p[4].to);
}

struct BattleLineHooks {
    BattleLineHooks() {
        FxLines.speedLines = BattleSpeedLines;
        FxLines.focusLines = BattleFocusLines;
    }
};
const BattleLineHooks kBattleLineHooks;

constexpr int32_t kScreenW = 640;
constexpr int32_t kScreenH = 480;
constexpr int32_t kFocusLength = 1000;
// The shortening of a bar's rows per row away from its axis.
constexpr int32_t kTaper = 32;
// Live streaks at most: the rates the battle side uses keep a few dozen; a
// rate far beyond any of them (or a speed line too slow to leave) must not
// fill the memory. Units beyond it are dropped.
constexpr int64_t kMaxStreaks = 4096;

// ---------------------------------------------------------------------------
// Pixels: a grey added with saturation per channel.

template <bool Is555>
struct Channels;
template <>
struct Channels<false> {
    // Red and blue together, with the carries of both landing in bits 16
    // and 5; green alone with its carry in bit 11.
    static constexpr uint32_t rb = 0xF81F, g = 0x07E0;
    static constexpr uint32_t rbCarry = 0x10020, gCarry = 0x0800;
    static constexpr int gShift = 6;  // green has six bits
    static uint32_t Green(int32_t v) { return uint32_t(v >> 2) << 5; }
};
template <>
struct Channels<true> {
    static constexpr uint32_t rb = 0x7C1F, g = 0x03E0;
    static constexpr uint32_t rbCarry = 0x8020, gCarry = 0x0400;
    static constexpr int gShift = 5;
    static uint32_t Green(int32_t v) { return uint32_t(v >> 3) << 5; }
};

template <bool Is555>
struct Grey {
    uint32_t rb, g;
    explicit Grey(int32_t v) {
        const uint32_t c = uint32_t(v >> 3);
        rb = (c << (Is555 ? 10 : 11)) | c;
        g = Channels<Is555>::Green(v);
    }
    uint16_t AddTo(uint16_t d) const {
        using C = Channels<Is555>;
        uint32_t r = (d & C::rb) + rb;
        uint32_t n = (d & C::g) + g;
        const uint32_t cr = r & C::rbCarry;
        const uint32_t cn = n & C::gCarry;
        r |= cr - (cr >> 5);
        n |= cn - (cn >> C::gShift);
        return uint16_t((r & C::rb) | (n & C::g));
    }
    // The same for two pixels at once, one in each half of a 64-bit word
    // (no carry crosses from the low pixel into the high one).
    void AddTo2(uint16_t* p, uint16_t* q) const {
        using C = Channels<Is555>;
        constexpr uint64_t kRb = C::rb | uint64_t(C::rb) << 32, kG = C::g | uint64_t(C::g) << 32;
        constexpr uint64_t kRbCarry = C::rbCarry | uint64_t(C::rbCarry) << 32;
        constexpr uint64_t kGCarry = C::gCarry | uint64_t(C::gCarry) << 32;
        const uint64_t d = *p | uint64_t(*q) << 32;
        uint64_t r = (d & kRb) + (rb | uint64_t(rb) << 32);
        uint64_t n = (d & kG) + (g | uint64_t(g) << 32);
        const uint64_t cr = r & kRbCarry, cn = n & kGCarry;
        r |= cr - (cr >> 5);
        n |= cn - (cn >> C::gShift);
        const uint64_t out = (r & kRb) | (n & kG);
        *p = uint16_t(out);
        *q = uint16_t(out >> 32);
    }
};

// Distances and positions kept where their 8.8 form and sums fit.
int32_t Bounded(int32_t pixels) {
    return std::clamp(pixels, -(1 << 22), 1 << 22);
}
int32_t Fixed(int32_t pixels) {
    return Bounded(pixels) * 256;
}

int32_t Level(int32_t v) {
    return v > 255 ? 255 : v;
}

// The pixels of one row from x0 to x1 (both included) clipped to the
// target. A row of length 0 or less draws nothing.
template <bool Is555>
int64_t Row(const LineTarget& t, int32_t y, int32_t x0, int32_t x1, int32_t v) {
    if (v < 1 || x1 - x0 <= 0 || y < 0 || y >= t.height)
        return 0;
    const int32_t from = std::max(x0, 0), to = std::min(x1, t.width - 1);
    if (from > to)
        return 0;
    const Grey<Is555> grey(Level(v));
    uint16_t* p = t.pixels + int64_t(y) * t.pitch;
    for (int32_t x = from; x <= to; ++x)
        p[x] = grey.AddTo(p[x]);
    return to - from + 1;
}

template <bool Is555>
int64_t Column(const LineTarget& t, int32_t x, int32_t y0, int32_t y1, int32_t v) {
    if (v < 1 || y1 - y0 <= 0 || x < 0 || x >= t.width)
        return 0;
    const int32_t from = std::max(y0, 0), to = std::min(y1, t.height - 1);
    if (from > to)
        return 0;
    const Grey<Is555> grey(Level(v));
    uint16_t* p = t.pixels + int64_t(from) * t.pitch + x;
    for (int32_t y = from; y <= to; ++y, p += t.pitch)
        *p = grey.AddTo(*p);
    return to - from + 1;
}

int64_t CeilDiv(int64_t a, int64_t b) {  // b > 0
    // Every segment clips a few times: the 32-bit division, much quicker on
    // some processors, wherever the values fit (all of the screen's).
    const uint64_t m = uint64_t(a >= 0 ? a : -a);
    if (m + uint64_t(b) <= UINT32_MAX) {
        const uint32_t b32 = uint32_t(b);
        return a >= 0 ? int64_t((uint32_t(m) + b32 - 1) / b32) : -int64_t(uint32_t(m) / b32);
    }
    return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}

// The minor-axis moves after k steps of the midpoint rule (a <= b, b > 0):
// floor((2ka + b) / 2b).
int64_t Moves(int64_t k, int64_t a, int64_t b) {
    return (2 * k * a + b) / (2 * b);
}

// The steps k >= 0 whose move count lies within lo..hi.
void StepsWithMoves(int64_t a, int64_t b, int64_t lo, int64_t hi, int64_t* kLo, int64_t* kHi) {
    if (a == 0) {
        if (lo > 0 || hi < 0) {
            *kLo = 1;
            *kHi = 0;
        }
        return;
    }
    if (lo > 0)
        *kLo = std::max(*kLo, CeilDiv(2 * b * lo - b, 2 * a));
    if (hi < 0)
        *kHi = -1;
    else
        *kHi = std::min(*kHi, CeilDiv(2 * b * hi + b, 2 * a) - 1);
}

// The steps of a segment from p: count pixels, the minor axis following
// whenever twice the accumulated difference reaches the major length. Kept
// apart with few live values so that they all stay in registers; without a
// branch, since near 45 degrees the minor moves come every other step.
template <bool Is555>
void Walk(uint16_t* p, int32_t count, ptrdiff_t majorStep, ptrdiff_t minorStep, int32_t error,
          int32_t twoA, int32_t twoB, int32_t b, Grey<Is555> grey) {
    for (int32_t k = 0; k < count; ++k) {
        *p = grey.AddTo(*p);
        error += twoA;
        const ptrdiff_t move = -ptrdiff_t(error >= b);
        p += majorStep + (minorStep & move);
        error -= twoB & int32_t(move);
    }
}

// Segments whose major length is below this take Run.
constexpr int64_t kFastMajor = 32768;

#if defined(__SSE2__)
// Eight pixels at once: each channel moved to the top of its 16-bit lane,
// added with unsigned saturation and moved back.
template <bool Is555>
struct GreyLanes {
    __m128i r, g, b;
    explicit GreyLanes(int32_t v) {
        const int32_t c5 = v >> 3, c6 = Is555 ? v >> 3 : v >> 2;
        r = _mm_set1_epi16(int16_t(c5 << 11));
        g = _mm_set1_epi16(int16_t(c6 << (Is555 ? 11 : 10)));
        b = _mm_set1_epi16(int16_t(c5 << 11));
    }
    __m128i AddTo(__m128i d) const {
        // The shifts that bring red and green to the top; blue is at bit 0.
        // The bits below a channel brought to the top need no masking before
        // the add: they cannot carry into it, and once the channel
        // overflows the whole lane saturates to all ones.
        constexpr int kR = Is555 ? 1 : 0, kG = Is555 ? 6 : 5;
        const __m128i top5 = _mm_set1_epi16(int16_t(0xF800));
        const __m128i top6 = _mm_set1_epi16(int16_t(Is555 ? 0xF800 : 0xFC00));
        __m128i rr = _mm_adds_epu16(_mm_slli_epi16(d, kR), r);
        __m128i gg = _mm_adds_epu16(_mm_slli_epi16(d, kG), g);
        __m128i bb = _mm_adds_epu16(_mm_slli_epi16(d, 11), b);
        rr = _mm_srli_epi16(_mm_and_si128(rr, top5), kR);
        gg = _mm_srli_epi16(_mm_and_si128(gg, top6), kG);
        bb = _mm_srli_epi16(bb, 11);
        return _mm_or_si128(_mm_or_si128(rr, gg), bb);
    }
};

// Four pixels by their addresses and, with Twin, the four twin further on:
// all read, added, then all written back. An address given twice gets the
// same value twice.
template <bool Is555, bool Twin>
inline void AddFour(uint16_t* q0, uint16_t* q1, uint16_t* q2, uint16_t* q3, ptrdiff_t twin,
                    const GreyLanes<Is555>& lanes) {
    __m128i v = _mm_cvtsi32_si128(*q0);
    v = _mm_insert_epi16(v, *q1, 1);
    v = _mm_insert_epi16(v, *q2, 2);
    v = _mm_insert_epi16(v, *q3, 3);
    if (Twin) {
        v = _mm_insert_epi16(v, q0[twin], 4);
        v = _mm_insert_epi16(v, q1[twin], 5);
        v = _mm_insert_epi16(v, q2[twin], 6);
        v = _mm_insert_epi16(v, q3[twin], 7);
    }
    v = lanes.AddTo(v);
    *q0 = uint16_t(_mm_extract_epi16(v, 0));
    *q1 = uint16_t(_mm_extract_epi16(v, 1));
    *q2 = uint16_t(_mm_extract_epi16(v, 2));
    *q3 = uint16_t(_mm_extract_epi16(v, 3));
    if (Twin) {
        q0[twin] = uint16_t(_mm_extract_epi16(v, 4));
        q1[twin] = uint16_t(_mm_extract_epi16(v, 5));
        q2[twin] = uint16_t(_mm_extract_epi16(v, 6));
        q3[twin] = uint16_t(_mm_extract_epi16(v, 7));
    }
}
#endif

// Hides a value from the optimiser at this point (it may be anything
// after), so that a loop keeps its running values as written.
template <typename T>
inline void Opaque(T& value) {
#if defined(__GNUC__)
    asm("" : "+r"(value));
#else
    (void)value;
#endif
}

// The same steps with the minor moves of step k read from k times the
// slope in 32.32 fixed point, which is exact for the major lengths below
// kFastMajor: the only value carried from step to step is a sum, so the
// steps overlap in the processor. With twin not 0 every step also adds the
// pixel twin further on (a segment and its twin moved across by it); the
// pixels of one segment are distinct, and so are those of the pair. Made
// for each Twin (twin not 0) and each Unit (minorStep when it is 1 or -1,
// else 0) so that the loop holds no test of them and no product for a
// minor step of one pixel.
template <bool Is555, bool Twin, int Unit>
void RunOf(uint16_t* p, ptrdiff_t twin, int32_t count, ptrdiff_t majorStep, ptrdiff_t minorStep,
           uint64_t acc, uint64_t rate, Grey<Is555> grey, int32_t v) {
    // The moves counted from the first step: its whole part taken off.
    acc &= 0xFFFFFFFFu;
    auto across = [&](uint64_t sum) {
        const int64_t moves = int64_t(sum >> 32);
        return Unit != 0 ? Unit * moves : moves * minorStep;
    };
#if defined(__SSE2__)
    const GreyLanes<Is555> lanes(v);
    uint16_t* row = p;  // the pixel of step k before its minor moves
    int32_t k = 0;
    for (; k + 4 <= count; k += 4) {
        // The four steps one after the other. The step values pass through
        // Opaque once a group, so that the compiler keeps one running
        // position and one sum instead of four of each (which spill).
        uint16_t* q0 = row + across(acc);
        acc += rate, row += majorStep;
        uint16_t* q1 = row + across(acc);
        acc += rate, row += majorStep;
        uint16_t* q2 = row + across(acc);
        acc += rate, row += majorStep;
        uint16_t* q3 = row + across(acc);
        acc += rate, row += majorStep;
        Opaque(row);
        Opaque(acc);
        AddFour<Is555, Twin>(q0, q1, q2, q3, twin, lanes);
    }
    if (k < count) {
        // The last one to three steps as four, the last of them repeated:
        // every lane is read before any is written, so a repeated pixel is
        // written twice with the same value.
        uint16_t* q[4];
        for (int32_t j = 0; j < 4; ++j) {
            q[j] = row + across(acc);
            if (k + j + 1 < count)
                acc += rate, row += majorStep;
        }
        AddFour<Is555, Twin>(q[0], q[1], q[2], q[3], twin, lanes);
    }
    (void)grey;
#else
    (void)v;
    for (int32_t k = 0; k < count; ++k) {
        uint16_t* r = p + k * majorStep + across(acc);
        if (Twin)
            grey.AddTo2(r, r + twin);
        else
            *r = grey.AddTo(*r);
        acc += rate;
    }
#endif
}

template <bool Is555>
void Run(uint16_t* p, ptrdiff_t twin, int32_t count, ptrdiff_t majorStep, ptrdiff_t minorStep,
         uint64_t acc, uint64_t rate, Grey<Is555> grey, int32_t v) {
    // Oblique bars pair their rows: with a twin nearly always.
    if (twin == 0)
        RunOf<Is555, false, 0>(p, twin, count, majorStep, minorStep, acc, rate, grey, v);
    else if (minorStep == 1)
        RunOf<Is555, true, 1>(p, twin, count, majorStep, minorStep, acc, rate, grey, v);
    else if (minorStep == -1)
        RunOf<Is555, true, -1>(p, twin, count, majorStep, minorStep, acc, rate, grey, v);
    else
        RunOf<Is555, true, 0>(p, twin, count, majorStep, minorStep, acc, rate, grey, v);
}

// The steps k of a segment whose pixels lie inside the target, for a
// segment whose minor coordinate starts at minor0: kLo > kHi for none.
struct SegmentSteps {
    int64_t kLo, kHi;
};
SegmentSteps Clip(int64_t a, int64_t b, int64_t major0, int64_t majorSign, int64_t majorSize,
                  int64_t minor0, int64_t minorSign, int64_t minorSize) {
    int64_t kLo = 0, kHi = b;
    // The major coordinate inside 0 .. size - 1.
    if (majorSign > 0) {
        kLo = std::max(kLo, -major0);
        kHi = std::min(kHi, majorSize - 1 - major0);
    } else {
        kLo = std::max(kLo, major0 - (majorSize - 1));
        kHi = std::min(kHi, major0);
    }
    // The minor coordinate inside 0 .. size - 1. It moves by a in all from
    // minor0: when both ends lie inside, every step does (most rows of a bar
    // on the screen), and no division is needed.
    const int64_t minor1 = minor0 + minorSign * a;
    if (std::min(minor0, minor1) >= 0 && std::max(minor0, minor1) <= minorSize - 1)
        return {kLo, kHi};
    if (minorSign > 0)
        StepsWithMoves(a, b, -minor0, minorSize - 1 - minor0, &kLo, &kHi);
    else
        StepsWithMoves(a, b, minor0 - (minorSize - 1), minor0, &kLo, &kHi);
    return {kLo, kHi};
}

// The pixels from (sx, sy) to (ex, ey), both included, one per step along
// the major axis, the minor axis following by the midpoint rule; only the
// steps that land inside the target are walked. With twin not 0 also the
// same segment moved by twin pixels down (twinInY) or right; moved across
// its major axis it has the very same steps.
template <bool Is555>
int64_t Segment(const LineTarget& t, int32_t sx, int32_t sy, int32_t ex, int32_t ey, int32_t v,
                int32_t twin = 0, bool twinInY = false) {
    if (v < 1)
        return 0;
    const int64_t dx = int64_t(ex) - sx, dy = int64_t(ey) - sy;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    if (twin != 0 && xMajor != twinInY) {
        // Moved along its major axis (a segment at 45 degrees): two walks.
        const int32_t tx = twinInY ? 0 : twin, ty = twinInY ? twin : 0;
        return Segment<Is555>(t, sx, sy, ex, ey, v) +
               Segment<Is555>(t, sx + tx, sy + ty, ex + tx, ey + ty, v);
    }
    const int64_t b = std::llabs(xMajor ? dx : dy), a = std::llabs(xMajor ? dy : dx);
    if (b == 0)
        return 0;
    const int64_t major0 = xMajor ? sx : sy, minor0 = xMajor ? sy : sx;
    const int64_t majorSign = (xMajor ? dx : dy) > 0 ? 1 : -1;
    const int64_t minorSign = (xMajor ? dy : dx) >= 0 ? 1 : -1;
    const int64_t majorSize = xMajor ? t.width : t.height;
    const int64_t minorSize = xMajor ? t.height : t.width;
    const ptrdiff_t majorStep = xMajor ? ptrdiff_t(majorSign) : ptrdiff_t(majorSign) * t.pitch;
    const ptrdiff_t minorStep = xMajor ? ptrdiff_t(minorSign) * t.pitch : ptrdiff_t(minorSign);
    const Grey<Is555> grey(Level(v));
    const bool fast = b < kFastMajor;
    // The moves as a fraction of 2^32 a step: exact while 2 b k < 2^32.
    const uint64_t rate = fast ? ((uint64_t(a) << 32) + uint64_t(b) - 1) / uint64_t(b) : 0;
    // The moves after k steps: read from the slope, as Run does, where it is
    // exact; else by the rule itself.
    auto movesAt = [&](int64_t k) {
        return fast ? int64_t((uint64_t(k) * rate + (uint64_t(1) << 31)) >> 32) : Moves(k, a, b);
    };
    // The first pixel of steps lo .. hi of the segment moved by shift across.
    auto draw = [&](int64_t shift, int64_t lo, int64_t hi) -> int64_t {
        if (lo > hi)
            return 0;
        const int64_t moves = movesAt(lo);
        const int64_t major = major0 + majorSign * lo, minor = minor0 + shift + minorSign * moves;
        const int64_t px = xMajor ? major : minor, py = xMajor ? minor : major;
        uint16_t* const first = t.pixels + py * t.pitch + px;
        const int32_t count = int32_t(hi - lo + 1);
        if (fast) {
            Run<Is555>(first, 0, count, majorStep, minorStep,
                       uint64_t(lo) * rate + (uint64_t(1) << 31), rate, grey, Level(v));
        } else {
            // Twice the accumulated minor difference, within -b .. b - 1.
            const int64_t error = 2 * (lo * a - moves * b);
            Walk<Is555>(first, count, majorStep, minorStep, int32_t(error), int32_t(2 * a),
                        int32_t(2 * b), int32_t(b), grey);
        }
        return count;
    };
    const SegmentSteps s0 = Clip(a, b, major0, majorSign, majorSize, minor0, minorSign, minorSize);
    if (twin == 0)
        return draw(0, s0.kLo, s0.kHi);
    const SegmentSteps s1 =
        Clip(a, b, major0, majorSign, majorSize, minor0 + twin, minorSign, minorSize);
    // The steps both take are walked once for both; the rest alone.
    const int64_t lo = std::max(s0.kLo, s1.kLo), hi = std::min(s0.kHi, s1.kHi);
    if (!fast || lo > hi)
        return draw(0, s0.kLo, s0.kHi) + draw(twin, s1.kLo, s1.kHi);
    int64_t written =
        draw(0, s0.kLo, std::min(s0.kHi, lo - 1)) + draw(0, std::max(s0.kLo, hi + 1), s0.kHi) +
        draw(twin, s1.kLo, std::min(s1.kHi, lo - 1)) + draw(twin, std::max(s1.kLo, hi + 1), s1.kHi);
    const int64_t moves = movesAt(lo);
    const int64_t major = major0 + majorSign * lo, minor = minor0 + minorSign * moves;
    const int64_t px = xMajor ? major : minor, py = xMajor ? minor : major;
    const ptrdiff_t across = xMajor ? ptrdiff_t(twin) * t.pitch : ptrdiff_t(twin);
    Run<Is555>(t.pixels + py * t.pitch + px, across, int32_t(hi - lo + 1), majorStep, minorStep,
               uint64_t(lo) * rate + (uint64_t(1) << 31), rate, grey, Level(v));
    return written + 2 * (hi - lo + 1);
}

// An oblique row of a bar: from p0 to p1 (whole pixels), shortened at both
// ends by s along the streak's direction. Nothing when the shortening leaves
// no length along the streak's own major axis. cosine and sine are the
// direction's Trig_Cos and Trig_Sin, taken once per streak: s times them,
// truncated toward zero, is Trig_MulCos and Trig_MulSin of s (|s| stays
// within 2^24, so nothing saturates).
template <bool Is555>
int64_t Oblique(const LineTarget& t, const LineStreak& st, int32_t cosine, int32_t sine, int32_t x0,
                int32_t y0, int32_t x1, int32_t y1, int32_t s, int32_t v, int32_t twin = 0) {
    const int32_t cx = int32_t(int64_t(s) * cosine / 65536);
    const int32_t cy = int32_t(int64_t(s) * sine / 65536);
    const int64_t sx = int64_t(x0) + cx, sy = int64_t(y0) + cy;
    const int64_t ex = int64_t(x1) - cx, ey = int64_t(y1) - cy;
    const bool horizontal = st.octant == 4 || st.octant == 7 || st.octant == 8 || st.octant == 11;
    const int64_t whole = horizontal ? int64_t(x1) - x0 : int64_t(y1) - y0;
    const int64_t left = horizontal ? ex - sx : ey - sy;
    if (whole == 0 || left == 0 || (whole > 0) != (left > 0))
        return 0;
    return Segment<Is555>(t, int32_t(sx), int32_t(sy), int32_t(ex), int32_t(ey), v, twin,
                          horizontal);
}

// The level of row i of n.
int32_t RowLevel(int32_t level, int64_t i, int64_t n) {
    return int32_t(level - int64_t(level) * i / n);
}

// The rows i of a side whose offset (c - i, or c + 1 + i, for a bar whose
// points span cMin..cMax across the offset axis) can reach 0 .. size - 1.
void SideRange(bool minus, int64_t cMin, int64_t cMax, int64_t size, int64_t n, int64_t* lo,
               int64_t* hi) {
    if (minus) {
        *lo = std::max<int64_t>(0, cMin - size + 1);
        *hi = std::min<int64_t>(n - 1, cMax);
    } else {
        *lo = std::max<int64_t>(0, -cMax - 1);
        *hi = std::min<int64_t>(n - 1, size - 2 - cMin);
    }
}

template <bool Is555>
int64_t Streak(const LineTarget& t, const LineStreak& st, int32_t dx, int32_t dy, int32_t w,
               int32_t level) {
    if (w <= 0 || level < 1)
        return 0;
    const int32_t x0 = (st.x0 >> 8) + dx, y0 = (st.y0 >> 8) + dy;
    const int32_t x1 = (st.x1 >> 8) + dx, y1 = (st.y1 >> 8) + dy;
    int64_t written = 0;
    switch (st.octant) {
        case 0:
        case 2:
        case 1:
        case 3: {
            const bool rows = st.octant == 0 || st.octant == 2;
            const int64_t c = rows ? y0 : x0;
            const int64_t size = rows ? t.height : t.width;
            for (int side = 0; side < 2; ++side) {
                int64_t lo, hi;
                SideRange(side == 0, c, c, size, w, &lo, &hi);
                for (int64_t i = lo; i <= hi; ++i) {
                    const int32_t v = RowLevel(level, i, w);
                    const int32_t off = side == 0 ? int32_t(-i) : int32_t(1 + i);
                    const int32_t cut = int32_t(kTaper * i);
                    written += rows ? Row<Is555>(t, y0 + off, x0 + cut, x1 - cut, v)
                                    : Column<Is555>(t, x0 + off, y0 + cut, y1 - cut, v);
                }
            }
            break;
        }
        default: {
            const bool horizontal =
                st.octant == 4 || st.octant == 7 || st.octant == 8 || st.octant == 11;
            const int32_t cosine = Trig_Cos(st.angle), sine = Trig_Sin(st.angle);
            const int64_t trig = std::llabs(horizontal ? cosine : sine);
            if (trig == 0)
                return 0;
            const int64_t n = int64_t(w) * 65536 / trig;
            // The shortening runs along the direction from point 0 to point 1.
            const int32_t sign = (st.octant >= 4 && st.octant <= 7) ? 1 : -1;
            // The rows move across: up and down for the flat ones, left and
            // right for the steep ones.
            const int64_t cMin = horizontal ? std::min(y0, y1) : std::min(x0, x1);
            const int64_t cMax = horizontal ? std::max(y0, y1) : std::max(x0, x1);
            const int64_t size = horizontal ? t.height : t.width;
            // Row i of the two sides (moved by -i and by 1 + i) is one segment
            // and its twin 2 i + 1 pixels on: they are walked together.
            int64_t lo0, hi0, lo1, hi1;
            SideRange(true, cMin, cMax, size, n, &lo0, &hi0);
            SideRange(false, cMin, cMax, size, n, &lo1, &hi1);
            for (int64_t i = std::min(lo0, lo1); i <= std::max(hi0, hi1); ++i) {
                const int32_t v = RowLevel(level, i, n);
                if (v < 1)
                    break;  // the levels only fall from here
                const bool minus = i >= lo0 && i <= hi0, plus = i >= lo1 && i <= hi1;
                if (!minus && !plus)
                    continue;
                const int64_t cut64 = sign * kTaper * i;
                const int32_t cut = int32_t(std::clamp<int64_t>(cut64, -(1 << 24), 1 << 24));
                // The first of the rows drawn, and the other one's distance.
                const int32_t off = minus ? int32_t(-i) : int32_t(1 + i);
                const int32_t twin = minus && plus ? int32_t(2 * i + 1) : 0;
                if (horizontal)
                    written += Oblique<Is555>(t, st, cosine, sine, x0, y0 + off, x1, y1 + off, cut,
                                              v, twin);
                else
                    written += Oblique<Is555>(t, st, cosine, sine, x0 + off, y0, x1 + off, y1, cut,
                                              v, twin);
            }
            break;
        }
    }
    return written;
}

// The new streaks of a frame: the accumulator gains rate and gives one
// streak per unit, as many as the list has room for beside its live ones.
int64_t TakeUnits(int32_t* accumulator, int64_t gain, int64_t unit, size_t live) {
    const int64_t sum = int64_t(*accumulator) + gain;
    const int64_t units = sum >= unit ? sum / unit : 0;
    const int64_t left = std::clamp<int64_t>(sum - units * unit, INT32_MIN / 2, INT32_MAX);
    *accumulator = int32_t(left);
    return std::clamp<int64_t>(kMaxStreaks - int64_t(live), 0, units);
}

// The ramp of the parameters: one step a frame until the length is reached.
void StepRamp(LineParam* params, int32_t count, int32_t* counter, int32_t length) {
    if (*counter >= length)
        return;
    ++*counter;
    for (int32_t k = 0; k < count; ++k) {
        LineParam& p = params[k];
        p.current = int32_t(p.start + (int64_t(p.end) - p.start) * *counter / length);
    }
}

void SetPair(LineParam* p, int32_t from, int32_t to) {
    if (to < 0) {
        p->start = p->end = p->current;
    } else if (from >= 0) {
        p->current = p->start = from;
        p->end = to;
    } else {
        p->start = p->current;
        p->end = to;
    }
}

void StartRamp(LineParam* params, int32_t count, int32_t frames, int32_t* counter,
               int32_t* length) {
    *counter = 0;
    *length = frames;
    if (frames == 0)
        for (int32_t k = 0; k < count; ++k)
            params[k].current = params[k].end;
}

// Locks the surface for the drawing; false when there is nothing to draw
// into.
bool LockTarget(Surface* surface, LineTarget* t) {
    SurfaceDesc desc;
    if (!surface || !Surf_Lock(surface, &desc))
        return false;
    t->pixels = desc.pixels;
    t->pitch = desc.pitch / 2;
    t->width = desc.width;
    t->height = desc.height;
    t->is555 = surface->is555;
    return true;
}

}  // namespace

int32_t Lines_Octant(int32_t angle) {
    const int32_t a = ((angle % 360) + 360) % 360;
    switch (a) {
        case 0:
            return 0;
        case 90:
            return 1;
        case 180:
            return 2;
        case 270:
            return 3;
        default:
            return 4 + a / 45;
    }
}

int64_t Lines_DrawStreak(const LineTarget& target, const LineStreak& streak, int32_t dx, int32_t dy,
                         int32_t halfWidth, int32_t level) {
    if (!target.pixels || target.width <= 0 || target.height <= 0)
        return 0;
    return target.is555 ? Streak<true>(target, streak, dx, dy, halfWidth, level)
                        : Streak<false>(target, streak, dx, dy, halfWidth, level);
}

// ---------------------------------------------------------------------------
// FocusLine

void FocusLine::Init(const ObjectParams* params) {
    parent = params ? reinterpret_cast<ScreenObject*>(params->w[27]) : nullptr;
    auto* owner = static_cast<FocusLines*>(parent);
    if (!owner) {
        Kill();
        return;
    }
    originX = Fixed(owner->GetX());
    originY = Fixed(owner->GetY());
    length = kFocusLength;
    halfWidth = owner->Param(3);
    brightness = owner->Param(4);
    const int32_t a = Sys_Rand() % 360;
    const int32_t r = Bounded(owner->Param(2));
    shape.angle = a;
    shape.octant = Lines_Octant(a);
    auto at = [](int32_t o, int32_t pixels) { return o + pixels * 256; };
    const int32_t L = length;
    switch (a) {
        case 0:
            shape.x0 = at(originX, r), shape.y0 = originY;
            shape.x1 = at(shape.x0, L), shape.y1 = shape.y0;
            break;
        case 90:
            shape.x0 = originX, shape.y0 = at(originY, r);
            shape.x1 = shape.x0, shape.y1 = at(shape.y0, L);
            break;
        case 180:
            shape.x1 = at(originX, -r), shape.y1 = originY;
            shape.x0 = at(shape.x1, -L), shape.y0 = shape.y1;
            break;
        case 270:
            shape.x1 = originX, shape.y1 = at(originY, -r);
            shape.x0 = shape.x1, shape.y0 = at(shape.y1, -L);
            break;
        default:
            if (a < 180) {
                shape.x0 = at(originX, Trig_MulCos(r, a));
                shape.y0 = at(originY, Trig_MulSin(r, a));
                shape.x1 = at(shape.x0, Trig_MulCos(L, a));
                shape.y1 = at(shape.y0, Trig_MulSin(L, a));
            } else {
                shape.x1 = at(originX, Trig_MulCos(r, a));
                shape.y1 = at(originY, Trig_MulSin(r, a));
                shape.x0 = at(shape.x1, Trig_MulCos(L, a));
                shape.y0 = at(shape.y1, Trig_MulSin(L, a));
            }
            break;
    }
}

void FocusLine::Update() {
    const auto* owner = static_cast<const FocusLines*>(parent);
    if (!owner)
        return;
    brightness -= owner->Param(5);
    if (brightness <= 0)
        Kill();
}

// ---------------------------------------------------------------------------
// FocusLines

void FocusLines::Init(const ObjectParams*) {
    layer = LAYER_BATTLE_EFFECT;
    x = 320;
    y = 240;
    for (LineParam& p : params)
        p = LineParam{};
    rampCounter = rampLength = 0;
    accumulator = 0;
    streaks.clear();
    Host_Trace("screen", "open FocusLines");
}

void FocusLines::Release() {
    for (auto& s : streaks)
        s->Release();
    streaks.clear();
    Host_Trace("screen", "close FocusLines");
}

void FocusLines::SetParams(int32_t frames, int32_t cx, int32_t cy, int32_t from1, int32_t to1,
                           int32_t from2, int32_t to2, int32_t from3, int32_t to3, int32_t from4,
                           int32_t to4, int32_t from5, int32_t to5) {
    if (Config.effectsLevel != 0)
        return;
    SetPos(cx, cy);
    const int32_t from[kParams] = {from1, from2, from3, from4, from5};
    const int32_t to[kParams] = {to1, to2, to3, to4, to5};
    for (int32_t k = 0; k < kParams; ++k)
        SetPair(&params[k], from[k], to[k]);
    StartRamp(params, kParams, frames, &rampCounter, &rampLength);
}

void FocusLines::Update() {
    StepRamp(params, kParams, &rampCounter, rampLength);
    const int64_t made = TakeUnits(&accumulator, Param(1), 16, streaks.size());
    for (int64_t i = 0; i < made; ++i) {
        ObjectParams p;
        p.w[27] = reinterpret_cast<intptr_t>(this);
        auto line = std::make_unique<FocusLine>();
        line->ResetBase();
        line->Init(&p);
        streaks.push_back(std::move(line));
    }
    bool off = false;
    for (const LineParam& p : params)
        off = off || p.current == 0;
    if (off) {
        for (auto& s : streaks)
            s->Release();
        streaks.clear();
    }
    for (auto& s : streaks)
        s->Update();
    std::erase_if(streaks, [](const std::unique_ptr<FocusLine>& s) {
        if (!s->dead)
            return false;
        s->Release();
        return true;
    });
}

int64_t FocusLines::DrawStreaks(const LineTarget& target, int32_t dx, int32_t dy) const {
    int64_t written = 0;
    for (const auto& s : streaks)
        written += Lines_DrawStreak(target, s->shape, dx, dy, s->halfWidth, s->brightness);
    return written;
}

void FocusLines::DrawTo(Surface* surface, int32_t dx, int32_t dy) {
    if (streaks.empty())
        return;
    LineTarget t;
    if (!LockTarget(surface, &t))
        return;
    const MapState& m = BattleMap;
    DrawStreaks(t, dx - m.zoomOffX - m.originX, dy - m.zoomOffY - m.originY);
    Surf_Unlock(surface);
}

// ---------------------------------------------------------------------------
// SpeedLine

void SpeedLine::Init(const ObjectParams* params) {
    parent = params ? reinterpret_cast<ScreenObject*>(params->w[27]) : nullptr;
    auto* owner = static_cast<SpeedLines*>(parent);
    if (!owner) {
        Kill();
        return;
    }
    const int32_t a = ((owner->Param(2) % 360) + 360) % 360;
    const int32_t L = Bounded(owner->Param(4));
    shape.angle = a;
    shape.octant = Lines_Octant(a);
    // Head and tail in 8.8; the head is point 1 while the flight runs
    // toward growing y (or x), else point 0.
    int32_t hx = 0, hy = 0;
    auto edgeY = [] { return Sys_Rand() % kScreenH; };
    auto edgeX = [] { return Sys_Rand() % kScreenW; };
    switch (a) {
        case 0:
            hx = 0, hy = edgeY();
            break;
        case 90:
            hx = edgeX(), hy = 0;
            break;
        case 180:
            hx = kScreenW, hy = edgeY();
            break;
        case 270:
            hx = edgeX(), hy = kScreenH;
            break;
        default: {
            // The share entering through the top or bottom edge follows the
            // sine of the direction, in percent.
            const int32_t sine = Trig_MulSin(100, a);
            const int32_t p = a < 180 ? sine : -sine;
            const bool side = Sys_Rand() % 100 >= p;
            const bool right = a > 90 && a < 270;
            const bool top = a < 180;
            if (side) {
                hx = right ? kScreenW : 0;
                hy = edgeY();
            } else {
                hx = edgeX();
                hy = top ? 0 : kScreenH;
            }
            break;
        }
    }
    const int32_t headX = hx * 256, headY = hy * 256;
    const int32_t tailDX = Trig_MulCos(L, a) * 256, tailDY = Trig_MulSin(L, a) * 256;
    switch (a) {
        case 0:
            shape.x1 = headX, shape.y1 = headY;
            shape.x0 = headX - L * 256, shape.y0 = headY;
            break;
        case 90:
            shape.x1 = headX, shape.y1 = headY;
            shape.x0 = headX, shape.y0 = headY - L * 256;
            break;
        case 180:
            shape.x0 = headX, shape.y0 = headY;
            shape.x1 = headX + L * 256, shape.y1 = headY;
            break;
        case 270:
            shape.x0 = headX, shape.y0 = headY;
            shape.x1 = headX, shape.y1 = headY + L * 256;
            break;
        default:
            if (a < 180) {
                shape.x1 = headX, shape.y1 = headY;
                shape.x0 = headX - tailDX, shape.y0 = headY - tailDY;
            } else {
                shape.x0 = headX, shape.y0 = headY;
                shape.x1 = headX - tailDX, shape.y1 = headY - tailDY;
            }
            break;
    }
}

void SpeedLine::Update() {
    const auto* owner = static_cast<const SpeedLines*>(parent);
    if (!owner)
        return;
    const int32_t speed = std::clamp(owner->Param(3), -(INT32_MAX / 256), INT32_MAX / 256);
    const int32_t mx = Trig_MulCos(speed * 256, shape.angle);
    const int32_t my = Trig_MulSin(speed * 256, shape.angle);
    shape.x0 += mx, shape.x1 += mx;
    shape.y0 += my, shape.y1 += my;
    constexpr int32_t W = kScreenW * 256, H = kScreenH * 256;
    bool gone = false;
    switch (shape.octant) {
        case 0:
            gone = shape.x0 >= W;
            break;
        case 1:
            gone = shape.y0 >= H;
            break;
        case 2:
            gone = shape.x1 < 0;
            break;
        case 3:
            gone = shape.y1 < 0;
            break;
        case 4:
        case 5:
            gone = shape.x0 >= W || shape.y0 >= H;
            break;
        case 6:
        case 7:
            gone = shape.x0 < 0 || shape.y0 >= H;
            break;
        case 8:
        case 9:
            gone = shape.x1 < 0 || shape.y1 < 0;
            break;
        default:
            gone = shape.x1 >= W || shape.y1 < 0;
            break;
    }
    if (gone)
        Kill();
}

// ---------------------------------------------------------------------------
// SpeedLines

void SpeedLines::Init(const ObjectParams*) {
    layer = LAYER_BATTLE_EFFECT;
    for (LineParam& p : params)
        p = LineParam{};
    rampCounter = rampLength = 0;
    accumulator = 0;
    streaks.clear();
    Host_Trace("screen", "open SpeedLines");
}

void SpeedLines::Release() {
    for (auto& s : streaks)
        s->Release();
    streaks.clear();
    Host_Trace("screen", "close SpeedLines");
}

void SpeedLines::SetParams(int32_t frames, int32_t from1, int32_t to1, int32_t from2, int32_t to2,
                           int32_t from3, int32_t to3, int32_t from4, int32_t to4, int32_t from5,
                           int32_t to5, int32_t from6, int32_t to6) {
    if (Config.effectsLevel != 0)
        return;
    const int32_t from[kParams] = {from1, from2, from3, from4, from5, from6};
    const int32_t to[kParams] = {to1, to2, to3, to4, to5, to6};
    for (int32_t k = 0; k < kParams; ++k)
        SetPair(&params[k], from[k], to[k]);
    StartRamp(params, kParams, frames, &rampCounter, &rampLength);
}

void SpeedLines::Update() {
    StepRamp(params, kParams, &rampCounter, rampLength);
    const int64_t made =
        TakeUnits(&accumulator, int64_t(Param(1)) * Param(3), 2560, streaks.size());
    for (int64_t i = 0; i < made; ++i) {
        ObjectParams p;
        p.w[27] = reinterpret_cast<intptr_t>(this);
        auto line = std::make_unique<SpeedLine>();
        line->ResetBase();
        line->Init(&p);
        streaks.push_back(std::move(line));
    }
    // The direction may be 0; every other parameter at 0 switches the lines
    // off.
    if (Param(1) == 0 || Param(3) == 0 || Param(4) == 0 || Param(5) == 0 || Param(6) == 0) {
        for (auto& s : streaks)
            s->Release();
        streaks.clear();
    }
    for (auto& s : streaks)
        s->Update();
    std::erase_if(streaks, [](const std::unique_ptr<SpeedLine>& s) {
        if (!s->dead)
            return false;
        s->Release();
        return true;
    });
}

int64_t SpeedLines::DrawStreaks(const LineTarget& target, int32_t dx, int32_t dy) const {
    int64_t written = 0;
    for (const auto& s : streaks)
        written += Lines_DrawStreak(target, s->shape, dx, dy, Param(5), Param(6));
    return written;
}

void SpeedLines::DrawTo(Surface* surface, int32_t dx, int32_t dy) {
    if (streaks.empty())
        return;
    LineTarget t;
    if (!LockTarget(surface, &t))
        return;
    DrawStreaks(t, dx, dy);
    Surf_Unlock(surface);
}
