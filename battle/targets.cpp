// Target kinds, points and links (see battle/motion.h).
#include <algorithm>
#include <climits>

#include "battle/camera.h"
#include "battle/meka.h"
#include "battle/motion.h"
#include "battle/object.h"
#include "battle/phases.h"
#include "engine/mapstate.h"
#include "engine/sprobj.h"
#include "platform/io/random.h"

namespace {

// A task that has lost its battle object counts as missing, so a non-null result from the lookups
// built on this can be used as a battle object.
Task* Ref(const TaskRef& r) {
    Task* t = TASK_Resolve(r);
    return Bat_Obj(t) ? t : nullptr;
}

Task* Parent(Task* t) {
    const BattleObject* o = Bat_Obj(t);
    return o ? Ref(o->parent) : nullptr;
}

// Chain entries: chain 0 previous, next, first, last at 0 to 3, chain 1 at
// 4 to 7.
Task* Chain(Task* t, int32_t n) {
    const BattleObject* o = Bat_Obj(t);
    return o ? Ref(o->chains[n]) : nullptr;
}

// A task that fills no slot itself, such as one launched from a slot, falls back on the slot
// number stored in its object. A number outside the slots gives null.
Task* SlotTask(Task* t) {
    const MekaSlot* s = Meka_SlotOf(t);
    if (!s) {
        const BattleObject* o = Bat_Obj(t);
        if (o && o->slotNo >= 0 && o->slotNo < MEKA_SLOTS)
            s = &MekaSlots[o->slotNo];
    }
    return s ? Ref(s->task) : nullptr;
}

// The slot's target is itself a slot number, so two indices are checked before the second slot's
// task is read. Unlike SlotTask this goes by the object's own slotNo and does not ask Meka_SlotOf.
Task* SlotTarget(Task* t) {
    const BattleObject* o = Bat_Obj(t);
    if (!o || o->slotNo < 0 || o->slotNo >= MEKA_SLOTS)
        return nullptr;
    const int32_t n = MekaSlots[o->slotNo].target;
    if (n < 0 || n >= MEKA_SLOTS)
        return nullptr;
    return Ref(MekaSlots[n].task);
}

Task* HitPartner(Task* t) {
    const BattleObject* o = Bat_Obj(t);
    return o ? Ref(o->hitPartner) : nullptr;
}

Task* Opt1(Task* t) {
    const BattleObject* o = Bat_Obj(t);
    return o ? Ref(o->target1) : nullptr;
}
Task* Opt2(Task* t) {
    const BattleObject* o = Bat_Obj(t);
    return o ? Ref(o->target2) : nullptr;
}

Task* NewestOf(Task* shot) {
    return shot ? Launch_LastShot(shot) : nullptr;
}

// range - rand() mod (2 range + 1), one draw, in 64 bits.
int32_t Spread(int32_t range) {
    // 64 bits keep 2 range + 1 from overflowing for a large range. Range 3 gives 7, so a
    // non-negative draw leaves 0 to 6 and the result runs from 3 down to -3.
    const int64_t m = 2 * int64_t(range) + 1;
    // The draw is made even for range 0, where the result is 0, so the random sequence advances by
    // the same amount whatever the link holds.
    const int32_t r = Sys_Rand();
    return int32_t(std::clamp<int64_t>(range - (m == 0 ? 0 : r % m), INT32_MIN, INT32_MAX));
}

}  // namespace

