// The host's core: start and end, the clock, the window and its messages,
// message boxes, developer output and the trace. Two back ends: SDL2 (a real
// window) and headless (no window system, a virtual clock, answers to
// message boxes from HostOptions). Only this folder includes SDL.
#include "platform/host/host.h"
#include "platform/host/host_input.h"
#include "platform/host/host_internal.h"

#include <SDL.h>

#include <sched.h>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <vector>

using namespace host_detail;

struct HostWindow {
    HostWndProc proc = nullptr;
    bool alive = true;
    bool destroying = false;  // inside Host_DestroyWindow
    bool placed = false;      // Host_SetWindowPos has given x, y
    bool shown = false;
    bool fullScreen = false;
    // The window-mode client rectangle (position and size), kept also while
    // full screen so that leaving it restores the window.
    int32_t x = 0, y = 0, width = 640, height = 480;
    SDL_Window* sdl = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int texWidth = 0, texHeight = 0;
    uint32_t texFormat = 0;
};

namespace {

// ---------------------------------------------------------------------------
// State.

struct HostState {
    bool initialized = false;
    bool headless = true;  // before Host_Init nothing of SDL is used
    bool sdlVideo = false;
    bool x11 = false;  // SDL's video driver is X11
    int msgboxAnswer = IDYES;
    std::vector<HostWindow*> windows;    // alive
    std::vector<HostWindow*> graveyard;  // destroyed, freed by Host_Quit
    ~HostState() {
        for (HostWindow* w : windows)
            delete w;
        for (HostWindow* w : graveyard)
            delete w;
    }
    std::deque<HostMsg> queue;
    bool quitPosted = false;
    int quitCode = 0;
    std::array<int8_t, 256> keyOverride = [] {  // -1 none, 0 up, 1 held
        std::array<int8_t, 256> a;
        a.fill(-1);
        return a;
    }();
    bool imeOn = false;
    bool oldSigtermSaved = false;
    struct sigaction oldSigterm {};
};

HostState& S() {
    static HostState s;
    return s;
}

volatile sig_atomic_t g_sigterm = 0;

void OnSigterm(int) {
    g_sigterm = 1;
}

HostWindow* MainWindow() {
    HostState& s = S();
    return s.windows.empty() ? nullptr : s.windows.front();
}

bool Alive(HostWindow* w) {
    if (!w)
        return false;
    for (HostWindow* x : S().windows)
        if (x == w)
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// Clock.

std::atomic<bool> g_clockVirtual{false};
std::atomic<uint32_t> g_virtualNow{0};
std::atomic<uint32_t> g_realOffset{0};  // added to the milliseconds since start

// TESSALINE_CLOCK_START (decimal, or hex with 0x): the clock's value at
// Host_Init, so that tests can start just before the wrap of the timer.
bool ParseClockStart(uint32_t* start) {
    std::string v = Env("TESSALINE_CLOCK_START");
    if (v.empty())
        return false;
    *start = (uint32_t)strtoull(v.c_str(), nullptr, 0);
    return true;
}

// <chrono> cannot be used here: its "\u00b5s" has no form in the execution
// character set (CP932) of this project.
uint64_t MonotonicMs() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint64_t)ts.tv_sec * 1000u + (uint64_t)ts.tv_nsec / 1000000u;
}

uint64_t SteadyMs() {
    static const uint64_t start = MonotonicMs();
    return MonotonicMs() - start;
}

