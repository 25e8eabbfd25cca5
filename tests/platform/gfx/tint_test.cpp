// Tint blits against the per-channel model on small random surfaces, and the
// noise blit against the model driven by the generator's known sequence.
#include <cstdlib>
#include <random>
#include <set>
#include <string>

#include "display_fixture.h"
#include "platform/gfx/tint.h"
#include "platform/io/random.h"
#include "tint_model.h"

namespace {

using Pixels = std::vector<uint16_t>;
using tint_model::Join;
using tint_model::Lcg;
using tint_model::Split;

// Shared base of the tint and noise tests. A derived SetUp must call DisplayFixture::SetUp and
// then Open before it makes surfaces or packs colours, since Open fixes the layout that Random and
// Pack rely on.
class TintFixture : public DisplayFixture {
protected:
    void Open(bool is555) {
        if (is555) {
            // Chosen before the window opens, so that the display comes up in the same layout as
            // the model.
            Host_SetPixelFormat555(true);
        }
        OpenWindowed();
        is555_ = is555;
        // In 5-5-5 the top bit belongs to no channel. Masking it keeps random pixels equal to what
        // Split followed by Join would give back.
        mask_ = is555 ? 0x7FFF : 0xFFFF;
    }
    // The surfaces go first, while the display they were made under is still there.
    void TearDown() override {
        for (Surface* s : made_) {
            Surf_Release(s);
        }
        DisplayFixture::TearDown();
    }
    Surface* Make(int32_t width, int32_t height, const Pixels& pixels) {
        Surface* s = MakeSurface(width, height, pixels);
        // A non-fatal check, because the fatal ASSERT forms can't be used in a function that
        // returns a value.
        EXPECT_NE(s, nullptr);
        made_.push_back(s);
        return s;
    }
    // Random pixels of the layout, about one in five of them 0.
    Pixels Random(std::mt19937& rng, size_t count) {
        Pixels p(count);
        for (uint16_t& v : p) {
            // The forced zeros give the keyed cases pixels to skip. The mask doesn't affect how
            // many numbers are drawn, so one seed gives related pictures in both layouts.
            v = rng() % 5 == 0 ? 0 : static_cast<uint16_t>(rng()) & mask_;
        }
        return p;
    }
    uint16_t Pack(int r, int g, int b) const { return Join({r, g, b}, is555_); }

    bool is555_ = false;
    uint16_t mask_ = 0xFFFF;
    std::vector<Surface*> made_;
};

// ---------------------------------------------------------------------------
// Tints: the matrix of kind x level x layout x key x mirror x scaling.

enum class Kind { Rgb, RgbAlpha, RgbAlphaAdd };

// One point of the test matrix. Kind::Rgb has no use for the level.
struct TintCase {
    Kind kind;
    int32_t level;
    bool is555;
    bool keyed;
    // Bit 0 mirrors left to right and bit 1 top to bottom, so 3 does both.
    uint32_t mirror;
    bool scaled;
};

// The destination channel after drawing tinted channel t over d, or -1
// when the kind at this level draws nothing.
int TintedChannel(const TintCase& c, int t, int d, int max) {
    switch (c.kind) {
        case Kind::Rgb:
            return t;
        case Kind::RgbAlpha:
            if (c.level <= 0) {
                return -1;
            }
            // From 31 up the tinted colour replaces the destination. Without this cut, level 40
            // would run into the additive half of Mix, which starts at 32. Below it the channels
            // blend: level 16 with d = 10 and t = 20 gives 10 + 16 x 10 / 32 = 15.
            return c.level >= 31 ? t : tint_model::Mix(c.level, d, t, max);
        case Kind::RgbAlphaAdd:
            if (c.level <= 0) {
                return -1;
            }
            // Additive levels 1..63 are entries 33..95 of Mix, and higher levels count as 63.
            // Level 16 with d = 20 and t = 10 gives 20 + 16 x 10 / 32 = 25; sums stop at the
            // channel's max.
            return tint_model::Mix(32 + std::min(c.level, 63), d, t, max);
    }
    return -1;
}

class TintMatrix : public TintFixture, public ::testing::WithParamInterface<TintCase> {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        // The display is opened per case, because the layout is part of the parameter.
        Open(GetParam().is555);
    }
};

