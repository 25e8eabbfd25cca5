// The host's core, shared by both back ends: start and end, the window list
// and the message queue, the clock, message boxes' trace, developer output
// and the trace. Everything that depends on a window system goes through the
// back end chosen at Host_Init (host_internal.h).
#include "platform/host/host.h"
#include "platform/host/host_input.h"
#include "platform/host/host_internal.h"

#include <fcntl.h>
#include <malloc.h>
#include <sched.h>
#include <unistd.h>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <vector>

using namespace host_detail;

namespace {

// ---------------------------------------------------------------------------
// State.

struct HostState {
    bool initialized = false;
    HostSettings settings;
    std::unique_ptr<HostBackend> backend;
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
};

HostState& S() {
    static HostState s;
    return s;
}

// ---------------------------------------------------------------------------
// Clock.

std::atomic<bool> g_clockVirtual{false};
std::atomic<uint32_t> g_virtualNow{0};
std::atomic<uint32_t> g_realOffset{0};  // added to the milliseconds since start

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
// The frame times (--frame-times), main thread only.
FILE* g_frameTimesFile = nullptr;

// The trace file, emptied, written at its end whatever else writes to it: a
// trace that is also where standard error goes (or that another program
// writes to) gets each line whole, after the others, never over them.
FILE* OpenTrace(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return nullptr;
    FILE* f = fdopen(fd, "a");
    if (!f)
        close(fd);
    return f;
}

// Writes one whole line: the text and its line end with one write.
void WriteLine(FILE* f, const std::string& text) {
    std::string line = text;
    line += '\n';
    flockfile(f);
    fwrite(line.data(), 1, line.size(), f);
    fflush(f);
    funlockfile(f);
}

std::string ReplaceAll(std::string s, const std::string& from, const std::string& to) {
    size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::string::npos) {
        s.replace(pos, from.size(), to);
        pos += to.size();
    }
    return s;
}

// ---------------------------------------------------------------------------
// Messages.

// Moves waiting events of the window system into the queue and drops what
// is addressed to a window destroyed since it was posted.
void Pump() {
    HostState& s = S();
    Backend().Poll();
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
// Settings.

// The options with every unset test switch taken from the environment.
HostSettings Resolve(const HostOptions& o) {
    HostSettings t;
    t.headless = o.headless;
    t.msgboxAnswer = o.msgboxAnswer;
    if (o.pixelFormat)
        t.is555 = *o.pixelFormat == 555;
    else
        ParsePixelFormat(Env("TESSALINE_PIXEL_FORMAT"), &t.is555);
    if (o.desktopDepth && *o.desktopDepth > 0)
        t.desktopDepth = *o.desktopDepth;
    else
        ParseDepth(Env("TESSALINE_DESKTOP_DEPTH"), &t.desktopDepth);
    if (o.screenWidth && o.screenHeight && *o.screenWidth > 0 && *o.screenHeight > 0) {
        t.screenWidth = *o.screenWidth;
        t.screenHeight = *o.screenHeight;
    } else {
        ParseScreenSize(Env("TESSALINE_SCREEN_SIZE"), &t.screenWidth, &t.screenHeight);
    }
    t.lockDir = o.lockDir ? *o.lockDir : Env("TESSALINE_LOCK_DIR");
    if (o.clockStart) {
        t.clockStartGiven = true;
        t.clockStart = *o.clockStart;
    } else {
        t.clockStartGiven = ParseClockStart(Env("TESSALINE_CLOCK_START"), &t.clockStart);
    }
    if (o.audioRefuse)
        t.audioRefuse = *o.audioRefuse;
    else
        ParseRateList(Env("TESSALINE_AUDIO_REFUSE"), &t.audioRefuse);
    if (o.saveStallMs)
        t.saveStallMs = *o.saveStallMs;
    else
        ParseClockStart(Env("TESSALINE_SAVE_STALL"), &t.saveStallMs);
    t.debugOut = o.debugOut ? *o.debugOut : ParseDebugOut(Env("TESSALINE_DEBUG_OUT"));
    return t;
}

}  // namespace

// ===========================================================================
// Services to the back ends.

