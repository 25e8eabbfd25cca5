// The project file "Dat\Morvane.osy" from outside data, read as the game
// reads it at start-up (Db_Load, from the battle-side archive, here one in
// memory): the head's five counts and the lists of move sets, Objs, sound
// effects, voice groups with their voices and maps with their layers, and
// the runtime parts built from them. A file that loads is written back
// (Db_Save) and read again: the second file must load and write the same
// bytes as the first; a refused file leaves the database empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/database.h"
#include "platform/host/host.h"
#include "platform/io/archives.h"
#include "platform/io/pacarchive.h"
#include "tests/fuzz/fuzz_files.h"
#include "tests/fuzz/fuzz_host.h"
#include "tests/fuzz/fuzz_quiet.h"
#include "tools/fixtures/pacwriter.h"

namespace {

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

bool Empty() {
    return DbRoot.grpCount == 0 && DbRoot.objCount == 0 && DbRoot.mapCount == 0 &&
           SeDb.count == 0 && VoiceDb.count == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz_MuteDebugOutput();
    Fuzz_StartHost();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    const std::vector<uint8_t> pac =
        Fixture_PacBuild({{"Morvane.osy", std::vector<uint8_t>(data, data + size), PAC_STORED}});
    PacArchive archive;
    archive.Init();
    if (pac.empty() || !archive.OpenPacMemory(pac.data(), uint32_t(pac.size()), "fuzz.pac"))
        std::abort();
    BattleArchive = &archive;
    const int loaded = Db_Load("Dat\\Morvane.osy");
    if (!loaded && !Empty())
        std::abort();  // a refused file leaves nothing behind
    if (loaded) {
        // Written back, and the written file read (by its name, from an
        // archive holding it) and written again.
        static const std::string first = Fuzz_FilePath("first.osy");
        static const std::string second = Fuzz_FilePath("second.osy");
        if (!Db_Save(first.c_str(), &DbRoot, 0))
            std::abort();
        const std::vector<uint8_t> again =
            Fixture_PacBuild({{"first.osy", ReadAll(first), PAC_STORED}});
        PacArchive written;
        written.Init();
        if (again.empty() ||
            !written.OpenPacMemory(again.data(), uint32_t(again.size()), "first.pac"))
            std::abort();
        BattleArchive = &written;
        if (!Db_Load("first.osy") || !Db_Save(second.c_str(), &DbRoot, 0))
            std::abort();  // what the program writes it reads back
        if (ReadAll(first) != ReadAll(second))
            std::abort();
    }
    Db_FreeAll();
    BattleArchive = nullptr;
    return 0;
}
