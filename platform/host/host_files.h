// Files: the one way the program reaches the file system.
//
// Program paths are Shift-JIS with '\' separators ('/' is one too; a 0x5C
// that is the second byte of a two-byte character is not). Every function
// here that takes a program path turns it into the system's path the same
// way, in Host_NativePath: each component not found as given is looked up in
// its folder without regard to ASCII case and the real name is used; after a
// component that is not found at all, the rest is kept as given. A drive
// form "X:..." is nothing special (it stays a relative name).
//
// Open files are handles: small non-negative ints, -1 for none. Only the
// functions below take them.
//
// Every save, record and settings file is written atomically: either whole
// from memory with Host_WriteFileAtomic, or piece by piece into the handle
// of Host_BeginAtomicWrite and finished with Host_CommitAtomicWrite (a
// DataStream opened with OpenFileAtomic and finished with Commit does just
// that). The bytes go to a temporary file beside the target, are flushed to
// the disk, and the temporary file is renamed over the target, so that a
// reader, a crash or a full disk leaves the old file or the new one, never
// half of one. On failure the temporary file is removed and 0 is reported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The system's (UTF-8) path of a program path. For the host itself and for
// tests; the program reaches files through the functions below.
std::string Host_NativePath(const char* sjisPath);
std::string Host_GetCurrentDir();  // Shift-JIS, '\' separators, no final '\'
// The canonical form of a system path (UTF-8, '/'): links, "." and ".."
// resolved; "" when it does not exist.
std::string Host_RealPath(const std::string& utf8Path);
int Host_CreateDirectory(const char* sjisPath);  // 1 ok or exists
int Host_DeleteFile(const char* sjisPath);       // 1 ok
// Renames a file or folder; a file at to is replaced. 1 ok.
int Host_RenameFile(const char* sjisFrom, const char* sjisTo);

// ---------------------------------------------------------------------------
// What a path names. Links are followed.
enum : int {
    HOST_KIND_NONE = 0,    // nothing there (or a link that leads nowhere)
    HOST_KIND_FILE = 1,    // a regular file
    HOST_KIND_FOLDER = 2,  // a folder
    HOST_KIND_OTHER = 3,   // a device, pipe, socket, ...
};

struct HostFileInfo {
    int kind = HOST_KIND_NONE;
    uint64_t size = 0;  // bytes of a regular file, else 0
    // Identity: two paths with the same pair name the same file or folder
    // (a folder reached again through a link shows the same pair).
    uint64_t volume = 0;
    uint64_t node = 0;
};
// 1 and *info filled when the path names something; 0 and kind NONE when not.
int Host_Stat(const char* sjisPath, HostFileInfo* info);

struct HostFolderEntry {
    std::string name;  // Shift-JIS
    int kind = HOST_KIND_NONE;
    // False when the name on disk has no Shift-JIS form: name is then the
    // nearest form ('?' for what has none) and opens nothing.
    bool exact = true;
};
// Every entry of a folder except "." and "..", in byte order of the
// (Shift-JIS) names, each with the kind of what it leads to. 1 ok; 0 and no
// entries when the folder cannot be listed.
int Host_ListFolder(const char* sjisPath, std::vector<HostFolderEntry>* entries);

// ---------------------------------------------------------------------------
// Open files.
enum : int {
    HOST_OPEN_READ = 0,   // an existing regular file, for reading
    HOST_OPEN_WRITE = 1,  // for writing, created or truncated
};
int Host_OpenFile(const char* sjisPath, int mode);  // a handle, or -1
// Bytes read or written: all of n unless the file ends or an error comes
// first. 0 for a bad handle.
uint32_t Host_ReadFile(int file, void* buffer, uint32_t n);
uint32_t Host_WriteFile(int file, const void* buffer, uint32_t n);
// How many times Host_ReadFile has been called since the program started,
// on every thread, whatever the result: for tests that check how often the
// data files are read.
uint64_t Host_ReadFileCalls();
// Moves to a position from the start of the file. 1 ok, 0 failed.
int Host_SeekFile(int file, int64_t position);
// The size of the open file in bytes; -1 for a bad handle.
int64_t Host_FileSize(int file);
// Closes the handle. A handle of Host_BeginAtomicWrite that was not committed
// is abandoned: its temporary file is removed and the target is untouched.
// 1 ok; 0 when the system reports an error (for a written file: its bytes
// may not all have reached the disk).
int Host_CloseFile(int file);

// ---------------------------------------------------------------------------
// Atomic writes (see the head of this file).

// Writes size bytes as the whole new content of the file. 1 ok; 0 and the old
// file (if any) untouched when anything fails. The folder must exist.
int Host_WriteFileAtomic(const char* sjisPath, const void* data, size_t size);
// The same for a path that is already the system's (UTF-8, '/'): a file named
// on the command line.
int Host_WriteFileAtomicUtf8(const char* utf8Path, const void* data, size_t size);

// Starts an atomic write of sjisPath: a handle on a new temporary file beside
// it, for Host_WriteFile and Host_SeekFile; -1 when none can be made.
int Host_BeginAtomicWrite(const char* sjisPath);
// Flushes the temporary file to the disk and renames it over the target.
// The handle is closed. 1 ok; 0 when anything failed: the temporary file is
// removed and the old file untouched. A handle that is not one of
// Host_BeginAtomicWrite is left as it is, and 0 returned.
int Host_CommitAtomicWrite(int file);

// The temporary files of atomic writes of sjisPath that a killed process
// left behind: removes those whose writer is gone (one being written now is
// kept). Returns how many were removed. The settings store does this for
// each of its files the first time the process uses it.
int Host_RemoveStaleTemps(const char* sjisPath);
