// The frames of the software blitters and their row operations.
//
// A frame clips a blit, locks both surfaces and walks the source; each row
// of the destination is handed to a row operation together with the source
// pixels that land on it, already in destination order (mirroring and
// scaling are done by the frame). A row operation knows one blend rule for
// one pixel layout, keyed or not.
#pragma once

#include <cstdint>

#include "platform/gfx/blend.h"
#include "platform/gfx/surface.h"
#include "platform/io/rect.h"

// The clipped area of a blit: the destination point and size, and whether
// it is scaled.
struct BltArea {
    int32_t x, y;
    int32_t width, height;
    bool scaled;
};

// One destination row: src[j] lands on dst[j] for j < count. The walk
// counters of the tile patterns: rowCounter counts the rows of the area
// from its height down to 1 in the order the source is walked, and the
// pixel landing on dst[j] has the column counter firstCounter + j x
// counterStep (width down to 1 in walk order).
struct BltRow {
    uint16_t* dst;
    const uint16_t* src;
    int32_t count;
    int32_t rowCounter;
    int32_t firstCounter;
    int32_t counterStep;
    const BltArea* area;
};

struct BltOp;
using BltRowFn = void (*)(const BltRow& row, const BltOp& op);

// A blend rule: its row operations by layout ([0] 5-6-5, [1] 5-5-5) and key
// ([0] every pixel, [1] source pixels of 0 left out), and its parameters.
struct BltOp {
    BltRowFn rows[2][2];
    bool keyed;
    uint32_t param;          // a level, a grey or a pixel value, as the rule reads it
    const uint8_t* pattern;  // the tile pattern of the level
    int32_t level;           // the tile level
};

// The unscaled frame: the source rectangle (srcRect or the whole source,
// refused when it is not inside the source) is clipped with Blt_Clip
// against clip (ClipRect for the blend blitters; null: the destination's
// bounds), mirrored by mode's bits, and drawn at (x, y). 1 when something
// was drawn.
int Blt_FrameUnscaled(Surface* dst, int32_t x, int32_t y, const Surface* src, const Rect* srcRect,
                      const Rect* clip, BlendMode mode, const BltOp& op);
// The scaled frame: clipped with Blt_ClipStretch against ClipRect (the
// clipped rectangle is left in *dstRect when something is drawn; on 0 it is
// left as passed; null is the whole destination), columns and rows stepped
// by the Blt_MakeSteps rule.
int Blt_FrameScaled(Surface* dst, Rect* dstRect, const Surface* src, const Rect* srcRect,
                    BlendMode mode, const BltOp& op);

// Row operations of the blend rules. Each family fills op.rows.
enum BltRule : int32_t {
    BLTRULE_COPY,        // s (the tile pattern decides where, when op.pattern is set)
    BLTRULE_MIX,         // per channel the MixTable entry [param][d][s]
    BLTRULE_SUBMIX,      // per channel the SubTable entry [param][d][s]
    BLTRULE_HALF,        // ((d AND m) + (s AND m)) >> 1
    BLTRULE_ADD,         // saturating add of s AND m
    BLTRULE_ADD50,       // of (s AND h) >> 1
    BLTRULE_ADD25,       // of (s AND q) >> 2
    BLTRULE_SUB,         // saturating subtract of s AND m
    BLTRULE_SUB50,       // of (s AND h) >> 1
    BLTRULE_SUB25,       // of (s AND q) >> 2
    BLTRULE_FILL,        // param
    BLTRULE_FILLHALF,    // ((d AND m) + (param AND m)) >> 1
    BLTRULE_SUBLUT,      // per channel SubTable[31][d][channel of param]
    BLTRULE_DARKEN,      // per channel floor(c x param / 32) of s
    BLTRULE_BRIGHTDOWN,  // per channel MixTable[param][0][c] of s
    BLTRULE_BRIGHTUP,    // per channel MixTable[param][max][c] of s
    BLTRULE_FADEDOWN,    // saturating subtract of the grey param from s
    BLTRULE_FADEUP,      // saturating add of the grey param to s AND m
    BLTRULE_TILE,        // s where op.pattern lights the pixel
};
// An operation of the rule with its parameter.
BltOp Blt_MakeOp(BltRule rule, uint32_t key, uint32_t param);

// The source rectangle of a blit: the given one when it lies inside the
// source, the whole source when none is given; false for a rectangle that
// does not lie inside, and for a null source.
bool Blt_SourceRect(const Surface* src, const Rect* given, Rect* out);
