// The parts of the system menus (adv/sysmenus.cpp) that the adventure's
// input handling and state machine (adv/update.cpp) use.
#pragma once

#include <cstdint>

class AdventureGame;

// The list under the current scroll bar (UiSlots[0]) takes the bar's
// position, by the system state: the slot list's first slot, the config
// menu's scroll (then ApplyScroll), the backlog, or a gallery page (SyncPage).
void Adv_FollowScrollBar();
// configScroll moved by delta within 0 .. panel height - 400, the scroll bar
// and the menu following; false when it was at that end already (true
// without a config menu, which has no end to be at).
bool Adv_ScrollConfigBy(int32_t delta);

// A cursor key in the config menu (SystemState 0x2000): from no focus to the
// remembered item, between the items by rows, from the last row to the
// remembered menu button and back, through the menu buttons. False when the
// key is not the config menu's (another state, or a hover that is not one
// of its items or menu buttons).
enum FocusMove : int32_t { FOCUS_UP, FOCUS_DOWN, FOCUS_LEFT, FOCUS_RIGHT };
bool Adv_MoveConfigFocus(AdventureGame* game, FocusMove move);
