// The battle scene and the present of every frame.
//
// The scene is drawn at 1:1 into the scene surface, which has the size of
// the zoomed view: the map's back layers and chip layer, the sprite objects
// of draw priority 128 and above (each with an optional shadow), the map's
// front layers and the adventure's battle-effect layer; the result is
// stretched onto the back buffer into the battle view, which makes the
// camera zoom. The screen capture (capture.h) decides inside the
// adventure's compose whether this happens in a frame.
//
// The present places the view origin from the camera, lets the adventure
// compose the screen into the back buffer and shows the back buffer.
#pragma once

#include <cstdint>

#include "engine/mapstate.h"
#include "platform/gfx/surface.h"

// What the scene needs of the adventure, which fills these when it starts
// (null: nothing is drawn, the setting is 0):
// - the compose of the whole screen into the back buffer (Scene_Present);
// - the compose of its scene layers only, without zoom, interface sprites
//   or foreground layers (the screen capture's grab);
// - the battle-effect layer (focus and speed lines) drawn onto a surface;
// - whether a movie scene plays (nothing is presented then);
// - the settings: the screen-effects level (2: no blur) and the see-through
//   front layers (non-zero: on).
extern void (*Scene_AdvDraw)();
extern void (*Scene_AdvDrawScene)();
extern void (*Scene_AdvDrawEffectLayer)(Surface* surface, int32_t x, int32_t y);
extern int (*Scene_MoviePlaying)();
extern const int32_t* Scene_EffectsLevel;
extern const int32_t* Scene_SeeThroughFront;

// A draw list: sprite-object indices ended by SCENE_LIST_END (negative as
// i16); room for every object.
inline constexpr int16_t SCENE_LIST_END = int16_t(-1);
inline constexpr int32_t SCENE_LIST_SIZE = 2048 + 1;

// Once per frame from each frame function: the view origin from the
// displayed centre (pulled back at the map's right and bottom edges), then,
// unless the frame is not drawn, the compose and the present.
void Scene_Present();
void Scene_PresentWindow();
void Scene_PresentFullScreen();
// Renders the battle scene onto the render target (the back buffer).
void Scene_Render();
// The sprite objects of the tasks, in the order they are drawn: for each
// task with a sprite attachment its second object when that is live, else
// its first; live, visible objects only; sorted by descending draw
// priority, equal priorities in task-list order. scene true: priorities 128
// and above, else below 128.
void Scene_CollectLayer(int16_t* list, bool scene);
void Scene_CollectSprites(int16_t* list);
void Scene_Compose(const int16_t* list);
void Scene_DrawSprites(const int16_t* list);
// One scene object: lifted by its height, in map coordinates (minus the
// view origin), with its shadow, the scene's chip-mode rule and the ground
// cut. 1 when drawn.
int Scene_DrawSprite(int32_t index);
int Scene_DrawSurface(int32_t index);
void Scene_DrawShadow(int32_t index, int32_t squash);
void Scene_DrawSurfaceShadow(int32_t index, int32_t squash);
void Scene_DrawJudgeRects(Surface* target, int32_t index, int32_t x, int32_t y);
