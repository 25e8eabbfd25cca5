// Sprite drawing: the blend dispatch, frames, chips, numbers, sprite
// objects, draw lists, and the baking of a task's sprite into a still
// picture.
#include <cstdlib>

#include "engine/sprite.h"
#include "engine/sprobj.h"
#include "engine/surfslot.h"
#include "engine/task.h"
#include "platform/gfx/blend.h"
#include "platform/gfx/ddraw.h"
#include "platform/gfx/fixmath.h"
#include "platform/io/debug.h"

namespace {

// The largest still picture a bake makes (2048 x 2048 pixels): a frame's
// chips come from its file and may claim any size.
constexpr int64_t kBakeMaxPixels = int64_t(1) << 22;

// value x scale / 256, toward zero.
int32_t ScaleTz(int32_t v, int32_t scale) {
    // Division, not a shift: -3 at scale 128 gives -1, where a shift would give -2. Offsets on
    // either side of the origin therefore shrink alike.
    return int32_t(int64_t(v) * scale / 256);
}

void Outline(Surface* target, const Rect& r) {
    if (Spr_DebugIsOn && Spr_DebugIsOn(4))
        Prim_Rect(target, r.left, r.top, r.right, r.bottom,
                  Spr_DebugBoxColour ? Spr_DebugBoxColour(4) : 0xFFFF);
}

}  // namespace

int Spr_BltMode(Surface* target, int32_t x, int32_t y, const Surface* src, const Rect* srcRect,
                int32_t p1, int32_t p2, BlendMode mode, uint32_t key) {
    if (!target || !src)
        return 0;
    return Blt_Draw(Blt_SelectKind(mode), target, Blt_At(x, y), src, srcRect, p1, p2, mode, key);
}

int Spr_BltModeStretch(Surface* target, Rect* dstRect, const Surface* src, const Rect* srcRect,
                       int32_t p1, int32_t p2, BlendMode mode, uint32_t key) {
    if (!target || !src || !dstRect)
        return 0;
    return Blt_Draw(Blt_SelectKind(mode), target, Blt_Into(dstRect), src, srcRect, p1, p2, mode,
                    key);
}

void Spr_DrawFrame(Surface* target, int32_t n, int32_t frame, int32_t x, int32_t y, BlendMode mode,
                   uint32_t key) {
    const SpriteFrame* fr = Spr_GetFrame(n, frame);
    if (!fr || !target)
        return;
    // XOR makes a mirrored frame drawn with the same mirror bit come out unmirrored. The other
    // bits of mode pass on to each chip in the same way.
    const uint32_t f = fr->flip ^ mode;
    for (const SpriteChip& c : fr->chips) {
        const Surface* bmp = Spr_GetBitmap(n, c.bitmap);
        if (!bmp)
            continue;
        // Mirroring turns the chip about the frame's origin, so its right edge becomes the left
        // one: a chip from 10 to 30 then covers -30 to -10.
        const int32_t dx = (f & BLEND_MIRROR_LR) ? -c.dst.right : c.dst.left;
        const int32_t dy = (f & BLEND_MIRROR_UD) ? -c.dst.bottom : c.dst.top;
        const BlendMode chipMode = c.mode ^ f;
        const int32_t dw = c.dst.right - c.dst.left, dh = c.dst.bottom - c.dst.top;
        if (dw == c.src.right - c.src.left && dh == c.src.bottom - c.src.top) {
            Spr_BltMode(target, x + dx, y + dy, bmp, &c.src, 0, 0, chipMode, key);
        } else {
            Rect r = {x + dx, y + dy, x + dx + dw, y + dy + dh};
            Spr_BltModeStretch(target, &r, bmp, &c.src, 0, 0, chipMode, key);
        }
    }
}

