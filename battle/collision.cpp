// The collision move of battle objects (see battle/motion.h).
//
// Boxes are half-open rectangles: left and top inside, right and bottom
// outside. A sweep tests the union of the box at the start and at the
// requested end against the contacts, then works out where the box stops.
//
// The diagonal stop. For a move (dx, dy) with both non-zero, the leading
// corner is the box corner in the direction of travel: the pixel (right - 1
// or left, bottom - 1 or top) of the start box. The contact's near column
// is its left column (left) when dx > 0, its right column (right - 1) when
// dx < 0; its near row likewise with dy. The corner reaches the near column
// after d pixels along x (d with dx's sign, 0 < |d| <= |dx|); its y there is
// corner y + (d x sy) >> 8, sy = (dy << 8) / dx truncated, and it meets the
// contact when that y lies in the contact's rows, top <= y < bottom (the
// near row of the span included, the far edge excluded). The near row the
// same with x and sx = (dx << 8) / dy. Meeting the near column stops the
// box one pixel before it on x: a horizontal stop, the end pulled back by
// (d -+ 1) - dx; meeting the near row gives the vertical stop. Meeting both
// (a corner) counts as overlapping; meeting neither marks the contact as
// missed. A start box that already overlaps the contact counts as
// overlapping. Per axis the largest pull-back wins.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

#include "battle/broadphase.h"
#include "battle/camera.h"
#include "battle/meka.h"
#include "battle/motion.h"
#include "battle/object.h"
#include "battle/phases.h"
#include "engine/mapstate.h"
#include "engine/sprobj.h"
#include "platform/io/gamestate.h"

