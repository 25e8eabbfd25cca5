// The surface-slot table.
#include "engine/surfslot.h"

#include <cstring>

#include "platform/gfx/bmp.h"
#include "platform/gfx/surface.h"
#include "platform/io/debug.h"
#include "platform/io/sjis.h"

SurfaceSlot SurfSlots[SURFSLOT_COUNT];

namespace {

// Checks the index only; a slot in range may still be free.
bool InRange(int32_t slot) {
    return slot >= 0 && slot < SURFSLOT_COUNT;
}

int32_t FirstFree() {
    for (int32_t i = 0; i < SURFSLOT_COUNT; ++i) {
        if (SurfSlots[i].refCount == 0)
            return i;
    }
    return -1;
}

// Only forgets the pointers; the caller must have released the surface and the saved image first.
void ClearEntry(SurfaceSlot& s) {
    s.refCount = 0;
    s.name.clear();
    s.surface = nullptr;
    s.saved = nullptr;
}

// The bitmap's name of a path: the file-name part with everything from its
// last dot cut (all of it when it has no dot).
std::string NameOf(const char* path) {
    std::string name(path + Sjis_FileNameStart(path));
    // Keeps the last dot found, so "bg\stage.01.bmp" gives "stage.01". Two-byte characters are
    // stepped over whole.
    size_t dot = std::string::npos;
    for (size_t i = 0; i < name.size(); ++i) {
        if (Sjis_IsLead((uint8_t)name[i]) && i + 1 < name.size()) {
            ++i;
            continue;
        }
        if (name[i] == '.')
            dot = i;
    }
    if (dot != std::string::npos)
        name.resize(dot);
    return name;
}

}  // namespace

int32_t SurfSlot_Load(const char* path, int32_t videoMemory) {
    if (!path)
        return -1;
    const std::string name = NameOf(path);
    // The folder takes no part in the match, so "a\x.bmp" and "b\x.bmp" share a slot. On a hit
    // videoMemory is ignored: the surface stays in the memory it was first made in.
    for (int32_t i = 0; i < SURFSLOT_COUNT; ++i) {
        SurfaceSlot& s = SurfSlots[i];
        if (s.refCount != 0 && Sjis_EqualNoCase(s.name.c_str(), name.c_str())) {
            // One more reference would wrap the 16-bit count from 65535 to 0 and mark a slot in
            // use as free.
            if (s.refCount == UINT16_MAX) {
                Sys_DebugPrint("SurfSlot_Load: %s has too many references", path);
                return -1;
            }
            ++s.refCount;
            return i;
        }
    }
    // The entry is filled in only after the bitmap has loaded, so a failed load leaves the table
    // as it was.
    const int32_t slot = FirstFree();
    if (slot < 0)
        return -1;
    Surface* surface = Surf_LoadBmp(path, videoMemory == 1 ? 1 : 0, nullptr);
    if (!surface)
        return -1;
    Surf_SetColorKey(surface, 0);
    SurfaceSlot& s = SurfSlots[slot];
    s.refCount = 1;
    s.name = name;
    s.surface = surface;
    s.saved = nullptr;
    return slot;
}

namespace {

// With no free slot no surface is made and the pointer stays null, so a full table and a failed
// creation end in the same error box.
int32_t CreateInSlot(int32_t width, int32_t height, int32_t videoMemory, bool clear) {
    const int32_t slot = FirstFree();
    Surface* surface = nullptr;
    const uint32_t caps = videoMemory == 1 ? SURF_VIDEOMEMORY : SURF_SYSTEMMEMORY;
    if (slot >= 0)
        surface =
            clear ? Surf_Create(width, height, caps) : Surf_CreateUncleared(width, height, caps);
    if (!surface) {
        Sys_ErrorBox("サーフェスの生成に失敗");
        return -1;
    }
    Surf_SetColorKey(surface, 0);
    SurfaceSlot& s = SurfSlots[slot];
    s.refCount = 1;
    s.name = SURFSLOT_CREATED_NAME;
    s.surface = surface;
    s.saved = nullptr;
    return slot;
}

}  // namespace

