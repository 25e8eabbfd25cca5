// A compiled script from outside data: loaded and run for a bounded number
// of instructions by a host whose commands answer varying integers and now
// and then jump to a label, as the adventure's commands do. Called files are
// looked up in a folder that holds two small scripts, a.bin and b.bin (which
// calls a.bin and itself).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "adv/scriptvm.h"
#include "platform/io/datastream.h"
#include "tests/fuzz/fuzz_quiet.h"
#include "tools/fixtures/scriptasm.h"

namespace {

constexpr uint64_t kSteps = 20000;

std::string g_folder;

class FuzzVM : public ScriptVM {
public:
    explicit FuzzVM(uint32_t seed) : seed_(seed) {}
    int32_t OnCommand(int32_t command) override {
        const std::string text = DescribeCommand(command);
        seed_ = seed_ * 1103515245u + 12345u + (uint32_t)text.size();
        if ((seed_ >> 16) % 16 == 0)
            JumpToLabel((int32_t)((seed_ >> 20) % 6) - 1);
        return (int32_t)(seed_ ^ (uint32_t)command);
    }

private:
    uint32_t seed_;
};

void WriteScript(const std::string& name, const char* source) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ScriptAsm_Assemble(source, &bytes, &error)) {
        std::fprintf(stderr, "fuzz_script: %s: %s\n", name.c_str(), error.c_str());
        std::abort();
    }
    std::ofstream out(g_folder + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
}

void RemoveFolder() {
    std::error_code ec;
    std::filesystem::remove_all(g_folder, ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz_MuteDebugOutput();
    std::string pattern = (std::filesystem::temp_directory_path() / "fuzzscript.XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data()))
        std::abort();
    g_folder = buf.data();
    std::atexit(RemoveFolder);
    WriteScript("a.bin",
                "locals 2\nlabels 2\n:0\nlref 1\npush 5\nset\npush 1\ngref\ninc\n"
                "push \"a\"\nlref 1\ncmd 70 2\n:1\nend");
    WriteScript("b.bin", "push 3\ncallfile \"a.bin\"\ncmd 1 1\ncallfile \"b.bin\"");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;  // a memory stream of size 0 has no end
    std::memset(ScriptGlobals, 0, sizeof ScriptGlobals);
    FuzzVM vm(size > 1 ? data[0] | data[1] << 8 : 0);
    vm.SetFolder(g_folder.c_str());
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
