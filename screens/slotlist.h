// The ten rows of the save slot list (buttons 11 to 20).
//
// Row i shows slot slotListTop + i: slots 0 to 98 are the player's (numbers
// 1 to 99), 99 to 108 the automatic ring ("AUTO" 1 to 10). A row keeps two
// pictures: its texts (the chapter label, the caption and the save time of
// a used slot, or "<<　ＮＯ　ＤＡＴＡ　>>"), rendered once from SlotHeaders and
// taken over by the next row when the list scrolls, and its number from the
// digits of "SaveMenuNo.ani".
//
// Where the rows stand: the open list draws row i across the screen at y
// 24 + 40 i (0 to 616 wide, beside the save bar); while the list is closed a
// row is a 24 x 40 cell of the save bar at the same height and shows only
// its number, and it can be hovered while the bar is in. Opening slides the
// rows in from the right, one a frame after the other, 78 pixels in twelve
// slowing steps; Close slides them out the same way.
#pragma once

#include <cstdint>

#include "adv/image.h"
#include "adv/screenclasses.h"

// One digit or the "AUTO" cell of a slot number: a cell (animation, tick)
// of "SaveMenuNo.ani" and where its origin stands in the number picture.
struct SlotNumberCell {
    int32_t anim, tick, x, y;
};
// The cells of slot number n (1 to 109; from 100 on the automatic ring,
// shown as AUTO n - 99). Returns how many (at most 3).
int32_t Slot_NumberCells(int32_t n, SlotNumberCell (&out)[3]);

class SaveSlotButton : public SaveSlotButtonBase {
public:
    static constexpr int32_t kTop = 24, kRowHeight = 40, kRowWidth = 616, kNumberWidth = 24;
    static constexpr int32_t kSlideDistance = 78, kSlideSteps = 12;

    // ObjectParams word 1: the row (0 to 9). The row takes UiSlots[11 + row]
    // and renders its slot.
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw() override;
    void Close() override;
    bool HitTestPixel(int32_t px, int32_t py) override;
    int32_t GetX() override;
    int32_t GetY() override { return kTop + index * kRowHeight; }

    void BeginOpen() override;
    void StartSlide() override;
    void Refresh(int32_t delta) override;

    int32_t index = 0;
    int32_t delay = 0;
    int32_t slideStep = 0;
    int32_t slideDistance = 0;  // how far the row still stands off its place
    int32_t redraw = 0;
    // The slot whose texts the text picture holds (-1 before the first
    // render), and how many times this row rendered them from a header.
    int32_t shownSlot = -1;
    int32_t renders = 0;
    Image* textImage = nullptr;    // kRowWidth x kRowHeight with a mask
    Image* numberImage = nullptr;  // kNumberWidth x kRowHeight

private:
    void RenderTexts(int32_t slot);
    void RenderNumber(int32_t slot);
};
