/*
 * Creates battle objects on top of tasks, starts moves on them and advances those moves frame by
 * frame. A move is a list of steps: loop steps are followed until a block step is reached, and
 * entering a block hands its entries to motion, collision, attack and the other subsystems.
 * Bat_UpdateObjects is the frame's entry point; an object's speed percentage fills an accumulator,
 * and a frame step passes when it reaches 100. Objects refer to one another by index and
 * generation, and Bat_ObjUnlink clears or reroutes those references before an object is freed. The
 * hook functions at the top give the animation processes their view of this state, with neutral
 * values for tasks that have no object.
 */
#include "battle/object.h"

#include <algorithm>
#include <cstdlib>

#include "battle/battle.h"
#include "battle/broadphase.h"
#include "battle/camera.h"
#include "battle/meka.h"
#include "battle/phases.h"
#include "battle/world.h"
#include "engine/database.h"
#include "engine/mapstate.h"
#include "engine/sprobj.h"
#include "platform/io/debug.h"
#include "platform/io/gamestate.h"
#include "platform/io/memory.h"
#include "platform/io/random.h"

namespace {

bool IsBattleCategory(int32_t c) {
    return c == TASK_MEKA || c == TASK_TAMA || c == TASK_EFFECT;
}

// Both halves must match: the index alone could belong to a later task that took over the same
// place.
bool Names(const TaskRef& ref, const Task* task) {
    return ref.index == task->index && ref.generation == task->generation;
}

// Saturates instead of wrapping. A cost of 600000 times 4096 is 2457600000, beyond the 32-bit
// range, so its negative comes out as INT32_MIN and stays a deduction.
int32_t Clamp32(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}

// The head value counts in 256ths of a percent: 25600 gives 100, and 12900 gives 50 because the
// division drops the fraction.
int32_t GlobalSpeedPercent() {
    return BattleWorld.speed.head.value / 256;
}

// The link parent of an object driven by a link point: the object the
// current link resolves to (none when not linked or when it is gone).
Task* LinkParent(Task* task) {
    return Link_GetParent(task);
}

// ---------------------------------------------------------------------------
// What the animation processes read and change of a battle object.

BattleObject* ObjOf(Task* task) {
    // An inactive task counts as having no object even if the pointer is still set, so the hooks
    // below fall back to their neutral answers for it.
    return task && task->active ? task->battle : nullptr;
}

ProcessState* HookState(Task* task) {
    BattleObject* o = ObjOf(task);
    return o ? &o->procs : nullptr;
}
Task* HookParent(Task* task) {
    const BattleObject* o = ObjOf(task);
    return o ? TASK_Resolve(o->parent) : nullptr;
}
// Reports -1 until a move has been started, since the set number means nothing without a move.
int32_t HookMoveSet(Task* task) {
    const BattleObject* o = ObjOf(task);
    return o && o->move ? o->set : -1;
}
const WazaRecord* HookMove(Task* task) {
    const BattleObject* o = ObjOf(task);
    return o ? o->move : nullptr;
}
int32_t HookScale(Task* task) {
    const BattleObject* o = ObjOf(task);
    return o ? o->scale : 256;
}
void HookSetScale(Task* task, int32_t scale) {
    if (BattleObject* o = ObjOf(task))
        o->scale = scale;
}
// Returns 0 and leaves the output untouched when the object has no actor slot. A launched object
// shares its parent's slot, so actorTask is the task of the actor behind it and not necessarily
// the task passed in.
int HookActorSlot(Task* task, ProcActorSlot* out) {
    const BattleObject* o = ObjOf(task);
    if (!o || !o->slot)
        return 0;
    out->side = o->slot->side;
    out->set = o->slot->set;
    out->speedModifier = o->slot->speedMod;
    out->isPlayer = o->slotNo == BattleWorld.playerSlot ? 1 : 0;
    out->actorTask = TASK_Resolve(o->slot->task);
    return 1;
}
int32_t HookFramesToStep(Task* task) {
    const BattleObject* o = ObjOf(task);
    return o ? o->framesToStep : 1;
}
int32_t HookSpeedPercent(Task* task) {
    const BattleObject* o = ObjOf(task);
    return o ? o->speed : 100;
}
void HookSetSusceptibility(Task* task, int32_t slot, int32_t percent) {
    BattleObject* o = ObjOf(task);
    if (o && slot >= 0 && slot < CTRL_SLOTS)
        o->susceptibility[slot] = percent;
}
int32_t HookSpeedSlotValue(int32_t slot) {
    return slot >= 0 && slot < CTRL_SLOTS ? BattleWorld.speed.slots[slot].value : SPEED_NEUTRAL;
}
void HookSpeedSlotHold(int32_t slot, int32_t value) {
    if (slot < 0 || slot >= CTRL_SLOTS)
        return;
    SpeedSlot& s = BattleWorld.speed.slots[slot];
    // Clearing the mode and the step fields together with the value leaves nothing of an earlier
    // change behind to move the held value.
    s.mode = 0;
    s.value = value;
    s.step = s.stepTarget = s.stepChange = 0;
}
int32_t HookSlowCauser() {
    return BattleWorld.slowCauser;
}
void HookSetSlowCauser(int32_t index) {
    BattleWorld.slowCauser = index;
}
int32_t HookBrightness() {
    return BatBrightness;
}
void HookBrightSlotHold(int32_t slot, int32_t value) {
    if (slot < 0 || slot >= CTRL_SLOTS)
        return;
    BrightSlot& s = BattleWorld.bright.slots[slot];
    s.mode = 0;
    s.value = value;
    s.target = 31;
    s.step = 0;
}
int32_t HookZoomSlotValue(int32_t slot) {
    const ZoomSlot* s = Bat_ZoomSlot(slot);
    // A value of -999 marks a zoom slot that sets nothing; the map's base zoom then stands in, as
    // it does for a slot number that gives no slot.
    return s && s->value != -999 ? s->value : BattleMap.baseZoom;
}
int32_t HookFrameCounter() {
    return int32_t(BattleWorld.frameCounter);
}

// The voice state that speaks for an object: the companions and the
// following sets speak through the first actor of the set they belong to
// (none: no voice), every other object for itself.
VoiceState* HookVoiceSpeaker(Task* task) {
    BattleObject* o = ObjOf(task);
    if (!o)
        return nullptr;
    auto firstOfSet = [](int32_t set) -> VoiceState* {
        for (const MekaSlot& m : MekaSlots) {
            if (m.inUse && m.set == set) {
                // The search ends at the first slot in use with this set. If that actor's object
                // is gone the answer is no voice, and later slots are not tried.
                BattleObject* mo = ObjOf(TASK_Resolve(m.task));
                return mo ? &mo->voice : nullptr;
            }
        }
        return nullptr;
    };
    switch (o->set) {
        case 15:
        case 16:
            return firstOfSet(15);
        case 10:
            return firstOfSet(10);
        case 11:
        case 12: {
            Task* t = TASK_Resolve(o->target1);
            const BattleObject* to = ObjOf(t);
            // These companions fall silent while their first target is in set 23 or is hurt. With
            // no target at all they still speak through set 10.
            if (to && (to->set == 23 || Meka_IsHurt(t)))
                return nullptr;
            return firstOfSet(10);
        }
        default:
            return &o->voice;
    }
}

// The object has to stay attached to the task during the first calls: unlinking reads its slot and
// chains, and Bat_ObjFreeData finds the loop counters through it. Only then is it deleted and the
// pointer cleared.
void ReleaseObject(Task* task) {
    Bat_ObjUnlink(task);
    Launch_DetachChild(task);
    Bat_ObjFreeData(task);
    delete task->battle;
    task->battle = nullptr;
    TASK_NoteGeometry(task->index);
}

void DeleteTask(Task* task) {
    if (task && task->active)
        TASK_Delete(task);
}

}  // namespace

