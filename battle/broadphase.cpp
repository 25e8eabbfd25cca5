#include "battle/broadphase.h"

#include <algorithm>
#include <memory>

#include "battle/object.h"
#include "engine/mapstate.h"
#include "engine/sprobj.h"
#include "engine/task.h"
#include "engine/waza.h"

int32_t Bat_BroadPhaseOn = 1;

namespace {

// Coordinates within +-2^29: sums of a few of them and differences of two
// stay exact in 32 bits, so a key built in 64 bits is what the tests
// compute, and the key's overlap decides as the tests' arithmetic does.
constexpr int64_t kExact = int64_t(1) << 29;
constexpr int32_t kCellShift = 6;
constexpr int32_t kMargin = 1024;
// A key over more cells than this goes to the overflow list.
constexpr int32_t kMaxCells = 64;
// The grid's size at most, in cells along each axis (a map's size is
// outside input); what lies beyond goes to the overflow lists.
constexpr int32_t kMaxSpan = 512;

bool Exact(int64_t v) {
    return v >= -kExact && v <= kExact;
}

// A key being built: the union of the rectangles added, and whether one of
// them lay beyond the exact range.
struct Extent {
    bool any = false;
    bool inexact = false;
    int64_t left = 0, top = 0, right = 0, bottom = 0;

    void Add(int64_t l, int64_t t, int64_t r, int64_t b) {
        if (!Exact(l) || !Exact(t) || !Exact(r) || !Exact(b)) {
            inexact = true;
            return;
        }
        if (!any) {
            left = l;
            top = t;
            right = r;
            bottom = b;
            any = true;
            return;
        }
        left = std::min(left, l);
        top = std::min(top, t);
        right = std::max(right, r);
        bottom = std::max(bottom, b);
    }
    Rect AsRect() const { return {int32_t(left), int32_t(top), int32_t(right), int32_t(bottom)}; }
};

// Judgement rectangle k of t at its position, grown by grow, as the hit
// test makes it; only rectangles that can meet another (left < right and
// top < bottom, the only ones an intersection takes) are added.
void AddJudge(const Task* t, int32_t k, int32_t grow, Extent* e) {
    Rect r;
    if (!SprObj_GetJudgeRect(TASK_MainSprite(t), k, &r) || r.right == r.left || r.bottom == r.top)
        return;
    const int64_t x = t->position ? t->position->now.x : 0;
    const int64_t y = t->position ? t->position->now.y : 0;
    const int64_t l = r.left + x - grow, tp = r.top + y - grow;
    const int64_t rt = r.right + x + grow, b = r.bottom + y + grow;
    if (Exact(l) && Exact(tp) && Exact(rt) && Exact(b) && !(l < rt && tp < b))
        return;
    e->Add(l, tp, rt, b);
}

// The rectangles of t that an attack is tested against when t is its own
// victim: an actor's bodies (0, 1) and, for the clash, its attack
// rectangles grown by 4; a bullet's attack rectangles.
Extent TargetExtent(const Task* t) {
    Extent e;
    if (t->category == TASK_MEKA) {
        for (int32_t k = 0; k <= 1; ++k)
            AddJudge(t, k, 0, &e);
        for (int32_t k = 2; k <= 5; ++k)
            AddJudge(t, k, 4, &e);
    } else {
        for (int32_t k = 2; k <= 5; ++k)
            AddJudge(t, k, 0, &e);
    }
    return e;
}

// The attacker's rectangles: grown by 2 against bodies and bullets, by 4
// for an actor's clash.
Extent AttackExtent(const Task* a) {
    Extent e;
    for (int32_t k = 2; k <= 5; ++k)
        AddJudge(a, k, 2, &e);
    if (a->category == TASK_MEKA) {
        for (int32_t k = 2; k <= 5; ++k)
            AddJudge(a, k, 4, &e);
    }
    return e;
}

// The collision box at the task's position, as the sweep makes it.
Extent BoxExtent(const Task* t) {
    const TaskSprite* s = t->sprite;
    const int64_t x = t->position->now.x, y = t->position->now.y;
    const int64_t l = x + (s ? s->boxX : 0), tp = y + (s ? s->boxY : 0);
    const int64_t r = l + (s ? s->boxW : 0), b = tp + (s ? s->boxH : 0);
    Extent e;
    // An inverted box touches nothing (its width or height is below 0 in
    // every cut).
    if (Exact(l) && Exact(tp) && Exact(r) && Exact(b) && !(l <= r && tp <= b))
        return e;
    e.Add(l, tp, r, b);
    return e;
}

class Grid {
public:
    void Reset(int32_t x0, int32_t y0, int32_t cols, int32_t rows) {
        // The cells of the last build are kept (those it filled emptied)
        // when the grid stays the same.
        // Every entry placed is in a filled cell or a list of the last
        // build: only those are marked free again.
        const bool same = x0 == x0_ && y0 == y0_ && cols == cols_ && rows == rows_;
        x0_ = x0;
        y0_ = y0;
        cols_ = cols;
        rows_ = rows;
        for (Group& g : groups_) {
            for (const int32_t c : g.filled) {
                std::vector<int16_t>& cell = g.cells[size_t(c)];
                for (const int16_t i : cell)
                    entries_[i].where = NOWHERE;
                cell.clear();
            }
            if (!same)
                g.cells.clear();
            g.filled.clear();
            for (const int16_t i : g.overflow)
                entries_[i].where = NOWHERE;
            g.overflow.clear();
        }
        for (const int16_t i : always_)
            entries_[i].where = NOWHERE;
        always_.clear();
    }

