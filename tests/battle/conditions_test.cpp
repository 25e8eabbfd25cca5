// The condition tables: their sizes and Shift-JIS names, the probability
// against an independent generator, the distance measure, the contact
// check's two modes, the key conditions with their history and relative
// directions, and the conditions of an object without what they read.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "battle/conditions.h"
#include "engine/sprobj.h"
#include "platform/input/input.h"
#include "platform/io/random.h"
#include "tests/battle/battle_fixture.h"

namespace {

using battle_test::BattleTest;
using battle_test::Block;

// Fixture with two bullets on the same spot, so their distance is 0 until a test moves b_, and one
// change element e_ that the tests refill for each condition. The fixture owns the parameter block
// of e_.
class Conditions : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        move_ = AddMove(kSet, {Block(0)});
        a_ = Placed(TASK_TAMA, kSet, move_, 100, 400);
        b_ = Placed(TASK_TAMA, kSet, move_, 100, 400);
        ASSERT_TRUE(a_ && b_);
    }
    void TearDown() override {
        Chg_FreeParams(&e_);
        BattleTest::TearDown();
    }
    // e_ as condition (category, index) with its default parameters.
    ChgElement* Cond(int8_t category, int8_t index) {
        // The block of the previous condition is released before e_ is set up again. A pointer
        // taken from e_.params is therefore dead after the next Cond call and has to be fetched
        // anew.
        Chg_FreeParams(&e_);
        Chg_Init(&e_);
        // Category and index go in before Chg_InitParams, because the size of the parameter block
        // depends on the category.
        e_.category = category;
        e_.condition = index;
        EXPECT_EQ(Chg_InitParams(&e_), 1);
        return &e_;
    }
    // Fits only the 8-byte value block of category 4. The block of category 5 has 4 bytes, so
    // writing value2 there would run past its end.
    void Values(int32_t v, int32_t w = 0) {
        ChgParamValue* p = static_cast<ChgParamValue*>(e_.params);
        p->value = v;
        p->value2 = w;
    }
    static void MoveTo(Task* t, int32_t x, int32_t y) { TASK_SetPosition(t, x, y); }

    static constexpr int32_t kSet = 5;
    int32_t move_ = 0;
    Task* a_ = nullptr;
    Task* b_ = nullptr;
    ChgElement e_{};
};

TEST_F(Conditions, TablesAndNames) {
    const int32_t counts[6] = {23, 33, 6, 5, 41, 11};
    // Bytes per parameter block, by category. The 31 of category 2 are one mode byte, 15 contact
    // types and 15 overlap types.
    const uint32_t sizes[6] = {0, 1, 31, 8, 8, 4};
    for (int32_t c = 0; c < 6; c++) {
        EXPECT_EQ(Cond_GetCount(c), counts[c]);
        EXPECT_EQ(Cond_GetParamSize(c), sizes[c]);
        ASSERT_NE(Cond_GetTable(c), nullptr);
        for (int32_t i = 0; i < counts[c]; i++)
            EXPECT_NE(Cond_GetTable(c)[i].name[0], 0) << c << " " << i;
    }
    // A category past the end and a negative one are both refused, with a null table or a count of
    // 0, instead of being used as an index.
    EXPECT_EQ(Cond_GetTable(6), nullptr);
    EXPECT_EQ(Cond_GetCount(-1), 0);
    // The names are Shift-JIS bytes (an independent encoding of the texts).
    EXPECT_STREQ(Cond_GetCategoryName(0), "\x94\xC4\x97\x70");
    EXPECT_STREQ(
        Cond_GetTable(4)[0].name,
        "\x8A\x6D\x97\xA6\x81\x69\x31\x30\x30\x30\x30\x20\x3D\x20\x31\x30\x30\x25\x81\x6A");
    EXPECT_STREQ(Cond_GetTable(2)[5].name,
                 "\x95\xC7\x48\x49\x54\xCC\xD7\xB8\xDE\x4F\x4E\x20\x26\x20\x89\xA1\x82\xCC\x95\xC7"
                 "\x82\xC9\x48\x49\x54");
    // Index 10 is the last of the 11 entries, so a row lost or added earlier in the table would
    // shift this name.
    EXPECT_STREQ(Cond_GetTable(5)[10].name, "\x82\x6B\x82\x96\x82\x51\x82\xC8\x82\xE7");
    // The placeholders of the actor category have no handler.
    for (int32_t i = 2; i <= 5; i++) {
        EXPECT_EQ(Cond_GetTable(5)[i].handler, nullptr);
        EXPECT_EQ(Cond_Check(a_, Cond(5, int8_t(i))), 0);
    }
    // Category 0 has 23 entries, 0 to 22, so index 23 is the first one outside. It is simply not
    // met.
    EXPECT_EQ(Cond_Check(a_, Cond(0, 23)), 0);
}

