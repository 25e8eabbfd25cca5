// The system states and commands of the config menu and the gallery, with
// stand-ins for the menu classes: opening (0x1000 until the panel is open,
// then 0x2000 and the system bar), leaving by a right click, B or the close
// button (back to the title when it is there), the items' values traced as
// "config ID VALUE" and applied, the key assignment's labels, the gallery's
// page buttons and return button, and the list under a dragged scroll bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "adv/cursor.h"
#include "adv/hintobjects.h"
#include "adv/sysmenus.h"
#include "adv_fixture.h"

namespace adv_test {
namespace {

// In a DirectInput keyboard state the high bit of a key's byte means the key is held, so this
// value goes straight into DiDevices.keys.
constexpr uint8_t kDown = 0x80;

// CreateItems and Close move state themselves, but no method here sets CONFIG_MENU_OPEN: a test
// has to do that, which lets it choose the frame in which the panel has finished sliding.
class FakeConfigMenu : public ConfigMenuBase {
public:
    void CreateItems() override {
        Log().calls.push_back("Config CreateItems");
        state = 1;
    }
    void ApplyScroll() override { ++scrolls; }
    void UpdateKeyLabel(int32_t row) override {
        Log().calls.push_back("Config UpdateKeyLabel " + std::to_string(row));
    }
    // Together with the 400 rows in view this fixes the furthest scroll the tests expect: 840 -
    // 400 = 440.
    int32_t PanelHeight() const override { return 840; }
    void Close() override {
        Log().calls.push_back("Config Close");
        state = 3;
    }
    // Counted instead of logged, since a drag may apply the scroll several times and the test only
    // asks whether the number grew.
    int32_t scrolls = 0;
};

class FakeBar : public ScrollBarBase {
public:
    // Words 8, 9 and 10 are position, page and range. Range is set first and is at least 1, and
    // page is capped by it, so the upper bound range - page in SetPosition cannot fall below 0.
    // Without parameters the bar gets range 1, page 1, position 0.
    void Init(const ObjectParams* p) override {
        range = std::max(1, p ? p->Word(10) : 1);
        page = std::min(p ? p->Word(9) : 1, range);
        SetPosition(p ? p->Word(8) : 0);
        // Drag distances are scaled by this height: 50 pixels on a range of 840 give 50 * 840 /
        // 400 = 105.
        trackHeight = 400;
    }
    void SetPosition(int32_t pos) override { position = std::clamp(pos, 0, range - page); }
    // Above 100 is part 0, below 200 is part 1, and the stretch between them, both ends included,
    // is the thumb, part 2. The drag test clicks at 150 for the thumb and at 300 for the part
    // beneath it.
    int32_t HitTestPart(int32_t, int32_t py) override { return py < 100 ? 0 : py > 200 ? 1 : 2; }
    void Close() override { Log().calls.push_back("Bar Close"); }
};

class FakeExtraMode : public ExtraModeBase {
public:
    // The kind is itself a system state value, so setting it here marks the page as open, and a
    // second press of the same button can be told from a first one.
    void OpenTab(uint32_t kind) override {
        Log().calls.push_back("Extra OpenTab " + std::to_string(kind));
        Adv_SetSystemState(kind);
    }
    void SyncPage() override { Log().calls.push_back("Extra SyncPage"); }
    void Close() override { Log().calls.push_back("Extra Close"); }
};

// A stand-in that notes its Show.
class Shown : public FakeScreen {
public:
    using FakeScreen::FakeScreen;
    void Show() override { Log().calls.push_back("Show " + std::to_string(id_)); }
};

class SysMenus : public AdvFixture {
protected:
    // The script is deleted so that no command runs during a Frame. The log is cleared last, which
    // keeps the calls made by the set-up itself out of the tests' checks.
    void SetUp() override {
        AdvFixture::SetUp();
        delete AdvScript;
        AdvScript = nullptr;
        Adv_SetWaitState(WAIT_MESSAGE);
        Save.scriptIndex = -1;
        menu_ = static_cast<FakeConfigMenu*>(Adv_AddObject(new FakeConfigMenu, nullptr));
        ConfigMenuObject = menu_;
        SystemBarObject = Adv_AddObject(new Shown(SCREEN_SYSTEM_BAR), nullptr);
        // The maker registered until now is kept, because registrations outlive the test and
        // TearDown has to put it back.
        barMaker_ =
            Screen_Register(SCREEN_SCROLL_BAR, []() -> ScreenObject* { return new FakeBar; });
        ObjManager->FlushPending();
        Log() = FakeLog{};
    }
    void TearDown() override {
        Screen_Register(SCREEN_SCROLL_BAR, barMaker_);
        AdvFixture::TearDown();
    }
    void Frame() { AdvGame->Update(); }

