// The settings file "Save\Config.dat" from outside data, read as the game
// reads it at start-up (Cfg_ReadFile): the version and size words and the
// packed block, whose fields are brought into their ranges. A file that
// reads is written back (Cfg_WriteFile) and read again: it must give the
// same block, and so must the block's own bytes read back; a refused file
// leaves the defaults.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "adv/config.h"
#include "platform/gfx/ddraw.h"
#include "platform/host/host.h"
#include "tests/fuzz/fuzz_files.h"
#include "tests/fuzz/fuzz_host.h"
#include "tests/fuzz/fuzz_quiet.h"

namespace {

std::vector<uint8_t> BytesOf(const ConfigBlock& block) {
    std::vector<uint8_t> bytes(CFG_BLOCK_SIZE);
    Cfg_ToBytes(block, bytes.data());
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz_MuteDebugOutput();
    // The name colours are packed in the display's layout.
    Fuzz_StartDisplay();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    // Each input is written to one file, and its block written back to
    // another.
    static const std::string path = Fuzz_FilePath("Config.dat");
    static const std::string back = Fuzz_FilePath("Back.dat");
    Fuzz_WriteInput(path, data, size);

    static ConfigBlock block, defaults, again;
    Cfg_SetDefaults(&defaults);
    if (!Cfg_ReadFile(path.c_str(), &block)) {
        if (BytesOf(block) != BytesOf(defaults))
            std::abort();  // a refused file leaves the defaults
        return 0;
    }
    if (strnlen(block.fontFace, sizeof block.fontFace) >= sizeof block.fontFace)
        std::abort();
    const std::vector<uint8_t> bytes = BytesOf(block);
    Cfg_FromBytes(bytes.data(), &again);
    if (BytesOf(again) != bytes)
        std::abort();  // what the ranges let through stays as it is
    if (!Cfg_WriteFile(back.c_str(), block) || !Cfg_ReadFile(back.c_str(), &again) ||
        BytesOf(again) != bytes)
        std::abort();  // the written file reads back as the block
    return 0;
}
