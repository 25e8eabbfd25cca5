// The script's waits: which condition ends each wait value when the
// frame's script step tests it, and what ending some of them does.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "adv_fixture.h"

namespace adv_test {
namespace {

// Puts the adventure game into one script wait at a time, runs UpdateScript and checks what the
// wait state became. A table covers the waits that end on a plain condition, and separate tests
// cover the timed pause, the selections, a clicked movie, loading, the state setters and an
// endless script. Nearly all the inputs are globals or fields of AdvGame, so the tests that loop
// over cases have to undo what a case set before the next one starts. Tests that expect
// WAIT_RUNNING at the end of a wait delete the script first, because a script would go on and
// change the state again.
struct WaitCase {
    const char* name;
    uint32_t wait;
    // Sets only the fields its case depends on; the rest must still be in the cleared state left
    // by the previous pass of the loop.
    std::function<void(AdventureGame*)> setUp;
    // True expects WAIT_RUNNING after a single update, false expects the wait value unchanged.
    bool ends;
};

// Objects a case puts in place, added to the manager so that the fixture
// deletes them.
ScreenObject* Added(ScreenObject* obj) {
    // The result has the base type, so cases that fill a stand slot or CurrentBgm cast it back
    // down.
    return Adv_AddObject(obj, nullptr);
}

const WaitCase kWaits[] = {
    {"transition gone", WAIT_TRANSITION, [](AdventureGame*) {}, true},
    {"transition current", WAIT_TRANSITION,
     [](AdventureGame*) { CurrentTransition = Added(new FakeScreen(SCREEN_BOX_FADE)); }, false},
    {"stand slot empty", WAIT_STAND_SHOW, [](AdventureGame* g) { g->waitStand = 1; }, true},
    {"stand appearing", WAIT_STAND_SHOW,
     [](AdventureGame* g) {
         // waitStand is the index into StandSlots that the wait looks at, so it has to match the
         // slot filled below.
         g->waitStand = 1;
         StandSlots[1] = static_cast<StandPictureBase*>(Added(new FakeStand(1)));
     },
     false},
    {"stand shown", WAIT_STAND_SHOW,
     [](AdventureGame* g) {
         g->waitStand = 1;
         StandSlots[1] = static_cast<StandPictureBase*>(Added(new FakeStand(1)));
         // The only difference from the case before: a stand that merely occupies the slot holds
         // the show wait, and STAND_SHOWN ends it.
         StandSlots[1]->state = STAND_SHOWN;
     },
     true},
    {"stand gone", WAIT_STAND_HIDE, [](AdventureGame* g) { g->waitStand = 2; }, true},
    {"stand still there", WAIT_STAND_HIDE,
     [](AdventureGame* g) {
         // For hiding, an occupied slot is enough to hold the wait; the stand's state is left as
         // constructed.
         g->waitStand = 2;
         StandSlots[2] = static_cast<StandPictureBase*>(Added(new FakeStand(2)));
     },
     false},
    {"no window to open", WAIT_WINDOW_OPEN, [](AdventureGame*) {}, false},
    {"window opening", WAIT_WINDOW_OPEN,
     [](AdventureGame*) { MessageWindowObj = Added(new FakeScreen(0)); }, false},
    {"window open", WAIT_WINDOW_OPEN,
     [](AdventureGame*) {
         MessageWindowObj = Added(new FakeScreen(0));
         // An existing window is not enough to end the open wait: the case before has one too, but
         // without this state.
         MessageWindowObj->state = 1;
     },
     true},
    {"window closed", WAIT_WINDOW_CLOSE, [](AdventureGame*) {}, true},
    {"window still there", WAIT_WINDOW_CLOSE,
     [](AdventureGame*) { MessageWindowObj = Added(new FakeScreen(0)); }, false},
    {"a sound (ended by the sound object)", WAIT_SOUND, [](AdventureGame*) {}, false},
    {"music fade with no music left", WAIT_MUSIC, [](AdventureGame* g) { g->waitFrames = -1; },
     true},
    {"music fade with a player left", WAIT_MUSIC,
     [](AdventureGame* g) {
         // A waitFrames of -1 makes the music wait one for the fade, while 5000 in the cases below
         // is a position to reach.
         g->waitFrames = -1;
         ScreenObject* bgm = Added(new FakeBgm());
         // The player is marked by its layer in the object manager; unlike in the position cases,
         // CurrentBgm is not assigned.
         bgm->layer = LAYER_BGM;
         // Takes the player out of the pending additions before the wait is tested.
         ObjManager->FlushPending();
     },
     false},
    {"music position without a player", WAIT_MUSIC, [](AdventureGame* g) { g->waitFrames = 5000; },
     true},
    {"music before the position", WAIT_MUSIC,
     [](AdventureGame* g) {
         g->waitFrames = 5000;
         auto* bgm = new FakeBgm();
         // One short of 5000 still holds; the next case shows that reaching exactly 5000 ends the
         // wait.
         bgm->position = 4999;
         CurrentBgm = static_cast<BgmPlayerBase*>(Added(bgm));
     },
     false},
    {"music at the position", WAIT_MUSIC,
     [](AdventureGame* g) {
         g->waitFrames = 5000;
         auto* bgm = new FakeBgm();
         bgm->position = 5000;
         CurrentBgm = static_cast<BgmPlayerBase*>(Added(bgm));
     },
     true},
    {"music position on a track that plays nothing", WAIT_MUSIC,
     [](AdventureGame* g) {
         g->waitFrames = 5000;
         auto* bgm = new FakeBgm();
         // Without sound the position would never advance, so such a track must end the wait
         // instead of holding the script for good.
         bgm->sound = false;
         CurrentBgm = static_cast<BgmPlayerBase*>(Added(bgm));
     },
     true},
    {"no movie", WAIT_MOVIE, [](AdventureGame*) {}, true},
    {"movie playing", WAIT_MOVIE,
     [](AdventureGame*) { CurrentMovieScene = Added(new FakeScreen(SCREEN_MOVIE)); }, false},
    {"shake over", WAIT_SHAKE, [](AdventureGame* g) { g->shakePower = 0; }, true},
    {"shaking", WAIT_SHAKE, [](AdventureGame* g) { g->shakePower = 3; }, false},
    {"wave at its target", WAIT_WAVE, [](AdventureGame* g) { g->waveTick = g->waveFrames = 6; },
     true},
    {"wave moving", WAIT_WAVE,
     [](AdventureGame* g) {
         // Tick 2 of 6 is under way; the case before has 6 of 6 and ends.
         g->waveTick = 2;
         g->waveFrames = 6;
     },
     false},
    {"zoom at its target", WAIT_ZOOM, [](AdventureGame* g) { g->zoomTick = g->zoomFrames = 3; },
     true},
    {"zoom moving", WAIT_ZOOM, [](AdventureGame* g) { g->zoomFrames = 3; }, false},
    {"brightness at its target", WAIT_BRIGHTNESS, [](AdventureGame*) {}, true},
    {"brightness moving", WAIT_BRIGHTNESS, [](AdventureGame* g) { g->brightFrames = 9; }, false},
    {"background scroll at its target", WAIT_BG_SCROLL, [](AdventureGame*) {}, true},
    {"background scrolling", WAIT_BG_SCROLL, [](AdventureGame* g) { g->bgFrames = 4; }, false},
    {"map selection gone", WAIT_MAP_SELECT, [](AdventureGame*) {}, true},
    {"map selection up", WAIT_MAP_SELECT,
     [](AdventureGame*) { CurrentSelectMap = Added(new FakeScreen(SCREEN_SELECT_MAP)); }, false},
    {"choice gone", WAIT_CHOICE, [](AdventureGame*) {}, true},
    {"choice up", WAIT_CHOICE,
     [](AdventureGame*) { CurrentChoiceList = Added(new FakeScreen(SCREEN_CHOICE_LIST)); }, false},
    {"character selection gone", WAIT_CHAR_SELECT, [](AdventureGame*) {}, true},
    {"character selection up", WAIT_CHAR_SELECT,
     [](AdventureGame*) {
         CurrentSelectCharacter = Added(new FakeScreen(SCREEN_SELECT_CHARACTER));
     },
     false},
    {"no message line", WAIT_LINE_SHOWN, [](AdventureGame*) {}, true},
    {"chapter title over", WAIT_CHAPTER, [](AdventureGame*) {}, true},
    {"chapter title running", WAIT_CHAPTER,
     [](AdventureGame*) { CurrentChapterTitle = Added(new FakeScreen(SCREEN_CHAPTER_TITLE)); },
     false},
    {"game-over mark (never here)", WAIT_GAME_OVER, [](AdventureGame*) {}, false},
    {"slot list (the system menus end it)", WAIT_SLOT_LIST, [](AdventureGame*) {}, false},
    {"confirm box without a click", WAIT_CONFIRM_BOX, [](AdventureGame*) {}, false},
    {"confirm box with A", WAIT_CONFIRM_BOX, [](AdventureGame*) { GameInput.pressed = BTN_A; },
     true},
    {"the message (ended by the message display)", WAIT_MESSAGE, [](AdventureGame*) {}, false},
    {"stopped", WAIT_STOPPED, [](AdventureGame*) {}, false},
};

class Waits : public AdvFixture {};

TEST_F(Waits, EachEndsOnItsCondition) {
    delete AdvScript;  // no script runs after a wait ends
    // The global must not keep pointing at the deleted script when UpdateScript runs.
    AdvScript = nullptr;
    for (const WaitCase& c : kWaits) {
        SCOPED_TRACE(c.name);
        c.setUp(AdvGame);
        ScriptWaitState = c.wait;
        AdvGame->UpdateScript();
        // For example, WAIT_SHAKE with shakePower 3 must stay WAIT_SHAKE, and with 0 it must
        // become WAIT_RUNNING.
        EXPECT_EQ(ScriptWaitState, c.ends ? WAIT_RUNNING : c.wait);
        // Back to nothing for the next case.
        ObjManager->FlushPending();
        // Runs after the flush so that objects still pending are killed too, and before
        // DeleteDead, which removes what was killed.
        ObjManager->KillAll();
        ObjManager->DeleteDead();
        // Would otherwise still point at the player just deleted.
        CurrentBgm = nullptr;
        GameInput.pressed = 0;
        AdvGame->ResetGameState();
        AdvGame->waitStand = 0;
        AdvGame->waitFrames = 0;
    }
}

TEST_F(Waits, TimedPause) {
    delete AdvScript;
    AdvScript = nullptr;
    struct Pause {
        const char* name;
        int32_t frames, mode;
        std::function<void()> input;
        int endsAfter;  // updates until it ends, 0 never (within 5)
    };
    // With frames above 0 the pause counts down: 2 frames end on update 2. With 0 frames only
    // input or skipping can end it. Mode 0 accepts A, the wheel and a click, mode 1 ignores A but
    // yields to skipping, and mode 2 ignores skipping as well.
    const Pause pauses[] = {
        {"two frames", 2, 1, [] {}, 2},
        {"no frames waits for input", 0, 0, [] {}, 0},
        {"A ends mode 0", 0, 0, [] { GameInput.pressed = BTN_A; }, 1},
        {"A does not end mode 1", 0, 1, [] { GameInput.pressed = BTN_A; }, 0},
        {"the wheel toward the player ends mode 0", 5, 0, [] { AdvGame->wheelStep = -120; }, 1},
        {"the wheel away does not", 0, 0, [] { AdvGame->wheelStep = 120; }, 0},
        {"a left click inside the window ends mode 0", 0, 0,
         [] {
             AdvMouse.x = 10;
             AdvMouse.y = 10;
             AdvMouse.buttons = ADVMOUSE_LEFT_PRESSED;
         },
         1},
        {"a left click outside does not", 0, 0,
         [] {
             // y stays 0 from the reset after the previous case, so x alone puts the click
             // outside.
             AdvMouse.x = 700;
             AdvMouse.buttons = ADVMOUSE_LEFT_PRESSED;
         },
         0},
        {"skipping ends mode 1", 0, 1, [] { SkipFlag = 1; }, 1},
        {"skipping does not end mode 2", 0, 2, [] { SkipFlag = 1; }, 0},
    };
    for (const Pause& p : pauses) {
        SCOPED_TRACE(p.name);
        AdvGame->waitFrames = p.frames;
        AdvGame->waitMode = p.mode;
        // Set anew for each case, since a case that never ends leaves WAIT_PAUSE behind and one
        // that ends leaves WAIT_RUNNING.
        ScriptWaitState = WAIT_PAUSE;
        int ended = 0;
        for (int update = 1; update <= 5 && !ended; ++update) {
            // Applied again before every update, so a case expecting 0 shows that the input fails
            // on all five updates.
            p.input();
            AdvGame->UpdateScript();
            if (ScriptWaitState == WAIT_RUNNING)
                ended = update;
        }
        EXPECT_EQ(ended, p.endsAfter);
        GameInput.pressed = 0;
        AdvGame->wheelStep = 0;
        AdvMouse = {};
        SkipFlag = 0;
    }
}

TEST_F(Waits, SelectionsRestoreTheState) {
    delete AdvScript;
    AdvScript = nullptr;
    // After a map selection or a choice: the remembered state, or normal
    // play with the reset option; the choice texts are emptied.
    for (const int option : {0, 1}) {
        SCOPED_TRACE(option);
        Config.optResetAfterSelect = option;
        AdvGame->rememberedState = SYS_AUTO;
        // Filled beforehand so that the check below can tell emptying from a text that was never
        // set.
        std::strcpy(Save.choiceText[4], "yes");
        ScriptWaitState = WAIT_CHOICE;
        AdvGame->UpdateScript();
        EXPECT_EQ(SystemState, option ? SYS_NORMAL : SYS_AUTO);
        EXPECT_EQ(AdvGame->rememberedState, option ? SYS_NORMAL : SYS_AUTO);
        EXPECT_EQ(Save.choiceText[4][0], '\0');
        // Gives the second pass a known start; otherwise SYS_AUTO from the first would carry over.
        Adv_SetSystemState(SYS_NORMAL);
    }
    // The character selection always returns to the remembered state.
    Config.optResetAfterSelect = 1;
    // The reset option is still on here, so SYS_AUTO below shows that this selection ignores it.
    AdvGame->rememberedState = SYS_AUTO;
    ScriptWaitState = WAIT_CHAR_SELECT;
    AdvGame->UpdateScript();
    EXPECT_EQ(SystemState, SYS_AUTO);
}

TEST_F(Waits, AClickEndsAMovie) {
    auto* movie = static_cast<FakeScreen*>(Adv_AddObject(new FakeScreen(SCREEN_MOVIE), nullptr));
    CurrentMovieScene = movie;
    ScriptWaitState = WAIT_MOVIE;
    AdvGame->UpdateScript();
    // Without a click the movie stays alive, so its death below comes from the button.
    EXPECT_EQ(movie->dead, 0);
    AdvMouse.buttons = ADVMOUSE_RIGHT_PRESSED;
    AdvGame->UpdateScript();
    // The click only marks the movie dead; the object still exists, which is why it can be read
    // here.
    EXPECT_EQ(movie->dead, 1);
    EXPECT_EQ(CurrentMovieScene, nullptr);
    // The click's update clears CurrentMovieScene, and this further update finds it gone and ends
    // the wait.
    AdvGame->UpdateScript();
    EXPECT_EQ(ScriptWaitState, WAIT_STOPPED);  // ended; the empty script stops
}

TEST_F(Waits, LoadingHoldsTheScript) {
    PutScript("Test.bin", ":0\ncmd 4");
    AdvGame->LoadScript("Test.bin", 0);
    for (const uint32_t state : {SYS_LOADING, SYS_LOAD_RESTART}) {
        Adv_SetSystemState(state);
        // With no wait in force, only the system state can keep the command from running.
        ScriptWaitState = WAIT_RUNNING;
        Mark();
        AdvGame->UpdateScript();
        EXPECT_TRUE(Trace({"cmd"}).empty());
    }
    Adv_SetSystemState(SYS_NORMAL);
    AdvGame->UpdateScript();
    // No new Mark was made, so this also shows that the held command runs exactly once after
    // loading.
    EXPECT_EQ(Trace({"cmd"}), std::vector<std::string>{"cmd 4"});
}

TEST_F(Waits, StateSettersTraceEveryChangeOnly) {
    Mark();
    Adv_SetWaitState(WAIT_TRANSITION);
    Adv_SetWaitState(WAIT_TRANSITION);
    Adv_SetWaitState(WAIT_SLOT_LIST);
    Adv_SetSystemState(SYS_TITLE);
    Adv_SetSystemState(SYS_TITLE);
    // Each line gives the old value, then the new one: 0x2 to 0x40, then 0x40 to 0x8000000. The
    // repeated calls change nothing and leave no line.
    EXPECT_EQ(
        Trace({"wait", "sys"}),
        (std::vector<std::string>{"wait 0x2 0x40", "wait 0x40 0x8000000", "sys 0x1 0x100000"}));
}

TEST_F(Waits, AScriptThatNeverWaitsDoesNotHangTheFrame) {
    // An endless loop runs out of the frame's steps and goes on in the next
    // frame.
    Run("label loop\njmp loop");
    // Running out of steps is not a wait or a stop: the state stays WAIT_RUNNING, so the next
    // update carries on with the loop.
    EXPECT_EQ(ScriptWaitState, WAIT_RUNNING);
    AdvGame->UpdateScript();
    EXPECT_EQ(ScriptWaitState, WAIT_RUNNING);
}

}  // namespace
}  // namespace adv_test