int Spr_DrawChip(Surface* target, int32_t x, int32_t y, int32_t n, int32_t frame, int32_t chip,
                 const Rect* srcRect, BlendMode mode, uint32_t key) {
    const SpriteFrame* fr = Spr_GetFrame(n, frame);
    if (!fr || chip < 0 || chip >= fr->chipCount)
        return 0;
    const SpriteChip& c = fr->chips[size_t(chip)];
    const Surface* bmp = Spr_GetBitmap(n, c.bitmap);
    if (!bmp)
        return 0;
    const uint32_t f = fr->flip ^ mode;
    const int32_t dx = (f & BLEND_MIRROR_LR) ? -c.dst.right : c.dst.left;
    const int32_t dy = (f & BLEND_MIRROR_UD) ? -c.dst.bottom : c.dst.top;
    // srcRect replaces only the picture area taken; position, target size and the choice between
    // plain and stretched blit still come from the chip's own rectangles.
    const Rect* src = srcRect ? srcRect : &c.src;
    const BlendMode chipMode = c.mode ^ f;
    const int32_t dw = c.dst.right - c.dst.left, dh = c.dst.bottom - c.dst.top;
    if (dw == c.src.right - c.src.left && dh == c.src.bottom - c.src.top) {
        Spr_BltMode(target, x + dx, y + dy, bmp, src, 0, 0, chipMode, key);
    } else {
        Rect r = {x + dx, y + dy, x + dx + dw, y + dy + dh};
        Spr_BltModeStretch(target, &r, bmp, src, 0, 0, chipMode, key);
    }
    return 1;
}

// Works from the highest place down. For 42 with 4 digits, length is 2: places 3 and 2 are
// skipped, and alignment 1 moves x past them so that the number ends at the right; then frames
// frame0 + 4 and frame0 + 2 are drawn. A value with more digits than asked loses its leading ones,
// 1234 in 3 digits giving 234, and the sign is not drawn.
int32_t Spr_DrawNumber(Surface* target, int32_t x, int32_t y, int32_t n, int32_t frame0,
                       int32_t spacing, int32_t value, int32_t digits, int32_t alignment,
                       uint32_t key) {
    // |value| in 64 bits, so that the smallest i32 keeps its digits.
    const uint64_t v = uint64_t(std::llabs(int64_t(value)));
    int32_t length = 1;
    for (uint64_t rest = v / 10; rest; rest /= 10)
        ++length;
    for (int32_t pos = digits - 1; pos >= 0; --pos) {
        if (pos >= length && pos != 0) {
            if (alignment == 1)
                x += spacing;
            continue;
        }
        uint64_t d = v;
        for (int32_t i = 0; i < pos; ++i)
            d /= 10;
        Spr_DrawFrame(target, n, frame0 + int32_t(d % 10), x, y, 0, key);
        if (alignment == 0 || alignment == 1)
            x += spacing;
    }
    return x;
}

int SprObj_DrawSprite(Surface* target, int32_t index) {
    SpriteObject* o = SprObj_Get(index);
    if (!o || o->type != SPROBJ_FRAME || !o->visible)
        return 0;
    uint32_t flip = 0;
    int32_t offset = 0;
    SprObj_GetDirFrame(index, &flip, &offset);
    const int32_t frame = int32_t(o->frame) + offset;
    const SpriteFrame* fr = Spr_GetFrame(o->file, frame);
    if (!fr || !target)
        return 0;
    flip ^= fr->flip;
    const uint32_t mode = uint32_t(o->mode);
    // m places the chips by the mirrors of object, direction and frame together, where two of a
    // kind cancel. A chip's own mirror bits are left out, since they turn its picture without
    // moving it. Both forms of chipMode below end with the same mirror bits; they differ in
    // whether the higher bits come from the object or the chip.
    const uint32_t m = mode ^ flip;
    const int32_t bx = o->x + SprOffsetX;
    const int32_t by = o->y - o->height + SprOffsetY;
    // Fetched once for the whole object, so that its chips shake together; it is added to
    // coordinates already scaled and so is not scaled itself.
    int32_t sdx = 0, sdy = 0;
    SprObj_ShakeOffset(index, &sdx, &sdy);
    const bool unscaledObject = o->scaleX == 256 && o->scaleY == 256;
    for (int32_t j = 0; j < fr->chipCount; ++j) {
        const SpriteChip& c = fr->chips[size_t(j)];
        const Surface* bmp = Spr_GetBitmap(o->file, c.bitmap);
        if (!bmp)
            continue;
        const int32_t dx = (m & BLEND_MIRROR_LR) ? -c.dst.right : c.dst.left;
        const int32_t dy = (m & BLEND_MIRROR_UD) ? -c.dst.bottom : c.dst.top;
        // A blending object draws every chip its own way and takes only
        // the chips' mirror bits; a plain one lets each chip blend.
        const BlendMode chipMode =
            (mode & ~3u) ? (mode ^ (c.mode & 3u) ^ (flip & 3u)) : (((mode ^ flip) & 3u) ^ c.mode);
        const int32_t dw = c.dst.right - c.dst.left, dh = c.dst.bottom - c.dst.top;
        if (unscaledObject && dw == c.src.right - c.src.left && dh == c.src.bottom - c.src.top) {
            Spr_BltMode(target, bx + dx + sdx, by + dy + sdy, bmp, &c.src, o->p1, o->p2, chipMode,
                        1);
            Outline(target, {bx + dx + sdx, by + dy + sdy, bx + dx + sdx + dw, by + dy + sdy + dh});
            continue;
        }
        Rect r;
        // The right edge is left plus the scaled width, not the scaled right edge, so a chip's
        // size does not depend on where it lies: one at 5, 5 wide, runs from 2 to 4 at scale 128.
        r.left = bx + ScaleTz(dx, o->scaleX);
        r.right = r.left + ScaleTz(dw, o->scaleX);
        r.top = by + ScaleTz(dy, o->scaleY);
        r.bottom = r.top + ScaleTz(dh, o->scaleY);
        Rect_Offset(&r, sdx, sdy);
        if (o->centre)
            SprObj_CenterScale(index, j, &r);
        const Rect outline = r;
        Spr_BltModeStretch(target, &r, bmp, &c.src, o->p1, o->p2, chipMode, 1);
        Outline(target, outline);
    }
    return 1;
}

