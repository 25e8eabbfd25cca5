// The cursor keys over the system buttons in play, with the real choice
// list, map selection and save bar and stand-ins for the other buttons: the
// rules by what holds the focus as one table (without focus, a choice list,
// a map selection, the quick bar and the auto-mode bar as they would work if
// they were made, the save bar), and the up key opening the backlog as the
// wheel does.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "adv/ani.h"
#include "adv/backlog.h"
#include "adv/focus.h"
#include "battle/scriptstate.h"
#include "platform/input/input.h"
#include "screens/bars.h"
#include "screens/choice.h"
#include "screens/selectmap.h"
#include "screens_fixture.h"

namespace screens_test {
namespace {

class Focus : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        AnimCache = new AniCache;
        // Clear() never nulls these globals itself, yet the table loop tests CurrentChoiceList and
        // CurrentSelectMap to choose the wait state of a case. They have to read null again once
        // their object is deleted.
        ObjManager->WatchPointers(UiSlots, UI_BUTTON_COUNT);
        ObjManager->WatchPointer(&game_.hovered);
        ObjManager->WatchPointer(&CurrentHint);
        ObjManager->WatchPointer(&CurrentChoiceList);
        ObjManager->WatchPointer(&CurrentSelectMap);
        ObjManager->WatchPointer(&SaveBarObject);
        std::memset(&GameInput, 0, sizeof GameInput);
        AdvMouse = {};
        // MakeMap() fills only the first three entries, so the rest must be blank for the expected
        // neighbours to hold.
        std::memset(MapInfo, 0, sizeof MapInfo);
        MessageWindowObj = nullptr;
        SaveBarEnabled = 1;
        Config.optSaveBarHover = 1;
        bar_ = dynamic_cast<SaveBar*>(Adv_AddObject(Screen_New(SCREEN_SAVE_BAR), nullptr));
        SaveBarObject = bar_;
        // Takes the bar in before the first case runs, as the helpers below do for what they add.
        ObjManager->FlushPending();
        Adv_ClearBacklog();
    }
    void TearDown() override {
        // First, because Clear() still needs the manager for DeleteDead() and uses bar_, which
        // dies with the manager.
        Clear();
        delete ObjManager;
        ObjManager = nullptr;
        delete AnimCache;
        AnimCache = nullptr;
        // The slots are plain globals that outlast the fixture, so no pointer to a deleted button
        // may stay for the next test.
        for (ScreenObject*& slot : UiSlots)
            slot = nullptr;
        SaveBarObject = nullptr;
        CurrentHint = nullptr;
        SaveBarEnabled = 0;
        SystemState = SYS_NORMAL;
        ScriptWaitState = 0;
        BatScript.waitKind = 0;
        // The replay flag of the table's cases; left at 1 it would shut the save bar to the keys
        // in a later test.
        Save.GameVars[37] = 0;
        Adv_ClearBacklog();
        std::memset(MapInfo, 0, sizeof MapInfo);
        ScreensTest::TearDown();
    }

