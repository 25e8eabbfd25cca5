// The chapter screens of script command 16 on the object manager: when the
// chapter title lets the script go on, undisturbed and after a skip; bad
// chapters and rows; the character's place by its side; a character that
// cannot be built; the subtitle; and the eye-catch's timeline.
#include "screens/chapter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/screens/adv_frames.h"

namespace screens_test {
namespace {

constexpr uint32_t kBand = 0x90A0B0;
constexpr uint32_t kCharacter = 0xC08040;

void SetText(char* field, size_t size, const char* text) {
    std::snprintf(field, size, "%s", text);
}

class ChapterScreen : public AdvFrames {
protected:
    void SetUp() override {
        AdvFrames::SetUp();
        StandArchive = AdvArchive;
        Adv_BuildUiColours();
        // Chapter 0: Sora (StandInfo row 3, colour 2) right of the centre,
        // the band from row 10 of visual 5. Chapter 1: the same on the left.
        for (int32_t c = 0; c < 2; ++c) {
            ChapterInfoRec& rec = ChapterInfo[c];
            SetText(rec.ani, sizeof rec.ani, "Ch01");
            rec.stand = 3;
            rec.side = c;
            rec.bandVisual = 5;
            rec.stripRow = 10;
        }
        StandInfoRec& sora = StandInfo[3];
        sora.character = 2;
        SetText(sora.picture, sizeof sora.picture, "Sora.fil");
        SetText(sora.ani, sizeof sora.ani, "Sora.ani");
        SetText(VisualInfo[5].picture, sizeof VisualInfo[5].picture, "Band.bmp");
        Config.nameColour[2] = DD_PackColor(240, 120, 60);

        PutFixtureBmp("Band.bmp", 640, 300, kBand);
        PutFixtureBmp("ChapterLight.bmp", 80, 40, 0x808080);
        // The chapter's mark, title, subtitle and glow; the rings.
        PutFixtureBmp("Ch01Sheet.bmp", 64, 64, 0x404040);
        PutAni("Ch01.ani", FixtureAni{"Ch01Sheet.bmp",
                                      {{0, 0, 32, 32, 16, 16},
                                       {32, 0, 32, 32, 16, 16},
                                       {0, 32, 32, 32, 16, 16},
                                       {32, 32, 32, 32, 16, 16}},
                                      {{{0, 1}, {1, 1}, {2, 1}, {3, 1}}}});
        PutFixtureBmp("MahojinSheet.bmp", 64, 32, 0x204080);
        PutAni("Mahojin.ani", FixtureAni{"MahojinSheet.bmp",
                                         {{0, 0, 32, 32, 16, 16}, {32, 0, 32, 32, 16, 16}},
                                         {{{0, 1}, {1, 1}}}});
        // Sora: one 100 x 200 cell whose origin is its top middle.
        PutFixtureBmp("SoraSheet.bmp", 100, 200, kCharacter);
        PutAni("Sora.ani", FixtureAni{"SoraSheet.bmp", {{0, 0, 100, 200, 50, 0}}, {{{0, 1}}}});
        PutFil("Sora.fil", 100, 200, 32);
        PutFixtureBmp("Ch01e.bmp", 200, 100, 0xF0F0F0);
    }
    void TearDown() override {
        StandArchive = nullptr;
        AdvFrames::TearDown();
    }

