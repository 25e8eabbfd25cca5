// Change elements: the chain states of the three chain kinds, the two
// passes of Chg_Find with the at-the-end replacement, the gates of
// Chg_Test, and what a firing element does to the object.
//
// The probability condition (category 4, #0) is the probe: with 10000 it
// is always met, with 0 never, and every test of it draws one random
// number, so the draws counted against an independent generator show
// which elements were tested.
#include <gtest/gtest.h>

#include <vector>

#include "battle/chg.h"
#include "battle/phases.h"
#include "platform/io/random.h"
#include "tests/battle/battle_fixture.h"

namespace {

using battle_test::BattleTest;
using battle_test::Block;

// An element of a test list.
struct Elem {
    uint8_t chain;
    bool met;
    uint8_t timing = CHG_RUNNING;
    uint8_t action = CHG_GOTO_STEP;
    int32_t value1 = 1;
};

class ChangeElements : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        move_ = AddMove(kSet, {Block(0), Block(1), Block(0)});
        other_ = AddMove(kSet, {Block(0)});
        task_ = Placed(TASK_TAMA, kSet, move_);
        ASSERT_NE(task_, nullptr);
    }
    void TearDown() override {
        for (ChgElement& e : list_)
            Chg_FreeParams(&e);
        list_.clear();
        BattleTest::TearDown();
    }

    // The elements as probability conditions with the given results.
    void Build(const std::vector<Elem>& elems) {
        for (ChgElement& e : list_)
            Chg_FreeParams(&e);
        list_.assign(elems.size(), ChgElement{});
        for (size_t i = 0; i < elems.size(); i++) {
            ChgElement& e = list_[i];
            Chg_Init(&e);
            e.category = 4;
            e.condition = 0;
            ASSERT_EQ(Chg_InitParams(&e), 1);
            static_cast<ChgParamValue*>(e.params)->value = elems[i].met ? 10000 : 0;
            e.chain = elems[i].chain;
            e.timing = elems[i].timing;
            e.action = elems[i].action;
            e.value1 = elems[i].value1;
        }
    }

    // Draws made since the generator was seeded with kSeed (compared with
    // an independent generator).
    static void Seed() { Sys_Srand(kSeed); }
    static int32_t DrawsSinceSeed() {
        const int next = Sys_Rand();
        uint32_t s = kSeed;
        for (int32_t n = 0; n < 64; n++) {
            s = s * 214013u + 2531011u;
            if (int((s >> 16) & 0x7FFF) == next)
                return n;
        }
        return -1;
    }

    // The index of the element Chg_FindIn returns, -1 none.
    int32_t Find() {
        const ChgElement* e =
            Chg_FindIn(task_, list_.data(), int32_t(list_.size()), -1, -1, CHG_RUNNING, 0);
        return e ? int32_t(e - list_.data()) : -1;
    }

    static constexpr int32_t kSet = 5;
    static constexpr uint32_t kSeed = 777;
    int32_t move_ = 0, other_ = 0;
    Task* task_ = nullptr;
    std::vector<ChgElement> list_;
};

