// PAC files from outside data: the input is opened as an archive from
// memory, and every entry is looked up and read, as a whole and through its
// stream.
#include <cstdint>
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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz_MuteDebugOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > UINT32_MAX)
        return 0;
    // One archive for every input, emptied each time: making its 1,024
    // buckets costs more than most inputs.
    static PacArchive archive;
    archive.Init();
    if (!archive.OpenPacMemory(data, (uint32_t)size, "fuzz.pac"))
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
