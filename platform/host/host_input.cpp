// Input devices of the host over SDL (keyboard and mouse events, the joystick
// interface), fed also by input scripts (read in host_inputscript.cpp). See
// host_input.h.
#include "platform/host/host_input.h"

#include "platform/host/host_chars.h"

#include <SDL.h>

#include <array>
#include <bitset>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/host_inputscript.h"
#include "platform/host/host_internal.h"

using namespace host_detail;

namespace {

// ---------------------------------------------------------------------------
// The key table: window-system scancode -> DirectInput key code and name.
// The codes are those of the PC keyboard's scan codes (0xE0-prefixed keys
// with bit 7 set); the Japanese keys are those of the 106-key keyboard.

const HostKeyEntry kKeys[] = {
    {SDL_SCANCODE_ESCAPE, 0x01, "ESCAPE"},
    {SDL_SCANCODE_1, 0x02, "1"},
    {SDL_SCANCODE_2, 0x03, "2"},
    {SDL_SCANCODE_3, 0x04, "3"},
    {SDL_SCANCODE_4, 0x05, "4"},
    {SDL_SCANCODE_5, 0x06, "5"},
    {SDL_SCANCODE_6, 0x07, "6"},
    {SDL_SCANCODE_7, 0x08, "7"},
    {SDL_SCANCODE_8, 0x09, "8"},
    {SDL_SCANCODE_9, 0x0A, "9"},
    {SDL_SCANCODE_0, 0x0B, "0"},
    {SDL_SCANCODE_MINUS, 0x0C, "MINUS"},
    {SDL_SCANCODE_EQUALS, 0x0D, "EQUALS"},  // ^ on the Japanese keyboard
    {SDL_SCANCODE_BACKSPACE, 0x0E, "BACK"},
    {SDL_SCANCODE_TAB, 0x0F, "TAB"},
    {SDL_SCANCODE_Q, 0x10, "Q"},
    {SDL_SCANCODE_W, 0x11, "W"},
    {SDL_SCANCODE_E, 0x12, "E"},
    {SDL_SCANCODE_R, 0x13, "R"},
    {SDL_SCANCODE_T, 0x14, "T"},
    {SDL_SCANCODE_Y, 0x15, "Y"},
    {SDL_SCANCODE_U, 0x16, "U"},
    {SDL_SCANCODE_I, 0x17, "I"},
    {SDL_SCANCODE_O, 0x18, "O"},
    {SDL_SCANCODE_P, 0x19, "P"},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, "LBRACKET"},   // @ on the Japanese keyboard
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, "RBRACKET"},  // [ on the Japanese keyboard
    {SDL_SCANCODE_RETURN, 0x1C, "RETURN"},
    {SDL_SCANCODE_LCTRL, 0x1D, "LCONTROL"},
    {SDL_SCANCODE_A, 0x1E, "A"},
    {SDL_SCANCODE_S, 0x1F, "S"},
    {SDL_SCANCODE_D, 0x20, "D"},
    {SDL_SCANCODE_F, 0x21, "F"},
    {SDL_SCANCODE_G, 0x22, "G"},
    {SDL_SCANCODE_H, 0x23, "H"},
    {SDL_SCANCODE_J, 0x24, "J"},
    {SDL_SCANCODE_K, 0x25, "K"},
    {SDL_SCANCODE_L, 0x26, "L"},
    {SDL_SCANCODE_SEMICOLON, 0x27, "SEMICOLON"},
    {SDL_SCANCODE_APOSTROPHE, 0x28, "APOSTROPHE"},  // : on the Japanese keyboard
    {SDL_SCANCODE_GRAVE, 0x29, "GRAVE"},            // hankaku/zenkaku there
    {SDL_SCANCODE_LSHIFT, 0x2A, "LSHIFT"},
    {SDL_SCANCODE_BACKSLASH, 0x2B, "BACKSLASH"},  // ] on the Japanese keyboard
    {SDL_SCANCODE_Z, 0x2C, "Z"},
    {SDL_SCANCODE_X, 0x2D, "X"},
    {SDL_SCANCODE_C, 0x2E, "C"},
    {SDL_SCANCODE_V, 0x2F, "V"},
    {SDL_SCANCODE_B, 0x30, "B"},
    {SDL_SCANCODE_N, 0x31, "N"},
    {SDL_SCANCODE_M, 0x32, "M"},
    {SDL_SCANCODE_COMMA, 0x33, "COMMA"},
    {SDL_SCANCODE_PERIOD, 0x34, "PERIOD"},
    {SDL_SCANCODE_SLASH, 0x35, "SLASH"},
    {SDL_SCANCODE_RSHIFT, 0x36, "RSHIFT"},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37, "MULTIPLY"},
    {SDL_SCANCODE_LALT, 0x38, "LMENU"},
    {SDL_SCANCODE_SPACE, 0x39, "SPACE"},
    {SDL_SCANCODE_CAPSLOCK, 0x3A, "CAPITAL"},
    {SDL_SCANCODE_F1, 0x3B, "F1"},
    {SDL_SCANCODE_F2, 0x3C, "F2"},
    {SDL_SCANCODE_F3, 0x3D, "F3"},
    {SDL_SCANCODE_F4, 0x3E, "F4"},
    {SDL_SCANCODE_F5, 0x3F, "F5"},
    {SDL_SCANCODE_F6, 0x40, "F6"},
    {SDL_SCANCODE_F7, 0x41, "F7"},
    {SDL_SCANCODE_F8, 0x42, "F8"},
    {SDL_SCANCODE_F9, 0x43, "F9"},
    {SDL_SCANCODE_F10, 0x44, "F10"},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45, "NUMLOCK"},
    {SDL_SCANCODE_SCROLLLOCK, 0x46, "SCROLL"},
    {SDL_SCANCODE_KP_7, 0x47, "NUMPAD7"},
    {SDL_SCANCODE_KP_8, 0x48, "NUMPAD8"},
    {SDL_SCANCODE_KP_9, 0x49, "NUMPAD9"},
    {SDL_SCANCODE_KP_MINUS, 0x4A, "SUBTRACT"},
    {SDL_SCANCODE_KP_4, 0x4B, "NUMPAD4"},
    {SDL_SCANCODE_KP_5, 0x4C, "NUMPAD5"},
    {SDL_SCANCODE_KP_6, 0x4D, "NUMPAD6"},
    {SDL_SCANCODE_KP_PLUS, 0x4E, "ADD"},
    {SDL_SCANCODE_KP_1, 0x4F, "NUMPAD1"},
    {SDL_SCANCODE_KP_2, 0x50, "NUMPAD2"},
    {SDL_SCANCODE_KP_3, 0x51, "NUMPAD3"},
    {SDL_SCANCODE_KP_0, 0x52, "NUMPAD0"},
    {SDL_SCANCODE_KP_PERIOD, 0x53, "DECIMAL"},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56, "OEM_102"},
    {SDL_SCANCODE_F11, 0x57, "F11"},
    {SDL_SCANCODE_F12, 0x58, "F12"},
    {SDL_SCANCODE_F13, 0x64, "F13"},
    {SDL_SCANCODE_F14, 0x65, "F14"},
    {SDL_SCANCODE_F15, 0x66, "F15"},
    {SDL_SCANCODE_INTERNATIONAL2, 0x70, "KANA"},       // katakana/hiragana
    {SDL_SCANCODE_INTERNATIONAL1, 0x73, "ABNT_C1"},    // \ _ (ro)
    {SDL_SCANCODE_INTERNATIONAL4, 0x79, "CONVERT"},    // henkan
    {SDL_SCANCODE_INTERNATIONAL5, 0x7B, "NOCONVERT"},  // muhenkan
    {SDL_SCANCODE_INTERNATIONAL3, 0x7D, "YEN"},
    {SDL_SCANCODE_KP_EQUALS, 0x8D, "NUMPADEQUALS"},
    {SDL_SCANCODE_AUDIOPREV, 0x90, "PREVTRACK"},
    {SDL_SCANCODE_KP_AT, 0x91, "AT"},
    {SDL_SCANCODE_KP_COLON, 0x92, "COLON"},
    {SDL_SCANCODE_LANG5, 0x94, "KANJI"},  // zenkaku/hankaku, where reported as such
    {SDL_SCANCODE_STOP, 0x95, "STOP"},
    {SDL_SCANCODE_AUDIONEXT, 0x99, "NEXTTRACK"},
    {SDL_SCANCODE_KP_ENTER, 0x9C, "NUMPADENTER"},
    {SDL_SCANCODE_RCTRL, 0x9D, "RCONTROL"},
    {SDL_SCANCODE_MUTE, 0xA0, "MUTE"},
    {SDL_SCANCODE_CALCULATOR, 0xA1, "CALCULATOR"},
    {SDL_SCANCODE_AUDIOPLAY, 0xA2, "PLAYPAUSE"},
    {SDL_SCANCODE_AUDIOSTOP, 0xA4, "MEDIASTOP"},
    {SDL_SCANCODE_VOLUMEDOWN, 0xAE, "VOLUMEDOWN"},
    {SDL_SCANCODE_VOLUMEUP, 0xB0, "VOLUMEUP"},
    {SDL_SCANCODE_AC_HOME, 0xB2, "WEBHOME"},
    {SDL_SCANCODE_KP_COMMA, 0xB3, "NUMPADCOMMA"},
    {SDL_SCANCODE_KP_DIVIDE, 0xB5, "DIVIDE"},
    {SDL_SCANCODE_PRINTSCREEN, 0xB7, "SYSRQ"},
    {SDL_SCANCODE_RALT, 0xB8, "RMENU"},
    {SDL_SCANCODE_PAUSE, 0xC5, "PAUSE"},
    {SDL_SCANCODE_HOME, 0xC7, "HOME"},
    {SDL_SCANCODE_UP, 0xC8, "UP"},
    {SDL_SCANCODE_PAGEUP, 0xC9, "PRIOR"},
    {SDL_SCANCODE_LEFT, 0xCB, "LEFT"},
    {SDL_SCANCODE_RIGHT, 0xCD, "RIGHT"},
    {SDL_SCANCODE_END, 0xCF, "END"},
    {SDL_SCANCODE_DOWN, 0xD0, "DOWN"},
    {SDL_SCANCODE_PAGEDOWN, 0xD1, "NEXT"},
    {SDL_SCANCODE_INSERT, 0xD2, "INSERT"},
    {SDL_SCANCODE_DELETE, 0xD3, "DELETE"},
    {SDL_SCANCODE_LGUI, 0xDB, "LWIN"},
    {SDL_SCANCODE_RGUI, 0xDC, "RWIN"},
    {SDL_SCANCODE_APPLICATION, 0xDD, "APPS"},
    {SDL_SCANCODE_POWER, 0xDE, "POWER"},
    {SDL_SCANCODE_SLEEP, 0xDF, "SLEEP"},
    {SDL_SCANCODE_AC_SEARCH, 0xE5, "WEBSEARCH"},
    {SDL_SCANCODE_AC_BOOKMARKS, 0xE6, "WEBFAVORITES"},
    {SDL_SCANCODE_AC_REFRESH, 0xE7, "WEBREFRESH"},
    {SDL_SCANCODE_AC_STOP, 0xE8, "WEBSTOP"},
    {SDL_SCANCODE_AC_FORWARD, 0xE9, "WEBFORWARD"},
    {SDL_SCANCODE_AC_BACK, 0xEA, "WEBBACK"},
    {SDL_SCANCODE_COMPUTER, 0xEB, "MYCOMPUTER"},
    {SDL_SCANCODE_MAIL, 0xEC, "MAIL"},
    {SDL_SCANCODE_MEDIASELECT, 0xED, "MEDIASELECT"},
};
constexpr int kKeyCount = int(sizeof(kKeys) / sizeof(kKeys[0]));

