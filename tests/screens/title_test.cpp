// The title screen on the object manager: when its background is finished,
// the menu's stagger, the menu's input, the three items' decisions, the
// return from the config menu and the gallery, a scene of the gallery
// replayed behind it, and the farewell plate.
#include "screens/title.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "screens/exitpicture.h"
#include "screens/extramode.h"
#include "tests/screens/adv_frames.h"

namespace screens_test {
namespace {

constexpr uint32_t kWeapon = 0x402010;
constexpr uint32_t kPicture = 0x80C040;
constexpr uint32_t kWhite = 0xF8FCF8;

uint16_t Pack(uint32_t rgb) {
    return DD_PackColor(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
}

// A screen object that only stands in for another class.
class Dummy : public ScreenObject {};

struct ExtraLog {
    int made = 0;
    int32_t page = 0;
};
ExtraLog& Extra() {
    static ExtraLog log;
    return log;
}
// The gallery as the title sees it: it is current from its Init to its
// Release.
class FakeExtraMode : public ExtraModeBase {
public:
    void Init(const ObjectParams* p) override {
        ++Extra().made;
        Extra().page = p ? p->Word(1) : -1;
        Save.screenFill = 1;  // the gallery shows its own fill
        CurrentExtraMode = this;
    }
    void Release() override {
        if (CurrentExtraMode == this)
            CurrentExtraMode = nullptr;
    }
    void OpenTab(uint32_t) override {}
    void SyncPage() override {}
};

class TitleScreen : public AdvFrames {
protected:
    void SetUp() override {
        AdvFrames::SetUp();
        PutFixtureBmp("TitleWeapon.bmp", 640, 480, kWeapon);
        PutFixtureBmp("TitleBG.bmp", 368, 480, kPicture);
        PutFil("TitleBG-msk.fil", 368, 480, 32);
        PutFixtureBmp("TitleVersion.bmp", 8, 8, kWhite);
        Extra() = ExtraLog{};
    }
    void TearDown() override {
        if (replacedExtra_)
            Screen_Register(SCREEN_EXTRA_MODE, previousExtra_);
        AdvFrames::TearDown();
        for (ScreenObject*& slot : UiSlots)
            slot = nullptr;
        CurrentExtraMode = nullptr;
        ReplayScene = -1;
    }
    // The gallery's maker for this test: the stand-in, or none at all.
    void RegisterExtraMode() {
        SetExtraMode([]() -> ScreenObject* { return new FakeExtraMode; });
    }
    void SetExtraMode(ScreenMaker maker) {
        previousExtra_ = Screen_Register(SCREEN_EXTRA_MODE, maker);
        replacedExtra_ = true;
    }

    Title* title() { return dynamic_cast<Title*>(CurrentTitle); }

    // Command 0 in this frame's script step; frames until the menu takes
    // input.
    Title* OpenMenu() {
        beforeUpdate = [this](int32_t f) {
            if (f == frame0_)
                Command(0, {});
        };
        frame0_ = frame;
        Frame();
        beforeUpdate = nullptr;
        if (!title())
            return nullptr;
        FramesUntil([this] { return title()->state == TITLE_MENU; }, 200);
        return title();
    }
    // Everything on the screen gone, the input and the pointer as at start.
    void Restart() {
        ObjManager->KillAll();
        std::memset(&GameInput, 0, sizeof GameInput);
        AdvMouse = {};
        game_.cursorVisible = 1;
        SystemState = SYS_NORMAL;
        Adv_SetWaitState(WAIT_RUNNING);
    }
    // Item n's place (the hit box reaches 200 pixels left, 8 right and 12
    // up and down).
    static int32_t ItemY(int32_t n) { return 28 * (n + 10); }

    ScreenMaker previousExtra_ = nullptr;
    bool replacedExtra_ = false;
    int32_t frame0_ = 0;
};

TEST_F(TitleScreen, TheFinishedBackgroundShows34FramesAfterCommand0) {
    std::vector<uint16_t> edge, inside;
    std::vector<int32_t> states;
    beforeUpdate = [this](int32_t f) {
        if (f == 0)
            Command(0, {});
    };
    afterCompose = [&](int32_t) {
        // Column 271: the sliding picture reaches it, the finished one
        // begins at 272.
        edge.push_back(ScreenImage->GetPixel(271, 10));
        inside.push_back(ScreenImage->GetPixel(400, 10));
        states.push_back(title() && title()->background ? title()->background->state : -1);
    };
    Frames(40);
    ASSERT_EQ(edge.size(), 40u);
    EXPECT_EQ(edge[1], 0) << "the first frame shows the blank picture";
    EXPECT_EQ(states[33], 1);
    EXPECT_NE(edge[33], Pack(kWeapon)) << "33 frames after: the picture still covers it";
    EXPECT_EQ(states[34], 2);
    EXPECT_EQ(edge[34], Pack(kWeapon)) << "34 frames after: finished";
    EXPECT_EQ(inside[34], Pack(kPicture));
    EXPECT_EQ(inside[39], Pack(kPicture));
    EXPECT_EQ(SystemState, SYS_TITLE);
    EXPECT_EQ(Save.screenFill, 0);
    EXPECT_EQ(TraceFrames("screen open Title"), (std::vector<int32_t>{0}));
    EXPECT_EQ(TraceLines("wait").front(), "wait 0x2 0x1");
}

TEST_F(TitleScreen, MenuItemsSlideInFourFramesApartThenTheMenuTakesInput) {
    beforeUpdate = [this](int32_t f) {
        if (f == 0)
            Command(0, {});
    };
    int32_t sliding[TITLE_MENU_COUNT] = {-1, -1, -1}, idle[TITLE_MENU_COUNT] = {-1, -1, -1};
    int32_t menuFrame = -1;
    for (int32_t f = 0; f < 80; ++f) {
        Frame();
        Title* t = title();
        ASSERT_NE(t, nullptr);
        for (int32_t i = 0; i < TITLE_MENU_COUNT; ++i) {
            if (sliding[i] < 0 && t->menu[i]->state == 2)
                sliding[i] = f;
            if (idle[i] < 0 && t->menu[i]->state == TITLE_MENU_IDLE)
                idle[i] = f;
        }
        if (menuFrame < 0 && t->state == TITLE_MENU)
            menuFrame = f;
    }
    EXPECT_EQ(sliding[1] - sliding[0], 4);
    EXPECT_EQ(sliding[2] - sliding[0], 8);
    for (int32_t i = 0; i < TITLE_MENU_COUNT; ++i)
        EXPECT_EQ(idle[i] - sliding[i], 32) << "item " << i;
    // The title sees the last item idle in the next frame's update.
    EXPECT_EQ(menuFrame, idle[2] + 1);
    EXPECT_EQ(title()->Selected(), 0);
    EXPECT_EQ(title()->menu[0]->selectedFlag, 1);
    EXPECT_EQ(ScriptWaitState, WAIT_MESSAGE);
    EXPECT_EQ(TraceFrames("menu title select 0"), (std::vector<int32_t>{menuFrame}));
}

// The logos fly in over 32 frames; logo n first shines 512 - 16 x n frames
// later (logo 3 first, 16 frames apart), 64 frames each, and again 512
// frames after each shine ends.
TEST_F(TitleScreen, TheLogosShineInTurn) {
    beforeUpdate = [this](int32_t f) {
        if (f == 0)
            Command(0, {});
    };
    std::vector<int32_t> shines[TITLE_LOGO_COUNT];
    int32_t flown[TITLE_LOGO_COUNT] = {-1, -1, -1, -1};
    int32_t previous[TITLE_LOGO_COUNT] = {-1, -1, -1, -1};
    for (int32_t f = 0; f < 1200; ++f) {
        Frame(false);
        for (int32_t i = 0; i < TITLE_LOGO_COUNT; ++i) {
            const int32_t now = title()->logos[i]->state;
            if (now == 2 && flown[i] < 0)
                flown[i] = f;
            if (now == 3 && previous[i] != 3)
                shines[i].push_back(f);
            previous[i] = now;
        }
    }
    for (int32_t i = 0; i < TITLE_LOGO_COUNT; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(flown[i], 33);
        ASSERT_EQ(shines[i].size(), 2u);
        EXPECT_EQ(shines[i][0], 33 + 512 - 16 * i);
        EXPECT_EQ(shines[i][1] - shines[i][0], 64 + 512);
    }
}

// The menu's input in state 1, one case at a time on a fresh title.
TEST_F(TitleScreen, MenuInput) {
    struct Case {
        const char* name;
        std::function<void()> input;  // before the menu's frames
        int32_t frames;               // frames run after the input
        int32_t selected;
        int32_t state;
        std::vector<std::string> menu;  // the menu lines after "select 0"
    };
    auto item = [](int32_t n) { return n; };
    const std::vector<Case> cases = {
        {"up from start selects exit",
         [this] { Repeat(BTN_UP); },
         1,
         item(2),
         TITLE_MENU,
         {"menu title select 2"}},
        {"down from exit selects start",
         [this] {
             Repeat(BTN_UP);
             Frame();
             Repeat(BTN_DOWN);
         },
         1,
         item(0),
         TITLE_MENU,
         {"menu title select 2", "menu title select 0"}},
        {"down, down selects exit",
         [this] {
             Repeat(BTN_DOWN);
             Frame();
             Repeat(BTN_DOWN);
         },
         1,
         item(2),
         TITLE_MENU,
         {"menu title select 1", "menu title select 2"}},
        {"A decides the selected item",
         [this] { Press(BTN_A); },
         1,
         item(0),
         TITLE_STARTING,
         {"menu title decide 0"}},
        {"a click on the selected item decides it",
         [this] {
             Point(200, ItemY(0));
             Click();
         },
         1,
         item(0),
         TITLE_STARTING,
         {"menu title decide 0"}},
        {"a click off the selection with the pointer inactive does nothing",
         [this] {
             game_.cursorVisible = 0;
             Point(200, ItemY(1));
             Click();
         },
         3,
         item(0),
         TITLE_MENU,
         {}},
        {"a click off the selection with the pointer active only selects",
         [this] {
             Point(200, ItemY(1));
             Click();
         },
         3,
         item(1),
         TITLE_MENU,
         {"menu title select 1"}},
        {"the pointer over an item selects it",
         [this] { Point(261 + 7, ItemY(2) + 12); },
         1,
         item(2),
         TITLE_MENU,
         {"menu title select 2"}},
        {"the pointer beside the hit box selects nothing",
         [this] { Point(269, ItemY(2)); },
         1,
         item(0),
         TITLE_MENU,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Title* t = OpenMenu();
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(t->state, TITLE_MENU);
        const size_t before = TraceLines("menu").size();
        c.input();
        Frames(c.frames);
        EXPECT_EQ(t->Selected(), c.selected);
        EXPECT_EQ(t->state, c.state);
        const std::vector<std::string> lines = TraceLines("menu");
        EXPECT_EQ(std::vector<std::string>(lines.begin() + long(before), lines.end()), c.menu);
    }
}

TEST_F(TitleScreen, HoldingAButtonDoesNotDecide) {
    beforeUpdate = [this](int32_t f) {
        if (f == 0)
            Command(0, {});
    };
    Frame();
    beforeUpdate = nullptr;
    // A goes down while the title appears and stays held.
    Frames(5);
    Press(BTN_A);
    ASSERT_GE(FramesUntil([this] { return title()->state == TITLE_MENU; }), 0);
    Frames(30);
    EXPECT_EQ(title()->state, TITLE_MENU);
    EXPECT_TRUE(TraceFrames("menu title decide 0").empty());
    // Released and pressed again: now it decides.
    Release(BTN_A);
    Frame();
    Press(BTN_A);
    Frame();
    EXPECT_EQ(title()->state, TITLE_STARTING);
}

TEST_F(TitleScreen, StartFadesOutThenTheScriptRunsOn) {
    std::strcpy(Save.scriptName, "System.bin");
    Save.scriptLabel = 1;
    Title* t = OpenMenu();
    ASSERT_NE(t, nullptr);
    const int32_t count = Save.commandCount;
    Save.GameVars[5] = 3;
    Press(BTN_A);
    Frame();
    ASSERT_EQ(t->state, TITLE_STARTING);
    ASSERT_NE(CurrentTransition, nullptr);
    EXPECT_EQ(Save.bgm, -1);
    const int32_t decided = frame - 1;
    // The fade to black of 120 frames; then the title goes and the script
    // runs on.
    const int32_t n = FramesUntil([] { return CurrentTitle == nullptr; }, 300);
    EXPECT_EQ(n, 121);
    EXPECT_EQ(SystemState, SYS_NORMAL);
    EXPECT_EQ(ScriptWaitState, WAIT_RUNNING);
    // A new game, played by the script that showed the title: a save names
    // it and counts its commands on from there.
    EXPECT_EQ(Save.GameVars[5], 0);
    EXPECT_STREQ(Save.scriptName, "System.bin");
    EXPECT_EQ(Save.scriptLabel, 1);
    EXPECT_EQ(Save.commandCount, count);
    EXPECT_EQ(TraceFrames("screen close Title"), (std::vector<int32_t>{decided + 121}));
    // The background, not updated under the fade, closes after it.
    int32_t backgrounds = 0;
    for (ScreenObject* obj : ObjManager->Layer(LAYER_BACKGROUND))
        backgrounds += dynamic_cast<TitleBackground*>(obj) != nullptr;
    EXPECT_EQ(backgrounds, 1);
    Frames(17);
    EXPECT_TRUE(ObjManager->LayerEmpty(LAYER_BACKGROUND));
    EXPECT_TRUE(ObjManager->LayerEmpty(LAYER_DEFAULT));
}

TEST_F(TitleScreen, ExitShowsThePlateFadesOutAndLeaves) {
    PutFixtureBmp("Exit.bmp", 64, 16, kWhite);
    Title* t = OpenMenu();
    ASSERT_NE(t, nullptr);
    Repeat(BTN_DOWN);
    Frame();
    Repeat(BTN_DOWN);
    Frame();
    Press(BTN_A);
    Frame();
    EXPECT_EQ(t->state, TITLE_QUITTING);
    EXPECT_EQ(TraceLines("screen"),
              (std::vector<std::string>{"screen open Title", "screen open ExitPicture"}));
    const int32_t n = FramesUntil([] { return SystemState == SYS_LEAVING; }, 300);
    EXPECT_EQ(n, 121);
    EXPECT_EQ(CurrentTitle, nullptr);
    // No system voice plays: the quit message goes at once, once.
    EXPECT_EQ(game_.quitPosted, 1);
    HostMsg msg;
    ASSERT_TRUE(Host_PeekMessage(&msg));
    EXPECT_FALSE(Host_GetMessage(&msg));
    EXPECT_EQ(msg.wParam, 0u);
    Frames(3);
    EXPECT_FALSE(Host_PeekMessage(&msg));
}

TEST_F(TitleScreen, ConfigKeepsTheSelection) {
    Dummy menu;
    ConfigMenuObject = &menu;  // a config menu that the adventure closes
    Title* t = OpenMenu();
    ASSERT_NE(t, nullptr);
    Repeat(BTN_DOWN);
    Frame();
    Press(BTN_A);
    Frame();
    EXPECT_EQ(t->state, TITLE_CONFIG);
    EXPECT_EQ(SystemState, SYS_CONFIG_OPENING);
    Frames(40);
    EXPECT_EQ(t->state, TITLE_CONFIG);
    for (TitleMenu* item : t->menu)
        EXPECT_EQ(item->state, 5) << "hidden";
    // The menu closes: the adventure shows the title again.
    t->Show();
    EXPECT_EQ(SystemState, SYS_TITLE);
    EXPECT_EQ(t->state, TITLE_RETURNING);
    Frames(16);
    for (TitleMenu* item : t->menu)
        EXPECT_EQ(item->state, TITLE_MENU_IDLE) << "in 16 frames";
    Frame();
    EXPECT_EQ(t->state, TITLE_MENU);
    EXPECT_EQ(t->Selected(), 1);
    EXPECT_EQ(t->menu[1]->selectedFlag, 1);
    EXPECT_EQ(TraceLines("menu"),
              (std::vector<std::string>{"menu title select 0", "menu title select 1",
                                        "menu title decide 1"}));
    ConfigMenuObject = nullptr;
}

TEST_F(TitleScreen, WithoutAConfigMenuTheTitleComesBack) {
    Title* t = OpenMenu();
    ASSERT_NE(t, nullptr);
    Repeat(BTN_DOWN);
    Frame();
    Press(BTN_A);
    Frame();
    Frame();
    EXPECT_EQ(SystemState, SYS_TITLE);
    EXPECT_EQ(t->state, TITLE_RETURNING);
    // Shown in the title's update, before the items' in the same pass: they
    // slide in 16 frames from there, and the title sees them idle in the
    // 16th frame's update.
    EXPECT_EQ(FramesUntil([t] { return t->state == TITLE_MENU; }, 40), 16);
    EXPECT_EQ(t->Selected(), 1);
}

TEST_F(TitleScreen, ButtonCOpensTheGalleryAndTheTitleReturns) {
    RegisterExtraMode();
    Title* t = OpenMenu();
    ASSERT_NE(t, nullptr);
    Press(BTN_C);
    Frame();
    EXPECT_EQ(t->state, TITLE_OPEN_EXTRA);
    EXPECT_EQ(TraceLines("menu").back(), "menu title extra");
    Frame();
    EXPECT_EQ(t->state, TITLE_EXTRA);
    EXPECT_EQ(Extra().made, 1);
    EXPECT_EQ(Extra().page, int32_t(SYS_GALLERY_CG));
    // No input reaches the menu while the gallery is open.
    Repeat(BTN_DOWN);
    Press(BTN_A);
    Frames(5);
    EXPECT_EQ(t->state, TITLE_EXTRA);
    EXPECT_EQ(t->Selected(), 0);
    // The gallery closes: the system state is the title's, the music fades
    // out and, after the fade, the gallery kills itself. The title comes
    // back by itself in the next frame: its menu, logos and background
    // show again, the fill is off and its music plays again.
    ASSERT_NE(CurrentExtraMode, nullptr);
    Adv_SetSystemState(SYS_TITLE);
    Bgm_Stop();
    ASSERT_EQ(CurrentBgm, nullptr);
    CurrentExtraMode->Kill();
    Frame();
    EXPECT_EQ(CurrentExtraMode, nullptr);
    EXPECT_EQ(t->state, TITLE_EXTRA) << "the gallery went after the title's update";
    Frame();
    EXPECT_EQ(t->state, TITLE_RETURNING);
    EXPECT_EQ(SystemState, SYS_TITLE);
    EXPECT_EQ(Save.screenFill, 0);
    EXPECT_EQ(t->background->state, 3) << "showing";
    EXPECT_NE(CurrentBgm, nullptr) << "the title music again";
    EXPECT_EQ(FramesUntil([t] { return t->state == TITLE_MENU; }, 40), 16);
    // The menu takes input again: A starts the game.
    EXPECT_EQ(t->Selected(), 0);
    Press(BTN_A);
    Frame();
    EXPECT_EQ(t->state, TITLE_STARTING);
}

// The whole way of a scene replay with the gallery itself: the scene page,
// a seen scene chosen, the gallery gone after its fade; then the title's
// script plays label 2 with game variable 37 = the scene + 1 in normal play
// while the title waits behind it, filling the screen black, and saving and
// loading are refused; A on a read line (a script without read marks) ends
// it: label 3, the transition wait, the title killed and the replay index
// cleared; label 3 shows the title again.
TEST_F(TitleScreen, AChosenSceneIsReplayedBehindTheTitleUntilAClick) {
    ObjManager->WatchPointers(UiSlots, UI_BUTTON_COUNT);
    Config.optShowNotices = 1;
    for (auto& rec : SceneInfo)
        for (int32_t& v : rec.entry)
            v = -1;
    SceneInfo[2].entry[0] = 3;
    Config.sceneSeen[2] = 1;
    RunScript(R"(
:0
cmd 0
clear
end
:2
push 37
cmd 75 1
clear
push 27
push 0
cmd 28 2
clear
end
:3
push 37
push 0
cmd 74 2
clear
cmd 0
clear
end
)");
    Frame();
    Title* t = title();
    ASSERT_NE(t, nullptr);
    FramesUntil([t] { return t->state == TITLE_MENU; }, 200);
    Frames(20);  // the background finished: the weapon picture
    ASSERT_EQ(ScreenImage->GetPixel(100, 100), Pack(kWeapon));
    Press(BTN_C);
    Frames(2);
    auto* mode = dynamic_cast<ExtraMode*>(CurrentExtraMode);
    ASSERT_NE(mode, nullptr);
    ASSERT_GE(FramesUntil([mode] { return mode->state == 2; }, 100), 0);
    game_.OnSystemCommand(32);  // the scene page's button
    ASSERT_GE(FramesUntil([mode] { return mode->state == 2; }, 100), 0);
    ASSERT_EQ(SystemState, SYS_GALLERY_SCENE);
    ExtraModeThumbnail* thumb = mode->thumbs[2];
    ASSERT_NE(thumb, nullptr);
    Point(thumb->x + 10, thumb->y + 10);
    Frame();
    ASSERT_EQ(mode->selected, thumb);
    Click();
    Frame();
    EXPECT_EQ(ReplayScene, 2);
    EXPECT_EQ(mode->state, 3) << "closing";
    EXPECT_EQ(SystemState, SYS_TITLE);
    EXPECT_TRUE(TraceLines("replay").empty()) << "not while the gallery fades";

    // The gallery gone: the replay starts in the same frame.
    ASSERT_GE(FramesUntil([] { return CurrentExtraMode == nullptr; }, 100), 0);
    EXPECT_EQ(TraceLines("replay"), std::vector<std::string>{"replay start 2"});
    EXPECT_EQ(Save.GameVars[37], 3);
    EXPECT_EQ(Save.scriptLabel, 2);
    EXPECT_EQ(SystemState, SYS_NORMAL);
    EXPECT_EQ(CurrentBackground, nullptr) << "the gallery's ground went with it";
    ASSERT_GE(FramesUntil([] { return ScriptWaitState == WAIT_STOPPED; }, 100), 0);
    EXPECT_NE(TraceFrames("cmd 75 37").size(), 0u) << "label 2 ran";
    EXPECT_EQ(CurrentTitle, t);
    EXPECT_EQ(t->state, TITLE_EXTRA);
    EXPECT_EQ(Save.screenFill, 0) << "the scene's fade turned the fill off";
    Frames(3);
    EXPECT_EQ(ScreenImage->GetPixel(100, 100), 0) << "the title's background fills black";
    EXPECT_EQ(t->state, TITLE_EXTRA) << "the title does not come back";

    // No saving or loading during the scene.
    game_.OnSystemCommand(6);
    game_.OnSystemCommand(7);
    EXPECT_EQ(SystemState, SYS_NORMAL);
    EXPECT_EQ(TraceLines("notice"),
              (std::vector<std::string>{U8(u8"notice red 回想モードではセーブできません"),
                                        U8(u8"notice red 回想モードではロードできません")}));

    // A ends it: the whole adventure update's step.
    Press(BTN_A);
    game_.Update();
    GameInput.pressed = 0;
    EXPECT_EQ(TraceLines("replay").back(), "replay end");
    EXPECT_EQ(Save.scriptLabel, 3);
    EXPECT_EQ(ScriptWaitState, WAIT_TRANSITION);
    EXPECT_EQ(CurrentTitle, nullptr);
    EXPECT_EQ(ReplayScene, -1);
    EXPECT_EQ(SystemState, SYS_NORMAL) << "the killed title does not show itself";
    EXPECT_TRUE(LiveObjects<Title>().empty());
    // Label 3 once the scene's fade has gone: the variable cleared, the
    // title again.
    ASSERT_GE(FramesUntil([] { return CurrentTitle != nullptr; }, 100), 0);
    EXPECT_EQ(Save.GameVars[37], 0);
    EXPECT_EQ(SystemState, SYS_TITLE);
}

TEST_F(TitleScreen, WithoutAGalleryTheTitleComesBack) {
    SetExtraMode(nullptr);
    Title* t = OpenMenu();
    ASSERT_NE(t, nullptr);
    Press(BTN_C);
    Frame();
    Frame();
    EXPECT_EQ(t->state, TITLE_RETURNING);
    EXPECT_EQ(SystemState, SYS_TITLE);
}

TEST_F(TitleScreen, TheVersionPlateHasAShadow) {
    OpenMenu();
    Frame();  // composed in the background's state 2
    // The additive plate at (480, 456), its subtractive shadow at (482, 458).
    EXPECT_EQ(ScreenImage->GetPixel(481, 457), Pack(kWhite));
    EXPECT_EQ(ScreenImage->GetPixel(489, 465), 0);
    // Beside the plate: the title picture, joined to the weapon picture.
    EXPECT_EQ(ScreenImage->GetPixel(479, 455), Pack(kPicture));
}

TEST_F(TitleScreen, KillTakesTheChildrenAlong) {
    Title* t = OpenMenu();
    ASSERT_NE(t, nullptr);
    t->Kill();
    EXPECT_EQ(CurrentTitle, nullptr);
    Frame();
    EXPECT_TRUE(ObjManager->LayerEmpty(LAYER_BACKGROUND));
    EXPECT_TRUE(ObjManager->LayerEmpty(LAYER_DEFAULT));
}

TEST_F(TitleScreen, ALayerClearedUnderTheTitleLeavesNoStalePointer) {
    Title* t = OpenMenu();
    ASSERT_NE(t, nullptr);
    ObjManager->KillLayer(LAYER_BACKGROUND);
    Frame();
    EXPECT_EQ(t->background, nullptr);
    t->Close();  // would reach the deleted background otherwise
    Frames(130);
    EXPECT_EQ(ObjManager->Layer(LAYER_DEFAULT).size(), 1u) << "the title alone";
}

// ---------------------------------------------------------------------------
// The farewell plate.

TEST_F(TitleScreen, ThePlateComesToRestAtFrame64) {
    PutFixtureBmp("Exit.bmp", 64, 16, kWhite);
    auto* plate =
        dynamic_cast<ExitPicture*>(Adv_AddObject(Screen_New(SCREEN_EXIT_PICTURE), nullptr));
    ASSERT_NE(plate, nullptr);
    ObjManager->FlushPending();
    EXPECT_EQ(plate->PlateX(), 632) << "off the right edge at first";
    struct Seen {
        int32_t update, x;
    };
    std::vector<Seen> seen;
    for (int32_t i = 1; i <= 70; ++i) {
        ObjManager->UpdateAll();
        seen.push_back({i, plate->PlateX()});
    }
    EXPECT_EQ(seen[62].x, 632 - 63) << "not yet at rest after 63 updates";
    EXPECT_EQ(seen[63].x, 632 - 64) << "at rest after 64 updates";
    EXPECT_EQ(seen[69].x, 632 - 64);
    EXPECT_EQ(plate->state, 1);
    EXPECT_EQ(plate->PlateY(), 472 - 16);
    ScreenImage->Clear();
    plate->Draw();
    // 8 pixels from the right and bottom edges, the shadow beside it.
    EXPECT_EQ(ScreenImage->GetPixel(568, 456), Pack(kWhite));
    EXPECT_EQ(ScreenImage->GetPixel(631, 471), Pack(kWhite));
    EXPECT_EQ(ScreenImage->GetPixel(632, 471), 0);
    EXPECT_EQ(ScreenImage->GetPixel(567, 456), 0);
}

}  // namespace
}  // namespace screens_test
