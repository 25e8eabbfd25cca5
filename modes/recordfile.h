// The record files of the battle modes: small blocks of progress of a fixed
// size ("Save\Survival.dat" and the like), stored raw and little-endian
// without header or checksum. A block is held in memory as a struct whose
// members lie at the file's offsets and is read and written field by field
// through a table of its fields; bytes that nothing reads are fields without
// a name, kept as the file had them.
//
// Trace lines (kind "record", NAME the file's bare name, "Survival.dat"):
//   load NAME ok|missing|short|long   what Record_ReadImage found
//   save NAME begin|ok|failed         around every Record_WriteFile
#pragma once

#include <cstdint>

enum RecordFieldType : int32_t {
    REC_I32,
    REC_U32,
    REC_U8,
    REC_I8,
    REC_BYTES,  // bytes nothing reads
};
struct RecordField {
    const char* name;  // null for bytes nothing reads
    uint32_t offset;   // in the block and in the file
    RecordFieldType type;
    uint32_t count;  // elements
};

enum RecordLoad : int32_t {
    RECORD_MISSING = 0,  // the file does not open or holds no byte
    RECORD_SHORT = 1,    // fewer bytes than the block
    RECORD_OK = 2,       // exactly the block
    RECORD_LONG = 3,     // more: the bytes past the block are not read
};

// Reads the file path (a program path) into image, at most size bytes; the
// bytes that the file does not hold keep what image held. A leftover
// temporary file of a killed writer of path is removed first. Traces the
// load line; returns what it found.
int32_t Record_ReadImage(const char* path, uint8_t* image, uint32_t size);

// The block's fields as the size stored bytes, and back. The fields are in
// offset order and cover the size bytes without gap or overlap.
void Record_ToBytes(const RecordField* fields, int32_t count, const void* block, uint8_t* out,
                    uint32_t size);
void Record_FromBytes(const RecordField* fields, int32_t count, const uint8_t* in, uint32_t size,
                      void* block);

// Writes the block's fields (size bytes in all) as the file path by the
// host's atomic write, creating its folder when it is missing: the old file
// stays until the new one is whole. With a save stall (Host_SaveStallMs) the
// writer pauses once half of the bytes are written. Traces "save NAME begin"
// and then "ok" or "failed" (with a debug line). 1 ok, 0 failed.
int Record_WriteFile(const char* path, const RecordField* fields, int32_t count, const void* block,
                     uint32_t size);
// The same for size bytes as they stand (a file of text, say).
int Record_WriteBytes(const char* path, const uint8_t* bytes, uint32_t size);
