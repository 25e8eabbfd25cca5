/*
 * Holds a fixed table of items by actor slot and turns them into a change of life or damage.
 * AddKind4 and ApplyDamageCut both go through Sum, so an actor without a valid slot is left as it
 * was.
 */
#include "modes/hellitems.h"

#include <algorithm>
#include <climits>

#include "battle/object.h"

HellItem HellItemSet::items[MEKA_SLOTS][HELL_ITEMS_PER_SLOT];

namespace {

int32_t SlotOf(const Task* actor) {
    const BattleObject* o = Bat_Obj(actor);
    if (!o || !o->slot || o->slotNo < 0 || o->slotNo >= MEKA_SLOTS)
        return -1;
    return o->slotNo;
}

}  // namespace

void HellItemSet::Clear(int32_t slot) {
    if (slot < 0 || slot >= MEKA_SLOTS)
        return;
    std::fill(std::begin(items[slot]), std::end(items[slot]), HellItem{});
}

void HellItemSet::ClearAll() {
    for (int32_t i = 0; i < MEKA_SLOTS; ++i)
        Clear(i);
}

int32_t HellItemSet::Sum(const Task* actor, uint32_t kind) {
    const int32_t slot = SlotOf(actor);
    if (slot < 0)
        return 0;
    // Ten unsigned 32-bit values fit in 64 bits, so one cap at the end is enough.
    int64_t sum = 0;
    for (const HellItem& item : items[slot]) {
        if (item.kind == kind)
            sum += item.value;
    }
    return int32_t(std::min<int64_t>(sum, INT32_MAX));
}

int32_t HellItemSet::AddKind4(const Task* actor, int32_t* life) {
    const int32_t sum = Sum(actor, HELL_ITEM_LIFE);
    if (life)
        *life = int32_t(std::clamp<int64_t>(int64_t(*life) + sum, INT32_MIN, INT32_MAX));
    return sum;
}

void HellItemSet::ApplyDamageCut(const Task* actor, int32_t* damage) {
    if (!damage)
        return;
    // A cut of 30 turns damage 55 into 70 x 55 / 100 = 38.
    const int64_t cut = std::clamp(Sum(actor, HELL_ITEM_DAMAGE_CUT), 0, 100);
    *damage = int32_t((100 - cut) * *damage / 100);
}
