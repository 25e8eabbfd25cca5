// The staff roll's pictures, made by command 22 as the script makes them:
// where a page puts its lines (both sides and the centre, a name left out),
// where its rule ends, closing and killing a page with its lines, a line
// made without a page, the panning strip at the picture's edges and its
// opening clip, a bad strip direction, the scroller's music cue, the band
// of the turning picture and the cinema bars.
#include "screens/staffroll.h"

#include "tests/screens/pictures_fixture.h"

namespace {

using namespace screens_test;

constexpr uint32_t kHeading = 0xF0C040;
constexpr uint32_t kName = 0x40C0F0;
constexpr uint16_t kGrey = 0x8410;  // (16, 32, 16)

class StaffRoll : public PicturesTest {
protected:
    void SetUp() override {
        PicturesTest::SetUp();
        // "Staff.ani": animation 0 the heading (tick 0: 100 x 20), 1 the
        // names (ticks 0 to 2: 80, 61 and 120 wide, 20 high), 2 a picture
        // (40 x 30), 3 a picture (60 x 24); every origin at its cell's
        // centre, halves rounded down.
        FixturePicture sheet = Flat(256, 128, 0);
        auto fill = [&](int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rgb) {
            for (int32_t j = y; j < y + h; ++j)
                for (int32_t i = x; i < x + w; ++i)
                    sheet.rgb[size_t(j) * 256 + i] = rgb;
        };
        fill(0, 0, 100, 20, kHeading);
        fill(0, 20, 80, 20, kName);
        fill(0, 40, 61, 20, kName);
        fill(0, 60, 120, 20, kName);
        fill(128, 0, 40, 30, 0xC0C0C0);
        fill(128, 32, 60, 24, 0x406080);
        PutPicture("StaffSheet.bmp", sheet);
        PutAni("Staff.ani", {"StaffSheet.bmp",
                             {{0, 0, 100, 20, 50, 10},
                              {0, 20, 80, 20, 40, 10},
                              {0, 40, 61, 20, 30, 10},
                              {0, 60, 120, 20, 60, 10},
                              {128, 0, 40, 30, 20, 15},
                              {128, 32, 60, 24, 30, 12}},
                             {{{0, 1}}, {{1, 1}, {2, 1}, {3, 1}}, {{4, 1}}, {{5, 1}}}});
        // The fill stands for the scene under the credits.
        Save.screenFill = 1;
        Save.fillColour = kGrey;
    }

    Picture Compose() {
        ObjManager->DrawAll();
        return Screen();
    }
    // A page in a slot: side, rule row, the heading's cell and the names'
    // cells (the rest -1).
    StaffRollPage* MakePage(int32_t slot, int32_t side, int32_t y, int32_t heading,
                            std::vector<int32_t> names) {
        names.resize(12, -1);
        std::vector<ScriptValue> args(64);
        const int32_t words[3] = {side, y, heading};
        args[0].value = slot;
        args[1].value = 1;
        for (int i = 0; i < 3; ++i)
            args[size_t(2 + i)].value = words[i];
        for (int i = 0; i < 12; ++i)
            args[size_t(5 + i)].value = names[size_t(i)];
        game_.ExecCommand(22, args.data(), 17);
        ObjManager->FlushPending();
        return dynamic_cast<StaffRollPage*>(PictureSlots[slot]);
    }
};

// ---------------------------------------------------------------------------
// Pages and lines

struct LineCase {
    const char* name;
    int32_t side;
    // The drawn left edge of the lines 0, 1, 3 and 4 (cells 100, 80, 61
    // and 120 wide).
    int32_t left[4];
};

const LineCase kLineCases[] = {
    // x = 360 - w / 2, the origin at w / 2: the lines end at 360 (361 for
    // the odd width).
    {"left", 0, {260, 280, 300, 240}},
    // x = 280 + w / 2: the lines begin at 280.
    {"right", 1, {280, 280, 280, 280}},
    // Centred lines stand at x 320 whatever their width.
    {"centre", 2, {270, 280, 290, 260}},
    {"centre (a negative side)", -1, {270, 280, 290, 260}},
};

TEST_F(StaffRoll, PagesPlaceTheirLinesOnTheirSide) {
    const int32_t kY = 200;
    const int32_t kWidths[4] = {100, 80, 61, 120};
    const int32_t kRows[4] = {kY - 20, kY + 22, kY + 22 + 80, kY + 22 + 120};
    for (const LineCase& c : kLineCases) {
        SCOPED_TRACE(c.name);
        // Heading 0; names 0, -1 (left out), 1, 2; the rest -1.
        ASSERT_NE(MakePage(1, c.side, kY, 0, {0, -1, 1, 2}), nullptr);
        EXPECT_EQ(Objects<StaffRollLine>().size(), 4u);
        // The last line waits 4 x 4 + 8 frames and slides for 16.
        Frames(60);
        Save.screenFill = 1;
        Save.fillColour = 0;
        const Picture screen = Compose();
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            // Each line's rows: 10 above and 10 below its y; the name left
            // out keeps its row empty and the later names keep theirs.
            EXPECT_EQ(Columns(screen, kRows[i] - 10, kRows[i] + 10, 0),
                      std::make_pair(c.left[i], c.left[i] + kWidths[i]));
        }
        EXPECT_EQ(Columns(screen, kY + 62 - 10, kY + 62 + 10, 0), std::make_pair(0, 0));
        Command(23, {1});
        Frames(20);
        EXPECT_TRUE(Objects<StaffRollLine>().empty());
        EXPECT_TRUE(Objects<StaffRollPage>().empty());
        Save.fillColour = kGrey;
    }
}

