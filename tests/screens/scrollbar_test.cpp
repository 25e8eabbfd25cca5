// The scroll bar: its model at the edges (position, page, range, thumb),
// where a click falls, the arrows, the slide in and out with and without
// InstantMenus, and the pictures it builds from its cells.
#include "screens/scrollbar.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "adv/ani.h"
#include "platform/host/host_input.h"
#include "screens_fixture.h"
#include "tools/fixtures/gfxwriters.h"

namespace screens_test {
namespace {

// Each channel uses just the bits that a 5-6-5 pixel keeps, so the colours survive conversion
// exactly: 0xF8 >> 3 is 31 and 0xFC >> 2 is 63, the values the picture test compares with.
constexpr uint32_t kTop = 0xF80000, kMiddle = 0x00FC00, kBottom = 0x0000F8;

// Supplies a three-colour cell sheet through SystemAnis[1], so that a pixel's colour tells which
// cell was drawn there.
class Bar : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // Animation 0 the track, 1 the thumb (the same three colours), 2 the
        // arrows; every cell 24 x 8.
        FixturePicture p{72, 8, std::vector<uint32_t>(72 * 8, 0)};
        const uint32_t colours[3] = {kTop, kMiddle, kBottom};
        // The sheet is three cells side by side, so x / 24 picks the colour: 0 to 23 top, 24 to 47
        // middle, 48 to 71 bottom.
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 72; ++x)
                p.rgb[size_t(y) * 72 + x] = colours[x / 24];
        const std::vector<uint8_t> bmp = Fixture_BmpWrite(p, FixtureBmpOptions{});
        PutFile("BarSheet.bmp", std::string(bmp.begin(), bmp.end()));
        FixtureAni a;
        a.sheet = "BarSheet.bmp";
        a.cells = {{0, 0, 24, 8, 0, 0}, {24, 0, 24, 8, 0, 0}, {48, 0, 24, 8, 0, 0}};
        a.anims = {{{0, 1}, {1, 1}, {2, 1}}, {{0, 1}, {1, 1}, {2, 1}}, {{0, 1}, {2, 1}}};
        const std::vector<uint8_t> ani = Fixture_AniWrite(a);
        PutFile("ScrollBar.ani", std::string(ani.begin(), ani.end()));
        // The sheet must exist before the cells load, because Load is given its pointer.
        sheet_ = std::make_unique<Image>(AdvArchive, "BarSheet.bmp", 1);
        ASSERT_TRUE(cells_.Load(AdvArchive, "ScrollBar.ani", sheet_.get()));
        SystemAnis[1] = &cells_;
    }
    void TearDown() override {
        // The global points at a member of this fixture, so it is cleared before the fixture goes
        // away.
        SystemAnis[1] = nullptr;
        ScreensTest::TearDown();
    }
    // Words 2 to 5 are the left, top, right and bottom edges, which gives a track 24 wide and 400
    // high. The object manager keeps the bar, so tests end it with Kill and DeleteDead, not with
    // delete.
    ScrollBar* Make(int32_t position, int32_t page, int32_t range) {
        const ObjectParams p =
            Words({{2, 616}, {3, 24}, {4, 640}, {5, 424}, {8, position}, {9, page}, {10, range}});
        auto* bar = dynamic_cast<ScrollBar*>(Adv_AddObject(Screen_New(SCREEN_SCROLL_BAR), &p));
        ObjManager->FlushPending();
        return bar;
    }

    // Members are destroyed in reverse order, so cells_ goes before the sheet it was loaded with.
    std::unique_ptr<Image> sheet_;
    AniFile cells_;
};

