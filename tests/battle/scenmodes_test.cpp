// The scenario battle's two modes driven frame by frame through their Frame
// functions (which run the real battle frame): the fight's set-up, the end
// countdown with experience orbs, the player's defeat, the revival of
// defeated allies, the escape skip, the hand-back and the trace lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/battle.h"
#include "battle/scriptstate.h"
#include "platform/input/input.h"
#include "tests/battle/battle_fixture.h"

namespace {

using battle_test::BattleTest;

constexpr int32_t kRevived = 500;  // the recovery a revived actor gets

uint32_t g_mouse = 0;
uint32_t TestMouse() {
    return g_mouse;
}

class ScenarioModes : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        for (int32_t m = 0; m <= 32; ++m)
            AddMove(3, {battle_test::Block(0)});
        MakeActorSet(4);
        MakeActorSet(5);
        Bat_InitScriptState();
        GameInput = InputState();
        g_mouse = 0;
        Bat_GetMouseButtons = TestMouse;
        ScenarioBattle.state = 0;
    }
    void TearDown() override {
        Bat_GetMouseButtons = nullptr;
        GameInput = InputState();
        ScenarioBattle.state = 0;
        BattleTest::TearDown();
    }

    // The player's actor at id 0, an ally at id 1, an enemy at id 2.
    void Stage() {
        player_ = MEKA_Set(0, 0, 4, 0, 0, 100, 400, 0, 256, 0, -1, 0, 0);
        ally_ = MEKA_Set(1, 1, 4, 0, 0, 150, 400, 0, 256, 0, -1, 0, 0);
        enemy_ = MEKA_Set(2, 2, 5, 0, 0, 300, 400, 180, 256, 0, -1, 0, 0);
        ASSERT_NE(player_, nullptr);
        ASSERT_NE(ally_, nullptr);
        ASSERT_NE(enemy_, nullptr);
        BattleWorld.playerSlot = 0;
    }
    // Starts the fight and runs its first frame (the set-up and the first
    // end test).
    void StartFight() {
        ScenarioBattle.Start();
        ASSERT_EQ(GameMode, GM_BATTLE);
        ASSERT_EQ(ScenarioBattle.Frame(), 0);
        ASSERT_EQ(ScenarioBattle.state, 2);
    }
    // Frames until Frame returns 2 (the fight is over), at most limit; the
    // count of the frame that returned 2, or -1.
    int32_t FramesToEnd(int32_t limit, uint16_t escapeEvery = 0) {
        for (int32_t n = 1; n <= limit; ++n) {
            GameInput.pressed = escapeEvery && n % escapeEvery == 0 ? BTN_ESCAPE : 0;
            if (ScenarioBattle.Frame() == 2)
                return n;
        }
        return -1;
    }

    Task* player_ = nullptr;
    Task* ally_ = nullptr;
    Task* enemy_ = nullptr;
};

// The set-up: the round's clocks and countdown cleared, the camera on the
// player with look-ahead 15, the scroll speed, the script's slow motion back
// to full speed, the HUD flag traced; the mode stays GM_BATTLE throughout.
TEST_F(ScenarioModes, SetUpPreparesTheRound) {
    Stage();
    BattleWorld.endCountdown = 7;
    BattleWorld.hudFlag = 1;
    Bat_ResetSpeed();
    BattleWorld.speed.slots[5] = {1, {}, 10 * 256, 10 * 256, 50, 0, 0, 0};
    StartFight();
    EXPECT_EQ(BattleWorld.endCountdown, 0);
    EXPECT_EQ(BattleMap.cameraMode, 3);
    EXPECT_EQ(TASK_Resolve(BattleMap.followed), player_);
    EXPECT_EQ(BattleMap.aheadX, 15);
    EXPECT_EQ(BattleMap.aheadY, 0);
    // The slot's one-frame change has already run in the frame.
    EXPECT_EQ(BattleWorld.speed.slots[5].value, 51 * 256);
    EXPECT_EQ(BattleWorld.speed.head.value, SPEED_NEUTRAL);
    EXPECT_EQ(ScenarioBattle.frames, 1u);
    EXPECT_EQ(display_.TraceLines("battle fight").size(), 1u);
    EXPECT_EQ(display_.TraceLines("battle fight 1").size(), 1u);
}