struct KeyIndex {
    std::array<uint8_t, SDL_NUM_SCANCODES> dikOf{};
    std::array<int, 256> entryOf{};  // -1: no key
    KeyIndex() {
        entryOf.fill(-1);
        for (int i = 0; i < kKeyCount; ++i) {
            dikOf[kKeys[i].scancode] = kKeys[i].dik;
            entryOf[kKeys[i].dik] = i;
        }
    }
};

const KeyIndex& Keys() {
    static const KeyIndex k;
    return k;
}

// ---------------------------------------------------------------------------
// Device state.

// Buttons (keys, mouse buttons, joystick buttons) as the program's reads
// see them. The program reads its devices once a frame, so a press and
// release that both fall between two reads would be lost: a press is shown
// until a read has seen it, and a release that comes before that read waits
// until the next frame begins (or the next event of that button), so that
// the frame sees the button down and the next one sees it up.
template <size_t N>
class ButtonLatch {
public:
    void Down(size_t i) {
        Settle(i);
        if (!shown_.test(i))
            unread_.set(i);  // a new press (a repeat of a held one is none)
        shown_.set(i);
        pendingUp_.reset(i);
    }
    void Up(size_t i) {
        Settle(i);
        if (unread_.test(i))
            pendingUp_.set(i);
        else
            shown_.reset(i);
    }
    // What a read sees; every press shown so far has been seen then.
    const std::bitset<N>& Read() {
        unread_.reset();
        return shown_;
    }
    // A new frame: the releases whose press has been read take effect.
    void NextFrame() {
        shown_ &= ~(pendingUp_ & ~unread_);
        pendingUp_ &= unread_;
    }
    bool Shown(size_t i) const { return shown_.test(i); }
    // Down at the device now (a release kept for the read is not).
    bool Held(size_t i) const { return shown_.test(i) && !pendingUp_.test(i); }
    void Clear() {
        shown_.reset();
        unread_.reset();
        pendingUp_.reset();
    }

private:
    void Settle(size_t i) {
        if (pendingUp_.test(i) && !unread_.test(i)) {
            shown_.reset(i);
            pendingUp_.reset(i);
        }
    }
    std::bitset<N> shown_, unread_, pendingUp_;
};

