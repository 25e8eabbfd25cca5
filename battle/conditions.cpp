/*
 * Decides whether the condition of a change element holds for a battle object. Cond_Check uses the
 * element's category and condition number to find a handler in a static table, then calls it with
 * the object and the element, whose parameter block is read through small casting helpers. The
 * handlers keep no state: they read the object, its actor slot, input record, sprite and position,
 * and a few draw a random number. Calls should go through Cond_Check, because a number of handlers
 * use the object without testing it for null.
 */
#include "battle/conditions.h"

#include <cstdlib>
#include <iterator>

#include "battle/chg.h"
#include "battle/cpu.h"
#include "battle/meka.h"
#include "battle/object.h"
#include "battle/phases.h"
#include "battle/world.h"
#include "engine/mekaparams.h"
#include "engine/sprobj.h"
#include "engine/task.h"
#include "engine/waza.h"
#include "platform/gfx/fixmath.h"
#include "platform/input/input.h"
#include "platform/io/gamestate.h"
#include "platform/io/random.h"

namespace {

// Process channels (the lists of a block: sprite, zoom, attribute, shake).
enum : int32_t { CH_SPRITE = 0, CH_ZOOM = 1, CH_ATTR = 2, CH_SHAKE = 3 };
// Motion channels whose speed the conditions read.
enum : int32_t { MOTION_VECTOR = 2, MOTION_REACTION = 3 };

BattleObject* Obj(Task* t) {
    return Bat_Obj(t);
}
// Gives null both for an object without a slot and for a slot that is not in use. A non-null
// result also proves that Obj(t) is non-null, and several handlers rely on that.
MekaSlot* SlotOf(Task* t) {
    BattleObject* o = Bat_Obj(t);
    return o && o->slot && o->slot->inUse ? o->slot : nullptr;
}
// The cast is unchecked, so it is valid only for elements whose block holds a ChgParamValue. The
// contact and key handlers have other blocks and cast for themselves.
const ChgParamValue* Values(const ChgElement* e) {
    return static_cast<const ChgParamValue*>(e->params);
}
// The first value of a numeric or actor parameter block (0 without one).
int32_t V(const ChgElement* e) {
    return e->params ? Values(e)->value : 0;
}
// The second value is read for category 4 alone. With any other category the result is 0 even when
// a block is present, so a range handler moved to another table would lose its upper bound.
int32_t W(const ChgElement* e) {
    return e->params && (e->category == 4) ? Values(e)->value2 : 0;
}
// facing256 holds 256 steps per unit and the division drops the fraction: 23295 gives 90, and
// 23296 gives 91.
int32_t Facing(const BattleObject* o) {
    return o->facing256 / 256;
}

// Creates one function per flag number, so that a plain flag test has the handler signature and
// can stand in a table directly.
template <int F>
int StatusFlag(Task* t, const ChgElement*) {
    return Flag_Test(t, F);
}

bool ChannelFinished(Task* t, int32_t k) {
    const BattleObject* o = Obj(t);
    return o && o->procs.channels[k].state == PROC_FINISHED;
}
// The -1 for a missing move equals none of the types 0 to 3 compared below, so an object without a
// move meets none of the move group conditions.
int32_t MoveType(Task* t) {
    const BattleObject* o = Obj(t);
    return o && o->move ? o->move->type : -1;
}
uint32_t MoveFlags(Task* t) {
    const BattleObject* o = Obj(t);
    return o && o->move ? o->move->flags : 0;
}
// Any value of which other than 1 selects target2. The stored handle is resolved anew at each
// call, and a task without a battle object counts as missing.
Task* Option(Task* t, int32_t which) {
    const BattleObject* o = Obj(t);
    if (!o)
        return nullptr;
    Task* r = TASK_Resolve(which == 1 ? o->target1 : o->target2);
    return Bat_Obj(r) ? r : nullptr;
}
Task* Parent(Task* t) {
    const BattleObject* o = Obj(t);
    Task* p = o ? TASK_Resolve(o->parent) : nullptr;
    return Bat_Obj(p) ? p : nullptr;
}
// The target actor of the object's actor slot, or null.
Task* TargetActor(Task* t) {
    const MekaSlot* s = SlotOf(t);
    // The target is a slot number and is tested for range before it indexes MekaSlots. A slot in
    // use is not taken as proof that its task resolves, which is tested separately below.
    if (!s || s->target < 0 || s->target >= MEKA_SLOTS || !MekaSlots[s->target].inUse)
        return nullptr;
    Task* r = TASK_Resolve(MekaSlots[s->target].task);
    return Bat_Obj(r) ? r : nullptr;
}
// |a - b| of the x (axis 0) or y (axis 1) positions.
int64_t AxisDiff(const Task* a, const Task* b, int32_t axis) {
    const TaskPoint& p = a->position->now;
    const TaskPoint& q = b->position->now;
    // One operand is widened before the subtraction, so the difference is formed in 64 bits and
    // far apart coordinates cannot overflow it.
    return std::llabs(axis == 0 ? int64_t(q.x) - p.x : int64_t(q.y) - p.y);
}
// The direction is from a to b, so the order of the arguments matters.
int32_t AngleTo(const Task* a, const Task* b) {
    return Trig_Angle(a->position->now.x, a->position->now.y, b->position->now.x,
                      b->position->now.y);
}

// ---------------------------------------------------------------------------
// Category 0, general.

int C0_0(Task* t, const ChgElement*) {
    return ChannelFinished(t, CH_SPRITE);
}
int C0_1(Task* t, const ChgElement*) {
    return ChannelFinished(t, CH_ZOOM);
}
int C0_2(Task* t, const ChgElement*) {
    return ChannelFinished(t, CH_ATTR);
}
int C0_3(Task* t, const ChgElement*) {
    return ChannelFinished(t, CH_SHAKE);
}
int C0_4(Task* t, const ChgElement* e) {
    return StatusFlag<FLAG_LINK_GONE>(t, e);
}
int C0_5(Task* t, const ChgElement* e) {
    return StatusFlag<FLAG_PARENT_GONE>(t, e);
}
int C0_6(Task* t, const ChgElement* e) {
    return StatusFlag<FLAG_TARGET1_GONE>(t, e);
}
// A parent whose option 1 is not the object.
int C0_7(Task* t, const ChgElement*) {
    Task* p = Parent(t);
    // An option handle that no longer resolves gives null, which differs from t, so the condition
    // is met then too. Without a parent it is not met.
    return p && TASK_Resolve(p->battle->target1) != t;
}
int C0_8(Task* t, const ChgElement* e) {
    return StatusFlag<FLAG_LINK_SWITCHED>(t, e);
}
int C0_9(Task*, const ChgElement*) {
    return 1;
}
int C0_10(Task* t, const ChgElement*) {
    const BattleObject* o = Obj(t);
    return o && (o->state & OBJ_DEFEATED);
}
int C0_11(Task* t, const ChgElement*) {
    // A move of another type counts here as well once it carries WAZA_CPU_USABLE. C0_14 excludes
    // exactly those moves, so no move meets both conditions, while C0_12 and C0_13 look at the
    // type alone.
    return MoveType(t) == 0 || (MoveFlags(t) & WAZA_CPU_USABLE);
}
int C0_12(Task* t, const ChgElement*) {
    return MoveType(t) == 1;
}
int C0_13(Task* t, const ChgElement*) {
    return MoveType(t) == 2;
}
int C0_14(Task* t, const ChgElement*) {
    const int32_t k = MoveType(t);
    return (k == 1 || k == 2) && !(MoveFlags(t) & WAZA_CPU_USABLE);
}
int C0_15(Task* t, const ChgElement*) {
    return MoveType(t) == 3;
}
int C0_16(Task* t, const ChgElement*) {
    // Looks at the handle itself, so it stays met for as long as option 1 is missing. C0_6 reads a
    // status flag instead.
    return Option(t, 1) == nullptr;
}
int C0_17(Task* t, const ChgElement* e) {
    return StatusFlag<FLAG_TARGET2_GONE>(t, e);
}
int C0_18(Task* t, const ChgElement*) {
    Task* p = Parent(t);
    return p && TASK_Resolve(p->battle->target2) != t;
}
int C0_19(Task* t, const ChgElement*) {
    return Option(t, 2) == nullptr;
}
// The actor slot in use has no target, or the target's slot is free.
int C0_20(Task* t, const ChgElement*) {
    const MekaSlot* s = SlotOf(t);
    // The slot test comes first, so an object without an actor slot does not count as one that
    // lost its target. The target's task is not looked at here, unlike in TargetActor.
    return s && (s->target < 0 || s->target >= MEKA_SLOTS || !MekaSlots[s->target].inUse);
}
int C0_21(Task*, const ChgElement*) {
    return GameMode == GM_BATTLE_READY;
}
int C0_22(Task* t, const ChgElement*) {
    // Obj(t) can be used untested because SlotOf(t) has already succeeded.
    return SlotOf(t) && Obj(t)->slotNo == BattleWorld.playerSlot;
}

// ---------------------------------------------------------------------------
// Category 1, hit exchange.

int HitUsedUp(Task* t, const ChgElement*) {
    return Flag_Test(t, 17) || Flag_Test(t, 18);
}

// ---------------------------------------------------------------------------
// Category 2, contact.

int C2_0(Task* t, const ChgElement* e) {
    const ChgParamContact* p = static_cast<const ChgParamContact*>(e->params);
    if (!p)
        return 0;
    // Mode 1 asks for at least one of the ticked flags, any other mode for all of them. The loop
    // therefore stops at the first set flag in the one case and at the first unset flag in the
    // other.
    const bool any = p->mode == 1;
    // Each k is tested for contact and then for overlap. With contact[2] and overlap[0] ticked,
    // FLAG_OVERLAP0 is tested first and FLAG_CONTACT0 + 2 second; unticked entries have no
    // influence.
    for (int32_t k = 0; k < 15; k++) {
        for (int32_t pass = 0; pass < 2; pass++) {
            if (!(pass == 0 ? p->contact[k] : p->overlap[k]))
                continue;
            const bool set = Flag_Test(t, (pass == 0 ? FLAG_CONTACT0 : FLAG_OVERLAP0) + k);
            if (any && set)
                return 1;
            if (!any && !set)
                return 0;
        }
    }
    // Reached when no ticked flag decided the result. A block with nothing ticked is thus not met
    // in mode 1 and met in the other modes.
    return any ? 0 : 1;
}
int C2_1(Task* t, const ChgElement* e) {
    return StatusFlag<FLAG_LANDED>(t, e);
}
int C2_2(Task* t, const ChgElement* e) {
    return StatusFlag<FLAG_LEFT_GROUND>(t, e);
}
int C2_3(Task* t, const ChgElement*) {
    return Bat_ObjIsGrounded(t);
}
int C2_4(Task* t, const ChgElement*) {
    return !Bat_ObjIsGrounded(t);
}
// The wall-hit byte and contact or overlap with a view side or map side.
int C2_5(Task* t, const ChgElement*) {
    // The byte alone is not enough: one of the four side flags must be set at the same time.
    return Hit_WallHitByte(t) &&
           (Flag_Test(t, 61) || Flag_Test(t, 76) || Flag_Test(t, 58) || Flag_Test(t, 73));
}

// ---------------------------------------------------------------------------
// Category 3, key input.

const ChgParamKey* Keys(const ChgElement* e) {
    return static_cast<const ChgParamKey*>(e->params);
}
// The OR of the raw masks of this frame and the n frames before it.
uint32_t HistoryMask(const InputState* in, int32_t n) {
    // The loop below includes both ends, so n = 0 still reads the current frame and n = 3 joins
    // four frames. The clamp keeps the index passed to Inp_History within 0 to 31.
    n = n < 0 ? 0 : n > 31 ? 31 : n;
    uint32_t m = 0;
    for (int32_t k = 0; k <= n; k++)
        m |= Inp_History(in, k);
    // Keeps bits 0 to 12. This matters for exact matches, where a stray higher bit would make the
    // comparison fail.
    return m & 0x1FFF;
}
// Applies the relative direction test to mask: *relMet = a test was met.
uint32_t Relative(Task* t, const ChgParamKey* p, uint32_t mask, bool* relMet) {
    *relMet = false;
    // BTN_LEFT and BTN_RIGHT in the parameter block stand for forward and back when the relative
    // option is on. Without that option, or with neither bit asked for, the mask passes through
    // unchanged.
    const uint32_t tests = p->buttons & (BTN_LEFT | BTN_RIGHT);
    if (!p->relative || !tests)
        return mask;
    // The real left and right are removed, and a met test puts its own bit back. With BTN_LEFT
    // asked for, the sprite facing right and right plus up held, the result is left plus up, which
    // Matches can compare with p->buttons.
    uint32_t out = mask & ~uint32_t(BTN_LEFT | BTN_RIGHT);
    for (uint32_t test : {uint32_t(BTN_LEFT), uint32_t(BTN_RIGHT)}) {
        // The unmodified mask is tested while the results go to out, so a bit added by the first
        // test cannot satisfy the second one.
        if ((tests & test) && Cond_RelativeTest(t, test, mask, &out) == 1)
            *relMet = true;
    }
    return out;
}
// An exact match allows no further button, while the loose one needs a single common bit. With
// buttons 0 an exact match means that nothing is pressed, and a loose match never succeeds.
bool Matches(const ChgParamKey* p, uint32_t mask) {
    return p->exact ? mask == p->buttons : (mask & p->buttons) != 0;
}
// Conditions 0 to 3: the mask of the condition, relative test applied.
int KeyCondition(Task* t, const ChgElement* e, int32_t which) {
    const BattleObject* o = Obj(t);
    const ChgParamKey* p = Keys(e);
    // An object without input has nothing pressed, so it meets condition 3 and none of the others.
    // A missing parameter block, tested next, fails all four.
    if (!o || !o->input)
        return which == 3 ? 1 : 0;
    if (!p)
        return 0;
    // Condition 1 looks at the presses of this frame and ignores the history setting; the others
    // use the joined held masks.
    const uint32_t raw = which == 1 ? o->input->pressed : HistoryMask(o->input, p->history);
    bool relMet = false;
    const uint32_t mask = Relative(t, p, raw, &relMet);
    switch (which) {
        case 0:
        case 1:
            return Matches(p, mask);
        case 2:
            return o->input->doubleTap && Matches(p, mask);
        default:
            // relMet matters for exact matches. With forward asked for exactly and forward plus up
            // held, Matches is false although the direction is held, and relMet keeps the
            // condition from reporting it as not pressed.
            return !relMet && !Matches(p, mask);
    }
}
int C3_0(Task* t, const ChgElement* e) {
    return KeyCondition(t, e, 0);
}
int C3_1(Task* t, const ChgElement* e) {
    return KeyCondition(t, e, 1);
}
int C3_2(Task* t, const ChgElement* e) {
    return KeyCondition(t, e, 2);
}
int C3_3(Task* t, const ChgElement* e) {
    return KeyCondition(t, e, 3);
}
// Recovery: alive, no bounce, two blue units and up held.
int C3_4(Task* t, const ChgElement*) {
    const BattleObject* o = Obj(t);
    const MekaSlot* s = SlotOf(t);
    if (!o || !o->input || !s)
        return 0;
    // held is read rather than pressed, so an up that was already down before the other conditions
    // became true counts as well.
    return !(o->state & OBJ_DEFEATED) && !Hit_BounceByte(t) && s->gauges.blue >= 8192 &&
           (o->input->held & BTN_UP);
}

// ---------------------------------------------------------------------------
// Category 4, numeric comparison.

int C4_0(Task*, const ChgElement* e) {
    // Every evaluation draws a new number, so an element tested each frame gets a new chance each
    // frame. A value of 10000 lies above every remainder and is met every time.
    return Sys_Rand() % 10000 < V(e);
}
int C4_1(Task* t, const ChgElement* e) {
    // Obj(t) is used without a test here and in other handlers of this category. That holds
    // because Cond_Check rejects targets without a battle object before it calls a handler.
    return Obj(t)->moveTimer <= V(e);
}
int C4_2(Task* t, const ChgElement* e) {
    return Motion_TotalSpeed(t) <= V(e);
}
int C4_3(Task* t, const ChgElement* e) {
    return Motion_ChannelSpeed(t, MOTION_VECTOR) <= V(e);
}
int C4_4(Task* t, const ChgElement* e) {
    // This channel's speed is divided by 256 before the comparison, while C4_3 compares its
    // channel undivided. The fraction is dropped, so a speed of 511 counts as 1.
    return Motion_ChannelSpeed(t, MOTION_REACTION) / 256 <= V(e);
}
int C4_5(Task* t, const ChgElement* e) {
    // A hit still pending keeps the condition unmet even when the counter has already reached the
    // value.
    return Hit_ReactionCounter(t) <= V(e) && !Flag_Test(t, FLAG_PENDING_HIT);
}
int C4_6(Task* t, const ChgElement* e) {
    // The zoom has 256 steps per unit of the value. Since the fraction is dropped, 25855 counts as
    // 100 and meets a value of 100.
    return Obj(t)->procs.channels[CH_ZOOM].zoom.curX / 256 <= V(e);
}
int C4_7(Task* t, const ChgElement* e) {
    return Obj(t)->procs.channels[CH_ZOOM].zoom.curY / 256 <= V(e);
}
int C4_8(Task* t, const ChgElement* e) {
    const SpriteObject* so = SprObj_Get(TASK_MainSprite(t));
    // p1 is compared as a signed number. An object without a main sprite does not meet the
    // condition, whatever the value.
    return so && int32_t(so->p1) <= V(e);
}
int C4_9(Task* t, const ChgElement* e) {
    const SpriteObject* so = SprObj_Get(TASK_MainSprite(t));
    return so && so->shake.amp / 256 <= V(e);
}
int C4_10(Task* t, const ChgElement* e) {
    const TaskPosition* p = t->position;
    // Compares the two most recent past positions and not the current one. The absolute value
    // makes a step to the left count like a step to the right.
    return p && std::llabs(int64_t(p->last.x) - p->lastButOne.x) <= V(e);
}
int C4_11(Task* t, const ChgElement* e) {
    const TaskPosition* p = t->position;
    // The sign is kept here, unlike for x: going from y 500 to y 480 gives -20 and meets a value
    // of 0, whereas the same step along x gives 20 and does not.
    return p && int64_t(p->last.y) - p->lastButOne.y <= V(e);
}
int C4_12(Task* t, const ChgElement* e) {
    return t->position && t->position->now.z <= V(e);
}
int C4_13(Task* t, const ChgElement* e) {
    return Hit_GetCount(t, 0) <= V(e);
}
int C4_14(Task* t, const ChgElement* e) {
    return Hit_GetCount(t, 1) <= V(e);
}
// Life percent of the active block; a maximum of 0 counts as 100 %.
int C4_15(Task* t, const ChgElement* e) {
    const LifeBlock* lb = Bat_ObjGetVitality(t);
    if (!lb)
        return 0;
    // The product is formed in 64 bits so that large life values do not overflow. The division
    // rounds down: 299 of 1000 is 29 percent and already meets a value of 29.
    const int64_t percent = lb->max == 0 ? 100 : int64_t(lb->life) * 100 / lb->max;
    return percent <= V(e);
}
// The finishing countdown of the slot while it runs.
int C4_16(Task* t, const ChgElement* e) {
    const MekaSlot* s = SlotOf(t);
    // A countdown of 0 means that it is not running, so it is excluded rather than treated as the
    // smallest value.
    return s && s->finishing != 0 && s->finishing <= V(e);
}
int C4_17(Task*, const ChgElement* e) {
    int32_t n = 0;
    // Walks the linked list of active tasks by index until a negative link. Entries whose active
    // mark is off are passed over, so they do not add to the count.
    for (int32_t i = TaskActiveHead; i >= 0; i = TASK_DATA[i]->next) {
        if (TASK_DATA[i]->active && TASK_DATA[i]->category == TASK_EFFECT)
            n++;
    }
    return n >= V(e);
}
int C4_18(Task* t, const ChgElement* e) {
    Task* o1 = Option(t, 1);
    return o1 && Cond_Distance(t, o1) <= V(e);
}
int C4_19(Task* t, const ChgElement* e) {
    Task* o1 = Option(t, 1);
    if (!o1)
        return 0;
    // Plain subtraction of the two angles: a facing of 350 against an angle of 10 gives 340. Both
    // ends of the range are included.
    const int32_t d = std::abs(Facing(Obj(t)) - AngleTo(t, o1));
    return V(e) <= d && d <= W(e);
}
int C4_20(Task* t, const ChgElement* e) {
    const MekaSlot* s = SlotOf(t);
    const BattleObject* o = Obj(t);
    if (!s)
        return 0;
    // A negative value selects the limit from the actor's own parameters, and the comparison is
    // then strict: with a limit of 2, 0 or 1 jumps meet it and 2 do not. A written value of 2
    // still accepts 2.
    if (V(e) < 0)
        return o->params && s->jumps < o->params->jumps;
    return s->jumps <= V(e);
}
int C4_21(Task* t, const ChgElement* e) {
    const MekaSlot* s = SlotOf(t);
    const BattleObject* o = Obj(t);
    if (!s)
        return 0;
    // The same rule as for the jumps in C4_20: a negative value means fewer air dashes than the
    // actor's own limit, any other value is an inclusive maximum.
    if (V(e) < 0)
        return o->params && s->airDashes < o->params->airDashes;
    return s->airDashes <= V(e);
}
// Above v; then above w (or w = v) is met, else met with chance 1 / (w - v).
int C4_22(Task* t, const ChgElement* e) {
    if (!SlotOf(t))
        return 0;
    const int32_t c = Cpu_StepCounter(Obj(t)->slotNo), v = V(e), w = W(e);
    if (c <= v)
        return 0;
    if (c > w || w == v)
        return 1;
    // Reached only for v < c <= w, so the divisor is at least 1. With v = 10 and w = 14, counters
    // 11 to 14 have one chance in four at each evaluation, and 15 is met for certain.
    return Sys_Rand() % (int64_t(w) - v) == 0;
}
int C4_23(Task* t, const ChgElement* e) {
    Task* g = TargetActor(t);
    return g && Cond_Distance(t, g) <= V(e);
}
int C4_24(Task* t, const ChgElement* e) {
    Task* g = TargetActor(t);
    return g && AxisDiff(t, g, 0) <= V(e);
}
int C4_25(Task* t, const ChgElement* e) {
    Task* g = TargetActor(t);
    return g && AxisDiff(t, g, 1) <= V(e);
}
int C4_26(Task* t, const ChgElement* e) {
    Task* g = TargetActor(t);
    if (!g)
        return 0;
    // Uses Trig_AngleDiff where C4_27 subtracts the same two angles directly, so the two
    // conditions can need different ranges for the same situation.
    const int32_t d = Trig_AngleDiff(Facing(Obj(t)), AngleTo(t, g));
    return V(e) <= d && d <= W(e);
}
int C4_27(Task* t, const ChgElement* e) {
    Task* g = TargetActor(t);
    if (!g)
        return 0;
    const int32_t d = std::abs(Facing(Obj(t)) - AngleTo(t, g));
    return V(e) <= d && d <= W(e);
}
int C4_28(Task* t, const ChgElement* e) {
    const MekaSlot* s = SlotOf(t);
    // The comparison is strict: a value of 2 needs at least three.
    return s && s->between > V(e);
}
int C4_29(Task* t, const ChgElement* e) {
    return Obj(t)->stepsInMove >= V(e);
}
int C4_30(Task* t, const ChgElement* e) {
    return Obj(t)->framesInBlock >= V(e);
}
int C4_31(Task* t, const ChgElement* e) {
    const MekaSlot* s = SlotOf(t);
    return s && s->gauges.red <= V(e);
}
int C4_32(Task* t, const ChgElement* e) {
    const MekaSlot* s = SlotOf(t);
    return s && s->gauges.blue <= V(e);
}
int C4_33(Task* t, const ChgElement* e) {
    const BattleObject* o = Obj(t);
    // The first value names the set and the second the move number. Both must fit, because the
    // same number can occur in different sets.
    return o->move && o->set == V(e) && int32_t(o->moveNo) == W(e);
}
int C4_34(Task* t, const ChgElement* e) {
    const MekaSlot* s = SlotOf(t);
    const int32_t c = Obj(t)->cmdSlot;
    // The slot number comes from the object while the hit counts belong to the actor slot. It is
    // tested for range first, as it indexes comboSlotHits.
    return s && c >= 0 && c < MEKA_CMD_SLOTS && s->comboSlotHits[c] <= V(e);
}
int C4_35(Task* t, const ChgElement* e) {
    Task* p = Parent(t);
    return p && Cond_Distance(t, p) <= V(e);
}
int C4_36(Task* t, const ChgElement* e) {
    Task* p = Parent(t);
    return p && AxisDiff(t, p, 0) <= V(e);
}
int C4_37(Task* t, const ChgElement* e) {
    Task* p = Parent(t);
    return p && AxisDiff(t, p, 1) <= V(e);
}
int C4_38(Task* t, const ChgElement* e) {
    Task* o2 = Option(t, 2);
    return o2 && Cond_Distance(t, o2) <= V(e);
}
int C4_39(Task* t, const ChgElement* e) {
    return Obj(t)->speed <= V(e);
}
int C4_40(Task* t, const ChgElement* e) {
    const MekaSlot* s = SlotOf(t);
    return s && s->slowDown >= V(e);
}

// ---------------------------------------------------------------------------
// Category 5, actor.

int C5_0(Task* t, const ChgElement* e) {
    const MekaSlot* s = SlotOf(t);
    return s && s->cmdSlot == V(e);
}
int C5_1(Task* t, const ChgElement*) {
    const MekaSlot* s = SlotOf(t);
    if (!s)
        return 0;
    const int32_t c = s->cmdSlot;
    // A fixed list of command slots: 17 to 20, 22 and 27. Slot 21 is not part of it, so the range
    // cannot simply be widened.
    return (c >= 17 && c <= 20) || c == 22 || c == 27;
}
int C5_6(Task* t, const ChgElement*) {
    const MekaSlot* s = SlotOf(t);
    // Tests for exactly 1, so another non-zero value does not count as open.
    return s && s->cancelOpen == 1;
}
int C5_7(Task* t, const ChgElement*) {
    return Hit_BounceByte(t);
}
int C5_8(Task* t, const ChgElement*) {
    const MekaSlot* s = SlotOf(t);
    return s && s->inCombo;
}
int C5_9(Task* t, const ChgElement*) {
    const MekaSlot* s = SlotOf(t);
    return s && s->special;
}
int C5_10(Task* t, const ChgElement*) {
    const MekaSlot* s = SlotOf(t);
    return s && s->level >= 2;
}

// The position of a row is the condition number stored in the elements. New rows belong at the
// end, since inserting or swapping rows changes the meaning of existing data.
const ConditionEntry kCategory0[] = {
    {C0_0, "スプライトアニメが終了したら"},
    {C0_1, "拡大縮小処理が終了したら"},
    {C0_2, "属性処理が終了したら"},
    {C0_3, "チップ振動処理が終了したら"},
    {C0_4, "リンク先が消滅したら"},
    {C0_5, "親が消滅したら"},
    {C0_6, "オプションのタスク情報がなくなった瞬間"},
    {C0_7, "親のオプション情報が自分ではなくなったら"},
    {C0_8, "リンク先の処理が変更したら"},
    {C0_9, "無条件"},
    {C0_10, "死亡していたら"},
    {C0_11, "ノーマル系の技グループなら"},
    {C0_12, "打撃系の技グループなら"},
    {C0_13, "射撃系の技グループなら"},
    {C0_14, "打撃 or 射撃系の技グループなら"},
    {C0_15, "回避系の技グループなら"},
    {C0_16, "オプションのタスク情報がなくなっていたら"},
    {C0_17, "オプション２のタスク情報がなくなった瞬間"},
    {C0_18, "親のオプション２情報が自分ではなくなったら"},
    {C0_19, "オプション２のタスク情報がなくなっていたら"},
    {C0_20, "標的のタスク情報がなくなっていたら"},
    {C0_21, "スクリプトモードなら"},
    {C0_22, "自機なら"},
};
// Row number and flag number differ: condition 0 is HitUsedUp, condition 3 tests flag 1 and
// condition 7 tests flag 0. The template argument decides, not the position.
const ConditionEntry kCategory1[] = {
    {HitUsedUp, "ヒットし尽くしたら（メカor弾）"},
    {StatusFlag<17>, "ヒットし尽くしたら（メカ）"},
    {StatusFlag<18>, "ヒットし尽くしたら（弾）"},
    {StatusFlag<1>, "ヒットしたら（メカ・弾）"},
    {StatusFlag<2>, "ヒットしたら（メカ）"},
    {StatusFlag<3>, "ヒットしたら（弾）"},
    {StatusFlag<4>, "ヒットしたが、ヒット間隔中だったら"},
    {StatusFlag<0>, "ヒット・ガード・相殺問わずに当たってさえいれば"},
    {StatusFlag<5>, "見切りガードされた（メカ・弾）"},
    {StatusFlag<6>, "見切りガードされた（メカ）"},
    {StatusFlag<7>, "見切りガードされた（弾）"},
    {StatusFlag<8>, "ガードされた（メカ・弾）"},
    {StatusFlag<9>, "ガードされた（メカ）"},
    {StatusFlag<10>, "ガードされた（弾）"},
    {StatusFlag<11>, "トドメをさした（メカ）"},
    {StatusFlag<12>, "トドメをさした（弾）"},
    {StatusFlag<13>, "死人に鞭打ちした（メカ）"},
    {StatusFlag<14>, "攻撃同士で相殺した"},
    {StatusFlag<15>, "攻撃同士で相殺した（メカ）"},
    {StatusFlag<16>, "攻撃同士で相殺した（弾）"},
    {StatusFlag<20>, "攻撃を喰らったら（メカ・弾）"},
    {StatusFlag<21>, "攻撃を喰らったら（メカ）"},
    {StatusFlag<22>, "攻撃を喰らったら（弾）"},
    {StatusFlag<19>, "ヒット・ガード・相殺問わずに攻撃を喰らってさえいれば"},
    {StatusFlag<23>, "見切りガードした（メカ・弾）"},
    {StatusFlag<24>, "見切りガードした（メカ）"},
    {StatusFlag<25>, "見切りガードした（弾）"},
    {StatusFlag<26>, "ガードした（メカ・弾）"},
    {StatusFlag<27>, "ガードした（メカ）"},
    {StatusFlag<28>, "ガードした（弾）"},
    {StatusFlag<29>, "トドメをさされた（メカ）"},
    {StatusFlag<30>, "トドメをさされた（弾）"},
    {StatusFlag<31>, "死人に鞭打ちされた（メカ）"},
};
const ConditionEntry kCategory2[] = {
    {C2_0, "接触・重なりチェック"}, {C2_1, "地面に着地した瞬間"},
    {C2_2, "地面から離れた瞬間"},   {C2_3, "地面に着地してたら"},
    {C2_4, "地面から離れてたら"},   {C2_5, "壁HITﾌﾗｸﾞON & 横の壁にHIT"},
};
const ConditionEntry kCategory3[] = {
    {C3_0, "キーを押していたら"},
    {C3_1, "キーを押した瞬間なら"},
    {C3_2, "キーをレバー２回入れしたら"},
    {C3_3, "キーが押されていなければ"},
    {C3_4, "復帰チェック"},
};
const ConditionEntry kCategory4[] = {
    {C4_0, "確率（10000 = 100%）"},
    {C4_1, "総合カウンタが一定値以下になったら"},
    {C4_2, "総合速度が一定値以下になったら"},
    {C4_3, "技速度が一定値以下になったら"},
    {C4_4, "のけぞり速度が一定値以下になったら"},
    {C4_5, "のけぞりカウンタが一定値以下になったら"},
    {C4_6, "拡大縮小が一定値以下になったら"},
    {C4_7, "拡大縮小（ｙ）が一定値以下になったら"},
    {C4_8, "属性値が一定値以下になったら（ＲＧＢ系には非対応）"},
    {C4_9, "チップ振動が一定値以下になったら"},
    {C4_10, "ｘ移動差分が一定値以下になったら"},
    {C4_11, "ｙ移動差分が一定値以下になったら"},
    {C4_12, "高さが一定値以下になったら"},
    {C4_13, "ヒット数（メカ）が一定値以下になったら"},
    {C4_14, "ヒット数（弾）が一定値以下になったら"},
    {C4_15, "残りＨＰが指定％以下になったら"},
    {C4_16, "死亡カウンタが一定値以下になったら"},
    {C4_17, "エフェクト数が一定値以上になったら"},
    {C4_18, "オプションとの距離が一定値以下になったら"},
    {C4_19, "オプションとチップ方向の差が一定範囲内なら"},
    {C4_20, "ジャンプ回数が一定値以下なら"},
    {C4_21, "空中ダッシュ回数が一定値以下なら"},
    {C4_22, "ＣＰＵカウンタが一定値以上になったら"},
    {C4_23, "標的との距離が一定値以下になったら"},
    {C4_24, "標的とのｘ軸差分が一定値以下になったら"},
    {C4_25, "標的とのｙ軸差分が一定値以下になったら"},
    {C4_26, "標的のいる角度が一定範囲内なら"},
    {C4_27, "標的とチップ方向の差が一定範囲内なら"},
    {C4_28, "標的との間にいるキャラが一定量以上なら"},
    {C4_29, "技使用フレームが一定値以上なら"},
    {C4_30, "ブロック処理フレームが一定値以上なら"},
    {C4_31, "赤ゲージが一定値以下なら"},
    {C4_32, "青ゲージが一定値以下なら"},
    {C4_33, "指定技なら"},
    {C4_34, "現在使用中の技ヒット数が一定数以下なら"},
    {C4_35, "親との距離が一定値以下になったら"},
    {C4_36, "親とのｘ軸差分が一定値以下になったら"},
    {C4_37, "親とのｙ軸差分が一定値以下になったら"},
    {C4_38, "オプション2との距離が一定値以下になったら"},
    {C4_39, "フレーム速度が一定値以下になったら"},
    {C4_40, "神スローカウンタが一定値以上になったら"},
};
// The four rows with a null handler hold their places so that C5_6 stays condition 6. Cond_Check
// tests for the null before it calls.
const ConditionEntry kCategory5[] = {
    {C5_0, "指定アルゴリズム番号なら"},
    {C5_1, "吹き飛び系なら"},
    {nullptr, "未定2"},
    {nullptr, "未定3"},
    {nullptr, "未定4"},
    {nullptr, "未定5"},
    {C5_6, "キャンセル可能なら"},
    {C5_7, "バウンドフラグがＯＮなら"},
    {C5_8, "コンボ中なら"},
    {C5_9, "ボスなら"},
    {C5_10, "Ｌｖ２なら"},
};

struct Category {
    const ConditionEntry* table;
    int32_t count;
    const char* name;
};
const Category kCategories[CHG_CATEGORY_COUNT] = {
    {kCategory0, int32_t(std::size(kCategory0)), "汎用"},
    {kCategory1, int32_t(std::size(kCategory1)), "ヒット系"},
    {kCategory2, int32_t(std::size(kCategory2)), "接触系"},
    {kCategory3, int32_t(std::size(kCategory3)), "キー入力系"},
    {kCategory4, int32_t(std::size(kCategory4)), "数値比較系"},
    {kCategory5, int32_t(std::size(kCategory5)), "メカ系"},
};
// Fails the build when a row is lost or added by accident. It cannot notice two swapped rows, so
// the order still needs care.
static_assert(std::size(kCategory0) == 23 && std::size(kCategory1) == 33 &&
              std::size(kCategory2) == 6 && std::size(kCategory3) == 5 &&
              std::size(kCategory4) == 41 && std::size(kCategory5) == 11);

}  // namespace

