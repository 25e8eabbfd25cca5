// The adventure's own mouse cursor, and the glowing buttons of the menus
// and bars.
//
// MouseCursor (layer 0, kept by the AdventureGame) draws a cell of
// "Mouse.ani": animation 0 at the tick of its kind (0 TYPE1, 1 TYPE2; 2 is
// the window system's cursor, which the object then shows instead). It
// fades in over 8 frames while it is shown (commands 8 and 9) and the
// player uses the mouse (AdventureGame::cursorVisible), and out over 8
// frames otherwise. While the pointer is outside the active window the
// system cursor is shown instead. The system cursor is a counter in the host
// (Host_ShowCursor): every show this object makes is paired with one hide,
// at the latest when it is released.
//
// AniButton draws only an additive glow of its cell over what its owner
// drew: it rises to 192 over 6 frames while the button is highlighted
// (PointerEnter), then pulses down to 64 and back in steps of 4, and falls
// by 32 a frame once it is left. Its position follows the object it belongs
// to. Buttons of kind 33 to 62 (the config items, which scroll inside the
// message area) are clipped to y 24 to 423 when drawn and when hit.
#pragma once

#include <cstdint>

#include "adv/screenobject.h"

class MouseCursor : public ScreenObject {
public:
    // Layer 0, hidden, "Mouse.ani" from the adventure archive (keyed); the
    // adventure's mouse idle count starts again.
    void Init(const ObjectParams* params) override;
    // The animation back to its cache; a system cursor it still shows is
    // hidden again.
    void Release() override;
    void Update() override;
    void Draw() override;
    void Show() override { shown = 1; }
    void Hide() override { shown = 0; }
    // The cursor type 0 to 2 (other values are brought into that range).
    void SetKind(int32_t k) override;

    int32_t shown = 0;
    // This object has made the system cursor visible.
    int32_t systemCursor = 0;

private:
    void ShowSystemCursor();
    void HideSystemCursor();
};

// ObjectParams words: 0 layer, 1 kind (the button id), 2 and 3 x and y, 8
// animation, 9 tick, 11 the owner's value (kept for it), 23 the name of the
// button's animation set in the adventure archive, 27 the object the button
// belongs to (or null).
class AniButton : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;  // only in state 0
    void Draw() override;
    void PointerEnter() override;
    void PointerLeave() override;
    bool HitTestPixel(int32_t px, int32_t py) override;
    // The position at creation moved as the parent has moved since.
    int32_t GetX() override;
    int32_t GetY() override;

    // The config items, clipped to the message area.
    bool IsConfigItem() const { return kind >= 33 && kind <= 62; }

    // The marks of a config item, drawn into the picture of the object the
    // button belongs to (its image: the config panel) at the button's place
    // in it, so that they stay there between openings. A choice item's cell
    // (its animation and tick) bright (a copy) when on, darkened (level 160)
    // when off; a switch's check cell of "CheckButton.ani" (tick 1 on, 0
    // off) at its place + (12, 4), a copy. Nothing without that picture.
    void DrawRadioMark(bool on);
    void DrawCheckMark(bool on);

    int32_t ownerValue = 0;
    int32_t pulse = 0;      // 0 to 128
    int32_t pulseStep = 4;  // +4 or -4
    int32_t parentX = 0, parentY = 0;
    int32_t highlight = 0;
};
