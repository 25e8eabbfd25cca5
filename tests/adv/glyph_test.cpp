// Glyphs on IPAGothic: what they write into their text's image (the mask as
// half the coverage, the bold and gradient rules, no part for spaces), the
// icon table, the states of the fades, and the draw with its level, shadow
// and shake.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "adv/advgame.h"
#include "adv/config.h"
#include "adv/savestate.h"
#include "adv/text.h"
#include "battle/frames.h"
#include "platform/gfx/ddraw.h"
#include "platform/host/host_glyph.h"
#include "tests/support/headless_display.h"

namespace {

// Gives the last part of a path after symbolic links are resolved, so a linked font is compared by
// its real file name. realpath returns a malloc'ed string or null; on null the path is used as
// given, and free accepts the null. A path without a slash comes back whole, since npos + 1 is 0.
std::string FileName(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    std::string name = real ? real : path;
    free(real);
    return name.substr(name.rfind('/') + 1);
}

// Packs the first character of a Shift-JIS string, lead byte high: bytes 0x88 0xA4 give 0x88A4. A
// string of one byte has its terminator second, so 'a' gives 0x61. The string must hold at least
// one byte.
uint32_t Code(const char* sjis) {
    const auto* b = reinterpret_cast<const uint8_t*>(sjis);
    return b[1] ? uint32_t(b[0]) << 8 | b[1] : b[0];
}

// The coverage the service gives for a character in the message font, with
// its metrics.
struct Coverage {
    HostGlyphMetrics gm = {};
    int32_t ascent = 0;
    int32_t stride = 0;
    std::vector<uint8_t> bits;
    // Columns outside the box count as no coverage, rather than reading row padding or a
    // neighbouring row. The row is not checked, so callers stay below blackBoxY.
    int32_t At(int32_t c, int32_t r) const {
        return c >= 0 && c < gm.blackBoxX ? bits[size_t(r * stride + c)] : 0;
    }
};
// Builds the expected coverage straight from the host's glyph service, so the tests compare a
// glyph's mask with the service's own bytes rather than with stored pictures.
Coverage CoverageOf(const char* ch, int32_t height, int32_t pitch) {
    Coverage cov;
    // The width follows from the pitch: 18 gives 18 / 2 - 1 = 8, the same font that SetUp probes.
    HostFont* font = Host_CreateFont(Config.fontFace, height, pitch / 2 - 1, 900);
    HostTextMetrics tm;
    Host_GetTextMetrics(font, &tm);
    cov.ascent = tm.ascent;
    // The first call has no buffer and asks for the size; the second fills a buffer of that size.
    // A negative result is taken as 0, as it would otherwise turn into a huge size_t.
    const int32_t size = Host_GetGlyphGray8(font, Code(ch), &cov.gm, nullptr, 0);
    cov.bits.resize(size_t(std::max(size, 0)));
    Host_GetGlyphGray8(font, Code(ch), &cov.gm, cov.bits.data(), uint32_t(cov.bits.size()));
    // Rows are padded to a multiple of four bytes: a box 21 wide has a stride of 24.
    cov.stride = (cov.gm.blackBoxX + 3) & ~3;
    Host_DeleteFont(font);
    return cov;
}

// Fixture for glyphs made through their text. The code under test reads globals (Config, Save,
// SkipFlag, UiShake, ScreenImage), so SetUp puts them in a known state and a test changes them
// afterwards, before it makes the text that depends on them.
class Glyphs : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(display_.Open(false), 1);
        Cfg_SetDefaults(&Config);
        // The text-style settings each test turns on itself.
        Config.optGradientText = Config.optTextShadow = Config.optBoldText = 0;
        std::memset(&Save, 0, sizeof Save);
        SkipFlag = 0;
        MessageWindowObj = FaceIconObj = nullptr;
        UiShake = {0, 0};
        // The expected sizes hold for one particular font, so a kanji is looked up first and the
        // test stops here if another file supplies it, instead of failing later on metrics.
        HostFont* font = Host_CreateFont(Config.fontFace, 24, 8, 900);
        ASSERT_NE(font, nullptr);
        const std::string file = FileName(Host_GlyphFontFile(font, Code("愛")));
        Host_DeleteFont(font);
        ASSERT_EQ(file, "ipag.ttf") << "install fonts-ipafont-gothic (scripts/setup)";
    }
    void TearDown() override {
        // The texts go first, while the icon table and the display still exist.
        texts_.clear();
        Adv_FreeIconTable();
        ScreenImage = nullptr;
        UiShake = {0, 0};
        display_.Close();
    }

    // Makes a text and keeps it until TearDown; the pointer returned is borrowed. The string is
    // copied to the heap and held in sources_, so the characters passed to SetName stay in place
    // when the vector grows and outlive the text.
    TextObject* Make(const std::string& sjis, uint32_t kind, uint16_t colour, int32_t x = 0,
                     int32_t y = 0) {
        sources_.push_back(std::make_unique<std::string>(sjis));
        auto t = std::make_unique<TextObject>();
        t->ResetBase();
        ObjectParams p;
        // Init takes its arguments by slot: 2 and 3 are the position, 8 the colour and 9 the kind
        // of text.
        p.w[2] = x;
        p.w[3] = y;
        p.w[8] = colour;
        p.w[9] = intptr_t(kind);
        p.SetName(sources_.back()->c_str());
        t->Init(&p);
        texts_.push_back(std::move(t));
        return texts_.back().get();
    }

    // The mask bytes of a glyph's part, row by row.
    static std::vector<std::vector<int32_t>> MaskOf(const GlyphObject* g) {
        // A glyph without a part gives no rows. The part is a rectangle inside the text's shared
        // image, so the mask is stepped by the image's width and not by the part's.
        std::vector<std::vector<int32_t>> rows;
        const ImagePart* p = g->part;
        for (int32_t r = 0; p && r < p->h; ++r) {
            std::vector<int32_t> row;
            for (int32_t c = 0; c < p->w; ++c)
                row.push_back(
                    p->image->Mask()[size_t(p->top + r) * p->image->Width() + p->left + c]);
            rows.push_back(row);
        }
        return rows;
    }

    HeadlessDisplay display_;
    std::vector<std::unique_ptr<std::string>> sources_;
    std::vector<std::unique_ptr<TextObject>> texts_;
};

}  // namespace

