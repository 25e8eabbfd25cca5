// The extra mode on the object manager: which sets and scenes are locked,
// the thumbnails taking turns, the scene page's keys at its scroll edges,
// the music page's absent plate, stored rows that are out of range, the CG
// viewer and its cancel, a scene chosen for its replay, and the way back to
// the title.
#include "screens/extramode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

#include "adv/ani.h"
#include "adv/cursor.h"
#include "platform/input/input.h"
#include "screens_fixture.h"
#include "tools/fixtures/gfxwriters.h"

namespace screens_test {
namespace {

class Extra : public ScreensTest {
protected:
    void SetUp() override {
        tracePath_ = "trace.txt";
        ScreensTest::SetUp();
        AnimCache = new AniCache;
        ThumbArchive = AdvArchive;
        ObjManager->WatchPointers(UiSlots, UI_BUTTON_COUNT);
        ObjManager->WatchPointer(&CurrentExtraMode);
        std::memset(&GameInput, 0, sizeof GameInput);
        AdvMouse = {};
        AdvMouse.x = AdvMouse.y = -1;
        game_.cursorVisible = 0;  // the keys are in use
        for (auto& rec : CGInfo)
            for (int32_t& v : rec.visual)
                v = -1;
        for (auto& rec : SceneInfo)
            for (int32_t& v : rec.entry)
                v = -1;
        SystemState = SYS_TITLE;
    }
    void TearDown() override {
        delete ObjManager;
        ObjManager = nullptr;
        delete AnimCache;
        AnimCache = nullptr;
        ThumbArchive = nullptr;
        CurrentExtraMode = nullptr;
        for (ScreenObject*& slot : UiSlots)
            slot = nullptr;
        SystemState = SYS_NORMAL;
        ScreensTest::TearDown();
    }

    void Thumbnail(int32_t visual, uint16_t colour) {
        PutBmp("Thum_" +
                   std::string(visual < 10    ? "00"
                               : visual < 100 ? "0"
                                              : "") +
                   std::to_string(visual) + ".bmp",
               Picture{112, 84, std::vector<uint16_t>(112 * 84, colour)});
    }
    ExtraMode* Open(uint32_t page) {
        const ObjectParams p = Words({{1, static_cast<intptr_t>(page)}});
        auto* mode = dynamic_cast<ExtraMode*>(Adv_AddObject(Screen_New(SCREEN_EXTRA_MODE), &p));
        ObjManager->FlushPending();
        return mode;
    }
    void Frame(uint16_t repeat = 0, uint16_t pressed = 0) {
        GameInput.repeat = repeat;
        GameInput.pressed = pressed;
        shell_.Frame();
        GameInput.repeat = GameInput.pressed = 0;
        AdvMouse.buttons = 0;
    }
    // Frames until the mode browses.
    void Browse(ExtraMode* mode) {
        for (int i = 0; i < 100 && mode->state != 2; ++i)
            Frame();
        ASSERT_EQ(mode->state, 2);
    }
    int32_t Selected(ExtraMode* mode) {
        if (!mode->selected)
            return -1;
        for (int32_t i = 0; i < ExtraMode::kThumbs; ++i)
            if (mode->thumbs[i] == mode->selected)
                return i;
        for (int32_t i = 0; i < ExtraMode::kBgmButtons; ++i)
            if (mode->bgmButtons[i] == mode->selected)
                return i;
        return -2;
    }

