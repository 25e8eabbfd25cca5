// The adventure's mouse cursor (fades, the system cursor's counter, the
// cursor types) and the glowing buttons (glow and pulse, the position that
// follows the parent, the clip of the config items).
#include "adv/cursor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adv/ani.h"
#include "adv_fixture.h"
#include "platform/host/host_cursor.h"
#include "platform/host/host_input.h"
#include "tools/fixtures/gfxwriters.h"

namespace adv_test {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0xF80000;

class Pointer : public AdvFixture {
protected:
    void SetUp() override {
        AdvFixture::SetUp();
        ScreenImage = new Image(Image::BackBufferView{});
        ScreenImage->Clear();
        // Mouse.ani: animation 0 shows TYPE1 (white) at tick 0 and TYPE2
        // (red) at tick 1, each 4 x 4 with the point at its top left.
        FixturePicture sheet{8, 4, std::vector<uint32_t>(32, kWhite)};
        for (int y = 0; y < 4; ++y)
            for (int x = 4; x < 8; ++x)
                sheet.rgb[size_t(y) * 8 + x] = kRed;
        PutFile("MouseSheet.bmp", Fixture_BmpWrite(sheet, FixtureBmpOptions{}));
        FixtureAni mouse;
        mouse.sheet = "MouseSheet.bmp";
        mouse.cells = {{0, 0, 4, 4, 0, 0}, {4, 0, 4, 4, 0, 0}};
        mouse.anims = {{{0, 1}, {1, 1}}};
        PutFile("Mouse.ani", Fixture_AniWrite(mouse));
        // Button.ani: one white 8 x 8 cell.
        FixturePicture plain{8, 8, std::vector<uint32_t>(64, kWhite)};
        PutFile("ButtonSheet.bmp", Fixture_BmpWrite(plain, FixtureBmpOptions{}));
        FixtureAni button;
        button.sheet = "ButtonSheet.bmp";
        button.cells = {{0, 0, 8, 8, 0, 0}};
        button.anims = {{{0, 1}}};
        PutFile("Button.ani", Fixture_AniWrite(button));
        Focus(true);
        AdvMouse.x = 100;
        AdvMouse.y = 100;
        AdvGame->cursorVisible = 1;
        counterBefore_ = Host_CursorCounter();
    }

    void Focus(bool on) {
        std::string error;
        ASSERT_EQ(Host_InputApply(on ? "focus 1" : "focus 0", &error), 1) << error;
    }

    MouseCursor* MakeCursor(int32_t kind) {
        auto* c = static_cast<MouseCursor*>(Adv_AddObject(new MouseCursor(), nullptr));
        c->SetKind(kind);
        AdvGame->cursor = c;
        ObjManager->FlushPending();
        return c;
    }
    // The counters after each of n updates.
    std::vector<int32_t> Fades(MouseCursor* c, int n) {
        std::vector<int32_t> out;
        for (int i = 0; i < n; ++i) {
            c->Update();
            out.push_back(c->counter);
        }
        return out;
    }
    uint16_t ScreenAt(int32_t x, int32_t y) {
        ScreenImage->Lock();
        const uint16_t p = ScreenImage->pixels[size_t(y) * ScreenImage->pitch + x];
        ScreenImage->Unlock();
        return p;
    }

