// The battle scene: 200 sprite objects of one 64 x 64 chip rendered over a
// 640 x 480 view at 100 % (Scene_Render: the sorted list, the draws into
// the scene surface and its copy onto the back buffer), the modes cycling
// keyed copy, alpha 16, add, half and subtract; beside pixman drawing the
// same: 200 r5g6b5 composites at the same places (SRC, OVER with a mask of
// 16/31, ADD, OVER with a mask of 1/2, ADD) and one 640 x 480 SRC.
#include <benchmark/benchmark.h>

#include "engine/mapstate.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/sprobj.h"
#include "engine/surfslot.h"
#include "engine/task.h"
#include "platform/gfx/ddraw.h"
#include "platform/host/host.h"

#ifdef TESS_HAVE_PIXMAN
#include <pixman.h>
#endif

namespace {

constexpr int32_t kObjects = 200;
constexpr int32_t kSize = 64;

struct Placed {
    int32_t x, y;  // top-left of the chip
};

Placed At(int32_t i) {
    return {(i * 37) % (640 - kSize), (i * 53) % (480 - kSize)};
}

// Fills a surface with a pattern in which every eighth pixel is 0 (keyed).
void Pattern(Surface* s, uint32_t seed) {
    uint32_t x = seed * 2654435761u;
    for (size_t i = 0; i < size_t(s->width) * s->height; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        s->pixels[i] = (x & 7) == 0 ? 0 : uint16_t(x >> 8);
    }
}

// The display, the pool, one sprite file of one 64 x 64 chip whose origin
// is its top-left, 200 tasks showing it, and a 100 % battle view.
struct SceneSetUp {
    Surface* chip = nullptr;
    Surface* scene = nullptr;

    SceneSetUp() {
        HostOptions options;
        options.headless = true;
        Host_Init(options);
        uint32_t fullScreen = 1;
        DD_Init(nullptr, 640, 480, 16, &fullScreen);
        DD_SetClip(0, 0, 640, 480);
        TASK_Init();
        Spr_Init();

        const int32_t slot = SurfSlot_Create(kSize, kSize, 0);
        chip = SurfSlots[slot].surface;
        Pattern(chip, 1);
        SpriteFile& f = SprFiles[0];
        f.used = true;
        f.bitmapCount = 1;
        f.surfSlot[0] = slot;
        f.frameCount = 1;
        f.frames.resize(1);
        f.frames[0].chipCount = 1;
        f.frames[0].chips = {SpriteChip{0, 0, {0, 0, kSize, kSize}, {0, 0, kSize, kSize}, 0, 0}};

        static const struct {
            int32_t mode, p1;
        } kModes[5] = {{0, 0}, {0x40, 16}, {0x8, 0}, {0x4, 0}, {0x10, 0}};
        for (int32_t i = 0; i < kObjects; ++i) {
            const Placed p = At(i);
            Task* t = TASK_CreateSprite(0, 0, p.x, p.y, 128 + (i % 50), 4);
            SpriteObject* o = SprObj_Get(TASK_MainSprite(t));
            o->mode = kModes[i % 5].mode;
            o->p1 = uint16_t(kModes[i % 5].p1);
        }

        MapState& m = BattleMap;
        m.loaded = 1;
        m.width = 640;
        m.height = 480;
        m.screenW = m.maxW = m.zoomW = 640;
        m.screenH = m.maxH = m.zoomH = 480;
        m.sceneSurfSlot = SurfSlot_Create(640 + 16, 480 + 16, 0);
        scene = SurfSlots[m.sceneSurfSlot].surface;
        Pattern(scene, 2);
        Pattern(BackBuffer, 3);
    }
};

SceneSetUp& Set() {
    static SceneSetUp s;
    return s;
}

void Draw200(benchmark::State& state) {
    Set();
    for (auto _ : state) {
        Scene_Render();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjects);
}

#ifdef TESS_HAVE_PIXMAN
pixman_image_t* Wrap(Surface* s) {
    return pixman_image_create_bits(PIXMAN_r5g6b5, s->width, s->height,
                                    reinterpret_cast<uint32_t*>(s->pixels.get()), s->pitch);
}

void PixmanScene200(benchmark::State& state) {
    SceneSetUp& s = Set();
    pixman_image_t* chip = Wrap(s.chip);
    pixman_image_t* scene = Wrap(s.scene);
    pixman_image_t* back = Wrap(BackBuffer);
    pixman_color_t alpha16 = {0, 0, 0, uint16_t(0xFFFF * 16 / 31)};
    pixman_color_t half = {0, 0, 0, 0x8000};
    pixman_image_t* mask16 = pixman_image_create_solid_fill(&alpha16);
    pixman_image_t* maskHalf = pixman_image_create_solid_fill(&half);
    for (auto _ : state) {
        for (int32_t i = 0; i < kObjects; ++i) {
            const Placed p = At(i);
            switch (i % 5) {
                case 0:
                    pixman_image_composite(PIXMAN_OP_SRC, chip, nullptr, scene, 0, 0, 0, 0, p.x,
                                           p.y, kSize, kSize);
                    break;
                case 1:
                    pixman_image_composite(PIXMAN_OP_OVER, chip, mask16, scene, 0, 0, 0, 0, p.x,
                                           p.y, kSize, kSize);
                    break;
                case 3:
                    pixman_image_composite(PIXMAN_OP_OVER, chip, maskHalf, scene, 0, 0, 0, 0, p.x,
                                           p.y, kSize, kSize);
                    break;
                default:  // add, and add in place of subtract
                    pixman_image_composite(PIXMAN_OP_ADD, chip, nullptr, scene, 0, 0, 0, 0, p.x,
                                           p.y, kSize, kSize);
                    break;
            }
        }
        pixman_image_composite(PIXMAN_OP_SRC, scene, nullptr, back, 0, 0, 0, 0, 0, 0, 640, 480);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjects);
    pixman_image_unref(maskHalf);
    pixman_image_unref(mask16);
    pixman_image_unref(back);
    pixman_image_unref(scene);
    pixman_image_unref(chip);
}
#endif

const bool kRegistered = [] {
    benchmark::RegisterBenchmark("Scene/draw200", Draw200);
#ifdef TESS_HAVE_PIXMAN
    benchmark::RegisterBenchmark("Reference/pixman_scene200", PixmanScene200);
#endif
    return true;
}();

}  // namespace