// Both ends are included and the range is clipped to the flag array, so 0 to 18 clears nineteen
// flags and an oversized last does no harm.
void Bat_ClearFlags(BattleObject* o, int32_t first, int32_t last) {
    for (int32_t n = std::max(first, 0); n <= last && n < STATUS_FLAG_COUNT; n++)
        o->flags[n] = 0;
}

// ReleaseObject holds the delete for battle objects, and it is reached through the release pointer
// set here. Install the hooks before the first task carrying an object is deleted, and before
// animation processes run.
void Bat_InstallHooks() {
    TASK_BattleObjectRelease = ReleaseObject;
    ProcessHooks& h = ProcHooks;
    h.state = HookState;
    h.parent = HookParent;
    h.moveSet = HookMoveSet;
    h.move = HookMove;
    h.scale = HookScale;
    h.setScale = HookSetScale;
    h.actorSlot = HookActorSlot;
    // The view test comes with the collision (neutral until then).
    h.actorInView = nullptr;
    h.launchSetup = Launch_Setup;
    h.playerActor = Bat_PlayerTask;
    h.framesToStep = HookFramesToStep;
    h.speedPercent = HookSpeedPercent;
    h.setSusceptibility = HookSetSusceptibility;
    h.calcStepFrames = Bat_ObjCalcStepFrames;
    h.speedSlotValue = HookSpeedSlotValue;
    h.speedSlotHold = HookSpeedSlotHold;
    h.slowCauser = HookSlowCauser;
    h.setSlowCauser = HookSetSlowCauser;
    h.brightness = HookBrightness;
    h.brightSlotHold = HookBrightSlotHold;
    h.zoomSlotValue = HookZoomSlotValue;
    h.zoomBySpeed = MAP_ZoomBySpeed;
    h.setBlur = MAP_SetBlur;
    h.frameCounter = HookFrameCounter;
    h.voiceSpeaker = HookVoiceSpeaker;
}

// ---------------------------------------------------------------------------
// Objects.

Task* Bat_ObjCreate(int32_t category) {
    if (!IsBattleCategory(category))
        return nullptr;
    // Debug switch 13 suppresses effects. Callers see the same null as for a full pool, so they
    // need no special case.
    if (category == TASK_EFFECT && Dbg_IsOn(13))
        return nullptr;
    // A full sprite table or task pool gives no object; every caller checks.
    int32_t sprite = SprObj_FindFree();
    // The free sprite is looked up before the task is made, so running out here leaves no
    // half-built task to undo. If the task creation below fails, the sprite has only been found,
    // not taken.
    if (sprite < 0) {
        Sys_DebugPrint("Bat_ObjCreate: no free sprite object");
        return nullptr;
    }
    Task* task = TASK_Create(category, 0);
    if (!task)
        return nullptr;
    TaskSprite* ts = TASK_AttachSprite(task);
    TASK_AttachPosition(task);
    BattleObject* o = new BattleObject();
    task->battle = o;
    if (!SprObj_Create(sprite, task->index, 144, 0, 0, 0, 0)) {
        // Sprite file 0 is not loaded yet: the object shows frame 0 of file
        // 0 once it is (a frame object of an absent file draws nothing).
        SprObj_CreateCustom(sprite, task->index, 144, nullptr);
        if (SpriteObject* so = SprObj_Get(sprite)) {
            so->type = SPROBJ_FRAME;
            so->file = 0;
            so->frame = 0;
        }
    }
    ts->sprObj = sprite;
    task->mainSprite = sprite;
    TASK_NoteGeometry(task->index);
    if (SpriteObject* so = SprObj_Get(sprite))
        so->centre = 1;
    o->scale = 256;
    // At 100 a slowdown acts on the object in full; lower values weaken it in
    // Bat_ObjCalcStepFrames.
    for (int32_t& s : o->susceptibility)
        s = 100;
    o->recoveryByte = 100;
    o->hitStop = 0;
    o->launchChannel = -1;
    o->voice = {-1, 0, 0};
    // No looped sound effect is held until a move starts one (an object
    // deleted before its first move stops none).
    for (int32_t& id : o->procs.loopedSe)
        id = -1;
    // The -1 values mean "none" in these fields. SpeedLines, for one, draws nothing for a negative
    // direction until a block supplies one.
    o->speedLineDir = -1;
    o->heldAngle = -1;
    o->slotNo = -1;
    // Remainders 0, 1 and 2 become 1, 0 and -1, so each jitter component shifts by at most one.
    o->jitter[0] = 1 - Sys_Rand() % 3;
    o->jitter[1] = 1 - Sys_Rand() % 3;
    return task;
}

int Bat_ObjPlace(Task* task, Task* parent, int32_t set, int32_t move, int32_t step, int32_t x,
                 int32_t y, int32_t flags) {
    BattleObject* o = Bat_Obj(task);
    if (!o)
        return 0;
    TASK_SetPosition(task, x, y);
    if (SpriteObject* so = SprObj_Get(TASK_MainSprite(task))) {
        so->x = task->position->now.x;
        so->y = task->position->now.y;
        so->height = 0;
    }
    // The height read back after placing decides the starting state: anything other than zero
    // counts as airborne.
    Bat_SetFlag(o, task->position->now.z != 0 ? FLAG_AIRBORNE : FLAG_GROUNDED);
    Motion_ResetDefaults(task);
    // A return of 0 can mean the task has already been deleted by Bat_ObjStartMove. The initial
    // motion is applied only after success, because entering the first block is what selects that
    // motion.
    if (!Bat_ObjStartMove(task, parent, set, move, step, flags))
        return 0;
    Motion_ApplyInitial(task);
    return 1;
}

Task* Bat_ObjCreateAt(int32_t category, Task* parent, int32_t set, int32_t move, int32_t x,
                      int32_t y) {
    Task* task = Bat_ObjCreate(category);
    if (!task)
        return nullptr;
    // Placing the object can delete the task, so the raw pointer is not trusted afterwards. The
    // reference resolves to nothing in that case, which also prevents a second delete on the
    // failure path.
    const TaskRef ref = TASK_Ref(task);
    if (Bat_ObjPlace(task, parent, set, move, 0, x, y, 0))
        return TASK_Resolve(ref);
    if (Task* t = TASK_Resolve(ref))
        TASK_Delete(t);
    return nullptr;
}

