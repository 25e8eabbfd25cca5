// A compiled script from outside data: loaded and run for a bounded number
// of instructions by a host whose commands answer varying integers and now
// and then jump to a label, as the adventure's commands do. Called files are
// looked up in an archive in memory that holds two small scripts, a.bin and
// b.bin (which calls a.bin and itself).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "adv/scriptvm.h"
#include "platform/io/datastream.h"
#include "platform/io/pacarchive.h"
#include "tests/fuzz/fuzz_quiet.h"
#include "tools/fixtures/pacwriter.h"
#include "tools/fixtures/scriptasm.h"

namespace {

constexpr uint64_t kSteps = 20000;

PacArchive* g_archive = nullptr;

class FuzzVM : public ScriptVM {
public:
    void Seed(uint32_t seed) { seed_ = seed; }
    int32_t OnCommand(int32_t command) override {
        const std::string text = DescribeCommand(command);
        seed_ = seed_ * 1103515245u + 12345u + (uint32_t)text.size();
        if ((seed_ >> 16) % 16 == 0)
            JumpToLabel((int32_t)((seed_ >> 20) % 6) - 1);
        return (int32_t)(seed_ ^ (uint32_t)command);
    }

private:
    uint32_t seed_ = 0;
};

PacFixtureFile Script(const char* name, const char* source) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ScriptAsm_Assemble(source, &bytes, &error)) {
        std::fprintf(stderr, "fuzz_script: %s: %s\n", name, error.c_str());
        std::abort();
    }
    return {name, bytes, PAC_STORED};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz_MuteDebugOutput();
    const std::vector<uint8_t> pac = Fixture_PacBuild({
        Script("a.bin",
               "locals 2\nlabels 2\n:0\nlref 1\npush 5\nset\npush 1\ngref\ninc\n"
               "push \"a\"\nlref 1\ncmd 70 2\n:1\nend"),
        Script("b.bin", "push 3\ncallfile \"a.bin\"\ncmd 1 1\ncallfile \"b.bin\""),
    });
    g_archive = new PacArchive;
    if (pac.empty() || !g_archive->OpenPacMemory(pac.data(), (uint32_t)pac.size(), "fuzz.pac"))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;  // a memory stream of size 0 has no end
    std::memset(ScriptGlobals, 0, sizeof ScriptGlobals);
    // One machine for every input (making one clears its 256 KiB of
    // host-command arguments). Opening a file of the archive discards what
    // the last input left, and makes the archive the one that calls look
    // in; the input then takes the file's place.
    static FuzzVM vm;
    vm.Seed(size > 1 ? data[0] | data[1] << 8 : 0);
    if (!vm.Open(g_archive, "a.bin"))
        std::abort();
    DataStream stream;
    stream.OpenMemory(const_cast<uint8_t*>(data), (uint32_t)size);
    if (!vm.ReadScript(&stream))
        return 0;
    uint64_t left = kSteps;
    // Run to the stop, then once more from each of the first labels.
    for (int32_t label = -1; label < 3 && left > 0; ++label) {
        if (label >= 0 && !vm.JumpToLabel(label))
            continue;
        for (;;) {
            uint64_t used = 0;
            const int r = vm.RunLimited(left, &used);
            left -= used;
            if (r != 1 || left == 0)
                break;
        }
    }
    return 0;
}
