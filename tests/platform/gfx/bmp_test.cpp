// BMP reading and conversion: each bit count into both layouts, the row
// order, the source rectangle, and files that must be refused.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "display_fixture.h"
#include "platform/gfx/bmp.h"
#include "platform/io/datastream.h"
#include "platform/io/memory.h"

namespace {

using Pixels = std::vector<uint16_t>;

// A BMP file to build: pixels top row first, as palette indexes, 16-bit
// words or 0xRRGGBB.
struct BmpFields {
    // The defaults describe one uncompressed 24-bit pixel behind a 40-byte header, so a test sets
    // just the fields it is about. Nothing here is checked against anything else, which lets a
    // test describe a file that contradicts itself.
    int32_t width = 1;
    int32_t height = 1;
    uint16_t bitCount = 24;
    uint32_t compression = 0;
    // Written as given, but Build emits extra header bytes only for 41 to 1024. A value outside
    // that range still gets the plain 40 bytes, so the header then claims a size it does not have.
    uint32_t headerSize = 40;
    // Goes into the header and nowhere else. The number of table entries written is
    // palette.size(), so the two can differ on purpose.
    uint32_t colorsUsed = 0;
    std::vector<uint32_t> palette;  // 0xRRGGBB, written as blue, green, red, 0
    bool masks = false;             // three mask words after the header
    std::vector<uint32_t> pixels;
    // When false, Build works out the real size. A separate flag is needed because 0 is itself a
    // value a test wants to write.
    bool fileSizeGiven = false;
    uint32_t fileSize = 0;
};

// Appends the low bytes of v, lowest first, as BMP fields are stored: Put(b, 0x1234, 2) adds 0x34
// and then 0x12. A count above 4 would shift a 32-bit value too far, which is undefined.
void Put(std::string& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        b.push_back(char((v >> (8 * i)) & 0xFF));
    }
}

// Makes everything after the file header first, because the file header in front holds the total
// size. The order is info header, extra header bytes, masks, colour table, rows.
std::string Build(const BmpFields& bmp) {
    std::string info;
    Put(info, bmp.headerSize, 4);
    Put(info, uint32_t(bmp.width), 4);
    // The cast keeps the bit pattern of a negative height, so -3 is stored as 0xFFFFFFFD, the form
    // that marks top-down rows.
    Put(info, uint32_t(bmp.height), 4);
    Put(info, 1, 2);
    Put(info, bmp.bitCount, 2);
    Put(info, bmp.compression, 4);
    Put(info, 0, 4);
    Put(info, 2835, 4);
    Put(info, 2835, 4);
    Put(info, bmp.colorsUsed, 4);
    Put(info, 0, 4);
    // The upper bound keeps the case with a header size of 0x7FFFFFFF from allocating 2 GB; such a
    // file merely claims the size.
    if (bmp.headerSize > 40 && bmp.headerSize <= 1024) {
        std::string rest(bmp.headerSize - 40, '\0');
        // 52 is the 40-byte header plus three 4-byte masks, so the masks start at offset 0 of the
        // extra bytes. They are the 5-5-5 masks for red, green and blue.
        if (bmp.headerSize >= 52) {  // the masks inside a longer header
            for (int i = 0; i < 3; ++i) {
                uint32_t m = i == 0 ? 0x7C00 : i == 1 ? 0x03E0 : 0x001F;
                for (int k = 0; k < 4; ++k) {
                    rest[size_t(i) * 4 + k] = char((m >> (8 * k)) & 0xFF);
                }
            }
        }
        info += rest;
    }
    if (bmp.masks) {
        Put(info, 0x7C00, 4);
        Put(info, 0x03E0, 4);
        Put(info, 0x001F, 4);
    }
    for (uint32_t c : bmp.palette) {
        Put(info, c & 0xFF, 1);
        Put(info, (c >> 8) & 0xFF, 1);
        Put(info, (c >> 16) & 0xFF, 1);
        Put(info, 0, 1);
    }
    // Rounds the row up to whole 32-bit words. Three 24-bit pixels are 72 bits: (72 + 31) / 32 = 3
    // words, or 12 bytes, of which 9 hold pixels and 3 are padding.
    const size_t stride = (size_t(bmp.bitCount) * bmp.width + 31) / 32 * 4;
    // The pixels list starts with the top row while the file starts with the bottom one, so the
    // rows are written from the last to the first. A height of 0 or less writes no rows at all.
    for (int32_t y = bmp.height - 1; y >= 0; --y) {
        std::string row;
        for (int32_t x = 0; x < bmp.width; ++x) {
            size_t i = size_t(y) * bmp.width + x;
            // Pixels that were not given are 0, so a test of a huge width or height needs no
            // matching list.
            uint32_t v = i < bmp.pixels.size() ? bmp.pixels[i] : 0;
            if (bmp.bitCount == 24) {
                Put(row, v & 0xFF, 1);
                Put(row, (v >> 8) & 0xFF, 1);
                Put(row, (v >> 16) & 0xFF, 1);
            } else {
                // One byte for 8 bits, two for 16, four for 32. For 1 and 4 bits the division
                // gives 0, and the row then consists of the zero padding added below.
                Put(row, v, bmp.bitCount / 8);
            }
        }
        row.resize(stride, '\0');
        info += row;
    }
    std::string file = "BM";
    // The file header takes 14 bytes: two letters, the size, a zero word and the pixel offset.
    // That is why 14 is added to the size of the rest.
    Put(file, bmp.fileSizeGiven ? bmp.fileSize : uint32_t(14 + info.size()), 4);
    Put(file, 0, 4);
    // This offset counts neither masks nor colour table. With a full table it says 54 while the
    // rows begin at 54 + 1024 = 1078, so the loader has to find the rows from the info header.
    Put(file, 14 + bmp.headerSize, 4);
    return file + info;
}

