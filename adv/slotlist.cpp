// The slot list and the steps around saving and loading: opening, closing
// and scrolling the list, leaving it, the confirmations and their answers,
// and the scene reset before a load and on the way to the title.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "adv/advgame.h"
#include "adv/backlog.h"
#include "adv/config.h"
#include "adv/focus.h"
#include "adv/message.h"
#include "adv/saveload.h"
#include "adv/screenclasses.h"
#include "adv/scriptvm.h"
#include "adv/sound.h"
#include "adv/sysmenus.h"
#include "adv/text.h"
#include "battle/scenario.h"
#include "battle/world.h"
#include "platform/host/host.h"
#include "platform/io/archives.h"
#include "platform/io/debug.h"

namespace {

constexpr int32_t kRows = 10;
constexpr int32_t kFirstRow = 11;
constexpr int32_t kLastTop = 99, kPage = 10, kListRange = SAVE_LISTED_SLOTS;
// The scroll bar's track at the right edge.
constexpr int32_t kBarLeft = 616, kBarTop = 24, kBarRight = 640, kBarBottom = 424;
// System sounds.
constexpr int32_t kSeFail = 3, kSeSave = 5;

// The slot's file tested before a load is offered or begins; a refusal
// gives its reason in a debug line and the trace as the load's own does.
int DefaultCheck(int32_t slot) {
    const char* why = "";
    if (Save_CheckSlot(slot, &why))
        return 1;
    Sys_DebugPrint("LoadGame: slot %d refused: %s", slot, why);
    Host_Trace("load", std::to_string(slot) + " refused");
    return 0;
}

SaveSlotButtonBase* Row(int32_t index) {
    return index >= 0 && index < kRows
               ? dynamic_cast<SaveSlotButtonBase*>(UiSlots[kFirstRow + index])
               : nullptr;
}

// A choice or a map selection waits: the save bar's answers go back to
// normal play rather than to the remembered state.
bool SelectionUp() {
    return CurrentChoiceList || CurrentSelectMap;
}

}  // namespace

SaveFileOps Adv_SaveFiles = {Adv_SaveGame, Adv_LoadGame, DefaultCheck, Adv_AutoSave};

std::string Adv_SlotText(int32_t slot, const char* suffix) {
    char text[64];
    if (slot < SAVE_AUTO_FIRST)
        std::snprintf(text, sizeof text, "%d番%s", slot + 1, suffix);
    else
        std::snprintf(text, sizeof text, "AUTO %d番%s", slot - SAVE_AUTO_FIRST + 1, suffix);
    return text;
}

void Adv_RefreshSlotRow(int32_t slot, int32_t delta) {
    if (SaveSlotButtonBase* row = Row(slot - Config.slotListTop))
        row->Refresh(delta);
}

bool Adv_SlotLoadable(int32_t slot) {
    if (slot < 0 || slot >= SAVE_LISTED_SLOTS || SlotHeaders[slot].chapter < 0)
        return false;
    return Adv_SaveFiles.check && Adv_SaveFiles.check(slot) != 0;
}

void Adv_RefuseSlot(AdventureGame* game, const char* text) {
    game->ShowNotice(text, 1);
    Adv_PlaySystemSe(kSeFail);
}

// ---------------------------------------------------------------------------
// The list.

void AdventureGame::OpenSlotList(int32_t forLoad) {
    loadMode = forLoad ? 1 : 0;
    for (int32_t i = 0; i < kRows; ++i)
        if (SaveSlotButtonBase* row = Row(i))
            row->BeginOpen();
    Config.slotListTop = std::clamp(Config.slotListTop, 0, kLastTop);
    const int32_t box[4] = {kBarLeft, kBarTop, kBarRight, kBarBottom};
    OpenPanelFrame(box, Config.slotListTop, kPage, kListRange, loadMode);
    Host_Trace("screen", "open SlotList");
    if (!cursorVisible)
        Adv_FocusSlotList(this);
    if (Adv_BattleOnScreen())
        Bat_SetPause(1);
}

