// The sprite-object table: creation and release, animation, direction
// frames, shake, colour packing and the rectangle queries. Drawing is in
// sprdraw.cpp.
#include "engine/sprobj.h"

#include <cstdlib>

#include "engine/surfslot.h"
#include "platform/gfx/fixmath.h"
#include "platform/io/random.h"

// Holds the sprite objects by index, animates them and works out the frame, flips and rectangles
// they show. Each non-null entry is owned by the table, and an object names its sprite file or
// surface slot by number, so a file freed under it makes the queries find no frame.
// SprObj_AnimateAll picks the current frame, SprObj_GetDirFrame adds the offset and flips for the
// object's angle, and ShownFrame joins the two for the rectangle queries. Those mirror first, then
// scale, and SprObj_GetRect centres last. Owners are noted through TASK_NoteGeometry when objects
// come, go or step to another frame.
SpriteObject* SprObjs[SPROBJ_COUNT];
int (*Spr_DebugIsOn)(int32_t toggle) = nullptr;
uint32_t (*Spr_DebugBoxColour)(int32_t toggle) = nullptr;

namespace {

// Indexed by dirIndex like the table below, so users check that it is at most 6 first.
constexpr int32_t kDirections[7] = {1, 2, 4, 8, 16, 24, 40};
// 360 / directions, rounded to the nearest degree (halves up).
constexpr int32_t kSectorWidths[7] = {360, 180, 90, 45, 23, 15, 9};

bool InRange(int32_t index) {
    return index >= 0 && index < SPROBJ_COUNT;
}

// index must be in range. SprObj_Free writes -1 into its argument, hence the copy: index itself is
// still needed afterwards. The creators do their checks before calling this, so a failed creation
// leaves the old object in place.
SpriteObject* NewAt(int32_t index) {
    int32_t old = index;
    SprObj_Free(&old);
    SprObjs[index] = new SpriteObject();
    return SprObjs[index];
}

// Scales are fixed point with 256 as 1.0: 100 at 128 gives 50. The product is taken in 64 bits so
// that it cannot overflow, and the shift rounds down, so -5 at 128 gives -3.
int32_t Scaled(int32_t v, int32_t scale) {
    return int32_t((int64_t(v) * scale) >> 8);
}

Rect ScaleRect(const Rect& r, int32_t sx, int32_t sy) {
    return {Scaled(r.left, sx), Scaled(r.top, sy), Scaled(r.right, sx), Scaled(r.bottom, sy)};
}

// Bit 1 mirrors left-right and bit 2 up-down, about the origin. The edges swap as they are
// negated, so 10..30 becomes -30..-10 and left stays below right.
Rect MirrorRect(const Rect& r, uint32_t flip) {
    Rect out = r;
    if (flip & 1) {
        out.left = -r.right;
        out.right = -r.left;
    }
    if (flip & 2) {
        out.top = -r.bottom;
        out.bottom = -r.top;
    }
    return out;
}

// The frame shown and the flips it is drawn with (direction flip XOR the
// frame's flip bits), or null.
const SpriteFrame* ShownFrame(int32_t index, uint32_t* flip) {
    const SpriteObject* o = SprObj_Peek(index);
    if (!o || o->type != SPROBJ_FRAME)
        return nullptr;
    uint32_t f = 0;
    int32_t offset = 0;
    SprObj_GetDirFrame(index, &f, &offset);
    // The directions of a picture are consecutive frames, counted from the object's own frame.
    const SpriteFrame* fr = Spr_GetFrame(o->file, int32_t(o->frame) + offset);
    // flip is written only when there is a frame, so callers set it to 0 beforehand.
    if (fr && flip)
        *flip = f ^ fr->flip;
    return fr;
}

// Leaves o->frame alone, so the picture on show stays. step becomes the last index, or 0 for an
// animation without steps.
void EndAnimation(SpriteObject* o, const SpriteAnim& a) {
    o->animating = 0;
    o->step = a.stepCount ? uint16_t(a.stepCount - 1) : 0;
}

}  // namespace

// Reserves nothing: the same index is returned until an object is created there.
int32_t SprObj_FindFree() {
    for (int32_t i = 0; i < SPROBJ_COUNT; ++i) {
        if (!SprObjs[i])
            return i;
    }
    return -1;
}

