/*
 * Runs a mode's state handlers until one ends the frame, then counts the frame and calls one of
 * two replaceable frame functions. Begin must come first, since it resets the state the handlers
 * are chosen by.
 */
#include "modes/modeframe.h"

#include <string>

#include "battle/frames.h"
#include "engine/capture.h"
#include "platform/host/host.h"
#include "platform/io/debug.h"

ModeFrameRunners Mode_Runners = {App_RunBattleFrame, App_RunTaskFrame};

int BattleModeObject::Frame() {
    int result = 0;
    for (int32_t pass = 0;; ++pass) {
        // Passes 0 to 64 may run, so 65 handlers fit in one frame before the guard ends it.
        if (pass > MODE_MAX_PASSES) {
            Sys_DebugPrint("mode %d: more than %d state changes in one frame; the frame ends",
                           Mode(), MODE_MAX_PASSES);
            result = 0;
            break;
        }
        const int32_t before = state;
        result = RunState();
        // Compares the state itself, not the result, so a change made by a handler returning 0 or
        // 2 is traced too.
        if (state != before)
            TraceState();
        if (result != 1)
            break;
    }
    if (result == 2) {
        if (DrawsLeavingFrame()) {
            frames++;
            if (Mode_Runners.tasks)
                Mode_Runners.tasks();
        }
        return 2;
    }
    frames++;
    const bool frozen = ScreenCapture.state == 1 && ScreenCapture.GetTask();
    if (FrameKind() == MODEFRAME_FIGHTING && !frozen) {
        if (Mode_Runners.battle)
            Mode_Runners.battle();
    } else if (Mode_Runners.tasks) {
        Mode_Runners.tasks();
    }
    return result;
}

void BattleModeObject::Begin() {
    state = 0;
    subState = 0;
    App_SetGameMode(Mode());
    TraceState();
}

void BattleModeObject::TraceState() const {
    Host_Trace("mode", std::to_string(Mode()) + " state " + std::to_string(state));
}
