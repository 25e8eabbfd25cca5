// BMP pictures painted through the host's reader: files of every depth made
// by ImageMagick (an independent writer) and by the fixture writer (the
// forms ImageMagick does not write: top-down rows, RLE4, the V4 header,
// 16-bit 5-5-5 without bit fields), in both display layouts; damaged and
// refused files.
#include "adv/dibimage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "adv/image.h"
#include "engine/surfslot.h"
#include "platform/io/datastream.h"
#include "platform/io/pacarchive.h"
#include "tests/adv/picture_files.h"
#include "tests/platform/io/io_test_util.h"
#include "tests/support/headless_display.h"
#include "tools/fixtures/gfxwriters.h"

namespace {

bool HaveConvert() {
    return std::system("command -v convert >/dev/null 2>&1") == 0;
}

// Truncation of 8-bit components into the layout.
uint16_t Pack(uint32_t rgb, bool is555) {
    const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return uint16_t(is555 ? (r >> 3) << 10 | (g >> 3) << 5 | b >> 3
                          : (r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
}

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}
uint32_t U16(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8;
}

// The pictures: colours that lose their low bits differently, black and
// near-black (which truncate to 0), white and the pure channels.
FixturePicture Twelve() {
    return {4,
            3,
            {0x000000, 0x070307, 0xFFFFFF, 0xFF0000, 0x0CC864, 0x828384, 0x010203, 0xFA0509,
             0x285078, 0x00FF00, 0x0000FF, 0x636261}};
}
// More than 16 colours in runs, for the 8-bit and run-length files.
FixturePicture Runs() {
    FixturePicture p{20, 3, {}};
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 20; ++x) {
            const uint32_t i = uint32_t(x / 3 + y * 7) % 20;
            p.rgb.push_back((i * 13) << 16 | (255 - i * 11) << 8 | ((i * 37) & 0xFF));
        }
    return p;
}
FixturePicture TwoColours() {
    FixturePicture p{9, 2, {}};
    for (int32_t i = 0; i < 18; ++i)
        p.rgb.push_back(i % 3 ? 0xC86432 : 0x000000);
    return p;
}

// Every level of every channel: rows of red, green and blue from 0 to 252
// in steps of 4, and a grey row.
FixturePicture Ramps() {
    FixturePicture p{64, 4, {}};
    for (uint32_t shift : {16u, 8u, 0u})
        for (uint32_t x = 0; x < 64; ++x)
            p.rgb.push_back((x * 4 + 3) << shift);
    for (uint32_t x = 0; x < 64; ++x)
        p.rgb.push_back((x * 4) * 0x010101u);
    return p;
}

class DibPainting : public PictureFilesTest {
protected:
    void WritePpm(const std::string& name, const FixturePicture& p) {
        std::string text =
            "P3\n" + std::to_string(p.width) + " " + std::to_string(p.height) + "\n255\n";
        for (uint32_t c : p.rgb)
            text += std::to_string(c >> 16) + " " + std::to_string((c >> 8) & 0xFF) + " " +
                    std::to_string(c & 0xFF) + "\n";
        io_test::WriteAll(At(name), text);
    }
    std::vector<uint8_t> Bytes(const std::string& name) {
        const std::string s = io_test::ReadAll(At(name));
        return std::vector<uint8_t>(s.begin(), s.end());
    }
    std::vector<uint16_t> Pixels(Image& img) {
        std::vector<uint16_t> out;
        for (int32_t y = 0; y < img.Height(); ++y)
            for (int32_t x = 0; x < img.Width(); ++x)
                out.push_back(img.GetPixel(x, y));
        return out;
    }
    std::vector<uint16_t> Truncated(const FixturePicture& p) {
        std::vector<uint16_t> out;
        for (uint32_t c : p.rgb)
            out.push_back(Pack(c, GetParam()));
        return out;
    }
    // The stored words of an uncompressed bottom-up 16-bit file, in the
    // display's layout: a 5-bit channel comes through as it is, a 6-bit
    // green gives its top five bits, a 5-bit green widened to six bits keeps
    // its five as the top ones (the low bit is checked apart).
    std::vector<uint16_t> Stored16(const std::vector<uint8_t>& b, bool file565) {
        const int32_t w = int32_t(U32(b, 18)), h = int32_t(U32(b, 22));
        const size_t off = U32(b, 10), stride = (size_t(w) * 2 + 3) / 4 * 4;
        std::vector<uint16_t> out;
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                const uint32_t v = U16(b, off + stride * size_t(h - 1 - y) + size_t(x) * 2);
                uint32_t r, g6, bl;
                if (file565) {
                    r = v >> 11, g6 = (v >> 5) & 63, bl = v & 31;
                } else {
                    r = (v >> 10) & 31, g6 = ((v >> 5) & 31) << 1, bl = v & 31;
                }
                out.push_back(
                    uint16_t(GetParam() ? r << 10 | (g6 >> 1) << 5 | bl : r << 11 | g6 << 5 | bl));
            }
        }
        return out;
    }
};

