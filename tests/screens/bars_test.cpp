// The save bar and the system bar: the save bar's rules of coming and
// going as one table, the slides and their instant form, the drawn alpha,
// the buttons that follow their bar and go with it, the hover let go when
// the bar is out, and the save bar's arrows as system commands.
#include "screens/bars.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "adv/ani.h"
#include "adv/cursor.h"
#include "adv/hintobjects.h"
#include "adv/message.h"
#include "battle/frames.h"
#include "platform/input/input.h"
#include "screens_fixture.h"

namespace screens_test {
namespace {

// No channel is zero, so a pixel that reads 0 in the drawing test was not drawn by a bar.
constexpr uint16_t kBarGrey = 0x8410;  // (16, 32, 16)

// Gives each test the same situation of normal play: menus enabled, the hover option on, nothing
// skipped and no chapter title, character select or game over. A test then changes only what it is
// about.
class Bars : public ScreensTest {
protected:
    void SetUp() override {
        tracePath_ = "trace.txt";
        ScreensTest::SetUp();
        AnimCache = new AniCache;
        // The manager empties a watched pointer when the object it names is deleted. The buttons'
        // slots and the hover rely on this, as the bars' buttons are deleted in the middle of a
        // test.
        ObjManager->WatchPointers(UiSlots, UI_BUTTON_COUNT);
        ObjManager->WatchPointer(&game_.hovered);
        std::memset(&GameInput, 0, sizeof GameInput);
        AdvMouse = {};
        SystemState = SYS_NORMAL;
        ScriptWaitState = WAIT_RUNNING;
        SaveBarEnabled = 1;
        Config.optSaveBarHover = 1;
        Config.optShowNotices = 1;
        SkipFlag = 0;
        CurrentChapterTitle = CurrentSelectCharacter = CurrentGameOver = nullptr;
        game_.cursorVisible = 1;
    }
    void TearDown() override {
        // The manager goes first, before the cache, the order AdvFrames keeps too. The globals
        // below are then reset by hand, so that no pointer or state of this test reaches the next
        // one.
        delete ObjManager;
        ObjManager = nullptr;
        delete AnimCache;
        AnimCache = nullptr;
        for (ScreenObject*& slot : UiSlots)
            slot = nullptr;
        CurrentChapterTitle = CurrentSelectCharacter = CurrentGameOver = nullptr;
        SystemState = SYS_NORMAL;
        ScriptWaitState = 0;
        SaveBarEnabled = 0;
        SkipFlag = 0;
        CurrentNotice = nullptr;
        ScreensTest::TearDown();
    }
    // Builds the screen by its id and flushes it out of the pending list, so the next update
    // already reaches it. The cast gives null when the id makes another class, which the callers
    // assert against.
    template <class T>
    T* Make(int32_t id) {
        auto* obj = dynamic_cast<T*>(Adv_AddObject(Screen_New(id), nullptr));
        ObjManager->FlushPending();
        return obj;
    }
    // Runs only the object manager's part of a frame: no script step, no system state update and
    // no drawing, so a test's SystemState is not advanced by the shell in between. An object
    // killed before or during a pass is deleted by the end of that pass, and its pointer must not
    // be used afterwards.
    void Updates(int n) {
        for (int i = 0; i < n; ++i) {
            ObjManager->UpdateAll();
            ObjManager->FlushPending();
            ObjManager->DeleteDead();
        }
    }
    // Counts the notices still waiting in the pending list. It works only while no Updates runs in
    // between, since the flush would move them out; until then the count adds up over several
    // commands.
    int32_t Notices() {
        int32_t n = 0;
        for (ScreenObject* obj : ObjManager->Pending())
            n += dynamic_cast<NoticeLine*>(obj) != nullptr;
        return n;
    }
};

// The save bar's rules: the state after one update from a state and a
// situation (the others as in normal play with the pointer at x 300).
TEST_F(Bars, SaveBarRules) {
    // One row of the table. The change in set is applied on top of the defaults that the loop
    // restores, so a row names just its differences from normal play.
    struct Case {
        const char* what;
        int32_t from;  // the state before
        std::function<void(SaveBar*)> set;
        int32_t want;
    };
    // Plain objects that only have to be there for the chapter title, character select and game
    // over pointers. They live on this test's stack, so the pointers are cleared again after each
    // case.
    ScreenObject chapter, other;
    const Case cases[] = {
        {"hidden stays hidden", 0, [](SaveBar*) {}, 0},
        {"the pointer at 616 shows it", 0, [](SaveBar*) { AdvMouse.x = 616; }, 1},
        {"the pointer at 616 with the keys active does not", 0,
         [this](SaveBar*) {
             // The pointer is well within the bar's strip, so the hidden cursor alone must keep
             // the bar away.
             AdvMouse.x = 630;
             game_.cursorVisible = 0;
         },
         0},
        {"pinned shows it", 0, [](SaveBar*) { Config.optSaveBarPinned = 1; }, 1},
        {"held shows it", 0, [](SaveBar* b) { b->held = 1; }, 1},
        {"hover option off hides it even pinned", 0,
         [](SaveBar*) {
             // Pinning alone shows the bar, as an earlier row has it; with the hover option off as
             // well, the option wins.
             Config.optSaveBarPinned = 1;
             Config.optSaveBarHover = 0;
         },
         0},
        {"auto mode is play", 0,
         [](SaveBar*) {
             AdvMouse.x = 620;
             SystemState = SYS_AUTO;
         },
         1},
        {"the hidden message window hides it", 0,
         [](SaveBar*) {
             // At x 620 the pointer would bring the bar in by itself, so a result of 0 here and in
             // the later rows with this x comes from the other setting.
             AdvMouse.x = 620;
             SystemState = SYS_WINDOW_HIDDEN;
         },
         0},
        {"the backlog shows it", 0, [](SaveBar*) { SystemState = SYS_BACKLOG; }, 1},
        {"menus not enabled hide it", 0,
         [](SaveBar*) {
             AdvMouse.x = 620;
             SaveBarEnabled = 0;
         },
         0},
        {"skipping hides it", 0,
         [](SaveBar*) {
             AdvMouse.x = 620;
             SkipFlag = 1;
         },
         0},
        {"a chapter title hides it", 0,
         [&](SaveBar*) {
             Config.optSaveBarPinned = 1;
             CurrentChapterTitle = &chapter;
         },
         0},
        {"the character select hides it", 0,
         [&](SaveBar*) {
             AdvMouse.x = 620;
             CurrentSelectCharacter = &other;
         },
         0},
        {"the game over hides it", 0,
         [&](SaveBar*) {
             AdvMouse.x = 620;
             CurrentGameOver = &other;
         },
         0},
        {"a scene replay hides it", 0,
         [](SaveBar*) {
             AdvMouse.x = 620;
             Save.GameVars[37] = 1;
         },
         0},
        {"a scene chosen for its replay hides it", 0,
         [](SaveBar*) {
             AdvMouse.x = 620;
             // Scene 0 is a scene like the others; the value for none is -1, which the loop
             // restores.
             ReplayScene = 0;
         },
         0},
        {"the slot list shows it wherever the pointer is", 0,
         [](SaveBar*) { SystemState = SYS_SLOT_LIST; }, 1},
        {"the config menu shows it", 0, [](SaveBar*) { SystemState = SYS_CONFIG; }, 1},
        {"a gallery page shows it", 0, [](SaveBar*) { SystemState = SYS_GALLERY_MUSIC; }, 1},
        {"the script's slot list shows it", 0, [](SaveBar*) { ScriptWaitState = WAIT_SLOT_LIST; },
         1},
        {"shown stays while the pointer is on it", 1, [](SaveBar*) { AdvMouse.x = 616; }, 1},
        {"shown goes at x 615", 1, [](SaveBar*) { AdvMouse.x = 615; }, 0},
        {"shown stays at x 615 pinned", 1,
         [](SaveBar*) {
             AdvMouse.x = 615;
             Config.optSaveBarPinned = 1;
         },
         1},
        {"shown and held stays with the keys", 1,
         [this](SaveBar* b) {
             // The pointer is at 300, off the bar, yet held keeps the bar because the cursor is
             // hidden. With the cursor visible, as in the next row, the pointer's place decides
             // and held does not save it.
             b->held = 1;
             game_.cursorVisible = 0;
         },
         1},
        {"shown and held goes with the pointer away", 1,
         [](SaveBar* b) {
             b->held = 1;
             AdvMouse.x = 100;
         },
         0},
        {"shown and pinned goes while skipping", 1,
         [](SaveBar*) {
             // Skipping outranks the pin, for a bar already shown as well as for a hidden one.
             Config.optSaveBarPinned = 1;
             SkipFlag = 1;
         },
         0},
        {"shown and pinned goes for a chapter title", 1,
         [&](SaveBar*) {
             Config.optSaveBarPinned = 1;
             CurrentChapterTitle = &chapter;
         },
         0},
        {"shown stays in the slot list with the pointer away", 1,
         [](SaveBar*) { SystemState = SYS_SLOT_LIST; }, 1},
    };
    for (const Case& k : cases) {
        // A fresh bar for each case, on the stack and never given to the object manager; the loop
        // calls its Update directly.
        SaveBar bar;
        bar.ResetBase();
        bar.state = k.from;
        // The bar starts at rest where its state puts it, not halfway through a slide.
        bar.x = k.from ? SaveBar::kIn : SaveBar::kOut;
        AdvMouse.x = 300;
        game_.cursorVisible = 1;
        SystemState = SYS_NORMAL;
        ScriptWaitState = WAIT_RUNNING;
        SaveBarEnabled = 1;
        Config.optSaveBarHover = 1;
        Config.optSaveBarPinned = 0;
        SkipFlag = 0;
        Save.GameVars[37] = 0;
        ReplayScene = -1;
        CurrentChapterTitle = CurrentSelectCharacter = CurrentGameOver = nullptr;
        // Must come after the resets above, which would otherwise undo the case's own setting.
        k.set(&bar);
        bar.Update();
        EXPECT_EQ(bar.state, k.want) << k.what;
        CurrentChapterTitle = CurrentSelectCharacter = CurrentGameOver = nullptr;
    }
    // Save and ReplayScene are not reset by this fixture's SetUp or TearDown, so the last case's
    // values are taken back here.
    Save.GameVars[37] = 0;
    ReplayScene = -1;
}

TEST_F(Bars, PointerEnterHoldsTheBarOnlyInPlay) {
    SaveBar bar;
    bar.ResetBase();
    bar.PointerEnter();
    EXPECT_EQ(bar.held, 1);
    // Set by hand, as no Update runs here to turn held into the shown state.
    bar.state = 1;
    bar.PointerLeave();
    EXPECT_EQ(bar.held, 0);
    EXPECT_EQ(bar.state, 0);
    Config.optSaveBarPinned = 1;
    bar.state = 1;
    bar.PointerLeave();
    EXPECT_EQ(bar.state, 1);  // pinned: it stays
    ScreenObject chapter;
    // Each pass breaks one condition and leaves the other two as in play: pass 0 the system state,
    // pass 1 the enabled menus, pass 2 the chapter title. held is 0 from the leave above, so it
    // stays 0 only if the enter is refused.
    for (int i = 0; i < 3; ++i) {
        SystemState = i == 0 ? SYS_CONFIG : SYS_NORMAL;
        SaveBarEnabled = i == 1 ? 0 : 1;
        CurrentChapterTitle = i == 2 ? &chapter : nullptr;
        bar.PointerEnter();
        EXPECT_EQ(bar.held, 0) << i;
    }
    CurrentChapterTitle = nullptr;
}

// At the right edge the bar slides in over six frames and out again once
// the pointer leaves it; with InstantMenus it jumps.
TEST_F(Bars, TheSaveBarSlidesInAndOut) {
    SaveBar* bar = Make<SaveBar>(SCREEN_SAVE_BAR);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->x, 640);
    AdvMouse.x = 616;
    std::vector<int32_t> xs;
    for (int i = 0; i < 7; ++i) {
        Updates(1);
        xs.push_back(bar->x);
    }
    // The way is 24 pixels at 4 a frame: 640 - 6 * 4 = 616. The first update already moves the
    // bar, so the state is settled before the slide within one update, and the seventh shows that
    // it stops at its place.
    EXPECT_EQ(xs, (std::vector<int32_t>{636, 632, 628, 624, 620, 616, 616}));
    // One pixel left of the bar's edge. Two updates lead out from 616 over 620 to 624, and the
    // instant form then starts from this halfway place.
    AdvMouse.x = 615;
    Updates(2);
    EXPECT_EQ(bar->x, 624);
    Config.optInstantMenus = 1;
    AdvMouse.x = 630;
    Updates(1);
    EXPECT_EQ(bar->x, 616);
    AdvMouse.x = 0;
    Updates(1);
    EXPECT_EQ(bar->x, 640);
}

TEST_F(Bars, TheSystemBarRisesAndSinks) {
    SystemBar* bar = Make<SystemBar>(SCREEN_SYSTEM_BAR);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->x, 360);
    EXPECT_EQ(bar->y, 480);
    // Without Show the bar stays down, whatever the number of updates.
    Updates(3);
    EXPECT_EQ(bar->y, 480);
    bar->Show();
    // Five steps of 4 pixels: 480 - 20 = 460. Of the next two updates the first reaches 456 and
    // the second must not go past it.
    Updates(5);
    EXPECT_EQ(bar->y, 460);
    Updates(2);
    EXPECT_EQ(bar->y, 456);
    bar->Close();
    Updates(1);
    EXPECT_EQ(bar->y, 460);
    EXPECT_FALSE(bar->dead);  // it stays alive
    Config.optInstantMenus = 1;
    bar->Show();
    Updates(1);
    EXPECT_EQ(bar->y, 456);
    bar->Close();
    Updates(1);
    EXPECT_EQ(bar->y, 480);
}