// 0xRRGGBB for palette entry i of a full 8-bit colour table.
std::vector<uint32_t> GreyPalette() {
    std::vector<uint32_t> palette(256);
    for (uint32_t i = 0; i < 256; ++i) {
        // The same level goes into red, green and blue: entry 10 is 0x0A0A0A. In 5-6-5 that
        // becomes 1, 2 and 1, packed as 0x0841.
        palette[i] = i << 16 | i << 8 | i;
    }
    return palette;
}

// Opens a windowed display for each test and keeps the surfaces a test makes, so that they are
// released even when an assertion ends the test early.
class BmpTest : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        OpenWindowed();
    }
    // Undoes SetUp in reverse: the surfaces go first, then the base fixture's own state.
    void TearDown() override {
        for (Surface* s : made_) {
            Surf_Release(s);
        }
        DisplayFixture::TearDown();
    }

    // Switches the display to 5-5-5 or 5-6-5. Setting the host's format is not enough, since
    // PixelFormat is filled in when the device is set up, hence the second DD_Init.
    void UseLayout(bool is555) {
        for (Surface* s : made_) {
            Surf_Release(s);
        }
        // Without this, TearDown would release the same surfaces a second time.
        made_.clear();
        Host_SetPixelFormat555(is555);
        uint32_t fullScreen = 0;
        // A failed ASSERT returns from this helper alone; the calling test would carry on.
        ASSERT_EQ(DD_Init(window_, 640, 480, 16, &fullScreen), 1);
    }

    // Loads a whole file held in memory. The bytes are a parameter, so they outlive the stream
    // that reads them. The surface belongs to made_ and the caller must not release it; null means
    // the file was refused. The name "test.bmp" is the one RefusalLines searches for.
    Surface* Load(std::string bytes, BmpSize* size = nullptr, int videoMemory = 0) {
        DataStream stream;
        stream.OpenMemory(bytes.data(), uint32_t(bytes.size()));
        Surface* s = Surf_LoadBmpStream(&stream, "test.bmp", videoMemory, size);
        if (s) {
            made_.push_back(s);
        }
        return s;
    }

    // The tests compare untouched pixels with 0, so they count on a new surface starting out
    // zeroed.
    Surface* Blank(int32_t width, int32_t height) {
        Surface* s = Surf_Create(width, height, SURF_SYSTEMMEMORY);
        made_.push_back(s);
        return s;
    }

    // Reads the trace from its beginning on each call, so the result is the total for the test so
    // far. Callers compare it with a running total, not with 1.
    int RefusalLines() const {
        std::ifstream in(tracePath_);
        std::string line;
        int n = 0;
        while (std::getline(in, line)) {
            n += line.find("debug BMP refused: test.bmp") != std::string::npos;
        }
        return n;
    }

    // Surfaces to release at the end of the test or at a change of layout. One that is put here
    // must not be released anywhere else.
    std::vector<Surface*> made_;
};

