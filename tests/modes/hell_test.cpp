// The Hell battle on the real battle engine and the sample's data, started
// as script command 128 starts it (after command 94's battle start) and
// driven frame by frame through its Frame; and the Hell items through the
// engine's hooks.
#include <cstring>
#include <string>

#include "battle/cpu.h"
#include "battle/spawner.h"
#include "engine/sprobj.h"
#include "modes/hell.h"
#include "tests/modes/trial_fixture.h"

namespace {

// The set-ups: 28 stages, and the enemies their spawner entries bring.
TEST(HellTablesTest, SetUps) {
    int32_t count = 0;
    const HellStageSetUp* s = Hell_SetUps(&count);
    ASSERT_EQ(count, 28);
    int32_t enemies = 0, timed = 0;
    for (int32_t i = 0; i < count; ++i) {
        for (int32_t e = 0; e < s[i].enemyCount; ++e)
            enemies += s[i].enemies[e].count;
        timed += s[i].limit;
    }
    EXPECT_EQ(enemies, 242);
    EXPECT_EQ(timed, 1800 + 3600 + 5400 + 7200 + 4 * 2700);
    // Slot -1 takes the last column of the opponents' life; required hits
    // need one of the seven.
    EXPECT_EQ(Hell_OpponentLife(0, 0), 330);
    EXPECT_EQ(Hell_OpponentLife(1, -1), 330);
    EXPECT_EQ(Hell_OpponentLife(3, 2), 800);
    EXPECT_EQ(Hell_RequiredHits(3, 1), 70);
    EXPECT_EQ(Hell_RequiredHits(0, -1), -1);
    int32_t targets[4] = {};
    for (int32_t l = 0; l < 4; ++l)
        Hell_TargetEvents(l, &targets[l]);
    EXPECT_EQ(targets[0] + targets[1] + targets[2] + targets[3], 9 + 11 + 17 + 20);
}

class HellTest : public trial_test::TrialTest {
protected:
    void SetUp() override {
        TrialTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        Hell.ResetForTest();
        std::memset(&HellRecords, 0, sizeof HellRecords);
        HellRecordsLoaded = false;
    }
    void TearDown() override {
        Hell.ResetForTest();
        HellRecordsLoaded = false;
        TrialTest::TearDown();
    }

