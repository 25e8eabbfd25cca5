// The input record (--record-input): the events the input devices take,
// written as an input script (host_input.h). Each event is given the frame
// whose start applies it when the record is played, so that the played
// record's frames read the same input:
//
// - the script's events of frame F, applied as F begins, belong to F;
// - an event of the window system taken between frame F and frame F + 1
//   changes what frame F + 1 reads, and belongs to F + 1; but a close
//   request or a wheel turn changes nothing the frames read, only gives a
//   message, which the program takes before frame F + 1: it belongs to F,
//   whose played events give their messages after F (unless events of
//   F + 1 came before it, whose order it keeps);
// - the script's events taken while the program waits (no frame runs)
//   belong to the next frame, before which the played record takes them
//   the same way.
//
// The pointer's position and the joystick axes count once a frame: a later
// position in the same frame takes the place of an earlier one.
//
// An event that changes what the frames read and gives a message too (a
// key with a window message, F4; a focus change) gives it, when played,
// after the frame that reads it, not before as in the window: the frames
// read the same, the message comes one frame later.
//
// Each frame's lines are written with one write as the frame begins, so
// that a program that ends in any way leaves every frame begun so far in
// the file; what came after the last frame is written when recording stops.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/host_inputscript.h"

namespace host_detail {

namespace {

struct Item {
    ScriptEvent ev;
    bool superseded = false;  // a later position of the same pointer or axis
};

struct Recorder {
    int fd = -1;
    std::string path;
    uint32_t frame = 0;  // the frame begun last (0 before the first)
    // The events of the frame to come; while a frame begins, of that frame.
    std::vector<Item> group;
};

Recorder& R() {
    static Recorder r;
    return r;
}

// Events that give a message and change no state the frames read.
bool MessageOnly(const ScriptEvent& ev) {
    return ev.kind == Ev::Close || ev.kind == Ev::Wheel;
}

// Events of which a frame keeps only the last: the pointer's position, one
// joystick axis.
bool SameValue(const ScriptEvent& a, const ScriptEvent& b) {
    if (a.kind != b.kind)
        return false;
    if (a.kind == Ev::MouseMove)
        return true;
    return a.kind == Ev::PadAxis && a.a == b.a && a.b == b.b;
}

std::string Line(uint32_t frame, const ScriptEvent& ev) {
    return std::to_string(frame) + " " + ScriptEventText(ev) + "\n";
}

void Close() {
    Recorder& r = R();
    if (r.fd >= 0)
        close(r.fd);
    r.fd = -1;
    r.group.clear();
}

void Write(const std::string& text) {
    Recorder& r = R();
    size_t done = 0;
    while (r.fd >= 0 && done < text.size()) {
        const ssize_t n = write(r.fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            std::fprintf(stderr, "tessaline: cannot write the input record %s: %s; it stops here\n",
                         r.path.c_str(), std::strerror(n < 0 ? errno : ENOSPC));
            Close();
            return;
        }
        done += size_t(n);
    }
}

// The group as the lines of one frame.
void WriteGroup(uint32_t frame) {
    Recorder& r = R();
    std::string text;
    for (const Item& i : r.group)
        if (!i.superseded)
            text += Line(frame, i.ev);
    r.group.clear();
    Write(text);
}

}  // namespace

int RecordStart(const std::string& path, std::string* error) {
    RecordStop();
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error)
            *error = std::string("cannot write the file: ") + std::strerror(errno);
        return 0;
    }
    Recorder& r = R();
    r = Recorder{};
    r.fd = fd;
    r.path = path;
    return 1;
}

bool Recording() {
    return R().fd >= 0;
}

void RecordFrameBegins(uint32_t frame) {
    R().frame = frame;
}

void RecordFrameApplied() {
    Recorder& r = R();
    if (r.fd >= 0 && !r.group.empty())
        WriteGroup(r.frame > 0 ? r.frame : 1);
}

void Record(const ScriptEvent& ev, Arrival arrival) {
    Recorder& r = R();
    if (r.fd < 0)
        return;
    if (arrival == Arrival::Between && MessageOnly(ev) && r.group.empty() && r.frame > 0) {
        Write(Line(r.frame, ev));
        return;
    }
    for (Item& i : r.group)
        if (!i.superseded && SameValue(i.ev, ev))
            i.superseded = true;
    r.group.push_back(Item{ev});
}

void RecordStop() {
    Recorder& r = R();
    if (r.fd < 0)
        return;
    if (!r.group.empty())
        WriteGroup(r.frame + 1);
    Close();
}

}  // namespace host_detail
