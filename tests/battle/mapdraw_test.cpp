// The map's drawing against a model, in 5-6-5 and 5-5-5: the chip layer,
// the parallax of the back layers through their clip rectangles, the front
// layers whole, cut by the cells of the front-layer cut and dithered, the
// brightness of the back and chip layers, the ground line, and draws that
// reach past their target or their bitmap.
#include <gtest/gtest.h>

#include "tests/battle/debug_toggle.h"
#include "tests/battle/map_fixture.h"

namespace map_test {
namespace {

// A layer picture whose pixels tell their coordinates apart in either
// layout: red the column within 32, blue the column's 32s, green the row
// within 32; never black (the colour key).
FixturePicture Coordinates(int32_t w, int32_t h) {
    FixturePicture p{w, h, {}};
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t r = uint32_t(x % 32) * 8, g = uint32_t(y % 32) * 8;
            const uint32_t b = (uint32_t(x / 32 + 1) * 8) & 0xF8;
            p.rgb.push_back(r << 16 | g << 8 | b);
        }
    }
    return p;
}

class MapDrawTest : public MapLayoutTest {
protected:
    void SetUp() override {
        MapLayoutTest::SetUp();
        target_ = MakeSurface(640, 480, kBackground);
        Spr_SetTarget(&target_);
        DD_SetClip(0, 0, 640, 480);
    }
    void TearDown() override {
        Spr_SetTarget(nullptr);
        Surf_Release(target_);
        MapLayoutTest::TearDown();
    }
    // The loaded surface of layer i.
    static const Surface* LayerSurface(int32_t i) {
        return SurfSlots[BattleMapData.layers[i].surfSlot].surface;
    }
    // Every pixel of the target: the layer's pixel at (x + dx, y + dy) inside
    // the rectangle r of the target, the background outside.
    void ExpectLayer(const Surface* layer, const Rect& r, int32_t dx, int32_t dy) {
        int bad = 0;
        for (int32_t y = 0; y < 480 && bad < 5; ++y) {
            for (int32_t x = 0; x < 640 && bad < 5; ++x) {
                const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                const uint16_t want = inside ? Px(layer, x + dx, y + dy) : kBackground;
                if (Px(target_, x, y) != want) {
                    ADD_FAILURE() << "at " << x << "," << y << ": " << Px(target_, x, y)
                                  << " instead of " << want;
                    ++bad;
                }
            }
        }
    }
    static constexpr uint16_t kBackground = 0x0841;
    Surface* target_ = nullptr;
};

TEST_P(MapDrawTest, TheChipLayerShowsTheGridUnderTheView) {
    AddChipImage("Grid.bmp", 4, 2);
    std::vector<uint16_t> chips;
    for (int32_t r = 0; r < 60; ++r)
        for (int32_t c = 0; c < 80; ++c)
            chips.push_back(uint16_t((c + r) % 8));
    chips[5] = 100;  // a square outside the chip image draws nothing
    AddMap("Grid.map", MakeMap(80 * 16, 60 * 16, 900, chips, "Grid.bmp"));
    ASSERT_EQ(MAP_Load(AddRecord("Grid")), 1);
    MAP_SetScrollArea(-1);
    MAP_OpenView(0, 0, 320, 240, 1000, 1000);
    MAP_JumpTo(500, 400);
    ASSERT_EQ(BattleMap.originX, 340);
    ASSERT_EQ(BattleMap.originY, 280);
    MAP_DrawChipLayer(target_, 0, 0, 1);
    for (int32_t y = 0; y < 240; y += 7) {
        for (int32_t x = 0; x < 320; x += 5) {
            const int32_t c = (340 + x) / 16, r = (280 + y) / 16;
            ASSERT_EQ(Px(target_, x, y), ChipPixel((c + r) % 8)) << x << "," << y;
        }
    }
    EXPECT_EQ(Px(target_, 320, 0), kBackground);  // the view ends at 320 x 240
    EXPECT_EQ(Px(target_, 0, 240), kBackground);

    // The map surface: chip 5 of the first row stayed empty (0).
    const Surface* map = SurfSlots[BattleMap.mapSurfSlot].surface;
    EXPECT_EQ(Px(map, 5 * 16 + 3, 4), 0);
    EXPECT_EQ(Px(map, 4 * 16 + 3, 4), ChipPixel(4));

    // Brightness 62 turns it white; the map under the view's top-left. The
    // empty chip is keyed: what the target held there stays.
    const uint16_t under = Px(target_, 5 * 16 + 3, 4);
    BattleMap.brightness = 62;
    BattleMap.originX = BattleMap.originY = 0;
    MAP_DrawChipLayer(target_, 0, 0, 1);
    EXPECT_EQ(Px(target_, 10, 10), 0xFFFF);
    EXPECT_EQ(Px(target_, 5 * 16 + 3, 4), under);
}

