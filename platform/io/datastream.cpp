// DataStream over disk files (the host's file handles), memory blocks and
// archive entries.
#include "platform/io/datastream.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/host/host.h"
#include "platform/host/host_chars.h"
#include "platform/io/debug.h"
#include "platform/io/memory.h"
#include "platform/io/pacarchive.h"

namespace {
// Bytes copied or zeroed per step (kept small: streams are used on worker
// threads too).
constexpr uint32_t kChunk = 16 * 1024;

const DataResource* g_resources = nullptr;
size_t g_resourceCount = 0;

}  // namespace

void DataStream_SetResources(const DataResource* table, size_t count) {
    g_resources = table;
    g_resourceCount = table ? count : 0;
}

DataStream::DataStream() = default;

DataStream::DataStream(const char* path, int forWrite) {
    OpenFile(path, forWrite);
}

DataStream::~DataStream() {
    Close();
}

int DataStream::OpenFile(const char* path, int forWrite) {
    Close();
    if (!path)
        return 0;
    int file = Host_OpenFile(path, forWrite ? HOST_OPEN_WRITE : HOST_OPEN_READ);
    if (file < 0)
        return 0;
    int64_t size = 0;
    if (!forWrite) {
        size = Host_FileSize(file);
        // Sizes and positions are 32-bit for callers.
        if (size > (int64_t)UINT32_MAX)
            Sys_DebugPrint("DataStream: %s is larger than 4 GiB", path);
        if (size < 0 || size > (int64_t)UINT32_MAX) {
            Host_CloseFile(file);
            return 0;
        }
    }
    kind_ = KIND_FILE;
    writing_ = forWrite != 0;
    file_ = file;
    windowStart_ = 0;
    windowEnd_ = size;
    position_ = 0;
    fileAt_ = 0;
    return 1;
}

int DataStream::OpenFileAtomic(const char* path) {
    Close();
    if (!path)
        return 0;
    int file = Host_BeginAtomicWrite(path);
    if (file < 0)
        return 0;
    kind_ = KIND_FILE;
    writing_ = true;
    atomic_ = true;
    file_ = file;
    windowStart_ = windowEnd_ = position_ = 0;
    return 1;
}

int DataStream::Commit() {
    if (kind_ != KIND_FILE || !atomic_)
        return 0;
    int ok = 0;
    if (!writeFailed_) {
        ok = Host_CommitAtomicWrite(file_);
        file_ = -1;  // closed by the commit, whatever its result
    }
    Close();  // abandons a write that came short
    return ok;
}

int DataStream::OpenMemory(void* pointer, uint32_t size) {
    Close();
    if (!pointer)
        return 0;
    kind_ = KIND_MEMORY;
    base_ = static_cast<uint8_t*>(pointer);
    size_ = size;
    unbounded_ = size == 0;
    position_ = 0;
    return 1;
}

int DataStream::OpenResource(const char* name, const char* type) {
    Close();
    if (!name || !type)
        return 0;
    for (size_t i = 0; i < g_resourceCount; ++i) {
        const DataResource& r = g_resources[i];
        if (!r.name || !r.type || !Ascii_EqualNoCase(r.name, name) ||
            !Ascii_EqualNoCase(r.type, type))
            continue;
        if (!r.data && r.size > 0)
            return 0;
        // A bounded block, also when it is empty; Write refuses it.
        static const uint8_t kEmpty = 0;
        kind_ = KIND_RESOURCE;
        base_ = const_cast<uint8_t*>(r.data ? static_cast<const uint8_t*>(r.data) : &kEmpty);
        size_ = r.size;
        unbounded_ = false;
        position_ = 0;
        return 1;
    }
    return 0;
}

int DataStream::OpenEntry(PacArchive* archive, const char* name) {
    Close();
    if (!archive || !name)
        return 0;
    const PacEntry* entry = archive->Find(name);
    if (!entry)
        return 0;
    int file = -1;
    if (PacArchive::OpenEntryFile(entry, &file)) {
        // Read in place: the window is the entry inside its file.
        kind_ = KIND_FILE;
        file_ = file;
        windowStart_ = entry->offset;
        windowEnd_ = (int64_t)entry->offset + entry->size;
        position_ = windowStart_;
        fileAt_ = windowStart_;
        return 1;
    }
    // A stored entry whose file does not open cannot be read either; one of
    // an archive in memory is copied like a packed one.
    if (entry->method == PAC_STORED && !entry->memory)
        return 0;
    // Refused before the block is allocated: the claim comes from the file.
    if (entry->size > PAC_MAX_UNPACKED_SIZE) {
        Sys_DebugPrint("OpenEntry: %s claims %u bytes unpacked; refused", entry->name, entry->size);
        return 0;
    }
    uint8_t* block = static_cast<uint8_t*>(Mem_Alloc(entry->size));
    if (!block) {
        Sys_DebugPrint("OpenEntry: no memory to unpack %s (%u bytes)", entry->name, entry->size);
        return 0;
    }
    if (!archive->ReadEntry(entry, block)) {
        Mem_Free(&block);
        return 0;
    }
    // Set up here rather than through OpenMemory: an empty entry is a
    // bounded block of 0 bytes, not an unbounded one.
    kind_ = KIND_MEMORY;
    base_ = block;
    size_ = entry->size;
    unbounded_ = false;
    owned_ = true;
    position_ = 0;
    return 1;
}

