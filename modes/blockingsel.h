// The blocking stage select (script command 116, its result by 117): a
// row of 33 category buttons and, below it, the stages of the current
// category with their states, the player's percentage and rank, and the
// reward pictures a rank unlocks. The focus is on the category row or on
// the stage grid; the category, the stage position and the focus survive
// from one use to the next. Confirming an open stage gives its number;
// cancelling from the category row gives -1.
//
// States: BlockingSelState. A screen mode: the task frame runs in every
// frame, the leaving frame included.
#pragma once

#include <cstdint>

#include "engine/task.h"
#include "modes/blockingstages.h"
#include "modes/menusprite.h"
#include "modes/modeframe.h"

class SoundBuffer;

enum BlockingSelState : int32_t {
    BSEL_OPEN,     // the capture darkened, the title, the strip
    BSEL_BUILD,    // the buttons, the cursors, the percentage and the emblem
    BSEL_RANK_UP,  // the emblem changes to the new rank
    BSEL_REWARD,   // a reward picture with its music
    BSEL_INPUT,    // the player chooses
    BSEL_CONFIRM,  // a stage chosen: locked ones refused
    BSEL_CLOSE,    // everything fades and goes
    BSEL_WAIT,     // while the capture fades
    BSEL_END,      // released; leaves
    BSEL_STATES,
};

enum BlockingSelSound : int32_t {
    BSEL_SND_MENU,
    BSEL_SND_CURSOR,
    BSEL_SND_SELECT,
    BSEL_SND_CANCEL,
    BSEL_SND_FAIL,
    BSEL_SOUNDS,
};

// The reward picture of a rank: its number (1..4), the visual flag it sets
// and the music it plays; number 0 for a rank without a picture.
struct BlockingReward {
    int32_t number, visual, track;
};
BlockingReward Blocking_RewardOfRank(int32_t rank);

class BlockingSelMode : public BattleModeObject {
public:
    BlockingSelMode() : BattleModeObject(GM_BLOCKINGSEL, MODEFRAME_SCREEN) {}

    // Start-up: focus on the category row, no stage position, no result.
    void Reset();
    // Script command 116: opens the stage sets of the scenario's system
    // variables, then the menu.
    void Start();
    // Tests: every field as a new object has it.
    void ResetForTest();

    // The menu's moves (see the .cpp): the focus to the row (0) or the
    // grid (1); category c (wrapping) made current (mode 0: not when it is
    // already, 1: always, 2: back from the grid keeping the cells); c
    // hovered; cell k made current (force: also when it already is).
    void SetFocus(int32_t f);
    void SelectCategory(int32_t c, int32_t mode);
    void HoverCategory(int32_t c);
    void SelectStage(int32_t k, int32_t force);

    // The state of the stage at position k of the current category.
    int32_t StageStateAt(int32_t k) const;

    int32_t category = 0;
    int32_t hovered = 0;
    int32_t position = -1;
    int32_t result = -1;
    int32_t focus = 0;
    // The rank being announced (state 2) and the reward's own steps.
    int32_t newRank = 0;
    int32_t sprFile = -1;  // "Bmp\BatParts\BlockingSel.spr"
    SoundBuffer* sounds[BSEL_SOUNDS] = {};
    MenuSprite title, percent, companion, emblem, strip, categoryCursor, stageCursor, reward;
    MenuSprite buttons[BLOCKING_CATEGORY_COUNT];
    MenuSprite cells[BLOCKING_CATEGORY_STAGES_MAX];

protected:
    // The frame in which it leaves is counted and drawn too.
    bool DrawsLeavingFrame() const override { return true; }
    int RunState() override;

private:
    void BuildCells(bool dropIn);
    void DeleteCells();
};

extern BlockingSelMode BlockingSel;
