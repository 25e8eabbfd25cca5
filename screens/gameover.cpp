/*
 * Runs the game over screen as a state machine: it clears the scene, waits for the fade, shows the
 * picture, starts the music, brings in the sign and then offers a menu. GameOver owns the flow and
 * the input, while each GameOverMenu item runs its own fades and highlight and is told only to
 * show, hide, close or take the selection. A decision is stored in choice and carried out only
 * after the closing fade, except for the load item, which hides the screen so that Show can bring
 * it back.
 */
#include "screens/gameover.h"

#include <cstdio>
#include <string>

#include "adv/advgame.h"
#include "adv/ani.h"
#include "adv/imagecache.h"
#include "adv/saveload.h"
#include "adv/savestate.h"
#include "adv/screenclasses.h"
#include "adv/sysmenus.h"
#include "battle/battle.h"
#include "battle/scenario.h"
#include "platform/host/host.h"
#include "platform/host/host_files.h"
#include "platform/input/input.h"
#include "platform/io/archives.h"
#include "platform/io/random.h"

namespace {

const ScreenClassRegistrar kRegisterGameOver(SCREEN_GAME_OVER,
                                             []() -> ScreenObject* { return new GameOver; });

constexpr int32_t kPicture = 451;
constexpr int32_t kTrack = 11;
constexpr int32_t kFadeTime = 50;
constexpr int32_t kSeCursor = 0;
constexpr int32_t kSeSelect = 1;

// The numbers index items, are stored in choice, appear in the trace and pick the cell each item
// draws, so they must change together with the picture.
enum Item : int32_t { ITEM_RETRY = 0, ITEM_RETRY_EARLIER = 1, ITEM_LOAD = 2, ITEM_TITLE = 3 };

// The save slot a retry item reopens.
int32_t RetrySlot(int32_t item) {
    return item == ITEM_RETRY ? SAVE_RETRY_BATTLE : SAVE_RETRY_CHOICE;
}

AniFile* CachedAni(const char* name) {
    return AnimCache ? AnimCache->Get(AdvArchive, name, 1) : nullptr;
}

// The pointer is cleared even when the cache has already gone, so a second call does nothing.
void ReleaseAni(AniFile** ani) {
    if (*ani && AnimCache)
        AnimCache->Release(*ani);
    *ani = nullptr;
}

// The slot's file opens (whether it would load is tested when it is chosen).
bool SlotFileOpens(int32_t slot) {
    char path[32];
    Save_SlotPath(slot, path, sizeof path);
    const int file = Host_OpenFile(path, HOST_OPEN_READ);
    if (file < 0)
        return false;
    Host_CloseFile(file);
    return true;
}

// A retry file that would not load, refused as an empty slot (the red
// notice by its file number, the fail sound).
void RefuseRetry(int32_t slot) {
    if (!AdvGame)
        return;
    char text[64];
    std::snprintf(text, sizeof text, "%d番にはセーブされていません", slot + 1);
    Adv_RefuseSlot(AdvGame, text);
}

}  // namespace

// ---------------------------------------------------------------------------
// GameOver

void GameOver::Init(const ObjectParams*) {
    Host_Trace("gameover", "");
    signAni = CachedAni("GameOver.ani");
    // The reset kills an earlier game over, so this one is current after it.
    if (AdvGame) {
        AdvGame->ResetScene(kFadeTime);
        AdvGame->ResetGameState();
    }
    CurrentGameOver = this;
    // The manager is given the addresses of these members, which is why Release takes back each
    // watch before the object goes.
    if (ObjManager) {
        ObjManager->WatchPointers(items, GAMEOVER_ITEMS);
        ObjManager->WatchPointer(&selected);
    }
    state = GAMEOVER_START;
}

void GameOver::Release() {
    ReleaseAni(&signAni);
    if (ObjManager) {
        for (GameOverMenu*& item : items)
            ObjManager->Unwatch(&item);
        ObjManager->Unwatch(&selected);
    }
    if (CurrentGameOver == this)
        CurrentGameOver = nullptr;
}

