// The time attack on the real battle engine and the sample's data, started
// as script command 121 starts it (after command 94's battle start) and
// driven frame by frame through its Frame.
#include <string>
#include <vector>

#include "battle/spawner.h"
#include "engine/capture.h"
#include "engine/sprobj.h"
#include "engine/surfslot.h"
#include "engine/task.h"
#include "platform/gfx/surface.h"
#include "tests/modes/trial_fixture.h"

namespace {

// The character-select slots of characters 13, 8 and 9.
constexpr int32_t kSlot13 = 7, kSlot8 = 4, kSlot9 = 5;
// The schedule's entries.
constexpr int32_t kScheduleRows = 61;

// The remaining time after some steps of the fight.
TEST(TimeAttackClockTest, RemainingTime) {
    struct Case {
        int32_t elapsed, minutes, seconds, fraction;
    } cases[] = {
        {0, 3, 0, 0},     {1, 2, 59, 88},    {30, 2, 59, 45},   {60, 2, 59, 0},
        {3600, 2, 0, 0},  {10080, 0, 12, 0}, {10200, 0, 10, 0}, {10799, 0, 0, 1},
        {10800, 0, 0, 0}, {12000, 0, 0, 0},  {-5, 3, 0, 0},
    };
    for (const Case& c : cases) {
        const TimeAttackClock k = TimeAttack_Clock(c.elapsed);
        EXPECT_EQ(k.minutes, c.minutes) << c.elapsed;
        EXPECT_EQ(k.seconds, c.seconds) << c.elapsed;
        EXPECT_EQ(k.fraction, c.fraction) << c.elapsed;
    }
}

class TimeAttackTest : public trial_test::TrialTest {
protected:
    void OpenTimeAttack(int32_t c1, int32_t c2, int32_t c3) {
        const int32_t args[3] = {c1, c2, c3};
        Open(SCRMODE_TIMEATTACK, args, GM_TIMEATTACK);
    }
    // From the start to the first frame of the fight, checking on the way
    // that the ready phase lasts 200 frames and ignores the retry key.
    void RunToFight() {
        ASSERT_TRUE(RunTo(TimeAttack, TA_READY, 300));
        EXPECT_EQ(TimeAttack.running, 0u);
        int32_t ready = 0, steps = 0;
        while (TimeAttack.state == TA_READY && ready < 300) {
            GameInput.pressed = ready == 100 ? BTN_ESCAPE : 0;
            steps = BattleWorld.playerSteps;
            TimeAttack.Frame();
            ++ready;
            if (ready == 61) {
                EXPECT_NE(TASK_Resolve(TimeAttack.clock), nullptr);
                EXPECT_EQ(Alive(TimeAttack.startTitle), TA_TITLE_PIECES);
            }
        }
        GameInput.pressed = 0;
        EXPECT_EQ(ready, 200);
        ASSERT_EQ(TimeAttack.state, TA_FIGHT);
        EXPECT_EQ(TimeAttack.retry, 0u);
        EXPECT_EQ(TimeAttack.running, 1u);
        // The clock started from the step clock as the fight began.
        EXPECT_EQ(TimeAttack.clockStart, steps);
    }
    // The banner pieces alive.
    template <size_t N>
    static int32_t Alive(const TaskRef (&pieces)[N]) {
        int32_t n = 0;
        for (const TaskRef& r : pieces)
            n += TASK_Resolve(r) != nullptr;
        return n;
    }
    // Pixels drawn (not colour 0) on the clock's surface with x from x0 to
    // x1 (excluded).
    static int32_t ClockPixels(int32_t x0, int32_t x1) {
        return modes_test::SurfacePixels(TimeAttack.clock, x0, x1);
    }
    // The clock put near its end: `left` steps of the three minutes remain.
    static void LeaveSteps(int32_t left) {
        TimeAttack.clockStart = BattleWorld.playerSteps - (TA_TIME - left);
    }
};

// The course as a team of three fights it: the actors at 1400, 1350 and
// 1300, difficulty 1, the tokens without a limit, the full schedule, level
// 8 for character 13; the clock runs from the end of the ready phase with
// the step clock, and the fight is over (the clock stopped) once 10 801
// steps have passed. The finish gives the difficulty back, leaves the level
// as the set-up set it, keeps the entry's experience words, stores the
// larger best combos, counts the plays of the first two characters and
// saves.
TEST_F(TimeAttackTest, TimeUpStoresAndCounts) {
    SurvivalRecord = BattleRecord();
    BattleRecordEntry& e = SurvivalRecord.entries[kSlot13];
    e.exp = {2, 10, 60, 70};
    e.combo = {9, 20, 1};
    Config.difficulty = 3;
    OpenTimeAttack(13, 8, 9);
    EXPECT_EQ(TimeAttackResult.characters[0], 13);
    EXPECT_EQ(TimeAttackResult.characters[1], 8);
    EXPECT_EQ(TimeAttack.charSlots[0], kSlot13);
    EXPECT_EQ(TimeAttack.charSlots[1], kSlot8);
    EXPECT_EQ(TimeAttack.charSlots[2], kSlot9);
    ASSERT_NO_FATAL_FAILURE(RunToFight());
    EXPECT_EQ(Config.difficulty, 1);
    EXPECT_EQ(BattleWorld.tokens[0], 999);
    EXPECT_EQ(BattleWorld.tokens[1], 999);
    EXPECT_EQ(RecordWork.exp.level, 8);
    EXPECT_EQ(RecordWork.exp.need, 150);
    int32_t rows = 0;
    for (const SpawnEntry& r : Spawner.entries)
        rows += r.state != SPAWN_FREE;
    EXPECT_EQ(rows, kScheduleRows);
    const SpawnEntry& last = Spawner.entries[kScheduleRows - 1];
    EXPECT_EQ(last.startTime, 10000);
    EXPECT_EQ(last.set, 4);
    EXPECT_EQ(last.count, 5);
    EXPECT_EQ(last.scale, 384);
    const int32_t sets[3] = {13, 8, 9};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(MekaSlots[i].set, sets[i]);
        EXPECT_EQ(MekaSlots[i].side, i == 0 ? 0 : 1);
    }
    // The clock follows the step clock.
    const int32_t start = TimeAttack.clockStart;
    for (int32_t n = 0; n < 120; ++n)
        TimeAttack.Frame();
    EXPECT_GT(BattleWorld.playerSteps, start);
    EXPECT_EQ(TimeAttack.state, TA_FIGHT);
    // Near the end: the fight goes on until 10 801 steps have passed.
    LeaveSteps(2);
    const int32_t end = TimeAttack.clockStart + TA_TIME + 1;
    ASSERT_TRUE(RunTo(TimeAttack, TA_TIME_UP, 200));
    EXPECT_GE(BattleWorld.playerSteps, end);
    TimeAttack.Frame();
    EXPECT_EQ(TimeAttack.running, 0u);
    EXPECT_EQ(Alive(TimeAttack.widgets), TRIAL_WIDGETS);
    // The clock fades out and is gone; the capture fades to black.
    RecordWork.combo = {4, 50, 2};
    const size_t ends = TraceCount("trial end cleared 1 life ");
    ASSERT_TRUE(RunToEnd(TimeAttack, 400));
    EXPECT_EQ(TASK_Resolve(TimeAttack.clock), nullptr);
    EXPECT_EQ(ScreenCapture.state, 0);
    EXPECT_EQ(TimeAttack.cleared, 1u);
    EXPECT_EQ(TraceCount("trial end cleared 1 life "), ends + 1);
    EXPECT_EQ(Config.difficulty, 3);
    EXPECT_EQ(RecordWork.exp.level, 8);
    EXPECT_EQ(TimeAttack.sprFile, -1);
    EXPECT_EQ(TimeAttack.taSprFile, -1);
    EXPECT_EQ(TimeAttack.whistle, nullptr);
    EXPECT_EQ(e.exp.level, 2);
    EXPECT_EQ(e.exp.exp, 10);
    EXPECT_EQ(e.exp.need, 70);
    EXPECT_EQ(e.combo.hits, 9);
    EXPECT_EQ(e.combo.damage, 50);
    EXPECT_EQ(e.combo.moves, 2);
    EXPECT_EQ(e.playCount, 1);
    EXPECT_EQ(SurvivalRecord.entries[kSlot8].playCount, 1);
    EXPECT_EQ(SurvivalRecord.entries[kSlot9].playCount, 0);
    BattleRecord saved;
    ASSERT_EQ(Record_ReadFile(BATTLE_RECORD_FILE, &saved), RECORD_OK);
    EXPECT_EQ(saved.entries[kSlot13].playCount, 1);
    EXPECT_EQ(saved.entries[kSlot13].combo.damage, 50);
}

