// Pictures loaded once and shared (ImageCache), and rectangles of a picture
// with an origin (ImagePart).
#pragma once

#include <cstdint>

#include "platform/io/ptrlist.h"
#include "platform/io/rect.h"

class Image;
class PacArchive;

// The rectangle-with-origin record {x, y, w, h, originX, originY}: how a part
// is described, and the first six words of an ANI cell.
struct PartRect {
    int32_t x, y, w, h, originX, originY;
};
static_assert(sizeof(PartRect) == 24);

// Every BMP picture loaded from an archive, by archive and name (ASCII case
// ignored, names compared whole however long), with a reference count.
class ImageCache {
public:
    static constexpr int32_t kBuckets = 1024;
    ImageCache();           // Init
    virtual ~ImageCache();  // Clear
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    int Init();  // Clear, then empty buckets; 1
    // The picture of that archive and name, its count raised by one; else a
    // newly loaded one (flags: the colour-key flag of its first load; a
    // picture already loaded is shared as it was first loaded). Null (nothing
    // cached) when it cannot be loaded.
    Image* Get(PacArchive* archive, const char* name, int32_t flags);
    // One reference fewer; at 0 the picture is deleted. A picture the cache
    // does not hold is ignored.
    void Release(Image* image);
    // Deletes every entry and its picture.
    void Clear();
    // The count of a held picture, 0 when it is not held (tests).
    int32_t RefCount(const Image* image) const;

private:
    struct Entry;
    PtrList* buckets_[kBuckets] = {};
};

// A rectangle of an image with an origin (relative to the rectangle's
// top-left) that is put at the drawing position. Does not own the image.
class ImagePart {
public:
    ImagePart() = default;
    ImagePart(Image* image, const PartRect& rect);
    virtual ~ImagePart() = default;

    void Set(Image* image, int32_t x, int32_t y, int32_t w, int32_t h, int32_t originX,
             int32_t originY);

    // Image::BlitRect of the rectangle at (x - originX, y - originY).
    void Draw(Image* dst, int32_t x, int32_t y, int32_t mode, int32_t param) const;
    void DrawMasked(Image* dst, int32_t x, int32_t y, int32_t mode, int32_t param) const;
    // Scaled about the origin (256 = 100 %), by Image::StretchBlit(Masked).
    void DrawScaled(Image* dst, int32_t x, int32_t y, int32_t scaleX, int32_t scaleY, int32_t mode,
                    int32_t param) const;
    void DrawMaskedScaled(Image* dst, int32_t x, int32_t y, int32_t scaleX, int32_t scaleY,
                          int32_t mode, int32_t param) const;
    // Scaled and turned angle whole degrees about (x, y) through the quad
    // blits; modes 0, 5, 6, 8, 10.
    void DrawRotated(Image* dst, int32_t x, int32_t y, int32_t angle, int32_t scale, int32_t mode,
                     int32_t param) const;

    // The screen rectangle a Draw / DrawScaled at (x, y) covers.
    void GetDrawRect(Rect* out, int32_t x, int32_t y) const;
    void GetDrawRectScaled(Rect* out, int32_t x, int32_t y, int32_t scaleX, int32_t scaleY) const;
    // {left, top, w, h, originX, originY}.
    void GetRect(PartRect* out) const;

    Image* image = nullptr;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t originX = 0, originY = 0;
    int32_t w = 0, h = 0;
};
