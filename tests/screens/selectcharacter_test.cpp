// The character select: where the rows stand and from which side they
// come, the keys' and the mouse's highlight, the decision and what each row
// is handed to the battle, the OK button of a lone character, the masks
// the screen cannot show, and the script's wait of command 15.
#include "screens/selectcharacter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "adv/ani.h"
#include "adv/scriptvm.h"
#include "adv/text.h"
#include "platform/input/input.h"
#include "platform/sound/soundbuffer.h"
#include "screens_fixture.h"
#include "tools/fixtures/gfxwriters.h"
#include "tools/fixtures/scriptasm.h"

namespace screens_test {
namespace {

class CharacterSelect : public ScreensTest {
protected:
    void SetUp() override {
        tracePath_ = "trace.txt";
        ScreensTest::SetUp();
        AnimCache = new AniCache;
        std::memset(&GameInput, 0, sizeof GameInput);
        AdvMouse = {};
        SystemState = SYS_NORMAL;
        CurrentSelectCharacter = nullptr;
        ObjManager->WatchPointer(&CurrentSelectCharacter);
        game_.cursorVisible = 0;
        Adv_BuildUiColours();
        // Silent system sounds, so that their trace lines are written.
        for (SoundBuffer*& s : SystemSounds)
            s = new SoundBuffer;
    }
    void TearDown() override {
        for (SoundBuffer*& s : SystemSounds) {
            delete s;
            s = nullptr;
        }
        delete AdvScript;
        AdvScript = nullptr;
        delete ObjManager;
        ObjManager = nullptr;
        delete AnimCache;
        AnimCache = nullptr;
        CurrentSelectCharacter = nullptr;
        ScreensTest::TearDown();
    }

    // The screen of mask, run until it takes input.
    SelectCharacter* Open(int32_t mask, int32_t limit = 0) {
        Save.charSelMask = mask;
        Save.charSelCount = limit;
        auto* s = dynamic_cast<SelectCharacter*>(
            Adv_AddObject(Screen_New(SCREEN_SELECT_CHARACTER), nullptr));
        ObjManager->FlushPending();
        for (int i = 0; i < 200 && s && CurrentSelectCharacter == s && s->state != 2; ++i)
            Frame();
        return CurrentSelectCharacter == s ? s : nullptr;
    }
    // The update, then the compose (which runs the transitions).
    void Frame() {
        ObjManager->UpdateAll();
        ObjManager->FlushPending();
        ObjManager->DeleteDead();
        ObjManager->DrawAll();
        AdvMouse.buttons = 0;
        GameInput.pressed = 0;
        GameInput.repeat = 0;
    }
    void Key(uint16_t pressed, uint16_t repeat = 0) {
        GameInput.pressed = pressed;
        GameInput.repeat = repeat;
        Frame();
    }
    // Frames until the screen is gone (at most n).
    int CloseOut(int n = 100) {
        int frames = 0;
        while (CurrentSelectCharacter && frames < n) {
            Frame();
            ++frames;
        }
        return frames;
    }
    std::vector<std::string> Trace(const std::string& prefix) {
        std::ifstream in(At("trace.txt"));
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) {
            const size_t at = line.find(prefix);
            if (at != std::string::npos)
                out.push_back(line.substr(at));
        }
        return out;
    }
    static int32_t Focus(const SelectCharacter* s) { return s->focused ? s->focused->kind : -1; }
};

// Characters 0 and 3: row 0 at y 198 from the right, row 1 at y 264 from
// the left. Either may be picked at once; the other stays out.
TEST_F(CharacterSelect, TwoCharactersOnePick) {
    struct Case {
        int downs;
        std::vector<std::string> results;
    };
    const Case cases[] = {
        {0, {"menu character result 4 0", "menu character result 8 2"}},
        {1, {"menu character result 4 2", "menu character result 8 0"}},
        {2, {"menu character result 4 0", "menu character result 8 2"}},
    };
    size_t before = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.downs);
        Save.charSelMask = 0x9;
        Save.charSelCount = 0;
        auto* s = dynamic_cast<SelectCharacter*>(
            Adv_AddObject(Screen_New(SCREEN_SELECT_CHARACTER), nullptr));
        ObjManager->FlushPending();
        ASSERT_NE(s, nullptr);
        for (int i = 0; i < 200 && s->state == 0; ++i)
            Frame();
        ASSERT_EQ(s->unitCount, 2);
        ASSERT_NE(s->units[0], nullptr);
        ASSERT_NE(s->units[1], nullptr);
        EXPECT_EQ(s->units[0]->character, 0);
        EXPECT_EQ(s->units[1]->character, 3);
        EXPECT_EQ(s->units[0]->y, 198);
        EXPECT_EQ(s->units[1]->y, 264);
        EXPECT_EQ(s->units[0]->x, 640);
        EXPECT_EQ(s->units[1]->x, -640);
        EXPECT_EQ(s->chooseFirst, 1);
        EXPECT_EQ(s->button, nullptr);
        for (int i = 0; i < 30 && s->state != 2; ++i)
            Frame();
        ASSERT_EQ(s->state, 2);
        EXPECT_EQ(s->units[0]->x, 0);
        EXPECT_EQ(s->units[1]->x, 0);
        EXPECT_EQ(Focus(s), 0);
        for (int i = 0; i < c.downs; ++i)
            Key(0, BTN_DOWN);
        Key(BTN_A);
        EXPECT_EQ(s->state, 3);
        const std::vector<std::string> results = Trace("menu character result");
        ASSERT_EQ(results.size(), before + 2);
        EXPECT_EQ(std::vector<std::string>(results.begin() + long(before), results.end()),
                  c.results);
        before = results.size();
        EXPECT_LE(CloseOut(), 40);
        EXPECT_EQ(CurrentSelectCharacter, nullptr);
        EXPECT_TRUE(LiveObjects<SelectCharacterUnit>().empty());
    }
}

