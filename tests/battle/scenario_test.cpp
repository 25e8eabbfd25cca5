// The scenario's battle functions on the real actors, world and camera:
// the clock, the script's stop and go around a pause, effects with a
// missing parent, a release run twice, the script's slow motion and
// brightness requests, counted set loads with companions, the untrusted
// ids and sets of placing and removing, the player's hand-over, the battle
// modes' start table and the patterns cleared.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "battle/battle.h"
#include "battle/effstream.h"
#include "battle/meka.h"
#include "battle/scenario.h"
#include "battle/scriptstate.h"
#include "engine/mekaparams.h"
#include "engine/moveset.h"
#include "tests/battle/battle_fixture.h"

namespace {

using battle_test::Block;

// The script's wait word as these tests keep it: 1 is the stopped state, 2 the running one. It
// lives outside the fixture because the hook lambdas in SetUp capture nothing and so cannot reach
// a member.
uint32_t gWait = 0;

// Each test starts with no actors, no effect streams and a running script, and changes the real
// global state from there. Whatever a test places or loads is taken down in TearDown, so a test
// need not clean up after itself.
class ScenarioTest : public battle_test::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        Bat_InitScriptState();
        Meka_ResetSlots();
        Eft_StreamClear();
        // Starting at 2 lets a test tell a request that stops the script (1) from one that leaves
        // it alone.
        gWait = 2;
        Bat_GetScriptWait = [] { return gWait; };
        Bat_SetScriptWait = [](uint32_t v) { gWait = v; };
        SCR_Modes = ScenarioModeHooks();
        // Loading set 10 brings in 11 and 12, and 14 brings in 15 and 16, so the companions have
        // to exist as well. A set missing from this list, such as 40, serves as one without actor
        // parameters.
        for (int32_t set : {4, 5, 6, 10, 11, 12, 14, 15, 16})
            MakeActorSet(set);
        // Move 0 of set 3 is the one that the effect test asks for with Eft_Set(3, 0, ...).
        AddMove(3, {Block(0)});
    }
    void TearDown() override {
        // Here -1 means every actor, then every set. The actors go first, so that none still
        // stands on a set while it is released.
        Meka_Remove(-1);
        Meka_Release(-1);
        Bat_InitScriptState();
        // The hooks are global and would otherwise go on writing gWait during tests of other
        // fixtures in the same program.
        Bat_GetScriptWait = nullptr;
        Bat_SetScriptWait = nullptr;
        SCR_Modes = ScenarioModeHooks();
        BattleTest::TearDown();
    }
    // An actor of set on side at x (1: placed).
    int32_t Place(int32_t id, int32_t set, int32_t side, int32_t x = 240) {
        // Side 0 passes 0 after the side and the other sides pass 1. The remaining values are
        // fixed, so cases differ only in id, set, side and x. The result is 1 when the actor was
        // placed and 0 when it was refused.
        return Meka_Place(id, set, side, side == 0 ? 0 : 1, x, 0, 1, 1, 256, 0, 0, 0, -1);
    }
    // Goes by the inUse flag alone; whether the slot's task still resolves is not looked at.
    std::set<int32_t> UsedSlots() const {
        std::set<int32_t> out;
        for (int32_t i = 0; i < MEKA_SLOTS; ++i)
            if (MekaSlots[i].inUse)
                out.insert(i);
        return out;
    }
    // Counts the trace lines that match text. Lines stay in the trace from one case to the next,
    // so a caller in a loop compares the count before and after. The cast is needed because
    // char8_t is a type of its own.
    size_t Lines(const char8_t* text) const {
        return display_.TraceLines(reinterpret_cast<const char*>(text)).size();
    }
    Task* Actor(int32_t slot) const { return TASK_Resolve(MekaSlots[slot].task); }
};

