// The scenario's staging tools, each through the battle frame
// (App_RunBattleFrame): the enemy spawner's waves, the battle events, the
// movement patterns of GM_BATTLE_READY and the script waits.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "battle/battle.h"
#include "battle/chg.h"
#include "battle/frames.h"
#include "battle/patterns.h"
#include "battle/scenario.h"
#include "battle/spawner.h"
#include "battle/waits.h"
#include "tests/battle/battle_fixture.h"

namespace {

using battle_test::BattleTest;
using battle_test::Block;

constexpr int32_t kPlayerSet = 4;
constexpr int32_t kEnemySet = 6;
constexpr int32_t kHeavySet = 10;  // counts 2 towards the weight limit

// Backs the two script wait hooks set in SetUp. The tests read 2 as a script free to run on and 1
// as a script held by a wait.
uint32_t ScriptWait = 2;

// Fixture for all tests here. The table tests call TearDown and SetUp by hand after each case, so
// both must work several times within one test and leave nothing behind in the global battle
// state.
class Staging : public BattleTest {
public:
    void SetUp() override {
        BattleTest::SetUp();
        ResetFightWorld();
        for (int32_t set : {kPlayerSet, kEnemySet, kHeavySet}) {
            MekaParams* p = MakeActorSet(set);
            // The command slots the tests switch actors into are all pointed at move 0, the stand
            // move, so that walking, going down or entering needs no move data of its own.
            for (int32_t slot : {1, 2, int32_t(CMD_DOWN), int32_t(CMD_ENTRANCE)})
                p->slotMove[slot] = 0;
            // Loaded already: the spawner finds the set's resources in place.
            BatScript.loadCount[set] = 1;
        }
        // The variable outlives a case: one whose wait is not met leaves it at 1, and the next
        // case would start with a held script.
        ScriptWait = 2;
        Bat_GetScriptWait = [] { return ScriptWait; };
        Bat_SetScriptWait = [](uint32_t v) { ScriptWait = v; };
    }
    // The spawner's waves are global, as is the script state, so both are cleared here in addition
    // to the base fixture's work. Otherwise a wave still waiting in one case would go on in the
    // next.
    void TearDown() override {
        Bat_GetScriptWait = nullptr;
        Bat_SetScriptWait = nullptr;
        BattleTest::TearDown();
        Bat_InitScriptState();
        sECNT_Clear();
    }

