// The adventure image's masked and stretched masked draws through the
// vector rows against the same draws through the scalar code, and both
// against the per-pixel model, in both layouts: every masked mode, sources
// 1 to 33 pixels wide and wider, placed so that the destination's clip cuts
// each edge and at every alignment, with and without a mask (bytes above
// 32 too), onto destinations with and without a mask of their own.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "adv/image.h"
#include "engine/surfslot.h"
#include "image_model.h"
#include "tests/support/headless_display.h"
#include "tests/support/vector_rows.h"
#include "tests/support/xorshift.h"

namespace {

// A picture's pixels and mask (empty: none).
struct Picture {
    int32_t width = 0, height = 0;
    std::vector<uint16_t> pixels;
    std::vector<uint8_t> mask;
};

// The bool parameter picks the pixel layout: true is 5-5-5, false is 5-6-5. It goes to the display
// in SetUp, to the model through L() and to the white value in Random, and these must agree or the
// model would compute with other channel widths than the image.
class ImageRows : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { ASSERT_EQ(display_.Open(GetParam()), 1); }
    // The images are locals of helpers that have returned by now, so a slot still counted here was
    // kept by an Image past its destruction. The count is taken after the display is closed.
    void TearDown() override {
        display_.Close();
        EXPECT_EQ(SurfSlot_Count(), 0) << "an image's slot was not released";
    }

    image_model::Layout L() const { return image_model::Layout{GetParam()}; }

    Picture Random(int32_t w, int32_t h, bool withMask) {
        Picture p;
        p.width = w;
        p.height = h;
        // White is also the set of legal bits. In 5-5-5 the AND with 0x7FFF keeps bit 15 clear in
        // each random pixel, while in 5-6-5 all 16 bits may be set.
        const uint16_t white = GetParam() ? 0x7FFF : 0xFFFF;
        for (int32_t i = 0; i < w * h; ++i) {
            const int kind = rng_.In(0, 5);
            p.pixels.push_back(kind == 0 ? 0 : kind == 1 ? white : uint16_t(rng_.Next() & white));
        }
        if (withMask) {
            // Runs of one level (0 and 32 most) and runs of random levels.
            while (p.mask.size() < size_t(w) * h) {
                const int32_t run = rng_.In(1, 24);
                const int32_t v = rng_.Chance(40) ? 0 : rng_.Chance(60) ? 32 : rng_.In(0, 255);
                // A uniform run repeats v for its whole length, which gives long stretches of
                // fully clear or fully set mask. A run that is not uniform draws a new level for
                // each pixel, so neighbouring pixels need different treatment. The inner loop also
                // checks the size, because the last run may be longer than what is left of the
                // mask.
                const bool uniform = rng_.Chance(60);
                for (int32_t k = 0; k < run && p.mask.size() < size_t(w) * h; ++k)
                    p.mask.push_back(uint8_t(uniform           ? v
                                             : rng_.Chance(10) ? rng_.In(33, 255)
                                                               : rng_.In(0, 32)));
            }
        }
        return p;
    }

    static std::unique_ptr<Image> Make(const Picture& p) {
        auto img = std::make_unique<Image>();
        EXPECT_TRUE(img->Create(p.width, p.height, 0));
        Fill(img.get(), p);
        return img;
    }
    // Pixels are written directly while the lock is held, since img->pixels and img->pitch belong
    // to the locked surface; pitch counts pixels, not bytes. ClearMask comes before the copy so
    // that the image has a mask of its full size to copy into. With an empty p.mask the image's
    // mask is not touched.
    static void Fill(Image* img, const Picture& p) {
        if (img->Lock()) {
            for (int32_t y = 0; y < p.height; ++y)
                for (int32_t x = 0; x < p.width; ++x)
                    img->pixels[size_t(y) * img->pitch + x] = p.pixels[size_t(y) * p.width + x];
            img->Unlock();
        }
        if (!p.mask.empty()) {
            img->ClearMask();
            std::copy(p.mask.begin(), p.mask.end(), img->Mask());
        }
    }
    // The picture passed as like gives the size and decides whether a mask is read back, so the
    // result can be compared with the model's picture member by member.
    static Picture Read(Image* img, const Picture& like) {
        Picture p = like;
        for (int32_t y = 0; y < p.height; ++y)
            for (int32_t x = 0; x < p.width; ++x)
                p.pixels[size_t(y) * p.width + x] = img->GetPixel(x, y);
        if (!p.mask.empty())
            std::copy(img->Mask(), img->Mask() + p.mask.size(), p.mask.begin());
        return p;
    }

