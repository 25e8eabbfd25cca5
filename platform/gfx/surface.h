// Off-screen surfaces: 16-bit pictures in plain memory.
//
// A surface is a width x height block of 16-bit pixels in the display's
// layout (5-6-5 or 5-5-5), rows top first, each exactly width x 2 bytes
// apart. It may carry a source colour key (a range of pixel values that keyed
// copies skip) and remembers which kind of memory it was asked for, so that a
// saved and restored surface comes back the same. Surfaces are never lost.
//
// Results: 1 ok, 0 failed (null surface, nothing to do, bad arguments).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/io/rect.h"

// Capability bits of a surface and of its description.
enum : uint32_t {
    SURFCAPS_OFFSCREEN = 0x1,
    SURFCAPS_PRIMARY = 0x2,
    SURFCAPS_SYSTEMMEMORY = 0x4,
    SURFCAPS_VIDEOMEMORY = 0x8,
};
// The two capability sets an off-screen surface is created with: system
// memory (the program's default) and memory left to the driver.
// SURFCAPS_OFFSCREEN alone (off-screen plain, no memory named) is taken as
// system memory: the surface is made, and described, as SURF_SYSTEMMEMORY.
// All surfaces live in plain memory here; the kind is only remembered.
constexpr uint32_t SURF_SYSTEMMEMORY = SURFCAPS_OFFSCREEN | SURFCAPS_SYSTEMMEMORY;
constexpr uint32_t SURF_VIDEOMEMORY = SURFCAPS_OFFSCREEN | SURFCAPS_VIDEOMEMORY;

// Largest width and height of a surface.
constexpr int32_t SURF_MAX_SIZE = 32767;

struct Surface {
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;  // bytes from one row to the next: width x 2
    uint32_t caps = 0;
    bool is555 = false;  // pixel layout 5-5-5 (else 5-6-5)
    bool hasColorKey = false;
    uint32_t colorKeyLow = 0;  // keyed copies skip pixels in low..high
    uint32_t colorKeyHigh = 0;
    int32_t lockCount = 0;
    std::unique_ptr<uint16_t[]> pixels;
};

// What a lock or a description reports of a surface.
struct SurfaceDesc {
    int32_t width;
    int32_t height;
    int32_t pitch;      // bytes
    uint16_t* pixels;   // set by Surf_Lock only; null from Surf_GetDesc
    uint32_t bitCount;  // 16
    uint32_t maskR;
    uint32_t maskG;
    uint32_t maskB;
    uint32_t caps;  // SURFCAPS_* bits
    uint32_t hasColorKey;
    uint32_t colorKeyLow;
    uint32_t colorKeyHigh;
};

// The memory copy of a surface made by Surf_Save: this 16-byte header
// followed by the pixel rows (width x 2 bytes each, top row first, no gaps).
// colorKey is the source colour key, or SURFIMAGE_NOKEY for none.
struct SurfaceImage {
    uint32_t width;
    uint32_t height;
    uint32_t inSystemMemory;
    uint32_t colorKey;
};
static_assert(sizeof(SurfaceImage) == 16);
constexpr uint32_t SURFIMAGE_NOKEY = 0xFFFFFFFF;

// A new surface cleared to 0, or null when the device is missing, the size
// is not within 1..SURF_MAX_SIZE, caps is not one of the two sets (or
// SURFCAPS_OFFSCREEN alone) or memory runs out. Counted in SurfaceCount.
Surface* Surf_Create(int32_t width, int32_t height, uint32_t caps);
// Surf_Create with the pixels left as the memory comes, for a caller that
// writes every pixel before the surface is read (a picture painted whole
// into it at once).
Surface* Surf_CreateUncleared(int32_t width, int32_t height, uint32_t caps);
// Frees the surface; SurfaceCount - 1. 0 for a null surface (count unchanged)
// and for the display's own primary surface and back buffer, which belong to
// the device.
int Surf_Release(Surface* surface);
// Source colour key = the range key..key.
int Surf_SetColorKey(Surface* surface, uint32_t key);
// Locks the whole surface and describes it, with the pixel pointer.
int Surf_Lock(Surface* surface, SurfaceDesc* desc);
int Surf_Unlock(Surface* surface);
// Describes the surface (no pixel pointer).
int Surf_GetDesc(const Surface* surface, SurfaceDesc* desc);
// Fills rect (cut to the surface) or the whole surface with the low 16 bits
// of colour. ClipRect does not apply. 0 when nothing is left to fill.
int Surf_Fill(Surface* surface, const Rect* rect, uint32_t colour);
// Copies the surface into a new image block, or null.
SurfaceImage* Surf_Save(Surface* surface);
// Makes a surface from *image and frees the image (clearing *image). On
// failure the image stays with the caller and null is returned.
Surface* Surf_Restore(SurfaceImage** image);
// Frees an image that is not going to be restored.
void Surf_FreeImage(SurfaceImage* image);
int32_t Surf_GetCount();
