// HuffPack from outside data. The first two bytes give the output length
// (below 4 KiB: longer outputs only follow the 1 bits past the end of the
// input, and would slow the runs down); the rest is decoded into a block of
// exactly that length, and is also packed and unpacked again, which must
// give it back unchanged.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/io/codec.h"
#include "tests/fuzz/fuzz_quiet.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz_MuteDebugOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const uint32_t outLen = (data[0] | data[1] << 8) & 0xFFF;
    const uint8_t* in = data + 2;
    const uint32_t inLen = uint32_t(size - 2);

    HuffmanCodec codec;
    std::vector<uint8_t> out(outLen);
    if (codec.Decode(out.data(), outLen, in, inLen) != outLen)
        __builtin_trap();

    std::vector<uint8_t> packed(HuffmanCodec::MaxEncodedSize(inLen));
    const uint32_t n = codec.Encode(packed.data(), uint32_t(packed.size()), in, inLen);
    if (n == 0 || n > packed.size())
        __builtin_trap();
    packed.resize(n);  // exactly the packed bytes: a read past them is caught
    std::vector<uint8_t> back(inLen);
    codec.Decode(back.data(), inLen, packed.data(), n);
    if (!std::equal(back.begin(), back.end(), in))
        __builtin_trap();
    return 0;
}
