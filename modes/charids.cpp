/*
 * Holds the fixed table that gives the character id of each slot, and turns an id back into its
 * slot by searching that table.
 */
#include "modes/charids.h"

#include "modes/modes.h"

const int32_t CharacterIds[CHR_SLOT_COUNT] = {
    4,  73,                                          // slots 0, 1
    6,  7,  8,  9,  10,                              // 2 to 6
    13, 14,                                          // 7, 8
    18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29,  // 9 to 20: slot n holds n + 9
    78, 32, 41, 47, 55, 62, 64, 66,                  // 21 to 28
    69, 70, 71, 72,                                  // 29 to 32
    79, 80, 90, 91, 89, 92, 88,                      // 33 to 39
};

// The ids are not in ascending order (slot 21 holds 78, slot 22 holds 32), so the slots are tried
// one by one; -1 means the id has no slot.
int32_t ChrSelMode::FindCharacter(int32_t id) {
    for (int32_t slot = 0; slot < CHR_SLOT_COUNT; ++slot) {
        if (CharacterIds[slot] == id)
            return slot;
    }
    return -1;
}
