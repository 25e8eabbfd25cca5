// The program's entry: reads the command line, starts the host (a window,
// or headless) and runs WinMain.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/battlerun.h"
#include "app/toolrun.h"
#include "platform/gfx/bmpwrite.h"
#include "platform/gfx/ddraw.h"
#include "platform/host/host.h"
#include "platform/host/host_input.h"
#include "platform/sound/sound.h"

namespace {

// One --dump-frame request. Several may name the same frame, and each then writes its own file.
struct FrameDump {
    uint32_t frame;
    std::string path;
};
// Filled while the command line is read and walked after each frame by DumpFrames.
std::vector<FrameDump> Dumps;

const char kUsage[] =
    "usage: tessaline [options]\n"
    "  --headless               no window and no sound device; a virtual clock\n"
    "  --frames N               after N frames close the window as a person would\n"
    "  --msgbox yes|no          how message boxes are answered when headless (yes)\n"
    "  --seed N                 seed the random generator with N\n"
    "  --dump-frame N:FILE      write the picture presented at frame N as a BMP\n"
    "  --trace FILE             write a trace of events, one line each\n"
    "  --frame-times FILE       write FRAME US a frame: the real time its work took\n"
    "  --input FILE             play the input script FILE (lines FRAME EVENT ARGS)\n"
    "  --record-input FILE      write the input of the run to FILE as an input script\n"
    "  --audio-out FILE         write the mixed sound of the run to FILE as WAVE\n"
    "  --debug                  debug mode on\n"
    "  --battle FILE            run the battle that FILE describes, print each frame\n"
    "  --tool FILE              (with --headless) drive the authoring tool's windows\n"
    "                           by FILE's lines, one a frame; debug mode on\n"
    "test switches (each also read from its TESSALINE_ variable; the flag wins):\n"
    "  --pixel-format 565|555   the display's 16-bit layout (565)\n"
    "  --desktop-depth N        report a desktop of N bits (16)\n"
    "  --screen-size WxH        the headless screen's size (1920x1080)\n"
    "  --clock-start N          the clock's value at start (decimal or 0x hex)\n"
    "  --audio-refuse RATE,...  the sound device refuses these output rates\n"
    "  --save-stall MS          the save writer pauses MS after the file's header,\n"
    "                           a record writer after half its bytes\n"
    "  --lock-dir DIR           keep the single-instance lock in DIR\n"
    "  --debug-out              developer output on standard error outside debug mode\n";

// Reads plain decimal and leaves *out untouched on failure. 4294967295 is the largest value taken;
// 4294967296 is refused.
bool ParseUint(const char* s, uint32_t* out) {
    if (!s || !*s)
        return false;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(s, &end, 10);
    // strtoull accepts a minus sign and wraps the value round, so the sign is refused by hand. The
    // end test rejects trailing text such as "12x", and a number too big for strtoull comes back
    // as its maximum, which the 32-bit limit also catches.
    if (*end != '\0' || v > 0xFFFFFFFFull || s[0] == '-')
        return false;
    *out = uint32_t(v);
    return true;
}

// A number in decimal, or in hex with 0x.
bool ParseNumber(const char* s, uint32_t* out) {
    if (!s || !*s || s[0] == '-' || s[0] == '+')
        return false;
    char* end = nullptr;
    // Base 0 lets the prefix choose the base: "0x10" gives 16 and "10" gives 10.
    const unsigned long long v = std::strtoull(s, &end, 0);
    if (*end != '\0' || v > 0xFFFFFFFFull)
        return false;
    *out = uint32_t(v);
    return true;
}

// Splits at the first lower-case 'x', so "640x480" gives 640 and 480. A second 'x' stays in the
// height part, where ParseUint refuses it. Both sizes must lie in 1 to 65535, and the outputs are
// written only when both are good.
bool ParseScreenSize(const std::string& s, int32_t* width, int32_t* height) {
    const size_t x = s.find('x');
    uint32_t w = 0, h = 0;
    if (x == std::string::npos || !ParseUint(s.substr(0, x).c_str(), &w) ||
        !ParseUint(s.substr(x + 1).c_str(), &h) || w == 0 || h == 0 || w > 65535 || h > 65535)
        return false;
    *width = int32_t(w);
    *height = int32_t(h);
    return true;
}

bool ParseRates(const std::string& s, std::vector<uint32_t>* rates) {
    rates->clear();
    size_t at = 0;
    // The <= lets an empty last field be seen and refused. "44100,22050" moves at from 0 to 6 and
    // then to 12, past the size of 11, and ends with two rates. "44100," leaves at equal to the
    // size, and the empty field fails; an empty string fails the same way.
    while (at <= s.size()) {
        size_t comma = s.find(',', at);
        if (comma == std::string::npos)
            comma = s.size();
        uint32_t rate = 0;
        if (!ParseUint(s.substr(at, comma - at).c_str(), &rate))
            return false;
        rates->push_back(rate);
        at = comma + 1;
    }
    return !rates->empty();
}

// Runs as App_AfterFrame, when the frame's work is done and AppFrameCount still holds its number.
void DumpFrames() {
    for (const FrameDump& d : Dumps) {
        if (d.frame != AppFrameCount)
            continue;
        SurfaceDesc desc;
        // The primary surface holds what was presented; the back buffer stands in only when there
        // is no primary.
        Surface* s = PrimarySurface ? PrimarySurface : BackBuffer;
        // With no surface, or one that cannot be locked, the request is passed over without a
        // message and no file is written.
        if (!s || !Surf_Lock(s, &desc))
            continue;
        // The result is kept until after the unlock, so a failed write still releases the surface.
        // The pitch is passed apart from the width because a surface row can be longer than its
        // visible pixels.
        const int ok =
            Bmp_Write24(d.path.c_str(), static_cast<const uint16_t*>(desc.pixels), int(desc.width),
                        int(desc.height), int(desc.pitch), Host_PixelFormatIs555());
        Surf_Unlock(s);
        if (!ok)
            std::fprintf(stderr, "tessaline: cannot write %s\n", d.path.c_str());
    }
}

}  // namespace

