// The stored forms of the battle sound records on arbitrary bytes: a voice
// group with its voices, then sound-effect choices and voice choices, read
// until the data ends or is refused. Whatever was read is written back and
// must give the bytes it was read from.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/se.h"
#include "engine/voice.h"
#include "platform/io/datastream.h"
#include "tests/fuzz/fuzz_quiet.h"

namespace {

// Writes into a block as large as the input.
struct Out {
    std::vector<uint8_t> block;
    DataStream stream;
    explicit Out(size_t size) : block(size + 16) {
        stream.OpenMemory(block.data(), uint32_t(block.size()));
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz_MuteDebugOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A memory stream of 0 bytes has no end: nothing to read.
    if (size == 0 || size > (1u << 20))
        return 0;
    DataStream in;
    if (!in.OpenMemory(const_cast<uint8_t*>(data), uint32_t(size)))
        return 0;
    Out out(size);
    int32_t n = 0;
    VoiceGroupRecord group{};
    if (VoiceGrp_Read(&in, &n, &group)) {
        if (!VoiceGrp_Write(&out.stream, &n, &group))
            std::abort();
        Voice_Remove(&group.voices, &group.count, -1);
        for (int i = 0; i < 64; ++i) {
            const uint32_t at = in.Tell();
            bool read;
            if (i % 2 == 0) {
                SeChoice c{};
                read = SeChoice_Read(&in, &n, &c);
                if (read && !SeChoice_WriteFree(&out.stream, &n, &c))
                    std::abort();
                if (c.ids)
                    std::abort();  // a refused read keeps nothing
            } else {
                VoiceChoice c{};
                read = VoiceChoice_Read(&in, &n, &c);
                if (read && !VoiceChoice_WriteFree(&out.stream, &n, &c))
                    std::abort();
                if (c.ids)
                    std::abort();
            }
            if (!read) {
                in.Seek(int32_t(at), 0);
                break;
            }
        }
        // Every byte read was written back as it was.
        const uint32_t consumed = in.Tell();
        if (out.stream.Tell() != consumed || std::memcmp(out.block.data(), data, consumed) != 0)
            std::abort();
    }
    return 0;
}
