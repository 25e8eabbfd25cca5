// The adventure's own BMP reader against the host's reader (SDL's), the
// reference it is held to: every form it takes (1, 4 and 8 bits with full
// and short colour tables, RLE8 and RLE4 with moves, stored runs and rows
// left short, 16 bits in 5-5-5 and 5-6-5, 24 and 32 bits, the OS/2, 40-byte,
// V2, V3, V4 and V5 headers, top-down rows, odd widths), drawn whole and
// clipped at each edge, in both display layouts, gives the pixels the host's
// reader gives. Files it has any doubt about go to the host's reader, and
// thousands of damaged files come out the same either way.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "adv/dibimage.h"
#include "adv/image.h"
#include "engine/surfslot.h"
#include "platform/gfx/ddraw.h"
#include "platform/io/datastream.h"
#include "platform/io/pacarchive.h"
#include "tests/adv/picture_files.h"
#include "tests/platform/io/io_test_util.h"
#include "tests/support/headless_display.h"
#include "tools/fixtures/gfxwriters.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Put(Bytes& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}
void Set32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}
uint32_t Get32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

// A small deterministic generator (xorshift).
struct Rng {
    uint32_t s;
    uint32_t Next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    uint32_t Below(uint32_t n) { return Next() % n; }
};

// A picture of width x height in colours of a set of count.
FixturePicture Picture(int32_t width, int32_t height, uint32_t count, uint32_t seed) {
    Rng rng{seed * 2654435761u + 1};
    std::vector<uint32_t> colours;
    for (uint32_t i = 0; i < count; ++i)
        colours.push_back(rng.Next() & 0xFFFFFF);
    FixturePicture p{width, height, {}};
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            // Runs of a few pixels, so that the run-length rows have runs.
            p.rgb.push_back(
                colours[(uint32_t(x / 3) * 7 + uint32_t(y) * 3 + rng.Below(2)) % count]);
    return p;
}

// What a file paints: the decode, and each draw of it into a target filled
// with a pattern, whole at (0, 0) into a target of its size and clipped at
// each edge into a target a little larger.
struct Painted {
    bool ok = false;
    bool native = false;
    int32_t width = 0, height = 0;
    std::vector<int32_t> rows;
    std::vector<std::vector<uint16_t>> targets;
};

std::vector<uint16_t> Contents(Surface* s) {
    SurfaceDesc d;
    std::vector<uint16_t> out;
    if (!Surf_Lock(s, &d))
        return out;
    for (int32_t y = 0; y < d.height; ++y)
        for (int32_t x = 0; x < d.width; ++x)
            out.push_back(d.pixels[size_t(y) * (d.pitch / 2) + x]);
    Surf_Unlock(s);
    return out;
}

Surface* Target(int32_t w, int32_t h) {
    Surface* s = Surf_Create(w, h, SURF_SYSTEMMEMORY);
    SurfaceDesc d;
    if (s && Surf_Lock(s, &d)) {
        for (int32_t i = 0; i < w * h; ++i)
            d.pixels[i] = uint16_t(0x5A5A + i * 7);
        Surf_Unlock(s);
    }
    return s;
}

Painted Paint(const Bytes& file, bool hostOnly) {
    Painted out;
    Bytes copy = file;
    DataStream stream;
    if (copy.empty() || !stream.OpenMemory(copy.data(), uint32_t(copy.size())))
        return out;
    DibImage dib;
    if (!dib.Load(&stream))
        return out;
    dib.SetHostReaderOnly(hostOnly);
    out.ok = dib.Decode();
    out.native = dib.ReadNatively();
    out.width = dib.Width();
    out.height = dib.Height();
    if (!out.ok)
        return out;
    const int32_t w = dib.Width(), h = dib.Height();
    struct Draw {
        int32_t tw, th, x, y;
    };
    const Draw draws[] = {
        {w, h, 0, 0},                                      // whole
        {w + 3, h + 3, 1, 1},                              // inside
        {w + 3, h + 3, -2, 1},                             // cut on the left
        {w + 3, h + 3, 1, -2},                             // on the top
        {w + 3, h + 3, 5, 1},                              // on the right
        {w + 3, h + 3, 1, 5},                              // at the bottom
        {w + 3, h + 3, -1, -1}, {w + 3, h + 3, w + 3, 0},  // beside the target
    };
    for (const Draw& d : draws) {
        Surface* target = Target(d.tw, d.th);
        out.rows.push_back(dib.Draw(target, d.x, d.y));
        out.targets.push_back(Contents(target));
        Surf_Release(target);
    }
    return out;
}

