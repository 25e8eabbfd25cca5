// Fixtures of the battle tests that put objects in contact: actors that
// hit each other, objects whose collision boxes meet.
#pragma once

#include <gtest/gtest.h>

#include "battle/hits.h"
#include "battle/motion.h"
#include "battle/phases.h"
#include "engine/mekaparams.h"
#include "engine/moveelem.h"
#include "engine/procdata.h"
#include "engine/sprite.h"
#include "engine/sprobj.h"
#include "platform/io/random.h"
#include "tests/battle/battle_fixture.h"

namespace battle_test {

// Two actors of move set 5 whose sprite (file 0) has a body and, in front
// of it, an attack rectangle, facing right (frame 0) or left (frame 1);
// the attack of move 0 with its judgement on, and the moves of the hit
// reactions.
class HitsTest : public BattleTest {
protected:
    static constexpr int32_t kSet = 5;
    // The attack judgement of a SPRITE step on.
    static constexpr ProcSprite kStrikeOn = {1, 0, 0, 0, 1, 0, 0, 0, {}};

    void SetUp() override {
        BattleTest::SetUp();
        Sys_Srand(1234);
        // Frame 0 faces right: the body (rectangle 0) around the origin and
        // the attack (rectangle 2) in front of it; frame 1 is its mirror.
        SpriteFile& f = SprFiles[0];
        f.used = true;
        f.frameCount = 2;
        f.frames.assign(2, SpriteFrame{});
        f.frames[0].judge[0] = {-10, -40, 10, 0};
        f.frames[0].judge[2] = {10, -30, 40, -10};
        f.frames[1].judge[0] = {-10, -40, 10, 0};
        f.frames[1].judge[2] = {-40, -30, -10, -10};
        // Set 3 holds the sparks (move 5, 7, 12 ...).
        for (int32_t k = 0; k < 13; ++k)
            AddMove(3, {Block(0)});
        params = MakeActorSet(kSet);
        params->gutsLevel = 0;
        params->gutsBase = 0;
        WazaRecord* w = &DbRoot.bodies[kSet].moves[0];
        ASSERT_EQ(Attack_Add(&w->attacks, &w->attackCount, 0), 1);
        w->blocks[0].attack = 0;
        const int32_t slots[] = {CMD_RECOIL, CMD_BLOWN, CMD_BLOWN_SPIN,
                                 CMD_FROZEN, CMD_DOWN,  CMD_JUST_GUARD};
        for (int32_t c : slots)
            params->slotMove[c] = AddMove(kSet, {Block(0)});
    }
    void TearDown() override {
        HitHooks = HitModeHooks{};
        SprFiles[0] = SpriteFile{};
        BattleTest::TearDown();
    }

    AttackData& Attack() { return DbRoot.bodies[kSet].moves[0].attacks[0]; }

    // An actor of side in slot id at x, standing on the ground line.
    Task* Actor(int32_t side, int32_t id, int32_t x, int32_t cpu = 0) {
        Task* t = MEKA_Set(side, id, kSet, 1, cpu, x, 400, 0, 256, 0, 1000, 0, 0);
        EXPECT_NE(t, nullptr);
        if (!t)
            return nullptr;
        BattleObject* o = t->battle;
        o->procs.channels[PROC_CH_SPRITE].sprite.params = &kStrikeOn;
        o->life[0] = {1, {}, 100000, 100000, 0, 0};
        o->facing = 0;
        o->slot->gauges.length = 5;
        o->slot->gauges.red = 0;
        o->slot->gauges.blue = 8192;
        for (int32_t& u : o->slot->cmdUses)
            u = 0;
        return t;
    }
    // One frame of the attacker's hit test, as after an animation step.
    void Step(Task* a) {
        BattleObject* o = a->battle;
        o->stepMark = 1;
        Bat_ClearFlags(o, 0, 31);
        Hit_Update(a);
    }
    static int32_t Life(Task* t) { return t->battle->life[0].life; }

    MekaParams* params = nullptr;
};

// Objects with a collision box on a 640 x 480 map that the view shows
// whole.
class CollisionTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        BattleMap.width = 640;
        BattleMap.height = 480;
        BattleMap.scrollArea = {0, 0, 640, 480};
        BattleMap.originX = BattleMap.originY = 0;
        BattleMap.zoomW = 640;
        BattleMap.zoomH = 480;
        move_ = AddMove(1, {Block(0)}, 1);
        mekaMove_ = AddMove(2, {Block(0)}, 1);
        MakeActorSet(2);
    }

    // An object of category at (x, y) with the box (bx, by, w, h), the
    // collision element types and the side of slot `slot` (-1 side 0).
    Task* Make(int32_t category, int32_t x, int32_t y, Rect box, const CollisionTypes* types,
               int32_t slot = -1) {
        Task* t = Placed(category, category == TASK_MEKA ? 2 : 1,
                         category == TASK_MEKA ? mekaMove_ : move_, x, y);
        if (!t)
            return nullptr;
        t->sprite->boxX = box.left;
        t->sprite->boxY = box.top;
        t->sprite->boxW = box.right;
        t->sprite->boxH = box.bottom;
        t->battle->mot.collision = types;
        t->battle->slotNo = slot;
        return t;
    }

    static CollisionTypes Types(int32_t type, uint8_t handling, uint8_t push = 0) {
        CollisionTypes c = {};
        c.types[type].handling = handling;
        c.types[type].pushOut = push;
        return c;
    }

    int32_t move_ = 0, mekaMove_ = 0;
};

}  // namespace battle_test
