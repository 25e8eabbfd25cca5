// The look of a scenario line around its text: the message window, the rule
// line under each text line, the standing pictures of the characters and
// the speaker's face icon.
//
// The window and the standing pictures draw their translucent, masked
// pictures only while something changes (opening, fading, shaking, or the
// RedrawFlags bits that any part changing the scene behind them sets: 0x1
// and 0x2 for the window, 0x1, 0x2 and 0x4 for standing pictures) and
// otherwise blit an opaque copy of the finished screen area.
//
// Pictures, animations and masks that cannot be loaded draw nothing.
#pragma once

#include <cstdint>

#include "adv/advgame.h"
#include "adv/image.h"

// The translucent frame behind the text (layer 4), from the cells of the
// system animation "MessageWindow.ani", animation 0: tick 0 the frame
// (opaque), tick 1 the backdrop (alpha 160), ticks 2 and 3 two more layers
// (alpha 128), drawn in the order 2, 3, 1, 0. The one window registers
// itself in MessageWindowObj at Init and leaves it at Release.
//
// ObjectParams word 1: kind 0 at the bottom, 1 at the top, 2 the backdrop
// only. States: 0 opening, 1 open, 2 closing (then it kills itself), 3
// hiding, 4 hidden. counter is the horizontal scale, scaleY the vertical,
// both out of total (78); opening takes 12 frames.
class MessageWindow : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw() override;
    void Close() override;
    void Show() override;
    void Hide() override;

    int32_t centreX = 316, centreY = 390;
    int32_t scaleY = 0;
    Image* cache = nullptr;
    bool cacheValid = false;

private:
    void DrawCells(int32_t cx, int32_t cy);
    void DrawCellsScaled(int32_t cx, int32_t cy);
};

// A line under one line of the message text (layer 5), in the ninth user
// interface colour with a black shadow one pixel right and down. It grows
// in six frames from 8 pixels below y up to y. ObjectParams word 3: y.
// States: 0 growing, 1 shown, 2 closing (then it kills itself), 3 hiding,
// 4 hidden.
class MessageRuleLine : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Update() override;
    void Draw() override;
    void Close() override;
    void Show() override;
    void Hide() override;

    int32_t right = 584;
};

// A standing picture (layer 3) in slot 0 (centre), 1 (160 pixels left) or
// 2 (160 pixels right): the first cell of the StandInfo record's animation
// standing at the bottom centre of the screen, with the record's overlay,
// drawn through the record's ".fil" mask, all from StandArchive, tinted by
// the background's colour effect and brightness. An overlay placed so far
// off the figure that the two would not fit one picture is left out (a debug
// line).
//
// ObjectParams words: 1 slot, 8 StandInfo record, 9 fade-in frames. The
// picture enters StandSlots at Init and leaves it at Kill.
// States: 0 fading in, 1 steady, 2 fading out (then it kills itself), 3
// cross-fading to another expression, 4 drawn unshaded once (then 1).
// kind is the record shown; general[0], general[1] the top left of the
// cross-fade's copy of the old look.
class StandPicture : public StandPictureBase {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw() override;
    void Close() override;
    void Kill() override;

    void FinishTransition() override;
    void SetBrightness(int32_t level) override;
    void DrawPlainNext() override;
    // Cross-fades to record over frames (1 while skipping or with the
    // instant standing-picture option).
    void ChangeTo(int32_t record, int32_t frames) override;
    void SetFadeOutFrames(int32_t frames) override;
    // Composes image from the record.
    void Build();

    Image* cache = nullptr;
    Image* previous = nullptr;
    Image* unshaded = nullptr;
    int32_t slot = 0;
    int32_t effect = 0;
    int32_t brightness = 100;
    int32_t frames = 0;
    int32_t fadeOutFrames = -1;  // the next Close's length; -1 keeps frames
    bool cacheValid = false;
    Rect cacheRect = {0, 0, 0, 0};
    int32_t previousW = 0, previousH = 0;

private:
    void DrawPicture(int32_t dx, int32_t dy, int32_t alpha);
    // Frames 1 while skipping, or with the instant option outside a scene
    // replay; else the given frames.
    static int32_t FadeFrames(int32_t given);
};

// The speaker's face (layer 6): a 64 x 64 picture of the record's face
// name from FaceArchive, centred 64 pixels right and 58 down of the message
// window's top left, with a one-pixel frame in the ninth user-interface
// colour. ObjectParams word 1: the StandInfo record. States: 0 fading in
// (64 a frame), 1 shown, 2 closing (then it kills itself), 3 hiding, 4
// hidden.
class FaceIcon : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw() override;
    void Close() override;
    void Show() override;
    void Hide() override;
};