void SleepMs(int32_t ms) {
    struct timespec ts;
    ts.tv_sec = ms / 1000;
    ts.tv_nsec = (long)(ms % 1000) * 1000000L;
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

uint32_t RealNow() {
    return (uint32_t)SteadyMs() + g_realOffset.load();
}

struct ClockStart {
    ClockStart() { SteadyMs(); }  // the real clock counts from process start
} g_clockStart;

// ---------------------------------------------------------------------------
// Trace.

std::mutex g_traceMutex;
FILE* g_traceFile = nullptr;
std::atomic<uint32_t> g_traceFrame{0};

// ---------------------------------------------------------------------------
// Keys: virtual-key code -> SDL scancode.

SDL_Scancode ScancodeOf(uint32_t vk) {
    if (vk >= 'A' && vk <= 'Z')
        return (SDL_Scancode)(SDL_SCANCODE_A + (vk - 'A'));
    if (vk >= '1' && vk <= '9')
        return (SDL_Scancode)(SDL_SCANCODE_1 + (vk - '1'));
    if (vk == '0')
        return SDL_SCANCODE_0;
    if (vk >= 0x70 && vk <= 0x7B)
        return (SDL_Scancode)(SDL_SCANCODE_F1 + (vk - 0x70));
    switch (vk) {
        case 0x08:
            return SDL_SCANCODE_BACKSPACE;
        case 0x09:
            return SDL_SCANCODE_TAB;
        case 0x0D:
            return SDL_SCANCODE_RETURN;
        case 0x10:
            return SDL_SCANCODE_LSHIFT;
        case 0x11:
            return SDL_SCANCODE_LCTRL;
        case 0x12:
            return SDL_SCANCODE_LALT;
        case VK_NONCONVERT:
            return SDL_SCANCODE_INTERNATIONAL5;
        case 0x1C:
            return SDL_SCANCODE_INTERNATIONAL4;  // VK_CONVERT
        case VK_ESCAPE:
            return SDL_SCANCODE_ESCAPE;
        case 0x20:
            return SDL_SCANCODE_SPACE;
        case 0x21:
            return SDL_SCANCODE_PAGEUP;
        case 0x22:
            return SDL_SCANCODE_PAGEDOWN;
        case 0x23:
            return SDL_SCANCODE_END;
        case 0x24:
            return SDL_SCANCODE_HOME;
        case 0x25:
            return SDL_SCANCODE_LEFT;
        case 0x26:
            return SDL_SCANCODE_UP;
        case 0x27:
            return SDL_SCANCODE_RIGHT;
        case 0x28:
            return SDL_SCANCODE_DOWN;
        case 0x2D:
            return SDL_SCANCODE_INSERT;
        case 0x2E:
            return SDL_SCANCODE_DELETE;
        case 0xA0:
            return SDL_SCANCODE_LSHIFT;
        case 0xA1:
            return SDL_SCANCODE_RSHIFT;
        case 0xA2:
            return SDL_SCANCODE_LCTRL;
        case 0xA3:
            return SDL_SCANCODE_RCTRL;
        default:
            return SDL_SCANCODE_UNKNOWN;
    }
}

uint32_t VkOfScancode(SDL_Scancode sc) {
    for (uint32_t vk = 1; vk < 256; ++vk)
        if (ScancodeOf(vk) == sc)
            return vk;
    return 0;
}

// ---------------------------------------------------------------------------
// Messages.

void Enqueue(HostWindow* w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (w && !Alive(w))
        return;  // a destroyed window gets nothing
    HostState& s = S();
    if (message == WM_PAINT) {
        for (const HostMsg& m : s.queue)
            if (m.window == w && m.message == WM_PAINT)
                return;  // one paint is enough
    }
    HostMsg m;
    m.window = w;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    s.queue.push_back(m);
}

HostWindow* WindowOfId(uint32_t id) {
    for (HostWindow* w : S().windows)
        if (w->sdl && SDL_GetWindowID(w->sdl) == id)
            return w;
    return MainWindow();
}

void Translate(const SDL_Event& e) {
    host_detail::InputOnEvent(e);  // keyboard, mouse, focus and joystick state
    switch (e.type) {
        case SDL_QUIT:
            if (HostWindow* w = MainWindow())
                Enqueue(w, WM_CLOSE, 0, 0);
            else
                Host_PostQuitMessage(0);
            break;
        case SDL_WINDOWEVENT: {
            HostWindow* w = WindowOfId(e.window.windowID);
            if (!w)
                break;
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    Enqueue(w, WM_CLOSE, 0, 0);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    Enqueue(w, WM_ACTIVATE, 1, 0);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    Enqueue(w, WM_ACTIVATE, 0, 0);
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    Enqueue(w, WM_PAINT, 0, 0);
                    break;
                default:
                    break;
            }
            break;
        }
        case SDL_KEYDOWN: {
            HostWindow* w = WindowOfId(e.key.windowID);
            if (!w)
                break;
            uint32_t vk = VkOfScancode(e.key.keysym.scancode);
            if (vk)
                Enqueue(w, WM_KEYDOWN, vk, e.key.repeat ? (intptr_t)0x40000001 : 1);
            break;
        }
        case SDL_MOUSEWHEEL: {
            HostWindow* w = WindowOfId(e.wheel.windowID);
            if (!w)
                break;
            int notches = e.wheel.y;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
                notches = -notches;
            if (notches == 0)
                break;
            int delta = notches * 120;
            if (delta > 32767)
                delta = 32767;
            if (delta < -32768)
                delta = -32768;
            int mx = 0, my = 0;
            SDL_GetGlobalMouseState(&mx, &my);
            uintptr_t wParam = (uintptr_t)((uint32_t)(uint16_t)(int16_t)delta << 16);
            intptr_t lParam = (intptr_t)(((uint32_t)(uint16_t)my << 16) | (uint16_t)mx);
            Enqueue(w, WM_MOUSEWHEEL, wParam, lParam);
            break;
        }
        default:
            break;
    }
}

