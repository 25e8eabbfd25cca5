// Integer trigonometry, integer helpers and the drawing primitives.
#include "platform/gfx/fixmath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// sin of 0 to 90 degrees times 65536, one entry per degree: entry 30 is 32768, a half. Both ends
// are included so that the lookups below can mirror an index, such as 180 - d, without a special
// case.
const int32_t SinTable[91] = {
    0,     1143,  2287,  3429,  4571,  5711,  6850,  7986,  9120,  10252, 11380, 12504, 13625,
    14742, 15854, 16961, 18064, 19160, 20251, 21336, 22414, 23486, 24550, 25606, 26655, 27696,
    28729, 29752, 30767, 31772, 32768, 33753, 34728, 35693, 36647, 37589, 38521, 39440, 40347,
    41243, 42125, 42995, 43852, 44695, 45525, 46340, 47142, 47929, 48702, 49460, 50203, 50931,
    51643, 52339, 53019, 53683, 54331, 54963, 55577, 56175, 56755, 57319, 57864, 58393, 58903,
    59395, 59870, 60326, 60763, 61183, 61583, 61965, 62328, 62672, 62997, 63302, 63589, 63856,
    64103, 64331, 64540, 64729, 64898, 65047, 65176, 65286, 65376, 65446, 65496, 65526, 65536,
};

// Number of fraction bits Trig_Rotate shifts away. The value 16 matches the 65536 scale of
// SinTable.
int32_t TrigShift = 16;

