/*
 * Passes the battle's line effects on to the hooks in FxLines, and does nothing for a hook that is
 * null.
 */
#include "battle/fxlines.h"

FxLineHooks FxLines;

void Fx_SetSpeedLines(int32_t frames, int32_t start, int32_t angle, int32_t end, int32_t duration,
                      int32_t step) {
    if (!FxLines.speedLines)
        return;
    // The six pairs stand in the order that the speedLines hook expects.
    const FxLinePair pairs[6] = {{start, 0},    {angle, angle}, {end, 0},
                                 {duration, 0}, {step, 0},      {96, 0}};
    FxLines.speedLines(frames, pairs);
}

void Fx_SetFocusLines(int32_t frames, int32_t x, int32_t y, const FxLinePair (&pairs)[5]) {
    if (FxLines.focusLines)
        FxLines.focusLines(frames, x, y, pairs);
}

void Fx_LinesOff() {
    // Zeroed pairs over 0 frames take effect at once.
    const FxLinePair off6[6] = {};
    const FxLinePair off5[5] = {};
    if (FxLines.speedLines)
        FxLines.speedLines(0, off6);
    if (FxLines.focusLines)
        FxLines.focusLines(0, 0, 0, off5);
}