    void Remove(int32_t i) {
        Entry& e = entries_[i];
        if (e.where == IN_GRID) {
            Group& g = groups_[e.group];
            for (int32_t r = e.r0; r <= e.r1; ++r) {
                for (int32_t c = e.c0; c <= e.c1; ++c) {
                    std::vector<int16_t>& cell = g.cells[size_t(r) * size_t(cols_) + size_t(c)];
                    *std::find(cell.begin(), cell.end(), int16_t(i)) = cell.back();
                    cell.pop_back();
                }
            }
        } else if (e.where == IN_OVERFLOW) {
            Unlist(groups_[e.group].overflow, e.slot);
        } else if (e.where == ALWAYS) {
            Unlist(always_, e.slot);
        }
        e.where = NOWHERE;
    }

    // A key in the exact range: in the cells of its group it covers, or in
    // the group's overflow list when it leaves the grid or covers too many
    // cells. An entry that stays in the same cells only takes the new key.
    void Put(int32_t i, int32_t group, const Rect& key) {
        Entry& e = entries_[i];
        const int64_t c0 = (int64_t(key.left) - x0_) >> kCellShift;
        const int64_t c1 = (int64_t(key.right) - x0_) >> kCellShift;
        const int64_t r0 = (int64_t(key.top) - y0_) >> kCellShift;
        const int64_t r1 = (int64_t(key.bottom) - y0_) >> kCellShift;
        const bool inGrid = c0 >= 0 && r0 >= 0 && c1 < cols_ && r1 < rows_ &&
                            (c1 - c0 + 1) * (r1 - r0 + 1) <= kMaxCells;
        if (e.group == group && ((inGrid && e.where == IN_GRID && e.c0 == c0 && e.c1 == c1 &&
                                  e.r0 == r0 && e.r1 == r1) ||
                                 (!inGrid && e.where == IN_OVERFLOW))) {
            e.key = key;
            return;
        }
        Remove(i);
        e.key = key;
        e.group = uint8_t(group);
        Group& g = groups_[group];
        if (!inGrid) {
            e.where = IN_OVERFLOW;
            List(g.overflow, i);
            return;
        }
        if (g.cells.empty())
            g.cells.resize(size_t(cols_) * size_t(rows_));
        e.where = IN_GRID;
        e.c0 = int16_t(c0);
        e.c1 = int16_t(c1);
        e.r0 = int16_t(r0);
        e.r1 = int16_t(r1);
        for (int32_t r = e.r0; r <= e.r1; ++r) {
            for (int32_t c = e.c0; c <= e.c1; ++c) {
                const int32_t n = r * cols_ + c;
                std::vector<int16_t>& cell = g.cells[size_t(n)];
                if (cell.empty())
                    g.filled.push_back(n);
                cell.push_back(int16_t(i));
            }
        }
    }
    // Given to every query, whatever it asks.
    void PutAlways(int32_t i) {
        if (entries_[i].where == ALWAYS)
            return;
        Remove(i);
        entries_[i].where = ALWAYS;
        List(always_, i);
    }

