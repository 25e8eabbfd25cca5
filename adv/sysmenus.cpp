// The system menus' commands: opening and closing the config menu, the
// commands of the system buttons, what the config items change and where it
// takes effect, the list that follows the scroll bar, and the config menu's
// scrolling.
#include "adv/sysmenus.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "adv/advgame.h"
#include "adv/backlog.h"
#include "adv/config.h"
#include "adv/cursor.h"
#include "adv/focus.h"
#include "adv/hintobjects.h"
#include "adv/message.h"
#include "adv/saveload.h"
#include "adv/screenclasses.h"
#include "adv/sound.h"
#include "adv/text.h"
#include "battle/world.h"
#include "engine/se.h"
#include "engine/voice.h"
#include "platform/host/host.h"
#include "platform/input/input.h"
#include "platform/sound/soundbuffer.h"

int (*Adv_SwitchDisplay)(uint32_t fullScreen) = nullptr;

namespace {

// The config menu's view, where the keyboard puts the focused item, and the
// game's colour depth (a window needs a desktop of it).
constexpr int32_t kViewHeight = ConfigMenuBase::kViewRows;
constexpr int32_t kFocusTop = 188;
constexpr int32_t kGameDepth = 16;
// The scroll bar's track at the right edge.
constexpr int32_t kBarLeft = 616, kBarTop = 24, kBarRight = 640, kBarBottom = 424;
// The caption of the config menu.
constexpr int32_t kConfigCaption = 2;
// The eight directions of the key map.
constexpr int kDirections = 8;
// Paging by a click on the scroll bar's track.
constexpr int32_t kSlotPage = 10, kBacklogPage = 480;

constexpr int32_t kFirstItem = 33, kLastRadio = 49, kFirstKey = 50, kFirstCheck = 56,
                  kLastItem = 62;

// The key-map codes of the directions (down, down-left, left, up-left, up,
// up-right, right, down-right): the numeric keypad, or the cursor keys with
// the keypad's diagonals.
constexpr uint16_t kKeypadDirections[kDirections] = {0x50, 0x4F, 0x4B, 0x47,
                                                     0x48, 0x49, 0x4D, 0x51};
constexpr uint16_t kCursorDirections[kDirections] = {0xD0, 0x4F, 0xCB, 0x47,
                                                     0xC8, 0x49, 0xCD, 0x51};

// The prompts of the key-assignment items 50 to 55.
const char* const kCapturePrompts[6] = {
    "Ａボタンに割り当てるキーを押してください@n（右クリック、ＥＳＣキーでキャンセル）",
    "Ｂボタンに割り当てるキーを押してください@n（右クリック、ＥＳＣキーでキャンセル）",
    "Ｃボタンに割り当てるキーを押してください@n（右クリック、ＥＳＣキーでキャンセル）",
    "Ａボタンに割り当てるボタンを押してください@n（右クリック、ＥＳＣキーでキャンセル）",
    "Ｂボタンに割り当てるボタンを押してください@n（右クリック、ＥＳＣキーでキャンセル）",
    "Ｃボタンに割り当てるボタンを押してください@n（右クリック、ＥＳＣキーでキャンセル）",
};

ConfigMenuBase* Menu() {
    return dynamic_cast<ConfigMenuBase*>(ConfigMenuObject);
}

ScrollBarBase* Bar() {
    return dynamic_cast<ScrollBarBase*>(UiSlots[0]);
}

int32_t ConfigScrollMax() {
    const ConfigMenuBase* menu = Menu();
    return menu ? menu->ScrollMax() : 0;
}

bool IsConfigItem(int32_t id) {
    return id >= kFirstItem && id <= kLastItem;
}

// The key items hold u16 key codes and pad masks, the others i32.
bool IsKeyItem(int32_t id) {
    return id >= kFirstKey && id < kFirstCheck;
}

// The volumes reach what plays: the music; every sound object, the system
// sounds and the battle's sound effects; the voice and the battle's voices.
void ApplyVolume(int32_t id) {
    switch (id) {
        case 60:
            if (CurrentBgm)
                CurrentBgm->ApplyVolume();
            break;
        case 61:
            for (SoundObjectBase* s : SoundSlots)
                if (s)
                    s->ApplyVolume();
            if (SndCache)
                SndCache->SetVolume(Config.seVolume * 256 / 128);
            Se_SetVolume(Config.seVolume * 20 / 128);
            break;
        case 62:
            if (CurrentVoice)
                CurrentVoice->ApplyVolume();
            Voice_SetVolume(Config.voiceVolume * 144 / 128);
            break;
        default:
            break;
    }
}

// A click on the scroll bar's track pages the list by its page (direction
// -1 back, +1 forward).
void PageList(int32_t direction) {
    ScrollBarBase* bar = Bar();
    if (!bar)
        return;
    if (SystemState == SYS_SLOT_LIST || (ScriptWaitState & WAIT_SLOT_LIST)) {
        if (AdvGame)
            AdvGame->ScrollSlotListTo(Config.slotListTop + direction * kSlotPage);
    } else if (SystemState == SYS_CONFIG) {
        Adv_ScrollConfigBy(direction * kViewHeight);
    } else if (SystemState == SYS_BACKLOG) {
        if (CurrentBacklog)
            CurrentBacklog->ScrollTo(CurrentBacklog->position + direction * kBacklogPage);
    } else if (SystemState & SYS_GALLERY) {
        bar->SetPosition(bar->position + direction * bar->page);
        if (CurrentExtraMode)
            CurrentExtraMode->SyncPage();
    }
}

// A save slot row chosen (A or a left click): slot slotListTop + id - 11.
// In the slot list a save into the player's slots or a load of a used slot
// asks for confirmation; on the save bar during play a save does, with the
// current line shown whole first. False when refused (the notice and the
// fail sound given).
bool SlotCommand(AdventureGame* game, int32_t id) {
    const int32_t slot = Config.slotListTop + id - 11;
    game->slotChosen = slot;
    const bool inList = SystemState == SYS_SLOT_LIST;
    if (inList && game->loadMode == 1) {
        if (!Adv_SlotLoadable(slot)) {
            Adv_RefuseSlot(game, Adv_SlotText(slot, "にはセーブされていません").c_str());
            return false;
        }
        game->OpenConfirmation(1, SYS_LIST_CONFIRM);
        return true;
    }
    if (!inList) {
        if (auto* text = dynamic_cast<TextObject*>(MessageTextObj))
            text->ShowAllNow();
    }
    if (slot >= SAVE_AUTO_FIRST) {
        Adv_RefuseSlot(game, "オートセーブ専用です");
        return false;
    }
    if (inList) {
        game->OpenConfirmation(0, SYS_LIST_CONFIRM);
        return true;
    }
    game->loadMode = 0;
    if (SystemState == SYS_NORMAL || SystemState == SYS_AUTO)
        game->rememberedState = SystemState;
    game->OpenConfirmation(0, SYS_BAR_CONFIRM);
    return true;
}

}  // namespace

