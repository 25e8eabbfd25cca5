/*
 * Brings a caption cell in from the top edge, flashes it once and takes it out again after a
 * close. Update moves y and the flash level through states 0 (coming in), 1 (in place) and 2
 * (going out), and Draw takes the bar's alpha from y alone. Init builds the flash silhouette once,
 * while the bar itself is read from the shared system animation on each Draw.
 */
#include "screens/caption.h"

#include "adv/advgame.h"
#include "adv/ani.h"
#include "adv/config.h"
#include "adv/imagecache.h"
#include "adv/screenclasses.h"
#include "platform/gfx/ddraw.h"

namespace {

const ScreenClassRegistrar kRegisterCaption(SCREEN_CAPTION_LABEL,
                                            []() -> ScreenObject* { return new CaptionLabel; });

constexpr int32_t kTitleBarAni = 11;  // "TitleBar.ani" among the system animations
constexpr int32_t kHidden = -24;
constexpr int32_t kSlideStep = 4;
constexpr int32_t kFlashTop = 128;
constexpr int32_t kFlashStep = 8;

AniFile* TitleBar() {
    return SystemAnis[kTitleBarAni];
}

}  // namespace

void CaptionLabel::Init(const ObjectParams* params) {
    x = 0;
    y = kHidden;
    flashLevel = 0;
    tick = params ? params->Word(1) : 0;
    AniFile* bar = TitleBar();
    const ImagePart* first = bar ? bar->Cell(bar->CellAt(0, 0)) : nullptr;
    // Without a usable first cell there is no flash picture. The slide runs all the same, since
    // Update does not look at it.
    if (!first || first->w <= 0 || first->h <= 0)
        return;
    flash = new Image(first->w, first->h, 0);
    bar->Draw(flash, 0, 0, 0, tick, IMG_SILHOUETTE, DD_PackColor(255, 255, 255));
}

void CaptionLabel::Release() {
    delete flash;
    flash = nullptr;
}

void CaptionLabel::Update() {
    switch (state) {
        case 0:
            y += kSlideStep;
            if (Config.optInstantMenus)
                y = 0;
            // The flash starts only on arrival, so a Close during the slide in goes out without
            // one.
            if (y >= 0) {
                y = 0;
                state = 1;
                flashLevel = kFlashTop;
            }
            break;
        case 1:
            if (flashLevel > 0)
                flashLevel -= kFlashStep;
            break;
        case 2:
            y -= kSlideStep;
            if (Config.optInstantMenus)
                y = kHidden;
            if (y <= kHidden)
                Kill();
            break;
        default:
            break;
    }
}

void CaptionLabel::Draw() {
    if (AniFile* bar = TitleBar())
        bar->Draw(ScreenImage, x, y, 0, tick, IMG_ALPHA, 8 * (y - kHidden));
    if (flash)
        flash->Blit(ScreenImage, x, y, IMG_ADD, flashLevel);
}
