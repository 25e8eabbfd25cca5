// The battle map: the map file's streams, loading, refusals, layers, the
// front-layer cut and the release.
#include <gtest/gtest.h>

#include "platform/io/random.h"
#include "tests/battle/map_fixture.h"

namespace map_test {
namespace {

// The version box's text as the trace holds it (UTF-8).
const std::string kVersionBox = reinterpret_cast<const char*>(u8"マップバージョン");

// A grid of cols x rows chips ready for the decoders, with a chip image of
// imageColumns chips across (0: none).
class StreamTest : public MapTest {
protected:
    // Sets up the grid by hand, without a map file, so a decoder can be run alone. The assign
    // zeroes each cell again, which lets a test call this once per case. The bitmap is 32 pixels
    // high, two rows of chips, so imageColumns = 4 holds chips 0 to 7. With imageColumns 0 the
    // chip slot keeps the -1 that MAP_Init left.
    void Grid(int16_t cols, int16_t rows, int32_t imageColumns) {
        MapData& d = BattleMapData;
        d.columns = cols;
        d.rows = rows;
        d.chips.assign(size_t(cols) * rows, MapChip{0, 0, 0, 0});
        if (imageColumns > 0) {
            AddBmp("Chips.bmp", imageColumns * 16, 32, 0x808080);
            d.chipSlot = SurfSlot_Load("Chips.bmp", 0);
            ASSERT_GE(d.chipSlot, 0);
        }
    }
    // Writes each value as two bytes, low byte first, and drops the bits above 16: {5, 0xFFFF}
    // becomes 05 00 FF FF.
    static std::vector<uint8_t> Words(const std::vector<uint32_t>& words) {
        std::vector<uint8_t> out;
        for (uint32_t w : words) {
            out.push_back(uint8_t(w));
            out.push_back(uint8_t(w >> 8));
        }
        return out;
    }
};

// Chip numbers (-1: untouched) as the decoder left the grid, from the
// squares it wrote with a chip image four chips wide.
std::vector<int32_t> ChipNumbers() {
    // Works back from the square to the number: srcX 16 and srcY 16 give 16 / 16 * 4 + 16 / 16 =
    // 5. Chip 0 has its square at 0, 0 and so reads as untouched; the cases below therefore use
    // numbers from 1 up.
    std::vector<int32_t> out;
    for (const MapChip& c : BattleMapData.chips) {
        if (c.srcX == 0 && c.srcY == 0 && c.attr1 == 0)
            out.push_back(-1);
        else
            out.push_back(int32_t(c.srcY / 16 * 4 + c.srcX / 16));
    }
    return out;
}

// Two equal words in a row open a run, and the word after them is the length of the whole run, the
// pair included: 5, 5, 3, 7 gives three cells of 5 and one of 7. A word that differs from the next
// stands for one cell, and 0xFFFF ends the stream. Decoding also stops at the end of the bytes or
// of the grid, so a count of 40 on 6 cells fills 6. A pair whose count is absent writes nothing.
TEST_F(StreamTest, ChipStreamsFillTheGridInRowOrder) {
    struct Case {
        const char* what;
        std::vector<uint32_t> words;
        std::vector<int32_t> chips;  // chip numbers of the 6 cells, -1 untouched
        // Counts cells written, not words read: 9, 9, 40 on this grid is 6.
        int32_t filled;
        bool oddByte = false;
    };
    const Case cases[] = {
        {"a run, then one chip", {5, 5, 3, 7, 0xFFFF}, {5, 5, 5, 7, -1, -1}, 4},
        {"a run of 0 fills nothing", {5, 5, 0, 0xFFFF}, {-1, -1, -1, -1, -1, -1}, 0},
        {"the end first", {0xFFFF, 5, 6}, {-1, -1, -1, -1, -1, -1}, 0},
        {"longer than the grid", {9, 9, 40, 1, 0xFFFF}, {9, 9, 9, 9, 9, 9}, 6},
        {"a lone chip past the grid", {1, 2, 3, 5, 6, 7, 8, 0xFFFF}, {1, 2, 3, 5, 6, 7}, 6},
        {"no end marker", {2, 6}, {2, 6, -1, -1, -1, -1}, 2},
        {"a run without its count", {3, 3}, {-1, -1, -1, -1, -1, -1}, 0},
        {"a last chip beside a stray byte", {6}, {6, -1, -1, -1, -1, -1}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Grid(3, 2, 4);
        std::vector<uint8_t> bytes = Words(c.words);
        // The stream becomes 06 00 12. The odd byte is half a word and must not be taken for a
        // chip.
        if (c.oddByte)
            bytes.push_back(0x12);
        // Starts at a value no case expects, so a decoder that never wrote the count would fail
        // even where 0 is right.
        int32_t filled = -1;
        EXPECT_EQ(MAP_DecodeChips(bytes.data(), uint32_t(bytes.size()), &filled), 1);
        EXPECT_EQ(filled, c.filled);
        EXPECT_EQ(ChipNumbers(), c.chips);
        // Grid loads the chip image into a new slot for each case and overwrites chipSlot, so the
        // old slot has to go back first.
        SurfSlot_Release(&BattleMapData.chipSlot);
    }
}

// The square is number % columns across and number / columns down, times 16. With four columns, 7
// is column 3, row 1, hence 48, 16. The null last argument shows that the count is optional.
TEST_F(StreamTest, ChipNumbersPickSquaresByTheChipImageWidth) {
    Grid(4, 1, 4);
    const std::vector<uint8_t> bytes = Words({5, 7, 3, 0xFFFF});
    MAP_DecodeChips(bytes.data(), uint32_t(bytes.size()), nullptr);
    const std::vector<MapChip>& c = BattleMapData.chips;
    EXPECT_EQ(c[0].srcX, 16u);  // 5 = row 1, column 1
    EXPECT_EQ(c[0].srcY, 16u);
    EXPECT_EQ(c[1].srcX, 48u);  // 7 = row 1, column 3
    EXPECT_EQ(c[1].srcY, 16u);
    EXPECT_EQ(c[2].srcX, 48u);  // 3 = row 0, column 3
    EXPECT_EQ(c[2].srcY, 0u);
}

// With no image there is no width to divide by, so the squares stay at 0, 0. The cells still count
// as filled: the run 5, 5, 3 reports 3.
TEST_F(StreamTest, WithoutAChipImageEveryChipShowsTheFirstSquare) {
    Grid(3, 1, 0);
    const std::vector<uint8_t> bytes = Words({5, 5, 3, 0xFFFF});
    int32_t filled = 0;
    MAP_DecodeChips(bytes.data(), uint32_t(bytes.size()), &filled);
    EXPECT_EQ(filled, 3);
    for (const MapChip& c : BattleMapData.chips) {
        EXPECT_EQ(c.srcX, 0u);
        EXPECT_EQ(c.srcY, 0u);
    }
}

// Attribute values are single bytes, but a run's count is two bytes, low byte first: 1, 1, 2, 0 is
// a run of two, and 0x10, 0x27 is 10000, cut to the 5 cells here. 0xFF ends the stream. With only
// one byte of the count left, the run writes nothing.
TEST_F(StreamTest, AttributeStreamsFillTheirByteOfEachChip) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::vector<uint8_t> values;  // of the 5 cells
    };
    const Case cases[] = {
        {"a run, then one value", {1, 1, 2, 0, 9, 0xFF}, {1, 1, 9, 0, 0}},
        {"a run longer than the grid", {4, 4, 0x10, 0x27, 0xFF}, {4, 4, 4, 4, 4}},
        {"the end first", {0xFF, 3}, {0, 0, 0, 0, 0}},
        {"a run cut short", {7, 7, 2}, {0, 0, 0, 0, 0}},
        {"no end marker", {3, 8}, {3, 8, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Grid(5, 1, 0);
        // Both decoders get the same bytes on the same grid. Each must fill its own attribute and
        // leave the chip's square alone.
        MAP_DecodeAttr1(c.bytes.data(), uint32_t(c.bytes.size()), nullptr);
        MAP_DecodeAttr2(c.bytes.data(), uint32_t(c.bytes.size()), nullptr);
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(BattleMapData.chips[i].attr1, c.values[i]) << i;
            EXPECT_EQ(BattleMapData.chips[i].attr2, c.values[i]) << i;
            EXPECT_EQ(BattleMapData.chips[i].srcX, 0u);
        }
    }
}

// 100 x 50 pixels hold 6 whole columns and 3 whole rows, so the map becomes 96 x 48 with 18 cells.
// The ground line of 40 is taken over as it is.
TEST_F(MapTest, LoadReadsTheFileAndCutsTheSizeToWholeChips) {
    AddChipImage("Chip01.bmp", 4, 2);
    FixtureMap m = MakeMap(100, 50, 40, {1, 1, 6, 2}, "Bmp\\Chip01.bmp");
    m.attr1 = {3, 3, 3, 4};
    m.attr2 = {0, 9};
    m.areas[2] = {16, 0, 80, 48};
    m.clips[1] = {0, 0, 64, 32};
    m.entries[5] = {12, 34};
    m.reserved1[7] = 0x5A;
    m.reserved2[2079] = 0xA5;
    AddMap("Stage.map", m);
    // The record holds a folder and no extension, while the archive holds Stage.map: the load has
    // to find the file by its bare name with the extension added.
    const int32_t n = AddRecord("Dat\\Stage");
    ASSERT_EQ(MAP_Load(n), 1);

    const MapState& s = BattleMap;
    const MapData& d = BattleMapData;
    EXPECT_EQ(s.loaded, 1);
    EXPECT_EQ(s.width, 96);
    EXPECT_EQ(s.height, 48);
    EXPECT_EQ(s.groundLine, 40);
    EXPECT_EQ(d.columns, 6);
    EXPECT_EQ(d.rows, 3);
    EXPECT_EQ(d.index, n);
    EXPECT_STREQ(d.chipImage, "Bmp\\Chip01.bmp");
    EXPECT_GE(d.chipSlot, 0);
    EXPECT_EQ(d.sprSlot, -1);
    ASSERT_EQ(d.chips.size(), 18u);
    EXPECT_EQ(d.chips[2].srcX, 32u);  // chip 6: row 1, column 2
    EXPECT_EQ(d.chips[2].srcY, 16u);
    EXPECT_EQ(d.chips[3].srcX, 32u);  // chip 2
    EXPECT_EQ(d.chips[3].srcY, 0u);
    EXPECT_EQ(d.chips[3].attr1, 4);
    EXPECT_EQ(d.chips[1].attr2, 9);
    EXPECT_EQ(d.scrollAreas[2].right, 80);
    EXPECT_EQ(d.layerClips[1].bottom, 32);
    EXPECT_EQ(d.entries[5].y, 34);
    EXPECT_EQ(d.reserved1[7], 0x5A);
    EXPECT_EQ(d.reserved2[2079], 0xA5);
    // The traced size covers the cells the stream filled, not the whole grid: 48 bytes for the 4
    // chips given, 12 each, with the other 14 cells left out.
    EXPECT_EQ(display_.TraceLines("Map =     48 Byte").size(), 1u);
}

TEST_F(MapTest, AChipStreamThatEndsAtOnceCountsNoChips) {
    FixtureMap m = MakeMap(64, 32, 20);
    // Replaces the stream the writer would make from the chip list with a bare end marker.
    m.chipStream = std::vector<uint8_t>{0xFF, 0xFF};
    AddMap("Empty.map", m);
    ASSERT_EQ(MAP_Load(AddRecord("Empty")), 1);
    for (const MapChip& c : BattleMapData.chips) {
        EXPECT_EQ(c.srcX, 0u);
        EXPECT_EQ(c.srcY, 0u);
    }
    EXPECT_EQ(display_.TraceLines("Map =      0 Byte").size(), 1u);
}

TEST_F(MapTest, TheSpriteFileOfTheMapIsLoadedAndFreed) {
    FixtureSpr spr;
    spr.frames.resize(1);
    AddFile("MapSpr.spr", Fixture_SprWrite(spr));
    FixtureMap m = MakeMap(64, 32, 20, {0});
    m.sprite = "Bmp\\MapSpr.spr";
    AddMap("WithSpr.map", m);
    ASSERT_EQ(MAP_Load(AddRecord("WithSpr")), 1);
    // Kept in a local because MAP_Release sets sprSlot back to -1, and the old number is needed to
    // ask whether the file is gone.
    const int32_t slot = BattleMapData.sprSlot;
    ASSERT_GE(slot, 0);
    EXPECT_NE(Spr_GetFile(slot), nullptr);
    MAP_Release();
    EXPECT_EQ(Spr_GetFile(slot), nullptr);
    EXPECT_EQ(BattleMapData.sprSlot, -1);
}

// Damaged maps are refused without a crash, and what the read took (the
// chip image, the sprite file) goes back.
TEST_F(MapTest, DamagedMapsAreRefusedAndGiveBackWhatTheyTook) {
    AddChipImage("Chip02.bmp", 2, 2);
    FixtureSpr spr;
    spr.frames.resize(1);
    AddFile("Bad.spr", Fixture_SprWrite(spr));
    auto base = [] {
        FixtureMap m = MakeMap(64, 32, 20, {1, 2, 3}, "Chip02.bmp");
        m.sprite = "Bad.spr";
        return m;
    };
    // The streams start right behind the head, so head is the lowest offset a stream can have, and
    // full + 1 lies one byte past the end of the undamaged file.
    const uint32_t head = FIXTURE_MAP_HEAD;
    const size_t full = Fixture_MapWrite(base()).size();
    struct Case {
        const char* what;
        // A plain function pointer accepts only lambdas without captures, so head and full are
        // passed in as arguments.
        void (*damage)(FixtureMap&, uint32_t head, size_t full);
        bool box;  // the version box
    };
    // Only a wrong or unreadable magic brings up the version box; the later checks refuse without
    // it. The size cases hit different limits: width 15 gives 0 columns, width 32768 gives 2048
    // columns, which fit in 16 bits, but too wide a surface, and height 0x7FFFFFF0 gives 134217727
    // rows, far above 32767.
    const Case cases[] = {
        {"a bad magic", [](FixtureMap& m, uint32_t, size_t) { m.magic = "MapVer02"; }, true},
        {"a magic without its zero",
         [](FixtureMap& m, uint32_t, size_t) { m.magic = std::string("MapVer01X", 9); }, true},
        {"shorter than the magic", [](FixtureMap& m, uint32_t, size_t) { m.truncate = 5; }, true},
        {"a head cut short", [](FixtureMap& m, uint32_t h, size_t) { m.truncate = h - 1; }, false},
        {"streams cut short", [](FixtureMap& m, uint32_t h, size_t) { m.truncate = h + 3; }, false},
        {"an offset past the end",
         [](FixtureMap& m, uint32_t h, size_t f) {
             m.offsets = std::array<uint32_t, 5>{h, uint32_t(f) + 1, h, h, h};
         },
         false},
        {"a huge offset",
         [](FixtureMap& m, uint32_t h, size_t) {
             // Start and end are in order and only 15 bytes apart, so comparing them with each
             // other finds nothing wrong; they have to be held against the file's size.
             m.offsets = std::array<uint32_t, 5>{0xFFFFFFF0u, 0xFFFFFFFFu, h, h + 1, h + 2};
         },
         false},
        {"the chip stream ends before its start",
         [](FixtureMap& m, uint32_t h, size_t) {
             // Offsets 0 and 1 are the start and end of the chip stream. The other two streams are
             // in order here, so this pair alone causes the refusal.
             m.offsets = std::array<uint32_t, 5>{h + 4, h, h, h + 2, h + 4};
         },
         false},
        {"attribute stream 1 ends before its start",
         [](FixtureMap& m, uint32_t h, size_t) {
             // Offsets 2 and 3 bound attribute stream 1: it would start at h + 4 and end at h + 2.
             m.offsets = std::array<uint32_t, 5>{h, h + 4, h + 4, h + 2, h + 6};
         },
         false},
        {"attribute stream 2 ends before its start",
         [](FixtureMap& m, uint32_t h, size_t) {
             // Offset 3 serves twice, as the end of attribute stream 1 and the start of stream 2,
             // which offset 4 ends. Here stream 2 would run from h + 2 back to h + 1.
             m.offsets = std::array<uint32_t, 5>{h, h + 4, h, h + 2, h + 1};
         },
         false},
        {"an empty chip stream",
         [](FixtureMap& m, uint32_t h, size_t) {
             m.offsets = std::array<uint32_t, 5>{h, h, h, h + 2, h + 4};
         },
         false},
        {"an empty attribute stream",
         [](FixtureMap& m, uint32_t h, size_t) {
             m.offsets = std::array<uint32_t, 5>{h, h + 4, h + 4, h + 4, h + 6};
         },
         false},
        {"a width below 16", [](FixtureMap& m, uint32_t, size_t) { m.width = 15; }, false},
        {"a negative height", [](FixtureMap& m, uint32_t, size_t) { m.height = -32; }, false},
        {"a width past the largest surface",
         [](FixtureMap& m, uint32_t, size_t) { m.width = 32768; }, false},
        {"a grid past i16", [](FixtureMap& m, uint32_t, size_t) { m.height = 0x7FFFFFF0; }, false},
    };
    // Taken before any load, so each refusal must bring both counts back to the same level,
    // whichever resources it had already loaded.
    const int32_t surfaces = SurfSlot_Count();
    const int32_t sprites = Spr_Count();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case writes Bad.map under the same name, so the archive is emptied first and its
        // other files are added again.
        archive_.Clear();
        archive_.Init();
        AddChipImage("Chip02.bmp", 2, 2);
        AddFile("Bad.spr", Fixture_SprWrite(spr));
        FixtureMap m = base();
        c.damage(m, head, full);
        AddMap("Bad.map", m);
        ClearMapRecords();
        // The trace keeps growing over the cases, so the boxes are compared with the count just
        // before this load.
        const size_t boxes = display_.TraceLines(kVersionBox).size();
        EXPECT_EQ(MAP_Load(AddRecord("Bad")), 0);
        EXPECT_EQ(BattleMap.loaded, 0);
        EXPECT_EQ(BattleMapData.index, -1);
        EXPECT_TRUE(BattleMapData.chips.empty());
        EXPECT_EQ(BattleMapData.chipSlot, -1);
        EXPECT_EQ(BattleMapData.sprSlot, -1);
        EXPECT_EQ(SurfSlot_Count(), surfaces);
        EXPECT_EQ(Spr_Count(), sprites);
        EXPECT_EQ(display_.TraceLines(kVersionBox).size(), boxes + (c.box ? 1 : 0));
    }
    // The same file undamaged loads.
    archive_.Clear();
    archive_.Init();
    AddChipImage("Chip02.bmp", 2, 2);
    AddFile("Bad.spr", Fixture_SprWrite(spr));
    AddMap("Bad.map", base());
    // Record 0 is still the one the last case added, and it names Bad, so no new record is needed.
    EXPECT_EQ(MAP_Load(0), 1);
}

// A file that can't be opened is traced only while DebugMode is on; the load returns 0 either way.
// With one record in the database, -1 and 7 fall outside it on both sides.
TEST_F(MapTest, AMissingFileOrRecordLoadsNothing) {
    const int32_t n = AddRecord("Nowhere");
    DebugMode = 0;
    EXPECT_EQ(MAP_Load(n), 0);
    EXPECT_TRUE(display_.TraceLines("Map Open Error").empty());
    DebugMode = 1;
    EXPECT_EQ(MAP_Load(n), 0);
    EXPECT_EQ(display_.TraceLines("Map Open Error").size(), 1u);
    DebugMode = 0;
    EXPECT_EQ(MAP_Load(-1), 0);
    EXPECT_EQ(MAP_Load(7), 0);
    EXPECT_EQ(BattleMap.loaded, 0);
}

TEST_F(MapTest, ReleaseWithoutAMapChangesNothing) {
    // Marker values: with no map loaded, MAP_Release must return before it resets the camera or
    // the map data.
    BattleMap.camX = 77;
    BattleMap.zoom = 1300;
    BattleMapData.holdX = 5;
    MAP_Release();
    EXPECT_EQ(BattleMap.camX, 77);
    EXPECT_EQ(BattleMap.zoom, 1300);
    EXPECT_EQ(BattleMapData.holdX, 5);
}

TEST_F(MapTest, InitClearsBothHalvesAndFillsTheDrawingHooks) {
    BattleMap.camX = 3;
    BattleMap.quakeDecayX = 2048;
    BattleMap.loaded = 1;
    // Emptied first, so the hooks checked below can only come from MAP_Init.
    MapDraw = MapDrawHooks();
    MAP_Init();
    EXPECT_EQ(BattleMap.camX, 0);
    EXPECT_EQ(BattleMap.loaded, 0);
    EXPECT_EQ(BattleMap.quakeDecayX, 0);
    EXPECT_EQ(BattleMap.zoom, 0);
    EXPECT_EQ(BattleMap.baseZoom, 1000);
    // Unused slots are -1, since 0 is a valid slot number.
    EXPECT_EQ(BattleMap.mapSurfSlot, -1);
    EXPECT_EQ(BattleMap.sceneSurfSlot, -1);
    EXPECT_EQ(BattleMap.followed.index, -1);
    EXPECT_EQ(BattleMapData.index, -1);
    EXPECT_EQ(BattleMapData.chipSlot, -1);
    EXPECT_EQ(BattleMapData.sprSlot, -1);
    for (const MapLayerSlot& l : BattleMapData.layers)
        EXPECT_EQ(l.surfSlot, -1);
    EXPECT_EQ(MapDraw.drawBackLayers, &MAP_DrawBackLayers);
    EXPECT_EQ(MapDraw.drawChipLayer, &MAP_DrawChipLayer);
    EXPECT_EQ(MapDraw.drawFrontLayers, &MAP_DrawFrontLayers);
    EXPECT_EQ(MapDraw.drawFrontLayersDither, &MAP_DrawFrontLayersDither);
}

TEST_F(MapTest, LayersLoadWithTheirSizesAndOnlyTheFirstCutIsLookedUp) {
    AddBmp("Back.bmp", 800, 300, 0x204060);
    AddBmp("Front.bmp", 700, 200, 0x608020);
    AddBmp("Mid.bmp", 900, 100, 0x406080);
    AddMap("Layered.map", MakeMap(1280, 480, 400, {0}));
    InstallFakeCuts();
    Cuts().names = {"Front.ani", "Mid.ani"};
    Cuts().cells = {{{0, 0, 10, 10}}, {{5, 5, 6, 6}}};
    const int32_t n = AddRecord("Layered", {Layer("Bmp\\Back", 0), Layer("Bmp\\Missing", 0),
                                            Layer("Bmp\\Front", 1), Layer("Bmp\\Mid", 1)});
    ASSERT_EQ(MAP_Load(n), 1);
    const MapData& d = BattleMapData;
    EXPECT_EQ(d.layers[0].width, 800);
    EXPECT_EQ(d.layers[0].height, 300);
    EXPECT_EQ(d.layers[1].surfSlot, -1);
    EXPECT_EQ(d.layers[2].width, 700);
    EXPECT_EQ(d.layers[3].height, 100);
    // Looked up layer by layer until one exists.
    EXPECT_EQ(Cuts().asked, (std::vector<std::string>{"Back.ani", "Missing.ani", "Front.ani"}));
    EXPECT_NE(d.cut, nullptr);
    ASSERT_EQ(d.cutCells.size(), 1u);
    EXPECT_EQ(d.cutCells[0].right, 10);

    // Checked to be above 0, so that the 0 after the release proves the layers' slots were given
    // back.
    const int32_t surfaces = SurfSlot_Count();
    EXPECT_GT(surfaces, 0);
    MAP_Release();
    EXPECT_EQ(Cuts().released, 1);
    EXPECT_EQ(Cuts().held, 0);
    EXPECT_EQ(SurfSlot_Count(), 0);
    EXPECT_EQ(d.cut, nullptr);
}

// Each bitmap has its own width, 20 to 29, so the widths show that the first eight were kept, in
// order.
TEST_F(MapTest, OnlyEightLayersAreLoaded) {
    AddMap("Many.map", MakeMap(640, 480, 400, {0}));
    std::vector<MapLayer> layers;
    std::vector<std::string> names;
    for (int32_t i = 0; i < 10; ++i) {
        names.push_back("L" + std::to_string(i));
        AddBmp(names.back() + ".bmp", 20 + i, 10, 0x112233);
        layers.push_back(Layer(names.back().c_str(), 0));
    }
    ASSERT_EQ(MAP_Load(AddRecord("Many", layers)), 1);
    for (int32_t i = 0; i < MAP_LAYER_MAX; ++i)
        EXPECT_EQ(BattleMapData.layers[i].width, 20 + i);
    // Just the eight layers: MAP_Load on its own makes no map or scene surface, and this map names
    // no chip image.
    EXPECT_EQ(SurfSlot_Count(), 8);
    EXPECT_EQ(display_.TraceLines("the first 8 are loaded").size(), 1u);
}

TEST_F(MapTest, ADroppedCutDrawsTheFrontLayersWhole) {
    AddMap("Cut.map", MakeMap(640, 480, 400, {0}));
    AddBmp("F.bmp", 64, 64, 0x808080);
    InstallFakeCuts();
    Cuts().names = {"F.ani"};
    Cuts().cells = {{{0, 0, 8, 8}}};
    ASSERT_EQ(MAP_Load(AddRecord("Cut", {Layer("F", 1)})), 1);
    EXPECT_EQ(Cuts().held, 1);
    MAP_DropCut();
    EXPECT_EQ(Cuts().held, 0);
    EXPECT_EQ(BattleMapData.cut, nullptr);
    EXPECT_TRUE(BattleMapData.cutCells.empty());
    MAP_Release();
    // Still 1: the cut went back in MAP_DropCut, and the release must not hand it back a second
    // time.
    EXPECT_EQ(Cuts().released, 1);
}

TEST_F(MapTest, TheRandomStageDrawsOneNumberAndLoadsMapZero) {
    FixtureMap m = MakeMap(1280, 480, 400, {0});
    // The area is narrower than the 1280 pixel map, so a right edge of 1200 below shows that
    // scroll area 0 was applied and not the full width.
    m.areas[0] = {0, 0, 1200, 480};
    AddMap("Stage0.map", m);
    AddRecord("Stage0");
    int32_t vars[51] = {};
    vars[4] = 1;
    vars[5] = 1;
    MapAdv.systemVars = vars;
    MapAdv.systemVarCount = 51;
    struct Case {
        int32_t choice;
        const char* line;
    };
    const Case cases[] = {{0, "stage 13,"}, {4, "stage 54,"}, {-1, "stage 4,"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        MAP_Release();
        // Finds the second number after seed 99, then seeds again. If the stage choice draws
        // exactly one number, the next draw here must be that second one.
        Sys_Srand(99);
        Sys_Rand();
        const int next = Sys_Rand();
        Sys_Srand(99);
        MAP_SetRandomStage(c.choice);
        EXPECT_EQ(Sys_Rand(), next);  // exactly one draw
        EXPECT_EQ(BattleMap.loaded, 1);
        EXPECT_EQ(BattleMapData.index, 0);
        EXPECT_EQ(BattleMap.baseZoom, 1250);
        EXPECT_EQ(BattleMap.zoom, 1250);
        EXPECT_EQ(BattleMap.scrollAreaNo, 0);
        EXPECT_EQ(BattleMap.scrollArea.right, 1200);
        EXPECT_EQ(BattleMap.quakeDecayX, 2048);
        EXPECT_EQ(display_.TraceLines(c.line).size(), 1u);
    }
    // The hook points at this local array, so the change is seen without setting it again.
    vars[4] = vars[5] = 0;
    MAP_SetRandomStage(-7);
    EXPECT_EQ(display_.TraceLines("stage 2,").size(), 1u);

    // Without this release the map from the call before would still be loaded, and the check for 0
    // couldn't show that choice 5 loads nothing.
    MAP_Release();
    MAP_SetRandomStage(5);
    EXPECT_EQ(BattleMap.loaded, 0);
    EXPECT_EQ(display_.TraceLines("MAP_SetRandomStage ERROR").size(), 1u);
}

TEST_F(MapTest, ALoadReleasesTheMapBefore) {
    AddBmp("B.bmp", 100, 100, 0x102030);
    AddMap("One.map", MakeMap(640, 480, 400, {0}));
    ASSERT_EQ(sMap_Load(AddRecord("One", {Layer("B", 0)}), 1000, -1), 1);
    const int32_t loadedSlots = SurfSlot_Count();
    EXPECT_EQ(loadedSlots, 3);  // the layer, the map surface, the scene surface
    // Loading the same record again must free the earlier three slots before or while taking new
    // ones; otherwise the count would grow past 3.
    ASSERT_EQ(sMap_Load(0, 1000, -1), 1);
    EXPECT_EQ(SurfSlot_Count(), loadedSlots);
    // Record 5 doesn't exist, yet the map loaded before is released all the same: a failed load
    // leaves no map, not the old one.
    EXPECT_EQ(MAP_Load(5), 0);
    EXPECT_EQ(SurfSlot_Count(), 0);
    EXPECT_EQ(BattleMap.loaded, 0);
}

}  // namespace
}  // namespace map_test
