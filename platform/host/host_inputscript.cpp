// The reader of input scripts: the text format of scripted input (see
// host_input.h) into events, and events back into their canonical text.
#include "platform/host/host_inputscript.h"

#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host/host_chars.h"
#include "platform/host/host_input.h"

namespace host_detail {

namespace {

// A decimal integer with an optional sign, within lo..hi.
bool ParseInt(const std::string& s, long lo, long hi, int32_t* out) {
    if (s.empty())
        return false;
    // A sign alone ("-") leaves no digits after it and is refused by the next test.
    size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
    if (i == s.size())
        return false;
    for (size_t k = i; k < s.size(); ++k)
        if (s[k] < '0' || s[k] > '9')
            return false;
    // Ten digits hold every 32-bit value and cannot overflow the 64-bit conversion below. Leading
    // zeros count too, so "00000000001" is refused although its value is 1.
    if (s.size() - i > 10)
        return false;
    errno = 0;
    const long long v = std::strtoll(s.c_str(), nullptr, 10);
    // The bounds must themselves lie within 32 bits, because this test is what makes the narrowing
    // below lossless.
    if (errno || v < lo || v > hi)
        return false;
    *out = int32_t(v);
    return true;
}

// A key: its name, or 0x and one or two hex digits (0x01..0xFF).
bool ParseKey(const std::string& s, int32_t* dik) {
    // The length limits the code to one or two digits. Text such as "0x" or "0x123" is not taken
    // as a number but goes on to the name lookup below, while "0xZZ" is refused here without a
    // lookup.
    if (s.size() >= 3 && s.size() <= 4 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        int v = 0;
        for (size_t k = 2; k < s.size(); ++k) {
            const int d = Hex_DigitValue(s[k]);
            if (d < 0)
                return false;
            // "0x2C" gives 2, then 2 * 16 + 12 = 44.
            v = v * 16 + d;
        }
        if (v == 0)
            return false;
        *dik = v;
        return true;
    }
    const int d = Host_DikOfName(s.c_str());
    if (d < 0)
        return false;
    *dik = d;
    return true;
}

// 0 means that the word names no button; SDL numbers its buttons from 1, so the two cannot be
// confused.
int MouseButtonOf(const std::string& s) {
    if (s == "left")
        return SDL_BUTTON_LEFT;
    if (s == "right")
        return SDL_BUTTON_RIGHT;
    if (s == "middle")
        return SDL_BUTTON_MIDDLE;
    return 0;
}

// Always two digits, so that ParseKey reads the text back: 44 gives "0x2C", 1 gives "0x01".
std::string Hex2(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", unsigned(v & 0xFF));
    return buf;
}

const char* MouseButtonName(int b) {
    return b == SDL_BUTTON_LEFT ? "left" : b == SDL_BUTTON_RIGHT ? "right" : "middle";
}

}  // namespace

// Runs of separators give no empty words, so a caller may read the first character of any word. A
// carriage return counts as a separator, which lets files with CR LF line ends read the same.
std::vector<std::string> ScriptWords(const std::string& line) {
    std::vector<std::string> w;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r')
            ++j;
        // Blanks at the end of the line leave i and j both at its end, and no word is added.
        if (j > i)
            w.push_back(line.substr(i, j - i));
        i = j;
    }
    return w;
}