class DibReader : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { ASSERT_EQ(display_.Open(GetParam()), 1); }
    void TearDown() override { display_.Close(); }

    // The own reader takes the file (native: it must) and paints what the
    // host's reader paints.
    void ExpectSame(const Bytes& file, const std::string& what, bool native = true) {
        SCOPED_TRACE(what);
        const Painted own = Paint(file, false);
        const Painted host = Paint(file, true);
        EXPECT_EQ(own.native, native);
        ASSERT_EQ(own.ok, host.ok);
        EXPECT_EQ(own.width, host.width);
        EXPECT_EQ(own.height, host.height);
        EXPECT_EQ(own.rows, host.rows);
        ASSERT_EQ(own.targets.size(), host.targets.size());
        for (size_t i = 0; i < own.targets.size(); ++i)
            EXPECT_EQ(own.targets[i], host.targets[i]) << "draw " << i;
    }

    HeadlessDisplay display_;
};

struct Form {
    const char* name;
    FixtureBmpOptions options;
    uint32_t colours;  // of the picture
};

const Form kForms[] = {
    {"1bit", {1, false, false, false, false, 40}, 2},
    {"1bit_one_colour", {1, false, false, false, false, 40}, 1},
    {"4bit", {4, false, false, false, false, 40}, 11},
    {"4bit_topdown", {4, false, false, false, true, 40}, 16},
    {"8bit", {8, false, false, false, false, 40}, 200},
    {"8bit_v4", {8, false, false, false, false, 108}, 40},
    {"8bit_topdown_v5", {8, false, false, false, true, 124}, 256},
    {"rle8", {8, false, false, true, false, 40}, 30},
    {"rle8_v5", {8, false, false, true, false, 124}, 256},
    {"rle4", {4, false, false, true, false, 40}, 9},
    {"555", {16, false, false, false, false, 40}, 300},
    {"555_fields", {16, false, true, false, false, 40}, 300},
    {"555_v4", {16, false, true, false, false, 108}, 300},
    {"565", {16, true, true, false, false, 40}, 300},
    {"565_v5_topdown", {16, true, true, false, true, 124}, 300},
    {"24bit", {24, false, false, false, false, 40}, 300},
    {"24bit_topdown_v4", {24, false, false, false, true, 108}, 300},
    {"32bit", {32, false, false, false, false, 40}, 300},
    {"32bit_fields", {32, false, true, false, false, 40}, 300},
    {"32bit_v5_topdown", {32, false, true, false, true, 124}, 300},
};

TEST_P(DibReader, EveryFormAndWidthPaintsAsTheHostReaderPaints) {
    for (const Form& f : kForms) {
        for (int32_t width : {1, 2, 3, 5, 7, 8, 13, 31, 33}) {
            const int32_t height = 1 + width % 5;
            const FixturePicture p = Picture(width, height, f.colours, uint32_t(width));
            std::string error;
            const Bytes file = Fixture_BmpWrite(p, f.options, &error);
            ASSERT_FALSE(file.empty()) << f.name << ": " << error;
            ExpectSame(file, std::string(f.name) + " width " + std::to_string(width));
        }
    }
}

// A file of the bits at offset 14 and up: an info header of headerSize bytes
// (the rest of a longer header zero) with the given fields, masks after it
// when asked, the colour table (four bytes an entry, three for the OS/2
// header) and the pixel bytes.
struct Handmade {
    uint32_t headerSize = 40;
    int32_t width = 4, height = 2;
    uint32_t bits = 8, compression = 0, colorsUsed = 0;
    std::vector<uint32_t> masks;  // written at offset 54, in the header or after it
    std::vector<uint32_t> palette;
    Bytes pixels;
};