// The pictures at their alpha: the save bar 192 in place, nothing out; the
// system bar through its mask, whole when up.
TEST_F(Bars, TheBarsAreDrawnAtTheirAlpha) {
    // The pictures and the mask are put in place before Make, because the bars' images are checked
    // right after they are made.
    PutBmp("SaveBar.bmp", Picture{24, 480, std::vector<uint16_t>(24 * 480, kBarGrey)});
    PutBmp("SystemBar.bmp", Picture{280, 24, std::vector<uint16_t>(280 * 24, kBarGrey)});
    // The mask: the left half opaque, the right half clear.
    std::string mask(280 * 24, '\0');
    // The mask holds one byte for each pixel in rows of 280; 32 is fully opaque and 0 is clear.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 140; ++x)
            mask[size_t(y) * 280 + x] = 32;
    PutFile("SystemBar-msk.fil", mask);
    SaveBar* save = Make<SaveBar>(SCREEN_SAVE_BAR);
    SystemBar* sys = Make<SystemBar>(SCREEN_SYSTEM_BAR);
    ASSERT_TRUE(save && sys && save->image && sys->image);
    ObjManager->DrawAll();
    for (const uint16_t p : Screen().px)
        ASSERT_EQ(p, 0);  // both out of sight, drawn at 0
    Config.optInstantMenus = 1;
    // The config state brings the save bar in wherever the pointer is. The system bar needs its
    // own Show, and with the instant form one update puts both in place.
    SystemState = SYS_CONFIG;
    sys->Show();
    Updates(1);
    // The blend is checked against a black ground, so the earlier drawing must not be under it.
    ScreenImage->Clear();
    ObjManager->DrawAll();
    const Picture s = Screen();
    // The model takes the alpha in steps of 8, so 192 becomes 24. The next line checks the column
    // just left of the bar, which starts at 616.
    EXPECT_EQ(s.At(620, 100), Alpha(0, kBarGrey, 192 / 8));
    EXPECT_EQ(s.At(615, 100), 0);
    // The system bar covers x 360 to 639 and y 456 to 479. Column 400 lies in the opaque half,
    // which ends at 499, and column 560 in the clear one; row 455 is just above the bar.
    EXPECT_EQ(s.At(400, 470), kBarGrey);
    EXPECT_EQ(s.At(360 + 200, 470), 0);  // the clear half of the mask
    EXPECT_EQ(s.At(400, 455), 0);
}

