// The adventure's picture: a 16-bit off-screen surface held in a surface
// slot (engine/surfslot.h), or a view of the display's back buffer, with a
// clip rectangle, a colour-key flag, a nesting lock and an optional alpha
// mask of one byte per pixel (0 transparent, 32 opaque, between blends).
//
// An image draws through a pointer to a surface-handle variable (the slot's
// handle field, or the display's BackBuffer variable), so whoever puts
// another surface into that variable redirects every image that refers to
// it; the whole-screen effects of the object manager use this.
//
// Draw modes of Blit / BlitRect (param is a level 0..256 unless noted;
// "/8" and "/16" are arithmetic shifts; a mode not listed draws nothing):
//   0  copy; value-0 pixels transparent when the source is keyed
//   1  silhouette: every non-key source pixel drawn in the pixel value param
//   2  greyscale (the tint of mode 19 with white)
//   4  tile pattern, level param / 16
//   5  darker: brightness level param / 8 (0 black, 31 unchanged), at most 31
//   6  brighter: brightness level param / 8 + 31 (31 unchanged, 62 white)
//   8  alpha blend, level param / 8
//   9  alpha blend of every pixel, key or not; pixels already equal to the
//      destination are left (param < 0 nothing, >= 256 mode 0)
//   10 additive alpha, level param / 8      11 subtractive alpha, param / 8
//   12 noise with strength param             13 scanlines
//   14 mosaic out of black                   15 mosaic into white
//   16 colour tint at level 31, 17 additive tint at 16, 18 tint at 16 (param
//      a pixel value whose channels become 5-bit components)
//   19 tinted monochrome with the colour 0xRRGGBB in param (0 from a non-zero
//      source written as 1)
//   22 negative        23 mirrored left to right      24 mirrored upside down
// Modes of StretchBlit (scaled; no clipping of its own beyond the
// destination's clip): 0, 5, 6, 7 (half blend with the destination), 8, 10,
// 11. Modes of the masked draws (m = the source's mask byte): 0 (mask as
// alpha; a destination with a mask of its own gets pixels and mask copied),
// 1 shadow, 5 wipe out of black, 6 wipe into white, 8 alpha m x (param/8)/32,
// 9 soft wipe; StretchBlitMasked: 0 and 8.
//
// Every draw clips its source rectangle to the source image and its
// destination to the destination's clip rectangle (cut to the destination);
// the mirrored modes cut the source from the end that shows there. An image
// without a surface draws nothing and is drawn into by nothing. A source
// without a mask draws through the masked modes as if every mask byte were
// 32; mask bytes above 32 count as 32 where they are alpha levels (the wipes
// read them as thresholds as they are). Levels: modes 5 cap theirs at 31, so
// that param 256 is the picture unchanged.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/io/rect.h"

struct Surface;
class PacArchive;

enum ImageMode : int32_t {
    IMG_COPY = 0,
    IMG_SILHOUETTE = 1,
    IMG_GREY = 2,
    IMG_TILE = 4,
    IMG_DARKEN = 5,
    IMG_LIGHTEN = 6,
    IMG_HALF = 7,
    IMG_ALPHA = 8,
    IMG_ALPHA_ALL = 9,
    IMG_ADD = 10,
    IMG_SUB = 11,
    IMG_NOISE = 12,
    IMG_SCANLINES = 13,
    IMG_MOSAIC_BLACK = 14,
    IMG_MOSAIC_WHITE = 15,
    IMG_TINT31 = 16,
    IMG_TINT_ADD = 17,
    IMG_TINT16 = 18,
    IMG_TINT = 19,
    IMG_NEGATIVE = 22,
    IMG_MIRROR_LR = 23,
    IMG_MIRROR_UD = 24,
};
// Masked modes.
enum ImageMaskMode : int32_t {
    IMGM_COPY = 0,
    IMGM_SHADOW = 1,
    IMGM_WIPE_BLACK = 5,
    IMGM_WIPE_WHITE = 6,
    IMGM_ALPHA = 8,
    IMGM_SOFT_WIPE = 9,
};

// An opaque mask byte.
inline constexpr uint8_t IMAGE_MASK_OPAQUE = 32;

