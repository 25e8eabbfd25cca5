// The blocking training (script command 118): one stage of the catalogue
// (modes/blockingstages.h) trained against its scripted opponent. Each
// attempt places both characters at the stage's distance and lets the
// opponent play its script once (BlockingMode::MakeCpuInput writes its pad
// for the battle engine's computer opponent); every block of the player's
// actor counts the counter down (AddCounter). Once the attack is over the
// attempt is judged: the counter at 0 clears the stage (the first clear
// adds grade + 1 blocking points to the battle record), else it failed;
// either way the next attempt follows, until the player quits with two
// presses of escape (or the right button) within 80 frames. Leaving saves
// the battle record.
//
// States: BlockingState. The battle frame runs in the fight, success and
// failure states, the task frame in the others (the leaving frame too).
//
// Trace: "blocking stage N attempt A blocks B of C cleared X" when an
// attempt is judged (A from 1, B the blocks made, C the stage's count, X 0
// or 1).
#pragma once

#include <cstdint>

#include "engine/task.h"
#include "modes/menusprite.h"
#include "modes/modeframe.h"

enum BlockingState : int32_t {
    BLOCK_SETUP,    // the map, the opponent, the HUD
    BLOCK_UNUSED,   // on to the attempt at once
    BLOCK_FIGHT,    // until the attack is over
    BLOCK_SUCCESS,  // the stage cleared: the letters, the clear mark
    BLOCK_FAILURE,  // the failure banner
    BLOCK_ATTEMPT,  // an attempt set up
    BLOCK_CLOSE,    // the screen captured and faded, the HUD away
    BLOCK_WAIT,     // while the capture fades
    BLOCK_END,      // released, the record saved
    BLOCK_STATES,
};

// The letters of the success display.
inline constexpr int32_t BLOCKING_LETTERS = 6;
// Frames in which a second escape quits.
inline constexpr int32_t BLOCKING_QUIT_WINDOW = 80;

class BlockingMode : public BattleModeObject {
public:
    BlockingMode();

    // Script command 118: stage 0..306 (extra has no effect). Another stage
    // leaves in the first frame with a debug line, the record untouched.
    void Start(int32_t stage, int32_t extra);
    // Tests: every field as a new object has it.
    void ResetForTest();

    // The battle engine's hooks, in GM_BLOCKING: the opponent's pad of this
    // frame ORed into pad; a block (delta -1) or the attempt's set-up
    // (delta 0) on the counter: counted only when the victim is the
    // player's actor and the attacker is absent or not launched by the
    // player's actor; the counter stays at 0 or above and its digits are
    // redrawn.
    static void MakeCpuInput(uint16_t* pad);
    static void AddCounter(Task* attacker, Task* victim, int32_t delta);

    // The attempt's attack is over: the script's last key long past, the
    // opponent and its companion in ordinary moves, none of their bullets
    // left (but those that follow an actor with a few move numbers).
    bool IsAttackOver() const;
    // The menu: 1 marks quitting for 80 frames, 0 going on.
    void SetChoice(int32_t c);
    // Escape's effect: going on starts the attempt again with quitting
    // marked; quitting closes the mode.
    void Decide();

    int32_t stage = 0;
    int32_t valid = 0;  // the stage lies in the catalogue
    int32_t opponent = 0;
    int32_t counter = 0;
    int32_t choice = 1;  // 0 go on, 1 quit
    int32_t choiceTimer = 0;
    // Attempts begun (from 1) and the blocks counted in the current one.
    int32_t attempt = 0;
    int32_t blocks = 0;
    int32_t sprFile = -1;  // "Bmp\BatParts\Blocking.spr"
    TaskRef player, enemy;
    MenuSprite banner, letters[BLOCKING_LETTERS], clearMark, digits[2], panel;
    MenuSprite menuFrame, menuItems[2], cursor, emblem;

protected:
    // The frame in which it leaves is counted and drawn too.
    bool DrawsLeavingFrame() const override { return true; }
    int RunState() override;
    ModeFrameKind FrameKind() const override;

private:
    void DrawCounter(bool pop);
};

extern BlockingMode Blocking;
