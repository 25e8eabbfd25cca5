// Stand-ins of the battle sound calls of the step lists until the players
// and the project database are built: nothing is loaded, so nothing plays.
#include "engine/stepsound.h"

int Se_Play(int32_t, int32_t) {
    return 0;
}
int Se_Stop(int32_t, int32_t) {
    return 0;
}
void Voice_PlayFile(const char*) {}
const char* Db_VoiceFileName(int32_t, int32_t) {
    return nullptr;
}