TEST_F(ScenarioTest, ClockReadsTheFrameCounterOrTheBattleClock) {
    BattleWorld.frameCounter = 7;
    BattleWorld.battleClock = 99;
    struct Case {
        int32_t which;
        bool reset;
        int32_t want;
    };
    // The rows share one state. The reset in the fourth row clears the battle clock only, so the
    // fifth still reads 7 from the frame counter. The numbers 1 and -5 both select the battle
    // clock.
    const Case cases[] = {
        {0, false, 7}, {1, false, 99}, {-5, false, 99}, {1, true, 0}, {0, true, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.which << " reset " << c.reset);
        if (c.reset)
            SCR_ResetClock();
        EXPECT_EQ(SCR_GetClock(c.which), c.want);
    }
}

TEST_F(ScenarioTest, PauseLetsTheScriptRunAndResumeStopsItAgain) {
    struct Case {
        int32_t before, mode;  // the mode before the pause (-1: none)
        int32_t on;
        uint32_t wait;
        int32_t modeAfter;
        uint8_t display;
    };
    const Case cases[] = {
        // The fight paused: the script runs; resumed: it stops until the end.
        {-1, GM_BATTLE, 1, 2, GM_BATTLE_PAUSE, BAT_DISPLAY_PAUSED},
        {GM_BATTLE, GM_BATTLE_PAUSE, 0, 1, GM_BATTLE, BAT_DISPLAY_ON},
        // Staging paused: the script runs on; resumed: it still runs.
        {-1, GM_BATTLE_READY, 1, 2, GM_BATTLE_PAUSE, BAT_DISPLAY_PAUSED},
        {GM_BATTLE_READY, GM_BATTLE_PAUSE, 0, 2, GM_BATTLE_READY, BAT_DISPLAY_ON},
        {-1, GM_BATTLE_READY, 0, 2, GM_BATTLE_READY, BAT_DISPLAY_ON},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " on " << c.on);
        // Setting the earlier mode first gives the resume something to return to: GM_BATTLE, then
        // GM_BATTLE_PAUSE, then on 0 ends in GM_BATTLE again.
        if (c.before >= 0)
            App_SetGameMode(c.before);
        App_SetGameMode(c.mode);
        // Every row begins with the script stopped, so a 2 afterwards must have been written by
        // SCR_BattlePause. Only the resumed fight ends at 1.
        gWait = 1;
        SCR_BattlePause(c.on);
        EXPECT_EQ(gWait, c.wait);
        EXPECT_EQ(GameMode, c.modeAfter);
        EXPECT_EQ(BatScript.display, c.display);
        // Lifts a pause that the row has left on, so that it does not reach into the next one.
        Bat_SetPause(0);
    }
}

TEST_F(ScenarioTest, SuspendAndResumeTouchOnlyTheStoppedState) {
    // Only a wait of exactly 1 is turned into 2. Other values, here 4 and 0, must come through
    // unchanged, since a resume may not end a wait that it did not start.
    const std::pair<uint32_t, uint32_t> resume[] = {{1, 2}, {2, 2}, {0x4, 0x4}, {0, 0}};
    for (auto [before, after] : resume) {
        gWait = before;
        SCR_Resume();
        EXPECT_EQ(gWait, after) << before;
    }
    // The last pair left gWait at 0, so the 1 can come only from this call.
    SCR_Suspend();
    EXPECT_EQ(gWait, 1u);
}

