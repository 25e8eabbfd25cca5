// Surface slots: the table of 1024 off-screen surfaces that the sprite
// engine, the battle engine, the battle-mode menus and the adventure's
// pictures draw from and into, each with a reference count and the name of
// the bitmap it holds, so that a bitmap used in several places is loaded
// once.
//
// A slot is addressed by its index (-1 = none). Other modules keep the
// address of a slot's handle field (SurfSlot_Handle) and draw into whatever
// surface it holds, so a surface re-created around a display-mode change is
// followed without telling them.
#pragma once

#include <cstdint>
#include <string>

struct Surface;
struct SurfaceImage;

inline constexpr int32_t SURFSLOT_COUNT = 1024;

struct SurfaceSlot {
    uint16_t refCount = 0;  // 0 = free
    // The bitmap's name, kept whole however long it is (the table is never
    // stored, so it has no fixed width).
    std::string name;
    Surface* surface = nullptr;
    SurfaceImage* saved = nullptr;  // while the surfaces are saved for a mode change
};
extern SurfaceSlot SurfSlots[SURFSLOT_COUNT];

// The name of blank surfaces made by SurfSlot_Create.
#define SURFSLOT_CREATED_NAME "CREATE !"

// The slot of the bitmap file path (by its name: the part after the last
// backslash, everything from the last dot cut, compared without regard to
// ASCII case), gaining a reference; else the bitmap loaded into the first
// free slot with colour key 0 and count 1. videoMemory 1 asks for a surface
// left to the driver, 0 for system memory. -1 when no slot is free or the
// bitmap does not load.
int32_t SurfSlot_Load(const char* path, int32_t videoMemory);
// A blank width x height surface in the first free slot, colour key 0, name
// SURFSLOT_CREATED_NAME, count 1. When no slot is free or the surface cannot
// be made: the error box "サーフェスの生成に失敗" and -1.
int32_t SurfSlot_Create(int32_t width, int32_t height, int32_t videoMemory);
// SurfSlot_Create with a surface whose pixels are not cleared
// (Surf_CreateUncleared), for a picture painted whole into it at once.
int32_t SurfSlot_CreateUncleared(int32_t width, int32_t height, int32_t videoMemory);
// One reference fewer on *slot; at 0 the surface is released, the entry
// cleared and *slot set to -1. 0 when *slot is negative (or out of range),
// else 1. A slot that is already free is left alone: 0 and *slot = -1.
int SurfSlot_Release(int32_t* slot);
// The address of a slot's handle field, or null for an index out of range.
Surface** SurfSlot_Handle(int32_t slot);
// The surface's size (0, 0 for a null surface).
void SurfSlot_GetSize(const Surface* surface, int32_t* width, int32_t* height);
// Releases the surface (and a saved image) of every used slot (shutdown;
// counts and names stay).
void SurfSlot_ReleaseAll();
// Around a display-mode change: every used slot's surface saved into an
// image and released, then re-created from it. A surface that cannot be
// saved is kept as it is; an image that cannot be restored stays saved for
// the next SurfSlot_RestoreAll (a debug line each).
void SurfSlot_SaveAll();
void SurfSlot_RestoreAll();
// Number of used slots (tests, debug overlay).
int32_t SurfSlot_Count();
