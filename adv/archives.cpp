// The archive objects and the mount list.
#include "adv/archives.h"

#include <cstdio>
#include <new>

#include "platform/host/host.h"
#include "platform/io/debug.h"
#include "platform/io/gamestate.h"
#include "platform/io/pacarchive.h"

namespace {

struct MountEntry {
    PacArchive** archive;
    char name[16];
    bool optional;  // missing: the archive stays without it
};

// Walked in order up to the entry without an archive.
const MountEntry kMountList[] = {
    {&BattleArchive, "Dat", false}, {&BattleArchive, "Bmp", false}, {&BattleArchive, "Se", false},
    {&AdvArchive, "System", false}, {&AdvArchive, "Script", false}, {&AdvArchive, "Bgm", false},
    {&AdvArchive, "Se", false},     {&AdvArchive, "Table", false},  {&StandArchive, "Stand", true},
    {&FaceArchive, "Face", true},   {&VoiceArchive, "Voice", true}, {&ThumbArchive, "Thumb", true},
    {nullptr, "", false},
};

bool IsKind(const char* path, int kind) {
    HostFileInfo info;
    return Host_Stat(path, &info) && info.kind == kind;
}

enum MountResult { MOUNT_DONE, MOUNT_MISSING, MOUNT_DAMAGED };

// "NAME.pac" of the current folder, else the folder NAME.
MountResult Mount(PacArchive* archive, const char* name) {
    char path[32];
    snprintf(path, sizeof path, "%s.pac", name);
    if (IsKind(path, HOST_KIND_FILE))
        return archive->OpenPac(path) ? MOUNT_DONE : MOUNT_DAMAGED;
    if (IsKind(name, HOST_KIND_FOLDER))
        return archive->AddFolder(name) ? MOUNT_DONE : MOUNT_DAMAGED;
    return MOUNT_MISSING;
}

void DeleteArchive(PacArchive** archive) {
    delete *archive;
    *archive = nullptr;
}

}  // namespace

int Adv_MountArchives() {
    Adv_DeleteBattleArchive();
    Adv_DeleteArchives();
    PacArchive** const created[] = {&BattleArchive, &AdvArchive,   &StandArchive, &FaceArchive,
                                    &VoiceArchive,  &SpareArchive, &ThumbArchive};
    for (PacArchive** archive : created) {
        *archive = new (std::nothrow) PacArchive();
        if (!*archive) {
            Sys_DebugPrint("Adv_MountArchives: no memory for the archives");
            return 0;
        }
    }
    // In debug mode the loose folders of the battle side come first, so that
    // the files the authoring tool saves there are the ones read back (the
    // first entry under a name wins); their archive files follow as usual.
    bool looseBattle[3] = {false, false, false};
    if (DebugMode) {
        for (int i = 0; i < 3; ++i) {
            const char* name = kMountList[i].name;
            if (IsKind(name, HOST_KIND_FOLDER))
                looseBattle[i] = BattleArchive->AddFolder(name) != 0;
        }
    }
    for (const MountEntry* e = kMountList; e->archive; ++e) {
        const int index = int(e - kMountList);
        MountResult result;
        if (index < 3 && looseBattle[index]) {
            char path[32];
            snprintf(path, sizeof path, "%s.pac", e->name);
            result = IsKind(path, HOST_KIND_FILE) && !BattleArchive->OpenPac(path) ? MOUNT_DAMAGED
                                                                                   : MOUNT_DONE;
        } else {
            result = Mount(*e->archive, e->name);
        }
        if (result == MOUNT_DONE)
            continue;
        if (e->optional) {
            if (result == MOUNT_DAMAGED)
                Sys_DebugPrint("Adv_MountArchives: %s cannot be read; left empty", e->name);
            continue;
        }
        Sys_DebugPrint("Adv_MountArchives: %s.pac %s", e->name,
                       result == MOUNT_MISSING ? "is missing" : "cannot be read");
        return 0;
    }
    return 1;
}

void Adv_DeleteBattleArchive() {
    DeleteArchive(&BattleArchive);
}

void Adv_DeleteArchives() {
    DeleteArchive(&AdvArchive);
    DeleteArchive(&StandArchive);
    DeleteArchive(&FaceArchive);
    DeleteArchive(&VoiceArchive);
    DeleteArchive(&SpareArchive);
    DeleteArchive(&ThumbArchive);
}
