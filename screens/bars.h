// The two bars of system buttons that the adventure makes at start-up and
// keeps for the whole run.
//
// SaveBar: a strip 24 pixels wide at the right edge ("SaveBar.bmp"), with
// the buttons 10 (scroll up, at the top), 21 (scroll down) and 22 (pin the
// bar) of "SaveBar.ani". It slides in (x 640 to 616, 4 a frame) when the
// pointer reaches the right edge in play, and stays in while a system menu
// (the slot list, the config menu, the gallery) is up; it is drawn at alpha
// 192 - 8 (x - 616).
//
// SystemBar: a strip at the bottom starting at x 360 ("SystemBar.bmp" with
// its mask "SystemBar-msk.fil"), with the buttons 23 (back to the title), 24
// (quit) and 25 (close the menu) of "SystemBar.ani". Show raises it (y 480
// to 456, 4 a frame), Close lowers it; it is drawn through its mask at alpha
// 256 + (456 - y) 256 / 24.
//
// With InstantMenus both bars jump between their places in one frame. The
// bars draw only themselves; their buttons (AniButtons that follow the bar)
// draw their glow and sit in UiSlots under their ids, where the input
// handling finds them. A missing picture is not drawn; the buttons are made
// all the same.
//
// Trace lines: "screen open NAME" and "screen close NAME" at Init and
// Release (SaveBar, SystemBar).
#pragma once

#include <cstdint>

#include "adv/screenobject.h"

class AniButton;

// state: 0 hidden (going out), 1 shown (coming in).
class SaveBar : public ScreenObject {
public:
    static constexpr int32_t kOut = 640, kIn = 616;

    void Init(const ObjectParams* params) override;
    void Release() override;  // the picture; the buttons go too
    void Update() override;
    void Draw() override;
    // The keyboard's focus came to the bar: held while the system menus are
    // open to play (normal play or auto mode, the bar enabled by command
    // 10) and no chapter screen is up.
    void PointerEnter() override;
    // Not held; hidden unless pinned.
    void PointerLeave() override;

    // The pointer or the keyboard's focus is on one of its buttons.
    int32_t held = 0;
    AniButton* buttons[3] = {};

private:
    void Decide();
};

// state: 0 down, 1 up.
class SystemBar : public ScreenObject {
public:
    static constexpr int32_t kDown = 480, kUp = 456;

    void Init(const ObjectParams* params) override;
    void Release() override;  // the picture; the buttons go too
    void Update() override;
    void Draw() override;
    void Show() override { state = 1; }
    void Close() override { state = 0; }

    AniButton* buttons[3] = {};
};
