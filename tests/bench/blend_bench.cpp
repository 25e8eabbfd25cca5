// The blend-mode blitters on a full 640 x 480 5-6-5 surface, unscaled and
// scaled by 2, keyed and not, beside two reference figures of the same
// run: a memcpy of the same bytes, and pixman's composite of the same
// operation where it has one (alpha blend of an r5g6b5 source onto an
// r5g6b5 destination with a constant alpha, and add).
#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/gfx/blend.h"
#include "platform/gfx/ddraw.h"
#include "platform/host/host.h"

#ifdef TESS_HAVE_PIXMAN
#include <pixman.h>
#endif

namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
constexpr size_t kBytes = size_t(kWidth) * kHeight * 2;

// The display device and the pictures, made once: a full-size source and
// destination, and a half-size source for the scaled draws. A quarter of
// the source pixels are 0, so that the key has something to skip.
struct Pictures {
    Surface* src = nullptr;
    Surface* half = nullptr;
    Surface* dst = nullptr;

    Pictures() {
        HostOptions options;
        options.headless = true;
        Host_Init(options);
        uint32_t fullScreen = 1;
        DD_Init(nullptr, kWidth, kHeight, 16, &fullScreen);
        src = Make(kWidth, kHeight, 1);
        half = Make(kWidth / 2, kHeight / 2, 2);
        dst = Make(kWidth, kHeight, 3);
    }

    static Surface* Make(int32_t w, int32_t h, uint32_t seed) {
        Surface* s = Surf_Create(w, h, SURF_SYSTEMMEMORY);
        if (!s) {
            return nullptr;
        }
        Surf_SetColorKey(s, 0);
        uint32_t x = seed * 2654435761u;
        for (size_t i = 0; i < size_t(w) * h; ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            s->pixels[i] = (x & 3) == 0 ? 0 : uint16_t(x >> 8);
        }
        return s;
    }
};

Pictures& Pics() {
    static Pictures pictures;
    return pictures;
}

using Unscaled = std::function<int(Surface*, const Surface*, uint32_t key)>;
using Scaled = std::function<int(Surface*, Rect*, const Surface*, uint32_t key)>;

struct Kind {
    const char* name;
    Unscaled unscaled;  // may be empty
    Scaled scaled;
    bool takesKey = true;  // the silhouettes and the shadow are always keyed
};