using PadButtons = ButtonLatch<32>;

uint32_t Mask(const std::bitset<32>& bits) {
    return uint32_t(bits.to_ulong());
}

struct VirtualPad {
    int16_t axis[2] = {0, 0};
    PadButtons buttons;
};

struct RealPad {
    SDL_Joystick* joystick = nullptr;
    SDL_JoystickID id = -1;
    PadButtons buttons;  // from the joystick's button events
};

struct InputHost {
    bool open = false;
    bool joystickService = false;  // SDL's joystick subsystem started by us
    bool focus = true;
    ButtonLatch<256> keys;  // by key code
    int32_t mouseX = 0, mouseY = 0;
    ButtonLatch<3> mouseButtons;  // bit 0 left, 1 right, 2 middle
    std::vector<VirtualPad> virtualPads;
    std::vector<RealPad> realPads;
};

InputHost& H() {
    static InputHost h;
    return h;
}

void ClearKeysAndButtons() {
    InputHost& h = H();
    h.keys.Clear();
    h.mouseButtons.Clear();
}

RealPad* RealPadOf(SDL_JoystickID id) {
    for (RealPad& p : H().realPads)
        if (p.id == id)
            return &p;
    return nullptr;
}

void OpenRealPad(int deviceIndex) {
    InputHost& h = H();
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    for (const RealPad& p : h.realPads)
        if (p.id == id)
            return;  // already open (plugged in before the service started)
    if (int(h.virtualPads.size() + h.realPads.size()) >= kMaxJoysticks)
        return;
    SDL_Joystick* j = SDL_JoystickOpen(deviceIndex);
    if (!j)
        return;
    RealPad p;
    p.joystick = j;
    p.id = SDL_JoystickInstanceID(j);
    // The buttons held already; later ones come as events.
    const int n = SDL_JoystickNumButtons(j) < 32 ? SDL_JoystickNumButtons(j) : 32;
    for (int i = 0; i < n; ++i)
        if (SDL_JoystickGetButton(j, i))
            p.buttons.Down(size_t(i));
    h.realPads.push_back(p);
}

