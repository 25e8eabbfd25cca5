// The battle's screen effects of focus and speed lines. The lines
// themselves are screen objects of the adventure (screens/effectlines.h);
// the battle side reaches them through FxLineHooks, which the screens fill
// when the program starts. A null entry does nothing (no lines are drawn).
//
// Each parameter is given as a (from, to) pair with the rule of the lines'
// SetParams: a negative "to" keeps the parameter, otherwise it runs over
// the given frames from "from" (from where it is when "from" is negative)
// to "to".
//
// Main thread only.
#pragma once

#include <cstdint>

struct FxLinePair {
    int32_t from, to;
};

struct FxLineHooks {
    // Speed lines: density, direction, speed, length, half-width,
    // brightness.
    void (*speedLines)(int32_t frames, const FxLinePair (&pairs)[6]) = nullptr;
    // Focus lines: the centre (battle-map pixels), then spawn rate, gap,
    // half-width, brightness, fade.
    void (*focusLines)(int32_t frames, int32_t x, int32_t y,
                       const FxLinePair (&pairs)[5]) = nullptr;
};
extern FxLineHooks FxLines;

// The speed lines of a move step: over frames (the density) the pairs
// (start, 0), (angle, angle), (end, 0), (duration, 0), (step, 0), (96, 0).
void Fx_SetSpeedLines(int32_t frames, int32_t start, int32_t angle, int32_t end, int32_t duration,
                      int32_t step);
// The focus lines over frames, centred on (x, y).
void Fx_SetFocusLines(int32_t frames, int32_t x, int32_t y, const FxLinePair (&pairs)[5]);
// Both kinds of lines off: every parameter 0 at once.
void Fx_LinesOff();
