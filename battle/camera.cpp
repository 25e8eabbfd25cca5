// The camera of the battle map and the map's drawing.
#include "battle/camera.h"

#include <algorithm>
#include <cstdlib>

#include "battle/battle.h"
#include "battle/map.h"
#include "engine/sprite.h"
#include "engine/sprobj.h"
#include "engine/surfslot.h"
#include "engine/task.h"
#include "platform/gfx/blend.h"
#include "platform/gfx/ddraw.h"
#include "platform/gfx/fixmath.h"
#include "platform/io/gamestate.h"
#include "platform/io/path.h"

namespace {

// Coordinate sums are made in 64 bits and cut to 32 here, so an extreme position sticks at the
// limit instead of wrapping to the other side of the map.
int32_t Sat(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// 16.16 fixed point. The shift is done unsigned so that a negative value is well defined: -1 gives
// -65536. Whole values outside -32768 to 32767 lose their high bits.
int32_t Fixed(int32_t v) {
    return int32_t(uint32_t(v) << 16);
}

// A zoom is in thousandths, 1000 being one map pixel to one screen pixel. The fallback for 0 or
// less keeps the result above 0, so callers can divide by it.
int32_t BaseZoom() {
    return BattleMap.baseZoom > 0 ? BattleMap.baseZoom : 1000;
}

int32_t CurrentZoom() {
    return BattleMap.zoom > 0 ? BattleMap.zoom : BaseZoom();
}

int32_t RefZoom() {
    return BattleMap.refZoom > 0 ? BattleMap.refZoom : BaseZoom();
}

// The whole and the fixed-point camera point must change together. The scroll functions step the
// fixed one and derive the whole one from it, so setting camX alone would be undone by the next
// step.
void SetCameraPoint(int32_t x, int32_t y) {
    MapState& m = BattleMap;
    m.camX = x;
    m.camY = y;
    m.camX16 = Fixed(x);
    m.camY16 = Fixed(y);
}

// The surface of a held slot, or null.
Surface* SlotSurface(int32_t slot) {
    if (slot < 0 || slot >= SURFSLOT_COUNT || SurfSlots[slot].refCount == 0)
        return nullptr;
    return SurfSlots[slot].surface;
}

// The followed task while it lives, is active and has a position.
const Task* FollowedTask() {
    const Task* t = TASK_Resolve(BattleMap.followed);
    return t && t->active && t->position ? t : nullptr;
}

// Gives the hold point, which MAP_UpdateScroll writes back each tick from the camera point. In
// this mode the camera therefore rests where it last stood.
bool FocusFixed(int32_t* x, int32_t* y) {
    *x = BattleMapData.holdX;
    *y = BattleMapData.holdY;
    return true;
}

bool FocusPoint(int32_t* x, int32_t* y) {
    *x = BattleMap.targetX;
    *y = BattleMap.targetY;
    return true;
}

// False leaves x and y unwritten; MAP_GetFocus then takes the hold point, so the camera stays put
// when the followed task is gone.
bool FocusMeka(int32_t* x, int32_t* y) {
    const Task* t = FollowedTask();
    if (!t)
        return false;
    *x = t->position->now.x;
    *y = t->position->now.y;
    return true;
}

// The facing in degrees (0..359) of an actor for the look-ahead.
int32_t ActorFacing(const Task* t) {
    int32_t facing;
    // While a battle is being staged the forced facing comes first and the main sprite's angle
    // stands in when there is none (-999). In the other modes the battle object's own direction
    // counts.
    if (GameMode == GM_BATTLE_READY) {
        facing = Meka_ForcedFacing(t);
        if (facing == -999) {
            const SpriteObject* o = SprObj_Get(TASK_MainSprite(t));
            facing = o ? o->angle : 0;
        }
    } else {
        facing = Bat_ObjDirection(t);
    }
    // The remainder keeps the sign of a negative angle: -90 stays -90 here and becomes 270 on the
    // next line.
    facing %= 360;
    return facing < 0 ? facing + 360 : facing;
}

bool FocusMekaAhead(int32_t* x, int32_t* y) {
    const Task* t = FollowedTask();
    if (!t)
        return false;
    const MapState& m = BattleMap;
    // Each axis picks its override on its own, so one can be overridden while the other keeps the
    // normal percentage.
    const int32_t px = m.aheadOverX != -999 ? m.aheadOverX : m.aheadX;
    const int32_t py = m.aheadOverY != -999 ? m.aheadOverY : m.aheadY;
    // The percentage is of half the visible width, so the look-ahead covers the same share of the
    // screen at any zoom: 15 percent of a 640 wide view gives 15 * 320 / 100 = 48 map pixels.
    const int32_t ax = Sat(int64_t(px) * (m.zoomW / 2) / 100);
    const int32_t ay = Sat(int64_t(py) * (m.zoomH / 2) / 100);
    const int32_t tx = t->position->now.x, ty = t->position->now.y;
    if (t->category == TASK_MEKA) {
        // Angles 91 to 269 look left and move the focus left; straight up or down (90, 270) counts
        // as right.
        const int32_t f = ActorFacing(t);
        *x = f >= 91 && f <= 269 ? tx - ax : tx + ax;
        // The focus is raised by half the collision box, from the actor's position towards the
        // middle of its body. A positive vertical percentage moves it down for an actor, but up
        // for the other kinds of task below.
        const int32_t boxH = t->sprite ? t->sprite->boxH : 0;
        *y = ty - (boxH >> 1) + ay;
    } else {
        *x = tx + ax;
        *y = ty - ay;
    }
    return true;
}

using FocusProvider = bool (*)(int32_t*, int32_t*);
// Indexed by cameraMode, so the order must match the numbers that the MAP_SetFocus functions
// store: 0 fixed, 1 point, 2 actor, 3 actor with look-ahead.
const FocusProvider kProviders[4] = {FocusFixed, FocusPoint, FocusMeka, FocusMekaAhead};

// The low clamps of the scroll and the centre: 0 and h, not the area's
// edges (the program's own asymmetry).
int32_t ScrollStart(int32_t c, int32_t half, int32_t lo, int32_t hi, int32_t width) {
    // The scroll start for a view of the given width centred on c. At the high edge it is pulled
    // back: with c 1500, half 320, width 640 and hi 1600, the end 1820 is too far and the result
    // is 960.
    const int32_t a = c - half;
    if (a < lo)
        return 0;
    if (c + half > hi)
        return hi - width;
    return a;
}

// The same test as ScrollStart, but the result is a centre: c 1500 with h 320 and hi 1600 gives
// 1280.
int32_t HoldCentre(int32_t c, int32_t h, int32_t lo, int32_t hi) {
    if (c - h < lo)
        return h;
    if (c + h > hi)
        return hi - h;
    return c;
}

// The view origin from the camera point, pulled back at the map's right
// and bottom edges.
void PlaceOrigin() {
    MapState& m = BattleMap;
    m.originX = m.camX - (m.zoomW >> 1);
    // With a map narrower than the view this makes the origin negative, which is why
    // MAP_DrawChipLayer cuts its source at 0.
    if (m.originX + m.zoomW > m.width)
        m.originX = m.width - m.zoomW;
    m.originY = m.camY - (m.zoomH >> 1);
    if (m.originY + m.zoomH > m.height)
        m.originY = m.height - m.zoomH;
}

// Every chip of the grid into the map surface, with the clip on the whole
// map; then the chip image goes. Nothing (the image kept for a later try)
// without a map surface.
void RenderChips() {
    MapState& m = BattleMap;
    MapData& d = BattleMapData;
    Surface* map = SlotSurface(m.mapSurfSlot);
    if (!map || !SlotSurface(d.chipSlot))
        return;
    // The blitter clips to the global ClipRect, so it is widened to the map for the chips and must
    // be put back before the next screen drawing.
    const Rect saved = ClipRect;
    DD_SetClip(0, 0, m.width, m.height);
    for (int32_t r = 0; r < d.rows; ++r) {
        for (int32_t c = 0; c < d.columns; ++c)
            MAP_DrawChip(map, c * MAP_CHIP, r * MAP_CHIP, c, r);
    }
    ClipRect = saved;
    SurfSlot_Release(&d.chipSlot);
    // A slot of -1 tells MAP_JumpTo that nothing is left to render, and chipsRendered tells
    // RecreateMapSurface that a new surface needs the image loaded again.
    d.chipSlot = -1;
    d.chipsRendered = true;
}

// A new map surface of the map's size; chips that had been rendered into
// the old one are rendered again (the chip image loaded once more).
void RecreateMapSurface() {
    MapState& m = BattleMap;
    MapData& d = BattleMapData;
    if (m.mapSurfSlot >= 0)
        SurfSlot_Release(&m.mapSurfSlot);
    m.mapSurfSlot = -1;
    // The slot stays -1 here, so the next MAP_SetView counts as a resize and tries again.
    if (!m.loaded || m.width < 1 || m.height < 1)
        return;
    m.mapSurfSlot = SurfSlot_Create(m.width, m.height, 0);
    // Chips that were not rendered yet still have their image waiting; MAP_JumpTo paints them.
    if (!d.chipsRendered)
        return;
    if (d.chipSlot < 0 && d.chipImage[0])
        d.chipSlot = SurfSlot_Load(Path_Make("%s", d.chipImage), 0);
    RenderChips();
}

enum PieceKind { PIECE_BRIGHT, PIECE_PLAIN, PIECE_TILE };

// One piece of a bitmap at (x, y): the source cut to the bitmap (a cut on
// the left or top moves the piece by as much), then clipped by the blitter
// to the clip rectangle and the target.
void DrawPiece(PieceKind kind, Surface* target, int32_t x, int32_t y, const Surface* bmp, Rect r) {
    // A source from -10 drawn at x 100 becomes a source from 0 drawn at 110, so the visible pixels
    // stay in place.
    if (r.left < 0) {
        x = Sat(int64_t(x) - r.left);
        r.left = 0;
    }
    if (r.top < 0) {
        y = Sat(int64_t(y) - r.top);
        r.top = 0;
    }
    // The right and bottom cuts don't move the piece. A source wholly outside the bitmap ends up
    // empty or inverted here and is dropped.
    r.right = std::min(r.right, bmp->width);
    r.bottom = std::min(r.bottom, bmp->height);
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    switch (kind) {
        case PIECE_BRIGHT:
            Blt_Bright(target, x, y, bmp, &r, BattleMap.brightness, 0, 1);
            break;
        case PIECE_PLAIN:
            Blt_Normal(target, x, y, bmp, &r, 1);
            break;
        case PIECE_TILE:
            Blt_Tile(target, x, y, bmp, &r, 8, 0, 1);
            break;
    }
}

// The back layers (front false) or the front layers of the map record,
// last layer first.
void DrawLayers(bool front, PieceKind kind) {
    const MapState& m = BattleMap;
    const MapData& d = BattleMapData;
    Surface* target = Spr_TargetSurface();
    MapRecordView rec;
    if (!target || !m.loaded || !MAP_GetRecord(d.index, &rec))
        return;
    const Rect& area = m.scrollArea;
    // How far the view can travel inside the scroll area. It is a divisor below, so an area no
    // larger than the view counts as 1.
    int64_t rx = int64_t(area.right) - m.zoomW - area.left;
    int64_t ry = int64_t(area.bottom) - m.zoomH - area.top;
    if (rx <= 0)
        rx = 1;
    if (ry <= 0)
        ry = 1;

    Rect clips[MAP_AREA_COUNT];
    int32_t clipCount = 0;
    if (front) {
        clips[clipCount++] = {0, 0, m.zoomW, m.zoomH};
    } else {
        // Back layers show through the map's layer clips alone: each clip that meets the view is
        // moved to view coordinates, and if none does, no back layer is drawn.
        const Rect view = {m.originX, m.originY, Sat(int64_t(m.originX) + m.zoomW),
                           Sat(int64_t(m.originY) + m.zoomH)};
        for (const Rect& c : d.layerClips) {
            Rect r;
            if (!Rect_Intersect(&r, &c, &view))
                continue;
            Rect_Offset(&r, -m.originX, -m.originY);
            clips[clipCount++] = r;
        }
    }

    const bool cut = front && d.cut;
    // Drawing from the last layer down leaves layer 0 on top. The count comes from the map record,
    // so it is limited to the table's size.
    for (int32_t i = std::min(rec.layerCount, MAP_LAYER_MAX) - 1; i >= 0; --i) {
        const MapLayer& layer = rec.layers[i];
        if ((layer.place != 0) != front)
            continue;
        const Surface* bmp = SlotSurface(d.layers[i].surfSlot);
        if (!bmp)
            continue;
        const int32_t bw = d.layers[i].width, bh = d.layers[i].height;
        // Horizontal parallax: the layer's spare width is spread over the view's travel. A 1280
        // wide layer in a 640 wide view, with the origin at 480 of 960, starts at 640 * 480 / 960
        // = 320.
        const int64_t ox = (int64_t(bw) - m.zoomW) * m.originX / rx;
        // The floor of 1 matters when the area has no vertical travel (ry 1): at origin 0 a front
        // layer gets 100 percent and sits at scrollTo, while a back layer gets 0 and sits at
        // scrollFrom.
        const int32_t top = front ? std::max(m.originY, 1) : m.originY;
        const int64_t p = std::clamp<int64_t>(int64_t(top) * 100 / ry, 0, 100);
        const int64_t from = layer.scrollFrom, to = layer.scrollTo;
        // scrollFrom and scrollTo place the layer's lower edge in map coordinates, hence the
        // height taken off. From 400 to 600 at 50 percent with a height of 300 gives a top of 200.
        const int64_t layerTop = from + (to - from) * p / 100 - bh;
        for (int32_t k = 0; k < clipCount; ++k) {
            const Rect& c = clips[k];
            // The layer's top measured from the clip's top; its sign decides which of the two is
            // cut.
            const int64_t dy = layerTop - m.originY - c.top;
            const int64_t ch = int64_t(c.bottom) - c.top;
            Rect src;
            src.left = Sat(c.left + ox);
            src.right = Sat(c.right + ox);
            int64_t y;
            // The layer starts above the clip, so its first rows are skipped: dy -40 with a clip
            // 480 high reads rows 40 to 520 and draws at the clip's top.
            if (dy < 0) {
                src.top = Sat(-dy);
                src.bottom = Sat(-dy + ch);
                y = c.top;
            } else {
                // The layer starts inside the clip and is drawn lower and shorter: dy 100 with a
                // clip 480 high reads rows 0 to 380. One that starts at or below the clip's bottom
                // is not seen.
                if (ch - dy <= 0)
                    continue;
                src.top = 0;
                src.bottom = Sat(ch - dy);
                y = c.top + dy;
            }
            src.right = std::min(src.right, bw);
            src.bottom = std::min(src.bottom, bh);
            const int32_t px = Sat(int64_t(m.viewX) + c.left), py = Sat(m.viewY + y);
            if (!cut) {
                DrawPiece(kind, target, px, py, bmp, src);
                continue;
            }
            // The cut: only the pieces of the layer that its cells cover.
            for (const Rect& cell : d.cutCells) {
                // The cells are in the bitmap's coordinates, so they are met with the source and
                // not with the clip.
                Rect o;
                if (!Rect_Intersect(&o, &cell, &src))
                    continue;
                // The shift by the cell's distance from the source's corner puts the cell where it
                // would lie if the whole piece were drawn.
                DrawPiece(kind, target, Sat(int64_t(px) + o.left - src.left),
                          Sat(int64_t(py) + o.top - src.top), bmp, o);
            }
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Camera.

void MAP_SetFocusFixed(int32_t x, int32_t y) {
    // A coordinate of -999 leaves its axis alone. The camera and hold points are set together: the
    // hold point is this mode's focus, so the next scroll step finds the camera already there.
    MapState& m = BattleMap;
    m.cameraMode = 0;
    m.moveMethod = 0;
    if (x != -999) {
        m.camX = x;
        m.camX16 = Fixed(x);
        BattleMapData.holdX = x;
    }
    if (y != -999) {
        m.camY = y;
        m.camY16 = Fixed(y);
        BattleMapData.holdY = y;
    }
}

// The move runs by time in MAP_ScrollByTime. A coordinate of -999 keeps the last target, and with
// 0 frames or fewer the camera does not move.
void MAP_SetFocusPoint(int32_t x, int32_t y, int32_t frames) {
    MapState& m = BattleMap;
    m.cameraMode = 1;
    m.moveMethod = 1;
    if (x != -999)
        m.targetX = x;
    if (y != -999)
        m.targetY = y;
    m.targetFrames = frames;
}

void MAP_SetFocusMeka(Task* task) {
    MapState& m = BattleMap;
    m.cameraMode = 2;
    m.moveMethod = 0;
    m.followed = TASK_Ref(task);
}

void MAP_SetFocusMekaAhead(Task* task, int32_t xPercent, int32_t yPercent) {
    MapState& m = BattleMap;
    m.cameraMode = 3;
    m.moveMethod = 0;
    m.followed = TASK_Ref(task);
    MAP_SetFocusOffset(xPercent, yPercent);
}

void MAP_SetFocusOffset(int32_t xPercent, int32_t yPercent) {
    BattleMap.aheadX = xPercent;
    BattleMap.aheadY = yPercent;
}

// These win over the MAP_SetFocusOffset values until they are set back to -999.
void MAP_SetFocusOffsetOverride(int32_t xPercent, int32_t yPercent) {
    BattleMap.aheadOverX = xPercent;
    BattleMap.aheadOverY = yPercent;
}

void MAP_SetScrollSpeed(int32_t speed, int32_t maximum, int32_t acceleration) {
    MapState& m = BattleMap;
    if (speed != -999)
        m.speed = speed;
    if (maximum != -999)
        m.maxSpeed = maximum;
    if (acceleration != -999)
        m.accel = acceleration;
    const int32_t size = Sat(std::llabs(int64_t(m.accel)));
    // The sign given for the acceleration is ignored and set to lead from the speed to the
    // maximum: speed 32, maximum 8 and acceleration 2 store -2, so the camera slows down.
    m.accel = m.speed < m.maxSpeed ? size : -size;
}

void MAP_GetFocus(int32_t* x, int32_t* y) {
    int32_t fx = 0, fy = 0;
    const int32_t mode = BattleMap.cameraMode;
    // An unknown mode or a provider without a live task falls back to the hold point, so the
    // caller gets a usable focus in every case.
    if (mode < 0 || mode > 3 || !kProviders[mode](&fx, &fy))
        FocusFixed(&fx, &fy);
    if (x)
        *x = fx;
    if (y)
        *y = fy;
}

void MAP_JumpTo(int32_t x, int32_t y) {
    MapState& m = BattleMap;
    MapData& d = BattleMapData;
    int32_t hx, hy;
    if (CurrentZoom() == 1000) {
        hx = m.halfW;
        hy = m.halfH;
    } else {
        // The zoomed size must be brought up to date before its halves are taken, as the zoom may
        // have changed since the last tick.
        MAP_UpdateViewSize();
        hx = m.zoomW / 2;
        hy = m.zoomH / 2;
    }
    const Rect& area = m.scrollArea;
    int64_t left = int64_t(x) - hx;
    if (left < area.left)
        left = area.left;
    // The high edge is tested last, so it wins when the area is smaller than the view.
    if (left + m.zoomW >= area.right)
        left = int64_t(area.right) - m.zoomW;
    int64_t top = int64_t(y) - hy;
    if (top < area.top)
        top = area.top;
    if (top + m.zoomH >= area.bottom)
        top = int64_t(area.bottom) - m.zoomH;
    // The camera point is the centre of the clamped view, not the point asked for: x 100 with half
    // 320 in an area from 0 gives left 0 and camX 320.
    SetCameraPoint(Sat(left + hx), Sat(top + hy));
    m.centreX = d.holdX = m.camX;
    m.centreY = d.holdY = m.camY;
    m.jumpX = Sat(left);
    m.jumpY = Sat(top);
    // Reads the camera point, so it must follow SetCameraPoint.
    PlaceOrigin();
    // A chip image still held means the map surface has not been painted yet; after the first
    // success the slot is -1 and later jumps skip this.
    if (d.chipSlot >= 0)
        RenderChips();
}

int MAP_SetScrollArea(int32_t n) {
    MapState& m = BattleMap;
    if (n >= 0 && n < MAP_AREA_COUNT) {
        const Rect& r = BattleMapData.scrollAreas[n];
        // An area without width or height counts as not defined; it and a number out of range
        // select the whole map, with area number -1.
        if (r.left != r.right && r.top != r.bottom) {
            m.scrollArea = r;
            m.scrollAreaNo = n;
            return 1;
        }
    }
    m.scrollArea = {0, 0, m.width, m.height};
    m.scrollAreaNo = -1;
    return 1;
}

int32_t MAP_GetEdgeX(int32_t kind) {
    const MapState& m = BattleMap;
    switch (kind) {
        case 0:
            return 0;
        case 1:
            return m.width;
        case 2:
            return m.originX;
        case 3:
            return Sat(int64_t(m.originX) + m.zoomW);
        // A point 32 pixels outside the view, on the side away from the player. With origin 400
        // and a width of 640, a player at 500 gives 1072 and one at 900 gives 368.
        case 4: {
            const Task* player = Bat_PlayerTask();
            if (!player || !player->position)
                return 0;
            if (int64_t(player->position->now.x) - m.originX < m.zoomW / 2)
                return Sat(int64_t(m.originX) + m.zoomW + 32);
            return Sat(int64_t(m.originX) - 32);
        }
        // Any other value is taken as an x coordinate itself and comes back unchanged.
        default:
            return kind;
    }
}

// The mask picks the edges: 1 top, 2 ground line, 4 left, 8 right. Where two opposite edges can't
// both be kept, the one tested later wins: right over left, ground over top.
void MAP_ClampRect(const Task* task, int32_t* x, int32_t* y, int32_t mask) {
    if (!task || !task->sprite || !x || !y)
        return;
    const TaskSprite& s = *task->sprite;
    const MapState& m = BattleMap;
    // At the sides the box is kept half its own width inside the area: with boxX -20, boxW 40 and
    // the area from 0, x 10 becomes 40 and the box starts at 20.
    const int64_t half = s.boxW / 2;
    if (mask & 4) {
        const int64_t left = int64_t(*x) + s.boxX, limit = m.scrollArea.left + half;
        if (left < limit)
            *x = Sat(*x + (limit - left));
    }
    if (mask & 8) {
        const int64_t right = int64_t(*x) + s.boxX + s.boxW, limit = m.scrollArea.right - half;
        if (right > limit)
            *x = Sat(*x - (right - limit));
    }
    if (mask & 1) {
        const int64_t top = int64_t(*y) + s.boxY;
        if (top < m.scrollArea.top)
            *y = Sat(*y + (m.scrollArea.top - top));
    }
    // The lower limit is the ground line, not the scroll area's bottom.
    if (mask & 2) {
        const int64_t bottom = int64_t(*y) + s.boxY + s.boxH;
        if (bottom > m.groundLine)
            *y = Sat(*y - (bottom - m.groundLine));
    }
}

void MAP_ScrollBySpeed(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    MapState& m = BattleMap;
    const int32_t a = Trig_Angle(x0, y0, x1, y1);
    // Speed 999 means no scrolling: the camera is on the focus at once, and the speed stays 999.
    if (m.speed == 999) {
        SetCameraPoint(x1, y1);
        return;
    }
    if (x0 != x1) {
        // The fraction is carried in camX16 from tick to tick, so a slanted or slow move is not
        // lost to rounding. The sum is made unsigned so that it wraps instead of overflowing.
        m.camX16 = int32_t(uint32_t(m.camX16) + uint32_t(int64_t(Trig_Cos(a)) * m.speed));
        m.camX = m.camX16 >> 16;
        // A step that passes the focus is cut to it; without this the camera would swing back and
        // forth around it.
        if ((x1 > x0 && m.camX > x1) || (x1 < x0 && m.camX < x1)) {
            m.camX = x1;
            m.camX16 = Fixed(x1);
        }
    }
    if (y0 != y1) {
        m.camY16 = int32_t(uint32_t(m.camY16) + uint32_t(int64_t(Trig_Sin(a)) * m.speed));
        m.camY = m.camY16 >> 16;
        if ((y1 > y0 && m.camY > y1) || (y1 < y0 && m.camY < y1)) {
            m.camY = y1;
            m.camY16 = Fixed(y1);
        }
    }
    // Compares the points before the step, so it applies once the camera already stood on the
    // focus. The speed then builds up again from 0, except where the acceleration is negative:
    // with 32, 32, 32 the stored -32 takes it to -32 and the limit below puts it straight back to
    // 32.
    if (x0 == x1 && y0 == y1)
        m.speed = 0;
    if (m.speed == m.maxSpeed)
        return;
    m.speed = Sat(int64_t(m.speed) + m.accel);
    // The last step is cut to the maximum: 30 with acceleration 4 and maximum 32 gives 34, then
    // 32.
    if (m.accel > 0 && m.speed > m.maxSpeed)
        m.speed = m.maxSpeed;
    else if (m.accel < 0 && m.speed < m.maxSpeed)
        m.speed = m.maxSpeed;
}

// Each tick covers the distance left divided by the frames left: 0 to 90 in 3 frames goes 30, 60,
// 90. The last frame divides by 1, so it lands on the target without a rounding rest, even if the
// target moved on the way.
void MAP_ScrollByTime(int32_t x, int32_t y) {
    MapState& m = BattleMap;
    if (m.targetFrames <= 0)
        return;
    m.camX16 = Sat(m.camX16 + ((int64_t(x) << 16) - m.camX16) / m.targetFrames);
    m.camY16 = Sat(m.camY16 + ((int64_t(y) << 16) - m.camY16) / m.targetFrames);
    m.camX = m.camX16 >> 16;
    m.camY = m.camY16 >> 16;
    --m.targetFrames;
}

// ---------------------------------------------------------------------------
// View and zoom.

void MAP_SetView(int32_t x, int32_t y, int32_t width, int32_t height, int32_t refZoom,
                 int32_t startZoom) {
    MapState& m = BattleMap;
    m.viewX = x;
    m.viewY = y;
    // Must be worked out before the old screen size is overwritten. A missing map surface counts
    // as a resize too, so it is made even if the size is the same.
    const bool resized = width != m.screenW || height != m.screenH || m.mapSurfSlot < 0;
    m.screenW = width;
    m.screenH = height;
    m.halfW = width / 2;
    m.halfH = height / 2;
    m.refZoom = refZoom;
    const int32_t ref = RefZoom();
    // The largest view, the one at the reference zoom, rounded down to a multiple of 16: a width
    // of 640 at reference 600 gives 1066, then 1056.
    m.maxW = Sat(int64_t(width) * 1000 / ref / 16 * 16);
    m.maxH = Sat(int64_t(height) * 1000 / ref / 16 * 16);
    if (resized)
        RecreateMapSurface();
    m.zoomW = width;
    m.zoomH = height;
    // -999 returns to the base zoom; another value becomes both the current and the base zoom.
    if (startZoom == -999) {
        m.zoom = m.baseZoom;
    } else {
        m.zoom = startZoom;
        m.baseZoom = startZoom;
    }
    m.brightness = 31;
}

void MAP_OpenView(int32_t x, int32_t y, int32_t width, int32_t height, int32_t refZoom,
                  int32_t startZoom) {
    MapState& m = BattleMap;
    // Comes first because it works out maxW and maxH, which size the scene surface below.
    MAP_SetView(x, y, width, height, refZoom, startZoom);
    if (m.sceneSurfSlot >= 0)
        SurfSlot_Release(&m.sceneSurfSlot);
    m.sceneSurfSlot = -1;
    if (m.maxW + 16 >= 1 && m.maxH + 16 >= 1)
        m.sceneSurfSlot = SurfSlot_Create(m.maxW + 16, m.maxH + 16, 0);
    MAP_SetFocusFixed(0, 0);
    MAP_SetFocusOffsetOverride(-999, -999);
    // Puts the quake decay back to 1024, so a caller with its own decay must set it after this
    // call.
    MAP_ResetQuake();
}

// A higher zoom shows less of the map: a 640 by 480 screen sees 320 by 240 at zoom 2000 and 1280
// by 960 at 500.
void MAP_UpdateViewSize() {
    MapState& m = BattleMap;
    const int32_t zoom = CurrentZoom();
    m.zoomW = Sat(int64_t(m.screenW) * 1000 / zoom);
    m.zoomH = Sat(int64_t(m.screenH) * 1000 / zoom);
}

void MAP_ZoomBySpeed(int32_t slot, int32_t from, int32_t to, int32_t speed, int32_t returnSpeed) {
    ZoomSlot* s = Bat_ZoomSlot(slot);
    if (!s)
        return;
    const int32_t ref = BattleMap.refZoom;
    s->mode = 0;
    // Neither end may go below the reference zoom, since the scene surface is sized for the view
    // at that zoom. -999 keeps what the slot holds.
    if (from != -999)
        s->value = std::max(from, ref);
    if (to != -999)
        s->target = std::max(to, ref);
    if (speed != -999)
        s->step = speed;
    if (returnSpeed != -999)
        s->returnStep = returnSpeed;
    // A value or target still at -999 stands for the base zoom, and is read so here to find the
    // direction.
    const int32_t v = s->value == -999 ? BaseZoom() : s->value;
    const int32_t t = s->target == -999 ? BaseZoom() : s->target;
    const int32_t size = Sat(std::llabs(int64_t(s->step)));
    // The sign given for the speed is ignored: 1000 to 1500 stores a positive step, 1500 to 1000 a
    // negative one. The return step keeps the sign it was given.
    s->step = t < v ? -size : size;
}

void MAP_ZoomByTime(int32_t slot, int32_t from, int32_t to, int32_t frames) {
    ZoomSlot* s = Bat_ZoomSlot(slot);
    if (!s)
        return;
    const int32_t ref = BattleMap.refZoom;
    s->mode = 1;
    if (from != -999)
        s->value = std::max(from, ref);
    if (to != -999)
        s->target = std::max(to, ref);
    // In mode 1 the step field holds a number of frames, not a zoom change, so mode and step must
    // be set together.
    s->step = frames;
}

// A longer blur already running is not cut short by a new one.
void MAP_SetBlur(int32_t frames) {
    if (BattleMap.blur < frames)
        BattleMap.blur = frames;
}

// ---------------------------------------------------------------------------
// Quake.

void MAP_Quake(int32_t xAmplitude, int32_t yAmplitude) {
    MapState& m = BattleMap;
    // The amplitude is turned into map pixels so that the shake looks equally strong at any zoom:
    // 10 with base 1000 and zoom 500 becomes 20.
    const int64_t base = BaseZoom(), zoom = CurrentZoom();
    if (xAmplitude != -999) {
        const int32_t a = Sat(xAmplitude * base / zoom);
        // A weaker quake does not replace a stronger one that is still fading.
        if (a > m.quakeAmpX)
            m.quakeAmpX = a;
    }
    if (yAmplitude != -999) {
        const int32_t a = Sat(yAmplitude * base / zoom);
        if (a > m.quakeAmpY)
            m.quakeAmpY = a;
    }
}

void MAP_QuakeAt(int32_t x, int32_t y, int32_t xAmplitude, int32_t yAmplitude) {
    const MapState& m = BattleMap;
    // A quake outside the view is dropped whole; a point on the view's edge still counts as
    // inside.
    if (x < m.originX || int64_t(x) > int64_t(m.originX) + m.zoomW || y < m.originY ||
        int64_t(y) > int64_t(m.originY) + m.zoomH)
        return;
    MAP_Quake(xAmplitude, yAmplitude);
}

// A larger decay makes a quake fade more slowly; 0 stops the fading of that axis, so its amplitude
// stays until it is reset.
void MAP_SetQuakeDecay(int32_t x, int32_t y) {
    if (x != -999)
        BattleMap.quakeDecayX = x;
    if (y != -999)
        BattleMap.quakeDecayY = y;
}

void MAP_ResetQuake() {
    MapState& m = BattleMap;
    m.quakeAmpX = m.quakeAmpY = 0;
    m.quakeOffX = m.quakeOffY = 0;
    m.quakeDecayX = m.quakeDecayY = 1024;
}

namespace {

// Takes amplitude / (decay / 256) off each tick while the decay itself falls by 32. Amplitude 70
// with decay 2048 goes to 2016, divisor 7, step 10, leaving 60. The fall speeds up until the decay
// reaches 256, where the divisor is 1 and the whole rest goes. The decay runs down even with no
// quake on.
void DecayAxis(int32_t* amplitude, int32_t* decay) {
    if (*decay == 0)
        return;
    *decay = std::max(Sat(int64_t(*decay) - 32), 256);
    // The floor of 256 on the decay keeps the divisor at 1 or more, and the least step of 1 lets a
    // small amplitude reach 0.
    const int32_t step = std::max(*amplitude / (*decay >> 8), 1);
    *amplitude = std::max(Sat(int64_t(*amplitude) - step), 0);
}

}  // namespace

void MAP_UpdateQuake() {
    MapState& m = BattleMap;
    // The shake is uneven: one tick in four goes to the negative side, the other three to the
    // positive.
    const bool negative = BattleWorld.frameCounter % 4 == 0;
    m.quakeOffX = negative ? -m.quakeAmpX : m.quakeAmpX;
    m.quakeOffY = negative ? -m.quakeAmpY : m.quakeAmpY;
    // Decays after the offsets are taken, so a new quake shows one tick at full strength.
    DecayAxis(&m.quakeAmpX, &m.quakeDecayX);
    DecayAxis(&m.quakeAmpY, &m.quakeDecayY);
    // The outside shake is optional (null: none). It is added to the offset alone, so it doesn't
    // fade with the quake.
    if (MapAdv.shakeX)
        m.quakeOffX = Sat(int64_t(m.quakeOffX) - *MapAdv.shakeX);
    if (MapAdv.shakeY)
        m.quakeOffY = Sat(int64_t(m.quakeOffY) - *MapAdv.shakeY);
}

// ---------------------------------------------------------------------------
// Per tick and drawing.

void MAP_Update() {
    if (!BattleMap.loaded)
        return;
    // The order matters: the scroll below uses this tick's quake offsets and view size.
    MAP_UpdateQuake();
    MAP_UpdateViewSize();
    MAP_UpdateScroll(BattleMap.quakeOffX, BattleMap.quakeOffY);
}

void MAP_UpdateScroll(int32_t quakeX, int32_t quakeY) {
    MapState& m = BattleMap;
    MapData& d = BattleMapData;
    int32_t fx, fy;
    MAP_GetFocus(&fx, &fy);
    if (m.moveMethod == 0)
        MAP_ScrollBySpeed(m.camX, m.camY, fx, fy);
    else if (m.moveMethod == 1)
        MAP_ScrollByTime(fx, fy);

    const Rect& area = m.scrollArea;
    const int32_t sx = m.halfW, sy = m.halfH;
    const int32_t zx = m.zoomW / 2, zy = m.zoomH / 2;
    // How much further the unzoomed view starts than the zoomed one. With camX 800 in an area of
    // 1600, half 320 and a zoomed width of 320, it is 480 - 640 = -160; at zoom 1000 it is 0.
    m.zoomOffX = ScrollStart(m.camX, sx, area.left, area.right, 2 * sx) -
                 ScrollStart(m.camX, zx, area.left, area.right, m.zoomW);
    m.zoomOffY = ScrollStart(m.camY, sy, area.top, area.bottom, 2 * sy) -
                 ScrollStart(m.camY, zy, area.top, area.bottom, m.zoomH);

    const bool plain = CurrentZoom() == 1000;
    const int32_t hx = plain ? sx : zx, hy = plain ? sy : zy;
    // The hold point leaves the quake out. It is the focus of the fixed mode, so a quake in it
    // would add up tick after tick and carry the camera away.
    d.holdX = HoldCentre(m.camX, hx, area.left, area.right);
    d.holdY = HoldCentre(m.camY, hy, area.top, area.bottom);
    // Clamped again after the quake, so that a shake at the edge does not show what lies beyond:
    // hold 1280 plus 10 with half 320 and an edge at 1600 comes back to 1280.
    m.centreX = HoldCentre(Sat(int64_t(d.holdX) + quakeX), hx, area.left, area.right);
    m.centreY = HoldCentre(Sat(int64_t(d.holdY) + quakeY), hy, area.top, area.bottom);
}

void MAP_DrawBackLayers() {
    DrawLayers(false, PIECE_BRIGHT);
}

void MAP_DrawChipLayer(Surface* target, int32_t offsetX, int32_t offsetY, int32_t key) {
    const MapState& m = BattleMap;
    if (!target)
        return;
    if (const Surface* map = SlotSurface(m.mapSurfSlot)) {
        const bool plain = CurrentZoom() == 1000;
        const int32_t w = plain ? m.screenW : m.zoomW, h = plain ? m.screenH : m.zoomH;
        Rect src;
        src.left = std::max(m.originX, 0);
        src.top = std::max(m.originY, 0);
        // Limited by both the map's size and the surface's, so the blitter is not asked to read
        // past either.
        src.right = std::min<int64_t>(int64_t(m.originX) + w, std::min(m.width, map->width));
        src.bottom = std::min<int64_t>(int64_t(m.originY) + h, std::min(m.height, map->height));
        if (src.right > src.left && src.bottom > src.top)
            Blt_Bright(target, offsetX, offsetY, map, &src, m.brightness, 0, key ? 1 : 0);
    }
    // Drawn after the chips so that it lies on top, and even when there is no map surface.
    MAP_DrawGroundLine(target);
}

void MAP_DrawFrontLayers() {
    DrawLayers(true, PIECE_PLAIN);
}

void MAP_DrawFrontLayersDither() {
    DrawLayers(true, PIECE_TILE);
}

void MAP_DrawGroundLine(Surface* target) {
    // A debug aid, shown while overlay toggle 7 is on.
    if (!target || !Dbg_IsOn(7))
        return;
    const MapState& m = BattleMap;
    Prim_HLine(target, 0, 640, Sat(int64_t(m.groundLine) - m.originY), DD_PackColor(255, 0, 0));
}

void MAP_DrawChip(Surface* target, int32_t x, int32_t y, int32_t column, int32_t row) {
    const MapData& d = BattleMapData;
    const Surface* image = SlotSurface(d.chipSlot);
    if (!target || !image || column < 0 || row < 0 || column >= d.columns || row >= d.rows)
        return;
    // The chips are stored row by row: row 2, column 3 of a map 50 columns wide is entry 103.
    const MapChip& c = d.chips[size_t(row) * size_t(d.columns) + size_t(column)];
    Rect src = {Sat(c.srcX), Sat(c.srcY), Sat(int64_t(c.srcX) + MAP_CHIP),
                Sat(int64_t(c.srcY) + MAP_CHIP)};
    // A chip that points partly outside the image is cut, and one wholly outside draws nothing.
    src.right = std::min(src.right, image->width);
    src.bottom = std::min(src.bottom, image->height);
    if (src.right > src.left && src.bottom > src.top)
        Blt_Normal(target, x, y, image, &src, 0);
}
