// The battle scene renderer and the present.
#include "engine/scene.h"

#include <algorithm>

#include "engine/sprite.h"
#include "engine/sprobj.h"
#include "engine/surfslot.h"
#include "engine/task.h"
#include "platform/gfx/blend.h"
#include "platform/gfx/ddraw.h"
#include "platform/gfx/fixmath.h"
#include "platform/io/gamestate.h"
#include "platform/io/random.h"

// The camera state shared by everything below. Scene_Present derives originX and originY from the
// centre and the zoomed size, and the sprite and shadow code subtracts them to turn world
// positions into scene positions. Scene_Compose reads the surface slot, view and zoom sizes and
// counts blur down.
MapState BattleMap;
MapDrawHooks MapDraw;

void (*Scene_AdvDraw)() = nullptr;
void (*Scene_AdvDrawScene)() = nullptr;
void (*Scene_AdvDrawEffectLayer)(Surface* surface, int32_t x, int32_t y) = nullptr;
int (*Scene_MoviePlaying)() = nullptr;
// Read through a pointer so that the owner's current value counts on every compose; null gives
// level 0. Level 2 switches the blur off.
const int32_t* Scene_EffectsLevel = nullptr;
const int32_t* Scene_SeeThroughFront = nullptr;

namespace {

// The object's transparency kinds: half, add, subtract, alpha, additive
// alpha, the 50 % and 25 % adds and subtracts, blend with black, RGB with
// alpha and with additive alpha.
constexpr uint32_t kTransparency = 0x6BCDC;

// Scales by a factor where 256 is 100 %. The 64-bit product cannot overflow, and the division
// truncates toward zero where a shift would round down: -3 at 128 gives -1, not -2.
int32_t ScaleTz(int32_t v, int32_t scale) {
    return int32_t(int64_t(v) * scale / 256);
}

bool DebugOn(int32_t toggle) {
    return Spr_DebugIsOn && Spr_DebugIsOn(toggle);
}

uint32_t BoxColour(int32_t toggle) {
    return Spr_DebugBoxColour ? Spr_DebugBoxColour(toggle) : 0xFFFF;
}

// Lifts a scene object by its height for one draw and puts it back.
class Lift {
public:
    // Works on the live object, so helpers called during the draw see the lifted y and a height of
    // 0 and cannot apply the height twice. With y 400 and height 50 the object draws at 350; the
    // destructor restores both on every return path.
    explicit Lift(SpriteObject* o) : o_(o), y_(o->y), height_(o->height) {
        o->y = y_ - height_;
        o->height = 0;
    }
    ~Lift() {
        o_->y = y_;
        o_->height = height_;
    }
    // The height from before the lift; the object's own field reads 0 by then.
    int32_t height() const { return height_; }

private:
    SpriteObject* o_;
    int32_t y_, height_;
};

// Comes from the sprite attachment of the owning task, not from the object itself; an owner that
// is gone or has no attachment gives 0, no shadow. 1 means a squashed shadow, 2 one of full
// height.
uint8_t ShadowMode(const SpriteObject* o) {
    const Task* t = TASK_Get(o->owner);
    return t && t->sprite ? t->sprite->shadow : 0;
}

// The grey of a shadow: darker the nearer the ground.
uint32_t ShadowColour(int32_t e) {
    // The grey is subtracted from the picture, so a larger value is a darker shadow. A distance up
    // to 64 gives 128, 100 gives 56, and 120 or more gives 16, so the shadow does not fade out
    // completely. A negative distance also gives 128.
    const int32_t v = std::clamp(2 * (128 - e), 16, 128);
    return DD_PackColor(uint8_t(v), uint8_t(v), uint8_t(v));
}

void DebugMarks(Surface* target, int32_t index, int32_t x, int32_t y, int32_t height) {
    if (DebugOn(6))
        Prim_Circle(target, x, y, 2, BoxColour(6));
    // y is already lifted, so the line runs from the drawn anchor down to where the object stands
    // without its height.
    if (DebugOn(5))
        Prim_VLine(target, y, y + height, x, BoxColour(5));
    if (DebugOn(8))
        Scene_DrawJudgeRects(target, index, x, y);
}

}  // namespace

