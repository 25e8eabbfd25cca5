// The character id table: the slot of every id, and ids the table lacks.
#include "modes/charids.h"

#include <gtest/gtest.h>

#include "modes/modes.h"

namespace {

TEST(CharacterIds, FindCharacterGivesTheSlotOfEachId) {
    struct Case {
        int32_t id, slot;
    };
    const Case cases[] = {
        {4, 0},   {73, 1},  {6, 2},   {10, 6},  {13, 7},  {14, 8},  {18, 9},  {29, 20},
        {78, 21}, {66, 28}, {69, 29}, {72, 32}, {79, 33}, {90, 35}, {92, 38}, {88, 39},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChrSelMode::FindCharacter(c.id), c.slot) << "id " << c.id;
    // Slots 9 to 20 hold n + 9; every id is in one slot only.
    for (int32_t slot = 9; slot <= 20; ++slot)
        EXPECT_EQ(CharacterIds[slot], slot + 9);
    for (int32_t slot = 0; slot < CHR_SLOT_COUNT; ++slot)
        EXPECT_EQ(ChrSelMode::FindCharacter(CharacterIds[slot]), slot);
}

TEST(CharacterIds, IdsNotInTheTableGiveMinusOne) {
    for (int32_t id : {5, 11, 30, 81, 82, 85, 0, -1, 1000, INT32_MIN})
        EXPECT_EQ(ChrSelMode::FindCharacter(id), -1) << "id " << id;
}

}  // namespace
