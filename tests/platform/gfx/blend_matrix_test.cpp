// Every blend-mode blitter against the reference model: one generated
// matrix of kind x level x layout x mirror x key x unscaled/scaled, each
// case drawing on small random surfaces with random clipping, points,
// source and destination rectangles.
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "blend_model.h"
#include "platform/gfx/blend.h"
#include "platform/gfx/tint.h"
#include "tests/support/display_fixture.h"
#include "tests/support/xorshift.h"

namespace {

using blend_model::Draw;
using blend_model::Image;
using blend_model::Kind;

// One point of the matrix and the parameter of one test. The surfaces, rectangles and clip are
// left out because the test derives them from a generator seeded with these fields. For the fills
// and the shadow, level holds a 16-bit pixel value instead of a strength.
struct Case {
    Kind kind;
    int32_t level;
    bool is555;
    uint32_t mode;
    uint32_t key;
    bool scaled;
};

// One row of the table that AllCases expands and NameOf searches. A kind with takesKey false still
// gets key 1 in its cases, since the model skips source pixels of 0 for it whatever the key.
struct KindInfo {
    Kind kind;
    const char* name;
    std::vector<int32_t> levels;  // levels, or pixel values of the fills
    bool unscaled;                // has an unscaled member
    bool takesKey;                // has a key argument
};

// The levels of each kind: both ends of its range, what lies beyond them,
// and a few inside.
const std::vector<KindInfo>& Kinds() {
    // Levels sit on both sides of each change of rule. Tile 0 draws nothing, 1 to 14 are patterns
    // and 15 is a plain copy; 7 is there because its unscaled pattern shifts by a row with the
    // parity of place and size. Bright and Fade copy at 31, so 30 and 32 test the darkening and
    // lightening rules next to it. At 62 the scaled Fade turns white while the unscaled one still
    // adds.
    static const std::vector<KindInfo> kinds = {
        {BLENDKIND_TILE, "Tile", {-1, 0, 1, 7, 8, 14, 15}, true, true},
        {BLENDKIND_ALPHA, "Alpha", {-3, 0, 1, 16, 30, 31, 50}, true, true},
        {BLENDKIND_ALPHA_ADD, "AlphaAdd", {-1, 0, 1, 31, 32, 63, 100}, true, true},
        {BLENDKIND_ALPHA_SUB, "AlphaSub", {-5, 0, 1, 31, 63, 64, 200}, true, true},
        {BLENDKIND_HALF, "Half", {0}, true, true},
        {BLENDKIND_ADD, "Add", {0}, true, true},
        {BLENDKIND_ADD50, "Add50", {0}, true, true},
        {BLENDKIND_ADD25, "Add25", {0}, true, true},
        {BLENDKIND_SUB, "Sub", {0}, true, true},
        {BLENDKIND_SUB50, "Sub50", {0}, true, true},
        {BLENDKIND_SUB25, "Sub25", {0}, true, true},
        {BLENDKIND_FILL, "Fill", {0x0000, 0xFFFF, 0x5AB3}, true, false},
        {BLENDKIND_FILL_HALF, "FillHalf", {0x0000, 0xFFFF, 0x5AB3}, true, false},
        {BLENDKIND_SHADOW, "SubLut", {0x0000, 0xFFFF, 0x5AB3}, false, false},
        {BLENDKIND_DARKEN, "Darken", {-1, 0, 1, 16, 31, 40}, true, true},
        {BLENDKIND_BRIGHT, "Bright", {-1, 0, 1, 16, 30, 31, 32, 47, 61, 62, 70}, true, true},
        {BLENDKIND_FADE, "Fade", {-1, 0, 1, 16, 30, 31, 32, 47, 61, 62, 70}, true, true},
        {BLENDKIND_NORMAL, "Normal", {0}, true, true},
        {BLENDKIND_MIRROR, "Mirror", {0}, true, true},
        {BLENDKIND_NOKEY, "NoKey", {0}, true, true},
    };
    return kinds;
}

// Expands the table into the full product. A keyed kind with one level, such as Half, gives 1 x 2
// layouts x 4 mirrors x 2 keys x 2 scalings = 32 cases; the shadow, with three values, one key and
// no unscaled form, gives 3 x 2 x 4 = 24.
std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (const KindInfo& k : Kinds()) {
        for (int32_t level : k.levels) {
            for (bool is555 : {false, true}) {
                // Bit 0 mirrors left to right and bit 1 top to bottom, so 0 to 3 covers both
                // single mirrors, their combination and none.
                for (uint32_t mode = 0; mode < 4; ++mode) {
                    for (uint32_t key : {0u, 1u}) {
                        if (!k.takesKey && key == 0) {
                            continue;  // always keyed
                        }
                        for (bool scaled : {false, true}) {
                            if (scaled || k.unscaled) {
                                cases.push_back({k.kind, level, is555, mode, key, scaled});
                            }
                        }
                    }
                }
            }
        }
    }
    return cases;
}

