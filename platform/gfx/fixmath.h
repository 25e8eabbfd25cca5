// Fixed-point trigonometry and primitive drawing.
#pragma once

#include <cstdint>

// Sets the fixed-point shift of the trigonometry results (16: 16.16).
void Trig_SetShift(int32_t shift);
