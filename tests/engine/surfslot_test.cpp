// The surface-slot table: blank surfaces, bitmaps shared by name, reference
// counts, the table's limit, and the save and restore around a display-mode
// change.
#include "engine/surfslot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/ddraw.h"
#include "platform/io/archives.h"
#include "platform/io/pacarchive.h"
#include "tests/platform/io/io_test_util.h"
#include "tests/support/headless_display.h"
#include "tools/fixtures/gfxwriters.h"

namespace {

// In C++20 a u8 literal is made of char8_t, which std::string does not take. The cast keeps the
// same UTF-8 bytes as plain char, so they can be sought in the trace.
std::string U8(const char8_t* s) {
    return reinterpret_cast<const char*>(s);
}

class SurfSlotTable : public io_test::TempDirTest {
protected:
    void SetUp() override {
        io_test::TempDirTest::SetUp();
        ASSERT_EQ(display_.Open(false), 1);
        archive_.Init();
        BattleArchive = &archive_;
    }
    // The slot table is global and outlives the fixture, so a slot left in use would shift the
    // indices the next test expects to start at 0. The slots are emptied first, while the archive
    // and the display are still open.
    void TearDown() override {
        for (int32_t i = 0; i < SURFSLOT_COUNT; ++i) {
            while (SurfSlots[i].refCount != 0) {
                // Release drops one reference a call and writes -1 to the caller's index with the
                // last one. It gets a copy, or the while condition would then read SurfSlots[-1].
                int32_t slot = i;
                SurfSlot_Release(&slot);
            }
        }
        BattleArchive = nullptr;
        archive_.Clear();
        display_.Close();
        io_test::TempDirTest::TearDown();
    }

    // A 24-bit BMP of w x h pixels of colour rgb added to the battle-side
    // archive as name.
    void AddBmp(const std::string& name, int32_t w, int32_t h, uint32_t rgb) {
        FixturePicture p{w, h, std::vector<uint32_t>(size_t(w) * h, rgb)};
        std::vector<uint8_t> bytes = Fixture_BmpWrite(p, {});
        ASSERT_FALSE(bytes.empty());
        io_test::WriteAll(At(name), std::string(bytes.begin(), bytes.end()));
        ASSERT_EQ(archive_.AddFile(name.c_str()), 1);
    }

    HeadlessDisplay display_;
    PacArchive archive_;
};

TEST_F(SurfSlotTable, CreateMakesKeyedBlankSurfacesInTheFirstFreeSlot) {
    // The third argument chooses the memory: 0 gives system memory, 1 video memory, as the caps
    // below show. The exact indices hold because the table starts empty.
    const int32_t a = SurfSlot_Create(8, 4, 0);
    const int32_t b = SurfSlot_Create(3, 5, 1);
    ASSERT_EQ(a, 0);
    ASSERT_EQ(b, 1);
    EXPECT_EQ(SurfSlots[a].name, SURFSLOT_CREATED_NAME);
    EXPECT_EQ(SurfSlots[a].refCount, 1);
    SurfaceDesc desc;
    ASSERT_EQ(Surf_GetDesc(SurfSlots[a].surface, &desc), 1);
    EXPECT_EQ(desc.caps, SURF_SYSTEMMEMORY);
    EXPECT_EQ(desc.hasColorKey, 1u);
    EXPECT_EQ(desc.colorKeyLow, 0u);
    ASSERT_EQ(Surf_GetDesc(SurfSlots[b].surface, &desc), 1);
    EXPECT_EQ(desc.caps, SURF_VIDEOMEMORY);
    int32_t w = 0, h = 0;
    SurfSlot_GetSize(*SurfSlot_Handle(b), &w, &h);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 5);
    // w and h still hold 3 and 5 here, so the zeros show that a null surface writes both outputs
    // rather than leaving them alone.
    SurfSlot_GetSize(nullptr, &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);

    // A freed slot is the first free one again.
    int32_t slot = a;
    EXPECT_EQ(SurfSlot_Release(&slot), 1);
    EXPECT_EQ(slot, -1);
    EXPECT_EQ(SurfSlots[a].refCount, 0);
    EXPECT_EQ(SurfSlot_Create(2, 2, 0), a);
}

