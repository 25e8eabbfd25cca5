// The framed objects that grow out of nothing and shrink back: the name
// plate behind a speaker's name and the hint window of a save slot.
#pragma once

#include <cstdint>

#include "adv/image.h"
#include "adv/screenobject.h"

// The plate behind the speaker's name (layer 4), from the cells of the
// system animation "NameWindow.ani": tick 0 the body (alpha 160), tick 1
// the border (opaque), tick 2 the shadow (alpha 128), each drawn with its
// origin at (x, y). ObjectParams words: 1 the animation, 2 and 3 x and y.
// States: 0 opening, 1 shown, 2 closing (then it kills itself), 3 hiding,
// 4 hidden. It opens in twelve frames: the height fast first, the width
// slowly first, both out of 78. With the instant-window option (or while
// skipping, at Init and Close) the changes take no frame.
class NameWindow : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Update() override;
    void Draw() override;
    void Close() override;
    void Show() override;
    void Hide() override;

    int32_t vertical = 0;    // 0 to 78
    int32_t horizontal = 0;  // 0 to 78
};

// The details window of a save slot beside its button (layer 6): 320 x 100
// centred on the anchor x and kept within 8 to 472 down the screen; the
// slot's thumbnail, caption and save time from SlotHeaders (and outside the
// slot list the instructions), or for an empty slot the "NoData.bmp"
// picture with "<<　ＮＯ　ＤＡＴＡ　>>" and the instructions. ObjectParams
// words: 1 the slot, 2
// and 3 the anchor (kept in x and y). States: 0 opening, 1 open (the
// outline flashes), 2 closing; counter runs 0 to 21.
class HintWindow : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw() override;
    void Close() override;

    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t centreX = 0, centreY = 0;
    int32_t flash = 0;
    Image* thumbnail = nullptr;  // 128 x 96
    Image* textImage = nullptr;  // 180 x 96 with a mask
};