// The fallback is not reached by the matrix, whose kinds all come from the same table. A question
// mark would not be accepted in a test name.
const char* NameOf(Kind kind) {
    for (const KindInfo& k : Kinds()) {
        if (k.kind == kind) {
            return k.name;
        }
    }
    return "?";
}

// Builds a unique name from all six fields, as the test framework requires. It also refuses a
// minus sign, so a negative level is written with an m: Alpha at -3 in 5-6-5, unmirrored, keyed
// and unscaled becomes Alpha_m3_565_plain_keyed_unscaled.
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    const Case& c = info.param;
    // Indexed directly by the mode, which must therefore stay below 4.
    static const char* kMirror[] = {"plain", "lr", "ud", "lrud"};
    std::string level = c.level < 0 ? "m" + std::to_string(-c.level) : std::to_string(c.level);
    return std::string(NameOf(c.kind)) + "_" + level + "_" + (c.is555 ? "555" : "565") + "_" +
           kMirror[c.mode] + "_" + (c.key ? "keyed" : "unkeyed") + "_" +
           (c.scaled ? "scaled" : "unscaled");
}

using Rng = XorShift;

// Pixels that reach the ends of the arithmetic: the key 0, white, the top
// bit of a 5-5-5 word, channels at 0, 1 and their maximum.
uint16_t RandomPixel(Rng& rng) {
    // The pixel 0 has two of the ten cases, so that keyed and unkeyed draws differ even on very
    // small pictures.
    switch (rng.In(0, 9)) {
        case 0:
        case 1:
            return 0;
        case 2:
            return 0xFFFF;
        case 3:
            return 0x7FFF;
        case 4:
            // In 5-6-5 these are bits 11, 5 and 0, one per channel. Read as 5-5-5, bit 11 is the
            // second bit of red, so red is then 0 or 2.
            return uint16_t(rng.Next() & 0x0821);  // lowest bits only
        case 5:
            return uint16_t(rng.Next() & 0x18C3);  // two lowest bits
        default:
            return uint16_t(rng.Next());
    }
}

Image RandomImage(Rng& rng, int32_t w, int32_t h) {
    Image image{w, h, std::vector<uint16_t>(size_t(w) * h)};
    for (uint16_t& p : image.pixels) {
        p = RandomPixel(rng);
    }
    return image;
}

// The right and bottom edges are drawn from at least one past the left and top, so the rectangle
// is never empty: with w = 5 and l = 4 the right edge can only be 5. The braced list is evaluated
// from left to right, which keeps the order of the random draws fixed.
Rect RandomInside(Rng& rng, int32_t w, int32_t h) {
    int32_t l = rng.In(0, w - 1), t = rng.In(0, h - 1);
    return {l, t, rng.In(l + 1, w), rng.In(t + 1, h)};
}

// Every draw goes through the device's dispatcher, as the sprite draws do.
int CallBlitter(const Draw& w, Surface* dst, const Surface* src) {
    const Rect* sr = w.hasSrcRect ? &w.srcRect : nullptr;
    // A copy, because the draw is const and the model and the failure text read its rectangle
    // later. It has to outlive the call below, which gets its address through the place.
    Rect dr = w.dstRect;
    const BltPlace at = w.scaled ? Blt_Into(w.hasDstRect ? &dr : nullptr) : Blt_At(w.x, w.y);
    // The second parameter stays 0 because a darken with 1 there ignores its key, as the dispatch
    // test below shows.
    return Blt_Draw(w.kind, dst, at, src, sr, w.level, 0, w.mode, w.key);
}

