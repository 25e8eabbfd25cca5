// The caption label alone: its slide, its flash, its alpha in place, a
// close during the slide-in, the instant menus, and the flash picture of
// the first caption's size.
#include "screens/caption.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "adv/ani.h"
#include "screens_fixture.h"
#include "tools/fixtures/gfxwriters.h"

namespace screens_test {
namespace {

constexpr uint32_t kRed = 0xF80000;
constexpr uint32_t kGreen = 0x00FC00;

class Caption : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // Caption 0: red 16 x 8 with a black (keyed) pixel at (3, 2);
        // caption 1: green 24 x 8, larger than caption 0.
        FixturePicture p{40, 8, std::vector<uint32_t>(320, kRed)};
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 16; x < 40; ++x)
                p.rgb[size_t(y) * 40 + x] = kGreen;
        p.rgb[2 * 40 + 3] = 0;
        const std::vector<uint8_t> bmp = Fixture_BmpWrite(p, FixtureBmpOptions{});
        PutFile("TitleSheet.bmp", std::string(bmp.begin(), bmp.end()));
        FixtureAni a;
        a.sheet = "TitleSheet.bmp";
        a.cells = {{0, 0, 16, 8, 0, 0}, {16, 0, 24, 8, 0, 0}};
        a.anims = {{{0, 1}, {1, 1}}};
        const std::vector<uint8_t> ani = Fixture_AniWrite(a);
        PutFile("TitleBar.ani", std::string(ani.begin(), ani.end()));
        sheet_ = std::make_unique<Image>(AdvArchive, "TitleSheet.bmp", 1);
        ASSERT_TRUE(bar_.Load(AdvArchive, "TitleBar.ani", sheet_.get()));
        SystemAnis[11] = &bar_;
    }
    void TearDown() override {
        SystemAnis[11] = nullptr;
        ScreensTest::TearDown();
    }
    CaptionLabel* Make(int32_t number) {
        const ObjectParams p = Words({{1, number}});
        auto* c = static_cast<CaptionLabel*>(Adv_AddObject(new CaptionLabel, &p));
        ObjManager->FlushPending();
        return c;
    }
    // The y after each of n frames (the killed frame as 99).
    std::vector<int32_t> Slide(CaptionLabel* c, int n) {
        std::vector<int32_t> ys;
        for (int i = 0; i < n; ++i) {
            ObjManager->UpdateAll();
            ys.push_back(c->dead ? 99 : c->y);
            if (c->dead)
                break;
        }
        return ys;
    }

    std::unique_ptr<Image> sheet_;
    AniFile bar_;
};

TEST_F(Caption, SlidesInFlashesAndIsDrawnAt192) {
    CaptionLabel* c = Make(0);
    EXPECT_EQ(c->layer, LAYER_DEFAULT);
    EXPECT_EQ(c->y, -24);
    EXPECT_EQ(Slide(c, 6), (std::vector<int32_t>{-20, -16, -12, -8, -4, 0}));
    EXPECT_EQ(c->state, 1);
    EXPECT_EQ(c->flashLevel, 128);
    // The flash: the white silhouette added over the caption.
    ScreenImage->Clear();
    c->Draw();
    const Picture flashing = Screen();
    const uint16_t red = Pixel(31, 0, 0);
    // Red at alpha 192 with white added: every channel lit.
    const Rgb lit = Split(flashing.At(0, 0));
    EXPECT_GE(lit.r, Split(Alpha(0, red, 192 / 8)).r);
    EXPECT_GT(lit.g, 0);
    EXPECT_GT(lit.b, 0);
    EXPECT_EQ(flashing.At(3, 2), 0);  // the keyed pixel stays out of both
    std::vector<int32_t> levels;
    for (int i = 0; i < 17; ++i) {
        ObjManager->UpdateAll();
        levels.push_back(c->flashLevel);
    }
    EXPECT_EQ(levels.front(), 120);
    EXPECT_EQ(levels[15], 0);
    EXPECT_EQ(levels.back(), 0);
    // In place: alpha 192, not full.
    ScreenImage->Clear();
    c->Draw();
    EXPECT_TRUE(MatchesModel(Screen(), [&](int x, int y) -> uint16_t {
        if (x >= 16 || y >= 8 || (x == 3 && y == 2))
            return 0;
        return Alpha(0, red, 192 / 8);
    }));
    EXPECT_NE(Alpha(0, red, 192 / 8), red);
    // Closed: back up over 6 frames, then gone.
    c->Close();
    EXPECT_EQ(Slide(c, 7), (std::vector<int32_t>{-4, -8, -12, -16, -20, 99}));
}

TEST_F(Caption, ACloseDuringTheSlideInGoesBackFromWhereItIs) {
    CaptionLabel* c = Make(0);
    EXPECT_EQ(Slide(c, 2), (std::vector<int32_t>{-20, -16}));
    c->Close();
    EXPECT_EQ(Slide(c, 3), (std::vector<int32_t>{-20, 99}));
    EXPECT_EQ(c->flashLevel, 0);  // it never flashed
}

TEST_F(Caption, InstantMenusComeAndGoInOneFrame) {
    Config.optInstantMenus = 1;
    CaptionLabel* c = Make(1);
    EXPECT_EQ(Slide(c, 1), (std::vector<int32_t>{0}));
    EXPECT_EQ(c->state, 1);
    c->Close();
    EXPECT_EQ(Slide(c, 1), (std::vector<int32_t>{99}));
}

TEST_F(Caption, TheFlashHasTheFirstCaptionsSize) {
    CaptionLabel* c = Make(1);
    ASSERT_NE(c->flash, nullptr);
    EXPECT_EQ(c->flash->Width(), 16);
    EXPECT_EQ(c->flash->Height(), 8);
    // The larger green cell is cut to 16 x 8 of white.
    const Picture flash = ReadImage(c->flash);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 16; ++x)
            ASSERT_EQ(flash.At(x, y), 0xFFFF) << x << "," << y;
    // A caption the animation does not have draws nothing and no flash.
    CaptionLabel* none = Make(7);
    Slide(none, 6);
    ScreenImage->Clear();
    none->Draw();
    EXPECT_TRUE(MatchesModel(Screen(), [](int, int) -> uint16_t { return 0; }));
}

}  // namespace
}  // namespace screens_test
