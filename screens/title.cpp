/*
 * Runs the title screen: a background, a set of logos and a menu, made as child objects by one
 * controlling object that reads the input. The controller steps through states. It waits for the
 * last menu item to settle, takes a choice, then either hides the children and shows them again
 * later (config menu, gallery) or closes them for good (start, exit). Each child animates itself
 * with its own state number and the shared words value, step and total. Child pointers may turn
 * null at any time, because the object manager clears them, so they are tested before use.
 */
#include "screens/title.h"

#include <cstdio>
#include <string>

#include "adv/advgame.h"
#include "adv/ani.h"
#include "adv/backlog.h"
#include "adv/imagecache.h"
#include "adv/screenclasses.h"
#include "battle/battle.h"
#include "platform/host/host.h"
#include "platform/host/host_input.h"
#include "platform/input/input.h"
#include "platform/io/archives.h"
#include "platform/io/debug.h"
#include "platform/sound/soundbuffer.h"

namespace {

const ScreenClassRegistrar kRegisterTitle(SCREEN_TITLE,
                                          []() -> ScreenObject* { return new Title; });

// The title music and the fade of leaving the title (hundredths of a second).
constexpr int32_t kTitleTrack = 39;
constexpr int32_t kCloseFadeTime = 200;

// System sounds and voices of the menu.
constexpr int32_t kSeCursor = 0;
constexpr int32_t kSeSelect = 1;
constexpr int32_t kSeCancel = 2;
constexpr int32_t kSeStart = 6;
constexpr int32_t kVoiceTitle = 0;
constexpr int32_t kVoiceStart = 2;
constexpr int32_t kVoiceConfig = 8;
constexpr int32_t kVoiceFarewell = 12;

enum MenuItem : int32_t { ITEM_START = 0, ITEM_CONFIG = 1, ITEM_EXIT = 2 };

// The gallery's states, in which the background shows nothing of its own.
constexpr uint32_t kGalleryStates = SYS_GALLERY | 0x1000000;

void TraceMenu(const char* what, int32_t index) {
    Host_Trace("menu", std::string("title ") + what + " " + std::to_string(index));
}

// value x n / total, 0 while total is 0.
int32_t Part(int32_t value, int32_t n, int32_t total) {
    return total != 0 ? static_cast<int32_t>(int64_t{value} * n / total) : 0;
}

// The picture belongs to the cache and may be shared, so it goes back through ReleasePicture and
// is not deleted. Null when there is no cache.
Image* CachedPicture(const char* name) {
    return ImgCache ? ImgCache->Get(AdvArchive, name, 0) : nullptr;
}

// Clears the caller's pointer even when the cache is already gone, so a second call does nothing.
void ReleasePicture(Image** picture) {
    if (*picture && ImgCache)
        ImgCache->Release(*picture);
    *picture = nullptr;
}

AniFile* CachedAni(const char* name) {
    return AnimCache ? AnimCache->Get(AdvArchive, name, 1) : nullptr;
}

void ReleaseAni(AniFile** ani) {
    if (*ani && AnimCache)
        AnimCache->Release(*ani);
    *ani = nullptr;
}

template <class T>
T* AddChild(T* child, int32_t index) {
    ObjectParams p;
    p.w[1] = index;
    return static_cast<T*>(Adv_AddObject(child, &p));
}

}  // namespace

// ---------------------------------------------------------------------------
// Title

void Title::Init(const ObjectParams*) {
    Host_Trace("screen", "open Title");
    if (AdvGame)
        AdvGame->ResetGameStateKeepingScript();
    Bat_ResetExpRecords();
    CurrentTitle = this;
    Save.screenFill = 0;
    for (int32_t i = 0; i < TITLE_LOGO_COUNT; ++i)
        logos[i] = AddChild(new TitleLogo, i);
    for (int32_t i = 0; i < TITLE_MENU_COUNT; ++i)
        menu[i] = AddChild(new TitleMenu, i);
    background = AddChild(new TitleBackground, 0);
    // A child deleted before the title (a layer cleared) is not named after.
    if (ObjManager) {
        ObjManager->WatchPointers(logos, TITLE_LOGO_COUNT);
        ObjManager->WatchPointers(menu, TITLE_MENU_COUNT);
        ObjManager->WatchPointer(&background);
    }
    // No item is chosen until the menu has come in, so the first Select has no earlier item to
    // leave.
    selected = -1;
    state = TITLE_APPEARING;
}

