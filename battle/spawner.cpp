/*
 * Releases queued enemy waves onto the battlefield and decides when a scripted battle event has
 * come true. Waves queue in the shared Spawner through sECNT_SetEnm, which also loads their set;
 * sECNT_Update then works on the first waiting entry alone, running the clock to its start time
 * and placing its enemies one by one through sECNT_Spawn. Events are stored in BatScript by
 * SCR_EventSet, and Bat_CheckEvents runs the checker for a kind over them, latching the first
 * match and its countdown. The two halves meet in Bat_EvChkSideGone, which holds back while waves
 * are still waiting.
 */
#include "battle/spawner.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "battle/battle.h"
#include "battle/meka.h"
#include "battle/object.h"
#include "battle/phases.h"
#include "battle/scenario.h"
#include "battle/world.h"
#include "engine/voice.h"
#include "platform/gfx/fixmath.h"
#include "platform/io/debug.h"
#include "platform/io/gamestate.h"
#include "platform/io/random.h"

namespace {

bool Defeated(const Task* t) {
    const BattleObject* o = Bat_Obj(t);
    // A slot whose object is gone counts as defeated, so callers need no separate null test.
    return !o || (o->state & OBJ_DEFEATED);
}

// The player's actor exists and is not defeated.
bool PlayerStanding() {
    return !Defeated(Bat_PlayerTask());
}

// The sets that count 2 towards the weight of the actors on the field.
bool HeavySet(int32_t set) {
    return set == 14 || set == 10 || set == 23;
}

// The enemies that become special in the survival mode.
bool SurvivalSpecial(int32_t set) {
    switch (set) {
        case 4:
        case 6:
        case 7:
        case 8:
        case 9:
        case 10:
        case 13:
        case 14:
        case 62:
        case 64:
        case 66:
            return true;
        default:
            return (set >= 18 && set <= 29) || (set >= 69 && set <= 73) ||
                   (set >= 78 && set <= 81) || (set >= 83 && set <= 87);
    }
}

// Used side-2 actors that are not defeated, leaving out the sets a mode
// does not count.
int32_t EnemiesStanding(bool skip16, bool skip17) {
    // Counts from the slots themselves rather than from BattleWorld.sideCount, so that defeated
    // actors still holding a slot are left out.
    int32_t n = 0;
    for (int32_t i = 0; i < MEKA_SLOTS; i++) {
        const MekaSlot& s = MekaSlots[i];
        if (!s.inUse || s.side != 2)
            continue;
        if ((skip16 && s.set == 16) || (skip17 && s.set == 17))
            continue;
        if (!Defeated(TASK_Resolve(s.task)))
            n++;
    }
    return n;
}

}  // namespace

// ---------------------------------------------------------------------------
// Spawner.

void sECNT_Clear() {
    std::memset(&Spawner, 0, sizeof Spawner);
}

// Queues one wave in the first free entry. Waves run in table order, not by start time: one queued
// later with an earlier startTime still waits for those before it. Finished entries are not free
// and are not taken again here.
void sECNT_SetEnm(int32_t startTime, int32_t maxAlive, int32_t side, int32_t set, int32_t count,
                  int32_t life, int32_t level, int32_t scale, int32_t special) {
    if (count < 1)
        return;
    SpawnEntry* e = nullptr;
    for (SpawnEntry& c : Spawner.entries) {
        if (c.state == SPAWN_FREE) {
            e = &c;
            break;
        }
    }
    if (!e) {
        Sys_DebugPrint("(Error!!)  sECNT_SetEnm");
        return;
    }
    if (GameMode == GM_SURVIVAL && SurvivalSpecial(set))
        special = 1;
    // The range test guards the loadCount index. Loading happens at queue time, and only for a set
    // with no load yet, so repeated waves of one set do not load it again.
    if (set >= 0 && set < BATTLE_SETS && BatScript.loadCount[set] == 0)
        Meka_Load(set);
    *e = SpawnEntry{};
    e->state = SPAWN_WAITING;
    e->startTime = startTime;
    e->maxAlive = maxAlive;
    e->side = side;
    e->set = set;
    e->count = count;
    e->level = level;
    e->life = life;
    e->scale = scale;
    e->special = special;
    // Spawner.waiting must equal the number of SPAWN_WAITING entries; sECNT_Update lowers it when
    // a wave finishes, and the skip and side-gone tests rely on it.
    Spawner.waiting++;
}

