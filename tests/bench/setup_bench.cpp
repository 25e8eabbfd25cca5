// The sample's scenario battle set-up (tests/support/sample_battle.h: the
// project database, the battle's start with its effect moves and sound
// effects, map 0 and two actors with their move sets, sprite files and
// pictures), read from the sample's Dat, Bmp and Se archives, against a
// reference that reads the same archive entries whole, one read each, and
// unpacks them. The release after each set-up is not timed.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/sprite.h"
#include "engine/task.h"
#include "platform/gfx/ddraw.h"
#include "platform/gfx/fixmath.h"
#include "platform/host/host.h"
#include "platform/host/mixer.h"
#include "platform/io/archives.h"
#include "platform/io/pacarchive.h"
#include "platform/io/random.h"
#include "platform/sound/soundbuffer.h"
#include "tests/bench/bench_display.h"
#include "tests/support/sample_battle.h"

namespace {

// The entries the set-up opens, in its order.
const char* const kEntries[] = {
    "Morvane.osy",  "Effect.wa2",   "Hero.spr", "Hero.bmp", "Se228.wav", "Se032.wav", "Duel.map",
    "DuelChip.bmp", "DuelBack.bmp", "Hero.wa2", "Shot.wa2", "Enemy.wa2", "Enemy.spr", "Enemy.bmp",
};

// A headless host and display, and a mixer without output, so that the
// sound effects are read.
struct Environment {
    Environment() {
        Bench_HeadlessDisplay();
        DD_SetClip(0, 0, 640, 480);
        HostMixerOptions m;
        m.device = false;
        mixer.reset(HostMixer::Open(m));
    }
    std::unique_ptr<HostMixer> mixer;
    PacArchive archive;
};

// For the length of one benchmark: the sound device, the task pool and the
// sprite tables made fresh, the sample's folder as the current one (the
// program runs in its data folder, and the set-up looks for loose files
// there) and its archives as the battle-side archive, which is given back
// at the end. The benchmark is skipped when that cannot be done.
class SampleScope {
public:
    explicit SampleScope(benchmark::State& state) : saved_(BattleArchive) {
        static Environment env;
        archive_ = &env.archive;
        SoundBuffer::SetDevice(env.mixer.get(), 0);
        Sys_Srand(5);
        Trig_SetShift(16);
        TASK_Init();
        Spr_Init();
        ok_ = env.mixer && chdir(TESS_SAMPLE_DIR) == 0 &&
              sample_battle::Mount(archive_, std::string(TESS_SAMPLE_DIR) + "/");
        if (!ok_)
            state.SkipWithError("the sample's archives cannot be read");
    }
    ~SampleScope() {
        SoundBuffer::SetDevice(nullptr, 0);
        BattleArchive = saved_;
    }
    SampleScope(const SampleScope&) = delete;
    SampleScope& operator=(const SampleScope&) = delete;
    bool ok() const { return ok_; }
    PacArchive* archive() const { return archive_; }

private:
    PacArchive* saved_;
    PacArchive* archive_ = nullptr;
    bool ok_ = false;
};

void BM_BattleSetUp(benchmark::State& state) {
    SampleScope scope(state);
    if (!scope.ok())
        return;
    for (auto _ : state) {
        const bool ok = sample_battle::SetUp();
        benchmark::ClobberMemory();
        state.PauseTiming();
        sample_battle::Release();
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("the sample's battle could not be set up");
            break;
        }
    }
}

void BattleSetUpRead(benchmark::State& state) {
    SampleScope scope(state);
    if (!scope.ok())
        return;
    PacArchive* archive = scope.archive();
    std::vector<const PacEntry*> entries;
    for (const char* name : kEntries) {
        if (const PacEntry* e = archive->Find(name))
            entries.push_back(e);
    }
    if (entries.size() != std::size(kEntries)) {
        state.SkipWithError("an entry of the set-up is missing from the sample");
        return;
    }
    int64_t bytes = 0;
    for (auto _ : state) {
        for (const PacEntry* e : entries) {
            std::unique_ptr<uint8_t[]> block(new uint8_t[e->size ? e->size : 1]);
            if (!archive->ReadEntry(e, block.get())) {
                state.SkipWithError("an entry cannot be read");
                break;
            }
            benchmark::DoNotOptimize(block.get());
            bytes += e->size;
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(bytes);
}

BENCHMARK(BM_BattleSetUp)->Unit(benchmark::kMicrosecond);

const bool kRegistered = [] {
    benchmark::RegisterBenchmark("Reference/battle_setup_read", BattleSetUpRead)
        ->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace
