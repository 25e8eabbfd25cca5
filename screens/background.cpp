/*
 * Composes the story background into a picture of its own and copies that to the screen on each
 * draw. Init fills the picture through LoadPicture, which asks EffectBlend how to blend, and then
 * lays the soft frame over the result. SetBrightness redraws the picture from a copy taken at its
 * first call, and Draw shows that copy once when state is 1. Draws into the picture go through the
 * blitters' global ClipRect, which WideClip widens for as long as they run.
 */
#include "screens/background.h"

#include <algorithm>

#include "adv/advgame.h"
#include "adv/imagecache.h"
#include "adv/infotables.h"
#include "platform/gfx/ddraw.h"
#include "platform/io/archives.h"
#include "platform/io/debug.h"

namespace {

const ScreenClassRegistrar kRegisterBackground(SCREEN_BACKGROUND, []() -> ScreenObject* {
    return new BackgroundImage;
});

constexpr int32_t kScreenW = 640;
constexpr int32_t kScreenH = 480;

// The components can be any script value; unclamped, 256 in one would spill into the next.
// Rgb(255, 240, 200) is 0xFFF0C8.
uint32_t Rgb(int32_t r, int32_t g, int32_t b) {
    return static_cast<uint32_t>(std::clamp(r, 0, 255)) << 16 |
           static_cast<uint32_t>(std::clamp(g, 0, 255)) << 8 |
           static_cast<uint32_t>(std::clamp(b, 0, 255));
}

// A percentage as a level of 256, held to a range past which every blend
// level looks the same.
int32_t PercentLevel(int64_t percent) {
    // 50 percent gives 128 and 100 gives 256; the limit of 512 is reached at 200. The product is
    // taken in 64 bits, so a wild percentage cannot overflow before the clamp.
    return static_cast<int32_t>(std::clamp<int64_t>(percent * 256 / 100, -512, 512));
}

// The blend of an effect: false for an effect that draws nothing.
bool EffectBlend(int32_t effect, int32_t e1, int32_t e2, int32_t e3, int32_t* mode,
                 int32_t* param) {
    *param = 0;
    switch (effect) {
        case 0:
        // Effect 10 is a plain copy here because Init adds its frame afterwards, once, over
        // picture and overlay together.
        case 10:
            *mode = IMG_COPY;
            return true;
        case 1:
            *mode = IMG_DARKEN, *param = PercentLevel(e1);
            return true;
        case 2:
            *mode = IMG_LIGHTEN, *param = PercentLevel(e1);
            return true;
        case 3:
            *mode = IMG_TINT, *param = static_cast<int32_t>(Rgb(255, 240, 200));
            return true;
        case 4:
            *mode = IMG_GREY;
            return true;
        case 5:
            *mode = IMG_TINT, *param = static_cast<int32_t>(Rgb(255, 0, 0));
            return true;
        case 6:
            *mode = IMG_TINT, *param = static_cast<int32_t>(Rgb(0, 255, 0));
            return true;
        case 7:
            *mode = IMG_TINT, *param = static_cast<int32_t>(Rgb(0, 0, 255));
            return true;
        case 8:
            *mode = IMG_TINT, *param = static_cast<int32_t>(Rgb(e1, e2, e3));
            return true;
        case 9:
            *mode = IMG_NEGATIVE;
            return true;
        case 11:
            *mode = IMG_MIRROR_LR;
            return true;
        case 12:
            *mode = IMG_TINT, *param = static_cast<int32_t>(Rgb(160, 160, 160));
            return true;
        case 13:
            *mode = IMG_MIRROR_UD;
            return true;
        default:
            // *mode is left unset, so the caller must test the result before using it.
            return false;
    }
}

// The software blitters' global clip widened to a picture larger than the
// screen while one draw into it runs, then put back.
class WideClip {
public:
    // The old clip is saved before it is overwritten. Neither side goes below the screen's: a 1280
    // x 480 picture gives a clip of 1280 x 480.
    WideClip(const Image* picture) : saved_(ClipRect) {
        ClipRect = {0, 0, std::max(picture->Width(), kScreenW),
                    std::max(picture->Height(), kScreenH)};
    }
    ~WideClip() { ClipRect = saved_; }
    // A copy would put the saved clip back a second time, at the end of its own life.
    WideClip(const WideClip&) = delete;
    WideClip& operator=(const WideClip&) = delete;

private:
    Rect saved_;
};

}  // namespace

