// Actors: MEKA_Set placing and its refusals, the per-round set-up of level,
// life and gauges, and the move gauges (spill, limits, display slots).
#include <gtest/gtest.h>

#include <vector>

#include "battle/hits.h"
#include "battle/hud.h"
#include "tests/battle/battle_fixture.h"

namespace {

using battle_test::BattleTest;
using battle_test::Block;

// Adds nothing to BattleTest. Its name groups the tests, and gtest builds a new fixture object for
// each one, but the slots, counters and hooks they work on are globals outside that object.
class Actors : public BattleTest {};

TEST_F(Actors, MekaSetPlacesTheActorInItsSlot) {
    MekaParams* p = MakeActorSet(4);
    // The airborne slot gets a move of its own, so the move number below tells which start slot
    // was chosen: 0 for standing, this index for airborne.
    const int32_t air = AddMove(4, {Block(1)});
    p->slotMove[CMD_AIRBORNE] = air;
    App_SetGameMode(GM_BATTLE_READY);  // not a fighting mode: set up at round start
    // The arguments run: side, slot id, set, base level, cpu, x, y, angle, scale, start slot,
    // life, then two more, the last being the special flag. Start slot -998 leaves the choice to
    // the height: y 400 gives the standing slot here, y 250 further down the airborne one.
    Task* ground = MEKA_Set(2, 5, 4, 1, 1, 200, 400, 180, 256, -998, -1, 0, 0);
    ASSERT_NE(ground, nullptr);
    const MekaSlot& s = MekaSlots[5];
    EXPECT_EQ(s.inUse, 1);
    EXPECT_EQ(s.side, 2);
    EXPECT_EQ(s.cpu, 1);
    EXPECT_EQ(s.cmdSlot, CMD_STAND);
    EXPECT_EQ(s.facing, 4);
    EXPECT_EQ(TASK_Resolve(s.task), ground);
    EXPECT_EQ(ground->category, TASK_MEKA);
    EXPECT_EQ(ground->battle->moveNo, 0);
    EXPECT_EQ(ground->battle->slotNo, 5);
    // Life -1 asks for the maximum worked out from the parameters. In this mode that has not
    // happened yet, so the -1 is still there after placing.
    EXPECT_EQ(ground->battle->life[0].max, -1);
    EXPECT_EQ(ground->position->now.x, 200);
    EXPECT_EQ(BattleWorld.sideCount[2], 1);
    EXPECT_EQ(BattleWorld.actorCount, 1);
    // Above the ground line the start slot is the airborne one.
    Task* high = MEKA_Set(1, 6, 4, 1, 0, 300, 250, 0, 256, -998, 700, 0, 0);
    ASSERT_NE(high, nullptr);
    EXPECT_EQ(MekaSlots[6].cmdSlot, CMD_AIRBORNE);
    EXPECT_EQ(high->battle->moveNo, air);
    EXPECT_EQ(high->battle->life[0].life, 700);
    EXPECT_EQ(high->battle->life[0].max, 700);
    // The slot keeps the direction as a code: angle 0 gives 8 here, angle 180 gave 4 above.
    EXPECT_EQ(MekaSlots[6].facing, 8);
    // The same id again: the first actor, the new arguments ignored.
    EXPECT_EQ(MEKA_Set(0, 5, 4, 9, 0, 0, 0, 0, 256, -998, -1, 0, 0), ground);
    // Still side 2 and not the 0 of the repeated call, and the actor count stays at 2, so a repeat
    // neither rewrites the slot nor counts the actor twice.
    EXPECT_EQ(MekaSlots[5].side, 2);
    EXPECT_EQ(BattleWorld.actorCount, 2);
    // Deleting the task frees the slot.
    TASK_Delete(ground);
    // Deleting the task is enough: no separate call releases the slot or lowers the counts. The
    // one actor left is the one in slot 6.
    EXPECT_EQ(MekaSlots[5].inUse, 0);
    EXPECT_EQ(BattleWorld.sideCount[2], 0);
    EXPECT_EQ(BattleWorld.actorCount, 1);
}

// Each refusal has to return null and leave no task, no used slot and no raised count. Nothing is
// tidied between the cases, so a leftover from one would also fail the ones after it.
TEST_F(Actors, APlacingThatFailsLeavesNoActor) {
    struct Case {
        const char* what;
        int32_t id, set, startSlot;
    };
    MekaParams* p = MakeActorSet(4);
    p->slotMove[CMD_RECOIL] = 7;  // past the set's moves
    // Each row spoils one argument and keeps the others usable. CMD_DOWN was given no move in this
    // set, while CMD_RECOIL names move 7, which the set does not hold.
    const Case cases[] = {
        {"a bad id", 32, 4, 0},
        {"a negative id", -1, 4, 0},
        {"a slot without a move", 0, 4, CMD_DOWN},
        {"a slot whose move is not in the set", 1, 4, CMD_RECOIL},
        {"a set without parameters", 2, 5, 0},
        {"a set outside the database", 3, 99, 0},
        {"a command slot out of range", 4, 4, 83},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MEKA_Set(2, c.id, c.set, 0, 0, 10, 400, 0, 256, c.startSlot, -1, 0, 0), nullptr);
        EXPECT_EQ(TaskCounts[TASK_MEKA], 0);
        for (const MekaSlot& s : MekaSlots)
            EXPECT_EQ(s.inUse, 0);
        EXPECT_EQ(BattleWorld.actorCount, 0);
        EXPECT_EQ(BattleWorld.sideCount[2], 0);
    }
}

