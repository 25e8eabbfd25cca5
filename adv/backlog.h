// The backlog: the newest 128 message lines (Save.backlog, oldest first)
// and the window that shows them over the scene.
//
// The lines are the records at the front of Save.backlog up to the first one
// whose text is empty; every record behind them is all zero, so that the
// saved state written whole holds exactly the lines and nothing older comes
// back when it is loaded. A line with an empty text is therefore not kept
// (its speaker and face wait for an append that gives it a text).
#pragma once

#include <cstdint>

#include "adv/advgame.h"

// Adds a line (the oldest goes when all 128 are used); the text is cut at a
// character boundary to 1,023 bytes. A face outside the StandInfo table is
// -1.
void Adv_AddBacklog(uint32_t speaker, int32_t face, const char* text);
// Appends text to the newest line (command 71), cut the same way.
void Adv_AppendBacklog(const char* more);
// Frees every line.
void Adv_ClearBacklog();
// The number of lines held.
int32_t Adv_BacklogCount();
// The line i (0 the oldest), or null.
const BacklogRecord* Adv_BacklogRecord(int32_t i);
// After a saved state was read into Save: its records are outside input.
// Each text ends with a zero at the last character boundary within its
// 1,023 bytes, a face outside 0 to 817 becomes -1, and the lines end at the
// first empty text (the records behind it are cleared). Used in place of
// clearing the backlog and adding the saved records again.
void Adv_RestoreBacklog();
// The nameColour entry of a record's speaker (entry 0 for a speaker outside
// the 20 entries).
uint16_t Adv_BacklogColour(uint32_t speaker);
