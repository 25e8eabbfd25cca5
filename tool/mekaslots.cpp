// The names of a meka's command slots.
#include "tool/mekaslots.h"

#include <string>

#include "engine/mekaparams.h"

namespace {

// Builds the display names of the command slots from three tables and hands them out by slot
// number. The order of the table entries is the slot numbering, so moving one renames slots.
const char* const kActions[] = {
    "停止",
    "歩行",
    "ﾀﾞｯｼｭ",
    "ﾀﾞｯｼｭ硬直",
    "ｼﾞｬﾝﾌﾟ前",
    "ｼﾞｬﾝﾌﾟ（垂直）",
    "ｼﾞｬﾝﾌﾟ（前）",
    "ｼﾞｬﾝﾌﾟ（後）",
    "2段ｼﾞｬﾝﾌﾟ",
    "ｼﾞｬﾝﾌﾟ（通常復帰）",
    "ｼﾞｬﾝﾌﾟ（回転復帰）",
    "着地",
    "空中ﾀﾞｯｼｭ：前",
    "空中ﾀﾞｯｼｭ：後ろ",
    "浮遊",
    "のけぞり",
    "のけぞり復帰",
    "吹き飛び：通常",
    "吹き飛び：回転",
    "横壁ﾋｯﾄ",
    "凍結",
    "空中復帰",
    "ﾀﾞｳﾝ",
    "ﾀﾞｳﾝ復帰",
    "起き上がり",
    "予約",
    "直前ｶﾞｰﾄﾞ",
    "死亡ｱﾆﾒ",
    "予約",
    "予約",
    "登場",
    "勝利",
    "予約",
};
constexpr int32_t kActionCount = sizeof kActions / sizeof kActions[0];
static_assert(kActionCount == 33);

// The attack inputs: for each button field, the lever on the ground or in
// the air.
const char* const kButtons[] = {"A  ", " B ", "  C", "AB ", "ABC", "  X"};
const char* const kLevers[] = {" 　", "J　", " ↓", "J↓", " →", "J→", "J↑"};
const char* const kTwice[] = {" →→", " ←←", " ↑↑", " ↓↓", "J→→", "J←←", "J↑↑", "J↓↓"};
static_assert(kActionCount + 6 * 7 + 8 == MEKA_SLOT_COUNT);

// Fills the table on the first call and returns the same array afterwards, so the pointers
// MekaActionName gives out stay valid.
const std::string* Names() {
    static std::string names[MEKA_SLOT_COUNT];
    static bool made = false;
    if (!made) {
        int32_t i = 0;
        for (const char* a : kActions)
            names[i++] = a;
        // The lever changes fastest: slot = 33 + 7 * button + lever. Slot 50 is 17 past the
        // actions, so button 2 and lever 3.
        for (const char* b : kButtons)
            for (const char* l : kLevers)
                names[i++] = std::string(l) + b;
        for (const char* t : kTwice)
            names[i++] = t;
        made = true;
    }
    return names;
}

}  // namespace

const char* MekaActionName(int32_t slot) {
    if (slot < 0 || slot >= MEKA_SLOT_COUNT)
        return nullptr;
    return Names()[slot].c_str();
}