// The caller owns the surface and releases it.
Surface* SurfaceOf(const Image& image) {
    return MakeSurface(image.width, image.height, image.pixels);
}

// Lists only what the draw used. A scaled draw without a destination rectangle prints none, which
// means it filled the whole destination.
std::string Describe(const Draw& w, int trial, const Image& src, const Image& dst) {
    std::string s = "trial " + std::to_string(trial) + ": src " + std::to_string(src.width) + "x" +
                    std::to_string(src.height) + ", dst " + std::to_string(dst.width) + "x" +
                    std::to_string(dst.height) + ", clip (" + std::to_string(w.clip.left) + "," +
                    std::to_string(w.clip.top) + "," + std::to_string(w.clip.right) + "," +
                    std::to_string(w.clip.bottom) + ")";
    if (w.hasSrcRect) {
        s += ", srcRect (" + std::to_string(w.srcRect.left) + "," + std::to_string(w.srcRect.top) +
             "," + std::to_string(w.srcRect.right) + "," + std::to_string(w.srcRect.bottom) + ")";
    }
    if (w.scaled && w.hasDstRect) {
        s += ", dstRect (" + std::to_string(w.dstRect.left) + "," + std::to_string(w.dstRect.top) +
             "," + std::to_string(w.dstRect.right) + "," + std::to_string(w.dstRect.bottom) + ")";
    } else if (!w.scaled) {
        s += ", at (" + std::to_string(w.x) + "," + std::to_string(w.y) + ")";
    }
    return s;
}

class BlendMatrix : public SurfaceFixture, public ::testing::WithParamInterface<Case> {
protected:
    bool Is555() const override { return GetParam().is555; }
    void SetUp() override {
        SurfaceFixture::SetUp();
        // The model splits pixels by is555 alone, so a device left in the other layout would give
        // misleading mismatches. A fatal failure here keeps the test body from running.
        ASSERT_EQ(PixelFormat.maskG, GetParam().is555 ? 0x03E0 : 0x07E0);
    }
};

