// The picture cache and image parts.
#include "adv/imagecache.h"

#include <algorithm>
#include <string>

#include "adv/image.h"
#include "platform/gfx/fixmath.h"
#include "platform/gfx/quad.h"
#include "platform/io/pacarchive.h"
#include "platform/io/sjis.h"

// Pictures are shared through a table of hashed lists: a lookup walks the one bucket its name
// hashes to, and either raises a count or loads the picture and appends an entry. Giving a picture
// back starts from the pointer alone, so that walk may cross the whole table. The cache owns its
// pictures; an image part only borrows one, and pairs a source rectangle with an origin that lands
// on the drawing point. Part drawing turns these into destination coordinates, then leaves
// clipping and pixels to the image or the quad blits. A part must therefore not be drawn after its
// picture is deleted.
struct ImageCache::Entry {
    Image* image;
    PacArchive* archive;
    std::string name;
    int32_t refs;
};

ImageCache::ImageCache() {
    // The buckets start null by their member initialiser, so the Clear inside Init has nothing to
    // free on this first call.
    Init();
}

ImageCache::~ImageCache() {
    Clear();
}

int ImageCache::Init() {
    Clear();
    for (PtrList*& bucket : buckets_)
        bucket = new PtrList;
    return 1;
}

// A hit needs the same archive pointer as well as the name, so equal names in two archives are two
// entries. The flags play no part in the match. After Clear without Init the buckets are null and
// each request returns null.
Image* ImageCache::Get(PacArchive* archive, const char* name, int32_t flags) {
    if (!name)
        return nullptr;
    PtrList* bucket = buckets_[Res_HashName(name)];
    if (!bucket)
        return nullptr;
    // First and Next take no position: the list itself holds the cursor. A second walk of the same
    // bucket must not start inside this one.
    for (void* p = bucket->First(); p; p = bucket->Next()) {
        Entry* e = static_cast<Entry*>(p);
        if (e->archive == archive && Sjis_EqualNoCase(e->name.c_str(), name)) {
            ++e->refs;
            return e->image;
        }
    }
    Image* image = new Image;
    if (!image->LoadBitmap(archive, name, flags)) {
        delete image;
        return nullptr;
    }
    // The count starts at 1 for the caller of this load, so each successful Get is to be paired
    // with one Release.
    Entry* e = new Entry{image, archive, name, 1};
    // A negative result means the list did not take the entry. Both objects are then freed here,
    // as nothing else refers to them.
    if (bucket->AddTail(e) < 0) {
        delete image;
        delete e;
        return nullptr;
    }
    return image;
}

// The picture does not tell its name, so there is no hash to start from and the buckets are
// searched in turn. With two holders the count goes from 2 to 1 and the picture stays; the next
// call takes it to 0 and deletes it.
void ImageCache::Release(Image* image) {
    if (!image)
        return;
    for (PtrList* bucket : buckets_) {
        if (!bucket)
            continue;
        for (void* p = bucket->First(); p; p = bucket->Next()) {
            Entry* e = static_cast<Entry*>(p);
            if (e->image != image)
                continue;
            if (--e->refs <= 0) {
                // The entry leaves the list while the cursor still stands on it and before it is
                // freed. The return below ends the walk, so Next is not called after the removal.
                bucket->RemoveCurrent();
                delete e->image;
                delete e;
            }
            return;
        }
    }
}

// Counts are not consulted: pointers handed out by Get are dead after this, whoever still holds
// them. The buckets go too and become null, so a second call does nothing and Init is needed
// before the cache can load again.
void ImageCache::Clear() {
    for (PtrList*& bucket : buckets_) {
        if (!bucket)
            continue;
        for (void* p = bucket->First(); p; p = bucket->Next()) {
            Entry* e = static_cast<Entry*>(p);
            delete e->image;
            delete e;
        }
        delete bucket;
        bucket = nullptr;
    }
}

