// Value stepping, the progress timer and the frames-per-second meter.
#include "platform/io/values.h"

#include "platform/host/host.h"

// Steps a value toward a target, turns elapsed time into progress and measures calls per second.
// The stepper and the timer work on state the caller passes in, while the meter keeps its own in
// file-level variables, so all callers of Fps_Count add to one count.
int Val_Approach(int32_t* value, int32_t step, int32_t target) {
    if (*value == target)
        return 2;
    // In 64 bits: a step near the end of the range must not wrap.
    int64_t magnitude = step < 0 ? -(int64_t)step : (int64_t)step;
    int64_t next = *value < target ? (int64_t)*value + magnitude : (int64_t)*value - magnitude;
    // Landing exactly on the target is not passing it: that returns 0, and the next call returns
    // 2. From 8 by 3 toward 10, next is 11, so the value becomes 10 and the result is 1.
    bool passed = *value < target ? next > target : next < target;
    if (passed) {
        *value = target;
        return 1;
    }
    *value = (int32_t)next;
    return 0;
}

void Timer_Start(ProgressTimer* timer, uint32_t durationMs) {
    timer->running = 1;
    timer->duration = durationMs;
    timer->start = Host_TimeMs();
}

int32_t Timer_Progress(const ProgressTimer* timer, int32_t range, int32_t clamp) {
    if (!timer->running)
        return 0;
    if (timer->duration == 0)
        return range;
    // Unsigned subtraction keeps the difference right when the millisecond counter wraps.
    uint32_t elapsed = Host_TimeMs() - timer->start;
    // 500 ms of 2000 with range 100 give 25.
    int64_t result = (int64_t)elapsed * range / (int64_t)timer->duration;
    if (clamp && result >= range)
        return range;
    if (result > INT32_MAX)
        return INT32_MAX;
    if (result < INT32_MIN)
        return INT32_MIN;
    return (int32_t)result;
}

namespace {
uint32_t FpsCalls = 0;
uint32_t FpsWindowStart = 0;
bool FpsStarted = false;
int32_t FpsLast = 0;
}  // namespace

int32_t Fps_Count() {
    uint32_t now = Host_TimeMs();
    ++FpsCalls;
    if (!FpsStarted) {
        FpsStarted = true;
        FpsWindowStart = now;
        return FpsLast;
    }
    uint32_t elapsed = now - FpsWindowStart;
    if (elapsed > 1000) {
        // 61 calls in 1017 ms give 61000 / 1017 = 59. Until the next window closes, this rate is
        // returned unchanged.
        FpsLast = (int32_t)((uint64_t)FpsCalls * 1000 / elapsed);
        FpsCalls = 0;
        FpsWindowStart = now;
    }
    return FpsLast;
}
