#include "adv/saveload.h"

#include "platform/io/debug.h"

// Stand-ins of the save files until they are built: every slot is empty,
// nothing is saved or loaded.

SaveSlotHeader SlotHeaders[SAVE_LISTED_SLOTS];

int Save_CheckSlot(int32_t, const char** why) {
    if (why)
        *why = "save files are not built";
    return 0;
}

void Save_LoadSlotHeaders() {
    for (SaveSlotHeader& h : SlotHeaders) {
        h = SaveSlotHeader{};
        h.chapter = -1;
    }
}

int Adv_SaveGame(int32_t) {
    Sys_DebugPrint("not built yet: Adv_SaveGame");
    return 0;
}

int Adv_LoadGame(int32_t) {
    Sys_DebugPrint("not built yet: Adv_LoadGame");
    return 0;
}

int Adv_AutoSave(int32_t) {
    Sys_DebugPrint("not built yet: Adv_AutoSave");
    return 0;
}
