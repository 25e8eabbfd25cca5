// tesstool gen: the fixture writers of the data files that the sample data
// set and the tests are built from. Each kind is one function of its own
// file; this only picks it.

#include <cstdio>
#include <cstring>

#include "tools/tesstool/commands.h"

namespace {

struct GenKind {
    const char* name;
    int (*run)(const ToolArgs&);
    const char* summary;
};

const GenKind kKinds[] = {
    {"info", GenInfo, "an Info table file from its text form"},
};

int Usage() {
    std::fputs("usage: tesstool gen KIND SPEC.txt OUT\nkinds:\n", stderr);
    for (const GenKind& k : kKinds)
        std::fprintf(stderr, "  %-6s %s\n", k.name, k.summary);
    return 2;
}

}  // namespace

int Cmd_Gen(const ToolArgs& args) {
    if (args.empty())
        return Usage();
    for (const GenKind& k : kKinds) {
        if (args[0] == k.name)
            return k.run(ToolArgs(args.begin() + 1, args.end()));
    }
    return Usage();
}
