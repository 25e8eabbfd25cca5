// The adventure image in both pixel layouts: the own pixel loops, masked
// modes, scaled masked draws and fills against the per-channel model (small
// random pictures, random clipping, source rectangles reaching outside the
// source); the levels the blitter modes hand to the platform's blitters;
// and the known answers of the edge cases.
#include "adv/image.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/surfslot.h"
#include "image_model.h"
#include "platform/gfx/blend.h"
#include "platform/gfx/ddraw.h"
#include "platform/gfx/tint.h"
#include "platform/io/random.h"
#include "tests/support/headless_display.h"
#include "tests/support/xorshift.h"

namespace {

using image_model::Layout;
using image_model::Pic;

using Rng = XorShift;

std::string Describe(const Rect& r) {
    std::ostringstream s;
    s << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
    return s.str();
}

// The parameter is true for 5-5-5 and false for 5-6-5. Most tests describe their pictures as model
// Pics, build images from them with Make, draw, and turn the result back into a Pic with Read, so
// that the model and the image start from exactly the same data.
class ImageTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { ASSERT_EQ(display_.Open(GetParam()), 1); }
    void TearDown() override {
        display_.Close();
        EXPECT_EQ(SurfSlot_Count(), 0) << "an image's slot was not released";
    }

    Layout L() const { return Layout{GetParam()}; }

    // The pixel values that reach the ends of the arithmetic, and others.
    uint16_t Pixel(Rng& rng) const {
        // White doubles as the mask of legal bits for the random values. The fixed cases are
        // black, white, the lowest blue bit alone, full red and full green; MaxG is asked for
        // because green's range differs between the layouts.
        const uint16_t white = L().White();
        switch (rng.In(0, 7)) {
            case 0:
                return 0;
            case 1:
                return white;
            case 2:
                return 1;
            case 3:
                return uint16_t(L().Join({31, 0, 0}));
            case 4:
                return uint16_t(L().Join({0, L().MaxG(), 0}));
            default:
                return uint16_t(rng.Next() & white);
        }
    }

    // maskKind 0 gives no mask, 1 gives levels 0 to 32, and 2 mixes in bytes from 33 to 255. The
    // clip starts as the whole picture, and callers that want another one overwrite it before
    // Make.
    Pic RandomPic(Rng& rng, int32_t w, int32_t h, bool keyed, int maskKind) const {
        Pic p;
        p.width = w;
        p.height = h;
        p.keyed = keyed;
        p.clip = {0, 0, w, h};
        for (int32_t i = 0; i < w * h; ++i)
            p.px.push_back(Pixel(rng));
        if (maskKind != 0) {
            // Levels 0 to 32 and, now and then, the out-of-range bytes a
            // file may hold.
            for (int32_t i = 0; i < w * h; ++i) {
                int v = rng.Chance(20) ? (rng.Chance(50) ? 0 : 32) : rng.In(0, 32);
                if (maskKind == 2 && rng.Chance(10))
                    v = rng.In(33, 255);
                p.mask.push_back(uint8_t(v));
            }
        }
        return p;
    }

    // The image is built to hold exactly what p describes, including the key flag and the clip.
    // Pixels go in through the locked surface at its own pitch, and ClearMask provides a full-size
    // mask before the bytes are copied. The caller owns the image, which has to be gone before
    // TearDown counts the slots.
    static std::unique_ptr<Image> Make(const Pic& p) {
        auto img = std::make_unique<Image>();
        EXPECT_TRUE(img->Create(p.width, p.height, p.keyed ? 1 : 0));
        if (img->Lock()) {
            for (int32_t y = 0; y < p.height; ++y)
                for (int32_t x = 0; x < p.width; ++x)
                    img->pixels[size_t(y) * img->pitch + x] = p.At(x, y);
            img->Unlock();
        }
        if (!p.mask.empty()) {
            img->ClearMask();
            std::copy(p.mask.begin(), p.mask.end(), img->Mask());
        }
        img->SetClip(p.clip.left, p.clip.top, p.clip.right, p.clip.bottom);
        return img;
    }

    // Every pixel is read, also those outside the clip, because a draw that strays past the clip
    // has to show up in the comparison. The mask is read only if like has one.
    static Pic Read(Image& img, const Pic& like) {
        Pic p = like;
        for (int32_t y = 0; y < p.height; ++y)
            for (int32_t x = 0; x < p.width; ++x)
                p.At(x, y) = img.GetPixel(x, y);
        if (!p.mask.empty())
            std::copy(img.Mask(), img.Mask() + p.mask.size(), p.mask.begin());
        return p;
    }

    // The sizes are compared first so that At stays in range for both pictures. Pixels are then
    // checked one at a time to report the place of the first difference. A failed ASSERT returns
    // from this helper only; the trials of the calling test continue.
    static void ExpectSame(const Pic& got, const Pic& want, const std::string& what) {
        ASSERT_EQ(got.px.size(), want.px.size());
        for (int32_t y = 0; y < want.height; ++y) {
            for (int32_t x = 0; x < want.width; ++x) {
                ASSERT_EQ(got.At(x, y), want.At(x, y)) << what << " at (" << x << ", " << y << ")";
            }
        }
        ASSERT_EQ(got.mask, want.mask) << what << ": the mask";
    }

