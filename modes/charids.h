// The character id table: the 40 playable characters of the battle modes.
// A character id is the number by which the scenario and the modes name a
// playable character; its slot (0 to 39) is the number under which the
// modes keep per-character data: the character select shows one cell per
// slot and the battle record keeps one entry per slot. The table is fixed,
// so it holds its ids from the start (ChrSelMode::FindCharacter searches
// it).
#pragma once

#include <cstdint>

inline constexpr int32_t CHR_SLOT_COUNT = 40;

// The id in each slot; slot 39 holds 88, the character of the trials.
extern const int32_t CharacterIds[CHR_SLOT_COUNT];
