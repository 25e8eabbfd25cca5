// The name plate's opening, hiding and closing (with the instant-window
// option and during its opening), the save slot's hint window (its frame on
// the screen, the empty page and its texts, the ramp and the flash, as
// drawn) and the confirmation dialog that answers yes at once.
#include "screens/namewindow.h"

#include "adv/ani.h"
#include "adv/message.h"
#include "adv/saveload.h"
#include "adv/text.h"
#include "platform/host/host.h"
#include "screens/confirmdialog.h"
#include "tests/screens/screens_fixture.h"
#include "tools/fixtures/gfxwriters.h"

namespace {

using namespace screens_test;

// In C++20 a u8 literal is made of char8_t, which std::string does not take; the cast keeps the
// UTF-8 bytes, the encoding PendingTexts returns.
std::string U8(const char8_t* s) {
    return reinterpret_cast<const char*>(s);
}

class Framed : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        SystemState = SYS_NORMAL;
        ScriptWaitState = WAIT_RUNNING;
        // A chapter of -1 makes a slot empty. Only the chapter is reset here, so a test that fills
        // a header clears the rest itself.
        for (SaveSlotHeader& h : SlotHeaders)
            h.chapter = -1;
    }
    // The table entry is cleared before the animation it points to is deleted, and the sheet goes
    // back to the image cache while that still exists: the base TearDown deletes the cache.
    void TearDown() override {
        SystemAnis[8] = nullptr;
        delete plateAni_;
        plateAni_ = nullptr;
        if (plateSheet_)
            ImgCache->Release(plateSheet_);
        plateSheet_ = nullptr;
        ScreensTest::TearDown();
    }
    // New objects enter their layers only after UpdateAll, so one made just before a Step is not
    // yet in its layer for that update. Tests that count frames call FlushPending first.
    void Step() {
        ObjManager->UpdateAll();
        ObjManager->FlushPending();
        ObjManager->DeleteDead();
    }
    // The plate's cells: body (tick 0) 40 x 10, border (tick 1) 40 x 10,
    // shadow (tick 2) 40 x 10, each with its origin at its centre.
    void PutPlateAni() {
        FixturePicture sheet{40, 30, std::vector<uint32_t>(40 * 30, 0)};
        // Three bands of ten rows, one for each cell, in different colours, so that a single pixel
        // tells which cell was drawn last there.
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 40; ++x)
                sheet.rgb[size_t(y) * 40 + x] = y < 10 ? 0x2040C0 : y < 20 ? 0xF0F0F0 : 0x101010;
        std::vector<uint8_t> bmp = Fixture_BmpWrite(sheet, {});
        PutFile("Plate.bmp", std::string(bmp.begin(), bmp.end()));
        // Each cell is x, y, width, height and origin; each sequence entry is a cell shown for one
        // tick, so tick n picks cell n.
        FixtureAni a{"Plate.bmp",
                     {{0, 0, 40, 10, 20, 5}, {0, 10, 40, 10, 20, 5}, {0, 20, 40, 10, 20, 5}},
                     {{{0, 1}, {1, 1}, {2, 1}}}};
        std::vector<uint8_t> ani = Fixture_AniWrite(a);
        PutFile("Plate.ani", std::string(ani.begin(), ani.end()));
        plateSheet_ = ImgCache->Get(AdvArchive, "Plate.bmp", 1);
        plateAni_ = new AniFile;
        // A failed ASSERT leaves only this helper and the calling test runs on, with SystemAnis[8]
        // still null. TearDown frees the animation either way.
        ASSERT_TRUE(plateAni_->Load(AdvArchive, "Plate.ani", plateSheet_));
        SystemAnis[8] = plateAni_;
    }
    // Words 2 and 3 are the plate's centre. With cells of 40 x 10 and their origin at (20, 5), the
    // full plate covers columns 98 to 137 and rows 300 to 309.
    NameWindow* MakePlate() {
        ObjectParams p = Words({{1, 0}, {2, 118}, {3, 305}});
        return static_cast<NameWindow*>(Adv_AddObject(Screen_New(SCREEN_NAME_WINDOW), &p));
    }
    HintWindow* MakeHintWindow(int32_t x, int32_t y, int32_t slot = 0) {
        ObjectParams p = Words({{1, slot}, {2, x}, {3, y}});
        return static_cast<HintWindow*>(Adv_AddObject(Screen_New(SCREEN_HINT_WINDOW), &p));
    }

    AniFile* plateAni_ = nullptr;
    Image* plateSheet_ = nullptr;
};

// ---------------------------------------------------------------------------
// The name plate.

