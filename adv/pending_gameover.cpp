#include "adv/advgame.h"
#include "adv/gameoverlinks.h"
#include "adv/savestate.h"
#include "adv/screenclasses.h"

// Stand-ins of the scene reset and the slot list until they are built: the
// reset fades the picture and the music out, the slot list does not open.

void Adv_ResetScene(int32_t time) {
    if (AdvGame)
        AdvGame->FadeToBlack(time, 100, 320, 240, 0);
    Bgm_FadeOut(time);
    Save.bgm = -1;
    Save.bgmVolume = 0;
    Adv_NotBuilt("AdventureGame::ResetScene");
}

void Adv_OpenSlotList(int32_t) {
    Adv_NotBuilt("AdventureGame::OpenSlotList");
}