const ConditionEntry* Cond_GetTable(int32_t category) {
    return category >= 0 && category < CHG_CATEGORY_COUNT ? kCategories[category].table : nullptr;
}

int32_t Cond_GetCount(int32_t category) {
    return category >= 0 && category < CHG_CATEGORY_COUNT ? kCategories[category].count : 0;
}

const char* Cond_GetCategoryName(int32_t category) {
    return category >= 0 && category < CHG_CATEGORY_COUNT ? kCategories[category].name : "";
}

int Cond_Check(Task* target, const ChgElement* e) {
    // These tests establish what the handlers take for granted: an element and a target with a
    // battle object. The range test below likewise covers the table index.
    if (!e || !Bat_Obj(target))
        return 0;
    const ConditionEntry* table = Cond_GetTable(e->category);
    if (!table || e->condition < 0 || e->condition >= Cond_GetCount(e->category))
        return 0;
    const CondHandler h = table[e->condition].handler;
    // Turns any non-zero handler result, such as a flag or a byte, into 1.
    return h && h(target, e) ? 1 : 0;
}

int Cond_RelativeTest(const Task* task, uint32_t test, uint32_t bits, uint32_t* mask) {
    // Facing right: the sprite's angle in the right half (the sector 1 of
    // two directions: 270 to 89 degrees).
    const SpriteObject* so = SprObj_Get(TASK_MainSprite(task));
    // An object without a sprite is treated as having angle 0, which lies in the right half, so
    // forward then means right.
    const bool right = Trig_Sector(so ? so->angle : 0, 180) != 0;
    uint32_t need = 0;
    if (test == BTN_LEFT)
        need = right ? BTN_RIGHT : BTN_LEFT;
    else if (test == BTN_RIGHT)
        need = right ? BTN_LEFT : BTN_RIGHT;
    // A test value other than the two direction bits leaves need at 0 and also gives 2. The mask
    // stays untouched in both cases.
    if (!need || !(bits & need))
        return 2;
    if (mask)
        *mask |= test;
    return 1;
}

int64_t Cond_Distance(const Task* a, const Task* b) {
    const int64_t dx = int64_t(b->position->now.x) - a->position->now.x;
    const int64_t dy = int64_t(b->position->now.y) - a->position->now.y;
    // No root is taken, so values in the data must be squared as well: dx = 48 and dy = 64 give
    // 6400 / 256 = 25, a distance of 80 pixels.
    return (dx * dx + dy * dy) / 256;
}
