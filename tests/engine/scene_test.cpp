// The battle scene and the screen capture: the view and its zoom, blur, the
// draw order, shadows and the ground cut, the scene's chip modes, the map's
// layers around the sprites; the capture's picture and fade, its task
// deleted under it, and the interface layer's order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/blend.h"
#include "tests/engine/engine_fixture.h"

namespace {

using engine_test::Chip;
using engine_test::EngineLayoutTest;

std::vector<std::string>* g_calls = nullptr;
uint16_t g_sceneColour = 0;

class Scene : public EngineLayoutTest {
protected:
    void SetUp() override {
        EngineLayoutTest::SetUp();
        GameMode = GM_BATTLE;
        FixturePicture p{16, 32, std::vector<uint32_t>(16 * 32, 0xC83232)};
        for (int x = 0; x < 16; ++x)
            p.rgb[size_t(31 * 16 + x)] = 0x32C832;  // a green bottom row
        AddPicture("man.bmp", p);
        AddBmp("blue.bmp", 16, 32, 0x3232C8);
        FixtureSpr spr;
        spr.bitmaps = {"man", "blue"};
        spr.frames.resize(4);
        // Standing on its origin.
        spr.frames[0].chips = {Chip(0, {-8, -32, 8, 0}, {0, 0, 16, 32})};
        spr.frames[1].chips = {Chip(1, {-8, -32, 8, 0}, {0, 0, 16, 32})};
        spr.frames[2].chips = {Chip(1, {-8, -32, 8, 0}, {0, 0, 16, 32}, 8)};
        file_ = LoadSpr("man.spr", spr);
        ASSERT_GE(file_, 0);
        OpenMap(1000, 600, 1000);
        g_sceneColour = Pack(20, 40, 60);
        MapDraw.drawBackLayers = [] {
            Surf_Fill(Spr_TargetSurface(), nullptr, g_sceneColour);
            if (g_calls)
                g_calls->push_back("back");
        };
    }
    void TearDown() override {
        g_calls = nullptr;
        EngineLayoutTest::TearDown();
    }
    // A map of w x h at zoom (1000 = 100 %) on the whole screen.
    void OpenMap(int32_t w, int32_t h, int32_t zoom) {
        MapState& m = BattleMap;
        m.loaded = 1;
        m.width = w;
        m.height = h;
        m.groundLine = 400;
        m.screenW = m.maxW = 640;
        m.screenH = m.maxH = 480;
        m.zoom = zoom;
        m.zoomW = 640 * 1000 / zoom;
        m.zoomH = 480 * 1000 / zoom;
        m.centreX = m.zoomW / 2;
        m.centreY = m.zoomH / 2;
        if (m.sceneSurfSlot < 0)
            m.sceneSurfSlot = SurfSlot_Create(640 + 16, 480 + 16, 0);
    }
    Surface* SceneSurface() const { return SurfSlots[BattleMap.sceneSurfSlot].surface; }
    // A scene sprite of frame f at (x, y) with draw priority p.
    Task* Man(int32_t f, int32_t x, int32_t y, int32_t p = 150) {
        return TASK_CreateSprite(file_, f, x, y, p, TASK_EFFECT);
    }
    void Render() {
        Scene_Present();  // the view origin from the centre; SkipDraw holds the rest
        Scene_Render();
    }
    uint16_t Back(int32_t x, int32_t y) const { return Px(BackBuffer, x, y); }

