// tesstool: the developer's data tool. It exposes the program's own readers
// and writers to the shell, so that tests can check them from outside.
//
//   tesstool reg get KEY NAME            print a stored value
//   tesstool reg set KEY NAME dword N    store a DWORD
//   tesstool reg set KEY NAME binary HEX store bytes given as hex digits
//
// KEY is a settings key such as 'Software\Zentrik\Tessaline\Data'. Errors go
// to standard error with a non-zero exit.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/host.h"

namespace {

int Usage() {
    std::fputs(
        "usage: tesstool reg get KEY NAME\n"
        "       tesstool reg set KEY NAME dword N\n"
        "       tesstool reg set KEY NAME binary HEX\n",
        stderr);
    return 2;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

int RegGet(const std::string& key, const std::string& name) {
    std::vector<uint8_t> buf(65536);
    uint32_t type = 0, size = uint32_t(buf.size());
    if (!Host_RegRead(key.c_str(), name.c_str(), &type, buf.data(), &size)) {
        std::fprintf(stderr, "tesstool: no value %s\n", name.c_str());
        return 1;
    }
    if (type == REG_DWORD && size == 4) {
        const uint32_t v = buf[0] | buf[1] << 8 | buf[2] << 16 | uint32_t(buf[3]) << 24;
        std::printf("dword %u\n", v);
    } else if (type == REG_SZ) {
        std::string s(reinterpret_cast<char*>(buf.data()), size);
        if (!s.empty() && s.back() == '\0') s.pop_back();
        std::printf("sz %s\n", Host_SjisToUtf8(s).c_str());
    } else {
        std::printf("%s ", type == REG_BINARY ? "binary" : "type");
        if (type != REG_BINARY) std::printf("%u ", type);
        for (uint32_t i = 0; i < size; i++) std::printf("%02x", buf[i]);
        std::printf("\n");
    }
    return 0;
}

int RegSet(const std::string& key, const std::string& name, const std::string& kind,
           const std::string& value) {
    if (kind == "dword") {
        char* end = nullptr;
        const unsigned long v = std::strtoul(value.c_str(), &end, 0);
        if (value.empty() || *end) return Usage();
        const uint32_t d = uint32_t(v);
        return Host_RegWrite(key.c_str(), name.c_str(), REG_DWORD, &d, 4) ? 0 : 1;
    }
    if (kind == "binary") {
        if (value.size() % 2) return Usage();
        std::vector<uint8_t> bytes;
        for (size_t i = 0; i < value.size(); i += 2) {
            const int hi = HexDigit(value[i]), lo = HexDigit(value[i + 1]);
            if (hi < 0 || lo < 0) return Usage();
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

int main(int argc, char** argv) {
    std::vector<std::string> a(argv + 1, argv + argc);
    if (a.size() >= 1 && a[0] == "reg") {
        HostOptions o;
        o.headless = true;
        if (!Host_Init(o)) return 1;
        // Keys and names arrive in UTF-8 from the shell.
        if (a.size() == 4 && a[1] == "get") return RegGet(Host_Utf8ToSjis(a[2]), Host_Utf8ToSjis(a[3]));
        if (a.size() == 6 && a[1] == "set") {
            return RegSet(Host_Utf8ToSjis(a[2]), Host_Utf8ToSjis(a[3]), a[4], a[5]);
        }
    }
    return Usage();
}
