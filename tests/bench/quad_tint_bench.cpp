// Speed of the quad warp, tint and noise blits on the full 640 x 480 screen.
#include <benchmark/benchmark.h>

#include <random>

#include "platform/gfx/ddraw.h"
#include "platform/gfx/fixmath.h"
#include "platform/gfx/quad.h"
#include "platform/gfx/tint.h"
#include "platform/host/host.h"

namespace {

// Times blits between two surfaces of the screen's size, which each benchmark fills before its
// loop and Pair releases afterwards. A benchmark asks Device for the shared display, gets its
// surfaces from Picture, and then repeats the one blit its arguments select. If either step fails
// it is skipped with a message. The target is not restored between iterations, so each blit draws
// over the result of the one before. Rates count the pixels of a full screen.
constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;

// A headless display device, made once for every benchmark of the run.
bool Device() {
    // The static runs the set-up on the first call only and keeps the result, a failure included:
    // if the set-up fails once, every later benchmark here is skipped without another try.
    static bool ready = [] {
        // A display that is already there is used as it is, so the host is not started a second
        // time.
        if (DisplayDevice) {
            return true;
        }
        HostOptions options;
        options.headless = true;
        if (!Host_Init(options)) {
            return false;
        }
        static auto ignore = [](HostWindow*, uint32_t, uintptr_t, intptr_t) -> intptr_t {
            return 0;
        };
        HostWindow* window = Host_CreateWindow("Tessaline ", "Tessaline", ignore);
        uint32_t fullScreen = 0;
        return window && DD_Init(window, kWidth, kHeight, 16, &fullScreen) == 1;
    }();
    return ready;
}

// A picture of random colours with about one pixel in eight transparent.
Surface* Picture(uint32_t seed) {
    Surface* s = Surf_Create(kWidth, kHeight, SURF_SYSTEMMEMORY);
    if (!s) {
        return nullptr;
    }
    SurfaceDesc desc;
    Surf_Lock(s, &desc);
    // A fixed seed gives the same picture on every run, so timings can be compared between runs.
    std::mt19937 rng(seed);
    for (int32_t i = 0; i < kWidth * kHeight; ++i) {
        // The first draw decides whether the pixel is 0; otherwise the low 16 bits of a second
        // draw become the colour.
        desc.pixels[i] = rng() % 8 == 0 ? 0 : static_cast<uint16_t>(rng());
    }
    Surf_Unlock(s);
    return s;
}

// Owns both surfaces and releases them when the benchmark returns, also on the early return after
// ok() fails. It must not be copied, since each copy would release the same surfaces again.
struct Pair {
    Surface* src;
    Surface* dst;
    bool ok() const { return src && dst; }
    ~Pair() {
        Surf_Release(src);
        Surf_Release(dst);
    }
};

enum QuadVariant { kCopy, kBright, kAlpha, kAdd };

// The source turned by 10 degrees about the screen's centre and enlarged
// so that it covers the screen: every row is a full span.
void BM_QuadWarp(benchmark::State& state) {
    if (!Device()) {
        state.SkipWithError("no display device");
        return;
    }
    Pair p{Picture(1), Picture(2)};
    if (!p.ok()) {
        state.SkipWithError("no surfaces");
        return;
    }
    const int32_t cx = kWidth / 2, cy = kHeight / 2;
    // Corner offsets from the centre, in order around an 800 x 640 quad. Turned by 10 degrees, a
    // screen corner at (320, 240) lies at most about 357 and 292 from the centre along the quad's
    // own axes. That is inside 400 and 320, so no part of the screen is left uncovered.
    const int32_t half[4][2] = {{-400, -320}, {400, -320}, {400, 320}, {-400, 320}};
    int32_t corners[8];
    for (int i = 0; i < 4; ++i) {
        Point out;
        Trig_Rotate(&out, cx + half[i][0], cy + half[i][1], 10, cx, cy);
        corners[2 * i] = out.x;
        corners[2 * i + 1] = out.y;
    }
    // The first argument is cast straight to the enum, so the values registered below must be
    // QuadVariant members; another value would match no case and time an empty loop.
    const auto variant = static_cast<QuadVariant>(state.range(0));
    const uint32_t key = static_cast<uint32_t>(state.range(1));
    for (auto _ : state) {
        switch (variant) {
            case kCopy:
                Quad_Blt(p.dst, corners, p.src, nullptr, key);
                break;
            case kBright:
                Quad_BltBright(p.dst, corners, p.src, nullptr, 20, key);
                break;
            case kAlpha:
                Quad_BltAlpha(p.dst, corners, p.src, nullptr, 16, key);
                break;
            case kAdd:
                Quad_BltAlphaAdd(p.dst, corners, p.src, nullptr, 31, key);
                break;
        }
        // Makes the compiler treat the written pixels as read, so that it cannot drop or merge the
        // drawing.
        benchmark::ClobberMemory();
    }
    // One iteration counts as 307,200 items. The product is made in 64 bits because 32 signed bits
    // would overflow at 6,991 iterations.
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}
// The product of the two lists gives 4 x 2 = 8 runs.
BENCHMARK(BM_QuadWarp)
    ->ArgNames({"variant", "key"})
    ->ArgsProduct({{kCopy, kBright, kAlpha, kAdd}, {0, 1}});

enum TintKind { kRgb, kRgbAlpha, kRgbAlphaAdd };

// Each tint kind over the whole screen, unscaled (scaled 1:1 with arg 1).
void BM_Tint(benchmark::State& state) {
    if (!Device()) {
        state.SkipWithError("no display device");
        return;
    }
    Pair p{Picture(3), Picture(4)};
    if (!p.ok()) {
        state.SkipWithError("no surfaces");
        return;
    }
    const auto kind = static_cast<TintKind>(state.range(0));
    const bool scaled = state.range(1) != 0;
    const uint32_t key = static_cast<uint32_t>(state.range(2));
    // Every kind gets the same tint, so the runs differ only in the blit and its flags.
    const int32_t r = 28, g = 20, b = 9;
    for (auto _ : state) {
        Rect whole = {0, 0, kWidth, kHeight};
        switch (kind) {
            case kRgb:
                // The conditional serves as a statement: just one of the two calls runs. The
                // scaled form takes a target rectangle where the plain one takes the position 0,
                // 0.
                scaled ? Blt_RgbScaled(p.dst, &whole, p.src, nullptr, r, g, b, 0, key)
                       : Blt_Rgb(p.dst, 0, 0, p.src, nullptr, r, g, b, 0, key);
                break;
            case kRgbAlpha:
                scaled ? Blt_RgbAlphaScaled(p.dst, &whole, p.src, nullptr, r, g, b, 16, 0, key)
                       : Blt_RgbAlpha(p.dst, 0, 0, p.src, nullptr, r, g, b, 16, 0, key);
                break;
            case kRgbAlphaAdd:
                scaled ? Blt_RgbAlphaAddScaled(p.dst, &whole, p.src, nullptr, r, g, b, 31, 0, key)
                       : Blt_RgbAlphaAdd(p.dst, 0, 0, p.src, nullptr, r, g, b, 31, 0, key);
                break;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}
// 3 kinds x 2 scalings x 2 key values give 12 runs.
BENCHMARK(BM_Tint)
    ->ArgNames({"kind", "scaled", "key"})
    ->ArgsProduct({{kRgb, kRgbAlpha, kRgbAlphaAdd}, {0, 1}, {0, 1}});

void BM_Noise(benchmark::State& state) {
    if (!Device()) {
        state.SkipWithError("no display device");
        return;
    }
    Pair p{Picture(5), Picture(6)};
    if (!p.ok()) {
        state.SkipWithError("no surfaces");
        return;
    }
    // Handed on unchanged as the last argument of Blt_Noise; the runs below use 0 and 1.
    const uint32_t keyed = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        Blt_Noise(p.dst, 0, 0, p.src, nullptr, 256, keyed);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(BM_Noise)->ArgName("keyed")->Arg(0)->Arg(1);

}  // namespace
