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
// The event as a script line takes it, without the frame ("key down Z", or
// the code where the key has no name: "key down 0x93").
std::string ScriptEventText(const ScriptEvent& ev);

// host_input.cpp: takes a script read whole (events in frame order) whose
// joysticks are 0 .. padCount - 1.
void InputSetScript(std::vector<ScriptEvent> events, int padCount);

// ---------------------------------------------------------------------------
// The input record (host_inputrecord.cpp): the events the input devices take,
// written as a script, each at the frame whose start applies it when the
// script is played, so that playing the record gives the same frames.
//
// How an event came:
enum class Arrival {
    FrameStart,  // the script's, applied as frame F begins: frame F
    Between,     // the window system's (or a test's), between two frames
    Waiting,     // the script's, taken while the program waits for a message
};
// Starts writing to a file (UTF-8 path), emptied. 1 ok; 0 with *error.
int RecordStart(const std::string& path, std::string* error);
bool Recording();
// Frame F begins: the events taken since the last frame belong to it.
void RecordFrameBegins(uint32_t frame);
// Frame F's events are all there (the script's too): its lines are written.
void RecordFrameApplied();
void Record(const ScriptEvent& ev, Arrival arrival);
// Writes what is left and closes the file.
void RecordStop();

}  // namespace host_detail
