#include "adv/adv.h"

// The adventure engine, its settings file and its
// sound objects are not built yet. Start-up succeeds with an engine that
// holds nothing, using the settings' defaults (automatic frame skip).

ConfigBlock Config = {0, 1, 5};
int32_t SkipFlag = 0;
AdvMouseBlock AdvMouse = {};
SoundContext* SoundCtx = nullptr;

static int ScreenImageMade = 0;

int Adv_Create() {
    ScreenImageMade = 1;
    return 1;
}
void Adv_Destroy() {
    ScreenImageMade = 0;
}
void Adv_Update() {}
int Adv_HasScreenImage() {
    return ScreenImageMade;
}

void Bgm_Pause() {}
void Bgm_Resume() {}

SoundContext::SoundContext(void*, void*, void*) {}
SoundContext::~SoundContext() {}