    int counterBefore_ = 0;
};

const std::vector<int32_t> kFadeIn = {0, 32, 64, 96, 128, 160, 192, 224, 256, 256};
const std::vector<int32_t> kFadeOut = {256, 224, 192, 160, 128, 96, 64, 32, 0, 0};

TEST_F(Pointer, CursorFadesWithTheMouseAndTheKeys) {
    MouseCursor* c = MakeCursor(0);
    ASSERT_NE(c->ani, nullptr);
    EXPECT_EQ(c->layer, LAYER_CURSOR);
    // Hidden until the script shows it.
    EXPECT_EQ(Fades(c, 3), (std::vector<int32_t>{0, 0, 0}));
    Run("cmd 8");
    EXPECT_EQ(c->shown, 1);
    // The mouse in use: in over 8 frames (the first update turns it on).
    EXPECT_EQ(Fades(c, 10), kFadeIn);
    // A key press: out over 8 frames.
    AdvGame->cursorVisible = 0;
    EXPECT_EQ(Fades(c, 10), kFadeOut);
    AdvGame->cursorVisible = 1;
    EXPECT_EQ(Fades(c, 10), kFadeIn);
    Run("cmd 9");
    EXPECT_EQ(c->shown, 0);
    EXPECT_EQ(Fades(c, 10), kFadeOut);
    EXPECT_EQ(Host_CursorCounter(), counterBefore_);
}

TEST_F(Pointer, SystemCursorStandsInOutsideTheWindow) {
    MouseCursor* c = MakeCursor(0);
    c->Show();
    Fades(c, 10);
    // Focus lost: the system cursor once, however many frames.
    Focus(false);
    Fades(c, 3);
    EXPECT_EQ(Host_CursorCounter(), counterBefore_ + 1);
    EXPECT_EQ(c->counter, 256);  // the fade waits
    Focus(true);
    c->Update();
    EXPECT_EQ(Host_CursorCounter(), counterBefore_);
    // Outside the picture likewise.
    AdvMouse.x = 640;
    Fades(c, 2);
    EXPECT_EQ(Host_CursorCounter(), counterBefore_ + 1);
    AdvMouse.x = 639;
    c->Update();
    EXPECT_EQ(Host_CursorCounter(), counterBefore_);
    // Released while the system cursor is up: shown and hidden in pairs.
    AdvMouse.x = -1;
    c->Update();
    EXPECT_EQ(Host_CursorCounter(), counterBefore_ + 1);
    c->Kill();
    ObjManager->DeleteDead();
    EXPECT_EQ(Host_CursorCounter(), counterBefore_);
}

TEST_F(Pointer, TypeTwoIsTheSystemCursor) {
    MouseCursor* c = MakeCursor(2);
    EXPECT_EQ(Host_CursorCounter(), counterBefore_);  // not shown yet
    c->Show();
    c->Update();
    EXPECT_EQ(c->state, 1);
    EXPECT_EQ(Host_CursorCounter(), counterBefore_ + 1);
    // Nothing of its own is drawn.
    Fades(c, 8);
    c->Draw();
    EXPECT_EQ(ScreenAt(100, 100), 0);
    // Keys: the system cursor goes with the fade.
    AdvGame->cursorVisible = 0;
    c->Update();
    EXPECT_EQ(Host_CursorCounter(), counterBefore_);
    AdvGame->cursorVisible = 1;
    c->Update();
    EXPECT_EQ(Host_CursorCounter(), counterBefore_ + 1);
    // Another type takes it away; type 2 again brings it back.
    c->SetKind(1);
    EXPECT_EQ(Host_CursorCounter(), counterBefore_);
    c->SetKind(2);
    EXPECT_EQ(Host_CursorCounter(), counterBefore_ + 1);
    c->SetKind(2);
    EXPECT_EQ(Host_CursorCounter(), counterBefore_ + 1);
    c->SetKind(0);
    EXPECT_EQ(Host_CursorCounter(), counterBefore_);
}

TEST_F(Pointer, CursorTypesOutsideTheRangeAreKeptInIt) {
    MouseCursor* c = MakeCursor(0);
    for (auto [given, kept] : {std::pair{-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 2}, {1000, 2}}) {
        c->SetKind(given);
        EXPECT_EQ(c->kind, kept) << given;
    }
    EXPECT_EQ(Host_CursorCounter(), counterBefore_);  // not shown: no system cursor
}

TEST_F(Pointer, CursorDrawsItsTypeAtTheMouse) {
    MouseCursor* c = MakeCursor(1);
    c->Show();
    Fades(c, 9);
    AdvMouse.x = 200;
    AdvMouse.y = 50;
    c->Draw();
    EXPECT_EQ(ScreenAt(200, 50), DD_PackColor(0xF8, 0, 0));
    EXPECT_EQ(ScreenAt(203, 53), DD_PackColor(0xF8, 0, 0));
    EXPECT_EQ(ScreenAt(204, 50), 0);
    EXPECT_EQ(ScreenAt(199, 50), 0);
    // Halfway faded in: a darker red over black.
    ScreenImage->Clear();
    c->SetKind(0);
    c->counter = 128;
    c->Draw();
    const uint16_t half = ScreenAt(200, 50);
    EXPECT_NE(half, 0);
    EXPECT_LT(half, DD_PackColor(255, 255, 255));
    // Outside the window nothing.
    ScreenImage->Clear();
    Focus(false);
    c->counter = 256;
    c->Draw();
    EXPECT_EQ(ScreenAt(200, 50), 0);
}

// ---------------------------------------------------------------------------
// Buttons

class Parent : public ScreenObject {};

AniButton* MakeButton(int32_t kind, int32_t x, int32_t y, ScreenObject* parent) {
    static const char kName[] = "Button.ani";
    ObjectParams p;
    p.w[0] = LAYER_TOP;
    p.w[1] = kind;
    p.w[2] = x;
    p.w[3] = y;
    p.w[11] = 77;
    p.w[27] = reinterpret_cast<intptr_t>(parent);
    p.SetName(kName);
    return static_cast<AniButton*>(Adv_AddObject(new AniButton(), &p));
}

TEST_F(Pointer, ButtonGlowsThenPulses) {
    AniButton* b = MakeButton(23, 10, 10, nullptr);
    ASSERT_NE(b->ani, nullptr);
    EXPECT_EQ(b->layer, LAYER_TOP);
    EXPECT_EQ(b->ownerValue, 77);
    b->PointerEnter();
    std::vector<int32_t> glow;
    for (int i = 0; i < 6; ++i) {
        b->Update();
        glow.push_back(b->counter);
    }
    EXPECT_EQ(glow, (std::vector<int32_t>{32, 64, 96, 128, 160, 192}));
    // The drawn level counter - pulse runs 192 down to 64 and back by 4.
    std::vector<int32_t> levels;
    for (int i = 0; i < 66; ++i) {
        b->Update();
        levels.push_back(b->counter - b->pulse);
    }
    EXPECT_EQ(levels[0], 188);
    EXPECT_EQ(levels[31], 64);
    EXPECT_EQ(levels[32], 68);
    EXPECT_EQ(levels[63], 192);
    EXPECT_EQ(levels[64], 188);
    for (int32_t v : levels) {
        EXPECT_GE(v, 64);
        EXPECT_LE(v, 192);
    }
    // Left: the pulse stops and the glow falls.
    b->PointerLeave();
    EXPECT_EQ(b->pulse, 0);
    std::vector<int32_t> fall;
    for (int i = 0; i < 7; ++i) {
        b->Update();
        fall.push_back(b->counter);
    }
    EXPECT_EQ(fall, (std::vector<int32_t>{160, 128, 96, 64, 32, 0, 0}));
    // Out of state 0 nothing moves.
    b->PointerEnter();
    b->state = 1;
    b->Update();
    EXPECT_EQ(b->counter, 0);
}

TEST_F(Pointer, ButtonFollowsItsParent) {
    Parent owner;
    owner.x = 100;
    owner.y = 200;
    AniButton* b = MakeButton(23, 130, 210, &owner);
    EXPECT_EQ(b->GetX(), 130);
    owner.SetPos(90, 250);
    EXPECT_EQ(b->GetX(), 120);
    EXPECT_EQ(b->GetY(), 260);
    EXPECT_EQ(b->x, 130);  // the position at creation stays
    // The hit follows the parent too.
    EXPECT_TRUE(b->HitTestPixel(120, 260));
    EXPECT_TRUE(b->HitTestPixel(127, 267));
    EXPECT_FALSE(b->HitTestPixel(130, 210));
    EXPECT_FALSE(b->HitTestPixel(128, 260));
    // Drawn there with the glow added.
    b->counter = 192;
    b->Draw();
    EXPECT_NE(ScreenAt(120, 260), 0);
    EXPECT_EQ(ScreenAt(130, 210), 0);
    // Without the focus nothing is hit.
    Focus(false);
    EXPECT_FALSE(b->HitTestPixel(120, 260));
}

TEST_F(Pointer, ConfigItemsAreClippedToTheMessageArea) {
    // A config item scrolled up to y 20: the rows above 24 are neither drawn
    // nor hit.
    Parent panel;
    panel.y = 0;
    AniButton* item = MakeButton(40, 50, 20, &panel);
    item->counter = 256;
    item->Draw();
    EXPECT_EQ(ScreenAt(50, 23), 0);
    EXPECT_NE(ScreenAt(50, 24), 0);
    EXPECT_FALSE(item->HitTestPixel(50, 22));
    EXPECT_TRUE(item->HitTestPixel(50, 24));
    // The clip is back for the next draws.
    EXPECT_EQ(ScreenImage->clip.top, 0);
    EXPECT_EQ(ScreenImage->clip.bottom, 480);
    // Other buttons are not clipped.
    AniButton* other = MakeButton(23, 50, 20, &panel);
    other->counter = 256;
    other->Draw();
    EXPECT_TRUE(other->HitTestPixel(50, 22));
    ScreenImage->Clear();
    other->Draw();
    EXPECT_NE(ScreenAt(50, 22), 0);
}

}  // namespace
}  // namespace adv_test
