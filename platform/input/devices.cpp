// The input devices over the host: the keyboard state by key code, the
// joysticks, and the mouse from the window system. The keyboard and the
// joysticks are foreground devices: while the window has no focus their
// reads fail, and a failed read clears every device state, so that nothing
// stays held across a focus change.
#include <cstring>

#include "platform/host/host_input.h"
#include "platform/input/input.h"

InputDevices DiDevices;
MouseState MouseInput;

namespace {

// After a failed read: no key or joystick button stays down meanwhile.
void ClearDeviceStates() {
    std::memset(DiDevices.keys, 0, sizeof(DiDevices.keys));
    std::memset(DiDevices.joysticks, 0, sizeof(DiDevices.joysticks));
}

// On activation and deactivation the mouse also loses its presses of this
// update. Its held bits stay: Mouse_Update compares the buttons with them,
// and a button that is still down must not count as pressed again.
void ClearStatesOnActivation() {
    ClearDeviceStates();
    MouseInput.buttons = MouseInput.held;
}

}  // namespace

int Di_Create(HostWindow* window, void* instance) {
    (void)window;
    (void)instance;
    if (DiDevices.created)
        Di_Release();
    std::memset(&DiDevices, 0, sizeof(DiDevices));
    if (!Host_InputOpen())
        return 0;
    DiDevices.created = 1;
    // Acquiring a foreground device succeeds only while the window has the
    // focus; a read tries again.
    const uint32_t focus = Host_InputHasFocus() ? 1 : 0;
    DiDevices.keyboard = 1;
    DiDevices.keyboardAcquired = focus;
    DiDevices.mouse = 1;
    DiDevices.buttonsSwapped = 0;  // the window system reports the primary button as left
    DiDevices.joysticksAcquired = focus;
    DiDevices.joystickCount = Host_JoystickCount();
    if (DiDevices.joystickCount > DI_MAX_JOYSTICKS)
        DiDevices.joystickCount = DI_MAX_JOYSTICKS;
    return 1;
}

void Di_Release() {
    if (DiDevices.created)
        Host_InputClose();
    std::memset(&DiDevices, 0, sizeof(DiDevices));
}

void Di_Acquire() {
    if (!DiDevices.created)
        return;
    const uint32_t focus = Host_InputHasFocus() ? 1 : 0;
    DiDevices.keyboardAcquired = DiDevices.keyboard ? focus : 0;
    DiDevices.joysticksAcquired = focus;
    ClearStatesOnActivation();
}

void Di_Unacquire() {
    if (!DiDevices.created)
        return;
    DiDevices.keyboardAcquired = 0;
    DiDevices.joysticksAcquired = 0;
    ClearStatesOnActivation();
}

void Di_ReadKeyboard() {
    if (!DiDevices.created || !DiDevices.keyboard)
        return;
    if (DiDevices.keyboardAcquired && Host_ReadKeyboard(DiDevices.keys))
        return;
    // Lost: acquire again (it works once the window has the focus back) and
    // let nothing stay held meanwhile.
    DiDevices.keyboardAcquired = Host_InputHasFocus() ? 1 : 0;
    ClearDeviceStates();
}

int Di_KeyDown(uint32_t code) {
    // Key maps come from the settings file: a code beyond the state is no key.
    if (code > 255)
        return 0;
    return (DiDevices.keys[code] & 0x80) ? 1 : 0;
}

void Di_PollJoysticks() {
    if (!DiDevices.created)
        return;
    // Joysticks come and go while the game runs; the host keeps the list.
    int count = Host_JoystickCount();
    if (count > DI_MAX_JOYSTICKS)
        count = DI_MAX_JOYSTICKS;
    for (int i = count; i < DI_MAX_JOYSTICKS; i++)
        DiDevices.joysticks[i] = JoystickState{};
    DiDevices.joystickCount = count;
    for (int i = 0; i < count; i++) {
        JoystickState& j = DiDevices.joysticks[i];
        if (!DiDevices.joysticksAcquired || !Host_ReadJoystick(i, &j.x, &j.y, &j.buttons)) {
            ClearDeviceStates();
            return;
        }
    }
}

int Di_GetJoystick(int index, int32_t* x, int32_t* y, uint32_t* buttons) {
    if (index < 0 || index >= DiDevices.joystickCount)
        return 0;
    const JoystickState& j = DiDevices.joysticks[index];
    if (x)
        *x = j.x;
    if (y)
        *y = j.y;
    if (buttons)
        *buttons = j.buttons;
    return 1;
}

void Mouse_Update() {
    int32_t x = 0, y = 0;
    uint32_t hostButtons = 0;
    Host_GetMouse(&x, &y, &hostButtons);
    uint32_t primary = (hostButtons & 1) ? 1u : 0u;
    uint32_t secondary = (hostButtons & 2) ? 2u : 0u;
    if (DiDevices.buttonsSwapped) {
        primary = (hostButtons & 2) ? 1u : 0u;
        secondary = (hostButtons & 1) ? 2u : 0u;
    }
    const uint32_t held = primary | secondary | ((hostButtons & 4) ? 0x10u : 0u);
    const uint32_t newlyPressed = held & ~MouseInput.held;
    MouseInput.x = x;
    MouseInput.y = y;
    MouseInput.held = held;
    MouseInput.buttons = held | newlyPressed * 4;
}

void Mouse_Get(int32_t* x, int32_t* y, uint32_t* buttons) {
    if (x)
        *x = MouseInput.x;
    if (y)
        *y = MouseInput.y;
    if (buttons)
        *buttons = MouseInput.buttons;
}
