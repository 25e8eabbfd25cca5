// Files and the single-instance lock.
//
// Program paths are Shift-JIS with '\' separators. Host_NativePath turns one
// into a UTF-8 POSIX path: a 0x5C byte is a separator only where it is not
// the second byte of a two-byte character; '/' is a separator too; a drive
// form "X:..." is nothing special (it stays a relative name). Each component
// not found as given is looked up in its folder without regard to ASCII
// case, and the real name is used; after a component that is not found at
// all, the rest is kept as given.
#include "platform/host/host.h"
#include "platform/host/host_internal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

namespace host_detail {

std::string Env(const char* name) {
    const char* v = getenv(name);
    return v ? std::string(v) : std::string();
}

std::vector<std::string> SplitSjisPath(const std::string& sjis, bool* absolute, bool* trailing) {
    std::vector<std::string> parts;
    std::string cur;
    bool abs = false, trail = false;
    size_t n = sjis.size();
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = (unsigned char)sjis[i];
        if (IsSjisLead(c) && i + 1 < n) {
            cur.push_back((char)c);
            cur.push_back(sjis[i + 1]);
            ++i;
            trail = false;
            continue;
        }
        if (c == '\\' || c == '/') {
            if (i == 0)
                abs = true;
            if (!cur.empty())
                parts.push_back(cur);
            cur.clear();
            trail = true;
            continue;
        }
        cur.push_back((char)c);
        trail = false;
    }
    if (!cur.empty())
        parts.push_back(cur);
    if (absolute)
        *absolute = abs;
    if (trailing)
        *trailing = trail && !parts.empty();
    return parts;
}

}  // namespace host_detail

using namespace host_detail;

namespace {

bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

bool AsciiCaseEqual(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size(); ++i) {
        unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
        if (y == 0)
            return false;
        if (x >= 'A' && x <= 'Z')
            x = (unsigned char)(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = (unsigned char)(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return b[i] == 0;
}

// Finds name in folder dir ("" = the current folder) without regard to
// ASCII case. Returns the real name, or "" when there is none. When several
// entries match, the smallest (byte order) is taken, so the answer does not
// depend on the order of the folder.
std::string FindNoCase(const std::string& dir, const std::string& name) {
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return std::string();
    std::string best;
    while (struct dirent* e = readdir(d)) {
        if (AsciiCaseEqual(name, e->d_name)) {
            std::string real = e->d_name;
            if (best.empty() || real < best)
                best = real;
        }
    }
    closedir(d);
    return best;
}

}  // namespace

std::string Host_NativePath(const char* sjisPath) {
    if (!sjisPath)
        return std::string();
    bool absolute = false, trailing = false;
    std::vector<std::string> parts = SplitSjisPath(sjisPath, &absolute, &trailing);
    std::string out = absolute ? "/" : "";
    bool missing = false;
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string comp = Host_SjisToUtf8(parts[i]);
        // A '/' cannot come out of a component (it was a separator), but be
        // safe: never let a component climb into another one.
        if (!missing && comp != "." && comp != "..") {
            if (!Exists(out + comp)) {
                std::string real = FindNoCase(out, comp);
                if (real.empty())
                    missing = true;
                else
                    comp = real;
            }
        }
        out += comp;
        if (i + 1 < parts.size())
            out += "/";
    }
    if (trailing && !out.empty() && out.back() != '/')
        out += "/";
    if (out.empty() && absolute)
        out = "/";
    return out;
}

std::string Host_GetCurrentDir() {
    std::string cwd;
    std::vector<char> buf(4096);
    while (true) {
        if (getcwd(buf.data(), buf.size())) {
            cwd = buf.data();
            break;
        }
        if (errno != ERANGE)
            return std::string();
        buf.resize(buf.size() * 2);
    }
    std::string sjis = Host_Utf8ToSjis(cwd);
    // '/' (0x2F) is never the second byte of a Shift-JIS character, so every
    // one of them is a separator.
    for (char& c : sjis)
        if (c == '/')
            c = '\\';
    while (sjis.size() > 1 && sjis.back() == '\\') {
        // Do not strip a 0x5C that is the second byte of a character.
        bool abs, trail;
        SplitSjisPath(sjis, &abs, &trail);
        if (!trail)
            break;
        sjis.pop_back();
    }
    return sjis;
}

int Host_CreateDirectory(const char* sjisPath) {
    std::string path = Host_NativePath(sjisPath);
    if (path.empty())
        return 0;
    if (mkdir(path.c_str(), 0777) == 0)
        return 1;
    if (errno == EEXIST) {
        struct stat st;
        if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return 1;
    }
    return 0;
}

int Host_DeleteFile(const char* sjisPath) {
    std::string path = Host_NativePath(sjisPath);
    if (path.empty())
        return 0;
    return unlink(path.c_str()) == 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Single instance. The lock is flock(LOCK_EX | LOCK_NB) on a per-user file;
// the descriptor stays open for the life of the process (the kernel drops
// the lock when the process ends, however it ends). The folder is
// HostOptions::lockDir (tests), else $XDG_RUNTIME_DIR (per-user already),
// else $TMPDIR or /tmp with "-<uid>" added to the name.

namespace {
std::mutex g_lockMutex;
struct HeldLock {
    int fd;
    pid_t pid;  // a child made by fork() does not hold its parent's locks
};
std::map<std::string, HeldLock>& HeldLocks() {
    static std::map<std::string, HeldLock> held;
    return held;
}

bool IsDir(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
}  // namespace

int Host_AcquireInstanceLock(const char* name) {
    std::string base = Host_SjisToUtf8(name ? name : "");
    for (char& c : base)
        if (c == '/')
            c = '_';
    if (base.empty())
        base = "Tessaline";
    std::string path;
    std::string dir = Settings().lockDir;
    if (IsDir(dir)) {
        path = dir + "/" + base;
    } else if (dir = Env("XDG_RUNTIME_DIR"); IsDir(dir)) {
        path = dir + "/" + base;
    } else {
        dir = Env("TMPDIR");
        if (!IsDir(dir))
            dir = "/tmp";
        path = dir + "/" + base + "-" + std::to_string((unsigned long)getuid());
    }

    std::lock_guard<std::mutex> lock(g_lockMutex);
    auto it = HeldLocks().find(path);
    if (it != HeldLocks().end()) {
        if (it->second.pid == getpid())
            return 1;           // this process holds it already
        HeldLocks().erase(it);  // the parent's, inherited through fork()
    }
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        // No lock file can be made: do not keep the player out of the game.
        fprintf(stderr, "tessaline: cannot open the instance lock %s\n", path.c_str());
        return 1;
    }
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        int err = errno;
        close(fd);
        if (err == EWOULDBLOCK)
            return 0;
        fprintf(stderr, "tessaline: cannot take the instance lock %s\n", path.c_str());
        return 1;
    }
    HeldLocks()[path] = HeldLock{fd, getpid()};
    return 1;
}