// ---------------------------------------------------------------------------
// Conversion

TEST_F(BmpTest, ConvertsEachBitCountInBothLayouts) {
    // Each case is a bitmap of a single pixel. What that pixel value means depends on the bit
    // count: 0xRRGGBB, a 16-bit word or a palette index.
    struct Case {
        const char* what;
        uint16_t bitCount;
        uint32_t colorsUsed;
        std::vector<uint32_t> palette;
        uint32_t pixel;
        uint16_t want565, want555;
    };
    // Entry 0 stays black from the grey table. Entry 255 is white, so a result of 0 for it can
    // come only from its index, not from its colour.
    std::vector<uint32_t> blackFirst = GreyPalette();
    blackFirst[1] = 0xFF0000;
    blackFirst[200] = 0x00FF00;
    blackFirst[255] = 0xFFFFFF;
    // A surface pixel of 0 is transparent, so visible 8-bit black becomes 0x0001. For 24-bit (7,
    // 7, 7), green keeps 7 >> 2 = 1 in six bits, giving 0x0020, but 7 >> 3 = 0 in five. 16-bit
    // files hold 5-5-5: for 5-6-5, red and green move up one bit and the new low green bit stays
    // 0, so 0xFFFF gives 0xFFDF, while a 5-5-5 display takes the word unchanged, top bit included.
    const Case cases[] = {
        {"24-bit (7, 3, 7) is transparent", 24, 0, {}, 0x070307, 0x0000, 0x0000},
        {"24-bit (7, 7, 7): green survives in 5-6-5 only", 24, 0, {}, 0x070707, 0x0020, 0x0000},
        {"24-bit white", 24, 0, {}, 0xFFFFFF, 0xFFFF, 0x7FFF},
        {"24-bit red", 24, 0, {}, 0xFF0000, 0xF800, 0x7C00},
        {"24-bit (0, 0, 8)", 24, 0, {}, 0x000008, 0x0001, 0x0001},
        {"16-bit 0xFFFF", 16, 0, {}, 0xFFFF, 0xFFDF, 0xFFFF},
        {"16-bit red", 16, 0, {}, 0x7C00, 0xF800, 0x7C00},
        {"16-bit green", 16, 0, {}, 0x03E0, 0x07C0, 0x03E0},
        {"16-bit black is transparent", 16, 0, {}, 0x0000, 0x0000, 0x0000},
        {"8-bit black stays visible", 8, 0, blackFirst, 0, 0x0001, 0x0001},
        {"8-bit index 255 is transparent, whatever its colour", 8, 0, blackFirst, 255, 0, 0},
        {"8-bit red", 8, 0, blackFirst, 1, 0xF800, 0x7C00},
        {"8-bit index 200 of a full table", 8, 0, blackFirst, 200, 0x07E0, 0x03E0},
        {"8-bit index past the colours used reads black",
         8,
         2,
         {0xFFFFFF, 0xFFFFFF},
         5,
         0x0001,
         0x0001},
        {"8-bit index 255 past the colours used", 8, 2, {0xFFFFFF, 0xFFFFFF}, 255, 0, 0},
        {"8-bit last colour used", 8, 2, {0xFFFFFF, 0x0000FF}, 1, 0x001F, 0x001F},
    };
    for (bool is555 : {false, true}) {
        UseLayout(is555);
        for (const Case& c : cases) {
            BmpFields bmp;
            bmp.bitCount = c.bitCount;
            bmp.colorsUsed = c.colorsUsed;
            bmp.palette = c.palette;
            bmp.pixels = {c.pixel};
            Surface* s = Load(Build(bmp));
            // Stops the test before the null surface would be read on the next line.
            ASSERT_NE(s, nullptr) << c.what;
            EXPECT_EQ(PixelsOf(s)[0], is555 ? c.want555 : c.want565)
                << c.what << (is555 ? " (5-5-5)" : " (5-6-5)");
        }
    }
}

