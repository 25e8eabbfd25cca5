// Hits: the attack tested against the actors (hit counts, intervals,
// facing, invulnerability, the set-3 immunity, the target rules), the
// damage of the rule book (combo correction, guards, the killing guard, the
// finishing countdown, the clash) and the hit reactions (the state by the
// knock angle, freezing, the recovery floors, the victim's path by the knock
// angle, the bounce, the gravity after a straight blow-away, the attacker's
// knock-back).
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "battle/hits.h"
#include "battle/motion.h"
#include "battle/phases.h"
#include "engine/mekaparams.h"
#include "engine/moveelem.h"
#include "engine/procdata.h"
#include "engine/sprite.h"
#include "engine/sprobj.h"
#include "platform/io/random.h"
#include "tests/battle/battle_fixture.h"
#include "tests/battle/contact_fixtures.h"

namespace {

using battle_test::Block;

class Hits : public battle_test::HitsTest {};

// ---------------------------------------------------------------------------
// Detection.

// The hit counts on characters: -998 never, -1 each frame while the
// interval is 0, 2 at most twice (flag 17 in the second frame with an
// exchange).
TEST_F(Hits, HitsOnCharacters) {
    struct Case {
        int16_t hits;
        int32_t expected;  // hits in four frames
    } cases[] = {{HITS_NEVER, 0}, {HITS_UNLIMITED, 4}, {2, 2}, {1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hits);
        Attack().hitsOnActors = c.hits;
        Task* a = Actor(0, 0, 100);
        Task* v = Actor(2, 1, 130);
        int32_t got = 0;
        for (int32_t f = 0; f < 4; ++f) {
            const int32_t before = Life(v);
            Step(a);
            got += Life(v) < before ? 1 : 0;
            if (c.hits == 2) {
                EXPECT_EQ(Bat_TestFlag(a->battle, 17) != 0, f == 1);
            }
        }
        EXPECT_EQ(got, c.expected);
        TASK_Delete(a);
        TASK_Delete(v);
    }
}

// During the interval the attacker gets flag 4 and nothing else happens;
// once the interval has run out (with the animation steps) it hits again.
TEST_F(Hits, IntervalGivesFlag4) {
    Attack().hitsOnActors = HITS_UNLIMITED;
    Attack().hitInterval = 2;
    Task* a = Actor(0, 0, 100);
    Task* v = Actor(2, 1, 130);
    Step(a);
    const int32_t afterFirst = Life(v);
    EXPECT_LT(afterFirst, 100000);
    EXPECT_EQ(a->battle->hitCooldown[1], 2);
    EXPECT_EQ(a->battle->hb.actorHits[1], 1);
    Step(a);
    EXPECT_TRUE(Bat_TestFlag(a->battle, 4));
    EXPECT_FALSE(Bat_TestFlag(a->battle, 1));
    EXPECT_EQ(Life(v), afterFirst);
    a->battle->hitCooldown[1] = 0;
    Step(a);
    EXPECT_LT(Life(v), afterFirst);
}

// Facing, invulnerability (only while the speed modifier is not
// negative), the victim's own attack of -998, the set-3 immunity, the
// blocks that pass a hit to the owner and the target bits.
TEST_F(Hits, WhoCanBeHit) {
    struct Case {
        const char* what;
        int32_t facing;
        uint8_t attackFlags;
        uint32_t victimBlockFlags;
        int32_t speedMod;
        int16_t victimHits;
        int32_t victimSide;
        uint8_t targets;
        bool hit;
    } cases[] = {
        {"in front", 0, 0x20, 0, 0, 1, 2, 1, true},
        {"facing away", 180, 0x20, 0, 0, 1, 2, 1, false},
        {"facing away, hits behind", 180, 0xA0, 0, 0, 1, 2, 1, true},
        {"facing 270 counts as right", 270, 0x20, 0, 0, 1, 2, 1, true},
        {"invulnerable", 0, 0x20, BLOCK_INVULNERABLE, 0, 1, 2, 1, false},
        {"invulnerable but slowed", 0, 0x20, BLOCK_INVULNERABLE, -1, 1, 2, 1, true},
        {"victim's attack never hits", 0, 0x20, 0, 0, HITS_NEVER, 2, 1, false},
        {"an ally without the ally bit", 0, 0x20, 0, 0, 1, 0, 1, false},
        {"an ally with the ally bit", 0, 0x20, 0, 0, 1, 0, 2, true},
        {"side 1 is not an enemy of side 0", 0, 0x20, 0, 0, 1, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Task* a = Actor(0, 0, 100);
        Task* v = Actor(c.victimSide, 1, 130);
        Attack().flags = c.attackFlags;
        Attack().targets = c.targets;
        a->battle->facing = c.facing;
        AttackData own;
        Attack_Init(&own);
        own.hitsOnActors = c.victimHits;
        v->battle->hb.attack = &own;
        WazaBlock* kept = v->battle->block;
        WazaBlock vb = *kept;
        vb.flags = c.victimBlockFlags;
        v->battle->block = &vb;
        v->battle->slot->speedMod = c.speedMod;
        Step(a);
        EXPECT_EQ(Life(v) < 100000, c.hit);
        EXPECT_EQ(Bat_TestFlag(a->battle, 0) != 0, c.hit);
        v->battle->block = kept;
        v->battle->hb.attack = nullptr;
        TASK_Delete(a);
        TASK_Delete(v);
    }
}

// A bullet is hit on its own attack rectangles, only while its attack
// allows hits on bullets; a block with the damage-to-parent flag passes
// the hit on its body to its owner actor.
TEST_F(Hits, BulletsAndTheirOwners) {
    struct Case {
        const char* what;
        uint32_t blockFlags;
        bool bulletAttack;
        bool bulletHit, ownerHit;
    } cases[] = {
        {"a bullet without an attack", 0, false, false, false},
        {"a bullet with an attack", 0, true, true, false},
        {"damage to the owner", BLOCK_DAMAGE_TO_PARENT, false, false, true},
    };
    const int32_t shot = AddMove(kSet, {Block(0)});
    WazaRecord* w = &DbRoot.bodies[kSet].moves[shot];
    ASSERT_EQ(Attack_Add(&w->attacks, &w->attackCount, 0), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w = &DbRoot.bodies[kSet].moves[shot];
        w->blocks[0].flags = c.blockFlags;
        w->blocks[0].attack = c.bulletAttack ? 0 : -1;
        Task* a = Actor(0, 0, 100);
        Task* owner = Actor(2, 1, 400);
        Task* b = Bat_ObjCreate(TASK_TAMA);
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(Bat_ObjPlace(b, owner, kSet, shot, 0, 90, 400, 0), 1);
        ASSERT_EQ(TASK_Resolve(b->battle->owner), owner);
        Step(a);
        EXPECT_EQ(Bat_TestFlag(a->battle, 3) != 0, c.bulletHit);
        EXPECT_EQ(Bat_TestFlag(b->battle, 19) != 0, c.bulletHit);
        EXPECT_EQ(Life(owner) < 100000, c.ownerHit);
        EXPECT_EQ(Bat_TestFlag(a->battle, 2) != 0, c.ownerHit);
        TASK_Delete(b);
        TASK_Delete(a);
        TASK_Delete(owner);
    }
}

// An object playing a move of set 3 is never a victim.
TEST_F(Hits, SetThreeIsNeverAVictim) {
    MakeActorSet(3);
    DbRoot.bodies[3].params->slotMove[CMD_STAND] = 0;
    Task* a = Actor(0, 0, 100);
    Task* v = MEKA_Set(2, 1, 3, 1, 0, 130, 400, 0, 256, 0, 1000, 0, 0);
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->battle->set, 3);
    Step(a);
    EXPECT_EQ(v->battle->life[0].life, v->battle->life[0].max);
    EXPECT_FALSE(Bat_TestFlag(a->battle, 0));
}

// ---------------------------------------------------------------------------
// Damage.

// An enemy's multi-hit move of power 100, minimum 10 and combo correction
// 10 on a victim without guts: each hit takes 5 less, 10 from the 19th on.
TEST_F(Hits, ComboCorrectionLowersEachHit) {
    Attack().hitsOnActors = HITS_UNLIMITED;
    Task* a = Actor(2, 0, 100);
    Task* v = Actor(0, 1, 130);
    Attack().targets = ATK_TARGET_ENEMY;
    for (int32_t n = 1; n <= 22; ++n) {
        SCOPED_TRACE(n);
        const int32_t before = Life(v);
        v->battle->slot->gauges.blue = 8192;  // a whole blue unit: kind 2
        Step(a);
        EXPECT_EQ(HitCtx.kind, HIT_HIT);
        EXPECT_EQ(before - Life(v), n < 19 ? 100 - 5 * (n - 1) : 10);
    }
    // A new combo of the attacker and the victim standing up again: the
    // whole power once more.
    Meka_ResetCombo(a);
    EXPECT_EQ(Meka_SetState(v, -999, CMD_RECOIL, 0), 1);
    EXPECT_EQ(Meka_Stand(v, 0), 1);
    const int32_t before = Life(v);
    Step(a);
    EXPECT_EQ(before - Life(v), 100);
}

// The damage of the guard kinds by the attacking move's action level and
// the victim's blue gauge.
TEST_F(Hits, GuardDamage) {
    struct Case {
        const char* what;
        uint8_t kind;
        int8_t level;
        int32_t blue;
        int32_t damage;
    } cases[] = {
        {"guard, level 1, blue gauge", HIT_GUARD, 1, 4096, 0},
        {"guard, level 1, no blue gauge", HIT_GUARD, 1, 0, 50},
        {"guard, level 2, blue gauge", HIT_GUARD, 2, 4096, 12},
        {"guard in a reaction, level 2", HIT_GUARD_HURT, 2, 4096, 0},
        {"guard in a reaction, level 3", HIT_GUARD_HURT, 3, 4096, 6},
        {"perfect guard", HIT_PERFECT, 3, 4096, 0},
        {"hit", HIT_HIT, 1, 4096, 100},
    };
    Task* a = Actor(2, 0, 100);
    Task* v = Actor(0, 1, 130);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        a->battle->move->actionLevel = c.level;
        v->battle->slot->gauges.blue = c.blue;
        a->battle->hitCount = 0;
        v->battle->hb.comboCorrVictim = 0;
        ASSERT_EQ(Hit_Prepare(a), 1);
        HitCtx.kind = c.kind;
        EXPECT_EQ(Hit_CalcDamage(a, v), c.damage);
    }
}

