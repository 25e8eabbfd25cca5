/*
 * Status flags of battle objects, and the search that decides when an object leaves its current
 * step or move for another. Chg_Run asks Chg_Find for an element of the running block; the list is
 * walked through Chg_Eval, which joins elements into chains, and Chg_Test, which checks an
 * element's gates and then its condition. The element found is carried out as a step jump, a new
 * move or a command slot's move. FLAG_MOVE_SWITCHED ties one run to the next: a change sets it,
 * and elements with CHGF_NOT_AFTER_SWITCH are held back while it stands. Starting a step or move
 * can delete the object, so it is looked up again after such calls.
 */
#include "battle/chg.h"

#include "battle/conditions.h"
#include "battle/meka.h"
#include "battle/object.h"
#include "battle/phases.h"
#include "engine/mekaparams.h"
#include "engine/task.h"
#include "engine/waza.h"
#include "platform/io/debug.h"
#include "platform/io/gamestate.h"

namespace {

// Both numbers must agree: a task index taken over by a later task has another generation and does
// not match.
bool Names(const TaskRef& ref, const Task* task) {
    return ref.index == task->index && ref.generation == task->generation;
}

// The handlers of flags 29, 30, 32 and 33 keep the object as it is.
int32_t KeepObject(Task*) {
    return 1;
}

using FlagHandler = int32_t (*)(Task* task);

FlagHandler HandlerOf(int32_t n) {
    switch (n) {
        case 29:
        case 30:
        case 32:
        case 33:
            return KeepObject;
        default:
            return nullptr;
    }
}

// Only these conditions of category 0 (the vanish and link conditions) are
// tested on an object that stands still.
bool StillCondition(const ChgElement* e) {
    // Condition numbers count within their category, so condition 4 of category 1 does not pass
    // here.
    if (e->category != 0)
        return false;
    switch (e->condition) {
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
        case 16:
        case 17:
        case 18:
        case 19:
            return true;
        default:
            return false;
    }
}

// A CHG_STOP element that fires ends the walk in Chg_FindIn instead of being returned as a change.
int32_t Fire(const ChgElement* e) {
    return e->action == CHG_STOP ? CHG_STOP_PASS : CHG_FIRE;
}

// Called when a run makes no change. While the object is held by hit stop or has no speed the flag
// stays, so elements with CHGF_NOT_AFTER_SWITCH remain blocked until the object advances again.
void ClearSwitchedIfAdvancing(Task* task, BattleObject* o) {
    if (o->speed >= 1 && o->hitStop <= 0)
        Flag_Clear(task, FLAG_MOVE_SWITCHED);
}

}  // namespace

// ---------------------------------------------------------------------------
// Flags.

void Flag_Set(Task* task, int32_t n) {
    if (BattleObject* o = Bat_Obj(task))
        Bat_SetFlag(o, n);
}

void Flag_Clear(Task* task, int32_t n) {
    BattleObject* o = Bat_Obj(task);
    if (o && n >= 0 && n < STATUS_FLAG_COUNT)
        o->flags[n] = 0;
}

int Flag_Test(const Task* task, int32_t n) {
    const BattleObject* o = Bat_Obj(task);
    return o ? Bat_TestFlag(o, n) : 0;
}

// Packs 32 flags into one word, lowest flag in bit 0: flag 40 is bit 8 of word 1. Numbers past the
// last flag read as 0, as does a word outside 0 to 2.
uint32_t Flag_Word(const Task* task, int32_t w) {
    const BattleObject* o = Bat_Obj(task);
    if (!o || w < 0 || w > 2)
        return 0;
    uint32_t word = 0;
    for (int32_t b = 0; b < 32; b++) {
        const int32_t n = w * 32 + b;
        if (n < STATUS_FLAG_COUNT && o->flags[n])
            word |= 1u << b;
    }
    return word;
}