namespace {

// Brings any angle into 0 to 359. The remainder of a negative number is negative or zero in C++,
// so -30 gives -30 and then 330.
int32_t Reduce(int64_t angle) {
    int64_t d = angle % 360;
    return static_cast<int32_t>(d < 0 ? d + 360 : d);
}

int32_t Saturate(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The table entry of sin(angle) without its sign, and whether the sign is
// minus.
int32_t SinEntry(int32_t angle, bool* negative) {
    // The other three quadrants are mirrored onto the first: 210 reads entry 30 with a minus sign.
    int32_t d = Reduce(angle);
    *negative = d > 180;
    if (d <= 90) {
        return SinTable[d];
    }
    if (d <= 180) {
        return SinTable[180 - d];
    }
    if (d <= 270) {
        return SinTable[d - 180];
    }
    return SinTable[360 - d];
}

// Uses the sine table through cos(d) = sin(90 - d): 120 reads entry 30 with a minus sign. At 270
// the entry is 0, so its sign does not matter.
int32_t CosEntry(int32_t angle, bool* negative) {
    int32_t d = Reduce(angle);
    *negative = d > 90 && d <= 270;
    if (d <= 90) {
        return SinTable[90 - d];
    }
    if (d <= 180) {
        return SinTable[d - 90];
    }
    if (d <= 270) {
        return SinTable[270 - d];
    }
    return SinTable[d - 270];
}

// r x entry / 65536, truncated toward zero, then signed.
int32_t MulEntry(int32_t r, int32_t entry, bool negative) {
    // Cutting the fraction before applying the sign keeps opposite angles symmetric: r = 3 at 30
    // degrees gives 1 and at 210 degrees -1, where a right shift of the negative product would
    // give -2.
    int64_t product = static_cast<int64_t>(r) * entry / 65536;
    // Negating the product for r = INT32_MIN at 270 degrees gives 2147483648, one more than fits,
    // hence the limit.
    return Saturate(negative ? -product : product);
}

}  // namespace

// ---------------------------------------------------------------------------
// Trigonometry

void Trig_SetShift(int32_t shift) {
    // 1 << shift must stay a positive 32-bit value.
    TrigShift = std::clamp<int32_t>(shift, 0, 30);
}

int32_t Trig_Sin(int32_t angle) {
    bool negative;
    int32_t entry = SinEntry(angle, &negative);
    return negative ? -entry : entry;
}

int32_t Trig_Cos(int32_t angle) {
    bool negative;
    int32_t entry = CosEntry(angle, &negative);
    return negative ? -entry : entry;
}

// Multiplies in 64 bits by the 65536-scaled table, independent of TrigShift: r = 100 at 30 degrees
// gives 50.
int32_t Trig_MulSin(int32_t r, int32_t angle) {
    bool negative;
    int32_t entry = SinEntry(angle, &negative);
    return MulEntry(r, entry, negative);
}

int32_t Trig_MulCos(int32_t r, int32_t angle) {
    bool negative;
    int32_t entry = CosEntry(angle, &negative);
    return MulEntry(r, entry, negative);
}

// Returns the sine with its sign turned, which makes Trig_Rotate turn counter-clockwise on a
// screen whose y grows downward. At 90 and 270 degrees the value is exactly one unit of TrigShift,
// so shifting it back loses nothing.
int32_t Trig_RotSin(int32_t angle) {
    int32_t d = Reduce(angle);
    if (d == 90) {
        return -(1 << TrigShift);
    }
    if (d == 270) {
        return 1 << TrigShift;
    }
    return -Trig_Sin(d);
}

int32_t Trig_RotCos(int32_t angle) {
    int32_t d = Reduce(angle);
    if (d == 0) {
        return 1 << TrigShift;
    }
    if (d == 180) {
        return -(1 << TrigShift);
    }
    return Trig_Cos(d);
}

void Trig_Rotate(Point* out, int32_t x, int32_t y, int32_t angle, int32_t cx, int32_t cy) {
    if (!out) {
        return;
    }
    int64_t dx = static_cast<int64_t>(x) - cx;
    int64_t dy = static_cast<int64_t>(y) - cy;
    int64_t rx, ry;
    // Quarter turns are done without multiplication. At 90, the point (10, 0) about the origin
    // becomes (0, -10), which is up on the screen. The cases match the angle as given; 450 goes
    // through the default branch and gets the same result from the exact units.
    switch (angle) {
        case 0:
        case 360:
            rx = x;
            ry = y;
            break;
        case 90:
            rx = cx + dy;
            ry = cy - dx;
            break;
        case 180:
            rx = cx - dx;
            ry = cy - dy;
            break;
        case 270:
            rx = cx - dy;
            ry = cy + dx;
            break;
        default: {
            // In 64 bits, so that no distance overflows; >> of a negative
            // value rounds toward minus infinity.
            int64_t s = Trig_RotSin(angle);
            int64_t c = Trig_RotCos(angle);
            // With (100, 0) about the origin at 30 degrees, c is 56755 and s is -32768: x is
            // 5675500 >> 16 = 86 and y is -3276800 >> 16 = -50.
            rx = cx + ((c * dx - s * dy) >> TrigShift);
            ry = cy + ((c * dy + s * dx) >> TrigShift);
            break;
        }
    }
    out->x = Saturate(rx);
    out->y = Saturate(ry);
}

// The direction from the first point to the second, 0 to 359. With y growing downward, 90 is down
// and 270 is up. Two equal points give 0.
int32_t Trig_Angle(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    double dy = static_cast<double>(static_cast<int64_t>(y1) - y0);
    double dx = static_cast<double>(static_cast<int64_t>(x1) - x0);
    double radians = (dx == 0.0 && dy == 0.0) ? 0.0 : std::atan2(dy, dx);
    // The degree factor is 360 / 6.283, not 180 / pi: directions are tuned on
    // it (7, 57 gives 83 here, 82 with 180 / pi).
    int32_t degrees = static_cast<int32_t>(radians * 57.297469361769856);
    // The fraction is already cut toward zero; only then is a negative angle moved up, so straight
    // up goes from -90.003 to -90 to 270.
    return Reduce(degrees);
}

int32_t Trig_Sector(int32_t angle, int32_t width) {
    if (width < 1) {
        return 0;
    }
    int32_t a = Reduce(angle);
    // Sector 0 is centred on 90 degrees by adding half a width. With width 45, angles 68 to 112
    // give 0 to 44 and so sector 0, while 113 gives 45 and sector 1. From width 180 up, sector 0
    // starts at 90 instead.
    int32_t v = width < 180 ? a - 90 + (width >> 1) : a - 90;
    if (v < 0) {
        v = Reduce(v);
    }
    return v / width;
}

int32_t Trig_AngleDiff(int32_t a, int32_t b) {
    int64_t d = static_cast<int64_t>(a) - b;
    if (d < 0) {
        d = -d;
    }
    // Takes the shorter way round: 350 and 10 differ by 340, which becomes 20. Inputs are not
    // reduced first, so a difference above 360 gives its excess over 360.
    if (d > 180) {
        d = 360 - d >= 0 ? 360 - d : d - 360;
    }
    // The sign depends on b alone, not on which angle is larger. The division truncates, so b from
    // -89 to 179 gives a negative result: (350, 10) returns -20 and (10, 350) returns 20.
    int32_t quarter = b / 90;
    return Saturate(quarter == 0 || quarter == 1 ? -d : d);
}

// ---------------------------------------------------------------------------
// Integer helpers

int32_t Math_DistSq(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int64_t dx = static_cast<int64_t>(x0) - x1;
    int64_t dy = static_cast<int64_t>(y0) - y1;
    // A distance of 65536 or more on either axis is beyond any 32-bit
    // result; below that the squares and their sum fit 64 bits.
    if (dx < -65535 || dx > 65535 || dy < -65535 || dy > 65535) {
        return INT32_MAX;
    }
    // A distance of 65535 on one axis already squares to 4294836225, so the sum is capped rather
    // than cast.
    return static_cast<int32_t>(std::min<int64_t>(dx * dx + dy * dy, INT32_MAX));
}

// Rounds up: the result is the smallest n with n * n >= v, and at least 1, also for zero and
// negative input. For 10 the estimate 3 is raised to 4. The two loops correct the floating-point
// estimate either way.
int32_t Math_Sqrt(int32_t v) {
    if (v <= 1) {
        return 1;
    }
    int64_t target = v;
    int64_t n = static_cast<int64_t>(std::sqrt(static_cast<double>(v)));
    while (n * n < target) {
        ++n;
    }
    while (n > 1 && (n - 1) * (n - 1) >= target) {
        --n;
    }
    return static_cast<int32_t>(n);
}

// The length of the decimal text, so a minus sign counts too: -12 gives 3.
int32_t Math_DigitCount(int32_t n) {
    char text[16];
    return std::snprintf(text, sizeof(text), "%d", static_cast<int>(n));
}

// Position 0 is the last digit: for 507 it gives 7. A position outside the text gives 0 when flag
// is set, else -1; one that falls on the minus sign gives 0.
int32_t Math_GetDigit(int32_t n, int32_t pos, int32_t flag) {
    char text[16];
    int32_t length = std::snprintf(text, sizeof(text), "%d", static_cast<int>(n));
    if (pos < 0 || pos >= length) {
        return flag ? 0 : -1;
    }
    char c = text[length - 1 - pos];
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

// ---------------------------------------------------------------------------
// Primitives

namespace {

// A locked surface seen as pixels of type P.
template <typename P>
struct Canvas {
    uint8_t* base;
    int32_t pitch;
    int32_t width;
    int32_t height;
    P colour;

    // The pitch is in bytes, so the offset is added before the cast to P. There is no range check
    // here; callers test y first.
    P* Row(int32_t y) const { return reinterpret_cast<P*>(base + static_cast<size_t>(y) * pitch); }

    void Pixel(int64_t x, int64_t y) const {
        if (x >= 0 && x < width && y >= 0 && y < height) {
            Row(static_cast<int32_t>(y))[x] = colour;
        }
    }

    // The end x1 is not drawn: 2 to 5 fills 2, 3 and 4. The ends must come in order, since with x0
    // above x1 both limits come from x0 and nothing is drawn. VLine follows the same rules.
    void HLine(int32_t x0, int32_t x1, int32_t y) const {
        if (y < 0 || y >= height) {
            return;
        }
        int32_t right = std::max(x0, x1);
        if (right >= width) {
            right = width - 1;
        }
        int32_t left = std::max(x0, 0);
        if (left >= width || right < 0 || right <= left) {
            return;
        }
        P* row = Row(y);
        std::fill(row + left, row + right, colour);
    }

    void VLine(int32_t y0, int32_t y1, int32_t x) const {
        if (x < 0 || x >= width) {
            return;
        }
        int32_t bottom = std::max(y0, y1);
        if (bottom >= height) {
            bottom = height - 1;
        }
        int32_t top = std::max(y0, 0);
        if (top >= height || bottom < 0) {
            return;
        }
        for (int32_t y = top; y < bottom; ++y) {
            Row(y)[x] = colour;
        }
    }

    // Walks one eighth of the circle from (r, 0) until x and y meet and mirrors each point into
    // the other seven. e is the running error: y advances on each pass, and x moves inward only
    // when e falls below zero. Pixel clips each point by itself, so the centre may lie off the
    // surface.
    void Circle(int32_t cx, int32_t cy, int32_t r) const {
        if (r < 0) {
            return;
        }
        // 64 bits: neither the error term nor the coordinates may wrap.
        int64_t x = r, y = 0, e = r;
        while (x >= y) {
            Pixel(cx + x, cy + y);
            Pixel(cx - x, cy + y);
            Pixel(cx + x, cy - y);
            Pixel(cx - x, cy - y);
            Pixel(cx + y, cy + x);
            Pixel(cx - y, cy + x);
            Pixel(cx + y, cy - x);
            Pixel(cx - y, cy - x);
            e = e + 1 - 2 * y;
            ++y;
            if (e < 0) {
                e = e + 2 * x - 2;
                --x;
            }
        }
    }
};

// Locks the surface, hands a canvas of its pixel size to draw and unlocks. A
// lock that fails draws nothing (and is not unlocked).
template <typename Draw>
void WithCanvas(Surface* surface, uint32_t colour, Draw draw) {
    SurfaceDesc desc;
    if (Surf_Lock(surface, &desc) != 1) {
        return;
    }
    auto* base = reinterpret_cast<uint8_t*>(desc.pixels);
    if (base) {
        // The colour is cut to the pixel type chosen here. An unknown depth draws nothing but
        // still reaches the unlock below.
        switch (desc.bitCount) {
            case 8:
                draw(Canvas<uint8_t>{base, desc.pitch, desc.width, desc.height,
                                     static_cast<uint8_t>(colour)});
                break;
            case 16:
                draw(Canvas<uint16_t>{base, desc.pitch, desc.width, desc.height,
                                      static_cast<uint16_t>(colour)});
                break;
            case 32:
                draw(Canvas<uint32_t>{base, desc.pitch, desc.width, desc.height, colour});
                break;
            default:
                break;
        }
    }
    Surf_Unlock(surface);
}

}  // namespace

// The lambda takes auto because the canvas type depends on the pixel size, known only after the
// lock.
void Prim_HLine(Surface* surface, int32_t x0, int32_t x1, int32_t y, uint32_t colour) {
    WithCanvas(surface, colour, [&](const auto& canvas) { canvas.HLine(x0, x1, y); });
}

void Prim_VLine(Surface* surface, int32_t y0, int32_t y1, int32_t x, uint32_t colour) {
    WithCanvas(surface, colour, [&](const auto& canvas) { canvas.VLine(y0, y1, x); });
}

void Prim_Rect(Surface* surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
    // Sorted because HLine and VLine draw nothing when their ends are reversed. All four edges are
    // then drawn under a single lock.
    int32_t left = std::min(x0, x1), right = std::max(x0, x1);
    int32_t top = std::min(y0, y1), bottom = std::max(y0, y1);
    WithCanvas(surface, colour, [&](const auto& canvas) {
        canvas.HLine(left, right, top);
        canvas.HLine(left, right, bottom);
        canvas.VLine(top, bottom, left);
        canvas.VLine(top, bottom, right);
    });
}

void Prim_Circle(Surface* surface, int32_t cx, int32_t cy, int32_t r, uint32_t colour) {
    WithCanvas(surface, colour, [&](const auto& canvas) { canvas.Circle(cx, cy, r); });
}
