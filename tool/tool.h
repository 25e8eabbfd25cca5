// The authoring tool: what the rest of the program calls of it.
#pragma once

#include <cstdint>

// Opens the authoring tool (closing its windows first); the debug key F9.
void Tool_Open();

// The move set shown in the tool's windows (read by Waza_Init).
extern int32_t ToolGrpSelection;
// The voice group selected in the tool's voice lists (read by Voice_Init).
extern int32_t ToolVoiceGroup;
