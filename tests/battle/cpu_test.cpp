// The computer opponent: attack tokens and their pools, the pattern choice
// (mode mask, chance roll, priorities, the draw and its limits), the steps'
// timing with the interrupt and cancel rolls, the key commands, the attack
// delay and the move check. Random draws are predicted by a generator
// written here from the formula of the shared one.
#include <gtest/gtest.h>

#include <vector>

#include "battle/cpu.h"
#include "battle/phases.h"
#include "engine/cpudata.h"
#include "engine/mekaparams.h"
#include "platform/io/random.h"
#include "tests/battle/battle_fixture.h"

namespace {

using battle_test::BattleTest;
using battle_test::Block;

// state = state x 214013 + 2531011, result bits 16 to 30.
struct Lcg {
    uint32_t s;
    int Next() {
        s = s * 214013u + 2531011u;
        return int((s >> 16) & 0x7FFF);
    }
};

int32_t g_difficulty = 2;
int32_t Difficulty() {
    return g_difficulty;
}

struct StepDef {
    int32_t action;
    int32_t counter = 100;
    uint32_t flags = 0;
    int32_t interrupt = 0, cancel = 0;
};

class Cpu : public BattleTest {
protected:
    static constexpr int32_t kSet = 4;
    static constexpr int32_t kMe = 1;      // the computer's slot
    static constexpr int32_t kTarget = 0;  // the player's slot

    void SetUp() override {
        BattleTest::SetUp();
        g_difficulty = 2;
        Bat_GetDifficulty = Difficulty;
        params_ = MakeActorSet(kSet);
        // No token draws unless a test asks for them.
        data().nearRange = data().farRange = -998;
    }
    void TearDown() override {
        CpuHooks = {};
        BattleTest::TearDown();
    }

    CpuData& data() { return params_->cpu; }
    void ResetData() {
        CpuData_Free(&data());
        CpuData_Init(&data());
    }

    // A pattern of the steps given, every mode, weights far above any
    // chance roll.
    CpuPattern* AddPattern(const std::vector<StepDef>& steps, int8_t priority = 8,
                           int16_t weight = 30000) {
        const int32_t n = data().patternCount;
        EXPECT_EQ(CpuPattern_Add(&data().patterns, &data().patternCount, n), 1);
        CpuPattern* p = &data().patterns[n];
        p->priority = priority;
        p->modeMask = 1 | 2 | 4;
        for (int16_t& w : p->weights)
            w = weight;
        for (const StepDef& d : steps) {
            const int32_t k = p->stepCount;
            EXPECT_EQ(CpuStep_Add(&p->steps, &p->stepCount, k), 1);
            CpuStep& s = p->steps[k];
            s.action = d.action;
            s.counter = d.counter;
            s.flags = d.flags;
            s.interruptRate = d.interrupt;
            s.cancelRate = d.cancel;
        }
        return p;
    }

    // The computer at x on side, the player at targetX, each other's
    // target.
    void Place(int32_t side = 2, int32_t x = 100, int32_t targetX = 300) {
        player_ = MEKA_Set(0, kTarget, kSet, 0, 0, targetX, 400, 0, 256, 0, -1, 0, 0);
        me_ = MEKA_Set(side, kMe, kSet, 0, 1, x, 400, 0, 256, 0, -1, 0, 0);
        ASSERT_NE(player_, nullptr);
        ASSERT_NE(me_, nullptr);
        slot().target = kTarget;
        slot().cpuToken = CPU_TOKEN_NONE;
    }

    void Remove() {
        TASK_Delete(me_);
        TASK_Delete(player_);
        BattleWorld.sideCount[0] = BattleWorld.sideCount[1] = BattleWorld.sideCount[2] = 0;
    }

    MekaSlot& slot() { return MekaSlots[kMe]; }
    CpuWork& work() { return *Cpu_Work(kMe); }

    // One frame: the input, then an animation step.
    uint16_t Frame() {
        const uint16_t bits = Cpu_GetInput(me_);
        Cpu_Step(kMe);
        return bits;
    }

