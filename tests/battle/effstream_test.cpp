// Effect streams: numbers outside the table, the interval and count rules,
// the parent and followed actor slots, and the stop of every stream.
#include <gtest/gtest.h>

#include <vector>

#include "battle/effstream.h"
#include "engine/moveset.h"
#include "tests/battle/battle_fixture.h"

namespace {

using battle_test::Block;

constexpr int32_t kEffectSet = 3;

class EffectStreamsTest : public battle_test::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        Sys_Srand(4321);
        Eft_StreamClear();
        move_ = AddMove(kEffectSet, {Block(0)});
        // The set is loaded, and a reference of someone else keeps it so
        // when the streams give theirs back.
        GrpRuntime& rt = DbRuntime.grps[kEffectSet];
        rt.refCount = 1;
        rt.moveRefs = static_cast<int32_t*>(Mem_Alloc(sizeof(int32_t) * 4));
        ASSERT_NE(rt.moveRefs, nullptr);
        Waza_AddRef(kEffectSet, move_, -333, -333);
        ASSERT_EQ(rt.moveRefs[move_], 1);
    }
    void TearDown() override {
        Eft_StreamClear();
        GrpRuntime& rt = DbRuntime.grps[kEffectSet];
        Mem_Free(&rt.moveRefs);
        rt.refCount = 0;
        BattleTest::TearDown();
    }
    // Effects made by n more battle logic passes of the streams.
    int32_t Frames(int n) {
        const int32_t before = TaskCounts[TASK_EFFECT];
        for (int k = 0; k < n; ++k)
            Eft_StreamUpdate();
        return TaskCounts[TASK_EFFECT] - before;
    }
    int32_t move_ = 0;
};

TEST_F(EffectStreamsTest, NumbersOutsideTheTableDoNothing) {
    for (int32_t n : {-1, 8, 100, -998}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(Eft_StreamStart(n, kEffectSet, move_, -998, 0, EFT_NONE), 0);
        Eft_StreamMove(n, 10, 20);
        Eft_StreamFollow(n, 0);
        Eft_StreamScatter(n, 5);
        Eft_StreamTick(n);
        if (n >= 0)
            Eft_StreamStop(n);
    }
    for (const EffectStream& s : EffectStreams)
        EXPECT_EQ(s.inUse, 0);
    EXPECT_EQ(Frames(3), 0);
}

