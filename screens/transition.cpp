/*
 * Holds what the transition classes share. A derived Init calls Begin, a snapshot step and Start
 * in that order, and its Draw calls EndTest before it paints. The finished flag couples Draw to
 * Update: EndTest sets it on the frame with the end look, and a later Update kills the object. The
 * free functions at the end work on their arguments alone.
 */
#include "screens/transition.h"

#include <algorithm>
#include <cstdio>

#include "adv/config.h"
#include "adv/infotables.h"
#include "adv/savestate.h"
#include "adv/screenclasses.h"
#include "battle/frames.h"
#include "platform/host/host.h"
#include "platform/io/debug.h"

namespace {

constexpr int32_t kScreenW = 640;
constexpr int32_t kScreenH = 480;

// A live object in the background layer (one killed in this frame and not
// yet deleted does not count).
bool BackgroundLayerHeld() {
    if (!ObjManager)
        return false;
    for (const ScreenObject* obj : ObjManager->Layer(LAYER_BACKGROUND))
        if (!obj->dead)
            return true;
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Init steps

void ScreenTransition::Begin(int32_t time, int32_t skip) {
    layer = LAYER_TRANSITION;
    // time x 3 / 5 toward zero, without overflow for any script value. A
    // negative length runs at once as one of 0 does (its first draw would
    // show the end look anyway; the box sweep would never reach its end).
    const int64_t frames = static_cast<int64_t>(time) * 3 / 5;
    // A time of 100 gives 60 frames; a time of 1 gives 0, which Start turns into an immediate run.
    duration = static_cast<int32_t>(std::clamp<int64_t>(frames, 0, INT32_MAX));
    skippable = skip;
    counter = 0;
    state = 0;
    if (ObjManager) {
        // The manager clears these when it deletes the object they name.
        ObjManager->WatchPointer(&CurrentTransition);
    }
}

void ScreenTransition::EndCurrent() {
    if (ScreenObject* current = CurrentTransition) {
        current->Kill();
        CurrentTransition = nullptr;
    }
}

// The caller owns the picture. Null means that no surface could be made; without a ScreenImage the
// picture is still returned, with nothing copied into it.
Image* ScreenTransition::CopyScreen() {
    Image* picture = new Image(kScreenW, kScreenH, 0);
    if (!picture->GetSurface()) {
        Sys_DebugPrint("ScreenTransition: no picture for the snapshot");
        delete picture;
        return nullptr;
    }
    if (ScreenImage)
        ScreenImage->Blit(picture, 0, 0, IMG_COPY, 0);
    return picture;
}

bool ScreenTransition::SnapshotScene() {
    if (ObjManager) {
        ObjManager->FlushPending();
        ObjManager->DeleteDead();
        ObjManager->DrawScene(0);
    }
    snapshot = CopyScreen();
    return snapshot != nullptr;
}

bool ScreenTransition::SnapshotBeforeAfter() {
    if (ObjManager)
        ObjManager->DrawScene(0);
    snapshot = CopyScreen();
    if (ObjManager) {
        ObjManager->FlushPending();
        ObjManager->DeleteDead();
    }
    // A fill left on by an earlier fade's end rule is turned off only now, so the before-picture
    // is drawn with it and the after-picture without.
    if (CurrentBackground) {
        Save.screenFill = 0;
        Save.fillColour = UiColours[0];
    }
    if (ObjManager)
        ObjManager->DrawScene(0);
    after = CopyScreen();
    return snapshot && after;
}

void ScreenTransition::Start(bool pictures) {
    const bool skipping = SkipFlag != 0 || Config.optSkipTransitions != 0;
    // With both set to 1 the first EndTest succeeds and Progress gives 256, so even a transition
    // without pictures passes through Kill and its end rule still applies.
    if (duration == 0 || (skippable && skipping) || !pictures) {
        duration = 1;
        counter = 1;
    }
    CurrentTransition = this;
    RedrawFlags |= 0xF;
    Host_Trace("transition", "start");
    started = true;
}

// ---------------------------------------------------------------------------
// Per frame

int32_t ScreenTransition::Progress() const {
    if (duration == 0)
        return 256;
    // Widened because counter x 256 leaves 32 bits from 8388608 on. With duration 60, counter 15
    // gives 64 and counter 59 gives 251.
    return static_cast<int32_t>(static_cast<int64_t>(counter) * 256 / duration);
}

// Unlike Start this ignores optSkipTransitions, so changing the option does not cut short a
// transition that already runs.
bool ScreenTransition::Skipping() const {
    return SkipFlag != 0 && skippable != 0;
}

bool ScreenTransition::EndTest() {
    if (counter >= duration || Skipping()) {
        counter = duration;
        state = 1;
        return true;
    }
    return false;
}

void ScreenTransition::Update() {
    if (dead)
        return;
    // The flag comes from EndTest in Draw, so the end look is drawn before this Kill; without
    // draws the counter just runs on past duration.
    if (!Finished())
        ++counter;
    else
        Kill();
    RedrawFlags |= 0xF;
}

void ScreenTransition::Kill() {
    if (dead)
        return;  // the end rule applies once
    switch (EndRule()) {
        case END_BLACK:
            Save.screenFill = 1;
            Save.fillColour = UiColours[0];
            break;
        case END_WHITE:
            Save.screenFill = 1;
            Save.fillColour = UiColours[1];
            if (!CurrentBackground)
                Save.bgLevel = 100;
            break;
        case END_BLACK_IF_BARE:
            if (!Save.screenFill && !BackgroundLayerHeld()) {
                Save.screenFill = 1;
                Save.fillColour = UiColours[0];
            }
            break;
        case END_NOTHING:
            break;
    }
    // Another transition may have become current meanwhile; its pointer must stay.
    if (CurrentTransition == this)
        CurrentTransition = nullptr;
    dead = 1;
}

void ScreenTransition::Release() {
    if (started)
        Host_Trace("transition", "end");
    delete snapshot;
    snapshot = nullptr;
    delete after;
    after = nullptr;
}

// ---------------------------------------------------------------------------
// Helpers

void Transition_RuleFileName(char* buffer, int32_t size, int32_t rule) {
    if (!buffer || size <= 0)
        return;
    const int64_t number = static_cast<int64_t>(rule) + 1;
    std::snprintf(buffer, static_cast<size_t>(size), "Filter%02lld.fil",
                  static_cast<long long>(number));
}

Rect Transition_ZoomWindow(int32_t zoom, int32_t cx, int32_t cy, int32_t q) {
    // A window of at least one pixel each way.
    const int64_t a = std::clamp<int64_t>(zoom, 100, 24000);
    const int64_t w = 32000 / a;
    const int64_t h = 24000 / a;
    // Summed wide: the centre may be any word (a script's).
    const int64_t x = cx, y = cy;
    // Each edge moves on its own from the picture's border to the window's. Zoom 200 about (320,
    // 240) has w = 160 and h = 120: q = 128 gives the edges 80, 60, 560, 420 and q = 256 gives
    // 160, 120, 480, 360.
    int64_t left = (x - w) * q / 256;
    int64_t top = (y - h) * q / 256;
    int64_t right = kScreenW - (kScreenW - x - w) * q / 256;
    int64_t bottom = kScreenH - (kScreenH - y - h) * q / 256;
    // A side past the border moves the opposite side by the same amount: zoom 200 at cx = 0 and q
    // = 256 gives -160 to 160, which becomes 0 to 320.
    if (left < 0) {
        right -= left;
        left = 0;
    } else if (right > kScreenW) {
        left += kScreenW - right;
        right = kScreenW;
    }
    if (top < 0) {
        bottom -= top;
        top = 0;
    } else if (bottom > kScreenH) {
        top += kScreenH - bottom;
        bottom = kScreenH;
    }
    // The two truncated ends may leave the window one pixel wider than the
    // picture.
    left = std::max<int64_t>(left, 0);
    top = std::max<int64_t>(top, 0);
    right = std::min<int64_t>(right, kScreenW);
    bottom = std::min<int64_t>(bottom, kScreenH);
    return {static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
            static_cast<int32_t>(bottom)};
}

// At p = 64 kinds 0 and 3 get level 64, kinds 1 and 2 get 192.
bool Transition_FadeLook(int32_t kind, int32_t p, int32_t toBlack, int32_t toWhite, int32_t* mode,
                         int32_t* level) {
    switch (kind) {
        case 0:  // from black
            *mode = toBlack, *level = p;
            return true;
        case 1:  // from white
            *mode = toWhite, *level = 256 - p;
            return true;
        case 2:  // to black
            *mode = toBlack, *level = 256 - p;
            return true;
        case 3:  // to white
            *mode = toWhite, *level = p;
            return true;
        default:
            return false;
    }
}
