// The stage select (GM_STAGESEL, script command 112): the list of survival
// rounds 1 to bestRound + 6 from which the player picks the round to start
// from. Rounds already reached preview the enemies of their wave; rounds
// beyond show question marks; markers show the rewards (waiting or won)
// and the bonus rounds (every tenth: still to come or passed). Only rounds
// up to bestRound + 1 - startRoundGap are open, at least round 1.
//
// A screen mode over a frozen copy of the screen, ten rows at a time with
// a MenuScrollBar. Up / down move the cursor (scrolling at the edges),
// left / right scroll by ten, the wheel by one; A (or a click on the
// selected row) picks an open round, a closed one sounds the refusal; B
// (or the right button) cancels. Command 113 reads the choice: the entry
// counted from 0 (the round shown minus 1), -1 when cancelled.
#pragma once

#include <cstdint>

#include "modes/menuscrollbar.h"
#include "modes/menutask.h"
#include "modes/modeframe.h"

inline constexpr int32_t STAGESEL_ROWS = 10;
inline constexpr const char* STAGESEL_SPRITE_FILE = "Bmp\\BatParts\\StageSel.spr";

// The counts the list opens with for a record: entries bestRound + 6,
// selectable ones (bestRound + 6 - startRoundGap - 5, 1 when below 2), the
// rows shown (at most 10), the first entry shown and the cursor's row (the
// latest round in the middle row when it is open, else the last open one).
struct StageSelLayout {
    int32_t entries, selectable, rows, first, cursor;
};
struct BattleRecord;
StageSelLayout StageSel_Layout(const BattleRecord& record);

// What a row shows: its marker (-1 none, else the offset 0 to 3 of the
// marker frames: bonus still to come, bonus passed, reward waiting, reward
// won) and whether it shows question marks in place of its wave.
struct StageSelRowLook {
    int32_t marker;
    int32_t unknown;
};
StageSelRowLook StageSel_RowLook(const BattleRecord& record, int32_t character, int32_t entry);

struct StageSelRow {
    TaskRef row;
    TaskRef label;
    int32_t entry = -1;
};

enum StageSelState : int32_t {
    STAGESEL_OPEN,
    STAGESEL_LIST_IN,
    STAGESEL_BROWSE,
    STAGESEL_CLOSE,
    STAGESEL_WAIT,
    STAGESEL_LEAVE,
    STAGESEL_STATES,
};

class StageSelMode : public BattleModeObject {
public:
    StageSelMode() : BattleModeObject(GM_STAGESEL, MODEFRAME_SCREEN) {}

    // Script command 112.
    void Start();
    // The first entry clamped to 0..entries - rows; the rows set up again
    // when it changed. withBar: the bar is told.
    void Scroll(int32_t first, int32_t withBar);
    void SelectRow(int32_t row);
    void Release();
    // Tests: every task, file and sound released and every field as new.
    void ResetForTest();

    void SetupRow(int32_t r, int32_t entry, int32_t x);
    void DeleteRow(int32_t r);
    void SelectLook(int32_t r, bool on);
    bool Open(int32_t entry) const { return entry < selectableCount; }

    int32_t result = -1;
    int32_t visibleRows = 0;
    MenuScrollBar bar;
    SoundBuffer* sounds[MENU_SOUNDS] = {};
    TaskRef title;
    int32_t sprFile = -1;
    int32_t cursor = 0;
    int32_t first = 0;
    int32_t entryCount = 0;
    int32_t selectableCount = 0;
    StageSelRow rows[STAGESEL_ROWS];

protected:
    int RunState() override;
};

extern StageSelMode StageSel;
