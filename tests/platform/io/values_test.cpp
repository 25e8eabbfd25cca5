// Val_Approach, the progress timer and the frames-per-second meter, on the
// host's virtual clock.
#include "platform/io/values.h"

#include <gtest/gtest.h>

#include <climits>
#include <utility>
#include <vector>

#include "platform/host/host.h"

namespace {

TEST(ValApproach, SequencesTable) {
    struct Case {
        int32_t start, step, target;
        std::vector<std::pair<int, int32_t>> calls;  // result, value after
    };
    const Case cases[] = {
        {0, 4, 10, {{0, 4}, {0, 8}, {1, 10}, {2, 10}}},
        {0, 5, 10, {{0, 5}, {0, 10}, {2, 10}}},  // landing on target is 0, then 2
        {10, 4, 0, {{0, 6}, {0, 2}, {1, 0}, {2, 0}}},
        {10, -4, 0, {{0, 6}, {0, 2}, {1, 0}, {2, 0}}},  // the step's sign does not matter
        {0, -3, 5, {{0, 3}, {1, 5}, {2, 5}}},
        {7, 100, 7, {{2, 7}}},
        {INT_MAX - 1, INT_MAX, INT_MAX, {{1, INT_MAX}, {2, INT_MAX}}},
        {INT_MIN + 1, INT_MIN, INT_MIN, {{1, INT_MIN}}},
    };
    for (const Case& c : cases) {
        int32_t value = c.start;
        for (size_t i = 0; i < c.calls.size(); ++i) {
            EXPECT_EQ(Val_Approach(&value, c.step, c.target), c.calls[i].first)
                << c.start << " by " << c.step << " to " << c.target << ", call " << i;
            EXPECT_EQ(value, c.calls[i].second)
                << c.start << " by " << c.step << " to " << c.target << ", call " << i;
        }
    }
}

class VirtualClock : public ::testing::Test {
protected:
    void SetUp() override { Host_SetClockVirtual(true); }
    void TearDown() override { Host_SetClockVirtual(false); }
};

using TimerProgress = VirtualClock;

TEST_F(TimerProgress, ProportionalAndClamped) {
    Host_SetVirtualClock(1000);
    ProgressTimer t{};
    EXPECT_EQ(Timer_Progress(&t, 256, 1), 0);  // not running
    Timer_Start(&t, 500);
    EXPECT_EQ(Timer_Progress(&t, 256, 0), 0);
    Host_AdvanceClock(250);
    EXPECT_EQ(Timer_Progress(&t, 256, 0), 128);
    Host_AdvanceClock(500);
    EXPECT_EQ(Timer_Progress(&t, 256, 1), 256);
    EXPECT_EQ(Timer_Progress(&t, 256, 0), 384);

    Timer_Start(&t, 0);
    EXPECT_EQ(Timer_Progress(&t, 77, 0), 77);
}

TEST_F(TimerProgress, LargeProductsDoNotOverflow) {
    struct Case {
        uint32_t duration, elapsed;
        int32_t range, expected;
    };
    const Case cases[] = {
        {10000, 5000, 1000000, 500000},     // 5e9 does not fit in 32 bits
        {3600000, 1800000, 65536, 32768},   // an hour-long timer
        {1000, 0x7FFFFFFF, 2, 4294967},     // long past its end, unclamped
        {1, 0xFFFFFFFF, INT_MAX, INT_MAX},  // saturates
        {400, 100, 1000, 250},              // small values as before
    };
    for (const Case& c : cases) {
        Host_SetVirtualClock(0xFFFFFF00u);  // across the wrap of the clock
        ProgressTimer t{};
        Timer_Start(&t, c.duration);
        Host_AdvanceClock(c.elapsed);
        EXPECT_EQ(Timer_Progress(&t, c.range, 0), c.expected)
            << c.duration << " ms, " << c.elapsed << " elapsed, range " << c.range;
    }
}

using FpsCount = VirtualClock;

TEST_F(FpsCount, WindowsOfMoreThanASecond) {
    Host_SetVirtualClock(5000);
    // Frames every 16 ms: the window closes at the first call more than
    // 1,000 ms after the first one (at 1,008 ms, the 64th call).
    std::vector<int32_t> results;
    for (int i = 0; i < 64; ++i) {
        results.push_back(Fps_Count());
        Host_AdvanceClock(16);
    }
    for (int i = 0; i < 63; ++i)
        EXPECT_EQ(results[i], 0) << i;
    EXPECT_EQ(results[63], 64 * 1000 / 1008);
    // Between windows the last result stays.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Fps_Count(), 63);
    // The second window began at 1,008 ms; it has 10 calls at 1,024 ms, then
    // one every 10 ms: the 99th of those is the first more than 1,000 ms in.
    for (int i = 1; i < 99; ++i) {
        Host_AdvanceClock(10);
        EXPECT_EQ(Fps_Count(), 63) << i;
    }
    Host_AdvanceClock(10);
    EXPECT_EQ(Fps_Count(), 109 * 1000 / 1006);
}

}  // namespace
