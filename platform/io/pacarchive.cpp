// PacArchive: PAC files and loose files in one directory of bare names.
#include "platform/io/pacarchive.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <set>
#include <utility>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/host_chars.h"
#include "platform/io/datastream.h"
#include "platform/io/debug.h"
#include "platform/io/memory.h"
#include "platform/io/path.h"
#include "platform/io/sjis.h"

namespace {

// Bytes of the head and of the trailing directory size: the least a PAC
// file can hold.
constexpr uint32_t kPacFrame = sizeof(PacHeader) + 4;

// A zero-filled block freed on leaving the scope.
struct Block {
    explicit Block(size_t size) : data(static_cast<uint8_t*>(Mem_Alloc(size))) {}
    ~Block() { Mem_Free(&data); }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    uint8_t* data;
};

// Moves a stream to an absolute position of up to 4 GiB (Seek takes a
// signed 32-bit offset).
void SeekTo(DataStream& stream, uint32_t position) {
    stream.Seek(0, 0);
    while (position > (uint32_t)INT32_MAX) {
        stream.Seek(INT32_MAX, 1);
        position -= (uint32_t)INT32_MAX;
    }
    stream.Seek((int32_t)position, 1);
}

// The full program path of a path: relative ones are taken from the
// current folder.
std::string FullPath(const char* path) {
    if (path[0] == '\\' || path[0] == '/')
        return path;
    std::string dir = Host_GetCurrentDir();
    if (dir.empty())
        return path;
    std::vector<char> buffer(dir.size() + 2);
    memcpy(buffer.data(), dir.c_str(), dir.size() + 1);
    Path_AddBackslash(buffer.data());
    return std::string(buffer.data()) + path;
}

// The file-name part of a program path.
std::string FileNameOf(const char* path) {
    std::string name(path);
    Path_GetFileName(name.data(), name.c_str());
    name.resize(strlen(name.c_str()));
    return name;
}

// Lists one folder into the archive; visited holds the folders already
// listed, so that a link back to a parent folder ends the descent.
int AddFolderTree(PacArchive* archive, const std::string& folder,
                  std::set<std::pair<uint64_t, uint64_t>>* visited) {
    HostFileInfo info;
    if (folder.empty() || !Host_Stat(folder.c_str(), &info) || info.kind != HOST_KIND_FOLDER)
        return 0;
    if (!visited->insert({info.volume, info.node}).second) {
        Sys_DebugPrint("AddFolder: %s is listed already; skipped", folder.c_str());
        return 1;
    }
    // In byte order of the names: the folder's own order is not defined, and
    // the first entry added under a name wins, so take a fixed one.
    std::vector<HostFolderEntry> entries;
    if (!Host_ListFolder(folder.c_str(), &entries))
        return 0;

    std::vector<char> prefix(folder.size() + 2);
    memcpy(prefix.data(), folder.c_str(), folder.size() + 1);
    Path_AddBackslash(prefix.data());
    for (const HostFolderEntry& e : entries) {
        // A name on disk that has no Shift-JIS form could never be looked up
        // or opened again.
        if (!e.exact) {
            Sys_DebugPrint("AddFolder: %s%s has no Shift-JIS name; skipped", prefix.data(),
                           e.name.c_str());
            continue;
        }
        std::string path = prefix.data() + e.name;
        if (e.kind == HOST_KIND_FOLDER) {
            if (e.name[0] != '.')
                AddFolderTree(archive, path, visited);
        } else if (e.kind == HOST_KIND_FILE) {
            archive->AddFile(path.c_str());
        }
    }
    return 1;
}

}  // namespace

int32_t Res_HashName(const char* name) {
    int32_t h = 0;
    for (const char* p = name; *p != '\0'; ++p) {
        int32_t c = (int8_t)*p;
        h ^= (c >= 'A' && c <= 'Z') ? c * 8 + 256 : c * 8;
    }
    return h & (PAC_BUCKET_COUNT - 1);
}

PacArchive::PacArchive() {
    Init();
}

PacArchive::~PacArchive() {
    Clear();
}

int PacArchive::Init() {
    Clear();
    return 1;
}

void PacArchive::Clear() {
    for (void* p = entries_.First(); p; p = entries_.Next())
        delete static_cast<PacEntry*>(p);
    entries_.RemoveAll();
    for (PtrList& bucket : buckets_)
        bucket.RemoveAll();
    blocks_.clear();
}

int PacArchive::AddEntry(const char* name, const std::string& path, uint32_t offset, uint32_t size,
                         uint32_t packedSize, uint32_t method, const uint8_t* memory) {
    PacEntry* entry = new (std::nothrow) PacEntry();
    if (!entry)
        return 0;
    size_t length = std::min<size_t>(strlen(name), PAC_NAME_SIZE - 1);
    memcpy(entry->name, name, length);
    entry->name[length] = '\0';
    entry->path = path;
    entry->offset = offset;
    entry->size = size;
    entry->packedSize = packedSize;
    entry->method = method;
    entry->memory = memory;
    PtrList& bucket = buckets_[Res_HashName(entry->name)];
    if (bucket.AddTail(entry) < 0) {
        delete entry;
        return 0;
    }
    if (entries_.AddTail(entry) < 0) {
        bucket.Last();
        bucket.RemoveCurrent();
        delete entry;
        return 0;
    }
    return 1;
}

