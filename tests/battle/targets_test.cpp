// Targets and links: kinds resolved to objects and view points, the
// offsets, random spread and options of a link, and the block's link
// selection (placed once, or followed).
#include <gtest/gtest.h>

#include "battle/chg.h"
#include "battle/motion.h"
#include "battle/phases.h"
#include "tests/battle/battle_fixture.h"

namespace {

using battle_test::BattleTest;
using battle_test::Block;

// The process-wide generator's formula, for predicting draws.
struct Lcg {
    uint32_t state;
    // The state advances before a value is taken, so the seed itself is not returned. Bits 16 to
    // 30 give 0 to 32767, and with no sign bit a later % 7 gives 0 to 6.
    int32_t Next() {
        state = state * 214013u + 2531011u;
        return int32_t((state >> 16) & 0x7fff);
    }
};

class Targets : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        // The view runs from x 40 to 40 + 640 = 680, the two edges the view-point test expects.
        // The base SetUp has already run, so these values are the ones that stand.
        BattleMap.originX = 40;
        BattleMap.originY = 0;
        BattleMap.zoomW = 640;
        BattleMap.zoomH = 480;
        move_ = AddMove(1, {Block(0)}, 1);
    }
    // Stores the parent as a TASK_Ref, not as a pointer. A failed placement is passed on as null,
    // so callers assert the result before using it.
    Task* At(int32_t x, int32_t y, Task* parent = nullptr) {
        Task* t = Placed(TASK_TAMA, 1, move_, x, y);
        if (t && parent)
            t->battle->parent = TASK_Ref(parent);
        return t;
    }
    int32_t move_ = 0;
};

// Self, parent and grand form a chain that kinds 0, 1 and 2 climb. The fourth object, opt, stands
// outside it and is reached through target fields alone.
TEST_F(Targets, KindsResolveToTheirObjectsOrToNone) {
    Task* grand = At(10, 400);
    Task* parent = At(20, 400, grand);
    Task* self = At(30, 400, parent);
    ASSERT_TRUE(grand && parent && self);
    Task* opt = At(50, 400);
    self->battle->target1 = TASK_Ref(opt);
    parent->battle->target2 = TASK_Ref(opt);
    struct Case {
        int32_t kind;
        Task* object;
    };
    const Case cases[] = {
        {0, self},     {1, parent},   {2, grand},    {3, opt},      {4, nullptr},
        {5, nullptr},  {6, opt},      {8, nullptr},  {11, nullptr}, {26, nullptr},
        {27, nullptr}, {30, nullptr}, {31, nullptr}, {-1, nullptr}, {1000, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(Target_Resolve(self, c.kind), c.object);
    }
    // A deleted parent resolves to none.
    TASK_Delete(grand);
    // Self's own parent is still alive; it is the reference stored in that parent that has gone
    // stale, so the second step of the climb fails.
    EXPECT_EQ(Target_Resolve(self, 2), nullptr);
}

TEST_F(Targets, ALinkToTheParentsOriginPutsTheObjectExactlyThere) {
    Task* parent = At(123, 321);
    Task* self = At(0, 400, parent);
    ASSERT_TRUE(parent && self);
    LinkPoint l;
    // The link is used just as Link_Init leaves it, so this also fixes the defaults: the parent as
    // target, no offset, no random spread, y not from the ground.
    Link_Init(&l);
    TargetPoint p;
    ASSERT_EQ(Link_Resolve(self, &l, &p), 1);
    EXPECT_EQ(p.x, 123);
    EXPECT_EQ(p.y, 321);
    EXPECT_EQ(TASK_Resolve(p.object), parent);
    // Offsets, and y from the ground line.
    l.dx = 5;
    l.dy = -7;
    l.fromGround = 1;
    ASSERT_EQ(Link_Resolve(self, &l, &p), 1);
    EXPECT_EQ(p.x, 128);
    // The ground line at 400 replaces the parent's y of 321: 400 - 7 = 393. x still starts from
    // the parent: 123 + 5 = 128.
    EXPECT_EQ(p.y, 393);
}

TEST_F(Targets, ARandomRangeAddsMinusRToRDrawnXFirst) {
    Task* self = At(100, 200);
    ASSERT_NE(self, nullptr);
    LinkPoint l;
    Link_Init(&l);
    l.kind = 0;
    l.randomX = 3;
    l.randomY = 2;
    Sys_Srand(1234);
    Lcg g{1234};
    int32_t seen[7] = {};
    for (int32_t k = 0; k < 200; ++k) {
        TargetPoint p;
        ASSERT_EQ(Link_Resolve(self, &l, &p), 1);
        // A draw modulo 2r + 1 is 0 to 2r, so 3 - draw % 7 covers 3 down to -3, both ends
        // included. These two lines must keep their order, and Link_Resolve must take exactly two
        // draws a call, or the generators fall out of step.
        const int32_t rx = 3 - g.Next() % 7;
        const int32_t ry = 2 - g.Next() % 5;
        EXPECT_EQ(p.x, 100 + rx);
        EXPECT_EQ(p.y, 200 + ry);
        seen[rx + 3]++;
    }
    for (int32_t n : seen)
        EXPECT_GT(n, 0);
}

TEST_F(Targets, TheMirrorOptionFollowsTheFacingAndKeepsDxWithoutATarget) {
    Task* parent = At(100, 400);
    Task* self = At(0, 400, parent);
    ASSERT_TRUE(parent && self);
    LinkPoint l;
    Link_Init(&l);
    l.mirror = 1;
    l.dx = 10;
    TargetPoint p;
    // Facings are held in 1/256 degree. The parent's facing decides, not self's: at 180 the offset
    // turns to -10 and x to 100 - 10 = 90.
    parent->battle->mot.facing.current = 180 * 256;  // facing left
    ASSERT_EQ(Link_Resolve(self, &l, &p), 1);
    EXPECT_EQ(p.dx, -10);
    EXPECT_EQ(p.x, 90);
    parent->battle->mot.facing.current = 300 * 256;  // right
    ASSERT_EQ(Link_Resolve(self, &l, &p), 1);
    EXPECT_EQ(p.x, 110);
    // Kind 11 (no hit partner): the point query fails, dx stays.
    l.kind = 11;
    // A marker value: a failed resolve returns 0 and leaves it alone, so a caller cannot count on
    // dx being cleared.
    p.dx = 77;
    EXPECT_EQ(Link_Resolve(self, &l, &p), 0);
    EXPECT_EQ(p.dx, 77);
}

TEST_F(Targets, ViewPointsAreTheSameForEveryObject) {
    Task* a = At(50, 100);
    Task* b = At(600, 300);
    ASSERT_TRUE(a && b);
    struct Case {
        int32_t kind;
        Task* t;
        int32_t x, y;
    };
    // For kind 27, a at x 50 is 10 from the left edge and goes to 40, while b at x 600 is 80 from
    // the right edge and goes to 680.
    const Case cases[] = {
        {28, a, 40, 400},  {28, b, 40, 400},  // the view's left edge on the ground
        {29, a, 680, 400}, {29, b, 680, 400},
        {27, a, 40, 100},  {27, b, 680, 300},  // the nearer side at the object's y
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TargetPoint p;
        EXPECT_EQ(Target_GetPoint(c.t, c.kind, -1, &p), 1);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
    }
    // Kind 30 and kinds outside change nothing.
    for (int32_t kind : {30, 31, -5}) {
        TargetPoint p;
        // The call returns 1 even when it writes no point, so only the preset 9, 8 shows that
        // nothing changed.
        p.x = 9;
        p.y = 8;
        EXPECT_EQ(Target_GetPoint(a, kind, -1, &p), 1);
        EXPECT_EQ(p.x, 9);
        EXPECT_EQ(p.y, 8);
    }
    // With no object the XY query hands back the asker's own position.
    int32_t x = 0, y = 0;
    Target_GetPointXY(a, 8, -1, &x, &y);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 100);
}

