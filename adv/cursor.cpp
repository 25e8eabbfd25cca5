/*
 * Fades the game's pointer in and out, and draws an additive glow over menu buttons that follow a
 * parent object. Both classes take their animation from the shared cache in Init and give it back
 * in Release, and without one they draw nothing. Update moves counter by kFadeStep each frame, and
 * Draw passes it on as the blend level. Pointer events only set flags or reset the pulse, so a
 * change becomes visible through later Updates.
 */
#include "adv/cursor.h"

#include <algorithm>

#include "adv/advgame.h"
#include "adv/ani.h"
#include "platform/host/host_cursor.h"
#include "platform/host/host_input.h"
#include "platform/io/archives.h"

namespace {

constexpr int32_t kFadeStep = 32;
constexpr int32_t kFull = 256;
constexpr int32_t kSystemCursor = 2;

// The pulse is subtracted from the glow, so kPulseTop must stay below kGlowTop: the dimmest level
// is 192 - 128 = 64.
constexpr int32_t kGlowTop = 192;
constexpr int32_t kPulseTop = 128;

constexpr int32_t kCheckButtonAni = 2;  // "CheckButton.ani" among the system animations
constexpr int32_t kMarkOffLevel = 160;

// The pointer is in use (the mouse moved, a button or the wheel) rather
// than the keys.
bool PointerInUse() {
    return AdvGame && AdvGame->cursorVisible;
}

}  // namespace

// ---------------------------------------------------------------------------
// MouseCursor

void MouseCursor::Init(const ObjectParams*) {
    layer = LAYER_CURSOR;
    shown = 0;
    systemCursor = 0;
    if (AdvGame)
        AdvGame->idleFrames = 0;
    ani = AnimCache ? AnimCache->Get(AdvArchive, "Mouse.ani", 1) : nullptr;
}

void MouseCursor::Release() {
    HideSystemCursor();
    if (AnimCache && ani)
        AnimCache->Release(ani);
    ani = nullptr;
}

void MouseCursor::ShowSystemCursor() {
    // The flag lets Update ask for this every frame while the host's counter goes up only once.
    if (!systemCursor) {
        Host_ShowCursor(true);
        systemCursor = 1;
    }
}

void MouseCursor::HideSystemCursor() {
    if (systemCursor) {
        Host_ShowCursor(false);
        systemCursor = 0;
    }
}

void MouseCursor::Update() {
    // Outside the window the window system's cursor stands in.
    if (kind != kSystemCursor) {
        if (!Adv_IsMouseInWindow()) {
            ShowSystemCursor();
            // State and counter stay frozen while the pointer is outside, so a fade resumes at the
            // level it had reached.
            return;
        }
        HideSystemCursor();
    }
    const bool wanted = shown && PointerInUse();
    if (state == 1) {
        if (counter < kFull)
            counter = std::min(kFull, counter + kFadeStep);
        if (!wanted) {
            state = 0;
            if (kind == kSystemCursor)
                HideSystemCursor();
        }
    } else {
        if (counter > 0)
            counter = std::max(0, counter - kFadeStep);
        if (wanted) {
            state = 1;
            if (kind == kSystemCursor)
                ShowSystemCursor();
        }
    }
}

void MouseCursor::Draw() {
    if (kind == kSystemCursor || !ani || !Adv_IsMouseInWindow())
        return;
    ani->Draw(ScreenImage, AdvMouse.x, AdvMouse.y, 0, kind, IMG_ALPHA, counter);
}

void MouseCursor::SetKind(int32_t k) {
    kind = std::clamp(k, 0, kSystemCursor);
    // Update shows the system cursor only when state changes, so a switch of kind while the
    // pointer is already in use has to show it here.
    if (kind == kSystemCursor && shown && PointerInUse())
        ShowSystemCursor();
    else
        HideSystemCursor();
}

// ---------------------------------------------------------------------------
// AniButton

