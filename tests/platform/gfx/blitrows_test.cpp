// The row operations that have a vector path against their scalar code: the
// keyed copy, the gathers of scaled and mirrored rows and the masked rows,
// over widths of 1 to 33 and longer rows, every alignment of the
// destination within 32 bytes (the source and the mask at offsets of their
// own), and both layouts, with guard pixels around every row. Then the
// plain blits that draw through them, drawn with the vector paths and with
// the scalar code, clipped at each edge.
#include "platform/gfx/blitrows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gfx/blend.h"
#include "platform/gfx/ddraw.h"
#include "tests/support/display_fixture.h"
#include "tests/support/vector_rows.h"
#include "tests/support/xorshift.h"

namespace {

// Pixels kept clear of a row on either side: a row operation that writes
// outside its row changes them.
constexpr int32_t kGuard = 40;

std::vector<int32_t> Widths() {
    std::vector<int32_t> widths;
    for (int32_t w = 1; w <= 33; ++w) {
        widths.push_back(w);
    }
    for (int32_t w : {47, 64, 100, 640, 655}) {
        widths.push_back(w);
    }
    return widths;
}

std::vector<uint16_t> RandomPixels(XorShift& rng, size_t n) {
    std::vector<uint16_t> out(n);
    for (uint16_t& p : out) {
        switch (rng.In(0, 5)) {
            case 0:
                p = 0;
                break;
            case 1:
                p = 0xFFFF;
                break;
            case 2:
                p = 0x7FFF;
                break;
            default:
                p = uint16_t(rng.Next());  // bit 15 of a 5-5-5 pixel too
                break;
        }
    }
    return out;
}

// Mask bytes in runs, so that whole blocks of sixteen take the rules' ends:
// runs of one value (0, 32, 255, the values next to the rules' bounds) and
// runs of random levels.
std::vector<uint8_t> RandomMask(XorShift& rng, size_t n, int32_t param) {
    std::vector<uint8_t> out;
    const int32_t near[] = {0,          1,          31,         32,         33,
                            255,        64,         32 - param, 33 - param, 64 - param,
                            65 - param, param - 33, param - 32, param,      param + 1};
    while (out.size() < n) {
        const size_t run = size_t(rng.In(1, 40));
        const bool uniform = rng.Chance(60);
        const int32_t v = near[rng.In(0, int32_t(sizeof near / sizeof near[0]) - 1)];
        for (size_t k = 0; k < run && out.size() < n; ++k) {
            int32_t b = uniform ? v : (rng.Chance(10) ? rng.In(33, 255) : rng.In(0, 32));
            out.push_back(uint8_t(std::clamp(b, 0, 255)));
        }
    }
    return out;
}

std::string Where(int32_t width, int32_t align, const std::string& what) {
    return what + ", width " + std::to_string(width) + ", destination at +" +
           std::to_string(align) + " pixels";
}

// ---------------------------------------------------------------------------
// Keyed copy

TEST(BlitRows, KeyedCopyMatchesTheScalarCode) {
    XorShift rng(0xC0FFEE);
    struct Key {
        uint32_t low, high;
    };
    // One key value, a range, none (low above high), a range past 16 bits,
    // every value, a low past 16 bits.
    const Key keys[] = {{0, 0},      {0x1000, 0x2FFF},  {5, 4}, {0xFFF0, 0x1FFFF},
                        {0, 0xFFFF}, {0x10000, 0x10000}};
    // Key pixels scattered over the source (a third of it), or in runs with
    // runs of other pixels between (as sprites and map chips have them),
    // each from 1 to 40 pixels long.
    for (const Key& key : keys) {
        for (int32_t w : Widths()) {
            for (int32_t align = 0; align < 16; ++align) {
                for (bool runs : {false, true}) {
                    const int32_t srcAt = kGuard + rng.In(0, 15);
                    std::vector<uint16_t> src = RandomPixels(rng, size_t(w) + 2 * kGuard);
                    const uint32_t top = std::min(key.high, 0xFFFFu);
                    bool inKey = rng.Chance(50);
                    int32_t left = rng.In(1, 40);
                    for (uint16_t& p : src) {
                        if (runs && --left == 0) {
                            inKey = !inKey;
                            left = rng.In(1, 40);
                        }
                        if (key.low <= top && (runs ? inKey : rng.Chance(30))) {
                            p = uint16_t(key.low + rng.Next() % (top - key.low + 1));
                        }
                    }
                    const std::vector<uint16_t> dst = RandomPixels(rng, size_t(w) + 2 * kGuard);
                    std::vector<uint16_t> want = dst, got = dst;
                    Blt_CopyRowKeyedScalar(want.data() + kGuard + align, src.data() + srcAt, w,
                                           key.low, key.high);
                    Blt_CopyRowKeyed(got.data() + kGuard + align, src.data() + srcAt, w, key.low,
                                     key.high);
                    ASSERT_EQ(got, want)
                        << Where(w, align,
                                 "key " + std::to_string(key.low) + ".." +
                                     std::to_string(key.high) + (runs ? " in runs" : ""));
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------
// 24-bit rows

TEST(BlitRows, PackedRowsMatchTheScalarCode) {
    XorShift rng(0x24B17);
    for (bool is555 : {false, true}) {
        for (int32_t w : Widths()) {
            for (int32_t at = 0; at < 16; ++at) {
                // The row's bytes end its block, so that a read past them
                // is caught by the address checks.
                std::vector<uint8_t> in(size_t(at) + size_t(w) * 3);
                for (uint8_t& b : in) {
                    b = uint8_t(rng.Next());
                }
                const std::vector<uint16_t> dst = RandomPixels(rng, size_t(w) + 2 * kGuard);
                std::vector<uint16_t> want = dst, got = dst;
                const int32_t align = rng.In(0, 15);
                Blt_PackRow24Scalar(want.data() + kGuard + align, in.data() + at, w, is555);
                Blt_PackRow24(got.data() + kGuard + align, in.data() + at, w, is555);
                ASSERT_EQ(got, want) << Where(
                    w, align,
                    std::string(is555 ? "5-5-5" : "5-6-5") + ", source at +" + std::to_string(at));
            }
        }
    }
}

TEST(BlitRows, PackedRowsKeepEachChannelsTopBits) {
    struct Case {
        uint8_t b, g, r;
        uint16_t p565, p555;
    };
    const Case cases[] = {
        {0, 0, 0, 0x0000, 0x0000},          {255, 255, 255, 0xFFFF, 0x7FFF},
        {255, 0, 0, 0x001F, 0x001F},        {0, 255, 0, 0x07E0, 0x03E0},
        {0, 0, 255, 0xF800, 0x7C00},        {7, 3, 7, 0x0000, 0x0000},
        {8, 4, 8, 0x0821, 0x0001 | 0x0400}, {0x80, 0x80, 0x80, 0x8410, 0x4210},
    };
    for (const Case& c : cases) {
        // Eleven of the pixel, so that the vector path packs it as well.
        std::vector<uint8_t> in;
        for (int k = 0; k < 11; ++k) {
            in.insert(in.end(), {c.b, c.g, c.r});
        }
        for (bool is555 : {false, true}) {
            std::vector<uint16_t> out(11);
            Blt_PackRow24(out.data(), in.data(), 11, is555);
            const uint16_t want = is555 ? c.p555 : c.p565;
            EXPECT_EQ(out, std::vector<uint16_t>(11, want))
                << "b " << int(c.b) << " g " << int(c.g) << " r " << int(c.r)
                << (is555 ? " 5-5-5" : " 5-6-5");
        }
    }
}

// ---------------------------------------------------------------------------
// Gathers

// The source columns of a scaled row of dw columns from sw source columns
// starting at left, as the scaled copies step them; mirrored, written from
// the right end.
std::vector<int32_t> ScaledColumns(int32_t dw, int32_t sw, int32_t left, bool mirrored) {
    std::vector<uint32_t> steps(static_cast<size_t>(dw));
    Blt_MakeSteps(steps.data(), dw, sw);
    std::vector<int32_t> columns(static_cast<size_t>(dw));
    int32_t offset = 0;
    for (int32_t i = 0; i < dw; ++i) {
        columns[size_t(mirrored ? dw - 1 - i : i)] = left + offset;
        offset += int32_t(steps[size_t(i)] / 2);
    }
    return columns;
}

TEST(BlitRows, GathersMatchTheScalarCode) {
    XorShift rng(77);
    struct Scale {
        int32_t num, den;  // the source width is the destination's x num / den
    };
    // Enlarged by 2, 3 and 1.5, unscaled (mirrored, it reverses), shrunk a
    // little and by half (the runs no longer fit), and random columns.
    const Scale scales[] = {{1, 2}, {1, 3}, {2, 3}, {1, 1}, {7, 6}, {2, 1}, {0, 0}};
    // Planned again for every row, as the blits keep theirs: each plan in the
    // room the longer ones before it left.
    BltGather reused;
    for (const Scale& scale : scales) {
        for (int32_t dw : Widths()) {
            for (bool mirrored : {false, true}) {
                for (int32_t trial = 0; trial < 4; ++trial) {
                    const int32_t sw = scale.den ? std::max(1, dw * scale.num / scale.den) : dw;
                    const int32_t left = rng.In(0, 12);
                    // The row holds exactly limit values: a read past them is
                    // outside the buffer.
                    const int32_t limit = left + sw + rng.In(0, 3);
                    std::vector<int32_t> columns = ScaledColumns(dw, sw, left, mirrored);
                    if (!scale.den) {
                        for (int32_t& c : columns) {
                            c = rng.In(0, limit - 1);
                        }
                    }
                    const std::vector<uint16_t> row = RandomPixels(rng, size_t(limit));
                    std::vector<uint8_t> bytes(static_cast<size_t>(limit));
                    for (uint8_t& b : bytes) {
                        b = uint8_t(rng.Next());
                    }
                    BltGather gather;
                    gather.Plan(columns.data(), dw, limit);
                    const std::vector<uint16_t> out0 = RandomPixels(rng, size_t(dw) + 2 * kGuard);
                    std::vector<uint16_t> want = out0, got = out0;
                    Blt_GatherRowScalar(want.data() + kGuard, row.data(), columns.data(), dw);
                    gather.Pixels(got.data() + kGuard, row.data());
                    const std::string what = "scale " + std::to_string(sw) + " to " +
                                             std::to_string(dw) + (mirrored ? ", mirrored" : "");
                    ASSERT_EQ(got, want) << what;
                    std::vector<uint8_t> wantBytes(size_t(dw) + 2 * kGuard, 0xA5);
                    std::vector<uint8_t> gotBytes = wantBytes;
                    Blt_GatherBytesScalar(wantBytes.data() + kGuard, bytes.data(), columns.data(),
                                          dw);
                    gather.Bytes(gotBytes.data() + kGuard, bytes.data());
                    ASSERT_EQ(gotBytes, wantBytes) << what << ", mask bytes";
                    reused.Plan(columns.data(), dw, limit);
                    got = out0;
                    reused.Pixels(got.data() + kGuard, row.data());
                    ASSERT_EQ(got, want) << what << ", planned again";
                    gotBytes.assign(wantBytes.size(), 0xA5);
                    reused.Bytes(gotBytes.data() + kGuard, bytes.data());
                    ASSERT_EQ(gotBytes, wantBytes) << what << ", mask bytes planned again";
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Masked rows

struct RuleCase {
    BltMaskRule rule;
    const char* name;
    std::vector<int32_t> params;  // both ends, between, and beyond the range
};

const std::vector<RuleCase>& RuleCases() {
    static const std::vector<RuleCase> cases = {
        {BLTMASK_ALPHA, "alpha", {-3, 0, 1, 16, 31, 32, 40}},
        {BLTMASK_SHADOW, "shadow", {-1, 0, 1, 16, 32, 99}},
        {BLTMASK_WIPE_BLACK, "wipe to black", {-1, 0, 1, 20, 32, 33, 50, 63, 64}},
        {BLTMASK_WIPE_WHITE, "wipe to white", {-1, 0, 1, 20, 32, 33, 50, 63, 70}},
        {BLTMASK_SOFT_WIPE, "soft wipe", {-2, 0, 1, 20, 32, 33, 50, 63, 80}},
    };
    return cases;
}

TEST(BlitRows, MaskedRowsMatchTheScalarCode) {
    XorShift rng(4242);
    for (const RuleCase& rc : RuleCases()) {
        for (int32_t param : rc.params) {
            for (bool is555 : {false, true}) {
                for (bool masked : {true, false}) {
                    const BltMask op = {rc.rule, param, is555};
                    for (int32_t w : Widths()) {
                        for (int32_t align = 0; align < 16; ++align) {
                            const size_t n = size_t(w) + 2 * kGuard;
                            const int32_t srcAt = kGuard + rng.In(0, 15);
                            const int32_t maskAt = kGuard + rng.In(0, 31);
                            const std::vector<uint16_t> src = RandomPixels(rng, n);
                            const std::vector<uint8_t> mask = RandomMask(rng, n, param);
                            const std::vector<uint16_t> dst = RandomPixels(rng, n);
                            const uint8_t* m = masked ? mask.data() + maskAt : nullptr;
                            std::vector<uint16_t> want = dst, got = dst;
                            Blt_MaskRowScalar(op, want.data() + kGuard + align, src.data() + srcAt,
                                              m, nullptr, w);
                            Blt_MaskRow(op, got.data() + kGuard + align, src.data() + srcAt, m, w);
                            ASSERT_EQ(got, want) << Where(
                                w, align,
                                std::string(rc.name) + " " + std::to_string(param) +
                                    (is555 ? ", 5-5-5" : ", 5-6-5") + (masked ? "" : ", no mask"));
                        }
                    }
                }
            }
        }
    }
}

// The scalar rows read through a column table the pixels a gathered row
// holds.
TEST(BlitRows, ScalarMaskedRowsReadThroughTheirColumns) {
    XorShift rng(9);
    const int32_t w = 37;
    const std::vector<int32_t> columns = ScaledColumns(w, 15, 3, true);
    const std::vector<uint16_t> src = RandomPixels(rng, 20);
    const std::vector<uint8_t> mask = RandomMask(rng, 20, 8);
    std::vector<uint16_t> line(static_cast<size_t>(w));
    std::vector<uint8_t> lineMask(static_cast<size_t>(w));
    Blt_GatherRowScalar(line.data(), src.data(), columns.data(), w);
    Blt_GatherBytesScalar(lineMask.data(), mask.data(), columns.data(), w);
    for (const RuleCase& rc : RuleCases()) {
        const BltMask op = {rc.rule, 8, false};
        const std::vector<uint16_t> dst = RandomPixels(rng, size_t(w));
        std::vector<uint16_t> through = dst, gathered = dst;
        Blt_MaskRowScalar(op, through.data(), src.data(), mask.data(), columns.data(), w);
        Blt_MaskRowScalar(op, gathered.data(), line.data(), lineMask.data(), nullptr, w);
        EXPECT_EQ(through, gathered) << rc.name;
    }
}

// ---------------------------------------------------------------------------
// The plain blits, vector paths against the scalar code

class PlainBlits : public SurfaceFixture, public ::testing::WithParamInterface<bool> {
protected:
    bool Is555() const override { return GetParam(); }

    // The destination after draw(d, s), drawn onto the same pictures with
    // the vector paths and with the scalar code.
    template <class Draw>
    void ExpectSame(const std::vector<uint16_t>& srcPixels, int32_t sw, int32_t sh, Draw draw,
                    const std::string& what) {
        // The whole destination, or a clip that cuts inside each of its
        // edges.
        for (const Rect& clip : {Rect{0, 0, kDstW, kDstH}, Rect{3, 1, kDstW - 5, kDstH - 2}}) {
            DD_SetClip(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
            ExpectSameIn(srcPixels, sw, sh, draw, what + (clip.left ? ", inner clip" : ""));
        }
        DD_SetClip(0, 0, 640, 480);
    }
    template <class Draw>
    void ExpectSameIn(const std::vector<uint16_t>& srcPixels, int32_t sw, int32_t sh, Draw draw,
                      const std::string& what) {
        std::vector<uint16_t> out[2];
        int results[2];
        for (int pass = 0; pass < 2; ++pass) {
            Surface* s = Make(sw, sh, srcPixels);
            Surface* d = Make(kDstW, kDstH, dstPixels_);
            ASSERT_NE(s, nullptr);
            ASSERT_NE(d, nullptr);
            Surf_SetColorKey(s, 0);
            if (pass == 0) {
                results[0] = draw(d, s);
            } else {
                ScalarRows plain;
                results[1] = draw(d, s);
            }
            out[pass] = PixelsOf(d);
            ReleaseSurfaces();
        }
        EXPECT_EQ(results[0], results[1]) << what;
        ASSERT_EQ(out[0], out[1]) << what;
    }

    static constexpr int32_t kDstW = 60, kDstH = 9;
    std::vector<uint16_t> dstPixels_;
};

TEST_P(PlainBlits, KeyedCopiesMatchTheScalarCode) {
    XorShift rng(GetParam() ? 555 : 565);
    dstPixels_ = RandomPixels(rng, size_t(kDstW) * kDstH);
    for (int32_t sw : Widths()) {
        if (sw > 100) {
            continue;
        }
        const int32_t sh = 3;
        const std::vector<uint16_t> src = RandomPixels(rng, size_t(sw) * sh);
        // Cut at the left, inside at every alignment, cut at the right; cut at
        // the top and the bottom.
        std::vector<int32_t> xs = {-sw + 1, -1, kDstW - sw + 1, kDstW - 1};
        for (int32_t a = 0; a < 16; ++a) {
            xs.push_back(a);
        }
        for (int32_t x : xs) {
            for (int32_t y : {-2, 0, 3, kDstH - 1}) {
                for (uint32_t flags : {0u, uint32_t(BLT_MIRROR_LR), uint32_t(BLT_MIRROR_UD)}) {
                    const std::string what = "source " + std::to_string(sw) + " wide at (" +
                                             std::to_string(x) + ", " + std::to_string(y) +
                                             "), mirror " + std::to_string(flags);
                    ExpectSame(
                        src, sw, sh,
                        [&](Surface* d, Surface* s) {
                            return Blt_Mirror(d, x, y, s, nullptr, flags, 1);
                        },
                        what);
                }
            }
        }
    }
}

// Scaled blits of sources 1 to 64 wide and 4 tall: twice the size (the
// common case) or any size, growing or shrinking, placed so that the clip
// cuts any edge, in each mirroring. draw(source, width, rectangle, flags,
// what) for each.
template <class Draw>
void ForScaledTrials(XorShift& rng, Draw draw) {
    for (int32_t sw : Widths()) {
        if (sw > 64) {
            continue;
        }
        const int32_t sh = 4;
        const std::vector<uint16_t> src = RandomPixels(rng, size_t(sw) * sh);
        for (int32_t trial = 0; trial < 12; ++trial) {
            const bool twice = trial < 4;
            const int32_t dw = twice ? 2 * sw : rng.In(1, 80);
            const int32_t dh = twice ? 2 * sh : rng.In(1, 12);
            const int32_t left = rng.In(-dw, 60), top = rng.In(-dh, 9);
            const uint32_t flags = uint32_t(rng.In(0, 3));
            const Rect r = {left, top, left + dw, top + dh};
            const std::string what = "source " + std::to_string(sw) + " wide into " +
                                     std::to_string(dw) + " x " + std::to_string(dh) + " at (" +
                                     std::to_string(left) + ", " + std::to_string(top) +
                                     "), mirror " + std::to_string(flags);
            draw(src, sw, r, flags, what);
        }
    }
}

TEST_P(PlainBlits, ScaledKeyedCopiesMatchTheScalarCode) {
    XorShift rng(GetParam() ? 1555 : 1565);
    dstPixels_ = RandomPixels(rng, size_t(kDstW) * kDstH);
    ForScaledTrials(rng, [&](const std::vector<uint16_t>& src, int32_t sw, const Rect& r,
                             uint32_t flags, const std::string& what) {
        ExpectSame(
            src, sw, 4,
            [&](Surface* d, Surface* s) { return Blt_Stretch(d, &r, s, nullptr, flags, 1); }, what);
    });
}

// The scaled blend blits gather their rows through the same plan as the
// plain ones: the shadows' subtraction and the half blend, keyed or not.
TEST_P(PlainBlits, ScaledBlendsMatchTheScalarCode) {
    XorShift rng(GetParam() ? 2555 : 2565);
    dstPixels_ = RandomPixels(rng, size_t(kDstW) * kDstH);
    ForScaledTrials(rng, [&](const std::vector<uint16_t>& src, int32_t sw, const Rect& r,
                             uint32_t flags, const std::string& what) {
        ExpectSame(
            src, sw, 4,
            [&](Surface* d, Surface* s) {
                Rect into = r;
                return Blt_SubLutScaled(d, &into, s, nullptr, 0x4208, flags);
            },
            what + ", shadow");
        for (uint32_t key : {0u, 1u}) {
            ExpectSame(
                src, sw, 4,
                [&](Surface* d, Surface* s) {
                    Rect into = r;
                    return Blt_HalfScaled(d, &into, s, nullptr, flags, key);
                },
                what + ", half, key " + std::to_string(key));
        }
    });
}

// Without a key a scaled row is gathered straight into the destination and
// a repeated row copied from the one above: the same pixels as the keyed
// copy of a source that has no keyed pixel.
TEST_P(PlainBlits, UnkeyedScaledCopiesMatchTheKeyedCopy) {
    XorShift rng(GetParam() ? 3555 : 3565);
    dstPixels_ = RandomPixels(rng, size_t(kDstW) * kDstH);
    ForScaledTrials(rng, [&](std::vector<uint16_t> src, int32_t sw, const Rect& r, uint32_t flags,
                             const std::string& what) {
        std::replace(src.begin(), src.end(), uint16_t(0), uint16_t(1));
        std::vector<uint16_t> out[2];
        for (uint32_t key : {0u, 1u}) {
            Surface* s = Make(sw, 4, src);
            Surface* d = Make(kDstW, kDstH, dstPixels_);
            ASSERT_NE(s, nullptr);
            ASSERT_NE(d, nullptr);
            Surf_SetColorKey(s, 0);
            Blt_Stretch(d, &r, s, nullptr, flags, key);
            out[key] = PixelsOf(d);
            ReleaseSurfaces();
        }
        ASSERT_EQ(out[0], out[1]) << what;
    });
}

INSTANTIATE_TEST_SUITE_P(Layouts, PlainBlits, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "x555" : "x565");
                         });

}  // namespace
