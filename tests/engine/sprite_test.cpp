// Sprite files and sprite objects: loading with shared bitmaps, damaged
// files refused whole, the queries' bounds; animation timing, direction
// frames, shake and the rectangle queries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/io/datastream.h"
#include "tests/engine/engine_fixture.h"
#include "tools/fixtures/encoders.h"

namespace {

using engine_test::Chip;
using engine_test::EngineTest;

// Two bitmaps, three frames (the last without chips), animations 0 and 3.
FixtureSpr SmallFile() {
    FixtureSpr spr;
    spr.bitmaps = {"sheet", "other"};
    spr.frames.resize(3);
    // Frame 0 fills fields with values that can be recognised after loading. Its second chip lies
    // inside the first one's rectangle, takes its pixels from bitmap 1 and has blend mode 8.
    spr.frames[0].wait = 4;
    spr.frames[0].unused = 0xDEADBEEF;
    spr.frames[0].chips = {Chip(0, {-8, -16, 8, 0}, {0, 0, 16, 16}),
                           Chip(1, {0, -4, 4, 0}, {0, 0, 4, 4}, 8)};
    spr.frames[0].judge[0] = {-6, -14, 6, 0};
    // Index 31 is the last judgement rectangle a frame has; the object tests see index 32 refused.
    spr.frames[0].judge[31] = {1, 2, 3, 4};
    spr.frames[1].flip = 1;
    spr.frames[1].chips = {Chip(7, {0, 0, 2, 2}, {0, 0, 2, 2})};  // no such bitmap
    // A step is a frame and a wait. Animation 0 shows frames 0, 1 and 2, and the wait of -1 ends
    // it on the last one.
    spr.anims[0].steps = {{0, 2}, {1, 0}, {2, -1}};
    // Index 3 stands for 8 directions, and mirror 1 takes the sectors past the half turn from
    // mirrored frames.
    spr.anims[3].dirIndex = 3;
    spr.anims[3].mirror = 1;
    spr.anims[3].steps = {{0, 0}};
    return spr;
}

class SprFiles : public EngineTest {
protected:
    void SetUp() override {
        // The two bitmaps carry the names SmallFile lists, plus the extension, so its files find
        // both unless a test renames one.
        EngineTest::SetUp();
        AddBmp("sheet.bmp", 16, 16, 0xFF0000);
        AddBmp("other.bmp", 4, 4, 0x0000FF);
    }
};

TEST_F(SprFiles, AFileLoadsWithItsBitmapsSharedByName) {
    // The sheet is loaded first by hand, with a folder and in other letter case. The sprite file
    // must still find this slot and not load a second copy.
    const int32_t shared = SurfSlot_Load("Bmp\\SHEET.bmp", 0);
    ASSERT_GE(shared, 0);
    const int32_t n = LoadSpr("a.spr", SmallFile());
    ASSERT_EQ(n, 0);
    const SpriteFile* f = Spr_GetFile(n);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->bitmapCount, 2);
    EXPECT_EQ(f->frameCount, 3);
    EXPECT_EQ(f->surfSlot[0], shared);
    // One reference is the test's own and one belongs to the sprite file.
    EXPECT_EQ(SurfSlots[shared].refCount, 2);
    EXPECT_EQ(f->frames[0].unused, 0xDEADBEEFu);
    EXPECT_EQ(f->frames[0].chips[1].mode, 8);
    EXPECT_EQ(f->frames[0].judge[31].bottom, 4);
    EXPECT_EQ(Spr_Count(), 1);
    EXPECT_EQ(Spr_FindFree(), 1);

    // Loading into the used slot again frees what it held first.
    ASSERT_EQ(Spr_Load(n, "a.spr", 0), 1);
    // The count stays at 2 because the reload gave up the file's old reference and took a new one.
    // A count of 3 would mean the old one had leaked.
    EXPECT_EQ(SurfSlots[shared].refCount, 2);
    Spr_Free(n, 0);
    EXPECT_EQ(Spr_GetFile(n), nullptr);
    // The surface outlives the sprite file through the test's own reference.
    EXPECT_EQ(SurfSlots[shared].refCount, 1);
    EXPECT_EQ(Spr_Count(), 0);
    Spr_Free(n, 0);  // a free slot: nothing
    EXPECT_EQ(SurfSlots[shared].refCount, 1);
}

