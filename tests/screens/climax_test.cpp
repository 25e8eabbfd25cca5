// The climax pictures through commands 22 to 24: the half-size patch a
// move leaves in the background (and keeps after the picture is closed),
// picture 5 pinned at full size where it stands, pictures without a
// background, a picture or a whole mask; and the holder that marks the
// climax visuals seen, saving the settings once.
#include "screens/climax.h"

#include <cstring>
#include <filesystem>
#include <string>

#include "adv/config.h"
#include "tests/screens/pictures_fixture.h"

namespace {

using namespace screens_test;

constexpr uint16_t kGrey = 0x8410;

class Climax : public PicturesTest {
protected:
    void SetUp() override {
        PicturesTest::SetUp();
        background_ = Picture{kW, kH, std::vector<uint16_t>(size_t(kW) * kH, kGrey)};
    }
    // An 800 x 600 picture and its mask of that many bytes (32: opaque).
    void PutClimax(int32_t file, const Picture& p, size_t maskBytes = 800 * 600) {
        char name[32];
        std::snprintf(name, sizeof name, "Climax%02d.bmp", file);
        PutBmp(name, p);
        std::snprintf(name, sizeof name, "Climax%02d-msk.fil", file);
        PutFile(name, std::string(maskBytes, char(32)));
    }
    static Picture Solid(uint16_t colour) {
        return Picture{800, 600, std::vector<uint16_t>(800 * 600, colour)};
    }
    // The background's own picture.
    Picture Pinned() { return ReadImage(CurrentBackground ? CurrentBackground->image : nullptr); }

