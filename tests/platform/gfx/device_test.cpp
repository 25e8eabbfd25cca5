// The display device: set-up in both modes, mode changes, the pixel format,
// the present and the initialisation failure.
#include <cstring>

#include "tests/support/display_fixture.h"

namespace {

using DeviceTest = DisplayFixture;

// The expected box as one line, with its parts divided by bars. The doubled backslash puts a
// backslash and an n into the text, not a line break.
const char* const kInitErrorBox =
    "エラー|DirectDrawの初期化に失敗しました。\\nプログラムを強制終了します。|ok";

TEST_F(DeviceTest, WindowModeOnA16BitDesktop) {
    OpenWindowed();
    EXPECT_EQ(DesktopDepth, 16);
    EXPECT_EQ(DisplayFullScreen, 0u);
    EXPECT_FALSE(Host_IsFullScreen(window_));
    // The clipper exists in window mode only; the full-screen tests below expect null here.
    ASSERT_NE(DisplayClipper, nullptr);
    EXPECT_EQ(DisplayClipper->window, window_);
    EXPECT_EQ(DisplayWindow, window_);

    ASSERT_NE(PrimarySurface, nullptr);
    EXPECT_EQ(DD_GetPrimary(), PrimarySurface);
    EXPECT_EQ(PrimarySurface->width, 640);
    EXPECT_EQ(PrimarySurface->height, 480);

    ASSERT_NE(BackBuffer, nullptr);
    SurfaceDesc desc;
    ASSERT_EQ(Surf_GetDesc(BackBuffer, &desc), 1);
    EXPECT_EQ(desc.width, 640);
    EXPECT_EQ(desc.height, 480);
    // In bytes, not pixels: 640 pixels of two bytes.
    EXPECT_EQ(desc.pitch, 1280);
    EXPECT_EQ(desc.bitCount, 16u);
    EXPECT_TRUE(desc.caps & SURFCAPS_SYSTEMMEMORY);

    EXPECT_EQ(ClipRect.left, 0);
    EXPECT_EQ(ClipRect.top, 0);
    EXPECT_EQ(ClipRect.right, 640);
    EXPECT_EQ(ClipRect.bottom, 480);
    // The primary surface and the back buffer exist by now, but they belong to the device and are
    // not counted.
    EXPECT_EQ(Surf_GetCount(), 0);
    EXPECT_TRUE(BoxLines().empty());
}

TEST_F(DeviceTest, WindowModeOnA32BitDesktopTurnsToFullScreenAndLaterSwitchIsRefused) {
    Host_SetDesktopDepth(32);
    // Asks for a window and is also an output: DD_Init writes back the mode it really used. A
    // 16-bit window cannot be had on this 32-bit desktop, so it comes back as 1.
    uint32_t fullScreen = 0;
    ASSERT_EQ(DD_Init(window_, 640, 480, 16, &fullScreen), 1);
    EXPECT_EQ(fullScreen, 1u);
    EXPECT_EQ(DesktopDepth, 32);
    EXPECT_EQ(DisplayFullScreen, 1u);
    EXPECT_TRUE(Host_IsFullScreen(window_));
    EXPECT_EQ(DisplayClipper, nullptr);

    Surface* primary = PrimarySurface;
    Surface* back = BackBuffer;
    // A mark in the back buffer shows that the refused change kept the contents. Equal pointers
    // alone would not rule out a surface made again at the same address.
    BackBuffer->pixels[7] = 0x1234;
    // The request is turned down before anything is released, so the full-screen device goes on
    // working.
    EXPECT_EQ(DD_ChangeMode(640, 480, 16, 0), 0);
    EXPECT_EQ(PrimarySurface, primary);
    EXPECT_EQ(BackBuffer, back);
    EXPECT_EQ(BackBuffer->pixels[7], 0x1234);
    EXPECT_EQ(DisplayFullScreen, 1u);
    EXPECT_NE(DisplayDevice, nullptr);
    EXPECT_TRUE(Host_IsFullScreen(window_));
    EXPECT_TRUE(BoxLines().empty());  // a refusal, not a failure

    // Full screen itself may still be re-created.
    EXPECT_EQ(DD_ChangeMode(640, 480, 16, 1), 1);
    EXPECT_NE(BackBuffer, nullptr);
}

TEST_F(DeviceTest, ChangeModeKeepsCountAndClipAndRereadsTheFormat) {
    OpenWindowed();
    // Holds the address of the global, not the surface it points to. A mode change may put a new
    // surface there, and a copied surface pointer would then be stale.
    Surface** kept = &BackBuffer;  // as the sprite engine keeps it
    Surface* surface = Surf_Create(8, 8, SURF_SYSTEMMEMORY);
    ASSERT_NE(surface, nullptr);
    // Takes a position and a size, while ClipRect stores edges: 10 + 100 = 110 and 20 + 50 = 70.
    DD_SetClip(10, 20, 100, 50);
    EXPECT_EQ(PixelFormat.maskG, 0x07E0);

    // Changed while a device is open. DD_ChangeMode has to read the layout again, which moves the
    // green mask from 0x07E0 to 0x03E0.
    Host_SetPixelFormat555(true);
    ASSERT_EQ(DD_ChangeMode(640, 480, 16, 1), 1);
    EXPECT_EQ(DisplayFullScreen, 1u);
    EXPECT_TRUE(Host_IsFullScreen(window_));
    EXPECT_EQ(DisplayClipper, nullptr);
    // The caller's surface outlives the change and stays counted; DD_Init, in contrast, starts the
    // count at 0.
    EXPECT_EQ(Surf_GetCount(), 1);
    EXPECT_EQ(ClipRect.left, 10);
    EXPECT_EQ(ClipRect.top, 20);
    EXPECT_EQ(ClipRect.right, 110);
    EXPECT_EQ(ClipRect.bottom, 70);
    EXPECT_EQ(PixelFormat.maskG, 0x03E0);
    ASSERT_NE(*kept, nullptr);
    SurfaceDesc desc;
    ASSERT_EQ(Surf_GetDesc(*kept, &desc), 1);
    EXPECT_EQ(desc.maskG, 0x03E0u);

    ASSERT_EQ(DD_ChangeMode(640, 480, 16, 0), 1);
    EXPECT_FALSE(Host_IsFullScreen(window_));
    EXPECT_NE(DisplayClipper, nullptr);
    // The surface was made before both mode changes and can still be released as usual.
    EXPECT_EQ(Surf_Release(surface), 1);
    EXPECT_EQ(Surf_GetCount(), 0);
}

TEST_F(DeviceTest, InitStartsCountAndClipAfresh) {
    OpenWindowed();
    Surface* surface = Surf_Create(8, 8, SURF_SYSTEMMEMORY);
    DD_SetClip(1, 2, 3, 4);
    DD_Release();
    uint32_t fullScreen = 1;
    ASSERT_EQ(DD_Init(window_, 320, 200, 16, &fullScreen), 1);
    // The count is 0 although the surface made before DD_Release still exists.
    EXPECT_EQ(Surf_GetCount(), 0);
    EXPECT_EQ(ClipRect.left, 0);
    EXPECT_EQ(ClipRect.top, 0);
    EXPECT_EQ(ClipRect.right, 320);
    EXPECT_EQ(ClipRect.bottom, 200);
    EXPECT_EQ(PrimarySurface->width, 320);
    EXPECT_EQ(BackBuffer->height, 200);
    // No longer in the count, but its memory still has to be given back.
    Surf_Release(surface);
}

TEST_F(DeviceTest, PixelFormatFollowsTheDisplayLayout) {
    struct Case {
        const char* env;  // null: not set
        uint16_t maskR, maskG, maskB;
        // The maximum is the largest value of a channel, the loss is 8 minus its bits and the
        // shift is the position of its lowest bit. Six bits of green give 63 and 2, five give 31
        // and 3, and with five red starts at bit 10 instead of 11.
        uint8_t maxG, lossG, shiftR;
        uint16_t white, red, green;
    };
    const Case cases[] = {
        {nullptr, 0xF800, 0x07E0, 0x001F, 63, 2, 11, 0xFFFF, 0xF800, 0x07E0},
        {"565", 0xF800, 0x07E0, 0x001F, 63, 2, 11, 0xFFFF, 0xF800, 0x07E0},
        {"555", 0x7C00, 0x03E0, 0x001F, 31, 3, 10, 0x7FFF, 0x7C00, 0x03E0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env ? c.env : "unset");
        // The host reads the layout from the environment when it starts.
        ScopedEnv layout("TESSALINE_PIXEL_FORMAT", c.env);
        RestartHost();
        // Fills the format with rubbish so that a field DD_Init did not set cannot pass with the
        // value of the case before.
        std::memset(&PixelFormat, 0xAA, sizeof(PixelFormat));
        uint32_t fullScreen = 1;
        ASSERT_EQ(DD_Init(window_, 640, 480, 16, &fullScreen), 1);
        EXPECT_EQ(PixelFormat.maskR, c.maskR);
        EXPECT_EQ(PixelFormat.maskG, c.maskG);
        EXPECT_EQ(PixelFormat.maskB, c.maskB);
        EXPECT_EQ(PixelFormat.maxR, 31);
        EXPECT_EQ(PixelFormat.maxG, c.maxG);
        EXPECT_EQ(PixelFormat.maxB, 31);
        EXPECT_EQ(PixelFormat.lossR, 3);
        EXPECT_EQ(PixelFormat.lossG, c.lossG);
        EXPECT_EQ(PixelFormat.lossB, 3);
        EXPECT_EQ(PixelFormat.shiftB, 0);
        EXPECT_EQ(PixelFormat.shiftG, 5);
        EXPECT_EQ(PixelFormat.shiftR, c.shiftR);
        // Full white in 5-6-5 is 31 << 11 | 63 << 5 | 31 = 0xFFFF. In 5-5-5 the top bit belongs to
        // no channel, which leaves 0x7FFF.
        EXPECT_EQ(DD_PackColor(255, 255, 255), c.white);
        EXPECT_EQ(DD_PackColor(255, 0, 0), c.red);
        EXPECT_EQ(DD_PackColor(0, 255, 0), c.green);
        EXPECT_EQ(DD_PackColor(0, 0, 255), 0x001F);
        EXPECT_EQ(DD_PackColor(7, 3, 7), 0);  // below one step of every channel

        // Surfaces made now carry the same layout.
        Surface* surface = Surf_Create(2, 2, SURF_VIDEOMEMORY);
        SurfaceDesc desc;
        ASSERT_EQ(Surf_GetDesc(surface, &desc), 1);
        EXPECT_EQ(desc.maskR, c.maskR);
        EXPECT_EQ(desc.maskG, c.maskG);
        EXPECT_EQ(desc.maskB, c.maskB);
        Surf_Release(surface);
        // The next pass restarts the host, so the device is released first.
        DD_Release();
    }
}

TEST_F(DeviceTest, FailedSetUpReleasesEverythingAndShowsTheError) {
    struct Case {
        const char* what;
        uint32_t width, height, depth, fullScreen;
    };
    // Two cases fail on the depth and two on the size, in full screen and in a window.
    const Case cases[] = {
        {"24-bit full screen", 640, 480, 24, 1},
        {"24-bit window on a 16-bit desktop", 640, 480, 24, 0},
        {"no width", 0, 480, 16, 1},
        {"too tall", 640, 40000, 16, 1},
    };
    std::string expected = Host_SjisToUtf8(kInitErrorBox);
    size_t boxes = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // DD_Init takes a pointer and may write to it, so the constant table is not passed
        // directly.
        uint32_t fullScreen = c.fullScreen;
        EXPECT_EQ(DD_Init(window_, c.width, c.height, c.depth, &fullScreen), 0);
        EXPECT_EQ(DisplayDevice, nullptr);
        EXPECT_EQ(PrimarySurface, nullptr);
        EXPECT_EQ(BackBuffer, nullptr);
        EXPECT_EQ(DisplayClipper, nullptr);
        std::vector<std::string> lines = BoxLines();
        // One more box for each failure, not several. The ASSERT also makes sure that lines.back()
        // has something to return.
        ASSERT_EQ(lines.size(), ++boxes);
        EXPECT_NE(lines.back().find(expected), std::string::npos) << lines.back();
    }
}