TEST_F(Bar, TheModelAtItsEdges) {
    struct Case {
        const char* name;
        int32_t position, page, range;
        int32_t wantPosition, wantPage, thumbTop, thumbBottom, thumbHeight;
    };
    // Position is held to 0 through range - page, and each division rounds down on its own. For
    // the config panel the top is 24 + 28 = 52 and the bottom 24 + 219 + 1 = 244, yet the height
    // is 190 + 1 = 191, not 244 - 52 = 192.
    const Case cases[] = {
        {"below 0", -5, 10, 109, 0, 10, 24, 24 + 4000 / 109 + 1, 400 * 10 / 109 + 1},
        {"past the end", 200, 10, 109, 99, 10, 24 + 400 * 99 / 109, 425, 400 * 10 / 109 + 1},
        {"a page larger than the range", 0, 4, 2, 0, 2, 24, 425, 401},
        {"a range of 0 counts as 1", 3, 0, 0, 1, 0, 424, 425, 1},
        {"the config panel", 60, 400, 840, 60, 400, 24 + 400 * 60 / 840, 24 + 400 * 460 / 840 + 1,
         400 * 400 / 840 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollBar* bar = Make(c.position, c.page, c.range);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->position, c.wantPosition);
        EXPECT_EQ(bar->page, c.wantPage);
        EXPECT_EQ(bar->thumbTop, c.thumbTop);
        EXPECT_EQ(bar->thumbBottom, c.thumbBottom);
        ASSERT_NE(bar->thumb, nullptr);
        EXPECT_EQ(bar->thumb->Height(), c.thumbHeight);
        EXPECT_EQ(bar->track->Height(), 400);
        // Removes this case's bar so that the next one starts without it.
        bar->Kill();
        ObjManager->DeleteDead();
    }
}

TEST_F(Bar, SetPositionKeepsTheBarInsideItsRange) {
    ScrollBar* bar = Make(0, 10, 109);
    // The last valid position is 109 - 10 = 99. The two 32-bit extremes would overflow if page
    // were added or the track height multiplied in before the clamp.
    for (const auto& [set, want] : std::vector<std::pair<int32_t, int32_t>>{
             {-1, 0}, {0, 0}, {50, 50}, {99, 99}, {100, 99}, {INT32_MAX, 99}, {INT32_MIN, 0}}) {
        bar->SetPosition(set);
        EXPECT_EQ(bar->position, want) << set;
    }
}

TEST_F(Bar, HitTestPartTellsPagingFromTheThumb) {
    ScrollBar* bar = Make(50, 10, 109);
    // Here the thumb runs from 24 + 183 = 207 to 24 + 220 + 1 = 245, and both end rows count as
    // thumb. Above it the part is 0, below it 1.
    const int32_t t = bar->thumbTop, b = bar->thumbBottom;
    EXPECT_EQ(bar->HitTestPart(0, t - 1), 0);
    EXPECT_EQ(bar->HitTestPart(0, t), 2);
    EXPECT_EQ(bar->HitTestPart(9999, (t + b) / 2), 2) << "x is not looked at";
    EXPECT_EQ(bar->HitTestPart(0, b), 2);
    EXPECT_EQ(bar->HitTestPart(0, b + 1), 1);
}

TEST_F(Bar, SlidesInAfterADelayAndOutToItsDeath) {
    struct Case {
        bool instant;
        std::vector<int32_t> in;  // the appear step after each update
        int32_t outUpdates;       // updates after Close until it is dead
    };
    for (const Case& c : {Case{false, {1, 2, 3, 4, 5, 6}, 6}, Case{true, {6}, 1}}) {
        SCOPED_TRACE(c.instant);
        // Set before the bar is made, so that the whole slide runs under one setting.
        Config.optInstantMenus = c.instant;
        ScrollBar* bar = Make(0, 10, 109);
        EXPECT_EQ(bar->delay, 0) << "Init's own update counts the delay down";
        EXPECT_EQ(bar->appear, 0);
        std::vector<int32_t> steps;
        for (size_t i = 0; i < c.in.size(); ++i) {
            ObjManager->UpdateAll();
            steps.push_back(bar->appear);
        }
        EXPECT_EQ(steps, c.in);
        EXPECT_EQ(bar->state, 1);
        bar->Close();
        int32_t n = 0;
        // The dead bar can still be read here because DeleteDead runs only after the loop. The
        // limit of 20 keeps a bar that never dies from hanging the test.
        while (!bar->dead && n < 20) {
            ObjManager->UpdateAll();
            ++n;
        }
        EXPECT_EQ(n, c.outUpdates);
        ObjManager->DeleteDead();
    }
}

