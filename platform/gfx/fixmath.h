// Integer trigonometry, small integer helpers and the drawing primitives.
//
// Angles are whole degrees, any integer value; an angle reduced to 0..359 is
// its remainder modulo 360 taken as never negative (-30 is 330). Sines and
// cosines are 16.16 fixed point (65536 = 1.0) read from one quarter-wave
// table. Directions on the screen: 0 along growing x, 90 along growing y
// (down), 180 along falling x, 270 along falling y.
//
// The primitives write straight into a surface: single pixels, horizontal
// and vertical lines, rectangle outlines and circle outlines, clipped to the
// surface. They serve debug drawing and a few bars and rules of the menus.
#pragma once

#include <cstdint>

#include "platform/gfx/surface.h"
#include "platform/io/rect.h"

// sin(d degrees) x 65536 rounded down, d = 0..90 (entry 30 is 32768, entry 90
// is 65536).
extern const int32_t SinTable[91];
// Fraction bits of Trig_RotSin, Trig_RotCos and Trig_Rotate; 16 after
// start-up.
extern int32_t TrigShift;

// Sets TrigShift (0..30; values outside are brought to the nearest end).
void Trig_SetShift(int32_t shift);

// sin and cos as 16.16.
int32_t Trig_Sin(int32_t angle);
int32_t Trig_Cos(int32_t angle);
// r x sin(angle) and r x cos(angle) as integers: the product of r and the
// table entry is divided by 65536 truncating toward zero before the
// quadrant's sign is applied (Trig_MulSin(3, 210) is -1).
int32_t Trig_MulSin(int32_t r, int32_t angle);
int32_t Trig_MulCos(int32_t r, int32_t angle);
// Minus sin(angle) and cos(angle) in units of 1 << TrigShift; exactly
// +-(1 << TrigShift) at the quarter turns.
int32_t Trig_RotSin(int32_t angle);
int32_t Trig_RotCos(int32_t angle);
// Rotates (x, y) about (cx, cy) into *out. A positive angle turns
// counter-clockwise on the screen: (cx + 10, cy) at 90 becomes (cx, cy - 10).
// The angles 0, 90, 180, 270 and 360 (as given, not reduced) are exact; any
// other angle goes through Trig_RotSin and Trig_RotCos, shifting the products
// right by TrigShift (rounding toward minus infinity).
void Trig_Rotate(Point* out, int32_t x, int32_t y, int32_t angle, int32_t cx, int32_t cy);
// Direction in 0..359 from (x0, y0) to (x1, y1); 0 for the same point.
int32_t Trig_Angle(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// Number of the sector of width degrees that holds the angle, sector 0
// centred on 90 degrees (sectors of 180 degrees or more start at 90). 0 for
// a width below 1.
int32_t Trig_Sector(int32_t angle, int32_t width);
// Signed difference of the directions a (one's own facing) and b (toward a
// target, 0..359), magnitude 0 to 180: negative exactly when b lies in
// -89..179.
int32_t Trig_AngleDiff(int32_t a, int32_t b);

// (x0 - x1)^2 + (y0 - y1)^2, at most INT32_MAX.
int32_t Math_DistSq(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// The smallest n >= 1 with n x n >= v.
int32_t Math_Sqrt(int32_t v);
// Characters of n written in decimal, a minus sign included.
int32_t Math_DigitCount(int32_t n);
// The decimal digit of n at position pos from the right (0 = units); the
// minus sign reads as 0. A position with no digit (beyond the left end, or
// negative) gives 0 when flag is non-zero, else -1.
int32_t Math_GetDigit(int32_t n, int32_t pos, int32_t flag);

// Primitives. Each locks the whole surface once, draws with the pixel size of
// the surface's bit count (8, 16 or 32 bits, the colour's low bits; any other
// bit count draws nothing) and unlocks. Lines are half-open: a horizontal
// line writes the columns from x0 (raised to 0) up to but not including the
// larger end, which is first lowered to width - 1; so the far end, the last
// column of the surface and anything with x0 > x1 stay undrawn. Vertical
// lines likewise by rows.
void Prim_HLine(Surface* surface, int32_t x0, int32_t x1, int32_t y, uint32_t colour);
void Prim_VLine(Surface* surface, int32_t y0, int32_t y1, int32_t x, uint32_t colour);
// The outline between two corners in any order, as four half-open lines: the
// corner (right, bottom) stays undrawn.
void Prim_Rect(Surface* surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour);
// Circle outline of radius r (nothing for r < 0; r = 0 is the centre pixel).
void Prim_Circle(Surface* surface, int32_t cx, int32_t cy, int32_t r, uint32_t colour);
