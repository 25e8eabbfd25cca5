// A whole save file from outside data, read and tested as the game reads it
// at start-up and before a load (Save_ReadFile): the two leading words, the
// slot header, both packed blocks with the battle snapshot's indexes, and
// the saved script, which is looked up in an adventure archive in memory
// holding "System.bin" with the labels 0 to 31 (the sample's script) and
// "Test.bin" with label 0 of three. A file that passes gives its parts with
// every text ending within its field; a refusal names its reason.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "adv/saveload.h"
#include "battle/snapshot.h"
#include "platform/host/host.h"
#include "platform/io/archives.h"
#include "platform/io/pacarchive.h"
#include "tests/fuzz/fuzz_files.h"
#include "tests/fuzz/fuzz_host.h"
#include "tests/fuzz/fuzz_quiet.h"
#include "tools/fixtures/pacwriter.h"
#include "tools/fixtures/scriptasm.h"

namespace {

PacFixtureFile Script(const char* name, const std::string& source) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ScriptAsm_Assemble(source, &bytes, &error)) {
        std::fprintf(stderr, "fuzz_save: %s: %s\n", name, error.c_str());
        std::abort();
    }
    return {name, bytes, PAC_STORED};
}

template <size_t N>
void MustEnd(const char (&field)[N]) {
    if (strnlen(field, N) >= N)
        std::abort();  // a text read from the file ends within its field
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz_MuteDebugOutput();
    Fuzz_StartHost();
    std::string labels;
    for (int label = 0; label < 32; ++label)
        labels += ":" + std::to_string(label) + "\ncmd 4\n";
    const std::vector<uint8_t> pac = Fixture_PacBuild({
        Script("System.bin", labels),
        Script("Test.bin", "labels 3\n:0\ncmd 4"),
    });
    static PacArchive archive;
    archive.Init();
    if (pac.empty() || !archive.OpenPacMemory(pac.data(), uint32_t(pac.size()), "fuzz.pac"))
        std::abort();
    AdvArchive = &archive;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    static const std::string path = Fuzz_FilePath("save.dat");
    Fuzz_WriteInput(path, data, size);

    auto header = std::make_unique<SaveSlotHeader>();
    auto state = std::make_unique<SaveState>();
    std::vector<uint8_t> snapshot(BAT_SNAPSHOT_SIZE);
    const char* why = nullptr;
    const int ok = Save_ReadFile(path.c_str(),
                                 SaveFileParts{header.get(), state.get(), snapshot.data()}, &why);
    if (!ok && (!why || !*why))
        std::abort();  // a refusal names its reason
    if (!ok)
        return 0;
    MustEnd(header->caption);
    MustEnd(state->scriptName);
    MustEnd(state->msgText);
    MustEnd(state->msgName);
    for (const auto& text : state->choiceText)
        MustEnd(text);
    for (const auto& text : state->soundName)
        MustEnd(text);
    if (header->captionColour < 0 || header->captionColour > CAPTION_COLOUR_PLAIN)
        std::abort();
    return 0;
}