// Every actor asks for base level 3, so the expected level shows what mode, difficulty and side
// add to it.
TEST_F(Actors, LevelByModeDifficultyAndSpecial) {
    struct Case {
        int32_t mode, difficulty, side, set, special, level;
    };
    // In GM_BATTLE side 2 gains the difficulty for 0 to 2 (3, 4, 5) and nothing for 3. At
    // difficulty 1 side 0 gains 2 and side 1 gains 1. The survival and solo trial rows stay at 3
    // even with difficulty 2.
    const Case cases[] = {
        {GM_BATTLE, 0, 2, 6, 0, 3}, {GM_BATTLE, 1, 2, 6, 0, 4},   {GM_BATTLE, 2, 2, 6, 0, 5},
        {GM_BATTLE, 3, 2, 6, 0, 3}, {GM_BATTLE, 0, 2, 7, 1, 3},   {GM_BATTLE, 1, 0, 6, 0, 5},
        {GM_BATTLE, 1, 1, 6, 0, 4}, {GM_SURVIVAL, 2, 2, 6, 0, 3}, {GM_TRIAL_SOLO, 2, 0, 6, 0, 3},
    };
    MakeActorSet(6);
    MakeActorSet(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " d" << c.difficulty << " side " << c.side);
        // Static so that the lambda can read it without a capture. The value is assigned in a
        // statement of its own because a static's initialiser would run only for the first case.
        static int32_t difficulty;
        difficulty = c.difficulty;
        Bat_GetDifficulty = [] { return difficulty; };
        App_SetGameMode(c.mode);
        Task* t = MEKA_Set(c.side, 1, c.set, 3, 0, 10, 400, 0, 256, 0, -1, 0, c.special);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(MekaSlots[1].level, c.level);
        // Slot 1 has to be free for the next case; otherwise MEKA_Set would hand back this actor
        // and ignore the new side, set and mode.
        TASK_Delete(t);
    }
}

// Maximum life = 10 x (level x per level + base), scaled by mode; 2000 for
// the player's side; an explicit life is its own maximum.
TEST_F(Actors, LifeFromTheParameters) {
    MekaParams* p = MakeActorSet(6);
    p->lifeBase = 100;
    p->lifeLevel = 25;
    struct Case {
        int32_t mode, side, scale, life, max;
    };
    // The scaling rounds down before the factor 10: 175 x 128 / 256 = 87.5 becomes 87 and gives
    // 870, not 875. The row with life 0 shows that 0 is an explicit life, unlike -1, and gives a
    // maximum of 0.
    const Case cases[] = {
        // v = 175 (level 3): x 512 / 384 = 233, x 128 / 256 = 87, x 512 / 256 = 350.
        {GM_BATTLE, 2, 256, -1, 1750}, {GM_BATTLE, 2, 512, -1, 2330},
        {GM_BATTLE, 2, 128, -1, 870},  {GM_BATTLE, 0, 256, -1, 2000},
        {GM_BATTLE, 2, 256, 0, 0},     {GM_SURVIVAL, 2, 512, -1, 3500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " side " << c.side << " scale " << c.scale);
        App_SetGameMode(c.mode);
        Task* t = MEKA_Set(c.side, 2, 6, 3, 0, 10, 400, 0, c.scale, 0, c.life, 0, 0);
        ASSERT_NE(t, nullptr);
        // One expected number serves both checks, because an actor starts with its life full.
        EXPECT_EQ(t->battle->life[0].max, c.max);
        EXPECT_EQ(t->battle->life[0].life, c.max);
        TASK_Delete(t);
    }
}

