// SlideTransition, PushTransition and ZoomFade: the transitions that move or
// zoom pictures.
#include <algorithm>
#include <cstdlib>

#include "adv/screenclasses.h"
#include "screens/transition.h"

namespace {

const ScreenClassRegistrar kRegisterSlide(SCREEN_SLIDE_TRANSITION,
                                          []() -> ScreenObject* { return new SlideTransition; });
const ScreenClassRegistrar kRegisterPush(SCREEN_PUSH_TRANSITION,
                                         []() -> ScreenObject* { return new PushTransition; });
const ScreenClassRegistrar kRegisterZoom(SCREEN_ZOOM_FADE,
                                         []() -> ScreenObject* { return new ZoomFade; });

// The unit step of the eight directions, clockwise from the right.
constexpr int32_t kStepX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int32_t kStepY[8] = {0, 1, 1, 1, 0, -1, -1, -1};

// d x n x size / duration toward zero (n frames of a duration).
int32_t Travel(int32_t d, int64_t n, int32_t size, int32_t duration) {
    return static_cast<int32_t>(d * n * size / std::max(duration, 1));
}

}  // namespace

// ---------------------------------------------------------------------------
// SlideTransition

void SlideTransition::Init(const ObjectParams* params) {
    const ObjectParams none;
    const ObjectParams& p = params ? *params : none;
    Begin(p.Word(9), p.Word(11));
    kind = p.Word(8);
    const int32_t direction = p.Word(10) & 7;
    x = kStepX[direction];
    y = kStepY[direction];
    EndCurrent();
    const bool pictures = SnapshotScene();
    Start(pictures);
}

ScreenTransition::EndFill SlideTransition::EndRule() const {
    switch (kind) {
        case TO_BLACK:
            return END_BLACK;
        case TO_WHITE:
            return END_WHITE;
        default:
            return END_BLACK_IF_BARE;
    }
}

void SlideTransition::Draw() {
    if (dead || !ScreenImage)
        return;
    // What the picture leaves uncovered is black whatever the kind.
    ScreenImage->Clear();
    if (Finished())
        return;
    EndTest();
    if (!snapshot)
        return;
    const int32_t p = Progress();
    const int32_t d = duration;
    const int32_t c = counter;
    int32_t ox = 0, oy = 0;
    int32_t mode = IMG_DARKEN;
    int32_t level = 0;
    switch (kind) {
        case FROM_BLACK:
        case FROM_WHITE:
            // One screen away in the direction, arriving at its place.
            ox = Travel(x, int64_t{d} - c, 640, d);
            oy = Travel(y, int64_t{d} - c, 480, d);
            break;
        case TO_BLACK:
        case TO_WHITE:
            ox = Travel(x, c, 640, d);
            oy = Travel(y, c, 480, d);
            break;
        default:
            return;
    }
    Transition_FadeLook(kind, p, IMG_DARKEN, IMG_LIGHTEN, &mode, &level);
    snapshot->Blit(ScreenImage, SceneShake.x + ox, SceneShake.y + oy, mode, level);
}

// ---------------------------------------------------------------------------
// PushTransition

void PushTransition::Init(const ObjectParams* params) {
    const ObjectParams none;
    const ObjectParams& p = params ? *params : none;
    Begin(p.Word(8), p.Word(10));
    const int32_t direction = p.Word(9) & 7;
    x = kStepX[direction];
    y = kStepY[direction];
    const bool pictures = SnapshotBeforeAfter();
    Start(pictures);
}

void PushTransition::Draw() {
    if (dead || !ScreenImage)
        return;
    ScreenImage->Clear();
    if (!snapshot || !after)
        return;
    const int32_t d = duration;
    const int32_t c = counter;
    if (c < d && !Skipping()) {
        const int32_t p = Progress();
        const int32_t sx = SceneShake.x;
        const int32_t sy = SceneShake.y;
        // The old scene moves away toward the direction and darkens; the new
        // one follows one screen behind and brightens.
        snapshot->Blit(ScreenImage, sx + Travel(x, c, 640, d), sy + Travel(y, c, 480, d),
                       IMG_DARKEN, 256 - p);
        after->Blit(ScreenImage, sx + Travel(x, int64_t{c} - d, 640, d),
                    sy + Travel(y, int64_t{c} - d, 480, d), IMG_DARKEN, p);
        return;
    }
    after->Blit(ScreenImage, 0, 0, IMG_COPY, 0);
    state = 1;
}

// ---------------------------------------------------------------------------
// ZoomFade

void ZoomFade::Init(const ObjectParams* params) {
    const ObjectParams none;
    const ObjectParams& p = params ? *params : none;
    Begin(p.Word(8), p.Word(10));
    x = p.Word(2);
    y = p.Word(3);
    // The sign chooses which picture zooms; a magnitude below 100 would
    // make the window larger than the picture and is none.
    const int64_t z = p.Word(9);
    zoom = std::llabs(z) < 100
               ? 100
               : static_cast<int32_t>(std::clamp<int64_t>(z, -INT32_MAX, INT32_MAX));
    const bool pictures = SnapshotBeforeAfter();
    Start(pictures);
}

void ZoomFade::Draw() {
    if (dead || !ScreenImage || !snapshot || !after)
        return;
    if (counter >= duration || Skipping()) {
        after->Blit(ScreenImage, 0, 0, IMG_COPY, 0);
        state = 1;
        return;
    }
    const int32_t p = Progress();
    const int32_t sx = SceneShake.x;
    const int32_t sy = SceneShake.y;
    if (zoom == 100) {
        snapshot->Blit(ScreenImage, sx, sy, IMG_COPY, 0);
        after->Blit(ScreenImage, sx, sy, IMG_ALPHA, p);
        return;
    }
    const bool zoomIn = zoom > 0;
    const int32_t magnitude = zoomIn ? zoom : -zoom;
    const Rect window = Transition_ZoomWindow(magnitude, x, y, zoomIn ? p : 256 - p);
    const Rect dest = {sx, sy, sx + 640, sy + 480};
    if (zoomIn) {
        // The old scene zooms in toward the centre while the new one fades
        // in over it.
        snapshot->StretchBlit(ScreenImage, dest, window, IMG_COPY, 256);
        after->Blit(ScreenImage, sx, sy, IMG_ALPHA, p);
    } else {
        // The new scene starts enlarged about the centre and opens out while
        // it fades in over the old one.
        snapshot->Blit(ScreenImage, sx, sy, IMG_COPY, 0);
        after->StretchBlit(ScreenImage, dest, window, IMG_ALPHA, p);
    }
}
