// Helpers of the engine tests: a headless display in either pixel layout, a
// battle-side archive of files written into a temporary folder, the task
// pool and the sprite tables made fresh for each test and cleared after it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/capture.h"
#include "engine/exec.h"
#include "engine/mapstate.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/sprobj.h"
#include "engine/surfslot.h"
#include "engine/task.h"
#include "platform/gfx/ddraw.h"
#include "platform/io/archives.h"
#include "platform/io/gamestate.h"
#include "platform/io/pacarchive.h"
#include "platform/io/random.h"
#include "tests/platform/io/io_test_util.h"
#include "tests/support/headless_display.h"
#include "tools/fixtures/gfxwriters.h"
#include "tools/fixtures/sprwriter.h"

namespace engine_test {

// A chip of bitmap `bitmap`: its destination from the frame's origin, its
// source in the bitmap, its mode bits.
inline FixtureSprChip Chip(uint16_t bitmap, Rect dst, Rect src, uint16_t mode = 0) {
    FixtureSprChip c;
    c.bitmap = bitmap;
    c.dst = dst;
    c.src = src;
    c.mode = mode;
    return c;
}

class EngineTest : public io_test::TempDirTest {
protected:
    // The layout of the display; the pixel tests run in both.
    virtual bool Is555() const { return false; }

    void SetUp() override {
        io_test::TempDirTest::SetUp();
        ASSERT_EQ(display_.Open(Is555()), 1);
        archive_.Init();
        BattleArchive = &archive_;
        ASSERT_EQ(TASK_Init(), 1);
        ASSERT_EQ(Spr_Init(), 1);
        ScreenCapture.Init();
        Sys_Srand(12345);
        BattleMap = MapState();
        MapDraw = MapDrawHooks();
    }
    void TearDown() override {
        ScreenCapture.Release();
        TASK_FreeAll();
        Spr_Shutdown();
        for (int32_t i = 0; i < SURFSLOT_COUNT; ++i) {
            while (SurfSlots[i].refCount != 0) {
                int32_t slot = i;
                SurfSlot_Release(&slot);
            }
        }
        BattleMap = MapState();
        MapDraw = MapDrawHooks();
        Scene_AdvDrawScene = nullptr;
        Scene_EffectsLevel = nullptr;
        Scene_SeeThroughFront = nullptr;
        Spr_DebugIsOn = nullptr;
        GameMode = GM_ADVENTURE;
        BattleArchive = nullptr;
        archive_.Clear();
        display_.Close();
        io_test::TempDirTest::TearDown();
    }

    // A file of the battle-side archive.
    void AddFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        io_test::WriteAll(At(name), std::string(bytes.begin(), bytes.end()));
        ASSERT_EQ(archive_.AddFile(name.c_str()), 1);
    }
    // A 24-bit BMP of one colour, or of the colours given row by row.
    void AddBmp(const std::string& name, int32_t w, int32_t h, uint32_t rgb) {
        AddPicture(name, {w, h, std::vector<uint32_t>(size_t(w) * h, rgb)});
    }
    void AddPicture(const std::string& name, const FixturePicture& p) {
        std::vector<uint8_t> bytes = Fixture_BmpWrite(p, {});
        ASSERT_FALSE(bytes.empty());
        AddFile(name, bytes);
    }
    // A sprite file loaded into a free slot; -1 when it does not load.
    int32_t LoadSpr(const std::string& name, const FixtureSpr& spr) {
        AddFile(name, Fixture_SprWrite(spr));
        const int32_t n = Spr_FindFree();
        return Spr_Load(n, name.c_str(), 0) ? n : -1;
    }

    // A surface of w x h filled with pixel (keyed at 0).
    static Surface* MakeSurface(int32_t w, int32_t h, uint16_t pixel) {
        Surface* s = Surf_Create(w, h, SURF_SYSTEMMEMORY);
        Surf_SetColorKey(s, 0);
        Surf_Fill(s, nullptr, pixel);
        return s;
    }
    static uint16_t Px(const Surface* s, int32_t x, int32_t y) {
        return s->pixels[size_t(y) * size_t(s->width) + size_t(x)];
    }
    static uint16_t Pack(uint8_t r, uint8_t g, uint8_t b) { return DD_PackColor(r, g, b); }

    HeadlessDisplay display_;
    PacArchive archive_;
};

// The same tests in 5-6-5 and 5-5-5.
class EngineLayoutTest : public EngineTest, public ::testing::WithParamInterface<bool> {
protected:
    bool Is555() const override { return GetParam(); }
};

inline std::string LayoutName(const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "Layout555" : "Layout565";
}

}  // namespace engine_test