    // A standing actor under the player's control (cpu 0) or the
    // computer's.
    Task* Actor(int32_t side, int32_t id, int32_t set, int32_t x, int32_t cpu = 0) {
        // The id is also the index into MekaSlots, by which the tests find the actor again. Every
        // actor is placed at y 400; only x differs.
        Task* t = MEKA_Set(side, id, set, 1, cpu, x, 400, 0, 256, 0, -1, 0, 0);
        // An EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a
        // function that returns a task. A failed placing is therefore reported here, but the null
        // pointer still reaches the caller.
        EXPECT_NE(t, nullptr);
        return t;
    }
    // Takes slot 0 and records it as the player's slot. Without that record, Bat_PlayerTask and
    // the id -333, which stands for the player in the script calls, have no actor to find.
    Task* Player(int32_t x = 100) {
        Task* t = Actor(0, 0, kPlayerSet, x);
        BattleWorld.playerSlot = 0;
        BattleWorld.playerSet = kPlayerSet;
        return t;
    }
    static void Frames(int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            App_RunBattleFrame();
    }
    static int32_t Enemies() {
        int32_t n = 0;
        for (const MekaSlot& s : MekaSlots)
            n += s.inUse && s.side == 2;
        return n;
    }
    // An enemy goes down defeated and its task ends, as after a finishing
    // blow.
    static void Defeat(int32_t slot) {
        Task* t = TASK_Resolve(MekaSlots[slot].task);
        // On failure this leaves only the helper; the calling test runs on with the failure
        // recorded.
        ASSERT_NE(t, nullptr);
        // The flag has to be written while the task still exists, so it comes before the delete.
        t->battle->state |= OBJ_DEFEATED;
        TASK_Delete(t);
    }
};

// ---------------------------------------------------------------------------
// The spawner: when each enemy of a wave appears, counted in the player's
// animation steps (the spawner's own step).

TEST_F(Staging, SpawnerReleasesWavesByClockIntervalAndLimits) {
    // Each case sets up one wave and lists the player steps on which its enemies must appear. A
    // list shorter than count means that the rest stay held back until the run ends.
    struct Case {
        const char* what;
        int32_t start, maxAlive, set, count;
        // Each heavy ally weighs 2, so the player and 15 of them make 31. A light enemy brings
        // that to 32 and is let in; a heavy one would make 33 and has to wait.
        int32_t heavyAllies;  // set-10 allies standing before the wave
        int32_t defeatAfter;  // steps an enemy lives (0: it stays)
        int32_t freeAllyAt;   // the step after which one ally leaves (0: none)
        std::vector<int32_t> spawnSteps;
        int32_t clock;
    } cases[] = {
        // The interval (50 steps) runs only while fewer than the maximum
        // are alive: 10 steps alive, 50 down, the 51st spawns. Each defeat
        // empties the field; the wave already releasing keeps its clock.
        {"three enemies, one alive at a time", 0, 1, kEnemySet, 3, 0, 10, 0, {1, 62, 123}, 0},
        {"two alive at a time, none defeated", 0, 2, kEnemySet, 3, 0, 0, 0, {1, 52}, 0},
        {"start time 0 spawns without advancing the clock", 0, 1, kEnemySet, 1, 0, 0, 0, {1}, 0},
        {"start time 10: ten steps of clock first", 10, 1, kEnemySet, 1, 0, 0, 0, {11}, 10},
        // The player (1) and 15 heavy allies (30): 31 units.
        {"31 units hold set 10 back one interval", 0, 1, kHeavySet, 1, 15, 0, 1, {52}, 0},
        {"31 units leave room for a lighter enemy", 0, 1, kEnemySet, 1, 15, 0, 0, {1}, 0},
        {"31 units and no room made: never", 0, 1, kHeavySet, 1, 15, 0, 0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The player comes first: its animation steps drive the spawner, and the allies that
        // follow fill the slots from 1 on.
        Player();
        for (int32_t i = 0; i < c.heavyAllies; ++i)
            Actor(1, 1 + i, kHeavySet, 300 + 10 * i);
        sECNT_SetEnm(c.start, c.maxAlive, 2, c.set, c.count, -1, 1, 256, 0);
        // Waiting counts waves, not enemies: a wave of three is still one.
        EXPECT_EQ(Spawner.waiting, 1);
        std::vector<int32_t> spawned;
        // Per slot, the step on which its enemy appeared; -1 means none seen yet and -2 that the
        // enemy was defeated. Both are below 0, so a later enemy in the same slot is recorded as
        // new.
        std::vector<int32_t> bornAt(MEKA_SLOTS, -1);
        // 140 steps reach past the latest expected spawn, at 123. The limit of 400 frames ends the
        // loop even if the player's steps stop advancing.
        for (int32_t frame = 0; frame < 400 && BattleWorld.playerSteps < 140; ++frame) {
            const int32_t before = BattleWorld.playerSteps;
            App_RunBattleFrame();
            const int32_t step = BattleWorld.playerSteps;
            // A frame may pass without a new animation step. Nothing is counted then, as all times
            // in the table are steps and not frames.
            if (step == before)
                continue;
            for (int32_t i = 0; i < MEKA_SLOTS; ++i) {
                const MekaSlot& s = MekaSlots[i];
                if (s.inUse && s.side == 2 && bornAt[i] < 0) {
                    bornAt[i] = step;
                    spawned.push_back(step);
                    EXPECT_EQ(s.set, c.set);
                    EXPECT_EQ(s.cpu, 1);
                    EXPECT_EQ(s.cmdSlot, CMD_ENTRANCE);
                }
                // Runs after the frame, so the spawner notices the loss one step later. In the
                // first case the enemy born at step 1 goes after step 11, steps 12 to 61 are the
                // interval of 50, and the next one appears at 62. That one goes after 72, which
                // puts the third at 123.
                if (bornAt[i] >= 0 && c.defeatAfter > 0 && step - bornAt[i] == c.defeatAfter &&
                    s.inUse) {
                    Defeat(i);
                    bornAt[i] = -2;
                }
            }
            // The ally leaves only after the spawner has already refused the enemy on step 1. The
            // weight drops from 31 to 29 at once, yet the enemy has to sit out steps 2 to 51 and
            // appears at 52.
            if (c.freeAllyAt > 0 && step == c.freeAllyAt)
                TASK_Delete(TASK_Resolve(MekaSlots[1].task));
        }
        EXPECT_EQ(spawned, c.spawnSteps);
        // The clock stops once the wave is due: with start time 10 it still reads 10 at the end of
        // the run, long after the enemy's arrival on step 11.
        EXPECT_EQ(Spawner.clock, c.clock);
        // The wave is done only when its whole count is out. With two allowed alive and none
        // defeated, the third enemy is still owed, so the entry must stay waiting.
        const bool allOut = int32_t(c.spawnSteps.size()) == c.count;
        EXPECT_EQ(Spawner.waiting, allOut ? 0 : 1);
        EXPECT_EQ(Spawner.entries[0].state, allOut ? SPAWN_DONE : SPAWN_WAITING);
        // Gives the next case a fresh world. The SetUp after the last case is matched by the
        // TearDown that gtest runs itself.
        TearDown();
        SetUp();
    }
}

TEST_F(Staging, SpawnedEnemiesFaceThePlayerOrLeftWithoutOne) {
    struct Case {
        const char* what;
        bool player;
        int32_t playerX;
        // 0 looks right and 180 left.
        int32_t facing;  // of the sprite, degrees
    } cases[] = {
        {"player on the enemy's left", true, 0, 180},
        {"player far on the right", true, 3900, 0},
        {"no player", false, 0, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.player)
            Player(c.playerX);
        // The entry is filled by hand and passed straight to sECNT_Spawn, so no frame has to run
        // and no start time has to pass.
        SpawnEntry e{};
        e.state = SPAWN_WAITING;
        e.side = 2;
        e.set = kEnemySet;
        e.count = 1;
        e.level = 1;
        e.life = 500;
        e.scale = 256;
        ASSERT_EQ(sECNT_Spawn(&e), 1);
        // The enemy takes the first free slot: 1 behind a player, 0 when there is none.
        const int32_t slot = c.player ? 1 : 0;
        Task* t = TASK_Resolve(MekaSlots[slot].task);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(MekaSlots[slot].side, 2);
        // The life given in the entry becomes the actor's life, in place of the one from its set.
        EXPECT_EQ(t->battle->life[0].life, 500);
        EXPECT_EQ(t->position->now.y, BattleMap.groundLine);
        EXPECT_EQ(SprObj_Get(TASK_MainSprite(t))->angle, c.facing);
        TearDown();
        SetUp();
    }
}

TEST_F(Staging, SpawnerBookkeeping) {
    // A count below 1 adds nothing; the 65th entry is refused.
    sECNT_SetEnm(0, 1, 2, kEnemySet, 0, -1, 1, 256, 0);
    EXPECT_EQ(Spawner.waiting, 0);
    for (int32_t i = 0; i < SPAWN_ENTRIES + 1; ++i)
        sECNT_SetEnm(100 + i, 1, 2, kEnemySet, 1, -1, 1, 256, 0);
    EXPECT_EQ(Spawner.waiting, SPAWN_ENTRIES);
    // Each wave has its own start time, so the last entry shows which one was kept: 163 for the
    // 64th. It would read 164 if the refused wave had overwritten it.
    EXPECT_EQ(Spawner.entries[SPAWN_ENTRIES - 1].startTime, 100 + SPAWN_ENTRIES - 1);
    // With no enemy left the clock jumps to 5 before the first waiting
    // wave; never in GM_BATTLE_READY and never backwards.
    struct Case {
        // The first waiting wave starts at 100, so a skip leads to 95. A clock at 98 is already
        // past that and stays, but the call still reports 1.
        int32_t mode, clock;
        int32_t result, clockAfter;
    } cases[] = {
        {GM_BATTLE, 0, 1, 95},
        {GM_BATTLE, 98, 1, 98},
        {GM_BATTLE_READY, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        App_SetGameMode(c.mode);
        Spawner.clock = c.clock;
        EXPECT_EQ(sECNT_SkipToNextWave(), c.result);
        EXPECT_EQ(Spawner.clock, c.clockAfter);
    }
    // An enemy standing keeps the clock.
    App_SetGameMode(GM_BATTLE);
    // One actor of side 2 is enough to refuse the skip, even though it was placed directly and
    // does not come from a wave.
    Actor(2, 5, kEnemySet, 500);
    Spawner.clock = 0;
    EXPECT_EQ(sECNT_SkipToNextWave(), 0);
    EXPECT_EQ(Spawner.clock, 0);
    // The warning voice with nobody to speak does nothing.
    sECNT_WarnVoice();
    sECNT_Clear();
    EXPECT_EQ(Spawner.waiting, 0);
    EXPECT_EQ(Spawner.entries[0].state, SPAWN_FREE);
}

TEST_F(Staging, SurvivalMakesCertainSetsSpecialAndShrinksBigEnemies) {
    App_SetGameMode(GM_SURVIVAL);
    struct Case {
        // In survival the set number alone decides here whether a wave is marked special; all
        // other arguments are the same for every case. Sets without the mark are mixed in between
        // to catch a rule that is too wide.
        int32_t set, special;
    } cases[] = {{4, 1},  {5, 0},  {13, 1}, {15, 0}, {18, 1}, {29, 1}, {30, 0},
                 {62, 1}, {63, 0}, {69, 1}, {74, 0}, {78, 1}, {82, 0}, {87, 1}};
    int32_t n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        BatScript.loadCount[c.set] = 1;
        sECNT_SetEnm(0, 1, 2, c.set, 1, -1, 1, 256, 0);
        // No frame runs in this loop, so the waves pile up and the n-th call fills entry n. The
        // world must not be reset between these cases, or the index would no longer match.
        EXPECT_EQ(Spawner.entries[n++].special, c.special);
    }
    // A big enemy's wave shrinks by 32 with every enemy made.
    SpawnEntry e{};
    e.side = 2;
    e.set = kEnemySet;
    e.count = 2;
    e.scale = 300;
    ASSERT_EQ(sECNT_Spawn(&e), 1);
    // 300 - 32 = 268 is the scale left in the entry for the second enemy. The first one was made
    // before the cut and keeps 300.
    EXPECT_EQ(e.scale, 268);
    EXPECT_EQ(TASK_Resolve(MekaSlots[0].task)->battle->scale, 300);
}

// ---------------------------------------------------------------------------
// Battle events.

TEST_F(Staging, EventsFireOnceWithTheirEndCountdown) {
    struct Case {
        const char* what;
        // Runs before the first frame, when the player stands in slot 0 and one enemy in slot 1.
        std::function<void(Staging&)> setUp;
        std::function<void(Staging&)> act;  // between frame 5 and 6
        int32_t fired;                      // SCR_EventGet after 8 frames
        int32_t countdown;
    } cases[] = {
        {"time 5 fires on the frame the clock reads 5",
         [](Staging&) { SCR_EventSet(0, BEV_TIME, 5, -1); }, [](Staging&) {}, 0, 1},
        {"time 5 with the player defeated: none",
         [](Staging&) {
             SCR_EventSet(0, BEV_TIME, 5, -1);
             // The clock still reaches 5 in this case; only the player's defeat keeps the event
             // from firing.
             Bat_PlayerTask()->battle->state |= OBJ_DEFEATED;
         },
         [](Staging&) {}, -1, 0},
        {"side 2 gone: the last enemy down, no wave waiting",
         [](Staging&) { SCR_EventSet(3, BEV_SIDE_GONE, 1, -1); },
         [](Staging&) {
             // Slot 1 holds the only actor of side 2, so its fall empties that side. The event
             // waits for this with parameter 1.
             Task* t = TASK_Resolve(MekaSlots[1].task);
             t->battle->state |= OBJ_DEFEATED;
             Meka_SetState(t, -999, CMD_DOWN, 0);
         },
         3, 100},
        {"side 2 gone while a wave waits: none",
         [](Staging&) {
             SCR_EventSet(3, BEV_SIDE_GONE, 1, -1);
             // Start time 1000 lies far beyond the eight frames, so the wave is still waiting when
             // the enemy falls and side 2 does not count as gone.
             sECNT_SetEnm(1000, 1, 2, kEnemySet, 1, -1, 1, 256, 0);
         },
         [](Staging&) {
             Task* t = TASK_Resolve(MekaSlots[1].task);
             t->battle->state |= OBJ_DEFEATED;
             Meka_SetState(t, -999, CMD_DOWN, 0);
         },
         -1, 0},
        {"an actor down alive, named as the player",
         [](Staging&) { SCR_EventSet(2, BEV_MEKA_DOWN, -333, -1); },
         [](Staging&) { Meka_SetState(Bat_PlayerTask(), -999, CMD_DOWN, 0); }, 2, 1},
        {"the first event blocks a later one",
         [](Staging&) {
             // Time 2 passes within the first five frames, so event 1 has fired before the enemy
             // goes down. Event 0 is met only afterwards and must not replace it, although its
             // index is lower.
             SCR_EventSet(1, BEV_TIME, 2, -1);
             SCR_EventSet(0, BEV_MEKA_DOWN, 1, -1);
         },
         [](Staging&) { Meka_SetState(TASK_Resolve(MekaSlots[1].task), -999, CMD_DOWN, 0); }, 1, 1},
        {"an index outside 0..7 is not kept",
         [](Staging&) {
             // Time 0 would be met at once, so an event kept under either index would show in the
             // result.
             SCR_EventSet(8, BEV_TIME, 0, -1);
             SCR_EventSet(-1, BEV_TIME, 0, -1);
         },
         [](Staging&) {}, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Player();
        Actor(2, 1, kEnemySet, 600);
        // The time events compare with this clock. It starts from 0 so that the small times in the
        // table fall within the eight frames.
        BattleWorld.battleClock = 0;
        c.setUp(*this);
        Frames(5);
        c.act(*this);
        Frames(3);
        EXPECT_EQ(SCR_EventGet(), c.fired);
        EXPECT_EQ(BattleWorld.endCountdown, c.countdown);
        // The large time would meet any time event, yet the check returns -1: an event has already
        // fired. That differs from 0, nothing met, and 1, an event met now.
        if (c.fired >= 0) {
            // Every later check reports the fired event.
            EXPECT_EQ(Bat_CheckEvents(BEV_TIME, 1000000, 1), -1);
            EXPECT_EQ(SCR_EventGet(), c.fired);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(Staging, EventCheckersAsProbes) {
    struct Case {
        const char* what;
        int32_t kind, param1, param2;
        // What the caller reports: the actor's slot for the life, defeat and death kinds, the
        // clock for the time kind. An actor other than the one in param1 does not meet the event,
        // even with its life low enough.
        int32_t value;
        // The limit itself counts: 300 of 1000 is exactly 30 % and meets the event, 301 does not.
        int32_t life;  // of the enemy in slot 1 (of 1000)
        int32_t expected;
    } cases[] = {
        {"life at 30 %", BEV_LIFE, 1, 30, 1, 300, 1},
        {"life just above 30 %", BEV_LIFE, 1, 30, 1, 301, 0},
        {"life of another actor", BEV_LIFE, 1, 30, 2, 100, 0},
        {"defeated, by slot", BEV_DEFEATED, 1, -1, 1, 0, 1},
        {"death animation of another", BEV_DEATH, 1, -1, 0, 0, 0},
        {"time not reached", BEV_TIME, 600, -1, 599, 1000, 0},
        {"time reached", BEV_TIME, 600, -1, 600, 1000, 1},
        {"side 0 gone while the player stands", BEV_SIDE_GONE, 0, -1, 0, 1000, 0},
        {"a kind no checker knows", 7, 0, 0, 0, 1000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Player();
        Task* enemy = Actor(2, 1, kEnemySet, 600);
        // The maximum is fixed at 1000 so that the life values in the table translate directly
        // into per cent, whatever the set gives the actor.
        enemy->battle->life[0].max = 1000;
        enemy->battle->life[0].life = c.life;
        SCR_EventSet(4, c.kind, c.param1, c.param2);
        // A probe reports without firing.
        EXPECT_EQ(Bat_CheckEvents(c.kind, c.value, 0), c.expected);
        EXPECT_EQ(SCR_EventGet(), -1);
        // The same check with a last argument of 1 has the same result but now records the event,
        // so SCR_EventGet goes from -1 to index 4 in the cases that are met.
        EXPECT_EQ(Bat_CheckEvents(c.kind, c.value, 1), c.expected);
        EXPECT_EQ(SCR_EventGet(), c.expected ? 4 : -1);
        TearDown();
        SetUp();
    }
    // Outside the fighting modes nothing is checked.
    Player();
    // Time 0 is met by the value 10 below, so the result of 0 can come only from the mode.
    SCR_EventSet(0, BEV_TIME, 0, -1);
    App_SetGameMode(GM_BATTLE_READY);
    EXPECT_EQ(Bat_CheckEvents(BEV_TIME, 10, 1), 0);
    EXPECT_EQ(SCR_EventGet(), -1);
}

// ---------------------------------------------------------------------------
// Movement patterns (GM_BATTLE_READY).

class Patterns : public Staging {
protected:
    // The mode is set after the base has reset the world. SetUp is virtual, so the calls between
    // the cases of a table come back here and restore the mode too.
    void SetUp() override {
        Staging::SetUp();
        App_SetGameMode(GM_BATTLE_READY);
    }
    static const MekaAlgArea& Alg(int32_t slot) { return MekaSlots[slot].alg; }
};

TEST_F(Patterns, ShowAngleAndWalkStartInOneFrameAndTheWalkEndsOnItsX) {
    struct Case {
        const char* what;
        int32_t fromX, toX, speed;
        int32_t angle;  // of the walk
    } cases[] = {
        {"rightwards", 100, 200, 4, 0},
        {"leftwards", 300, 200, 3, 180},
        {"not a whole number of steps", 100, 150, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Task* t = Player(c.fromX);
        // Hidden first, so that the sprite can be visible below only if the show step has acted.
        SprObj_Get(TASK_MainSprite(t))->visible = 0;
        SCR_Meka_AlgShow(-333, 1);
        // 90 matches neither walk direction. The angle of 0 or 180 checked below must therefore
        // come from the walk step, which follows in the list and overrides this one.
        SCR_Meka_AlgAngle(-333, 90);
        SCR_Meka_AlgWalk(-333, c.toX, c.speed);
        SCR_Meka_AlgStart();
        // Show and angle acted at once; the walk runs.
        EXPECT_EQ(SprObj_Get(TASK_MainSprite(t))->visible, 1);
        // The list entries count from 0: show is 0, angle 1 and the walk 2.
        EXPECT_EQ(Alg(0).current, 2);
        EXPECT_EQ(MekaSlots[0].cmdSlot, 1);
        EXPECT_EQ(Alg(0).angle, c.angle);
        // Script speeds are whole units a frame; the list keeps them in 1/256 units.
        EXPECT_EQ(Alg(0).speed, c.speed * 256);
        EXPECT_EQ(BatScript.runningPatterns, 1);
        // Started while the list is still running, so the script is held until the walk ends.
        SCR_WaitAlg();
        EXPECT_EQ(ScriptWait, 1u);
        int32_t frames = 0, lastX = c.fromX;
        while (BatScript.runningPatterns > 0 && frames < 200) {
            App_RunBattleFrame();
            ++frames;
            const int32_t x = t->position->now.x;
            // Never moving away from the target, never past it.
            if (c.toX > c.fromX) {
                EXPECT_GE(x, lastX);
                EXPECT_LE(x, c.toX);
            } else {
                EXPECT_LE(x, lastX);
                EXPECT_GE(x, c.toX);
            }
            // The sprite faces the walk from the first step of the walking
            // move on.
            if (frames > 1 && Alg(0).slots[2].state == ALG_SET) {
                EXPECT_EQ(SprObj_Get(TASK_MainSprite(t))->angle, c.angle);
            }
            lastX = x;
        }
        EXPECT_LT(frames, 200);
        // The last step is cut to fit. From 100 to 150 at speed 4, twelve steps reach 148 and a
        // full thirteenth would end at 152, but the actor must stop on 150.
        EXPECT_EQ(t->position->now.x, c.toX);
        EXPECT_EQ(t->position->now.y, 400);
        EXPECT_EQ(MekaSlots[0].cmdSlot, CMD_STAND);
        EXPECT_EQ(Alg(0).current, ALG_NONE);
        EXPECT_EQ(Alg(0).speed, 0);
        // The wait on every list let the script go on.
        EXPECT_EQ(BatScript.waitKind, WAIT_NONE);
        EXPECT_EQ(ScriptWait, 2u);
        // Standing, the actor stays where the walk ended.
        Frames(5);
        // Checks that no speed is left over from the walk to push the actor on.
        EXPECT_EQ(t->position->now.x, c.toX);
        TearDown();
        SetUp();
    }
}

TEST_F(Patterns, TimedSpeedChange) {
    // 2 to 6 over 4 frames: 3, 4, 5, and 0 once the frames are used up.
    Task* t = Player(100);
    Frames(1);  // the placing's first frame
    // The change is spread evenly: (6 - 2) / 4 = 1 a frame, with the first addition already made
    // in the first frame.
    SCR_Meka_AlgSpeed(0, 2, 6, 4);
    SCR_Meka_AlgAngle(0, 0);
    SCR_Meka_AlgStart();
    // Only immediate steps: the list ended at once and runs no more.
    EXPECT_EQ(Alg(0).current, ALG_NONE);
    // The list has ended, but the speed change goes on in the frames below, so it does not depend
    // on a running list.
    EXPECT_EQ(BatScript.runningPatterns, 0);
    std::vector<int32_t> speeds;
    for (int32_t f = 0; f < 5; ++f) {
        App_RunBattleFrame();
        speeds.push_back(t->battle->mot.totalSpeed);
    }
    // The target speed 6 does not appear: on the fourth frame the time is up and the speed drops
    // to 0 instead.
    EXPECT_EQ(speeds, (std::vector<int32_t>{3 * 256, 4 * 256, 5 * 256, 0, 0}));
    // From -999 keeps the current speed.
    MekaSlots[0].alg.speed = 7 * 256;
    // Start and target are both 7 here, so the first frame must show 7 * 256. A start taken from
    // anything but the current speed would give another value.
    SCR_Meka_AlgSpeed(0, -999, 7, 2);
    SCR_Meka_AlgStart();
    App_RunBattleFrame();
    EXPECT_EQ(t->battle->mot.totalSpeed, 7 * 256);
}

TEST_F(Patterns, WaitTurnAndAnimeStepsFinishByTheirChecks) {
    struct Case {
        const char* what;
        std::function<void()> add;
        int32_t framesToEnd;  // until the list has ended
    } cases[] = {
        // Frames + 2 step frames, and the next frame selects the (missing)
        // next step.
        {"wait 3", [] { SCR_Meka_AlgWait(0, 3); }, 6},
        {"turn left for 0", [] { SCR_Meka_AlgTurn(0, 0, 0); }, 3},
        {"anime with two repeats", [] { SCR_Meka_AlgAnime(0, -1, 1, 0, 2); }, 4},
        {"anime with a bad step keeps its move", [] { SCR_Meka_AlgAnime(0, -1, 1, 9, 1); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AddMove(kPlayerSet, {Block(0)});
        Task* t = Player(100);
        Frames(1);  // past the placing's block entry: a step every frame
        c.add();
        SCR_Meka_AlgStart();
        // Without a running list the loop below would end after 0 frames and the count would say
        // nothing about the step.
        ASSERT_EQ(BatScript.runningPatterns, 1);
        int32_t frames = 0;
        while (BatScript.runningPatterns > 0 && frames < 50) {
            App_RunBattleFrame();
            ++frames;
        }
        EXPECT_EQ(frames, c.framesToEnd);
        EXPECT_EQ(Alg(0).current, ALG_NONE);
        // With a start position of 0, rfind can match only at the beginning, so this picks the
        // cases whose text starts with "turn".
        if (std::string(c.what).rfind("turn", 0) == 0) {
            // The facing is still forced after the list has ended, and the sprite follows it: the
            // turn outlasts its step.
            EXPECT_EQ(Alg(0).forcedFacing, 180);
            EXPECT_EQ(SprObj_Get(TASK_MainSprite(t))->angle, 180);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(Patterns, ChangeElementsAreHeldByThePattern) {
    // The stand move's block holds a change that always fires and starts
    // move 1.
    struct Case {
        const char* what;
        int32_t mode;
        std::function<void()> pattern;
        bool switched;
    } cases[] = {
        {"fight: the change is made", GM_BATTLE, [] {}, true},
        {"staging without a list: refused", GM_BATTLE_READY, [] {}, false},
        {"staging, waiting: another move refused", GM_BATTLE_READY, [] { SCR_Meka_AlgWait(0, 40); },
         false},
        {"staging, an anime to its end allows it", GM_BATTLE_READY,
         [] { SCR_Meka_AlgAnime(0, -1, 0, -1, 0); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t other = AddMove(kPlayerSet, {Block(0)});
        // Move 0 is the one a standing actor plays, so a change placed in its first block is tried
        // as soon as the actor stands.
        WazaBlock* b = &DbRoot.bodies[kPlayerSet].moves[0].blocks[0];
        // The element has to be added before chgs[0] is filled in; Chg_Add makes the room and
        // raises the count.
        ASSERT_EQ(Chg_Add(&b->chgs, &b->chgCount, 0), 1);
        b->chgs[0].condition = 9;
        b->chgs[0].action = CHG_START_MOVE;
        b->chgs[0].value1 = -998;
        b->chgs[0].value2 = other;
        App_SetGameMode(c.mode);
        Task* t = Player(100);
        c.pattern();
        // Also called in the cases that add no step. There the list is empty and starts nothing,
        // so only the mode decides about the change.
        SCR_Meka_AlgStart();
        Frames(3);
        // Compares two truth values, so the refused cases fail too if the actor ends up in the
        // other move.
        EXPECT_EQ(t->battle->moveNo == other, c.switched);
        TearDown();
        SetUp();
    }
}

TEST_F(Patterns, ListLimitsAndClearing) {
    Player(100);
    for (int32_t i = 0; i < ALG_SLOTS; ++i)
        SCR_Meka_AlgWait(0, 10);
    // -1 stands for no free entry, now that every one of them is taken.
    EXPECT_EQ(SCR_Meka_GetAlgNo(0), -1);
    SCR_Meka_AlgWait(0, 10);  // a 25th: refused
    // Ids outside the slots do nothing; -333 without a player neither.
    SCR_Meka_AlgWait(32, 1);
    SCR_Meka_AlgWait(-5, 1);
    SCR_Meka_AlgStart();
    // Counts lists, not steps: one actor's full list is 1, and the calls with ids outside the
    // slots have added nothing.
    EXPECT_EQ(BatScript.runningPatterns, 1);
    // Clearing a running list gives its count back, once.
    Meka_AlgClear(-333);
    // The second clear finds no running list. If it took the count down again, the count would
    // fall to -1 and a wait for all lists would no longer fit.
    Meka_AlgClear(-333);
    EXPECT_EQ(BatScript.runningPatterns, 0);
    EXPECT_EQ(Alg(0).slots[0].state, ALG_FREE);
    // An actor that leaves with its list running no longer counts.
    SCR_Meka_AlgWait(0, 10);
    SCR_Meka_AlgStart();
    EXPECT_EQ(BatScript.runningPatterns, 1);
    // Here the actor's end has to give the count back, as nobody clears the list. Otherwise a
    // script waiting for all lists would hang on an actor that is gone.
    TASK_Delete(Bat_PlayerTask());
    EXPECT_EQ(BatScript.runningPatterns, 0);
    EXPECT_EQ(Alg(0).current, ALG_NONE);
}

// ---------------------------------------------------------------------------
// Script waits.

TEST_F(Staging, WaitsReleaseTheScriptOnTheirFrame) {
    struct Case {
        const char* what;
        int32_t mode;
        std::function<void(Staging&)> start;
        std::function<void(Staging&, int32_t)> eachFrame;  // before frame n (from 1)
        int32_t releasedOn;                                // the frame; 0: never within 20
    } cases[] = {
        {"hit: a frame without hits keeps waiting", GM_BATTLE_READY,
         [](Staging&) { SCR_WaitHit(); },
         [](Staging&, int32_t f) {
             // The note comes just before frame 4, so that frame's check is the first to see it.
             if (f == 4)
                 SCR_NotifyHit();
         },
         4},
        {"zoom 1500 while zooming in from 1000 by 100 a frame", GM_BATTLE_READY,
         [](Staging&) {
             ZoomSlot* z = Bat_ZoomSlot(5);
             z->mode = 1;
             z->value = 1000;
             z->target = 2000;
             z->step = 10;
             // From 1000 by 100 a frame the zoom reaches 1500 after five frames, halfway to its
             // target. The wait is met there and not at the end of the zoom.
             SCR_WaitZoom(1500);
         },
         [](Staging&, int32_t) {}, 5},
        {"zoom already at the share", GM_BATTLE_READY,
         [](Staging&) {
             ZoomSlot* z = Bat_ZoomSlot(5);
             z->mode = 1;
             z->value = 1500;
             z->target = 1500;
             z->step = 0;
             BattleMap.zoom = 1500;
             SCR_WaitZoom(1500);
         },
         [](Staging&, int32_t) {}, 1},
        // The poll reads the speed slot before the frame's speed update.
        {"slow 50 while the ramp goes from 10 % to 50 % in 8 frames", GM_BATTLE_READY,
         [](Staging&) {
             // (50 - 10) / 8 = 5 a frame, so the ramp arrives at 50 in the update of frame 8. The
             // check runs earlier in the frame and sees that only on frame 9.
             SCR_SlowMotion(8, 10, 50);
             SCR_WaitSlow(50);
         },
         [](Staging&, int32_t) {}, 9},
        {"every actor idle with no actor at all", GM_BATTLE_READY,
         [](Staging&) { SCR_WaitAllIdle(); }, [](Staging&, int32_t) {}, 1},
        {"every actor idle while one walks", GM_BATTLE_READY,
         [](Staging& s) {
             s.Player(100);
             Meka_SetState(Bat_PlayerTask(), -999, 1, 0);
             SCR_WaitAllIdle();
         },
         [](Staging&, int32_t f) {
             // The actor is put back to standing just before frame 3, and the same frame releases
             // the script.
             if (f == 3)
                 Meka_SetState(Bat_PlayerTask(), -999, CMD_STAND, 0);
         },
         3},
        {"an actor idle in an empty slot counts as met", GM_BATTLE_READY,
         [](Staging&) { SCR_WaitMekaIdle(7); }, [](Staging&, int32_t) {}, 1},
        {"an actor on the ground in an empty slot counts as met", GM_BATTLE,
         [](Staging&) { SCR_WaitMekaLand(7); }, [](Staging&, int32_t) {}, 1},
        {"an actor on the ground", GM_BATTLE_READY,
         [](Staging& s) {
             s.Player(100);
             SCR_WaitMekaLand(-333);
         },
         [](Staging&, int32_t) {}, 1},
        {"every list finished with none running", GM_BATTLE, [](Staging&) { SCR_WaitAlg(); },
         [](Staging&, int32_t) {}, 1},
        {"experience orbs with none out", GM_BATTLE, [](Staging&) { SCR_WaitExpOrbs(); },
         [](Staging&, int32_t) {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        App_SetGameMode(c.mode);
        c.start(*this);
        // Holds for the waits that are already met as well: starting one stops the script, and
        // only the check in the next frame lets it go.
        EXPECT_EQ(ScriptWait, 1u);
        EXPECT_EQ(SCR_IsWaitIdle(), 0);
        int32_t released = 0;
        for (int32_t f = 1; f <= 20 && !released; ++f) {
            c.eachFrame(*this, f);
            App_RunBattleFrame();
            if (SCR_IsWaitIdle())
                released = f;
        }
        EXPECT_EQ(released, c.releasedOn);
        EXPECT_EQ(ScriptWait, c.releasedOn ? 2u : 1u);
        TearDown();
        SetUp();
    }
}

TEST_F(Staging, ScrollWaitAgainstTheCameraAndItsFocus) {
    // The camera stands (no map is loaded, nothing scrolls it); the focus
    // is a point. The view is 640 x 480 on a 4000 x 1000 map.
    struct Case {
        const char* what;
        // The focus is first held where the view still fits on the map. With a view 640 wide the
        // camera's x cannot go below 320, so a focus at 100 counts as 320. In y the lowest place
        // is 1000 - 240 = 760, so a focus at 900 counts as 760, while one at 700 is 60 away.
        int32_t camX, camY, focusX, focusY;
        // With decay 0 a difference in y up to the quake's amplitude passes: 416 - 400 = 16 is
        // met, 17 is not. While the quake decays, even a difference of 10 within the amplitude of
        // 16 keeps the script waiting.
        int32_t decayY, ampY;
        bool met;
        int32_t camYAfter;
    } cases[] = {
        {"on the focus", 800, 400, 800, 400, 256, 0, true, 400},
        {"x apart", 800, 400, 900, 400, 256, 0, false, 400},
        {"focus x held inside the map", 320, 400, 100, 400, 256, 0, true, 400},
        {"y apart while the quake decays", 800, 400, 800, 410, 256, 16, false, 400},
        {"y within the quake without decay: the camera jumps", 800, 400, 800, 416, 0, 16, true,
         416},
        {"y beyond the quake without decay", 800, 400, 800, 417, 0, 16, false, 400},
        {"at the map's bottom with the focus below", 800, 760, 800, 900, 256, 0, true, 760},
        {"at the map's bottom with the focus above", 800, 760, 800, 700, 256, 0, false, 760},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        App_SetGameMode(GM_BATTLE_READY);
        BattleMap.height = 1000;
        BattleMap.scrollArea = {0, 0, 4000, 1000};
        // The first call puts the camera in its place, the second gives it a different focus. The
        // order matters, since the later call decides what the wait compares the camera with.
        MAP_SetFocusFixed(c.camX, c.camY);
        MAP_SetFocusPoint(c.focusX, c.focusY, 10);
        BattleMap.quakeDecayY = c.decayY;
        BattleMap.quakeAmpY = c.ampY;
        SCR_WaitScroll();
        Frames(3);
        EXPECT_EQ(SCR_IsWaitIdle(), c.met ? 1 : 0);
        // The camera may move only in the case that ends a quake without decay; all others must
        // leave it where it was.
        EXPECT_EQ(BattleMap.camY, c.camYAfter);
        TearDown();
        SetUp();
    }
}

TEST_F(Staging, WaitsOnIdsOutsideTheSlotsDoNothing) {
    // No player: -333 names no slot.
    for (int32_t id : {-333, -1, 32, 1000}) {
        SCOPED_TRACE(id);
        SCR_WaitMekaIdle(id);
        SCR_WaitMekaLand(id);
        EXPECT_EQ(SCR_IsWaitIdle(), 1);
        // The script was not even held for a frame. An id inside the range whose slot is empty
        // behaves differently: its wait starts and is met on the next frame.
        EXPECT_EQ(ScriptWait, 2u);
    }
    // A new wait replaces the old one; the hit note only reaches a hit wait.
    SCR_WaitAlg();
    SCR_NotifyHit();
    SCR_WaitHit();
    // The hit noted while the script waited for the lists is not saved up: the hit wait started
    // after it is still pending.
    EXPECT_EQ(BatScript.waitKind, WAIT_HIT);
    EXPECT_EQ(BatScript.waitParam1, 1);
}

}  // namespace