    MekaParams* params_ = nullptr;
    Task* player_ = nullptr;
    Task* me_ = nullptr;
};

// With the default data and a target 100 away, the near token is never
// taken and the far one on every odd far draw: each attempt draws for near
// (the range is on) and for far, and pays 50 from the enemies' pool.
TEST_F(Cpu, TheTokenOnAnOddFarDraw) {
    ResetData();
    Place();
    slot().targetDistance = 100;
    slot().between = 0;
    BattleWorld.tokens[1] = 500;
    for (uint32_t seed : {1u, 7u, 12345u, 99999u}) {
        SCOPED_TRACE(seed);
        Sys_Srand(seed);
        Lcg lcg{seed};
        int32_t taken = 0;
        for (int32_t attempt = 0; attempt < 200; attempt++) {
            Cpu_TakeToken(me_);
            lcg.Next();  // the near draw: odd or even, the queue test fails
            const bool far = lcg.Next() & 1;
            ASSERT_EQ(slot().cpuToken, far ? CPU_TOKEN_FAR : CPU_TOKEN_NONE) << attempt;
            ASSERT_EQ(BattleWorld.tokens[1], far ? 450 : 500);
            taken += far;
        }
        EXPECT_GT(taken, 60);
        EXPECT_LT(taken, 140);
        EXPECT_EQ(Sys_Rand(), lcg.Next());
    }
}

// The default mode mask (near mode only) is never met with the default
// data: the actor presses nothing.
TEST_F(Cpu, DefaultDataPressesNothing) {
    ResetData();
    AddPattern({{8}})->modeMask = 2;
    Place();
    slot().targetDistance = 100;
    for (int32_t f = 0; f < 100; f++) {
        ASSERT_EQ(Frame(), 0) << f;
        ASSERT_EQ(work().pattern, -1);
        ASSERT_NE(slot().cpuToken, CPU_TOKEN_NEAR);
    }
}

TEST_F(Cpu, PayingAndReturningTokens) {
    struct Case {
        const char* what;
        int32_t side, enemies, pool, kind;
        int32_t paid, poolAfter;
    };
    const Case cases[] = {
        {"a lone enemy below zero", 2, 1, 0, CPU_TOKEN_FAR, 1, -50},
        {"two enemies cannot go below zero", 2, 2, 40, CPU_TOKEN_FAR, 0, 40},
        {"two enemies down to zero", 2, 2, 50, CPU_TOKEN_FAR, 1, 0},
        {"a near token", 2, 2, 10, CPU_TOKEN_NEAR, 1, 0},
        {"an ally pays from the other pool", 1, 2, 5, CPU_TOKEN_FAR, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetData();
        Place(c.side);
        BattleWorld.sideCount[2] = c.enemies;
        BattleWorld.tokens[c.side == 2 ? 1 : 0] = c.pool;
        EXPECT_EQ(Cpu_PayToken(me_, c.kind), c.paid);
        EXPECT_EQ(BattleWorld.tokens[c.side == 2 ? 1 : 0], c.poolAfter);
        EXPECT_EQ(slot().cpuToken, c.paid ? c.kind : CPU_TOKEN_NONE);
        // Giving it back restores the pool, once.
        Cpu_ReturnToken(me_);
        Cpu_ReturnToken(me_);
        EXPECT_EQ(BattleWorld.tokens[c.side == 2 ? 1 : 0], c.pool);
        EXPECT_EQ(slot().cpuToken, CPU_TOKEN_NONE);
        Remove();
    }
}

TEST_F(Cpu, TokensStayOutsideTheFightAndForThePlayer) {
    ResetData();
    Place();
    BattleWorld.tokens[1] = 100;
    ASSERT_EQ(Cpu_PayToken(me_, CPU_TOKEN_FAR), 1);
    App_SetGameMode(GM_BATTLE_READY);
    Cpu_ReturnToken(me_);
    EXPECT_EQ(slot().cpuToken, CPU_TOKEN_FAR);
    EXPECT_EQ(BattleWorld.tokens[1], 50);
    App_SetGameMode(GM_BATTLE);
    // Releasing the slot gives it back.
    TASK_Delete(me_);
    EXPECT_EQ(BattleWorld.tokens[1], 100);
    // An actor the player controls never takes one.
    EXPECT_EQ(Cpu_PayToken(player_, CPU_TOKEN_FAR), 0);
}

// A step with counter 0 and no conditions presses for one frame, then its
// pattern ends and a new choice starts it again; a counter of 30 holds the
// step for 30 animation steps, then the actor waits until it is idle (it
// stands: at once on the next frame).
TEST_F(Cpu, StepTiming) {
    struct Case {
        const char* what;
        int32_t counter;
        std::vector<int32_t> aFrames;  // frames in 0..39 with A pressed
    };
    const Case cases[] = {
        {"counter 0", 0, {}},
        {"counter 30", 30, {0, 31}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetData();
        data().nearRange = data().farRange = -998;
        // A is pressed on the first frame of its step only.
        AddPattern({{6, c.counter}});
        Place();
        std::vector<int32_t> pressed;
        for (int32_t f = 0; f < 40; f++) {
            const uint16_t bits = Frame();
            if (bits & 16)
                pressed.push_back(f);
            if (c.counter == 30 && f == 30) {
                EXPECT_EQ(work().state, CPU_WAIT_IDLE);
            }
        }
        if (c.counter == 0) {
            EXPECT_EQ(pressed.size(), 40u);  // chosen afresh every frame
        } else {
            EXPECT_EQ(pressed, c.aFrames);
        }
        Remove();
    }
}

// The key commands frame by frame (the step lasts), the actor left of its
// target, standing in command slot 0 and playing a normal action.
TEST_F(Cpu, KeyCommands) {
    struct Case {
        const char* what;
        int32_t action;
        uint32_t flags;
        int32_t cmdSlot;
        std::vector<uint16_t> bits;  // frames 0 to 5
    };
    constexpr uint16_t R = 8, L = 4, U = 1, D = 2, A = 16, B = 32, C = 64;
    const Case cases[] = {
        {"stop", 0, 0, 0, {0, 0, 0, 0, 0, 0}},
        {"walk toward", 1, 0, 0, {R, R, R, R, R, R}},
        {"walk away", 1, 1, 0, {L, L, L, L, L, L}},
        {"walk in a slot that does not walk", 1, 0, 2, {0, 0, 0, 0, 0, 0}},
        {"dash", 2, 0, 2, {R, R, R, R, R, R}},
        {"dash in the walking slot", 2, 0, 1, {0, 0, 0, 0, 0, 0}},
        {"vertical jump", 3, 0, 0, {U, U, U, U, U, U}},
        {"forward jump standing", 4, 0, 0, {U, U, U, U, U, U}},
        {"forward jump jumping", 4, 0, 5, {R, R, R, R, R, R}},
        {"back jump jumping", 5, 0, 9, {L, L, L, L, L, L}},
        {"A with the lever toward", 6, 2, 0, {R | A, R, R, R, R, R}},
        {"B with the lever away", 7, 4, 0, {L | B, L, L, L, L, L}},
        {"C with the lever down", 8, 8, 0, {D | C, D | C, D | C, D | C, D | C, D | C}},
        {"AB with the lever up", 9, 16, 0, {U | A | B, U, U, U, U, U}},
        {"ABC, toward before away", 10, 6, 0, {R | A | B | C, R, R, R, R, R}},
        {"lever twice", 11, 2, 0, {R, 0, R, 0, R, 0}},
        {"A held", 12, 0, 0, {A, A, A, A, A, A}},
        {"B held", 13, 8, 0, {D | B, D | B, D | B, D | B, D | B, D | B}},
        {"lever twice and hold", 14, 2, 0, {R, R, 0, 0, 0, R}},
        {"an action past the table stops", 15, 2, 0, {0, 0, 0, 0, 0, 0}},
        {"a negative action stops", -1, 2, 0, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetData();
        data().nearRange = data().farRange = -998;
        AddPattern({{c.action, 100, c.flags}});
        Place();
        slot().cmdSlot = c.cmdSlot;
        std::vector<uint16_t> got;
        for (int32_t f = 0; f < 6; f++)
            got.push_back(Frame());
        EXPECT_EQ(got, c.bits);
        Remove();
    }
}

TEST_F(Cpu, TheLeverFollowsTheSides) {
    AddPattern({{1}});
    Place(2, 300, 100);
    EXPECT_EQ(Frame(), 4);
}

// An ally's pattern starting with A at weight 1000: a chance roll against
// 500, then the draw against 250 between two such patterns.
TEST_F(Cpu, AnAllysAttackIsDrawnAtAQuarter) {
    AddPattern({{6}}, 8, 1000);
    AddPattern({{6}}, 8, 1000);
    Place(1);
    for (uint32_t seed = 1; seed <= 300; seed++) {
        SCOPED_TRACE(seed);
        Sys_Srand(seed);
        Lcg lcg{seed};
        std::vector<int32_t> cands;
        for (int32_t n = 0; n < 2; n++)
            if (lcg.Next() % 1000 < 500)
                cands.push_back(n);
        int32_t expect = -1;
        if (cands.size() == 1) {
            expect = cands[0];
        } else if (cands.size() == 2) {
            for (;;) {
                int32_t drawn = 0, last = -1;
                for (int32_t n : cands)
                    if (lcg.Next() % 1000 < 250) {
                        drawn++;
                        last = n;
                    }
                if (drawn == 1) {
                    expect = last;
                    break;
                }
            }
        }
        work() = CpuWork{};
        ASSERT_EQ(Cpu_ChoosePattern(me_), expect < 0 ? -1 : 0);
        if (expect >= 0) {
            ASSERT_EQ(work().pattern, expect);
        }
        ASSERT_EQ(Sys_Rand(), lcg.Next());
    }
}

TEST_F(Cpu, OnlyTheBestPriorityIsChosen) {
    AddPattern({{8}});
    AddPattern({{8}});
    AddPattern({{8}}, 3);
    AddPattern({{8}});
    Place();
    for (uint32_t seed = 1; seed <= 50; seed++) {
        Sys_Srand(seed);
        ASSERT_EQ(Cpu_ChoosePattern(me_), 0);
        ASSERT_EQ(work().pattern, 2);
    }
}

// Draw weights of 1000 or more in two candidates: the first of them, with
// no draw after the chance rolls. Two candidates at 999 and one at 1000:
// rounds almost never draw exactly one, and the limit takes the strongest.
TEST_F(Cpu, DrawsThatCouldNotEnd) {
    struct Case {
        const char* what;
        std::vector<int16_t> weights;
        int32_t chosen;
        bool drawsRounds;
    };
    const Case cases[] = {
        {"two strong", {1998, 2000, 2001}, 1, false},
        {"one strong, two nearly", {1998, 1998, 2000}, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetData();
        data().nearRange = data().farRange = -998;
        for (int16_t w : c.weights)
            AddPattern({{8}}, 8, w);
        Place();
        const uint32_t seed = 4242;
        Sys_Srand(seed);
        Lcg lcg{seed};
        for (size_t n = 0; n < c.weights.size(); n++)
            lcg.Next();  // the chance rolls, all passing
        int32_t expect = c.chosen;
        if (c.drawsRounds) {
            int32_t round = 0;
            for (; round < CPU_DRAW_ROUND_LIMIT; round++) {
                int32_t drawn = 0, last = -1;
                for (size_t n = 0; n < c.weights.size(); n++)
                    if (lcg.Next() % 1000 < c.weights[n] / 2) {
                        drawn++;
                        last = int32_t(n);
                    }
                if (drawn == 1) {
                    expect = last;
                    break;
                }
            }
            EXPECT_EQ(round, CPU_DRAW_ROUND_LIMIT);  // this seed reaches the limit
        }
        EXPECT_EQ(Cpu_ChoosePattern(me_), 0);
        EXPECT_EQ(work().pattern, expect);
        EXPECT_EQ(Sys_Rand(), lcg.Next());
        Remove();
    }
}

TEST_F(Cpu, PatternsThatAreNoCandidates) {
    struct Case {
        const char* what;
        int32_t enemies;  // -1 as placed
        uint8_t token;
        int32_t attackDelay;
        int32_t expect;  // the pattern chosen, -1 none
    };
    const Case cases[] = {
        {"a pattern without steps is skipped", -1, CPU_TOKEN_NONE, 0, 1},
        {"an enemy count of 0 weighs 0", 0, CPU_TOKEN_NONE, 0, -1},
        {"the mode mask against the far token", -1, CPU_TOKEN_FAR, 0, 2},
        {"the attack delay drops attack patterns", -1, CPU_TOKEN_NONE, 5, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetData();
        data().nearRange = data().farRange = -998;
        AddPattern({}, 1);                        // 0: no steps, the best priority
        AddPattern({{8}}, 2)->modeMask = 1;       // 1: attacks
        AddPattern({{8}}, 3)->modeMask = 4;       // 2: far mode only
        AddPattern({{1}, {2}}, 4)->modeMask = 1;  // 3: moves only
        AddPattern({{1}, {8}}, 4)->modeMask = 1;  // 4: attacks in its second step
        Place();
        if (c.enemies >= 0)
            BattleWorld.sideCount[2] = c.enemies;
        slot().cpuToken = c.token;
        work().attackDelay = c.attackDelay;
        EXPECT_EQ(Cpu_ChoosePattern(me_), c.expect < 0 ? -1 : 0);
        if (c.expect >= 0) {
            EXPECT_EQ(work().pattern, c.expect);
        }
        Remove();
    }
}

TEST_F(Cpu, SelectingAPatternWithoutStepsEndsTheCurrentOne) {
    AddPattern({{8}});
    AddPattern({});
    Place();
    ASSERT_EQ(Cpu_SelectPattern(me_, 0), 1);
    EXPECT_EQ(Cpu_SelectPattern(me_, 5), 0);
    EXPECT_EQ(work().pattern, 0);
    EXPECT_EQ(Cpu_SelectPattern(me_, 1), 0);
    EXPECT_EQ(work().pattern, -1);
    EXPECT_EQ(work().state, CPU_CHOOSE);
    EXPECT_EQ(Cpu_SelectStep(me_, 0), 0);
}

// After a step's counter runs out: the interrupt roll; without an
// interrupt the next step; else (or after the last step) the cancel roll,
// which ends the pattern or waits until the actor is idle.
TEST_F(Cpu, InterruptAndCancelRolls) {
    AddPattern({{8, 1, 0, 500, 500}, {8, 1, 0, 500, 500}});
    Place();
    for (uint32_t seed = 1; seed <= 200; seed++) {
        SCOPED_TRACE(seed);
        ASSERT_EQ(Cpu_SelectPattern(me_, 0), 1);
        work().state = CPU_RUN;
        Cpu_Step(kMe);  // the counter of 1 runs out
        Sys_Srand(seed);
        Lcg lcg{seed};
        int32_t step = 0, state = CPU_RUN;
        bool ended = false;
        if (!(lcg.Next() % 1000 < 500)) {
            step = 1;
        } else if (!(lcg.Next() % 1000 < 500)) {
            state = CPU_WAIT_IDLE;
        } else {
            ended = true;
            lcg.Next();  // the new choice's chance roll
        }
        const uint16_t bits = Cpu_GetInput(me_);
        ASSERT_EQ(Sys_Rand(), lcg.Next());
        ASSERT_EQ(work().state, ended ? CPU_RUN : state);
        ASSERT_EQ(work().step, ended ? 0 : step);
        ASSERT_EQ(bits, state == CPU_WAIT_IDLE ? 0 : 64);
    }
}

TEST_F(Cpu, AttackDelayBySideAndDifficulty) {
    struct Case {
        const char* what;
        int32_t side, difficulty, mode;
        int32_t mod, add;  // rand() % mod + add; mod 0: the value add without a draw
    };
    const Case cases[] = {
        {"ally in the battle", 1, 0, GM_BATTLE, 10, 0},
        {"ally elsewhere", 1, 0, GM_SURVIVAL, 0, 0},
        {"enemy, difficulty 0", 2, 0, GM_BATTLE, 20, 5},
        {"enemy, difficulty 1", 2, 1, GM_BATTLE, 20, 0},
        {"enemy, difficulty 2", 2, 2, GM_BATTLE, 0, 0},
        {"enemy, difficulty 3", 2, 3, GM_BATTLE, 30, 10},
        {"the player's side", 0, 0, GM_BATTLE, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetData();
        AddPattern({{1}, {7}});
        AddPattern({{1}});
        Place(c.side);
        App_SetGameMode(c.mode);
        g_difficulty = c.difficulty;
        Sys_Srand(77);
        Lcg lcg{77};
        const int32_t expect = c.mod ? lcg.Next() % c.mod + c.add : c.add;
        ASSERT_EQ(Cpu_SelectPattern(me_, 0), 1);
        Cpu_StartAttackDelay(me_);
        EXPECT_EQ(work().attackDelay, expect);
        // A delay that runs, or a pattern without attacks, draws nothing.
        work().attackDelay = expect ? expect : 0;
        ASSERT_EQ(Cpu_SelectPattern(me_, 1), 1);
        Cpu_StartAttackDelay(me_);
        EXPECT_EQ(Sys_Rand(), lcg.Next());
        App_SetGameMode(GM_BATTLE);
        Remove();
    }
}

// The expected move within the check time: seen once, the check holds for
// the rest of the step; not seen in time, the pattern aborts.
TEST_F(Cpu, TheMoveCheck) {
    AddPattern({{8, 100}});
    Place();
    CpuStep& step = data().patterns[0].steps[0];
    step.checkTime = 3;
    step.move = 5;
    ASSERT_EQ(Cpu_SelectPattern(me_, 0), 1);
    std::vector<int> got;
    for (int32_t k = 0; k < 5; k++) {
        got.push_back(Cpu_StepStatus(me_));
        Cpu_Step(kMe);
    }
    EXPECT_EQ(got, (std::vector<int>{-2, -2, -2, -3, -3}));
    step.move = 0;  // the standing move it plays
    ASSERT_EQ(Cpu_SelectStep(me_, 0), 1);
    EXPECT_EQ(Cpu_StepStatus(me_), -2);
    EXPECT_EQ(work().matchTimer, -1);
    step.move = 5;
    for (int32_t k = 0; k < 10; k++)
        Cpu_Step(kMe);
    EXPECT_EQ(work().matchTimer, -1);
    EXPECT_EQ(Cpu_StepStatus(me_), -2);
}

// The situation tests of a pattern against its target, 200 pixels in front
// on the same line, facing it.
TEST_F(Cpu, SituationTests) {
    struct Case {
        const char* what;
        int32_t xFrom = -998, xTo = 0, yFrom = -998, yTo = 0, angleFrom = -998, angleTo = 0;
        int8_t own = 0, opp = 0;
        bool targetAirborne = false;
        int32_t scale = 256;
        uint8_t moveType = 0;
        int8_t level = 0;
        int32_t first = 8;
        int32_t lastPattern = 0;
        bool chosen = true;
    };
    auto C = [](const char* what) {
        Case c;
        c.what = what;
        return c;
    };
    std::vector<Case> cases;
    {
        Case c = C("x inside");
        c.xFrom = 150, c.xTo = 250;
        cases.push_back(c);
        c = C("x short of the range");
        c.xFrom = 250, c.xTo = 300, c.chosen = false;
        cases.push_back(c);
        c = C("x without an upper bound");
        c.xFrom = 150, c.xTo = -998;
        cases.push_back(c);
        c = C("x scaled to half");
        c.xFrom = 150, c.xTo = 250, c.scale = 128, c.chosen = false;
        cases.push_back(c);
        c = C("y inside");
        c.yFrom = -10, c.yTo = 10;
        cases.push_back(c);
        c = C("y outside");
        c.yFrom = 5, c.yTo = 10, c.chosen = false;
        cases.push_back(c);
        c = C("angle inside");
        c.angleFrom = -10, c.angleTo = 10;
        cases.push_back(c);
        c = C("angle outside");
        c.angleFrom = 10, c.angleTo = 20, c.chosen = false;
        cases.push_back(c);
        c = C("own state airborne while grounded");
        c.own = 2, c.chosen = false;
        cases.push_back(c);
        c = C("own state grounded");
        c.own = 1;
        cases.push_back(c);
        c = C("opponent airborne");
        c.opp = 2, c.targetAirborne = true;
        cases.push_back(c);
        c = C("opponent grounded required");
        c.opp = 1, c.targetAirborne = true, c.chosen = false;
        cases.push_back(c);
        c = C("a strike does not walk");
        c.moveType = 1, c.first = 1, c.chosen = false;
        cases.push_back(c);
        c = C("a strike of level 2 takes no A");
        c.moveType = 1, c.level = 2, c.first = 6, c.chosen = false;
        cases.push_back(c);
        c = C("a shot of level 1 takes A");
        c.moveType = 2, c.level = 1, c.first = 6;
        cases.push_back(c);
        c = C("a strike of level 3 repeats no B pattern");
        c.moveType = 1, c.level = 3, c.first = 13, c.lastPattern = 0, c.chosen = false;
        cases.push_back(c);
        c = C("a strike of level 3 takes another B pattern");
        c.moveType = 1, c.level = 3, c.first = 7, c.lastPattern = -1;
        cases.push_back(c);
    }
    WazaRecord& stand = DbRoot.bodies[kSet].moves[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetData();
        data().nearRange = data().farRange = -998;
        CpuPattern* p = AddPattern({{c.first}});
        p->xFrom = c.xFrom, p->xTo = c.xTo, p->yFrom = c.yFrom, p->yTo = c.yTo;
        p->angleFrom = c.angleFrom, p->angleTo = c.angleTo;
        p->ownState = c.own, p->oppState = c.opp;
        stand.type = c.moveType;
        stand.actionLevel = c.level;
        Place();
        me_->battle->scale = c.scale;
        if (c.targetAirborne)
            Bat_SetFlag(player_->battle, FLAG_AIRBORNE);
        work().pattern = c.lastPattern;
        EXPECT_EQ(Cpu_ChoosePattern(me_), c.chosen ? 0 : -1);
        Remove();
    }
    stand.type = 0;
    stand.actionLevel = 0;
}

// Change lists whose conditions are never met (category 5, entry 2): a
// pattern is admitted only when its last element stops; a step without a
// counter holds until its conditions are met.
TEST_F(Cpu, ConditionsThatAreNeverMet) {
    auto addNeverMet = [](ChgElement** list, int32_t* count, uint8_t action) {
        const int32_t n = *count;
        ASSERT_EQ(Chg_Add(list, count, n), 1);
        ChgElement& e = (*list)[n];
        e.category = 5;
        e.condition = 2;
        e.chain = 0;
        e.action = action;
        ASSERT_EQ(Chg_InitParams(&e), 1);
    };
    CpuPattern* stops = AddPattern({{8}});
    addNeverMet(&stops->chgs, &stops->chgCount, CHG_GOTO_STEP);
    addNeverMet(&stops->chgs, &stops->chgCount, CHG_STOP);
    CpuPattern* admits = AddPattern({{8}});
    addNeverMet(&admits->chgs, &admits->chgCount, CHG_STOP);
    addNeverMet(&admits->chgs, &admits->chgCount, CHG_GOTO_STEP);
    CpuPattern* holds = AddPattern({{6, 0}});
    addNeverMet(&holds->steps[0].chgs, &holds->steps[0].chgCount, CHG_GOTO_STEP);
    Place();
    EXPECT_EQ(Cpu_CheckPattern(me_, 0), 0);
    EXPECT_EQ(Cpu_CheckPattern(me_, 1), -1);
    EXPECT_EQ(Cpu_CheckPattern(me_, 2), 0);
    ASSERT_EQ(Cpu_SelectPattern(me_, 2), 1);
    work().state = CPU_RUN;
    std::vector<uint16_t> bits;
    for (int32_t f = 0; f < 4; f++)
        bits.push_back(Frame());
    EXPECT_EQ(bits, (std::vector<uint16_t>{16, 0, 0, 0}));
    EXPECT_EQ(work().pattern, 2);
    EXPECT_EQ(Cpu_StepStatus(me_), -1);
}

// The cases in which the opponent presses nothing and its machine stays.
TEST_F(Cpu, NothingIsPressed) {
    struct Case {
        const char* what;
        int kind;
    };
    const Case cases[] = {
        {"no target slot", 0},
        {"a defeated actor", 1},
        {"the target's slot released", 2},
        {"a move set without patterns", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetData();
        data().nearRange = data().farRange = -998;
        if (c.kind != 3)
            AddPattern({{8}});
        Place();
        if (c.kind == 0)
            slot().target = -1;
        if (c.kind == 1)
            me_->battle->state |= OBJ_DEFEATED;
        if (c.kind == 2)
            TASK_Delete(player_);
        for (int32_t f = 0; f < 3; f++)
            EXPECT_EQ(Frame(), 0);
        EXPECT_EQ(work().state, CPU_CHOOSE);
        EXPECT_EQ(work().frameCounter, 0);
        Remove();
    }
}

// Without a target (survival) only movement patterns are offered, and no
// command is run.
TEST_F(Cpu, SurvivalWithoutATarget) {
    AddPattern({{6}}, 1);
    AddPattern({{1}});
    AddPattern({{99}});  // acts as stop: a movement command
    Place();
    App_SetGameMode(GM_SURVIVAL);
    slot().target = -1;
    for (uint32_t seed = 1; seed <= 20; seed++) {
        Sys_Srand(seed);
        work() = CpuWork{};
        EXPECT_EQ(Cpu_GetInput(me_), 0);
        EXPECT_EQ(work().state, CPU_RUN);
        EXPECT_TRUE(work().pattern == 1 || work().pattern == 2) << work().pattern;
    }
}

uint16_t g_hookBits = 0;
uint8_t g_practice[10] = {};
const uint8_t* Practice() {
    return g_practice;
}
void BlockingInput(uint16_t* bits) {
    *bits = g_hookBits;
}
int HellTakes(Task*, uint16_t* bits) {
    *bits = g_hookBits;
    return 1;
}

TEST_F(Cpu, TheModesInput) {
    struct Case {
        const char* what;
        int32_t mode;
        uint8_t practice0;
        uint16_t expect;
    };
    const Case cases[] = {
        {"blocking: the stage's bits", GM_BLOCKING, 0, 0x21},
        {"hell: the stage takes over", GM_HELL, 0, 0x21},
        {"practice, standing", GM_PRACTICE, 1, 0},
        {"practice, the normal opponent", GM_PRACTICE, 3, 64},
        {"the battle: the normal opponent", GM_BATTLE, 0, 64},
    };
    g_hookBits = 0x21;
    CpuHooks = {Practice, BlockingInput, HellTakes};
    AddPattern({{8}});
    Place();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_practice[0] = c.practice0;
        App_SetGameMode(c.mode);
        work() = CpuWork{};
        EXPECT_EQ(Cpu_GetInput(me_), c.expect);
    }
}

}  // namespace