// Moves waiting events of the window system (or the headless SIGTERM) into
// the queue.
void Pump() {
    HostState& s = S();
    if (g_sigterm) {
        g_sigterm = 0;
        if (HostWindow* w = MainWindow())
            Enqueue(w, WM_CLOSE, 0, 0);
        else
            Host_PostQuitMessage(0);
    }
    if (s.sdlVideo) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            Translate(e);
    }
    // Drop what is addressed to a window destroyed since it was posted.
    for (auto it = s.queue.begin(); it != s.queue.end();) {
        if (it->window && !Alive(it->window))
            it = s.queue.erase(it);
        else
            ++it;
    }
}

bool Front(HostMsg* msg) {
    HostState& s = S();
    if (!s.queue.empty()) {
        if (msg)
            *msg = s.queue.front();
        return true;
    }
    if (s.quitPosted) {
        if (msg) {
            *msg = HostMsg{};
            msg->message = WM_QUIT;
            msg->wParam = (uintptr_t)(intptr_t)s.quitCode;
        }
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Windows over SDL.

void DestroySdl(HostWindow* w) {
    if (w->texture)
        SDL_DestroyTexture(w->texture);
    if (w->renderer)
        SDL_DestroyRenderer(w->renderer);
    if (w->sdl)
        SDL_DestroyWindow(w->sdl);
    w->texture = nullptr;
    w->renderer = nullptr;
    w->sdl = nullptr;
}

std::string ReplaceAll(std::string s, const std::string& from, const std::string& to) {
    size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::string::npos) {
        s.replace(pos, from.size(), to);
        pos += to.size();
    }
    return s;
}

}  // namespace

// The input devices' way into the event handling and the queue.
void host_detail::TranslateEvent(const SDL_Event& e) {
    Translate(e);
}

void host_detail::PostToMainWindow(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (HostWindow* w = MainWindow())
        Enqueue(w, message, wParam, lParam);
}

// ===========================================================================
// Start and end.

int Host_Init(const HostOptions& options) {
    HostState& s = S();
    if (s.initialized)
        Host_Quit();
    s.headless = options.headless;
    s.msgboxAnswer = options.msgboxAnswer;
    s.queue.clear();
    s.quitPosted = false;
    s.quitCode = 0;

    {
        std::lock_guard<std::mutex> lock(g_traceMutex);
        if (g_traceFile)
            fclose(g_traceFile);
        g_traceFile = nullptr;
        if (!options.tracePath.empty()) {
            g_traceFile = fopen(options.tracePath.c_str(), "w");
            if (!g_traceFile)
                fprintf(stderr, "tessaline: cannot open the trace file %s\n",
                        options.tracePath.c_str());
        }
    }

    // The clock: virtual in headless runs, starting at 0 (or the start
    // value) so that every run is the same; real otherwise, counting from
    // the start of the process (or from the start value, now).
    uint32_t start = 0;
    bool haveStart = ParseClockStart(&start);
    if (s.headless) {
        g_clockVirtual = true;
        g_virtualNow = start;
    } else {
        g_clockVirtual = false;
        if (haveStart)
            g_realOffset = start - (uint32_t)SteadyMs();
    }

    if (s.headless) {
        struct sigaction sa {};
        sa.sa_handler = OnSigterm;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        g_sigterm = 0;
        if (sigaction(SIGTERM, &sa, &s.oldSigterm) == 0)
            s.oldSigtermSaved = true;
    } else {
        setenv("SDL_VIDEO_X11_WMCLASS", "Tessaline ", 1);
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            fprintf(stderr, "tessaline: SDL_Init failed: %s\n", SDL_GetError());
            return 0;
        }
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver && Env("SDL_VIDEODRIVER").empty() &&
            (strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0)) {
            // SDL fell back to a driver without a display: a window nobody
            // can see is no use. (Asked for by name, it is allowed.)
            fprintf(stderr, "tessaline: no display found (SDL chose \"%s\"); run with --headless\n",
                    driver);
            SDL_Quit();
            return 0;
        }
        s.sdlVideo = true;
        s.x11 = driver && strcmp(driver, "x11") == 0;
        // As on the original's system, the input method is on until the
        // program switches it off (it does unless in debug mode).
        s.imeOn = SDL_IsTextInputActive() == SDL_TRUE;
    }
    s.initialized = true;
    return 1;
}

