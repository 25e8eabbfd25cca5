// Developer output: one formatted line to the debugger output, and the error
// box that the loaders and the tool show for bad data.
#include "platform/io/debug.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/host/host.h"
#include "platform/io/gamestate.h"
#include "platform/io/random.h"
#include "platform/io/sjis.h"

namespace {

constexpr size_t kDebugLineSize = 1024;

// Set once before the work starts; read by every thread that prints.
std::atomic<bool> g_debugMuted{false};

// The four faces that open an error box, as Shift-JIS bytes.
const char* const kFaces[4] = {
    "\x28\x81\x4C\xA5\x83\xD6\xA5\x60\x29",                              // (´･ω･`)
    "\x28\x60\xA5\x83\xD6\xA5\x81\x4C\x29",                              // (`･ω･´)
    "\x79\x3D\xB0\x28\x20\xDF\x84\x74\xDF\x29\xA5\x81\xE6\x2E\x81\x40",  // y=ｰ( ﾟдﾟ)･∵.　
    "\x28\x27\x41\x60\x29",                                              // ('A`)
};

}  // namespace

void Sys_SetDebugMuted(bool muted) {
    g_debugMuted.store(muted, std::memory_order_relaxed);
}

void Sys_DebugPrint(const char* format, ...) {
    if (g_debugMuted.load(std::memory_order_relaxed))
        return;
    char line[kDebugLineSize];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n < 0)
        line[0] = '\0';
    // A line cut by the buffer must not end in half a character: the host
    // converts it to UTF-8.
    if (n >= (int)sizeof line)
        line[Sjis_CompleteLength(line)] = '\0';
    // The console hears of it only in debug mode (or with the host's test
    // switch); the trace always.
    Host_DebugOutput(line, DebugMode != 0);
}

size_t Sys_MakeErrorText(char* out, int faceIndex, const char* message) {
    char joined[SYS_ERROR_TEXT_SIZE * 2];
    snprintf(joined, sizeof joined, "%s%s", kFaces[((faceIndex % 4) + 4) % 4],
             message ? message : "");
    size_t length = Sjis_FitLength(joined, SYS_ERROR_TEXT_SIZE - 1);
    memcpy(out, joined, length);
    out[length] = '\0';
    return length;
}

int Sys_ErrorBox(const char* format, ...) {
    char message[kDebugLineSize];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(message, sizeof message, format, args);
    va_end(args);
    if (n < 0)
        message[0] = '\0';

    char text[SYS_ERROR_TEXT_SIZE];
    Sys_MakeErrorText(text, Sys_Rand() % 4, message);
    Host_MessageBox(nullptr, text, "伝達事項", MB_OK);
    return 1;
}