struct MagickCase {
    const char* name;
    FixturePicture (*picture)();
    const char* args;  // convert in.ppm ARGS out.bmp (prefix included)
    uint32_t headerSize, bits, compression;
};

const MagickCase kMagick[] = {
    {"1bit", TwoColours, "-type Palette -compress None BMP3:", 40, 1, 0},
    {"4bit", Twelve, "-type Palette -compress None BMP3:", 40, 4, 0},
    {"8bit", Runs, "-type Palette -compress None BMP3:", 40, 8, 0},
    {"rle8", Runs, "-type Palette -compress RLE BMP3:", 40, 8, 1},
    {"os2", Runs, "-type Palette -compress None BMP2:", 12, 8, 0},
    {"24bit", Twelve, "-type TrueColor BMP3:", 40, 24, 0},
    {"v5_24bit", Twelve, "-type TrueColor BMP:", 124, 24, 0},
    {"v5_32bit", Twelve, "-alpha set -type TrueColorAlpha BMP:", 124, 32, 3},
    {"555", Twelve, "-define bmp:subtype=RGB555 BMP:", 124, 16, 3},
    {"565", Twelve, "-define bmp:subtype=RGB565 BMP:", 124, 16, 3},
};

TEST_P(DibPainting, ImageMagickFilesOfEveryDepth) {
    if (!HaveConvert())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    for (const MagickCase& c : kMagick) {
        SCOPED_TRACE(c.name);
        const FixturePicture pic = c.picture();
        WritePpm("in.ppm", pic);
        const std::string out = std::string(c.name) + ".bmp";
        const std::string cmd = "convert '" + At("in.ppm") + "' " + c.args + "'" + At(out) + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        const std::vector<uint8_t> b = Bytes(out);
        ASSERT_GE(b.size(), 30u);
        // The file is of the kind the case is about.
        ASSERT_EQ(U32(b, 14), c.headerSize);
        ASSERT_EQ(U16(b, c.headerSize == 12 ? 24 : 28), c.bits);
        if (c.headerSize != 12) {
            ASSERT_EQ(U32(b, 30), c.compression);
        }
        ASSERT_EQ(archive_.AddFile(out.c_str()), 1);

        Image img;
        ASSERT_TRUE(img.LoadBitmap(&archive_, out.c_str(), 0));
        EXPECT_EQ(img.Width(), pic.width);
        EXPECT_EQ(img.Height(), pic.height);
        EXPECT_EQ(img.keyed, 0);
        if (c.bits == 16) {
            const bool file565 = std::string(c.name) == "565";
            const std::vector<uint16_t> want = Stored16(b, file565);
            const std::vector<uint16_t> got = Pixels(img);
            ASSERT_EQ(got.size(), want.size());
            for (size_t i = 0; i < got.size(); ++i) {
                // A 5-bit green widened to six bits: its low bit is the
                // reader's rounding; the rest is exact.
                const uint16_t lowGreen = (!file565 && !GetParam()) ? 0x20 : 0;
                EXPECT_EQ(got[i] & ~lowGreen, want[i] & ~lowGreen) << "pixel " << i;
            }
        } else {
            EXPECT_EQ(Pixels(img), Truncated(pic));
        }
    }
}

struct WriterCase {
    const char* name;
    FixturePicture (*picture)();
    FixtureBmpOptions options;
};

const WriterCase kWriter[] = {
    {"topdown24", Twelve, {24, false, false, false, true, 40}},
    {"topdown8", Runs, {8, false, false, false, true, 40}},
    {"topdown32v5", Twelve, {32, false, true, false, true, 124}},
    {"rle4", Twelve, {4, false, false, true, false, 40}},
    {"rle8", Runs, {8, false, false, true, false, 40}},
    {"1bit", TwoColours, {1, false, false, false, false, 40}},
    {"555plain", Twelve, {16, false, false, false, false, 40}},
    {"555fields", Twelve, {16, false, true, false, false, 40}},
    {"565v4", Twelve, {16, true, true, false, false, 108}},
    {"32v4", Twelve, {32, false, true, false, false, 108}},
    {"32plain", Twelve, {32, false, false, false, false, 40}},
    {"ramps555", Ramps, {16, false, false, false, false, 40}},
    {"ramps565", Ramps, {16, true, true, false, false, 40}},
    {"ramps24", Ramps, {24, false, false, false, false, 40}},
};

