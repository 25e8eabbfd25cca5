// The config menu with its sliders and the system commands that drive it:
// key labels, marks drawn into the panel that outlast a closing, the slide
// and the composed view, a missing panel, the slider's arithmetic and hit
// box, the values the items store (and trace), the wheel and the keyboard
// focus of the panel.
#include "screens/configmenu.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "adv/ani.h"
#include "adv/cursor.h"
#include "adv/focus.h"
#include "adv/sysmenus.h"
#include "platform/input/input.h"
#include "screens/scrollbar.h"
#include "screens_fixture.h"
#include "tools/fixtures/gfxwriters.h"

namespace screens_test {
namespace {

// The low bits are clear, so the colour survives the cut to 16 bits unchanged: 0xF8 >> 3 is 31 and
// 0xFC >> 2 is 63, the Pixel(31, 63, 0) held in cell_. The check colours below work the same way,
// giving Pixel(0, 0, 31) and Pixel(31, 0, 0).
constexpr uint32_t kCellColour = 0xF8FC00;  // the item cells
constexpr uint32_t kCheckOff = 0x0000F8, kCheckOn = 0xF80000;
// The view shows 400 rows, so a panel of 840 scrolls from 0 to 440; the limits in the tests below
// follow from this height.
constexpr int32_t kPanelH = 840;

// Builds a small config menu world from generated files: one flat colour per cell, so a single
// pixel tells which mark was drawn. The tests then drive the menu directly or through game_, and
// read the panel, the screen, the settings or the trace. The trailing underscore matters: a class
// named plain Config would hide the global settings that the tests write.
class Config_ : public ScreensTest {
protected:
    void SetUp() override {
        tracePath_ = "trace.txt";
        ScreensTest::SetUp();
        AnimCache = new AniCache;
        // One 24 x 16 cell for every item tick 0 to 31.
        PutSheet("ButtonSheet.bmp", 24, 16, {kCellColour});
        FixtureAni buttons;
        buttons.sheet = "ButtonSheet.bmp";
        buttons.cells = {{0, 0, 24, 16, 0, 0}};
        buttons.anims.resize(1);
        for (int i = 0; i < 32; ++i)
            buttons.anims[0].push_back({0, 1});
        PutAni("ConfigMenuButton.ani", buttons);
        // The check cells: tick 0 off, 1 on, 8 x 8.
        PutSheet("CheckSheet.bmp", 16, 8, {kCheckOff, kCheckOn});
        FixtureAni check;
        check.sheet = "CheckSheet.bmp";
        check.cells = {{0, 0, 8, 8, 0, 0}, {8, 0, 8, 8, 0, 0}};
        // Each entry pairs a cell with its length in ticks. At one tick each, the tick number
        // equals the cell number, so tick 1 shows cell 1, the red "on" check.
        check.anims = {{{0, 1}, {1, 1}}};
        PutAni("CheckButton.ani", check);
        // The knob and its two arrows, 8 x 8.
        PutSheet("SliderSheet.bmp", 24, 8, {0xFFFFFF, 0x00FC00, 0x00FC00});
        FixtureAni slider;
        slider.sheet = "SliderSheet.bmp";
        slider.cells = {{0, 0, 8, 8, 0, 0}, {8, 0, 8, 8, 0, 0}, {16, 0, 8, 8, 0, 0}};
        slider.anims = {{{0, 1}, {1, 1}, {2, 1}}};
        PutAni("Slider.ani", slider);
        SystemAnis[2] = AnimCache->Get(AdvArchive, "CheckButton.ani", 1);
        SystemAnis[4] = AnimCache->Get(AdvArchive, "ConfigMenuButton.ani", 1);
        SystemAnis[12] = AnimCache->Get(AdvArchive, "Slider.ani", 1);
        // The manager clears a watched pointer when its object goes, so a slot does not keep
        // pointing at a deleted button between two frames.
        ObjManager->WatchPointers(UiSlots, UI_BUTTON_COUNT);
        ObjManager->WatchPointer(&ConfigMenuObject);
        std::memset(&GameInput, 0, sizeof GameInput);
        AdvMouse = {};
        // These settings are global and outlive a test, so each one that the expectations lean on
        // gets a known value here. The screen mode agrees with DisplayFullScreen, and the volumes
        // start at 128, the top of the sliders' range.
        Config.directionKeys = 1;
        Config.screenMode = 1;
        Config.difficulty = 1;
        Config.optShowHints = 1;
        Config.bgmVolume = Config.seVolume = Config.voiceVolume = 128;
        // Entries 8 to 10 of the two maps feed the six key labels: rows 0 to 2 show the keys, rows
        // 3 to 5 the pad buttons.
        Config.keyMap[8] = 0x2C;
        Config.keyMap[9] = 0x2D;
        Config.keyMap[10] = 0x2E;
        Config.padMap[8] = 1;
        Config.padMap[9] = 2;
        Config.padMap[10] = 4;
        DisplayFullScreen = 1;
        // The focus keys act on the config menu only in this state; under SYS_NORMAL a move leaves
        // the focus where it was.
        SystemState = SYS_CONFIG;
        game_.cursorVisible = 1;
    }
    void TearDown() override {
        // The order counts: the manager goes first, while the animation sets that its objects may
        // use still exist, then the sets are released, then their cache is deleted. The globals
        // are nulled because they outlive the fixture and would otherwise carry dangling pointers
        // into the next test.
        delete ObjManager;
        ObjManager = nullptr;
        for (int i : {2, 4, 12}) {
            AnimCache->Release(SystemAnis[i]);
            SystemAnis[i] = nullptr;
        }
        delete AnimCache;
        AnimCache = nullptr;
        ConfigMenuObject = nullptr;
        for (ScreenObject*& slot : UiSlots)
            slot = nullptr;
        SystemState = SYS_NORMAL;
        ScreensTest::TearDown();
    }

