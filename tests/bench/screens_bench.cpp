// Speed of one compose of the adventure screen (ObjectManager::DrawAll):
// the background picture alone, each transition kind half way through, the
// whole-screen wave and zoom, beside a memcpy of the back buffer (640 x 480
// x 2 bytes). The background alone should stay within twice the memcpy.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "adv/config.h"
#include "adv/image.h"
#include "adv/imagecache.h"
#include "adv/infotables.h"
#include "adv/savestate.h"
#include "adv/screenclasses.h"
#include "adv/screenobject.h"
#include "battle/frames.h"
#include "platform/gfx/bmpwrite.h"
#include "platform/gfx/ddraw.h"
#include "platform/host/host.h"
#include "platform/io/archives.h"
#include "platform/io/pacarchive.h"
#include "screens/background.h"
#include "screens/transition.h"

namespace {

// Builds a small adventure screen once and times ObjectManager::DrawAll on it in different states.
// The first benchmark to call Adv constructs the shared Adventure; the others reuse its manager,
// background and effect. Each benchmark puts the screen into its state, lets Compose run the timed
// loop, and has to undo that state, because the next one draws with the same globals. Memcpy moves
// the same number of bytes, so its rate can be set directly against the others.
constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
// 614,400 bytes; size_t comes first so that the whole product is made in that type.
constexpr size_t kBytes = size_t(kWidth) * kHeight * 2;

// Hashes the position into a colour, with unsigned arithmetic that wraps by definition. The same
// position gives the same colour on every run, and (0, 0) gives 0.
uint16_t PatternPixel(int32_t x, int32_t y) {
    uint32_t h = uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return uint16_t(h >> 16);
}

// The adventure's drawing, made once for the run: the display, the screen
// image, the manager with a background picture of random colours, an
// archive holding a box picture and a rule image.
struct Adventure {
    // The manager holds a pointer to this member, so a change here shows in the next DrawAll. The
    // object has to stay in place for as long as the manager draws.
    ScreenEffect effect;
    std::string folder;
    // Set in the constructor's last statement, so each early return leaves it false and the
    // benchmarks skip themselves.
    bool ready = false;

    Adventure() {
        if (!DisplayDevice) {
            HostOptions options;
            options.headless = true;
            if (!Host_Init(options))
                return;
            uint32_t fullScreen = 1;
            if (DD_Init(nullptr, kWidth, kHeight, 16, &fullScreen) != 1)
                return;
        }
        // The globals are cleared before the manager is given pointers into Save, and the few
        // values that must not be zero are set afterwards.
        std::memset(&Save, 0, sizeof Save);
        Save.bgLevel = 100;
        std::memset(&Config, 0, sizeof Config);
        SkipFlag = 0;
        UiColours[0] = 0;
        UiColours[1] = DD_PackColor(240, 240, 240);

        // mkdtemp replaces the six X characters in place, so the path needs a writable string.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tessbench.XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return;
        // Stored only once the directory exists, so that the destructor removes nothing but a
        // folder made here.
        folder = pattern;
        AdvArchive = new PacArchive;
        AdvArchive->Init();
        std::vector<uint16_t> box(20 * 20);
        // Turns the running index into column and row: 45 is column 5 of row 2.
        for (int32_t i = 0; i < 400; ++i)
            box[i] = PatternPixel(i % 20, i / 20);
        // Archive entries are named after the part past the last backslash.
        const std::string boxPath = folder + "/BoxFade.bmp";
        Bmp_Write24(boxPath.c_str(), box.data(), 20, 20, 40, false);
        AdvArchive->AddFile((folder + "\\BoxFade.bmp").c_str());
        const std::string rulePath = folder + "/Filter01.fil";
        // One byte for each pixel of the screen, row after row.
        std::string rule(size_t(kWidth) * kHeight, '\0');
        // Diagonal bands with the levels 0 to 32, each about 34 pixels wide. At (320, 240) the sum
        // 560 x 33 / 1120 gives 16; at the last pixel 1118 x 33 / 1120 gives 32.
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                rule[size_t(y) * kWidth + x] = char((x + y) * 33 / (kWidth + kHeight));
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete on disk before AddFile is called. Binary mode keeps bytes of value 10
        // unchanged.
        std::ofstream(rulePath, std::ios::binary).write(rule.data(), std::streamsize(rule.size()));
        AdvArchive->AddFile((folder + "\\Filter01.fil").c_str());

        ImgCache = new ImageCache;
        ScreenImage = new Image(Image::BackBufferView{});
        ObjManager = new ObjectManager;
        ObjManager->Init();
        // These are addresses, not values: End clears Save.screenFill and Wave and Zoom write to
        // effect without telling the manager.
        ObjManager->compose.screenFill = &Save.screenFill;
        ObjManager->compose.fillColour = &Save.fillColour;
        ObjManager->compose.effect = &effect;
        ObjManager->WatchPointer(&CurrentTransition);
        ObjManager->WatchPointer(&CurrentBackground);

        // The pattern is put on the screen image before the background object is added, as it is
        // the only full-size picture of random colours made here. Rows are stepped by the image's
        // pitch, which may be larger than 640.
        ScreenImage->Lock();
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                ScreenImage->pixels[size_t(y) * ScreenImage->pitch + x] = PatternPixel(x, y);
        ScreenImage->Unlock();
        ObjectParams copy;
        copy.w[1] = -1;
        Adv_AddObject(new BackgroundImage, &copy);
        ObjManager->FlushPending();
        ready = CurrentBackground != nullptr;
    }

