// tesstool osy, tesstool wa2, tesstool db resave: the project database and
// move-set files read and written by the program's own readers and writers.

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/database.h"
#include "engine/moveset.h"
#include "engine/storedio.h"
#include "platform/host/host.h"
#include "platform/host/host_files.h"
#include "platform/io/archives.h"
#include "platform/io/pacarchive.h"
#include "platform/io/path.h"
#include "tools/tesstool/commands.h"
#include "tools/tesstool/source.h"

namespace {

// A program path (Shift-JIS, '\' separators) from a command-line path.
std::string ProgramPath(const std::string& utf8) {
    // The replace runs after the conversion, byte by byte, which cannot split a character: '/' is
    // 0x2F and Shift-JIS trail bytes start at 0x40. For example, out/a.osy becomes out\a.osy.
    std::string sjis = Host_Utf8ToSjis(utf8);
    std::replace(sjis.begin(), sjis.end(), '/', '\\');
    return sjis;
}

// A path that does not exist gives false, the same answer as a path of another kind. stat follows
// symbolic links, so a link to a folder counts as a folder.
bool IsKind(const std::string& path, mode_t kind) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
}

// The battle-side archive as debug mode mounts it: the loose folders Dat,
// Bmp and Se first (where present), then Dat.pac, Bmp.pac and Se.pac (where
// present). 0 when none of them is there or an archive file is damaged.
int MountDebugBattleArchive(PacArchive* archive) {
    // The names below are relative, so the mount depends on the current folder of the process.
    archive->Init();
    const char* const names[] = {"Dat", "Bmp", "Se"};
    int mounted = 0;
    for (const char* name : names) {
        // An absent folder is skipped without a message, but one that is present and cannot be
        // read ends the whole mount.
        if (IsKind(name, S_IFDIR)) {
            if (!archive->AddFolder(name)) {
                std::fprintf(stderr, "tesstool: the folder %s cannot be read\n", name);
                return 0;
            }
            ++mounted;
        }
    }
    // A second loop, so that the folders are all added before the first PAC file. Merging the two
    // loops would put Dat.pac ahead of the loose folder Bmp and change the mount order.
    for (const char* name : names) {
        const std::string pac = std::string(name) + ".pac";
        if (IsKind(pac, S_IFREG)) {
            if (!archive->OpenPac(pac.c_str())) {
                std::fprintf(stderr, "tesstool: %s is not a readable PAC file\n", pac.c_str());
                return 0;
            }
            ++mounted;
        }
    }
    // With nothing mounted, the load that follows would have no source, so this is reported here
    // as a failure of its own.
    if (mounted == 0) {
        std::fputs("tesstool: no Dat, Bmp or Se folder or archive file here\n", stderr);
        return 0;
    }
    // Set only after everything has mounted: the failing returns above leave the global as the
    // caller had it. It now points at the caller's object, so the caller must put the old pointer
    // back before that object goes out of scope.
    BattleArchive = archive;
    return 1;
}

// The usage functions return 2, which becomes the exit code and sets a wrong command line apart
// from a refused file or failed write, which gives 1.
int OsyUsage() {
    std::fputs(
        "usage: tesstool osy IN OUT\n"
        "Reads the project file IN (a file, or PAC:NAME) as the program reads\n"
        "\"Dat\\Morvane.osy\" and writes the database back to OUT (without the move-set\n"
        "files). Prints \"grp N obj N se N vgroup N map N\". A refused file: exit 1.\n",
        stderr);
    return 2;
}

int Wa2Usage() {
    std::fputs(
        "usage: tesstool wa2 IN OUT\n"
        "Reads the move-set file IN (a file, or PAC:NAME) as the set of a database\n"
        "with that one set and writes it back to OUT. Prints \"kind K moves N params\n"
        "P\". A refused file, or a set that writes nothing (kind 2 without\n"
        "parameters): exit 1.\n",
        stderr);
    return 2;
}

int DbUsage() {
    std::fputs(
        "usage: tesstool db resave\n"
        "In a data folder (the current one), mounted as in debug mode (the loose\n"
        "folders Dat, Bmp and Se before Dat.pac, Bmp.pac and Se.pac): loads\n"
        "\"Dat\\Morvane.osy\" and every move set as the authoring tool does, then writes\n"
        "\"Dat\\Morvane.osy\" with every move-set file and \"Script\\OSY.h\" (folders made\n"
        "as needed). Prints \"resaved grp N\". No project file, or a write that fails:\n"
        "exit 1.\n",
        stderr);
    return 2;
}

}  // namespace