TEST_F(SprFiles, BitmapsComeFromTheFilesFolderAndAMissingOneOnlyLosesItsChips) {
    FixtureSpr spr = SmallFile();
    // No picture of this name was added, so bitmap 1 cannot load. The file is still accepted, with
    // -1 in that surface slot.
    spr.bitmaps[1] = "gone";
    AddFile("b.spr", Fixture_SprWrite(spr));
    ASSERT_EQ(Spr_Load(2, "Bmp\\Sub\\b.spr", 0), 1);
    const SpriteFile* f = Spr_GetFile(2);
    EXPECT_GE(f->surfSlot[0], 0);
    EXPECT_EQ(f->surfSlot[1], -1);
    // Frame 0 has one chip from each bitmap, and a single missing surface is enough for the frame
    // to count as not loaded.
    EXPECT_EQ(Spr_IsFrameLoaded(2, 0), 0);
    EXPECT_EQ(Spr_IsFrameLoaded(2, 1), 0);  // its bitmap index is past the file's
    EXPECT_EQ(Spr_IsFrameLoaded(2, 2), 1);  // no chips
    EXPECT_EQ(Spr_IsFrameLoaded(2, 3), 0);
    EXPECT_EQ(Spr_GetBitmap(2, 7), nullptr);
    // The frame's rectangle leaves out the chips without a surface.
    Rect r;
    ASSERT_EQ(Spr_GetFrameRect(2, 0, &r), 1);
    EXPECT_EQ(r.left, -8);
    EXPECT_EQ(r.top, -16);
    EXPECT_EQ(r.right, 8);
    EXPECT_EQ(r.bottom, 0);
    // The first chip without a surface starts the union at the origin.
    ASSERT_EQ(Spr_GetFrameRect(2, 1, &r), 1);
    // Its one chip would span 0 to 2, but it has no surface. The call still returns 1, with an
    // empty rectangle at the origin, so a result of 1 does not promise an area.
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 0);
}

TEST_F(SprFiles, AFileWithoutFramesLoads) {
    FixtureSpr spr;
    AddFile("empty.spr", Fixture_SprWrite(spr));
    ASSERT_EQ(Spr_Load(5, "empty.spr", 0), 1);
    EXPECT_NE(Spr_GetFile(5), nullptr);
    EXPECT_EQ(Spr_Count(), 1);
    EXPECT_EQ(Spr_GetFrame(5, 0), nullptr);
    // An object can be created on a file that has no frame 0. The missing frame shows later, as a
    // null frame and a draw that returns 0.
    EXPECT_EQ(SprObj_Create(0, 0, 128, 0, 0, 5, 0), 1);
    EXPECT_EQ(SprObj_GetFrame(0), nullptr);
    EXPECT_EQ(SprObj_DrawSprite(BackBuffer, 0), 0);
}

