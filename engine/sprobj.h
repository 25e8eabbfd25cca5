// Sprite objects: the table of 2048 drawable things with a position, each a
// frame of a sprite file (type 1), a rectangle of a surface slot (type 2)
// or a callback that draws itself (type 3). Tasks own them (task.h); the
// step lists (exec.h) move, fade, tint, scale and animate them; the scene
// (scene.h) and the interface layer (capture.h) draw them.
//
// A type-1 object animates through an animation of its file, and an object
// with a direction angle shows the frame of its direction sector, mirrored
// where the animation's mirror mode says. Objects shake per draw.
//
// Geometry is integer arithmetic with 8-bit fractions: scales are 256 =
// 1.0; a scaled rectangle is (value x scale) >> 8, rounding down.
#pragma once

#include <cstdint>

#include "engine/sprite.h"
#include "engine/task.h"
#include "platform/io/rect.h"

inline constexpr int32_t SPROBJ_COUNT = 2048;

enum : uint8_t {
    SPROBJ_FRAME = 1,    // a frame of a sprite file
    SPROBJ_SURFACE = 2,  // a rectangle of a surface slot
    SPROBJ_CUSTOM = 3,   // draws itself through its callback
};

// The draw callback of a type-3 object: it gets the object's index.
using SprObjDrawFn = void (*)(int32_t index);

// The per-draw shake of an object.
struct SpriteShake {
    uint8_t mode = 0;  // 1 horizontal, 2 vertical, 3 a random axis each draw
    int16_t amp = 0;   // 1/256 pixel
    int16_t end = 0;
    int16_t step = 0;    // added to amp at each draw
    uint8_t freeze = 0;  // non-zero: amp does not change
    int16_t phase = 0;
};

struct SpriteObject {
    uint16_t owner = 0;  // index of the owning task
    uint8_t type = 0;
    uint8_t visible = 1;
    // Below 128 the interface layer over the scene, 128 and above the
    // battle scene; within a layer higher values are drawn first.
    uint16_t priority = 0;
    int32_t x = 0, y = 0;
    int32_t height = 0;           // drawn that many pixels higher
    int32_t mode = 0;             // BlendMode
    SprObjDrawFn draw = nullptr;  // type 3
    uint16_t p1 = 0, p2 = 0;      // draw parameters: level, or packed colour
    uint16_t scaleX = 256, scaleY = 256;
    uint8_t centre = 0;
    SpriteShake shake;

    // Type 1.
    uint16_t file = 0;
    uint16_t frame = 0;
    int16_t angle = 0;
    uint8_t animating = 0;
    uint16_t anim = 0;
    uint16_t step = 0;
    int32_t loop = 0;
    int16_t wait = 0;
    uint8_t dirIndex = 0;
    uint8_t mirror = 0;
    uint8_t groundCut = 0;

    // Type 2.
    int32_t offX = 0, offY = 0;   // added to the position
    uint16_t srcW = 0, srcH = 0;  // the source rectangle's size at creation
    uint16_t slot = 0;
    Rect src = {0, 0, 0, 0};
};

// The table (null = free).
extern SpriteObject* SprObjs[SPROBJ_COUNT];

// The object at index, or null (free or out of range). What is got here
// may be changed, so the owning task's geometry is noted (engine/task.h);
// a read that changes nothing takes SprObj_Peek.
inline SpriteObject* SprObj_Get(int32_t index) {
    SpriteObject* o = index >= 0 && index < SPROBJ_COUNT ? SprObjs[index] : nullptr;
    if (o)
        TASK_NoteGeometry(o->owner);
    return o;
}
inline const SpriteObject* SprObj_Peek(int32_t index) {
    return index >= 0 && index < SPROBJ_COUNT ? SprObjs[index] : nullptr;
}

// First free index, or -1; number of live objects.
int32_t SprObj_FindFree();
int32_t SprObj_Count();

// A type-1 object at index (one already there is released first): visible,
// scale 256, draw mode and parameters 0, not animating. 0 when the index is
// out of range or the sprite file is not loaded.
int SprObj_Create(int32_t index, int32_t owner, int32_t priority, int32_t x, int32_t y,
                  int32_t file, int32_t frame);
// A type-2 object showing srcRect (null: the whole surface) of the slot's
// surface, offsets 0. Takes no reference on the slot. 0 for a free slot, a
// slot without surface or a bad index.
int SprObj_CreateSurface(int32_t index, int32_t owner, int32_t priority, int32_t x, int32_t y,
                         int32_t slot, const Rect* srcRect);
