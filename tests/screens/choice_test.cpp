// The choice list and its plates: where the plates stand and how wide they
// are, their opening in turn, choosing with the mouse and the keys, the
// result, hiding and showing, and texts that are empty or lack their zero.
#include "screens/choice.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "adv/ani.h"
#include "adv/scriptvm.h"
#include "adv/text.h"
#include "platform/input/input.h"
#include "screens_fixture.h"
#include "tools/fixtures/gfxwriters.h"
#include "tools/fixtures/scriptasm.h"

namespace screens_test {
namespace {

std::string U8(const char8_t* s) {
    return reinterpret_cast<const char*>(s);
}

constexpr uint32_t kPlateColour = 0x808080;
constexpr uint32_t kShadowColour = 0x404040;

class Choice : public ScreensTest {
protected:
    void SetUp() override {
        tracePath_ = "trace.txt";
        ScreensTest::SetUp();
        AnimCache = new AniCache;
        // SelectMenu.ani: the plate's left end, middle and right end (16, 8
        // and 16 pixels wide, 32 high) in animation 0, the shadow's in 1.
        FixturePicture p{40, 64, std::vector<uint32_t>(40 * 64, kPlateColour)};
        for (size_t i = 40 * 32; i < p.rgb.size(); ++i)
            p.rgb[i] = kShadowColour;
        const std::vector<uint8_t> bmp = Fixture_BmpWrite(p, FixtureBmpOptions{});
        PutFile("SelectSheet.bmp", std::string(bmp.begin(), bmp.end()));
        FixtureAni a;
        a.sheet = "SelectSheet.bmp";
        a.cells = {{0, 0, 16, 32, 0, 0},  {16, 0, 8, 32, 0, 0},  {24, 0, 16, 32, 0, 0},
                   {0, 32, 16, 32, 0, 0}, {16, 32, 8, 32, 0, 0}, {24, 32, 16, 32, 0, 0}};
        a.anims = {{{0, 1}, {1, 1}, {2, 1}}, {{3, 1}, {4, 1}, {5, 1}}};
        const std::vector<uint8_t> ani = Fixture_AniWrite(a);
        PutFile("SelectMenu.ani", std::string(ani.begin(), ani.end()));
        std::memset(&GameInput, 0, sizeof GameInput);
        AdvMouse = {};
        SystemState = SYS_NORMAL;
        MessageWindowObj = nullptr;
        CurrentChoiceList = nullptr;
        game_.cursorVisible = 1;
    }
    void TearDown() override {
        delete AdvScript;
        AdvScript = nullptr;
        delete ObjManager;
        ObjManager = nullptr;
        delete AnimCache;
        AnimCache = nullptr;
        CurrentChoiceList = nullptr;
        MessageWindowObj = nullptr;
        ScreensTest::TearDown();
    }

