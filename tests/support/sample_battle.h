// Test helper: the sample's scenario battle on its duel map, as the battle
// frame's benchmark and the broad phase's test play it. The project
// database and map 0 are loaded (from the battle archive), two actors are
// made, and the bullets of set 0 are given a collision element.
#pragma once

#include "battle/battle.h"
#include "battle/camera.h"
#include "battle/map.h"
#include "battle/meka.h"
#include "battle/world.h"
#include "engine/database.h"
#include "engine/moveelem.h"
#include "platform/io/gamestate.h"

namespace sample_battle {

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
