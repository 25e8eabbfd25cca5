// The debug overlay and the debug keys.
//
// In debug mode (DebugMode) eighteen hot keys flip the debug toggles. Four
// show overlay windows that print live values in a small bitmap font
// (system values, task counts per category, one column per actor of sides
// 0 and 1 or of side 2); the others switch on drawing aids that the
// renderers read (box outlines, height lines, position marks, the ground
// line, judgement rectangles), switch the computer opponents or the effects
// off, or act once on the press (end the battle, open the authoring tool,
// take life from actors, defeat the enemies). Outside debug mode every
// toggle reads off and nothing is drawn.
//
// The keys are read once a frame (Dbg_Update) when the lock-out timer has
// run out: each held key flips its toggle, plays "Ganbare.wav" and starts
// the timer with 300 ms, so several keys flip in one frame and a key held
// down flips again every 300 ms.
//
// The font is "Bmp\DebugEft.bmp": one row of 8 x 8 cells, cell k holding
// the character of code 33 + k. A character without a cell (the two bytes
// of a Shift-JIS character among them) is not drawn.
//
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/task.h"

inline constexpr int32_t DBG_TOGGLE_COUNT = 18;
inline constexpr int32_t DBG_WINDOW_COUNT = 4;

// The toggles by number, with their keys (DirectInput key codes).
enum DebugToggleId : int32_t {
    DBG_WIN_SYSTEM = 0,     // 1: window 0, system values
    DBG_WIN_TASKS = 1,      // 2: window 1, task counts
    DBG_WIN_FRIENDS = 2,    // 3: window 2, actors of sides 0 and 1
    DBG_WIN_ENEMIES = 3,    // 4: window 3, actors of side 2
    DBG_BOXES = 4,          // Q: drawn chips and surfaces outlined
    DBG_HEIGHT_LINES = 5,   // W: lifted objects get a height line
    DBG_POSITIONS = 6,      // E: each object's position circled
    DBG_GROUND_LINE = 7,    // T: the map's ground line
    DBG_JUDGE_RECTS = 8,    // P: judgement rectangles
    DBG_F1 = 9,             // F1: read by nothing
    DBG_END_BATTLE = 10,    // F2, on the press: the end countdown becomes 1
    DBG_CPU_OFF = 11,       // F6: computer opponents press nothing
    DBG_F7 = 12,            // F7: read by nothing
    DBG_NO_EFFECTS = 13,    // F8: no effects, set-3 launch entries launch nothing
    DBG_OPEN_TOOL = 14,     // F9, on the press: the authoring tool opens
    DBG_HURT_PLAYER = 15,   // F10, on the press: the player's actor loses 500 life
    DBG_KILL_ENEMIES = 16,  // F11, on the press: every enemy defeated
    DBG_HURT_ALLIES = 17,   // F12, on the press: every ally loses 500 life
};

// Life taken by F10 and F12.
inline constexpr int32_t DBG_DAMAGE = 500;

struct DebugToggle {
    int32_t key;  // DirectInput key code
    uint8_t on;
    TaskRef window;  // toggles 0 to 3: the window's task
    int32_t blink;   // 0, then 128 to 240 in steps of 16
};
extern DebugToggle DbgToggles[DBG_TOGGLE_COUNT];

// The 24-byte block of a window task (its user block).
struct DebugWindow {
    int32_t width, height;
    int32_t valueX;  // where the values begin
    int32_t x, y;
    int32_t group;  // windows 2 and 3: 0 sides 0 and 1, 1 side 2
};
static_assert(sizeof(DebugWindow) == 24);

// The font's surface slot, -1 when it is not loaded.
extern int32_t DbgFontSlot;

// What the overlay needs from the shell above, filled at start-up; a null
// entry gives nothing (no tool) or 0:
//   openTool          the authoring tool opens (F9);
//   framePeriodIndex  0 to 3 for 66, 50, 33 and 16 ms frames (the FPS row's
//                     target of 15, 20, 30 or 60);
//   framesInGroup     the frame pacing's count of frames in the group.
struct DebugShellHooks {
    void (*openTool)();
    int32_t (*framePeriodIndex)();
    int32_t (*framesInGroup)();
};
extern DebugShellHooks DbgHooks;

// Start-up: the font loaded; in debug mode the lock-out timer started with
// 1 ms, the four windows opened (0 at (8, 8), 1 at (480, 8), 2 at (8, 300)
// for group 0, 3 at (8, 200) for group 1) and every toggle off. Also fills
// the sprite engine's drawing hooks (Spr_DebugIsOn, Spr_DebugBoxColour).
void Dbg_Init();
// Once a frame; nothing outside debug mode.
void Dbg_Update();
// Shutdown: the font released; the window tasks deleted.
void Dbg_Release();
// Shutdown hook with nothing to release.
void Dbg_ReleaseSurface();

// Toggle n is on (0 outside debug mode and for n outside 0..17).
int Dbg_IsOn(int32_t n);
// The colour of toggle n's marks in the display's pixel format, L being its
// blink level: 4 blue L; 5 green and blue L; 6 red and green L; 7 blue
// 255; any other n black.
uint32_t Dbg_GetBoxColour(int32_t n);

// Formats (printf rules, at most 1023 bytes) and draws the text into the
// surface of slot: byte i at (x + 7i, y) from its font cell with the
// colour key; spaces, the two bytes of a Shift-JIS character and bytes
// without a cell only advance.
void Dbg_DrawText(int32_t slot, int32_t x, int32_t y, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// A window task of kind 0 to 3 at (x, y): its surface filled with colour
// 0, its labels drawn, its sprite hidden; null when no task is free.
Task* Dbg_CreateWindow(int32_t kind, int32_t x, int32_t y, int32_t group);
// Dbg_CreateWindow, the task kept in toggle kind's record and the page
// drawer of its kind made the run function of its step list 0.
Task* Dbg_OpenWindow(int32_t kind, int32_t x, int32_t y, int32_t group);

// The value text of row (0 to 13) of window 0 as its page drawer prints it
// ("" for the rows without a value of their own).
void Dbg_SystemValueText(int32_t row, char* out, size_t size);
