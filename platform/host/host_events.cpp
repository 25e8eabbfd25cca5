// Events in the window system's form (SDL_Event) into the state of the
// input devices and messages to the windows. Both back ends come here: the
// SDL back end with SDL's own events, either back end with those that an
// input script makes (host_input.cpp), so that a headless run sees its input
// exactly as a window would.
#include "platform/host/host.h"
#include "platform/host/host_internal.h"

#include <SDL.h>

using namespace host_detail;

namespace {

// Virtual-key code -> SDL scancode.
SDL_Scancode ScancodeOf(uint32_t vk) {
    // Both sides run in alphabetical order, so the offset carries over: 'C' (0x43) is 'A' + 2 and
    // gives SDL_SCANCODE_C.
    if (vk >= 'A' && vk <= 'Z')
        return (SDL_Scancode)(SDL_SCANCODE_A + (vk - 'A'));
    if (vk >= '1' && vk <= '9')
        return (SDL_Scancode)(SDL_SCANCODE_1 + (vk - '1'));
    // Needs its own test because SDL numbers the 0 key after 9, while the character '0' comes
    // before '1'.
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
        // The codes that name no side (0x10 to 0x12) stand for the left key; a right shift or
        // control is reached only through 0xA1 or 0xA3.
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

// Inverts ScancodeOf by trying the codes upwards, so the lowest match wins: left shift comes back
// as 0x10, not 0xA0, while right shift gives 0xA1. A new mapping in ScancodeOf therefore works in
// both directions.
uint32_t VkOfScancode(SDL_Scancode sc) {
    for (uint32_t vk = 1; vk < 256; ++vk)
        if (ScancodeOf(vk) == sc)
            return vk;
    // No code maps to this key, for example one on the keypad; TranslateEvent then posts no
    // message.
    return 0;
}

}  // namespace

namespace host_detail {

int ScancodeOfVk(uint32_t vk) {
    return ScancodeOf(vk);
}

int WheelDistance(const SDL_MouseWheelEvent& wheel) {
    // 64 bits wide, so that neither the negation nor the multiplication by 120 can overflow.
    int64_t notches = wheel.y;
    if (wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
        notches = -notches;
    const int64_t delta = notches * 120;
    // Held to 16 bits because the caller packs it into one half of wParam: 300 notches make 36000,
    // which becomes 32767 instead of wrapping to a negative turn.
    return int(delta > 32767 ? 32767 : delta < -32768 ? -32768 : delta);
}

void TranslateEvent(const SDL_Event& e) {
    // Comes before the window lookups, so device state changes even when the event's window is
    // unknown and no message is posted.
    InputOnEvent(e);  // keyboard, mouse, focus and joystick state
    switch (e.type) {
        case SDL_QUIT:
            RequestClose();
            break;
        case SDL_WINDOWEVENT: {
            HostWindow* w = Backend().WindowOfId(e.window.windowID);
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
            HostWindow* w = Backend().WindowOfId(e.key.windowID);
            if (!w)
                break;
            uint32_t vk = VkOfScancode(e.key.keysym.scancode);
            // The low bits hold a repeat count of 1; bit 30 marks a key that was already down.
            if (vk)
                Enqueue(w, WM_KEYDOWN, vk, e.key.repeat ? (intptr_t)0x40000001 : 1);
            break;
        }
        case SDL_MOUSEWHEEL: {
            HostWindow* w = Backend().WindowOfId(e.wheel.windowID);
            if (!w)
                break;
            const int delta = WheelDistance(e.wheel);
            // Only the vertical turn is read, so a purely sideways scroll ends here.
            if (delta == 0)
                break;
            int mx = 0, my = 0;
            Backend().GlobalMouse(&mx, &my);
            // The distance sits in the upper 16 bits: -120 is 0xFF88 and gives 0xFF880000. Going
            // through uint16_t keeps the sign from spreading further up.
            uintptr_t wParam = (uintptr_t)((uint32_t)(uint16_t)(int16_t)delta << 16);
            // Pointer y above, x below, each cut to 16 bits so that a negative x cannot overwrite
            // y: (-5, 10) gives 0x000AFFFB.
            intptr_t lParam = (intptr_t)(((uint32_t)(uint16_t)my << 16) | (uint16_t)mx);
            Enqueue(w, WM_MOUSEWHEEL, wParam, lParam);
            break;
        }
        // Other events, key releases among them, post nothing and act only through InputOnEvent.
        default:
            break;
    }
}

}  // namespace host_detail