TEST_F(ScenarioTest, EffectWithAMissingParentShowsTheBoxAndPlacesNothing) {
    struct Case {
        bool player;
        int32_t parent;
        int32_t want;
        const char8_t* box;  // null: none
    };
    // want is both the return value and the number of effect tasks added. Without a player
    // SCR_PLAYER_ID comes down to -1, which is the id the box then shows. Id 9 is free, while 40
    // and -7 lie outside the slots.
    const Case cases[] = {
        {false, SCR_NO_PARENT, 1, nullptr}, {false, SCR_PLAYER_ID, 0, u8"キャラＩＤ -1|"},
        {true, SCR_PLAYER_ID, 1, nullptr},  {true, 9, 0, u8"キャラＩＤ 9|"},
        {true, 40, 0, u8"キャラＩＤ 40|"},  {true, -7, 0, u8"キャラＩＤ -7|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.player << " parent " << c.parent);
        // Each row starts without actors and without a player, whatever the row before had placed.
        Meka_Remove(-1);
        BattleWorld.playerSlot = -1;
        if (c.player)
            ASSERT_EQ(Place(2, 4, 0), 1);
        const size_t boxes = c.box ? Lines(c.box) : 0;
        // The effects of earlier rows may still be alive, so the task count is compared with its
        // value just before the call.
        const int32_t before = TaskCounts[TASK_EFFECT];
        EXPECT_EQ(Eft_Set(3, 0, 100, 20, c.parent), c.want);
        EXPECT_EQ(TaskCounts[TASK_EFFECT] - before, c.want);
        if (c.box)
            EXPECT_EQ(Lines(c.box), boxes + 1);
    }
    // A stream with the missing parent is not started either.
    Meka_Remove(-1);
    BattleWorld.playerSlot = -1;
    Eft_StreamSet(0, 3, 0, 3, 1, SCR_PLAYER_ID);
    EXPECT_EQ(EffectStreams[0].inUse, 0);
}

TEST_F(ScenarioTest, ReleasingTwiceLogsTwiceAndLeavesNothingLoaded) {
    // SetUp has already added one move. The loop fills the set up to 33, because Bat_Start
    // preloads moves as high as 32.
    while (DbRoot.bodies[3].moveCount < 33)
        AddMove(3, {Block(0)});
    // This is the mode that Bat_Release has to bring back at the end, so it is set before the
    // battle starts.
    App_SetGameMode(GM_ADVENTURE);
    Bat_Start();
    EXPECT_EQ(GameMode, GM_BATTLE_READY);
    EXPECT_EQ(BatScript.display, BAT_DISPLAY_ON);
    EXPECT_EQ(BattleWorld.curExp, &BattleWorld.exp[0]);
    const GrpRuntime& effects = DbRuntime.grps[3];
    ASSERT_NE(effects.moveRefs, nullptr);
    for (int32_t m = 0; m < 33; ++m) {
        // Nine moves are taken in advance with one reference each; the other 24 must stay at 0
        // until something uses them.
        const bool preloaded = m == 5 || m == 7 || m == 9 || m == 11 || m == 12 || m == 29 ||
                               m == 30 || m == 31 || m == 32;
        EXPECT_EQ(effects.moveRefs[m], preloaded ? 1 : 0) << m;
    }
    ASSERT_EQ(Place(0, 4, 0), 1);
    ASSERT_EQ(Place(1, 10, 2, 400), 1);
    // Set 11 was never asked for by name: it came in with set 10, and the release has to free it
    // too.
    EXPECT_GT(DbRuntime.grps[11].refCount, 0);

    Bat_Release();
    // The second call repeats both trace lines, but it finds nothing left to free. The counts
    // checked below must still be 0 and not have dropped under it.
    Bat_Release();
    EXPECT_EQ(Lines(u8"battle release"), 2u);
    EXPECT_EQ(Lines(u8"■Bat_Release 8"), 2u);
    EXPECT_EQ(GameMode, GM_ADVENTURE);
    EXPECT_EQ(BatScript.display, BAT_DISPLAY_NONE);
    EXPECT_TRUE(UsedSlots().empty());
    for (int32_t set : {3, 4, 10, 11, 12})
        EXPECT_EQ(DbRuntime.grps[set].refCount, 0) << set;
    for (int32_t set = 0; set < BATTLE_SETS; ++set)
        EXPECT_EQ(BatScript.loadCount[set], 0) << set;
}

TEST_F(ScenarioTest, SlowMotionIsCappedAtHalfSpeedAndMinus999Keeps) {
    // Speeds are percentages times 256, so 30 is stored as 7680. Anything above 51 is cut to 51:
    // both 100 and 52 become 13056. A frame count of 0 or -4 becomes a step of 1, and SCR_KEEP
    // leaves that end of the slot as it was.
    struct Case {
        int32_t frames, from, to;
        int32_t value, target, step;
    };
    // The slot holds 5000 towards 6000 before each request.
    const Case cases[] = {
        {10, 100, 100, 51 * 256, 51 * 256, 10}, {10, 51, 52, 51 * 256, 51 * 256, 10},
        {0, 30, 40, 30 * 256, 40 * 256, 1},     {-4, 30, 40, 30 * 256, 40 * 256, 1},
        {5, SCR_KEEP, 20, 5000, 20 * 256, 5},   {5, 20, SCR_KEEP, 20 * 256, 6000, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " " << c.from << " " << c.to);
        SpeedSlot& s = BattleWorld.speed.slots[5];
        s.mode = 0;
        s.value = 5000;
        s.target = 6000;
        SCR_SlowMotion(c.frames, c.from, c.to);
        EXPECT_EQ(s.mode, 1);
        EXPECT_EQ(s.value, c.value);
        EXPECT_EQ(s.target, c.target);
        EXPECT_EQ(s.step, c.step);
    }
    // 51 % counts as full speed: the script cannot ask for less slowing.
    Bat_ResetSpeed();
    SCR_SlowMotion(10, 100, 100);
    // From and to are equal, so a single update is enough to show the final speed in head.value.
    Bat_UpdateSpeed();
    EXPECT_EQ(BattleWorld.speed.head.value, SPEED_NEUTRAL);
    SCR_SlowMotion(10, 50, 50);
    Bat_UpdateSpeed();
    EXPECT_EQ(BattleWorld.speed.head.value, 50 * 256);
}

TEST_F(ScenarioTest, BrightFadeKeepsTheSlotValueForMinus999) {
    BrightSlot& s = BattleWorld.bright.slots[5];
    s.value = 3000;
    s.target = 4000;
    SCR_BrightFade(0, SCR_KEEP, 63);
    EXPECT_EQ(s.mode, 1);
    EXPECT_EQ(s.value, 3000);
    EXPECT_EQ(s.target, 63 * 256);
    EXPECT_EQ(s.step, 1);
    // This request works on what the first one left: the start is overwritten with 0, while the
    // target stays at 63 * 256 and does not go back to 4000.
    SCR_BrightFade(30, 0, SCR_KEEP);
    EXPECT_EQ(s.value, 0);
    EXPECT_EQ(s.target, 63 * 256);
    EXPECT_EQ(s.step, 30);
}

TEST_F(ScenarioTest, CompanionSetsComeAndGoWithTheirSet) {
    struct Case {
        int32_t set;
        int32_t companions[2];
    };
    for (const Case& c : {Case{10, {11, 12}}, Case{14, {15, 16}}}) {
        SCOPED_TRACE(c.set);
        // Two loads and one release leave a count of 1 for the set and also for each companion, so
        // the companions are counted on every load and not just on the first.
        Meka_Load(c.set);
        Meka_Load(c.set);
        Meka_Release(c.set);
        for (int32_t s : {c.set, c.companions[0], c.companions[1]}) {
            EXPECT_EQ(BatScript.loadCount[s], 1) << s;
            EXPECT_GT(DbRuntime.grps[s].refCount, 0) << s;
        }
        // The last release takes all three counts to 0, and only then are the references to the
        // graphics dropped.
        Meka_Release(c.set);
        for (int32_t s : {c.set, c.companions[0], c.companions[1]}) {
            EXPECT_EQ(BatScript.loadCount[s], 0) << s;
            EXPECT_EQ(DbRuntime.grps[s].refCount, 0) << s;
        }
    }
}

TEST_F(ScenarioTest, SetsThatAreNotLoadedOrOutOfRangeAreRefused) {
    for (int32_t set : {-5, 94, 200, -999})
        Meka_Load(set);
    for (int32_t set = 0; set < BATTLE_SETS; ++set)
        EXPECT_EQ(BatScript.loadCount[set], 0) << set;
    const char8_t* box = u8"ロードされてない番号(";
    // Set 4 exists but is not loaded, the others are out of range, and all of them get the same
    // box. The list uses -2 because -1 would mean every set.
    for (int32_t set : {4, 94, 200, -2}) {
        SCOPED_TRACE(set);
        const size_t before = Lines(box);
        Meka_Release(set);
        EXPECT_EQ(Lines(box), before + 1);
    }
    // Release of every set frees each once, companions included.
    Meka_Load(10);
    Meka_Load(4);
    Meka_Release(-1);
    for (int32_t set : {4, 10, 11, 12}) {
        EXPECT_EQ(BatScript.loadCount[set], 0) << set;
        EXPECT_EQ(DbRuntime.grps[set].refCount, 0) << set;
    }
}

TEST_F(ScenarioTest, PlacingValidatesBeforeTheIdBecomesThePlayer) {
    struct Case {
        int32_t id, set, side;
        int32_t placed;
        int32_t playerSlot, playerSet;
    };
    // playerSlot and playerSet are the values expected after the row. The rows build on each
    // other: a refused row must leave them alone, an actor on side 2 does not become the player,
    // and the one on side 0 does.
    const Case cases[] = {
        {99, 4, 0, 0, -1, -1},
        {-1, 4, 0, 0, -1, -1},
        {SCR_PLAYER_ID, 4, 0, 0, -1, -1},
        {2, 200, 0, 0, -1, -1},
        {2, -3, 0, 0, -1, -1},
        {3, 5, 2, 1, -1, -1},
        {2, 4, 0, 1, 2, 4},
        // A set without actor parameters places nothing: the player stays.
        {5, 40, 0, 0, 2, 4},
    };
    // Cleared once and not in each row, since the last row has to find the player placed by the
    // row before it.
    BattleWorld.playerSlot = -1;
    BattleWorld.playerSet = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " set " << c.set);
        EXPECT_EQ(Place(c.id, c.set, c.side), c.placed);
        EXPECT_EQ(BattleWorld.playerSlot, c.playerSlot);
        EXPECT_EQ(BattleWorld.playerSet, c.playerSet);
    }
    EXPECT_EQ(UsedSlots(), (std::set<int32_t>{2, 3}));
    // Place passes no 400, so the y in the line is the height that the placing itself worked out.
    EXPECT_EQ(Lines(u8"actor 2 set 4 side 0 x 240 y 400"), 1u);
    EXPECT_EQ(Lines(u8"actor 3 set 5 side 2 x 240 y 400"), 1u);
    // The set is loaded once for its actors.
    EXPECT_EQ(BatScript.loadCount[4], 1);
    ASSERT_EQ(Place(6, 4, 1), 1);
    EXPECT_EQ(BatScript.loadCount[4], 1);
    // A new actor starts with no forced facing and no current pattern.
    EXPECT_EQ(MekaSlots[6].alg.forcedFacing, FACING_NONE);
    EXPECT_EQ(MekaSlots[6].alg.current, ALG_NONE);
}

