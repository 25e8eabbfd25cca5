// The title screen that script command 0 shows: the controlling Title and
// the objects it makes, the background (layer 2), the four logo layers and
// the three menu items (layer 6).
//
// The menu offers start, config and exit, in that order. Start fades to
// black and lets the script run on after command 0; config hides the title
// and opens the config menu over it, and the adventure shows the title again
// (Title::Show) when that menu closes; exit shows the farewell plate, fades
// out and leaves the program (SystemState 0x2000000). Button C opens the
// gallery's picture page (the extra mode) the same way as config; once the
// gallery has gone after its closing fade the title shows itself again and
// starts its music anew (the gallery faded the music out). When a scene was
// chosen there the title stays, waiting, while the adventure replays the
// scene (AdventureGame::StartSceneReplay); its background then only fills
// the screen black, and the scene reset at the replay's end kills it.
//
// Every object counts its animations in the slowing-slide words value, step
// and total (total = step + (step - 1) + ... + 1). Missing pictures and
// animations draw nothing; the timing is the same with or without them.
//
// Trace: "screen open Title" and "screen close Title"; "menu title select N"
// whenever item N (0 start, 1 config, 2 exit) becomes the selected one,
// "menu title decide N" when it is chosen, "menu title extra" for the
// gallery.
#pragma once

#include <cstdint>

#include "adv/image.h"
#include "adv/screenobject.h"

class AniFile;
class SoundBuffer;
class TitleBackground;
class TitleLogo;
class TitleMenu;

inline constexpr int32_t TITLE_MENU_COUNT = 3;
inline constexpr int32_t TITLE_LOGO_COUNT = 4;

// States of the Title.
enum TitleState : int32_t {
    TITLE_APPEARING = 0,
    TITLE_MENU = 1,        // the menu takes input
    TITLE_CONFIG = 2,      // the config menu is open over it
    TITLE_RETURNING = 3,   // shown again, the menu slides in
    TITLE_STARTING = 4,    // the fade of a new game runs
    TITLE_QUITTING = 5,    // the fade of the program's end runs
    TITLE_OPEN_EXTRA = 6,  // the gallery opens once no transition runs
    TITLE_EXTRA = 7,       // the gallery is open, or a scene of it replayed
};

// The controller (layer 6; draws nothing). Init clears the game state and
// makes the logos, the menu items and the background.
class Title : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    // The fade to black of leaving the title; every child closes.
    void Close() override;
    // SystemState 0x100000, every child shows again, state 3; the scene
    // fill is turned off (the gallery turns it on).
    void Show() override;
    void Hide() override;
    // Kills the children still held, then itself.
    void Kill() override;

    // The selected item, -1 none.
    int32_t Selected() const { return selected; }

    TitleMenu* menu[TITLE_MENU_COUNT] = {};
    TitleLogo* logos[TITLE_LOGO_COUNT] = {};
    TitleBackground* background = nullptr;
    int32_t selected = -1;

private:
    void MenuInput();
    void Select(int32_t index);
    void Decide();
    void ForgetChildren();
};

// The full-screen picture (layer 2): the weapon picture under the title
// picture that slides in over 32 frames, the notice and version plates; it
// starts the title music and sound.
class TitleBackground : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw() override;
    void Close() override;
    void Show() override;
    void Hide() override;

    Image* weapon = nullptr;       // "TitleWeapon.bmp" (cache)
    Image* picture = nullptr;      // "TitleBG.bmp" with "TitleBG-msk.fil" (cache)
    Image* notice = nullptr;       // "TitleCopyright.bmp" (cache)
    Image* version = nullptr;      // "TitleVersion.bmp" (cache)
    Image* blank = nullptr;        // 640 x 480 black, owned
    SoundBuffer* sound = nullptr;  // "Title02.wav" (sound cache)
};

// One layer of the logo (layer 6), index 0 to 3 from ObjectParams word 1:
// "TitleLogo%02d.bmp" numbered 4 - index with its mask, drawn at (80, 0).
// It flies in, then shines every 512 frames (the shine drawn into the
// logo picture, so that the mask clips it; the clean copy restores it).
class TitleLogo : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw() override;
    void Close() override;
    void Show() override;
    void Hide() override;

    int32_t index = 0;
    Image* logo = nullptr;     // owned, with its mask
    Image* clean = nullptr;    // the logo's pixels as loaded, owned
    AniFile* ring = nullptr;   // "TitleLogoRing.ani" (cache)
    int32_t frameCounter = 0;  // 0 to 719

private:
    void Restore();
};

// One menu item (layer 6), index 0 to 2 from ObjectParams word 1, at
// (260, 28 x (index + 10)): its label (animation 0, tick index of
// "TitleMenu.ani") with the highlight bar and its glow (animation 1, ticks
// 0 and 1) while selected. Items slide in one after another, 4 frames apart.
class TitleMenu : public ScreenObject {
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
    // The window has the focus and x - 200 < px <= x + 8, y - 12 < py <= y + 12.
    bool HitTestPixel(int32_t px, int32_t py) override;

    int32_t index = 0;
    AniFile* menuAni = nullptr;  // "TitleMenu.ani" (cache)
    int32_t selectedFlag = 0;
    int32_t glow = 0;      // 0 to 160
    int32_t glowStep = 4;  // +4 or -4
};

// The item's idle state, which the title waits for.
inline constexpr int32_t TITLE_MENU_IDLE = 3;
