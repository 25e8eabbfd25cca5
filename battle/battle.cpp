#include "battle/battle.h"

#include "battle/effstream.h"
#include "battle/meka.h"
#include "battle/object.h"
#include "engine/sprobj.h"
#include "engine/task.h"

// The two scenario modes' objects and what the camera reads of the actors
// and objects (the scenario functions are battle/scenario.cpp).

BattleReadyMode BattleReady;
ScenarioBattleMode ScenarioBattle;

int32_t Meka_ForcedFacing(const Task* task) {
    const MekaSlot* s = Meka_SlotOf(task);
    return s ? s->alg.forcedFacing : FACING_NONE;
}

int32_t Bat_ObjDirection(const Task* task) {
    const BattleObject* o = Bat_Obj(task);
    return o ? o->facing : 0;
}
