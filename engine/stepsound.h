// The battle sound effects and voices that the step lists play.
//
// Stand-in declarations: the sound-effect player, the voice player and the
// project database's voice records are built separately; until they are,
// stubs_stepsound.cpp answers these calls and plays nothing.
#pragma once

#include <cstdint>

// Plays sound effect id once (loop 0) or looped; ids that are negative or
// past the records are not loaded and play nothing.
int Se_Play(int32_t id, int32_t loop);
// Stops sound effect id: mode 0 unless looped plays are counted, 1 drops
// one looped play, other modes at once.
int Se_Stop(int32_t id, int32_t mode);
// Plays the sound file name (the part after its last backslash) once
// through the adventure's sound objects; an empty name plays nothing.
void Voice_PlayFile(const char* name);
// The file name of voice `voice` of voice group `group` in the project
// database, or null when there is no such voice.
const char* Db_VoiceFileName(int32_t group, int32_t voice);
