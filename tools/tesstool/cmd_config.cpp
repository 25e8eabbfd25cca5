// tesstool config show: the fields of a settings file as the program reads
// it.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "adv/config.h"
#include "platform/host/host.h"
#include "tools/tesstool/commands.h"

namespace {

int Usage() {
    std::fputs(
        "usage: tesstool config show FILE\n"
        "Reads FILE as the settings file is read at start-up (the range rules\n"
        "applied) and prints one line per field of the block, in offset order:\n"
        "'NAME VALUE...', numbers in decimal, 16-bit words as 0xHHHH, texts in\n"
        "double quotes; an area that nothing reads as '0xOFFSET' and its bytes in\n"
        "hexadecimal. A file the program refuses exits 1.\n",
        stderr);
    return 2;
}

// A text field up to its first NUL, as UTF-8 in double quotes.
std::string Quoted(const uint8_t* p, uint32_t size) {
    const uint8_t* end = std::find(p, p + size, 0);
    std::string out = "\"";
    for (char c : Host_SjisToUtf8(std::string(p, end))) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

void Show(const ConfigBlock& block) {
    const uint8_t* base = reinterpret_cast<const uint8_t*>(&block);
    int32_t count = 0;
    const CfgField* fields = Cfg_Fields(&count);
    for (int32_t i = 0; i < count; ++i) {
        const CfgField& f = fields[i];
        const uint8_t* p = base + f.offset;
        std::string line;
        char part[16];
        if (f.name) {
            line = f.name;
        } else {
            std::snprintf(part, sizeof part, "0x%04X", f.offset);
            line = part;
        }
        if (f.type == CFG_CHARS && f.name) {
            line += " " + Quoted(p, f.count);
        } else {
            for (uint32_t e = 0; e < f.count; ++e) {
                if (f.type == CFG_I32) {
                    int32_t v;
                    std::memcpy(&v, p + 4 * e, 4);
                    std::snprintf(part, sizeof part, " %d", v);
                } else if (f.type == CFG_U16) {
                    uint16_t v;
                    std::memcpy(&v, p + 2 * e, 2);
                    std::snprintf(part, sizeof part, " 0x%04X", v);
                } else {
                    std::snprintf(part, sizeof part, " %02X", p[e]);
                }
                line += part;
            }
        }
        std::printf("%s\n", line.c_str());
    }
}

}  // namespace

int Cmd_Config(const ToolArgs& args) {
    if (args.size() != 2 || args[0] != "show")
        return Usage();
    static ConfigBlock block;
    if (!Cfg_ReadFile(Host_Utf8ToSjis(args[1]).c_str(), &block)) {
        std::fprintf(stderr, "tesstool: %s is refused as a settings file\n", args[1].c_str());
        return 1;
    }
    Show(block);
    return 0;
}
