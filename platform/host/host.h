// The host layer: the one seam between the program and the operating system.
//
// Everything the shell and the platform modules need of a window system, a
// clock, message boxes, a settings store, files and an instance lock comes
// through these functions. Two back ends stand behind them: SDL2 (a real
// window) and headless (no window, a virtual clock, answers to message boxes
// from a policy, a trace of what happened). Only this folder includes SDL.
//
// Text crossing this seam is Shift-JIS (code page 932) unless a name says
// Utf8; conversion happens here, in Host_SjisToUtf8 / Host_Utf8ToSjis.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/host_files.h"  // files, paths and atomic writes

// ---------------------------------------------------------------------------
// Messages. The numbers are those of the window system the program was
// written for, so that code and traces read the same.
enum : uint32_t {
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_ACTIVATE = 0x0006,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_ACTIVATEAPP = 0x001C,
    WM_NCACTIVATE = 0x0086,
    WM_KEYDOWN = 0x0100,
    WM_COMMAND = 0x0111,
    WM_MOUSEWHEEL = 0x020A,
};

// Virtual-key codes carried by WM_KEYDOWN.
enum : uint32_t {
    VK_ESCAPE = 0x1B,
    VK_NONCONVERT = 0x1D,
    VK_F4 = 0x73,
};

// Message-box styles and answers.
enum : uint32_t {
    MB_OK = 0x0000,
    MB_YESNO = 0x0004,
    MB_ICONEXCLAMATION = 0x0030,
    MB_TASKMODAL = 0x2000,
};
enum : int {
    IDOK = 1,
    IDYES = 6,
    IDNO = 7,
};

struct HostWindow;  // opaque; one main window in this program

struct HostMsg {
    HostWindow* window = nullptr;
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

using HostWndProc = intptr_t (*)(HostWindow*, uint32_t, uintptr_t, intptr_t);

// ---------------------------------------------------------------------------
// Start and end of the host. Headless runs have no window system, no sound
// device and the virtual clock.
//
// The test switches are read once, at Host_Init: each one left unset here is
// taken from its environment variable (named beside it), and without that
// it has its default. A value given here wins over the environment.
struct HostOptions {
    bool headless = false;
    int msgboxAnswer = IDYES;  // headless answer to a Yes/No box
    std::string tracePath;     // empty: no trace
    // One line "FRAME US" a frame (Host_FrameTime); empty: none.
    std::string frameTimesPath;

