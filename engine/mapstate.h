// The battle map's state as the engine sees it: the camera half (where the
// view of the map is, which point it follows, quake, zoom, blur and the
// scene surface), which the battle engine's camera drives and the scene
// renderer reads and writes, and the few fields of the map half that the
// engine reads (loaded flag, size, ground line). The rest of the map half
// (chips, layers, the front-layer cut) belongs to the battle engine
// (battle/map.h).
//
// The camera half is a block of 56 signed 32-bit words (MapCamera), the
// form in which the battle snapshot keeps it: the word of every field is
// fixed below and checked. Word 26 is the scroll area's number and word 54
// the base zoom, which a snapshot's reader passes to the map load before it
// copies the rest back. Words 0 and 1 (the surface slots) and 43 and 44
// (the followed task) name things of the running program: they are written
// as 0 and never read back (MapCamera_Write, MapCamera_Read).
//
// The map's drawing belongs to the battle engine too: the scene renderer
// reaches it through the hooks below, which the battle engine fills at
// start-up (null: that part draws nothing).
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/task.h"
#include "platform/gfx/surface.h"
#include "platform/io/rect.h"

class DataStream;

inline constexpr int32_t MAP_CAMERA_WORDS = 56;

struct MapCamera {
    int32_t mapSurfSlot = -1;                        // 0: the rendered chip layer, the map's size
    int32_t sceneSurfSlot = -1;                      // 1: the largest view plus 16 each way
    int32_t viewX = 0, viewY = 0;                    // 2, 3: view position on the screen
    int32_t screenW = 0, screenH = 0;                // 4, 5: view size at 100 %
    int32_t halfW = 0, halfH = 0;                    // 6, 7: and its halves
    int32_t maxW = 0, maxH = 0;                      // 8, 9: largest view size
    int32_t zoomW = 0, zoomH = 0;                    // 10, 11: zoomed view size
    int32_t originX = 0, originY = 0;                // 12, 13: the map pixel at the view's top-left
    int32_t jumpX = 0, jumpY = 0;                    // 14, 15: origin of the last jump
    int32_t brightness = 31;                         // 16: 31 plain, 0 black, 62 white
    int32_t blur = 0;                                // 17: frames of scene blur left
    int32_t cameraMode = 0;                          // 18: 0 fixed, 1 point, 2 task, 3 task ahead
    int32_t moveMethod = 0;                          // 19: 0 by speed, 1 by time, other: still
    int32_t camX = 0, camY = 0;                      // 20, 21: camera point
    Rect scrollArea = {0, 0, 0, 0};                  // 22 to 25, map pixels
    int32_t scrollAreaNo = -1;                       // 26: 0..7, -1 the whole map
    int32_t camX16 = 0, camY16 = 0;                  // 27, 28: the camera point in 16.16
    int32_t centreX = 0, centreY = 0;                // 29, 30: displayed centre
    int32_t targetX = 0, targetY = 0;                // 31, 32: mode 1's target
    int32_t targetFrames = 0;                        // 33: and its frames left
    int32_t aheadX = 0, aheadY = 0;                  // 34, 35: look-ahead percents
    int32_t aheadOverX = -999;                       // 36: override of the x percent, -999 none
    int32_t aheadOverY = -999;                       // 37
    int32_t speed = 0;                               // 38: scroll speed, pixels per tick
    int32_t accel = 0;                               // 39
    int32_t maxSpeed = 0;                            // 40
    int32_t zoomOffX = 0, zoomOffY = 0;              // 41, 42: where the zoomed scene sits
    TaskRef followed;                                // 43, 44: modes 2 and 3
    int32_t quakeAmpX = 0, quakeAmpY = 0;            // 45, 46: pixels
    int32_t quakeOffX = 0, quakeOffY = 0;            // 47, 48
    int32_t quakeDecayX = 1024, quakeDecayY = 1024;  // 49, 50: 8.8
    int32_t zoom = 1000;                             // 51: current, 1000 = 100 %
    int32_t refZoom = 1000;                          // 52: the smallest a request asks for
    int32_t reserved53 = 0;                          // 53: kept 0
    int32_t baseZoom = 1000;                         // 54: the zoom requests return to
    int32_t reserved55 = 0;                          // 55: kept 0
};
static_assert(sizeof(TaskRef) == 8);
static_assert(std::is_standard_layout_v<MapCamera> && std::is_trivially_copyable_v<MapCamera>);
static_assert(sizeof(MapCamera) == MAP_CAMERA_WORDS * 4);
static_assert(offsetof(MapCamera, mapSurfSlot) == 0 * 4);
static_assert(offsetof(MapCamera, sceneSurfSlot) == 1 * 4);
static_assert(offsetof(MapCamera, brightness) == 16 * 4);
static_assert(offsetof(MapCamera, scrollArea) == 22 * 4);
static_assert(offsetof(MapCamera, scrollAreaNo) == 26 * 4);
static_assert(offsetof(MapCamera, centreX) == 29 * 4);
static_assert(offsetof(MapCamera, followed) == 43 * 4);
static_assert(offsetof(MapCamera, quakeAmpX) == 45 * 4);
static_assert(offsetof(MapCamera, zoom) == 51 * 4);
static_assert(offsetof(MapCamera, baseZoom) == 54 * 4);

struct MapState : MapCamera {
    // Of the map half.
    uint8_t loaded = 0;
    int32_t width = 0, height = 0;  // pixels
    int32_t groundLine = 0;         // y of the ground
};
static_assert(std::is_trivially_copyable_v<MapState>);
extern MapState BattleMap;

// The 56 words of the camera block, little-endian, in word order; the
// surface slots and the followed task are written as 0. The bytes written
// (224 when all went well).
uint32_t MapCamera_Write(DataStream* stream, const MapCamera& camera);
// Reads the 56 words into camera, leaving its surface slots and followed
// task as they are. 1 when all 224 bytes were there, else 0 (camera
// unchanged).
int MapCamera_Read(DataStream* stream, MapCamera* camera);

// The map's drawing, into the render target (the scene surface while the
// scene is composed).
struct MapDrawHooks {
    void (*drawBackLayers)() = nullptr;
    void (*drawChipLayer)(Surface* target, int32_t offsetX, int32_t offsetY, int32_t key) = nullptr;
    void (*drawFrontLayers)() = nullptr;
    void (*drawFrontLayersDither)() = nullptr;
};
extern MapDrawHooks MapDraw;
