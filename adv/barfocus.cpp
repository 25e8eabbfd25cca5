#include "adv/barfocus.h"

#include <string>

#include "adv/advgame.h"
#include "adv/config.h"
#include "adv/savestate.h"
#include "adv/screenclasses.h"
#include "adv/text.h"
#include "platform/input/input.h"

namespace {

constexpr int32_t kFirstListButton = 10, kLastListButton = 22;
constexpr int32_t kListGroup = 1;  // the menuFocus entry of the list buttons
constexpr int32_t kFirstSlotButton = 11;

bool InPlay() {
    return SystemState == SYS_NORMAL || SystemState == SYS_AUTO;
}

// The save bar's own buttons and the slot rows that stand in it.
bool IsBarButton(int32_t id) {
    return id >= kFirstListButton && id <= kLastListButton &&
           (UiButtons[id].kind == 2 || UiButtons[id].kind == 7);
}

// The save bar's remembered button (or its first), focused, the bar held
// open. False when the bar has no button.
bool FocusSaveBar(AdventureGame* game) {
    int32_t id = Config.menuFocus[kListGroup];
    if (id < kFirstListButton || id > kLastListButton || !UiSlots[id])
        id = kFirstListButton;
    if (!UiSlots[id])
        return false;
    game->SetHover(id);
    if (SaveBarObject)
        SaveBarObject->PointerEnter();
    return true;
}

void LeaveSaveBar(AdventureGame* game) {
    game->ClearHover();
    if (SaveBarObject)
        SaveBarObject->PointerLeave();
}

}  // namespace

bool Adv_MoveBarFocus(AdventureGame* game, FocusMove move) {
    if (!InPlay())
        return false;
    const bool vertical = move == FOCUS_UP || move == FOCUS_DOWN;
    auto* map = dynamic_cast<SelectMapBase*>(CurrentSelectMap);
    auto* choice = dynamic_cast<ChoiceListBase*>(CurrentChoiceList);
    const int32_t id = game->HoveredId();
    if (IsBarButton(id)) {
        if (vertical) {
            // The next button that exists, round the bar's ends.
            const int32_t count = kLastListButton - kFirstListButton + 1;
            const int32_t step = move == FOCUS_DOWN ? 1 : count - 1;
            int32_t next = id;
            do
                next = kFirstListButton + (next - kFirstListButton + step) % count;
            while (next != id && !UiSlots[next]);
            if (next != id)
                game->SetHover(next);
            return true;
        }
        LeaveSaveBar(game);
        if (choice)
            choice->MoveCursor(0);
        else if (map)
            map->MoveCursor(move == FOCUS_RIGHT ? 3 : 4);
        return true;
    }
    if (id >= 0)
        return false;  // another focus: not the bar's key
    if (map) {
        if (!map->HasSelection()) {
            map->MoveCursor(0);
            return true;
        }
        const int32_t direction = move == FOCUS_UP     ? 5
                                  : move == FOCUS_DOWN ? 6
                                  : move == FOCUS_LEFT ? 7
                                                       : 8;
        // No point that way: up and down would go to the quick bar, which
        // nothing makes; left and right go to the save bar.
        if (!map->MoveCursor(direction) && !vertical)
            FocusSaveBar(game);
        return true;
    }
    if (move != FOCUS_RIGHT)
        return false;
    if (choice) {
        choice->PointerLeave();
        FocusSaveBar(game);
        return true;
    }
    if (Adv_ButtonAdmits(kFirstSlotButton) && Save.GameVars[37] == 0)
        return FocusSaveBar(game);
    return false;
}

void AdventureGame::OnSlotButton(int32_t id) {
    if (id < 0 || id >= UI_BUTTON_COUNT)
        return;
    const int32_t kind = UiButtons[id].kind;
    if (kind == 7) {
        // A load from the save bar during play: a used slot asks for
        // confirmation, an empty one is refused.
        if (ScriptWaitState == WAIT_SLOT_LIST || !InPlay())
            return;
        if (auto* text = dynamic_cast<TextObject*>(MessageTextObj))
            text->ShowAllNow();
        const int32_t slot = Config.slotListTop + id - kFirstSlotButton;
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
        LeaveSaveBar(this);
}
