// The SDL2 back end: a real window, its events, the picture presented
// through SDL's renderer, message boxes and the keys held at this moment.
// The clock is real.
#include "platform/host/host.h"
#include "platform/host/host_internal.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace host_detail;

namespace {

// What the back end keeps of a window.
struct SdlWindow {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int texWidth = 0, texHeight = 0;
    uint32_t texFormat = 0;
};

SdlWindow* Native(HostWindow* w) {
    return static_cast<SdlWindow*>(w->native);
}

// The frame's sizes; true when the window system has told them (all 0
// otherwise, and for a window without a frame).
bool Borders(SdlWindow* n, int* top, int* left, int* bottom, int* right) {
    int t = 0, l = 0, b = 0, r = 0;
    const bool known = SDL_GetWindowBordersSize(n->window, &t, &l, &b, &r) == 0;
    if (!known)
        t = l = b = r = 0;
    if (top)
        *top = t;
    if (left)
        *left = l;
    if (bottom)
        *bottom = b;
    if (right)
        *right = r;
    return known && (t || l || b || r);
}

void Free(SdlWindow* n) {
    if (n->texture)
        SDL_DestroyTexture(n->texture);
    if (n->renderer)
        SDL_DestroyRenderer(n->renderer);
    if (n->window)
        SDL_DestroyWindow(n->window);
    delete n;
}

class SdlBackend final : public HostBackend {
public:
    bool Start() override {
        setenv("SDL_VIDEO_X11_WMCLASS", "Tessaline ", 1);
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            fprintf(stderr, "tessaline: SDL_Init failed: %s\n", SDL_GetError());
            return false;
        }
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver && Env("SDL_VIDEODRIVER").empty() &&
            (strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0)) {
            // SDL fell back to a driver without a display: a window nobody
            // can see is no use. (Asked for by name, it is allowed.)
            fprintf(stderr, "tessaline: no display found (SDL chose \"%s\"); run with --headless\n",
                    driver);
            SDL_Quit();
            return false;
        }
        started_ = true;
        x11_ = driver && strcmp(driver, "x11") == 0;
        // Drivers without a display (dummy, offscreen) show no box.
        desktop_ = x11_ || (driver && strcmp(driver, "wayland") == 0);
        return true;
    }

    void Stop() override {
        if (!started_)
            return;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        SDL_Quit();
        started_ = false;
        if (x11_)
            X11KeysClose();
        x11_ = false;
    }

    bool VirtualClock() const override { return false; }

    bool CreateWindow(HostWindow* w, const std::string& utf8Title) override {
        SdlWindow* n = new SdlWindow;
        n->window =
            SDL_CreateWindow(utf8Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             w->width, w->height, SDL_WINDOW_HIDDEN);
        if (!n->window) {
            fprintf(stderr, "tessaline: SDL_CreateWindow failed: %s\n", SDL_GetError());
            Free(n);
            return false;
        }
        n->renderer = SDL_CreateRenderer(n->window, -1, 0);
        if (!n->renderer) {
            fprintf(stderr, "tessaline: SDL_CreateRenderer failed: %s\n", SDL_GetError());
            Free(n);
            return false;
        }
        SDL_RenderSetLogicalSize(n->renderer, 640, 480);
        SDL_SetRenderDrawColor(n->renderer, 0, 0, 0, 255);
        SDL_GetWindowPosition(n->window, &w->x, &w->y);
        w->native = n;
        return true;
    }

    void DestroyWindow(HostWindow* w) override {
        if (SdlWindow* n = Native(w))
            Free(n);
        w->native = nullptr;
    }

    void ShowWindow(HostWindow* w) override {
        SdlWindow* n = Native(w);
        if (!n)
            return;
        SDL_ShowWindow(n->window);
        SDL_RaiseWindow(n->window);
        if (w->placed)
            Place(w);
    }

    bool IsMinimized(HostWindow* w) override {
        SdlWindow* n = Native(w);
        return n && (SDL_GetWindowFlags(n->window) & SDL_WINDOW_MINIMIZED) != 0;
    }

    bool SetFullScreen(HostWindow* w, bool fullScreen) override {
        SdlWindow* n = Native(w);
        if (!n)
            return true;
        if (fullScreen == w->fullScreen)
            return false;
        if (SDL_SetWindowFullscreen(n->window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) !=
            0) {
            fprintf(stderr, "tessaline: SDL_SetWindowFullscreen failed: %s\n", SDL_GetError());
            return false;
        }
        return true;
    }

    // Puts the window-mode window at its placement: the frame's top left at
    // w->x, w->y and a client area of w->width x w->height. SDL places the
    // client area, and moves the window by the frame's size once it knows
    // it; it learns the size only after the window manager has framed the
    // window. Until then a position asked for puts the frame there (the
    // window manager's gravity keeps the outer corner), which is where it
    // belongs. So a shown window is given a moment to settle, and is placed
    // once more when the frame's size has become known.
    void Place(HostWindow* w) override {
        SdlWindow* n = Native(w);
        if (!n || w->fullScreen)
            return;
        SDL_SetWindowSize(n->window, w->width, w->height);
        int top = 0, left = 0;
        Borders(n, &top, &left, nullptr, nullptr);
        SDL_SetWindowPosition(n->window, w->x + left, w->y + top);
        if (!(SDL_GetWindowFlags(n->window) & SDL_WINDOW_SHOWN))
            return;
        bool again = false;
        const Uint64 end = SDL_GetTicks64() + 250;
        while (SDL_GetTicks64() < end) {
            SDL_PumpEvents();  // events stay in SDL's queue for the next peek
            int ax = 0, ay = 0;
            SDL_GetWindowPosition(n->window, &ax, &ay);
            const bool known = Borders(n, &top, &left, nullptr, nullptr);
            if (ax == w->x + left && ay == w->y + top)
                return;
            if (!again && known) {
                SDL_SetWindowPosition(n->window, w->x + left, w->y + top);
                again = true;
            }
            SDL_Delay(5);
        }
    }

    // The outer rectangle: the client area and the frame around it.
    void GetWindowRect(HostWindow* w, int32_t rect[4]) override {
        int x = w->x, y = w->y, width = w->width, height = w->height;
        if (SdlWindow* n = Native(w)) {
            SDL_GetWindowPosition(n->window, &x, &y);
            SDL_GetWindowSize(n->window, &width, &height);
            int top = 0, left = 0, bottom = 0, right = 0;
            if (!w->fullScreen)
                Borders(n, &top, &left, &bottom, &right);
            x -= left;
            y -= top;
            width += left + right;
            height += top + bottom;
        }
        rect[0] = x;
        rect[1] = y;
        rect[2] = x + width;
        rect[3] = y + height;
    }

    void GetScreenSize(int32_t* width, int32_t* height) override {
        int index = 0;
        if (HostWindow* mw = MainWindow(); mw && Native(mw)) {
            index = SDL_GetWindowDisplayIndex(Native(mw)->window);
            if (index < 0)
                index = 0;
        }
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(index, &mode) == 0) {
            *width = mode.w;
            *height = mode.h;
        }
    }

    HostWindow* WindowOfId(uint32_t id) override {
        for (HostWindow* w : Windows())
            if (Native(w) && SDL_GetWindowID(Native(w)->window) == id)
                return w;
        return MainWindow();
    }

    void GlobalMouse(int* x, int* y) override { SDL_GetGlobalMouseState(x, y); }

    void Poll() override {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            TranslateEvent(e);
        // The tool's windows live in the same loop.
        if (GtkStarted())
            GtkPump();
    }

    bool Wait() override {
        SDL_Event e;
        if (GtkStarted()) {
            // The tool's windows are served while the game waits too: GLib's
            // sources and SDL's connection are waited on together.
            if (!SDL_PollEvent(&e)) {
                GtkWait(100);
                if (!SDL_PollEvent(&e))
                    return true;
            }
            TranslateEvent(e);
            return true;
        }
        if (SDL_WaitEventTimeout(&e, 100))
            TranslateEvent(e);
        return true;
    }

    bool KeyHeld(uint32_t vk) override {
        SDL_Scancode sc = (SDL_Scancode)ScancodeOfVk(vk);
        if (sc == SDL_SCANCODE_UNKNOWN)
            return false;
        SDL_PumpEvents();
        int n = 0;
        const Uint8* state = SDL_GetKeyboardState(&n);
        if (!state || (int)sc >= n)
            return false;
        bool held = state[sc] != 0;
        // The generic shift and control codes stand for either key.
        if (vk == 0x10)
            held = held || state[SDL_SCANCODE_RSHIFT];
        if (vk == 0x11)
            held = held || state[SDL_SCANCODE_RCTRL];
        if (vk == 0x12)
            held = held || state[SDL_SCANCODE_RALT];
        // A key held since before the window had the focus is known to the X
        // server only.
        if (!held && x11_)
            held = X11KeyHeld(vk) == 1;
        return held;
    }

    // As on the original's system, the input method is on until the program
    // switches it off (it does unless in debug mode).
    void EnableIme(bool on) override {
        if (on)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }

    void Present(HostWindow* w, const uint16_t* pixels, int width, int height, int pitch,
                 bool is555) override {
        SdlWindow* n = Native(w);
        if (!n || !n->renderer)
            return;
        uint32_t format = is555 ? SDL_PIXELFORMAT_RGB555 : SDL_PIXELFORMAT_RGB565;
        if (!n->texture || n->texWidth != width || n->texHeight != height ||
            n->texFormat != format) {
            if (n->texture)
                SDL_DestroyTexture(n->texture);
            n->texture =
                SDL_CreateTexture(n->renderer, format, SDL_TEXTUREACCESS_STREAMING, width, height);
            if (!n->texture) {
                fprintf(stderr, "tessaline: SDL_CreateTexture failed: %s\n", SDL_GetError());
                return;
            }
            n->texWidth = width;
            n->texHeight = height;
            n->texFormat = format;
            SDL_RenderSetLogicalSize(n->renderer, width, height);
        }
        SDL_UpdateTexture(n->texture, nullptr, pixels, pitch);
        SDL_RenderClear(n->renderer);
        SDL_RenderCopy(n->renderer, n->texture, nullptr, nullptr);
        SDL_RenderPresent(n->renderer);
    }

    // A GTK box on a desktop; SDL's own where GTK cannot open a display;
    // the headless answer where neither can show one, and on a video driver
    // without a display (whose boxes would go to some other screen).
    int MessageBox(HostWindow* owner, const std::string& utext, const std::string& utitle,
                   uint32_t style) override {
        const bool yesNo = (style & 0x0F) == MB_YESNO;
        if (!desktop_) {
            fprintf(stderr, "tessaline: %s: %s (no message box: no display)\n", utitle.c_str(),
                    utext.c_str());
            return yesNo ? Settings().msgboxAnswer : IDOK;
        }
        SDL_Window* ownerWindow =
            owner && Native(owner) && owner->shown ? Native(owner)->window : nullptr;
        const int answer = GtkMessageBox(ownerWindow, utext, utitle, style);
        if (answer > 0)
            return answer;
        SDL_MessageBoxButtonData buttons[2];
        int count;
        if (yesNo) {
            buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"};
            buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"};
            count = 2;
        } else {
            buttons[0] = {
                SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                IDOK, "OK"};
            count = 1;
        }
        uint32_t flags = SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
        uint32_t icon = style & 0xF0;
        if (icon == MB_ICONEXCLAMATION)
            flags |= SDL_MESSAGEBOX_WARNING;
        else if (icon == 0x10)
            flags |= SDL_MESSAGEBOX_ERROR;
        else
            flags |= SDL_MESSAGEBOX_INFORMATION;
        SDL_MessageBoxData data{};
        data.flags = flags;
        data.window = ownerWindow;
        data.title = utitle.c_str();
        data.message = utext.c_str();
        data.numbuttons = count;
        data.buttons = buttons;
        int pressed = -1;
        if (SDL_ShowMessageBox(&data, &pressed) != 0) {
            fprintf(stderr, "tessaline: %s: %s (no message box: %s)\n", utitle.c_str(),
                    utext.c_str(), SDL_GetError());
            pressed = yesNo ? Settings().msgboxAnswer : IDOK;
        }
        if (pressed < 0)
            pressed = yesNo ? IDNO : IDOK;  // closed without a button
        return pressed;
    }

private:
    bool started_ = false;
    bool x11_ = false;      // SDL's video driver is X11
    bool desktop_ = false;  // a driver on a desktop's display (X11, Wayland)
};

}  // namespace

std::unique_ptr<HostBackend> host_detail::MakeSdlBackend() {
    return std::make_unique<SdlBackend>();
}

SDL_Window* host_detail::SdlWindowOf(HostWindow* w) {
    SdlWindow* n = w && Alive(w) ? Native(w) : nullptr;
    return n && w->shown ? n->window : nullptr;
}

void host_detail::SdlRedrawWindows() {
    for (HostWindow* w : Windows()) {
        SdlWindow* n = Native(w);
        if (!n || !n->renderer || !n->texture)
            continue;
        SDL_RenderClear(n->renderer);
        SDL_RenderCopy(n->renderer, n->texture, nullptr, nullptr);
        SDL_RenderPresent(n->renderer);
    }
}
