// Short texts for the player: the help balloon over a system button, the
// notice bar at the bottom left and the confirm box the script shows. Each
// holds its text as a TextObject that it closes together with itself.
#pragma once

#include <cstdint>

#include "adv/advgame.h"

class TextObject;

// A one-line help balloon near the pointer (layer 6), one at a time in
// CurrentHint. ObjectParams words: 1 kind (-1 for a hint), 2 and 3 the
// anchor x and y (kept in x and y), 23 the text (at most 127 bytes are
// kept, cut at a character boundary). The balloon is 6 pixels per byte plus
// 16 wide and 24 high, kept within 8 to 632 and 8 to 472. States: 0
// opening, 1 open (the glow fades), 2 closing (then it kills itself);
// counter runs 0 to 21.
class HintBalloon : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw() override;
    void Close() override;

    TextObject* label = nullptr;
    char text[128] = {};
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t centreX = 0, centreY = 0, width = 0, height = 0;
    int32_t glow = 0;
};

// The bar at the bottom left that reports what the system did or refused
// (layer 6), registered in CurrentNotice from Init until Close or Kill.
// ObjectParams words: 8 the text colour, 23 the text. It is (bytes + 1) x 6
// pixels wide; it opens, stays 128 frames with a pulse of 64 frames and
// closes. While a modal menu (SystemState 0x80000), a battle or the
// character selection (ScriptWaitState 0x2200000) is up it shows no label
// and kills itself. States: 0 opening, 1 shown, 2 closing.
class NoticeLine : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw() override;
    void Close() override;
    void Kill() override;

    TextObject* label = nullptr;
    int32_t width = 0;
    int32_t height = 24;
};

// "MessageBox.bmp" of the adventure archive with a centred text (layer 7)
// that the script shows (command 20) until the player clicks it away. The
// picture stands centred on (320, 224) with a shadow 8 pixels right and
// down; it opens from a flat line one and a half times its width.
// ObjectParams word 23: the text. A missing picture draws nothing; the box
// still waits for the click. States: 0 opening, 1 open, 2 closing.
class ConfirmBox : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw() override;
    void Close() override;

    Image* shadowImage = nullptr;
    ImagePart* shadowPart = nullptr;
    TextObject* label = nullptr;
};
