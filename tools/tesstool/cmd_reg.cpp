// tesstool reg: read and write the stored settings (the registry store).

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/host_chars.h"
#include "tools/tesstool/commands.h"

namespace {

// Reads one stored setting and prints it by its type, or parses a value from the command line and
// stores it. Both directions go through the host's registry calls, with the key and name converted
// to Shift-JIS in Cmd_Reg first. A value is parsed to its end before it is written, so a malformed
// one shows the usage text and leaves the store as it was.
int Usage() {
    std::fputs(
        "usage: tesstool reg get KEY NAME\n"
        "       tesstool reg set KEY NAME dword N\n"
        "       tesstool reg set KEY NAME binary HEX\n"
        "KEY is a settings key such as 'Software\\Zentrik\\Tessaline\\Data'.\n",
        stderr);
    return 2;
}

int RegGet(const std::string& key, const std::string& name) {
    std::vector<uint8_t> buf(65536);
    // size goes in as the room in buf and comes back as the length of the value.
    uint32_t type = 0, size = uint32_t(buf.size());
    if (!Host_RegRead(key.c_str(), name.c_str(), &type, buf.data(), &size)) {
        std::fprintf(stderr, "tesstool: no value %s\n", name.c_str());
        return 1;
    }
    if (type == REG_DWORD && size == 4) {
        // The bytes are put together low byte first: 01 02 00 00 gives 1 + 512 = 513. The last
        // byte is cast before the shift because 128 or more shifted by 24 would not fit an int.
        const uint32_t v = buf[0] | buf[1] << 8 | buf[2] << 16 | uint32_t(buf[3]) << 24;
        std::printf("dword %u\n", v);
    } else if (type == REG_SZ) {
        std::string s(reinterpret_cast<char*>(buf.data()), size);
        // A stored string may include its terminator in size. One is dropped so that it is not
        // printed.
        if (!s.empty() && s.back() == '\0')
            s.pop_back();
        std::printf("sz %s\n", Host_SjisToUtf8(s).c_str());
    } else {
        // Any other type is shown as hex after its number, and so is a REG_DWORD whose size is not
        // 4.
        std::printf("%s ", type == REG_BINARY ? "binary" : "type");
        if (type != REG_BINARY)
            std::printf("%u ", type);
        for (uint32_t i = 0; i < size; i++)
            std::printf("%02x", buf[i]);
        std::printf("\n");
    }
    return 0;
}

int RegSet(const std::string& key, const std::string& name, const std::string& kind,
           const std::string& value) {
    if (kind == "dword") {
        char* end = nullptr;
        // Base 0 lets the prefix choose: 16, 0x10 and 020 all give sixteen.
        const unsigned long v = std::strtoul(value.c_str(), &end, 0);
        if (value.empty() || *end)
            return Usage();
        const uint32_t d = uint32_t(v);
        return Host_RegWrite(key.c_str(), name.c_str(), REG_DWORD, &d, 4) ? 0 : 1;
    }
    if (kind == "binary") {
        // Two digits make a byte, so an odd count is refused. This also keeps value[i + 1] inside
        // the string in the loop.
        if (value.size() % 2)
            return Usage();
        std::vector<uint8_t> bytes;
        for (size_t i = 0; i < value.size(); i += 2) {
            const int hi = Hex_DigitValue(value[i]), lo = Hex_DigitValue(value[i + 1]);
            // A negative digit value marks a character that is not hex. For "1f" the digits 1 and
            // 15 give 1 << 4 | 15 = 31.
            if (hi < 0 || lo < 0)
                return Usage();
            bytes.push_back(uint8_t(hi << 4 | lo));
        }
        return Host_RegWrite(key.c_str(), name.c_str(), REG_BINARY, bytes.data(),
                             uint32_t(bytes.size()))
                   ? 0
                   : 1;
    }
    return Usage();
}

}  // namespace

int Cmd_Reg(const std::vector<std::string>& a) {
    // Keys and names arrive in UTF-8 from the shell.
    if (a.size() == 3 && a[0] == "get")
        return RegGet(Host_Utf8ToSjis(a[1]), Host_Utf8ToSjis(a[2]));
    if (a.size() == 5 && a[0] == "set") {
        // The kind and the value are passed on unconverted; RegSet takes them apart itself.
        return RegSet(Host_Utf8ToSjis(a[1]), Host_Utf8ToSjis(a[2]), a[3], a[4]);
    }
    return Usage();
}
