// Messages for the developer: the debugger output and the error box.
#pragma once

#include <cstddef>

// Formats (printf style, at most 1,023 bytes) and writes one line to the
// debugger output: the trace as kind "debug", and standard error in debug
// mode (DebugMode) or with the host's developer-output switch
// (HostOptions::debugOut).
void Sys_DebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
// While muted, Sys_DebugPrint writes nothing (the fuzz targets mute it: they
// feed damaged data by the million, and each input would print its lines).
// Off at start.
void Sys_SetDebugMuted(bool muted);
// A modal OK box titled "伝達事項": a random face, then the formatted text,
// cut at a character boundary to 259 bytes. Returns 1.
int Sys_ErrorBox(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The text of an error box: face faceIndex (0 to 3; taken modulo 4) followed
// by message, cut at a character boundary to at most 259 bytes, written with
// its terminator into out (at least SYS_ERROR_TEXT_SIZE bytes). Returns the
// length. Sys_ErrorBox shows what this builds.
inline constexpr size_t SYS_ERROR_TEXT_SIZE = 260;
size_t Sys_MakeErrorText(char* out, int faceIndex, const char* message);