// The manager holds the addresses of these pointer slots. They must be withdrawn before the
// title's memory goes, or a later deletion of a child would write into freed memory.
void Title::Release() {
    Host_Trace("screen", "close Title");
    if (CurrentTitle == this)
        CurrentTitle = nullptr;
    if (ObjManager) {
        for (TitleLogo*& logo : logos)
            ObjManager->Unwatch(&logo);
        for (TitleMenu*& item : menu)
            ObjManager->Unwatch(&item);
        ObjManager->Unwatch(&background);
    }
}

void Title::Update() {
    // Killed earlier in this frame (the scene reset at a replay's end): the
    // title does nothing more.
    if (dead)
        return;
    // The exit item starts last, so once it is idle the others have come in too. A missing item
    // counts as idle, so that its loss cannot hold the title up.
    const bool lastIdle = !menu[ITEM_EXIT] || menu[ITEM_EXIT]->state == TITLE_MENU_IDLE;
    switch (state) {
        case TITLE_APPEARING:
            if (!lastIdle)
                break;
            Adv_PlaySystemVoice(kVoiceTitle);
            Select(ITEM_START);
            Adv_SetWaitState(WAIT_MESSAGE);
            state = TITLE_MENU;
            break;
        case TITLE_MENU:
            MenuInput();
            break;
        case TITLE_CONFIG:
            // Without a config menu to open, nothing would bring the title
            // back: it comes back as from a closed menu.
            if (!ConfigMenuObject && SystemState == SYS_CONFIG_OPENING) {
                Sys_DebugPrint("Title: no config menu opened; the title is shown again");
                // Show also sets SYS_TITLE and TITLE_RETURNING, so this branch runs once and not
                // on each frame.
                Show();
                Adv_PlaySystemSe(kSeCancel);
            }
            break;
        case TITLE_RETURNING:
            if (lastIdle)
                state = TITLE_MENU;
            break;
        case TITLE_STARTING:
            if (CurrentTransition)
                break;
            // The script behind command 0 plays the new game: its position stays.
            Adv_ClearBacklog();
            if (AdvGame)
                AdvGame->ResetGameStateKeepingScript();
            // The menu put the adventure into WAIT_MESSAGE when it came up; the wait state has to
            // go back to WAIT_RUNNING before the title disappears.
            Adv_SetSystemState(SYS_NORMAL);
            Adv_SetWaitState(WAIT_RUNNING);
            Kill();
            break;
        case TITLE_QUITTING:
            if (CurrentTransition)
                break;
            Adv_SetSystemState(SYS_LEAVING);
            Kill();
            break;
        case TITLE_EXTRA:
            // The gallery has gone after its closing fade: the title comes
            // back with its music, which the gallery faded out. A scene
            // chosen there is replayed meanwhile (the adventure starts it);
            // the title waits behind it until the scene reset kills it.
            if (CurrentExtraMode || ReplayScene >= 0)
                break;
            Bgm_Play(kTitleTrack, 100, 0);
            Show();
            break;
        case TITLE_OPEN_EXTRA:
            if (CurrentTransition)
                break;
            if (ScreenObject* extra = Screen_New(SCREEN_EXTRA_MODE)) {
                ObjectParams p;
                p.w[1] = static_cast<intptr_t>(SYS_GALLERY_CG);
                Adv_AddObject(extra, &p);
                state = TITLE_EXTRA;
            } else {
                // No gallery: the title comes back.
                Show();
                Adv_PlaySystemSe(kSeCancel);
            }
            break;
        default:
            break;
    }
}