    void SetTexts(const std::vector<std::string>& texts) {
        std::memset(Save.choiceText, 0, sizeof Save.choiceText);
        for (size_t i = 0; i < texts.size(); ++i)
            std::memcpy(Save.choiceText[i], texts[i].data(), texts[i].size());
    }
    ChoiceList* Make() {
        auto* list =
            static_cast<ChoiceList*>(Adv_AddObject(Screen_New(SCREEN_CHOICE_LIST), nullptr));
        ObjManager->FlushPending();
        return list;
    }
    void Frame() {
        ObjManager->UpdateAll();
        ObjManager->FlushPending();
        ObjManager->DeleteDead();
        GameInput.pressed = 0;
        AdvMouse.buttons = 0;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // Frames until every plate is open and the list takes input.
    void Open(ChoiceList* list) {
        for (int i = 0; i < 80 && list->state != 1; ++i)
            Frame();
        ASSERT_EQ(list->state, 1);
    }
    void Point(int32_t x, int32_t y) {
        AdvMouse.x = x;
        AdvMouse.y = y;
    }
    void Click() { AdvMouse.buttons = ADVMOUSE_LEFT_PRESSED | ADVMOUSE_LEFT_HELD; }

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
};

// Two choices through commands 13 and 14; the script sets game variable 100
// after the first, 101 after the second.
const char8_t kBranch[] =
    u8R"(:0
push 0
push "はい"
cmd 13 2
clear
push 2
push "いいえ"
cmd 13 2
clear
cmd 14
clear
push 35
cmd 75 1
push 2
eq
jnz second
push 100
push 1
cmd 74 2
end
:second
push 101
push 1
cmd 74 2
)";

TEST_F(Choice, TheScriptTakesTheChosenBranch) {
    RunScript(U8(kBranch));
    ASSERT_EQ(ScriptWaitState, WAIT_CHOICE);
    ChoiceList* list = dynamic_cast<ChoiceList*>(CurrentChoiceList);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(TraceLines("choice"),
              (std::vector<std::string>{U8(u8"choice item 0 はい"), U8(u8"choice item 2 いいえ")}));
    Open(list);
    game_.UpdateScript();
    EXPECT_EQ(ScriptWaitState, WAIT_CHOICE);
    Point(320, list->items[2]->y);
    Frame();
    Click();
    Frame();
    game_.UpdateScript();
    EXPECT_EQ(Save.GameVars[101], 1);
    EXPECT_EQ(Save.GameVars[100], 0);
    EXPECT_EQ(ScriptWaitState, WAIT_STOPPED);
    EXPECT_EQ(SystemState, SYS_NORMAL);
    EXPECT_EQ(Save.choiceText[0][0], '\0');
}

TEST_F(Choice, WithoutTextsTheScriptGoesOnAtOnce) {
    RunScript(":0\ncmd 14\nclear\npush 100\npush 1\ncmd 74 2\n");
    EXPECT_EQ(Save.GameVars[100], 1);
    EXPECT_EQ(ScriptWaitState, WAIT_STOPPED);
    EXPECT_EQ(CurrentChoiceList, nullptr);
    for (const std::string& line : TraceLines("wait"))
        EXPECT_EQ(line.find("0x100000"), std::string::npos) << line;
}

TEST_F(Choice, PlatesStandInTheMiddleOrAboveTheWindow) {
    struct Case {
        const char* name;
        bool window;
        std::vector<int32_t> ys;
    };
    const Case cases[] = {
        {"without the message window", false, {176, 220, 264}},
        {"with the message window", true, {116, 160, 204}},
    };
    ScreenObject window;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageWindowObj = c.window ? &window : nullptr;
        SetTexts({"one", "two", "three"});
        ChoiceList* list = Make();
        std::vector<int32_t> ys;
        for (SelectMenu* item : list->items) {
            if (!item)
                continue;
            ys.push_back(item->y);
            EXPECT_EQ(item->x, 320);
            EXPECT_EQ(item->layer, LAYER_WINDOW);
        }
        EXPECT_EQ(ys, c.ys);
        list->Kill();
        Frame();
    }
}

TEST_F(Choice, PlatesAreAsWideAsTheLongestText) {
    struct Case {
        const char* name;
        std::vector<std::string> texts;
        int32_t width;
    };
    const Case cases[] = {
        {"short texts", {"a", "bb", "ccc"}, 256},
        {"a 40-byte text", {"a", std::string(40, 'x')}, 376},
        // A text from a saved state that fills its field without a zero is
        // read as its first 63 bytes.
        {"64 bytes without a zero", {std::string(64, 'y')}, 63 * 9 + 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetTexts(c.texts);
        ChoiceList* list = Make();
        for (SelectMenu* item : list->items) {
            if (!item)
                continue;
            EXPECT_EQ(item->width, c.width);
            EXPECT_EQ(item->plate->Width(), c.width);
            EXPECT_LE(std::strlen(item->text), 63u);
        }
        list->Kill();
        Frame();
    }
}

TEST_F(Choice, AnEmptyEntryLeavesAGapInTheIndicesAndTheSecondIsChosen) {
    SetTexts({"left", "", "right"});
    Save.GameVars[35] = 77;
    ChoiceList* list = Make();
    ASSERT_NE(list->items[0], nullptr);
    EXPECT_EQ(list->items[1], nullptr);
    ASSERT_NE(list->items[2], nullptr);
    EXPECT_EQ(list->items[0]->kind, 0);
    EXPECT_EQ(list->items[2]->kind, 2);
    EXPECT_EQ(list->items[2]->y - list->items[0]->y, 44);
    EXPECT_EQ(CurrentChoiceList, list);
    EXPECT_EQ(TraceLines("choice"),
              (std::vector<std::string>{"choice item 0 left", "choice item 2 right"}));
    Open(list);
    // The pointer onto the second plate selects it; a click decides.
    SelectMenu* second = list->items[2];
    Point(320 - 120, second->y + 15);
    Frame();
    EXPECT_EQ(list->selected, second);
    EXPECT_EQ(second->highlight, 1);
    Click();
    Frame();
    EXPECT_EQ(Save.GameVars[35], 2);
    EXPECT_EQ(TraceLines("choice").back(), "choice take 2");
    // The list went at once, the texts with it; the plates slide out.
    EXPECT_EQ(CurrentChoiceList, nullptr);
    EXPECT_EQ(Save.choiceText[0][0], '\0');
    EXPECT_EQ(Save.choiceText[2][0], '\0');
    EXPECT_EQ(second->state, 3);
    Frames(16);
    EXPECT_TRUE(ObjManager->LayerEmpty(LAYER_WINDOW));
}

TEST_F(Choice, ThePointerSelectsOnlyOverAPlate) {
    SetTexts({"one", "two"});
    ChoiceList* list = Make();
    Open(list);
    EXPECT_EQ(list->selected, nullptr);  // the mouse is in use: nothing yet
    SelectMenu* first = list->items[0];
    // The plate spans x 192 to 447 and y - 16 to y + 15.
    for (auto [px, py, hit] : {std::tuple{192, first->y - 16, true},
                               {447, first->y + 15, true},
                               {191, first->y, false},
                               {448, first->y, false},
                               {320, first->y - 17, false}}) {
        Point(px, py);
        Frame();
        EXPECT_EQ(list->selected == first, hit) << px << "," << py;
    }
    // A click off the plates decides nothing.
    Point(10, 10);
    Click();
    Frame();
    EXPECT_EQ(CurrentChoiceList, list);
    // Outside normal play nothing is taken.
    Point(320, first->y);
    Frame();
    SystemState = 0x2;
    Click();
    Frame();
    EXPECT_EQ(CurrentChoiceList, list);
    SystemState = SYS_NORMAL;
    GameInput.pressed = BTN_A;
    Frame();
    EXPECT_EQ(CurrentChoiceList, nullptr);
    EXPECT_EQ(Save.GameVars[35], 0);
}

TEST_F(Choice, KeysMoveOverThePlates) {
    game_.cursorVisible = 0;  // the keys are in use
    SetTexts({"", "b", "", "d", "e"});
    ChoiceList* list = Make();
    // The first plate is selected at once.
    EXPECT_EQ(list->selected, list->items[1]);
    EXPECT_EQ(list->remembered, 1);
    // Up on the top plate: nothing selected, 0, the remembered one stays.
    EXPECT_EQ(list->MoveCursor(3), 0);
    EXPECT_EQ(list->selected, nullptr);
    EXPECT_EQ(list->items[1]->highlight, 0);
    EXPECT_EQ(list->remembered, 1);
    EXPECT_EQ(list->MoveCursor(0), 1);
    EXPECT_EQ(list->selected, list->items[1]);
    EXPECT_EQ(list->MoveCursor(4), 1);
    EXPECT_EQ(list->selected, list->items[3]);
    EXPECT_EQ(list->items[1]->highlight, 0);
    EXPECT_EQ(list->MoveCursor(2), 1);
    EXPECT_EQ(list->remembered, 4);
    EXPECT_EQ(list->MoveCursor(4), 0);
    EXPECT_EQ(list->MoveCursor(1), 1);
    EXPECT_EQ(list->remembered, 1);
    EXPECT_EQ(list->MoveCursor(3), 0);
    // The decide button takes the remembered plate once the list is open.
    list->MoveCursor(4);
    GameInput.pressed = BTN_A;
    Frame();
    EXPECT_EQ(CurrentChoiceList, list);  // still opening
    Open(list);
    GameInput.pressed = BTN_A;
    Frame();
    EXPECT_EQ(Save.GameVars[35], 3);
}

// The cursor keys of the adventure on the script's choice: down past the
// last plate leaves it highlighted (no quick bar takes the focus), and A
// then takes it.
TEST_F(Choice, DownPastTheLastPlateKeepsItForTheDecideButton) {
    game_.cursorVisible = 0;
    RunScript(U8(kBranch));
    ChoiceList* list = dynamic_cast<ChoiceList*>(CurrentChoiceList);
    ASSERT_NE(list, nullptr);
    Open(list);
    EXPECT_EQ(list->selected, list->items[0]);
    game_.MoveFocusVertical(true);
    EXPECT_EQ(list->selected, list->items[2]);
    game_.MoveFocusVertical(true);
    EXPECT_EQ(list->selected, list->items[2]);
    EXPECT_EQ(list->items[2]->highlight, 1);
    EXPECT_EQ(game_.hovered, nullptr);
    GameInput.pressed = BTN_A;
    Frame();
    game_.UpdateScript();
    EXPECT_EQ(TraceLines("choice").back(), "choice take 2");
    EXPECT_EQ(Save.GameVars[101], 1);
    EXPECT_EQ(CurrentChoiceList, nullptr);
}

TEST_F(Choice, PlatesOpenInTurnOrAllAtOnce) {
    for (int instant : {0, 1}) {
        SCOPED_TRACE(instant);
        Config.optInstantMenus = instant;
        SetTexts({"a", "b", "c"});
        ChoiceList* list = Make();
        std::vector<int32_t> started(3, -1), opened(3, -1);
        for (int frame = 1; frame <= 40; ++frame) {
            Frame();
            for (int i = 0; i < 3; ++i) {
                if (started[i] < 0 && list->items[i]->state == 1)
                    started[i] = frame;
                if (opened[i] < 0 && list->items[i]->state == 2)
                    opened[i] = frame;
            }
        }
        if (instant) {
            EXPECT_EQ(started, (std::vector<int32_t>{1, 1, 1}));
        } else {
            EXPECT_EQ(started, (std::vector<int32_t>{1, 5, 9}));
        }
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(opened[i] - started[i], 16) << i;
        EXPECT_EQ(list->state, 1);
        list->Close();
        Frames(17);
    }
}

TEST_F(Choice, AnOpenPlateShowsItsTextAndIsDrawnWithItsShadow) {
    SetTexts({"text"});
    ChoiceList* list = Make();
    Open(list);
    SelectMenu* plate = list->items[0];
    ASSERT_NE(plate->label, nullptr);
    auto* label = dynamic_cast<TextObject*>(plate->label);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->x, 320 - 128 + 8);
    EXPECT_EQ(label->y, plate->y - 12);
    ScreenImage->Clear();
    plate->Draw();
    const Picture s = Screen();
    const uint16_t grey = Pixel(16, 32, 16), dark = Pixel(8, 16, 8);
    // The plate alone at its top left, the shadow alone past its right end
    // (8 pixels right and down), both over black.
    EXPECT_EQ(s.At(192 + 2, plate->y - 14), Alpha(0, grey, 192 / 8));
    EXPECT_EQ(s.At(448 + 2, plate->y + 20), Alpha(0, dark, 128 / 8));
    EXPECT_EQ(s.At(191, plate->y - 14), 0);
    EXPECT_EQ(s.At(456, plate->y + 20), 0);
    // Closing takes the text away with it.
    list->Close();
    Frame();
    EXPECT_EQ(plate->label, nullptr);
}

TEST_F(Choice, HiddenWithTheMessageGroupAndShownAgain) {
    game_.cursorVisible = 0;
    SetTexts({"a", "b"});
    ChoiceList* list = Make();
    Open(list);
    list->MoveCursor(4);
    list->Hide();
    EXPECT_EQ(list->state, 2);
    EXPECT_EQ(list->selected, nullptr);
    Frames(16);
    EXPECT_EQ(list->items[0]->state, 5);
    EXPECT_EQ(list->items[0]->label, nullptr);
    GameInput.pressed = BTN_A;
    Frame();
    EXPECT_EQ(CurrentChoiceList, list);  // hidden lists take nothing
    list->Show();
    EXPECT_EQ(list->selected, list->items[1]);  // the remembered plate again
    Open(list);
    EXPECT_NE(list->items[1]->label, nullptr);
}

TEST_F(Choice, WithoutAnyTextTheListGoesAtOnce) {
    SetTexts({});
    Save.GameVars[35] = 9;
    ChoiceList* list = Make();
    EXPECT_EQ(CurrentChoiceList, nullptr);
    EXPECT_TRUE(list->dead);
    EXPECT_TRUE(TraceLines("choice").empty());
    Frame();
    EXPECT_EQ(Save.GameVars[35], 9);
    EXPECT_TRUE(ObjManager->LayerEmpty(LAYER_DEFAULT));
}

TEST_F(Choice, KilledDirectlyTheListTakesItsPlatesAndTexts) {
    SetTexts({"a", "b"});
    ChoiceList* list = Make();
    Open(list);
    list->Kill();
    EXPECT_EQ(Save.choiceText[1][0], '\0');
    EXPECT_EQ(CurrentChoiceList, nullptr);
    Frame();
    for (int layer : {LAYER_WINDOW, LAYER_TEXT, LAYER_DEFAULT})
        EXPECT_TRUE(ObjManager->LayerEmpty(layer)) << layer;
}

}  // namespace
}  // namespace screens_test
