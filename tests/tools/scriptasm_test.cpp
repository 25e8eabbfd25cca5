// The script assembler: the bytes it writes, label numbers and offsets,
// Shift-JIS strings and errors with their line numbers.
#include "tools/fixtures/scriptasm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string U8(const char8_t* s) {
    return reinterpret_cast<const char*>(s);
}

// Blanks and line breaks are dropped before the digits are paired, so the expected bytes can be
// grouped by field. An odd last digit is ignored, and std::stoi throws on a pair that does not
// start with a hexadecimal digit.
std::vector<uint8_t> Hex(const std::string& hex) {
    std::vector<uint8_t> out;
    std::string digits;
    for (char c : hex) {
        if (c != ' ' && c != '\n')
            digits.push_back(c);
    }
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back((uint8_t)std::stoi(digits.substr(i, 2), nullptr, 16));
    return out;
}

std::vector<uint8_t> Assemble(const std::string& text) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_EQ(ScriptAsm_Assemble(text, &bytes, &error), 1) << error;
    return bytes;
}

uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
    // The bytes promote to int, which holds the lower three shifts; the top byte needs the cast,
    // as 0xFF << 24 does not fit a signed int.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}

// The label table of an assembled file.
std::vector<uint32_t> Labels(const std::vector<uint8_t>& b) {
    // The file starts with four 32-bit words; the one at offset 8 is the number of labels, and the
    // table follows at 16 with four bytes for each.
    std::vector<uint32_t> table;
    for (uint32_t i = 0; i < U32At(b, 8); ++i)
        table.push_back(U32At(b, 16 + 4 * i));
    return table;
}

// The code of an assembled file.
std::vector<uint8_t> Code(const std::vector<uint8_t>& b) {
    return std::vector<uint8_t>(b.begin() + 16 + 4 * U32At(b, 8), b.end());
}

TEST(ScriptAsm, WholeFileWithAMessage) {
    // Opens the message window, shows "テスト。" without a name, sets
    // GameVars[0] = 1: 114 bytes, cross-checked by hand.
    const std::string source =
        U8(u8R"(
        labels 1
        :0
        push 0
        cmd 68 1      ; open the window
        clear
        push 0
        push -1
        push ""
        push "テスト。"
        cmd 70 4
        clear
        push 0
        push 1
        cmd 74 2
        clear
        end
    )");
    // The head of 16 bytes, one label of 4 and 0x5e (94) bytes of code make the 114. An
    // instruction is a 16-bit opcode and a 32-bit operand. For a string the operand is its length
    // with the closing zero, so "" has length 1 and the four Japanese characters have 9.
    EXPECT_EQ(Assemble(source), Hex("00000000 00000000 01000000 5e000000 00000000"
                                    "0c00 00000000 4404 01000000 0800 00000000"
                                    "0c00 00000000 0c00 ffffffff 0b00 01000000 00"
                                    "0b00 09000000 8365835883678142 00 4604 04000000"
                                    "0800 00000000 0c00 00000000 0c00 01000000"
                                    "4a04 02000000 0800 00000000 0200 00000000"));
}

