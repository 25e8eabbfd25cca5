#include "battle/battle.h"

#include "battle/effstream.h"
#include "battle/meka.h"
#include "battle/object.h"
#include "engine/sprobj.h"
#include "engine/task.h"

// The battle engine's entries that are not built yet beyond the objects,
// actors, world, map and camera hold nothing (the release lets the map
// go), and its two modes leave at once.

BattleReadyMode BattleReady;
ScenarioBattleMode ScenarioBattle;

void Bat_Release() {
    Eft_StreamStop(-1);
    MAP_Release();
}

int sMap_Load(int32_t map, int32_t viewValue, int32_t area) {
    if (!MAP_Load(map))
        return 0;
    MAP_SetScrollArea(area);
    MAP_OpenView(0, 0, 640, 480, 1000, viewValue);
    MAP_SetQuakeDecay(2048, 2048);
    return 1;
}

int32_t Meka_ForcedFacing(const Task* task) {
    const MekaSlot* s = Meka_SlotOf(task);
    return s ? s->alg.forcedFacing : FACING_NONE;
}

int32_t Bat_ObjDirection(const Task* task) {
    const BattleObject* o = Bat_Obj(task);
    return o ? o->facing : 0;
}