// The player's guards with C pressed lately: in a normal action at no
// cost; while its recovery countdown runs a quarter unit, giving 8 while the
// C-press counter is 0 and 7 after; in its own strike only with 2 blue
// units, which it pays. An unguardable attack always hits.
TEST_F(Hits, PlayerGuardKinds) {
    struct Case {
        const char* what;
        uint8_t moveType;
        int16_t recovery;
        int32_t pressCount;
        int32_t blue;
        uint8_t attackFlags;
        int32_t kind;
        int32_t blueAfter;
    } cases[] = {
        {"normal action, recovered", 0, 0, 0, 0, 0x20, HIT_PERFECT, 0},
        {"recovering, counter 0", 0, 5, 0, 4096, 0x20, HIT_PERFECT, 3072},
        {"recovering, counter 1", 0, 5, 1, 4096, 0x20, HIT_GUARD_HURT, 3072},
        {"recovering, no quarter unit", 0, 5, 0, 1000, 0x20, HIT_NO_BLUE, 1000},
        {"own strike, two units", 1, 0, 0, 8192, 0x20, HIT_PERFECT, 0},
        {"own strike, one unit", 1, 0, 0, 4096, 0x20, HIT_HIT, 4096},
        {"unguardable", 0, 0, 0, 4096, 0x21, HIT_HIT, 4096},
    };
    Task* a = Actor(2, 0, 100);
    Task* v = Actor(0, 1, 130);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MekaSlot* s = v->battle->slot;
        s->cPress = 1;
        s->cPressCount = c.pressCount;
        s->gauges.blue = c.blue;
        v->battle->move->type = c.moveType;
        v->battle->recovery = c.recovery;
        Attack().flags = c.attackFlags;
        ASSERT_EQ(Hit_Prepare(a), 1);
        EXPECT_EQ(Hit_GetResultKind(a, v), c.kind);
        EXPECT_EQ(s->gauges.blue, c.blueAfter);
    }
    v->battle->move->type = 0;
}