    static image_model::Pic ModelOf(const Picture& p, const Rect& clip) {
        image_model::Pic m;
        m.width = p.width;
        m.height = p.height;
        m.px = p.pixels;
        m.mask = p.mask;
        m.clip = clip;
        return m;
    }

    // The destination after draw(src, dst) through the vector rows and
    // through the scalar code, from the same pictures; both are the model's
    // picture.
    template <class Draw>
    void ExpectSame(const Picture& src, const Picture& dst, const Rect& clip, Draw draw,
                    const image_model::Pic& model, const std::string& what) {
        auto s = Make(src);
        auto d = Make(dst);
        // The first pass runs with the vector rows, the second with the scalar ones. Both use the
        // same two images, so the destination has to be refilled before each pass; otherwise the
        // second draw would start from the first one's result.
        Picture got[2];
        for (int pass = 0; pass < 2; ++pass) {
            Fill(d.get(), dst);
            d->SetClip(clip.left, clip.top, clip.right, clip.bottom);
            if (pass == 0) {
                draw(s.get(), d.get());
            } else {
                // The object has to stay alive during the draw, and its scope ends with this
                // branch, before the picture is read back.
                ScalarRows plain;
                draw(s.get(), d.get());
            }
            got[pass] = Read(d.get(), dst);
        }
        // The two passes are compared with each other first, so a failure here points at a
        // difference between the row routines. After that, checking got[0] against the model
        // covers both. A failed ASSERT leaves only this helper, and the caller's loops go on with
        // the next case.
        ASSERT_EQ(got[0].pixels, got[1].pixels) << what;
        ASSERT_EQ(got[0].mask, got[1].mask) << what << ": the mask";
        ASSERT_EQ(got[0].pixels, model.px) << what << ": against the model";
        ASSERT_EQ(got[0].mask, model.mask) << what << ": the mask against the model";
    }

    // Widths 1 to 33 leave every possible remainder after whole groups of 8, 16 or 32 pixels. 47
    // and 70 add longer rows that still end in a remainder: 47 is 5 x 8 + 7 and 70 is 8 x 8 + 6.
    static std::vector<int32_t> Widths() {
        std::vector<int32_t> widths;
        for (int32_t w = 1; w <= 33; ++w)
            widths.push_back(w);
        widths.push_back(47);
        widths.push_back(70);
        return widths;
    }

    static constexpr int32_t kDstW = 80, kDstH = 8;
    HeadlessDisplay display_;
    // The seed is fixed and each test gets a new fixture, so every test repeats the same sequence
    // from run to run. Adding or removing a draw of a random number changes all the cases after
    // it.
    XorShift rng_{12345};
};