void CloseRealPad(SDL_JoystickID id) {
    InputHost& h = H();
    for (auto it = h.realPads.begin(); it != h.realPads.end(); ++it) {
        if (it->id == id) {
            SDL_JoystickClose(it->joystick);
            h.realPads.erase(it);
            return;
        }
    }
}

void CloseAllRealPads() {
    InputHost& h = H();
    for (RealPad& p : h.realPads)
        SDL_JoystickClose(p.joystick);
    h.realPads.clear();
    if (h.joystickService) {
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        h.joystickService = false;
    }
}

// The device's -32768..32767 onto -100..100, linearly (both ends reached,
// 0 stays 0).
int32_t ScaleAxis(int32_t v) {
    return int32_t((int64_t(v) + 32768) * 200 / 65535) - 100;
}

// The mouse latch's index of an SDL button; -1 for the others.
int MouseIndex(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

// ---------------------------------------------------------------------------
// Scripts.

struct Script {
    std::vector<ScriptEvent> events;
    size_t next = 0;
};

Script& Sc() {
    static Script s;
    return s;
}

void EnsureVirtualPads(int count) {
    InputHost& h = H();
    while (int(h.virtualPads.size()) < count) {
        h.virtualPads.push_back(VirtualPad{});
        // The list holds at most 16: a real joystick gives way to the script's.
        if (int(h.virtualPads.size() + h.realPads.size()) > kMaxJoysticks) {
            SDL_JoystickClose(h.realPads.back().joystick);
            h.realPads.pop_back();
        }
    }
}

SDL_Event WindowEvent(uint8_t which) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = which;
    return e;
}

