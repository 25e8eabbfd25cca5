// Battle objects: creation and its refusals, the step list (LOOP rounds,
// holds on bad data, the end of a move), the speed modes, frames to the
// next step, the step clock of the per-frame update and the clean-up when a
// task is deleted.
#include <gtest/gtest.h>

#include <vector>

#include "tests/battle/battle_fixture.h"
#include "tests/battle/debug_toggle.h"

namespace {

using battle_test::BattleTest;
using battle_test::Block;
using battle_test::Loop;
using battle_test::StepDef;

class BattleObjects : public BattleTest {};

TEST_F(BattleObjects, CreationGivesTheDefaultsAndAMainSpriteAtPriority144) {
    Sys_Srand(7);
    Task* t = Bat_ObjCreate(TASK_TAMA);
    ASSERT_NE(t, nullptr);
    const BattleObject* o = t->battle;
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(t->category, TASK_TAMA);
    EXPECT_EQ(o->scale, 256);
    for (int32_t s : o->susceptibility)
        EXPECT_EQ(s, 100);
    EXPECT_EQ(o->recoveryByte, 100);
    EXPECT_EQ(o->launchChannel, -1);
    EXPECT_EQ(o->voice.group, -1);
    EXPECT_EQ(TASK_Resolve(o->parent), nullptr);
    for (int32_t id : o->procs.loopedSe)
        EXPECT_EQ(id, -1);
    // The two jitters are the next two draws of the process-wide generator.
    Sys_Srand(7);
    EXPECT_EQ(o->jitter[0], 1 - Sys_Rand() % 3);
    EXPECT_EQ(o->jitter[1], 1 - Sys_Rand() % 3);
    const SpriteObject* so = SprObj_Get(TASK_MainSprite(t));
    ASSERT_NE(so, nullptr);
    EXPECT_EQ(so->priority, 144);
    EXPECT_EQ(so->centre, 1);
    EXPECT_EQ(so->owner, t->index);
}

TEST_F(BattleObjects, RefusedCategoriesAndEffectsUnderDebugToggle13) {
    EXPECT_EQ(Bat_ObjCreate(TASK_PARTS), nullptr);
    EXPECT_EQ(Bat_ObjCreate(TASK_VOID), nullptr);
    const battle_test::ScopedDebugToggle noEffects(DBG_NO_EFFECTS);
    EXPECT_EQ(Bat_ObjCreate(TASK_EFFECT), nullptr);
    EXPECT_NE(Bat_ObjCreate(TASK_TAMA), nullptr);
    EXPECT_EQ(TaskCounts[TASK_EFFECT], 0);
}

TEST_F(BattleObjects, AFullTaskPoolOrSpriteTableGivesNone) {
    // Tasks first: the pool runs out before the sprite table does.
    std::vector<Task*> made;
    while (Task* t = Bat_ObjCreate(TASK_EFFECT))
        made.push_back(t);
    EXPECT_EQ(TaskCounts[TASK_EFFECT], TASK_COUNT);
    EXPECT_EQ(made.size(), size_t(TASK_COUNT));
    TASK_FreeAll();
    ASSERT_EQ(TASK_Init(), 1);
    EXPECT_EQ(SprObj_Count(), 0);

    // Sprite objects next: with every one taken, no task is made or kept.
    std::vector<int32_t> held;
    for (int32_t i = 0; i < SPROBJ_COUNT; ++i) {
        ASSERT_EQ(SprObj_CreateCustom(i, 0, 10, nullptr), 1);
        held.push_back(i);
    }
    EXPECT_EQ(Bat_ObjCreate(TASK_MEKA), nullptr);
    EXPECT_EQ(TaskCounts[TASK_MEKA], 0);
    SprObj_FreeAll();
}

// A LOOP step with rounds n jumps back n - 1 times, then falls through with
// its counter at 0, so the loop runs again in full when it is reached again.
TEST_F(BattleObjects, LoopRoundsJumpBackNMinusOneTimes) {
    struct Case {
        int32_t rounds;
        int32_t jumps;
    };
    const Case cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {7, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rounds);
        const int32_t move = AddMove(4, {Block(0), Loop(0, c.rounds), Block(1)});
        Task* t = Placed(TASK_TAMA, 4, move);
        ASSERT_NE(t, nullptr);
        BattleObject* o = t->battle;
        for (int pass = 0; pass < 2; ++pass) {
            int32_t jumps = 0;
            for (int guard = 0; guard < 100; ++guard) {
                ASSERT_EQ(Bat_GotoStep(t, 1), STEP_RUNNING);
                if (o->stepIndex == 2)
                    break;
                EXPECT_EQ(o->stepIndex, 0);
                EXPECT_EQ(o->blockNo, 0);
                ++jumps;
            }
            EXPECT_EQ(o->stepIndex, 2);
            EXPECT_EQ(o->blockNo, 1);
            EXPECT_EQ(jumps, c.jumps) << "pass " << pass;
            EXPECT_EQ(o->loopCounters[1], 0);
        }
        TASK_Delete(t);
    }
}