TEST_F(ScenarioTest, RemoveTakesOneActorEveryActorOrEveryEnemy) {
    struct Case {
        bool player;
        int32_t id;
        std::set<int32_t> left;
    };
    // Actor 0 is the player, 1 is on side 1, and 2 and 3 are on side 2. So -2 takes 2 and 3, and
    // -1 takes all four. Ids 40 and 7 name no actor and remove nothing, as does SCR_PLAYER_ID when
    // there is no player.
    const Case cases[] = {
        {true, -2, {0, 1}},
        {true, -1, {}},
        {true, 2, {0, 1, 3}},
        {true, SCR_PLAYER_ID, {1, 2, 3}},
        {true, 40, {0, 1, 2, 3}},
        {true, 7, {0, 1, 2, 3}},
        {false, SCR_PLAYER_ID, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.player << " id " << c.id);
        Meka_Remove(-1);
        BattleWorld.playerSlot = -1;
        if (c.player)
            ASSERT_EQ(Place(0, 4, 0), 1);
        ASSERT_EQ(Place(1, 6, 1, 300), 1);
        ASSERT_EQ(Place(2, 5, 2, 400), 1);
        ASSERT_EQ(Place(3, 5, 2, 500), 1);
        Meka_Remove(c.id);
        std::set<int32_t> want = c.left;
        if (!c.player)
            want.erase(0);
        EXPECT_EQ(UsedSlots(), want);
    }
}

