// The Hell items: ten per actor slot, each {kind, value, reserved}, through
// which an actor's life and the damage it takes are changed. Kind 4 adds its
// value to the maximum life the battle engine works out for the actor; kind
// 8 cuts the damage it takes by its value in percent. A slot's items are
// cleared whenever an actor is placed in it (the engine's placing hook), so
// that only the stage that gives an item sees it.
#pragma once

#include <cstdint>

#include "battle/meka.h"

struct Task;

inline constexpr int32_t HELL_ITEMS_PER_SLOT = 10;
inline constexpr uint32_t HELL_ITEM_LIFE = 4;
inline constexpr uint32_t HELL_ITEM_DAMAGE_CUT = 8;

struct HellItem {
    uint32_t kind;
    uint32_t value;
    uint32_t reserved;
};

class HellItemSet {
public:
    // The items of every actor slot.
    static HellItem items[MEKA_SLOTS][HELL_ITEMS_PER_SLOT];

    // The items of slot (0..31) cleared; nothing for another slot.
    static void Clear(int32_t slot);
    // Every slot's items cleared.
    static void ClearAll();
    // The values of the actor's items of that kind added up (kept within
    // the i32 range); 0 when the actor has no actor slot.
    static int32_t Sum(const Task* actor, uint32_t kind);
    // Adds the kind-4 sum to *life (saturating) and returns the sum.
    static int32_t AddKind4(const Task* actor, int32_t* life);
    // *damage := (100 - cut) x *damage / 100 toward zero, the kind-8 sum
    // kept within 0..100 as cut (a larger sum would turn damage into
    // healing).
    static void ApplyDamageCut(const Task* actor, int32_t* damage);
};