// Set, move and step numbers are checked before anything changes, so bad arguments leave the
// running move intact. Failures further down are different: without loop counters the object has
// already taken on the new move, and a step list that ends without a block deletes the task. After
// a 0 the caller must resolve a reference before using the task again.
int Bat_ObjStartMove(Task* task, Task* parent, int32_t set, int32_t moveNo, int32_t step,
                     int32_t flags) {
    BattleObject* o = Bat_Obj(task);
    if (!o || set < 0 || set >= DbRoot.grpCount || !DbRoot.bodies)
        return 0;
    GrpBody* body = &DbRoot.bodies[set];
    if (!body->moves || moveNo < 0 || moveNo >= body->moveCount)
        return 0;
    WazaRecord* move = &body->moves[moveNo];
    if (step < 0 || step >= move->stepCount)
        return 0;
    // Channels, loop counters, looped sounds and processes of the old move are given up while
    // o->move still points to it.
    if (o->move)
        Bat_ObjFreeData(task);
    Motion_TakeOverInertia(task, flags);
    const bool meka = task->category == TASK_MEKA;
    if (meka && o->slot) {
        // This comparison needs the old set, so it must stay ahead of the assignment to o->set. A
        // new move within the same set keeps the CPU player's work data.
        if (set != o->set)
            Cpu_ClearWork(o->slotNo);
        o->params = body->params;
        o->slot->set = set;
    }
    o->body = body;
    o->set = set;
    o->moveNo = uint16_t(moveNo);
    o->move = move;
    // A counter of 60 starts the timer at 61: it reads 1 after 60 frame steps and 0 after 61,
    // where it stays. A move without a counter starts at 0.
    o->moveTimer = move->counter ? move->counter + 1 : 0;
    o->stepsInMove = 0;
    o->parent = TASK_Ref(parent);
    if (meka) {
        if (o->mekaSetUp == 1) {
            Meka_OnMoveStart(task, flags);
            // A value of 600 stops the opponents completely at first; Bat_MekaExtraUpdate turns
            // the remaining count into their speed modifier.
            if (o->slot && o->slot->set == 78 && moveNo == 42)
                o->slot->slowDown = 600;
        }
    } else if (const BattleObject* po = Bat_Obj(parent)) {
        // Launched objects act on behalf of their parent's actor, so they take over its owner,
        // slot, command slot and parameters. With no live parent the object keeps whatever it had.
        o->owner = po->owner;
        o->slot = po->slot;
        o->slotNo = po->slotNo;
        TASK_NoteGeometry(task->index);
        o->cmdSlot = po->cmdSlot;
        o->params = po->params;
        for (int32_t& s : o->susceptibility)
            s = 100;
        o->scale = po->scale;
        if (SpriteObject* so = SprObj_Get(TASK_MainSprite(task))) {
            so->scaleX = uint16_t(po->scale);
            so->scaleY = uint16_t(po->scale);
        }
    }
    o->killsWithMove = 0;
    o->repeatPenalty = 0;
    // The first use costs nothing and the penalty grows with the move's level: with action level 2
    // and three uses counted it is (2 + 1) * (3 - 1) = 6. The range check matters because cmdSlot
    // indexes the table.
    if (o->slot && o->cmdSlot >= 0 && o->cmdSlot < MEKA_CMD_SLOTS) {
        const int32_t uses = o->slot->cmdUses[o->cmdSlot];
        if (uses > 0)
            o->repeatPenalty = (move->actionLevel + 1) * (uses - 1);
    }
    // The counters must be ready before Bat_GotoStep below, since the starting step may itself be
    // a loop.
    if (!Bat_AllocStepCounters(task))
        return 0;
    Proc_ClearLoopedSe(task);
    Launch_AllocChannels(task);
    if (Bat_GotoStep(task, step) == STEP_DELETE) {
        DeleteTask(task);
        return 0;
    }
    return 1;
}

// Switches the move of an object that may have launched others. Like Bat_ObjStartMove it can
// delete the task, so a return of 0 makes the pointer unusable.
int Bat_ObjSetMove(Task* task, Task* parent, int32_t set, int32_t move, int32_t step,
                   int32_t flags) {
    if (!Bat_Obj(task))
        return 0;
    for (int32_t i = TaskActiveHead; i >= 0; i = TASK_DATA[i]->next) {
        Task* t = TASK_DATA[i];
        BattleObject* c = t->battle;
        // Suspended children are passed over. The others are marked before Bat_ObjStartMove runs,
        // because that call releases the launch channels of the old move.
        if (t == task || !c || c->suspend != 0 || !Names(c->parent, task))
            continue;
        Bat_SetFlag(c, FLAG_PARENT_SWITCHED);
        c->keepInChannel = 1;
    }
    if (!Bat_ObjStartMove(task, parent, set, move, step, flags))
        return 0;
    Bat_SetFlag(task->battle, FLAG_MOVE_SWITCHED);
    return 1;
}

// Picks which of the two life blocks counts. Actors use the first unless its kind is 4; other
// objects use the second unless its kind is 3.
LifeBlock* Bat_ObjGetVitality(Task* task) {
    BattleObject* o = Bat_Obj(task);
    if (!o)
        return nullptr;
    if (task->category == TASK_MEKA)
        return o->life[0].kind == 4 ? &o->life[1] : &o->life[0];
    return o->life[1].kind == 3 ? &o->life[0] : &o->life[1];
}

// Either the status flag or the current block can declare the object airborne, and one of them is
// enough. A task without an object is reported as not grounded.
int Bat_ObjIsGrounded(const Task* task) {
    const BattleObject* o = Bat_Obj(task);
    if (!o)
        return 0;
    return !Bat_TestFlag(o, FLAG_AIRBORNE) && !(o->block && (o->block->flags & BLOCK_AIRBORNE));
}

void Bat_ObjUnlink(Task* task) {
    BattleObject* dying = task->battle;
    if (!dying)
        return;
    // Kept in a local because dying->slot is cleared below, while the loop still has to find the
    // launched objects that share this slot.
    MekaSlot* const slot = task->category == TASK_MEKA ? dying->slot : nullptr;
    if (task->category == TASK_MEKA) {
        // The slot is freed only if it still names this task, so a slot that has passed to another
        // actor is left alone.
        if (dying->slot && dying->slot->inUse && Names(dying->slot->task, task))
            Meka_FreeSlot(dying->slotNo);
        Gauge_Remove(task);
        dying->slot = nullptr;
    }
    for (int32_t i = TaskActiveHead; i >= 0; i = TASK_DATA[i]->next) {
        Task* t = TASK_DATA[i];
        BattleObject* o = t->battle;
        if (t == task || !o)
            continue;
        if (Names(o->owner, task))
            o->owner = TaskRef();
        // Losing a parent or a target also raises a flag that the survivor can react to; losing an
        // owner or a hit partner just empties the reference.
        if (Names(o->parent, task)) {
            o->parent = TaskRef();
            Bat_SetFlag(o, FLAG_PARENT_GONE);
        }
        if (Names(o->target1, task)) {
            o->target1 = TaskRef();
            Bat_SetFlag(o, FLAG_TARGET1_GONE);
        }
        if (Names(o->target2, task)) {
            o->target2 = TaskRef();
            Bat_SetFlag(o, FLAG_TARGET2_GONE);
        }
        if (Names(o->hitPartner, task))
            o->hitPartner = TaskRef();
        Motion_ForgetTask(o, task);
        for (int32_t k = 0; k < 4; k++) {
            if (Names(o->chains[k], task))
                o->chains[k] = TaskRef();
        }
        // Chain 1 closes up over the dying shot.
        if (Names(o->chains[4], task))
            o->chains[4] = dying->chains[4];
        // Entries 4 and 7 inherit the dying object's entry 4, entries 5 and 6 its entry 5. If A
        // points to B and B to C through entry 4, A points to C once B is gone, so the list stays
        // connected.
        if (Names(o->chains[7], task))
            o->chains[7] = dying->chains[4];
        if (Names(o->chains[5], task))
            o->chains[5] = dying->chains[5];
        if (Names(o->chains[6], task))
            o->chains[6] = dying->chains[5];
        // An actor's launched objects keep no slot of an actor that is gone.
        if (slot && o->slot == slot) {
            o->slot = nullptr;
            TASK_NoteGeometry(t->index);
        }
    }
}