// One event: keys, mouse, focus and close as events of the window system,
// so that they change the same state and post the same messages; the wheel
// as its message; the virtual joysticks directly.
void ApplyEvent(const ScriptEvent& ev) {
    InputHost& h = H();
    switch (ev.kind) {
        case Ev::KeyDown:
        case Ev::KeyUp: {
            const bool down = ev.kind == Ev::KeyDown;
            if (down && !h.focus)
                return;  // the window would not hear of it
            const int sc = Host_ScancodeOfDik(ev.a);
            if (!sc) {  // a code no key of this keyboard gives
                if (down)
                    h.keys.Down(size_t(ev.a));
                else
                    h.keys.Up(size_t(ev.a));
                return;
            }
            SDL_Event e{};
            e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
            e.key.repeat = down && h.keys.Held(size_t(ev.a)) ? 1 : 0;
            e.key.keysym.scancode = SDL_Scancode(sc);
            TranslateEvent(e);
            return;
        }
        case Ev::MouseMove: {
            SDL_Event e{};
            e.type = SDL_MOUSEMOTION;
            e.motion.x = ev.a;
            e.motion.y = ev.b;
            TranslateEvent(e);
            return;
        }
        case Ev::MouseDown:
        case Ev::MouseUp: {
            SDL_Event e{};
            const bool down = ev.kind == Ev::MouseDown;
            if (down && !h.focus)
                return;
            e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.button = uint8_t(ev.a);
            e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = h.mouseX;
            e.button.y = h.mouseY;
            TranslateEvent(e);
            return;
        }
        case Ev::Wheel: {
            const uintptr_t wParam = uintptr_t(uint32_t(uint16_t(int16_t(ev.a))) << 16);
            const intptr_t lParam =
                intptr_t((uint32_t(uint16_t(h.mouseY)) << 16) | uint16_t(h.mouseX));
            PostToMainWindow(WM_MOUSEWHEEL, wParam, lParam);
            return;
        }
        case Ev::PadDown:
        case Ev::PadUp:
        case Ev::PadAxis: {
            EnsureVirtualPads(ev.a + 1);
            VirtualPad& p = h.virtualPads[ev.a];
            if (ev.kind == Ev::PadAxis)
                p.axis[ev.b] = int16_t(ev.c);
            else if (ev.kind == Ev::PadDown)
                p.buttons.Down(size_t(ev.b));
            else
                p.buttons.Up(size_t(ev.b));
            return;
        }
        case Ev::Focus:
            TranslateEvent(
                WindowEvent(ev.a ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST));
            return;
        case Ev::Close:
            TranslateEvent(WindowEvent(SDL_WINDOWEVENT_CLOSE));
            return;
    }
}