void GameOver::Update() {
    switch (state) {
        case GAMEOVER_START:
            // The reset in Init may still be fading; the battle is released and the picture set
            // only once no transition runs.
            if (CurrentTransition)
                break;
            SCR_BattleReady();
            Adv_SetWaitState(WAIT_GAME_OVER);
            Bat_Release();
            if (AdvGame) {
                AdvGame->SetBackground(kPicture, 0, 100, 100, 100);
                AdvGame->MosaicFromBlack(kFadeTime, 0);
            }
            state = GAMEOVER_MUSIC;
            break;
        case GAMEOVER_MUSIC:
            if (CurrentTransition)
                break;
            // The track is noted in Save as well as played, and Close clears it there again.
            Save.bgm = kTrack;
            Bgm_PlayFade(kTrack, 100, 100, 0, 0);
            state = GAMEOVER_SIGN;
            break;
        case GAMEOVER_SIGN:
            // At 8 a frame the sign needs 32 frames from 0 to 256, and the menu is built on the
            // last of them.
            value += 8;
            if (value >= 256) {
                value = 256;
                BuildMenu();
                state = GAMEOVER_WAIT;
            }
            break;
        case GAMEOVER_WAIT:
            // The items are added together and fade in at the same pace, so the first one stands
            // for all of them.
            if (items[ITEM_RETRY] && items[ITEM_RETRY]->state != GAMEOVER_ITEM_IDLE)
                break;
            if (!selected && items[ITEM_RETRY])
                Select(items[ITEM_RETRY]);
            state = GAMEOVER_MENU;
            break;
        case GAMEOVER_MENU:
            MenuInput();
            break;
        case GAMEOVER_CLOSING:
            // The sign sinks for 32 frames, then the state waits for the fade to black, so the
            // background is removed unseen.
            if (value > 0) {
                value -= 8;
                break;
            }
            if (CurrentTransition)
                break;
            Adv_RemoveBackground();
            switch (choice) {
                case ITEM_RETRY:
                case ITEM_RETRY_EARLIER: {
                    // The restart names the slot it reopens and, should the
                    // file fail now, refuses it and goes to the title.
                    const int32_t slot = RetrySlot(choice);
                    // Decide has only checked the file; the load itself happens here, behind the
                    // black screen. A load hook that is not set counts as a failure.
                    const bool loaded = Adv_SaveFiles.load && Adv_SaveFiles.load(slot);
                    if (AdvGame) {
                        AdvGame->slotChosen = slot;
                        if (!loaded) {
                            RefuseRetry(slot);
                            AdvGame->loadFailed = 1;
                        }
                    }
                    Adv_SetSystemState(SYS_LOAD_RESTART);
                    break;
                }
                case ITEM_TITLE:
                    if (AdvGame)
                        AdvGame->LoadScript("System.bin", 1);
                    Adv_SetWaitState(WAIT_RUNNING);
                    Adv_SetSystemState(SYS_NORMAL);
                    break;
                default:
                    break;
            }
            Kill();
            break;
        // While hiding or hidden the menu takes no input. Showing returns straight to
        // GAMEOVER_MENU, which keeps the selection made before.
        case GAMEOVER_HIDING:
            value -= 16;
            if (value <= 0) {
                value = 0;
                state = GAMEOVER_HIDDEN;
            }
            break;
        case GAMEOVER_SHOWING:
            value += 16;
            if (value >= 256) {
                value = 256;
                state = GAMEOVER_MENU;
            }
            break;
        default:
            break;
    }
}

void GameOver::BuildMenu() {
    int32_t y = 280;
    const bool earlier = SlotFileOpens(SAVE_RETRY_CHOICE);
    for (int32_t i = 0; i < GAMEOVER_ITEMS; ++i) {
        // A skipped item leaves its entry null and takes no room: the rows are 280, 316 and 352
        // without it, and 280, 316, 352 and 388 with it. Code that walks items must therefore test
        // for null.
        if (i == ITEM_RETRY_EARLIER && !earlier)
            continue;
        ObjectParams p;
        p.w[1] = i;
        p.w[2] = 320;
        p.w[3] = y;
        items[i] = static_cast<GameOverMenu*>(Adv_AddObject(new GameOverMenu, &p));
        y += 36;
    }
}

int32_t GameOver::SelectedIndex() const {
    for (int32_t i = 0; i < GAMEOVER_ITEMS; ++i)
        if (selected && items[i] == selected)
            return i;
    return -1;
}

// The old item is left before the new one is entered, and choosing the same item again restarts
// its glow. Null just drops the selection.
void GameOver::Select(GameOverMenu* item) {
    if (selected)
        selected->PointerLeave();
    selected = item;
    if (selected)
        selected->PointerEnter();
}

