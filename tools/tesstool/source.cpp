/*
 * Turns a command-line argument into an archive and an entry name, and opens the display for
 * commands that draw. An existing regular file wins over the PAC:NAME reading, so the colon is
 * looked at only when no such file exists. Paths arrive in UTF-8 and are converted to the
 * program's form before an archive sees them. The battle variant mounts a loose file's whole
 * folder and publishes the archive through a global pointer.
 */
#include "tools/tesstool/source.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/gfx/ddraw.h"
#include "platform/host/host.h"
#include "platform/io/archives.h"
#include "platform/io/sjis.h"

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
        // A name that changes on the way to Shift-JIS and back would no longer name the same file.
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
    // The last colon splits, so the PAC path may contain colons but the entry name may not. An
    // empty half on either side is refused.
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

int Tool_MountBattleSource(const std::string& arg, PacArchive* archive, std::string* name) {
    archive->Init();
    if (IsFile(arg)) {
        if (Host_SjisToUtf8(Host_Utf8ToSjis(arg)) != arg) {
            std::fprintf(stderr, "tesstool: %s has no Shift-JIS name\n", arg.c_str());
            return 0;
        }
        // The folder by its full path: a relative one would be read behind
        // the program's base directory.
        char* full = realpath(arg.c_str(), nullptr);
        // realpath returns null on failure; the path then stays as given, and free accepts the
        // null.
        const std::string path = ProgramPath(full ? full : arg);
        std::free(full);
        const size_t start = Sjis_FileNameStart(path.c_str());
        // Drops the separator before the name: "\d\a.ani" has its name at 3 and gives the folder
        // "\d". For a file in the root, start is 1 and the folder stays "\".
        const std::string folder = start > 1 ? path.substr(0, start - 1) : std::string("\\");
        if (!archive->AddFolder(folder.c_str())) {
            std::fprintf(stderr, "tesstool: cannot list the folder of %s\n", arg.c_str());
            return 0;
        }
        *name = path.substr(start);
    } else if (!Tool_OpenSource(arg, archive, name)) {
        return 0;
    }
    // Set only on success. The global keeps the caller's pointer, so the archive must outlive
    // every use of BattleArchive.
    BattleArchive = archive;
    return 1;
}

int Tool_OpenDisplay(const std::string& layout) {
    if (layout != "565" && layout != "555") {
        std::fprintf(stderr, "tesstool: layout must be 565 or 555\n");
        return 0;
    }
    // Chosen before DD_Init, so the display is opened with the layout already in place.
    Host_SetPixelFormat555(layout == "555");
    uint32_t fullScreen = 1;
    if (!DD_Init(nullptr, 640, 480, 16, &fullScreen)) {
        std::fprintf(stderr, "tesstool: cannot open the display device\n");
        return 0;
    }
    DD_SetClip(0, 0, 640, 480);
    return 1;
}