// Countdowns as the last enemy's death or an event set them: the fight
// ends in the frame in which the countdown reaches 0; escape pressed in a
// frame skips that frame's test (the countdown waits), never ending it.
TEST_F(ScenarioModes, TheCountdownEndsTheFight) {
    struct Case {
        const char* what;
        int32_t countdown;
        uint16_t escapeEvery;  // escape pressed every n-th frame (0 never)
        int32_t frames;        // the frame that returns 2
    };
    const Case cases[] = {
        {"the last enemy's 40", 40, 0, 40},
        {"an event's 1", 1, 0, 1},
        {"an event's 5", 5, 0, 5},
        {"escape every second frame", 5, 2, 9},
        {"escape every third frame", 40, 3, 59},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stage();
        StartFight();
        BattleWorld.endCountdown = c.countdown;
        EXPECT_EQ(FramesToEnd(200, c.escapeEvery), c.frames);
        EXPECT_EQ(ScenarioBattle.state, 0);
        EXPECT_EQ(GameMode, GM_BATTLE);
        EXPECT_EQ(BattleWorld.endCountdown, 0);
        // Idle afterwards: the battle frame goes on, the mode stays.
        const uint32_t clock = BattleWorld.battleClock;
        EXPECT_EQ(ScenarioBattle.Frame(), 0);
        EXPECT_EQ(BattleWorld.battleClock, clock + 1);
        Meka_ResetSlots();
        TASK_FreeAll();
        ASSERT_EQ(TASK_Init(), 1);
    }
}

// Escape held on every frame, or the right button pressed on every frame,
// keeps the end test from ever running; once let go the fight ends.
TEST_F(ScenarioModes, HeldEscapeOrRightClickNeverEndsTheFight) {
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which ? "right button" : "escape");
        Stage();
        StartFight();
        BattleWorld.endCountdown = 2;
        for (int32_t n = 0; n < 30; ++n) {
            GameInput.pressed = which ? 0 : BTN_ESCAPE;
            g_mouse = which ? 0x8 : 0;
            ASSERT_EQ(ScenarioBattle.Frame(), 0);
        }
        EXPECT_EQ(BattleWorld.endCountdown, 2);
        g_mouse = 0;
        EXPECT_EQ(FramesToEnd(10), 2);
        Meka_ResetSlots();
        TASK_FreeAll();
        ASSERT_EQ(TASK_Init(), 1);
    }
}

// An orb still homing holds the countdown at 1; the fight ends in the
// frame after the orb is gone.
TEST_F(ScenarioModes, AnExperienceOrbHoldsTheEnd) {
    Stage();
    StartFight();
    Task* orb = Bat_ObjCreate(TASK_EFFECT);
    ASSERT_EQ(Bat_ObjPlace(orb, nullptr, 3, 30, 0, 200, 300, 0), 1);
    BattleWorld.endCountdown = 3;
    for (int32_t n = 0; n < 20; ++n)
        ASSERT_EQ(ScenarioBattle.Frame(), 0) << n;
    EXPECT_EQ(BattleWorld.endCountdown, 1);
    TASK_Delete(orb);
    EXPECT_EQ(ScenarioBattle.Frame(), 2);
}