TEST_F(Framed, ThePlateOpensTallFirstAndWideLast) {
    NameWindow* plate = MakePlate();
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(plate->layer, LAYER_WINDOW);
    EXPECT_EQ(plate->state, 0);
    ObjManager->FlushPending();
    std::vector<int32_t> v, h;
    for (int i = 0; i < 12; ++i) {
        // Cleared before each step, so that the two bits checked below were set by this very step.
        RedrawFlags = 0;
        Step();
        EXPECT_EQ(RedrawFlags & 0x3, 0x3u);
        v.push_back(plate->vertical);
        h.push_back(plate->horizontal);
    }
    // The vertical size grows by 12, 11, 10 down to 1, which adds up to 78; the horizontal grows
    // by 0, 1, 2 up to 11, which adds up to 66. The plate is therefore nearly at full height while
    // it is still narrow.
    EXPECT_EQ(v, (std::vector<int32_t>{12, 23, 33, 42, 50, 57, 63, 68, 72, 75, 77, 78}));
    EXPECT_EQ(h, (std::vector<int32_t>{0, 1, 3, 6, 10, 15, 21, 28, 36, 45, 55, 66}));
    EXPECT_EQ(plate->state, 1);
}

TEST_F(Framed, ClosingDuringTheOpeningShrinksFromFullOverTwelveFrames) {
    NameWindow* plate = MakePlate();
    ObjManager->FlushPending();
    for (int i = 0; i < 7; ++i)
        Step();
    // The step counts down from 12, so seven frames leave 5. The sizes are then 63 and 21, and
    // Close sets both to 78 instead of shrinking from there.
    ASSERT_EQ(plate->step, 5);
    plate->Close();
    EXPECT_EQ(plate->state, 2);
    EXPECT_EQ(plate->vertical, 78);
    EXPECT_EQ(plate->horizontal, 78);
    int frames = 0;
    std::vector<int32_t> v;
    // The plate is watched through its layer because DeleteDead frees it in the last Step, after
    // which the pointer must not be read. The limit of 30 ends the loop if it never goes.
    while (ObjManager->Layer(LAYER_WINDOW).size() == 1 && frames < 30) {
        v.push_back(plate->vertical);
        Step();
        ++frames;
    }
    EXPECT_EQ(frames, 12);
    EXPECT_EQ(v.front(), 78);
    // Sizes are noted before each Step, so the last one noted is the 1 from which the twelfth step
    // removes the plate.
    EXPECT_EQ(v.back(), 1);
}

