// PAC files as they come from disk: the input is written to a file, opened
// as an archive, and every entry is looked up and read, as a whole and
// through its stream.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/io/datastream.h"
#include "platform/io/pacarchive.h"
#include "tests/fuzz/fuzz_quiet.h"

namespace {

// Entries claiming more than this are looked up but not unpacked: a few
// bytes of HuffPack may stand for any size, and the fuzzer's memory is
// limited.
constexpr uint32_t kMaxRead = 1u << 20;

// A plain buffer, not a string: the exit handler that removes the file runs
// after static objects are destroyed.
const char* FilePath() {
    static char path[64];
    if (!path[0])
        snprintf(path, sizeof path, "/tmp/fuzz_pacfile.%d.pac", (int)getpid());
    return path;
}

void RemoveFile() {
    std::remove(FilePath());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz_MuteDebugOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = (std::atexit(RemoveFile), true);
    (void)registered;
    FILE* f = std::fopen(FilePath(), "wb");
    if (!f)
        return 0;
    const bool written = std::fwrite(data, 1, size, f) == size;
    std::fclose(f);
    if (!written)
        return 0;

    PacArchive archive;
    if (!archive.OpenPac(FilePath()))
        return 0;
    std::vector<uint8_t> buffer;
    for (PacEntry* e = archive.FirstEntry(); e; e = archive.NextEntry()) {
        // Find walks a bucket list, not the entry list the loop walks.
        const PacEntry* found = archive.Find(e->name);
        if (!found)
            std::abort();  // every stored name must find an entry
        if (e->size > kMaxRead || found->size > kMaxRead)
            continue;
        buffer.assign(e->size + 1, 0xA5);
        archive.ReadEntry(e, buffer.data());
        if (buffer[e->size] != 0xA5)
            std::abort();  // written past the entry
        DataStream s;
        if (s.OpenEntry(&archive, e->name)) {
            uint32_t total = 0;
            uint8_t chunk[4096];
            while (uint32_t n = s.Read(chunk, sizeof chunk))
                total += n;
            if (total > found->size)
                std::abort();
            s.Seek(-4, 2);
            s.ReadU32();
        }
    }
    return 0;
}