int DataStream::Close() {
    if (kind_ == KIND_FILE && file_ >= 0)
        Host_CloseFile(file_);  // an atomic write not committed is abandoned
    if (owned_)
        Mem_Free(&base_);
    kind_ = KIND_CLOSED;
    writing_ = false;
    atomic_ = false;
    writeFailed_ = false;
    file_ = -1;
    windowStart_ = windowEnd_ = 0;
    base_ = nullptr;
    size_ = 0;
    unbounded_ = false;
    owned_ = false;
    position_ = 0;
    fileAt_ = -1;
    delete[] buffer_;
    buffer_ = nullptr;
    bufferSize_ = bufferFill_ = 0;
    bufferStart_ = 0;
    return 1;
}

void DataStream::SetReadBufferLimit(uint32_t bytes) {
    bufferLimit_ = std::min(bytes, DATASTREAM_READ_BUFFER);
    delete[] buffer_;
    buffer_ = nullptr;
    bufferSize_ = bufferFill_ = 0;
}

bool DataStream::PlaceFile() {
    if (fileAt_ == position_)
        return true;
    if (!Host_SeekFile(file_, position_)) {
        fileAt_ = -1;
        return false;
    }
    fileAt_ = position_;
    return true;
}

uint32_t DataStream::ReadBuffered(uint8_t* out, uint32_t want) {
    uint32_t done = 0;
    if (bufferFill_ > 0 && position_ >= bufferStart_ && position_ < bufferStart_ + bufferFill_) {
        done = (uint32_t)std::min<int64_t>(want, bufferStart_ + bufferFill_ - position_);
        memcpy(out, buffer_ + (position_ - bufferStart_), done);
        position_ += done;
        if (done == want)
            return done;
    }
    const uint32_t rest = want - done;
    if (!buffer_ && bufferLimit_ > 0) {
        const uint32_t size = (uint32_t)std::min<int64_t>(bufferLimit_, windowEnd_ - windowStart_);
        // Without memory for it the file is read as it would be unbuffered.
        buffer_ = size > 0 ? new (std::nothrow) uint8_t[size] : nullptr;
        bufferSize_ = buffer_ ? size : 0;
    }
    if (!PlaceFile())
        return done;
    if (rest >= bufferSize_) {
        // As large as the buffer: straight into the caller's block.
        const uint32_t got = Host_ReadFile(file_, out + done, rest);
        fileAt_ += got;
        position_ += got;
        return done + got;
    }
    const uint32_t fill = (uint32_t)std::min<int64_t>(bufferSize_, windowEnd_ - position_);
    const uint32_t got = Host_ReadFile(file_, buffer_, fill);
    fileAt_ += got;
    bufferStart_ = position_;
    bufferFill_ = got;
    const uint32_t take = std::min(rest, got);
    memcpy(out + done, buffer_, take);
    position_ += take;
    return done + take;
}

uint32_t DataStream::Read(void* buffer, uint32_t n) {
    if (kind_ == KIND_MEMORY || kind_ == KIND_RESOURCE) {
        if (position_ < 0 || (!unbounded_ && position_ > size_))
            return 0;
        uint32_t count = unbounded_ ? n : (uint32_t)std::min<int64_t>(n, size_ - position_);
        if (count)
            memcpy(buffer, base_ + position_, count);
        position_ += count;
        return count;
    }
    if (kind_ != KIND_FILE)
        return 0;
    if (position_ < windowStart_ || position_ > windowEnd_)
        return 0;
    uint32_t want = (uint32_t)std::min<int64_t>(n, windowEnd_ - position_);
    if (Buffered())
        return want > 0 ? ReadBuffered(static_cast<uint8_t*>(buffer), want) : 0;
    uint32_t got = Host_ReadFile(file_, buffer, want);
    position_ += got;
    return got;
}

