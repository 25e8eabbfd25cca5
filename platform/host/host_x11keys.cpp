// Keys held at this moment, asked of the X server directly.
//
// SDL's keyboard state knows only the keys pressed while one of its windows
// had the focus (on focus-in SDL 2.26 takes over the modifier keys only), so
// a key held down before the program started - the non-conversion key that
// forces full screen at start - would never be seen. The original asked the
// window system for the key's state at that moment; on X11 that is
// XQueryKeymap. libX11 is opened at run time (SDL does the same), so there is
// no build dependency, and nothing happens on other video drivers.
#include "platform/host/host_internal.h"

#include <dlfcn.h>

#include <mutex>

namespace {

using Display = struct _XDisplay;
using OpenDisplayFn = Display* (*)(const char*);
using CloseDisplayFn = int (*)(Display*);
using QueryKeymapFn = int (*)(Display*, char[32]);
using KeysymToKeycodeFn = unsigned char (*)(Display*, unsigned long);

struct X11 {
    void* lib = nullptr;
    Display* display = nullptr;
    OpenDisplayFn open = nullptr;
    CloseDisplayFn close = nullptr;
    QueryKeymapFn queryKeymap = nullptr;
    KeysymToKeycodeFn keysymToKeycode = nullptr;
    bool tried = false;
};

std::mutex g_x11Mutex;
X11 g_x11;

// Virtual-key code -> X keysym (0: none).
unsigned long KeysymOf(uint32_t vk) {
    if (vk >= 'A' && vk <= 'Z')
        return 'a' + (vk - 'A');
    if (vk >= '0' && vk <= '9')
        return vk;
    if (vk >= 0x70 && vk <= 0x7B)
        return 0xFFBE + (vk - 0x70);  // F1..F12
    switch (vk) {
        case 0x08:
            return 0xFF08;  // BackSpace
        case 0x09:
            return 0xFF09;  // Tab
        case 0x0D:
            return 0xFF0D;  // Return
        case 0x10:
            return 0xFFE1;  // Shift_L
        case 0x11:
            return 0xFFE3;  // Control_L
        case 0x12:
            return 0xFFE9;  // Alt_L
        case 0x1B:
            return 0xFF1B;  // Escape
        case 0x1C:
            return 0xFF23;  // Henkan (VK_CONVERT)
        case 0x1D:
            return 0xFF22;  // Muhenkan (VK_NONCONVERT)
        case 0x20:
            return 0x0020;  // space
        case 0x25:
            return 0xFF51;  // Left
        case 0x26:
            return 0xFF52;  // Up
        case 0x27:
            return 0xFF53;  // Right
        case 0x28:
            return 0xFF54;  // Down
        default:
            return 0;
    }
}

bool Load() {
    if (g_x11.tried)
        return g_x11.display != nullptr;
    g_x11.tried = true;
    g_x11.lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!g_x11.lib)
        return false;
    g_x11.open = (OpenDisplayFn)dlsym(g_x11.lib, "XOpenDisplay");
    g_x11.close = (CloseDisplayFn)dlsym(g_x11.lib, "XCloseDisplay");
    g_x11.queryKeymap = (QueryKeymapFn)dlsym(g_x11.lib, "XQueryKeymap");
    g_x11.keysymToKeycode = (KeysymToKeycodeFn)dlsym(g_x11.lib, "XKeysymToKeycode");
    if (g_x11.open && g_x11.close && g_x11.queryKeymap && g_x11.keysymToKeycode)
        g_x11.display = g_x11.open(nullptr);
    if (!g_x11.display) {
        dlclose(g_x11.lib);
        g_x11 = X11{};
        g_x11.tried = true;
        return false;
    }
    return true;
}

}  // namespace

namespace host_detail {

int X11KeyHeld(uint32_t vk) {
    unsigned long sym = KeysymOf(vk);
    if (!sym)
        return -1;
    std::lock_guard<std::mutex> lock(g_x11Mutex);
    if (!Load())
        return -1;
    unsigned code = g_x11.keysymToKeycode(g_x11.display, sym);
    if (!code)
        return 0;  // no such key on this keyboard
    char keys[32] = {};
    g_x11.queryKeymap(g_x11.display, keys);
    return (keys[code / 8] >> (code % 8)) & 1;
}

void X11KeysClose() {
    std::lock_guard<std::mutex> lock(g_x11Mutex);
    if (g_x11.display)
        g_x11.close(g_x11.display);
    if (g_x11.lib)
        dlclose(g_x11.lib);
    g_x11 = X11{};
}

}  // namespace host_detail
