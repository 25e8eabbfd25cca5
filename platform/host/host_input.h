// Input devices of the host: the keyboard by DirectInput key code, up to 16
// joysticks, the mouse in the picture's 640 x 480 coordinates, and scripted
// input for tests.
//
// Real devices come from SDL's events and joystick interface; a script
// (Host_InputLoadScript) feeds the same state and the same message queue, so
// that a headless run sees its input exactly as a window would. Nothing here
// is read while the window has no focus: the keyboard and joystick reads
// fail, as the program's device layer expects of foreground devices.
//
// The program reads its devices once a frame. A key, mouse button or
// joystick button that goes down is shown down until a read has seen it;
// when it goes up before that read, it is shown up from the next frame on
// (Host_InputRunScript begins each frame), so that a tap shorter than a
// frame is pressed in one frame and released in the next.
#pragma once

#include <cstdint>
#include <string>

// ---------------------------------------------------------------------------
// Keys. The program names keys by DirectInput key code (the scan codes of
// the PC keyboard, 0x01 Escape to 0xED); the settings file stores them so.
// One fixed table maps the window system's scancodes (SDL_Scancode values)
// to these codes, one scancode per code and one code per scancode, and gives
// each code a plain ASCII name (the key's name without the DIK_ prefix:
// "ESCAPE", "Z", "NUMPAD2", "UP", "NOCONVERT").
struct HostKeyEntry {
    int scancode;  // SDL_Scancode
    uint8_t dik;
    const char* name;
};
int Host_KeyTableSize();
const HostKeyEntry* Host_KeyTable();
int Host_DikOfScancode(int scancode);  // 0 when the scancode has no code
int Host_ScancodeOfDik(int dik);       // 0 (no scancode) when the code has no key
const char* Host_DikName(int dik);     // nullptr when the code has no key
int Host_DikOfName(const char* name);  // ASCII case ignored; -1 when unknown

// ---------------------------------------------------------------------------
// Devices.

// Starts the joystick service of the window system (none when headless) and
// opens the joysticks attached now; later ones are opened as they are
// plugged in, and removed ones are dropped. 1 ok, 0 failed.
int Host_InputOpen();
void Host_InputClose();
// The window has the input focus (headless: until a script says otherwise).
bool Host_InputHasFocus();
// The 256-byte keyboard state by key code, 0x80 = down. 0 (state untouched)
// when the window has no focus.
int Host_ReadKeyboard(uint8_t state[256]);
// Joysticks: the script's virtual joysticks first (joystick I is the
// script's "pad I"), then the real ones in the order they were plugged in;
// at most 16. A read gives axes 0 and 1 scaled linearly from the device's
// -32768..32767 to -100..100 and buttons 0 to 31 as a mask; it fails (0,
// outputs untouched) for an index not below the count, a device that went
// away, or while the window has no focus.
int Host_JoystickCount();
int Host_ReadJoystick(int index, int32_t* x, int32_t* y, uint32_t* buttons);
// The mouse: position in the picture's 640 x 480 coordinates (also when the
// picture is scaled to a full screen; outside the picture the values go
// beyond 0..639 and 0..479) and the buttons held: 1 left, 2 right, 4 middle,
// as the window system reports them (never exchanged). Each output optional.
void Host_GetMouse(int32_t* x, int32_t* y, uint32_t* buttons);

// ---------------------------------------------------------------------------
// Scripted input. A script is text, one event a line:
//
//     FRAME EVENT ARGS
//
// FRAME (1 = the first frame) never goes back from one line to the next; the
// events of frame F are applied before frame F reads its input
// (Host_InputRunScript). Blank lines and lines starting with '#' are skipped.
// Events:
//     key down NAME|0xDIK        key up NAME|0xDIK
//     mouse X Y                  (picture coordinates, -32768..32767)
//     mouse down left|right|middle, mouse up left|right|middle
//     wheel N                    WM_MOUSEWHEEL with the signed distance N in
//                                the message's units (120 = one notch away
//                                from the user), N -32768..32767, not 0
//     pad I down B, pad I up B   virtual joystick I (0..15), button B (0..31)
//     pad I axis A VALUE         axis A (0 or 1) to VALUE in the device's
//                                units, -32768..32767 (0 = centred)
//     focus 0|1                  the window loses / gains the focus
//     close                      a close request, as the window's close button
// Keys, mouse, focus and close go the way of the window system's events
// (the same state and the same messages: F4 gives WM_KEYDOWN, focus gives
// WM_ACTIVATE, close gives WM_CLOSE); the virtual joysticks are plugged in
// when the script is loaded. Every applied event is traced as
// "FRAME input EVENT" in a canonical form ("key down 0x2C Z").
//
// While the program stands still waiting for a message (an inactive window),
// the next scripted frame's events are taken at once when nothing else
// waits; they are traced with the frame the program stands at.

// Loads a script file (UTF-8 path). 1 ok; 0 with *error = "line N: why"
// (or why the file cannot be read), and nothing loaded.
int Host_InputLoadScript(const char* path, std::string* error);
int Host_InputParseScript(const std::string& text, std::string* error);
// The input of a frame begins: the releases kept for the last frame's reads
// take effect, then every scripted event of frames up to this one not
// applied yet is applied.
void Host_InputRunScript(uint32_t frame);
// Applies one event now, written as in a script without the frame (tests).
// 1 ok; 0 with *error when the event is refused.
int Host_InputApply(const std::string& event, std::string* error);

// ---------------------------------------------------------------------------
// Recording. Every event the devices take from now on (the window system's
// and the script's) is written to a file (UTF-8 path, emptied first) as a
// script that plays the same input to the same frames: each event at the
// frame whose start applies it when played (see host_inputrecord.cpp), the
// pointer's position and each joystick axis once a frame. A frame's lines
// are written as it begins; the rest when the host ends (Host_Quit).
// 1 ok; 0 with *error when the file cannot be written.
int Host_InputRecord(const char* path, std::string* error);