// Character 0 alone: its row leads from the start and the OK button slides
// in; deciding on the row is refused, the button closes the screen with
// character 0 under the player's control.
TEST_F(CharacterSelect, ALoneCharacterTakesTheOkButton) {
    SelectCharacter* s = Open(0x1);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->units[0], nullptr);
    EXPECT_EQ(s->units[0]->leader, 1);
    EXPECT_EQ(s->units[0]->selected, 1);
    EXPECT_EQ(s->leaderChosen, 1);
    ASSERT_NE(s->button, nullptr);
    EXPECT_EQ(Focus(s), 0);
    Key(BTN_A);
    EXPECT_EQ(s->state, 2);
    EXPECT_EQ(Trace("sound start system SystemSE_Fail.wav").size(), 1u);
    Key(0, BTN_RIGHT);
    EXPECT_EQ(Focus(s), -1);
    EXPECT_EQ(s->buttonActive, 1);
    EXPECT_EQ(s->button->highlight, 1);
    Key(BTN_A);
    EXPECT_EQ(s->state, 3);
    EXPECT_EQ(Trace("menu character result"),
              std::vector<std::string>{"menu character result 4 0"});
    CloseOut();
    EXPECT_EQ(CurrentSelectCharacter, nullptr);
    EXPECT_TRUE(LiveObjects<SelectCharacterButton>().empty());
}

