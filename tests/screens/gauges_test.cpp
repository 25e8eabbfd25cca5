// The experience gauge's pips (layout, lighting, the level-up) and the move
// gauge's cell effects.
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "adv/ani.h"
#include "battle/world.h"
#include "screens/gauges.h"
#include "tests/screens/screens_fixture.h"
#include "tools/fixtures/gfxwriters.h"

namespace {

using screens_test::ScreensTest;

// Drives the experience gauge and the move gauge by hand and reads back their counts, positions
// and pixels. A gauge is handed pointers to the test's own variables through its creation
// parameters, so a test changes those variables, calls Update and looks at what the gauge did. New
// objects wait in the manager's pending list until FlushPending moves them to a layer, and killed
// ones stay there until DeleteDead. Tests that count objects therefore depend on the order of
// these calls, and cases that share one manager clean up before the next begins.
class Gauges : public ScreensTest {
protected:
    // Slots 2 and 3 carry the place and slot 24 the record's address. The gauge goes on reading
    // the record through that pointer, so the record must outlive the gauge. The flush puts the
    // gauge and its pips on their layer, where the tests count them.
    ExpGauge* MakeExp(ExpRecord* record, int32_t x = 100, int32_t y = 52) {
        ObjectParams p;
        p.w[2] = x;
        p.w[3] = y;
        p.w[24] = reinterpret_cast<intptr_t>(record);
        ExpGauge* g = dynamic_cast<ExpGauge*>(Adv_AddObject(Screen_New(SCREEN_EXP_GAUGE), &p));
        EXPECT_NE(g, nullptr);
        ObjManager->FlushPending();
        return g;
    }
    // Gives the indices of the lit pips in rising order; null entries count as dark.
    static std::vector<int32_t> Lit(ExpGaugePip* const* row, int32_t count) {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < count; ++i)
            if (row[i] && row[i]->Lit())
                out.push_back(i);
        return out;
    }
    // Both ends are included: Range(0, 29) is 30 indices.
    static std::vector<int32_t> Range(int32_t from, int32_t to) {
        std::vector<int32_t> out;
        for (int32_t i = from; i <= to; ++i)
            out.push_back(i);
        return out;
    }
    // Sees only parts made since the last flush, because it walks the pending list and not the
    // layers. Call it after Update and before FlushPending.
    int32_t Count(WazaGaugePart::Kind kind) const {
        int32_t n = 0;
        for (ScreenObject* o : ObjManager->Pending())
            if (auto* p = dynamic_cast<WazaGaugePart*>(o); p && p->part == kind && !p->dead)
                ++n;
        return n;
    }
};

TEST_F(Gauges, PipCountsFollowTheNeededPoints) {
    struct Case {
        int32_t need, big, middle, small;
    };
    // The first 50 points go to small pips, one each; the next 400 to middle pips of 50, rounded
    // up, at most 8; the rest to big pips of 400, rounded up, at most 20. For 1200: 50 small, 8
    // middle, and the remaining 750 / 400 gives 2 big. A negative need gives no pips.
    const Case cases[] = {
        {0, 0, 0, 0},     {1, 0, 0, 1},      {50, 0, 0, 50},     {51, 0, 1, 50},
        {300, 0, 5, 50},  {450, 0, 8, 50},   {451, 1, 8, 50},    {1200, 2, 8, 50},
        {1300, 3, 8, 50}, {8051, 20, 8, 50}, {20000, 20, 8, 50}, {-5, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.need);
        ExpRecord r{0, 0, 0, c.need};
        ExpGauge* g = MakeExp(&r);
        EXPECT_EQ(g->bigCount, c.big);
        EXPECT_EQ(g->middleCount, c.middle);
        EXPECT_EQ(g->smallCount, c.small);
        // Counts over the whole layer, so pips left by an earlier case would be added in; the Kill
        // and DeleteDead at the end of each case prevent that.
        int32_t made = 0;
        for (ScreenObject* o : ObjManager->Layer(LAYER_DEFAULT))
            made += dynamic_cast<ExpGaugePip*>(o) && !o->dead;
        EXPECT_EQ(made, c.big + c.middle + c.small);
        g->Kill();
        ObjManager->DeleteDead();
    }
}

