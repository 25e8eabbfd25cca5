// The choice of command 14: one plate (SelectMenu) for each non-empty text
// of the saved state's ten choice texts (command 13), stacked 44 pixels
// apart in the middle of the screen (60 pixels higher while the message
// window is up), all as wide as the longest text (9 pixels a byte and 16,
// at least 256). The player picks one with the mouse or the keys; its index
// goes into game variable 35, the plates close and the list goes at once,
// emptying the texts and CurrentChoiceList, which ends the script's wait.
//
// Trace lines: "choice item I TEXT" for each plate when the list is made,
// "choice take I" when the player decides.
//
// The texts are outside input (a saved state): each is read within its 64
// bytes and cut to 63 at a character boundary. A list with no text at all
// has nothing to decide: it writes no result and goes at once, so that the
// script goes on.
#pragma once

#include <cstdint>

#include "adv/image.h"
#include "adv/imagecache.h"
#include "adv/savestate.h"
#include "adv/screenclasses.h"

class SelectMenu;

// States: 0 waiting for the plates to open, 1 taking input (in normal play
// only), 2 hidden with the message group.
class ChoiceList : public ChoiceListBase {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Close() override;  // the plates close, the list goes at once
    void Show() override;
    void Hide() override;
    void PointerLeave() override;  // the selection is dropped
    void Kill() override;          // the texts emptied, CurrentChoiceList cleared
    int32_t MoveCursor(int32_t direction) override;
    bool HasSelection() const override { return selected != nullptr; }

    // The plates by text index (null for an empty text).
    SelectMenu* items[CHOICE_COUNT] = {};
    SelectMenu* selected = nullptr;
    int32_t remembered = 0;

private:
    void Select(SelectMenu* item);
    void DropSelection();
};

// One plate, layer 4. ObjectParams words: 1 index, 2 and 3 its centre, 4
// its width, 23 its text (up to 127 bytes). It waits 4 frames per index (none
// with InstantMenus), slides in from 128 pixels to the left while it grows
// from a line (16 frames), shows its text, pulses white while highlighted,
// and slides out to the right when closed (killed) or hidden (kept).
//
// States: 0 waiting, 1 opening, 2 shown, 3 closing, 4 hiding, 5 hidden.
// The base value and step words are the ramp (0 to 136) and its step.
class SelectMenu : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw() override;
    void Close() override;
    void Show() override;
    void Hide() override;
    void PointerEnter() override;
    void PointerLeave() override;
    void Kill() override;  // the text goes with the plate

    int32_t width = 0;
    int32_t delay = 0;
    int32_t highlight = 0;
    int32_t pulse = 0, pulseStep = 0;
    char text[128] = {};
    // The text object while the plate is shown.
    ScreenObject* label = nullptr;
    // The plate (also the base image, which the hit test reads), its white
    // silhouette and its shadow, each width x 32, with parts whose origin is
    // the centre (the shadow's 8 pixels up and left of it).
    Image* plate = nullptr;
    Image* silhouette = nullptr;
    Image* shadow = nullptr;
    ImagePart platePart, silhouettePart, shadowPart;

private:
    void CloseLabel();
    void Build();
};