void Scene_Present() {
    MapState& m = BattleMap;
    // The view is centred first and then pushed back at the right and bottom edges: centre 600
    // with a zoomed width of 640 gives 280, but on a map 800 wide 280 + 640 is too far, so the
    // origin becomes 160. This runs before the SkipDraw test, so the origin stays current on
    // frames that are not shown.
    m.originX = m.centreX - (m.zoomW >> 1);
    if (m.originX + m.zoomW > m.width)
        m.originX = m.width - m.zoomW;
    m.originY = m.centreY - (m.zoomH >> 1);
    if (m.originY + m.zoomH > m.height)
        m.originY = m.height - m.zoomH;
    if (SkipDraw)
        return;
    if (Scene_AdvDraw)
        Scene_AdvDraw();
    // While a movie plays nothing is presented here, but the hook above has already run.
    if (Scene_MoviePlaying && Scene_MoviePlaying())
        return;
    if (DisplayFullScreen)
        Scene_PresentFullScreen();
    else
        Scene_PresentWindow();
}

void Scene_PresentWindow() {
    // The clipper has to name the game window before the present, so that a windowed copy stays
    // within its visible area.
    DD_SetClipperWnd(DisplayWindow);
    DD_Present();
}

void Scene_PresentFullScreen() {
    DD_Present();
}

void Scene_Render() {
    // Scene_Compose sets the clip twice and leaves it at the view, so the caller's rectangle is
    // kept here and put back last.
    const Rect savedClip = ClipRect;
    int16_t list[SCENE_LIST_SIZE];
    Scene_CollectSprites(list);
    Scene_Compose(list);
    Spr_SetOffset(0, 0);
    ClipRect = savedClip;
}

// Fills list with sprite object indices in falling priority, so higher values are drawn first and
// end up behind. Priorities from 128 up belong to the scene, lower ones to the other layer.
// Priorities 144, 200, 144 come out as 200, 144, 144, the two equal ones in task order.
void Scene_CollectLayer(int16_t* list, bool scene) {
    // Insertion from the end keeps equal priorities in task-list order at
    // the cost of one comparison each.
    static uint16_t priorities[SCENE_LIST_SIZE];
    int32_t n = 0;
    for (int32_t i = TaskActiveHead; i >= 0 && i < TASK_COUNT;) {
        const Task* t = TASK_DATA[i];
        if (!t)
            break;
        // Advance before the filters, since each continue below relies on i already naming the
        // next task.
        i = t->next;
        if (!t->active || !t->sprite)
            continue;
        // The second sprite object replaces the first while it exists; a task therefore adds at
        // most one entry.
        int32_t index = t->sprite->sprObj2;
        if (!SprObj_Get(index))
            index = t->sprite->sprObj;
        const SpriteObject* o = SprObj_Get(index);
        // One place stays reserved for the end marker, so objects beyond SCENE_LIST_SIZE - 1 are
        // dropped, whatever their priority.
        if (!o || !o->visible || (o->priority >= 128) != scene || n >= SCENE_LIST_SIZE - 1)
            continue;
        int32_t j = n++;
        while (j > 0 && priorities[j - 1] < o->priority) {
            // Both arrays shift together; priorities must stay parallel to list or the comparison
            // reads another object's value.
            list[j] = list[j - 1];
            priorities[j] = priorities[j - 1];
            --j;
        }
        list[j] = int16_t(index);
        priorities[j] = o->priority;
    }
    list[n] = SCENE_LIST_END;
}

void Scene_CollectSprites(int16_t* list) {
    Scene_CollectLayer(list, true);
}

