#include "app/window.h"

#include "adv/adv.h"
#include "adv/screenobject.h"
#include "app/app.h"
#include "engine/engine.h"
#include "platform/gfx/ddraw.h"
#include "platform/input/input.h"
#include "platform/io/registry.h"

// The window rectangle stored as "WndRect" is the outer one, frame and
// caption included, as the host reports it; placing the window puts the
// frame's top left at the stored place, with a client area of the display's
// size inside.

static void StoreWindowRect(HostWindow* window) {
    int32_t r[4];
    Host_GetWindowRect(window, r);
    Reg_Write("WndRect", REG_BINARY, r, sizeof(r));
}

void App_PlaceWindow(const Rect* stored, int32_t screenWidth, int32_t screenHeight, int32_t width,
                     int32_t height, int32_t* x, int32_t* y) {
    *x = 0;
    *y = 0;
    if (!stored)
        return;
    *x = stored->left;
    if (*x < 0)
        *x = 0;
    if (int64_t(stored->left) + width > screenWidth)
        *x = screenWidth - width;
    *y = stored->top;
    if (*y < 0)
        *y = 0;
    if (int64_t(stored->top) + height > screenHeight)
        *y = screenHeight - height;
}

int App_CreateWindow() {
    MainWindow = Host_CreateWindow("Tessaline ", "Tessaline", App_WndProc);
    if (!MainWindow)
        return 0;
    Host_ShowWindow(MainWindow);
    uint32_t fullScreen = Reg_ReadDword("WndMode") == 0 ? 1 : 0;
    if (Host_IsKeyHeld(VK_NONCONVERT))
        fullScreen = 1;
    if (!App_SetDisplayMode(MainWindow, 640, 480, 16, fullScreen))
        return 0;
    return 1;
}

int App_SetDisplayMode(HostWindow* window, uint32_t width, uint32_t height, uint32_t depth,
                       uint32_t fullScreen) {
    static bool deviceMade = false;
    if (!deviceMade) {
        // DD_Init turns full screen on when the desktop cannot show a window
        // of this depth.
        if (!DD_Init(window, width, height, depth, &fullScreen)) {
            Host_DestroyWindow(window);
            return 0;
        }
        deviceMade = true;
    } else {
        if (!DisplayFullScreen && !Host_IsMinimized(MainWindow))
            StoreWindowRect(MainWindow);
        SurfSlot_SaveAll();
        if (!DD_ChangeMode(width, height, depth, fullScreen)) {
            Host_DestroyWindow(window);
            return 0;
        }
        SurfSlot_RestoreAll();
    }

    if (fullScreen) {
        Host_SetFullScreen(window, true);
        Host_PumpMessages();
    } else {
        Host_SetFullScreen(window, false);
        Rect stored = {};
        int32_t screenW = 0, screenH = 0, x = 0, y = 0;
        Host_GetScreenSize(&screenW, &screenH);
        // Only a whole rectangle places the window; a value of another size
        // counts as none.
        const bool haveRect = Reg_ReadExact("WndRect", &stored, sizeof(stored)) != 0;
        App_PlaceWindow(haveRect ? &stored : nullptr, screenW, screenH, int32_t(width),
                        int32_t(height), &x, &y);
        Host_SetWindowPos(window, x, y, 640, 480);
        Host_PumpMessages();
    }
    Host_ShowWindow(window);
    Host_PumpMessages();
    return 1;
}

// Window activity: input devices and music follow the window's focus.
static void ActivationStep(uintptr_t wParam) {
    const bool active = (wParam & 0xFFFF) != 0;
    AppInactive = active ? 0 : 1;
    if (active) {
        Di_Acquire();
        Bgm_Resume();
    } else {
        Di_Unacquire();
        Bgm_Pause();
    }
}

intptr_t App_WndProc(HostWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    (void)lParam;
    switch (message) {
        case WM_CREATE:
            return 0;
        case WM_DESTROY:
            if (!DisplayFullScreen && !Host_IsMinimized(window))
                StoreWindowRect(window);
            Reg_WriteDword("WndMode", DisplayFullScreen ? 0 : 1);
            Host_PostQuitMessage(0);
            return 0;
        case WM_ACTIVATE:
        case WM_ACTIVATEAPP:
            // Our surfaces are never lost, so a focus change in full screen
            // has nothing to save, re-create or restore: only the activation.
            ActivationStep(wParam);
            return 0;
        case WM_NCACTIVATE:
            if (DisplayFullScreen)
                return 0;
            ActivationStep(wParam);
            return 1;
        case WM_PAINT:
            if ((PrimarySurface || BackBuffer) && !CurrentMovieScene)
                DD_Present();
            return 0;
        case WM_CLOSE:
            if (DisplayFullScreen) {
                Host_DestroyWindow(window);
            } else if (Host_MessageBox(window, "ゲームを終了してもいいですか？", "終了確認",
                                       MB_YESNO | MB_ICONEXCLAMATION) == IDYES) {
                Host_DestroyWindow(window);
            }
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_F4 && (!DisplayFullScreen || DisplayDepth == DesktopDepth)) {
                App_SetDisplayMode(window, DisplayWidth, DisplayHeight, DisplayDepth,
                                   DisplayFullScreen ? 0 : 1);
            }
            return 0;
        case WM_COMMAND:
            return 0;
        case WM_MOUSEWHEEL:
            WheelDelta = static_cast<int16_t>((wParam >> 16) & 0xFFFF);
            return 0;
        default:
            return 0;
    }
}
