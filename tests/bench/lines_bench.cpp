// The focus-line drawer: 100 streaks of half-width 16 at random angles
// around the middle of a 640 x 480 5-6-5 surface, beside the additive
// blitter over the same surface in the same run. Both report pixels per
// second (items), so their times per pixel compare directly; the drawer
// should stay within three times the blitter's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "platform/gfx/blend.h"
#include "platform/gfx/ddraw.h"
#include "platform/host/host.h"
#include "platform/io/random.h"
#include "screens/effectlines.h"

namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
constexpr int32_t kStreaks = 100;
constexpr int32_t kHalfWidth = 16;

struct Setup {
    Surface* src = nullptr;
    Surface* dst = nullptr;
    FocusLines lines;

    Setup() {
        if (!DisplayDevice) {
            HostOptions options;
            options.headless = true;
            Host_Init(options);
            uint32_t fullScreen = 1;
            DD_Init(nullptr, kWidth, kHeight, 16, &fullScreen);
        }
        src = Surf_Create(kWidth, kHeight, SURF_SYSTEMMEMORY);
        dst = Surf_Create(kWidth, kHeight, SURF_SYSTEMMEMORY);
        if (src) {
            uint32_t x = 2463534242u;
            for (size_t i = 0; i < size_t(kWidth) * kHeight; ++i) {
                x ^= x << 13;
                x ^= x >> 17;
                x ^= x << 5;
                src->pixels[i] = uint16_t(x >> 8) & 0x39E7;  // dark: few channels saturate
            }
        }
        // 100 streaks in one update: a rate of 1600 sixteenths, a gap of 40,
        // brightness 128 that the fade of 1 keeps above 0.
        Sys_Srand(2024);
        lines.ResetBase();
        lines.Init(nullptr);
        lines.SetParams(0, kWidth / 2, kHeight / 2, kStreaks * 16, kStreaks * 16, 40, 40,
                        kHalfWidth, kHalfWidth, 128, 128, 1, 1);
        lines.Update();
    }
};

Setup& Get() {
    static Setup setup;
    return setup;
}

LineTarget TargetOf(Surface* s) {
    LineTarget t;
    t.pixels = s->pixels.get();
    t.pitch = s->pitch / 2;
    t.width = s->width;
    t.height = s->height;
    t.is555 = s->is555;
    return t;
}

void FocusDrawer(benchmark::State& state) {
    Setup& s = Get();
    if (!s.dst || s.lines.streaks.size() != size_t(kStreaks)) {
        state.SkipWithError("no surface or streaks");
        return;
    }
    const LineTarget t = TargetOf(s.dst);
    int64_t pixels = 0;
    for (auto _ : state) {
        pixels += s.lines.DrawStreaks(t, 0, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(pixels);
    state.counters["pixels_per_draw"] =
        benchmark::Counter(double(pixels) / double(state.iterations()));
}

void AddBlit(benchmark::State& state) {
    Setup& s = Get();
    if (!s.src || !s.dst) {
        state.SkipWithError("no surface");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            Blt_Draw(BLENDKIND_ADD, s.dst, Blt_At(0, 0), s.src, nullptr, 0, 0, 0, 0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}

// The same streaks by kind of bar (range 0: along an axis, 1: closer to the
// horizontal, 2: closer to the vertical), each drawn alone: where the
// drawer's time goes.
void FocusDrawerByKind(benchmark::State& state) {
    Setup& s = Get();
    if (!s.dst) {
        state.SkipWithError("no surface");
        return;
    }
    const LineTarget t = TargetOf(s.dst);
    const int64_t kind = state.range(0);
    std::vector<const FocusLine*> picked;
    for (const auto& l : s.lines.streaks) {
        const int32_t o = l->shape.octant;
        const int64_t k = o < 4 ? 0 : (o == 4 || o == 7 || o == 8 || o == 11) ? 1 : 2;
        if (k == kind)
            picked.push_back(l.get());
    }
    int64_t pixels = 0;
    for (auto _ : state) {
        for (const FocusLine* l : picked)
            pixels += Lines_DrawStreak(t, l->shape, 0, 0, l->halfWidth, l->brightness);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(pixels);
    state.counters["streaks"] = benchmark::Counter(double(picked.size()));
    state.counters["pixels_per_draw"] =
        benchmark::Counter(double(pixels) / double(state.iterations()));
}

// A floor for any drawer that reaches the pixels one memory access at a
// time: the pixels each streak covers (found by drawing it alone onto a
// black picture), each given a bare increment. No blending, no stepping:
// what is left is the read and the write of every pixel. Range 0 lists
// them in ascending order streak by streak, as a scanline walk of each
// streak would visit them; range 1 in ascending order over the whole
// picture, the best order there is.
void ScatterFloor(benchmark::State& state) {
    Setup& s = Get();
    Surface* scratch = Surf_Create(kWidth, kHeight, SURF_SYSTEMMEMORY);
    if (!s.dst || !scratch) {
        state.SkipWithError("no surface");
        return;
    }
    const LineTarget t = TargetOf(scratch);
    std::vector<uint32_t> listed;
    for (const auto& l : s.lines.streaks) {
        std::fill_n(scratch->pixels.get(), size_t(kWidth) * kHeight, uint16_t(0));
        Lines_DrawStreak(t, l->shape, 0, 0, l->halfWidth, l->brightness);
        for (uint32_t i = 0; i < uint32_t(kWidth) * kHeight; ++i)
            if (scratch->pixels[i] != 0)
                listed.push_back(i);
    }
    Surf_Release(scratch);
    if (state.range(0) == 1)
        std::sort(listed.begin(), listed.end());
    uint16_t* const pixels = s.dst->pixels.get();
    for (auto _ : state) {
        for (const uint32_t i : listed)
            pixels[i] += 1;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(listed.size()));
    state.counters["pixels_per_draw"] = benchmark::Counter(double(listed.size()));
}

const bool kRegistered = [] {
    benchmark::RegisterBenchmark("Lines/Reference/add_blit_640x480", AddBlit);
    benchmark::RegisterBenchmark("Lines/FocusDrawer/100_streaks_half_width_16", FocusDrawer);
    benchmark::RegisterBenchmark("Lines/FocusDrawerByKind", FocusDrawerByKind)
        ->ArgName("kind")
        ->DenseRange(0, 2);
    benchmark::RegisterBenchmark("Lines/Floor/increment_listed_pixels", ScatterFloor)
        ->ArgName("order")
        ->DenseRange(0, 1);
    return true;
}();

}  // namespace
