// tesstool ani: an ANI animation set as the program reads it.

#include <cstdio>
#include <string>

#include "adv/ani.h"
#include "adv/imagecache.h"
#include "platform/io/datastream.h"
#include "platform/io/pacarchive.h"
#include "tools/tesstool/commands.h"
#include "tools/tesstool/source.h"

namespace {

// Dumps an ANI set as text so that the program's own reader can be checked against a file. Cmd_Ani
// turns the argument into an archive and an entry name, opens a stream on that entry and lets
// AniFile parse it; everything printed comes from the parsed object, not from the raw bytes. Wrong
// arguments give exit code 2, an unreadable or refused entry gives 1, and nothing reaches standard
// output in either case.
int Usage() {
    std::fputs(
        "usage: tesstool ani show FILE|PAC:NAME\n"
        "Prints the cells of the set, one line each: cell I X Y W H OX OY, then\n"
        "its animations: anim I LENGTH and the cell shown at every tick (-1 for\n"
        "a cell the set does not have). A file the program refuses: exit 1.\n",
        stderr);
    return 2;
}

}  // namespace

int Cmd_Ani(const ToolArgs& args) {
    if (args.size() != 2 || args[0] != "show")
        return Usage();
    // Declared before the stream that is opened on it, so it is destroyed after the stream.
    PacArchive archive;
    std::string name;
    if (!Tool_OpenSource(args[1], &archive, &name))
        return 1;
    DataStream stream;
    if (!stream.OpenEntry(&archive, name.c_str())) {
        std::fprintf(stderr, "tesstool: %s: no readable entry\n", args[1].c_str());
        return 1;
    }
    AniFile ani;
    if (!ani.LoadStream(&stream, name.c_str(), nullptr)) {
        std::fprintf(stderr, "tesstool: %s: not an ANI file the program reads\n", args[1].c_str());
        return 1;
    }
    for (int32_t i = 0; i < ani.cellCount; ++i) {
        PartRect r;
        ani.Cell(i)->GetRect(&r);
        std::printf("cell %d %d %d %d %d %d %d\n", int(i), int(r.x), int(r.y), int(r.w), int(r.h),
                    int(r.originX), int(r.originY));
    }
    // lengths and tickCells run in parallel by animation number; the count of cells on a line
    // follows tickCells, not the printed length.
    for (int32_t a = 0; a < ani.animCount; ++a) {
        std::printf("anim %d %d", int(a), int(ani.lengths[size_t(a)]));
        for (int32_t c : ani.tickCells[size_t(a)])
            std::printf(" %d", int(c));
        std::printf("\n");
    }
    return 0;
}