// At most one action is taken per frame, in the order decide, gallery, keys, pointer. The early
// returns keep a key press and a pointer move from both changing the selection in the same frame.
void Title::MenuInput() {
    TitleMenu* current = selected >= 0 ? menu[selected] : nullptr;
    // A click decides only on the item already selected. A click on another item falls through to
    // the pointer loop, which merely selects it, and a further press is needed to decide.
    const bool click = (AdvMouse.buttons & ADVMOUSE_LEFT_PRESSED) && current &&
                       current->HitTestPixel(AdvMouse.x, AdvMouse.y);
    if (click || (GameInput.pressed & BTN_A)) {
        Decide();
        return;
    }
    if (GameInput.pressed & BTN_C) {
        // The gallery, opened as the config menu is.
        Host_Trace("menu", "title extra");
        Hide();
        Adv_PlaySystemSe(kSeSelect);
        state = TITLE_OPEN_EXTRA;
        return;
    }
    if (GameInput.repeat & (BTN_UP | BTN_DOWN)) {
        const int32_t from = selected >= 0 ? selected : ITEM_START;
        // Going up adds count - 1 instead of subtracting 1, which keeps the left side of the
        // remainder from turning negative: with three items, up from 0 gives (0 + 2) % 3 = 2. Up
        // wins when both keys are held.
        const int32_t delta = (GameInput.repeat & BTN_UP) ? TITLE_MENU_COUNT - 1 : 1;
        Select((from + delta) % TITLE_MENU_COUNT);
        Adv_PlaySystemSe(kSeCursor);
        return;
    }
    // With the cursor hidden, a pointer resting on an item does not pull the selection back from
    // the keys.
    if (!AdvGame || !AdvGame->cursorVisible)
        return;
    for (int32_t i = 0; i < TITLE_MENU_COUNT; ++i) {
        if (!menu[i] || i == selected || !menu[i]->HitTestPixel(AdvMouse.x, AdvMouse.y))
            continue;
        Select(i);
        Adv_PlaySystemSe(kSeCursor);
    }
}

// The index must be a valid item, as it is used unchecked. The old item is left before the new one
// is entered, so selecting the same item again ends with it highlighted and its glow restarted.
void Title::Select(int32_t index) {
    if (selected >= 0 && menu[selected])
        menu[selected]->PointerLeave();
    selected = index;
    if (menu[index])
        menu[index]->PointerEnter();
    TraceMenu("select", index);
}

// Close and Hide leave the title's state alone, so each branch sets the state that Update is to
// wait in.
void Title::Decide() {
    TraceMenu("decide", selected);
    switch (selected) {
        case ITEM_START:
            Adv_PlaySystemVoice(kVoiceStart);
            Close();
            state = TITLE_STARTING;
            Adv_PlaySystemSe(kSeStart);
            break;
        case ITEM_CONFIG:
            Adv_PlaySystemVoice(kVoiceConfig);
            Hide();
            if (AdvGame)
                AdvGame->OpenConfigMenu();
            Adv_SetSystemState(SYS_CONFIG_OPENING);
            state = TITLE_CONFIG;
            Adv_PlaySystemSe(kSeSelect);
            break;
        case ITEM_EXIT:
            if (ScreenObject* plate = Screen_New(SCREEN_EXIT_PICTURE))
                Adv_AddObject(plate, nullptr);
            Adv_PlaySystemVoice(kVoiceFarewell);
            Bgm_FadeOut(kCloseFadeTime);
            Close();
            state = TITLE_QUITTING;
            Adv_PlaySystemSe(kSeSelect);
            break;
        default:
            break;
    }
}

// Starts the final fade, whose end TITLE_STARTING and TITLE_QUITTING wait for through
// CurrentTransition. Track -1 with volume 0 makes the saved state forget the title music.
void Title::Close() {
    if (AdvGame)
        AdvGame->FadeToBlack(kCloseFadeTime, 100, 320, 240, 0);
    Save.bgm = -1;
    Save.bgmVolume = 0;
    for (TitleMenu* item : menu)
        if (item)
            item->Close();
    for (TitleLogo* logo : logos)
        if (logo)
            logo->Close();
    if (background)
        background->Close();
    // The closed children fade and kill themselves. Dropping the pointers keeps the title's own
    // Kill from cutting them off in the middle of that.
    ForgetChildren();
}

