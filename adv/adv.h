// The adventure engine as the shell sees it: the engine's entries
// (Adv_Create, Adv_Destroy, Adv_Update, Adv_HasScreenImage, the music's pause
// and resume), the settings (Config), the adventure's mouse (AdvMouse), the
// current transition and movie scene, and the sound context.
#pragma once

#include "adv/advgame.h"
#include "adv/config.h"
#include "adv/screenobject.h"
#include "adv/sound.h"
