// tesstool map: a battle map file read as the program reads it, with the
// chip image and sprite file it names, and what the read made of it.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "battle/map.h"
#include "engine/sprite.h"
#include "engine/surfslot.h"
#include "platform/gfx/ddraw.h"
#include "platform/host/host.h"
#include "platform/io/archives.h"
#include "platform/io/datastream.h"
#include "platform/io/pacarchive.h"
#include "platform/io/path.h"
#include "tools/tesstool/commands.h"
#include "tools/tesstool/source.h"

namespace {

int Usage() {
    std::fputs(
        "usage: tesstool map FILE [--chips N]\n"
        "Reads the battle map FILE as the game does and prints\n"
        "  size W H, grid COLUMNS ROWS, ground G, chips COUNT (the chips its chip\n"
        "  stream filled), then chip I SX SY A1 A2 for the first N chips of the\n"
        "  grid (the chip's square in the chip image and its two attributes).\n"
        "FILE is a loose file, PAC:NAME, or a name in the battle-side archive of\n"
        "the current folder. The battle-side archive is FILE's folder (or PAC),\n"
        "then the folders Dat, Bmp and Se of the current folder and their PAC\n"
        "files, those present, in that order (the first entry of a name wins);\n"
        "the chip image and the sprite file come from it.\n"
        "A map the game refuses: a line on the standard error, exit 1.\n",
        stderr);
    return 2;
}

// The kind has to match as well, so a folder called Dat.pac is not taken for an archive file.
bool Exists(const char* path, int kind) {
    HostFileInfo info;
    return Host_Stat(path, &info) && info.kind == kind;
}

// The battle side of the current folder added to archive: each of Dat, Bmp
// and Se as a folder and as a PAC file, when present.
bool MountDataFolder(PacArchive* archive) {
    // Each name adds its folder and then its PAC file: Dat, Dat.pac, Bmp, Bmp.pac, Se, Se.pac. As
    // the first entry of a name wins, a loose file in Dat hides the one in Dat.pac. Missing ones
    // are skipped, and finding none at all still counts as success, since FILE may bring its own
    // archive.
    for (const char* name : {"Dat", "Bmp", "Se"}) {
        if (Exists(name, HOST_KIND_FOLDER) && !archive->AddFolder(name)) {
            std::fprintf(stderr, "tesstool: cannot list the folder %s\n", name);
            return false;
        }
        const std::string pac = std::string(name) + ".pac";
        if (Exists(pac.c_str(), HOST_KIND_FILE) && !archive->OpenPac(pac.c_str())) {
            std::fprintf(stderr, "tesstool: %s is not a readable PAC file\n", pac.c_str());
            return false;
        }
    }
    return true;
}

// For use once Spr_Init and MAP_Init have run; earlier failures release the device themselves. The
// archive pointer is cleared because it refers to a local of Cmd_Map, and the device goes last,
// after the surfaces.
void Close() {
    MAP_Release();
    Spr_Shutdown();
    SurfSlot_ReleaseAll();
    BattleArchive = nullptr;
    DD_Release();
}

}  // namespace

int Cmd_Map(const ToolArgs& args) {
    // Only one or three arguments are possible, as --chips needs its number.
    if (args.empty() || args.size() == 2 || args.size() > 3)
        return Usage();
    long shown = 0;
    if (args.size() == 3) {
        char* end = nullptr;
        // Base 10 here, so 0x10 stops at the x and is refused.
        shown = std::strtol(args[2].c_str(), &end, 10);
        if (args[1] != "--chips" || args[2].empty() || *end || shown < 0)
            return Usage();
    }
    const std::string& file = args[0];
    if (!Tool_OpenDisplay("565"))
        return 1;
    PacArchive archive;
    std::string name;
    // A file that exists, or a name with a colon as in PAC:NAME, brings its own source to mount.
    // Anything else is taken as a name to look up in the archive of the current folder, which
    // starts empty here.
    if (Exists(Host_Utf8ToSjis(file).c_str(), HOST_KIND_FILE) ||
        file.find(':') != std::string::npos) {
        if (!Tool_MountBattleSource(file, &archive, &name)) {
            DD_Release();
            return 1;
        }
    } else {
        archive.Init();
        name = Host_Utf8ToSjis(file);
        BattleArchive = &archive;
    }
    // Added after FILE's own folder or PAC, so that the chip image and sprite file lying beside
    // the map win over those of the current folder.
    if (!MountDataFolder(&archive)) {
        BattleArchive = nullptr;
        DD_Release();
        return 1;
    }
    Spr_Init();
    MAP_Init();
    // Only the name is passed; the search runs through the archive set in BattleArchive above.
    DataStream* stream = Res_Open(name.c_str(), GENERIC_READ);
    // Failure has two forms, a null pointer and the marker RES_MISSING. Neither is a stream, so
    // both must be caught before the load and the delete.
    if (!stream || stream == RES_MISSING) {
        std::fprintf(stderr, "tesstool: no map file %s\n", file.c_str());
        Close();
        return 1;
    }
    const int loaded = MAP_LoadStream(stream, name.c_str());
    // Deleted before the result is tested, so a refused map does not leave the stream behind.
    delete stream;
    if (!loaded) {
        std::fprintf(stderr, "tesstool: %s is not a map the program reads\n", file.c_str());
        Close();
        return 1;
    }
    // A reference to the global map data, not a copy, so the printing has to be finished before
    // Close releases the map.
    const MapData& d = BattleMapData;
    std::printf("size %d %d\n", int(BattleMap.width), int(BattleMap.height));
    std::printf("grid %d %d\n", int(d.columns), int(d.rows));
    std::printf("ground %d\n", int(BattleMap.groundLine));
    std::printf("chips %d\n", int(d.chipsFilled));
    // Bounded by the grid as well as by N: with 3 chips, --chips 5 prints 3 lines, and the default
    // of 0 prints none. shown is not negative here, so the cast keeps its value.
    for (size_t i = 0; i < d.chips.size() && i < size_t(shown); ++i) {
        const MapChip& c = d.chips[i];
        std::printf("chip %zu %u %u %u %u\n", i, unsigned(c.srcX), unsigned(c.srcY),
                    unsigned(c.attr1), unsigned(c.attr2));
    }
    Close();
    return 0;
}