bool ParseScriptEvent(const std::vector<std::string>& w, size_t first, ScriptEvent* ev,
                      std::string* why) {
    // The subtraction is unsigned, so first must not exceed the number of words.
    // Host_InputParseScript passes 1 only for lines with at least one word; a line holding just
    // "12" then gives n = 0. The count n includes the event's own name.
    const size_t n = w.size() - first;
    auto at = [&](size_t k) -> const std::string& { return w[first + k]; };
    auto fail = [&](const std::string& m) {
        *why = m;
        return false;
    };
    if (n == 0)
        return fail("no event after the frame");
    const std::string& e = at(0);
    if (e == "key") {
        if (n != 3 || (at(1) != "down" && at(1) != "up"))
            return fail("key takes down|up and a key name or 0xDIK");
        // The kind is set before the operand is checked, so after a false return *ev may be half
        // filled and must not be used.
        ev->kind = at(1) == "down" ? Ev::KeyDown : Ev::KeyUp;
        if (!ParseKey(at(2), &ev->a))
            return fail("unknown key \"" + at(2) + "\"");
        return true;
    }
    if (e == "mouse") {
        // "mouse down left" and "mouse 10 20" both have three words, so the second word decides
        // between a button and a position.
        if (n == 3 && (at(1) == "down" || at(1) == "up")) {
            ev->kind = at(1) == "down" ? Ev::MouseDown : Ev::MouseUp;
            ev->a = MouseButtonOf(at(2));
            if (!ev->a)
                return fail("mouse buttons are left, right and middle");
            return true;
        }
        if (n != 3)
            return fail("mouse takes X Y, or down|up and a button");
        ev->kind = Ev::MouseMove;
        if (!ParseInt(at(1), -32768, 32767, &ev->a) || !ParseInt(at(2), -32768, 32767, &ev->b))
            return fail("mouse X Y takes two numbers -32768..32767");
        return true;
    }
    if (e == "wheel") {
        ev->kind = Ev::Wheel;
        if (n != 2 || !ParseInt(at(1), -32768, 32767, &ev->a) || ev->a == 0)
            return fail("wheel takes a distance -32768..32767 other than 0 (120 a notch)");
        return true;
    }
    if (e == "pad") {
        // The count is tested first because at(1) exists only when n is 2 or more.
        if (n < 2 || !ParseInt(at(1), 0, kMaxJoysticks - 1, &ev->a))
            return fail("pad takes a joystick 0..15");
        // With the name counted, "pad 0 down 3" has four words and "pad 0 axis 1 -200" has five.
        if (n == 4 && (at(2) == "down" || at(2) == "up")) {
            ev->kind = at(2) == "down" ? Ev::PadDown : Ev::PadUp;
            if (!ParseInt(at(3), 0, 31, &ev->b))
                return fail("pad buttons are 0..31");
            return true;
        }
        if (n == 5 && at(2) == "axis") {
            ev->kind = Ev::PadAxis;
            if (!ParseInt(at(3), 0, 1, &ev->b))
                return fail("pad axes are 0 and 1");
            if (!ParseInt(at(4), -32768, 32767, &ev->c))
                return fail("pad axis values are -32768..32767");
            return true;
        }
        return fail("pad I takes down B, up B or axis A VALUE");
    }
    if (e == "focus") {
        ev->kind = Ev::Focus;
        if (n != 2 || (at(1) != "0" && at(1) != "1"))
            return fail("focus takes 0 or 1");
        ev->a = at(1) == "1";
        return true;
    }
    if (e == "close") {
        ev->kind = Ev::Close;
        if (n != 1)
            return fail("close takes nothing");
        return true;
    }
    return fail("unknown event \"" + e + "\"");
}

std::string DescribeScriptEvent(const ScriptEvent& ev) {
    switch (ev.kind) {
        case Ev::KeyDown:
        case Ev::KeyUp: {
            std::string s =
                std::string("key ") + (ev.kind == Ev::KeyDown ? "down " : "up ") + Hex2(ev.a);
            if (const char* name = Host_DikName(ev.a))
                s += std::string(" ") + name;
            return s;
        }
        case Ev::MouseMove:
            return "mouse " + std::to_string(ev.a) + " " + std::to_string(ev.b);
        case Ev::MouseDown:
            return std::string("mouse down ") + MouseButtonName(ev.a);
        case Ev::MouseUp:
            return std::string("mouse up ") + MouseButtonName(ev.a);
        case Ev::Wheel:
            return "wheel " + std::to_string(ev.a);
        case Ev::PadDown:
            return "pad " + std::to_string(ev.a) + " down " + std::to_string(ev.b);
        case Ev::PadUp:
            return "pad " + std::to_string(ev.a) + " up " + std::to_string(ev.b);
        case Ev::PadAxis:
            return "pad " + std::to_string(ev.a) + " axis " + std::to_string(ev.b) + " " +
                   std::to_string(ev.c);
        case Ev::Focus:
            return std::string("focus ") + (ev.a ? "1" : "0");
        case Ev::Close:
            return "close";
    }
    return "";
}

