// Private to platform/host: what the host's source files share.
//
// The host is one core (host_core.cpp: start and end, the window list, the
// message queue, the clock, the trace) and one of two back ends behind the
// HostBackend interface below, chosen once at Host_Init: host_sdl.cpp (a real
// window over SDL2) or host_headless.cpp (no window system). Events in the
// window system's form (SDL_Event), whether SDL's own or made by an input
// script, become device state and messages in host_events.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/host.h"

union SDL_Event;
struct SDL_MouseWheelEvent;
struct SDL_Window;

// One window. The core keeps the window-mode placement; the back end keeps
// its own window behind `native`.
struct HostWindow {
    HostWndProc proc = nullptr;
    bool alive = true;
    bool destroying = false;  // inside Host_DestroyWindow
    bool placed = false;      // Host_SetWindowPos has given x, y
    bool shown = false;
    bool fullScreen = false;
    // The window-mode placement, kept also while full screen so that leaving
    // it restores the window: the outer top left (the frame's, where the
    // window system draws one) and the client area's size.
    int32_t x = 0, y = 0, width = 640, height = 480;
    void* native = nullptr;  // the back end's window
};

namespace host_detail {

// ---------------------------------------------------------------------------
// Settings of the running host: HostOptions with every unset test switch
// filled from its environment variable or its default, once, at Host_Init.
struct HostSettings {
    bool headless = true;
    int msgboxAnswer = IDYES;
    bool is555 = false;
    int desktopDepth = 16;
    int32_t screenWidth = 1920, screenHeight = 1080;  // the headless desktop
    std::string lockDir;                              // "": the usual place
    bool clockStartGiven = false;
    uint32_t clockStart = 0;
    std::vector<uint32_t> audioRefuse;  // output rates the sound device refuses
    uint32_t saveStallMs = 0;           // the save writer's test pause
    bool debugOut = false;              // developer output on standard error
};
const HostSettings& Settings();

// The test switches' text forms, as the environment gives them; false when
// the text is not one (the switch keeps its default then).
bool ParsePixelFormat(const std::string& text, bool* is555);                     // "565" or "555"
bool ParseDepth(const std::string& text, int* bits);                             // decimal, > 0
bool ParseScreenSize(const std::string& text, int32_t* width, int32_t* height);  // "WxH"
bool ParseClockStart(const std::string& text, uint32_t* start);  // decimal or 0x hex
// "1" is on, anything else off.
bool ParseDebugOut(const std::string& text);
// Rates separated by anything that is not a digit.
bool ParseRateList(const std::string& text, std::vector<uint32_t>* rates);

// ---------------------------------------------------------------------------
// The back end: everything that depends on having a window system or not.
class HostBackend {
public:
    virtual ~HostBackend() = default;

    // Starts the window system; false (and a line on stderr) when it cannot.
    virtual bool Start() = 0;
    virtual void Stop() = 0;
    // The clock at start: virtual (every run the same) or real.
    virtual bool VirtualClock() const = 0;

    // The back end's part of a window. Create returns false (the window is
    // then freed without WM_CREATE); Destroy frees what Create made.
    virtual bool CreateWindow(HostWindow* w, const std::string& utf8Title) = 0;
    virtual void DestroyWindow(HostWindow* w) = 0;
    virtual void ShowWindow(HostWindow* w) = 0;
    virtual bool IsMinimized(HostWindow* w) = 0;
    // False when the change cannot be made (nothing changes then).
    virtual bool SetFullScreen(HostWindow* w, bool fullScreen) = 0;
    // Puts the window-mode window at w's placement.
    virtual void Place(HostWindow* w) = 0;
    // The outer rectangle (left, top, right, bottom) as it is now.
    virtual void GetWindowRect(HostWindow* w, int32_t rect[4]) = 0;
    virtual void GetScreenSize(int32_t* width, int32_t* height) = 0;
    // The window an event names (by the window system's id).
    virtual HostWindow* WindowOfId(uint32_t id) = 0;
    // The pointer's position on the screen, for the wheel's message.
    virtual void GlobalMouse(int* x, int* y) = 0;

    // Moves waiting events into the queue.
    virtual void Poll() = 0;
    // Waits a little for an event and moves it into the queue. False when
    // nothing can ever arrive but a signal (after a short rest).
    virtual bool Wait() = 0;