// Each kind is a short walk from the task, and a gap anywhere along it gives null. Several kinds
// repeat an earlier one from the parent: 4 is 3, 6 is 5, 9 is 8 and 12 is 11. Kinds 27 to 29 are
// places on the map, not tasks, so they give null here and are handled in Target_GetPoint.
Task* Target_Resolve(Task* task, int32_t kind) {
    if (!Bat_Obj(task))
        return nullptr;
    switch (kind) {
        case 0:
            return task;
        case 1:
            return Parent(task);
        case 2:
            return Parent(Parent(task));
        case 3:
            return Opt1(task);
        case 4:
            return Opt1(Parent(task));
        case 5:
            return Opt2(task);
        case 6:
            return Opt2(Parent(task));
        case 7:
            return SlotTask(task);
        case 8:
            return SlotTarget(task);
        case 9:
            return SlotTarget(Parent(task));
        case 10:
            // Kind 8 reads the slot number of the task itself; this one first goes to the task
            // that occupies the slot and reads the number there.
            return SlotTarget(SlotTask(task));
        case 11:
            return HitPartner(task);
        case 12:
            return HitPartner(Parent(task));
        case 13:
            return Chain(task, 0);
        case 14:
            return Chain(task, 1);
        case 15:
            return Chain(task, 2);
        case 16:
            return Chain(task, 3);
        case 17:
            return Chain(Parent(task), 2);
        case 18:
            return Chain(Parent(task), 3);
        case 19:
            // The chain entry is a starting point here: Launch_LastShot picks the answer from it.
            // Kinds 25 and 26 return the parent's entry as it stands.
            return NewestOf(Chain(task, 4));
        case 20:
            return NewestOf(Chain(task, 5));
        case 21:
            return Launch_PrevShot(task);
        case 22:
            return Launch_NextShot(task);
        case 23:
            return NewestOf(Chain(task, 6));
        case 24:
            return NewestOf(Chain(task, 7));
        case 25:
            return Chain(Parent(task), 6);
        case 26:
            return Chain(Parent(task), 7);
        default:
            return nullptr;
    }
}

// The facing is kept in 256ths of a degree. Quarters 0 and 3 (0 to 89 and 270 to 359) give 8,
// quarters 1 and 2 give 4: a facing of 100 * 256 is 100 degrees, quarter 1, so 4. A task without
// an object counts as 8.
int32_t Motion_FacingCode(const Task* task) {
    const BattleObject* o = Bat_Obj(task);
    if (!o)
        return 8;
    const int32_t q = Motion_Norm360(o->mot.facing.current / 256) / 90;
    return q == 0 || q == 3 ? 8 : 4;
}

// Code 4 looks towards smaller x, 8 towards larger x. Equal x counts as in front for both. Both
// tasks must have a position.
int Motion_IsInFront(const Task* task, const Task* other) {
    if (!Bat_Obj(task) || !Bat_Obj(other))
        return 0;
    const int32_t x = task->position->now.x, ox = other->position->now.x;
    return Motion_FacingCode(task) == 4 ? ox <= x : ox >= x;
}

// The result is 0 when there is no target, and out is then left as the caller filled it. Callers
// use this by presetting a fallback position. The map kinds 27 to 29 write x and y but leave the
// object and the offsets alone.
int Target_GetPoint(Task* task, int32_t kind, int32_t point, TargetPoint* out) {
    if (!out)
        return 0;
    if (kind >= 27 && kind <= 29) {
        const int32_t left = BattleMap.originX;
        const int32_t right = BattleMap.originX + BattleMap.zoomW;
        if (kind == 27) {
            if (!Bat_Obj(task))
                return 0;
            const int32_t x = task->position->now.x;
            // The nearer edge is taken, and a tie goes right: with edges 0 and 320 and x 160, 160
            // < 160 fails and x becomes 320.
            out->x = x - left < right - x ? left : right;
            out->y = task->position->now.y;
        } else {
            out->x = kind == 28 ? left : right;
            out->y = BattleMap.groundLine;
        }
        return 1;
    }
    // A kind outside the table succeeds without writing, so the preset position becomes the point.
    if (kind < 0 || kind > 26)
        return 1;
    Task* t = Target_Resolve(task, kind);
    if (!t || !t->position)
        return 0;
    out->object = TASK_Ref(t);
    int32_t ox = 0, oy = 0;
    const int32_t spr = TASK_MainSprite(t);
    // Points 0 to 31 name a judge rect; when the sprite lacks it the offsets stay 0 and the point
    // is the task's position. A negative point gives the position too.
    if (point >= 0 && point < 32) {
        Rect r;
        if (SprObj_GetJudgeRect(spr, point, &r)) {
            uint32_t flip = 0;
            int32_t offset = 0;
            SprObj_GetDirFrame(spr, &flip, &offset);
            // A flipped sprite takes the opposite edge: bit 0 swaps left for right, bit 1 top for
            // bottom.
            ox = (flip & 1) ? r.right : r.left;
            oy = (flip & 2) ? r.bottom : r.top;
        }
    } else if (point >= 32) {
        Rect r;
        // This rect is in map coordinates, so the task's y is taken off to get an offset: top 80,
        // bottom 120 and y 120 give -20. The x offset stays 0.
        if (SprObj_GetRect(spr, &r))
            oy = (r.top + r.bottom) / 2 - t->position->now.y;
    }
    out->offsetX = ox;
    out->offsetY = oy;
    out->x = t->position->now.x + ox;
    out->y = t->position->now.y + oy;
    return 1;
}