void Flag_ClearState(Task* task) {
    BattleObject* o = Bat_Obj(task);
    if (!o)
        return;
    // These two are saved around the range clear and put back, so a pending hit and the mark of a
    // fresh change outlive the reset of the other state flags.
    const uint8_t keep32 = o->flags[FLAG_PENDING_HIT], keep38 = o->flags[FLAG_MOVE_SWITCHED];
    Bat_ClearFlags(o, 19, 49);
    o->flags[FLAG_PENDING_HIT] = keep32;
    o->flags[FLAG_MOVE_SWITCHED] = keep38;
}

int32_t Flag_RunHandlers(Task* task) {
    for (int32_t n = 0; n < STATUS_FLAG_COUNT; n++) {
        const BattleObject* o = Bat_Obj(task);
        if (!o)
            return STEP_RUNNING;
        // The object is fetched anew for each flag, because a handler receives the task itself and
        // may affect it.
        FlagHandler h = HandlerOf(n);
        if (h && o->flags[n] && h(task) == STEP_DELETE)
            return STEP_DELETE;
    }
    return STEP_RUNNING;
}

void Flag_SetOnChildren(Task* task, int32_t n) {
    if (!Bat_Obj(task))
        return;
    // The next index is read after the body, so the body must not delete or unlink the task it
    // visits.
    for (int32_t i = TaskActiveHead; i >= 0; i = TASK_DATA[i]->next) {
        Task* t = TASK_DATA[i];
        BattleObject* c = t->active ? t->battle : nullptr;
        if (t == task || !c || (c->suspend != 0 && c->suspend != 1) || !Names(c->parent, task))
            continue;
        Bat_SetFlag(c, n);
        c->keepInChannel = 1;
    }
}

void Flag_SetOnLinked(Task* task, int32_t n) {
    if (!Bat_Obj(task))
        return;
    for (int32_t i = TaskActiveHead; i >= 0; i = TASK_DATA[i]->next) {
        Task* t = TASK_DATA[i];
        BattleObject* c = t->active ? t->battle : nullptr;
        // An object never given a link has no link parent.
        if (t == task || !c || !c->motionRefs || (c->suspend != 0 && c->suspend != 1) ||
            Link_GetParent(t) != task)
            continue;
        Bat_SetFlag(c, n);
    }
}

// ---------------------------------------------------------------------------
// Change elements.

Task* Chg_Target(Task* task, int32_t target) {
    // Whatever the kind, the result is a task that has a battle object, or null; an unknown kind
    // gives null too.
    BattleObject* o = Bat_Obj(task);
    if (!o)
        return nullptr;
    Task* t = nullptr;
    switch (target) {
        case 0:
            t = task;
            break;
        case 1:
            // The slot's target is an index into MekaSlots, so it is range checked and the slot
            // must be in use before its task is resolved.
            if (o->slot && o->slot->target >= 0 && o->slot->target < MEKA_SLOTS &&
                MekaSlots[o->slot->target].inUse)
                t = TASK_Resolve(MekaSlots[o->slot->target].task);
            break;
        case 2:
            t = TASK_Resolve(o->parent);
            break;
        case 3:
            t = TASK_Resolve(o->target1);
            break;
        case 4:
            t = TASK_Resolve(o->target2);
            break;
        default:
            break;
    }
    return Bat_Obj(t) ? t : nullptr;
}

