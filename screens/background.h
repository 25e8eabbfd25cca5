// The background picture behind the story scene (layer 2): one picture of
// the visual table with its optional overlay, drawn once into a picture of
// its own with one of fourteen colour effects, then drawn every frame at the
// scene's shake offset less the background scroll offset.
//
// ObjectParams words: 1 visual number (negative: a copy of the screen as
// last composed), 8 effect (0..13), 9, 10, 11 the effect words e1, e2, e3
// (the level of effects 1 and 2, the colour of effects 8 and 10).
//
// Effects: 0 plain, 1 darker (level e1 %), 2 lighter (e1 %), 3 sepia, 4
// monochrome, 5 red, 6 green, 7 blue monochrome, 8 monochrome in the colour
// (e1, e2, e3), 9 negative, 10 plain with a soft frame of that colour
// through the mask "Bokashi.fil", 11 mirrored left to right, 12 grey
// monochrome, 13 mirrored top to bottom. Above 13 nothing is drawn.
//
// A visual whose picture cannot be had leaves a black 640 x 480 picture, so
// that the overlay, the brightness and the soft frame have something to draw
// on.
#pragma once

#include <cstdint>

#include "adv/screenclasses.h"

class BackgroundImage : public BackgroundBase {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;  // the picture and the kept copy
    void Draw() override;
    void Kill() override;  // CurrentBackground cleared when it names this

    // The picture and the kept copy drawn at brightness level 0..200 (100
    // unchanged); the kept copy is made by the first call.
    void SetBrightness(int32_t level) override;
    // The kept copy (the picture as its effect left it) drawn at the next
    // draw, then the picture again.
    void DrawPlainNext() override { state = 1; }

    // A picture of the adventure archive drawn at (x, y) into the picture
    // with the effect's blend (made at the loaded picture's size when there
    // is none yet); overlay makes its black transparent. False when the
    // picture cannot be had (nothing drawn).
    bool LoadPicture(const char* name, int32_t px, int32_t py, int32_t overlay);

    // image (the base word) is the picture.
    Image* kept = nullptr;
    int32_t effect = 0;
    int32_t e1 = 0, e2 = 0, e3 = 0;
    int32_t brightness = 100;
};