int SprObj_DrawSurface(Surface* target, int32_t index) {
    SpriteObject* o = SprObj_Get(index);
    if (!o || o->type != SPROBJ_SURFACE || !o->visible)
        return 0;
    const Surface* surface = o->slot < SURFSLOT_COUNT && SurfSlots[o->slot].refCount
                                 ? SurfSlots[o->slot].surface
                                 : nullptr;
    if (!surface || !target)
        return 0;
    const BlendMode mode = uint32_t(o->mode);
    int32_t sdx = 0, sdy = 0;
    SprObj_ShakeOffset(index, &sdx, &sdy);
    const int32_t sw = o->src.right - o->src.left, sh = o->src.bottom - o->src.top;
    // Even at scale 256 the object is stretched when srcW and srcH differ from the source
    // rectangle: they give the drawn size before scaling.
    if (o->scaleX == 256 && o->scaleY == 256 && o->srcW == sw && o->srcH == sh) {
        const int32_t x = o->x + o->offX + SprOffsetX + sdx;
        const int32_t y = o->y + o->offY - o->height + SprOffsetY + sdy;
        Spr_BltMode(target, x, y, surface, &o->src, o->p1, o->p2, mode, 1);
        Outline(target, {x, y, x + sw, y + sh});
        return 1;
    }
    Rect r;
    if (o->scaleX == 256) {
        r.left = o->x + o->offX + SprOffsetX;
        r.right = r.left + o->srcW;
    } else {
        // The offset scales with the width, which keeps the object's x as the fixed point: offX
        // -40 and srcW 80 at scale 512 run from x - 80 to x + 80.
        r.left = o->x + ScaleTz(o->offX, o->scaleX) + SprOffsetX;
        r.right = r.left + ScaleTz(o->srcW, o->scaleX);
    }
    if (o->scaleY == 256) {
        r.top = o->y + o->offY - o->height + SprOffsetY;
        r.bottom = r.top + o->srcH;
    } else {
        r.top = o->y + ScaleTz(o->offY, o->scaleY) + SprOffsetY;
        r.bottom = r.top + ScaleTz(o->srcH, o->scaleY);
    }
    Rect_Offset(&r, sdx, sdy);
    if (o->centre)
        SprObj_CenterScaleSurface(index, &r);
    const Rect outline = r;
    Spr_BltModeStretch(target, &r, surface, &o->src, o->p1, o->p2, mode, 1);
    Outline(target, outline);
    return 1;
}

void SprObj_DrawList(const int16_t* list) {
    if (!list)
        return;
    Surface* target = Spr_TargetSurface();
    for (; *list >= 0; ++list) {
        const SpriteObject* o = SprObj_Get(*list);
        if (!o)
            continue;
        // Objects are drawn in list order, later ones over earlier ones. The frame and surface
        // functions test visibility themselves; a custom draw is called whatever the flag says.
        switch (o->type) {
            case SPROBJ_FRAME:
                SprObj_DrawSprite(target, *list);
                break;
            case SPROBJ_SURFACE:
                SprObj_DrawSurface(target, *list);
                break;
            case SPROBJ_CUSTOM:
                if (o->draw)
                    o->draw(*list);
                break;
            default:
                break;
        }
    }
}

