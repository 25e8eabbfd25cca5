// The map selection: the keys' moves and their ties, where the hovered
// point's picture and name plate stand, the markers of a flag, choosing
// with the mouse, the start frames, hiding and showing, a screen without an
// open entry, the picture variant kept in range and a missing picture.
#include "screens/selectmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "adv/ani.h"
#include "adv/message.h"
#include "adv/scriptvm.h"
#include "adv/text.h"
#include "platform/input/input.h"
#include "screens/bars.h"
#include "screens/namewindow.h"
#include "screens_fixture.h"
#include "tools/fixtures/gfxwriters.h"
#include "tools/fixtures/scriptasm.h"

namespace screens_test {
namespace {

constexpr uint32_t kPointColour = 0xF80000;
constexpr uint32_t kMarkerColour = 0x00FC00;

class SelectMap : public ScreensTest {
protected:
    void SetUp() override {
        tracePath_ = "trace.txt";
        ScreensTest::SetUp();
        AnimCache = new AniCache;
        // SelectMap.ani: animation 0 the point (16 x 16, origin at its
        // centre), 1 to 6 the markers and 7 the tick (8 x 8, origin top left).
        FixturePicture sheet{24, 16, std::vector<uint32_t>(24 * 16, kPointColour)};
        for (int y = 0; y < 16; ++y)
            for (int x = 16; x < 24; ++x)
                sheet.rgb[size_t(y) * 24 + x] = kMarkerColour;
        const std::vector<uint8_t> bmp = Fixture_BmpWrite(sheet, FixtureBmpOptions{});
        PutFile("MapSheet.bmp", std::string(bmp.begin(), bmp.end()));
        FixtureAni a;
        a.sheet = "MapSheet.bmp";
        a.cells = {{0, 0, 16, 16, 8, 8}, {16, 0, 8, 8, 0, 0}};
        a.anims = {{{0, 1}}};
        for (int i = 1; i <= 7; ++i)
            a.anims.push_back({{1, 1}});
        const std::vector<uint8_t> ani = Fixture_AniWrite(a);
        PutFile("SelectMap.ani", std::string(ani.begin(), ani.end()));
        std::memset(&GameInput, 0, sizeof GameInput);
        AdvMouse = {};
        SystemState = SYS_NORMAL;
        CurrentSelectMap = nullptr;
        ObjManager->WatchPointer(&CurrentSelectMap);
        game_.cursorVisible = 1;
        std::memset(MapInfo, 0, sizeof MapInfo);
    }
    void TearDown() override {
        delete AdvScript;
        AdvScript = nullptr;
        delete ObjManager;
        ObjManager = nullptr;
        delete AnimCache;
        AnimCache = nullptr;
        CurrentSelectMap = nullptr;
        std::memset(MapInfo, 0, sizeof MapInfo);
        ScreensTest::TearDown();
    }
    void Place(int32_t i, int32_t x, int32_t y, int32_t flag = 1, const char* name = "Place") {
        MapInfo[i].x = x;
        MapInfo[i].y = y;
        std::snprintf(MapInfo[i].name, sizeof MapInfo[i].name, "%s", name);
        Save.GameVars[GAMEVAR_MAP_FLAGS + i] = flag;
    }
    SelectMapScreen* Make() {
        auto* s =
            dynamic_cast<SelectMapScreen*>(Adv_AddObject(Screen_New(SCREEN_SELECT_MAP), nullptr));
        ObjManager->FlushPending();
        return s;
    }
    void Frame() {
        ObjManager->UpdateAll();
        ObjManager->FlushPending();
        ObjManager->DeleteDead();
        AdvMouse.buttons = 0;
        GameInput.pressed = 0;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // Loads the source as "Test.bin" and runs it as far as it goes.
    void RunScript(const std::string& source) {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_EQ(ScriptAsm_Assemble(source, &bytes, &error), 1) << error;
        PutFile("Test.bin", std::string(bytes.begin(), bytes.end()));
        if (!AdvScript)
            AdvScript = new AdvScriptVM();
        game_.LoadScript("Test.bin", 0);
        Adv_SetWaitState(WAIT_RUNNING);
        game_.UpdateScript();
    }
    int32_t Selected(SelectMapScreen* s) { return s->selected ? s->selected->kind : -1; }
};

// The keys' moves over a fixed set of points; ties go to the lower index.
//   0 (100, 100)   1 (300, 100)   2 (500, 100)
//   3 (200, 250)   4 (400, 250)
//   5 (300, 400)   6 (100, 400)
TEST_F(SelectMap, MoveCursorTable) {
    Place(0, 100, 100);
    Place(1, 300, 100);
    Place(2, 500, 100);
    Place(3, 200, 250);
    Place(4, 400, 250);
    Place(5, 300, 400);
    Place(6, 100, 400);
    SelectMapScreen* s = Make();
    ASSERT_NE(s, nullptr);
    struct Case {
        int32_t from, direction, result, selected;
    };
    const Case cases[] = {
        {3, 1, 1, 0},   // topmost: 0, 1 and 2 share y 100, the lowest index
        {3, 2, 1, 5},   // bottommost: 5 and 6 share y 400
        {3, 3, 1, 0},   // leftmost: 0 and 6 share x 100
        {3, 4, 1, 2},   // rightmost
        {5, 5, 1, 3},   // up from 5 (300): 3 and 4 at 100 either side, the lower
        {4, 5, 1, 1},   // up from 4 (400): 1 at 100, 2 at 100, the lower index
        {3, 5, 1, 0},   // up from 3 (200): 0 and 1 at 100, the lower index
        {1, 6, 1, 3},   // down from 1 (300): 3 and 4 tie
        {2, 6, 1, 4},   // down from 2 (500): 4 is nearer
        {3, 6, 1, 5},   // down from 3 (200): row 400, 5 (300) and 6 (100) tie
        {4, 7, 1, 1},   // left from 4 (x 400): column 300, 1 and 5 tie at 150
        {1, 8, 1, 4},   // right from 1 (x 300): column 400 holds only 4
        {0, 5, 0, -1},  // up from the top row: nothing
        {6, 7, 0, -1},  // left from the leftmost column
        {2, 8, 0, -1},  // right from the rightmost
        {5, 6, 0, -1},  // down from the bottom row
        {4, 0, 1, 4},   // any other value: the remembered point
        {4, 99, 1, 4},
    };
    for (const Case& k : cases) {
        s->remembered = k.from;
        EXPECT_EQ(s->MoveCursor(k.direction), k.result) << k.from << " " << k.direction;
        EXPECT_EQ(Selected(s), k.selected) << k.from << " " << k.direction;
        if (k.result) {
            EXPECT_EQ(s->remembered, k.selected);
        }
    }
}

// MapInfo places and names as a damaged file may hold them, one point at a
// time beside two sound ones: the place is taken within 32767 of the origin
// (a debug line), and the keys, the hover with its picture and plate, the
// hit test and the drawing work from it without fault. A picture name that
// is no bare name, or 0xFF bytes, finds no file.
TEST_F(SelectMap, DamagedPlacesAndNamesWorkWithoutFault) {
    const std::string ffs(63, '\xFF');
    struct Case {
        const char* name;
        int32_t x, y;
        const char* picture;
        int32_t placedX, placedY;
    };
    const Case cases[] = {
        {"x INT32_MAX", INT32_MAX, 200, "", 32767, 200},
        {"x INT32_MIN", INT32_MIN, 200, "", -32767, 200},
        {"y INT32_MAX", 200, INT32_MAX, "", 200, 32767},
        {"y INT32_MIN", 200, INT32_MIN, "", 200, -32767},
        {"both 1 << 30", 1 << 30, 1 << 30, "", 32767, 32767},
        {"x -1", -1, 300, "", -1, 300},
        {"the farthest kept", -32767, 32767, "", -32767, 32767},
        {"a picture name with folders", 100, 100, "..\\..\\MapSheet.bmp", 100, 100},
        {"a picture name of 0xFF bytes", 100, 400, ffs.c_str(), 100, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjManager->KillAll();
        ObjManager->DeleteDead();
        std::memset(MapInfo, 0, sizeof MapInfo);
        Place(0, 300, 200, 1 | 2 | 64);
        Place(1, c.x, c.y, 1 | 4 | 8, ffs.c_str());
        std::snprintf(MapInfo[1].picture[0], sizeof MapInfo[1].picture[0], "%s", c.picture);
        Place(2, -c.x / 2, -c.y / 2);
        SelectMapScreen* s = Make();
        ASSERT_NE(s, nullptr);
        ASSERT_NE(s->points[1], nullptr);
        EXPECT_EQ(s->points[1]->x, c.placedX);
        EXPECT_EQ(s->points[1]->y, c.placedY);
        Frames(8);
        for (int32_t from : {0, 1, 2}) {
            for (int32_t direction = 0; direction <= 8; ++direction) {
                s->remembered = from;
                s->MoveCursor(direction);
                ObjManager->FlushPending();
                Frame();
                ScreenImage->Clear();
                ObjManager->DrawAll();
            }
            for (const auto& [px, py] : {std::pair{0, 0}, std::pair{639, 479}})
                s->points[from]->HitTestPixel(px, py);
        }
    }
    std::ifstream in(At("trace.txt"));
    const std::string trace((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(trace.find("debug SelectMapPoint: MapInfo record 1 has its place (2147483647, 200) "
                         "far off the screen; it stands at (32767, 200)"),
              std::string::npos);
}

// The column case above, finished: left from 4 (400, 250) finds the column
// at x 300 (points 1 at y 100 and 5 at y 400), then the nearer across.
TEST_F(SelectMap, LeftAndRightTakeTheNearestAcrossInTheNextColumn) {
    Place(1, 300, 100);
    Place(4, 400, 250);
    Place(5, 300, 380);
    SelectMapScreen* s = Make();
    s->remembered = 4;
    EXPECT_EQ(s->MoveCursor(7), 1);
    EXPECT_EQ(Selected(s), 5);  // 130 across against 1's 150
    // Right again: back to 4, the only point of its column.
    EXPECT_EQ(s->MoveCursor(8), 1);
    EXPECT_EQ(Selected(s), 4);
}

TEST_F(SelectMap, AMarkerPerFlagBitAndTheirTicks) {
    Config.SystemVars[1] = 1;  // marker 2's tick
    Place(3, 300, 200, 7);
    Place(4, 500, 200, 64 | 1);
    SelectMapScreen* s = Make();
    ASSERT_NE(s, nullptr);
    const SelectMapPoint* p = s->points[3];
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->markerCount, 2);
    EXPECT_EQ(p->markers[0].anim, 1);
    EXPECT_EQ(p->markers[1].anim, 2);
    EXPECT_FALSE(p->markers[0].checked);
    EXPECT_TRUE(p->markers[1].checked);
    ASSERT_EQ(s->points[4]->markerCount, 1);
    EXPECT_EQ(s->points[4]->markers[0].anim, 6);
    // Drawn once shown: the markers at x - 64 and x - 32, the tick of the
    // second at its marker's x - 12, y + 10.
    Frames(8);
    ScreenImage->Clear();
    ObjManager->DrawAll();
    const Picture screen = Screen();
    const uint16_t marker = Pixel(0, 63, 0);
    EXPECT_EQ(screen.At(300 - 64 + 4, 204), marker);
    EXPECT_EQ(screen.At(300 - 32 + 4, 204), marker);
    EXPECT_EQ(screen.At(300 - 32 - 12 + 2, 212), marker);  // the tick
    EXPECT_EQ(screen.At(300 - 64 - 12 + 2, 212), 0);       // marker 1 has none
    EXPECT_EQ(screen.At(300, 200), Pixel(31, 0, 0));       // the point
}

// The picture and the name plate of a hovered point: below it for a point
// in the upper part (its x kept within 536), above it in the lower part.
TEST_F(SelectMap, WhereTheCompanionsStand) {
    Place(0, 600, 100, 1, "AB");
    Place(1, 600, 400, 1, "ABCD");
    SelectMapScreen* s = Make();
    ASSERT_NE(s, nullptr);
    struct Case {
        int32_t point, pictX, pictY, side, plateX, plateY, textX, textY;
    };
    const Case cases[] = {
        {0, 536, 100, 1, 536, 64, 536 - 9, 51},
        {1, 600, 392, -1, 600, 428, 600 - 18, 415},
    };
    for (const Case& k : cases) {
        s->remembered = k.point;
        ASSERT_EQ(s->MoveCursor(0), 1);
        ObjManager->FlushPending();
        const auto pictures = LiveObjects<MapPicture>();
        const auto plates = LiveObjects<NameWindow>();
        const auto texts = LiveObjects<TextObject>();
        // The newest of each (those of the point before are closing).
        ASSERT_FALSE(pictures.empty() || plates.empty() || texts.empty()) << k.point;
        EXPECT_EQ(pictures.back()->x, k.pictX) << k.point;
        EXPECT_EQ(pictures.back()->y, k.pictY) << k.point;
        EXPECT_EQ(pictures.back()->side, k.side) << k.point;
        EXPECT_EQ(pictures.back()->state, 0) << k.point;
        EXPECT_EQ(plates.back()->x, k.plateX) << k.point;
        EXPECT_EQ(plates.back()->y, k.plateY) << k.point;
        EXPECT_EQ(plates.back()->anim, 1) << k.point;
        EXPECT_EQ(texts.back()->x, k.textX) << k.point;
        EXPECT_EQ(texts.back()->y, k.textY) << k.point;
    }
}

// Input is taken from the ninth frame in normal play: the point under the
// pointer is selected, a click takes it, and the screen is gone at once.
TEST_F(SelectMap, ChoosingWithTheMouse) {
    Place(2, 200, 200);
    Place(5, 400, 300);
    Save.GameVars[35] = -7;
    SelectMapScreen* s = Make();
    ASSERT_EQ(CurrentSelectMap, s);
    AdvMouse.x = 410;
    AdvMouse.y = 290;
    Frames(8);
    EXPECT_EQ(s->selected, nullptr);  // still starting
    SystemState = SYS_WINDOW_HIDDEN;
    Frame();
    EXPECT_EQ(s->selected, nullptr);  // not outside normal play
    SystemState = SYS_NORMAL;
    Frame();
    EXPECT_EQ(Selected(s), 5);
    AdvMouse.x = 424;  // just off: x + 24 is outside
    Frame();
    EXPECT_EQ(s->selected, nullptr);
    AdvMouse.x = 423;
    Frame();
    ASSERT_EQ(Selected(s), 5);
    AdvMouse.buttons = ADVMOUSE_LEFT_PRESSED | ADVMOUSE_LEFT_HELD;
    ObjManager->UpdateAll();
    EXPECT_EQ(CurrentSelectMap, nullptr);
    EXPECT_EQ(Save.GameVars[35], 5);
    ObjManager->FlushPending();
    ObjManager->DeleteDead();
    AdvMouse.buttons = 0;
    EXPECT_EQ(LiveObjects<SelectMapPoint>().size(), 2u);  // closing
    Frames(8);
    EXPECT_TRUE(LiveObjects<SelectMapPoint>().empty());
    Frames(12);
    EXPECT_TRUE(LiveObjects<MapPicture>().empty());
    EXPECT_EQ(
        TraceLines("menu"),
        (std::vector<std::string>{"menu map select 5", "menu map select 5", "menu map decide 5"}));
    EXPECT_EQ(TraceLines("screen"), (std::vector<std::string>{"screen open SelectMapScreen",
                                                              "screen close SelectMapScreen"}));
}

TEST_F(SelectMap, HidingAndShowing) {
    Place(1, 100, 100);
    Place(2, 300, 100);
    game_.cursorVisible = 0;
    SelectMapScreen* s = Make();
    EXPECT_EQ(Selected(s), 1);  // the keys: the first point at once
    Frames(8);
    s->Hide();
    EXPECT_EQ(s->selected, nullptr);
    Frames(8);
    EXPECT_EQ(s->points[1]->state, 4);
    s->Show();
    EXPECT_EQ(s->state, 0);
    EXPECT_EQ(Selected(s), 1);
    EXPECT_EQ(s->points[2]->state, 0);
    // Closed while hidden: the points go at once.
    s->Hide();
    Frames(8);
    s->Close();
    Frame();
    EXPECT_TRUE(LiveObjects<SelectMapPoint>().empty());
}

// No open entry: a debug line, the screen gone at once, no result; through
// command 12 the script goes on in the next frame.
TEST_F(SelectMap, NoOpenEntryGoesAtOnceWithoutAResult) {
    Save.GameVars[35] = 42;
    Save.GameVars[GAMEVAR_MAP_FLAGS + 3] = -1;
    SelectMapScreen* s = Make();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->dead);
    EXPECT_EQ(CurrentSelectMap, nullptr);
    EXPECT_EQ(Save.GameVars[35], 42);
    bool debug = false;
    for (const std::string& line : TraceLines("debug"))
        debug = debug || line.find("SelectMapScreen") != std::string::npos;
    EXPECT_TRUE(debug);
    Frame();
    EXPECT_TRUE(LiveObjects<SelectMapPoint>().empty());
}

// Command 12 after the scenario opened entries 2 and 5 through command 74:
// the script waits for the screen and reads the choice after it; with no
// entry open it goes on in the next frame.
TEST_F(SelectMap, Command12WaitsForTheChoice) {
    MapInfo[2].x = 200;
    MapInfo[2].y = 200;
    MapInfo[5].x = 400;
    MapInfo[5].y = 300;
    RunScript(
        ":0\npush 22\npush 1\ncmd 74 2\npush 25\npush 1\ncmd 74 2\ncmd 12\nclear\n"
        "push 100\npush 35\ncmd 75 1\ncmd 74 2\ncmd 12\nclear\npush 101\npush 1\n"
        "cmd 74 2\n");
    auto* s = dynamic_cast<SelectMapScreen*>(CurrentSelectMap);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(ScriptWaitState, WAIT_MAP_SELECT);
    EXPECT_NE(s->points[2], nullptr);
    EXPECT_NE(s->points[5], nullptr);
    EXPECT_EQ(s->points[0], nullptr);
    Frames(9);
    AdvMouse.x = 200;
    AdvMouse.y = 200;
    Frame();
    AdvMouse.buttons = ADVMOUSE_LEFT_PRESSED | ADVMOUSE_LEFT_HELD;
    Frame();
    EXPECT_EQ(CurrentSelectMap, nullptr);
    // Before the second map: no entry open any more.
    Save.GameVars[GAMEVAR_MAP_FLAGS + 2] = Save.GameVars[GAMEVAR_MAP_FLAGS + 5] = 0;
    game_.UpdateScript();
    EXPECT_EQ(Save.GameVars[100], 2);
    EXPECT_EQ(CurrentSelectMap, nullptr);
    EXPECT_EQ(Save.GameVars[101], 0);
    Frame();
    game_.UpdateScript();
    EXPECT_EQ(Save.GameVars[101], 1);
    EXPECT_EQ(SystemState, SYS_NORMAL);
}

// The picture variant is kept within 0 to 2; a picture that cannot be
// loaded draws nothing.
TEST_F(SelectMap, PictureVariantAndMissingPicture) {
    PutBmp("P0.bmp", Picture{40, 30, std::vector<uint16_t>(40 * 30, Pixel(0, 0, 31))});
    PutBmp("P2.bmp", Picture{40, 30, std::vector<uint16_t>(40 * 30, Pixel(31, 63, 0))});
    Place(0, 300, 100);
    std::snprintf(MapInfo[0].picture[0], 64, "P0.bmp");
    std::snprintf(MapInfo[0].picture[1], 64, "Missing.bmp");
    std::snprintf(MapInfo[0].picture[2], 64, "P2.bmp");
    SelectMapScreen* s = Make();
    struct Case {
        int32_t variant;
        int32_t width;  // of the picture loaded, 0 none
        uint16_t colour;
    };
    const Case cases[] = {{-3, 40, Pixel(0, 0, 31)}, {1, 0, 0}, {7, 40, Pixel(31, 63, 0)}};
    for (const Case& k : cases) {
        Save.GameVars[GAMEVAR_MAP_VARIANT] = k.variant;
        s->remembered = 0;
        ASSERT_EQ(s->MoveCursor(0), 1);
        ObjManager->FlushPending();
        const auto pictures = LiveObjects<MapPicture>();
        ASSERT_FALSE(pictures.empty());
        MapPicture* m = pictures.back();
        EXPECT_EQ(m->picture ? m->picture->Width() : 0, k.width) << k.variant;
        // Open and shown: the picture centred 72 below the point.
        for (int i = 0; i < 12; ++i)
            m->Update();
        ASSERT_EQ(m->state, 1);
        ScreenImage->Clear();
        m->Draw();
        EXPECT_EQ(Screen().At(300, 172), k.colour) << k.variant;
        s->PointerLeave();
        Frames(13);
    }
}

// The keys between the map and the save bar: the first key selects the
// remembered point, the keys move from it, off its side the save bar takes
// the focus (held in), its buttons step round, and right or left hand the
// keys back to the map's leftmost or rightmost point.
TEST_F(SelectMap, TheKeysGoBetweenTheMapAndTheSaveBar) {
    ObjManager->WatchPointers(UiSlots, UI_BUTTON_COUNT);
    ObjManager->WatchPointer(&game_.hovered);
    SaveBarEnabled = 1;
    Config.optSaveBarHover = 1;
    Place(0, 100, 100);
    Place(1, 500, 100);
    auto* bar = dynamic_cast<SaveBar*>(Adv_AddObject(Screen_New(SCREEN_SAVE_BAR), nullptr));
    SaveBarObject = bar;
    SelectMapScreen* s = Make();
    ASSERT_TRUE(bar && s);
    ScriptWaitState = WAIT_MAP_SELECT;  // as command 12 leaves it
    Frames(8);
    game_.cursorVisible = 0;
    game_.MoveFocusHorizontal(true);
    EXPECT_EQ(Selected(s), 0);  // the remembered point first
    game_.MoveFocusHorizontal(true);
    EXPECT_EQ(Selected(s), 1);
    game_.MoveFocusHorizontal(true);  // nothing right of 1: the save bar
    EXPECT_EQ(s->selected, nullptr);
    EXPECT_EQ(game_.hovered, UiSlots[10]);
    EXPECT_EQ(bar->held, 1);
    Frames(6);
    EXPECT_EQ(bar->x, 616);          // held in with the keys
    game_.MoveFocusVertical(false);  // up from 10 goes round to 22
    EXPECT_EQ(game_.hovered, UiSlots[22]);
    game_.MoveFocusVertical(true);
    EXPECT_EQ(game_.hovered, UiSlots[10]);
    game_.MoveFocusVertical(true);
    EXPECT_EQ(game_.hovered, UiSlots[21]);
    EXPECT_EQ(Config.menuFocus[1], 21);
    game_.MoveFocusHorizontal(false);  // left: back to the map's rightmost
    EXPECT_EQ(game_.hovered, nullptr);
    EXPECT_EQ(bar->held, 0);
    EXPECT_EQ(Selected(s), 1);
    game_.MoveFocusHorizontal(false);
    EXPECT_EQ(Selected(s), 0);
    game_.MoveFocusHorizontal(false);  // nothing left of 0: the remembered bar button
    EXPECT_EQ(game_.hovered, UiSlots[21]);
    Frames(6);
    game_.MoveFocusHorizontal(true);  // right from the bar: the map's leftmost
    EXPECT_EQ(Selected(s), 0);
    SaveBarObject = nullptr;
    SaveBarEnabled = 0;
    ScriptWaitState = 0;
}

}  // namespace
}  // namespace screens_test