    // Stand-ins for the buttons first to last.
    void Buttons(int32_t first, int32_t last) {
        // Both ends are included: Buttons(26, 28) makes three.
        for (int32_t id = first; id <= last; ++id) {
            // A bare ScreenObject is enough, as the tests only look at which id holds the focus.
            // The slot is filled by hand here, since a plain object is not told its id.
            UiSlots[id] = Adv_AddObject(new ScreenObject, nullptr);
            // Remembered apart from UiSlots so that Clear() kills only these and leaves the save
            // bar's own buttons alone.
            standIns_.push_back(UiSlots[id]);
        }
        ObjManager->FlushPending();
    }
    // A choice list of plates 0, 1 and 3, made to the keys (plate 0
    // highlighted).
    ChoiceList* MakeChoice() {
        std::memset(Save.choiceText, 0, sizeof Save.choiceText);
        // Plate 2 keeps its empty text and so is the gap that the cases step over; the others read
        // "a", "b" and "d".
        for (int32_t i : {0, 1, 3})
            std::snprintf(Save.choiceText[i], sizeof Save.choiceText[i], "%c", 'a' + i);
        auto* list =
            dynamic_cast<ChoiceList*>(Adv_AddObject(Screen_New(SCREEN_CHOICE_LIST), nullptr));
        ObjManager->FlushPending();
        return list;
    }
    // A map selection of points 0 (100, 100), 1 (300, 100) and 2 (300, 300),
    // point 0 selected.
    SelectMapScreen* MakeMap() {
        // The ties are deliberate inputs for the edge rules: points 0 and 1 share the top y of
        // 100, points 1 and 2 share the right-most x of 300. In both ties the cases expect the
        // lower index.
        const int32_t places[3][2] = {{100, 100}, {300, 100}, {300, 300}};
        for (int32_t i = 0; i < 3; ++i) {
            MapInfo[i].x = places[i][0];
            MapInfo[i].y = places[i][1];
            // Switches the point on; Clear() takes the flags back, so a map exists only for the
            // case that made it.
            Save.GameVars[GAMEVAR_MAP_FLAGS + i] = 1;
        }
        auto* map =
            dynamic_cast<SelectMapScreen*>(Adv_AddObject(Screen_New(SCREEN_SELECT_MAP), nullptr));
        ObjManager->FlushPending();
        return map;
    }
    // The choice's or the map's highlighted index, -1 for none.
    static int32_t Highlighted() {
        // The item's kind is its index among the plates or points, gaps included: the plate after
        // the gap reports 3, not 2.
        if (auto* list = dynamic_cast<ChoiceList*>(CurrentChoiceList))
            return list->selected ? list->selected->kind : -1;
        if (auto* map = dynamic_cast<SelectMapScreen*>(CurrentSelectMap))
            return map->selected ? map->selected->kind : -1;
        return -1;
    }
    // The situation of a case taken down again.
    void Clear() {
        // The hover may be on a save bar button, which survives this function, so it has to be
        // dropped here or the next case would start with a focus.
        game_.ClearHover();
        for (ScreenObject* obj : {CurrentChoiceList, CurrentSelectMap})
            if (obj)
                obj->Kill();
        for (ScreenObject* obj : standIns_)
            obj->Kill();
        // Emptied together with the kill, because DeleteDead() on the next line frees the objects
        // and the pointers would dangle.
        standIns_.clear();
        ObjManager->DeleteDead();
        for (int32_t i = 0; i < 15; ++i)
            Save.GameVars[GAMEVAR_MAP_FLAGS + i] = 0;
        // The bar is shared by all cases, and a hold left from one would spoil the check of held
        // in the next.
        if (bar_)
            bar_->held = 0;
    }

    SaveBar* bar_ = nullptr;
    std::vector<ScreenObject*> standIns_;
};

