// The parts of the system menus (adv/sysmenus.cpp) that the adventure's
// input handling and state machine (adv/update.cpp) use.
#pragma once

#include <cstdint>
#include <string>

class AdventureGame;

// The list under the current scroll bar (UiSlots[0]) takes the bar's
// position, by the system state: the slot list's first slot, the config
// menu's scroll (then ApplyScroll), the backlog, or a gallery page (SyncPage).
void Adv_FollowScrollBar();
// configScroll moved by delta within 0 .. panel height - 400, the scroll bar
// and the menu following; false when it was at that end already (true
// without a config menu, which has no end to be at).
bool Adv_ScrollConfigBy(int32_t delta);

// The setting of a config item (33 to 62) as it stands: the key items'
// u16 key codes and pad masks, the other items' i32; 0 for an item without
// a setting.
int32_t Adv_ConfigSetting(int32_t id);

// The save files as the system menus reach them: saving (1 done), loading
// (1 loaded, 0 refused before anything changed), the test of a slot's file
// (1 it would load) and the automatic save (source -1 the running game).
// They are the save files' own entries (adv/saveload.h); tests put others
// in their place.
struct SaveFileOps {
    int (*save)(int32_t slot);
    int (*load)(int32_t slot);
    int (*check)(int32_t slot);
    int (*autoSave)(int32_t source);
};
extern SaveFileOps Adv_SaveFiles;

// The battle is what the scene shows: a map is loaded and no background
// covers it (the slot list and the config menu pause it).
bool Adv_BattleOnScreen();

// "%d番" with slot + 1 for the player's slots, "AUTO %d番" with slot - 98
// for the automatic ring, then suffix, into a text of the program.
std::string Adv_SlotText(int32_t slot, const char* suffix);
// The row that shows slot redraws (Refresh(delta)) when the slot is on the
// shown page; the save files call it when the automatic ring moves.
void Adv_RefreshSlotRow(int32_t slot, int32_t delta);
// A slot the player may load: its header is used and its file passes the
// test.
bool Adv_SlotLoadable(int32_t slot);
// The refusals of a slot: the red notice and the fail sound.
void Adv_RefuseSlot(AdventureGame* game, const char* text);