TEST_F(Conditions, ProbabilityOutOf10000) {
    struct Case {
        int32_t v;
    };
    for (const Case c : {Case{10000}, Case{0}, Case{5000}, Case{1}, Case{9999}}) {
        SCOPED_TRACE(c.v);
        Cond(4, 0);
        Values(c.v);
        // Both generators start from 99 for each value and must stay in step, so a check has to
        // take exactly one draw. The first state is 99 x 214013 + 2531011 = 23718298, whose upper
        // bits give 361: met for 5000, not met for 1.
        Sys_Srand(99);
        uint32_t s = 99;
        for (int32_t n = 0; n < 200; n++) {
            s = s * 214013u + 2531011u;
            const int32_t r = int32_t((s >> 16) & 0x7FFF);
            EXPECT_EQ(Cond_Check(a_, &e_), r % 10000 < c.v ? 1 : 0) << n;
        }
    }
    // 10000 always, 0 never.
    Values(10000);
    // No new seed is needed here: the remainder runs from 0 to 9999, so it is below 10000 and not
    // below 0 whatever is drawn.
    int32_t met = 0;
    for (int32_t n = 0; n < 500; n++)
        met += Cond_Check(a_, &e_);
    EXPECT_EQ(met, 500);
    Values(0);
    met = 0;
    for (int32_t n = 0; n < 500; n++)
        met += Cond_Check(a_, &e_);
    EXPECT_EQ(met, 0);
}

TEST_F(Conditions, DistanceToOptionsAndParent) {
    struct Case {
        const char* what;
        int32_t dx, dy, v;
        int met;
    };
    // The measure is the squared pixel distance divided by 256, met when it is at most v. 160 x
    // 160 / 256 is 100, 161 x 161 / 256 is a little over 101, and 96 and 128 again give 25600 /
    // 256 = 100. For 60000 on both axes the sum of squares is 7200000000, which needs 64 bits, and
    // the measure is 28125000.
    const Case cases[] = {
        {"160 pixels is 100", 160, 0, 100, 1},
        {"161 pixels is 101", 161, 0, 100, 0},
        {"a diagonal of 160", 96, -128, 100, 1},
        {"the same place", 0, 0, 0, 1},
        {"far beyond 32 bits squared", 60000, 60000, 2000000000, 1},
        {"far beyond, exactly", 60000, 60000, 28125000, 1},
        {"far beyond, one less", 60000, 60000, 28124999, 0},
    };
    // The three references share b_, so a single move of b_ sets the distance for all the entries
    // checked below.
    a_->battle->target1 = TASK_Ref(b_);
    a_->battle->target2 = TASK_Ref(b_);
    a_->battle->parent = TASK_Ref(b_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MoveTo(b_, 100 + c.dx, 400 + c.dy);
        for (int8_t index : {18, 35, 38}) {
            Cond(4, index);
            Values(c.v);
            EXPECT_EQ(Cond_Check(a_, &e_), c.met) << int(index);
        }
    }
    // Without the other object none of them is met.
    MoveTo(b_, 100, 400);
    // b_ is back on top of a_, at distance 0, so a distance entry can fail here only because its
    // reference is empty.
    a_->battle->target1 = a_->battle->target2 = a_->battle->parent = TaskRef();
    for (int8_t index : {18, 35, 36, 37, 38}) {
        Cond(4, index);
        Values(1000);
        EXPECT_EQ(Cond_Check(a_, &e_), 0) << int(index);
    }
}

