// The sound context of the adventure.
#include "adv/adv.h"

#include "platform/host/mixer.h"
#include "platform/sound/soundbuffer.h"

// Constructing a SoundContext gives SoundBuffer its output device; destroying one sets that device
// to null.
SoundContext* SoundCtx = nullptr;

SoundContext::SoundContext(void*, void* device, void*) {
    // The cast is unchecked, so device must point to a HostMixer.
    SoundBuffer::SetDevice(static_cast<HostMixer*>(device), 0);
}

SoundContext::~SoundContext() {
    SoundBuffer::SetDevice(nullptr, 0);
}