    // Every entry of the groups given whose key meets q (strict: the open
    // overlap of two intersecting rectangles; else the closed one of
    // touching boxes), and every entry given to all; each index once.
    // Without q (null) only those given to all.
    template <typename Emit>
    void Query(const Rect* query, bool strict, const BroadGroups& groups, uint32_t stamp,
               uint32_t* stamps, Emit emit) const {
        for (const int16_t i : always_)
            emit(i);
        if (!query)
            return;
        const Rect& q = *query;
        const auto meets = [&](const Rect& k) {
            if (strict)
                return k.left < q.right && q.left < k.right && k.top < q.bottom && q.top < k.bottom;
            return k.left <= q.right && q.left <= k.right && k.top <= q.bottom && q.top <= k.bottom;
        };
        const int32_t c0 = ClampCell(q.left, x0_, cols_), c1 = ClampCell(q.right, x0_, cols_);
        const int32_t r0 = ClampCell(q.top, y0_, rows_), r1 = ClampCell(q.bottom, y0_, rows_);
        for (int32_t n = 0; n < BROAD_GROUPS; ++n) {
            if (!groups[size_t(n)])
                continue;
            const Group& g = groups_[n];
            for (const int16_t i : g.overflow) {
                if (meets(entries_[i].key))
                    emit(i);
            }
            if (g.cells.empty())
                continue;
            for (int32_t r = r0; r <= r1; ++r) {
                for (int32_t c = c0; c <= c1; ++c) {
                    for (const int16_t i : g.cells[size_t(r) * size_t(cols_) + size_t(c)]) {
                        if (stamps[i] == stamp)
                            continue;
                        stamps[i] = stamp;
                        if (meets(entries_[i].key))
                            emit(i);
                    }
                }
            }
        }
    }

private:
    enum Where : uint8_t { NOWHERE, IN_GRID, IN_OVERFLOW, ALWAYS };
    struct Entry {
        uint8_t where = NOWHERE;
        uint8_t group = 0;
        Rect key = {0, 0, 0, 0};
        int16_t c0 = 0, r0 = 0, c1 = 0, r1 = 0;
        int32_t slot = 0;  // in the overflow or always list
    };
    struct Group {
        std::vector<std::vector<int16_t>> cells;  // made when first used
        std::vector<int32_t> filled;              // cells filled since the build
        std::vector<int16_t> overflow;
    };

    static int32_t ClampCell(int32_t v, int32_t origin, int32_t count) {
        const int64_t c = (int64_t(v) - origin) >> kCellShift;
        return int32_t(std::clamp<int64_t>(c, 0, count - 1));
    }
    void List(std::vector<int16_t>& list, int32_t i) {
        entries_[i].slot = int32_t(list.size());
        list.push_back(int16_t(i));
    }
    void Unlist(std::vector<int16_t>& list, int32_t slot) {
        const int16_t moved = list.back();
        list[size_t(slot)] = moved;
        entries_[moved].slot = slot;
        list.pop_back();
    }

    int32_t x0_ = 0, y0_ = 0, cols_ = 1, rows_ = 1;
    Group groups_[BROAD_GROUPS];
    std::vector<int16_t> always_;
    Entry entries_[TASK_COUNT];
};

// The tasks whose key in one grid is to be made again before the grid's
// next query, or the whole grid.
struct Pending {
    bool rebuild = false;
    int32_t count = 0;
    uint8_t noted[TASK_COUNT] = {};
    int16_t list[TASK_COUNT] = {};