TEST_P(MapDrawTest, BackLayersScrollByTheirParallaxInsideTheirClips) {
    AddPicture("Wide.bmp", Coordinates(960, 480));
    FixtureMap m = MakeMap(1280, 480, 400, {0});
    m.clips[0] = {0, 0, 1280, 480};
    AddMap("Par.map", m);
    ASSERT_EQ(MAP_Load(AddRecord("Par", {Layer("Wide", 0)})), 1);
    OpenGameView();
    MAP_JumpTo(640, 240);
    ASSERT_EQ(BattleMap.originX, 320);
    MAP_DrawBackLayers();
    // ox = (960 - 640) x 320 / (1280 - 640) = 160.
    ExpectLayer(LayerSurface(0), {0, 0, 640, 480}, 160, 0);

    // Two clips, the second moved into the view and cut at its bottom.
    Surf_Fill(target_, nullptr, kBackground);
    BattleMapData.layerClips[0] = {320, 0, 640, 240};
    BattleMapData.layerClips[1] = {700, 300, 2000, 480};
    MAP_DrawBackLayers();
    const Surface* layer = LayerSurface(0);
    EXPECT_EQ(Px(target_, 0, 0), Px(layer, 160, 0));
    EXPECT_EQ(Px(target_, 319, 239), Px(layer, 479, 239));
    EXPECT_EQ(Px(target_, 320, 10), kBackground);
    EXPECT_EQ(Px(target_, 379, 300), kBackground);
    EXPECT_EQ(Px(target_, 380, 300), Px(layer, 540, 300));
    EXPECT_EQ(Px(target_, 639, 479), Px(layer, 799, 479));
    EXPECT_EQ(Px(target_, 500, 299), kBackground);
}

TEST_P(MapDrawTest, TheScrollRangeMovesTheLayerBottomAndTheFrontTakesTopAtLeastOne) {
    AddPicture("Tall.bmp", Coordinates(640, 480));
    FixtureMap m = MakeMap(640, 960, 900, {0});
    m.clips[0] = {0, 0, 640, 960};
    AddMap("Tall.map", m);
    ASSERT_EQ(MAP_Load(AddRecord("Tall", {Layer("Tall", 0, 400, 480)})), 1);
    OpenGameView();
    MAP_JumpTo(320, 480);
    ASSERT_EQ(BattleMap.originY, 240);
    // p = 240 x 100 / 480 = 50: top = 400 + 40 - 480 = -40, d = -280, so
    // rows from 280 at y 0, cut at the bitmap's bottom.
    MAP_DrawBackLayers();
    ExpectLayer(LayerSurface(0), {0, 0, 640, 200}, 0, 280);

    // A map as high as the view: the range counts as 1; at the top the
    // back layers take p = 0 (bottom edge at 400), the front ones p = 100
    // (at 480).
    archive_.Clear();
    archive_.Init();
    AddPicture("Tall.bmp", Coordinates(640, 480));
    AddMap("Flat.map", MakeMap(640, 480, 400, {0}));
    ClearMapRecords();
    ASSERT_EQ(MAP_Load(AddRecord("Flat", {Layer("Tall", 1, 400, 480)})), 1);
    OpenGameView();
    MAP_JumpTo(320, 240);
    ASSERT_EQ(BattleMap.originY, 0);
    Surf_Fill(target_, nullptr, kBackground);
    MAP_DrawFrontLayers();
    ExpectLayer(LayerSurface(0), {0, 0, 640, 480}, 0, 0);
    DbRoot.maps[0].layers[0].place = 0;
    BattleMapData.layerClips[0] = {0, 0, 640, 480};
    Surf_Fill(target_, nullptr, kBackground);
    MAP_DrawBackLayers();
    ExpectLayer(LayerSurface(0), {0, 0, 640, 400}, 0, 80);
}