TEST_P(DibPainting, FixtureFilesOfTheOtherForms) {
    for (const WriterCase& c : kWriter) {
        SCOPED_TRACE(c.name);
        const FixturePicture pic = c.picture();
        std::string error;
        const std::vector<uint8_t> bytes = Fixture_BmpWrite(pic, c.options, &error);
        ASSERT_FALSE(bytes.empty()) << error;
        const std::string name = std::string(c.name) + ".bmp";
        Put(name, bytes);
        Image img;
        ASSERT_TRUE(img.LoadBitmap(&archive_, name.c_str(), 1));
        EXPECT_EQ(img.Width(), pic.width);
        EXPECT_EQ(img.Height(), pic.height);
        EXPECT_EQ(img.keyed, 1);
        std::vector<uint16_t> want = Truncated(pic);
        if (c.options.depth == 16) {
            // Stored as 5-5-5 or 5-6-5 already: a 5-bit green widened to the
            // 5-6-5 display gets its low bit from the reader's rounding;
            // every other bit is the stored one.
            const uint16_t low = (!c.options.is565 && !GetParam()) ? 0x20 : 0;
            const std::vector<uint16_t> got = Pixels(img);
            ASSERT_EQ(got.size(), want.size());
            for (size_t i = 0; i < want.size(); ++i)
                EXPECT_EQ(got[i] & ~low, want[i] & ~low) << "pixel " << i;
            continue;
        }
        EXPECT_EQ(Pixels(img), want);
    }
}

TEST_P(DibPainting, NoColourIsSpecialAndBlackPaintsZero) {
    // 256 colours: index 255 is an ordinary colour here, and a black or
    // near-black one is 0, the value every keyed copy leaves out.
    FixturePicture p{16, 16, {}};
    for (uint32_t i = 0; i < 256; ++i)
        p.rgb.push_back(i == 0 ? 0x000000 : i == 1 ? 0x070307 : (i << 16 | (255 - i) << 8 | 77));
    Put("all.bmp", Fixture_BmpWrite(p, {8, false, false, false, false, 40}));
    Image img;
    ASSERT_TRUE(img.LoadBitmap(&archive_, "all.bmp", 1));
    EXPECT_EQ(img.GetPixel(0, 0), 0);
    EXPECT_EQ(img.GetPixel(1, 0), 0);
    EXPECT_EQ(img.GetPixel(15, 15), Pack(p.rgb[255], GetParam()));
    EXPECT_NE(img.GetPixel(15, 15), 0);
}

TEST_P(DibPainting, HeaderFieldsLeftAtZero) {
    // A colour count of 0 means the depth's full table (16 entries at 4 bits,
    // 256 at 8); an image size of 0 is worked out from the rows.
    FixturePicture sixteen{16, 1, {}};
    for (uint32_t i = 0; i < 16; ++i)
        sixteen.rgb.push_back(i * 0x101010u);
    FixturePicture all{16, 16, {}};
    for (uint32_t i = 0; i < 256; ++i)
        all.rgb.push_back(i << 16 | (i ^ 0x5A) << 8 | (255 - i));
    struct Case {
        const char* name;
        FixturePicture picture;
        int depth;
        size_t field;
    } cases[] = {
        {"colours4.bmp", sixteen, 4, 46},
        {"colours8.bmp", all, 8, 46},
        {"size24.bmp", Twelve(), 24, 34},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> b =
            Fixture_BmpWrite(c.picture, {c.depth, false, false, false, false, 40});
        ASSERT_FALSE(b.empty());
        ASSERT_NE(U32(b, c.field), 0u);
        for (int i = 0; i < 4; ++i)
            b[c.field + i] = 0;
        Put(c.name, b);
        Image img;
        ASSERT_TRUE(img.LoadBitmap(&archive_, c.name, 0)) << c.name;
        EXPECT_EQ(Pixels(img), Truncated(c.picture)) << c.name;
    }
}