int PacArchive::OpenPac(const char* path) {
    DataStream file;
    if (!file.OpenFile(path, 0))
        return 0;
    return ReadPac(&file, path, nullptr);
}

int PacArchive::OpenPacMemory(const void* data, uint32_t size, const char* label) {
    // A memory stream of size 0 has no end; such a block is no PAC file.
    if (!data || size < kPacFrame) {
        Sys_DebugPrint("OpenPac: %s is not a PAC file", label);
        return 0;
    }
    std::unique_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[size]);
    if (!copy) {
        Sys_DebugPrint("OpenPac: %s: no memory for a copy of %u bytes", label, size);
        return 0;
    }
    memcpy(copy.get(), data, size);
    DataStream stream;
    stream.OpenMemory(copy.get(), size);
    const uint8_t* memory = copy.get();
    const int32_t before = entries_.Count();
    blocks_.push_back(std::move(copy));
    const int ok = ReadPac(&stream, label, memory);
    if (entries_.Count() == before)
        blocks_.pop_back();  // nothing refers to it
    return ok;
}

int PacArchive::ReadPac(DataStream* stream, const char* path, const uint8_t* memory) {
    DataStream& file = *stream;
    file.Seek(0, 2);
    const uint32_t fileSize = file.Tell();
    file.Seek(0, 0);

    PacHeader head = {};
    file.Read(head.magic, sizeof head.magic);
    head.unused = file.ReadU8();
    head.count = file.ReadU32();
    head.method = file.ReadU32();
    if (fileSize < kPacFrame || memcmp(head.magic, "PAC", 3) != 0) {
        Sys_DebugPrint("OpenPac: %s is not a PAC file", path);
        return 0;
    }

    // The directory: D bytes before the last four. A real directory holds
    // several different byte values, so each of its bytes takes at least one
    // bit: D bytes hold at most 8 x D bytes of records. A larger count is
    // damage, and would make the directory block as large as it claims.
    file.Seek(-4, 2);
    const uint32_t packedSize = file.ReadU32();
    const uint64_t dirSize = (uint64_t)head.count * sizeof(PacDirRecord);
    if (packedSize > fileSize - kPacFrame) {
        Sys_DebugPrint("OpenPac: %s: directory of %u bytes in a file of %u bytes", path, packedSize,
                       fileSize);
        return 0;
    }
    if (dirSize > (uint64_t)packedSize * 8 || dirSize > UINT32_MAX) {
        Sys_DebugPrint("OpenPac: %s: %u entries do not fit a directory of %u bytes", path,
                       head.count, packedSize);
        return 0;
    }
    Block packed(packedSize);
    Block dir((size_t)dirSize);
    if (!packed.data || !dir.data) {
        Sys_DebugPrint("OpenPac: %s: no memory for the directory", path);
        return 0;
    }
    SeekTo(file, fileSize - 4 - packedSize);
    if (file.Read(packed.data, packedSize) != packedSize) {
        Sys_DebugPrint("OpenPac: %s: cannot read the directory", path);
        return 0;
    }
    file.Close();
    for (uint32_t i = 0; i < packedSize; ++i)
        packed.data[i] = (uint8_t)~packed.data[i];
    if (head.count == 0)
        return 1;
    if (head.method > PAC_ZLIB)
        Sys_DebugPrint("OpenPac: %s: unknown method %u; its entries cannot be read", path,
                       head.method);
    huffman_.Decode(dir.data, (uint32_t)dirSize, packed.data, packedSize);

    const std::string fullPath = memory ? std::string() : FullPath(path);
    DataStream records;
    records.OpenMemory(dir.data, (uint32_t)dirSize);
    for (uint32_t i = 0; i < head.count; ++i) {
        PacDirRecord rec;
        records.Read(rec.name, sizeof rec.name);
        rec.offset = records.ReadU32();
        rec.size = records.ReadU32();
        rec.packedSize = records.ReadU32();

        char name[PAC_NAME_SIZE + 1];
        memcpy(name, rec.name, PAC_NAME_SIZE);
        name[PAC_NAME_SIZE] = '\0';
        if (strlen(name) >= PAC_NAME_SIZE) {
            name[Sjis_FitLength(name, PAC_NAME_SIZE - 1)] = '\0';
            Sys_DebugPrint("OpenPac: %s: entry %u has no name end; cut to %s", path, i, name);
        }
        if (name[0] == '\0') {
            Sys_DebugPrint("OpenPac: %s: entry %u has no name; skipped", path, i);
            continue;
        }
        // A stored entry is read as size bytes, a packed one as packedSize.
        const uint32_t stored = head.method == PAC_STORED ? rec.size : rec.packedSize;
        if ((uint64_t)rec.offset + stored > fileSize) {
            Sys_DebugPrint("OpenPac: %s: %s lies outside the file; skipped", path, name);
            continue;
        }
        if (!AddEntry(name, fullPath, rec.offset, rec.size, rec.packedSize, head.method, memory)) {
            Sys_DebugPrint("OpenPac: %s: no memory for %s", path, name);
            return 1;
        }
    }
    return 1;
}