int32_t SurfSlot_Create(int32_t width, int32_t height, int32_t videoMemory) {
    return CreateInSlot(width, height, videoMemory, true);
}

int32_t SurfSlot_CreateUncleared(int32_t width, int32_t height, int32_t videoMemory) {
    return CreateInSlot(width, height, videoMemory, false);
}

int SurfSlot_Release(int32_t* slot) {
    if (!slot || !InRange(*slot))
        return 0;
    SurfaceSlot& s = SurfSlots[*slot];
    if (s.refCount == 0) {
        // Nothing to let go of: a count of 0 must not wrap round.
        *slot = -1;
        return 0;
    }
    // While other references remain, *slot keeps its index. With a count of 2, the first call
    // leaves 1 and *slot unchanged; the second releases the surface and sets *slot to -1.
    if (--s.refCount == 0) {
        Surf_Release(s.surface);
        if (s.saved)
            Surf_FreeImage(s.saved);
        ClearEntry(s);
        *slot = -1;
    }
    return 1;
}

// The address points into the static table, so it stays valid when the surface is replaced. The
// pointer found there is null for a free slot and while the picture is held as a saved image, so
// it must be read afresh at each use.
Surface** SurfSlot_Handle(int32_t slot) {
    return InRange(slot) ? &SurfSlots[slot].surface : nullptr;
}

void SurfSlot_GetSize(const Surface* surface, int32_t* width, int32_t* height) {
    SurfaceDesc desc;
    int32_t w = 0, h = 0;
    if (Surf_GetDesc(surface, &desc)) {
        w = desc.width;
        h = desc.height;
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
}

// Entries keep their count with both pointers null, so SurfSlot_SaveAll and SurfSlot_RestoreAll
// pass over them, and FirstFree does not hand them out.
void SurfSlot_ReleaseAll() {
    for (SurfaceSlot& s : SurfSlots) {
        if (s.refCount == 0)
            continue;
        Surf_Release(s.surface);
        s.surface = nullptr;
        if (s.saved) {
            Surf_FreeImage(s.saved);
            s.saved = nullptr;
        }
    }
}

void SurfSlot_SaveAll() {
    for (int32_t i = 0; i < SURFSLOT_COUNT; ++i) {
        SurfaceSlot& s = SurfSlots[i];
        // An image left from a restore that failed is kept, not overwritten. A second call in a
        // row finds the surfaces saved by the first already null and skips them.
        if (s.refCount == 0 || !s.surface || s.saved)
            continue;
        SurfaceImage* image = Surf_Save(s.surface);
        if (!image) {
            // Releasing it now would lose the picture; it stays as it is.
            Sys_DebugPrint("SurfSlot_SaveAll: slot %d (%s) could not be saved", i, s.name.c_str());
            continue;
        }
        Surf_Release(s.surface);
        s.surface = nullptr;
        s.saved = image;
    }
}

void SurfSlot_RestoreAll() {
    for (int32_t i = 0; i < SURFSLOT_COUNT; ++i) {
        SurfaceSlot& s = SurfSlots[i];
        if (s.refCount == 0 || !s.saved)
            continue;
        // The call gets the address of saved, and this loop does not clear the field itself. On
        // failure surface stays null, so code drawing through the slot's handle must expect that.
        Surface* surface = Surf_Restore(&s.saved);
        if (!surface) {
            Sys_DebugPrint("SurfSlot_RestoreAll: slot %d (%s) could not be restored", i,
                           s.name.c_str());
            continue;
        }
        s.surface = surface;
    }
}

// Counts slots, not references: a bitmap loaded three times adds 1.
int32_t SurfSlot_Count() {
    int32_t n = 0;
    for (const SurfaceSlot& s : SurfSlots) {
        if (s.refCount != 0)
            ++n;
    }
    return n;
}