void AdventureGame::CloseSlotList() {
    for (int32_t i = 0; i < kRows; ++i)
        if (SaveSlotButtonBase* row = Row(i))
            row->Close();
    ClosePanelFrame();
    Host_Trace("screen", "close SlotList");
    if (Adv_BattleOnScreen())
        Bat_SetPause(0);
}

void AdventureGame::ScrollSlotList(int32_t delta) {
    if (delta < 0) {
        for (int32_t i = kRows - 1; i >= 0; --i)
            if (SaveSlotButtonBase* row = Row(i))
                row->Refresh(delta);
    } else if (delta > 0) {
        for (int32_t i = 0; i < kRows; ++i)
            if (SaveSlotButtonBase* row = Row(i))
                row->Refresh(delta);
    }
}

bool AdventureGame::ScrollSlotListTo(int32_t top) {
    top = std::clamp(top, 0, kLastTop);
    const int32_t old = Config.slotListTop;
    if (top == old)
        return false;
    Config.slotListTop = top;
    if (auto* bar = dynamic_cast<ScrollBarBase*>(UiSlots[0]))
        bar->SetPosition(top);
    ScrollSlotList(top - old);
    return true;
}

void AdventureGame::LeaveSlotList(int32_t sound) {
    CloseSlotList();
    Adv_ShowMessageGroup();
    Adv_PlaySystemSe(sound);
    if (ScriptWaitState == WAIT_SLOT_LIST) {
        // The scenario's list (command 21): the script goes on.
        Adv_SetSystemState(SYS_NORMAL);
        Adv_SetWaitState(WAIT_RUNNING);
    } else if (Adv_TitleBehindMenus()) {
        CurrentTitle->Show();
        Adv_SetSystemState(SYS_TITLE);
    } else if (CurrentGameOver) {
        CurrentGameOver->Show();
        Adv_SetSystemState(SYS_MODAL);
    } else {
        Adv_SetSystemState(SYS_MESSAGE_BACK);
    }
}

// ---------------------------------------------------------------------------
// Confirmations.

void AdventureGame::OpenConfirmation(int32_t kind, uint32_t state) {
    ConfirmResult = 0;
    confirmFrom = SystemState;
    ObjectParams p;
    p.w[1] = kind;
    // A dialog that answers in its Init is gone at the end of this frame's
    // update; the state waits for that.
    confirmDialog = Adv_AddObject(Screen_New(SCREEN_CONFIRM_DIALOG), &p);
    Adv_SetSystemState(state);
}

void AdventureGame::AnswerSlotConfirmation(bool fromList) {
    const int32_t slot = slotChosen;
    auto back = [this, fromList] {
        if (fromList)
            Adv_SetSystemState(SYS_SLOT_LIST);
        else
            Adv_SetSystemState(SelectionUp() ? SYS_NORMAL : rememberedState);
    };
    if (ConfirmResult != 1) {
        back();
        return;
    }
    if (loadMode == 0) {
        if (Adv_SaveFiles.save && Adv_SaveFiles.save(slot)) {
            Config.lastSavedSlot = slot;
            ShowNotice(Adv_SlotText(slot, "にセーブしました").c_str(), 0);
            Adv_PlaySystemSe(kSeSave);
            Adv_RefreshSlotRow(slot, 0);
            ShowHoverHint();
        } else {
            Adv_RefuseSlot(this, Adv_SlotText(slot, "にセーブできませんでした").c_str());
        }
        back();
        return;
    }
    // A load: the slot's file is tested again, since it may have changed
    // since the list showed it; a failing one is refused as an empty slot
    // and nothing of the game changes.
    if (!Adv_SlotLoadable(slot)) {
        Adv_RefuseSlot(this, Adv_SlotText(slot, "にはセーブされていません").c_str());
        back();
        return;
    }
    if (Config.optAutoSaveBeforeLoad && slot < SAVE_AUTO_FIRST && !CurrentTitle &&
        Adv_SaveFiles.autoSave)
        Adv_SaveFiles.autoSave(-1);
    if (fromList)
        CloseSlotList();
    ResetScene(50);
    Adv_SetSystemState(SYS_LOADING);
    Adv_SetWaitState(WAIT_STOPPED);
}

