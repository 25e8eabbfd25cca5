// The map selection of command 12: one point (SelectMapPoint) for every
// map entry whose flag is positive, at its place in MapInfo, over the scene.
// The hovered point grows and shows the place's picture (MapPicture) and its
// name in a name plate. Choosing a point writes its index into game
// variable 35 and takes the screen away at once (CurrentSelectMap cleared),
// which ends the script's wait.
//
// The map flags and the picture variant are scenario variables (command 74
// sets them, saves keep them): game variables GAMEVAR_MAP_FLAGS to
// GAMEVAR_MAP_FLAGS + 14 are the flags of the entries 0 to 14, and
// GAMEVAR_MAP_VARIANT the variant (brought into 0 to 2) whose picture
// names are shown. Bits 1 to 6 of a flag each add a marker to the point
// (animations 1 to 6 of "SelectMap.ani", in a row to its left); marker k
// also shows a tick (animation 7) while system variable k - 1 is set.
//
// A screen without any positive flag has nothing to decide: it writes a
// debug line and goes at once without a result, so that the script goes on.
// A place picture that cannot be loaded is not drawn. A place further than
// 32767 from the origin on either axis stands at that distance (a debug
// line).
//
// Trace lines: "screen open SelectMapScreen" and "screen close
// SelectMapScreen" at Init and Release, "menu map select N" when point N
// becomes the selected one, "menu map decide N" when the player takes it.
#pragma once

#include <cstdint>

#include "adv/imagecache.h"
#include "adv/infotables.h"
#include "adv/screenclasses.h"

inline constexpr int32_t GAMEVAR_MAP_FLAGS = 20;
inline constexpr int32_t GAMEVAR_MAP_VARIANT = 36;

class SelectMapPoint;

// States: 0 starting (8 frames), 1 taking input (in normal play only), 2
// hidden with the message group.
class SelectMapScreen : public SelectMapBase {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Close() override;  // the points close, the screen goes at once
    void Show() override;
    void Hide() override;
    void PointerLeave() override;  // the selection is dropped
    void Kill() override;          // CurrentSelectMap cleared
    // 1 the topmost point, 2 the bottommost, 3 the leftmost, 4 the
    // rightmost; 5 up, 6 down, 7 left, 8 right of the remembered point (the
    // nearest row or column that way, then the point nearest across);
    // anything else the remembered point. Ties go to the lower index.
    int32_t MoveCursor(int32_t direction) override;
    bool HasSelection() const override { return selected != nullptr; }

    SelectMapPoint* points[MAPINFO_COUNT] = {};
    SelectMapPoint* selected = nullptr;
    int32_t remembered = 0;

private:
    void Select(SelectMapPoint* point);
    void DropSelection();
};

// A point, layer 4. ObjectParams words: 1 the map entry, 8 its flag. The
// base value word is its grow value: it appears (0 to 256 by 32, drawn
// scaled and blended by value / 256), then grows by 16 to 128 while
// highlighted (drawn at (256 + value) / 256) and shrinks back; closing and
// hiding shrink it from 256 by 32.
//
// States: 0 appearing, 1 shown, 2 closing (then killed), 3 hiding, 4 hidden.
class SelectMapPoint : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw() override;
    void Close() override;
    void Show() override;
    void Hide() override;
    void PointerEnter() override;  // the picture, the name plate and the name
    void PointerLeave() override;
    void Kill() override;  // the companions go with the point
    // Within 24 pixels of the point (in the active window, on the screen).
    bool HitTestPixel(int32_t px, int32_t py) override;

    struct Marker {
        int32_t anim = 0, tick = 0;
        int32_t checkTick = 0;  // of animation 7
        bool checked = false;
    };
    int32_t flag = 0;
    int32_t highlight = 0;
    int32_t markerCount = 0;
    Marker markers[6];
    // While hovered.
    ScreenObject* picture = nullptr;
    ScreenObject* plate = nullptr;
    ScreenObject* label = nullptr;

private:
    void CloseCompanions();
};

// The picture of a place, layer 4. ObjectParams words: 2 and 3 the point, 5
// the side (-1 above the point, 1 below), 23 the picture's name. It opens
// out of the point over 12 frames (the ramp 0 to 78), pulses its outline
// (0 to 240 by 8) and shrinks in place over 12 frames when closed.
//
// States: 0 opening, 1 shown, 2 closing (then killed).
class MapPicture : public ScreenObject {
public:
    static constexpr int32_t kFullRamp = 78;
    static constexpr int32_t kOffset = 72;

    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw() override;
    void Close() override;

    int32_t side = 1;
    int32_t ramp = 0, rampStep = 0;  // the ramp word is the pulse in state 1
    int32_t pulseStep = 8;
    Image* picture = nullptr;
    ImagePart pictPart;
};