    // Paints vertical stripes of equal width, one for each colour. The width must be a multiple of
    // the number of colours: 24 pixels in 3 colours gives stripes of 8, so x = 17 falls in stripe
    // 2, but at a width of 25 the last pixel would index a fourth colour.
    void PutSheet(const std::string& name, int32_t w, int32_t h,
                  const std::vector<uint32_t>& columns) {
        FixturePicture p{w, h, std::vector<uint32_t>(size_t(w) * h)};
        const int32_t cw = w / int32_t(columns.size());
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                p.rgb[size_t(y) * w + x] = columns[x / cw];
        const std::vector<uint8_t> bmp = Fixture_BmpWrite(p, FixtureBmpOptions{});
        PutFile(name, std::string(bmp.begin(), bmp.end()));
    }
    void PutAni(const std::string& name, const FixtureAni& a) {
        const std::vector<uint8_t> ani = Fixture_AniWrite(a);
        PutFile(name, std::string(ani.begin(), ani.end()));
    }
    // Must run before MakeMenu when a test wants a panel that scrolls; without the bitmap the menu
    // falls back to a panel of 616 x 400. The flat grey differs from each mark colour, so a pixel
    // still grey was not drawn on.
    void PutPanel(int32_t h) {
        PutBmp("ConfigMenu.bmp", Picture{616, h, std::vector<uint16_t>(size_t(616) * h, kGrey)});
    }
    ConfigMenu* MakeMenu() {
        auto* menu =
            dynamic_cast<ConfigMenu*>(Adv_AddObject(Screen_New(SCREEN_CONFIG_MENU), nullptr));
        ConfigMenuObject = menu;
        ObjManager->FlushPending();
        return menu;
    }
    // Runs n frames without drawing, so a test chooses for itself when to draw. Dead objects are
    // deleted at the end of each frame, so a raw pointer kept across this call may already be
    // dangling.
    void Updates(int n) {
        for (int i = 0; i < n; ++i) {
            ObjManager->UpdateAll();
            ObjManager->FlushPending();
            ObjManager->DeleteDead();
        }
    }
    // Reads the panel's own image in panel coordinates, so neither the slide nor the scroll shifts
    // the point that is read.
    uint16_t PanelAt(ConfigMenu* menu, int32_t px, int32_t py) {
        return menu->panel->GetPixel(px, py);
    }

