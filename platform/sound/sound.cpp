#include "platform/sound/sound.h"

// The mixer and the sound device are not built yet: there is no device, so
// every sound operation succeeds silently.
int Snd_Init(HostWindow*) { return 1; }
void Snd_Release() {}
void* Snd_GetDevice() { return nullptr; }
void* Snd_GetPrimary() { return nullptr; }
