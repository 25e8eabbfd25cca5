/*
 * Puts the script's battle block and the actors' pattern areas into their start state, by zeroing
 * them and then setting the words whose idle value is not 0. The getters hand out switches from
 * that block.
 */
#include "battle/scriptstate.h"

#include <cstring>

#include "battle/meka.h"

BattleScriptState BatScript;
EnemySpawner Spawner;

void SCR_EventClear() {
    std::memset(BatScript.events, 0, sizeof BatScript.events);
    for (BattleEvent& e : BatScript.events) {
        e.kind = -1;
        e.param1 = -1;
        e.param2 = -1;
    }
    BatScript.firedEvent = -1;
}

void Bat_InitScriptState() {
    std::memset(&BatScript, 0, sizeof BatScript);
    BatScript.contact = 1;
    BatScript.hit = 1;
    BatScript.se = 1;
    for (MekaSlot& s : MekaSlots) {
        std::memset(&s.alg, 0, sizeof s.alg);
        s.alg.current = ALG_NONE;
        s.alg.drive = 1;
        s.alg.forcedFacing = FACING_NONE;
    }
    // Has to follow the memset, which leaves kind 0 where none is -1.
    SCR_EventClear();
}

int32_t Bat_ScriptHitSwitch() {
    return BatScript.hit;
}
int32_t Bat_ScriptVoiceSwitch() {
    return BatScript.voice;
}
int32_t Bat_ScriptContactSwitch() {
    return BatScript.contact;
}