// Gives up what belongs to the running move but not the object itself, so it serves both a change
// of move and the final release. With loopCount at 0, LoopNext treats loop steps as passed instead
// of touching freed counters.
void Bat_ObjFreeData(Task* task) {
    BattleObject* o = Bat_Obj(task);
    if (!o)
        return;
    Launch_FreeChannels(task);
    Mem_Free(&o->loopCounters);
    o->loopCount = 0;
    Proc_StopLoopedSe(task);
    Proc_Abandon(task);
}

// ---------------------------------------------------------------------------
// Steps.

int Bat_AllocStepCounters(Task* task) {
    BattleObject* o = Bat_Obj(task);
    if (!o || !o->move)
        return 0;
    // Counters from an earlier move are freed first, and loopCount stays 0 until the new array
    // exists, so it never promises more entries than there are.
    Mem_Free(&o->loopCounters);
    o->loopCount = 0;
    const int32_t n = o->move->stepCount;
    if (n <= 0)
        return 1;
    // There is one counter for each step, not just for each loop, which lets LoopNext index the
    // array by step number.
    o->loopCounters = static_cast<int32_t*>(Mem_Alloc(sizeof(int32_t) * size_t(n)));
    if (!o->loopCounters)
        return 0;
    o->loopCount = n;
    return 1;
}

// The step after a LOOP step at index n: its target while rounds remain,
// else the next step (the counter back at 0).
static int32_t LoopNext(BattleObject* o, int32_t n) {
    const MoveStepLoop* p = static_cast<const MoveStepLoop*>(o->move->steps[n].params);
    if (!p || n >= o->loopCount)
        return n + 1;
    int32_t& counter = o->loopCounters[n];
    counter++;
    // The count includes the present visit. With 3 rounds, two visits jump to the target and the
    // third goes on; with 1 or 0 the first visit already passes. Resetting the counter lets an
    // enclosing loop run this one afresh.
    if (counter >= p->rounds) {
        counter = 0;
        return n + 1;
    }
    return p->target;
}

// Walks from step n through any loop steps until a block is entered. Running past the end of the
// list, or a loop target outside it, yields STEP_DELETE: the move is over and the caller decides
// about the object.
int32_t Bat_GotoStep(Task* task, int32_t n) {
    BattleObject* o = Bat_Obj(task);
    if (!o || !o->move)
        return STEP_DELETE;
    for (int32_t visits = 0;; visits++) {
        if (n == STEP_DELETE || n < 0 || n >= o->move->stepCount)
            return STEP_DELETE;
        // Loop steps that only lead to one another would keep this going forever. At the limit the
        // object stays where it is, with its last block still in force, and is not deleted.
        if (visits >= STEP_VISIT_LIMIT) {
            Sys_DebugPrint("Bat_GotoStep: set %d move %d loops without a block at step %d", o->set,
                           int32_t(o->moveNo), n);
            return STEP_RUNNING;
        }
        // The current step is recorded before the dispatch because Bat_StepBlock reads it from the
        // object.
        o->stepIndex = n;
        o->step = &o->move->steps[n];
        switch (o->step->kind) {
            case MOVESTEP_BLOCK:
                return Bat_StepBlock(task);
            case MOVESTEP_LOOP:
                n = LoopNext(o, n);
                break;
            default:
                // A kind nothing runs: the move holds at this step.
                Sys_DebugPrint("Bat_GotoStep: set %d move %d step %d has kind %d", o->set,
                               int32_t(o->moveNo), n, int32_t(o->step->kind));
                return STEP_RUNNING;
        }
    }
}

int32_t Bat_StepBlock(Task* task) {
    BattleObject* o = Bat_Obj(task);
    if (!o || !o->step)
        return STEP_RUNNING;
    const MoveStepBlock* p = static_cast<const MoveStepBlock*>(o->step->params);
    // A block step without parameters changes nothing, so the object carries on in the block it
    // already had.
    if (p)
        Waza_EnterBlock(task, p->block);
    return STEP_RUNNING;
}

// Resumes from a loop step the object is standing on. Each call counts as one more visit in that
// step's counter.
int32_t Bat_StepLoop(Task* task) {
    BattleObject* o = Bat_Obj(task);
    if (!o || !o->step || o->step->kind != MOVESTEP_LOOP)
        return STEP_RUNNING;
    return Bat_GotoStep(task, LoopNext(o, o->stepIndex));
}