// Who is down when the countdown runs out decides what the end test does.
TEST_F(ScenarioModes, DefeatedActorsAtTheEnd) {
    struct Case {
        const char* what;
        bool playerDefeated, allyDefeated, enemyDefeated, noPlayer;
        bool endsAtOnce;
        bool allyRevived;
        const char* trace;
    };
    const Case cases[] = {
        {"nobody down", false, false, false, false, true, false, "battle end win"},
        {"the player down", true, true, false, false, true, false, "battle end lose"},
        {"no player's actor", false, false, false, true, true, false, "battle end lose"},
        {"an ally down", false, true, false, false, false, true, "battle end win"},
        {"an enemy down stays down", false, false, true, false, true, false, "battle end win"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stage();
        StartFight();
        if (c.playerDefeated)
            player_->battle->state |= OBJ_DEFEATED;
        if (c.allyDefeated) {
            ally_->battle->state |= OBJ_DEFEATED;
            ally_->battle->life[0].life = 0;
            ally_->battle->life[0].max = 1000;
            MekaSlots[1].finishing = 12;
        }
        if (c.enemyDefeated)
            enemy_->battle->state |= OBJ_DEFEATED;
        if (c.noPlayer)
            BattleWorld.playerSlot = -1;
        const size_t before = display_.TraceLines(c.trace).size();
        BattleWorld.endCountdown = 1;
        const int32_t r = ScenarioBattle.Frame();
        EXPECT_EQ(r == 2, c.endsAtOnce);
        EXPECT_EQ(ally_->battle->state & OBJ_DEFEATED,
                  c.allyDefeated && !c.allyRevived ? OBJ_DEFEATED : 0u);
        EXPECT_EQ(enemy_->battle->state & OBJ_DEFEATED, c.enemyDefeated ? OBJ_DEFEATED : 0u);
        if (c.allyRevived) {
            EXPECT_EQ(MekaSlots[1].finishing, 0);
            EXPECT_GT(ally_->battle->life[0].pending, 0);
            EXPECT_EQ(BattleWorld.endCountdown, 1);
            // The fight ends once the recovery has run in the actor's steps.
            const int32_t n = FramesToEnd(2000);
            EXPECT_GT(n, 1);
            EXPECT_EQ(ally_->battle->life[0].pending, 0);
            EXPECT_EQ(ally_->battle->life[0].life, kRevived);
        } else {
            EXPECT_EQ(ally_->battle->life[0].pending, 0);
        }
        EXPECT_EQ(display_.TraceLines(c.trace).size(), before + 1);
        Meka_ResetSlots();
        TASK_FreeAll();
        ASSERT_EQ(TASK_Init(), 1);
    }
}

// The end line carries the fired event and the battle clock.
TEST_F(ScenarioModes, TheEndLineNamesTheEventAndTheClock) {
    Stage();
    StartFight();
    BatScript.firedEvent = 3;
    BattleWorld.battleClock = 500;
    BattleWorld.endCountdown = 2;
    EXPECT_EQ(FramesToEnd(5), 2);
    EXPECT_EQ(display_.TraceLines("battle end win event 3 clock 501").size(), 1u);
}

// At the end every actor stands as it faces: the rotations and angles
// follow the facing value.
TEST_F(ScenarioModes, TheEndSettlesTheFacings) {
    Stage();
    StartFight();
    BattleObject* o = enemy_->battle;
    o->facing256 = 90 * 256 + 100;
    o->mot.facing.current = 0;
    o->mot.facing.target = 0;
    o->mot.facing.wanted = 0;
    o->moveAngle = 0;
    o->dirFirst[0] = 0;
    MekaSlots[2].alg.angle = 0;
    BattleWorld.endCountdown = 1;
    EXPECT_EQ(Bat_CheckBattleEnd(), 1);
    EXPECT_EQ(o->mot.facing.current, 90 * 256 + 100);
    EXPECT_EQ(o->mot.facing.target, 90 * 256 + 100);
    EXPECT_EQ(o->mot.facing.wanted, 90);
    EXPECT_EQ(o->moveAngle, 90);
    EXPECT_EQ(o->dirFirst[0], 90);
    EXPECT_EQ(MekaSlots[2].alg.angle, 90);
}

// Without a countdown the end test does nothing; a suspended ally is left
// as it is.
TEST_F(ScenarioModes, NoCountdownNoEnd) {
    Stage();
    for (int32_t c : {0, -5}) {
        BattleWorld.endCountdown = c;
        EXPECT_EQ(Bat_CheckBattleEnd(), 0);
        EXPECT_EQ(BattleWorld.endCountdown, c);
    }
    ally_->battle->state |= OBJ_DEFEATED;
    ally_->battle->suspend = 2;
    BattleWorld.endCountdown = 1;
    EXPECT_EQ(Bat_CheckBattleEnd(), 1);
    EXPECT_TRUE(ally_->battle->state & OBJ_DEFEATED);
}

// The staging mode resets once and then only runs the battle frame.
TEST_F(ScenarioModes, StagingRunsTheBattleFrame) {
    App_SetGameMode(GM_BATTLE_READY);
    BattleReady.state = 0;
    BattleReady.frames = 77;
    const uint32_t clock = BattleWorld.battleClock;
    for (int32_t n = 0; n < 3; ++n)
        EXPECT_EQ(BattleReady.Frame(), 0);
    EXPECT_EQ(BattleReady.state, 1);
    EXPECT_EQ(BattleReady.frames, 3u);
    EXPECT_EQ(BattleWorld.battleClock, clock + 3);
    EXPECT_EQ(GameMode, GM_BATTLE_READY);
}

}  // namespace