    Shell shell_;
};

TEST_F(Extra, CgSetsShowTheirSeenPicturesAndLockTheOthers) {
    const uint16_t red = Pixel(31, 0, 0), green = Pixel(0, 63, 0), blue = Pixel(0, 0, 31);
    Thumbnail(10, red);
    Thumbnail(11, green);
    Thumbnail(12, blue);
    CGInfo[0].visual[0] = 10;
    CGInfo[0].visual[1] = 11;
    CGInfo[0].visual[2] = 12;
    CGInfo[1].visual[0] = 20;
    CGInfo[2].visual[0] = 30;
    CGInfo[2].visual[3] = 12;
    for (int32_t v : {10, 11, 12})
        Adv_SetVisualSeen(v, 1);
    ExtraMode* mode = Open(SYS_GALLERY_CG);
    ASSERT_NE(mode, nullptr);
    Browse(mode);
    EXPECT_EQ(SystemState, SYS_GALLERY_CG);
    ASSERT_NE(mode->thumbs[0], nullptr);
    EXPECT_EQ(mode->thumbs[0]->visuals, (std::vector<int32_t>{10, 11, 12}));
    EXPECT_TRUE(mode->thumbs[1]->Locked()) << "nothing of set 1 seen";
    EXPECT_EQ(mode->thumbs[2]->visuals, (std::vector<int32_t>{12}));
    EXPECT_TRUE(mode->thumbs[5]->present);
    for (int32_t i = 6; i < 20; ++i)
        EXPECT_FALSE(mode->thumbs[i]->present) << "only 6 sets: " << i;
    EXPECT_FALSE(mode->thumbs[6]->HitTestPixel(mode->thumbs[6]->x + 5, mode->thumbs[6]->y + 5));
    // The set of three takes turns every 64 frames.
    ExtraModeThumbnail* t = mode->thumbs[0];
    const int32_t before = t->shown;
    for (int i = 0; i < 64; ++i)
        Frame();
    EXPECT_EQ(t->shown, (before + 1) % 3);
    // Drawn: the picture shown, opaque, inside its outlines.
    ScreenImage->Clear();
    const int32_t highlight = t->highlight;
    t->highlight = 0;  // without the glow of the selection
    t->Draw();
    t->highlight = highlight;
    const uint16_t colours[3] = {red, green, blue};
    EXPECT_EQ(Screen().At(t->x + 50, t->y + 40), colours[t->shown]);

    // A locked set refuses: the selection stays, nothing else changes.
    EXPECT_EQ(Selected(mode), 0) << "the keys select the remembered item";
    Frame(BTN_RIGHT);
    ASSERT_EQ(Selected(mode), 1);
    Frame(0, BTN_A);
    EXPECT_EQ(mode->state, 2);
    EXPECT_EQ(Selected(mode), 1);
    EXPECT_EQ(SystemState, SYS_GALLERY_CG);
}

TEST_F(Extra, ThumbnailsOfANewPageChangeAt44And63Frames) {
    for (int32_t scene : {0, 19}) {
        SceneInfo[scene].entry[0] = 100 + scene;
        SceneInfo[scene].entry[1] = 200 + scene;
        Config.sceneSeen[scene] = 1;
    }
    ExtraMode* mode = Open(SYS_GALLERY_SCENE);
    while (!mode->thumbs[0])
        Frame();
    ObjManager->FlushPending();
    ExtraModeThumbnail* first = mode->thumbs[0];
    ExtraModeThumbnail* last = mode->thumbs[19];
    ASSERT_EQ(first->pictures.size(), 2u) << "scene thumbnails are not tested for being seen";
    EXPECT_EQ(first->pictures[0], nullptr) << "a missing thumbnail is kept as nothing";
    int32_t firstAt = 0, lastAt = 0;
    for (int32_t n = 1; n <= 70; ++n) {
        ObjManager->UpdateAll();
        if (!firstAt && first->shown == 1)
            firstAt = n;
        if (!lastAt && last->shown == 1)
            lastAt = n;
    }
    EXPECT_EQ(firstAt, 44);
    EXPECT_EQ(lastAt, 63);
    EXPECT_FALSE(mode->thumbs[1]->pictures.size()) << "scene 1 not seen: locked";
    EXPECT_TRUE(mode->thumbs[1]->Locked());
}

TEST_F(Extra, TheScenePageKeysScrollFromTheSecondRowAndDropAtTheEnd) {
    ExtraMode* mode = Open(SYS_GALLERY_SCENE);
    Browse(mode);
    ASSERT_EQ(Selected(mode), 0);
    struct Step {
        uint16_t key;
        int32_t selected, firstRow;
    };
    const Step steps[] = {
        {BTN_LEFT, 4, 0}, {BTN_RIGHT, 0, 0}, {BTN_DOWN, 5, 0}, {BTN_DOWN, 5, 1},
        {BTN_DOWN, 5, 2}, {BTN_UP, 0, 2},    {BTN_UP, 0, 1},   {BTN_UP, 0, 0},
        {BTN_DOWN, 5, 0}, {BTN_DOWN, 5, 1},  {BTN_DOWN, 5, 2}, {BTN_DOWN, -1, 2},
    };
    for (const Step& s : steps) {
        Frame(s.key);
        EXPECT_EQ(Selected(mode), s.selected);
        EXPECT_EQ(Config.galleryPage[2], s.firstRow);
    }
    EXPECT_EQ(game_.hovered, UiSlots[29]) << "the hover goes to the return button";
    // At the last row: item 16 is scene 26, 17 to 19 are absent.
    EXPECT_TRUE(mode->thumbs[16]->present);
    for (int32_t i = 17; i < 20; ++i)
        EXPECT_FALSE(mode->thumbs[i]->present) << i;
    // Up from the return button: the last scroll position, the second row in
    // the column of the last selection.
    Frame(BTN_UP);
    EXPECT_EQ(Selected(mode), 5);
    EXPECT_EQ(Config.galleryPage[2], 2);
    const std::vector<std::string> selects = TraceLines("menu");
    ASSERT_FALSE(selects.empty());
    EXPECT_EQ(selects.front(), "menu extra select 0");
    EXPECT_EQ(selects.back(), "menu extra select 5");
}

TEST_F(Extra, StoredRowsOutOfRangeAreBroughtBack) {
    struct Case {
        int32_t stored[3];
        int32_t opened[3];
    };
    const Case cases[] = {
        {{-3, -1, -100}, {0, 0, 0}},
        {{5, 99, 99}, {0, 9, 2}},
        {{INT32_MIN, INT32_MAX, 1}, {0, 9, 1}},
    };
    for (const Case& c : cases) {
        std::memcpy(Config.galleryPage, c.stored, sizeof c.stored);
        for (const uint32_t page : {SYS_GALLERY_CG, SYS_GALLERY_MUSIC, SYS_GALLERY_SCENE}) {
            SCOPED_TRACE(page);
            ExtraMode* mode = Open(page);
            EXPECT_EQ(std::vector<int32_t>(Config.galleryPage, Config.galleryPage + 3),
                      std::vector<int32_t>(c.opened, c.opened + 3));
            Browse(mode);
            auto* bar = dynamic_cast<ScrollBarBase*>(UiSlots[0]);
            ASSERT_NE(bar, nullptr);
            EXPECT_EQ(bar->position, Config.galleryPage[page == SYS_GALLERY_CG      ? 0
                                                        : page == SYS_GALLERY_MUSIC ? 1
                                                                                    : 2]);
            mode->Kill();
            for (int i = 0; i < 40; ++i)
                Frame();
        }
    }
}

// Visual numbers of CGInfo and SceneInfo as a damaged table may hold them:
// a CG set shows only the seen visuals among them (the others are out of
// the seen flags' range), a seen scene keeps every number of 0 and above
// with no thumbnail found for it; browsing, drawing and the viewer work
// without fault.
TEST_F(Extra, DamagedVisualNumbersBrowseWithoutFault) {
    const int32_t hostile[] = {INT32_MIN, INT32_MAX, 1 << 30, 716, -2};
    std::memcpy(CGInfo[0].visual, hostile, sizeof hostile);
    CGInfo[0].visual[5] = 715;
    std::memcpy(SceneInfo[0].entry, hostile, sizeof hostile);
    Adv_SetVisualSeen(715, 1);
    Config.sceneSeen[0] = 1;
    Thumbnail(715, Pixel(31, 0, 0));
    struct Case {
        uint32_t page;
        std::vector<int32_t> visuals;  // of the first thumbnail
    };
    const Case cases[] = {
        {SYS_GALLERY_CG, {715}},
        {SYS_GALLERY_SCENE, {INT32_MAX, 1 << 30, 716}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        std::memset(Config.galleryPage, 0, sizeof Config.galleryPage);
        ExtraMode* mode = Open(c.page);
        Browse(mode);
        ASSERT_NE(mode->thumbs[0], nullptr);
        EXPECT_EQ(mode->thumbs[0]->visuals, c.visuals);
        for (int i = 0; i < 80; ++i) {
            Frame();
            if (i % 8 == 0) {
                ScreenImage->Clear();
                ObjManager->DrawAll();
            }
        }
        mode->selected = mode->thumbs[0];
        Frame(0, BTN_A);
        if (c.page == SYS_GALLERY_CG) {
            EXPECT_EQ(SystemState, SYS_CG_VIEWER);
        } else {
            EXPECT_EQ(ReplayScene, 0) << "the seen scene is chosen: the mode closes";
        }
        for (int step = 0; step < 3; ++step) {
            for (int i = 0; i < 30; ++i)
                Frame();
            ScreenImage->Clear();
            ObjManager->DrawAll();
            Frame(0, BTN_A);
        }
        for (int i = 0; i < 40 && CurrentExtraMode && CurrentExtraMode->state != 2; ++i)
            Frame();
        if (CurrentExtraMode)
            CurrentExtraMode->Kill();
        for (int i = 0; i < 40; ++i)
            Frame();
        ReplayScene = -1;
    }
    Adv_SetVisualSeen(715, 0);
    Config.sceneSeen[0] = 0;
}

TEST_F(Extra, TheMusicPageHasNoPlateForTrack41) {
    Config.galleryPage[1] = 9;
    ExtraMode* mode = Open(SYS_GALLERY_MUSIC);
    Browse(mode);
    EXPECT_EQ(mode->bgmButtons[22]->Track(), 40);
    EXPECT_TRUE(mode->bgmButtons[22]->present);
    EXPECT_FALSE(mode->bgmButtons[23]->present);
    EXPECT_FALSE(mode->bgmButtons[23]->HitTestPixel(mode->bgmButtons[23]->x + 1,
                                                    mode->bgmButtons[23]->y + 1));
    // The keys: from 22 right stays on the row's even plate (23 is absent).
    for (int i = 0; i < 11; ++i)
        Frame(BTN_DOWN);
    ASSERT_EQ(Selected(mode), 22);
    Frame(BTN_RIGHT);
    EXPECT_EQ(Selected(mode), 22);
    // Never heard: refused, the selection stays.
    Frame(0, BTN_A);
    EXPECT_EQ(Selected(mode), 22);
    EXPECT_EQ(mode->state, 2);
}

TEST_F(Extra, ThePointerSelectsAndAClickPlaysAHeardTrack) {
    Config.bgmHeard[3] = 1;
    // The plate: 276 x 28 (tick 0) and its shine (tick 1).
    FixturePicture sheet{276, 56, std::vector<uint32_t>(276 * 56, 0x808080)};
    const std::vector<uint8_t> bmp = Fixture_BmpWrite(sheet, FixtureBmpOptions{});
    PutFile("PlateSheet.bmp", std::string(bmp.begin(), bmp.end()));
    FixtureAni plate;
    plate.sheet = "PlateSheet.bmp";
    plate.cells = {{0, 0, 276, 28, 0, 0}, {0, 28, 276, 28, 0, 0}};
    plate.anims = {{{0, 1}, {1, 1}}};
    const std::vector<uint8_t> ani = Fixture_AniWrite(plate);
    PutFile("ExtraModeBGMThumbnail.ani", std::string(ani.begin(), ani.end()));
    ExtraMode* mode = Open(SYS_GALLERY_MUSIC);
    game_.cursorVisible = 1;  // the mouse is in use: nothing is selected for it
    Browse(mode);
    EXPECT_EQ(Selected(mode), -1);
    ExtraModeBGMButton* three = mode->bgmButtons[3];
    ASSERT_NE(three, nullptr);
    AdvMouse.x = three->x + 10;
    AdvMouse.y = three->y + 5;
    Frame();
    EXPECT_EQ(Selected(mode), 3);
    EXPECT_EQ(three->highlight, 1);
    // Off every plate: the selection is dropped.
    AdvMouse.x = 5;
    AdvMouse.y = 460;
    Frame();
    EXPECT_EQ(Selected(mode), -1);
    EXPECT_EQ(three->highlight, 0);
    // A click on a track never heard keeps the music as it is.
    ExtraModeBGMButton* two = mode->bgmButtons[2];
    AdvMouse.x = two->x + 10;
    AdvMouse.y = two->y + 5;
    Frame();
    AdvMouse.buttons = ADVMOUSE_LEFT_PRESSED | ADVMOUSE_LEFT_HELD;
    Frame();
    EXPECT_TRUE(ObjManager->LayerEmpty(LAYER_BGM));
    // The heard one plays.
    AdvMouse.x = three->x + 10;
    AdvMouse.y = three->y + 5;
    Frame();
    AdvMouse.buttons = ADVMOUSE_LEFT_PRESSED | ADVMOUSE_LEFT_HELD;
    Frame();
    EXPECT_FALSE(ObjManager->LayerEmpty(LAYER_BGM));
    EXPECT_EQ(mode->state, 2);
    CurrentBgm = nullptr;
}

TEST_F(Extra, CancelInTheViewerReturnsToTheCgPage) {
    CGInfo[3].visual[0] = 40;
    CGInfo[3].visual[5] = 41;
    Adv_SetVisualSeen(40, 1);
    Adv_SetVisualSeen(41, 1);
    ExtraMode* mode = Open(SYS_GALLERY_CG);
    Browse(mode);
    for (int i = 0; i < 3; ++i)
        Frame(BTN_RIGHT);
    ASSERT_EQ(Selected(mode), 3);
    Frame(0, BTN_A);
    EXPECT_EQ(mode->state, 4);
    EXPECT_EQ(SystemState, SYS_CG_VIEWER);
    EXPECT_EQ(UiSlots[0], nullptr) << "no scroll bar while viewing";
    EXPECT_EQ(UiSlots[29], nullptr);
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_EQ(mode->thumbs[3]->state, 4) << "hidden";
    // The next picture, then cancel: back on the page, not at the title.
    Frame(0, BTN_A);
    EXPECT_EQ(mode->variant, 1);
    for (int i = 0; i < 30; ++i)
        Frame();
    Frame(0, BTN_B);
    EXPECT_EQ(mode->state, 5);
    EXPECT_EQ(SystemState, SYS_GALLERY_CG);
    for (int i = 0; i < 40 && mode->state != 2; ++i)
        Frame();
    EXPECT_EQ(mode->state, 2);
    EXPECT_NE(UiSlots[0], nullptr);
    EXPECT_NE(UiSlots[29], nullptr);
    EXPECT_EQ(mode->thumbs[3]->state, 1);
    // Past the last picture the viewer ends too.
    Frame(0, BTN_A);
    ASSERT_EQ(mode->state, 4);
    for (int step = 0; step < 2; ++step) {
        for (int i = 0; i < 30; ++i)
            Frame();
        Frame(0, BTN_A);
    }
    EXPECT_EQ(mode->state, 5);
}

// On the scene page a locked scene is refused; a seen one (first row x 5 +
// the item) becomes the scene to replay and the mode closes to the title's
// state; once its fade is over it kills itself and takes its ground along.
TEST_F(Extra, ASeenSceneIsChosenForItsReplay) {
    ReplayScene = 9;  // left from before: the mode starts with none
    for (int32_t scene : {6, 7})
        SceneInfo[scene].entry[0] = 100 + scene;
    Config.sceneSeen[7] = 1;
    Config.galleryPage[2] = 1;
    ExtraMode* mode = Open(SYS_GALLERY_SCENE);
    EXPECT_EQ(ReplayScene, -1);
    Browse(mode);
    ASSERT_EQ(Selected(mode), 0);
    Frame(BTN_RIGHT);
    ASSERT_EQ(Selected(mode), 1);
    Frame(0, BTN_A);
    EXPECT_EQ(ReplayScene, -1) << "scene 6 is locked";
    EXPECT_EQ(mode->state, 2);
    Frame(BTN_RIGHT);
    ASSERT_EQ(Selected(mode), 2);
    Frame(0, BTN_A);
    EXPECT_EQ(ReplayScene, 7);
    EXPECT_EQ(mode->state, 3);
    EXPECT_EQ(SystemState, SYS_TITLE);
    ASSERT_NE(CurrentBackground, nullptr) << "the ground under the fade";
    for (int i = 0; i < 40 && CurrentExtraMode; ++i)
        Frame();
    EXPECT_EQ(CurrentExtraMode, nullptr);
    EXPECT_EQ(CurrentBackground, nullptr);
    EXPECT_EQ(ReplayScene, 7) << "kept for the adventure's replay";
    ReplayScene = -1;
    Config.sceneSeen[7] = 0;
}

TEST_F(Extra, CancelClosesTheModeBackToTheTitle) {
    ExtraMode* mode = Open(SYS_GALLERY_CG);
    Browse(mode);
    Frame(0, BTN_B);
    EXPECT_EQ(mode->state, 3);
    EXPECT_EQ(SystemState, SYS_TITLE);
    EXPECT_EQ(UiSlots[0], nullptr);
    EXPECT_EQ(UiSlots[29], nullptr);
    EXPECT_EQ(UiSlots[30], nullptr);
    for (int i = 0; i < 40 && CurrentExtraMode; ++i)
        Frame();
    EXPECT_EQ(CurrentExtraMode, nullptr);
    EXPECT_EQ(CurrentBackground, nullptr) << "its ground went with it: the title shows";
    for (int i = 0; i < 40; ++i)
        Frame();
    EXPECT_TRUE(ObjManager->LayerEmpty(LAYER_TEXT)) << "every child is gone";
    const std::vector<std::string> screens = TraceLines("screen");
    EXPECT_NE(std::find(screens.begin(), screens.end(), "screen open ExtraMode"), screens.end());
    EXPECT_NE(std::find(screens.begin(), screens.end(), "screen close ExtraMode"), screens.end());
}

}  // namespace
}  // namespace screens_test