// Rows are stored bottom-up and padded to 4 bytes; the surface is top row
// first.
TEST_F(BmpTest, RowOrderAndPadding) {
    struct Case {
        const char* what;
        uint16_t bitCount;
        std::vector<uint32_t> pixels;  // 3 x 2
        Pixels want;
    };
    // A width of 3 makes padding necessary at all three bit counts: 9 bytes become 12, 6 become 8
    // and 3 become 4. All six pixels of a case differ, so a swapped row or a skipped padding byte
    // shows. Grey 20 gives 2, 5 and 2, which is 0x10A2.
    const Case cases[] = {
        {"24-bit",
         24,
         {0xFF0000, 0x00FF00, 0x0000FF, 0x080808, 0x101010, 0xFFFFFF},
         {0xF800, 0x07E0, 0x001F, 0x0841, 0x1082, 0xFFFF}},
        {"16-bit", 16, {1, 2, 3, 0x7C00, 5, 6}, {1, 2, 3, 0xF800, 5, 6}},
        {"8-bit", 8, {10, 20, 30, 40, 50, 255}, {0x0841, 0x10A2, 0x18E3, 0x2945, 0x3186, 0}},
    };
    for (const Case& c : cases) {
        BmpFields bmp;
        bmp.width = 3;
        bmp.height = 2;
        bmp.bitCount = c.bitCount;
        bmp.pixels = c.pixels;
        if (c.bitCount == 8) {
            bmp.palette = GreyPalette();
        }
        // Starts at zero so that 3 x 2 must have been written by the loader.
        BmpSize size = {0, 0};
        Surface* s = Load(Build(bmp), &size);
        ASSERT_NE(s, nullptr) << c.what;
        EXPECT_EQ(size.width, 3);
        EXPECT_EQ(size.height, 2);
        EXPECT_EQ(PixelsOf(s), c.want) << c.what;
    }
}

