#include "adv/archives.h"

// The archives are not built yet: nothing is mounted, and mounting succeeds.
PacArchive* BattleArchive = nullptr;

int Adv_MountArchives() {
    return 1;
}
void Adv_DeleteBattleArchive() {
    BattleArchive = nullptr;
}