void Host_Quit() {
    HostState& s = S();
    host_detail::InputQuit();
    std::vector<HostWindow*> ws = s.windows;
    for (HostWindow* w : ws) {
        DestroySdl(w);
        w->alive = false;
        s.graveyard.push_back(w);
    }
    s.windows.clear();
    // Destroyed windows are kept until here, so that no new window takes the
    // address of one destroyed in the same session (a stale pointer is never
    // read: every function first looks it up among the live windows).
    for (HostWindow* w : s.graveyard)
        delete w;
    s.graveyard.clear();
    s.queue.clear();
    s.quitPosted = false;
    if (s.sdlVideo) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        SDL_Quit();
        s.sdlVideo = false;
        if (s.x11)
            X11KeysClose();
        s.x11 = false;
    }
    if (s.oldSigtermSaved) {
        sigaction(SIGTERM, &s.oldSigterm, nullptr);
        s.oldSigtermSaved = false;
    }
    {
        std::lock_guard<std::mutex> lock(g_traceMutex);
        if (g_traceFile)
            fclose(g_traceFile);
        g_traceFile = nullptr;
    }
    s.keyOverride.fill(-1);
    s.initialized = false;
    s.headless = true;
}

bool Host_IsHeadless() {
    return S().headless;
}

// ===========================================================================
// Clock.

uint32_t Host_TimeMs() {
    return g_clockVirtual ? g_virtualNow.load() : RealNow();
}

void Host_WaitUntil(uint32_t due) {
    if (g_clockVirtual) {
        uint32_t now = g_virtualNow.load();
        while ((int32_t)(now - due) < 0 && !g_virtualNow.compare_exchange_weak(now, due)) {
        }
        return;
    }
    while (true) {
        uint32_t now = RealNow();
        int32_t left = (int32_t)(due - now);
        if (left <= 0)
            return;
        if (g_clockVirtual) {  // switched meanwhile
            Host_WaitUntil(due);
            return;
        }
        if (left > 1)
            SleepMs(left - 1);
        else
            sched_yield();
    }
}

void Host_SetVirtualClock(uint32_t now) {
    g_virtualNow = now;
}

void Host_AdvanceClock(uint32_t ms) {
    g_virtualNow += ms;
}

bool Host_ClockIsVirtual() {
    return g_clockVirtual;
}

void Host_SetClockVirtual(bool on) {
    if (on == g_clockVirtual)
        return;
    if (on) {
        g_virtualNow = RealNow();
    } else {
        // The real clock goes on from where the virtual one stood.
        g_realOffset = g_virtualNow.load() - (uint32_t)SteadyMs();
    }
    g_clockVirtual = on;
}

// ===========================================================================
// Window.

