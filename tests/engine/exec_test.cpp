// Step lists: the timing of every step kind, instant steps run at once, the
// idle slot that gets a new step, loops, and the limits of the builders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/engine_fixture.h"

namespace {

std::string U8(const char8_t* s) {
    return reinterpret_cast<const char*>(s);
}

class Exec : public engine_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        task_ = TASK_CreateSurface(16, 16, 10, 20, 4, TASK_PARTS);
        ASSERT_NE(task_, nullptr);
        obj_ = SprObj_Get(TASK_SpriteObject(task_));
        ASSERT_NE(obj_, nullptr);
    }
    // n runner calls.
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            TASK_RunAll();
    }
    bool Alive() const { return task_->active != 0; }
    ExecSlot* Slot(int e = 0) const { return task_->slots[e]; }

    Task* task_ = nullptr;
    SpriteObject* obj_ = nullptr;
};

TEST_F(Exec, AFadeInThenKillDeletesTheTaskInTheFrameTheLevelArrives) {
    Exec_Clear(task_, -1);
    Exec_AddBlend(task_, 0, 0x40, 0, 31, 20);
    Exec_AddKill(task_, 0);
    // Set up before the runner ever sees the slot.
    EXPECT_EQ(obj_->mode, 0x40);
    EXPECT_EQ(obj_->p1, 0);
    int32_t last = 0;
    for (int f = 1; f < 20; ++f) {
        TASK_RunAll();
        ASSERT_TRUE(Alive()) << f;
        EXPECT_GE(obj_->p1, last);
        EXPECT_LT(obj_->p1, 31);
        last = obj_->p1;
    }
    const int32_t object = TASK_SpriteObject(task_);
    TASK_RunAll();
    EXPECT_FALSE(Alive());
    EXPECT_EQ(SprObj_Get(object), nullptr);
}

TEST_F(Exec, MovesPerAxisAndAtOnce) {
    Exec_AddMove(task_, 0, -999, 60, 4);
    Frames(4);
    EXPECT_EQ(obj_->x, 10);
    EXPECT_EQ(obj_->y, 60);
    // The last frame lands on the target whatever the rounding.
    Exec_Clear(task_, 0);
    Exec_AddMove(task_, 0, 17, -3, 3);
    std::vector<int32_t> xs;
    for (int f = 0; f < 3; ++f) {
        TASK_RunAll();
        xs.push_back(obj_->x);
    }
    EXPECT_EQ(xs, (std::vector<int32_t>{12, 14, 17}));
    EXPECT_EQ(obj_->y, -3);
    // Frames below 0 count as 1.
    Exec_Clear(task_, 0);
    Exec_AddMove(task_, 0, 90, 91, -5);
    EXPECT_EQ(obj_->x, 17);
    Frames(1);
    EXPECT_EQ(obj_->x, 90);
    EXPECT_EQ(obj_->y, 91);
}

TEST_F(Exec, AMoveOf0FramesAndTheInstantStepAfterItRunInTheSameCall) {
    FixtureSpr spr;
    spr.bitmaps = {"s"};
    spr.frames.resize(4);
    AddBmp("s.bmp", 4, 4, 0xFFFFFF);
    const int32_t file = LoadSpr("s.spr", spr);
    ASSERT_GE(file, 0);
    Task* t = TASK_CreateSprite(file, 0, 5, 5, 4, TASK_PARTS);
    SpriteObject* o = SprObj_Get(TASK_MainSprite(t));
    Exec_AddWait(t, 0, 2);
    Exec_AddMove(t, 0, 50, 60, 0);
    Exec_AddSetFrame(t, 0, 3);
    Frames(1);
    EXPECT_EQ(o->x, 5);
    EXPECT_EQ(o->frame, 0);
    Frames(1);
    EXPECT_EQ(o->x, 50);
    EXPECT_EQ(o->y, 60);
    EXPECT_EQ(o->frame, 3);
    EXPECT_EQ(Exec_IsBusy(t, 0), 0);
    EXPECT_EQ(t->slots[0]->current, 3);
}