    // A random draw: source rectangle reaching past the source, point
    // reaching past the destination, a clip inside or past it.
    struct Setup {
        Pic src, dst;
        Rect r;
        int32_t x, y;
    };
    Setup RandomSetup(Rng& rng, int srcMask, int dstMask) const {
        Setup s;
        s.src = RandomPic(rng, rng.In(1, 8), rng.In(1, 8), rng.Chance(50), srcMask);
        s.dst = RandomPic(rng, rng.In(1, 10), rng.In(1, 9), false, dstMask);
        // The left edge may already be at the source's right edge and the size may be 0, so some
        // draws have nothing to show. With a 4 wide source, left = -3 and a width of 8 give the
        // rectangle -3 to 5, which sticks out on both sides.
        s.r = {rng.In(-3, s.src.width), rng.In(-3, s.src.height), 0, 0};
        s.r.right = s.r.left + rng.In(0, s.src.width + 4);
        s.r.bottom = s.r.top + rng.In(0, s.src.height + 4);
        s.x = rng.In(-5, s.dst.width + 1);
        s.y = rng.In(-5, s.dst.height + 1);
        // In the remaining cases the clip stays the whole destination, as RandomPic set it. A
        // random clip can be empty, start before the picture or lie entirely past it.
        if (rng.Chance(60)) {
            s.dst.clip = {rng.In(-2, s.dst.width), rng.In(-2, s.dst.height), 0, 0};
            s.dst.clip.right = s.dst.clip.left + rng.In(0, s.dst.width + 3);
            s.dst.clip.bottom = s.dst.clip.top + rng.In(0, s.dst.height + 3);
        }
        return s;
    }
    static std::string Say(const Setup& s, int mode, int param) {
        std::ostringstream o;
        o << "mode " << mode << " param " << param << " src " << s.src.width << "x" << s.src.height
          << (s.src.keyed ? " keyed" : "") << " rect " << Describe(s.r) << " at (" << s.x << ", "
          << s.y << ") dst " << s.dst.width << "x" << s.dst.height << " clip "
          << Describe(s.dst.clip);
        return o.str();
    }

    HeadlessDisplay display_;
};

// ---------------------------------------------------------------------------
// Against the model

TEST_P(ImageTest, OwnLoopsMatchTheModel) {
    Rng rng(GetParam() ? 555 : 565);
    // The list goes below 0 and above 256 so that the handling of values outside the normal range
    // is compared as well, and it has neighbours such as 7 and 8 or 255 and 256, where a shift by
    // 3 changes its result.
    const int params[] = {-9, 0, 1, 7, 8, 31, 100, 128, 200, 248, 255, 256, 300};
    for (int mode : {2, 9, 13, 14, 15, 19, 22}) {
        for (int param : params) {
            for (int trial = 0; trial < 25; ++trial) {
                Setup s = RandomSetup(rng, 0, 0);
                // Mode 19 reads its param as a 24-bit colour, where 0x0000FF is blue, so the list
                // of levels means nothing to it. It gets a new random colour for each trial
                // instead.
                const int p = mode == 19 ? int(rng.Next() & 0xFFFFFF) : param;
                auto src = Make(s.src);
                auto dst = Make(s.dst);
                src->BlitRect(dst.get(), s.x, s.y, s.r, mode, p);
                ExpectSame(Read(*dst, s.dst),
                           image_model::Unmasked(L(), s.dst, s.src, s.x, s.y, s.r, mode, p),
                           Say(s, mode, p));
            }
        }
    }
}

TEST_P(ImageTest, MaskedModesMatchTheModel) {
    Rng rng(GetParam() ? 1555 : 1565);
    // 127, 128 and 129 surround the middle of the range, and -1 and 400 lie outside it. At 0, mode
    // 5 blanks the whole destination instead of drawing the source's shape.
    const int params[] = {-1, 0, 1, 4, 64, 127, 128, 129, 200, 255, 256, 400};
    for (int mode : {0, 1, 5, 6, 8, 9}) {
        for (int param : params) {
            for (int trial = 0; trial < 25; ++trial) {
                // Sources with a mask (sometimes with bytes above 32) or
                // none; destinations with a mask of their own now and then.
                Setup s = RandomSetup(rng, rng.In(0, 2), rng.Chance(25) ? 1 : 0);
                auto src = Make(s.src);
                auto dst = Make(s.dst);
                src->BlitMaskedRect(dst.get(), s.x, s.y, s.r, mode, param);
                ExpectSame(Read(*dst, s.dst),
                           image_model::Masked(L(), s.dst, s.src, s.x, s.y, s.r, mode, param),
                           Say(s, mode, param) + (s.src.mask.empty() ? " no mask" : " masked") +
                               (s.dst.mask.empty() ? "" : " onto a mask"));
            }
        }
    }
}

TEST_P(ImageTest, ScaledMaskedDrawsMatchTheModel) {
    Rng rng(GetParam() ? 2555 : 2565);
    for (int mode : {0, 8}) {
        for (int param : {-3, 0, 1, 64, 128, 255, 256, 999}) {
            for (int trial = 0; trial < 30; ++trial) {
                Setup s = RandomSetup(rng, rng.In(0, 2), 0);
                // A source rectangle inside the source; any destination
                // rectangle, also past the clip and the image.
                Rect r = {rng.In(0, s.src.width - 1), rng.In(0, s.src.height - 1), 0, 0};
                // Starting at left + 1 keeps each side of the source rectangle at least 1 pixel.
                // For a 5 wide source, left is at most 4 and right then has to be 5.
                r.right = rng.In(r.left + 1, s.src.width);
                r.bottom = rng.In(r.top + 1, s.src.height);
                Rect d = {rng.In(-6, s.dst.width), rng.In(-6, s.dst.height), 0, 0};
                d.right = d.left + rng.In(1, 14);
                d.bottom = d.top + rng.In(1, 14);
                auto src = Make(s.src);
                auto dst = Make(s.dst);
                src->StretchBlitMasked(dst.get(), d, r, mode, param);
                ExpectSame(Read(*dst, s.dst),
                           image_model::StretchMasked(L(), s.dst, s.src, d, r, mode, param),
                           "mode " + std::to_string(mode) + " param " + std::to_string(param) +
                               " src rect " + Describe(r) + " dst rect " + Describe(d) + " clip " +
                               Describe(s.dst.clip));
            }
        }
    }
}

