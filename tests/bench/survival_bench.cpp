// One survival fight frame on the sample's duel map, timed as the battle
// frame is (BM_BattleFrame): the mode's fight state and the battle frame
// it runs, and the scene drawn into the back buffer. The player and two
// partners (the sample's hero, move set 4) fight 28 computer-driven enemies
// of a wave (the sample's enemy, move set 5), all alive in every timed
// frame: life is filled again outside the timing, and a fallen enemy is
// made again.
//
// The mode is started as script command 115 starts it and played through
// its set-up and round start (the round's map is the duel's), then the
// wave's enemies stand in.
#include <benchmark/benchmark.h>

#include "battle/frames.h"
#include "battle/meka.h"
#include "battle/object.h"
#include "battle/scenario.h"
#include "battle/spawner.h"
#include "engine/capture.h"
#include "engine/scene.h"
#include "modes/modes.h"
#include "modes/record.h"
#include "modes/survivalwaves.h"
#include "platform/io/gamestate.h"
#include "tests/bench/bench_sample.h"

namespace {

constexpr int32_t kEnemies = 28;
constexpr int32_t kFirstEnemySlot = 3;

// The wave's enemies: every one of the 28 slots holds a live enemy.
bool FillWave() {
    for (int32_t k = 0; k < kEnemies; ++k) {
        const int32_t slot = kFirstEnemySlot + k;
        if (Meka_SlotTask(slot))
            continue;
        const int32_t x = 200 + (k * 53) % 700;
        if (!MEKA_Set(2, slot, sample_battle::kEnemySet, 2, 1, x, 400, 180, 256, -998, -1, 0, 0))
            return false;
    }
    return true;
}

void FillLife() {
    for (int32_t slot = 0; slot < kFirstEnemySlot + kEnemies; ++slot) {
        if (BattleObject* o = Bat_Obj(Meka_SlotTask(slot))) {
            o->life[0].life = o->life[0].max;
            o->state &= ~uint32_t(OBJ_DEFEATED);
        }
    }
}

// The mode from its start to its fight on the duel map, with the wave in
// place. False when the sample does not load or the fight is not reached.
bool StartSurvival() {
    if (!Bench_SampleBattle())
        return false;
    Survival_FillTables();
    Record_SetDefaults(&SurvivalRecord);
    Survival.ResetForTest();
    // Slot 0 of the character id table holds the hero's id 4.
    Survival.Start(0, 0, 0, 0);
    for (int32_t i = 0; i < 200 && Survival.state != SURV_FIGHT; ++i)
        Survival.Frame();
    if (Survival.state != SURV_FIGHT)
        return false;
    // The round's own wave names aggregates that the sample lacks.
    sECNT_Clear();
    Meka_Remove(-2);
    return FillWave();
}

// Back to the duel as BM_BattleFrame finds it.
void EndSurvival() {
    Survival.ResetForTest();
    ScreenCapture.Release();
    Bat_End();
    sample_battle::Release();
    App_SetGameMode(GM_ADVENTURE);
}

void BM_SurvivalFrame(benchmark::State& state) {
    if (!StartSurvival()) {
        state.SkipWithError("the survival fight could not be set up on the sample");
        EndSurvival();
        return;
    }
    SkipDraw = 1;
    int64_t alive = 0;
    for (auto _ : state) {
        Survival.Frame();
        Scene_Render();
        benchmark::ClobberMemory();
        state.PauseTiming();
        alive += BattleWorld.sideCount[2];
        FillLife();
        FillWave();
        state.ResumeTiming();
    }
    SkipDraw = 0;
    state.counters["enemies"] =
        benchmark::Counter(double(alive) / double(state.iterations() ? state.iterations() : 1));
    if (Survival.state != SURV_FIGHT)
        state.SkipWithError("the fight ended during the run");
    EndSurvival();
}

BENCHMARK(BM_SurvivalFrame);

}  // namespace
