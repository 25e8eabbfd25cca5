// The mixer's cost: 32 playing voices mixed into one second of 44,100 Hz
// output per iteration. The counter core_percent is the share of one core
// that mixing takes while the sound plays (CPU time per second of sound).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/host/mixer.h"

namespace {

void BM_Mix32Voices(benchmark::State& state) {
    HostMixerOptions options;
    options.device = false;
    std::unique_ptr<HostMixer> mixer(HostMixer::Open(options));
    if (!mixer) {
        state.SkipWithError("no mixer");
        return;
    }
    // What a busy scene plays: music and ambience at the output rate, voices
    // at 22,050 Hz, effects at 11,025 Hz in 8 bits; all looping, at levels
    // and pans of their own.
    struct Kind {
        HostPcmFormat format;
        int count;
    } kinds[] = {{{44100, 2, 16}, 12}, {{22050, 1, 16}, 10}, {{11025, 1, 8}, 10}};
    std::vector<std::unique_ptr<HostSoundBuffer>> voices;
    uint32_t seed = 1;
    for (const Kind& k : kinds) {
        for (int i = 0; i < k.count; ++i) {
            const uint32_t bytes = k.format.rate * k.format.BlockAlign() * 3 / 2;
            HostSoundBuffer* b = mixer->CreateBuffer(
                k.format, bytes, DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY);
            void* p = nullptr;
            uint32_t n = 0;
            b->Lock(0, b->Size(), &p, &n, nullptr, nullptr);
            for (uint32_t j = 0; j < n; ++j) {
                seed = seed * 1103515245u + 12345u;
                static_cast<uint8_t*>(p)[j] = uint8_t(seed >> 16);
            }
            b->Unlock(p, n, nullptr, 0);
            const int v = int(voices.size());
            if (v % 3)
                b->SetVolume(-(v * 97) % 3000);
            if (v % 4)
                b->SetPan((v * 613) % 8000 - 4000);
            b->Play(DSBPLAY_LOOPING);
            voices.emplace_back(b);
        }
    }
    std::vector<int16_t> out(2 * size_t(mixer->Rate()));
    for (auto _ : state) {
        mixer->Render(out.data(), mixer->Rate());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // 100 x seconds per iteration, an iteration being one second of sound.
    state.counters["core_percent"] =
        benchmark::Counter(double(state.iterations()) / 100.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_Mix32Voices)->Unit(benchmark::kMillisecond);