    // The display's 16-bit layout, 565 or 555 (TESSALINE_PIXEL_FORMAT;
    // default 565).
    std::optional<int> pixelFormat;
    // The desktop's colour depth in bits (TESSALINE_DESKTOP_DEPTH; default
    // 16).
    std::optional<int> desktopDepth;
    // The headless desktop's size (TESSALINE_SCREEN_SIZE, "WxH"; default
    // 1920 x 1080).
    std::optional<int32_t> screenWidth, screenHeight;
    // The folder of the instance lock (TESSALINE_LOCK_DIR; default: see
    // Host_AcquireInstanceLock).
    std::optional<std::string> lockDir;
    // The clock's value at Host_Init (TESSALINE_CLOCK_START, decimal or 0x
    // hex; default 0 headless, else the time since the process started).
    std::optional<uint32_t> clockStart;
    // Output rates the sound device refuses, to test its fallback
    // (TESSALINE_AUDIO_REFUSE, rates separated by commas; default none).
    std::optional<std::vector<uint32_t>> audioRefuse;
    // A pause of the save writer after the first bytes of a new save file,
    // and of a record writer after half of its bytes, so that a test can kill
    // the program in the middle of a save (TESSALINE_SAVE_STALL,
    // milliseconds; default none).
    std::optional<uint32_t> saveStallMs;
    // Developer output on standard error also outside debug mode
    // (TESSALINE_DEBUG_OUT=1; default off).
    std::optional<bool> debugOut;
};
int Host_Init(const HostOptions& options);  // 1 ok, 0 failed
void Host_Quit();
bool Host_IsHeadless();
// HostOptions::saveStallMs as resolved at Host_Init (0 none).
uint32_t Host_SaveStallMs();

// ---------------------------------------------------------------------------
// Text conversion (the one helper). Invalid sequences become '?'.
std::string Host_SjisToUtf8(const std::string& sjis);
std::string Host_Utf8ToSjis(const std::string& utf8);
// The strict form, for what a person typed: 1 with the whole text in
// *sjis; 0 (and *sjis empty) when it holds a character that code page 932
// cannot hold or is not valid UTF-8, so that the caller keeps what it had.
int Host_Utf8ToSjisStrict(const std::string& utf8, std::string* sjis);

// ---------------------------------------------------------------------------
// Clock: milliseconds, wrapping modulo 2^32, like the original timer.
// In headless mode the clock is virtual and moves only through
// Host_WaitUntil / Host_AdvanceClock, so every run is the same; it starts at
// 0 at Host_Init. HostOptions::clockStart gives the value of either clock at
// Host_Init instead, so that the wrap can be tested.
uint32_t Host_TimeMs();
// Wait until Host_TimeMs() - due, as signed, is >= 0. Sleeps until about a
// millisecond before and then spins; the virtual clock jumps to due.
void Host_WaitUntil(uint32_t due);
// Sleeps ms of real time whatever the clock (the save writer's test pause).
void Host_SleepRealMs(uint32_t ms);

// Memory: the allocator keeps what the program frees for its later use
// (large blocks come from the heap, and the heap is not given back), and
// reserve bytes of it are touched now, so that the pictures of a loading
// frame find pages that are already there: a page the system gives for the
// first time costs a fault each, several milliseconds a picture. The
// program calls it once, before its first frame; nothing else changes.
void Host_KeepHeap(size_t reserve);
// The local date and time (localtime_r): 1 filled; 0 when the system gives
// none (all fields 0).
struct HostLocalTime {
    int32_t year, month, day, hour, minute, second;
};
int Host_LocalTime(HostLocalTime* out);
// Virtual clock control (tests, headless): set and advance.
void Host_SetVirtualClock(uint32_t now);
void Host_AdvanceClock(uint32_t ms);
bool Host_ClockIsVirtual();
void Host_SetClockVirtual(bool on);

// ---------------------------------------------------------------------------
// Window and messages.
// The window is created hidden; WM_CREATE is sent to proc before this returns
// (a result of -1 fails the creation: the window is destroyed, null returned).
HostWindow* Host_CreateWindow(const char* className, const char* title, HostWndProc proc);
// Destroys the window; WM_DESTROY is sent to its procedure first.
void Host_DestroyWindow(HostWindow* window);
bool Host_IsWindow(HostWindow* window);
void Host_ShowWindow(HostWindow* window);
bool Host_IsMinimized(HostWindow* window);
// Full screen is desktop full screen with the picture scaled to fit.
void Host_SetFullScreen(HostWindow* window, bool fullScreen);
bool Host_IsFullScreen(HostWindow* window);
// The window's outer rectangle in screen pixels (left, top, right, bottom):
// the client area with the frame and caption the window system draws
// around it (none headless, where it is the client area).
void Host_GetWindowRect(HostWindow* window, int32_t rect[4]);
// Places the window in window mode: the outer top left (the frame's) at x, y
// and a client area of width x height (640 x 480 when not above 0).
void Host_SetWindowPos(HostWindow* window, int32_t x, int32_t y, int32_t width, int32_t height);
// The desktop's size. Headless: HostOptions::screenWidth x screenHeight.
void Host_GetScreenSize(int32_t* width, int32_t* height);
// The desktop's depth: HostOptions::desktopDepth (16 unless a test says
// otherwise); the setter changes it for the running host (tests).
int Host_GetDesktopDepth();
void Host_SetDesktopDepth(int bits);

// Message queue. A posted quit counts as a waiting message.
bool Host_PeekMessage(HostMsg* msg);  // does not remove
// Blocks; 0 on WM_QUIT (msg->wParam = the code), else 1. A quit is taken
// after every other waiting message. Headless with nothing waiting: returns 1
// at once with message 0 (nothing could ever arrive).
int Host_GetMessage(HostMsg* msg);
intptr_t Host_DispatchMessage(const HostMsg& msg);
intptr_t Host_SendMessage(HostWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
void Host_PostMessage(HostWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
void Host_PostQuitMessage(int code);
// Dispatches every waiting message except a quit.
void Host_PumpMessages();

// Keys held at this moment, by virtual-key code (VK_NONCONVERT at start).
bool Host_IsKeyHeld(uint32_t vk);
void Host_SetKeyHeld(uint32_t vk, bool held);  // headless and tests
void Host_EnableIme(bool on);

// Presents a 16-bit picture (pitch in bytes) in the window, scaled to fit
// with its aspect kept. is555 selects the 5-5-5 layout, else 5-6-5.
void Host_Present(HostWindow* window, const uint16_t* pixels, int width, int height, int pitch,
                  bool is555);
// The display's 16-bit layout: HostOptions::pixelFormat (565 unless a test
// says otherwise); the setter changes it for the running host (tests).
bool Host_PixelFormatIs555();
void Host_SetPixelFormat555(bool is555);

// ---------------------------------------------------------------------------
// Message boxes. Text and title are Shift-JIS. Returns IDOK, IDYES or IDNO.
int Host_MessageBox(HostWindow* owner, const char* text, const char* title, uint32_t style);

// ---------------------------------------------------------------------------
// Developer output and the trace.
// One message, one line: in the trace as "FRAME debug TEXT" and, when
// console is set or HostOptions::debugOut is on, on standard error (the line
// end added). The text has no line end of its own. Before Host_Init the
// switch is taken from its environment variable.
void Host_DebugOutput(const char* sjisLine, bool console);
// HostOptions::debugOut as resolved at Host_Init (before it: the variable).
bool Host_DebugOutOn();
// One trace line "FRAME KIND TEXT" (text UTF-8). No-op without a trace file.
// Each line is written whole at the file's end and flushed at once, so that
// lines of several threads, or of standard error sent to the same file, stay
// apart. Line ends inside the text are written as the two characters \n (and
// \r), so that every call stays one line.
void Host_Trace(const char* kind, const std::string& utf8Text);
void Host_SetTraceFrame(uint32_t frame);
// The real clock in microseconds, whatever the back end (headless too): a
// steady count from its first call, for measuring how long work takes.
uint64_t Host_RealMicros();
// Writes "FRAME US" to the frame times file of HostOptions::frameTimesPath
// (nothing without one): the real time the frame's work took.
void Host_FrameTime(uint32_t frame, uint64_t micros);
uint32_t Host_GetTraceFrame();

// ---------------------------------------------------------------------------
// Settings store: typed values under a key "A\B\C", one file per key under
// $XDG_CONFIG_HOME (default ~/.config), with a leading "Software\" dropped.
// The first use of a key's file in a process removes the temporary files
// that killed writes of it left behind (Host_RemoveStaleTemps).
enum : uint32_t {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_MULTI_SZ = 7,
};
// Reads a value. On entry *size is the buffer size; on success it is the
// value's size. Returns 1 when the value exists and fits, else 0 (when it
// exists but does not fit, *size is set to the size it needs). With data null
// only *type and *size are set, and 1 is returned when the value exists.
// Value names compare without regard to ASCII case.
int Host_RegRead(const char* key, const char* name, uint32_t* type, void* data, uint32_t* size);
// Writes a value, creating the key. The key's file is rewritten whole with
// an atomic write (host_files.h).
int Host_RegWrite(const char* key, const char* name, uint32_t type, const void* data,
                  uint32_t size);
std::string Host_RegKeyFile(const char* key);  // the file that holds a key (UTF-8)

// ---------------------------------------------------------------------------
// Single instance: an advisory lock on a per-user file with this name in
// HostOptions::lockDir when given, else $XDG_RUNTIME_DIR (or the temporary
// folder). 1 when this process holds it.
int Host_AcquireInstanceLock(const char* name);