TEST_P(DibPainting, DrawPaintsClippedToTheSurfaceAndCountsRows) {
    const FixturePicture pic = Twelve();
    const std::vector<uint8_t> bytes = Fixture_BmpWrite(pic, {});
    DataStream stream;
    std::vector<uint8_t> copy = bytes;
    ASSERT_EQ(stream.OpenMemory(copy.data(), uint32_t(copy.size())), 1);
    DibImage dib;
    ASSERT_TRUE(dib.Load(&stream));
    EXPECT_EQ(dib.Width(), 4);
    EXPECT_EQ(dib.Height(), 3);
    Image target(3, 3, 0);
    target.FillRect(0, 0, 3, 3, 0x1111, 0, 256);
    // At (-1, 1): columns 1 to 3 of rows 0 and 1 land; row 2 falls off.
    EXPECT_EQ(dib.Draw(target.GetSurface(), -1, 1), 2);
    EXPECT_EQ(target.GetPixel(0, 0), 0x1111);
    EXPECT_EQ(target.GetPixel(0, 1), Pack(pic.rgb[1], GetParam()));
    EXPECT_EQ(target.GetPixel(2, 2), Pack(pic.rgb[7], GetParam()));
    EXPECT_EQ(dib.Draw(target.GetSurface(), 3, 0), 0);
    EXPECT_EQ(dib.Draw(nullptr, 0, 0), 0);

    // A top-down file reports its row count as the height.
    FixtureBmpOptions top;
    top.topDown = true;
    std::vector<uint8_t> down = Fixture_BmpWrite(pic, top);
    DataStream s2;
    ASSERT_EQ(s2.OpenMemory(down.data(), uint32_t(down.size())), 1);
    ASSERT_TRUE(dib.Load(&s2));
    EXPECT_EQ(dib.Height(), 3);
    // Not a BMP file; a missing entry.
    std::vector<uint8_t> junk = {'M', 'B', 0, 0};
    DataStream s3;
    ASSERT_EQ(s3.OpenMemory(junk.data(), uint32_t(junk.size())), 1);
    EXPECT_FALSE(dib.Load(&s3));
    EXPECT_FALSE(dib.LoadEntry(&archive_, "none.bmp"));
    EXPECT_FALSE(dib.LoadEntry(nullptr, "none.bmp"));
}

// A damaged copy of a good file: bytes set at offsets, or cut.
struct Damage {
    const char* name;
    std::vector<std::pair<size_t, uint32_t>> words;  // 32-bit words written at offsets
    size_t keep;                                     // bytes kept (0: all)
    const char* why;                                 // in the debug line
};

void SetWord(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}

TEST_P(DibPainting, DamagedFilesMakeNoPictureAndSayWhy) {
    FixturePicture pic{8, 8, std::vector<uint32_t>(64, 0x336699)};
    const std::vector<uint8_t> good = Fixture_BmpWrite(pic, {});
    FixturePicture runs = Runs();
    const std::vector<uint8_t> rle = Fixture_BmpWrite(runs, {8, false, false, true, false, 40});
    const Damage kDamage[] = {
        {"cut", {}, 100, "claims"},
        {"width0", {{18, 0}}, 0, "outside"},
        {"height0", {{22, 0}}, 0, "outside"},
        {"huge", {{18, 1000}, {22, 1000}}, 0, "claims"},
        {"toomany", {{18, 20000}, {22, 20000}}, 0, "pixels"},
        {"rowsPastEnd", {{10, 4000}}, 0, "start at byte"},
        {"jpeg", {{30, 4}}, 0, "compression 4"},
        {"bits7", {{26, 0x00070001}}, 0, ""},
    };
    for (const Damage& d : kDamage) {
        SCOPED_TRACE(d.name);
        std::vector<uint8_t> b = good;
        for (const auto& [at, v] : d.words)
            SetWord(b, at, v);
        if (d.keep)
            b.resize(d.keep);
        const std::string name = std::string(d.name) + ".bmp";
        Put(name, b);
        Image img;
        EXPECT_FALSE(img.LoadBitmap(&archive_, name.c_str(), 0));
        EXPECT_EQ(img.GetSurface(), nullptr);
        const auto lines = display_.TraceLines(name + " cannot be painted: ");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(d.why), std::string::npos) << lines[0];
    }
    // Run-length rows claiming more pixels than their bytes can hold, and
    // a palette index past the colour table (the reader's own refusal).
    {
        std::vector<uint8_t> b = rle;
        SetWord(b, 18, 2000);
        SetWord(b, 22, 2000);
        Put("rlehuge.bmp", b);
        Image img;
        EXPECT_FALSE(img.LoadBitmap(&archive_, "rlehuge.bmp", 0));
        EXPECT_EQ(display_.TraceLines("rlehuge.bmp cannot be painted: the run-length").size(), 1u);
    }
    {
        FixturePicture two{4, 1, {0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF}};
        std::vector<uint8_t> b = Fixture_BmpWrite(two, {8, false, false, false, false, 40});
        // Pixel 0 names index 200 of a table of two.
        b[U32(b, 10)] = 200;
        Put("index.bmp", b);
        Image img;
        EXPECT_FALSE(img.LoadBitmap(&archive_, "index.bmp", 0));
        EXPECT_EQ(display_.TraceLines("index.bmp cannot be painted: ").size(), 1u);
    }
    // Not a BMP at all, and a missing entry.
    Put("text.bmp", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'});
    Image img;
    EXPECT_FALSE(img.LoadBitmap(&archive_, "text.bmp", 0));
    EXPECT_FALSE(img.LoadBitmap(&archive_, "missing.bmp", 0));
    EXPECT_EQ(display_.TraceLines("missing or not a BMP file").size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Layouts, DibPainting, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "rgb555" : "rgb565";
                         });

}  // namespace
