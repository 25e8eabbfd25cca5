// The host commands 0 to 93: the screens they create and the words they
// hand them, the replay after a load, the read marks, the range checks and
// the copies into fixed fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "adv/saveload.h"
#include "adv_fixture.h"

namespace adv_test {
namespace {

// ---------------------------------------------------------------------------
// Screens made by commands, with the words each Init received.

struct Creation {
    // Labels the row in failure output through SCOPED_TRACE. It usually starts with the command
    // number, so a failing row can be found at once.
    const char* name;
    // Script text handed to Run as it stands. The second number after cmd is how many of the
    // pushed values the command takes.
    const char* source;
    // The screen class that must have been created, compared with the id the fake recorded.
    int32_t id;
    // Sparse on purpose: a word missing here is still checked, against 0, so a command that fills
    // a word it should leave alone fails its row.
    std::map<int, intptr_t> words;  // every other word is 0
    // Kept apart from the other words because it is compared as text and not as a number. A row
    // that leaves it out expects an empty name.
    std::string text = "";          // the text of word 23
};

// The rows also fix how arguments are brought into range. Commands 33 to 35 raise a zoom below 100
// to 100 (50, 0 and -99 all give 100), while 42 passes -200 on unchanged. Directions wrap into 0
// to 7: 9 becomes 1, -1 becomes 7 and, for command 47, 12 becomes 4. Rows without a centre of
// their own expect 320, 240 in words 2 and 3 where the screen takes one.
const Creation kCreations[] = {
    {"28 fade from black",
     "push 100\npush 0\ncmd 28 2",
     SCREEN_FADE_TRANSITION,
     {{2, 320}, {3, 240}, {8, 0}, {9, 100}, {10, 100}, {12, 1}}},
    {"29 fade to black",
     "push 50\npush 1\ncmd 29 2",
     SCREEN_FADE_TRANSITION,
     {{2, 320}, {3, 240}, {8, 2}, {9, 50}, {10, 100}, {12, 1}}},
    {"30 fade from white",
     "push 50\npush 1\ncmd 30 2",
     SCREEN_FADE_TRANSITION,
     {{2, 320}, {3, 240}, {8, 1}, {9, 50}, {10, 100}, {12, 1}}},
    {"31 fade to white",
     "push 50\npush 1\ncmd 31 2",
     SCREEN_FADE_TRANSITION,
     {{2, 320}, {3, 240}, {8, 3}, {9, 50}, {10, 100}, {12, 1}}},
    {"32 fade with a zoom",
     "push 40\npush 200\npush 10\npush 20\npush 1\ncmd 32 5",
     SCREEN_FADE_TRANSITION,
     {{2, 10}, {3, 20}, {8, 0}, {9, 40}, {10, 200}, {12, 1}}},
    {"33 a zoom below 100 is 100",
     "push 40\npush 50\npush 10\npush 20\npush 1\ncmd 33 5",
     SCREEN_FADE_TRANSITION,
     {{2, 10}, {3, 20}, {8, 2}, {9, 40}, {10, 100}, {12, 1}}},
    {"34 zoom 0 is 100",
     "push 40\npush 0\npush 1\npush 2\npush 1\ncmd 34 5",
     SCREEN_FADE_TRANSITION,
     {{2, 1}, {3, 2}, {8, 1}, {9, 40}, {10, 100}, {12, 1}}},
    {"35 a zoom of -99 is 100",
     "push 40\npush -99\npush 1\npush 2\npush 1\ncmd 35 5",
     SCREEN_FADE_TRANSITION,
     {{2, 1}, {3, 2}, {8, 3}, {9, 40}, {10, 100}, {12, 1}}},
    {"36 mosaic from black",
     "push 30\npush 1\ncmd 36 2",
     SCREEN_FADE_TRANSITION,
     {{2, 320}, {3, 240}, {8, 4}, {9, 30}, {10, 100}, {12, 1}}},
    {"37 mosaic to black",
     "push 30\npush 1\ncmd 37 2",
     SCREEN_FADE_TRANSITION,
     {{2, 320}, {3, 240}, {8, 5}, {9, 30}, {10, 100}, {12, 1}}},
    {"38 mosaic from white",
     "push 30\npush 1\ncmd 38 2",
     SCREEN_FADE_TRANSITION,
     {{2, 320}, {3, 240}, {8, 6}, {9, 30}, {10, 100}, {12, 1}}},
    {"39 mosaic to white",
     "push 30\npush 1\ncmd 39 2",
     SCREEN_FADE_TRANSITION,
     {{2, 320}, {3, 240}, {8, 7}, {9, 30}, {10, 100}, {12, 1}}},
    {"40 brightness",
     "push 60\npush 150\npush 1\ncmd 40 3",
     SCREEN_FADE_TRANSITION,
     {{2, 320}, {3, 240}, {8, 8}, {9, 60}, {10, 100}, {11, 150}, {12, 1}}},
    {"41 cross-fade",
     "push 70\npush 1\ncmd 41 2",
     SCREEN_ZOOM_FADE,
     {{2, 320}, {3, 240}, {8, 70}, {9, 100}, {10, 1}}},
    {"42 zoom cross-fade keeps the sign",
     "push 70\npush -200\npush 5\npush 6\npush 1\ncmd 42 5",
     SCREEN_ZOOM_FADE,
     {{2, 5}, {3, 6}, {8, 70}, {9, -200}, {10, 1}}},
    {"43 slide from black",
     "push 20\npush 3\npush 1\ncmd 43 3",
     SCREEN_SLIDE_TRANSITION,
     {{8, 0}, {9, 20}, {10, 3}, {11, 1}}},
    {"44 slide to black, direction 9 is 1",
     "push 20\npush 9\npush 1\ncmd 44 3",
     SCREEN_SLIDE_TRANSITION,
     {{8, 2}, {9, 20}, {10, 1}, {11, 1}}},
    {"45 slide from white, direction -1 is 7",
     "push 20\npush -1\npush 1\ncmd 45 3",
     SCREEN_SLIDE_TRANSITION,
     {{8, 1}, {9, 20}, {10, 7}, {11, 1}}},
    {"46 slide to white",
     "push 20\npush 4\npush 1\ncmd 46 3",
     SCREEN_SLIDE_TRANSITION,
     {{8, 3}, {9, 20}, {10, 4}, {11, 1}}},
    {"47 push",
     "push 25\npush 12\npush 1\ncmd 47 3",
     SCREEN_PUSH_TRANSITION,
     {{8, 25}, {9, 4}, {10, 1}}},
    {"48 box in", "push 25\npush 1\ncmd 48 2", SCREEN_BOX_FADE, {{8, 0}, {9, 25}, {10, 1}}},
    {"49 box out", "push 25\npush 1\ncmd 49 2", SCREEN_BOX_FADE, {{8, 2}, {9, 25}, {10, 1}}},
    {"50 rule from black",
     "push 25\npush 4\npush 1\ncmd 50 3",
     SCREEN_FILTER_TRANSITION,
     {{1, 4}, {8, 0}, {9, 25}, {10, 1}}},
    {"51 rule to black",
     "push 25\npush 4\npush 1\ncmd 51 3",
     SCREEN_FILTER_TRANSITION,
     {{1, 4}, {8, 2}, {9, 25}, {10, 1}}},
    {"52 rule from white",
     "push 25\npush 4\npush 1\ncmd 52 3",
     SCREEN_FILTER_TRANSITION,
     {{1, 4}, {8, 1}, {9, 25}, {10, 1}}},
    {"53 rule to white",
     "push 25\npush 4\npush 1\ncmd 53 3",
     SCREEN_FILTER_TRANSITION,
     {{1, 4}, {8, 3}, {9, 25}, {10, 1}}},
    {"54 rule cross-fade",
     "push 25\npush 2\npush 1\ncmd 54 3",
     SCREEN_FILTER_CROSS_FADE,
     {{1, 2}, {8, 25}, {9, 1}}},
    {"0 title", "cmd 0", SCREEN_TITLE, {{1, 1}}},
    {"3 game over", "cmd 3", SCREEN_GAME_OVER, {}},
    {"5 movie",
     "push \"op.mpg\"\npush 80\npush 1500\ncmd 5 3",
     SCREEN_MOVIE,
     {{8, 80}, {9, 1500}},
     "op.mpg"},
    {"12 map selection", "cmd 12", SCREEN_SELECT_MAP, {}},
    {"14 choice list", "cmd 14", SCREEN_CHOICE_LIST, {}},
    {"15 character selection", "push 7\npush 2\ncmd 15 2", SCREEN_SELECT_CHARACTER, {}},
    {"16 chapter title", "push 1\npush 4\ncmd 16 2", SCREEN_CHAPTER_TITLE, {{1, 4}}},
    {"16 eye catch", "push 2\npush 5\ncmd 16 2", SCREEN_EYE_CATCH, {{1, 5}}},
    {"19 trial result", "cmd 19", SCREEN_TRIAL_RESULT, {}},
    {"22 picture kind 13 with 15 arguments",
     "push 7\npush 13\npush 2\npush 3\npush 4\npush 5\npush 6\npush 7\npush 8\npush 9\n"
     "push 10\npush 11\npush 12\npush 13\npush 14\npush 15\npush 16\ncmd 22 17",
     SCREEN_CLIMAX_PICTURE,
     {{8, 2},
      {9, 3},
      {10, 4},
      {11, 5},
      {12, 6},
      {13, 7},
      {14, 8},
      {15, 9},
      {16, 10},
      {17, 11},
      {18, 12},
      {19, 13},
      {20, 14},
      {21, 15},
      {22, 16}}},
    {"22 words beyond 2^30 either way are kept at 2^30",
     "push 7\npush 3\npush 2147483647\npush -2147483648\npush 1073741824\n"
     "push -1073741825\npush -1\npush 0\npush 0\npush 0\npush 0\npush 0\npush 0\npush 0\n"
     "push 0\npush 0\npush 0\ncmd 22 17",
     SCREEN_STAFF_PICTURE_A,
     {{8, 1 << 30}, {9, -(1 << 30)}, {10, 1 << 30}, {11, -(1 << 30)}, {12, -1}}},
    {"25 background",
     "push 12\npush 1\npush 50\npush 0\npush 0\ncmd 25 5",
     SCREEN_BACKGROUND,
     {{1, 12}, {8, 1}, {9, 50}}},
};

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class Commands : public AdvFixture {};

// Runs each table row as its own small script and compares the one screen it made, word by word,
// with the row. The rows share one game, so whatever a row creates has to be gone before the next
// one starts.
TEST_F(Commands, CreatedScreensReceiveTheirWords) {
    for (const Creation& c : kCreations) {
        SCOPED_TRACE(c.name);
        // A fresh log makes entry 0 below belong to this row and not to an earlier one.
        Log() = FakeLog{};
        Run(c.source);
        // An assert and not an expect, because the next line reads entry 0. A failure here leaves
        // the whole test, so the later rows do not run.
        ASSERT_EQ(Log().created.size(), 1u);
        const Created& got = Log().created[0];
        EXPECT_EQ(got.id, c.id) << Screen_ClassName(got.id);
        for (int w = 0; w < 28; ++w) {
            // Word 23 stands for the text, which is compared further down through the recorded
            // name.
            if (w == 23)
                continue;
            // A word the row does not list falls back to 0. For the game over row, which lists
            // none, 27 words are compared with 0.
            const auto it = c.words.find(w);
            EXPECT_EQ(got.words.w[w], it == c.words.end() ? 0 : it->second) << "word " << w;
        }
        EXPECT_EQ(got.name, c.text);
        // Clean up for the next row.
        AdvGame->KillTransition();
        // The background has its own removal call, and the pending objects are flushed before
        // KillAll so that a screen made in this very row is reached too.
        Adv_RemoveBackground();
        ObjManager->FlushPending();
        ObjManager->KillAll();
    }
}

// The last argument of 28 decides: with 0 the script halts behind the transition, with 1 it runs
// straight on to the next command.
TEST_F(Commands, TransitionsWaitUnlessTheNoWaitFlagIsSet) {
    Run("push 100\npush 0\ncmd 28 2\ncmd 4");
    EXPECT_EQ(ScriptWaitState, WAIT_TRANSITION);
    // The missing "cmd 4" is the proof that the script halted. The wait line gives the old state
    // and then the new one: from 0x2 to 0x40.
    EXPECT_EQ(Trace({"cmd", "wait"}), (std::vector<std::string>{"cmd 28 100 0", "wait 0x2 0x40"}));
    // The first transition is removed and the trace marked, so the second run starts with no
    // transition and its own trace.
    AdvGame->KillTransition();
    Mark();
    Run("push 100\npush 1\ncmd 28 2\ncmd 4");
    // Now "cmd 4" follows within the same run, with no frame in between.
    EXPECT_EQ(Trace({"cmd"}), (std::vector<std::string>{"cmd 28 100 1", "cmd 4"}));
}

// Either of the game variables 37 and 39 is enough. The script is the one that gives word 10 the
// value 1 in the table row for command 48; with one of the variables set the word becomes 0.
TEST_F(Commands, ReplayOrSceneReplayMakesTransitionsUnskippable) {
    for (int var : {37, 39}) {
        SCOPED_TRACE(var);
        Log() = FakeLog{};
        // Both are cleared first, so that each pass has exactly one of them set and neither can
        // hide a fault in the other.
        Save.GameVars[37] = Save.GameVars[39] = 0;
        Save.GameVars[var] = 1;
        Run("push 10\npush 1\ncmd 48 2");
        ASSERT_EQ(Log().created.size(), 1u);
        // The script still passes 1 as its last argument, so the 0 comes from the variable and not
        // from the script.
        EXPECT_EQ(Log().created[0].words.w[10], 0);
        AdvGame->KillTransition();
    }
}

// Registering a null maker takes a class away. The commands must then behave as if the screen had
// come and gone, otherwise the script would wait for an object that never appears.
TEST_F(Commands, ScreensThatAreNotBuiltLetTheScriptGoOn) {
    // Without the classes nothing stops or waits, and the missing class is
    // named.
    for (int32_t id : {SCREEN_TITLE, SCREEN_GAME_OVER, SCREEN_MOVIE, SCREEN_TRIAL_RESULT,
                       SCREEN_CHAPTER_TITLE, SCREEN_FADE_TRANSITION})
        Screen_Register(id, nullptr);
    // Five commands share one script, so the first one that stopped or waited would keep the later
    // names out of the trace.
    Run("cmd 0\ncmd 3\npush \"m\"\ncmd 5 1\ncmd 19\npush 1\npush 1\ncmd 16 2\ncmd 4");
    EXPECT_EQ(ScriptWaitState, WAIT_STOPPED);  // the script ran to its end
    // With its class present, command 0 changes the state to SYS_TITLE. Without it the state must
    // stay as it was, or the game would sit in a title state with no title.
    EXPECT_EQ(SystemState, SYS_NORMAL);
    const std::vector<std::string> debug = Trace({"debug"});
    // Each name is searched for on its own, so the order of the lines and further debug lines do
    // not matter.
    for (const char* name : {"Title", "GameOver", "MovieScene", "TrialResult", "ChapterTitle"})
        EXPECT_NE(
            std::find(debug.begin(), debug.end(), std::string("debug not built yet: ") + name),
            debug.end())
            << name;
    // A transition that is missing ends its wait at the next frame.
    Mark();
    // A transition differs from the screens above: the wait is entered even though no object was
    // made.
    Run("push 10\npush 0\ncmd 28 2\ncmd 4");
    EXPECT_TRUE(TraceHas("debug not built yet: FadeTransition"));
    EXPECT_EQ(ScriptWaitState, WAIT_TRANSITION);
    // The wait asks whether a transition still exists. None does, so this one call ends the wait
    // and also runs the remaining command to the end of the script.
    AdvGame->UpdateScript();
    EXPECT_EQ(ScriptWaitState, WAIT_STOPPED);
}

// The state change and the stop both happen inside command 0, and nothing behind it runs.
TEST_F(Commands, TitleStopsTheScript) {
    Run("cmd 0\ncmd 4");
    EXPECT_EQ(ScriptWaitState, WAIT_STOPPED);
    EXPECT_EQ(SystemState, SYS_TITLE);
    // The exact list fixes the order, first the command, then the system state, then the wait.
    // "cmd 4" is absent because the script was stopped before it.
    EXPECT_EQ(Trace({"cmd", "sys", "wait"}),
              (std::vector<std::string>{"cmd 0", "sys 0x1 0x100000", "wait 0x2 0x1"}));
}

// Follows picture slots through creating, moving, closing and deletion. The first number in a
// logged call tells the pictures apart: here it is 10 for kind 0, 11 for kind 1 and 12 for kind 2.
TEST_F(Commands, PictureSlots) {
    // 22 fills a free slot only; 24 moves, 23 closes; a slot whose object
    // went is empty.
    Run("push 3\npush 0\ncmd 22 2\nclear\npush 3\npush 1\ncmd 22 2\nclear\n"
        "push 3\npush 10\npush 20\ncmd 24 3\nclear\npush 3\ncmd 23 1\nclear\n"
        "push 3\npush 5\npush 6\ncmd 24 3");
    // Two commands asked for a picture in slot 3, but the second found it taken. The id below is
    // that of kind 0, so the first picture was kept.
    ASSERT_EQ(Log().created.size(), 1u);
    EXPECT_EQ(Log().created[0].id, SCREEN_STAFF_ANI_KEEPER);
    // The last move, to 5, 6, is missing because the slot had been emptied by the close before it.
    EXPECT_EQ(Log().calls, (std::vector<std::string>{"MoveTo 10 10 20", "Close 10"}));
    // The slot is free as soon as 23 has run; no deletion pass is needed for that.
    EXPECT_EQ(PictureSlots[3], nullptr);

    // A move far off is kept within 2^30, with a debug line.
    Log() = FakeLog{};
    Mark();
    Run("push 3\npush 0\ncmd 22 2\nclear\npush 3\npush -2147483648\npush 2147483647\ncmd 24 3");
    // -2147483648 becomes -1073741824 and 2147483647 becomes 1073741824. The picture is still
    // moved, unlike with a bad slot number, where nothing is done.
    EXPECT_EQ(Log().calls, (std::vector<std::string>{"MoveTo 10 -1073741824 1073741824"}));
    EXPECT_TRUE(TraceHas("debug command 24: place 2147483647 is kept at 1073741824"));
    // Closes the picture so that slot 3 is free again for the rest of the test.
    Run("push 3\ncmd 23 1");

    // A picture that ends by itself leaves its slot once it is deleted.
    Log() = FakeLog{};
    Run("push 4\npush 6\ncmd 22 2");
    ASSERT_NE(PictureSlots[4], nullptr);
    PictureSlots[4]->Kill();
    // The picture was made in this same frame, so it is flushed to the manager before the deletion
    // pass. The slot is checked after that pass, since deletion is what empties it here.
    ObjManager->FlushPending();
    ObjManager->DeleteDead();
    EXPECT_EQ(PictureSlots[4], nullptr);
    // Moving and closing an empty slot must reach no object, in particular not the one just
    // deleted.
    Run("push 4\npush 1\npush 1\ncmd 24 3\nclear\npush 4\ncmd 23 1");
    EXPECT_TRUE(Log().calls.empty());

    // Kinds above 14 make nothing; 23 with -1 closes every picture.
    Log() = FakeLog{};
    Run("push 5\npush 15\ncmd 22 2\nclear\npush 6\npush 1\ncmd 22 2\nclear\npush 7\npush 2\n"
        "cmd 22 2\nclear\npush -1\ncmd 23 1");
    // Kind 15 made nothing, so just the kinds 1 and 2 in slots 6 and 7 are counted.
    EXPECT_EQ(Log().created.size(), 2u);
    EXPECT_EQ(Log().calls, (std::vector<std::string>{"Close 11", "Close 12"}));
    // Goes through the whole array, since a slot left filled would point to a closed picture.
    for (ScreenObject* slot : PictureSlots)
        EXPECT_EQ(slot, nullptr);
}

// The order of the first two commands matters: 27 sets the offset to 5, 60 and then 25 creates the
// background, which lets the test see the offset go back to 0.
TEST_F(Commands, BackgroundCommands) {
    Run("push 5\npush 60\ncmd 27 2\nclear\npush 12\npush 1\npush 50\npush 0\npush 0\ncmd 25 5");
    ASSERT_NE(CurrentBackground, nullptr);
    // The number, level and parameters go into the save as well as to the screen, so the picture
    // is described there too.
    EXPECT_EQ(Save.background, 12);
    EXPECT_EQ(Save.bgLevel, 100);
    EXPECT_EQ(Save.bgParams[0], 1);
    EXPECT_EQ(Save.bgParams[1], 50);
    EXPECT_EQ(AdvGame->bgX, 0);  // 25 resets the offset
    EXPECT_EQ(AdvGame->bgY, 0);
    // Showing a background also marks its visual as seen.
    EXPECT_EQ(Adv_IsVisualSeen(12), 1);
    // With no 25 behind it the offset stays, which shows that the zeros above came from 25 and not
    // from 27.
    Run("push 7\npush 8\ncmd 27 2");
    EXPECT_EQ(AdvGame->bgX, 7);
    EXPECT_EQ(AdvGame->bgY, 8);
    Run("cmd 26");
    EXPECT_EQ(CurrentBackground, nullptr);
    // -1 is the saved value for no background; 0 cannot serve, being an ordinary small number that
    // a visual can have.
    EXPECT_EQ(Save.background, -1);
    Run("cmd 1");
    EXPECT_EQ(SystemState, SYS_TITLE);
}

// Two choice texts, the list, then a branch on the result: game variable 100
// after the first choice, 101 after the second.
const char8_t kChoiceBranch[] =
    u8R"(push 0
push "右へ"
cmd 13 2
clear
push 3
push "左へ"
cmd 13 2
clear
cmd 14
clear
push 35
cmd 75 1
push 3
eq
jnz left
push 100
push 1
cmd 74 2
end
:left
push 101
push 1
cmd 74 2
)";

// Plays the choice through: the list comes up and holds the script, the test answers in place of
// the player, and the script resumes and branches. The result in variable 35 is the number the
// text was stored under, so the second choice gives 3 and not 1.
TEST_F(Commands, TheScriptBranchesOnTheChoice) {
    Adv_SetSystemState(SYS_AUTO);
    Run(U8(kChoiceBranch));
    EXPECT_EQ(ScriptWaitState, WAIT_CHOICE);
    // The automatic mode is put aside while the player has to choose, and is kept in
    // rememberedState for afterwards.
    EXPECT_EQ(SystemState, SYS_NORMAL);
    EXPECT_EQ(AdvGame->rememberedState, SYS_AUTO);
    // The script is written in UTF-8 here, but the stored text is Shift-JIS, two bytes for each of
    // the two characters.
    EXPECT_STREQ(Save.choiceText[3], "\x8D\xB6\x82\xD6");  // 左へ
    ASSERT_NE(CurrentChoiceList, nullptr);
    // The list stays: the script waits.
    AdvGame->UpdateScript();
    EXPECT_EQ(ScriptWaitState, WAIT_CHOICE);
    // The player takes the second: the list writes 3 and goes.
    Save.GameVars[35] = 3;
    // The script learns of the answer by the list being gone, so variable 35 has to be written
    // before the kill.
    CurrentChoiceList->Kill();
    AdvGame->UpdateScript();
    // 3 equals 3, so jnz goes to the label left and variable 101 is set; variable 100 below stays
    // 0 because the other way was not run.
    EXPECT_EQ(Save.GameVars[101], 1);
    EXPECT_EQ(Save.GameVars[100], 0);
    // Both texts are emptied once the choice is over. Otherwise an old text could turn up in the
    // next list, which may use fewer places.
    EXPECT_EQ(Save.choiceText[0][0], '\0');
    EXPECT_EQ(Save.choiceText[3][0], '\0');
    EXPECT_EQ(SystemState, SYS_AUTO);
    EXPECT_EQ(ScriptWaitState, WAIT_STOPPED);
}

TEST_F(Commands, AChoiceWithoutAListGoesOnAtOnce) {
    // No list came up (here: no class): nothing to wait on; the texts are
    // emptied and the state comes back as after a choice.
    Screen_Register(SCREEN_CHOICE_LIST, nullptr);
    Adv_SetSystemState(SYS_AUTO);
    // Set beforehand, as no list will write it. The script then still takes the branch at left.
    Save.GameVars[35] = 3;
    Run(U8(kChoiceBranch));
    EXPECT_EQ(ScriptWaitState, WAIT_STOPPED);
    EXPECT_EQ(Save.GameVars[101], 1);
    EXPECT_EQ(Save.choiceText[3][0], '\0');
    EXPECT_EQ(SystemState, SYS_AUTO);
    // A single change, from running to stopped: the choice wait was never entered, not even for a
    // moment.
    EXPECT_EQ(Trace({"wait"}), std::vector<std::string>{"wait 0x2 0x1"});
}

// Covers the map and the character selection. Both put the script into a wait of their own; the
// test then looks at the state kept for later and at the files that are written.
TEST_F(Commands, SelectionsRememberTheStateAndAutoSave) {
    // The test expects the automatic mode to return after the selection, so the option that resets
    // the state is switched off.
    Config.optResetAfterSelect = 0;
    Adv_SetSystemState(SYS_AUTO);
    Config.optAutoSaveMap = 1;
    Run("cmd 12");
    EXPECT_EQ(ScriptWaitState, WAIT_MAP_SELECT);
    EXPECT_EQ(SystemState, SYS_NORMAL);
    EXPECT_EQ(AdvGame->rememberedState, SYS_AUTO);
    // This flag is what keeps a second map selection in the same script from saving again.
    EXPECT_EQ(Save.mapAutoSaved, 1);
    EXPECT_TRUE(TraceHas("save 99 ok"));
    // The map screen goes: the remembered state returns.
    CurrentSelectMap->Kill();
    // The end of the map screen is noticed by the next script update, which puts the remembered
    // state back.
    AdvGame->UpdateScript();
    EXPECT_EQ(SystemState, SYS_AUTO);
    // Only once per script load.
    Mark();
    Run("cmd 12");
    EXPECT_FALSE(TraceHas("save 99 ok"));
    CurrentSelectMap->Kill();
    // Command 80 loads another script and allows it again.
    PutScript("Other.bin", ":0\ncmd 4");
    // Takes a script name and a label. The file has to exist before the command runs, so it is
    // written first.
    Run("push \"Other.bin\"\npush 0\ncmd 80 2");
    EXPECT_EQ(Save.mapAutoSaved, 0);
    EXPECT_STREQ(Save.scriptName, "Other.bin");

    // 15 keeps the mask and count.
    Run("push 0x15\npush 2\ncmd 15 2");
    EXPECT_EQ(Save.charSelMask, 0x15);
    EXPECT_EQ(Save.charSelCount, 2);
    EXPECT_EQ(Save.charSelDone, 1);
    EXPECT_EQ(ScriptWaitState, WAIT_CHAR_SELECT);
    // and writes the retry file of the selection with its wait.
    EXPECT_TRUE(TraceHas("save 110 ok"));
    // Checks the file itself and not just the trace line: the slot check answers 1.
    EXPECT_EQ(Save_CheckSlot(SAVE_RETRY_CHOICE), 1);
}

// The option is on throughout, so the missing save comes from the chapter number alone.
TEST_F(Commands, ChapterZeroNeverAutoSaves) {
    Config.optAutoSaveChapter = 1;
    Run("push 0\npush 0\ncmd 16 2");
    EXPECT_EQ(Save.chapter, 0);
    EXPECT_FALSE(TraceHas("save 99 ok"));
    // Both calls name chapter 3 with parts that have no screen. The chapter is still recorded and
    // a save still happens, so neither depends on a screen being made.
    Run("push 0\npush 3\ncmd 16 2\nclear\npush 9\npush 3\ncmd 16 2");
    EXPECT_EQ(Save.chapter, 3);
    EXPECT_TRUE(TraceHas("save 99 ok"));
    EXPECT_TRUE(Log().created.empty());  // other parts make nothing
}

// Uses the last valid numbers on purpose: game variable 199, system variable 50 and scene 41. One
// more of each is out of range in the table further down.
TEST_F(Commands, VariablesAndFlags) {
    Config.difficulty = 2;
    Config.SystemVars[50] = 77;
    // The getters 75, 77 and 79 leave their results on the stack, two adds sum them up, and the
    // final command takes the sum as its argument, which makes it visible in the trace.
    Run("push 3\npush 4\ncmd 76 2\nclear\npush 41\ncmd 78 1\nclear\ncmd 10\nclear\n"
        "push 199\npush -5\ncmd 74 2\nclear\npush 199\ncmd 75 1\npush 50\ncmd 77 1\n"
        "cmd 79\nadd\nadd\ncmd 4 1");
    EXPECT_EQ(Save.GameVars[199], -5);
    EXPECT_EQ(Config.SystemVars[3], 4);
    EXPECT_EQ(Config.sceneSeen[41], 1);
    EXPECT_EQ(SaveBarEnabled, 1);
    // The values that 75, 77 and 79 returned: -5 + 77 + 2.
    EXPECT_TRUE(TraceHas("cmd 4 74"));
    Run("cmd 11");
    EXPECT_EQ(SaveBarEnabled, 0);
}

// The time is turned into frames at three fifths: 10 * 3 / 5 = 6. The second argument is kept
// unchanged as the mode.
TEST_F(Commands, PauseWaitsForItsFrames) {
    Run("push 10\npush 1\ncmd 6 2");
    EXPECT_EQ(ScriptWaitState, WAIT_PAUSE);
    EXPECT_EQ(AdvGame->waitFrames, 6);
    EXPECT_EQ(AdvGame->waitMode, 1);
}

// Steps the window by hand. The script and the objects are updated separately, so the test can
// tell when each of them sees a change.
TEST_F(Commands, TheMessageWindowOpensAndClosesWithItsWaits) {
    // 68 makes the window and waits until it has opened (12 frames).
    Run("push 1\ncmd 68 1\ncmd 4");
    ASSERT_NE(MessageWindowObj, nullptr);
    EXPECT_EQ(MessageWindowObj->kind, 1);
    EXPECT_EQ(Save.messageWindow, 1);
    EXPECT_EQ(ScriptWaitState, WAIT_WINDOW_OPEN);
    // The new window has to be flushed to the manager before UpdateAll can advance it.
    ObjManager->FlushPending();
    // The script is updated before the window, so on pass 12 it still sees the state after 11
    // steps and waits. The call after the loop is the first to see the window open.
    for (int frame = 0; frame < 12; ++frame) {
        AdvGame->UpdateScript();
        EXPECT_EQ(ScriptWaitState, WAIT_WINDOW_OPEN) << frame;
        ObjManager->UpdateAll();
    }
    AdvGame->UpdateScript();
    EXPECT_EQ(ScriptWaitState, WAIT_STOPPED);
    // A second 68 keeps the window there.
    ScreenObject* window = MessageWindowObj;
    // Asks for kind 0 while a window is up. The same object must stay, as a new one would begin
    // opening again.
    Run("push 0\ncmd 68 1\ncmd 4");
    EXPECT_EQ(MessageWindowObj, window);
    AdvGame->UpdateScript();  // it is open already
    EXPECT_EQ(ScriptWaitState, WAIT_STOPPED);

    // 69 closes it and waits until it is gone.
    Run("cmd 69\ncmd 4");
    // -1 is saved for no window, and that already when the closing starts, not when it has ended.
    EXPECT_EQ(Save.messageWindow, -1);
    EXPECT_EQ(ScriptWaitState, WAIT_WINDOW_CLOSE);
    // The deletion pass belongs in this loop, because the wait ends when the window pointer is
    // empty and not when the closing has run its frames.
    for (int frame = 0; frame < 12; ++frame) {
        AdvGame->UpdateScript();
        ObjManager->UpdateAll();
        ObjManager->FlushPending();
        ObjManager->DeleteDead();
    }
    EXPECT_EQ(MessageWindowObj, nullptr);
    AdvGame->UpdateScript();
    EXPECT_EQ(ScriptWaitState, WAIT_STOPPED);
}

// Shows the two ways a standing picture changes: an exchange at once while no background is
// revealed, and a fade with a wait when one is. The fakes are put into the manager and the slot by
// hand, so the test decides when a fade ends.
TEST_F(Commands, StandPictures) {
    // Hidden scene (no background): 66 replaces the picture at once and
    // does not wait.
    auto* stand = new FakeStand(1);
    Adv_AddObject(stand, nullptr);
    StandSlots[1] = stand;
    Run("push 40\npush 1\npush 0\npush 30\ncmd 66 4\ncmd 4");
    EXPECT_EQ(ScriptWaitState, WAIT_STOPPED);
    EXPECT_EQ(Save.standKind[1], 40);
    // Just a kill in the log: with the scene hidden there is no fade for the old picture.
    EXPECT_EQ(Log().calls, std::vector<std::string>{"Stand 1 Kill"});
    // The old picture is deleted after the new one has taken the slot. The checks below make sure
    // that this deletion does not empty a slot that now belongs to another object.
    ObjManager->FlushPending();
    ObjManager->DeleteDead();
    ASSERT_NE(StandSlots[1], nullptr);
    EXPECT_NE(StandSlots[1], stand);
    EXPECT_EQ(StandSlots[1]->kind, 40);
    // Shown from the start, which is why 66 had nothing to wait for.
    EXPECT_EQ(StandSlots[1]->state, STAND_SHOWN);
    StandSlots[1]->Kill();
    ObjManager->DeleteDead();
    EXPECT_EQ(StandSlots[1], nullptr);

    // A revealed background: 66 cross-fades a picture that is there and
    // waits until it is shown; 67 fades it out and waits until it goes.
    Run("push 1\npush 0\npush 100\npush 100\npush 100\ncmd 25 5");
    // Set by hand, as no frames run here that could reveal it. This is the condition that makes 66
    // fade.
    CurrentBackground->revealed = 1;
    stand = new FakeStand(2);
    Adv_AddObject(stand, nullptr);
    StandSlots[2] = stand;
    Log() = FakeLog{};
    Run("push 41\npush 2\npush 0\npush 50\ncmd 66 4\ncmd 4");
    // The time 50 arrives as 50 * 3 / 5 = 30 frames, and the object is kept and told to change,
    // not replaced.
    EXPECT_EQ(Log().calls, std::vector<std::string>{"Stand 2 ChangeTo 41 30"});
    EXPECT_EQ(ScriptWaitState, WAIT_STAND_SHOW);
    AdvGame->UpdateScript();
    EXPECT_EQ(ScriptWaitState, WAIT_STAND_SHOW);
    // Stands in for the end of the fade; the wait reads this state and ends at the next update.
    stand->state = STAND_SHOWN;
    AdvGame->UpdateScript();
    EXPECT_EQ(ScriptWaitState, WAIT_STOPPED);

    Log() = FakeLog{};
    Run("push 2\npush 0\npush 20\ncmd 67 3\ncmd 4");
    // 20 * 3 / 5 = 12 frames. The length has to be set before the close, since the close starts
    // the fade that uses it.
    EXPECT_EQ(Log().calls,
              (std::vector<std::string>{"Stand 2 SetFadeOutFrames 12", "Stand 2 Close"}));
    EXPECT_EQ(Save.standKind[2], -1);
    EXPECT_EQ(ScriptWaitState, WAIT_STAND_HIDE);
    AdvGame->UpdateScript();
    EXPECT_EQ(ScriptWaitState, WAIT_STAND_HIDE);
    // As with the message window, hiding is over once the slot is empty, so the picture is killed
    // and then deleted before the script is updated again.
    stand->Kill();
    ObjManager->FlushPending();
    ObjManager->DeleteDead();
    AdvGame->UpdateScript();
    EXPECT_EQ(ScriptWaitState, WAIT_STOPPED);
}

// Goes from a sound that is playing, to what a free slot writes into the save, to the one-shot
// sounds, which have no slot and are found by their layer.
TEST_F(Commands, SoundSlots) {
    auto* sound = new FakeSound(2);
    Adv_AddObject(sound, nullptr);
    SoundSlots[2] = sound;
    // A taken slot is left alone by 83.
    Run("push 2\npush \"a.wav\"\npush 80\ncmd 83 3\nclear\npush 2\npush 30\npush 60\ncmd 86 3\n"
        "clear\npush 2\npush 40\npush 0\ncmd 85 3\ncmd 4");
    // Two calls for three commands: 83 left the taken slot alone. The times 30 and 40 are passed
    // on as they are, without the three fifths used for pauses and standing pictures.
    EXPECT_EQ(Log().calls,
              (std::vector<std::string>{"Sound 2 FadeTo 30 60", "Sound 2 FadeOut 40 0"}));
    // The slot is free while the old sound object still exists, so a new sound can start during
    // the fade-out.
    EXPECT_EQ(SoundSlots[2], nullptr);
    EXPECT_EQ(Save.soundVolume[2], 0);
    EXPECT_EQ(ScriptWaitState, WAIT_STOPPED);
    // A free slot records the looping sound for a load.
    Run("push 5\npush \"loop.wav\"\npush 70\ncmd 83 3\nclear\npush 6\npush \"fade.wav\"\n"
        "push 10\npush 90\npush 1\ncmd 84 5");
    EXPECT_STREQ(Save.soundName[5], "loop.wav");
    EXPECT_EQ(Save.soundVolume[5], 70);
    EXPECT_STREQ(Save.soundName[6], "fade.wav");
    // For 84 the volume kept is the 90 it fades to, not the fade time 10.
    EXPECT_EQ(Save.soundVolume[6], 90);
    // 87 with -1 kills the one-shot sounds (negative kind) of layer 9.
    auto* once = new FakeSound(-1);
    auto* looping = new FakeSound(7);
    Adv_AddObject(once, nullptr);
    Adv_AddObject(looping, nullptr);
    // Both sounds are on the same layer, so the sign of the kind is the one thing that can tell
    // them apart.
    once->layer = looping->layer = LAYER_SOUND;
    once->kind = -1;
    looping->kind = 7;
    // The sounds are found through the manager, so the new ones must be flushed into it before 87
    // looks for them.
    ObjManager->FlushPending();
    Log() = FakeLog{};
    Run("push -1\ncmd 87 1\nclear\npush 5\ncmd 87 1");
    // The looping sound is not in the log, so -1 did not reach it.
    EXPECT_EQ(Log().calls, std::vector<std::string>{"Sound -1 Kill"});
    // With a slot number 87 also forgets the saved name and volume, or a load would bring the
    // stopped sound back.
    EXPECT_STREQ(Save.soundName[5], "");
    EXPECT_EQ(Save.soundVolume[5], 0);
}

// A loop position of 0 or more, here 1000, marks a track that goes on, and it is put into the
// save; track 4 with -1 is not. Both are marked as heard.
TEST_F(Commands, MusicIsRecordedOnlyForLoopingTracks) {
    BGMInfo[3].loopPosition = 1000;
    std::strcpy(BGMInfo[3].file, "t3.ogg");
    BGMInfo[4].loopPosition = -1;
    Run("push 3\npush 80\npush 0\ncmd 88 3");
    EXPECT_EQ(Save.bgm, 3);
    EXPECT_EQ(Save.bgmVolume, 80);
    EXPECT_EQ(Config.bgmHeard[3], 1);
    // The file does not exist in the test, yet the track was recorded: the record does not depend
    // on the sound having started.
    EXPECT_TRUE(TraceHas("sound start bgm t3.ogg missing"));
    // The same track again does nothing.
    Mark();
    Run("push 3\npush 50\npush 0\ncmd 88 3");
    // Still 80 and not 50: asking for the current track again does not even change its volume.
    EXPECT_EQ(Save.bgmVolume, 80);
    EXPECT_FALSE(TraceHas("sound start bgm t3.ogg missing"));
    Run("push 4\npush 10\npush 70\npush 0\npush 0\ncmd 89 5");
    // A track that plays once also removes the record of the one before, so a load does not bring
    // back track 3.
    EXPECT_EQ(Save.bgm, -1);
    EXPECT_EQ(Save.bgmVolume, 0);
    EXPECT_EQ(Config.bgmHeard[4], 1);
    Run("push 3\npush 10\npush 70\npush 0\npush 0\ncmd 89 5\nclear\npush 20\npush 40\ncmd 91 2");
    EXPECT_EQ(Save.bgm, 3);
    // 91 replaces the volume 70 from 89 with its own 40 and leaves the track as it is.
    EXPECT_EQ(Save.bgmVolume, 40);
    Run("cmd 92");
    EXPECT_EQ(Save.bgm, -1);
    // A fade-out with its wait ends when no music object is left.
    Run("push 10\npush 1\ncmd 90 2\ncmd 4");
    // The wait is entered although nothing is playing. It has no frame limit, shown by the -1
    // below, and ends by looking for a music object.
    EXPECT_EQ(ScriptWaitState, WAIT_MUSIC);
    EXPECT_EQ(AdvGame->waitFrames, -1);
    AdvGame->UpdateScript();
    EXPECT_EQ(ScriptWaitState, WAIT_STOPPED);
}

TEST_F(Commands, QuitPostsTheQuitMessageAndStops) {
    Run("cmd 2\ncmd 4");
    EXPECT_EQ(ScriptWaitState, WAIT_STOPPED);
    HostMsg msg;
    ASSERT_TRUE(Host_PeekMessage(&msg));
    // 0 is the answer for the quit message, as with the Win32 GetMessage, and it ends a message
    // loop.
    EXPECT_EQ(Host_GetMessage(&msg), 0);
}

TEST_F(Commands, BattleCommandsRunTheBattleFunctions) {
    Run("cmd 94\ncmd 95\ncmd 191\ncmd 4");
    EXPECT_EQ(ScriptWaitState, WAIT_STOPPED);
    EXPECT_TRUE(TraceHas("battle start"));
    EXPECT_TRUE(TraceHas("battle release"));
    // This line would appear if the commands still went to the general message for battle commands
    // that do nothing.
    EXPECT_FALSE(TraceHas("debug not built yet: battle command 94"));
    EXPECT_FALSE(TraceHas("debug not built yet: battle command 191"));
}

// ---------------------------------------------------------------------------
// The replay after a load.

class Replay : public AdvFixture {};

// The numbers at the side are the command count. Jumps and labels do not count, and 4a and 4b
// share a number because one run passes just one of them, so either way ends at 6.
const char* const kBranchingScript =
    "labels 2\n"
    ":1\n"
    "cmd 10\n"                    // 1 save bar on
    "push 0\npush 1\ncmd 74 2\n"  // 2 GameVars[0] = 1
    "clear\npush 0\ncmd 75 1\n"   // 3 GameVars[0]
    "jz other\n"
    "push 2\npush 111\ncmd 74 2\n"  // 4a
    "jmp done\n"
    ":other\n"
    "push 2\npush 222\ncmd 74 2\n"  // 4b
    ":done\n"
    "clear\npush 3\npush 7\ncmd 74 2\n"  // 5
    "cmd 4\n";

// During a replay commands are skipped up to the saved count, but the getters must still answer,
// since a branch such as the jz here depends on them. Without that the script could end up on a
// path the saved game never took.
TEST_F(Replay, CommandsUpToTheSavedCountPassAndTheGettersAnswer) {
    // As if a save taken after command 3 were loaded: the saved variables
    // are back, the script restarts at its label with the count.
    Save.GameVars[0] = 1;
    PutScript("Test.bin", kBranchingScript);
    AdvGame->LoadScript("Test.bin", 1);
    Save.commandCount = 3;
    CommandCounter = 0;
    Adv_SetWaitState(WAIT_RUNNING);
    Mark();
    AdvGame->UpdateScript();
    // The first three are traced as replayed, with their arguments. Command 4 in the count is the
    // first to run for real, and it is 4a because the getter answered 1.
    EXPECT_EQ(Trace({"cmd", "replay"}),
              (std::vector<std::string>{"replay 10", "replay 74 0 1", "replay 75 0", "cmd 74 2 111",
                                        "cmd 74 3 7", "cmd 4"}));
    EXPECT_EQ(SaveBarEnabled, 0);  // replayed: no effect
    EXPECT_EQ(Save.GameVars[2], 111);
    EXPECT_EQ(Save.GameVars[3], 7);
    // Counting went on from 3 with the three commands that ran.
    EXPECT_EQ(Save.commandCount, 6);

    // The other saved value takes the other branch the same way.
    Save.GameVars[0] = 0;
    Save.GameVars[2] = 0;
    AdvGame->LoadScript("Test.bin", 1);
    Save.commandCount = 3;
    Adv_SetWaitState(WAIT_RUNNING);
    AdvGame->UpdateScript();
    EXPECT_EQ(Save.GameVars[2], 222);
}

// The same for the getters that read the settings. The sum 9 + 3 = 12 reaches the third command,
// which is the first to run for real after a count of 2.
TEST_F(Replay, GettersOfTheSettingsAnswerToo) {
    Config.SystemVars[4] = 9;
    Config.difficulty = 3;
    PutScript("Test.bin", ":0\npush 4\ncmd 77 1\ncmd 79\nadd\ncmd 4 1");
    AdvGame->LoadScript("Test.bin", 0);
    Save.commandCount = 2;
    Adv_SetWaitState(WAIT_RUNNING);
    Mark();
    AdvGame->UpdateScript();
    EXPECT_EQ(Trace({"cmd", "replay"}),
              (std::vector<std::string>{"replay 77 4", "replay 79", "cmd 4 12"}));
}

// ---------------------------------------------------------------------------
// Read marks.

class ReadMarks : public AdvFixture {};

// A script finds its row of marks through its file name in ScriptInfo, here row 3. Each label has
// a mark of its own, and leaving a label by a jump must store its count as well as reaching the
// end.
TEST_F(ReadMarks, TheHighestCountOfEachLabelIsKept) {
    std::strcpy(ScriptInfo[3].file, "Story.bin");
    PutScript("Story.bin", "labels 3\n:2\ncmd 4\ncmd 4\ncmd 4\npush 1\ncmd 81 1\n:1\ncmd 4\ncmd 4");
    // Found in any letter case.
    AdvGame->LoadScript("STORY.BIN", 2);
    EXPECT_EQ(Save.scriptIndex, 3);
    Adv_SetWaitState(WAIT_RUNNING);
    AdvGame->UpdateScript();
    // Label 2 had four commands (the jump is one); label 1 two.
    EXPECT_EQ(Config.ReadMarks[3][2], 4);
    EXPECT_EQ(Config.ReadMarks[3][1], 2);
    // Read again, a shorter way: the mark stays.
    Config.ReadMarks[3][1] = 5;
    AdvGame->LoadScript("Story.bin", 1);
    Adv_SetWaitState(WAIT_RUNNING);
    AdvGame->UpdateScript();
    // This run counted 2, which is less than 5. A lower count must not turn text that was read
    // before into unread text.
    EXPECT_EQ(Config.ReadMarks[3][1], 5);
}

// The comparison is strict: with a mark of 2, a count of 1 is read and a count of 2 is not.
TEST_F(ReadMarks, IsTextReadFollowsTheMarks) {
    std::strcpy(ScriptInfo[0].file, "Story.bin");
    PutScript("Story.bin", "labels 1\n:0\ncmd 4\ncmd 4\ncmd 4");
    AdvGame->LoadScript("Story.bin", 0);
    Config.ReadMarks[0][0] = 2;
    Save.commandCount = 1;
    EXPECT_TRUE(Adv_IsTextRead());
    Save.commandCount = 2;
    EXPECT_FALSE(Adv_IsTextRead());
}

// Two separate reasons for keeping no mark: the script has no entry in ScriptInfo, or the label
// lies above 31. The second half removes the first reason, so that the label alone is tested.
TEST_F(ReadMarks, ScriptWithoutRecordOrLabelOutOfRangeLeavesNone) {
    std::strcpy(ScriptInfo[0].file, "Other.bin");
    PutScript("Test.bin", "labels 41\n:0\ncmd 4\npush 40\ncmd 81 1\n:40\ncmd 4");
    AdvGame->LoadScript("Test.bin", 0);
    // -1 means no entry. The two labels that run now, 0 and 40, must not write into the marks with
    // that index.
    EXPECT_EQ(Save.scriptIndex, -1);
    Adv_SetWaitState(WAIT_RUNNING);
    AdvGame->UpdateScript();
    EXPECT_TRUE(Adv_IsTextRead());  // no record: counted as read
    for (auto& script : Config.ReadMarks)
        for (int32_t mark : script)
            EXPECT_EQ(mark, 0);

    std::strcpy(ScriptInfo[0].file, "Test.bin");
    Mark();
    // The file name now has an entry, so the index is valid and just the label is too high. That
    // case is named in the trace, unlike the missing entry.
    RunAt("labels 41\n:40\ncmd 4\ncmd 4", 40);
    EXPECT_EQ(Save.scriptIndex, 0);
    EXPECT_TRUE(TraceHas("debug read marks are kept for labels 0 to 31: label 40 keeps none"));
    for (auto& script : Config.ReadMarks)
        for (int32_t mark : script)
            EXPECT_EQ(mark, 0);
}

// ---------------------------------------------------------------------------
// Indexes from a script are checked: out of range nothing happens but a
// debug line.

struct OutOfRangeCase {
    // Ends with the command under test, so that its result is on top of the stack when the test
    // adds a further command.
    const char* source;
    // Without the leading "debug ", which the test puts in front. The wording is compared, so a
    // changed message has to be changed here too.
    const char* debug;
};

// Some rows take the number right after one that works elsewhere in these tests: stand slot 3,
// game variable 200, system variable 51, scene 42. Others use -1 for the lower end. Commands 23
// and 87 have no row with -1, because there it has a meaning of its own.
const OutOfRangeCase kOutOfRange[] = {
    {"push 10\npush \"x\"\ncmd 13 2", "command 13: choice 10 is out of range; nothing done"},
    {"push -1\npush \"x\"\ncmd 13 2", "command 13: choice -1 is out of range; nothing done"},
    {"push 160\npush 0\ncmd 22 2", "command 22: picture slot 160 is out of range; nothing done"},
    {"push 0\npush 15\ncmd 22 2", "command 22: picture kind 15 is out of range; nothing done"},
    {"push 0\npush -1\ncmd 22 2", "command 22: picture kind -1 is out of range; nothing done"},
    {"push 160\ncmd 23 1", "command 23: picture slot 160 is out of range; nothing done"},
    {"push 200\npush 1\npush 1\ncmd 24 3",
     "command 24: picture slot 200 is out of range; nothing done"},
    {"push 716\npush 0\npush 0\npush 0\npush 0\ncmd 25 5",
     "command 25: visual 716 is out of range; nothing done"},
    {"push 1\npush 3\npush 1\npush 0\ncmd 66 4",
     "command 66: stand slot 3 is out of range; nothing done"},
    {"push -1\npush 1\npush 0\ncmd 67 3",
     "command 67: stand slot -1 is out of range; nothing done"},
    {"push 200\npush 9\ncmd 74 2", "command 74: game variable 200 is out of range; nothing done"},
    {"push -1\npush 9\ncmd 74 2", "command 74: game variable -1 is out of range; nothing done"},
    {"push 200\ncmd 75 1", "command 75: game variable 200 is out of range; nothing done"},
    {"push 51\npush 9\ncmd 76 2", "command 76: system variable 51 is out of range; nothing done"},
    {"push 51\ncmd 77 1", "command 77: system variable 51 is out of range; nothing done"},
    {"push 42\ncmd 78 1", "command 78: scene 42 is out of range; nothing done"},
    {"push 16\npush \"s\"\npush 1\ncmd 83 3",
     "command 83: sound slot 16 is out of range; nothing done"},
    {"push -1\npush \"s\"\npush 0\npush 1\npush 0\ncmd 84 5",
     "command 84: sound slot -1 is out of range; nothing done"},
    {"push 16\npush 1\npush 0\ncmd 85 3",
     "command 85: sound slot 16 is out of range; nothing done"},
    {"push 16\npush 1\npush 0\ncmd 86 3",
     "command 86: sound slot 16 is out of range; nothing done"},
    {"push 16\ncmd 87 1", "command 87: sound slot 16 is out of range; nothing done"},
    {"push 41\npush 100\npush 0\ncmd 88 3", "command 88: track 41 is out of range; nothing done"},
    {"push -1\npush 1\npush 100\npush 0\npush 0\ncmd 89 5",
     "command 89: track -1 is out of range; nothing done"},
};

// Compares the whole save and settings before and after instead of single fields, so a stray write
// to a neighbouring field is found as well.
TEST_F(Commands, IndexesOutOfRangeDoNothingButADebugLine) {
    for (const OutOfRangeCase& c : kOutOfRange) {
        SCOPED_TRACE(c.source);
        const SaveState before = Save;
        const ConfigBlock configBefore = Config;
        Log() = FakeLog{};
        Mark();
        // The added command takes one argument, the value the checked command left behind, which
        // makes that result visible in the trace.
        Run(std::string(c.source) + "\ncmd 4 1");
        EXPECT_TRUE(TraceHas(std::string("debug ") + c.debug));
        EXPECT_TRUE(Log().created.empty());
        // Nothing changed but the script's own bookkeeping; the command
        // returned 0.
        SaveState after = Save;
        // These fields change whenever a script runs, so they are put back before the comparison.
        // A new field that running a script changes would have to be added here.
        after.commandCount = before.commandCount;
        after.scriptLabel = before.scriptLabel;
        after.scriptIndex = before.scriptIndex;
        std::memcpy(after.scriptName, before.scriptName, sizeof after.scriptName);
        // A comparison byte by byte, so a field added to the save is covered without a change to
        // this test.
        EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0);
        EXPECT_EQ(std::memcmp(&Config, &configBefore, sizeof Config), 0);
        // A refused getter still has to leave a value, and it is 0, so the script can go on with
        // it.
        EXPECT_TRUE(TraceHas("cmd 4 0"));
        for (ScreenObject* slot : PictureSlots)
            EXPECT_EQ(slot, nullptr);
    }
}

