// Shift-JIS (code page 932) character boundaries, for code that cuts or
// scans program text byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/host/host_chars.h"  // Sjis_IsLead

// The length of the longest start of text that has at most maxBytes bytes
// and does not end inside a two-byte character. A lead byte at the very end
// of text (no second byte) counts as a character of its own.
inline size_t Sjis_FitLength(const char* text, size_t maxBytes) {
    size_t i = 0;
    while (text[i] != '\0') {
        size_t step = (Sjis_IsLead((uint8_t)text[i]) && text[i + 1] != '\0') ? 2 : 1;
        if (i + step > maxBytes)
            break;
        i += step;
    }
    return i;
}

// The length of text without a final lead byte that has lost its second
// byte (what a cut by snprintf can leave behind).
inline size_t Sjis_CompleteLength(const char* text) {
    size_t i = 0;
    while (text[i] != '\0') {
        if (Sjis_IsLead((uint8_t)text[i])) {
            if (text[i + 1] == '\0')
                return i;
            i += 2;
        } else {
            i += 1;
        }
    }
    return i;
}

// The offset of the file-name part of path: the byte after its last
// backslash that is not the second byte of a two-byte character, or 0.
inline size_t Sjis_FileNameStart(const char* path) {
    size_t start = 0;
    for (size_t i = 0; path[i] != '\0'; ++i) {
        if (Sjis_IsLead((uint8_t)path[i]) && path[i + 1] != '\0') {
            ++i;
            continue;
        }
        if (path[i] == '\\')
            start = i + 1;
    }
    return start;
}
