// The message display through the script's commands and the adventure's
// frames: where a line and its name stand, the face and the standing
// pictures of the speaker, the saved copies of the line, the backlog
// record, the advance by the player, auto mode and skipping, the waits the
// markup leaves, the change of expression, the message group hidden and
// shown, hints and notices.
#include "adv/message.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "adv/backlog.h"
#include "adv/hintobjects.h"
#include "adv/msgobjects.h"
#include "adv/sound.h"
#include "adv/text.h"
#include "adv_fixture.h"
#include "platform/host/host_input.h"
#include "platform/host/mixer.h"
#include "platform/sound/soundbuffer.h"
#include "tools/fixtures/wavewriter.h"

namespace adv_test {
namespace {

TextObject* Text() {
    return static_cast<TextObject*>(MessageTextObj);
}
TextObject* NameText() {
    return static_cast<TextObject*>(NameTextObj);
}

class Message : public AdvFixture {
protected:
    void SetUp() override {
        AdvFixture::SetUp();
        Save.scriptIndex = -1;  // no read marks
        Save.msgFace = -1;
        // The screen the objects draw on (released with the adventure).
        ScreenImage = new Image(Image::BackBufferView{});
        std::string error;
        ASSERT_EQ(Host_InputApply("focus 1", &error), 1) << error;
        ASSERT_EQ(Host_InputApply("mouse 320 240", &error), 1) << error;
    }

public:
    // One adventure frame.
    void Frame() {
        AdvGame->Update();
        GameInput.pressed = 0;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // A left click inside the window: pressed in one frame, released in the
    // next.
    void Click() {
        std::string error;
        ASSERT_EQ(Host_InputApply("mouse down left", &error), 1) << error;
        Frame();
        ASSERT_EQ(Host_InputApply("mouse up left", &error), 1) << error;
        Frame();
    }

protected:
    // Opens the message window of kind and lets it finish opening.
    void OpenWindow(int32_t kind = 0) {
        Run("push " + std::to_string(kind) + "\ncmd 68 1\ncmd 4");
        Frames(14);
        ASSERT_NE(MessageWindowObj, nullptr);
        ASSERT_EQ(MessageWindowObj->state, 1);
    }
    // Command 70 with speaker, face, name and text (UTF-8).
    std::string Line(int32_t speaker, int32_t face, const std::string& name,
                     const std::string& text) {
        return "push " + std::to_string(speaker) + "\npush " + std::to_string(face) + "\npush \"" +
               name + "\"\npush \"" + text + "\"\ncmd 70 4\n";
    }
    void SetStand(int32_t record, int32_t character, const char* ani = "", const char* overlay = "",
                  const char* face = "") {
        StandInfoRec& r = StandInfo[record];
        r.character = character;
        std::snprintf(r.ani, sizeof r.ani, "%s", ani);
        std::snprintf(r.overlay, sizeof r.overlay, "%s", overlay);
        std::snprintf(r.face, sizeof r.face, "%s", face);
    }
};

// ---------------------------------------------------------------------------
// Where the line stands.

TEST_F(Message, AFaceMovesTheTextRightAndNarrowsIt) {
    OpenWindow();
    const int32_t wx = MessageWindowObj->x, wy = MessageWindowObj->y;
    struct Case {
        int32_t face;
        int32_t x, width;
    };
    for (const Case& c : {Case{-1, wx + 36, 550}, Case{5, wx + 108, 478}}) {
        SCOPED_TRACE(c.face);
        Run(Line(0, c.face, "", U8(u8"本文")) + "cmd 4");
        ASSERT_NE(Text(), nullptr);
        EXPECT_EQ(Text()->x, c.x);
        EXPECT_EQ(Text()->y, wy + 19);
        EXPECT_EQ(Text()->width, c.width);
        EXPECT_EQ(Text()->textKind, uint32_t(TEXT_MESSAGE));
    }
}

TEST_F(Message, TheNameIsCentredOnItsPlate) {
    OpenWindow();
    // Six full-width characters: 12 bytes, 118 - 108 / 2.
    Run(Line(2, -1, U8(u8"六文字の名前"), U8(u8"本文")) + "cmd 4");
    ASSERT_NE(NameText(), nullptr);
    EXPECT_EQ(NameText()->x, 64);
    EXPECT_EQ(NameText()->y, 292);
    EXPECT_EQ(NameText()->textKind, uint32_t(TEXT_NAME));
    EXPECT_EQ(NameText()->colour, Config.nameColour[2]);
    // The plate is made once at (118, 305).
    ASSERT_NE(NameWindowObj, nullptr);
    int plates = 0;
    for (const Created& c : Log().created) {
        if (c.id != SCREEN_NAME_WINDOW)
            continue;
        ++plates;
        EXPECT_EQ(c.words.w[1], 0);
        EXPECT_EQ(c.words.w[2], 118);
        EXPECT_EQ(c.words.w[3], 305);
    }
    EXPECT_EQ(plates, 1);
}

TEST_F(Message, NamePlateAndNameTextFollowTheSpeaker) {
    OpenWindow();
    Run(Line(0, -1, "A", "one") + "cmd 4");
    ScreenObject* plate = NameWindowObj;
    ScreenObject* name = NameTextObj;
    ASSERT_NE(plate, nullptr);
    ASSERT_NE(name, nullptr);
    // The same name: both stay.
    Run(Line(0, -1, "A", "two") + "cmd 4");
    EXPECT_EQ(NameWindowObj, plate);
    EXPECT_EQ(NameTextObj, name);
    // Another name: a new text on the same plate.
    Run(Line(0, -1, "B", "three") + "cmd 4");
    EXPECT_EQ(NameWindowObj, plate);
    ASSERT_NE(NameTextObj, nullptr);
    EXPECT_EQ(NameText()->text, "B");
    // No name: the plate closes.
    Run(Line(0, -1, "", "four") + "cmd 4");
    EXPECT_EQ(NameWindowObj, nullptr);
    EXPECT_EQ(NameTextObj, nullptr);
    EXPECT_EQ(Log().calls.back(), "Close " + std::to_string(SCREEN_NAME_WINDOW));
}

TEST_F(Message, WindowKindsOtherThanTheBottomOneShowNoPlate) {
    OpenWindow(1);
    Run(Line(0, -1, "A", "one") + "cmd 4");
    EXPECT_EQ(NameWindowObj, nullptr);
    EXPECT_EQ(NameTextObj, nullptr);
    ASSERT_NE(Text(), nullptr);
    EXPECT_EQ(Text()->y, MessageWindowObj->y + 19);
}

TEST_F(Message, WithoutAWindowTheTextIsCentredAndAlone) {
    Run(Line(0, 3, "A", "one") + "cmd 4");
    ASSERT_NE(Text(), nullptr);
    EXPECT_EQ(Text()->x, 20);
    EXPECT_EQ(Text()->width, 620);
    const int32_t h = Text()->image ? Text()->image->Height() : Text()->GetTextHeight();
    EXPECT_EQ(Text()->y, 224 - h / 2);
    EXPECT_EQ(NameWindowObj, nullptr);
    EXPECT_EQ(NameTextObj, nullptr);
    EXPECT_EQ(FaceIconObj, nullptr);
    Frames(2);
    for (ScreenObject* line : RuleLines)
        EXPECT_EQ(line, nullptr);
}

TEST_F(Message, SpeakersAndFacesOutOfRangeAreSafe) {
    OpenWindow();
    Run(Line(25, 818, "A", "one") + "cmd 4");
    ASSERT_NE(Text(), nullptr);
    EXPECT_EQ(Text()->colour, Config.nameColour[0]);
    EXPECT_EQ(Text()->speaker, 0);
    EXPECT_EQ(Text()->width, 550);  // no room for a face
    EXPECT_EQ(FaceIconObj, nullptr);
    EXPECT_EQ(Save.msgSpeaker, 25u);
    EXPECT_EQ(Save.msgFace, -1);
    EXPECT_TRUE(TraceHas("debug ShowMessage: face 818 is out of range; no face"));
}

// ---------------------------------------------------------------------------
// What is kept of the line.

TEST_F(Message, EveryLineIsTracedAsGiven) {
    Run(Line(3, -1, U8(u8"名前"), U8(u8"本文@n二行目")) + "cmd 4");
    EXPECT_TRUE(TraceHas(U8(u8"msg 3 -1 名前|本文@n二行目")));
}

TEST_F(Message, TheSavedCopiesAreCutAtACharacterBoundary) {
    const std::string wide = "\x82\xA0";  // one two-byte character
    struct Case {
        const char* what;
        std::string name, text;
        size_t nameKept, textKept;
    };
    std::string names35, texts255;
    for (int i = 0; i < 20; ++i)
        names35 += wide;
    for (int i = 0; i < 130; ++i)
        texts255 += wide;
    const Case cases[] = {
        {"even lengths lose the last whole character", names35, texts255, 34, 254},
        {"an odd start keeps every byte it can", "x" + names35, "x" + texts255, 35, 255},
        {"short ones whole", "ab", "cd", 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AdvGame->ShowMessage(1, -1, c.name.c_str(), c.text.c_str(), TEXT_MESSAGE);
        EXPECT_EQ(std::strlen(Save.msgName), c.nameKept);
        EXPECT_EQ(std::strlen(Save.msgText), c.textKept);
        EXPECT_EQ(std::memcmp(Save.msgName, c.name.data(), c.nameKept), 0);
        EXPECT_EQ(std::memcmp(Save.msgText, c.text.data(), c.textKept), 0);
        EXPECT_EQ(Save.msgName[MSG_NAME_SIZE - 1], '\0');
        EXPECT_EQ(Save.msgText[MSG_TEXT_SIZE - 1], '\0');
    }
    EXPECT_EQ(Save.msgSpeaker, 1u);
}

TEST_F(Message, TheBacklogRecordPutsTheNameInBrackets) {
    Run(Line(4, 7, U8(u8"名前"), U8(u8"本文")) + "cmd 4");
    Run(Line(5, -1, "", U8(u8"地の文")) + "cmd 4");
    ASSERT_EQ(Adv_BacklogCount(), 2);
    EXPECT_EQ(Host_SjisToUtf8(Adv_BacklogRecord(0)->text), U8(u8"【名前】@n本文"));
    EXPECT_EQ(Adv_BacklogRecord(0)->speaker, 4u);
    EXPECT_EQ(Adv_BacklogRecord(0)->face, 7);
    EXPECT_EQ(Host_SjisToUtf8(Adv_BacklogRecord(1)->text), U8(u8"地の文"));
    // 71 appends to the text on the screen and to the newest record.
    Run("push \"" + U8(u8"続き") + "\"\ncmd 71 1\ncmd 4");
    EXPECT_EQ(ScriptWaitState, WAIT_MESSAGE);
    EXPECT_EQ(Host_SjisToUtf8(Text()->text), U8(u8"地の文続き"));
    EXPECT_EQ(Host_SjisToUtf8(Adv_BacklogRecord(1)->text), U8(u8"地の文続き"));
}

TEST_F(Message, AppendingWithoutATextDoesNothingButResetTheAutoCounter) {
    AdvGame->autoCounter = 40;
    Run("push \"more\"\ncmd 71 1\ncmd 4");
    EXPECT_EQ(ScriptWaitState, WAIT_STOPPED);
    EXPECT_EQ(AdvGame->autoCounter, 0);
    EXPECT_EQ(Adv_BacklogCount(), 0);
}

// ---------------------------------------------------------------------------
// The player's advance.

TEST_F(Message, AClickEndsTheLineAndTheScriptGoesOn) {
    OpenWindow();
    Run(Line(0, 2, "A", "one") + "push 5\npush 9\ncmd 74 2\ncmd 4");
    EXPECT_EQ(ScriptWaitState, WAIT_MESSAGE);
    Frames(40);  // the line is all there
    EXPECT_EQ(ScriptWaitState, WAIT_MESSAGE);
    ASSERT_NE(FaceIconObj, nullptr);
    ScreenObject* plate = NameWindowObj;
    // Until the last glyph shows a click may only finish the reveal; a few
    // clicks end the line.
    for (int i = 0; i < 3 && ScriptWaitState == WAIT_MESSAGE; ++i)
        Click();
    EXPECT_EQ(ScriptWaitState, WAIT_STOPPED);
    EXPECT_EQ(Save.GameVars[5], 9);
    EXPECT_EQ(MessageTextObj, nullptr);
    EXPECT_EQ(NameTextObj, nullptr);
    EXPECT_EQ(FaceIconObj, nullptr);
    for (ScreenObject* line : RuleLines)
        EXPECT_EQ(line, nullptr);
    EXPECT_EQ(AdvGame->ruleLineCount, 0);
    // The plate stays for the next line of the same speaker.
    EXPECT_EQ(NameWindowObj, plate);
}

TEST_F(Message, WhatAdvancesTheLine) {
    struct Case {
        const char* what;
        std::function<void(Message*)> input;
        bool advances;
    };
    const Case cases[] = {
        {"a left click", [](Message* t) { t->Click(); }, true},
        {"the A button",
         [](Message* t) {
             GameInput.pressed = BTN_A;
             t->Frame();
         },
         true},
        {"the wheel towards the player",
         [](Message* t) {
             WheelDelta = -120;
             t->Frame();
         },
         true},
        {"the wheel away from the player",
         [](Message* t) {
             WheelDelta = 120;
             t->Frame();
         },
         false},
        {"a right click",
         [](Message* t) {
             std::string error;
             Host_InputApply("mouse down right", &error);
             t->Frame();
             Host_InputApply("mouse up right", &error);
         },
         false},
        {"a click outside the window",
         [](Message* t) {
             std::string error;
             Host_InputApply("mouse 700 240", &error);
             t->Click();
             Host_InputApply("mouse 320 240", &error);
         },
         false},
        {"nothing", [](Message* t) { t->Frames(3); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Run(Line(0, -1, "", "x") + "cmd 4");
        Frames(20);
        // A first input may only show the rest of the line.
        bool ended = false;
        for (int i = 0; i < 2 && !ended; ++i) {
            c.input(this);
            ended = ScriptWaitState != WAIT_MESSAGE;
        }
        EXPECT_EQ(ended, c.advances);
        AdvGame->ClearMessage();
    }
}

TEST_F(Message, AClickOverASystemButtonDoesNotAdvance) {
    // The hovered button (id 22, the save bar's pin, at the pointer) takes
    // the click.
    class Button : public ScreenObject {
    public:
        bool HitTestPixel(int32_t px, int32_t py) override {
            return px >= 300 && px < 340 && py >= 220 && py < 260;
        }
    };
    auto* button = new Button;
    Adv_AddObject(button, nullptr);
    UiSlots[22] = button;
    Run(Line(0, -1, "", "x") + "cmd 4");
    Frames(20);
    for (int i = 0; i < 3; ++i)
        Click();
    EXPECT_EQ(AdvGame->hovered, button);
    EXPECT_EQ(ScriptWaitState, WAIT_MESSAGE);
    // Off the button the click goes to the line.
    std::string error;
    ASSERT_EQ(Host_InputApply("mouse 100 100", &error), 1) << error;
    for (int i = 0; i < 3 && ScriptWaitState == WAIT_MESSAGE; ++i)
        Click();
    EXPECT_EQ(ScriptWaitState, WAIT_STOPPED);
}

TEST_F(Message, TheLineAdvancesOnlyInThePlayStates) {
    for (uint32_t st : {SYS_WINDOW_HIDDEN, SYS_SLOT_LIST, SYS_CONFIG, SYS_BACKLOG, SYS_TITLE}) {
        SCOPED_TRACE(st);
        Adv_SetSystemState(SYS_NORMAL);
        Run(Line(0, -1, "", "x") + "cmd 4");
        Frames(20);
        Adv_SetSystemState(st);
        for (int i = 0; i < 3; ++i) {
            GameInput.pressed = BTN_A;
            AdvGame->UpdateMessage();
        }
        GameInput.pressed = 0;
        EXPECT_EQ(ScriptWaitState, WAIT_MESSAGE);
        AdvGame->ClearMessage();
    }
}

TEST_F(Message, SkippingAdvancesEveryFrame) {
    Run(Line(0, -1, "", "x") + "cmd 4");
    SkipFlag = 1;
    for (int i = 0; i < 3 && ScriptWaitState == WAIT_MESSAGE; ++i)
        AdvGame->UpdateMessage();
    SkipFlag = 0;
    EXPECT_EQ(ScriptWaitState, WAIT_RUNNING);
    EXPECT_EQ(MessageTextObj, nullptr);
}

TEST_F(Message, ATextThatWaitsInsideItStaysOnTheScreen) {
    // "@p" at its end leaves ScriptWaitState 8: the click lets the script go
    // on and the text stays until it is cleared.
    Run(Line(0, -1, "", "x@p") + "cmd 4");
    EXPECT_EQ(ScriptWaitState, 0x8u);
    for (int i = 0; i < 3 && ScriptWaitState == 0x8; ++i) {
        GameInput.pressed = BTN_A;
        AdvGame->UpdateMessage();
    }
    EXPECT_EQ(ScriptWaitState, WAIT_RUNNING);
    EXPECT_NE(MessageTextObj, nullptr);
    Run("cmd 72\ncmd 4");
    EXPECT_EQ(MessageTextObj, nullptr);
}

TEST_F(Message, APauseInsideTheTextGoesOnWithTheRest) {
    Run(Line(0, -1, "", "first@psecond") + "push 1\npush 2\ncmd 74 2\ncmd 4");
    EXPECT_EQ(ScriptWaitState, 0x8u);
    const size_t before = Text()->Glyphs().size();
    // The first input shows what waits, the next ones go on with the rest.
    for (int i = 0; i < 4 && ScriptWaitState == 0x8; ++i)
        Click();
    EXPECT_EQ(ScriptWaitState, WAIT_MESSAGE);
    EXPECT_GT(Text()->Glyphs().size(), before);
    EXPECT_EQ(Save.GameVars[1], 0);  // the script still waits
    for (int i = 0; i < 4 && ScriptWaitState == WAIT_MESSAGE; ++i)
        Click();
    EXPECT_EQ(ScriptWaitState, WAIT_STOPPED);
    EXPECT_EQ(Save.GameVars[1], 2);
    EXPECT_EQ(MessageTextObj, nullptr);
}

TEST_F(Message, EachTextLineGetsARuleLineUpToEight) {
    OpenWindow();
    std::string text = "a";
    for (int i = 1; i < 10; ++i)
        text += "@na";
    Run(Line(0, -1, "", text) + "cmd 4");
    for (int i = 0; i < 60; ++i)
        Frame();
    EXPECT_EQ(AdvGame->ruleLineCount, 10);
    for (int32_t line = 0; line < RULE_LINE_SLOTS; ++line) {
        SCOPED_TRACE(line);
        ASSERT_NE(RuleLines[line], nullptr);
        EXPECT_EQ(RuleLines[line]->y, Text()->GetLineY(line) + 2);
    }
    EXPECT_LT(RuleLines[0]->y, RuleLines[1]->y);
}

TEST_F(Message, AutoModeEndsTheLineAfterItsDelay) {
    // autoSpeed 16 and a text of 60 bytes: (60 + 100) x 16 / 20 + 1 = 129
    // frames after the last glyph has started.
    Config.autoSpeed = 16;
    Run(Line(0, -1, "", std::string(60, 'a')) + "cmd 4");
    Adv_SetSystemState(SYS_AUTO);
    int started = 0;
    for (int frame = 0; frame < 400 && ScriptWaitState == WAIT_MESSAGE; ++frame) {
        if (Text() && Text()->IsLastGlyphStarted())
            ++started;
        Frame();
    }
    EXPECT_EQ(started, 129);
    EXPECT_EQ(ScriptWaitState, WAIT_STOPPED);
}

TEST_F(Message, CommandSeventyThreeWaitsOnlyForATextOnTheScreen) {
    Run("cmd 73\ncmd 4");
    EXPECT_EQ(ScriptWaitState, WAIT_STOPPED);
    EXPECT_TRUE(TraceHas("debug command 73: no message text to wait for; the script goes on"));
    Run(Line(0, -1, "", "x") + "cmd 4");
    Adv_SetWaitState(WAIT_RUNNING);
    AdvGame->autoCounter = 9;
    Run("cmd 73\ncmd 4");
    EXPECT_EQ(ScriptWaitState, WAIT_MESSAGE);
    EXPECT_EQ(AdvGame->autoCounter, 0);
}

TEST_F(Message, ALineShownWaitEndsWhenItsLastGlyphHasBegun) {
    Run(Line(0, -1, "", "x") + "cmd 4");
    Adv_SetWaitState(WAIT_LINE_SHOWN);
    for (int i = 0; i < 60 && ScriptWaitState == WAIT_LINE_SHOWN; ++i)
        Frame();
    EXPECT_EQ(ScriptWaitState, WAIT_STOPPED);
    EXPECT_TRUE(Text()->IsLastGlyphStarted());
}

TEST_F(Message, RuleLinesComeWithTheLinesAndGoWithTheText) {
    OpenWindow();
    Run(Line(0, -1, "", "x") + "cmd 4");
    Frames(2);
    ASSERT_NE(RuleLines[0], nullptr);
    EXPECT_EQ(RuleLines[0]->y, Text()->GetLineY(0) + 2);
    EXPECT_EQ(RuleLines[0]->x, 48);
    EXPECT_GE(AdvGame->ruleLineCount, 1);
    // With a face the line starts right of it.
    Run(Line(0, 4, "", "y") + "cmd 4");
    Frames(2);
    ASSERT_NE(RuleLines[0], nullptr);
    EXPECT_EQ(RuleLines[0]->x, 120);
    Run("cmd 72\ncmd 4");
    for (ScreenObject* line : RuleLines)
        EXPECT_EQ(line, nullptr);
}

// ---------------------------------------------------------------------------
// Faces and standing pictures.

TEST_F(Message, TheFaceIconStaysWhileTheFaceDoes) {
    OpenWindow();
    Run(Line(0, 3, "", "one") + "cmd 4");
    ScreenObject* icon = FaceIconObj;
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->kind, 3);
    EXPECT_EQ(icon->x, MessageWindowObj->x + 64);
    EXPECT_EQ(icon->y, MessageWindowObj->y + 58);
    Run(Line(0, 3, "", "two") + "cmd 4");
    EXPECT_EQ(FaceIconObj, icon);
    Run(Line(0, 4, "", "three") + "cmd 4");
    ASSERT_NE(FaceIconObj, nullptr);
    EXPECT_NE(FaceIconObj, icon);
    EXPECT_EQ(FaceIconObj->kind, 4);
    EXPECT_EQ(icon->state, 2);  // closing
    Run(Line(0, -1, "", "four") + "cmd 4");
    EXPECT_EQ(FaceIconObj, nullptr);
}

TEST_F(Message, TheSpeakersStandingPicturesTakeTheFace) {
    SetStand(10, 1);
    SetStand(11, 1);
    SetStand(12, 2);
    OpenWindow();
    // A revealed scene: the same character's picture cross-fades over 20
    // hundredths of a second; another character's stays.
    Run("push 0\npush 0\npush 0\npush 0\npush 0\ncmd 25 5");
    CurrentBackground->revealed = 1;
    auto* same = new FakeStand(0);
    auto* other = new FakeStand(2);
    for (FakeStand* s : {same, other})
        Adv_AddObject(s, nullptr);
    same->kind = 10;
    other->kind = 12;
    StandSlots[0] = same;
    StandSlots[2] = other;
    Log().calls.clear();
    Run(Line(0, 11, "", "one") + "cmd 4");
    EXPECT_EQ(Log().calls, std::vector<std::string>{"Stand 0 ChangeTo 11 12"});
    EXPECT_EQ(Save.standKind[0], 11);
    EXPECT_EQ(Save.standKind[2], -1);

    // A hidden scene: the picture is replaced at once by a new one.
    AdvGame->ClearMessage();
    Adv_HideFaceIcon();
    CurrentBackground->revealed = 0;
    Log().calls.clear();
    Run(Line(0, 11, "", "two") + "cmd 4");
    EXPECT_EQ(Log().calls, std::vector<std::string>{"Stand 0 Kill"});
    ObjManager->FlushPending();
    ASSERT_NE(StandSlots[0], nullptr);
    EXPECT_NE(StandSlots[0], same);
    EXPECT_EQ(StandSlots[0]->kind, 11);
    EXPECT_EQ(StandSlots[0]->state, STAND_SHOWN);
    EXPECT_EQ(StandSlots[2], other);
}

TEST_F(Message, TheExpressionCodeChangesFaceAndPictures) {
    // Character 7 in records 20 to 23: the expression is the part of the
    // picture name after "_" without the extension, taken from the overlay,
    // else the animation, else the face picture from its third byte.
    SetStand(19, 6, "x_smile1.ani");
    SetStand(20, 7, "ch7_normal.ani");
    SetStand(21, 7, "ch7_base.ani", "ch7_laugh1.bmp");
    SetStand(22, 7, "", "", "F_ch7_angry1.bmp");
    SetStand(23, 7, "ch7_smile1.ani");
    SetStand(24, 8, "ch8_laugh1.ani");
    OpenWindow();
    // A revealed scene, so that the pictures cross-fade.
    Run("push 0\npush 0\npush 0\npush 0\npush 0\ncmd 25 5");
    CurrentBackground->revealed = 1;
    auto* stand = new FakeStand(1);
    auto* stranger = new FakeStand(2);
    Adv_AddObject(stand, nullptr);
    Adv_AddObject(stranger, nullptr);
    stand->kind = 20;
    stranger->kind = 24;
    StandSlots[1] = stand;
    StandSlots[2] = stranger;
    struct Case {
        const char* code;
        int32_t record;  // -1: nothing changes
    };
    const Case cases[] = {
        {"laugh1", 21}, {"angry1", 22}, {"normal", 20},  // a record before the face
        {"smile1", 23},                                  // not the other character's
        {"nomatc", -1}, {"laugh", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        AdvGame->ClearMessage();
        Adv_HideFaceIcon();
        AdvGame->ShowMessage(0, 22, "", "x", TEXT_MESSAGE);
        stand->kind = 20;
        Log().calls.clear();
        ScreenObject* before = FaceIconObj;
        ASSERT_NE(before, nullptr);
        Adv_ChangeExpression(c.code);
        if (c.record < 0) {
            EXPECT_EQ(FaceIconObj, before);
            EXPECT_TRUE(Log().calls.empty());
            continue;
        }
        ASSERT_NE(FaceIconObj, nullptr);
        EXPECT_NE(FaceIconObj, before);
        EXPECT_EQ(FaceIconObj->kind, c.record);
        if (c.record == 20) {
            EXPECT_TRUE(Log().calls.empty());  // the picture shows it already
        } else {
            EXPECT_EQ(Log().calls, std::vector<std::string>{"Stand 1 ChangeTo " +
                                                            std::to_string(c.record) + " 12"});
            EXPECT_EQ(Save.standKind[1], c.record);
        }
    }
    // The code inside a line changes the face shown from the line before.
    AdvGame->ClearMessage();
    Adv_HideFaceIcon();
    AdvGame->ShowMessage(0, 22, "", "x", TEXT_MESSAGE);
    AdvGame->ShowMessage(0, 22, "", "y@hlaugh1z", TEXT_MESSAGE);
    ASSERT_NE(FaceIconObj, nullptr);
    EXPECT_EQ(FaceIconObj->kind, 21);
    // Without a face icon nothing changes.
    Adv_HideFaceIcon();
    Log().calls.clear();
    Adv_ChangeExpression("laugh1");
    EXPECT_EQ(FaceIconObj, nullptr);
    EXPECT_TRUE(Log().calls.empty());
}

// ---------------------------------------------------------------------------
// The message group.

TEST_F(Message, TheGroupHidesAndComesBackInTwoSteps) {
    OpenWindow();
    Run(Line(0, 3, "A", "one") + "cmd 4");
    Frames(2);
    ASSERT_NE(RuleLines[0], nullptr);
    Adv_HideMessageGroup();
    EXPECT_EQ(MessageWindowObj->state, 3);
    EXPECT_EQ(FaceIconObj->state, 3);
    EXPECT_EQ(RuleLines[0]->state, 3);
    EXPECT_EQ(InputConsumed, 1);  // hiding the window takes the frame's input
    Frames(14);
    EXPECT_EQ(MessageWindowObj->state, 4);
    EXPECT_EQ(RuleLines[0]->state, 4);
    EXPECT_EQ(FaceIconObj->state, 4);
    EXPECT_FALSE(Adv_ShowMessageGroupText());  // the window is hidden

    Adv_ShowMessageGroup();
    EXPECT_EQ(MessageWindowObj->state, 0);
    EXPECT_EQ(FaceIconObj->state, 4);  // the face waits for the window
    EXPECT_FALSE(Adv_ShowMessageGroupText());
    Frames(12);
    EXPECT_EQ(MessageWindowObj->state, 1);
    EXPECT_TRUE(Adv_ShowMessageGroupText());
    EXPECT_EQ(FaceIconObj->state, 0);
    EXPECT_EQ(RuleLines[0]->state, 0);
    Frames(6);
    EXPECT_EQ(FaceIconObj->state, 1);
    EXPECT_EQ(RuleLines[0]->state, 1);
}

TEST_F(Message, TheHiddenWindowComesBackOnAClickAndPlayGoesOn) {
    OpenWindow();
    Run(Line(0, 3, "A", "one") + "cmd 4");
    Frames(20);
    std::string error;
    auto rightClick = [&] {
        ASSERT_EQ(Host_InputApply("mouse down right", &error), 1) << error;
        Frame();
        ASSERT_EQ(Host_InputApply("mouse up right", &error), 1) << error;
        Frame();
    };
    // The right click (the hide action) hides the group.
    rightClick();
    EXPECT_EQ(SystemState, SYS_WINDOW_HIDDEN);
    EXPECT_EQ(MessageWindowObj->state, 3);
    EXPECT_EQ(FaceIconObj->state, 3);
    // While the window still hides, a click does nothing; nor does it end
    // the line.
    Click();
    EXPECT_EQ(SystemState, SYS_WINDOW_HIDDEN);
    EXPECT_EQ(ScriptWaitState, WAIT_MESSAGE);
    Frames(12);
    ASSERT_EQ(MessageWindowObj->state, 4);
    Click();
    EXPECT_EQ(SystemState, SYS_MESSAGE_BACK);
    EXPECT_EQ(ScriptWaitState, WAIT_MESSAGE);
    // The window opens, then the rest comes back and play goes on.
    for (int i = 0; i < 14 && SystemState == SYS_MESSAGE_BACK; ++i)
        Frame();
    EXPECT_EQ(SystemState, SYS_NORMAL);
    EXPECT_EQ(MessageWindowObj->state, 1);
    EXPECT_NE(FaceIconObj->state, 4);
    EXPECT_EQ(ScriptWaitState, WAIT_MESSAGE);
    for (int i = 0; i < 3 && ScriptWaitState == WAIT_MESSAGE; ++i)
        Click();
    EXPECT_EQ(ScriptWaitState, WAIT_STOPPED);
}

// ---------------------------------------------------------------------------
// Hints and notices.

TEST_F(Message, HintsAndNoticesFollowTheirOptions) {
    AdvGame->ShowHint(100, 200, "help");
    auto* hint = dynamic_cast<HintBalloon*>(CurrentHint);
    ASSERT_NE(hint, nullptr);
    EXPECT_STREQ(hint->text, "help");
    // A new hint replaces the old one, which closes.
    AdvGame->ShowHint(120, 200, "more");
    EXPECT_NE(CurrentHint, hint);
    EXPECT_EQ(hint->state, 2);
    Config.optShowHints = 0;
    AdvGame->ShowHint(100, 200, "help");
    EXPECT_EQ(CurrentHint, nullptr);
    // The slot's hint window is not bound to the option.
    AdvGame->ShowHintWindow(454, 100, 3);
    ASSERT_NE(CurrentHint, nullptr);
    EXPECT_EQ(Log().created.back().id, SCREEN_HINT_WINDOW);
    EXPECT_EQ(Log().created.back().words.w[1], 3);

    AdvGame->ShowNotice("saved", 0);
    auto* notice = dynamic_cast<NoticeLine*>(CurrentNotice);
    ASSERT_NE(notice, nullptr);
    ASSERT_NE(notice->label, nullptr);
    EXPECT_EQ(notice->label->colour, UiColours[6]);
    AdvGame->ShowNotice("refused", 1);
    EXPECT_EQ(notice->state, 2);
    ASSERT_NE(CurrentNotice, nullptr);
    EXPECT_EQ(static_cast<NoticeLine*>(CurrentNotice)->label->colour, DD_PackColor(240, 0, 0));
    Config.optShowNotices = 0;
    AdvGame->ShowNotice("quiet", 0);
    EXPECT_EQ(CurrentNotice, nullptr);
}

// ---------------------------------------------------------------------------
// Lines with a voice ("v1": half a second), on a mixer without a device
// that mixes one frame of sound each frame.

class MessageVoice : public Message {
protected:
    void SetUp() override {
        Message::SetUp();
        HostMixerOptions m;
        m.device = false;
        mixer_.reset(HostMixer::Open(m));
        ASSERT_TRUE(mixer_);
        SoundBuffer::SetDevice(mixer_.get(), 0);
        std::filesystem::create_directory(dir_ + "/voice");
        std::vector<int16_t> tone(22050 / 2);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = int16_t(8000 * std::sin(2 * M_PI * 1000.0 * double(i) / 22050));
        const std::vector<uint8_t> wave = Fixture_WaveWrite(22050, tone);
        std::ofstream out(dir_ + "/voice/v1.wav", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(wave.data()), (std::streamsize)wave.size());
        out.close();
        VoiceArchive = new PacArchive();
        VoiceArchive->Init();
        ASSERT_EQ(VoiceArchive->AddFolder((dir_ + "/voice").c_str()), 1);
        CurrentVoice = nullptr;
        Config.voiceVolume = 128;
    }
    void TearDown() override {
        if (AdvGame) {
            AdvGame->Release();
            delete AdvGame;
            AdvGame = nullptr;
        }
        CurrentVoice = nullptr;
        SoundBuffer::SetDevice(nullptr, 0);
        mixer_.reset();
        Message::TearDown();
    }

public:
    void VoiceFrame() {
        mixer_->Render(nullptr, 44100 * 16 / 1000);
        Frame();
    }

protected:
    std::unique_ptr<HostMixer> mixer_;
};

TEST_F(MessageVoice, AVoiceTimeLetsTheLineGoOnWhenTheVoicePassesIt) {
    // "@t0020": the rest comes when the voice passes 200 milliseconds.
    Run(Line(0, -1, "", "first@vv1@t0020second") + "cmd 4");
    ASSERT_TRUE(Adv_VoicePlaying());
    EXPECT_EQ(ScriptWaitState, 0x20u);
    int32_t position = -1;
    for (int i = 0; i < 60 && ScriptWaitState == 0x20; ++i) {
        position = Adv_VoicePositionMs();
        VoiceFrame();
    }
    EXPECT_NE(ScriptWaitState, 0x20u);
    EXPECT_GE(position, 150);  // the frame before it went on
    EXPECT_LE(position, 260);
}

TEST_F(MessageVoice, AutoModeWaitsForTheVoice) {
    Run(Line(0, -1, "", "x@vv1") + "cmd 4");
    ASSERT_TRUE(Text()->voiceStarted);
    Adv_SetSystemState(SYS_AUTO);
    int frames = 0;
    while (ScriptWaitState == WAIT_MESSAGE && frames < 200) {
        VoiceFrame();
        ++frames;
    }
    EXPECT_EQ(ScriptWaitState, WAIT_STOPPED);
    // Half a second of voice is about 31 frames, far less than the delay of
    // a text without one.
    EXPECT_GE(frames, 25);
    EXPECT_LE(frames, 40);
}

TEST_F(MessageVoice, EndingTheLineStopsItsVoiceWhenTheOptionSaysSo) {
    for (int stop : {1, 0}) {
        SCOPED_TRACE(stop);
        Config.optStopVoiceOnAdvance = stop;
        Run(Line(0, -1, "", "x@vv1") + "cmd 4");
        VoiceFrame();
        ASSERT_TRUE(Adv_VoicePlaying());
        for (int i = 0; i < 3 && ScriptWaitState == WAIT_MESSAGE; ++i) {
            GameInput.pressed = BTN_A;
            VoiceFrame();
        }
        EXPECT_EQ(ScriptWaitState, WAIT_STOPPED);
        VoiceFrame();
        EXPECT_EQ(Adv_VoicePlaying(), stop == 0);
        Adv_StopVoice();
        VoiceFrame();
    }
}

TEST_F(MessageVoice, ALineShownWaitWithAVoiceEndsWithTheVoice) {
    Run(Line(0, -1, "", "x@vv1@e") + "cmd 4");
    EXPECT_EQ(ScriptWaitState, WAIT_LINE_SHOWN);
    int frames = 0;
    while (ScriptWaitState == WAIT_LINE_SHOWN && frames < 100) {
        VoiceFrame();
        ++frames;
    }
    EXPECT_FALSE(Adv_VoicePlaying());
    EXPECT_GE(frames, 25);
    EXPECT_EQ(ScriptWaitState, WAIT_STOPPED);
}

TEST_F(Message, TheConfirmBoxTakesTheClickEvenWithoutItsPicture) {
    // No "MessageBox.bmp" in the archive: nothing is drawn, the box waits.
    Run("push \"" + U8(u8"確認") + "\"\ncmd 20 1\ncmd 4");
    auto* box = dynamic_cast<ConfirmBox*>(CurrentConfirmBox);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->image, nullptr);
    EXPECT_EQ(ScriptWaitState, WAIT_CONFIRM_BOX);
    ASSERT_NE(box->label, nullptr);
    EXPECT_EQ(box->label->textKind, uint32_t(TEXT_CONFIRM));
    EXPECT_EQ(box->label->colour, UiColours[11]);
    Frames(8);
    ScreenImage->Clear();
    ObjManager->DrawList(LAYER_TOP);
    EXPECT_EQ(ScreenImage->GetPixel(130, 180), 0);  // inside where the picture would be
    EXPECT_EQ(ScriptWaitState, WAIT_CONFIRM_BOX);
    Click();
    EXPECT_EQ(CurrentConfirmBox, nullptr);
    EXPECT_EQ(ScriptWaitState, WAIT_STOPPED);
}

}  // namespace
}  // namespace adv_test