TEST_F(Glyphs, MaskIsHalfTheCoverageInTheTextColour) {
    const uint16_t colour = DD_PackColor(240, 240, 240);
    TextObject* t = Make("愛", TEXT_NAME, colour, 40, 30);
    t->ShowAllNow();
    const GlyphObject* g = t->Glyphs()[0];
    ASSERT_NE(g->part, nullptr);
    const Coverage cov = CoverageOf("愛", 24, 18);
    ASSERT_GT(cov.gm.blackBoxX, 0);
    EXPECT_EQ(g->part->w, cov.gm.blackBoxX);
    EXPECT_EQ(g->part->h, cov.gm.blackBoxY);
    EXPECT_EQ(g->originX, cov.gm.originX);
    // The font measures originY upwards from the baseline, while a glyph's originY counts down
    // from the top of the line. With an ascent of 21 and a box top 20 above the baseline the glyph
    // starts at row 1.
    EXPECT_EQ(g->originY, cov.ascent - cov.gm.originY);
    EXPECT_EQ(g->drawX, 40 + g->originX);
    EXPECT_EQ(g->drawY, 30 + g->originY);
    const auto mask = MaskOf(g);
    int32_t most = 0;
    for (int32_t r = 0; r < g->part->h; ++r) {
        for (int32_t c = 0; c < g->part->w; ++c) {
            EXPECT_EQ(mask[r][c], cov.At(c, r) / 2) << c << "," << r;
            most = std::max(most, mask[r][c]);
            // The colour fills the whole box, even where the mask is 0; the shape is carried by
            // the mask alone.
            EXPECT_EQ(t->image->GetPixel(g->part->left + c, g->part->top + r), colour);
        }
    }
    // Full coverage is 64, so a fully covered pixel has a mask of 32, and this glyph must have at
    // least one.
    EXPECT_EQ(most, 32);
}

