// The objects around a scenario line and the small text boxes, frame by
// frame and as drawn: the message window (its opening, the instant option,
// the kept copy of the finished window), the rule lines, the standing
// pictures (slots, overlay, fades, the cross-fade, brightness, a battle map
// behind them), the face icon, the hint balloon, the notice line and the
// confirm box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "adv/ani.h"
#include "adv/hintobjects.h"
#include "adv/message.h"
#include "adv/msgobjects.h"
#include "adv/text.h"
#include "adv_fixture.h"
#include "tools/fixtures/gfxwriters.h"

namespace adv_test {
namespace {

// 5-6-5 channels of a pixel.
struct Rgb565 {
    int r, g, b;
};
// The shifts bind tighter than the masks, so each channel is moved down first and cut afterwards.
// Red and blue come out as 0..31 and green as 0..63; a channel byte of 0xA0 is 20 in red or blue
// and 40 in green.
Rgb565 Split(uint16_t p) {
    return {p >> 11 & 31, p >> 5 & 63, p & 31};
}

// Adds to the base fixture a screen image that can be read back, a stand and a face folder with an
// archive each, and builders for the picture files. Tests make an object, flush it into its layer,
// then alternate Step and Draw and compare counters, states and pixels.
class MsgObjects : public AdvFixture {
protected:
    void SetUp() override {
        // The base set-up has to run first, because the folders made below lie under its dir_.
        AdvFixture::SetUp();
        ScreenImage = new Image(Image::BackBufferView{});
        ScreenImage->Clear();
        std::filesystem::create_directory(dir_ + "/stand");
        std::filesystem::create_directory(dir_ + "/face");
        StandArchive = new PacArchive();
        StandArchive->Init();
        FaceArchive = new PacArchive();
        FaceArchive->Init();
        // The redraw bits and both shake offsets are globals. Starting them at zero keeps a
        // position or a cached picture from depending on an earlier test.
        RedrawFlags = 0;
        UiShake = SceneShake = {0, 0};
    }
    void TearDown() override {
        // The slot holds an animation obtained through AnimCache, so it is emptied before the base
        // fixture takes the environment down and no later test starts with this one's pointer.
        SystemAnis[7] = nullptr;
        AdvFixture::TearDown();
    }

    // Writes one file, then starts the archive afresh and adds the whole folder again, so files
    // put there earlier stay available beside the new one. A failed assertion leaves this helper,
    // not the test that called it.
    void PutInto(PacArchive* archive, const std::string& folder, const std::string& name,
                 const std::vector<uint8_t>& bytes) {
        std::ofstream out(dir_ + "/" + folder + "/" + name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
        // Closed before the folder is added, so that the bytes are on disk when the archive looks
        // at it.
        out.close();
        archive->Init();
        ASSERT_EQ(archive->AddFolder((dir_ + "/" + folder).c_str()), 1);
    }
    static std::vector<uint8_t> Bmp(int32_t w, int32_t h, uint32_t rgb) {
        FixturePicture p{w, h, std::vector<uint32_t>(size_t(w) * h, rgb)};
        return Fixture_BmpWrite(p, {});
    }

    // The message window's cells: tick 0 a 40 x 20 frame of one colour with
    // a key-black inside, tick 1 a 40 x 20 backdrop, ticks 2 and 3 the same
    // backdrop; origins at the centres.
    void PutWindowAni() {
        // The sheet starts as black, the key colour, so the border loop below leaves the inside of
        // the upper cell transparent. The lower cell is filled completely.
        FixturePicture sheet{40, 40, std::vector<uint32_t>(40 * 40, 0)};
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 40; ++x)
                if (x == 0 || y == 0 || x == 39 || y == 19)
                    sheet.rgb[size_t(y) * 40 + x] = 0xF8F8F8;
        for (int32_t y = 20; y < 40; ++y)
            for (int32_t x = 0; x < 40; ++x)
                sheet.rgb[size_t(y) * 40 + x] = 0x0040F8;
        PutFile("WinSheet.bmp", Fixture_BmpWrite(sheet, {}));
        FixtureAni ani{"WinSheet.bmp",
                       {{0, 0, 40, 20, 20, 10}, {0, 20, 40, 20, 20, 10}},
                       {{{0, 1}, {1, 1}, {1, 1}, {1, 1}}}};
        PutFile("MessageWindow.ani", Fixture_AniWrite(ani));
        // The window tests need the animation in slot 7 before they draw. Tests that look just at
        // states and counters do without this helper.
        SystemAnis[7] = AnimCache->Get(AdvArchive, "MessageWindow.ani", 1);
        ASSERT_NE(SystemAnis[7], nullptr);
    }

