#include "adv/focus.h"

#include <cstdlib>
#include <string>

#include "adv/advgame.h"
#include "adv/config.h"
#include "adv/savestate.h"
#include "adv/screenclasses.h"
#include "adv/sysmenus.h"
#include "adv/text.h"
#include "platform/input/input.h"

namespace {

// A group of buttons the keys walk: its ids, its menuFocus entry, the
// button taken when the remembered one is not there, the button whose
// masks say when the group's bar may take the focus, and the bar object
// (null where none is made).
struct Group {
    int32_t first, last;
    int32_t entry;
    int32_t home;
    int32_t admitting;
    ScreenObject* const* bar;
};

// No part of the program makes the quick bar or the auto-mode bar: their
// slots stay empty, and a key that would focus them finds no button.
constexpr Group kQuickBar{1, 9, 0, 1, 1, nullptr};
constexpr Group kSaveBar{10, 22, 1, 11, 11, &SaveBarObject};
// The slot list's own buttons: the save bar's without its pin.
constexpr Group kSlotList{10, 21, 1, 11, 11, nullptr};
constexpr Group kMenuButtons{23, 25, 2, 23, 23, nullptr};
constexpr Group kAutoBar{26, 28, 3, 26, 26, nullptr};
constexpr Group kConfigItems{33, 62, 4, 33, 33, nullptr};

constexpr int32_t kFirstRow = 11, kLastRow = 20;
constexpr int32_t kLastRadio = 49;
// The config menu's last item from its menu buttons (the lowest on the
// panel).
constexpr int32_t kLastConfigRow = 59;
constexpr int32_t kLastTop = 99, kPage = 10;
constexpr int32_t kSeCursor = 0;

bool In(const Group& g, int32_t id) {
    return id >= g.first && id <= g.last;
}

// The remembered button of the group when it exists, else its home, else
// its first button that exists; -1 when the group has none.
int32_t Remembered(const Group& g) {
    const int32_t id = Config.menuFocus[g.entry];
    if (In(g, id) && UiSlots[id])
        return id;
    if (UiSlots[g.home])
        return g.home;
    for (int32_t other = g.first; other <= g.last; ++other)
        if (UiSlots[other])
            return other;
    return -1;
}

// The next button of the group that exists, round its ends (the same one
// when it has no other).
int32_t Round(const Group& g, int32_t id, bool forward) {
    const int32_t count = g.last - g.first + 1;
    const int32_t step = forward ? 1 : count - 1;
    int32_t next = id;
    do
        next = g.first + (next - g.first + step) % count;
    while (next != id && !UiSlots[next]);
    return next;
}

// Focus on a button; false when it does not exist.
bool Focus(AdventureGame* game, int32_t id) {
    if (id < 0 || !UiSlots[id])
        return false;
    game->SetHover(id);
    return true;
}

// Focus on a config item, the menu scrolled to it.
void FocusItem(AdventureGame* game, int32_t id) {
    if (id < 0)
        return;
    Adv_ScrollConfigTo(id);
    Focus(game, id);
}

// A scene of the gallery is being replayed (the save bar stays away).
bool ReplayRunning() {
    return ReplayScene != -1 || Save.GameVars[37] != 0;
}

// A bar takes the focus on its remembered button and shows itself, while
// its masks admit the states and the battle's script waits on nothing (the
// save bar also not during a scene replay). False when nothing was
// focused: the bar may not, or it has no button.
bool FocusBar(AdventureGame* game, const Group& g) {
    if (!Adv_ButtonAdmits(g.admitting) || Adv_BattleWaitPending())
        return false;
    if (g.bar == &SaveBarObject && ReplayRunning())
        return false;
    if (!Focus(game, Remembered(g)))
        return false;
    if (g.bar && *g.bar)
        (*g.bar)->PointerEnter();
    return true;
}

// The focus leaves a bar, which may go.
void LeaveBar(AdventureGame* game, const Group& g) {
    game->ClearHover();
    if (g.bar && *g.bar)
        (*g.bar)->PointerLeave();
}

ChoiceListBase* Choice() {
    return dynamic_cast<ChoiceListBase*>(CurrentChoiceList);
}

SelectMapBase* Map() {
    return dynamic_cast<SelectMapBase*>(CurrentSelectMap);
}

// The keys go back to a choice list or a map selection, its cursor put
// there by the direction each takes.
void ToSelection(int32_t choiceDirection, int32_t mapDirection) {
    if (ChoiceListBase* choice = Choice())
        choice->MoveCursor(choiceDirection);
    else if (SelectMapBase* map = Map())
        map->MoveCursor(mapDirection);
}

bool Vertical(FocusMove move) {
    return move == FOCUS_UP || move == FOCUS_DOWN;
}

// ---------------------------------------------------------------------------
// The config items: rows by the items' panel y.

// The item of the nearest row above or below: the smallest difference of y,
// then the nearest x; of the radio items only the chosen one of each group
// counts. -1 when there is no row that way.
int32_t NearestRow(int32_t from, bool down) {
    const UiButtonDef& f = UiButtons[from];
    int32_t best = -1, bestDy = 0, bestDx = 0;
    for (int32_t id = kConfigItems.first; id <= kConfigItems.last; ++id) {
        if (!UiSlots[id] || (id <= kLastRadio && Adv_ConfigSetting(id) != UiButtons[id].value))
            continue;
        const int32_t dy = down ? UiButtons[id].y - f.y : f.y - UiButtons[id].y;
        const int32_t dx = std::abs(UiButtons[id].x - f.x);
        if (dy <= 0)
            continue;
        if (best < 0 || dy < bestDy || (dy == bestDy && dx < bestDx)) {
            best = id;
            bestDy = dy;
            bestDx = dx;
        }
    }
    return best;
}

// The nearest item of the same row to the right or left; from the row's
// end the one at its far end. -1 when the row holds no other item.
int32_t NearestInRow(int32_t from, bool right) {
    const UiButtonDef& f = UiButtons[from];
    int32_t next = -1, far = -1;
    for (int32_t id = kConfigItems.first; id <= kConfigItems.last; ++id) {
        if (id == from || !UiSlots[id] || UiButtons[id].y != f.y)
            continue;
        const int32_t x = UiButtons[id].x;
        const bool ahead = right ? x > f.x : x < f.x;
        if (ahead && (next < 0 || (right ? x < UiButtons[next].x : x > UiButtons[next].x)))
            next = id;
        if (far < 0 || (right ? x < UiButtons[far].x : x > UiButtons[far].x))
            far = id;
    }
    return next >= 0 ? next : far;
}

// ---------------------------------------------------------------------------
// The keys by what holds the focus.

// The slot list moved by delta slots from a key: the hint window follows
// and the cursor sound plays; false when it stood at that end.
bool ScrollSlotsByKey(AdventureGame* game, int32_t delta) {
    if (!game->ScrollSlotListTo(Config.slotListTop + delta))
        return false;
    game->ShowHoverHint();
    Adv_PlaySystemSe(kSeCursor);
    return true;
}

void NoFocusKey(AdventureGame* game, FocusMove move) {
    if (SystemState == SYS_SLOT_LIST) {
        Adv_FocusSlotList(game);
        return;
    }
    if (SystemState == SYS_CONFIG) {
        Adv_FocusConfigMenu(game);
        return;
    }
    if (ChoiceListBase* choice = Choice()) {
        if (!choice->HasSelection()) {
            choice->MoveCursor(0);
        } else if (Vertical(move)) {
            // Off the list's end to the quick bar; without one the
            // highlight stays, so that A still decides.
            if (!choice->MoveCursor(move == FOCUS_DOWN ? 4 : 3) && !FocusBar(game, kQuickBar))
                choice->MoveCursor(0);
        } else if (move == FOCUS_RIGHT && FocusBar(game, kSaveBar)) {
            choice->PointerLeave();
        }
        return;
    }
    if (SelectMapBase* map = Map()) {
        if (!map->HasSelection()) {
            map->MoveCursor(0);
            return;
        }
        const int32_t direction = move == FOCUS_UP     ? 5
                                  : move == FOCUS_DOWN ? 6
                                  : move == FOCUS_LEFT ? 7
                                                       : 8;
        if (!map->MoveCursor(direction) && !FocusBar(game, Vertical(move) ? kQuickBar : kSaveBar))
            map->MoveCursor(0);
        return;
    }
    switch (move) {
        case FOCUS_DOWN:
            FocusBar(game, SystemState == SYS_AUTO ? kAutoBar : kQuickBar);
            break;
        case FOCUS_UP:
            game->OpenBacklogFromPlay();
            break;
        case FOCUS_RIGHT:
            FocusBar(game, kSaveBar);
            break;
        case FOCUS_LEFT:
            break;
    }
}

void QuickBarKey(AdventureGame* game, int32_t id, FocusMove move) {
    if (!Vertical(move)) {
        Focus(game, Round(kQuickBar, id, move == FOCUS_RIGHT));
        return;
    }
    // Down to the first item or the top-most point, up to the last or the
    // bottom-most.
    LeaveBar(game, kQuickBar);
    const int32_t direction = move == FOCUS_DOWN ? 1 : 2;
    ToSelection(direction, direction);
}

void MenuButtonKey(AdventureGame* game, int32_t id, FocusMove move) {
    if (!Vertical(move)) {
        Focus(game, Round(kMenuButtons, id, move == FOCUS_RIGHT));
        return;
    }
    // Up to the last slot or item, down to the first.
    const bool up = move == FOCUS_UP;
    if (SystemState == SYS_SLOT_LIST) {
        game->ScrollSlotListTo(up ? kLastTop : 0);
        Focus(game, up ? kLastRow : kFirstRow);
    } else if (SystemState == SYS_CONFIG) {
        FocusItem(game, up ? kLastConfigRow : kConfigItems.first);
    }
}

void AutoBarKey(AdventureGame* game, int32_t id, FocusMove move) {
    if (Vertical(move))
        LeaveBar(game, kAutoBar);
    else
        Focus(game, Round(kAutoBar, id, move == FOCUS_RIGHT));
}

// The rows and the scroll buttons of the open slot list.
void SlotListKey(AdventureGame* game, int32_t id, FocusMove move) {
    if (!Vertical(move)) {
        // A page of ten slots; nothing at the end.
        ScrollSlotsByKey(game, move == FOCUS_RIGHT ? kPage : -kPage);
        return;
    }
    const bool up = move == FOCUS_UP;
    const int32_t menu = Remembered(kMenuButtons);
    if (id == (up ? kFirstRow : kLastRow)) {
        // A slot further from the end row; at the end of the list, the menu.
        if (!ScrollSlotsByKey(game, up ? -1 : 1))
            Focus(game, menu);
        return;
    }
    if ((up && id == kSlotList.first) || (!up && id >= kSlotList.last)) {
        Focus(game, menu);
        return;
    }
    Focus(game, id + (up ? -1 : 1));
}

// The save bar in play, the slot rows among its buttons.
void SaveBarKey(AdventureGame* game, int32_t id, FocusMove move) {
    if (Vertical(move)) {
        Focus(game, Round(kSaveBar, id, move == FOCUS_DOWN));
        return;
    }
    // Right to the map's left-most point, left to its right-most; a choice
    // list's remembered item.
    LeaveBar(game, kSaveBar);
    ToSelection(0, move == FOCUS_RIGHT ? 3 : 4);
}

void ConfigItemKey(AdventureGame* game, int32_t id, FocusMove move) {
    if (Vertical(move)) {
        const int32_t next = NearestRow(id, move == FOCUS_DOWN);
        if (next >= 0)
            FocusItem(game, next);
        else
            Focus(game, Remembered(kMenuButtons));
        return;
    }
    FocusItem(game, NearestInRow(id, move == FOCUS_RIGHT));
}

// The keys belong to a confirmation or the backlog, or to the gallery's
// pages and its viewer, which move their own selection.
bool KeysElsewhere(const AdventureGame* game) {
    return CurrentConfirmBox || game->confirmDialog || SystemState == SYS_BACKLOG ||
           (SystemState & (SYS_GALLERY | SYS_CG_VIEWER)) != 0;
}

}  // namespace

