// tesstool blocking: the blocking training's stage table, the rank of a
// number of points and the opponent's scripted pad of a stage, as the game
// computes them.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "modes/blockingstages.h"
#include "tools/tesstool/commands.h"

namespace {

// Prints what the game's blocking functions and stage table yield, so that they can be compared as
// text. Cmd_Blocking tries the three forms in turn; a wrong word, argument count or number falls
// through to the usage text and exit code 2.
int BlockingUsage() {
    std::fputs(
        "usage: tesstool blocking table\n"
        "       tesstool blocking rank POINTS\n"
        "       tesstool blocking pad STAGE --frames N\n"
        "table: the 307 stage records, 'stage I grade G count C distance D up U\n"
        "opponent O t0 T key0 0xHHHH delay Y key1 0xHHHH'; rank: 'rank R percent Q'\n"
        "of POINTS blocking points; pad: 'F 0xHHHH', the opponent's pad of STAGE\n"
        "(0..306) at its frame counter F, for F from 0 to N-1.\n",
        stderr);
    return 2;
}

// Requires the whole text to be a number within inclusive bounds. errno is cleared first because
// strtoll sets it only on overflow, and end == text catches input without digits.
bool ReadNumber(const std::string& s, long long low, long long high, long long* out) {
    const char* text = s.c_str();
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || v < low || v > high)
        return false;
    *out = v;
    return true;
}

}  // namespace

int Cmd_Blocking(const ToolArgs& args) {
    if (args.size() == 1 && args[0] == "table") {
        for (int32_t i = 0; i < BLOCKING_STAGE_COUNT; ++i) {
            const BlockingStage& s = BlockingStages[i];
            // The masks hold each key to four hexadecimal digits, even if a negative 16-bit value
            // was widened with its sign.
            std::printf(
                "stage %d grade %d count %d distance %d up %d opponent %d t0 %d key0 0x%04X "
                "delay %d key1 0x%04X\n",
                int(i), int(s.grade), int(s.count), int(s.distance), int(s.upFrame),
                int(s.opponent), int(s.t0), unsigned(s.key0) & 0xFFFFu, int(s.delay),
                unsigned(s.key1) & 0xFFFFu);
        }
        return 0;
    }
    long long a = 0, n = 0;
    if (args.size() == 2 && args[0] == "rank" && ReadNumber(args[1], INT32_MIN, INT32_MAX, &a)) {
        std::printf("rank %d percent %d\n", int(Blocking_RankOfPoints(int32_t(a))),
                    int(Blocking_PercentOfPoints(int32_t(a))));
        return 0;
    }
    // STAGE is read over the full 32-bit range so that a number outside the table, such as 307,
    // gets its own message and exit code 1 instead of the usage text. N may be 0, which prints
    // nothing, and ends at 16,777,216.
    if (args.size() == 4 && args[0] == "pad" && args[2] == "--frames" &&
        ReadNumber(args[1], INT32_MIN, INT32_MAX, &a) && ReadNumber(args[3], 0, 1 << 24, &n)) {
        if (a < 0 || a >= BLOCKING_STAGE_COUNT) {
            std::fprintf(stderr, "tesstool blocking: no stage %lld\n", a);
            return 1;
        }
        for (long long f = 0; f < n; ++f)
            std::printf("%lld 0x%04X\n", f, unsigned(Blocking_StagePad(int32_t(a), uint32_t(f))));
        return 0;
    }
    return BlockingUsage();
}