TEST_F(SprFiles, TheQueriesCheckTheirBounds) {
    const int32_t n = LoadSpr("a.spr", SmallFile());
    ASSERT_GE(n, 0);
    struct AnimCase {
        int32_t file, anim, step, want;
    };
    // Animation 0 has three steps, so step 2 gives frame 2 and step 3 gives -1. Animation 7 is in
    // range but has no steps, and 512 is one past the table. File 79 is the last slot and is free;
    // 80 lies past the end.
    const AnimCase anims[] = {
        {n, 0, 0, 0},   {n, 0, 2, 2},    {n, 0, 3, -1},  {n, 0, -1, -1}, {n, 7, 0, -1},
        {n, -1, 0, -1}, {n, 512, 0, -1}, {79, 0, 0, -1}, {80, 0, 0, -1}, {-1, 0, 0, -1},
    };
    for (const AnimCase& c : anims)
        EXPECT_EQ(Spr_GetAnimFrame(c.file, c.anim, c.step), c.want)
            << c.file << " " << c.anim << " " << c.step;

    Rect r = {};
    EXPECT_EQ(Spr_GetChipSrcRect(&r, n, 0, 1), 1);
    EXPECT_EQ(r.right, 4);
    // The rows go past each bound in turn: chip 2 of two, frame 3 of three, a negative index for
    // both, file slot 9, which is free, and 99, which does not exist.
    for (const auto& [file, frame, chip] :
         {std::tuple{n, 0, 2}, std::tuple{n, 0, -1}, std::tuple{n, 3, 0}, std::tuple{n, -1, 0},
          std::tuple{9, 0, 0}, std::tuple{99, 0, 0}})
        EXPECT_EQ(Spr_GetChipSrcRect(&r, file, frame, chip), 0) << file << frame << chip;
    EXPECT_EQ(Spr_GetFrame(n, 3), nullptr);
    EXPECT_EQ(Spr_GetFrame(n, -1), nullptr);
    EXPECT_EQ(Spr_GetFrameRect(n, 9, &r), 0);
    EXPECT_EQ(Spr_Load(80, "a.spr", 0), 0);
    EXPECT_EQ(Spr_Load(-1, "a.spr", 0), 0);
    EXPECT_EQ(Spr_Load(1, "none.spr", 0), 0);
}

// Damaged files: each is refused whole, holding nothing afterwards.

std::vector<uint8_t> U16(uint32_t v) {
    // The low byte comes first, and bits above the lower 16 are dropped: 513 is 0x0201 and gives
    // the bytes 1, 2.
    return {uint8_t(v), uint8_t(v >> 8)};
}

