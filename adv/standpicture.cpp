// Standing pictures: composed from the StandInfo table, tinted to match the
// background, faded in and out, cross-faded between expressions and kept as
// an opaque copy of the screen while nothing changes.
#include <algorithm>

#include "adv/ani.h"
#include "adv/config.h"
#include "adv/imagecache.h"
#include "adv/infotables.h"
#include "adv/message.h"
#include "adv/msgobjects.h"
#include "adv/screenclasses.h"
#include "battle/frames.h"
#include "platform/gfx/ddraw.h"
#include "platform/io/archives.h"
#include "platform/io/debug.h"

namespace {

constexpr int32_t kScreenW = 640;
constexpr int32_t kScreenH = 480;
// A brightness no background has, so that the next Build applies the
// background's again.
constexpr int32_t kNoBrightness = 256;

// The query is an optional hook: with no manager or no hook installed, the answer is false.
bool BattleMapLoaded() {
    return ObjManager && ObjManager->compose.battleMapLoaded &&
           ObjManager->compose.battleMapLoaded() != 0;
}

uint8_t Channel(int32_t v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// Packs 0xRRGGBB with each part held to 0 to 255 first, so an oversized value cannot spill into
// its neighbour: (300, -5, 16) gives 0xFF0010.
int32_t Rgb(int32_t r, int32_t g, int32_t b) {
    return int32_t(Channel(r)) << 16 | int32_t(Channel(g)) << 8 | int32_t(Channel(b));
}

// The blit of the background's colour effect: mode and parameter.
void EffectBlend(int32_t effect, int32_t* mode, int32_t* param) {
    *mode = IMG_COPY;
    *param = 0;
    const int32_t* p = Save.bgParams;
    switch (effect) {
        case 0:
        case 11:
        case 13: {
            const int32_t visual = Save.background;
            // The index is checked before the table is read. A negative first tint component marks
            // a background without a tint, and the plain copy set at the top then stays.
            if (visual >= 0 && visual < VISUALINFO_COUNT && VisualInfo[visual].tint[0] >= 0) {
                const int32_t* t = VisualInfo[visual].tint;
                *mode = IMG_TINT31;
                *param = DD_PackColor(Channel(t[0]), Channel(t[1]), Channel(t[2]));
            }
            break;
        }
        // The parameter is a percentage turned into 256ths: 50 becomes 128. The product is formed
        // in 64 bits so that a large value cannot overflow before it is limited to 512 either way.
        case 1:
        case 2:
            *mode = effect == 1 ? IMG_DARKEN : IMG_LIGHTEN;
            *param =
                static_cast<int32_t>(std::clamp<int64_t>(int64_t(p[1]) * 256 / 100, -512, 512));
            break;
        case 3:
            *mode = IMG_TINT, *param = 0xFFF0C8;
            break;
        case 4:
            *mode = IMG_GREY;
            break;
        case 5:
            *mode = IMG_TINT, *param = 0xFF0000;
            break;
        case 6:
            *mode = IMG_TINT, *param = 0x00FF00;
            break;
        case 7:
            *mode = IMG_TINT, *param = 0x0000FF;
            break;
        case 8:
            *mode = IMG_TINT, *param = Rgb(p[1], p[2], p[3]);
            break;
        case 9:
            *mode = IMG_NEGATIVE;
            break;
        default:
            break;
    }
}

// An empty rectangle is not ignored: a zeroed one would stretch the result to the screen's origin.
// ChangeTo therefore joins the old area only when there was a picture.
Rect Union(const Rect& a, const Rect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// A rectangle wholly off the screen comes out with right <= left or bottom <= top, so callers test
// for that before copying pixels.
Rect ClipToScreen(const Rect& r) {
    return {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, kScreenW),
            std::min(r.bottom, kScreenH)};
}

}  // namespace

namespace {

// Fades are cut short while skipping, and with the instant option outside a
// scene replay.
bool InstantFades() {
    return SkipFlag ||
           (Config.optInstantStandPictures && Save.GameVars[37] == 0 && Save.GameVars[39] == 0);
}

}  // namespace

// The shortcut gives 1 rather than 0, so the fade still runs through its normal states. Otherwise
// the value passes unchanged, zero and negative included.
int32_t StandPicture::FadeFrames(int32_t given) {
    return InstantFades() ? 1 : given;
}

void StandPicture::Init(const ObjectParams* params) {
    layer = LAYER_STAND;
    slot = params ? params->Word(1) : 0;
    kind = params ? params->Word(8) : -1;
    frames = FadeFrames(params ? params->Word(9) : 0);
    cache = previous = unshaded = nullptr;
    cacheValid = false;
    fadeOutFrames = -1;
    brightness = 100;
    effect = 0;
    // Checked before StandSlots is indexed. The base Kill suffices here because the object has not
    // been entered in the table yet.
    if (slot < 0 || slot >= STAND_SLOT_COUNT) {
        Sys_DebugPrint("StandPicture: slot %d is out of range", slot);
        ScreenObject::Kill();
        return;
    }
    StandSlots[slot] = this;
    Build();
    if (frames < 0)
        frames = 0;
    // With no fade, or while a screen transition runs, the picture starts fully shown, since state
    // 1 draws at full opacity. A loaded battle map rules this out and forces a fade of at least
    // one frame.
    if ((frames == 0 || CurrentTransition) && !BattleMapLoaded()) {
        state = 1;
        counter = frames = 1;
    } else {
        // A fade of no frames under a live battle scene still takes one.
        if (frames < 1)
            frames = 1;
        state = 0;
        counter = 0;
    }
    RedrawFlags |= 0x7;
}

// Composes figure and overlay into one image whose top left corner is (x, y) on the screen. The
// old images go first, so after an early return image and cache are null and the drawing code
// shows nothing. The screen copy in previous is left alone; ChangeTo manages it.
void StandPicture::Build() {
    delete image;
    image = nullptr;
    delete unshaded;
    unshaded = nullptr;
    delete cache;
    cache = nullptr;
    cacheValid = false;
    if (kind < 0 || kind >= STANDINFO_COUNT) {
        Sys_DebugPrint("StandPicture: StandInfo record %d is out of range", kind);
        return;
    }
    const StandInfoRec& rec = StandInfo[kind];
    AniFile* figure =
        AnimCache && StandArchive ? AnimCache->Get(StandArchive, rec.ani, 1) : nullptr;
    const ImagePart* cell = figure && figure->cellCount > 0 ? figure->Cell(0) : nullptr;
    if (!cell) {
        if (figure)
            AnimCache->Release(figure);
        return;
    }
    // The anchor is the middle of the bottom edge: a cell 400 high gives (320, 80).
    const int32_t figureX = kScreenW / 2, figureY = kScreenH - cell->h;
    Rect area;
    cell->GetDrawRect(&area, figureX, figureY);
    Image* overlay = nullptr;
    if (rec.overlay[0] != '\0' && ImgCache)
        overlay = ImgCache->Get(StandArchive, rec.overlay, 1);
    if (overlay && !Info_StandOverlayFits(area, rec, overlay->Width(), overlay->Height())) {
        Sys_DebugPrint(
            "StandPicture: overlay %s at (%d, %d) lies too far from the figure; it "
            "is left out",
            rec.overlay, rec.overlayX, rec.overlayY);
        // Each successful Get from a cache is paired with a Release on every path, including those
        // that drop the picture.
        ImgCache->Release(overlay);
        overlay = nullptr;
    }
    // The image must hold both parts. A figure over x 200 to 440 with an overlay over x 180 to 280
    // needs 180 to 440, a width of 260.
    if (overlay)
        area = Union(area, {rec.overlayX, rec.overlayY, rec.overlayX + overlay->Width(),
                            rec.overlayY + overlay->Height()});
    effect = CurrentBackground ? Save.bgParams[0] : 0;
    int32_t mode = IMG_COPY, param = 0;
    if (CurrentBackground)
        EffectBlend(effect, &mode, &param);

    // Drawing positions are relative to the area's corner, hence the subtractions. The
    // background's colour effect is baked into the pixels here, so a different effect needs
    // another Build.
    image = new Image(area.right - area.left, area.bottom - area.top, 0);
    cell->Draw(image, figureX - area.left, figureY - area.top, mode, param);
    if (overlay) {
        overlay->Blit(image, rec.overlayX - area.left, rec.overlayY - area.top, mode, param);
        ImgCache->Release(overlay);
    }
    AnimCache->Release(figure);
    image->LoadMask(StandArchive, rec.picture);

    x = area.left;
    y = area.top;
    // Slot 1 stands 160 pixels to the left, slot 2 as far to the right, and other slots stay
    // centred. Only the screen position moves; the composed pixels are already relative to the
    // area.
    if (slot == 1)
        x -= 160;
    else if (slot == 2)
        x += 160;
    if (CurrentBackground && Save.bgLevel != brightness)
        SetBrightness(Save.bgLevel);
    cache = new Image(image->Width(), image->Height(), 0);
    cacheValid = false;
}

// Shades from an untouched copy each time, so that repeated changes do not add up. The copy is
// taken on the first call after a Build, while image is still unshaded; Build must therefore
// discard both together. Level 100 is neutral: 75 darkens with 192, 150 lightens with 128, and
// levels beyond 0 to 200 are clamped.
void StandPicture::SetBrightness(int32_t level) {
    brightness = level;
    cacheValid = false;
    if (!image)
        return;
    if (!unshaded) {
        unshaded = new Image(image->Width(), image->Height(), 0);
        image->Blit(unshaded, 0, 0, IMG_COPY, 0);
        unshaded->CopyMask(image);
    }
    const int64_t l = std::clamp(level, 0, 200);
    if (l < 100)
        unshaded->Blit(image, 0, 0, IMG_DARKEN, int32_t(l * 256 / 100));
    else
        unshaded->Blit(image, 0, 0, IMG_LIGHTEN, int32_t((l - 100) * 256 / 100));
}

// Replaces whatever state was running; the next Draw uses the unshaded pixels once and returns to
// the shown state.
void StandPicture::DrawPlainNext() {
    state = 4;
}

void StandPicture::SetFadeOutFrames(int32_t n) {
    fadeOutFrames = n;
}

void StandPicture::ChangeTo(int32_t record, int32_t n) {
    // A picture that was fading out is killed by this call, which leaves nothing to change.
    FinishTransition();
    if (dead)
        return;
    // The old expression survives only as screen pixels, so the scene is brought up to date before
    // Build deletes the old image.
    if (ObjManager)
        ObjManager->DrawScene(0);
    // An instant change is one frame of a hundredth of a second: none.
    frames = InstantFades() ? 0 : n;
    state = 3;
    kind = record;
    brightness = kNoBrightness;
    counter = frames;
    const bool hadPicture = image != nullptr;
    const Rect old = hadPicture ? Rect{x, y, x + image->Width(), y + image->Height()} : Rect{};
    Build();
    Rect area = old;
    if (image) {
        const Rect now = {x, y, x + image->Width(), y + image->Height()};
        area = hadPicture ? Union(old, now) : now;
    }
    area = ClipToScreen(area);
    delete previous;
    previous = nullptr;
    previousW = previousH = 0;
    // The screen position of the copy, read again by Draw during the cross-fade.
    general[0] = area.left;
    general[1] = area.top;
    // If nothing of the area is on the screen, previous stays null and Draw shows just the new
    // picture.
    if (area.right > area.left && area.bottom > area.top && ScreenImage) {
        previousW = area.right - area.left;
        previousH = area.bottom - area.top;
        previous = new Image(previousW, previousH, 0);
        ScreenImage->BlitRect(previous, 0, 0, area, IMG_COPY, 0);
    }
    RedrawFlags |= 0x7;
}

// Only the counters move here; Draw ends the fades. The shown state requests no redraw, which is
// what lets Draw use its cached copy.
void StandPicture::Update() {
    switch (state) {
        case 0:
            ++counter;
            RedrawFlags |= 0x7;
            break;
        case 2:
        case 3:
            if (counter > 0)
                --counter;
            RedrawFlags |= 0x7;
            break;
        default:
            break;
    }
}

void StandPicture::DrawPicture(int32_t dx, int32_t dy, int32_t alpha) {
    if (!image || !ScreenImage)
        return;
    if (alpha >= 256)
        image->BlitMasked(ScreenImage, dx, dy, IMGM_COPY, 0);
    else
        image->BlitMasked(ScreenImage, dx, dy, IMGM_ALPHA, alpha);
}

void StandPicture::Draw() {
    const int32_t dx = x + SceneShake.x, dy = y + SceneShake.y;
    switch (state) {
        case 0:
            // The counter is pinned to the length so that the last step is exactly 256. With 8
            // frames, a counter of 2 gives an alpha of 64.
            if (counter >= frames || SkipFlag) {
                counter = frames;
                state = 1;
            }
            DrawPicture(dx, dy, frames > 0 ? counter * 256 / frames : 256);
            break;
        case 1: {
            const bool shaking = SceneShake.x != 0 || SceneShake.y != 0;
            // Three stages: while the scene shakes or is fully redrawn, the picture is blended
            // normally and the copy is invalid; the first quiet frame blends once more and
            // captures the result; later quiet frames put that opaque copy back. The copy includes
            // the background behind the figure, so changes there must set the redraw flags.
            if (shaking || (RedrawFlags & 0x7) == 0x7 || !cache || !image) {
                DrawPicture(dx, dy, 256);
                cacheValid = false;
            } else if (!cacheValid) {
                DrawPicture(x, y, 256);
                // cacheRect is in screen coordinates, while the cache is laid out like the
                // picture. For x = -20 and a width of 260, screen columns 0 to 240 are kept at
                // cache columns 20 to 260.
                cacheRect = ClipToScreen({x, y, x + image->Width(), y + image->Height()});
                if (cacheRect.right > cacheRect.left && cacheRect.bottom > cacheRect.top &&
                    ScreenImage)
                    ScreenImage->BlitRect(cache, cacheRect.left - x, cacheRect.top - y, cacheRect,
                                          IMG_COPY, 0);
                cacheValid = true;
            } else if (ScreenImage) {
                const Rect src = {cacheRect.left - x, cacheRect.top - y, cacheRect.right - x,
                                  cacheRect.bottom - y};
                cache->BlitRect(ScreenImage, cacheRect.left, cacheRect.top, src, IMG_COPY, 0);
            }
            break;
        }
        case 2:
            // The counter falls, so the alpha does too: 6 of 8 frames left gives 192. At zero, or
            // when skipping, the object kills itself from within Draw.
            if (counter > 0 && !SkipFlag && frames > 0)
                DrawPicture(dx, dy, counter * 256 / frames);
            else
                Kill();
            break;
        case 3:
            // The new picture is drawn at full strength and the old screen copy fades away on top
            // of it: 7 of 10 frames left gives the copy an alpha of 179.
            if (counter > 0 && !SkipFlag && frames > 0) {
                DrawPicture(dx, dy, 256);
                if (previous && ScreenImage)
                    previous->Blit(ScreenImage, general[0] + SceneShake.x,
                                   general[1] + SceneShake.y, IMG_ALPHA_ALL,
                                   counter * 256 / frames);
            } else {
                counter = 0;
                state = 1;
                DrawPicture(dx, dy, 256);
                cacheValid = false;
            }
            break;
        case 4:
            // Without an unshaded copy, the brightness was never applied since the last Build, so
            // image itself is the plain picture.
            if (unshaded && ScreenImage)
                unshaded->BlitMasked(ScreenImage, dx, dy, IMGM_COPY, 0);
            else
                DrawPicture(dx, dy, 256);
            state = 1;
            break;
        default:
            break;
    }
}

void StandPicture::Close() {
    // A negative fadeOutFrames means none was set, and the length of the last fade is reused. A
    // length of 0 makes the next Draw kill the picture.
    const int32_t n = fadeOutFrames >= 0 ? fadeOutFrames : frames;
    frames = FadeFrames(n);
    state = 2;
    counter = frames;
    RedrawFlags |= 0x7;
}

// Jumps to the end of a running fade and draws the result at once, without the shake offset. The
// object must still exist after Kill, as cacheValid is written below and ChangeTo then reads dead.
void StandPicture::FinishTransition() {
    switch (state) {
        case 0:
            counter = frames;
            state = 1;
            DrawPicture(x, y, 256);
            break;
        case 2:
            Kill();
            break;
        case 3:
            counter = 0;
            state = 1;
            DrawPicture(x, y, 256);
            break;
        default:
            break;
    }
    cacheValid = false;
}

void StandPicture::Kill() {
    // The entry is cleared only if it is still this object's, so a newer picture in the same slot
    // stays registered. The images are freed in Release, not here.
    if (slot >= 0 && slot < STAND_SLOT_COUNT && StandSlots[slot] == this)
        StandSlots[slot] = nullptr;
    ScreenObject::Kill();
}

void StandPicture::Release() {
    delete image;
    image = nullptr;
    delete cache;
    cache = nullptr;
    delete previous;
    previous = nullptr;
    delete unshaded;
    unshaded = nullptr;
}

// ---------------------------------------------------------------------------

StandPictureBase* Adv_CreateStandPicture(int32_t slot, int32_t kind, int32_t frames) {
    if (slot < 0 || slot >= STAND_SLOT_COUNT)
        return nullptr;
    ObjectParams p;
    p.w[1] = slot;
    p.w[8] = kind;
    p.w[9] = frames;
    // An object that died in Init is reported as null. A record out of range does not kill it: the
    // caller then gets a picture without an image.
    auto* stand = static_cast<StandPicture*>(Adv_AddObject(new StandPicture, &p));
    return stand && !stand->dead ? stand : nullptr;
}

// Empty slots do not count as busy. Since fades end in Draw or FinishTransition, a caller waiting
// for false depends on the scene being drawn.
bool Adv_IsStandPictureBusy() {
    for (StandPictureBase* stand : StandSlots)
        if (stand && stand->state != STAND_SHOWN)
            return true;
    return false;
}

bool Adv_StandChangesVisible() {
    return CurrentBackground && Save.screenFill == 0 && CurrentBackground->revealed;
}