// The buttons: in their slots, placed from their bar and moving with it,
// gone with it.
TEST_F(Bars, TheButtonsFollowTheirBarAndGoWithIt) {
    SaveBar* save = Make<SaveBar>(SCREEN_SAVE_BAR);
    SystemBar* sys = Make<SystemBar>(SCREEN_SYSTEM_BAR);
    ASSERT_TRUE(save && sys);
    struct Want {
        int32_t id, x, y, cell;
    };
    // Places with both bars fully in. The save bar's buttons share its x of 616; those of the
    // system bar stand at 360 + 32, 360 + 104 and 360 + 176, on its y of 456.
    const Want wants[] = {{10, 616, 0, 0},   {21, 616, 424, 1}, {22, 616, 448, 2},
                          {23, 392, 456, 0}, {24, 464, 456, 1}, {25, 536, 456, 2}};
    Config.optInstantMenus = 1;
    SystemState = SYS_SLOT_LIST;
    sys->Show();
    Updates(1);
    for (const Want& w : wants) {
        // The test makes no buttons itself: they come with their bars and are found by id in the
        // slots.
        auto* b = dynamic_cast<AniButton*>(UiSlots[w.id]);
        ASSERT_NE(b, nullptr) << w.id;
        EXPECT_EQ(b->kind, w.id);
        EXPECT_EQ(b->layer, LAYER_DEFAULT) << w.id;
        EXPECT_EQ(b->GetX(), w.x) << w.id;
        EXPECT_EQ(b->GetY(), w.y) << w.id;
        EXPECT_EQ(b->tick, w.cell) << w.id;
        EXPECT_EQ(b->parent, w.id < 23 ? static_cast<ScreenObject*>(save) : sys) << w.id;
    }
    save->Kill();
    sys->Kill();
    // This pass deletes both bars, so from here on only the ids in the table are used, not save or
    // sys.
    Updates(1);
    for (const Want& w : wants)
        EXPECT_EQ(UiSlots[w.id], nullptr) << w.id;
    EXPECT_EQ(TraceLines("screen"),
              (std::vector<std::string>{"screen open SaveBar", "screen open SystemBar",
                                        "screen close SaveBar", "screen close SystemBar"}));
}