TEST_P(ImageTest, FillsMatchTheModel) {
    Rng rng(GetParam() ? 3555 : 3565);
    for (int mode : {0, 7, 8, 10, 12, 1, 9}) {
        for (int alpha : {-4, 0, 1, 8, 100, 128, 255, 256, 500}) {
            for (int trial = 0; trial < 20; ++trial) {
                Pic pic = RandomPic(rng, rng.In(1, 9), rng.In(1, 9), false, 0);
                if (rng.Chance(60)) {
                    pic.clip = {rng.In(-2, pic.width), rng.In(-2, pic.height), 0, 0};
                    pic.clip.right = pic.clip.left + rng.In(0, pic.width + 3);
                    pic.clip.bottom = pic.clip.top + rng.In(0, pic.height + 3);
                }
                Rect r = {rng.In(-3, pic.width + 1), rng.In(-3, pic.height + 1), 0, 0};
                // A size of -1 or 0 makes a reversed or empty rectangle, for which the image has
                // to agree with the model just as for a full one.
                r.right = r.left + rng.In(-1, 10);
                r.bottom = r.top + rng.In(-1, 10);
                const uint32_t colour = Pixel(rng);
                const uint32_t seed = rng.Next();
                auto img = Make(pic);
                // The seed is set after Make and directly before the fill, so nothing else can
                // take a number from the generator in between. The model starts from the same
                // seed, and random fills match only if both take their numbers in the same order.
                Sys_Srand(seed);
                img->FillRectR(r, colour, mode, alpha);
                uint32_t state = seed;
                // This repeats the platform's generator so that the model can run without touching
                // its state. The 32-bit product wraps on purpose, and bits 16 to 30 are the
                // result: seed 1 gives 214013 + 2531011 = 2745024, and shifted right by 16 that is
                // 41.
                auto rand = [&state]() {
                    state = state * 214013u + 2531011u;
                    return int((state >> 16) & 0x7FFF);
                };
                ExpectSame(Read(*img, pic),
                           image_model::Fill(L(), pic, r, colour, mode, alpha, rand),
                           "fill mode " + std::to_string(mode) + " alpha " + std::to_string(alpha) +
                               " rect " + Describe(r) + " clip " + Describe(pic.clip));
            }
        }
    }
}

// ---------------------------------------------------------------------------
// The blitter modes: each hands its level to the platform's blitter, on the
// rectangle left after clipping.

struct Delegation {
    // One row of the table ties an image mode to the blitter it is expected to use. The level rule
    // is kept apart from the call so that the test can apply it to any param, and calls that take
    // no level simply ignore theirs.
    int mode;
    // The level or value the mode hands on for param p.
    int32_t (*level)(int32_t p);
    // The platform call with that level.
    void (*call)(Surface* d, int32_t x, int32_t y, Surface* s, const Rect* r, int32_t level,
                 uint32_t key);
};

int32_t Same(int32_t p) {
    return p;
}

// Param 200 becomes level 12 in mode 4, 25 in modes 5, 8, 10 and 11, and 56 in mode 6. Param 256
// is 32 after the shift; mode 5 cuts that to 31, mode 6 makes it 63 and mode 8 passes 32 on.
// Negative params round down, so -8 gives -1 in mode 8 and 30 in mode 6.
const Delegation kDelegations[] = {
    {1, Same,
     [](Surface* d, int32_t x, int32_t y, Surface* s, const Rect* r, int32_t v, uint32_t) {
         Blt_Fill(d, x, y, s, r, uint32_t(v) & 0xFFFF, 0);
     }},
    {4, [](int32_t p) { return p >> 4; },
     [](Surface* d, int32_t x, int32_t y, Surface* s, const Rect* r, int32_t v, uint32_t k) {
         Blt_Tile(d, x, y, s, r, v, 0, k);
     }},
    {5, [](int32_t p) { return std::min(p >> 3, 31); },
     [](Surface* d, int32_t x, int32_t y, Surface* s, const Rect* r, int32_t v, uint32_t k) {
         Blt_Bright(d, x, y, s, r, v, 0, k);
     }},
    {6, [](int32_t p) { return (p >> 3) + 31; },
     [](Surface* d, int32_t x, int32_t y, Surface* s, const Rect* r, int32_t v, uint32_t k) {
         Blt_Bright(d, x, y, s, r, v, 0, k);
     }},
    {8, [](int32_t p) { return p >> 3; },
     [](Surface* d, int32_t x, int32_t y, Surface* s, const Rect* r, int32_t v, uint32_t k) {
         Blt_Alpha(d, x, y, s, r, v, 0, k);
     }},
    {10, [](int32_t p) { return p >> 3; },
     [](Surface* d, int32_t x, int32_t y, Surface* s, const Rect* r, int32_t v, uint32_t k) {
         Blt_AlphaAdd(d, x, y, s, r, v, 0, k);
     }},
    {11, [](int32_t p) { return p >> 3; },
     [](Surface* d, int32_t x, int32_t y, Surface* s, const Rect* r, int32_t v, uint32_t k) {
         Blt_AlphaSub(d, x, y, s, r, v, 0, k);
     }},
    {12, Same,
     [](Surface* d, int32_t x, int32_t y, Surface* s, const Rect* r, int32_t v, uint32_t k) {
         Blt_Noise(d, x, y, s, r, v, k);
     }},
    {23, Same,
     [](Surface* d, int32_t x, int32_t y, Surface* s, const Rect* r, int32_t, uint32_t k) {
         Blt_Mirror(d, x, y, s, r, BLT_MIRROR_LR, k);
     }},
    {24, Same,
     [](Surface* d, int32_t x, int32_t y, Surface* s, const Rect* r, int32_t, uint32_t k) {
         Blt_Mirror(d, x, y, s, r, BLT_MIRROR_UD, k);
     }},
};

TEST_P(ImageTest, BlitterModesHandOnTheirLevels) {
    Rng rng(GetParam() ? 4555 : 4565);
    for (const Delegation& del : kDelegations) {
        for (int32_t param : {-8, 0, 7, 8, 100, 128, 200, 248, 255, 256, 300, 0x5AB3}) {
            for (int trial = 0; trial < 6; ++trial) {
                Pic sp = RandomPic(rng, rng.In(1, 8), rng.In(1, 8), rng.Chance(50), 0);
                // The destination is at least as large as the source in both directions, which
                // keeps the ranges for x and y below from being empty.
                Pic dp = RandomPic(rng, rng.In(sp.width, 10), rng.In(sp.height, 10), false, 0);
                // Inside both pictures, so that clipping plays no part.
                const Rect r = {0, 0, sp.width, sp.height};
                const int32_t x = rng.In(0, dp.width - sp.width),
                              y = rng.In(0, dp.height - sp.height);
                auto src = Make(sp);
                auto dst = Make(dp);
                // This twin of the destination receives the platform call directly, while dst goes
                // through the image. Both begin with the same pixels, so any difference comes from
                // the mode, the level or the key that BlitRect handed on.
                auto direct = Make(dp);
                const uint32_t seed = rng.Next();
                Sys_Srand(seed);
                src->BlitRect(dst.get(), x, y, r, del.mode, param);
                // Seeding again before the second draw gives it the same random numbers as the
                // first. Without it the noise of mode 12 would differ between the two pictures.
                Sys_Srand(seed);
                del.call(direct->GetSurface(), x, y, src->GetSurface(), &r, del.level(param),
                         sp.keyed);
                ExpectSame(Read(*dst, dp), Read(*direct, dp),
                           "mode " + std::to_string(del.mode) + " param " + std::to_string(param));
            }
        }
    }
}