TEST_F(BattleObjects, StepIndicesOutsideTheMoveEndIt) {
    const int32_t move = AddMove(4, {Block(0), Block(1)});
    Task* t = Placed(TASK_TAMA, 4, move);
    ASSERT_NE(t, nullptr);
    for (int32_t n : {2, 3, 1000, -3, -1, -998}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(Bat_GotoStep(t, n), STEP_DELETE);
    }
    EXPECT_EQ(Bat_GotoStep(t, 1), STEP_RUNNING);
    EXPECT_EQ(t->battle->blockNo, 1);
}

// An object made and placed in one goes again when its move is refused, so
// that a spark or effect of a move the set lacks leaves no empty object.
TEST_F(BattleObjects, CreateAtDeletesAnObjectWhoseMoveIsRefused) {
    const int32_t move = AddMove(4, {Block(0)});
    struct Case {
        int32_t set, move;
        bool made;
    };
    const Case cases[] = {{4, move, true}, {4, move + 5, false}, {4, -1, false}, {999, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.set << " " << c.move);
        Task* t = Bat_ObjCreateAt(TASK_EFFECT, nullptr, c.set, c.move, 100, 400);
        EXPECT_EQ(t != nullptr, c.made);
        EXPECT_EQ(TaskCounts[TASK_EFFECT], c.made ? 1 : 0);
        if (t) {
            EXPECT_EQ(t->battle->moveNo, c.move);
            EXPECT_EQ(t->position->now.x, 100);
            TASK_Delete(t);
        }
    }
}