TEST_P(MapDrawTest, OnlyTheBackLayersTakeTheBrightness) {
    AddBmp("Grey.bmp", 640, 480, 0x808080);
    FixtureMap m = MakeMap(640, 480, 400, {0});
    m.clips[0] = {0, 0, 640, 480};
    AddMap("Bright.map", m);
    ASSERT_EQ(MAP_Load(AddRecord("Bright", {Layer("Grey", 0), Layer("Grey", 1)})), 1);
    OpenGameView();
    MAP_JumpTo(320, 240);
    BattleMap.brightness = 62;
    MAP_DrawBackLayers();
    EXPECT_EQ(Px(target_, 100, 100), 0xFFFF);
    MAP_DrawFrontLayers();
    EXPECT_EQ(Px(target_, 100, 100), Pack(0x80, 0x80, 0x80));
}

TEST_P(MapDrawTest, TheCutDrawsOnlyWhatItsCellsCover) {
    AddPicture("Front.bmp", Coordinates(640, 480));
    AddMap("CutMap.map", MakeMap(640, 480, 400, {0}));
    InstallFakeCuts();
    Cuts().names = {"Front.ani"};
    Cuts().cells = {{{0, 0, 100, 100}, {200, 200, 300, 250}, {600, 400, 900, 900}}};
    ASSERT_EQ(MAP_Load(AddRecord("CutMap", {Layer("Front", 1)})), 1);
    OpenGameView();
    MAP_JumpTo(320, 240);
    MAP_DrawFrontLayers();
    const Surface* layer = LayerSurface(0);
    auto drawn = [&](int32_t x, int32_t y) { return Px(target_, x, y) == Px(layer, x, y); };
    EXPECT_TRUE(drawn(0, 0));
    EXPECT_TRUE(drawn(99, 99));
    EXPECT_FALSE(drawn(100, 50));
    EXPECT_FALSE(drawn(150, 150));
    EXPECT_TRUE(drawn(200, 200));
    EXPECT_TRUE(drawn(299, 249));
    EXPECT_FALSE(drawn(299, 250));
    EXPECT_TRUE(drawn(639, 479));  // a cell reaching past the layer is cut to it
    EXPECT_FALSE(drawn(599, 479));

    // Without the cut the layer is drawn whole.
    MAP_DropCut();
    MAP_DrawFrontLayers();
    ExpectLayer(layer, {0, 0, 640, 480}, 0, 0);
}

TEST_P(MapDrawTest, TheDitheredFrontLayersLeaveSomeOfTheSceneShowing) {
    AddBmp("Dither.bmp", 640, 480, 0xC04020);
    AddMap("Dither.map", MakeMap(640, 480, 400, {0}));
    ASSERT_EQ(MAP_Load(AddRecord("Dither", {Layer("Dither", 1)})), 1);
    OpenGameView();
    MAP_JumpTo(320, 240);
    MAP_DrawFrontLayersDither();
    int32_t drawn = 0, kept = 0;
    for (int32_t y = 0; y < 480; ++y) {
        for (int32_t x = 0; x < 640; ++x) {
            const uint16_t p = Px(target_, x, y);
            drawn += p == Pack(0xC0, 0x40, 0x20);
            kept += p == kBackground;
        }
    }
    EXPECT_GT(drawn, 640 * 480 / 4);
    EXPECT_GT(kept, 640 * 480 / 4);
    EXPECT_EQ(drawn + kept, 640 * 480);
}