TEST_F(DeviceTest, FailedModeChangeReleasesTheWorkingDevice) {
    OpenWindowed();
    // A failure, not a refusal: the old device is released before the new one is tried, so nothing
    // is left afterwards and the error box appears. Compare the refused switch on a 32-bit
    // desktop, which keeps the device and shows no box.
    EXPECT_EQ(DD_ChangeMode(640, 480, 24, 1), 0);
    EXPECT_EQ(DisplayDevice, nullptr);
    EXPECT_EQ(PrimarySurface, nullptr);
    EXPECT_EQ(BackBuffer, nullptr);
    EXPECT_EQ(BoxLines().size(), 1u);
    // Nothing is left to draw with.
    EXPECT_EQ(Surf_Create(4, 4, SURF_SYSTEMMEMORY), nullptr);
    EXPECT_EQ(DD_Present(), 0);
}

TEST_F(DeviceTest, PresentCopiesTheClientAreaInWindowMode) {
    OpenWindowed();
    for (int32_t i = 0; i < 640 * 480; ++i) {
        // Neighbouring pixels differ by 7 and neighbouring rows by 640 x 7 = 4480, so a copy that
        // is shifted or uses the wrong pitch does not match.
        BackBuffer->pixels[i] = static_cast<uint16_t>(i * 7 + 1);
    }
    // The position (30, 40) must not move the picture: the primary surface holds the client area
    // from its own corner (0, 0).
    Host_SetWindowPos(window_, 30, 40, 320, 240);
    ASSERT_EQ(DD_Present(), 1);
    for (int32_t y = 0; y < 480; ++y) {
        for (int32_t x = 0; x < 640; ++x) {
            // Outside the 320 x 240 client area the primary surface keeps its initial 0.
            uint16_t want = (x < 320 && y < 240) ? BackBuffer->pixels[y * 640 + x] : 0;
            ASSERT_EQ(PrimarySurface->pixels[y * 640 + x], want) << x << "," << y;
        }
    }
    // A client area larger than the display shows the whole display.
    Host_SetWindowPos(window_, 0, 0, 800, 600);
    ASSERT_EQ(DD_Present(), 1);
    EXPECT_EQ(PixelsOf(PrimarySurface), PixelsOf(BackBuffer));
}