// Each round builds a random source and destination, works out the expected destination pixel by
// pixel from the model, then runs the blit of the case's kind and compares the whole surface,
// including the pixels around the drawn area.
TEST_P(TintMatrix, MatchesTheModel) {
    const TintCase& c = GetParam();
    // The seed comes from the case, so a failure can be repeated. Layout and key are left out of
    // it, so those variants get the same sizes, factors and positions.
    std::mt19937 rng(1000 + c.level * 16 + int(c.kind) * 4 + c.mirror + c.scaled * 64);
    // Values outside 0..31 are there for the clamp; 0 and 31 are the factors that remove a channel
    // and leave it alone.
    const int32_t factorChoices[] = {-7, 0, 1, 5, 16, 30, 31, 32, 99};
    for (int round = 0; round < 12; ++round) {
        // At most 9 x 7, smaller than the 15 x 13 destination, so the picture fits wherever it is
        // put and no clipping enters this test.
        int32_t sw = 1 + rng() % 9, sh = 1 + rng() % 7;
        const int32_t dstW = 15, dstH = 13;
        int32_t f[3];
        for (int32_t& v : f) {
            // The first three rounds use one factor for all channels, 31, then 0, then 16, so the
            // plain cases are met whatever the seed. Later rounds mix factors freely.
            v = round < 3 ? (round == 0   ? 31
                             : round == 1 ? 0
                                          : 16)
                          : factorChoices[rng() % std::size(factorChoices)];
        }
        Pixels src = Random(rng, size_t(sw) * sh);
        Pixels before = Random(rng, size_t(dstW) * dstH);
        Surface* s = Make(sw, sh, src);
        Surface* d = Make(dstW, dstH, before);

        // Where each walked source pixel lands: (destination x, y) for
        // walked column i and row j.
        int32_t left, top, dw, dh;
        std::vector<int32_t> colOf, rowOf;  // source column / row of walk step i / j
        if (c.scaled) {
            dw = 1 + rng() % 13;
            dh = 1 + rng() % 11;
            // The drawn width is at most 13, so the divisor is at least 3 and the right edge stays
            // within the destination.
            left = rng() % (dstW - dw + 1);
            top = rng() % (dstH - dh + 1);
            for (int32_t i = 0; i < dw; ++i) {
                // Step i reads column ceil(i x sw / dw) - 1. For 3 columns stretched over 6 that
                // gives 0, 0, 0, 1, 1, 2. Step 0 needs its own case, since the formula would give
                // -1 there.
                colOf.push_back(i == 0 ? 0 : (i * sw + dw - 1) / dw - 1);
            }
            for (int32_t j = 0; j < dh; ++j) {
                rowOf.push_back(j == 0 ? 0 : (j * sh + dh - 1) / dh - 1);
            }
        } else {
            dw = sw;
            dh = sh;
            left = rng() % (dstW - dw + 1);
            top = rng() % (dstH - dh + 1);
            for (int32_t i = 0; i < dw; ++i) {
                colOf.push_back(i);
            }
            for (int32_t j = 0; j < dh; ++j) {
                rowOf.push_back(j);
            }
        }
        Pixels expected = before;
        for (int32_t j = 0; j < dh; ++j) {
            for (int32_t i = 0; i < dw; ++i) {
                // Mirroring turns the destination position round and leaves the source walk alone.
                // With scaling this matters: the walk 0, 0, 0, 1, 1, 2 must land as 2, 1, 1, 0, 0,
                // 0, whereas mirroring the source column would give 2, 2, 2, 1, 1, 0.
                int32_t x = left + ((c.mirror & 1) ? dw - 1 - i : i);
                int32_t y = top + ((c.mirror & 2) ? dh - 1 - j : j);
                uint16_t sp = src[size_t(rowOf[j]) * sw + colOf[i]];
                uint16_t& dp = expected[size_t(y) * dstW + x];
                // The key is tested on the untinted source. A non-zero pixel that its factors turn
                // black is still drawn.
                if (c.keyed && sp == 0) {
                    continue;
                }
                // The destination channels can be read from the picture being built, because each
                // destination pixel is visited at most once and so still holds its old value.
                tint_model::Rgb sc = Split(sp, c.is555), dc = Split(dp, c.is555);
                int gmax = tint_model::GreenMax(c.is555);
                int r = TintedChannel(c, tint_model::Tint(f[0], sc.r), dc.r, 31);
                int g = TintedChannel(c, tint_model::Tint(f[1], sc.g), dc.g, gmax);
                int b = TintedChannel(c, tint_model::Tint(f[2], sc.b), dc.b, 31);
                // Whether anything is drawn depends on kind and level, not on the channel, so
                // looking at red is enough for all three.
                if (r >= 0) {
                    dp = Join({r, g, b}, c.is555);
                }
            }
        }

        int result = -1;
        Rect dstRect = {left, top, left + dw, top + dh};
        // The unscaled calls take a destination point and the scaled ones a rectangle; the null
        // source rectangle means the whole source.
        switch (c.kind) {
            case Kind::Rgb:
                result = c.scaled ? Blt_RgbScaled(d, &dstRect, s, nullptr, f[0], f[1], f[2],
                                                  c.mirror, c.keyed)
                                  : Blt_Rgb(d, left, top, s, nullptr, f[0], f[1], f[2], c.mirror,
                                            c.keyed);
                break;
            case Kind::RgbAlpha:
                result = c.scaled ? Blt_RgbAlphaScaled(d, &dstRect, s, nullptr, f[0], f[1], f[2],
                                                       c.level, c.mirror, c.keyed)
                                  : Blt_RgbAlpha(d, left, top, s, nullptr, f[0], f[1], f[2],
                                                 c.level, c.mirror, c.keyed);
                break;
            case Kind::RgbAlphaAdd:
                result = c.scaled ? Blt_RgbAlphaAddScaled(d, &dstRect, s, nullptr, f[0], f[1], f[2],
                                                          c.level, c.mirror, c.keyed)
                                  : Blt_RgbAlphaAdd(d, left, top, s, nullptr, f[0], f[1], f[2],
                                                    c.level, c.mirror, c.keyed);
                break;
        }
        // The result follows from the level alone. A keyed source made up entirely of key pixels
        // still returns 1.
        bool levelDraws = c.kind == Kind::Rgb || c.level > 0;
        EXPECT_EQ(result, levelDraws ? 1 : 0) << "round " << round;
        Pixels after = PixelsOf(d);
        for (size_t i = 0; i < after.size(); ++i) {
            // Stops at the first wrong pixel, so one fault doesn't print a message for each of the
            // 195.
            ASSERT_EQ(after[i], expected[i])
                << "round " << round << " pixel " << i % dstW << "," << i / dstW << " factors "
                << f[0] << " " << f[1] << " " << f[2] << " source " << sw << "x" << sh;
        }
    }
}