TEST_F(Targets, TheBlocksLinkPlacesOnceOrIsFollowed) {
    struct Case {
        uint32_t blockFlags;
        bool followed;
    };
    // Block flag 8 makes the object keep the link; without it the link serves for the placing and
    // is not held afterwards.
    for (const Case c : {Case{0, false}, Case{8, true}}) {
        SCOPED_TRACE(c.blockFlags);
        Task* parent = At(222, 333);
        ASSERT_NE(parent, nullptr);
        const int32_t m = AddMove(1, {Block(0)}, 1);
        WazaRecord* w = &DbRoot.bodies[1].moves[m];
        ASSERT_EQ(Link_Add(&w->links, &w->linkCount, 0), 1);
        w->links[0].dx = 4;
        w->blocks[0].link = 0;
        w->blocks[0].flags = c.blockFlags;
        Task* t = Bat_ObjCreate(TASK_TAMA);
        ASSERT_NE(t, nullptr);
        t->battle->parent = TASK_Ref(parent);
        // The position 10, 400 given here gives way to the link's: 222 + 4 = 226 and 333.
        ASSERT_EQ(Bat_ObjPlace(t, parent, 1, m, 0, 10, 400, 0), 1);
        if (c.followed) {
            EXPECT_EQ(t->battle->mot.link.link, &w->links[0]);
            EXPECT_EQ(Link_GetParent(t), parent);
            // The followed link is applied by Col_LinkedMove, whereas the other case must be in
            // place after Bat_ObjPlace alone.
            Col_LinkedMove(t);
        } else {
            EXPECT_EQ(t->battle->mot.link.link, nullptr);
        }
        EXPECT_EQ(t->position->now.x, 226);
        EXPECT_EQ(t->position->now.y, 333);
        EXPECT_EQ(t->position->x16, 226 << 16);
        // -999 keeps, an index outside the list clears.
        Link_Select(t, WAZA_KEEP);
        EXPECT_EQ(t->battle->mot.link.link != nullptr, c.followed);
        Link_Select(t, 5);
        EXPECT_EQ(t->battle->mot.link.link, nullptr);
        TASK_Delete(t);
        TASK_Delete(parent);
    }
}

}  // namespace