TEST_F(DeviceTest, PresentCopiesTheWholeDisplayInFullScreen) {
    uint32_t fullScreen = 1;
    ASSERT_EQ(DD_Init(window_, 640, 480, 16, &fullScreen), 1);
    Host_SetWindowPos(window_, 0, 0, 100, 100);  // the window's own size does not matter
    Surf_Fill(BackBuffer, nullptr, 0x2345);
    // A different last pixel catches a copy that stops short, which the even fill alone would
    // hide.
    BackBuffer->pixels[640 * 480 - 1] = 0x0F0F;
    ASSERT_EQ(DD_Present(), 1);
    EXPECT_EQ(PixelsOf(PrimarySurface), PixelsOf(BackBuffer));
}

TEST_F(DeviceTest, PresentShowsWhateverBackBufferHolds) {
    OpenWindowed();
    // Kept so that the device's own back buffer can be put back. DD_Present reads the global at
    // the time of the call, so whatever surface is there gets shown.
    Surface* own = BackBuffer;
    Surface* other = Surf_Create(640, 480, SURF_SYSTEMMEMORY);
    Surf_Fill(other, nullptr, 0x0404);
    BackBuffer = other;
    ASSERT_EQ(DD_Present(), 1);
    EXPECT_EQ(PrimarySurface->pixels[640 * 480 - 1], 0x0404);
    // Must come before the release below, or BackBuffer would point to a freed surface; the device
    // also needs its own buffer back.
    BackBuffer = own;
    Surf_Release(other);
}