void Adv_MoveFocus(AdventureGame* game, FocusMove move) {
    if (KeysElsewhere(game))
        return;
    const int32_t id = game->HoveredId();
    const int32_t kind = id >= 0 ? UiButtons[id].kind : -1;
    switch (kind) {
        case 1:
            QuickBarKey(game, id, move);
            return;
        case 3:
            MenuButtonKey(game, id, move);
            return;
        case 4:
        case 5:
            AutoBarKey(game, id, move);
            return;
        case 2:
        case 7:
            if (SystemState == SYS_SLOT_LIST) {
                SlotListKey(game, id, move);
                return;
            }
            if (UiButtons[kSaveBar.admitting].stateMask & SystemState) {
                SaveBarKey(game, id, move);
                return;
            }
            break;  // a scroll button of another menu: as without focus
        case 8:
        case 9:
        case 10:
        case 11:
            if (SystemState == SYS_CONFIG) {
                ConfigItemKey(game, id, move);
                return;
            }
            break;
        default:
            break;
    }
    NoFocusKey(game, move);
}

void Adv_FocusSlotList(AdventureGame* game) {
    Focus(game, Remembered(kSlotList));
}

void Adv_FocusConfigMenu(AdventureGame* game) {
    FocusItem(game, Remembered(kConfigItems));
}