HostWindow* Host_CreateWindow(const char* className, const char* title, HostWndProc proc) {
    (void)className;
    HostState& s = S();
    HostWindow* w = new HostWindow;
    w->proc = proc;
    if (s.sdlVideo) {
        std::string utf8 = Host_SjisToUtf8(title ? title : "");
        w->sdl = SDL_CreateWindow(utf8.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  w->width, w->height, SDL_WINDOW_HIDDEN);
        if (!w->sdl) {
            fprintf(stderr, "tessaline: SDL_CreateWindow failed: %s\n", SDL_GetError());
            delete w;
            return nullptr;
        }
        w->renderer = SDL_CreateRenderer(w->sdl, -1, 0);
        if (!w->renderer) {
            fprintf(stderr, "tessaline: SDL_CreateRenderer failed: %s\n", SDL_GetError());
            DestroySdl(w);
            delete w;
            return nullptr;
        }
        SDL_RenderSetLogicalSize(w->renderer, 640, 480);
        SDL_SetRenderDrawColor(w->renderer, 0, 0, 0, 255);
        SDL_GetWindowPosition(w->sdl, &w->x, &w->y);
    }
    s.windows.push_back(w);
    if (proc && proc(w, WM_CREATE, 0, 0) == -1) {
        Host_DestroyWindow(w);
        return nullptr;
    }
    return w;
}

void Host_DestroyWindow(HostWindow* window) {
    if (!Alive(window) || window->destroying)
        return;
    HostState& s = S();
    // The window still exists while its procedure handles WM_DESTROY; a
    // destroy asked for from inside that does nothing more.
    window->destroying = true;
    if (window->proc)
        window->proc(window, WM_DESTROY, 0, 0);
    if (!Alive(window))
        return;  // destroyed again from inside WM_DESTROY
    for (auto it = s.windows.begin(); it != s.windows.end(); ++it) {
        if (*it == window) {
            s.windows.erase(it);
            break;
        }
    }
    DestroySdl(window);
    window->alive = false;
    s.graveyard.push_back(window);
    for (auto it = s.queue.begin(); it != s.queue.end();) {
        if (it->window == window)
            it = s.queue.erase(it);
        else
            ++it;
    }
}

bool Host_IsWindow(HostWindow* window) {
    return Alive(window);
}

namespace {
// Puts the window-mode client area at the stored position and size. The
// window manager draws its frame around the client area; until SDL knows the
// frame's size (after the first mapping) it places the frame where the client
// area should be. So a shown window is given a moment to settle and is placed
// once more when the frame has become known.
void PlaceClient(HostWindow* w) {
    if (!w->sdl || w->fullScreen)
        return;
    SDL_SetWindowSize(w->sdl, w->width, w->height);
    SDL_SetWindowPosition(w->sdl, w->x, w->y);
    if (!(SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_SHOWN))
        return;
    bool again = false;
    const Uint64 end = SDL_GetTicks64() + 250;
    while (SDL_GetTicks64() < end) {
        SDL_PumpEvents();  // events stay in SDL's queue for the next peek
        int ax = 0, ay = 0;
        SDL_GetWindowPosition(w->sdl, &ax, &ay);
        if (ax == w->x && ay == w->y)
            return;
        int top = 0, left = 0, bottom = 0, right = 0;
        if (!again && SDL_GetWindowBordersSize(w->sdl, &top, &left, &bottom, &right) == 0 &&
            (top || left)) {
            SDL_SetWindowPosition(w->sdl, w->x, w->y);
            again = true;
        }
        SDL_Delay(5);
    }
}
}  // namespace

void Host_ShowWindow(HostWindow* window) {
    if (!Alive(window))
        return;
    window->shown = true;
    if (window->sdl) {
        SDL_ShowWindow(window->sdl);
        SDL_RaiseWindow(window->sdl);
        if (window->placed)
            PlaceClient(window);
    }
}

bool Host_IsMinimized(HostWindow* window) {
    if (!Alive(window) || !window->sdl)
        return false;
    return (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_MINIMIZED) != 0;
}

void Host_SetFullScreen(HostWindow* window, bool fullScreen) {
    if (!Alive(window))
        return;
    if (window->sdl) {
        if (fullScreen == window->fullScreen)
            return;
        if (SDL_SetWindowFullscreen(window->sdl, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) !=
            0) {
            fprintf(stderr, "tessaline: SDL_SetWindowFullscreen failed: %s\n", SDL_GetError());
            return;
        }
    }
    window->fullScreen = fullScreen;
    if (!fullScreen && window->placed)
        PlaceClient(window);
}

bool Host_IsFullScreen(HostWindow* window) {
    return Alive(window) && window->fullScreen;
}

