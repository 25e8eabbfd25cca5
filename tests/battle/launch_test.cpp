// Launchers: the angle sweep of a channel, the limits of its child list and
// of its entries, and the shot queries of a child whose launcher has moved
// on to a move with fewer channels.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "battle/launch.h"
#include "battle/motion.h"
#include "battle/phases.h"
#include "engine/procdata.h"
#include "tests/battle/battle_fixture.h"

namespace {

using battle_test::Block;

constexpr int32_t kLauncherSet = 4;
constexpr int32_t kShotSet = 5;

class Launchers : public battle_test::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        Sys_Srand(99);
        shotMove_ = AddMove(kShotSet, {Block(0)});
    }

    // An entry launching the shot move of kShotSet; its defaults otherwise.
    static LaunchEntry Entry() {
        LaunchEntry e;
        LaunchEntry_Init(&e);
        e.set = kShotSet;
        e.move = 0;
        return e;
    }

    // A move of the launcher set whose block shows one long SPRITE step
    // with the given launch bytes and holds the entries.
    int32_t LauncherMove(const std::vector<LaunchEntry>& entries, int8_t byte = 2) {
        const int32_t move = AddMove(kLauncherSet, {Block(0)}, 1);
        WazaRecord& w = DbRoot.bodies[kLauncherSet].moves[move];
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(LaunchEntry_Add(&w.launches, &w.launchCount, int32_t(i)), 1);
            w.launches[i] = entries[i];
        }
        ProcessList& list = w.blocks[0].procs[PROC_CH_SPRITE];
        EXPECT_EQ(ProcList_Add(&list.steps, &list.count, 0), 1);
        EXPECT_EQ(Proc_InitStep(&list.steps[0], PROC_SPRITE, 0), 1);
        ProcSprite* s = Proc_Sprite(&list.steps[0]);
        s->showSteps = 30000;
        for (int8_t& b : s->launch)
            b = byte;
        return move;
    }

    Task* Launcher(const std::vector<LaunchEntry>& entries) {
        return Placed(TASK_EFFECT, kLauncherSet, LauncherMove(entries));
    }

    static LaunchChannel* Chan(Task* t, int32_t n) {
        BattleObject* o = t->battle;
        return o && n < o->launchCount ? &o->launches[n] : nullptr;
    }

    int32_t shotMove_ = 0;
};