Bytes Make(const Handmade& m) {
    Bytes b = {'B', 'M'};
    Put(b, 0, 4);
    Put(b, 0, 4);
    Put(b, 0, 4);  // the pixel offset, set below
    Put(b, m.headerSize, 4);
    if (m.headerSize == 12) {
        Put(b, uint32_t(m.width), 2);
        Put(b, uint32_t(m.height), 2);
        Put(b, 1, 2);
        Put(b, m.bits, 2);
    } else {
        Put(b, uint32_t(m.width), 4);
        Put(b, uint32_t(m.height), 4);
        Put(b, 1, 2);
        Put(b, m.bits, 2);
        Put(b, m.compression, 4);
        Put(b, uint32_t(m.pixels.size()), 4);
        Put(b, 2835, 4);
        Put(b, 2835, 4);
        Put(b, m.colorsUsed, 4);
        Put(b, 0, 4);
        b.resize(14 + m.headerSize);
    }
    for (size_t i = 0; i < m.masks.size(); ++i) {
        if (54 + 4 * i + 4 > b.size())
            b.resize(54 + 4 * i + 4);
        Set32(b, 54 + 4 * i, m.masks[i]);
    }
    for (uint32_t c : m.palette)
        Put(b, c, m.headerSize == 12 ? 3 : 4);
    Set32(b, 10, uint32_t(b.size()));
    b.insert(b.end(), m.pixels.begin(), m.pixels.end());
    Set32(b, 2, uint32_t(b.size()));
    return b;
}

std::vector<uint32_t> Palette(uint32_t count) {
    std::vector<uint32_t> p;
    for (uint32_t i = 0; i < count; ++i)
        p.push_back((i * 0x3B) << 16 | (255 - i * 17 % 256) << 8 | (i * 91 % 256));
    return p;
}

TEST_P(DibReader, HeadersMasksAndColourTablesOfEveryKind) {
    const Bytes rows8 = {0, 1, 2, 3, 3, 2, 1, 0};
    // Two rows of three pixels, each padded to 12 bytes.
    const Bytes rgb24 = {1,    2,    3,    250, 251, 252, 7, 8, 9, 0xAA, 0xAA, 0xAA,
                         0x80, 0x7F, 0x10, 0,   0,   0,   9, 9, 9, 0,    0,    0};
    Bytes argb32;
    for (uint32_t v : {0xFF123456u, 0x00ABCDEFu, 0x7F000000u, 0x01FFFFFFu, 0x80808080u, 0u})
        Put(argb32, v, 4);
    struct Case {
        const char* name;
        Handmade file;
    } cases[] = {
        {"os2_8bit", {12, 4, 2, 8, 0, 0, {}, Palette(256), rows8}},
        {"os2_24bit", {12, 3, 2, 24, 0, 0, {}, {}, rgb24}},
        {"v2_header", {52, 4, 2, 8, 0, 4, {}, Palette(4), rows8}},
        {"v3_header", {56, 4, 2, 8, 0, 4, {}, Palette(4), rows8}},
        {"short_table", {40, 4, 2, 8, 0, 5, {}, Palette(5), rows8}},
        {"table_of_zero_means_full", {40, 4, 2, 8, 0, 0, {}, Palette(256), rows8}},
        {"24bit_with_a_table_count", {40, 3, 2, 24, 0, 7, {}, {}, rgb24}},
        {"32bit_alpha_bytes", {40, 3, 2, 32, 0, 0, {}, {}, argb32}},
        {"32bit_v3_alpha_mask",
         {56, 3, 2, 32, 3, 0, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, {}, argb32}},
        {"32bit_v2_fields", {52, 3, 2, 32, 3, 0, {0xFF0000, 0xFF00, 0xFF}, {}, argb32}},
        {"16bit_v4_plain_ignores_header_masks",
         {108,
          3,
          2,
          16,
          0,
          0,
          {0xF800, 0x07E0, 0x1F},
          {},
          {1, 0xFC, 2, 0x83, 0xFF, 0xFF, 0, 0, 0x20, 0, 0xE0, 0x07, 0x1F, 0, 0, 0}}},
    };
    for (const Case& c : cases)
        ExpectSame(Make(c.file), c.name);
    // The pixel rows found where the file header says, wherever that is:
    // here over the colour table itself.
    Bytes early = Make({40, 4, 2, 8, 0, 0, {}, Palette(256), rows8});
    Set32(early, 10, 54);
    ExpectSame(early, "pixels over the colour table");
}