// A key in a situation (normal play, the script waiting on a message, keys
// in use, the remembered buttons 1, 11, 26 and no focus unless the case
// says otherwise): the focused button and the highlighted choice or map
// point afterwards (-1: none).
TEST_F(Focus, TheKeysByWhatHoldsTheFocus) {
    // One row of the table. set runs after the loop has restored the defaults, so it states only
    // what differs; hovered is a UiSlots id and highlighted a plate or point index, each -1 for
    // none.
    struct Case {
        const char* what;
        std::function<void()> set;
        FocusMove move;
        int32_t hovered, highlighted;
    };
    auto rows = [this] { Buttons(11, 20); };
    auto quickBar = [this] { Buttons(1, 9); };
    // The bar's buttons and the auto state go together here; a case below pairs that state with
    // the quick bar instead, to show that the state decides which bar is reached.
    auto autoBar = [this] {
        Buttons(26, 28);
        SystemState = SYS_AUTO;
    };
    auto hover = [this](int32_t id) { game_.SetHover(id); };
    // The highlight moved by MoveCursor(d) from the first plate or point,
    // and then taken off for the ...Left forms.
    auto choiceAt = [this](int32_t d) { MakeChoice()->MoveCursor(d); };
    // PointerLeave() takes the highlight off but the list still remembers the plate: after
    // choiceLeft(2) nothing is highlighted, and a key brings back plate 3.
    auto choiceLeft = [this](int32_t d) {
        ChoiceList* list = MakeChoice();
        list->MoveCursor(d);
        list->PointerLeave();
    };
    auto mapAt = [this](int32_t d) { MakeMap()->MoveCursor(d); };
    auto mapLeft = [this](int32_t d) {
        SelectMapScreen* map = MakeMap();
        map->MoveCursor(d);
        map->PointerLeave();
    };
    auto replay = [] { Save.GameVars[37] = 1; };
    // The rows capture the helpers above by reference, so they may run only while this function's
    // locals live, as they do in the loop below.
    const Case cases[] = {
        // Without focus.
        {"down: no quick bar is made, nothing", [] {}, FOCUS_DOWN, -1, -1},
        {"down: the quick bar's remembered button",
         [&] {
             quickBar();
             // menuFocus keeps the last button of each group: entry 0 for the quick bar, 1 for the
             // save bar, 3 for the auto bar and 4 for the config menu.
             Config.menuFocus[0] = 4;
         },
         FOCUS_DOWN, 4, -1},
        {"down while the battle waits: nothing",
         [&] {
             quickBar();
             BatScript.waitKind = 1;
         },
         FOCUS_DOWN, -1, -1},
        {"down in auto mode: the auto bar's remembered button",
         [&] {
             autoBar();
             Config.menuFocus[3] = 27;
         },
         FOCUS_DOWN, 27, -1},
        {"down in auto mode: not the quick bar",
         [&] {
             quickBar();
             SystemState = SYS_AUTO;
         },
         FOCUS_DOWN, -1, -1},
        {"right: the save bar's remembered button", [] { Config.menuFocus[1] = 21; }, FOCUS_RIGHT,
         21, -1},
        {"right: the first row when 11 is remembered", rows, FOCUS_RIGHT, 11, -1},
        {"right: the save bar's first button when the row is not there", [] {}, FOCUS_RIGHT, 10,
         -1},
        {"right in a scene replay: nothing", replay, FOCUS_RIGHT, -1, -1},
        {"right with the window hidden: nothing", [] { SystemState = SYS_WINDOW_HIDDEN; },
         FOCUS_RIGHT, -1, -1},
        {"left: nothing", [] {}, FOCUS_LEFT, -1, -1},
        // A choice list of plates 0, 1 and 3.
        {"choice: none highlighted, a key takes the remembered plate", [&] { choiceLeft(2); },
         FOCUS_LEFT, -1, 3},
        {"choice: none highlighted, down takes it too", [&] { choiceLeft(0); }, FOCUS_DOWN, -1, 0},
        {"choice: down to the next plate", [&] { choiceAt(0); }, FOCUS_DOWN, -1, 1},
        {"choice: down past a gap", [&] { choiceAt(4); }, FOCUS_DOWN, -1, 3},
        {"choice: up to the one before", [&] { choiceAt(2); }, FOCUS_UP, -1, 1},
        {"choice: down past the last keeps the highlight", [&] { choiceAt(2); }, FOCUS_DOWN, -1, 3},
        {"choice: up past the first keeps it", [&] { choiceAt(0); }, FOCUS_UP, -1, 0},
        {"choice: past the last to the quick bar",
         [&] {
             quickBar();
             // With a quick bar to go to, down from the last plate gives up the highlight; the
             // same key without one keeps plate 3, as the case before shows.
             Config.menuFocus[0] = 2;
             choiceAt(2);
         },
         FOCUS_DOWN, 2, -1},
        {"choice: right to the save bar, the highlight off", [&] { choiceAt(0); }, FOCUS_RIGHT, 10,
         -1},
        {"choice: right in a scene replay keeps the highlight",
         [&] {
             // In a replay the save bar cannot be reached, so the highlight must not be dropped on
             // the way to it.
             replay();
             choiceAt(0);
         },
         FOCUS_RIGHT, -1, 0},
        {"choice: left does nothing", [&] { choiceAt(4); }, FOCUS_LEFT, -1, 1},
        // A map selection: 0 (100, 100), 1 (300, 100), 2 (300, 300).
        {"map: none selected, a key takes the remembered point", [&] { mapLeft(8); }, FOCUS_UP, -1,
         1},
        {"map: right to the next point", [&] { mapAt(0); }, FOCUS_RIGHT, -1, 1},
        {"map: down below", [&] { mapAt(8); }, FOCUS_DOWN, -1, 2},
        {"map: nothing above keeps the selection", [&] { mapAt(0); }, FOCUS_UP, -1, 0},
        {"map: nothing above, the quick bar",
         [&] {
             quickBar();
             mapAt(0);
         },
         FOCUS_UP, 1, -1},
        {"map: nothing left, the save bar", [&] { mapAt(0); }, FOCUS_LEFT, 10, -1},
        {"map: nothing right in a replay keeps the selection",
         [&] {
             replay();
             mapAt(4);
         },
         FOCUS_RIGHT, -1, 1},
        // The quick bar's buttons.
        {"quick bar: right steps on",
         [&] {
             quickBar();
             hover(4);
         },
         FOCUS_RIGHT, 5, -1},
        {"quick bar: right from 9 round to 1",
         [&] {
             quickBar();
             hover(9);
         },
         FOCUS_RIGHT, 1, -1},
        {"quick bar: left from 1 round to 9",
         [&] {
             quickBar();
             hover(1);
         },
         FOCUS_LEFT, 9, -1},
        {"quick bar: down to the choice's first plate",
         [&] {
             quickBar();
             // Plate 3 is the remembered one here, so the expected 0 proves that coming from the
             // quick bar takes the first plate and not the remembered one. The next case is its
             // mirror: 0 remembered, 3 expected.
             choiceLeft(2);
             hover(3);
         },
         FOCUS_DOWN, -1, 0},
        {"quick bar: up to the choice's last plate",
         [&] {
             quickBar();
             choiceLeft(0);
             hover(3);
         },
         FOCUS_UP, -1, 3},
        {"quick bar: down to the map's top-most point",
         [&] {
             quickBar();
             mapLeft(6);
             hover(3);
         },
         FOCUS_DOWN, -1, 0},
        {"quick bar: up to the map's bottom-most point",
         [&] {
             quickBar();
             // Point 0 is remembered, yet point 2 is expected, since its y of 300 is the largest.
             mapLeft(0);
             hover(3);
         },
         FOCUS_UP, -1, 2},
        {"quick bar: down with nothing to go to leaves it",
         [&] {
             quickBar();
             hover(3);
         },
         FOCUS_DOWN, -1, -1},
        // The auto-mode bar's buttons.
        {"auto bar: right steps on",
         [&] {
             autoBar();
             hover(26);
         },
         FOCUS_RIGHT, 27, -1},
        {"auto bar: right from 28 round to 26",
         [&] {
             autoBar();
             hover(28);
         },
         FOCUS_RIGHT, 26, -1},
        {"auto bar: left from 26 round to 28",
         [&] {
             autoBar();
             hover(26);
         },
         FOCUS_LEFT, 28, -1},
        {"auto bar: up leaves it",
         [&] {
             autoBar();
             hover(27);
         },
         FOCUS_UP, -1, -1},
        // The save bar in play, the rows among its buttons.
        {"save bar: down from the top button to the first row",
         [&] {
             rows();
             hover(10);
         },
         FOCUS_DOWN, 11, -1},
        {"save bar: down from 21 to the pin", [&] { hover(21); }, FOCUS_DOWN, 22, -1},
        {"save bar: down from the pin round to 10", [&] { hover(22); }, FOCUS_DOWN, 10, -1},
        {"save bar: up from 10 round to the pin", [&] { hover(10); }, FOCUS_UP, 22, -1},
        {"save bar: up from 21 past missing rows to 10", [&] { hover(21); }, FOCUS_UP, 10, -1},
        {"save bar: left back to the choice's remembered plate",
         [&] {
             // Unlike the quick bar, the save bar gives the focus back to the remembered plate.
             choiceLeft(2);
             hover(21);
         },
         FOCUS_LEFT, -1, 3},
        {"save bar: right to the map's left-most point",
         [&] {
             // The map goes by position instead: point 1 is remembered, but moving right enters at
             // the left-most point, 0 at x 100.
             mapLeft(8);
             hover(21);
         },
         FOCUS_RIGHT, -1, 0},
        {"save bar: left to the map's right-most point (the lower index)",
         [&] {
             mapLeft(0);
             hover(21);
         },
         FOCUS_LEFT, -1, 1},
        {"save bar: left with nothing to go to lets it go", [&] { hover(21); }, FOCUS_LEFT, -1, -1},
        {"a scroll button in the config menu counts as no focus",
         [&] {
             Buttons(35, 35);
             // The loop does not restore entry 4, so a row added after this one would see 35
             // there.
             Config.menuFocus[4] = 35;
             hover(21);
             SystemState = SYS_CONFIG;
         },
         FOCUS_DOWN, 35, -1},
    };
    game_.cursorVisible = 0;
    // For each row: defaults, the row's own setup, the wait state, one key, the checks, then
    // Clear().
    for (const Case& k : cases) {
        SystemState = SYS_NORMAL;
        ScriptWaitState = WAIT_MESSAGE;
        BatScript.waitKind = 0;
        Save.GameVars[37] = 0;
        Config.menuFocus[0] = 1;
        Config.menuFocus[1] = 11;
        Config.menuFocus[3] = 26;
        k.set();
        // A selection up, the script waits on it.
        if (CurrentChoiceList)
            ScriptWaitState = WAIT_CHOICE;
        // Set after k.set(), since only then is it known whether the row made a list or a map;
        // this replaces the default wait on a message.
        if (CurrentSelectMap)
            ScriptWaitState = WAIT_MAP_SELECT;
        const auto onBar = [](int32_t id) { return id >= 10 && id <= 22; };
        // Has to be read before the move, which changes the hover.
        const bool fromBar = onBar(game_.HoveredId());
        Adv_MoveFocus(&game_, k.move);
        const int32_t hovered = game_.HoveredId();
        EXPECT_EQ(hovered, k.hovered) << k.what;
        EXPECT_EQ(Highlighted(), k.highlighted) << k.what;
        // The save bar is held when the keys bring the focus to it, and let
        // go when they take it away.
        EXPECT_EQ(bar_->held, onBar(hovered) && !fromBar ? 1 : 0) << k.what;
        Clear();
    }
}