// The gates look at the task that owns the element, while the condition is checked on the target.
// Each gate that stays closed returns 0 before anything is written.
int Chg_Test(Task* task, Task* target, const ChgElement* e, int32_t category, int32_t index,
             int32_t timing, int32_t) {
    BattleObject* o = Bat_Obj(task);
    if (!o || !e)
        return 0;
    // Category -1 admits every element; otherwise the caller picks out the elements of one single
    // condition.
    if (category != -1 && (e->category != category || e->condition != index))
        return 0;
    // Timings are bit masks and one shared bit is enough: an element with timing 5 passes for 4
    // but not for 2.
    if (!(e->timing & timing))
        return 0;
    if ((e->flags & CHGF_CANCEL_OPEN) && !(o->slot && o->slot->cancelOpen))
        return 0;
    if ((e->flags & CHGF_ON_STEP) && (o->stepsInMove < 1 || o->stepMark == 0))
        return 0;
    if (!(e->flags & CHGF_WHILE_STILL) && o->speed <= 0 && !StillCondition(e))
        return 0;
    if ((e->flags & CHGF_NOT_AFTER_SWITCH) && Bat_TestFlag(o, FLAG_MOVE_SWITCHED))
        return 0;
    // The gauge is merely read here. Chg_Run spends it once an element is chosen, so repeated
    // tests cost nothing.
    if ((e->flags & CHGF_RED) && !(o->slot && Meka_GetGauge(&o->slot->gauges, 0) >= 1))
        return 0;
    if ((e->flags & CHGF_BLUE) && !(o->slot && Meka_GetGauge(&o->slot->gauges, 1) >= 1))
        return 0;
    // Written before the condition is known, so it follows the last element that got through the
    // gates, whether or not its condition was met.
    o->endOfPresentation = (e->flags & CHGF_KEEP_PRESENTATION) ? 0 : 1;
    const ConditionEntry* table = Cond_GetTable(e->category);
    if (!table || e->condition < 0 || e->condition >= Cond_GetCount(e->category) ||
        !table[e->condition].handler)
        return 0;
    const int met = Cond_Check(target, e);
    // Negation turns round the condition's answer alone: a closed gate or a missing handler has
    // already returned 0, even for a negated element.
    return (e->flags & CHGF_NEGATE) ? !met : met;
}

// The state belongs to the caller and carries a chain from one element to the next, so a list must
// be walked in order, starting at 0.
int32_t Chg_Eval(Task* task, const ChgElement* e, int32_t category, int32_t index, int32_t timing,
                 int32_t extra, int32_t* state) {
    Task* target = Chg_Target(task, e->target);
    if (!target)
        return CHG_NO;
    switch (e->chain) {
        case 0:
            if (*state == 0 && !Chg_Test(task, target, e, category, index, timing, extra))
                *state = 1;
            return CHG_NO;
        // A first failure sets the state to -1, which the closing element (kind 2) resets to 0
        // without firing. With A and B of kind 1 and C of kind 2: if A fails, C is not tested and
        // the next chain starts fresh; if A and B hold, the state is still 0 and C's own test
        // decides.
        case 1:
            if (*state == 0) {
                if (!Chg_Test(task, target, e, category, index, timing, extra))
                    *state = -1;
            } else if (*state == -1) {
                // The result is dropped since the chain has already failed, but the call can still
                // write endOfPresentation and run the condition.
                Chg_Test(task, target, e, category, index, timing, extra);
            }
            return CHG_NO;
        case 2:
            if (*state == 0)
                return Chg_Test(task, target, e, category, index, timing, extra) ? Fire(e) : CHG_NO;
            if (*state == 1)
                return Fire(e);
            *state = 0;
            return CHG_NO;
        default:
            // A chain kind the content does not make: not part of a chain.
            return CHG_NO;
    }
}

// Searches in two passes. The first finds the earliest element that fires at the given timing; a
// stop there means no change at all. The second walks the whole list again at CHG_AT_END, and an
// element firing there replaces the first one.
const ChgElement* Chg_FindIn(Task* task, const ChgElement* list, int32_t count, int32_t category,
                             int32_t index, int32_t timing, int32_t extra) {
    if (!list || count <= 0)
        return nullptr;
    const ChgElement* found = nullptr;
    int32_t state = 0;
    for (int32_t i = 0; i < count && !found; i++) {
        const int32_t r = Chg_Eval(task, &list[i], category, index, timing, extra, &state);
        if (r == CHG_STOP_PASS)
            return nullptr;
        if (r == CHG_FIRE)
            found = &list[i];
        if (!Bat_Obj(task))
            return nullptr;
    }
    if (!found)
        return nullptr;
    // A jump that deletes the object is final and is not replaced by the second pass.
    if (found->action == CHG_GOTO_STEP && found->value1 == STEP_DELETE)
        return found;
    state = 0;
    for (int32_t i = 0; i < count; i++) {
        const int32_t r = Chg_Eval(task, &list[i], category, index, CHG_AT_END, extra, &state);
        // A stop in this pass just ends it; the element from the first pass still stands.
        if (r == CHG_STOP_PASS)
            break;
        if (r == CHG_FIRE)
            return &list[i];
    }
    return found;
}