TEST_F(Exec, WaitsCountTheirFramesAndANegativeWaitDrawsItsLength) {
    struct Case {
        int32_t n;
        uint32_t seed;
    };
    const Case cases[] = {{1, 1}, {0, 1}, {5, 1}, {-10, 1}, {-10, 7}, {-10, 99}, {-1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE("wait " + std::to_string(c.n) + " seed " + std::to_string(c.seed));
        int32_t want = c.n;
        if (c.n < 0) {
            Sys_Srand(c.seed);
            want = Sys_Rand() % c.n;
        }
        if (want < 1)
            want = 1;  // 0 behaves as 1
        Sys_Srand(c.seed);
        Exec_Clear(task_, 0);
        Exec_AddWait(task_, 0, c.n);
        Exec_AddMove(task_, 0, 1000, -999, 0);
        obj_->x = 0;
        int frames = 0;
        while (obj_->x != 1000 && frames < 50) {
            TASK_RunAll();
            ++frames;
        }
        EXPECT_EQ(frames, want);
    }
}

TEST_F(Exec, ALoopRepeatsItsStepsAndIsReadyToCountAgain) {
    // Move out over 10 frames, jump back, loop 3 times, loop for ever.
    obj_->x = 0;
    Exec_AddMove(task_, 0, 100, -999, 10);
    Exec_AddMove(task_, 0, 0, -999, 0);
    Exec_AddLoop(task_, 0, 3, 0);
    Exec_AddLoop(task_, 0, -1, 0);
    std::vector<int> peaks;
    int xAt100 = 0;
    for (int f = 1; f <= 68; ++f) {
        int32_t before = obj_->x;
        TASK_RunAll();
        // A pass ends on 100 and jumps back at once; the frame before shows
        // the last step short of it.
        if (before != 0 && obj_->x == 0 && Slot()->current != 0)
            peaks.push_back(f);
        xAt100 += obj_->x == 100;
    }
    // Three passes of 10 frames and a loop frame each, then the outer loop
    // frame: 34 frames a round.
    EXPECT_EQ(peaks, (std::vector<int>{10, 21, 32, 44, 55, 66}));
    EXPECT_EQ(xAt100, 0);
    EXPECT_TRUE(Alive());
}

TEST_F(Exec, AnIdleSlotRunsAStepAppendedToItAtOnce) {
    Exec_AddBlend(task_, 0, 0x40, 0, 31, 2);
    Frames(5);  // ran past its last step: idle
    EXPECT_EQ(Slot()->current, 1);
    EXPECT_EQ(Exec_IsBusy(task_, 0), 0);
    // A timed step starts from the object as it is now.
    Exec_AddMove(task_, 0, 50, -999, 4);
    EXPECT_EQ(Exec_IsBusy(task_, 0), 1);
    Frames(4);
    EXPECT_EQ(obj_->x, 50);
    EXPECT_EQ(Exec_IsBusy(task_, 0), 0);
    // Timed steps that divide by their frames do not see 0 frames left.
    Exec_AddScale(task_, 0, 256, 512, 2);
    Exec_AddColor(task_, 0, 0x10000, 10, 20, 30, 40, 50, 60, 2);
    Frames(4);
    EXPECT_EQ(obj_->scaleX, 512);
    EXPECT_EQ(obj_->p1, 40 | 50 << 8);
    // An instant step takes effect at once and the slot stays idle.
    Exec_AddBlend(task_, 0, 0x40, 5, 5, 1);
    Frames(1);
    obj_->p1 = 9;
    Exec_AddMove(task_, 0, 3, 4, 0);
    EXPECT_EQ(obj_->x, 3);
    EXPECT_EQ(obj_->y, 4);
    EXPECT_EQ(Exec_IsBusy(task_, 0), 0);
    // A kill appended to the idle slot ends the task at the next run.
    Exec_AddKill(task_, 0);
    EXPECT_TRUE(Alive());
    Frames(1);
    EXPECT_FALSE(Alive());
}

TEST_F(Exec, ASlotOfInstantStepsIsNotBusy) {
    Exec_AddMove(task_, 0, 1, 2, 0);
    Exec_AddSe(task_, 0, 0, 0);
    Exec_AddSe(task_, 0, -5, 1);  // no such effect: nothing
    Exec_AddSe(task_, 0, 9999, 2);
    Exec_AddVoice(task_, 0, 999, -1);
    Exec_AddSetFrame(task_, 0, 0);
    EXPECT_EQ(Slot()->current, Slot()->count);
    EXPECT_EQ(Slot()->count, 6);
    EXPECT_EQ(Exec_IsBusy(task_, 0), 0);
    EXPECT_EQ(Exec_IsBusy(task_, -1), 0);
    Frames(3);
    EXPECT_TRUE(Alive());
}

TEST_F(Exec, BlendToKeepHoldsTheLevelForItsFrames) {
    obj_->p1 = 20;
    Exec_AddBlend(task_, 0, 0x40, -999, -999, 5);
    EXPECT_EQ(obj_->mode, 0x40);
    for (int f = 1; f <= 5; ++f) {
        EXPECT_EQ(Exec_IsBusy(task_, 0), 1) << f;
        TASK_RunAll();
        EXPECT_EQ(obj_->p1, 20) << f;
    }
    EXPECT_EQ(Exec_IsBusy(task_, 0), 0);
    // From the current level to another: the level of the object is taken
    // as a signed value.
    Exec_Clear(task_, 0);
    obj_->p1 = 10;
    Exec_AddBlend(task_, 0, 0x200, -999, 31, 0);  // frames 0 as 1
    Frames(1);
    EXPECT_EQ(obj_->p1, 31);
    EXPECT_EQ(obj_->mode, 0x200);
}

TEST_F(Exec, ShakeAlternatesEveryTwoFramesAndComesBack) {
    Exec_AddShake(task_, 0, 0, 1024, 1024, 4);
    std::vector<int32_t> xs;
    for (int f = 0; f < 4; ++f) {
        TASK_RunAll();
        xs.push_back(obj_->x - 10);
    }
    EXPECT_EQ(xs, (std::vector<int32_t>{4, -4, -4, 0}));
    EXPECT_EQ(obj_->y, 20);

    // Vertical, fading out.
    Exec_Clear(task_, 0);
    Exec_AddShake(task_, 0, 1, 2048, 0, 2);
    Frames(1);
    EXPECT_EQ(obj_->y - 20, -4);  // 2048 + (0 - 2048) / 2 = 1024 >> 8, r = 2: minus
    Frames(1);
    EXPECT_EQ(obj_->y, 20);

    // Random on both axes: 0 to |a| - 1, drawn from the generator; frames
    // below 1 count as 1.
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        Sys_Srand(seed);
        obj_->x = 10;
        obj_->y = 20;
        Exec_Clear(task_, 0);
        Exec_AddShake(task_, 0, 2, 1280, 1280, 3);
        TASK_RunAll();  // r = 3: a = -5
        EXPECT_GE(obj_->x - 10, 0);
        EXPECT_LE(obj_->x - 10, 4);
        EXPECT_GE(obj_->y - 20, 0);
        EXPECT_LE(obj_->y - 20, 4);
    }
    obj_->x = 10;
    obj_->y = 20;
    Exec_Clear(task_, 0);
    Exec_AddShake(task_, 0, 2, 0, 0, 0);
    TASK_RunAll();
    EXPECT_EQ(obj_->x, 10);
    EXPECT_EQ(obj_->y, 20);
    EXPECT_EQ(Exec_IsBusy(task_, 0), 0);
}