void Host_GetWindowRect(HostWindow* window, int32_t rect[4]) {
    rect[0] = rect[1] = rect[2] = rect[3] = 0;
    if (!Alive(window))
        return;
    int x = window->x, y = window->y, w = window->width, h = window->height;
    if (window->sdl) {
        SDL_GetWindowPosition(window->sdl, &x, &y);
        SDL_GetWindowSize(window->sdl, &w, &h);
    } else if (window->fullScreen) {
        x = y = 0;
        Host_GetScreenSize(&w, &h);
    }
    rect[0] = x;
    rect[1] = y;
    rect[2] = x + w;
    rect[3] = y + h;
}

void Host_SetWindowPos(HostWindow* window, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!Alive(window))
        return;
    if (width <= 0)
        width = 640;
    if (height <= 0)
        height = 480;
    window->x = x;
    window->y = y;
    window->width = width;
    window->height = height;
    window->placed = true;
    PlaceClient(window);
}

void Host_GetScreenSize(int32_t* width, int32_t* height) {
    // Headless: a 1920 x 1080 screen, or TESSALINE_SCREEN_SIZE ("WxH").
    int w = 1920, h = 1080;
    if (S().sdlVideo) {
        int index = 0;
        if (HostWindow* mw = MainWindow(); mw && mw->sdl) {
            index = SDL_GetWindowDisplayIndex(mw->sdl);
            if (index < 0)
                index = 0;
        }
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(index, &mode) == 0) {
            w = mode.w;
            h = mode.h;
        }
    } else {
        std::string v = Env("TESSALINE_SCREEN_SIZE");
        int a, b;
        if (!v.empty() && sscanf(v.c_str(), "%dx%d", &a, &b) == 2 && a > 0 && b > 0) {
            w = a;
            h = b;
        }
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
}

int Host_GetDesktopDepth() {
    std::string v = Env("TESSALINE_DESKTOP_DEPTH");
    if (!v.empty()) {
        int d = atoi(v.c_str());
        if (d > 0)
            return d;
    }
    return 16;
}

// ===========================================================================
// Messages.

bool Host_PeekMessage(HostMsg* msg) {
    Pump();
    return Front(msg);
}

int Host_GetMessage(HostMsg* msg) {
    HostState& s = S();
    HostMsg m;
    while (true) {
        Pump();
        if (Front(&m))
            break;
        // A script goes on while the program waits for a message.
        if (host_detail::InputScriptTakeNext())
            continue;
        if (!s.sdlVideo) {
            // Headless: nothing can arrive but a signal; an empty message
            // after a short real-time rest (a signal cuts it short), so
            // that a program standing still does not burn a core.
            struct timespec rest = {0, 10 * 1000 * 1000};
            nanosleep(&rest, nullptr);
            Pump();
            if (Front(&m))
                break;
            if (msg)
                *msg = HostMsg{};
            return 1;
        }
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, 100))
            Translate(e);
    }
    if (!s.queue.empty()) {
        s.queue.pop_front();
    } else {
        s.quitPosted = false;
    }
    if (msg)
        *msg = m;
    return m.message == WM_QUIT ? 0 : 1;
}

intptr_t Host_DispatchMessage(const HostMsg& msg) {
    return Host_SendMessage(msg.window, msg.message, msg.wParam, msg.lParam);
}

intptr_t Host_SendMessage(HostWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!Alive(window) || !window->proc)
        return 0;
    return window->proc(window, message, wParam, lParam);
}

void Host_PostMessage(HostWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == WM_QUIT) {
        Host_PostQuitMessage((int)wParam);
        return;
    }
    Enqueue(window, message, wParam, lParam);
}

void Host_PostQuitMessage(int code) {
    HostState& s = S();
    s.quitPosted = true;
    s.quitCode = code;
}

void Host_PumpMessages() {
    HostState& s = S();
    Pump();
    // Only what is waiting now; what the procedures post meanwhile waits for
    // the next call (so a procedure that posts to itself cannot loop here).
    size_t n = s.queue.size();
    for (size_t i = 0; i < n && !s.queue.empty(); ++i) {
        HostMsg m = s.queue.front();
        s.queue.pop_front();
        Host_DispatchMessage(m);
    }
}

// ===========================================================================
// Keys and the input method.

bool Host_IsKeyHeld(uint32_t vk) {
    HostState& s = S();
    if (vk < 256 && s.keyOverride[vk] >= 0)
        return s.keyOverride[vk] != 0;
    if (!s.sdlVideo)
        return false;
    SDL_Scancode sc = ScancodeOf(vk);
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
    if (!held && s.x11)
        held = X11KeyHeld(vk) == 1;
    return held;
}

