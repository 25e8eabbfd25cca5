/*
 * Shows a climax picture that zooms in, can shrink to a new place and is then copied into the
 * background image; a second class keeps the pictures of the sequence in the cache. ClimaxPicture
 * moves through its states in Update, and Draw derives scale and alpha from the same value and
 * total. MoveTo starts the second movement, whose last step pins the picture and stops its own
 * drawing. Both classes take their images through CachedPicture and must return them to ImgCache
 * in Release.
 */
#include "screens/climax.h"

#include <cstdio>

#include "adv/advgame.h"
#include "adv/config.h"
#include "adv/screenclasses.h"
#include "platform/io/archives.h"
#include "platform/io/debug.h"
#include "screens/scriptpicture.h"

namespace {

const ScreenClassRegistrar kRegisterClimax(SCREEN_CLIMAX_PICTURE,
                                           []() -> ScreenObject* { return new ClimaxPicture; });
const ScreenClassRegistrar kRegisterVisualClimax(SCREEN_VISUAL_CLIMAX, []() -> ScreenObject* {
    return new VisualClimax;
});

constexpr int32_t kOriginX = 400, kOriginY = 300;
constexpr int32_t kHalf = 128;
constexpr int32_t kFull = 256;

// Maps a ramp value onto 0 to range, giving exactly range when value equals total. The product is
// 64 bits wide, and a total of 0 gives 0 instead of a division by zero.
int32_t Part(int32_t value, int32_t range, int32_t total) {
    return total ? static_cast<int32_t>(int64_t{value} * range / total) : 0;
}

// Moves from from to to as value runs from 0 to total; the difference is also taken in 64 bits.
int32_t Between(int32_t from, int32_t to, int32_t value, int32_t total) {
    return from + static_cast<int32_t>(total ? (int64_t{to} - from) * value / total : 0);
}

Image* CachedPicture(const char* name) {
    return ImgCache && AdvArchive ? ImgCache->Get(AdvArchive, name, 0) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// ClimaxPicture

void ClimaxPicture::Init(const ObjectParams* params) {
    Picture_TraceOpen(SCREEN_CLIMAX_PICTURE);
    layer = LAYER_DEFAULT;
    x = 320;
    y = 240;
    number = params ? params->Word(8) : 0;
    state = 0;
    value = 0;
    // The total is the sum of the falling steps, 100 + 99 + ... + 1 = 5050 or 16 + 15 + ... + 1 =
    // 136, so a change to one needs the other.
    if (number == kSlowPicture) {
        step = 100;
        total = 5050;
    } else {
        step = 16;
        total = 136;
    }
    char name[32];
    std::snprintf(name, sizeof name, "Climax%02d.bmp", number + 1);
    image = CachedPicture(name);
    // With no image, part stays null, and Draw and PinIntoBackground both test for that. Update
    // still runs through the states.
    if (!image) {
        Sys_DebugPrint("ClimaxPicture: %s cannot be read; nothing is drawn", name);
        return;
    }
    std::snprintf(name, sizeof name, "Climax%02d-msk.fil", number + 1);
    image->LoadMask(AdvArchive, name);
    part = new ImagePart;
    part->Set(image, 0, 0, image->Width(), image->Height(), kOriginX, kOriginY);
}

void ClimaxPicture::Release() {
    // The part refers to the image, so it goes before the cache gets the image back.
    delete part;
    part = nullptr;
    if (image && ImgCache)
        ImgCache->Release(image);
    image = nullptr;
    Picture_TraceClose(SCREEN_CLIMAX_PICTURE);
}

// Uses the current x and y, so the caller must have set the final position first. The pixels
// become part of the background image, and nothing here can take them out again.
bool ClimaxPicture::PinIntoBackground(int32_t scale) {
    if (!part)
        return false;
    Image* target = CurrentBackground ? CurrentBackground->image : nullptr;
    if (!target) {
        Sys_DebugPrint("ClimaxPicture: no background picture to pin picture %d into", number);
        return false;
    }
    if (scale == kFull)
        part->DrawMasked(target, x, y, IMGM_COPY, 256);
    else
        part->DrawMaskedScaled(target, x, y, scale, scale, IMGM_COPY, 256);
    RedrawFlags |= 0xF;
    return true;
}

// Starts from wherever the picture stands now. The slow picture ignores the target.
void ClimaxPicture::MoveTo(int32_t tx, int32_t ty) {
    if (number == kSlowPicture) {
        PinIntoBackground(kFull);
        state = 3;
        return;
    }
    x0 = x;
    y0 = y;
    x1 = tx;
    y1 = ty;
    value = 0;
    step = 16;
    total = 136;
    state = 2;
}

void ClimaxPicture::Update() {
    switch (state) {
        case 0:
            value += step;
            step -= 1;
            // After the first step value is 16 and Part gives 37, so x is 37 from the left or 603
            // from the right; both end at 320.
            if (number == 0 || number == 2)
                x = Part(value, 320, total);
            else if (number == 1 || number == 3)
                x = 640 - Part(value, 320, total);
            if (step <= 0)
                state = 1;
            break;
        case 2:
            value += step;
            step -= 1;
            x = Between(x0, x1, value, total);
            y = Between(y0, y1, value, total);
            if (step <= 0) {
                // The position has just become exactly x1, y1 and the scale in Draw would be 128,
                // so the pinned copy continues the movement without a jump.
                state = 3;
                PinIntoBackground(kHalf);
            }
            break;
        default:
            break;
    }
}

void ClimaxPicture::Draw() {
    if (!part || !ScreenImage)
        return;
    switch (state) {
        case 0: {
            // a runs from 0 to 256, taking the scale from 512 down to 256 as the alpha rises.
            const int32_t a = Part(value, 256, total);
            part->DrawMaskedScaled(ScreenImage, x, y, 512 - a, 512 - a, IMGM_ALPHA, a);
            break;
        }
        case 1:
            part->DrawMasked(ScreenImage, x, y, IMGM_COPY, 0);
            break;
        case 2: {
            const int32_t s = 256 - Part(value, 128, total);
            part->DrawMaskedScaled(ScreenImage, x, y, s, s, IMGM_COPY, 0);
            break;
        }
        default:
            break;
    }
}

// ---------------------------------------------------------------------------
// VisualClimax

void VisualClimax::Init(const ObjectParams*) {
    Picture_TraceOpen(SCREEN_VISUAL_CLIMAX);
    layer = LAYER_DEFAULT;
    for (int32_t i = 0; i < kPictures; ++i) {
        char name[32];
        // Indices 16 to 21 give Climax01 to Climax06, the names ClimaxPicture asks for with
        // numbers 0 to 5. A picture that cannot be read leaves its slot null and the loop goes on.
        if (i < 16)
            std::snprintf(name, sizeof name, "VISUAL_CLIMAX%02d.bmp", i + 1);
        else if (i < 22)
            std::snprintf(name, sizeof name, "Climax%02d.bmp", i - 15);
        else
            std::snprintf(name, sizeof name, "VISUAL_CLIMAX%02d.bmp", 23);
        pictures[i] = CachedPicture(name);
        if (!pictures[i])
            Sys_DebugPrint("VisualClimax: %s cannot be read", name);
    }
    Adv_SetVisualsSeen(kFirstVisual, kLastVisual);
}

void VisualClimax::Release() {
    for (Image*& picture : pictures) {
        if (picture && ImgCache)
            ImgCache->Release(picture);
        picture = nullptr;
    }
    Picture_TraceClose(SCREEN_VISUAL_CLIMAX);
}