// 17 kind and level pairs x 2 layouts x 2 key settings x 4 mirrors x 2 scalings make 544 cases.
std::vector<TintCase> TintCases() {
    struct Level {
        Kind kind;
        int32_t level;
    };
    // The levels stand on both sides of each change in behaviour: 0 and 1, 30 and 31, and for the
    // additive kind 63 and 64.
    const Level levels[] = {
        {Kind::Rgb, 0},          {Kind::RgbAlpha, -1},     {Kind::RgbAlpha, 0},
        {Kind::RgbAlpha, 1},     {Kind::RgbAlpha, 16},     {Kind::RgbAlpha, 30},
        {Kind::RgbAlpha, 31},    {Kind::RgbAlpha, 40},     {Kind::RgbAlphaAdd, -3},
        {Kind::RgbAlphaAdd, 0},  {Kind::RgbAlphaAdd, 1},   {Kind::RgbAlphaAdd, 16},
        {Kind::RgbAlphaAdd, 31}, {Kind::RgbAlphaAdd, 32},  {Kind::RgbAlphaAdd, 63},
        {Kind::RgbAlphaAdd, 64}, {Kind::RgbAlphaAdd, 100},
    };
    std::vector<TintCase> out;
    for (const Level& l : levels) {
        for (bool is555 : {false, true}) {
            for (bool keyed : {false, true}) {
                for (uint32_t mirror : {0u, 1u, 2u, 3u}) {
                    for (bool scaled : {false, true}) {
                        out.push_back({l.kind, l.level, is555, keyed, mirror, scaled});
                    }
                }
            }
        }
    }
    return out;
}