void Host_SetKeyHeld(uint32_t vk, bool held) {
    if (vk < 256)
        S().keyOverride[vk] = held ? 1 : 0;
}

void Host_EnableIme(bool on) {
    HostState& s = S();
    s.imeOn = on;
    if (!s.sdlVideo)
        return;
    if (on)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

// ===========================================================================
// The picture.

void Host_Present(HostWindow* window, const uint16_t* pixels, int width, int height, int pitch,
                  bool is555) {
    if (!Alive(window) || !window->renderer || !pixels || width <= 0 || height <= 0)
        return;
    uint32_t format = is555 ? SDL_PIXELFORMAT_RGB555 : SDL_PIXELFORMAT_RGB565;
    if (!window->texture || window->texWidth != width || window->texHeight != height ||
        window->texFormat != format) {
        if (window->texture)
            SDL_DestroyTexture(window->texture);
        window->texture =
            SDL_CreateTexture(window->renderer, format, SDL_TEXTUREACCESS_STREAMING, width, height);
        if (!window->texture) {
            fprintf(stderr, "tessaline: SDL_CreateTexture failed: %s\n", SDL_GetError());
            return;
        }
        window->texWidth = width;
        window->texHeight = height;
        window->texFormat = format;
        SDL_RenderSetLogicalSize(window->renderer, width, height);
    }
    SDL_UpdateTexture(window->texture, nullptr, pixels, pitch);
    SDL_RenderClear(window->renderer);
    SDL_RenderCopy(window->renderer, window->texture, nullptr, nullptr);
    SDL_RenderPresent(window->renderer);
}

bool Host_PixelFormatIs555() {
    return Env("TESSALINE_PIXEL_FORMAT") == "555";
}

// ===========================================================================
// Message boxes.

int Host_MessageBox(HostWindow* owner, const char* text, const char* title, uint32_t style) {
    HostState& s = S();
    std::string utext = Host_SjisToUtf8(text ? text : "");
    std::string utitle = Host_SjisToUtf8(title ? title : "");
    bool yesNo = (style & 0x0F) == MB_YESNO;
    int answer;
    if (s.headless || !s.sdlVideo) {
        answer = yesNo ? s.msgboxAnswer : IDOK;
    } else {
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
        data.window = Alive(owner) && owner->sdl && owner->shown ? owner->sdl : nullptr;
        data.title = utitle.c_str();
        data.message = utext.c_str();
        data.numbuttons = count;
        data.buttons = buttons;
        int pressed = -1;
        if (SDL_ShowMessageBox(&data, &pressed) != 0) {
            fprintf(stderr, "tessaline: %s: %s (no message box: %s)\n", utitle.c_str(),
                    utext.c_str(), SDL_GetError());
            pressed = yesNo ? s.msgboxAnswer : IDOK;
        }
        if (pressed < 0)
            pressed = yesNo ? IDNO : IDOK;  // closed without a button
        answer = pressed;
    }
    const char* word = answer == IDYES ? "yes" : answer == IDNO ? "no" : "ok";
    Host_Trace("box", utitle + "|" + utext + "|" + word);
    return answer;
}

// ===========================================================================
// Developer output and the trace.

void Host_DebugOutput(const char* sjisLine) {
    std::string line = Host_SjisToUtf8(sjisLine ? sjisLine : "");
    fprintf(stderr, "%s\n", line.c_str());
    fflush(stderr);
    Host_Trace("debug", line);
}

void Host_Trace(const char* kind, const std::string& utf8Text) {
    std::lock_guard<std::mutex> lock(g_traceMutex);
    if (!g_traceFile)
        return;
    // One line per call: line ends inside the text are written as \n, \r.
    std::string text = ReplaceAll(ReplaceAll(utf8Text, "\r", "\\r"), "\n", "\\n");
    fprintf(g_traceFile, "%u %s %s\n", (unsigned)g_traceFrame.load(), kind ? kind : "",
            text.c_str());
    fflush(g_traceFile);
}

void Host_SetTraceFrame(uint32_t frame) {
    g_traceFrame = frame;
}

uint32_t Host_GetTraceFrame() {
    return g_traceFrame;
}
