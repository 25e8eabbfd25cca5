// The character select of the battle modes (GM_CHRSEL, script command 107):
// a grid of one cell per slot of the character id table laid over the
// picture the scenario shows, on which the player picks one to three
// characters in turn with the keys or the mouse. Commands 108 and 109 read
// the picks back (slot and character id) once the screen has closed;
// command 110 fills the three state lists that kind 3 shows.
//
// Kinds (the first start argument):
//   0, 1  a cell is open when its battle record entry is selectable;
//   2     the first pick as kind 1, later picks (partners) from the entries
//         that allow a partner; a character already picked is shown taken
//         unless the record lets it be picked again; the record's partner
//         slots say how many partners may follow;
//   3     state list p gives the cell states of pick p.
// From the second pick on, kinds 2 and 3 show an extra cell that stands for
// no character: confirming it ends the selection without a further pick.
//
// The object keeps its picks between uses: each pick's cursor starts where
// it was left the last time. Only Reset (at start-up) clears them.
//
// The frame rule is the battle modes' own (modes/modeframe.h) with one
// difference: the screen still counts and draws the frame in which it
// leaves (DrawsLeavingFrame).
#pragma once

#include <cstdint>

#include "engine/task.h"
#include "modes/charids.h"
#include "modes/menusprite.h"
#include "modes/modeframe.h"

class SoundBuffer;

inline constexpr int32_t CHRSEL_EXTRA = CHR_SLOT_COUNT;  // the extra cell's slot (40)
inline constexpr int32_t CHRSEL_CELLS = CHR_SLOT_COUNT + 1;
inline constexpr int32_t CHRSEL_MAX_PICKS = 3;
inline constexpr int32_t CHRSEL_LISTS = 3;
inline constexpr int32_t CHRSEL_KINDS = 4;
inline constexpr int32_t CHRSEL_STATS = 5;   // the numbers shown for the cursor's character
inline constexpr int32_t CHRSEL_SOUNDS = 5;  // Menu, Cursor, Select, Cancel, Fail
inline constexpr const char* CHRSEL_SPRITE_FILE = "Bmp\\BatParts\\ChrSel.spr";

// The states of the select (the handler table's order).
enum ChrSelState : int32_t {
    CHRSEL_OPEN,
    CHRSEL_WAIT_OPEN,
    CHRSEL_INPUT,
    CHRSEL_CONFIRM,
    CHRSEL_CANCEL,
    CHRSEL_CLOSE,
    CHRSEL_WAIT_CLOSE,
    CHRSEL_RELEASE,
    CHRSEL_STATE_COUNT,
};

enum ChrSelSound : int32_t {
    CHRSEL_SE_MENU,  // loaded with the others, never played here
    CHRSEL_SE_CURSOR,
    CHRSEL_SE_SELECT,
    CHRSEL_SE_CANCEL,
    CHRSEL_SE_FAIL,
};

// One cell: its picture and the overlay over it, and the character id of its
// slot (-1 for the extra cell). The main task's mouse region (level 4) holds
// the slot in value1 and the selectable flag in value2.
struct ChrSelCell {
    TaskRef main;
    TaskRef overlay;
    int32_t id = -1;
};

class ChrSelMode : public BattleModeObject {
public:
    ChrSelMode() : BattleModeObject(GM_CHRSEL, MODEFRAME_SCREEN) {}

    // The slot 0..39 of the character id table that holds id, searched from
    // slot 0 upward; -1 when no slot holds it (modes/charids.h).
    static int32_t FindCharacter(int32_t id);

    // Start-up: every pick's slot and id -1, the three state lists 0.
    void Reset();
    // Script command 107. Columns are held to 1..40 and picks to 1..3; a kind
    // outside 0..3 (a debug line) opens nothing and leaves in the first
    // frame with no pick made.
    void Start(int32_t kind, int32_t picks, int32_t x, int32_t y, int32_t columns);
    // Script command 110: value of the character id's slot in state list
    // 0..2, or of every slot for a negative id. A bad list or an id not in
    // the table: the box "不正な数値 %d" and nothing changes.
    void SetCharacterState(int32_t list, int32_t id, int32_t value);
    // Pick i's slot (list 0) or character id (list 1); -1 when i is not
    // below the number of picks made.
    int32_t Result(int32_t list, int32_t i) const;
    // The state of a cell for pick `pick` in `kind`: -1 (the extra cell),
    // 0 closed, 1 open, 2 open but taken by an earlier pick; for kind 3
    // whatever the scenario put in the state list.
    int32_t GetCellState(int32_t kind, int32_t pick, int32_t slot) const;
    // Puts the current pick's cursor on a cell: its marker moves there in
    // `frames` frames and the character's numbers come up. Nothing when the
    // cell is not shown, or when skipIfSame is set and the cursor is there.
    void MoveCursor(int32_t cell, int32_t frames, int32_t skipIfSame);

    // The object as the program starts it, for tests: whatever the last run
    // left (tasks, sounds, the sprite file) released, every field cleared,
    // then Reset.
    void ResetForTest();

    // The arguments of the start and what follows from them.
    int32_t kind = 0;
    int32_t picks = 1;
    int32_t gridX = 0, gridY = 0;
    int32_t columns = 8;
    int32_t rows = 5;
    int32_t gridSize = 40;
    // The picks confirmed so far, which is also the index of the pick in
    // progress; each pick's slot and character id (-1 none).
    int32_t pick = 0;
    int32_t chosenSlot[CHRSEL_MAX_PICKS] = {-1, -1, -1};
    int32_t chosenId[CHRSEL_MAX_PICKS] = {-1, -1, -1};
    // The slot the cursor came from last: leaving the extra cell up or
    // down goes back to its column.
    int32_t lastSlot = 0;
    int32_t stateLists[CHRSEL_LISTS][CHR_SLOT_COUNT] = {};

    SoundBuffer* sounds[CHRSEL_SOUNDS] = {};
    int32_t sprFile = -1;
    MenuSprite title;
    MenuSprite markers[CHRSEL_MAX_PICKS];
    MenuSprite labels[CHRSEL_STATS];
    MenuSprite plates[CHRSEL_STATS];
    MenuSprite numbers[CHRSEL_STATS];
    ChrSelCell cells[CHRSEL_CELLS];

protected:
    // The frame in which it leaves is counted and drawn too.
    bool DrawsLeavingFrame() const override { return true; }
    int RunState() override;
};

extern ChrSelMode ChrSel;

// The select's start-up: Reset, and the scenario's commands 107 to 110
// pointed at the select (battle/scenario.h SCR_Modes).
void ChrSel_Install();