// Bad data in a move holds the object where it is instead of reading past
// the step handlers, the blocks or looping for ever.
TEST_F(BattleObjects, BadStepDataHolds) {
    struct Case {
        const char* what;
        std::vector<StepDef> steps;
        int32_t at;  // step index where the move holds
        int32_t block;
    };
    const Case cases[] = {
        {"an unknown kind", {Block(0), {5}, Block(1)}, 1, 0},
        {"a negative kind", {Block(0), {-1}}, 1, 0},
        {"a block number past the blocks", {Block(0), Block(9)}, 1, 0},
        {"a negative block number", {Block(1), Block(-2)}, 1, 1},
        {"a loop ring with no block", {Block(0), Loop(2, 2000000000), Loop(1, 2000000000)}, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t move = AddMove(4, c.steps);
        Task* t = Placed(TASK_TAMA, 4, move);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(Bat_GotoStep(t, 1), STEP_RUNNING);
        if (c.at >= 0) {
            EXPECT_EQ(t->battle->stepIndex, c.at);
        }
        EXPECT_EQ(t->battle->blockNo, c.block);
        EXPECT_TRUE(t->active);
        TASK_Delete(t);
    }
}

TEST_F(BattleObjects, StartMoveRefusesOutOfRangeWithoutChangingTheObject) {
    const int32_t first = AddMove(4, {Block(0)});
    const int32_t second = AddMove(4, {Block(1)});
    Task* t = Placed(TASK_TAMA, 4, second);
    ASSERT_NE(t, nullptr);
    const WazaRecord* move = t->battle->move;
    struct Case {
        int32_t set, move, step;
    };
    const Case cases[] = {{4, 2, 0},      {4, -1, 0}, {4, first, 1},
                          {4, first, -1}, {-1, 0, 0}, {battle_test::BattleTest::kSets, 0, 0},
                          {5, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(Bat_ObjStartMove(t, nullptr, c.set, c.move, c.step, 0), 0);
        EXPECT_EQ(t->battle->move, move);
        EXPECT_EQ(t->battle->blockNo, 1);
    }
    EXPECT_EQ(Bat_ObjStartMove(nullptr, nullptr, 4, first, 0, 0), 0);
    EXPECT_EQ(Bat_ObjPlace(nullptr, nullptr, 4, first, 0, 0, 0, 0), 0);
}

TEST_F(BattleObjects, AMoveWhoseFirstStepEndsItDeletesTheTask) {
    // The loop jumps past the last step at once.
    const int32_t move = AddMove(4, {Loop(5, 3), Block(0)});
    Task* t = Bat_ObjCreate(TASK_TAMA);
    ASSERT_NE(t, nullptr);
    const TaskRef ref = TASK_Ref(t);
    EXPECT_EQ(Bat_ObjPlace(t, nullptr, 4, move, 0, 10, 10, 0), 0);
    EXPECT_EQ(TASK_Resolve(ref), nullptr);
    EXPECT_EQ(TaskCounts[TASK_TAMA], 0);
    // Deleting the stale handle's task again does nothing.
    EXPECT_EQ(TASK_Delete(TASK_Resolve(ref)), -999);
}

TEST_F(BattleObjects, SpeedModes) {
    struct Case {
        int8_t mode;
        int32_t value;
        int32_t global;
        int32_t parentSpeed;  // -1 no parent
        int32_t expected;
    };
    const Case cases[] = {
        {SPEED_ADD, -40, 100, -1, 60},
        {SPEED_ADD, 50, 100, -1, 100},
        {SPEED_ADD, -150, 100, -1, 0},
        {SPEED_SCALE, 50, 50, -1, 25},
        {SPEED_PARENT_ADD, 10, 100, -1, 100},
        {SPEED_PARENT_ADD, 10, 100, 40, 50},
        {SPEED_PARENT_SCALE, 50, 100, 80, 40},
        {SPEED_PARENT_SCALE, 50, 100, -1, 100},
        {SPEED_FIXED, 150, 20, -1, 100},
        {SPEED_FIXED, 30, 100, -1, 30},
        {7, 10, 45, -1, 45},
    };
    const int32_t move = AddMove(4, {Block(0)});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << " " << c.value);
        Task* t = Placed(TASK_TAMA, 4, move);
        Task* parent = nullptr;
        if (c.parentSpeed >= 0) {
            parent = Placed(TASK_TAMA, 4, move);
            parent->battle->speed = c.parentSpeed;
            parent->battle->susceptibility[3] = 40;
            t->battle->parent = TASK_Ref(parent);
        }
        t->battle->speedMode = c.mode;
        t->battle->speedValue = c.value;
        EXPECT_EQ(Bat_ObjSpeedPercent(t, c.global), c.expected);
        if (parent) {
            // The parent's modes take the parent's susceptibilities.
            EXPECT_EQ(t->battle->susceptibility[3], 40);
            TASK_Delete(parent);
        }
        TASK_Delete(t);
    }
}

TEST_F(BattleObjects, FramesToTheNextStep) {
    struct Case {
        int32_t speed, accum, frames;
    };
    const Case cases[] = {{30, 0, 3}, {30, 40, 3}, {0, 0, 0},   {100, 0, 1}, {50, 0, 2},
                          {33, 0, 3}, {25, 50, 2}, {40, 90, 1}, {1, 0, 100}, {60, 70, 1}};
    const int32_t move = AddMove(4, {Block(0)});
    Task* t = Placed(TASK_TAMA, 4, move);
    ASSERT_NE(t, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " " << c.accum);
        t->battle->speed = c.speed;
        t->battle->accum = c.accum;
        Bat_ObjCalcStepFrames(t);
        EXPECT_EQ(t->battle->framesToStep, c.frames);
    }
}

// Under the FRAME process's slow motion (winning speed slot 1) only the
// object that caused it is eased by its susceptibility.
TEST_F(BattleObjects, SlowMotionOfSlot1EasesOnlyItsCauser) {
    const int32_t move = AddMove(4, {Block(0)});
    Task* causer = Placed(TASK_TAMA, 4, move);
    Task* other = Placed(TASK_TAMA, 4, move);
    BattleWorld.speed.head.winner = 1;
    BattleWorld.slowCauser = causer->index;
    for (Task* t : {causer, other}) {
        t->battle->susceptibility[1] = 50;
        t->battle->speed = 50;
        t->battle->accum = 0;
        Bat_ObjCalcStepFrames(t);
    }
    EXPECT_EQ(causer->battle->speed, 75);
    EXPECT_EQ(other->battle->speed, 50);
    // Another winning slot eases everyone with a lower susceptibility.
    BattleWorld.speed.head.winner = 2;
    other->battle->susceptibility[2] = 0;
    Bat_ObjCalcStepFrames(other);
    EXPECT_EQ(other->battle->speed, 100);
}

