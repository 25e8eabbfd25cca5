// Per-channel reference model of the colour rules of the quad, tint and
// noise blits, written from their formulas one channel at a time, and the
// random generator's sequence for the noise.
#pragma once

#include <algorithm>
#include <cstdint>

namespace tint_model {

inline int FloorDiv(int a, int b) {
    int q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The blend tables' entry at level k (0..95) for destination channel d and
// source channel s of a channel whose largest value is max.
inline int Mix(int k, int d, int s, int max) {
    if (k >= 32) {
        return std::min(max, d + FloorDiv((k - 32) * s, 32));
    }
    if (k == 0) {
        return s == 0 ? 0 : d;
    }
    if (k == 31) {
        return s;
    }
    int v = d + FloorDiv(k * (s - d), 32);
    return (s >= 1 && v == 0) ? 1 : v;
}

// A channel scaled by a tint factor: 0 for 0, unchanged for 31, else
// floor(f x c / 32) but at least 1 for a non-zero channel.
inline int Tint(int f, int c) {
    f = std::clamp(f, 0, 31);
    if (f == 0) {
        return 0;
    }
    if (f == 31) {
        return c;
    }
    int v = f * c / 32;
    return (c >= 1 && v == 0) ? 1 : v;
}

struct Rgb {
    int r, g, b;
};

inline int GreenMax(bool is555) {
    return is555 ? 31 : 63;
}

inline Rgb Split(uint16_t p, bool is555) {
    if (is555) {
        return {(p >> 10) & 31, (p >> 5) & 31, p & 31};
    }
    return {p >> 11, (p >> 5) & 63, p & 31};
}

inline uint16_t Join(Rgb c, bool is555) {
    if (is555) {
        return static_cast<uint16_t>((c.r << 10) | (c.g << 5) | c.b);
    }
    return static_cast<uint16_t>((c.r << 11) | (c.g << 5) | c.b);
}

// Applies f(channel value, destination channel value, channel max) to each
// channel of s and d.
template <typename F>
uint16_t PerChannel(uint16_t s, uint16_t d, bool is555, F f) {
    Rgb a = Split(s, is555), b = Split(d, is555);
    return Join({f(a.r, b.r, 31), f(a.g, b.g, GreenMax(is555)), f(a.b, b.b, 31)}, is555);
}

// Quad brightness: level 0 black, 31 unchanged, 62 white.
inline uint16_t Bright(uint16_t s, int level, bool is555) {
    return PerChannel(s, 0, is555, [&](int c, int, int max) {
        return level < 32 ? Mix(level, 0, c, max) : Mix(62 - level, max, c, max);
    });
}

// The process-wide generator: state x 214013 + 2531011, result bits 16..30.
struct Lcg {
    uint32_t state;
    int Next() {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    }
};

// One pixel of the noise at level L (0..31): green moves L / 32 of its way
// to full, red and blue (L - 8) / 32 of theirs.
inline uint16_t NoisePixel(uint16_t s, int level, bool is555) {
    Rgb c = Split(s, is555);
    int rb = std::max(level - 8, 0);
    c.g += (GreenMax(is555) - c.g) * level / 32;
    c.r += (31 - c.r) * rb / 32;
    c.b += (31 - c.b) * rb / 32;
    return Join(c, is555);
}

}  // namespace tint_model
