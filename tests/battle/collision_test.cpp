// The collision sweep: the rectangle test, a contact that only reports, a
// wall that stops and lets the object slide, actors pushed apart at the
// scroll area's edge, diagonal stops, landing on the ground line and the
// bounce that keeps a quarter of the speed.
#include <gtest/gtest.h>

#include <vector>

#include "battle/motion.h"
#include "battle/phases.h"
#include "tests/battle/battle_fixture.h"
#include "tests/battle/contact_fixtures.h"

namespace {

class Collision : public battle_test::CollisionTest {};

TEST_F(Collision, RectTestCutsToTheOtherAndTellsTouchingFromOverlapping) {
    struct Case {
        Rect a, b;
        int32_t sides, result;
        Rect out;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 20}, 15, 2, {5, 5, 10, 10}},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, 15, 1, {10, 0, 10, 10}},  // a shared edge
        {{0, 0, 10, 10}, {0, 10, 10, 20}, 15, 1, {0, 10, 10, 10}},
        {{0, 0, 10, 10}, {10, 10, 20, 20}, 15, 0, {10, 10, 10, 10}},  // a corner only
        {{0, 0, 10, 10}, {30, 0, 40, 10}, 15, 0, {30, 0, 10, 10}},
        {{0, 0, 10, 10}, {5, 5, 20, 20}, 1, 2, {0, 5, 10, 10}},  // the top only
    };
    for (const Case& c : cases) {
        Rect out;
        EXPECT_EQ(Collision_RectTest(&out, c.a, c.b, c.sides), c.result);
        EXPECT_EQ(out.left, c.out.left);
        EXPECT_EQ(out.top, c.out.top);
        EXPECT_EQ(out.right, c.out.right);
        EXPECT_EQ(out.bottom, c.out.bottom);
    }
}

TEST_F(Collision, HandlingOneReportsTheContactButNeverStops) {
    static const CollisionTypes mine = Types(1, 1);
    static const CollisionTypes theirs = Types(1, 1);
    MekaSlots[3].side = 2;
    Task* a = Make(TASK_TAMA, 100, 300, {0, 0, 10, 10}, &mine);
    Task* b = Make(TASK_TAMA, 120, 300, {0, 0, 10, 10}, &theirs, 3);
    ASSERT_TRUE(a && b);
    int32_t x = 125, y = 300;
    EXPECT_EQ(Collision_Sweep(a, 100, 300, &x, &y, 1), 1);
    EXPECT_EQ(x, 125);
    EXPECT_TRUE(Bat_TestFlag(a->battle, 65 + 1));
    EXPECT_FALSE(Bat_TestFlag(a->battle, 47));
    // The same move with handling 2 stops at the other's left edge.
    static const CollisionTypes stopping = Types(1, 2);
    a->battle->mot.collision = &stopping;
    x = 125;
    EXPECT_EQ(Collision_Sweep(a, 100, 300, &x, &y, 1), 2);
    EXPECT_EQ(x, 110);
    EXPECT_TRUE(Bat_TestFlag(a->battle, 48));
    EXPECT_TRUE(Bat_TestFlag(a->battle, 50 + 1));
    // The same side is no contact of type 1.
    b->battle->slotNo = -1;
    Bat_ClearFlags(a->battle, 0, STATUS_FLAG_COUNT - 1);
    x = 125;
    EXPECT_EQ(Collision_Sweep(a, 100, 300, &x, &y, 1), 1);
    EXPECT_FALSE(Bat_TestFlag(a->battle, 65 + 1));
}