TEST_P(DibReader, FormsTheOwnReaderLeavesToTheHostReader) {
    const Bytes rows8 = {0, 1, 2, 3, 3, 2, 1, 0};
    Bytes argb32(24, 0x5C);
    struct Case {
        const char* name;
        Handmade file;
    } cases[] = {
        {"2bit", {40, 4, 2, 2, 0, 0, {}, Palette(4), {0x1B, 0, 0, 0, 0xE4, 0, 0, 0}}},
        {"os2_v2_header", {64, 4, 2, 8, 0, 4, {}, Palette(4), rows8}},
        {"index_past_the_table", {40, 4, 2, 8, 0, 3, {}, Palette(3), rows8}},
        {"more_colours_than_the_depth", {40, 4, 2, 8, 0, 300, {}, Palette(4), rows8}},
        {"table_past_the_end", {40, 4, 2, 8, 0, 0, {}, Palette(4), rows8}},
        {"32bit_swapped_masks", {40, 3, 2, 32, 3, 0, {0xFF, 0xFF00, 0xFF0000}, {}, argb32}},
        {"16bit_4444", {40, 3, 2, 16, 3, 0, {0xF00, 0xF0, 0xF}, {}, Bytes(12, 0x9D)}},
        {"16bit_1555_alpha", {56, 3, 2, 16, 3, 0, {0x7C00, 0x3E0, 0x1F, 0x8000}, {}, Bytes(12, 7)}},
        {"rle8_at_4_bits", {40, 4, 2, 4, 1, 4, {}, Palette(4), {2, 1, 0, 1}}},
        {"24bit_fields", {40, 2, 2, 24, 3, 0, {0xFF0000, 0xFF00, 0xFF}, {}, Bytes(16, 3)}},
    };
    for (const Case& c : cases)
        ExpectSame(Make(c.file), c.name, false);
}

// An RLE8 (or RLE4) file of a 6 x 4 picture of 8 colours with the rows given.
Bytes Runs(const Bytes& rows, bool rle8 = true) {
    return Make({40, 6, 4, rle8 ? 8u : 4u, rle8 ? 1u : 2u, 8, {}, Palette(8), rows});
}

TEST_P(DibReader, RunLengthRowsWithMovesStoredRunsAndGaps) {
    struct Case {
        const char* name;
        Bytes rows;
        bool rle8;
    } cases[] = {
        {"runs", {6, 1, 0, 0, 3, 2, 3, 3, 0, 0, 2, 4, 4, 5, 0, 0, 1, 6, 5, 7, 0, 1}, true},
        {"stored_odd_padded", {0, 3, 1, 2, 3, 0, 3, 4, 0, 0, 0, 4, 7, 6, 5, 4, 0, 1}, true},
        {"move", {1, 1, 0, 2, 2, 1, 2, 3, 0, 2, 0, 2, 1, 5, 0, 1}, true},
        {"rows_left_short", {2, 1, 0, 0, 0, 0, 1, 2, 0, 1}, true},
        {"end_at_once", {0, 1}, true},
        {"bytes_after_the_end", {6, 3, 0, 1, 9, 9, 9}, true},
        {"rle4_pairs", {6, 0x12, 0, 0, 5, 0x34, 0, 0, 1, 0x70, 0, 1}, false},
        {"rle4_stored", {0, 5, 0x12, 0x34, 0x50, 0, 0, 0, 0, 3, 0x67, 0x10, 0, 1}, false},
        {"rle4_move", {0, 2, 3, 1, 2, 0x56, 0, 1}, false},
    };
    for (const Case& c : cases)
        ExpectSame(Runs(c.rows, c.rle8), c.name);
    // What leaves the picture, names a colour past the table or runs out
    // goes to the host's reader.
    const Case doubts[] = {
        {"run_past_the_row", {7, 1, 0, 1}, true},
        {"rows_without_ends", {6, 1, 6, 2, 6, 3, 6, 4, 0, 1}, true},
        {"run_past_the_top", {0, 2, 0, 4, 1, 1, 0, 1}, true},
        {"index_past_the_table", {2, 9, 0, 1}, true},
        {"stored_past_the_table", {0, 3, 1, 8, 1, 0, 0, 1}, true},
        {"no_end", {2, 1, 0, 0}, true},
        {"pad_missing", {0, 3, 1, 2, 3}, true},
        {"move_cut", {0, 2, 1}, true},
        {"rle4_index_past_the_table", {2, 0x19, 0, 1}, false},
    };
    for (const Case& c : doubts)
        ExpectSame(Runs(c.rows, c.rle8), c.name, false);
    // Run-length rows in a top-down file.
    Bytes topDown = Runs({6, 1, 0, 1});
    Set32(topDown, 22, uint32_t(-4));
    ExpectSame(topDown, "rle_topdown", false);
}