TEST_P(ImageTest, TintModesSplitTheirPixelValueIntoFiveBitLevels) {
    Rng rng(GetParam() ? 5555 : 5565);
    for (int mode : {16, 17, 18}) {
        for (int trial = 0; trial < 20; ++trial) {
            Pic sp = RandomPic(rng, 5, 4, rng.Chance(50), 0);
            Pic dp = RandomPic(rng, 6, 5, false, 0);
            const uint16_t value = Pixel(rng);
            const image_model::Rgb c = L().Split(value);
            // The tint blitters take five bits per channel. Green has six bits in 5-6-5, so it is
            // halved there, and full green 63 becomes 31; in 5-5-5 it already fits.
            const int32_t g5 = GetParam() ? c.g : c.g >> 1;
            auto src = Make(sp);
            auto dst = Make(dp);
            auto direct = Make(dp);
            const Rect r = {0, 0, 5, 4};
            src->BlitRect(dst.get(), 1, 1, r, mode, value);
            // Mode 17 uses the additive tint, modes 16 and 18 the blending one. The level is fixed
            // by the mode, 31 for mode 16 and 16 for the other two, because the param is already
            // taken up by the colour.
            if (mode == 17)
                Blt_RgbAlphaAdd(direct->GetSurface(), 1, 1, src->GetSurface(), &r, c.r, g5, c.b, 16,
                                0, sp.keyed);
            else
                Blt_RgbAlpha(direct->GetSurface(), 1, 1, src->GetSurface(), &r, c.r, g5, c.b,
                             mode == 16 ? 31 : 16, 0, sp.keyed);
            ExpectSame(Read(*dst, dp), Read(*direct, dp), "mode " + std::to_string(mode));
        }
    }
}

TEST_P(ImageTest, ScaledModesHandOnTheirLevels) {
    Rng rng(GetParam() ? 6555 : 6565);
    struct Scaled {
        int mode;
        int32_t (*level)(int32_t);
        // The blitters in this table share one signature, so a plain function pointer is enough
        // and the loop below can treat them alike.
        int (*call)(Surface*, Rect*, const Surface*, const Rect*, int32_t, BlendMode, uint32_t);
    };
    const Scaled kScaled[] = {
        {5, [](int32_t p) { return std::min(p >> 3, 31); }, Blt_BrightScaled},
        {6, [](int32_t p) { return (p >> 3) + 31; }, Blt_BrightScaled},
        {8, [](int32_t p) { return p >> 3; }, Blt_AlphaScaled},
        {10, [](int32_t p) { return p >> 3; }, Blt_AlphaAddScaled},
        {11, [](int32_t p) { return p >> 3; }, Blt_AlphaSubScaled},
    };
    for (int32_t param : {-8, 0, 100, 248, 255, 256, 300}) {
        for (int trial = 0; trial < 8; ++trial) {
            Pic sp = RandomPic(rng, rng.In(1, 6), rng.In(1, 6), rng.Chance(50), 0);
            Pic dp = RandomPic(rng, 10, 9, false, 0);
            Rect d = {rng.In(0, 4), rng.In(0, 4), 0, 0};
            // The destination rectangle is at least 1 pixel on each side and stays within the 10 x
            // 9 picture, so no clipping mixes into the comparison.
            d.right = rng.In(d.left + 1, 10);
            d.bottom = rng.In(d.top + 1, 9);
            const Rect r = {0, 0, sp.width, sp.height};
            auto src = Make(sp);
            for (const Scaled& sc : kScaled) {
                auto dst = Make(dp);
                auto direct = Make(dp);
                src->StretchBlit(dst.get(), d, r, sc.mode, param);
                // The scaled blitters take the rectangle by non-const pointer, so they get a copy,
                // and d keeps its value for the modes that follow.
                Rect dd = d;
                sc.call(direct->GetSurface(), &dd, src->GetSurface(), &r, sc.level(param), 0,
                        sp.keyed);
                ExpectSame(
                    Read(*dst, dp), Read(*direct, dp),
                    "scaled mode " + std::to_string(sc.mode) + " param " + std::to_string(param));
            }
            // 0 and 7: the stretch and the half blend, which take no level.
            auto dst = Make(dp);
            auto direct = Make(dp);
            // The two draws are stacked on one image: the half blend works on what the stretch
            // left behind. The direct calls below must therefore run in the same order.
            src->StretchBlit(dst.get(), d, r, 0, param);
            src->StretchBlit(dst.get(), d, r, 7, param);
            Rect dd = d;
            Blt_Stretch(direct->GetSurface(), &dd, src->GetSurface(), &r, 0, sp.keyed);
            dd = d;
            Blt_HalfScaled(direct->GetSurface(), &dd, src->GetSurface(), &r, 0, sp.keyed);
            ExpectSame(Read(*dst, dp), Read(*direct, dp), "scaled modes 0 and 7");
        }
    }
}

// ---------------------------------------------------------------------------
// Known answers

// The picture after a draw with every other pixel of dst left alone.
std::vector<uint16_t> Pixels(Image& img) {
    // Pixels are collected row by row without padding, the same order as Pic::px, so the result
    // can be compared directly with a model picture.
    std::vector<uint16_t> out;
    for (int32_t y = 0; y < img.Height(); ++y)
        for (int32_t x = 0; x < img.Width(); ++x)
            out.push_back(img.GetPixel(x, y));
    return out;
}