// The step clock: the speed percent accumulates each frame, and a step
// happens when it reaches 100; the after-step work of block entry takes the
// first frame.
TEST_F(BattleObjects, AnObjectStepsByItsSpeed) {
    struct Case {
        int32_t speed;
        std::vector<int32_t> stepFrames;  // frames (from 1) on which a step happened
    };
    const Case cases[] = {
        {100, {2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {50, {3, 5, 7, 9}},
        {30, {5, 9}},
        {0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        const int32_t move = AddMove(4, {Block(0)}, 1, SPEED_FIXED, c.speed);
        Task* t = Placed(TASK_TAMA, 4, move);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->battle->speed, c.speed);
        std::vector<int32_t> frames;
        int32_t last = 0;
        for (int32_t f = 1; f <= 10; ++f) {
            Bat_UpdateObjects();
            ASSERT_TRUE(t->active);
            if (t->battle->stepsInMove != last)
                frames.push_back(f);
            last = t->battle->stepsInMove;
        }
        EXPECT_EQ(frames, c.stepFrames);
        EXPECT_EQ(t->battle->framesInBlock, int32_t(c.stepFrames.size()));
        TASK_Delete(t);
    }
}

TEST_F(BattleObjects, HitStopHoldsTheClockAndRunsDownBySpeed) {
    const int32_t move = AddMove(4, {Block(0)}, 1, SPEED_FIXED, 50);
    Task* t = Placed(TASK_TAMA, 4, move);
    Bat_UpdateObjects();  // the block entry's after-step work
    t->battle->hitStop = 120;
    for (int i = 0; i < 3; ++i)
        Bat_UpdateObjects();
    EXPECT_EQ(t->battle->hitStop, -30);
    EXPECT_EQ(t->battle->accum, 0);
    EXPECT_EQ(t->battle->stepsInMove, 0);
    Bat_UpdateObjects();
    EXPECT_EQ(t->battle->accum, 50);
}

TEST_F(BattleObjects, SuspendedObjectsAreHiddenAndStand) {
    const int32_t move = AddMove(4, {Block(0)});
    Task* t = Placed(TASK_TAMA, 4, move);
    const SpriteObject* so = SprObj_Get(TASK_MainSprite(t));
    t->battle->suspend = 1;
    for (int i = 0; i < 3; ++i)
        Bat_UpdateObjects();
    EXPECT_EQ(t->battle->suspend, 2);
    EXPECT_EQ(so->visible, 0);
    EXPECT_EQ(t->battle->stepsInMove, 0);
    t->battle->suspend = 3;
    Bat_UpdateObjects();  // shown and updated in the same frame
    Bat_UpdateObjects();
    EXPECT_EQ(t->battle->suspend, 0);
    EXPECT_EQ(so->visible, 1);
    EXPECT_EQ(t->battle->stepsInMove, 1);
}

TEST_F(BattleObjects, DeletingATaskClearsOtherObjectsReferencesToIt) {
    const int32_t move = AddMove(4, {Block(0)});
    Task* dying = Placed(TASK_TAMA, 4, move);
    Task* other = Placed(TASK_TAMA, 4, move);
    Task* prev = Placed(TASK_TAMA, 4, move);
    Task* next = Placed(TASK_TAMA, 4, move);
    BattleObject* o = other->battle;
    o->parent = o->target1 = o->target2 = o->hitPartner = o->owner = TASK_Ref(dying);
    for (int k = 0; k < 4; ++k)
        o->chains[k] = TASK_Ref(dying);
    o->chains[4] = o->chains[5] = o->chains[6] = o->chains[7] = TASK_Ref(dying);
    dying->battle->chains[4] = TASK_Ref(prev);
    dying->battle->chains[5] = TASK_Ref(next);
    TASK_Delete(dying);
    EXPECT_EQ(TASK_Resolve(o->parent), nullptr);
    EXPECT_EQ(o->parent.index, -1);
    EXPECT_EQ(o->target1.index, -1);
    EXPECT_EQ(o->target2.index, -1);
    EXPECT_EQ(o->hitPartner.index, -1);
    EXPECT_EQ(o->owner.index, -1);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(o->chains[k].index, -1);
    EXPECT_EQ(TASK_Resolve(o->chains[4]), prev);
    EXPECT_EQ(TASK_Resolve(o->chains[7]), prev);
    EXPECT_EQ(TASK_Resolve(o->chains[5]), next);
    EXPECT_EQ(TASK_Resolve(o->chains[6]), next);
    EXPECT_TRUE(Bat_TestFlag(o, FLAG_PARENT_GONE));
    EXPECT_TRUE(Bat_TestFlag(o, FLAG_TARGET1_GONE));
    EXPECT_TRUE(Bat_TestFlag(o, FLAG_TARGET2_GONE));
    EXPECT_FALSE(Bat_TestFlag(prev->battle, FLAG_PARENT_GONE));
}

TEST_F(BattleObjects, SetMoveMarksTheChildrenAndTheObject) {
    const int32_t a = AddMove(4, {Block(0)});
    const int32_t b = AddMove(4, {Block(1)});
    Task* parent = Placed(TASK_TAMA, 4, a);
    Task* child = Placed(TASK_TAMA, 4, a);
    Task* stranger = Placed(TASK_TAMA, 4, a);
    child->battle->parent = TASK_Ref(parent);
    EXPECT_EQ(Bat_ObjSetMove(parent, nullptr, 4, b, 0, 0), 1);
    EXPECT_TRUE(Bat_TestFlag(parent->battle, FLAG_MOVE_SWITCHED));
    EXPECT_TRUE(Bat_TestFlag(child->battle, FLAG_PARENT_SWITCHED));
    EXPECT_EQ(child->battle->keepInChannel, 1);
    EXPECT_FALSE(Bat_TestFlag(stranger->battle, FLAG_PARENT_SWITCHED));
    EXPECT_EQ(parent->battle->moveNo, b);
    EXPECT_EQ(parent->battle->blockNo, 1);
}

TEST_F(BattleObjects, ALaunchedObjectInheritsItsParentsActorAndScale) {
    MakeActorSet(4);
    const int32_t shot = AddMove(5, {Block(0)});
    Task* meka = MEKA_Set(0, 3, 4, 0, 0, 100, 400, 0, 320, -998, -1, 0, 0);
    ASSERT_NE(meka, nullptr);
    Task* bullet = Bat_ObjCreate(TASK_TAMA);
    ASSERT_EQ(Bat_ObjPlace(bullet, meka, 5, shot, 0, 0, 0, 0), 1);
    const BattleObject* b = bullet->battle;
    EXPECT_EQ(b->slot, &MekaSlots[3]);
    EXPECT_EQ(b->slotNo, 3);
    EXPECT_EQ(TASK_Resolve(b->owner), meka);
    EXPECT_EQ(b->params, DbRoot.bodies[4].params);
    EXPECT_EQ(b->scale, 320);
    EXPECT_EQ(SprObj_Get(TASK_MainSprite(bullet))->scaleX, 320);
    // Deleting the actor leaves its shot without a slot or an owner.
    TASK_Delete(meka);
    EXPECT_EQ(b->slot, nullptr);
    EXPECT_EQ(TASK_Resolve(b->owner), nullptr);
    EXPECT_TRUE(Bat_TestFlag(b, FLAG_PARENT_GONE));
}

TEST_F(BattleObjects, VitalityAndGroundedness) {
    const int32_t move = AddMove(4, {Block(0)});
    Task* t = Placed(TASK_TAMA, 4, move, 10, 400);
    BattleObject* o = t->battle;
    EXPECT_EQ(Bat_ObjGetVitality(t), &o->life[1]);
    o->life[1].kind = 3;
    EXPECT_EQ(Bat_ObjGetVitality(t), &o->life[0]);
    EXPECT_TRUE(Bat_ObjIsGrounded(t));
    o->block->flags |= BLOCK_AIRBORNE;
    EXPECT_FALSE(Bat_ObjIsGrounded(t));
    Task* high = Placed(TASK_TAMA, 4, move, 10, 300);
    EXPECT_TRUE(Bat_TestFlag(high->battle, FLAG_AIRBORNE));
    EXPECT_FALSE(Bat_ObjIsGrounded(high));
}

}  // namespace

namespace {

class BattleObjectProcesses : public battle_test::BattleTest {};

// Block entry starts the block's process channels; each animation step
// ticks them: a WAIT of two steps hands over to the next step after the
// object's second animation step, and a FRAME process's slow motion reaches
// the speed controller through the battle engine's hooks.
TEST_F(BattleObjectProcesses, BlockEntryStartsTheChannelsAndStepsTickThem) {
    const int32_t move = AddMove(4, {Block(0)}, 1, SPEED_FIXED, 100);
    const int32_t other = AddMove(4, {Block(0)});
    WazaBlock& b = DbRoot.bodies[4].moves[move].blocks[0];
    ProcessList& waits = b.procs[PROC_CH_SPRITE];
    for (int32_t k = 0; k < 2; ++k) {
        ASSERT_EQ(ProcList_Add(&waits.steps, &waits.count, k), 1);
        ASSERT_EQ(Proc_InitStep(&waits.steps[k], PROC_WAIT, 0), 1);
        static_cast<ProcWait*>(waits.steps[k].params)->steps = 2;
    }
    Task* t = Placed(TASK_TAMA, 4, move);
    ASSERT_NE(t, nullptr);
    const ProcessChannel& ch = t->battle->procs.channels[PROC_CH_SPRITE];
    EXPECT_EQ(ch.list, &waits);
    EXPECT_EQ(ch.state, PROC_RUNNING);
    EXPECT_EQ(ch.current, 0);
    // Frame 1 is the block entry's after-step work; frames 2 and 3 step.
    Bat_UpdateObjects();
    Bat_UpdateObjects();
    EXPECT_EQ(ch.current, 0);
    Bat_UpdateObjects();
    EXPECT_EQ(t->battle->stepsInMove, 2);
    EXPECT_EQ(ch.current, 1);
    // A move change forgets the old block's lists.
    ASSERT_EQ(Bat_ObjSetMove(t, nullptr, 4, other, 0, 0), 1);
    EXPECT_EQ(ch.list, &DbRoot.bodies[4].moves[other].blocks[0].procs[PROC_CH_SPRITE]);
}

}  // namespace

namespace {

class OpponentSlowDown : public battle_test::BattleTest {};

// An actor of set 78 entering move 42 slows its opponents for its next 600
// animation steps: each opponent's speed modifier is -(countdown x 10) per
// mille (so it stands while the countdown is above 100), and every other
// actor's modifier returns to 0 when the countdown reaches 1.
TEST_F(OpponentSlowDown, Set78Move42SlowsTheOpponents) {
    for (int32_t m = 0; m <= 42; ++m)
        AddMove(78, {Block(0)});
    MakeActorSet(78);
    MakeActorSet(4);
    Task* slower = MEKA_Set(0, 0, 78, 0, 0, 10, 400, 0, 256, 0, -1, 0, 0);
    Task* enemy = MEKA_Set(2, 1, 4, 0, 0, 60, 400, 0, 256, 0, -1, 0, 0);
    Task* ally = MEKA_Set(1, 2, 4, 0, 0, 30, 400, 0, 256, 0, -1, 0, 0);
    ASSERT_NE(slower, nullptr);
    ASSERT_NE(enemy, nullptr);
    ASSERT_NE(ally, nullptr);
    ASSERT_EQ(Bat_ObjSetMove(slower, nullptr, 78, 42, 0, 0), 1);
    EXPECT_EQ(MekaSlots[0].slowDown, 600);
    Bat_UpdateObjects();
    EXPECT_EQ(MekaSlots[1].speedMod, -6000);
    EXPECT_EQ(enemy->battle->speed, 0);
    EXPECT_EQ(MekaSlots[2].speedMod, 0);
    EXPECT_EQ(ally->battle->speed, 100);
    int32_t frame = 1;
    while (MekaSlots[1].speedMod != 0 && frame < 1000) {
        Bat_UpdateObjects();
        ++frame;
        if (frame == 550) {
            // Steps on frames 2 to 549 leave 52 before this frame's step:
            // the enemy runs at 480 per mille.
            EXPECT_EQ(MekaSlots[1].speedMod, -520);
            EXPECT_EQ(enemy->battle->speed, 48);
        }
    }
    EXPECT_EQ(frame, 601);
    EXPECT_EQ(enemy->battle->speed, 100);
}

}  // namespace
