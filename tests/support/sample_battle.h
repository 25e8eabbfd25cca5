// Test helper: the sample's scenario battle set-up, as the story's staged
// battle makes it (the database the program loads at start-up, then the
// script's commands 94, 141 and 159 twice): the project database, the
// battle's start with its effect moves and sound effects, map 0 with its
// layers, the player's actor (set 4) at id 0 and an enemy (set 5) at id 1,
// with their move sets and sprite files. Everything is read from the built
// sample's Dat, Bmp and Se archives, mounted into the battle-side archive.
// The caller starts the engine first (a display, the task pool, the sprite
// tables) and, for the sound effects to be read, gives the sound buffers a
// device.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "battle/map.h"
#include "battle/scenario.h"
#include "battle/scriptstate.h"
#include "battle/world.h"
#include "engine/database.h"
#include "engine/task.h"
#include "platform/io/archives.h"
#include "platform/io/pacarchive.h"

namespace sample_battle {

// The archives the battle side reads, in the program's order of mounting.
inline const char* const kArchives[] = {"Dat.pac", "Bmp.pac", "Se.pac"};

// The folder of the built sample (TESS_BINARY_DIR/sample, with a final
// '/'), or "" when there is none.
inline std::string Folder() {
    const char* bin = std::getenv("TESS_BINARY_DIR");
    const std::string folder = bin ? std::string(bin) + "/sample/" : "";
    return !folder.empty() && std::filesystem::exists(folder + "Dat.pac") ? folder : "";
}

// Opens the sample's battle-side archive files of folder into archive and
// makes it the battle-side archive. false when one does not open.
inline bool Mount(PacArchive* archive, const std::string& folder) {
    archive->Init();
    for (const char* name : kArchives) {
        if (!archive->OpenPac((folder + name).c_str()))
            return false;
    }
    BattleArchive = archive;
    return true;
}

// The set-up. false when the database, the map or an actor fails.
inline bool SetUp() {
    Bat_InitScriptState();
    Bat_InitWorld();
    MAP_Init();
    if (!Db_Load("Dat\\Morvane.osy"))
        return false;
    Bat_Start();
    if (!sMap_Load(0, 1000, 0))
        return false;
    // id, set, side, computer, x, height, facing right, level, scale,
    // edge, finish, special, life.
    return Meka_Place(0, 4, 0, 0, 240, 0, 1, 1, 256, 0, 0, 0, -1) == 1 &&
           Meka_Place(1, 5, 2, 1, 600, 0, 0, 1, 256, 0, 0, 0, 200) == 1;
}

// Releases what SetUp made: the battle, its resources and the database.
inline void Release() {
    Bat_Release();
    Db_FreeAll();
    TASK_FreeAll();
    TASK_Init();
}

}  // namespace sample_battle