// The player's gauge length is its character level + 2: 2 for a new
// character, split 1 red and 1 blue; other actors level x per level + base.
TEST_F(Actors, GaugeLengthsAtSetUp) {
    MekaParams* p = MakeActorSet(4);
    p->gaugeBase = 2;
    p->gaugeLevel = 1;
    Task* player = MEKA_Set(0, 0, 4, 0, 0, 10, 400, 0, 256, 0, -1, 0, 0);
    // Names slot 0 as the player's before the round set-up, which takes that slot's gauge length
    // from the character and not from the set.
    BattleWorld.playerSlot = 0;
    Task* enemy = MEKA_Set(2, 1, 4, 3, 0, 10, 400, 0, 256, 0, -1, 0, 0);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(enemy, nullptr);
    Bat_SetupRound();
    EXPECT_EQ(MekaSlots[0].gauges.length, 2);
    EXPECT_EQ(Meka_GetGauge(&MekaSlots[0].gauges, 0), 1);
    EXPECT_EQ(Meka_GetGauge(&MekaSlots[0].gauges, 1), 1);
    // Level 3 x 1 + 2 = 5. An odd length cannot be halved, and the spare unit goes to blue: 2 red,
    // 3 blue.
    EXPECT_EQ(MekaSlots[1].gauges.length, 5);
    EXPECT_EQ(Meka_GetGauge(&MekaSlots[1].gauges, 0), 2);
    EXPECT_EQ(Meka_GetGauge(&MekaSlots[1].gauges, 1), 3);
    // With the actor's own level 0 the set's formula also gives 2, so the first check cannot tell
    // the two sources apart. Character level 4 gives 4 + 2 = 6, which only the character's record
    // can produce.
    BattleWorld.curExp->level = 4;
    Bat_SetupRound();
    EXPECT_EQ(MekaSlots[0].gauges.length, 6);
}

// The display numbers follow the slot: red is twice the slot, blue one more, so slot 7 has 14 and
// 15. The player's blue is the exception, 0 where slot 3 would give 7, and a player outside slot 0
// makes that visible.
TEST_F(Actors, BindingNamesTheDisplaySlots) {
    MakeActorSet(4);
    Task* player = MEKA_Set(0, 3, 4, 0, 0, 10, 400, 0, 256, 0, -1, 0, 0);
    Task* ally = MEKA_Set(1, 7, 4, 0, 0, 10, 400, 0, 256, 0, -1, 0, 0);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(ally, nullptr);
    EXPECT_EQ(MekaSlots[3].gauges.redDisplay, 6);
    EXPECT_EQ(MekaSlots[3].gauges.blueDisplay, 0);
    EXPECT_EQ(MekaSlots[7].gauges.redDisplay, 14);
    EXPECT_EQ(MekaSlots[7].gauges.blueDisplay, 15);
    EXPECT_EQ(MekaSlots[7].gaugeRef, &MekaSlots[7].gauges);
}