// Makes block n current and lets every subsystem pick up its entry from it. A block number outside
// the move is reported and leaves the old block running.
void Waza_EnterBlock(Task* task, int32_t n) {
    BattleObject* o = Bat_Obj(task);
    if (!o || !o->move)
        return;
    if (n < 0 || n >= o->move->blockCount || !o->move->blocks) {
        Sys_DebugPrint("Waza_EnterBlock: set %d move %d has no block %d", o->set,
                       int32_t(o->moveNo), n);
        return;
    }
    WazaBlock* b = &o->move->blocks[n];
    // The block is stored before the calls below, since Bat_ObjApplyBlockSpeed reads its speed
    // settings from the object.
    o->blockNo = n;
    o->block = b;
    TASK_NoteGeometry(task->index);
    o->framesInBlock = 0;
    MekaSlot* slot = o->slot;
    // Cancel values other than 1 and 2 leave the slot's cancel state as the previous block set it.
    if (slot && b->cancel == 1)
        slot->cancelOpen = 1;
    else if (slot && b->cancel == 2)
        slot->cancelOpen = 0;
    if (b->flags & BLOCK_CLEAR_OPTION1)
        o->target1 = TaskRef();
    if (b->flags & BLOCK_CLEAR_OPTION2)
        o->target2 = TaskRef();
    if (GameMode != GM_BATTLE_READY) {
        if (slot && (b->flags & BLOCK_COUNT_JUMP))
            slot->jumps++;
        if (slot && (b->flags & BLOCK_COUNT_AIR_DASH))
            slot->airDashes++;
        // Timing 0 pays the amount once, on entry. Timing 1 is handled in Bat_ObjFrameStep and
        // pays again on each frame step spent in the block.
        if (b->redTiming == 0 && b->red != 0)
            Meka_AddGauge(task, 0, b->red, 100);
        if (b->blueTiming == 0 && b->blue != 0)
            Meka_AddGauge(task, 1, b->blue, 0);
        // trailFlag still describes the previous block here, so this catches the change from a
        // guard-point block to one without it. It must be tested before the flag is overwritten
        // below.
        if (o->trailFlag && !(b->flags & BLOCK_GUARD_POINT) && o->recovery == 0 &&
            !Bat_TestFlag(o, FLAG_PENDING_HIT))
            Gauge_SetTrailDelay(task, 10);
        o->trailFlag = (b->flags & BLOCK_GUARD_POINT) ? 1 : 0;
    }
    if (b->attackDir != WAZA_KEEP)
        o->speedLineDir = b->attackDir;
    Proc_EnterBlock(task, b);
    FreeMove_Select(task, b->freeMove);
    Cmd_Select(task, b->cmdTable);
    Link_Select(task, b->link);
    Motion_Select(task, b->motion);
    Inertia_Select(task, b->inertia);
    Collision_Select(task, b->contact);
    Attack_Select(task, b->attack);
    Reaction_Select(task, b->reaction);
    for (int32_t k = 0; k < 4; k++)
        Dir_Select(task, k, b->dir[k]);
    Bat_ObjApplyBlockSpeed(task);
    // Holds back the accumulator until Bat_ObjAfterStep has run for the new block, so its first
    // state is set up before any time passes in it.
    o->stepPending = 1;
}

// ---------------------------------------------------------------------------
// Speed.

int32_t Bat_ObjSpeedPercent(Task* task, int32_t global) {
    BattleObject* o = Bat_Obj(task);
    if (!o)
        return 0;
    // Worked out in 64 bits so that the products and sums of two 32-bit values cannot overflow
    // before the final clamp.
    int64_t p;
    // At a global speed of 50, adding 20 gives 70, scaling by 50 gives 25, and a fixed value
    // ignores the global speed. Results are held between 0 and 100, so a sum of 130 becomes 100.
    switch (o->speedMode) {
        case SPEED_ADD:
            p = int64_t(global) + o->speedValue;
            break;
        case SPEED_SCALE:
            p = int64_t(global) * o->speedValue / 100;
            break;
        case SPEED_PARENT_ADD:
        case SPEED_PARENT_SCALE: {
            // The parent modes build on the parent's own current speed, not the global one. If the
            // parent is gone the object runs at full speed.
            const BattleObject* po = Bat_Obj(TASK_Resolve(o->parent));
            if (!po) {
                p = 100;
                break;
            }
            // The parent's susceptibility is copied too, so Bat_ObjCalcStepFrames weighs a
            // slowdown for the child with the parent's values.
            std::copy(po->susceptibility, po->susceptibility + 6, o->susceptibility);
            p = o->speedMode == SPEED_PARENT_ADD ? int64_t(po->speed) + o->speedValue
                                                 : int64_t(po->speed) * o->speedValue / 100;
            break;
        }
        case SPEED_FIXED:
            p = o->speedValue;
            break;
        default:
            p = global;
            break;
    }
    return int32_t(std::clamp<int64_t>(p, 0, 100));
}

void Bat_ObjCalcStepFrames(Task* task) {
    BattleObject* o = Bat_Obj(task);
    if (!o)
        return;
    const int32_t w = BattleWorld.speed.head.winner;
    const int32_t s = w < 6 ? o->susceptibility[w] : 100;
    // Susceptibility shrinks the distance to full speed: speed 40 at 50 percent becomes 100 - 60 *
    // 50 / 100 = 70, and 0 percent restores 100. When slot 1 is the winner, this applies only to
    // the task recorded as the slow causer.
    if (s < 100 && (w != 1 || task->index == BattleWorld.slowCauser))
        o->speed = 100 - (100 - o->speed) * s / 100;
    const int32_t v = o->speed, a = o->accum;
    // At speed 0 no step is coming, which 0 expresses; otherwise the result is at least 1.
    if (v == 0) {
        o->framesToStep = 0;
        return;
    }
    int32_t f = (100 - a) / v;
    // Counts a partly used frame when some time has already built up: with 60 accumulated at speed
    // 30, 40 / 30 gives 1 and this makes it 2, matching 90 and then 120.
    if (v < a && 100 % v != 0)
        f++;
    o->framesToStep = std::max(f, 1);
}

void Bat_ObjUpdateSpeed(Task* task) {
    BattleObject* o = Bat_Obj(task);
    if (!o)
        return;
    int64_t p = Bat_ObjSpeedPercent(task, GlobalSpeedPercent());
    // The modifier counts in thousandths: -500 halves the speed, and -1000 or less stops the
    // actor. A positive one may exceed 100 percent, yet a frame still passes at most one step
    // because the accumulator is tested once.
    if (task->category == TASK_MEKA && o->slot)
        p = std::max<int64_t>(p * (1000 + int64_t(o->slot->speedMod)) / 1000, 0);
    // o->speed may hold a value already softened by susceptibility. Starting again from the raw
    // percentage keeps that softening from being applied on top of itself here.
    if (p != o->speed) {
        o->speed = int32_t(p);
        Bat_ObjCalcStepFrames(task);
    }
}

void Bat_ObjApplyBlockSpeed(Task* task) {
    BattleObject* o = Bat_Obj(task);
    if (!o)
        return;
    if (o->block) {
        // WAZA_KEEP carries the mode or the value over from the previous block, each independently
        // of the other.
        if (o->block->calcType != WAZA_KEEP)
            o->speedMode = int8_t(o->block->calcType);
        if (o->block->calcValue != WAZA_KEEP)
            o->speedValue = o->block->calcValue;
    }
    o->speed = Bat_ObjSpeedPercent(task, GlobalSpeedPercent());
    // A new block starts a full step of its own; progress towards the old block's next step is
    // dropped.
    o->accum = 0;
    // The update lowers 2 to 1 and 1 to 0, so the mark set here is still visible throughout the
    // next update.
    o->stepMark = 2;
    Bat_ObjCalcStepFrames(task);
}

// ---------------------------------------------------------------------------
// Per frame.

