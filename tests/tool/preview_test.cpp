// The sprite preview: the picture the panel presents, over a sprite file
// written by the SPR writer and loaded through the project's sprite-file
// list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/sprite.h"
#include "engine/surfslot.h"
#include "platform/gfx/ddraw.h"
#include "platform/host/host_dialogsim.h"
#include "platform/io/archives.h"
#include "platform/io/pacarchive.h"
#include "platform/io/path.h"
#include "tests/tool/moveedit_fixture.h"
#include "tool/preview.h"
#include "tools/fixtures/gfxwriters.h"
#include "tools/fixtures/sprwriter.h"

namespace {

// Sprite file 0 "Bmp\solid.spr": one 32 x 64 chip standing on its origin
// (left half red, right half the colour key); animation 0 shows it,
// animation 1 a frame whose bitmap is missing. Sprite file 1 is never
// loaded.
class PreviewTest : public tool_test::MoveEditTest {
protected:
    // Each ASSERT here ends SetUp at once, but gtest still runs TearDown, so TearDown has to cope
    // with a half-built fixture. The steps depend on each other: the display comes first, then the
    // files on disk, then the archive and database rows that lead to them, and the viewer last.
    void SetUp() override {
        MoveEditTest::SetUp();
        uint32_t fullScreen = 1;
        ASSERT_EQ(DD_Init(nullptr, 640, 480, 16, &fullScreen), 1);
        ASSERT_EQ(Spr_Init(), 1);
        ASSERT_FALSE(dir_.path().empty());
        saved_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.path());
        std::filesystem::create_directories(dir_.At("Bmp"));
        FixturePicture half{32, 64, std::vector<uint32_t>(32 * 64, 0)};
        // Only columns 0 to 15 turn red. Columns 16 to 31 keep the 0 from the fill, which is the
        // colour key, so the grid can be seen through them.
        for (int32_t y = 0; y < 64; ++y)
            for (int32_t x = 0; x < 16; ++x)
                half.rgb[size_t(y) * 32 + size_t(x)] = 0xFF0000;
        Write("Bmp/solid.bmp", Fixture_BmpWrite(half, {}));
        std::vector<uint8_t> spr;
        std::string error;
        // The offset -16, -64 spreads the 32 x 64 chip over x -16 to 16 and y -64 to 0 around the
        // origin, so the red half lies left of and above it. Animation 0 has three steps, all on
        // frame 0; animation 1 has a single step on frame 1, whose bitmap "gone" is never written
        // to disk.
        ASSERT_EQ(Fixture_SprFromText("bitmap solid\nbitmap gone\n"
                                      "frame\nchip 0 -16 -64 16 0 0 0 32 64\n"
                                      "frame\nchip 1 -16 -64 16 0 0 0 32 64\n"
                                      "anim 0 0/3 0/3 0/1\nanim 1 1/0\n",
                                      &spr, &error),
                  1)
            << error;
        Write("Bmp/solid.spr", spr);
        archive_.Init();
        ASSERT_EQ(archive_.AddFolder("Bmp"), 1);
        BattleArchive = &archive_;
        ASSERT_EQ(Path_SetBaseDir(), 1);
        for (int32_t i = 0; i < 2; ++i) {
            // The runtime count is kept in a local that restarts at i, the number of entries
            // already added, so both arrays grow in step and share one index.
            int32_t runtimes = i;
            ASSERT_EQ(Obj_Add(&DbRoot.objs, &DbRoot.objCount, i), 1);
            ASSERT_EQ(ObjRuntime_Add(&DbRuntime.objs, &runtimes, i), 1);
        }
        std::snprintf(DbRoot.objs[0].path, sizeof DbRoot.objs[0].path, "Bmp\\solid.spr");
        std::snprintf(DbRoot.objs[1].path, sizeof DbRoot.objs[1].path, "Bmp\\none.spr");
        Obj_Load(0);
        ASSERT_GE(DbRuntime.objs[0].sprSlot, 0);
        // Packed after DD_Init, so the values can be compared directly with the 16-bit pixels of
        // the presented picture.
        red_ = DD_PackColor(255, 0, 0);
        grey_ = DD_PackColor(128, 128, 128);
        blue_ = DD_PackColor(0, 0, 255);
        SpriteView_Open();
        ASSERT_NE(DlgSim_Window(PREVIEW_TEMPLATE), nullptr);
        ASSERT_EQ(DlgSim_Click(PREVIEW_TEMPLATE, "1047"), DLGSIM_OK);  // grid to the centre
    }
    void TearDown() override {
        Tool_Close();
        Db_FreeAll();
        Spr_Shutdown();
        for (int32_t i = 0; i < SURFSLOT_COUNT; ++i) {
            // A slot may be held more than once, so it is released until its count reaches 0,
            // before DD_Release. The call gets a copy of the index, which keeps the loop counter
            // out of its reach.
            while (SurfSlots[i].refCount != 0) {
                int32_t slot = i;
                SurfSlot_Release(&slot);
            }
        }
        DD_Release();
        // The global points at a member of this fixture and must not outlive it.
        BattleArchive = nullptr;
        // saved_ is still empty when SetUp stopped before storing it; there is then no directory
        // to return to.
        if (!saved_.empty())
            std::filesystem::current_path(saved_);
        MoveEditTest::TearDown();
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream out(dir_.At(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // The presented picture.
    std::vector<uint16_t> Picture() {
        // The checks are EXPECT because gtest's ASSERT macros only work in functions returning
        // void.
        std::vector<uint16_t> pixels;
        int32_t w = 0, h = 0;
        bool is555 = false;
        EXPECT_EQ(DlgSim_Picture(PREVIEW_TEMPLATE, "2051", &pixels, &w, &h, &is555), DLGSIM_OK);
        EXPECT_EQ(w, PREVIEW_WIDTH);
        EXPECT_EQ(h, PREVIEW_HEIGHT);
        return pixels;
    }
    // Pixels are stored row by row, and x and y must lie inside the preview, as the index is not
    // checked.
    static uint16_t At(const std::vector<uint16_t>& p, int32_t x, int32_t y) {
        return p[size_t(y) * PREVIEW_WIDTH + size_t(x)];
    }
    // The rectangle of red pixels (right, bottom exclusive); all -1 for none.
    static Rect RedBox(const std::vector<uint16_t>& p, uint16_t red) {
        Rect r{-1, -1, -1, -1};
        for (int32_t y = 0; y < PREVIEW_HEIGHT; ++y) {
            for (int32_t x = 0; x < PREVIEW_WIDTH; ++x) {
                if (At(p, x, y) != red)
                    continue;
                // left doubles as the "nothing found yet" mark, since a real x is never negative.
                // The first red pixel makes a 1 x 1 box, and later ones widen it.
                if (r.left < 0) {
                    r = {x, y, x + 1, y + 1};
                    continue;
                }
                r.left = std::min(r.left, x);
                r.top = std::min(r.top, y);
                r.right = std::max(r.right, x + 1);
                r.bottom = std::max(r.bottom, y + 1);
            }
        }
        return r;
    }
    std::string Message() {
        std::string line;
        EXPECT_EQ(DlgSim_Get(PREVIEW_TEMPLATE, "2050", &line), DLGSIM_OK);
        return line;
    }

    TempDir dir_{"tess-preview"};
    std::filesystem::path saved_;
    PacArchive archive_;
    uint16_t red_ = 0, grey_ = 0, blue_ = 0;
};

// The grid point is at 120, 120 and the red half is 16 x 64 at 100 %. At 200 % it is 32 x 128, so
// left is 120 - 32 = 88 and top would be -8, which is cut to 0. At 25 % it is 4 x 16, giving 116
// and 104.
TEST_F(PreviewTest, TheSpriteIsMagnifiedByWholeBlocksWithItsOriginOnTheGridPoint) {
    const struct {
        const char* button;
        Rect red;  // the red half of the chip
        int32_t block;
    } cases[] = {
        {"1045", {88, 0, 120, 120}, 2},  // 200 %: 2 x 2 blocks, cut at the top
        {"1043", {104, 56, 120, 120}, 1},
        {"1040", {116, 104, 120, 120}, 1},  // 25 %: every fourth pixel
        {"1046", {72, 0, 120, 120}, 3},     // 300 %: cut at the top
    };
    // The zoom buttons redraw with the last frame drawn.
    Preview_SetSprite(0, 0, 0);
    Preview_Redraw(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_EQ(DlgSim_Click(PREVIEW_TEMPLATE, c.button), DLGSIM_OK);
        const std::vector<uint16_t> p = Picture();
        const Rect r = RedBox(p, red_);
        EXPECT_EQ(r.left, c.red.left);
        EXPECT_EQ(r.top, c.red.top);
        EXPECT_EQ(r.right, c.red.right);
        EXPECT_EQ(r.bottom, c.red.bottom);
        // Solid inside: nothing but red within the box.
        int32_t others = 0;
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x)
                others += At(p, x, y) != red_;
        EXPECT_EQ(others, 0);
        // A width that is no multiple of the block would mean a partly drawn column; at 300 % it
        // is 120 - 72 = 48, or 16 blocks of 3.
        EXPECT_EQ((r.right - r.left) % c.block, 0);
        // The grid lines show through the transparent half and the
        // background around it.
        EXPECT_EQ(At(p, 120, 100), grey_);
        EXPECT_EQ(At(p, 130, 100), 1);
        EXPECT_EQ(At(p, 10, 120), grey_);
        EXPECT_EQ(At(p, 10, 10), 1);
    }
}

TEST_F(PreviewTest, NoCellOrAnUnloadedFileIsAllBlue) {
    const struct {
        const char* name;
        int32_t file, animation, frame;
    } cases[] = {
        {"an animation without steps", 0, 5, 0},
        {"a frame past the animation", 0, 0, 3},
        {"a file never loaded", 1, 0, 0},
        {"a file outside the database", 7, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a visible sprite, so a blue picture cannot be left over from the
        // case before.
        Preview_SetSprite(0, 0, 0);
        Preview_Redraw(0);
        ASSERT_NE(RedBox(Picture(), red_).left, -1);
        Preview_SetSprite(c.file, c.animation, 0);
        Preview_Redraw(c.frame);
        const std::vector<uint16_t> p = Picture();
        // The count covers the whole panel, so not even a grid line may be drawn.
        EXPECT_EQ(std::count(p.begin(), p.end(), blue_), PREVIEW_WIDTH * PREVIEW_HEIGHT);
    }
    // A negative file other than -999 keeps the slot.
    Preview_SetSprite(0, 0, 0);
    // Red must still show afterwards, so the -999 given for the other two arguments must not lose
    // the sprite either.
    Preview_SetSprite(-1, -999, -999);
    Preview_Redraw(0);
    EXPECT_NE(RedBox(Picture(), red_).left, -1);
}

TEST_F(PreviewTest, APressMovesTheGridPointAndTheSpriteWithIt) {
    Preview_SetSprite(0, 0, 0);
    Preview_Redraw(0);
    // Sets 100 % explicitly, as the expected box is worked out for that zoom.
    ASSERT_EQ(DlgSim_Click(PREVIEW_TEMPLATE, "1043"), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Press(PREVIEW_TEMPLATE, "2051", 60, 200), DLGSIM_OK);
    const std::vector<uint16_t> p = Picture();
    const Rect r = RedBox(p, red_);
    // The box ends at the pressed point: 60 - 16 = 44 and 200 - 64 = 136.
    EXPECT_EQ(r.left, 44);
    EXPECT_EQ(r.top, 136);
    EXPECT_EQ(r.right, 60);
    EXPECT_EQ(r.bottom, 200);
    EXPECT_EQ(At(p, 60, 5), grey_);
    EXPECT_EQ(At(p, 5, 200), grey_);
    // The old vertical line at x 120 must be gone, not just joined by a new one.
    EXPECT_EQ(At(p, 120, 5), 1);
}

TEST_F(PreviewTest, AFrameWithAnUnloadedBitmapShowsTheWarning) {
    Preview_SetSprite(0, 1, 0);
    Preview_Redraw(0);
    EXPECT_NE(Message().find(U8(u8"※兵士よ！ロードしていないＢＭＰがあるー！")), std::string::npos);
    // Going back to a frame whose bitmap is loaded must clear the warning; the shorter search text
    // catches any remainder of it.
    Preview_SetSprite(0, 0, 0);
    Preview_Redraw(0);
    EXPECT_EQ(Message().find(U8(u8"※兵士よ")), std::string::npos);
}

TEST_F(PreviewTest, TheViewerHasNoCloseBox) {
    // The close request has to be refused, and the window must still count as open afterwards.
    EXPECT_NE(DlgSim_Close(235), DLGSIM_OK);
    EXPECT_TRUE(Tool_IsOpen(TW_SPRITE_VIEW));
}

}  // namespace
