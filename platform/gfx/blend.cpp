#include "platform/gfx/blend.h"

// The tables are filled here when the blend blitters arrive; until then
// there is nothing to build.
void Blt_MakeTables() {}
