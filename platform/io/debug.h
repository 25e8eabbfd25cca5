// Messages for the developer: the debugger output and the error box.
#pragma once

// Formats (printf style, at most 1,023 bytes) and writes one line to the
// debugger output (standard error, and the trace as kind "debug").
void Sys_DebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A modal OK box titled "伝達事項": a random face, then the formatted text,
// cut at a character boundary to 259 bytes. Returns 1.
int Sys_ErrorBox(const char* format, ...) __attribute__((format(printf, 1, 2)));