TEST_F(ScenarioTest, PlayerControlIsHandedBetweenActors) {
    App_SetGameMode(GM_BATTLE_READY);
    ASSERT_EQ(Place(0, 4, 0), 1);
    ASSERT_EQ(Place(1, 6, 1, 300), 1);
    ASSERT_EQ(Place(2, 5, 2, 400), 1);
    // Enemies and unknown sets are not found.
    EXPECT_EQ(Bat_SetPlayerMeka(5, 0), 0);
    EXPECT_EQ(Bat_SetPlayerMeka(12, 0), 0);

    // The actor is looked up by its set, not its id: set 6 belongs to actor 1. The second argument
    // gives it to the player (0), to the computer (1) or freezes it (2). The former player changes
    // places with it, so both side counts stay at 1.
    EXPECT_EQ(Bat_SetPlayerMeka(6, 0), 1);
    EXPECT_EQ(BattleWorld.playerSlot, 1);
    EXPECT_EQ(BattleWorld.playerSet, 6);
    EXPECT_EQ(MekaSlots[1].side, 0);
    EXPECT_EQ(MekaSlots[1].cpu, 0);
    EXPECT_EQ(MekaSlots[0].side, 1);
    EXPECT_EQ(MekaSlots[0].cpu, 1);
    EXPECT_EQ(BattleWorld.sideCount[0], 1);
    EXPECT_EQ(BattleWorld.sideCount[1], 1);

    // Handed to the computer: no player is left.
    EXPECT_EQ(Bat_SetPlayerMeka(6, 1), 1);
    EXPECT_EQ(BattleWorld.playerSlot, -1);
    EXPECT_EQ(BattleWorld.playerSet, -1);
    EXPECT_EQ(MekaSlots[1].side, 1);
    EXPECT_EQ(MekaSlots[1].cpu, 1);

    // Frozen: suspend requested and hidden.
    EXPECT_EQ(Bat_SetPlayerMeka(4, 2), 1);
    EXPECT_EQ(Bat_Obj(Actor(0))->suspend, 1);
    EXPECT_EQ(SprObj_Get(TASK_MainSprite(Actor(0)))->visible, 0);

    // Outside the scenario battle's modes nothing is found.
    App_SetGameMode(GM_ADVENTURE);
    // The actor of set 4 is still placed, so the 0 is due to the mode alone.
    EXPECT_EQ(Bat_SetPlayerMeka(4, 0), 0);
}

