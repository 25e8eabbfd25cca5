// Writing a presented picture to a 24-bit BMP file (the headless runner's
// --dump-frame, tesstool).
#pragma once

#include <cstdint>

// Writes a width x height picture of 16-bit pixels (pitch in bytes, 5-5-5
// when is555, else 5-6-5) as a bottom-up 24-bit BMP, with an atomic write.
// The path is the system's (a name from the command line). 1 ok, 0 failed.
int Bmp_Write24(const char* utf8Path, const uint16_t* pixels, int width, int height, int pitch,
                bool is555);