TEST_P(MapDrawTest, DrawsThatReachPastTheirTargetOrBitmapAreCut) {
    // A layer narrower than the view: its source starts left of the bitmap,
    // so the piece starts as far right.
    AddPicture("Narrow.bmp", Coordinates(320, 480));
    FixtureMap m = MakeMap(1280, 480, 400, {0});
    m.clips[0] = {0, 0, 1280, 480};
    AddMap("Narrow.map", m);
    ASSERT_EQ(MAP_Load(AddRecord("Narrow", {Layer("Narrow", 0)})), 1);
    OpenGameView();
    MAP_JumpTo(640, 240);
    MAP_DrawBackLayers();
    // ox = (320 - 640) x 320 / 640 = -160.
    ExpectLayer(LayerSurface(0), {160, 0, 480, 480}, -160, 0);

    // A zoom far below the reference: a view of 1280 x 960 into a target of
    // 640 x 480 and a scene surface of 656 x 496.
    BattleMap.zoom = 500;
    MAP_UpdateViewSize();
    MAP_JumpTo(640, 240);
    DD_SetClip(0, 0, BattleMap.zoomW, BattleMap.zoomH);
    MAP_DrawBackLayers();
    MAP_DrawChipLayer(target_, 0, 0, 1);
    MAP_DrawFrontLayers();
    Surface* scene = SurfSlots[BattleMap.sceneSurfSlot].surface;
    Spr_SetTarget(&scene);
    MAP_DrawBackLayers();
    MAP_DrawChipLayer(scene, -20, -20, 1);
    MAP_DrawChipLayer(scene, 600, 400, 0);
}

TEST_P(MapDrawTest, TheGroundLineShowsWithItsDebugToggle) {
    AddMap("Ground.map", MakeMap(1280, 960, 700, {0}));
    ASSERT_EQ(MAP_Load(AddRecord("Ground")), 1);
    OpenGameView();
    MAP_JumpTo(640, 600);
    ASSERT_EQ(BattleMap.originY, 360);
    MAP_DrawChipLayer(target_, 0, 0, 1);
    EXPECT_NE(Px(target_, 10, 340), Pack(255, 0, 0));
    const battle_test::ScopedDebugToggle groundLine(DBG_GROUND_LINE);
    MAP_DrawChipLayer(target_, 0, 0, 1);
    // 640 pixels from 0; the line primitive leaves a surface's last column.
    EXPECT_EQ(Px(target_, 0, 340), Pack(255, 0, 0));
    EXPECT_EQ(Px(target_, 638, 340), Pack(255, 0, 0));
    EXPECT_NE(Px(target_, 10, 341), Pack(255, 0, 0));
}

// Through the scene: the scene renderer's hooks are the map's.
TEST_P(MapDrawTest, TheSceneDrawsTheMapThroughItsHooks) {
    AddChipImage("SceneChips.bmp", 1, 1);
    AddBmp("SceneBack.bmp", 640, 480, 0x3060C0);
    FixtureMap m = MakeMap(640, 480, 400, std::vector<uint16_t>(40 * 30, 0), "SceneChips.bmp");
    m.clips[0] = {0, 0, 640, 480};
    AddMap("Scene.map", m);
    ASSERT_EQ(MAP_Load(AddRecord("Scene", {Layer("SceneBack", 0)})), 1);
    OpenGameView();
    MAP_JumpTo(320, 240);
    Surface* back = target_;
    Spr_SetTarget(&back);
    Scene_Render();
    EXPECT_EQ(Px(target_, 100, 100), ChipPixel(0));
}

INSTANTIATE_TEST_SUITE_P(Layouts, MapDrawTest, ::testing::Bool(), engine_test::LayoutName);

}  // namespace
}  // namespace map_test
