// Surfaces: creation limits, lock and description, fills, save and restore.
#include <cstring>

#include "tests/support/display_fixture.h"

namespace {

using SurfaceTest = SurfaceFixture;

// Each row checks three things: whether a surface is made, that a refusal leaves the live count
// unchanged, and that the release brings the count back. The size rows sit on both sides of the
// limits 1 and SURF_MAX_SIZE.
TEST_F(SurfaceTest, CreateRefusesBadSizesAndCaps) {
    struct Case {
        int32_t width, height;
        uint32_t caps;
        bool made;
    };
    const Case cases[] = {
        {1, 1, SURF_SYSTEMMEMORY, true},
        {SURF_MAX_SIZE, 1, SURF_VIDEOMEMORY, true},
        {1, SURF_MAX_SIZE, SURF_SYSTEMMEMORY, true},
        {0, 10, SURF_SYSTEMMEMORY, false},
        {10, 0, SURF_SYSTEMMEMORY, false},
        {-1, 10, SURF_SYSTEMMEMORY, false},
        {10, INT32_MIN, SURF_SYSTEMMEMORY, false},
        {SURF_MAX_SIZE + 1, 1, SURF_SYSTEMMEMORY, false},
        {1, SURF_MAX_SIZE + 1, SURF_SYSTEMMEMORY, false},
        {4, 4, SURFCAPS_OFFSCREEN, true},
        {4, 4, 0, false},
        {4, 4, SURFCAPS_PRIMARY, false},
        {4, 4, SURFCAPS_SYSTEMMEMORY, false},
        {4, 4, SURFCAPS_OFFSCREEN | SURFCAPS_PRIMARY, false},
        {4, 4, SURF_SYSTEMMEMORY | SURFCAPS_VIDEOMEMORY, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " caps " << c.caps);
        // Taken afresh for each row, so the checks are relative and don't depend on how many
        // surfaces are already alive.
        int32_t before = Surf_GetCount();
        Surface* surface = Surf_Create(c.width, c.height, c.caps);
        EXPECT_EQ(surface != nullptr, c.made);
        EXPECT_EQ(Surf_GetCount(), before + (c.made ? 1 : 0));
        // Runs for refused rows too, with a null pointer, which must leave the count as it is.
        Surf_Release(surface);
        EXPECT_EQ(Surf_GetCount(), before);
    }
}

TEST_F(SurfaceTest, NewSurfaceIsClearedAndDescribed) {
    Surface* surface = Surf_Create(5, 3, SURF_VIDEOMEMORY);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(PixelsOf(surface), std::vector<uint16_t>(15, 0));

    SurfaceDesc desc;
    ASSERT_EQ(Surf_GetDesc(surface, &desc), 1);
    EXPECT_EQ(desc.width, 5);
    EXPECT_EQ(desc.height, 3);
    // Five pixels of two bytes each, with no padding at the end of the row.
    EXPECT_EQ(desc.pitch, 10);
    // A description alone gives no access to the pixels; the same field is filled by Surf_Lock
    // below.
    EXPECT_EQ(desc.pixels, nullptr);
    EXPECT_EQ(desc.bitCount, 16u);
    EXPECT_TRUE(desc.caps & SURFCAPS_VIDEOMEMORY);
    EXPECT_FALSE(desc.caps & SURFCAPS_SYSTEMMEMORY);
    EXPECT_EQ(desc.hasColorKey, 0u);

    // The key is set before the lock so that the lock's own description has to report it. The
    // single value comes back as both ends of the key range.
    ASSERT_EQ(Surf_SetColorKey(surface, 0x0042), 1);
    ASSERT_EQ(Surf_Lock(surface, &desc), 1);
    EXPECT_NE(desc.pixels, nullptr);
    EXPECT_EQ(desc.hasColorKey, 1u);
    EXPECT_EQ(desc.colorKeyLow, 0x0042u);
    EXPECT_EQ(desc.colorKeyHigh, 0x0042u);
    // Rows are exactly pitch bytes apart: the last pixel of the surface is
    // the last element of its block.
    auto* bytes = reinterpret_cast<uint8_t*>(desc.pixels);
    *reinterpret_cast<uint16_t*>(bytes + 2 * desc.pitch + 4 * 2) = 0xBEEF;
    EXPECT_EQ(Surf_Unlock(surface), 1);
    EXPECT_EQ(Surf_Unlock(surface), 0);  // not locked any more
    // The write went to byte 2 x 10 + 4 x 2 = 28, which is element 14 of the 15.
    EXPECT_EQ(PixelsOf(surface).back(), 0xBEEF);
    Surf_Release(surface);
}

// Off-screen plain, with or without the system-memory bit, is one kind: a
// surface in system memory, saved and restored as one.
TEST_F(SurfaceTest, PlainOffScreenWithOrWithoutTheMemoryBitIsSystemMemory) {
    // The cast gives both list elements one type, which a braced list in a range-for needs.
    for (uint32_t caps : {SURF_SYSTEMMEMORY, (uint32_t)SURFCAPS_OFFSCREEN}) {
        SCOPED_TRACE(::testing::Message() << "caps " << caps);
        Surface* surface = Surf_Create(3, 2, caps);
        ASSERT_NE(surface, nullptr);
        SurfaceDesc desc;
        ASSERT_EQ(Surf_GetDesc(surface, &desc), 1);
        // Compared as a whole value, not bit by bit: both requests must be described by the same
        // caps, including the bit that the second one left out.
        EXPECT_EQ(desc.caps, SURF_SYSTEMMEMORY);

        SurfaceImage* image = Surf_Save(surface);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->inSystemMemory, 1u);
        // The original goes before the restore, so the new surface can rest on nothing but the
        // image.
        Surf_Release(surface);
        Surface* restored = Surf_Restore(&image);
        ASSERT_NE(restored, nullptr);
        ASSERT_EQ(Surf_GetDesc(restored, &desc), 1);
        EXPECT_EQ(desc.caps, SURF_SYSTEMMEMORY);
        Surf_Release(restored);
    }
}