TEST_F(Gauges, PipsStandInRowsAfterTheBigOnes) {
    struct Pip {
        int32_t kind, i, x, y, index, count;
    };
    struct Case {
        int32_t need;
        std::vector<Pip> pips;
    };
    // Big pips step 8 pixels, the others 4. Middle rows hold 4 pips and small rows 10, with the
    // rows centred on y 52: two middle rows at 44 and 60, a single one at 52, three small rows at
    // 45, 52 and 59. For 1200 the middle block starts at 100 + 2 x 8 + 16 = 132 and the small one
    // at 132 + 4 x 4 + 8 = 156. A short last middle row reports its real length (1 for the fifth
    // of 5), but a short small row still reports 10.
    const Case cases[] = {
        {1200,
         {{EXP_PIP_BIG, 0, 100, 52, 0, 2},
          {EXP_PIP_BIG, 1, 108, 52, 1, 2},
          {EXP_PIP_MIDDLE, 0, 132, 44, 0, 4},
          {EXP_PIP_MIDDLE, 5, 136, 60, 1, 4},
          {EXP_PIP_SMALL, 0, 156, 38, 0, 10},
          {EXP_PIP_SMALL, 49, 192, 66, 9, 10}}},
        {300,
         {{EXP_PIP_MIDDLE, 0, 92, 44, 0, 4},
          {EXP_PIP_MIDDLE, 4, 92, 60, 0, 1},
          {EXP_PIP_SMALL, 0, 116, 38, 0, 10}}},
        {120, {{EXP_PIP_MIDDLE, 1, 96, 52, 1, 2}, {EXP_PIP_SMALL, 0, 108, 38, 0, 10}}},
        {25, {{EXP_PIP_SMALL, 0, 88, 45, 0, 10}, {EXP_PIP_SMALL, 24, 104, 59, 4, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.need);
        ExpRecord r{0, 0, 0, c.need};
        ExpGauge* g = MakeExp(&r);
        for (const Pip& p : c.pips) {
            SCOPED_TRACE(p.kind * 100 + p.i);
            ExpGaugePip* pip = p.kind == EXP_PIP_BIG      ? g->big[p.i]
                               : p.kind == EXP_PIP_MIDDLE ? g->middle[p.i]
                                                          : g->small[p.i];
            ASSERT_NE(pip, nullptr);
            EXPECT_EQ(pip->kind, p.kind);
            EXPECT_EQ(pip->x, p.x);
            EXPECT_EQ(pip->y, p.y);
            EXPECT_EQ(pip->rowIndex, p.index);
            EXPECT_EQ(pip->rowCount, p.count);
        }
        g->Kill();
        ObjManager->DeleteDead();
    }
}

TEST_F(Gauges, PipsLightAsThePointsComeIn) {
    struct Case {
        int32_t need, exp;
        std::vector<int32_t> big, middle, small;
    };
    // 120 of 300 lights 120 / 50 = 2 middle pips and the 20 points left over as small ones. At 300
    // of 300 the small row is dark again, since nothing is left over. At 1199 of 1200 the second
    // big pip is still dark, while the 8 middle pips and 1199 mod 50 = 49 small ones are lit.
    const Case cases[] = {
        {50, 30, {}, {}, Range(0, 29)},
        {300, 120, {}, {0, 1}, Range(0, 19)},
        {300, 300, {}, Range(0, 4), {}},
        {1200, 400, {0}, {}, {}},
        {1200, 800, {0}, Range(0, 7), {}},
        {1200, 1199, {0}, Range(0, 7), Range(0, 48)},
        {1300, 1299, {0, 1}, Range(0, 7), Range(0, 48)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.need * 10000 + c.exp);
        // At creation the points show at once.
        ExpRecord r{0, c.exp, 0, c.need};
        ExpGauge* g = MakeExp(&r);
        EXPECT_EQ(g->shown, c.exp);
        EXPECT_EQ(Lit(g->big, g->bigCount), c.big);
        EXPECT_EQ(Lit(g->middle, g->middleCount), c.middle);
        EXPECT_EQ(Lit(g->small, g->smallCount), c.small);
        g->Kill();
        ObjManager->DeleteDead();
        // Counted up one point per frame, the same.
        ExpRecord r2{0, 0, 0, c.need};
        ExpGauge* h = MakeExp(&r2);
        r2.exp = c.exp;
        // The 5 updates beyond the target check that the count stops there and does not run past
        // it.
        for (int32_t i = 0; i < c.exp + 5; ++i)
            h->Update();
        EXPECT_EQ(h->shown, c.exp);
        EXPECT_EQ(Lit(h->big, h->bigCount), c.big);
        EXPECT_EQ(Lit(h->middle, h->middleCount), c.middle);
        EXPECT_EQ(Lit(h->small, h->smallCount), c.small);
        h->Kill();
        ObjManager->DeleteDead();
    }
}

TEST_F(Gauges, LevelUpLaysThePipsOutAgainAndFlares) {
    // A need of 300 gives 5 middle pips and no big one, so the new layout for 1200 is easy to tell
    // apart.
    ExpRecord r{2, 120, 0, 300};
    ExpGauge* g = MakeExp(&r);
    ASSERT_EQ(g->middleCount, 5);
    r.level = 3;
    r.exp = 10;
    r.need = 1200;
    // This one update notices the new level, lays out the pips, starts the flare and counts the
    // first point from 0, hence shown is 1. The flush brings in the new pips and DeleteDead
    // removes the old ones before the layer is counted.
    g->Update();
    ObjManager->FlushPending();
    ObjManager->DeleteDead();
    EXPECT_EQ(g->bigCount, 2);
    EXPECT_EQ(g->middleCount, 8);
    EXPECT_EQ(g->shown, 1);
    EXPECT_EQ(g->flareState, 1);
    // Starts at 1 because the update above was already the flare's first frame. The limit of 100
    // ends the loop if the flare never does.
    int32_t frames = 1;
    while (g->flareState == 1 && frames < 100) {
        g->Update();
        ++frames;
    }
    EXPECT_EQ(frames, 32);
    EXPECT_EQ(g->flareProgress, EXP_FLARE_TOTAL);
    EXPECT_EQ(g->shown, 10);
    // The old pips went with the layout: only the new ones are left.
    int32_t pips = 0;
    for (ScreenObject* o : ObjManager->Layer(LAYER_DEFAULT))
        pips += dynamic_cast<ExpGaugePip*>(o) != nullptr;
    EXPECT_EQ(pips, 2 + 8 + 50);
    // Killing the gauge kills its pips.
    g->Kill();
    ObjManager->DeleteDead();
    EXPECT_TRUE(ObjManager->Layer(LAYER_DEFAULT).empty());
}

TEST_F(Gauges, LitPipFlashesAndSettles) {
    ExpRecord r{0, 1, 0, 50};
    ExpGauge* g = MakeExp(&r);
    ExpGaugePip* pip = g->small[0];
    ASSERT_TRUE(pip->Lit());
    // 40 updates are enough for the flash to run down to 0. Once the pip is dark, a single update
    // sets it back to 256.
    for (int i = 0; i < 40; ++i)
        pip->Update();
    EXPECT_EQ(pip->flash, 0);
    pip->SetLit(false);
    pip->Update();
    EXPECT_EQ(pip->flash, 256);
}

TEST_F(Gauges, MoveGaugeCellsGainedAndSpent) {
    // A cell is worth 4096, so the right side starts with two full cells. The values present at
    // creation raise no effects, which the first step checks.
    int32_t left = 0, right = 8192, count = 5;
    ObjectParams p;
    p.w[2] = 20;
    p.w[3] = 400;
    p.w[24] = reinterpret_cast<intptr_t>(&left);
    p.w[25] = reinterpret_cast<intptr_t>(&right);
    p.w[26] = reinterpret_cast<intptr_t>(&count);
    WazaGauge* g = dynamic_cast<WazaGauge*>(Adv_AddObject(Screen_New(SCREEN_WAZA_GAUGE), &p));
    ASSERT_NE(g, nullptr);
    ObjManager->FlushPending();
    struct Step {
        const char* what;
        int32_t left, right;
        int32_t flares, crumbles, bursts;
    };
    // Each step starts from the values the one before left. Only a change in the number of whole
    // cells counts: 0 to 9000 fills 9000 / 4096 = 2 cells, 9000 to 8100 drops from 2 to 1, and
    // 8100 to 8000 stays at 1.
    const Step steps[] = {
        {"nothing changes", 0, 8192, 0, 0, 0},
        {"two left cells and a part gained", 9000, 8192, 2, 0, 0},
        {"the right value falls 8192 to 3000: two bursts", 9000, 3000, 0, 0, 2},
        {"a left cell spent bit by bit crumbles", 8100, 3000, 0, 1, 0},
        {"a part of a cell changes no cell", 8000, 3100, 0, 0, 0},
        {"a right cell gained", 8000, 4200, 1, 0, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        left = s.left;
        right = s.right;
        g->Update();
        EXPECT_EQ(Count(WazaGaugePart::FLARE), s.flares);
        EXPECT_EQ(Count(WazaGaugePart::CRUMBLE), s.crumbles);
        EXPECT_EQ(Count(WazaGaugePart::BURST), s.bursts);
        // The parts end on their own.
        ObjManager->FlushPending();
        // The two values stay fixed during these 40 frames, so no new effects are due and those of
        // this step must be gone before the next one counts its own.
        for (int i = 0; i < 40; ++i) {
            ObjManager->UpdateAll();
            ObjManager->FlushPending();
            ObjManager->DeleteDead();
        }
        int32_t parts = 0;
        for (ScreenObject* o : ObjManager->Layer(LAYER_DEFAULT))
            parts += dynamic_cast<WazaGaugePart*>(o) != nullptr;
        EXPECT_EQ(parts, 0);
    }
}

TEST_F(Gauges, MoveGaugeShowsFullAndPartialCells) {
    // WazaGauge.ani: the frame pieces black (nothing shows), full left cells
    // red and right ones blue (their origin at the centre), the partial
    // pictures green (left) and yellow (right).
    AnimCache = new AniCache;
    // The channels use only bits that survive in a 16-bit 5-6-5 pixel: 0xF8 becomes 31 and 0xFC
    // becomes 63, so the screen can be compared exactly.
    const uint32_t colours[5] = {0x000000, 0xF80000, 0x0000F8, 0x00FC00, 0xF8FC00};
    FixturePicture sheet{80, 16, std::vector<uint32_t>(80 * 16)};
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 80; ++x)
            sheet.rgb[size_t(y) * 80 + x] = colours[x / 16];
    const std::vector<uint8_t> bmp = Fixture_BmpWrite(sheet, FixtureBmpOptions{});
    PutFile("WazaSheet.bmp", std::string(bmp.begin(), bmp.end()));
    FixtureAni a;
    a.sheet = "WazaSheet.bmp";
    a.cells = {{0, 0, 16, 16, 0, 0},
               {16, 0, 16, 16, 8, 8},
               {32, 0, 16, 16, 8, 8},
               {48, 0, 16, 16, 0, 0},
               {64, 0, 16, 16, 0, 0}};
    // Animations 1 and 2 are the full left and right cells; animation 3 holds both partial
    // pictures, left first.
    a.anims = {{{0, 1}, {0, 1}, {0, 1}}, {{1, 1}}, {{2, 1}}, {{3, 1}, {4, 1}}};
    const std::vector<uint8_t> ani = Fixture_AniWrite(a);
    PutFile("WazaGauge.ani", std::string(ani.begin(), ani.end()));

    // The cache and both files must be in place before the gauge is added, as it has its ani as
    // soon as Adv_AddObject returns.
    int32_t left = 9000, right = 5120, count = 5;
    ObjectParams p;
    p.w[2] = 100;
    p.w[3] = 200;
    p.w[24] = reinterpret_cast<intptr_t>(&left);
    p.w[25] = reinterpret_cast<intptr_t>(&right);
    p.w[26] = reinterpret_cast<intptr_t>(&count);
    ScreenObject* g = Adv_AddObject(Screen_New(SCREEN_WAZA_GAUGE), &p);
    ASSERT_NE(g, nullptr);
    ASSERT_NE(g->ani, nullptr);
    ScreenImage->Clear();
    g->Draw();
    const screens_test::Picture shot = Screen();
    const uint16_t red = screens_test::Pixel(31, 0, 0), blue = screens_test::Pixel(0, 0, 31);
    const uint16_t green = screens_test::Pixel(0, 63, 0), yellow = screens_test::Pixel(31, 63, 0);
    struct Span {
        int32_t x0, x1;
        uint16_t colour;
    };
    // Two full left cells and (9000 - 8192) / 256 = 3 columns; one full
    // right cell and 1024 / 256 = 4 columns ending at 100 + 16 x 4 + 8.
    const Span spans[] = {
        {100, 107, 0},      {108, 139, red},  {140, 142, green}, {143, 167, 0},
        {168, 171, yellow}, {172, 187, blue}, {188, 200, 0},
    };
    // The five cells of 16 pixels run from x 108 to 187 and cover rows 208 to 223. The first, a
    // middle and the last row are sampled here; the two checks after the loop look one row above
    // and one below.
    for (const Span& sp : spans)
        for (int32_t x = sp.x0; x <= sp.x1; ++x)
            for (int32_t y : {208, 215, 223})
                ASSERT_EQ(shot.At(x, y), sp.colour) << x << "," << y;
    EXPECT_EQ(shot.At(120, 207), 0);
    EXPECT_EQ(shot.At(120, 224), 0);
    g->Kill();
    ObjManager->DeleteDead();
    // The manager goes before the cache, since its objects may still use ani files from there.
    // Null pointers keep later code from touching the freed objects.
    delete ObjManager;
    ObjManager = nullptr;
    delete AnimCache;
    AnimCache = nullptr;
}

TEST_F(Gauges, SampleAnimationsHoldTheCellsTheGaugesDraw) {
    const char* bin = std::getenv("TESS_BINARY_DIR");
    // Without the variable the path stays empty and the test skips before looking at the disk. It
    // also skips before the cache is made, so there is nothing to free.
    const std::string sample = bin ? std::string(bin) + "/sample/" : "";
    if (sample.empty() || !std::filesystem::exists(sample + "System.pac"))
        GTEST_SKIP() << "the sample data is not built";
    ASSERT_EQ(AdvArchive->OpenPac((sample + "System.pac").c_str()), 1);
    AnimCache = new AniCache;
    struct Need {
        const char* file;
        int32_t anim, ticks;
    };
    const Need needs[] = {
        {"ExpGauge.ani", 0, 10}, {"ExpGauge.ani", 1, 1},  {"ExpGauge.ani", 2, 3},
        {"ExpGauge.ani", 3, 12}, {"WazaGauge.ani", 0, 3}, {"WazaGauge.ani", 1, 1},
        {"WazaGauge.ani", 2, 1}, {"WazaGauge.ani", 3, 2}, {"WazaGauge.ani", 4, 1},
        {"WazaGauge.ani", 5, 1}, {"WazaGauge.ani", 6, 1}, {"WazaGauge.ani", 7, 3},
        {"WazaGauge.ani", 8, 1}, {"WazaGauge.ani", 9, 1}, {"WazaGauge.ani", 10, 2},
    };
    for (const Need& n : needs) {
        SCOPED_TRACE(std::string(n.file) + " " + std::to_string(n.anim));
        AniFile* ani = AnimCache->Get(AdvArchive, n.file, 1);
        ASSERT_NE(ani, nullptr);
        // Ticks 0 to ticks - 1 must each give a cell; a negative result means there is none to
        // draw. For animation 3 of ExpGauge.ani that is ticks 0 to 11.
        for (int32_t t = 0; t < n.ticks; ++t)
            EXPECT_GE(ani->CellAt(n.anim, t), 0) << t;
        AnimCache->Release(ani);
    }
    delete ObjManager;
    ObjManager = nullptr;
    delete AnimCache;
    AnimCache = nullptr;
}

}  // namespace
