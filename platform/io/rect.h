// Rectangles and points: four signed 32-bit integers left, top, right,
// bottom (right and bottom exclusive where a caller clips), and x, y.
#pragma once

#include <cstdint>

struct Rect {
    int32_t left, top, right, bottom;
};
static_assert(sizeof(Rect) == 16);

struct Point {
    int32_t x, y;
};
static_assert(sizeof(Point) == 8);

int Rect_Set(Rect* rect, int32_t left, int32_t top, int32_t right, int32_t bottom);
int Rect_Copy(Rect* dst, const Rect* src);
int Rect_Offset(Rect* rect, int32_t dx, int32_t dy);
// 1 and out = a and b intersected; 0 (out untouched) when the result is empty.
int Rect_Intersect(Rect* out, const Rect* a, const Rect* b);
int Rect_Contains(const Rect* outer, const Rect* inner);
int Rect_ContainsPt(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t x, int32_t y);
void Pt_Set(Point* point, int32_t x, int32_t y);