// While a script's event is applied, the window system's events it makes
// are the script's, recorded as such.
bool g_applying = false;

// Applies a script's event: traced, recorded, then applied.
void Apply(const ScriptEvent& ev, Arrival arrival) {
    Host_Trace("input", DescribeScriptEvent(ev));
    Record(ev, arrival);
    g_applying = true;
    ApplyEvent(ev);
    g_applying = false;
}

// Every scripted event of frames up to this one not applied yet.
void ApplyScriptUpTo(uint32_t frame, Arrival arrival) {
    Script& s = Sc();
    while (s.next < s.events.size() && s.events[s.next].frame <= frame)
        Apply(s.events[s.next++], arrival);
}

// The position of the pointer within the numbers a script takes.
int32_t ScriptCoordinate(int32_t v) {
    return v < -32768 ? -32768 : v > 32767 ? 32767 : v;
}

// An event of the window system into the record, as the script event that
// does the same (before the event changes the state).
void RecordWindowSystemEvent(const SDL_Event& e) {
    InputHost& h = H();
    ScriptEvent ev;
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            ev.kind = e.type == SDL_KEYDOWN ? Ev::KeyDown : Ev::KeyUp;
            ev.a = Host_DikOfScancode(e.key.keysym.scancode);
            if (!ev.a)
                return;
            break;
        case SDL_MOUSEMOTION:
            ev.kind = Ev::MouseMove;
            ev.a = ScriptCoordinate(e.motion.x);
            ev.b = ScriptCoordinate(e.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (MouseIndex(e.button.button) < 0)
                return;
            // The button's event places the pointer too.
            if (e.button.x != h.mouseX || e.button.y != h.mouseY) {
                ScriptEvent move;
                move.kind = Ev::MouseMove;
                move.a = ScriptCoordinate(e.button.x);
                move.b = ScriptCoordinate(e.button.y);
                Record(move, Arrival::Between);
            }
            ev.kind = e.type == SDL_MOUSEBUTTONDOWN ? Ev::MouseDown : Ev::MouseUp;
            ev.a = e.button.button;
            break;
        }
        case SDL_MOUSEWHEEL:
            ev.kind = Ev::Wheel;
            ev.a = WheelDistance(e.wheel);
            if (!ev.a)
                return;
            break;
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
        case SDL_JOYAXISMOTION: {
            const SDL_JoystickID id = e.type == SDL_JOYAXISMOTION ? e.jaxis.which : e.jbutton.which;
            const RealPad* p = RealPadOf(id);
            if (!p)
                return;
            ev.a = int32_t(h.virtualPads.size() + size_t(p - h.realPads.data()));
            if (ev.a >= kMaxJoysticks)
                return;
            if (e.type == SDL_JOYAXISMOTION) {
                if (e.jaxis.axis > 1)
                    return;
                ev.kind = Ev::PadAxis;
                ev.b = e.jaxis.axis;
                ev.c = e.jaxis.value;
            } else {
                if (e.jbutton.button >= 32)
                    return;
                ev.kind = e.type == SDL_JOYBUTTONDOWN ? Ev::PadDown : Ev::PadUp;
                ev.b = e.jbutton.button;
            }
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                ev.kind = Ev::Focus;
                ev.a = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
            } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                ev.kind = Ev::Close;
            } else {
                return;
            }
            break;
        case SDL_QUIT:
            ev.kind = Ev::Close;
            break;
        default:
            return;
    }
    Record(ev, Arrival::Between);
}

}  // namespace