int32_t SprObj_Count() {
    int32_t count = 0;
    for (const SpriteObject* o : SprObjs) {
        if (o)
            ++count;
    }
    return count;
}

int SprObj_Create(int32_t index, int32_t owner, int32_t priority, int32_t x, int32_t y,
                  int32_t file, int32_t frame) {
    // Only the file has to be loaded; the frame number is stored unchecked, and one out of range
    // later shows as no frame.
    if (!InRange(index) || !Spr_GetFile(file))
        return 0;
    SpriteObject* o = NewAt(index);
    o->owner = uint16_t(owner);
    o->type = SPROBJ_FRAME;
    TASK_NoteGeometry(owner);
    o->priority = uint16_t(priority);
    o->x = x;
    o->y = y;
    o->file = uint16_t(file);
    o->frame = uint16_t(frame);
    return 1;
}

int SprObj_CreateSurface(int32_t index, int32_t owner, int32_t priority, int32_t x, int32_t y,
                         int32_t slot, const Rect* srcRect) {
    if (!InRange(index) || slot < 0 || slot >= SURFSLOT_COUNT || SurfSlots[slot].refCount == 0)
        return 0;
    // The rectangle is copied before NewAt deletes the old object, so srcRect may point into that
    // object.
    Rect r;
    if (srcRect) {
        r = *srcRect;
    } else {
        int32_t w = 0, h = 0;
        SurfSlot_GetSize(SurfSlots[slot].surface, &w, &h);
        r = {0, 0, w, h};
    }
    SpriteObject* o = NewAt(index);
    o->owner = uint16_t(owner);
    o->type = SPROBJ_SURFACE;
    TASK_NoteGeometry(owner);
    o->priority = uint16_t(priority);
    o->x = x;
    o->y = y;
    o->slot = uint16_t(slot);
    o->src = r;
    // The unscaled size is kept for SprObj_CenterScaleSurface, which compares the scaled size with
    // it.
    o->srcW = uint16_t(r.right - r.left);
    o->srcH = uint16_t(r.bottom - r.top);
    return 1;
}

int SprObj_CreateCustom(int32_t index, int32_t owner, int32_t priority, SprObjDrawFn draw) {
    if (!InRange(index))
        return 0;
    SpriteObject* o = NewAt(index);
    o->owner = uint16_t(owner);
    o->type = SPROBJ_CUSTOM;
    TASK_NoteGeometry(owner);
    o->priority = uint16_t(priority);
    o->draw = draw;
    return 1;
}

int SprObj_Free(int32_t* index) {
    if (!index || !InRange(*index) || !SprObjs[*index])
        return 0;
    // The owner is read from the object, so this must come before the delete.
    TASK_NoteGeometry(SprObjs[*index]->owner);
    delete SprObjs[*index];
    SprObjs[*index] = nullptr;
    *index = -1;
    return 1;
}

// Indexes held by callers are not set to -1 here, unlike in SprObj_Free.
void SprObj_FreeAll() {
    TASK_NoteAllGeometry();
    for (SpriteObject*& o : SprObjs) {
        delete o;
        o = nullptr;
    }
}

void SprObj_SetFileFrame(int32_t index, int32_t file, int32_t frame) {
    SpriteObject* o = SprObj_Get(index);
    if (!o || o->type != SPROBJ_FRAME)
        return;
    // Without the stop, a running animation would soon replace the frame set here.
    SprObj_AnimStop(index);
    o->file = uint16_t(file);
    o->frame = uint16_t(frame);
}

int SprObj_AnimStart(int32_t index, int32_t anim, int32_t loop, int32_t restart) {
    SpriteObject* o = SprObj_Get(index);
    if (!o || o->type != SPROBJ_FRAME || anim < 0 || anim >= SPR_ANIM_COUNT)
        return 0;
    const SpriteFile* f = Spr_GetFile(o->file);
    if (!f || f->anims[anim].stepCount == 0)
        return 0;
    const SpriteAnim& a = f->anims[anim];
    o->animating = 1;
    o->anim = uint16_t(anim);
    o->loop = loop;
    o->dirIndex = a.dirIndex;
    o->mirror = a.mirror;
    // Without restart the step, frame and wait carry on, so an animation can be swapped in
    // mid-stride. A step past the new end is caught in SprObj_AnimateAll: step 7 in an animation
    // of 4 goes to 0 when looping, else ends at 3.
    if (restart) {
        o->step = 0;
        o->frame = a.steps[0].frame;
        // SprObj_AnimateAll counts down before it tests, and the extra 1 makes up for the first
        // pass after the start. With wait 2 it stores 3, and the fourth pass moves on. The limit
        // keeps the sum inside 16 bits.
        o->wait = int16_t(a.steps[0].wait < INT16_MAX ? a.steps[0].wait + 1 : INT16_MAX);
    }
    return 1;
}

