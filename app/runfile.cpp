/*
 * Reads small files whole and converts decimal words, with every failure reported as false.
 */
#include "app/runfile.h"

#include <cstdlib>

#include "platform/host/host_files.h"

bool RunFile_Read(const char* path, std::string* out) {
    const int file = Host_OpenFile(path, HOST_OPEN_READ);
    if (file < 0)
        return false;
    const int64_t size = Host_FileSize(file);
    bool ok = size >= 0 && size < (int64_t(1) << 24);
    if (ok) {
        out->resize(size_t(size));
        ok = Host_ReadFile(file, out->data(), uint32_t(size)) == uint32_t(size);
    }
    Host_CloseFile(file);
    return ok;
}

bool RunFile_ToInt(const std::string& s, int32_t* out) {
    if (s.empty())
        return false;
    char* end = nullptr;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    // strtoll clamps a number too long for 64 bits to its limits, so the range test rejects that
    // too; 2147483648 fails by one.
    if (*end != '\0' || v < INT32_MIN || v > INT32_MAX)
        return false;
    *out = int32_t(v);
    return true;
}
