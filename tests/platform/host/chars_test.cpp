// The byte-level character helpers: letter case, Shift-JIS names, hex digits.
#include "platform/host/host_chars.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

// One pair of names with the answer expected from each comparison. The two answers are kept apart
// because a Shift-JIS second byte may have the value of an ASCII letter, which only the byte-wise
// comparison folds.
struct NameCase {
    const char* what;
    std::string a, b;
    bool ascii;  // Ascii_EqualNoCase
    bool sjis;   // Sjis_EqualNoCase
};

TEST(HostChars, NamesCompareWithoutLetterCase) {
    // The pairs 5F/7F and 5B/7B differ by 20 hex, just as A and a do, so a fold that ignores that
    // bit without a letter range check fails here.
    const NameCase cases[] = {
        {"letters fold", "System.BIN", "system.bin", true, true},
        {"other bytes do not", "a_b",
         "a\x7F"
         "b",
         false, false},
        {"[ and { are not a pair", "[", "{", false, false},
        {"lengths differ", "abc", "abcd", false, false},
        {"empty", "", "", true, true},
        // ア (83 41) and ヂ (83 61) differ only in a second byte that looks
        // like a letter.
        {"second byte is no letter", "ア", "ヂ", true, false},
        {"two-byte characters with letters around", "Aア.bin", "aア.BIN", true, true},
        {"lead byte at the end", "x\x83", "X\x83", true, true},
        {"embedded zero counts", std::string("a\0b", 3), std::string("a\0c", 3), false, false},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(Ascii_EqualNoCase(c.a, c.b), c.ascii) << c.what;
        EXPECT_EQ(Sjis_EqualNoCase(c.a, c.b), c.sjis) << c.what;
        EXPECT_EQ(Sjis_EqualNoCase(c.b, c.a), c.sjis) << c.what << " (swapped)";
    }
}

TEST(HostChars, LeadBytes) {
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int c = 0; c < 256; ++c) {
        const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        EXPECT_EQ(Sjis_IsLead(uint8_t(c)), lead) << c;
    }
}

TEST(HostChars, HexDigits) {
    const std::string digits = "0123456789abcdef";
    for (int v = 0; v < 16; ++v) {
        EXPECT_EQ(Hex_DigitValue(digits[v]), v);
        EXPECT_EQ(Hex_DigitValue(char(std::toupper(digits[v]))), v);
    }
    // Mostly the direct neighbours of the valid ranges: / and : enclose 0 to 9, @ and G enclose A
    // to F, ` and g enclose a to f.
    for (char c : {'g', 'G', 'x', ' ', '/', ':', '@', '`', '\0', '\xA0'})
        EXPECT_EQ(Hex_DigitValue(c), -1) << int(c);
}

}  // namespace