TEST_F(SurfaceTest, NullArgumentsAreRefused) {
    SurfaceDesc desc;
    Surface* surface = Surf_Create(2, 2, SURF_SYSTEMMEMORY);
    EXPECT_EQ(Surf_SetColorKey(nullptr, 0), 0);
    EXPECT_EQ(Surf_Lock(nullptr, &desc), 0);
    EXPECT_EQ(Surf_Lock(surface, nullptr), 0);
    // The lock refused for its null description must not have been counted, or the surface would
    // stay locked.
    EXPECT_EQ(surface->lockCount, 0);
    EXPECT_EQ(Surf_Unlock(nullptr), 0);
    EXPECT_EQ(Surf_GetDesc(nullptr, &desc), 0);
    EXPECT_EQ(Surf_GetDesc(surface, nullptr), 0);
    EXPECT_EQ(Surf_Fill(nullptr, nullptr, 1), 0);
    EXPECT_EQ(Surf_Save(nullptr), nullptr);
    EXPECT_EQ(Surf_Restore(nullptr), nullptr);
    // Restore takes the address of the caller's image pointer, so there are two nulls to refuse:
    // no address, and an address that holds no image.
    SurfaceImage* none = nullptr;
    EXPECT_EQ(Surf_Restore(&none), nullptr);
    EXPECT_EQ(DD_ReadPixelFormat(nullptr), 0);
    Surf_Release(surface);
}

// Rectangles exclude their right and bottom edges. {3, 2, 99, 99} is cut to {3, 2, 4, 3}, which is
// the one pixel at index 2 x 4 + 3 = 11, while {4, 0, 8, 3} starts at the width 4 and so leaves
// nothing and returns 0.
TEST_F(SurfaceTest, FillIsCutToTheSurfaceAndIgnoresClipRect) {
    struct Case {
        const char* what;
        bool whole;
        Rect rect;
        int result;
        std::vector<uint16_t> after;
    };
    const uint16_t F = 0x5555;
    const Case cases[] = {
        {"whole", true, {}, 1, {F, F, F, F, F, F, F, F, F, F, F, F}},
        {"inside", false, {1, 1, 3, 2}, 1, {0, 0, 0, 0, 0, F, F, 0, 0, 0, 0, 0}},
        {"over the top left", false, {-5, -5, 2, 1}, 1, {F, F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"over the bottom right", false, {3, 2, 99, 99}, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, F}},
        {"outside", false, {4, 0, 8, 3}, 0, std::vector<uint16_t>(12, 0)},
        {"empty", false, {2, 1, 2, 3}, 0, std::vector<uint16_t>(12, 0)},
        {"inverted", false, {3, 2, 1, 0}, 0, std::vector<uint16_t>(12, 0)},
    };
    // A clip this small would change the results of the larger fills if Surf_Fill obeyed it.
    DD_SetClip(0, 0, 1, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Surface* surface = Surf_Create(4, 3, SURF_SYSTEMMEMORY);
        // The colour carries extra bits in its upper half; the expected pixels hold the low 16
        // bits, 0x5555.
        EXPECT_EQ(Surf_Fill(surface, c.whole ? nullptr : &c.rect, 0xABCD5555u), c.result);
        EXPECT_EQ(PixelsOf(surface), c.after);
        Surf_Release(surface);
    }
}