// Advances the current wave by one step. While the field is full neither the clock nor the
// interval moves, so start times measure steps with room on the field, not elapsed battle time.
void sECNT_Update() {
    if (GameModeFlag != 0 || Spawner.waiting <= 0)
        return;
    SpawnEntry* e = nullptr;
    for (SpawnEntry& c : Spawner.entries) {
        if (c.state == SPAWN_WAITING) {
            e = &c;
            break;
        }
    }
    if (!e)
        return;
    int32_t alive = BattleWorld.sideCount[2];
    if (GameMode == GM_TIMEATTACK) {
        for (const MekaSlot& s : MekaSlots)
            alive -= s.inUse && s.side == 2 && s.set == 17;
    }
    // An empty field always lets the wave go on, so a maxAlive of 0 still releases enemies one at
    // a time instead of blocking the queue.
    if (alive != 0 && alive >= e->maxAlive)
        return;
    if (Spawner.clock < e->startTime) {
        if (!Spawner.warned) {
            const int64_t range = int64_t(e->count) * 10;
            // Rolled again on each step until a warning is given. With count 2 the range is 20 and
            // remainders 11 to 19 pass; with count 1 the remainder is at most 9, so a single enemy
            // is announced only when special.
            const bool warn = e->special || (range != 0 && Sys_Rand() % range > 10);
            if (warn && int64_t(e->startTime) - Spawner.clock < 5) {
                sECNT_WarnVoice();
                Spawner.warned = 1;
            }
        }
        Spawner.clock++;
        return;
    }
    // After a reset to 50, fifty calls return here and the next one spawns.
    if (Spawner.interval-- > 0)
        return;
    Spawner.interval = GameMode == GM_SURVIVAL || GameMode == GM_TIMEATTACK ? 20 : 50;
    // The interval was already restarted, so a failed placement is retried only after the full
    // pause, and the enemy is not counted as spawned.
    if (!sECNT_Spawn(e))
        return;
    if (++Spawner.spawned >= e->count) {
        e->state = SPAWN_DONE;
        Spawner.spawned = 0;
        Spawner.warned = 0;
        Spawner.waiting--;
    }
}

int32_t sECNT_Spawn(SpawnEntry* e) {
    if (!e)
        return 0;
    const int32_t slot = Meka_FindFreeSlot();
    if (slot < 0)
        return 0;
    int32_t weight = 0;
    for (const MekaSlot& s : MekaSlots) {
        if (s.inUse)
            weight += HeavySet(s.set) ? 2 : 1;
    }
    // Keeps the total weight at 32 or less: a heavy set needs 30 or less on the field, another set
    // 31 or less. Actors of every side count.
    if (weight >= (HeavySet(e->set) ? 31 : 32))
        return 0;
    int32_t x = 0, startSlot = CMD_ENTRANCE;
    Meka_SpawnPos(e->set, &x, &startSlot);
    const int32_t y = BattleMap.groundLine;
    // Facing the player's actor; with none the enemy enters facing left.
    int32_t angle = 180;
    if (const Task* p = Bat_PlayerTask(); p && p->position)
        angle = Trig_Angle(x, y, p->position->now.x, p->position->now.y);
    Task* t = MEKA_Set(e->side, slot, e->set, e->level, 1, x, y, angle, e->scale, startSlot,
                       e->life, 1, e->special);
    if (!t) {
        Sys_DebugPrint("sECNT_Spawn: set %d could not be placed in slot %d", e->set, slot);
        return 0;
    }
    const int32_t tx = t->position ? t->position->now.x : x;
    const int32_t ty = t->position ? t->position->now.y : y;
    Meka_TraceActor(slot, e->set, e->side, tx, ty);
    if (BattleWorld.hudFlag)
        Gauge_Create(t, e->special ? 0 : 1);
    // Shrinks the entry for its next enemy, as this one already has its scale: 320 gives 320, 288,
    // 256 and then stays at 256.
    if (GameMode == GM_SURVIVAL && e->scale > 256)
        e->scale -= 32;
    return 1;
}

void sECNT_WarnVoice() {
    Task* candidates[MEKA_SLOTS];
    int32_t n = 0;
    for (const MekaSlot& s : MekaSlots) {
        if (!s.inUse || s.side != 1 || Meka_IsHurtSlot(s.cmdSlot))
            continue;
        Task* t = TASK_Resolve(s.task);
        const BattleObject* o = Bat_Obj(t);
        if (!o || o->suspend != 0 || (o->state & OBJ_DEFEATED) ||
            Voice_IsPlayingForState(&o->voice))
            continue;
        candidates[n++] = t;
    }
    // With no candidate nothing is played, and the test also keeps the remainder from dividing by
    // zero.
    if (n > 0)
        Meka_PlayVoice(candidates[Sys_Rand() % n], 6, -1);
}

