// tesstool script: runs a compiled script and prints its host commands.
// tesstool asm: assembles the text form of a compiled script.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "adv/scriptvm.h"
#include "platform/host/host.h"
#include "tools/fixtures/scriptasm.h"
#include "tools/tesstool/commands.h"

namespace {

// A script that runs this long without stopping is taken to loop forever.
constexpr uint64_t kMaxInstructions = 10'000'000;

// Prints every host command as "cmd NUMBER ARG ..." and returns 0.
class PrintingVM : public ScriptVM {
public:
    // Runs a compiled script with no game behind it, and turns script text into the compiled form.
    // PrintingVM answers each host command by printing it and returning 0, so a script whose path
    // depends on a command's result follows the path for 0. Cmd_Script sets the folder, opens the
    // file, jumps to the label if one is given, and then resumes the machine until it stops or the
    // instruction budget runs out. Cmd_Asm is separate: it reads the whole text, assembles it in
    // memory and only then writes the output.
    int32_t OnCommand(int32_t command) override {
        std::printf("cmd %s\n", DescribeCommand(command).c_str());
        return 0;
    }
};

int ScriptUsage() {
    std::fputs(
        "usage: tesstool script FILE.bin [--label N]\n"
        "Runs the script (from label N when given) until it stops and prints each\n"
        "host command as 'cmd NUMBER ARG ...'; every command returns 0. Files that\n"
        "the script calls are looked up beside FILE.bin.\n",
        stderr);
    return 2;
}

int AsmUsage() {
    std::fputs("usage: tesstool asm IN.txt OUT.bin\n", stderr);
    return 2;
}

}  // namespace

int Cmd_Script(const ToolArgs& args) {
    std::string file;
    bool haveLabel = false;
    long label = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        // A --label with nothing after it fails this test and then the next one, since it begins
        // with "--", and so ends in the usage text.
        if (args[i] == "--label" && i + 1 < args.size()) {
            char* end = nullptr;
            label = std::strtol(args[++i].c_str(), &end, 10);
            // An empty word needs its own test, because strtol leaves *end at the terminator as if
            // all had been read. The range test matters where long is 64 bits wide, as the label
            // is later cast to int32_t.
            if (args[i].empty() || *end || label < INT32_MIN || label > INT32_MAX)
                return ScriptUsage();
            haveLabel = true;
        } else if (file.empty() && args[i].rfind("--", 0) != 0) {
            file = args[i];
        } else {
            return ScriptUsage();
        }
    }
    if (file.empty())
        return ScriptUsage();

    // The machine opens files by Shift-JIS name within its folder.
    const size_t slash = file.find_last_of('/');
    // The folder keeps its slash: "data/a.bin" splits into "data/" and "a.bin". A bare file name
    // gives an empty folder, which becomes "." below.
    const std::string folder = slash == std::string::npos ? "" : file.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    PrintingVM vm;
    // Set before Open, which is given only the bare name.
    vm.SetFolder(Host_Utf8ToSjis(folder.empty() ? "." : folder).c_str());
    if (!vm.Open(nullptr, Host_Utf8ToSjis(name).c_str())) {
        std::fprintf(stderr, "tesstool: %s cannot be loaded\n", file.c_str());
        return 1;
    }
    // Labels belong to the loaded script, so the jump can come only after Open.
    if (haveLabel && !vm.JumpToLabel((int32_t)label)) {
        std::fprintf(stderr, "tesstool: %s has no label %ld\n", file.c_str(), label);
        return 1;
    }
    // One budget covers the whole run, however many times the machine pauses and is resumed.
    uint64_t left = kMaxInstructions;
    for (;;) {
        uint64_t used = 0;
        // 0 means the script stopped, a negative result that the budget ran out, and a positive
        // one that the run is to be resumed with what is left.
        const int r = vm.RunLimited(left, &used);
        // Flushed after every stretch, so the commands printed so far come out ahead of an error
        // message on stderr.
        std::fflush(stdout);
        if (r == 0)
            return 0;
        if (r < 0) {
            std::fprintf(stderr, "tesstool: %s did not stop within %llu instructions\n",
                         file.c_str(), (unsigned long long)kMaxInstructions);
            return 1;
        }
        // If the first stretch used 4,000,000 instructions, the next may use 6,000,000.
        left -= used;
    }
}

int Cmd_Asm(const ToolArgs& args) {
    if (args.size() != 2)
        return AsmUsage();
    std::ifstream in(args[0], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "tesstool: cannot read %s\n", args[0].c_str());
        return 1;
    }
    // The extra parentheses round the first argument keep this from being read as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> bytes;
    std::string error;
    // Assembly comes before OUT is opened, so an error in the text leaves an existing OUT
    // untouched.
    if (!ScriptAsm_Assemble(text, &bytes, &error)) {
        std::fprintf(stderr, "tesstool: %s: %s\n", args[0].c_str(), error.c_str());
        return 1;
    }
    std::ofstream out(args[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
    // Closing flushes, and a failure there sets the stream's state. The single test after it
    // therefore covers opening, writing and closing.
    out.close();
    if (!out) {
        std::fprintf(stderr, "tesstool: cannot write %s\n", args[1].c_str());
        return 1;
    }
    return 0;
}
