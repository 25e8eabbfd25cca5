// The battle world: the speed, brightness and zoom controllers as a table
// of requests and the values they give frame by frame, their resets, the
// pause and the experience records.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "battle/hits.h"
#include "tests/battle/battle_fixture.h"

namespace {

using battle_test::BattleTest;

class BattleWorldTest : public BattleTest {};

enum Which { SPEED, BRIGHT, ZOOM };

struct ControllerCase {
    const char* what;
    Which which;
    // Runs after the three resets, which would otherwise wipe the request, so it is held as a
    // function and called late.
    std::function<void()> request;
    std::vector<int32_t> values;  // the controller's value after each update
};

TEST_F(BattleWorldTest, Controllers) {
    auto speed = [](int k) -> SpeedSlot& { return BattleWorld.speed.slots[k]; };
    auto bright = [](int k) -> BrightSlot& { return BattleWorld.bright.slots[k]; };
    // Speeds are in 1/256 %, 25600 being full speed. An even walk from 100 to 40 % in three frames
    // passes 80 and 60 %, which slow nothing, so only 10240 shows. The approach adds 1024, 2048
    // and 3072 to 6400 and reaches 12544, or 49 %. The next step of 4096 would make 16640, or 65
    // %, which again slows nothing, so full speed returns.
    const ControllerCase cases[] = {
        {"a speed request of 60 % slows nothing",
         SPEED,
         [&] { speed(5) = {1, {}, 25600, 15360, 2, 0, 0, 0}; },
         {25600, 25600, 25600}},
        {"a timed speed request of 40 % wins",
         SPEED,
         [&] { speed(5) = {1, {}, 25600, 10240, 3, 0, 0, 0}; },
         {25600, 25600, 10240, 10240}},
        {"an approach from 25 % recovers by its growing step",
         SPEED,
         [&] { speed(3) = {0, {}, 6400, 0, 1024, 4096, 1024, 0}; },
         {7424, 9472, 12544, 25600, 25600}},
        {"the lowest of two speed requests wins",
         SPEED,
         [&] {
             speed(1) = {1, {}, 8000, 8000, 0, 0, 0, 0};
             speed(4) = {1, {}, 5000, 5000, 0, 0, 0, 0};
         },
         {5000, 5000}},
        {"the brightness farthest from 31 wins: 10 over 50",
         BRIGHT,
         [&] {
             // Distance from the neutral 31 decides, in either direction: 50 is 19 away, 10 is 21
             // away. Values are in 1/256 of a level, so 10 shows as 2560. In the approach to
             // black, a step of 2000 from 1936 would pass zero and is held at 0.
             bright(1) = {1, {}, 50 * 256, 50 * 256, 0, 0};
             bright(3) = {1, {}, 10 * 256, 10 * 256, 0, 0};
         },
         {2560, 2560}},
        {"an approach of the brightness to black",
         BRIGHT,
         [&] { bright(5) = {0, {}, 7936, 0, 2000, 0}; },
         {5936, 3936, 1936, 0, 0}},
        {"a zoom approach rises to 1500 in 10 frames and returns at 25 a frame",
         ZOOM,
         [&] { MAP_ZoomBySpeed(5, 1000, 1500, 50, 25); },
         {1050, 1100, 1150, 1200, 1250, 1300, 1350, 1400, 1450, 1500, 1475, 1450, 1425}},
        {"a timed zoom over four frames",
         ZOOM,
         [&] { MAP_ZoomByTime(2, 1000, 2000, 4); },
         {1250, 1500, 1750, 2000, 2000}},
        {"the zoom farthest from the base zoom wins",
         ZOOM,
         [&] {
             // With a base zoom of 1000 the distances are 200 and 100, so slot 1 wins although
             // slot 4 was requested later.
             MAP_ZoomByTime(1, 1200, 1200, 1);
             MAP_ZoomByTime(4, 1100, 1100, 1);
         },
         {1200, 1200}},
    };
    for (const ControllerCase& c : cases) {
        SCOPED_TRACE(c.what);
        // All three controllers are reset for each row, so a request left by the row before cannot
        // compete with the new one.
        Bat_ResetSpeed();
        Bat_ResetBrightness();
        Bat_ResetZoom();
        c.request();
        std::vector<int32_t> got;
        for (size_t f = 0; f < c.values.size(); ++f) {
            switch (c.which) {
                case SPEED:
                    Bat_UpdateSpeed();
                    got.push_back(BattleWorld.speed.head.value);
                    EXPECT_EQ(BattleWorld.speed.head.valueAfter, got.back());
                    break;
                case BRIGHT:
                    Bat_UpdateBrightness();
                    got.push_back(BattleWorld.bright.head.value);
                    EXPECT_EQ(BatBrightness, got.back() >> 8);
                    break;
                case ZOOM:
                    Bat_UpdateZoom();
                    got.push_back(BattleWorld.zoom.head.value);
                    EXPECT_EQ(BattleMap.zoom, got.back());
                    break;
            }
        }
        EXPECT_EQ(got, c.values);
    }
}

TEST_F(BattleWorldTest, TheZoomApproachEndsAtTheBaseZoomWithStepZero) {
    Bat_ResetZoom();
    MAP_ZoomBySpeed(5, 1000, 1500, 50, 25);
    // Ten steps of 50 reach 1500 and twenty of 25 bring it back to 1000, so frame 30 is the first
    // at the base again.
    for (int f = 0; f < 10 + 20; ++f)
        Bat_UpdateZoom();
    const ZoomSlot& s = BattleWorld.zoom.slots[5];
    EXPECT_EQ(s.value, 1000);
    EXPECT_EQ(s.step, 0);
    // The slot still holds a value, so a step left at 25 would carry it on to 975 and lower here.
    for (int f = 0; f < 5; ++f)
        Bat_UpdateZoom();
    EXPECT_EQ(BattleMap.zoom, 1000);
    EXPECT_EQ(s.value, 1000);
}

TEST_F(BattleWorldTest, ResetsMakeEverySlotNeutral) {
    BattleMap.baseZoom = 1200;
    Bat_ResetSpeed();
    Bat_ResetBrightness();
    Bat_ResetZoom();
    for (int k = 0; k < CTRL_SLOTS; ++k) {
        EXPECT_EQ(BattleWorld.speed.slots[k].value, SPEED_NEUTRAL);
        EXPECT_EQ(BattleWorld.bright.slots[k].value, BRIGHT_NEUTRAL);
        EXPECT_EQ(BattleWorld.bright.slots[k].target, 31);
        // -999 marks a zoom slot without a request. The neutral zoom is no fixed number, since the
        // base zoom varies; with all slots at -999 the update gives baseZoom, here 1200.
        EXPECT_EQ(BattleWorld.zoom.slots[k].value, -999);
        EXPECT_EQ(BattleWorld.zoom.slots[k].target, -999);
    }
    Bat_UpdateSpeed();
    Bat_UpdateBrightness();
    Bat_UpdateZoom();
    EXPECT_EQ(BattleWorld.speed.head.value, SPEED_NEUTRAL);
    EXPECT_EQ(BatBrightness, 31);
    EXPECT_EQ(BattleMap.zoom, 1200);
}

TEST_F(BattleWorldTest, PausingTwiceKeepsTheModeToReturnTo) {
    App_SetGameMode(GM_BATTLE);
    Bat_SetPause(1);
    EXPECT_EQ(GameMode, GM_BATTLE_PAUSE);
    EXPECT_EQ(ScreenCapture.state, 1);
    // The second call must not store GM_BATTLE_PAUSE as the mode to return to, or the resume below
    // would stay paused. It must not make a second TASK_PARTS task either.
    Bat_SetPause(1);
    EXPECT_EQ(GameMode, GM_BATTLE_PAUSE);
    EXPECT_EQ(TaskCounts[TASK_PARTS], 1);
    Bat_SetPause(0);
    EXPECT_EQ(GameMode, GM_BATTLE);
    EXPECT_EQ(ScreenCapture.state, 0);
    // Resuming outside the pause releases nothing more and keeps the mode.
    App_SetGameMode(GM_BATTLE_READY);
    Bat_SetPause(0);
    EXPECT_EQ(GameMode, GM_BATTLE_READY);
}

TEST_F(BattleWorldTest, InitPointsTheCurrentRecordsAtRecordZero) {
    Bat_InitWorld();
    EXPECT_EQ(BattleWorld.curExp, &BattleWorld.exp[0]);
    EXPECT_EQ(BattleWorld.curCombo, &BattleWorld.combo[0]);
    EXPECT_EQ(BattleWorld.playerSlot, -1);
    EXPECT_EQ(BattleWorld.slowCauser, -1);
    EXPECT_EQ(TASK_Resolve(BattleWorld.comboDisplay), nullptr);
    EXPECT_EQ(BattleWorld.exp[3].need, 50);
    // Without a player nothing is gained, and nothing is read through null.
    Bat_GainExp(2);
    EXPECT_EQ(BattleWorld.exp[0].exp, 0);
    Bat_SelectCharRecords(8);
    EXPECT_EQ(BattleWorld.curExp, &BattleWorld.exp[2]);
    // 8 selected record 2, while 99 has no record of its own and leaves the earlier choice
    // standing.
    Bat_SelectCharRecords(99);
    EXPECT_EQ(BattleWorld.curExp, &BattleWorld.exp[2]);
}

TEST_F(BattleWorldTest, ExperienceLevelsUpAndStopsAtNine) {
    MakeActorSet(4);
    Task* player = MEKA_Set(0, 0, 4, 0, 0, 100, 400, 0, 256, -998, -1, 0, 0);
    ASSERT_NE(player, nullptr);
    // Bat_GainExp gives nothing without a player, so the slot must be set first. The gauge length
    // of 2 set next is the starting point: level 1 makes it 3, but nine level-ups end at 10, so
    // one of them adds nothing.
    BattleWorld.playerSlot = 0;
    MekaSlots[0].gauges.length = 2;
    ExpRecord& e = *BattleWorld.curExp;
    Bat_GainExp(1);  // 50: level 1
    EXPECT_EQ(e.level, 1);
    EXPECT_EQ(e.exp, 0);
    EXPECT_EQ(e.total, 50);
    EXPECT_EQ(e.need, 150);
    EXPECT_EQ(MekaSlots[0].gauges.length, 3);
    Bat_GainExp(2);  // 400: 150 to level 2, 250 left of 450
    EXPECT_EQ(e.level, 2);
    EXPECT_EQ(e.exp, 250);
    EXPECT_EQ(e.need, 450);
    for (int i = 0; i < 200 && e.level < 9; ++i)
        Bat_GainExp(2);
    EXPECT_EQ(e.level, 9);
    // Reaching level 9 clears exp, total and need and drops what is left over; the gain that
    // follows must leave total at 0.
    EXPECT_EQ(e.exp, 0);
    EXPECT_EQ(e.total, 0);
    EXPECT_EQ(e.need, 0);
    EXPECT_EQ(MekaSlots[0].gauges.length, 10);
    Bat_GainExp(2);
    EXPECT_EQ(e.total, 0);
}

TEST_F(BattleWorldTest, RoundSetUpClearsTheClocksAndSetsTheTokens) {
    BattleWorld.frameCounter = 77;
    BattleWorld.endCountdown = 5;
    BattleWorld.playerSteps = 9;
    struct Case {
        int32_t difficulty, tokens;
    };
    for (const Case& c : {Case{0, 60}, Case{1, 90}, Case{2, 999}, Case{3, 35}}) {
        static int32_t difficulty;
        difficulty = c.difficulty;
        Bat_GetDifficulty = [] { return difficulty; };
        Bat_SetupRound();
        // Index 0 gets 999 at each of the four difficulties. Index 1 depends on the difficulty,
        // though not in rising order: 3 gives the fewest, 35.
        EXPECT_EQ(BattleWorld.tokens[0], 999);
        EXPECT_EQ(BattleWorld.tokens[1], c.tokens);
    }
    EXPECT_EQ(BattleWorld.frameCounter, 0u);
    EXPECT_EQ(BattleWorld.endCountdown, 0);
    EXPECT_EQ(BattleWorld.playerSteps, 0);
}

}  // namespace

