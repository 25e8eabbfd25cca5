/*
 * Creates the actors of a battle, binds each to one of a fixed array of slots, and runs their
 * states, targets, combos and gauges. MEKA_Set makes the task, Meka_InitSlot links it with its
 * slot, the start move is placed, and Meka_InitFromParams works out level, life and gauges;
 * Meka_FreeSlot undoes the binding and the counts in BattleWorld. A state change goes through
 * Meka_SetState, which finds the move in the actor's parameters and handles leaving the old state,
 * while Meka_OnMoveStart handles entering the new one. Once a frame Meka_FrameEnd applies a
 * pending hit, chooses a target and closes a finished combo.
 */
#include "battle/meka.h"

#include <cstdlib>

#include "battle/battle.h"
#include "battle/camera.h"
#include "battle/hits.h"
#include "battle/object.h"
#include "battle/patterns.h"
#include "battle/phases.h"
#include "battle/spawner.h"
#include "battle/world.h"
#include "engine/database.h"
#include "engine/mapstate.h"
#include "engine/process.h"
#include "engine/se.h"
#include "engine/sprite.h"
#include "engine/sprobj.h"
#include "engine/surfslot.h"
#include "platform/io/debug.h"
#include "platform/io/gamestate.h"
#include "platform/io/memory.h"
#include "platform/io/random.h"

MekaSlot MekaSlots[MEKA_SLOTS];
// Each hook is tested for null before it is called, so an unset one is simply skipped.
MekaModeHooks MekaHooks;

namespace {

bool InRangeSlot(int32_t n) {
    return n >= 0 && n < MEKA_SLOTS;
}

bool ReadyMode() {
    return GameMode == GM_BATTLE_READY;
}

// Null for a set outside the database. Meka_InitSlot then uses weight 2, Meka_InitFromParams 2000
// life and no gauge, and Meka_CmdMove finds no move.
const MekaParams* ParamsOfSet(int32_t set) {
    if (set < 0 || set >= DbRoot.grpCount || !DbRoot.bodies)
        return nullptr;
    return DbRoot.bodies[set].params;
}

// Null for a free slot and also for one whose task is gone, so callers need a single test.
Task* SlotTask(const MekaSlot& s) {
    return s.inUse ? TASK_Resolve(s.task) : nullptr;
}

bool IsDefeated(const Task* t) {
    const BattleObject* o = Bat_Obj(t);
    return o && (o->state & OBJ_DEFEATED);
}

bool InSets(int32_t set, int32_t from, int32_t to) {
    return set >= from && set <= to;
}

int32_t Clamp32(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}

void PlaceEffect(Task* parent, int32_t set, int32_t move, int32_t x, int32_t y) {
    Bat_ObjCreateAt(TASK_EFFECT, parent, set, move, x, y);
}

}  // namespace

// Objects of other categories give null here even if their slot pointer is set. Code that wants
// the owner's slot for a launched object reads o->slot itself, as Meka_AddGauge does.
MekaSlot* Meka_SlotOf(const Task* task) {
    const BattleObject* o = Bat_Obj(task);
    return o && task->category == TASK_MEKA ? o->slot : nullptr;
}

Task* Meka_SlotTask(int32_t slot) {
    return InRangeSlot(slot) && MekaSlots[slot].inUse ? TASK_Resolve(MekaSlots[slot].task)
                                                      : nullptr;
}

// An empty slot: no pattern list, the drive flag set, no forced facing.
static void ClearSlot(MekaSlot& s) {
    // This also overwrites the cpuWork pointer, so both callers free that block before clearing
    // the slot.
    s = MekaSlot{};
    s.alg.current = ALG_NONE;
    s.alg.drive = 1;
    s.alg.forcedFacing = FACING_NONE;
}

// Only the slots are emptied. Their tasks and the side and actor counts in BattleWorld are left
// alone, unlike in Meka_FreeSlot.
void Meka_ResetSlots() {
    for (MekaSlot& s : MekaSlots) {
        Mem_Free(&s.cpuWork);
        ClearSlot(s);
    }
}

