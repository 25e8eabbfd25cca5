// Test helper: a small deterministic generator (xorshift32) for the tests
// that draw random pictures and cases.
#pragma once

#include <cstdint>

class XorShift {
public:
    explicit XorShift(uint32_t seed) : state_(seed ? seed : 1) {}
    uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // lo..hi inclusive.
    int32_t In(int32_t lo, int32_t hi) { return lo + int32_t(Next() % uint32_t(hi - lo + 1)); }
    bool Chance(int percent) { return In(0, 99) < percent; }

private:
    uint32_t state_;
};