void Bat_UpdateObjects() {
    for (int32_t i = TaskActiveHead; i >= 0;) {
        Task* t = TASK_DATA[i];
        if (BattleObject* o = t->active ? t->battle : nullptr) {
            SpriteObject* so = SprObj_Get(TASK_MainSprite(t));
            // Suspension changes take effect at the start of a frame: 1 becomes 2 and hides the
            // sprite, 3 becomes 0 and shows it again. An object at 2 waits until something sets it
            // to 3.
            if (o->suspend == 1) {
                o->suspend = 2;
                if (so)
                    so->visible = 0;
            } else if (o->suspend == 3) {
                o->suspend = 0;
                if (so)
                    so->visible = 1;
            }
            if (o->suspend == 0) {
                // The updated marks are cleared in this separate pass because a linked object
                // updates its parent first. Clearing them inside the second loop could let that
                // parent run twice in a frame.
                o->updated = 0;
                if (t->category == TASK_MEKA)
                    Meka_FrameEnd(t);
            }
        }
        i = t->next;
    }
    BroadPhase_Begin();
    for (int32_t i = TaskActiveHead; i >= 0;) {
        Task* t = TASK_DATA[i];
        BattleObject* o = t->active ? t->battle : nullptr;
        // A value of 1 at this point means the suspension was requested after the first pass, so
        // the object still finishes this frame.
        if (o && (o->suspend == 0 || o->suspend == 1) && !o->updated) {
            Cmd_ReadInput(t);
            if (t->category == TASK_MEKA)
                Bat_MekaExtraUpdate(t);
            // Checked again because the actor's extra rules can switch its move, and a switch can
            // end in the task being deleted.
            if (t->battle) {
                Bat_ObjUpdateSpeed(t);
                if (LinkParent(t))
                    Bat_ObjUpdateLinked(t);
                else
                    Bat_ObjUpdate(t);
            }
        }
        i = t->next;
    }
    BroadPhase_End();
}

static void RefreshJudgeBox(Task* task) {
    Rect r;
    TaskSprite* ts = task->sprite;
    if (!ts || !SprObj_GetJudgeRect(TASK_MainSprite(task), 12, &r))
        return;
    // The box is widened by 8 on both sides: edges at 20 and 40 give a start of 12 and a width of
    // 36. Without a judge rectangle the earlier box stays as it is.
    ts->boxX = r.left - 8;
    ts->boxY = r.top;
    ts->boxW = r.right - r.left + 16;
    ts->boxH = r.bottom - r.top;
    TASK_NoteGeometry(task->index);
}

int Bat_ObjUpdate(Task* task) {
    BattleObject* o = Bat_Obj(task);
    if (!o)
        return 0;
    o->stepMark = o->stepMark == 2 ? 1 : 0;
    o->updated = 1;
    if (task->category == TASK_MEKA && o->slot)
        o->slot->frames++;
    // Flags 0 to 18 start afresh before the collision and hit calls, while 19 to 49 last until the
    // end of Bat_ObjPostUpdate.
    Bat_ClearFlags(o, 0, 18);
    bool advanced = false;
    // A stopped object skips ticking and the hit update, but its flash, ground flags, handlers and
    // changes still run.
    if (o->speed >= 1) {
        // Hit stop drains by the speed, so 300 lasts three frames at speed 100 and six at speed
        // 50. It may end below zero, which counts as over.
        if (o->hitStop > 0) {
            o->hitStop = int16_t(std::max(o->hitStop - o->speed, -32768));
        } else if (!o->stepPending) {
            o->accum += o->speed;
            Bat_ObjTick(task);
            if (o->accum >= 100)
                Bat_ObjFrameStep(task);
            advanced = true;
        }
    }
    Flash_Update(task);
    // The tick may have changed the shown frame, so the box is refreshed before movement is
    // resolved against it.
    RefreshJudgeBox(task);
    if (advanced)
        Col_Move(task);
    Col_GroundFlags(task);
    if (o->speed > 0)
        Hit_Update(task);
    // The task may be deleted when this returns 0, so nothing after it may touch the object.
    if (!Bat_ObjPostUpdate(task))
        return 0;
    // Runs after the changes have been evaluated, so a block entered by one of them is set up in
    // this same frame.
    if (o->stepPending) {
        Bat_ObjAfterStep(task);
        o->stepPending = 0;
    }
    if (task->category == TASK_MEKA)
        Meka_AlgCheck(task);
    return 1;
}

int Bat_ObjUpdateLinked(Task* task) {
    BattleObject* o = Bat_Obj(task);
    if (!o)
        return 0;
    o->stepMark = o->stepMark == 2 ? 1 : 0;
    // The parent is brought up to date first, through a whole chain of links if needed, so this
    // object follows its position of this frame and not the last. The updated mark keeps the main
    // loop from running the parent again.
    if (Task* p = LinkParent(task)) {
        const BattleObject* po = Bat_Obj(p);
        if (po && !po->updated) {
            if (LinkParent(p))
                Bat_ObjUpdateLinked(p);
            else
                Bat_ObjUpdate(p);
        }
    }
    static const int32_t kFlags[9] = {4, 5, 6, 7, 8, 16, 17, 18, 19};
    // These conditions are evaluated while flags 0 to 31 still stand from before; the clear
    // further down would wipe them.
    for (int32_t f : kFlags) {
        if (Bat_ObjEvalChanges(task, 0, f) == STEP_DELETE) {
            DeleteTask(task);
            return 0;
        }
    }
    Bat_ClearFlags(o, 38, 46);
    o->updated = 1;
    if (task->category == TASK_MEKA && o->slot)
        o->slot->frames++;
    Bat_ClearFlags(o, 0, 31);
    // Unlike the unlinked update, hit stop does not hold a linked object here.
    if (o->speed != 0 && !o->stepPending) {
        o->accum += o->speed;
        Bat_ObjTick(task);
        if (o->accum >= 100)
            Bat_ObjFrameStep(task);
    }
    RefreshJudgeBox(task);
    // The after-step work comes before the linked movement and before changes are evaluated. A
    // block entered by Bat_ObjPostUpdate therefore stays pending until the next frame.
    if (o->stepPending) {
        Bat_ObjAfterStep(task);
        o->stepPending = 0;
    }
    Col_LinkedMove(task);
    Flash_Update(task);
    Col_GroundFlags(task);
    Hit_Update(task);
    return Bat_ObjPostUpdate(task) == 1;
}

int Bat_ObjPostUpdate(Task* task) {
    BattleObject* o = Bat_Obj(task);
    if (!o)
        return 0;
    // Handlers and changes run ahead of the flag clearing below, so they see what was raised
    // during this frame.
    if (Flag_RunHandlers(task) == STEP_DELETE) {
        DeleteTask(task);
        return 0;
    }
    if (Bat_ObjEvalChanges(task, -1, -1) != STEP_DELETE) {
        Cmd_ChooseMove(task);
        // Flags 32 and 38 lie inside the cleared range but have to outlive the frame, so they are
        // saved and put back.
        const uint8_t keep32 = o->flags[32], keep38 = o->flags[38];
        Bat_ClearFlags(o, 19, 49);
        o->flags[32] = keep32;
        o->flags[38] = keep38;
        return 1;
    }
    // A 0 here vetoes the deletion: an actor whose move ends in the ready phase stays alive,
    // although the update still reports 0.
    if (Bat_ObjCollectExp(task) == 0)
        return 0;
    DeleteTask(task);
    return 0;
}