// Interval n >= 0: an effect every n + 1 frames, the first n + 1 frames
// after the start; a count frees the stream after that many effects, -998
// never does.
TEST_F(EffectStreamsTest, IntervalAndCount) {
    struct Case {
        int32_t count, interval;
        std::vector<int32_t> perFrame;
        uint8_t inUseAfter;
    };
    const Case cases[] = {
        {3, 2, {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0}, 0},
        {3, 0, {1, 1, 1, 0, 0}, 0},
        {-998, 0, {1, 1, 1, 1, 1, 1, 1, 1}, 1},
        {1, 4, {0, 0, 0, 0, 1, 0, 0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        ASSERT_EQ(Eft_StreamStart(2, kEffectSet, move_, c.count, c.interval, EFT_NONE), 1);
        Eft_StreamMove(2, 100, 50);
        std::vector<int32_t> made;
        for (size_t k = 0; k < c.perFrame.size(); ++k)
            made.push_back(Frames(1));
        EXPECT_EQ(made, c.perFrame);
        EXPECT_EQ(EffectStreams[2].inUse, c.inUseAfter);
        Eft_StreamStop(-1);
        TASK_DeleteBattle();
    }
}

// A negative interval: the first effect at the first tick, then a random
// wait of 1 to 1 - interval frames between effects.
TEST_F(EffectStreamsTest, RandomInterval) {
    ASSERT_EQ(Eft_StreamStart(0, kEffectSet, move_, -998, -10, EFT_NONE), 1);
    EXPECT_EQ(Frames(1), 1);
    int32_t gap = 0, gaps = 0, longest = 0;
    for (int k = 0; k < 400; ++k) {
        ++gap;
        if (Frames(1) == 1) {
            EXPECT_GE(gap, 1);
            EXPECT_LE(gap, 11);
            longest = std::max(longest, gap);
            gap = 0;
            ++gaps;
        }
    }
    EXPECT_GT(gaps, 400 / 11);
    EXPECT_GT(longest, 1);
}

// Actor slots must be 0 to 31 and in use: any other parent slot gives
// effects without a parent, any other followed slot is refused; a followed
// actor that is removed leaves the last position.
TEST_F(EffectStreamsTest, ParentAndFollowedSlots) {
    MakeActorSet(6);
    Task* actor = MEKA_Set(0, 2, 6, 0, 0, 300, 350, 0, 256, 0, -1, 0, 0);
    ASSERT_NE(actor, nullptr);
    struct Case {
        int32_t parentSlot;
        Task* parent;
    };
    const Case parents[] = {
        {2, actor}, {40, nullptr}, {-5, nullptr}, {7, nullptr}, {EFT_NONE, nullptr}};
    for (const Case& c : parents) {
        SCOPED_TRACE(c.parentSlot);
        ASSERT_EQ(Eft_StreamStart(1, kEffectSet, move_, 1, 0, c.parentSlot), 1);
        ASSERT_EQ(Frames(1), 1);
        Task* effect = nullptr;
        for (int32_t i = TaskActiveHead; i >= 0; i = TASK_DATA[i]->next) {
            if (TASK_DATA[i]->category == TASK_EFFECT)
                effect = TASK_DATA[i];
        }
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(TASK_Resolve(effect->battle->parent), c.parent);
        TASK_DeleteBattle();
        EXPECT_EQ(EffectStreams[1].inUse, 0);
    }

    ASSERT_EQ(Eft_StreamStart(0, kEffectSet, move_, -998, 0, EFT_NONE), 1);
    Eft_StreamMove(0, 10, 20);
    for (int32_t slot : {40, -1, 32, 5, EFT_NONE}) {
        Eft_StreamFollow(0, slot);
        EXPECT_EQ(EffectStreams[0].followSlot, EFT_NONE) << slot;
    }
    Eft_StreamFollow(0, 2);
    EXPECT_EQ(EffectStreams[0].followSlot, 2);
    ASSERT_EQ(Frames(1), 1);
    EXPECT_EQ(EffectStreams[0].x, 300);
    EXPECT_EQ(EffectStreams[0].height, 400 - 350);
    TASK_Delete(actor);
    ASSERT_EQ(Frames(1), 1);
    EXPECT_EQ(EffectStreams[0].x, 300);
    EXPECT_EQ(EffectStreams[0].height, 50);
    // Moving the point ends the following.
    Eft_StreamMove(0, 10, 20);
    EXPECT_EQ(EffectStreams[0].followSlot, EFT_NONE);
}

// Stopping every stream gives back one move reference per stream in use
// and none for a stream that was used before and is free now.
TEST_F(EffectStreamsTest, StopAllReleasesOnlyStreamsInUse) {
    const GrpRuntime& rt = DbRuntime.grps[kEffectSet];
    ASSERT_EQ(Eft_StreamStart(5, kEffectSet, move_, 1, 0, EFT_NONE), 1);
    EXPECT_EQ(rt.moveRefs[move_], 2);
    Frames(1);  // its one effect: the stream frees itself and its reference
    ASSERT_EQ(EffectStreams[5].inUse, 0);
    EXPECT_EQ(rt.moveRefs[move_], 1);
    ASSERT_EQ(Eft_StreamStart(0, kEffectSet, move_, -998, 0, EFT_NONE), 1);
    ASSERT_EQ(Eft_StreamStart(1, kEffectSet, move_, -998, 0, EFT_NONE), 1);
    EXPECT_EQ(Eft_StreamStart(1, kEffectSet, move_, -998, 0, EFT_NONE), 0);  // in use
    EXPECT_EQ(rt.moveRefs[move_], 3);
    Eft_StreamStop(-1);
    for (const EffectStream& s : EffectStreams)
        EXPECT_EQ(s.inUse, 0);
    EXPECT_EQ(rt.moveRefs[move_], 1);
    // A stream that is not in use releases nothing.
    Eft_StreamStop(0);
    EXPECT_EQ(rt.moveRefs[move_], 1);
}

}  // namespace