    int32_t file_ = -1;
};

TEST_P(Scene, At100PercentTheSceneIsCopiedOneToOne) {
    SkipDraw = 1;
    Man(0, 100, 200);
    Surf_Fill(BackBuffer, nullptr, 0xFFFF);
    Render();
    Surface* scene = SceneSurface();
    for (int32_t y = 0; y < 480; y += 7)
        for (int32_t x = 0; x < 640; x += 5)
            ASSERT_EQ(Back(x, y), Px(scene, x, y)) << x << "," << y;
    EXPECT_EQ(Back(100, 190), Pack(200, 50, 50));
    EXPECT_EQ(Back(100, 150), g_sceneColour);

    // At 200 % half of it fills the view.
    OpenMap(1000, 600, 2000);
    Render();
    std::vector<uint16_t> want(640 * 480);
    Surface* oracle = MakeSurface(640, 480, 0);
    Rect dst = {0, 0, 640, 480};
    const Rect src = {0, 0, 320, 240};
    Blt_Stretch(oracle, &dst, scene, &src, 0, 0);
    EXPECT_EQ(std::memcmp(oracle->pixels.get(), BackBuffer->pixels.get(), 640 * 480 * 2), 0);
    Surf_Release(oracle);
    SkipDraw = 0;
}

TEST_P(Scene, TheViewOriginFollowsTheCentreAndStopsAtTheFarEdges) {
    SkipDraw = 1;
    struct Case {
        int32_t centreX, centreY, wantX, wantY;
    };
    const Case cases[] = {
        {500, 300, 180, 60},
        {950, 580, 1000 - 640, 600 - 480},  // pulled back at the right and bottom
        {100, 50, 100 - 320, 50 - 240},     // no lower limit here
    };
    for (const Case& c : cases) {
        BattleMap.centreX = c.centreX;
        BattleMap.centreY = c.centreY;
        Scene_Present();
        EXPECT_EQ(BattleMap.originX, c.wantX);
        EXPECT_EQ(BattleMap.originY, c.wantY);
    }
    // Sprites are placed in map coordinates.
    BattleMap.centreX = 500;
    BattleMap.centreY = 300;
    Man(1, 300, 200);
    Render();
    EXPECT_EQ(Back(120, 139), Pack(50, 50, 200));
    EXPECT_EQ(Back(120, 141), g_sceneColour);
    SkipDraw = 0;
}

TEST_P(Scene, BlurBlendsTheCountedFramesHalfOverThePreviousPicture) {
    SkipDraw = 1;
    const uint16_t before = Pack(200, 200, 200);
    struct Case {
        int32_t effects;
        std::vector<bool> blended;
        int8_t blurLeft;
    };
    const Case cases[] = {
        {0, {true, true, true, false, false}, 0},
        {1, {true, true, true, false, false}, 0},
        {2, {false, false, false, false, false}, 3},  // no blur: the counter stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("effects " + std::to_string(c.effects));
        Scene_EffectsLevel = &c.effects;
        BattleMap.blur = 3;
        Surf_Fill(BackBuffer, nullptr, before);
        std::vector<bool> blended;
        for (size_t i = 0; i < c.blended.size(); ++i) {
            const uint16_t old = Back(5, 5);
            Render();
            blended.push_back(Back(5, 5) != g_sceneColour);
            if (blended.back()) {
                // Half of each channel of the two, rounded down.
                Surface* a = MakeSurface(1, 1, old);
                Surface* b = MakeSurface(1, 1, g_sceneColour);
                Blt_Half(a, 0, 0, b, nullptr, 0, 0);
                EXPECT_EQ(Back(5, 5), Px(a, 0, 0));
                Surf_Release(a);
                Surf_Release(b);
            }
        }
        EXPECT_EQ(blended, c.blended);
        EXPECT_EQ(BattleMap.blur, c.blurLeft);
    }
    SkipDraw = 0;
}

TEST_P(Scene, HigherPrioritiesAreDrawnFirstAndOnlyTheSceneObjects) {
    SkipDraw = 1;
    Task* under = Man(0, 100, 200, 200);
    Task* over = Man(1, 104, 200, 130);
    Task* menu = Man(0, 300, 300, 100);  // the interface layer: not in the scene
    Task* hidden = Man(0, 400, 300, 140);
    SprObj_Get(TASK_MainSprite(hidden))->visible = 0;
    Render();
    EXPECT_EQ(Back(93, 190), Pack(200, 50, 50));   // only under
    EXPECT_EQ(Back(100, 190), Pack(50, 50, 200));  // both: over on top
    EXPECT_EQ(Back(300, 290), g_sceneColour);
    EXPECT_EQ(Back(400, 290), g_sceneColour);
    int16_t list[SCENE_LIST_SIZE];
    Scene_CollectSprites(list);
    EXPECT_EQ(list[0], TASK_MainSprite(under));
    EXPECT_EQ(list[1], TASK_MainSprite(over));
    EXPECT_EQ(list[2], SCENE_LIST_END);
    // A second object is drawn in place of the first.
    const int32_t second = SprObj_FindFree();
    SprObj_Create(second, over->index, 250, 20, 400, file_, 0);
    over->sprite->sprObj2 = second;
    Scene_CollectSprites(list);
    EXPECT_EQ(list[0], second);
    EXPECT_EQ(list[1], TASK_MainSprite(under));
    (void)menu;
    SkipDraw = 0;
}

TEST_P(Scene, TheGroundCutSinksASpriteIntoTheGround) {
    SkipDraw = 1;
    // Standing 10 pixels below the ground line: its lowest 10 source rows
    // go, the rest keeps its place.
    Task* t = Man(0, 100, 410);
    SpriteObject* o = SprObj_Get(TASK_MainSprite(t));
    o->groundCut = 1;
    Render();
    EXPECT_EQ(Back(100, 377), g_sceneColour);
    EXPECT_EQ(Back(100, 378), Pack(200, 50, 50));
    EXPECT_EQ(Back(100, 399), Pack(200, 50, 50));
    EXPECT_EQ(Back(100, 400), g_sceneColour);  // cut: neither the rest nor the green row
    EXPECT_EQ(Back(100, 409), g_sceneColour);
    // Lifted by its height above the ground line it is whole again.
    o->height = 20;
    Render();
    EXPECT_EQ(Back(100, 389), Pack(50, 200, 50));
    // Wholly below the ground line, or of scale 0: nothing, and no fault.
    o->height = 0;
    o->y = 440;
    Render();
    EXPECT_EQ(Back(100, 420), g_sceneColour);
    o->y = 410;
    o->scaleY = 0;
    Render();
    EXPECT_EQ(Back(100, 390), g_sceneColour);
    SkipDraw = 0;
}

TEST_P(Scene, ShadowsDarkenTheGroundUnderTheSprite) {
    SkipDraw = 1;
    Task* t = Man(0, 100, 380);  // 20 pixels above the ground line
    Render();
    const uint16_t plain = Back(100, 402);
    EXPECT_EQ(plain, g_sceneColour);
    struct Case {
        uint8_t mode;
        int32_t lastShadowRow;  // of the ground line and below
    };
    // e = 20: top = 400 + (20 >> 4) = 401; full height 32, squashed 127/256.
    const Case cases[] = {{2, 401 + 32 - 1}, {1, 401 + 32 * 127 / 256 - 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        t->sprite->shadow = c.mode;
        Render();
        EXPECT_EQ(Back(100, 400), g_sceneColour);
        EXPECT_NE(Back(100, 401), g_sceneColour);
        EXPECT_NE(Back(100, c.lastShadowRow), g_sceneColour);
        EXPECT_EQ(Back(100, c.lastShadowRow + 1), g_sceneColour);
        EXPECT_EQ(Back(120, 410), g_sceneColour);      // beside it
        EXPECT_EQ(Back(100, 370), Pack(200, 50, 50));  // the sprite itself
    }
    // A surface object's shadow lies under it on the ground line too.
    const int32_t slot = SurfSlot_Create(16, 8, 0);
    Surf_Fill(SurfSlots[slot].surface, nullptr, 0xFFFF);
    Task* box = TASK_Create(TASK_EFFECT, 16);
    TASK_AttachSprite(box)->surfSlot = slot;
    box->sprite->sprObj = SprObj_FindFree();
    SprObj_CreateSurface(box->sprite->sprObj, box->index, 150, 300, 390, slot, nullptr);
    box->sprite->shadow = 2;
    Render();
    EXPECT_NE(Back(305, 401), g_sceneColour);
    EXPECT_EQ(Back(305, 401 + 8), g_sceneColour);
    EXPECT_EQ(Back(299, 402), g_sceneColour);
    SkipDraw = 0;
}

TEST_P(Scene, TheSceneLetsAChipKeepItsOwnTransparency) {
    SkipDraw = 1;
    Surface* blue = Spr_GetBitmap(file_, 1);
    struct Case {
        const char* name;
        uint32_t mode;
        uint16_t p1;
        bool additive;  // else alpha 16
    };
    const Case cases[] = {
        {"a plain object", 0, 0, true},
        {"an object without transparency of its own", 0x4000, 0, true},
        {"an alpha object", 0x40, 16, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = Man(2, 100, 200);
        SpriteObject* o = SprObj_Get(TASK_MainSprite(t));
        o->mode = int32_t(c.mode);
        o->p1 = c.p1;
        Render();
        Surface* want = MakeSurface(16, 32, g_sceneColour);
        if (c.additive)
            Blt_Add(want, 0, 0, blue, nullptr, 0, 1);
        else
            Blt_Alpha(want, 0, 0, blue, nullptr, 16, 0, 1);
        EXPECT_EQ(Back(100, 180), Px(want, 8, 12));
        Surf_Release(want);
        TASK_Delete(t);
    }
    SkipDraw = 0;
}

TEST_P(Scene, ABakedSceneSpriteStaysWhereItWas) {
    SkipDraw = 1;
    Task* t = Man(0, 100, 200);
    Render();
    const std::vector<uint16_t> before(BackBuffer->pixels.get(),
                                       BackBuffer->pixels.get() + 640 * 480);
    Spr_Free(file_, 1);
    ASSERT_EQ(SprObj_Get(TASK_MainSprite(t))->type, SPROBJ_SURFACE);
    Render();
    EXPECT_TRUE(std::equal(before.begin(), before.end(), BackBuffer->pixels.get()));
    SkipDraw = 0;
}

TEST_P(Scene, TheMapsLayersGoAroundTheSpritesAsTheSettingSays) {
    SkipDraw = 1;
    std::vector<std::string> calls;
    g_calls = &calls;
    MapDraw.drawChipLayer = [](Surface* target, int32_t, int32_t, int32_t key) {
        EXPECT_EQ(target, Spr_TargetSurface());
        EXPECT_EQ(key, 1);
        g_calls->push_back("chip");
    };
    MapDraw.drawFrontLayers = [] { g_calls->push_back("front"); };
    MapDraw.drawFrontLayersDither = [] { g_calls->push_back("dither"); };
    static Surface* effectTarget;
    static int32_t effectX, effectY;
    Scene_AdvDrawEffectLayer = [](Surface* s, int32_t x, int32_t y) {
        effectTarget = s;
        effectX = x;
        effectY = y;
        g_calls->push_back("effects");
    };
    Task* t = TASK_Create(TASK_EFFECT, 16);
    TASK_AttachSprite(t)->sprObj = 7;
    SprObj_CreateCustom(7, t->index, 200, [](int32_t) { g_calls->push_back("sprites"); });
    BattleMap.zoomOffX = 3;
    BattleMap.zoomOffY = -4;
    int32_t seeThrough = 1;
    Scene_SeeThroughFront = &seeThrough;
    Render();
    EXPECT_EQ(calls,
              (std::vector<std::string>{"back", "chip", "front", "sprites", "dither", "effects"}));
    EXPECT_EQ(effectTarget, SceneSurface());
    EXPECT_EQ(effectX, 3);
    EXPECT_EQ(effectY, -4);
    calls.clear();
    seeThrough = 0;
    Render();
    EXPECT_EQ(calls, (std::vector<std::string>{"back", "chip", "sprites", "front", "effects"}));
    // The render target and the clip are put back.
    EXPECT_EQ(SprTarget, &BackBuffer);
    EXPECT_EQ(ClipRect.right, 640);
    Scene_AdvDrawEffectLayer = nullptr;
    SkipDraw = 0;
}

TEST_P(Scene, PresentComposesUnlessTheFrameIsSkippedOrAMoviePlays) {
    static int draws;
    draws = 0;
    Scene_AdvDraw = [] { ++draws; };
    SkipDraw = 0;
    Scene_Present();
    EXPECT_EQ(draws, 1);
    SkipDraw = 1;
    Scene_Present();
    EXPECT_EQ(draws, 1);
    SkipDraw = 0;
    Scene_MoviePlaying = [] { return 1; };
    Scene_Present();
    EXPECT_EQ(draws, 2);
    Scene_MoviePlaying = nullptr;
    Scene_AdvDraw = nullptr;
}

// The screen capture.

class Capture : public Scene {
protected:
    void SetUp() override {
        Scene::SetUp();
        SkipDraw = 1;
        Scene_AdvDrawScene = [] {
            Surf_Fill(BackBuffer, nullptr, 0);
            ScreenCapture.Draw();
            ScreenCapture.RenderScene();
        };
    }
    void TearDown() override {
        SkipDraw = 0;
        Scene::TearDown();
    }
};

TEST_P(Capture, TheCaptureFreezesTheSceneAndIsDrawnOpaque) {
    Man(0, 100, 200);
    ScreenCapture.Capture();
    ASSERT_EQ(ScreenCapture.state, 1);
    Task* t = ScreenCapture.GetTask();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->category, TASK_PARTS);
    EXPECT_EQ(SprObj_Get(TASK_MainSprite(t))->priority, 250);
    // The capture is left out of the live scene only because no scene is
    // rendered while it is held.
    TASK_Delete(TASK_Get(TaskActiveHead));  // the sprite
    Surf_Fill(BackBuffer, nullptr, 0x1234);
    ScreenCapture.Draw();
    EXPECT_EQ(Back(100, 190), Pack(200, 50, 50));
    EXPECT_EQ(Back(300, 300), g_sceneColour);
    // A second capture grabs the frozen copy as it is drawn now.
    ScreenCapture.Capture();
    EXPECT_EQ(ScreenCapture.GetTask(), t);
    Surf_Fill(BackBuffer, nullptr, 0);
    ScreenCapture.Draw();
    EXPECT_EQ(Back(100, 190), Pack(200, 50, 50));
    // Nothing of the battle is rendered in the adventure.
    ScreenCapture.Release();
    EXPECT_EQ(t->active, 0);
    GameMode = GM_ADVENTURE;
    Surf_Fill(BackBuffer, nullptr, 0x1234);
    ScreenCapture.Draw();
    ScreenCapture.RenderScene();
    EXPECT_EQ(Back(300, 300), 0x1234);
    GameMode = GM_BATTLE;
    ScreenCapture.RenderScene();
    EXPECT_EQ(Back(300, 300), g_sceneColour);
}

TEST_P(Capture, AFadeKeepsTheTaskBusyForItsFrames) {
    ScreenCapture.Capture();
    ScreenCapture.FadeTo(31, 16, 60);
    const SpriteObject* o = SprObj_Get(TASK_MainSprite(ScreenCapture.GetTask()));
    EXPECT_EQ(o->mode, 0x200);
    for (int f = 0; f < 60; ++f) {
        EXPECT_EQ(ScreenCapture.IsBusy(), 1) << f;
        TASK_RunAll();
    }
    EXPECT_EQ(ScreenCapture.IsBusy(), 0);
    EXPECT_EQ(o->p1, 16);
    for (int f = 0; f < 5; ++f)
        TASK_RunAll();
    EXPECT_EQ(o->p1, 16);
    // The fade is drawn: darker than the frozen picture.
    Surf_Fill(BackBuffer, nullptr, 0);
    ScreenCapture.Draw();
    EXPECT_NE(Back(300, 300), g_sceneColour);
    // Back up from the current level.
    ScreenCapture.FadeTo(-999, 31, 15);
    for (int f = 0; f < 15; ++f)
        TASK_RunAll();
    EXPECT_EQ(o->p1, 31);
}

TEST_P(Capture, ADeletedCaptureTaskIsNeverTakenForTheTaskThatReusesItsRecord) {
    ScreenCapture.Capture();
    Task* t = ScreenCapture.GetTask();
    const int16_t record = t->index;
    TASK_DeleteBattle();
    EXPECT_EQ(ScreenCapture.GetTask(), nullptr);
    EXPECT_EQ(ScreenCapture.state, 1);
    EXPECT_EQ(ScreenCapture.IsBusy(), 0);
    ScreenCapture.FadeTo(31, 0, 5);  // nothing to fade

    // Hand the record on: a menu picture of another task gets it.
    AddBmp("menu.bmp", 640, 480, 0xFFFFFF);
    Task* other = nullptr;
    while (!other || other->index != record) {
        other = TASK_CreateBitmap("menu.bmp", nullptr, 0, 0, 10, TASK_PARTS);
        ASSERT_NE(other, nullptr);
    }
    Surf_Fill(BackBuffer, nullptr, 0x1234);
    ScreenCapture.Draw();  // neither the old picture nor the other task's
    EXPECT_EQ(Back(10, 10), 0x1234);
    EXPECT_EQ(ScreenCapture.IsBusy(), 0);
    ScreenCapture.Release();  // merely resets the state
    EXPECT_EQ(ScreenCapture.state, 0);
    EXPECT_TRUE(other->active);
    // A new capture makes a task of its own (in a record freed for it: the
    // pool is full).
    TASK_Delete(TASK_Get(TaskActiveHead));
    ScreenCapture.Capture();
    ASSERT_NE(ScreenCapture.GetTask(), nullptr);
    EXPECT_NE(ScreenCapture.GetTask(), other);
    EXPECT_TRUE(other->active);
}

TEST_P(Capture, ACaptureTaskWithoutItsPictureTakesNothing) {
    ScreenCapture.Capture();
    Task* t = ScreenCapture.GetTask();
    SurfSlot_Release(&t->sprite->surfSlot);
    ScreenCapture.state = 0;
    ScreenCapture.Capture();
    EXPECT_EQ(ScreenCapture.state, 0);
    EXPECT_EQ(display_.TraceLines("box").size(), 1u);
    ScreenCapture.Release();
    // No surface for a new one: the first box, and no task is left behind.
    for (int32_t i = 0; i < SURFSLOT_COUNT; ++i)
        if (SurfSlots[i].refCount == 0)
            SurfSlot_Create(1, 1, 0);
    const int32_t tasks = TaskCounts[TASK_PARTS];
    ScreenCapture.Capture();
    EXPECT_EQ(ScreenCapture.state, 0);
    EXPECT_EQ(ScreenCapture.GetTask(), nullptr);
    EXPECT_EQ(TaskCounts[TASK_PARTS], tasks);
}

TEST_P(Capture, InterfaceSpritesOfEqualPriorityKeepTheTaskOrder) {
    GameMode = GM_ADVENTURE;
    Task* a = Man(0, 100, 100, 5);
    Task* b = Man(0, 108, 100, 0);
    Task* c = Man(1, 104, 100, 5);
    int16_t list[SCENE_LIST_SIZE];
    Scene_CollectLayer(list, false);
    EXPECT_EQ(list[0], TASK_MainSprite(a));
    EXPECT_EQ(list[1], TASK_MainSprite(c));
    EXPECT_EQ(list[2], TASK_MainSprite(b));
    EXPECT_EQ(list[3], SCENE_LIST_END);
    Surf_Fill(BackBuffer, nullptr, 0);
    TASK_DrawSprites();
    EXPECT_EQ(Back(94, 90), Pack(200, 50, 50));   // a alone
    EXPECT_EQ(Back(98, 90), Pack(50, 50, 200));   // c over a: the later of equals
    EXPECT_EQ(Back(110, 90), Pack(200, 50, 50));  // b, priority 0, over c
}

INSTANTIATE_TEST_SUITE_P(Layouts, Scene, ::testing::Bool(), engine_test::LayoutName);
INSTANTIATE_TEST_SUITE_P(Layouts, Capture, ::testing::Bool(), engine_test::LayoutName);

}  // namespace