// Test names must be unique and may hold only letters, digits and underscores, so a negative level
// is spelled out. Level -1 of RgbAlpha in 5-5-5, keyed, with mirror 3 and scaled, becomes
// RgbAlpha_minus1_555_keyed_lrud_scaled.
std::string TintName(const ::testing::TestParamInfo<TintCase>& info) {
    // Indexed by the value of Kind, so the order must follow the enum; the next table is indexed
    // by the mirror bits.
    static const char* kinds[] = {"Rgb", "RgbAlpha", "RgbAlphaAdd"};
    static const char* mirrors[] = {"", "_lr", "_ud", "_lrud"};
    const TintCase& c = info.param;
    std::string level = c.level < 0 ? "minus" + std::to_string(-c.level) : std::to_string(c.level);
    return std::string(kinds[int(c.kind)]) + "_" + level + (c.is555 ? "_555" : "_565") +
           (c.keyed ? "_keyed" : "") + mirrors[c.mirror] + (c.scaled ? "_scaled" : "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, TintMatrix, ::testing::ValuesIn(TintCases()), TintName);

// ---------------------------------------------------------------------------
// The tint's edge cases, in both layouts.

class TintTest : public TintFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        Open(GetParam());
    }
    // One pixel s tinted by Blt_Rgb.
    uint16_t Tinted(uint16_t s, int32_t r, int32_t g, int32_t b) {
        Surface* src = Make(1, 1, {s});
        Surface* dst = Make(1, 1, {0x1234});
        // Drawn without a key, so that a black source pixel overwrites the destination too.
        Blt_Rgb(dst, 0, 0, src, nullptr, r, g, b, 0, 0);
        return PixelsOf(dst)[0];
    }
};

