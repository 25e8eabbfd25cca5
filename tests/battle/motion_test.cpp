// Motion channels: the vector's step destination at frame speeds, turning
// the short way through 0, the vector sum (each channel at this step's
// angle), gravity on the ground and in the air, and the take-over rule of
// a cancel.
#include <gtest/gtest.h>

#include <climits>

#include "battle/motion.h"
#include "battle/phases.h"
#include "tests/battle/battle_fixture.h"

namespace {

using battle_test::BattleTest;
using battle_test::Block;

class Motion : public BattleTest {
protected:
    // Set 1, move 0: one block whose motion is element `select` of `count`
    // elements, each a vector of angle 0 and speed 256; the block's speed
    // range rate to rate.
    Task* VectorObject(int32_t select, int32_t count, int32_t rate, int32_t percent,
                       int32_t y = 400) {
        const int32_t m = AddMove(1, {Block(0)}, 1);
        WazaRecord* w = &DbRoot.bodies[1].moves[m];
        for (int32_t k = 0; k < count; ++k) {
            EXPECT_EQ(Motion_Add(&w->motions, &w->motionCount, k), 1);
            MotionElement& e = w->motions[k];
            e.speed.speedMin = e.speed.speedMax = 256;
            e.speed.wantedMin = e.speed.wantedMax = 256;
            e.frameSpeed = percent;
        }
        w->blocks[0].motion = select;
        w->blocks[0].rateFrom = w->blocks[0].rateTo = rate;
        return Placed(TASK_TAMA, 1, m, 100, y);
    }
};

TEST_F(Motion, TheVectorMovesTheStepDestinationByItsSpeedTimesTheFrameSpeed) {
    struct Case {
        int32_t element, rate, percent;
        int32_t dx16;  // destination - position, 16.16
    };
    const Case cases[] = {
        {0, 100, 100, 65536},  // one pixel right per step
        {0, 50, 100, 32768},   // frame speed 50: half a pixel
        {0, 100, 50, 32768},   // the element's percent halves it too
        {0, 200, 50, 65536},
        {5, 50, 50, 65536},  // elements 5 and 6 run at 100 whatever the block asks
        {6, 10, 100, 65536},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "element " << c.element << " rate " << c.rate);
        Task* t = VectorObject(c.element, 7, c.rate, c.percent);
        ASSERT_NE(t, nullptr);
        Motion_AfterStep(t);
        EXPECT_EQ(t->battle->mot.destX - t->position->x16, c.dx16);
        EXPECT_EQ(t->battle->mot.destY, t->position->y16);
        TASK_Delete(t);
    }
}

// The sum takes each channel's angle of this step: a vector turned from 0
// to 90 degrees between two steps moves the destination down at once.
TEST_F(Motion, TheSumUsesTheAngleOfThisStep) {
    Task* t = VectorObject(0, 1, 100, 100);
    ASSERT_NE(t, nullptr);
    MotionState& m = t->battle->mot;
    Motion_AfterStep(t);
    EXPECT_EQ(m.direction, 0);
    MotionAngle& v = m.ch[CH_VECTOR].angle;
    v.wanted = 90;
    v.current = v.target = 90 * 256;
    Motion_AfterStep(t);
    EXPECT_EQ(m.direction, 90);
    EXPECT_EQ(m.destX, t->position->x16);
    EXPECT_EQ(m.destY - t->position->y16, 65536);
}