TEST_F(Exec, ColourAndScaleRunToTheirTargetsAndKeepWhatIsNotGiven) {
    Color_Pack(&obj_->p1, &obj_->p2, 100, 110, 120);
    Exec_AddColor(task_, 0, 0x10000, 0, -999, 0, 255, 128, -999, 0);  // frames 0 as 1
    EXPECT_EQ(obj_->mode, 0x10000);
    Frames(1);
    EXPECT_EQ(Color_Get(obj_->p1, obj_->p2, 0), 255);
    EXPECT_EQ(Color_Get(obj_->p1, obj_->p2, 1), 128);
    EXPECT_EQ(Color_Get(obj_->p1, obj_->p2, 2), 120);

    obj_->scaleX = obj_->scaleY = 300;
    Exec_Clear(task_, 0);
    Exec_AddScale(task_, 0, -999, 512, 4);
    Frames(2);
    EXPECT_GT(obj_->scaleX, 300);
    EXPECT_LT(obj_->scaleX, 512);
    Frames(2);
    EXPECT_EQ(obj_->scaleX, 512);
    EXPECT_EQ(obj_->scaleY, 512);
    Exec_Clear(task_, 0);
    Exec_AddScale(task_, 0, 128, 256, -3);  // frames below 1 count as 1
    EXPECT_EQ(obj_->scaleX, 128);
    Frames(1);
    EXPECT_EQ(obj_->scaleX, 256);
}

TEST_F(Exec, WaitUntilWaitsForItsCondition) {
    static int32_t ready;
    ready = 0;
    Exec_AddWaitUntil(task_, 0, [](Task*) { return ready; });
    Exec_AddMove(task_, 0, 77, -999, 0);
    Frames(3);
    EXPECT_EQ(obj_->x, 10);
    ready = 1;
    Frames(1);
    EXPECT_EQ(obj_->x, 77);
}

