// tesstool gen: fixture files from their text forms (tools/fixtures), for
// the tests and the sample data.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "adv/config.h"
#include "tools/fixtures/dbwriter.h"
#include "tools/fixtures/gfxwriters.h"
#include "tools/fixtures/mapwriter.h"
#include "tools/fixtures/wavewriter.h"
#include "tools/tesstool/commands.h"

namespace {

int Usage() {
    std::fputs(
        "usage: tesstool gen bmp|fil|ani|wav|info|map|osy|wa2 TEXT.txt OUT\n"
        "Writes OUT from the text TEXT.txt: a BMP picture, a .fil mask or an ANI\n"
        "animation set (the line formats are listed in tools/fixtures/gfxwriters.h),\n"
        "a PCM WAVE of tones (tools/fixtures/wavewriter.h),\n"
        "an Info table (cmd_info.cpp), a battle map file (tools/fixtures/mapwriter.h),\n"
        "or a project file or move-set file (tools/fixtures/dbwriter.h).\n",
        stderr);
    return 2;
}

using SpecWriter = int (*)(const std::string&, std::vector<uint8_t>*, std::string*);

// Reads the whole text, lets the writer build the bytes in memory, and opens the output last. A
// text that is refused therefore leaves an existing output file untouched.
int Generate(SpecWriter writer, const std::string& specPath, const std::string& outPath) {
    std::ifstream in(specPath, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "tesstool: cannot read %s\n", specPath.c_str());
        return 1;
    }
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function instead of a string.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> bytes;
    std::string error;
    if (!writer(text, &bytes, &error)) {
        std::fprintf(stderr, "tesstool: %s: %s\n", specPath.c_str(), error.c_str());
        return 1;
    }
    // From here on an existing file is emptied, so a failure below can leave it short.
    std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing flushes the buffered bytes, so a full disk may show up only here. Testing the stream
    // afterwards covers the opening, the writing and the closing in one check.
    out.close();
    if (!out) {
        std::fprintf(stderr, "tesstool: cannot write %s\n", outPath.c_str());
        return 1;
    }
    return 0;
}

// A picture whose text lines are drawn in the settings' default face.
int BmpWithDefaultFace(const std::string& text, std::vector<uint8_t>* out, std::string* error) {
    // Fixture_BmpFromText needs the face as a fourth argument, which the SpecWriter signature has
    // no room for; this wrapper supplies it. The block is static but is filled again on each call,
    // so no earlier call affects the result.
    static ConfigBlock defaults;
    Cfg_SetDefaults(&defaults);
    return Fixture_BmpFromText(text, out, error, defaults.fontFace);
}

}  // namespace

int Cmd_Gen(const ToolArgs& args) {
    // The same count holds for all kinds, info included, so args[1] and args[2] can be used below
    // without further checks.
    if (args.size() != 3)
        return Usage();
    const std::string& kind = args[0];
    if (kind == "bmp")
        return Generate(BmpWithDefaultFace, args[1], args[2]);
    if (kind == "fil")
        return Generate(Fixture_FilFromText, args[1], args[2]);
    if (kind == "ani")
        return Generate(Fixture_AniFromText, args[1], args[2]);
    if (kind == "wav")
        return Generate(Fixture_WaveFromText, args[1], args[2]);
    if (kind == "map")
        return Generate(Fixture_MapFromText, args[1], args[2]);
    if (kind == "osy")
        return Generate(Fixture_OsyFromText, args[1], args[2]);
    if (kind == "wa2")
        return Generate(Fixture_Wa2FromText, args[1], args[2]);
    // GenInfo takes the arguments without the kind: info, a.txt, b.dat is passed on as a.txt,
    // b.dat. It has its own reader and writer and does not go through Generate.
    if (kind == "info")
        return GenInfo(ToolArgs(args.begin() + 1, args.end()));
    return Usage();
}
