// The game-over screen that script command 3 shows: the controlling
// GameOver (the scene reset, the battle torn down, the game-over picture by
// a mosaic, the game-over music, the "game over" sign zoomed in) and its
// menu of up to four GameOverMenu items (layer 6):
//   0 retry                        loads save slot 109 (file 110)
//   1 retry from the earlier point loads slot 110 (file 111); offered only
//                                  when "Save\Save111.dat" opens when the
//                                  menu is built
//   2 load                         hides the screen under the load slot list;
//                                  cancelling the list shows it again
//   3 title                        runs "System.bin" from label 1
// A retry item tests its file when it is chosen: a missing or unusable file
// is refused as an empty slot and the menu stays.
//
// Trace: "gameover" when the screen starts, "gameover choice N" when item N
// is chosen (also for a refused retry).
#pragma once

#include <cstdint>

#include "adv/screenobject.h"

class AniFile;
class GameOverMenu;

inline constexpr int32_t GAMEOVER_ITEMS = 4;

enum GameOverState : int32_t {
    GAMEOVER_START = 0,    // the battle goes, the picture comes up
    GAMEOVER_MUSIC = 1,    // the music starts after the mosaic
    GAMEOVER_SIGN = 2,     // the sign zooms in
    GAMEOVER_WAIT = 3,     // until item 0 has faded in
    GAMEOVER_MENU = 4,     // the menu takes input
    GAMEOVER_CLOSING = 5,  // fading out, then the choice is carried out
    GAMEOVER_HIDING = 6,
    GAMEOVER_HIDDEN = 7,  // the load slot list is open
    GAMEOVER_SHOWING = 8,
};

class GameOver : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw() override;
    void Close() override;
    void Show() override;
    void Hide() override;
    void Kill() override;

    GameOverMenu* items[GAMEOVER_ITEMS] = {};
    GameOverMenu* selected = nullptr;
    AniFile* signAni = nullptr;  // "GameOver.ani" (cache)
    int32_t choice = -1;

private:
    void BuildMenu();
    void MenuInput();
    void Select(GameOverMenu* item);
    void Decide();
    int32_t SelectedIndex() const;
    void Forget();
};

// One item, index, x and y from ObjectParams words 1, 2 and 3: its label
// (animation 0, tick index of "GameOverMenu.ani") and, while selected, the
// highlight bar and its glow (animation 1, ticks 0 and 1). The base
// animation words name the bar, so that the base pixel test is the bar's.
class GameOverMenu : public ScreenObject {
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

    int32_t index = 0;
    int32_t selectedFlag = 0;
    int32_t glow = 0;      // 0 to 160
    int32_t glowStep = 4;  // +4 or -4
};

// The item's idle state, which the screen waits for.
inline constexpr int32_t GAMEOVER_ITEM_IDLE = 1;
