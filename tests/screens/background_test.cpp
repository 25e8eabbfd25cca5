// The background picture: the fourteen effects, the overlay, the soft
// frame, a missing picture, the copy of the screen, the brightness and its
// kept copy, the scroll offset, and the current pointer.
#include "screens/background.h"

#include <cstdint>
#include <cstring>

#include "tests/screens/screens_fixture.h"

namespace {

using namespace screens_test;

constexpr int32_t kVisual = 5;

// Mode 19: each pixel's grey (the mean of its 8-bit channels) times the
// colour's components / 256, narrowed again; 0 from a non-zero pixel is 1.
uint16_t Tint(uint16_t p, int r, int g, int b) {
    const Rgb c = Split(p);
    const int grey = ((c.r << 3) + (c.g << 2) + (c.b << 3)) / 3;
    const uint16_t out = Join({grey * r / 256 >> 3, grey * g / 256 >> 2, grey * b / 256 >> 3});
    return out == 0 && p != 0 ? 1 : out;
}
// The soft frame: the colour over the pixel by m / 32.
uint16_t Frame(uint16_t p, uint16_t colour, int m) {
    return PerChannel(p, colour, [&](int d, int s, int) { return d * (32 - m) / 32 + s * m / 32; });
}
uint8_t FrameMask(int x, int y) {
    return uint8_t((x + 3 * y) % 33);
}

class Background : public ScreensTest {
protected:
    BackgroundImage* Make(int32_t visual, int32_t effect = 0, int32_t e1 = 0, int32_t e2 = 0,
                          int32_t e3 = 0) {
        const ObjectParams words = Words({{1, visual}, {8, effect}, {9, e1}, {10, e2}, {11, e3}});
        auto* bg =
            dynamic_cast<BackgroundImage*>(Adv_AddObject(Screen_New(SCREEN_BACKGROUND), &words));
        ObjManager->FlushPending();
        return bg;
    }
    void SetVisual(int32_t visual, const char* picture, const char* overlay = "", int32_t ox = 0,
                   int32_t oy = 0) {
        std::snprintf(VisualInfo[visual].picture, sizeof VisualInfo[visual].picture, "%s", picture);
        std::snprintf(VisualInfo[visual].overlay, sizeof VisualInfo[visual].overlay, "%s", overlay);
        VisualInfo[visual].overlayX = ox;
        VisualInfo[visual].overlayY = oy;
    }
};

struct EffectCase {
    const char* name;
    int32_t effect, e1, e2, e3;
    uint16_t (*model)(const Picture& p, int x, int y);
};

const EffectCase kEffects[] = {
    {"plain", 0, 0, 0, 0, [](const Picture& p, int x, int y) { return p.At(x, y); }},
    // Effect 1 with e1 = 50: mode 5 at level 128.
    {"darker 50", 1, 50, 0, 0,
     [](const Picture& p, int x, int y) { return Darken(p.At(x, y), 16); }},
    {"darker 0", 1, 0, 0, 0, [](const Picture&, int, int) { return uint16_t(0); }},
    {"darker 100", 1, 100, 0, 0, [](const Picture& p, int x, int y) { return p.At(x, y); }},
    {"lighter 50", 2, 50, 0, 0,
     [](const Picture& p, int x, int y) { return Lighten(p.At(x, y), 47); }},
    {"lighter 100", 2, 100, 0, 0, [](const Picture&, int, int) { return uint16_t(0xFFFF); }},
    {"sepia", 3, 0, 0, 0,
     [](const Picture& p, int x, int y) { return Tint(p.At(x, y), 255, 240, 200); }},
    {"monochrome", 4, 0, 0, 0,
     [](const Picture& p, int x, int y) { return Tint(p.At(x, y), 255, 255, 255); }},
    {"red", 5, 0, 0, 0, [](const Picture& p, int x, int y) { return Tint(p.At(x, y), 255, 0, 0); }},
    {"green", 6, 0, 0, 0,
     [](const Picture& p, int x, int y) { return Tint(p.At(x, y), 0, 255, 0); }},
    {"blue", 7, 0, 0, 0,
     [](const Picture& p, int x, int y) { return Tint(p.At(x, y), 0, 0, 255); }},
    // Effect 8 with (255, 128, 0): grey values tinted orange.
    {"orange", 8, 255, 128, 0,
     [](const Picture& p, int x, int y) { return Tint(p.At(x, y), 255, 128, 0); }},
    {"colour out of range", 8, 300, -5, 64,
     [](const Picture& p, int x, int y) { return Tint(p.At(x, y), 255, 0, 64); }},
    {"negative", 9, 0, 0, 0, [](const Picture& p, int x, int y) { return uint16_t(~p.At(x, y)); }},
    {"soft frame", 10, 255, 0, 128,
     [](const Picture& p, int x, int y) {
         return Frame(p.At(x, y), Pixel(31, 0, 16), FrameMask(x, y));
     }},
    {"mirrored", 11, 0, 0, 0, [](const Picture& p, int x, int y) { return p.At(p.w - 1 - x, y); }},
    {"grey", 12, 0, 0, 0,
     [](const Picture& p, int x, int y) { return Tint(p.At(x, y), 160, 160, 160); }},
    {"upside down", 13, 0, 0, 0,
     [](const Picture& p, int x, int y) { return p.At(x, p.h - 1 - y); }},
    {"no such effect", 14, 0, 0, 0, [](const Picture&, int, int) { return uint16_t(0); }},
};

TEST_F(Background, Effects) {
    const Picture picture = Pattern(32, 16, 21);
    PutBmp("Pic.bmp", picture);
    PutMask("Bokashi.fil", FrameMask);
    SetVisual(kVisual, "Pic.bmp");
    for (const EffectCase& c : kEffects) {
        SCOPED_TRACE(c.name);
        BackgroundImage* bg = Make(kVisual, c.effect, c.e1, c.e2, c.e3);
        ASSERT_NE(bg, nullptr);
        EXPECT_EQ(CurrentBackground, bg);
        EXPECT_EQ(bg->revealed, 0);
        EXPECT_EQ(bg->layer, LAYER_BACKGROUND);
        const Picture got = ReadImage(bg->image);
        ASSERT_EQ(got.w, picture.w);
        ASSERT_EQ(got.h, picture.h);
        int wrong = 0;
        for (int32_t y = 0; y < got.h; ++y)
            for (int32_t x = 0; x < got.w; ++x)
                if (got.At(x, y) != c.model(picture, x, y) && ++wrong <= 3)
                    ADD_FAILURE() << "(" << x << "," << y << ") " << std::hex << got.At(x, y)
                                  << " model " << c.model(picture, x, y);
        bg->Kill();
        ObjManager->DeleteDead();
        EXPECT_EQ(CurrentBackground, nullptr);
    }
}

// The overlay is drawn at its place with its black left out.
TEST_F(Background, OverlayLeavesItsBlackOut) {
    const Picture base = Pattern(32, 16, 22);
    Picture over = Pattern(8, 4, 23);
    for (int32_t i = 0; i < 8; ++i)
        over.px[size_t(i) * 4 % over.px.size()] = 0;
    PutBmp("Pic.bmp", base);
    PutBmp("Over.bmp", over);
    SetVisual(kVisual, "Pic.bmp", "Over.bmp", 4, 2);
    BackgroundImage* bg = Make(kVisual);
    const Picture got = ReadImage(bg->image);
    ASSERT_EQ(got.w, 32);
    for (int32_t y = 0; y < 16; ++y) {
        for (int32_t x = 0; x < 32; ++x) {
            const bool inside = x >= 4 && x < 12 && y >= 2 && y < 6;
            const uint16_t o = inside ? over.At(x - 4, y - 2) : 0;
            EXPECT_EQ(got.At(x, y), o ? o : base.At(x, y)) << x << "," << y;
        }
    }
}

// VisualInfo values as a damaged table may hold them, one at a time: an
// overlay placed anywhere is clipped to the picture (nothing of it inside
// when it lies off it), any tint is taken channel by channel within 0 to
// 255, and names that are no bare names find no file. The picture is then
// drawn under every colour effect without fault.
TEST_F(Background, DamagedVisualRecordsDrawWithoutFault) {
    const Picture base = Pattern(32, 16, 24);
    PutBmp("Pic.bmp", base);
    PutBmp("Over.bmp", Pattern(8, 4, 25));
    struct Case {
        const char* name;
        const char* picture;
        int32_t ox, oy;
        int32_t tint[3];
        bool basePicture;  // the picture is read, with no overlay pixel on it
    };
    const Case cases[] = {
        {"overlay x INT32_MAX", "Pic.bmp", INT32_MAX, 0, {-1, 0, 0}, true},
        {"overlay x INT32_MIN", "Pic.bmp", INT32_MIN, 0, {-1, 0, 0}, true},
        {"overlay y INT32_MAX", "Pic.bmp", 0, INT32_MAX, {-1, 0, 0}, true},
        {"overlay y INT32_MIN", "Pic.bmp", 0, INT32_MIN, {-1, 0, 0}, true},
        {"overlay 1 << 30", "Pic.bmp", 1 << 30, 1 << 30, {-1, 0, 0}, true},
        {"overlay just off the left", "Pic.bmp", -8, 0, {-1, 0, 0}, true},
        {"tint INT32_MAX", "Pic.bmp", -8, 0, {INT32_MAX, INT32_MIN, 1 << 30}, false},
        {"picture name with folders", "..\\..\\Pic.bmp", -8, 0, {-1, 0, 0}, false},
        {"picture name of 0xFF bytes",
         "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF",
         -8,
         0,
         {-1, 0, 0},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetVisual(kVisual, c.picture, "Over.bmp", c.ox, c.oy);
        std::memcpy(VisualInfo[kVisual].tint, c.tint, sizeof c.tint);
        for (const int32_t effect : {0, 1, 8, 10, 11, 13}) {
            BackgroundImage* bg = Make(kVisual, effect, INT32_MAX, INT32_MIN, 1 << 30);
            ASSERT_NE(bg, nullptr);
            ASSERT_NE(bg->image, nullptr);
            if (effect == 0 && c.basePicture) {
                const Picture got = ReadImage(bg->image);
                ASSERT_EQ(got.w, 32);
                EXPECT_TRUE(got.px == base.px) << "no overlay pixel inside";
            }
            ScreenImage->Clear();
            ObjManager->DrawAll();
            bg->Kill();
            ObjManager->DeleteDead();
        }
    }
}

// A visual whose picture is missing, or a visual out of range, holds a black
// 640 x 480 picture (the overlay still drawn on it); visual -1 is the screen
// as composed last.
TEST_F(Background, MissingPictureAndScreenCopy) {
    const Picture over = Pattern(8, 4, 24);
    PutBmp("Over.bmp", over);
    SetVisual(kVisual, "Missing.bmp", "Over.bmp", 600, 470);
    BackgroundImage* bg = Make(kVisual);
    Picture got = ReadImage(bg->image);
    ASSERT_EQ(got.w, kW);
    ASSERT_EQ(got.h, kH);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            const bool inside = x >= 600 && x < 608 && y >= 470 && y < 474;
            ASSERT_EQ(got.At(x, y), inside ? over.At(x - 600, y - 470) : 0) << x << "," << y;
        }
    bg->SetBrightness(50);
    bg->Kill();

    bg = Make(VISUALINFO_COUNT + 3, 10);
    got = ReadImage(bg->image);
    EXPECT_EQ(got.w, kW);
    bg->Kill();
    ObjManager->DeleteDead();

    const Picture screen = Pattern(kW, kH, 25);
    SetScreen(screen);
    bg = Make(-1);
    EXPECT_TRUE(MatchesModel(ReadImage(bg->image), [&](int x, int y) { return screen.At(x, y); }));
}

// SetBrightness(150) then (100): the second draws the kept copy with mode 6
// at level 0, which restores the picture as the effect left it; the
// unadjusted picture is drawn once on request.
TEST_F(Background, BrightnessAndTheKeptCopy) {
    const Picture picture = Pattern(32, 16, 26);
    PutBmp("Pic.bmp", picture);
    SetVisual(kVisual, "Pic.bmp");
    BackgroundImage* bg = Make(kVisual, 1, 50);
    EXPECT_EQ(bg->kept, nullptr);
    auto effect = [&](int x, int y) { return Darken(picture.At(x, y), 16); };
    const struct {
        int32_t level;
        uint16_t (*adjust)(uint16_t);
    } steps[] = {
        {150, [](uint16_t p) { return Lighten(p, 47); }}, {100, [](uint16_t p) { return p; }},
        {50, [](uint16_t p) { return Darken(p, 16); }},   {0, [](uint16_t) { return uint16_t(0); }},
        {200, [](uint16_t) { return uint16_t(0xFFFF); }},
    };
    for (const auto& s : steps) {
        bg->SetBrightness(s.level);
        EXPECT_EQ(bg->brightness, s.level);
        ASSERT_NE(bg->kept, nullptr);
        const Picture kept = ReadImage(bg->kept);
        const Picture got = ReadImage(bg->image);
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 32; ++x) {
                ASSERT_EQ(kept.At(x, y), effect(x, y));
                ASSERT_EQ(got.At(x, y), s.adjust(effect(x, y))) << s.level << " " << x << "," << y;
            }
    }