    void OpenHell(int32_t kind, int32_t level, int32_t character) {
        const int32_t args[3] = {kind, level, character};
        Open(SCRMODE_HELL, args, GM_HELL);
    }
    // Frames until the state is reached (true) or the mode leaves.
    static bool HellTo(int32_t want, int32_t limit) {
        for (int32_t n = 0; n < limit; ++n) {
            if (Hell.state == want)
                return true;
            if (Hell.Frame() == 2)
                return want == -1;
        }
        return Hell.state == want;
    }
    // One frame with a key pressed.
    static int PressFrame(uint32_t key) {
        GameInput.pressed = key;
        const int r = Hell.Frame();
        GameInput.pressed = 0;
        return r;
    }
    static HellRecord& Stage(int32_t kind, int32_t level) {
        return HellRecords.stage[Hell_StageIndex(kind, level)];
    }
    static HellRecordImage FileImage() {
        HellRecordImage image = {};
        HellRecord_ReadFile(HELL_RECORD_FILE, &image);
        return image;
    }
    static int32_t FrameShown(const TaskRef& ref) {
        const Task* t = TASK_Resolve(ref);
        const SpriteObject* o = t ? SprObj_Peek(TASK_MainSprite(t)) : nullptr;
        return o ? o->frame : -1;
    }
    static int32_t YShown(const TaskRef& ref) {
        const Task* t = TASK_Resolve(ref);
        const SpriteObject* o = t ? SprObj_Peek(TASK_MainSprite(t)) : nullptr;
        return o ? o->y : INT32_MIN;
    }
};

// A start counts one try however often the stage starts again; Escape
// restarts it with the quit item marked, Escape again within 80 frames
// leaves; the end gives the difficulty back and writes the records, read
// at the start when this run had not read them.
TEST_F(HellTest, TriesPerStartAndTheEscapeMenu) {
    HellRecordImage before = {};
    before.stage[Hell_StageIndex(0, 0)].tries = 5;
    before.stage[27].reserved = 0x5A;
    ASSERT_EQ(HellRecord_WriteTo(HELL_RECORD_FILE, before), 1);
    Config.difficulty = 1;
    OpenHell(0, 0, 4);
    ASSERT_TRUE(HellTo(HELL_PLAY, 5));
    EXPECT_TRUE(HellRecordsLoaded);
    EXPECT_EQ(Config.difficulty, 2);
    EXPECT_EQ(Stage(0, 0).tries, 6u);
    EXPECT_EQ(Hell.slot, 0);
    // The quit item is marked for the first 80 frames.
    EXPECT_EQ(Hell.choice, 1);
    for (int32_t i = 0; i < 90; ++i)
        Hell.Frame();
    EXPECT_EQ(Hell.choice, 0);
    // Escape: the stage again, not another try.
    ASSERT_NE(PressFrame(BTN_ESCAPE), 2);
    EXPECT_EQ(Hell.state, HELL_PLAY);
    EXPECT_EQ(Hell.choice, 1);
    EXPECT_NE(Meka_SlotTask(0), nullptr);
    EXPECT_EQ(Stage(0, 0).tries, 6u);
    for (int32_t i = 0; i < 10; ++i)
        Hell.Frame();
    // Escape again while the quit item is marked: the mode closes.
    PressFrame(BTN_ESCAPE);
    EXPECT_EQ(Hell.state, HELL_CLOSE);
    ASSERT_TRUE(HellTo(-1, 100));
    EXPECT_EQ(Config.difficulty, 1);
    const HellRecordImage after = FileImage();
    EXPECT_EQ(after.stage[Hell_StageIndex(0, 0)].tries, 6u);
    EXPECT_EQ(after.stage[27].reserved, 0x5A);
    // A second start counts again.
    RestartBattle();
    Hell.ResetForTest();
    OpenHell(0, 0, 4);
    ASSERT_TRUE(HellTo(HELL_PLAY, 5));
    EXPECT_EQ(Stage(0, 0).tries, 7u);
}

// A kind or a level outside the table leaves in the first frame, counting
// nothing.
TEST_F(HellTest, StageOutsideTheTableLeaves) {
    for (const auto& [kind, level] : {std::pair{7, 0}, {-1, 0}, {0, 4}, {2, -1}}) {
        OpenHell(kind, level, 4);
        EXPECT_EQ(Hell.Frame(), 2) << kind << " " << level;
        Hell.ResetForTest();
    }
    EXPECT_EQ(HellRecords_TotalTries(HellRecords), 0u);
    EXPECT_GE(TraceCount("no Hell stage"), 4u);
}

// Kind 2 with 250 life: lasting the 2700 frames wins with enemies still
// standing; the clear sets the character's flag, which the end saves.
TEST_F(HellTest, EnduranceWonByLastingTheTime) {
    OpenHell(2, 0, 8);
    ASSERT_TRUE(HellTo(HELL_PLAY, 5));
    const BattleObject* po = Bat_Obj(Meka_SlotTask(0));
    ASSERT_NE(po, nullptr);
    EXPECT_EQ(po->life[0].max, 250);
    EXPECT_EQ(po->life[0].life, 250);
    EXPECT_EQ(Hell.stageValue, 2700);
    EXPECT_NE(TASK_Resolve(Hell.timer), nullptr);
    // Most of the time gone, the enemies not all beaten.
    for (int32_t i = 0; i < 150; ++i)
        Hell.Frame();
    BattleWorld.playerSteps = 2690;
    ASSERT_TRUE(HellTo(HELL_OUTCOME, 40));
    EXPECT_GT(BattleWorld.playerSteps, 2700);
    EXPECT_FALSE(BattleWorld.sideCount[2] == 0 && Spawner.waiting == 0);
    EXPECT_EQ(Hell.cleared, 1);
    EXPECT_EQ(Stage(2, 0).cleared[1], 1);
    EXPECT_NE(TASK_Resolve(Hell.letters[0]), nullptr);
    // Escape twice: the stage again, then the end.
    PressFrame(BTN_ESCAPE);
    PressFrame(BTN_ESCAPE);
    ASSERT_TRUE(HellTo(-1, 100));
    EXPECT_EQ(FileImage().stage[Hell_StageIndex(2, 0)].cleared[1], 1);
}

// Kind 1: past the limit the stage is lost, whatever is left of the
// enemies; the failure banner comes in, and the attempt starts over.
TEST_F(HellTest, TimedStageLostByTime) {
    OpenHell(1, 0, 4);
    ASSERT_TRUE(HellTo(HELL_PLAY, 5));
    EXPECT_EQ(Hell.stageValue, 1800);
    for (int32_t i = 0; i < 60; ++i)
        Hell.Frame();
    BattleWorld.playerSteps = 1795;
    ASSERT_TRUE(HellTo(HELL_OUTCOME, 40));
    EXPECT_EQ(Hell.cleared, 0);
    EXPECT_EQ(Stage(1, 0).cleared[0], 0);
    Hell.Frame();
    EXPECT_NE(TASK_Resolve(Hell.banner), nullptr);
    // A confirm after 30 frames: the next attempt, with the clock at 0.
    for (int32_t i = 0; i < 35; ++i)
        Hell.Frame();
    PressFrame(BTN_A);
    ASSERT_TRUE(HellTo(HELL_PLAY, 40));
    EXPECT_LT(BattleWorld.playerSteps, 40);
    EXPECT_EQ(Stage(1, 0).tries, 1u);
}

// Kind 3: the opponent stands still (the engine's hook takes its input and
// its guard); its life is the table's; a first combo that is over without
// the defeat ends the attempt as a failure.
TEST_F(HellTest, FirstComboStage) {
    OpenHell(3, 0, 8);
    ASSERT_TRUE(HellTo(HELL_PLAY, 5));
    Task* opponent = Meka_SlotTask(1);
    ASSERT_NE(opponent, nullptr);
    EXPECT_EQ(MekaSlots[1].side, 2);
    EXPECT_EQ(Bat_Obj(opponent)->life[0].max, 250);
    uint16_t pad = 0xFFFF;
    ASSERT_NE(CpuHooks.hellHook, nullptr);
    EXPECT_EQ(CpuHooks.hellHook(opponent, &pad), 1);
    EXPECT_EQ(pad, 0);
    EXPECT_EQ(CpuHooks.hellHook(Meka_SlotTask(0), &pad), 0);
    ASSERT_NE(HitHooks.hellStageKind, nullptr);
    EXPECT_EQ(HitHooks.hellStageKind(), 3);
    for (int32_t i = 0; i < 20; ++i)
        Hell.Frame();
    EXPECT_EQ(Hell.state, HELL_PLAY);
    // The first combo hit and is over: the opponent still stands.
    BattleWorld.curCombo->hits = 3;
    Bat_Obj(opponent)->recovery = 0;
    ASSERT_TRUE(HellTo(HELL_OUTCOME, 3));
    EXPECT_EQ(Hell.cleared, 0);
    // Started again: the opponent defeated wins.
    for (int32_t i = 0; i < 150 && Hell.state != HELL_PLAY; ++i)
        Hell.Frame();
    ASSERT_EQ(Hell.state, HELL_PLAY);
    EXPECT_EQ(BattleWorld.curCombo->hits, 0);
    opponent = Meka_SlotTask(1);
    ASSERT_NE(opponent, nullptr);
    Bat_Obj(opponent)->state |= OBJ_DEFEATED;
    ASSERT_TRUE(HellTo(HELL_OUTCOME, 3));
    EXPECT_EQ(Hell.cleared, 1);
    EXPECT_EQ(Stage(3, 0).cleared[1], 1);
}

// Kind 4: for slot 1 at level 3 the counter starts at 70 and falls with
// each hit of the current combo; the required hits win.
TEST_F(HellTest, ComboCounter) {
    OpenHell(4, 3, 8);
    ASSERT_TRUE(HellTo(HELL_PLAY, 5));
    const int32_t zero = Spr_GetAnimFrame(Hell.sprFile, 0, 0);
    ASSERT_GE(zero, 0);
    EXPECT_EQ(Hell.stageValue, 70);
    EXPECT_EQ(FrameShown(Hell.digits[0]), zero + 7);
    EXPECT_EQ(FrameShown(Hell.digits[1]), zero + 0);
    EXPECT_EQ(Bat_Obj(Meka_SlotTask(1))->life[0].max, 3000);
    // The combo goes on while the opponent is stunned.
    auto hits = [](int32_t n) {
        MekaSlots[0].comboHits = n;
        Bat_Obj(Meka_SlotTask(1))->recovery = 100;
        Hell.Frame();
    };
    hits(5);
    EXPECT_EQ(FrameShown(Hell.digits[0]), zero + 6);
    EXPECT_EQ(FrameShown(Hell.digits[1]), zero + 5);
    hits(63);
    EXPECT_EQ(TASK_Resolve(Hell.digits[0]), nullptr);
    EXPECT_EQ(FrameShown(Hell.digits[1]), zero + 7);
    EXPECT_EQ(Hell.state, HELL_PLAY);
    MekaSlots[0].comboHits = 70;
    ASSERT_TRUE(HellTo(HELL_OUTCOME, 3));
    EXPECT_EQ(Hell.cleared, 1);
    EXPECT_EQ(Stage(4, 3).cleared[1], 1);
}

// Kind 5: the targets of the sample's set 17 (Target.wa2) run in from the
// right edge of the view along their line, through the player and on past
// it. A running target is not counted; one knocked out of its run (a real
// punch of the player, or any other move) counts once however long it
// stays; one that runs out of view unhit is gone, never counted.
class HellTargetTest : public HellTest {
protected:
    static constexpr int32_t kSet = 17, kRun = 35, kPunch = 1;

