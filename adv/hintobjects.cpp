// The hint balloon, the notice line and the confirm box.
#include "adv/hintobjects.h"

#include <algorithm>
#include <cstring>

#include "adv/imagecache.h"
#include "adv/infotables.h"
#include "adv/message.h"
#include "adv/text.h"
#include "platform/gfx/ddraw.h"
#include "platform/io/archives.h"
#include "platform/io/sjis.h"

namespace {

// Three on-screen messages with one shared life: Init lays out the panel and adds its text, Update
// steps from opening to open, and Draw sizes the moving panel by counter / total. Close starts the
// closing ramp, and Update kills the object when that runs out. The text is a separate TextObject
// that the object manager may delete first, so its pointer is watched from Init until Release.
// NoticeLine also registers itself in CurrentNotice.
constexpr int32_t kRampStep = 6;

uint16_t Colour(uint8_t r, uint8_t g, uint8_t b) {
    return DD_PackColor(r, g, b);
}

// The label of a hint or notice, followed so that the pointer goes when the
// manager deletes the text first.
void Follow(TextObject** label) {
    if (ObjManager && *label)
        ObjManager->WatchPointer(label);
}

// The label itself is not tested: Close may have set it to null while the watch on its address
// still stands.
void Unfollow(TextObject** label) {
    if (ObjManager)
        ObjManager->Unwatch(label);
}

// Notices stand back while a modal menu, a battle or the character
// selection is up.
bool NoticesBlocked() {
    return (SystemState & 0x80000) != 0 || (ScriptWaitState & 0x2200000) != 0;
}

}  // namespace

