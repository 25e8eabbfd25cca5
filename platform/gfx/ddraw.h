// The display device: the one 640 x 480 x 16-bit display of the program's
// window, full screen or in a window, with its primary surface (what the
// player sees), the back buffer (the off-screen surface in system memory into
// which every frame is composed) and, in window mode, a clipper bound to the
// window. A frame is shown by copying the back buffer into the primary and
// handing the primary to the host; the device never flips.
//
// Also here: the display's pixel format, the global clip rectangle, the two
// clipping routines shared by every blit and the three plain blits (keyed or
// not, mirrored, stretched).
//
// Results: 1 ok, 0 failed or nothing drawn.
#pragma once

#include <cstdint>

#include "platform/gfx/surface.h"
#include "platform/host/host.h"
#include "platform/io/rect.h"

// The display's 16-bit layout, read from the back buffer at every device
// set-up. A colour of 8-bit components packs as ((c >> loss) << shift) per
// channel (DD_PackColor).
struct PixelFormatInfo {
    uint8_t maxB, maxG, maxR;        // 31 for a 5-bit channel, 63 for 6 bits
    uint8_t lossB, lossG, lossR;     // 3 for a 5-bit channel, 2 for 6 bits
    uint8_t shiftB, shiftG, shiftR;  // bit position of the channel's lowest bit
    uint16_t maskR, maskG, maskB;
};

// The display driver behind the device; present while a device exists.
struct DisplayDriver {
    bool is555;
};

// Window mode only: limits presents to the window it is bound to.
struct Clipper {
    HostWindow* window;
};

// The device (one per process).
extern HostWindow* DisplayWindow;
extern uint16_t DesktopDepth;
extern uint32_t DisplayWidth;
extern uint32_t DisplayHeight;
extern uint16_t DisplayDepth;
extern uint32_t DisplayFullScreen;
extern DisplayDriver* DisplayDevice;
extern Surface* PrimarySurface;
// Other modules keep the address of this variable and draw into whatever
// surface it holds; a compose pass may put another surface in it for a while.
extern Surface* BackBuffer;
extern Clipper* DisplayClipper;
extern Rect ClipRect;  // clip of every screen-clipped blit; right, bottom exclusive
extern int32_t SurfaceCount;
extern PixelFormatInfo PixelFormat;

// First set-up of the process. Turns *fullScreen on when window mode is asked
// on a desktop of another depth. On failure shows the initialisation error
// and returns 0.
int DD_Init(HostWindow* window, uint32_t width, uint32_t height, uint32_t depth,
            uint32_t* fullScreen);
// Re-creates the device for DisplayWindow in another mode. Refuses (0, no
// message, device untouched) window mode on a desktop of another depth.
int DD_ChangeMode(uint32_t width, uint32_t height, uint32_t depth, uint32_t fullScreen);
// Releases the clipper, the back buffer, the primary surface and the driver.
void DD_Release();
// Copies the back buffer into the primary surface and presents it.
int DD_Present();
// Window mode: binds the clipper to window (1). Full screen: 0.
int DD_SetClipperWnd(HostWindow* window);
void DD_SetClip(int32_t x, int32_t y, int32_t width, int32_t height);
// Reads PixelFormat from the surface's channel masks.
int DD_ReadPixelFormat(const Surface* surface);
// Packs 8-bit components through PixelFormat.
uint16_t DD_PackColor(uint8_t r, uint8_t g, uint8_t b);
Surface* DD_GetPrimary();

// Mirroring flags of the blits: bit 1 left-right, bit 2 upside down.
enum : uint32_t {
    BLT_MIRROR_LR = 0x1,
    BLT_MIRROR_UD = 0x2,
};

// Clips an unscaled blit of *src to the destination point (*x, *y) against
// clip (cut to the destination; null: the whole destination). With
// mirroring the source is cut from the other end, so that the visible part
// is the same part of the mirrored picture. 1 when something is left to
// draw; on 0 the arguments are left as they were.
int Blt_Clip(const SurfaceDesc* dest, const Rect* clip, int32_t* x, int32_t* y, Rect* src,
             uint32_t flags);
// Clips a scaled blit, both rectangles in place. A cut of c destination
// pixels costs the source c x sw / dw pixels (sizes before any cut).
int Blt_ClipStretch(const SurfaceDesc* dest, const Rect* clip, Rect* dst, Rect* src,
                    uint32_t flags);

// Plain blits, clipped against ClipRect and the destination. srcRect null
// means the whole source; a source rectangle not inside the source is
// refused. key non-zero skips source pixels within the source's colour key
// (a source without a key skips nothing).
int Blt_Normal(Surface* dst, int32_t x, int32_t y, const Surface* src, const Rect* srcRect,
               uint32_t key);
int Blt_Mirror(Surface* dst, int32_t x, int32_t y, const Surface* src, const Rect* srcRect,
               uint32_t flags, uint32_t key);
// dstRect null means the whole destination. Scaled by the step rule of the
// scaled software blitters (Blt_MakeSteps), so both paths show the same pixels.
int Blt_Stretch(Surface* dst, const Rect* dstRect, const Surface* src, const Rect* srcRect,
                uint32_t flags, uint32_t key);
