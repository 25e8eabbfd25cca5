// The two menus of the Hell mode, both drawn over the running battle scene.
//
// The Hell menu (GM_HELLMENU, script command 126 with a resume argument):
// three pages, the stage kinds, the levels of the hovered kind and the seven
// Hell characters (modes/hellrecord.h), chosen with the pointer or the keys.
// It reads "Save\Hell.dat" at its start to show the progress, to open the
// levels, row 6 (kind 6, by reward B) and row 7 (the reward picture, by
// reward A). A confirmed character sets GameVars 35 = 0, 197 = kind,
// 198 = level, 199 = the character id; leaving sets 35 = 1 and 197 to 199
// = -1. After a Hell battle (resume non-zero) it opens on the last stage
// played and announces a reward newly earned, once: the reward's word in
// the file is set and the file saved ("hell reward A|B" traced).
//
// The Hell select (GM_HELLSELECT, script command 130): one of two entries,
// then one of five. A confirm on the second page sets GameVars 35 = 1 and
// 197, 198 from two small tables; a cancel on the first page sets 35 = 0.
#pragma once

#include <cstdint>

#include "engine/task.h"
#include "modes/hellrecord.h"
#include "modes/modeframe.h"

class SoundBuffer;

inline constexpr const char* HELLMENU_SPRITE_FILE = "Bmp\\BatParts\\HellMenu\\HellMenu.spr";
inline constexpr const char* HELLSELECT_SPRITE_FILE = "Bmp\\BatParts\\HellMenu\\SelectMode.spr";
inline constexpr const char* HELL_CLEAR_PICTURE = "Bmp\\HELL_CLEAR.bmp";

// The scenario variables the two menus answer in.
inline constexpr int32_t HELL_VAR_RESULT = 35;
inline constexpr int32_t HELL_VAR_KIND = 197;
inline constexpr int32_t HELL_VAR_LEVEL = 198;
inline constexpr int32_t HELL_VAR_CHARACTER = 199;

// Menu, Cursor, Select, Cancel and Fail (the last never played).
inline constexpr int32_t HELL_MENU_SOUNDS = 5;
enum HellMenuSound : int32_t {
    HELLSE_MENU,
    HELLSE_CURSOR,
    HELLSE_SELECT,
    HELLSE_CANCEL,
    HELLSE_FAIL,
};

// One picture of a menu: its task, its group (-1 none; the mouse region
// carries it) and whether it is shown.
struct HellMenuItem {
    TaskRef task;
    int32_t group = -1;
    int32_t shown = 0;
};

// ---------------------------------------------------------------------------
// The Hell menu.

enum HellMenuPage : int32_t {
    HELLMENU_KINDS,
    HELLMENU_LEVELS,
    HELLMENU_CHARACTERS,
};
// Rows 0 to 6 are the kinds; row 7 opens the reward picture, row 8 leaves.
inline constexpr int32_t HELLMENU_ROWS = 9;
inline constexpr int32_t HELLMENU_ROW_PICTURE = 7;
inline constexpr int32_t HELLMENU_ROW_LEAVE = 8;

enum HellMenuState : int32_t {
    HELLMENU_OPEN,      // the kind page, or the last stage played on a resume
    HELLMENU_INPUT,     // pointer, keys, decision
    HELLMENU_RELEASE,   // everything freed; leaves
    HELLMENU_UNUSED,    // never entered
    HELLMENU_PICTURE,   // the reward picture "Bmp\HELL_CLEAR.bmp"
    HELLMENU_ANNOUNCE,  // a reward announced
    HELLMENU_STATES,
};

// The reward being announced.
enum HellReward : int32_t {
    HELLREWARD_NONE,
    HELLREWARD_A,
    HELLREWARD_B,
};

class HellMenuMode : public BattleModeObject {
public:
    HellMenuMode() : BattleModeObject(GM_HELLMENU, MODEFRAME_FIGHTING) {}

    // Script command 126: the records read, the sprite file and the sounds
    // loaded, nothing chosen, the kind page; resume non-zero opens on the
    // last stage played (NoteBattle) and announces a new reward.
    void Start(int32_t resume);
    // The stage a Hell battle is started with: the resume opens on it. The
    // menu notes its own confirmed choice here too. slot is the Hell
    // character slot (-1 for a character outside the seven: the resume then
    // opens the level page).
    void NoteBattle(int32_t kind, int32_t level, int32_t slot);
    // Tests: whatever the last run left released, every field cleared.
    void ResetForTest();

    // Makes the hovered item of the current page i (-1 none); with effects
    // the pictures follow (and the Cursor sound plays when sound is set).
    void SetHover(int32_t i, int32_t effects, bool sound = true);
    // The percentage of the 196 cleared flags the progress display shows.
    static int32_t ProgressPercent(const HellRecordImage& image);

    int32_t resume = 0;
    int32_t reward = HELLREWARD_NONE;
    int32_t highestLevel = 0;  // the highest open level of the kind shown
    int32_t kind = -1, level = -1, character = -1;
    int32_t previous = -1, hovered = -1;
    int32_t page = HELLMENU_KINDS;
    // The hover the announcement gives back when it closes.
    int32_t announceHover = -1;
    // The stage of the last Hell battle (NoteBattle), kept between uses.
    int32_t lastKind = -1, lastLevel = -1, lastSlot = -1;

    SoundBuffer* sounds[HELL_MENU_SOUNDS] = {};
    int32_t sprFile = -1;
    HellMenuItem info;  // the reward picture or an announcement
    HellMenuItem rows[HELLMENU_ROWS];
    HellMenuItem rowMarks[HELL_KINDS];
    HellMenuItem progress, banner;
    HellMenuItem levels[HELL_LEVELS];
    HellMenuItem levelMarks[HELL_LEVELS];
    HellMenuItem icons[HELL_CHARACTERS];
    HellMenuItem kindCursor, levelCursor;

protected:
    int RunState() override;
};

// ---------------------------------------------------------------------------
// The Hell select.

inline constexpr int32_t HELLSELECT_FIRST_ITEMS = 2;
inline constexpr int32_t HELLSELECT_SECOND_ITEMS = 5;

enum HellSelectState : int32_t {
    HELLSELECT_OPEN,    // page 0 shown, item 0 hovered
    HELLSELECT_FIRST,   // page 0's input
    HELLSELECT_TURN,    // the pages change over
    HELLSELECT_SECOND,  // page 1's input
    HELLSELECT_CLOSE,   // the pages leave; everything freed; leaves
    HELLSELECT_STATES,
};

// What the two choices answer in GameVars 197 and 198.
int32_t HellSelect_FirstValue(int32_t choice);
int32_t HellSelect_SecondValue(int32_t choice);

// An item of the select: its frame number n, its label and its highlight.
struct HellSelectItem {
    int32_t n = 0;
    TaskRef label;
    TaskRef highlight;
};

class HellSelectMode : public BattleModeObject {
public:
    HellSelectMode() : BattleModeObject(GM_HELLSELECT, MODEFRAME_FIGHTING) {}

    // Script command 130.
    void Start();
    void ResetForTest();
    void SetHover(int32_t i, int32_t effects);

    int32_t first = -1, second = -1;
    int32_t hovered = -1, previous = -1;
    int32_t page = 0;
    SoundBuffer* sounds[HELL_MENU_SOUNDS] = {};
    HellSelectItem items[2][HELLSELECT_SECOND_ITEMS];
    int32_t sprFile = -1;

protected:
    int RunState() override;
};

extern HellMenuMode HellMenu;
extern HellSelectMode HellSelect;

// Script commands 126 and 130 pointed at the two menus.
void HellMenu_Install();
