// Helpers of the battle tests: the engine fixture with the battle world and
// the actor slots cleared, and a project database made in memory whose move
// sets hold moves built step by step.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "battle/battle.h"
#include "battle/camera.h"
#include "battle/meka.h"
#include "battle/object.h"
#include "battle/spawner.h"
#include "battle/world.h"
#include "engine/database.h"
#include "platform/io/memory.h"
#include "tests/engine/engine_fixture.h"

namespace battle_test {

// A step of a test move: BLOCK n, LOOP (target, rounds) or a kind with no
// parameters.
struct StepDef {
    int16_t kind;
    int32_t a = 0, b = 0;
};
inline StepDef Block(int32_t n) {
    return {MOVESTEP_BLOCK, n, 0};
}
inline StepDef Loop(int32_t target, int32_t rounds) {
    return {MOVESTEP_LOOP, target, rounds};
}

class BattleTest : public engine_test::EngineTest {
protected:
    void SetUp() override {
        engine_test::EngineTest::SetUp();
        Bat_InitWorld();
        App_SetGameMode(GM_BATTLE);
        BattleMap.groundLine = 400;
        BattleMap.baseZoom = 1000;
        BattleMap.zoom = 1000;
        for (int32_t i = 0; i < kSets; ++i) {
            int32_t n = i, m = i;
            ASSERT_EQ(Grp_Add(&DbRoot.grps, &DbRoot.grpCount, i), 1);
            ASSERT_EQ(GrpBody_Add(&DbRoot.bodies, &n, i), 1);
            ASSERT_EQ(GrpRuntime_Add(&DbRuntime.grps, &m, i), 1);
        }
    }
    void TearDown() override {
        TASK_FreeAll();
        ASSERT_EQ(TASK_Init(), 1);
        Bat_InitWorld();
        Db_FreeAll();
        Spr_DebugIsOn = nullptr;
        Bat_GetDifficulty = nullptr;
        App_SetGameMode(GM_ADVENTURE);
        engine_test::EngineTest::TearDown();
    }

    // A fight's world as the staging and the modes' tests play it: the
    // script's battle state and the spawner cleared, the speed, brightness
    // and zoom controllers reset, a view of 640 x 480 on a map 4000 wide.
    static void ResetFightWorld() {
        Bat_InitScriptState();
        sECNT_Clear();
        Bat_ResetSpeed();
        Bat_ResetBrightness();
        Bat_ResetZoom();
        BattleMap.width = 4000;
        BattleMap.height = 480;
        BattleMap.zoomW = BattleMap.screenW = 640;
        BattleMap.zoomH = BattleMap.screenH = 480;
        BattleMap.halfW = 320;
        BattleMap.halfH = 240;
    }

    // Appends a move to set; its blocks (at least as many as it names, each
    // with the speed mode and value given) and its steps. The move's index.
    int32_t AddMove(int32_t set, const std::vector<StepDef>& steps, int32_t blocks = 2,
                    int32_t speedMode = 4, int32_t speedValue = 100) {
        GrpBody* body = &DbRoot.bodies[set];
        body->loaded = 1;
        const int32_t index = body->moveCount;
        EXPECT_EQ(Waza_Add(&body->moves, &body->moveCount, index), 1);
        WazaRecord* w = &body->moves[index];
        for (int32_t k = 0; k < blocks; ++k) {
            EXPECT_EQ(WazaBlock_Add(&w->blocks, &w->blockCount, k), 1);
            w->blocks[k].calcType = speedMode;
            w->blocks[k].calcValue = speedValue;
        }
        for (size_t k = 0; k < steps.size(); ++k) {
            EXPECT_EQ(MoveStep_Add(&w->steps, &w->stepCount, int32_t(k)), 1);
            MoveStep* s = &w->steps[k];
            s->kind = steps[k].kind;
            EXPECT_EQ(MoveStep_AllocParam(s, MoveStep_ParamSize(s->kind)), 1);
            if (s->kind == MOVESTEP_BLOCK) {
                static_cast<MoveStepBlock*>(s->params)->block = steps[k].a;
            } else if (s->kind == MOVESTEP_LOOP) {
                static_cast<MoveStepLoop*>(s->params)->target = steps[k].a;
                static_cast<MoveStepLoop*>(s->params)->rounds = steps[k].b;
            }
        }
        return index;
    }

    // Gives set the parameters of an actor: command slot 0 (stand) and 9
    // (airborne) play its move 0 unless told otherwise.
    MekaParams* MakeActorSet(int32_t set) {
        GrpBody* body = &DbRoot.bodies[set];
        body->kind = GRP_KIND_MEKA;
        if (!body->params) {
            body->params = static_cast<MekaParams*>(Mem_Alloc(sizeof(MekaParams)));
            MekaParams_Init(body->params);
        }
        if (body->moveCount == 0)
            AddMove(set, {Block(0)});
        body->params->slotMove[CMD_STAND] = 0;
        body->params->slotMove[CMD_AIRBORNE] = 0;
        return body->params;
    }

    // A placed object of category playing (set, move) from step 0.
    Task* Placed(int32_t category, int32_t set, int32_t move, int32_t x = 100, int32_t y = 400) {
        Task* t = Bat_ObjCreate(category);
        EXPECT_NE(t, nullptr);
        if (!t)
            return nullptr;
        EXPECT_EQ(Bat_ObjPlace(t, nullptr, set, move, 0, x, y, 0), 1);
        return t;
    }

    static constexpr int32_t kSets = 80;
};

}  // namespace battle_test