// Although const, this moves the cursor of the lists it walks, so it must not be called from
// within another walk of them.
int32_t ImageCache::RefCount(const Image* image) const {
    for (PtrList* bucket : buckets_) {
        if (!bucket)
            continue;
        for (void* p = bucket->First(); p; p = bucket->Next()) {
            const Entry* e = static_cast<const Entry*>(p);
            if (e->image == image)
                return e->refs;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// ImagePart

namespace {

// Cell rectangles and origins come from files: sums are worked in 64 bits
// and held to the 32-bit range, so that a wild value draws nothing instead
// of wrapping round.
int32_t Sat(int64_t v) {
    // For example, a left edge of 2147483640 plus a width of 100 gives 2147483647, not a negative
    // number.
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// v x scale / 256, rounded toward minus infinity (held to 64 bits).
int64_t Scaled(int64_t v, int32_t scale) {
    // The product of a 64-bit and a 32-bit value can pass 64 bits, hence the wider type. The shift
    // rounds down for negative values too: -3 at scale 128 is -384 / 256 = -1.5, which becomes -2.
    const __int128 p = (__int128(v) * scale) >> 8;
    return p > INT64_MAX ? INT64_MAX : p < INT64_MIN ? INT64_MIN : int64_t(p);
}

// How far from the drawing point a rotated part may reach: twice the
// largest surface. The quad blits walk every edge pixel by pixel, so a part
// of a wild size from a file would take ages to draw nothing visible.
constexpr int64_t kMaxRotatedReach = 2 * 32767;

}  // namespace

ImagePart::ImagePart(Image* img, const PartRect& rect) {
    Set(img, rect.x, rect.y, rect.w, rect.h, rect.originX, rect.originY);
}

// Right and bottom lie one past the last pixel: x 10 and width 20 give 30. They are derived here,
// so a change to left, top, w or h must go through this method to keep them in step. When an edge
// is held at the limit, w and h still keep the sizes as given.
void ImagePart::Set(Image* img, int32_t x, int32_t y, int32_t width, int32_t height, int32_t ox,
                    int32_t oy) {
    image = img;
    left = x;
    top = y;
    right = Sat(int64_t(x) + width);
    bottom = Sat(int64_t(y) + height);
    originX = ox;
    originY = oy;
    w = width;
    h = height;
}

void ImagePart::Draw(Image* dst, int32_t x, int32_t y, int32_t mode, int32_t param) const {
    if (image)
        image->BlitRect(dst, Sat(int64_t(x) - originX), Sat(int64_t(y) - originY),
                        {left, top, right, bottom}, mode, param);
}

void ImagePart::DrawMasked(Image* dst, int32_t x, int32_t y, int32_t mode, int32_t param) const {
    if (image)
        image->BlitMaskedRect(dst, Sat(int64_t(x) - originX), Sat(int64_t(y) - originY),
                              {left, top, right, bottom}, mode, param);
}

// The source rectangle stays whole and only the destination changes size. With width 64, origin 16
// and scale 128, drawing at x 100 covers 92 to 124, so the origin still falls on 100.
void ImagePart::DrawScaled(Image* dst, int32_t x, int32_t y, int32_t scaleX, int32_t scaleY,
                           int32_t mode, int32_t param) const {
    if (!image)
        return;
    Rect d;
    GetDrawRectScaled(&d, x, y, scaleX, scaleY);
    image->StretchBlit(dst, d, {left, top, right, bottom}, mode, param);
}

void ImagePart::DrawMaskedScaled(Image* dst, int32_t x, int32_t y, int32_t scaleX, int32_t scaleY,
                                 int32_t mode, int32_t param) const {
    if (!image)
        return;
    Rect d;
    GetDrawRectScaled(&d, x, y, scaleX, scaleY);
    image->StretchBlitMasked(dst, d, {left, top, right, bottom}, mode, param);
}

void ImagePart::DrawRotated(Image* dst, int32_t x, int32_t y, int32_t angle, int32_t scale,
                            int32_t mode, int32_t param) const {
    if (!image || !dst)
        return;
    Surface* s = image->GetSurface();
    Surface* d = dst->GetSurface();
    if (!s || !d)
        return;
    // Distances are taken from the drawing point to each side after scaling. Width 64 with origin
    // 16 at scale 512 reaches 32 to the left and 96 to the right. Checking all four before the
    // corners are built keeps the quad small wherever the origin lies.
    const int64_t toLeft = Scaled(originX, scale), toTop = Scaled(originY, scale);
    const int64_t toRight = Scaled(int64_t(w) - originX, scale);
    const int64_t toBottom = Scaled(int64_t(h) - originY, scale);
    for (int64_t reach : {toLeft, toTop, toRight, toBottom}) {
        if (reach > kMaxRotatedReach || reach < -kMaxRotatedReach)
            return;
    }
    const int32_t x0 = Sat(x - toLeft), y0 = Sat(y - toTop);
    const int32_t x1 = Sat(x + toRight), y1 = Sat(y + toBottom);
    // The corners run round the rectangle from top-left through top-right and bottom-right to
    // bottom-left. Scaling is already in them, so the turn about (x, y) is the last step.
    const Point corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    int32_t c[8];
    for (int i = 0; i < 4; ++i) {
        Point p;
        Trig_Rotate(&p, corners[i].x, corners[i].y, angle, x, y);
        c[2 * i] = p.x;
        c[2 * i + 1] = p.y;
    }
    const Rect r = {left, top, right, bottom};
    const uint32_t key = image->keyed != 0;
    switch (mode) {
        case 0:
            Quad_Blt(d, c, s, &r, key);
            break;
        // A param of 128 gives level 16, and both 248 and 256 give 31.
        case 5:
            // Capped as the plain and scaled darkening are: 256 is the
            // picture unchanged.
            Quad_BltBright(d, c, s, &r, std::min(param >> 3, 31), key);
            break;
        // Continues upward from the top level of mode 5: param 0 gives 31, the unchanged picture,
        // and 64 gives 39.
        case 6:
            Quad_BltBright(d, c, s, &r, (param >> 3) + 31, key);
            break;
        case 8:
            // Level 32 of the quad alpha leaves the destination as it is, so
            // full opacity is 31 (the source), as for the other alpha draws.
            Quad_BltAlpha(d, c, s, &r, std::min(param >> 3, 31), key);
            break;
        case 10:
            Quad_BltAlphaAdd(d, c, s, &r, param >> 3, key);
            break;
        // Other modes draw nothing here.
        default:
            break;
    }
}

// Works from w and h, not from right and bottom, so an edge held at the limit in the source does
// not shrink the result.
void ImagePart::GetDrawRect(Rect* out, int32_t x, int32_t y) const {
    *out = {Sat(int64_t(x) - originX), Sat(int64_t(y) - originY), Sat(int64_t(x) + w - originX),
            Sat(int64_t(y) + h - originY)};
}

void ImagePart::GetDrawRectScaled(Rect* out, int32_t x, int32_t y, int32_t scaleX,
                                  int32_t scaleY) const {
    *out = {Sat(x - Scaled(originX, scaleX)), Sat(y - Scaled(originY, scaleY)),
            Sat(x + Scaled(int64_t(w) - originX, scaleX)),
            Sat(y + Scaled(int64_t(h) - originY, scaleY))};
}

// Returns the values Set was given, so a part built from this record and the same image is equal
// to this one.
void ImagePart::GetRect(PartRect* out) const {
    *out = {left, top, w, h, originX, originY};
}