void AdventureGame::AnswerLeaveConfirmation(bool quit) {
    const bool fromConfig = confirmFrom == SYS_CONFIG;
    if (ConfirmResult != 1) {
        Adv_SetSystemState(fromConfig ? SYS_CONFIG : SYS_SLOT_LIST);
        return;
    }
    if (fromConfig)
        CloseConfigMenu();
    else
        CloseSlotList();
    if (!quit) {
        ResetScene(50);
        Adv_SetSystemState(SYS_TO_TITLE);
        Adv_SetWaitState(WAIT_STOPPED);
        return;
    }
    ResetScene(200);
    Adv_PlaySystemVoice(12);
    Adv_SetSystemState(SYS_QUITTING);
    Adv_SetWaitState(WAIT_STOPPED);
    if (ScreenObject* plate = Screen_New(SCREEN_EXIT_PICTURE))
        Adv_AddObject(plate, nullptr);
}

// ---------------------------------------------------------------------------
// The scene reset.

void AdventureGame::ResetScene(int32_t time) {
    ClearHover();
    Adv_CloseMessageWindow();
    ClearMessage();
    Adv_HideNameWindow();
    Adv_HideNameText();
    Adv_HideFaceIcon();
    FadeToBlack(time, 100, 320, 240, 0);
    Bgm_FadeOut(time);
    Save.bgm = -1;
    Save.bgmVolume = 0;
    if (ObjManager)
        for (ScreenObject* obj : ObjManager->Layer(LAYER_SOUND))
            if (obj && obj->kind < 0)
                obj->Kill();
    for (int32_t i = 0; i < SOUND_SLOT_COUNT; ++i) {
        if (SoundSlots[i])
            SoundSlots[i]->FadeOut(time, 0);
        SoundSlots[i] = nullptr;
        Save.soundName[i][0] = '\0';
        Save.soundVolume[i] = 0;
    }
    Adv_RemoveBackground();
    for (int32_t i = 0; i < STAND_SLOT_COUNT; ++i) {
        if (StandSlots[i])
            StandSlots[i]->Kill();
        StandSlots[i] = nullptr;
        Save.standKind[i] = -1;
    }
    if (CurrentVoice)
        CurrentVoice->Kill();
    Adv_ClearBacklog();
    if (CurrentTitle) {
        CurrentTitle->Kill();
        ReplayScene = -1;
    }
    if (CurrentGameOver)
        CurrentGameOver->Kill();
}

// ---------------------------------------------------------------------------
// The end of a load.

void AdventureGame::RestartLoadedScript() {
    const int32_t slot = slotChosen;
    bool ok = loadFailed == 0;
    const bool noticeShown = loadFailed != 0;
    loadFailed = 0;
    if (ok) {
        char name[sizeof Save.scriptName + 1] = {};
        std::memcpy(name, Save.scriptName, sizeof Save.scriptName);
        const int32_t label = Save.scriptLabel, count = Save.commandCount;
        // The name comes from the file: it is looked up in the adventure's
        // archive only (without one a script opens as a path).
        ok = name[0] != '\0' && AdvArchive && AdvScript && AdvScript->Open(AdvArchive, name);
        if (ok) {
            // Opening jumps to the label and starts its count afresh: the
            // saved count is what the replay passes.
            LoadScript(name, label);
            Save.commandCount = count;
            CommandCounter = 0;
        }
    }
    if (!ok) {
        if (!noticeShown)
            Adv_RefuseSlot(this, Adv_SlotText(slot, "にはセーブされていません").c_str());
        LoadScript("System.bin", 1);
        Adv_SetWaitState(WAIT_RUNNING);
        Adv_SetSystemState(SYS_NORMAL);
        rememberedState = SYS_NORMAL;
        return;
    }
    Adv_SetSystemState(SYS_NORMAL);
    rememberedState = SYS_NORMAL;
    if (ScriptWaitState == WAIT_BATTLE_START)
        SCR_BattleRun(1);
    ShowNotice(Adv_SlotText(slot, "をロードしました").c_str(), 0);
}