TEST_F(Exec, TheBuildersRefuseWhatASlotCannotHold) {
    for (int i = 0; i < EXEC_STEPS; ++i)
        EXPECT_EQ(Exec_AddWait(task_, 1, 5), i + 1);
    EXPECT_EQ(Exec_AddWait(task_, 1, 5), -1);
    EXPECT_EQ(Slot(1)->count, EXEC_STEPS);
    EXPECT_EQ(Exec_AddWait(task_, 8, 5), -1);
    EXPECT_EQ(Exec_AddWait(task_, -1, 5), -1);
    EXPECT_EQ(Exec_AddKill(nullptr, 0), -1);
    EXPECT_EQ(Exec_GetSlot(task_, 8), nullptr);
    EXPECT_EQ(Exec_SetStepFuncs(task_, 2, 0, Exec_NopRun, nullptr), 0);  // no slot 2 yet
    EXPECT_EQ(Exec_SetStepFuncs(task_, 1, 32, Exec_NopRun, nullptr), 0);
    EXPECT_EQ(Exec_SetStepFuncs(task_, 9, 0, Exec_NopRun, nullptr), 0);
    // A second creation of a slot changes nothing.
    ExecSlot* s = Slot(1);
    EXPECT_EQ(Exec_CreateSlot(task_, 1), s);
    EXPECT_EQ(s->count, EXEC_STEPS);
    EXPECT_EQ(display_.TraceLines(U8(u8"Exec使用中(tNo")).size(), 1u);
    EXPECT_EQ(display_.TraceLines("already holds 32 steps").size(), 1u);
}

TEST_F(Exec, StepsOutsideTheSlotEndTheTask) {
    Exec_CreateSlot(task_, 3);
    EXPECT_EQ(TASK_Func_Change(task_, 3, 32), -999);
    EXPECT_EQ(TASK_Func_Change(task_, 3, -1), -999);
    EXPECT_EQ(display_.TraceLines("TASK_Func_Change").size(), 2u);
    // A per-frame function that jumps out of range: the runner deletes it.
    Exec_SetStepFuncs(
        task_, 3, 0, [](Task* t, int32_t e) { return TASK_Func_Change(t, e, -4); }, nullptr);
    Frames(1);
    EXPECT_FALSE(Alive());
}

TEST_F(Exec, AStepWithoutEntryStartsTheSlotAndOneOfThemInstallsAFunction) {
    static int32_t runs;
    runs = 0;
    // The way the HUD installs its function: step 0 idles, step 1 runs.
    Exec_CreateSlot(task_, 0);
    Exec_SetStepFuncs(task_, 0, 0, Exec_NopRun, nullptr);
    Exec_SetStepFuncs(
        task_, 0, 1,
        [](Task* t, int32_t) {
            ++runs;
            return t->next;
        },
        nullptr);
    EXPECT_EQ(TASK_Func_Change(task_, 0, 1), task_->next);
    Frames(3);
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(Exec_IsBusy(task_, -1), 0);  // count 0: nothing appended
}

TEST_F(Exec, BusyByKindOfSlot) {
    EXPECT_EQ(Exec_IsBusy(task_, 0), 0);  // absent
    EXPECT_EQ(Exec_IsBusy(task_, 8), 0);
    EXPECT_EQ(Exec_IsBusy(task_, -1), 0);
    Exec_AddWait(task_, 5, 2);
    EXPECT_EQ(Exec_IsBusy(task_, 5), 1);
    EXPECT_EQ(Exec_IsBusy(task_, -1), 1);
    EXPECT_EQ(Exec_IsBusy(task_, 4), 0);
    Frames(2);
    EXPECT_EQ(Exec_IsBusy(task_, -1), 0);
    // A kill step makes a slot busy until the runner ends the task.
    Exec_AddKill(task_, 6);
    EXPECT_EQ(Exec_IsBusy(task_, 6), 1);
    EXPECT_EQ(Slot(6)->state, -1);
    Frames(1);
    EXPECT_FALSE(Alive());
}

TEST_F(Exec, ClearingEmptiesTheStepsButKeepsTheState) {
    Exec_AddWait(task_, 0, 3);
    Exec_AddWait(task_, 2, 3);
    Exec_Clear(task_, -1);
    for (int e : {0, 2}) {
        ASSERT_NE(Slot(e), nullptr);
        EXPECT_EQ(Slot(e)->count, 0);
        EXPECT_EQ(Slot(e)->current, 0);
        EXPECT_EQ(Slot(e)->started, 0);
        EXPECT_EQ(Slot(e)->state, 1);
        for (const ExecStep& s : Slot(e)->steps) {
            EXPECT_EQ(s.run, Exec_NopRun);
            EXPECT_EQ(s.entry, nullptr);
            EXPECT_EQ(s.data, nullptr);
        }
    }
    EXPECT_EQ(Slot(1), nullptr);  // -1 makes no slot
    Exec_Clear(task_, 1);
    EXPECT_NE(Slot(1), nullptr);
}

}  // namespace