TEST_F(Conditions, ActorConditions) {
    MakeActorSet(4);
    Task* me = MEKA_Set(0, 0, 4, 0, 0, 100, 400, 0, 256, -998, -1, 0, 0);
    // The foe stands 160 pixels in front of the actor and faces it. Squared and divided by 256
    // that is 100, which the rows for 100 and 99 bracket.
    Task* foe = MEKA_Set(2, 1, 4, 0, 0, 260, 400, 180, 256, -998, -1, 0, 0);
    ASSERT_TRUE(me && foe);
    MekaSlot& s = MekaSlots[0];
    // The target is a slot number, not a task: it still says 1 after the foe is deleted further
    // down, when that slot is no longer in use.
    s.target = 1;
    s.between = 3;
    BattleWorld.playerSlot = -1;
    struct Case {
        const char* what;
        int8_t category, index;
        int32_t v, w;
        int met;
    };
    const Case cases[] = {
        {"more characters between than 3: strict", 4, 28, 3, 0, 0},
        {"more characters between than 2", 4, 28, 2, 0, 1},
        {"the target within 100", 4, 23, 100, 0, 1},
        {"the target within 99", 4, 23, 99, 0, 0},
        {"x difference to the target", 4, 24, 160, 0, 1},
        {"y difference to the target", 4, 25, 0, 0, 1},
        {"facing the target: raw difference 0", 4, 27, 0, 0, 1},
        {"raw difference from 1", 4, 27, 1, 360, 0},
        {"folded difference within -10 to 10", 4, 26, -10, 10, 1},
        {"the command slot state", 5, 0, CMD_STAND, 0, 1},
        {"not down", 5, 1, 0, 0, 0},
        {"not the player's", 0, 22, 0, 0, 0},
        {"the target's slot is in use", 0, 20, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Cond(c.category, c.index);
        // Category 0 has no parameter bytes to write to, and category 5 has room for the first
        // value only, hence the two separate tests.
        if (c.category >= 4)
            static_cast<ChgParamValue*>(e_.params)->value = c.v;
        if (c.category == 4)
            static_cast<ChgParamValue*>(e_.params)->value2 = c.w;
        EXPECT_EQ(Cond_Check(me, &e_), c.met);
    }
    BattleWorld.playerSlot = 0;
    EXPECT_EQ(Cond_Check(me, Cond(0, 22)), 1);
    TASK_Delete(foe);
    EXPECT_EQ(Cond_Check(me, Cond(0, 20)), 1);
    // The limit is far above the 100 measured before, so the result of 0 comes from the missing
    // target and not from the distance.
    Cond(4, 23);
    Values(100000);
    EXPECT_EQ(Cond_Check(me, &e_), 0);
    // Life percent; a maximum of 0 counts as 100 %.
    LifeBlock* lb = Bat_ObjGetVitality(me);
    // 50 of 200 is 25 percent, and the test is "at most": met for 25, not for 24.
    lb->life = 50;
    lb->max = 200;
    Cond(4, 15);
    Values(25);
    EXPECT_EQ(Cond_Check(me, &e_), 1);
    Values(24);
    EXPECT_EQ(Cond_Check(me, &e_), 0);
    lb->life = 0;
    lb->max = 0;
    Values(99);
    EXPECT_EQ(Cond_Check(me, &e_), 0);
    Values(100);
    EXPECT_EQ(Cond_Check(me, &e_), 1);
    // Gauges in 1/4096 units.
    s.gauges.red = 8191;
    // 8191 is one unit short of two gauges. The comparison uses the raw units; in whole gauges
    // 8190 and 8191 would both be 1 and the second check would pass too.
    Cond(4, 31);
    Values(8191);
    EXPECT_EQ(Cond_Check(me, &e_), 1);
    Values(8190);
    EXPECT_EQ(Cond_Check(me, &e_), 0);
    // A bullet has no actor slot: the actor conditions are not met.
    EXPECT_EQ(Cond_Check(a_, Cond(5, 6)), 0);
    EXPECT_EQ(Cond_Check(a_, Cond(4, 28)), 0);
}

TEST_F(Conditions, ContactCheck) {
    struct Case {
        const char* what;
        uint8_t mode;
        int32_t contact, overlap;  // the type required, -1 none
        int32_t flagSet;           // the status flag set, -1 none
        int met;
    };
    // The status flag of a contact is 50 + type and that of an overlap 65 + type: type 3 gives 53
    // and 68, overlap type 14 gives 79. With nothing required, "all" holds and "any" does not.
    const Case cases[] = {
        {"all of nothing is met", 0, -1, -1, -1, 1},
        {"any of nothing is not", 1, -1, -1, -1, 0},
        {"any: the contact flag of type 3", 1, 3, -1, 53, 1},
        {"any: the overlap flag of type 3", 1, -1, 3, 68, 1},
        {"any: another type's flag", 1, 3, -1, 54, 0},
        {"all: one flag of two", 0, 3, 3, 53, 0},
        {"all: the only one", 0, -1, 14, 79, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Cond(2, 0);
        ChgParamContact* p = static_cast<ChgParamContact*>(e_.params);
        p->mode = c.mode;
        if (c.contact >= 0)
            p->contact[c.contact] = 1;
        if (c.overlap >= 0)
            p->overlap[c.overlap] = 1;
        // The object is reused, so flags of earlier rows must go. Otherwise flag 53 from the third
        // row would meet the row that sets only 54.
        Bat_ClearFlags(a_->battle, 50, 79);
        if (c.flagSet >= 0)
            Bat_SetFlag(a_->battle, c.flagSet);
        EXPECT_EQ(Cond_Check(a_, &e_), c.met);
    }
    // Grounded and not grounded.
    EXPECT_EQ(Cond_Check(a_, Cond(2, 3)), 1);
    EXPECT_EQ(Cond_Check(a_, Cond(2, 4)), 0);
}

TEST_F(Conditions, KeyInput) {
    // This record lives on the stack while a_ lasts until TearDown, so the pointer to it must be
    // cleared before the test ends, as the last part does.
    InputState in{};
    Inp_Init(&in, nullptr, nullptr);
    a_->battle->input = &in;
    auto frame = [&](uint16_t mask) { Inp_Poll(&in, 0, mask); };
    struct Case {
        const char* what;
        int8_t index;
        uint32_t buttons;
        uint8_t exact, relative;
        int8_t history;
        int16_t facing;  // the sprite's angle
        std::vector<uint16_t> frames;
        int met;
    };
    const uint16_t A = BTN_A, B = BTN_B, L = BTN_LEFT, R = BTN_RIGHT;
    // The last mask of a row is the current frame, and history is how many frames further back
    // still count, limited to 0 to 31. {A, 0} has A at age 1, inside a history of 1; {A, 0, 0} has
    // it at age 2, outside. In a relative condition BTN_LEFT means forward and BTN_RIGHT back: at
    // angle 0 forward is the right key, at 180 the left.
    const Case cases[] = {
        {"held A", 0, A, 0, 0, 1, 0, {A}, 1},
        {"A a frame ago, history 1", 0, A, 0, 0, 1, 0, {A, 0}, 1},
        {"A two frames ago, history 1", 0, A, 0, 0, 1, 0, {A, 0, 0}, 0},
        {"A 31 frames ago, history 40 counts 31", 0, A, 0, 0, 40, 0,
         std::vector<uint16_t>{A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                               0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         1},
        {"history -5 is this frame only", 0, A, 0, 0, -5, 0, {A, 0}, 0},
        {"exact: A and B held, A asked", 0, A, 1, 0, 1, 0, {A | B}, 0},
        {"pressed now", 1, A, 0, 0, 1, 0, {0, A}, 1},
        {"pressed before", 1, A, 0, 0, 1, 0, {A, A}, 0},
        {"forward facing right is right", 0, L, 0, 1, 0, 0, {R}, 1},
        {"forward facing right is not left", 0, L, 0, 1, 0, 0, {L}, 0},
        {"forward facing left is left", 0, L, 0, 1, 0, 180, {L}, 1},
        {"back facing left is right", 0, R, 0, 1, 0, 180, {R}, 1},
        {"exact forward facing right", 0, L, 1, 1, 0, 0, {R}, 1},
        {"not pressed", 3, B, 0, 0, 1, 0, {A}, 1},
        {"not pressed: B held", 3, B, 0, 0, 1, 0, {B}, 0},
        {"not pressed: the relative test met", 3, L, 0, 1, 0, 0, {R}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts with an empty history, since a press left from the row before could
        // still fall within the frames looked back on.
        Inp_Init(&in, nullptr, nullptr);
        for (uint16_t m : c.frames)
            frame(m);
        SprObj_Get(TASK_MainSprite(a_))->angle = c.facing;
        Cond(3, c.index);
        ChgParamKey* p = static_cast<ChgParamKey*>(e_.params);
        p->buttons = c.buttons;
        p->exact = c.exact;
        p->relative = c.relative;
        p->history = c.history;
        EXPECT_EQ(Cond_Check(a_, &e_), c.met);
    }
    // Without an input record: 0 to 2 and the recovery check are not met,
    // "not pressed" is.
    a_->battle->input = nullptr;
    for (int8_t i = 0; i < 5; i++)
        EXPECT_EQ(Cond_Check(a_, Cond(3, i)), i == 3 ? 1 : 0) << int(i);
}

}  // namespace

namespace {

// The conditions that read the motion and the hit block: the total speed,
// the reaction counter (not while a hit waits), the two hit counts kept
// apart, and the wall-hit byte with the side contacts.
TEST_F(Conditions, MotionAndHitReadings) {
    BattleObject* o = a_->battle;
    o->mot.totalSpeed = 512;
    o->recovery = 7;
    o->hb.actorHitTotal = 3;
    // The two totals differ so that a mix-up shows: reading 9 for the actors would fail the limit
    // of 3, and reading 3 for the bullets would pass the limit of 8.
    o->hb.bulletHitTotal = 9;
    struct Case {
        const char* what;
        int8_t category, index;
        int32_t v;
        int32_t flag;  // a status flag set, -1 none
        uint8_t wallHit;
        int met;
    };
    // Each reading is tried at its exact value and one below, which pins the comparison to "at
    // most". The wall rows need both the byte and a side flag: 58 and 73 are contact and overlap
    // of type 8, 61 and 76 of type 11, while 64 is type 14, the ground.
    const Case cases[] = {
        {"total speed 512 <= 512", 4, 2, 512, -1, 0, 1},
        {"total speed 512 <= 511", 4, 2, 511, -1, 0, 0},
        {"reaction counter 7 <= 7", 4, 5, 7, -1, 0, 1},
        {"reaction counter 7 <= 6", 4, 5, 6, -1, 0, 0},
        {"reaction counter while a hit waits", 4, 5, 7, FLAG_PENDING_HIT, 0, 0},
        {"hits on actors 3 <= 3", 4, 13, 3, -1, 0, 1},
        {"hits on actors 3 <= 2", 4, 13, 2, -1, 0, 0},
        {"hits on bullets 9 <= 9", 4, 14, 9, -1, 0, 1},
        {"hits on bullets 9 <= 8", 4, 14, 8, -1, 0, 0},
        {"wall hit: view side contact", 2, 5, 0, 61, 1, 1},
        {"wall hit: view side overlap", 2, 5, 0, 76, 1, 1},
        {"wall hit: map side contact", 2, 5, 0, 58, 1, 1},
        {"wall hit: map side overlap", 2, 5, 0, 73, 1, 1},
        {"wall hit: the ground is no wall", 2, 5, 0, 64, 1, 0},
        {"wall hit without the byte", 2, 5, 0, 61, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Cond(c.category, c.index);
        // The block of category 2 holds the mode and contact types, so writing values into it
        // would change what the condition requires.
        if (c.category == 4)
            Values(c.v);
        // All status flags are cleared, not just the contacts, because one row also sets the
        // pending hit flag.
        Bat_ClearFlags(o, 0, STATUS_FLAG_COUNT - 1);
        if (c.flag >= 0)
            Bat_SetFlag(o, c.flag);
        o->hb.wallHit = c.wallHit;
        EXPECT_EQ(Cond_Check(a_, &e_), c.met);
    }
}

}  // namespace