    // At level 200 now: the plain picture once, then the adjusted one again.
    Shell shell;
    bg->DrawPlainNext();
    shell.Compose();
    EXPECT_EQ(Screen().At(3, 3), effect(3, 3));
    EXPECT_EQ(bg->state, 0);
    shell.Compose();
    EXPECT_EQ(Screen().At(3, 3), 0xFFFF);
}

// A 1280-wide picture scrolled to bx = 320: its columns 320 to 959 are on
// screen; the brightness reaches the columns past the screen's width.
TEST_F(Background, ScrollOffsetAndWidePictures) {
    const Picture picture = Pattern(1280, kH, 27);
    PutBmp("Wide.bmp", picture);
    SetVisual(kVisual, "Wide.bmp");
    BackgroundImage* bg = Make(kVisual);
    ASSERT_EQ(bg->image->Width(), 1280);
    ASSERT_EQ(ReadImage(bg->image).At(1000, 400), picture.At(1000, 400));

    Shell shell;
    game_.bgX = 320;
    shell.Compose();
    EXPECT_TRUE(MatchesModel(Screen(), [&](int x, int y) { return picture.At(x + 320, y); }));

    // With a shake offset and a vertical offset.
    const Picture before = Screen();
    game_.bgY = 40;
    SceneShake = {6, 0};
    shell.Compose();
    EXPECT_TRUE(MatchesModel(Screen(), [&](int x, int y) {
        return y < 440 ? picture.At(x + 314, y + 40) : before.At(x, y);
    }));
    SceneShake = {0, 0};

    bg->SetBrightness(50);
    const Picture got = ReadImage(bg->image);
    EXPECT_EQ(got.At(1000, 400), Darken(picture.At(1000, 400), 16));
    EXPECT_EQ(got.At(1279, 479), Darken(picture.At(1279, 479), 16));
    // The blitters' clip is the screen again.
    EXPECT_EQ(ClipRect.right, kW);
    EXPECT_EQ(ClipRect.bottom, kH);
}

