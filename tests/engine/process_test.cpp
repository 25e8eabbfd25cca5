// The animation-process interpreter: how WAIT, LOOP and JUMP move a channel
// through its list (one table), the JUMP's draws, the bound on the starts
// of one call, kinds without handlers, the loop counters, block entry and
// the neutral answers without a battle engine behind the hooks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/engine/process_fixture.h"

namespace {

using proc_test::Draws;
using proc_test::Find;
using proc_test::List;
using proc_test::ProcessTest;

constexpr int32_t F = -1;  // the channel has finished

// One row of the flow table. A row's build function fills an empty List, the channel is started at
// step 0, and the position is then read once before the first tick and once after each tick.
struct FlowCase {
    const char* name;
    std::function<void(List&)> build;
    // Number of Proc_TickAll calls. The expected list must hold exactly one entry more than this,
    // since its first entry is the position right after the start; a row with any other length
    // fails the vector comparison.
    int32_t ticks;
    // The current step after the start and after each tick (F: finished).
    std::vector<int32_t> expected;
};

class ProcessFlow : public ProcessTest {};

// LOOP and JUMP do not show up as a current step in these rows: they start their target within the
// same call, so a reading lands on the step that finally stays. A LOOP count is the total number
// of runs: with P Q LOOP 3 the channel goes back twice and falls through on the third arrival,
// giving 0 1 0 1 0 1 3. With two loops of 2 onto step 0, the reset of the first counter makes the
// WAIT run 2 x 2 = 4 times before step 3.
TEST_F(ProcessFlow, WaitLoopAndJumpMoveTheChannelThroughItsList) {
    // P, Q and R are one-step WAITs, so that every tick moves on by one.
    const std::vector<FlowCase> cases = {
        {"wait 3 then wait 2 finish after five steps",
         [](List& l) { l.Wait(3).Wait(2); },
         5,
         {0, 0, 0, 1, 1, F}},
        {"a wait of 0 or less lasts one step", [](List& l) { l.Wait(0).Wait(-4); }, 2, {0, 1, F}},
        {"P Q LOOP 3 R runs P and Q three times, then R",
         [](List& l) { l.Wait(1).Wait(1).Loop(3, 0).Wait(1); },
         7,
         {0, 1, 0, 1, 0, 1, 3, F}},
        {"two loops keep separate counters",
         [](List& l) { l.Wait(1).Loop(2, 0).Wait(1).Loop(3, 2).Wait(1); },
         6,
         {0, 0, 2, 2, 2, 4, F}},
        {"a count of 1 never repeats", [](List& l) { l.Wait(1).Loop(1, 0).Wait(1); }, 2, {0, 2, F}},
        {"a count of 0 never repeats", [](List& l) { l.Wait(1).Loop(0, 0).Wait(1); }, 2, {0, 2, F}},
        {"a count of -1 repeats for as long as the block runs",
         [](List& l) { l.Wait(1).Loop(-1, 0).Wait(1); },
         6,
         {0, 0, 0, 0, 0, 0, 0}},
        {"the counter is reset when the loop falls through",
         [](List& l) { l.Wait(1).Loop(2, 0).Loop(2, 0).Wait(1); },
         5,
         {0, 0, 0, 0, 3, F}},
        {"a loop target past the end finishes", [](List& l) { l.Wait(1).Loop(3, 9); }, 1, {0, F}},
        {"a negative loop target finishes", [](List& l) { l.Wait(1).Loop(3, -1); }, 1, {0, F}},
        {"a loop onto itself only counts",
         [](List& l) { l.Wait(1).Loop(3, 1).Wait(1); },
         2,
         {0, 2, F}},
        {"jump 1 goes on with the next step",
         [](List& l) { l.Jump(1).Wait(1).Wait(1); },
         2,
         {1, 2, F}},
        {"jump 0 goes on with the next step", [](List& l) { l.Jump(0).Wait(1); }, 1, {1, F}},
        {"a negative jump goes on with the next step",
         [](List& l) { l.Jump(-5).Wait(1); },
         1,
         {1, F}},
        {"jump 2 always takes the next step",
         [](List& l) { l.Jump(2).Wait(1).Wait(1); },
         2,
         {1, 2, F}},
        {"a jump at the end finishes", [](List& l) { l.Wait(1).Jump(3); }, 1, {0, F}},
        {"a sound step goes on at once", [](List& l) { l.Wave(0, {}).Wait(1); }, 1, {1, F}},
        {"a counted loop of a sound step within the bound",
         [](List& l) { l.Wave(0, {}).Loop(2, 0).Wait(1); },
         1,
         {2, F}},
        {"an endless loop of a sound step finishes at the bound",
         [](List& l) { l.Wave(0, {}).Loop(-1, 0).Wait(1); },
         0,
         {F}},
        {"an endless loop onto itself finishes at the bound",
         [](List& l) { l.Loop(-1, 0); },
         0,
         {F}},
        {"a kind without handlers stays, its tick finishes",
         [](List& l) { l.Kind(42).Wait(1); },
         1,
         {0, F}},
        {"an empty list finishes at once", [](List&) {}, 0, {F}},
    };
    for (const FlowCase& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = MakeObject();
        // The list is built before the start because Run counts its LOOP steps for the counters,
        // and it must outlive the ticks, as the channel keeps a pointer to it and not a copy.
        List l;
        c.build(l);
        Run(t, 1, l);
        std::vector<int32_t> seen;
        // Finishing is read from the state and not from the current step, which is why F is
        // recorded apart from any step number.
        auto look = [&] {
            const ProcessChannel& ch = Ch(t, 1);
            seen.push_back(ch.state == PROC_FINISHED ? F : ch.current);
        };
        look();
        for (int32_t i = 0; i < c.ticks; ++i) {
            Proc_TickAll(t);
            look();
        }
        EXPECT_EQ(seen, c.expected);
        TASK_Delete(t);
    }
}

// The list is WAIT, an empty WAVE, a kind without handlers and another empty WAVE, at steps 0 to
// 3. The result of a start tells about the step asked for, while the channel's state tells whether
// it still runs, so a caller that needs to know about finishing must read the state.
TEST_F(ProcessFlow, StartResults) {
    Task* t = MakeObject();
    List l;
    l.Wait(2).Wave(0, {}).Kind(99).Wave(0, {});
    // A step that stays: -1; outside the list: -2 and finished.
    EXPECT_EQ(Run(t, 2, l, 0), PROC_STAY);
    EXPECT_EQ(Ch(t, 2).state, PROC_RUNNING);
    // Step 4 equals the list's count and is the first one outside it; -1 below is the same case at
    // the other end.
    EXPECT_EQ(Run(t, 2, l, 4), PROC_NEXT);
    EXPECT_EQ(Ch(t, 2).state, PROC_FINISHED);
    EXPECT_EQ(Run(t, 2, l, -1), PROC_NEXT);
    // A step that starts another gives -1, even when the chain then leaves
    // the list.
    EXPECT_EQ(Run(t, 2, l, 1), PROC_STAY);
    // The empty WAVE at 1 passes on at once and the kind without handlers at 2 holds the channel.
    EXPECT_EQ(Ch(t, 2).current, 2);
    // Step 3 is the last one, so passing on from it leaves the list: the call still answers
    // PROC_STAY although the channel has finished.
    EXPECT_EQ(Run(t, 2, l, 3), PROC_STAY);
    EXPECT_EQ(Ch(t, 2).state, PROC_FINISHED);
}

// The JUMP sits at step 4 with n = 3. The remainder 0 would be the JUMP itself and is drawn again,
// leaving 1 or 2, that is step 5 or 6. Step 7 is there to show that the jump stays below n.
TEST_F(ProcessFlow, AJumpOfThreeChoosesEitherFollowingStepEvenly) {
    Task* t = MakeObject();
    List l;
    l.Wait(1).Wait(1).Wait(1).Wait(1).Jump(3).Wait(1).Wait(1).Wait(1);
    Ch(t, 0).list = &l.list;

    // The reference: a draw of 0 draws again; the step is 4 + the draw.
    Sys_Srand(20261219);
    std::vector<int32_t> expected;
    for (int32_t i = 0; i < 10000; ++i) {
        int32_t r;
        do
            r = Sys_Rand() % 3;
        while (r == 0);
        expected.push_back(4 + r);
    }
    // The same seed again, so that the interpreter meets the sequence the reference loop has just
    // used. One draw more or less in Proc_Start would shift everything after it and break the
    // comparison with expected.
    Sys_Srand(20261219);
    std::vector<int32_t> got;
    int32_t five = 0, six = 0;
    for (int32_t i = 0; i < 10000; ++i) {
        ASSERT_EQ(Proc_Start(t, 0, 4), PROC_STAY);
        const int32_t at = Ch(t, 0).current;
        got.push_back(at);
        five += at == 5;
        six += at == 6;
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(five + six, 10000);  // never 4 or 7
    // An even choice gives about 5000 with a standard deviation of 50, so 4700 leaves six
    // deviations of room. With the fixed seed the outcome is the same in each run.
    EXPECT_GT(five, 4700);
    EXPECT_GT(six, 4700);
}

TEST_F(ProcessFlow, DrawsOfTheControlSteps) {
    Task* t = MakeObject();
    List jump1, jump2, loop, wait;
    jump1.Jump(1).Wait(1);
    jump2.Jump(2).Wait(1);
    loop.Wait(1).Loop(3, 0);
    wait.Wait(2);
    // A jump of 1 or less draws nothing; a jump of 2 draws until it gives 1.
    Sys_Srand(7);
    // Counts the draws of the reference up to and including the first odd one, which is how many a
    // JUMP of 2 should take from the same seed: even values give the remainder 0 and are thrown
    // away.
    int32_t untilOdd = 1;
    while (Sys_Rand() % 2 == 0)
        ++untilOdd;
    EXPECT_EQ(Draws(7, [&] { Run(t, 0, jump1); }), 0);
    EXPECT_EQ(Draws(7, [&] { Run(t, 0, jump2); }), untilOdd);
    // Started at step 1, so the LOOP itself runs and goes back to step 0; going back costs no
    // draw.
    EXPECT_EQ(Draws(7, [&] { Run(t, 0, loop, 1); }), 0);
    EXPECT_EQ(Draws(7, [&] { Run(t, 0, wait); }), 0);
}

// Counters are normally made at block entry, through Run or Proc_EnterBlock in these tests. Here
// the list is set by hand, so the first LOOP reached has to make them itself.
TEST_F(ProcessFlow, LoopCountersAreMadeWhenMissing) {
    Task* t = MakeObject();
    List l;
    l.Wait(1).Loop(2, 0).Wait(1);
    // The list without counters (no block entry): the loop still counts.
    Ch(t, 3).list = &l.list;
    EXPECT_EQ(Ch(t, 3).loop.counters, nullptr);
    Proc_Start(t, 3, 0);
    // The WAIT ends and the LOOP runs for the first time: it makes its counter, raises it to 1
    // and, as 1 is below the count of 2, returns to step 0.
    Proc_TickAll(t);
    EXPECT_EQ(Ch(t, 3).current, 0);
    ASSERT_NE(Ch(t, 3).loop.counters, nullptr);
    EXPECT_EQ(Ch(t, 3).loop.counterCount, 1);
    EXPECT_EQ(Ch(t, 3).loop.counters[0], 1);
    // The second arrival reaches the count of 2, so the channel goes on to step 2 and the counter
    // returns to 0, ready for another round.
    Proc_TickAll(t);
    EXPECT_EQ(Ch(t, 3).current, 2);
    EXPECT_EQ(Ch(t, 3).loop.counters[0], 0);

    // One counter per LOOP step, none for a list without one.
    List two, none;
    two.Loop(2, 0).Wait(1).Loop(2, 0);
    none.Wait(1);
    Ch(t, 3).list = &two.list;
    Ch(t, 4).list = &none.list;
    // Channel -1 stands for all channels. Channel 3 still had the single counter of the previous
    // list and now gets two, one for each LOOP of the new list.
    EXPECT_EQ(Proc_AllocLoopCounters(t, -1), 1);
    EXPECT_EQ(Ch(t, 3).loop.counterCount, 2);
    EXPECT_EQ(Ch(t, 4).loop.counters, nullptr);
    Proc_FreeLoopCounters(t, 3);
    EXPECT_EQ(Ch(t, 3).loop.counters, nullptr);
    EXPECT_EQ(Ch(t, 3).loop.counterCount, 0);
}

TEST_F(ProcessFlow, BlockEntryStartsEveryChannel) {
    Task* t = MakeObject();
    WazaBlock block = {};
    WazaBlock_Init(&block);
    List wait, loop;
    wait.Wait(2);
    loop.Wait(1).Loop(2, 0);
    // Copies the list header with its pointer to the steps, so the block and the List name the
    // same memory. The List's destructor frees it; the block must not be used for that as well.
    block.procs[1] = wait.list;
    block.procs[5] = loop.list;
    Proc_EnterBlock(t, &block);
    for (int32_t k = 0; k < PROC_LIST_COUNT; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(Ch(t, k).list, &block.procs[k]);
        // Channels with an empty list are still pointed at it, but finish at once, so a non-null
        // list does not mean that the channel runs.
        EXPECT_EQ(Ch(t, k).state, k == 1 || k == 5 ? PROC_RUNNING : PROC_FINISHED);
    }
    EXPECT_EQ(Ch(t, 5).loop.counterCount, 1);

    // Restoring a battle: each channel starts at the step it holds.
    Ch(t, 5).current = 1;
    // While this flag is set, Proc_StartAll begins at the step each channel holds and not at step
    // 0. Channel 5 was just put on its LOOP, step 1.
    ProcRestoring = 1;
    Proc_StartAll(t);
    ProcRestoring = 0;
    EXPECT_EQ(Ch(t, 5).current, 0);  // the LOOP ran: back to its target
    // This is the telling check: a start at step 0 would also leave the current step at 0, but the
    // counter would not have become 1.
    EXPECT_EQ(Ch(t, 5).loop.counters[0], 1);

    // Leaving the move forgets the lists and the counters.
    Proc_Abandon(t);
    for (int32_t k = 0; k < PROC_LIST_COUNT; ++k) {
        EXPECT_EQ(Ch(t, k).list, nullptr);
        EXPECT_EQ(Ch(t, k).state, PROC_FINISHED);
        EXPECT_EQ(Ch(t, k).loop.counters, nullptr);
    }
    Proc_TickAll(t);  // nothing to run
    // Clears the block's copies of pointers that the two Lists free when the test ends.
    block.procs[1] = ProcessList{};
    block.procs[5] = ProcessList{};
}

TEST_F(ProcessFlow, UpdateSkipsEmptyAndFinishedChannels) {
    Task* t = MakeObject();
    List zoom;
    auto* z = static_cast<ProcZoom*>(zoom.Add(PROC_ZOOM));
    z->from = 256;
    z->to = 512;
    z->steps = 2;
    Run(t, 1, zoom);
    // Forces the finished state while the list stays attached, so that the state alone has to hold
    // Proc_UpdateAll back.
    Ch(t, 1).state = PROC_FINISHED;
    const int32_t before = Ch(t, 1).zoom.targetX;
    Proc_UpdateAll(t);
    EXPECT_EQ(Ch(t, 1).zoom.targetX, before);
    Ch(t, 1).state = PROC_RUNNING;
    Proc_UpdateAll(t);
    // The first of two steps from 256 to 512 ends half way, at 384, kept in 1/256 units.
    EXPECT_EQ(Ch(t, 1).zoom.targetX, 384 * 256);
}

TEST_F(ProcessFlow, WithOnlyTheObjectsStateEveryKindRunsNeutrally) {
    Task* t = MakeObject(TASK_MEKA);
    ProcessHooks only;
    // Keeps the state hook and leaves the others empty, so that the handlers have to use their own
    // answers for parent, slot, speed, world and camera.
    only.state = ProcHooks.state;
    ProcHooks = only;
    WazaBlock block = {};
    WazaBlock_Init(&block);
    List lists[PROC_LIST_COUNT];
    for (int32_t k = 0; k < PROC_LIST_COUNT; ++k) {
        // Every kind in every channel, each followed by a wait.
        for (uint32_t kind = 0; kind < PROC_KIND_COUNT; ++kind)
            lists[k].Kind(kind).Wait(1);
        // Each kind is followed by a WAIT, so the step of a kind sits at twice its number. The
        // values set here switch on the parts of BG and FRAME that would ask the battle world.
        auto* bg = lists[k].At<ProcBg>(2 * PROC_BG);
        bg->aheadXFrom = 10;
        bg->zoomFrom = 500;
        bg->brightFrom = 10;
        bg->blur = 1;
        lists[k].At<ProcFrame>(2 * PROC_FRAME)->fromMode = PROC_FRAME_VALUE;
        block.procs[k] = lists[k].list;
    }
    // -999 marks that no look-ahead override is set; any write by the BG steps would replace it.
    BattleMap.aheadOverX = -999;
    Proc_EnterBlock(t, &block);
    Proc_UpdateAll(t);
    // Enough animation steps, of two frames each, for all channels to come to the end of their
    // lists.
    for (int32_t i = 0; i < 40; ++i)
        Step(t, 2);
    for (int32_t k = 0; k < PROC_LIST_COUNT; ++k)
        EXPECT_EQ(Ch(t, k).state, PROC_FINISHED) << k;
    EXPECT_EQ(BattleMap.aheadOverX, -999);  // no actor slot: no look-ahead
    Flash_Set(t, 3, 100);
    Flash_Update(t);
    Flash_Update(t);
    Flash_Update(t);
    EXPECT_EQ(Find(t)->state.flashMode, 0);
    Proc_Abandon(t);
    for (ProcessList& l : block.procs)
        l = ProcessList{};
}

TEST_F(ProcessFlow, WithoutABattleEngineNothingRuns) {
    Task* t = MakeObject();
    List l;
    l.Wait(1).Jump(3).Wait(1).Wait(1);
    ProcHooks = ProcessHooks();
    // Zero draws shows that none of these calls touches the generator when there is no object
    // state to work on.
    EXPECT_EQ(Draws(3,
                    [&] {
                        EXPECT_EQ(Proc_Start(t, 0, 0), PROC_NEXT);
                        Proc_StartAll(t);
                        Proc_EnterBlock(t, nullptr);
                        Proc_TickAll(t);
                        Proc_ApplyAll(t);
                        Proc_UpdateAll(t);
                        EXPECT_EQ(Proc_AllocLoopCounters(t, -1), 0);
                        Proc_FreeLoopCounters(t, -1);
                        Proc_Abandon(t);
                        EXPECT_EQ(Proc_GetSpriteFlag(t, 0), 0);
                        Proc_ClearLoopedSe(t);
                        Proc_StopLoopedSe(t);
                        Flash_Set(t, 4, 100);
                        Flash_Update(t);
                    }),
              0);
    EXPECT_EQ(Proc_Start(nullptr, 0, 0), PROC_NEXT);
    // A channel out of range.
    proc_test::InstallHooks();
    EXPECT_EQ(Proc_Start(t, 8, 0), PROC_NEXT);
    EXPECT_EQ(Proc_Start(t, -1, 0), PROC_NEXT);
    // These two calls have no result to check; the test is that they return without reaching for a
    // channel that does not exist.
    Proc_Tick(t, 9);
    Proc_Apply(t, -2);
}

}  // namespace
