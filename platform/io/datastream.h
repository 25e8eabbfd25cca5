// The byte stream through which the program reads and writes its data
// files: a disk file, a memory block, a resource of the program or an
// archive entry, with the same read, write, seek and tell. Values are
// little-endian.
//
// A stream sees a window of bytes: for a file opened for reading the whole
// file, for one opened for writing the bytes written so far (the window
// grows as they are written), for a memory block its size, for an archive
// entry the entry's bytes. Reads and writes are clipped to the window and do
// nothing (result 0) while the position is outside it. Every operation on a
// closed stream returns 0 and does nothing.
//
// A file opened for reading (a disk file or a stored archive entry) is read
// through a buffer of DATASTREAM_READ_BUFFER bytes, or of the window's size
// when that is smaller: a small read is served from memory, a seek inside
// the buffer does not touch the file, and a read at least as large as the
// buffer goes straight into the caller's block. The buffer is dropped at
// every seek outside it and at every write. A file that changes while it is
// open may be read as it was when its bytes were buffered. Write streams are
// not buffered.
//
// A file written for the player to keep (a save, a record, settings) is
// written atomically: through OpenFileAtomic and Commit, or into a memory
// block handed whole to Host_WriteFileAtomic.
#pragma once

#include <cstddef>
#include <cstdint>

class PacArchive;

// Bytes of the read buffer of a file stream (64 KiB).
inline constexpr uint32_t DATASTREAM_READ_BUFFER = 64 * 1024;

// A resource of the program: a block of bytes built into the executable,
// found by name and type (both compared without regard to ASCII letter
// case; a numbered resource is named "#N"). The block is the program's and
// is never written.
struct DataResource {
    const char* name;
    const char* type;
    const void* data;
    uint32_t size;
};
// The program's resources, count entries (the table stays the caller's and
// must outlive every stream opened on it); null or 0: none. The first entry
// of a name and type is the one found. Set at start-up, before streams are
// opened on them.
void DataStream_SetResources(const DataResource* table, size_t count);

class DataStream {
public:
    DataStream();
    // Constructs and calls OpenFile; the stream stays closed when that fails.
    DataStream(const char* path, int forWrite);
    virtual ~DataStream();

    DataStream(const DataStream&) = delete;
    DataStream& operator=(const DataStream&) = delete;

    // Opens a disk file (Shift-JIS path). Reading: the file must exist and
    // be a regular file. Writing: created, or truncated when it exists.
    // 1 ok; 0 and the stream closed on failure.
    int OpenFile(const char* path, int forWrite);
    // Opens a write stream for an atomic write of path (host_files.h): the
    // bytes go to a temporary file beside it, and only Commit puts them in
    // the place of the file. This is how a save, record or settings file is
    // written field by field. 1 ok; 0 and the stream closed on failure.
    int OpenFileAtomic(const char* path);
    // Finishes a stream of OpenFileAtomic: the file written replaces the old
    // one, and the stream is closed. 0 (and the old file untouched) when any
    // write on the stream came short or the host could not put the file in
    // place; 0 and nothing done for any other stream. Closing the stream
    // without Commit abandons the write.
    int Commit();
    // Reads and writes the caller's block (not freed by Close). size 0 means
    // unbounded: no end check. 1 ok; 0 (closed) for a null block.
    int OpenMemory(void* pointer, uint32_t size);
    // Reads the program's resource of that name and type (see
    // DataStream_SetResources). Resources are read-only: writes give 0.
    // 1 ok; 0 (closed) when there is no such resource.
    int OpenResource(const char* name, const char* type);
    // Opens the entry of archive named name (PacArchive::Find). A stored
    // entry becomes a file stream whose window is the entry's bytes in the
    // file that holds them, with a descriptor of its own; a packed one is
    // unpacked whole into a block that the stream owns. 1 ok; 0 (closed) when
    // there is no such entry or it cannot be read, and for a packed entry
    // that claims more than PAC_MAX_UNPACKED_SIZE bytes (a debug line).
    int OpenEntry(PacArchive* archive, const char* name);
    // Closes the file, frees an owned block or lets go of the caller's; an
    // atomic write not committed is abandoned. Returns 1.
    int Close();
    bool IsOpen() const { return kind_ != KIND_CLOSED; }

