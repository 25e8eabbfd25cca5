// ANI animation sets, the picture cache and image parts: known answers,
// reference counts, names, damaged files and draws that name nothing.
#include "adv/ani.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "adv/image.h"
#include "adv/imagecache.h"
#include "engine/surfslot.h"
#include "platform/io/datastream.h"
#include "platform/io/pacarchive.h"
#include "tests/platform/io/io_test_util.h"
#include "tests/support/headless_display.h"
#include "tools/fixtures/gfxwriters.h"

namespace {

// The sheet: 16 x 8, four 4 x 8 columns of one colour each (red, green,
// blue, white), with a black (key) pixel at the top-left of each.
FixturePicture Sheet() {
    FixturePicture p{16, 8, {}};
    const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 16; ++x)
            p.rgb.push_back((x % 4 == 0 && y == 0) ? 0 : colours[x / 4]);
    return p;
}
constexpr uint16_t kRed = 0xF800, kGreen = 0x07E0, kBlue = 0x001F, kWhite = 0xFFFF;

// Eight cells: the four columns with origin at their centre, then four
// 1 x 1 cells.
FixtureAni Set(const std::string& sheet = "Sheet.bmp") {
    FixtureAni a;
    a.sheet = sheet;
    for (int i = 0; i < 4; ++i)
        a.cells.push_back({i * 4, 0, 4, 8, 2, 4});
    for (int i = 0; i < 4; ++i)
        a.cells.push_back({i * 4 + 1, 1, 1, 1, 0, 0});
    a.anims = {{{3, 2}, {5, 0}, {7, 1}}, {}, {{0, 1}, {9, 2}, {1, 1}}};
    return a;
}

std::vector<uint8_t> Bytes(const FixtureAni& a) {
    return Fixture_AniWrite(a);
}

// Reads the set Set() from memory; whether it was taken.
bool LoadSet(AniFile* ani) {
    std::vector<uint8_t> b = Bytes(Set());
    DataStream s;
    return s.OpenMemory(b.data(), uint32_t(b.size())) == 1 &&
           ani->LoadStream(&s, "Set.ani", nullptr);
}

void SetWord(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}

class Pictures : public io_test::TempDirTest {
protected:
    void SetUp() override {
        io_test::TempDirTest::SetUp();
        ASSERT_EQ(display_.Open(false), 1);
        a_.Init();
        b_.Init();
        PutBmp(a_, "Sheet.bmp", Sheet());
    }
    void TearDown() override {
        a_.Clear();
        b_.Clear();
        display_.Close();
        EXPECT_EQ(SurfSlot_Count(), 0) << "a picture was not released";
        io_test::TempDirTest::TearDown();
    }

    // Files go into a folder of their archive, so that two archives may
    // hold the same name.
    void Put(PacArchive& archive, const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string folder = &archive == &a_ ? "a" : "b";
        std::filesystem::create_directories(At(folder));
        io_test::WriteAll(At(folder + "/" + name), std::string(bytes.begin(), bytes.end()));
        ASSERT_EQ(archive.AddFile((folder + "\\" + name).c_str()), 1);
    }
    void PutBmp(PacArchive& archive, const std::string& name, const FixturePicture& p) {
        Put(archive, name, Fixture_BmpWrite(p, {}));
    }

    static std::vector<uint16_t> Pixels(Image& img) {
        std::vector<uint16_t> out;
        for (int32_t y = 0; y < img.Height(); ++y)
            for (int32_t x = 0; x < img.Width(); ++x)
                out.push_back(img.GetPixel(x, y));
        return out;
    }

    HeadlessDisplay display_;
    PacArchive a_, b_;
};

// ---------------------------------------------------------------------------
// The hash and the tick tables

TEST(ResHashName, KnownAnswers) {
    // (776 XOR 784 XOR 792) AND 1023: an upper-case letter hashes as its
    // lower-case form.
    EXPECT_EQ(Res_HashName("abc"), 768);
    EXPECT_EQ(Res_HashName("ABC"), 768);
}

