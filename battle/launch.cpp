/*
 * Runs the launch channels of a battle object's current move. Launch_Setup copies the start values
 * of an entry into its channel, Launch_UpdateAll passes running channels to Launch_Tick, and that
 * decides when a round is due and calls Launch_Fire for each object. Launch_Fire creates the
 * object, links it to the launcher, works out its position, starts its move and only then gives it
 * direction, facing and speed. Launcher and child find each other through the channel's child list
 * on one side and parent, launchChannel and launchOrder on the other, so these must change
 * together. Starting a move on the launcher can replace the channel array, so channel pointers are
 * looked up again after such calls.
 */
#include "battle/launch.h"

#include <algorithm>

#include "battle/battle.h"
#include "battle/meka.h"
#include "battle/object.h"
#include "battle/phases.h"
#include "engine/database.h"
#include "engine/mapstate.h"
#include "engine/process.h"
#include "engine/sprobj.h"
#include "platform/gfx/fixmath.h"
#include "platform/input/input.h"
#include "platform/io/debug.h"
#include "platform/io/memory.h"
#include "platform/io/random.h"
#include "platform/io/values.h"

namespace {

// Gives null for a missing object, a missing array or an index out of range, so callers need only
// this one test. The pointer lasts only as long as the launcher's current channel array.
LaunchChannel* Channel(const Task* task, int32_t n) {
    const BattleObject* o = Bat_Obj(task);
    if (!o || !o->launches || n < 0 || n >= o->launchCount)
        return nullptr;
    return &o->launches[n];
}

// Sums are made in 64 bits and saturate here, so extreme move data ends at the int32 limits
// instead of overflowing.
int32_t Narrow(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// r - (a draw from 0 to 2r): a value from -r to r (r negative mirrors it).
int32_t RandAround(int32_t r) {
    // A range of 0 gives span 1 and so the value 0, but still takes a draw, which keeps the random
    // sequence in step.
    const int64_t span = 2 * int64_t(r) + 1;  // odd, never 0
    return Narrow(r - Sys_Rand() % span);
}

// The second remainder is needed because % keeps the sign in C++: -30 gives -30, then 330; 725
// gives 5, then 365, then 5 again.
int32_t Wrap360(int64_t a) {
    return int32_t((a % 360 + 360) % 360);
}

// The step rule of a per-shot flag: a per-shot call steps with the flag
// set, a per-round call with it clear.
bool Steps(uint32_t flags, uint32_t flag, int32_t perShot) {
    // A flag is either set or clear, so each value moves in exactly one of the two calls and is
    // never stepped twice for one shot.
    return perShot ? (flags & flag) != 0 : (flags & flag) == 0;
}

// The rounds (mode 0) or branches (mode 1) a channel fires at most.
int32_t Total(const LaunchPattern& p) {
    // The laser cap keeps the branch index inside children; bullet rounds may go past it because
    // Launch_Fire then skips the recording.
    return p.mode == LAUNCH_LASER ? std::min<int32_t>(p.total, LAUNCH_CHILDREN) : p.total;
}

// Clearing the channel first empties the child list and sets fired and countdown to 0, so the
// first tick fires at once unless a ground or air condition holds it back. The pattern, offsets
// and angles point into the move's entry and are not copied.
void StartChannel(LaunchChannel* c, const LaunchEntry* e) {
    *c = LaunchChannel{};
    c->entry = e;
    c->pattern = &e->pattern;
    // Count and interval are kept in 1/256 units so that they can change by fractions: a start
    // count of 3 is stored as 768.
    c->count = e->pattern.countStart * 256;
    c->countNow = e->pattern.countStart;
    c->interval = e->pattern.intervalStart * 256;
    c->offsets = &e->offsets;
    c->xRange = e->offsets.xStart;
    c->yRange = e->offsets.yStart;
    c->angles = &e->angles;
    c->angle = e->angles.angleStart;
    c->angleTarget = e->angles.angleFinal;
    c->spread = e->angles.spreadStart;
    c->wiggleAmp = e->wiggleStart;
    c->wigglePhase = Sys_Rand() % 999;
}

int32_t CategoryOf(int32_t set) {
    if (set == 3)
        return TASK_EFFECT;
    // The range test comes before the table access; a set outside the table ends up as TASK_TAMA.
    if (set >= 0 && set < DbRoot.grpCount && DbRoot.bodies &&
        DbRoot.bodies[set].kind == GRP_KIND_MEKA)
        return TASK_MEKA;
    return TASK_TAMA;
}

// Gives the new object its way back to the launcher and appends it to the launcher's chain. It
// runs before fired is raised, so launchOrder equals the index at which the child list records the
// object. All bullets of one round share the same order.
void LinkChild(Task* object, Task* launcher, int32_t n) {
    BattleObject* o = object->battle;
    BattleObject* l = launcher->battle;
    const LaunchChannel* c = &l->launches[n];
    const uint8_t mode = c->pattern->mode;
    o->parent = TASK_Ref(launcher);
    o->launchChannel = n;
    o->chainKind = mode;
    o->launchOrder = c->fired;
    const TaskRef self = TASK_Ref(launcher);
    // The launcher's tail must be read before it is replaced below, or the object would become its
    // own predecessor. Without a live tail the launcher itself is the predecessor.
    Task* last0 = TASK_Resolve(l->chains[3]);
    o->chains[0] = last0 ? l->chains[3] : self;
    if (l->chainKind == 1)
        o->chains[4] = TASK_Resolve(l->chains[7]) ? l->chains[7] : self;
    else
        o->chains[4] = TaskRef();
    if (mode != LAUNCH_BULLET && mode != LAUNCH_LASER)
        return;
    // Chain 0: previous, next, first, last at 0 to 3; chain 1 at 4 to 7.
    const int32_t base = mode == LAUNCH_BULLET ? 0 : 4;
    const TaskRef me = TASK_Ref(object);
    // Append to the list: the old tail points forward to the object, a missing or dead head is
    // replaced by it, and it becomes the new tail.
    if (Task* last = TASK_Resolve(l->chains[base + 3]))
        last->battle->chains[base + 1] = me;
    if (!TASK_Resolve(l->chains[base + 2]))
        l->chains[base + 2] = me;
    l->chains[base + 3] = me;
}

// Adds the channel's random offset and then takes the per-shot step, so the new ranges apply from
// the next object on.
void RandOffset(Task* launcher, int32_t n, int32_t* x, int32_t* y) {
    const LaunchChannel* c = Channel(launcher, n);
    *x = Narrow(int64_t(*x) + RandAround(c->xRange));
    *y = Narrow(int64_t(*y) + RandAround(c->yRange));
    Launch_StepOffset(launcher, n, 1);
}

// Needs a channel with an entry and an object already joined by LinkChild. The position is built
// from the start point, the scaled and mirrored offset, the point's own random offset, the
// optional hit point and clamp, and last the channel's random offset.
void PlaceChild(Task* object, Task* launcher, int32_t n, int32_t* x, int32_t* y) {
    const LaunchChannel* c = Channel(launcher, n);
    const LaunchEntry* e = c->entry;
    const LinkPoint& lp = e->start;
    int32_t kind = lp.kind, point = lp.point;
    if (c->pattern->mode == LAUNCH_LASER && c->fired > 0) {
        kind = 21;  // the channel's previous branch
        point = 8;  // judgement rectangle 8 of its frame
    }
    // 256 is scale 1, also used when the launcher has no sprite: an offset of 40 at scale 384
    // becomes 60.
    int32_t sx = 256, sy = 256;
    if (const SpriteObject* so = SprObj_Get(TASK_MainSprite(launcher))) {
        sx = so->scaleX;
        sy = so->scaleY;
    }
    const bool left = Motion_FacingCode(launcher) == 4;
    const int32_t ground = BattleMap.groundLine;
    if (e->flags & LAUNCH_LINKED) {
        int32_t px = 0, py = 0;
        // The link is given the same offsets and random values that make up the start position, so
        // both agree. A mirrored offset counts as 0 when the resolved task is no battle object.
        Task* resolved = Link_StartLaunch(object, kind, point, &lp, &px, &py);
        int32_t dx = lp.dx;
        if (lp.mirror)
            dx = Bat_Obj(resolved) ? (left ? -lp.dx : lp.dx) : 0;
        dx = Narrow(int64_t(dx) * sx / 256);
        const int32_t dy = Narrow(int64_t(lp.dy) * sy / 256);
        // Each draw has its own statement because the order of two calls within one expression is
        // not fixed, and the random sequence depends on it.
        const int32_t rx = RandAround(lp.randomX);
        const int32_t ry = RandAround(lp.randomY);
        Link_SetLaunchOffsets(object, dx, dy, rx, ry);
        *x = Narrow(int64_t(px) + rx + dx);
        *y = Narrow(int64_t(lp.fromGround ? ground : py) + dy + ry);
    } else {
        Target_GetPointXY(object, kind, point, x, y);
        const int32_t dx = lp.mirror && left ? -lp.dx : lp.dx;
        const int32_t rx = RandAround(lp.randomX);
        const int32_t ry = RandAround(lp.randomY);
        *x = Narrow(int64_t(*x) + int64_t(dx) * sx / 256 + rx);
        *y = Narrow(int64_t(lp.fromGround ? ground : *y) + int64_t(lp.dy) * sy / 256 + ry);
    }
    if (lp.addHitPoint) {
        *x = Narrow(int64_t(*x) + object->battle->hitX);
        *y = Narrow(int64_t(*y) + object->battle->hitY);
    }
    // The clamp acts on the start point only; the channel's random offset is added afterwards and
    // is not clamped.
    if (lp.keepInside)
        MAP_ClampRect(object, x, y, 14);
    RandOffset(launcher, n, x, y);
}

// The edges count as inside, and the sums are 64-bit so that they cannot overflow.
bool InView(int32_t x, int32_t y) {
    const MapState& m = BattleMap;
    const int64_t left = int64_t(m.originX) - m.quakeOffX;
    const int64_t right = int64_t(m.originX) + m.zoomW;
    const int64_t top = m.originY, bottom = int64_t(m.originY) + m.zoomH;
    return x >= left && x <= right && y >= top && y <= bottom;
}

}  // namespace

void Launch_AllocChannels(Task* task) {
    BattleObject* o = Bat_Obj(task);
    if (!o)
        return;
    // The old array goes first, so a move without entries, or a failed allocation, leaves the
    // object with no channels.
    Launch_FreeChannels(task);
    const int32_t count = o->move && o->move->launches ? o->move->launchCount : 0;
    if (count <= 0)
        return;
    o->launches = static_cast<LaunchChannel*>(Mem_Alloc(sizeof(LaunchChannel) * size_t(count)));
    if (!o->launches) {
        Sys_DebugPrint("Launch_AllocChannels: no memory for %d channels", count);
        return;
    }
    // The count is set only once the array exists, so a count above 0 implies a usable array.
    o->launchCount = count;
}

void Launch_FreeChannels(Task* task) {
    BattleObject* o = task ? task->battle : nullptr;
    if (!o)
        return;
    Mem_Free(&o->launches);
    o->launchCount = 0;
}

void Launch_Setup(Task* task) {
    BattleObject* o = Bat_Obj(task);
    if (!o || !o->launches || !o->move)
        return;
    const int32_t count = std::min(o->launchCount, LAUNCH_BYTES);
    for (int32_t n = 0; n < count; ++n) {
        // A restart also empties the child list of a channel that was running; objects it launched
        // earlier live on but are no longer recorded there.
        if (Proc_GetSpriteFlag(task, n) == 2)
            StartChannel(&o->launches[n], &o->move->launches[n]);
    }
}

// Launch bytes are not consulted, so a paused laser channel keeps wiggling. The amplitude falls by
// wiggleDecrease down to wiggleFinal: from 10 by 3 with a final value of 2 it goes 7, 4, 2.
void Launch_RotateAll(Task* task) {
    const BattleObject* o = Bat_Obj(task);
    for (int32_t n = 0; o && o->launches && n < o->launchCount; ++n) {
        LaunchChannel& c = o->launches[n];
        if (!c.entry || c.pattern->mode != LAUNCH_LASER)
            continue;
        c.wigglePhase++;
        c.wiggleAmp = Narrow(int64_t(c.wiggleAmp) - c.entry->wiggleDecrease);
        if (c.wiggleAmp < c.entry->wiggleFinal)
            c.wiggleAmp = c.entry->wiggleFinal;
    }
}

void Launch_UpdateAll(Task* task) {
    const BattleObject* o = Bat_Obj(task);
    if (!o || !o->stepMark)
        return;
    // A tick may end the launcher's move (the array goes); re-read each time.
    for (int32_t n = 0; (o = Bat_Obj(task)) && o->launches && n < o->launchCount; ++n) {
        // The entry test comes first, so no launch byte is read for entries past the 16th, which
        // never start.
        if (o->launches[n].entry && Proc_GetSpriteFlag(task, n) != 0)
            Launch_Tick(task, n);
    }
}

void Launch_Tick(Task* task, int32_t n) {
    LaunchChannel* c = Channel(task, n);
    if (!c || !c->entry)
        return;
    const LaunchEntry* e = c->entry;
    const LaunchPattern& p = *c->pattern;
    // Modes other than 0 to 2 fire nothing.
    if (p.mode > 2 || c->fired >= Total(p))
        return;
    // A countdown of 4 waits through 3, 2, 1 and 0 and fires on the fifth tick.
    if (--c->countdown >= 0)
        return;
    // Tested after the countdown, which keeps falling meanwhile, so a round held back here fires
    // on the first tick on which the condition is met.
    const bool grounded = Bat_ObjIsGrounded(task);
    if (((e->flags & LAUNCH_GROUND_ONLY) && !grounded) ||
        ((e->flags & LAUNCH_AIR_ONLY) && grounded))
        return;
    // Each launch may change the launcher; the channel is looked up again
    // after it and the round ends when it is gone or restarted.
    auto same = [&] {
        c = Channel(task, n);
        return c && c->entry == e;
    };
    if (p.mode == LAUNCH_LASER) {
        // With a total of 5, 4 branches alive and a count of 3, only one more is fired.
        const int32_t k = std::min(c->countNow, Total(p) - c->fired);
        for (int32_t i = 0; i < k; ++i) {
            Launch_Fire(task, n);
            if (!same())
                return;
            // Raised after each branch, so the next one starts from the branch just made.
            c->fired++;
        }
    } else {
        // fired stays the same during the whole round, so its objects write to the same child slot
        // and the last one remains recorded.
        const int32_t k = c->countNow;
        for (int32_t i = 0; i < k; ++i) {
            Launch_Fire(task, n);
            if (!same())
                return;
        }
        c->fired++;
    }
    // The stepping follows the round, so the first round uses the start values, while the first
    // wait already uses the stepped interval. A count going from 1 to 3 with step 128 fires 1, 1,
    // 2, 2, 3 objects.
    Launch_StepAngle(task, n, 0);
    Launch_StepOffset(task, n, 0);
    Val_Approach(&c->count, p.countStep, p.countFinal * 256);
    c->countNow = c->count >> 8;
    Val_Approach(&c->interval, p.intervalStep, p.intervalFinal * 256);
    c->countdown = c->interval >> 8;
}

// Each refusal returns 0 and, once an object exists, deletes it. The order matters: linking comes
// before positioning and the wiggle angle, which rely on the parent and channel, and the reference
// taken early shows later whether the object survived its first step.
int Launch_Fire(Task* launcher, int32_t n) {
    LaunchChannel* c = Channel(launcher, n);
    if (!c || !c->entry)
        return 0;
    const LaunchEntry* e = c->entry;
    BattleObject* l = launcher->battle;
    if (e->set == 3 && Dbg_IsOn(13))
        return 0;
    const int32_t category = CategoryOf(e->set);
    Task* object = Bat_ObjCreate(category);
    if (!object)
        return 0;
    if (category == TASK_MEKA && !Meka_SetChild(object, launcher, e->set)) {
        TASK_Delete(object);
        return 0;
    }
    const TaskRef ref = TASK_Ref(object);
    if (c->fired >= 0 && c->fired < LAUNCH_CHILDREN)
        c->children[c->fired] = ref;
    LinkChild(object, launcher, n);
    int32_t x = 0, y = 0;
    PlaceChild(object, launcher, n, &x, &y);
    // Known only after the position is drawn, so an object dropped here has still used its random
    // draws and per-shot offset step.
    if ((e->flags & LAUNCH_IN_VIEW) && !InView(x, y)) {
        TASK_Delete(object);
        return 0;
    }
    BattleObject* o = object->battle;
    if (e->flags & LAUNCH_TARGET1)
        l->target1 = ref;
    if (e->flags & LAUNCH_TARGET2)
        l->target2 = ref;
    if (e->flags & LAUNCH_SHARE_INPUT) {
        // The pointer is shared, not the record copied: launcher and child use one input record,
        // which is refilled here from GameInput.
        o->input = l->input;
        Cmd_SetNoCpuInput(object);
        if (l->input)
            *l->input = GameInput;
    }
    FreeMove_SetInactive(object);
    if (!Bat_ObjPlace(object, launcher, e->set, e->move, 0, x, y, 0)) {
        // A refused move leaves the object to delete; a move that ended at
        // its first step has deleted it already.
        if (Task* t = TASK_Resolve(ref))
            TASK_Delete(t);
        return 0;
    }
    const int32_t a =
        Wrap360(int64_t(Dir_Compute(object, 1, &e->moveDir, 1)) + Launch_RandAngle(launcher, n));
    Motion_SetLaunchVector(object, a);
    // The facing adds the laser wiggle to the entry's direction; wrapped to 0 to 359, it fits the
    // sprite's 16-bit angle.
    const int32_t f =
        Wrap360(int64_t(Dir_Compute(object, 0, &e->faceDir, 1)) + Launch_ShotAngle(object));
    Motion_SetLaunchFacing(object, f);
    if (SpriteObject* so = SprObj_Get(TASK_MainSprite(object)))
        so->angle = int16_t(f);
    // Starting the object's move may have changed the launcher, so the channel is fetched again
    // and a lost one counts as 0 fired. The follow decrease grows along the chain: with 5 per
    // step, the object fired at count 2 gets 10.
    c = Channel(launcher, n);
    const int32_t fired = c ? c->fired : 0;
    Motion_SetFollowRate(object, Narrow(int64_t(e->pattern.followDecrease) * fired),
                         e->pattern.followRecovery);
    if (e->speedMin != -999) {
        // Both ends are included: 100 to 103 gives span 4. A span of 0, from a maximum one below
        // the minimum, would divide by zero and takes the minimum instead. A minimum of -999 sets
        // no speed here.
        const int64_t span = int64_t(e->speedMax) - e->speedMin + 1;
        const int32_t v = span == 0 ? e->speedMin : Narrow(e->speedMin + Sys_Rand() % span);
        Motion_SetLaunchSpeed(object, v);
    }
    if (launcher->category == TASK_MEKA && l->move && l->move->type == 2 && e->set != 3 && o->slot)
        o->slot->cancelOpen = 1;
    return 1;
}

void Launch_StepAngle(Task* task, int32_t n, int32_t perShot) {
    LaunchChannel* c = Channel(task, n);
    if (!c || !c->entry)
        return;
    const uint32_t flags = c->entry->flags;
    const LaunchAngles& a = *c->angles;
    // The target flips only on a step that reaches it: with start 0 and final 30 the angle runs up
    // to 30, back to 0 and up again. Without the flag it stays at the final angle.
    if (Steps(flags, LAUNCH_ANGLE_PER_SHOT, perShot) &&
        Val_Approach(&c->angle, a.angleStep, c->angleTarget) && (flags & LAUNCH_PING_PONG))
        c->angleTarget = c->angleTarget == a.angleStart ? a.angleFinal : a.angleStart;
    if (Steps(flags, LAUNCH_SPREAD_PER_SHOT, perShot))
        Val_Approach(&c->spread, a.spreadStep, a.spreadFinal);
}

void Launch_StepOffset(Task* task, int32_t n, int32_t perShot) {
    LaunchChannel* c = Channel(task, n);
    if (!c || !c->entry)
        return;
    const uint32_t flags = c->entry->flags;
    if (Steps(flags, LAUNCH_X_PER_SHOT, perShot))
        Val_Approach(&c->xRange, c->offsets->xStep, c->offsets->xFinal);
    if (Steps(flags, LAUNCH_Y_PER_SHOT, perShot))
        Val_Approach(&c->yRange, c->offsets->yStep, c->offsets->yFinal);
}

int32_t Launch_RandAngle(Task* task, int32_t n) {
    LaunchChannel* c = Channel(task, n);
    if (!c || !c->entry)
        return 0;
    // Copied before the step, which changes both for the next shot. Angle 90 with spread 10 draws
    // 0 to 20 and gives 80 to 100.
    const int32_t angle = c->angle, spread = c->spread;
    const int32_t r = Narrow(Sys_Rand() % (2 * int64_t(spread) + 1));
    Launch_StepAngle(task, n, 1);
    return Narrow(int64_t(angle) + spread - r);
}

// Takes a dying object out of its channel's list and closes the gap, so that list index and
// launchOrder stay equal for the objects behind it.
void Launch_DetachChild(Task* task) {
    const BattleObject* o = task ? task->battle : nullptr;
    if (!o || !Link_HasPoint(task) || o->keepInChannel == 1 || o->launchChannel < 0)
        return;
    LaunchChannel* c = Launch_ParentChannel(task);
    if (!c || !c->entry)
        return;
    // Bullet rounds can exceed the list, so the search is limited to its size.
    const int32_t recorded = std::clamp(c->fired, 0, LAUNCH_CHILDREN);
    int32_t i = 0;
    while (i < recorded && TASK_Resolve(c->children[i]) != task)
        ++i;
    // Launch_Fire records an object before fired is raised, so one deleted during its own launch
    // sits at index fired.
    if (i == recorded)
        i = c->fired;
    if (i >= 0 && i < LAUNCH_CHILDREN) {
        // Removing index 2 of five moves 3 to 2 and 4 to 3, and those objects' orders change with
        // them; otherwise the shot queries would find the wrong neighbour.
        for (int32_t j = i + 1; j < LAUNCH_CHILDREN; ++j) {
            c->children[j - 1] = c->children[j];
            if (BattleObject* moved = Bat_Obj(TASK_Resolve(c->children[j - 1])))
                moved->launchOrder = j - 1;
        }
        c->children[LAUNCH_CHILDREN - 1] = TaskRef();
    }
    // For a laser, fired counts living branches, so a lost one makes room for another under the
    // total. For bullets it counts rounds and stays.
    if (c->pattern->mode == LAUNCH_LASER && c->fired > 0)
        c->fired--;
}

int32_t Launch_ShotAngle(const Task* task) {
    const BattleObject* o = Bat_Obj(task);
    if (!o || o->chainKind == 0)
        return 0;
    const LaunchChannel* c = Launch_ParentChannel(task);
    if (!c)
        return 0;
    // Each place along the chain is 18 degrees further on, so a full wave spans 20 branches, and
    // it travels as Launch_RotateAll raises the phase. Phase 2 with order 3 gives 90 degrees, the
    // peak.
    const int64_t phase = (int64_t(c->wigglePhase) + o->launchOrder) * 18 % 360;
    return Trig_MulSin(c->wiggleAmp, int32_t(phase));
}

// The parent reference is resolved on each call, so a deleted launcher gives null, and the index
// is checked against the channels the launcher has now.
LaunchChannel* Launch_ParentChannel(const Task* task) {
    const BattleObject* o = task ? task->battle : nullptr;
    if (!o || o->launchChannel < 0)
        return nullptr;
    return Channel(TASK_Resolve(o->parent), o->launchChannel);
}

Task* Launch_LastShot(Task* task) {
    const LaunchChannel* c = Launch_ParentChannel(task);
    if (!c)
        return nullptr;
    if (c->fired == 0)
        return task;
    // fired is one past the newest index. After more than LAUNCH_CHILDREN bullet rounds the newest
    // object is not recorded and the result is null.
    const int32_t i = c->fired - 1;
    return i >= 0 && i < LAUNCH_CHILDREN ? TASK_Resolve(c->children[i]) : nullptr;
}

Task* Launch_PrevShot(Task* task) {
    const BattleObject* o = task ? task->battle : nullptr;
    if (!o)
        return nullptr;
    // The first object needs no channel, so this works even when the launcher's channels are gone.
    if (o->launchOrder == 0)
        return TASK_Resolve(o->parent);
    const LaunchChannel* c = Launch_ParentChannel(task);
    if (!c)
        return nullptr;
    const int32_t i = o->launchOrder - 1;
    Task* prev = i >= 0 && i < LAUNCH_CHILDREN ? TASK_Resolve(c->children[i]) : nullptr;
    // A slot whose object has died or has no battle data is reported and gives null, not an older
    // neighbour.
    if (Bat_Obj(prev))
        return prev;
    Sys_DebugPrint("やばいよ");
    return nullptr;
}

Task* Launch_NextShot(Task* task) {
    const BattleObject* o = task ? task->battle : nullptr;
    const LaunchChannel* c = Launch_ParentChannel(task);
    if (!o || !c)
        return nullptr;
    const int32_t i = o->launchOrder + 1;
    // The newest object has no successor: with 3 fired, orders 0 and 1 have a next one and order 2
    // has none.
    if (o->launchOrder < c->fired - 1 && i >= 0 && i < LAUNCH_CHILDREN)
        return TASK_Resolve(c->children[i]);
    return nullptr;
}
