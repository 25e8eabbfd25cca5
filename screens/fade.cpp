// FadeTransition: fades from and to black or white, with an optional zoom
// towards a point, mosaics, and the brightness ramp.
#include <algorithm>
#include <cstdlib>

#include "adv/savestate.h"
#include "adv/screenclasses.h"
#include "screens/transition.h"

namespace {

const ScreenClassRegistrar kRegisterFade(SCREEN_FADE_TRANSITION,
                                         []() -> ScreenObject* { return new FadeTransition; });

// A brightness of 0..200 as the level of the darken (below 100) or lighten
// draw; the mode is returned in *mode.
int32_t BrightnessLevel(int64_t level, int32_t* mode) {
    level = std::clamp<int64_t>(level, 0, 200);
    if (level < 100) {
        *mode = IMG_DARKEN;
        return static_cast<int32_t>(level * 256 / 100);
    }
    *mode = IMG_LIGHTEN;
    return static_cast<int32_t>((level - 100) * 256 / 100);
}

}  // namespace

void FadeTransition::Init(const ObjectParams* params) {
    const ObjectParams none;
    const ObjectParams& p = params ? *params : none;
    Begin(p.Word(9), p.Word(12));
    kind = p.Word(8);
    x = p.Word(2);
    y = p.Word(3);
    // The zoom has no direction here; below 100 the window would be larger
    // than the picture.
    const int64_t magnitude = std::llabs(static_cast<int64_t>(p.Word(10)));
    zoom = magnitude < 100 ? 100 : static_cast<int32_t>(std::min<int64_t>(magnitude, INT32_MAX));
    if (kind == BRIGHTNESS) {
        fromLevel = Save.bgLevel;
        toLevel = p.Word(11);
        Save.bgLevel = toLevel;
    }
    EndCurrent();
    const bool pictures = SnapshotScene();
    Start(pictures);
}

ScreenTransition::EndFill FadeTransition::EndRule() const {
    switch (kind) {
        case TO_BLACK:
        case MOSAIC_TO_BLACK:
            return END_BLACK;
        case TO_WHITE:
        case MOSAIC_TO_WHITE:
            return END_WHITE;
        default:
            return END_BLACK_IF_BARE;
    }
}

void FadeTransition::Draw() {
    if (dead || Finished())
        return;
    EndTest();
    if (!ScreenImage || !snapshot)
        return;
    const int32_t p = Progress();
    const int32_t sx = SceneShake.x;
    const int32_t sy = SceneShake.y;

    if (zoom != 100) {
        if (kind < FROM_BLACK || kind > TO_WHITE)
            return;
        // Coming in, the view opens out from the zoomed window; going out,
        // it closes in on it.
        const int32_t q = kind == FROM_BLACK || kind == FROM_WHITE ? 256 - p : p;
        const Rect window = Transition_ZoomWindow(zoom, x, y, q);
        const Rect dest = {sx, sy, sx + 640, sy + 480};
        int32_t mode = IMG_COPY, level = 0;
        Transition_FadeLook(kind, p, IMG_DARKEN, IMG_LIGHTEN, &mode, &level);
        snapshot->StretchBlit(ScreenImage, dest, window, mode, level);
        return;
    }

    int32_t mode = IMG_COPY;
    int32_t level = 0;
    switch (kind) {
        case FROM_BLACK:
        case FROM_WHITE:
        case TO_BLACK:
        case TO_WHITE:
            Transition_FadeLook(kind - FROM_BLACK, p, IMG_DARKEN, IMG_LIGHTEN, &mode, &level);
            break;
        case MOSAIC_FROM_BLACK:
        case MOSAIC_TO_BLACK:
        case MOSAIC_FROM_WHITE:
        case MOSAIC_TO_WHITE: {
            // The mosaic kinds come in the order from black, to black, from
            // white, to white.
            static const int32_t kFadeKind[] = {0, 2, 1, 3};
            Transition_FadeLook(kFadeKind[kind - MOSAIC_FROM_BLACK], p, IMG_MOSAIC_BLACK,
                                IMG_MOSAIC_WHITE, &mode, &level);
            break;
        }
        case BRIGHTNESS: {
            const int64_t now =
                fromLevel + (int64_t{toLevel} - fromLevel) * counter / std::max(duration, 1);
            level = BrightnessLevel(now, &mode);
            break;
        }
        default:
            return;  // no such kind: nothing drawn
    }
    snapshot->Blit(ScreenImage, sx, sy, mode, level);
}