// Draws the scene unscaled into its own surface, an area of zoomW by zoomH, and then copies that
// area to the caller's target at screenW by screenH. Zooming is thus one final stretch, and the
// layers need not know about it. Without a live scene surface it returns before touching target or
// clip.
void Scene_Compose(const int16_t* list) {
    MapState& m = BattleMap;
    Surface** scene = SurfSlot_Handle(m.sceneSurfSlot);
    if (!scene || !*scene || SurfSlots[m.sceneSurfSlot].refCount == 0)
        return;
    Surface** const target = SprTarget;
    Spr_SetTarget(scene);
    Spr_SetOffset(0, 0);
    DD_SetClip(0, 0, m.zoomW, m.zoomH);

    if (MapDraw.drawBackLayers)
        MapDraw.drawBackLayers();
    if (MapDraw.drawChipLayer)
        MapDraw.drawChipLayer(*scene, SprOffsetX, SprOffsetY, 1);
    // In see-through mode the front layers go under the sprites and a dithered pass goes over
    // them, so sprites behind the front remain visible. Otherwise the front simply covers them.
    if (Scene_SeeThroughFront && *Scene_SeeThroughFront) {
        if (MapDraw.drawFrontLayers)
            MapDraw.drawFrontLayers();
        Scene_DrawSprites(list);
        if (MapDraw.drawFrontLayersDither)
            MapDraw.drawFrontLayersDither();
    } else {
        Scene_DrawSprites(list);
        if (MapDraw.drawFrontLayers)
            MapDraw.drawFrontLayers();
    }

    // The target goes back before the test for a missing output, so that early return also leaves
    // it restored. The hook that follows draws into the scene surface, so its effects are scaled
    // with the scene.
    Spr_SetTarget(target);
    DD_SetClip(m.viewX, m.viewY, m.maxW, m.maxH);
    if (Scene_AdvDrawEffectLayer)
        Scene_AdvDrawEffectLayer(*scene, m.zoomOffX, m.zoomOffY);

    Surface* out = target ? *target : nullptr;
    if (!out)
        return;
    Rect dst = {m.viewX, m.viewY, m.viewX + m.screenW, m.viewY + m.screenH};
    const Rect src = {0, 0, m.zoomW, m.zoomH};
    const int32_t effects = Scene_EffectsLevel ? *Scene_EffectsLevel : 0;
    // At 100 % the scene is copied 1:1 (the scaled blitters' step rule
    // would move it by a pixel).
    const bool same = m.screenW == m.zoomW && m.screenH == m.zoomH;
    // The half blend mixes the new scene with what the output already holds, which leaves a trail.
    // blur counts composed frames and is not counted down while effects level 2 suppresses it.
    if (m.blur > 0 && effects != 2) {
        if (same)
            Blt_Half(out, m.viewX, m.viewY, *scene, &src, 0, 0);
        else
            Blt_HalfScaled(out, &dst, *scene, &src, 0, 0);
        --m.blur;
    } else if (same) {
        Blt_Normal(out, m.viewX, m.viewY, *scene, &src, 0);
    } else {
        Blt_Stretch(out, &dst, *scene, &src, 0, 0);
    }
}