TEST_F(Collision, AWallOfHandlingThreeLetsTheObjectSlideByTheBlockedDistance) {
    struct Case {
        int32_t signY, slide;
        int32_t x, y, result;
    };
    const Case cases[] = {
        {1, 1, 105, 310, 1},
        {-1, 1, 105, 290, 1},
        {1, 0, 105, 300, 0},  // without the slide flag it stays
    };
    static const CollisionTypes mine = Types(1, 3);
    static const CollisionTypes theirs = Types(1, 0);
    MekaSlots[3].side = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sign " << c.signY << " slide " << c.slide);
        // The wall's left edge touches the object's right edge.
        Task* a = Make(TASK_TAMA, 105, 300, {0, 0, 10, 10}, &mine);
        Task* w = Make(TASK_TAMA, 115, 200, {0, 0, 10, 200}, &theirs, 3);
        ASSERT_TRUE(a && w);
        a->battle->jitter[1] = c.signY;
        int32_t x = 115, y = 300;
        EXPECT_EQ(Collision_Sweep(a, 105, 300, &x, &y, c.slide), c.result);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        TASK_Delete(a);
        TASK_Delete(w);
    }
}

TEST_F(Collision, OverlappingActorsArePushedApartAndNeverOutOfTheScrollArea) {
    struct Case {
        int32_t ax, bx;
        int32_t x;  // a's x afterwards
    };
    const Case cases[] = {
        {100, 105, 85},   // a is left of b: out to the left
        {105, 100, 120},  // right of b: out to the right
        {12, 15, 35},     // to the left would leave the area: to the right
        {628, 625, 605},  // and the same at the right edge
    };
    static const CollisionTypes pushing = Types(0, 2, 1);
    static const CollisionTypes other = Types(0, 2);
    MekaSlots[4].side = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ax << " against " << c.bx);
        Task* a = Make(TASK_MEKA, c.ax, 400, {-10, -20, 20, 20}, &pushing);
        Task* b = Make(TASK_MEKA, c.bx, 400, {-10, -20, 20, 20}, &other, 4);
        ASSERT_TRUE(a && b);
        int32_t x = c.ax, y = 400;
        Collision_Sweep(a, c.ax, 400, &x, &y, 1);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, 400);
        EXPECT_TRUE(Bat_TestFlag(a->battle, 65 + 0));
        // The other actor is set bouncing away from a.
        EXPECT_TRUE(b->battle->mot.ch[CH_BOUNCE].active);
        EXPECT_EQ(b->battle->mot.ch[CH_BOUNCE].speed.current, 512);
        EXPECT_EQ(b->battle->mot.ch[CH_BOUNCE].angle.wanted, c.x < c.bx ? 0 : 180);
        TASK_Delete(a);
        TASK_Delete(b);
    }
}

TEST_F(Collision, ADiagonalMoveStopsOnTheEdgeItsLeadingCornerMeets) {
    struct Case {
        int32_t x1, y1;  // requested end from (100, 100)
        int32_t x, y;    // where it ends
    };
    // The object's box is 10 x 10 at its position; the block spans x 120 to
    // 140 and y 0 to 200, so a down-right move meets its left side.
    const Case cases[] = {
        {120, 110, 110, 110},  // x held at the block, y goes on
        {118, 104, 110, 104},
        {110, 120, 110, 120},  // ends exactly touching: no stop
        {90, 120, 90, 120},    // away from it
    };
    static const CollisionTypes mine = Types(1, 2);
    static const CollisionTypes theirs = Types(1, 0);
    MekaSlots[3].side = 2;
    Task* a = Make(TASK_TAMA, 100, 100, {0, 0, 10, 10}, &mine);
    Task* w = Make(TASK_TAMA, 120, 0, {0, 0, 20, 200}, &theirs, 3);
    ASSERT_TRUE(a && w);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << ", " << c.y1);
        int32_t x = c.x1, y = c.y1;
        Collision_Sweep(a, 100, 100, &x, &y, 0);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

