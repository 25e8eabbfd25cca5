/*
 * Finds what an attacker's judgement rectangles strike and carries out the consequences. For one
 * attacker, Hit_Update has Hit_Prepare fill HitCtx, walks the tasks with Hit_Test, lets
 * Hit_Resolve settle each exchange and ends with Hit_Close, which keeps the totals. These steps
 * talk through HitCtx, so their order matters. A victim's reaction is first stored with a pending
 * flag and becomes motion later in Hit_ApplyReaction. Exchanges can delete objects, which is why
 * task pointers are resolved again after calls that may end a move.
 */
#include "battle/hits.h"

#include <algorithm>
#include <cstdlib>

#include "battle/battle.h"
#include "battle/broadphase.h"
#include "battle/camera.h"
#include "battle/cpu.h"
#include "battle/input.h"
#include "battle/meka.h"
#include "battle/object.h"
#include "battle/phases.h"
#include "battle/spawner.h"
#include "battle/waits.h"
#include "battle/world.h"
#include "engine/database.h"
#include "engine/mapstate.h"
#include "engine/mekaparams.h"
#include "engine/moveelem.h"
#include "engine/procdata.h"
#include "engine/process.h"
#include "engine/se.h"
#include "engine/sprobj.h"
#include "engine/task.h"
#include "platform/io/gamestate.h"
#include "platform/io/random.h"

// One shared record for the exchange in progress. Hit_Prepare writes the attacker, the attack and
// the object that counts; the rectangle tests write the overlap; Hit_Resolve writes kind, damage
// and onScreen. The values stay behind after the exchange.
HitContext HitCtx;
// Entries may be null: the code tests an entry before calling it, and a missing practiceGuard or
// hellStageKind counts as 0.
HitModeHooks HitHooks;