bool Adv_BattleOnScreen() {
    return ObjManager && ObjManager->compose.battleMapLoaded &&
           ObjManager->compose.battleMapLoaded() && ObjManager->LayerEmpty(LAYER_BACKGROUND);
}

// ---------------------------------------------------------------------------
// The scroll bar's list and the config menu's scroll.

void Adv_FollowScrollBar() {
    ScrollBarBase* bar = Bar();
    if (!bar)
        return;
    if (SystemState == SYS_SLOT_LIST || (ScriptWaitState & WAIT_SLOT_LIST)) {
        const int32_t old = Config.slotListTop;
        Config.slotListTop = bar->position;
        if (AdvGame)
            AdvGame->ScrollSlotList(Config.slotListTop - old);
    } else if (SystemState == SYS_CONFIG) {
        Config.configScroll = bar->position;
        if (ConfigMenuBase* menu = Menu())
            menu->ApplyScroll();
    } else if (SystemState == SYS_BACKLOG) {
        if (CurrentBacklog)
            CurrentBacklog->ScrollTo(bar->position);
    } else if (SystemState & SYS_GALLERY) {
        if (CurrentExtraMode)
            CurrentExtraMode->SyncPage();
    }
}

bool Adv_ScrollConfigBy(int32_t delta) {
    if (!Menu())
        return true;  // no panel: nothing that could be at its end
    const int32_t old = Config.configScroll;
    const int32_t target = std::clamp(old + delta, 0, ConfigScrollMax());
    if (target == old)
        return false;
    Config.configScroll = target;
    if (ScrollBarBase* bar = Bar())
        bar->SetPosition(target);
    if (ConfigMenuBase* menu = Menu())
        menu->ApplyScroll();
    return true;
}

