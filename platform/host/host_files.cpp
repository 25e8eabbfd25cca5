// Files and the single-instance lock.
//
// Program paths are Shift-JIS with '\' separators. Host_NativePath turns one
// into a UTF-8 POSIX path: a 0x5C byte is a separator only where it is not
// the second byte of a two-byte character; '/' is a separator too; a drive
// form "X:..." is nothing special (it stays a relative name). Each component
// not found as given is looked up in its folder without regard to ASCII
// case, and the real name is used; after a component that is not found at
// all, the rest is kept as given. Every function of host_files.h that takes
// a program path goes through it.
//
// Atomic writes: the temporary file of a target DIR/NAME is DIR/.NAME.tmp.XXXXXX
// (six letters or digits), made with O_EXCL and held under flock() while it
// is written, so that a sweep for stale ones (Host_RemoveStaleTemps) can tell
// a file whose writer is alive (locked) from one a killed writer left behind
// (the kernel drops the lock when the process ends). The lock is held until
// the rename is done.
#include "platform/host/host.h"
#include "platform/host/host_chars.h"
#include "platform/host/host_internal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <utility>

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
        if (Sjis_IsLead(c) && i + 1 < n) {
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
        if (Ascii_EqualNoCase(name, e->d_name)) {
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

std::string Host_RealPath(const std::string& utf8Path) {
    char* real = realpath(utf8Path.c_str(), nullptr);
    if (!real)
        return std::string();
    std::string out(real);
    free(real);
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

int Host_RenameFile(const char* sjisFrom, const char* sjisTo) {
    std::string from = Host_NativePath(sjisFrom);
    std::string to = Host_NativePath(sjisTo);
    if (from.empty() || to.empty())
        return 0;
    return rename(from.c_str(), to.c_str()) == 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Kinds, listing and open files.

namespace {

int KindOf(const struct stat& st) {
    if (S_ISREG(st.st_mode))
        return HOST_KIND_FILE;
    if (S_ISDIR(st.st_mode))
        return HOST_KIND_FOLDER;
    return HOST_KIND_OTHER;
}

// Writes all of n bytes; the bytes written.
size_t WriteAll(int fd, const void* data, size_t n) {
    size_t done = 0;
    while (done < n) {
        ssize_t w = write(fd, static_cast<const char*>(data) + done, n - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            break;
        done += (size_t)w;
    }
    return done;
}

}  // namespace

int Host_Stat(const char* sjisPath, HostFileInfo* info) {
    HostFileInfo out;
    std::string native = Host_NativePath(sjisPath);
    struct stat st;
    int found = !native.empty() && stat(native.c_str(), &st) == 0;
    if (found) {
        out.kind = KindOf(st);
        out.size = S_ISREG(st.st_mode) ? (uint64_t)st.st_size : 0;
        out.volume = (uint64_t)st.st_dev;
        out.node = (uint64_t)st.st_ino;
    }
    if (info)
        *info = out;
    return found;
}

int Host_ListFolder(const char* sjisPath, std::vector<HostFolderEntry>* entries) {
    if (!entries)
        return 0;
    entries->clear();
    std::string native = Host_NativePath(sjisPath);
    if (native.empty())
        return 0;
    DIR* dir = opendir(native.c_str());
    if (!dir)
        return 0;
    // (Shift-JIS name, name on disk): the second keeps the order fixed when
    // two names without a Shift-JIS form come out the same.
    std::vector<std::pair<std::string, std::string>> names;
    while (struct dirent* e = readdir(dir)) {
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
            names.emplace_back(Host_Utf8ToSjis(e->d_name), e->d_name);
    }
    closedir(dir);
    // std::string orders its bytes as unsigned values.
    std::sort(names.begin(), names.end());
    std::string prefix = native.back() == '/' ? native : native + "/";
    for (const auto& [sjis, onDisk] : names) {
        HostFolderEntry entry;
        entry.name = sjis;
        entry.exact = Host_SjisToUtf8(sjis) == onDisk;
        struct stat st;
        if (stat((prefix + onDisk).c_str(), &st) == 0)
            entry.kind = KindOf(st);
        entries->push_back(std::move(entry));
    }
    return 1;
}

int Host_OpenFile(const char* sjisPath, int mode) {
    std::string native = Host_NativePath(sjisPath);
    if (native.empty() || (mode != HOST_OPEN_READ && mode != HOST_OPEN_WRITE))
        return -1;
    // Opened without blocking, so that a pipe in the place of a data file
    // is refused instead of waiting for a writer for ever.
    int flags = O_CLOEXEC | O_NONBLOCK;
    flags |= mode == HOST_OPEN_WRITE ? O_WRONLY | O_CREAT | O_TRUNC : O_RDONLY;
    int fd = open(native.c_str(), flags, 0666);
    if (fd < 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || (mode == HOST_OPEN_READ && !S_ISREG(st.st_mode))) {
        close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

namespace {
std::atomic<uint64_t> g_readFileCalls{0};
}  // namespace

uint64_t Host_ReadFileCalls() {
    return g_readFileCalls.load(std::memory_order_relaxed);
}

uint32_t Host_ReadFile(int file, void* buffer, uint32_t n) {
    g_readFileCalls.fetch_add(1, std::memory_order_relaxed);
    if (file < 0 || !buffer)
        return 0;
    uint32_t got = 0;
    while (got < n) {
        ssize_t r = read(file, static_cast<char*>(buffer) + got, n - got);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        got += (uint32_t)r;
    }
    return got;
}

uint32_t Host_WriteFile(int file, const void* buffer, uint32_t n) {
    if (file < 0 || !buffer)
        return 0;
    return (uint32_t)WriteAll(file, buffer, n);
}

int Host_SeekFile(int file, int64_t position) {
    if (file < 0 || position < 0)
        return 0;
    return lseek(file, (off_t)position, SEEK_SET) == (off_t)position ? 1 : 0;
}

int64_t Host_FileSize(int file) {
    struct stat st;
    if (file < 0 || fstat(file, &st) != 0)
        return -1;
    return (int64_t)st.st_size;
}

// ---------------------------------------------------------------------------
// Atomic writes.

namespace {

// The atomic writes under way: handle -> temporary file and target.
struct PendingWrite {
    std::string temp;
    std::string target;
};
std::mutex g_pendingMutex;
std::map<int, PendingWrite>& Pending() {
    static std::map<int, PendingWrite> pending;
    return pending;
}

bool TakePending(int file, PendingWrite* out) {
    std::lock_guard<std::mutex> lock(g_pendingMutex);
    auto it = Pending().find(file);
    if (it == Pending().end())
        return false;
    *out = std::move(it->second);
    Pending().erase(it);
    return true;
}

const char kTempAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kTempSuffix = 6;

// Splits a system path into its folder ("" or ending in '/') and its last
// component ("" when the path ends with '/').
void SplitNative(const std::string& path, std::string* dir, std::string* base) {
    size_t slash = path.rfind('/');
    *dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    *base = slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string TempPrefix(const std::string& base) {
    return "." + base + ".tmp.";
}

bool IsTempOf(const std::string& name, const std::string& base) {
    std::string prefix = TempPrefix(base);
    if (name.size() != prefix.size() + kTempSuffix || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        unsigned char c = (unsigned char)name[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

std::string TempSuffix() {
    static std::atomic<uint64_t> counter{0};
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    uint64_t x = ((uint64_t)getpid() << 32) ^ (uint64_t)ts.tv_nsec ^ ((uint64_t)ts.tv_sec << 20) ^
                 (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
    // splitmix64, so that neighbouring inputs give unrelated names
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    std::string s;
    for (size_t i = 0; i < kTempSuffix; ++i) {
        s.push_back(kTempAlphabet[x % (sizeof kTempAlphabet - 1)]);
        x /= sizeof kTempAlphabet - 1;
    }
    return s;
}

// True when path (not followed) is the file open as fd.
bool IsOpenFile(int fd, const std::string& path) {
    struct stat a, b;
    return fstat(fd, &a) == 0 && lstat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

void SyncFolder(const std::string& dir) {
    int fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

}  // namespace

namespace host_detail {

int AtomicBegin(const std::string& target, unsigned mode) {
    std::string dir, base;
    SplitNative(target, &dir, &base);
    if (base.empty() || base == "." || base == "..")
        return -1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = dir + TempPrefix(base) + TempSuffix();
        int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, (mode_t)mode);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        // A sweep may have taken the new file for a stale one between the
        // open and the lock: then it holds the lock or has removed the name.
        if (flock(fd, LOCK_EX | LOCK_NB) != 0 || !IsOpenFile(fd, temp)) {
            close(fd);
            continue;
        }
        std::lock_guard<std::mutex> lock(g_pendingMutex);
        Pending()[fd] = PendingWrite{temp, target};
        return fd;
    }
    return -1;
}

int AtomicWrite(const std::string& target, const void* data, size_t size, unsigned mode) {
    if (size && !data)
        return 0;
    int fd = AtomicBegin(target, mode);
    if (fd < 0)
        return 0;
    if (WriteAll(fd, data, size) != size) {
        Host_CloseFile(fd);  // abandons it
        return 0;
    }
    return Host_CommitAtomicWrite(fd);
}

int RemoveStaleTemps(const std::string& target) {
    std::string dir, base;
    SplitNative(target, &dir, &base);
    if (base.empty())
        return 0;
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return 0;
    std::vector<std::string> stale;
    while (struct dirent* e = readdir(d))
        if (IsTempOf(e->d_name, base))
            stale.push_back(dir + e->d_name);
    closedir(d);
    int removed = 0;
    for (const std::string& path : stale) {
        int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st;
        // Unlocked: its writer is gone (a live one holds the lock until its
        // rename is done, and then the name is gone).
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            IsOpenFile(fd, path) && unlink(path.c_str()) == 0)
            ++removed;
        close(fd);
    }
    return removed;
}

}  // namespace host_detail

int Host_CloseFile(int file) {
    if (file < 0)
        return 0;
    PendingWrite abandoned;
    if (TakePending(file, &abandoned))
        unlink(abandoned.temp.c_str());  // before the close: the lock is still held
    return close(file) == 0 ? 1 : 0;
}

int Host_BeginAtomicWrite(const char* sjisPath) {
    std::string target = Host_NativePath(sjisPath);
    return target.empty() ? -1 : AtomicBegin(target, 0666);
}

int Host_CommitAtomicWrite(int file) {
    PendingWrite w;
    if (file < 0 || !TakePending(file, &w))
        return 0;
    bool ok = fsync(file) == 0 && rename(w.temp.c_str(), w.target.c_str()) == 0;
    if (!ok)
        unlink(w.temp.c_str());
    close(file);
    if (ok) {
        std::string dir, base;
        SplitNative(w.target, &dir, &base);
        SyncFolder(dir);  // makes the rename itself last
    }
    return ok ? 1 : 0;
}

int Host_WriteFileAtomic(const char* sjisPath, const void* data, size_t size) {
    std::string target = Host_NativePath(sjisPath);
    return target.empty() ? 0 : AtomicWrite(target, data, size, 0666);
}

int Host_WriteFileAtomicUtf8(const char* utf8Path, const void* data, size_t size) {
    if (!utf8Path || !*utf8Path)
        return 0;
    return AtomicWrite(utf8Path, data, size, 0666);
}

int Host_RemoveStaleTemps(const char* sjisPath) {
    std::string target = Host_NativePath(sjisPath);
    return target.empty() ? 0 : RemoveStaleTemps(target);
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