    static constexpr uint16_t kGrey = 0x4208;  // (8, 16, 8)
    const uint16_t cell_ = Pixel(31, 63, 0);
    // An item's pixel has three telling values: kGrey when nothing was drawn there, cell_ when it
    // was drawn as the chosen one, and dark_ when it was darkened exactly once as an unchosen one.
    const uint16_t dark_ = Darken(Pixel(31, 63, 0), 20);
};

TEST_F(Config_, KeyLabelsNameTheKeysAndPadButtons) {
    struct Case {
        const char* name;
        int32_t row;
        uint16_t entry;
        const char* label;
    };
    // The label number is the lowest set bit plus one: 1 << 3 gives BUTTON4, and 0x0A00 has bits 9
    // and 11, so BUTTON10. With no bit set the search runs through all 16 bits and ends at
    // BUTTON17.
    const Case cases[] = {
        {"a named key", 0, 0x2C, "Ｚ"},          {"a key without a name", 1, 0x1C, ""},
        {"a code past the table", 2, 0x1FF, ""}, {"a code far past the table", 2, 0xFFFF, ""},
        {"pad bit 3", 3, 1 << 3, "BUTTON4"},     {"pad bit 0", 4, 1, "BUTTON1"},
        {"no pad bit", 5, 0, "BUTTON17"},        {"the lowest of two bits", 5, 0x0A00, "BUTTON10"},
    };
    PutPanel(kPanelH);
    ConfigMenu* menu = MakeMenu();
    ASSERT_NE(menu, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.row < 3)
            Config.keyMap[8 + c.row] = c.entry;
        else
            Config.padMap[8 + c.row - 3] = c.entry;
        menu->UpdateKeyLabel(c.row);
        EXPECT_EQ(menu->LabelText(c.row), c.label);
    }
    // A long name ("ＰＡＧＥ　ＤＯＷＮ", 18 bytes) starts left of the label and
    // is cut to it.
    Config.keyMap[8] = 0xD1;
    menu->UpdateKeyLabel(0);
    EXPECT_EQ(menu->LabelText(0), "ＰＡＧＥ　ＤＯＷＮ");
    EXPECT_EQ(menu->labels[0]->Width(), 120);
    // Rows -1 and 6 lie just outside the six labels. There is nothing to compare: the calls only
    // have to return without touching a label that does not exist.
    menu->UpdateKeyLabel(-1);
    menu->UpdateKeyLabel(6);
}

TEST_F(Config_, MarksAreDrawnIntoThePanelAndOutlastAClosing) {
    PutPanel(kPanelH);
    Config.cursorType = 1;
    Config.optShowHints = 1;
    Config.RunInBackground = 0;
    ConfigMenu* menu = MakeMenu();
    // At start-up: the items whose setting holds another value darkened,
    // the switches that are on checked; the key items untouched.
    EXPECT_EQ(PanelAt(menu, 185, 513), dark_) << "37 TYPE1";
    // The chosen item is still bare grey here because start-up only darkens the others. Its cell
    // is first drawn when a choice is made, which is why item 37 reads cell_ after its command.
    EXPECT_EQ(PanelAt(menu, 321, 513), kGrey) << "38 TYPE2, chosen";
    EXPECT_EQ(PanelAt(menu, 457, 513), dark_) << "39";
    EXPECT_EQ(PanelAt(menu, 4 + 12, 584 + 4), Pixel(31, 0, 0)) << "56 on";
    EXPECT_EQ(PanelAt(menu, 4 + 12, 620 + 4), kGrey) << "57 off";
    EXPECT_EQ(PanelAt(menu, 321, 69), kGrey) << "50, a key item";

    menu->CreateItems();
    ObjManager->FlushPending();
    game_.OnSystemCommand(37);
    EXPECT_EQ(Config.cursorType, 0);
    EXPECT_EQ(PanelAt(menu, 185, 513), cell_);
    EXPECT_EQ(PanelAt(menu, 321, 513), dark_);
    // Item 39 was unchosen before and after the command, so it must keep the same shade; darkening
    // it again over the old mark would give a darker pixel than dark_.
    EXPECT_EQ(PanelAt(menu, 457, 513), dark_);
    game_.OnSystemCommand(57);
    EXPECT_EQ(Config.RunInBackground, 1);
    EXPECT_EQ(PanelAt(menu, 16, 624), Pixel(31, 0, 0));
    game_.OnSystemCommand(56);
    EXPECT_EQ(Config.optShowHints, 0);
    // A switch turned off gets the blue cell drawn over its red one. Item 57 was grey at start-up
    // instead, since a switch that is off then gets no check at all.
    EXPECT_EQ(PanelAt(menu, 16, 588), Pixel(0, 0, 31));
    EXPECT_EQ(TraceLines("config"),
              (std::vector<std::string>{"config 37 0", "config 57 1", "config 56 0"}));

    // Closed and opened again: the marks are where they were left.
    menu->Close();
    // The slide out takes 8 frames of 6 pixels, so 10 are enough to reach the hidden state.
    Updates(10);
    ASSERT_EQ(menu->state, CONFIG_MENU_HIDDEN);
    menu->CreateItems();
    EXPECT_EQ(PanelAt(menu, 185, 513), cell_);
    EXPECT_EQ(PanelAt(menu, 321, 513), dark_);
    EXPECT_EQ(PanelAt(menu, 16, 624), Pixel(31, 0, 0));
    // Choosing what the setting holds already changes nothing.
    game_.OnSystemCommand(37);
    EXPECT_EQ(TraceLines("config").size(), 3u);
}

TEST_F(Config_, TheScreenModePairFollowsTheDisplayAtEachOpening) {
    PutPanel(kPanelH);
    DisplayFullScreen = 1;
    ConfigMenu* menu = MakeMenu();
    EXPECT_EQ(PanelAt(menu, 233, 477), kGrey) << "35 full screen";
    EXPECT_EQ(PanelAt(menu, 409, 477), dark_) << "36 window";
    // Changed outside the menu.
    DisplayFullScreen = 0;
    // Opening takes the mode from DisplayFullScreen into Config.screenMode and redraws both items.
    // That is why item 36 now reads cell_ and not the bare grey an untouched chosen item has.
    menu->CreateItems();
    EXPECT_EQ(Config.screenMode, 0);
    EXPECT_EQ(PanelAt(menu, 233, 477), dark_);
    EXPECT_EQ(PanelAt(menu, 409, 477), cell_);
}

TEST_F(Config_, TheScreenModeNeedsADesktopOfTheGamesDepth) {
    PutPanel(kPanelH);
    ConfigMenu* menu = MakeMenu();
    menu->CreateItems();
    ObjManager->FlushPending();
    // Static, because the callback below captures nothing and can reach only variables of static
    // storage. The count is set to 0 again separately, as a static keeps its value when the test
    // is repeated in the same process.
    static int switches = 0;
    static uint32_t asked = 99;
    switches = 0;
    Adv_SwitchDisplay = [](uint32_t fullScreen) {
        ++switches;
        asked = fullScreen;
        return 1;
    };
    struct Case {
        const char* name;
        int depth;
        int32_t wantMode;
        int wantSwitches;
    };
    const Case cases[] = {
        {"a desktop of 32 bits refuses", 32, 1, 0},
        {"a desktop of 16 bits switches", 16, 0, 1},
    };
    // The cases build on each other: the refused switch leaves the mode at 1 and the count at 0,
    // and the second case starts from there. A refusal must also leave the marks alone and write
    // no trace line, so only "config 36 0" is expected after the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host_SetDesktopDepth(c.depth);
        game_.OnSystemCommand(36);
        EXPECT_EQ(Config.screenMode, c.wantMode);
        EXPECT_EQ(switches, c.wantSwitches);
        EXPECT_EQ(PanelAt(menu, 233, 477), c.wantMode ? cell_ : dark_);
        EXPECT_EQ(PanelAt(menu, 409, 477), c.wantMode ? dark_ : cell_);
    }
    EXPECT_EQ(asked, 0u) << "the window";
    EXPECT_EQ(TraceLines("config"), (std::vector<std::string>{"config 36 0"}));
    // Both are global, so they are put back for the tests that run later.
    Adv_SwitchDisplay = nullptr;
    Host_SetDesktopDepth(16);
}

