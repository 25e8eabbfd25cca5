// The blend-mode blitters on a full 640 x 480 5-6-5 surface, unscaled and
// scaled by 2, keyed and not, beside two reference figures of the same
// run: a memcpy of the same bytes, and pixman's composite of the same
// operation where it has one (alpha blend of an r5g6b5 source onto an
// r5g6b5 destination with a constant alpha, and add). Then the adventure's
// masked draw of a 640 x 480 picture with a mask of its whole size, and of
// its 320 x 240 quarter stretched to the whole screen.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "adv/image.h"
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

// A blitter of the benchmark, drawn through the device's dispatcher with
// its parameter.
struct Kind {
    const char* name;
    BlendKind kind;
    int32_t param = 0;     // the level or the pixel value
    bool unscaled = true;  // the shadow has only a scaled blitter
    bool takesKey = true;  // the silhouettes and the shadow are always keyed
};

const std::vector<Kind>& Kinds() {
    static const std::vector<Kind> kinds = {
        {"Copy", BLENDKIND_NORMAL},
        {"Tile8", BLENDKIND_TILE, 8},
        {"Alpha16", BLENDKIND_ALPHA, 16},
        {"AlphaAdd16", BLENDKIND_ALPHA_ADD, 16},
        {"AlphaSub16", BLENDKIND_ALPHA_SUB, 16},
        {"Half", BLENDKIND_HALF},
        {"Add", BLENDKIND_ADD},
        {"Add50", BLENDKIND_ADD50},
        {"Add25", BLENDKIND_ADD25},
        {"Sub", BLENDKIND_SUB},
        {"Sub50", BLENDKIND_SUB50},
        {"Sub25", BLENDKIND_SUB25},
        {"Fill", BLENDKIND_FILL, 0x1234, true, false},
        {"FillHalf", BLENDKIND_FILL_HALF, 0x1234, true, false},
        {"SubLut", BLENDKIND_SHADOW, 0x4208, false, false},
        {"Darken16", BLENDKIND_DARKEN, 16},
        {"Bright16", BLENDKIND_BRIGHT, 16},
        {"Bright47", BLENDKIND_BRIGHT, 47},
        {"Fade16", BLENDKIND_FADE, 16},
        {"Fade47", BLENDKIND_FADE, 47},
    };
    return kinds;
}

void RunUnscaled(benchmark::State& state, const Kind& k, uint32_t key) {
    Pictures& p = Pics();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            Blt_Draw(k.kind, p.dst, Blt_At(0, 0), p.src, nullptr, k.param, 0, 0, key));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

void RunScaled(benchmark::State& state, const Kind& k, uint32_t key) {
    Pictures& p = Pics();
    for (auto _ : state) {
        Rect r = {0, 0, kWidth, kHeight};
        benchmark::DoNotOptimize(
            Blt_Draw(k.kind, p.dst, Blt_Into(&r), p.half, nullptr, k.param, 0, 0, key));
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

// The masked pictures: a figure as the climax pictures show it, opaque
// within an ellipse, transparent outside, with a soft edge of 64 pixels in
// which the mask runs through every level; the screen they are drawn onto.
struct MaskedPictures {
    Image picture;
    Image quarter;
    Image screen;

    MaskedPictures() {
        Pics();  // the display
        Make(&picture, kWidth, kHeight, 4);
        Make(&quarter, kWidth / 2, kHeight / 2, 5);
        screen.Create(kWidth, kHeight, 0);
    }

    static void Make(Image* image, int32_t w, int32_t h, uint32_t seed) {
        if (!image->Create(w, h, 0) || !image->Lock()) {
            return;
        }
        Surface* random = Pictures::Make(w, h, seed);
        for (int32_t y = 0; y < h; ++y) {
            std::memcpy(image->pixels + size_t(y) * image->pitch,
                        random->pixels.get() + size_t(y) * w, size_t(w) * 2);
        }
        Surf_Release(random);
        image->Unlock();
        image->ClearMask();
        const double edge = 64.0 * w / kWidth;
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                const double dx = (x - w / 2.0) / (w * 0.375), dy = (y - h / 2.0) / (h * 0.42);
                const double inside = (1.0 - std::sqrt(dx * dx + dy * dy)) * (w * 0.375) / edge;
                image->Mask()[size_t(y) * w + x] =
                    uint8_t(std::clamp(int(inside * 32.0), 0, int(IMAGE_MASK_OPAQUE)));
            }
        }
    }
};

MaskedPictures& Masked() {
    static MaskedPictures pictures;
    return pictures;
}

void MaskedUnscaled(benchmark::State& state) {
    MaskedPictures& p = Masked();
    for (auto _ : state) {
        p.picture.BlitMasked(&p.screen, 0, 0, IMGM_COPY, 0);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

void MaskedStretched(benchmark::State& state) {
    MaskedPictures& p = Masked();
    for (auto _ : state) {
        p.quarter.StretchBlitMasked(&p.screen, {0, 0, kWidth, kHeight},
                                    {0, 0, kWidth / 2, kHeight / 2}, IMGM_COPY, 256);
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
                                             RunUnscaled, k, key);
            }
            benchmark::RegisterBenchmark((std::string(k.name) + "/scaled2x/" + keyName).c_str(),
                                         RunScaled, k, key);
        }
    }
    benchmark::RegisterBenchmark("Masked/unscaled", MaskedUnscaled);
    benchmark::RegisterBenchmark("Masked/stretched", MaskedStretched);
    return true;
}();

}  // namespace