const std::vector<Kind>& Kinds() {
    static const std::vector<Kind> kinds = {
        {"Copy",
         [](Surface* d, const Surface* s, uint32_t k) {
             return Blt_Normal(d, 0, 0, s, nullptr, k);
         },
         [](Surface* d, Rect* r, const Surface* s, uint32_t k) {
             return Blt_Stretch(d, r, s, nullptr, 0, k);
         }},
        {"Tile8",
         [](Surface* d, const Surface* s, uint32_t k) {
             return Blt_Tile(d, 0, 0, s, nullptr, 8, 0, k);
         },
         [](Surface* d, Rect* r, const Surface* s, uint32_t k) {
             return Blt_TileScaled(d, r, s, nullptr, 8, 0, k);
         }},
        {"Alpha16",
         [](Surface* d, const Surface* s, uint32_t k) {
             return Blt_Alpha(d, 0, 0, s, nullptr, 16, 0, k);
         },
         [](Surface* d, Rect* r, const Surface* s, uint32_t k) {
             return Blt_AlphaScaled(d, r, s, nullptr, 16, 0, k);
         }},
        {"AlphaAdd16",
         [](Surface* d, const Surface* s, uint32_t k) {
             return Blt_AlphaAdd(d, 0, 0, s, nullptr, 16, 0, k);
         },
         [](Surface* d, Rect* r, const Surface* s, uint32_t k) {
             return Blt_AlphaAddScaled(d, r, s, nullptr, 16, 0, k);
         }},
        {"AlphaSub16",
         [](Surface* d, const Surface* s, uint32_t k) {
             return Blt_AlphaSub(d, 0, 0, s, nullptr, 16, 0, k);
         },
         [](Surface* d, Rect* r, const Surface* s, uint32_t k) {
             return Blt_AlphaSubScaled(d, r, s, nullptr, 16, 0, k);
         }},
        {"Half",
         [](Surface* d, const Surface* s, uint32_t k) {
             return Blt_Half(d, 0, 0, s, nullptr, 0, k);
         },
         [](Surface* d, Rect* r, const Surface* s, uint32_t k) {
             return Blt_HalfScaled(d, r, s, nullptr, 0, k);
         }},
        {"Add",
         [](Surface* d, const Surface* s, uint32_t k) {
             return Blt_Add(d, 0, 0, s, nullptr, 0, k);
         },
         [](Surface* d, Rect* r, const Surface* s, uint32_t k) {
             return Blt_AddScaled(d, r, s, nullptr, 0, k);
         }},
        {"Add50",
         [](Surface* d, const Surface* s, uint32_t k) {
             return Blt_Add50(d, 0, 0, s, nullptr, 0, k);
         },
         [](Surface* d, Rect* r, const Surface* s, uint32_t k) {
             return Blt_Add50Scaled(d, r, s, nullptr, 0, k);
         }},
        {"Add25",
         [](Surface* d, const Surface* s, uint32_t k) {
             return Blt_Add25(d, 0, 0, s, nullptr, 0, k);
         },
         [](Surface* d, Rect* r, const Surface* s, uint32_t k) {
             return Blt_Add25Scaled(d, r, s, nullptr, 0, k);
         }},
        {"Sub",
         [](Surface* d, const Surface* s, uint32_t k) {
             return Blt_Sub(d, 0, 0, s, nullptr, 0, k);
         },
         [](Surface* d, Rect* r, const Surface* s, uint32_t k) {
             return Blt_SubScaled(d, r, s, nullptr, 0, k);
         }},
        {"Sub50",
         [](Surface* d, const Surface* s, uint32_t k) {
             return Blt_Sub50(d, 0, 0, s, nullptr, 0, k);
         },
         [](Surface* d, Rect* r, const Surface* s, uint32_t k) {
             return Blt_Sub50Scaled(d, r, s, nullptr, 0, k);
         }},
        {"Sub25",
         [](Surface* d, const Surface* s, uint32_t k) {
             return Blt_Sub25(d, 0, 0, s, nullptr, 0, k);
         },
         [](Surface* d, Rect* r, const Surface* s, uint32_t k) {
             return Blt_Sub25Scaled(d, r, s, nullptr, 0, k);
         }},
        {"Fill",
         [](Surface* d, const Surface* s, uint32_t) {
             return Blt_Fill(d, 0, 0, s, nullptr, 0x1234, 0);
         },
         [](Surface* d, Rect* r, const Surface* s, uint32_t) {
             return Blt_FillScaled(d, r, s, nullptr, 0x1234, 0);
         },
         false},
        {"FillHalf",
         [](Surface* d, const Surface* s, uint32_t) {
             return Blt_FillHalf(d, 0, 0, s, nullptr, 0x1234, 0);
         },
         [](Surface* d, Rect* r, const Surface* s, uint32_t) {
             return Blt_FillHalfScaled(d, r, s, nullptr, 0x1234, 0);
         },
         false},
        {"SubLut", nullptr,
         [](Surface* d, Rect* r, const Surface* s, uint32_t) {
             return Blt_SubLutScaled(d, r, s, nullptr, 0x4208, 0);
         },
         false},
        {"Darken16",
         [](Surface* d, const Surface* s, uint32_t k) {
             return Blt_Darken(d, 0, 0, s, nullptr, 16, 0, k);
         },
         [](Surface* d, Rect* r, const Surface* s, uint32_t k) {
             return Blt_DarkenScaled(d, r, s, nullptr, 16, 0, k);
         }},
        {"Bright16",
         [](Surface* d, const Surface* s, uint32_t k) {
             return Blt_Bright(d, 0, 0, s, nullptr, 16, 0, k);
         },
         [](Surface* d, Rect* r, const Surface* s, uint32_t k) {
             return Blt_BrightScaled(d, r, s, nullptr, 16, 0, k);
         }},
        {"Bright47",
         [](Surface* d, const Surface* s, uint32_t k) {
             return Blt_Bright(d, 0, 0, s, nullptr, 47, 0, k);
         },
         [](Surface* d, Rect* r, const Surface* s, uint32_t k) {
             return Blt_BrightScaled(d, r, s, nullptr, 47, 0, k);
         }},
        {"Fade16",
         [](Surface* d, const Surface* s, uint32_t k) {
             return Blt_Fade(d, 0, 0, s, nullptr, 16, 0, k);
         },
         [](Surface* d, Rect* r, const Surface* s, uint32_t k) {
             return Blt_FadeScaled(d, r, s, nullptr, 16, 0, k);
         }},
        {"Fade47",
         [](Surface* d, const Surface* s, uint32_t k) {
             return Blt_Fade(d, 0, 0, s, nullptr, 47, 0, k);
         },
         [](Surface* d, Rect* r, const Surface* s, uint32_t k) {
             return Blt_FadeScaled(d, r, s, nullptr, 47, 0, k);
         }},
    };
    return kinds;
}