TEST_P(TintTest, FactorsScaleEachChannel) {
    // Green has 6 bits in one layout and 5 in the other, so a full green has to be taken from the
    // layout.
    const int gmax = tint_model::GreenMax(GetParam());
    struct Case {
        const char* what;
        tint_model::Rgb source;
        int32_t r, g, b;
        tint_model::Rgb result;
    };
    // At factor 16 a channel of 31 gives 496 / 32 = 15 and one of 17 gives 272 / 32 = 8. A channel
    // of 1 gives 16 / 32 = 0, which is raised to 1 so that a faint colour doesn't vanish.
    const Case cases[] = {
        {"31s leave the picture", {31, gmax, 31}, 31, 31, 31, {31, gmax, 31}},
        {"31s leave a colour", {3, 17, 29}, 31, 31, 31, {3, 17, 29}},
        {"0 removes red", {31, gmax, 31}, 0, 31, 31, {0, gmax, 31}},
        {"16 on a channel of 1 gives 1", {1, 1, 1}, 16, 16, 16, {1, 1, 1}},
        {"16 halves, rounding down", {31, 17, 30}, 16, 16, 16, {15, 8, 15}},
        {"a zero channel stays 0", {0, 0, 0}, 16, 30, 1, {0, 0, 0}},
        {"above 31 is 31", {5, 9, 13}, 32, 100, INT32_MAX, {5, 9, 13}},
        {"below 0 is 0", {5, 9, 13}, -1, -100, INT32_MIN, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint16_t s = Pack(c.source.r, c.source.g, c.source.b);
        EXPECT_EQ(Tinted(s, c.r, c.g, c.b), Pack(c.result.r, c.result.g, c.result.b));
    }
}

// Checks blits against each other instead of the model: a level at or past an end must give the
// same picture as the call it is said to equal.
TEST_P(TintTest, AlphaLevelsAtTheEnds) {
    struct Case {
        const char* what;
        bool add;
        int32_t level;
        int32_t sameAsLevel;  // 0: draws nothing; -1: Blt_Rgb
    };
    const Case cases[] = {
        {"alpha 0 draws nothing", false, 0, 0},   {"alpha below 0 draws nothing", false, -4, 0},
        {"alpha 31 is Blt_Rgb", false, 31, -1},   {"alpha 40 is Blt_Rgb", false, 40, -1},
        {"additive 0 draws nothing", true, 0, 0}, {"additive 100 is 63", true, 100, 63},
        {"additive 64 is 63", true, 64, 63},
    };
    std::mt19937 rng(5);
    Pixels src = Random(rng, 48);
    Pixels before = Random(rng, 48);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Surface* s = Make(8, 6, src);
        Surface* d = Make(8, 6, before);
        // Starts out equal to d and receives the equivalent call. For the cases that draw nothing
        // it is left alone, so d must still hold its first pixels.
        Surface* e = Make(8, 6, before);
        int result = c.add ? Blt_RgbAlphaAdd(d, 0, 0, s, nullptr, 20, 25, 30, c.level, 0, 1)
                           : Blt_RgbAlpha(d, 0, 0, s, nullptr, 20, 25, 30, c.level, 0, 1);
        if (c.sameAsLevel == -1) {
            Blt_Rgb(e, 0, 0, s, nullptr, 20, 25, 30, 0, 1);
        } else if (c.sameAsLevel > 0) {
            Blt_RgbAlphaAdd(e, 0, 0, s, nullptr, 20, 25, 30, c.sameAsLevel, 0, 1);
        }
        EXPECT_EQ(result, c.sameAsLevel == 0 ? 0 : 1);
        EXPECT_EQ(PixelsOf(d), PixelsOf(e));
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, TintTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "555" : "565");
                         });

// ---------------------------------------------------------------------------
// Noise

// The noise over the area w x h from (sx, sy) of src onto (dx, dy) of dst,
// drawing from rng; counts the streaks started.
void ModelNoise(Pixels& dst, int32_t dstW, int32_t dx, int32_t dy, const Pixels& src, int32_t srcW,
                int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t strength, bool keyed,
                bool is555, Lcg& rng, int* streaks) {
    // Negative strengths act as 0. Then the offset is a number modulo 1, so 0, and the level is 0,
    // which leaves the pixel unchanged; the numbers are drawn all the same.
    strength = std::max(strength, 0);
    // Kept outside both loops, so a streak that reaches the end of a row goes on in the next one.
    int run = 0, saved = 0;
    for (int32_t j = 0; j < h; ++j) {
        for (int32_t i = 0; i < w; ++i) {
            uint16_t s = src[size_t(sy + j) * srcW + sx + i];
            // Comes before any use of the generator: a key pixel draws no number and takes nothing
            // off a running streak.
            if (keyed && s == 0) {
                continue;
            }
            int offset;
            if (run == 0) {
                // Gives strength / 8 + 1 offsets, centred near 0. Strength 100 yields 0..12 minus
                // 6, so -6..6, and with the 12 added below the levels are 6..18. The sum can't go
                // below 0, as strength / 16 is at most strength / 8.
                offset = rng.Next() % (strength / 8 + 1) - strength / 16;
                // One chance in 256 to start a streak. The order of the draws is part of what is
                // tested: offset, chance, and the length only when a streak starts. So an ordinary
                // pixel takes two numbers, a starting one three, and a pixel inside a streak none.
                if ((rng.Next() & 0xFF) == 0) {
                    saved = offset;
                    // The streak covers this pixel and the 16..23 drawn ones after it, all with
                    // the same offset.
                    run = (rng.Next() & 7) + 16;
                    ++*streaks;
                }
            } else {
                --run;
                offset = saved;
            }
            // The cap matters from strength 168 up, where 21 plus the largest offset, 11, exceeds
            // 31.
            int level = std::min(offset + strength / 8, 31);
            dst[size_t(dy + j) * dstW + dx + i] = tint_model::NoisePixel(s, level, is555);
        }
    }
}

