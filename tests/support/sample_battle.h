// Test helpers: the sample's scenario battle.
//
// SetUp: the battle's set-up as the story's staged battle makes it (the
// database the program loads at start-up, then the script's commands 94, 141
// and 159 twice): the project database, the battle's start with its effect
// moves and sound effects, map 0 with its layers, the player's actor (set 4)
// at id 0 and an enemy (set 5) at id 1, with their move sets and sprite
// files. Everything is read from the built sample's Dat, Bmp and Se
// archives, mounted into the battle-side archive (Mount). The caller starts
// the engine first (a display, the task pool, the sprite tables) and, for
// the sound effects to be read, gives the sound buffers a device.
//
// Load and StartRound: the battle on its duel map as the battle frame's
// benchmark and the broad phase's test play it. The project database and
// map 0 are loaded (from the battle archive), two actors are made, and the
// bullets of set 0 are given a collision element.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "battle/battle.h"
#include "battle/camera.h"
#include "battle/map.h"
#include "battle/meka.h"
#include "battle/scenario.h"
#include "battle/scriptstate.h"
#include "battle/world.h"
#include "engine/database.h"
#include "engine/moveelem.h"
#include "engine/task.h"
#include "platform/io/archives.h"
#include "platform/io/gamestate.h"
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

// ---------------------------------------------------------------------------
inline constexpr int32_t kPlayerSet = 4, kEnemySet = 5, kBulletSet = 0;

// The database, the map and the two actors' resources; the view on the
// map's middle. false when the sample does not load.
inline bool Load() {
    if (!Db_Load("Dat\\Morvane.osy") || !MAP_Load(0))
        return false;
    MAP_OpenView(0, 0, 640, 480, 1000, 1000);
    MAP_SetScrollArea(0);
    MAP_JumpTo(320, 240);
    App_SetGameMode(GM_BATTLE);
    Meka_LoadRes(kPlayerSet);
    Meka_LoadRes(kEnemySet);
    // The bullet's move gets a collision element: the other side's actors
    // and bullets reported, the map's sides and the ground stopping it
    // (nothing stops it upwards).
    if (kBulletSet >= DbRoot.grpCount || DbRoot.bodies[kBulletSet].moveCount < 1)
        return false;
    WazaRecord& bullet = DbRoot.bodies[kBulletSet].moves[0];
    if (bullet.contactCount == 0 && Collision_Add(&bullet.contacts, &bullet.contactCount, 0) != 1)
        return false;
    CollisionTypes& c = bullet.contacts[0];
    c.types[0].handling = 1;
    c.types[1].handling = 1;
    c.types[8].handling = 2;
    c.types[14].handling = 2;
    for (int32_t b = 0; b < bullet.blockCount; b++)
        bullet.blocks[b].contact = 0;
    return true;
}

// The round from its start: the player (slot 0, driven by the computer
// when playerCpu) at playerX and the computer's enemy (slot 1) at enemyX,
// facing each other on the ground. false when they cannot be made.
inline bool StartRound(int32_t playerCpu, int32_t playerX, int32_t enemyX) {
    Task* player = MEKA_Set(0, 0, kPlayerSet, 0, playerCpu, playerX, 400, 0, 256, -998, -1, 0, 0);
    Task* enemy = MEKA_Set(2, 1, kEnemySet, 0, 1, enemyX, 400, 180, 256, -998, -1, 0, 0);
    if (!player || !enemy)
        return false;
    BattleWorld.playerSlot = 0;
    BattleWorld.playerSet = kPlayerSet;
    MAP_SetFocusMeka(player);
    Bat_ResetSpeed();
    Bat_ResetBrightness();
    Bat_ResetZoom();
    Bat_SetupRound();
    return true;
}

}  // namespace sample_battle