    void Note(int32_t i) {
        if (!noted[i]) {
            noted[i] = 1;
            list[count++] = int16_t(i);
        }
    }
    void Clear() {
        for (int32_t k = 0; k < count; ++k)
            noted[list[k]] = 0;
        count = 0;
    }
};

struct BroadState {
    Grid hits, boxes;
    // The grids are keyed again apart, each as its own queries come: the
    // hit keys (the judgement rectangles) cost far more than the boxes and
    // are asked for far less often.
    Pending hitsPending, boxesPending;
    uint32_t stamps[TASK_COUNT] = {};
    uint32_t stamp = 0;
    std::vector<std::unique_ptr<std::vector<BroadCandidate>>> lists;
    size_t listsInUse = 0;
};

BroadState& State() {
    static BroadState s;
    return s;
}

uint32_t NextStamp(BroadState& s) {
    if (++s.stamp == 0) {
        std::fill(std::begin(s.stamps), std::end(s.stamps), 0u);
        s.stamp = 1;
    }
    return s.stamp;
}

// The object's group: the actor slot it points to, else its slot number,
// else none; -1 when it points to something that is not an actor slot.
int32_t SlotGroupOf(const BattleObject* o) {
    if (o->slot) {
        const ptrdiff_t n = o->slot - MekaSlots;
        return n >= 0 && n < MEKA_SLOTS ? int32_t(n) : -1;
    }
    return o->slotNo >= 0 && o->slotNo < MEKA_SLOTS ? o->slotNo : BROAD_NO_SLOT;
}

// A task's entry in one grid: given to every query when its key lies
// beyond the exact range or its slot is no actor slot; else in its group,
// or nowhere when it has no rectangle.
void Place(Grid& grid, int32_t i, int32_t slot, bool bullet, const Extent& e) {
    if (e.inexact || slot < 0)
        grid.PutAlways(i);
    else if (e.any)
        grid.Put(i, BroadPhase_Group(slot, bullet), e.AsRect());
    else
        grid.Remove(i);
}

// What a task is keyed as: the object of an active task, whether it is
// one of the kinds the grids hold, and its group.
struct Keying {
    const Task* t;
    const BattleObject* o;
    bool keyed, bullet;
    int32_t slot;
};

Keying KeyingOf(int32_t i) {
    const Task* t = TASK_DATA[i];
    const BattleObject* o = t && t->active ? t->battle : nullptr;
    const bool keyed = o && (t->category == TASK_MEKA || t->category == TASK_TAMA);
    return {t, o, keyed, keyed && t->category == TASK_TAMA, keyed ? SlotGroupOf(o) : 0};
}

void KeyHits(Grid& hits, int32_t i) {
    const Keying k = KeyingOf(i);
    if (k.o && k.o->block && (k.o->block->flags & BLOCK_DAMAGE_TO_PARENT))
        hits.PutAlways(i);
    else if (k.keyed)
        Place(hits, i, k.slot, k.bullet, TargetExtent(k.t));
    else
        hits.Remove(i);
}

void KeyBoxes(Grid& boxes, int32_t i) {
    const Keying k = KeyingOf(i);
    if (k.keyed && k.t->position)
        Place(boxes, i, k.slot, k.bullet, BoxExtent(k.t));
    else
        boxes.Remove(i);
}

// The grid over the field (at least a screen) and a margin around it;
// above the ground as far again as the field is high. Every active task
// keyed into it.
void Rebuild(Grid& grid, void (*key)(Grid&, int32_t)) {
    const int32_t limit = (kMaxSpan << kCellShift) / 2;
    const int32_t w = std::clamp(BattleMap.width, 640, limit);
    const int32_t h = std::clamp(std::max(BattleMap.height, BattleMap.groundLine), 480, limit);
    const int32_t x0 = -kMargin, y0 = -h - kMargin;
    const int32_t cols =
        std::min((w + 2 * kMargin + (1 << kCellShift) - 1) >> kCellShift, kMaxSpan);
    const int32_t rows =
        std::min((2 * h + 2 * kMargin + (1 << kCellShift) - 1) >> kCellShift, kMaxSpan);
    grid.Reset(x0, y0, cols, rows);
    for (int32_t i = TaskActiveHead; i >= 0 && i < TASK_COUNT && TASK_DATA[i];
         i = TASK_DATA[i]->next)
        key(grid, i);
}

// Hands what the task pool noted since the last query to both grids.
void TakeNotes(BroadState& s) {
    TaskGeometryNotes& n = TaskGeometry;
    for (int32_t k = 0; k < n.count; ++k) {
        const int32_t i = n.list[k];
        n.noted[i] = 0;
        if (!n.all) {
            s.hitsPending.Note(i);
            s.boxesPending.Note(i);
        }
    }
    n.count = 0;
    if (n.all) {
        n.all = 0;
        for (Pending* p : {&s.hitsPending, &s.boxesPending}) {
            p->Clear();
            p->rebuild = true;
        }
    }
}

// Keys again what one grid has pending.
void Refresh(Grid& grid, Pending& p, void (*key)(Grid&, int32_t)) {
    if (p.rebuild) {
        p.Clear();
        p.rebuild = false;
        Rebuild(grid, key);
        return;
    }
    for (int32_t k = 0; k < p.count; ++k) {
        const int32_t i = p.list[k];
        p.noted[i] = 0;
        key(grid, i);
    }
    p.count = 0;
}

bool ExactRect(const Rect& r) {
    return Exact(r.left) && Exact(r.top) && Exact(r.right) && Exact(r.bottom);
}

void SortBySerial(std::vector<BroadCandidate>& v) {
    std::sort(v.begin(), v.end(),
              [](const BroadCandidate& a, const BroadCandidate& b) { return a.serial < b.serial; });
}

}  // namespace