// The task's own position is set first, so a missing target still yields a usable point.
void Target_GetPointXY(Task* task, int32_t kind, int32_t point, int32_t* x, int32_t* y) {
    TargetPoint p;
    if (task && task->position) {
        p.x = task->position->now.x;
        p.y = task->position->now.y;
    }
    Target_GetPoint(task, kind, point, &p);
    if (x)
        *x = p.x;
    if (y)
        *y = p.y;
}

int Link_Resolve(Task* task, const LinkPoint* link, TargetPoint* out) {
    if (!link || !out || !Target_GetPoint(task, link->kind, link->point, out))
        return 0;
    if (link->mirror) {
        // Mirroring follows the facing of the target, not of the linked task. A target facing 4 at
        // x 200 with dx 30 puts the point at 170 before the random part.
        if (Task* t = Ref(out->object))
            out->dx = Motion_FacingCode(t) == 4 ? -link->dx : link->dx;
    } else {
        out->dx = link->dx;
    }
    out->dy = link->dy;
    // Draw x before y: swapping them would give other results from the same random sequence.
    out->randomX = Spread(link->randomX);
    out->randomY = Spread(link->randomY);
    out->x = out->x + out->dx + out->randomX;
    // The ground line replaces the target's y, while x still comes from the target.
    if (link->fromGround)
        out->y = BattleMap.groundLine + out->randomY + out->dy;
    else
        out->y = out->y + out->randomY + out->dy;
    if (link->addHitPoint) {
        // The hit point is that of the linked task itself, not of the target.
        if (const BattleObject* o = Bat_Obj(task)) {
            out->x += o->hitX;
            out->y += o->hitY;
        }
    }
    // Clamping comes last so that it covers the offsets, the random part and the hit point.
    if (link->keepInside)
        MAP_ClampRect(task, &out->x, &out->y, 14);
    return 1;
}

// In a chain of kind 1 the members after order 0 hang on the previous branch instead of the target
// their link names.
static bool LaterBranch(const BattleObject* o) {
    return o->chainKind == 1 && o->launchOrder != 0;
}

// The kind must be chosen as in Link_Update, or the parent reported here would differ from the
// task being followed.
Task* Link_GetParent(Task* task) {
    BattleObject* o = Bat_Obj(task);
    if (!o || !o->mot.link.link)
        return nullptr;
    const int32_t kind = LaterBranch(o) ? TARGET_PREV_BRANCH : o->mot.link.link->kind;
    return Target_Resolve(task, kind);
}

void Link_Update(Task* task) {
    BattleObject* o = Bat_Obj(task);
    if (!o || !o->mot.link.link)
        return;
    const LinkPoint* cur = o->mot.link.link;
    // This flag makes Motion_ForgetTask search the object, so it must be set before a target
    // reference is stored.
    o->motionRefs = 1;
    if (LaterBranch(o)) {
        // The link belongs to the move's data, so the branch target is put into a local copy. The
        // stored pointer must stay on the original, since the copy ends with this call.
        LinkPoint l = *cur;
        l.kind = TARGET_PREV_BRANCH;
        l.point = 8;
        Link_Resolve(task, &l, &o->mot.link);
    } else {
        Link_Resolve(task, cur, &o->mot.link);
    }
    o->mot.link.link = cur;
}