// The frame, dirIndex and mirror are kept, so the object goes on showing its current picture by
// its angle.
int SprObj_AnimStop(int32_t index) {
    SpriteObject* o = SprObj_Get(index);
    if (!o || o->type != SPROBJ_FRAME)
        return 0;
    o->animating = 0;
    o->anim = 0;
    o->step = 0;
    o->loop = 0;
    o->wait = 0;
    return 1;
}

// One call is one tick for every running animation.
void SprObj_AnimateAll() {
    for (SpriteObject* o : SprObjs) {
        if (!o || o->type != SPROBJ_FRAME || !o->animating)
            continue;
        const SpriteFile* f = Spr_GetFile(o->file);
        const SpriteAnim* a = f && o->anim < SPR_ANIM_COUNT ? &f->anims[o->anim] : nullptr;
        if (!a || a->stepCount == 0) {
            // The file was freed under the object: nothing left to step
            // through.
            o->animating = 0;
            continue;
        }
        // A step entered with wait 2 counts 1, 0, -1 and is left on the third pass, so it shows
        // for wait + 1 passes.
        o->wait = int16_t(o->wait - 1);
        if (o->wait >= 0)
            continue;
        o->wait = -1;
        // Widened to 32 bits so that 65535 + 1 compares as past the end instead of wrapping to 0.
        uint32_t step = uint32_t(o->step) + 1;
        if (step >= a->stepCount) {
            if (!o->loop) {
                EndAnimation(o, *a);
                continue;
            }
            step = 0;
        }
        o->step = uint16_t(step);
        const SpriteAnimStep& s = a->steps[step];
        o->frame = s.frame;
        TASK_NoteGeometry(o->owner);
        o->wait = s.wait;
        // A negative wait ends the animation even when it loops. This step's frame is already set
        // and stays on show.
        if (s.wait < 0)
            EndAnimation(o, *a);
    }
}

void SprObj_SetShake(int32_t index, int32_t mode, int32_t amp, int32_t end, int32_t step) {
    SpriteObject* o = SprObj_Get(index);
    if (!o)
        return;
    // -999 means "leave this field as it is", here and for the three arguments below.
    if (mode != -999)
        o->shake.mode = uint8_t(mode);
    if (amp != -999)
        o->shake.amp = int16_t(amp);
    if (end != -999)
        o->shake.end = int16_t(end);
    if (step != -999) {
        const int32_t s = std::abs(step);
        // The sign follows this call's amp and end, whatever sign step had: amp 2048, end 0 and
        // step 128 store -128, so the shake fades.
        o->shake.step = int16_t(amp < end ? s : -s);
    }
    // A random phase picks the side of the first swing.
    o->shake.phase = int16_t(Sys_Rand() % 2);
}

// Each call advances the shake, so asking twice in a frame makes it run twice as fast. dx and dy
// are left alone when there is no shake or the mode is not 1 to 3, so the caller must set them
// first.
void SprObj_ShakeOffset(int32_t index, int32_t* dx, int32_t* dy) {
    SpriteObject* o = SprObj_Get(index);
    if (!o)
        return;
    SpriteShake& s = o->shake;
    if (s.amp == 0 && s.end == 0)
        return;
    // The amplitude has 8 fraction bits: 2048 is a swing of 8.
    int32_t a = s.amp >> 8;
    if ((s.phase & 1) == 0)
        a = -a;
    s.phase = int16_t(s.phase + 1);
    if (!s.freeze) {
        // Added in 32 bits and stopped at end, so it neither overshoots nor wraps. Amp 300 with
        // step -128 and end 0 goes 172, 44, 0, after which the test at the top ends the shake.
        int32_t amp = int32_t(s.amp) + s.step;
        if ((s.step > 0 && amp > s.end) || (s.step < 0 && amp < s.end))
            amp = s.end;
        s.amp = int16_t(amp);
    }
    switch (s.mode) {
        case 1:
            *dx = a;
            *dy = 0;
            break;
        case 2:
            *dx = 0;
            *dy = a;
            break;
        case 3:
            // Mode 3 draws lots on each call: sideways, up-down or both.
            switch (Sys_Rand() % 3) {
                case 0:
                    *dx = a;
                    *dy = 0;
                    break;
                case 1:
                    *dx = 0;
                    *dy = a;
                    break;
                default:
                    *dx = a;
                    *dy = a;
                    break;
            }
            break;
        default:
            break;
    }
}