TEST_F(Motion, ATurnTakesTheShortWayThroughZeroAndStopsAtTheWantedAngle) {
    struct Case {
        int32_t from, to, speed;
        std::vector<int32_t> steps;  // the whole-degree angle after each step
    };
    const Case cases[] = {
        {350, 10, 15, {5, 10, 10}},
        {10, 350, 15, {355, 350, 350}},
        {0, 90, 40, {40, 80, 90}},
        {90, 90, 15, {90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        Task* t = VectorObject(0, 1, 100, 100);
        ASSERT_NE(t, nullptr);
        BattleObject* o = t->battle;
        MotionAngle& a = o->mot.ch[CH_VECTOR].angle;
        a.current = a.target = c.from * 256;
        a.wanted = c.to;
        a.turnSpeed = a.wantedTurn = c.speed;
        for (int32_t expected : c.steps) {
            Motion_AfterStep(t);
            o->framesToStep = 1;
            Motion_Tick(t);
            EXPECT_EQ(a.current, expected * 256);
            EXPECT_GE(a.current, 0);
            EXPECT_LT(a.current, FULL_TURN_256);
        }
        TASK_Delete(t);
    }
}

TEST_F(Motion, AStepIsSharedEquallyOverTheFramesToTheNextStep) {
    Task* t = VectorObject(0, 1, 100, 100);
    ASSERT_NE(t, nullptr);
    MotionAngle& a = t->battle->mot.ch[CH_VECTOR].angle;
    a.current = 0;
    a.target = 40 * 256;
    for (int32_t frames : {4, 3, 2, 1}) {
        t->battle->framesToStep = frames;
        Motion_Tick(t);
    }
    EXPECT_EQ(a.current, 40 * 256);
    EXPECT_EQ(a.target, 40 * 256);
}

TEST_F(Motion, TheSumOfTwoVectors) {
    struct Case {
        int32_t s1, a1, s2, a2, s, a;
    };
    const Case cases[] = {
        {256, 0, 256, 180, 1, 0},  // opposite and equal: speed 1, never 0
        {256, 0, 0, 90, 256, 0},   // one of them zero: the other one
        {0, 0, 256, 90, 256, 90},
        {0, 30, 0, 90, 0, 30},  // both zero: speed 0 and the first angle
        {256, 0, 256, 90, 363, 45},
        {512, 90, 256, 270, 256, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.s1 << "@" << c.a1 << " + " << c.s2 << "@" << c.a2);
        int32_t s = -1, a = -1;
        Motion_AddVectors(c.s1, c.a1, c.s2, c.a2, &s, &a);
        EXPECT_EQ(s, c.s);
        EXPECT_EQ(a, c.a);
    }
}

// The vector sum adds each channel at the angle it has at this step (a
// channel turned since the last step does not go the old way).
TEST_F(Motion, TheSumTakesEachChannelAtItsAngleOfThisStep) {
    for (int32_t k : {CH_VECTOR, CH_REACTION, CH_KNOCK, CH_BOUNCE}) {
        SCOPED_TRACE(k);
        Task* t = VectorObject(0, 1, 100, 100);
        ASSERT_NE(t, nullptr);
        MotionState& m = t->battle->mot;
        m.ch[CH_VECTOR].active = 0;
        MotionChannel& c = m.ch[k];
        c.active = 1;
        c.lastAngle = 0;
        c.angle.current = c.angle.target = 90 * 256;
        c.angle.wanted = 90;
        c.speed.current = c.speed.target = c.speed.wanted = 256;
        Motion_AfterStep(t);
        EXPECT_EQ(m.direction, 90);
        EXPECT_EQ(m.destX, t->position->x16);
        EXPECT_EQ(m.destY - t->position->y16, 65536);
        EXPECT_EQ(c.lastAngle, 90);
        TASK_Delete(t);
    }
}

TEST_F(Motion, GravityCountsOnlyInTheAirAndIsResetOnTheGround) {
    Task* t = VectorObject(-1, 0, 100, 100, 300);
    ASSERT_NE(t, nullptr);
    BattleObject* o = t->battle;
    ASSERT_TRUE(Bat_TestFlag(o, FLAG_AIRBORNE));
    MotionChannel& g = o->mot.ch[CH_GRAVITY];
    int32_t last = 0;
    for (int32_t k = 0; k < 4; ++k) {
        Motion_AfterStep(t);
        o->framesToStep = 1;
        Motion_Tick(t);
        EXPECT_GT(g.speed.current, last);
        last = g.speed.current;
    }
    Motion_AfterStep(t);
    EXPECT_GT(o->mot.destY, t->position->y16);
    EXPECT_EQ(o->mot.direction, 90);
    // On the ground the channel's speed is 0 and the sum leaves it out.
    o->flags[FLAG_AIRBORNE] = 0;
    o->flags[FLAG_GROUNDED] = 1;
    Motion_Tick(t);
    EXPECT_EQ(g.speed.current, 0);
    o->mot.ch[CH_GRAVITY].speed.target = 5000;
    Motion_AfterStep(t);
    EXPECT_EQ(o->mot.totalSpeed, 0);
    EXPECT_EQ(o->mot.destY, t->position->y16);
}

TEST_F(Motion, AStartThroughACancelTakesTheSecondRule) {
    struct Case {
        int32_t flags;
        int32_t speed;  // the base channel's speed afterwards
    };
    const Case cases[] = {{0, 256}, {1, 3 * 256}, {0x100, 256}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        const int32_t m = AddMove(1, {Block(0)}, 1);
        WazaRecord* w = &DbRoot.bodies[1].moves[m];
        ASSERT_EQ(Inertia_Add(&w->inertias, &w->inertiaCount, 0), 1);
        InertiaElement& e = w->inertias[0];
        e.rules[0].speedMode = 3;
        e.rules[0].speed = 1;
        e.rules[1].speedMode = 3;
        e.rules[1].speed = 3;
        w->blocks[0].inertia = 0;
        Task* t = Placed(TASK_TAMA, 1, m);
        ASSERT_NE(t, nullptr);
        Inertia_Apply(t, c.flags);
        EXPECT_EQ(t->battle->mot.ch[CH_BASE].speed.current, c.speed);
        TASK_Delete(t);
    }
}

TEST_F(Motion, ANegativeSelectionEndsTheVectorAndMinus999KeepsIt) {
    Task* t = VectorObject(0, 1, 100, 100);
    ASSERT_NE(t, nullptr);
    BattleObject* o = t->battle;
    EXPECT_TRUE(o->mot.ch[CH_VECTOR].active);
    Motion_Select(t, WAZA_KEEP);
    EXPECT_TRUE(o->mot.ch[CH_VECTOR].active);
    Motion_Select(t, 7);  // outside the list
    EXPECT_FALSE(o->mot.ch[CH_VECTOR].active);
    EXPECT_EQ(o->mot.element, nullptr);
    EXPECT_EQ(o->mot.totalSpeed, 0);
}

TEST_F(Motion, ASpeedRangeDrawsOnceFromTheGenerator) {
    const int32_t m = AddMove(1, {Block(0)}, 1);
    WazaRecord* w = &DbRoot.bodies[1].moves[m];
    ASSERT_EQ(Motion_Add(&w->motions, &w->motionCount, 0), 1);
    w->motions[0].speed.speedMin = 100;
    w->motions[0].speed.speedMax = 110;
    w->motions[0].speed.wantedMin = w->motions[0].speed.wantedMax = 7;
    Task* t = Placed(TASK_TAMA, 1, m);
    ASSERT_NE(t, nullptr);
    w->blocks[0].motion = 0;
    Sys_Srand(99);
    Motion_Select(t, 0);
    // An independent generator with the same seed.
    uint32_t state = 99;
    state = state * 214013u + 2531011u;
    const int32_t draw = int32_t((state >> 16) & 0x7fff);
    EXPECT_EQ(t->battle->mot.ch[CH_VECTOR].speed.current, 100 + draw % 11);
    EXPECT_EQ(t->battle->mot.ch[CH_VECTOR].speed.wanted, 7);
}

}  // namespace

namespace {

class MotionFacing : public battle_test::BattleTest {};

TEST_F(MotionFacing, AFacingSetOnAnActorHoldsThroughTheFrames) {
    struct Case {
        int32_t angle, code;
    };
    for (const Case c : {Case{180, 4}, Case{0, 8}, Case{89, 8}, Case{90, 4}, Case{270, 8}}) {
        SCOPED_TRACE(c.angle);
        MakeActorSet(2);
        Task* t = Placed(TASK_MEKA, 2, 0);
        ASSERT_NE(t, nullptr);
        Meka_SetFacing(t, c.angle);
        for (int32_t k = 0; k < 3; ++k) {
            Motion_Tick(t);
            Motion_AfterStep(t);
        }
        EXPECT_EQ(t->battle->facing, c.angle);
        EXPECT_EQ(Motion_FacingCode(t), c.code);
        TASK_Delete(t);
    }
}

}  // namespace

namespace {

class MotionData : public battle_test::BattleTest {};

// Element values are outside input: extreme ones keep every angle within a
// turn and never overflow (the sanitizer build checks the arithmetic).
TEST_F(MotionData, ExtremeElementValuesStayInRange) {
    const int32_t m = AddMove(1, {battle_test::Block(0)}, 1);
    WazaRecord* w = &DbRoot.bodies[1].moves[m];
    ASSERT_EQ(Motion_Add(&w->motions, &w->motionCount, 0), 1);
    ASSERT_EQ(Dir_Add(&w->dirs, &w->dirCount, 0), 1);
    MotionElement& e = w->motions[0];
    e.vector.on = 1;
    e.vector.turnSpeed = INT32_MIN;
    e.vector.wantedTurn = INT32_MAX;
    e.vector.turnChange = INT32_MIN;
    e.speed.speedMin = INT32_MIN + 1;
    e.speed.speedMax = INT32_MAX;
    e.speed.wantedMin = 0;
    e.speed.wantedMax = INT32_MAX;
    e.speed.accelOn = 1;
    e.speed.accel = INT32_MIN;
    e.speed.maxAccel = INT32_MIN;
    e.speed.accelChange = INT32_MIN;
    e.facing.on = 1;
    e.facing.turnSpeed = INT32_MAX;
    e.facing.wantedTurn = INT32_MIN;
    e.frameSpeed = INT32_MAX;
    DirectionElement& d = w->dirs[0];
    d.source = 0;
    d.offset = INT32_MIN;
    d.spread = INT32_MAX;
    w->blocks[0].motion = 0;
    w->blocks[0].dir[3] = 0;
    w->blocks[0].dir[2] = 0;
    w->blocks[0].rateFrom = INT32_MIN;
    w->blocks[0].rateTo = INT32_MAX;
    Sys_Srand(3);
    Task* t = Placed(TASK_TAMA, 1, m, 100, 300);
    ASSERT_NE(t, nullptr);
    for (int32_t k = 0; k < 20; ++k) {
        t->battle->framesToStep = 1 + k % 3;
        Motion_Tick(t);
        Dir_UpdateAll(t);
        Motion_AfterStep(t);
        for (const MotionChannel& c : t->battle->mot.ch) {
            EXPECT_GE(c.angle.current, 0);
            EXPECT_LT(c.angle.current, FULL_TURN_256);
        }
        EXPECT_GE(t->battle->mot.direction, 0);
        EXPECT_LT(t->battle->mot.direction, 360);
        EXPECT_GE(t->battle->mot.dirs[3].angle, 0);
        EXPECT_LT(t->battle->mot.dirs[3].angle, 360);
    }
}

}  // namespace