TEST(AniFileTables, FramesExpandToOneCellPerTick) {
    AniFile ani;
    ASSERT_TRUE(LoadSet(&ani));
    EXPECT_EQ(ani.cellCount, 8);
    EXPECT_EQ(ani.animCount, 3);
    // {3, 2}, {5, 0}, {7, 1}: length 3, ticks 3, 3, 7; a frame of 0 ticks
    // takes none.
    EXPECT_EQ(ani.lengths[0], 3);
    EXPECT_EQ(ani.frameCounts[0], 3);
    EXPECT_EQ(ani.tickCells[0], (std::vector<int32_t>{3, 3, 7}));
    EXPECT_EQ(ani.frameStarts[0], (std::vector<int32_t>{0, 2, 2}));
    // No frames: no tables, length 0.
    EXPECT_EQ(ani.lengths[1], 0);
    EXPECT_EQ(ani.frameCounts[1], 0);
    EXPECT_TRUE(ani.tickCells[1].empty());
    // Cell 9 is not a cell of the set: those ticks show nothing.
    EXPECT_EQ(ani.tickCells[2], (std::vector<int32_t>{0, -1, -1, 1}));
    struct {
        int32_t anim, tick, cell;
    } cases[] = {{0, 0, 3},  {0, 2, 7}, {0, 3, -1}, {0, -1, -1}, {1, 0, -1},
                 {2, 1, -1}, {2, 3, 1}, {3, 0, -1}, {-1, 0, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(ani.CellAt(c.anim, c.tick), c.cell) << c.anim << "/" << c.tick;
    EXPECT_EQ(ani.Cell(8), nullptr);
    EXPECT_EQ(ani.Cell(-1), nullptr);
    PartRect r;
    ani.Cell(5)->GetRect(&r);
    EXPECT_EQ(r.x, 5);
    EXPECT_EQ(r.y, 1);
    EXPECT_EQ(r.w, 1);
    EXPECT_EQ(r.originX, 0);
    EXPECT_EQ(ani.name, "Set.ani");
}

// Looping animations step through their ticks and start again at their
// length; an empty animation or one the set does not have stays at 0.
TEST(AniFileTables, TicksLoopAtTheLengthOfTheirAnimation) {
    AniFile ani;
    ASSERT_TRUE(LoadSet(&ani));
    struct {
        int32_t anim, tick, length, next;
    } cases[] = {{0, 0, 3, 1}, {0, 1, 3, 2}, {0, 2, 3, 0}, {1, 0, 0, 0},
                 {2, 3, 4, 0}, {3, 0, 0, 0}, {-1, 5, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(ani.Length(c.anim), c.length) << c.anim;
        EXPECT_EQ(ani.NextTick(c.anim, c.tick), c.next) << c.anim << "/" << c.tick;
    }
}

TEST(AniFileTables, CountsTheFileCannotHoldAreRefused) {
    const std::vector<uint8_t> good = Bytes(Set());
    const size_t anims = ANI_HEADER_SIZE + 8 * ANI_CELL_SIZE;
    struct Damage {
        const char* name;
        size_t at;
        uint32_t value;
        size_t keep;  // 0: all
    } kDamage[] = {
        {"magic", 3, 0x20, 0},
        {"magic2", 0, 0x00494E41 ^ 0x100, 0},
        {"short header", 0, 0x00494E41, 47},
        {"cells", 40, 0xFFFFFFFF, 0},
        {"cells past end", 40, 100, 0},
        {"animations", 44, 0x40000000, 0},
        {"animations past end", 44, 4, 0},
        {"frames", anims, 0x20000000, 0},
        {"frames past end", anims, 8, 0},
        {"cut in a frame", 0, 0x00494E41, good.size() - 3},
        {"ticks", anims + 8, 3000000, 0},
    };
    for (const Damage& d : kDamage) {
        std::vector<uint8_t> b = good;
        if (d.at == 3)
            b[3] = uint8_t(d.value);
        else
            SetWord(b, d.at, d.value);
        if (d.keep)
            b.resize(d.keep);
        if (std::string(d.name) == "ticks")
            SetWord(b, anims + 16, 3000000);  // 6,000,000 ticks in all
        DataStream s;
        ASSERT_EQ(s.OpenMemory(b.data(), uint32_t(b.size())), 1);
        AniFile ani;
        EXPECT_FALSE(ani.LoadStream(&s, d.name, nullptr)) << d.name;
        EXPECT_EQ(ani.animCount, 0) << d.name;
        EXPECT_TRUE(ani.cells.empty()) << d.name;
    }
}

// ---------------------------------------------------------------------------
// The picture cache

TEST_F(Pictures, CacheSharesByArchiveAndNameWithoutRegardToCase) {
    PutBmp(b_, "Sheet.bmp", FixturePicture{2, 2, {0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF}});
    ImageCache cache;
    Image* one = cache.Get(&a_, "Sheet.bmp", 1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->keyed, 1);
    // The flags are not part of the key: the first load's stay.
    Image* two = cache.Get(&a_, "SHEET.BMP", 0);
    EXPECT_EQ(two, one);
    EXPECT_EQ(cache.RefCount(one), 2);
    EXPECT_EQ(two->keyed, 1);
    Image* other = cache.Get(&b_, "sheet.bmp", 0);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, one);
    EXPECT_EQ(other->Width(), 2);
    EXPECT_EQ(SurfSlot_Count(), 2);

    cache.Release(one);
    EXPECT_EQ(cache.RefCount(one), 1);
    cache.Release(one);
    EXPECT_EQ(cache.RefCount(one), 0);
    EXPECT_EQ(SurfSlot_Count(), 1);
    cache.Release(one);  // a third release: no longer held, ignored
    Image foreign(2, 2, 0);
    cache.Release(&foreign);
    cache.Release(nullptr);
    EXPECT_EQ(cache.RefCount(other), 1);
    EXPECT_EQ(SurfSlot_Count(), 2);  // other and foreign
}

TEST_F(Pictures, CacheFailuresAreNotKeptAndLongNamesAreWhole) {
    ImageCache cache;
    EXPECT_EQ(cache.Get(&a_, "Late.bmp", 0), nullptr);
    EXPECT_EQ(cache.Get(&a_, nullptr, 0), nullptr);
    PutBmp(a_, "Late.bmp", Sheet());
    EXPECT_NE(cache.Get(&a_, "Late.bmp", 0), nullptr);  // tried again

    const std::string stem = "a_picture_name_of_more_than_32_bytes_";
    PutBmp(a_, stem + "1.bmp", FixturePicture{1, 1, {0xFF0000}});
    PutBmp(a_, stem + "2.bmp", FixturePicture{1, 1, {0x00FF00}});
    Image* p1 = cache.Get(&a_, (stem + "1.bmp").c_str(), 0);
    Image* p2 = cache.Get(&a_, (stem + "2.bmp").c_str(), 0);
    ASSERT_NE(p1, nullptr);
    ASSERT_NE(p2, nullptr);
    EXPECT_NE(p1, p2);
    EXPECT_EQ(p2->GetPixel(0, 0), kGreen);
    EXPECT_EQ(cache.Get(&a_, (stem + "1.BMP").c_str(), 0), p1);
    // Clear takes every picture, whatever its count.
    cache.Clear();
    EXPECT_EQ(SurfSlot_Count(), 0);
    EXPECT_EQ(cache.Get(&a_, "Late.bmp", 0), nullptr);  // no buckets until Init
    cache.Init();
    EXPECT_NE(cache.Get(&a_, "Late.bmp", 0), nullptr);
}

// ---------------------------------------------------------------------------
// Image parts

TEST_F(Pictures, PartsDrawAboutTheirOrigin) {
    ImageCache cache;
    Image* sheet = cache.Get(&a_, "Sheet.bmp", 1);
    ASSERT_NE(sheet, nullptr);
    ImagePart part(sheet, {4, 0, 4, 8, 2, 4});  // the green column, centred
    Rect r;
    part.GetDrawRect(&r, 10, 10);
    EXPECT_EQ(r.left, 8);
    EXPECT_EQ(r.top, 6);
    EXPECT_EQ(r.right, 12);
    EXPECT_EQ(r.bottom, 14);
    Image dst(20, 20, 0);
    part.Draw(&dst, 10, 10, 0, 0);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 20; ++x) {
            const bool in = x >= 8 && x < 12 && y >= 6 && y < 14;
            const bool key = x == 8 && y == 6;  // black: left out
            EXPECT_EQ(dst.GetPixel(x, y), in && !key ? kGreen : 0) << x << "," << y;
        }
    // Doubled about the same centre.
    part.GetDrawRectScaled(&r, 10, 10, 512, 512);
    EXPECT_EQ(r.left, 6);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.right, 14);
    EXPECT_EQ(r.bottom, 18);
    Image big(20, 20, 0);
    part.DrawScaled(&big, 10, 10, 512, 512, 0, 0);
    int32_t painted = 0;
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 20; ++x) {
            const bool in = x >= 6 && x < 14 && y >= 2 && y < 18;
            if (big.GetPixel(x, y) == kGreen)
                ++painted;
            if (!in) {
                EXPECT_EQ(big.GetPixel(x, y), 0) << x << "," << y;
            }
        }
    // All but the key pixel, which the step rule of the scaled blits
    // repeats three times each way at this scale.
    EXPECT_EQ(painted, 8 * 16 - 9);
    PartRect six;
    part.GetRect(&six);
    EXPECT_EQ(six.x, 4);
    EXPECT_EQ(six.w, 4);
    EXPECT_EQ(six.originY, 4);
    // A part without a picture draws nothing.
    ImagePart none;
    none.Set(nullptr, 0, 0, 4, 4, 0, 0);
    none.Draw(&dst, 0, 0, 0, 0);
    none.DrawScaled(&dst, 0, 0, 256, 256, 0, 0);
    none.DrawRotated(&dst, 0, 0, 90, 256, 0, 0);
    none.DrawMasked(&dst, 0, 0, 0, 0);
    cache.Release(sheet);
}