void GameOver::MenuInput() {
    // A click counts only on the item already selected; a press on another item first moves the
    // selection there, further down.
    const bool click = (AdvMouse.buttons & ADVMOUSE_LEFT_PRESSED) && selected &&
                       selected->HitTestPixel(AdvMouse.x, AdvMouse.y);
    if (click || (GameInput.pressed & BTN_A)) {
        Decide();
        // Decide may have closed the menu and emptied items, so nothing below may run after it.
        return;
    }
    const int32_t from = SelectedIndex();
    if (GameInput.repeat & (BTN_UP | BTN_DOWN)) {
        // Up is a step of one less than the item count, which keeps the remainder from going
        // negative: with four items, up from 0 gives 3. Up wins if both keys are held.
        const int32_t delta = (GameInput.repeat & BTN_UP) ? GAMEOVER_ITEMS - 1 : 1;
        int32_t i = from < 0 ? 0 : from;
        do {
            i = (i + delta) % GAMEOVER_ITEMS;
        } while (!items[i] && i != from);
        if (items[i]) {
            Select(items[i]);
            Adv_PlaySystemSe(kSeCursor);
        }
        return;
    }
    // A hidden cursor must not take the selection back from the keys.
    if (!AdvGame || !AdvGame->cursorVisible)
        return;
    for (GameOverMenu* item : items) {
        if (!item || item == selected || !item->HitTestPixel(AdvMouse.x, AdvMouse.y))
            continue;
        Select(item);
        Adv_PlaySystemSe(kSeCursor);
    }
}

void GameOver::Decide() {
    const int32_t index = SelectedIndex();
    if (index < 0)
        return;
    // The choice is traced before it is tested, so a refused retry appears in the trace too.
    Host_Trace("gameover", "choice " + std::to_string(index));
    switch (index) {
        case ITEM_RETRY:
        case ITEM_RETRY_EARLIER: {
            // A retry file that would not load is refused here, while the
            // menu can still offer the other items.
            const int32_t slot = RetrySlot(index);
            if (!Adv_SaveFiles.check || !Adv_SaveFiles.check(slot)) {
                RefuseRetry(slot);
                return;
            }
            // Close does not touch choice, and GAMEOVER_CLOSING reads it once the fades are over.
            choice = index;
            Close();
            Adv_PlaySystemSe(kSeSelect);
            break;
        }
        case ITEM_TITLE:
            choice = index;
            Close();
            Adv_PlaySystemSe(kSeSelect);
            break;
        case ITEM_LOAD:
            // Hide keeps the items and the selection, unlike Close, since this choice may lead
            // back here.
            Hide();
            if (AdvGame)
                AdvGame->OpenSlotList(1);
            // The script waits as for a message (4), not as for the
            // script's own slot list, so that leaving the list shows this
            // screen again.
            Adv_SetWaitState(WAIT_MESSAGE);
            Adv_SetSystemState(SYS_SLOT_LIST_OPENING);
            Adv_PlaySystemSe(kSeSelect);
            break;
        default:
            break;
    }
}

void GameOver::Forget() {
    for (GameOverMenu*& item : items)
        item = nullptr;
    selected = nullptr;
}

void GameOver::Close() {
    for (GameOverMenu* item : items)
        if (item)
            item->Close();
    // The items fade out over 16 frames and then kill themselves, so the pointers are dropped now
    // and Kill will not reach for them later.
    Forget();
    if (AdvGame)
        AdvGame->FadeToBlack(kFadeTime, 100, 320, 240, 0);
    Bgm_FadeOut(kFadeTime);
    Save.bgm = -1;
    Save.bgmVolume = 0;
    value = 256;
    state = GAMEOVER_CLOSING;
}

void GameOver::Hide() {
    for (GameOverMenu* item : items)
        if (item)
            item->Hide();
    value = 256;
    state = GAMEOVER_HIDING;
}

void GameOver::Show() {
    for (GameOverMenu* item : items)
        if (item)
            item->Show();
    // The system state is set back to modal, as opening the slot list had changed it.
    Adv_SetSystemState(SYS_MODAL);
    value = 0;
    state = GAMEOVER_SHOWING;
}

void GameOver::Kill() {
    // This ends items still on screen at once, without their fade; after Close there are none left
    // here.
    for (GameOverMenu* item : items)
        if (item)
            item->Kill();
    Forget();
    if (CurrentGameOver == this)
        CurrentGameOver = nullptr;
    ScreenObject::Kill();
}

