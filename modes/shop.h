// The shop (GM_SHOP, script command 114): survival's shop points spent on
// 82 items, each bought once: later start rounds for survival, partner
// slots, repeated picks, characters to play and characters to take along
// as partners. An item may need another item first and a survival round
// reached (bestRound, both counted from 0), and costs its price.
//
// A screen mode over a frozen copy of the screen: seven item rows at a
// time with a MenuScrollBar, the shop keeper and his speech balloon. The
// keys move the selection (up / down, scrolling at the edges), left /
// right scroll by a page, the wheel by one; A (or a click on the selected
// row) buys, B (or the right button) asks whether to leave. The battle
// record is saved when the shop closes, also when nothing was bought.
//
// Trace: "shop buy ITEM points P" at each purchase (P the points left);
// the frame rule traces the states.
#pragma once

#include <cstdint>

#include "modes/menuscrollbar.h"
#include "modes/menutask.h"
#include "modes/modeframe.h"

struct BattleRecord;

inline constexpr int32_t SHOP_ITEMS = 82;
inline constexpr int32_t SHOP_ROWS = 7;
inline constexpr int32_t SHOP_TOP_MAX = SHOP_ITEMS - SHOP_ROWS;  // 75
inline constexpr int32_t SHOP_BACKDROPS = 8;
inline constexpr const char* SHOP_SPRITE_FILE = "Bmp\\BatParts\\ShopSel.spr";
inline constexpr const char* SHOP_KEEPER_FILE = "Bmp\\Meka\\Nolwe\\Nolwe_02.spr";
// Items 9 to 41 make a character playable, 42 to 81 a partner.
inline constexpr int32_t SHOP_FIRST_PLAYER = 9;
inline constexpr int32_t SHOP_FIRST_PARTNER = 42;

// One item: its price, the survival round it needs (-1 none) and the item
// that must be bought first (-1 none).
struct ShopItem {
    int32_t price;
    int32_t round;
    int32_t prerequisite;
};
extern const ShopItem ShopItems[SHOP_ITEMS];
// The character id of items 9 to 81 (-1 for 0 to 8).
extern const int32_t ShopItemCharacter[SHOP_ITEMS];

// A row's display status, in the order the row slides through them.
enum ShopStatus : int32_t {
    SHOP_UNPLACED = -1,
    SHOP_TOO_EXPENSIVE = 0,
    SHOP_ROUND_UNMET = 1,
    SHOP_PREREQ_MISSING = 2,
    SHOP_AVAILABLE = 3,
    SHOP_BOUGHT = 4,
};

// An item's requirements against the record: per requirement (0 the
// prerequisite, 1 the round, 2 the price) -1 none, 0 met, 1 unmet (the
// price of a bought item counts as met), how many are unmet, and the
// status a row placed at once shows.
struct ShopItemState {
    int32_t flag[3];
    int32_t unmet;
    int32_t status;
};
ShopItemState Shop_ItemState(const BattleRecord& record, int32_t item);

// The purchase: refused (0, nothing changes) for an item outside 0..81,
// bought or with a requirement unmet; else (1) the item is marked bought,
// its price paid and its effect made: the start round gap of items 0 to 5,
// one partner slot more (at most 2) for items 6 and 7, repeated picks for
// item 8, selectable (9 to 41) or partnerAllowed (42 to 81) in the entry of
// the item's character. A character the id table does not hold (81 to 85)
// changes no entry; the item is still paid and marked.
int Shop_Buy(BattleRecord* record, int32_t item);

// One visible line of the shop.
struct ShopRow {
    TaskRef row;      // the 576 x 56 surface
    TaskRef cursor;   // shown while selected
    TaskRef mark[3];  // per requirement
    TaskRef panel[3];
    int32_t item = -1;
    int32_t status = SHOP_UNPLACED;
    int32_t flag[3] = {-1, -1, -1};
    int32_t unmet = 0;
    int32_t y = 0;
};

// The shop keeper: a sprite of "Nolwe_02.spr", whose animations each hold
// his eight facings (frames f to f + 7); the facing is the low three bits
// of the frame shown. Voices are played through his task's steps.
struct ShopKeeper {
    int32_t anim = 7;  // the animation of the frame shown
    int32_t restY = 460;
    TaskRef task;
    int32_t file = -1;  // the sprite-file slot of "Nolwe_02.spr"

    // Walks in from x -30 to x on the line restY over 32 frames, turning
    // through his standing facings.
    void Enter(int32_t x, int32_t y);
    // Walks off to x -15 over 15 frames spinning, then is deleted.
    void Leave();
    // A purchase: hops 70, 80 and 70 pixels over 40 frames, spinning.
    void Jump();
    // The refusal pose for 30 frames at his facing.
    void Refuse();
    // Clicked: hops 40 and 50 pixels, spinning either way.
    void Poke();
    // The eight facings of anim in turn from the current one (backwards
    // with reverse), framesPerStep frames each; once, or without end.
    void Spin(int32_t anim, int32_t reverse, int32_t framesPerStep, int32_t loop);
    // The facing shown (0 to 7; 0 without a sprite).
    int32_t Facing() const;
    // Hops to each height and back (a height of 0 ends the list) over
    // frames in all, and stands at his facing once landed.
    void Hop(const int32_t* heights, int32_t count, int32_t frames);
};

enum ShopState : int32_t {
    SHOP_OPEN,
    SHOP_LIST_IN,
    SHOP_BROWSE,
    SHOP_LEAVE_QUESTION,
    SHOP_CLOSE,
    SHOP_WAIT,
    SHOP_LEAVE,
    SHOP_STATES,
};

class ShopMode : public BattleModeObject {
public:
    ShopMode() : BattleModeObject(GM_SHOP, MODEFRAME_SCREEN) {}

    // Script command 114: both sprite files and the five sounds loaded, the
    // list at item 0 with the third row selected.
    void Start();
    // The first item shown, clamped to 0..75; rows that stay in view are
    // set up in place, those coming into view slide in. withBar: the bar
    // is told the new top.
    void Scroll(int32_t top, int32_t withBar);
    void SelectRow(int32_t row);
    // A confirm on the selected row: a purchase or a refusal.
    void Purchase();
    void Release();
    // Tests: every task, file and sound released and every field as new.
    void ResetForTest();

    // Row r's status moved one step toward what its flags say, while the
    // row is not moving.
    void UpdateRow(int32_t r);
    void SetupRow(int32_t r, int32_t item, int32_t animate);
    void DeleteRow(int32_t r);
    void SelectLook(int32_t r, bool on);
    void OpenDialog(int32_t kind);
    void CloseDialog();
    void SelectChoice(int32_t choice);
    void DrawPoints();

    int32_t selected = 2;
    int32_t top = 0;
    int32_t sprFile = -1;
    int32_t keeperFile = -1;
    MenuScrollBar bar;
    ShopRow rows[SHOP_ROWS];
    ShopKeeper keeper;
    TaskRef balloon;
    TaskRef choices[2];
    int32_t dialogKind = -1;
    int32_t choice = 1;
    SoundBuffer* sounds[MENU_SOUNDS] = {};
    TaskRef panels[2], points, title, backdrops[SHOP_BACKDROPS];

protected:
    int RunState() override;
};

extern ShopMode Shop;