// A sweep stepped per round: an end reached exactly is used twice (the
// approach reports arrival one call later), one passed over is used once.
TEST_F(Launchers, PingPongSweepUsesAnExactEndTwice) {
    struct Case {
        int32_t step;
        std::vector<int32_t> rounds;
    };
    const Case cases[] = {
        {30, {0, 30, 60, 90, 90, 60, 30, 0, 0, 30, 60}},
        {40, {0, 40, 80, 90, 50, 10, 0, 40, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        LaunchEntry e = Entry();
        e.pattern.total = 100;
        e.angles.angleStart = 0;
        e.angles.angleFinal = 90;
        e.angles.angleStep = c.step;
        e.flags = LAUNCH_PING_PONG;
        Task* t = Launcher({e});
        ASSERT_NE(t, nullptr);
        LaunchChannel* ch = Chan(t, 0);
        ASSERT_NE(ch, nullptr);
        ASSERT_NE(ch->entry, nullptr);
        std::vector<int32_t> seen;
        for (size_t k = 0; k < c.rounds.size(); ++k) {
            seen.push_back(ch->angle);
            const int32_t before = ch->fired;
            Launch_Tick(t, 0);
            EXPECT_EQ(ch->fired, before + 1);
        }
        EXPECT_EQ(seen, c.rounds);
        TASK_Delete(t);
    }
}

// The default entry launches one shot at the first animation step after
// its SPRITE step starts the channel, and none after that.
TEST_F(Launchers, DefaultsLaunchOneShotAtTheFirstStep) {
    Task* t = Launcher({Entry()});
    ASSERT_NE(t, nullptr);
    for (int frame = 0; frame < 5; ++frame)
        Bat_UpdateObjects();
    EXPECT_EQ(TaskCounts[TASK_TAMA], 1);
    EXPECT_EQ(Chan(t, 0)->fired, 1);
}

// Bullets keep firing past the child list's 100 positions, which keep the
// first 100 rounds; a laser keeps at most 100 branches whatever its total.
TEST_F(Launchers, ChildListLimits) {
    struct Case {
        uint8_t mode;
        int16_t count;
        int ticks;
        int32_t fired;
        int32_t shots;
    };
    const Case cases[] = {
        {LAUNCH_BULLET, 1, 150, 150, 150},
        {LAUNCH_LASER, 1, 150, 100, 100},
        {LAUNCH_LASER, 300, 3, 100, 100},
        {2, 1, 5, 5, 5},  // fires like a bullet
        {3, 1, 5, 0, 0},  // fires nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        LaunchEntry e = Entry();
        e.pattern.mode = c.mode;
        e.pattern.total = 150;
        e.pattern.countStart = e.pattern.countFinal = c.count;
        Task* t = Launcher({e});
        ASSERT_NE(t, nullptr);
        for (int k = 0; k < c.ticks; ++k)
            Launch_Tick(t, 0);
        const LaunchChannel* ch = Chan(t, 0);
        EXPECT_EQ(ch->fired, c.fired);
        EXPECT_EQ(TaskCounts[TASK_TAMA], c.shots);
        if (c.shots >= 100) {
            // Position n holds the shot of order n; the newest recorded shot
            // is the last position's.
            Task* last = TASK_Resolve(ch->children[99]);
            ASSERT_NE(last, nullptr);
            EXPECT_EQ(last->battle->launchOrder, 99);
            EXPECT_EQ(last->battle->launchChannel, 0);
            EXPECT_EQ(Launch_LastShot(last), c.fired == 100 ? last : nullptr);
            EXPECT_EQ(Launch_NextShot(last), nullptr);
            Task* before = Launch_PrevShot(last);
            ASSERT_NE(before, nullptr);
            EXPECT_EQ(before->battle->launchOrder, 98);
        }
        TASK_DeleteBattle();
        TASK_Delete(t);
    }
}

// Spread s adds one of -s to s to the angle of each shot; a per-shot angle
// steps at every shot and the round's step leaves it alone.
TEST_F(Launchers, SpreadAndPerShotAngle) {
    LaunchEntry e = Entry();
    e.pattern.total = 1000;
    e.angles.angleStart = 100;
    e.angles.angleFinal = 100;
    e.angles.spreadStart = e.angles.spreadFinal = 10;
    Task* t = Launcher({e});
    ASSERT_NE(t, nullptr);
    int32_t low = 1000, high = -1000;
    for (int k = 0; k < 500; ++k) {
        const int32_t a = Launch_RandAngle(t, 0);
        low = std::min(low, a);
        high = std::max(high, a);
    }
    EXPECT_EQ(low, 90);
    EXPECT_EQ(high, 110);

    LaunchEntry perShot = Entry();
    perShot.pattern.total = 10;
    perShot.pattern.countStart = perShot.pattern.countFinal = 3;
    perShot.angles.angleFinal = 300;
    perShot.angles.angleStep = 10;
    perShot.flags = LAUNCH_ANGLE_PER_SHOT;
    Task* p = Launcher({perShot});
    ASSERT_NE(p, nullptr);
    Launch_Tick(p, 0);
    EXPECT_EQ(Chan(p, 0)->angle, 30);  // three shots, no step for the round
    Launch_Tick(p, 0);
    EXPECT_EQ(Chan(p, 0)->angle, 60);
}

// Bullets append to the launcher's chain 0, laser branches to chain 1: the
// launcher keeps the first and the last, each shot its previous one (the
// launcher for the first) and the next one.
TEST_F(Launchers, ShotsJoinTheirChain) {
    for (uint8_t mode : {LAUNCH_BULLET, LAUNCH_LASER}) {
        SCOPED_TRACE(int(mode));
        LaunchEntry e = Entry();
        e.pattern.mode = mode;
        e.pattern.total = 3;
        Task* t = Launcher({e});
        ASSERT_NE(t, nullptr);
        for (int k = 0; k < 3; ++k)
            Launch_Tick(t, 0);
        const LaunchChannel* ch = Chan(t, 0);
        Task* shots[3];
        for (int k = 0; k < 3; ++k) {
            shots[k] = TASK_Resolve(ch->children[k]);
            ASSERT_NE(shots[k], nullptr);
        }
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(shots[k]->battle->launchOrder, k);
            EXPECT_EQ(shots[k]->battle->chainKind, mode);
            EXPECT_EQ(TASK_Resolve(shots[k]->battle->parent), t);
            EXPECT_EQ(Launch_PrevShot(shots[k]), k == 0 ? t : shots[k - 1]);
            EXPECT_EQ(Launch_NextShot(shots[k]), k == 2 ? nullptr : shots[k + 1]);
            EXPECT_EQ(Launch_LastShot(shots[k]), shots[2]);
        }
        const int32_t base = mode == LAUNCH_BULLET ? 0 : 4;
        const BattleObject* l = t->battle;
        EXPECT_EQ(TASK_Resolve(l->chains[base + 2]), shots[0]);
        EXPECT_EQ(TASK_Resolve(l->chains[base + 3]), shots[2]);
        const int32_t other = 4 - base;
        EXPECT_EQ(TASK_Resolve(l->chains[other + 2]), nullptr);
        EXPECT_EQ(TASK_Resolve(l->chains[other + 3]), nullptr);
        for (int k = 0; k < 3; ++k) {
            const BattleObject* o = shots[k]->battle;
            // Chain 0's previous shot is set in every mode.
            EXPECT_EQ(TASK_Resolve(o->chains[0]),
                      k == 0 || mode != LAUNCH_BULLET ? t : shots[k - 1]);
            EXPECT_EQ(TASK_Resolve(o->chains[base + 1]), k == 2 ? nullptr : shots[k + 1]);
        }
        TASK_DeleteBattle();
        TASK_Delete(t);
    }
}

// A companion actor needs an actor slot on its launcher's side: without
// one the new task is deleted, and the round counts all the same.
TEST_F(Launchers, CompanionWithoutASlotLaunchesNothing) {
    MakeActorSet(6);
    LaunchEntry e = Entry();
    e.set = 6;
    e.pattern.total = 2;
    Task* t = Launcher({e});  // an effect: no actor slot of its own
    ASSERT_NE(t, nullptr);
    Launch_Tick(t, 0);
    EXPECT_EQ(Chan(t, 0)->fired, 1);
    EXPECT_EQ(TaskCounts[TASK_MEKA], 0);
    EXPECT_EQ(TASK_Resolve(Chan(t, 0)->children[0]), nullptr);
}

// A SPRITE step holds 16 launch bytes: entry 17 never starts.
TEST_F(Launchers, EntriesPastTheSixteenthNeverStart) {
    Task* t = Launcher(std::vector<LaunchEntry>(17, Entry()));
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->battle->launchCount, 17);
    for (int frame = 0; frame < 3; ++frame)
        Bat_UpdateObjects();
    EXPECT_NE(Chan(t, 15)->entry, nullptr);
    EXPECT_EQ(Chan(t, 16)->entry, nullptr);
    EXPECT_EQ(Chan(t, 16)->fired, 0);
    EXPECT_EQ(TaskCounts[TASK_TAMA], 16);
}