TEST_P(DibReader, EverySixteenBitWordWidensAsTheHostReaderWidensIt) {
    // A 256 x 256 picture of every word, in each 16-bit form.
    Bytes words;
    for (uint32_t v = 0; v < 65536; ++v)
        Put(words, v, 2);
    const Handmade forms[] = {
        {40, 256, 256, 16, 0, 0, {}, {}, words},
        {40, 256, 256, 16, 3, 0, {0x7C00, 0x3E0, 0x1F}, {}, words},
        {40, 256, 256, 16, 3, 0, {0xF800, 0x7E0, 0x1F}, {}, words},
        {124, 256, -256, 16, 3, 0, {0xF800, 0x7E0, 0x1F, 0}, {}, words},
    };
    for (const Handmade& f : forms) {
        SCOPED_TRACE(f.masks.empty() ? 0 : f.masks[0]);
        const Painted own = Paint(Make(f), false);
        const Painted host = Paint(Make(f), true);
        ASSERT_TRUE(own.ok && own.native);
        ASSERT_TRUE(host.ok);
        EXPECT_EQ(own.targets[0], host.targets[0]);
    }
}

TEST_P(DibReader, DamagedFilesPaintOrAreRefusedAsByTheHostReader) {
    // Files of each form with bytes changed in the header, the colour table
    // or the pixels, or cut short. Where the own reader takes one it paints
    // what the host's reader paints; the rest goes to the host's reader
    // itself. Enough of them are taken that both kinds are tried.
    std::vector<Bytes> bases;
    for (const Form& f : kForms)
        bases.push_back(Fixture_BmpWrite(Picture(7, 3, f.colours, 5), f.options));
    bases.push_back(Runs({0, 3, 1, 2, 3, 0, 2, 4, 0, 2, 1, 1, 1, 5, 0, 0, 4, 6, 0, 1}));
    bases.push_back(Runs({0, 5, 0x12, 0x34, 0x50, 0, 0, 2, 1, 0, 2, 0x67, 0, 1}, false));
    Rng rng{12345};
    int taken = 0, refused = 0, total = 0;
    for (int round = 0; round < 150; ++round) {
        for (const Bytes& base : bases) {
            Bytes b = base;
            const uint32_t offset = Get32(b, 10);
            const int changes = 1 + int(rng.Below(3));
            for (int k = 0; k < changes; ++k) {
                // Mostly the header and the table, where the form is decided.
                const size_t at =
                    rng.Below(2)
                        ? rng.Below(uint32_t(std::min<size_t>(b.size(), size_t(offset) + 2)))
                        : rng.Below(uint32_t(b.size()));
                switch (rng.Below(4)) {
                    case 0:
                        b[at] = uint8_t(rng.Next());
                        break;
                    case 1:
                        b[at] ^= uint8_t(1u << rng.Below(8));
                        break;
                    case 2:
                        b[at] = uint8_t(rng.Below(3) == 0 ? 0 : rng.Below(2) ? 1 : 0xFF);
                        break;
                    default:
                        b.resize(std::max<size_t>(2, b.size() - 1 - rng.Below(8)));
                        break;
                }
            }
            const Painted own = Paint(b, false);
            ++total;
            if (!own.ok) {
                ++refused;
                continue;
            }
            if (!own.native)
                continue;
            ++taken;
            const Painted host = Paint(b, true);
            ASSERT_TRUE(host.ok) << "round " << round;
            ASSERT_EQ(own.width, host.width);
            ASSERT_EQ(own.height, host.height);
            ASSERT_EQ(own.rows, host.rows);
            ASSERT_EQ(own.targets, host.targets) << "round " << round;
        }
    }
    EXPECT_GT(taken, total / 4);
    EXPECT_GT(refused, total / 20);
}