namespace {

enum : int32_t {
    TYPE_MEKA_ENEMY = 0,
    TYPE_MEKA_SIDE = 2,
    TYPE_MAP_SIDES = 8,
    TYPE_MAP_TOP = 9,
    TYPE_MAP_BOTTOM = 10,
    TYPE_VIEW_SIDES = 11,
    TYPE_VIEW_TOP = 12,
    TYPE_VIEW_BOTTOM = 13,
    TYPE_GROUND = 14,
};
constexpr int32_t kEdgeThickness = 256;
constexpr int32_t kCmdSlotDown = 22;

struct Contact {
    int32_t type;
    int32_t result;  // 1 touching, 2 overlapping
    uint8_t state;   // 1 overlapping at the start, 2 pushed
    bool missed;     // the path never reaches it
    int32_t other;   // task index, -1 for edges
    Rect rect;
};

struct StopCandidate {
    int32_t d;  // pull-back on its axis
    int32_t contact;
    uint8_t axis;  // 1 vertical, 2 horizontal
};

Rect BoxAt(const Task* t, int32_t x, int32_t y) {
    const TaskSprite* s = t->sprite;
    const int32_t bx = s ? s->boxX : 0, by = s ? s->boxY : 0;
    const int32_t bw = s ? s->boxW : 0, bh = s ? s->boxH : 0;
    return {x + bx, y + by, x + bx + bw, y + by + bh};
}

Rect Union(const Rect& a, const Rect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

int32_t SideOf(const BattleObject* o) {
    if (o->slot)
        return o->slot->side;
    if (o->slotNo >= 0 && o->slotNo < MEKA_SLOTS)
        return MekaSlots[o->slotNo].side;
    return 0;
}

bool OtherSide(int32_t a, int32_t b) {
    if (a == b)
        return false;
    return !((a == 0 && b == 1) || (a == 1 && b == 0));
}

// The broad phase's groups whose objects can pass TypeMatches for one of
// the object types that ct handles, by the sides of the slots as they are
// now.
BroadGroups ContactGroups(const Task* self, const CollisionTypes* ct) {
    BroadGroups groups;
    const int32_t a = SideOf(self->battle);
    for (int32_t type = 0; type <= 5; type++) {
        if (!ct->types[type].handling)
            continue;
        for (int32_t k = 0; k <= BROAD_NO_SLOT; k++) {
            const int32_t b = k < MEKA_SLOTS ? MekaSlots[k].side : 0;
            if (type < 2 ? OtherSide(a, b) : a == b)
                groups.set(size_t(BroadPhase_Group(k, (type & 1) != 0)));
        }
    }
    return groups;
}

// The category and side test of object types 0 to 5.
bool TypeMatches(int32_t type, const Task* self, const Task* other) {
    const int8_t cat = (type & 1) ? TASK_TAMA : TASK_MEKA;
    if (other->category != cat)
        return false;
    const int32_t a = SideOf(self->battle), b = SideOf(other->battle);
    return type < 2 ? OtherSide(a, b) : a == b;
}

Rect ViewRect() {
    return {BattleMap.originX, BattleMap.originY, BattleMap.originX + BattleMap.zoomW,
            BattleMap.originY + BattleMap.zoomH};
}

bool Inside(const Rect& in, const Rect& out) {
    return in.left >= out.left && in.top >= out.top && in.right <= out.right &&
           in.bottom <= out.bottom;
}

// The lists of one sweep, kept from sweep to sweep so that a frame's
// sweeps do not go to the heap; one per depth (a slide sweeps again
// inside the sweep).
struct SweepLists {
    std::vector<Contact> contacts;
    std::vector<StopCandidate> stops;
};

class SweepScratch {
public:
    SweepScratch() {
        if (depth_ == pool_.size())
            pool_.push_back(std::make_unique<SweepLists>());
        lists_ = pool_[depth_++].get();
        lists_->contacts.clear();
        lists_->stops.clear();
    }
    ~SweepScratch() { --depth_; }
    SweepScratch(const SweepScratch&) = delete;
    SweepScratch& operator=(const SweepScratch&) = delete;
    SweepLists& operator*() { return *lists_; }

private:
    static inline std::vector<std::unique_ptr<SweepLists>> pool_;
    static inline size_t depth_ = 0;
    SweepLists* lists_;
};

struct Sweep {
    explicit Sweep(std::vector<Contact>& list) : contacts(list) {}
    Task* task = nullptr;
    BattleObject* o = nullptr;
    const CollisionTypes* ct = nullptr;
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0, dx = 0, dy = 0;
    Rect b0 = {}, b1 = {}, u = {};
    std::vector<Contact>& contacts;
};

void AddContact(Sweep& s, int32_t type, int32_t other, const Rect& r) {
    Rect cut;
    const int32_t res = Collision_RectTest(&cut, s.u, r, 15);
    if (res == 0)
        return;
    s.contacts.push_back({type, res, 0, false, other, r});
}

void CollectObject(Sweep& s, int32_t type, Task* t) {
    const BattleObject* ob = t ? Bat_Obj(t) : nullptr;
    if (t && t != s.task && ob && ob->mot.collision && t->position &&
        !((ob->state & OBJ_DEFEATED) && ob->cmdSlot == kCmdSlotDown) &&
        TypeMatches(type, s.task, t)) {
        const CollisionType& theirs = ob->mot.collision->types[type];
        if (!(theirs.exclusive && theirs.handling <= 1))
            AddContact(s, type, t->index, BoxAt(t, t->position->now.x, t->position->now.y));
    }
}

// The contacts of one object type, in the order of the task list: from the
// whole list, or from the broad phase's candidates (those whose box can
// touch the swept box; nothing changes while contacts are collected).
void CollectObjects(Sweep& s, int32_t type, const std::vector<BroadCandidate>* candidates) {
    if (candidates) {
        for (const BroadCandidate& c : *candidates)
            CollectObject(s, type, TASK_DATA[c.index]);
        return;
    }
    for (int32_t i = TaskActiveHead; i >= 0;) {
        Task* t = TASK_DATA[i];
        const int32_t next = t ? t->next : -1;
        CollectObject(s, type, t);
        i = next;
    }
}

void CollectEdges(Sweep& s, int32_t type) {
    const Rect& area = BattleMap.scrollArea;
    const int32_t wide0 = -999 - kEdgeThickness, wide1 = BattleMap.width + 999 + kEdgeThickness;
    const int32_t hw = (s.b0.right - s.b0.left) / 2;
    const Rect view = ViewRect();
    const Rect grown = {view.left - 1, view.top - 1, view.right + 1, view.bottom + 1};
    const bool inside = Inside(s.u, grown);
    switch (type) {
        case TYPE_MAP_SIDES:
            AddContact(s, type, -1,
                       {area.left + hw - kEdgeThickness, wide0, area.left + hw, wide1 + 9999});
            AddContact(s, type, -1,
                       {area.right - hw, wide0, area.right - hw + kEdgeThickness, wide1 + 9999});
            break;
        case TYPE_MAP_TOP:
            AddContact(s, type, -1, {wide0, area.top - kEdgeThickness, wide1, area.top});
            break;
        case TYPE_MAP_BOTTOM:
            AddContact(s, type, -1, {wide0, area.bottom, wide1, area.bottom + kEdgeThickness});
            break;
        case TYPE_VIEW_SIDES:
            if (inside || s.dx == 0)
                break;
            if (s.dx < 0)
                AddContact(s, type, -1, {view.left - kEdgeThickness, wide0, view.left, wide1});
            else
                AddContact(s, type, -1, {view.right, wide0, view.right + kEdgeThickness, wide1});
            break;
        case TYPE_VIEW_TOP:
            if (!inside)
                AddContact(s, type, -1, {wide0, view.top - kEdgeThickness, wide1, view.top});
            break;
        case TYPE_VIEW_BOTTOM:
            if (!inside)
                AddContact(s, type, -1, {wide0, view.bottom, wide1, view.bottom + kEdgeThickness});
            break;
        case TYPE_GROUND:
            AddContact(s, type, -1,
                       {-999, BattleMap.groundLine, BattleMap.width + 999,
                        BattleMap.groundLine + kEdgeThickness});
            break;
        default:
            break;
    }
}

// Step 3 for one contact: stop candidates, or the contact marked as
// overlapping or missed.
void FindStops(Sweep& s, int32_t n, std::vector<StopCandidate>& stops) {
    Contact& c = s.contacts[size_t(n)];
    if (c.result != 2)
        return;
    const Rect& r = c.rect;
    const Rect& b = s.b0;
    Rect cut;
    if (Collision_RectTest(&cut, b, r, 15) == 2) {
        c.state = 1;
        return;
    }
    const int32_t dx = s.dx, dy = s.dy;
    if (dx == 0 && dy == 0) {
        c.state = 1;
        return;
    }
    if (dy == 0 || dx == 0) {
        // Straight: leading edge to near edge.
        int32_t off;
        bool beyond;
        if (dy == 0) {
            off = dx > 0 ? r.left - b.right : r.right - b.left;
            beyond = dx > 0 ? off < 0 : off > 0;
        } else {
            off = dy > 0 ? r.top - b.bottom : r.bottom - b.top;
            beyond = dy > 0 ? off < 0 : off > 0;
        }
        if (beyond)
            c.state = 1;
        else
            stops.push_back({off - (dy == 0 ? dx : dy), n, uint8_t(dy == 0 ? 2 : 1)});
        return;
    }
    const int32_t cx = dx > 0 ? b.right - 1 : b.left;
    const int32_t cy = dy > 0 ? b.bottom - 1 : b.top;
    const int32_t sy = int32_t((int64_t(dy) << 8) / dx);
    const int32_t sx = int32_t((int64_t(dx) << 8) / dy);
    bool hitV = false, hitH = false;
    int32_t ox = 0, oy = 0;
    {
        // The near column of the contact, reached after d pixels along x.
        const int32_t d = (dx > 0 ? r.left : r.right - 1) - cx;
        if ((dx > 0 ? d > 0 : d < 0) && std::abs(d) <= std::abs(dx)) {
            const int32_t py = cy + int32_t((int64_t(d) * sy) >> 8);
            if (py >= r.top && py < r.bottom) {
                hitV = true;
                ox = dx > 0 ? d - 1 : d + 1;
            }
        }
    }
    {
        const int32_t d = (dy > 0 ? r.top : r.bottom - 1) - cy;
        if ((dy > 0 ? d > 0 : d < 0) && std::abs(d) <= std::abs(dy)) {
            const int32_t px = cx + int32_t((int64_t(d) * sx) >> 8);
            if (px >= r.left && px < r.right) {
                hitH = true;
                oy = dy > 0 ? d - 1 : d + 1;
            }
        }
    }
    if (hitV && hitH) {
        c.state = 1;
    } else if (hitV) {
        stops.push_back({ox - dx, n, 2});
    } else if (hitH) {
        stops.push_back({oy - dy, n, 1});
    } else {
        c.missed = true;
    }
}

// Step 4: pushes the end position out of an overlapped contact.
void PushOut(Sweep& s, Contact& c, int32_t* ex, int32_t* ey) {
    c.state = 2;
    if (!s.ct->types[c.type].pushOut)
        return;
    const Rect b = BoxAt(s.task, *ex, *ey);
    const Rect& r = c.rect;
    const Rect& area = BattleMap.scrollArea;
    switch (c.type) {
        case TYPE_MEKA_ENEMY:
        case TYPE_MEKA_SIDE: {
            const Task* other = TASK_Get(c.other);
            const int32_t ox16 = other && other->position ? other->position->x16 : 0;
            const int32_t toRight = *ex + (r.right - b.left);
            const int32_t toLeft = *ex - (b.right - r.left);
            bool right = s.task->position->x16 >= ox16;
            if (right && b.right + (r.right - b.left) > area.right)
                right = false;
            else if (!right && b.left - (b.right - r.left) < area.left)
                right = true;
            *ex = right ? toRight : toLeft;
            break;
        }
        case TYPE_MAP_SIDES:
            if (r.right <= area.left + (b.right - b.left)) {
                if (b.left < r.right)
                    *ex += r.right - b.left;
            } else if (b.right > r.left) {
                *ex -= b.right - r.left;
            }
            break;
        case TYPE_VIEW_SIDES: {
            const Rect v = ViewRect();
            if (b.left - v.left < v.right - b.right)
                *ex += v.left - b.left;
            else
                *ex += v.right - b.right;
            break;
        }
        case TYPE_MAP_TOP:
        case TYPE_VIEW_TOP:
            if (b.top < r.bottom)
                *ey += r.bottom - b.top;
            break;
        case TYPE_GROUND:
            if (b.bottom > BattleMap.groundLine)
                *ey -= b.bottom - BattleMap.groundLine;
            break;
        default:
            break;
    }
}

int RunSweep(Task* task, int32_t x0, int32_t y0, int32_t* x1, int32_t* y1, int32_t slide) {
    BattleObject* o = Bat_Obj(task);
    if (!o || !o->mot.collision)
        return *x1 == x0 && *y1 == y0 ? 0 : 1;
    SweepScratch scratch;
    Sweep s((*scratch).contacts);
    s.task = task;
    s.o = o;
    s.ct = o->mot.collision;
    s.x0 = x0;
    s.y0 = y0;
    s.x1 = *x1;
    s.y1 = *y1;
    s.dx = s.x1 - x0;
    s.dy = s.y1 - y0;
    s.b0 = BoxAt(task, x0, y0);
    s.b1 = BoxAt(task, s.x1, s.y1);
    s.u = Union(s.b0, s.b1);
    // 2: contacts.
    if (!(GameMode == GM_BATTLE_READY && !Bat_ScriptContactSwitch())) {
        BroadList list;
        bool listed = false, broad = false;
        for (int32_t type : {2, 0, 4, 3, 1, 5}) {
            if (!s.ct->types[type].handling)
                continue;
            if (!listed) {
                broad = BroadPhase_BoxCandidates(s.u, ContactGroups(task, s.ct), list) != 0;
                listed = true;
            }
            CollectObjects(s, type, broad ? &*list : nullptr);
        }
        for (int32_t type = TYPE_MAP_SIDES; type <= TYPE_VIEW_BOTTOM; type++) {
            if (s.ct->types[type].handling)
                CollectEdges(s, type);
        }
    }
    if (s.ct->types[TYPE_GROUND].handling)
        CollectEdges(s, TYPE_GROUND);
    // 3: stop candidates.
    std::vector<StopCandidate>& stops = (*scratch).stops;
    for (int32_t n = 0; n < int32_t(s.contacts.size()); n++)
        FindStops(s, n, stops);
    // 4: push-outs.
    int32_t ex = s.x1, ey = s.y1;
    for (Contact& c : s.contacts) {
        if (c.state == 1)
            PushOut(s, c, &ex, &ey);
    }
    // 5: the stop per axis.
    const StopCandidate* best[3] = {nullptr, nullptr, nullptr};
    for (const StopCandidate& st : stops) {
        const Contact& c = s.contacts[size_t(st.contact)];
        if (s.ct->types[c.type].handling == 1)
            continue;
        if (st.axis == 1 && task->category == TASK_MEKA && c.type != TYPE_GROUND)
            continue;
        if (!best[st.axis] || std::abs(st.d) >= std::abs(best[st.axis]->d))
            best[st.axis] = &st;
    }
    bool allSlide = true;
    if (best[2]) {
        ex += best[2]->d;
        Bat_SetFlag(o, 47);
        Bat_SetFlag(o, 48);
        allSlide = allSlide && s.ct->types[s.contacts[size_t(best[2]->contact)].type].handling == 3;
    }
    if (best[1]) {
        ey += best[1]->d;
        Bat_SetFlag(o, 47);
        Bat_SetFlag(o, 49);
        allSlide = allSlide && s.ct->types[s.contacts[size_t(best[1]->contact)].type].handling == 3;
    }
    // 6: sliding along what stopped the move.
    if (slide && allSlide && (best[1] || best[2])) {
        if (ex == x0 && s.dx != 0) {
            int32_t ny = s.dy == 0 ? y0 + o->jitter[1] * std::abs(s.dx) : s.y1;
            int32_t nx = x0;
            const int r = RunSweep(task, x0, y0, &nx, &ny, 0);
            *x1 = nx;
            *y1 = ny;
            return r;
        }
        if (ey == y0 && s.dy != 0) {
            int32_t nx = s.dx == 0 ? x0 + o->jitter[0] * std::abs(s.dy) : s.x1;
            int32_t ny = y0;
            const int r = RunSweep(task, x0, y0, &nx, &ny, 0);
            *x1 = nx;
            *y1 = ny;
            return r;
        }
    }
    // 7: flags, and the push of other actors.
    const Rect fin = BoxAt(task, ex, ey);
    for (const Contact& c : s.contacts) {
        Rect cut;
        const int32_t now = Collision_RectTest(&cut, fin, c.rect, 15);
        if (c.state == 2 || (!c.missed && c.result == 2 && now == 2))
            Bat_SetFlag(o, 65 + c.type);
        else if (c.result == 1 || now >= 1 || !c.missed)
            Bat_SetFlag(o, 50 + c.type);
        if (task->category == TASK_MEKA &&
            (c.type == TYPE_MEKA_ENEMY || c.type == TYPE_MEKA_SIDE)) {
            const bool left = fin.left + fin.right < c.rect.left + c.rect.right;
            Motion_StartBounce(TASK_Get(c.other), left ? 0 : 180, 512);
        }
    }
    // 8: the result.
    const int32_t rx = s.x1, ry = s.y1;
    *x1 = ex;
    *y1 = ey;
    if (ex == rx && ey == ry)
        return 1;
    if (ex != x0 || ey != y0)
        return 2;
    if (o->stepMark == 1 && slide) {
        if (s.dx != 0)
            o->jitter[0] = -o->jitter[0];
        if (s.dy != 0)
            o->jitter[1] = -o->jitter[1];
    }
    return 0;
}

void Land(Task* task, BattleObject* o) {
    if (task->category == TASK_MEKA && o->slot) {
        o->slot->jumps = 0;
        o->slot->airDashes = 0;
    }
    MotionState& m = o->mot;
    if (o->hb.bounce) {
        Collision_Bounce(task, m.direction, m.totalSpeed);
        return;
    }
    MotionSpeed& b = m.ch[CH_BASE].speed;
    b.current = b.wanted = b.target = 0;
    b.accel = b.maxAccel = 128;
    b.accelChange = 0;
    MotionChannel& r = m.ch[CH_REACTION];
    r.active = 0;
    r.speed.current = r.speed.wanted = r.speed.target = 0;
    MotionChannel& g = m.ch[CH_GRAVITY];
    g.speed.wanted = 16384;
    g.speed.accel = g.speed.maxAccel = 128;
    g.speed.accelChange = 16;
    g.speed.current = g.speed.target = 0;
    g.lastSpeed = 0;
}

}  // namespace

int Collision_RectTest(Rect* out, const Rect& a, const Rect& b, int32_t sides) {
    Rect r = a;
    if (sides & 1)
        r.top = std::max(r.top, b.top);
    if (sides & 2)
        r.bottom = std::min(r.bottom, b.bottom);
    if (sides & 4)
        r.left = std::max(r.left, b.left);
    if (sides & 8)
        r.right = std::min(r.right, b.right);
    if (out)
        *out = r;
    const int32_t w = r.right - r.left, h = r.bottom - r.top;
    if (w > 0 && h > 0)
        return 2;
    if ((w == 0 && h > 0) || (h == 0 && w > 0))
        return 1;
    return 0;
}

int Collision_Sweep(Task* task, int32_t x0, int32_t y0, int32_t* x1, int32_t* y1, int32_t slide) {
    if (!x1 || !y1)
        return 0;
    return RunSweep(task, x0, y0, x1, y1, slide);
}

void Collision_Select(Task* task, int32_t n) {
    BattleObject* o = Bat_Obj(task);
    if (!o || n == WAZA_KEEP)
        return;
    if (!o->move || n < 0 || n >= o->move->contactCount || !o->move->contacts)
        o->mot.collision = nullptr;
    else
        o->mot.collision = &o->move->contacts[n];
}

void Collision_Bounce(Task* task, int32_t angle, int32_t speed) {
    BattleObject* o = Bat_Obj(task);
    if (!o)
        return;
    MotionState& m = o->mot;
    MotionChannel& b = m.ch[CH_BASE];
    b.speed.current = b.speed.wanted = b.speed.target = std::max(speed / 4, 1024);
    b.speed.accel = b.speed.maxAccel = b.speed.accelChange = 0;
    b.angle.wanted = Motion_Norm360(360 - angle);
    b.angle.current = b.angle.target = b.angle.wanted * 256;
    b.angle.turnSpeed = b.angle.wantedTurn = 0;
    MotionChannel& r = m.ch[CH_REACTION];
    r.active = 0;
    r.speed.current = r.speed.wanted = r.speed.target = 0;
    MotionChannel& g = m.ch[CH_GRAVITY];
    g.speed.wanted = 16384;
    g.speed.accel = g.speed.maxAccel = 64;
    g.speed.accelChange = 16;
    g.speed.current = g.speed.target = 0;
    g.lastSpeed = 0;
    o->hb.bounce = 0;
    o->hb.bounceCount = uint8_t(o->hb.bounceCount + 1);
}

// Keeps the previous position and moves the sprite; the step history and
// the stationary value (steps 5 and 6 of both moves).
static void FinishMove(Task* task, BattleObject* o, const TaskPoint& prev) {
    TaskPosition* p = task->position;
    if (o->stepMark == 1) {
        p->lastButOne = p->last;
        p->last = p->now;
    }
    if (SpriteObject* so = SprObj_Get(TASK_MainSprite(task))) {
        so->x = p->now.x;
        so->y = p->now.y;
        so->height = 0;
    }
    if (p->now.x == prev.x && p->now.y == prev.y)
        p->word = 0;
}

void Col_Move(Task* task) {
    BattleObject* o = Bat_Obj(task);
    if (!o || !task->position || o->speed == 0)
        return;
    TaskPosition* p = task->position;
    Bat_ClearFlags(o, 50, 79);
    const TaskPoint prev = p->now;
    p->before = prev;
    const int32_t frames = std::max(o->framesToStep, 1);
    p->x16 = int32_t(int64_t(p->x16) + (int64_t(o->mot.destX) - p->x16) / frames);
    p->y16 = int32_t(int64_t(p->y16) + (int64_t(o->mot.destY) - p->y16) / frames);
    int32_t x = p->x16 >> 16, y = p->y16 >> 16;
    if (o->mot.collision) {
        if (Collision_Sweep(task, prev.x, prev.y, &x, &y, 1) != 1) {
            p->x16 = int32_t(uint32_t(x) << 16);
            p->y16 = int32_t(uint32_t(y) << 16);
        }
    }
    p->now.x = x;
    p->now.y = y;
    p->now.z = BattleMap.groundLine - y;
    TASK_NoteGeometry(task->index);
    if (x > prev.x)
        o->jitter[0] = 1;
    else if (x < prev.x)
        o->jitter[0] = -1;
    if (y > prev.y)
        o->jitter[1] = 1;
    else if (y < prev.y)
        o->jitter[1] = -1;
    FinishMove(task, o, prev);
}

void Col_LinkedMove(Task* task) {
    BattleObject* o = Bat_Obj(task);
    if (!o || !task->position)
        return;
    TaskPosition* p = task->position;
    Bat_ClearFlags(o, 50, 79);
    const TaskPoint prev = p->now;
    p->before = prev;
    Link_Update(task);
    const int32_t x = o->mot.link.x, y = o->mot.link.y;
    p->now.x = x;
    p->now.y = y;
    p->x16 = int32_t(uint32_t(x) << 16);
    p->y16 = int32_t(uint32_t(y) << 16);
    p->now.z = BattleMap.groundLine - y;
    TASK_NoteGeometry(task->index);
    if (o->mot.collision) {
        int32_t sx = x, sy = y;
        Collision_Sweep(task, prev.x, prev.y, &sx, &sy, 1);
    }
    FinishMove(task, o, prev);
}

void Col_GroundFlags(Task* task) {
    BattleObject* o = Bat_Obj(task);
    if (!o || !task->position)
        return;
    const Rect b = BoxAt(task, task->position->now.x, task->position->now.y);
    if (b.bottom < BattleMap.groundLine) {
        o->flags[82] = o->flags[83] ? 0 : 1;
        o->flags[83] = 1;
        o->flags[80] = o->flags[81] = 0;
    } else {
        if (!o->flags[81]) {
            Land(task, o);
            o->flags[80] = 1;
        } else {
            o->flags[80] = 0;
        }
        o->flags[81] = 1;
        o->flags[82] = o->flags[83] = 0;
    }
}
