// tesstool pac: the entries of a PAC archive, one entry's bytes, and the
// building of an archive from files (the fixture writer).

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/host.h"
#include "platform/io/datastream.h"
#include "platform/io/pacarchive.h"
#include "tools/fixtures/pacwriter.h"
#include "tools/tesstool/commands.h"

namespace {

// Lists, extracts from and builds PAC archives. Listing and extracting open the archive through
// the program's own reader, while building collects whole files in memory and hands them to the
// fixture writer in one call. Names inside an archive are Shift-JIS and the shell's are UTF-8, so
// names are converted on the way in and out. The helpers OpenArchive and ReadFile print their own
// error and return 0, and their callers just turn that into exit code 1.
int Usage() {
    std::fputs(
        "usage: tesstool pac list FILE.pac\n"
        "       tesstool pac cat FILE.pac NAME\n"
        "       tesstool pac build OUT.pac [--method N] FILE...\n"
        "list prints one line per entry: name, offset, size, packed size, method,\n"
        "separated by tabs. cat writes the unpacked bytes of entry NAME to the\n"
        "standard output. build stores each FILE under its file name with method N\n"
        "(0 stored, 1 LZSS, 2 Huffman, 3 zlib; default 0; --method applies to the\n"
        "files after it, and all files of one archive share one method).\n",
        stderr);
    return 2;
}

// Opens the archive at a path given on the command line (UTF-8).
int OpenArchive(PacArchive* archive, const std::string& path) {
    // OpenPac is given the path in Shift-JIS, unlike the fopen calls further down, which take the
    // UTF-8 path as it came.
    if (!archive->OpenPac(Host_Utf8ToSjis(path).c_str())) {
        std::fprintf(stderr, "tesstool: %s is not a readable PAC file\n", path.c_str());
        return 0;
    }
    return 1;
}

int PacList(const std::string& path) {
    PacArchive archive;
    if (!OpenArchive(&archive, path))
        return 1;
    // The archive itself keeps the place of the walk: NextEntry takes no argument, and a null
    // entry ends it. An archive with no entries prints nothing and still succeeds.
    for (const PacEntry* e = archive.FirstEntry(); e; e = archive.NextEntry()) {
        std::printf("%s\t%u\t%u\t%u\t%u\n", Host_SjisToUtf8(e->name).c_str(), e->offset, e->size,
                    e->packedSize, e->method);
    }
    return 0;
}

int PacCat(const std::string& path, const std::string& name) {
    PacArchive archive;
    if (!OpenArchive(&archive, path))
        return 1;
    DataStream entry;
    if (!entry.OpenEntry(&archive, Host_Utf8ToSjis(name).c_str())) {
        std::fprintf(stderr, "tesstool: %s: no readable entry %s\n", path.c_str(), name.c_str());
        return 1;
    }
    uint8_t chunk[64 * 1024];
    // Read gives the number of bytes it put in the chunk, and 0 ends the loop. An entry of 100,000
    // bytes can therefore take two rounds, 65,536 and then 34,464.
    while (uint32_t n = entry.Read(chunk, sizeof chunk)) {
        if (std::fwrite(chunk, 1, n, stdout) != n) {
            std::fputs("tesstool: cannot write the standard output\n", stderr);
            return 1;
        }
    }
    // stdout is buffered, so a full disk may show up only at this flush; the fwrite results alone
    // would miss it.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// Reads a whole file (a path of the command line); 0 when it cannot.
int ReadFile(const std::string& path, std::vector<uint8_t>* bytes) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        std::fprintf(stderr, "tesstool: cannot open %s\n", path.c_str());
        return 0;
    }
    uint8_t chunk[64 * 1024];
    size_t n;
    // fread returns 0 both at the end of the file and on an error.
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes->insert(bytes->end(), chunk, chunk + n);
    // ferror tells the two apart, and must be asked before fclose makes f invalid.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        std::fprintf(stderr, "tesstool: cannot read %s\n", path.c_str());
        return 0;
    }
    return 1;
}

int PacBuild(const ToolArgs& args) {
    // Cmd_Pac has checked that there are at least two words, so args[1] exists.
    const std::string& out = args[1];
    std::vector<PacFixtureFile> files;
    uint32_t method = PAC_STORED;
    for (size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--method") {
            // The value must be a single character from 0 to 3, so "12", an empty word and a
            // missing one are all refused.
            if (i + 1 >= args.size() || args[i + 1].size() != 1 || args[i + 1][0] < '0' ||
                args[i + 1][0] > '3') {
                std::fputs("tesstool: --method takes 0, 1, 2 or 3\n", stderr);
                return 2;
            }
            method = (uint32_t)(args[++i][0] - '0');
            continue;
        }
        const std::string& path = args[i];
        PacFixtureFile file;
        // With no slash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
        // path. "dir/a.bin" gives "a.bin", and "dir/" gives an empty name that is refused below.
        const std::string base = path.substr(path.find_last_of('/') + 1);
        file.name = Host_Utf8ToSjis(base);
        // Converting the name back and comparing finds characters that Shift-JIS cannot hold;
        // otherwise the entry would be stored under a different name.
        if (base.empty() || Host_SjisToUtf8(file.name) != base) {
            std::fprintf(stderr, "tesstool: %s has no Shift-JIS file name\n", path.c_str());
            return 1;
        }
        file.method = method;
        if (!ReadFile(path, &file.bytes))
            return 1;
        files.push_back(std::move(file));
    }
    std::string error;
    const std::vector<uint8_t> pac = Fixture_PacBuild(files, &error);
    // An empty result is the sign of failure. The message may carry entry names, so it is
    // converted from Shift-JIS before printing.
    if (pac.empty()) {
        std::fprintf(stderr, "tesstool: %s\n", Host_SjisToUtf8(error).c_str());
        return 1;
    }
    FILE* f = std::fopen(out.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "tesstool: cannot create %s\n", out.c_str());
        return 1;
    }
    const bool written = std::fwrite(pac.data(), 1, pac.size(), f) == pac.size();
    // fclose stands first so that the file is closed even after a short write, and because its own
    // flush can fail. Either failure removes the partial archive.
    if (std::fclose(f) != 0 || !written) {
        std::fprintf(stderr, "tesstool: cannot write %s\n", out.c_str());
        std::remove(out.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int Cmd_Pac(const ToolArgs& args) {
    if (args.size() == 2 && args[0] == "list")
        return PacList(args[1]);
    if (args.size() == 3 && args[0] == "cat")
        return PacCat(args[1], args[2]);
    // Only OUT is required here, so a build without files reaches the writer with an empty list.
    if (args.size() >= 2 && args[0] == "build")
        return PacBuild(args);
    return Usage();
}