TEST_F(Pictures, RotatedPartsTurnAQuarterAboutThePoint) {
    // A 3 x 1 picture red, green, blue with its origin on the red pixel,
    // turned 90 degrees (counter-clockwise on the screen) about (5, 5):
    // red stays, green and blue go up.
    PutBmp(a_, "Row.bmp", FixturePicture{3, 1, {0xFF0000, 0x00FF00, 0x0000FF}});
    ImageCache cache;
    Image* row = cache.Get(&a_, "Row.bmp", 1);
    ASSERT_NE(row, nullptr);
    ImagePart part(row, {0, 0, 3, 1, 0, 0});
    Image dst(10, 10, 0);
    part.DrawRotated(&dst, 5, 5, 90, 256, 0, 0);
    // The rows each colour covers, in column 5: red on the point's row,
    // green above it, blue at the top.
    auto rows = [&](uint16_t colour) {
        std::vector<int32_t> out;
        for (int32_t y = 0; y < 10; ++y)
            if (dst.GetPixel(5, y) == colour)
                out.push_back(y);
        return out;
    };
    const std::vector<int32_t> r = rows(kRed), g = rows(kGreen), b = rows(kBlue);
    ASSERT_FALSE(r.empty());
    ASSERT_FALSE(g.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(r.back(), 5);
    EXPECT_LT(g.back(), r.front());
    EXPECT_LT(b.back(), g.front());
    // Nothing left of the point or below it.
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 10; ++x)
            if (x < 5 || y > 5) {
                EXPECT_EQ(dst.GetPixel(x, y), 0) << x << "," << y;
            }
    cache.Release(row);
}

