// Input devices and the logical input record polled once a frame.
//
// The keyboard (by DirectInput key code) and the first joystick become a
// 16-bit mask of logical buttons once per frame; each InputState keeps the
// buttons pressed, released and held, a repeat pulse for menus and the raw
// masks of the last 32 frames for the battle's move commands. The mouse
// comes from the window system.
#pragma once

#include <cstdint>

#include "platform/host/host.h"

// Logical buttons (InputButton); a diagonal sets two direction bits.
enum InputButton : uint16_t {
    BTN_UP = 0x1,
    BTN_DOWN = 0x2,
    BTN_LEFT = 0x4,
    BTN_RIGHT = 0x8,
    BTN_A = 0x10,
    BTN_B = 0x20,
    BTN_C = 0x40,
    BTN_ESCAPE = 0x1000,  // cancel and menu
};

// What produced a frame's mask (InputState::source).
enum : uint32_t {
    INP_SOURCE_NONE = 0,
    INP_SOURCE_KEYBOARD = 1,  // or a given mask
    INP_SOURCE_JOYSTICK = 2,
};

constexpr int INP_BUTTONS = 20;
constexpr uint16_t INP_NO_KEY = 0xFFFF;   // key-map entry: no key
constexpr uint16_t INP_NO_MASK = 0xFFFF;  // Inp_Poll: no forced mask
constexpr uint32_t INP_NOT_HELD = 0xFFFFFFFF;

struct InputState {
    uint16_t pressed;                  // down now, up in the previous update
    uint16_t released;                 // up now, down in the previous update
    uint16_t held;                     // down now
    uint16_t repeat;                   // repeat pulses of this update
    uint32_t repeatDelay;              // ms before the second pulse (200)
    uint32_t repeating;                // per bit: pulses now come every 66 ms
    uint32_t pressTimes[INP_BUTTONS];  // per bit: time of the last pulse, or INP_NOT_HELD
    uint16_t keyMap[INP_BUTTONS];      // KeyMap: key code per button index
    uint16_t padMap[INP_BUTTONS];      // PadMap: joystick button mask (indexes 8 to 16)
    uint32_t source;                   // INP_SOURCE_*
    uint32_t historyIndex;             // slot of the current frame, 0 to 31
    uint16_t history[32];              // raw masks of the last 32 frames, a ring
    uint32_t doubleTap;                // written by the move input, not here
};

// The logical bits of each button index, and the maps used when Inp_Init is
// given none (numeric keypad directions, Z X C, keypad 5, S, D, 1, 2, Esc;
// joystick buttons 0 to 8).
extern const uint16_t ButtonBits[INP_BUTTONS];
extern const uint16_t DefaultKeyMap[INP_BUTTONS];
extern const uint16_t DefaultPadMap[INP_BUTTONS];

// The game's own input record, polled by the shell at the start of a frame.
extern InputState GameInput;

// ---------------------------------------------------------------------------
// Devices (InputDevices): the keyboard and its 256-byte state, the mouse
// (created, never read: the mouse comes from the window system) and up to 16
// joysticks with their last axes (-100 to 100) and button masks.
constexpr int DI_MAX_JOYSTICKS = 16;

struct JoystickState {
    int32_t x, y;
    uint32_t buttons;  // bit b: button b down
};

struct InputDevices {
    uint32_t created;  // Di_Create succeeded
    uint32_t keyboard, keyboardAcquired;
    uint8_t keys[256];  // by key code; bit 7 = down
    uint32_t mouse, buttonsSwapped;
    uint32_t joysticksAcquired;
    int32_t joystickCount;
    JoystickState joysticks[DI_MAX_JOYSTICKS];
};
extern InputDevices DiDevices;

// The mouse as the last Mouse_Update saw it: position in the picture's
// coordinates, held bits (1 primary, 2 secondary, 0x10 middle) and the bits
// of that update: held | 4 x newly pressed (4, 8, 0x40).
struct MouseState {
    int32_t x, y;
    uint32_t held;
    uint32_t buttons;
};
extern MouseState MouseInput;

int Di_Create(HostWindow* window, void* instance);  // 1 ok, 0 failed
void Di_Release();
// Window activated / deactivated: the devices are acquired / let go of, the
// key and joystick states cleared, and the mouse's pressed bits (not its
// held bits) cleared.
void Di_Acquire();
void Di_Unacquire();
// A failed read acquires the keyboard again and clears the key and joystick
// states; the mouse is left as it is.
void Di_ReadKeyboard();
int Di_KeyDown(uint32_t code);  // 1 when the key was down at the last read
void Di_PollJoysticks();
int Di_GetJoystick(int index, int32_t* x, int32_t* y, uint32_t* buttons);  // 1 or 0

void Mouse_Update();
void Mouse_Get(int32_t* x, int32_t* y, uint32_t* buttons);

// ---------------------------------------------------------------------------
// The logical record.
void Inp_Init(InputState* state, const uint16_t* keyMap, const uint16_t* padMap);
// Once a frame; the shell passes 1 and INP_NO_MASK. For GameInput a change of
// the held mask is traced as "pad held 0xHHHH pressed 0xPPPP released 0xRRRR
// source S".
void Inp_Poll(InputState* state, int readKeyboard, uint16_t forcedMask);
void Inp_Update(InputState* state, uint16_t mask);
uint16_t Inp_History(const InputState* state, int n);  // n frames back, 0 to 31 (else 0)
int Inp_DoubleTap(const InputState* state, int window);
// The menu test of the battle modes. field: 0 pressed, 1 released, 2 held,
// 3 repeat; action: 0 A or the primary mouse button, 1 B or the secondary,
// 2 C, 3 escape. mouseBits is the adventure's mouse word; only the pressed
// and held fields look at it.
int Inp_MenuKey(InputState state, uint32_t mouseBits, int action, int field);
