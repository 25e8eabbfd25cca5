// The camera and the drawing of the battle map.
//
// The camera half of the map state (engine/mapstate.h, BattleMap) holds
// where the view of the map is, the point the camera follows (its mode) and
// how it moves toward that point (by speed or by time), the scroll area that
// limits it, the screen quake, the zoom and the scene blur. The battle frame
// runs MAP_Update once per logic tick; the scene renderer draws the map's
// back layers, its chip layer and its front layers through the MapDraw
// hooks that MAP_Init fills, and places the view origin from the displayed
// centre computed here.
//
// Modes and their focus points:
//   0 (MAP_SetFocusFixed)      the displayed centre of the last tick, before
//                              its quake offset: the camera stays
//   1 (MAP_SetFocusPoint)      a target point, reached over given frames
//   2 (MAP_SetFocusMeka)       the followed task's position
//   3 (MAP_SetFocusMekaAhead)  the same moved ahead of its facing
// A followed task that is gone or inactive gives no point; the camera then
// holds where mode 0 would. Modes 0, 2 and 3 move by speed, mode 1 by time.
//
// Zooms are per mille (1000 = 100 %). A current zoom of 0 or less (as from
// MAP_Init until the first view or zoom tick) counts as the base zoom, and
// a base zoom of 0 or less as 1000, wherever one is divided by.
//
// The clamps keep the program's asymmetries: the camera's scroll and the
// displayed centre are held at 0 and at half the view on the low side (not
// at the scroll area's left and top), MAP_JumpTo at the area's edges and
// at area right - view width already when it reaches the right edge.
//
// Every blit is clipped to its destination and to the source bitmap.
#pragma once

#include <cstdint>

#include "engine/mapstate.h"

struct Surface;
struct Task;

// Camera.
void MAP_SetFocusFixed(int32_t x, int32_t y);  // -999 keeps a coordinate
void MAP_SetFocusPoint(int32_t x, int32_t y, int32_t frames);
void MAP_SetFocusMeka(Task* task);
void MAP_SetFocusMekaAhead(Task* task, int32_t xPercent, int32_t yPercent);
void MAP_SetFocusOffset(int32_t xPercent, int32_t yPercent);
void MAP_SetFocusOffsetOverride(int32_t xPercent, int32_t yPercent);  // -999 none
// Each value other than -999 is stored (speed and maximum first); then the
// acceleration keeps its size and points from the speed toward the maximum
// (positive while the speed is below it).
void MAP_SetScrollSpeed(int32_t speed, int32_t maximum, int32_t acceleration);
// The focus point of the current mode (the held point when it gives none).
void MAP_GetFocus(int32_t* x, int32_t* y);
// Centres the camera on (x, y) at once, within the scroll area; the first
// jump after a map load renders the chip layer and lets the chip image go.
void MAP_JumpTo(int32_t x, int32_t y);
// Scroll area n (0 to 7) when its rectangle is not empty in either
// direction, else the whole map with number -1. 1.
int MAP_SetScrollArea(int32_t n);
// 0: 0; 1: the map width; 2: the view left; 3: view left + zoomed width;
// 4: 32 pixels outside the view on the side away from the player's actor
// (0 without one); anything else is returned as it is.
int32_t MAP_GetEdgeX(int32_t kind);
// Keeps the task's sprite box placed at (*x, *y) inside the limits of mask:
// 4 left >= area left + half the box width, 8 right <= area right - half
// the box width, 1 top >= area top, 2 bottom <= the ground line.
void MAP_ClampRect(const Task* task, int32_t* x, int32_t* y, int32_t mask);
// The two movements of the camera point (the steps of MAP_UpdateScroll).
void MAP_ScrollBySpeed(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void MAP_ScrollByTime(int32_t x, int32_t y);

// View and zoom.
// View position and size at 100 %, the largest view (size x 1000 /
// reference zoom, rounded down to 16), the map surface made again at the
// map's size when the size changed (the chips rendered into it again when
// they had been), zoomed view = the view; start zoom -999 makes the current
// zoom the base zoom, another value sets both; brightness 31.
void MAP_SetView(int32_t x, int32_t y, int32_t width, int32_t height, int32_t refZoom,
                 int32_t startZoom);
// MAP_SetView, a new scene surface (largest view + 16 each way), mode 0 at
// (0, 0), no look-ahead override, the quake reset.
void MAP_OpenView(int32_t x, int32_t y, int32_t width, int32_t height, int32_t refZoom,
                  int32_t startZoom);
void MAP_UpdateViewSize();
// Zoom request slot n: approach (mode 0) from, to, speed, return speed, or
// timed (mode 1) from, to over frames. -999 keeps a value (the frames are
// always stored); from and to below the reference zoom are raised to it.
// After MAP_ZoomBySpeed the speed points from the slot's value toward its
// target (-999 in either: the base zoom).
void MAP_ZoomBySpeed(int32_t slot, int32_t from, int32_t to, int32_t speed, int32_t returnSpeed);
void MAP_ZoomByTime(int32_t slot, int32_t from, int32_t to, int32_t frames);
void MAP_SetBlur(int32_t frames);

// Quake.
// An amplitude other than -999, scaled by base / current zoom, replaces the
// running one of its axis when it is larger.
void MAP_Quake(int32_t xAmplitude, int32_t yAmplitude);
// MAP_Quake when (x, y) lies in the view, edges included.
void MAP_QuakeAt(int32_t x, int32_t y, int32_t xAmplitude, int32_t yAmplitude);
void MAP_SetQuakeDecay(int32_t x, int32_t y);  // 8.8; -999 keeps
void MAP_ResetQuake();                         // amplitudes, offsets 0; decays 1024
void MAP_UpdateQuake();

// Per tick and drawing.
// When a map is loaded: MAP_UpdateQuake, MAP_UpdateViewSize,
// MAP_UpdateScroll(the quake offsets).
void MAP_Update();
void MAP_UpdateScroll(int32_t quakeX, int32_t quakeY);
// Into the render target (the scene surface).
void MAP_DrawBackLayers();
void MAP_DrawChipLayer(Surface* target, int32_t offsetX, int32_t offsetY, int32_t key);
void MAP_DrawFrontLayers();
void MAP_DrawFrontLayersDither();
// Debug toggle 7: a red line 640 pixels long on the ground line.
void MAP_DrawGroundLine(Surface* target);
// One chip of the grid, 16 x 16 from the chip image, at (x, y) without key.
void MAP_DrawChip(Surface* target, int32_t x, int32_t y, int32_t column, int32_t row);
