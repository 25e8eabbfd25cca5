// PacArchive: an in-memory directory of named data files, filled from PAC
// archive files and from folders of loose files. Every data file of the
// program is found by its bare name (no folders) in one of the archives that
// are mounted at start-up, and read unpacked: a stored entry as a window on
// the file that holds it, a packed one decoded whole into a buffer.
//
// The PAC file (little-endian):
//   0   "PAC" and one byte that is not read
//   4   u32 count of entries
//   8   u32 method of every entry (PAC_STORED, PAC_LZSS, PAC_HUFFMAN, PAC_ZLIB)
//   12  the entry data, each where its directory record says
//   size - 4 - D: the directory, D bytes: each byte is the complement of a
//       byte of a HuffPack stream that unpacks to count PacDirRecords
//   size - 4: u32 D
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/io/codec.h"
#include "platform/io/ptrlist.h"

// Entry methods.
enum : uint32_t {
    PAC_STORED = 0,
    PAC_LZSS = 1,
    PAC_HUFFMAN = 2,
    PAC_ZLIB = 3,
};

// Bytes of an entry name, terminator included: names hold at most 63 bytes.
inline constexpr uint32_t PAC_NAME_SIZE = 64;
// Number of name buckets.
inline constexpr int32_t PAC_BUCKET_COUNT = 1024;
// The largest unpacked size of a packed entry (256 MiB). A packed entry is
// unpacked whole into memory, and its stored bytes do not bound what it
// claims (a HuffPack tree of one leaf stands for any length in two bytes),
// so a larger claim is refused as damage. Stored entries are read in place
// and have no such limit.
inline constexpr uint32_t PAC_MAX_UNPACKED_SIZE = 0x10000000u;

// The 12-byte head of a PAC file.
struct PacHeader {
    char magic[3];
    uint8_t unused;
    uint32_t count;
    uint32_t method;
};
static_assert(sizeof(PacHeader) == 12);

// One record of the unpacked directory, 76 bytes.
struct PacDirRecord {
    char name[PAC_NAME_SIZE];  // NUL-terminated bare file name
    uint32_t offset;           // of the data from the start of the file
    uint32_t size;             // after unpacking
    uint32_t packedSize;       // bytes stored
};
static_assert(sizeof(PacDirRecord) == 76);

// One file of an archive.
struct PacEntry {
    char name[PAC_NAME_SIZE];  // bare file name (Shift-JIS), NUL-terminated
    std::string path;          // full program path of the PAC file or the loose file
    uint32_t offset;           // of the data in that file (0 for a loose file)
    uint32_t size;             // unpacked size
    uint32_t packedSize;       // bytes stored (size for stored entries)
    uint32_t method;           // PAC_STORED for loose files
    // For an archive opened from memory: the archive's copy of the PAC
    // file, which offset counts into (path is then empty); else null.
    const uint8_t* memory = nullptr;
};

// The bucket of a name, 0 to 1023; names that differ only in ASCII letter
// case have the same bucket. Each byte counts as a signed value: an
// upper-case letter adds c x 8 + 256 (as its lower-case form does), any other
// byte c x 8, combined by XOR.
int32_t Res_HashName(const char* name);

class DataStream;

class PacArchive {
public:
    PacArchive();
    virtual ~PacArchive();

    PacArchive(const PacArchive&) = delete;
    PacArchive& operator=(const PacArchive&) = delete;

    // Clear(); the archive is then empty and ready. Returns 1.
    int Init();
    // Frees every entry.
    void Clear();

    // Adds every entry of the PAC file at path (a program path). 0 and
    // nothing added when the file cannot be opened, is not a PAC file, or its
    // directory is damaged (a debug line for the last two); an entry whose
    // data lies outside the file is skipped with a debug line. 1 otherwise.
    int OpenPac(const char* path);
    // OpenPac of a PAC file held in memory (size bytes; label names it in
    // debug lines). The archive keeps its own copy until Clear, so the
    // caller's block may go at once. Its entries are read from that copy:
    // OpenEntryFile and FindFilePath find no file for them, and a stream on
    // one is an unpacked copy, stored entries included.
    int OpenPacMemory(const void* data, uint32_t size, const char* label);
    // Adds one loose file as a stored entry under its file-name part. 0 when
    // it is not an existing regular file, or its name has 64 bytes or more
    // (a debug line).
    int AddFile(const char* path);
    // Adds every file of the folder and, recursively, of its sub-folders
    // whose names do not begin with '.', in byte order of their (Shift-JIS)
    // names; a folder reached again through a link is not listed twice. 0
    // when the folder cannot be listed.
    int AddFolder(const char* folder);

    // The first entry added under name, compared without regard to ASCII
    // letter case (the second byte of a Shift-JIS character is compared as it
    // is); null when there is none. A name with a folder part finds nothing.
    PacEntry* Find(const char* name);

    // For a stored entry: opens its file for reading positioned at the
    // entry's data and hands out the host's file handle (host_files.h; the
    // caller closes it with Host_CloseFile): 1. 0 and *handle = -1 for a
    // packed entry or when the file cannot be opened.
    static int OpenEntryFile(const PacEntry* entry, int* handle);
    // Fills buffer (entry->size bytes) with the unpacked entry. 0 when the
    // file cannot be opened or read, the method is unknown, a packed entry
    // claims more than PAC_MAX_UNPACKED_SIZE bytes (a debug line) or no
    // memory is left. A damaged packed entry gives damaged bytes, not an
    // error.
    int ReadEntry(const PacEntry* entry, void* buffer);
    // Copies to dst (PATH_BUFFER_SIZE bytes, path.h) the path of the file that holds
    // the first stored entry of that name: for an entry inside a PAC file,
    // the PAC file. 0 when there is none.
    int FindFilePath(char* dst, const char* name);

    // The entries in the order of addition.
    int32_t EntryCount() const { return entries_.Count(); }
    PacEntry* FirstEntry() { return static_cast<PacEntry*>(entries_.First()); }
    PacEntry* NextEntry() { return static_cast<PacEntry*>(entries_.Next()); }

private:
    // Appends a new entry to its bucket and to the entry list. 0 when no
    // memory is left.
    int AddEntry(const char* name, const std::string& path, uint32_t offset, uint32_t size,
                 uint32_t packedSize, uint32_t method, const uint8_t* memory = nullptr);
    // OpenPac on an open stream over the PAC file; memory is the block the
    // stream reads when it is a memory stream, else null.
    int ReadPac(DataStream* stream, const char* path, const uint8_t* memory);

    // The copies of PAC files opened from memory.
    std::vector<std::unique_ptr<uint8_t[]>> blocks_;

    PtrList entries_;
    PtrList buckets_[PAC_BUCKET_COUNT];
    LzssCodec lzss_;
    HuffmanCodec huffman_;
    ZlibCodec zlib_;
};