int Bat_ObjEvalChanges(Task* task, int32_t a, int32_t b) {
    // A change list that keeps switching ends after this many rounds.
    constexpr int32_t kRoundLimit = 256;
    int32_t round = 0, r;
    // A result of 1 means a change took place, so the list is evaluated again for the new state.
    // The caller gets STEP_DELETE, 1 if at least one round switched, or 0 if none did.
    while ((r = Chg_Run(task, a, b, 2, round)) == 1) {
        if (++round >= kRoundLimit) {
            Sys_DebugPrint("Bat_ObjEvalChanges: %d rounds", round);
            break;
        }
    }
    if (r == STEP_DELETE)
        return STEP_DELETE;
    return round >= 1 ? 1 : 0;
}

int Bat_ObjCollectExp(Task* task) {
    const BattleObject* o = Bat_Obj(task);
    if (!o)
        return 1;
    if (task->category == TASK_MEKA && GameMode == GM_BATTLE_READY)
        return 0;
    // Moves 30 to 32 of set 3 map to gain kinds 0 to 2, so ending in move 31 passes 1.
    if (o->set == 3 && o->moveNo >= 30 && o->moveNo <= 32)
        Bat_GainExp(o->moveNo - 30);
    return 1;
}

// Runs on each frame in which the object advances, including those where the accumulator has not
// yet reached a full step. Motion and processes can thus progress between steps.
void Bat_ObjTick(Task* task) {
    BattleObject* o = Bat_Obj(task);
    if (!o)
        return;
    Cmd_FreeMoveTick(task);
    Motion_Tick(task);
    Proc_ApplyAll(task);
    o->framesToStep = std::max(o->framesToStep - 1, 1);
}

static void MekaStep(Task* task, BattleObject* o) {
    MekaSlot* s = o->slot;
    if (s->allyDelay > 0)
        s->allyDelay--;
    s->steps++;
    s->steps2++;
    if (s->slowDown > 0)
        s->slowDown--;
    // The move's costs are paid on its third frame step and then zeroed, so they are charged only
    // once.
    if (o->stepsInMove == 3) {
        if (s->redCost > 0)
            Meka_AddGauge(task, 0, Clamp32(-int64_t(s->redCost) * 4096), 100);
        if (s->blueCost > 0) {
            Meka_AddGauge(task, 1, Clamp32(-int64_t(s->blueCost) * 4096), 100);
            s->blueRate = -180;
        }
        s->redCost = s->blueCost = 0;
    }
    if (!Meka_IsDown(task)) {
        const int32_t kind = o->move ? o->move->type : 0;
        // For types 0 and 3 the refill rate climbs by one per step up to 32; from -180 it takes
        // 181 climbs before the gauge gains anything. Other types set the rate to 8 directly.
        if (kind == 0 || kind == 3) {
            if (s->blueRate < 32)
                s->blueRate++;
        } else {
            s->blueRate = 8;
        }
        if (s->blueRate > 0)
            Meka_AddGauge(task, 1, s->blueRate, 0);
    } else if (Meka_GetGauge(&s->gauges, 1) < 2) {
        s->blueRate = 16;
        Meka_AddGauge(task, 1, 16, 50);
    }
    LifeBlock& lb = o->life[0];
    if (lb.pending > 0) {
        // Pending life is paid out in portions of a sixteenth, held between 3 and 20: 160 gives
        // 10, 1000 gives 20. The outer minimum keeps a remainder of 2 from paying 3.
        const int32_t amount = std::min(std::clamp(lb.pending / 16, 3, 20), lb.pending);
        lb.pending -= amount;
        lb.life += amount;
        // Whatever would go beyond the maximum is dropped together with the rest of the pending
        // amount.
        if (lb.life > lb.max) {
            lb.life = lb.max;
            lb.pending = 0;
        }
        Gauge_ConsumeDamage(TASK_Resolve(o->gauge), amount);
    }
    Cpu_Step(o->slotNo);
    // Counts down to 1 and stays there; reaching 0 is left to other code.
    if (s->finishing > 1)
        s->finishing--;
    if (o->slotNo == BattleWorld.playerSlot) {
        sECNT_Update();
        BattleWorld.playerSteps++;
    }
}

static void SpeedLines(Task* task, BattleObject* o) {
    const MekaSlot* s = o->slot;
    if (o->speedLineDir < 0 || !s || !s->speedLines || !o->move)
        return;
    const bool player = o->slotNo == BattleWorld.playerSlot;
    // Actors other than the player need an action level of at least 2 to draw lines.
    if (o->move->actionLevel < 2 && !player)
        return;
    // The lines point opposite to the attack direction: 90 becomes -90 and is wrapped to 270.
    int32_t angle = Dir_Compute(task, o->speedLineDir, -998) - 180;
    if (angle < 0)
        angle += 360;
    int32_t density, start, end, duration, step;
    if (o->move->flags & WAZA_SUPER) {
        density = 100;
        start = end = 100;
        duration = 600;
        step = 12;
    } else {
        const int32_t level = 0;  // the combo level of the actor's slot
        density = level + 10;
        start = level * 5 + 10;
        end = level * 5 + 30;
        duration = 300;
        step = 8;
        // With the level at 0, an enhanced move goes from 10 and 30 to 20 and 240, and the end is
        // then cut to 100 below.
        if (o->move->flags & WAZA_ENHANCED) {
            start *= 2;
            end *= 8;
        }
    }
    if (density > 100 || start > 100)
        start = 100;
    end = std::min(end, 100);
    Fx_SetSpeedLines(density, start, angle, end, duration, step);
}

int Bat_ObjFrameStep(Task* task) {
    BattleObject* o = Bat_Obj(task);
    if (!o)
        return 1;
    Proc_TickAll(task);
    if (o->moveTimer > 0)
        o->moveTimer--;
    o->framesInBlock++;
    o->stepsInMove++;
    if (o->recovery > 0) {
        o->recovery--;
        // The practice mode may keep an actor from ever recovering.
        if (GameMode == GM_PRACTICE && MekaHooks.holdRecovery && MekaHooks.holdRecovery(task))
            o->recovery = 1;
        if (o->recovery == 0 && o->recoveryFlag)
            o->recoveryFlag = 0;
    }
    for (int32_t& c : o->hitCooldown) {
        if (c > 0)
            c--;
    }
    if (task->category == TASK_MEKA && o->slot)
        MekaStep(task, o);
    if (o->block) {
        if (o->block->redTiming == 1)
            Meka_AddGauge(task, 0, o->block->red, 100);
        if (o->block->blueTiming == 1)
            Meka_AddGauge(task, 1, o->block->blue, 0);
    }
    SpeedLines(task, o);
    // The excess over 100 is dropped, not carried over: at speed 60 the accumulator goes 60, 120
    // and back to 0. This has to precede the call below, which reads the accumulator.
    o->accum = 0;
    o->stepMark = 1;
    Bat_ObjCalcStepFrames(task);
    o->stepPending = 1;
    return 1;
}

// Called when stepPending is set, that is after a frame step or a block entry, and not on plain
// ticks. Directions are refreshed ahead of the processes and motion, and launches are rotated
// before they are updated.
void Bat_ObjAfterStep(Task* task) {
    Cmd_FreeMoveUpdate(task);
    Dir_UpdateAll(task);
    Proc_UpdateAll(task);
    Motion_AfterStep(task);
    Launch_RotateAll(task);
    Launch_UpdateAll(task);
}