// A child's channel index names a channel of its launcher's current move:
// once the launcher plays a move with fewer entries the index names none.
TEST_F(Launchers, ChildChannelIndexIsChecked) {
    std::vector<LaunchEntry> two(2, Entry());
    two[1].pattern.mode = LAUNCH_LASER;
    two[1].wiggleStart = two[1].wiggleFinal = 20;
    Task* t = Launcher(two);
    ASSERT_NE(t, nullptr);
    Launch_Tick(t, 1);
    Task* branch = TASK_Resolve(Chan(t, 1)->children[0]);
    ASSERT_NE(branch, nullptr);
    EXPECT_EQ(branch->battle->launchChannel, 1);
    EXPECT_EQ(Launch_ParentChannel(branch), Chan(t, 1));
    const int32_t oneEntry = LauncherMove({Entry()}, 0);
    ASSERT_EQ(Bat_ObjStartMove(t, nullptr, kLauncherSet, oneEntry, 0, 0), 1);
    ASSERT_EQ(t->battle->launchCount, 1);
    EXPECT_EQ(Launch_ParentChannel(branch), nullptr);
    EXPECT_EQ(Launch_LastShot(branch), nullptr);
    EXPECT_EQ(Launch_NextShot(branch), nullptr);
    EXPECT_EQ(Launch_ShotAngle(branch), 0);
    // Order 0 is the launcher's own next shot.
    EXPECT_EQ(Launch_PrevShot(branch), t);
    // A move without entries has no channels.
    const int32_t none = LauncherMove({}, 0);
    ASSERT_EQ(Bat_ObjStartMove(t, nullptr, kLauncherSet, none, 0, 0), 1);
    EXPECT_EQ(t->battle->launches, nullptr);
    EXPECT_EQ(Launch_ParentChannel(branch), nullptr);
}

