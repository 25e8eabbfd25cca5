// tesstool save info|check: a save file read and tested as the game reads
// it at start-up and before a load, in the game's folder: the saved script
// is looked up in the archives mounted from the current folder.

#include <cstdio>
#include <memory>
#include <string>

#include "adv/advgame.h"
#include "adv/archives.h"
#include "adv/saveload.h"
#include "battle/snapshot.h"
#include "platform/host/host.h"
#include "platform/io/datastream.h"
#include "tools/tesstool/commands.h"

namespace {

// Loads a save file through the game's own reader and prints either a verdict or its contents. The
// archives have to be mounted first, because the saved script is looked up in them, and
// MountedArchives keeps them mounted until Cmd_Save returns. Save_ReadFile then fills a header, a
// script state and a raw battle snapshot; the first two are read by member, the snapshot by byte
// offset through WordAt. Both subcommands share this one read, so they refuse the same files for
// the same reasons.
int Usage() {
    std::fputs(
        "usage: tesstool save info FILE\n"
        "       tesstool save check FILE\n"
        "info prints key=value lines: version, size, chapter, caption (UTF-8),\n"
        "colour, time, script, label, count, wait, background, bgm, display, map,\n"
        "and 'actor N set S side D x X y Y' for each actor of the battle snapshot.\n"
        "check prints 'ok', or the reason the game refuses the file and exits 1\n"
        "(info does the same for a refused file). Run in the game's folder: the\n"
        "saved script must open from its archives at the saved label.\n",
        stderr);
    return 2;
}

int32_t WordAt(const uint8_t* block, uint32_t offset) {
    DataStream s;
    // The block must be BAT_SNAPSHOT_SIZE bytes long, since that is the length the stream is told.
    // The const_cast only suits the parameter type; nothing is written through the stream here.
    s.OpenMemory(const_cast<uint8_t*>(block), BAT_SNAPSHOT_SIZE);
    s.Seek(int32_t(offset), 0);
    return s.ReadI32();
}

// The archives of the current folder as the game mounts them (the saved
// script is looked up there), for the time of the command.
struct MountedArchives {
    // Mounting happens as the object is made, and the result is kept for the caller to test.
    const int ok = Adv_MountArchives();
    // Has to be spelled out: declaring the copy constructor, even as deleted, takes away the
    // implicit default one.
    MountedArchives() = default;
    MountedArchives(const MountedArchives&) = delete;
    MountedArchives& operator=(const MountedArchives&) = delete;
    // Runs on every return from the command, including when mounting failed, so both deletions are
    // called in that case too.
    ~MountedArchives() {
        Adv_DeleteBattleArchive();
        Adv_DeleteArchives();
    }
};

}  // namespace

int Cmd_Save(const ToolArgs& args) {
    if (args.size() != 2 || (args[0] != "info" && args[0] != "check"))
        return Usage();
    const std::string path = Host_Utf8ToSjis(args[1]);
    const MountedArchives archives;
    if (!archives.ok) {
        // Refusals are the answer the command was asked for, so they go to standard output with
        // exit code 1.
        std::puts("refused: the game's archives do not mount in this folder");
        return 1;
    }
    auto header = std::make_unique<SaveSlotHeader>();
    auto state = std::make_unique<SaveState>();
    // The trailing () zeroes the block.
    std::unique_ptr<uint8_t[]> snapshot(new uint8_t[BAT_SNAPSHOT_SIZE]());
    const char* why = "";
    // The pointers in SaveFileParts are borrowed; the three unique_ptrs keep ownership and free
    // the parts on every return. When the read fails, why holds the reason to print.
    if (!Save_ReadFile(path.c_str(), SaveFileParts{header.get(), state.get(), snapshot.get()},
                       &why)) {
        std::printf("refused: %s\n", why);
        return 1;
    }
    if (args[0] == "check") {
        std::puts("ok");
        return 0;
    }
    char time[32];
    Adv_FormatSaveTime(time, int32_t(header->year), int32_t(header->month), int32_t(header->day),
                       int32_t(header->hour), int32_t(header->minute), int32_t(header->second));
    // Version and size are printed from the program's constants, not from the header.
    std::printf("version=%u\nsize=%u\n", SAVE_FILE_VERSION, SAVE_UNPACKED_SIZE);
    std::printf("chapter=%d\n", header->chapter);
    std::printf("caption=%s\n", Host_SjisToUtf8(header->caption).c_str());
    std::printf("colour=%d\n", header->captionColour);
    std::printf("time=%s\n", time);
    std::printf("script=%s\n", Host_SjisToUtf8(state->scriptName).c_str());
    std::printf("label=%d\ncount=%d\n", state->scriptLabel, state->commandCount);
    std::printf("wait=0x%X\n", state->waitState);
    std::printf("background=%d\nbgm=%d\n", state->background, state->bgm);
    // This is a single byte of the snapshot, so it is read directly and not through WordAt.
    std::printf("display=%u\n", snapshot[216]);
    std::printf("map=%d\n", WordAt(snapshot.get(), SNAP_MAP_OFFSET));
    for (uint32_t i = 0; i < 32; ++i) {
        // Actor records lie one after another: actor 2 starts two record sizes past
        // SNAP_ACTORS_OFFSET.
        const uint32_t base = SNAP_ACTORS_OFFSET + i * SNAP_ACTOR_SIZE;
        // Only records whose first byte is 1 are printed. The number shown is the record's place,
        // so the list can have gaps, such as actor 0 followed by actor 5.
        if (snapshot[base] != 1)
            continue;
        // The words are taken in the order of the printed line, not the order they are stored in:
        // 24, 12, 4, then 8 bytes into the record.
        std::printf("actor %u set %d side %d x %d y %d\n", i, WordAt(snapshot.get(), base + 24),
                    WordAt(snapshot.get(), base + 12), WordAt(snapshot.get(), base + 4),
                    WordAt(snapshot.get(), base + 8));
    }
    return 0;
}
