// The caption bar that names the open system screen (save list 0, load list
// 1, config menu 2, the extra mode's pages 3 to 5): the cell of that number
// (animation 0 of "TitleBar.ani") at the top left. It slides down from y -24
// to 0 by 4 a frame, flashes white once (128 down to 0 by 8), stays, and
// after Close slides back up and kills itself; with InstantMenus it comes
// and goes in one frame. In place it is drawn at alpha 192, 8 x (y + 24) on
// the way.
//
// ObjectParams word 1: the caption number (the tick of the cell). The
// flash is a white silhouette of that cell in a picture of the size of the
// first caption's cell (tick 0), so a larger cell is cut to it.
#pragma once

#include <cstdint>

#include "adv/image.h"
#include "adv/screenobject.h"

class CaptionLabel : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;  // the flash picture
    void Update() override;
    void Draw() override;
    void Close() override { state = 2; }

    // tick (the base word) is the caption number.
    Image* flash = nullptr;
    int32_t flashLevel = 0;
};
