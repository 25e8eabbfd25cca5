// The shape every battle mode shares: a table of state handlers, run by one
// frame rule, and the frame function of the mode's kind.
//
// A handler returns 0 (done for this frame: the frame is counted and drawn),
// 1 (the state has changed: the new state's handler runs at once, in the
// same frame) or 2 (leave the mode: the frame returns 2 at once, nothing is
// counted or drawn unless the mode draws its leaving frame, and the shell
// resumes the script and goes back to the adventure). More than MODE_MAX_PASSES results of 1 in one
// frame are a fault of the mode's states: a debug line, and the frame ends there as a result of 0
// would end it.
//
// Each state change is traced as "mode M state S" (M the game mode).
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>

#include "platform/io/gamestate.h"

inline constexpr int32_t MODE_MAX_PASSES = 64;

// What a frame of the mode advances: a fighting mode runs the battle frame
// while the screen capture holds no picture (and the task frame while it
// holds one, so that a result shown over a frozen copy of the battle keeps
// every battle object still); a screen mode always runs the task frame.
enum ModeFrameKind : int32_t {
    MODEFRAME_FIGHTING,
    MODEFRAME_SCREEN,
};

// The two frame functions the modes run: App_RunBattleFrame and
// App_RunTaskFrame, unless a test puts its own in.
struct ModeFrameRunners {
    void (*battle)();
    void (*tasks)();
};
extern ModeFrameRunners Mode_Runners;

class BattleModeObject : public ModeObject {
public:
    BattleModeObject(int32_t mode, ModeFrameKind kind) : ModeObject(mode), kind_(kind) {}

    // The frame rule (above).
    int Frame() override;

    // A step counter inside one state (0 when a state is entered), in the
    // modes that use one.
    uint32_t subState = 0;

protected:
    // The handler of the current state (the mode's table at `state`).
    virtual int RunState() = 0;
    // The kind of this frame; a mode that chooses it by state overrides it.
    virtual ModeFrameKind FrameKind() const { return kind_; }
    // A mode whose last changes must be seen counts the frame in which it
    // leaves too and runs the task frame in it.
    virtual bool DrawsLeavingFrame() const { return false; }
    // The last step of a mode's start: the game mode becomes this one, at
    // state 0, from the next frame on.
    void Begin();
    // Traces "mode M state S" for the current state.
    void TraceState() const;

private:
    ModeFrameKind kind_;
};

// The handler of the mode's state from its table, which lists the states in
// the order of their numbers; a state outside the table is a fault of the
// mode's own code.
template <class M, size_t N>
int Mode_RunHandler(M* mode, int (*const (&table)[N])(M*)) {
    assert(mode->state >= 0 && size_t(mode->state) < N);
    return table[mode->state](mode);
}