    // The actor slot of the target of event n, -1 while there is none.
    static int32_t TargetOf(int32_t n) {
        for (int32_t s = 1; s < MEKA_SLOTS; ++s) {
            if (MekaSlots[s].inUse && Hell.targetEvent[s] == n)
                return s;
        }
        return -1;
    }
    static const BattleObject* Obj(int32_t slot) {
        return slot >= 1 ? Bat_Obj(Meka_SlotTask(slot)) : nullptr;
    }
    static bool Running(int32_t slot) {
        const BattleObject* o = Obj(slot);
        return o && o->set == kSet && o->moveNo == kRun;
    }
    static int32_t X(int32_t slot) { return Meka_SlotTask(slot)->position->now.x; }
    static int32_t Y(int32_t slot) { return Meka_SlotTask(slot)->position->now.y; }
    // Frames until event n's target is placed (its slot) or the limit.
    static int32_t UntilPlaced(int32_t n, int32_t limit) {
        for (int32_t i = 0; i < limit && Hell.state == HELL_PLAY; ++i) {
            if (TargetOf(n) >= 0)
                return TargetOf(n);
            Hell.Frame();
        }
        return TargetOf(n);
    }
};

TEST_F(HellTargetTest, RunPastUncountedCountedOnceWhenHit) {
    OpenHell(5, 0, 4);
    ASSERT_TRUE(HellTo(HELL_PLAY, 5));
    Task* player = Meka_SlotTask(0);
    ASSERT_NE(player, nullptr);
    const int32_t px = player->position->now.x, ground = player->position->now.y;
    // Event 0 (time 100, height 0): placed beyond the right edge of the view,
    // running toward the player on the ground.
    const int32_t first = UntilPlaced(0, 200);
    ASSERT_GE(first, 1);
    EXPECT_TRUE(Running(first));
    EXPECT_EQ(Y(first), ground);
    int32_t lastX = X(first);
    EXPECT_GT(lastX, px + 200);
    for (int32_t i = 0; i < 20; ++i) {
        Hell.Frame();
        ASSERT_TRUE(Running(first)) << i;
        EXPECT_LT(X(first), lastX);
        lastX = X(first);
    }
    EXPECT_EQ(Hell.targetEvent[first], 0);
    EXPECT_EQ(Hell.targetsHit, 0);
    // The player punches again and again as it comes near: the hit takes
    // it out of its run, and it counts once.
    for (int32_t i = 0; i < 100 && X(first) - px > 96; ++i)
        Hell.Frame();
    for (int32_t i = 0; i < 40 && Running(first); ++i) {
        if (Bat_Obj(player)->moveNo != kPunch) {
            ASSERT_EQ(Bat_ObjSetMove(player, nullptr, 4, kPunch, 0, 0), 1);
        }
        Hell.Frame();
    }
    EXPECT_FALSE(Running(first));
    EXPECT_EQ(Obj(first)->moveNo, 2);
    // The stage's test of the next frame counts it; it stays counted.
    for (int32_t i = 0; i < 30; ++i)
        Hell.Frame();
    EXPECT_EQ(Hell.targetEvent[first], HELL_TARGET_COUNTED);
    EXPECT_EQ(Hell.targetsHit, 1);
    // Event 1 (time 200) runs through the player and on, uncounted, until
    // it is out of view and gone.
    const int32_t second = UntilPlaced(1, 200);
    ASSERT_GE(second, 1);
    bool passed = false;
    for (int32_t i = 0; i < 400 && TargetOf(1) == second; ++i) {
        ASSERT_TRUE(Running(second)) << i;
        passed = passed || X(second) < px - 100;
        Hell.Frame();
    }
    EXPECT_TRUE(passed);
    EXPECT_EQ(TargetOf(1), -1);
    EXPECT_FALSE(MekaSlots[second].inUse && Obj(second) && Obj(second)->set == kSet &&
                 Hell.targetEvent[second] == 1);
    EXPECT_EQ(Hell.targetsHit, 1);
    EXPECT_EQ(Hell.state, HELL_PLAY);
}

// Every target of level 0 knocked out of its run (the last one flies at
// its height 130 until then) wins the stage; all of them missed loses it
// once the last has run out of view.
TEST_F(HellTargetTest, StageWonWhenEveryTargetCounts) {
    OpenHell(5, 0, 4);
    ASSERT_TRUE(HellTo(HELL_PLAY, 5));
    const int32_t ground = Meka_SlotTask(0)->position->now.y;
    for (int32_t n = 0; n < 9; ++n) {
        const int32_t slot = UntilPlaced(n, 300);
        ASSERT_GE(slot, 1) << n;
        ASSERT_TRUE(Running(slot));
        // The markers have fallen into view (and shaken) by the first
        // target; each hit one has dropped 16 pixels more.
        for (int32_t m = 0; m < 9; ++m)
            EXPECT_EQ(YShown(Hell.markers[m]), m < n ? 56 : 40) << "marker " << m << " at " << n;
        for (int32_t i = 0; i < 10; ++i)
            Hell.Frame();
        ASSERT_TRUE(Running(slot)) << n;
        EXPECT_EQ(Y(slot), n == 8 ? ground - 130 : ground) << n;
        EXPECT_EQ(Hell.targetsHit, n);
        EXPECT_EQ(Hell.state, HELL_PLAY);
        ASSERT_EQ(Bat_ObjSetMove(Meka_SlotTask(slot), Meka_SlotTask(0), kSet, 0, 0, 0), 1);
        Hell.Frame();
        EXPECT_EQ(Hell.targetEvent[slot], HELL_TARGET_COUNTED);
    }
    EXPECT_EQ(Hell.targetsHit, 9);
    EXPECT_EQ(Hell.state, HELL_OUTCOME);
    EXPECT_EQ(Hell.cleared, 1);
    EXPECT_EQ(Stage(5, 0).cleared[0], 1);
}

TEST_F(HellTargetTest, StageLostWhenTheTargetsRunPast) {
    OpenHell(5, 0, 4);
    ASSERT_TRUE(HellTo(HELL_PLAY, 5));
    // The last target (time 700) runs out of view well within 400 frames.
    ASSERT_GE(UntilPlaced(8, 800), 1);
    EXPECT_TRUE(HellTo(HELL_OUTCOME, 400));
    EXPECT_EQ(Hell.targetsHit, 0);
    EXPECT_EQ(Hell.cleared, 0);
    EXPECT_EQ(Stage(5, 0).cleared[0], 0);
}

// The Hell items through the engine's hooks: kind 4 adds to the maximum
// life the engine works out, kind 8 cuts the damage (a sum past 100 cuts
// it all, never turning it into healing); placing an actor clears its
// slot's items.
TEST_F(HellTest, ItemsThroughTheEngine) {
    ASSERT_EQ(Meka_Place(3, 30, 2, 1, 400, 0, 0, 1, 256, 0, 0, 0, -1), 1);
    Task* t = Meka_SlotTask(3);
    BattleObject* o = Bat_Obj(t);
    ASSERT_NE(o, nullptr);
    o->life[0].max = -1;
    Meka_InitFromParams(3);
    const int32_t base = o->life[0].max;
    ASSERT_GT(base, 0);
    // No items: neither life nor damage changes.
    int32_t damage = 90;
    ASSERT_NE(HitHooks.hellDamageCut, nullptr);
    HitHooks.hellDamageCut(t, &damage);
    EXPECT_EQ(damage, 90);
    HellItemSet::items[3][0] = {HELL_ITEM_LIFE, 100, 0};
    HellItemSet::items[3][5] = {HELL_ITEM_LIFE, 20, 0};
    o->life[0].max = -1;
    Meka_InitFromParams(3);
    EXPECT_EQ(o->life[0].max, base + 120);
    EXPECT_EQ(o->life[0].life, base + 120);
    struct Case {
        uint32_t cut;
        int32_t damage, want;
    } cases[] = {{30, 100, 70}, {30, -7, -4}, {100, 55, 0}, {150, 55, 0}, {0, 9, 9}};
    for (const Case& c : cases) {
        HellItemSet::items[3][9] = {HELL_ITEM_DAMAGE_CUT, c.cut, 0};
        int32_t d = c.damage;
        HitHooks.hellDamageCut(t, &d);
        EXPECT_EQ(d, c.want) << c.cut << " " << c.damage;
    }
    // Placed again: its items are gone.
    Meka_Remove(3);
    ASSERT_EQ(Meka_Place(3, 30, 2, 1, 400, 0, 0, 1, 256, 0, 0, 0, -1), 1);
    EXPECT_EQ(HellItemSet::Sum(Meka_SlotTask(3), HELL_ITEM_LIFE), 0);
    Bat_Obj(Meka_SlotTask(3))->life[0].max = -1;
    Meka_InitFromParams(3);
    EXPECT_EQ(Bat_Obj(Meka_SlotTask(3))->life[0].max, base);
    EXPECT_EQ(HellItemSet::Sum(nullptr, HELL_ITEM_LIFE), 0);
}

}  // namespace