namespace host_detail {

bool ParsePixelFormat(const std::string& text, bool* is555) {
    if (text != "555" && text != "565")
        return false;
    *is555 = text == "555";
    return true;
}

bool ParseDepth(const std::string& text, int* bits) {
    const int d = atoi(text.c_str());
    if (d <= 0)
        return false;
    *bits = d;
    return true;
}

bool ParseScreenSize(const std::string& text, int32_t* width, int32_t* height) {
    int a = 0, b = 0;
    if (text.empty() || sscanf(text.c_str(), "%dx%d", &a, &b) != 2 || a <= 0 || b <= 0)
        return false;
    *width = a;
    *height = b;
    return true;
}

bool ParseClockStart(const std::string& text, uint32_t* start) {
    if (text.empty())
        return false;
    *start = (uint32_t)strtoull(text.c_str(), nullptr, 0);
    return true;
}

bool ParseDebugOut(const std::string& text) {
    return text == "1";
}

bool ParseRateList(const std::string& text, std::vector<uint32_t>* rates) {
    std::vector<uint32_t> out;
    const char* p = text.c_str();
    while (*p) {
        char* end = nullptr;
        const unsigned long v = strtoul(p, &end, 10);
        if (end == p) {
            ++p;
            continue;
        }
        out.push_back((uint32_t)v);
        p = end;
    }
    if (out.empty())
        return false;
    *rates = std::move(out);
    return true;
}

const HostSettings& Settings() {
    return S().settings;
}

HostBackend& Backend() {
    // Before Host_Init (and after Host_Quit) the host is headless.
    HostState& s = S();
    if (!s.backend)
        s.backend = MakeHeadlessBackend();
    return *s.backend;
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

const std::vector<HostWindow*>& Windows() {
    return S().windows;
}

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

void PostToMainWindow(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (HostWindow* w = MainWindow())
        Enqueue(w, message, wParam, lParam);
}

void RequestClose() {
    if (HostWindow* w = MainWindow())
        Enqueue(w, WM_CLOSE, 0, 0);
    else
        Host_PostQuitMessage(0);
}

}  // namespace host_detail

// ===========================================================================
// Start and end.

int Host_Init(const HostOptions& options) {
    HostState& s = S();
    if (s.initialized)
        Host_Quit();
    s.settings = Resolve(options);
    s.queue.clear();
    s.quitPosted = false;
    s.quitCode = 0;

    {
        std::lock_guard<std::mutex> lock(g_traceMutex);
        if (g_traceFile)
            fclose(g_traceFile);
        g_traceFile = nullptr;
        if (!options.tracePath.empty()) {
            g_traceFile = OpenTrace(options.tracePath);
            if (!g_traceFile)
                fprintf(stderr, "tessaline: cannot open the trace file %s\n",
                        options.tracePath.c_str());
        }
    }
    if (g_frameTimesFile)
        fclose(g_frameTimesFile);
    g_frameTimesFile = nullptr;
    if (!options.frameTimesPath.empty()) {
        g_frameTimesFile = OpenTrace(options.frameTimesPath);
        if (!g_frameTimesFile)
            fprintf(stderr, "tessaline: cannot open the frame times file %s\n",
                    options.frameTimesPath.c_str());
    }

    s.backend = options.headless ? MakeHeadlessBackend() : MakeSdlBackend();

    // The clock: virtual in headless runs, starting at 0 (or the start
    // value) so that every run is the same; real otherwise, counting from
    // the start of the process (or from the start value, now).
    if (s.backend->VirtualClock()) {
        g_clockVirtual = true;
        g_virtualNow = s.settings.clockStartGiven ? s.settings.clockStart : 0;
    } else {
        g_clockVirtual = false;
        if (s.settings.clockStartGiven)
            g_realOffset = s.settings.clockStart - (uint32_t)SteadyMs();
    }

    if (!s.backend->Start()) {
        s.backend.reset();
        s.settings = HostSettings{};
        return 0;
    }
    s.initialized = true;
    return 1;
}

void Host_Quit() {
    HostState& s = S();
    host_detail::InputQuit();
    std::vector<HostWindow*> ws = s.windows;
    for (HostWindow* w : ws) {
        Backend().DestroyWindow(w);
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
    if (s.backend) {
        s.backend->Stop();
        s.backend.reset();
    }
    {
        std::lock_guard<std::mutex> lock(g_traceMutex);
        if (g_traceFile)
            fclose(g_traceFile);
        g_traceFile = nullptr;
    }
    if (g_frameTimesFile)
        fclose(g_frameTimesFile);
    g_frameTimesFile = nullptr;
    s.keyOverride.fill(-1);
    s.initialized = false;
    s.settings = HostSettings{};
}

bool Host_IsHeadless() {
    return S().settings.headless;
}

void Host_KeepHeap(size_t reserve) {
    // Blocks below 64 MiB from the heap, which keeps up to 1 GiB freed at
    // its top.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    if (reserve == 0)
        return;
    auto* block = static_cast<volatile char*>(std::malloc(reserve));
    if (!block)
        return;
    for (size_t i = 0; i < reserve; i += 4096)
        block[i] = 0;
    std::free(const_cast<char*>(block));
}

void Host_SleepRealMs(uint32_t ms) {
    struct timespec left = {(time_t)(ms / 1000), (long)(ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

int Host_LocalTime(HostLocalTime* out) {
    if (!out)
        return 0;
    *out = HostLocalTime{};
    const time_t now = time(nullptr);
    struct tm t {};
    if (now == (time_t)-1 || !localtime_r(&now, &t))
        return 0;
    out->year = t.tm_year + 1900;
    out->month = t.tm_mon + 1;
    out->day = t.tm_mday;
    out->hour = t.tm_hour;
    out->minute = t.tm_min;
    out->second = t.tm_sec;
    return 1;
}

uint32_t Host_SaveStallMs() {
    return S().settings.saveStallMs;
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
    if (!Backend().CreateWindow(w, Host_SjisToUtf8(title ? title : ""))) {
        delete w;
        return nullptr;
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
    Backend().DestroyWindow(window);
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

void Host_ShowWindow(HostWindow* window) {
    if (!Alive(window))
        return;
    window->shown = true;
    Backend().ShowWindow(window);
}

bool Host_IsMinimized(HostWindow* window) {
    return Alive(window) && Backend().IsMinimized(window);
}

void Host_SetFullScreen(HostWindow* window, bool fullScreen) {
    if (!Alive(window))
        return;
    if (!Backend().SetFullScreen(window, fullScreen))
        return;
    window->fullScreen = fullScreen;
    if (!fullScreen && window->placed)
        Backend().Place(window);
}

bool Host_IsFullScreen(HostWindow* window) {
    return Alive(window) && window->fullScreen;
}

void Host_GetWindowRect(HostWindow* window, int32_t rect[4]) {
    rect[0] = rect[1] = rect[2] = rect[3] = 0;
    if (!Alive(window))
        return;
    Backend().GetWindowRect(window, rect);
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
    Backend().Place(window);
}

void Host_GetScreenSize(int32_t* width, int32_t* height) {
    int32_t w = 1920, h = 1080;
    Backend().GetScreenSize(&w, &h);
    if (width)
        *width = w;
    if (height)
        *height = h;
}

int Host_GetDesktopDepth() {
    return S().settings.desktopDepth;
}

void Host_SetDesktopDepth(int bits) {
    if (bits > 0)
        S().settings.desktopDepth = bits;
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
        if (!Backend().Wait()) {
            // Nothing could ever arrive but a signal: an empty message after
            // the back end's short rest, so that a program standing still
            // does not burn a core.
            Pump();
            if (Front(&m))
                break;
            if (msg)
                *msg = HostMsg{};
            return 1;
        }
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
    return Backend().KeyHeld(vk);
}

void Host_SetKeyHeld(uint32_t vk, bool held) {
    if (vk < 256)
        S().keyOverride[vk] = held ? 1 : 0;
}

void Host_EnableIme(bool on) {
    Backend().EnableIme(on);
}

// ===========================================================================
// The picture.

void Host_Present(HostWindow* window, const uint16_t* pixels, int width, int height, int pitch,
                  bool is555) {
    if (!Alive(window) || !pixels || width <= 0 || height <= 0)
        return;
    Backend().Present(window, pixels, width, height, pitch, is555);
}

bool Host_PixelFormatIs555() {
    return S().settings.is555;
}

void Host_SetPixelFormat555(bool is555) {
    S().settings.is555 = is555;
}

// ===========================================================================
// Message boxes.

int Host_MessageBox(HostWindow* owner, const char* text, const char* title, uint32_t style) {
    std::string utext = Host_SjisToUtf8(text ? text : "");
    std::string utitle = Host_SjisToUtf8(title ? title : "");
    const int answer = Backend().MessageBox(Alive(owner) ? owner : nullptr, utext, utitle, style);
    const char* word = answer == IDYES ? "yes" : answer == IDNO ? "no" : "ok";
    Host_Trace("box", utitle + "|" + utext + "|" + word);
    return answer;
}

// ===========================================================================
// Developer output and the trace.

bool Host_DebugOutOn() {
    const HostState& s = S();
    return s.initialized ? s.settings.debugOut : ParseDebugOut(Env("TESSALINE_DEBUG_OUT"));
}

void Host_DebugOutput(const char* sjisLine, bool console) {
    std::string line = Host_SjisToUtf8(sjisLine ? sjisLine : "");
    if (console || Host_DebugOutOn())
        WriteLine(stderr, line);
    Host_Trace("debug", line);
}

void Host_Trace(const char* kind, const std::string& utf8Text) {
    std::lock_guard<std::mutex> lock(g_traceMutex);
    if (!g_traceFile)
        return;
    // One line per call: line ends inside the text are written as \n, \r.
    // An empty text leaves the line at its kind, without a blank behind it.
    std::string line = std::to_string(g_traceFrame.load()) + " " + (kind ? kind : "");
    if (!utf8Text.empty())
        line += " " + ReplaceAll(ReplaceAll(utf8Text, "\r", "\\r"), "\n", "\\n");
    WriteLine(g_traceFile, line);
}

uint64_t Host_RealMicros() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    const uint64_t now = uint64_t(t.tv_sec) * 1000000u + uint64_t(t.tv_nsec) / 1000u;
    static const uint64_t start = now;
    return now - start;
}

void Host_FrameTime(uint32_t frame, uint64_t micros) {
    if (g_frameTimesFile)
        WriteLine(g_frameTimesFile, std::to_string(frame) + " " + std::to_string(micros));
}

void Host_SetTraceFrame(uint32_t frame) {
    g_traceFrame = frame;
}

uint32_t Host_GetTraceFrame() {
    return g_traceFrame;
}
