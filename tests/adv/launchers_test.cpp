// The transition launchers: what each does to the scene around the object
// it adds, the one-current-transition rule, and the brightness ramp's own
// steps.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "adv_fixture.h"

namespace adv_test {
namespace {

struct LaunchCase {
    const char* name;
    std::function<void(AdventureGame*)> launch;
    int32_t id;
    int32_t kind;       // word 8 of the classes with a kind, else -1
    bool reveals;       // the background's on-view flag
    bool clearsFill;    // the scene fill switched off
    bool finishStands;  // the standing pictures' fades ended first
};

const LaunchCase kLaunches[] = {
    {"FadeFromBlack", [](AdventureGame* g) { g->FadeFromBlack(10, 100, 320, 240, 1); },
     SCREEN_FADE_TRANSITION, 0, true, true, true},
    {"FadeFromWhite", [](AdventureGame* g) { g->FadeFromWhite(10, 100, 320, 240, 1); },
     SCREEN_FADE_TRANSITION, 1, true, true, true},
    {"FadeToBlack", [](AdventureGame* g) { g->FadeToBlack(10, 100, 320, 240, 1); },
     SCREEN_FADE_TRANSITION, 2, false, false, true},
    {"FadeToWhite", [](AdventureGame* g) { g->FadeToWhite(10, 100, 320, 240, 1); },
     SCREEN_FADE_TRANSITION, 3, false, false, true},
    {"MosaicFromBlack", [](AdventureGame* g) { g->MosaicFromBlack(10, 1); }, SCREEN_FADE_TRANSITION,
     4, true, true, true},
    {"MosaicToBlack", [](AdventureGame* g) { g->MosaicToBlack(10, 1); }, SCREEN_FADE_TRANSITION, 5,
     false, false, true},
    {"MosaicFromWhite", [](AdventureGame* g) { g->MosaicFromWhite(10, 1); }, SCREEN_FADE_TRANSITION,
     6, true, true, true},
    {"MosaicToWhite", [](AdventureGame* g) { g->MosaicToWhite(10, 1); }, SCREEN_FADE_TRANSITION, 7,
     false, false, true},
    {"SlideFromBlack", [](AdventureGame* g) { g->SlideFromBlack(10, 2, 1); },
     SCREEN_SLIDE_TRANSITION, 0, true, true, true},
    {"SlideFromWhite", [](AdventureGame* g) { g->SlideFromWhite(10, 2, 1); },
     SCREEN_SLIDE_TRANSITION, 1, true, true, true},
    {"SlideToBlack", [](AdventureGame* g) { g->SlideToBlack(10, 2, 1); }, SCREEN_SLIDE_TRANSITION,
     2, false, false, true},
    {"SlideToWhite", [](AdventureGame* g) { g->SlideToWhite(10, 2, 1); }, SCREEN_SLIDE_TRANSITION,
     3, false, false, true},
    {"PushScreen", [](AdventureGame* g) { g->PushScreen(10, 2, 1); }, SCREEN_PUSH_TRANSITION, -1,
     true, false, false},
    {"BoxFadeIn", [](AdventureGame* g) { g->BoxFadeIn(10, 1); }, SCREEN_BOX_FADE, 0, true, true,
     true},
    {"BoxFadeOut", [](AdventureGame* g) { g->BoxFadeOut(10, 1); }, SCREEN_BOX_FADE, 2, false, false,
     true},
    {"FilterFromBlack", [](AdventureGame* g) { g->FilterFromBlack(10, 0, 1); },
     SCREEN_FILTER_TRANSITION, 0, true, true, true},
    {"FilterFromWhite", [](AdventureGame* g) { g->FilterFromWhite(10, 0, 1); },
     SCREEN_FILTER_TRANSITION, 1, true, true, true},
    {"FilterToBlack", [](AdventureGame* g) { g->FilterToBlack(10, 0, 1); },
     SCREEN_FILTER_TRANSITION, 2, false, false, true},
    {"FilterToWhite", [](AdventureGame* g) { g->FilterToWhite(10, 0, 1); },
     SCREEN_FILTER_TRANSITION, 3, false, false, true},
    {"FilterCrossFade", [](AdventureGame* g) { g->FilterCrossFade(10, 0, 1); },
     SCREEN_FILTER_CROSS_FADE, -1, true, false, false},
    {"ZoomCrossFade", [](AdventureGame* g) { g->ZoomCrossFade(10, 100, 320, 240, 1); },
     SCREEN_ZOOM_FADE, -1, true, false, false},
};

class Launchers : public AdvFixture {};

TEST_F(Launchers, WhatEachDoesAroundItsTransition) {
    for (const LaunchCase& c : kLaunches) {
        SCOPED_TRACE(c.name);
        AdvGame->SetBackground(1, 0, 100, 100, 100);
        ASSERT_NE(CurrentBackground, nullptr);
        Save.screenFill = 1;
        auto* stand = new FakeStand(0);
        Adv_AddObject(stand, nullptr);
        StandSlots[0] = stand;
        Log() = FakeLog{};

        c.launch(AdvGame);
        ASSERT_EQ(Log().created.size(), 1u);
        EXPECT_EQ(Log().created[0].id, c.id);
        if (c.kind >= 0) {
            EXPECT_EQ(Log().created[0].words.w[8], c.kind);
        }
        EXPECT_EQ(CurrentTransition, ObjManager->Pending().back());
        EXPECT_EQ(CurrentBackground->revealed, c.reveals ? 1 : 0);
        EXPECT_EQ(Save.screenFill, c.clearsFill ? 0 : 1);
        const bool finished = !Log().calls.empty() && Log().calls[0] == "Stand 0 FinishTransition";
        EXPECT_EQ(finished, c.finishStands);

        ObjManager->FlushPending();
        ObjManager->KillAll();
        StandSlots[0] = nullptr;
    }
}

TEST_F(Launchers, ALaunchEndsTheRunningTransitionAtOnce) {
    AdvGame->FadeToBlack(100, 100, 320, 240, 1);
    ScreenObject* first = CurrentTransition;
    ASSERT_NE(first, nullptr);
    AdvGame->FadeFromBlack(100, 100, 320, 240, 1);
    EXPECT_EQ(first->dead, 1);
    EXPECT_NE(CurrentTransition, first);
    ASSERT_NE(CurrentTransition, nullptr);
    AdvGame->KillTransition();
    EXPECT_EQ(CurrentTransition, nullptr);
}

TEST_F(Launchers, TheNamePlateGoesWhenNoLineIsShown) {
    NameTextObj = Adv_AddObject(new FakeScreen(100), nullptr);
    NameWindowObj = Adv_AddObject(new FakeScreen(101), nullptr);
    MessageTextObj = Adv_AddObject(new FakeScreen(102), nullptr);
    AdvGame->FadeToBlack(10, 100, 320, 240, 1);
    EXPECT_TRUE(Log().calls.empty());  // a line is shown: the plate stays
    MessageTextObj->Kill();
    MessageTextObj = nullptr;
    AdvGame->FadeFromBlack(10, 100, 320, 240, 1);
    EXPECT_EQ(Log().calls, (std::vector<std::string>{"Close 100", "Close 101"}));
    EXPECT_EQ(NameTextObj, nullptr);
    EXPECT_EQ(NameWindowObj, nullptr);
}

TEST_F(Launchers, TheBrightnessRampDrawsThePlainSceneAndStartsFromBlackAfterAFade) {
    AdvGame->SetBackground(1, 0, 100, 100, 100);
    auto* stand = new FakeStand(2);
    Adv_AddObject(stand, nullptr);
    StandSlots[2] = stand;
    // After a fade to black the scene is filled black at level 100.
    Save.screenFill = 1;
    Save.fillColour = UiColours[0];
    Save.bgLevel = 100;
    Log() = FakeLog{};
    AdvGame->FadeBrightness(50, 160, 1);
    EXPECT_EQ(Save.screenFill, 0);
    EXPECT_EQ(Save.bgLevel, 0);  // the class takes its start level from here
    EXPECT_EQ(CurrentBackground->revealed, 1);
    ASSERT_EQ(Log().created.size(), 1u);
    const ObjectParams& w = Log().created[0].words;
    EXPECT_EQ(w.w[8], 8);
    EXPECT_EQ(w.w[9], 50);
    EXPECT_EQ(w.w[10], 100);
    EXPECT_EQ(w.w[11], 160);
    EXPECT_EQ(w.w[12], 1);
    // The plain pictures for the snapshot before the object, the new level
    // after it.
    EXPECT_EQ(Log().calls,
              (std::vector<std::string>{"Stand 2 FinishTransition", "Background DrawPlainNext",
                                        "Stand 2 DrawPlainNext", "Background SetBrightness 160",
                                        "Stand 2 SetBrightness 160"}));
    // The object joined its layer at once.
    EXPECT_TRUE(ObjManager->Pending().empty());
    EXPECT_FALSE(ObjManager->LayerEmpty(LAYER_TRANSITION));

    // A white fill is no start from black.
    AdvGame->KillTransition();
    Save.screenFill = 1;
    Save.fillColour = UiColours[1];
    Save.bgLevel = 100;
    AdvGame->FadeBrightness(50, 60, 0);
    EXPECT_EQ(Save.screenFill, 1);
    EXPECT_EQ(Save.bgLevel, 100);
}

// ---------------------------------------------------------------------------
// A transition from a script, frame by frame: the wait lasts while it is
// current and the script goes on in the update after it ended.

TEST_F(Launchers, TheScriptWaitsWhileTheTransitionIsCurrent) {
    PutScript("Test.bin", ":0\npush 5\npush 0\ncmd 29 2\ncmd 4");  // 3 frames
    AdvGame->LoadScript("Test.bin", 0);
    Adv_SetWaitState(WAIT_RUNNING);
    std::vector<uint32_t> waits;
    for (int frame = 0; frame < 6; ++frame) {
        AdvGame->Update();
        waits.push_back(ScriptWaitState);
    }
    // The fake counts 1, 2, 3 in the updates of the next frames and ends at
    // 3; the wait ends in the update after that.
    EXPECT_EQ(waits, (std::vector<uint32_t>{WAIT_TRANSITION, WAIT_TRANSITION, WAIT_TRANSITION,
                                            WAIT_TRANSITION, WAIT_STOPPED, WAIT_STOPPED}));
}

}  // namespace
}  // namespace adv_test