int32_t Adv_ConfigSetting(int32_t id) {
    if (!IsConfigItem(id))
        return 0;
    const void* v = UiButtons[id].variable;
    if (!v)
        return 0;
    return IsKeyItem(id) ? *static_cast<const uint16_t*>(v) : *static_cast<const int32_t*>(v);
}

void Adv_ScrollConfigTo(int32_t id) {
    if (!IsConfigItem(id))
        return;
    const int32_t target = UiButtons[id].y - kFocusTop;
    if (ScrollBarBase* bar = Bar()) {
        bar->SetPosition(target);
        Config.configScroll = bar->position;
    } else {
        Config.configScroll = std::clamp(target, 0, ConfigScrollMax());
    }
    if (ConfigMenuBase* menu = Menu())
        menu->ApplyScroll();
}

// ---------------------------------------------------------------------------
// The config menu.

void AdventureGame::OpenConfigMenu() {
    ConfigMenuBase* menu = Menu();
    if (!menu) {
        Adv_NotBuilt("ConfigMenu");
        return;
    }
    // The stored scroll may come from another panel or a damaged file.
    Config.configScroll = std::clamp(Config.configScroll, 0, ConfigScrollMax());
    menu->ApplyScroll();
    menu->CreateItems();
    const int32_t box[4] = {kBarLeft, kBarTop, kBarRight, kBarBottom};
    OpenPanelFrame(box, Config.configScroll, kViewHeight, menu->PanelHeight(), kConfigCaption);
    if (!cursorVisible)
        Adv_FocusConfigMenu(this);
    if (Adv_BattleOnScreen())
        Bat_SetPause(1);
}

void AdventureGame::OpenPanelFrame(const int32_t box[4], int32_t position, int32_t page,
                                   int32_t range, int32_t kind) {
    if (UiSlots[0]) {
        UiSlots[0]->Close();
        UiSlots[0] = nullptr;
    }
    ObjectParams bar;
    bar.w[2] = box[0];
    bar.w[3] = box[1];
    bar.w[4] = box[2];
    bar.w[5] = box[3];
    bar.w[8] = position;
    bar.w[9] = page;
    bar.w[10] = range;
    UiSlots[0] = Adv_AddObject(Screen_New(SCREEN_SCROLL_BAR), &bar);
    if (caption)
        caption->Close();
    ObjectParams words;
    words.w[1] = kind;
    caption = Adv_AddObject(Screen_New(SCREEN_CAPTION_LABEL), &words);
}

void AdventureGame::ClosePanelFrame() {
    if (UiSlots[0]) {
        UiSlots[0]->Close();
        UiSlots[0] = nullptr;
    }
    if (caption) {
        caption->Close();
        caption = nullptr;
    }
    if (SystemBarObject)
        SystemBarObject->Close();
    ClearHover();
    draggingScrollBar = 0;
    sliderDrag = 0;
}

void AdventureGame::CloseConfigMenu() {
    if (ConfigMenuObject)
        ConfigMenuObject->Close();
    ClosePanelFrame();
    Cfg_Save();
    if (Adv_BattleOnScreen())
        Bat_SetPause(0);
}

void AdventureGame::LeaveConfigMenu(int32_t sound) {
    CloseConfigMenu();
    Adv_ShowMessageGroup();
    Adv_PlaySystemSe(sound);
    if (Adv_TitleBehindMenus()) {
        // The title shows itself again and takes its state.
        CurrentTitle->Show();
        Adv_SetSystemState(SYS_TITLE);
    } else {
        Adv_SetSystemState(SYS_MESSAGE_BACK);
    }
}