int32_t sECNT_SkipToNextWave() {
    if (GameMode == GM_BATTLE_READY || Spawner.waiting <= 0)
        return 0;
    const bool trial =
        GameMode == GM_TIMEATTACK || GameMode == GM_TRIAL_TEAM || GameMode == GM_TRIAL_PAIR;
    if (EnemiesStanding(trial, trial) > 0)
        return 0;
    // To 5 steps before the first waiting wave, or far ahead when none has
    // a start time. A wave already releasing its enemies has passed its
    // start: the clock is not set back for it.
    int32_t to = 999999;
    for (const SpawnEntry& e : Spawner.entries) {
        if (e.state == SPAWN_WAITING && e.startTime < 999999) {
            // A start of 600 gives 595, just outside the warning window, so the last steps can
            // still announce the wave. The 64-bit subtraction keeps a very low start time from
            // overflowing.
            to = int32_t(std::max<int64_t>(int64_t(e.startTime) - 5, INT32_MIN));
            break;
        }
    }
    Spawner.clock = std::max(Spawner.clock, to);
    return 1;
}

// ---------------------------------------------------------------------------
// Battle events.

int Bat_EvChkTime(const BattleEvent* e, int32_t value, int32_t* countdown) {
    if (!PlayerStanding() || value < e->param1)
        return 0;
    *countdown = 1;
    return 1;
}

int Bat_EvChkMeka(const BattleEvent* e, int32_t value, int32_t* countdown) {
    if (SCR_MekaId(e->param1) != value)
        return 0;
    *countdown = 1;
    return 1;
}

int Bat_EvChkLife(const BattleEvent* e, int32_t value, int32_t* countdown) {
    // Once the player's actor is down, only events about that actor itself can still fire.
    if (value != BattleWorld.playerSlot && !PlayerStanding())
        return 0;
    if (SCR_MekaId(e->param1) != value)
        return 0;
    const BattleObject* o = Bat_Obj(Meka_SlotTask(value));
    // Compares by cross-multiplying in 64 bits, avoiding division and overflow. With max 5000 and
    // param2 30 it accepts a life of 1500 or less.
    if (!o || int64_t(o->life[0].life) * 100 > int64_t(o->life[0].max) * e->param2)
        return 0;
    *countdown = 1;
    return 1;
}

int Bat_EvChkMekaKind(const BattleEvent* e, int32_t value, int32_t* countdown) {
    if (value != BattleWorld.playerSlot && !PlayerStanding())
        return 0;
    if (SCR_MekaId(e->param1) != value)
        return 0;
    *countdown = e->kind == BEV_DEATH ? 15 : 30;
    return 1;
}

// Value 0 asks whether everyone outside side 2 is gone, any other value whether side 2 is.
// Suspended actors do not keep a side alive.
int Bat_EvChkSideGone(const BattleEvent* e, int32_t value, int32_t* countdown) {
    if (e->param1 != value || Spawner.waiting != 0)
        return 0;
    for (const MekaSlot& s : MekaSlots) {
        if (!s.inUse || (value == 0 ? s.side == 2 : s.side != 2))
            continue;
        const BattleObject* o = Bat_Obj(TASK_Resolve(s.task));
        if (o && o->suspend == 0 && !(o->state & OBJ_DEFEATED))
            return 0;
    }
    *countdown = 100;
    return 1;
}

// Returns 1 for a match, 0 for none and -1 once an event has fired. With fire 0 it only asks and
// latches nothing.
int32_t Bat_CheckEvents(int32_t kind, int32_t value, int32_t fire) {
    using Checker = int (*)(const BattleEvent*, int32_t, int32_t*);
    // Indexed by event kind, so the order must follow the BEV_ values.
    static constexpr Checker kCheckers[BEV_KINDS] = {
        Bat_EvChkTime,     Bat_EvChkMeka,     Bat_EvChkLife,    Bat_EvChkMekaKind,
        Bat_EvChkMekaKind, Bat_EvChkMekaKind, Bat_EvChkSideGone};
    if (GameModeFlag == 1)
        return 0;
    if (BatScript.firedEvent >= 0)
        return -1;
    if (kind < 0 || kind >= BEV_KINDS)
        return 0;
    // When several events match, the lowest index wins.
    for (int32_t i = 0; i < BATTLE_EVENTS; i++) {
        const BattleEvent& e = BatScript.events[i];
        int32_t countdown = 0;
        if (e.kind != kind || !kCheckers[kind](&e, value, &countdown))
            continue;
        if (fire) {
            BatScript.firedEvent = int8_t(i);
            BattleWorld.endCountdown = countdown;
        }
        return 1;
    }
    return 0;
}

void SCR_EventSet(int32_t index, int32_t kind, int32_t param1, int32_t param2) {
    if (index < 0 || index >= BATTLE_EVENTS) {
        Sys_DebugPrint("スクリプトのイベント設定数が最大を超えました");
        return;
    }
    BattleEvent& e = BatScript.events[index];
    // A kind no checker knows never accepts; it is kept as none rather than
    // cut to a byte that might name one.
    e.kind = int8_t(kind >= 0 && kind < BEV_KINDS ? kind : -1);
    e.set = 1;
    e.param1 = param1;
    e.param2 = param2;
}

int32_t SCR_EventGet() {
    // Negative while no event has fired, otherwise the index given to SCR_EventSet.
    return BatScript.firedEvent;
}
