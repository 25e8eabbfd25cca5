// LzPack from outside data. The first two bytes give the caller's buffer
// size (below 64 KiB); the rest is the stream, read both into that buffer and
// into a block made to measure: the two must agree. The rest is also packed
// with the fixture encoder and read again, which must give it back.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/io/codec.h"
#include "platform/io/datastream.h"
#include "platform/io/memory.h"
#include "tests/fuzz/fuzz_quiet.h"
#include "tools/fixtures/encoders.h"

namespace {

// A memory stream of size 0 has no end, so an empty stream stays closed.
void Open(DataStream* s, const uint8_t* bytes, size_t size) {
    if (size)
        s->OpenMemory(const_cast<uint8_t*>(bytes), uint32_t(size));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz_MuteDebugOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const uint32_t outMax = data[0] | data[1] << 8;
    const uint8_t* in = data + 2;
    const size_t inLen = size - 2;

    std::vector<uint8_t> buffer(outMax);
    DataStream s1;
    Open(&s1, in, inLen);
    uint32_t size1 = 0;
    const int ok1 = Lz_Decode(&s1, buffer.data(), &size1, outMax);

    DataStream s2;
    Open(&s2, in, inLen);
    uint8_t* block = nullptr;
    uint32_t size2 = 0;
    const int ok2 = Lz_DecodeAlloc(&s2, &block, &size2);
    if (ok2 != (block != nullptr))
        __builtin_trap();
    if (ok1 && (!ok2 || size1 != size2 || !std::equal(block, block + size2, buffer.begin())))
        __builtin_trap();
    if (ok2 && size2 <= outMax && !ok1)
        __builtin_trap();
    Mem_Free(&block);

    const std::vector<uint8_t> packed = Fixture_LzPackEncode(in, inLen);
    DataStream s3;
    s3.OpenMemory(const_cast<uint8_t*>(packed.data()), uint32_t(packed.size()));
    uint32_t size3 = 0;
    if (!Lz_DecodeAlloc(&s3, &block, &size3) || size3 != inLen ||
        !std::equal(block, block + size3, in))
        __builtin_trap();
    Mem_Free(&block);
    return 0;
}