    ~Adventure() {
        // With an error code, a failed removal is ignored instead of thrown out of a destructor at
        // program exit.
        std::error_code ec;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ec);
    }

    // A transition of the class with these words, half way through.
    ScreenTransition* Launch(ScreenObject* obj, const ObjectParams& params) {
        if (ScreenObject* current = CurrentTransition) {
            current->Kill();
            CurrentTransition = nullptr;
        }
        auto* t = static_cast<ScreenTransition*>(Adv_AddObject(obj, &params));
        t->counter = t->duration / 2;
        return t;
    }
    // Returns to the bare background. Without a transition it still deletes dead objects and
    // clears the screen fill, so it can also be called before a benchmark, as BackgroundAlone,
    // Wave and Zoom do.
    void End() {
        if (ScreenObject* current = CurrentTransition) {
            current->Kill();
            CurrentTransition = nullptr;
        }
        ObjManager->DeleteDead();
        Save.screenFill = 0;
    }
};

Adventure& Adv() {
    // Built on the first call, inside a running benchmark and not at registration; a failed set-up
    // is not tried again.
    static Adventure adventure;
    return adventure;
}

// The timed loop shared by all DrawAll benchmarks. It calls nothing that moves the scene on
// between two draws.
void Compose(benchmark::State& state) {
    for (auto _ : state) {
        ObjManager->DrawAll();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

void Memcpy(benchmark::State& state) {
    Adventure& a = Adv();
    if (!a.ready) {
        state.SkipWithError("no display");
        return;
    }
    // Filling the source here writes its memory once before the timing starts.
    std::vector<uint16_t> from(size_t(kWidth) * kHeight, 0x1234);
    for (auto _ : state) {
        std::memcpy(BackBuffer->pixels.get(), from.data(), kBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

void BackgroundAlone(benchmark::State& state) {
    Adventure& a = Adv();
    if (!a.ready) {
        state.SkipWithError("no display");
        return;
    }
    a.End();
    Compose(state);
}

// The words of one transition, as the launchers fill them (a long time, so
// that it stays half way).
struct TransitionKind {
    const char* name;
    // Makes a new object on each call, since End kills the one used before.
    ScreenObject* (*make)();
    // Pairs of index and value for ObjectParams::w; words not listed keep what ObjectParams starts
    // with.
    std::vector<std::pair<int, intptr_t>> words;
};

template <class T>
ScreenObject* Make() {
    return new T;
}

const std::vector<TransitionKind>& Kinds() {
    // The long time sits in word 9 for FadeTransition, SlideTransition, FilterTransition and
    // BoxFade, but in word 8 for PushTransition, ZoomFade and FilterCrossFade. A new entry has to
    // follow its class.
    static const std::vector<TransitionKind> kinds = {
        {"FadeFromBlack", Make<FadeTransition>, {{8, 0}, {9, 10000}, {10, 100}}},
        {"FadeFromWhite", Make<FadeTransition>, {{8, 1}, {9, 10000}, {10, 100}}},
        {"FadeToBlack", Make<FadeTransition>, {{8, 2}, {9, 10000}, {10, 100}}},
        {"FadeToWhite", Make<FadeTransition>, {{8, 3}, {9, 10000}, {10, 100}}},
        {"FadeFromBlackZoom200",
         Make<FadeTransition>,
         {{2, 320}, {3, 240}, {8, 0}, {9, 10000}, {10, 200}}},
        {"MosaicFromBlack", Make<FadeTransition>, {{8, 4}, {9, 10000}, {10, 100}}},
        {"MosaicToBlack", Make<FadeTransition>, {{8, 5}, {9, 10000}, {10, 100}}},
        {"MosaicFromWhite", Make<FadeTransition>, {{8, 6}, {9, 10000}, {10, 100}}},
        {"MosaicToWhite", Make<FadeTransition>, {{8, 7}, {9, 10000}, {10, 100}}},
        {"Brightness", Make<FadeTransition>, {{8, 8}, {9, 10000}, {10, 100}, {11, 50}}},
        {"SlideFromBlack", Make<SlideTransition>, {{8, 0}, {9, 10000}, {10, 0}}},
        {"SlideToWhite", Make<SlideTransition>, {{8, 3}, {9, 10000}, {10, 1}}},
        {"Push", Make<PushTransition>, {{8, 10000}, {9, 4}}},
        {"PushDiagonal", Make<PushTransition>, {{8, 10000}, {9, 1}}},
        {"CrossFade", Make<ZoomFade>, {{8, 10000}, {9, 100}}},
        {"ZoomCrossFade200", Make<ZoomFade>, {{2, 320}, {3, 240}, {8, 10000}, {9, 200}}},
        {"ZoomCrossFadeMinus200", Make<ZoomFade>, {{2, 320}, {3, 240}, {8, 10000}, {9, -200}}},
        {"RuleFromBlack", Make<FilterTransition>, {{1, 0}, {8, 0}, {9, 10000}}},
        {"RuleFromWhite", Make<FilterTransition>, {{1, 0}, {8, 1}, {9, 10000}}},
        {"RuleCrossFade", Make<FilterCrossFade>, {{1, 0}, {8, 10000}}},
        {"BoxIn", Make<BoxFade>, {{8, 0}, {9, 10000}}},
        {"BoxOut", Make<BoxFade>, {{8, 2}, {9, 10000}}},
    };
    return kinds;
}

void Transition(benchmark::State& state, const TransitionKind& kind) {
    Adventure& a = Adv();
    if (!a.ready) {
        state.SkipWithError("no display");
        return;
    }
    ObjectParams params;
    for (const auto& [index, value] : kind.words)
        params.w[index] = value;
    // The library may call this function several times while it settles the iteration count, so
    // each call launches its own transition and ends it after the loop.
    a.Launch(kind.make(), params);
    Compose(state);
    a.End();
}

void Wave(benchmark::State& state) {
    Adventure& a = Adv();
    if (!a.ready) {
        state.SkipWithError("no display");
        return;
    }
    a.End();
    // Starts from a default effect, so that only the wave is active, and the same reset after the
    // loop keeps it out of later benchmarks.
    a.effect = ScreenEffect{};
    a.effect.waveAmp = 16;
    a.effect.wavePhase = 800;
    Compose(state);
    a.effect = ScreenEffect{};
}

void Zoom(benchmark::State& state) {
    Adventure& a = Adv();
    if (!a.ready) {
        state.SkipWithError("no display");
        return;
    }
    a.End();
    a.effect = ScreenEffect{};
    // Both fields get the same value; the effect is reset after the loop, as in Wave.
    a.effect.zoom = a.effect.zoomTo = 512;
    Compose(state);
    a.effect = ScreenEffect{};
}

// The initialiser runs before main and registers the benchmarks; the bool only gives it something
// to initialise. Kinds is read here, while Adv is left to the first benchmark that runs.
const bool kRegistered = [] {
    benchmark::RegisterBenchmark("Screens/Reference/memcpy_backbuffer", Memcpy);
    benchmark::RegisterBenchmark("Screens/DrawAll/Background", BackgroundAlone);
    for (const TransitionKind& k : Kinds())
        benchmark::RegisterBenchmark((std::string("Screens/DrawAll/") + k.name).c_str(), Transition,
                                     k);
    benchmark::RegisterBenchmark("Screens/DrawAll/Wave", Wave);
    benchmark::RegisterBenchmark("Screens/DrawAll/Zoom", Zoom);
    return true;
}();

}  // namespace