int32_t SprObj_GetDirIndex(int32_t index) {
    const SpriteObject* o = SprObj_Peek(index);
    if (!o || o->dirIndex > 6)
        return 0;
    return Trig_Sector(o->angle, kSectorWidths[o->dirIndex]);
}

void SprObj_GetDirFrame(int32_t index, uint32_t* flip, int32_t* offset) {
    // The incoming flips are kept and the direction's are XORed in, so the caller must give *flip
    // a value.
    uint32_t f = flip ? *flip : 0;
    int32_t off = 0;
    const SpriteObject* o = SprObj_Peek(index);
    if (o && o->dirIndex <= 6) {
        const int32_t d = kDirections[o->dirIndex];
        const int32_t s = SprObj_GetDirIndex(index);
        switch (o->mirror) {
            case 0:
                if (d > 1)
                    off = s;
                break;
            case 1:
                // With two directions one picture serves both, mirrored for the second.
                if (d == 2) {
                    if (s != 0)
                        f ^= 1;
                } else if (d > 2) {
                    const int32_t h = d / 2;
                    // The far half reuses the near half's pictures mirrored. With 8 directions h
                    // is 4: sector 5 shows offset 3 and sector 7 offset 1, so five pictures, 0 to
                    // 4, are enough.
                    if (s > h) {
                        f ^= 1;
                        off = 2 * h - s;
                    } else {
                        off = s;
                    }
                }
                break;
            case 2:
                if (d >= 4) {
                    const int32_t q = d / 4;
                    // Quarters of q sectors share the pictures 0 to q. With 16 directions q is 4,
                    // and sectors 2, 6, 10 and 14 all show offset 2 with flips 0, 2, 3 and 1.
                    // Sector 0 ends at offset 0 without flips: -1 / 4 truncates to case 0, and
                    // with q 1 the default leaves the offset at 0.
                    switch ((s - 1) / q) {
                        case 0:
                            off = s;
                            break;
                        case 1:
                            f ^= 2;
                            off = 2 * q - s;
                            break;
                        case 2:
                            f ^= 3;
                            off = s - 2 * q;
                            break;
                        case 3:
                            f ^= 1;
                            off = q - (s % q);
                            break;
                        default:
                            break;
                    }
                }
                break;
            default:
                break;
        }
    }
    if (flip)
        *flip = f;
    if (offset)
        *offset = off;
}

const SpriteFrame* SprObj_GetFrame(int32_t index) {
    return ShownFrame(index, nullptr);
}

void SprObj_SetColor(int32_t index, int32_t mode, int32_t r, int32_t g, int32_t b) {
    SpriteObject* o = SprObj_Get(index);
    if (!o)
        return;
    o->mode = mode;
    Color_Pack(&o->p1, &o->p2, r, g, b);
}

// Red is the low byte of p1 and green the high byte: 0x12 and 0x34 give 0x3412. Blue fills p2
// without a mask; Color_Get reads its low byte.
void Color_Pack(uint16_t* p1, uint16_t* p2, int32_t r, int32_t g, int32_t b) {
    *p1 = uint16_t((r & 255) | (g & 255) << 8);
    *p2 = uint16_t(b);
}

int32_t Color_Get(uint16_t p1, uint16_t p2, int32_t k) {
    switch (k) {
        case 0:
            return p1 & 255;
        case 1:
            return p1 >> 8;
        case 2:
            return p2 & 255;
        default:
            return p1;
    }
}

