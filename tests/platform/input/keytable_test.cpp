// The one table of keys: window-system scancodes to DirectInput key codes.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/host/host_input.h"
#include "platform/input/input.h"

namespace {

// The codes the config menu can name (every key it can assign and show).
const int kNamedCodes[] = {
    0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E,
    0x0F, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B,
    0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x2B, 0x2C,
    0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x37, 0x39, 0x4A, 0x4C,
    0x4E, 0x53, 0x7D, 0x8D, 0x91, 0xB3, 0xB5, 0xC7, 0xC9, 0xCF, 0xD1, 0xD2, 0xD3,
};

// Besides: the cursor keys (the config menu's other direction setting),
// Ctrl and Shift (the adventure's skip keys), the non-conversion key,
// F4, Return and the whole numeric keypad 0x47-0x53.
const int kOtherCodes[] = {0xC8, 0xD0, 0xCB, 0xCD, 0x1D, 0x9D, 0x2A, 0x36, 0x7B, 0x3E, 0x1C, 0x47,
                           0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x50, 0x51, 0x52, 0x53};

TEST(KeyTable, EveryUsedCodeHasAKey) {
    std::set<int> used(std::begin(kNamedCodes), std::end(kNamedCodes));
    used.insert(std::begin(kOtherCodes), std::end(kOtherCodes));
    for (int i = 0; i < INP_BUTTONS; i++)
        if (DefaultKeyMap[i] != INP_NO_KEY)
            used.insert(DefaultKeyMap[i]);
    EXPECT_EQ(sizeof(kNamedCodes) / sizeof(kNamedCodes[0]), 65u);
    for (int code : used) {
        const int sc = Host_ScancodeOfDik(code);
        EXPECT_NE(sc, 0) << std::hex << "code 0x" << code;
        EXPECT_EQ(Host_DikOfScancode(sc), code) << std::hex << "code 0x" << code;
        EXPECT_NE(Host_DikName(code), nullptr) << std::hex << "code 0x" << code;
    }
}

TEST(KeyTable, OneCodePerScancodeAndOneScancodePerCode) {
    std::set<int> scancodes, codes;
    std::set<std::string> names;
    const HostKeyEntry* t = Host_KeyTable();
    for (int i = 0; i < Host_KeyTableSize(); i++) {
        SCOPED_TRACE(t[i].name);
        EXPECT_NE(t[i].scancode, 0);
        EXPECT_NE(t[i].dik, 0);
        EXPECT_TRUE(scancodes.insert(t[i].scancode).second) << "scancode given twice";
        EXPECT_TRUE(codes.insert(t[i].dik).second) << "code given twice";
        EXPECT_TRUE(names.insert(t[i].name).second) << "name given twice";
        EXPECT_EQ(Host_DikOfName(t[i].name), t[i].dik);
    }
}

TEST(KeyTable, Lookups) {
    struct Row {
        const char* name;
        int dik;
    };
    const Row rows[] = {
        {"ESCAPE", 0x01}, {"z", 0x2C},       {"Numpad2", 0x50},   {"UP", 0xC8}, {"DOWN", 0xD0},
        {"LEFT", 0xCB},   {"RIGHT", 0xCD},   {"NOCONVERT", 0x7B}, {"F4", 0x3E}, {"YEN", 0x7D},
        {"KANA", 0x70},   {"CONVERT", 0x79}, {"nosuch", -1},      {"", -1},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Host_DikOfName(r.name), r.dik) << r.name;
    // Codes no key of the keyboard gives.
    for (int code : {0x00, 0x54, 0x93, 0xFF, 256, -1}) {
        EXPECT_EQ(Host_ScancodeOfDik(code), 0) << code;
        EXPECT_EQ(Host_DikName(code), nullptr) << code;
    }
    EXPECT_EQ(Host_DikOfScancode(0), 0);
    EXPECT_EQ(Host_DikOfScancode(100000), 0);
    EXPECT_EQ(Host_DikOfScancode(-5), 0);
}

}  // namespace