    FakeConfigMenu* menu_ = nullptr;
    ScreenMaker barMaker_ = nullptr;
};

TEST_F(SysMenus, TheConfigMenuOpensThenReactsOnceItsPanelIsOpen) {
    // Far beyond the panel's end, so opening has to clamp it: the bar's range is 840 and its page
    // 400, which leaves 440.
    Config.configScroll = 9999;
    AdvGame->OnSystemCommand(8);
    EXPECT_EQ(SystemState, SYS_CONFIG_OPENING);
    EXPECT_TRUE(Called("Config CreateItems"));
    EXPECT_EQ(Config.configScroll, 440) << "brought into the panel";
    auto* bar = dynamic_cast<FakeBar*>(UiSlots[0]);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->position, 440);
    EXPECT_EQ(bar->range, 840);
    ASSERT_NE(AdvGame->caption, nullptr);
    Frame();
    EXPECT_EQ(SystemState, SYS_CONFIG_OPENING) << "the panel is still sliding";
    menu_->state = CONFIG_MENU_OPEN;
    Frame();
    EXPECT_EQ(SystemState, SYS_CONFIG);
    EXPECT_TRUE(Called("Show " + std::to_string(SCREEN_SYSTEM_BAR)));
}

TEST_F(SysMenus, LeavingTheConfigMenu) {
    struct Case {
        const char* name;
        std::function<void()> input;
        bool title;
        bool consumed;
        uint32_t after;
        // The default of -1 means no replay, so the cases that don't care can leave it out.
        int32_t replay = -1;  // the scene of the gallery replayed
    };
    const Case cases[] = {
        {"B, no title", [] { GameInput.pressed = BTN_B; }, false, false, SYS_MESSAGE_BACK},
        {"B with the title", [] { GameInput.pressed = BTN_B; }, true, false, SYS_TITLE},
        {"B in a frame whose input is used", [] { GameInput.pressed = BTN_B; }, false, true,
         SYS_CONFIG},
        {"the close button", [] { AdvGame->OnSystemCommand(25); }, false, false, SYS_MESSAGE_BACK},
        {"B with the title behind a scene replay", [] { GameInput.pressed = BTN_B; }, true, false,
         SYS_MESSAGE_BACK, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log() = FakeLog{};
        // Removed before each case, so that finding the file afterwards proves this case wrote it.
        std::filesystem::remove("Save/Config.dat");
        Adv_SetSystemState(SYS_CONFIG);
        menu_->state = CONFIG_MENU_OPEN;
        CurrentTitle = c.title ? Adv_AddObject(new Shown(SCREEN_TITLE), nullptr) : nullptr;
        ReplayScene = c.replay;
        c.input();
        InputConsumed = c.consumed;
        if (SystemState == SYS_CONFIG)  // the close button has left already
            AdvGame->UpdateSystemState();
        GameInput.pressed = 0;
        EXPECT_EQ(SystemState, c.after);
        EXPECT_EQ(Called("Config Close"), c.after != SYS_CONFIG);
        EXPECT_EQ(std::filesystem::exists("Save/Config.dat"), c.after != SYS_CONFIG)
            << "the settings are saved as the menu closes";
        if (c.title) {
            // During a scene replay the title stays hidden even though it exists, so its Show is
            // expected only when replay is negative.
            EXPECT_EQ(Called("Show " + std::to_string(SCREEN_TITLE)), c.replay < 0);
        }
        if (CurrentTitle)
            CurrentTitle->Kill();
        // Cleared before DeleteDead runs, so CurrentTitle doesn't name a deleted object in the
        // next case.
        CurrentTitle = nullptr;
        ObjManager->DeleteDead();
        InputConsumed = 0;
    }
    ReplayScene = -1;
}

// B also works as the second button of a hovered slot. This runs a whole Frame with an item under
// the cursor, to see that B goes to the menu's exit and that no OnSlotButton line is traced.
TEST_F(SysMenus, BOverAConfigItemLeavesTheMenu) {
    Adv_SetSystemState(SYS_CONFIG);
    menu_->state = CONFIG_MENU_OPEN;
    UiSlots[37] = Adv_AddObject(new FakeScreen(SCREEN_CONFIG_MENU), nullptr);
    AdvGame->hovered = UiSlots[37];
    Mark();
    GameInput.pressed = GameInput.held = BTN_B;
    Frame();
    EXPECT_EQ(SystemState, SYS_MESSAGE_BACK);
    for (const std::string& line : Trace({"debug"}))
        EXPECT_EQ(line.find("OnSlotButton"), std::string::npos) << line;
}

TEST_F(SysMenus, ItemsStoreTraceAndApplyTheirValues) {
    Adv_SetSystemState(SYS_CONFIG);
    Mark();
    struct Case {
        int32_t id;
        std::function<int32_t()> read;
        int32_t want;
    };
    // These start at values the commands below will change, because only a changed value is
    // traced.
    Config.frameSkip = 0;
    Config.directionKeys = 1;
    Config.optBattleVoices = 1;
    // The cases run in order on the same settings. 34 appears twice to read two fields: the first
    // press turns directionKeys to 0 and loads the key map, where 0xD0 is DirectInput's cursor
    // down key, and the second changes nothing. For 42, both limits become 2, read as 2 * 10 + 2 =
    // 22.
    const Case cases[] = {
        {41, [] { return Config.frameSkip; }, 1},
        {42, [] { return Config.FrameSkipMin * 10 + Config.FrameSkipMax; }, 22},
        {34, [] { return Config.directionKeys; }, 0},
        {34, [] { return int32_t(Config.keyMap[0]); }, 0xD0},
        {58, [] { return Config.optBattleVoices; }, 0},
        {45, [] { return Config.difficulty; }, 1},
    };
    for (const Case& c : cases) {
        AdvGame->OnSystemCommand(c.id);
        EXPECT_EQ(c.read(), c.want) << c.id;
    }
    EXPECT_EQ(GameInput.keyMap[4], 0xC8) << "the cursor up key for up";
    EXPECT_EQ(GameInput.keyMap[3], 0x47) << "the keypad's 7 for up-left";
    // 45 (normal) was the setting already: nothing stored; 34 a second time
    // neither.
    EXPECT_EQ(Trace({"config"}), (std::vector<std::string>{"config 41 1", "config 42 2",
                                                           "config 34 0", "config 58 0"}));
}

TEST_F(SysMenus, AnAssignedKeyRedrawsTheLabelsAndIsTraced) {
    Adv_SetSystemState(SYS_CONFIG);
    // DirectInput codes for Z, X and C, in the places of the buttons A, B and C.
    Config.keyMap[8] = 0x2C;
    Config.keyMap[9] = 0x2D;
    Config.keyMap[10] = 0x2E;
    AdvGame->OnSystemCommand(52);  // the key of C
    EXPECT_EQ(AdvGame->captureState, 1);
    EXPECT_NE(CurrentConfirmBox, nullptr);
    Mark();
    Log() = FakeLog{};
    Frame();                       // A, B and C are up: capturing
    DiDevices.keys[0x2C] = kDown;  // Z, the key of A
    Frame();
    // The two buttons trade keys, so no key ends up on two of them: C takes Z from A, and A
    // receives C's old key.
    EXPECT_EQ(Config.keyMap[10], 0x2C);
    EXPECT_EQ(Config.keyMap[8], 0x2E);
    // The trace is decimal: 46 is 0x2E, now on A, and 44 is 0x2C, now on C. The command ids are
    // the key map index plus 42.
    EXPECT_EQ(Trace({"config"}), (std::vector<std::string>{"config 50 46", "config 52 44"}));
    // Row 1 is redrawn too, although B kept its key; row 3 must be left alone.
    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE(Called("Config UpdateKeyLabel " + std::to_string(row))) << row;
    EXPECT_FALSE(Called("Config UpdateKeyLabel 3"));
}

TEST_F(SysMenus, TheGalleryButtonsOpenPagesAndClose) {
    auto* mode = static_cast<FakeExtraMode*>(Adv_AddObject(new FakeExtraMode, nullptr));
    CurrentExtraMode = mode;
    Adv_SetSystemState(SYS_GALLERY_CG);
    AdvGame->OnSystemCommand(31);
    EXPECT_EQ(SystemState, SYS_GALLERY_MUSIC);
    AdvGame->OnSystemCommand(31);
    AdvGame->OnSystemCommand(32);
    // The numbers are the states in decimal, 0x400000 for command 31 and 0x800000 for 32. The
    // second 31 adds no line.
    EXPECT_EQ(Log().calls,
              (std::vector<std::string>{"Extra OpenTab 4194304", "Extra OpenTab 8388608"}))
        << "an open page is not built again";
    AdvGame->OnSystemCommand(29);
    EXPECT_TRUE(Called("Extra Close"));
    // The wheel and a drag of the scroll bar move the page by rows.
    ObjectParams p;
    // Position 0, page 4, range 6: the last position is 6 - 4 = 2, so two wheel steps succeed and
    // the third is refused.
    p.w[8] = 0;
    p.w[9] = 4;
    p.w[10] = 6;
    UiSlots[0] = Adv_AddObject(new FakeBar, &p);
    Log() = FakeLog{};
    EXPECT_TRUE(AdvGame->WheelDown());
    EXPECT_TRUE(AdvGame->WheelDown());
    EXPECT_FALSE(AdvGame->WheelDown()) << "at the last row";
    EXPECT_EQ(dynamic_cast<ScrollBarBase*>(UiSlots[0])->position, 2);
    EXPECT_EQ(Log().calls, (std::vector<std::string>{"Extra SyncPage", "Extra SyncPage"}));
    CurrentExtraMode = nullptr;
}

TEST_F(SysMenus, ADraggedThumbMovesTheConfigPanelAsItGoes) {
    Adv_SetSystemState(SYS_CONFIG);
    AdvGame->OpenConfigMenu();
    // Set by hand to skip the opening state, which would wait for the panel to finish sliding.
    Adv_SetSystemState(SYS_CONFIG);
    auto* bar = dynamic_cast<FakeBar*>(UiSlots[0]);
    ASSERT_NE(bar, nullptr);
    Config.optLiveScroll = 1;
    // This height is where the drag starts; the later positions are measured from it, not from the
    // previous frame.
    AdvMouse.y = 150;
    AdvGame->OnSystemCommand(0);  // on the thumb
    EXPECT_EQ(AdvGame->draggingScrollBar, 1);
    AdvMouse.buttons = ADVMOUSE_LEFT_HELD;
    AdvMouse.y = 200;  // 50 of 400 pixels: 105 of 840
    const int32_t before = menu_->scrolls;
    AdvGame->HandleInput();
    EXPECT_EQ(bar->position, 105);
    EXPECT_EQ(Config.configScroll, 105);
    EXPECT_GT(menu_->scrolls, before);
    // Without live scrolling the panel waits for the release.
    Config.optLiveScroll = 0;
    // 100 pixels from the start at 150: 100 * 840 / 400 = 210. The bar follows at once, while
    // configScroll keeps 105 until the button is up.
    AdvMouse.y = 250;
    AdvGame->HandleInput();
    EXPECT_EQ(bar->position, 210);
    EXPECT_EQ(Config.configScroll, 105);
    AdvMouse.buttons = 0;
    AdvGame->HandleInput();
    EXPECT_EQ(AdvGame->draggingScrollBar, 0);
    EXPECT_EQ(Config.configScroll, 210);
    // A click below the thumb pages by the view's height.
    AdvMouse.y = 300;
    // At 300 the click hits part 1. One view further would be 210 + 400 = 610, which is clamped to
    // 440.
    AdvGame->OnSystemCommand(0);
    EXPECT_EQ(Config.configScroll, 440);
    AdvGame->CloseConfigMenu();
}

}  // namespace
}  // namespace adv_test
