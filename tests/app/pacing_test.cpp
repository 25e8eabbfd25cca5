// Frame pacing and game-mode dispatch, driven by the virtual clock.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "adv/adv.h"
#include "adv/screenobject.h"
#include "app/app.h"
#include "battle/battle.h"
#include "platform/host/host.h"

namespace {

// One frame as the fake adventure frame saw it.
struct Seen {
    uint32_t time;
    bool drawn;
    bool operator==(const Seen&) const = default;
};
std::vector<Seen> seen;
uint32_t drawCost = 0;

int FakeAdventureFrame(int32_t) {
    seen.push_back({Host_TimeMs(), SkipDraw == 0});
    if (!SkipDraw)
        Host_AdvanceClock(drawCost);
    return 0;
}

// A mode object that runs a test's frame function; it takes over its mode
// while it lives.
class FnMode : public ModeObject {
public:
    FnMode(int32_t mode, int (*fn)(int32_t)) : ModeObject(mode), mode_(mode), fn_(fn) {}
    int Frame() override { return fn_(mode_); }

private:
    int32_t mode_;
    int (*fn_)(int32_t);
};

// The mode table and the shell's hooks as they were, put back at the end.
struct SavedShell {
    ModeObject* modes[GM_COUNT];
    void (*update)();
    SavedShell() {
        for (int i = 0; i < GM_COUNT; i++)
            modes[i] = Mode_Get(i);
        update = App_AdventureUpdate;
    }
    ~SavedShell() {
        for (int i = 0; i < GM_COUNT; i++)
            Mode_Set(i, modes[i]);
        App_AdventureUpdate = update;
        CurrentTransition = nullptr;
        CurrentMovieScene = nullptr;
        SkipFlag = 0;
        App_SetGameMode(GM_ADVENTURE);
    }
};

std::string Describe(const std::vector<Seen>& v) {
    std::string s;
    for (const Seen& f : v)
        s += (f.drawn ? "D@" : "u@") + std::to_string(f.time) + " ";
    return s;
}

struct PacingCase {
    const char* name;
    int32_t skipMin, skipMax;
    uint32_t cost;
    uint32_t start;
    int8_t framesInGroup;  // 1: a frame was just drawn at start; 0: process start
    bool movie;
    std::vector<Seen> expected;
};

class Pacing : public ::testing::TestWithParam<PacingCase> {};

TEST_P(Pacing, RunsFramesOnSchedule) {
    const PacingCase& c = GetParam();
    SavedShell saved;
    FnMode fake(GM_ADVENTURE, FakeAdventureFrame);
    App_SetGameMode(GM_ADVENTURE);
    Host_SetClockVirtual(true);
    Host_SetVirtualClock(c.start);
    Config.FrameSkipMin = c.skipMin;
    Config.FrameSkipMax = c.skipMax;
    App_SetFramePeriod(3);
    FramesInGroup = c.framesInGroup;
    GroupStartTime = c.framesInGroup ? c.start : 0;
    static int movieScene;
    CurrentMovieScene = c.movie ? reinterpret_cast<ScreenObject*>(&movieScene) : nullptr;
    seen.clear();
    drawCost = c.cost;

    for (size_t i = 0; i < c.expected.size(); i++)
        App_IdleFrame();

    EXPECT_EQ(seen, c.expected) << "got " << Describe(seen);
    if (c.movie) {
        // Each movie frame begins a group of its own, so that drawing goes on
        // in step once the movie ends.
        EXPECT_EQ(FramesInGroup, 1);
        EXPECT_EQ(GroupStartTime, seen.empty() ? 0u : seen.back().time);
    }
    Config.FrameSkipMin = 1;
    Config.FrameSkipMax = 5;
}

constexpr uint32_t kNearWrap = 0xFFFFFFF8u;

INSTANTIATE_TEST_SUITE_P(
    Shell, Pacing,
    ::testing::Values(
        // Automatic skip, drawing costs 40 ms: drawn frames 48 ms apart, two
        // undrawn between them, logic one frame per 16 ms.
        PacingCase{"AutoSlowDraw",
                   1,
                   5,
                   40,
                   1000,
                   1,
                   false,
                   {{1016, true},
                    {1056, false},
                    {1056, false},
                    {1064, true},
                    {1104, false},
                    {1104, false},
                    {1112, true}}},
        // No skip: every frame is drawn and the game slows down.
        PacingCase{"NoSkipSlowDraw",
                   1,
                   0,
                   40,
                   1000,
                   1,
                   false,
                   {{1016, true}, {1056, true}, {1096, true}, {1136, true}}},
        // One fixed skip: an undrawn frame at once, the next drawn 32 ms
        // after the group began.
        PacingCase{"FixedSkip",
                   2,
                   2,
                   0,
                   1000,
                   1,
                   false,
                   {{1000, false}, {1032, true}, {1032, false}, {1064, true}}},
        // A movie: frames are not drawn, but they keep the frame period
        // (unpaced, the updates would run as fast as the machine allows).
        PacingCase{"Movie", 1, 5, 40, 1000, 1, true, {{1016, false}, {1032, false}, {1048, false}}},
        // A movie from the process start: the first frame is overdue.
        PacingCase{"MovieFromStart",
                   1,
                   5,
                   40,
                   1000,
                   0,
                   true,
                   {{1000, false}, {1016, false}, {1032, false}}},
        // The clock wraps past 2^32 without a hitch.
        PacingCase{"ClockWrap",
                   1,
                   5,
                   0,
                   kNearWrap,
                   1,
                   false,
                   {{kNearWrap + 16, true}, {kNearWrap + 32, true}, {kNearWrap + 48, true}}},
        // Process start: the group began at 0, so frames run undrawn until the
        // count passes the maximum, then one is drawn at once.
        PacingCase{"ProcessStart",
                   1,
                   5,
                   0,
                   1000,
                   0,
                   false,
                   {{1000, false},
                    {1000, false},
                    {1000, false},
                    {1000, false},
                    {1000, false},
                    {1000, false},
                    {1000, true},
                    {1016, true}}},
        // A damaged settings pair is kept in range: drawing goes on.
        PacingCase{"DamagedSettings",
                   200,
                   -5,
                   0,
                   1000,
                   1,
                   false,
                   {{1000, false},
                    {1000, false},
                    {1000, false},
                    {1000, false},
                    {1000, false},
                    {1000, false},
                    {1000, false},
                    {1128, true}}}),
    [](const ::testing::TestParamInfo<PacingCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------

int calls[GM_COUNT + 1];
int results[GM_COUNT];

int SpyFrame(int32_t mode) {
    calls[mode]++;
    return results[mode];
}

int updates = 0;
void CountingUpdate() {
    updates++;
}

class Dispatch : public ::testing::Test {
protected:
    void SetUp() override {
        for (int32_t m = 0; m < GM_COUNT; m++)
            spies.push_back(std::make_unique<FnMode>(m, SpyFrame));
        for (int& c : calls)
            c = 0;
        for (int& r : results)
            r = 0;
        updates = 0;
        App_AdventureUpdate = CountingUpdate;
    }
    void TearDown() override { spies.clear(); }
    SavedShell saved;
    std::vector<std::unique_ptr<FnMode>> spies;
};

TEST_F(Dispatch, ModeResults) {
    struct Case {
        int32_t mode;
        int result;
        int32_t modeAfter;
    };
    const Case cases[] = {
        {GM_CHRSEL, 0, GM_CHRSEL},          {GM_CHRSEL, 2, GM_ADVENTURE},
        {GM_BATTLE_READY, 2, GM_ADVENTURE}, {GM_BATTLE, 2, GM_BATTLE},
        {GM_BATTLE, 0, GM_BATTLE},          {GM_TRIAL_PAIR, 2, GM_ADVENTURE},
        {GM_SURVIVAL, 0, GM_SURVIVAL},      {GM_ADVENTURE, 0, GM_ADVENTURE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " result " << c.result);
        App_SetGameMode(c.mode);
        for (int& n : calls)
            n = 0;
        results[c.mode] = c.result;
        App_RunFrame();
        EXPECT_EQ(calls[c.mode], 1);
        EXPECT_EQ(GameMode, c.modeAfter);
        results[c.mode] = 0;
    }
}

TEST_F(Dispatch, ModeOutsideTableRunsNoFrameFunction) {
    for (int32_t mode : {23, 100, -1}) {
        App_SetGameMode(mode);
        App_RunFrame();
        for (int m = 0; m < GM_COUNT; m++)
            EXPECT_EQ(calls[m], 0) << "mode " << mode;
        EXPECT_EQ(updates, 0);
    }
}

TEST_F(Dispatch, TransitionRunsTaskFrameWhateverTheMode) {
    static int transition;
    CurrentTransition = reinterpret_cast<ScreenObject*>(&transition);
    App_SetGameMode(GM_CHRSEL);
    results[GM_CHRSEL] = 2;
    App_RunFrame();
    EXPECT_EQ(calls[GM_CHRSEL], 0);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(GameMode, GM_CHRSEL);
}

TEST_F(Dispatch, GameModeFlag) {
    for (int32_t mode = 0; mode < GM_COUNT; mode++) {
        App_SetGameMode(mode);
        const bool fighting = mode == 2 || mode == 3 || mode == 8 || mode == 11 || mode == 12 ||
                              mode == 15 || mode == 17 || mode == 20 || mode == 22;
        EXPECT_EQ(GameModeFlag, fighting ? 0 : 1) << "mode " << mode;
    }
    App_SetGameMode(GM_PRACTICE);
    App_SetGameMode(GM_SURVIVAL);
    EXPECT_EQ(PreviousGameMode, GM_PRACTICE);
    EXPECT_EQ(GameModeFlag, 0);
}

int32_t changeModeOnUpdate = 0;  // 0: never; n: on the n-th update
void ModeChangingUpdate() {
    updates++;
    if (updates == changeModeOnUpdate)
        App_SetGameMode(GM_ADVENTURE);
}

TEST_F(Dispatch, BattlePasses) {
    struct Case {
        int32_t skip;
        int32_t changeOn;
        int updates;
        uint32_t passes;
    };
    const Case cases[] = {
        {0, 0, 1, 1},  // one pass normally
        {1, 0, 2, 2},  // two while message skipping is on
        {1, 1, 1, 0},  // a mode change in the first pass's update stops both
        {1, 2, 2, 1},  // ... in the second pass's update stops that pass
        {0, 1, 1, 0},
    };
    App_AdventureUpdate = ModeChangingUpdate;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "skip " << c.skip << " change on " << c.changeOn);
        App_SetGameMode(GM_SURVIVAL);
        SkipFlag = c.skip;
        changeModeOnUpdate = c.changeOn;
        updates = 0;
        const uint32_t before = BattleWorld.frameCounter;
        const uint32_t clockBefore = BattleWorld.battleClock;
        App_RunBattleFrame();
        EXPECT_EQ(updates, c.updates);
        EXPECT_EQ(BattleWorld.frameCounter - before, c.passes);
        EXPECT_EQ(BattleWorld.battleClock - clockBefore, c.passes);
    }
}

TEST(FramePeriod, IndexAndTable) {
    App_SetFramePeriod(3);
    EXPECT_EQ(FramePeriod, 16u);
    EXPECT_EQ(App_GetFramePeriodIndex(), 3);
    App_SetFramePeriod(0);
    EXPECT_EQ(FramePeriod, 66u);
    EXPECT_EQ(App_GetFramePeriodIndex(), 0);
    FramePeriod = 20;
    EXPECT_EQ(App_GetFramePeriodIndex(), -1);
    App_SetFramePeriod(3);
}

}  // namespace