struct RuleCase {
    const char* name;
    int32_t side;
    std::pair<int32_t, int32_t> white, black;
};

const RuleCase kRules[] = {
    {"left", 0, {0, 360}, {0, 362}},
    {"right", 1, {280, 640}, {282, 640}},
    {"centre", 5, {0, 640}, {0, 640}},
};

TEST_F(StaffRoll, TheRuleEndsAtItsSide) {
    const int32_t kY = 100;
    for (const RuleCase& c : kRules) {
        SCOPED_TRACE(c.name);
        MakePage(2, c.side, kY, 0, {0});
        Frames(16);
        ASSERT_EQ(PictureSlots[2]->state, 1);
        const Picture screen = Compose();
        // White from y - 1 to y + 1, black from y + 1 to y + 3.
        EXPECT_EQ(Columns(screen, kY - 1, kY + 1, kGrey), c.white);
        EXPECT_EQ(Columns(screen, kY + 1, kY + 3, kGrey), c.black);
        EXPECT_EQ(screen.At(c.white.first, kY - 1), UiColours[1]);
        EXPECT_EQ(screen.At(c.black.second - 1, kY + 2), UiColours[0]);
        EXPECT_EQ(Columns(screen, kY - 2, kY - 1, kGrey), std::make_pair(0, 0));
        EXPECT_EQ(Columns(screen, kY + 3, kY + 4, kGrey), std::make_pair(0, 0));
        Command(23, {2});
        Frames(40);
    }
}

TEST_F(StaffRoll, ClosingAPageClosesItsLinesAndOnlyThePageIsTraced) {
    StaffRollPage* page = MakePage(0, 0, 200, 0, {0, 1});
    ASSERT_NE(page, nullptr);
    Frames(40);
    const std::vector<StaffRollLine*> lines = Objects<StaffRollLine>();
    ASSERT_EQ(lines.size(), 3u);
    for (StaffRollLine* line : lines)
        EXPECT_EQ(line->state, 2);
    Command(23, {0});
    EXPECT_EQ(PictureSlots[0], nullptr);
    for (StaffRollLine* line : lines)
        EXPECT_EQ(line->state, 3);
    for (StaffRollLine* line : page->lines)
        EXPECT_EQ(line, nullptr);
    // Both slide out over 16 frames and go.
    Frames(15);
    EXPECT_EQ(Objects<StaffRollPage>().size(), 1u);
    EXPECT_EQ(Objects<StaffRollLine>().size(), 3u);
    Frame();
    EXPECT_TRUE(Objects<StaffRollPage>().empty());
    EXPECT_TRUE(Objects<StaffRollLine>().empty());
    EXPECT_EQ(TraceLines("screen"), (std::vector<std::string>{"screen open StaffRollPage",
                                                              "screen close StaffRollPage"}));
}