// The highlight by the keys: up from the first row wraps to the last, down
// from the last to the first; left and right move between a row and the OK
// button, which up and down do not leave.
TEST_F(CharacterSelect, KeysMoveTheHighlight) {
    struct Step {
        uint16_t repeat;
        int32_t focus;
        int32_t buttonActive;
    };
    {
        SelectCharacter* s = Open(0x7);  // characters 0, 1 and 2
        ASSERT_NE(s, nullptr);
        const Step steps[] = {
            {BTN_UP, 2, 0},    {BTN_DOWN, 0, 0}, {BTN_DOWN, 1, 0},
            {BTN_DOWN, 2, 0},  {BTN_DOWN, 0, 0}, {BTN_LEFT, 0, 0},  // no button
            {BTN_RIGHT, 0, 0}, {BTN_UP, 2, 0},
        };
        for (const Step& st : steps) {
            Key(0, st.repeat);
            EXPECT_EQ(Focus(s), st.focus) << st.repeat;
            EXPECT_EQ(s->buttonActive, st.buttonActive) << st.repeat;
        }
        // Killed while choosing (the adventure clearing its screens): the
        // rows and their names go with it.
        s->Kill();
        Frame();
        EXPECT_EQ(CurrentSelectCharacter, nullptr);
        EXPECT_TRUE(LiveObjects<SelectCharacterUnit>().empty());
        EXPECT_TRUE(LiveObjects<TextObject>().empty());
    }
    {
        SelectCharacter* s = Open(0x1);
        ASSERT_NE(s, nullptr);
        const Step steps[] = {
            {BTN_RIGHT, -1, 1},  // to the button
            {BTN_UP, 0, 1},      // back to the row; the button stays lit
            {BTN_LEFT, -1, 1},   // from the row to the button
            {BTN_LEFT, 0, 0},    // from the button back to the row
        };
        for (const Step& st : steps) {
            Key(0, st.repeat);
            EXPECT_EQ(Focus(s), st.focus) << st.repeat;
            EXPECT_EQ(s->buttonActive, st.buttonActive) << st.repeat;
        }
        // Cancel does nothing and swallows the frame's other input.
        Key(BTN_B, BTN_DOWN);
        EXPECT_EQ(Focus(s), 0);
        EXPECT_EQ(s->state, 2);
        // A system menu over the screen has the input.
        SystemState = SYS_CONFIG;
        Key(0, BTN_RIGHT);
        EXPECT_EQ(Focus(s), 0);
        EXPECT_EQ(s->buttonActive, 0);
        Key(BTN_A);
        EXPECT_EQ(s->state, 2);
        EXPECT_EQ(Trace("sound start system SystemSE_Fail.wav").size(), 0u);
        SystemState = SYS_NORMAL;
    }
}

// With the mouse: no highlight at the start; the row under the pointer takes
// it, none when the pointer leaves every row; a click outside every row and
// without a button decides nothing; a click on a row picks it.
TEST_F(CharacterSelect, TheMouseTakesTheHighlight) {
    game_.cursorVisible = 1;
    SelectCharacter* s = Open(0x9);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Focus(s), -1);
    struct Step {
        int32_t x, y, focus;
    };
    const Step steps[] = {
        {300, 264, 1}, {300, 231, 1}, {300, 230, 0}, {31, 198, -1}, {607, 198, 0}, {300, 20, -1},
    };
    for (const Step& st : steps) {
        AdvMouse.x = st.x;
        AdvMouse.y = st.y;
        Frame();
        EXPECT_EQ(Focus(s), st.focus) << st.x << "," << st.y;
    }
    AdvMouse.buttons = ADVMOUSE_LEFT_PRESSED | ADVMOUSE_LEFT_HELD;
    Frame();
    EXPECT_EQ(s->state, 2);
    AdvMouse.x = 300;
    AdvMouse.y = 264;
    Frame();
    AdvMouse.buttons = ADVMOUSE_LEFT_PRESSED | ADVMOUSE_LEFT_HELD;
    Frame();
    EXPECT_EQ(s->state, 3);
    EXPECT_EQ(Trace("menu character result"),
              (std::vector<std::string>{"menu character result 4 2", "menu character result 8 0"}));
}

