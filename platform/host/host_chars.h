// Byte-level character helpers for every layer (header only, no
// dependencies): ASCII letter case, the Shift-JIS lead byte, hexadecimal
// digits.
//
// Names in the program are Shift-JIS and compare without regard to ASCII
// letter case. The second byte of a two-byte character may lie in 0x41 to
// 0x5A or 0x61 to 0x7A, where it is no letter (ア and ヂ differ only in such
// a byte), so names compare with Sjis_EqualNoCase; Ascii_EqualNoCase is for
// text that holds no Shift-JIS (UTF-8 file names, key names, extensions
// matched byte by byte).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// A byte 0x81 to 0x9F or 0xE0 to 0xFC begins a two-byte character; the byte
// after it (which may be 0x5C, '\', or '|', ...) belongs to that character.
inline bool Sjis_IsLead(uint8_t c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// A to Z become a to z; every other byte stays.
inline uint8_t Ascii_Fold(uint8_t c) {
    return (c >= 'A' && c <= 'Z') ? uint8_t(c - 'A' + 'a') : c;
}

// Equal byte for byte once ASCII letters are folded.
inline bool Ascii_EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Ascii_Fold(uint8_t(a[i])) != Ascii_Fold(uint8_t(b[i])))
            return false;
    }
    return true;
}

// Equal as Shift-JIS text without regard to ASCII letter case: a lead byte
// and the byte after it compare as they are; a lead byte at the very end
// compares as a single byte.
inline bool Sjis_EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    const size_t n = a.size();
    for (size_t i = 0; i < n; ++i) {
        const uint8_t x = uint8_t(a[i]), y = uint8_t(b[i]);
        if (Sjis_IsLead(x) && i + 1 < n) {
            if (x != y || a[i + 1] != b[i + 1])
                return false;
            ++i;
        } else if (Ascii_Fold(x) != Ascii_Fold(y)) {
            return false;
        }
    }
    return true;
}

// The value of a hexadecimal digit (0-9, a-f, A-F), or -1.
inline int Hex_DigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
