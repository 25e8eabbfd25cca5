#include <cstdio>

#include "adv/advgame.h"
#include "adv/gameoverlinks.h"
#include "adv/savestate.h"
#include "adv/screenclasses.h"
#include "platform/host/host_files.h"

// Stand-ins of the scene reset, the load and the slot list until they are
// built: the reset fades the picture and the music out, a slot is usable
// when its file opens, a refusal plays the fail sound, the load resets the
// game state and loads nothing, the slot list does not open.

void Adv_ResetScene(int32_t time) {
    if (AdvGame)
        AdvGame->FadeToBlack(time, 100, 320, 240, 0);
    Bgm_FadeOut(time);
    Save.bgm = -1;
    Save.bgmVolume = 0;
    Adv_NotBuilt("AdventureGame::ResetScene");
}

int Adv_SaveSlotUsable(int32_t slot) {
    char name[32];
    std::snprintf(name, sizeof name, "Save\\Save%03d.dat", slot + 1);
    const int file = Host_OpenFile(name, HOST_OPEN_READ);
    if (file < 0)
        return 0;
    Host_CloseFile(file);
    return 1;
}

void Adv_RefuseLoad(int32_t) {
    Adv_PlaySystemSe(3);
    Adv_NotBuilt("the refusal notice of a load");
}

int Adv_LoadGame(int32_t) {
    if (AdvGame)
        AdvGame->ResetGameState();
    Adv_NotBuilt("AdventureGame::LoadGame");
    return 0;
}

void Adv_OpenSlotList(int32_t) {
    Adv_NotBuilt("AdventureGame::OpenSlotList");
}
