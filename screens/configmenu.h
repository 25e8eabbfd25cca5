// The config menu and its volume sliders.
//
// ConfigMenu is the tall settings panel "ConfigMenu.bmp" (a black 616 x 400
// picture when it is missing) that scrolls in the 616 x 400 view under the
// caption line, at y 24 - configScroll (the scroll taken within 0 .. panel
// height - 400, as a damaged settings file may hold any value). It is made
// hidden by the adventure's start-up and kept. CreateItems opens it: an
// AniButton per item 33 to 59 ("ConfigMenuButton.ani", animation 0, tick =
// the item's cell) and a ConfigSlider per item 60 to 62, each in its UiSlots
// entry, at the item's panel place moved with the panel. The panel slides
// right from x -48 by 6 a frame while it fades in (at once with
// InstantMenus); open, it is drawn once (alpha 240, then the six key labels)
// and the view keeps a copy of that until the next ApplyScroll. Close slides
// it out; its buttons go at once, its sliders when the panel is hidden.
//
// The marks of the items are drawn into the panel picture itself, so they
// stay between openings: at start-up a choice item whose setting does not
// hold its value is darkened, a switch that is on gets its check cell; the
// input handlers redraw them as they change settings. The screen-mode pair
// follows the display's real mode at start-up and at each opening.
//
// Key labels (rows 0 to 2 the keyboard keys of A, B and C, 3 to 5 their pad
// buttons) are 120 x 24 pictures with masks at panel places (320, 68 + 36
// row) and (320, 204 + 36 (row - 3)): the key's name (empty for a code
// without one, also 256 and above) or "BUTTON%d" after the lowest set bit of
// the pad mask (17 for none), centred by its length in bytes and clipped to
// the label.
//
// The trace has "screen open ConfigMenu" at CreateItems and "screen close
// ConfigMenu" at Close.
#pragma once

#include <cstdint>
#include <string>

#include "adv/image.h"
#include "adv/screenclasses.h"

class ConfigMenu : public ConfigMenuBase {
public:
    static constexpr int32_t kLabels = 6;

    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw() override;
    void Close() override;

    void CreateItems() override;
    void ApplyScroll() override;
    void UpdateKeyLabel(int32_t row) override;
    int32_t PanelHeight() const override;

    // The text of a key label as it was last built (Shift-JIS).
    const std::string& LabelText(int32_t row) const { return labelText[row]; }

    Image* panel = nullptr;  // the base image field names it too
    bool panelCached = false;
    Image* view = nullptr;  // 616 x 400
    Image* labels[kLabels] = {};
    std::string labelText[kLabels];
    int32_t composed = 0;
};

// ObjectParams words: 0 layer, 1 id (the kind word), 2 and 3 x and y, 4 the
// track width, 8 the value, 9 the maximum, 27 the panel it belongs to.
class ConfigSlider : public ConfigSliderBase {
public:
    void Init(const ObjectParams* params) override;
    void Update() override;
    void Draw() override;
    void Close() override { state = 1; }
    void PointerEnter() override;
    void PointerLeave() override;
    // Inside [L - 6, L + width + 6) x [T - 12, T + 12) and, for the config
    // items, within the view (y 24 to 423), else within the screen.
    bool HitTestPixel(int32_t px, int32_t py) override;
    // The parent's place moved by the offset kept at creation (its y 12
    // above the knob line).
    int32_t GetX() override;
    int32_t GetY() override;

    void SetValue(int32_t v) override;
    void SetValueFromX(int32_t px) override;
    int32_t GetValue() const override { return value; }

    // The track's left end and the knob line on the screen now.
    int32_t TrackLeft();
    int32_t KnobLine();

    int32_t width = 0, value = 0, maximum = 128;
    int32_t parentX = 0, parentY = 0;
    int32_t highlight = 0, glow = 0, pulse = 0, pulseStep = 4;
};