TEST_F(Glyphs, BoldIsOneColumnWiderAndSmearsToTheRight) {
    Config.optBoldText = 1;
    TextObject* t = Make("愛", TEXT_NAME, 0xFFFF);
    t->ShowAllNow();
    const GlyphObject* g = t->Glyphs()[0];
    const Coverage cov = CoverageOf("愛", 24, 18);
    ASSERT_NE(g->part, nullptr);
    EXPECT_EQ(g->part->w, cov.gm.blackBoxX + 1);
    EXPECT_EQ(g->part->h, cov.gm.blackBoxY);
    const auto mask = MaskOf(g);
    const int32_t w = cov.gm.blackBoxX;
    // A bold column is the sum of its own coverage and that of the column to its left, halved and
    // capped at 32: 20 and 10 give 15, while 40 and 64 give 52 and so 32. The first column has no
    // left neighbour and the added last one has nothing but its left neighbour.
    for (int32_t r = 0; r < g->part->h; ++r) {
        EXPECT_EQ(mask[r][0], cov.At(0, r) / 2) << r;
        for (int32_t c = 1; c < w; ++c)
            EXPECT_EQ(mask[r][c], std::min((cov.At(c - 1, r) + cov.At(c, r)) / 2, 32))
                << c << "," << r;
        EXPECT_EQ(mask[r][w], cov.At(w - 1, r) / 2) << r;
    }
    // Turning bold off and rendering again gives the plain width back.
    Config.optBoldText = 0;
    // Rendering again replaces the part, so it is fetched anew below.
    t->Rerender();
    EXPECT_EQ(t->Glyphs()[0]->part->w, cov.gm.blackBoxX);
}

TEST_F(Glyphs, GradientRunsFromLighterAtTheTopToDarkerAtTheBottom) {
    Config.optGradientText = 1;
    TextObject* t = Make("■", TEXT_NAME, DD_PackColor(128, 100, 32));
    t->ShowAllNow();
    const GlyphObject* g = t->Glyphs()[0];
    ASSERT_NE(g->part, nullptr);
    const int32_t n = g->part->h;
    auto at = [&](int32_t r) {
        return t->image->GetPixel(g->part->left + g->part->w / 2, g->part->top + r);
    };
    // The top is the text colour with 64 added to each channel: 128, 100, 32 become 192, 164, 96.
    EXPECT_EQ(at(0), DD_PackColor(192, 164, 96));
    // The bottom end is the colour less 64, stopping at 0: 64, 36, 0. The step is r / n, so the
    // last row falls just short of that end. In a box of 16 rows, row 15 has a red of 192 - 128 *
    // 15 / 16 = 72.
    const int32_t r = n - 1;
    EXPECT_EQ(at(r),
              DD_PackColor(uint8_t(192 + (64 - 192) * r / n), uint8_t(164 + (36 - 164) * r / n),
                           uint8_t(96 + (0 - 96) * r / n)));
}

TEST_F(Glyphs, SpacesAdvanceButHaveNoPart) {
    TextObject* t = Make(" 　a", TEXT_NAME, 0xFFFF);
    t->ShowAllNow();
    ASSERT_EQ(t->Glyphs().size(), 3u);
    EXPECT_EQ(t->Glyphs()[0]->part, nullptr);
    EXPECT_EQ(t->Glyphs()[1]->part, nullptr);
    EXPECT_NE(t->Glyphs()[2]->part, nullptr);
    // The half-width space advances by 9 and the full-width one by 18, so the letter starts at 27
    // although neither space has a part.
    EXPECT_EQ(t->Glyphs()[2]->x, 9 + 18);
    // A character that is no Shift-JIS character renders nothing either.
    TextObject* odd = Make("\x85\x40", TEXT_NAME, 0xFFFF);
    odd->ShowAllNow();
    EXPECT_EQ(odd->Glyphs()[0]->part, nullptr);
}