TEST_F(StaffRoll, APageKilledWithoutClosingTakesItsLines) {
    // A scene reset kills the page; its lines must not stay behind, and a
    // line that went first is not reached again.
    MakePage(0, 1, 200, 0, {0, 1, 2});
    Frames(5);
    std::vector<StaffRollLine*> lines = Objects<StaffRollLine>();
    ASSERT_EQ(lines.size(), 4u);
    lines[1]->Kill();
    Frame();
    PictureSlots[0]->Kill();
    Frame();
    EXPECT_TRUE(Objects<StaffRollLine>().empty());
    EXPECT_EQ(PictureSlots[0], nullptr);
}

TEST_F(StaffRoll, ALineMadeByTheCommandStandsOnTheLeftAtTheTop) {
    // Words 1 to 3 are not filled by the command: side 0 at (0, 0), so only
    // the part right of the origin shows, in the top rows.
    MakePicture(3, 2, {0, 1});
    Frames(30);
    ASSERT_EQ(PictureSlots[3]->state, 2);
    Save.fillColour = 0;
    const Picture screen = Compose();
    EXPECT_EQ(Columns(screen, 0, 10, 0), std::make_pair(0, 40));
    EXPECT_EQ(Columns(screen, 10, kH, 0), std::make_pair(0, 0));
    Command(23, {3});
    Frames(16);
    EXPECT_TRUE(Objects<StaffRollLine>().empty());
    EXPECT_EQ(TraceLines("screen"), (std::vector<std::string>{"screen open StaffRollLine",
                                                              "screen close StaffRollLine"}));
}

// ---------------------------------------------------------------------------
// The panning strip

class Strip : public StaffRoll {
protected:
    void SetUp() override {
        StaffRoll::SetUp();
        source_ = Pattern(kW, kH, 7);
        PutBmp("Strip.bmp", source_);
        std::snprintf(VisualInfo[kVisual].picture, sizeof VisualInfo[kVisual].picture, "Strip.bmp");
    }
    // The source pixel at half brightness (mode 5, param 128: level 16).
    uint16_t Half(int32_t x, int32_t y) const { return Darken(source_.At(x, y), 16); }

    static constexpr int32_t kVisual = 5;
    Picture source_;
};

struct PanCase {
    const char* name;
    int32_t direction, pos, size;
    int32_t frames;
    int32_t offset;
};

const PanCase kPans[] = {
    // One pixel every second frame.
    {"right, under way", 0, 100, 100, 41, 20},
    {"left, under way", 1, 100, 100, 41, 520},
    // 2 x (640 - 100) frames reach the edge; it stays there.
    {"right, at the edge", 0, 100, 100, 1080, 540},
    {"right, past the edge", 0, 100, 100, 1300, 540},
    {"left, past the edge", 1, 100, 100, 1300, 0},
    {"down, past the edge", 2, 50, 80, 1000, 400},
    {"up, past the edge", 3, 50, 80, 1000, 0},
    // A strip as wide as the screen has nowhere to go.
    {"full width", 0, 0, 640, 40, 0},
};