TEST_F(ScenarioTest, BattleModesStartThroughTheTableOrSayTheyAreNotBuilt) {
    // Static, so that the lambda below can reach it without a capture. It therefore outlives the
    // test and is cleared first in case the test is repeated.
    static std::vector<int32_t> got;
    got.clear();
    const int32_t args[13] = {3, 1, 4, 1, 5};
    SCR_OpenMode(SCRMODE_BLOCKING, args);
    EXPECT_EQ(Lines(u8"not built yet: battle mode 118"), 1u);
    // The script must not be stopped for a mode that cannot start, as nothing would set it going
    // again. With a start function in the table, the same call leaves the wait at 1.
    EXPECT_EQ(gWait, 2u);

    SCR_Modes.start[SCRMODE_CHRSEL] = [](const int32_t* a) { got.assign(a, a + 5); };
    SCR_OpenMode(SCRMODE_CHRSEL, args);
    EXPECT_EQ(gWait, 1u);
    EXPECT_EQ(got, (std::vector<int32_t>{3, 1, 4, 1, 5}));

    // Results without a mode: none chosen, not cleared.
    EXPECT_EQ(SCR_ChrSelResult(0), -1);
    EXPECT_EQ(SCR_ChrSelResult2(0), -1);
    EXPECT_EQ(SCR_StageSelResult(), -1);
    EXPECT_EQ(SCR_BlockingSelResult(), -1);
    EXPECT_EQ(SCR_TrialRoundsResult(), 0);
    for (int32_t e = 0; e < SCRMODE_COUNT; ++e)
        EXPECT_GE(SCR_ModeCommand(ScenarioModeEntry(e)), 107);
}

