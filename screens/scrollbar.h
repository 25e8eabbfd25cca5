// The vertical scroll bar at the right edge of the system menus (the slot
// list, the config menu, the gallery's pages, the backlog): a track and a
// thumb built from the 8-pixel cells of "ScrollBar.ani" (animation 0 the
// track's top, middle and bottom, 1 the thumb's, 2 the up and down arrows).
// It shows its owner's position and never reads input itself; the owner moves
// it (SetPosition) and asks where a click fell (HitTestPart).
//
// ObjectParams words 2 to 5: the track's left, top, right, bottom; 8 the
// position, 9 the page, 10 the range (units of the owner: slots, pixels or
// rows). The bar divides by the range, so a range below 1 counts as 1; a page
// larger than the range is lowered to it, and the position is kept within 0
// .. range - page.
//
// It slides in from the right over six frames after a start delay of one
// update (at once with InstantMenus), then its arrows pulse (additive, 120 to
// 240 in steps of 3): the up arrow at (621, 4) while the position is above 0,
// the down arrow at (621, 430) while it is below range - page. Close slides it
// out the same way and it kills itself. The trace has "screen open
// ScrollBar" at Init and "screen close ScrollBar" at Release.
#pragma once

#include <cstdint>

#include "adv/image.h"
#include "adv/screenclasses.h"

class ScrollBar : public ScrollBarBase {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;  // the two pictures
    void Update() override;
    void Draw() override;
    void Close() override { state = 2; }
    // Inside the track as it is drawn (shifted right while it slides),
    // within the screen, while the window has the focus.
    bool HitTestPixel(int32_t px, int32_t py) override;

    void SetPosition(int32_t pos) override;
    int32_t HitTestPart(int32_t px, int32_t py) override;

    int32_t left = 0, top = 0, right = 0, bottom = 0;  // the track
    int32_t thumbLeft = 0, thumbRight = 0;
    Image* track = nullptr;  // 24 x track height
    Image* thumb = nullptr;  // 24 x (height x page / range + 1)
    int32_t appear = 0;      // 0 to 6
    int32_t delay = 1;
    int32_t pulse = 120, pulseStep = 3;
};
