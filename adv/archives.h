// The archive objects of the program and their mounting at start-up.
#pragma once

class PacArchive;

// The battle-side archive ("Dat", "Bmp", "Se").
extern PacArchive* BattleArchive;

// Mounts the archives of both sides. 1 ok, 0 when one is missing.
int Adv_MountArchives();
// Deletes the battle-side archive object and clears its pointer.
void Adv_DeleteBattleArchive();
