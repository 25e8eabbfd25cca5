// The process-wide random generator (a linear congruential generator with
// 15-bit results). The order of draws matters to the game, so every consumer
// shares this one state.
#include "platform/io/random.h"

namespace {
uint32_t RandomState = 1;
}

void Sys_Srand(uint32_t seed) {
    RandomState = seed;
}

int Sys_Rand() {
    RandomState = RandomState * 214013u + 2531011u;
    return (int)((RandomState >> 16) & 0x7FFF);
}