TEST_F(Config_, OpensSlidingInAndClosesItsItems) {
    PutPanel(kPanelH);
    for (const bool instant : {false, true}) {
        SCOPED_TRACE(instant);
        Config.optInstantMenus = instant;
        ConfigMenu* menu = MakeMenu();
        EXPECT_EQ(menu->state, CONFIG_MENU_HIDDEN);
        EXPECT_EQ(menu->x, -48);
        menu->CreateItems();
        ObjManager->FlushPending();
        for (int32_t id = 33; id <= 62; ++id)
            ASSERT_NE(UiSlots[id], nullptr) << id;
        EXPECT_NE(dynamic_cast<ConfigSliderBase*>(UiSlots[60]), nullptr);
        // Eight frames of 6 pixels, one with InstantMenus.
        const int n = instant ? 1 : 8;
        // Stopping one frame short pins the exact length of the slide: after 7 frames the panel is
        // at -48 + 42 = -6 and still moving, and the eighth brings it to 0. With instant menus
        // this runs no frame, and the state is still 1.
        Updates(n - 1);
        EXPECT_EQ(menu->state, 1);
        Updates(1);
        EXPECT_EQ(menu->state, CONFIG_MENU_OPEN);
        EXPECT_EQ(menu->x, 0);
        EXPECT_EQ(UiSlots[33]->GetX(), 232) << "the items moved with the panel";
        auto* slider = dynamic_cast<ConfigSlider*>(UiSlots[60]);
        menu->Close();
        // Close empties the slots itself; no frame has run since the call.
        for (int32_t id = 33; id <= 62; ++id)
            EXPECT_EQ(UiSlots[id], nullptr) << id;
        Updates(1);
        // The buttons are gone at once, the sliders stay while the panel
        // slides out.
        const std::vector<ScreenObject*>& objects = ObjManager->Layer(LAYER_DEFAULT);
        // The slider may already be deleted, so its address is only looked up in the layer and
        // never followed.
        const bool sliderLives = std::find(objects.begin(), objects.end(), slider) != objects.end();
        EXPECT_EQ(sliderLives, !instant);
        Updates(n + 1);
        EXPECT_EQ(menu->state, CONFIG_MENU_HIDDEN);
        EXPECT_EQ(ObjManager->Layer(LAYER_DEFAULT).size(), 1u) << "only the panel is left";
        // The panel outlives a closing, so it has to be killed before the next pass makes its own.
        menu->Kill();
        Updates(1);
    }
    EXPECT_EQ(TraceLines("screen"),
              (std::vector<std::string>{"screen open ConfigMenu", "screen close ConfigMenu",
                                        "screen open ConfigMenu", "screen close ConfigMenu"}));
}

