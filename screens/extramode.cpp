/*
 * Runs the gallery of pictures, music and scenes as a state machine: a ramp opens the bands, a tab
 * fills the grid, browsing picks an item, and a decision shows a picture, plays a track or leaves
 * to replay a scene. The grid cells are separate objects that fade and pulse by themselves and
 * work out their item from the page's first row in Config.galleryPage plus their own index. The
 * scroll bar's position therefore has to be stored there before the cells are refreshed. The
 * thumbnails also read SystemState to tell pictures from scenes, so a tab sets it before it
 * creates them.
 */
#include "screens/extramode.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "adv/advgame.h"
#include "adv/ani.h"
#include "adv/config.h"
#include "adv/cursor.h"
#include "adv/imagecache.h"
#include "adv/infotables.h"
#include "adv/savestate.h"
#include "platform/gfx/ddraw.h"
#include "platform/host/host.h"
#include "platform/host/host_input.h"
#include "platform/input/input.h"
#include "platform/io/archives.h"
#include "platform/io/debug.h"

namespace {

const ScreenClassRegistrar kRegisterExtraMode(SCREEN_EXTRA_MODE,
                                              []() -> ScreenObject* { return new ExtraMode; });

// The layout of the three pages.
struct PageDesc {
    uint32_t kind;     // the system state while it is shown
    int32_t children;  // thumbnails or music plates
    int32_t columns;
    int32_t page, rows;  // of the scroll bar
    int32_t caption;
    int32_t items;  // sets, tracks or scenes
};
// The number of children is columns times visible rows: 5 * 4 = 20 thumbnails, 2 * 12 = 24 plates.
// The row arithmetic further down relies on these sizes as plain numbers, so a change here has to
// be carried through the key moves and the placing in OpenTab.
constexpr PageDesc kPages[3] = {
    {SYS_GALLERY_CG, 20, 5, 4, 2, 3, CGINFO_COUNT},
    {SYS_GALLERY_MUSIC, 24, 2, 12, 21, 4, BGMINFO_COUNT},
    {SYS_GALLERY_SCENE, 20, 5, 4, 6, 5, SCENEINFO_COUNT},
};
constexpr int32_t kCgPage = 0, kMusicPage = 1, kScenePage = 2;

// A kind that is neither the picture nor the music page gives the scene page.
int32_t PageOf(uint32_t kind) {
    return kind == SYS_GALLERY_CG ? kCgPage : kind == SYS_GALLERY_MUSIC ? kMusicPage : kScenePage;
}
// The highest first row that still fills the view: 21 - 12 = 9 for music, 6 - 4 = 2 for scenes.
// The picture page has fewer rows than fit (2 - 4), so the result is held at 0 and it does not
// scroll.
int32_t MaxFirstRow(int32_t page) {
    return std::max(0, kPages[page].rows - kPages[page].page);
}

constexpr int32_t kBackVisual = 450;
constexpr int32_t kFadeTime = 27;  // hundredths of a second: 16 frames
// The full ramp is 16 + 15 + ... + 1 = 136, the sum reached when a step of 16 is added and lowered
// by one each frame.
constexpr int32_t kFullRamp = 136, kRampStep = 16;
constexpr int32_t kOutY = -22, kInY = 2, kSlide = 4;
constexpr int32_t kBandH = 24;
constexpr int32_t kBandColour = 8;  // of the UiColours
constexpr int32_t kOuterColour = 4, kInnerColour = 2, kHighlightColour = 1;
constexpr int32_t kCellW = 112, kCellH = 84;
constexpr int32_t kCycle = 64;
constexpr int32_t kReturnButton = 29, kFirstPageButton = 30;
// The three page tabs (72 wide) stand in the top band left of the scroll bar
// (616), which also holds the save bar while a page is shown.
constexpr int32_t kPageButtonX = 376, kPageButtonStep = 80;
constexpr int32_t kBarLeft = 616, kBarTop = 24, kBarRight = 640, kBarBottom = 424;
constexpr int32_t kReturnGroup = 5;  // menuFocus entry of the return button

bool Instant() {
    return Config.optInstantMenus != 0;
}

// Slot 0 may hold an object of another class, or nothing; the cast then gives null, which the
// callers test for.
ScrollBarBase* Bar() {
    return dynamic_cast<ScrollBarBase*>(UiSlots[0]);
}

bool PointerActive() {
    return AdvGame && AdvGame->cursorVisible;
}

// The id of the hovered system button, -1 for none.
int32_t HoveredId() {
    if (!AdvGame || !AdvGame->hovered)
        return -1;
    for (int32_t id = 0; id < UI_BUTTON_COUNT; ++id)
        if (UiSlots[id] == AdvGame->hovered)
            return id;
    return -1;
}

// Visual 7 becomes "Thum_007.bmp". The picture comes from the cache, so whoever asks for it has to
// hand it back with ImgCache->Release.
Image* LoadThumbnail(int32_t visual) {
    if (!ImgCache || !ThumbArchive)
        return nullptr;
    char name[32];
    std::snprintf(name, sizeof name, "Thum_%03d.bmp", visual);
    return ImgCache->Get(ThumbArchive, name, 0);
}

// The cell fades shared by the thumbnails and the plates: 0 fading in, 1
// shown, 2 fading out to death, 3 hiding, 4 hidden.
void Fade(ScreenObject* obj, int32_t* glow, int32_t highlight, int32_t top, int32_t* pulse,
          int32_t* pulseStep) {
    // Glow has two meanings: in states 0, 2 and 3 it is the opacity of the whole cell, in state 1
    // it is the strength of the highlight. That is why it is set back to 0 when the fade-in ends,
    // after 16 frames of 16.
    switch (obj->state) {
        case 0:
            *glow += 16;
            if (*glow >= 256) {
                *glow = 0;
                obj->state = 1;
            }
            break;
        case 1:
            if (!highlight)
                break;
            // The highlight first climbs to top by 32 a frame (6 frames for 192); the pulse starts
            // moving only once it is there.
            if (*glow < top) {
                *glow = std::min(top, *glow + 32);
                break;
            }
            *pulse += *pulseStep;
            // The pulse swings between 0 and 128, turning round at either end; with a step of 4
            // one sweep takes 32 frames. The cells draw glow - pulse, so a thumbnail (top 192)
            // varies between 192 and 64 and a plate (top 256) between 256 and 128.
            if (*pulse >= 128 || *pulse <= 0) {
                *pulse = std::clamp(*pulse, 0, 128);
                *pulseStep = -*pulseStep;
            }
            break;
        case 2:
        case 3:
            *glow -= 16;
            if (*glow <= 0) {
                *glow = 0;
                // Both fades look alike, but a closed cell dies while a hidden one stays alive
                // with its contents, ready for Show.
                if (obj->state == 2)
                    obj->Kill();
                else
                    obj->state = 4;
            }
            break;
        default:
            break;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// ExtraModeThumbnail

void ExtraModeThumbnail::Init(const ObjectParams* params) {
    // Without a parameter block the default one is read, so the same code serves both cases.
    const ObjectParams none;
    const ObjectParams& p = params ? *params : none;
    layer = LAYER_TEXT;
    index = kind = p.Word(1);
    x = p.Word(2);
    y = p.Word(3);
    frame = ImgCache ? ImgCache->Get(AdvArchive, "ExtraModeCGThumbnail.bmp", 0) : nullptr;
    glow = 0;
    state = 0;
    highlight = pulse = 0;
    pulseStep = 4;
    Refresh();
}

// Entries can be null where a thumbnail could not be fetched, so each is tested before it goes
// back to the cache. The two lists are filled in pairs and have to be cleared together.
void ExtraModeThumbnail::ReleasePictures() {
    for (Image* picture : pictures)
        if (picture && ImgCache)
            ImgCache->Release(picture);
    pictures.clear();
    visuals.clear();
}

void ExtraModeThumbnail::Release() {
    ReleasePictures();
    if (frame && ImgCache)
        ImgCache->Release(frame);
    frame = nullptr;
}

// Has to run again whenever the first row changes, since the item is worked out here and not
// followed later. Present stays 0 past the end of the table; such a cell draws nothing, cannot be
// hit and is refused by the key moves.
void ExtraModeThumbnail::Refresh() {
    ReleasePictures();
    // The old index could lie beyond the end of the new picture list, so it starts over at 0.
    shown = 0;
    // The start is staggered so that the cells do not change pictures at the same moment: cell 0
    // starts at 20 and changes after 44 frames, cell 19 starts at 1 and changes after 63.
    frameCounter = 20 - index;
    present = 0;
    const bool cg = (SystemState & SYS_GALLERY_CG) != 0;
    const int32_t row = Config.galleryPage[cg ? kCgPage : kScenePage];
    // With first row 1, cell 7 stands for item 1 * 5 + 7 = 12.
    const int32_t n = row * 5 + index;
    if (cg) {
        if (n < 0 || n >= CGINFO_COUNT)
            return;
        // Pictures not yet seen are left out, so the viewer later steps through the seen ones
        // alone. A set with none seen is still present but has empty lists, which is what marks it
        // as locked.
        for (int32_t visual : CGInfo[n].visual) {
            if (visual < 0 || !Adv_IsVisualSeen(visual))
                continue;
            pictures.push_back(LoadThumbnail(visual));
            visuals.push_back(visual);
        }
        present = 1;
        return;
    }
    if (n < 0 || n >= SCENEINFO_COUNT)
        return;
    present = 1;
    // A locked scene is present with no pictures, so it can be selected and Decide can answer with
    // a notice.
    if (!Config.sceneSeen[n])
        return;  // locked
    for (int32_t visual : SceneInfo[n].entry) {
        if (visual < 0)
            continue;
        pictures.push_back(LoadThumbnail(visual));
        visuals.push_back(visual);
    }
}

void ExtraModeThumbnail::Update() {
    Fade(this, &glow, highlight, 192, &pulse, &pulseStep);
    if (++frameCounter >= kCycle) {
        frameCounter = 0;
        if (!pictures.empty())
            shown = (shown + 1) % static_cast<int32_t>(pictures.size());
    }
}

void ExtraModeThumbnail::Draw() {
    if (!present || state == 4 || !ScreenImage)
        return;
    // The entry itself can be null if loading failed; locked looks at the list and not at this
    // pointer, so such a cell shows its border without the locked picture.
    Image* picture = pictures.empty() ? nullptr : pictures[size_t(shown)];
    const bool locked = pictures.empty();
    if (state == 1) {
        ScreenImage->FrameRect(x - 1, y - 1, x + kCellW + 1, y + kCellH + 1,
                               UiColours[kInnerColour], IMG_COPY, 256);
        ScreenImage->FrameRect(x - 2, y - 2, x + kCellW + 2, y + kCellH + 2,
                               UiColours[kOuterColour], IMG_COPY, 256);
        if (locked && frame)
            frame->Blit(ScreenImage, x, y, IMG_ALPHA, 128);
        else if (picture)
            picture->Blit(ScreenImage, x, y, IMG_COPY, 0);
        if (highlight)
            ScreenImage->FillRect(x, y, x + kCellW, y + kCellH, UiColours[kHighlightColour],
                                  IMG_ADD, glow - pulse);
        return;
    }
    ScreenImage->FrameRect(x - 1, y - 1, x + kCellW + 1, y + kCellH + 1, UiColours[kInnerColour],
                           IMG_ALPHA, glow);
    ScreenImage->FrameRect(x - 2, y - 2, x + kCellW + 2, y + kCellH + 2, UiColours[kOuterColour],
                           IMG_ALPHA, glow);
    // Half of glow ends at 128, the level used once the cell is shown, so there is no jump when
    // the fade is over.
    if (locked && frame)
        frame->Blit(ScreenImage, x, y, IMG_ALPHA, glow / 2);
    else if (picture)
        picture->Blit(ScreenImage, x, y, IMG_ALPHA, glow);
}

void ExtraModeThumbnail::Close() {
    // In state 1 glow holds the highlight level, perhaps 0, so it has to be set to full opacity
    // before the fade-out counts it down.
    glow = 256;
    state = 2;
}

void ExtraModeThumbnail::Show() {
    glow = 0;
    state = 0;
}

// Used while the viewer is open: the object and its list of visuals have to outlive the fade,
// because the viewer reads them.
void ExtraModeThumbnail::Hide() {
    glow = 256;
    state = 3;
}

void ExtraModeThumbnail::PointerEnter() {
    highlight = 1;
    pulse = 0;
    pulseStep = 4;
}

void ExtraModeThumbnail::PointerLeave() {
    highlight = 0;
    pulse = 0;
}

bool ExtraModeThumbnail::HitTestPixel(int32_t px, int32_t py) {
    // The state is not looked at here; cells that are not present are the ones that cannot be hit.
    if (!Host_InputHasFocus() || !present)
        return false;
    return px >= x && px < x + kCellW && py >= y && py < y + kCellH;
}

// ---------------------------------------------------------------------------
// ExtraModeBGMButton

void ExtraModeBGMButton::Init(const ObjectParams* params) {
    const ObjectParams none;
    const ObjectParams& p = params ? *params : none;
    layer = LAYER_TEXT;
    index = kind = p.Word(1);
    x = p.Word(2);
    y = p.Word(3);
    if (AnimCache) {
        plateAni = AnimCache->Get(AdvArchive, "ExtraModeBGMThumbnail.ani", 1);
        nameAni = AnimCache->Get(AdvArchive, "ExtraModeBGMName.ani", 1);
    }
    // The plate takes its size from the animation's first cell; if that is missing or empty there
    // is no plate, and the pointer cannot hit the button.
    const ImagePart* cell = plateAni ? plateAni->Cell(plateAni->CellAt(0, 0)) : nullptr;
    if (cell && cell->w > 0 && cell->h > 0)
        plate = new Image(cell->w, cell->h, 0);
    glow = 0;
    state = 0;
    highlight = pulse = 0;
    pulseStep = 4;
    Refresh();
}

void ExtraModeBGMButton::Release() {
    if (AnimCache) {
        if (plateAni)
            AnimCache->Release(plateAni);
        if (nameAni)
            AnimCache->Release(nameAni);
    }
    plateAni = nameAni = nullptr;
    delete plate;
    plate = nullptr;
}

// Two tracks to a row: with first row 3, plate 5 is track 3 * 2 + 5 = 11. It is worked out on each
// call, so it follows the first row at once, whereas present and heard change only in Refresh.
int32_t ExtraModeBGMButton::Track() const {
    return Config.galleryPage[kMusicPage] * 2 + index;
}

void ExtraModeBGMButton::Refresh() {
    if (plate) {
        plate->Clear();
        if (plateAni)
            plateAni->Draw(plate, 0, 0, 0, 0, IMG_COPY, 256);
    }
    present = heard = 0;
    const int32_t track = Track();
    if (track < 0 || track >= BGMINFO_COUNT)
        return;
    // An unheard track stays present and selectable, but its name is not drawn and Decide refuses
    // to play it.
    heard = Config.bgmHeard[track] != 0;
    present = 1;
}

void ExtraModeBGMButton::Update() {
    Fade(this, &glow, highlight, 256, &pulse, &pulseStep);
}

void ExtraModeBGMButton::Draw() {
    if (!present || state == 4 || !ScreenImage)
        return;
    const int32_t w = plate ? plate->Width() : 0, h = plate ? plate->Height() : 0;
    const int32_t track = Track();
    int32_t nx = x, ny = y;
    // The track number serves as the tick in the name animation. The name is centred by its own
    // cell size: a name 100 wide on a plate 280 wide starts 90 pixels in.
    if (nameAni)
        if (const ImagePart* name = nameAni->Cell(nameAni->CellAt(0, track))) {
            nx = x + (w - name->w) / 2;
            ny = y + (h - name->h) / 2;
        }
    // A subtractive copy one pixel right and down gives the name a shadow; it goes first so that
    // the bright copy lies over it.
    const auto drawName = [&](int32_t level) {
        if (!heard || !nameAni)
            return;
        nameAni->Draw(ScreenImage, nx + 1, ny + 1, 0, track, IMG_SUB, level);
        nameAni->Draw(ScreenImage, nx, ny, 0, track, IMG_ADD, level);
    };
    if (state == 1) {
        if (plate)
            plate->Blit(ScreenImage, x, y, IMG_COPY, 0);
        if (plateAni)
            plateAni->Draw(ScreenImage, x, y, 0, 1, IMG_ALPHA, 128);
        drawName(256);
        if (highlight && plateAni)
            plateAni->Draw(ScreenImage, x, y, 0, 1, IMG_ADD, glow - pulse);
        return;
    }
    if (plate)
        plate->Blit(ScreenImage, x, y, IMG_ALPHA, glow);
    // Halved so that it arrives at the 128 used in state 1.
    if (plateAni)
        plateAni->Draw(ScreenImage, x, y, 0, 1, IMG_ALPHA, glow / 2);
    drawName(glow);
}

void ExtraModeBGMButton::Close() {
    glow = 256;
    state = 2;
}

void ExtraModeBGMButton::Show() {
    glow = 0;
    state = 0;
}

void ExtraModeBGMButton::Hide() {
    glow = 256;
    state = 3;
}

void ExtraModeBGMButton::PointerEnter() {
    highlight = 1;
    pulse = 0;
    pulseStep = 4;
}

void ExtraModeBGMButton::PointerLeave() {
    highlight = 0;
    pulse = 0;
}

bool ExtraModeBGMButton::HitTestPixel(int32_t px, int32_t py) {
    if (!Host_InputHasFocus() || !present || !plate)
        return false;
    return px >= x && px < x + plate->Width() && py >= y && py < y + plate->Height();
}

// ---------------------------------------------------------------------------
// SoundBar

void SoundBar::Init(const ObjectParams*) {
    layer = LAYER_DEFAULT;
    x = 506;
    y = 480;
    state = 0;
    picture = new Image(AdvArchive, "SoundBar.bmp", 0);
    picture->LoadMask(AdvArchive, "SoundBar-msk.fil");
    // An earlier return button is killed before the slot is overwritten, since otherwise nothing
    // here would still point to it.
    if (UiSlots[kReturnButton])
        UiSlots[kReturnButton]->Kill();
    ObjectParams p;
    p.w[0] = LAYER_DEFAULT;
    p.w[1] = kReturnButton;
    p.w[2] = 538;
    p.w[3] = 480;
    p.SetName("SoundBar.ani");
    // The pointer travels as an integer, so it is turned into a ScreenObject pointer first; the
    // reader has to cast back to that same type.
    p.w[27] = reinterpret_cast<intptr_t>(static_cast<ScreenObject*>(this));
    UiSlots[kReturnButton] = Adv_AddObject(new AniButton, &p);
}

void SoundBar::Release() {
    delete picture;
    picture = nullptr;
}

void SoundBar::Update() {
    if (state == 0) {
        // From 480 to 456 by 4 a frame takes 6 frames; with instant menus the bar is at its place
        // after one update.
        y = Instant() ? 456 : std::max(456, y - 4);
        return;
    }
    y = Instant() ? 480 : std::min(480, y + 4);
    if (y >= 480)
        Kill();
}

void SoundBar::Draw() {
    if (picture && ScreenImage)
        picture->BlitMasked(ScreenImage, x, y, IMGM_COPY, 0);
}

// The button goes at once, while the bar itself slides out below the screen and is killed when it
// reaches 480.
void SoundBar::Close() {
    state = 1;
    if (UiSlots[kReturnButton]) {
        UiSlots[kReturnButton]->Kill();
        UiSlots[kReturnButton] = nullptr;
    }
}

// ---------------------------------------------------------------------------
// ExtraMode

void ExtraMode::Init(const ObjectParams* params) {
    Host_Trace("screen", "open ExtraMode");
    layer = LAYER_TEXT;
    value = 0;
    step = kRampStep;
    total = kFullRamp;
    x = 0;
    y = kOutY;
    kind = params ? params->Word(1) : static_cast<int32_t>(SYS_GALLERY_CG);
    page = PageOf(static_cast<uint32_t>(kind));
    itemCount = kPages[page].items;
    selected = nullptr;
    lastIndex = 0;
    viewing = nullptr;
    variant = 0;
    state = 0;
    // Cleared on entry so that a scene chosen on an earlier visit is not taken for a new choice;
    // Decide is what sets it here.
    ReplayScene = -1;
    // The remembered rows come from the settings file.
    for (int32_t p = 0; p < 3; ++p)
        Config.galleryPage[p] = std::clamp(Config.galleryPage[p], 0, MaxFirstRow(p));
    // The addresses handed over are members of this object, so Release has to take the same ones
    // back before the object's memory goes.
    if (ObjManager) {
        ObjManager->WatchPointers(thumbs, kThumbs);
        ObjManager->WatchPointers(bgmButtons, kBgmButtons);
        ObjManager->WatchPointer(&soundBar);
        ObjManager->WatchPointer(&caption);
        ObjManager->WatchPointer(&selected);
        ObjManager->WatchPointer(&viewing);
    }
    CurrentExtraMode = this;
    Save.fillColour = 0;
    buttons = AnimCache ? AnimCache->Get(AdvArchive, "ExtraModeButton.ani", 1) : nullptr;
    if (AdvGame) {
        AdvGame->SetBackground(kBackVisual, 0, 100, 100, 100);
        AdvGame->FadeFromBlack(kFadeTime, 100, 320, 240, 0);
    }
}

void ExtraMode::Release() {
    Host_Trace("screen", "close ExtraMode");
    if (ObjManager) {
        for (auto& t : thumbs)
            ObjManager->Unwatch(&t);
        for (auto& b : bgmButtons)
            ObjManager->Unwatch(&b);
        for (void* slot : {static_cast<void*>(&soundBar), static_cast<void*>(&caption),
                           static_cast<void*>(&selected), static_cast<void*>(&viewing)})
            ObjManager->Unwatch(slot);
    }
    // The global is cleared only if it still points here, so a mode opened since then keeps its
    // entry.
    if (CurrentExtraMode == this)
        CurrentExtraMode = nullptr;
    if (buttons && AnimCache)
        AnimCache->Release(buttons);
    buttons = nullptr;
}

int32_t ExtraMode::FirstRow() const {
    return Config.galleryPage[page];
}

// Covers the range, the existence of the cell and whether it stands for an item, so the key moves
// can pass it an index that lies off the grid.
bool ExtraMode::Present(int32_t i) const {
    if (page == kMusicPage)
        return i >= 0 && i < kBgmButtons && bgmButtons[i] && bgmButtons[i]->present;
    return i >= 0 && i < kThumbs && thumbs[i] && thumbs[i]->present;
}

void ExtraMode::MakeBar() {
    if (UiSlots[0])
        UiSlots[0]->Close();
    ObjectParams p;
    p.w[2] = kBarLeft;
    p.w[3] = kBarTop;
    p.w[4] = kBarRight;
    p.w[5] = kBarBottom;
    // The bar starts at the remembered row, so it agrees with the cells and SyncPage has nothing
    // to do until it moves.
    p.w[8] = FirstRow();
    p.w[9] = kPages[page].page;
    p.w[10] = kPages[page].rows;
    UiSlots[0] = Adv_AddObject(Screen_New(SCREEN_SCROLL_BAR), &p);
}

void ExtraMode::MakeCaption() {
    if (caption)
        caption->Close();
    ObjectParams p;
    p.w[1] = kPages[page].caption;
    caption = Adv_AddObject(Screen_New(SCREEN_CAPTION_LABEL), &p);
}

void ExtraMode::MakeButtons() {
    for (int32_t i = 0; i < 3; ++i) {
        // The ids 30, 31 and 32 stand at x 376, 456 and 536. A slot already filled is left alone,
        // so the buttons survive a change of tab.
        const int32_t id = kFirstPageButton + i;
        if (UiSlots[id])
            continue;
        ObjectParams p;
        p.w[0] = LAYER_DEFAULT;
        p.w[1] = id;
        p.w[2] = kPageButtonX + i * kPageButtonStep;
        p.w[3] = 0;
        p.w[9] = i;
        p.SetName("ExtraModeButton.ani");
        UiSlots[id] = Adv_AddObject(new AniButton, &p);
    }
}

void ExtraMode::KillButtons() {
    for (int32_t id = kFirstPageButton; id < kFirstPageButton + 3; ++id) {
        if (UiSlots[id])
            UiSlots[id]->Kill();
        UiSlots[id] = nullptr;
    }
}

// Close only starts the fade-out. The entries are emptied right away so that a new page can fill
// the arrays while the old cells are still fading and then kill themselves.
void ExtraMode::CloseChildren() {
    for (auto& t : thumbs) {
        if (t)
            t->Close();
        t = nullptr;
    }
    for (auto& b : bgmButtons) {
        if (b)
            b->Close();
        b = nullptr;
    }
}

// The old page is taken down first, then page and system state are set, then the new parts are
// made; bar, cells and caption all depend on the page, so this order has to stay.
void ExtraMode::OpenTab(uint32_t tabKind) {
    if (selected)
        selected->PointerLeave();
    // The selection points to one of the cells about to be closed, so it has to go before they do.
    selected = nullptr;
    if (UiSlots[0]) {
        UiSlots[0]->Close();
        UiSlots[0] = nullptr;
    }
    CloseChildren();
    if (caption) {
        caption->Close();
        caption = nullptr;
    }
    page = PageOf(tabKind);
    kind = static_cast<int32_t>(kPages[page].kind);
    itemCount = kPages[page].items;
    Adv_SetSystemState(kPages[page].kind);
    // State 6 waits 16 frames, as long as the new cells need to fade in, and takes no input during
    // that time. On the first opening Update replaces it with state 1.
    state = 6;
    value = 0;
    MakeBar();
    for (int32_t i = 0; i < kPages[page].children; ++i) {
        ObjectParams p;
        p.w[1] = i;
        if (page == kMusicPage) {
            // Two columns 296 apart and rows 32 apart: plate 5 is column 1, row 2, at (316, 114).
            p.w[2] = (i % 2) * 296 + 20;
            p.w[3] = (i / 2) * 32 + 50;
            bgmButtons[i] =
                static_cast<ExtraModeBGMButton*>(Adv_AddObject(new ExtraModeBGMButton, &p));
        } else {
            // Five columns 120 apart and rows 100 apart: cell 7 is column 2, row 1, at (252, 148).
            p.w[2] = (i % 5) * 120 + 12;
            p.w[3] = (i / 5) * 100 + 48;
            thumbs[i] = static_cast<ExtraModeThumbnail*>(Adv_AddObject(new ExtraModeThumbnail, &p));
        }
    }
    MakeCaption();
    MakeButtons();
    if (page == kMusicPage)
        lastIndex = 0;
}

void ExtraMode::SyncPage() {
    ScrollBarBase* bar = Bar();
    // Leaving early when the row is unchanged spares the thumbnails from being released and
    // fetched again.
    if (!bar || bar->position == FirstRow())
        return;
    // Stored before the refresh, because the cells read the row from here.
    Config.galleryPage[page] = bar->position;
    for (auto* t : thumbs)
        if (t)
            t->Refresh();
    for (auto* b : bgmButtons)
        if (b)
            b->Refresh();
}

void ExtraMode::ScrollRows(int32_t delta) {
    // The bar is moved first and then read back, so what gets stored is the position the bar holds
    // and not the one asked for.
    if (ScrollBarBase* bar = Bar()) {
        bar->SetPosition(bar->position + delta);
        SyncPage();
    }
}

void ExtraMode::Select(int32_t i) {
    ScreenObject* child = nullptr;
    if (page == kMusicPage)
        child = i >= 0 && i < kBgmButtons ? bgmButtons[i] : nullptr;
    else
        child = i >= 0 && i < kThumbs ? thumbs[i] : nullptr;
    if (!child)
        return;
    if (selected)
        selected->PointerLeave();
    selected = child;
    selected->PointerEnter();
    // Kept when the selection is dropped, so that the keys can later return to the same cell or
    // column.
    lastIndex = i;
    Host_Trace("menu", "extra select " + std::to_string(i));
}

void ExtraMode::SelectThumbnail(int32_t i) {
    if (page != kMusicPage)
        Select(i);
}

void ExtraMode::SelectBgmButton(int32_t i) {
    if (page == kMusicPage)
        Select(i);
}

void ExtraMode::DropSelection() {
    if (selected)
        selected->PointerLeave();
    selected = nullptr;
}

void ExtraMode::Update() {
    switch (state) {
        case 0:
            value += step;
            if (--step <= 0) {
                step = 0;
                if (!soundBar)
                    soundBar = static_cast<SoundBar*>(Adv_AddObject(new SoundBar, nullptr));
                OpenTab(kPages[page].kind);
                // Replaces the state 6 that OpenTab has just set: the first opening goes through
                // the slide of y instead, from -22 to 2 in 6 frames.
                state = 1;
            }
            break;
        case 6:
            if (++value >= kRampStep)
                state = 2;
            break;
        case 1:
            y = std::min(kInY, y + kSlide);
            if (y >= kInY) {
                // With no visible pointer the keys need a starting point, so the last cell is
                // selected.
                if (!PointerActive() && !selected)
                    Select(lastIndex);
                state = 2;
            }
            break;
        case 2:
            Browse();
            break;
        case 3:
            y = std::max(kOutY, y - kSlide);
            if (step > 0)
                value += step--;
            // The mode outlives its own ramp if need be: it stays until the transition started by
            // Close is over.
            if (!CurrentTransition) {
                // The ground goes with the mode: the title or the replayed
                // scene shows its own.
                Adv_RemoveBackground();
                Kill();
            }
            break;
        case 4:
            Viewer();
            break;
        case 5:
            // First y slides in, with value still 0 and the bands therefore invisible; then the
            // bands open over 16 frames, and only after that does browsing go on.
            if (y < kInY) {
                y = std::min(kInY, y + kSlide);
                break;
            }
            if (step > 0) {
                value += step--;
                break;
            }
            state = 2;
            break;
        default:
            break;
    }
}

// At most one action is taken from a decision or a cancel, and both return at once, because they
// may have changed the state and the selection the rest would work on.
void ExtraMode::Browse() {
    if (AdvGame && AdvGame->draggingScrollBar)
        return;
    const bool inWindow = Adv_IsMouseInWindow();
    const bool leftClick = (AdvMouse.buttons & ADVMOUSE_LEFT_PRESSED) && inWindow;
    const bool rightClick = (AdvMouse.buttons & ADVMOUSE_RIGHT_PRESSED) && inWindow;
    // A click counts only when it lands on the selected cell, so a click beside the grid decides
    // nothing.
    if (selected && ((GameInput.pressed & BTN_A) ||
                     (leftClick && selected->HitTestPixel(AdvMouse.x, AdvMouse.y)))) {
        Decide();
        return;
    }
    if (rightClick || (GameInput.pressed & BTN_B)) {
        Close();
        Adv_PlaySystemSe(2);
        return;
    }
    // The pointer rules the selection only while it is visible and inside the window; otherwise a
    // resting mouse would undo every move made with the keys.
    if (PointerActive() && inWindow) {
        int32_t under = -1;
        for (int32_t i = 0; i < kPages[page].children && under < 0; ++i) {
            ScreenObject* child = page == kMusicPage ? static_cast<ScreenObject*>(bgmButtons[i])
                                                     : static_cast<ScreenObject*>(thumbs[i]);
            if (child && child->HitTestPixel(AdvMouse.x, AdvMouse.y))
                under = i;
        }
        if (under >= 0) {
            ScreenObject* child = page == kMusicPage ? static_cast<ScreenObject*>(bgmButtons[under])
                                                     : static_cast<ScreenObject*>(thumbs[under]);
            // The test keeps the sound and the pulse from starting again on each frame the pointer
            // rests on the same cell.
            if (child != selected) {
                Select(under);
                Adv_PlaySystemSe(0);
            }
        } else {
            DropSelection();
        }
    }
    for (const uint16_t key : {BTN_UP, BTN_DOWN, BTN_LEFT, BTN_RIGHT}) {
        if (!(GameInput.repeat & key))
            continue;
        if (!selected)
            MoveWithoutSelection(key);
        else if (page == kMusicPage)
            MoveBgmButton(key);
        else
            MoveThumbnail(key);
        // One direction a frame: with two keys held, the first in the order up, down, left, right
        // wins.
        break;
    }
}

// A move of the selection to item i (nothing when it is absent).
void ExtraMode::Go(int32_t i) {
    if (!Present(i))
        return;
    Select(i);
    Adv_PlaySystemSe(0);
}

void ExtraMode::MoveThumbnail(uint16_t key) {
    const int32_t i = lastIndex, c = i % 5, n = itemCount;
    // Hands the focus to the buttons outside the grid. The remembered id is checked for 29 to 32
    // before it is used as an index; if it is out of range or its slot is empty, the return button
    // takes over.
    const auto leaveGrid = [this]() {
        DropSelection();
        if (AdvGame) {
            const int32_t id = Config.menuFocus[kReturnGroup];
            AdvGame->SetHover(id >= kReturnButton && id <= kFirstPageButton + 2 && UiSlots[id]
                                  ? id
                                  : kReturnButton);
        }
    };
    switch (key) {
        case BTN_RIGHT:
            // At the right edge or before a gap it wraps to the first cell of the same row: 9 goes
            // to 5, and so does 7 if 8 is absent.
            Go(c < 4 && Present(i + 1) ? i + 1 : i - c);
            break;
        case BTN_LEFT:
            Go(c > 0 ? i - 1 : Present(i + 4) ? i + 4 : n % 5 + 4);
            break;
        case BTN_DOWN:
            if (i < 5) {
                // Without a cell straight below, the last one of a partly filled second row is
                // taken: with 8 items that is 8 % 5 + 4 = 7.
                Go(Present(i + 5) ? i + 5 : n % 5 + 4);
            } else if (FirstRow() < (n + 4) / 5 - 4) {
                // The row count is rounded up: 28 items make (28 + 4) / 5 = 6 rows, so 2 is the
                // last first row. After scrolling the cell index stays the same but stands for an
                // item 5 further on; if that is absent, 28 % 5 + 14 = 17 is the last cell of a
                // partly filled fourth row.
                ScrollRows(1);
                Go(Present(i) ? i : n % 5 + 14);
            } else {
                leaveGrid();
            }
            break;
        case BTN_UP:
            if (i >= 5) {
                Go(i - 5);
            } else if (FirstRow() > 0) {
                ScrollRows(-1);
                Go(i);
            } else {
                leaveGrid();
            }
            break;
        default:
            break;
    }
}

void ExtraMode::MoveBgmButton(uint16_t key) {
    const int32_t i = lastIndex;
    switch (key) {
        case BTN_RIGHT:
            // The two columns wrap into each other: 4 goes to 5 and 5 back to 4. Without a right
            // neighbour the plate stays selected.
            Go(i % 2 == 0 && Present(i + 1) ? i + 1 : i - i % 2);
            break;
        case BTN_LEFT:
            Go(i % 2 == 1 ? i - 1 : Present(i + 1) ? i + 1 : i);
            break;
        case BTN_DOWN:
            if (i < 22) {
                // Plate 22 is the left one of the bottom row. It is the way out when an odd number
                // of tracks leaves the right place empty, as for a move down from 21.
                Go(Present(i + 2) ? i + 2 : 22);
            } else if (FirstRow() < MaxFirstRow(kMusicPage)) {
                ScrollRows(1);
                Go(Present(i) ? i : 22);
            } else {
                DropSelection();
            }
            break;
        case BTN_UP:
            if (i >= 2) {
                Go(i - 2);
            } else if (FirstRow() > 0) {
                ScrollRows(-1);
                Go(i);
            } else {
                DropSelection();
            }
            break;
        default:
            break;
    }
}

void ExtraMode::MoveWithoutSelection(uint16_t key) {
    const int32_t id = HoveredId();
    const int32_t n = itemCount;
    const bool music = page == kMusicPage;
    // The test for -1 has to come first, since the id is then used as an index. With nothing
    // hovered, or a button of kind 2, the keys go back to the last cell.
    if (id < 0 || UiButtons[id].kind == 2) {
        if (AdvGame)
            AdvGame->ClearHover();
        Go(lastIndex);
        return;
    }
    if (id != kReturnButton)
        return;
    if (key == BTN_DOWN) {
        // AdvGame needs no test here: an id other than -1 can only come from HoveredId when it
        // exists.
        AdvGame->ClearHover();
        Go(music ? lastIndex % 2 : lastIndex % 5);
    } else if (key == BTN_UP) {
        AdvGame->ClearHover();
        if (ScrollBarBase* bar = Bar()) {
            // Coming up from the bottom, the page is scrolled and refreshed first, because Present
            // then has to judge the cells of the new row.
            bar->SetPosition(bar->range);
            SyncPage();
        }
        if (music)
            Go(Present(22 + lastIndex % 2) ? 22 + lastIndex % 2 : 22);
        else
            Go(Present(lastIndex % 5 + 5) ? lastIndex % 5 + 5 : n % 5 + 4);
    }
}

void ExtraMode::Decide() {
    if (page == kScenePage) {
        // The page tells the class of the selected cell, which makes the plain cast valid; a
        // selection must therefore never outlast a change of page.
        auto* t = static_cast<ExtraModeThumbnail*>(selected);
        if (t->Locked()) {
            if (AdvGame)
                AdvGame->ShowNotice("一度も見たことがないシーンです", 1);
            Adv_PlaySystemSe(3);
            return;
        }
        // The adventure replays the scene once the mode has gone.
        ReplayScene = FirstRow() * 5 + t->index;
        Close();
        Adv_PlaySystemSe(1);
        return;
    }
    if (page == kMusicPage) {
        auto* b = static_cast<ExtraModeBGMButton*>(selected);
        if (!b->heard) {
            if (AdvGame)
                AdvGame->ShowNotice("一度も聞いたことがない曲です", 1);
            Adv_PlaySystemSe(3);
            return;
        }
        Bgm_Stop();
        Bgm_Play(b->Track(), 100, 0);
        Adv_PlaySystemSe(1);
        return;
    }
    auto* t = static_cast<ExtraModeThumbnail*>(selected);
    // An empty list means that no picture of the set has been seen; EnterViewer relies on this
    // check because it reads the first visual directly.
    if (t->visuals.empty()) {
        if (AdvGame)
            AdvGame->ShowNotice("一度も見たことがないＣＧです", 1);
        Adv_PlaySystemSe(3);
        return;
    }
    EnterViewer(t);
    Adv_PlaySystemSe(1);
}

void ExtraMode::ShowPicture(int32_t visual) {
    if (!AdvGame)
        return;
    AdvGame->SetBackground(visual, 0, 100, 100, 100);
    // Read after SetBackground so that it is the new picture's height; 480 stands in if there is
    // none.
    const int32_t h =
        CurrentBackground && CurrentBackground->image ? CurrentBackground->image->Height() : 480;
    AdventureGame& g = *AdvGame;
    g.bgX = g.bgXFrom = g.bgXTo = 0;
    // Start, current and end offset are set alike with no frames left, so no earlier scroll goes
    // on. A picture 600 high gets the offset 120, one of screen height 0.
    g.bgY = g.bgYFrom = g.bgYTo = h - 480;
    g.bgFrames = g.bgTick = 0;
    g.ZoomCrossFade(kFadeTime, 100, 320, 240, 0);
}

void ExtraMode::EnterViewer(ExtraModeThumbnail* set) {
    if (soundBar) {
        soundBar->Close();
        soundBar = nullptr;
    }
    if (UiSlots[0]) {
        UiSlots[0]->Close();
        UiSlots[0] = nullptr;
    }
    if (caption) {
        caption->Close();
        caption = nullptr;
    }
    // The parts around the grid are taken down, while the thumbnails are merely hidden, since the
    // viewer still reads the set's visuals. The selection is kept for the return.
    KillButtons();
    for (auto* t : thumbs)
        if (t)
            t->Hide();
    if (AdvGame)
        AdvGame->ClearHover();
    viewing = set;
    variant = 0;
    ShowPicture(set->visuals[0]);
    state = 4;
    Adv_SetSystemState(SYS_CG_VIEWER);
}

void ExtraMode::Viewer() {
    // Presses during a cross-fade are ignored, so a picture is not replaced before it has fully
    // appeared.
    if (CurrentTransition)
        return;
    const bool inWindow = Adv_IsMouseInWindow();
    if (((AdvMouse.buttons & ADVMOUSE_RIGHT_PRESSED) && inWindow) || (GameInput.pressed & BTN_B)) {
        Adv_PlaySystemSe(2);
        LeaveViewer();
        return;
    }
    if (!((AdvMouse.buttons & ADVMOUSE_LEFT_PRESSED) && inWindow) && !(GameInput.pressed & BTN_A))
        return;
    ++variant;
    // A set of three pictures shows the second and the third on the first two presses and leaves
    // on the third. It also leaves when the set itself is gone.
    if (!viewing || variant >= static_cast<int32_t>(viewing->visuals.size())) {
        LeaveViewer();
        return;
    }
    ShowPicture(viewing->visuals[size_t(variant)]);
    Adv_PlaySystemSe(1);
}

void ExtraMode::LeaveViewer() {
    // Set before the caption and the bar are made, since both take their values from the page.
    page = kCgPage;
    MakeCaption();
    MakeBar();
    if (!soundBar)
        soundBar = static_cast<SoundBar*>(Adv_AddObject(new SoundBar, nullptr));
    MakeButtons();
    for (auto* t : thumbs)
        if (t)
            t->Show();
    y = kOutY;
    viewing = nullptr;
    if (AdvGame) {
        AdvGame->SetBackground(kBackVisual, 0, 100, 100, 100);
        AdventureGame& g = *AdvGame;
        // The viewer's offset for tall pictures would otherwise shift the gallery's own ground.
        g.bgX = g.bgXFrom = g.bgXTo = g.bgY = g.bgYFrom = g.bgYTo = 0;
        g.bgFrames = g.bgTick = 0;
        g.ZoomCrossFade(kFadeTime, 100, 320, 240, 0);
    }
    // Prepares the ramp of state 5; without it the bands would start from what the last ramp left
    // behind.
    value = 0;
    step = kRampStep;
    Adv_SetSystemState(SYS_GALLERY_CG);
    state = 5;
}

void ExtraMode::Close() {
    // The ramp is started again for the closing, where Draw reads it backwards.
    value = 0;
    step = kRampStep;
    state = 3;
    if (AdvGame)
        AdvGame->FadeToBlack(kFadeTime, 100, 320, 240, 0);
    // Comes before the cells are closed, because the selection points to one of them.
    DropSelection();
    CloseChildren();
    if (UiSlots[0]) {
        UiSlots[0]->Close();
        UiSlots[0] = nullptr;
    }
    if (caption) {
        caption->Close();
        caption = nullptr;
    }
    if (soundBar) {
        soundBar->Close();
        soundBar = nullptr;
    }
    KillButtons();
    if (AdvGame)
        AdvGame->ClearHover();
    Bgm_FadeOut(50);
    // No music in the saved scene: track -1, volume 0.
    Save.bgm = -1;
    Save.bgmVolume = 0;
    Adv_SetSystemState(SYS_TITLE);
}

void ExtraMode::Draw() {
    if (!ScreenImage || state == 4)
        return;
    const uint16_t colour = UiColours[kBandColour];
    const int32_t r = value;
    switch (state) {
        case 0:
        case 5: {
            // After 8 frames value is 16 + 15 + ... + 9 = 100, so the bands are 24 * 100 / 136 =
            // 17 rows high with a blend level of 94.
            const int32_t h = kBandH * r / kFullRamp;
            const int32_t alpha = 128 * r / kFullRamp;
            ScreenImage->FillRect(0, 0, 640, h, colour, IMG_ALPHA, alpha);
            ScreenImage->FillRect(0, 480 - h, 640, 480, colour, IMG_ALPHA, alpha);
            break;
        }
        case 3: {
            // The same ramp in reverse: at value 100 the bands are 24 - 17 = 7 rows high with a
            // level of 34, and at 136 they are gone.
            const int32_t h = kBandH - kBandH * r / kFullRamp;
            const int32_t alpha = 128 - 128 * r / kFullRamp;
            ScreenImage->FillRect(0, 0, 640, h, colour, IMG_ALPHA, alpha);
            ScreenImage->FillRect(0, 480 - h, 640, 480, colour, IMG_ALPHA, alpha);
            break;
        }
        default:
            // Value is not used here, since in state 6 it merely counts frames.
            ScreenImage->FillRect(0, 0, 640, kBandH, colour, IMG_HALF, 128);
            ScreenImage->FillRect(0, 480 - kBandH, 640, 480, colour, IMG_HALF, 128);
            // The page buttons in the top band (their own objects draw only
            // the glow of the one under the pointer).
            if (buttons)
                for (int32_t i = 0; i < 3; ++i)
                    buttons->Draw(ScreenImage, kPageButtonX + i * kPageButtonStep, 0, 0, i,
                                  IMG_COPY, 256);
            break;
    }
}