// A type-3 object, visible. 0 for a bad index.
int SprObj_CreateCustom(int32_t index, int32_t owner, int32_t priority, SprObjDrawFn draw);
// Releases the object at *index (which becomes -1): 1, or 0 when there was
// none.
int SprObj_Free(int32_t* index);
// Releases every object.
void SprObj_FreeAll();

// Stops the animation and shows a frame of any sprite file.
void SprObj_SetFileFrame(int32_t index, int32_t file, int32_t frame);
// Starts animation anim of the object's file: 1, or 0 for a missing or
// non-type-1 object, an animation out of range or without steps. restart:
// step 0, its frame, wait counter = its wait + 1; else step, frame and
// counter stay.
int SprObj_AnimStart(int32_t index, int32_t anim, int32_t loop, int32_t restart);
// 1 for a type-1 object: animating, animation, step, loop and counter 0.
int SprObj_AnimStop(int32_t index);
// Advances every animating type-1 object by one frame; an object whose
// animation has lost its steps (its file was freed) stops.
void SprObj_AnimateAll();

// Sets mode, amplitude and end unless -999; the step unless -999, as |step|
// when amp < end and -|step| otherwise; the phase becomes Sys_Rand() % 2.
void SprObj_SetShake(int32_t index, int32_t mode, int32_t amp, int32_t end, int32_t step);
// The shake offset of one draw into *dx, *dy (left alone when nothing is
// written); the amplitude moves on by the step.
void SprObj_ShakeOffset(int32_t index, int32_t* dx, int32_t* dy);

// The sector of the object's angle for its direction count (0 for a missing
// object).
int32_t SprObj_GetDirIndex(int32_t index);
// The frame offset and mirror flips of the object's direction: *flip gets
// the flips toggled, *offset the frame offset (0 when nothing applies).
void SprObj_GetDirFrame(int32_t index, uint32_t* flip, int32_t* offset);
// The frame shown (frame + direction offset), or null when the object is
// not type 1 or the frame is past its file's frames.
const SpriteFrame* SprObj_GetFrame(int32_t index);

// Sets the draw mode and packs the colour into the two parameters.
void SprObj_SetColor(int32_t index, int32_t mode, int32_t r, int32_t g, int32_t b);
void Color_Pack(uint16_t* p1, uint16_t* p2, int32_t r, int32_t g, int32_t b);
// r (k 0), g (1), b (2), else p1.
int32_t Color_Get(uint16_t p1, uint16_t p2, int32_t k);

// Rectangles relative to the object's position. 1, or 0 for a missing
// object.
// One chip (or, with chip -1, the union of all chips starting from {999,
// 999, -999, -999}, which a frame without chips gives unscaled) of the
// frame shown, mirrored by the direction flip and
// the frame's flip bits, scaled with the flag.
int SprObj_GetSpriteRect(int32_t index, int32_t chip, Rect* out, int32_t scaled);
// A type-2 object's source rectangle as offsets, mirrored by its mode's
// bits 0 and 1, scaled with the flag.
int SprObj_GetSurfaceRect(int32_t index, Rect* out, int32_t scaled);
// Type 1: all chips scaled, then centred as for chip 0 with the centre
// flag; type 2: the surface rectangle scaled, centred with the flag; other
// types: out unchanged.
int SprObj_GetRect(int32_t index, Rect* out);
// Judgement rectangle k (0..31) of the frame shown, mirrored by the
// direction flip, the frame's flip bits and the mode's bits 0 and 1,
// scaled.
int SprObj_GetJudgeRect(int32_t index, int32_t k, Rect* out);
// Offsets *rect by half the difference between the chip's source size and
// its scaled size.
void SprObj_CenterScale(int32_t index, int32_t chip, Rect* rect);
void SprObj_CenterScaleSurface(int32_t index, Rect* rect);

// Drawing. 1 when drawn; 0 for a missing, wrong-type or invisible object
// (and a type-2 object without surface).
int SprObj_DrawSprite(Surface* target, int32_t index);
int SprObj_DrawSurface(Surface* target, int32_t index);
// Draws the objects of list (ended by the first negative value) onto the
// render target, in order.
void SprObj_DrawList(const int16_t* list);

// The drawing hooks that the battle debug overlay fills: whether debug
// toggle n is on, and the colour of the marks that toggle n draws (4 the
// outlines, 5 the height lines, 6 the position circles). Null: off.
extern int (*Spr_DebugIsOn)(int32_t toggle);
extern uint32_t (*Spr_DebugBoxColour)(int32_t toggle);