    // Record 1 of StandInfo: a 100 x 200 figure of one colour (origin at
    // its top centre), an opaque mask, and optionally a 20 x 20 overlay at
    // (400, 100); record 2 the same figure in another colour.
    void PutStand(bool overlay = false) {
        // Each PutInto re-adds the folder, so the order of the files does not matter. The overlay
        // bitmap is written even when no overlay is asked for, which lets a test name it in the
        // record later.
        PutInto(StandArchive, "stand", "fig.bmp", Bmp(100, 200, 0xA0A0A0));
        PutInto(StandArchive, "stand", "fig2.bmp", Bmp(100, 200, 0x40C040));
        PutInto(StandArchive, "stand", "fig.ani",
                Fixture_AniWrite({"fig.bmp", {{0, 0, 100, 200, 50, 0}}, {{{0, 1}}}}));
        PutInto(StandArchive, "stand", "fig2.ani",
                Fixture_AniWrite({"fig2.bmp", {{0, 0, 100, 200, 50, 0}}, {{{0, 1}}}}));
        PutInto(StandArchive, "stand", "ov.bmp", Bmp(20, 20, 0xF0F000));
        // The mask has the size of the joined picture. The figure covers x 270..370 and y 280..480
        // in the middle slot, the overlay x 400..420 and y 100..120; together that is 420 - 270 =
        // 150 wide and 480 - 100 = 380 high.
        const int32_t w = overlay ? 150 : 100, h = overlay ? 380 : 200;
        PutInto(StandArchive, "stand", "fig.fil", std::vector<uint8_t>(size_t(w) * h, 32));
        PutInto(StandArchive, "stand", "fig2.fil", std::vector<uint8_t>(100 * 200, 32));
        StandInfo[1] = {};
        std::strcpy(StandInfo[1].picture, "fig.fil");
        std::strcpy(StandInfo[1].ani, "fig.ani");
        if (overlay) {
            std::strcpy(StandInfo[1].overlay, "ov.bmp");
            StandInfo[1].overlayX = 400;
            StandInfo[1].overlayY = 100;
        }
        StandInfo[2] = {};
        std::strcpy(StandInfo[2].picture, "fig2.fil");
        std::strcpy(StandInfo[2].ani, "fig2.ani");
    }
    // The result may be null, as for slot 3, and the cast passes null through. Tests that use the
    // picture afterwards rely on a valid slot.
    StandPicture* MakeStand(int32_t slot, int32_t record, int32_t frames) {
        return static_cast<StandPicture*>(Adv_CreateStandPicture(slot, record, frames));
    }

