// The battle snapshot's test on arbitrary bytes: the block of a save file
// is outside input, and the test must read every index of it without
// going out of bounds, refusing with a reason. An input shorter than the
// block is padded with zeros (a block of zeros is a save taken outside any
// battle), so that short inputs reach every part of it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "battle/snapshot.h"
#include "tests/fuzz/fuzz_quiet.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz_MuteDebugOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > BAT_SNAPSHOT_SIZE)
        return 0;
    std::vector<uint8_t> block(BAT_SNAPSHOT_SIZE, 0);
    std::memcpy(block.data(), data, size);
    const char* why = nullptr;
    const int ok = Bat_CheckSnapshot(block.data(), &why);
    if (!ok && !why)
        std::abort();  // a refusal names its reason
    if (Bat_CheckSnapshot(block.data(), nullptr) != ok)
        std::abort();  // the test reads the block and nothing else
    return 0;
}
