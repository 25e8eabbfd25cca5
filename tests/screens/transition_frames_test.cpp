// Single frames of the transitions against a model of the expected pixels:
// a transition is launched over known pictures, its counter set, the screen
// composed, and every pixel compared with what the blend rules give.
#include "screens/transition.h"

#include <climits>

#include "tests/screens/screens_fixture.h"

namespace {

using namespace screens_test;

// The pictures of a case: the scene before (a) and after (b) the change,
// and the box picture.
struct Scenes {
    Picture a = Pattern(kW, kH, 11);
    Picture b = Pattern(kW, kH, 12);
    Picture box = Pattern(BoxFade::kCell, BoxFade::kCell, 13);
};
using Model = uint16_t (*)(const Scenes&, int x, int y);

struct FrameCase {
    const char* name;
    int32_t id;
    ObjectParams params;
    int32_t counter;
    int32_t finished;  // the flag after the draw
    Model model;
    bool twoPictures = false;  // the scene changes to b in the launch frame
    bool boxPicture = true;    // "BoxFade.bmp" in the archive
    ShakeOffset shake = {0, 0};
};

ObjectParams Fade(int32_t kind, int32_t time, int32_t zoom = 100, int32_t x = 320, int32_t y = 240,
                  int32_t level = 0) {
    return Words({{2, x}, {3, y}, {8, kind}, {9, time}, {10, zoom}, {11, level}, {12, 1}});
}
ObjectParams Slide(int32_t kind, int32_t time, int32_t dir) {
    return Words({{8, kind}, {9, time}, {10, dir}, {11, 1}});
}
ObjectParams Push(int32_t time, int32_t dir) {
    return Words({{8, time}, {9, dir}, {10, 1}});
}
ObjectParams Zoom(int32_t time, int32_t zoom, int32_t x = 320, int32_t y = 240) {
    return Words({{2, x}, {3, y}, {8, time}, {9, zoom}, {10, 1}});
}
ObjectParams Filter(int32_t rule, int32_t kind, int32_t time) {
    return Words({{1, rule}, {8, kind}, {9, time}, {10, 1}});
}
ObjectParams FilterCross(int32_t rule, int32_t time) {
    return Words({{1, rule}, {8, time}, {9, 1}});
}
ObjectParams Box(int32_t kind, int32_t time) {
    return Words({{8, kind}, {9, time}, {10, 1}});
}

// Times that give these durations (time x 3 / 5).
constexpr int32_t kD4 = 7, kD10 = 17, kD30 = 50, kD60 = 100, kD896 = 1494;

// The scene a drawn through the window (left, top, width, height) stretched
// to the screen.
uint16_t Window(const Picture& p, int32_t left, int32_t top, int32_t w, int32_t h, int x, int y) {
    return p.At(left + StretchIndex(x, w, kW), top + StretchIndex(y, h, kH));
}
// The top-left corner (clipped to the picture) of the mosaic block of side
// size that holds a coordinate: the grid starts half a block before the
// picture.
int32_t BlockCorner(int32_t v, int32_t size = 32) {
    const int32_t half = size / 2;
    return v < half ? 0 : half + (v - half) / size * size;
}

const FrameCase kFrames[] = {
    // Kind 0 with zoom 200 at the centre: the first drawn frame (p = 8)
    // shows the central window nearly black, p = 128 half way out at half
    // brightness, the last the whole scene.
    {"fade in zoom 200 first frame", SCREEN_FADE_TRANSITION, Fade(0, kD60, 200), 2, 0,
     [](const Scenes& s, int x, int y) {
         return Darken(Window(s.a, 155, 116, 330, 248, x, y), 1);
     }},
    {"fade in zoom 200 half way", SCREEN_FADE_TRANSITION, Fade(0, kD60, 200), 30, 0,
     [](const Scenes& s, int x, int y) { return Darken(Window(s.a, 80, 60, 480, 360, x, y), 16); }},
    // (A scaled draw of the same size repeats the first row and column.)
    {"fade in zoom 200 last frame", SCREEN_FADE_TRANSITION, Fade(0, kD60, 200), 60, 1,
     [](const Scenes& s, int x, int y) { return Window(s.a, 0, 0, kW, kH, x, y); }},
    // Kind 2 at (0, 0): the window is shifted to stay inside the picture.
    {"fade out zoom 200 at the corner half way", SCREEN_FADE_TRANSITION, Fade(2, kD60, 200, 0, 0),
     30, 0,
     [](const Scenes& s, int x, int y) { return Darken(Window(s.a, 0, 0, 480, 360, x, y), 16); }},
    {"fade out zoom 200 at the corner at the end", SCREEN_FADE_TRANSITION, Fade(2, kD60, 200, 0, 0),
     60, 1, [](const Scenes&, int, int) { return uint16_t(0); }},
    // A zoom of magnitude below 100 is none.
    {"fade in zoom 50", SCREEN_FADE_TRANSITION, Fade(0, kD60, 50), 30, 0,
     [](const Scenes& s, int x, int y) { return Darken(s.a.At(x, y), 16); }},
    {"fade in zoom 0", SCREEN_FADE_TRANSITION, Fade(0, kD60, 0), 30, 0,
     [](const Scenes& s, int x, int y) { return Darken(s.a.At(x, y), 16); }},
    {"fade from white half way", SCREEN_FADE_TRANSITION, Fade(1, kD60), 30, 0,
     [](const Scenes& s, int x, int y) { return Lighten(s.a.At(x, y), 47); }},
    {"fade to white at a quarter", SCREEN_FADE_TRANSITION, Fade(3, kD60), 15, 0,
     [](const Scenes& s, int x, int y) { return Lighten(s.a.At(x, y), 39); }},
    // Kind 4 at p = 128: blocks of (259 - 128) / 4 = 32 at half brightness.
    {"mosaic from black half way", SCREEN_FADE_TRANSITION, Fade(4, kD60), 30, 0,
     [](const Scenes& s, int x, int y) {
         return Scale(s.a.At(BlockCorner(x), BlockCorner(y)), 16);
     }},
    {"mosaic from black at the end", SCREEN_FADE_TRANSITION, Fade(4, kD60), 60, 1,
     [](const Scenes& s, int x, int y) { return s.a.At(x, y); }},
    // The other mosaic kinds at a quarter (p = 64): kind 5 goes to black with
    // level 192 (blocks of 16, 24 / 32 of the brightness), kind 6 comes from
    // white with level 192 (blocks of 48, 24 / 32 toward white), kind 7 goes
    // to white with level 64 (blocks of 16, 8 / 32 toward white).
    {"mosaic to black at a quarter", SCREEN_FADE_TRANSITION, Fade(5, kD60), 15, 0,
     [](const Scenes& s, int x, int y) {
         return Scale(s.a.At(BlockCorner(x, 16), BlockCorner(y, 16)), 24);
     }},
    {"mosaic from white at a quarter", SCREEN_FADE_TRANSITION, Fade(6, kD60), 15, 0,
     [](const Scenes& s, int x, int y) {
         return Whiten(s.a.At(BlockCorner(x, 48), BlockCorner(y, 48)), 24);
     }},
    {"mosaic to white at a quarter", SCREEN_FADE_TRANSITION, Fade(7, kD60), 15, 0,
     [](const Scenes& s, int x, int y) {
         return Whiten(s.a.At(BlockCorner(x, 16), BlockCorner(y, 16)), 8);
     }},
    // Kind 8 from 100 to 50 over 30 frames: at counter 15 the level is 75,
    // drawn with mode 5 at 192.
    {"brightness 100 to 50 at counter 15", SCREEN_FADE_TRANSITION, Fade(8, kD30, 100, 320, 240, 50),
     15, 0, [](const Scenes& s, int x, int y) { return Darken(s.a.At(x, y), 24); }},
    {"brightness 100 to 150 at counter 15", SCREEN_FADE_TRANSITION,
     Fade(8, kD30, 100, 320, 240, 150), 15, 0,
     [](const Scenes& s, int x, int y) { return Lighten(s.a.At(x, y), 31 + 8); }},
    // Slide kind 0, direction 0, d = 10, c = 5: 320 pixels right at half
    // brightness, black on the left.
    {"slide in to the right half way", SCREEN_SLIDE_TRANSITION, Slide(0, kD10, 0), 5, 0,
     [](const Scenes& s, int x, int y) {
         return x < 320 ? uint16_t(0) : Darken(s.a.At(x - 320, y), 16);
     }},
    {"slide direction 8 is direction 0", SCREEN_SLIDE_TRANSITION, Slide(0, kD10, 8), 5, 0,
     [](const Scenes& s, int x, int y) {
         return x < 320 ? uint16_t(0) : Darken(s.a.At(x - 320, y), 16);
     }},
    // Kind 3 upwards: the part uncovered below is black, not white.
    {"slide out upwards to white half way", SCREEN_SLIDE_TRANSITION, Slide(3, kD10, 6), 5, 0,
     [](const Scenes& s, int x, int y) {
         return y < 240 ? Lighten(s.a.At(x, y + 240), 47) : uint16_t(0);
     }},
    {"slide out to black at the end", SCREEN_SLIDE_TRANSITION, Slide(2, kD10, 1), 10, 1,
     [](const Scenes&, int, int) { return uint16_t(0); }},
    // Push direction 4, d = 4, c = 1: the old scene at x = -160, the new one
    // at x = 480.
    {"push left", SCREEN_PUSH_TRANSITION, Push(kD4, 4), 1, 0,
     [](const Scenes& s, int x, int y) {
         return x < 480 ? Darken(s.a.At(x + 160, y), 24) : Darken(s.b.At(x - 480, y), 8);
     },
     true},
    {"push direction -4 is 4", SCREEN_PUSH_TRANSITION, Push(kD4, -4), 1, 0,
     [](const Scenes& s, int x, int y) {
         return x < 480 ? Darken(s.a.At(x + 160, y), 24) : Darken(s.b.At(x - 480, y), 8);
     },
     true},
    // Diagonally the two pictures touch at a corner; the other two corners
    // stay black.
    {"push down right half way", SCREEN_PUSH_TRANSITION, Push(kD4, 1), 2, 0,
     [](const Scenes& s, int x, int y) {
         if (x >= 320 && y >= 240)
             return Darken(s.a.At(x - 320, y - 240), 16);
         if (x < 320 && y < 240)
             return Darken(s.b.At(x + 320, y + 240), 16);
         return uint16_t(0);
     },
     true},
    {"push at the end", SCREEN_PUSH_TRANSITION, Push(kD4, 1), 4, 1,
     [](const Scenes& s, int x, int y) { return s.b.At(x, y); }, true},
    {"cross-fade half way", SCREEN_ZOOM_FADE, Zoom(kD4, 100), 2, 0,
     [](const Scenes& s, int x, int y) { return Alpha(s.a.At(x, y), s.b.At(x, y), 16); }, true},
    {"cross-fade zoom -50 is a plain one", SCREEN_ZOOM_FADE, Zoom(kD4, -50), 2, 0,
     [](const Scenes& s, int x, int y) { return Alpha(s.a.At(x, y), s.b.At(x, y), 16); }, true},
    // Zoom 200: the old scene zooms in while the new one fades in over it.
    {"zoom cross-fade 200 half way", SCREEN_ZOOM_FADE, Zoom(kD60, 200), 30, 0,
     [](const Scenes& s, int x, int y) {
         return Alpha(Window(s.a, 80, 60, 480, 360, x, y), s.b.At(x, y), 16);
     },
     true},
    // Zoom -200: the first drawn frame shows the old scene with the centre
    // quarter of the new one enlarged twice faintly over it.
    {"zoom cross-fade -200 first frame", SCREEN_ZOOM_FADE, Zoom(kD60, -200), 2, 0,
     [](const Scenes& s, int x, int y) {
         return Alpha(s.a.At(x, y), Window(s.b, 155, 116, 330, 248, x, y), 1);
     },
     true},
    // The last frame is drawn without the shake offset.
    {"zoom cross-fade end without the shake",
     SCREEN_ZOOM_FADE,
     Zoom(kD4, 200),
     4,
     1,
     [](const Scenes& s, int x, int y) { return s.b.At(x, y); },
     true,
     true,
     {7, 5}},
    // Rule kind 0 at p = 128: m = 32 shown, m = 16 at half brightness, m = 0
    // black (Filter01.fil: rows of 32, 16 and 0).
    {"rule in half way", SCREEN_FILTER_TRANSITION, Filter(0, 0, kD4), 2, 0,
     [](const Scenes& s, int x, int y) {
         return y < 160 ? s.a.At(x, y) : y < 320 ? Scale(s.a.At(x, y), 16) : uint16_t(0);
     }},
    {"rule out at a quarter", SCREEN_FILTER_TRANSITION, Filter(0, 2, kD4), 1, 0,
     [](const Scenes& s, int x, int y) {
         // Level 192: v = m + 16.
         return y < 160 ? s.a.At(x, y) : y < 320 ? s.a.At(x, y) : Scale(s.a.At(x, y), 16);
     }},
    // A rule image that is missing is a mask of zeros.
    {"rule in, missing rule image, half way", SCREEN_FILTER_TRANSITION, Filter(6, 0, kD4), 2, 0,
     [](const Scenes&, int, int) { return uint16_t(0); }},
    {"rule in, missing rule image, three quarters", SCREEN_FILTER_TRANSITION, Filter(6, 0, kD4), 3,
     0, [](const Scenes& s, int x, int y) { return Scale(s.a.At(x, y), 16); }},
    // Rule 4 reads Filter05.fil: the left half already the new scene.
    {"rule cross-fade with rule 4", SCREEN_FILTER_CROSS_FADE, FilterCross(4, kD4), 2, 0,
     [](const Scenes& s, int x, int y) { return x < 320 ? s.b.At(x, y) : s.a.At(x, y); }, true},
    {"rule cross-fade at the end", SCREEN_FILTER_CROSS_FADE, FilterCross(4, kD4), 4, 1,
     [](const Scenes& s, int x, int y) { return s.b.At(x, y); }, true},
    // Box kind 2 at t = 100: columns 0 to 4 darkened by the pattern at levels
    // 2a = 200, 160, 120, 80, 40; column 5 (a = 0) untouched.
    {"box out at t = 100", SCREEN_BOX_FADE, Box(2, kD896), 100, 0,
     [](const Scenes& s, int x, int y) {
         const int32_t column = x / 20;
         if (column > 4)
             return s.a.At(x, y);
         const int32_t a = 100 - 20 * column;
         return Subtract(s.a.At(x, y), s.box.At(x % 20, y % 20), 2 * a / 8);
     }},
    // Box kind 0 at t = 0: every column black; at the end none touched.
    {"box in at t = 0", SCREEN_BOX_FADE, Box(0, kD896), 0, 0,
     [](const Scenes&, int, int) { return uint16_t(0); }},
    {"box in at the end", SCREEN_BOX_FADE, Box(0, kD896), 896, 1,
     [](const Scenes& s, int x, int y) { return s.a.At(x, y); }},
    {"box out at the end", SCREEN_BOX_FADE, Box(2, kD896), 896, 1,
     [](const Scenes&, int, int) { return uint16_t(0); }},
    // Without "BoxFade.bmp" only the black columns are drawn (t = 300:
    // columns 0 to 2 have a >= 256).
    {"box out without its picture", SCREEN_BOX_FADE, Box(2, kD896), 300, 0,
     [](const Scenes& s, int x, int y) { return x < 60 ? uint16_t(0) : s.a.At(x, y); }, false,
     false},
};

// Failures name the case.
void PrintTo(const FrameCase& c, std::ostream* os) {
    *os << c.name;
}

class TransitionFrames : public ScreensTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(TransitionFrames, MatchesTheModel) {
    const FrameCase& c = GetParam();
    const Scenes scenes;
    PutMask("Filter01.fil", [](int, int y) { return uint8_t(y < 160 ? 32 : y < 320 ? 16 : 0); });
    PutMask("Filter05.fil", [](int x, int) { return uint8_t(x < 320 ? 32 : 0); });
    if (c.boxPicture)
        PutBmp("BoxFade.bmp", scenes.box);

