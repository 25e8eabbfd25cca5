// The adventure engine as the shell sees it: the engine's entries
// (Adv_Create, Adv_Destroy, Adv_Update, Adv_HasScreenImage, the music's pause
// and resume), the settings (Config), the adventure's mouse (AdvMouse), the
// current transition and movie scene, and the sound context.
#pragma once

#include "adv/advgame.h"
#include "adv/config.h"
#include "adv/screenobject.h"

// The adventure's sound context, made and freed by the shell: it hands the
// sound device to the sound buffers.
class SoundContext {
public:
    SoundContext(void* window, void* device, void* primary);
    virtual ~SoundContext();
    SoundContext(const SoundContext&) = delete;
    SoundContext& operator=(const SoundContext&) = delete;
};
extern SoundContext* SoundCtx;
