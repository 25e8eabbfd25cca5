// Sprite files and the drawing that every sprite draw ends in.
//
// A sprite file (SPR) holds bitmaps, kept as surface slots (surfslot.h),
// frames of rectangular chips cut from them, each frame with 32 judgement
// rectangles for the battle's hit tests, and 512 animations of frame steps.
// Up to 80 files are loaded at a time, each in a numbered slot.
//
// SPR file, little-endian: the three bytes "SPR", then one LzPack block
// (codec.h) whose unpacked bytes are:
//   u16 bitmap count B (at most 512), B zero-terminated names (no
//   extension); u16 frame count F; F frames, each {u16 chip count N, u16
//   wait, u32 unused, u16 flip bits, N chips of 40 bytes (SpriteChip), 32
//   judgement rectangles of 16 bytes}; 512 animations, each {u16 step count
//   S, u8 direction-count index, u8 mirror mode, S steps {u16 frame, i16
//   wait}}.
// Files are outside input: every read is bounded by the unpacked bytes, and
// a file that does not hold what it claims (or whose rectangles reach past
// +-32767) is refused whole.
//
// Drawing: a sprite draw names a BlendMode (platform/gfx/blend.h) and ends
// in Spr_BltMode or Spr_BltModeStretch, which pick the blitter by the mode's
// first bit in the dispatch order. Sprites draw into the render target, a
// surface-handle variable (the back buffer's by default), at their position
// plus the draw offset.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/blend.h"
#include "platform/gfx/surface.h"
#include "platform/io/rect.h"

class DataStream;

inline constexpr int32_t SPRFILE_COUNT = 80;
inline constexpr int32_t SPR_MAX_BITMAPS = 512;
inline constexpr int32_t SPR_ANIM_COUNT = 512;
inline constexpr int32_t SPR_JUDGE_COUNT = 32;

// One rectangular piece of a frame: the destination rectangle relative to
// the frame's origin and the source rectangle in bitmap `bitmap` of the
// file. mode is a BlendMode whose mirror bits mirror the chip. A chip whose
// destination and source sizes differ is drawn stretched. The same 40 bytes
// in the file.
struct SpriteChip {
    uint16_t bitmap;
    uint16_t pad0;
    Rect dst;
    Rect src;
    uint16_t mode;
    uint16_t pad1;
};
static_assert(sizeof(SpriteChip) == 40);

struct SpriteFrame {
    uint16_t chipCount = 0;
    uint16_t wait = 0;
    uint32_t unused = 0;  // kept as read; the engine gives it no meaning
    uint16_t flip = 0;    // BLEND_MIRROR_LR / BLEND_MIRROR_UD
    std::vector<SpriteChip> chips;
    Rect judge[SPR_JUDGE_COUNT] = {};  // relative to the frame's origin
};

struct SpriteAnimStep {
    uint16_t frame;
    int16_t wait;  // shown for wait + 1 frames; negative ends the animation here
};

struct SpriteAnim {
    uint16_t stepCount = 0;  // 0: no such animation
    uint8_t dirIndex = 0;    // 0..6: 1, 2, 4, 8, 16, 24 or 40 directions
    uint8_t mirror = 0;      // 0 none, 1 left-right, 2 four-way
    std::vector<SpriteAnimStep> steps;
};

// A sprite-file slot. used marks a loaded file (a file without frames
// loads too).
struct SpriteFile {
    bool used = false;
    uint16_t frameCount = 0;
    uint16_t bitmapCount = 0;
    int32_t surfSlot[SPR_MAX_BITMAPS];  // -1: not loaded
    std::vector<std::string> bitmapNames;
    std::vector<SpriteFrame> frames;
    SpriteAnim anims[SPR_ANIM_COUNT];
};
extern SpriteFile SprFiles[SPRFILE_COUNT];

// The render target (a surface-handle variable, followed when the surface
// in it changes; null: nothing is drawn) and the draw offset added to every
// sprite-object position.
extern Surface** SprTarget;
extern int32_t SprOffsetX;
extern int32_t SprOffsetY;
// The surface in the render target, or null.
inline Surface* Spr_TargetSurface() {
    return SprTarget ? *SprTarget : nullptr;
}

// Frees every sprite file and sprite object (Spr_Shutdown) and makes the
// back buffer the render target. 1.
int Spr_Init();
// Render target none, draw offset 0, every sprite file freed, every sprite
// object released.
void Spr_Shutdown();
void Spr_SetTarget(Surface** target);
void Spr_SetOffset(int32_t x, int32_t y);