void GameOver::Draw() {
    Image* screen = ScreenImage;
    if (!screen || !signAni)
        return;
    switch (state) {
        case GAMEOVER_SIGN: {
            // The sign shrinks as it brightens: the scale is 512 at value 0, 384 at 128 and 256 at
            // the end, the scale at which it then stays.
            const int32_t s = 512 - value;
            signAni->DrawScaled(screen, 320, 200, s, s, 0, 1, IMG_SUB, value);
            signAni->DrawScaled(screen, 320, 200, s, s, 0, 0, IMG_ADD, value);
            break;
        }
        case GAMEOVER_WAIT:
        case GAMEOVER_MENU: {
            // The sign flickers by the shared random numbers.
            const int32_t r1 = Sys_Rand() % 128;
            const int32_t r2 = Sys_Rand() % 32;
            signAni->Draw(screen, 320, 200, 0, 1, IMG_SUB, 256 - r1);
            signAni->Draw(screen, 320, 200, 0, 0, IMG_ADD, 256 - r2);
            break;
        }
        case GAMEOVER_CLOSING:
        case GAMEOVER_HIDING:
        case GAMEOVER_SHOWING:
            signAni->Draw(screen, 320, 200, 0, 1, IMG_SUB, value);
            signAni->Draw(screen, 320, 200, 0, 0, IMG_ADD, value);
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------
// GameOverMenu

void GameOverMenu::Init(const ObjectParams* params) {
    index = params ? params->Word(1) : 0;
    x = params ? params->Word(2) : 0;
    y = params ? params->Word(3) : 0;
    ani = CachedAni("GameOverMenu.ani");
    anim = 1;
    tick = 0;
    selectedFlag = 0;
    glow = 0;
    glowStep = 4;
    value = 0;
    state = 0;
}

void GameOverMenu::Release() {
    ReleaseAni(&ani);
}

void GameOverMenu::Update() {
    switch (state) {
        case 0:
            value += 16;
            if (value >= 256) {
                // In the idle state value is no longer the fade but the size of the highlight, so
                // it starts again from 0.
                value = 0;
                state = GAMEOVER_ITEM_IDLE;
            }
            break;
        case GAMEOVER_ITEM_IDLE:
            if (selectedFlag) {
                if (value < 256) {
                    // The highlight opens in 8 frames, and only then does the glow swing between 0
                    // and 160, 40 frames each way.
                    value += 32;
                } else {
                    glow += glowStep;
                    if (glow <= 0 || glow >= 160)
                        glowStep = -glowStep;
                }
            } else if (value > 0) {
                // The highlight closes at the same pace; glow keeps its level, but is drawn at the
                // shrinking size and reset by the next PointerEnter.
                value -= 32;
            }
            break;
        case 2:
            value -= 16;
            if (value <= 0) {
                value = 0;
                // State 3 neither moves nor draws; Show starts the item again from state 0.
                state = 3;
            }
            break;
        case 4:
            value -= 16;
            if (value <= 0)
                Kill();
            break;
        default:
            break;
    }
}

void GameOverMenu::Show() {
    value = 0;
    state = 0;
}

void GameOverMenu::Hide() {
    value = 256;
    state = 2;
}

void GameOverMenu::Close() {
    value = 256;
    state = 4;
}

void GameOverMenu::PointerEnter() {
    // Only the flag and the glow are set, so an item selected while it is still fading in opens
    // its highlight once it is idle.
    selectedFlag = 1;
    glow = 0;
    glowStep = 4;
}

void GameOverMenu::PointerLeave() {
    selectedFlag = 0;
}

void GameOverMenu::Draw() {
    Image* screen = ScreenImage;
    if (!screen || !ani)
        return;
    switch (state) {
        case 0:
        case 2:
        case 4:
            // The same cell is subtracted two pixels down and right before it is added in place,
            // which gives the text a shadow.
            ani->Draw(screen, x + 2, y + 2, 0, index, IMG_SUB, value);
            ani->Draw(screen, x, y, 0, index, IMG_ADD, value);
            break;
        case GAMEOVER_ITEM_IDLE:
            ani->Draw(screen, x + 2, y + 2, 0, index, IMG_SUB, 256);
            ani->Draw(screen, x, y, 0, index, IMG_ADD, 256);
            if (value > 0)
                ani->DrawScaled(screen, x, y, 256, value, 1, 0, IMG_ADD, value);
            if (glow > 0)
                ani->DrawScaled(screen, x, y, 256, value, 1, 1, IMG_ADD, glow);
            break;
        default:
            break;
    }
}