TEST_F(Config_, TheOpenPanelIsDrawnOnceIntoItsViewUntilItScrolls) {
    PutPanel(kPanelH);
    Config.optInstantMenus = 1;
    Config.optTextShadow = 0;
    ConfigMenu* menu = MakeMenu();
    menu->CreateItems();
    Updates(1);
    ASSERT_EQ(menu->state, CONFIG_MENU_OPEN);
    const uint16_t behind = Pixel(0, 0, 16);
    SetScreen(Picture{kW, kH, std::vector<uint16_t>(size_t(kW) * kH, behind)});
    menu->Draw();
    // The view covers columns 0 to 615 and rows 24 to 423; the points below sit on both sides of
    // its edges.
    const uint16_t blended = Alpha(behind, kGrey, 30);
    Picture s = Screen();
    EXPECT_EQ(s.At(10, 23), behind) << "above the view";
    EXPECT_EQ(s.At(10, 24), blended);
    EXPECT_EQ(s.At(615, 423), blended);
    EXPECT_EQ(s.At(10, 424), behind) << "below the view";
    EXPECT_EQ(s.At(616, 100), behind) << "right of the panel";
    EXPECT_EQ(menu->composed, 1);
    // Composed: the copy comes back whatever lies behind now.
    ScreenImage->Clear();
    // The screen was cleared to black, so blending the panel afresh would give Alpha(0, kGrey,
    // 30). Getting the old blend back shows that the kept copy was used.
    menu->Draw();
    EXPECT_EQ(Screen().At(10, 24), blended);
    // A scroll drops the copy: the panel over what is behind now.
    menu->ApplyScroll();
    ScreenImage->Clear();
    menu->Draw();
    EXPECT_EQ(Screen().At(10, 24), Alpha(0, kGrey, 30));
}

TEST_F(Config_, AMissingPanelIsABlackViewAndTheBarStillWorks) {
    ConfigMenu* menu = MakeMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->panel, nullptr);
    EXPECT_EQ(menu->panel->Width(), 616);
    EXPECT_EQ(menu->PanelHeight(), 400);
    // The fallback panel is as high as the view, which leaves a scroll range of 0, so any stored
    // position is pulled back to 0.
    Config.configScroll = 999;
    game_.OpenConfigMenu();
    EXPECT_EQ(Config.configScroll, 0);
    auto* bar = dynamic_cast<ScrollBarBase*>(UiSlots[0]);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->range, 400);
    EXPECT_FALSE(game_.WheelDown()) << "nothing to scroll";
    game_.CloseConfigMenu();
}

TEST_F(Config_, OpeningClampsTheScrollAndTheWheelMovesIt) {
    PutPanel(kPanelH);
    ConfigMenu* menu = MakeMenu();
    struct Case {
        int32_t stored, opened;
    };
    for (const Case& c : {Case{-30, 0}, Case{100, 100}, Case{5000, kPanelH - 400}}) {
        SCOPED_TRACE(c.stored);
        Config.configScroll = c.stored;
        game_.OpenConfigMenu();
        ObjManager->FlushPending();
        EXPECT_EQ(Config.configScroll, c.opened);
        EXPECT_EQ(menu->y, 24 - c.opened);
        auto* bar = dynamic_cast<ScrollBarBase*>(UiSlots[0]);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->position, c.opened);
        EXPECT_EQ(bar->page, 400);
        EXPECT_EQ(bar->range, kPanelH);
        game_.CloseConfigMenu();
        // Lets the slide out finish before the next case opens the same menu again.
        Updates(12);
    }
    Config.configScroll = 0;
    game_.OpenConfigMenu();
    ObjManager->FlushPending();
    std::vector<int32_t> scrolls;
    // The loop relies on WheelDown returning false at the end. Each notch moves 72 pixels, and the
    // last covers only the 8 that remain from 432 to 440.
    while (game_.WheelDown())
        scrolls.push_back(Config.configScroll);
    EXPECT_EQ(scrolls, (std::vector<int32_t>{72, 144, 216, 288, 360, 432, 440}));
    EXPECT_EQ(dynamic_cast<ScrollBarBase*>(UiSlots[0])->position, 440);
    EXPECT_EQ(menu->y, 24 - 440);
    EXPECT_TRUE(game_.WheelUp());
    EXPECT_EQ(Config.configScroll, 368);
    // The keyboard puts an item 188 pixels below the view's top.
    Adv_ScrollConfigTo(59);
    EXPECT_EQ(Config.configScroll, 440) << "792 - 188 is past the end";
    Adv_ScrollConfigTo(40);
    EXPECT_EQ(Config.configScroll, 548 - 188);
    // Item 33 lies near the top, where subtracting 188 would go below 0, so the scroll stops at 0.
    Adv_ScrollConfigTo(33);
    EXPECT_EQ(Config.configScroll, 0);
    game_.CloseConfigMenu();
}