TEST_F(SurfSlotTable, CreateFailureShowsTheBoxAndGivesMinusOne) {
    EXPECT_EQ(SurfSlot_Create(0, 4, 0), -1);
    EXPECT_EQ(display_.TraceLines(U8(u8"サーフェスの生成に失敗")).size(), 1u);
    // A full table: every slot taken, the next creation fails the same way.
    for (int32_t i = 0; i < SURFSLOT_COUNT; ++i)
        ASSERT_EQ(SurfSlot_Create(1, 1, 0), i);
    EXPECT_EQ(SurfSlot_Count(), SURFSLOT_COUNT);
    EXPECT_EQ(SurfSlot_Create(1, 1, 0), -1);
    EXPECT_EQ(display_.TraceLines(U8(u8"サーフェスの生成に失敗")).size(), 2u);
}

TEST_F(SurfSlotTable, BitmapsAreSharedByNameWithoutRegardToCase) {
    AddBmp("Pic.bmp", 4, 2, 0xFF0000);
    const int32_t a = SurfSlot_Load("Bmp\\Pic.bmp", 0);
    ASSERT_GE(a, 0);
    EXPECT_EQ(SurfSlots[a].name, "Pic");
    // Red 0xFF0000 becomes 16-bit 5-6-5: 31 in the top five bits, 31 << 11 = 0xF800.
    EXPECT_EQ(SurfSlots[a].surface->pixels[0], 0xF800);
    // Another folder, letter case and extension case: the same bitmap.
    const int32_t b = SurfSlot_Load("other\\pIC.BMP", 0);
    EXPECT_EQ(b, a);
    EXPECT_EQ(SurfSlots[a].refCount, 2);
    // Each holder has its own index variable. The first release takes the count from 2 to 1 and
    // leaves s1 alone; the second reaches 0, frees the surface, clears the name and sets s2 to -1.
    int32_t s1 = a, s2 = b;
    EXPECT_EQ(SurfSlot_Release(&s1), 1);
    EXPECT_EQ(s1, a);  // still used
    EXPECT_EQ(SurfSlots[a].refCount, 1);
    EXPECT_EQ(SurfSlot_Release(&s2), 1);
    EXPECT_EQ(s2, -1);
    EXPECT_EQ(SurfSlots[a].refCount, 0);
    EXPECT_EQ(SurfSlots[a].surface, nullptr);
    EXPECT_TRUE(SurfSlots[a].name.empty());
}

TEST_F(SurfSlotTable, LoadFailuresGiveMinusOneWithoutABox) {
    // Unlike a failed creation, a failed load reports through the return value and shows no box,
    // and it must leave no half-taken slot behind.
    EXPECT_EQ(SurfSlot_Load("Bmp\\Missing.bmp", 0), -1);
    EXPECT_EQ(SurfSlot_Load(nullptr, 0), -1);
    EXPECT_TRUE(display_.TraceLines(" box ").empty());
    EXPECT_EQ(SurfSlot_Count(), 0);
}

TEST_F(SurfSlotTable, LongNamesAreComparedWhole) {
    // The two names first differ in their 41st character. Had the table cut them to a shorter
    // field, the second load would have found the first bitmap and returned its slot.
    const std::string stem(40, 'a');
    AddBmp(stem + "1.bmp", 2, 2, 0xFF0000);
    AddBmp(stem + "2.bmp", 2, 2, 0x0000FF);
    const int32_t a = SurfSlot_Load((stem + "1.bmp").c_str(), 0);
    const int32_t b = SurfSlot_Load((stem + "2.bmp").c_str(), 0);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(SurfSlots[b].surface->pixels[0], 0x001F);
}

TEST_F(SurfSlotTable, ReleaseOfNothingChangesNothing) {
    int32_t none = -1;
    EXPECT_EQ(SurfSlot_Release(&none), 0);
    int32_t past = SURFSLOT_COUNT;
    EXPECT_EQ(SurfSlot_Release(&past), 0);
    EXPECT_EQ(SurfSlot_Release(nullptr), 0);
    // A free slot is not counted below 0.
    int32_t free = 5;
    // Nothing was released, hence 0, yet the caller's index still becomes -1, so the caller no
    // longer points at a slot it does not hold.
    EXPECT_EQ(SurfSlot_Release(&free), 0);
    EXPECT_EQ(free, -1);
    EXPECT_EQ(SurfSlots[5].refCount, 0);
    EXPECT_EQ(SurfSlot_Handle(-1), nullptr);
    EXPECT_EQ(SurfSlot_Handle(SURFSLOT_COUNT), nullptr);
}

