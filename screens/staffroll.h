// The closing credits: the script pictures of kinds 0 to 7 of command 22,
// which the scenario puts together into the staff roll. The credit texts
// are cells of "Staff.ani" chosen by their ticks; the scenario times the
// roll by closing each picture with command 23.
//
// ObjectParams words (command 22 puts its arguments 2 to 16 into words 8 to
// 22):
//   0 StaffAniKeeper  8: 0 keeps "Staff.ani" loaded, 1 "Ending3.ani"
//   1 StaffRollPage   8 side (0 left, 1 right, else centre), 9 the rule's
//                     y, 10 the heading's cell, 11 to 22 the names' cells
//                     (11 always; 12 to 22 only when 0 or more)
//   2 StaffRollLine   1 side, 2 x, 3 y, 8 cell, 9 line index, 27 the page
//                     that owns it (a page fills them; made by the command,
//                     words 1 to 3 are 0: a left-side line at (0, 0))
//   3 StaffPictureA   8 x, 9 y, 10 cell of animation 2
//   4 StaffPictureB   8 animation, 9 cell, 10 y, 11 music flag
//   5 StaffPictureC   8 x, 9 y, 10 animation, 11 cell
//   6 CinemaBars      none
//   7 StaffEffect     8 visual, 9 direction 0 to 3, 10 strip position, 11
//                     strip size
//
// The slides use the base words value, step and total (value grows by step
// and step falls by 1 each frame: 16 steps make 136, 32 make 528). Blend
// modes of the image draws: 0 plain, 5 darkened, 8 alpha, 10 additive, 11
// subtractive. Black and white are UiColours 0 and 1.
//
// A page, a picture, the bars and the strip write "screen open NAME" and
// "screen close NAME" when they are made and released; the lines a page
// makes do not.
#pragma once

#include <cstdint>

#include "adv/image.h"
#include "adv/screenobject.h"

class AniFile;

// Holds "Staff.ani" (word 8 = 0) or "Ending3.ani" (1; other values hold
// nothing) in the cache while it lives, so that the pictures of the roll
// share one loaded set. Draws and updates nothing; Close kills it.
class StaffAniKeeper : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Close() override { Kill(); }
};

class StaffRollLine;

// A heading over a two-pixel rule and a column of up to twelve names below
// it, on the left half (the rule ends at x 360), the right half (from x 280)
// or centred. The rule grows out of the screen's edge (the centre's out of
// the middle) while it fades in over 16 frames; Close fades it out the same
// way, closes the lines and kills the page.
//
// States: 0 opening, 1 shown, 2 closing.
class StaffRollPage : public ScreenObject {
public:
    static constexpr int32_t kLines = 13;

    void Init(const ObjectParams* params) override;
    void Release() override;  // the lines still held are killed with it
    void Update() override;
    void Draw() override;
    void Close() override;

    int32_t side = 0;
    // y (the base word) is the rule's row.
    // The lines it made and still holds (0 the heading, 1 to 12 the names);
    // the manager clears an entry whose line is deleted.
    StaffRollLine* lines[kLines] = {};
};

// One credit text: the cell of animation 0 (the heading, line index 0) or
// 1 (a name) with a subtractive shadow at (+2, +2) under an additive body.
// It waits 4 frames per line index and 8 more, then slides 64 pixels in
// from the middle of the screen (a centred line only fades in) over 16
// frames; Close slides it back out and kills it.
//
// States: 0 waiting, 1 coming in, 2 shown, 3 going.
class StaffRollLine : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw() override;
    void Close() override;

    int32_t side = 0;
    int32_t cell = 0;
    // anim (the base word) is 0 for the heading, 1 for a name.
    int32_t owned = 0;  // made by a page (no trace lines)
};

// A cell of animation 2 that comes up out of black over 16 frames and
// goes back into black after Close.
//
// States: 0 coming up, 1 shown, 2 going down.
class StaffPictureA : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw() override;
    void Close() override { state = 2; }

    int32_t cell = 0;
};

// A cell that scrolls up one pixel a frame from y (word 10) against the
// right edge (its centre at x 624) until the script closes it. With the
// music flag 1, the music fades out over 1000 hundredths of a second once
// the cell passes above y 320, and the saved scene forgets it (track -1,
// volume 0); the flag is then -1. Close kills it.
class StaffPictureB : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw() override;
    void Close() override { Kill(); }

    int32_t cell = 0;
    int32_t musicFlag = 0;
    // anim (the base word) is the animation.
};

// A cell drawn additively on a dark band across the screen (layer 7): the
// band grows from the cell's side of the screen (from the middle for a cell
// at x 320) while the cell turns in and shrinks from twice its size over 16
// frames; Close turns it away, grows it and shrinks the band back toward
// the same side, then kills it.
//
// The band runs from row bandTop - 2 to bandBottom + 1: a line of alpha 32
// on either edge, then one of alpha 64, and a fill of alpha 128 from
// bandTop to bandBottom (exclusive), where bandTop and bandBottom are one
// row outside the cell's drawn rectangle.
//
// States: 0 coming in, 1 shown, 2 going.
class StaffPictureC : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw() override;
    void Close() override;

    int32_t cell = 0;
    int32_t bandTop = 0, bandBottom = 0;
    // anim (the base word) is the animation.
};

// Darkens the top and bottom 31 rows of the screen, most at the edges.
// Close kills it.
class CinemaBars : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Draw() override;
    void Close() override { Kill(); }
};

// A strip of a scene picture at half brightness that pans slowly across
// what it shows: a vertical strip (direction 0 and 1: columns from x = word
// 10, word 11 wide, the full height) or a horizontal one (2 and 3: rows
// from y = word 10, word 11 high, the full width). The source moves by one
// pixel every second frame, forwards from 0 (directions 0 and 2) or back
// from the far end (1 and 3), and stops at the edge of the picture. Black
// one-pixel borders frame the strip. It opens over 32 frames from the
// middle of the screen while it fades in, and closes the same way.
//
// A visual outside the table or a picture that cannot be read leaves the
// strip black; a direction outside 0..3 makes nothing (a debug line, and
// the picture goes at once).
//
// States: 0 opening, 1 shown, 2 closing.
class StaffEffect : public ScreenObject {
public:
    static constexpr int32_t kPanPeriod = 2;

    void Init(const ObjectParams* params) override;
    void Release() override;  // the strip's picture
    void Update() override;
    void Draw() override;
    void Close() override;

    bool Vertical() const { return direction < 2; }

    int32_t visual = 0;
    int32_t direction = 0;
    int32_t stripPos = 0, stripSize = 0;
    // The source offset, its step (+1 or -1) and its last value.
    int32_t panOffset = 0, panStep = 0, panEnd = 0;
    int32_t panCounter = 0;
    // image (the base word) is the strip's own 640 x 480 picture.
};