// Scroll offsets at the farthest values a script can give, under a shake
// either way: the picture lies off the screen, which keeps what it had.
TEST_F(Background, FarthestScrollOffsetsDrawNothing) {
    PutBmp("Far.bmp", Pattern(kW, kH, 27));
    SetVisual(kVisual, "Far.bmp");
    ASSERT_NE(Make(kVisual), nullptr);
    Shell shell;
    shell.Compose();
    const Picture before = Screen();
    for (const int32_t far : {INT32_MIN, INT32_MIN + 1, INT32_MAX}) {
        for (const int32_t shake : {-6, 6}) {
            SCOPED_TRACE(testing::Message() << far << " " << shake);
            game_.bgX = game_.bgY = far;
            SceneShake = {shake, shake};
            shell.Compose();
            EXPECT_TRUE(MatchesModel(Screen(), [&](int x, int y) { return before.At(x, y); }));
        }
    }
    SceneShake = {0, 0};
}

// Kill clears the current pointer only when it names the background; the
// manager clears it when the object it names is deleted.
TEST_F(Background, CurrentPointer) {
    const Picture picture = Pattern(kW, kH, 28);
    BackgroundBase* first = ShowBackground(picture);
    BackgroundBase* second = ShowBackground(picture);
    EXPECT_EQ(CurrentBackground, second);
    first->Kill();
    EXPECT_EQ(CurrentBackground, second);
    ObjManager->DeleteDead();
    EXPECT_EQ(CurrentBackground, second);
    ObjManager->KillLayer(LAYER_BACKGROUND);
    EXPECT_EQ(CurrentBackground, nullptr);
    ObjManager->DeleteDead();
    EXPECT_TRUE(ObjManager->LayerEmpty(LAYER_BACKGROUND));

    // Drawn each frame, or covered by the scene fill.
    ShowBackground(picture);
    Shell shell;
    shell.Compose();
    EXPECT_TRUE(MatchesModel(Screen(), [&](int x, int y) { return picture.At(x, y); }));
    Save.screenFill = 1;
    Save.fillColour = UiColours[1];
    shell.Compose();
    EXPECT_TRUE(MatchesModel(Screen(), [&](int, int) { return UiColours[1]; }));
}

}  // namespace
