// The adventure's drawing set up headless for the screen classes: the
// display device, the screen image, the image cache, the object manager
// with the scene fill of the saved state, an adventure archive of loose
// files in a temporary folder; a frame driver that runs frames in the
// shell's order; pictures and pixel models of the blends (5-6-5).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "adv/advgame.h"
#include "adv/config.h"
#include "adv/image.h"
#include "adv/imagecache.h"
#include "adv/infotables.h"
#include "adv/savestate.h"
#include "adv/screenclasses.h"
#include "adv/screenobject.h"
#include "adv/text.h"
#include "battle/frames.h"
#include "platform/gfx/bmpwrite.h"
#include "platform/gfx/ddraw.h"
#include "platform/host/host.h"
#include "platform/io/archives.h"
#include "platform/io/pacarchive.h"
#include "screens/transition.h"
#include "tests/platform/io/io_test_util.h"

namespace screens_test {

constexpr int32_t kW = 640;
constexpr int32_t kH = 480;

// ---------------------------------------------------------------------------
// Pixels (5-6-5) and the blend rules as the blitters state them.

struct Rgb {
    int r, g, b;
};
inline Rgb Split(uint16_t p) {
    return {p >> 11 & 31, p >> 5 & 63, p & 31};
}
inline uint16_t Join(Rgb c) {
    return uint16_t(c.r << 11 | c.g << 5 | c.b);
}
inline uint16_t Pixel(int r5, int g6, int b5) {
    return Join({r5, g6, b5});
}
inline int FloorDiv32(int v) {
    return v >= 0 ? v / 32 : -((-v + 31) / 32);
}
// One channel of the blend table at level k (0..31) for destination d and
// source s: level 0 is d (s = 0 gives 0), 31 is s, between d + floor(k (s -
// d) / 32), at least 1 when s is.
inline int Mix(int k, int d, int s) {
    if (k <= 0)
        return s == 0 ? 0 : d;
    if (k >= 31)
        return s;
    int v = d + FloorDiv32(k * (s - d));
    if (v == 0 && s >= 1)
        v = 1;
    return v;
}
template <class F>
inline uint16_t PerChannel(uint16_t d, uint16_t s, F f) {
    const Rgb a = Split(d), b = Split(s);
    return Join({f(a.r, b.r, 31), f(a.g, b.g, 63), f(a.b, b.b, 31)});
}
// Brightness level 0..31 (mode 5: param / 8).
inline uint16_t Darken(uint16_t s, int level) {
    if (level <= 0)
        return 0;
    return PerChannel(0, s, [&](int, int c, int) { return Mix(level, 0, c); });
}
// Brightness level 31..62 (mode 6: param / 8 + 31).
inline uint16_t Lighten(uint16_t s, int level) {
    if (level >= 62)
        return 0xFFFF;
    if (level <= 31)
        return s;
    return PerChannel(0, s, [&](int, int c, int max) { return Mix(62 - level, max, c); });
}
// Alpha blend at level 0..31 (mode 8: param / 8).
inline uint16_t Alpha(uint16_t d, uint16_t s, int level) {
    if (level <= 0)
        return d;
    return PerChannel(d, s, [&](int a, int b, int) { return Mix(level, a, b); });
}
// Subtractive alpha at level 0..63 (mode 11: param / 8).
inline uint16_t Subtract(uint16_t d, uint16_t s, int level) {
    return PerChannel(d, s, [&](int a, int b, int) { return std::max(0, a - level * b / 32); });
}
// Every channel times v / 32 (v 0..32).
inline uint16_t Scale(uint16_t s, int v) {
    return PerChannel(0, s, [&](int, int c, int) { return c * v >> 5; });
}
// Every channel moved toward its maximum by v / 32 (the mosaic into white).
inline uint16_t Whiten(uint16_t s, int v) {
    return PerChannel(0, s, [&](int, int c, int max) { return c + (max - c) * v / 32; });
}
// The source column of destination column i of a scaled blit.
inline int32_t StretchIndex(int32_t i, int32_t srcSize, int32_t dstSize) {
    if (i == 0)
        return 0;
    return static_cast<int32_t>((int64_t{i} * srcSize + dstSize - 1) / dstSize) - 1;
}

// A picture of the models, width x height pixels.
struct Picture {
    int32_t w = 0, h = 0;
    std::vector<uint16_t> px;
    uint16_t At(int32_t x, int32_t y) const { return px[size_t(y) * w + x]; }
};
// A picture whose pixels differ from place to place with channels that are
// multiples of 4 (some of them 0), so that the blends at levels that are
// multiples of 8 come out exact.
inline uint16_t PatternPixel(int32_t x, int32_t y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u ^ seed * 97u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return Pixel(4 * int(h & 7), 4 * int(h >> 3 & 15), 4 * int(h >> 7 & 7));
}
inline Picture Pattern(int32_t w, int32_t h, uint32_t seed) {
    Picture p{w, h, std::vector<uint16_t>(size_t(w) * h)};
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            p.px[size_t(y) * w + x] = PatternPixel(x, y, seed);
    return p;
}

// ---------------------------------------------------------------------------
// Images

inline Picture ReadImage(Image* image) {
    Picture p;
    if (!image || !image->Lock())
        return p;
    p.w = image->Width();
    p.h = image->Height();
    p.px.resize(size_t(p.w) * p.h);
    for (int32_t y = 0; y < p.h; ++y)
        std::memcpy(&p.px[size_t(y) * p.w], image->pixels + size_t(y) * image->pitch,
                    size_t(p.w) * 2);
    image->Unlock();
    return p;
}
inline void WriteImage(Image* image, const Picture& p) {
    if (!image || !image->Lock())
        return;
    for (int32_t y = 0; y < p.h && y < image->Height(); ++y)
        std::memcpy(image->pixels + size_t(y) * image->pitch, &p.px[size_t(y) * p.w],
                    size_t(std::min(p.w, image->Width())) * 2);
    image->Unlock();
}

// The number of pixels of the screen that differ from the model, with the
// first few named in the failure message.
inline ::testing::AssertionResult MatchesModel(const Picture& screen,
                                               const std::function<uint16_t(int, int)>& model) {
    if (screen.w != kW || screen.h != kH)
        return ::testing::AssertionFailure() << "no screen";
    int64_t wrong = 0;
    std::string first;
    for (int32_t y = 0; y < kH; ++y) {
        for (int32_t x = 0; x < kW; ++x) {
            const uint16_t want = model(x, y);
            const uint16_t got = screen.At(x, y);
            if (want != got && ++wrong <= 4) {
                char line[96];
                std::snprintf(line, sizeof line, " (%d,%d) 0x%04X, model 0x%04X", x, y, got, want);
                first += line;
            }
        }
    }
    if (wrong == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " pixels differ:" << first;
}

// ---------------------------------------------------------------------------
// Object parameter blocks of the launchers.

inline ObjectParams Words(std::initializer_list<std::pair<int, intptr_t>> words) {
    ObjectParams p;
    for (const auto& [index, value] : words)
        p.w[index] = value;
    return p;
}

// ---------------------------------------------------------------------------
// The fixture

// What a launcher does to the scene before the transition: nothing, reveal
// it (the on-view flag, the fill off), or set the on-view flag only.
enum Reveal { KEEP, REVEAL, ON_VIEW };

class ScreensTest : public io_test::TempDirTest {
protected:
    void SetUp() override {
        io_test::TempDirTest::SetUp();
        HostOptions options;
        options.headless = true;
        options.tracePath = tracePath_;
        ASSERT_EQ(Host_Init(options), 1);
        uint32_t fullScreen = 1;
        ASSERT_EQ(DD_Init(nullptr, kW, kH, 16, &fullScreen), 1);
        ASSERT_EQ(PixelFormat.maskG, 0x07E0) << "the models are of 5-6-5 pixels";
        std::memset(&Save, 0, sizeof Save);
        Save.bgLevel = 100;
        std::memset(&Config, 0, sizeof Config);
        SkipFlag = 0;
        CommandCounter = 0;
        Info_Clear();
        UiColours[0] = 0;
        UiColours[1] = DD_PackColor(240, 240, 240);
        SceneShake = {0, 0};
        RedrawFlags = 0;
        AdvArchive = new PacArchive;
        AdvArchive->Init();
        ImgCache = new ImageCache;
        ScreenImage = new Image(Image::BackBufferView{});
        ObjManager = new ObjectManager;
        ObjManager->Init();
        ObjManager->compose.screenFill = &Save.screenFill;
        ObjManager->compose.fillColour = &Save.fillColour;
        ObjManager->WatchPointer(&CurrentTransition);
        ObjManager->WatchPointer(&CurrentBackground);
        AdvGame = &game_;
    }

    void TearDown() override {
        delete ObjManager;
        ObjManager = nullptr;
        CurrentTransition = nullptr;
        CurrentBackground = nullptr;
        AdvGame = nullptr;
        delete ScreenImage;
        ScreenImage = nullptr;
        delete ImgCache;
        ImgCache = nullptr;
        delete AdvArchive;
        AdvArchive = nullptr;
        SkipFlag = 0;
        SceneShake = {0, 0};
        DD_Release();
        Host_Quit();
        io_test::TempDirTest::TearDown();
    }

    // A file of the adventure archive (added by its program path, relative
    // to the current folder, which is the temporary one).
    void PutFile(const std::string& name, const std::string& bytes) {
        io_test::WriteAll(At(name), bytes);
        ASSERT_EQ(AdvArchive->AddFile(name.c_str()), 1) << name;
    }
    void PutBmp(const std::string& name, const Picture& p) {
        ASSERT_EQ(Bmp_Write24(At(name).c_str(), p.px.data(), p.w, p.h, p.w * 2, false), 1);
        ASSERT_EQ(AdvArchive->AddFile(name.c_str()), 1) << name;
    }
    // A ".fil" mask of the screen's size from its value at each pixel.
    void PutMask(const std::string& name, const std::function<uint8_t(int, int)>& m) {
        std::string bytes(size_t(kW) * kH, '\0');
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x)
                bytes[size_t(y) * kW + x] = char(m(x, y));
        PutFile(name, bytes);
    }

    Picture Screen() { return ReadImage(ScreenImage); }
    void SetScreen(const Picture& p) { WriteImage(ScreenImage, p); }

    // A background holding the picture: made as a copy of the screen.
    BackgroundBase* ShowBackground(const Picture& p) {
        SetScreen(p);
        const ObjectParams words = Words({{1, -1}});
        ScreenObject* obj = Adv_AddObject(Screen_New(SCREEN_BACKGROUND), &words);
        ObjManager->FlushPending();
        return dynamic_cast<BackgroundBase*>(obj);
    }
    void RemoveBackground() {
        if (CurrentBackground)
            CurrentBackground->Kill();
    }

    // What the launchers do around the creation: the running transition
    // ended, the revealing ones set the on-view flag and switch the fill off
    // (the cross-fades only the flag), the object made and handed to the
    // manager, and the back buffer cleared after the revealing ones.
    ScreenTransition* Launch(int32_t id, const ObjectParams& params, Reveal reveal) {
        if (ScreenObject* current = CurrentTransition) {
            current->Kill();
            CurrentTransition = nullptr;
        }
        if (reveal != KEEP && CurrentBackground)
            CurrentBackground->revealed = 1;
        if (reveal == REVEAL)
            Save.screenFill = 0;
        ScreenObject* obj = Adv_AddObject(Screen_New(id), &params);
        if (reveal == REVEAL)
            ScreenImage->Clear();
        return dynamic_cast<ScreenTransition*>(obj);
    }

    // The trace lines of a kind ("screen" for "screen open X"), without
    // their frames: the lines equal to "KIND TEXT", or "KIND" for an empty
    // text.
    std::vector<std::string> TraceLines(const std::string& kind) {
        std::ifstream in(At("trace.txt"));
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) {
            const std::string rest = line.substr(line.find(' ') + 1);
            if (rest == kind || rest.compare(0, kind.size() + 1, kind + " ") == 0)
                out.push_back(rest);
        }
        return out;
    }
    // The live objects of a class on every layer and among those pending.
    template <class T>
    std::vector<T*> LiveObjects() {
        std::vector<T*> out;
        for (int layer = 0; layer < OBJ_LAYER_COUNT; ++layer)
            for (ScreenObject* obj : ObjManager->Layer(layer))
                if (auto* t = dynamic_cast<T*>(obj); t && !obj->dead)
                    out.push_back(t);
        for (ScreenObject* obj : ObjManager->Pending())
            if (auto* t = dynamic_cast<T*>(obj); t && !obj->dead)
                out.push_back(t);
        return out;
    }
    // The texts rendered since the last step (still pending after their
    // rendering), in UTF-8.
    std::vector<std::string> PendingTexts() {
        std::vector<std::string> out;
        for (ScreenObject* obj : ObjManager->Pending())
            if (auto* t = dynamic_cast<TextObject*>(obj))
                out.push_back(Host_SjisToUtf8(t->text));
        return out;
    }

    AdventureGame game_;
    // A trace file in the temporary folder, when a test sets it before
    // SetUp (empty: no trace).
    std::string tracePath_;
};

// Frames as the shell runs them: the adventure frame (compose, then the
// adventure update) or, while a transition is current, the task frame
// (update, then compose). The adventure update here is the script step,
// UpdateAll, FlushPending and DeleteDead.
class Shell {
public:
    std::function<void(int32_t frame)> script;        // the script step of a frame
    std::function<void(int32_t frame)> afterCompose;  // after each compose

    void Frame(bool draw = true) {
        if (CurrentTransition) {
            Update();
            if (draw)
                Compose();
        } else {
            if (draw)
                Compose();
            Update();
        }
        ++frame;
    }
    void Update() {
        if (script)
            script(frame);
        ObjManager->UpdateAll();
        ObjManager->FlushPending();
        ObjManager->DeleteDead();
    }
    void Compose() {
        ObjManager->DrawAll();
        RedrawFlags = 0;
        if (afterCompose)
            afterCompose(frame);
    }

    int32_t frame = 0;
};

}  // namespace screens_test