namespace {

// Steps of the parent chain walked at most (a ring of parents ends there).
constexpr int32_t PARENT_WALK_LIMIT = 64;

// Damage, gauge and experience sums are formed in 64 bits and clamped here, so an extreme value
// stops at a limit instead of changing sign.
int32_t Narrow(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

bool Ready() {
    return GameMode == GM_BATTLE_READY;
}
int32_t Difficulty() {
    return Bat_GetDifficulty ? Bat_GetDifficulty() : 0;
}

Task* Parent(const Task* t) {
    const BattleObject* o = Bat_Obj(t);
    return o ? TASK_Resolve(o->parent) : nullptr;
}
Task* Owner(const Task* t) {
    const BattleObject* o = Bat_Obj(t);
    return o ? TASK_Resolve(o->owner) : nullptr;
}
// Gives null for a slot that is no longer in use, while SlotNo still returns the object's number;
// a number alone does not prove a live slot.
MekaSlot* SlotOf(const Task* t) {
    const BattleObject* o = Bat_Obj(t);
    return o && o->slot && o->slot->inUse ? o->slot : nullptr;
}
int32_t SlotNo(const Task* t) {
    const BattleObject* o = Bat_Obj(t);
    return o ? o->slotNo : -1;
}
bool InSlotRange(int32_t n) {
    return n >= 0 && n < MEKA_SLOTS;
}
bool IsActor(const Task* t) {
    return t && t->category == TASK_MEKA;
}
bool IsBullet(const Task* t) {
    return t && t->category == TASK_TAMA;
}
bool Defeated(const Task* t) {
    const BattleObject* o = Bat_Obj(t);
    return o && (o->state & OBJ_DEFEATED);
}
bool SlotPlays(const Task* t, int32_t set) {
    const MekaSlot* s = SlotOf(t);
    return s && s->set == set;
}
bool IsCpu(const Task* t) {
    const MekaSlot* s = SlotOf(t);
    return s && s->cpu == 1;
}
int32_t ActionLevel(const Task* t) {
    const BattleObject* o = Bat_Obj(t);
    return o && o->move ? o->move->actionLevel : 0;
}
int32_t MoveType(const Task* t) {
    const BattleObject* o = Bat_Obj(t);
    return o && o->move ? o->move->type : 0;
}
uint32_t BlockFlags(const Task* t) {
    const BattleObject* o = Bat_Obj(t);
    return o && o->block ? o->block->flags : 0;
}
int32_t PosX(const Task* t) {
    return t && t->position ? t->position->now.x : 0;
}
int32_t PosY(const Task* t) {
    return t && t->position ? t->position->now.y : 0;
}
int32_t Gauge(const Task* t, int32_t which) {
    const MekaSlot* s = SlotOf(t);
    return s ? Meka_GetGauge(&s->gauges, which) : 0;
}
int32_t BlueRaw(const Task* t) {
    const MekaSlot* s = SlotOf(t);
    return s ? s->gauges.blue : 0;
}
// Gives 0 for an object without a valid command slot, so the reductions for repeated use do not
// apply to it.
int32_t CmdSlotUses(const Task* t) {
    const BattleObject* o = Bat_Obj(t);
    const MekaSlot* s = SlotOf(t);
    if (!o || !s || o->cmdSlot < 0 || o->cmdSlot >= MEKA_CMD_SLOTS)
        return 0;
    return s->cmdUses[o->cmdSlot];
}
// The life percent of the actor of t's slot; a maximum of 0 counts as 100.
int32_t LifePercentOfSlotActor(const Task* t) {
    // The way leads through the slot to its actor, so a bullet is judged by the life of the actor
    // it belongs to. A life of 30 out of 120 gives 25.
    const MekaSlot* s = SlotOf(t);
    const BattleObject* o = s ? Bat_Obj(TASK_Resolve(s->task)) : nullptr;
    if (!o || o->life[0].max == 0)
        return 100;
    return Narrow(int64_t(o->life[0].life) * 100 / o->life[0].max);
}
// Decides whether an exchange may slow the battle or move the screen: it must lie near the view
// and involve side 0 or a companion as attacker. It reads HitCtx.onScreen, which Hit_Resolve must
// set before it calls a handler.
bool SideRule(Task* a, Task* v) {
    const MekaSlot* sa = SlotOf(a);
    const MekaSlot* sv = SlotOf(v);
    return HitCtx.onScreen == 1 &&
           ((sa && sa->side == 0) || (sv && sv->side == 0) || Meka_IsCompanion(a));
}
// Bit 0 of the sprite step's flags marks a step that strikes. Hit_Update asks this of the
// attacker, Hit_TestClash of the victim.
bool StruckBySpriteStep(Task* t) {
    const BattleObject* o = Bat_Obj(t);
    if (!o)
        return false;
    const ProcSprite* p = o->procs.channels[PROC_CH_SPRITE].sprite.params;
    return p && (p->flags & 1u);
}
void SetFlag(Task* t, int32_t n) {
    if (BattleObject* o = Bat_Obj(t))
        Bat_SetFlag(o, n);
}
// The field holds 16 bits, so the product is clamped: a stopSelf of 6 gives 600, and 400 would
// give 40000 and ends at 32767.
void HitStop(Task* a) {
    if (BattleObject* o = Bat_Obj(a); o && HitCtx.attack)
        o->hitStop = int16_t(std::clamp(HitCtx.attack->stopSelf * 100, -32768, 32767));
}
int32_t BoxHalfHeight(const Task* t) {
    return t && t->sprite ? t->sprite->boxH >> 1 : 0;
}
// Block attack index of t (-1 none).
int32_t AttackIndex(const Task* t) {
    const BattleObject* o = Bat_Obj(t);
    return o && o->block ? o->block->attack : -1;
}
void Spark(Task* v, int32_t set, int32_t move) {
    // The y offset is drawn before the x offset.
    const int32_t dy = Sys_Rand() % 25;
    // The draws are separate statements because C++ does not fix the order in which call arguments
    // are evaluated. A draw of 0 to 24 shifts the spark by -12 to +12.
    const int32_t dx = Sys_Rand() % 25;
    Bat_ObjCreateAt(TASK_EFFECT, v, set, move, HitCtx.hitX - dx + 12, HitCtx.hitY - dy + 12);
}

// One judgement rectangle of t's current frame at its position, grown by
// grow; 0 when the sprite object is missing or the rectangle is empty.
int JudgeRect(const Task* t, int32_t k, int32_t grow, Rect* out) {
    Rect r;
    // Emptiness is tested before growing; a rectangle of width 0 grown by 4 would become 8 wide
    // and could strike.
    if (!SprObj_GetJudgeRect(TASK_MainSprite(t), k, &r) || r.right == r.left || r.bottom == r.top)
        return 0;
    Rect_Offset(&r, PosX(t), PosY(t));
    *out = {r.left - grow, r.top - grow, r.right + grow, r.bottom + grow};
    return 1;
}

// The gain goes to the actor of t's slot, so what a bullet earns reaches the actor that owns the
// slot.
void AddGauge(Task* t, int32_t which, int32_t amount, int32_t spill) {
    if (const MekaSlot* s = SlotOf(t))
        Meka_AddGauge(TASK_Resolve(s->task), which, amount, spill);
}

// Gauge gain of an attacker: base g reduced by the command slot's uses
// (at least 1), and the life bonus on it.
int32_t ReducedGain(Task* a, int32_t g, int32_t step) {
    // With g 60, step 30 and two uses the factor is 40 percent and the gain 24. From the fourth
    // use on the factor stays at 5 percent.
    const int32_t u = CmdSlotUses(a);
    if (u > 0)
        g = Narrow(int64_t(g) * std::max(100 - step * u, 5) / 100);
    return std::max(g, 1);
}
// Below half life the gain grows by the missing percent: at 20 percent life a gain of 200 earns 60
// more.
int32_t LifeBonus(Task* a, int32_t g) {
    const int32_t p = LifePercentOfSlotActor(a);
    return p < 50 ? Narrow(int64_t(50 - p) * g / 100) : 0;
}

// Sets the general flag of a result and, beside it, the flag that tells whether the other side was
// an actor or something else. Hit_Close later reads the second kind.
void FlagPair(Task* t, int32_t base, const Task* other, int32_t actorFlag, int32_t bulletFlag) {
    SetFlag(t, base);
    SetFlag(t, IsActor(other) ? actorFlag : bulletFlag);
}
// An attacker with attack index -2 strikes with its parent's attack, so the parent gets the result
// flags too. A base of -1 leaves out the general flag.
void ParentFlags(Task* a, const Task* v, int32_t base, int32_t actorFlag, int32_t bulletFlag) {
    if (AttackIndex(a) != -2)
        return;
    if (Task* p = Parent(a)) {
        if (base >= 0)
            SetFlag(p, base);
        SetFlag(p, IsActor(v) ? actorFlag : bulletFlag);
    }
}

// Overwrites the whole speed slot, so a new call replaces a run still going on there. Here slot 0
// serves hits, slot 2 perfect guards, clashes and one reaction kind, and slot 4 finishes, which
// keeps them from replacing one another.
void SpeedApproach(int32_t k, int32_t value, int32_t step, int32_t target, int32_t change) {
    SpeedSlot& s = BattleWorld.speed.slots[k];
    s.mode = 0;
    s.value = value;
    s.step = step;
    s.stepTarget = target;
    s.stepChange = change;
}
// The slot number here must match that of the SpeedApproach call it belongs to, since the percent
// is kept separately for each speed slot.
void Susceptible(Task* t, int32_t slot, int32_t percent) {
    if (BattleObject* o = Bat_Obj(t))
        o->susceptibility[slot] = percent;
}

}  // namespace

// ---------------------------------------------------------------------------
// Selection.

void Attack_Select(Task* task, int32_t n) {
    BattleObject* o = Bat_Obj(task);
    if (!o || n == HITS_KEEP)
        return;
    // Index -2 borrows the attack the parent has at this moment. An index outside the move's
    // table, or a parent without an attack, clears the attack and leaves the counters alone.
    const AttackData* attack = nullptr;
    if (n == -2) {
        const BattleObject* p = Bat_Obj(Parent(task));
        attack = p ? p->hb.attack : nullptr;
    } else if (o->move && n >= 0 && n < o->move->attackCount) {
        attack = &o->move->attacks[n];
    }
    if (!attack) {
        o->hb.attack = nullptr;
        return;
    }
    HitBlock& h = o->hb;
    h.attack = attack;
    h.hits = 0;
    // An attack marked HITS_KEEP carries the counts of the one before it onward, so changing
    // attacks between steps gives no fresh hits on an actor already struck to the limit.
    if (attack->hitsOnActors != HITS_KEEP) {
        h.actorHitTotal = 0;
        std::fill(std::begin(h.actorHits), std::end(h.actorHits), uint16_t(0));
    }
    if (attack->hitsOnBullets != HITS_KEEP)
        h.bulletHitTotal = 0;
    h.bulletInterval = 0;
    // The waiting times are cleared even when the counts are kept, so the new attack can strike at
    // once.
    std::fill(std::begin(o->hitCooldown), std::end(o->hitCooldown), 0);
}

void Reaction_Select(Task* task, const int32_t* indices) {
    BattleObject* o = Bat_Obj(task);
    if (!o || !indices)
        return;
    // An index of -999 keeps the reaction of that slot; another index outside the table clears it.
    // The stored pointers lead into the move's own table and are valid as long as that data is.
    for (int32_t k = 0; k < 5; ++k) {
        const int32_t n = indices[k];
        if (n == -999)
            continue;
        o->hb.slots[k] =
            o->move && n >= 0 && n < o->move->reactionCount ? &o->move->reactions[n] : nullptr;
    }
}

// ---------------------------------------------------------------------------
// Detection.

int Hit_Prepare(Task* task) {
    // Chooses the attack and the object whose counters apply. With index -2 both come from the
    // parent, so the parts of one attack share one set of counts; otherwise the task counts for
    // itself. Other negative indices except HITS_KEEP mean no attack, and 0 is returned.
    BattleObject* o = Bat_Obj(task);
    if (!o)
        return 0;
    HitCtx.attacker = task;
    const int32_t index = AttackIndex(task);
    if (index == -2) {
        Task* p = Parent(task);
        BattleObject* po = Bat_Obj(p);
        if (!po)
            return 0;
        HitCtx.counter = po;
        HitCtx.attack = po->hb.attack;
        // Flag 1 on the parent says that it has already hit. The child then leaves the shared
        // count and waiting time alone, so one blow is not counted twice.
        HitCtx.counting = Bat_TestFlag(po, 1) ? 0 : 1;
    } else if (index < 0 && index != HITS_KEEP) {
        return 0;
    } else {
        HitCtx.counter = o;
        HitCtx.attack = o->hb.attack;
        HitCtx.counting = 1;
    }
    return 1;
}

namespace {

enum : int32_t {
    VISIT_ON = 0,        // the walk goes on at the task's successor
    VISIT_EXCHANGE = 1,  // an exchange was resolved
    VISIT_GONE = 2,      // the attacker is gone
};

// One task of the walk for the attacker task (object o).
int32_t HitVisit(Task* task, BattleObject* o, Task* t) {
    const BattleObject* to = Bat_Obj(t);
    Task* victim = nullptr;
    // A block with BLOCK_DAMAGE_TO_PARENT hands the hit to the owner, while the overlap is still
    // tested with the rectangles of t. Objects suspended with 2 or 3 and objects of set 3 take no
    // part.
    if (to && to->suspend != 2 && to->suspend != 3 && to->set != 3)
        victim = (to->block && (to->block->flags & BLOCK_DAMAGE_TO_PARENT)) ? Owner(t) : t;
    if (!victim || !Bat_Obj(victim))
        return VISIT_ON;
    // The exchange may delete t: what the counting needs is read before.
    const bool actor = IsActor(t);
    const int32_t slot = to->slotNo;
    const int r = Hit_Test(task, victim, t);
    if (r < 2)
        return VISIT_ON;
    // The counting object may be the parent rather than the attacker. A reference is taken now,
    // because after the exchange a bare pointer could lead to a deleted object.
    const TaskRef counterOwner = TASK_Ref(HitCtx.counter == o ? task : Parent(task));
    Hit_Resolve(task, victim, r);
    if (!Bat_Obj(TASK_Resolve(counterOwner)))
        HitCtx.counter = nullptr;
    if (!Bat_Obj(task))
        return VISIT_GONE;
    // Count and waiting time go by the slot of the task that was touched, even when its owner took
    // the damage. Hit_TestActor reads both to refuse further hits.
    if (HitCtx.counting && actor && InSlotRange(slot) && HitCtx.counter && HitCtx.attack) {
        HitCtx.counter->hitCooldown[slot] = HitCtx.attack->hitInterval;
        HitCtx.counter->hb.actorHits[slot]++;
    }
    SCR_NotifyHit();
    return VISIT_EXCHANGE;
}

// The walk of the task list from record i to its end. The successor is
// taken from the list link after the exchange: a deleted task's record
// still names the next one.
int32_t HitWalkFrom(Task* task, BattleObject* o, int32_t i) {
    while (i >= 0 && i < TASK_COUNT) {
        Task* t = TASK_DATA[i];
        if (!t)
            break;
        if (HitVisit(task, o, t) == VISIT_GONE)
            return VISIT_GONE;
        i = t->next;
    }
    return VISIT_ON;
}

// The groups of the broad phase whose objects the target rules of
// Hit_Test can let through for this attacker: by the sides of the slots as
// they are now (a victim's own slot, pointed to by its object, decides; an
// object of no slot is refused), and every actor of a slot that plays set
// 16, which the rules let through whatever its side.
BroadGroups HitGroups(const BattleObject* o) {
    BroadGroups groups;
    const AttackData* at = HitCtx.attack;
    if (!at || !o->slot)
        return groups;
    const int32_t s = o->slot->side;
    for (int32_t k = 0; k < MEKA_SLOTS; ++k) {
        const MekaSlot& sv = MekaSlots[k];
        const int32_t t = sv.side;
        // This choice is coarser than the one in Hit_Test: a group does not tell the attacker's
        // own slot from others of its side, so both target bits are accepted. For an attacker of
        // side 0, side 0 needs the self or ally bit, side 1 the ally bit and side 2 the enemy bit.
        const uint8_t bits = s == t               ? uint8_t(ATK_TARGET_SELF | ATK_TARGET_ALLY)
                             : (s == 2 || t == 2) ? uint8_t(ATK_TARGET_ENEMY)
                                                  : uint8_t(ATK_TARGET_ALLY);
        const bool let = (at->targets & bits) != 0;
        // Set 16 opens the actor group alone; bullets of such a slot still need a matching target
        // bit.
        if (let || (sv.inUse && sv.set == 16))
            groups.set(size_t(BroadPhase_Group(k, false)));
        if (let)
            groups.set(size_t(BroadPhase_Group(k, true)));
    }
    return groups;
}

// The same walk over the broad phase's candidates. The tasks it leaves out
// are those whose test fails without touching anything, so that visiting
// the candidates in list order does what the whole walk does, as long as
// nothing changes; only an exchange changes things. After one, the walk
// goes on where the whole walk would (the record the list link names, past
// records of deleted tasks) with candidates asked for again. Tasks made
// during the walk stand at the end of the list, in the order they were
// made: the whole walk meets them last.
int32_t HitWalkBroad(Task* task, BattleObject* o) {
    // Tasks with a higher serial than this were created during the walk. They are kept out of the
    // candidate queries and visited at the end.
    const uint64_t made = TaskSerialClock;
    int32_t resume = TaskActiveHead;
    uint64_t from = 0;
    for (;;) {
        BroadList list;
        // Without a candidate list the plain walk takes over from the last resume point, so tasks
        // already visited are not struck again.
        if (!BroadPhase_HitCandidates(task, HitGroups(o), from, made, list))
            return HitWalkFrom(task, o, resume);
        bool exchanged = false;
        for (const BroadCandidate& c : *list) {
            Task* t = TASK_DATA[c.index];
            // A record may have been freed, or given to another task, since the list was made. The
            // serial shows whether it is still the same task.
            if (!t->active || t->serial != c.serial)
                continue;
            const int32_t v = HitVisit(task, o, t);
            if (v == VISIT_GONE)
                return VISIT_GONE;
            if (v != VISIT_EXCHANGE)
                continue;
            int32_t i = t->next;
            // Deleted records keep their link, so following it reaches the next living task.
            // Stopping at a deleted record would leave no valid serial to resume from.
            while (i >= 0 && i < TASK_COUNT && TASK_DATA[i] && !TASK_DATA[i]->active)
                i = TASK_DATA[i]->next;
            if (i < 0 || i >= TASK_COUNT || !TASK_DATA[i])
                return VISIT_ON;
            // From the first task made during the walk on, the rest of the list is new as well, so
            // the plain walk finishes the job.
            if (TASK_DATA[i]->serial > made)
                return HitWalkFrom(task, o, i);
            resume = i;
            from = TASK_DATA[i]->serial;
            exchanged = true;
            break;
        }
        if (!exchanged)
            break;
    }
    // New tasks stand at the tail in rising serial order, so going back from the tail finds the
    // first of them.
    int32_t first = -1;
    for (int32_t i = TaskActiveTail; i >= 0 && i < TASK_COUNT && TASK_DATA[i]->serial > made;
         i = TASK_DATA[i]->prev)
        first = i;
    return first >= 0 ? HitWalkFrom(task, o, first) : VISIT_ON;
}

}  // namespace

int Hit_Update(Task* task) {
    if (!Hit_Prepare(task))
        return 0;
    BattleObject* o = Bat_Obj(task);
    // In the ready mode the script's switch must be on. An attacker also needs a set stepMark, an
    // attack and a slot.
    if ((Ready() && Bat_ScriptHitSwitch() == 0) || o->stepMark == 0 || !HitCtx.attack ||
        !InSlotRange(o->slotNo) || !o->slot)
        return 0;
    // A step that does not strike still goes through Hit_Close, so the waiting time for bullets
    // keeps running down between striking steps.
    if (!StruckBySpriteStep(task)) {
        Hit_Close(task);
        return 0;
    }
    const int32_t walked =
        TaskGeometry.on ? HitWalkBroad(task, o) : HitWalkFrom(task, o, TaskActiveHead);
    // The attacker no longer exists, so Hit_Close must not run on it.
    if (walked == VISIT_GONE)
        return 1;
    Hit_Close(task);
    return 1;
}

// Raises the totals by one for a step with a contact, however many objects were met in it. The
// counts per actor slot are kept separately by HitVisit.
void Hit_Close(Task* task) {
    BattleObject* o = Bat_Obj(task);
    BattleObject* c = HitCtx.counter;
    const AttackData* at = HitCtx.attack;
    if (!o || !c || !at)
        return;
    // These are the second flags that FlagPair sets: first the four for the attacking side, then
    // the three for the struck side. The two lists match entry by entry, for actors and for
    // bullets.
    static const int32_t kActor[] = {2, 6, 9, 15, 21, 24, 27};
    static const int32_t kBullet[] = {3, 7, 10, 16, 22, 25, 28};
    bool any = false;
    for (int32_t f : kActor)
        any = any || Bat_TestFlag(o, f);
    if (any) {
        c->hb.actorHitTotal++;
        // With a limit of 3 the flag comes in the third step that had a contact. It goes on the
        // attacker, while the total may be its parent's.
        if (at->hitsOnActors != HITS_UNLIMITED && c->hb.actorHitTotal >= at->hitsOnActors)
            Bat_SetFlag(o, 17);
    }
    any = false;
    for (int32_t f : kBullet)
        any = any || Bat_TestFlag(o, f);
    if (any) {
        c->hb.bulletHitTotal++;
        if (at->hitsOnBullets != HITS_UNLIMITED && c->hb.bulletHitTotal >= at->hitsOnBullets)
            Bat_SetFlag(o, 18);
    }
    // Flag 1 starts the wait that Hit_TestBullet checks. An interval of 3 is then lowered by one
    // in each later step without flag 1, so contacts with bullets are refused until it reaches 0.
    if (Bat_TestFlag(o, 1))
        c->hb.bulletInterval = uint16_t(std::max<int32_t>(at->hitInterval, 0));
    else if (c->hb.bulletInterval > 0)
        c->hb.bulletInterval--;
}

// The result is 0 when the pair is ruled out by its sides, 1 for no exchange, 2 for a strike and 3
// for a clash. HitVisit goes on to Hit_Resolve from 2 upwards.
int Hit_Test(Task* attacker, Task* victim, Task* task) {
    const AttackData* at = HitCtx.attack;
    if (!at)
        return 0;
    // An actor of set 16 skips the target rules, unless it is the attacker itself. For the rest,
    // two different sides count as enemies when one of them is side 2; sides 0 and 1 are allies.
    if (!(victim != attacker && IsActor(victim) && SlotPlays(victim, 16))) {
        const MekaSlot* sa = Bat_Obj(attacker)->slot;
        const MekaSlot* sv = Bat_Obj(victim)->slot;
        if (!sa || !sv)
            return 0;
        const int32_t s = sa->side, t = sv->side;
        const bool sameSlot = SlotNo(attacker) == SlotNo(victim);
        uint8_t bit;
        if (s == t)
            bit = sameSlot ? ATK_TARGET_SELF : ATK_TARGET_ALLY;
        else
            bit = (s == 2 || t == 2) ? ATK_TARGET_ENEMY : ATK_TARGET_ALLY;
        if (!(at->targets & bit))
            return 0;
    }
    int r = 1;
    if (IsActor(victim))
        r = Hit_TestActor(attacker, victim, task);
    else if (IsBullet(victim))
        r = Hit_TestBullet(attacker, victim, task);
    // The hit point is the middle of the overlap: left 100 and right 121 give 110. It has a
    // meaning for results 2 and 3, where sparks and effects use it.
    const Rect& ov = HitCtx.overlap;
    HitCtx.hitX = ov.left + ((ov.right - ov.left) >> 1);
    HitCtx.hitY = ov.top + ((ov.bottom - ov.top) >> 1);
    return r;
}

namespace {
int TaskOverlaps(Task* attacker, Task* task) {
    if (IsActor(task))
        return Hit_TestActorBody(attacker, task);
    if (IsBullet(task))
        return Hit_TestBulletBody(attacker, task);
    return 0;
}
}  // namespace

int Hit_TestActor(Task* attacker, Task* victim, Task* task) {
    BattleObject* ao = Bat_Obj(attacker);
    const BattleObject* vo = Bat_Obj(victim);
    const AttackData* at = HitCtx.attack;
    const int32_t slot = vo->slotNo;
    if (!InSlotRange(slot))
        return 1;
    // The other actor has already resolved a clash with this one and left the latch. The answer is
    // a clash without testing rectangles, so both sides get their part.
    if (ao->hb.clashLatch[slot] == 1)
        return 3;
    if (at->hitsOnActors == HITS_NEVER)
        return 1;
    // A victim whose own current attack is marked HITS_NEVER for actors is refused as well.
    if (vo->hb.attack && vo->hb.attack->hitsOnActors == HITS_NEVER)
        return 1;
    if (at->hitsOnActors != HITS_UNLIMITED && HitCtx.counter &&
        HitCtx.counter->hb.actorHits[slot] >= at->hitsOnActors)
        return 1;
    const MekaSlot* vs = vo->slot;
    // Invulnerability holds while speedMod is 0 or more; with a negative speedMod the actor can be
    // struck in spite of the block flag.
    if ((BlockFlags(victim) & BLOCK_INVULNERABLE) && vs && vs->speedMod >= 0)
        return 1;
    if (IsActor(attacker) && !(at->flags & ATK_HITS_BEHIND)) {
        // Quarters 0 and 3 look towards greater x. An attacker at x 300 with facing 45 therefore
        // misses a victim at x 200 unless the attack may hit behind. Equal positions pass both
        // tests.
        const int32_t q = ao->facing / 90;
        if ((q == 0 || q == 3) && PosX(attacker) > PosX(victim))
            return 1;
        if ((q == 1 || q == 2) && PosX(attacker) < PosX(victim))
            return 1;
    }
    if (TaskOverlaps(attacker, task)) {
        // The rectangles meet, but the waiting time for this slot is still running. Flag 4 records
        // the contact and no exchange follows.
        if (HitCtx.counter && HitCtx.counter->hitCooldown[slot] > 0) {
            Bat_SetFlag(ao, 4);
            return 1;
        }
        return 2;
    }
    // A clash is looked for after the body test has failed, so striking the body comes before
    // striking the other's weapon.
    if (IsActor(attacker) && Hit_TestClash(attacker, victim) == 1)
        return 3;
    return 1;
}

int Hit_TestBullet(Task* attacker, Task* victim, Task* task) {
    const AttackData* at = HitCtx.attack;
    const BattleObject* vo = Bat_Obj(victim);
    // Both sides need an attack that may meet bullets. Unlike the limit for actors, the limit
    // below counts bullets together and not by slot.
    if (at->hitsOnBullets == HITS_NEVER || !vo->hb.attack ||
        vo->hb.attack->hitsOnBullets == HITS_NEVER)
        return 1;
    if (at->hitsOnBullets != HITS_UNLIMITED && HitCtx.counter &&
        HitCtx.counter->hb.bulletHitTotal >= at->hitsOnBullets)
        return 1;
    if (!TaskOverlaps(attacker, task))
        return 1;
    if (HitCtx.counter && HitCtx.counter->hb.bulletInterval > 0)
        return 1;
    return 2;
}

int Hit_TestClash(Task* attacker, Task* victim) {
    const AttackData* at = HitCtx.attack;
    const BattleObject* vo = Bat_Obj(victim);
    const int32_t slot = vo->slotNo;
    if (at->hitsOnActors == HITS_NEVER)
        return 0;
    if (at->hitsOnActors != HITS_UNLIMITED && InSlotRange(slot) && HitCtx.counter &&
        HitCtx.counter->hb.actorHits[slot] >= at->hitsOnActors)
        return 0;
    // A clash needs a victim that is striking in this step too, with an equal action level.
    if (!StruckBySpriteStep(victim) || ActionLevel(attacker) != ActionLevel(victim))
        return 0;
    for (int32_t k = 2; k <= 5; ++k) {
        Rect ra;
        // Both rectangles grow by 4 pixels on each side, so two attacks with a gap of 7 pixels
        // still clash.
        if (!JudgeRect(attacker, k, 4, &ra))
            continue;
        for (int32_t j = 2; j <= 5; ++j) {
            Rect rv;
            if (JudgeRect(victim, j, 4, &rv) && Rect_Intersect(&HitCtx.overlap, &ra, &rv))
                return 1;
        }
    }
    return 0;
}

// Rectangles 2 to 5 are the attacking ones, and 0 and 1 the body of an actor. The first that meets
// the given rectangle wins, its number is returned and the common area stays in HitCtx.overlap.
int Hit_AttackRectTest(Task* attacker, const Rect* rect) {
    for (int32_t k = 2; k <= 5; ++k) {
        Rect ra;
        if (JudgeRect(attacker, k, 2, &ra) && Rect_Intersect(&HitCtx.overlap, &ra, rect))
            return k;
    }
    return -1;
}

int Hit_TestActorBody(Task* attacker, Task* task) {
    for (int32_t k = 0; k <= 1; ++k) {
        Rect r;
        // Body rectangles are taken as they are (an empty one meets nothing).
        if (JudgeRect(task, k, 0, &r) && Hit_AttackRectTest(attacker, &r) >= 0)
            return 1;
    }
    return 0;
}

int Hit_TestBulletBody(Task* attacker, Task* task) {
    // A bullet has no separate body here: the rectangles with which it attacks are the ones that
    // can be struck.
    for (int32_t k = 2; k <= 5; ++k) {
        Rect r;
        if (JudgeRect(task, k, 0, &r) && Hit_AttackRectTest(attacker, &r) >= 0)
            return 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Results.

void Hit_Resolve(Task* a, Task* v, int32_t r) {
    BattleObject* ao = Bat_Obj(a);
    BattleObject* vo = Bat_Obj(v);
    if (!ao || !vo || !HitCtx.attack)
        return;
    const bool victimIsActor = IsActor(v);
    const int32_t victimSlot = vo->slotNo;
    // The victim holds one stored reaction. An earlier one still waiting is carried out now,
    // because Hit_ChooseReaction would overwrite it; doing so can end the victim.
    if (Bat_TestFlag(vo, FLAG_PENDING_HIT))
        Hit_ApplyReaction(v);
    if (!Bat_Obj(v))
        return;
    const AttackData* at = HitCtx.attack;
    if (r == 3) {
        HitCtx.kind = HIT_CLASH;
        HitCtx.damage = 0;
    } else {
        // The kind comes first because the damage depends on it. Hit_ApplyDamage may then change
        // it to HIT_HIT when the blow defeats the victim, and the handler below sees the changed
        // kind.
        HitCtx.kind = uint8_t(Hit_GetResultKind(a, v));
        if (at->flags & ATK_DAMAGE) {
            HitCtx.damage = Hit_CalcDamage(a, v);
            Hit_ApplyDamage(a, v);
        } else {
            // An attack without ATK_DAMAGE takes no life: kinds 2 to 5 become a touch, the others
            // a guarded touch.
            HitCtx.kind = HitCtx.kind >= 2 && HitCtx.kind <= 5 ? HIT_TOUCH : HIT_TOUCH_GUARD;
        }
    }
    const MapCamera& cam = BattleMap;
    // The view is widened by 64 pixels at each side: with originX 100 and zoomW 640, hit points
    // from x 36 to 804 count as on screen.
    HitCtx.onScreen =
        HitCtx.hitX >= cam.originX - 64 && HitCtx.hitX <= cam.originX + cam.zoomW + 64 ? 1 : 0;
    switch (HitCtx.kind) {
        case HIT_TOUCH:
        case HIT_TOUCH_GUARD:
            Hit_OnTouch(a, v);
            break;
        case HIT_GUARD:
        case HIT_GUARD_HURT:
            Hit_OnGuard(a, v);
            break;
        case HIT_PERFECT:
            Hit_OnPerfectGuard(a, v);
            break;
        case HIT_CLASH:
            Hit_OnClash(a, v);
            break;
        default:
            Hit_OnHit(a, v);
            break;
    }
    // A handler may end the victim's move (a perfect guard's state); what
    // follows touches only objects that still live.
    ao = Bat_Obj(a);
    vo = Bat_Obj(v);
    if (ao && vo) {
        if (Owner(a) && HitCtx.kind != HIT_TOUCH && HitCtx.kind != HIT_TOUCH_GUARD) {
            Task* rep = a;
            // For these three sets the combo is credited to the top of the parent chain, so
            // objects that create further objects add to one combo.
            if (SlotPlays(a, 16) || SlotPlays(a, 11) || SlotPlays(a, 12)) {
                // The last object of the parent chain that starts at a's
                // parent (a ring of parents ends after a bounded walk).
                Task* p = Parent(a);
                for (int32_t n = 0; p && n < PARENT_WALK_LIMIT; ++n) {
                    rep = p;
                    p = Parent(p);
                }
            }
            Hit_ComboBookkeeping(rep, v);
        }
        Bat_SetFlag(ao, 0);
        Bat_SetFlag(vo, 19);
        if (MekaSlot* s = SlotOf(a)) {
            // Landing an exchange with a move of type 1 opens the cancel for the attacker's slot,
            // whether the blow was guarded or not.
            if (MoveType(a) == 1)
                s->cancelOpen = 1;
            s->hitFlag = 1;
        }
        ao->hitPartner = TASK_Ref(v);
        // The point is kept relative to the victim, so it stays on the body when the victim moves.
        ao->hitX = HitCtx.hitX - PosX(v);
        ao->hitY = HitCtx.hitY - PosY(v);
        // After a clash or a perfect guard the victim keeps its own state, so no reaction is
        // chosen.
        if (r != 3 && HitCtx.kind != HIT_PERFECT)
            Hit_ChooseReaction(a, v);
    }
    vo = Bat_Obj(v);
    if (vo && victimIsActor) {
        // Hit_Kill sets flag 29 or 30 in an exchange that defeats the victim, and this starts the
        // finishing effects.
        if (Bat_TestFlag(vo, 29) || Bat_TestFlag(vo, 30))
            Hit_FinishEffects(a, v);
        if (IsCpu(v))
            if (MekaSlot* s = SlotOf(v); s && s->cpuWork)
                s->cpuWork[0] = 0;
    }
    if (HitHooks.onExchange) {
        // The victim may be gone by now; the hook then gets a life of 0.
        const LifeBlock* life = vo ? Bat_ObjGetVitality(v) : nullptr;
        HitHooks.onExchange(a, v, HitCtx.kind, HitCtx.damage, life ? life->life : 0);
    }
    // Uses the slot number read at the start, since the victim may no longer exist.
    Bat_CheckEvents(2, victimSlot, 1);
}

int32_t Hit_GetResultKind(Task* a, Task* v) {
    const AttackData* at = HitCtx.attack;
    // In the ready mode the script alone decides between a hit and a guard; gauges and inputs are
    // not asked.
    if (Ready())
        return Bat_ScriptHitSwitch() == 1 ? HIT_HIT : HIT_GUARD;
    if (!IsActor(v) || (at->flags & ATK_UNGUARDABLE))
        return HIT_HIT;
    BattleObject* vo = Bat_Obj(v);
    MekaSlot* vs = SlotOf(v);
    if (!vs)
        return HIT_HIT;
    const bool guardPoint = (BlockFlags(v) & BLOCK_GUARD_POINT) != 0;
    // A guard point counts during a move of type 3 even without blue; in other moves some blue
    // must be left.
    const bool guardPointRule = guardPoint && (MoveType(v) == 3 || vs->gauges.blue > 0);
    const bool set29Rule = vs->set == 29 && Difficulty() >= 0 && Difficulty() <= 2 &&
                           Gauge(v, 1) >= 2 && !Meka_IsHurt(v);
    if (vs->cpu != 1) {
        if (vs->cPress == 1 || vs->cPress == 2) {
            const int32_t type = MoveType(v);
            // In a move of another type than 0 and 3 a perfect guard is paid for: gauge 1 must
            // stand at 2 or more and 8192 is taken. If it is lower, the ordinary rules further
            // down decide.
            if (type != 0 && type != 3) {
                if (Gauge(v, 1) >= 2) {
                    Meka_AddGauge(v, 1, -8192, 0);
                    vs->blueRate -= 180;
                    return HIT_PERFECT;
                }
            } else {
                const int32_t c = vo->cmdSlot;
                const bool hurt =
                    c == 15 || c == 17 || c == 18 || c == 19 || c == 20 || c == 22 || c == 27;
                if (!hurt) {
                    // An actor without recovery left gets the perfect guard free of charge.
                    if (vo->recovery <= 0)
                        return HIT_PERFECT;
                    // During recovery the guard costs 1024 blue, so 3000 falls to 1976. It is
                    // perfect while cPressCount is below 1 and a costly guard after that. With
                    // less blue than 1024 nothing is taken and the rules below decide.
                    if (vs->gauges.blue >= 1024) {
                        Meka_AddGauge(v, 1, -1024, 0);
                        vs->blueRate -= 180;
                        return vs->cPressCount < 1 ? HIT_PERFECT : HIT_GUARD_HURT;
                    }
                }
            }
        }
        if (set29Rule)
            return HIT_GUARD;
        if (guardPointRule)
            return HIT_GUARD;
        if (vs->allyDelay > 0)
            return HIT_ALLY_DELAY;
        return Gauge(v, 1) < 1 ? HIT_NO_BLUE : HIT_HIT;
    }
    if (GameMode == GM_PRACTICE) {
        // A hook value of 2 makes the computer guard and 3 lets it decide by its usual rules; with
        // other values it takes the hit.
        const int32_t p = HitHooks.practiceGuard ? HitHooks.practiceGuard() : 0;
        if (p == 2)
            return HIT_GUARD;
        if (p != 3)
            return HIT_HIT;
    } else if (GameMode == GM_HELL) {
        const int32_t k = HitHooks.hellStageKind ? HitHooks.hellStageKind() : 0;
        if (k == 3 || k == 4)
            return HIT_HIT;
    }
    if (Defeated(v))
        return HIT_HIT;
    const int32_t k = vs->allyDelay > 0 ? HIT_ALLY_DELAY : HIT_HIT;
    if (guardPointRule || set29Rule)
        return HIT_GUARD;
    // In this mode a computer actor that is not hurt guards weak attacks from side 1, companions
    // excepted: action levels 0 and 1, and also 2 when its slot is special.
    if (GameMode == GM_BATTLE) {
        const MekaSlot* sa = SlotOf(a);
        if (sa && sa->side == 1 && !Meka_IsCompanion(a) && ActionLevel(a) < (vs->special ? 3 : 2) &&
            !Meka_IsHurt(v))
            return HIT_GUARD;
    }
    int32_t level = vs->level;
    // Halving the level lowers both chances below, so actors of the same level guard and evade
    // less in these two modes.
    if (GameMode == GM_SURVIVAL || GameMode == GM_TIMEATTACK)
        level /= 2;
    if (const MekaParams* p = vo->params) {
        // The chance is in thousandths: a guardLevel of 5 at level 40 with a guardBase of 100
        // gives 300, or 30 percent.
        if (Sys_Rand() % 1000 < Narrow(int64_t(p->guardLevel) * level + p->guardBase)) {
            Cmd_PickMove(v, 64);
            // The guard counts if the move just picked really has a guard point, so the block
            // flags are read again. A second draw of the same form turns it into a perfect guard;
            // without a guard point the last line decides.
            if (BlockFlags(v) & BLOCK_GUARD_POINT)
                return Sys_Rand() % 1000 < Narrow(int64_t(p->evadeLevel) * level + p->evadeBase)
                           ? HIT_PERFECT
                           : HIT_GUARD;
        }
    }
    // For the computer, empty blue comes before the ally delay; in the branch for other actors the
    // ally delay is tested first.
    return Gauge(v, 1) < 1 ? HIT_NO_BLUE : k;
}

void Hit_SlowMotion(Task* a, Task* v, int32_t extra) {
    const AttackData* at = HitCtx.attack;
    const int32_t t = at->frameSpeedStart + extra;
    // Slot 0 changes if the new speed is lower than the present one, so a mild hit cannot cut
    // short a strong slow motion. With a start of 20 and an extra of 50, the 70 replaces a value
    // of 25600, which stands for 100.
    if (t < BattleWorld.speed.slots[0].value / 256)
        SpeedApproach(0, Narrow(int64_t(t) * 256), Narrow(int64_t(at->frameSpeedStepInit) * 256),
                      at->frameSpeedStepFinal, at->frameSpeedStepChange);
    Susceptible(a, 0, 100);
    Susceptible(v, 0, 100);
    const MekaSlot* sa = SlotOf(a);
    const MekaSlot* sv = SlotOf(v);
    if (sa && sa->side == 0)
        Susceptible(Owner(a), 0, 100);
    // When neither side of the exchange is side 0, the player's actor gets 0 percent of slot 0,
    // while the two fighters keep 100.
    if ((!sa || sa->side != 0) && (!sv || sv->side != 0)) {
        Task* p = Bat_PlayerTask();
        if (Bat_Obj(p))
            Susceptible(p, 0, 0);
    }
}

void Hit_ScreenEffects(Task*, Task*) {
    const AttackData* at = HitCtx.attack;
    MAP_Quake(0, at->shake);
    MAP_SetQuakeDecay(2048, 2048);
    MAP_SetBlur(at->blur);
    // A zoomStart of -998 means no zoom, while -999 is handed on as it is for the start or the
    // end.
    if (at->zoomStart == -998)
        return;
    const int32_t z = BattleMap.baseZoom;
    int32_t start = -999;
    if (at->zoomStart != -999) {
        // The attack gives its zoom in thousandths of the map's base zoom: 1200 with a base of 800
        // is 960. The start is then raised to the present value of zoom slot 0 if that is higher.
        start = Narrow(int64_t(at->zoomStart) * z / 1000);
        start = std::max(start, BattleWorld.zoom.slots[0].value);
    }
    const int32_t end = at->zoomEnd == -999 ? -999 : Narrow(int64_t(at->zoomEnd) * z / 1000);
    MAP_ZoomBySpeed(0, start, end, at->zoomStep, at->zoomReturn);
}

void Hit_ShakeVictim(Task* a, Task* v, int32_t amplitude, int32_t step) {
    const MekaSlot* vs = SlotOf(v);
    // An actor with a speedMod of -1000 or less is not shaken; Hit_ApplyReaction leaves it alone
    // by the same limit.
    if (vs && vs->speedMod <= -1000)
        return;
    const int32_t ha = BattleMap.groundLine - PosY(a);
    const int32_t hv = BattleMap.groundLine - PosY(v);
    // A height difference of more than 80 pixels between the two selects shake mode 2 instead of
    // 1.
    const int32_t mode = std::abs(ha - hv) > 80 ? 2 : 1;
    SprObj_SetShake(TASK_MainSprite(v), mode, amplitude * 256, 0, -step);
}

void Hit_OnHit(Task* a, Task* v) {
    const AttackData* at = HitCtx.attack;
    BattleObject* vo = Bat_Obj(v);
    const int32_t kind = HitCtx.kind;
    if (at->hitEffectSet != -998 && at->hitEffectMove != -998)
        Spark(v, at->hitEffectSet, at->hitEffectMove);
    SeChoice_Play(&at->se);
    // Kept on the victim because the voice is played later, when Hit_ApplyReaction carries out the
    // reaction.
    vo->hb.bigVoice = (at->flags & ATK_BIG_VOICE) ? 1 : 0;
    if (kind == HIT_NO_BLUE) {
        const int32_t amp = 5 + Sys_Rand() % 2;
        Hit_ShakeVictim(a, v, amp, 1);
    } else {
        const int32_t amp = 4 + Sys_Rand() % 2;
        Hit_ShakeVictim(a, v, amp, 24);
    }
    HitStop(a);
    if (kind == HIT_HIT || kind == HIT_ALLY_DELAY)
        Flash_Set(v, 1, ActionLevel(a) * 25);
    else if (kind == HIT_NO_BLUE)
        Flash_Set(v, 3, 2000);
    if (IsActor(v) && (SlotPlays(v, 33) || SlotPlays(v, 34) || SlotPlays(v, 35))) {
        SpriteObject* so = SprObj_Get(TASK_MainSprite(v));
        // Actors of these three sets shrink by 8 with each hit until the sprite's scale is down to
        // 64. The object's own scale follows, so sprite and object stay in step.
        if (so && so->scaleX > 64) {
            so->scaleX = uint16_t(so->scaleX - 8);
            so->scaleY = uint16_t(so->scaleY - 8);
            vo->scale -= 8;
        }
    }
    if (SideRule(a, v)) {
        Hit_SlowMotion(a, v, 0);
        Hit_ScreenEffects(a, v);
    }
    if (!Ready()) {
        // The attacker gains below action level 3. Damage 40 after one use gives 120 times 70
        // percent, or 84; at 30 percent life the bonus adds 16, together 100.
        if (SlotOf(a) && ActionLevel(a) < 3) {
            const int32_t g = ReducedGain(a, Narrow(int64_t(HitCtx.damage) * 3), 30);
            AddGauge(a, 0, Narrow(int64_t(g) + LifeBonus(a, g)), 100);
        }
        if (SlotOf(v)) {
            // The victim gains too: damage 40 gives 40 x 16 + 256 = 896 for both gauges. Which of
            // them gets the spill of 100 depends on whether gauge 1 stands at 3 or more.
            const int32_t e = Narrow(int64_t(HitCtx.damage) * 16 + 256);
            if (Gauge(v, 1) >= 3) {
                AddGauge(v, 0, e, 100);
                AddGauge(v, 1, e, 0);
            } else {
                AddGauge(v, 0, e, 0);
                AddGauge(v, 1, e, 100);
            }
        }
    }
    FlagPair(a, 1, v, 2, 3);
    FlagPair(v, 20, a, 21, 22);
    ParentFlags(a, v, 1, 2, 3);
}

void Hit_OnGuard(Task* a, Task* v) {
    const AttackData* at = HitCtx.attack;
    const int32_t kind = HitCtx.kind;
    Spark(v, 3, kind == HIT_GUARD ? 5 : 12);
    SeChoice_Play(&at->se);
    if (IsActor(v) && !Defeated(v) && Sys_Rand() % 3 == 0)
        Meka_PlayVoice(v, BlueRaw(v) >= 4096 ? 3 : 4, -1);
    const int32_t amp = 4 + Sys_Rand() % 2;
    Hit_ShakeVictim(a, v, amp, 24);
    HitStop(a);
    if (kind == HIT_GUARD_HURT)
        Flash_Set(v, 7, 1000);
    else if (BlueRaw(v) >= 4096)
        Flash_Set(v, 9, ActionLevel(a) * 25);
    else
        Flash_Set(v, 3, 1000);
    if (SideRule(a, v))
        Hit_SlowMotion(a, v, 0);
    if (!Ready()) {
        // Here the gain comes from the attack's power, because guarded damage may be 0. Power 60
        // gives 300, and after one use 180.
        const int32_t g = ReducedGain(a, at->power * 5, 40);
        if (SlotOf(a)) {
            int32_t t = Narrow(int64_t(g) + LifeBonus(a, g));
            if (ActionLevel(a) >= 3)
                t >>= 2;
            AddGauge(a, 0, t, 100);
        }
        // A HIT_GUARD_HURT has already paid its 1024 blue in Hit_GetResultKind, so the cost here
        // is for the plain guard.
        if (MekaSlot* vs = SlotOf(v); vs && kind == HIT_GUARD) {
            const int32_t d = Difficulty();
            // For a g of 180 the guard costs 360 blue at difficulty 0, 240 at 1 and 720 otherwise.
            // Set 29 pays a further g below.
            const int32_t c = d == 0   ? Narrow(int64_t(g) * 2)
                              : d == 1 ? Narrow(int64_t(g) * 100 / 75)
                                       : Narrow(int64_t(g) * 4);
            AddGauge(v, 1, -c, 100);
            vs->blueRate -= 180;
            if (vs->set == 29) {
                AddGauge(v, 1, -g, 100);
                vs->blueRate = -120;
            }
        }
    }
    FlagPair(a, 8, v, 9, 10);
    FlagPair(v, 26, a, 27, 28);
    ParentFlags(a, v, -1, 9, 10);
}

void Hit_OnPerfectGuard(Task* a, Task* v) {
    const AttackData* at = HitCtx.attack;
    SeChoice_Play(&at->se);
    Se_Play(228, 0);
    Meka_SetState(v, -999, CMD_JUST_GUARD, 0);
    const int32_t amp = 4 + Sys_Rand() % 2;
    Hit_ShakeVictim(a, v, amp, 24);
    HitStop(a);
    Flash_Set(v, 8, 2000);
    if (MekaSlot* vs = SlotOf(v)) {
        // Hit_GetResultKind accepts a cPress of 2 and a count below 1, so the press stays good for
        // a following perfect guard.
        vs->cPress = 2;
        vs->cPressCount = 0;
    }
    if (SideRule(a, v)) {
        if (MoveType(a) == 1) {
            const int32_t step = at->frameSpeedStepInit >= 2 ? at->frameSpeedStepInit / 2 : 0;
            const int32_t target = std::max(at->frameSpeedStepFinal >> 3, 512);
            // The attack's slow motion is cut down with a lower limit: a frameSpeedStepChange of
            // 8000 becomes 1000, less 512 for each action level below 3. At level 2 that leaves
            // 488; at level 1 it would be -24 and becomes 80.
            const int32_t change = std::max(
                (at->frameSpeedStepChange >> 3) - 512 * std::max(3 - ActionLevel(a), 0), 80);
            SpeedApproach(2, -2560, step, target, change);
            Susceptible(a, 2, 100);
            Susceptible(v, 2, 50);
            MAP_ZoomBySpeed(2, 1600, 1550, 1, 30);
        } else {
            SpeedApproach(2, -2560, 1024, 1024, 0);
            Susceptible(a, 2, 100);
            Susceptible(v, 2, 0);
        }
        Fx_SetFocusLines(10, PosX(v), PosY(v) - BoxHalfHeight(v),
                         {{80, 0}, {0, 500}, {8, 0}, {128, 128}, {8, 8}});
    }
    if (!Ready()) {
        const int32_t u = CmdSlotUses(a);
        // With no uses the factor is 110 percent, so power 50 gives 880; after three uses it is 80
        // percent and gives 640. From eleven uses on it stays at 5 percent. A tenth of g is added
        // to the attacker's expYield.
        const int32_t g = Narrow(int64_t(at->power) * 16 * std::max((11 - u) * 10, 5) / 100);
        if (SlotOf(v)) {
            AddGauge(v, 0, g, 100);
            AddGauge(v, 1, g, 0);
        }
        if (MekaSlot* sa = SlotOf(a))
            sa->expYield += g / 10;
        // Trial scores count perfect guards made by the player's own actor, valued by the
        // attacker's action level.
        if (SlotNo(v) == BattleWorld.playerSlot && IsActor(v)) {
            if (GameMode == GM_TRIAL_TEAM && HitHooks.trialTeamAddScore)
                HitHooks.trialTeamAddScore(ActionLevel(a));
            if (GameMode == GM_TRIAL_SOLO && HitHooks.trialSoloAddScore)
                HitHooks.trialSoloAddScore(ActionLevel(a));
        }
    }
    FlagPair(a, 5, v, 6, 7);
    FlagPair(v, 23, a, 24, 25);
    ParentFlags(a, v, -1, 6, 7);
    if (GameMode == GM_BLOCKING && HitHooks.blockingAddCounter)
        HitHooks.blockingAddCounter(a, v, -1);
}

void Hit_OnClash(Task* a, Task* v) {
    const AttackData* at = HitCtx.attack;
    BattleObject* ao = Bat_Obj(a);
    BattleObject* vo = Bat_Obj(v);
    const int32_t vs = SlotNo(v);
    // A set latch means that this is the second half of a clash whose first half was resolved with
    // the roles exchanged. Spark and sounds belong to the first half and are not repeated.
    const bool latched = InSlotRange(vs) && ao->hb.clashLatch[vs];
    if (!latched) {
        Spark(v, 3, 7);
        SeChoice_Play(&at->se);
        Se_Play(228, 0);
    }
    const int32_t amp = 4 + Sys_Rand() % 2;
    Hit_ShakeVictim(a, v, amp, 24);
    HitStop(a);
    Flash_Set(a, 10, (ActionLevel(a) + 1) * 25);
    if (SideRule(a, v)) {
        Hit_SlowMotion(a, v, 50);
        Hit_ScreenEffects(a, v);
        SpeedApproach(2, -30, 0, 1024, 256);
        Susceptible(a, 2, 100);
        Susceptible(v, 2, 100);
        BrightSlot& b = BattleWorld.bright.slots[2];
        b.mode = 0;
        b.value = 14336;
        b.target = 31;
        b.step = 512;
    }
    if (!Ready()) {
        if (SlotOf(a))
            AddGauge(a, 0, at->power * 2, 100);
        if (SlotOf(v))
            AddGauge(v, 0, at->power * 2, 100);
    }
    FlagPair(a, 14, v, 15, 16);
    // If slot 0 clashes with slot 3, the actor of slot 3 gets latch 0. When it attacks in its
    // turn, Hit_TestActor returns 3 at once, and this line clears the latch so the next clash
    // starts afresh.
    if (latched)
        ao->hb.clashLatch[vs] = 0;
    else if (IsActor(a) && InSlotRange(SlotNo(a)))
        vo->hb.clashLatch[SlotNo(a)] = 1;
}

// A touch gives effect, sound and hit stop, but no gauge, flash or shake. It sets the same flags
// as a hit or a guard, so moves that wait for those flags go on as usual.
void Hit_OnTouch(Task* a, Task* v) {
    const AttackData* at = HitCtx.attack;
    if (at->hitEffectSet != -998 && at->hitEffectMove != -998)
        Spark(v, at->hitEffectSet, at->hitEffectMove);
    SeChoice_Play(&at->se);
    HitStop(a);
    if (SideRule(a, v)) {
        Hit_SlowMotion(a, v, 0);
        Hit_ScreenEffects(a, v);
    }
    if (HitCtx.kind == HIT_TOUCH) {
        FlagPair(a, 1, v, 2, 3);
        FlagPair(v, 20, a, 21, 22);
        ParentFlags(a, v, 1, 2, 3);
    } else {
        FlagPair(a, 8, v, 9, 10);
        FlagPair(v, 26, a, 27, 28);
        ParentFlags(a, v, -1, 9, 10);
    }
}

// ---------------------------------------------------------------------------
// Damage.

int32_t Hit_CalcDamage(Task* a, Task* v) {
    const AttackData* at = HitCtx.attack;
    const BattleObject* ao = Bat_Obj(a);
    BattleObject* vo = Bat_Obj(v);
    const MekaSlot* sa = SlotOf(a);
    const MekaSlot* sv = SlotOf(v);
    int64_t p = 100;
    // On side 0 the length gauge scales the damage: a length of 2 gives 100 percent, a length of
    // 10 gives 124.
    if (sa && sa->side == 0)
        p = int64_t(sa->gauges.length) * 3 + 94;
    int64_t c = 0;
    if (sv && HitCtx.counter) {
        int32_t s = at->comboCorrection / 2;
        if (at->comboCorrection > 0 && s == 0)
            s = 1;
        // Both tallies are read before they grow, so the first hit of a combo is not reduced. With
        // a comboCorrection of 10 and p at 100, successive hits lose 0, 5 and 10. The larger tally
        // of attacker and victim counts.
        const int64_t A = HitCtx.counter->hitCount;
        const int64_t V = vo->hb.comboCorrVictim;
        c = std::max(A * p / 100, V * p / 100);
        HitCtx.counter->hitCount = Narrow(A + s);
        vo->hb.comboCorrVictim = Narrow(V + s);
    }
    int64_t d = int64_t(at->power) * p / 100 - c;
    // An enlarged attacker strikes harder by an eighth of its scale: 320 gives a factor of
    // 296/256, so 100 becomes 115.
    if (ao->scale > 256)
        d = (ao->scale / 8 + 256) * d / 256;
    if (GameMode == GM_SURVIVAL || GameMode == GM_TRIAL_ROUNDS || GameMode == GM_TIMEATTACK ||
        GameMode == GM_TRIAL_TEAM)
        d = d * 150 / 100;
    const int32_t u = CmdSlotUses(a);
    // One use leaves the damage whole, four leave 70 percent, and it does not fall below 10
    // percent.
    if (u > 0)
        d = d * std::max((11 - u) * 10, 10) / 100;
    // The minimum is applied before the reductions that follow, so guts, a lying victim or a guard
    // can still bring the damage below minPower.
    d = std::max<int64_t>(d, at->minPower);
    if (GameMode != GM_PRACTICE && sv && vo->params) {
        const int64_t g = int64_t(sv->level) * vo->params->gutsLevel + vo->params->gutsBase;
        if (g > 0) {
            // Guts protect once the victim's life percent is below g. With g 60 and 20 percent
            // life, x is 40, the cut is 44 percent and 56 percent of the damage remains.
            const int64_t x = std::min<int64_t>(g, 100) - LifePercentOfSlotActor(v);
            if (x > 0)
                d = (100 - x * 110 / 100) * d / 100;
        }
    }
    if (GameMode == GM_BATTLE && sa && sa->side == 1 && !Meka_IsCompanion(a))
        d = d / 2;
    if (sv && sv->down == 1)
        d = d >> 1;
    // A guard without blue halves the damage. With blue it takes an eighth, or nothing below
    // action level 2; a costly guard takes a sixteenth, or nothing below level 3.
    switch (HitCtx.kind) {
        case HIT_GUARD:
            if (BlueRaw(v) == 0)
                d = d >> 1;
            else
                return ActionLevel(a) < 2 ? 0 : std::max(Narrow(d >> 3), 1);
            break;
        case HIT_GUARD_HURT:
            return ActionLevel(a) < 3 ? 0 : std::max(Narrow(d >> 4), 1);
        case HIT_PERFECT:
            return 0;
        default:
            break;
    }
    return std::max(Narrow(d), 1);
}

// Returns -1 when no life could be taken, 0 when the victim still has life, 1 when this blow
// emptied it and 2 when the victim was already defeated. Life blocks of kind 1 lose the damage,
// those of kind 2 lose one point for each blow.
int Hit_ApplyDamage(Task* a, Task* v) {
    BattleObject* vo = Bat_Obj(v);
    if (Ready() || SlotPlays(v, 16) || SlotPlays(v, 17) || !IsActor(v) || HitCtx.damage == 0)
        return -1;
    LifeBlock* life = Bat_ObjGetVitality(v);
    if (!life)
        return -1;
    const int32_t before = life->life;
    if (life->kind == 1)
        life->life = Narrow(int64_t(life->life) - HitCtx.damage);
    else if (life->kind == 2)
        life->life = Narrow(int64_t(life->life) - 1);
    if (MekaSlot* vs = SlotOf(v); vs && vs->set == 29) {
        // Below half life an actor of set 29 grows: at 30 percent the scale becomes 120 x 256 /
        // 100 = 307.
        const int32_t p = life->max ? Narrow(int64_t(life->life) * 100 / life->max) : 100;
        if (p < 50)
            Meka_SetScale(vo->slotNo, (150 - p) * 256 / 100);
    }
    // A defeated actor can still be struck, and its life then falls below 0. Once it is twice the
    // maximum below 0, the finish countdown is set to 1.
    if (vo->state & OBJ_DEFEATED) {
        Hit_StartFinishCountdown(v, HitCtx.attack->timedExplosion);
        if (std::abs(int64_t(life->life)) >= 2 * int64_t(life->max))
            Hit_StartFinishCountdown(v, 1);
        SetFlag(a, 13);
        Bat_SetFlag(vo, 31);
        return 2;
    }
    Gauge_SetDamage(v, before, HitCtx.damage);
    Gauge_ShowDamage(v, before, std::max(life->life, 0));
    if (life->life > 0)
        return 0;
    life->life = 0;
    Hit_Kill(a, v);
    // A blow that empties the life counts as a full hit even when it was guarded, so the hit
    // handler runs and a hit reaction is chosen.
    HitCtx.kind = HIT_HIT;
    return 1;
}

void Hit_Kill(Task* a, Task* v) {
    // In these two modes the life stays at 0 and the actor is not marked as defeated, so the fight
    // goes on.
    if (GameMode == GM_PRACTICE || GameMode == GM_BLOCKING)
        return;
    BattleObject* vo = Bat_Obj(v);
    MekaSlot* vs = SlotOf(v);
    MekaSlot* sa = SlotOf(a);
    // Without an attacker (life taken outside an exchange) the exchange's
    // record belongs to some earlier hit and is not read.
    const bool exchange = a != nullptr;
    vo->state |= OBJ_DEFEATED;
    Meka_PlayVoice(v, 2, -1);
    if (exchange && HitCtx.attack)
        Hit_StartFinishCountdown(v, HitCtx.attack->timedExplosion);
    if (vs && vo->params) {
        // With level 10, recoverLevel 3 and recoverBase 20 the yield is 100. If the same move has
        // already killed and the attacker has two combo kills, it becomes 120; an action level of
        // 3 or more raises that to 150.
        int64_t y = 2 * (int64_t(vs->level) * vo->params->recoverLevel + vo->params->recoverBase);
        if (exchange && HitCtx.counter && HitCtx.counter->killsWithMove > 0)
            y = (int64_t(sa ? sa->comboKills : 0) + 10) * y * 10 / 100;
        if (ActionLevel(a) >= 3)
            y = y * 125 / 100;
        vs->expYield = Narrow(vs->expYield + y);
    }
    // Raised after the yield is computed, so the first kill of a move earns no multiple-kill
    // bonus.
    if (exchange && HitCtx.counter)
        HitCtx.counter->killsWithMove++;
    if (sa) {
        sa->comboKills++;
        sa->kills++;
    }
    // An actor with finish 0 gets no finish countdown, so its experience is dropped right here.
    if (vs && vs->finish == 0)
        Bat_DropEnemyExp(v);
    if (vs && vs->side == 2 && HitHooks.trialPairCountHit)
        HitHooks.trialPairCountHit(vs->set);
    Bat_CheckEvents(3, vo->slotNo, 1);
    SetFlag(a, IsActor(v) ? 11 : 12);
    // These flags make Hit_Resolve run the finishing effects. Life taken outside an exchange
    // leaves them clear.
    if (exchange)
        Bat_SetFlag(vo, IsActor(a) ? 29 : 30);
}

// Takes life without an attack, so guard, reaction and damage rules are passed by. It returns -1
// for bad input, 0 when life is left, 1 on defeat and 2 for an actor already defeated.
int Hit_TakeLife(Task* v, int32_t amount) {
    BattleObject* vo = Bat_Obj(v);
    if (!IsActor(v) || !vo || amount <= 0)
        return -1;
    if (vo->state & OBJ_DEFEATED)
        return 2;
    LifeBlock* life = &vo->life[0];
    const int32_t before = life->life;
    life->life = Narrow(int64_t(life->life) - amount);
    Gauge_SetDamage(v, before, amount);
    Gauge_ShowDamage(v, before, std::max(life->life, 0));
    if (life->life > 0)
        return 0;
    life->life = 0;
    Hit_Kill(nullptr, v);
    return 1;
}

int Hit_StartFinishCountdown(Task* v, int32_t n) {
    MekaSlot* vs = SlotOf(v);
    // Sides 0 and 1 and slots with finish 0 get no countdown, and a value below 1 starts none.
    if (n < 1 || GameMode == GM_PRACTICE || !vs || vs->side == 0 || vs->side == 1 ||
        vs->finish == 0)
        return 0;
    // A battle event that waits for this actor's finishing keeps it.
    if (Bat_CheckEvents(4, SlotNo(v), 0) == 1)
        return 0;
    // A later call overwrites a running countdown, which is how Hit_ApplyDamage shortens it to 1.
    vs->finishing = int16_t(std::min(n, 32767));
    return 1;
}

void Hit_Probe(Task* task, int32_t frames) {
    Hit_StartFinishCountdown(task, frames);
}

void Hit_FinishEffects(Task* a, Task* v) {
    Se_Play(32, 0);
    MAP_Quake(16, 16);
    MAP_SetQuakeDecay(4096, 4096);
    MAP_SetBlur(10);
    const MekaSlot* vs = SlotOf(v);
    // The defeat of an ordinary actor gets the short effect. The player's actor and special slots
    // go on to the camera work below.
    if (SlotNo(v) != BattleWorld.playerSlot && !(vs && vs->special)) {
        SpeedApproach(4, 0, 128, 512, 24);
        Susceptible(a, 4, 100);
        Susceptible(v, 4, 100);
        Fx_SetFocusLines(30, PosX(v), PosY(v) - BoxHalfHeight(v),
                         {{64, 0}, {0, 500}, {8, 0}, {128, 128}, {8, 4}});
        return;
    }
    Task* p = Bat_PlayerTask();
    const BattleObject* po = Bat_Obj(p);
    if (!po || po->suspend != 0)
        return;
    const int64_t dx0 = PosX(p) - PosX(v), dy0 = PosY(p) - PosY(v);
    const int64_t d = (dx0 * dx0 + dy0 * dy0) >> 8;
    // The zoom depends on the distance to the player's actor: 160 pixels give d 100 and the upper
    // limit 2100, 320 pixels give d 400 and 1200, and farther away it ends at 1100.
    const int32_t z = Narrow(std::clamp<int64_t>((800 - d) * 3, 1100, 2100));
    MAP_ZoomBySpeed(4, z - 100, z, 2, 10);
    const int32_t dx = Narrow(dx0 >> 1);
    // Works with half the horizontal gap: 300 pixels give a dx of 150 and a value of 55. A half
    // gap of 75 or less leaves the camera field as it is.
    if (std::abs(dx) > 75)
        BattleMap.aheadOverX = std::min(std::abs(dx) / 5 + 25, 90);
    const int32_t dy = Narrow(dy0 >> 1);
    if (std::abs(dy) > 100)
        BattleMap.aheadOverY = std::clamp(dy / 10 + 25, -90, 90);
    SpeedApproach(4, -2560, 0, 256, 2);
    Susceptible(a, 4, 100);
    Susceptible(v, 4, 100);
    Fx_SetFocusLines(120, PosX(v), PosY(v) - BoxHalfHeight(v),
                     {{80, 0}, {0, 500}, {16, 0}, {128, 128}, {8, 4}});
}

void Hit_ComboBookkeeping(Task* r, Task* v) {
    if (Ready() || SlotPlays(v, 16) || SlotPlays(v, 17))
        return;
    MekaSlot* vs = SlotOf(v);
    // Blows on an actor already defeated add to the combo if its slot has finish set; otherwise
    // they are ignored.
    if (Defeated(v) && !(vs && vs->finish))
        return;
    MekaSlot* rs = SlotOf(r);
    const BattleObject* ro = Bat_Obj(r);
    const int32_t c = ro ? ro->cmdSlot : -1;
    const bool cmdOk = c >= 0 && c < MEKA_CMD_SLOTS;
    // Hits are counted for the unguarded kinds, while the damage below is added for guarded blows
    // too.
    if (HitCtx.kind >= HIT_HIT && HitCtx.kind <= HIT_ALLY_DELAY) {
        if (HitCtx.counter)
            HitCtx.counter->hb.hits++;
        if (rs) {
            rs->comboHits++;
            if (cmdOk)
                rs->comboSlotHits[c]++;
        }
    }
    if (rs) {
        if (cmdOk)
            rs->comboSlotDamage[c] = Narrow(int64_t(rs->comboSlotDamage[c]) + HitCtx.damage);
        rs->comboDamage = Narrow(int64_t(rs->comboDamage) + HitCtx.damage);
    }
    const BattleObject* vo = Bat_Obj(v);
    if (vs && vo->params && rs) {
        // The combo damage already includes this blow. Damage 100 with comboDamage 400 gives 120;
        // a k of 50 makes it 132 and a comboScore of 5 makes it 145. After three uses 70 percent
        // of that is paid, or 101.
        int64_t e = int64_t(HitCtx.damage) + rs->comboDamage / 20;
        const int64_t k = int64_t(vs->level) * vo->params->recoverLevel + vo->params->recoverBase;
        e = e + k * e / 500;
        e = e + int64_t(rs->comboScore) * e / 50;
        const int32_t f = std::max((10 - (cmdOk ? rs->cmdUses[c] : 0)) * 10, 5);
        vs->expYield = Narrow(vs->expYield + f * e / 100);
    }
    if (GameMode == GM_PRACTICE && rs && SlotNo(r) == BattleWorld.playerSlot &&
        HitHooks.practiceShowDamage)
        HitHooks.practiceShowDamage(0, rs->comboDamage * 100 / 1000, rs->comboMoves);
}

// ---------------------------------------------------------------------------
// Reactions.

void Hit_ChooseReaction(Task* a, Task* v) {
    if (!IsActor(v))
        return;
    BattleObject* ao = Bat_Obj(a);
    BattleObject* vo = Bat_Obj(v);
    const int32_t kind = HitCtx.kind;
    vo->hb.storedKind = uint8_t(kind);
    int32_t slot;
    const bool grounded = Bat_ObjIsGrounded(v);
    // Kinds 2 to 4 take the hit slots and the others the guard slots. A defeated actor gets the
    // air reaction even on the ground, so it is thrown instead of lying still.
    if (kind >= 2 && kind <= 4) {
        if (!grounded || Defeated(v))
            slot = REACT_AIR_HIT;
        else if (Meka_IsInCmdMove(v, CMD_DOWN))
            slot = REACT_DOWN;
        else
            slot = REACT_GROUND_HIT;
    } else {
        slot = grounded ? REACT_GROUND_GUARD : REACT_AIR_GUARD;
    }
    const HitReaction* r = ao->hb.slots[slot];
    if (!r) {
        // The attack brings no reaction for this case, but a defeated actor must still leave its
        // move, so it gets a plain recoil or is blown away.
        if (Defeated(v))
            Meka_SetState(v, -999,
                          grounded && !Meka_IsInCmdMove(v, CMD_DOWN) ? CMD_RECOIL : CMD_BLOWN, 0);
        return;
    }
    // recoveryByte is the percent of a recoil that still works. Repeated moves wear it down, twice
    // as fast while the victim is frozen; the penalty is used up by this one hit.
    int32_t penalty = ao->repeatPenalty & 0xFF;
    if (vo->recoveryFlag)
        penalty *= 2;
    vo->recoveryByte = std::max(vo->recoveryByte - penalty, 0);
    ao->repeatPenalty = 0;
    const MekaSlot* sa = SlotOf(a);
    const MekaSlot* sv = SlotOf(v);
    // Cancels raise the lower limit: after two it is 50, so a recoveryByte of 60 with a penalty of
    // 20 ends at 50 and not at 40. Victims of side 2 have a limit of at least 25.
    int32_t m = (sa ? sa->cancels : 0) * 20 + 10;
    m = std::max(m, sv && sv->side == 2 ? 25 : 10);
    if (vo->recoveryByte < m)
        vo->recoveryByte = m;
    vo->hb.reaction = r;
    vo->hb.attacker = TASK_Ref(a);
    vo->hb.attackerActor = ao->owner;
    vo->hb.hitFrame = BattleWorld.frameCounter;
    // The direction is fixed now, while both stand where the blow fell. Reaction_PushAttacker uses
    // it at once, and the victim when the reaction is carried out.
    vo->hb.knockAngle = Dir_Compute(a, -998, &r->angle, 1);
    Reaction_PushAttacker(a, v);
    Bat_SetFlag(vo, FLAG_PENDING_HIT);
}

void Meka_ApplyPendingHit(Task* task) {
    const BattleObject* o = Bat_Obj(task);
    if (!o || !Bat_TestFlag(o, FLAG_PENDING_HIT))
        return;
    // The reaction waits for the victim's next step mark, but no longer than 10 frames, so a long
    // step cannot hold it back.
    if (o->stepMark != 0 || BattleWorld.frameCounter - o->hb.hitFrame >= 10)
        Hit_ApplyReaction(task);
}

int Hit_ApplyReaction(Task* v) {
    BattleObject* vo = Bat_Obj(v);
    MekaSlot* vs = SlotOf(v);
    if (!vo)
        return 1;
    // An actor in its death state, or with a speedMod of -1000 or less, takes no reaction.
    if (Meka_IsInCmdMove(v, CMD_DEATH) || (vs && vs->speedMod <= -1000))
        return 1;
    const HitReaction* r = vo->hb.reaction;
    const bool grounded = Bat_ObjIsGrounded(v);
    if (!r) {
        if (Defeated(v))
            Meka_SetState(v, -999, grounded ? CMD_RECOIL : CMD_BLOWN, 0);
        vo->flags[FLAG_PENDING_HIT] = 0;
        return 1;
    }
    const int32_t kind = vo->hb.storedKind;
    const bool hitKind = kind >= 2 && kind <= 4;
    int32_t t = r->recoil;
    // A defeated actor gets a recoil of at least 1, since the change of state below depends on it.
    if (Defeated(v) && t == 0)
        t = 1;
    bool bounceAfter = false;
    if (t >= 1) {
        if (!hitKind) {
            if (r->flags & REACT_FREEZE)
                t = t >> 2;
        } else {
            if (!Defeated(v))
                Meka_PlayVoice(v, vo->hb.bigVoice ? 1 : 0, -1);
            // The actor's own base motion is stopped, so it does not add to the knock.
            Motion_ChannelStop(v, MOTION_CH_BASE);
            Motion_ChannelOn(v, MOTION_CH_VECTOR, 0);
            const int32_t angle = vo->hb.knockAngle;
            if (!vo->recoveryFlag && (r->flags & REACT_FREEZE) && !SlotPlays(v, 16) &&
                !SlotPlays(v, 17)) {
                vo->recoveryFlag = 1;
                Meka_SetState(v, -999, CMD_FROZEN, 0);
            } else if (vo->recoveryFlag && (r->flags & REACT_FREEZE)) {
                // Already frozen: the state stays.
            } else if (grounded && angle >= 0 && angle <= 180) {
                const bool down = Meka_IsInCmdMove(v, CMD_DOWN);
                if (angle > 0 && angle < 180 && !down) {
                    Meka_SetState(v, -999, CMD_BLOWN, 0);
                    bounceAfter = true;
                } else if (down || Meka_IsInCmdMove(v, CMD_BLOWN) ||
                           Meka_IsInCmdMove(v, CMD_BLOWN_SPIN)) {
                    Meka_SetState(v, -999, CMD_DOWN, 0);
                } else {
                    Meka_SetState(v, -999, CMD_RECOIL, 0);
                }
            } else if (r->flags & REACT_SPIN) {
                if (vo->cmdSlot != CMD_BLOWN_SPIN)
                    Meka_SetState(v, -999, CMD_BLOWN_SPIN, 0);
            } else {
                Meka_SetState(v, -999, CMD_BLOWN, 0);
            }
            Cpu_ReturnToken(v);
            // The new state's move may have ended at once.
            vo = Bat_Obj(v);
            if (!vo)
                return 1;
        }
    }
    // This order is needed: angle and speed look at the state just set, gravity reads the angle of
    // the reaction channel, and the bounce needs both angle and speed.
    Reaction_SetAngle(v);
    Reaction_SetSpeed(v, r);
    Reaction_SetGravity(v, r);
    if (bounceAfter)
        Collision_Bounce(v, Motion_ChannelWantedAngle(v, MOTION_CH_REACTION),
                         Motion_ChannelSpeed(v, MOTION_CH_REACTION));
    vo->hitStop = int16_t(r->vibration * 100);
    // A recoil of 20 at a recoveryByte of 60 gives 12 frames of recovery.
    int32_t t2 = Narrow(int64_t(vo->recoveryByte) * t / 100);
    if (!vo->recoveryFlag) {
        vo->recovery = int16_t(std::clamp(t2, -32768, 32767));
    } else {
        if (HitHooks.hellDamageCut)
            HitHooks.hellDamageCut(v, &t2);
        // For a frozen actor a new hit can lengthen the recovery but not shorten it.
        if (vo->recovery < t2)
            vo->recovery = int16_t(std::clamp(t2, -32768, 32767));
    }
    // Kind 3 doubles the recovery unless the actor is frozen. Kinds 4 and 7 take 200 from the hit
    // stop and 2 from the recovery, down to 0 at the lowest. Kind 5 adds 200 to the hit stop
    // unless the move is of type 3.
    switch (kind) {
        case 3:
            if (!vo->recoveryFlag)
                vo->recovery = int16_t(std::clamp(vo->recovery * 2, -32768, 32767));
            break;
        case 4:
        case 7:
            vo->hitStop = int16_t(std::max(vo->hitStop - 200, 0));
            vo->recovery = int16_t(std::max(vo->recovery - 2, 0));
            break;
        case 5:
            if (MoveType(v) != 3) {
                if (SlotNo(v) == BattleWorld.playerSlot) {
                    SpeedApproach(2, -10, 256, 2048, 256);
                    vo->susceptibility[2] = 100;
                }
                Se_Play(228, 0);
                vo->hitStop = int16_t(std::min(vo->hitStop + 200, 32767));
            }
            break;
        default:
            break;
    }
    vo->hb.wallHit = (r->flags & REACT_WALL) ? 1 : 0;
    // The bounce setting is left alone once bounces have been counted, so a hit during them does
    // not change it.
    if (vo->hb.bounceCount == 0)
        vo->hb.bounce = (r->flags & REACT_BOUNCE) ? 1 : 0;
    Motion_ChannelOn(v, MOTION_CH_REACTION, 1);
    if (vs)
        vs->alg.drive = 1;
    // The reaction is used up; without this the next check would carry it out a second time.
    vo->flags[FLAG_PENDING_HIT] = 0;
    return 1;
}

int Reaction_SetAngle(Task* v) {
    BattleObject* vo = Bat_Obj(v);
    int32_t a = vo->hb.knockAngle;
    if (a == KNOCK_NONE)
        return 1;
    const int32_t kind = vo->hb.storedKind;
    if (kind != 0 && kind != 2 && kind != 3 && kind != 4) {
        // Guarded kinds push sideways: 300 lies in quarter 3 and becomes 0, while 200 lies in
        // quarter 2 and becomes 180.
        const int32_t q = a / 90;
        a = q == 0 || q == 3 ? 0 : 180;
    } else if (!Meka_IsInCmdMove(v, CMD_BLOWN) && !Meka_IsInCmdMove(v, CMD_BLOWN_SPIN) && a > 0 &&
               a < 180 && Bat_ObjIsGrounded(v)) {
        // An actor on the ground that is not being blown slides: 45 becomes 0, 135 becomes 180,
        // and straight 90 stays.
        a = a < 90 ? 0 : a == 90 ? 90 : 180;
    }
    Motion_ChannelSetAngle(v, MOTION_CH_REACTION, a * 256, a);
    Motion_ChannelTurn(v, MOTION_CH_REACTION);
    return 1;
}

int Reaction_SetSpeed(Task* v, const HitReaction* r) {
    BattleObject* vo = Bat_Obj(v);
    const MekaSlot* vs = SlotOf(v);
    int64_t s = r->speed;
    // Weight scales the speed from 150 percent at 0 to 50 percent at 4. A weight of 2, or an
    // object without a slot, leaves it unchanged.
    switch (vs ? vs->weight : 2) {
        case 0:
            s = s * 150 / 100;
            break;
        case 1:
            s = s * 125 / 100;
            break;
        case 3:
            s = s * 75 / 100;
            break;
        case 4:
            s = s * 50 / 100;
            break;
        default:
            break;
    }
    int64_t cur = s;
    if (Defeated(v) && vs && vs->finish) {
        const LifeBlock* life = Bat_ObjGetVitality(v);
        // The further the life of a finished actor has fallen below 0, the less new blows move it.
        // With a maximum of 200 and a life of -50 the speed is 75 percent; at -200 it is 0.
        int64_t m = life ? std::min(life->max, 250) : 250;
        if (m <= 0)
            m = 1;
        const int64_t l = life ? std::abs(int64_t(life->life)) : 0;
        cur = std::max<int64_t>(100 - l * 100 / m, 0) * s / 100;
    }
    const int32_t kind = vo->hb.storedKind;
    // Kinds 4 and 7 are pushed an eighth harder: 800 becomes 900.
    if (kind == 4 || kind == 7)
        cur = cur + (cur >> 3);
    const bool moving = kind >= 2 && kind <= 4 &&
                        (Meka_IsInCmdMove(v, CMD_BLOWN) || Meka_IsInCmdMove(v, CMD_BLOWN_SPIN)) &&
                        !(r->flags & REACT_STRAIGHT) && !vo->recoveryFlag;
    const int32_t c = Narrow(cur);
    Motion_ChannelSetSpeed(v, MOTION_CH_REACTION, c, moving ? c : 0, r->speedStepInit,
                           r->speedStepFinal, r->speedStepChange);
    Motion_ChannelSpeedStep(v, MOTION_CH_REACTION);
    return 1;
}

int Reaction_SetGravity(Task* v, const HitReaction* r) {
    const BattleObject* vo = Bat_Obj(v);
    if (MoveType(v) != 0)
        return 1;
    const int32_t angle = Motion_ChannelAngle(v, MOTION_CH_REACTION) / 256;
    // An actor on the ground that is not knocked upwards needs no gravity from the reaction.
    if (Bat_ObjIsGrounded(v) && angle >= 0 && angle <= 180)
        return 1;
    // Frozen actors and straight reactions fall without the reaction's own gravity steps, except
    // for kinds from 6 upwards, which get them in both cases.
    const bool full = (!(r->flags & REACT_STRAIGHT) && !vo->recoveryFlag) || vo->hb.storedKind >= 6;
    const int32_t cur = r->gravity;
    if (full)
        Motion_ChannelSetSpeed(v, MOTION_CH_GRAVITY, cur, -999, r->gravityStepInit,
                               r->gravityStepFinal, r->gravityStepChange);
    else
        Motion_ChannelSetSpeed(v, MOTION_CH_GRAVITY, cur, -999, 0, 0, 16);
    Motion_ChannelSpeedStep(v, MOTION_CH_GRAVITY);
    return 1;
}

// Pushes the attacker's owner by the same angle. Kinds 4 and 7 use 75 percent; a victim with flag
// 58, struck by a move of type 1, gives 100. It reads storedKind and knockAngle, so both must be
// set before the call.
void Reaction_PushAttacker(Task* a, Task* v) {
    Task* owner = Owner(a);
    const BattleObject* ao = Bat_Obj(a);
    const BattleObject* vo = Bat_Obj(v);
    const HitReaction* r = ao ? ao->hb.slots[REACT_GROUND_HIT] : nullptr;
    if (!owner || !r)
        return;
    int32_t percent;
    const int32_t kind = vo->hb.storedKind;
    if (kind == 4 || kind == 7)
        percent = 75;
    else if (Bat_TestFlag(vo, 58) && MoveType(a) == 1)
        percent = 100;
    else
        return;
    const int32_t pos = ao->move ? ao->move->position : 0;
    if (pos == 0) {
        Motion_StartKnock(owner, vo->hb.knockAngle, r, percent);
    } else if (pos == 2) {
        // A move of position 2 pushes the owner if the owner's own move has position 0.
        const BattleObject* oo = Bat_Obj(owner);
        if (oo && oo->move && oo->move->position == 0)
            Motion_StartKnock(owner, vo->hb.knockAngle, r, percent);
    }
}

// ---------------------------------------------------------------------------
// What the change conditions read of the hit block.

int32_t Hit_GetCount(Task* task, int32_t bullets) {
    // These are the totals kept by Hit_Close. An object that strikes with its parent's attack
    // counts on the parent, so its own totals do not grow.
    const BattleObject* o = Bat_Obj(task);
    if (!o)
        return 0;
    return bullets ? o->hb.bulletHitTotal : o->hb.actorHitTotal;
}

int32_t Hit_ReactionCounter(Task* task) {
    const BattleObject* o = Bat_Obj(task);
    // The value is the recovery set by Hit_ApplyReaction, and 0 for a task without a battle
    // object.
    return o ? o->recovery : 0;
}

int Hit_WallHitByte(Task* task) {
    const BattleObject* o = Bat_Obj(task);
    // Tells whether the last reaction carried out had REACT_WALL.
    return o ? o->hb.wallHit : 0;
}