// A guard costs the victim blue gauge by the difficulty setting (2, 4/3
// or 4 times the attacker's gain of 5 x power) and gives the attacker red
// gauge; a perfect guard puts the victim into command slot 26, uses up its
// C press and gives it 16 x power x 110 % (the command slot not used yet)
// of red and blue gauge.
int32_t gDifficulty = 0;
TEST_F(Hits, GuardAndPerfectGuardGauges) {
    Bat_GetDifficulty = [] { return gDifficulty; };
    struct Case {
        int32_t difficulty;
        int32_t cost;
    } cases[] = {{0, 1000}, {1, 666}, {2, 2000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.difficulty);
        gDifficulty = c.difficulty;
        Task* a = Actor(0, 0, 100);
        Task* v = Actor(2, 1, 130, 1);
        WazaBlock* kept = v->battle->block;
        WazaBlock guard = *kept;
        guard.flags = BLOCK_GUARD_POINT;
        v->battle->block = &guard;
        Step(a);
        EXPECT_EQ(HitCtx.kind, HIT_GUARD);
        EXPECT_EQ(v->battle->slot->gauges.blue, 8192 - c.cost);
        EXPECT_EQ(v->battle->slot->blueRate, -180);
        EXPECT_EQ(a->battle->slot->gauges.red, 500);
        EXPECT_TRUE(Bat_TestFlag(a->battle, 8));
        EXPECT_TRUE(Bat_TestFlag(v->battle, 26));
        v->battle->block = kept;
        TASK_Delete(a);
        TASK_Delete(v);
    }

    Task* a = Actor(2, 0, 100);
    Task* v = Actor(0, 1, 130);
    v->battle->slot->cPress = 1;
    v->battle->slot->gauges.blue = 0;
    Step(a);
    EXPECT_EQ(HitCtx.kind, HIT_PERFECT);
    EXPECT_EQ(v->battle->slot->cmdSlot, CMD_JUST_GUARD);
    EXPECT_EQ(v->battle->slot->cPress, 2);
    EXPECT_EQ(v->battle->slot->gauges.red, 1760);
    EXPECT_EQ(v->battle->slot->gauges.blue, 1760);
    EXPECT_EQ(Life(v), 100000);
    EXPECT_FALSE(Bat_TestFlag(v->battle, FLAG_PENDING_HIT));
    EXPECT_TRUE(Bat_TestFlag(a->battle, 5));
    EXPECT_TRUE(Bat_TestFlag(v->battle, 23));
}