// Up without focus opens the backlog as the wheel turned away from the
// player does, or neither does: the state afterwards and the one the
// backlog goes back to.
TEST_F(Focus, UpOpensTheBacklogAsTheWheelDoes) {
    // remembered is 0 where nothing opens: rememberedState is zeroed before each pass and must
    // stay untouched.
    struct Case {
        const char* what;
        std::function<void()> set;
        uint32_t state, remembered;
    };
    const Case cases[] = {
        {"normal play", [] {}, SYS_BACKLOG, SYS_NORMAL},
        {"auto mode", [] { SystemState = SYS_AUTO; }, SYS_BACKLOG, SYS_AUTO},
        {"no line yet", [] { Adv_ClearBacklog(); }, SYS_NORMAL, 0},
        {"the script waits on no message", [] { ScriptWaitState = WAIT_TRANSITION; }, SYS_NORMAL,
         0},
        {"skip mode", [] { SystemState = SYS_SKIP; }, SYS_SKIP, 0},
        {"a button under the pointer", [this] { game_.SetHover(10); }, SYS_NORMAL, 0},
    };
    for (const Case& k : cases) {
        // Each row runs twice from the same start, once by key and once by wheel, with one
        // expectation for both, so the two ways cannot drift apart.
        for (const bool key : {true, false}) {
            SCOPED_TRACE(std::string(k.what) + (key ? " (key)" : " (wheel)"));
            Adv_ClearBacklog();
            // One line, so that the backlog has something to show; the row without a line clears
            // it again in its setup.
            Adv_AddBacklog(0, -1, "line");
            SystemState = SYS_NORMAL;
            ScriptWaitState = WAIT_MESSAGE;
            game_.rememberedState = 0;
            k.set();
            if (key)
                game_.MoveFocusVertical(false);
            else
                game_.WheelUp();
            EXPECT_EQ(SystemState, k.state);
            EXPECT_EQ(game_.rememberedState, k.remembered);
            // The state and the object must agree: a backlog exists exactly when the state says
            // so.
            EXPECT_EQ(CurrentBacklog != nullptr, k.state == SYS_BACKLOG);
            if (CurrentBacklog)
                CurrentBacklog->Kill();
            game_.ClearHover();
            // The next pass expects no backlog unless it opens one itself, so the killed one has
            // to be gone by then. No frame runs in this test, hence the flush and the deletion by
            // hand.
            ObjManager->FlushPending();
            ObjManager->DeleteDead();
        }
    }
}

}  // namespace
}  // namespace screens_test