    // Command 16 (kind, chapter) in this frame's script step.
    void Open(int32_t kind, int32_t chapter) {
        beforeUpdate = [this, kind, chapter, at = frame](int32_t f) {
            if (f == at)
                Command(16, {kind, chapter});
        };
        Frame();
        beforeUpdate = nullptr;
    }
    ChapterTitle* title() { return dynamic_cast<ChapterTitle*>(CurrentChapterTitle); }
    // The frame of the chapter wait's end, -1 for none.
    int32_t ScriptGoesOn() {
        const std::vector<int32_t> f = TraceFrames("wait 0x800000 0x2");
        return f.empty() ? -1 : f.back();
    }
    // Frames until the pointer is clear (the frame in whose update it was
    // cleared is the one before).
    int32_t ClearedAt(int32_t limit = 600) {
        for (int32_t i = 0; i < limit && CurrentChapterTitle; ++i)
            Frame();
        return CurrentChapterTitle ? -1 : frame - 1;
    }
};

TEST_F(ChapterScreen, UndisturbedTheScriptGoesOnAfter385Frames) {
    Open(1, 0);
    ASSERT_NE(title(), nullptr);
    EXPECT_EQ(ScriptWaitState, WAIT_CHAPTER);
    // The parts, made in the command's frame, first move in frame 1; the
    // light opens in frames 49 to 96 and the title holds from frame 97.
    int32_t holding = -1;
    for (int32_t i = 0; i < 200 && holding < 0; ++i) {
        Frame();
        if (title()->state == 1)
            holding = frame - 1;
    }
    EXPECT_EQ(holding, 97);
    EXPECT_EQ(title()->mahojin->state, 2);
    EXPECT_EQ(title()->character->state, 2);
    // 256 frames held, 32 of closing: cleared in frame 385, and the script
    // goes on in the next.
    EXPECT_EQ(ClearedAt(), 385);
    Frame();
    EXPECT_EQ(ScriptGoesOn(), 386);
    EXPECT_EQ(ScriptWaitState, WAIT_RUNNING);
    EXPECT_TRUE(ObjManager->LayerEmpty(LAYER_DEFAULT)) << "every part closed itself";
    EXPECT_EQ(TraceLines("screen"),
              (std::vector<std::string>{"screen open ChapterTitle", "screen close ChapterTitle"}));
}

// A skip request (A, a click inside the window, message skipping), early in
// the opening or while the title holds: cleared 32 frames after it.
TEST_F(ChapterScreen, ASkipClosesIt32FramesLater) {
    struct Case {
        const char* name;
        int32_t at;  // frames after the command
        std::function<void()> input;
    };
    const Case cases[] = {
        {"A while it holds", 150, [this] { Press(BTN_A); }},
        {"a click inside while it opens", 3,
         [this] {
             Point(100, 100);
             Click();
         }},
        {"message skipping", 120, [] { SkipFlag = 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjManager->KillAll();
        ObjManager->DeleteDead();
        SkipFlag = 0;
        Adv_SetWaitState(WAIT_RUNNING);
        const int32_t start = frame;
        Open(1, 0);
        Frames(c.at - 1);
        const int32_t skip = frame;
        c.input();
        Frame();
        Release(BTN_A);
        AdvMouse.buttons = 0;
        SkipFlag = 0;
        ASSERT_NE(title(), nullptr);
        EXPECT_EQ(title()->state, 2);
        EXPECT_EQ(ClearedAt() - skip, 32);
        Frame();
        EXPECT_EQ(ScriptGoesOn() - start, c.at + 33);
    }
}

// A part closed before it appeared: the character shows at full alpha in
// its first closing frame, then fades.
TEST_F(ChapterScreen, ASkipBeforeThePartsAppearClosesThemFromTheirPlace) {
    Open(1, 0);
    Press(BTN_A);
    Frame();
    ChapterCharacter* character = title()->character;
    ASSERT_NE(character, nullptr);
    ASSERT_EQ(character->state, 3);
    EXPECT_EQ(character->value, 1) << "one closing step taken";
    // Compose: the body at alpha 256 - 1 x 256 / 528 = 256, at its place.
    ScreenImage->Clear();
    ObjManager->DrawAll();
    const int32_t bodyX = character->x + 0;  // v x 128 / t = 0
    EXPECT_EQ(ScreenImage->GetPixel(bodyX + 50, 300), Darken(DD_PackColor(0xC0, 0x80, 0x40), 16));
}

TEST_F(ChapterScreen, TheSidePutsTheCharacter180PixelsBesideTheCentre) {
    struct Case {
        int32_t chapter, x, direction;
    };
    // The cell's origin at (320, 480 - 200) puts its left edge at 270.
    const Case cases[] = {{0, 270 + 180, 1}, {1, 270 - 180, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chapter);
        ObjManager->KillAll();
        ObjManager->DeleteDead();
        Open(1, c.chapter);
        ASSERT_NE(title(), nullptr);
        ChapterCharacter* character = title()->character;
        EXPECT_EQ(character->x, c.x);
        EXPECT_EQ(character->y, 280);
        EXPECT_EQ(character->direction, c.direction);
        ASSERT_NE(character->picture, nullptr);
        EXPECT_EQ(character->picture->Width(), 100);
        // Half bright.
        EXPECT_EQ(character->picture->GetPixel(10, 10), Darken(DD_PackColor(0xC0, 0x80, 0x40), 16));
    }
}

// The controller killed from outside (a scene reset) takes its parts along,
// and the script goes on.
TEST_F(ChapterScreen, KillingItTakesThePartsAlong) {
    Open(1, 0);
    Frames(120);
    ASSERT_NE(title(), nullptr);
    title()->Kill();
    EXPECT_EQ(CurrentChapterTitle, nullptr);
    Frame();
    EXPECT_TRUE(ObjManager->LayerEmpty(LAYER_DEFAULT));
    EXPECT_EQ(ScriptWaitState, WAIT_RUNNING);
}

// Values out of their tables: a debug line, the pointer cleared and the
// screen gone in the command's frame, the script on in the next.
TEST_F(ChapterScreen, BadValuesEndItAtOnce) {
    struct Case {
        const char* name;
        int32_t kind, chapter;
        std::function<void()> data;
        const char* line;
    };
    const Case cases[] = {
        {"chapter -1", 1, -1, [] {}, "ChapterTitle: chapter -1 is out of range (0 to 43)"},
        {"chapter 44", 1, 44, [] {}, "ChapterTitle: chapter 44 is out of range (0 to 43)"},
        {"StandInfo row -1", 1, 0, [] { ChapterInfo[0].stand = -1; },
         "ChapterTitle: StandInfo row -1 is out of range (0 to 817)"},
        {"StandInfo row 818", 1, 0, [] { ChapterInfo[0].stand = 818; },
         "ChapterTitle: StandInfo row 818 is out of range (0 to 817)"},
        {"VisualInfo row -1", 1, 0, [] { ChapterInfo[0].bandVisual = -1; },
         "ChapterTitle: VisualInfo row -1 is out of range (0 to 715)"},
        {"VisualInfo row 716", 1, 0, [] { ChapterInfo[0].bandVisual = 716; },
         "ChapterTitle: VisualInfo row 716 is out of range (0 to 715)"},
        {"colour -1", 1, 0, [] { StandInfo[3].character = -1; },
         "ChapterTitle: colour -1 is out of range (0 to 19)"},
        {"colour 20", 1, 0, [] { StandInfo[3].character = 20; },
         "ChapterTitle: colour 20 is out of range (0 to 19)"},
        {"eye-catch chapter 44", 2, 44, [] {}, "EyeCatch: chapter 44 is out of range (0 to 43)"},
        {"eye-catch chapter -5", 2, -5, [] {}, "EyeCatch: chapter -5 is out of range (0 to 43)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChapterInfo[0].stand = 3;
        ChapterInfo[0].bandVisual = 5;
        StandInfo[3].character = 2;
        c.data();
        // Through the script, so that the command runs in the script step
        // and its wait is tested from the next frame on; then a pause.
        const int32_t start = frame;
        RunScript(":0\npush " + std::to_string(c.kind) + "\npush " + std::to_string(c.chapter) +
                  "\ncmd 16 2\nclear\npush 1000\npush 0\ncmd 6 2\n");
        Frame();
        EXPECT_EQ(CurrentChapterTitle, nullptr);
        EXPECT_TRUE(ObjManager->LayerEmpty(LAYER_DEFAULT));
        Frame();
        EXPECT_EQ(ScriptGoesOn(), start + 1);
        std::ifstream in(At("trace.txt"));
        const std::string trace((std::istreambuf_iterator<char>(in)), {});
        EXPECT_NE(trace.find(std::string("debug ") + c.line), std::string::npos);
    }
}

// A character that cannot be built (its animation missing, or no
// standing-character archive) draws nothing; the timing stays.
TEST_F(ChapterScreen, ACharacterThatCannotBeBuiltKeepsTheTiming) {
    struct Case {
        const char* name;
        std::function<void()> data;
    };
    const Case cases[] = {
        {"animation missing",
         [] { SetText(StandInfo[3].ani, sizeof StandInfo[3].ani, "Nobody.ani"); }},
        {"no standing-character archive", [] { StandArchive = nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjManager->KillAll();
        ObjManager->DeleteDead();
        c.data();
        const int32_t start = frame;
        Open(1, 0);
        ASSERT_NE(title(), nullptr);
        EXPECT_EQ(title()->character->picture, nullptr);
        Frames(100);
        ScreenImage->Clear();
        ObjManager->DrawAll();  // nothing of it drawn, nothing crashes
        EXPECT_EQ(ClearedAt() - start, 385);
    }
}

// Damaged table values of the band and the character, one at a time: the
// screen runs its whole timeline and draws without fault. A strip row far
// outside the band picture leaves the band black; an overlay placed far off
// the character is left out (the character is still built); names that are
// not bare names, or 0xFF bytes, find no file.
TEST_F(ChapterScreen, DamagedTableValuesRunWithoutFault) {
    PutFixtureBmp("Over.bmp", 20, 10, 0x2040F0);
    const std::string ffs(63, '\xFF');
    struct Case {
        const char* name;
        std::function<void()> data;
        bool bandBlack;    // no row of the band picture is shown
        int32_t width;     // of the character's picture, 0 none
        const char* line;  // a debug line of the case, or null
    };
    auto overlayAt = [](int32_t ox, int32_t oy) {
        return [ox, oy] {
            SetText(StandInfo[3].overlay, sizeof StandInfo[3].overlay, "Over.bmp");
            StandInfo[3].overlayX = ox;
            StandInfo[3].overlayY = oy;
        };
    };
    auto name = [](char* field, size_t size, std::string text) {
        return [field, size, text] { SetText(field, size, text.c_str()); };
    };
    const Case cases[] = {
        {"strip row -1", [] { ChapterInfo[0].stripRow = -1; }, false, 100, nullptr},
        {"strip row at the picture's end", [] { ChapterInfo[0].stripRow = 300; }, true, 100,
         nullptr},
        {"strip row INT32_MAX", [] { ChapterInfo[0].stripRow = INT32_MAX; }, true, 100,
         "ChapterTitleBand: strip row 2147483647 lies outside Band.bmp; the band is black"},
        {"strip row INT32_MIN", [] { ChapterInfo[0].stripRow = INT32_MIN; }, true, 100,
         "ChapterTitleBand: strip row -2147483648 lies outside Band.bmp; the band is black"},
        {"strip row 1 << 30", [] { ChapterInfo[0].stripRow = 1 << 30; }, true, 100, nullptr},
        // (270, 280) is the cell's top left: the overlay widens the picture.
        {"an overlay beside the character", overlayAt(370, 280), false, 120, nullptr},
        {"overlay x INT32_MAX", overlayAt(INT32_MAX, 0), false, 100,
         "ChapterCharacter: overlay Over.bmp at (2147483647, 0) lies too far from the character; "
         "it is left out"},
        {"overlay x INT32_MIN", overlayAt(INT32_MIN, 0), false, 100, nullptr},
        {"overlay y INT32_MAX", overlayAt(0, INT32_MAX), false, 100, nullptr},
        {"overlay y INT32_MIN", overlayAt(0, INT32_MIN), false, 100, nullptr},
        {"overlay x 1 << 30", overlayAt(1 << 30, 0), false, 100, nullptr},
        {"overlay y -1", overlayAt(270, -1), false, 100, nullptr},
        {"animation name with folders",
         name(StandInfo[3].ani, sizeof StandInfo[3].ani, "..\\..\\Sora.ani"), false, 0, nullptr},
        {"animation name of 0xFF bytes", name(StandInfo[3].ani, sizeof StandInfo[3].ani, ffs),
         false, 0, nullptr},
        {"mask name with folders",
         name(StandInfo[3].picture, sizeof StandInfo[3].picture, "..\\..\\Sora.fil"), false, 100,
         nullptr},
        {"band picture name of 0xFF bytes",
         name(VisualInfo[5].picture, sizeof VisualInfo[5].picture, ffs), true, 100, nullptr},
        {"band picture name with folders",
         name(VisualInfo[5].picture, sizeof VisualInfo[5].picture, "..\\..\\Band.bmp"), true, 100,
         nullptr},
        {"chapter base name of 0xFF bytes",
         name(ChapterInfo[0].ani, sizeof ChapterInfo[0].ani, ffs), false, 100, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjManager->KillAll();
        ObjManager->DeleteDead();
        ChapterInfo[0].stripRow = 10;
        SetText(ChapterInfo[0].ani, sizeof ChapterInfo[0].ani, "Ch01");
        SetText(StandInfo[3].ani, sizeof StandInfo[3].ani, "Sora.ani");
        SetText(StandInfo[3].picture, sizeof StandInfo[3].picture, "Sora.fil");
        SetText(StandInfo[3].overlay, sizeof StandInfo[3].overlay, "");
        StandInfo[3].overlayX = StandInfo[3].overlayY = 0;
        SetText(VisualInfo[5].picture, sizeof VisualInfo[5].picture, "Band.bmp");
        c.data();
        Open(1, 0);
        ASSERT_NE(title(), nullptr);
        ChapterTitleBand* band = title()->band;
        ASSERT_NE(band, nullptr);
        bool black = true;
        for (int32_t row = 1; row < 200; row += 2)
            black = black && band->band->GetPixel(5, row) == 0;
        EXPECT_EQ(black, c.bandBlack);
        ChapterCharacter* character = title()->character;
        ASSERT_NE(character, nullptr);
        EXPECT_EQ(character->picture ? character->picture->Width() : 0, c.width);
        // Drawn while the parts slide in, stand and (after a skip) close.
        auto draw = [this](int32_t times) {
            for (int32_t i = 0; i < times; ++i) {
                Frames(8);
                ScreenImage->Clear();
                ObjManager->DrawAll();
            }
        };
        draw(15);
        const int32_t skip = frame;
        SkipFlag = 1;
        Frame();
        SkipFlag = 0;
        draw(3);
        EXPECT_EQ(ClearedAt() - skip, 32);
        if (c.line) {
            std::ifstream in(At("trace.txt"));
            const std::string trace((std::istreambuf_iterator<char>(in)), {});
            EXPECT_NE(trace.find(std::string("debug ") + c.line), std::string::npos);
        }
    }
}

// A band picture shorter than the strip: the rows past its end stay black
// (nothing read outside the picture).
TEST_F(ChapterScreen, TheBandStopsAtThePicturesEnd) {
    ChapterInfo[0].stripRow = 250;  // 50 rows of the 300 left
    Open(1, 0);
    ChapterTitleBand* band = title()->band;
    ASSERT_NE(band, nullptr);
    EXPECT_NE(band->band->GetPixel(5, 49), 0) << "an odd row inside the picture";
    EXPECT_EQ(band->band->GetPixel(5, 51), 0) << "past the picture's end";
}

TEST_F(ChapterScreen, TheSubtitleNeedsMoreThanTwoTicks) {
    Open(1, 0);
    EXPECT_TRUE(title()->light->hasSubtitle);
    ObjManager->KillAll();
    ObjManager->DeleteDead();
    SetText(ChapterInfo[1].ani, sizeof ChapterInfo[1].ani, "Ch02");
    PutAni("Ch02.ani", FixtureAni{"Ch01Sheet.bmp",
                                  {{0, 0, 32, 32, 16, 16}, {32, 0, 32, 32, 16, 16}},
                                  {{{0, 1}, {1, 1}}}});
    Open(1, 1);
    EXPECT_FALSE(title()->light->hasSubtitle);
}

// 16 frames black, 16 up from black, 256 shown, 16 down, 64 of nothing.
TEST_F(ChapterScreen, TheEyeCatchTimeline) {
    Open(2, 0);
    ASSERT_NE(dynamic_cast<EyeCatch*>(CurrentChapterTitle), nullptr);
    EXPECT_EQ(ScriptWaitState, WAIT_CHAPTER);
    std::vector<int32_t> states;
    int32_t shown = -1;
    for (int32_t i = 0; i < 400 && CurrentChapterTitle; ++i) {
        Frame();
        if (CurrentChapterTitle) {
            states.push_back(CurrentChapterTitle->state);
            if (shown < 0 && CurrentChapterTitle->state == 2) {
                shown = frame - 1;
                // Drawn at the bottom right, 200 x 100.
                ScreenImage->Clear();
                ObjManager->DrawAll();
                EXPECT_EQ(ScreenImage->GetPixel(440, 380), DD_PackColor(0xF0, 0xF0, 0xF0));
                EXPECT_EQ(ScreenImage->GetPixel(439, 380), 0);
            }
        }
    }
    EXPECT_EQ(shown, 32);
    EXPECT_EQ(frame - 1, 16 + 16 + 256 + 16 + 64) << "cleared in this frame's update";
    Frame();
    EXPECT_EQ(ScriptWaitState, WAIT_RUNNING);
    EXPECT_EQ(TraceLines("screen"),
              (std::vector<std::string>{"screen open EyeCatch", "screen close EyeCatch"}));
}

}  // namespace
}  // namespace screens_test