struct NoiseCase {
    int32_t strength;
    bool is555;
    bool keyed;
};

class NoiseMatrix : public TintFixture, public ::testing::WithParamInterface<NoiseCase> {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        Open(GetParam().is555);
    }
};

// Runs the model first, then the blit from the same seed, and compares the pictures. The next
// number of each generator must agree too, which catches a blit that draws the right picture but
// one number too many or too few.
TEST_P(NoiseMatrix, FollowsTheGeneratorsSequence) {
    const NoiseCase& c = GetParam();
    std::mt19937 rng(99 + c.strength);
    // 2560 pixels, enough for streaks to turn up at a chance of 1 in 256 per pixel.
    const int32_t w = 64, h = 40;
    Pixels src = Random(rng, size_t(w) * h);
    Pixels before = Random(rng, size_t(w) * h);
    Surface* s = Make(w, h, src);
    Surface* d = Make(w, h, before);
    const uint32_t seed = 20240601 + c.strength;

    Pixels expected = before;
    Lcg model{seed};
    int streaks = 0;
    ModelNoise(expected, w, 0, 0, src, w, 0, 0, w, h, c.strength, c.keyed, c.is555, model,
               &streaks);
    // Guards the test itself: without a streak, the comparison below would say nothing about that
    // path.
    EXPECT_GT(streaks, 0);  // the streak path is exercised

    // Nothing else may draw numbers between this line and the Sys_Rand below, or the sequences
    // would part.
    Sys_Srand(seed);
    EXPECT_EQ(Blt_Noise(d, 0, 0, s, nullptr, c.strength, c.keyed), 1);
    EXPECT_EQ(PixelsOf(d), expected);
    // Exactly as many numbers were drawn as the model drew.
    EXPECT_EQ(Sys_Rand(), model.Next());
    if (c.strength <= 0) {
        // No strength: the picture is copied unchanged (key pixels left).
        Pixels copy = before;
        for (size_t i = 0; i < copy.size(); ++i) {
            if (!c.keyed || src[i] != 0) {
                copy[i] = src[i] & (c.is555 ? 0x7FFF : 0xFFFF);
            }
        }
        EXPECT_EQ(PixelsOf(d), copy);
    }
}

// 0 and the negatives leave the picture as it is, 8 is the smallest strength that raises the
// level, and 1 << 30 puts all pixels at level 31 and tries large values in the arithmetic. With
// layouts and keys that makes 36 cases.
std::vector<NoiseCase> NoiseCases() {
    std::vector<NoiseCase> out;
    for (int32_t strength : {0, 8, 100, 256, 1000, 1 << 30, -1, -8, -100}) {
        for (bool is555 : {false, true}) {
            for (bool keyed : {false, true}) {
                out.push_back({strength, is555, keyed});
            }
        }
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Strengths, NoiseMatrix, ::testing::ValuesIn(NoiseCases()),
                         [](const ::testing::TestParamInfo<NoiseCase>& info) {
                             const NoiseCase& c = info.param;
                             std::string s = c.strength < 0 ? "minus" + std::to_string(-c.strength)
                                                            : std::to_string(c.strength);
                             return s + (c.is555 ? "_555" : "_565") + (c.keyed ? "_keyed" : "");
                         });

class NoiseTest : public TintFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        // Fixed to 5-6-5, because the tests below state channel values and pixel constants for
        // that layout.
        Open(false);
    }
};