// ---------------------------------------------------------------------------
// Actors' extra rules.

void Bat_MekaExtraUpdate(Task* task) {
    BattleObject* o = Bat_Obj(task);
    MekaSlot* s = o ? o->slot : nullptr;
    if (!s)
        return;
    if (s->set == 15)
        Bat_Aggr15Update(task);
    else if (s->set == 16)
        Bat_Aggr16Update(task);
    else if (s->set == 11 || s->set == 12)
        Bat_Aggr11Update(task);
    // The set rules above may have switched the move and deleted the task, so it is checked before
    // going on.
    if (!task->active || !task->battle)
        return;
    // State 1 lasts until its thirteenth call, state 2 for a single frame, and state 3 until the
    // count reaches 20. These count frames, not steps, so the actor's speed has no influence.
    if (s->cPress == 1) {
        if (++s->cPressCount >= 13) {
            s->cPress = 2;
            s->cPressCount = 0;
        }
    } else if (s->cPress == 2) {
        s->cPress = 0;
    } else if (s->cPress == 3) {
        if (++s->cPressCount >= 20)
            s->cPress = 0;
    }
    // At the last count the other actors' modifiers return to 0, which ends the slowdown. Without
    // this they would keep the final -20.
    if (s->slowDown == 1) {
        for (MekaSlot& m : MekaSlots) {
            if (m.inUse && &m != s)
                m.speedMod = 0;
        }
    } else if (s->slowDown >= 2) {
        for (MekaSlot& m : MekaSlots) {
            const bool opponent = s->side == 2 ? m.side != 2 : m.side == 2;
            // Ten thousandths per remaining count: 600 gives -6000 and anything from 100 up stops
            // the opponents, 50 leaves them half speed, 2 leaves 98 percent. They thus recover
            // gradually as the count falls.
            if (m.inUse && opponent)
                m.speedMod = -(s->slowDown * 10);
        }
    }
}

void Bat_Aggr15Update(Task* task) {
    BattleObject* o = Bat_Obj(task);
    Task* target = TASK_Resolve(o->target1);
    const BattleObject* to = Bat_Obj(target);
    if (!to || !to->move || to->move->actionLevel >= 3 || (o->state & OBJ_DEFEATED) ||
        o->moveNo == 70)
        return;
    const int64_t dx = int64_t(target->position->now.x) - task->position->now.x;
    const int64_t dy = int64_t(target->position->now.y) - task->position->now.y;
    // Compares squared distance in the ground plane, height ignored, relative to scale. At scale
    // 256 the limit of 4 means a squared distance below 1024, so 31 units apart is close enough
    // and 32 is not. The maximum guards against a zero scale.
    const int64_t d = ((dx * dx + dy * dy) & ~int64_t(0xFF)) / std::max(o->scale, 1);
    if (d >= 4)
        return;
    Bat_ObjSetMove(task, TASK_Resolve(o->parent), 14, o->moveNo == 25 ? 69 : 52, 0, 1);
    DeleteTask(target);
}

void Bat_Aggr16Update(Task* task) {
    BattleObject* o = Bat_Obj(task);
    if (Meka_IsInCmdMove(task, CMD_DEATH) || GameMode == GM_BATTLE_READY)
        return;
    Task* parent = TASK_Resolve(o->parent);
    const BattleObject* po = Bat_Obj(parent);
    // This actor exists to follow its parent; once the parent is gone it goes into its death
    // state.
    if (!po) {
        Meka_SetState(task, -999, CMD_DEATH, 0);
        return;
    }
    Task* keep = parent;
    auto play = [&](int32_t set, int32_t move, int32_t flags) {
        // The object is touched only if the switch succeeded, because a failed one may have
        // deleted it.
        if (Bat_ObjSetMove(task, keep, set, move, 0, flags) && o->slot)
            o->slot->cmdSlot = MEKA_CMD_TABLE_MOVE;
    };
    switch (po->moveNo) {
        case 70:
            return;
        case 24:
            // Moving to set 17 also changes the slot's set, so Bat_MekaExtraUpdate stops calling
            // this function for the actor and the move is not restarted.
            play(17, 32, 0);
            return;
        default:
            break;
    }
    if (po->recoveryFlag == 1 || po->moveNo == 25)
        return;
    const bool grounded = Bat_ObjIsGrounded(task);
    if (po->state & OBJ_DEFEATED) {
        const int32_t want = grounded ? CMD_DOWN : CMD_BLOWN_SPIN;
        // Comparing with the current command slot keeps the state from being restarted on each
        // frame.
        if (o->slot && o->slot->cmdSlot != want)
            Meka_SetState(task, -999, want, 0);
        return;
    }
    const int32_t m = o->moveNo;
    if (po->moveNo == 52 && m != 28) {
        play(16, 28, 1);
        return;
    }
    const bool pressedB = po->input && (po->input->pressed & 0x20);
    // The parent's button press makes this actor attack as well, unless it is recovering, in a
    // move of level 3 or more, or already in one of the listed moves.
    if (pressedB && o->move && o->move->actionLevel < 3 && o->recovery == 0 && m != 28 && m != 25 &&
        m != 26 && m != 39) {
        if (po->moveNo == 72)
            play(16, 40, 1);
        else if (grounded)
            play(16, Bat_ObjIsGrounded(parent) ? 25 : 39, 1);
        else
            play(16, 26, 1);
        return;
    }
    // A hurt parent makes the follower recoil too. The two state checks keep the reaction from
    // restarting, and the recovery of 30 runs down in frame steps.
    if (Meka_IsHurt(parent) && !Meka_IsInCmdMove(task, CMD_RECOIL) &&
        !Meka_IsInCmdMove(task, CMD_BLOWN)) {
        Meka_SetState(task, -999, grounded ? CMD_RECOIL : CMD_BLOWN, 0);
        o->recovery = 30;
    }
}

void Bat_Aggr11Update(Task* task) {
    BattleObject* o = Bat_Obj(task);
    Task* parent = TASK_Resolve(o->parent);
    const BattleObject* po = Bat_Obj(parent);
    if (!po)
        return;
    if (po->state & OBJ_DEFEATED) {
        if (o->slot && o->slot->cmdSlot != CMD_DEATH)
            Meka_SetState(task, -999, CMD_DEATH, 0);
        return;
    }
    // Only moves 46 and 41 of the parent call for a response, and not while this actor is hurt
    // itself.
    if ((po->moveNo != 46 && po->moveNo != 41) || Meka_IsHurt(task))
        return;
    if (o->slot && o->slot->set != 11) {
        // Each branch first checks that its own move is not already playing, otherwise it would
        // start over on each frame. The set 11 answer also waits until the actor is at height 0.
        if (!(o->set == 12 && o->moveNo == 29))
            Bat_ObjSetMove(task, parent, 12, 29, 0, 1);
    } else if (!(o->set == 11 && o->moveNo == 21) && task->position->now.z == 0) {
        Bat_ObjSetMove(task, parent, 11, 21, 0, 1);
    }
}