std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST_F(SprFiles, DamagedFilesAreRefusedWithoutACrash) {
    // The damage is done to the unpacked content, which is then packed again. Unpacking succeeds
    // that way, and the damage reaches the code that reads the content.
    const std::vector<uint8_t> good = Fixture_SprUnpacked(SmallFile());
    // As many names as the count claims follow it, each one letter and its closing zero, so the
    // list of names does not run out early.
    std::vector<uint8_t> names513 = U16(513);
    for (int i = 0; i < 513; ++i)
        names513.insert(names513.end(), {'a', 0});
    std::vector<uint8_t> manyChips = good;
    // Frame 0's chip count (after the two names and the frame count).
    const size_t frame0 = 2 + 6 + 6 + 2;
    // Both count bytes set to 0xFF claim 65535 chips, far more than the content holds.
    manyChips[frame0] = 0xFF;
    manyChips[frame0 + 1] = 0xFF;
    std::vector<uint8_t> manySteps = good;
    // Animation 3's step count: behind the frames, 4 bytes per empty
    // animation and 12 for the three steps of animation 0.
    const size_t anims = good.size() - (512 * 4 + 3 * 4 + 1 * 4);
    // Counted from the start of the table: 4 + 12 bytes for animation 0 with its steps, then 4
    // each for the empty animations 1 and 2, which makes 24. Animation 3's count begins there, and
    // it becomes 0xF0F0 = 61680 steps.
    manySteps[anims + 4 + 12 + 4 + 4] = 0xF0;
    manySteps[anims + 4 + 12 + 4 + 4 + 1] = 0xF0;
    FixtureSpr far = SmallFile();
    // The value fits the field's 32 bits, so it can be stored and read back; it is the range check
    // on coordinates that must refuse it.
    far.frames[0].chips[0].dst.right = 40000;
    FixtureSpr farJudge = SmallFile();
    // Frame 2 has no chips, so its judgement rectangles must be checked even where there is
    // nothing to draw.
    farJudge.frames[2].judge[5].left = INT32_MIN;
    std::vector<uint8_t> huge = {'S', 'P', 'R', 0xF0, 0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0xFF};

    struct Case {
        const char* name;
        std::vector<uint8_t> file;
    };
    const std::vector<Case> cases = {
        {"empty file", {}},
        {"not SPR", Cat({{'S', 'P', 'Q'}, Fixture_LzPackEncode(good.data(), good.size())})},
        {"magic only", {'S', 'P', 'R'}},
        {"513 bitmaps", Fixture_SprPack(names513)},
        {"a name without its end", Fixture_SprPack(Cat({U16(1), {'a', 'b', 'c'}}))},
        {"no frame count", Fixture_SprPack(Cat({U16(1), {'a', 0}}))},
        {"frames past the end", Fixture_SprPack(Cat({U16(0), U16(3), std::vector<uint8_t>(40)}))},
        {"chips past the end", Fixture_SprPack(manyChips)},
        {"animation table short",
         Fixture_SprPack(std::vector<uint8_t>(good.begin(), good.end() - 4))},
        {"steps past the end", Fixture_SprPack(manySteps)},
        {"huge unpacked size", huge},
        {"a chip reaching past 32767", Fixture_SprWrite(far)},
        {"a judgement rectangle reaching past -32767", Fixture_SprWrite(farJudge)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddFile("bad.spr", c.file);
        EXPECT_EQ(Spr_Load(4, "bad.spr", 0), 0);
        EXPECT_EQ(Spr_GetFile(4), nullptr);
        // No surface slot may stay in use, even if bitmaps were loaded before the damage was
        // found.
        EXPECT_EQ(SurfSlot_Count(), 0);
        // All cases add their file under the same name, so the archive is emptied and set up again
        // before the next one.
        archive_.Clear();
        archive_.Init();
    }
}

TEST_F(SprFiles, EveryCutOfAFileIsRefused) {
    const std::vector<uint8_t> good = Fixture_SprUnpacked(SmallFile());
    const std::vector<uint8_t> file = Fixture_SprPack(good);
    // Successful loads are added up over both loops, so one check after them covers all the cuts.
    int32_t accepted = 0;
    // The packed file cut anywhere, and the content cut anywhere and packed
    // again.
    // (A memory stream of size 0 has no end: the empty file is a case of
    // its own above.)
    for (size_t len = 1; len < file.size(); ++len) {
        DataStream s;
        s.OpenMemory(const_cast<uint8_t*>(file.data()), uint32_t(len));
        accepted += Spr_LoadStream(6, &s, "cut.spr", 0);
    }
    // The content is cut at 0, 5, 10 and so on. Each piece is packed as a complete file, so the
    // refusal has to come from reading the content and not from unpacking.
    for (size_t len = 0; len < good.size(); len += 5) {
        const std::vector<uint8_t> cut = Fixture_SprPack({good.begin(), good.begin() + len});
        DataStream s;
        s.OpenMemory(const_cast<uint8_t*>(cut.data()), uint32_t(cut.size()));
        accepted += Spr_LoadStream(6, &s, "cut.spr", 0);
    }
    EXPECT_EQ(accepted, 0);
    EXPECT_EQ(SurfSlot_Count(), 0);
    // And the whole of it loads.
    DataStream s;
    s.OpenMemory(const_cast<uint8_t*>(file.data()), uint32_t(file.size()));
    // The uncut file loads into the slot that refused all the cuts. This shows that the cuts
    // themselves caused the refusals and that slot 6 stayed usable.
    EXPECT_EQ(Spr_LoadStream(6, &s, "cut.spr", 0), 1);
}

// Sprite objects.

class SprObjects : public EngineTest {
protected:
    // The small file is extended to 13 frames, and object 0 shows its frame 0 at (50, 60). The
    // tests change that object through o_.
    void SetUp() override {
        EngineTest::SetUp();
        AddBmp("sheet.bmp", 16, 16, 0xFF0000);
        AddBmp("other.bmp", 4, 4, 0x0000FF);
        FixtureSpr spr = SmallFile();
        // Frames 3 to 12 for the direction tests, one chip each.
        for (int i = 0; i < 10; ++i) {
            FixtureSprFrame f;
            f.chips = {Chip(0, {-4, -8, 4, 0}, {0, 0, 8, 8})};
            spr.frames.push_back(f);
        }
        // Neither wait is negative, so this animation can loop: frame 0 shows for two passes and
        // frame 1 for one.
        spr.anims[1].steps = {{0, 1}, {1, 0}};
        // Mirror 2 is the four-way kind, which mirrors on both axes and so needs the fewest
        // frames.
        spr.anims[4].dirIndex = 3;
        spr.anims[4].mirror = 2;
        spr.anims[4].steps = {{3, 0}};
        spr.anims[5].dirIndex = 2;  // 4 directions, mirror 1
        spr.anims[5].mirror = 1;
        spr.anims[5].steps = {{3, 0}};
        spr.anims[6].dirIndex = 1;  // 2 directions, mirror 1
        spr.anims[6].mirror = 1;
        spr.anims[6].steps = {{3, 0}};
        // SmallFile starts this animation at frame 0. It is moved to frame 3, so that the frames
        // added above serve as its directions.
        spr.anims[3].steps = {{3, 0}};
        file_ = LoadSpr("a.spr", spr);
        ASSERT_GE(file_, 0);
        ASSERT_EQ(SprObj_Create(0, 0, 128, 50, 60, file_, 0), 1);
        o_ = SprObjs[0];
    }
    int32_t file_ = -1;
    SpriteObject* o_ = nullptr;
};

TEST_F(SprObjects, AnimationsShowEachStepForItsWaitPlusOne) {
    struct Case {
        const char* name;
        int32_t anim, loop;
        std::vector<int> frames;     // after each animation pass
        std::vector<int> animating;  // after each animation pass
    };
    const Case cases[] = {
        // Started before a frame's pass, step 0 is shown for 3 frames
        // (the start frame and two more), step 1 for one, then the last
        // step stays.
        {"waits 2, 0, -1", 0, 0, {0, 0, 0, 1, 2, 2}, {1, 1, 1, 1, 0, 0}},
        {"the same with the loop flag ends on the negative wait",
         0,
         1,
         {0, 0, 0, 1, 2},
         {1, 1, 1, 1, 0}},
        {"a loop wraps to step 0", 1, 1, {0, 0, 1, 0, 0, 1, 0}, {1, 1, 1, 1, 1, 1, 1}},
        {"without the loop flag it ends on its last step", 1, 0, {0, 0, 1, 1}, {1, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last argument restarts the animation at step 0, so a case does not depend on where
        // the one before it stopped.
        ASSERT_EQ(SprObj_AnimStart(0, c.anim, c.loop, 1), 1);
        // Starting shows the first frame at once, before any animation pass.
        EXPECT_EQ(o_->frame, 0);
        std::vector<int> frames, animating;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            SprObj_AnimateAll();
            frames.push_back(o_->frame);
            animating.push_back(o_->animating);
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(animating, c.animating);
    }
    // Refusals: no steps, out of range, not a frame object.
    EXPECT_EQ(SprObj_AnimStart(0, 7, 0, 1), 0);
    EXPECT_EQ(SprObj_AnimStart(0, 512, 0, 1), 0);
    EXPECT_EQ(SprObj_AnimStart(0, -1, 0, 1), 0);
    // No object 1 has been created; the custom object below exists but has no frames to animate.
    EXPECT_EQ(SprObj_AnimStart(1, 0, 0, 1), 0);
    SprObj_CreateCustom(2, 0, 0, nullptr);
    EXPECT_EQ(SprObj_AnimStart(2, 0, 0, 1), 0);
}

TEST_F(SprObjects, WithoutRestartTheStepStaysAndSetFileFrameStops) {
    ASSERT_EQ(SprObj_AnimStart(0, 1, 1, 1), 1);
    for (int i = 0; i < 3; ++i)
        SprObj_AnimateAll();  // to step 1, frame 1
    ASSERT_EQ(o_->frame, 1);
    // With the restart argument 0 the new animation takes over the current step. Step 1 of
    // animation 0 is also frame 1, so the picture does not change.
    ASSERT_EQ(SprObj_AnimStart(0, 0, 0, 0), 1);
    EXPECT_EQ(o_->step, 1);
    EXPECT_EQ(o_->frame, 1);
    SprObj_SetFileFrame(0, file_, 2);
    EXPECT_EQ(o_->animating, 0);
    EXPECT_EQ(o_->frame, 2);
    // Stopping an object that already stands still returns 1; 0 means there is no such object.
    EXPECT_EQ(SprObj_AnimStop(0), 1);
    EXPECT_EQ(SprObj_AnimStop(9), 0);
}

TEST_F(SprObjects, AnAnimationWhoseFileWasFreedStops) {
    ASSERT_EQ(SprObj_AnimStart(0, 1, 1, 1), 1);
    // The 0 frees the file without baking. The object stays and still names the file, so later
    // lookups have to cope with an empty slot.
    Spr_Free(file_, 0);
    // The first step lasts two passes, so four passes are enough to reach the point where the next
    // step has to be looked up in the freed file.
    for (int i = 0; i < 4; ++i)
        SprObj_AnimateAll();
    EXPECT_EQ(o_->animating, 0);
    EXPECT_EQ(SprObj_GetFrame(0), nullptr);
    EXPECT_EQ(SprObj_DrawSprite(BackBuffer, 0), 0);
    Rect r;
    EXPECT_EQ(SprObj_GetSpriteRect(0, -1, &r, 1), 0);
}

TEST_F(SprObjects, DirectionFramesByMirrorMode) {
    struct Case {
        int32_t anim;
        int32_t sector;  // of the animation's direction count
        int32_t width;   // degrees of a sector
        int32_t offset;
        uint32_t flip;
    };
    // Flip bit 1 mirrors left-right, bit 2 up-down, and 3 does both. The offset counts from the
    // animation's first direction frame, so sector 5 of animation 3 draws frame 3 + 3 = 6 mirrored
    // left-right.
    const Case cases[] = {
        // 8 directions, mirror 1: sectors 5, 6, 7 are 3, 2, 1 mirrored.
        {3, 0, 45, 0, 0},
        {3, 3, 45, 3, 0},
        {3, 4, 45, 4, 0},
        {3, 5, 45, 3, 1},
        {3, 6, 45, 2, 1},
        {3, 7, 45, 1, 1},
        // 8 directions, four-way: only sectors 0 to 2 need frames.
        {4, 0, 45, 0, 0},
        {4, 1, 45, 1, 0},
        {4, 2, 45, 2, 0},
        {4, 3, 45, 1, 2},
        {4, 4, 45, 0, 2},
        {4, 5, 45, 1, 3},
        {4, 6, 45, 2, 3},
        {4, 7, 45, 1, 1},
        // 4 directions, mirror 1: h = 2.
        {5, 1, 90, 1, 0},
        {5, 2, 90, 2, 0},
        {5, 3, 90, 1, 1},
        // 2 directions: the second mirrors the first.
        {6, 0, 180, 0, 0},
        {6, 1, 180, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("anim " + std::to_string(c.anim) + " sector " + std::to_string(c.sector));
        ASSERT_EQ(SprObj_AnimStart(0, c.anim, 0, 1), 1);
        // Sector 0 lies at 90 degrees, and the angle wraps at 360: sector 7 of 8 is 90 + 315 =
        // 405, which becomes 45.
        o_->angle = int16_t((90 + c.width * c.sector) % 360);
        EXPECT_EQ(SprObj_GetDirIndex(0), c.sector);
        uint32_t flip = 0;
        // The start value -1 is no valid offset, so a call that left it unwritten would fail the
        // check.
        int32_t offset = -1;
        SprObj_GetDirFrame(0, &flip, &offset);
        EXPECT_EQ(offset, c.offset);
        EXPECT_EQ(flip, c.flip);
        EXPECT_EQ(SprObj_GetFrame(0), Spr_GetFrame(file_, 3 + c.offset));
    }
    // A direction frame past the file's frames is not shown.
    o_->frame = 12;
    // Without mirroring, sector 5 needs a frame of its own: 12 + 5 = 17, while the file ends at
    // frame 12.
    o_->dirIndex = 3;
    o_->mirror = 0;
    o_->angle = 90 + 45 * 5;
    EXPECT_EQ(SprObj_GetFrame(0), nullptr);
}

TEST_F(SprObjects, AShakeRunsDownToNothingWithAlternatingSigns) {
    SprObj_SetShake(0, 1, 1024, 0, 256);
    // The step was given as 256, but the shake runs from 1024 down to 0, so its sign is turned to
    // match.
    EXPECT_EQ(o_->shake.step, -256);
    std::vector<int32_t> sizes;
    int32_t lastSign = 0;
    for (int i = 0; i < 7; ++i) {
        int32_t dx = 0, dy = 0;
        // The call returns the current offset and then moves the amplitude on by one step. 256
        // units make a pixel, so 1024, 768, 512 and 256 give 4, 3, 2 and 1.
        SprObj_ShakeOffset(0, &dx, &dy);
        EXPECT_EQ(dy, 0);
        sizes.push_back(std::abs(dx));
        // An offset of 0 has no sign and is left out of the check for alternation.
        if (dx != 0) {
            const int32_t sign = dx > 0 ? 1 : -1;
            EXPECT_NE(sign, lastSign);
            lastSign = sign;
        }
    }
    EXPECT_EQ(sizes, (std::vector<int32_t>{4, 3, 2, 1, 0, 0, 0}));
    EXPECT_EQ(o_->shake.amp, 0);

    // Rising, frozen, and the axes of the modes.
    SprObj_SetShake(0, 2, 0, 512, -256);
    EXPECT_EQ(o_->shake.step, 256);
    // Both start at 7 so that the zeros below prove the call wrote them. The shake begins at
    // amplitude 0, and this first call moves it on to 256.
    int32_t dx = 7, dy = 7;
    SprObj_ShakeOffset(0, &dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    // Frozen, the amplitude keeps the 256 it has reached, so the calls go on giving one pixel and
    // do not rise toward 512. Mode 2 shakes along y and leaves x at 0.
    o_->shake.freeze = 1;
    for (int i = 0; i < 3; ++i) {
        dx = dy = 0;
        SprObj_ShakeOffset(0, &dx, &dy);
        EXPECT_EQ(std::abs(dy), 1);
        EXPECT_EQ(dx, 0);
    }
    // A mode without a meaning leaves both outputs as they were.
    o_->shake.mode = 9;
    dx = dy = 5;
    SprObj_ShakeOffset(0, &dx, &dy);
    EXPECT_EQ(dx, 5);
    EXPECT_EQ(dy, 5);
}

TEST_F(SprObjects, RectanglesOfChipsFramesAndJudgements) {
    Rect r;
    // Chip index -1 asks for the whole frame, and the final 0 leaves the object's scale out.
    ASSERT_EQ(SprObj_GetSpriteRect(0, -1, &r, 0), 1);
    EXPECT_EQ(r.left, -8);
    EXPECT_EQ(r.top, -16);
    EXPECT_EQ(r.right, 8);
    EXPECT_EQ(r.bottom, 0);
    // Frame 1 mirrors left-right by its flip bits; scaled by half.
    o_->frame = 1;
    // The chip spans 0 to 2 on both axes. Mirrored left-right it spans -2 to 0 in x, and 128 / 256
    // halves that to -1 to 0. In y, 384 / 256 is one and a half, giving 0 to 3.
    o_->scaleX = 128;
    o_->scaleY = 384;
    ASSERT_EQ(SprObj_GetSpriteRect(0, 0, &r, 1), 1);
    EXPECT_EQ(r.left, -1);
    EXPECT_EQ(r.right, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.bottom, 3);
    EXPECT_EQ(SprObj_GetSpriteRect(0, 1, &r, 1), 0);
    // A frame without chips.
    o_->frame = 2;
    // The call returns 1 although there is nothing to enclose. The rectangle is inside out, left
    // greater than right, and a caller has to expect that.
    ASSERT_EQ(SprObj_GetSpriteRect(0, -1, &r, 1), 1);
    EXPECT_EQ(r.left, 999);
    EXPECT_EQ(r.top, 999);
    EXPECT_EQ(r.right, -999);
    EXPECT_EQ(r.bottom, -999);
    EXPECT_EQ(SprObj_GetSpriteRect(77, -1, &r, 1), 0);

    // Judgements: mirrored by the draw mode's bits too, scaled; negative
    // coordinates round down.
    o_->frame = 0;
    o_->mode = 0x41;  // mirror left-right, alpha
    o_->scaleX = 128;
    o_->scaleY = 256;
    ASSERT_EQ(SprObj_GetJudgeRect(0, 0, &r), 1);
    EXPECT_EQ(r.left, -3);
    EXPECT_EQ(r.right, 3);
    EXPECT_EQ(r.top, -14);
    EXPECT_EQ(SprObj_GetJudgeRect(0, 32, &r), 0);
    EXPECT_EQ(SprObj_GetJudgeRect(0, -1, &r), 0);

    // The centre flag moves a scaled object by half the size it lost.
    o_->mode = 0;
    o_->scaleX = 128;
    o_->scaleY = 128;
    o_->centre = 1;
    // Frame 0 at half scale spans (-4, -8) to (4, 0). It lost 8 on each axis, so centring adds 4,
    // which gives (0, -4). The object's position (50, 60) is not part of the result.
    ASSERT_EQ(SprObj_GetRect(0, &r), 1);
    EXPECT_EQ(r.left, -4 + 4);
    EXPECT_EQ(r.top, -8 + 4);
}

TEST_F(SprObjects, SurfaceObjectsAndColours) {
    const int32_t slot = SurfSlot_Create(40, 30, 0);
    ASSERT_EQ(SprObj_CreateSurface(3, 0, 10, 0, 0, slot, nullptr), 1);
    // A null rectangle takes the whole surface as the source.
    EXPECT_EQ(SprObjs[3]->srcW, 40);
    EXPECT_EQ(SprObjs[3]->srcH, 30);
    const Rect part = {5, 6, 25, 16};
    ASSERT_EQ(SprObj_CreateSurface(3, 0, 10, 0, 0, slot, &part), 1);  // replaces it
    EXPECT_EQ(SprObj_Count(), 2);
    SprObjs[3]->mode = 2;
    Rect r;
    // The rectangle is the part's own, 5 to 25 and 6 to 16. The up-down mirror negates and swaps
    // top and bottom, so 6 to 16 becomes -16 to -6.
    ASSERT_EQ(SprObj_GetSurfaceRect(3, &r, 0), 1);
    EXPECT_EQ(r.top, -16);
    EXPECT_EQ(r.bottom, -6);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(SprObj_GetSurfaceRect(0, &r, 0), 0);                          // a frame object
    EXPECT_EQ(SprObj_CreateSurface(4, 0, 10, 0, 0, slot + 1, nullptr), 0);  // a free slot
    EXPECT_EQ(SprObj_Create(4, 0, 10, 0, 0, 70, 0), 0);                     // no such file
    EXPECT_EQ(SprObj_Create(SPROBJ_COUNT, 0, 10, 0, 0, file_, 0), 0);
    // The refused calls left no half-made object behind in slot 4.
    EXPECT_EQ(SprObj_Get(4), nullptr);

    SprObj_SetColor(0, 0x10000, 300, 20, 30);
    EXPECT_EQ(o_->mode, 0x10000);
    // Components are cut to 8 bits: 300 & 255 is 44, and p1 becomes 44 + 20 * 256 = 5164.
    EXPECT_EQ(o_->p1, (300 & 255) | 20 << 8);
    EXPECT_EQ(o_->p2, 30);
    EXPECT_EQ(Color_Get(o_->p1, o_->p2, 0), 300 & 255);
    EXPECT_EQ(Color_Get(o_->p1, o_->p2, 1), 20);
    EXPECT_EQ(Color_Get(o_->p1, o_->p2, 2), 30);
    // A component index other than 0, 1 or 2 gives p1 back whole.
    EXPECT_EQ(Color_Get(o_->p1, o_->p2, 5), o_->p1);

    int32_t index = 3;
    // The index is passed by address and set to -1 once the object is freed, so a second call with
    // the same variable finds nothing and returns 0.
    EXPECT_EQ(SprObj_Free(&index), 1);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(SprObj_Free(&index), 0);
}

}  // namespace