TEST_F(Glyphs, IconsComeFromTheTableInTwoSizes) {
    // Before the table is made an icon renders nothing.
    TextObject* early = Make("@g愛", TEXT_NAME, 0xFFFF);
    early->ShowAllNow();
    EXPECT_EQ(early->Glyphs()[0]->part, nullptr);

    ASSERT_EQ(Adv_LoadIconTable(), 1);
    for (int32_t i = 0; i < ICON_COUNT; ++i) {
        for (const int32_t pitch : {18, 14}) {
            const uint8_t* cell = Adv_IconCell(i, pitch);
            ASSERT_NE(cell, nullptr) << i << " " << pitch;
            // A cell holds one byte a pixel without row padding, 18 x 24 or 14 x 20.
            const int32_t size = pitch == 18 ? 18 * 24 : 14 * 20;
            const int32_t most = *std::max_element(cell, cell + size);
            // A value above 32 shows that the table keeps coverage on the scale up to 64; the
            // halving happens when a glyph is rendered from it.
            EXPECT_GT(most, 32) << i;
            EXPECT_LE(most, 64) << i;
        }
    }
    // An index past the last icon and a pitch without a cell size both give null, and a character
    // that is no icon gives the index -1.
    EXPECT_EQ(Adv_IconCell(8, 18), nullptr);
    EXPECT_EQ(Adv_IconCell(0, 12), nullptr);
    EXPECT_EQ(Adv_IconIndex("沸"), 7);
    EXPECT_EQ(Adv_IconIndex("あ"), -1);

    struct Case {
        const char* name;
        std::string text;
        uint32_t kind;
        int32_t w, h;  // 0: no part
    };
    const Case cases[] = {
        {"pitch 18", "@g愛", TEXT_NAME, 18, 24},
        {"pitch 14", "@g驚", TEXT_CAPTION, 14, 20},
        {"pitch 12 has no icons", "@g愛", TEXT_SMALL, 0, 0},
        {"not an icon character", "@gあ", TEXT_NAME, 0, 0},
        {"a taller font reads no further than the cell", "@s1840@g愛", TEXT_BACKLOG, 18, 24},
    };
    for (const Case& c : cases) {
        TextObject* t = Make(c.text, c.kind, 0xFFFF);
        t->Update();  // a backlog entry makes its image
        t->ShowAllNow();
        const GlyphObject* g = t->Glyphs()[0];
        if (c.w == 0) {
            EXPECT_EQ(g->part, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(g->part, nullptr) << c.name;
        EXPECT_EQ(g->part->w, c.w) << c.name;
        EXPECT_EQ(g->part->h, c.h) << c.name;
        // A cell spans the whole character box, so an icon has no offset of its own, unlike a font
        // glyph.
        EXPECT_EQ(g->originX, 0) << c.name;
        EXPECT_EQ(g->originY, 0) << c.name;
        const uint8_t* cell = Adv_IconCell(Adv_IconIndex(g->ch), g->pitch);
        const auto mask = MaskOf(g);
        for (int32_t r = 0; r < c.h; ++r)
            for (int32_t k = 0; k < c.w; ++k)
                ASSERT_EQ(mask[r][k], cell[r * c.w + k] / 2) << c.name << " " << k << "," << r;
    }
    // Without "@g" the same character is an ordinary glyph.
    TextObject* plain = Make("愛", TEXT_NAME, 0xFFFF);
    plain->ShowAllNow();
    EXPECT_EQ(plain->Glyphs()[0]->part->w, CoverageOf("愛", 24, 18).gm.blackBoxX);
    // TearDown frees the table again, also after tests that never loaded it, so Adv_FreeIconTable
    // must accept that there is none.
    Adv_FreeIconTable();
    EXPECT_EQ(Adv_IconCell(0, 18), nullptr);
}

// ---------------------------------------------------------------------------
// States.

TEST_F(Glyphs, HiddenBeforeItStartedShowsOverSixFrames) {
    Config.textSpeed = 0;
    TextObject* t = Make("あい", TEXT_MESSAGE, 0xFFFF);
    GlyphObject* late = t->Glyphs()[1];
    // The states these tests go by: 0 waiting, 1 fading in, 2 shown, 3 fading out on close, 4
    // hiding, 5 hidden, 6 coming back, 7 gone.
    ASSERT_EQ(late->state, 0);
    t->Hide();
    EXPECT_NE(late->part, nullptr);  // rendered before it hides
    EXPECT_EQ(late->state, 4);
    // The glyph was never visible, so its counter is already at 0 and a single update finishes the
    // hiding.
    EXPECT_EQ(late->counter, 0);
    t->Update();
    EXPECT_EQ(late->state, 5);  // hidden without fading
    t->Show();
    // Five updates count 1 to 5 in state 6; the sixth reaches the fade length and the glyph is
    // shown.
    for (int i = 0; i < 5; ++i) {
        t->Update();
        EXPECT_EQ(late->state, 6) << i;
        EXPECT_EQ(late->counter, i + 1);
    }
    t->Update();
    EXPECT_EQ(late->state, 2);
    EXPECT_EQ(late->counter, late->fadeLength);
}

TEST_F(Glyphs, ClosingFadesOutThenTheTextEnds) {
    TextObject* t = Make("@f20あい", TEXT_MESSAGE, 0xFFFF);  // 12 frames
    t->ShowAllNow();
    GlyphObject* g = t->Glyphs()[0];
    // The second glyph is hidden before the close, to show that a glyph with nothing left to fade
    // skips state 3.
    t->Glyphs()[1]->Hide();
    t->Update();
    t->Update();
    t->Update();
    t->Update();
    t->Update();
    t->Update();
    ASSERT_EQ(t->Glyphs()[1]->state, 5);
    t->Close();
    EXPECT_EQ(g->state, 3);
    EXPECT_EQ(g->counter, 12);
    // The hidden glyph is gone at once and leaves with the next update.
    EXPECT_EQ(t->Glyphs()[1]->state, 7);
    t->Update();
    EXPECT_EQ(t->Glyphs().size(), 1u);
    // The update above took the counter from 12 to 11, and ten more bring it to 1. The twelfth
    // ends the fade.
    for (int i = 0; i < 10; ++i)
        t->Update();
    EXPECT_EQ(g->state, 3);
    EXPECT_EQ(g->counter, 1);
    t->Update();  // the last step of the fade
    EXPECT_EQ(g->state, 7);
    EXPECT_EQ(t->dead, 0);
    // From here g points to a deleted glyph and must not be used. The text itself is still owned
    // by the fixture, so its dead flag can be read.
    t->Update();  // the gone glyph is deleted and the text kills itself
    EXPECT_EQ(t->dead, 1);
    EXPECT_TRUE(t->Glyphs().empty());
}

TEST_F(Glyphs, SkippingEndsFadesAtOnce) {
    TextObject* t = Make("あ", TEXT_NAME, 0xFFFF);
    GlyphObject* g = t->Glyphs()[0];
    SkipFlag = 1;
    // Skipping shortens a fade but passes through its state: one update starts it and the next
    // completes it.
    t->Update();
    EXPECT_EQ(g->state, 1);
    t->Update();
    EXPECT_EQ(g->state, 2);
    t->Close();
    // One update is enough to end the closing fade, however long it is.
    t->Update();
    EXPECT_EQ(g->state, 7);
    SkipFlag = 0;
}

// ---------------------------------------------------------------------------
// The draw.

class GlyphDraw : public Glyphs {
protected:
    void SetUp() override {
        Glyphs::SetUp();
        // An ASSERT that fails in the base SetUp leaves just that function, so without this check
        // the image would be made even though the display or the font is not ready.
        if (HasFatalFailure())
            return;
        screen_ = std::make_unique<Image>(120, 80, 0);
        white_ = DD_PackColor(255, 255, 255);
        screen_->FillRect(0, 0, 120, 80, white_, 0, 256);
        ScreenImage = screen_.get();
    }
    void TearDown() override {
        // ScreenImage borrows the image, so it is cleared before the image is destroyed, and the
        // display closes last.
        ScreenImage = nullptr;
        screen_.reset();
        Glyphs::TearDown();
    }
    // The middle of the glyph's box on the screen at an offset.
    uint16_t Middle(const GlyphObject* g, int32_t dx = 0) {
        // The glyph must have a part. drawX and drawY are its place without the shake, which is
        // why a shaken glyph is looked up with dx.
        return screen_->GetPixel(g->drawX + g->part->w / 2 + dx, g->drawY + g->part->h / 2);
    }
    std::unique_ptr<Image> screen_;
    uint16_t white_ = 0;
};

TEST_F(GlyphDraw, LevelFollowsTheFade) {
    TextObject* t = Make("■", TEXT_NAME, 0, 20, 20);
    const GlyphObject* g = t->Glyphs()[0];
    t->Draw();  // waiting: nothing
    t->Update();
    t->Update();
    t->Update();  // level 2 of 6
    ASSERT_EQ(g->state, 1);
    ASSERT_NE(g->part, nullptr);
    t->Draw();
    const uint16_t part = Middle(g);
    // Black at a third of its level over white gives a grey, so the pixel is neither of the two.
    EXPECT_NE(part, white_);
    EXPECT_NE(part, 0);
    t->ShowAllNow();
    t->Draw();
    // At the full level the glyph covers what lies below it, so the grey left by the first draw
    // does not show.
    EXPECT_EQ(Middle(g), 0);
}

TEST_F(GlyphDraw, ShadowDarkensBelowAndRight) {
    Config.optTextShadow = 1;
    // White text on a white screen changes nothing by itself, so any pixel that is not white comes
    // from the shadow.
    TextObject* t = Make("■", TEXT_NAME, white_, 20, 20);
    t->ShowAllNow();
    t->Draw();
    const GlyphObject* g = t->Glyphs()[0];
    const int32_t right = g->drawX + g->part->w;  // just past the box
    const int32_t bottom = g->drawY + g->part->h;
    EXPECT_NE(screen_->GetPixel(right, g->drawY + g->part->h / 2), white_);
    EXPECT_NE(screen_->GetPixel(g->drawX + g->part->w / 2, bottom), white_);
    EXPECT_EQ(screen_->GetPixel(g->drawX - 1, g->drawY + g->part->h / 2), white_);
    // The glyph is painted over its own shadow, so its middle is white again.
    EXPECT_EQ(Middle(g), white_);
}

TEST_F(GlyphDraw, MessagesAndNamesShakeLabelsDoNot) {
    UiShake = {6, 0};
    TextObject* name = Make("■", TEXT_NAME, 0, 20, 10);
    TextObject* label = Make("■", TEXT_SMALL, 0, 20, 40);
    name->ShowAllNow();
    label->ShowAllNow();
    name->Draw();
    label->Draw();
    const GlyphObject* n = name->Glyphs()[0];
    const GlyphObject* l = label->Glyphs()[0];
    EXPECT_EQ(Middle(n, 6), 0);
    // The box now starts at drawX + 6, so drawX + 2 lies in the strip the glyph has left.
    EXPECT_EQ(screen_->GetPixel(n->drawX + 2, n->drawY + n->part->h / 2), white_);
    EXPECT_EQ(Middle(l), 0);
    // Three pixels past the label's right edge would be covered if it had moved by 6.
    EXPECT_EQ(screen_->GetPixel(l->drawX + l->part->w + 3, l->drawY + l->part->h / 2), white_);
    EXPECT_EQ(UiShake.x, 6);  // restored after the draw
}

TEST_F(GlyphDraw, RenderToCopiesPixelsAndMask) {
    Image baked(80, 40, 0);
    // The mask is emptied first, so the values checked below come from RenderTo.
    baked.ClearMask();
    TextObject* t = Make("■", TEXT_SMALL, DD_PackColor(255, 0, 0), 4, 4);
    // No update or ShowAllNow comes before this: RenderTo has to render a waiting glyph itself.
    t->RenderTo(&baked);
    const GlyphObject* g = t->Glyphs()[0];
    ASSERT_NE(g->part, nullptr);
    const int32_t mx = g->drawX + g->part->w / 2, my = g->drawY + g->part->h / 2;
    EXPECT_EQ(baked.GetPixel(mx, my), DD_PackColor(255, 0, 0));
    EXPECT_EQ(baked.Mask()[size_t(my) * 80 + mx], 32);
    // The corner lies outside the text, which starts at (4, 4), so its mask stays empty.
    EXPECT_EQ(baked.Mask()[0], 0);
    EXPECT_EQ(g->state, 0);  // rendered, still waiting
}
