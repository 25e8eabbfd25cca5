// Shift-JIS (code page 932) character boundaries, for code that cuts or
// scans program text byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>

// A byte 0x81 to 0x9F or 0xE0 to 0xFC begins a two-byte character; the byte
// after it (which may be 0x5C, '\', or '|', ...) belongs to that character.
inline bool Sjis_IsLead(uint8_t c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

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

// Whether two file names are the same without regard to ASCII letter case;
// the second byte of a two-byte character is compared as it is (0x41 to
// 0x5A there is not a letter).
inline bool Sjis_NameEqual(const char* a, const char* b) {
    for (size_t i = 0;; ++i) {
        uint8_t x = (uint8_t)a[i], y = (uint8_t)b[i];
        if (x == y && Sjis_IsLead(x) && a[i + 1] != '\0') {
            if (a[i + 1] != b[i + 1])
                return false;
            ++i;
            continue;
        }
        uint8_t fx = (x >= 'A' && x <= 'Z') ? (uint8_t)(x - 'A' + 'a') : x;
        uint8_t fy = (y >= 'A' && y <= 'Z') ? (uint8_t)(y - 'A' + 'a') : y;
        if (fx != fy)
            return false;
        if (x == '\0')
            return true;
    }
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