void Scene_DrawSprites(const int16_t* list) {
    // Each index is looked up again, so an object freed by an earlier custom draw is skipped.
    for (; list && *list >= 0; ++list) {
        const SpriteObject* o = SprObj_Get(*list);
        if (!o)
            continue;
        switch (o->type) {
            case SPROBJ_FRAME:
                Scene_DrawSprite(*list);
                break;
            case SPROBJ_SURFACE:
                Scene_DrawSurface(*list);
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

int Scene_DrawSprite(int32_t index) {
    SpriteObject* o = SprObj_Get(index);
    Surface* target = Spr_TargetSurface();
    if (!o || o->type != SPROBJ_FRAME || !o->visible || !target)
        return 0;
    uint32_t flip = 0;
    int32_t offset = 0;
    SprObj_GetDirFrame(index, &flip, &offset);
    const SpriteFrame* fr = Spr_GetFrame(o->file, int32_t(o->frame) + offset);
    if (!fr)
        return 0;
    // Must precede the shadow call and g, which both expect the lifted y; the early returns above
    // have nothing to undo.
    const Lift lift(o);
    const MapState& m = BattleMap;
    // Mirror bits combine by exclusive or throughout, so two mirrors on the same axis cancel.
    flip ^= fr->flip;
    const uint32_t mode = uint32_t(o->mode);
    const uint32_t mm = mode ^ flip;
    const int32_t vx = o->x - m.originX, vy = o->y - m.originY;
    const int32_t bx = vx + SprOffsetX, by = vy + SprOffsetY;

    // Shadows go first so that the sprite covers them. They are drawn before the shake offset is
    // fetched and do not use it, so a shaking sprite has a still shadow.
    switch (ShadowMode(o)) {
        case 1:
            Scene_DrawShadow(index, 1);
            break;
        case 2:
            Scene_DrawShadow(index, 0);
            break;
        default:
            break;
    }

    int32_t sdx = 0, sdy = 0;
    SprObj_ShakeOffset(index, &sdx, &sdy);
    const int32_t g = m.groundLine - o->y;
    for (const SpriteChip& c : fr->chips) {
        const Surface* bmp = Spr_GetBitmap(o->file, c.bitmap);
        if (!bmp)
            continue;
        // Mirrors the chip around the object's anchor: a chip from -10 to 30 starts at -30 when
        // mirrored.
        const int32_t dx = (mm & BLEND_MIRROR_LR) ? -c.dst.right : c.dst.left;
        const int32_t dy = (mm & BLEND_MIRROR_UD) ? -c.dst.bottom : c.dst.top;
        BlendMode chipMode;
        // One blend wins, the mirrors of both always combine. The chip's blend is kept when the
        // object has only mirror bits, or when the chip is transparent and the object is not;
        // otherwise the object's mode replaces it.
        if ((mode & ~3u) == 0 || ((c.mode & kTransparency) && !(mode & kTransparency)))
            chipMode = ((mode ^ flip) & 3u) ^ c.mode;  // the chip keeps its own blend
        else
            chipMode = ((c.mode ^ flip) & 3u) ^ mode;
        int32_t dw = c.dst.right - c.dst.left, dh = c.dst.bottom - c.dst.top;
        Rect src = c.src;
        int32_t sh = src.bottom - src.top;
        if (o->groundCut) {
            // The sprite sinks into the ground instead of being squashed.
            if (o->scaleY <= 0)
                continue;
            // t and b are the heights of the chip's top and bottom edges above the ground line, in
            // scaled pixels. With g 20, a chip from -40 to 40 and scale 512, t is 100 and b is
            // -60. The 60 sunken pixels are 30 unscaled rows, so 50 of 80 rows remain and cover
            // exactly 100 pixels.
            const int32_t t = g - ScaleTz(c.dst.top, o->scaleY);
            const int32_t b = g - ScaleTz(c.dst.bottom, o->scaleY);
            if (t <= 0)
                continue;
            if (b < 0) {
                const int32_t rows = std::abs(int32_t(int64_t(b) * 256 / o->scaleY));
                src.bottom -= rows;
                sh -= rows;
                dh -= rows;
                if (sh <= 0 || dh <= 0)
                    continue;
            }
        }
        // A cut chip can still take this unscaled path, because source and destination heights
        // lost the same number of rows.
        if (o->scaleX == 256 && o->scaleY == 256 && dw == src.right - src.left && dh == sh) {
            const int32_t x = bx + dx + sdx, y = by + dy + sdy;
            Spr_BltMode(target, x, y, bmp, &src, o->p1, o->p2, chipMode, 1);
            if (DebugOn(4))
                Prim_Rect(target, x, y, x + dw, y + dh, BoxColour(4));
            continue;
        }
        Rect r;
        r.left = bx + ScaleTz(dx, o->scaleX);
        r.right = r.left + ScaleTz(dw, o->scaleX);
        r.top = by + ScaleTz(dy, o->scaleY);
        r.bottom = r.top + ScaleTz(dh, o->scaleY);
        Rect_Offset(&r, sdx, sdy);
        // Copied first because the blit receives r through a non-const pointer.
        const Rect outline = r;
        Spr_BltModeStretch(target, &r, bmp, &src, o->p1, o->p2, chipMode, 1);
        if (DebugOn(4))
            Prim_Rect(target, outline.left, outline.top, outline.right, outline.bottom,
                      BoxColour(4));
    }
    DebugMarks(target, index, vx, vy, lift.height());
    return 1;
}

void Scene_DrawShadow(int32_t index, int32_t squash) {
    SpriteObject* o = SprObj_Get(index);
    Surface* target = Spr_TargetSurface();
    if (!o || o->type != SPROBJ_FRAME || !target)
        return;
    uint32_t flip = 0;
    int32_t offset = 0;
    SprObj_GetDirFrame(index, &flip, &offset);
    const SpriteFrame* fr = Spr_GetFrame(o->file, int32_t(o->frame) + offset);
    if (!fr)
        return;
    const MapState& m = BattleMap;
    // The extra vertical mirror turns the picture upside down at its anchor, so the shadow falls
    // away from the feet.
    const uint32_t mm = uint32_t(o->mode) ^ flip ^ fr->flip ^ BLEND_MIRROR_UD;
    // A squashed shadow has half the height, with the factor capped at 127: a chip 80 high at
    // scale 256 casts one of 39 rows.
    const int32_t s = squash ? std::min(o->scaleY / 2, 127) : o->scaleY;
    const int32_t e = m.groundLine - o->y;  // o->y is lifted by the caller
    const uint32_t colour = ShadowColour(e);
    for (const SpriteChip& c : fr->chips) {
        const Surface* bmp = Spr_GetBitmap(o->file, c.bitmap);
        if (!bmp)
            continue;
        const int32_t dx = (mm & BLEND_MIRROR_LR) ? -c.dst.right : c.dst.left;
        const int32_t dy = (mm & BLEND_MIRROR_UD) ? -c.dst.bottom : c.dst.top;
        const int32_t dw = c.dst.right - c.dst.left, dh = c.dst.bottom - c.dst.top;
        Rect r;
        r.left = o->x + SprOffsetX + ScaleTz(dx, o->scaleX);
        r.right = r.left + ScaleTz(dw, o->scaleX);
        Rect src = c.src;
        if (e >= 0) {
            // The shadow slides down one pixel for every 16 the object is above the ground.
            r.top = m.groundLine + (e >> 4) + SprOffsetY + ScaleTz(dy, s);
            r.bottom = r.top + ScaleTz(dh, s);
        } else {
            // Below the ground line: only the part above it casts a shadow.
            int32_t a = e - c.dst.top;
            if (a <= 0)
                continue;
            a = std::min(a, src.bottom - src.top);
            src.bottom = src.top + a;
            r.top = m.groundLine;
            r.bottom = m.groundLine + ScaleTz(a, s);
        }
        Rect_Offset(&r, -m.originX, -m.originY);
        if (r.right <= r.left || r.bottom <= r.top)
            continue;
        // Only the mirror bits are passed on; the blend modes of object and chip do not affect the
        // shadow.
        Blt_SubLutScaled(target, &r, bmp, &src, colour, (mm ^ c.mode) & 3u);
    }
}

int Scene_DrawSurface(int32_t index) {
    SpriteObject* o = SprObj_Get(index);
    Surface* target = Spr_TargetSurface();
    if (!o || o->type != SPROBJ_SURFACE || !o->visible || !target)
        return 0;
    // A slot index outside the table or a slot without references counts as no picture.
    const Surface* surface = o->slot < SURFSLOT_COUNT && SurfSlots[o->slot].refCount
                                 ? SurfSlots[o->slot].surface
                                 : nullptr;
    if (!surface)
        return 0;
    const Lift lift(o);
    const MapState& m = BattleMap;
    int32_t sdx = 0, sdy = 0;
    SprObj_ShakeOffset(index, &sdx, &sdy);
    switch (ShadowMode(o)) {
        case 1:
            Scene_DrawSurfaceShadow(index, 1);
            break;
        case 2:
            Scene_DrawSurfaceShadow(index, 0);
            break;
        default:
            break;
    }
    const int32_t vx = o->x - m.originX, vy = o->y - m.originY;
    const BlendMode mode = uint32_t(o->mode);
    const int32_t sw = o->src.right - o->src.left, sh = o->src.bottom - o->src.top;
    // The offsets place a baked picture where its frame was drawn.
    if (o->scaleX == 256 && o->scaleY == 256 && o->srcW == sw && o->srcH == sh) {
        const int32_t x = vx + o->offX + SprOffsetX + sdx;
        const int32_t y = vy + o->offY + SprOffsetY + sdy;
        Spr_BltMode(target, x, y, surface, &o->src, o->p1, o->p2, mode, 1);
        if (DebugOn(4))
            Prim_Rect(target, x, y, x + sw, y + sh, BoxColour(4));
    } else {
        Rect r;
        r.left = vx + ScaleTz(o->offX, o->scaleX) + SprOffsetX;
        r.top = vy + ScaleTz(o->offY, o->scaleY) + SprOffsetY;
        r.right = r.left + ScaleTz(o->srcW, o->scaleX);
        r.bottom = r.top + ScaleTz(o->srcH, o->scaleY);
        Rect_Offset(&r, sdx, sdy);
        const Rect outline = r;
        Spr_BltModeStretch(target, &r, surface, &o->src, o->p1, o->p2, mode, 1);
        if (DebugOn(4))
            Prim_Rect(target, outline.left, outline.top, outline.right, outline.bottom,
                      BoxColour(4));
    }
    if (DebugOn(5))
        Prim_VLine(target, vy, vy + lift.height(), vx, BoxColour(5));
    return 1;
}

void Scene_DrawSurfaceShadow(int32_t index, int32_t squash) {
    SpriteObject* o = SprObj_Get(index);
    Surface* target = Spr_TargetSurface();
    if (!o || o->type != SPROBJ_SURFACE || !target)
        return;
    const Surface* surface = o->slot < SURFSLOT_COUNT && SurfSlots[o->slot].refCount
                                 ? SurfSlots[o->slot].surface
                                 : nullptr;
    if (!surface)
        return;
    const MapState& m = BattleMap;
    const int32_t e = m.groundLine - o->y;  // o->y is lifted by the caller
    // Unlike a frame sprite, a surface below the ground line casts no shadow at all.
    if (e < 0)
        return;
    // Under the picture, on the ground line, like a sprite's shadow.
    const int32_t s = squash ? std::min(o->scaleY / 2, 127) : o->scaleY;
    Rect r;
    r.left = o->x + ScaleTz(o->offX, o->scaleX) + SprOffsetX - m.originX;
    r.right = r.left + ScaleTz(o->srcW, o->scaleX);
    // offY is left out, so the shadow starts at the ground line wherever the picture sits relative
    // to its anchor.
    r.top = m.groundLine + (e >> 4) + SprOffsetY - m.originY;
    r.bottom = r.top + ScaleTz(o->srcH, s);
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    Blt_SubLutScaled(target, &r, surface, &o->src, ShadowColour(e),
                     (uint32_t(o->mode) ^ BLEND_MIRROR_UD) & 3u);
}

void Scene_DrawJudgeRects(Surface* target, int32_t index, int32_t x, int32_t y) {
    if (!target)
        return;
    static const uint8_t kColours[SPR_JUDGE_COUNT][3] = {
        {255, 0, 0},     {192, 0, 0},   {255, 255, 0},   {192, 192, 0}, {160, 160, 0},
        {128, 128, 0},   {0, 255, 255}, {0, 224, 224},   {0, 192, 192}, {0, 160, 160},
        {0, 255, 0},     {0, 192, 0},   {128, 0, 128},   {0, 0, 0},     {255, 128, 192},
        {255, 96, 64},   {255, 0, 0},   {0, 255, 0},     {255, 255, 0}, {128, 0, 128},
        {0, 255, 255},   {255, 0, 255}, {255, 255, 255}, {128, 0, 0},   {0, 128, 0},
        {128, 128, 0},   {0, 0, 128},   {0, 0, 255},     {0, 128, 128}, {128, 128, 128},
        {255, 128, 192}, {255, 96, 64},
    };
    // A new colour on each call makes the anchor mark flicker and stand out. The three draws
    // advance the process-wide generator while this overlay is on.
    const int r = Sys_Rand() % 256, g = Sys_Rand() % 256, b = Sys_Rand() % 256;
    Prim_Rect(target, x - 2, y - 2, x + 2, y + 2, DD_PackColor(uint8_t(r), uint8_t(g), uint8_t(b)));
    for (int32_t k = 0; k < SPR_JUDGE_COUNT; ++k) {
        // Kind 13 is not drawn; its table entry keeps the later colours at their index.
        if (k == 13)
            continue;
        Rect j;
        // Rectangles are relative to the object, and one without width or height counts as unused.
        if (!SprObj_GetJudgeRect(index, k, &j) || j.left == j.right || j.top == j.bottom)
            continue;
        Prim_Rect(target, j.left + x, j.top + y, j.right + x, j.bottom + y,
                  DD_PackColor(kColours[k][0], kColours[k][1], kColours[k][2]));
    }
}