// ===========================================================================
// Keys.

int Host_KeyTableSize() {
    return kKeyCount;
}

const HostKeyEntry* Host_KeyTable() {
    return kKeys;
}

int Host_DikOfScancode(int scancode) {
    if (scancode <= 0 || scancode >= SDL_NUM_SCANCODES)
        return 0;
    return Keys().dikOf[scancode];
}

int Host_ScancodeOfDik(int dik) {
    if (dik < 0 || dik > 255)
        return 0;
    const int i = Keys().entryOf[dik];
    return i < 0 ? 0 : kKeys[i].scancode;
}

const char* Host_DikName(int dik) {
    if (dik < 0 || dik > 255)
        return nullptr;
    const int i = Keys().entryOf[dik];
    return i < 0 ? nullptr : kKeys[i].name;
}

int Host_DikOfName(const char* name) {
    if (!name)
        return -1;
    for (const HostKeyEntry& k : kKeys)
        if (Ascii_EqualNoCase(k.name, name))
            return k.dik;
    return -1;
}

// ===========================================================================
// Devices.

int Host_InputOpen() {
    InputHost& h = H();
    if (h.open)
        return 1;
    h.open = true;
    if (!Host_IsHeadless() && SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0) {
            h.joystickService = true;
            // The buttons are followed by their events (a press between two
            // reads is kept for the read).
            SDL_JoystickEventState(SDL_ENABLE);
            for (int i = 0; i < SDL_NumJoysticks(); ++i)
                OpenRealPad(i);
        } else {
            std::fprintf(stderr, "tessaline: no joysticks: %s\n", SDL_GetError());
        }
    }
    return 1;
}

void Host_InputClose() {
    InputHost& h = H();
    CloseAllRealPads();
    h.open = false;
}

bool Host_InputHasFocus() {
    return H().focus;
}

int Host_ReadKeyboard(uint8_t state[256]) {
    InputHost& h = H();
    if (!h.focus)
        return 0;
    const std::bitset<256>& keys = h.keys.Read();
    for (size_t i = 0; i < 256; ++i)
        state[i] = keys.test(i) ? 0x80 : 0;
    return 1;
}

int Host_JoystickCount() {
    const InputHost& h = H();
    return int(h.virtualPads.size() + h.realPads.size());
}

int Host_ReadJoystick(int index, int32_t* x, int32_t* y, uint32_t* buttons) {
    InputHost& h = H();
    if (!h.focus || index < 0 || index >= Host_JoystickCount())
        return 0;
    int32_t ax = 0, ay = 0;
    uint32_t b = 0;
    if (index < int(h.virtualPads.size())) {
        VirtualPad& p = h.virtualPads[index];
        ax = p.axis[0];
        ay = p.axis[1];
        b = Mask(p.buttons.Read());
    } else {
        RealPad& p = h.realPads[index - h.virtualPads.size()];
        SDL_Joystick* j = p.joystick;
        if (!SDL_JoystickGetAttached(j))
            return 0;
        if (SDL_JoystickNumAxes(j) > 0)
            ax = SDL_JoystickGetAxis(j, 0);
        if (SDL_JoystickNumAxes(j) > 1)
            ay = SDL_JoystickGetAxis(j, 1);
        b = Mask(p.buttons.Read());
    }
    if (x)
        *x = ScaleAxis(ax);
    if (y)
        *y = ScaleAxis(ay);
    if (buttons)
        *buttons = b;
    return 1;
}