TEST_F(ChangeElements, ChainStates) {
    struct Case {
        const char* what;
        std::vector<Elem> elems;
        int32_t fired;  // index, -1 none
        int32_t draws;  // elements tested
    };
    const Case cases[] = {
        {"[k1, k2] both met fires", {{1, true}, {2, true}}, 1, 2},
        {"[k1, k2] k1 not met: k2 untested, nothing fires", {{1, false}, {2, true}}, -1, 1},
        {"[k1, k2] k2 not met", {{1, true}, {2, false}}, -1, 2},
        {"after [k1 not met, k2] the state is 0 for the next chain",
         {{1, false}, {2, true}, {2, true}},
         2,
         2},
        {"[k1 not met, k1, k2]: the second k1 is tested, its result ignored",
         {{1, false}, {1, true}, {2, true}},
         -1,
         2},
        {"[k0, k2] k0 not met: fires untested", {{0, false}, {2, false}}, 1, 1},
        {"[k0, k2] both met fires", {{0, true}, {2, true}}, 1, 2},
        {"[k0, k2] k0 met, k2 not", {{0, true}, {2, false}}, -1, 2},
        {"[k0 not met, k0, k2]: both later elements untested",
         {{0, false}, {0, true}, {2, false}},
         2,
         1},
        {"a lone destination", {{2, true}}, 0, 1},
        {"a stop that fires ends the pass", {{2, true, CHG_RUNNING, CHG_STOP}, {2, true}}, -1, 1},
        {"a stop that is not met does not", {{2, false, CHG_RUNNING, CHG_STOP}, {2, true}}, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build(c.elems);
        Seed();
        // One pass: an element of another timing is not in it.
        const ChgElement* found = nullptr;
        int32_t state = 0;
        for (size_t i = 0; i < list_.size() && !found; i++) {
            const int32_t r = Chg_Eval(task_, &list_[i], -1, -1, CHG_RUNNING, 0, &state);
            if (r == CHG_STOP_PASS)
                break;
            if (r == CHG_FIRE)
                found = &list_[i];
        }
        EXPECT_EQ(found ? int32_t(found - list_.data()) : -1, c.fired);
        EXPECT_EQ(DrawsSinceSeed(), c.draws);
    }
}

TEST_F(ChangeElements, AtTheEndReplacement) {
    constexpr uint8_t kRun = CHG_RUNNING, kEnd = CHG_AT_END;
    struct Case {
        const char* what;
        std::vector<Elem> elems;
        int32_t found;
    };
    const Case cases[] = {
        {"an at-the-end element replaces the candidate",
         {{2, true, kRun, 0, 5}, {2, true, kEnd, 0, 7}},
         1},
        {"the first at-the-end element wins",
         {{2, true, kRun, 0, 5}, {2, true, kEnd, 0, 7}, {2, true, kEnd, 0, 8}},
         1},
        {"not met at the end keeps the candidate",
         {{2, true, kRun, 0, 5}, {2, false, kEnd, 0, 7}},
         0},
        {"a candidate that deletes the object is kept",
         {{2, true, kRun, 0, -3}, {2, true, kEnd, 0, 7}},
         0},
        {"a stop in the second pass keeps the candidate",
         {{2, true, kRun, 0, 5}, {2, true, kEnd, CHG_STOP}, {2, true, kEnd, 0, 8}},
         0},
        {"an element of both timings is found in both passes",
         {{2, true, kRun | kEnd, 0, 5}, {2, true, kEnd, 0, 7}},
         0},
        {"without a candidate the second pass does not run", {{2, true, kEnd, 0, 7}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build(c.elems);
        EXPECT_EQ(Find(), c.found);
    }
}

TEST_F(ChangeElements, TestGates) {
    BattleObject* o = task_->battle;
    ChgElement e;
    Chg_Init(&e);
    e.condition = 9;  // unconditional
    struct Case {
        const char* what;
        uint32_t flags;
        uint8_t timing;
        int32_t speed;
        bool switched;
        int8_t category, condition;
        int met;
    };
    const Case cases[] = {
        {"unconditional", 0, CHG_RUNNING, 100, false, 0, 9, 1},
        {"negated", CHGF_NEGATE, CHG_RUNNING, 100, false, 0, 9, 0},
        {"another timing", 0, CHG_AT_START, 100, false, 0, 9, 0},
        {"standing still", 0, CHG_RUNNING, 0, false, 0, 9, 0},
        {"standing still with flag bit 5", CHGF_WHILE_STILL, CHG_RUNNING, 0, false, 0, 9, 1},
        {"standing still: a vanish condition", CHGF_NEGATE, CHG_RUNNING, 0, false, 0, 5, 1},
        {"after a switch with flag bit 1", CHGF_NOT_AFTER_SWITCH, CHG_RUNNING, 100, true, 0, 9, 0},
        {"after a switch without it", 0, CHG_RUNNING, 100, true, 0, 9, 1},
        {"red needed, no actor", CHGF_RED, CHG_RUNNING, 100, false, 0, 9, 0},
        {"cancel-open needed, no actor", CHGF_CANCEL_OPEN, CHG_RUNNING, 100, false, 0, 9, 0},
        {"a condition past its table", 0, CHG_RUNNING, 100, false, 0, 23, 0},
        {"past its table, negated", CHGF_NEGATE, CHG_RUNNING, 100, false, 0, 23, 0},
        {"a category past the tables", CHGF_NEGATE, CHG_RUNNING, 100, false, 6, 0, 0},
        {"a placeholder entry", CHGF_NEGATE, CHG_RUNNING, 100, false, 5, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        e.flags = c.flags;
        e.timing = c.timing;
        e.category = c.category;
        e.condition = c.condition;
        o->speed = c.speed;
        o->flags[FLAG_MOVE_SWITCHED] = c.switched ? 1 : 0;
        EXPECT_EQ(Chg_Test(task_, task_, &e, -1, -1, CHG_RUNNING, 0), c.met);
    }
    // The category and index asked for must be the element's.
    e = ChgElement{};
    Chg_Init(&e);
    e.condition = 9;
    o->speed = 100;
    EXPECT_EQ(Chg_Test(task_, task_, &e, 0, 9, CHG_RUNNING, 0), 1);
    EXPECT_EQ(Chg_Test(task_, task_, &e, 0, 8, CHG_RUNNING, 0), 0);
    // Flag bit 9 clears the end-of-presentation byte; without it the test
    // sets it.
    e.flags = CHGF_KEEP_PRESENTATION;
    Chg_Test(task_, task_, &e, -1, -1, CHG_RUNNING, 0);
    EXPECT_EQ(o->endOfPresentation, 0);
    e.flags = 0;
    Chg_Test(task_, task_, &e, -1, -1, CHG_RUNNING, 0);
    EXPECT_EQ(o->endOfPresentation, 1);
    // Flag bit 3: only in a frame with a step, after the move's first step.
    e.flags = CHGF_ON_STEP;
    o->stepsInMove = 0;
    o->stepMark = 1;
    EXPECT_EQ(Chg_Test(task_, task_, &e, -1, -1, CHG_RUNNING, 0), 0);
    o->stepsInMove = 1;
    EXPECT_EQ(Chg_Test(task_, task_, &e, -1, -1, CHG_RUNNING, 0), 1);
    o->stepMark = 0;
    EXPECT_EQ(Chg_Test(task_, task_, &e, -1, -1, CHG_RUNNING, 0), 0);
}

TEST_F(ChangeElements, TargetsMissingOrUnknownAreNotMet) {
    ChgElement e;
    Chg_Init(&e);
    e.condition = 9;
    e.flags = CHGF_NEGATE;  // would be met on a missing object if tested
    for (int8_t target : {1, 2, 3, 4, 5, -1}) {
        SCOPED_TRACE(target);
        e.target = target;
        int32_t state = 0;
        EXPECT_EQ(Chg_Target(task_, target), nullptr);
        EXPECT_EQ(Chg_Eval(task_, &e, -1, -1, CHG_RUNNING, 0, &state), CHG_NO);
    }
    e.target = 0;
    e.flags = 0;
    int32_t state = 0;
    EXPECT_EQ(Chg_Eval(task_, &e, -1, -1, CHG_RUNNING, 0, &state), CHG_FIRE);
}

TEST_F(ChangeElements, RunPerformsTheAction) {
    WazaBlock* b = &DbRoot.bodies[kSet].moves[move_].blocks[0];
    ASSERT_EQ(Chg_Add(&b->chgs, &b->chgCount, 0), 1);
    ChgElement& e = b->chgs[0];
    e.condition = 9;
    BattleObject* o = task_->battle;
    ASSERT_EQ(o->block, b);
    // Next step: step 1 enters block 1, which has no changes.
    e.value1 = -2;
    EXPECT_EQ(Chg_Run(task_, -1, -1, CHG_RUNNING, 0), 1);
    EXPECT_EQ(o->stepIndex, 1);
    EXPECT_EQ(o->blockNo, 1);
    EXPECT_EQ(Flag_Test(task_, FLAG_MOVE_SWITCHED), 1);
    // Nothing fires in block 1: flag 38 is cleared while the object advances.
    EXPECT_EQ(Chg_Run(task_, -1, -1, CHG_RUNNING, 0), 0);
    EXPECT_EQ(Flag_Test(task_, FLAG_MOVE_SWITCHED), 0);
    // A step jump by number, back to step 0.
    o->flags[FLAG_MOVE_SWITCHED] = 1;
    o->hitStop = 5;
    EXPECT_EQ(Chg_Run(task_, -1, -1, CHG_RUNNING, 0), 0);
    EXPECT_EQ(Flag_Test(task_, FLAG_MOVE_SWITCHED), 1);  // kept during a hit stop
    o->hitStop = 0;
    EXPECT_EQ(Bat_GotoStep(task_, 0), STEP_RUNNING);
    e.value1 = 2;
    EXPECT_EQ(Chg_Run(task_, -1, -1, CHG_RUNNING, 0), 1);
    EXPECT_EQ(o->stepIndex, 2);
    // Step -3, or a step past the move, deletes a bullet.
    e.value1 = -3;
    EXPECT_EQ(Chg_Run(task_, -1, -1, CHG_RUNNING, 0), STEP_DELETE);
    e.value1 = 9;
    EXPECT_EQ(Chg_Run(task_, -1, -1, CHG_RUNNING, 0), STEP_DELETE);
    // Starting a move the set lacks switches nothing.
    e.action = CHG_START_MOVE;
    e.value1 = -998;
    e.value2 = 40;
    EXPECT_EQ(Chg_Run(task_, -1, -1, CHG_RUNNING, 0), 0);
    EXPECT_EQ(o->moveNo, move_);
    // Starting a move of its own set.
    e.value2 = other_;
    EXPECT_EQ(Chg_Run(task_, -1, -1, CHG_RUNNING, 0), 1);
    EXPECT_EQ(o->moveNo, other_);
    EXPECT_EQ(Flag_Test(task_, FLAG_MOVE_SWITCHED), 1);
}

TEST_F(ChangeElements, SwitchMarksChildrenAndFlagHandlersKeepTheObject) {
    Task* child = Placed(TASK_EFFECT, kSet, move_);
    ASSERT_NE(child, nullptr);
    child->battle->parent = TASK_Ref(task_);
    Flag_SetOnChildren(task_, FLAG_PARENT_SWITCHED);
    EXPECT_EQ(Flag_Test(child, FLAG_PARENT_SWITCHED), 1);
    EXPECT_EQ(child->battle->keepInChannel, 1);
    EXPECT_EQ(Flag_Test(task_, FLAG_PARENT_SWITCHED), 0);
    // A suspended child is left alone.
    child->battle->flags[FLAG_PARENT_SWITCHED] = 0;
    child->battle->suspend = 2;
    Flag_SetOnChildren(task_, FLAG_PARENT_SWITCHED);
    EXPECT_EQ(Flag_Test(child, FLAG_PARENT_SWITCHED), 0);
    // The words of the flags, and the handlers (29, 30, 32, 33 do nothing).
    for (int32_t n : {0, 29, 30, 32, 33, 63, 83})
        Flag_Set(task_, n);
    EXPECT_EQ(Flag_Word(task_, 0), 0x60000001u | (1u << 29));
    EXPECT_EQ(Flag_Word(task_, 1), 0x80000003u);
    EXPECT_EQ(Flag_Word(task_, 2), 0x80000u | (task_->battle->flags[FLAG_GROUNDED] ? 0x20000u : 0));
    EXPECT_EQ(Flag_RunHandlers(task_), STEP_RUNNING);
    // The per-frame clear keeps 32 and 38.
    for (int32_t n = 19; n <= 49; n++)
        Flag_Set(task_, n);
    Flag_ClearState(task_);
    for (int32_t n = 19; n <= 49; n++)
        EXPECT_EQ(Flag_Test(task_, n), n == 32 || n == 38) << n;
    EXPECT_EQ(Flag_Test(task_, 50), 0);
    Flag_Set(task_, 50);
    Flag_ClearState(task_);
    EXPECT_EQ(Flag_Test(task_, 50), 1);
}

}  // namespace
