// Every blend-mode blitter against the reference model: one generated
// matrix of kind x level x layout x mirror x key x unscaled/scaled, each
// case drawing on small random surfaces with random clipping, points,
// source and destination rectangles.
#include <cstdlib>
#include <string>
#include <vector>

#include "blend_model.h"
#include "display_fixture.h"
#include "platform/gfx/blend.h"

namespace {

using blend_model::Draw;
using blend_model::Image;
using blend_model::Kind;

struct Case {
    Kind kind;
    int32_t level;
    bool is555;
    uint32_t mode;
    uint32_t key;
    bool scaled;
};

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
    static const std::vector<KindInfo> kinds = {
        {Kind::Tile, "Tile", {-1, 0, 1, 7, 8, 14, 15}, true, true},
        {Kind::Alpha, "Alpha", {-3, 0, 1, 16, 30, 31, 50}, true, true},
        {Kind::AlphaAdd, "AlphaAdd", {-1, 0, 1, 31, 32, 63, 100}, true, true},
        {Kind::AlphaSub, "AlphaSub", {-5, 0, 1, 31, 63, 64, 200}, true, true},
        {Kind::Half, "Half", {0}, true, true},
        {Kind::Add, "Add", {0}, true, true},
        {Kind::Add50, "Add50", {0}, true, true},
        {Kind::Add25, "Add25", {0}, true, true},
        {Kind::Sub, "Sub", {0}, true, true},
        {Kind::Sub50, "Sub50", {0}, true, true},
        {Kind::Sub25, "Sub25", {0}, true, true},
        {Kind::Fill, "Fill", {0x0000, 0xFFFF, 0x5AB3}, true, false},
        {Kind::FillHalf, "FillHalf", {0x0000, 0xFFFF, 0x5AB3}, true, false},
        {Kind::SubLut, "SubLut", {0x0000, 0xFFFF, 0x5AB3}, false, false},
        {Kind::Darken, "Darken", {-1, 0, 1, 16, 31, 40}, true, true},
        {Kind::Bright, "Bright", {-1, 0, 1, 16, 30, 31, 32, 47, 61, 62, 70}, true, true},
        {Kind::Fade, "Fade", {-1, 0, 1, 16, 30, 31, 32, 47, 61, 62, 70}, true, true},
    };
    return kinds;
}