// The clock near its end: twelve seconds before it fades out, then it
// flashes once with each of the last ten seconds and the last fraction of
// a second (in the blend of the flash, growing back from 384); when the
// clock stands at 0:00 00 at once, it does not flash.
TEST_F(TimeAttackTest, TheClockFlashesOverTheLastSeconds) {
    OpenTimeAttack(8, -1, -1);
    ASSERT_NO_FATAL_FAILURE(RunToFight());
    Task* clock = TASK_Resolve(TimeAttack.clock);
    ASSERT_NE(clock, nullptr);
    ASSERT_GE(TimeAttack.taSprFile, 0);
    // The minutes, their separator and the seconds, then the fraction.
    EXPECT_GT(ClockPixels(0, 40), 0);
    EXPECT_GT(ClockPixels(45, 61), 0);
    EXPECT_GT(ClockPixels(186, 240), 0);
    LeaveSteps(12 * 60 + 30);
    std::vector<int32_t> shown;
    for (int32_t n = 0; n < 2000 && TimeAttack.state == TA_FIGHT; ++n) {
        const int32_t before = TimeAttack.lastSecond;
        TimeAttack.Frame();
        if (TimeAttack.lastSecond == before)
            continue;
        shown.push_back(TimeAttack.lastSecond);
        const SpriteObject* o = SprObj_Peek(TASK_MainSprite(clock));
        ASSERT_NE(o, nullptr);
        if (TimeAttack.lastSecond < 11) {
            EXPECT_EQ(o->mode, 128);
            EXPECT_GT(o->scaleX, 256);
        }
    }
    // The last seconds alone, in large digits from x 96.
    EXPECT_EQ(ClockPixels(0, 96), 0);
    EXPECT_GT(ClockPixels(144, 184), 0);
    const std::vector<int32_t> want = {12, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    EXPECT_EQ(shown, want);
    EXPECT_EQ(TimeAttack.state, TA_TIME_UP);

    // From two minutes straight to the end: no flash.
    GameInput.pressed = BTN_ESCAPE;
    TimeAttack.Frame();
    GameInput.pressed = 0;
    ASSERT_NO_FATAL_FAILURE(RunToFight());
    LeaveSteps(TA_TIME - 7200);
    TimeAttack.Frame();
    LeaveSteps(0);
    TimeAttack.Frame();
    EXPECT_EQ(TimeAttack.lastSecond, -1);
}

// The forced level by the first character: 6 for 4, 8 for 13, else 7;
// a team of one places no ally.
TEST_F(TimeAttackTest, LevelByTheFirstCharacter) {
    struct Case {
        int32_t c1, level;
    } cases[] = {{4, 6}, {13, 8}, {8, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.c1);
        RestartBattle();
        // A capture still held is let go at the start.
        ScreenCapture.Capture();
        ASSERT_EQ(ScreenCapture.state, 1);
        OpenTimeAttack(c.c1, -1, -1);
        EXPECT_EQ(ScreenCapture.state, 0);
        ASSERT_TRUE(RunTo(TimeAttack, TA_INTRO, 5));
        EXPECT_EQ(RecordWork.exp.level, c.level);
        EXPECT_EQ(MekaSlots[1].inUse, 0);
    }
}

// The defeats listed for the result screen: only while the clock runs,
// never sets 11, 12 and 16, at most 99, each with its trace line; real
// defeats of the fight reach the list through the engine's defeat hook.
TEST_F(TimeAttackTest, DefeatListWhileTheClockRuns) {
    OpenTimeAttack(8, -1, -1);
    ASSERT_TRUE(RunTo(TimeAttack, TA_READY, 300));
    HitHooks.trialPairCountHit(30);
    EXPECT_EQ(TimeAttackResult.defeats, 0);
    ASSERT_NO_FATAL_FAILURE(RunToFight());
    // Real enemies as they come.
    for (int32_t n = 0; n < 1500 && TimeAttackResult.defeats < 2; ++n) {
        DefeatEnemies();
        TimeAttack.Frame();
    }
    ASSERT_GE(TimeAttackResult.defeats, 2);
    EXPECT_EQ(TraceCount("trial defeats 1 of 99"), 1u);
    const int32_t before = TimeAttackResult.defeats;
    for (int32_t set : {11, 12, 16})
        HitHooks.trialPairCountHit(set);
    EXPECT_EQ(TimeAttackResult.defeats, before);
    // The other trials count nothing meanwhile.
    EXPECT_EQ(TrialTeam.defeats, 0);
    while (TimeAttackResult.defeats < TA_DEFEAT_LIST)
        HitHooks.trialPairCountHit(40);
    HitHooks.trialPairCountHit(41);
    EXPECT_EQ(TimeAttackResult.defeats, TA_DEFEAT_LIST);
    EXPECT_EQ(TimeAttackResult.defeatList[TA_DEFEAT_LIST - 1], 40);
    EXPECT_EQ(TraceCount("trial defeats 99 of 99"), 1u);
    EXPECT_EQ(TraceCount("trial defeats 100 of 99"), 0u);
    // Once the time is up nothing more is listed; a retry empties the list.
    TimeAttackResult.defeats = 10;
    LeaveSteps(0);
    ASSERT_TRUE(RunTo(TimeAttack, TA_TIME_UP, 50));
    TimeAttack.Frame();
    HitHooks.trialPairCountHit(30);
    EXPECT_EQ(TimeAttackResult.defeats, 10);
    GameInput.pressed = BTN_ESCAPE;
    TimeAttack.Frame();
    GameInput.pressed = 0;
    ASSERT_TRUE(RunTo(TimeAttack, TA_INTRO, 5));
    EXPECT_EQ(TimeAttackResult.defeats, 0);
    EXPECT_EQ(TimeAttackResult.defeatList[0], 0);
}

// Escape in the fight starts over from the set-up: the clock stops and is
// deleted, the ready phase comes again, nothing is counted or stored and
// the forced difficulty stays until the finish gives the setting back;
// escape while the time up's capture is held releases it too.
TEST_F(TimeAttackTest, RetryKeyStartsOver) {
    Config.difficulty = 2;
    OpenTimeAttack(8, 9, -1);
    ASSERT_NO_FATAL_FAILURE(RunToFight());
    GameInput.pressed = BTN_ESCAPE;
    TimeAttack.Frame();
    GameInput.pressed = 0;
    EXPECT_EQ(TimeAttack.state, TA_SETUP);
    EXPECT_EQ(TimeAttack.retry, 1u);
    EXPECT_EQ(TimeAttack.running, 0u);
    EXPECT_EQ(TASK_Resolve(TimeAttack.clock), nullptr);
    EXPECT_EQ(Config.difficulty, 1);
    EXPECT_EQ(SurvivalRecord.entries[kSlot8].playCount, 0);
    ASSERT_NO_FATAL_FAILURE(RunToFight());
    // The time up's fade over a capture, then escape.
    LeaveSteps(0);
    ASSERT_TRUE(RunTo(TimeAttack, TA_TIME_UP, 50));
    for (int32_t n = 0; n < 400 && TimeAttack.subState < 2; ++n)
        TimeAttack.Frame();
    ASSERT_EQ(TimeAttack.subState, 2u);
    EXPECT_EQ(ScreenCapture.state, 1);
    GameInput.pressed = BTN_ESCAPE;
    TimeAttack.Frame();
    GameInput.pressed = 0;
    EXPECT_EQ(ScreenCapture.state, 0);
    EXPECT_EQ(TimeAttack.state, TA_SETUP);
    EXPECT_EQ(SurvivalRecord.entries[kSlot8].playCount, 0);
    // A right click is the same key.
    ASSERT_TRUE(RunTo(TimeAttack, TA_INTRO, 5));
    AdvMouse.buttons = 0x8;
    TimeAttack.Frame();
    AdvMouse.buttons = 0;
    EXPECT_EQ(TimeAttack.state, TA_SETUP);
    // After the retries the finish gives back the setting from before the
    // first set-up, not the forced one.
    ASSERT_NO_FATAL_FAILURE(RunToFight());
    LeaveSteps(0);
    ASSERT_TRUE(RunToEnd(TimeAttack, 500));
    EXPECT_EQ(Config.difficulty, 2);
    EXPECT_EQ(SurvivalRecord.entries[kSlot8].playCount, 1);
}

// The player's fall: the clock stops, the defeat ends at frame 200 at the
// latest and then fades to black; the finish stores and counts as the
// time up does.
TEST_F(TimeAttackTest, DefeatEndsWithin200Frames) {
    OpenTimeAttack(8, -1, -1);
    ASSERT_NO_FATAL_FAILURE(RunToFight());
    FellPlayer(false);
    TimeAttack.Frame();
    ASSERT_EQ(TimeAttack.state, TA_DEFEAT);
    EXPECT_EQ(TimeAttack.running, 0u);
    int32_t n = 0;
    while (TimeAttack.subState == 0 && n < 400) {
        TimeAttack.Frame();
        ++n;
        if (n == 30) {
            EXPECT_EQ(Alive(TimeAttack.defeatBanner), TA_DEFEAT_PIECES);
        }
    }
    EXPECT_LE(n, 201);
    EXPECT_GE(n, 199);
    EXPECT_EQ(ScreenCapture.state, 1);
    ASSERT_TRUE(RunToEnd(TimeAttack, 300));
    EXPECT_EQ(ScreenCapture.state, 0);
    EXPECT_EQ(TimeAttack.cleared, 0u);
    EXPECT_EQ(TraceCount("trial end cleared 0 life 0"), 1u);
    EXPECT_EQ(SurvivalRecord.entries[kSlot8].playCount, 1);
}

}  // namespace
