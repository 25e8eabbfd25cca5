// The adventure's sounds as screen objects of the layers that are updated
// but never drawn: the music (BgmPlayer, layer 10), sound effects and
// ambient loops (SoundObject, layer 9) and the voice of the current message
// (VoiceObject, layer 11); and the music title caption (BgmTitle).
//
// Every sound started or stopped is traced "sound start KIND NAME" /
// "sound stop KIND NAME", KIND one of bgm, se (played once), loop, voice,
// system; NAME the entry found, or the bare name followed by " missing".
#pragma once

#include <cstdint>

#include "adv/advgame.h"

// The voice of the current message, null when none plays.
class VoiceObject;
extern VoiceObject* CurrentVoice;

// Kills the current voice and starts the voice name (".ogg", then ".wav",
// from the voice archive) at volume percent; true when the new one became
// the current voice.
bool Adv_StartVoice(const char* name, int32_t volume);
// Kills the current voice, if any.
void Adv_StopVoice();
// The current voice plays (false when there is none).
bool Adv_VoicePlaying();
// The current voice's position in milliseconds, -1 when there is none.
int32_t Adv_VoicePositionMs();