// The ramp slows down because step shrinks by 1 per update: counter runs 6, 11, 15, 18, 20, 21,
// and the sixth update opens the object. That sum has to equal HINT_RAMP_TOTAL, or the size would
// jump on reaching state 1.
void Adv_StepHintRamp(ScreenObject* obj, int32_t* flash) {
    switch (obj->state) {
        case 0:
            obj->counter += obj->step;
            if (--obj->step <= 0) {
                obj->state = 1;
                *flash = 256;
            }
            break;
        case 1:
            if (*flash > 0)
                *flash = std::max(*flash - 32, 0);
            break;
        case 2:
            // The same steps come off the full counter: 21, 15, 10, 6, 3, 1, 0, with Kill on the
            // last.
            obj->counter -= obj->step;
            if (--obj->step <= 0)
                obj->Kill();
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------
// The hint balloon.

void HintBalloon::Init(const ObjectParams* params) {
    layer = LAYER_DEFAULT;
    kind = params ? params->Word(1) : -1;
    x = params ? params->Word(2) : 0;
    y = params ? params->Word(3) : 0;
    // memcpy brings no terminator, so the zero fill supplies it; at most 127 bytes are copied.
    std::memset(text, 0, sizeof text);
    if (const char* src = params ? params->Name() : nullptr)
        std::memcpy(text, src, Sjis_FitLength(src, sizeof text - 1));
    const int32_t n = static_cast<int32_t>(std::strlen(text));
    // Centred on x: 20 bytes at x 320 give 252 to 388. At x 620 the right edge would be 688, so it
    // becomes 632 and left 496, still 136 wide.
    left = std::max(x - 3 * n - 8, 8);
    right = left + 6 * n + 16;
    if (right > 632) {
        right = 632;
        left = 616 - 6 * n;
    }
    top = std::max(y - 12, 8);
    bottom = top + 24;
    if (bottom > 472) {
        bottom = 472;
        top = 448;
    }
    centreX = (left + right) / 2;
    centreY = (top + bottom) / 2;
    width = right - left;
    height = bottom - top;
    label = Adv_AddText(left + 8, top + 4, Colour(255, 98, 89), TEXT_SMALL, 640, 0, text);
    Follow(&label);
    state = 0;
    step = kRampStep;
    counter = 0;
    total = HINT_RAMP_TOTAL;
    glow = 0;
}

// Does not close the text. Without ending the watch, the manager could write null into this object
// after it is gone.
void HintBalloon::Release() {
    Unfollow(&label);
    label = nullptr;
}

void HintBalloon::Update() {
    Adv_StepHintRamp(this, &glow);
}

void HintBalloon::Draw() {
    Image* s = ScreenImage;
    if (!s)
        return;
    if (state == 1) {
        // The shadow is two strips along the right and lower edges, since a full rectangle would
        // show through the translucent panel. They meet at right - 2 without overlapping, so the
        // corner is not darkened twice.
        s->FillRect(right - 2, top + 8, right + 8, bottom + 8, 0, IMG_ALPHA, 128);
        s->FillRect(left + 8, bottom - 2, right - 2, bottom + 8, 0, IMG_ALPHA, 128);
        s->FillRect(left + 2, top + 2, right - 2, bottom - 2, Colour(255, 232, 236), IMG_ALPHA,
                    192);
        s->FrameRect(left + 1, top + 1, right - 1, bottom - 1, Colour(255, 59, 63), IMG_HALF, 0);
        s->FrameRect(left, top, right, bottom, Colour(255, 118, 137), IMG_HALF, 0);
        if (glow > 0)
            s->FrameRect(left, top, right, bottom, Colour(255, 59, 63), IMG_ADD, glow / 2);
        return;
    }
    // Opening and closing: every part scaled about the centre.
    const int32_t c = counter, t = total;
    // At c 0 everything lies on the centre. With a centre of 320, a left edge of 252 stands at 301
    // when counter is 6 of 21.
    auto sx = [&](int32_t v) { return centreX + (v - centreX) * c / t; };
    auto sy = [&](int32_t v) { return centreY + (v - centreY) * c / t; };
    const int32_t l = sx(left), r = sx(right), tp = sy(top), b = sy(bottom);
    const int32_t off = 8 * c / t;
    s->FillRect(r - 2, tp + off, r + off, b + off, 0, IMG_ALPHA, 128 * c / t);
    s->FillRect(l + off, b - 2, r - 2, b + off, 0, IMG_ALPHA, 128 * c / t);
    s->FillRect(l + 2, tp + 2, r - 2, b - 2, Colour(128, 126, 128), IMG_ALPHA, 192 * c / t);
    s->FrameRect(l + 1, tp + 1, r - 1, b - 1, Colour(128, 59, 63), IMG_ALPHA, 128 * c / t);
    s->FrameRect(l, tp, r, b, Colour(255, 118, 137), IMG_ALPHA, 128 * c / t);
}

void HintBalloon::Close() {
    state = 2;
    step = kRampStep;
    counter = HINT_RAMP_TOTAL;
    if (label)
        label->Close();
    label = nullptr;
}

// ---------------------------------------------------------------------------
// The notice line.

void NoticeLine::Init(const ObjectParams* params) {
    layer = LAYER_DEFAULT;
    step = kRampStep;
    total = HINT_RAMP_TOTAL;
    height = 24;
    counter = 0;
    state = 0;
    const char* text = params && params->Name() ? params->Name() : "";
    const int32_t n = static_cast<int32_t>(std::strlen(text));
    width = (n + 1) * 6;
    CurrentNotice = this;
    label = nullptr;
    if (!NoticesBlocked()) {
        const uint32_t colour = params ? static_cast<uint32_t>(params->Word(8)) : 0;
        label = Adv_AddText(6, 460, colour, TEXT_SMALL, n * 6 + 16, 0, text);
        Follow(&label);
    }
}

void NoticeLine::Release() {
    Unfollow(&label);
    label = nullptr;
    // A newer notice may have taken the global over, and its entry must stay.
    if (CurrentNotice == this)
        CurrentNotice = nullptr;
}

void NoticeLine::Update() {
    if (NoticesBlocked()) {
        Kill();
        return;
    }
    switch (state) {
        case 0:
            counter += step;
            if (--step <= 0) {
                // From here counter counts frames instead of the ramp; Close sets it back to the
                // full ramp.
                counter = 0;
                state = 1;
            }
            break;
        case 1:
            if (++counter >= 128)
                Close();
            break;
        case 2:
            counter -= step;
            if (--step <= 0)
                Kill();
            break;
        default:
            break;
    }
}

void NoticeLine::Draw() {
    Image* s = ScreenImage;
    if (!s || dead)
        return;
    const uint16_t bar = UiColours[8];
    if (state == 1) {
        s->FillRect(0, 456, width, 480, bar, IMG_ALPHA, 128);
        s->FrameRect(0, 456, width, 480, bar, IMG_COPY, 256);
        // A triangle wave for the added white: counter 16 gives 32, 32 gives the peak of 64 and 48
        // gives 32 again, so the bar pulses twice before it closes.
        const int32_t v = counter % 64;
        const int32_t a = v < 32 ? 2 * v : 2 * (64 - v);
        s->FillRect(0, 456, width, 480, Colour(255, 255, 255), IMG_ADD, a);
        return;
    }
    const int32_t sw = counter * 32 / total, h = counter * 12 / total;
    s->FillRect(sw - 32, 468 - h, width - sw + 32, 468 + h, bar, IMG_ALPHA, counter * 128 / total);
    s->FrameRect(sw - 32, 468 - h, width - sw + 32, 468 + h, bar, IMG_ALPHA, counter * 256 / total);
}

void NoticeLine::Close() {
    if (label)
        label->Close();
    label = nullptr;
    state = 2;
    step = kRampStep;
    counter = HINT_RAMP_TOTAL;
    if (CurrentNotice == this)
        CurrentNotice = nullptr;
}

// The text is an object of its own, so it has to be killed as well. After Close label is already
// null and the bar goes alone.
void NoticeLine::Kill() {
    if (label)
        label->Kill();
    label = nullptr;
    if (CurrentNotice == this)
        CurrentNotice = nullptr;
    ScreenObject::Kill();
}

// ---------------------------------------------------------------------------
// The confirm box.

void ConfirmBox::Init(const ObjectParams* params) {
    layer = LAYER_TOP;
    x = 320;
    y = 224;
    image = ImgCache && AdvArchive ? ImgCache->Get(AdvArchive, "MessageBox.bmp", 1) : nullptr;
    part = shadowPart = nullptr;
    shadowImage = nullptr;
    if (image) {
        const int32_t w = image->Width(), h = image->Height();
        shadowImage = new Image(w, h, 1);
        // Near black rather than 0, because a pixel of 0 is the transparent key of the shadow
        // image.
        image->Blit(shadowImage, 0, 0, IMG_SILHOUETTE, DD_PackColor(8, 8, 8));
        part = new ImagePart(image, {0, 0, w, h, w / 2, h / 2});
        shadowPart = new ImagePart(shadowImage, {0, 0, w, h, w / 2, h / 2});
    }
    const char* text = params && params->Name() ? params->Name() : "";
    label = Adv_AddText(20, 200, UiColours[11], TEXT_CONFIRM, 620, 0, text);
    // The height is known once the text exists, so it is added at y 200 and then centred on 232: a
    // text 48 high starts at 208.
    if (label) {
        const int32_t h = label->image ? label->image->Height() : label->GetTextHeight();
        label->SetPos(label->x, 232 - h / 2);
    }
    Follow(&label);
    state = 0;
    step = kRampStep;
    counter = 0;
    total = HINT_RAMP_TOTAL;
}

void ConfirmBox::Release() {
    Unfollow(&label);
    label = nullptr;
    // The parts go before the pictures they were made from. shadowImage is owned here and deleted;
    // image belongs to ImgCache and is handed back.
    delete part;
    part = nullptr;
    delete shadowPart;
    shadowPart = nullptr;
    delete shadowImage;
    shadowImage = nullptr;
    if (image && ImgCache)
        ImgCache->Release(image);
    image = nullptr;
}

void ConfirmBox::Update() {
    // State 1 has no case: the box waits there until Close is called from outside.
    switch (state) {
        case 0:
            counter += step;
            if (--step <= 0)
                state = 1;
            break;
        case 2:
            counter -= step;
            if (--step <= 0)
                Kill();
            break;
        default:
            break;
    }
}

void ConfirmBox::Draw() {
    if (!ScreenImage || !part || !shadowPart)
        return;
    if (state == 1) {
        shadowPart->Draw(ScreenImage, x + 8, y + 8, IMG_ALPHA, 128);
        part->Draw(ScreenImage, x, y, IMG_ALPHA, 224);
        return;
    }
    // A scale of 256 is full size: the width shrinks from 384 while the height grows from 0. At
    // counter 6 of 21 they are 348 and 73.
    const int32_t sx = 384 - counter * 128 / total;
    const int32_t sy = counter * 256 / total;
    shadowPart->DrawScaled(ScreenImage, x + 8, y + 8, sx, sy, IMG_ALPHA, counter * 128 / total);
    part->DrawScaled(ScreenImage, x, y, sx, sy, IMG_ALPHA, counter * 224 / total);
}

void ConfirmBox::Close() {
    if (label)
        label->Close();
    label = nullptr;
    state = 2;
    step = kRampStep;
    counter = HINT_RAMP_TOTAL;
}
