// The sound device: opened at start-up, released at exit.
#pragma once

#include "platform/host/host.h"

// Opens the sound device and its primary buffer for the window. 1 ok, 0
// failed; without a device every sound operation succeeds silently.
int Snd_Init(HostWindow* window);
void Snd_Release();
void* Snd_GetDevice();
void* Snd_GetPrimary();