TEST_F(Collision, TheGroundStopsAFallAndLandingResetsTheFall) {
    static const CollisionTypes ground = Types(14, 2);
    Task* a = Make(TASK_TAMA, 100, 390, {-5, -10, 10, 10}, &ground);
    ASSERT_NE(a, nullptr);
    int32_t x = 100, y = 420;
    EXPECT_EQ(Collision_Sweep(a, 100, 390, &x, &y, 1), 2);
    EXPECT_EQ(y, 400);
    EXPECT_TRUE(Bat_TestFlag(a->battle, 47));
    EXPECT_TRUE(Bat_TestFlag(a->battle, 49));
    // Without an element the move is free, and the ground flags still kept.
    a->battle->mot.collision = nullptr;
    x = 100;
    y = 420;
    EXPECT_EQ(Collision_Sweep(a, 100, 390, &x, &y, 1), 1);
    EXPECT_EQ(y, 420);
}

TEST_F(Collision, LandingWithTheBounceByteKeepsAQuarterOfTheSpeedAtLeast1024) {
    struct Case {
        int32_t speed, angle;
        int32_t base, baseAngle;
    };
    const Case cases[] = {
        {8192, 80, 2048, 280},
        {2000, 90, 1024, 270},
        {4096, 45, 1024, 315},
        {4100, 135, 1025, 225},
    };
    static const CollisionTypes none = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        Task* a = Make(TASK_TAMA, 100, 400, {-5, -10, 10, 10}, &none);
        ASSERT_NE(a, nullptr);
        BattleObject* o = a->battle;
        o->flags[FLAG_GROUNDED] = 0;
        o->flags[FLAG_AIRBORNE] = 1;
        o->hb.bounce = 1;
        o->mot.totalSpeed = c.speed;
        o->mot.direction = c.angle;
        Col_GroundFlags(a);
        EXPECT_TRUE(Bat_TestFlag(o, 80));
        EXPECT_TRUE(Bat_TestFlag(o, FLAG_GROUNDED));
        EXPECT_FALSE(Bat_TestFlag(o, FLAG_AIRBORNE));
        EXPECT_EQ(o->mot.ch[CH_BASE].speed.current, c.base);
        EXPECT_EQ(o->mot.ch[CH_BASE].angle.wanted, c.baseAngle);
        EXPECT_EQ(o->mot.ch[CH_GRAVITY].speed.accel, 64);
        EXPECT_EQ(o->hb.bounce, 0);
        EXPECT_EQ(o->hb.bounceCount, 1);
        // A second frame on the ground lands no more.
        Col_GroundFlags(a);
        EXPECT_FALSE(Bat_TestFlag(o, 80));
        TASK_Delete(a);
    }
}

TEST_F(Collision, ADroppedObjectFallsFasterAndLandsExactlyOnTheGroundLine) {
    static const CollisionTypes ground = Types(14, 2);
    Task* a = Make(TASK_TAMA, 100, 300, {-5, -10, 10, 10}, &ground);
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(Bat_TestFlag(a->battle, FLAG_AIRBORNE));
    std::vector<int32_t> steps;
    int32_t lastY = 300, frames = 0;
    while (!Bat_TestFlag(a->battle, FLAG_GROUNDED) && frames < 1000) {
        ASSERT_EQ(Bat_ObjUpdate(a), 1);
        steps.push_back(a->position->now.y - lastY);
        lastY = a->position->now.y;
        ++frames;
    }
    // The speed rises every step until the ground cuts the last one short.
    ASSERT_GE(steps.size(), 3u);
    for (size_t k = 1; k + 1 < steps.size(); ++k)
        EXPECT_GE(steps[k], steps[k - 1]) << "frame " << k;
    EXPECT_GT(steps[steps.size() - 2], steps[1]);
    EXPECT_LT(frames, 1000);
    EXPECT_EQ(a->position->now.y, 400);
    for (int32_t k = 0; k < 10; ++k)
        ASSERT_EQ(Bat_ObjUpdate(a), 1);
    EXPECT_EQ(a->position->now.y, 400);
    EXPECT_EQ(a->position->now.z, 0);
}

}  // namespace