int PacArchive::AddFile(const char* path) {
    HostFileInfo info;
    if (!Host_Stat(path, &info) || info.kind != HOST_KIND_FILE)
        return 0;
    const std::string name = FileNameOf(path);
    if (name.empty())
        return 0;
    if (name.size() >= PAC_NAME_SIZE) {
        Sys_DebugPrint("AddFile: %s: the name has 64 bytes or more; skipped", path);
        return 0;
    }
    if (info.size > UINT32_MAX) {
        Sys_DebugPrint("AddFile: %s is larger than 4 GiB; skipped", path);
        return 0;
    }
    const uint32_t size = (uint32_t)info.size;
    return AddEntry(name.c_str(), FullPath(path), 0, size, size, PAC_STORED);
}

int PacArchive::AddFolder(const char* folder) {
    std::set<std::pair<uint64_t, uint64_t>> visited;
    return AddFolderTree(this, folder, &visited);
}

PacEntry* PacArchive::Find(const char* name) {
    if (strlen(name) >= PAC_NAME_SIZE)
        return nullptr;
    PtrList& bucket = buckets_[Res_HashName(name)];
    for (void* p = bucket.First(); p; p = bucket.Next()) {
        PacEntry* entry = static_cast<PacEntry*>(p);
        if (Sjis_EqualNoCase(entry->name, name))
            return entry;
    }
    return nullptr;
}

int PacArchive::OpenEntryFile(const PacEntry* entry, int* handle) {
    *handle = -1;
    if (!entry || entry->method != PAC_STORED || entry->memory)
        return 0;
    int file = Host_OpenFile(entry->path.c_str(), HOST_OPEN_READ);
    if (file < 0)
        return 0;
    if (!Host_SeekFile(file, entry->offset)) {
        Host_CloseFile(file);
        return 0;
    }
    *handle = file;
    return 1;
}

int PacArchive::ReadEntry(const PacEntry* entry, void* buffer) {
    if (!entry || !buffer || entry->method > PAC_ZLIB)
        return 0;
    DataStream file;
    if (entry->memory) {
        // OpenPacMemory has checked that the entry lies inside the block.
        const uint32_t stored = entry->method == PAC_STORED ? entry->size : entry->packedSize;
        if (stored > 0)
            file.OpenMemory(const_cast<uint8_t*>(entry->memory + entry->offset), stored);
    } else if (!file.OpenFile(entry->path.c_str(), 0)) {
        return 0;
    } else {
        // The entry is read with one read of its stored bytes; a buffer would
        // only read more of the file than the entry holds.
        file.SetReadBufferLimit(0);
        SeekTo(file, entry->offset);
    }
    if (entry->method == PAC_STORED)
        return file.Read(buffer, entry->size) == entry->size ? 1 : 0;
    if (entry->size > PAC_MAX_UNPACKED_SIZE) {
        Sys_DebugPrint("ReadEntry: %s claims %u bytes unpacked; refused", entry->name, entry->size);
        return 0;
    }

    Block packed(entry->packedSize);
    if (!packed.data) {
        Sys_DebugPrint("ReadEntry: no memory for %s (%u bytes)", entry->name, entry->packedSize);
        return 0;
    }
    if (file.Read(packed.data, entry->packedSize) != entry->packedSize)
        return 0;
    // A damaged stream may fill less than the whole entry: what it leaves
    // stays zero.
    uint8_t* out = static_cast<uint8_t*>(buffer);
    memset(out, 0, entry->size);
    switch (entry->method) {
        case PAC_LZSS:
            lzss_.Decode(out, entry->size, packed.data, entry->packedSize);
            break;
        case PAC_HUFFMAN:
            huffman_.Decode(out, entry->size, packed.data, entry->packedSize);
            break;
        case PAC_ZLIB:
            zlib_.Decode(out, entry->size, packed.data, entry->packedSize);
            break;
    }
    return 1;
}

int PacArchive::FindFilePath(char* dst, const char* name) {
    if (strlen(name) >= PAC_NAME_SIZE)
        return 0;
    PtrList& bucket = buckets_[Res_HashName(name)];
    for (void* p = bucket.First(); p; p = bucket.Next()) {
        const PacEntry* entry = static_cast<PacEntry*>(p);
        if (entry->method != PAC_STORED || entry->memory || !Sjis_EqualNoCase(entry->name, name))
            continue;
        if (entry->path.size() >= PATH_BUFFER_SIZE)
            return 0;
        memcpy(dst, entry->path.c_str(), entry->path.size() + 1);
        return 1;
    }
    return 0;
}