void AniButton::Init(const ObjectParams* params) {
    const ObjectParams none;
    const ObjectParams& p = params ? *params : none;
    layer = std::clamp(p.Word(0), 0, OBJ_LAYER_COUNT - 1);
    kind = p.Word(1);
    x = general[0] = p.Word(2);
    y = general[1] = p.Word(3);
    anim = p.Word(8);
    tick = p.Word(9);
    ownerValue = p.Word(11);
    parent = reinterpret_cast<ScreenObject*>(p.w[27]);
    highlight = 0;
    pulse = 0;
    pulseStep = 4;
    parentX = parentY = 0;
    // x and y keep the absolute position at creation, and parentX and parentY the parent's
    // position then; general holds the offset. With x 100 and the parent at 40 the offset is 60,
    // so GetX gives 90 once the parent is at 30. The parent is read again at each call and must
    // outlive the button.
    if (parent) {
        parentX = parent->GetX();
        parentY = parent->GetY();
        general[0] = x - parentX;
        general[1] = y - parentY;
    }
    ani = AnimCache && p.Name() ? AnimCache->Get(AdvArchive, p.Name(), 1) : nullptr;
}

void AniButton::Release() {
    if (AnimCache && ani)
        AnimCache->Release(ani);
    ani = nullptr;
}

void AniButton::Update() {
    if (state != 0)
        return;
    if (highlight) {
        if (counter < kGlowTop) {
            counter = std::min(kGlowTop, counter + kFadeStep);
        } else {
            pulse += pulseStep;
            // At either end the value is clamped and the step reversed, which makes each sweep 128
            // / 4 = 32 frames.
            if (pulse >= kPulseTop || pulse <= 0) {
                pulse = std::clamp(pulse, 0, kPulseTop);
                pulseStep = -pulseStep;
            }
        }
    } else if (counter > 0) {
        counter = std::max(0, counter - kFadeStep);
    }
}

void AniButton::Draw() {
    if (!ani || !ScreenImage)
        return;
    if (!parent) {
        ani->Draw(ScreenImage, x, y, anim, tick, IMG_ADD, counter);
        return;
    }
    if (IsConfigItem())
        ScreenImage->SetClip(0, 24, 640, 424);
    ani->Draw(ScreenImage, GetX(), GetY(), anim, tick, IMG_ADD, counter - pulse);
    // The full screen clip is put back, or later drawing would stay cut to the message area.
    if (IsConfigItem())
        ScreenImage->SetClip(0, 0, 640, 480);
}

void AniButton::PointerEnter() {
    highlight = 1;
    pulse = 0;
    pulseStep = 4;
}

void AniButton::PointerLeave() {
    highlight = 0;
    // Counter now falls towards 0, and a pulse left standing would push counter - pulse below it.
    pulse = 0;
}

int32_t AniButton::GetX() {
    return parent ? parent->GetX() + (x - parentX) : x;
}

int32_t AniButton::GetY() {
    return parent ? parent->GetY() + (y - parentY) : y;
}

bool AniButton::HitTestPixel(int32_t px, int32_t py) {
    if (!Host_InputHasFocus())
        return false;
    const int32_t top = IsConfigItem() ? 24 : 0;
    const int32_t bottom = IsConfigItem() ? 424 : 480;
    if (px < 0 || px >= 640 || py < top || py >= bottom)
        return false;
    // The bounds above apply to the screen position; the point is then moved back by the parent's
    // travel since Init. With the parent gone from 40 to 30, px 95 is tested as 105.
    if (parent) {
        px += parentX - parent->GetX();
        py += parentY - parent->GetY();
    }
    return ScreenObject::HitTestPixel(px, py);
}

void AniButton::DrawRadioMark(bool on) {
    if (!ani || !parent || !parent->image)
        return;
    // The picture moves with its parent, so the mark uses the fixed offset from creation and not
    // GetX.
    ani->Draw(parent->image, x - parentX, y - parentY, anim, tick, on ? IMG_COPY : IMG_DARKEN,
              on ? kFull : kMarkOffLevel);
}

void AniButton::DrawCheckMark(bool on) {
    AniFile* check = SystemAnis[kCheckButtonAni];
    if (!check || !parent || !parent->image)
        return;
    check->Draw(parent->image, x - parentX + 12, y - parentY + 4, 0, on ? 1 : 0, IMG_COPY, kFull);
}
