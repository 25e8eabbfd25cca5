/*
 * Converts a struct to and from packed file bytes by a field table, and reads and writes those
 * bytes as whole files. A read changes just the part of the caller's image that the file covers,
 * which lets the caller fill it with defaults beforehand. A write goes through an atomic stream
 * and counts as done once Commit succeeds. Each load and save traces its outcome under the file's
 * name.
 */
#include "modes/recordfile.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/host_files.h"
#include "platform/io/datastream.h"
#include "platform/io/debug.h"
#include "platform/io/sjis.h"

namespace {

uint32_t ElementSize(RecordFieldType type) {
    return type == REC_I32 || type == REC_U32 ? 4 : 1;
}

void Trace(const char* what, const char* path, const char* result) {
    const std::string name = Host_SjisToUtf8(path + Sjis_FileNameStart(path));
    Host_Trace("record", std::string(what) + " " + name + " " + result);
}

// Writes the fields into s.
void WriteFields(DataStream* s, const RecordField* fields, int32_t count, const void* block) {
    const uint8_t* base = static_cast<const uint8_t*>(block);
    // The field's offset finds it in the struct; its place in the output comes from the sizes of
    // the fields before it.
    for (int32_t k = 0; k < count; ++k) {
        const RecordField& f = fields[k];
        const uint8_t* p = base + f.offset;
        for (uint32_t i = 0; i < f.count; ++i) {
            if (ElementSize(f.type) == 4) {
                uint32_t v;
                // Signed and unsigned words take the same path, since memcpy moves the bits
                // without converting them.
                std::memcpy(&v, p + 4 * i, 4);
                s->WriteU32(v);
            } else {
                s->WriteU8(p[i]);
            }
        }
    }
}

}  // namespace

int32_t Record_ReadImage(const char* path, uint8_t* image, uint32_t size) {
    Host_RemoveStaleTemps(path);
    DataStream file;
    std::vector<uint8_t> bytes(size);
    // A file that cannot be opened and an empty one both give 0 and count as missing, with the
    // image untouched.
    const uint32_t got = file.OpenFile(path, 0) ? file.Read(bytes.data(), size) : 0;
    if (got == 0) {
        Trace("load", path, "missing");
        return RECORD_MISSING;
    }
    std::memcpy(image, bytes.data(), got);
    if (got < size) {
        Sys_DebugPrint("%s holds %u bytes of %u; the rest keeps its defaults", path, got, size);
        Trace("load", path, "short");
        return RECORD_SHORT;
    }
    // Reached with exactly size bytes read, so for a size of 2,468 a file of 2,468 bytes is ok and
    // one of 2,469 is long.
    if (file.BytesLeft() > 0) {
        Sys_DebugPrint("%s holds more than %u bytes; the rest is not read", path, size);
        Trace("load", path, "long");
        return RECORD_LONG;
    }
    Trace("load", path, "ok");
    return RECORD_OK;
}

void Record_ToBytes(const RecordField* fields, int32_t count, const void* block, uint8_t* out,
                    uint32_t size) {
    DataStream s;
    s.OpenMemory(out, size);
    WriteFields(&s, fields, count, block);
}

void Record_FromBytes(const RecordField* fields, int32_t count, const uint8_t* in, uint32_t size,
                      void* block) {
    DataStream s;
    // The cast is there because the stream takes a writable buffer; this function does nothing but
    // read from it.
    s.OpenMemory(const_cast<uint8_t*>(in), size);
    uint8_t* base = static_cast<uint8_t*>(block);
    for (int32_t k = 0; k < count; ++k) {
        const RecordField& f = fields[k];
        uint8_t* p = base + f.offset;
        for (uint32_t i = 0; i < f.count; ++i) {
            if (ElementSize(f.type) == 4) {
                // Values are taken as stored, so keeping them in range is left to the caller.
                const uint32_t v = s.ReadU32();
                std::memcpy(p + 4 * i, &v, 4);
            } else {
                p[i] = s.ReadU8();
            }
        }
    }
}

int Record_WriteFile(const char* path, const RecordField* fields, int32_t count, const void* block,
                     uint32_t size) {
    std::vector<uint8_t> bytes(size);
    Record_ToBytes(fields, count, block, bytes.data(), size);
    return Record_WriteBytes(path, bytes.data(), size);
}

int Record_WriteBytes(const char* path, const uint8_t* bytes, uint32_t size) {
    Trace("save", path, "begin");
    const size_t folder = Sjis_FileNameStart(path);
    // For "Save\Survival.dat" the name starts at 5, and the first 4 characters give the folder
    // "Save". A start of 0 means no folder, and 1 leaves nothing before the separator.
    if (folder > 1)
        Host_CreateDirectory(std::string(path, folder - 1).c_str());
    DataStream out;
    if (!out.OpenFileAtomic(path)) {
        Sys_DebugPrint("%s cannot be created; the record stays unsaved", path);
        Trace("save", path, "failed");
        return 0;
    }
    // With a save stall the writer pauses once half of the bytes are
    // written.
    const uint32_t stallMs = Host_SaveStallMs();
    // Without a stall the first write takes everything: 2,468 bytes at once, against 1,234 and
    // 1,234 with one.
    const uint32_t half = stallMs ? size / 2 : size;
    uint32_t written = out.Write(bytes, half);
    if (stallMs)
        Host_SleepRealMs(stallMs);
    // Skipped after an incomplete first part, as the rest would then land at the wrong position.
    if (written == half && size > half)
        written += out.Write(bytes + half, size - half);
    // Commit stands last so that the short-circuit keeps an incomplete file from being committed;
    // both the byte count and the stream position must equal size first.
    if (written != size || out.Tell() != size || !out.Commit()) {
        Sys_DebugPrint("%s could not be written; the old file stays", path);
        Trace("save", path, "failed");
        return 0;
    }
    Trace("save", path, "ok");
    return 1;
}
