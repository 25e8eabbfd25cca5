// One whole battle frame on the sample's duel map: the logic pass (events,
// every battle object with its input, motion, collision and hits, effect
// streams, tasks, screen controllers, camera, sprite animation, game speed)
// and the scene drawn into the back buffer, with the player, a computer
// opponent and the player's bullets in flight, each with an attack and a
// collision element (their count is the benchmark's argument: 0, 100, 300
// and 1,000). Beside it the present's upload: one 640 x 480 16-bit frame
// copied with memcpy.
//
// Each count plays the same round from its start. The bullets fly off in
// every direction from around the player; those that hit or leave are
// replaced before the next frame, outside the timing, so that every timed
// frame has the count in flight.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstring>
#include <vector>

#include "adv/archives.h"
#include "battle/battle.h"
#include "battle/camera.h"
#include "battle/frames.h"
#include "battle/map.h"
#include "battle/meka.h"
#include "battle/object.h"
#include "battle/phases.h"
#include "battle/scriptstate.h"
#include "battle/world.h"
#include "engine/mapstate.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/sprobj.h"
#include "engine/task.h"
#include "platform/gfx/ddraw.h"
#include "platform/gfx/fixmath.h"
#include "platform/host/host.h"
#include "platform/io/gamestate.h"
#include "platform/io/path.h"
#include "platform/io/random.h"
#include "tests/bench/bench_sample.h"
#include "tests/support/sample_battle.h"

namespace {

using sample_battle::kBulletSet;

struct BattleSetUp {
    bool ok = false;
    int32_t launched = 0;

    BattleSetUp() { ok = Bench_SampleBattle() && Restart(); }

    // The round from its start: every battle object gone, the two actors
    // made again, the same seed, so that each bullet count is measured on
    // the same fight.
    bool Restart() {
        TASK_DeleteBattle();
        for (int32_t slot : {0, 1}) {
            if (Task* t = Meka_SlotTask(slot))
                TASK_Delete(t);
        }
        Sys_Srand(5);
        launched = 0;
        MAP_JumpTo(320, 240);
        return sample_battle::StartRound(0, 240, 480);
    }

    int32_t Bullets() const {
        int32_t n = 0;
        for (int32_t i = TaskActiveHead; i >= 0 && i < TASK_COUNT; i = TASK_DATA[i]->next)
            n += TASK_DATA[i]->category == TASK_TAMA;
        return n;
    }

    // Both actors' life is filled again, so that the fight goes on however
    // long the benchmark runs. New bullets around the player's chest, each
    // at the next angle of a 37-degree walk at three pixels a step, up to
    // count in flight.
    void TopUp(int32_t count) {
        for (int32_t slot : {0, 1}) {
            if (BattleObject* o = Bat_Obj(Meka_SlotTask(slot)))
                o->life[0].life = o->life[0].max;
        }
        Task* player = Meka_SlotTask(0);
        if (!player || !player->position)
            return;
        for (int32_t n = Bullets(); n < count; n++) {
            const int32_t angle = (launched++ * 37) % 360;
            Task* b = Bat_ObjCreateAt(TASK_TAMA, player, kBulletSet, 0,
                                      player->position->now.x + 24, player->position->now.y - 28);
            if (!b)
                break;
            Motion_SetLaunchVector(b, angle);
            Motion_SetLaunchSpeed(b, 768);
        }
    }
};

BattleSetUp& Set() {
    static BattleSetUp s;
    return s;
}

void BM_BattleFrame(benchmark::State& state) {
    BattleSetUp& s = Set();
    if (!s.ok) {
        state.SkipWithError("the sample's battle could not be set up");
        return;
    }
    // The present itself is timed apart (BM_PresentCopy).
    const int32_t count = int32_t(state.range(0));
    if (!s.Restart()) {
        state.SkipWithError("the sample's actors could not be made again");
        return;
    }
    SkipDraw = 1;
    s.TopUp(count);
    int64_t inFlight = 0;
    for (auto _ : state) {
        App_RunBattleFrame();
        Scene_Render();
        benchmark::ClobberMemory();
        state.PauseTiming();
        inFlight += s.Bullets();
        s.TopUp(count);
        state.ResumeTiming();
    }
    SkipDraw = 0;
    state.counters["bullets"] =
        benchmark::Counter(double(inFlight) / double(state.iterations() ? state.iterations() : 1));
}

void BM_PresentCopy(benchmark::State& state) {
    std::vector<uint16_t> from(640 * 480, 0x1234), to(640 * 480);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint16_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(from.size() * sizeof(uint16_t)));
}

BENCHMARK(BM_BattleFrame)->ArgName("bullets")->Arg(0)->Arg(100)->Arg(300)->Arg(1000);
BENCHMARK(BM_PresentCopy);

}  // namespace
