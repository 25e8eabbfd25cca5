// LZSS from outside data. The first two bytes give the output length
// (below 64 KiB, so that runs stay fast); the rest is decoded into a block
// of exactly that length. The rest is also packed with the fixture encoder
// and decoded again, which must give it back unchanged.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/io/codec.h"
#include "tests/fuzz/fuzz_quiet.h"
#include "tools/fixtures/encoders.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz_MuteDebugOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const uint32_t outLen = data[0] | data[1] << 8;
    const uint8_t* in = data + 2;
    const uint32_t inLen = uint32_t(size - 2);

    LzssCodec codec;
    std::vector<uint8_t> out(outLen);
    if (codec.Decode(out.data(), outLen, in, inLen) > outLen)
        __builtin_trap();

    const std::vector<uint8_t> packed = Fixture_LzssEncode(in, inLen);
    std::vector<uint8_t> back(inLen);
    if (codec.Decode(back.data(), inLen, packed.data(), uint32_t(packed.size())) != inLen ||
        !std::equal(back.begin(), back.end(), in))
        __builtin_trap();
    return 0;
}