TEST_F(Bar, PulsesAndShowsTheArrowsOnlyWhereItCanMove) {
    Config.optInstantMenus = 1;
    ScrollBar* bar = Make(0, 10, 109);
    // With instant menus a single update completes the slide, so the pulses below are counted from
    // the first update in state 1.
    ObjManager->UpdateAll();
    ASSERT_EQ(bar->state, 1);
    std::vector<int32_t> pulses;
    for (int i = 0; i < 42; ++i) {
        ObjManager->UpdateAll();
        pulses.push_back(bar->pulse);
    }
    // The pulse climbs by 3 an update: 123 + 39 * 3 = 240 at index 39, where it turns and falls to
    // 237.
    EXPECT_EQ(pulses.front(), 123);
    EXPECT_EQ(pulses[39], 240);
    EXPECT_EQ(pulses[40], 237);
    // The arrows: blue (the arrow cell 2) at (621, 4) and at (621, 430).
    const auto arrows = [&](int32_t position) {
        bar->SetPosition(position);
        // Cleared first, or an arrow drawn for the previous position would still be found.
        ScreenImage->Clear();
        bar->Draw();
        const Picture s = Screen();
        return std::pair<bool, bool>{s.At(630, 8) != 0, s.At(630, 434) != 0};
    };
    EXPECT_EQ(arrows(0), (std::pair<bool, bool>{false, true}));
    EXPECT_EQ(arrows(1), (std::pair<bool, bool>{true, true}));
    EXPECT_EQ(arrows(98), (std::pair<bool, bool>{true, true}));
    EXPECT_EQ(arrows(99), (std::pair<bool, bool>{true, false}));
}

TEST_F(Bar, BuildsTrackAndThumbFromTheCells) {
    // The page is cut to the range of 2, so the thumb fills the track and is one row higher, 401.
    ScrollBar* bar = Make(0, 4, 2);
    const Picture track = ReadImage(bar->track);
    const uint16_t top = Pixel(31, 0, 0), middle = Pixel(0, 63, 0), bottom = Pixel(0, 0, 31);
    EXPECT_EQ(track.At(0, 0), top);
    EXPECT_EQ(track.At(23, 7), top);
    for (int32_t y = 8; y < 392; y += 8)
        EXPECT_EQ(track.At(5, y), middle) << y;
    EXPECT_EQ(track.At(5, 392), bottom);
    EXPECT_EQ(track.At(5, 399), bottom);
    const Picture thumb = ReadImage(bar->thumb);
    ASSERT_EQ(thumb.h, 401);
    EXPECT_EQ(thumb.At(5, 400), bottom);
    // The bottom cell covers rows 393 to 400. The 385 rows between the end cells need 48 middle
    // cells and one row more, so a 49th starts at 392 and shows only that row.
    EXPECT_EQ(thumb.At(5, 392), middle) << "the last middle cell ends under the bottom one";
}

TEST_F(Bar, IsHitWhereItIsDrawnWhileItSlides) {
    ScrollBar* bar = Make(0, 10, 109);
    // Appear step 0: the track drawn 24 pixels right, off the screen.
    EXPECT_FALSE(bar->HitTestPixel(620, 100));
    ObjManager->UpdateAll();  // step 1: shifted by 20
    // Each step moves the bar 4 pixels left, from 24 at step 0 to none at step 6. At step 1 its
    // left edge is 616 + 20 = 636.
    EXPECT_FALSE(bar->HitTestPixel(635, 100));
    EXPECT_TRUE(bar->HitTestPixel(636, 100));
    // Five updates reach step 6 and the sixth runs with the bar at rest.
    for (int i = 0; i < 6; ++i)
        ObjManager->UpdateAll();
    // At rest the left and top edges are inside and the bottom edge is not: y runs from 24 to 423.
    EXPECT_TRUE(bar->HitTestPixel(616, 24));
    EXPECT_FALSE(bar->HitTestPixel(615, 24));
    EXPECT_FALSE(bar->HitTestPixel(616, 424));
    EXPECT_FALSE(bar->HitTestPixel(640, 100)) << "outside the screen";
    std::string error;
    // Without the input focus even a point on the resting bar is no hit.
    ASSERT_EQ(Host_InputApply("focus 0", &error), 1) << error;
    EXPECT_FALSE(bar->HitTestPixel(620, 100));
}

}  // namespace
}  // namespace screens_test
