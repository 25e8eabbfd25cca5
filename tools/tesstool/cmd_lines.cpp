// tesstool lines: the focus lines or speed lines of the battle scene run
// for some updates and drawn onto a black screen, as the battle draws them.

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "adv/config.h"
#include "platform/gfx/bmpwrite.h"
#include "platform/gfx/ddraw.h"
#include "platform/gfx/surface.h"
#include "platform/host/host.h"
#include "platform/io/random.h"
#include "screens/effectlines.h"
#include "tools/tesstool/commands.h"

namespace {

// The same size serves the device, the drawing surface and the BMP; the default centre of the
// focus lines, 320 and 240, is half of it and must follow if it changes.
constexpr int32_t kWidth = 640, kHeight = 480;

int LinesUsage() {
    std::fputs(
        "usage: tesstool lines focus|speed --set \"FRAMES FROM1 TO1 ...\" [--set ...]\n"
        "                      [--updates N] [--seed S] [--layout 565|555] --out OUT.bmp\n"
        "Makes the lines object, gives it each --set in turn (the arguments of its\n"
        "SetParams, each --set followed by N updates, default 1), and draws its\n"
        "streaks onto a black 640 x 480 picture written as a 24-bit BMP.\n"
        "  focus: FRAMES [X Y] then five FROM TO pairs (rate, gap, half-width,\n"
        "         brightness, fade); without X Y the centre is 320, 240.\n"
        "  speed: FRAMES then six FROM TO pairs (density, direction, speed,\n"
        "         length, half-width, brightness).\n"
        "S seeds the random generator (default 1). Prints the streaks alive and\n"
        "the pixels written.\n",
        stderr);
    return 2;
}

// Accepts decimal, 0x hexadecimal and, by strtol's base 0, octal after a leading 0. Empty text or
// anything left after the number is refused.
bool ParseInt(const std::string& text, long* out) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 0);
    if (text.empty() || *end)
        return false;
    *out = v;
    return true;
}

// Splits at white space, so "30 0x10 -5" gives 30, 16 and -5. An empty text succeeds with an empty
// list; the count check in Cmd_Lines is what refuses it. After a bad word the list holds the
// numbers before it and should not be used.
bool ParseList(const std::string& text, std::vector<int32_t>* out) {
    std::istringstream in(text);
    out->clear();
    for (std::string word; in >> word;) {
        long v = 0;
        if (!ParseInt(word, &v))
            return false;
        out->push_back(static_cast<int32_t>(v));
    }
    return true;
}

}  // namespace

int Cmd_Lines(const ToolArgs& args) {
    if (args.empty() || (args[0] != "focus" && args[0] != "speed"))
        return LinesUsage();
    const bool focus = args[0] == "focus";
    std::vector<std::vector<int32_t>> sets;
    long updates = 1, seed = 1;
    std::string out, layout = "565";
    for (size_t i = 1; i < args.size(); ++i) {
        const bool more = i + 1 < args.size();
        if (args[i] == "--set" && more) {
            std::vector<int32_t> values;
            if (!ParseList(args[++i], &values))
                return LinesUsage();
            // Focus lines take FRAMES and five pairs, 1 + 10 = 11, or 13 with X and Y added. Speed
            // lines take FRAMES and six pairs, 1 + 12 = 13. The exact counts matter, because the
            // SetParams calls below index v without checking.
            const size_t want = focus ? 11 : 13;
            if (values.size() != want && !(focus && values.size() == 13)) {
                std::fprintf(stderr, "tesstool: --set takes %s numbers for %s lines\n",
                             focus ? "11 or 13" : "13", args[0].c_str());
                return 2;
            }
            sets.push_back(values);
        } else if (args[i] == "--updates" && more) {
            // 0 is allowed: the parameters are then set and the streaks drawn without an update.
            // The upper limit bounds the running time for each --set.
            if (!ParseInt(args[++i], &updates) || updates < 0 || updates > 100000)
                return LinesUsage();
        } else if (args[i] == "--seed" && more) {
            if (!ParseInt(args[++i], &seed))
                return LinesUsage();
        } else if (args[i] == "--out" && more) {
            out = args[++i];
        } else if (args[i] == "--layout" && more) {
            layout = args[++i];
        } else {
            return LinesUsage();
        }
    }
    // The layout is taken as any text in the loop and checked here, before the device is opened.
    if (out.empty() || sets.empty() || (layout != "565" && layout != "555"))
        return LinesUsage();
    Host_SetPixelFormat555(layout == "555");
    uint32_t fullScreen = 1;
    if (!DD_Init(nullptr, kWidth, kHeight, 16, &fullScreen)) {
        std::fprintf(stderr, "tesstool: cannot open the display device\n");
        return 1;
    }
    // Drawing goes to a surface in system memory, whose pixels are used directly further down
    // without a lock.
    Surface* screen = Surf_Create(kWidth, kHeight, SURF_SYSTEMMEMORY);
    if (!screen) {
        DD_Release();
        return 1;
    }
    Config.effectsLevel = 0;
    // Seeded before the object is initialised and updated, so that the same seed and the same sets
    // repeat the same random sequence.
    Sys_Srand(static_cast<uint32_t>(seed));
    FocusLines focusLines;
    SpeedLines speedLines;
    // Both objects exist, but only the chosen one is initialised, updated and released. The cast
    // is needed because pointers to two different classes have no common type in a conditional
    // expression until one is turned into the base.
    ScreenObject* object = focus ? static_cast<ScreenObject*>(&focusLines) : &speedLines;
    object->ResetBase();
    object->Init(nullptr);
    // The object is not reset between sets, so a later set takes effect on the streaks the earlier
    // one left. Two sets with 10 updates make 20 updates in all.
    for (const std::vector<int32_t>& v : sets) {
        // The short form has no centre, so the middle of the screen is filled in and the pairs
        // start at v[1]; in the long form v[1] and v[2] are X and Y and the pairs start at v[3].
        if (focus && v.size() == 11)
            focusLines.SetParams(v[0], 320, 240, v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8],
                                 v[9], v[10]);
        else if (focus)
            focusLines.SetParams(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10],
                                 v[11], v[12]);
        else
            speedLines.SetParams(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10],
                                 v[11], v[12]);
        for (long i = 0; i < updates; ++i)
            object->Update();
    }
    LineTarget target;
    // The target borrows the pixels of the screen surface, so it must not be used after
    // Surf_Release.
    target.pixels = screen->pixels.get();
    // LineTarget counts its pitch in pixels while the surface counts in bytes: 1280 becomes 640.
    // Bmp_Write24 below is given the byte value.
    target.pitch = screen->pitch / 2;
    target.width = screen->width;
    target.height = screen->height;
    target.is555 = screen->is555;
    const int64_t written =
        focus ? focusLines.DrawStreaks(target, 0, 0) : speedLines.DrawStreaks(target, 0, 0);
    const size_t alive = focus ? focusLines.streaks.size() : speedLines.streaks.size();
    // Printed before the result of the write is looked at, so the counts appear even when the
    // picture cannot be saved.
    std::printf("streaks %zu\npixels %lld\n", alive, static_cast<long long>(written));
    const int ok = Bmp_Write24(out.c_str(), screen->pixels.get(), kWidth, kHeight, screen->pitch,
                               screen->is555);
    // Everything is released before ok is tested, so success and failure share one cleanup.
    object->Release();
    Surf_Release(screen);
    DD_Release();
    if (ok != 1) {
        std::fprintf(stderr, "tesstool: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