int SprObj_GetSpriteRect(int32_t index, int32_t chip, Rect* out, int32_t scaled) {
    const SpriteObject* o = SprObj_Peek(index);
    uint32_t flip = 0;
    const SpriteFrame* fr = ShownFrame(index, &flip);
    if (!o || !out || !fr)
        return 0;
    Rect r;
    if (chip >= 0) {
        if (chip >= fr->chipCount)
            return 0;
        r = MirrorRect(fr->chips[size_t(chip)].dst, flip);
    } else {
        // An inside-out start, so that the first ordinary chip replaces its edges.
        r = {999, 999, -999, -999};
        if (fr->chips.empty()) {
            *out = r;  // the empty union, not scaled
            return 1;
        }
        // Chips count whether or not their bitmap has a surface, unlike in Spr_GetFrameRectFlip.
        for (const SpriteChip& c : fr->chips) {
            const Rect m = MirrorRect(c.dst, flip);
            if (m.left < r.left)
                r.left = m.left;
            if (m.top < r.top)
                r.top = m.top;
            if (m.right > r.right)
                r.right = m.right;
            if (m.bottom > r.bottom)
                r.bottom = m.bottom;
        }
    }
    *out = scaled ? ScaleRect(r, o->scaleX, o->scaleY) : r;
    return 1;
}

int SprObj_GetSurfaceRect(int32_t index, Rect* out, int32_t scaled) {
    const SpriteObject* o = SprObj_Peek(index);
    if (!o || !out || o->type != SPROBJ_SURFACE)
        return 0;
    // A surface object has no frame flips; the low two bits of its mode are its mirror bits.
    const Rect r = MirrorRect(o->src, uint32_t(o->mode) & 3);
    *out = scaled ? ScaleRect(r, o->scaleX, o->scaleY) : r;
    return 1;
}

// For a custom object this returns 1 without writing out, so the caller's values stay.
int SprObj_GetRect(int32_t index, Rect* out) {
    const SpriteObject* o = SprObj_Peek(index);
    if (!o || !out)
        return 0;
    if (o->type == SPROBJ_FRAME) {
        if (!SprObj_GetSpriteRect(index, -1, out, 1))
            return 0;
        if (o->centre)
            SprObj_CenterScale(index, 0, out);
    } else if (o->type == SPROBJ_SURFACE) {
        SprObj_GetSurfaceRect(index, out, 1);
        if (o->centre)
            SprObj_CenterScaleSurface(index, out);
    }
    return 1;
}

int SprObj_GetJudgeRect(int32_t index, int32_t k, Rect* out) {
    const SpriteObject* o = SprObj_Peek(index);
    uint32_t flip = 0;
    const SpriteFrame* fr = ShownFrame(index, &flip);
    if (!o || !out || !fr || k < 0 || k >= SPR_JUDGE_COUNT)
        return 0;
    // The mode's mirror bits are XORed in too, so they cancel an equal flip of the frame or
    // direction.
    const Rect r = MirrorRect(fr->judge[k], flip ^ (uint32_t(o->mode) & 3));
    *out = ScaleRect(r, o->scaleX, o->scaleY);
    return 1;
}

void SprObj_CenterScale(int32_t index, int32_t chip, Rect* rect) {
    uint32_t flip = 0;
    const SpriteFrame* fr = ShownFrame(index, &flip);
    Rect scaled;
    if (!rect || !fr || chip < 0 || chip >= fr->chipCount ||
        !SprObj_GetSpriteRect(index, chip, &scaled, 1))
        return;
    const Rect& src = fr->chips[size_t(chip)].src;
    // Half the difference between the chip's source size and its scaled size keeps its centre in
    // place: 64 wide shrunk to 32 moves right by 16. Only the position of rect changes, never its
    // size.
    const int32_t dx = ((src.right - src.left) - (scaled.right - scaled.left)) / 2;
    const int32_t dy = ((src.bottom - src.top) - (scaled.bottom - scaled.top)) / 2;
    Rect_Offset(rect, dx, dy);
}

void SprObj_CenterScaleSurface(int32_t index, Rect* rect) {
    const SpriteObject* o = SprObj_Peek(index);
    Rect scaled;
    if (!rect || !o || !SprObj_GetSurfaceRect(index, &scaled, 1))
        return;
    // Measured against the source size stored at creation: 64 wide scaled to 128 moves left by 32.
    const int32_t dx = (int32_t(o->srcW) - (scaled.right - scaled.left)) / 2;
    const int32_t dy = (int32_t(o->srcH) - (scaled.bottom - scaled.top)) / 2;
    Rect_Offset(rect, dx, dy);
}
