// Stepping a value toward a target, a millisecond progress timer and a
// frames-per-second meter. The timer and the meter read Host_TimeMs().
#pragma once

#include <cstdint>

// Moves value toward target by |step|. 2 when value already equals target
// (nothing changes); 1 when the step would pass target (value = target);
// else 0, also when the step lands exactly on target.
int Val_Approach(int32_t* value, int32_t step, int32_t target);

struct ProgressTimer {
    uint32_t running;   // 0 or 1
    uint32_t duration;  // ms
    uint32_t start;     // Host_TimeMs() at Timer_Start
};

void Timer_Start(ProgressTimer* timer, uint32_t durationMs);
// 0 when not running; range when the duration is 0; else
// elapsed x range / duration (taken in 64 bits); with clamp non-zero a
// result of range or more gives range.
int32_t Timer_Progress(const ProgressTimer* timer, int32_t range, int32_t clamp);

// Counts its calls; when more than 1,000 ms have passed since the current
// window began (the first call begins the first), the result becomes
// calls x 1000 / elapsed ms and a new window begins. Between windows the
// last result is returned (0 before the first window ends).
int32_t Fps_Count();
