#include "tools/tesstool/source.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "platform/host/host.h"

namespace {

bool IsFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A program path (Shift-JIS, '\' separators) from a command-line path.
std::string ProgramPath(const std::string& utf8) {
    std::string sjis = Host_Utf8ToSjis(utf8);
    // '/' is never the second byte of a Shift-JIS character.
    std::replace(sjis.begin(), sjis.end(), '/', '\\');
    return sjis;
}

}  // namespace

int Tool_OpenSource(const std::string& arg, PacArchive* archive, std::string* name) {
    archive->Init();
    if (IsFile(arg)) {
        const std::string path = ProgramPath(arg);
        if (Host_SjisToUtf8(Host_Utf8ToSjis(arg)) != arg) {
            std::fprintf(stderr, "tesstool: %s has no Shift-JIS name\n", arg.c_str());
            return 0;
        }
        if (!archive->AddFile(path.c_str())) {
            std::fprintf(stderr, "tesstool: cannot read %s\n", arg.c_str());
            return 0;
        }
        *name = archive->FirstEntry()->name;
        return 1;
    }
    const size_t colon = arg.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == arg.size()) {
        std::fprintf(stderr, "tesstool: no file %s\n", arg.c_str());
        return 0;
    }
    const std::string pac = arg.substr(0, colon);
    if (!archive->OpenPac(ProgramPath(pac).c_str())) {
        std::fprintf(stderr, "tesstool: %s is not a readable PAC file\n", pac.c_str());
        return 0;
    }
    *name = Host_Utf8ToSjis(arg.substr(colon + 1));
    return 1;
}