TEST(ScriptAsm, InstructionEncodings) {
    struct Case {
        const char* source;
        const char* code;  // hex
    };
    // cmd adds 0x400 to its number: 68 gives 0x0444, and 64511 gives 0xFFFF, the last one that
    // fits 16 bits. A push takes signed and unsigned values, so 4294967295 is stored like -1.
    // Inside quotes # and ; are plain text, and a \x00 counts in the string's length.
    const Case cases[] = {
        {"nop", "0000 00000000"},
        {"gref 7", "0e00 07000000"},
        {"push 0x7fffffff", "0c00 ffffff7f"},
        {"push 4294967295", "0c00 ffffffff"},
        {"push -2147483648", "0c00 00000080"},
        {"lref 3", "0d00 03000000"},
        {"cmd 0", "0004 00000000"},
        {"cmd 64511 64", "ffff 40000000"},
        {"op 10 5", "0a00 05000000"},
        {"sub2\nand2\nor2", "1600 00000000 2200 00000000 2500 00000000"},
        {"callfile \"a.bin\"", "0900 00000000 0000 06000000 612e62696e00"},
        {"bytes 01 ff", "01ff"},
        {"push \"a#b;c\"  # a comment", "0b00 06000000 6123623b6300"},
        {"push \"\\\"\\\\\\n\\r\\t\\x00\\xfe?\"", "0b00 09000000 225c0a0d0900fe3f00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(Code(Assemble(c.source)), Hex(c.code));
    }
}

TEST(ScriptAsm, StringsBecomeShiftJis) {
    // ソ has 0x5C as its second byte; ｱ is one byte; ～ is the full-width
    // tilde of code page 932.
    EXPECT_EQ(Code(Assemble(U8(u8"push \"ソｱ～\""))), Hex("0b00 06000000 835c b1 8160 00"));
}

TEST(ScriptAsm, LabelNumbersAndOffsets) {
    // Explicit numbers stay; names take the free numbers in the order they
    // are defined; a label marks the offset of the next instruction.
    const std::vector<uint8_t> b = Assemble(R"(
        locals 4
        labels 6
        label second       # number 0
        push "ab"          # 9 bytes
        :1
        callfile "x"       # 14 bytes
        :first             # number 2
        bytes 01 02 03
        label 4
        jmp first
        jz second
        push $first
        push $late
        :late              # number 3
    )");
    EXPECT_EQ(U32At(b, 4), 4u);
    // The table is ordered by label number, not by position: label 4 at offset 26 comes after late
    // at 50. Number 5 is reserved by "labels 6" but not defined, and holds 0xFFFFFFFF.
    EXPECT_EQ(Labels(b), (std::vector<uint32_t>{0, 9, 23, 50, 26, 0xFFFFFFFF}));
    const std::vector<uint8_t> code = Code(b);
    ASSERT_EQ(code.size(), 50u);
    // A jump stores the offset of its label, a push with $ stores the label's number: "jmp first"
    // holds 0x17 (23), while "push $first" holds 2.
    EXPECT_EQ(std::vector<uint8_t>(code.begin() + 26, code.end()),
              Hex("0500 17000000 0600 00000000 0c00 02000000 0c00 03000000"));
}

TEST(ScriptAsm, CrLfAndTabsAreAccepted) {
    // Without a labels line the table grows to fit the labels defined. The carriage return must go
    // before the line is split, or it would become part of the label name.
    EXPECT_EQ(Assemble("locals 1\r\n\tpush\t1\r\n:a\r\n"), Assemble("locals 1\npush 1\n:a\n"));
}

TEST(ScriptAsm, ErrorsNameTheirLine) {
    struct Case {
        std::string source;
        const char* error;
    };
    // An undefined label is reported at the line that uses it, a double one at its second
    // definition; ":2" and "label 2" name the same label. Several numbers are the first past a
    // limit, such as cmd 64512, which would need opcode 65536.
    const Case cases[] = {
        {"push 1\nfrob 2", "line 2: unknown instruction 'frob'"},
        {"jmp nowhere", "line 1: label nowhere is not defined"},
        {"nop\npush $nowhere", "line 2: label nowhere is not defined"},
        {":a\nnop\n:a", "line 3: label a is defined twice"},
        {"label 2\n\n:2", "line 3: label 2 is defined twice"},
        {"push", "line 1: push needs one operand"},
        {"push 1 2", "line 1: push needs one operand"},
        {"jz", "line 1: jz needs one operand"},
        {"push 12x", "line 1: '12x' is not a number"},
        {"push 4294967296", "line 1: 4294967296 is out of range"},
        {"push -2147483649", "line 1: -2147483649 is out of range"},
        {"cmd 64512", "line 1: 64512 is out of range"},
        {"op 65536", "line 1: 65536 is out of range"},
        {"add 1 2", "line 1: add takes at most one operand"},
        {"push \"abc", "line 1: the string is not closed"},
        {"push \"a\\q\"", "line 1: unknown escape \\q"},
        {"push \"\\x4\"", "line 1: \\x needs two hexadecimal digits"},
        {"push \"a\" b", "line 1: unexpected text after the string"},
        {U8(u8"nop\npush \"😀\""),
         "line 2: the string has a character that Shift-JIS does not have"},
        {"callfile x", "line 1: callfile needs a file name in double quotes"},
        {"bytes 1 2", "line 1: '1' is not a hexadecimal byte"},
        {"locals 1\nlocals 2", "line 2: locals is given twice"},
        {"labels 65537", "line 1: more than 65536 labels"},
        {"label", "line 1: label needs a name or a number"},
        {":9x", "line 1: '9x' is not a label name or number"},
        {"label 65536", "line 1: 65536 is out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // The output starts with three bytes to show that an error empties it, even when earlier
        // lines were already assembled.
        std::vector<uint8_t> bytes = {1, 2, 3};
        std::string error;
        EXPECT_EQ(ScriptAsm_Assemble(c.source, &bytes, &error), 0);
        EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << error;
        EXPECT_TRUE(bytes.empty());
    }
}

}  // namespace