    // One pass as the adventure runs it after its script step, then the
    // compose.
    void Step() {
        // Pending objects join after the update, so one that is still pending misses this pass.
        // That is why the tests flush by hand after making an object: without it every expected
        // counter would come one Step late. Dead objects go last, so a pointer to an object that
        // may have died must not be read after Step.
        ObjManager->UpdateAll();
        ObjManager->FlushPending();
        ObjManager->DeleteDead();
    }
    // Draws one object alone on black, without the manager, so that any colour left on the screen
    // is its own. Tests that need something under the object fill the screen and call its Draw
    // directly.
    void Draw(ScreenObject* obj) {
        ScreenImage->Clear();
        obj->Draw();
    }
    uint16_t At(int32_t x, int32_t y) { return ScreenImage->GetPixel(x, y); }
    // The columns and rows of the screen with any non-zero pixel.
    Rect Painted() {
        // Starts inside out, so a screen without paint returns right == 0, which the tests use to
        // mean that nothing was drawn. Right and bottom are one past the last painted pixel, and
        // black paint does not count.
        Rect r = {640, 480, 0, 0};
        for (int32_t y = 0; y < 480; ++y)
            for (int32_t x = 0; x < 640; ++x)
                if (At(x, y) != 0) {
                    r.left = std::min(r.left, x);
                    r.top = std::min(r.top, y);
                    r.right = std::max(r.right, x + 1);
                    r.bottom = std::max(r.bottom, y + 1);
                }
        return r;
    }
};

// ---------------------------------------------------------------------------
// The message window.

TEST_F(MsgObjects, TheWindowOpensInTwelveFrames) {
    // The width counter grows by 12, 11, 10 and so on down to 1, which adds up to 78. The height
    // scale grows by 0, 1, 2 up to 11, which adds up to 66. So the window spreads sideways first
    // and gains height late. The thirteenth pass shows that both stand still once it is open.
    AdvGame->OpenMessageWindow(0);
    auto* window = static_cast<MessageWindow*>(MessageWindowObj);
    ASSERT_NE(window, nullptr);
    ObjManager->FlushPending();
    std::vector<int32_t> widths, heights;
    for (int i = 0; i < 13; ++i) {
        Step();
        widths.push_back(window->counter);
        heights.push_back(window->scaleY);
    }
    EXPECT_EQ(widths, (std::vector<int32_t>{12, 23, 33, 42, 50, 57, 63, 68, 72, 75, 77, 78, 78}));
    EXPECT_EQ(heights, (std::vector<int32_t>{0, 1, 3, 6, 10, 15, 21, 28, 36, 45, 55, 66, 66}));
    EXPECT_EQ(window->state, 1);
    // Closing takes as long; then the window and its slot are gone.
    window->Close();
    for (int i = 0; i < 11; ++i)
        Step();
    // After eleven closing passes the window must still hold its slot; the twelfth clears it. From
    // then on the global is checked and the old pointer is left alone.
    EXPECT_EQ(MessageWindowObj, window);
    Step();
    EXPECT_EQ(MessageWindowObj, nullptr);
}

// The backdrop is translucent, so its colour depends on what lies beneath. That makes the pixel at
// (316, 390) tell a fresh drawing from the kept copy.
TEST_F(MsgObjects, TheOpenWindowIsDrawnWholeAndThenFromItsCopy) {
    PutWindowAni();
    AdvGame->OpenMessageWindow(0);
    auto* window = static_cast<MessageWindow*>(MessageWindowObj);
    EXPECT_EQ(window->x, 296);
    EXPECT_EQ(window->y, 380);
    ObjManager->FlushPending();
    // Half-way the frame is narrower than the cell and not opaque.
    for (int i = 0; i < 4; ++i)
        Step();
    // Four passes bring the counter to 42 of 78, so both side edges must lie inside the full
    // 296..336.
    Draw(window);
    const Rect partial = Painted();
    EXPECT_GT(partial.left, 296);
    EXPECT_LT(partial.right, 336);
    for (int i = 0; i < 8; ++i)
        Step();
    ASSERT_EQ(window->state, 1);
    // The redraw bits have to be clear here, because a draw with them set leaves cacheValid false
    // and there would be no copy to test below.
    RedrawFlags = 0;
    Draw(window);
    const Rect whole = Painted();
    EXPECT_EQ(whole.left, 296);
    EXPECT_EQ(whole.top, 380);
    EXPECT_EQ(whole.right, 336);
    EXPECT_EQ(whole.bottom, 400);
    EXPECT_EQ(At(296, 380), DD_PackColor(0xF8, 0xF8, 0xF8));  // the frame, opaque
    const uint16_t inside = At(316, 390);                     // the backdrop over black
    EXPECT_NE(inside, 0);
    EXPECT_TRUE(window->cacheValid);

    // What lies under the window changes: without the redraw bits the kept
    // copy is blitted as it was; with them the window is drawn again.
    ScreenImage->FillRect(0, 0, 640, 480, DD_PackColor(0xF8, 0xF8, 0xF8), IMG_COPY, 256);
    // Called directly, since the Draw helper would first clear the white just painted. The pixel
    // must still equal the one taken over black, which can come just from the copy.
    window->Draw();
    EXPECT_EQ(At(316, 390), inside);
    ScreenImage->FillRect(0, 0, 640, 480, DD_PackColor(0xF8, 0xF8, 0xF8), IMG_COPY, 256);
    RedrawFlags = 0x3;
    window->Draw();
    // Drawn anew over white, the backdrop gives another colour. The old copy is no longer valid,
    // so cacheValid must have dropped too.
    EXPECT_NE(At(316, 390), inside);
    EXPECT_FALSE(window->cacheValid);
}

TEST_F(MsgObjects, TheTopWindowAndTheBackdropOnlyKind) {
    PutWindowAni();
    // With the instant option the window is open as soon as it is made, so it can be drawn without
    // any Step.
    Config.optInstantWindow = 1;
    AdvGame->OpenMessageWindow(1);
    auto* top = static_cast<MessageWindow*>(MessageWindowObj);
    EXPECT_EQ(top->y, 84);
    // The first window is killed and removed before the next one is opened, so that
    // MessageWindowObj means the new window in the checks that follow.
    top->Kill();
    ObjManager->FlushPending();
    ObjManager->DeleteDead();
    AdvGame->OpenMessageWindow(2);
    Draw(MessageWindowObj);
    EXPECT_NE(At(316, 390), 0);
    EXPECT_NE(At(296, 380), DD_PackColor(0xF8, 0xF8, 0xF8));  // no frame
}

// No Step is run in this test: each state must be reached inside the call itself. State 1 is open
// and state 4 is hidden.
TEST_F(MsgObjects, TheInstantOptionSkipsEveryAnimationOfTheWindow) {
    Config.optInstantWindow = 1;
    AdvGame->OpenMessageWindow(0);
    ScreenObject* window = MessageWindowObj;
    EXPECT_EQ(window->state, 1);
    InputConsumed = 0;
    window->Hide();
    EXPECT_EQ(window->state, 4);
    EXPECT_EQ(InputConsumed, 1);
    window->Show();
    EXPECT_EQ(window->state, 1);
    window->Hide();
    // Closing a hidden window removes it at once.
    Config.optInstantWindow = 0;
    // The option is switched off before this call, so the immediate removal has to come from the
    // window being hidden and not from the option.
    window->Close();
    EXPECT_EQ(window->dead, 1);
}

// ---------------------------------------------------------------------------
// Rule lines.

TEST_F(MsgObjects, ARuleLineGrowsInSixFramesAndSettlesEightPixelsUp) {
    ObjectParams p;
    // w[3] is the row on which the line comes to rest. It starts up to 8 pixels lower and rises as
    // the counter grows: counter 6 gives 300 + 8 - 48 / 21 = 306 with integer division, counter 21
    // gives 300.
    p.w[3] = 300;
    ScreenObject* line = Adv_AddObject(new MessageRuleLine, &p);
    ObjManager->FlushPending();
    std::vector<int32_t> rows;
    for (int i = 0; i < 6; ++i) {
        Step();
        Draw(line);
        const Rect r = Painted();
        rows.push_back(r.top);
        EXPECT_EQ(r.left, 48);
        EXPECT_EQ(r.right, 585);
    }
    // counter 6, 11, 15, 18, 20, 21: y + 8 - counter x 8 / 21.
    EXPECT_EQ(rows, (std::vector<int32_t>{306, 304, 303, 302, 301, 300}));
    EXPECT_EQ(line->state, 1);
    // Hidden, then closed: gone at once.
    line->Hide();
    for (int i = 0; i < 6; ++i)
        Step();
    EXPECT_EQ(line->state, 4);
    Draw(line);
    EXPECT_EQ(Painted().right, 0);
    line->Close();
    EXPECT_EQ(line->dead, 1);
}

TEST_F(MsgObjects, ALineMadeWhileTheWindowHidesStartsHidden) {
    AdvGame->OpenMessageWindow(0);
    // No Step follows, so the window is still on its way to being hidden. The new line must start
    // hidden already in that phase, or it would grow across a window that is disappearing.
    MessageWindowObj->Hide();
    ObjectParams p;
    p.w[3] = 300;
    ScreenObject* line = Adv_AddObject(new MessageRuleLine, &p);
    EXPECT_EQ(line->state, 4);
}

// ---------------------------------------------------------------------------
// Standing pictures.

TEST_F(MsgObjects, SlotsStandLeftAndRightOfTheCentre) {
    PutStand();
    // The figure's origin is its top centre, 50 pixels in. Slot 0 is centred on x 320, slots 1 and
    // 2 lie 160 to either side: 320 - 50 = 270, 160 - 50 = 110 and 480 - 50 = 430.
    const int32_t xs[] = {270, 110, 430};
    for (int32_t slot = 0; slot < 3; ++slot) {
        StandPicture* stand = MakeStand(slot, 1, 0);
        ASSERT_NE(stand, nullptr);
        EXPECT_EQ(StandSlots[slot], stand);
        EXPECT_EQ(stand->x, xs[slot]) << slot;
        EXPECT_EQ(stand->y, 280);
        EXPECT_EQ(stand->state, STAND_SHOWN);  // no fade: shown at once
        ASSERT_NE(stand->image, nullptr);
        EXPECT_EQ(stand->image->Width(), 100);
    }
    // Drawn through its mask at full strength.
    Draw(StandSlots[2]);
    EXPECT_EQ(At(430, 280), DD_PackColor(0xA0, 0xA0, 0xA0));
    // One column left of the picture has to stay black, which pins the edge exactly.
    EXPECT_EQ(At(429, 280), 0);
    // Kill leaves the slot.
    StandSlots[1]->Kill();
    EXPECT_EQ(StandSlots[1], nullptr);
}

// The joined picture takes its corner from the outermost edges: left from the figure at 270, top
// from the overlay at 100. Both parts must still land on their own screen positions, which the two
// pixels at the end check.
TEST_F(MsgObjects, TheOverlayWidensThePicture) {
    PutStand(true);
    StandPicture* stand = MakeStand(0, 1, 0);
    ASSERT_NE(stand->image, nullptr);
    EXPECT_EQ(stand->x, 270);
    EXPECT_EQ(stand->y, 100);
    EXPECT_EQ(stand->image->Width(), 150);
    EXPECT_EQ(stand->image->Height(), 380);
    Draw(stand);
    EXPECT_EQ(At(400, 100), DD_PackColor(0xF0, 0xF0, 0x00));
    EXPECT_EQ(At(300, 300), DD_PackColor(0xA0, 0xA0, 0xA0));
}

// Damaged StandInfo values, one at a time: an overlay placed so far off the
// figure that the two would not fit one picture is left out (the figure
// alone is built and drawn); names that are not bare names, or 0xFF bytes,
// find no file. The picture then fades, changes expression and goes without
// fault.
TEST_F(MsgObjects, DamagedStandRecordsBuildWithoutFault) {
    PutStand();
    // 63 bytes and the terminator make a 64-byte name. The copy below is bounded by the size of
    // the field, so a longer string would be cut and not run over.
    const std::string ffs(63, '\xFF');
    struct Case {
        const char* name;
        int32_t overlayX, overlayY;
        std::string ani, picture;
        int32_t width, height;  // of the picture, 0 none
    };
    // INT32_MAX plus the overlay's width of 20 does not fit 32 bits, while 1 << 30 does but still
    // gives an impossible picture size, so both kinds are tried. At x -1 the overlay is accepted:
    // the picture runs from -1 to 370, 371 wide. Without an animation there is no picture at all,
    // whereas a bad mask name leaves the size unchanged.
    const Case cases[] = {
        {"an overlay within reach", 400, 100, "fig.ani", "fig.fil", 150, 380},
        {"overlay x INT32_MAX", INT32_MAX, 0, "fig.ani", "fig.fil", 100, 200},
        {"overlay x INT32_MIN", INT32_MIN, 0, "fig.ani", "fig.fil", 100, 200},
        {"overlay y INT32_MAX", 300, INT32_MAX, "fig.ani", "fig.fil", 100, 200},
        {"overlay y INT32_MIN", 300, INT32_MIN, "fig.ani", "fig.fil", 100, 200},
        {"overlay x 1 << 30", 1 << 30, 0, "fig.ani", "fig.fil", 100, 200},
        {"overlay y -(1 << 30)", 300, -(1 << 30), "fig.ani", "fig.fil", 100, 200},
        {"overlay x -1", -1, 280, "fig.ani", "fig.fil", 371, 200},
        {"animation name with folders", 0, 0, "..\\stand\\fig.ani", "fig.fil", 0, 0},
        {"animation name of 0xFF bytes", 0, 0, ffs, "fig.fil", 0, 0},
        {"mask name with folders", 400, 100, "fig.ani", "..\\stand\\fig.fil", 150, 380},
        {"mask name of 0xFF bytes", 400, 100, "fig.ani", ffs, 150, 380},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandInfoRec& rec = StandInfo[1];
        std::strcpy(rec.overlay, "ov.bmp");
        rec.overlayX = c.overlayX;
        rec.overlayY = c.overlayY;
        std::snprintf(rec.ani, sizeof rec.ani, "%s", c.ani.c_str());
        std::snprintf(rec.picture, sizeof rec.picture, "%s", c.picture.c_str());
        StandPicture* stand = MakeStand(0, 1, 4);
        ASSERT_NE(stand, nullptr);
        ObjManager->FlushPending();
        EXPECT_EQ(stand->image ? stand->image->Width() : 0, c.width);
        EXPECT_EQ(stand->image ? stand->image->Height() : 0, c.height);
        // Six passes for a fade of four frames, so the drawing is exercised during the fade and
        // after it.
        for (int32_t i = 0; i < 6; ++i) {
            Step();
            Draw(stand);
        }
        if (c.width == 100) {
            EXPECT_EQ(At(300, 300), DD_PackColor(0xA0, 0xA0, 0xA0)) << "the figure is drawn";
        }
        // Record 2 is intact, so this goes from a damaged look, or from none, to a good one.
        stand->ChangeTo(2, 4);
        for (int32_t i = 0; i < 6; ++i) {
            Step();
            Draw(stand);
        }
        stand->Kill();
        // Lets the killed picture be removed before the next case makes another one in slot 0.
        Step();
        EXPECT_EQ(StandSlots[0], nullptr);
    }
}

TEST_F(MsgObjects, AFadeInIsBusyUntilItIsShown) {
    PutStand();
    // Ten frames are used up exactly by the one pass below and the nine in the loop. After the
    // first pass the figure must be visible but not yet in its full colour.
    StandPicture* stand = MakeStand(0, 1, 10);
    ObjManager->FlushPending();
    EXPECT_EQ(stand->state, 0);
    EXPECT_TRUE(Adv_IsStandPictureBusy());
    Step();
    Draw(stand);
    const uint16_t faint = At(300, 300);
    EXPECT_NE(faint, 0);
    EXPECT_NE(faint, DD_PackColor(0xA0, 0xA0, 0xA0));
    for (int i = 0; i < 9; ++i) {
        Step();
        Draw(stand);
    }
    EXPECT_EQ(stand->state, STAND_SHOWN);
    EXPECT_FALSE(Adv_IsStandPictureBusy());
    EXPECT_EQ(At(300, 300), DD_PackColor(0xA0, 0xA0, 0xA0));
}

TEST_F(MsgObjects, NoFadeUnderABattleMapStillTakesOneFrame) {
    PutStand();
    // Stands in for a loaded battle map. In that case a request for 0 frames becomes 1, so the
    // picture starts in state 0 and needs a pass and a draw; without a map the same request is
    // shown at once.
    ObjManager->compose.battleMapLoaded = [] { return int32_t(1); };
    StandPicture* stand = MakeStand(0, 1, 0);
    EXPECT_EQ(stand->state, 0);
    EXPECT_EQ(stand->frames, 1);
    ObjManager->FlushPending();
    Step();
    Draw(stand);
    EXPECT_EQ(stand->state, STAND_SHOWN);
    EXPECT_EQ(At(300, 300), DD_PackColor(0xA0, 0xA0, 0xA0));
    // The hook sits on the shared manager and is taken out again, so that later pictures are not
    // treated as standing before a map.
    ObjManager->compose.battleMapLoaded = nullptr;
}

TEST_F(MsgObjects, AnExpressionChangeCrossFadesOverTwelveFrames) {
    PutStand();
    StandPicture* stand = MakeStand(0, 1, 0);
    ObjManager->FlushPending();
    // 20 units of time come to 12 frames here. From this call on, kind already names the new
    // record, while state 3 lasts as long as the old look is still fading.
    stand->ChangeTo(2, Adv_TimeToFrames(20));
    EXPECT_EQ(stand->state, 3);
    EXPECT_EQ(stand->kind, 2);
    EXPECT_EQ(stand->counter, 12);
    int frames = 0;
    // The limit of 30 ends the loop if the state never leaves 3, so a broken fade fails the count
    // below instead of hanging the test.
    while (stand->state == 3 && frames < 30) {
        Step();
        // The old look lies over the new one, fainter each frame.
        ScreenImage->Clear();
        stand->Draw();
        ++frames;
    }
    EXPECT_EQ(frames, 12);
    EXPECT_EQ(At(300, 300), DD_PackColor(0x40, 0xC0, 0x40));
    // Skipping makes the change at once.
    SkipFlag = 1;
    stand->ChangeTo(1, 12);
    EXPECT_EQ(stand->counter, 0);
    Draw(stand);
    SkipFlag = 0;
    EXPECT_EQ(stand->state, STAND_SHOWN);
    EXPECT_EQ(At(300, 300), DD_PackColor(0xA0, 0xA0, 0xA0));
}

// The figure's 0xA0 is 20 in the red channel, so 50 percent gives 10. If 150 percent were then
// applied to the shaded picture the result would be 15, below the original 20. The checks for a
// brighter red, and for exactly the first pixel at 100, therefore hold just when each shade starts
// from the kept copy.
TEST_F(MsgObjects, BrightnessIsRedrawnFromTheUnshadedCopy) {
    PutStand();
    StandPicture* stand = MakeStand(0, 1, 0);
    const uint16_t plain = stand->image->GetPixel(10, 10);
    stand->SetBrightness(50);
    const Rgb565 a = Split(plain), b = Split(stand->image->GetPixel(10, 10));
    EXPECT_EQ(b.r, a.r / 2);
    EXPECT_EQ(b.g, a.g / 2);
    EXPECT_EQ(b.b, a.b / 2);
    ASSERT_NE(stand->unshaded, nullptr);
    stand->SetBrightness(150);
    EXPECT_GT(Split(stand->image->GetPixel(10, 10)).r, a.r);
    stand->SetBrightness(100);
    EXPECT_EQ(stand->image->GetPixel(10, 10), plain);
    // The brightness snapshot draws the unshaded picture once.
    stand->SetBrightness(50);
    // The picture stays at brightness 50, yet the next draw must show the plain colour, and the
    // state must come through unchanged.
    stand->DrawPlainNext();
    Draw(stand);
    EXPECT_EQ(At(300, 300), plain);
    EXPECT_EQ(stand->state, STAND_SHOWN);
}

TEST_F(MsgObjects, TheBackgroundsEffectTintsThePicture) {
    PutStand();
    // The background has to exist before the picture is made, because the picture's effect is
    // checked right after creation with no pass in between.
    Run("push 0\npush 9\npush 0\npush 0\npush 0\ncmd 25 5");  // effect 9, the negative
    ASSERT_NE(CurrentBackground, nullptr);
    StandPicture* stand = MakeStand(0, 1, 0);
    EXPECT_EQ(stand->effect, 9);
    // The negative flips all 16 bits of the pixel. The cast is needed because ~ works on int and
    // would leave the upper bits set.
    EXPECT_EQ(stand->image->GetPixel(10, 10), uint16_t(~DD_PackColor(0xA0, 0xA0, 0xA0)));
}

TEST_F(MsgObjects, AFadeOutKillsThePictureAtItsEnd) {
    PutStand();
    StandPicture* stand = MakeStand(0, 1, 0);
    ObjManager->FlushPending();
    // Set before Close, which takes its counter from this value.
    stand->SetFadeOutFrames(3);
    stand->Close();
    EXPECT_EQ(stand->state, 2);
    EXPECT_EQ(stand->counter, 3);
    for (int i = 0; i < 3; ++i) {
        Step();
        // Each pass is followed by a draw, as in a real frame. The dead flag is read after the
        // last draw, before another DeleteDead can run.
        Draw(stand);
    }
    EXPECT_EQ(stand->dead, 1);
    EXPECT_EQ(StandSlots[0], nullptr);
}

// Covers a record whose animation file is missing and two record numbers, -1 and 818, that give no
// picture. An object is still returned for each of them and must live through its fade; just a bad
// slot number returns null.
TEST_F(MsgObjects, APictureThatCannotBeLoadedDrawsNothing) {
    StandInfo[5] = {};
    std::strcpy(StandInfo[5].ani, "missing.ani");
    for (int32_t record : {5, -1, 818}) {
        SCOPED_TRACE(record);
        StandPicture* stand = MakeStand(0, record, 4);
        ASSERT_NE(stand, nullptr);
        EXPECT_EQ(stand->image, nullptr);
        ObjManager->FlushPending();
        for (int i = 0; i < 5; ++i) {
            Step();
            Draw(stand);
        }
        EXPECT_EQ(Painted().right, 0);
        // Expression, brightness and drawing are called on a picture without an image. There is no
        // result to compare: getting through the calls is the test.
        stand->ChangeTo(1, 3);
        stand->SetBrightness(50);
        Draw(stand);
        stand->Kill();
        ObjManager->DeleteDead();
    }
    EXPECT_EQ(MakeStand(3, 1, 0), nullptr);
}

// ---------------------------------------------------------------------------
// The face icon.

TEST_F(MsgObjects, TheFaceIconFadesInBesideTheText) {
    PutInto(FaceArchive, "face", "f.bmp", Bmp(64, 64, 0x60A0E0));
    std::strcpy(StandInfo[3].face, "f.bmp");
    AdvGame->OpenMessageWindow(0);
    AdvGame->ShowMessage(0, 3, "", "x", TEXT_MESSAGE);
    ScreenObject* icon = FaceIconObj;
    ASSERT_NE(icon, nullptr);
    // The icon's position is its centre. The 64 x 64 face therefore covers cx - 32 to cx + 31, and
    // the one-pixel frame lies at cx - 33 and cx + 32.
    const int32_t cx = MessageWindowObj->x + 64, cy = MessageWindowObj->y + 58;
    EXPECT_EQ(icon->x, cx);
    EXPECT_EQ(icon->y, cy);
    ObjManager->FlushPending();
    std::vector<int32_t> alphas;
    for (int i = 0; i < 5; ++i) {
        Step();
        alphas.push_back(icon->counter);
    }
    // The strength rises by 64 a frame, so four frames reach 256, where it stays. Hiding takes the
    // same four frames.
    EXPECT_EQ(alphas, (std::vector<int32_t>{64, 128, 192, 256, 256}));
    EXPECT_EQ(icon->state, 1);
    Draw(icon);
    EXPECT_EQ(At(cx - 32, cy - 32), DD_PackColor(0x60, 0xA0, 0xE0));
    EXPECT_EQ(At(cx + 31, cy + 31), DD_PackColor(0x60, 0xA0, 0xE0));
    EXPECT_EQ(At(cx - 33, cy), UiColours[8]);  // the frame
    EXPECT_EQ(At(cx + 32, cy), UiColours[8]);
    icon->Hide();
    for (int i = 0; i < 4; ++i)
        Step();
    EXPECT_EQ(icon->state, 4);
    Draw(icon);
    EXPECT_EQ(Painted().right, 0);
}

// ---------------------------------------------------------------------------
// The hint balloon.

HintBalloon* MakeHint(int32_t x, int32_t y, const std::string& text) {
    ObjectParams p;
    p.w[1] = -1;
    p.w[2] = x;
    p.w[3] = y;
    p.SetName(text.c_str());
    return static_cast<HintBalloon*>(Adv_AddObject(new HintBalloon, &p));
}

TEST_F(MsgObjects, TheBalloonStaysOnTheScreen) {
    struct Case {
        const char* what;
        int32_t x, y, n;
        int32_t left, top, right, bottom;
    };
    // Ten bytes at 6 pixels and 8 pixels of margin on each side make 76 wide; the height is 24. At
    // x 620 the balloon would span 582..658 and is moved left to 556..632. At y 5 it would start
    // at -7 and is moved down to 8. The size does not change when it is moved.
    const Case cases[] = {
        {"in the open", 300, 200, 10, 300 - 30 - 8, 188, 300 - 30 - 8 + 76, 212},
        {"near the right edge it ends at 632", 620, 200, 10, 556, 188, 632, 212},
        {"over a button at x 10 it starts at 8", 10, 200, 10, 8, 188, 84, 212},
        {"near the bottom it ends at 472", 300, 470, 10, 262, 448, 338, 472},
        {"near the top it starts at 8", 300, 5, 10, 262, 8, 338, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HintBalloon* hint = MakeHint(c.x, c.y, std::string(size_t(c.n), 'h'));
        EXPECT_EQ(hint->left, c.left);
        EXPECT_EQ(hint->top, c.top);
        EXPECT_EQ(hint->right, c.right);
        EXPECT_EQ(hint->bottom, c.bottom);
        ASSERT_NE(hint->label, nullptr);
        EXPECT_EQ(hint->label->x, c.left + 8);
        EXPECT_EQ(hint->label->y, c.top + 4);
        EXPECT_EQ(hint->label->textKind, uint32_t(TEXT_SMALL));
        hint->Kill();
    }
}

// 64 two-byte characters are 128 bytes. A plain cut at 127 would split the last one, so 126
// remain. With one single byte in front, 127 bytes end exactly after the 63rd character and are
// kept whole.
TEST_F(MsgObjects, HintTextsKeepAtMost127Bytes) {
    const std::string wide = "\x82\xA0";
    std::string even, odd = "x";
    for (int i = 0; i < 64; ++i)
        even += wide;
    odd += even;
    EXPECT_EQ(std::strlen(MakeHint(300, 200, even)->text), 126u);
    HintBalloon* hint = MakeHint(300, 200, odd);
    EXPECT_EQ(std::strlen(hint->text), 127u);
    EXPECT_EQ(std::memcmp(hint->text, odd.data(), 127), 0);
}

TEST_F(MsgObjects, TheBalloonOpensGlowsAndCloses) {
    HintBalloon* hint = MakeHint(300, 200, "help");
    ObjManager->FlushPending();
    std::vector<int32_t> opening, glow;
    for (int i = 0; i < 6; ++i) {
        Step();
        opening.push_back(hint->counter);
    }
    EXPECT_EQ(opening, (std::vector<int32_t>{6, 11, 15, 18, 20, 21}));
    EXPECT_EQ(hint->state, 1);
    // The glow is at its full 256 when the opening ends, then falls by 32 a frame. Eight frames
    // bring it to 0, and the ninth shows that it does not go below.
    EXPECT_EQ(hint->glow, 256);
    for (int i = 0; i < 9; ++i) {
        Step();
        glow.push_back(hint->glow);
    }
    EXPECT_EQ(glow, (std::vector<int32_t>{224, 192, 160, 128, 96, 64, 32, 0, 0}));
    // Drawn open: the body inside the frame, the shadow to the right.
    Draw(hint);
    EXPECT_NE(At(hint->left + 4, hint->top + 12), 0);
    EXPECT_EQ(At(hint->right + 20, hint->top + 12), 0);
    // Kept aside because Close clears the balloon's own pointer, and the label still has to be
    // checked afterwards.
    TextObject* label = hint->label;
    hint->Close();
    EXPECT_EQ(hint->label, nullptr);
    EXPECT_EQ(label->state == 1 || label->dead, true);  // the label closes with it
    std::vector<int32_t> closing;
    for (int i = 0; i < 6; ++i) {
        // The counter is read before each Step, since the last Step may remove the balloon. On the
        // way down it loses 6, 5, 4, 3 and 2, the steps of the opening in the same order.
        closing.push_back(hint->counter);
        Step();
    }
    EXPECT_EQ(closing, (std::vector<int32_t>{21, 15, 10, 6, 3, 1}));
}

// ---------------------------------------------------------------------------
// The notice line.

NoticeLine* MakeNotice(const std::string& text) {
    ObjectParams p;
    p.w[8] = UiColours[6];
    p.SetName(text.c_str());
    return static_cast<NoticeLine*>(Adv_AddObject(new NoticeLine, &p));
}

TEST_F(MsgObjects, ANoticeOfTwentyBytesIsItsOwnLength) {
    NoticeLine* notice = MakeNotice(std::string(20, 'n'));
    // The label starts at x 6 and 20 bytes take 6 pixels each, so the bar ends with the text at 6
    // + 120 = 126.
    EXPECT_EQ(notice->width, 126);
    EXPECT_EQ(CurrentNotice, notice);
    ASSERT_NE(notice->label, nullptr);
    EXPECT_EQ(notice->label->x, 6);
    EXPECT_EQ(notice->label->y, 460);
    EXPECT_EQ(notice->label->width, 136);
    ObjManager->FlushPending();
    int updates = 0;
    int shown = 0;
    while (!notice->dead && updates < 400) {
        // UpdateAll alone and not Step: DeleteDead would remove the notice while the loop still
        // reads its dead flag.
        ObjManager->UpdateAll();
        ++updates;
        if (notice->state == 1)
            ++shown;
    }
    // Six frames opening, 128 shown (the last one closes it), six closing.
    EXPECT_EQ(updates, 140);
    // The state is read after each update. The sixth update already leaves the notice in state 1
    // and the 134th leaves it closing, so updates 6 to 133 are counted, which is 128.
    EXPECT_EQ(shown, 128);
    EXPECT_EQ(CurrentNotice, nullptr);
}

TEST_F(MsgObjects, ANoticeIsDrawnAsABarWithAPulse) {
    NoticeLine* notice = MakeNotice(std::string(20, 'n'));
    ObjManager->FlushPending();
    for (int i = 0; i < 6; ++i)
        Step();
    ASSERT_EQ(notice->state, 1);
    Draw(notice);
    const Rect bar = Painted();
    EXPECT_EQ(bar.left, 0);
    EXPECT_EQ(bar.top, 456);
    EXPECT_EQ(bar.right, 126);
    EXPECT_EQ(bar.bottom, 480);
    // Taken on the frame in which the bar has just opened, as the base value for the pulse. 31
    // passes later the same pixel must have more red.
    const uint16_t dim = At(60, 468);
    for (int i = 0; i < 31; ++i)
        Step();
    Draw(notice);
    EXPECT_GT(Split(At(60, 468)).r, Split(dim).r);  // the highlight at its brightest
}

TEST_F(MsgObjects, NoNoticeWhileAModalMenuOrABattleIsUp) {
    struct Case {
        const char* what;
        uint32_t systemState, waitState;
    };
    // Each case sets both states, so nothing carries over from the one before. Either state alone
    // is enough to refuse the notice.
    for (const Case& c : {Case{"the game-over menu", 0x80000, WAIT_RUNNING},
                          Case{"a battle", SYS_NORMAL, WAIT_BATTLE_START},
                          Case{"the character selection", SYS_NORMAL, WAIT_CHAR_SELECT}}) {
        SCOPED_TRACE(c.what);
        Adv_SetSystemState(c.systemState);
        Adv_SetWaitState(c.waitState);
        NoticeLine* notice = MakeNotice("refused");
        // The refusal shows at creation, where no label is made. After the pass just the global is
        // checked, because the notice itself may have been removed.
        EXPECT_EQ(notice->label, nullptr);
        ObjManager->FlushPending();
        Step();
        EXPECT_EQ(CurrentNotice, nullptr);
    }
    // A notice that is up goes when such a state comes.
    Adv_SetSystemState(SYS_NORMAL);
    Adv_SetWaitState(WAIT_RUNNING);
    NoticeLine* notice = MakeNotice("saved");
    // Remembered while the notice is certainly alive, so the label can be checked on its own after
    // the notice has died.
    TextObject* label = notice->label;
    ASSERT_NE(label, nullptr);
    ObjManager->FlushPending();
    Step();
    Adv_SetSystemState(0x80000);
    // One update must end both the notice and its label, without a closing animation. DeleteDead
    // is left out so that both flags can still be read.
    ObjManager->UpdateAll();
    EXPECT_EQ(notice->dead, 1);
    EXPECT_EQ(label->dead, 1);
}

// ---------------------------------------------------------------------------
// The confirm box.

TEST_F(MsgObjects, TheConfirmBoxOpensFromAWideFlatLine) {
    PutFile("MessageBox.bmp", Bmp(100, 40, 0xF0F0F0));
    ObjectParams p;
    p.SetName("ok?");
    auto* box = static_cast<ConfirmBox*>(Adv_AddObject(new ConfirmBox, &p));
    ASSERT_NE(box->image, nullptr);
    ASSERT_NE(box->label, nullptr);
    // The label is centred on row 232 by its real height. That is the height of its rendered image
    // if it has one, otherwise the computed text height.
    const int32_t h = box->label->image ? box->label->image->Height() : box->label->GetTextHeight();
    EXPECT_EQ(box->label->y, 232 - h / 2);
    ObjManager->FlushPending();
    Step();  // counter 6 of 21
    Draw(box);
    const Rect opening = Painted();
    EXPECT_GT(opening.right - opening.left, 100);  // wider than the picture
    EXPECT_LT(opening.bottom - opening.top, 20);   // and flat
    for (int i = 0; i < 5; ++i)
        Step();
    ASSERT_EQ(box->state, 1);
    Draw(box);
    const Rect open = Painted();
    // The 100 x 40 picture is centred on x 320, so it covers 270..370 and 204..244. The shadow
    // adds 8 to the right and bottom edges, giving 378 and 252.
    EXPECT_EQ(open.left, 270);
    EXPECT_EQ(open.top, 204);
    EXPECT_EQ(open.right, 378);  // with the shadow 8 pixels right and down
    EXPECT_EQ(open.bottom, 252);
    box->Close();
    for (int i = 0; i < 5; ++i)
        Step();
    EXPECT_EQ(box->state, 2);
    // The counter falls 21, 15, 10, 6, 3, 1, so after five passes the box is still there with 1
    // left.
    EXPECT_EQ(box->counter, 1);
    Step();  // closed: gone
    const auto& top = ObjManager->Layer(LAYER_TOP);
    // Compares pointer values in the layer and does not read the box, which no longer exists as
    // far as the manager is concerned.
    EXPECT_EQ(std::find(top.begin(), top.end(), box), top.end());
}

}  // namespace
}  // namespace adv_test
