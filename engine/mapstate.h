// The battle map's state as the engine sees it: the camera half (where the
// view of the map is, which point it follows, quake, zoom, blur and the
// scene surface), which the battle engine's camera drives and the scene
// renderer reads and writes, and the few fields of the map half that the
// engine reads (loaded flag, size, ground line). The rest of the map half
// (chips, layers, the front-layer cut) belongs to the battle engine.
//
// The map's drawing belongs to the battle engine too: the scene renderer
// reaches it through the hooks below, which the battle engine fills at
// start-up (null: that part draws nothing).
#pragma once

#include <cstdint>

#include "engine/task.h"
#include "platform/gfx/surface.h"
#include "platform/io/rect.h"

struct MapState {
    // Of the map half.
    uint8_t loaded = 0;
    int32_t width = 0, height = 0;  // pixels
    int32_t groundLine = 0;         // y of the ground

    // The camera half.
    int32_t viewX = 0, viewY = 0;      // view position on the screen
    int32_t screenW = 0, screenH = 0;  // view size at 100 %
    int16_t halfW = 0, halfH = 0;      // and its halves
    int32_t maxW = 0, maxH = 0;        // largest view size
    int32_t zoomW = 0, zoomH = 0;      // zoomed view size
    int32_t originX = 0, originY = 0;  // the map pixel at the view's top-left
    int32_t jumpX = 0, jumpY = 0;      // origin of the last jump
    int32_t brightness = 31;           // 31 plain, 0 black, 62 white
    int8_t blur = 0;                   // frames of scene blur left
    Rect scrollArea = {0, 0, 0, 0};
    int32_t scrollAreaNo = -1;                           // 0..7, -1 the whole map
    int8_t cameraMode = 0;                               // 0 fixed, 1 point, 2 task, 3 task ahead
    int8_t moveMethod = 0;                               // 0 by speed, 1 by time
    int32_t camX = 0, camY = 0;                          // camera point
    int32_t camX16 = 0, camY16 = 0;                      // the same in 16.16
    int32_t centreX = 0, centreY = 0;                    // displayed centre
    int32_t targetX = 0, targetY = 0, targetFrames = 0;  // mode 1
    int32_t aheadX = 0, aheadY = 0;                      // look-ahead percents
    int32_t aheadOverX = -999, aheadOverY = -999;
    int32_t speed = 0, accel = 0, maxSpeed = 0;
    int32_t zoomOffX = 0, zoomOffY = 0;  // where the zoomed scene sits
    TaskRef followed;                    // modes 2 and 3
    int32_t quakeAmpX = 0, quakeAmpY = 0;
    int32_t quakeOffX = 0, quakeOffY = 0;
    int32_t quakeDecayX = 1024, quakeDecayY = 1024;        // 8.8
    int32_t zoom = 1000, baseZoom = 1000, refZoom = 1000;  // 1000 = 100 %
    int32_t mapSurfSlot = -1;                              // the rendered chip layer
    int32_t sceneSurfSlot = -1;                            // largest view plus 16 each way
};
extern MapState BattleMap;

// The map's drawing, into the render target (the scene surface while the
// scene is composed).
struct MapDrawHooks {
    void (*drawBackLayers)() = nullptr;
    void (*drawChipLayer)(Surface* target, int32_t offsetX, int32_t offsetY, int32_t key) = nullptr;
    void (*drawFrontLayers)() = nullptr;
    void (*drawFrontLayersDither)() = nullptr;
};
extern MapDrawHooks MapDraw;
