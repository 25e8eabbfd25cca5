/*
 * Builds the track and thumb once as pictures at Init, then only moves and blends them. Update
 * turns the owner's position into thumb edges, which Draw and HitTestPart both read, so a new
 * position shows after the next Update. The appear count drives the slide and the fade together,
 * in both directions.
 */
#include "screens/scrollbar.h"

#include <algorithm>

#include "adv/advgame.h"
#include "adv/ani.h"
#include "adv/config.h"
#include "platform/host/host.h"
#include "platform/host/host_input.h"

namespace {

const ScreenClassRegistrar kRegisterScrollBar(SCREEN_SCROLL_BAR,
                                              []() -> ScreenObject* { return new ScrollBar; });

constexpr int32_t kScrollBarAni = 1;  // "ScrollBar.ani" among the system animations
constexpr int32_t kCell = 8;          // every cell is 8 pixels high
constexpr int32_t kWidth = 24;
constexpr int32_t kSteps = 6;
// Six steps of 4 pixels make 24, the bar's width, so at appear 0 the bar is shifted by exactly its
// own width.
constexpr int32_t kSlidePerStep = 4;
constexpr int32_t kPulseLow = 120, kPulseHigh = 240, kPulseStep = 3;
constexpr int32_t kBarAlpha = 192;
// Gives alpha 240 at appear 5 and 288 at 6; Draw treats 256 and above as a plain copy.
constexpr int32_t kFadePerStep = 48;
constexpr int32_t kArrowX = 621, kUpArrowY = 4, kDownArrowY = 430;

AniFile* Cells() {
    return SystemAnis[kScrollBarAni];
}

// A column of animation anim's cells: the top cell (tick 0) at 0, middle
// cells (tick 1) every 8 pixels while they end above the bottom cell (tick
// 2), which closes the column.
Image* BuildColumn(int32_t anim, int32_t height) {
    // At least one pixel high, so an empty track still gets a picture.
    auto* image = new Image(kWidth, std::max(height, 1), 0);
    AniFile* cells = Cells();
    if (!cells)
        return image;
    cells->Draw(image, 0, 0, anim, 0, IMG_COPY, 256);
    for (int32_t y = kCell; y < height - kCell; y += kCell)
        cells->Draw(image, 0, y, anim, 1, IMG_COPY, 256);
    // Drawn last because it may overlap: at height 100 the middle cells start at 8 to 88 and this
    // one at 92 covers the lower half of the last.
    cells->Draw(image, 0, height - kCell, anim, 2, IMG_COPY, 256);
    return image;
}

}  // namespace

void ScrollBar::Init(const ObjectParams* params) {
    ObjectParams none;
    const ObjectParams& p = params ? *params : none;
    Host_Trace("screen", "open ScrollBar");
    left = p.Word(2);
    top = p.Word(3);
    right = p.Word(4);
    bottom = p.Word(5);
    x = left;
    y = top;
    kind = 0;
    trackTop = top;
    trackHeight = std::max(0, bottom - top);
    // The order matters: page is clamped to range and SetPosition clamps to range - page, which
    // must not be negative for std::clamp.
    range = std::max(1, p.Word(10));
    page = std::clamp(p.Word(9), 0, range);
    position = 0;
    SetPosition(p.Word(8));
    track = BuildColumn(0, trackHeight);
    // The page never exceeds the range, so the thumb is at most the track
    // and one pixel.
    const int64_t thumbHeight = int64_t(trackHeight) * page / range + 1;
    // A track of 400 with page 10 and range 40 gives a thumb of 101 pixels.
    thumb = BuildColumn(1, static_cast<int32_t>(thumbHeight));
    appear = 0;
    pulse = kPulseLow;
    pulseStep = kPulseStep;
    delay = 1;
    state = 0;
    // Uses up the one-update delay and sets the thumb's edges before anything draws or tests them.
    Update();
}

void ScrollBar::Release() {
    Host_Trace("screen", "close ScrollBar");
    delete track;
    track = nullptr;
    delete thumb;
    thumb = nullptr;
}

void ScrollBar::SetPosition(int32_t pos) {
    position = std::clamp(pos, 0, range - page);
}

int32_t ScrollBar::HitTestPart(int32_t, int32_t py) {
    // Answers 0 above the thumb, 1 below it and 2 on it. The x coordinate is ignored, so the owner
    // has to know that the click is on the bar.
    if (py < thumbTop)
        return 0;
    if (py > thumbBottom)
        return 1;
    return 2;
}

bool ScrollBar::HitTestPixel(int32_t px, int32_t py) {
    if (!Host_InputHasFocus() || px < 0 || px > 639 || py < 0 || py > 479)
        return false;
    const int32_t shift = (kSteps - appear) * kSlidePerStep;
    return px >= left + shift && px < right + shift && py >= top && py < bottom;
}

void ScrollBar::Update() {
    switch (state) {
        case 0:
            if (delay > 0) {
                --delay;
                break;
            }
            ++appear;
            // With instant menus the first step after the delay jumps straight to the end.
            if (Config.optInstantMenus)
                appear = kSteps;
            if (appear >= kSteps) {
                appear = kSteps;
                state = 1;
            }
            break;
        case 1:
            pulse += pulseStep;
            // The span of 120 is a multiple of 3, so the pulse lands exactly on both ends and
            // turns there.
            if (pulse >= kPulseHigh || pulse <= kPulseLow)
                pulseStep = -pulseStep;
            break;
        case 2:
            --appear;
            if (Config.optInstantMenus)
                appear = 0;
            if (appear <= 0) {
                appear = 0;
                Kill();
            }
            break;
        default:
            break;
    }
    thumbLeft = left;
    thumbRight = right;
    // Multiplied in 64 bits so that large owner units cannot overflow. Track 400, position 5, page
    // 10 and range 40 put the thumb from top + 50 to top + 151.
    thumbTop = static_cast<int32_t>(top + int64_t(trackHeight) * position / range);
    thumbBottom = static_cast<int32_t>(top + int64_t(trackHeight) * (position + page) / range + 1);
}

void ScrollBar::Draw() {
    const int32_t shift = (kSteps - appear) * kSlidePerStep;
    if (state == 1) {
        if (track)
            track->Blit(ScreenImage, left, top, IMG_ALPHA, kBarAlpha);
        if (thumb)
            thumb->Blit(ScreenImage, thumbLeft + shift, thumbTop, IMG_ALPHA, kBarAlpha);
        if (AniFile* cells = Cells()) {
            // Each arrow shows only while there is something to scroll to on its side.
            if (position > 0)
                cells->Draw(ScreenImage, kArrowX, kUpArrowY, 2, 0, IMG_ADD, pulse);
            if (position != range - page)
                cells->Draw(ScreenImage, kArrowX, kDownArrowY, 2, 1, IMG_ADD, pulse);
        }
        return;
    }
    const int32_t alpha = appear * kFadePerStep;
    const int32_t mode = alpha >= 256 ? IMG_COPY : IMG_ALPHA;
    if (track)
        track->Blit(ScreenImage, left + shift, top, mode, alpha);
    if (thumb)
        thumb->Blit(ScreenImage, thumbLeft + shift, thumbTop, mode, alpha);
}
