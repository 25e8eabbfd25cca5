// Quad (four-corner) warp blits: a source rectangle mapped onto any four
// destination points, filled row by row with nearest-pixel texture mapping.
// The image parts of the adventure draw rotated, scaled and distorted
// pictures with them.
//
// Corners are eight values x0, y0, x1, y1, x2, y2, x3, y3 in destination
// pixels: corner 0 receives the source rectangle's top-left pixel, corner 1
// its top-right, corner 2 its bottom-right and corner 3 its bottom-left.
// Concave or self-crossing corner sets fill, per row, the span between the
// leftmost and rightmost edge point of that row.
//
// Only the destination's width and its rows 0..479 (the edge table) limit
// the drawing; ClipRect does not apply. key non-zero skips source pixels of
// value 0. Every member returns 0.
#pragma once

#include <cstdint>

#include "platform/gfx/surface.h"
#include "platform/io/rect.h"

// One destination row of the edge table: the leftmost and rightmost column
// that an edge reached on it, with the texture coordinates there (absolute
// source coordinates in 8.8 fixed point). An empty row has xMin > xMax.
struct QuadEdgeRow {
    int32_t xMin, xMax;
    int32_t uAtMin, vAtMin;
    int32_t uAtMax, vAtMax;
};

constexpr int32_t QUAD_EDGE_ROWS = 480;

// Scratch space shared by all quad blits, filled anew by every call.
extern QuadEdgeRow EdgeTable[QUAD_EDGE_ROWS];

// Empties every row of EdgeTable.
void Quad_ClearEdges();
// Enters the edge from (xA, yA) to (xB, yB) into EdgeTable, its texture
// running from (uA, vA) to (uB, vB) (whole source pixels). The edge steps
// along its longer axis one pixel at a time, the other axis in 16.16 fixed
// point; rows outside 0..479 are passed over.
void Quad_Edge(int32_t xA, int32_t yA, int32_t xB, int32_t yB, int32_t uA, int32_t vA, int32_t uB,
               int32_t vB);

// srcRect null means the whole source; a rectangle reaching outside the
// source is cut to it (nothing is drawn when nothing is left). A lock that
// fails draws nothing.
//
// Plain copy of the source pixel.
int Quad_Blt(Surface* dst, const int32_t corners[8], Surface* src, const Rect* srcRect,
             uint32_t key);
// The source pixel's brightness changed, level 0..62 (brought into that
// range): below 32 each channel c becomes MixTable[level][0][c] (0 black),
// from 32 on MixTable[62 - level][max][c] (toward full; at 62 every channel
// but those at 0 is full). 31 leaves the pixel. The destination is not read.
int Quad_BltBright(Surface* dst, const int32_t corners[8], Surface* src, const Rect* srcRect,
                   int32_t level, uint32_t key);
// Alpha blend of the source over the destination at level 0..32 (31 the
// source, 32 the destination unchanged; brought into 0..32).
int Quad_BltAlpha(Surface* dst, const int32_t corners[8], Surface* src, const Rect* srcRect,
                  int32_t level, uint32_t key);
// The source added to the destination at additive level 0..63 (brought into
// 0..63): each channel gains level / 32 of the source's, up to full.
int Quad_BltAlphaAdd(Surface* dst, const int32_t corners[8], Surface* src, const Rect* srcRect,
                     int32_t level, uint32_t key);