// Works in a fixed order: read the options, check their combinations, load the input script, start
// the host, open the recording, then run WinMain. Exit code 2 stands for bad options or a script
// or recording that cannot be used, and 1 for a host that does not start; otherwise the code is
// WinMain's.
int main(int argc, char** argv) {
    HostOptions host;
    std::string inputScript, inputRecord;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        // Hands out the option's value and steps i past it, so the loop does not read it as an
        // option. Whatever follows is taken, even another option: in "--seed --debug" the text
        // "--debug" becomes the seed and is refused as a number. At the end of the line it ends
        // the program with code 2.
        auto need = [&](void) -> const char* {
            if (!next) {
                std::fprintf(stderr, "tessaline: %s needs a value\n%s", a.c_str(), kUsage);
                std::exit(2);
            }
            i++;
            return next;
        };
        if (a == "--headless") {
            host.headless = true;
        } else if (a == "--frames") {
            if (!ParseUint(need(), &AppOptions.closeAfterFrames)) {
                std::fprintf(stderr, "tessaline: bad frame count\n");
                return 2;
            }
        } else if (a == "--msgbox") {
            const std::string v = need();
            if (v == "yes") {
                host.msgboxAnswer = IDYES;
            } else if (v == "no") {
                host.msgboxAnswer = IDNO;
            } else {
                std::fprintf(stderr, "tessaline: --msgbox takes yes or no\n");
                return 2;
            }
        } else if (a == "--seed") {
            if (!ParseUint(need(), &AppOptions.seed)) {
                std::fprintf(stderr, "tessaline: bad seed\n");
                return 2;
            }
            // Kept apart from the seed itself because 0 is a valid seed; without the flag
            // App_Startup seeds from the clock.
            AppOptions.seedGiven = true;
        } else if (a == "--dump-frame") {
            const std::string v = need();
            const size_t colon = v.find(':');
            FrameDump d;
            // Only the first colon splits, so a path may hold more of them: "12:C:\\a.bmp" gives
            // frame 12 and the rest as path. The size test refuses an empty path, as in "12:",
            // where colon + 1 equals the length of 3.
            if (colon == std::string::npos || colon + 1 >= v.size() ||
                !ParseUint(v.substr(0, colon).c_str(), &d.frame)) {
                std::fprintf(stderr, "tessaline: --dump-frame takes N:FILE\n");
                return 2;
            }
            d.path = v.substr(colon + 1);
            Dumps.push_back(d);
        } else if (a == "--trace") {
            host.tracePath = need();
        } else if (a == "--frame-times") {
            host.frameTimesPath = need();
        } else if (a == "--input") {
            inputScript = need();
        } else if (a == "--record-input") {
            inputRecord = need();
        } else if (a == "--audio-out") {
            // Passed straight to the sound code instead of through HostOptions, and so set before
            // the host starts.
            Snd_SetAudioOut(need());
        } else if (a == "--pixel-format") {
            const std::string v = need();
            if (v != "565" && v != "555") {
                std::fprintf(stderr, "tessaline: --pixel-format takes 565 or 555\n");
                return 2;
            }
            host.pixelFormat = v == "555" ? 555 : 565;
        } else if (a == "--desktop-depth") {
            uint32_t bits = 0;
            if (!ParseUint(need(), &bits) || bits == 0 || bits > 64) {
                std::fprintf(stderr, "tessaline: --desktop-depth takes a number of bits\n");
                return 2;
            }
            host.desktopDepth = int(bits);
        } else if (a == "--screen-size") {
            int32_t w = 0, h = 0;
            if (!ParseScreenSize(need(), &w, &h)) {
                std::fprintf(stderr, "tessaline: --screen-size takes WxH\n");
                return 2;
            }
            host.screenWidth = w;
            host.screenHeight = h;
        } else if (a == "--clock-start") {
            uint32_t start = 0;
            if (!ParseNumber(need(), &start)) {
                std::fprintf(stderr, "tessaline: --clock-start takes a number\n");
                return 2;
            }
            host.clockStart = start;
        } else if (a == "--audio-refuse") {
            std::vector<uint32_t> rates;
            if (!ParseRates(need(), &rates)) {
                std::fprintf(stderr, "tessaline: --audio-refuse takes RATE[,RATE...]\n");
                return 2;
            }
            host.audioRefuse = rates;
        } else if (a == "--save-stall") {
            uint32_t ms = 0;
            if (!ParseNumber(need(), &ms)) {
                std::fprintf(stderr, "tessaline: --save-stall takes milliseconds\n");
                return 2;
            }
            host.saveStallMs = ms;
        } else if (a == "--debug-out") {
            host.debugOut = true;
        } else if (a == "--lock-dir") {
            host.lockDir = need();
        } else if (a == "--battle") {
            // A path that is not empty makes WinMain play this file in place of its normal message
            // loop.
            AppBattleFile = need();
        } else if (a == "--tool") {
            AppToolFile = need();
            // Set while the options are read, so it is in force before App_Startup tests
            // DebugMode.
            DebugMode = 1;
        } else if (a == "--debug") {
            DebugMode = 1;
        } else if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            // Leaves in the middle of the scan, before the host starts, so options after it are
            // not looked at.
            return 0;
        } else {
            std::fprintf(stderr, "tessaline: unknown option %s\n%s", a.c_str(), kUsage);
            return 2;
        }
    }

    // Tested after the loop so that the order of the options does not matter: --tool may come
    // before --headless.
    if (!AppToolFile.empty() && !host.headless) {
        std::fprintf(stderr, "tessaline: --tool needs --headless\n");
        return 2;
    }
    if (!AppToolFile.empty() && !AppBattleFile.empty()) {
        std::fprintf(stderr, "tessaline: --tool and --battle do not go together\n");
        return 2;
    }

    // Loaded before the host starts, so a script that cannot be read ends the program with no host
    // to shut down.
    if (!inputScript.empty()) {
        std::string error;
        if (!Host_InputLoadScript(inputScript.c_str(), &error)) {
            std::fprintf(stderr, "tessaline: %s: %s\n", inputScript.c_str(), error.c_str());
            return 2;
        }
    }

    if (!Host_Init(host)) {
        std::fprintf(stderr, "tessaline: cannot start the window system\n");
        return 1;
    }
    if (!inputRecord.empty()) {
        std::string error;
        if (!Host_InputRecord(inputRecord.c_str(), &error)) {
            std::fprintf(stderr, "tessaline: %s: %s\n", inputRecord.c_str(), error.c_str());
            // The host is running by now, so this early exit has to stop it, unlike those above.
            Host_Quit();
            return 2;
        }
    }
    // The hook stays null when no dump was asked for, and the frame loops then skip the call.
    if (!Dumps.empty())
        App_AfterFrame = DumpFrames;
    // The command line is passed empty because the options already sit in AppOptions, the host and
    // the two file globals.
    const int code = WinMain(nullptr, nullptr, "", 1);
    // Comes after WinMain has returned, since its shutdown still uses the host to destroy the
    // window.
    Host_Quit();
    return code;
}