TEST_F(BmpTest, SourceRectangleAndDestinationPoint) {
    // A 10 x 10 16-bit bitmap whose pixel is its column + 1 + 16 x row.
    BmpFields bmp;
    bmp.width = 10;
    bmp.height = 10;
    bmp.bitCount = 16;
    for (uint32_t y = 0; y < 10; ++y) {
        for (uint32_t x = 0; x < 10; ++x) {
            // The column stays within the low five bits (at most 10) and the row goes into the
            // green bits above: pixel (2, 1) is 3 + 32 = 35. The + 1 keeps all values off 0, so a
            // copied pixel can be told from an untouched one.
            bmp.pixels.push_back(x + 1 + 32 * y);
        }
    }
    std::string file = Build(bmp);
    // Dib_ToSurface takes the data from the info header on, so the file header is cut off.
    std::string dib = file.substr(BMP_FILE_HEADER_SIZE);
    // Green moves up one bit on the way to 5-6-5, which turns 32 per row into 64: pixel (2, 1)
    // goes from 35 to 67.
    auto expect = [](int32_t x, int32_t y) { return uint16_t(x + 1 + 64 * y); };  // 5-6-5

    struct Case {
        const char* what;
        int32_t x, y;
        bool hasRect;
        Rect rect;
        // 1 when something was drawn, 0 when nothing of the rectangle falls on both the bitmap and
        // the surface.
        int result;
        // Bitmap pixel (bx, by) lands on (bx + dx, by + dy) inside the
        // rectangle (l, t, r, b) of the bitmap.
        int32_t dx, dy;
        Rect shown;
    };
    // The corner of the rectangle as given lands on (x, y), even when it lies outside the bitmap,
    // so dx = x - left and dy = y - top. For {-3, 0, 10, 10} at (0, 0), column 0 lands on 0 - (-3)
    // = 3. For {2, 1, 5, 3} at (4, 4) the shifts are 2 and 3.
    const Case cases[] = {
        {"whole at (0, 0)", 0, 0, false, {}, 1, 0, 0, {0, 0, 10, 10}},
        {"a negative left moves the destination",
         0,
         0,
         true,
         {-3, 0, 10, 10},
         1,
         3,
         0,
         {0, 0, 10, 10}},
        {"a negative top too", 1, 1, true, {0, -2, 4, 3}, 1, 1, 3, {0, 0, 4, 3}},
        {"a part at a point", 4, 4, true, {2, 1, 5, 3}, 1, 2, 3, {2, 1, 5, 3}},
        {"right and bottom cut to the bitmap",
         0,
         0,
         true,
         {8, 8, 30, 30},
         1,
         -8,
         -8,
         {8, 8, 10, 10}},
        {"clipped by the surface", 10, 6, true, {0, 0, 10, 10}, 1, 10, 6, {0, 0, 6, 4}},
        {"a point beyond the surface", 16, 0, false, {}, 0, 0, 0, {0, 0, 0, 0}},
        {"a point below the surface", 0, 10, false, {}, 0, 0, 0, {0, 0, 0, 0}},
        {"a rectangle beyond the bitmap", 0, 0, true, {12, 0, 20, 5}, 0, 0, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // A fresh surface for each case, so pixels of an earlier one cannot pass for a result. At
        // 16 x 10 it leaves 6 columns and 4 rows for a bitmap placed at (10, 6).
        Surface* s = Blank(16, 10);
        int result = Dib_ToSurface(s, c.x, c.y, dib.data(), uint32_t(dib.size()),
                                   c.hasRect ? &c.rect : nullptr);
        EXPECT_EQ(result, c.result) << c.what;
        // Everything outside the shown part must still be 0, so drawing too much fails as well as
        // drawing too little.
        Pixels want(160, 0);
        for (int32_t by = c.shown.top; by < c.shown.bottom; ++by) {
            for (int32_t bx = c.shown.left; bx < c.shown.right; ++bx) {
                int32_t px = bx + c.dx, py = by + c.dy;
                // Keeps the index inside the 160 expected pixels whatever rectangle a case names.
                if (px >= 0 && px < 16 && py >= 0 && py < 10) {
                    want[size_t(py) * 16 + px] = expect(bx, by);
                }
            }
        }
        EXPECT_EQ(PixelsOf(s), want) << c.what;
    }
}

// ---------------------------------------------------------------------------
// Accepted and refused files

// What the file header says is not trusted; bit fields are skipped; a
// colour table before the pixels of a 16- or 24-bit file is skipped.
TEST_F(BmpTest, AcceptsVariantsOfTheFormat) {
    struct Case {
        const char* what;
        std::function<void(BmpFields&)> change;
        std::string tail;  // appended to the file
    };
    // The changes are made to one common 3 x 2 picture, and all of them must leave the loaded
    // pixels the same. For a file size of 0 the flag alone is enough, since fileSize is already 0.
    const Case cases[] = {
        {"plain", [](BmpFields&) {}, ""},
        {"file size 0", [](BmpFields& s) { s.fileSizeGiven = true; }, ""},
        {"file size far too large",
         [](BmpFields& s) {
             s.fileSizeGiven = true;
             s.fileSize = 0xFFFFFFF0;
         },
         ""},
        {"bytes after the rows", [](BmpFields&) {}, std::string(100, '\x55')},
        {"bit fields after a 40-byte header",
         [](BmpFields& s) {
             s.compression = 3;
             s.masks = true;
         },
         ""},
        {"bit fields inside a 124-byte header",
         [](BmpFields& s) {
             // The masks flag stays false here, because Build writes the masks into the longer
             // header and the rows must follow directly.
             s.compression = 3;
             s.headerSize = 124;
         },
         ""},
        {"a 108-byte header", [](BmpFields& s) { s.headerSize = 108; }, ""},
        {"a colour table before 16-bit pixels",
         [](BmpFields& s) {
             // Three entries put 12 bytes between header and rows. A loader that did not step over
             // them would read colours as pixels.
             s.colorsUsed = 3;
             s.palette = {1, 2, 3};
         },
         ""},
    };
    for (const Case& c : cases) {
        BmpFields bmp;
        bmp.width = 3;
        bmp.height = 2;
        bmp.bitCount = 16;
        bmp.pixels = {0x7C00, 0x03E0, 0x001F, 0x0001, 0x7FFF, 0x0000};
        c.change(bmp);
        Surface* s = Load(Build(bmp) + c.tail);
        ASSERT_NE(s, nullptr) << c.what;
        EXPECT_EQ(PixelsOf(s), (Pixels{0xF800, 0x07C0, 0x001F, 0x0001, 0xFFDF, 0x0000})) << c.what;
    }
    // A file that is accepted leaves no refusal line behind, however odd its header.
    EXPECT_EQ(RefusalLines(), 0);
}

// Every case goes through both entry points, Bmp_LoadStream and then the surface loader, and each
// of them must refuse it with one line of its own.
TEST_F(BmpTest, RefusesBadFilesWithADebugLine) {
    struct Case {
        const char* what;
        std::function<void(BmpFields&)> change;
        size_t keep;  // bytes of the file kept (0: all)
    };
    // The first case keeps 1089 of 1090 bytes: 14 + 40 + 1024 for headers and table, and three
    // rows of 4 bytes less one. A single missing byte is enough for a refusal.
    const Case cases[] = {
        {"cut inside the rows", [](BmpFields&) {}, 14 + 40 + 1024 + 4 * 3 - 1},
        {"cut inside the colour table", [](BmpFields&) {}, 14 + 40 + 100},
        {"cut inside the info header", [](BmpFields&) {}, 14 + 20},
        {"only a file header", [](BmpFields&) {}, 14},
        {"shorter than a file header", [](BmpFields&) {}, 10},
        {"a 12-byte header", [](BmpFields& s) { s.headerSize = 12; }, 0},
        {"32 bits a pixel", [](BmpFields& s) { s.bitCount = 32; }, 0},
        {"4 bits a pixel", [](BmpFields& s) { s.bitCount = 4; }, 0},
        {"1 bit a pixel", [](BmpFields& s) { s.bitCount = 1; }, 0},
        {"run-length 8", [](BmpFields& s) { s.compression = 1; }, 0},
        {"run-length 4", [](BmpFields& s) { s.compression = 2; }, 0},
        {"compression 4", [](BmpFields& s) { s.compression = 4; }, 0},
        {"width 0", [](BmpFields& s) { s.width = 0; }, 0},
        {"width 32768", [](BmpFields& s) { s.width = 32768; }, 0},
        {"height 0", [](BmpFields& s) { s.height = 0; }, 0},
        {"top-down rows (negative height)", [](BmpFields& s) { s.height = -3; }, 0},
        {"height 40000", [](BmpFields& s) { s.height = 40000; }, 0},
        {"colours used past the file", [](BmpFields& s) { s.colorsUsed = 0xFFFFFFFF; }, 0},
        {"a header size past the file", [](BmpFields& s) { s.headerSize = 0x7FFFFFFF; }, 0},
        {"bit fields without their masks",
         [](BmpFields& s) {
             s.bitCount = 16;
             s.compression = 3;
             // Without this the 1024 bytes of the table would stand where the masks belong and
             // could be read as them. Now just 24 bytes of rows follow the header, too few for 12
             // bytes of masks and the rows together.
             s.palette.clear();
         },
         0},
    };
    int refusals = 0;
    for (const Case& c : cases) {
        BmpFields bmp;
        bmp.width = 3;
        bmp.height = 3;
        bmp.bitCount = 8;
        bmp.palette = GreyPalette();
        bmp.pixels = std::vector<uint32_t>(9, 7);
        c.change(bmp);
        std::string file = Build(bmp);
        if (c.keep) {
            file.resize(c.keep);
        }
        DataStream stream;
        stream.OpenMemory(file.data(), uint32_t(file.size()));
        // Both outputs start with values a failure must overwrite, so the checks below show that
        // they are cleared and not just left alone. The pointer is compared but never followed.
        void* dib = reinterpret_cast<void*>(1);
        uint32_t size = 99;
        EXPECT_EQ(Bmp_LoadStream(&stream, "test.bmp", &dib, &size), 0) << c.what;
        EXPECT_EQ(dib, nullptr) << c.what;
        EXPECT_EQ(size, 0u) << c.what;
        // The total goes up by one for this call; the increment is part of the comparison.
        EXPECT_EQ(RefusalLines(), ++refusals) << c.what;

        int32_t before = Surf_GetCount();
        // Unlike the outputs of Bmp_LoadStream, the size given to the surface loader must stay as
        // it was on failure.
        BmpSize got = {-1, -1};
        EXPECT_EQ(Load(file, &got), nullptr) << c.what;
        EXPECT_EQ(got.width, -1) << c.what;
        // A surface created before the refusal and then forgotten would raise this count.
        EXPECT_EQ(Surf_GetCount(), before) << c.what;
        // Accounts for the line written by the second refusal, so that the next case's comparison
        // comes out right.
        ++refusals;
    }
}

TEST_F(BmpTest, BitmapsThatDoNotCheckAreNotConverted) {
    Surface* s = Blank(4, 4);
    // With all bytes 0xFF the header size reads as 0xFFFFFFFF, far more than the 64 bytes there
    // are.
    std::string junk(64, '\xFF');
    EXPECT_EQ(Dib_ToSurface(s, 0, 0, junk.data(), uint32_t(junk.size()), nullptr), 0);
    std::string dib = Build(BmpFields{}).substr(BMP_FILE_HEADER_SIZE);
    // The data is 40 + 4 bytes, and the byte left off is the padding after the single 24-bit
    // pixel. A row must be complete with its padding.
    EXPECT_EQ(Dib_ToSurface(s, 0, 0, dib.data(), uint32_t(dib.size()) - 1, nullptr), 0);
    EXPECT_EQ(Dib_ToSurface(nullptr, 0, 0, dib.data(), uint32_t(dib.size()), nullptr), 0);
    EXPECT_EQ(PixelsOf(s), Pixels(16, 0));
    DibInfo info;
    EXPECT_EQ(Dib_GetInfo(junk.data(), uint32_t(junk.size()), &info), 0);
}

// ---------------------------------------------------------------------------
// Loading by name and from files

TEST_F(BmpTest, LoadTakesOnlyBmpNamesItCanFind) {
    void* dib = nullptr;
    uint32_t size = 0;
    // No archive is mounted: nothing is found, and nothing is said.
    EXPECT_EQ(Bmp_Load("Bmp\\chip.bmp", &dib, &size), 0);
    EXPECT_EQ(Bmp_Load("Bmp\\chip.BMP", &dib, &size), 0);
    EXPECT_EQ(Bmp_Load("chip.bmpx", &dib, &size), 0);
    EXPECT_EQ(Bmp_Load(nullptr, &dib, &size), 0);
    EXPECT_EQ(dib, nullptr);
    BmpSize got = {-1, -1};
    EXPECT_EQ(Surf_LoadBmp("chip.bmp", 0, &got), nullptr);
    // The name has 264 characters. The temporary string lives until the call returns, so the
    // pointer stays valid during it.
    EXPECT_EQ(Surf_LoadBmp((std::string(260, 'a') + ".bmp").c_str(), 0, &got), nullptr);
    EXPECT_EQ(got.width, -1);
    EXPECT_EQ(RefusalLines(), 0);
}

TEST_F(BmpTest, LoadsFromADiskFileIntoEitherMemory) {
    BmpFields bmp;
    bmp.width = 2;
    bmp.height = 2;
    bmp.pixels = {0xFFFFFF, 0, 0xFF0000, 0x0000FF};
    // The process number keeps test runs at the same time from sharing one file.
    std::string path = ::testing::TempDir() + "bmp_test_" + std::to_string(getpid()) + ".bmp";
    {
        // The inner block closes the stream, so all bytes are on disk before the file is opened
        // for reading. Binary mode keeps bytes equal to a newline from being translated.
        std::ofstream out(path, std::ios::binary);
        std::string bytes = Build(bmp);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    for (int video : {0, 1}) {
        // Opened anew for each kind of memory, so that both loads start at the beginning of the
        // file.
        DataStream stream(path.c_str(), 0);
        ASSERT_TRUE(stream.IsOpen());
        BmpSize size = {0, 0};
        Surface* s = Surf_LoadBmpStream(&stream, "test.bmp", video, &size);
        ASSERT_NE(s, nullptr);
        // Load works from memory only, so this test calls the loader itself and has to hand the
        // surface over for release.
        made_.push_back(s);
        EXPECT_EQ(PixelsOf(s), (Pixels{0xFFFF, 0, 0xF800, 0x001F}));
        EXPECT_EQ(s->caps, video ? SURF_VIDEOMEMORY : SURF_SYSTEMMEMORY);
    }
    std::remove(path.c_str());
}

}  // namespace