// Amounts are fixed point, 4096 to a unit, and red and blue share one length. A gain that overruns
// it meets the other gauge, and spill says how much of the overlap, in percent, the gain may take
// from it.
TEST_F(Actors, AddGaugeKeepsTheGaugesWithinTheLength) {
    struct Case {
        const char* what;
        int32_t red, blue, which, amount, spill;
        int32_t result, redAfter, blueAfter;
    };
    const int32_t U = 4096;  // length 4: M = 4 units
    // Result 1 means that a limit was reached, be it zero or the full length, even exactly. In the
    // spill 50 row blue would be 4 units beside 2 red, an overlap of 2 in a length of 4; each side
    // gives up 1, leaving 3 blue and 1 red.
    const Case cases[] = {
        {"nothing added", U, U, 0, 0, 100, 0, U, U},
        {"a gain within the room", U, U, 0, U, 100, 0, 2 * U, U},
        {"a cost to zero", U, U, 0, -2 * U, 100, 1, 0, U},
        {"spill 100 takes the gain whole", 2 * U, 2 * U, 0, U, 100, 1, 3 * U, U},
        {"spill 0 stops at the free room", U, 2 * U, 1, 3 * U, 0, 1, U, 3 * U},
        {"spill 50 takes half the overlap", 2 * U, U, 1, 3 * U, 50, 1, U, 3 * U},
        {"a gain that just fills", U, U, 1, 2 * U, 0, 1, U, 3 * U},
        {"a blue cost", U, 2 * U, 1, -U, 100, 0, U, U},
        {"a gain past the whole length", 0, 0, 0, 9 * U, 100, 1, 4 * U, 0},
        {"a partial unit", U, U, 0, 100, 100, 0, U + 100, U},
    };
    MakeActorSet(4);
    Task* t = MEKA_Set(2, 0, 4, 0, 0, 10, 400, 0, 256, 0, -1, 0, 0);
    ASSERT_NE(t, nullptr);
    GaugePair& g = MekaSlots[0].gauges;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All the cases share one actor, so length and both gauges are written afresh before each
        // call.
        g.length = 4;
        g.red = c.red;
        g.blue = c.blue;
        EXPECT_EQ(Meka_AddGauge(t, c.which, c.amount, c.spill), c.result);
        EXPECT_EQ(g.red, c.redAfter);
        EXPECT_EQ(g.blue, c.blueAfter);
        EXPECT_GE(g.red, 0);
        EXPECT_GE(g.blue, 0);
        EXPECT_LE(g.red + g.blue, 4 * U);
    }
    // Whole units round toward zero.
    g.red = 4095;
    g.blue = 8191;
    // 4095 is one short of a unit and reads 0; 8191 is one short of two and reads 1.
    EXPECT_EQ(Meka_GetGauge(&g, 0), 0);
    EXPECT_EQ(Meka_GetGauge(&g, 1), 1);
    // An index of 7 reads the blue gauge, just as 1 does.
    EXPECT_EQ(Meka_GetGauge(&g, 7), 1);
    EXPECT_EQ(Meka_AddGauge(nullptr, 0, 100, 100), 0);
}