// Drawn: the row's picture at x 64 on its row once it stands, the glow's
// outline and bars around the highlighted row, nothing left of x 32.
TEST_F(CharacterSelect, TheHighlightedRowIsDrawn) {
    const uint16_t red = Pixel(25, 10, 5);
    PutBmp("UnitSheet.bmp", Picture{96, 48, std::vector<uint16_t>(96 * 48, red)});
    FixtureAni a;
    a.sheet = "UnitSheet.bmp";
    a.cells = {{0, 0, 96, 48, 0, 24}};
    a.anims = {{{0, 1}}};
    const std::vector<uint8_t> ani = Fixture_AniWrite(a);
    PutFile("SelectCharacterUnit00.ani", std::string(ani.begin(), ani.end()));
    SelectCharacter* s = Open(0x1);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(Focus(s), 0);
    for (int i = 0; i < 8; ++i)
        Frame();
    const int32_t y = s->units[0]->y;
    ASSERT_EQ(y, 7 * 33);
    EXPECT_GT(s->units[0]->glow, 0);
    const Picture screen = Screen();
    EXPECT_EQ(screen.At(64, y), red);
    EXPECT_EQ(screen.At(64 + 95, y + 23), red);
    EXPECT_NE(screen.At(64 + 96, y), red);
    EXPECT_NE(screen.At(63, y), red);
    // The white bar (34 to 39) and the outlines at 32 and 33 brighten what
    // lies under them; x 31 keeps it.
    const uint16_t under = screen.At(31, y);
    EXPECT_NE(screen.At(36, y), under);
    EXPECT_NE(screen.At(33, y), under);
    EXPECT_NE(screen.At(32, y - 33), under);
    EXPECT_EQ(screen.At(31, y - 33), under);
}

// Masks outside what the rows hold: none selectable closes the screen at
// once without a result; nine selectable show the first seven.
TEST_F(CharacterSelect, MasksTheScreenCannotShow) {
    Save.charSelMask = 0x800;  // bit 11: no character
    Adv_AddObject(Screen_New(SCREEN_SELECT_CHARACTER), nullptr);
    ObjManager->FlushPending();
    Frame();
    EXPECT_EQ(CurrentSelectCharacter, nullptr);
    EXPECT_TRUE(Trace("menu character result").empty());

    SelectCharacter* s = Open(0x1FF);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->unitCount, 7);
    EXPECT_EQ(s->units[6]->character, 6);
    EXPECT_EQ(s->units[0]->y, (8 - 7) * 33);
    EXPECT_EQ(s->units[6]->y, (12 + 8 - 7) * 33);
}

// Command 15 stores the mask and waits; the wait ends in the frame after
// the one in which the screen went, and the script goes on.
TEST_F(CharacterSelect, Command15WaitsForTheScreen) {
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_EQ(ScriptAsm_Assemble(":0\npush 9\npush 0\ncmd 15 2\npush 100\npush 7\ncmd 74 2\n",
                                 &bytes, &error),
              1)
        << error;
    PutFile("Test.bin", std::string(bytes.begin(), bytes.end()));
    AdvScript = new AdvScriptVM();
    game_.LoadScript("Test.bin", 0);
    Adv_SetWaitState(WAIT_RUNNING);
    game_.UpdateScript();
    EXPECT_EQ(ScriptWaitState, WAIT_CHAR_SELECT);
    EXPECT_EQ(Save.charSelMask, 9);
    ObjManager->FlushPending();
    auto* s = dynamic_cast<SelectCharacter*>(CurrentSelectCharacter);
    ASSERT_NE(s, nullptr);
    int frame = 0, gone = -1, resumed = -1;
    for (; frame < 300 && resumed < 0; ++frame) {
        game_.UpdateScript();
        if (Save.GameVars[100] == 7)
            resumed = frame;
        if (CurrentSelectCharacter && CurrentSelectCharacter->state == 2)
            GameInput.pressed = BTN_A;
        Frame();
        if (gone < 0 && !CurrentSelectCharacter)
            gone = frame;
    }
    ASSERT_GE(gone, 0);
    EXPECT_EQ(resumed, gone + 1);
    EXPECT_EQ(SystemState, SYS_NORMAL);
}

}  // namespace
}  // namespace screens_test