void Host_GetMouse(int32_t* x, int32_t* y, uint32_t* buttons) {
    InputHost& h = H();
    if (x)
        *x = h.mouseX;
    if (y)
        *y = h.mouseY;
    if (buttons)
        *buttons = uint32_t(h.mouseButtons.Read().to_ulong());
}

// ===========================================================================
// Scripts.

void Host_InputRunScript(uint32_t frame) {
    InputHost& h = H();
    // A new frame: releases kept for the last frame's reads take effect.
    h.keys.NextFrame();
    h.mouseButtons.NextFrame();
    for (VirtualPad& p : h.virtualPads)
        p.buttons.NextFrame();
    for (RealPad& p : h.realPads)
        p.buttons.NextFrame();
    RecordFrameBegins(frame);
    ApplyScriptUpTo(frame, Arrival::FrameStart);
    RecordFrameApplied();
}

int Host_InputApply(const std::string& event, std::string* error) {
    ScriptEvent ev;
    std::string why;
    if (!ParseScriptEvent(ScriptWords(event), 0, &ev, &why)) {
        if (error)
            *error = why;
        return 0;
    }
    Apply(ev, Arrival::Between);
    return 1;
}

int Host_InputRecord(const char* path, std::string* error) {
    return RecordStart(path ? path : "", error);
}

// ===========================================================================
// Between the host's files.

namespace host_detail {

void InputOnEvent(const SDL_Event& e) {
    InputHost& h = H();
    if (!g_applying && Recording())
        RecordWindowSystemEvent(e);
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // A window without the focus hears of no key going down.
            if (const int dik = Host_DikOfScancode(e.key.keysym.scancode)) {
                if (e.type == SDL_KEYUP)
                    h.keys.Up(size_t(dik));
                else if (h.focus)
                    h.keys.Down(size_t(dik));
            }
            break;
        case SDL_MOUSEMOTION:
            // SDL's renderer has already turned the coordinates of the
            // window's events into those of the picture (its logical size),
            // letterbox and scaling included.
            h.mouseX = e.motion.x;
            h.mouseY = e.motion.y;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            h.mouseX = e.button.x;
            h.mouseY = e.button.y;
            if (const int i = MouseIndex(e.button.button); i >= 0) {
                if (e.type == SDL_MOUSEBUTTONUP)
                    h.mouseButtons.Up(size_t(i));
                else if (h.focus)
                    h.mouseButtons.Down(size_t(i));
            }
            break;
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            if (RealPad* p = RealPadOf(e.jbutton.which); p && e.jbutton.button < 32) {
                if (e.type == SDL_JOYBUTTONDOWN)
                    p->buttons.Down(e.jbutton.button);
                else
                    p->buttons.Up(e.jbutton.button);
            }
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                h.focus = true;
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // The window hears of no key or button released elsewhere.
                h.focus = false;
                ClearKeysAndButtons();
            }
            break;
        case SDL_JOYDEVICEADDED:
            if (h.joystickService)
                OpenRealPad(e.jdevice.which);
            break;
        case SDL_JOYDEVICEREMOVED:
            if (h.joystickService) {
                CloseRealPad(e.jdevice.which);
                // A joystick left out for want of room takes the place.
                for (int i = 0; i < SDL_NumJoysticks(); ++i)
                    OpenRealPad(i);
            }
            break;
        default:
            break;
    }
}

void InputSetScript(std::vector<ScriptEvent> events, int padCount) {
    Script& s = Sc();
    s.events = std::move(events);
    s.next = 0;
    // The script's joysticks are there from the start, ahead of real ones.
    EnsureVirtualPads(padCount);
}

bool InputScriptTakeNext() {
    Script& s = Sc();
    if (s.next >= s.events.size())
        return false;
    ApplyScriptUpTo(s.events[s.next].frame, Arrival::Waiting);
    return true;
}

void InputQuit() {
    RecordStop();
    CloseAllRealPads();
    InputHost& h = H();
    h = InputHost{};
    Script& s = Sc();
    s.events.clear();
    s.next = 0;
}

}  // namespace host_detail