TEST_F(NoiseTest, Strength256RaisesGreenMoreThanRedAndBlue) {
    // Black pixels (unkeyed) at strength 256: the level runs over 16..31, so
    // green rises to floor(63 x L / 32) = 31..61 and red and blue to
    // floor(31 x (L - 8) / 32) = 7..22.
    const int32_t w = 64, h = 64;
    Surface* s = Make(w, h, Pixels(size_t(w) * h, 0));
    // The starting colour has green 17, below the accepted range, so a pixel that the blit missed
    // would fail.
    Surface* d = Make(w, h, Pixels(size_t(w) * h, 0x1234));
    Sys_Srand(7);
    Blt_Noise(d, 0, 0, s, nullptr, 256, 0);
    std::set<int> greens;
    for (uint16_t p : PixelsOf(d)) {
        tint_model::Rgb c = Split(p, false);
        ASSERT_GE(c.g, 31);
        ASSERT_LE(c.g, 61);
        ASSERT_GE(c.r, 7);
        ASSERT_LE(c.r, 22);
        // Red and blue start from the same value, have the same maximum and move by the same
        // level.
        ASSERT_EQ(c.r, c.b);
        // Gathered to show that the range is used to its ends. Level 16 comes from the offset -16
        // alone, one of 33, while the offsets -1..16 all end at 31 through the cap.
        greens.insert(c.g);
    }
    EXPECT_TRUE(greens.count(31) && greens.count(61));  // both ends are reached
}

TEST_F(NoiseTest, KeyPixelsNeitherChangeNorShortenAStreak) {
    // A seed whose first pixel starts a streak: its second number has its
    // low 8 bits 0.
    uint32_t seed = 0;
    // Tries seeds in turn, each with a fresh generator, so the draws of one attempt don't carry
    // over to the next.
    for (;; ++seed) {
        Lcg g{seed};
        g.Next();
        if ((g.Next() & 0xFF) == 0) {
            break;
        }
    }
    // Replays the chosen seed past the offset and the chance; the third number is the one that
    // sets the length.
    Lcg g{seed};
    g.Next();
    g.Next();
    int length = (g.Next() & 7) + 16;
    // One row: the first pixel, then key pixels between copies of it.
    const uint16_t p = 0x4208;
    // 61 pixels: 31 picture pixels at the even places with 30 key pixels between them. The longest
    // streak covers 24 picture pixels, so it always ends inside the row.
    const int32_t w = 1 + 2 * 30;
    Pixels src(w, 0);
    for (int32_t i = 0; i < w; i += 2) {
        src[i] = p;
    }
    Surface* s = Make(w, 1, src);
    Surface* d = Make(w, 1, Pixels(w, 0x5555));
    Sys_Srand(seed);
    Blt_Noise(d, 0, 0, s, nullptr, 256, 1);
    Pixels out = PixelsOf(d);
    for (int32_t i = 0; i < w; ++i) {
        // i / 2 numbers the picture pixels, with 0 the one that starts the streak. They share one
        // source colour, so the same offset means the same result. If key pixels used up the
        // streak, it would end about halfway.
        if (i % 2) {
            ASSERT_EQ(out[i], 0x5555) << i;  // key pixels keep the destination
        } else if (i / 2 <= length) {
            ASSERT_EQ(out[i], out[0]) << i;  // the streak's pixel and the 16..23 after it
        }
    }
    Pixels expected(w, 0x5555);
    Lcg model{seed};
    int streaks = 0;
    // The model also covers the picture pixels after the streak, which the loop above leaves
    // unchecked.
    ModelNoise(expected, w, 0, 0, src, w, 0, 0, w, 1, 256, true, false, model, &streaks);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(Sys_Rand(), model.Next());
}