class Image {
public:
    Image();                                                      // empty, owns what it makes
    Image(int32_t width, int32_t height, int32_t flags);          // Create
    Image(PacArchive* archive, const char* name, int32_t flags);  // LoadBitmap
    // A view of the back buffer (the flag only tells this constructor apart).
    struct BackBufferView {};
    explicit Image(BackBufferView);
    virtual ~Image();  // Free
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // A blank width x height surface (cleared to 0) in a new surface slot,
    // with colour key 0; flags non-zero makes plain copies leave value-0
    // pixels out. Clip = the whole image. False when no surface was made.
    bool Create(int32_t width, int32_t height, int32_t flags);
    // A BMP entry of archive painted into a new surface of its size (any
    // depth the BMP reader of the host accepts; channels narrowed by
    // truncation). False (a debug line) when the entry is missing or not a
    // picture. Pictures the adventure makes itself are not keyed.
    bool LoadBitmap(PacArchive* archive, const char* name, int32_t flags);
    // A 640 x 480 view of the display's back buffer: not owned, not keyed.
    void AttachBackBuffer();
    // Releases an owned slot and the mask; the image is empty again.
    void Free();

    // Nested locking: the first Lock locks the surface and records pixels and
    // pitch, the Unlock that brings the count to 0 unlocks it. Lock returns 1,
    // or 0 (nothing locked) for an image without a surface.
    int Lock();
    void Unlock();
    // The pixel at (x, y), 0 outside the image or without a surface.
    uint16_t GetPixel(int32_t x, int32_t y);

    void SetClip(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

    // The mask: LoadMask reads width x height bytes from an archive entry;
    // what a missing or short entry leaves is zero (a debug line).
    void LoadMask(PacArchive* archive, const char* name);
    void CopyMask(const Image* src);    // a copy of src's mask (width x height)
    void CopyMaskTo(Image* dst) const;  // this mask into dst's at its top-left
    void ClearMask();                   // a mask of zero bytes

    // Drawing with this image as the source (see the mode table above).
    void Blit(Image* dst, int32_t x, int32_t y, int32_t mode, int32_t param);
    void BlitRect(Image* dst, int32_t x, int32_t y, const Rect& srcRect, int32_t mode,
                  int32_t param);
    void StretchBlit(Image* dst, const Rect& dstRect, const Rect& srcRect, int32_t mode,
                     int32_t param);
    void BlitMasked(Image* dst, int32_t x, int32_t y, int32_t mode, int32_t param);
    void BlitMaskedRect(Image* dst, int32_t x, int32_t y, const Rect& srcRect, int32_t mode,
                        int32_t param);
    void StretchBlitMasked(Image* dst, const Rect& dstRect, const Rect& srcRect, int32_t mode,
                           int32_t param);

    // Fills into this image, clipped to its clip rectangle (right and bottom
    // exclusive). Modes: 0 solid, 7 alpha 128, 8 alpha, 10 additive, 12
    // noise (colour not used).
    void FillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour, int32_t mode,
                  int32_t alpha);
    void FillRectR(const Rect& rect, uint32_t colour, int32_t mode, int32_t alpha);
    void FrameRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour, int32_t mode,
                   int32_t alpha);
    void FrameRectR(const Rect& rect, uint32_t colour, int32_t mode, int32_t alpha);
    void HLine(int32_t x0, int32_t x1, int32_t y, uint32_t colour, int32_t mode, int32_t alpha);
    void VLine(int32_t x, int32_t y0, int32_t y1, uint32_t colour, int32_t mode, int32_t alpha);
    // FillRect(0, 0, width, height) with 0 (so within the clip rectangle),
    // and every mask byte set to 0.
    void Clear();

    // Clips a destination point and a source rectangle against clip (a cut
    // on the left or top moves the source's left or top by as much): false
    // when nothing is left, also for an empty source rectangle.
    static bool ClipRect(int32_t* x, int32_t* y, Rect* srcRect, const Rect& clip);

    // The surface drawn through, or null.
    Surface* GetSurface() const { return surface ? *surface : nullptr; }
    int32_t Width() const { return width; }
    int32_t Height() const { return height; }
    bool HasMask() const { return mask != nullptr; }
    uint8_t* Mask() const { return mask.get(); }

    Surface** surface = nullptr;  // the handle variable drawn through
    int32_t lockCount = 0;
    int32_t slot = -1;  // the owned surface slot
    int32_t width = 0;
    int32_t height = 0;
    Rect clip = {0, 0, 0, 0};
    int32_t keyed = 0;
    int32_t owns = 1;
    uint16_t* pixels = nullptr;  // while locked
    int32_t pitch = 0;           // in pixels, while locked
    std::unique_ptr<uint8_t[]> mask;
    // The surface the first Lock locked, which the last Unlock unlocks.
    Surface* lockedSurface = nullptr;

private:
    // Create, with the surface cleared or (for a picture painted whole at
    // once) left as its memory comes.
    bool MakeSurface(int32_t width, int32_t height, int32_t flags, bool clear);
};