TEST_F(SurfaceTest, SaveWritesHeaderAndPackedRows) {
    Surface* surface = MakeSurface(3, 2, {1, 2, 3, 4, 5, 6});
    SurfaceImage* image = Surf_Save(surface);
    ASSERT_NE(image, nullptr);
    // Saving has to read the pixels, and must leave no lock behind.
    EXPECT_EQ(surface->lockCount, 0);
    EXPECT_EQ(image->width, 3u);
    EXPECT_EQ(image->height, 2u);
    EXPECT_EQ(image->inSystemMemory, 1u);
    EXPECT_EQ(image->colorKey, SURFIMAGE_NOKEY);
    uint16_t rows[6];
    // The rows start 16 bytes into the image and follow each other without gaps: 2 rows x 3 pixels
    // x 2 bytes = 12 bytes.
    std::memcpy(rows, reinterpret_cast<const uint8_t*>(image) + 16, sizeof(rows));
    EXPECT_EQ(std::vector<uint16_t>(rows, rows + 6), (std::vector<uint16_t>{1, 2, 3, 4, 5, 6}));
    // This image isn't handed to a successful Surf_Restore, so the caller still has to free it.
    Surf_FreeImage(image);
    Surf_Release(surface);
}

// A key of 0 and no key at all are separate cases, in both memory kinds, so a zero key must not be
// saved as a missing one.
TEST_F(SurfaceTest, SaveAndRestoreKeepPixelsKeyAndMemoryKind) {
    struct Case {
        uint32_t caps;
        bool keyed;
        uint32_t key;
    };
    const Case cases[] = {
        {SURF_SYSTEMMEMORY, true, 0},      {SURF_VIDEOMEMORY, true, 0},
        {SURF_SYSTEMMEMORY, false, 0},     {SURF_VIDEOMEMORY, false, 0},
        {SURF_SYSTEMMEMORY, true, 0xF81F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "caps " << c.caps << " key " << c.keyed << "/" << c.key);
        Surface* surface = Surf_Create(7, 5, c.caps);
        ASSERT_NE(surface, nullptr);
        std::vector<uint16_t> pixels(35);
        for (size_t i = 0; i < pixels.size(); ++i) {
            // The largest value is 34 x 1811 + 3 = 61577, which fits in 16 bits, so the 35 pixels
            // all differ and a misplaced one shows up.
            pixels[i] = static_cast<uint16_t>(i * 1811 + 3);
        }
        SurfaceDesc desc;
        Surf_Lock(surface, &desc);
        // One copy can fill the whole surface because rows have no padding: 7 pixels take exactly
        // the 14 bytes of the pitch.
        std::memcpy(desc.pixels, pixels.data(), pixels.size() * 2);
        Surf_Unlock(surface);
        if (c.keyed) {
            Surf_SetColorKey(surface, c.key);
        }
        // Counted while the original is alive; one release and one restore later the number must
        // be the same.
        int32_t count = Surf_GetCount();

        SurfaceImage* image = Surf_Save(surface);
        ASSERT_NE(image, nullptr);
        Surf_Release(surface);
        Surface* restored = Surf_Restore(&image);
        ASSERT_NE(restored, nullptr);
        // A successful restore takes the image over and clears the caller's pointer, so there is
        // nothing left to free.
        EXPECT_EQ(image, nullptr);
        EXPECT_EQ(Surf_GetCount(), count);

        ASSERT_EQ(Surf_GetDesc(restored, &desc), 1);
        EXPECT_EQ(desc.width, 7);
        EXPECT_EQ(desc.height, 5);
        EXPECT_EQ(desc.caps, c.caps);
        EXPECT_EQ(desc.hasColorKey, c.keyed ? 1u : 0u);
        if (c.keyed) {
            EXPECT_EQ(desc.colorKeyLow, c.key);
            EXPECT_EQ(desc.colorKeyHigh, c.key);
        }
        EXPECT_EQ(PixelsOf(restored), pixels);
        Surf_Release(restored);
    }
}

TEST_F(SurfaceTest, FailedRestoreLeavesTheImageWithTheCaller) {
    Surface* surface = MakeSurface(2, 1, {9, 8});
    SurfaceImage* image = Surf_Save(surface);
    // Released while the device still exists; from here on the pixels live in the image alone.
    Surf_Release(surface);
    ASSERT_NE(image, nullptr);

    DD_Release();  // no device: no surface can be made
    EXPECT_EQ(Surf_Restore(&image), nullptr);
    // Fatal on failure, because the header is written through this pointer further down.
    ASSERT_NE(image, nullptr);

    OpenWindowed();
    image->width = SURF_MAX_SIZE + 1u;  // a damaged header
    EXPECT_EQ(Surf_Restore(&image), nullptr);
    ASSERT_NE(image, nullptr);

    // With the width put right the same image restores, which shows that neither failed attempt
    // consumed or altered it.
    image->width = 2;
    Surface* restored = Surf_Restore(&image);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(PixelsOf(restored), (std::vector<uint16_t>{9, 8}));
    Surf_Release(restored);
}

}  // namespace
