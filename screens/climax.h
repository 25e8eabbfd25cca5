// The climax pictures: kinds 13 and 14 of command 22 (command 22 puts its
// arguments 2 to 16 into ObjectParams words 8 to 22).
//
// ClimaxPicture (word 8 the picture number n): "Climax%02d.bmp" numbered
// n + 1 with its mask "Climax%02d-msk.fil", centred on its position (the
// picture's point (400, 300) is put there; the pictures are 800 x 600). It
// zooms in from twice its size while it fades in over 16 frames (pictures 0
// and 2 also slide in from the left edge, 1 and 3 from the right; the
// others stay at the centre), 100 frames for picture 5. MoveTo(x, y) then
// shrinks it to half size over 16 frames while it moves there, and pins it
// into the background picture's own image at that place and size, so that
// it stays on the screen with the background after the climax picture is
// gone; picture 5 is pinned at once, at full size, where it stands. With
// no background there is nothing to pin it into: a debug line, and the
// picture is done all the same.
//
// VisualClimax: holds the 23 pictures of the climax sequence in the image
// cache while it lives ("VISUAL_CLIMAX01.bmp" to "VISUAL_CLIMAX16.bmp",
// "Climax01.bmp" to "Climax06.bmp" and "VISUAL_CLIMAX23.bmp") and marks
// visuals 709 to 715 seen when it is made. Draws and updates nothing.
//
// Close kills either at once. Both write "screen open NAME" and "screen
// close NAME" when they are made and released.
#pragma once

#include <cstdint>

#include "adv/image.h"
#include "adv/imagecache.h"
#include "adv/screenobject.h"

// States: 0 coming in, 1 still, 2 moving, 3 pinned into the background
// (nothing more is drawn).
class ClimaxPicture : public ScreenObject {
public:
    static constexpr int32_t kSlowPicture = 5;

    void Init(const ObjectParams* params) override;
    void Release() override;  // the picture back to the cache, the part
    void Update() override;
    void Draw() override;
    void Close() override { Kill(); }
    void MoveTo(int32_t tx, int32_t ty) override;

    // Draws the picture with its mask into the background's image at the
    // current position and scale (256 = full size); false (a debug line)
    // when there is no background or no picture.
    bool PinIntoBackground(int32_t scale);

    int32_t number = 0;
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // image (the base word) is the cached picture, part its whole rectangle
    // with the origin at (400, 300).
};

class VisualClimax : public ScreenObject {
public:
    static constexpr int32_t kPictures = 23;
    static constexpr int32_t kFirstVisual = 709;
    static constexpr int32_t kLastVisual = 715;

    void Init(const ObjectParams* params) override;
    void Release() override;
    void Close() override { Kill(); }

    Image* pictures[kPictures] = {};
};