    Picture background_;
};

uint16_t Red() {
    return DD_PackColor(0xF8, 0, 0);
}

TEST_F(Climax, AMoveLeavesAHalfSizePatchThatStaysInTheBackground) {
    PutClimax(2, Solid(Red()));
    ShowBackground(background_);
    auto* picture = dynamic_cast<ClimaxPicture*>(MakePicture(4, 13, {1}));
    ASSERT_NE(picture, nullptr);
    Frames(16);
    EXPECT_EQ(picture->state, 1);
    Command(24, {4, 320, 240});
    EXPECT_EQ(picture->state, 2);
    Frames(15);
    EXPECT_EQ(picture->state, 2);
    EXPECT_EQ(Pinned().At(320, 240), kGrey);
    Frame();
    EXPECT_EQ(picture->state, 3);
    // 800 x 600 at half size, centred on (320, 240): (120, 90) to (520, 390).
    const Picture pinned = Pinned();
    EXPECT_TRUE(MatchesModel(pinned, [](int x, int y) {
        return x >= 120 && x < 520 && y >= 90 && y < 390 ? Red() : kGrey;
    }));
    // Closed, the picture goes; the patch stays with the background.
    Command(23, {4});
    Frame();
    EXPECT_TRUE(Objects<ClimaxPicture>().empty());
    ObjManager->DrawAll();
    EXPECT_TRUE(MatchesModel(Screen(), [](int x, int y) {
        return x >= 120 && x < 520 && y >= 90 && y < 390 ? Red() : kGrey;
    }));
    EXPECT_EQ(TraceLines("screen"), (std::vector<std::string>{"screen open ClimaxPicture",
                                                              "screen close ClimaxPicture"}));
}

TEST_F(Climax, PictureFiveIsPinnedAtFullSizeWhereItStands) {
    const Picture p = Pattern(800, 600, 11);
    PutClimax(6, p);
    ShowBackground(background_);
    auto* picture = dynamic_cast<ClimaxPicture*>(MakePicture(0, 13, {5}));
    ASSERT_NE(picture, nullptr);
    // Its entry is the slow one: 100 frames.
    Frames(99);
    EXPECT_EQ(picture->state, 0);
    Frame();
    EXPECT_EQ(picture->state, 1);
    // The target is not used: pinned at once, unscaled, at (320, 240).
    Command(24, {0, 10, 10});
    EXPECT_EQ(picture->state, 3);
    EXPECT_EQ(picture->x, 320);
    EXPECT_EQ(picture->y, 240);
    EXPECT_TRUE(MatchesModel(Pinned(), [&](int x, int y) { return p.At(x + 80, y + 60); }));
}

TEST_F(Climax, AShortMaskLeavesTheRestOut) {
    // Only the top 300 rows have mask bytes; the rest reads as transparent.
    PutClimax(2, Solid(Red()), 800 * 300);
    ShowBackground(background_);
    MakePicture(0, 13, {1});
    Frames(16);
    Command(24, {0, 320, 240});
    Frames(16);
    EXPECT_TRUE(MatchesModel(Pinned(), [](int x, int y) {
        return x >= 120 && x < 520 && y >= 90 && y < 240 ? Red() : kGrey;
    }));
    EXPECT_TRUE(
        TraceHas("debug Image: mask Climax02-msk.fil has 240000 of 480000 bytes; the "
                 "rest is transparent"));
}

struct NothingCase {
    const char* name;
    bool background, picture;
    int32_t number;
};

const NothingCase kNothing[] = {
    {"no background", false, true, 1},
    {"no background, picture 5", false, true, 5},
    {"no picture", true, false, 7},
    {"neither", false, false, 8},
};

TEST_F(Climax, WithoutABackgroundOrAPictureNothingIsPinned) {
    for (const NothingCase& c : kNothing) {
        SCOPED_TRACE(c.name);
        if (c.picture)
            PutClimax(c.number + 1, Solid(Red()));
        if (c.background)
            ShowBackground(background_);
        auto* picture = dynamic_cast<ClimaxPicture*>(MakePicture(0, 13, {c.number}));
        ASSERT_NE(picture, nullptr);
        for (int i = 0; i < 120; ++i) {
            ObjManager->DrawAll();
            Frame();
        }
        Command(24, {0, 100, 100});
        for (int i = 0; i < 20; ++i) {
            ObjManager->DrawAll();
            Frame();
        }
        // The move is over all the same.
        EXPECT_EQ(picture->state, 3);
        if (c.background) {
            EXPECT_TRUE(MatchesModel(Pinned(), [](int, int) { return kGrey; }));
        }
        if (c.picture && !c.background) {
            EXPECT_TRUE(TraceHas("debug ClimaxPicture: no background picture to pin picture " +
                                 std::to_string(c.number) + " into"));
        }
        if (!c.picture) {
            char line[96];
            std::snprintf(line, sizeof line,
                          "debug ClimaxPicture: Climax%02d.bmp cannot be read; nothing is drawn",
                          c.number + 1);
            EXPECT_TRUE(TraceHas(line));
        }
        Command(23, {-1});
        RemoveBackground();
        Frame();
    }
}

TEST_F(Climax, TheHolderMarksTheClimaxVisualsSeen) {
    PutBmp("VISUAL_CLIMAX01.bmp", Pattern(8, 8, 1));
    PutBmp("VISUAL_CLIMAX23.bmp", Pattern(8, 8, 2));
    PutClimax(3, Solid(Red()));
    auto* holder = dynamic_cast<VisualClimax*>(MakePicture(9, 14, {}));
    ASSERT_NE(holder, nullptr);
    for (int32_t v = 700; v < 716; ++v)
        EXPECT_EQ(Adv_IsVisualSeen(v), v >= 709 ? 1 : 0) << v;
    // The pictures it could read are held: 0 (VISUAL_CLIMAX01), 18
    // (Climax03) and 22 (VISUAL_CLIMAX23).
    for (int32_t i = 0; i < VisualClimax::kPictures; ++i) {
        const bool present = i == 0 || i == 18 || i == 22;
        EXPECT_EQ(holder->pictures[i] != nullptr, present) << i;
    }
    Image* held = holder->pictures[18];
    EXPECT_EQ(ImgCache->RefCount(held), 1);
    // A climax picture of the set shares it.
    MakePicture(0, 13, {2});
    EXPECT_EQ(PictureSlots[0]->image, held);
    EXPECT_EQ(ImgCache->RefCount(held), 2);
    Command(23, {-1});
    Frame();
    EXPECT_EQ(ImgCache->RefCount(held), 0);
    EXPECT_TRUE(TraceHas("debug VisualClimax: VISUAL_CLIMAX02.bmp cannot be read"));
}

TEST_F(Climax, TheSeenVisualsAreSavedTogetherAndAFailedSaveIsToldForEach) {
    // Without the settings' folder every save fails: the line comes once for
    // each visual, as marking them one by one gave it.
    MakePicture(9, 14, {});
    EXPECT_EQ(
        TraceLines("debug Cfg_WriteFile: cannot write " + std::string(BaseDir) + "Save\\Config.dat")
            .size(),
        7u);
    Command(23, {-1});
    Frame();
    // With it, one holder leaves all seven marked in the file.
    std::filesystem::create_directory(At("Save"));
    std::memset(&Config, 0, sizeof Config);
    MakePicture(9, 14, {});
    std::memset(&Config, 0, sizeof Config);
    ASSERT_EQ(Cfg_Load(), 1);
    for (int32_t v = 700; v < 716; ++v)
        EXPECT_EQ(Adv_IsVisualSeen(v), v >= 709 ? 1 : 0) << v;
}

}  // namespace