TEST_P(ImageTest, FadesEndOnThePictureItself) {
    Rng rng(7);
    Pic sp = RandomPic(rng, 6, 5, false, 0);
    auto src = Make(sp);
    // The target is filled with random pixels rather than black, so a pixel that the draw skipped
    // would not pass for a correct one.
    Pic blank = RandomPic(rng, 6, 5, false, 0);
    // Darkening at 248 to 256 and brightening at 0 leave the picture as it
    // is, plain and scaled: the last frame of a fade from black is the
    // picture, not one step past it.
    for (int mode : {5, 6}) {
        // Each of these params ends at level 31, which leaves the source unchanged. In mode 5, 248
        // >> 3 is 31, while 256 and 1000 give 32 and 125 and are cut to 31. In mode 6, 0 and 7
        // both shift to 0, and 31 is added.
        for (int32_t param :
             mode == 5 ? std::vector<int32_t>{248, 255, 256, 1000} : std::vector<int32_t>{0, 7}) {
            auto a = Make(blank);
            src->Blit(a.get(), 0, 0, mode, param);
            EXPECT_EQ(Pixels(*a), sp.px) << "mode " << mode << " param " << param;
            // Scaled, the same as the plain stretch (whose step rule repeats
            // the first column even at the same size).
            auto b = Make(blank);
            src->StretchBlit(b.get(), {0, 0, 6, 5}, {0, 0, 6, 5}, mode, param);
            auto c = Make(blank);
            src->StretchBlit(c.get(), {0, 0, 6, 5}, {0, 0, 6, 5}, 0, 0);
            EXPECT_EQ(Pixels(*b), Pixels(*c)) << "scaled mode " << mode << " param " << param;
        }
    }
    // Param 0 of mode 5 is black; 240 is one step short of the picture.
    auto black = Make(blank);
    src->Blit(black.get(), 0, 0, 5, 0);
    EXPECT_EQ(Pixels(*black), std::vector<uint16_t>(30, 0));
    auto step = Make(blank);
    // 240 >> 3 is 30, one level below the unchanged picture, so at least one of the 30 pixels has
    // to come out different.
    src->Blit(step.get(), 0, 0, 5, 240);
    EXPECT_NE(Pixels(*step), sp.px);
}

TEST_P(ImageTest, ModesThatDoNotExistDrawNothing) {
    Rng rng(8);
    // The source carries a mask so that the masked calls below have one to work with, and a mode
    // that draws nothing is not explained by an image without a mask.
    Pic sp = RandomPic(rng, 4, 4, false, 1);
    Pic dp = RandomPic(rng, 6, 6, false, 0);
    auto src = Make(sp);
    // Each entry point has its own set of modes, so the lists differ. Mode 7 draws nothing here
    // but is the half blend when scaled, and modes 10 and 11 work plain and scaled but not masked.
    for (int mode : {3, 7, 20, 21, 25, 26, -1, 100}) {
        auto dst = Make(dp);
        src->Blit(dst.get(), 1, 1, mode, 128);
        EXPECT_EQ(Pixels(*dst), dp.px) << "mode " << mode;
    }
    for (int mode : {2, 3, 4, 7, 10, 11, -1}) {
        auto dst = Make(dp);
        src->BlitMasked(dst.get(), 1, 1, mode, 128);
        src->StretchBlitMasked(dst.get(), {0, 0, 6, 6}, {0, 0, 4, 4}, mode, 128);
        EXPECT_EQ(Pixels(*dst), dp.px) << "masked mode " << mode;
    }
    // Modes 1, 2, 4, 9, 12 and 22 do draw through BlitRect; only the scaled draw lacks them.
    for (int mode : {1, 2, 3, 4, 9, 12, 22, -1}) {
        auto dst = Make(dp);
        src->StretchBlit(dst.get(), {0, 0, 6, 6}, {0, 0, 4, 4}, mode, 128);
        EXPECT_EQ(Pixels(*dst), dp.px) << "scaled mode " << mode;
    }
    // For fills the additive mode 10 exists but the subtractive 11 does not, and modes 1, 2 and 9
    // need a source picture, which a fill does not have.
    for (int mode : {1, 2, 9, 11, -1}) {
        auto dst = Make(dp);
        dst->FillRect(0, 0, 6, 6, 0x1234, mode, 128);
        EXPECT_EQ(Pixels(*dst), dp.px) << "fill mode " << mode;
    }
}

TEST_P(ImageTest, GreyOfAVisiblePixelIsNeverTheKey) {
    // Blue 1 alone: grey (0 + 0 + 8) / 3 = 2, 2 x 255 / 256 = 1, narrowed to
    // 0: written as 1. Black stays black (0) unless the source is keyed.
    Pic sp;
    sp.width = 3;
    sp.height = 1;
    sp.px = {1, 0, L().White()};
    sp.clip = {0, 0, 3, 1};
    Pic dp = sp;
    // Each start value differs from the expected result, so a pixel left alone would fail the
    // check. The second one also shows that a black source pixel is really written when the source
    // is not keyed.
    dp.px = {0x1111, 0x2222, 0x3333};
    auto src = Make(sp);
    auto dst = Make(dp);
    src->Blit(dst.get(), 0, 0, 2, 0);
    EXPECT_EQ(dst->GetPixel(0, 0), 1);
    EXPECT_EQ(dst->GetPixel(1, 0), 0);
    // White: grey (248 + 252 + 248) / 3 = 249 in 5-6-5, 248 in 5-5-5; times
    // 255 / 256 gives 248 and 247, narrowed 31 and 30.
    const image_model::Rgb w = L().Split(dst->GetPixel(2, 0));
    // Red and blue have five bits in both layouts, so one expected value serves for the two of
    // them; green is not checked here.
    EXPECT_EQ(w.r, GetParam() ? 30 : 31);
    EXPECT_EQ(w.b, GetParam() ? 30 : 31);
    // Tinted pure blue: a red source gives grey 248 / 3 = 82, blue
    // 82 x 255 / 256 = 81, narrowed 10.
    Pic rp = sp;
    rp.px = {L().Join({31, 0, 0}), 0, 0};
    auto red = Make(rp);
    red->Blit(dst.get(), 0, 0, 19, 0x0000FF);
    EXPECT_EQ(dst->GetPixel(0, 0), L().Join({0, 0, 10}));
}

