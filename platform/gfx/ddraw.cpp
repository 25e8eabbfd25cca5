// The display device and the surface services.
#include "platform/gfx/ddraw.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/gfx/blend.h"

HostWindow* DisplayWindow = nullptr;
// Taken once in DD_Init; DD_ChangeMode compares against this stored value and does not ask the
// host again.
uint16_t DesktopDepth = 0;
uint32_t DisplayWidth = 0;
uint32_t DisplayHeight = 0;
uint16_t DisplayDepth = 0;
uint32_t DisplayFullScreen = 0;
DisplayDriver* DisplayDevice = nullptr;
Surface* PrimarySurface = nullptr;
Surface* BackBuffer = nullptr;
Clipper* DisplayClipper = nullptr;
Rect ClipRect = {0, 0, 0, 0};
// Surfaces made by CreateSurface and not yet given to Surf_Release. The primary and the device's
// back buffer come straight from AllocSurface and stay out of it.
int32_t SurfaceCount = 0;
PixelFormatInfo PixelFormat = {};

namespace {

// The back buffer the device made. BackBuffer may hold another surface for a
// while; the device releases its own.
Surface* DeviceBackBuffer = nullptr;

// A cleared surface, not counted in SurfaceCount.
Surface* AllocSurface(int32_t width, int32_t height, uint32_t caps, bool is555, bool clear = true) {
    if (width <= 0 || height <= 0 || width > SURF_MAX_SIZE || height > SURF_MAX_SIZE) {
        return nullptr;
    }
    Surface* surface = new (std::nothrow) Surface;
    if (!surface) {
        return nullptr;
    }
    size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // The trailing () zeroes the pixels. Without it their values are indeterminate, so whoever
    // passes clear = false must write each pixel before reading it.
    surface->pixels.reset(clear ? new (std::nothrow) uint16_t[count]()
                                : new (std::nothrow) uint16_t[count]);
    if (!surface->pixels) {
        delete surface;
        return nullptr;
    }
    surface->width = width;
    surface->height = height;
    // Rows are packed with no padding. DD_Present and Surf_Fill rely on this when they step by
    // width pixels instead of by pitch.
    surface->pitch = width * 2;
    surface->caps = caps;
    surface->is555 = is555;
    return surface;
}

// Compares while the sizes are still unsigned: a value such as 0x80000000 would turn negative in
// the int32_t casts that follow in CreateObjects.
bool SizeFits(uint32_t width, uint32_t height) {
    return width >= 1 && height >= 1 && width <= static_cast<uint32_t>(SURF_MAX_SIZE) &&
           height <= static_cast<uint32_t>(SURF_MAX_SIZE);
}

// Makes the driver, the primary surface, the clipper (window mode) and the
// back buffer for the mode stored in the device variables.
bool CreateObjects() {
    // Every surface of this device is 16-bit; no other display depth exists.
    if (DisplayDepth != 16 || !SizeFits(DisplayWidth, DisplayHeight)) {
        // A failure here or further down returns with whatever was already made still in place;
        // DD_Create cleans up by calling DD_Release.
        return false;
    }
    // This flag sets the 5-5-5 or 5-6-5 layout of the primary, the back buffer and each surface
    // created later, so pixels can be copied between them without conversion.
    DisplayDevice = new (std::nothrow) DisplayDriver{Host_PixelFormatIs555()};
    if (!DisplayDevice) {
        return false;
    }
    bool is555 = DisplayDevice->is555;
    int32_t width = static_cast<int32_t>(DisplayWidth);
    int32_t height = static_cast<int32_t>(DisplayHeight);
    if (DisplayWindow) {
        Host_SetFullScreen(DisplayWindow, DisplayFullScreen != 0);
    }
    PrimarySurface = AllocSurface(width, height, SURFCAPS_PRIMARY | SURFCAPS_VIDEOMEMORY, is555);
    if (!PrimarySurface) {
        return false;
    }
    if (!DisplayFullScreen) {
        DisplayClipper = new (std::nothrow) Clipper{DisplayWindow};
        if (!DisplayClipper) {
            return false;
        }
    }
    DeviceBackBuffer = AllocSurface(width, height, SURF_SYSTEMMEMORY, is555);
    if (!DeviceBackBuffer) {
        return false;
    }
    BackBuffer = DeviceBackBuffer;
    // PixelFormat must be read again for each new device, because DD_PackColor packs through it
    // and the layout may have changed.
    DD_ReadPixelFormat(BackBuffer);
    return true;
}

// Creates the device for window in the given mode, releasing the previous
// one. On failure everything is released and the initialisation error shown.
int DD_Create(HostWindow* window, uint32_t width, uint32_t height, uint32_t depth,
              uint32_t fullScreen) {
    // The mode is stored first because CreateObjects takes no arguments and reads these variables.
    // DD_Release leaves them alone, so they survive the release of the old device.
    DisplayWindow = window;
    DisplayWidth = width;
    DisplayHeight = height;
    DisplayDepth = static_cast<uint16_t>(depth);
    DisplayFullScreen = fullScreen;
    DD_Release();
    if (!CreateObjects()) {
        DD_Release();
        Host_MessageBox(nullptr, "DirectDrawの初期化に失敗しました。\nプログラムを強制終了します。",
                        "エラー", MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
        return 0;
    }
    return 1;
}

// Fills in everything but the pixel pointer, which the memset leaves null. Only Surf_Lock sets it,
// so a description from Surf_GetDesc gives no access to the pixels.
void Describe(const Surface* surface, SurfaceDesc* desc) {
    std::memset(desc, 0, sizeof(*desc));
    desc->width = surface->width;
    desc->height = surface->height;
    desc->pitch = surface->pitch;
    desc->bitCount = 16;
    if (surface->is555) {
        desc->maskR = 0x7C00;
        desc->maskG = 0x03E0;
    } else {
        desc->maskR = 0xF800;
        desc->maskG = 0x07E0;
    }
    desc->maskB = 0x001F;
    desc->caps = surface->caps;
    desc->hasColorKey = surface->hasColorKey ? 1 : 0;
    desc->colorKeyLow = surface->colorKeyLow;
    desc->colorKeyHigh = surface->colorKeyHigh;
}

// Limits a 64-bit sum to the 32-bit range: 2147483600 + 100 becomes 2147483647 instead of wrapping
// to a negative edge.
int32_t Saturate(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

// ---------------------------------------------------------------------------
// Device

int DD_Init(HostWindow* window, uint32_t width, uint32_t height, uint32_t depth,
            uint32_t* fullScreen) {
    if (!fullScreen) {
        return 0;
    }
    DesktopDepth = static_cast<uint16_t>(Host_GetDesktopDepth());
    // A window needs a desktop of the depth asked for.
    if (*fullScreen == 0 && depth != DesktopDepth) {
        *fullScreen = 1;
    }
    if (!DD_Create(window, width, height, depth, *fullScreen)) {
        return 0;
    }
    SurfaceCount = 0;
    ClipRect = {0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
    Blt_MakeTables();
    return 1;
}

// DisplayWindow is kept. Once past the depth test the old device is released before the new one is
// built, so a failure in DD_Create leaves no device at all. ClipRect and SurfaceCount are not
// touched on this path.
int DD_ChangeMode(uint32_t width, uint32_t height, uint32_t depth, uint32_t fullScreen) {
    if (fullScreen == 0 && depth != DesktopDepth) {
        return 0;
    }
    return DD_Create(DisplayWindow, width, height, depth, fullScreen);
}

// Each pointer is tested and set to null again, so this works on a half-built device and a second
// call does nothing. Surfaces from Surf_Create are not released here; they stay with their owners.
void DD_Release() {
    if (DisplayClipper) {
        delete DisplayClipper;
        DisplayClipper = nullptr;
    }
    // Deletes the device's own surface and not the one in BackBuffer, which may be another owner's
    // surface put there for a compose pass.
    if (DeviceBackBuffer) {
        delete DeviceBackBuffer;
        DeviceBackBuffer = nullptr;
    }
    BackBuffer = nullptr;
    if (PrimarySurface) {
        delete PrimarySurface;
        PrimarySurface = nullptr;
    }
    if (DisplayDevice) {
        delete DisplayDevice;
        DisplayDevice = nullptr;
    }
}

int DD_Present() {
    if (!DisplayDevice || !PrimarySurface || !BackBuffer) {
        return 0;
    }
    int64_t width = DisplayWidth;
    int64_t height = DisplayHeight;
    if (!DisplayFullScreen) {
        if (DisplayClipper) {
            DisplayClipper->window = DisplayWindow;
        }
        // The window's client area, from its origin. Without a window there
        // is no client area to measure and the whole display is shown.
        if (DisplayWindow) {
            int32_t rect[4] = {0, 0, 0, 0};
            // The rectangle holds left, top, right, bottom, so the size is the difference of the
            // pairs.
            Host_GetWindowRect(DisplayWindow, rect);
            width = static_cast<int64_t>(rect[2]) - rect[0];
            height = static_cast<int64_t>(rect[3]) - rect[1];
        }
    }
    // The copy must stay inside both surfaces, and BackBuffer may hold one of another size. A
    // client area 800 wide on a 640 wide display copies 640 pixels per row.
    width = std::min<int64_t>({width, PrimarySurface->width, BackBuffer->width});
    height = std::min<int64_t>({height, PrimarySurface->height, BackBuffer->height});
    if (width <= 0 || height <= 0) {
        return 0;
    }
    // Goes row by row because each surface advances by its own width; a single block copy would
    // skew the picture when the widths differ.
    for (int64_t row = 0; row < height; ++row) {
        std::memcpy(PrimarySurface->pixels.get() + row * PrimarySurface->width,
                    BackBuffer->pixels.get() + row * BackBuffer->width,
                    static_cast<size_t>(width) * 2);
    }
    // Without a window the primary is still updated and the call succeeds, so the frame can be
    // read through DD_GetPrimary.
    if (DisplayWindow) {
        Host_Present(DisplayWindow, PrimarySurface->pixels.get(), static_cast<int>(width),
                     static_cast<int>(height), PrimarySurface->pitch, PrimarySurface->is555);
    }
    return 1;
}

// The binding lasts until the next windowed DD_Present, which sets the clipper back to
// DisplayWindow.
int DD_SetClipperWnd(HostWindow* window) {
    if (DisplayFullScreen || !DisplayClipper) {
        return 0;
    }
    DisplayClipper->window = window;
    return 1;
}

// Turns a position and size into edges with right and bottom exclusive: x 10 and width 100 give
// left 10, right 110. The sums are made in 64 bits so that large values saturate.
void DD_SetClip(int32_t x, int32_t y, int32_t width, int32_t height) {
    ClipRect = {x, y, Saturate(static_cast<int64_t>(x) + width),
                Saturate(static_cast<int64_t>(y) + height)};
}

int DD_ReadPixelFormat(const Surface* surface) {
    SurfaceDesc desc;
    if (!Surf_GetDesc(surface, &desc) || !desc.maskR || !desc.maskG || !desc.maskB) {
        return 0;
    }
    // Derives the packing numbers from one mask. For 0x07E0 the lowest set bit is 5, the shifted
    // mask is 63, and the loss is 2; a 5-bit mask gives 31 and 3. The mask must not be zero, which
    // the test above ensures: the shift would be 32.
    auto channel = [](uint32_t mask, uint8_t* max, uint8_t* loss, uint8_t* shift) {
        *shift = static_cast<uint8_t>(std::countr_zero(mask));
        *max = static_cast<uint8_t>(mask >> *shift);
        *loss = *max == 31 ? 3 : 2;
    };
    PixelFormatInfo& f = PixelFormat;
    channel(desc.maskR, &f.maxR, &f.lossR, &f.shiftR);
    channel(desc.maskG, &f.maxG, &f.lossG, &f.shiftG);
    channel(desc.maskB, &f.maxB, &f.lossB, &f.shiftB);
    // The masks follow from the shifts: blue below green, green below red,
    // red the rest (without the top bit in 5-5-5).
    uint32_t maskB = (1u << f.shiftG) - 1;
    // In 5-6-5 the shifts 5 and 11 give blue 0x001F, green 0x07FF & ~0x001F = 0x07E0 and red
    // 0xF800.
    uint32_t maskG = ((1u << f.shiftR) - 1) & ~maskB;
    uint32_t maskR = 0xFFFF & ~(maskB | maskG);
    // A green loss of 3 means a 5-bit green, hence 5-5-5. Red would come out as 0xFC00 there, and
    // clearing the top bit leaves 0x7C00.
    if (f.lossG == 3) {
        maskR &= 0x7FFF;
    }
    f.maskR = static_cast<uint16_t>(maskR);
    f.maskG = static_cast<uint16_t>(maskG);
    f.maskB = static_cast<uint16_t>(maskB);
    return 1;
}

// The low bits of each component are dropped, not rounded. In 5-6-5, (255, 128, 0) gives 31 << 11
// | 32 << 5 = 0xFC00. PixelFormat must have been read first; while it is still zero the result has
// no meaning.
uint16_t DD_PackColor(uint8_t r, uint8_t g, uint8_t b) {
    const PixelFormatInfo& f = PixelFormat;
    return static_cast<uint16_t>(((r >> f.lossR) << f.shiftR) | ((g >> f.lossG) << f.shiftG) |
                                 ((b >> f.lossB) << f.shiftB));
}

Surface* DD_GetPrimary() {
    return PrimarySurface;
}

// ---------------------------------------------------------------------------
// Surfaces

namespace {

Surface* CreateSurface(int32_t width, int32_t height, uint32_t caps, bool clear) {
    // Off-screen plain without a memory bit is the default kind.
    if (caps == SURFCAPS_OFFSCREEN) {
        caps = SURF_SYSTEMMEMORY;
    }
    // The caps must equal one of the two kinds exactly, with no extra bits. A device is needed
    // because the new surface takes its channel layout.
    if (!DisplayDevice || (caps != SURF_SYSTEMMEMORY && caps != SURF_VIDEOMEMORY)) {
        return nullptr;
    }
    Surface* surface = AllocSurface(width, height, caps, DisplayDevice->is555, clear);
    if (!surface) {
        return nullptr;
    }
    ++SurfaceCount;
    return surface;
}

}  // namespace

Surface* Surf_Create(int32_t width, int32_t height, uint32_t caps) {
    return CreateSurface(width, height, caps, true);
}

Surface* Surf_CreateUncleared(int32_t width, int32_t height, uint32_t caps) {
    return CreateSurface(width, height, caps, false);
}

// The test uses DeviceBackBuffer and not BackBuffer, so it protects the device's surface even
// while another one stands in for it. A successful call deletes the surface, and with it any pixel
// pointer got from Surf_Lock.
int Surf_Release(Surface* surface) {
    // The primary surface and the back buffer belong to the device.
    if (!surface || surface == PrimarySurface || surface == DeviceBackBuffer) {
        return 0;
    }
    --SurfaceCount;
    delete surface;
    return 1;
}

// Sets both ends of the key range to the same value, so exactly one colour is keyed.
int Surf_SetColorKey(Surface* surface, uint32_t key) {
    if (!surface) {
        return 0;
    }
    surface->hasColorKey = true;
    surface->colorKeyLow = key;
    surface->colorKeyHigh = key;
    return 1;
}

// Locks only count and do not exclude each other: a surface may be locked several times, and each
// success needs its own Surf_Unlock.
int Surf_Lock(Surface* surface, SurfaceDesc* desc) {
    if (!surface || !desc) {
        return 0;
    }
    Describe(surface, desc);
    desc->pixels = surface->pixels.get();
    ++surface->lockCount;
    return 1;
}

// An unlock without a matching lock is refused, so the count cannot go below zero.
int Surf_Unlock(Surface* surface) {
    if (!surface || surface->lockCount <= 0) {
        return 0;
    }
    --surface->lockCount;
    return 1;
}

int Surf_GetDesc(const Surface* surface, SurfaceDesc* desc) {
    if (!surface || !desc) {
        return 0;
    }
    Describe(surface, desc);
    return 1;
}

// The rectangle is cut to the surface: left -5, right 10 fills columns 0 to 9. Returns 0 when
// nothing remains. Only the low 16 bits of colour are used, already in the surface's layout.
int Surf_Fill(Surface* surface, const Rect* rect, uint32_t colour) {
    if (!surface) {
        return 0;
    }
    Rect area = {0, 0, surface->width, surface->height};
    if (rect) {
        area.left = std::max(rect->left, 0);
        area.top = std::max(rect->top, 0);
        area.right = std::min(rect->right, surface->width);
        area.bottom = std::min(rect->bottom, surface->height);
    }
    if (area.left >= area.right || area.top >= area.bottom) {
        return 0;
    }
    uint16_t value = static_cast<uint16_t>(colour);
    for (int32_t y = area.top; y < area.bottom; ++y) {
        uint16_t* row = surface->pixels.get() + static_cast<size_t>(y) * surface->width;
        std::fill(row + area.left, row + area.right, value);
    }
    return 1;
}

// Packs the surface into one block, the SurfaceImage header followed directly by the rows without
// padding. The caller owns the block and passes it on to Surf_Restore or Surf_FreeImage.
SurfaceImage* Surf_Save(Surface* surface) {
    SurfaceDesc desc;
    if (!Surf_Lock(surface, &desc)) {
        return nullptr;
    }
    size_t rowBytes = static_cast<size_t>(desc.width) * (desc.bitCount / 8);
    size_t size = sizeof(SurfaceImage) + rowBytes * static_cast<size_t>(desc.height);
    auto* image = static_cast<SurfaceImage*>(std::calloc(1, size));
    if (!image) {
        Surf_Unlock(surface);
        return nullptr;
    }
    image->width = static_cast<uint32_t>(desc.width);
    image->height = static_cast<uint32_t>(desc.height);
    image->inSystemMemory = (desc.caps & SURFCAPS_SYSTEMMEMORY) ? 1 : 0;
    // One value is enough for the key because Surf_SetColorKey makes both ends equal.
    // SURFIMAGE_NOKEY marks its absence, so a key of that very value would come back as no key.
    image->colorKey = desc.hasColorKey ? desc.colorKeyLow : SURFIMAGE_NOKEY;
    auto* out = reinterpret_cast<uint8_t*>(image + 1);
    const auto* in = reinterpret_cast<const uint8_t*>(desc.pixels);
    for (int32_t y = 0; y < desc.height; ++y) {
        std::memcpy(out + rowBytes * y, in + static_cast<size_t>(desc.pitch) * y, rowBytes);
    }
    Surf_Unlock(surface);
    return image;
}

// Takes over the block only on success, when it is freed and the caller's pointer set to null. On
// any failure the block stays with the caller, unchanged. The new surface gets the layout of the
// current device; the pixels are copied as they are.
Surface* Surf_Restore(SurfaceImage** image) {
    if (!image || !*image) {
        return nullptr;
    }
    SurfaceImage* block = *image;
    // Checked before the casts to int32_t, which could turn a huge size negative. A zero size
    // passes here and is refused by AllocSurface.
    if (block->width > static_cast<uint32_t>(SURF_MAX_SIZE) ||
        block->height > static_cast<uint32_t>(SURF_MAX_SIZE)) {
        return nullptr;
    }
    Surface* surface =
        Surf_Create(static_cast<int32_t>(block->width), static_cast<int32_t>(block->height),
                    block->inSystemMemory ? SURF_SYSTEMMEMORY : SURF_VIDEOMEMORY);
    if (!surface) {
        return nullptr;
    }
    if (block->colorKey != SURFIMAGE_NOKEY) {
        Surf_SetColorKey(surface, block->colorKey);
    }
    SurfaceDesc desc;
    if (!Surf_Lock(surface, &desc)) {
        Surf_Release(surface);
        return nullptr;
    }
    size_t rowBytes = static_cast<size_t>(desc.width) * 2;
    const auto* in = reinterpret_cast<const uint8_t*>(block + 1);
    auto* out = reinterpret_cast<uint8_t*>(desc.pixels);
    for (int32_t y = 0; y < desc.height; ++y) {
        std::memcpy(out + static_cast<size_t>(desc.pitch) * y, in + rowBytes * y, rowBytes);
    }
    Surf_Unlock(surface);
    std::free(block);
    *image = nullptr;
    return surface;
}

// Surf_Save allocates with calloc, so the block must go back through free and not delete.
void Surf_FreeImage(SurfaceImage* image) {
    std::free(image);
}

int32_t Surf_GetCount() {
    return SurfaceCount;
}