// Replaces the task's frame object with a surface object holding the same picture. The checks on
// the frame come before anything is freed, so a refused bake leaves the task's sprite as it was.
// After that there is no way back: if the surface or the new object cannot be made, the task is
// left without a main sprite.
void TASK_BakeSprite(int32_t taskIndex) {
    Task* task = TASK_Get(taskIndex);
    if (!task || !task->sprite)
        return;
    TaskSprite* ts = task->sprite;
    int32_t index = TASK_MainSprite(task);
    if (index < 0)
        index = ts->sprObj;
    const SpriteObject* o = SprObj_Get(index);
    if (!o || o->type != SPROBJ_FRAME)
        return;
    // What the new object keeps of the old one.
    const SpriteObject kept = *o;

    // The frame drawn with its direction and the object's mirror bits goes
    // into the picture, so that the still copy shows what was on screen.
    uint32_t dirFlip = 0;
    int32_t offset = 0;
    SprObj_GetDirFrame(index, &dirFlip, &offset);
    const uint32_t flip = dirFlip ^ (uint32_t(kept.mode) & 3u);
    const int32_t frame = int32_t(kept.frame) + offset;
    Rect r;
    if (!Spr_GetFrameRectFlip(kept.file, frame, flip, &r))
        return;
    const int32_t w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0)
        return;
    // The product is 64-bit because 65536 x 65536 would wrap to 0 in 32 bits and pass the test.
    if (int64_t(w) * h > kBakeMaxPixels) {
        Sys_DebugPrint("TASK_BakeSprite: frame %d of sprite file %d is too large to keep (%dx%d)",
                       frame, int(kept.file), w, h);
        return;
    }

    if (ts->sprObj == index)
        SprObj_Free(&ts->sprObj);
    else
        SprObj_Free(&index);
    // If the object just freed was the second one, its index here would be stale and could later
    // name another task's object.
    if (ts->sprObj2 >= 0 && !SprObj_Get(ts->sprObj2))
        ts->sprObj2 = -1;
    task->mainSprite = -1;

    // The clip rectangle is shared by all drawing, so it is borrowed for the picture's size and
    // put back at the end. A return added in between would have to restore it too.
    const Rect savedClip = ClipRect;
    DD_SetClip(0, 0, w, h);
    SurfSlot_Release(&ts->surfSlot);
    ts->surfSlot = SurfSlot_Create(w, h, 0);
    Surface* surface = ts->surfSlot >= 0 ? SurfSlots[ts->surfSlot].surface : nullptr;
    // A frame rectangle from (-20, -50) to (20, 0) makes a 40 x 50 picture with the frame's origin
    // at (20, 50); offX -20 and offY -50 below undo that shift.
    if (surface)
        Spr_DrawFrame(surface, kept.file, frame, -r.left, -r.top, flip, 1);
    const int32_t fresh = surface ? SprObj_FindFree() : -1;
    if (fresh >= 0 && SprObj_CreateSurface(fresh, task->index, kept.priority, kept.x, kept.y,
                                           ts->surfSlot, nullptr)) {
        SpriteObject* n = SprObjs[fresh];
        n->visible = kept.visible;
        n->height = kept.height;
        // The mirror bits are already in the picture, and keeping them would mirror it a second
        // time. Blending stays with the object.
        n->mode = int32_t(uint32_t(kept.mode) & ~3u);
        n->p1 = kept.p1;
        n->p2 = kept.p2;
        n->centre = kept.centre;
        n->scaleX = kept.scaleX;
        n->scaleY = kept.scaleY;
        n->offX = r.left;
        n->offY = r.top;
        ts->sprObj = fresh;
        task->mainSprite = fresh;
    }
    ClipRect = savedClip;
}

void TASK_BakeSpritesOfFile(int32_t file) {
    for (int32_t i = TaskActiveHead; i >= 0 && i < TASK_COUNT;) {
        Task* t = TASK_DATA[i];
        if (!t)
            break;
        // Read before the bake, so that the walk does not depend on what the bake changes in the
        // task.
        const int32_t next = t->next;
        if (t->active && t->sprite) {
            // A task baked earlier now has a surface object as its main sprite and is passed over,
            // so a repeated call leaves it alone.
            const SpriteObject* o = SprObj_Get(TASK_MainSprite(t));
            if (o && o->type == SPROBJ_FRAME && o->file == file)
                TASK_BakeSprite(t->index);
        }
        i = next;
    }
}