void AdventureGame::StoreConfigValue(int32_t id, int32_t value) {
    if (!IsConfigItem(id) || !UiButtons[id].variable)
        return;
    void* v = UiButtons[id].variable;
    if (IsKeyItem(id))
        *static_cast<uint16_t*>(v) = static_cast<uint16_t>(value);
    else
        *static_cast<int32_t*>(v) = value;
    Host_Trace("config", std::to_string(id) + " " + std::to_string(Adv_ConfigSetting(id)));
    ApplyVolume(id);
}

// ---------------------------------------------------------------------------
// The commands of the system buttons.

void AdventureGame::OnSystemCommand(int32_t id) {
    if (id < 0 || id >= UI_BUTTON_COUNT)
        return;
    int32_t sound = 1;
    switch (id) {
        case 0: {
            // The scroll bar: the thumb starts a drag, the track above or
            // below it pages the list.
            ScrollBarBase* bar = Bar();
            if (!bar)
                return;
            const int32_t part = bar->HitTestPart(AdvMouse.x, AdvMouse.y);
            if (part == 2) {
                dragOriginPos = bar->position;
                dragOriginY = AdvMouse.y;
                draggingScrollBar = 1;
                return;
            }
            PageList(part == 1 ? 1 : -1);
            break;
        }
        case 1:
            // Hide the message window.
            InputConsumed = 1;
            if (!CurrentChoiceList && !CurrentSelectMap)
                rememberedState = SystemState;
            Adv_HideMessageGroup();
            Adv_SetSystemState(SYS_WINDOW_HIDDEN);
            ClearHover();
            break;
        case 2: {
            // The current line's voice again.
            auto* text = dynamic_cast<TextObject*>(MessageTextObj);
            if (!text || !text->PlayVoice()) {
                Adv_RefuseSlot(this, "ボイスがありません");
                return;
            }
            break;
        }
        case 3:
            if (Adv_BacklogCount() <= 0) {
                Adv_RefuseSlot(this, "バックログが存在しません");
                return;
            }
            OpenBacklog();
            Adv_SetSystemState(SYS_BACKLOG);
            break;
        case 4:
        case 5:
            // Auto and skip mode, not over a selection, and skipping not
            // into a line that was never read when only read lines skip.
            if (CurrentChoiceList) {
                Adv_RefuseSlot(this, "選択肢では使用できません");
                return;
            }
            if (CurrentSelectMap) {
                Adv_RefuseSlot(this, "マップ選択では使用できません");
                return;
            }
            if (id == 5 && Config.optSkipReadOnly && !Adv_IsTextRead()) {
                Adv_RefuseSlot(this, "未読文はスキップできません");
                return;
            }
            if (id == 4)
                autoCounter = 0;
            InputConsumed = 1;
            Adv_SetSystemState(id == 4 ? SYS_AUTO : SYS_SKIP);
            ClearHover();
            break;
        case 6:
        case 7:
            // The slot list for saving or loading; not over a scene of the
            // gallery (the title stands behind it).
            if (CurrentTitle) {
                Adv_RefuseSlot(this, id == 6 ? "回想モードではセーブできません"
                                             : "回想モードではロードできません");
                return;
            }
            ClearHover();
            if (SystemState == SYS_NORMAL || SystemState == SYS_AUTO)
                rememberedState = SystemState;
            OpenSlotList(id - 6);
            Adv_HideMessageGroup();
            Adv_PlaySystemVoice(id);
            Adv_SetSystemState(SYS_SLOT_LIST_OPENING);
            break;
        case 9:
        case 28:
            // The pins of the bars: only the sound.
            break;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
        case 16:
        case 17:
        case 18:
        case 19:
        case 20:
            if (!SlotCommand(this, id))
                return;
            break;
        case 23:
        case 24:
            // Back to the title or quit, once confirmed.
            Adv_PlaySystemVoice(id == 23 ? 10 : 11);
            OpenConfirmation(id == 23 ? 2 : 3, id == 23 ? SYS_CONFIRM_TITLE : SYS_CONFIRM_QUIT);
            break;
        case 26:
            // Out of auto mode.
            Adv_SetSystemState(SYS_NORMAL);
            ClearHover();
            break;
        case 8:
            // The config menu from normal play or auto mode, which it returns
            // to.
            ClearHover();
            if (SystemState == SYS_NORMAL || SystemState == SYS_AUTO)
                rememberedState = SystemState;
            OpenConfigMenu();
            Adv_HideMessageGroup();
            Adv_PlaySystemVoice(8);
            Adv_SetSystemState(SYS_CONFIG_OPENING);
            break;
        case 10:
        case 21:
            // The save bar's arrows scroll as the wheel does; at the end, the
            // fail sound (and outside the backlog a notice).
            if (!(id == 10 ? WheelUp() : WheelDown())) {
                if (SystemState != SYS_BACKLOG)
                    ShowNotice("これ以上スクロールできません", 1);
                sound = 3;
            }
            break;
        case 22:
            // The pin: the bar's pinned switch is a setting of the config
            // menu; the button itself only sounds.
            break;
        case 25:
            if (SystemState == SYS_CONFIG) {
                LeaveConfigMenu(1);
                return;
            }
            if (SystemState == SYS_SLOT_LIST) {
                LeaveSlotList(1);
                return;
            }
            break;
        case 27:
        case 60:
        case 61:
        case 62:
            // A slider: moved by the keys when A chose it, else dragged.
            sliderId = id;
            sliderDrag = (GameInput.pressed & BTN_A) ? 2 : 1;
            break;
        case 29:
            if (CurrentExtraMode)
                CurrentExtraMode->Close();
            break;
        case 30:
        case 31:
        case 32: {
            const uint32_t page = SYS_GALLERY_CG << (id - 30);
            if (CurrentExtraMode && SystemState != page) {
                CurrentExtraMode->OpenTab(page);
                Adv_PlaySystemVoice(3 + id - 30);
            }
            break;
        }
        case 50:
        case 51:
        case 52:
        case 53:
        case 54:
        case 55: {
            // Key assignment: the prompt, then the capture (adv/update.cpp).
            if (CurrentConfirmBox)
                CurrentConfirmBox->Close();
            ObjectParams p;
            p.SetName(kCapturePrompts[id - kFirstKey]);
            CurrentConfirmBox = Adv_AddObject(new ConfirmBox, &p);
            captureId = id;
            captureState = 1;
            InputConsumed = 1;
            break;
        }
        case 56:
        case 57:
        case 58:
        case 59: {
            const int32_t on = Adv_ConfigSetting(id) ? 0 : 1;
            StoreConfigValue(id, on);
            if (auto* button = dynamic_cast<AniButton*>(UiSlots[id]))
                button->DrawCheckMark(on != 0);
            if (ConfigMenuBase* menu = Menu())
                menu->ApplyScroll();
            break;
        }
        default:
            if (id >= kFirstItem && id <= kLastRadio) {
                const UiButtonDef& def = UiButtons[id];
                if (Adv_ConfigSetting(id) == def.value)
                    return;
                if (id == 35 || id == 36) {
                    // The display switch needs a desktop of the game's depth.
                    if (Host_GetDesktopDepth() != kGameDepth || !Adv_SwitchDisplay) {
                        ShowNotice("ハイカラー以外では変更できません", 1);
                        Adv_PlaySystemSe(3);
                        return;
                    }
                    if (!Adv_SwitchDisplay(static_cast<uint32_t>(def.value))) {
                        Adv_PlaySystemSe(3);
                        return;
                    }
                } else if (id >= 37 && id <= 39) {
                    if (cursor)
                        cursor->SetKind(def.value);
                } else if (id >= 40 && id <= 42) {
                    ApplyFrameSkip(def.value);
                } else if (id == 33 || id == 34) {
                    std::memcpy(Config.keyMap, id == 33 ? kKeypadDirections : kCursorDirections,
                                sizeof kKeypadDirections);
                    std::memcpy(GameInput.keyMap, Config.keyMap, sizeof GameInput.keyMap);
                }
                StoreConfigValue(id, def.value);
                for (int32_t other = kFirstItem; other <= kLastRadio; ++other)
                    if (UiButtons[other].variable == def.variable)
                        if (auto* button = dynamic_cast<AniButton*>(UiSlots[other]))
                            button->DrawRadioMark(other == id);
                if (ConfigMenuBase* menu = Menu())
                    menu->ApplyScroll();
                break;
            }
            // The confirmation dialog's buttons answer in the dialog.
            break;
    }
    Adv_PlaySystemSe(sound);
}