TEST_F(NoiseTest, CutsToBothSurfaces) {
    struct Case {
        const char* what;
        int32_t x, y;
        bool whole;  // no source rectangle
        Rect rect;
        // The area drawn: destination point, source point, size; w 0 for none.
        int32_t dx, dy, sx, sy, w, h;
    };
    // A 10 x 8 source onto a 12 x 9 destination.
    const Case cases[] = {
        {"inside, whole source", 1, 1, true, {}, 1, 1, 0, 0, 10, 8},
        {"part of the source", 2, 3, false, {3, 2, 7, 5}, 2, 3, 3, 2, 4, 3},
        {"left of the destination", -3, 0, true, {}, 0, 0, 3, 0, 7, 8},
        {"above the destination", 0, -5, true, {}, 0, 0, 0, 5, 10, 3},
        {"past the right and bottom", 5, 4, true, {}, 5, 4, 0, 0, 7, 5},
        {"rectangle reaching out of the source", 3, 2, false, {-2, -1, 30, 30}, 5, 3, 0, 0, 7, 6},
        {"both cuts at once", -4, -4, false, {-2, -2, 10, 8}, 0, 0, 2, 2, 8, 6},
        {"at the right edge", 12, 0, true, {}, 0, 0, 0, 0, 0, 0},
        {"below the bottom", 0, 9, true, {}, 0, 0, 0, 0, 0, 0},
        {"wholly left", -10, 0, true, {}, 0, 0, 0, 0, 0, 0},
        {"empty rectangle", 0, 0, false, {4, 4, 4, 6}, 0, 0, 0, 0, 0, 0},
        {"rectangle outside the source", 0, 0, false, {10, 0, 14, 3}, 0, 0, 0, 0, 0, 0},
        {"far coordinates", INT32_MAX, INT32_MIN, true, {}, 0, 0, 0, 0, 0, 0},
    };
    std::mt19937 rng(3);
    Pixels src = Random(rng, 80);
    Pixels before = Random(rng, 108);
    // Both cuts move the two start points together. The rectangle {-2, -1, 30, 30} drawn at (3, 2)
    // loses 2 columns and 1 row, so source (0, 0) lands at (5, 3), and the destination leaves room
    // for 12 - 5 = 7 by 9 - 3 = 6 pixels.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Surface* s = Make(10, 8, src);
        Surface* d = Make(12, 9, before);
        Pixels expected = before;
        Lcg model{11};
        int streaks = 0;
        // The model gets the area already cut, so pixels outside it draw no numbers. When w and h
        // are 0 it draws none at all, and the blit must leave the generator at its seed as well.
        ModelNoise(expected, 12, c.dx, c.dy, src, 10, c.sx, c.sy, c.w, c.h, 200, false, false,
                   model, &streaks);
        Sys_Srand(11);
        EXPECT_EQ(Blt_Noise(d, c.x, c.y, s, c.whole ? nullptr : &c.rect, 200, 0), c.w ? 1 : 0);
        EXPECT_EQ(PixelsOf(d), expected);
        EXPECT_EQ(Sys_Rand(), model.Next());
        // The locks must be balanced on every route through the blit, including those that draw
        // nothing.
        EXPECT_EQ(s->lockCount, 0);
        EXPECT_EQ(d->lockCount, 0);
    }
}

// The one real surface serves once as source and once as destination, so that each side is null in
// turn.
TEST_F(NoiseTest, NullSurfacesDrawNothingAndDrawNoNumbers) {
    Surface* s = Make(4, 4, Pixels(16, 7));
    Sys_Srand(5);
    EXPECT_EQ(Blt_Noise(nullptr, 0, 0, s, nullptr, 100, 0), 0);
    EXPECT_EQ(Blt_Noise(s, 0, 0, nullptr, nullptr, 100, 0), 0);
    EXPECT_EQ(s->lockCount, 0);
    // A generator fresh from the same seed: if Sys_Rand returns its first number, the refused
    // calls drew none.
    Lcg g{5};
    EXPECT_EQ(Sys_Rand(), g.Next());
}

}  // namespace