// Ground-only and air-only together never fire; the countdown keeps
// running below 0.
TEST_F(Launchers, BothGatesNeverFire) {
    LaunchEntry e = Entry();
    e.flags = LAUNCH_GROUND_ONLY | LAUNCH_AIR_ONLY;
    Task* t = Launcher({e});
    ASSERT_NE(t, nullptr);
    for (int k = 0; k < 4; ++k)
        Launch_Tick(t, 0);
    EXPECT_EQ(Chan(t, 0)->fired, 0);
    EXPECT_EQ(Chan(t, 0)->countdown, -4);
    EXPECT_EQ(TaskCounts[TASK_TAMA], 0);
}

// The laser wiggle: the amplitude falls by its decrease to its final value
// and stays there.
TEST_F(Launchers, WiggleAmplitudeFallsToItsFinal) {
    LaunchEntry e = Entry();
    e.pattern.mode = LAUNCH_LASER;
    e.wiggleStart = 20;
    e.wiggleDecrease = 2;
    e.wiggleFinal = 4;
    Task* t = Launcher({e});
    ASSERT_NE(t, nullptr);
    LaunchChannel* ch = Chan(t, 0);
    const int32_t phase = ch->wigglePhase;
    std::vector<int32_t> amps;
    for (int k = 0; k < 10; ++k) {
        Launch_RotateAll(t);
        amps.push_back(ch->wiggleAmp);
    }
    EXPECT_EQ(amps, (std::vector<int32_t>{18, 16, 14, 12, 10, 8, 6, 4, 4, 4}));
    EXPECT_EQ(ch->wigglePhase, phase + 10);
}

// A shot whose start point lies outside the view is deleted at once; the
// left edge moves with the quake offset.
TEST_F(Launchers, InViewOnlyUsesTheQuakeOffset) {
    BattleMap.originX = 200;
    BattleMap.originY = 0;
    BattleMap.zoomW = 640;
    BattleMap.zoomH = 480;
    // The start point: the new shot itself (not placed yet, at the origin)
    // moved by the offsets.
    LaunchEntry e = Entry();
    e.flags = LAUNCH_IN_VIEW;
    e.pattern.total = 10;
    e.start.kind = 0;
    e.start.dx = 190;
    e.start.dy = 400;
    Task* t = Launcher({e});
    ASSERT_NE(t, nullptr);
    Launch_Tick(t, 0);
    EXPECT_EQ(TaskCounts[TASK_TAMA], 0);
    EXPECT_EQ(Chan(t, 0)->fired, 1);
    BattleMap.quakeOffX = 10;
    Launch_Tick(t, 0);
    EXPECT_EQ(TaskCounts[TASK_TAMA], 1);
}

}  // namespace

namespace {

// A launched shot starts with the entry's movement angle and initial speed
// on its vector channel and the entry's facing, so that it flies off at
// once.
TEST_F(Launchers, AShotStartsWithTheEntrysAngleSpeedAndFacing) {
    LaunchEntry e = Entry();
    e.moveDir.flags = 0;
    e.moveDir.source = 0;
    e.moveDir.offset = 30;
    e.faceDir.flags = 0;
    e.faceDir.source = 0;
    e.faceDir.offset = 45;
    e.speedMin = e.speedMax = 1536;
    Task* t = Launcher({e});
    ASSERT_NE(t, nullptr);
    Launch_Tick(t, 0);
    Task* shot = nullptr;
    for (int32_t i = TaskActiveHead; i >= 0; i = TASK_DATA[i]->next)
        if (TASK_DATA[i]->category == TASK_TAMA)
            shot = TASK_DATA[i];
    ASSERT_NE(shot, nullptr);
    const MotionState& m = shot->battle->mot;
    EXPECT_EQ(m.ch[CH_VECTOR].angle.current, 30 * 256);
    EXPECT_EQ(m.ch[CH_VECTOR].angle.wanted, 30);
    EXPECT_EQ(m.ch[CH_VECTOR].angle.target, 30 * 256);
    EXPECT_EQ(m.ch[CH_VECTOR].speed.current, 1536);
    EXPECT_EQ(m.ch[CH_VECTOR].speed.target, 1536);
    EXPECT_EQ(m.facing.current, 45 * 256);
    EXPECT_EQ(m.facing.wanted, 45);
}

}  // namespace