TEST_F(Framed, WithInstantWindowsThePlateHidesAndShowsInTheSameFrame) {
    PutPlateAni();
    // The option has to be set before the plate is made: the plate is already in state 1 when the
    // creation returns, without a single update.
    Config.optInstantWindow = 1;
    NameWindow* plate = MakePlate();
    EXPECT_EQ(plate->state, 1);
    ScreenImage->Clear();
    plate->Draw();
    EXPECT_EQ(ScreenImage->GetPixel(118, 305), DD_PackColor(0xF0, 0xF0, 0xF0));  // the border
    plate->Hide();
    EXPECT_EQ(plate->state, 4);
    ScreenImage->Clear();
    plate->Draw();
    EXPECT_TRUE(MatchesModel(Screen(), [](int, int) { return uint16_t(0); }));
    plate->Show();
    EXPECT_EQ(plate->state, 1);
    ScreenImage->Clear();
    plate->Draw();
    // The left edge is 118 - 20 = 98 and the top 305 - 5 = 300, so column 97 is the first one
    // outside.
    EXPECT_EQ(ScreenImage->GetPixel(98, 300), DD_PackColor(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(ScreenImage->GetPixel(97, 300), 0);
    // Closing kills it at once.
    plate->Close();
    // Close only marks the plate dead; no DeleteDead has run, so the object can still be read
    // here.
    EXPECT_EQ(plate->dead, 1);
}

TEST_F(Framed, AnOpeningPlateIsDrawnScaledAboutItsCentre) {
    PutPlateAni();
    NameWindow* plate = MakePlate();
    ObjManager->FlushPending();
    for (int i = 0; i < 6; ++i)
        Step();
    ScreenImage->Clear();
    plate->Draw();
    // Horizontal 15 of 78: about a fifth of the 40 pixels; vertical 57 of 78.
    int32_t left = 640, right = 0;
    // 15 / 78 of 40 pixels is about 7.7, and the bounds of 6 to 10 leave room for rounding. If
    // nothing is drawn, right - left is -640 and only the last check fails.
    for (int32_t x = 0; x < 640; ++x)
        if (ScreenImage->GetPixel(x, 305) != 0) {
            left = std::min(left, x);
            right = std::max(right, x + 1);
        }
    EXPECT_GT(left, 98);
    EXPECT_LT(right, 138);
    EXPECT_LE(right - left, 10);
    EXPECT_GE(right - left, 6);
}

// ---------------------------------------------------------------------------
// The slot's hint window.

TEST_F(Framed, TheHintWindowStaysWithinTheScreen) {
    struct Case {
        int32_t y, top, bottom;
    };
    // The window is 320 x 100 about the given point and is shifted, not cut, to stay within rows 8
    // to 472. For y = 460 it would span 410 to 510, so it moves up to 372 to 472 and its centre
    // becomes 422.
    for (const Case& c : {Case{460, 372, 472}, Case{20, 8, 108}, Case{200, 150, 250}}) {
        SCOPED_TRACE(c.y);
        HintWindow* w = MakeHintWindow(454, c.y);
        EXPECT_EQ(w->left, 294);
        EXPECT_EQ(w->right, 614);
        EXPECT_EQ(w->top, c.top);
        EXPECT_EQ(w->bottom, c.bottom);
        EXPECT_EQ(w->centreY, (c.top + c.bottom) / 2);
        w->Kill();
        // The window is still pending, as no Step has run; it is moved into its layer so that
        // DeleteDead finds it there.
        ObjManager->FlushPending();
        ObjManager->DeleteDead();
    }
}

TEST_F(Framed, AnEmptySlotInTheSlotListShowsOneLineAndNoInstructions) {
    struct Case {
        const char* what;
        uint32_t state;
        int32_t mouse;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"the slot list", SYS_SLOT_LIST, 1, {U8(u8"<<　ＮＯ　ＤＡＴＡ　>>")}},
        {"during play, by mouse",
         SYS_NORMAL,
         1,
         {U8(u8"<<　ＮＯ　ＤＡＴＡ　>>"), U8(u8"※左クリックでセーブ@n　右クリックでロード")}},
        {"during play, by keys",
         SYS_NORMAL,
         0,
         {U8(u8"<<　ＮＯ　ＤＡＴＡ　>>"), U8(u8"※Ａボタンでセーブ@n　Ｂボタンでロード")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SystemState = c.state;
        game_.cursorVisible = c.mouse;
        HintWindow* w = MakeHintWindow(454, 200);
        // The text objects are read before FlushPending, since PendingTexts looks only at the
        // pending list.
        EXPECT_EQ(PendingTexts(), c.texts);
        // The texts are in the window's text picture: nothing below the one
        // line in the slot list, the instructions from row 48 otherwise.
        int64_t below = 0;
        ASSERT_TRUE(w->textImage->HasMask());
        for (int32_t y = 64; y < 96; ++y)
            for (int32_t x = 0; x < 180; ++x)
                below += w->textImage->Mask()[size_t(y) * 180 + x];
        // Rows 64 to 95 lie below the single line, so ink there means that the instructions were
        // really rendered and not merely created as text objects.
        EXPECT_EQ(below > 0, c.texts.size() == 2);
        w->Kill();
        ObjManager->FlushPending();
        ObjManager->DeleteDead();
    }
}

TEST_F(Framed, TheHintWindowOfAUsedSlotShowsItsHeader) {
    SaveSlotHeader& h = SlotHeaders[7];
    h.chapter = 0;
    std::snprintf(h.caption, sizeof h.caption, "%s", "saved line");
    h.year = 2026;
    h.month = 1;
    h.day = 2;
    h.hour = 3;
    h.minute = 4;
    h.second = 5;
    // The pixels differ from place to place, so a thumbnail that was shifted, flipped or read with
    // a wrong row length would not compare equal.
    const Picture thumb = Pattern(128, 96, 3);
    for (int32_t y = 0; y < 96; ++y)
        for (int32_t x = 0; x < 128; ++x)
            h.thumbnail[y][x] = thumb.At(x, y);
    struct Case {
        uint32_t state;
        std::vector<std::string> texts;
    };
    // The same in the slot list and in play (the save bar): the caption and
    // the time, no instructions.
    for (const uint32_t state : {SYS_SLOT_LIST, SYS_NORMAL}) {
        SystemState = state;
        HintWindow* w = MakeHintWindow(454, 200, 7);
        EXPECT_EQ(PendingTexts(), (std::vector<std::string>{"saved line", "2026/01/02 03:04:05"}));
        EXPECT_EQ(ReadImage(w->thumbnail).px, thumb.px);
        w->Kill();
        ObjManager->FlushPending();
        ObjManager->DeleteDead();
    }
    // The headers are global and SetUp resets only the chapter, so the caption, time and thumbnail
    // would otherwise stay for later tests.
    h = SaveSlotHeader{};
}

TEST_F(Framed, TheLongestCaptionOfAUsedSlotEndsAboveItsTime) {
    // 26 full-width characters, as long as a caption gets: its lines end
    // above row 72, where the time begins, with an empty row between.
    SaveSlotHeader& h = SlotHeaders[3];
    h.chapter = 0;
    const std::string caption =
        Host_Utf8ToSjis(U8(u8"この町には、古い言い伝えがある。星の降る夜、塔の鐘が"));
    // Shift-JIS takes two bytes for each of the 26 characters. The length is checked first because
    // the copy below takes sizeof h.caption bytes whatever the string holds.
    ASSERT_EQ(caption.size(), 52u);
    std::memcpy(h.caption, caption.data(), sizeof h.caption);
    SystemState = SYS_NORMAL;
    HintWindow* w = MakeHintWindow(454, 200, 3);
    ASSERT_TRUE(w->textImage->HasMask());
    // Sum of the text mask over one row of the picture, 180 pixels wide; 0 means an empty row.
    auto ink = [&](int32_t y) {
        int64_t sum = 0;
        for (int32_t x = 0; x < 180; ++x)
            sum += w->textImage->Mask()[size_t(y) * 180 + x];
        return sum;
    };
    int32_t last = -1;
    for (int32_t y = 0; y < 72; ++y)
        if (ink(y) > 0)
            last = y;
    EXPECT_GT(last, 40) << "the caption is not three lines";
    // At most row 70 may hold ink, which keeps row 71 empty between the caption and the time.
    EXPECT_LT(last, 71) << "the caption runs into the time";
    EXPECT_GT(ink(80), 0) << "no time";
    w->Kill();
    ObjManager->FlushPending();
    ObjManager->DeleteDead();
    h = SaveSlotHeader{};
}

TEST_F(Framed, TheHintWindowRampsFlashesAndShowsTheNoDataPicture) {
    Picture none = Pattern(128, 96, 7);
    // Slot 0 is empty, so the window shows this picture in place of a saved thumbnail.
    PutBmp("NoData.bmp", none);
    HintWindow* w = MakeHintWindow(454, 200);
    ObjManager->FlushPending();
    std::vector<int32_t> ramp;
    for (int i = 0; i < 6; ++i) {
        Step();
        ramp.push_back(w->counter);
    }
    // The counter grows by 6, 5, 4, 3, 2 and 1, 21 in all; the step that reaches 21 also sets
    // state 1 and starts the flash at 256.
    EXPECT_EQ(ramp, (std::vector<int32_t>{6, 11, 15, 18, 20, 21}));
    EXPECT_EQ(w->state, 1);
    EXPECT_EQ(w->flash, 256);
    for (int i = 0; i < 8; ++i)
        Step();
    EXPECT_EQ(w->flash, 0);
    ScreenImage->Clear();
    w->Draw();
    // The thumbnail at (left + 6, top + 2), opaque; the bars beside it.
    EXPECT_EQ(ScreenImage->GetPixel(w->left + 6, w->top + 2), none.At(0, 0));
    EXPECT_EQ(ScreenImage->GetPixel(w->left + 6 + 127, w->top + 2 + 95), none.At(127, 95));
    EXPECT_EQ(ScreenImage->GetPixel(w->left + 3, w->top + 50), DD_PackColor(64, 192, 64));
    EXPECT_EQ(ScreenImage->GetPixel(w->right - 3, w->top + 50), DD_PackColor(64, 192, 64));
    EXPECT_EQ(ScreenImage->GetPixel(w->right + 20, w->top + 50), 0);
    // Closing shrinks it back to nothing.
    w->Close();
    std::vector<int32_t> closing;
    for (int i = 0; i < 6; ++i) {
        closing.push_back(w->counter);
        Step();
    }
    // Noted before each Step: the counter falls by 6, 5, 4, 3 and 2 to 1, and the sixth step
    // removes the window, so w is not read after the loop.
    EXPECT_EQ(closing, (std::vector<int32_t>{21, 15, 10, 6, 3, 1}));
    EXPECT_TRUE(ObjManager->LayerEmpty(LAYER_DEFAULT));
}

// ---------------------------------------------------------------------------
// The confirmation dialog.

TEST_F(Framed, TheConfirmDialogAnswersYesAndGoesUnseen) {
    for (int32_t kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(kind);
        // Reset for each kind, so that the 1 below comes from this dialog and not from the one
        // before.
        ConfirmResult = 0;
        ObjectParams p = Words({{1, kind}});
        ScreenObject* dialog = Adv_AddObject(Screen_New(SCREEN_CONFIRM_DIALOG), &p);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(ConfirmResult, 1);
        EXPECT_EQ(dialog->kind, kind);
        // The answer is set and the dialog is dead as soon as Adv_AddObject returns. The one Step
        // below flushes and deletes it with no drawing in between, so it is never seen.
        EXPECT_EQ(dialog->dead, 1);
        Step();
        for (int32_t layer = 0; layer < OBJ_LAYER_COUNT; ++layer)
            EXPECT_TRUE(ObjManager->LayerEmpty(layer));
    }
}

}  // namespace
