// The transitions from launch to the script's resume, frame by frame in the
// shell's order: which counter each drawn frame shows, the frame that sets
// the finished flag, the update that ends the transition, the frame in which
// the waiting script goes on, and what the scene fill is left as.
#include <memory>

#include "screens/background.h"
#include "screens/transition.h"
#include "tests/screens/screens_fixture.h"

namespace {

using namespace screens_test;

// The words of each class (time in hundredths of a second).
ObjectParams Fade(int32_t kind, int32_t time, int32_t skip = 1, int32_t zoom = 100) {
    return Words({{2, 320}, {3, 240}, {8, kind}, {9, time}, {10, zoom}, {12, skip}});
}
ObjectParams Slide(int32_t kind, int32_t time, int32_t dir = 0, int32_t skip = 1) {
    return Words({{8, kind}, {9, time}, {10, dir}, {11, skip}});
}
ObjectParams Push(int32_t time, int32_t dir = 0, int32_t skip = 1) {
    return Words({{8, time}, {9, dir}, {10, skip}});
}
ObjectParams Zoom(int32_t time, int32_t zoom = 100, int32_t skip = 1) {
    return Words({{2, 320}, {3, 240}, {8, time}, {9, zoom}, {10, skip}});
}
ObjectParams Filter(int32_t kind, int32_t time, int32_t skip = 1) {
    return Words({{1, 0}, {8, kind}, {9, time}, {10, skip}});
}
ObjectParams FilterCross(int32_t time, int32_t skip = 1) {
    return Words({{1, 0}, {8, time}, {9, skip}});
}
ObjectParams Box(int32_t kind, int32_t time, int32_t skip = 1) {
    return Words({{8, kind}, {9, time}, {10, skip}});
}

struct Fill {
    int32_t on;
    int32_t white;  // the colour: 0 black, 1 white
    int32_t bgLevel;
};

struct TimelineCase {
    const char* name;
    int32_t id;
    ObjectParams params;
    Reveal reveal;
    bool background;     // a background picture behind the scene
    int32_t fillBefore;  // the scene fill at the launch (black)
    int32_t duration;    // the frames it is expected to take
    Fill end;            // the fill after the end
};

const int32_t kLaunchFrame = 3;

const TimelineCase kTimeline[] = {
    // Time 99 gives 59 frames; 10 gives 6.
    {"fade from black", SCREEN_FADE_TRANSITION, Fade(0, 99), REVEAL, true, 1, 59, {0, 0, 50}},
    {"fade from black, no background",
     SCREEN_FADE_TRANSITION,
     Fade(0, 10),
     REVEAL,
     false,
     0,
     6,
     {1, 0, 50}},
    {"fade from white zoomed",
     SCREEN_FADE_TRANSITION,
     Fade(1, 10, 1, 200),
     REVEAL,
     true,
     0,
     6,
     {0, 0, 50}},
    {"fade to black", SCREEN_FADE_TRANSITION, Fade(2, 10), KEEP, true, 0, 6, {1, 0, 50}},
    {"fade to white", SCREEN_FADE_TRANSITION, Fade(3, 10), KEEP, true, 0, 6, {1, 1, 50}},
    {"fade to white, no background",
     SCREEN_FADE_TRANSITION,
     Fade(3, 10),
     KEEP,
     false,
     0,
     6,
     {1, 1, 100}},
    {"mosaic from black", SCREEN_FADE_TRANSITION, Fade(4, 10), REVEAL, true, 1, 6, {0, 0, 50}},
    {"mosaic to black", SCREEN_FADE_TRANSITION, Fade(5, 10), KEEP, true, 0, 6, {1, 0, 50}},
    {"mosaic from white", SCREEN_FADE_TRANSITION, Fade(6, 10), REVEAL, true, 0, 6, {0, 0, 50}},
    {"mosaic to white", SCREEN_FADE_TRANSITION, Fade(7, 10), KEEP, true, 0, 6, {1, 1, 50}},
    {"slide from black", SCREEN_SLIDE_TRANSITION, Slide(0, 10, 3), REVEAL, true, 1, 6, {0, 0, 50}},
    {"slide from white, no background",
     SCREEN_SLIDE_TRANSITION,
     Slide(1, 10),
     REVEAL,
     false,
     0,
     6,
     {1, 0, 50}},
    {"slide to black", SCREEN_SLIDE_TRANSITION, Slide(2, 10, 6), KEEP, true, 0, 6, {1, 0, 50}},
    {"slide to white", SCREEN_SLIDE_TRANSITION, Slide(3, 10), KEEP, true, 0, 6, {1, 1, 50}},
    // The cross-fades switch a fill off themselves when there is a
    // background.
    {"push", SCREEN_PUSH_TRANSITION, Push(10, 4), ON_VIEW, true, 1, 6, {0, 0, 50}},
    {"push, no background", SCREEN_PUSH_TRANSITION, Push(10), ON_VIEW, false, 1, 6, {1, 0, 50}},
    {"zoom cross-fade", SCREEN_ZOOM_FADE, Zoom(10), ON_VIEW, true, 0, 6, {0, 0, 50}},
    {"zoom cross-fade -200", SCREEN_ZOOM_FADE, Zoom(10, -200), ON_VIEW, true, 1, 6, {0, 0, 50}},
    {"rule from black", SCREEN_FILTER_TRANSITION, Filter(0, 10), REVEAL, true, 1, 6, {0, 0, 50}},
    {"rule from white, no background",
     SCREEN_FILTER_TRANSITION,
     Filter(1, 10),
     REVEAL,
     false,
     0,
     6,
     {1, 0, 50}},
    {"rule to black", SCREEN_FILTER_TRANSITION, Filter(2, 10), KEEP, true, 0, 6, {1, 0, 50}},
    {"rule to white", SCREEN_FILTER_TRANSITION, Filter(3, 10), KEEP, true, 0, 6, {1, 1, 50}},
    {"rule cross-fade", SCREEN_FILTER_CROSS_FADE, FilterCross(10), ON_VIEW, true, 0, 6, {0, 0, 50}},
    // A box wipe in leaves the fill off even without a background.
    {"box in, no background", SCREEN_BOX_FADE, Box(0, 10), REVEAL, false, 1, 6, {0, 0, 50}},
    {"box out", SCREEN_BOX_FADE, Box(2, 10), KEEP, true, 0, 6, {1, 0, 50}},
    // Duration 2 behaves as one that runs at once.
    {"fade of 2 frames", SCREEN_FADE_TRANSITION, Fade(2, 4), KEEP, true, 0, 2, {1, 0, 50}},
};

// What happened in the frames of one run.
struct RunLog {
    int32_t finishedFrame = -1;                      // the compose that set the finished flag
    int32_t endedFrame = -1;                         // the first frame after which none is current
    int32_t resumedFrame = -1;                       // the script step that found no transition
    bool deletedWithEnd = false;                     // layer 8 empty after the ending frame
    std::vector<std::pair<int32_t, int32_t>> drawn;  // frame, counter as drawn
};

// Failures name the case.
void PrintTo(const TimelineCase& c, std::ostream* os) {
    *os << c.name;
}

class TransitionTimeline : public ScreensTest,
                           public ::testing::WithParamInterface<TimelineCase> {};

TEST_P(TransitionTimeline, LaunchToResume) {
    const TimelineCase& c = GetParam();
    const Picture scene = Pattern(kW, kH, 1);
    if (c.background)
        ShowBackground(scene);
    Save.screenFill = c.fillBefore;
    Save.fillColour = UiColours[0];
    Save.bgLevel = 50;
    PutMask("Filter01.fil", [](int x, int) { return uint8_t(x * 33 / kW); });

    Shell shell;
    RunLog run;
    ScreenTransition* t = nullptr;
    bool waiting = false;
    shell.script = [&](int32_t frame) {
        if (waiting && !CurrentTransition) {
            waiting = false;
            run.resumedFrame = frame;
        }
        if (frame == kLaunchFrame) {
            t = Launch(c.id, c.params, c.reveal);
            ASSERT_NE(t, nullptr);
            ASSERT_EQ(CurrentTransition, t);
            // Already in layer 8, put there by the Init's own flush.
            ASSERT_EQ(ObjManager->Layer(LAYER_TRANSITION).size(), 1u);
            EXPECT_EQ(ObjManager->Layer(LAYER_TRANSITION)[0], t);
            EXPECT_EQ(t->counter, 0);
            EXPECT_EQ(t->duration, c.duration);
            waiting = true;
        }
    };
    shell.afterCompose = [&](int32_t frame) {
        if (t && CurrentTransition == t) {
            run.drawn.push_back({frame, t->counter});
            if (t->Finished() && run.finishedFrame < 0)
                run.finishedFrame = frame;
        }
    };
    for (int32_t i = 0; i < kLaunchFrame + c.duration + 4; ++i) {
        const bool before = CurrentTransition != nullptr;
        shell.Frame();
        if (before && !CurrentTransition && run.endedFrame < 0) {
            run.endedFrame = shell.frame - 1;
            run.deletedWithEnd = ObjManager->LayerEmpty(LAYER_TRANSITION);
        }
    }

    const int32_t n = kLaunchFrame;
    const int32_t d = c.duration;
    // Frame N + k shows counter k + 1; the last drawn one is at full progress.
    ASSERT_EQ(run.drawn.size(), size_t(d - 1)) << c.name;
    for (int32_t k = 1; k <= d - 1; ++k) {
        EXPECT_EQ(run.drawn[k - 1].first, n + k) << c.name;
        EXPECT_EQ(run.drawn[k - 1].second, k + 1) << c.name << " frame N+" << k;
    }
    EXPECT_EQ(run.finishedFrame, n + d - 1) << c.name;
    EXPECT_EQ(run.endedFrame, n + d) << c.name;
    EXPECT_TRUE(run.deletedWithEnd) << c.name;
    EXPECT_EQ(run.resumedFrame, n + d + 1) << c.name;

    EXPECT_EQ(Save.screenFill, c.end.on) << c.name;
    if (c.end.on) {
        EXPECT_EQ(Save.fillColour, UiColours[c.end.white]) << c.name;
    }
    EXPECT_EQ(Save.bgLevel, c.end.bgLevel) << c.name;

    // Afterwards the scene is drawn live: the background, or the fill.
    Shell after;
    after.Compose();
    const uint16_t fill = Save.screenFill ? Save.fillColour : 0;
    EXPECT_TRUE(MatchesModel(Screen(), [&](int x, int y) {
        return c.background && !Save.screenFill ? scene.At(x, y) : fill;
    })) << c.name;
}

INSTANTIATE_TEST_SUITE_P(EveryClass, TransitionTimeline, ::testing::ValuesIn(kTimeline),
                         [](const ::testing::TestParamInfo<TimelineCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// ---------------------------------------------------------------------------
// Running at once

struct AtOnceCase {
    const char* name;
    int32_t time;
    int32_t skippable;
    int32_t skipFlag;
    int32_t option;
    bool atOnce;
};

const AtOnceCase kAtOnce[] = {
    {"time 1 gives 0 frames", 1, 0, 0, 0, true},
    {"time -1", -1, 0, 0, 0, true},
    {"a negative length", -50, 0, 0, 0, true},
    {"skipping, skippable", 100, 1, 1, 0, true},
    {"skip option, skippable", 100, 1, 0, 1, true},
    {"skipping, not skippable", 100, 0, 1, 0, false},
    {"skip option, not skippable", 100, 0, 0, 1, false},
    {"nothing", 100, 1, 0, 0, false},
};

class TransitionAtOnce : public ScreensTest {};

TEST_F(TransitionAtOnce, RunAtOnceRules) {
    const int32_t ids[] = {SCREEN_FADE_TRANSITION,   SCREEN_SLIDE_TRANSITION,
                           SCREEN_PUSH_TRANSITION,   SCREEN_ZOOM_FADE,
                           SCREEN_FILTER_TRANSITION, SCREEN_FILTER_CROSS_FADE,
                           SCREEN_BOX_FADE};
    ShowBackground(Pattern(kW, kH, 2));
    for (const AtOnceCase& c : kAtOnce) {
        for (int32_t id : ids) {
            SCOPED_TRACE(std::string(c.name) + " / " + Screen_ClassName(id));
            SkipFlag = c.skipFlag;
            Config.optSkipTransitions = c.option;
            // The time and skippable words of each class.
            ObjectParams p;
            switch (id) {
                case SCREEN_FADE_TRANSITION:
                    p = Fade(0, c.time, c.skippable);
                    break;
                case SCREEN_SLIDE_TRANSITION:
                    p = Slide(0, c.time, 0, c.skippable);
                    break;
                case SCREEN_PUSH_TRANSITION:
                    p = Push(c.time, 0, c.skippable);
                    break;
                case SCREEN_ZOOM_FADE:
                    p = Zoom(c.time, 100, c.skippable);
                    break;
                case SCREEN_FILTER_TRANSITION:
                    p = Filter(0, c.time, c.skippable);
                    break;
                case SCREEN_FILTER_CROSS_FADE:
                    p = FilterCross(c.time, c.skippable);
                    break;
                default:
                    p = Box(0, c.time, c.skippable);
                    break;
            }
            Shell shell;
            ScreenTransition* t = Launch(id, p, KEEP);
            ASSERT_NE(t, nullptr);
            if (c.atOnce) {
                EXPECT_EQ(t->duration, 1);
                EXPECT_EQ(t->counter, 1);
            } else {
                EXPECT_EQ(t->duration, c.time * 3 / 5);
                EXPECT_EQ(t->counter, 0);
            }
            // Launched in an update (frame N): the end look in N + 1, the
            // end in the update of N + 2.
            shell.Update();
            shell.Frame();
            EXPECT_EQ(t->Finished(), c.atOnce || (c.skipFlag && c.skippable));
            shell.Frame();
            EXPECT_EQ(CurrentTransition == nullptr, c.atOnce || (c.skipFlag && c.skippable));
            if (ScreenObject* left = CurrentTransition) {
                left->Kill();
                CurrentTransition = nullptr;
                ObjManager->DeleteDead();
            }
            SkipFlag = 0;
            Config.optSkipTransitions = 0;
        }
    }
}

// Message skipping turned on while a skippable transition runs: the next
// drawn frame shows the end look; in scene replay the launcher passes 0 and
// it plays in full.
TEST_F(TransitionAtOnce, SkippingCutsARunningTransitionShort) {
    ShowBackground(Pattern(kW, kH, 3));
    for (int32_t skippable : {1, 0}) {
        Shell shell;
        ScreenTransition* t = Launch(SCREEN_FADE_TRANSITION, Fade(0, 100, skippable), REVEAL);
        shell.Update();
        shell.Frame();
        shell.Frame();
        ASSERT_EQ(t->counter, 3);
        SkipFlag = 1;
        shell.Frame();
        EXPECT_EQ(t->Finished(), skippable == 1);
        EXPECT_EQ(t->counter, skippable ? t->duration : 4);
        SkipFlag = 0;
        if (ScreenObject* left = CurrentTransition) {
            left->Kill();
            CurrentTransition = nullptr;
        }
        shell.Frame();
        EXPECT_EQ(CurrentTransition, nullptr);
    }
}

// Frames the pacer runs without drawing only advance the counter: the
// finished flag waits for a drawn frame.
TEST_F(TransitionAtOnce, UndrawnFramesOnlyCount) {
    ShowBackground(Pattern(kW, kH, 4));
    Shell shell;
    ScreenTransition* t = Launch(SCREEN_FADE_TRANSITION, Fade(2, 10), KEEP);  // 6 frames
    shell.Update();
    for (int32_t i = 0; i < 10; ++i)
        shell.Frame(false);
    EXPECT_EQ(t->counter, 11);
    EXPECT_FALSE(t->Finished());
    EXPECT_EQ(CurrentTransition, t);
    shell.Frame();
    EXPECT_TRUE(t->Finished());
    EXPECT_EQ(t->counter, t->duration);
    shell.Frame(false);
    EXPECT_EQ(CurrentTransition, nullptr);
    EXPECT_EQ(Save.screenFill, 1);
}

// ---------------------------------------------------------------------------
// Ending

class TransitionEnd : public ScreensTest {};

// A fade to black at once followed by a fade from black: the first ends with
// the black fill, the second switches it off and shows what changed behind.
TEST_F(TransitionEnd, FadeOutThenInRevealsTheChangedScene) {
    const Picture first = Pattern(kW, kH, 5);
    const Picture second = Pattern(kW, kH, 6);
    ShowBackground(first);
    Shell shell;
    Launch(SCREEN_FADE_TRANSITION, Fade(2, 100), KEEP);
    shell.Update();
    shell.Frame();
    // The scene changes behind the fade, then the next fade starts.
    RemoveBackground();
    ShowBackground(second);
    ScreenTransition* in = Launch(SCREEN_FADE_TRANSITION, Fade(0, 10), REVEAL);
    EXPECT_EQ(Save.screenFill, 0);
    EXPECT_EQ(CurrentTransition, in);
    ASSERT_EQ(ObjManager->Layer(LAYER_TRANSITION).size(), 1u);
    EXPECT_EQ(ObjManager->Layer(LAYER_BACKGROUND).size(), 1u);
    // The snapshot is the new scene.
    EXPECT_TRUE(
        MatchesModel(ReadImage(in->snapshot), [&](int x, int y) { return second.At(x, y); }));
    for (int32_t i = 0; i < 10; ++i)
        shell.Frame();
    EXPECT_EQ(CurrentTransition, nullptr);
    EXPECT_EQ(Save.screenFill, 0);
    EXPECT_TRUE(MatchesModel(Screen(), [&](int x, int y) { return second.At(x, y); }));
}

// Kill clears the current pointer only when it names the transition, and
// applies the end rule once: a transition ended by a launch and then killed
// again (its Update, a second KillTransition) neither orphans the new one
// nor puts the fill back on.
TEST_F(TransitionEnd, KillClearsOnlyItsOwnPointerOnce) {
    ShowBackground(Pattern(kW, kH, 7));
    Launch(SCREEN_FADE_TRANSITION, Fade(2, 100), KEEP);
    ScreenTransition* next = Launch(SCREEN_FADE_TRANSITION, Fade(0, 100), REVEAL);
    // The old one is deleted by the new one's Init.
    ASSERT_EQ(ObjManager->Layer(LAYER_TRANSITION).size(), 1u);
    EXPECT_EQ(ObjManager->Layer(LAYER_TRANSITION)[0], next);

    // Two in one update pass (screens launching from their Update): the
    // first stays dead in layer 8 until the pass ends.
    struct Launcher : ScreenObject {
        std::function<void()> act;
        void Update() override {
            if (act) {
                act();
                act = nullptr;
            }
        }
    };
    ScreenTransition* a = nullptr;
    ScreenTransition* b = nullptr;
    auto* launcher = new Launcher;
    launcher->act = [&] {
        a = Launch(SCREEN_FADE_TRANSITION, Fade(2, 100), KEEP);
        b = Launch(SCREEN_FADE_TRANSITION, Fade(0, 100), REVEAL);
        EXPECT_TRUE(a->dead);
        EXPECT_EQ(Save.screenFill, 0);
        // Killed again: no second end rule, no pointer taken from b.
        a->Kill();
        a->Update();
        EXPECT_EQ(Save.screenFill, 0);
        EXPECT_EQ(CurrentTransition, b);
    };
    Adv_AddObject(launcher, nullptr);
    ObjManager->FlushPending();
    Shell shell;
    shell.Update();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(CurrentTransition, b);
    ASSERT_EQ(ObjManager->Layer(LAYER_TRANSITION).size(), 1u);
    EXPECT_EQ(ObjManager->Layer(LAYER_TRANSITION)[0], b);
    EXPECT_EQ(b->counter, 0);  // joined during the pass: updated from the next
    shell.Frame();
    EXPECT_EQ(b->counter, 1);
}

// The end rule of each kind when it is ended early by a launch or
// KillTransition.
TEST_F(TransitionEnd, EndedEarlyAppliesItsEndRule) {
    const struct {
        int32_t id;
        ObjectParams params;
        bool background;
        Fill end;
    } cases[] = {
        {SCREEN_FADE_TRANSITION, Fade(8, 100), false, {1, 0, 50}},
        {SCREEN_FADE_TRANSITION, Fade(8, 100), true, {0, 0, 50}},
        {SCREEN_FADE_TRANSITION, Fade(9, 100), false, {1, 0, 50}},  // no such kind
        {SCREEN_FADE_TRANSITION, Fade(7, 100), false, {1, 1, 100}},
        {SCREEN_SLIDE_TRANSITION, Slide(3, 100), true, {1, 1, 50}},
        {SCREEN_FILTER_TRANSITION, Filter(2, 100), true, {1, 0, 50}},
        {SCREEN_BOX_FADE, Box(0, 100), false, {0, 0, 50}},
        {SCREEN_PUSH_TRANSITION, Push(100), false, {0, 0, 50}},
        {SCREEN_FILTER_CROSS_FADE, FilterCross(100), false, {0, 0, 50}},
        {SCREEN_ZOOM_FADE, Zoom(100, 150), false, {0, 0, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Screen_ClassName(c.id));
        if (c.background && !CurrentBackground)
            ShowBackground(Pattern(kW, kH, 8));
        if (!c.background && CurrentBackground) {
            RemoveBackground();
            ObjManager->DeleteDead();
        }
        Save.screenFill = 0;
        Save.bgLevel = 50;
        Launch(c.id, c.params, KEEP);
        Save.bgLevel = 50;  // kind 8 took it as its target
        ScreenObject* t = CurrentTransition;
        t->Kill();
        EXPECT_EQ(CurrentTransition, nullptr);
        EXPECT_EQ(Save.screenFill, c.end.on);
        if (c.end.on) {
            EXPECT_EQ(Save.fillColour, UiColours[c.end.white]);
        }
        EXPECT_EQ(Save.bgLevel, c.end.bgLevel);
        ObjManager->DeleteDead();
    }
}

// The two-picture classes: the before-picture is the scene as drawn so far
// (a background killed in this frame still shows, a fill still covers it),
// the after-picture is the scene with this frame's objects and without the
// fill when a background exists.
TEST_F(TransitionEnd, CrossFadesSnapshotBeforeAndAfter) {
    const Picture oldScene = Pattern(kW, kH, 9);
    const Picture newScene = Pattern(kW, kH, 10);
    for (int32_t id : {SCREEN_PUSH_TRANSITION, SCREEN_ZOOM_FADE, SCREEN_FILTER_CROSS_FADE}) {
        SCOPED_TRACE(Screen_ClassName(id));
        for (int32_t fill : {0, 1}) {
            ShowBackground(oldScene);
            ObjManager->DeleteDead();
            Save.screenFill = fill;
            Save.fillColour = UiColours[1];
            // The script replaces the background, then launches.
            RemoveBackground();
            SetScreen(newScene);
            const ObjectParams copy = Words({{1, -1}});
            Adv_AddObject(Screen_New(SCREEN_BACKGROUND), &copy);  // still pending
            ScreenImage->Clear();
            const ObjectParams p = id == SCREEN_PUSH_TRANSITION ? Push(100)
                                   : id == SCREEN_ZOOM_FADE     ? Zoom(100)
                                                                : FilterCross(100);
            ScreenTransition* t = Launch(id, p, ON_VIEW);
            ASSERT_NE(t, nullptr);
            EXPECT_TRUE(MatchesModel(ReadImage(t->snapshot), [&](int x, int y) {
                return fill ? UiColours[1] : oldScene.At(x, y);
            }));
            EXPECT_TRUE(
                MatchesModel(ReadImage(t->after), [&](int x, int y) { return newScene.At(x, y); }));
            EXPECT_EQ(Save.screenFill, 0);
            EXPECT_EQ(Save.fillColour, UiColours[0]);
            t->Kill();
            RemoveBackground();
            ObjManager->DeleteDead();
        }
    }
}

// Every class is made through the registry under its id.
TEST_F(TransitionEnd, RegisteredUnderTheirIds) {
    const struct {
        int32_t id;
        bool (*is)(ScreenObject*);
    } classes[] = {
        {SCREEN_BACKGROUND, [](ScreenObject* o) { return !!dynamic_cast<BackgroundImage*>(o); }},
        {SCREEN_FADE_TRANSITION,
         [](ScreenObject* o) { return !!dynamic_cast<FadeTransition*>(o); }},
        {SCREEN_SLIDE_TRANSITION,
         [](ScreenObject* o) { return !!dynamic_cast<SlideTransition*>(o); }},
        {SCREEN_PUSH_TRANSITION,
         [](ScreenObject* o) { return !!dynamic_cast<PushTransition*>(o); }},
        {SCREEN_ZOOM_FADE, [](ScreenObject* o) { return !!dynamic_cast<ZoomFade*>(o); }},
        {SCREEN_FILTER_TRANSITION,
         [](ScreenObject* o) { return !!dynamic_cast<FilterTransition*>(o); }},
        {SCREEN_FILTER_CROSS_FADE,
         [](ScreenObject* o) { return !!dynamic_cast<FilterCrossFade*>(o); }},
        {SCREEN_BOX_FADE, [](ScreenObject* o) { return !!dynamic_cast<BoxFade*>(o); }},
    };
    for (const auto& c : classes) {
        std::unique_ptr<ScreenObject> obj(Screen_New(c.id));
        ASSERT_NE(obj, nullptr) << Screen_ClassName(c.id);
        EXPECT_TRUE(c.is(obj.get())) << Screen_ClassName(c.id);
    }
}

}  // namespace