TEST_F(ScenarioTest, KillsOfIdsOutsideTheTableAreZero) {
    // Written straight into the slot with no actor placed: the kills are read from the table
    // whether or not the slot is in use.
    MekaSlots[4].kills = 6;
    BattleWorld.playerSlot = 4;
    for (auto [id, want] : {std::pair{4, 6}, {SCR_PLAYER_ID, 6}, {32, 0}, {-1, 0}, {1000, 0}})
        EXPECT_EQ(SCR_GetMekaKills(id), want) << id;
    BattleWorld.playerSlot = -1;
    EXPECT_EQ(SCR_GetMekaKills(SCR_PLAYER_ID), 0);
}

TEST_F(ScenarioTest, FacingIsForcedOrLetGo) {
    ASSERT_EQ(Place(0, 4, 0), 1);
    struct Case {
        int32_t f;
        int32_t forced, facing;
        uint8_t code;
    };
    const Case cases[] = {
        {0, 180, 180, 4}, {1, 0, 0, 8}, {7, 0, 0, 8}, {SCR_KEEP, FACING_NONE, 0, 8}};
    // The rows follow each other on one actor. SCR_KEEP drops the forced value only, so the facing
    // of 0 and the code 8 match what the row before left behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.f);
        Meka_SetFacing(0, c.f);
        EXPECT_EQ(MekaSlots[0].alg.forcedFacing, c.forced);
        EXPECT_EQ(Bat_Obj(Actor(0))->facing, c.facing);
        EXPECT_EQ(MekaSlots[0].facing, c.code);
    }
    Meka_SetFacing(40, 1);  // no actor: nothing
}

TEST_F(ScenarioTest, ClearingRunningPatternsStandsAWalkingActor) {
    MekaParams* p = MakeActorSet(4);
    p->slotMove[1] = 0;
    ASSERT_EQ(Place(0, 4, 0), 1);
    MekaAlgArea& alg = MekaSlots[0].alg;
    alg.slots[0].state = ALG_SET;
    alg.slots[1].state = ALG_SET;
    alg.current = 0;
    alg.speed = 512;
    // The patterns were written directly into the slots, so the count of running ones is set by
    // hand to match the one that is current.
    BatScript.runningPatterns = 1;
    ASSERT_EQ(Meka_SetState(Actor(0), -999, 1, 0), 1);
    Meka_AlgClear(0);
    EXPECT_EQ(alg.current, ALG_NONE);
    // Slot 1 had not begun yet and is freed all the same. The walk ends too: the actor goes to
    // CMD_STAND with speed 0 instead of moving on without a pattern.
    EXPECT_EQ(alg.slots[1].state, ALG_FREE);
    EXPECT_EQ(BatScript.runningPatterns, 0);
    EXPECT_EQ(MekaSlots[0].cmdSlot, CMD_STAND);
    EXPECT_EQ(alg.speed, 0);
    // Again, with nothing running: the count stays.
    Meka_AlgClear(0);
    // Counting down without a look at the current pattern would give -1 here.
    EXPECT_EQ(BatScript.runningPatterns, 0);
    // These two calls only have to return. SCR_PLAYER_ID is actor 0, placed on side 0 and already
    // cleared, and 77 is no slot.
    Meka_AlgClear(SCR_PLAYER_ID);
    Meka_AlgClear(77);
}

}  // namespace
