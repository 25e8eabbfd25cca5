// Base directory, path builder, Res_Open and the Shift-JIS-aware path-string
// operations.
#include "platform/io/path.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "platform/host/host.h"
#include "platform/host/host_chars.h"
#include "platform/io/archives.h"
#include "platform/io/debug.h"

char BaseDir[PATH_BUFFER_SIZE];

namespace {

// The two buffers of Path_Make: the formatted text, and the base directory
// followed by it.
char PathText[PATH_BUFFER_SIZE];
char PathFull[PATH_BUFFER_SIZE];

// Index of the byte behind the last single-byte backslash at position 1 or
// later, or 0 when there is none.
size_t FileNameStart(const char* path) {
    size_t start = 0;
    for (size_t i = 0; path[i] != '\0'; ++i) {
        uint8_t c = (uint8_t)path[i];
        if (Sjis_IsLead(c) && path[i + 1] != '\0') {
            ++i;
        } else if (c == '\\' && i >= 1) {
            start = i + 1;
        }
    }
    return start;
}

// The extension as Path_GetExt finds it: position of the byte after the
// last '.' that has at least one byte after it, or npos.
size_t ExtStart(const char* path) {
    size_t length = strlen(path);
    // A '.' (0x2E) is never the second byte of a Shift-JIS character, so the
    // search needs no decoding.
    for (size_t i = length; i-- > 0;) {
        if (path[i] == '.' && i + 1 < length)
            return i + 1;
    }
    return std::string::npos;
}

// True when the last character of path is a single-byte backslash.
bool EndsInBackslash(const char* path) {
    bool last = false;
    for (size_t i = 0; path[i] != '\0'; ++i) {
        uint8_t c = (uint8_t)path[i];
        if (Sjis_IsLead(c) && path[i + 1] != '\0') {
            ++i;
            last = false;
        } else {
            last = (c == '\\');
        }
    }
    return last;
}

void CopyOut(char* dst, const std::string& text) {
    memcpy(dst, text.c_str(), text.size() + 1);
}

}  // namespace

int Path_SetBaseDir() {
    return Path_SetBaseDirFrom(Host_GetCurrentDir().c_str());
}

int Path_SetBaseDirFrom(const char* dir) {
    size_t length = strlen(dir);
    // Room for the directory, a backslash and the terminator.
    if (length + 2 > sizeof BaseDir) {
        BaseDir[0] = '\0';
        Sys_DebugPrint("Path_SetBaseDir: the current directory is too long (%zu bytes)", length);
        return 0;
    }
    memcpy(BaseDir, dir, length + 1);
    // A root ("C:\", "\") already ends in its separator; any other
    // directory gets one.
    Path_AddBackslash(BaseDir);
    return 1;
}

char* Path_Make(const char* format, ...) {
    // Formatted aside first: an argument may be an earlier result, which
    // lives in one of the two buffers.
    char text[PATH_BUFFER_SIZE];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0 || (size_t)n >= sizeof text) {
        PathText[0] = '\0';
        Sys_DebugPrint("Path_Make: path too long (%d bytes)", n);
        return PathText;
    }
    memcpy(PathText, text, (size_t)n + 1);
    if ((n >= 2 && PathText[1] == ':') || PathText[0] == '/' || PathText[0] == '\\') {
        return PathText;
    }
    n = snprintf(PathFull, sizeof PathFull, "%s%s", BaseDir, PathText);
    if (n < 0 || (size_t)n >= sizeof PathFull) {
        PathFull[0] = '\0';
        Sys_DebugPrint("Path_Make: path too long behind the base directory (%d bytes)", n);
    }
    return PathFull;
}

DataStream* Res_Open(const char* path, uint32_t access) {
    if (access == GENERIC_READ && !BattleArchive)
        return RES_MISSING;
    DataStream* stream = new (std::nothrow) DataStream();
    if (!stream)
        return nullptr;
    if (access == GENERIC_READ) {
        std::string name(path);
        Path_GetFileName(name.data(), name.c_str());
        if (!stream->OpenEntry(BattleArchive, name.c_str())) {
            delete stream;
            return RES_MISSING;
        }
        return stream;
    }
    if (!stream->OpenFile(path, 1))
        Sys_DebugPrint("Res_Open: cannot create %s", path);
    return stream;
}

void Path_GetFileName(char* dst, const char* path) {
    const char* name = path + FileNameStart(path);
    memmove(dst, name, strlen(name) + 1);
}

void Path_StripDir(char* path) {
    Path_GetFileName(path, path);
}

char* Path_GetExt(char* dst, const char* path) {
    size_t start = ExtStart(path);
    if (start == std::string::npos) {
        dst[0] = '\0';
    } else {
        memmove(dst, path + start, strlen(path + start) + 1);
    }
    return dst;
}

char* Path_ChangeExt(char* dst, const char* path, const char* ext) {
    const char* dot = strrchr(path, '.');
    if (!dot)
        return Path_AddExt(dst, path, ext);
    std::string result(path, (size_t)(dot - path));
    if (ext[0] != '\0') {
        result += '.';
        result += ext;
    }
    CopyOut(dst, result);
    return dst;
}

void Path_ChangeExtInPlace(char* path, const char* ext) {
    Path_ChangeExt(path, path, ext);
}

char* Path_AddExt(char* dst, const char* path, const char* ext) {
    size_t start = ExtStart(path);
    const char* current = start == std::string::npos ? "" : path + start;
    std::string result(path);
    if (!Ascii_EqualNoCase(current, ext)) {
        result += '.';
        result += ext;
    }
    CopyOut(dst, result);
    return dst;
}

char* Path_AddBackslash(char* path) {
    if (strlen(path) < 2)
        return path;
    if (!EndsInBackslash(path))
        strcat(path, "\\");
    return path;
}