// ---------------------------------------------------------------------------
// The animation cache

TEST_F(Pictures, SetsAreSharedAndTheirSheetGoesBackWithTheLast) {
    Put(a_, "Button.ani", Bytes(Set()));
    AniCache cache;
    // One reference of the sheet held apart, to watch its count.
    Image* sheet = cache.Images()->Get(&a_, "Sheet.bmp", 1);
    ASSERT_NE(sheet, nullptr);
    AniFile* one = cache.Get(&a_, "Button.ani", 1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->sheet, sheet);
    EXPECT_EQ(cache.Images()->RefCount(sheet), 2);
    AniFile* two = cache.Get(&a_, "BUTTON.ANI", 1);
    EXPECT_EQ(two, one);
    EXPECT_EQ(cache.RefCount(one), 2);
    EXPECT_EQ(cache.Images()->RefCount(sheet), 2);  // one set, one sheet reference

    cache.Release(one);
    EXPECT_EQ(cache.RefCount(one), 1);
    EXPECT_EQ(cache.Images()->RefCount(sheet), 2);
    cache.Release(two);
    EXPECT_EQ(cache.RefCount(one), 0);
    EXPECT_EQ(cache.Images()->RefCount(sheet), 1);
    cache.Release(two);  // no longer held
    EXPECT_EQ(cache.Images()->RefCount(sheet), 1);
    cache.Images()->Release(sheet);
    EXPECT_EQ(SurfSlot_Count(), 0);
}