void Link_Select(Task* task, int32_t n) {
    BattleObject* o = Bat_Obj(task);
    if (!o || n == WAZA_KEEP)
        return;
    if (!o->move || n < 0 || n >= o->move->linkCount || !o->move->links) {
        o->mot.link.link = nullptr;
        return;
    }
    const LinkPoint* l = &o->move->links[n];
    // With flag 8 the link is kept for Link_Update to follow. Without it the object is placed
    // once, below, and holds no link afterwards.
    if (o->block && (o->block->flags & 8)) {
        o->mot.link.link = l;
        o->motionRefs = 1;
        return;
    }
    o->mot.link.link = nullptr;
    TargetPoint p;
    p.x = task->position->now.x;
    p.y = task->position->now.y;
    if (!Link_Resolve(task, l, &p))
        return;
    TaskPosition* pos = task->position;
    pos->now.x = p.x;
    pos->now.y = p.y;
    TASK_NoteGeometry(task->index);
    // The 16.16 position is set along with the whole one, so that the two agree after the jump.
    // The sprite below has its own copy and is moved as well.
    pos->x16 = p.x << 16;
    pos->y16 = p.y << 16;
    if (SpriteObject* so = SprObj_Get(TASK_MainSprite(task))) {
        so->x = p.x;
        so->y = p.y;
        so->height = 0;
    }
}

void Motion_ForgetTask(BattleObject* o, const Task* dying) {
    if (!o || !dying || !o->motionRefs)
        return;
    // The generation is compared too, because an index alone could also belong to a later task in
    // the same place.
    auto names = [dying](const TaskRef& r) {
        return r.index == dying->index && r.generation == dying->generation;
    };
    // Losing the link's target raises a flag on the object; a direction channel just drops its
    // reference.
    if (names(o->mot.link.object)) {
        o->mot.link.object = TaskRef();
        Bat_SetFlag(o, FLAG_LINK_GONE);
    }
    for (DirChannel& d : o->mot.dirs) {
        if (names(d.p1.object))
            d.p1.object = TaskRef();
        if (names(d.p2.object))
            d.p2.object = TaskRef();
    }
}

// ---------------------------------------------------------------------------
// A linked shot's link state.

Task* Link_StartLaunch(Task* task, int32_t kind, int32_t point, const LinkPoint* link, int32_t* x,
                       int32_t* y) {
    BattleObject* o = Bat_Obj(task);
    if (!o) {
        Target_GetPointXY(task, kind, point, x, y);
        return nullptr;
    }
    // The state starts afresh at the object's own position, so that a
    // point whose object is missing still leaves a position to launch from
    // (as Target_GetPointXY does) and names no object.
    TargetPoint& s = o->mot.link;
    s = TargetPoint();
    o->motionRefs = 1;
    if (task->position) {
        s.x = task->position->now.x;
        s.y = task->position->now.y;
    }
    Target_GetPoint(task, kind, point, &s);
    // The link is stored after the reset above, which would have wiped it.
    s.link = link;
    if (x)
        *x = s.x;
    if (y)
        *y = s.y;
    return Ref(s.object);
}

// This records the offsets without moving the stored x and y.
void Link_SetLaunchOffsets(Task* task, int32_t dx, int32_t dy, int32_t randomX, int32_t randomY) {
    BattleObject* o = Bat_Obj(task);
    if (!o)
        return;
    o->mot.link.dx = dx;
    o->mot.link.dy = dy;
    o->mot.link.randomX = randomX;
    o->mot.link.randomY = randomY;
}

int Link_HasPoint(const Task* task) {
    const BattleObject* o = task ? task->battle : nullptr;
    return o && o->mot.link.link ? 1 : 0;
}
