// The clock: virtual (headless, tests) and real, both wrapping mod 2^32.
#include <gtest/gtest.h>

#include <ctime>

#include "platform/host/host.h"
#include "tests/platform/host/backend_fixture.h"
#include "tests/platform/host/host_test_util.h"

using hosttest::ScopedEnv;

namespace {
uint64_t MonoMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint64_t)ts.tv_sec * 1000 + (uint64_t)ts.tv_nsec / 1000000;
}

// The clock on each back end: virtual headless, real with a window; either
// may be switched to the other.
class HostClock : public hosttest::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        ASSERT_EQ(StartHost(), 1);
    }
};
HOST_TEST_ON_EVERY_BACKEND(HostClock);
}  // namespace

TEST_P(HostClock, HeadlessIsVirtualAndStartsAtZero) {
    if (!Headless()) {
        // With a window the clock is real and counts from the process start.
        EXPECT_FALSE(Host_ClockIsVirtual());
        return;
    }
    EXPECT_TRUE(Host_ClockIsVirtual());
    EXPECT_EQ(Host_TimeMs(), 0u);
    EXPECT_EQ(Host_TimeMs(), 0u);  // it does not move by itself
}

TEST_P(HostClock, StartValueFromTheEnvironment) {
    Host_Quit();
    ScopedEnv start("TESSALINE_CLOCK_START", "0xFFFFFF00");
    ASSERT_EQ(StartHost(), 1);
    // The virtual clock stands there; the real one goes on from there.
    EXPECT_LT(Host_TimeMs() - 0xFFFFFF00u, Headless() ? 1u : 1000u);
    // The option wins over the environment.
    HostOptions o;
    o.clockStart = 12345;
    ASSERT_EQ(StartHost(o), 1);
    EXPECT_LT(Host_TimeMs() - 12345u, Headless() ? 1u : 1000u);
}

TEST_P(HostClock, VirtualWaitAndAdvance) {
    Host_SetClockVirtual(true);
    Host_SetVirtualClock(100);
    EXPECT_EQ(Host_TimeMs(), 100u);
    Host_WaitUntil(150);
    EXPECT_EQ(Host_TimeMs(), 150u);
    Host_WaitUntil(120);  // in the past: the clock never goes back
    EXPECT_EQ(Host_TimeMs(), 150u);
    Host_WaitUntil(150);
    EXPECT_EQ(Host_TimeMs(), 150u);
    Host_AdvanceClock(16);
    EXPECT_EQ(Host_TimeMs(), 166u);
}

TEST_P(HostClock, VirtualWrap) {
    Host_SetClockVirtual(true);
    Host_SetVirtualClock(0xFFFFFFF0u);
    Host_WaitUntil(0x10);  // 32 ms later, across the wrap
    EXPECT_EQ(Host_TimeMs(), 0x10u);
    Host_WaitUntil(0xFFFFFFF8u);  // that is 24 ms ago now
    EXPECT_EQ(Host_TimeMs(), 0x10u);
    Host_SetVirtualClock(0xFFFFFFFFu);
    Host_AdvanceClock(2);
    EXPECT_EQ(Host_TimeMs(), 1u);
    uint32_t groupStart = 0xFFFFFFF8u;
    EXPECT_EQ(Host_TimeMs() - groupStart, 9u);  // unsigned elapsed stays right
}

TEST_P(HostClock, RealWaitReachesTheDueTime) {
    Host_SetClockVirtual(false);
    EXPECT_FALSE(Host_ClockIsVirtual());
    uint32_t t0 = Host_TimeMs();
    uint64_t m0 = MonoMs();
    Host_WaitUntil(t0 + 30);
    uint32_t t1 = Host_TimeMs();
    uint64_t m1 = MonoMs();
    EXPECT_GE((int32_t)(t1 - (t0 + 30)), 0);
    EXPECT_LT(t1 - t0, 200u);
    EXPECT_GE(m1 - m0, 29u);
    // A due time in the past returns at once.
    uint64_t m2 = MonoMs();
    Host_WaitUntil(t1 - 1000);
    EXPECT_LT(MonoMs() - m2, 5u);
    // The real clock moves by itself.
    uint32_t a = Host_TimeMs();
    while (MonoMs() - m2 < 5) {
    }
    EXPECT_NE(Host_TimeMs(), a);
}

TEST_P(HostClock, RealClockWraps) {
    Host_SetClockVirtual(true);
    Host_SetVirtualClock(0xFFFFFFE0u);
    Host_SetClockVirtual(false);  // the real clock goes on from here
    uint32_t t0 = Host_TimeMs();
    EXPECT_LT(t0 - 0xFFFFFFE0u, 20u);
    Host_WaitUntil(0x20);
    uint32_t t1 = Host_TimeMs();
    EXPECT_GE((int32_t)(t1 - 0x20u), 0);
    EXPECT_LT(t1, 0x1000u);
    Host_SetClockVirtual(true);
    EXPECT_TRUE(Host_ClockIsVirtual());
    EXPECT_LT(Host_TimeMs() - t1, 100u);  // and the virtual clock from there
}