TEST_F(Pictures, SetsDrawTheCellOfTheTickAndNothingOutOfRange) {
    Put(a_, "Button.ani", Bytes(Set()));
    AniCache cache;
    AniFile* ani = cache.Get(&a_, "Button.ani", 1);
    ASSERT_NE(ani, nullptr);
    Image dst(12, 12, 0);
    // Animation 2, tick 3: cell 1, the green column centred on (6, 6).
    ani->Draw(&dst, 6, 6, 2, 3, 0, 0);
    EXPECT_EQ(dst.GetPixel(5, 3), kGreen);
    EXPECT_EQ(dst.GetPixel(7, 9), kGreen);
    EXPECT_EQ(dst.GetPixel(4, 2), 0);  // the key pixel
    const std::vector<uint16_t> before = Pixels(dst);
    // Tick 1 names cell 9, which the set lacks; then animations and ticks
    // out of range.
    const int32_t bad[][2] = {{2, 1}, {2, 4}, {2, -1}, {1, 0}, {3, 0}, {-1, 0}, {0, 1000}};
    for (const auto& b : bad) {
        ani->Draw(&dst, 6, 6, b[0], b[1], 0, 0);
        ani->DrawScaled(&dst, 6, 6, 512, 512, b[0], b[1], 0, 0);
        ani->DrawRotated(&dst, 6, 6, 45, 256, b[0], b[1], 0, 0);
    }
    EXPECT_EQ(Pixels(dst), before);
    // Scaled and rotated draws of a good tick reach the picture.
    Image other(12, 12, 0);
    ani->DrawScaled(&other, 6, 6, 256, 256, 0, 0, 0, 0);  // cell 3: white
    EXPECT_EQ(other.GetPixel(6, 6), kWhite);
    Image turned(12, 12, 0);
    ani->DrawRotated(&turned, 6, 6, 0, 256, 2, 0, 0, 0);  // cell 0: the red column
    EXPECT_EQ(turned.GetPixel(6, 6), kRed);
    Image* sheet = ani->sheet;
    cache.Release(ani);
    EXPECT_EQ(cache.Images()->RefCount(sheet), 0);
}

TEST_F(Pictures, RefusedSetsLeaveTheSheetsCountAsItWas) {
    std::vector<uint8_t> bad = Bytes(Set());
    bad[2] = 'J';
    Put(a_, "Magic.ani", bad);
    std::vector<uint8_t> cut = Bytes(Set());
    SetWord(cut, 40, 1000);  // more cells than the file holds
    Put(a_, "Cells.ani", cut);
    AniCache cache;
    Image* sheet = cache.Images()->Get(&a_, "Sheet.bmp", 1);
    ASSERT_NE(sheet, nullptr);
    for (const char* name : {"Magic.ani", "Cells.ani", "Missing.ani"}) {
        EXPECT_EQ(cache.Get(&a_, name, 1), nullptr) << name;
        EXPECT_EQ(cache.Images()->RefCount(sheet), 1) << name;
    }
    EXPECT_EQ(cache.Get(&a_, nullptr, 1), nullptr);
    EXPECT_EQ(display_.TraceLines("Cells.ani claims 1000 cells").size(), 1u);
    cache.Images()->Release(sheet);
}

TEST_F(Pictures, ASetWhoseSheetFailsDrawsNothing) {
    Put(a_, "Lost.ani", Bytes(Set("Nowhere.bmp")));
    AniCache cache;
    AniFile* ani = cache.Get(&a_, "Lost.ani", 1);
    ASSERT_NE(ani, nullptr);
    EXPECT_EQ(ani->sheet, nullptr);
    EXPECT_EQ(ani->lengths[0], 3);  // callers still read the tables
    Image dst(12, 12, 0);
    ani->Draw(&dst, 6, 6, 0, 0, 0, 0);
    ani->DrawScaled(&dst, 6, 6, 256, 256, 0, 0, 0, 0);
    ani->DrawRotated(&dst, 6, 6, 30, 256, 0, 0, 0, 0);
    EXPECT_EQ(Pixels(dst), std::vector<uint16_t>(144, 0));
    EXPECT_EQ(display_.TraceLines("the sheet Nowhere.bmp of Lost.ani does not load").size(), 1u);
    cache.Release(ani);
}