int Cmd_Osy(const ToolArgs& args) {
    if (args.size() != 2)
        return OsyUsage();
    PacArchive archive;
    std::string name;
    // This fills both the archive and the name under which the file is found in it. A failure
    // returns before any global has been changed, so there is nothing to undo.
    if (!Tool_OpenSource(args[0], &archive, &name))
        return 1;
    // Db_Load below is given a name and no archive; the archive is handed over through this
    // global. The old pointer is kept because the new one refers to a local object.
    PacArchive* const saved = BattleArchive;
    BattleArchive = &archive;
    Path_SetBaseDir();
    int code = 0;
    if (!Db_Load(name.c_str())) {
        std::fprintf(stderr, "tesstool: %s refused\n", args[0].c_str());
        code = 1;
    } else {
        // The sound and voice tables may be absent from a loaded database, in which case their
        // pointers are null and the count is printed as 0.
        std::printf("grp %d obj %d se %d vgroup %d map %d\n", DbRoot.grpCount, DbRoot.objCount,
                    DbRoot.se ? DbRoot.se->count : 0, DbRoot.voice ? DbRoot.voice->count : 0,
                    DbRoot.mapCount);
        if (!Db_Save(ProgramPath(args[1]).c_str(), &DbRoot, 0)) {
            std::fprintf(stderr, "tesstool: %s cannot be written\n", args[1].c_str());
            code = 1;
        }
    }
    // Reached after a refused load and a failed save as well, so a partly read database is
    // released too. It runs while the local archive is still the mounted one.
    Db_FreeAll();
    BattleArchive = saved;
    return code;
}

int Cmd_Wa2(const ToolArgs& args) {
    if (args.size() != 2)
        return Wa2Usage();
    PacArchive archive;
    std::string name;
    if (!Tool_OpenSource(args[0], &archive, &name))
        return 1;
    PacArchive* const saved = BattleArchive;
    BattleArchive = &archive;
    Path_SetBaseDir();
    // A database of one set whose file is IN.
    Db_FreeAll();
    // The group count lives in DbRoot, but the bodies and runtimes are counted in these two
    // locals, both starting at 0 to match the database just emptied.
    int32_t bodies = 0, runtimes = 0;
    // Failure is the starting value; the one place that clears it is a successful Grp_SaveMoves,
    // so the other branches need only print their message.
    int code = 1;
    // The three parallel arrays each need an entry 0 before Grp_Load(0) can run, and the chain
    // stops at the first one that cannot be added. The name must be strictly shorter than the path
    // array, which leaves a byte for the closing zero.
    if (Grp_Add(&DbRoot.grps, &DbRoot.grpCount, 0) && GrpBody_Add(&DbRoot.bodies, &bodies, 0) &&
        GrpRuntime_Add(&DbRuntime.grps, &runtimes, 0) && name.size() < sizeof DbRoot.grps[0].path) {
        GrpRecord& r = DbRoot.grps[0];
        // Clearing the whole array first provides the terminator, since the copy below brings over
        // the characters of the name without one.
        std::fill(std::begin(r.path), std::end(r.path), '\0');
        std::copy(name.begin(), name.end(), r.path);
        DbRoot.bodies[0].loaded = 0;  // read from the file, not made here
        if (!Grp_Load(0)) {
            std::fprintf(stderr, "tesstool: %s refused\n", args[0].c_str());
        } else {
            const GrpBody& body = DbRoot.bodies[0];
            // The last number is a flag for whether the set has parameters, not a count of them.
            std::printf("kind %u moves %d params %d\n", unsigned(body.kind), body.moveCount,
                        body.params ? 1 : 0);
            // A zero result covers both a file that cannot be written and a set with nothing to
            // write, hence the wording of the message below.
            if (Grp_SaveMoves(ProgramPath(args[1]).c_str(), &body))
                code = 0;
            else
                std::fprintf(stderr, "tesstool: nothing written to %s\n", args[1].c_str());
        }
    } else {
        std::fprintf(stderr, "tesstool: no room for the set of %s\n", args[0].c_str());
    }
    // Also clears up when only some of the three entries could be added.
    Db_FreeAll();
    BattleArchive = saved;
    return code;
}

int Cmd_Db(const ToolArgs& args) {
    if (args.size() != 1 || args[0] != "resave")
        return DbUsage();
    PacArchive archive;
    // Saved before the mount, because MountDebugBattleArchive itself overwrites BattleArchive when
    // it succeeds.
    PacArchive* const saved = BattleArchive;
    if (!MountDebugBattleArchive(&archive))
        return 1;
    Path_SetBaseDir();
    const char* const project = "Dat\\Morvane.osy";
    const char* const header = "Script\\OSY.h";
    int code = 0;
    if (!Db_Load(project)) {
        std::fprintf(stderr, "tesstool: no readable %s here\n", "Dat/Morvane.osy");
        code = 1;
    } else {
        // The authoring tool keeps every set loaded once it is open.
        ToolGrpBodies = DbRoot.bodies;
        // Every index is loaded before the save, since Db_SaveAll writes the move-set files along
        // with the project file.
        for (int32_t i = 0; i < DbRoot.grpCount; ++i)
            Grp_Load(i);
        if (!Db_SaveAll(project, header)) {
            std::fputs("tesstool: the database cannot be written\n", stderr);
            code = 1;
        } else {
            std::printf("resaved grp %d\n", DbRoot.grpCount);
        }
        // The pointer refers to the bodies of DbRoot, so it is dropped before Db_FreeAll releases
        // the database; otherwise it would be left pointing at freed entries.
        ToolGrpBodies = nullptr;
    }
    Db_FreeAll();
    BattleArchive = saved;
    return code;
}