TEST_P(ImageTest, DrawsAreClippedToTheDestinationsClipNotTheScreens) {
    Rng rng(9);
    Pic sp = RandomPic(rng, 4, 4, false, 0);
    for (uint16_t& p : sp.px)
        p |= 1;  // nothing black
    auto src = Make(sp);
    // The screen's clip is tiny; the image's own clip alone decides.
    DD_SetClip(0, 0, 1, 1);
    Pic dp = RandomPic(rng, 8, 8, false, 0);
    dp.clip = {2, 2, 5, 6};
    for (int mode : {0, 5, 8, 12, 23, 24}) {
        auto dst = Make(dp);
        src->Blit(dst.get(), 1, 1, mode, 200);
        for (int32_t y = 0; y < 8; ++y) {
            for (int32_t x = 0; x < 8; ++x) {
                // The 4 x 4 source at (1, 1) covers columns and rows 1 to 4, and the clip allows
                // columns 2 to 4 and rows 2 to 5. What remains is 2 to 4 both ways, with the lower
                // end set by the source and not by the clip.
                const bool inside = x >= 2 && x < 5 && y >= 2 && y < 5;
                uint16_t want = dst->GetPixel(x, y);  // blended: not checked here
                if (!inside)
                    want = dp.At(x, y);
                else if (mode == 0)
                    want = sp.At(x - 1, y - 1);
                else if (mode == 23)
                    want = sp.At(4 - x, y - 1);
                else if (mode == 24)
                    want = sp.At(x - 1, 4 - y);
                EXPECT_EQ(dst->GetPixel(x, y), want) << "mode " << mode << " at " << x << "," << y;
            }
        }
        // The draw may set the global clip for its own use but has to restore it, since other
        // drawing depends on it.
        EXPECT_EQ(ClipRect.right, 1) << "the screen's clip is put back";
    }
    // Scaled: a black fill of mode 5 at level 0 stays inside the clip too.
    auto dst = Make(dp);
    // The scaled picture covers the whole destination, so here the clip alone sets the bounds and
    // row 5 is drawn as well.
    src->StretchBlit(dst.get(), {0, 0, 8, 8}, {0, 0, 4, 4}, 5, 0);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(dst->GetPixel(x, y), (x >= 2 && x < 5 && y >= 2 && y < 6) ? 0 : dp.At(x, y))
                << x << "," << y;
}

TEST_P(ImageTest, MirroredDrawsShowTheMatchingPartOfTheMirroredPicture) {
    Rng rng(10);
    for (int trial = 0; trial < 200; ++trial) {
        Setup s = RandomSetup(rng, 0, 0);
        // Setting the lowest bit keeps 0, the key value, out of the source. Keyed and unkeyed
        // sources then draw every pixel, and only the placement is tested.
        for (uint16_t& p : s.src.px)
            p |= 1;
        for (int mode : {23, 24}) {
            auto src = Make(s.src);
            auto dst = Make(s.dst);
            src->BlitRect(dst.get(), s.x, s.y, s.r, mode, 0);
            Pic want = s.dst;
            // The two flags choose the direction of the mirroring, left to right for mode 23 and
            // upside down for mode 24. Source rectangle, position and clip are random, so each of
            // them can cut the mirrored picture.
            image_model::Copy(
                want, s.src,
                image_model::Landings(s.dst, s.src, s.x, s.y, s.r, mode == 23, mode == 24));
            ExpectSame(Read(*dst, s.dst), want, Say(s, mode, 0));
        }
    }
}

TEST_P(ImageTest, MaskedWipeFromBlackAtZeroBlanksTheWholeImage) {
    Rng rng(11);
    Pic sp = RandomPic(rng, 2, 2, false, 1);
    Pic dp = RandomPic(rng, 6, 5, false, 1);
    auto src = Make(sp);
    auto dst = Make(dp);
    // The source covers only four pixels at (1, 1), yet all 30 pixels of the destination and all
    // 30 bytes of its mask have to be 0 afterwards.
    src->BlitMasked(dst.get(), 1, 1, 5, 0);
    EXPECT_EQ(Pixels(*dst), std::vector<uint16_t>(30, 0));
    EXPECT_EQ(std::vector<uint8_t>(dst->Mask(), dst->Mask() + 30), std::vector<uint8_t>(30, 0));
}

TEST_P(ImageTest, ScaledMaskedDrawSamplesNearestPixels) {
    // 2 x 2 doubled: every source pixel becomes a 2 x 2 block.
    Pic sp;
    sp.width = sp.height = 2;
    sp.px = {0x0001, 0x0002, 0x0003, 0x0004};
    sp.clip = {0, 0, 2, 2};
    Pic dp;
    dp.width = dp.height = 4;
    dp.px.assign(16, 0x7000);
    dp.clip = {0, 0, 4, 4};
    auto src = Make(sp);
    auto dst = Make(dp);
    // Destination column i takes source column floor(i x 2 / 4), so columns 0 to 3 read 0, 0, 1,
    // 1, and rows work alike. Param 256 draws at full strength, so the values arrive unchanged.
    src->StretchBlitMasked(dst.get(), {0, 0, 4, 4}, {0, 0, 2, 2}, 0, 256);
    EXPECT_EQ(Pixels(*dst),
              (std::vector<uint16_t>{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}));
    // Outside the clip, or a side shorter than 1: nothing.
    auto other = Make(dp);
    other->SetClip(0, 0, 2, 2);
    src->StretchBlitMasked(other.get(), {2, 2, 4, 4}, {0, 0, 2, 2}, 0, 256);
    src->StretchBlitMasked(other.get(), {0, 0, 0, 4}, {0, 0, 2, 2}, 0, 256);
    src->StretchBlitMasked(other.get(), {0, 0, 4, 4}, {1, 0, 1, 2}, 0, 256);
    EXPECT_EQ(Pixels(*other), dp.px);
}