// A guard that would take the victim's last life turns into a hit.
TEST_F(Hits, TheKillingGuardIsAHit) {
    Task* a = Actor(0, 0, 100);
    Task* v = Actor(2, 1, 130, 1);
    a->battle->move->actionLevel = 2;
    WazaBlock* kept = v->battle->block;
    WazaBlock guard = *kept;
    guard.flags = BLOCK_GUARD_POINT;
    v->battle->block = &guard;
    v->battle->life[0] = {1, {}, 5, 100, 0, 0};
    ASSERT_EQ(Hit_Prepare(a), 1);
    EXPECT_EQ(Hit_GetResultKind(a, v), HIT_GUARD);
    Step(a);
    EXPECT_EQ(HitCtx.kind, HIT_HIT);
    EXPECT_EQ(Life(v), 0);
    EXPECT_TRUE(v->battle->state & OBJ_DEFEATED);
    EXPECT_TRUE(Bat_TestFlag(a->battle, 11));
    EXPECT_TRUE(Bat_TestFlag(v->battle, 29));
    EXPECT_TRUE(Bat_TestFlag(v->battle, 20));
    EXPECT_EQ(a->battle->killsWithMove, 1);
    v->battle->block = kept;
}

// A defeated enemy with the finish flag: the timed explosion sets its
// finishing countdown; an overkill of twice the maximum life sets 1.
TEST_F(Hits, FinishingCountdown) {
    Task* a = Actor(0, 0, 100);
    Task* v = MEKA_Set(2, 1, kSet, 1, 0, 130, 400, 0, 256, 0, 1000, 1, 0);
    ASSERT_NE(v, nullptr);
    v->battle->state |= OBJ_DEFEATED;
    v->battle->life[0] = {1, {}, 0, 100, 0, 0};
    Attack().timedExplosion = 60;
    ASSERT_EQ(Hit_Prepare(a), 1);
    HitCtx.damage = 50;
    EXPECT_EQ(Hit_ApplyDamage(a, v), 2);
    EXPECT_EQ(MekaSlots[1].finishing, 60);
    EXPECT_TRUE(Bat_TestFlag(a->battle, 13));
    EXPECT_TRUE(Bat_TestFlag(v->battle, 31));
    HitCtx.damage = 150;
    EXPECT_EQ(Hit_ApplyDamage(a, v), 2);
    EXPECT_EQ(Life(v), -200);
    EXPECT_EQ(MekaSlots[1].finishing, 1);
    // Without the finish flag nothing is counted down.
    MekaSlots[1].finish = 0;
    MekaSlots[1].finishing = 0;
    EXPECT_EQ(Hit_StartFinishCountdown(v, 60), 0);
    EXPECT_EQ(MekaSlots[1].finishing, 0);
}

