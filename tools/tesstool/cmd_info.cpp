// tesstool gen info: an Info table file from its text form (the fixture
// writer of tools/fixtures/infowriter.h).

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/fixtures/infowriter.h"
#include "tools/tesstool/commands.h"

namespace {

int Usage() {
    std::fputs(
        "usage: tesstool gen info TEXT.txt OUT\n"
        "TEXT.txt: a first line 'table bgm|script|cg|visual|scene|stand|map|chapter',\n"
        "then one 'record V V ...' line per record with its fields in order: texts\n"
        "in double quotes (UTF-8, written as Shift-JIS), integers decimal or 0x\n"
        "hexadecimal; missing trailing fields are 0. '#' starts a comment.\n",
        stderr);
    return 2;
}

}  // namespace

int GenInfo(const ToolArgs& args) {
    // The word info has already been removed by Cmd_Gen, so just the text file and the output
    // remain.
    if (args.size() != 2)
        return Usage();
    std::ifstream in(args[0], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "tesstool: cannot read %s\n", args[0].c_str());
        return 1;
    }
    // The doubled parentheses keep this from being read as a function declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> bytes;
    std::string error;
    // The table is built completely in memory before the output is opened, so a faulty record
    // leaves an existing file as it was; the writer supplies the text of the error.
    if (!Fixture_InfoBuild(text, &bytes, &error)) {
        std::fprintf(stderr, "tesstool: %s: %s\n", args[0].c_str(), error.c_str());
        return 1;
    }
    std::ofstream out(args[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
    // Closed before the test, because buffered bytes may fail to reach the disk only at this
    // point.
    out.close();
    if (!out) {
        std::fprintf(stderr, "tesstool: cannot write %s\n", args[1].c_str());
        return 1;
    }
    return 0;
}
