// The message window, the rule lines under the text and the face icon.
#include <algorithm>

#include "adv/ani.h"
#include "adv/config.h"
#include "adv/imagecache.h"
#include "adv/infotables.h"
#include "adv/msgobjects.h"
#include "battle/frames.h"
#include "platform/io/archives.h"

namespace {

constexpr int32_t kWindowAni = 7;  // "MessageWindow.ani" among the system animations
// The step falls by one each frame, so a total is the sum of its steps: 12 + 11 + ... + 1 = 78
// here, and 6 + 5 + ... + 1 = 21 for the rule lines. A total has to change together with its step.
constexpr int32_t kWindowTotal = 78;
constexpr int32_t kWindowStep = 12;
constexpr int32_t kLineTotal = 21;
constexpr int32_t kLineStep = 6;
constexpr int32_t kFaceStep = 64;

bool InstantWindows() {
    return Config.optInstantWindow != 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// The message window.

void MessageWindow::Init(const ObjectParams* params) {
    layer = LAYER_WINDOW;
    MessageWindowObj = this;
    kind = params ? params->Word(1) : 0;
    counter = scaleY = 0;
    step = kWindowStep;
    total = kWindowTotal;
    centreX = 316;
    centreY = kind == 1 ? 94 : 390;
    ani = SystemAnis[kWindowAni];
    x = centreX;
    y = centreY;
    cache = nullptr;
    cacheValid = false;
    if (ani) {
        if (const ImagePart* frame = ani->Cell(ani->CellAt(0, 0))) {
            Rect r;
            frame->GetDrawRect(&r, centreX, centreY);
            // From here on x and y are the frame's top left corner, from which the message text
            // and the face icon take their places. Without the animation they stay at the centre.
            x = r.left;
            y = r.top;
            cache = new Image(frame->w + 8, frame->h + 8, 0);
        }
    }
    state = 0;
    if (SkipFlag || InstantWindows()) {
        state = 1;
        counter = scaleY = total;
        step = 0;
    }
}

void MessageWindow::Release() {
    // Another window may have registered itself since; its pointer must stay.
    if (MessageWindowObj == this)
        MessageWindowObj = nullptr;
    delete cache;
    cache = nullptr;
}

void MessageWindow::Update() {
    switch (state) {
        case 0:
            // The width runs ahead of the height: after six frames counter is 57 and scaleY 15. At
            // the end counter is 78 but scaleY only 66, which does not show, since state 1 draws
            // the cells unscaled.
            counter += step;
            scaleY += kWindowStep - step;
            --step;
            RedrawFlags |= 0x3;
            if (step <= 0)
                state = 1;
            break;
        case 2:
        case 3:
            counter -= step;
            scaleY += step - kWindowStep;
            --step;
            RedrawFlags |= 0x3;
            if (step <= 0) {
                if (state == 2)
                    Kill();
                else
                    state = 4;
            }
            break;
        default:
            break;
    }
}

void MessageWindow::DrawCells(int32_t cx, int32_t cy) {
    if (kind == 2) {
        ani->Draw(ScreenImage, cx, cy, 0, 1, IMG_ALPHA, 160);
        return;
    }
    ani->Draw(ScreenImage, cx, cy, 0, 2, IMG_ALPHA, 128);
    ani->Draw(ScreenImage, cx, cy, 0, 3, IMG_ALPHA, 128);
    ani->Draw(ScreenImage, cx, cy, 0, 1, IMG_ALPHA, 160);
    ani->Draw(ScreenImage, cx, cy, 0, 0, IMG_COPY, 0);
}

void MessageWindow::DrawCellsScaled(int32_t cx, int32_t cy) {
    // 256 stands for full size. At counter 57 sx is 187, the backdrop's alpha 116 and the frame's
    // 187, so the frame, opaque once the window is open, fades in with the other layers.
    const int32_t sx = counter * 256 / total;
    const int32_t sy = scaleY * 256 / total;
    if (kind == 2) {
        ani->DrawScaled(ScreenImage, cx, cy, sx, sy, 0, 1, IMG_ALPHA, counter * 160 / total);
        return;
    }
    ani->DrawScaled(ScreenImage, cx, cy, sx, sy, 0, 2, IMG_ALPHA, counter * 128 / total);
    ani->DrawScaled(ScreenImage, cx, cy, sx, sy, 0, 3, IMG_ALPHA, counter * 128 / total);
    ani->DrawScaled(ScreenImage, cx, cy, sx, sy, 0, 1, IMG_ALPHA, counter * 160 / total);
    ani->DrawScaled(ScreenImage, cx, cy, sx, sy, 0, 0, IMG_ALPHA, counter * 256 / total);
}

void MessageWindow::Draw() {
    if (!ScreenImage || !ani)
        return;
    const int32_t dx = UiShake.x, dy = UiShake.y;
    switch (state) {
        case 0:
        case 2:
        case 3:
            DrawCellsScaled(centreX + dx, centreY + dy);
            break;
        case 1:
            // The cache holds the translucent window already mixed with the scene behind it, at
            // its unshaken place. It is therefore dropped while the window shakes or when both
            // redraw bits are set, taken again from the screen in the first quiet frame, and
            // simply blitted after that.
            if (dx != 0 || dy != 0 || (RedrawFlags & 0x3) == 0x3 || !cache) {
                DrawCells(centreX + dx, centreY + dy);
                cacheValid = false;
            } else if (!cacheValid) {
                DrawCells(centreX, centreY);
                const Rect area = {x, y, x + cache->Width(), y + cache->Height()};
                ScreenImage->BlitRect(cache, 0, 0, area, IMG_COPY, 0);
                cacheValid = true;
            } else {
                cache->Blit(ScreenImage, x, y, IMG_COPY, 0);
            }
            break;
        default:
            break;
    }
}

void MessageWindow::Close() {
    // A hidden window has nothing left to animate and goes at once. Otherwise closing starts from
    // full size, even if the window was still opening.
    if (state == 4 || SkipFlag || InstantWindows()) {
        Kill();
        return;
    }
    state = 2;
    counter = scaleY = total = kWindowTotal;
    step = kWindowStep;
}

void MessageWindow::Show() {
    state = 0;
    counter = scaleY = 0;
    step = kWindowStep;
    if (InstantWindows()) {
        state = 1;
        counter = scaleY = total;
        step = 0;
    }
    cacheValid = false;
}

void MessageWindow::Hide() {
    state = 3;
    counter = scaleY = total;
    step = kWindowStep;
    if (InstantWindows()) {
        state = 4;
        counter = scaleY = 0;
        step = 0;
    }
    // UpdateMessage takes no input while this is set, so the press that hides the window does not
    // also advance the message.
    InputConsumed = 1;
    cacheValid = false;
}

// ---------------------------------------------------------------------------
// Rule lines.

void MessageRuleLine::Init(const ObjectParams* params) {
    layer = LAYER_TEXT;
    // With a face the line starts 72 pixels further right, just as the text does. The icon must
    // therefore exist before the line is made, which holds because ShowMessage makes it before
    // UpdateMessage adds lines.
    x = FaceIconObj ? 120 : 48;
    right = 584;
    y = params ? params->Word(3) : 0;
    counter = 0;
    step = kLineStep;
    total = kLineTotal;
    state = 0;
    if (SkipFlag) {
        state = 1;
        counter = total;
    }
    // This comes after the skip test and overrides it: a line made while the window is hiding or
    // hidden starts hidden and waits for Show.
    if (MessageWindowObj && (MessageWindowObj->state == 3 || MessageWindowObj->state == 4)) {
        state = 4;
        counter = 0;
    }
}

void MessageRuleLine::Update() {
    switch (state) {
        case 0:
            counter += step;
            if (--step <= 0)
                state = 1;
            break;
        case 2:
        case 3:
            counter -= step;
            if (--step <= 0) {
                if (state == 2)
                    Kill();
                else
                    state = 4;
            }
            break;
        default:
            break;
    }
}

void MessageRuleLine::Draw() {
    if (!ScreenImage || state == 4)
        return;
    int32_t lineY = y, alpha = 192, shadow = 64;
    // The rise of 8 pixels follows the counter: 0 gives y + 8, 6 gives y + 6 and 15 gives y + 3. A
    // closing or hiding line fades in place.
    if (state == 0)
        lineY = y + 8 - counter * 8 / total;
    if (state != 1) {
        alpha = counter * 192 / total;
        shadow = counter * 64 / total;
    }
    const int32_t dx = UiShake.x, dy = UiShake.y;
    ScreenImage->HLine(x + 1 + dx, right + 1 + dx, lineY + 1 + dy, 0, IMG_ALPHA, shadow);
    ScreenImage->HLine(x + dx, right + dx, lineY + dy, UiColours[8], IMG_ALPHA, alpha);
}

void MessageRuleLine::Close() {
    if (state == 4 || SkipFlag) {
        Kill();
        return;
    }
    state = 2;
    counter = kLineTotal;
    step = kLineStep;
}

void MessageRuleLine::Show() {
    state = 0;
    counter = 0;
    step = kLineStep;
}

void MessageRuleLine::Hide() {
    state = 3;
    counter = kLineTotal;
    step = kLineStep;
}

// ---------------------------------------------------------------------------
// The face icon.

void FaceIcon::Init(const ObjectParams* params) {
    layer = LAYER_DEFAULT;
    kind = params ? params->Word(1) : -1;
    x = (MessageWindowObj ? MessageWindowObj->x : 0) + 64;
    y = (MessageWindowObj ? MessageWindowObj->y : 0) + 58;
    image = nullptr;
    part = nullptr;
    // A missing picture is no error: image and part stay null, and Draw still draws the frame.
    if (kind >= 0 && kind < STANDINFO_COUNT && ImgCache && FaceArchive &&
        StandInfo[kind].face[0] != '\0')
        image = ImgCache->Get(FaceArchive, StandInfo[kind].face, 0);
    if (image)
        part = new ImagePart(image, {0, 0, 64, 64, 32, 32});
    state = 0;
    counter = 0;
}

void FaceIcon::Release() {
    // The part is built on the image, so it goes first. The image came from the cache and is
    // handed back to it, not deleted.
    delete part;
    part = nullptr;
    if (image && ImgCache)
        ImgCache->Release(image);
    image = nullptr;
}

void FaceIcon::Update() {
    switch (state) {
        case 0:
            counter += kFaceStep;
            if (counter >= 256) {
                counter = 256;
                state = 1;
            }
            break;
        case 2:
        case 3:
            counter -= kFaceStep;
            if (counter <= 0) {
                counter = 0;
                if (state == 2)
                    Kill();
                else
                    state = 4;
            }
            break;
        default:
            break;
    }
}

void FaceIcon::Draw() {
    if (!ScreenImage || state == 4)
        return;
    const int32_t cx = x + UiShake.x, cy = y + UiShake.y;
    const bool opaque = state == 1;
    const int32_t mode = opaque ? IMG_COPY : IMG_ALPHA;
    const int32_t alpha = opaque ? 256 : counter;
    if (part)
        part->Draw(ScreenImage, cx, cy, mode, alpha);
    // 33 is half of the 64-pixel picture plus one, so the frame runs around the picture and not
    // over it.
    ScreenImage->FrameRect(cx - 33, cy - 33, cx + 33, cy + 33, UiColours[8], mode, alpha);
}

void FaceIcon::Close() {
    // Unlike the window and the rule lines, the icon keeps its counter when the state changes, so
    // a fade starts from the alpha reached: closed at 128, it is gone after two updates.
    state = 2;
}

void FaceIcon::Show() {
    state = 0;
}

void FaceIcon::Hide() {
    state = 3;
}