namespace {

class ExperienceOrbs : public battle_test::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        // The orbs are moves 30 to 32 of set 3, and moves are numbered as they are added, so the
        // lower ones must exist first.
        for (int32_t m = 0; m <= 32; ++m)
            AddMove(3, {battle_test::Block(0)});
        MakeActorSet(4);
        MakeActorSet(6);
    }
    // The orbs of moves 30, 31 and 32 now alive.
    std::vector<int32_t> Orbs() {
        // Walks the active list by index until a negative one ends it. The battle part is tested
        // for null before set and moveNo are read. The index moveNo - 30 stays within the three
        // counters because set 3 ends at move 32.
        std::vector<int32_t> n(3, 0);
        for (int32_t i = TaskActiveHead; i >= 0; i = TASK_DATA[i]->next) {
            const Task* t = TASK_DATA[i];
            if (t->category == TASK_EFFECT && t->battle && t->battle->set == 3 &&
                t->battle->moveNo >= 30)
                n[t->battle->moveNo - 30]++;
        }
        return n;
    }
};

// Amounts are in 1/450 of an experience point: 180000 an orb of move 32,
// 22500 one of move 31, 450 one of move 30; the rest is dropped.
TEST_F(ExperienceOrbs, AmountsMakeOrbs) {
    Task* player = MEKA_Set(0, 0, 4, 0, 0, 10, 400, 0, 256, 0, -1, 0, 0);
    struct Case {
        int32_t mode, amount;
        bool target;
        std::vector<int32_t> orbs;  // of moves 30, 31, 32
    };
    // The largest orbs are taken first: 203849 gives one of 180000, one of 22500 and two of 450,
    // and 449 is dropped. In the practice and hell modes, or without a target, 675 gives none
    // although it would pay for one.
    const Case cases[] = {
        {GM_BATTLE, 675, true, {1, 0, 0}},
        {GM_BATTLE, 449, true, {0, 0, 0}},
        {GM_BATTLE, 180000 + 22500 + 900 + 449, true, {2, 1, 1}},
        {GM_SURVIVAL, 45000, true, {0, 2, 0}},
        {GM_PRACTICE, 675, true, {0, 0, 0}},
        {GM_HELL, 675, true, {0, 0, 0}},
        {GM_BATTLE, 675, false, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.amount);
        App_SetGameMode(c.mode);
        // Removes the orbs of the row before; the player stays, as later rows still use it as the
        // target.
        TASK_DeleteBattle();
        Bat_DropExp(100, 300, c.amount, c.target ? player : nullptr);
        EXPECT_EQ(Orbs(), c.orbs);
    }
    EXPECT_EQ(Bat_NoExpOrbs(), 1);
    App_SetGameMode(GM_BATTLE);
    Bat_DropExp(100, 300, 450, player);
    EXPECT_EQ(Bat_NoExpOrbs(), 0);
}