namespace {

using battle_test::BattleTest;
using battle_test::Block;

class Directions : public BattleTest {};

TEST_F(Directions, TheAngleOfAnElementFromItsSourceFlagsAndOffset) {
    const int32_t m = AddMove(1, {Block(0)}, 1);
    Task* parent = Placed(TASK_TAMA, 1, m, 200, 200);
    Task* self = Bat_ObjCreate(TASK_TAMA);
    ASSERT_TRUE(parent && self);
    self->battle->parent = TASK_Ref(parent);
    ASSERT_EQ(Bat_ObjPlace(self, parent, 1, m, 0, 100, 100, 0), 1);
    parent->battle->mot.facing.current = 200 * 256;
    struct Case {
        int32_t flags, source, offset, kind1, kind2;
        int32_t angle;
    };
    // With source 0 the base angle is 0, so flag 1 turns offset 30 into 0 - 30, wrapped to 330.
    // Source 2 takes the facing of link1's object: 200 lies in the left half, so 200 + 10 = 210.
    // Source 1 measures from link1's point to link2's: from 100, 100 to 200, 200 is 45, and the
    // reverse is 225. A result of -999 means there is no angle.
    const Case cases[] = {
        {0, 0, 30, 1, 1, 30},   {1, 0, 30, 1, 1, 330},   // right half: the offset is subtracted
        {1, 0, -30, 1, 1, 30},  {3, 2, 0, 1, 1, 180},    // the parent's facing 200, snapped to 180
        {1, 2, 10, 1, 1, 210},                           // left half: added
        {0, 1, 0, 0, 1, 45},                             // from itself to its parent
        {0, 1, 0, 1, 0, 225},   {0, 1, 0, 0, 11, -999},  // no hit partner: no angle
        {0, 2, 0, 11, 0, -999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "source " << c.source << " flags " << c.flags);
        DirectionElement e;
        Dir_Init(&e);
        e.flags = c.flags;
        e.source = uint8_t(c.source);
        e.offset = c.offset;
        e.link1.kind = c.kind1;
        e.link2.kind = c.kind2;
        EXPECT_EQ(Dir_Compute(self, -998, &e, 1), c.angle);
    }
}

TEST_F(Directions, ALinkTargetThatDiesIsForgottenWithFlag42) {
    const int32_t m = AddMove(1, {Block(0)}, 1);
    WazaRecord* w = &DbRoot.bodies[1].moves[m];
    ASSERT_EQ(Link_Add(&w->links, &w->linkCount, 0), 1);
    w->blocks[0].link = 0;
    w->blocks[0].flags = 8;
    const int32_t plain = AddMove(1, {Block(0)}, 1);
    Task* parent = Placed(TASK_TAMA, 1, plain, 50, 60);
    Task* t = Bat_ObjCreate(TASK_TAMA);
    ASSERT_TRUE(parent && t);
    t->battle->parent = TASK_Ref(parent);
    ASSERT_EQ(Bat_ObjPlace(t, parent, 1, m, 0, 0, 400, 0), 1);
    Col_LinkedMove(t);
    EXPECT_EQ(TASK_Resolve(t->battle->mot.link.object), parent);
    TASK_Delete(parent);
    // The deletion itself raises the flag; no update of t runs in between.
    EXPECT_TRUE(Bat_TestFlag(t->battle, FLAG_LINK_GONE));
    EXPECT_EQ(Link_GetParent(t), nullptr);
    EXPECT_EQ(TASK_Resolve(t->battle->mot.link.object), nullptr);
}

// The link a block gives (flag 8) makes its parent the object's link
// parent before anything is resolved: the parent's switch of move flags
// the linked object (40).
TEST_F(Directions, AnObjectLinkedByItsBlockHearsOfItsParent) {
    const int32_t m = AddMove(1, {Block(0)}, 1);
    WazaRecord* w = &DbRoot.bodies[1].moves[m];
    ASSERT_EQ(Link_Add(&w->links, &w->linkCount, 0), 1);
    w->links[0].kind = 1;
    w->blocks[0].link = 0;
    w->blocks[0].flags = 8;
    const int32_t plain = AddMove(1, {Block(0)}, 1);
    Task* parent = Placed(TASK_TAMA, 1, plain, 50, 60);
    Task* t = Bat_ObjCreate(TASK_TAMA);
    ASSERT_TRUE(parent && t);
    // The test does not set t's battle parent itself; the parent is handed over only as this
    // call's second argument.
    ASSERT_EQ(Bat_ObjPlace(t, parent, 1, m, 0, 0, 400, 0), 1);
    EXPECT_EQ(Link_GetParent(t), parent);
    // Called directly in place of a real move switch. It finds t by its link parent, which
    // Bat_ObjPlace must have set, as Col_LinkedMove has not run.
    Flag_SetOnLinked(parent, FLAG_LINK_SWITCHED);
    EXPECT_TRUE(Bat_TestFlag(t->battle, FLAG_LINK_SWITCHED));
}

}  // namespace