// A hovered button of the bar lets go once the bar is fully out.
TEST_F(Bars, TheHoverGoesWhenTheSaveBarIsOut) {
    SaveBar* save = Make<SaveBar>(SCREEN_SAVE_BAR);
    ASSERT_NE(save, nullptr);
    AdvMouse.x = 630;
    Updates(6);
    ASSERT_EQ(save->x, 616);
    game_.SetHover(21);
    ASSERT_EQ(game_.hovered, UiSlots[21]);
    AdvMouse.x = 100;
    // Five of the six steps out: 616 + 20 = 636, still partly on screen, so the hover holds. The
    // sixth reaches 640 and drops it.
    Updates(5);
    EXPECT_EQ(game_.hovered, UiSlots[21]);  // on its way out
    Updates(1);
    EXPECT_EQ(save->x, 640);
    EXPECT_EQ(game_.hovered, nullptr);
}

// The arrows scroll the slot list as the wheel does; at its end they fail
// with the notice.
TEST_F(Bars, TheArrowsScrollAndFailAtTheEnd) {
    SaveBar* save = Make<SaveBar>(SCREEN_SAVE_BAR);
    ASSERT_NE(save, nullptr);
    game_.SetHover(10);
    Config.slotListTop = 4;
    // Command 21 moves the list's top down by 2 and command 10 moves it up by 2, so 4 goes to 6
    // and back.
    game_.OnSystemCommand(21);
    EXPECT_EQ(Config.slotListTop, 6);
    game_.OnSystemCommand(10);
    EXPECT_EQ(Config.slotListTop, 4);
    EXPECT_EQ(Notices(), 0);
    Config.slotListTop = 0;
    game_.OnSystemCommand(10);
    EXPECT_EQ(Config.slotListTop, 0);
    EXPECT_EQ(Notices(), 1);
    // Far enough down that the list cannot scroll further. The top must stay as it is, and the
    // second notice adds to the first because nothing flushed the pending list.
    Config.slotListTop = 99;
    game_.OnSystemCommand(21);
    EXPECT_EQ(Config.slotListTop, 99);
    EXPECT_EQ(Notices(), 2);
    // The pin only sounds.
    game_.OnSystemCommand(22);
    EXPECT_EQ(SystemState, SYS_NORMAL);
}

