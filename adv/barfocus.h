// The keyboard's focus on the save bar and on the map selection (the part
// of AdventureGame::MoveFocusVertical and MoveFocusHorizontal that belongs
// to them, adv/barfocus.cpp), where AdventureGame::OnSlotButton is too.
#pragma once

#include "adv/sysmenus.h"

class AdventureGame;

// A cursor key, in normal play or auto mode:
//  - on a button of the save bar (ids 10 to 22, the slot rows among them):
//    up and down step through its buttons with wrap-around; left and right
//    leave the bar (the hover cleared, the bar let go) and hand the keys to
//    a choice list (its remembered item) or a map selection (right its
//    leftmost point, left its rightmost);
//  - with a map selection up: the first key selects the remembered point,
//    then up, down, left and right move from it; where no point lies that
//    way the selection goes, and left or right focus the save bar;
//  - right on a choice list takes its highlight off and focuses the save
//    bar; right with nothing else up focuses the save bar (not during a
//    scene replay).
// Focusing the save bar means its remembered button (menuFocus entry 1) and
// the bar held open. False when the key is not theirs.
bool Adv_MoveBarFocus(AdventureGame* game, FocusMove move);
