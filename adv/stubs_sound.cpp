// Stand-ins of the voice entries until the sound objects are built.
#include "adv/screenclasses.h"
#include "adv/sound.h"

VoiceObject* CurrentVoice = nullptr;

bool Adv_StartVoice(const char*, int32_t) {
    Adv_NotBuilt("VoiceObject");
    return false;
}
void Adv_StopVoice() {}
bool Adv_VoicePlaying() {
    return false;
}
int32_t Adv_VoicePositionMs() {
    return -1;
}