void Title::ForgetChildren() {
    for (TitleMenu*& item : menu)
        item = nullptr;
    for (TitleLogo*& logo : logos)
        logo = nullptr;
    background = nullptr;
}

// Counterpart of Hide. The title goes to TITLE_RETURNING, not straight to TITLE_MENU, so input is
// ignored until the items have come in again.
void Title::Show() {
    Adv_SetSystemState(SYS_TITLE);
    Save.screenFill = 0;
    for (TitleMenu* item : menu)
        if (item)
            item->Show();
    for (TitleLogo* logo : logos)
        if (logo)
            logo->Show();
    if (background)
        background->Show();
    state = TITLE_RETURNING;
}

void Title::Hide() {
    for (TitleMenu* item : menu)
        if (item)
            item->Hide();
    for (TitleLogo* logo : logos)
        if (logo)
            logo->Hide();
    if (background)
        background->Hide();
}

// Takes along the children still held; after Close there are none. CurrentTitle is cleared here
// and not just in Release, so that it does not name a dead title until the object is deleted.
void Title::Kill() {
    if (background)
        background->Kill();
    for (TitleLogo* logo : logos)
        if (logo)
            logo->Kill();
    for (TitleMenu* item : menu)
        if (item)
            item->Kill();
    if (CurrentTitle == this)
        CurrentTitle = nullptr;
    ScreenObject::Kill();
}

// ---------------------------------------------------------------------------
// TitleBackground

void TitleBackground::Init(const ObjectParams*) {
    layer = LAYER_BACKGROUND;
    weapon = CachedPicture("TitleWeapon.bmp");
    picture = CachedPicture("TitleBG.bmp");
    if (picture)
        picture->LoadMask(AdvArchive, "TitleBG-msk.fil");
    notice = CachedPicture("TitleCopyright.bmp");
    version = CachedPicture("TitleVersion.bmp");
    // Owned by this object and deleted in Release, unlike the cached pictures around it.
    blank = new Image(640, 480, 0);
    sound = SndCache ? SndCache->Get(AdvArchive, "Title02.wav") : nullptr;
}

void TitleBackground::Release() {
    ReleasePicture(&weapon);
    ReleasePicture(&picture);
    ReleasePicture(&notice);
    ReleasePicture(&version);
    delete blank;
    blank = nullptr;
    if (sound && SndCache)
        SndCache->Release(sound);
    sound = nullptr;
}

// States: 0 start, 1 coming in, 2 shown, 3 fading in, 4 fading out, 5 hidden, 6 closing. The fades
// move value by 16 between 0 and 256, which takes 16 frames.
void TitleBackground::Update() {
    switch (state) {
        case 0:
            Bgm_Play(kTitleTrack, 100, 0);
            if (sound) {
                sound->Play();
                Host_Trace("sound", "start se Title02.wav");
            } else {
                Host_Trace("sound", "start se Title02.wav missing");
            }
            value = 0;
            step = 32;
            total = 528;
            state = 1;
            break;
        case 1:
            value += step;
            // The steps 32 + 31 + ... + 1 add up to 528, so value meets total just as step reaches
            // 0. By then Draw has slid the picture by 32 pixels, from 240 to 272, which is why it
            // is merged at 272. From here on drawing the weapon shows both.
            if (--step <= 0) {
                // The title picture joins the weapon for good.
                if (picture && weapon)
                    picture->BlitMasked(weapon, 272, 0, IMGM_COPY, 256);
                state = 2;
            }
            break;
        case 3:
            value += 16;
            if (value >= 256) {
                value = 256;
                state = 2;
            }
            break;
        case 4:
            value -= 16;
            if (value <= 0) {
                value = 0;
                state = 5;
            }
            break;
        case 6:
            value -= 16;
            if (value <= 0) {
                value = 0;
                Kill();
            }
            break;
        default:
            break;
    }
}

void TitleBackground::Show() {
    state = 3;
    value = 0;
}