// A defeated enemy worth no yield gives 450 units, times 1.5 unless the
// player plays set 4: one orb of move 30 either way, placed with two draws.
TEST_F(ExperienceOrbs, AnEnemysOrbs) {
    struct Case {
        int32_t playerSet, special;
        std::vector<int32_t> orbs;
    };
    // 675 units still make one orb, with 225 dropped. Three orbs need 1350 to 1799 units, so the
    // special enemy must give at least twice the 675.
    const Case cases[] = {{4, 0, {1, 0, 0}}, {6, 0, {1, 0, 0}}, {6, 1, {3, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.playerSet << " " << c.special);
        Task* player = MEKA_Set(0, 0, c.playerSet, 0, 0, 10, 400, 0, 256, 0, -1, 0, 0);
        BattleWorld.playerSlot = 0;
        BattleWorld.playerSet = c.playerSet;
        Task* enemy = MEKA_Set(2, 1, 4, 0, 0, 300, 400, 0, 256, 0, -1, 0, c.special);
        Sys_Srand(3);
        Bat_DropEnemyExp(enemy);
        EXPECT_EQ(Orbs(), c.orbs);
        // The same seed again lets the test repeat the two draws: x first, up to 16 to either side
        // of 300, then y, 0 to 15 less than 400. One pair serves all orbs of an enemy, since the
        // three of the last row share the point.
        Sys_Srand(3);
        const int32_t x = 300 + 16 - Sys_Rand() % 33;
        const int32_t y = 400 - Sys_Rand() % 16;
        for (int32_t i = TaskActiveHead; i >= 0; i = TASK_DATA[i]->next) {
            const Task* t = TASK_DATA[i];
            if (t->category != TASK_EFFECT)
                continue;
            EXPECT_EQ(t->position->now.x, x);
            EXPECT_EQ(t->position->now.y, y);
            EXPECT_EQ(TASK_Resolve(t->battle->target1), player);
        }
        TASK_DeleteBattle();
        TASK_Delete(enemy);
        TASK_Delete(player);
    }
}

}  // namespace