// Starts from full gauges, so any gain overlaps the other colour at once. The practice rows show
// that rule 2 replaces the sum altogether, whatever the colour or sign of the change.
TEST_F(Actors, AddGaugeSpillsTheOverlapAndFollowsThePracticeRule) {
    struct Case {
        const char* what;
        int32_t mode, rule, side, which, amount, spill;
        int32_t result, redAfter, blueAfter;
    };
    // Length 3, red 1 unit, blue 2: the gauges are full.
    const int32_t U = 4096;
    // With spill 50, one unit added to red makes 2 + 2 in a length of 3. The overlap of 1 is
    // halved, leaving 1.5 each. Rule 2 sets red to the whole length and blue to 0 and returns 0,
    // but a change of 0 leaves the gauges alone.
    const Case cases[] = {
        {"spill 100: the gain taken whole", GM_BATTLE, 0, 2, 0, U, 100, 1, 2 * U, U},
        {"spill 0: no room, no change", GM_BATTLE, 0, 2, 0, U, 0, 1, U, 2 * U},
        {"spill 50: half the overlap given up", GM_BATTLE, 0, 2, 0, U, 50, 1, U + U / 2, U + U / 2},
        {"spill 50 of blue into red", GM_BATTLE, 0, 2, 1, U, 50, 1, U / 2, 2 * U + U / 2},
        {"spending more than held", GM_BATTLE, 0, 2, 1, -5 * U, 100, 1, U, 0},
        {"practice rule 2 fills red", GM_PRACTICE, 2, 2, 1, 100, 100, 0, 3 * U, 0},
        {"practice rule 2 on a cost too", GM_PRACTICE, 2, 0, 0, -U, 100, 0, 3 * U, 0},
        {"practice rule 2 ignores a change of 0", GM_PRACTICE, 2, 2, 0, 0, 100, 0, U, 2 * U},
        {"practice rule 1 adds as usual", GM_PRACTICE, 1, 2, 0, -U, 100, 1, 0, 2 * U},
        {"rule 2 outside the practice mode", GM_BATTLE, 2, 2, 0, -U, 100, 1, 0, 2 * U},
    };
    MakeActorSet(4);
    // Static because the hook has no capture: rule is what it answers, ruleSide the side it was
    // asked about, -1 while it has not been called.
    static int32_t rule = 0, ruleSide = -1;
    HudAdv.practiceGaugeRule = [](int32_t side) {
        ruleSide = side;
        return rule;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Meka_ResetSlots();
        Task* t = MEKA_Set(c.side, 1, 4, 0, 0, 10, 400, 0, 256, 0, -1, 0, 0);
        ASSERT_NE(t, nullptr);
        GaugePair& g = MekaSlots[1].gauges;
        g.length = 3;
        g.red = U;
        g.blue = 2 * U;
        rule = c.rule;
        ruleSide = -1;
        // The mode changes only once the actor is placed and its gauges are written, so that it
        // bears on Meka_AddGauge alone. It goes back to GM_BATTLE before the next case places its
        // actor.
        App_SetGameMode(c.mode);
        EXPECT_EQ(Meka_AddGauge(t, c.which, c.amount, c.spill), c.result);
        EXPECT_EQ(g.red, c.redAfter);
        EXPECT_EQ(g.blue, c.blueAfter);
        if (c.mode == GM_PRACTICE && c.amount != 0) {
            EXPECT_EQ(ruleSide, c.side);
        }
        App_SetGameMode(GM_BATTLE);
        TASK_Delete(t);
    }
    // The hooks outlive the test; without this reset later tests would still call the lambda
    // above.
    HudAdv = HudAdvHooks();
}

TEST_F(Actors, BlockEntryGivesItsGaugeAmountsOutsideTheStaging) {
    MakeActorSet(4);
    const int32_t move = AddMove(4, {Block(0)});
    // Edits the block inside the database, so the values are in place when the move is set further
    // down.
    WazaBlock& b = DbRoot.bodies[4].moves[move].blocks[0];
    b.red = 4096;
    b.flags = BLOCK_COUNT_JUMP;
    Task* t = MEKA_Set(2, 0, 4, 0, 0, 10, 400, 0, 256, 0, -1, 0, 0);
    GaugePair& g = MekaSlots[0].gauges;
    // A gain is held to the length, so there must be room for the block's one unit of 4096.
    g.length = 5;
    g.red = g.blue = 0;
    struct Case {
        int32_t mode, red, jumps;
    };
    // The same move is entered in both modes and the switch itself succeeds both times. Only in
    // GM_BATTLE does entering the block add its red amount and count the jump.
    for (const Case& c : {Case{GM_BATTLE_READY, 0, 0}, Case{GM_BATTLE, 4096, 1}}) {
        App_SetGameMode(c.mode);
        g.red = 0;
        MekaSlots[0].jumps = 0;
        ASSERT_EQ(Bat_ObjSetMove(t, nullptr, 4, move, 0, 0), 1);
        EXPECT_EQ(g.red, c.red);
        EXPECT_EQ(MekaSlots[0].jumps, c.jumps);
    }
}

