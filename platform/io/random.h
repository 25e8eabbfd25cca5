// The process-wide random generator: state = state x 214013 + 2531011
// (mod 2^32), result (state >> 16) & 0x7FFF. Seeded once at start-up.
#pragma once

#include <cstdint>

void Sys_Srand(uint32_t seed);
int Sys_Rand();  // 0 to 32767