TEST_F(Strip, ThePanStopsAtThePicturesEdge) {
    for (const PanCase& c : kPans) {
        SCOPED_TRACE(c.name);
        auto* strip =
            dynamic_cast<StaffEffect*>(MakePicture(0, 7, {kVisual, c.direction, c.pos, c.size}));
        ASSERT_NE(strip, nullptr);
        Frames(c.frames);
        ASSERT_EQ(strip->state, 1);
        EXPECT_EQ(strip->panOffset, c.offset);
        const Picture screen = Compose();
        const bool vertical = c.direction < 2;
        // The strip shows the source from the offset, framed in black.
        for (int32_t j : {0, 1, 239, 479}) {
            for (int32_t i = 0; i < c.size; i += 7) {
                if (vertical) {
                    ASSERT_EQ(screen.At(c.pos + i, j), Half(c.offset + i, j)) << i << "," << j;
                } else if (j < c.size) {
                    ASSERT_EQ(screen.At(i * 3, c.pos + j), Half(i * 3, c.offset + j))
                        << i << "," << j;
                }
            }
        }
        if (vertical) {
            if (c.pos > 0) {
                EXPECT_EQ(screen.At(c.pos - 1, 100), 0);
            }
            if (c.pos > 1) {
                EXPECT_EQ(screen.At(c.pos - 2, 100), kGrey);
            }
            if (c.pos + c.size < kW) {
                EXPECT_EQ(screen.At(c.pos + c.size, 100), 0);
                EXPECT_EQ(screen.At(c.pos + c.size + 1, 100), kGrey);
            }
        } else {
            EXPECT_EQ(screen.At(10, c.pos - 1), 0);
            EXPECT_EQ(screen.At(10, c.pos - 2), kGrey);
            EXPECT_EQ(screen.At(10, c.pos + c.size), 0);
            EXPECT_EQ(screen.At(10, c.pos + c.size + 1), kGrey);
        }
        Command(23, {0});
        Frames(32);
        EXPECT_TRUE(Objects<StaffEffect>().empty());
    }
}

TEST_F(Strip, OpeningDrawsTheMiddleRowsAndGivesTheClipBack) {
    // After one frame (value 32 of 528) the vertical strip shows rows 240 -
    // 14 to 240 + 14, at alpha 15.
    MakePicture(0, 7, {kVisual, 0, 300, 20});
    Frame();
    const Picture screen = Compose();
    EXPECT_EQ(screen.At(305, 225), kGrey);
    EXPECT_EQ(screen.At(305, 226), Alpha(kGrey, Half(5, 226), 1));
    EXPECT_EQ(screen.At(305, 253), Alpha(kGrey, Half(5, 253), 1));
    EXPECT_EQ(screen.At(305, 254), kGrey);
    EXPECT_EQ(ScreenImage->clip.left, 0);
    EXPECT_EQ(ScreenImage->clip.top, 0);
    EXPECT_EQ(ScreenImage->clip.right, kW);
    EXPECT_EQ(ScreenImage->clip.bottom, kH);
}

TEST_F(Strip, AVisualThatCannotBeReadLeavesTheStripBlack) {
    const int32_t kVisuals[] = {6, 716, -1};
    for (int32_t visual : kVisuals) {
        SCOPED_TRACE(visual);
        auto* strip = static_cast<StaffEffect*>(MakePicture(0, 7, {visual, 0, 100, 50}));
        Frames(32);
        const Picture screen = Compose();
        EXPECT_EQ(screen.At(120, 100), 0);
        EXPECT_EQ(screen.At(98, 100), kGrey);
        EXPECT_EQ(strip->state, 1);
        Command(23, {0});
        Frames(32);
    }
}

TEST_F(Strip, ADirectionOutsideTheFourMakesNothing) {
    for (int32_t direction : {4, -1}) {
        SCOPED_TRACE(direction);
        MakePicture(0, 7, {kVisual, direction, 100, 50});
        Frame();
        EXPECT_EQ(PictureSlots[0], nullptr);
        EXPECT_TRUE(Objects<StaffEffect>().empty());
        EXPECT_TRUE(TraceHas("debug StaffEffect: direction " + std::to_string(direction) +
                             " is not 0 to 3; nothing is shown"));
    }
}

// ---------------------------------------------------------------------------
// The other pictures

TEST_F(StaffRoll, TheScrollerFadesTheMusicOutOnceAbove320) {
    Save.bgm = 5;
    Save.bgmVolume = 100;
    auto* b = static_cast<StaffPictureB*>(MakePicture(0, 4, {3, 0, 330, 1}));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->x, 624 - 30);
    Frames(10);
    EXPECT_EQ(b->y, 320);
    EXPECT_EQ(Save.bgm, 5);
    Frame();
    EXPECT_EQ(Save.bgm, -1);
    EXPECT_EQ(Save.bgmVolume, 0);
    EXPECT_EQ(b->musicFlag, -1);
    Save.bgm = 7;
    Frames(5);
    EXPECT_EQ(Save.bgm, 7);
    // Without the flag the music is left alone.
    Command(23, {0});
    Frame();
    MakePicture(0, 4, {3, 0, 330, 0});
    Frames(40);
    EXPECT_EQ(Save.bgm, 7);
}