TEST_P(ImageRows, MaskedDrawsMatchTheScalarCode) {
    // Param 0 is not in this list; the masked tests of ImageTest cover it, with the wipe that
    // blanks the whole destination.
    const int32_t params[] = {1, 64, 128, 200, 255, 256};
    for (int32_t mode :
         {IMGM_COPY, IMGM_SHADOW, IMGM_WIPE_BLACK, IMGM_WIPE_WHITE, IMGM_ALPHA, IMGM_SOFT_WIPE}) {
        for (int32_t param : params) {
            for (int32_t w : Widths()) {
                const int32_t h = 3;
                // Cut at the left, the right, the top and the bottom, and
                // inside at a few alignments.
                const int32_t places[][2] = {{-w / 2 - 1, 2},      {kDstW - w / 2 - 1, 2},
                                             {rng_.In(0, 15), -1}, {rng_.In(0, 15), kDstH - 2},
                                             {rng_.In(0, 15), 1},  {rng_.In(16, 31), 2}};
                // For w = 10 the first place is x = -6, which leaves source columns 6 to 9
                // visible, and the second is x = 74, which leaves columns 0 to 5. For w = 1 the
                // first place is x = -1, wholly outside, so nothing may be drawn. With h = 3, y =
                // -1 loses the first row and y = 6 the last.
                for (const auto& at : places) {
                    const bool srcMask = rng_.Chance(80);
                    const bool dstMask = mode == IMGM_COPY && rng_.Chance(30);
                    const Picture src = Random(w, h, srcMask);
                    const Picture dst = Random(kDstW, kDstH, dstMask);
                    // The inner clip is {3, 1, 76, 7}. Its odd left edge makes a cut row begin at
                    // an odd column of both the destination and the source.
                    const Rect clip = rng_.Chance(50) ? Rect{0, 0, kDstW, kDstH}
                                                      : Rect{3, 1, kDstW - 4, kDstH - 1};
                    const std::string what =
                        "mode " + std::to_string(mode) + " param " + std::to_string(param) +
                        ", source " + std::to_string(w) + " wide at (" + std::to_string(at[0]) +
                        ", " + std::to_string(at[1]) + ")" + (srcMask ? "" : ", no mask") +
                        (dstMask ? ", onto a mask" : "") + (clip.left ? ", inner clip" : "");
                    const image_model::Pic model =
                        image_model::Masked(L(), ModelOf(dst, clip), ModelOf(src, {0, 0, w, h}),
                                            at[0], at[1], {0, 0, w, h}, mode, param);
                    ExpectSame(
                        src, dst, clip,
                        [&](Image* s, Image* d) { s->BlitMasked(d, at[0], at[1], mode, param); },
                        model, what);
                }
            }
        }
    }
}

TEST_P(ImageRows, StretchedMaskedDrawsMatchTheScalarCode) {
    for (int32_t mode : {IMGM_COPY, IMGM_ALPHA}) {
        for (int32_t param : {1, 100, 255, 256}) {
            for (int32_t w : Widths()) {
                const int32_t h = 4;
                for (int32_t trial = 0; trial < 6; ++trial) {
                    // Twice the size (the climax's usual draw) or any size,
                    // placed so that the clip cuts any edge.
                    const bool twice = trial < 3;
                    // Doubling the widest source gives 140 columns, more than the destination's
                    // 80, so a single draw can be cut on both sides.
                    const int32_t dw = twice ? 2 * w : rng_.In(1, 100);
                    const int32_t dh = twice ? 2 * h : rng_.In(1, 12);
                    // Both ends of the ranges put the rectangle just outside: left = -dw makes its
                    // right edge 0, and left = 80 starts it past the last column. Such draws must
                    // leave the destination as it was.
                    const int32_t left = rng_.In(-dw, kDstW), top = rng_.In(-dh, kDstH);
                    const Rect d = {left, top, left + dw, top + dh};
                    const Rect r = {0, 0, w, h};
                    const bool srcMask = rng_.Chance(80);
                    const Picture src = Random(w, h, srcMask);
                    const Picture dst = Random(kDstW, kDstH, false);
                    const std::string what =
                        "mode " + std::to_string(mode) + " param " + std::to_string(param) +
                        ", source " + std::to_string(w) + " wide into " + std::to_string(dw) +
                        " x " + std::to_string(dh) + " at (" + std::to_string(left) + ", " +
                        std::to_string(top) + ")" + (srcMask ? "" : ", no mask");
                    const Rect whole = {0, 0, kDstW, kDstH};
                    const image_model::Pic model = image_model::StretchMasked(
                        L(), ModelOf(dst, whole), ModelOf(src, r), d, r, mode, param);
                    ExpectSame(
                        src, dst, whole,
                        [&](Image* s, Image* t) { s->StretchBlitMasked(t, d, r, mode, param); },
                        model, what);
                }
            }
        }
    }
}

// Each test runs once per layout, and the name function gives the instances readable endings, as
// in Layouts/ImageRows.MaskedDrawsMatchTheScalarCode/x565.
INSTANTIATE_TEST_SUITE_P(Layouts, ImageRows, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "x555" : "x565");
                         });

}  // namespace
