/*
 * Runs two bars of three buttons that slide in from outside the screen and fade as they go. Init
 * loads the bar's picture and makes its buttons, which know the bar as their parent and are
 * entered in the shared UiSlots. Each Update moves the bar one step towards the place its state
 * asks for, and Draw works out the opacity from where it stands. The save bar chooses its state
 * itself before every step, while the system bar's Update only follows the state it finds. Release
 * has to undo the links to the buttons before the bar goes.
 */
#include "screens/bars.h"

#include <algorithm>

#include "adv/advgame.h"
#include "adv/config.h"
#include "adv/cursor.h"
#include "adv/image.h"
#include "adv/imagecache.h"
#include "adv/savestate.h"
#include "adv/screenclasses.h"
#include "battle/frames.h"
#include "platform/host/host.h"
#include "platform/io/archives.h"

namespace {

const ScreenClassRegistrar kRegisterSaveBar(SCREEN_SAVE_BAR,
                                            []() -> ScreenObject* { return new SaveBar; });
const ScreenClassRegistrar kRegisterSystemBar(SCREEN_SYSTEM_BAR,
                                              []() -> ScreenObject* { return new SystemBar; });

// Pixels moved per Update, unless optInstantMenus makes the bar jump.
constexpr int32_t kSlide = 4;
// The states in which the save bar belongs to play, and those of the system
// menus during which it stays in.
constexpr uint32_t kPlayStates = SYS_NORMAL | SYS_AUTO;
constexpr uint32_t kMenuStates = 0xE730E8;

struct ButtonPlace {
    int32_t id, x, y, cell;
};
// x 640 here and y 480 in the next table are the first column and row past a 640 x 480 screen, so
// the buttons start out of sight.
constexpr ButtonPlace kSaveBarButtons[3] = {{10, 640, 0, 0}, {21, 640, 424, 1}, {22, 640, 448, 2}};
constexpr ButtonPlace kSystemBarButtons[3] = {
    {23, 392, 480, 0}, {24, 464, 480, 1}, {25, 536, 480, 2}};

bool MouseActive() {
    return AdvGame && AdvGame->cursorVisible;
}

// A screen is up that has the whole screen to itself.
bool ScreenOfItsOwn() {
    return CurrentChapterTitle || CurrentSelectCharacter || CurrentGameOver;
}

// A scene of the gallery is being replayed (the game variable stays set
// until the scenario's end of the replay clears it).
bool ReplayRunning() {
    return ReplayScene >= 0 || Save.GameVars[GAMEVAR_SCENE_REPLAY] != 0;
}

void MakeButtons(ScreenObject* bar, const ButtonPlace (&places)[3], const char* aniName,
                 AniButton* (&out)[3]) {
    for (int32_t i = 0; i < 3; ++i) {
        ObjectParams p;
        p.w[0] = LAYER_DEFAULT;
        p.w[1] = places[i].id;
        p.w[2] = places[i].x;
        p.w[3] = places[i].y;
        p.w[8] = 0;
        p.w[9] = places[i].cell;
        // The bar travels as an integer in a parameter word, which must therefore be wide enough
        // for a pointer.
        p.w[27] = reinterpret_cast<intptr_t>(bar);
        p.SetName(aniName);
        out[i] = static_cast<AniButton*>(Adv_AddObject(new AniButton, &p));
        UiSlots[places[i].id] = out[i];
        // The address of the bar's own array element is registered, so it has to be unwatched
        // before the bar is gone; DropButtons does that.
        if (ObjManager && out[i])
            ObjManager->WatchPointer(&out[i]);
    }
}

// The buttons go with their bar: killed, cut loose from it and out of
// their slots.
void DropButtons(AniButton* (&buttons)[3]) {
    // Taken by reference: &b must be the very address that was watched, and setting b to null must
    // clear the bar's array.
    for (AniButton*& b : buttons) {
        if (!b)
            continue;
        if (ObjManager)
            ObjManager->Unwatch(&b);
        // Searched by pointer, not by id, so a slot that another button has taken since is left
        // alone.
        for (ScreenObject*& slot : UiSlots)
            if (slot == b)
                slot = nullptr;
        if (AdvGame && AdvGame->hovered == b)
            AdvGame->hovered = nullptr;
        // Cut before Kill, so that nothing done there can reach the closing bar through the
        // button.
        b->parent = nullptr;
        b->Kill();
        b = nullptr;
    }
}

Image* LoadPicture(const char* name) {
    return ImgCache && AdvArchive ? ImgCache->Get(AdvArchive, name, 0) : nullptr;
}

// Takes the pointer's address so that the owner's copy is cleared too, even when the cache no
// longer exists.
void ReleasePicture(Image** image) {
    if (ImgCache && *image)
        ImgCache->Release(*image);
    *image = nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// SaveBar

void SaveBar::Init(const ObjectParams*) {
    x = kOut;
    y = 0;
    state = 0;
    held = 0;
    image = LoadPicture("SaveBar.bmp");
    MakeButtons(this, kSaveBarButtons, "SaveBar.ani", buttons);
    Host_Trace("screen", "open SaveBar");
}

void SaveBar::Release() {
    DropButtons(buttons);
    ReleasePicture(&image);
    Host_Trace("screen", "close SaveBar");
}

void SaveBar::PointerEnter() {
    if ((SystemState == SYS_NORMAL || SystemState == SYS_AUTO) && SaveBarEnabled &&
        !CurrentChapterTitle)
        held = 1;
}

void SaveBar::PointerLeave() {
    held = 0;
    if (!Config.optSaveBarPinned)
        state = 0;
}

// The rules in their order, each later one overriding those before.
void SaveBar::Decide() {
    const bool pointerActive = MouseActive();
    const bool pinned = Config.optSaveBarPinned != 0;
    // From here a pointer, a pin or a hold can bring the bar in, but the last test overrules all
    // three: with SkipFlag set, state goes to 1 and straight back to 0.
    if (state == 0) {
        if (pointerActive && AdvMouse.x >= kIn)
            state = 1;
        if (pinned || held)
            state = 1;
        if (!Config.optSaveBarHover || !(SystemState & kPlayStates) || !SaveBarEnabled ||
            SkipFlag || ScreenOfItsOwn() || ReplayRunning())
            state = 0;
    } else {
        // An active pointer takes over from the hold set by PointerEnter; from then on its
        // position decides.
        if (pointerActive)
            held = 0;
        if (pointerActive && AdvMouse.x < kIn)
            state = 0;
        if (pinned)
            state = 1;
        // Shorter than the list for coming in: switching hover off or starting a replay does not
        // by itself send out a bar that is already in.
        if (!(SystemState & kPlayStates) || !SaveBarEnabled || SkipFlag || ScreenOfItsOwn()) {
            state = 0;
            // Without this the old hold would bring the bar back as soon as play went on.
            held = 0;
        }
    }
    if ((SystemState & kMenuStates) || (ScriptWaitState & WAIT_SLOT_LIST))
        state = 1;
}

void SaveBar::Update() {
    Decide();
    // max and min stop the bar exactly at its end when the last step would pass it.
    if (state == 1)
        x = Config.optInstantMenus ? kIn : std::max(kIn, x - kSlide);
    else
        x = Config.optInstantMenus ? kOut : std::min(kOut, x + kSlide);
    // Fully out: a hovered button of the bar (or a slot row) lets go.
    if (x >= kOut && AdvGame && AdvGame->hovered) {
        for (int32_t id = 0; id < UI_BUTTON_COUNT; ++id) {
            if (UiSlots[id] != AdvGame->hovered)
                continue;
            // Only these two kinds let go; a hovered button of another kind stays hovered though
            // the bar is out.
            if (UiButtons[id].kind == 2 || UiButtons[id].kind == 7)
                AdvGame->ClearHover();
            break;
        }
    }
}

void SaveBar::Draw() {
    // 192 when fully in, 32 less for each 4-pixel step, and 0 at 24 pixels out, from where nothing
    // is drawn.
    const int32_t alpha = 192 - (x - kIn) * 8;
    if (image && ScreenImage && alpha > 0)
        image->Blit(ScreenImage, x, y, IMG_ALPHA, alpha);
}

// ---------------------------------------------------------------------------
// SystemBar

void SystemBar::Init(const ObjectParams*) {
    x = 360;
    y = kDown;
    state = 0;
    image = LoadPicture("SystemBar.bmp");
    // The picture comes from the cache and may already carry its mask. A non-null image also means
    // AdvArchive was there, since LoadPicture tests it.
    if (image && !image->HasMask())
        image->LoadMask(AdvArchive, "SystemBar-msk.fil");
    MakeButtons(this, kSystemBarButtons, "SystemBar.ani", buttons);
    Host_Trace("screen", "open SystemBar");
}

void SystemBar::Release() {
    DropButtons(buttons);
    ReleasePicture(&image);
    Host_Trace("screen", "close SystemBar");
}

void SystemBar::Update() {
    if (state == 1)
        y = Config.optInstantMenus ? kUp : std::max(kUp, y - kSlide);
    else
        y = Config.optInstantMenus ? kDown : std::min(kDown, y + kSlide);
}

void SystemBar::Draw() {
    // 256 at kUp, 128 halfway and 0 at kDown, where the draw is skipped. Multiplying before
    // dividing keeps the steps between from being rounded away.
    const int32_t alpha = 256 + (kUp - y) * 256 / (kDown - kUp);
    if (image && ScreenImage && alpha > 0)
        image->BlitMasked(ScreenImage, x, y, IMGM_ALPHA, alpha);
}
