// The main window: placement from the stored rectangle, the display-mode
// switch, closing with its confirmation and the stored settings afterwards.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/window.h"
#include "platform/gfx/ddraw.h"
#include "platform/host/host.h"
#include "platform/io/rect.h"
#include "platform/io/registry.h"
#include "tests/support/scoped_env.h"

namespace {

TEST(WindowPlacement, StoredRectangleIsMovedBackOntoTheScreen) {
    struct Case {
        const char* name;
        bool stored;
        Rect rect;
        int32_t x, y;
    };
    const Case cases[] = {
        {"none stored", false, {}, 0, 0},
        {"inside", true, {100, 50, 740, 530}, 100, 50},
        {"negative left and top", true, {-30, -1, 610, 479}, 0, 0},
        {"past the right edge", true, {1500, 10, 2140, 490}, 1920 - 640, 10},
        {"past the bottom edge", true, {10, 900, 650, 1380}, 10, 1080 - 480},
        {"partly off both", true, {1700, 1000, 2340, 1480}, 1280, 600},
        {"exactly at the corner", true, {1280, 600, 1920, 1080}, 1280, 600},
    };
    for (const Case& c : cases) {
        int32_t x = -1, y = -1;
        App_PlaceWindow(c.stored ? &c.rect : nullptr, 1920, 1080, 640, 480, &x, &y);
        EXPECT_EQ(x, c.x) << c.name;
        EXPECT_EQ(y, c.y) << c.name;
    }
}

uint32_t ReadDword(const char* name, bool* found) {
    uint32_t v = 0;
    *found = Reg_Read(name, &v, sizeof(v)) != 0;
    return v;
}

// One window's life in window mode: placed from the stored rectangle,
// switched to full screen and back with F4, closed with the confirmation.
TEST(MainWindowLife, WindowModeSwitchAndClose) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tess-window-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);

    Reg_SetKey("Zentrik", "Tessaline", "Data");
    ASSERT_EQ(Reg_WriteDword("WndMode", 1), 1);
    const Rect offScreen = {-40, 100000, 600, 100480};
    ASSERT_EQ(Reg_Write("WndRect", REG_BINARY, &offScreen, sizeof(offScreen)), 1);

    ASSERT_EQ(App_CreateWindow(), 1);
    ASSERT_TRUE(Host_IsWindow(MainWindow));
    EXPECT_EQ(DisplayFullScreen, 0u);
    int32_t screenW = 0, screenH = 0;
    Host_GetScreenSize(&screenW, &screenH);
    int32_t r[4];
    Host_GetWindowRect(MainWindow, r);
    EXPECT_EQ(r[0], 0);
    EXPECT_EQ(r[1], screenH - 480);
    EXPECT_EQ(r[2] - r[0], 640);
    EXPECT_EQ(r[3] - r[1], 480);

    // F4 to full screen stores the window's rectangle first.
    Host_SendMessage(MainWindow, WM_KEYDOWN, VK_F4, 0);
    EXPECT_EQ(DisplayFullScreen, 1u);
    EXPECT_TRUE(Host_IsFullScreen(MainWindow));
    Rect stored = {};
    ASSERT_EQ(Reg_Read("WndRect", &stored, sizeof(stored)), 1);
    EXPECT_EQ(stored.left, 0);
    EXPECT_EQ(stored.top, screenH - 480);

    // Move the window, switch back: it returns to the stored place.
    Host_SendMessage(MainWindow, WM_KEYDOWN, VK_F4, 0);
    EXPECT_EQ(DisplayFullScreen, 0u);
    EXPECT_FALSE(Host_IsFullScreen(MainWindow));
    Host_GetWindowRect(MainWindow, r);
    EXPECT_EQ(r[0], 0);
    EXPECT_EQ(r[1], screenH - 480);
    Host_SetWindowPos(MainWindow, 33, 44, 640, 480);

    // The wheel and activation messages.
    Host_SendMessage(MainWindow, WM_MOUSEWHEEL, uintptr_t(uint16_t(-240)) << 16, 0);
    EXPECT_EQ(WheelDelta, -240);
    Host_SendMessage(MainWindow, WM_ACTIVATE, 0, 0);
    EXPECT_EQ(AppInactive, 1u);
    Host_SendMessage(MainWindow, WM_ACTIVATE, 1, 0);
    EXPECT_EQ(AppInactive, 0u);

    // Closing in window mode asks; yes destroys the window, which stores
    // the mode and the rectangle and posts the quit.
    Host_SendMessage(MainWindow, WM_CLOSE, 0, 0);
    EXPECT_FALSE(Host_IsWindow(MainWindow));
    bool found = false;
    EXPECT_EQ(ReadDword("WndMode", &found), 1u);
    EXPECT_TRUE(found);
    ASSERT_EQ(Reg_Read("WndRect", &stored, sizeof(stored)), 1);
    EXPECT_EQ(stored.left, 33);
    EXPECT_EQ(stored.top, 44);
    EXPECT_EQ(stored.right, 33 + 640);
    EXPECT_EQ(stored.bottom, 44 + 480);
    HostMsg msg;
    ASSERT_TRUE(Host_PeekMessage(&msg));
    EXPECT_EQ(Host_GetMessage(&msg), 0);  // the quit

    std::filesystem::remove_all(dir);
}

// A stored rectangle of any size but 16 bytes is no rectangle: the window
// opens at the default place, and closing stores its real rectangle.
TEST(MainWindowLife, StoredRectangleOfAnotherSizeCountsAsNone) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tess-wndrect-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    ScopedEnv config("XDG_CONFIG_HOME", dir.c_str());
    Reg_SetKey("Zentrik", "Tessaline", "Data");
    ASSERT_EQ(Reg_WriteDword("WndMode", 1), 1);

    // Read as a rectangle, these bytes would place the window far from 0, 0.
    const std::vector<uint8_t> bytes(17, 0x40);
    for (uint32_t size : {0u, 4u, 15u, 17u}) {
        SCOPED_TRACE(size);
        ASSERT_EQ(Reg_Write("WndRect", REG_BINARY, bytes.data(), size), 1);
        ASSERT_EQ(App_CreateWindow(), 1);
        int32_t r[4];
        Host_GetWindowRect(MainWindow, r);
        EXPECT_EQ(r[0], 0);
        EXPECT_EQ(r[1], 0);

        Host_SendMessage(MainWindow, WM_CLOSE, 0, 0);
        EXPECT_FALSE(Host_IsWindow(MainWindow));
        HostMsg msg;
        while (Host_PeekMessage(&msg) && Host_GetMessage(&msg) != 0) {
        }
        Rect stored = {};
        ASSERT_EQ(Reg_Read("WndRect", &stored, sizeof(stored)), 1);
        EXPECT_EQ(stored.left, 0);
        EXPECT_EQ(stored.top, 0);
        EXPECT_EQ(stored.right, 640);
        EXPECT_EQ(stored.bottom, 480);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