BroadList::BroadList() {
    BroadState& s = State();
    if (s.listsInUse == s.lists.size())
        s.lists.push_back(std::make_unique<std::vector<BroadCandidate>>());
    list_ = s.lists[s.listsInUse++].get();
    list_->clear();
}

BroadList::~BroadList() {
    State().listsInUse--;
}

void BroadPhase_Begin() {
    if (!Bat_BroadPhaseOn)
        return;
    TaskGeometry.on = 1;
    TaskGeometry.all = 1;
}

void BroadPhase_End() {
    TaskGeometryNotes& n = TaskGeometry;
    for (int32_t k = 0; k < n.count; ++k)
        n.noted[n.list[k]] = 0;
    n.count = 0;
    n.all = 0;
    n.on = 0;
}

int BroadPhase_HitCandidates(Task* attacker, const BroadGroups& groups, uint64_t from,
                             uint64_t upTo, BroadList& out) {
    out->clear();
    if (!TaskGeometry.on || !attacker || !attacker->battle)
        return 0;
    // A clash latch gives the exchange with that actor without any
    // rectangle meeting.
    for (const uint8_t latch : attacker->battle->hb.clashLatch) {
        if (latch == 1)
            return 0;
    }
    BroadState& s = State();
    TakeNotes(s);
    Refresh(s.hits, s.hitsPending, KeyHits);
    const Extent e = AttackExtent(attacker);
    if (e.inexact)
        return 0;
    // Without a rectangle of its own the attack meets no key: only the
    // entries given to every query.
    const Rect q = e.AsRect();
    s.hits.Query(e.any ? &q : nullptr, true, groups, NextStamp(s), s.stamps, [&](int32_t i) {
        const Task* t = TASK_DATA[i];
        if (t->serial >= from && t->serial <= upTo)
            out->push_back({t->serial, i});
    });
    SortBySerial(*out);
    return 1;
}

int BroadPhase_BoxCandidates(const Rect& box, const BroadGroups& groups, BroadList& out) {
    out->clear();
    if (!TaskGeometry.on || !ExactRect(box))
        return 0;
    BroadState& s = State();
    TakeNotes(s);
    Refresh(s.boxes, s.boxesPending, KeyBoxes);
    s.boxes.Query(&box, false, groups, NextStamp(s), s.stamps, [&](int32_t i) {
        out->push_back({TASK_DATA[i]->serial, i});
    });
    SortBySerial(*out);
    return 1;
}
