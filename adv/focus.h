// The keyboard's focus on the system buttons (adv/focus.cpp): what a cursor
// key does by what holds the focus, which is the hovered button. The same
// file holds AdventureGame::OnSlotButton, B on a button of the bars.
#pragma once

#include <cstdint>

class AdventureGame;

enum FocusMove : int32_t { FOCUS_UP, FOCUS_DOWN, FOCUS_LEFT, FOCUS_RIGHT };

// A cursor key (AdventureGame::MoveFocusVertical and MoveFocusHorizontal).
// Nothing moves while a confirmation, the backlog or the gallery is up.
// By the hovered button's kind:
//  - none: in the slot list its remembered row or scroll button, in the
//    config menu its remembered item; with a choice list up, its remembered
//    item first, then up and down through the items and right to the save
//    bar; with a map selection, its remembered point first, then the four
//    directions from it, and off its edges up and down to the quick bar and
//    left and right to the save bar; else down to the quick bar (the
//    auto-mode bar in auto mode), up opens the backlog as the wheel does and
//    right goes to the save bar;
//  - quick bar and auto-mode bar: left and right round the bar, up and down
//    leave it (the quick bar's to a choice list or map selection);
//  - menu buttons: left and right round them, up and down to the last or
//    first slot or config item;
//  - save bar and slot rows: in the slot list through the rows (scrolling a
//    slot at the ends) and by pages; in play round the bar, and left and
//    right back to a choice list or map selection;
//  - config items: by rows (of the radio items the chosen one), along a row
//    with wrap-around, the menu scrolled to the item.
// A bar is focused on its remembered button (menuFocus) and shown. Where the
// button a key would go to does not exist (nothing makes the quick bar and
// the auto-mode bar) the focus stays where it was: a choice list or map
// selection keeps its highlight.
void Adv_MoveFocus(AdventureGame* game, FocusMove move);

// The first focus of the slot list (its remembered row or scroll button)
// and of the config menu (its remembered item, the menu scrolled to it), as
// a key gives it and as the menus take it when they open to the keys.
void Adv_FocusSlotList(AdventureGame* game);
void Adv_FocusConfigMenu(AdventureGame* game);