// Pictures of the climax's sizes, which are written out past the cache:
// drawn whole and cut at odd columns, and loaded as the adventure's
// pictures into surfaces that are not cleared first, where memory a picture
// left behind must not show through rows left short.
class LargePictures : public PictureFilesTest {
protected:
    static std::vector<uint16_t> Pixels(Image& img) {
        std::vector<uint16_t> out;
        img.Lock();
        for (int32_t y = 0; y < img.Height(); ++y)
            out.insert(out.end(), img.pixels + size_t(y) * img.pitch,
                       img.pixels + size_t(y) * img.pitch + img.Width());
        img.Unlock();
        return out;
    }
};

TEST_P(LargePictures, PaintAsTheHostReaderPaintsAndCoverTheirSurfaces) {
    // Run-length rows of 800 x 600 with runs, stored runs, moves and rows
    // left short (every 7th row ends after 100 pixels).
    Bytes rows;
    for (int32_t y = 0; y < 600; ++y) {
        if (y % 7 == 3) {
            rows.insert(rows.end(), {100, uint8_t(y % 8), 0, 0});
            continue;
        }
        const bool moved = y % 11 == 5;
        if (moved)
            rows.insert(rows.end(), {0, 2, 30, 0});  // 30 pixels passed over
        rows.insert(rows.end(), {0, 3, 1, 2, 3, 0});
        for (int32_t x = moved ? 33 : 3; x < 800;) {
            const int32_t n = std::min(800 - x, 255 - (x + y) % 90);
            rows.insert(rows.end(), {uint8_t(n), uint8_t((x + y) % 8)});
            x += n;
        }
        rows.insert(rows.end(), {0, 0});
    }
    rows.insert(rows.end(), {0, 1});
    Handmade rle = {40, 800, 600, 8, 1, 8, {}, Palette(8), rows};
    const Bytes runs = Make(rle);
    const Bytes plain8 =
        Fixture_BmpWrite(Picture(641, 480, 256, 3), {8, false, false, false, false, 40});
    const Bytes truecolour =
        Fixture_BmpWrite(Picture(640, 481, 300, 4), {24, false, false, false, true, 40});
    for (const Bytes* file : {&runs, &plain8, &truecolour}) {
        SCOPED_TRACE(file == &runs ? "rle8" : file == &plain8 ? "8bit" : "24bit");
        const Painted own = Paint(*file, false);
        const Painted host = Paint(*file, true);
        ASSERT_TRUE(own.ok && own.native);
        ASSERT_TRUE(host.ok);
        EXPECT_EQ(own.rows, host.rows);
        EXPECT_EQ(own.targets, host.targets);
    }
    // A picture of white first, so that its memory is there to be taken by
    // the next one.
    FixturePicture white{800, 600, std::vector<uint32_t>(800 * 600, 0xFFFFFF)};
    Put("white.bmp", Fixture_BmpWrite(white, {24, false, false, false, false, 40}));
    Put("runs.bmp", runs);
    {
        Image first;
        ASSERT_TRUE(first.LoadBitmap(&archive_, "white.bmp", 0));
    }
    Image img;
    ASSERT_TRUE(img.LoadBitmap(&archive_, "runs.bmp", 0));
    EXPECT_EQ(Pixels(img), Paint(runs, true).targets[0]);
}

INSTANTIATE_TEST_SUITE_P(Layouts, LargePictures, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "rgb555" : "rgb565";
                         });

INSTANTIATE_TEST_SUITE_P(Layouts, DibReader, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "rgb555" : "rgb565";
                         });

}  // namespace