// Settings as a damaged Config.dat may hold them (the values no load rule
// touches, or set in memory), one at a time: the hidden panel made at
// start-up stands within its scroll range, and it opens, slides in, is
// drawn, takes the wheel and the keys, and closes without fault.
TEST_F(Config_, DamagedSettingsOpenAndDrawWithoutFault) {
    PutPanel(kPanelH);
    // Pointers into the global settings, so one loop can spoil a field, run the menu and put the
    // old value back.
    int32_t* const fields[] = {
        &Config.configScroll,    &Config.directionKeys,      &Config.screenMode,
        &Config.cursorType,      &Config.frameSkip,          &Config.difficulty,
        &Config.effectsLevel,    &Config.optShowHints,       &Config.RunInBackground,
        &Config.optBattleVoices, &Config.optShowFrontLayers, &Config.bgmVolume,
        &Config.seVolume,        &Config.voiceVolume,        &Config.autoSpeed,
        &Config.optInstantMenus, &Config.optTextShadow,      &Config.menuFocus[0],
        &Config.menuFocus[3],    &Config.menuFocus[6],
    };
    // The extremes catch unchecked sums and indexes; 1 << 30 looks like a plain positive number,
    // yet doubling it already passes INT32_MAX.
    const int32_t values[] = {-1, INT32_MIN, INT32_MAX, 1 << 30};
    for (int32_t* field : fields) {
        for (const int32_t value : values) {
            // The fields have no names at run time, so a failure reports the byte offset within
            // Config.
            SCOPED_TRACE(testing::Message()
                         << "field at "
                         << (reinterpret_cast<char*>(field) - reinterpret_cast<char*>(&Config))
                         << " value " << value);
            const int32_t saved = *field;
            *field = value;
            // The menu is made after the field is spoilt, so its construction sees the bad value
            // too. Whatever that is, y must stay between 24 and 24 - 440 = -416.
            ConfigMenu* menu = MakeMenu();
            ASSERT_NE(menu, nullptr);
            EXPECT_LE(menu->y, 24);
            EXPECT_GE(menu->y, 24 - (kPanelH - 400));
            for (const bool keys : {false, true}) {
                game_.cursorVisible = keys ? 0 : 1;
                game_.OpenConfigMenu();
                ObjManager->FlushPending();
                // Nine updates cover the slide of eight frames, and drawing after every third
                // catches the panel both on its way and at rest.
                for (int32_t i = 0; i < 3; ++i) {
                    Updates(3);
                    ScreenImage->Clear();
                    ObjManager->DrawAll();
                }
                game_.WheelDown();
                game_.WheelUp();
                for (const FocusMove move : {FOCUS_DOWN, FOCUS_RIGHT, FOCUS_UP, FOCUS_LEFT})
                    Adv_MoveFocus(&game_, move);
                ScreenImage->Clear();
                ObjManager->DrawAll();
                game_.CloseConfigMenu();
                for (int32_t i = 0; i < 3; ++i) {
                    Updates(4);
                    ScreenImage->Clear();
                    ObjManager->DrawAll();
                }
            }
            game_.cursorVisible = 1;
            menu->Kill();
            ConfigMenuObject = nullptr;
            Updates(1);
            *field = saved;
        }
    }
}

