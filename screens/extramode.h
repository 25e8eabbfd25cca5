// The extra mode: the gallery that the title opens, with a CG page of 6
// picture sets (5 x 4 thumbnails, 2 rows), a music room of 41 tracks (2 x 12
// plates, 21 rows) and a scene page of 27 scenes (5 x 4 thumbnails, 6 rows).
//
// ExtraMode (layer 5; ObjectParams word 1 the page: SYS_GALLERY_CG,
// SYS_GALLERY_MUSIC, else the scenes) shows visual 450 behind its pages,
// fades in from black, slides two half-transparent bands in, and builds the
// page: its children, the scroll bar (UiSlots 0) at the page's remembered
// first row (Config.galleryPage, clamped to the page's rows when the mode
// opens), the caption (3 to 5), the three page buttons (UiSlots 30 to 32,
// cells 0 to 2 of "ExtraModeButton.ani" in the top band) and the sound bar
// with its return button (UiSlots 29). The system state is the page's while
// it is shown, SYS_CG_VIEWER while a picture set is viewed full screen.
//
// It runs the gallery's input itself: the pointer selects the item under
// it, the keys move the selection by the page's grid (scrolling at the first
// and last rows), decide opens a set in the viewer or plays a track (a
// locked one gives its notice and the fail sound), cancel closes the mode;
// a seen scene is chosen for its replay (ReplayScene) and closes the mode,
// and the adventure replays it once the mode has gone. Closing fades to
// black, lets the music fade and returns the system state to the title's;
// the mode kills itself when the fade has ended, and takes its ground (the
// background picture) with it. The trace has
// "screen open ExtraMode", "screen close ExtraMode" and "menu extra select
// N" whenever item N becomes the selection.
#pragma once

#include <cstdint>
#include <vector>

#include "adv/image.h"
#include "adv/screenclasses.h"

class AniFile;

// One cell of the CG or scene grid (layer 5; ObjectParams word 1 the index
// on the page, 2 and 3 x and y): the seen pictures of its entry in turn,
// each for 64 frames, or a locked frame. Cells are 112 x 84.
class ExtraModeThumbnail : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw() override;
    void Close() override;
    void Show() override;
    void Hide() override;
    void PointerEnter() override;
    void PointerLeave() override;
    bool HitTestPixel(int32_t px, int32_t py) override;

    // Re-reads the entry for the page's current first row.
    void Refresh();
    void ReleasePictures();
    bool Locked() const { return present && pictures.empty(); }

    int32_t index = 0;
    Image* frame = nullptr;  // "ExtraModeCGThumbnail.bmp"
    // The pictures of the entry and their visual ids (a picture that did not
    // load is null and draws nothing).
    std::vector<Image*> pictures;
    std::vector<int32_t> visuals;
    int32_t shown = 0, frameCounter = 0;
    int32_t present = 0, highlight = 0;
    int32_t glow = 0, pulse = 0, pulseStep = 4;
};

// One plate of the music room (layer 5; word 1 the index on the page, 2
// and 3 x and y): the plate, and the track's name once it has been heard.
class ExtraModeBGMButton : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw() override;
    void Close() override;
    void Show() override;
    void Hide() override;
    void PointerEnter() override;
    void PointerLeave() override;
    bool HitTestPixel(int32_t px, int32_t py) override;

    void Refresh();
    int32_t Track() const;

    int32_t index = 0;
    AniFile* plateAni = nullptr;  // "ExtraModeBGMThumbnail.ani"
    AniFile* nameAni = nullptr;   // "ExtraModeBGMName.ani", one tick per track
    Image* plate = nullptr;       // the plate cell's size
    int32_t present = 0, heard = 0, highlight = 0;
    int32_t glow = 0, pulse = 0, pulseStep = 4;
};

// The bar at the bottom right with the button that returns to the title
// (UiSlots 29): "SoundBar.bmp" through "SoundBar-msk.fil", rising from y 480
// to 456 by 4 a frame and sinking back to its death after Close (at once
// with InstantMenus).
class SoundBar : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw() override;
    void Close() override;

    Image* picture = nullptr;
};

class ExtraMode : public ExtraModeBase {
public:
    static constexpr int32_t kThumbs = 20;
    static constexpr int32_t kBgmButtons = 24;

    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw() override;
    void Close() override;

    void OpenTab(uint32_t kind) override;
    void SyncPage() override;
    void SelectThumbnail(int32_t i);
    void SelectBgmButton(int32_t i);
    void LeaveViewer();

    // The page shown (0 CG, 1 music, 2 scenes) and its item count.
    int32_t page = 0;
    int32_t itemCount = 0;
    ExtraModeThumbnail* thumbs[kThumbs] = {};
    ExtraModeBGMButton* bgmButtons[kBgmButtons] = {};
    SoundBar* soundBar = nullptr;
    ScreenObject* caption = nullptr;
    ScreenObject* selected = nullptr;
    int32_t lastIndex = 0;
    // The set being viewed and the picture of it shown.
    ExtraModeThumbnail* viewing = nullptr;
    int32_t variant = 0;
    AniFile* buttons = nullptr;  // "ExtraModeButton.ani"

private:
    void Browse();
    void Viewer();
    void Decide();
    void MoveThumbnail(uint16_t key);
    void MoveBgmButton(uint16_t key);
    void MoveWithoutSelection(uint16_t key);
    void EnterViewer(ExtraModeThumbnail* set);
    void ShowPicture(int32_t visual);
    void CloseChildren();
    void MakeBar();
    void MakeCaption();
    void MakeButtons();
    void KillButtons();
    void ScrollRows(int32_t delta);
    void DropSelection();
    void Select(int32_t i);
    void Go(int32_t i);
    bool Present(int32_t i) const;
    int32_t FirstRow() const;
};