TEST_F(StaffRoll, TheBandLiesOneRowOutsideTheCellAndGrowsFromItsSide) {
    // Cell 60 x 24 with its origin at (30, 12) at y 240: rows 228 to 251,
    // so the band's edges are rows 227 and 253.
    auto* c = static_cast<StaffPictureC*>(MakePicture(0, 5, {200, 240, 3, 0}));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->bandTop, 227);
    EXPECT_EQ(c->bandBottom, 253);
    EXPECT_EQ(c->layer, LAYER_TOP);
    // After one frame (value 16 of 136) the band reaches 75 columns in
    // from the left (x < 320).
    Frame();
    Picture screen = Compose();
    EXPECT_EQ(Columns(screen, 240, 241, kGrey).first, 0);
    EXPECT_EQ(screen.At(74, 240), Alpha(kGrey, 0, 15 >> 3));
    EXPECT_EQ(screen.At(75, 240), kGrey);
    Frames(15);
    ASSERT_EQ(c->state, 1);
    screen = Compose();
    const std::pair<int32_t, uint16_t> kRows[] = {
        {224, kGrey},
        {225, Alpha(kGrey, 0, 4)},
        {226, Alpha(kGrey, 0, 8)},
        {227, Alpha(kGrey, 0, 16)},
        {252, Alpha(kGrey, 0, 16)},
        {253, Alpha(kGrey, 0, 8)},
        {254, Alpha(kGrey, 0, 4)},
        {255, kGrey},
    };
    for (const auto& [row, want] : kRows) {
        EXPECT_EQ(screen.At(0, row), want) << row;
        EXPECT_EQ(screen.At(639, row), want) << row;
    }
    // A cell right of the middle: the band comes from the right.
    Command(23, {0});
    Frames(16);
    MakePicture(0, 5, {500, 240, 3, 0});
    Frame();
    screen = Compose();
    EXPECT_EQ(screen.At(564, 240), kGrey);
    EXPECT_EQ(screen.At(565, 240), Alpha(kGrey, 0, 1));
    EXPECT_EQ(screen.At(639, 240), Alpha(kGrey, 0, 1));
}

TEST_F(StaffRoll, CinemaBarsDarkenThirtyOneRowsAtEachEdge) {
    MakePicture(0, 6, {});
    const Picture screen = Compose();
    // Alpha 248 - 8 i: 31/32 black at the edge, 1/32 in row 30.
    for (int32_t i = 1; i <= 30; ++i) {
        const uint16_t want = Alpha(kGrey, 0, (248 - 8 * i) >> 3);
        EXPECT_EQ(screen.At(0, i), want) << i;
        EXPECT_EQ(screen.At(639, kH - 1 - i), want) << i;
    }
    for (int32_t row : {0, kH - 1}) {
        const Rgb edge = Split(screen.At(320, row));
        EXPECT_EQ(edge.r, 0);
        EXPECT_LE(edge.g, 1);
        EXPECT_EQ(edge.b, 0);
    }
    EXPECT_EQ(Columns(screen, 31, kH - 31, kGrey), std::make_pair(0, 0));
    Command(23, {0});
    Frame();
    EXPECT_TRUE(Objects<CinemaBars>().empty());
}

TEST_F(StaffRoll, TheKeeperHoldsItsSetWhileItLives) {
    MakePicture(0, 0, {0});
    MakePicture(1, 3, {100, 100, 0});
    AniFile* staff = PictureSlots[1]->ani;
    ASSERT_NE(staff, nullptr);
    EXPECT_EQ(AnimCache->RefCount(staff), 2);
    Command(23, {1});
    Frames(20);
    EXPECT_EQ(AnimCache->RefCount(staff), 1);
    EXPECT_EQ(PictureSlots[0]->ani, staff);
    Command(23, {0});
    Frame();
    EXPECT_EQ(AnimCache->RefCount(staff), 0);
}

}  // namespace
