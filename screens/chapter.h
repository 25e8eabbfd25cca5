// The chapter screens of script command 16: the chapter title at a
// chapter's start and the eye-catch at its end. Each sets
// CurrentChapterTitle while it runs and clears it when it is done, which ends
// the script's chapter wait (ScriptWaitState 0x800000). A click inside the
// window, the A button or message skipping cuts either short.
//
// ChapterTitle (ObjectParams word 1 the chapter, 0 to 43) makes its parts,
// all on layer 6 in this order: the band (a tinted strip of the chapter's
// band picture between two grey lines), the character (the chapter's
// standing character, half bright, sliding in from its side), the light (the
// dark band with the sweeping light, the chapter's mark, title and subtitle)
// and the magic circle, drawn last. Undisturbed, the circle and the light
// are in place at frame 97 after the creation; the title holds 256 frames,
// closes every part (32 frames each) and clears the pointer 32 frames later.
//
// Records read: ChapterInfo of the chapter (+128 the base name of "%s.ani"
// and "%se.bmp", +196 the StandInfo row, +200 the side, +204 the VisualInfo
// row of the band picture, +208 the band picture's first row shown) and the
// StandInfo record of the character (+0 the text colour, +4 the mask, +132 the
// animation, +196 the overlay and +260, +264 its place). The character's
// animation, mask and overlay come from the standing-character archive,
// everything else from the adventure archive. A chapter, row or colour out
// of its table writes a debug line and ends the screen at once, so that the
// script goes on; a character that cannot be built draws nothing, and
// missing pictures draw nothing, with the timing unchanged. An overlay placed
// so far off the character that the two would not fit one picture is left
// out, and a first band row wholly outside the band picture leaves the band
// black (a debug line each).
//
// EyeCatch (word 1 the chapter): "%se.bmp" at the bottom right, 16 frames
// black, 16 up from black, 256 shown, 16 down to black, 64 frames of
// nothing.
//
// Trace: "screen open|close ChapterTitle", "screen open|close EyeCatch".
#pragma once

#include <cstdint>

#include "adv/image.h"
#include "adv/screenobject.h"

class AniFile;
class ChapterTitleBand;
class ChapterCharacter;
class ChapterLight;
class Mahojin;

// The chapter title's tables: chapters, StandInfo rows, VisualInfo rows and
// text colours.
inline constexpr int32_t CHAPTER_COUNT = 44;
inline constexpr int32_t CHAPTER_COLOUR_COUNT = 20;

// The chapter title's controller (draws nothing).
class ChapterTitle : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    // Kills the parts still held with it (a scene reset or a cleared layer
    // that takes the controller leaves none of them on the screen).
    void Kill() override;

    // Close on every part: band, character, magic circle, light.
    void CloseParts();

    int32_t chapter = 0;
    ChapterTitleBand* band = nullptr;
    ChapterCharacter* character = nullptr;
    ChapterLight* light = nullptr;
    Mahojin* mahojin = nullptr;
};

// The magic circle: two rings of "Mahojin.ani" (animation 0, ticks 0 and 1)
// turning about the screen's centre, the inner one the other way.
class Mahojin : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw() override;
    void Close() override;

    AniFile* rings = nullptr;
    int32_t angle = 0;     // degrees, 0 to 359
    int32_t fraction = 0;  // 1/256 degree
    int32_t speed = 0;     // 1/256 degree a frame
};

// The dark band with the light that sweeps across it ("ChapterLight.bmp")
// and the chapter animation's mark, title, subtitle and glow (animation 0,
// ticks 0 to 3; the subtitle only when the animation is longer than two
// ticks).
class ChapterLight : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw() override;
    void Close() override;

    Image* sweep = nullptr;    // "ChapterLight.bmp" (cache)
    AniFile* cells = nullptr;  // "%s.ani" (cache)
    bool hasSubtitle = false;
};

// The chapter's character: its standing animation's first cell with the
// overlay, half bright, with its mask and a black shadow 8 pixels right and
// down. x and y are the picture's place, 180 pixels beside the centred one.
class ChapterCharacter : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw() override;
    void Close() override;

    Image* picture = nullptr;  // owned; null when the character cannot be built
    int32_t direction = 1;     // +1 from the left, -1 from the right
};

// The 640 x 200 strip of the band picture tinted by the character's colour,
// every other row darkened, shown at (0, 140) between grey lines that open
// from the middle.
class ChapterTitleBand : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw() override;
    void Close() override;

    Image* band = nullptr;  // owned
    uint32_t tint = 0;      // 0xRRGGBB
};

class EyeCatch : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw() override;

    Image* picture = nullptr;  // "%se.bmp" (cache)
};