uint32_t DataStream::Write(const void* buffer, uint32_t n) {
    if (kind_ == KIND_MEMORY) {
        if (position_ < 0 || (!unbounded_ && position_ > size_))
            return 0;
        uint32_t count = unbounded_ ? n : (uint32_t)std::min<int64_t>(n, size_ - position_);
        if (count)
            memcpy(base_ + position_, buffer, count);
        position_ += count;
        return count;
    }
    if (kind_ != KIND_FILE)
        return 0;
    uint32_t done = 0;
    if (Buffered()) {
        // Written bytes would not be in the buffer: the next read fills it
        // again from the file.
        bufferFill_ = 0;
    }
    if (position_ >= windowStart_ && position_ <= windowEnd_ && (!Buffered() || PlaceFile())) {
        // The window of a write stream grows with what is written; keep it
        // within what a 32-bit position can reach.
        uint32_t want = (uint32_t)std::min<int64_t>(n, windowStart_ + UINT32_MAX - position_);
        done = Host_WriteFile(file_, buffer, want);
        if (Buffered())
            fileAt_ += done;
        position_ += done;
        if (writing_ && position_ > windowEnd_)
            windowEnd_ = position_;
    }
    if (done < n)
        writeFailed_ = true;  // Commit refuses the file
    return done;
}

uint8_t DataStream::ReadU8() {
    uint8_t b = 0;
    Read(&b, 1);
    return b;
}

uint16_t DataStream::ReadU16() {
    uint8_t b[2] = {0, 0};
    Read(b, 2);
    return (uint16_t)(b[0] | (b[1] << 8));
}

uint32_t DataStream::ReadU32() {
    uint8_t b[4] = {0, 0, 0, 0};
    Read(b, 4);
    return (uint32_t)b[0] | ((uint32_t)b[1] << 8) | ((uint32_t)b[2] << 16) | ((uint32_t)b[3] << 24);
}

uint32_t DataStream::WriteU8(uint8_t value) {
    return Write(&value, 1);
}

uint32_t DataStream::WriteU16(uint16_t value) {
    uint8_t b[2] = {(uint8_t)value, (uint8_t)(value >> 8)};
    return Write(b, 2);
}

uint32_t DataStream::WriteU32(uint32_t value) {
    uint8_t b[4] = {(uint8_t)value, (uint8_t)(value >> 8), (uint8_t)(value >> 16),
                    (uint8_t)(value >> 24)};
    return Write(b, 4);
}

uint32_t DataStream::CopyFrom(DataStream* source, uint32_t n) {
    // In chunks: n may come from a file and be far more than the source holds.
    uint8_t chunk[kChunk];
    uint32_t written = 0;
    while (n > 0) {
        uint32_t got = source->Read(chunk, std::min(n, kChunk));
        if (got == 0)
            break;
        uint32_t put = Write(chunk, got);
        written += put;
        if (put < got)
            break;
        n -= got;
    }
    return written;
}

uint32_t DataStream::WriteZeros(uint32_t n) {
    static const uint8_t zeros[kChunk] = {};
    uint32_t written = 0;
    while (n > 0) {
        uint32_t want = std::min(n, kChunk);
        uint32_t put = Write(zeros, want);
        written += put;
        if (put < want)
            break;
        n -= want;
    }
    return written;
}

int DataStream::Seek(int32_t offset, int origin) {
    if (kind_ == KIND_CLOSED)
        return 0;
    int64_t start = kind_ == KIND_FILE ? windowStart_ : 0;
    int64_t end = kind_ == KIND_FILE ? windowEnd_ : size_;
    int64_t target;
    switch (origin) {
        case 0:
            target = start + offset;
            break;
        case 1:
            target = position_ + offset;
            break;
        case 2:
            target = end + offset;
            break;
        default:
            return 0;
    }
    position_ = target;
    if (Buffered()) {
        // The descriptor is moved when the file is read; a position outside
        // the buffer will fill it again.
        if (target < bufferStart_ || target >= bufferStart_ + bufferFill_)
            bufferFill_ = 0;
        return 1;
    }
    // The descriptor follows only positions that can be read or written;
    // others are refused by Read and Write before it is used.
    if (kind_ == KIND_FILE && target >= windowStart_ && target <= windowEnd_) {
        Host_SeekFile(file_, target);
    }
    return 1;
}

uint32_t DataStream::BytesLeft() const {
    if (kind_ == KIND_CLOSED)
        return 0;
    int64_t start = kind_ == KIND_FILE ? windowStart_ : 0;
    int64_t end = kind_ == KIND_FILE ? windowEnd_ : size_;
    return position_ >= start && position_ < end ? (uint32_t)(end - position_) : 0;
}

uint32_t DataStream::Tell() const {
    if (kind_ == KIND_CLOSED)
        return 0;
    int64_t start = kind_ == KIND_FILE ? windowStart_ : 0;
    return (uint32_t)(position_ - start);
}
