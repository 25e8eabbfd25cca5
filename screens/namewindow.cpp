/*
 * Runs two pop-up frames as small state machines: Update moves an amount along and Draw turns it
 * into size and alpha. The plate draws from a borrowed system animation, and can be hidden and
 * shown again. The hint window composes its contents once, at Init, into two pictures of its own,
 * so Draw only has to blit or stretch them. Close normally just sets the closing phase, which
 * later updates play out.
 */
#include "screens/namewindow.h"

#include <cstring>

#include "adv/advgame.h"
#include "adv/ani.h"
#include "adv/config.h"
#include "adv/imagecache.h"
#include "adv/message.h"
#include "adv/saveload.h"
#include "adv/screenclasses.h"
#include "adv/text.h"
#include "battle/frames.h"
#include "platform/gfx/ddraw.h"
#include "platform/io/archives.h"

namespace {

// A registrar is a namespace-scope object, so the maker is registered during static initialisation
// and the engine can create the class by id without naming it.
const ScreenClassRegistrar kRegisterNameWindow(SCREEN_NAME_WINDOW,
                                               []() -> ScreenObject* { return new NameWindow; });
const ScreenClassRegistrar kRegisterHintWindow(SCREEN_HINT_WINDOW,
                                               []() -> ScreenObject* { return new HintWindow; });

constexpr int32_t kPlateAni = 8;  // "NameWindow.ani" among the system animations
// 12 + 11 + ... + 1 is 78, so twelve shrinking steps bring the height exactly to full. Change this
// and kSteps together.
constexpr int32_t kFull = 78;
constexpr int32_t kSteps = 12;
// 6 + 5 + 4 + 3 + 2 + 1 is 21, the top of the hint window's counter.
constexpr int32_t kRampStep = 6;

bool InstantWindows() {
    return Config.optInstantWindow != 0;
}

uint16_t Colour(uint8_t r, uint8_t g, uint8_t b) {
    return DD_PackColor(r, g, b);
}

// One text of the slot's page rendered into the window's text picture.
void RenderText(Image* into, int32_t x, int32_t y, int32_t width, uint16_t colour,
                const char* text) {
    // The label exists only to be stamped into the picture and is killed straight afterwards. If
    // it cannot be made, that text is simply left out.
    TextObject* label = Adv_AddText(x, y, colour, TEXT_SMALL, width, 0, text);
    if (!label)
        return;
    label->RenderTo(into);
    label->Kill();
}

}  // namespace

// ---------------------------------------------------------------------------
// The name plate.

void NameWindow::Init(const ObjectParams* params) {
    layer = LAYER_WINDOW;
    anim = params ? params->Word(1) : 0;
    x = params ? params->Word(2) : 0;
    y = params ? params->Word(3) : 0;
    // Borrowed from the system set, so this class never releases it. Draw copes with a null here.
    ani = SystemAnis[kPlateAni];
    step = kSteps;
    vertical = horizontal = 0;
    state = 0;
    // Starts in the shown state with both amounts full, so the first Draw already takes the
    // unscaled path. Skipping counts here and in Close, while Show and Hide look at the option
    // alone.
    if (SkipFlag || InstantWindows()) {
        state = 1;
        vertical = horizontal = kFull;
        step = 0;
    }
}