TEST_P(ImageTest, ScaledDrawsOfASourceRectanglePastTheSourceLoseTheMatchingPart) {
    // A 2 x 1 source drawn as rectangle {-2, 0, 2, 1} into 8 x 1: the left
    // half of the destination would show what lies before the source.
    Pic sp;
    sp.width = 2;
    sp.height = 1;
    sp.px = {0x0011, 0x0022};
    sp.clip = {0, 0, 2, 1};
    Pic dp;
    dp.width = 8;
    dp.height = 1;
    dp.px.assign(8, 0x7000);
    dp.clip = {0, 0, 8, 1};
    // The masked draw samples floor(i x sw / dw), the plain stretch the
    // platform's step rule (ceil(i x sw / dw) - 1).
    auto src = Make(sp);
    auto masked = Make(dp);
    // With 4 source columns over 8, floor(i / 2) - 2 gives -2, -2, -1, -1, 0, 0, 1, 1. The first
    // four lie before the source and leave the destination alone.
    src->StretchBlitMasked(masked.get(), {0, 0, 8, 1}, {-2, 0, 2, 1}, 0, 256);
    EXPECT_EQ(Pixels(*masked),
              (std::vector<uint16_t>{0x7000, 0x7000, 0x7000, 0x7000, 0x11, 0x11, 0x22, 0x22}));
    auto plain = Make(dp);
    // The cut halves both rectangles, and the steps start again at the cut: 2 source columns go
    // onto 4. The rule ceil(j x 2 / 4) - 1 gives -1, 0, 0, 1 for j = 0 to 3. The first is taken as
    // column 0, so 0x11 appears three times and 0x22 once.
    src->StretchBlit(plain.get(), {0, 0, 8, 1}, {-2, 0, 2, 1}, 0, 0);
    EXPECT_EQ(Pixels(*plain),
              (std::vector<uint16_t>{0x7000, 0x7000, 0x7000, 0x7000, 0x11, 0x11, 0x11, 0x22}));
}

TEST_P(ImageTest, FillRectAtTheClipsCornerFillsNothing) {
    Pic dp;
    dp.width = dp.height = 3;
    dp.px.assign(9, 0x0101);
    dp.clip = {0, 0, 3, 3};
    auto img = Make(dp);
    img->FillRect(0, 0, 0, 0, 0xFFFF, 0, 256);
    EXPECT_EQ(Pixels(*img), dp.px);
    // Lines include both ends; a frame is the outline of [x0, x1) x [y0, y1)
    // with every pixel drawn once (an alpha frame's corners are no darker).
    Pic big;
    big.width = 6;
    big.height = 5;
    big.px.assign(30, L().White());
    big.clip = {0, 0, 6, 5};
    auto frame = Make(big);
    frame->FrameRect(1, 1, 5, 4, 0, 8, 128);
    // Alpha 128 is level 16, and the expected value blends black into white a single time. A
    // corner drawn by both a horizontal and a vertical side would be blended twice and come out
    // darker than this.
    const uint16_t once = image_model::Blend(L(), L().White(), 0, 16);
    const char* shape[] = {"......", ".####.", ".#..#.", ".####.", "......"};
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 6; ++x)
            EXPECT_EQ(frame->GetPixel(x, y), shape[y][x] == '#' ? once : L().White())
                << x << "," << y;
    auto line = Make(big);
    // The line covers columns 1 to 3 of row 0, and the vertical one below covers rows 2 to 4 of
    // column 5. The checks look at both ends and, where the picture has room, at the pixel just
    // past them.
    line->HLine(1, 3, 0, 0x1234, 0, 256);
    line->VLine(5, 2, 4, 0x4321, 0, 256);
    EXPECT_EQ(line->GetPixel(0, 0), L().White());
    EXPECT_EQ(line->GetPixel(1, 0), 0x1234);
    EXPECT_EQ(line->GetPixel(3, 0), 0x1234);
    EXPECT_EQ(line->GetPixel(4, 0), L().White());
    EXPECT_EQ(line->GetPixel(5, 1), L().White());
    EXPECT_EQ(line->GetPixel(5, 2), 0x4321);
    EXPECT_EQ(line->GetPixel(5, 4), 0x4321);
}

TEST_P(ImageTest, AdditiveFillSaturatesEachChannel) {
    // The layouts' own formulas: red 20 + 20 and green max - 1 + 3 saturate,
    // blue 1 + 2 does not.
    Pic dp;
    dp.width = dp.height = 1;
    // Green starts one below its maximum, so the sum passes the limit in either layout: 62 + 3 is
    // cut to 63 and 30 + 3 to 31. Red gives 40 and is cut to 31. A carry out of a channel would
    // show up in its neighbour.
    dp.px = {L().Join({20, L().MaxG() - 1, 1})};
    dp.clip = {0, 0, 1, 1};
    auto img = Make(dp);
    img->FillRect(0, 0, 1, 1, L().Join({20, 3, 2}), 10, 256);
    EXPECT_EQ(img->GetPixel(0, 0), L().Join({31, L().MaxG(), 3}));
    // Half strength halves the colour first: 20 -> 10, 3 -> 1, 2 -> 1.
    auto half = Make(dp);
    half->FillRect(0, 0, 1, 1, L().Join({20, 3, 2}), 10, 128);
    // Red is 20 + 10 = 30 and blue 1 + 1 = 2. Green reaches its maximum exactly with + 1, without
    // being cut.
    EXPECT_EQ(half->GetPixel(0, 0), L().Join({30, L().MaxG(), 2}));
}

TEST_P(ImageTest, ClearFillsWithinTheClipAndEmptiesTheMask) {
    Rng rng(12);
    Pic dp = RandomPic(rng, 4, 3, false, 1);
    // The clip leaves just columns 1 and 2 of rows 0 and 1 to be blackened. The mask does not
    // follow the clip, and all 12 of its bytes have to be cleared.
    dp.clip = {1, 0, 3, 2};
    auto img = Make(dp);
    img->Clear();
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(img->GetPixel(x, y), (x >= 1 && x < 3 && y < 2) ? 0 : dp.At(x, y));
    EXPECT_EQ(std::vector<uint8_t>(img->Mask(), img->Mask() + 12), std::vector<uint8_t>(12, 0));
}