void AdventureGame::MoveFocusVertical(bool down) {
    Adv_MoveFocus(this, down ? FOCUS_DOWN : FOCUS_UP);
}

void AdventureGame::MoveFocusHorizontal(bool right) {
    Adv_MoveFocus(this, right ? FOCUS_RIGHT : FOCUS_LEFT);
}

void AdventureGame::OnSlotButton(int32_t id) {
    if (id < 0 || id >= UI_BUTTON_COUNT)
        return;
    const int32_t kind = UiButtons[id].kind;
    if (kind == 7) {
        // A load from the save bar during play: a used slot asks for
        // confirmation, an empty one is refused.
        if (ScriptWaitState == WAIT_SLOT_LIST ||
            (SystemState != SYS_NORMAL && SystemState != SYS_AUTO))
            return;
        if (auto* text = dynamic_cast<TextObject*>(MessageTextObj))
            text->ShowAllNow();
        const int32_t slot = Config.slotListTop + id - kFirstRow;
        if (!Adv_SlotLoadable(slot)) {
            Adv_RefuseSlot(this, Adv_SlotText(slot, "にはセーブされていません").c_str());
            return;
        }
        slotChosen = slot;
        loadMode = 1;
        rememberedState = SYS_NORMAL;
        OpenConfirmation(1, SYS_BAR_CONFIRM);
        Adv_PlaySystemSe(1);
        return;
    }
    if (kind == 2 && (GameInput.pressed & BTN_B))
        LeaveBar(this, kSaveBar);
}
