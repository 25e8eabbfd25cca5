// The stored forms of a move-set file's content on arbitrary bytes: moves
// (with their blocks, process steps, change elements and every element
// list), then an actor's parameters with the computer opponent's data,
// read until the data ends or is refused. Whatever was read is written back
// and must give the bytes it was read from; a refused read frees what it
// holds.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/mekaparams.h"
#include "engine/waza.h"
#include "platform/io/datastream.h"
#include "tests/fuzz/fuzz_quiet.h"

namespace {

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
    if (size == 0 || size > (1u << 20))
        return 0;
    DataStream in;
    if (!in.OpenMemory(const_cast<uint8_t*>(data), uint32_t(size)))
        return 0;
    Out out(size);
    int32_t n = 0;
    // The first byte: how many moves come before the parameters.
    uint8_t moves = 0;
    if (in.Read(&moves, 1) != 1)
        return 0;
    if (out.stream.Write(&moves, 1) != 1)
        std::abort();
    bool ok = true;
    for (int i = 0; ok && i < moves % 4; ++i) {
        WazaRecord w{};
        ok = Waza_Read(&in, &n, &w) != 0;
        if (ok && !Waza_Write(&out.stream, &n, &w))
            std::abort();
        Waza_Free(&w);
    }
    if (ok) {
        MekaParams m{};
        ok = MekaParams_Read(&in, &n, &m) != 0;
        if (ok && !MekaParams_Write(&out.stream, &n, &m))
            std::abort();
        MekaParams_Free(&m);
    }
    if (ok) {
        const uint32_t consumed = in.Tell();
        if (out.stream.Tell() != consumed || std::memcmp(out.block.data(), data, consumed) != 0)
            std::abort();
    }
    return 0;
}