    // A key held at this moment (overrides of Host_SetKeyHeld aside).
    virtual bool KeyHeld(uint32_t vk) = 0;
    virtual void EnableIme(bool on) = 0;
    virtual void Present(HostWindow* w, const uint16_t* pixels, int width, int height, int pitch,
                         bool is555) = 0;
    // Shows a box (UTF-8 text) and returns IDOK, IDYES or IDNO.
    virtual int MessageBox(HostWindow* owner, const std::string& utf8Text,
                           const std::string& utf8Title, uint32_t style) = 0;
};

std::unique_ptr<HostBackend> MakeSdlBackend();
std::unique_ptr<HostBackend> MakeHeadlessBackend();
// The back end in use (headless before Host_Init and after Host_Quit).
HostBackend& Backend();

// ---------------------------------------------------------------------------
// The core's services to the back ends and the input devices.
HostWindow* MainWindow();
bool Alive(HostWindow* w);
const std::vector<HostWindow*>& Windows();
// Adds a message to the queue (nothing for a destroyed window; a paint that
// waits already is not added twice).
void Enqueue(HostWindow* w, uint32_t message, uintptr_t wParam, intptr_t lParam);
void PostToMainWindow(uint32_t message, uintptr_t wParam, intptr_t lParam);
// A close request: WM_CLOSE to the main window, or the quit when there is
// none.
void RequestClose();

// host_events.cpp: an event in the window system's form into device state
// and messages (SDL's own and those an input script makes).
void TranslateEvent(const SDL_Event& e);
// The window system's scancode (SDL_Scancode) of a virtual-key code; 0 when
// it has none.
int ScancodeOfVk(uint32_t vk);
// The signed distance of a wheel event in WM_MOUSEWHEEL's units (120 a
// notch away from the user), within -32768..32767; 0 for none.
int WheelDistance(const SDL_MouseWheelEvent& wheel);

// host_input.cpp: every event passes here first; the next scripted frame's
// events (false when the script has none left); forgets every device, state
// and script (Host_Quit).
void InputOnEvent(const SDL_Event& e);
bool InputScriptTakeNext();
void InputQuit();

// ---------------------------------------------------------------------------
// Helpers of the files and the store.

// Splits a Shift-JIS path at its separators ('\' or '/', never a 0x5C that
// is the second byte of a two-byte character). *absolute is set when the
// path starts with a separator; *trailing when it ends with one. Empty
// components (doubled separators) are dropped.
std::vector<std::string> SplitSjisPath(const std::string& sjis, bool* absolute, bool* trailing);

// The value of an environment variable, or "" when unset.
std::string Env(const char* name);

// Atomic writes on system (UTF-8) paths, for the settings store and the
// functions of host_files.h. mode is that of a new file (less the umask).
int AtomicBegin(const std::string& target, unsigned mode);  // a handle, or -1
int AtomicWrite(const std::string& target, const void* data, size_t size, unsigned mode);
int RemoveStaleTemps(const std::string& target);  // how many were removed

// SDL back end only (host_gtkbox.cpp): a message box shown with GTK, above
// the owner's window when given; IDOK, IDYES or IDNO, or -1 when GTK cannot
// open a display.
int GtkMessageBox(SDL_Window* owner, const std::string& utf8Text, const std::string& utf8Title,
                  uint32_t style);

// SDL back end only (host_sdl.cpp): the SDL window of a shown window, else
// null; and the last picture of every window presented once more (a window
// uncovered while the frames pause).
SDL_Window* SdlWindowOf(HostWindow* w);
void SdlRedrawWindows();

// SDL back end only: whether GTK has been started (host_gtkbox.cpp), and
// its pending work run without waiting, after SDL's poll each frame
// (host_dialog_gtk.cpp).
bool GtkStarted();
void GtkPump();
// Waits at most timeoutMs until GLib has work or SDL's X connection has
// events, and runs GLib's (the SDL back end's wait for a message).
void GtkWait(int timeoutMs);
// While a tool's modal runs (host_dialog_gtk.cpp, every 100 ms): SDL's
// waiting events taken, the game window's events answered (it repaints its
// last picture), input dropped (a release still reaches the device state),
// and a quit or close request left in SDL's queue for after the modal.
void DlgPumpGameWindow();

// X11 only (host_x11keys.cpp): 1 when the key of a virtual-key code is down
// at this moment, 0 when it is not, -1 when that cannot be asked.
int X11KeyHeld(uint32_t vk);
void X11KeysClose();

}  // namespace host_detail