// Two actors whose attacks meet short of each other's body: one spark, the
// flags 14 and 15 on both, and each gains twice the power of each attack
// as red gauge.
TEST_F(Hits, Clash) {
    Task* a = Actor(0, 0, 100);
    Task* v = Actor(2, 1, 180);
    SprObj_Get(TASK_MainSprite(v))->frame = 1;
    v->battle->facing = 180;
    const uint16_t effects = TaskCounts[TASK_EFFECT];
    Step(a);
    EXPECT_EQ(HitCtx.kind, HIT_CLASH);
    EXPECT_EQ(v->battle->hb.clashLatch[0], 1);
    EXPECT_EQ(TaskCounts[TASK_EFFECT], effects + 1);
    Step(v);
    EXPECT_EQ(HitCtx.kind, HIT_CLASH);
    EXPECT_EQ(v->battle->hb.clashLatch[0], 0);
    EXPECT_EQ(TaskCounts[TASK_EFFECT], effects + 1);
    for (Task* t : {a, v}) {
        EXPECT_TRUE(Bat_TestFlag(t->battle, 14));
        EXPECT_TRUE(Bat_TestFlag(t->battle, 15));
        EXPECT_EQ(t->battle->slot->gauges.red, 400);
    }
    EXPECT_EQ(Life(a), 100000);
    EXPECT_EQ(Life(v), 100000);
}

// ---------------------------------------------------------------------------
// Reactions.

class Reactions : public Hits {
protected:
    void SetUp() override {
        Hits::SetUp();
        Reaction_Init(&react);
        react.recoil = 30;
        a = Actor(0, 0, 100);
        v = Actor(2, 1, 130);
    }
    // The victim's pending reaction as a hit of kind at angle.
    void Pending(uint8_t kind, int32_t angle) {
        BattleObject* o = v->battle;
        o->hb.reaction = &react;
        o->hb.storedKind = kind;
        o->hb.knockAngle = angle;
        Bat_SetFlag(o, FLAG_PENDING_HIT);
    }
    HitReaction react;
    Task* a = nullptr;
    Task* v = nullptr;
};

// The state of a grounded victim by the knock angle.
TEST_F(Reactions, KnockAngle) {
    struct Case {
        int32_t angle;
        uint32_t flags;
        int32_t from;
        int32_t slot;
    } cases[] = {
        {45, 0, CMD_STAND, CMD_BLOWN},
        {0, 0, CMD_STAND, CMD_RECOIL},
        {180, 0, CMD_STAND, CMD_RECOIL},
        {270, 0, CMD_STAND, CMD_BLOWN},
        {270, REACT_SPIN, CMD_STAND, CMD_BLOWN_SPIN},
        {0, 0, CMD_DOWN, CMD_DOWN},
        {45, 0, CMD_DOWN, CMD_DOWN},
        {90, 0, CMD_BLOWN, CMD_BLOWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << " from " << c.from);
        ASSERT_EQ(Meka_SetState(v, -999, c.from, 0), 1);
        react.flags = c.flags;
        Pending(HIT_HIT, c.angle);
        EXPECT_EQ(Hit_ApplyReaction(v), 1);
        EXPECT_EQ(v->battle->slot->cmdSlot, c.slot);
        EXPECT_FALSE(Bat_TestFlag(v->battle, FLAG_PENDING_HIT));
        EXPECT_EQ(v->battle->recovery, 30);
    }
}

// A freezing hit enters command slot 20 once; a second one only lengthens
// the countdown when it is longer. A freezing guard gives a quarter of the
// recoil time and no change of state.
TEST_F(Reactions, FreezeTwice) {
    react.flags = REACT_FREEZE;
    Pending(HIT_HIT, 0);
    Hit_ApplyReaction(v);
    EXPECT_EQ(v->battle->slot->cmdSlot, CMD_FROZEN);
    EXPECT_EQ(v->battle->recoveryFlag, 1);
    EXPECT_EQ(v->battle->recovery, 30);
    // Still frozen: the move is not entered again (its steps go on).
    v->battle->stepsInMove = 7;
    react.recoil = 10;
    Pending(HIT_HIT, 0);
    Hit_ApplyReaction(v);
    EXPECT_EQ(v->battle->slot->cmdSlot, CMD_FROZEN);
    EXPECT_EQ(v->battle->stepsInMove, 7);
    EXPECT_EQ(v->battle->recovery, 30);
    react.recoil = 50;
    Pending(HIT_HIT, 0);
    Hit_ApplyReaction(v);
    EXPECT_EQ(v->battle->recovery, 50);

    Task* g = Actor(2, 2, 150);
    g->battle->hb.reaction = &react;
    g->battle->hb.storedKind = HIT_GUARD;
    g->battle->hb.knockAngle = 0;
    react.recoil = 40;
    Hit_ApplyReaction(g);
    EXPECT_EQ(g->battle->slot->cmdSlot, CMD_STAND);
    EXPECT_EQ(g->battle->recovery, 10);
}

