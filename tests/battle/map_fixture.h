// Helpers of the map and camera tests: the engine's fixture (a headless
// display in either layout, a battle-side archive in a temporary folder,
// the task pool and sprite tables) with the map state made fresh, map
// records, map files written by the fixture writer, and a stand-in of the
// adventure's animation cache that records what the map asks of it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "battle/battle.h"
#include "battle/camera.h"
#include "battle/map.h"
#include "tests/engine/engine_fixture.h"
#include "tools/fixtures/mapwriter.h"

namespace map_test {

// The stand-in animation cache: a set exists for each name in `cuts`
// (compared whole), with the cell rectangles given.
struct FakeCuts {
    std::vector<std::string> names;
    std::vector<std::vector<Rect>> cells;
    std::vector<std::string> asked;
    int released = 0;
    int held = 0;
};
inline FakeCuts& Cuts() {
    static FakeCuts cuts;
    return cuts;
}
inline void InstallFakeCuts() {
    Cuts() = FakeCuts();
    MapAdv.getAni = [](const char* name) -> AniFile* {
        FakeCuts& c = Cuts();
        c.asked.push_back(name);
        for (size_t i = 0; i < c.names.size(); ++i) {
            if (c.names[i] == name) {
                ++c.held;
                // The map only hands the pointer back; it never reads it.
                return reinterpret_cast<AniFile*>(&c.cells[i]);
            }
        }
        return nullptr;
    };
    MapAdv.releaseAni = [](AniFile*) {
        ++Cuts().released;
        --Cuts().held;
    };
    MapAdv.cutCells = [](const AniFile* ani, std::vector<Rect>* out) {
        *out = *reinterpret_cast<const std::vector<Rect>*>(ani);
    };
}

inline MapLayer Layer(const char* bitmap, int32_t place, int32_t from = 480, int32_t to = 480) {
    MapLayer l = {};
    std::strncpy(l.bitmap, bitmap, sizeof l.bitmap - 1);
    l.place = place;
    l.scrollFrom = from;
    l.scrollTo = to;
    return l;
}

// Empties the database's map records.
inline void ClearMapRecords() {
    MapRec_Remove(&DbRoot.maps, &DbRoot.mapCount, -1);
}

class MapTest : public engine_test::EngineTest {
protected:
    void SetUp() override {
        engine_test::EngineTest::SetUp();
        ClearMapRecords();
        MapAdv = MapAdvHooks();
        BattleWorld.frameCounter = 0;
        GameMode = GM_BATTLE;
        MAP_Init();
        for (int32_t i = 0; i < ZOOM_SLOT_COUNT; ++i)
            *Bat_ZoomSlot(i) = ZoomSlot{0, {}, -999, -999, 0, 0};
    }
    void TearDown() override {
        MAP_Release();
        MAP_Init();
        ClearMapRecords();
        MapAdv = MapAdvHooks();
        engine_test::EngineTest::TearDown();
    }

    // Map record n of the database (appended) naming the map file base and
    // the layers.
    int32_t AddRecord(const std::string& file, const std::vector<MapLayer>& layers = {}) {
        const int32_t n = DbRoot.mapCount;
        EXPECT_EQ(MapRec_Add(&DbRoot.maps, &DbRoot.mapCount, n), 1);
        MapRecord& r = DbRoot.maps[n];
        std::strncpy(r.file, file.c_str(), sizeof r.file - 1);
        for (const MapLayer& l : layers) {
            EXPECT_EQ(MapLayer_Add(&r.layers, &r.layerCount, r.layerCount), 1);
            r.layers[r.layerCount - 1] = l;
        }
        return n;
    }
    // A map of w x h pixels, ground line at groundY, the given chips and a
    // chip image name (empty: none).
    static FixtureMap MakeMap(int32_t w, int32_t h, int32_t groundY,
                              const std::vector<uint16_t>& chips = {},
                              const std::string& chipImage = "") {
        FixtureMap m;
        m.width = w;
        m.height = h;
        m.entries[0] = {100, groundY};
        m.chips = chips;
        m.chipImage = chipImage;
        return m;
    }
    void AddMap(const std::string& name, const FixtureMap& map) {
        AddFile(name, Fixture_MapWrite(map));
    }
    // A chip image of w x h chips, chip number i a solid colour Colour(i).
    static uint32_t Colour(int32_t i) { return 0x102030u + uint32_t(i) * 0x203010u; }
    void AddChipImage(const std::string& name, int32_t columns, int32_t rows) {
        FixturePicture p{columns * 16, rows * 16, {}};
        for (int32_t y = 0; y < p.height; ++y)
            for (int32_t x = 0; x < p.width; ++x)
                p.rgb.push_back(Colour((y / 16) * columns + x / 16));
        AddPicture(name, p);
    }
    // The colour of chip number i as the display packs it.
    static uint16_t ChipPixel(int32_t i) {
        const uint32_t c = Colour(i);
        return Pack(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c));
    }
    // The view of the game: 640 x 480 at 100 %, scroll area n.
    void OpenGameView(int32_t area = -1, int32_t zoom = 1000) {
        MAP_SetScrollArea(area);
        MAP_OpenView(0, 0, 640, 480, 1000, zoom);
    }
};

class MapLayoutTest : public MapTest, public ::testing::WithParamInterface<bool> {
protected:
    bool Is555() const override { return GetParam(); }
};

}  // namespace map_test