// The first free sprite-file slot, or -1. The number of used ones.
int32_t Spr_FindFree();
int32_t Spr_Count();
// Reads the SPR file path (Res_Open: by its file name in the battle-side
// archive) into slot n, freeing what the slot held first. Each bitmap is
// path's folder part plus the name plus ".bmp", loaded as a surface slot
// (videoMemory as SurfSlot_Load; one that does not load leaves -1 and the
// file still loads). 1 ok; 0 for a bad slot, a missing file or a refused
// one (a debug line; nothing kept).
int Spr_Load(int32_t n, const char* path, int32_t videoMemory);
// The same from an open stream positioned at "SPR"; path names the
// bitmaps' folder and the debug lines.
int Spr_LoadStream(int32_t n, DataStream* stream, const char* path, int32_t videoMemory);
// The same without loading the bitmaps: every bitmap's surface slot is -1
// and its name kept (bitmapNames), so that the caller loads each bitmap
// when it needs it (the project database's Objs do). The caller holds the
// references of the surfaces it puts into surfSlot and frees the file with
// Spr_FreeKeepBitmaps.
int Spr_LoadStreamNoBitmaps(int32_t n, DataStream* stream, const char* path);
// Nothing for a free slot. bake 1 first turns every task showing the file
// into a still picture; then the frames and animations are freed and the
// slot cleared, with no bitmap reference released (their holder releases
// them).
void Spr_FreeKeepBitmaps(int32_t n, int32_t bake);
// Nothing for a free slot. bake 1 first turns every task showing the file
// into a still picture (TASK_BakeSpritesOfFile). Then the frames and
// animations are freed and one reference of each bitmap released.
void Spr_Free(int32_t n, int32_t bake);

// The loaded file n, or null.
const SpriteFile* Spr_GetFile(int32_t n);
// Frame of file n, or null (bad file, frame out of range).
const SpriteFrame* Spr_GetFrame(int32_t n, int32_t frame);
// The surface of bitmap index b of file n, or null (no such bitmap, not
// loaded, or its surface saved away).
Surface* Spr_GetBitmap(int32_t n, int32_t b);
// Frame number of a step of an animation, or -1 (bad file, animation or
// step).
int32_t Spr_GetAnimFrame(int32_t n, int32_t anim, int32_t step);
// 1 when every chip of the frame has a surface (also a frame without
// chips), else 0 (and 0 for a bad file or frame).
int Spr_IsFrameLoaded(int32_t n, int32_t frame);
// 1 with the chip's source rectangle; 0 for a bad file, frame or chip.
int Spr_GetChipSrcRect(Rect* out, int32_t n, int32_t frame, int32_t chip);
// The union of the destination rectangles of the frame's chips that have a
// surface, each placed by the flip bits as Spr_DrawFrame places it,
// starting from the first chip's rectangle (an empty rectangle at the
// origin when the first chip has no surface). Spr_GetFrameRect uses the
// frame's own flip bits; Spr_GetFrameRectFlip those XOR flip. 0 (out
// empty) for a bad file or frame.
int Spr_GetFrameRect(int32_t n, int32_t frame, Rect* out);
int Spr_GetFrameRectFlip(int32_t n, int32_t frame, uint32_t flip, Rect* out);

// Draws srcRect (null: the whole source) of src with its top-left at (x,
// y) through the blitter the mode's first bit selects (Blt_SelectKind),
// with the draw's two parameters p1 and p2 and the colour-key flag.
int Spr_BltMode(Surface* target, int32_t x, int32_t y, const Surface* src, const Rect* srcRect,
                int32_t p1, int32_t p2, BlendMode mode, uint32_t key);
// The same into dstRect, scaled (the plain kinds by Blt_Stretch).
int Spr_BltModeStretch(Surface* target, Rect* dstRect, const Surface* src, const Rect* srcRect,
                       int32_t p1, int32_t p2, BlendMode mode, uint32_t key);
// Frame of file n with its origin at (x, y): f = the frame's flip bits XOR
// mode; each chip with a surface at (x - right or + left, y - bottom or +
// top by f's mirror bits) with the chip's mode bits XOR f, parameters 0.
void Spr_DrawFrame(Surface* target, int32_t n, int32_t frame, int32_t x, int32_t y, BlendMode mode,
                   uint32_t key);
// One chip at its (mirrored) destination offset from (x, y), with srcRect
// of its bitmap in place of its own; stretched when its destination and
// source sizes differ. 1, or 0 for a missing frame or chip or a chip
// without surface.
int Spr_DrawChip(Surface* target, int32_t x, int32_t y, int32_t n, int32_t frame, int32_t chip,
                 const Rect* srcRect, BlendMode mode, uint32_t key);
// |value| in `digits` positions, most significant first, the frame of digit
// d being frame0 + d, each with Spr_DrawFrame(mode 0). A leading zero is not
// drawn (but the last position always is); x advances by spacing after a
// drawn digit for alignment 0 and 1, after a skipped zero only for
// alignment 1. Returns the x after the last position.
int32_t Spr_DrawNumber(Surface* target, int32_t x, int32_t y, int32_t n, int32_t frame0,
                       int32_t spacing, int32_t value, int32_t digits, int32_t alignment,
                       uint32_t key);
