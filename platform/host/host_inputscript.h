// Private to platform/host: the events of an input script as the reader
// (host_inputscript.cpp) gives them to the input devices (host_input.cpp).
// The text format is described in host_input.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host_detail {

constexpr int kMaxJoysticks = 16;

enum class Ev {
    KeyDown,
    KeyUp,
    MouseMove,
    MouseDown,
    MouseUp,
    Wheel,
    PadDown,
    PadUp,
    PadAxis,
    Focus,
    Close
};

// One event. Keys: a = the key code. Mouse move: a, b = x, y. Mouse
// buttons: a = SDL's button number. Wheel: a = the distance. Pads: a = the
// joystick, b = the button or axis, c = the axis value. Focus: a = 0 or 1.
struct ScriptEvent {
    uint32_t frame = 0;
    Ev kind = Ev::Close;
    int32_t a = 0, b = 0, c = 0;
};

// The words of a line (split at blanks, tabs and carriage returns).
std::vector<std::string> ScriptWords(const std::string& line);
// Reads the event part of a line (the words from first on); false with *why.
bool ParseScriptEvent(const std::vector<std::string>& words, size_t first, ScriptEvent* ev,
                      std::string* why);
// The canonical form of an event, as the trace shows it ("key down 0x2C Z").
std::string DescribeScriptEvent(const ScriptEvent& ev);

// host_input.cpp: takes a script read whole (events in frame order) whose
// joysticks are 0 .. padCount - 1.
void InputSetScript(std::vector<ScriptEvent> events, int padCount);

}  // namespace host_detail
