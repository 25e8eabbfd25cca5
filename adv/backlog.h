// The backlog: the newest 128 message lines (Save.backlog, oldest first)
// and the window that shows them over the scene.
#pragma once

#include <cstdint>

#include "adv/advgame.h"

// Adds a line (the oldest goes when all 128 are used); the text is cut at a
// character boundary to 1,023 bytes.
void Adv_AddBacklog(uint32_t speaker, int32_t face, const char* text);
// Appends text to the newest line (command 71), cut the same way.
void Adv_AppendBacklog(const char* more);
// Frees every line.
void Adv_ClearBacklog();
// The number of lines held.
int32_t Adv_BacklogCount();