TEST_F(Commands, CopiesStopAtACharacterBoundary) {
    // 31 two-byte characters and one more: 64 bytes that do not fit in 63.
    std::string long64;
    for (int i = 0; i < 32; ++i)
        long64 += U8(u8"あ");
    // 65 bytes in all. The single byte in front makes the characters start at odd places, so 1 +
    // 31 * 2 = 63 fills the field exactly and the 32nd character is dropped whole.
    std::string odd = "x" + long64;  // a character would straddle byte 63
    Run("push 0\npush \"" + odd + "\"\ncmd 13 2\nclear\npush 1\npush \"short\"\ncmd 13 2");
    EXPECT_EQ(std::strlen(Save.choiceText[0]), 63u);
    EXPECT_EQ(Save.choiceText[0][0], 'x');
    // The 63 bytes are "x" and 31 whole characters.
    EXPECT_EQ((uint8_t)Save.choiceText[0][1], 0x82);
    // The last character kept starts at byte 61 and ends at 62. Finding a first byte here shows
    // that the characters were not shifted or cut on the way.
    EXPECT_EQ((uint8_t)Save.choiceText[0][61], 0x82);
    EXPECT_EQ(Save.choiceText[0][63], '\0');
    // The long text in the place before it must not run over into this one.
    EXPECT_STREQ(Save.choiceText[1], "short");

    // Sound names keep 31 bytes: 15 characters when one would straddle.
    Run("push 0\npush \"" + long64 + "\"\npush 50\ncmd 83 3");
    // Without the extra byte in front the characters start at even places. The 16th would need
    // bytes 30 and 31, but 31 is kept for the end of the string, so the copy stops at 30.
    EXPECT_EQ(std::strlen(Save.soundName[0]), 30u);
    EXPECT_EQ(Save.soundName[0][31], '\0');
}

}  // namespace
}  // namespace adv_test