namespace {

// A linked shot starts its link state at the entry's point: the link is
// the entry's LinkPoint, the offsets (mirrored by the launcher's facing)
// are kept with it, and the shot stands at the point plus the offsets.
// (The shot's block keeps the link it was launched with.)
TEST_F(Launchers, ALinkedShotHoldsItsLinkPoint) {
    DbRoot.bodies[kShotSet].moves[shotMove_].blocks[0].link = WAZA_KEEP;
    struct Case {
        const char* what;
        uint8_t mirror;
        int32_t facing;  // the launcher's, degrees
        int32_t dx;      // applied
    };
    const Case cases[] = {
        {"plain offset", 0, 180, 10},
        {"mirrored, facing right", 1, 0, 10},
        {"mirrored, facing left", 1, 180, -10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LaunchEntry e = Entry();
        e.flags = LAUNCH_LINKED;
        e.start.mirror = c.mirror;
        e.start.dx = 10;
        e.start.dy = -5;
        Task* t = Launcher({e});
        ASSERT_NE(t, nullptr);
        t->battle->mot.facing.current = c.facing * 256;
        Launch_Tick(t, 0);
        Task* shot = TASK_Resolve(Chan(t, 0)->children[0]);
        ASSERT_NE(shot, nullptr);
        const TargetPoint& link = shot->battle->mot.link;
        EXPECT_EQ(link.link,
                  &DbRoot.bodies[kLauncherSet].moves[t->battle->moveNo].launches[0].start);
        EXPECT_EQ(TASK_Resolve(link.object), t);
        EXPECT_EQ(link.dx, c.dx);
        EXPECT_EQ(link.dy, -5);
        EXPECT_EQ(shot->position->now.x, t->position->now.x + c.dx);
        EXPECT_EQ(shot->position->now.y, t->position->now.y - 5);
        EXPECT_EQ(Link_HasPoint(shot), 1);
        TASK_DeleteBattle();
        TASK_Delete(t);
    }
    // A point whose object is missing (the launcher has no option 1): the
    // link is kept but names nothing, and a mirrored offset stays 0.
    LaunchEntry e = Entry();
    e.flags = LAUNCH_LINKED;
    e.start.kind = 3;
    e.start.mirror = 1;
    e.start.dx = 10;
    Task* t = Launcher({e});
    ASSERT_NE(t, nullptr);
    Launch_Tick(t, 0);
    Task* shot = TASK_Resolve(Chan(t, 0)->children[0]);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(TASK_Resolve(shot->battle->mot.link.object), nullptr);
    EXPECT_EQ(shot->battle->mot.link.dx, 0);
    EXPECT_EQ(Link_HasPoint(shot), 1);
    EXPECT_EQ(Link_GetParent(shot), nullptr);
}

// Deleting a linked shot takes it out of its channel's child list (the
// later ones move down and take their new order); an unlinked one keeps
// its position.
TEST_F(Launchers, DeletedLinkedShotLeavesTheChildList) {
    DbRoot.bodies[kShotSet].moves[shotMove_].blocks[0].link = WAZA_KEEP;
    for (bool linked : {true, false}) {
        SCOPED_TRACE(linked ? "linked" : "unlinked");
        LaunchEntry e = Entry();
        e.flags = linked ? uint32_t(LAUNCH_LINKED) : 0u;
        e.pattern.total = 3;
        Task* t = Launcher({e});
        ASSERT_NE(t, nullptr);
        for (int k = 0; k < 3; ++k)
            Launch_Tick(t, 0);
        LaunchChannel* ch = Chan(t, 0);
        Task* shots[3];
        for (int k = 0; k < 3; ++k) {
            shots[k] = TASK_Resolve(ch->children[k]);
            ASSERT_NE(shots[k], nullptr);
        }
        TASK_Delete(shots[0]);
        if (linked) {
            EXPECT_EQ(TASK_Resolve(ch->children[0]), shots[1]);
            EXPECT_EQ(TASK_Resolve(ch->children[1]), shots[2]);
            EXPECT_EQ(shots[1]->battle->launchOrder, 0);
            EXPECT_EQ(shots[2]->battle->launchOrder, 1);
        } else {
            EXPECT_EQ(TASK_Resolve(ch->children[0]), nullptr);
            EXPECT_EQ(TASK_Resolve(ch->children[1]), shots[1]);
            EXPECT_EQ(shots[1]->battle->launchOrder, 1);
        }
        TASK_DeleteBattle();
        TASK_Delete(t);
    }
}

}  // namespace