namespace {

class OrbCollection : public battle_test::BattleTest {};

// An orb whose move ends credits its kind; a meka is kept in the staging.
TEST_F(OrbCollection, CollectingAnOrbGainsItsExperience) {
    for (int32_t m = 0; m <= 32; ++m)
        AddMove(3, {battle_test::Block(0)});
    MakeActorSet(4);
    Task* player = MEKA_Set(0, 0, 4, 0, 0, 10, 400, 0, 256, 0, -1, 0, 0);
    BattleWorld.playerSlot = 0;
    Task* orb = Bat_ObjCreate(TASK_EFFECT);
    // Move 31 is the middle orb, credited as Bat_GainExp(1) would be: 50, just enough for level 1.
    ASSERT_EQ(Bat_ObjPlace(orb, nullptr, 3, 31, 0, 0, 0, 0), 1);
    EXPECT_EQ(Bat_ObjCollectExp(orb), 1);
    EXPECT_EQ(BattleWorld.curExp->total, 50);
    EXPECT_EQ(BattleWorld.curExp->level, 1);
    App_SetGameMode(GM_BATTLE_READY);
    EXPECT_EQ(Bat_ObjCollectExp(player), 0);
    App_SetGameMode(GM_BATTLE);
    EXPECT_EQ(Bat_ObjCollectExp(player), 1);
}

}  // namespace