const ChgElement* Chg_Find(Task* task, const WazaBlock* block, int32_t category, int32_t index,
                           int32_t timing, int32_t extra) {
    if (!block)
        return nullptr;
    return Chg_FindIn(task, block->chgs, block->chgCount, category, index, timing, extra);
}

// Returns 0 when no change was made, 1 when one was, and STEP_DELETE when the object is to be
// deleted or already has been.
int32_t Chg_Run(Task* task, int32_t category, int32_t index, int32_t timing, int32_t extra) {
    BattleObject* o = Bat_Obj(task);
    if (!o)
        return 0;
    const ChgElement* e = Chg_Find(task, o->block, category, index, timing, extra);
    if (!e) {
        ClearSwitchedIfAdvancing(task, o);
        return 0;
    }
    const bool meka = task->category == TASK_MEKA;
    // The refusal comes before the gauges are spent and the children are flagged, so a refused
    // change leaves no trace of itself there.
    if (meka && GameMode == GM_BATTLE_READY && !Meka_AlgAllowsChange(task, e->action, e->value1)) {
        ClearSwitchedIfAdvancing(task, o);
        return 0;
    }
    // The element may belong to a move that the switch below frees: its
    // fields are read first.
    const ChgElement fired = *e;
    Flag_SetOnChildren(task, FLAG_PARENT_SWITCHED);
    Flag_SetOnLinked(task, FLAG_LINK_SWITCHED);
    if (fired.flags & CHGF_RED)
        Meka_AddGauge(task, 0, -4096, 100);
    if (fired.flags & CHGF_BLUE) {
        Meka_AddGauge(task, 1, -4096, 100);
        if (o->slot)
            o->slot->blueRate = -180;
    }
    const int32_t asCancel = (fired.flags & CHGF_AS_CANCEL) ? 1 : 0;
    int32_t r = STEP_RUNNING;
    switch (fired.action) {
        case CHG_GOTO_STEP:
            if (fired.value1 == STEP_DELETE)
                return STEP_DELETE;
            // A value of -2 means the following step: from step 3 it goes to step 4. Other values
            // are step numbers as they are.
            r = Bat_GotoStep(task, fired.value1 == -2 ? o->stepIndex + 1 : fired.value1);
            break;
        case CHG_START_MOVE: {
            // -998 keeps the object's current set, so the element names just a move within it.
            const int32_t set = fired.value1 == -998 ? o->set : fired.value1;
            if (!Bat_ObjStartMove(task, TASK_Resolve(o->parent), set, fired.value2, 0, asCancel)) {
                if (!Bat_Obj(task))
                    return STEP_DELETE;  // the move's first step ended it: deleted
                Sys_DebugPrint("Chg_Run: set %d move %d cannot start move %d of set %d", o->set,
                               int32_t(o->moveNo), fired.value2, set);
                return 0;
            }
            break;
        }
        case CHG_SET_STATE: {
            const int32_t slot = fired.value1;
            // The set stored for this command slot is handed on; without parameters, or with a
            // slot out of range, -999 is passed instead.
            const int32_t over =
                o->params && slot >= 0 && slot < MEKA_SLOT_COUNT ? o->params->slotSet[slot] : -999;
            if (!Meka_SetState(task, over, slot, asCancel)) {
                if (!Bat_Obj(task))
                    return STEP_DELETE;
                Sys_DebugPrint("Chg_Run: set %d move %d: command slot %d has no move", o->set,
                               int32_t(o->moveNo), slot);
                return 0;
            }
            break;
        }
        default:
            break;
    }
    // Reached when the step jump itself ended the object. Other objects report the deletion to the
    // caller, while a meka goes back to standing and lives on, unless that too removes it.
    if (r == STEP_DELETE) {
        if (!meka)
            return STEP_DELETE;
        Meka_Stand(task, 0);
        if (!Bat_Obj(task))
            return STEP_DELETE;
    }
    // Set last, so that it marks a change that went through: the failed starts above have already
    // returned.
    Flag_Set(task, FLAG_MOVE_SWITCHED);
    return 1;
}