TEST_F(Actors, SetStateSwitchesToTheCommandSlotsMove) {
    MekaParams* p = MakeActorSet(4);
    const int32_t recoil = AddMove(4, {Block(1)});
    p->slotMove[CMD_RECOIL] = recoil;
    Task* t = MEKA_Set(2, 0, 4, 0, 0, 10, 400, 0, 256, 0, -1, 0, 0);
    ASSERT_NE(t, nullptr);
    // CMD_DOWN has no move in this set. The refusal returns 0 and leaves the actor in its standing
    // slot.
    EXPECT_EQ(Meka_SetState(t, -999, CMD_DOWN, 0), 0);
    EXPECT_EQ(MekaSlots[0].cmdSlot, CMD_STAND);
    EXPECT_EQ(Meka_SetState(t, -999, CMD_RECOIL, 0), 1);
    EXPECT_EQ(MekaSlots[0].cmdSlot, CMD_RECOIL);
    EXPECT_EQ(t->battle->moveNo, recoil);
    EXPECT_TRUE(Meka_IsHurt(t));
    EXPECT_FALSE(Meka_IsDown(t));
    EXPECT_TRUE(Meka_IsInCmdMove(t, CMD_RECOIL));
    EXPECT_EQ(Meka_Stand(t, 0), 1);
    EXPECT_EQ(MekaSlots[0].cmdSlot, CMD_STAND);
}

}  // namespace

namespace {

class ActorRules : public battle_test::BattleTest {};

// The target: the nearest opponent in front; when the nearest is behind, a
// front one remembered earlier at a distance (squared / 256) between 200
// and 300 is kept instead. The actors between count the target itself and
// the ally at x 101 when they lie between (edges included).
TEST_F(ActorRules, TargetChoice) {
    // The actor choosing stands at x 100 and faces right, so larger x is in front and 90 is
    // behind.
    struct Case {
        const char* what;
        int32_t frontX;   // slot 1, -1 none
        int32_t behindX;  // slot 2, -1 none
        int32_t target;
        int32_t between;
    };
    // The band in numbers: a front actor 253 away gives 253 x 253 / 256 = 250, inside 200 to 300,
    // and is kept; 320 away gives 400, and the one behind wins. Between is 2 for a front target
    // (itself and the ally) and 1 for the one at 90, as the ally is on the other side.
    const Case cases[] = {
        {"only one in front", 150, -1, 1, 2},
        {"the nearer one behind", 400, 90, 2, 1},
        {"a front one in the band wins over a nearer one behind", 100 + 253, 90, 1, 2},
        {"a front one past the band", 100 + 320, 90, 2, 1},
        {"nobody", -1, -1, -1, 0},
    };
    MakeActorSet(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Task* me = MEKA_Set(0, 0, 4, 0, 0, 100, 400, 0, 256, 0, -1, 0, 0);
        Task* front =
            c.frontX >= 0 ? MEKA_Set(2, 1, 4, 0, 0, c.frontX, 400, 0, 256, 0, -1, 0, 0) : nullptr;
        Task* behind =
            c.behindX >= 0 ? MEKA_Set(2, 2, 4, 0, 0, c.behindX, 400, 0, 256, 0, -1, 0, 0) : nullptr;
        // An ally never counts as a target.
        Task* ally = MEKA_Set(1, 3, 4, 0, 0, 101, 400, 0, 256, 0, -1, 0, 0);
        ASSERT_NE(me, nullptr);
        Meka_ChooseTarget(me);
        EXPECT_EQ(MekaSlots[0].target, c.target);
        if (c.target >= 0) {
            EXPECT_EQ(MekaSlots[0].between, c.between);
        }
        // Actors that a case leaves out are null in this list, so the loop relies on TASK_Delete
        // accepting null.
        for (Task* t : {me, front, behind, ally})
            TASK_Delete(t);
    }
}

TEST_F(ActorRules, CancelNeedsARedUnitExceptForEnemies) {
    MakeActorSet(4);
    // Makes the move both actors are in cancellable; putting the type back to 0 near the end makes
    // the refusal come from the move itself.
    DbRoot.bodies[4].moves[0].type = 1;
    Task* own = MEKA_Set(0, 0, 4, 0, 0, 10, 400, 0, 256, 0, -1, 0, 0);
    Task* enemy = MEKA_Set(2, 1, 4, 0, 0, 10, 400, 0, 256, 0, -1, 0, 0);
    // The values are the two display slots, red, blue and length. 4095 red is one short of the
    // unit a cancel needs, while the enemy may cancel with no red at all.
    MekaSlots[0].gauges = {0, 0, 4095, 0, 3};
    MekaSlots[1].gauges = {2, 3, 0, 0, 3};
    EXPECT_EQ(Meka_CanCancel(own), 0);
    EXPECT_EQ(Meka_CanCancel(enemy), 1);
    MekaSlots[0].gauges.red = 4096;
    EXPECT_EQ(Meka_CanCancel(own), 1);
    // The block's flag outweighs the gauge: red still holds a full unit here.
    own->battle->block->flags |= BLOCK_NO_FORCED_CANCEL;
    EXPECT_EQ(Meka_CanCancel(own), 0);
    enemy->battle->state |= OBJ_DEFEATED;
    EXPECT_EQ(Meka_CanCancel(enemy), 0);
    DbRoot.bodies[4].moves[0].type = 0;
    // Clears the flag again, so that only the move's type is left to refuse the cancel.
    own->battle->block->flags = 0;
    EXPECT_EQ(Meka_CanCancel(own), 0);
    // The effect counts the cancel.
    EXPECT_EQ(Meka_CancelFx(own), 1);
    // The effect does not ask Meka_CanCancel: it has just answered 0 for this actor, yet the
    // cancel is counted.
    EXPECT_EQ(MekaSlots[0].cancels, 1);
}

// Parents hold slots 0 and 1, so the children get 2 and 3, the first free ones. The player's child
// joins side 1, as an ally, and the enemy's stays on side 2; cpu flag, scale and base level come
// from the parent.
TEST_F(ActorRules, AChildTakesAFreeSlotOnItsParentsSide) {
    MakeActorSet(4);
    Task* player = MEKA_Set(0, 0, 4, 2, 1, 10, 400, 0, 300, 0, -1, 0, 0);
    Task* enemy = MEKA_Set(2, 1, 4, 1, 0, 10, 400, 0, 256, 0, -1, 0, 0);
    Task* a = Bat_ObjCreate(TASK_MEKA);
    Task* b = Bat_ObjCreate(TASK_MEKA);
    EXPECT_EQ(Meka_SetChild(a, player, 4), 1);
    EXPECT_EQ(Meka_SetChild(b, enemy, 4), 1);
    EXPECT_EQ(MekaSlots[2].side, 1);
    EXPECT_EQ(MekaSlots[2].baseLevel, MekaSlots[0].level);
    EXPECT_EQ(MekaSlots[2].cpu, 1);
    EXPECT_EQ(a->battle->scale, 300);
    EXPECT_EQ(MekaSlots[3].side, 2);
    // Marks the remaining slots as used by hand, so that a third child finds none and gets 0. No
    // actors stand behind these marks, so they are cleared by hand too.
    for (int32_t i = 4; i < MEKA_SLOTS; ++i)
        MekaSlots[i].inUse = 1;
    Task* c = Bat_ObjCreate(TASK_MEKA);
    EXPECT_EQ(Meka_SetChild(c, player, 4), 0);
    for (int32_t i = 4; i < MEKA_SLOTS; ++i)
        MekaSlots[i].inUse = 0;
    int32_t x = 0, slot = 0;
    BattleMap.width = 1280;
    Meka_SpawnPos(87, &x, &slot);
    // 200 short of the map width of 1280 set above.
    EXPECT_EQ(x, 1080);
    EXPECT_EQ(slot, CMD_ENTRANCE);
}

}  // namespace