int32_t Meka_FindFreeSlot() {
    for (int32_t i = 0; i < MEKA_SLOTS; i++) {
        if (!MekaSlots[i].inUse)
            return i;
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Creation.

void Meka_SetScale(int32_t slot, int32_t scale) {
    if (!InRangeSlot(slot))
        return;
    Task* t = TASK_Resolve(MekaSlots[slot].task);
    BattleObject* o = Bat_Obj(t);
    if (!o)
        return;
    o->scale = scale;
    if (SpriteObject* so = SprObj_Get(TASK_MainSprite(t))) {
        so->scaleX = uint16_t(scale);
        so->scaleY = uint16_t(scale);
    }
}

void Meka_SetFacing(Task* task, int32_t a) {
    BattleObject* o = Bat_Obj(task);
    if (!o)
        return;
    o->facing = a;
    // Angles are also kept in 1/256 degrees: 180 becomes 46080. Current, target and wanted facing
    // are all set together so that no turn from the old angle remains.
    o->facing256 = Clamp32(int64_t(a) * 256);
    o->moveAngle = a;
    o->mot.facing.wanted = a;
    o->mot.facing.current = o->mot.facing.target = o->facing256;
    o->mot.direction = a;
    for (int32_t& d : o->dirFirst)
        d = a;
    // 8 means right and 4 left, the codes Meka_ChooseTarget compares. Angles up to 90 give 8,
    // larger ones such as 180 or 270 give 4.
    if (o->slot)
        o->slot->facing = a < 91 ? 8 : 4;
    if (SpriteObject* so = SprObj_Get(TASK_MainSprite(task)))
        so->angle = int16_t(a);
}

// Fills the slot and links it with the object, for MEKA_Set and Meka_SetChild alike. It places
// nothing, and the caller still has to set the real life.
void Meka_InitSlot(Task* task, int32_t side, int32_t id, int32_t set, int32_t baseLevel,
                   int32_t cpu, int32_t scale, int32_t finish, int32_t special) {
    BattleObject* o = Bat_Obj(task);
    if (!o || !InRangeSlot(id))
        return;
    MekaSlot& s = MekaSlots[id];
    o->slotNo = id;
    o->owner = TASK_Ref(task);
    o->slot = &s;
    TASK_NoteGeometry(task->index);
    o->mekaSetUp = 1;
    o->params = ParamsOfSet(set);
    s.task = TASK_Ref(task);
    s.set = set;
    s.side = side;
    s.baseLevel = uint8_t(baseLevel);
    s.finish = uint8_t(finish);
    s.special = uint8_t(special);
    s.inUse = 1;
    s.jumps = s.airDashes = 0;
    s.down = s.cancelOpen = 0;
    // No target until the first choice (the slot number 0 would name an
    // actor).
    s.target = -1;
    s.finishing = 0;
    s.expYield = 0;
    s.slowDown = 0;
    s.speedMod = 0;
    s.weight = int8_t(o->params ? o->params->weight : 2);
    // Meka_SetScale finds the actor through the slot's task, so s.task must be set before this
    // call.
    Meka_SetScale(id, scale);
    // A scale of 256 leaves the weight alone. A smaller actor gets one lighter, down to 0, and a
    // larger one gets one heavier, up to 4: weight 2 at scale 300 becomes 3.
    if (scale < 256 && s.weight >= 1)
        s.weight--;
    else if (scale > 256 && s.weight < 4)
        s.weight++;
    // Each actor reads its own copy of the input. The object points into the slot, which stays in
    // place because the slots are a static array.
    s.input = GameInput;
    o->input = &s.input;
    s.cpu = uint8_t(cpu);
    // A block left from an earlier use of the slot is freed before the new one is taken;
    // Meka_FreeSlot frees this one.
    Mem_Free(&s.cpuWork);
    s.cpuWork = static_cast<uint8_t*>(Mem_Alloc(32));
    // Placeholder life. The maximum is not negative, so Meka_InitFromParams would keep it; callers
    // that want a computed life write -1 afterwards.
    o->life[0].kind = 1;
    o->life[0].max = 1;
    o->life[1].life = 1;
    o->life[1].max = 1;
    // Needs the slot number and the side, which are both set above.
    Meka_BindGauge(task);
    // Meka_FreeSlot takes the same two counts back under the same test, so the two places must be
    // changed together.
    if (side >= 0 && side < 3)
        BattleWorld.sideCount[side]++;
    BattleWorld.actorCount++;
    // The trial modes override the caller's value: it is cleared, then set to 1 again for sets 30
    // to 34 in the pair trial.
    if (GameMode == GM_TRIAL_TEAM || GameMode == GM_TRIAL_SOLO || GameMode == GM_TRIAL_PAIR)
        s.finish = 0;
    if (GameMode == GM_TRIAL_PAIR && InSets(set, 30, 34))
        s.finish = 1;
    // The slot is filled in by now, but MEKA_Set has not yet placed the object or given it its
    // life.
    if (MekaHooks.placed)
        MekaHooks.placed(id);
}

Task* MEKA_Set(int32_t side, int32_t id, int32_t set, int32_t baseLevel, int32_t cpu, int32_t x,
               int32_t y, int32_t angle, int32_t scale, int32_t startSlot, int32_t life,
               int32_t finish, int32_t special) {
    if (!InRangeSlot(id)) {
        Sys_ErrorBox("MEKA_Set Error!  id番号(%d)が不正です", id);
        return nullptr;
    }
    // A slot that still has its actor returns that actor unchanged, and the other arguments are
    // ignored.
    if (MekaSlots[id].inUse) {
        if (Task* t = TASK_Resolve(MekaSlots[id].task))
            return t;
    }
    Task* task = Bat_ObjCreate(TASK_MEKA);
    if (!task)
        return nullptr;
    Meka_InitSlot(task, side, id, set, baseLevel, cpu, scale, finish, special);
    // -998 leaves the choice to the height. Since y grows downwards, with a ground line of 400 a
    // start at y 300 is airborne and one at 400 stands.
    if (startSlot == -998)
        startSlot = y < BattleMap.groundLine ? CMD_AIRBORNE : CMD_STAND;
    MekaSlots[id].cmdSlot = startSlot;
    BattleObject* o = task->battle;
    o->cmdSlot = startSlot;
    int32_t mset = 0, mmove = 0;
    // A placing that fails leaves no actor behind: deleting the task frees
    // its slot.
    if (!Meka_CmdMove(task, -999, startSlot, &mset, &mmove) ||
        !Bat_ObjPlace(task, nullptr, mset, mmove, 0, x, y, 0)) {
        Sys_DebugPrint("MEKA_Set: set %d has no move to start in slot %d", set, startSlot);
        if (task->active)
            TASK_Delete(task);
        return nullptr;
    }
    if (life != -1) {
        o->life[0].life = life;
        o->life[0].max = life;
    } else {
        // A negative maximum asks Meka_InitFromParams to compute the life from the level; a life
        // given by the caller is kept.
        o->life[0].max = -1;
    }
    if (GameModeFlag == 0)
        Meka_InitFromParams(id);
    // Must follow Meka_InitFromParams, which turns the actor to 0 or 180 by its sprite; the angle
    // asked for has to win.
    Meka_SetFacing(task, angle);
    MekaSlots[id].alg.angle = angle;
    return task;
}

void Meka_InitFromParams(int32_t slot) {
    if (!InRangeSlot(slot) || !MekaSlots[slot].inUse)
        return;
    MekaSlot& s = MekaSlots[slot];
    Task* t = TASK_Resolve(s.task);
    BattleObject* o = Bat_Obj(t);
    if (!o)
        return;
    const MekaParams* p = o->params;
    s.kills = 0;
    // The listed modes use the base level as it is. Elsewhere side 0 gets 2 more, side 1 gets 1
    // more, and others get the difficulty's bonus: base 10 at difficulty 2 gives 12, or 13 for a
    // special actor of sets 30 to 60.
    switch (GameMode) {
        case GM_PRACTICE:
        case GM_SURVIVAL:
        case GM_TRIAL_ROUNDS:
        case GM_TIMEATTACK:
        case GM_TRIAL_TEAM:
        case GM_HELL:
        case GM_TRIAL_SOLO:
        case GM_TRIAL_PAIR:
            s.level = int8_t(s.baseLevel);
            break;
        default:
            if (s.side == 0) {
                s.level = int8_t(s.baseLevel + 2);
            } else if (s.side == 1) {
                s.level = int8_t(s.baseLevel + 1);
            } else {
                const int32_t d = Bat_GetDifficulty ? Bat_GetDifficulty() : 0;
                s.level = int8_t(s.baseLevel + (d == 1 ? 1 : d == 2 ? 2 : 0));
                if (s.special && InSets(s.set, 30, 60))
                    s.level++;
            }
            break;
    }
    LifeBlock& lb = o->life[0];
    if (lb.max < 0) {
        int64_t max;
        if (GameMode == GM_PRACTICE || s.side == 0 || !p) {
            max = 2000;
        } else {
            // Level 5 with 20 per level and a base of 100 gives v = 200, so 2000 life. Outside
            // survival a scale of 512 makes it 200 x 512 / 384 = 266, so 2660, while scales from
            // 256 to 384 change nothing.
            int64_t v = int64_t(s.level) * p->lifeLevel + p->lifeBase;
            if (GameMode != GM_SURVIVAL) {
                if (o->scale > 384)
                    v = v * o->scale / 384;
                else if (o->scale < 256)
                    v = v * o->scale / 256;
                max = 10 * v;
            } else {
                // In survival only a larger scale counts, and a smaller one takes nothing off. Set
                // 5 and sets 30 to 60 then get half, other sets from 18 up two thirds: 3000
                // becomes 2000.
                if (o->scale > 256)
                    v = v * o->scale / 256;
                max = 10 * v;
                if (s.set == 5 || InSets(s.set, 30, 60))
                    max /= 2;
                else if (s.set >= 18)
                    max = max * 100 / 150;
            }
            // A special actor of sets 30 to 60 gains less the more it is worth as recovery: a
            // recoverBase of 400 adds 250 - 100 = 150. Other special actors lose life, with
            // lifeLevel halved before the multiplication: 21 takes off 100.
            if (s.special) {
                if (InSets(s.set, 30, 60))
                    max += 250 - int64_t(p->recoverBase) * 250 / 1000;
                else
                    max -= 10 * (p->lifeLevel / 2);
            }
        }
        lb.max = Clamp32(max);
        if (MekaHooks.addMaxLife)
            MekaHooks.addMaxLife(t, &lb.max);
        // Copied after the hook, which may change the maximum through its pointer, so the actor
        // starts with full life.
        lb.life = lb.max;
    }
    int64_t length;
    // The player's gauge grows with the experience level, at least 2 at level 0; the other actors'
    // comes from their parameters.
    if (slot == BattleWorld.playerSlot)
        length = int64_t(BattleWorld.curExp ? BattleWorld.curExp->level : 0) + 2;
    else
        length = p ? int64_t(s.level) * p->gaugeLevel + p->gaugeBase : 0;
    // The gauges are counted in 1/4096 units in 32 bits.
    if (length < 0)
        length = 0;
    // 0x7FFFF x 4096 is 2147479552, just inside 32 bits, so even one gauge holding the full length
    // cannot overflow.
    if (length > 0x7FFFF)
        length = 0x7FFFF;
    s.gauges.length = int32_t(length);
    // The length is split in half and an odd unit goes to blue: 5 gives red 2 and blue 3.
    s.gauges.red = int32_t(length / 2) * 4096;
    s.gauges.blue = int32_t(length - length / 2) * 4096;
    // The sprite's direction as one of 16 sectors (0 right, 4 down, 8 left,
    // 12 up): the right half faces right.
    const SpriteObject* so = SprObj_Get(TASK_MainSprite(t));
    // The double remainder brings negative angles into 0 to 359: -30 becomes 330, sector 14, which
    // lies in the last quarter and so faces right.
    const int32_t angle = so ? ((so->angle % 360) + 360) % 360 : 0;
    const int32_t d = angle * 16 / 360;
    Meka_SetFacing(t, d / 4 == 0 || d / 4 == 3 ? 0 : 180);
    switch (GameMode) {
        case GM_SURVIVAL:
        case GM_TRIAL_ROUNDS:
        case GM_TIMEATTACK:
        case GM_TRIAL_TEAM:
        case GM_TRIAL_PAIR:
        case GM_HELL:
            if (s.side == 1)
                PlaceEffect(t, 3, 141, 0, 0);
            break;
        case GM_PRACTICE:
            Meka_SetState(t, -999, CMD_STAND, 0);
            break;
        default:
            break;
    }
}

void Meka_FreeSlot(int32_t slot) {
    if (!InRangeSlot(slot) || !MekaSlots[slot].inUse)
        return;
    MekaSlot& s = MekaSlots[slot];
    sECNT_SkipToNextWave();
    Cpu_ResetCombo(slot);
    Mem_Free(&s.cpuWork);
    Gauge_KillWazaGauges(&s.gauges);
    if (s.side >= 0 && s.side < 3)
        BattleWorld.sideCount[s.side]--;
    BattleWorld.actorCount--;
    // Remembered here because ClearSlot wipes the side before the test at the end needs it.
    const bool enemy = s.side == 2;
    // A list still running on the freed actor no longer counts for the
    // script's wait on every list.
    Meka_AlgDrop(slot);
    ClearSlot(s);
    // When the last enemy is gone and the spawner holds none back, the countdown to the end of the
    // battle starts. The side count must already have been lowered.
    if (GameModeFlag == 0 && enemy && BattleWorld.sideCount[2] <= 0 && Spawner.waiting <= 0)
        BattleWorld.endCountdown = 40;
}

// ---------------------------------------------------------------------------
// States.

int Meka_CmdMove(const Task* task, int32_t setOverride, int32_t cmdSlot, int32_t* set,
                 int32_t* move) {
    const BattleObject* o = Bat_Obj(task);
    if (!o || !o->params || cmdSlot < 0 || cmdSlot >= MEKA_CMD_SLOTS)
        return 0;
    const MekaParams* p = o->params;
    const int32_t m = p->slotMove[cmdSlot];
    // -998 among the moves means the slot has none, and the outputs stay untouched. Among the sets
    // it means the actor's own set: an actor of set 7 then plays the move from set 7. An override
    // of -999 means no override.
    if (m == -998)
        return 0;
    int32_t s = setOverride != -999 ? setOverride : p->slotSet[cmdSlot];
    if (s == -998)
        s = o->slot ? o->slot->set : o->set;
    *set = s;
    *move = m;
    return 1;
}

int Meka_IsInCmdMove(const Task* task, int32_t cmdSlot) {
    const BattleObject* o = Bat_Obj(task);
    if (!o || !o->params || cmdSlot < 0 || cmdSlot >= MEKA_CMD_SLOTS)
        return 0;
    const int32_t s = o->params->slotSet[cmdSlot];
    // Compares the move really playing, not the remembered command slot. A slot set of -998
    // matches whatever set the object is in.
    return o->moveNo == o->params->slotMove[cmdSlot] && (s == -998 || s == o->set);
}

int Meka_IsDown(const Task* task) {
    const MekaSlot* s = Meka_SlotOf(task);
    if (!s)
        return 0;
    const int32_t c = s->cmdSlot;
    return c == 17 || c == 18 || c == 19 || c == 20 || c == 22 || c == 27;
}

int Meka_IsHurt(const Task* task) {
    const MekaSlot* s = Meka_SlotOf(task);
    return s && (Meka_IsDown(task) || s->cmdSlot == 15);
}

// Unlike Meka_IsHurt this leaves out state 27, which counts there as down. Meka_EndCombo relies on
// this shorter list.
int Meka_IsHurtSlot(int32_t c) {
    return c == 15 || c == 17 || c == 18 || c == 19 || c == 20 || c == 22;
}

int Meka_IsCompanion(const Task* task) {
    const MekaSlot* s = Meka_SlotOf(task);
    return s && (s->set == 11 || s->set == 12 || s->set == 16);
}

int Meka_SetState(Task* task, int32_t setOverride, int32_t cmdSlot, int32_t flags) {
    BattleObject* o = Bat_Obj(task);
    MekaSlot* s = Meka_SlotOf(task);
    if (!o || !s)
        return 0;
    int32_t set = 0, move = 0;
    const int32_t asked = cmdSlot;
    // In practice mode a hook may put another slot in place of the one asked for; the original is
    // kept to tell the two cases apart below.
    if (GameMode == GM_PRACTICE && MekaHooks.cmdSlot)
        cmdSlot = MekaHooks.cmdSlot(task, cmdSlot);
    if (!Meka_CmdMove(task, setOverride, cmdSlot, &set, &move)) {
        // A slot put in place of the one asked for that has no move plays
        // move 0 of the actor's set.
        if (cmdSlot == asked || cmdSlot < 0 || cmdSlot >= MEKA_CMD_SLOTS)
            return 0;
        set = setOverride != -999 ? setOverride : s->set;
        move = 0;
    }
    // Has to run before cmdSlot is overwritten, since it acts on the state being left.
    Meka_OnStateLeave(task, cmdSlot);
    s->cmdSlot = cmdSlot;
    o->cmdSlot = cmdSlot;
    return Bat_ObjSetMove(task, TASK_Resolve(o->parent), set, move, 0, flags);
}

int Meka_Stand(Task* task, int32_t flags) {
    Meka_SetState(task, -999, Bat_ObjIsGrounded(task) ? CMD_STAND : CMD_AIRBORNE, flags);
    // Standing up ends the combo correction taken as a victim.
    if (BattleObject* o = Bat_Obj(task))
        o->hb.comboCorrVictim = 0;
    const MekaSlot* s = Meka_SlotOf(task);
    // The practice hook is told only when the actor is not in the middle of its own combo.
    if (GameMode == GM_PRACTICE && MekaHooks.stand && s && !s->inCombo)
        MekaHooks.stand(task);
    return 1;
}

void Meka_OnMoveStart(Task* task, int32_t flags) {
    BattleObject* o = Bat_Obj(task);
    MekaSlot* s = Meka_SlotOf(task);
    if (!o || !s)
        return;
    Meka_OnStateEnter(task);
    const int32_t kind = o->move ? o->move->type : 0;
    const int32_t sprite = TASK_MainSprite(task);
    // The sprite mode and shake are reset unless the move is of type 1 or 2 and the low byte of
    // the flags is zero.
    if ((kind != 1 && kind != 2) || (flags & 0xFF)) {
        if (SpriteObject* so = SprObj_Get(sprite))
            so->mode = 0;
        SprObj_SetShake(sprite, -999, -999, 0, 64);
    }
    // A normal move start of the player's actor puts camera, brightness and scroll speed back to
    // their usual state. The speed steps are only raised to 512; higher values stay.
    if (!ReadyMode() && o->slotNo == BattleWorld.playerSlot && (flags & 0xFF) == 0) {
        MAP_SetFocusOffsetOverride(-999, -999);
        BattleWorld.bright.slots[1].step = 256;
        MAP_SetScrollSpeed(0, 32, 2);
        MAP_ZoomBySpeed(1, -999, BattleMap.baseZoom, 10, 0);
        SpeedSlot& sp = BattleWorld.speed.slots[1];
        if (sp.step < 512)
            sp.step = 512;
        if (sp.stepTarget < 512)
            sp.stepTarget = 512;
        sp.stepChange = 0;
    }
}

void Meka_OnStateEnter(Task* task) {
    BattleObject* o = Bat_Obj(task);
    MekaSlot* s = Meka_SlotOf(task);
    if (!o || !s)
        return;
    const int32_t c = s->cmdSlot;
    // States 5 to 8 count as jumps, except in the ready phase. The count is cleared when the actor
    // goes down.
    if (c >= 5 && c <= 8) {
        if (!ReadyMode())
            s->jumps++;
    } else if (c == 16 || c == 21 || c == 23 || c == 24) {
        s->down = 0;
        o->recoveryByte = 100;
        // Standing up ends the knock-down: its next landing may bounce again.
        o->hb.bounceCount = 0;
    } else if (c == CMD_DOWN) {
        s->down = 1;
        s->jumps = s->airDashes = 0;
        // Runs only while no finish is in progress for this actor.
        if ((o->state & OBJ_DEFEATED) && s->finishing == 0)
            Hit_Probe(task, 30);
        if (o->state & OBJ_DEFEATED) {
            Bat_CheckEvents(4, o->slotNo, 1);
            Bat_CheckEvents(6, 0, 1);
            Bat_CheckEvents(6, 1, 1);
        } else {
            Bat_CheckEvents(1, o->slotNo, 1);
        }
    } else if (c == CMD_DEATH) {
        // Recovery and experience are handed out before the event check. In the ready phase a
        // death gives neither.
        if (!ReadyMode()) {
            Meka_RewardKill(task);
            Bat_DropEnemyExp(task);
        }
        Bat_CheckEvents(5, o->slotNo, 1);
    }
}

void Meka_OnStateLeave(Task* task, int32_t newSlot) {
    BattleObject* o = Bat_Obj(task);
    MekaSlot* s = Meka_SlotOf(task);
    if (!o || !s)
        return;
    // Leaving the hurt states for another kind of state ends the combo
    // correction taken as a victim.
    const auto hurt = [](int32_t c) {
        return c == 15 || c == 17 || c == 18 || c == 19 || c == 20 || c == 22;
    };
    // The correction survives a change from one hurt state to another, and also the step into
    // death.
    if (hurt(s->cmdSlot) && !hurt(newSlot) && newSlot != CMD_DEATH)
        o->hb.comboCorrVictim = 0;
    switch (s->cmdSlot) {
        case 20:
            o->recoveryFlag = 0;
            break;
        case 16:
        case 23:
            Meka_SetAllyDelay(task, 10);
            break;
        case 21:
            Meka_SetAllyDelay(task, 15);
            break;
        case 24:
            Meka_SetAllyDelay(task, 20);
            break;
        case 26:
            // Puts back the normal 100 when state 26 is left.
            o->susceptibility[2] = 100;
            break;
        default:
            break;
    }
}

void Meka_SetAllyDelay(Task* task, int32_t n) {
    MekaSlot* s = Meka_SlotOf(task);
    const BattleObject* o = Bat_Obj(task);
    if (GameMode != GM_BATTLE || !s)
        return;
    if (o->slotNo == BattleWorld.playerSlot) {
        s->allyDelay = 0;
        return;
    }
    if (!s->special)
        return;
    // Companions of sets 11, 12 and 16 do not count as allies.
    int32_t allies = 0;
    for (const MekaSlot& m : MekaSlots) {
        if (m.inUse && m.side == 1 && m.set != 11 && m.set != 12 && m.set != 16)
            allies++;
    }
    // With n = 10 and two allies, sets 30 to 60 wait 30 and other special actors 20. Without
    // allies that is 10 and 0.
    s->allyDelay = InSets(s->set, 30, 60) ? n * (allies + 1) : n * allies;
}

void Meka_RewardKill(Task* victim) {
    const MekaSlot* v = Meka_SlotOf(victim);
    const BattleObject* vo = Bat_Obj(victim);
    // Only a victim of side 2 gives recovery, and none is given once the player's actor is
    // defeated.
    if (!v || v->side != 2 || !vo->params || IsDefeated(Bat_PlayerTask()))
        return;
    const MekaParams* p = vo->params;
    // Level 5 with 10 per level and a base of 200 gives 250 x 100 / 250 = 100. Scale 384 raises it
    // to 150, special to 225, and survival cuts that to 56.
    int64_t r = (int64_t(v->level) * p->recoverLevel + p->recoverBase) * 100 / 250;
    if (GameMode != GM_HELL)
        r = r * vo->scale / 256;
    if (v->special)
        r = r * 150 / 100;
    if (GameMode == GM_SURVIVAL)
        r /= 4;
    for (const MekaSlot& m : MekaSlots) {
        Task* t = SlotTask(m);
        BattleObject* o = Bat_Obj(t);
        if (!o || m.side == v->side || o->suspend != 0 || (o->state & OBJ_DEFEATED))
            continue;
        // Every living opponent of the victim gets the full amount, not a share. It goes into
        // pending, so the life itself does not change here.
        o->life[0].pending = Clamp32(int64_t(o->life[0].pending) + r);
    }
}

void Meka_FrameEnd(Task* task) {
    BattleObject* o = Bat_Obj(task);
    if (!o)
        return;
    o->takeOver = 0;
    // The hit goes first because target choice and combo end both read the hurt and defeated
    // states.
    Meka_ApplyPendingHit(task);
    Meka_ChooseTarget(task);
    Meka_EndCombo(task);
}

void Meka_ChooseTarget(Task* task) {
    MekaSlot* s = Meka_SlotOf(task);
    const BattleObject* o = Bat_Obj(task);
    // The target is kept for as long as the actor's own combo runs.
    if (!s || ReadyMode() || s->inCombo)
        return;
    const bool keepDefeated = o->block && (o->block->flags & BLOCK_TARGET_DEFEATED);
    const int32_t x = task->position->now.x, y = task->position->now.y;
    int64_t best = INT64_MAX, frontDist = 0;
    int32_t front = -1, behind = -1;
    bool nearestInFront = true;
    for (int32_t i = 0; i < MEKA_SLOTS; i++) {
        const MekaSlot& m = MekaSlots[i];
        // The sides first: they rule out most slots without their task.
        if (m.side == s->side)
            continue;
        // Sides 0 and 1 are allies and never target each other.
        if ((m.side == 0 || m.side == 1) && (s->side == 0 || s->side == 1))
            continue;
        Task* t = SlotTask(m);
        const BattleObject* mo = Bat_Obj(t);
        if (!mo || t == task || mo->suspend != 0)
            continue;
        if ((mo->state & OBJ_DEFEATED) && !keepDefeated)
            continue;
        if (m.set == 17)
            continue;
        // Set 16 is no target once its parent is defeated, and never for side 1.
        if (m.set == 16 && (IsDefeated(TASK_Resolve(mo->parent)) || s->side == 1))
            continue;
        const int64_t dx = int64_t(t->position->now.x) - x, dy = int64_t(t->position->now.y) - y;
        // The squared distance divided by 256, which needs no root: 160 pixels apart on level
        // ground gives 100.
        const int64_t dist = (dx * dx + dy * dy) / 256;
        // On equal distance the lower slot stays. Only an opponent nearer than all earlier ones is
        // noted, whether it is in front or behind.
        if (dist >= best)
            continue;
        best = dist;
        // An opponent at exactly the same x counts as behind.
        const bool inFront = (s->facing == 4 && dx < 0) || (s->facing == 8 && dx > 0);
        if (inFront) {
            front = i;
            frontDist = dist;
        } else {
            behind = i;
        }
        nearestInFront = inFront;
    }
    int32_t target;
    // With nobody found this yields -1. If the nearest is behind, one in front is still preferred
    // between 200 and 300, about 227 to 277 pixels: at 250 the front one is taken, at 350 the one
    // behind.
    if (nearestInFront)
        target = front;
    else
        target = front >= 0 && frontDist > 200 && frontDist < 300 ? front : behind;
    s->target = int8_t(target);
    s->targetDistance = best == INT64_MAX ? 0 : Clamp32(best);
    s->between = 0;
    if (target < 0)
        return;
    const Task* tt = SlotTask(MekaSlots[target]);
    const int32_t lo = std::min(x, tt->position->now.x), hi = std::max(x, tt->position->now.x);
    // Counts everyone from this actor's x to the target's, both ends included and whatever their
    // side. The target itself is counted, so a clear path gives 1.
    for (const MekaSlot& m : MekaSlots) {
        Task* t = SlotTask(m);
        const BattleObject* mo = Bat_Obj(t);
        if (!mo || t == task || mo->suspend != 0)
            continue;
        if (t->position->now.x >= lo && t->position->now.x <= hi)
            s->between++;
    }
}

// Returns 1 while the combo goes on or there is none to end, and 0 once it has been closed and
// reset.
int Meka_EndCombo(Task* task) {
    MekaSlot* s = Meka_SlotOf(task);
    BattleObject* o = Bat_Obj(task);
    if (!s)
        return 0;
    bool stay = false;
    for (const MekaSlot& m : MekaSlots) {
        if (m.side == s->side || m.set == 17)
            continue;
        Task* t = SlotTask(m);
        const BattleObject* mo = Bat_Obj(t);
        if (!mo || t == task || mo->suspend != 0)
            continue;
        if (m.set == 16 && m.cmdSlot == 22)
            continue;
        if (mo->block && (mo->block->flags & BLOCK_GUARD_POINT))
            stay = true;
        const bool hurt = Meka_IsHurtSlot(m.cmdSlot) || Bat_TestFlag(mo, FLAG_PENDING_HIT);
        // One hurt opponent is enough to keep the combo open. A defeated one lying in state 22 no
        // longer is, or the combo would never end after a kill.
        if (hurt && !((mo->state & OBJ_DEFEATED) && m.cmdSlot == 22))
            return 1;
    }
    if (!s->inCombo) {
        for (const MekaSlot& m : MekaSlots) {
            if (m.side == s->side)
                continue;
            Task* t = SlotTask(m);
            const BattleObject* mo = Bat_Obj(t);
            if (!mo)
                continue;
            if (!(mo->block && (mo->block->flags & BLOCK_GUARD_POINT)))
                Gauge_SetTrailDelay(t, 0);
        }
    }
    // An opponent in a guard point holds the combo open, but only after the trail delays above
    // have been handled.
    if (stay)
        return 1;
    if (!s->inCombo && s->comboHits == 0) {
        // Actors of these three sets may close a combo without having hits of their own, provided
        // the actor in target1 is in one.
        const bool follows = s->set == 15 || s->set == 10 || s->set == 23;
        const MekaSlot* ts = Meka_SlotOf(TASK_Resolve(o->target1));
        if (!(follows && ts && ts->inCombo))
            return 1;
    }
    // A tenth of the damage, so the cheer limit of 150 below stands for 1500 damage.
    const int32_t d = Clamp32(int64_t(s->comboDamage) * 100 / 1000);
    if (o->slotNo == BattleWorld.playerSlot) {
        Task* display = TASK_Resolve(BattleWorld.comboDisplay);
        if (s->comboHits >= 2)
            ComboDisplay_Show(display);
        ComboDisplay_Flush(display);
        if (ComboRecord* r = BattleWorld.curCombo) {
            // Each best value is kept on its own, so hits, damage and moves may come from
            // different combos.
            r->hits = std::max(r->hits, s->comboHits);
            r->damage = std::max(r->damage, d);
            r->moves = std::max(r->moves, s->comboMoves);
        }
    }
    if (s->side != 2 && !(o->state & OBJ_DEFEATED) && s->comboMoves > 1) {
        int32_t allies[MEKA_SLOTS], count = 0;
        for (int32_t i = 0; i < MEKA_SLOTS; i++) {
            Task* t = SlotTask(MekaSlots[i]);
            const BattleObject* mo = Bat_Obj(t);
            if (mo && MekaSlots[i].side == 1 && mo->suspend == 0 && !(mo->state & OBJ_DEFEATED) &&
                !Meka_IsHurt(t))
                allies[count++] = i;
        }
        // No ally: no cheer (and no draw).
        if (count > 0) {
            const int32_t pick = allies[Sys_Rand() % count];
            const int32_t h = s->comboHits, sc = s->comboScore;
            int32_t entry = -1;
            // The highest level whose limits are all met wins. With d 80, 130 hits and score 90,
            // level 3 fails on the score and level 2 is played.
            if ((d >= 150 || h >= 200) && sc >= 150)
                entry = 4;
            else if ((d >= 100 || h >= 125) && sc >= 100)
                entry = 3;
            else if ((d >= 75 || h >= 75) && sc >= 75)
                entry = 2;
            else if ((d >= 50 || h >= 50) && sc >= 50)
                entry = 1;
            else if ((d >= 25 || h >= 25) && sc >= 25)
                entry = 0;
            if (entry >= 0)
                Meka_PlayVoice(SlotTask(MekaSlots[pick]), 5, entry);
        }
    }
    // The trials keep their best combo score.
    if (s->side == 0) {
        if (GameMode == GM_TRIAL_TEAM && HitHooks.trialTeamUpdateMaxCombo)
            HitHooks.trialTeamUpdateMaxCombo(s->comboScore);
        if (GameMode == GM_TRIAL_SOLO && HitHooks.trialSoloUpdateMaxCombo)
            HitHooks.trialSoloUpdateMaxCombo(s->comboScore);
    }
    if (GameMode == GM_PRACTICE && MekaHooks.endCombo)
        MekaHooks.endCombo(task);
    // Comes last because everything above still reads the counters. The targets are reset too, so
    // their counts do not run on into the next combo.
    Meka_ResetCombo(task);
    if (Task* t1 = TASK_Resolve(o->target1))
        Meka_ResetCombo(t1);
    if (Task* t2 = TASK_Resolve(o->target2))
        Meka_ResetCombo(t2);
    return 0;
}

void Meka_ResetCombo(Task* task) {
    MekaSlot* s = Meka_SlotOf(task);
    BattleObject* o = Bat_Obj(task);
    if (!s)
        return;
    s->inCombo = 0;
    s->comboMoves = s->comboScore = s->comboExtra = 0;
    s->comboHits = 0;
    s->comboDamage = 0;
    s->cancels = 0;
    o->hitCount = 0;
    for (int32_t i = 0; i < MEKA_CMD_SLOTS; i++)
        s->comboSlotHits[i] = s->cmdUses[i] = s->comboSlotDamage[i] = 0;
    Cpu_ResetCombo(o->slotNo);
}

void Meka_ResetForBattle(Task* task) {
    MekaSlot* s = Meka_SlotOf(task);
    BattleObject* o = Bat_Obj(task);
    if (!s)
        return;
    TASK_SetPosition(task, task->position->now.x, BattleMap.groundLine);
    // The state is written directly, not through Meka_SetState, so no leave handling runs and the
    // move being played is not changed here.
    s->cmdSlot = 0;
    o->cmdSlot = 0;
    Motion_ResetDefaults(task);
    Meka_ResetCombo(task);
    o->recoveryByte = 100;
    s->jumps = s->airDashes = 0;
    s->cancels = 0;
    s->down = 0;
    s->cancelOpen = 1;
    s->finishing = 0;
    s->steps = 0;
    s->cPress = 0;
    s->cPressCount = 0;
    s->expYield = 0;
    s->flash = 0;
    s->allyDelay = s->slowDown = s->speedMod = s->steps2 = 0;
    s->frames = 0;
}

// ---------------------------------------------------------------------------
// Cancels, children and entrances.

int Meka_CanCancel(const Task* task) {
    const MekaSlot* s = Meka_SlotOf(task);
    const BattleObject* o = Bat_Obj(task);
    if (!s || (o->state & OBJ_DEFEATED))
        return 0;
    if ((o->block && (o->block->flags & BLOCK_NO_FORCED_CANCEL)) || !o->move || o->move->type == 0)
        return 0;
    if (s->side == 2)
        return 1;
    // Side 2 cancels for free; the others need one whole unit of red. A stored value of 4095 still
    // counts as 0.
    return Meka_GetGauge(&s->gauges, 0) >= 1;
}

// Plays the effects and counts the cancel, but spends no gauge. Speed, light and camera change
// only for the player's actor, and more strongly if its combo has hit.
int Meka_CancelFx(Task* task) {
    MekaSlot* s = Meka_SlotOf(task);
    BattleObject* o = Bat_Obj(task);
    if (!s)
        return 1;
    if (o->slotNo == BattleWorld.playerSlot) {
        SpeedSlot* speed = BattleWorld.speed.slots;
        if (s->comboHits > 0) {
            speed[3] = {0, {}, 256, 0, 64, 512, 12, 0};
            o->susceptibility[3] = 100;
            o->susceptibility[1] = 100;
            speed[1].value = SPEED_NEUTRAL;
            speed[1].step = speed[1].stepTarget = speed[1].stepChange = 0;
            BrightSlot& b = BattleWorld.bright.slots[3];
            b.mode = 0;
            b.value = 14336;
            b.target = 31;
            b.step = -384;
            const int32_t cur = BattleMap.baseZoom;
            MAP_ZoomBySpeed(3, cur + 800, cur, 10, 5);
        } else {
            speed[3].step = speed[3].stepTarget = 128;
            speed[1].step = speed[1].stepTarget = 128;
        }
        BattleWorld.slowCauser = task->index;
        // The lines are centred half the sprite box above the position, or on the position itself
        // without a sprite.
        Fx_SetFocusLines(30, task->position->now.x,
                         task->position->now.y - (task->sprite ? task->sprite->boxH / 2 : 0),
                         {{100, 0}, {0, 500}, {16, 0}, {128, 128}, {8, 8}});
    }
    Se_Play(229, 0);
    Voice_StopForState(&o->voice);
    s->cancels++;
    return 1;
}

int Meka_SetChild(Task* child, Task* parent, int32_t set) {
    const MekaSlot* ps = Meka_SlotOf(parent);
    const BattleObject* po = Bat_Obj(parent);
    BattleObject* co = Bat_Obj(child);
    const int32_t slot = Meka_FindFreeSlot();
    if (!ps || !co || slot < 0)
        return 0;
    // A child of side 0 joins side 1. The parent's final level becomes the child's base level, so
    // it can be raised again: in a normal battle a side 0 parent with base 10 has level 12 and its
    // child 13.
    Meka_InitSlot(child, ps->side == 0 ? 1 : ps->side, slot, set, ps->level, ps->cpu, po->scale,
                  ps->finish, 0);
    co->life[0].max = -1;
    if (GameModeFlag == 0)
        Meka_InitFromParams(slot);
    return 1;
}

void Meka_SpawnPos(int32_t set, int32_t* x, int32_t* slot) {
    *slot = CMD_ENTRANCE;
    switch (set) {
        case 13:
        case 30:
        case 31:
        case 32:
        case 36:
        case 37:
        case 38:
        case 39:
        case 54:
        case 55:
        case 56:
        case 57:
        case 61: {
            // These sets appear at a random x between two map edges. If the edges leave no room,
            // the left one is used and no number is drawn, which also avoids a remainder by zero.
            const int32_t left = MAP_GetEdgeX(2), width = MAP_GetEdgeX(3) - left;
            *x = width > 0 ? left + Sys_Rand() % width : left;
            break;
        }
        case 87:
            *x = BattleMap.width - 200;
            break;
        default:
            *x = MAP_GetEdgeX(4);
            break;
    }
}

// ---------------------------------------------------------------------------
// Voices and resources.

void Meka_PlayVoice(Task* task, int32_t situation, int32_t entry) {
    BattleObject* o = Bat_Obj(task);
    if (!o || !o->params || !Bat_VoiceOption())
        return;
    if (ReadyMode() && !Bat_ScriptVoiceSwitch())
        return;
    // An actor whose speedMod lies below -999 stays silent.
    if (o->slot && o->slot->speedMod < -999)
        return;
    int32_t group = 0, voice = 0;
    if (MekaParams_PickVoice(o->params, situation, entry, &group, &voice))
        Voice_PlayForState(&o->voice, group, voice, -1);
}

void Meka_LogCounts() {
    Sys_DebugPrint("Surf = %4d / %4d", SurfSlot_Count(), 1024);
    Sys_DebugPrint("Spr  = %4d / %4d", SprObj_Count(), SPROBJ_COUNT);
    Sys_DebugPrint("Obj  = %4d / %4d", Spr_Count(), 80);
}

static void SetVoices(int32_t set, bool load) {
    const MekaParams* p = ParamsOfSet(set);
    if (!p)
        return;
    for (const auto& situation : p->voices) {
        for (const MekaVoice& v : situation) {
            // -998 in either field marks an unused entry. Loading and unloading share this loop so
            // that every voice loaded for a set is also given back.
            if (v.group == -998 || v.voice == -998)
                continue;
            if (load)
                Voice_Load(v.group, v.voice);
            else
                Voice_Unload(v.group, v.voice);
        }
    }
}

static const char* SetName(int32_t set) {
    return set >= 0 && set < DbRoot.grpCount && DbRoot.grps ? DbRoot.grps[set].name : "";
}

int Meka_LoadRes(int32_t set) {
    // The name is printed with at most 32 characters, so a field without a zero byte is not read
    // beyond that.
    Sys_DebugPrint("------------------- □%3d : %.32s", set, SetName(set));
    Grp_LoadResources(set, -1, -333, -333);
    SetVoices(set, true);
    Meka_LogCounts();
    return 1;
}

int Meka_FreeRes(int32_t set) {
    Sys_DebugPrint("------------------- ■%3d : %.32s", set, SetName(set));
    SetVoices(set, false);
    Grp_ReleaseResources(set, -1);
    Meka_LogCounts();
    return 1;
}

// ---------------------------------------------------------------------------
// Move gauges.

int32_t Meka_GetGauge(const GaugePair* pair, int32_t which) {
    if (!pair)
        return 0;
    // Whole units only: the fraction is cut off, so 8191 counts as 1.
    return (which == 0 ? pair->red : pair->blue) / 4096;
}

int Meka_AddGauge(Task* actor, int32_t which, int32_t amount, int32_t spill) {
    // A launched object changes the gauges of the actor it belongs to.
    const BattleObject* o = Bat_Obj(actor);
    MekaSlot* s = o ? o->slot : nullptr;
    if (!s || amount == 0)
        return 0;
    GaugePair& p = s->gauges;
    int32_t& g = which == 0 ? p.red : p.blue;
    int32_t& other = which == 0 ? p.blue : p.red;
    // The total both gauges share, in 64 bits so that the sums below cannot overflow.
    const int64_t m = int64_t(p.length) * 4096;
    // The practice mode's rule 2 keeps red full and blue empty.
    if (GameMode == GM_PRACTICE && HudAdv.practiceGaugeRule &&
        HudAdv.practiceGaugeRule(s->side) == 2) {
        p.red = Clamp32(std::max<int64_t>(m, 0));
        p.blue = 0;
        return 0;
    }
    int result = 0;
    int64_t v = int64_t(g) + amount;
    if (v <= 0) {
        v = 0;
        result = 1;
    }
    g = Clamp32(v);
    // What no longer fits is taken from the other gauge by the spill percentage. With length 4 and
    // both at 2 units, adding 1 to red at spill 100 gives 3 and 1, at spill 50 it gives 2.5 and
    // 1.5, and at spill 0 red stays at 2.
    if (other > m - g) {
        const int64_t give = (m - g - other) * spill / 100;
        Meka_AddGauge(actor, which == 0 ? 1 : 0, Clamp32(give), 100);
    }
    // Both gauges are references, so this sees what the nested call changed. The result is 1 when
    // a gauge reaches its limit at either end.
    if (g >= m - other) {
        g = Clamp32(std::max<int64_t>(m - other, 0));
        result = 1;
    }
    return result;
}

void Meka_BindGauge(Task* actor) {
    MekaSlot* s = Meka_SlotOf(actor);
    if (!s)
        return;
    const int32_t n = actor->battle->slotNo;
    // Each slot owns two display numbers: slot 3 has 6 for red and 7 for blue. For side 0 the blue
    // one is left as it was.
    s->gauges.redDisplay = int8_t(2 * n);
    if (s->side != 0)
        s->gauges.blueDisplay = int8_t(2 * n + 1);
    s->gaugeRef = &s->gauges;
}

// The settings' battle-voice option, which the adventure hands the
// animation processes as well (null: on).
int32_t Bat_VoiceOption() {
    return ProcHooks.battleVoiceOn ? ProcHooks.battleVoiceOn() : 1;
}
