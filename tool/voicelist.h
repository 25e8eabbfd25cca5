// The voice windows: the voice-group list (TW_VOICEGRP_LIST, dialog 283),
// the settings of the selected group (TW_VOICEGRP_SET, dialog 282), the
// voices of that group (TW_VOICE_LIST, dialog 281) and the settings of the
// selected voice (TW_VOICE_SET, dialog 284). Inserting and deleting groups
// and voices moves every stored index (Db_ShiftRefs kinds 4 and 5; voices
// only within their group). The voice list's trial loads are real voice
// loads held in the tool's reference table (toolrefs.h).
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/voice.h"

// Opens (or reopens) the group list and settings, and the voice windows
// when a group is selected.
void VoiceGrpList_Open();

// After a voice file was chosen: a file name ending in four digits d0 d1 d2
// d3 (then optionally one letter) whose category c = 10 d0 + d1 is 0..15
// gives the voice the header "CATEGORY" + d2 d3 (+ the letter upper-cased)
// and the category's default priority. 1 when the voice changed, 0 when
// the name gives no category.
int Tool_VoiceCategory(VoiceRecord* voice);