void BackgroundImage::Init(const ObjectParams* params) {
    const ObjectParams none;
    const ObjectParams& p = params ? *params : none;
    layer = LAYER_BACKGROUND;
    kind = p.Word(1);
    effect = p.Word(8);
    e1 = p.Word(9);
    e2 = p.Word(10);
    e3 = p.Word(11);
    brightness = 100;
    kept = nullptr;
    revealed = 0;
    if (ObjManager)
        ObjManager->WatchPointer(&CurrentBackground);

    if (kind >= 0) {
        // A number past the table becomes a null pointer, so it shares the blank-picture path with
        // a picture that fails to load.
        const VisualInfoRec* visual = kind < VISUALINFO_COUNT ? &VisualInfo[kind] : nullptr;
        if (!visual)
            Sys_DebugPrint("BackgroundImage: visual %d out of range", kind);
        // An effect that draws nothing still counts as success: LoadPicture has then made the
        // image at the loaded size.
        if (!visual || !LoadPicture(visual->picture, 0, 0, 0)) {
            // Something to draw the overlay, the brightness and the frame on.
            image = new Image(kScreenW, kScreenH, 0);
        }
        // Drawn second so that it lies on top; it goes through the same effect as the picture.
        if (visual && visual->overlay[0] != '\0')
            LoadPicture(visual->overlay, visual->overlayX, visual->overlayY, 1);
    } else {
        // LoadPicture is not used on this path, so of the effects only the soft frame of effect 10
        // acts on a screen copy.
        image = new Image(kScreenW, kScreenH, 0);
        if (ScreenImage)
            ScreenImage->Blit(image, 0, 0, IMG_COPY, 0);
    }

    if (effect == 10) {
        // A soft frame: the colour laid over the picture through the mask.
        Image frame(kScreenW, kScreenH, 0);
        frame.FillRect(0, 0, kScreenW, kScreenH,
                       DD_PackColor(static_cast<uint8_t>(std::clamp(e1, 0, 255)),
                                    static_cast<uint8_t>(std::clamp(e2, 0, 255)),
                                    static_cast<uint8_t>(std::clamp(e3, 0, 255))),
                       IMG_COPY, 256);
        if (AdvArchive)
            frame.LoadMask(AdvArchive, "Bokashi.fil");
        else
            frame.ClearMask();
        WideClip clip(image);
        frame.BlitMasked(image, 0, 0, IMGM_COPY, 0);
    }

    CurrentBackground = this;
    RedrawFlags |= 0xF;
}

bool BackgroundImage::LoadPicture(const char* name, int32_t px, int32_t py, int32_t overlay) {
    Image* loaded =
        ImgCache && AdvArchive && name ? ImgCache->Get(AdvArchive, name, overlay) : nullptr;
    if (!loaded) {
        Sys_DebugPrint("BackgroundImage: %s cannot be read", name ? name : "(null)");
        return false;
    }
    // Only the first picture sets the size; an overlay is drawn into what is already there.
    if (!image)
        image = new Image(loaded->Width(), loaded->Height(), 0);
    int32_t mode = IMG_COPY;
    int32_t param = 0;
    if (EffectBlend(effect, e1, e2, e3, &mode, &param)) {
        WideClip clip(image);
        loaded->Blit(image, px, py, mode, param);
    }
    // Gives back what Get handed out, also when the effect drew nothing; the background keeps its
    // own pixels, not the cached image.
    ImgCache->Release(loaded);
    return true;
}

void BackgroundImage::Release() {
    delete image;
    image = nullptr;
    delete kept;
    kept = nullptr;
}

void BackgroundImage::Draw() {
    if (!ScreenImage)
        return;
    const int32_t bx = AdvGame ? AdvGame->bgX : 0;
    const int32_t by = AdvGame ? AdvGame->bgY : 0;
    Image* picture = image;
    // A one-shot request from DrawPlainNext. It is used up even when there is no kept copy, and
    // the normal picture is drawn then.
    if (state == 1) {
        if (kept)
            picture = kept;
        state = 0;
    }
    // The scroll comes from the script and may be any 32-bit value: the
    // place is kept where the blit's own sums fit (far off the screen then).
    auto place = [](int32_t shake, int32_t scroll) {
        // The difference is taken in 64 bits: shake 3 and scroll 100 give -97, while a scroll of
        // -2147483648 is held at 1 << 30.
        return int32_t(std::clamp<int64_t>(int64_t(shake) - scroll, -(1 << 30), 1 << 30));
    };
    if (picture)
        picture->Blit(ScreenImage, place(SceneShake.x, bx), place(SceneShake.y, by), IMG_COPY, 0);
}

void BackgroundImage::Kill() {
    // A newer background may already have put itself here in its Init; it must not be cleared by
    // the old one going.
    if (CurrentBackground == this)
        CurrentBackground = nullptr;
    dead = 1;
}

void BackgroundImage::SetBrightness(int32_t level) {
    if (!image)
        return;
    // Each level starts from this untouched copy, so levels do not pile up: 80 and then 50 gives
    // 50 percent, not 40.
    if (!kept) {
        kept = new Image(image->Width(), image->Height(), 0);
        WideClip clip(kept);
        image->Blit(kept, 0, 0, IMG_COPY, 0);
    }
    {
        WideClip clip(image);
        brightness = level;
        // Level 50 darkens with 128. Level 150 lightens with the 50 above 100, also 128, and level
        // 100 lightens with 0.
        if (level < 100)
            kept->Blit(image, 0, 0, IMG_DARKEN, PercentLevel(level));
        else
            kept->Blit(image, 0, 0, IMG_LIGHTEN, PercentLevel(int64_t{level} - 100));
    }
    RedrawFlags |= 0xF;
}
