#include "platform/gfx/fixmath.h"

// The trigonometry tables arrive with the primitives; until then only the
// shift is kept.
static int32_t TrigShift = 16;

void Trig_SetShift(int32_t shift) {
    TrigShift = shift;
}