    ShowBackground(scenes.a);
    if (c.twoPictures) {
        // The script replaces the background in the launch frame.
        RemoveBackground();
        SetScreen(scenes.b);
        const ObjectParams copy = Words({{1, -1}});
        Adv_AddObject(Screen_New(SCREEN_BACKGROUND), &copy);
    }
    ScreenTransition* t = Launch(c.id, c.params, KEEP);
    ASSERT_NE(t, nullptr);
    ASSERT_GT(t->duration, 1);

    // Whatever a draw leaves uncovered keeps this.
    Picture stale{kW, kH, std::vector<uint16_t>(size_t(kW) * kH, Pixel(3, 7, 5))};
    SetScreen(stale);
    t->counter = c.counter;
    SceneShake = c.shake;
    ObjManager->DrawAll();
    SceneShake = {0, 0};
    EXPECT_EQ(t->state, c.finished);
    EXPECT_TRUE(MatchesModel(Screen(), [&](int x, int y) { return c.model(scenes, x, y); }));
}

INSTANTIATE_TEST_SUITE_P(EdgeCases, TransitionFrames, ::testing::ValuesIn(kFrames),
                         [](const ::testing::TestParamInfo<FrameCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// The zoom window: the whole picture at q = 0, the window of the zoom about
// its centre at q = 256, shifted inside the picture near an edge.
TEST(TransitionZoomWindow, KnownWindows) {
    const struct {
        int32_t zoom, cx, cy, q;
        Rect want;
    } cases[] = {
        {200, 320, 240, 0, {0, 0, 640, 480}},
        {200, 320, 240, 256, {160, 120, 480, 360}},
        {200, 320, 240, 248, {155, 116, 485, 364}},
        {200, 0, 0, 256, {0, 0, 320, 240}},
        {200, 0, 0, 128, {0, 0, 480, 360}},
        {200, 640, 480, 256, {320, 240, 640, 480}},
        {400, 600, 20, 256, {480, 0, 640, 120}},
        // Far off the picture: still inside it, the size kept.
        {200, -100000, 900000, 256, {0, 240, 320, 480}},
        {200, INT32_MIN, INT32_MAX, 256, {0, 240, 320, 480}},
        {200, INT32_MAX, INT32_MIN, 256, {320, 0, 640, 240}},
        // A zoom too large for a window of one pixel is held.
        {1000000, 320, 240, 256, {319, 239, 321, 241}},
    };
    for (const auto& c : cases) {
        const Rect r = Transition_ZoomWindow(c.zoom, c.cx, c.cy, c.q);
        EXPECT_EQ(r.left, c.want.left) << c.zoom << " " << c.cx << " " << c.cy << " " << c.q;
        EXPECT_EQ(r.top, c.want.top) << c.zoom << " " << c.cx << " " << c.cy << " " << c.q;
        EXPECT_EQ(r.right, c.want.right) << c.zoom << " " << c.cx << " " << c.cy << " " << c.q;
        EXPECT_EQ(r.bottom, c.want.bottom) << c.zoom << " " << c.cx << " " << c.cy << " " << c.q;
    }
}

TEST(TransitionRuleFile, NumberPlusOne) {
    const struct {
        int32_t rule;
        const char* name;
    } cases[] = {{0, "Filter01.fil"},   {4, "Filter05.fil"},  {98, "Filter99.fil"},
                 {99, "Filter100.fil"}, {-1, "Filter00.fil"}, {-3, "Filter-2.fil"}};
    for (const auto& c : cases) {
        char name[32];
        Transition_RuleFileName(name, sizeof name, c.rule);
        EXPECT_STREQ(name, c.name);
    }
}

// Kind 8 takes the scene brightness as its start and leaves its target
// there.
TEST_F(ScreensTest, BrightnessRampTakesTheSceneLevel) {
    ShowBackground(Pattern(kW, kH, 14));
    Save.bgLevel = 0;
    auto* t = static_cast<FadeTransition*>(
        Launch(SCREEN_FADE_TRANSITION, Fade(8, kD30, 100, 320, 240, 120), KEEP));
    EXPECT_EQ(t->fromLevel, 0);
    EXPECT_EQ(t->toLevel, 120);
    EXPECT_EQ(Save.bgLevel, 120);
}

}  // namespace