TEST_F(SurfSlotTable, SaveAndRestoreKeepSizeMemoryKindKeyAndPixels) {
    AddBmp("Sheet.bmp", 3, 2, 0x00FF00);
    const int32_t a = SurfSlot_Create(5, 4, 0);
    const int32_t b = SurfSlot_Create(2, 7, 1);
    const int32_t c = SurfSlot_Load("Sheet.bmp", 0);
    ASSERT_GE(c, 0);
    SurfSlots[a].surface->pixels[7] = 0x1234;
    // The handle is the address of the slot's surface pointer, not the surface itself. The pointer
    // changes across the save and restore while its address stays.
    Surface** handle = SurfSlot_Handle(a);
    const int32_t before = Surf_GetCount();

    SurfSlot_SaveAll();
    for (int32_t s : {a, b, c}) {
        EXPECT_EQ(SurfSlots[s].surface, nullptr) << s;
        EXPECT_NE(SurfSlots[s].saved, nullptr) << s;
    }
    EXPECT_EQ(Surf_GetCount(), before - 3);

    SurfSlot_RestoreAll();
    EXPECT_EQ(Surf_GetCount(), before);
    struct Want {
        int32_t slot, w, h;
        uint32_t caps;
    } wants[] = {
        {a, 5, 4, SURF_SYSTEMMEMORY}, {b, 2, 7, SURF_VIDEOMEMORY}, {c, 3, 2, SURF_SYSTEMMEMORY}};
    for (const Want& w : wants) {
        SurfaceDesc desc;
        ASSERT_EQ(Surf_GetDesc(SurfSlots[w.slot].surface, &desc), 1) << w.slot;
        EXPECT_EQ(SurfSlots[w.slot].saved, nullptr);
        EXPECT_EQ(desc.width, w.w);
        EXPECT_EQ(desc.height, w.h);
        EXPECT_EQ(desc.caps, w.caps);
        EXPECT_EQ(desc.hasColorKey, 1u);
        EXPECT_EQ(desc.colorKeyLow, 0u);
    }
    // Whoever kept the handle's address draws into the new surface.
    EXPECT_EQ(*handle, SurfSlots[a].surface);
    EXPECT_EQ((*handle)->pixels[7], 0x1234);
    // Green 0x00FF00 in 5-6-5 is 63 << 5 = 0x07E0.
    EXPECT_EQ(SurfSlots[c].surface->pixels[0], 0x07E0);
    // The names and counts came through.
    EXPECT_EQ(SurfSlots[c].name, "Sheet");
    EXPECT_EQ(SurfSlot_Load("sheet.bmp", 0), c);
    EXPECT_EQ(SurfSlots[c].refCount, 2);
}

TEST_F(SurfSlotTable, ReleaseAllFreesSurfacesAndKeepsCountsAndNames) {
    const int32_t a = SurfSlot_Create(4, 4, 0);
    const int32_t b = SurfSlot_Create(4, 4, 0);
    SurfSlot_SaveAll();
    const int32_t c = SurfSlot_Create(4, 4, 0);  // not saved
    const int32_t before = Surf_GetCount();
    SurfSlot_ReleaseAll();
    // a and b gave up their surfaces in the save, so c's is the one surface left to free; for a
    // and b the saved copy goes instead.
    EXPECT_EQ(Surf_GetCount(), before - 1);
    for (int32_t s : {a, b, c}) {
        EXPECT_EQ(SurfSlots[s].surface, nullptr);
        EXPECT_EQ(SurfSlots[s].saved, nullptr);
        EXPECT_EQ(SurfSlots[s].refCount, 1);
        EXPECT_EQ(SurfSlots[s].name, SURFSLOT_CREATED_NAME);
    }
    // With their counts kept the slots stay in use, and the tear-down has to release them although
    // they have no surface.
    EXPECT_EQ(SurfSlot_Count(), 3);
}

}  // namespace