void NameWindow::Update() {
    switch (state) {
        case 0:
            // The first update adds 12 to the height and 0 to the width, the second 11 and 1, so
            // after two updates they stand at 23 and 1.
            vertical += step;
            horizontal += kSteps - step;
            // Tests the step before lowering it, so the update that adds the last 1 is also the
            // one that ends the phase.
            if (step-- == 1)
                state = 1;
            RedrawFlags |= 0x3;
            break;
        case 2:
        case 3:
            vertical -= step;
            horizontal += step - kSteps;
            RedrawFlags |= 0x3;
            if (step-- == 1) {
                // Closing and hiding share the same shrink and differ only here: state 2 ends the
                // object, state 3 keeps it alive for a later Show.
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

void NameWindow::Draw() {
    if (!ScreenImage || !ani || state == 4)
        return;
    const int32_t dx = x + UiShake.x, dy = y + UiShake.y;
    if (state == 1) {
        // Back to front: the shadow, then the body, then the opaque border over both.
        ani->Draw(ScreenImage, dx, dy, anim, 2, IMG_ALPHA, 128);
        ani->Draw(ScreenImage, dx, dy, anim, 0, IMG_ALPHA, 160);
        ani->Draw(ScreenImage, dx, dy, anim, 1, IMG_COPY, 0);
        return;
    }
    // Scales are in 256ths. With vertical 23 and horizontal 1 they are 75 and 3. All three alphas
    // follow the height alone, so the border is blended too until the plate is fully open.
    const int32_t sx = horizontal * 256 / kFull, sy = vertical * 256 / kFull;
    ani->DrawScaled(ScreenImage, dx, dy, sx, sy, anim, 2, IMG_ALPHA, vertical * 128 / kFull);
    ani->DrawScaled(ScreenImage, dx, dy, sx, sy, anim, 0, IMG_ALPHA, vertical * 160 / kFull);
    ani->DrawScaled(ScreenImage, dx, dy, sx, sy, anim, 1, IMG_ALPHA, vertical * 256 / kFull);
}

void NameWindow::Close() {
    if (SkipFlag || InstantWindows()) {
        Kill();
        return;
    }
    // The shrink starts from full size whatever phase was running, because the twelve steps are
    // counted down from 78.
    state = 2;
    step = kSteps;
    vertical = horizontal = kFull;
}

void NameWindow::Show() {
    state = 0;
    step = kSteps;
    vertical = horizontal = 0;
    if (InstantWindows()) {
        state = 1;
        vertical = horizontal = kFull;
        step = 0;
    }
}

// Plays the closing shrink but ends in state 4, where Draw returns early and Update does nothing
// until Show restarts the opening.
void NameWindow::Hide() {
    state = 3;
    step = kSteps;
    vertical = horizontal = kFull;
    if (InstantWindows()) {
        state = 4;
        vertical = horizontal = 0;
        step = 0;
    }
}

// ---------------------------------------------------------------------------
// The slot's hint window.

void HintWindow::Init(const ObjectParams* params) {
    kind = params ? params->Word(1) : 0;
    x = params ? params->Word(2) : 0;
    y = params ? params->Word(3) : 0;
    left = x - 160;
    right = x + 160;
    // Anchor y 30 gives top 8 and bottom 108. Anchor y 440 gives 390 and 490, which the test below
    // moves up to 372 and 472, so the height stays 100.
    top = y - 50 < 8 ? 8 : y - 50;
    bottom = top + 100;
    if (bottom > 472) {
        bottom = 472;
        top = 372;
    }
    centreX = (left + right) / 2;
    centreY = (top + bottom) / 2;
    state = 0;
    counter = 0;
    step = kRampStep;
    total = HINT_RAMP_TOTAL;
    flash = 0;

    // Both pictures belong to this window and are deleted in Release.
    thumbnail = new Image(128, 96, 0);
    textImage = new Image(180, 96, 0);
    // Draw blits this picture through its mask, so the mask must be empty before any text is
    // rendered.
    textImage->ClearMask();

    // The slot's page: a used slot shows its thumbnail, caption and time;
    // an empty one the no-data picture, and outside the slot list the
    // instructions.
    const bool mouse = !AdvGame || AdvGame->cursorVisible;
    const char* const instructions = mouse ? "※左クリックでセーブ@n　右クリックでロード"
                                           : "※Ａボタンでセーブ@n　Ｂボタンでロード";
    // The range test comes first because kind indexes SlotHeaders. A negative chapter marks an
    // unused slot.
    if (kind >= 0 && kind < SAVE_LISTED_SLOTS && SlotHeaders[kind].chapter >= 0) {
        const SaveSlotHeader& h = SlotHeaders[kind];
        // Copied row by row because the picture's pitch may be larger than a thumbnail row. If the
        // lock fails the copy is skipped and the texts still appear.
        if (thumbnail->Lock()) {
            for (int32_t row = 0; row < THUMB_HEIGHT; ++row)
                std::memcpy(thumbnail->pixels + size_t(row) * thumbnail->pitch, h.thumbnail[row],
                            sizeof h.thumbnail[row]);
            thumbnail->Unlock();
        }
        // One zeroed byte more than the field, so the caption is terminated even when it fills the
        // field completely.
        char caption[SAVE_CAPTION_SIZE + 1] = {};
        std::memcpy(caption, h.caption, SAVE_CAPTION_SIZE);
        char when[20];
        Adv_FormatSaveTime(when, int32_t(h.year), int32_t(h.month), int32_t(h.day), int32_t(h.hour),
                           int32_t(h.minute), int32_t(h.second));
        // A colour index outside 0 to 19 falls back to entry 0, keeping the read inside the table.
        const uint16_t colour =
            Config.nameColour[h.captionColour >= 0 && h.captionColour < 20 ? h.captionColour : 0];
        // The caption has the rows above the save time to itself: its longest
        // (26 characters) takes three lines of the small style, which end
        // above the time. Both wrap inside the text picture.
        RenderText(textImage, 14, 12, 180 - 14, colour, caption);
        RenderText(textImage, 24, 72, 180 - 24, Colour(0, 240, 240), when);
        return;
    }
    // The cached picture is copied into the window's own thumbnail, so its reference can be given
    // back at once.
    if (ImgCache && AdvArchive) {
        if (Image* none = ImgCache->Get(AdvArchive, "NoData.bmp", 0)) {
            none->Blit(thumbnail, 0, 0, IMG_COPY, 0);
            ImgCache->Release(none);
        }
    }
    const uint16_t blue = Colour(0, 96, 240);
    if (SystemState == SYS_SLOT_LIST) {
        RenderText(textImage, 24, 40, 160, blue, "<<　ＮＯ　ＤＡＴＡ　>>");
    } else {
        RenderText(textImage, 24, 16, 160, blue, "<<　ＮＯ　ＤＡＴＡ　>>");
        RenderText(textImage, 28, 48, 180, Colour(240, 240, 0), instructions);
    }
}

void HintWindow::Release() {
    delete thumbnail;
    thumbnail = nullptr;
    delete textImage;
    textImage = nullptr;
}

void HintWindow::Update() {
    // The helper works on the state, counter and step that Init and Close set; flash is handed
    // over separately.
    Adv_StepHintRamp(this, &flash);
}

void HintWindow::Draw() {
    Image* s = ScreenImage;
    if (!s)
        return;
    const uint16_t body = Colour(0, 64, 0), inner = Colour(64, 128, 64);
    const uint16_t outer = Colour(128, 255, 128), glow = Colour(64, 255, 64);
    const uint16_t bar = Colour(64, 192, 64);
    if (state == 1) {
        // The shadow is two strips, right and bottom, shifted 8 pixels and starting where the body
        // ends. They meet at right - 2, so the translucent corner is not laid down twice.
        s->FillRect(right - 2, top + 8, right + 8, bottom + 8, 0, IMG_ALPHA, 128);
        s->FillRect(left + 8, bottom - 2, right - 2, bottom + 8, 0, IMG_ALPHA, 128);
        s->FillRect(left + 2, top + 2, right - 2, bottom - 2, body, IMG_ALPHA, 192);
        s->FrameRect(left + 1, top + 1, right - 1, bottom - 1, inner, IMG_HALF, 0);
        s->FrameRect(left, top, right, bottom, outer, IMG_HALF, 0);
        if (flash > 0)
            s->FrameRect(left, top, right, bottom, glow, IMG_ADD, flash / 2);
        s->FillRect(left + 2, top + 2, left + 6, bottom - 2, bar, IMG_COPY, 256);
        s->FillRect(right - 6, top + 2, right - 2, bottom - 2, bar, IMG_COPY, 256);
        // The parts fit edge to edge: bar to left + 6, thumbnail of 128 to left + 134, text
        // picture of 180 to right - 6, where the other bar starts.
        if (thumbnail)
            thumbnail->Blit(s, left + 6, top + 2, IMG_COPY, 0);
        if (textImage) {
            // The shadow goes first, one pixel right and down, so the text itself lands on top.
            textImage->BlitMasked(s, left + 135, top + 3, IMGM_SHADOW, 256);
            textImage->BlitMasked(s, left + 134, top + 2, IMGM_COPY, 0);
        }
        return;
    }
    // Growing and shrinking about the centre by f = counter / 21.
    const int32_t c = counter, t = total > 0 ? total : HINT_RAMP_TOTAL;
    // At counter 6 of 21 the left edge is 160 * 6 / 21 = 45 pixels from the centre. t is above
    // zero, so the divisions hold.
    auto fx = [&](int32_t v) { return centreX + (v - centreX) * c / t; };
    auto fy = [&](int32_t v) { return centreY + (v - centreY) * c / t; };
    const int32_t l = fx(left), r = fx(right), tp = fy(top), b = fy(bottom);
    const int32_t off = 8 * c / t;
    s->FillRect(r - 2, tp + off, r + off, b + off, 0, IMG_ALPHA, 128 * c / t);
    s->FillRect(l + off, b - 2, r - 2, b + off, 0, IMG_ALPHA, 128 * c / t);
    s->FillRect(l + 2, tp + 2, r - 2, b - 2, body, IMG_ALPHA, 192 * c / t);
    // The frames close in from outside while the body grows: the outer one starts 16 pixels beyond
    // the window and lands on its edge, the inner offset runs from 7 to -1.
    const int32_t in = (7 * t - 8 * c) / t, out = (16 * t - 16 * c) / t;
    s->FrameRect(left + 1 - in, top + 1 - in, right - 1 + in, bottom - 1 + in, inner, IMG_ALPHA,
                 128 * c / t);
    s->FrameRect(left - out, top - out, right + out, bottom + out, outer, IMG_ALPHA, 128 * c / t);
    s->FillRect(l + 2, tp + 2, l + 6, b - 2, bar, IMG_ALPHA, 256 * c / t);
    s->FillRect(r - 6, tp + 2, r - 2, b - 2, bar, IMG_ALPHA, 256 * c / t);
    if (thumbnail) {
        // At full counter this is left + 6 to left + 134 and top + 2 to bottom - 2, the place of
        // the open window's thumbnail, so it does not jump.
        const Rect to = {centreX - 154 * c / t, centreY - 48 * c / t, centreX - 26 * c / t,
                         centreY + 48 * c / t};
        thumbnail->StretchBlit(s, to, {0, 0, 128, 96}, IMG_ALPHA, 256 * c / t);
    }
    if (textImage) {
        // The text is not scaled; it fades in at its final position.
        textImage->BlitMasked(s, left + 135, top + 3, IMGM_SHADOW, 256 * c / t);
        textImage->BlitMasked(s, left + 134, top + 2, IMGM_ALPHA, 256 * c / t);
    }
}

void HintWindow::Close() {
    state = 2;
    step = kRampStep;
    // Shrinking counts down from the top, even if the window was still opening.
    counter = HINT_RAMP_TOTAL;
}