TEST_F(Config_, TheKeysMoveTheFocusByRowsAndAlongThem) {
    PutPanel(kPanelH);
    ConfigMenu* menu = MakeMenu();
    // A move up or down enters a row of choices at the item its setting holds. With these zeros
    // the rows are entered at their first items, 37 for the cursor and 40 for the frame skip.
    Config.frameSkip = 0;
    Config.cursorType = 0;
    Config.effectsLevel = 0;
    game_.OpenConfigMenu();
    ObjManager->FlushPending();
    ASSERT_NE(menu, nullptr);
    const auto hovered = [&]() {
        // Empty slots are skipped, so having no focus gives -1 and does not match the first null
        // slot.
        for (int32_t id = 0; id < UI_BUTTON_COUNT; ++id)
            if (UiSlots[id] && UiSlots[id] == game_.hovered)
                return id;
        return -1;
    };
    struct Step {
        FocusMove move;
        int32_t want;
    };
    Config.menuFocus[4] = 37;
    // From no focus the remembered item; down to the chosen frame-skip
    // item; right along the row with wrap-around; down through a switch.
    const Step steps[] = {
        {FOCUS_DOWN, 37},  {FOCUS_DOWN, 40}, {FOCUS_RIGHT, 41}, {FOCUS_RIGHT, 42},
        {FOCUS_RIGHT, 40}, {FOCUS_LEFT, 42}, {FOCUS_DOWN, 56},  {FOCUS_DOWN, 57},
        {FOCUS_UP, 56},    {FOCUS_UP, 40},   {FOCUS_UP, 37},    {FOCUS_UP, 35},
    };
    const auto walk = [&](const auto& list) {
        for (const Step& s : list) {
            // Read before the move, since a step to a menu button (an id below 33) must leave the
            // scroll unchanged. For an item the target is computed: item 40 at y 548 gives 360.
            const int32_t scroll = Config.configScroll;
            Adv_MoveFocus(&game_, s.move);
            EXPECT_EQ(hovered(), s.want);
            // An item is scrolled to; a menu button leaves the panel as it is.
            EXPECT_EQ(
                Config.configScroll,
                s.want >= 33 ? std::clamp(UiButtons[s.want].y - 188, 0, kPanelH - 400) : scroll)
                << s.want;
        }
    };
    walk(steps);
    // Each move stores the item it lands on, so the remembered 37 has become 35.
    EXPECT_EQ(Config.menuFocus[4], 35);
    // From the top row up to the remembered menu button, round the menu
    // buttons, up to the lowest item, from there down to the remembered
    // menu button again and down to the first item; along the top row.
    for (int32_t id = 23; id <= 25; ++id)
        UiSlots[id] = Adv_AddObject(new ScreenObject, nullptr);
    // The walk starts on item 34 and goes up to this remembered button. Moving along the buttons
    // updates the memory, so the later step down from 59 lands on 23 and not on 24.
    Config.menuFocus[2] = 24;
    game_.SetHover(34);
    const Step menuSteps[] = {
        {FOCUS_UP, 24},   {FOCUS_LEFT, 23}, {FOCUS_LEFT, 25},  {FOCUS_RIGHT, 23}, {FOCUS_UP, 59},
        {FOCUS_DOWN, 23}, {FOCUS_DOWN, 33}, {FOCUS_RIGHT, 34}, {FOCUS_RIGHT, 33},
    };
    walk(menuSteps);
    SystemState = SYS_NORMAL;
    Adv_MoveFocus(&game_, FOCUS_UP);
    EXPECT_EQ(hovered(), 33) << "not the config menu's keys";
    SystemState = SYS_CONFIG;
    game_.CloseConfigMenu();
}

TEST_F(Config_, DraggingTheMusicSliderIsKeptInConfigDat) {
    // The whole way of the input: the pointer over slider 60, a press, a
    // drag, the release, the menu closed; the settings file holds the value.
    std::filesystem::create_directory(At("Save"));
    PutPanel(kPanelH);
    Config.optInstantMenus = 1;
    Config.bgmVolume = 128;
    ScriptWaitState = 0x4;
    ConfigMenu* menu = MakeMenu();
    game_.OpenConfigMenu();
    ObjManager->FlushPending();
    Updates(2);
    ASSERT_EQ(menu->state, CONFIG_MENU_OPEN);
    // One frame of pointer input. With no scroll the track of the music slider lies 352 rows below
    // the view's top at 24, so only x and the buttons vary.
    const auto frame = [&](int32_t x, uint32_t buttons) {
        AdvMouse.x = x;
        AdvMouse.y = 24 + 352;
        AdvMouse.buttons = buttons;
        game_.HandleInput();
        Updates(1);
    };
    frame(200 + 360, 0);  // the knob's end of the track: hovered
    ASSERT_EQ(game_.hovered, UiSlots[60]);
    // The press lands where the knob already stands for 128, so the value does not change and no
    // trace line is written.
    frame(200 + 360, ADVMOUSE_LEFT_PRESSED | ADVMOUSE_LEFT_HELD);
    EXPECT_EQ(game_.sliderDrag, 1);
    for (const int32_t x : {500, 400, 290})
        frame(x, ADVMOUSE_LEFT_HELD);
    // The track is 360 pixels for 128 steps, starting at x = 200: 500 gives 300 * 128 / 360 =
    // 106.7, rounded to 107, then 400 gives 71 and 290 gives exactly 32.
    EXPECT_EQ(Config.bgmVolume, 32);
    frame(290, 0);
    EXPECT_EQ(game_.sliderDrag, 0);
    EXPECT_EQ(TraceLines("config"),
              (std::vector<std::string>{"config 60 107", "config 60 71", "config 60 32"}));
    game_.CloseConfigMenu();
    // Wiped in memory, so the 32 expected below can only come from the file that closing the menu
    // wrote.
    Config.bgmVolume = 0;
    ASSERT_EQ(Cfg_ReadFile(At("Save/Config.dat").c_str(), &Config), 1);
    EXPECT_EQ(Config.bgmVolume, 32);
    ScriptWaitState = 0;
}