std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (const KindInfo& k : Kinds()) {
        for (int32_t level : k.levels) {
            for (bool is555 : {false, true}) {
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

const char* NameOf(Kind kind) {
    for (const KindInfo& k : Kinds()) {
        if (k.kind == kind) {
            return k.name;
        }
    }
    return "?";
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    const Case& c = info.param;
    static const char* kMirror[] = {"plain", "lr", "ud", "lrud"};
    std::string level = c.level < 0 ? "m" + std::to_string(-c.level) : std::to_string(c.level);
    return std::string(NameOf(c.kind)) + "_" + level + "_" + (c.is555 ? "555" : "565") + "_" +
           kMirror[c.mode] + "_" + (c.key ? "keyed" : "unkeyed") + "_" +
           (c.scaled ? "scaled" : "unscaled");
}

// A small deterministic generator (xorshift32).
class Rng {
public:
    explicit Rng(uint32_t seed) : state_(seed ? seed : 1) {}
    uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // lo..hi inclusive.
    int32_t In(int32_t lo, int32_t hi) { return lo + int32_t(Next() % uint32_t(hi - lo + 1)); }
    bool Chance(int percent) { return In(0, 99) < percent; }

private:
    uint32_t state_;
};

// Pixels that reach the ends of the arithmetic: the key 0, white, the top
// bit of a 5-5-5 word, channels at 0, 1 and their maximum.
uint16_t RandomPixel(Rng& rng) {
    switch (rng.In(0, 9)) {
        case 0:
        case 1:
            return 0;
        case 2:
            return 0xFFFF;
        case 3:
            return 0x7FFF;
        case 4:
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

Rect RandomInside(Rng& rng, int32_t w, int32_t h) {
    int32_t l = rng.In(0, w - 1), t = rng.In(0, h - 1);
    return {l, t, rng.In(l + 1, w), rng.In(t + 1, h)};
}

int CallBlitter(const Draw& w, Surface* dst, const Surface* src) {
    const Rect* sr = w.hasSrcRect ? &w.srcRect : nullptr;
    Rect dr = w.dstRect;
    Rect* d = w.hasDstRect ? &dr : nullptr;
    const uint32_t p = uint32_t(w.level);
    if (!w.scaled) {
        switch (w.kind) {
            case Kind::Tile:
                return Blt_Tile(dst, w.x, w.y, src, sr, w.level, w.mode, w.key);
            case Kind::Alpha:
                return Blt_Alpha(dst, w.x, w.y, src, sr, w.level, w.mode, w.key);
            case Kind::AlphaAdd:
                return Blt_AlphaAdd(dst, w.x, w.y, src, sr, w.level, w.mode, w.key);
            case Kind::AlphaSub:
                return Blt_AlphaSub(dst, w.x, w.y, src, sr, w.level, w.mode, w.key);
            case Kind::Half:
                return Blt_Half(dst, w.x, w.y, src, sr, w.mode, w.key);
            case Kind::Add:
                return Blt_Add(dst, w.x, w.y, src, sr, w.mode, w.key);
            case Kind::Add50:
                return Blt_Add50(dst, w.x, w.y, src, sr, w.mode, w.key);
            case Kind::Add25:
                return Blt_Add25(dst, w.x, w.y, src, sr, w.mode, w.key);
            case Kind::Sub:
                return Blt_Sub(dst, w.x, w.y, src, sr, w.mode, w.key);
            case Kind::Sub50:
                return Blt_Sub50(dst, w.x, w.y, src, sr, w.mode, w.key);
            case Kind::Sub25:
                return Blt_Sub25(dst, w.x, w.y, src, sr, w.mode, w.key);
            case Kind::Fill:
                return Blt_Fill(dst, w.x, w.y, src, sr, p, w.mode);
            case Kind::FillHalf:
                return Blt_FillHalf(dst, w.x, w.y, src, sr, p, w.mode);
            case Kind::SubLut:
                return -1;
            case Kind::Darken:
                return Blt_Darken(dst, w.x, w.y, src, sr, w.level, w.mode, w.key);
            case Kind::Bright:
                return Blt_Bright(dst, w.x, w.y, src, sr, w.level, w.mode, w.key);
            case Kind::Fade:
                return Blt_Fade(dst, w.x, w.y, src, sr, w.level, w.mode, w.key);
        }
        return -1;
    }
    switch (w.kind) {
        case Kind::Tile:
            return Blt_TileScaled(dst, d, src, sr, w.level, w.mode, w.key);
        case Kind::Alpha:
            return Blt_AlphaScaled(dst, d, src, sr, w.level, w.mode, w.key);
        case Kind::AlphaAdd:
            return Blt_AlphaAddScaled(dst, d, src, sr, w.level, w.mode, w.key);
        case Kind::AlphaSub:
            return Blt_AlphaSubScaled(dst, d, src, sr, w.level, w.mode, w.key);
        case Kind::Half:
            return Blt_HalfScaled(dst, d, src, sr, w.mode, w.key);
        case Kind::Add:
            return Blt_AddScaled(dst, d, src, sr, w.mode, w.key);
        case Kind::Add50:
            return Blt_Add50Scaled(dst, d, src, sr, w.mode, w.key);
        case Kind::Add25:
            return Blt_Add25Scaled(dst, d, src, sr, w.mode, w.key);
        case Kind::Sub:
            return Blt_SubScaled(dst, d, src, sr, w.mode, w.key);
        case Kind::Sub50:
            return Blt_Sub50Scaled(dst, d, src, sr, w.mode, w.key);
        case Kind::Sub25:
            return Blt_Sub25Scaled(dst, d, src, sr, w.mode, w.key);
        case Kind::Fill:
            return Blt_FillScaled(dst, d, src, sr, p, w.mode);
        case Kind::FillHalf:
            return Blt_FillHalfScaled(dst, d, src, sr, p, w.mode);
        case Kind::SubLut:
            return Blt_SubLutScaled(dst, d, src, sr, p, w.mode);
        case Kind::Darken:
            return Blt_DarkenScaled(dst, d, src, sr, w.level, w.mode, w.key);
        case Kind::Bright:
            return Blt_BrightScaled(dst, d, src, sr, w.level, w.mode, w.key);
        case Kind::Fade:
            return Blt_FadeScaled(dst, d, src, sr, w.level, w.mode, w.key);
    }
    return -1;
}

Surface* SurfaceOf(const Image& image) {
    return MakeSurface(image.width, image.height, image.pixels);
}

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

class BlendMatrix : public DisplayFixture, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        if (GetParam().is555) {
            Host_SetPixelFormat555(true);
        }
        OpenWindowed();
        ASSERT_EQ(PixelFormat.maskG, GetParam().is555 ? 0x03E0 : 0x07E0);
    }
};

TEST_P(BlendMatrix, MatchesTheModel) {
    const Case c = GetParam();
    Rng rng(uint32_t(int(c.kind) * 7919 + c.level * 131 + c.mode * 17 + c.key * 5 + c.scaled * 3 +
                     c.is555 * 1000003) ^
            0x9E3779B9u);
    for (int trial = 0; trial < 24; ++trial) {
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
                w.clip = {-3, -2, dst.width + 4, dst.height + 1};
                break;
        }
        w.hasSrcRect = rng.Chance(50);
        if (w.hasSrcRect) {
            w.srcRect = RandomInside(rng, src.width, src.height);
        }
        w.x = rng.In(-src.width - 1, dst.width + 1);
        w.y = rng.In(-src.height - 1, dst.height + 1);
        w.hasDstRect = rng.Chance(90);
        int32_t left = rng.In(-5, dst.width), top = rng.In(-4, dst.height);
        w.dstRect = {left, top, left + rng.In(1, 2 * dst.width + 2),
                     top + rng.In(1, 2 * dst.height + 2)};

        Surface* s = SurfaceOf(src);
        Surface* d = SurfaceOf(dst);
        ASSERT_NE(s, nullptr);
        ASSERT_NE(d, nullptr);
        Surf_SetColorKey(s, 0);  // the plain copies key on 0 as the software rules do
        DD_SetClip(w.clip.left, w.clip.top, w.clip.right - w.clip.left, w.clip.bottom - w.clip.top);
        CallBlitter(w, d, s);
        DD_SetClip(0, 0, 640, 480);
        Image got{dst.width, dst.height, PixelsOf(d)};
        Surf_Release(s);
        Surf_Release(d);

        Image want = blend_model::Expect(dst, src, w);
        for (int32_t y = 0; y < dst.height; ++y) {
            for (int32_t x = 0; x < dst.width; ++x) {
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

}  // namespace
