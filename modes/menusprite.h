// The widget holders with which the result screens of the battle modes
// animate their rows: one task showing a sprite (a caption, a label, a
// digit, a rank letter), or a row's plate with its growing bar.
//
// Every widget task is made in category 5 from the sprite file of the
// screen that shows it (its slot given by the caller), drawn at its
// position; the bar is the bitmap "Bmp\RankResult\Mochette\Result02.bmp"
// through a source rectangle whose width grows. A holder keeps a handle of
// its task, so that a task deleted by others (or its record taken for a new
// task) is seen as gone: the slide-outs skip it.
#pragma once

#include <cstdint>

#include "engine/task.h"

inline constexpr int32_t MENU_WIDGET_CATEGORY = 5;
inline constexpr int32_t MENU_BAR_MAX = 192;
inline constexpr int32_t MENU_BAR_SE = 281;

// The screen a widget belongs to, where their widgets differ (the bar's
// plate and its rectangle).
enum MenuScreen : int32_t {
    MENUSCREEN_RANKCHECK,
    MENUSCREEN_RANKRESULT,
};

class MenuSprite {
public:
    // The task while it lives, else null.
    Task* Get() const;

    // A row caption: made at x - 64; fades in (mode 64, level 0 to 48 in
    // 15 frames, to 31 in 30, then plain) while it moves to x - 48 in 5
    // frames and to x in 20.
    void SlideInLeft(int32_t file, int32_t x, int32_t y, int32_t frame, int32_t priority);
    // A row label: made at x + 32; the same fade while it moves to x in 30.
    void SlideInRight(int32_t file, int32_t x, int32_t y, int32_t frame, int32_t priority);
    // One digit: fades in and shakes up and down from 512 to 0 (1/256
    // pixel) over 30 frames while it shrinks from 512 to 460 and to 256.
    void PopDigit(int32_t file, int32_t x, int32_t y, int32_t frame, int32_t priority);
    // The rank letter: rank >= 0 stands the larger the higher the rank and
    // keeps swelling and shrinking; below 0 the fail stamp (sound 282).
    void Stamp(int32_t file, int32_t x, int32_t y, int32_t frame, int32_t priority, int32_t rank);

    // While the task lives: its steps cleared, it fades out over 30 frames
    // while it moves 64 left (SlideOutLeft), 32 right (SlideOutRight) or
    // grows to 384 (FadeOutGrow), then it is deleted.
    void SlideOutLeft();
    void SlideOutRight();
    void FadeOutGrow();
    // Deletes the task at once.
    void Delete();

    TaskRef task;
};

class MenuSpritePair {
public:
    Task* Plate() const;
    Task* Bar() const;
    // The bar's width: its source rectangle's (0 without a bar).
    int32_t BarWidth() const;

    // A row's plate, sliding down into place, and its bar of width 0,
    // hidden for 30 frames and then faded in. last: the rank check's last
    // row has a plate of its own.
    void CreateBar(MenuScreen screen, int32_t file, int32_t y, int32_t priority, bool last);
    // Widens the bar by 2 while it is 2 or more short of target, else by 1,
    // with sound 281 whenever the new width is a multiple of 4: 1 once the
    // width has reached target or 192 (a call then widens nothing), else 0.
    int GrowBar(int32_t target);
    // Sets the width at once, with sound 281.
    void SetBar(int32_t width);
    // Each living task fades out over 30 frames while it moves 32 down,
    // then it is deleted.
    void SlideOutDown();
    // Deletes both tasks at once.
    void Delete();

    TaskRef plate;
    TaskRef bar;
};