TEST_P(ImageTest, LocksNest) {
    Image img(4, 4, 0);
    Surface* s = img.GetSurface();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(img.Lock(), 1);
    EXPECT_EQ(img.Lock(), 1);
    // The image counts its nested locks itself and locks the surface once, so the surface's count
    // stays at 1 until the last Unlock. Pixel pointer and pitch belong to that one lock.
    EXPECT_EQ(s->lockCount, 1);
    EXPECT_EQ(img.pitch, 4);
    EXPECT_NE(img.pixels, nullptr);
    // The own loops and GetPixel lock for themselves inside a held lock.
    img.FillRect(0, 0, 4, 4, 0x1234, 8, 128);
    // The new image starts at 0, so the fill blends 0x1234 into black at level 16. The Unlock
    // inside FillRect and GetPixel must not end the outer lock, which the next checks rely on.
    EXPECT_EQ(img.GetPixel(1, 1), image_model::Blend(L(), 0, 0x1234, 16));
    img.Unlock();
    EXPECT_EQ(s->lockCount, 1);
    img.Unlock();
    EXPECT_EQ(s->lockCount, 0);
    EXPECT_EQ(img.pixels, nullptr);
    img.Unlock();  // one too many does nothing
    EXPECT_EQ(s->lockCount, 0);
}

TEST_P(ImageTest, AnImageWithoutASurfaceDrawsNothingAndTakesNothing) {
    Rng rng(13);
    Image empty;
    Pic dp = RandomPic(rng, 4, 4, false, 0);
    auto dst = Make(dp);
    // The range takes in each mode the other tests use and a few that do not exist. The empty
    // image is used as the source, as the destination and for fills, and a null destination is
    // tried as well.
    for (int mode = 0; mode < 25; ++mode) {
        empty.Blit(dst.get(), 0, 0, mode, 128);
        empty.BlitRect(dst.get(), 0, 0, {0, 0, 4, 4}, mode, 128);
        empty.StretchBlit(dst.get(), {0, 0, 4, 4}, {0, 0, 4, 4}, mode, 128);
        // Param 0 is used because mode 5 then blanks the whole destination. Even that must not
        // happen when the source has no surface.
        empty.BlitMaskedRect(dst.get(), 0, 0, {0, 0, 4, 4}, mode, 0);
        empty.StretchBlitMasked(dst.get(), {0, 0, 4, 4}, {0, 0, 4, 4}, mode, 128);
        dst->BlitRect(&empty, 0, 0, {0, 0, 4, 4}, mode, 128);
        dst->BlitMaskedRect(&empty, 0, 0, {0, 0, 4, 4}, mode, 0);
        dst->StretchBlit(&empty, {0, 0, 4, 4}, {0, 0, 4, 4}, mode, 128);
        dst->Blit(nullptr, 0, 0, mode, 128);
        empty.FillRect(0, 0, 4, 4, 0, mode, 128);
    }
    empty.Clear();
    EXPECT_EQ(empty.Lock(), 0);
    EXPECT_EQ(empty.GetPixel(0, 0), 0);
    EXPECT_EQ(Pixels(*dst), dp.px);
    // A failed Create leaves the image empty too.
    Image failed;
    EXPECT_FALSE(failed.Create(0, 5, 0));
    EXPECT_EQ(failed.GetSurface(), nullptr);
}

TEST_P(ImageTest, TheBackBufferViewFollowsTheHandleVariable) {
    // The view keeps no surface of its own but looks at the BackBuffer variable on each use, which
    // is why changing the variable below redirects it without any call on the view.
    Image view(Image::BackBufferView{});
    EXPECT_EQ(view.GetSurface(), BackBuffer);
    EXPECT_EQ(view.Width(), 640);
    EXPECT_EQ(view.keyed, 0);
    view.FillRect(0, 0, 2, 2, 0x0F0F, 0, 256);
    EXPECT_EQ(BackBuffer->pixels[0], 0x0F0F);
    // The old handle is needed twice: to show that the second fill did not reach it, and to put
    // the variable back before work is destroyed and TearDown closes the display.
    Surface* saved = BackBuffer;
    Image work(640, 480, 0);
    BackBuffer = work.GetSurface();
    view.FillRect(0, 0, 1, 1, 0x0A0A, 0, 256);
    EXPECT_EQ(work.GetPixel(0, 0), 0x0A0A);
    EXPECT_EQ(saved->pixels[0], 0x0F0F);
    BackBuffer = saved;
    view.Free();
    EXPECT_EQ(SurfSlot_Count(), 1);  // the view owns nothing; work's slot stays
}

TEST_P(ImageTest, MaskCopies) {
    Rng rng(14);
    Pic a = RandomPic(rng, 3, 2, false, 1);
    Pic b = RandomPic(rng, 4, 3, false, 1);
    auto ia = Make(a);
    auto ib = Make(b);
    // CopyMask: a's size, from b's rows.
    ia->CopyMask(ib.get());
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(ia->Mask()[y * 3 + x], b.mask[size_t(y) * 4 + x]);
    // CopyMaskTo: into b's top-left, b's rows 4 apart.
    Pic c = RandomPic(rng, 3, 2, false, 1);
    auto ic = Make(c);
    // The direction is reversed here: ic is the source and ib receives. The bytes of ib outside
    // the 3 x 2 corner have to keep their old values.
    ic->CopyMaskTo(ib.get());
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(ib->Mask()[y * 4 + x],
                      (x < 3 && y < 2) ? c.mask[size_t(y) * 3 + x] : b.mask[size_t(y) * 4 + x]);
    // A bigger image copying a smaller one's mask keeps zeros past it.
    Pic d = RandomPic(rng, 5, 4, false, 0);
    auto id = Make(d);
    id->CopyMask(ia.get());
    // ia's mask is 3 x 2 and id is 5 x 4. Byte 4 is the last column of row 0, past the copied
    // width, and byte 15 is the start of row 3, past the copied height.
    EXPECT_EQ(id->Mask()[4], 0);
    EXPECT_EQ(id->Mask()[5 * 3], 0);
    EXPECT_EQ(id->Mask()[1], ia->Mask()[1]);
    // Copying no mask leaves none.
    id->CopyMask(Make(d).get());
    EXPECT_FALSE(id->HasMask());
    // The image has no mask at this point, so ClearMask has to create one, zeroed and with a byte
    // for each of the 5 x 4 pixels. Make depends on this when it copies mask bytes in.
    id->ClearMask();
    EXPECT_EQ(std::vector<uint8_t>(id->Mask(), id->Mask() + 20), std::vector<uint8_t>(20, 0));
}

// Every test runs in both layouts, with false named rgb565 and true rgb555 in the test names.
INSTANTIATE_TEST_SUITE_P(Layouts, ImageTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "rgb555" : "rgb565";
                         });

}  // namespace
