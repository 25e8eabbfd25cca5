// The fuzz targets run with the debug output muted: every damaged input
// would print its refusal lines, and writing them costs more than the
// parsing. TESS_FUZZ_DEBUG=1 keeps them, to read what an input does.
#pragma once

#include <cstdlib>

#include "platform/io/debug.h"

inline void Fuzz_MuteDebugOutput() {
    const char* keep = std::getenv("TESS_FUZZ_DEBUG");
    Sys_SetDebugMuted(!(keep && keep[0] == '1'));
}
