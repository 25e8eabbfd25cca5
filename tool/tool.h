// The authoring tool: what the rest of the program calls of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/moveset.h"
#include "engine/voice.h"

// Opens the authoring tool (closing its windows first); the debug key F9.
// 1 opened; 0 when no dialog can be shown.
int Tool_Open();
// Destroys every tool window; the program's end, before Tool_SaveLayout.
void Tool_Close();
// The runner's "win SLOT DLG X Y TITLE" lines, one per open window.
std::vector<std::string> Tool_WindowLines();

// The move set shown in the tool's windows, ToolGrpSelection, and the
// tool's reference to the move-set bodies, ToolGrpBodies, are kept in
// engine/moveset.h: the engine's Waza_Init and resource sweep read them.
// The voice group selected in the tool's voice lists, ToolVoiceGroup, is
// kept in engine/voice.h: the engine's Voice_Init reads it.