TEST_F(DeviceTest, ClipperBindsOnlyInWindowMode) {
    OpenWindowed();
    HostWindow* tool = Host_CreateWindow("Tool", "Tool", &IgnoreMessages);
    EXPECT_EQ(DD_SetClipperWnd(tool), 1);
    EXPECT_EQ(DisplayClipper->window, tool);
    DD_Present();  // the present binds it back to the display's window
    EXPECT_EQ(DisplayClipper->window, window_);

    ASSERT_EQ(DD_ChangeMode(640, 480, 16, 1), 1);
    // Full screen has no clipper to bind, so the call reports 0.
    EXPECT_EQ(DD_SetClipperWnd(tool), 0);
}

TEST_F(DeviceTest, SurfaceCountCountsOnlyCallerSurfaces) {
    OpenWindowed();
    Surface* a = Surf_Create(4, 4, SURF_SYSTEMMEMORY);
    Surface* b = Surf_Create(4, 4, SURF_VIDEOMEMORY);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Surf_GetCount(), 2);
    // Null is refused without touching the count.
    EXPECT_EQ(Surf_Release(nullptr), 0);
    EXPECT_EQ(Surf_GetCount(), 2);
    // The device's own surfaces are not released through Surf_Release.
    EXPECT_EQ(Surf_Release(BackBuffer), 0);
    EXPECT_EQ(Surf_Release(PrimarySurface), 0);
    EXPECT_EQ(Surf_GetCount(), 2);
    EXPECT_EQ(Surf_Release(a), 1);
    EXPECT_EQ(Surf_GetCount(), 1);
    // A refused surface leaves the count alone.
    EXPECT_EQ(Surf_Create(0, 4, SURF_SYSTEMMEMORY), nullptr);
    EXPECT_EQ(Surf_GetCount(), 1);
    // A surface may outlive the device and is still freed.
    DD_Release();
    EXPECT_EQ(Surf_Release(b), 1);
    EXPECT_EQ(Surf_GetCount(), 0);
}

TEST_F(DeviceTest, SetClipAddsSizesWithoutOverflow) {
    // No display is opened in this test, as the clip rectangle is plain state. The edges are -5 +
    // 20 = 15 and 7 + 30 = 37; a negative left is kept and not cut to 0.
    DD_SetClip(-5, 7, 20, 30);
    EXPECT_EQ(ClipRect.left, -5);
    EXPECT_EQ(ClipRect.top, 7);
    EXPECT_EQ(ClipRect.right, 15);
    EXPECT_EQ(ClipRect.bottom, 37);
    // INT32_MAX - 1 + 100 does not fit in 32 bits, so the right edge stops at INT32_MAX instead of
    // wrapping to a negative value. The bottom edge, 0 + INT32_MAX, just fits.
    DD_SetClip(INT32_MAX - 1, 0, 100, INT32_MAX);
    EXPECT_EQ(ClipRect.right, INT32_MAX);
    EXPECT_EQ(ClipRect.bottom, INT32_MAX);
}

}  // namespace
