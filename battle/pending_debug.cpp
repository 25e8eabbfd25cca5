#include "battle/battle.h"
#include "engine/sprobj.h"

// Stand-ins of the debug overlay and keys until they are built: the
// toggles are those of the sprite engine's hook.

void Dbg_Init() {}

void Dbg_Update() {}

void Dbg_Release() {}

void Dbg_ReleaseSurface() {}

int Dbg_IsOn(int32_t toggle) {
    return Spr_DebugIsOn ? Spr_DebugIsOn(toggle) : 0;
}