// ---------------------------------------------------------------------------
// The slider alone.

class Slider : public Config_ {
protected:
    ConfigSlider* Make(int32_t value, int32_t id = 60, ScreenObject* parent = nullptr) {
        const ObjectParams p = Words({{0, LAYER_DEFAULT},
                                      {1, id},
                                      {2, 200},
                                      {3, 352},
                                      {4, 360},
                                      {8, value},
                                      {9, 128},
                                      {27, reinterpret_cast<intptr_t>(parent)}});
        auto* s = static_cast<ConfigSlider*>(Adv_AddObject(new ConfigSlider, &p));
        ObjManager->FlushPending();
        return s;
    }
};

TEST_F(Slider, SetValueFromXSnapsToTheNearestStep) {
    ConfigSlider* s = Make(0);
    const int32_t l = 200;
    // The offsets of 1 and 2 pixels are 0.36 and 0.71 of a step, so they straddle the rounding
    // point; 358 and 359 do the same at the other end with 127.3 and 127.6. The 32-bit extremes
    // check that subtracting the track's start does not overflow.
    const std::pair<int32_t, int32_t> cases[] = {
        {l, 0},     {l + 180, 64},  {l + 400, 128}, {l - 20, 0},    {l + 360, 128},   {l + 1, 0},
        {l + 2, 1}, {l + 358, 127}, {l + 359, 128}, {INT32_MIN, 0}, {INT32_MAX, 128},
    };
    for (const auto& [px, want] : cases) {
        s->SetValueFromX(px);
        EXPECT_EQ(s->GetValue(), want) << px;
    }
    for (const auto& [v, want] : {std::pair{-1, 0}, {200, 128}, {77, 77}}) {
        s->SetValue(v);
        EXPECT_EQ(s->GetValue(), want) << v;
    }
    EXPECT_EQ(Make(200)->GetValue(), 128) << "a stored 200 shows and keeps 128";
    EXPECT_EQ(Make(-5)->GetValue(), 0);
}

TEST_F(Slider, TheHitBoxReachesSixPixelsAsideAndTwelveAboveAndBelow) {
    // At 64 the knob stands at x = 380, far from both ends, so hits near the ends come from the
    // track itself.
    ConfigSlider* s = Make(64);
    struct Case {
        int32_t px, py;
        bool hit;
    };
    // The box takes in its left and top edges but not its right and bottom ones: x from 194 up to
    // but not including 566, y from 340 up to but not including 364.
    const Case cases[] = {
        {194, 352, true}, {193, 352, false}, {565, 352, true}, {566, 352, false},
        {300, 340, true}, {300, 339, false}, {300, 363, true}, {300, 364, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s->HitTestPixel(c.px, c.py), c.hit) << c.px << "," << c.py;
    // A config item is hit only inside the view.
    ConfigSlider* low = Make(0, 62);
    // At y = 420 the box would reach down to row 431, but the view ends after row 423, and the
    // part below it must not react.
    low->y = 420;
    EXPECT_TRUE(low->HitTestPixel(300, 423));
    EXPECT_FALSE(low->HitTestPixel(300, 424));
    ConfigSlider* other = Make(0, 27);
    other->y = 420;
    EXPECT_TRUE(other->HitTestPixel(300, 424)) << "another id is hit on the whole screen";
}

TEST_F(Slider, FollowsThePanelAndLeavesWhenItIsHidden) {
    PutPanel(kPanelH);
    Config.optInstantMenus = 1;
    ConfigMenu* menu = MakeMenu();
    menu->CreateItems();
    Updates(1);
    auto* s = dynamic_cast<ConfigSlider*>(UiSlots[61]);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->TrackLeft(), 200);
    EXPECT_EQ(s->KnobLine(), 24 + 388);
    Config.configScroll = 100;
    menu->ApplyScroll();
    EXPECT_EQ(s->KnobLine(), 24 + 388 - 100);
    // GetY gives the top of the hit box, 12 rows above the knob's line, so the box scrolls along
    // with the panel.
    EXPECT_EQ(s->GetY(), 24 + 388 - 100 - 12);
    s->SetValueFromX(380);
    EXPECT_EQ(s->GetValue(), 64);
    menu->Close();
    Updates(1);
    EXPECT_EQ(menu->state, CONFIG_MENU_HIDDEN);
    // The panel is already hidden here; one more frame is allowed for the sliders to notice and
    // leave, after which only the panel remains in the layer.
    Updates(1);
    EXPECT_EQ(ObjManager->Layer(LAYER_DEFAULT).size(), 1u);
}

}  // namespace
}  // namespace screens_test