TEST_F(Pictures, MasksLoadFromFilEntriesAndWhatIsMissingIsTransparent) {
    std::vector<uint8_t> fil;
    std::string error;
    ASSERT_EQ(Fixture_FilFromText("size 4 2\ngradient horizontal 0 32\n", &fil, &error), 1);
    Put(a_, "Full.fil", fil);
    Put(a_, "Short.fil", std::vector<uint8_t>(fil.begin(), fil.begin() + 5));
    std::vector<uint8_t> longer = fil;
    longer.insert(longer.end(), {9, 9, 9});
    Put(a_, "Long.fil", longer);
    Image img(4, 2, 0);
    img.LoadMask(&a_, "Full.fil");
    ASSERT_TRUE(img.HasMask());
    EXPECT_EQ(std::vector<uint8_t>(img.Mask(), img.Mask() + 8),
              (std::vector<uint8_t>{0, 10, 21, 32, 0, 10, 21, 32}));
    img.LoadMask(&a_, "Long.fil");  // only width x height bytes are read
    EXPECT_EQ(std::vector<uint8_t>(img.Mask(), img.Mask() + 8), fil);
    img.LoadMask(&a_, "Short.fil");
    EXPECT_EQ(std::vector<uint8_t>(img.Mask(), img.Mask() + 8),
              (std::vector<uint8_t>{0, 10, 21, 32, 0, 0, 0, 0}));
    EXPECT_EQ(display_.TraceLines("mask Short.fil has 5 of 8 bytes").size(), 1u);
    img.LoadMask(&a_, "None.fil");
    EXPECT_EQ(std::vector<uint8_t>(img.Mask(), img.Mask() + 8), std::vector<uint8_t>(8, 0));
    EXPECT_EQ(display_.TraceLines("mask None.fil is missing").size(), 1u);
    // The loaded mask draws: a masked copy of white onto black gives each
    // column its level of white.
    img.LoadMask(&a_, "Full.fil");
    img.FillRect(0, 0, 4, 2, kWhite, 0, 256);
    Image dst(4, 2, 0);
    img.BlitMasked(&dst, 0, 0, 0, 0);
    EXPECT_EQ(dst.GetPixel(0, 0), 0);
    EXPECT_EQ(dst.GetPixel(1, 0), (31 * 10 / 32) << 11 | (63 * 10 / 32) << 5 | 31 * 10 / 32);
    EXPECT_EQ(dst.GetPixel(3, 1), kWhite);
}

TEST_F(Pictures, TheSheetNameEndsAtByte39) {
    // 31 bytes of name and a stray byte where the terminator belongs.
    const std::string name31 = "Sheet_with_a_long_long_name.bmp";
    ASSERT_EQ(name31.size(), 31u);
    PutBmp(a_, name31, Sheet());
    std::vector<uint8_t> b = Bytes(Set(name31));
    b[39] = 'X';
    Put(a_, "Long.ani", b);
    AniCache cache;
    AniFile* ani = cache.Get(&a_, "Long.ani", 1);
    ASSERT_NE(ani, nullptr);
    ASSERT_NE(ani->sheet, nullptr);
    EXPECT_EQ(cache.Images()->RefCount(ani->sheet), 1);
    cache.Release(ani);
}

TEST_F(Pictures, SetNamesAreComparedWholeAndByArchive) {
    const std::string stem = "an_animation_name_longer_than_32_";
    FixtureAni second = Set();
    second.anims = {{{1, 5}}};
    Put(a_, stem + "1.ani", Bytes(Set()));
    Put(a_, stem + "2.ani", Bytes(second));
    PutBmp(b_, "Sheet.bmp", Sheet());
    Put(b_, stem + "1.ani", Bytes(second));
    AniCache cache;
    AniFile* s1 = cache.Get(&a_, (stem + "1.ani").c_str(), 1);
    AniFile* s2 = cache.Get(&a_, (stem + "2.ani").c_str(), 1);
    AniFile* other = cache.Get(&b_, (stem + "1.ani").c_str(), 1);
    ASSERT_NE(s1, nullptr);
    ASSERT_NE(s2, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(s1, s2);
    EXPECT_NE(s1, other);
    EXPECT_EQ(s2->lengths[0], 5);
    EXPECT_EQ(other->lengths[0], 5);
    EXPECT_EQ(cache.Get(&a_, (stem + "1.ANI").c_str(), 1), s1);
    EXPECT_EQ(cache.RefCount(s1), 2);
    // Clear releases everything, sheets and all, whatever the counts.
    cache.Clear();
    EXPECT_EQ(SurfSlot_Count(), 0);
    EXPECT_EQ(cache.Get(&a_, (stem + "1.ani").c_str(), 1), nullptr);
    cache.Init();
    AniFile* again = cache.Get(&a_, (stem + "1.ani").c_str(), 1);
    EXPECT_NE(again, nullptr);
}

}  // namespace
