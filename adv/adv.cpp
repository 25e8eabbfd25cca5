#include "adv/adv.h"

#include "adv/archives.h"
#include "adv/scriptvm.h"
#include "battle/frames.h"
#include "platform/host/mixer.h"
#include "platform/io/debug.h"
#include "platform/sound/soundbuffer.h"

// The adventure engine and its sound objects are not built yet. The engine
// created here loads the first script, "System.bin", from the adventure
// archive and runs it; its host commands reach the trace until the command
// executor exists. The settings (adv/config.cpp) are not read yet and keep
// their start-up values (automatic frame skip).

AdvMouseBlock AdvMouse = {};
SoundContext* SoundCtx = nullptr;

static int ScreenImageMade = 0;
static AdvScriptVM* Script = nullptr;

// Instructions one frame may run: a script without waits runs on until it
// ends, and a script that loops without a host command must not hang the
// frame loop.
static const uint64_t kStepsPerFrame = 1000000;

int Adv_Create() {
    Script = new AdvScriptVM();
    if (!Script->Open(AdvArchive, "System.bin")) {
        Sys_DebugPrint("Adv_Create: System.bin cannot be loaded");
        delete Script;
        Script = nullptr;
        return 0;
    }
    ScreenImageMade = 1;
    App_AdventureUpdate = Adv_Update;
    return 1;
}

void Adv_Destroy() {
    if (App_AdventureUpdate == Adv_Update)
        App_AdventureUpdate = nullptr;
    delete Script;
    Script = nullptr;
    Adv_DeleteArchives();
    ScreenImageMade = 0;
}

void Adv_Update() {
    if (!Script)
        return;
    uint64_t budget = kStepsPerFrame;
    while (budget > 0) {
        uint64_t used = 0;
        if (Script->RunLimited(budget, &used) != 1)
            break;
        budget = used < budget ? budget - used : 0;
    }
}

int Adv_HasScreenImage() {
    return ScreenImageMade;
}

void Bgm_Pause() {}
void Bgm_Resume() {}

// The sound context hands the sound device to the sound buffers; the rest
// of it (BGM player, sound and voice objects) arrives with the adventure
// engine.
SoundContext::SoundContext(void*, void* device, void*) {
    SoundBuffer::SetDevice(static_cast<HostMixer*>(device), 0);
}
SoundContext::~SoundContext() {
    SoundBuffer::SetDevice(nullptr, 0);
}