void TitleBackground::Hide() {
    state = 4;
    value = 256;
}

void TitleBackground::Close() {
    state = 6;
    value = 256;
}

void TitleBackground::Draw() {
    Image* screen = ScreenImage;
    if (!screen)
        return;
    // While a replayed scene runs, the waiting title covers the screen with a plain fill instead
    // of its pictures.
    if (ReplayScene >= 0) {
        screen->FillRect(0, 0, 640, 480, 0, IMG_COPY, 256);
        return;
    }
    auto plates = [&](int32_t noticeX, int32_t versionX, int32_t param) {
        if (notice)
            notice->Blit(screen, noticeX, 434, IMG_ADD, param);
        if (version) {
            // A subtractive shadow 2 pixels right and down of the plate.
            version->Blit(screen, versionX + 2, 458, IMG_SUB, param);
            version->Blit(screen, versionX, 456, IMG_ADD, param);
        }
    };
    switch (state) {
        case 0:
            if (blank)
                blank->Blit(screen, 0, 0, IMG_COPY, 256);
            break;
        case 1: {
            const int32_t p = Part(value, 32, total);
            const int32_t a = Part(value, 256, total);
            // The two pictures are cross-faded by the frames left: at step 24 the weapon has 192
            // and the title picture (32 - 24) * 8 = 64. The plates slide apart meanwhile and end
            // at x 4 and 480, where the shown state draws them.
            if (weapon)
                weapon->Blit(screen, 0, 0, IMG_LIGHTEN, step * 8);
            if (picture)
                picture->BlitMasked(screen, 240 + p, 0, IMGM_ALPHA, (32 - step) * 8);
            if (notice)
                notice->Blit(screen, 36 - p, 434, IMG_ADD, a);
            if (version) {
                version->Blit(screen, 450 + p, 458, IMG_SUB, a);
                version->Blit(screen, 448 + p, 456, IMG_ADD, a);
            }
            break;
        }
        case 2:
        case 3:
        case 4:
            if (weapon)
                weapon->Blit(screen, 0, 0, IMG_COPY, 256);
            plates(4, 480, state == 2 ? 256 : value);
            break;
        case 5:
            // A hidden title still serves as the backdrop, for example behind the config menu, but
            // leaves the screen alone in the gallery's states.
            if (weapon && !(SystemState & kGalleryStates))
                weapon->Blit(screen, 0, 0, IMG_COPY, 256);
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------
// TitleLogo

void TitleLogo::Init(const ObjectParams* params) {
    index = params ? params->Word(1) : 0;
    frameCounter = 0;
    char name[40];
    snprintf(name, sizeof name, "TitleLogo%02d.bmp", 4 - index);
    // Loaded as a private picture and not through the cache, because the shine is drawn into it.
    // The clean copy is what Restore puts back.
    logo = new Image(AdvArchive, name, 0);
    clean = new Image();
    if (logo->GetSurface() && clean->Create(logo->Width(), logo->Height(), 0))
        logo->Blit(clean, 0, 0, IMG_COPY, 256);
    snprintf(name, sizeof name, "TitleLogo%02d-msk.fil", 4 - index);
    if (logo->GetSurface())
        logo->LoadMask(AdvArchive, name);
    ring = CachedAni("TitleLogoRing.ani");
}

void TitleLogo::Release() {
    delete logo;
    logo = nullptr;
    delete clean;
    clean = nullptr;
    ReleaseAni(&ring);
}

void TitleLogo::Restore() {
    if (logo && clean && clean->GetSurface())
        clean->Blit(logo, 0, 0, IMG_COPY, 256);
}

// States: 0 start, 1 coming in, 2 resting, 3 shining, 4 fading in, 5 fading out, 6 hidden, 7
// closing.
void TitleLogo::Update() {
    switch (state) {
        case 0:
            value = 0;
            step = 32;
            total = 528;
            state = 1;
            break;
        case 1:
            value += step;
            if (--step <= 0) {
                // The head start staggers the shines: logo 0 rests 512 frames, logo 1 rests 496
                // and logo 2 rests 480. Later rounds all rest 512 and shine 64 frames (64 + 63 +
                // ... + 1 = 2080), so the offsets persist.
                value = 16 * index;
                state = 2;
            }
            break;
        case 2:
            if (++value >= 512) {
                value = 0;
                step = 64;
                total = 2080;
                state = 3;
            }
            break;
        case 3:
            value += step;
            if (--step <= 0) {
                value = 0;
                state = 2;
            }
            break;
        case 4:
            value += 16;
            if (value >= 256) {
                value = 16 * index;
                state = 2;
            }
            break;
        case 5:
            value -= 16;
            if (value <= 0) {
                value = 0;
                state = 6;
            }
            break;
        case 7:
            value -= 8;
            if (value <= 0) {
                value = 0;
                Kill();
            }
            break;
        default:
            break;
    }
    frameCounter = (frameCounter + 1) % 720;
}

void TitleLogo::Show() {
    // Hide may have interrupted a shine, whose rings would still be in the picture.
    Restore();
    state = 4;
    value = 0;
}

void TitleLogo::Hide() {
    state = 5;
    value = 256;
}

void TitleLogo::Close() {
    state = 7;
    value = 256;
}

void TitleLogo::Draw() {
    Image* screen = ScreenImage;
    if (!screen || !logo)
        return;
    const int32_t v = value, t = total;
    switch (state) {
        case 1:
            logo->BlitMasked(screen, 80, 0, IMGM_ALPHA, Part(v, 256, t));
            if (index == 1 && ring)
                ring->DrawRotated(screen, 320, 112, Part(v, 128, t), 256 + Part(v, 64, t), 0, 0,
                                  IMG_ADD, 256 - Part(v, 256, t));
            break;
        case 2:
            logo->BlitMasked(screen, 80, 0, IMGM_COPY, 256);
            break;
        case 3: {
            // The shine goes into the logo picture, inside its mask.
            Restore();
            // Restoring first means that the logo holds the rings of just the current frame;
            // otherwise the additive draws would pile up.
            const int32_t param = Part(v, 128, t);
            if (ring) {
                switch (index) {
                    case 1:
                        // Coordinates are those of the logo picture, which is drawn at screen x
                        // 80: 240 here is the screen's middle, 320. The ring grows from nothing to
                        // five times its width (1280 / 256).
                        ring->DrawScaled(logo, 240, 112, Part(v, 1280, t), Part(v, 640, t), 0, 4,
                                         IMG_ADD, param);
                        break;
                    case 2:
                        // Two rings cross in opposite directions and meet at x 240 halfway
                        // through.
                        ring->Draw(logo, Part(v, 480, t), 112, 0, 3, IMG_ADD, param);
                        ring->Draw(logo, 480 - Part(v, 480, t), 112, 0, 3, IMG_ADD, param);
                        break;
                    case 3:
                        // The same crossing, but vertical: between rows 20 and 180, meeting at
                        // 100.
                        ring->Draw(logo, 240, 20 + Part(v, 160, t), 0, 2, IMG_ADD, param);
                        ring->Draw(logo, 240, 180 - Part(v, 160, t), 0, 2, IMG_ADD, param);
                        break;
                    default:
                        break;
                }
            }
            logo->BlitMasked(screen, 80, 0, IMGM_COPY, 256);
            break;
        }
        case 4:
        case 5:
        case 7:
            logo->BlitMasked(screen, 80, 0, IMGM_ALPHA, v);
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------
// TitleMenu

void TitleMenu::Init(const ObjectParams* params) {
    index = params ? params->Word(1) : 0;
    x = 260;
    // Rows 280, 308 and 336 for items 0, 1 and 2.
    y = 28 * (index + 10);
    menuAni = CachedAni("TitleMenu.ani");
    selectedFlag = 0;
    glow = 0;
    glowStep = 4;
}

void TitleMenu::Release() {
    ReleaseAni(&menuAni);
}

// States: 0 start, 1 staggered wait, 2 coming in, TITLE_MENU_IDLE, 4 going out, 5 hidden, 6
// closing. The meaning of value changes with them: a frame count, then slide progress, then the
// strength of the highlight when idle.
void TitleMenu::Update() {
    switch (state) {
        case 0:
            value = 0;
            state = 1;
            break;
        case 1:
            // Item n starts 4 x n frames after item 0.
            if (value == 4 * index) {
                value = 0;
                step = 32;
                total = 528;
                state = 2;
            } else {
                ++value;
            }
            break;
        case 2:
            value += step;
            if (--step <= 0) {
                // Must be reset, because the idle state would read the finished slide's 528 as a
                // highlight strength.
                value = 0;
                state = TITLE_MENU_IDLE;
            }
            break;
        case TITLE_MENU_IDLE:
            // The highlight opens in 8 frames (32 each up to 256). Only then does the glow swing
            // between 0 and 160, 40 frames each way. Once unselected, value runs back to 0 while
            // glow keeps its last level.
            if (selectedFlag) {
                if (value < 256) {
                    value += 32;
                } else {
                    glow += glowStep;
                    if (glow <= 0 || glow >= 160)
                        glowStep = -glowStep;
                }
            } else if (value > 0) {
                value -= 32;
            }
            break;
        case 4:
            value -= step;
            if (--step <= 0)
                state = 5;
            break;
        case 6:
            value -= step;
            if (--step <= 0)
                Kill();
            break;
        default:
            break;
    }
}

// Comes back without the stagger and in 16 steps instead of 32 (16 + 15 + ... + 1 = 136).
// selectedFlag is untouched, so the selected item lights up again once idle.
void TitleMenu::Show() {
    value = 0;
    step = 16;
    total = 136;
    state = 2;
}

// Runs the slide of Show backwards: value starts at the full 136 and is down to 0 when step runs
// out.
void TitleMenu::Hide() {
    value = 136;
    step = 16;
    total = 136;
    state = 4;
}

void TitleMenu::Close() {
    value = 528;
    step = 32;
    total = 528;
    state = 6;
}

void TitleMenu::PointerEnter() {
    selectedFlag = 1;
    glow = 0;
    glowStep = 4;
}

void TitleMenu::PointerLeave() {
    selectedFlag = 0;
}

// Tests a box, not the cell's pixels. Item 0 covers x 61 to 268 and y 269 to 292; the boxes are 24
// rows high on a pitch of 28, so they never overlap and the pointer is on one item at most.
// Without input focus nothing is hit.
bool TitleMenu::HitTestPixel(int32_t px, int32_t py) {
    if (!Host_InputHasFocus())
        return false;
    return x - 200 < px && px <= x + 8 && y - 12 < py && py <= y + 12;
}

void TitleMenu::Draw() {
    Image* screen = ScreenImage;
    if (!screen || !menuAni)
        return;
    switch (state) {
        case 2:
        case 4:
        case 6: {
            // Halfway through a slide the item has half its height (128 of 256) and stands 24
            // pixels left of its place. At the end both meet the idle position, so the change of
            // state does not show.
            const int32_t a = Part(value, 256, total);
            const int32_t dx = Part(value, 48, total);
            menuAni->DrawScaled(screen, x - 46 + dx, y + 2, 256, a, 0, index, IMG_SUB, a);
            menuAni->DrawScaled(screen, x - 48 + dx, y, 256, a, 0, index, IMG_ADD, a);
            break;
        }
        case TITLE_MENU_IDLE:
            menuAni->Draw(screen, x + 2, y + 2, 0, index, IMG_SUB, 256);
            menuAni->Draw(screen, x, y, 0, index, IMG_ADD, 256);
            // The height follows value, so the highlight unfolds and folds vertically, and the
            // glow drawn over it folds with it.
            if (value > 0)
                menuAni->DrawScaled(screen, x + 4, y, 256, value, 1, 0, IMG_ADD, value);
            if (glow > 0)
                menuAni->DrawScaled(screen, x + 4, y, 256, value, 1, 1, IMG_ADD, glow);
            break;
        default:
            break;
    }
}