// A kind-3 hit doubles the countdown; the recovery byte scales it.
TEST_F(Reactions, CountdownByKindAndRecoveryByte) {
    struct Case {
        uint8_t kind;
        int32_t recoveryByte;
        int32_t countdown;
    } cases[] = {{HIT_HIT, 100, 30}, {HIT_NO_BLUE, 100, 60}, {HIT_HIT, 50, 15}, {4, 100, 28}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        v->battle->recoveryByte = c.recoveryByte;
        Pending(c.kind, 0);
        Hit_ApplyReaction(v);
        EXPECT_EQ(v->battle->recovery, c.countdown);
    }
}

// The repetition penalty lowers the victim's recovery byte down to a floor
// of 25 for an enemy and 10 otherwise, raised by 20 per attacker's cancel
// (past what a byte holds).
TEST_F(Reactions, PenaltyFloors) {
    struct Case {
        int32_t side;
        int32_t penalty;
        int32_t cancels;
        int32_t frozen;
        int32_t expected;
    } cases[] = {
        {2, 90, 0, 0, 25}, {1, 90, 0, 0, 10}, {2, 30, 0, 0, 70},
        {2, 30, 0, 1, 40}, {2, 0, 2, 0, 100}, {2, 0, 6, 0, 130},
    };
    a->battle->hb.slots[REACT_GROUND_HIT] = &react;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.side << " " << c.penalty << " " << c.cancels);
        Task* t = Actor(c.side, 3, 130);
        t->battle->recoveryByte = 100;
        t->battle->recoveryFlag = uint8_t(c.frozen);
        a->battle->repeatPenalty = c.penalty;
        a->battle->slot->cancels = c.cancels;
        ASSERT_EQ(Hit_Prepare(a), 1);
        HitCtx.kind = HIT_HIT;
        Hit_ChooseReaction(a, t);
        EXPECT_EQ(t->battle->recoveryByte, c.expected);
        EXPECT_EQ(a->battle->repeatPenalty, 0);
        EXPECT_EQ(t->battle->hb.reaction, &react);
        EXPECT_TRUE(Bat_TestFlag(t->battle, FLAG_PENDING_HIT));
        TASK_Delete(t);
    }
}

// The pending reaction waits for the victim's next step or 10 frames.
TEST_F(Reactions, PendingUntilAStepOrTenFrames) {
    BattleWorld.frameCounter = 100;
    Pending(HIT_HIT, 0);
    v->battle->hb.hitFrame = 100;
    v->battle->stepMark = 0;
    BattleWorld.frameCounter = 109;
    Meka_ApplyPendingHit(v);
    EXPECT_TRUE(Bat_TestFlag(v->battle, FLAG_PENDING_HIT));
    BattleWorld.frameCounter = 110;
    Meka_ApplyPendingHit(v);
    EXPECT_FALSE(Bat_TestFlag(v->battle, FLAG_PENDING_HIT));
    EXPECT_EQ(v->battle->slot->cmdSlot, CMD_RECOIL);
}

// ---------------------------------------------------------------------------
// Reaction motion: the victim carried by its reaction, base and gravity
// channels frame by frame, landing on the ground line.

class Knocks : public Reactions {
protected:
    void SetUp() override {
        Reactions::SetUp();
        // Only the victim plays: the attacker would strike it again.
        TASK_Delete(a);
        a = nullptr;
        GrpBody* body = &DbRoot.bodies[kSet];
        for (int32_t m = 0; m < body->moveCount; ++m) {
            WazaRecord* w = &body->moves[m];
            ASSERT_EQ(Collision_Add(&w->contacts, &w->contactCount, 0), 1);
            w->contacts[0].types[14].handling = 2;
            for (int32_t k = 0; k < w->blockCount; ++k)
                w->blocks[k].contact = 0;
        }
    }
    struct Pos {
        int32_t x, y;
    };
    // The victim's position after each of frames battle frames.
    std::vector<Pos> Run(int32_t frames) {
        std::vector<Pos> out;
        for (int32_t k = 0; k < frames; ++k) {
            Bat_UpdateObjects();
            out.push_back({v->position->now.x, v->position->now.y});
        }
        return out;
    }
};