TEST_P(BlendMatrix, MatchesTheModel) {
    const Case c = GetParam();
    // The seed depends only on the case, so a failing case repeats the same trials when run alone.
    // The mode is unsigned, which makes the whole sum unsigned, and a negative level simply wraps.
    Rng rng(uint32_t(int(c.kind) * 7919 + c.level * 131 + c.mode * 17 + c.key * 5 + c.scaled * 3 +
                     c.is555 * 1000003) ^
            0x9E3779B9u);
    for (int trial = 0; trial < 24; ++trial) {
        // Small, but large enough for the tile patterns, which repeat every 8 pixels: a source 9
        // wide wraps the columns, and a scaled draw 9 high wraps the rows.
        Image src = RandomImage(rng, rng.In(1, 9), rng.In(1, 6));
        Image dst = RandomImage(rng, rng.In(3, 13), rng.In(2, 9));
        Draw w = {};
        w.kind = c.kind;
        w.level = c.level;
        w.is555 = c.is555;
        w.mode = c.mode;
        w.key = c.key;
        w.scaled = c.scaled;
        switch (rng.In(0, 3)) {
            case 0:
            case 1:
                w.clip = {0, 0, dst.width, dst.height};
                break;
            case 2:
                w.clip = RandomInside(rng, dst.width, dst.height);
                break;
            default:
                // Reaches past the surface on all four sides, so a blitter that trusted the clip
                // alone would write outside the pixels.
                w.clip = {-3, -2, dst.width + 4, dst.height + 1};
                break;
        }
        w.hasSrcRect = rng.Chance(50);
        if (w.hasSrcRect) {
            w.srcRect = RandomInside(rng, src.width, src.height);
        }
        // The range includes draws that miss the destination. With a source 4 wide and a
        // destination 10 wide, x runs from -5, where the picture ends one column short, to 11, one
        // column past the edge.
        w.x = rng.In(-src.width - 1, dst.width + 1);
        w.y = rng.In(-src.height - 1, dst.height + 1);
        w.hasDstRect = rng.Chance(90);
        // The size is at least 1 and at most twice the destination plus 2, so the draw both
        // shrinks and stretches, may overlap several edges and may lie wholly outside.
        int32_t left = rng.In(-5, dst.width), top = rng.In(-4, dst.height);
        w.dstRect = {left, top, left + rng.In(1, 2 * dst.width + 2),
                     top + rng.In(1, 2 * dst.height + 2)};

        Surface* s = SurfaceOf(src);
        Surface* d = SurfaceOf(dst);
        ASSERT_NE(s, nullptr);
        ASSERT_NE(d, nullptr);
        Surf_SetColorKey(s, 0);  // the plain copies key on 0 as the software rules do
        // The call takes a width and height where the rectangle holds edges. For a 10 x 5
        // destination the oversized clip (-3, -2, 14, 6) is passed as -3, -2, 17, 8.
        DD_SetClip(w.clip.left, w.clip.top, w.clip.right - w.clip.left, w.clip.bottom - w.clip.top);
        CallBlitter(w, d, s);
        // The clip belongs to the device and not to the surface, so it would otherwise carry over
        // to later draws.
        DD_SetClip(0, 0, 640, 480);
        // Takes its own copy of the pixels, which must happen before the surface is released.
        Image got{dst.width, dst.height, PixelsOf(d)};
        Surf_Release(s);
        Surf_Release(d);

        // The model starts from the untouched destination, so the comparison covers every pixel
        // and also catches writes outside the drawn area.
        Image want = blend_model::Expect(dst, src, w);
        for (int32_t y = 0; y < dst.height; ++y) {
            for (int32_t x = 0; x < dst.width; ++x) {
                // The first mismatch ends the case. Both surfaces are already released by then, so
                // the early return leaks nothing.
                if (got.At(x, y) != want.At(x, y)) {
                    FAIL() << Describe(w, trial, src, dst) << ": pixel (" << x << "," << y
                           << ") is 0x" << std::hex << got.At(x, y) << ", want 0x" << want.At(x, y)
                           << " (destination was 0x" << dst.At(x, y) << ")";
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Blitters, BlendMatrix, ::testing::ValuesIn(AllCases()), CaseName);

// The dispatcher's reading of the two draw parameters where the model has
// none: the tints (red and green from the first, blue from the second, the
// fixed levels and the key), the darken's key, the tile's 16-bit level, and
// the draws that have no blitter. Each is drawn through Blt_Draw and through
// the blitter it stands for, onto the same pictures.
using BlendDispatch = SurfaceFixture;

TEST_F(BlendDispatch, ReadsTheDrawParameters) {
    // The blitter that stands for the draw, unscaled at (2, 1) and scaled
    // into r; null: nothing is drawn and 0 returned.
    using Unscaled = std::function<int(Surface * d, const Surface* s)>;
    using Scaled = std::function<int(Surface * d, const Surface* s, Rect* r)>;
    // p1, p2 and key go to the dispatcher, while the two functions spell out the arguments it
    // should arrive at. Both are empty for a draw without a blitter.
    struct Case {
        const char* what;
        BlendKind kind;
        int32_t p1, p2;
        uint32_t key;
        Unscaled unscaled;
        Scaled scaled;
    };
    // The low byte of the first parameter is red and the next is green: 0x1F05 with 17 means red
    // 5, green 31, blue 17. The tile level 0x10008 keeps its low 16 bits, which is 8.
    const Case cases[] = {
        {"rgb is keyed whatever the key", BLENDKIND_RGB, 0x1F05, 17, 0,
         [](auto d, auto s) { return Blt_Rgb(d, 2, 1, s, nullptr, 5, 31, 17, 1, 1); },
         [](auto d, auto s, auto r) { return Blt_RgbScaled(d, r, s, nullptr, 5, 31, 17, 1, 1); }},
        {"rgb alpha at level 16", BLENDKIND_RGB_ALPHA, 0x0A1C, 3, 0,
         [](auto d, auto s) { return Blt_RgbAlpha(d, 2, 1, s, nullptr, 28, 10, 3, 16, 1, 0); },
         [](auto d, auto s, auto r) {
             return Blt_RgbAlphaScaled(d, r, s, nullptr, 28, 10, 3, 16, 1, 0);
         }},
        {"rgb additive alpha at level 31", BLENDKIND_RGB_ALPHA_ADD, 0x7F1F, 9, 1,
         [](auto d, auto s) { return Blt_RgbAlphaAdd(d, 2, 1, s, nullptr, 31, 127, 9, 31, 1, 1); },
         [](auto d, auto s, auto r) {
             return Blt_RgbAlphaAddScaled(d, r, s, nullptr, 31, 127, 9, 31, 1, 1);
         }},
        {"darken with a second parameter is not keyed", BLENDKIND_DARKEN, 12, 1, 1,
         [](auto d, auto s) { return Blt_Darken(d, 2, 1, s, nullptr, 12, 1, 0); },
         [](auto d, auto s, auto r) { return Blt_DarkenScaled(d, r, s, nullptr, 12, 1, 1); }},
        {"tile level in 16 bits", BLENDKIND_TILE, 0x10008, 0, 1,
         [](auto d, auto s) { return Blt_Tile(d, 2, 1, s, nullptr, 8, 1, 1); },
         [](auto d, auto s, auto r) { return Blt_TileScaled(d, r, s, nullptr, 8, 1, 1); }},
        {"not a kind", BlendKind(99), 16, 0, 1, nullptr, nullptr},
    };
    // One generator serves all rows in turn, so adding or moving a row changes the pictures of
    // those after it.
    Rng rng(0x5EED);
    for (const Case& c : cases) {
        for (bool scaled : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (scaled ? ", scaled" : ", unscaled"));
            const Image src = RandomImage(rng, 5, 4);
            const Image dst = RandomImage(rng, 9, 7);
            Image got[2];
            int result[2];
            // Pass 0 goes through the dispatcher and pass 1 calls the blitter directly. Each
            // builds fresh surfaces from the same two pictures, so the first draw cannot affect
            // the second.
            for (int pass = 0; pass < 2; ++pass) {
                Surface* s = SurfaceOf(src);
                Surface* d = SurfaceOf(dst);
                ASSERT_NE(s, nullptr);
                ASSERT_NE(d, nullptr);
                Surf_SetColorKey(s, 0);
                // Stretches the 5 x 4 source to 7 x 6 inside the 9 x 7 destination. The unscaled
                // draw at (2, 1) ends at column 7 and row 5, so it fits as well.
                Rect r = {1, 1, 8, 7};
                const BltPlace place = scaled ? Blt_Into(&r) : Blt_At(2, 1);
                if (pass == 0) {
                    result[0] = Blt_Draw(c.kind, d, place, s, nullptr, c.p1, c.p2, 1, c.key);
                } else if (!c.unscaled) {
                    // The destination stays as created, so the comparison below demands that the
                    // dispatcher changed nothing.
                    result[1] = 0;
                } else {
                    result[1] = scaled ? c.scaled(d, s, &r) : c.unscaled(d, s);
                }
                got[pass] = Image{dst.width, dst.height, PixelsOf(d)};
                Surf_Release(s);
                Surf_Release(d);
            }
            EXPECT_EQ(result[0], result[1]);
            EXPECT_EQ(got[0].pixels, got[1].pixels);
            if (!c.unscaled) {
                EXPECT_EQ(got[0].pixels, dst.pixels);
            }
        }
    }
}

// The inputs would reveal any drawing: no source pixel is 0, so the key skips none, and the
// destination is white. Under the shadow rule 0x4208 has red 8 in 5-6-5, which would lower red
// from 31 to 31 - 248 / 32 = 24.
TEST_F(BlendDispatch, ShadowHasNoUnscaledBlitter) {
    Surface* s = MakeSurface(2, 2, {1, 2, 3, 4});
    Surface* d = MakeSurface(3, 3, std::vector<uint16_t>(9, 0xFFFF));
    EXPECT_EQ(Blt_Draw(BLENDKIND_SHADOW, d, Blt_At(0, 0), s, nullptr, 0x4208, 0, 0, 1), 0);
    EXPECT_EQ(PixelsOf(d), std::vector<uint16_t>(9, 0xFFFF));
    Surf_Release(s);
    Surf_Release(d);
}

}  // namespace