namespace {

class ComboEnd : public battle_test::BattleTest {};

// A finished combo raises the character's record; an ally cheers only when
// there is one (the draw that picks it is not made without one).
TEST_F(ComboEnd, RecordsAndTheCheerDraw) {
    // The draws are counted through the random sequence: after seed 9 and the call, the next
    // number must equal the one found by seeding again and skipping the expected draws. One draw
    // more or less would shift the sequence.
    MakeActorSet(4);
    Task* player = MEKA_Set(0, 0, 4, 0, 0, 10, 400, 0, 256, 0, -1, 0, 0);
    ASSERT_NE(player, nullptr);
    BattleWorld.playerSlot = 0;
    struct Case {
        bool ally;
        int draws;
    };
    for (const Case& c : {Case{false, 0}, Case{true, 1}}) {
        SCOPED_TRACE(c.ally);
        Task* ally = c.ally ? MEKA_Set(1, 5, 4, 0, 0, 40, 400, 0, 256, 0, -1, 0, 0) : nullptr;
        MekaSlot& s = MekaSlots[0];
        s.comboHits = 120;
        s.comboDamage = 800;
        s.comboMoves = 4;
        s.comboScore = 110;
        Sys_Srand(9);
        EXPECT_EQ(Meka_EndCombo(player), 0);
        const int next = Sys_Rand();
        Sys_Srand(9);
        for (int i = 0; i < c.draws; ++i)
            Sys_Rand();
        EXPECT_EQ(next, Sys_Rand());
        EXPECT_EQ(BattleWorld.curCombo->hits, 120);
        // The record holds a tenth of the combo's damage: 800 becomes 80.
        EXPECT_EQ(BattleWorld.curCombo->damage, 80);
        EXPECT_EQ(BattleWorld.curCombo->moves, 4);
        EXPECT_EQ(s.comboHits, 0);
        EXPECT_EQ(s.comboMoves, 0);
        if (ally)
            TASK_Delete(ally);
    }
    // In the trials a closing combo of the own side reports its score.
    static std::vector<int32_t> solo, team;
    // Static for the sake of the hooks, and therefore emptied first, as the contents would survive
    // a second run of the test in the same process.
    solo.clear();
    team.clear();
    HitHooks.trialSoloUpdateMaxCombo = [](int32_t score) { solo.push_back(score); };
    HitHooks.trialTeamUpdateMaxCombo = [](int32_t score) { team.push_back(score); };
    // The score carries the mode's number, so the lists show which mode reported it. GM_BATTLE
    // must report to neither. The hits are set each time because closing a combo zeroes them.
    for (int32_t mode : {GM_BATTLE, GM_TRIAL_SOLO, GM_TRIAL_TEAM}) {
        App_SetGameMode(mode);
        MekaSlots[0].comboHits = 2;
        MekaSlots[0].comboScore = 30 + mode;
        EXPECT_EQ(Meka_EndCombo(player), 0);
    }
    App_SetGameMode(GM_ADVENTURE);
    HitHooks.trialSoloUpdateMaxCombo = HitHooks.trialTeamUpdateMaxCombo = nullptr;
    EXPECT_EQ(solo, (std::vector<int32_t>{30 + GM_TRIAL_SOLO}));
    EXPECT_EQ(team, (std::vector<int32_t>{30 + GM_TRIAL_TEAM}));
    // A combo that goes on (an opponent still hurt) closes nothing.
    MekaParams* p = DbRoot.bodies[4].params;
    Task* enemy = MEKA_Set(2, 2, 4, 0, 0, 60, 400, 0, 256, 0, -1, 0, 0);
    // Gives the recoil slot a move, without which Meka_SetState would refuse and the enemy would
    // not count as hurt.
    p->slotMove[CMD_RECOIL] = 0;
    ASSERT_EQ(Meka_SetState(enemy, -999, CMD_RECOIL, 0), 1);
    MekaSlots[0].comboHits = 3;
    // 1 means that the combo is still open, and its hits stay as they were.
    EXPECT_EQ(Meka_EndCombo(player), 1);
    EXPECT_EQ(MekaSlots[0].comboHits, 3);
}

}  // namespace

namespace {

class RoundSetUp : public battle_test::BattleTest {};

// The round set-up faces each actor by its sprite's direction: the right
// half of the circle faces right (code 8, angle 0), the rest left.
TEST_F(RoundSetUp, FacingFromTheSpritesDirection) {
    MakeActorSet(4);
    struct Case {
        int32_t angle, facing, code;
    };
    // 300 and -30 lie in the right half like 0; 120 and 180 lie in the left. The object keeps the
    // direction as an angle, 0 or 180, and the slot as the code 8 or 4.
    const Case cases[] = {{0, 0, 8}, {180, 180, 4}, {300, 0, 8}, {120, 180, 4}, {-30, 0, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        Task* t = MEKA_Set(2, 4, 4, 0, 0, 10, 400, c.angle, 256, 0, -1, 0, 0);
        ASSERT_NE(t, nullptr);
        Bat_SetupRound();
        EXPECT_EQ(t->battle->facing, c.facing);
        EXPECT_EQ(MekaSlots[4].facing, c.code);
        // Frees slot 4; otherwise the next case would get this actor back with its old angle.
        TASK_Delete(t);
    }
}

}  // namespace