// B on a focused button of the save bar lets the bar go; a right click
// there does nothing.
TEST_F(Bars, BOnTheSaveBarLetsItGo) {
    SaveBar* save = Make<SaveBar>(SCREEN_SAVE_BAR);
    ASSERT_NE(save, nullptr);
    // Set by hand for this test and cleared at its end, so that the global does not outlive the
    // bar.
    SaveBarObject = save;
    game_.cursorVisible = 0;
    game_.SetHover(21);
    // The cursor is hidden and the pointer is at x 0, so held is what brings the bar in.
    save->PointerEnter();
    Updates(6);
    ASSERT_EQ(save->x, 616);
    game_.OnSlotButton(21);  // a right click: not B
    EXPECT_EQ(game_.hovered, UiSlots[21]);
    GameInput.pressed = BTN_B;
    game_.OnSlotButton(21);
    // No shell frame runs here to clear the pressed bits, so the test does it.
    GameInput.pressed = 0;
    EXPECT_EQ(game_.hovered, nullptr);
    EXPECT_EQ(save->held, 0);
    // With held gone and the pointer away nothing keeps the bar, and it takes the six frames back
    // to 640.
    Updates(6);
    EXPECT_EQ(save->x, 640);
    SaveBarObject = nullptr;
}

}  // namespace
}  // namespace screens_test