void RunUnscaled(benchmark::State& state, const Unscaled& draw, uint32_t key) {
    Pictures& p = Pics();
    for (auto _ : state) {
        benchmark::DoNotOptimize(draw(p.dst, p.src, key));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

void RunScaled(benchmark::State& state, const Scaled& draw, uint32_t key) {
    Pictures& p = Pics();
    for (auto _ : state) {
        Rect r = {0, 0, kWidth, kHeight};
        benchmark::DoNotOptimize(draw(p.dst, &r, p.half, key));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

void Memcpy(benchmark::State& state) {
    Pictures& p = Pics();
    for (auto _ : state) {
        std::memcpy(p.dst->pixels.get(), p.src->pixels.get(), kBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

#ifdef TESS_HAVE_PIXMAN
pixman_image_t* Wrap(Surface* s) {
    return pixman_image_create_bits(PIXMAN_r5g6b5, s->width, s->height,
                                    reinterpret_cast<uint32_t*>(s->pixels.get()), s->pitch);
}

// op of the source onto the destination, through a constant mask when
// alpha is below 0xFFFF.
void Pixman(benchmark::State& state, pixman_op_t op, uint16_t alpha) {
    Pictures& p = Pics();
    pixman_image_t* src = Wrap(p.src);
    pixman_image_t* dst = Wrap(p.dst);
    pixman_color_t colour = {0, 0, 0, alpha};
    pixman_image_t* mask = alpha < 0xFFFF ? pixman_image_create_solid_fill(&colour) : nullptr;
    for (auto _ : state) {
        pixman_image_composite(op, src, mask, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
    if (mask) {
        pixman_image_unref(mask);
    }
    pixman_image_unref(dst);
    pixman_image_unref(src);
}
#endif

const bool kRegistered = [] {
    benchmark::RegisterBenchmark("Reference/memcpy", Memcpy);
#ifdef TESS_HAVE_PIXMAN
    // Alpha 16 of 32 is half: 0x8000 of 0xFFFF.
    benchmark::RegisterBenchmark("Reference/pixman_over_alpha16", Pixman, PIXMAN_OP_OVER,
                                 uint16_t(0x8000));
    benchmark::RegisterBenchmark("Reference/pixman_add", Pixman, PIXMAN_OP_ADD, uint16_t(0xFFFF));
#endif
    for (const Kind& k : Kinds()) {
        for (uint32_t key : {1u, 0u}) {
            if (!k.takesKey && !key) {
                continue;
            }
            const std::string keyName = key ? "keyed" : "unkeyed";
            if (k.unscaled) {
                benchmark::RegisterBenchmark((std::string(k.name) + "/unscaled/" + keyName).c_str(),
                                             RunUnscaled, k.unscaled, key);
            }
            benchmark::RegisterBenchmark((std::string(k.name) + "/scaled2x/" + keyName).c_str(),
                                         RunScaled, k.scaled, key);
        }
    }
    return true;
}();

}  // namespace