// A victim knocked at 0 recoils along the ground, slowing by its speed step
// to a stop 68 pixels on; at 45 it is blown away and bounces off the
// ground (the angle mirrored, a quarter of the speed but at least 1024) and
// lands; at 270 it is blown straight up at a steady 2048 while gravity
// grows by 128 a step, and comes back to the ground line.
TEST_F(Knocks, TheKnockAngleMovesTheVictim) {
    struct Case {
        int32_t angle;
        int32_t slot;
        std::vector<std::pair<int32_t, Pos>> after;  // frame, position
    };
    const Case cases[] = {
        {0,
         CMD_RECOIL,
         {{1, {300, 400}},
          {2, {308, 400}},
          {3, {315, 400}},
          {4, {322, 400}},
          {6, {335, 400}},
          {17, {368, 400}},
          {40, {368, 400}}}},
        {45,
         CMD_BLOWN,
         {{1, {300, 400}}, {2, {302, 397}}, {3, {305, 394}}, {27, {373, 400}}, {40, {373, 400}}}},
        {270,
         CMD_BLOWN,
         {{1, {300, 400}},
          {2, {300, 392}},
          {3, {300, 384}},
          {4, {300, 376}},
          {5, {300, 369}},
          {18, {300, 324}},
          {36, {300, 400}},
          {40, {300, 400}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        v = Actor(2, 2, 300);
        ASSERT_NE(v, nullptr);
        Pending(HIT_HIT, c.angle);
        ASSERT_EQ(Hit_ApplyReaction(v), 1);
        EXPECT_EQ(v->battle->slot->cmdSlot, c.slot);
        EXPECT_TRUE(Motion_ReactionActive(v));
        const std::vector<Pos> path = Run(40);
        for (const auto& [frame, p] : c.after) {
            SCOPED_TRACE(frame);
            EXPECT_EQ(path[frame - 1].x, p.x);
            EXPECT_EQ(path[frame - 1].y, p.y);
        }
        // Never below the ground line, and the reaction is over.
        for (const Pos& p : path)
            EXPECT_LE(p.y, 400);
        EXPECT_FALSE(Motion_ReactionActive(v));
        EXPECT_EQ(v->battle->hb.bounceCount, c.angle == 45 ? 1 : 0);
        TASK_Delete(v);
    }
}

// A reaction with the bounce flag makes the first landing bounce: up again
// at a quarter of the landing speed (at least 1024); the second landing
// stays on the ground. Standing up clears the count for the next knock.
TEST_F(Knocks, TheBounceFlagBouncesTheFirstLandingOnly) {
    react.flags = REACT_BOUNCE;
    v = Actor(2, 2, 300);
    ASSERT_NE(v, nullptr);
    Pending(HIT_HIT, 270);
    Hit_ApplyReaction(v);
    EXPECT_EQ(v->battle->hb.bounce, 1);
    EXPECT_EQ(Hit_BounceByte(v), 1);
    const std::vector<Pos> path = Run(80);
    std::vector<int32_t> landings;
    for (size_t k = 1; k < path.size(); ++k) {
        EXPECT_LE(path[k].y, 400);
        if (path[k].y == 400 && path[k - 1].y < 400)
            landings.push_back(int32_t(k));
    }
    ASSERT_EQ(landings.size(), 2u);
    EXPECT_EQ(landings[0], 35);  // the frame of the first landing (0-based)
    int32_t apex = 400;
    for (int32_t k = landings[0]; k < landings[1]; ++k)
        apex = std::min(apex, path[k].y);
    EXPECT_EQ(apex, 362);  // 1024 up, gravity growing by 64: 4, 4, 3.75 ... 0.25
    EXPECT_EQ(path.back().y, 400);
    EXPECT_EQ(v->battle->hb.bounce, 0);
    EXPECT_EQ(v->battle->hb.bounceCount, 1);
    EXPECT_EQ(Hit_BounceByte(v), 0);
    params->slotMove[16] = AddMove(kSet, {Block(0)});
    ASSERT_EQ(Meka_SetState(v, -999, 16, 0), 1);
    EXPECT_EQ(v->battle->hb.bounceCount, 0);
}

// A straight blow-away holds gravity still while its reaction channel
// slows to 0; then gravity takes the reaction's gravity steps over.
TEST_F(Knocks, GravityTakesOverWhenAStraightBlowAwayEnds) {
    react.flags = REACT_STRAIGHT;
    react.gravityStepInit = 64;
    react.gravityStepFinal = 96;
    react.gravityStepChange = 8;
    v = Actor(2, 2, 300);
    ASSERT_NE(v, nullptr);
    Pending(HIT_HIT, 270);
    Hit_ApplyReaction(v);
    const MotionSpeed& g = v->battle->mot.ch[CH_GRAVITY].speed;
    EXPECT_EQ(g.accel, 0);
    std::vector<Pos> path;
    for (int32_t k = 0; k < 16; ++k) {
        Bat_UpdateObjects();
        path.push_back({v->position->now.x, v->position->now.y});
        EXPECT_TRUE(Motion_ReactionActive(v)) << k;
        EXPECT_EQ(g.current, 0) << k;
        EXPECT_EQ(g.accel, 0) << k;
    }
    // 8, 7.5, ... 0.5 pixels up: 68 pixels.
    EXPECT_EQ(path[1].y, 392);
    EXPECT_EQ(path[15].y, 332);
    Bat_UpdateObjects();
    EXPECT_EQ(v->position->now.y, 332);
    EXPECT_FALSE(Motion_ReactionActive(v));
    EXPECT_EQ(g.accel, 64);
    EXPECT_EQ(g.maxAccel, 96);
    EXPECT_EQ(g.accelChange, 8);
    // Then it falls back to the ground line.
    for (int32_t k = 0; k < 60; ++k)
        Bat_UpdateObjects();
    EXPECT_EQ(v->position->now.y, 400);
}

// The knock-back of an attacker's actor points away from the victim's
// knock (180 for the right half, 0 for the left, nothing straight up or
// down or without an angle), at the reaction's speed start by the percent
// unless it already runs faster, slowing to a stop.
TEST_F(Knocks, TheKnockBackPushesTheAttackerAway) {
    struct Case {
        int32_t angle, percent, before;
        int32_t active, dir, speed;
        int32_t x17;  // the actor's x after 17 frames
    } cases[] = {
        {0, 100, 0, 1, 180, 2048, 232},     {135, 100, 0, 1, 0, 2048, 368},
        {300, 75, 0, 1, 180, 1536, 0},      {45, 100, 4096, 1, 180, 4096, 0},
        {90, 100, 0, 0, 0, 0, 300},         {270, 100, 0, 0, 0, 0, 300},
        {KNOCK_NONE, 100, 0, 0, 0, 0, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        Task* t = Actor(0, 2, 300);
        ASSERT_NE(t, nullptr);
        MotionChannel& k = t->battle->mot.ch[CH_KNOCK];
        k.speed.current = c.before;
        Motion_StartKnock(t, c.angle, &react, c.percent);
        EXPECT_EQ(k.active, c.active);
        if (c.active) {
            EXPECT_EQ(k.angle.current, c.dir * 256);
            EXPECT_EQ(k.speed.current, c.speed);
            EXPECT_EQ(k.speed.wanted, 0);
        }
        if (c.x17 != 0) {
            for (int32_t f = 0; f < 17; ++f)
                Bat_UpdateObjects();
            EXPECT_EQ(t->position->now.x, c.x17);
            EXPECT_EQ(t->position->now.y, 400);
            EXPECT_EQ(k.active, 0);
        }
        TASK_Delete(t);
    }
}

// An attacker striking a victim pressed against the map's side edge is
// pushed back with its own ground-hit reaction.
TEST_F(Knocks, AStrikeIntoTheMapEdgePushesTheAttackerBack) {
    a = Actor(0, 0, 100);
    ASSERT_NE(a, nullptr);
    a->battle->hb.slots[REACT_GROUND_HIT] = &react;
    react.angle.source = 0;  // a fixed knock angle of 0: the victim goes right
    react.angle.offset = 0;
    WazaRecord* w = &DbRoot.bodies[kSet].moves[0];
    w->type = 1;  // a strike
    for (int32_t edge : {0, 1}) {
        SCOPED_TRACE(edge);
        a->battle->mot.ch[CH_KNOCK] = MotionChannel();
        v->battle->flags[58] = uint8_t(edge);
        ASSERT_EQ(Hit_Prepare(a), 1);
        HitCtx.kind = HIT_HIT;
        Hit_ChooseReaction(a, v);
        EXPECT_EQ(v->battle->hb.knockAngle, 0);
        EXPECT_EQ(a->battle->mot.ch[CH_KNOCK].active, edge);
        if (edge) {
            EXPECT_EQ(a->battle->mot.ch[CH_KNOCK].angle.current, 180 * 256);
        }
    }
}

}  // namespace