// A script's key event takes exactly three words, so the name or the code is written, never both:
// the form of DescribeScriptEvent, "key down 0x2C Z", has four and ParseScriptEvent would refuse
// it.
std::string ScriptEventText(const ScriptEvent& ev) {
    if (ev.kind != Ev::KeyDown && ev.kind != Ev::KeyUp)
        return DescribeScriptEvent(ev);
    const char* name = Host_DikName(ev.a);
    return std::string("key ") + (ev.kind == Ev::KeyDown ? "down " : "up ") +
           (name ? std::string(name) : Hex2(ev.a));
}

}  // namespace host_detail

using namespace host_detail;

// ===========================================================================
// Reading a script.

int Host_InputParseScript(const std::string& text, std::string* error) {
    std::vector<ScriptEvent> events;
    uint32_t lastFrame = 0;
    int maxPad = -1;
    int lineNo = 0;
    size_t pos = 0;
    // With <= an empty text still passes once, as one blank line, and gives a valid script without
    // events. A last line without a newline sets pos to size + 1, which ends the loop.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        const std::vector<std::string> w = ScriptWords(text.substr(pos, end - pos));
        pos = end + 1;
        // Blank and comment lines are counted too, so that the number in an error message matches
        // the file's line.
        ++lineNo;
        // A # starts a comment only as the line's first character after blanks; after an event it
        // is one more word, and "close # end" is refused.
        if (w.empty() || w[0][0] == '#')
            continue;
        auto refuse = [&](const std::string& why) {
            if (error)
                *error = "line " + std::to_string(lineNo) + ": " + why;
            return 0;
        };
        int32_t frame = 0;
        // ParseInt accepts a sign, so "+5" has to be turned away here.
        if (w[0][0] == '+' || w[0][0] == '-' || !ParseInt(w[0], 1, 0x7FFFFFFF, &frame))
            return refuse("a line starts with its frame number (1 or more), not \"" + w[0] + "\"");
        // Equal frames are allowed, and their events keep the order of the lines. Only a step back
        // is refused, such as frame 5 after frame 7, since InputSetScript takes the events in
        // frame order.
        if (uint32_t(frame) < lastFrame)
            return refuse("frame " + std::to_string(frame) + " comes after frame " +
                          std::to_string(lastFrame));
        ScriptEvent ev;
        std::string why;
        if (!ParseScriptEvent(w, 1, &ev, &why))
            return refuse(why);
        ev.frame = uint32_t(frame);
        lastFrame = ev.frame;
        // Only pad events use a as a joystick number. The highest one sets the count: a script
        // that names only joystick 2 gives 3, and one without pad events gives -1 + 1 = 0.
        if (ev.kind == Ev::PadDown || ev.kind == Ev::PadUp || ev.kind == Ev::PadAxis)
            maxPad = ev.a > maxPad ? ev.a : maxPad;
        events.push_back(ev);
    }
    // Reached only when every line has parsed, so a refused script hands over none of its events.
    InputSetScript(std::move(events), maxPad + 1);
    return 1;
}

int Host_InputLoadScript(const char* path, std::string* error) {
    FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f) {
        if (error)
            *error = std::string("cannot read the file: ") + std::strerror(errno);
        return 0;
    }
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    // fread returns 0 at the end of the file and on an error alike; the stream's error flag tells
    // them apart and has to be read before fclose. Without it a file cut short by an error would
    // be parsed as whole.
    const bool bad = std::ferror(f) != 0;
    std::fclose(f);
    if (bad) {
        if (error)
            *error = "cannot read the file";
        return 0;
    }
    return Host_InputParseScript(text, error);
}