namespace {

class BattleResetTest : public battle_test::BattleTest {};

// The reset deletes the bullets, effects and companions, resets the
// controllers and puts every remaining actor back on the ground standing.
TEST_F(BattleResetTest, ResetClearsTheFieldAndStandsTheActors) {
    MekaParams* p = MakeActorSet(4);
    const int32_t hurt = AddMove(4, {battle_test::Block(1)});
    // Gives the recoil command a move, so that Meka_SetState below can put the actor in a state
    // other than standing.
    p->slotMove[CMD_RECOIL] = hurt;
    MakeActorSet(11);
    Task* actor = MEKA_Set(2, 0, 4, 0, 0, 120, 300, 0, 256, 0, -1, 0, 0);
    Task* companion = MEKA_Set(1, 1, 11, 0, 0, 10, 400, 0, 256, 0, -1, 0, 0);
    ASSERT_NE(actor, nullptr);
    ASSERT_NE(companion, nullptr);
    // References are taken while the tasks are alive: after the reset the plain pointers are
    // stale, whereas TASK_Resolve gives null for a deleted task.
    const TaskRef companionRef = TASK_Ref(companion);
    Task* shot = Placed(TASK_TAMA, 4, 0);
    Task* fx = Placed(TASK_EFFECT, 4, 0);
    const TaskRef shotRef = TASK_Ref(shot), fxRef = TASK_Ref(fx);
    ASSERT_EQ(Meka_SetState(actor, -999, CMD_RECOIL, 0), 1);
    MekaSlots[0].cancelOpen = 0;
    BattleWorld.speed.slots[2].value = 5000;
    BattleWorld.bright.slots[1].value = 100;
    MAP_ZoomByTime(3, 1500, 1500, 4);
    Bat_Reset(1);
    EXPECT_EQ(TASK_Resolve(shotRef), nullptr);
    EXPECT_EQ(TASK_Resolve(fxRef), nullptr);
    EXPECT_EQ(TASK_Resolve(companionRef), nullptr);
    EXPECT_EQ(MekaSlots[1].inUse, 0);
    EXPECT_EQ(BattleWorld.speed.slots[2].value, SPEED_NEUTRAL);
    EXPECT_EQ(BattleWorld.bright.slots[1].value, BRIGHT_NEUTRAL);
    EXPECT_EQ(BattleWorld.zoom.slots[3].value, -999);
    EXPECT_EQ(BatBrightness, 31);
    EXPECT_EQ(MekaSlots[0].cmdSlot, CMD_STAND);
    EXPECT_EQ(MekaSlots[0].cancelOpen, 1);
    EXPECT_EQ(actor->position->now.x, 120);
    EXPECT_EQ(actor->position->now.y, BattleMap.groundLine);
    EXPECT_EQ(actor->position->now.z, 0);
}

}  // namespace

// Survival turns each orb the player collects into shop points, at any
// level; the other modes do not.
TEST_F(BattleWorldTest, SurvivalCountsEveryOrbAsShopPoints) {
    static int32_t points;
    points = 0;
    HitHooks.survivalAddPoints = [](int32_t p) { points += p; };
    MakeActorSet(4);
    Task* player = MEKA_Set(0, 0, 4, 0, 0, 100, 400, 0, 256, -998, -1, 0, 0);
    ASSERT_NE(player, nullptr);
    BattleWorld.playerSlot = 0;
    App_SetGameMode(GM_BATTLE);
    Bat_GainExp(2);
    EXPECT_EQ(points, 0);
    App_SetGameMode(GM_SURVIVAL);
    Bat_GainExp(0);
    Bat_GainExp(1);
    Bat_GainExp(2);
    // Kinds 0, 1 and 2 are worth 1, 50 and 400 points. At level 9 experience no longer grows, yet
    // kind 2 still adds its 400: 451 + 400 = 851.
    EXPECT_EQ(points, 451);
    BattleWorld.curExp->level = 9;
    Bat_GainExp(2);
    EXPECT_EQ(points, 851);
    // A defeated player collects nothing.
    player->battle->state |= OBJ_DEFEATED;
    Bat_GainExp(2);
    EXPECT_EQ(points, 851);
    // The hook is global and outlives the test; left set, it would go on counting in later ones.
    HitHooks.survivalAddPoints = nullptr;
    App_SetGameMode(GM_ADVENTURE);
}