    // Bytes read or written; fewer when the window ends first.
    uint32_t Read(void* buffer, uint32_t n);
    uint32_t Write(const void* buffer, uint32_t n);

    // Bytes that lie past the end read as 0.
    uint8_t ReadU8();
    uint16_t ReadU16();
    uint32_t ReadU32();
    int32_t ReadI32() { return (int32_t)ReadU32(); }

    // Bytes written (1, 2 or 4 when all went well).
    uint32_t WriteU8(uint8_t value);
    uint32_t WriteU16(uint16_t value);
    uint32_t WriteU32(uint32_t value);
    uint32_t WriteI32(int32_t value) { return WriteU32((uint32_t)value); }

    // Reads up to n bytes from source and writes what was read here; returns
    // the bytes written.
    uint32_t CopyFrom(DataStream* source, uint32_t n);
    // Writes n zero bytes; returns the bytes written.
    uint32_t WriteZeros(uint32_t n);

    // origin 0: window start + offset; 1: position + offset; 2: window end +
    // offset. 1, or 0 for a closed stream. No bounds check: a position
    // outside the window makes reads and writes do nothing.
    int Seek(int32_t offset, int origin);
    // The position relative to the window start; 0 for a closed stream.
    uint32_t Tell() const;
    // The bytes from the position to the window end (for an unbounded block
    // its size is 0); 0 when the position is outside the window and for a
    // closed stream. Unlike a seek to the end and back, this keeps the read
    // buffer.
    uint32_t BytesLeft() const;

    // The most bytes the read buffer of a file stream may hold (at most
    // DATASTREAM_READ_BUFFER, the default); 0 reads the file without a
    // buffer, one host read for every Read: for a reader that reads what it
    // needs in one block, and for the tests, which compare the buffered
    // reads with the plain ones. The buffer held is dropped; the limit is
    // kept across Close and reopening.
    void SetReadBufferLimit(uint32_t bytes);

protected:
    enum Kind { KIND_CLOSED = 0, KIND_FILE = 1, KIND_MEMORY = 2, KIND_RESOURCE = 3 };

    int kind_ = KIND_CLOSED;
    bool writing_ = false;
    // File: the host's file handle, window [windowStart_, windowEnd_] in
    // file offsets.
    int file_ = -1;
    bool atomic_ = false;       // of OpenFileAtomic, not committed yet
    bool writeFailed_ = false;  // a write came short
    int64_t windowStart_ = 0;
    int64_t windowEnd_ = 0;
    // Memory and resource: the block; the window is [0, size_] unless
    // unbounded_.
    uint8_t* base_ = nullptr;
    int64_t size_ = 0;
    bool unbounded_ = false;
    // The block is an unpacked archive entry, freed by Close.
    bool owned_ = false;
    // Current position: an absolute file offset, or the offset from base_.
    int64_t position_ = 0;
    // A file opened for reading: the descriptor is moved only when the file
    // is read or written; fileAt_ is where it stands (-1: not known).
    int64_t fileAt_ = -1;
    // The read buffer (bufferSize_ bytes, made at the first read that needs
    // it) holds the file's bytes [bufferStart_, bufferStart_ + bufferFill_).
    uint8_t* buffer_ = nullptr;
    uint32_t bufferSize_ = 0;
    uint32_t bufferFill_ = 0;
    int64_t bufferStart_ = 0;
    uint32_t bufferLimit_ = DATASTREAM_READ_BUFFER;

private:
    // A file stream opened for reading, whose reads are buffered.
    bool Buffered() const { return kind_ == KIND_FILE && !writing_; }
    // Moves the descriptor of a read stream to the position; false when the
    // host cannot.
    bool PlaceFile();
    // Reads want bytes (clipped to the window already) of a read stream at
    // the position, from the buffer and the file.
    uint32_t ReadBuffered(uint8_t* out, uint32_t want);
};
