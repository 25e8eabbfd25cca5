/*
 * Runs the chapter title and the eye-catch as state machines that advance once per Update, while
 * Draw turns state and value into places and strengths. ChapterTitle draws nothing: it creates
 * four parts, watches the states of the light and the circle, and closes all parts together when
 * the hold ends or a skip comes. Each part keeps its own time, with value, step and total holding
 * its progress, and kills itself when its closing ramp ends. CurrentChapterTitle is set in Init
 * and cleared on the ways out. Cached animations and pictures go back to their cache, while
 * pictures built here are deleted.
 */
#include "screens/chapter.h"

#include <algorithm>
#include <cstdio>

#include "adv/advgame.h"
#include "adv/ani.h"
#include "adv/config.h"
#include "adv/imagecache.h"
#include "adv/infotables.h"
#include "adv/screenclasses.h"
#include "battle/frames.h"
#include "platform/gfx/ddraw.h"
#include "platform/host/host.h"
#include "platform/input/input.h"
#include "platform/io/archives.h"
#include "platform/io/debug.h"

namespace {

const ScreenClassRegistrar kRegisterChapter(SCREEN_CHAPTER_TITLE,
                                            []() -> ScreenObject* { return new ChapterTitle; });
const ScreenClassRegistrar kRegisterEyeCatch(SCREEN_EYE_CATCH,
                                             []() -> ScreenObject* { return new EyeCatch; });

constexpr int32_t kBandH = 200;  // rows of the band
constexpr int32_t kGrey = 3;     // (128, 128, 128) among the user-interface colours

// Maps progress onto a range: value out of total becomes 0 to n, cut towards zero. With total 528,
// a value of 264 and an n of 256 give 128. The product is taken in 64 bits so that it cannot
// overflow, and a total of 0 gives 0 instead of a division by zero.
int32_t Part(int32_t value, int32_t n, int32_t total) {
    return total != 0 ? static_cast<int32_t>(int64_t{value} * n / total) : 0;
}

// The closing ramp that every part shares: 32 frames, faster at the end.
void StartClosing(ScreenObject* obj, int32_t closingState) {
    // The ramp starts from 0 whatever the part had reached. Each part's closing state at value 0
    // draws its in-place look, so a part cut short on its way in fades out from that look. 528 is
    // 1 + 2 + ... + 32, the sum that StepClosing adds up.
    obj->value = 0;
    obj->step = 32;
    obj->total = 528;
    obj->state = closingState;
}
// One frame of it; true at its end.
bool StepClosing(ScreenObject* obj) {
    // The step is lowered before it is used, so the frames add 1, 2, 3 up to 32, and value meets
    // total on the frame that returns true.
    --obj->step;
    obj->value += 32 - obj->step;
    return obj->step <= 0;
}
// One frame of a slowing slide; true at its end.
bool StepSlide(ScreenObject* obj) {
    // With step 32 the frames add 32, 31 down to 1, which is 528 in all. Whoever sets step to n
    // must set total to n (n + 1) / 2, or Part does not end at its full range: 48 goes with 1176
    // and 64 with 2080.
    obj->value += obj->step;
    return --obj->step <= 0;
}

bool SkipRequested() {
    return ((AdvMouse.buttons & ADVMOUSE_LEFT_PRESSED) && Adv_IsMouseInWindow()) ||
           (GameInput.pressed & BTN_A) || SkipFlag;
}

// The chapter's base name, or null for a chapter out of the table.
const char* BaseName(int32_t chapter) {
    if (chapter < 0 || chapter >= CHAPTER_COUNT)
        return nullptr;
    return ChapterInfo[chapter].ani;
}

int32_t ChapterOf(const ObjectParams* params) {
    return params ? params->Word(1) : 0;
}

AniFile* ChapterAni(int32_t chapter) {
    const char* base = BaseName(chapter);
    if (!base || !AnimCache)
        return nullptr;
    char name[80];
    snprintf(name, sizeof name, "%s.ani", base);
    return AnimCache->Get(AdvArchive, name, 1);
}

// Takes the pointer's address so that the caller's field ends null and a second call does nothing.
// With the cache itself gone, the pointer is only dropped. ReleasePicture works the same way.
void ReleaseAni(AniFile** ani) {
    if (*ani && AnimCache)
        AnimCache->Release(*ani);
    *ani = nullptr;
}

void ReleasePicture(Image** picture) {
    if (*picture && ImgCache)
        ImgCache->Release(*picture);
    *picture = nullptr;
}

// A value out of its table: the reason for ending the chapter title at once.
bool OutOfRange(const char* screen, const char* what, int32_t value, int32_t count) {
    if (value >= 0 && value < count)
        return false;
    Sys_DebugPrint("%s: %s %d is out of range (0 to %d); the screen ends at once", screen, what,
                   value, count - 1);
    return true;
}

// The character's text colour as 8-bit components, each times 2 / 3.
uint32_t TintOf(int32_t colourIndex) {
    // Each channel is cut out by its mask, shifted down, and widened to 8 bits by the bits the
    // format lacks. A 5-bit channel at 31 with loss 3 becomes 248 and then 165. The result is
    // packed as 0xRRGGBB whatever the pixel format. The index is not checked here, so the caller
    // has to do it.
    const uint16_t px = Config.nameColour[colourIndex];
    const PixelFormatInfo& f = PixelFormat;
    auto channel = [px](uint16_t mask, uint8_t shift, uint8_t loss) {
        return uint32_t((px & mask) >> shift) << loss;
    };
    const uint32_t r = channel(f.maskR, f.shiftR, f.lossR) * 2 / 3;
    const uint32_t g = channel(f.maskG, f.shiftG, f.lossG) * 2 / 3;
    const uint32_t b = channel(f.maskB, f.shiftB, f.lossB) * 2 / 3;
    return r << 16 | g << 8 | b;
}

// The chapter travels in word 1, where ChapterOf looks for it in the part's Init. The cast relies
// on Adv_AddObject giving back the object it was passed.
template <class T>
T* AddPart(T* part, int32_t chapter) {
    ObjectParams p;
    p.w[1] = chapter;
    return static_cast<T*>(Adv_AddObject(part, &p));
}

}  // namespace

// ---------------------------------------------------------------------------
// ChapterTitle

void ChapterTitle::Init(const ObjectParams* params) {
    Host_Trace("screen", "open ChapterTitle");
    chapter = ChapterOf(params);
    value = 0;
    state = 0;
    CurrentChapterTitle = this;
    // The chapter and the rows it names are outside input: a value out of
    // its table ends the screen before anything reads it.
    bool bad = OutOfRange("ChapterTitle", "chapter", chapter, CHAPTER_COUNT);
    if (!bad) {
        const ChapterInfoRec& rec = ChapterInfo[chapter];
        // The order of the tests matters: the colour is looked up through rec.stand, and the ||
        // gets that far only when the row has passed its own test.
        bad = OutOfRange("ChapterTitle", "StandInfo row", rec.stand, STANDINFO_COUNT) ||
              OutOfRange("ChapterTitle", "VisualInfo row", rec.bandVisual, VISUALINFO_COUNT) ||
              OutOfRange("ChapterTitle", "colour", StandInfo[rec.stand].character,
                         CHAPTER_COLOUR_COUNT);
    }
    if (bad) {
        // No part has been made at this point, so Kill meets four null pointers and ends the
        // controller alone.
        CurrentChapterTitle = nullptr;
        Kill();
        return;
    }
    band = AddPart(new ChapterTitleBand, chapter);
    character = AddPart(new ChapterCharacter, chapter);
    light = AddPart(new ChapterLight, chapter);
    mahojin = AddPart(new Mahojin, chapter);
    // The manager is given the addresses of these fields, not of the parts. Release has to
    // withdraw them while this object still exists, so a field added here needs its Unwatch there.
    if (ObjManager) {
        ObjManager->WatchPointer(&band);
        ObjManager->WatchPointer(&character);
        ObjManager->WatchPointer(&light);
        ObjManager->WatchPointer(&mahojin);
    }
}

void ChapterTitle::Release() {
    Host_Trace("screen", "close ChapterTitle");
    if (CurrentChapterTitle == this)
        CurrentChapterTitle = nullptr;
    if (ObjManager) {
        ObjManager->Unwatch(&band);
        ObjManager->Unwatch(&character);
        ObjManager->Unwatch(&light);
        ObjManager->Unwatch(&mahojin);
    }
}

// The parts go before the controller itself. The null tests are needed because Init may have
// stopped before making any part. CurrentChapterTitle is cleared only if it still points here, so
// a screen that has taken it over meanwhile keeps it.
void ChapterTitle::Kill() {
    ScreenObject* parts[] = {band, character, light, mahojin};
    for (ScreenObject* part : parts)
        if (part)
            part->Kill();
    if (CurrentChapterTitle == this)
        CurrentChapterTitle = nullptr;
    ScreenObject::Kill();
}

void ChapterTitle::CloseParts() {
    if (band)
        band->Close();
    if (character)
        character->Close();
    if (mahojin)
        mahojin->Close();
    if (light)
        light->Close();
}

void ChapterTitle::Update() {
    switch (state) {
        case 0:
            // A skip goes straight to the closing and leaves out the hold. Otherwise the hold
            // begins once the circle (32 + 32 updates) and the light (48 + 48) are both in state
            // 2. The light stays in that state for only 64 updates before it moves on to 3, so the
            // test relies on being made every frame. A part that is gone counts as ready.
            if (SkipRequested()) {
                CloseParts();
                value = 0;
                state = 2;
            } else if ((!mahojin || mahojin->state == 2) && (!light || light->state == 2)) {
                state = 1;
            }
            break;
        case 1:
            if (++value >= 256 || SkipRequested()) {
                CloseParts();
                value = 0;
                state = 2;
            }
            break;
        case 2:
            // This wait matches the 32 steps of StepClosing, so the parts have finished their fade
            // before Kill takes whatever is left. A longer closing ramp needs a longer wait here.
            if (++value >= 32) {
                if (CurrentChapterTitle == this)
                    CurrentChapterTitle = nullptr;
                Kill();
            }
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------
// Mahojin

void Mahojin::Init(const ObjectParams*) {
    rings = AnimCache ? AnimCache->Get(AdvArchive, "Mahojin.ani", 1) : nullptr;
    angle = fraction = speed = 0;
}

void Mahojin::Release() {
    ReleaseAni(&rings);
}

void Mahojin::Update() {
    switch (state) {
        case 0:
            // While waiting, value is a plain frame counter and the speed is 0. The slide then
            // starts at 1152 / 256 = 4.5 degrees a frame.
            if (++value >= 32) {
                value = 0;
                step = 32;
                total = 528;
                angle = 0;
                speed = 1152;
                state = 1;
            }
            break;
        case 1:
            // Over the 32 frames of the slide the speed falls from 1152 to 128, half a degree a
            // frame, and the circle keeps that while it holds and closes. A Close during the slide
            // keeps the speed reached so far.
            speed -= 32;
            if (StepSlide(this))
                state = 2;
            break;
        case 3:
            if (StepClosing(this))
                Kill();
            break;
        default:
            break;
    }
    // Whole degrees go to angle and the rest is carried to the next frame. At speed 128 the sum is
    // 128, then 256, so the angle grows by 1 every second frame. At most (255 + 1152) >> 8 = 5
    // degrees are added at once, so a single subtraction keeps the angle below 360.
    const int32_t sum = fraction + speed;
    fraction = sum & 255;
    angle += sum >> 8;
    if (angle >= 360)
        angle -= 360;
}

void Mahojin::Close() {
    StartClosing(this, 3);
}

void Mahojin::Draw() {
    if (!ScreenImage || !rings)
        return;
    const int32_t v = value, t = total;
    switch (state) {
        case 1:
        case 2: {
            // One ring shrinks from 768 to 256 while the other grows from 0 to 256, both gaining
            // strength from 0 to 256. In state 2 value still equals total, so the same formulas
            // hold the final look.
            const int32_t a = Part(v, 256, t);
            rings->DrawRotated(ScreenImage, 320, 240, angle, 768 - Part(v, 512, t), 0, 0, IMG_ADD,
                               a);
            // 359 - angle turns against the first ring and stays within 0 to 359, where 360 -
            // angle would give 360 for an angle of 0.
            rings->DrawRotated(ScreenImage, 320, 240, 359 - angle, Part(v, 256, t), 0, 1, IMG_ADD,
                               a);
            break;
        }
        case 3: {
            const int32_t a = 256 - Part(v, 256, t);
            rings->DrawRotated(ScreenImage, 320, 240, angle, 256 + Part(v, 512, t), 0, 0, IMG_ADD,
                               a);
            rings->DrawRotated(ScreenImage, 320, 240, 359 - angle, 256 - Part(v, 256, t), 0, 1,
                               IMG_ADD, a);
            break;
        }
        default:
            break;
    }
}

// ---------------------------------------------------------------------------
// ChapterLight

void ChapterLight::Init(const ObjectParams* params) {
    sweep = ImgCache ? ImgCache->Get(AdvArchive, "ChapterLight.bmp", 0) : nullptr;
    cells = ChapterAni(ChapterOf(params));
    // The subtitle is tick 2, so at least three ticks are needed. The tests before it keep
    // lengths[0] from being read without an animation.
    hasSubtitle = cells && cells->animCount > 0 && cells->lengths[0] > 2;
}

void ChapterLight::Release() {
    ReleasePicture(&sweep);
    ReleaseAni(&cells);
}

void ChapterLight::Update() {
    switch (state) {
        case 0:
            // States 0 to 3 last 48, 48, 64 and 32 updates, and 4 holds until Close. ChapterTitle
            // reads state 2 as the sign that the light is in place, so renumbering the states
            // means changing its test too.
            if (++value >= 48) {
                value = 0;
                step = 48;
                total = 1176;
                state = 1;
            }
            break;
        case 1:
            if (StepSlide(this)) {
                value = 0;
                step = 64;
                total = 2080;
                state = 2;
            }
            break;
        case 2:
            if (StepSlide(this)) {
                value = 0;
                step = 32;
                total = 528;
                state = 3;
            }
            break;
        case 3:
            if (StepSlide(this))
                state = 4;
            break;
        case 5:
            if (StepClosing(this))
                Kill();
            break;
        default:
            break;
    }
}

void ChapterLight::Close() {
    StartClosing(this, 5);
}

void ChapterLight::Draw() {
    Image* screen = ScreenImage;
    if (!screen)
        return;
    const int32_t v = value, t = total;
    const uint32_t black = UiColours[0];
    // Animation 0: the mark, the title, the subtitle and its glow.
    auto cell = [&](int32_t x, int32_t y, int32_t tick, int32_t mode, int32_t param) {
        if (cells)
            cells->Draw(screen, x, y, 0, tick, mode, param);
    };
    // The subtracted copy, 2 pixels right and down, is the shadow and has to come before the added
    // one that lies over it.
    auto title = [&](int32_t param) {
        cell(322, 192, 1, IMG_SUB, param);
        cell(320, 190, 1, IMG_ADD, param);
    };
    auto subtitle = [&](int32_t glow, int32_t param) {
        if (!hasSubtitle)
            return;
        cell(320, 290, 3, IMG_ADD, glow);
        cell(320, 290, 2, IMG_SUB, param);
    };
    switch (state) {
        case 1: {
            // The dark band opens from row 240 to rows 220 and 260 while the mark shrinks from
            // 1024 to nothing and fades from 240 to 0.
            const int32_t b = Part(v, 20, t);
            screen->FillRect(0, 240 - b, 640, 240 + b, black, IMG_ALPHA, Part(v, 64, t));
            const int32_t scale = 1024 - Part(v, 1024, t);
            if (cells)
                cells->DrawScaled(screen, 320, 240, scale, scale, 0, 0, IMG_ADD,
                                  240 - Part(v, 240, t));
            title(Part(v, 240, t));
            break;
        }
        case 2: {
            screen->FillRect(0, 220, 640, 260, black, IMG_ALPHA, 64);
            if (sweep) {
                // The two lights cross: one runs from x -80 to 640, the other from 640 to -80.
                sweep->Blit(screen, Part(v, 720, t) - 80, 220, IMG_ADD, 128);
                sweep->Blit(screen, 640 - Part(v, 720, t), 220, IMG_ADD, 128);
            }
            // Two copies of the mark close in from 64 pixels on either side and meet at 320 (256 +
            // 64 and 384 - 64), their shadows at 324. Each ends at strength 120, so together they
            // match the 240 of the single copy that state 3 draws at the same place.
            const int32_t d = Part(v, 64, t);
            const int32_t a = Part(v, 120, t);
            cell(260 + d, 244, 0, IMG_SUB, a);
            cell(388 - d, 244, 0, IMG_SUB, a);
            cell(256 + d, 240, 0, IMG_ADD, a);
            cell(384 - d, 240, 0, IMG_ADD, a);
            title(240);
            break;
        }
        case 3:
        case 4:
            screen->FillRect(0, 220, 640, 260, black, IMG_ALPHA, 64);
            cell(324, 244, 0, IMG_SUB, 240);
            cell(320, 240, 0, IMG_ADD, 240);
            title(240);
            if (state == 3)
                subtitle(Part(v, 160, t), Part(v, 240, t));
            else
                subtitle(160, 240);
            break;
        case 5: {
            // The band shuts onto row 240, 20 rows from each edge, while the mark is stretched
            // flat: its width goes from 256 to 768 and its height from 256 to 0.
            const int32_t b = Part(v, 20, t);
            screen->FillRect(0, 220 + b, 640, 260 - b, black, IMG_ALPHA, 64 - Part(v, 64, t));
            const int32_t a = 240 - Part(v, 240, t);
            if (cells) {
                const int32_t sx = 256 + Part(v, 512, t), sy = 256 - Part(v, 256, t);
                cells->DrawScaled(screen, 324, 244, sx, sy, 0, 0, IMG_SUB, a);
                cells->DrawScaled(screen, 320, 240, sx, sy, 0, 0, IMG_ADD, a);
            }
            title(a);
            subtitle(160 - Part(v, 160, t), a);
            break;
        }
        default:
            break;
    }
}

// ---------------------------------------------------------------------------
// ChapterCharacter

void ChapterCharacter::Init(const ObjectParams* params) {
    const int32_t chapter = ChapterOf(params);
    direction = 1;
    // The controller has checked the rows; a part made on its own checks
    // them again.
    if (chapter < 0 || chapter >= CHAPTER_COUNT)
        return;
    const ChapterInfoRec& rec = ChapterInfo[chapter];
    if (rec.stand < 0 || rec.stand >= STANDINFO_COUNT)
        return;
    const StandInfoRec& stand = StandInfo[rec.stand];
    AniFile* ani = AnimCache ? AnimCache->Get(StandArchive, stand.ani, 1) : nullptr;
    const ImagePart* cell = ani ? ani->Cell(ani->CellAt(0, 0)) : nullptr;
    // Without a picture the part still lives: Update keeps its count, and Close still leads to
    // Kill.
    if (!cell || !cell->image || cell->w <= 0 || cell->h <= 0) {
        Sys_DebugPrint("ChapterCharacter: %s gives no picture; the character is not shown",
                       stand.ani);
        ReleaseAni(&ani);
        return;
    }
    // The cell with its origin at (320, 480 - height), widened by the
    // overlay's place.
    const int32_t originY = 480 - cell->h;
    Rect r;
    cell->GetDrawRect(&r, 320, originY);
    Image* overlay = nullptr;
    if (stand.overlay[0] != '\0' && ImgCache)
        overlay = ImgCache->Get(StandArchive, stand.overlay, 0);
    if (overlay && !Info_StandOverlayFits(r, stand, overlay->Width(), overlay->Height())) {
        Sys_DebugPrint(
            "ChapterCharacter: overlay %s at (%d, %d) lies too far from the "
            "character; it is left out",
            stand.overlay, stand.overlayX, stand.overlayY);
        ReleasePicture(&overlay);
    }
    if (overlay) {
        r.left = std::min(r.left, stand.overlayX);
        r.top = std::min(r.top, stand.overlayY);
        r.right = std::max(r.right, stand.overlayX + overlay->Width());
        r.bottom = std::max(r.bottom, stand.overlayY + overlay->Height());
    }
    picture = new Image();
    if (!picture->Create(r.right - r.left, r.bottom - r.top, 0)) {
        delete picture;
        picture = nullptr;
    } else {
        // Places so far are screen places, and taking off r.left and r.top turns them into places
        // in the picture. With r.left at 200, the cell's origin at 320 falls on column 120.
        cell->Draw(picture, 320 - r.left, originY - r.top, IMG_DARKEN, 128);
        if (overlay)
            overlay->Blit(picture, stand.overlayX - r.left, stand.overlayY - r.top, IMG_DARKEN,
                          128);
        picture->LoadMask(StandArchive, stand.picture);
    }
    // The picture holds its own drawn copy of the cell and the overlay, so both can go back to
    // their caches on either outcome.
    ReleasePicture(&overlay);
    ReleaseAni(&ani);
    // Draw starts the slide 128 pixels short of x and lets the closing run 128 past it in the same
    // direction. For side 0 with r.left at 200, x is 380: the character comes in from 252 to 380
    // and leaves towards 508. The other side mirrors this.
    if (rec.side == 0) {
        x = r.left + 180;
        direction = 1;
    } else {
        x = r.left - 180;
        direction = -1;
    }
    y = r.top;
}

void ChapterCharacter::Release() {
    delete picture;
    picture = nullptr;
}

void ChapterCharacter::Update() {
    switch (state) {
        case 0:
            // 64 updates of waiting and 32 of sliding bring the character into place after 96
            // updates, the same count as the light's first two states.
            if (++value >= 64) {
                value = 0;
                step = 32;
                total = 528;
                state = 1;
            }
            break;
        case 1:
            if (StepSlide(this))
                state = 2;
            break;
        case 3:
            if (StepClosing(this))
                Kill();
            break;
        default:
            break;
    }
}

void ChapterCharacter::Close() {
    StartClosing(this, 3);
}

void ChapterCharacter::Draw() {
    if (!ScreenImage || !picture)
        return;
    const int32_t v = value, t = total;
    int32_t sx = x, mode = IMGM_COPY, param = 256;
    switch (state) {
        case 1:
            sx = x + (Part(v, 128, t) - 128) * direction;
            mode = IMGM_ALPHA;
            param = Part(v, 256, t);
            break;
        case 2:
            break;
        case 3:
            sx = x + Part(v, 128, t) * direction;
            mode = IMGM_ALPHA;
            param = 256 - Part(v, 256, t);
            break;
        default:
            // Before the slide begins neither the character nor its shadow is drawn.
            return;
    }
    // The shadow has to be drawn first, since the character is laid over it.
    picture->Blit(ScreenImage, sx + 8, y + 8, IMG_SILHOUETTE, UiColours[0]);
    picture->BlitMasked(ScreenImage, sx, y, mode, param);
}

// ---------------------------------------------------------------------------
// ChapterTitleBand

void ChapterTitleBand::Init(const ObjectParams* params) {
    const int32_t chapter = ChapterOf(params);
    // There is no waiting state: the slide is set up here, so the band starts to open with the
    // first Update.
    value = 0;
    step = 32;
    total = 528;
    band = new Image(640, kBandH, 0);
    if (chapter < 0 || chapter >= CHAPTER_COUNT)
        return;
    const ChapterInfoRec& rec = ChapterInfo[chapter];
    if (rec.stand >= 0 && rec.stand < STANDINFO_COUNT) {
        const int32_t colour = StandInfo[rec.stand].character;
        if (colour >= 0 && colour < CHAPTER_COLOUR_COUNT)
            tint = TintOf(colour);
    }
    if (rec.bandVisual >= 0 && rec.bandVisual < VISUALINFO_COUNT) {
        Image source(AdvArchive, VisualInfo[rec.bandVisual].picture, 0);
        // The rows past the picture's end (or before its start) stay black.
        // A first row from the table that lies wholly outside the picture
        // shows no row of it wherever it is: it is taken at the nearest
        // such place, so that the strip's end is not past the integers.
        const int32_t first = std::clamp(rec.stripRow, -kBandH, std::max(source.Height(), 0));
        if (first != rec.stripRow && source.Height() > 0)
            Sys_DebugPrint("ChapterTitleBand: strip row %d lies outside %s; the band is black",
                           rec.stripRow, VisualInfo[rec.bandVisual].picture);
        source.BlitRect(band, 0, 0, Rect{0, first, 640, first + kBandH}, IMG_TINT,
                        static_cast<int32_t>(tint));
    }
    // This has to follow the strip, which would otherwise paint over it. Rows 0, 2 up to 198 are
    // darkened, half of the 200.
    for (int32_t row = 0; row < kBandH; row += 2)
        band->HLine(0, 639, row, UiColours[0], IMG_ALPHA, 64);
}

void ChapterTitleBand::Release() {
    delete band;
    band = nullptr;
}

void ChapterTitleBand::Update() {
    switch (state) {
        case 0:
            if (StepSlide(this))
                state = 1;
            break;
        case 2:
            if (StepClosing(this))
                Kill();
            break;
        default:
            break;
    }
}

void ChapterTitleBand::Close() {
    StartClosing(this, 2);
}

void ChapterTitleBand::Draw() {
    Image* screen = ScreenImage;
    if (!screen || !band)
        return;
    const int32_t v = value, t = total;
    const uint32_t grey = UiColours[kGrey];
    switch (state) {
        case 0: {
            // The two lines part from the middle, rows 240 and 239, and end at 160 and 319, the
            // fixed rows of state 1. The strip covers rows 140 to 339, so it reaches 20 rows
            // beyond each line.
            band->Blit(screen, 0, 140, IMG_MOSAIC_BLACK, Part(v, 256, t));
            const int32_t a = Part(v, 256, t);
            screen->HLine(0, 640, 240 - Part(v, 80, t), grey, IMG_ALPHA, a);
            screen->HLine(0, 640, 239 + Part(v, 80, t), grey, IMG_ALPHA, a);
            break;
        }
        case 1:
            band->Blit(screen, 0, 140, IMG_COPY, 256);
            screen->HLine(0, 640, 160, grey, IMG_ALPHA, 256);
            screen->HLine(0, 640, 319, grey, IMG_ALPHA, 256);
            break;
        case 2: {
            const int32_t a = 256 - Part(v, 256, t);
            band->Blit(screen, 0, 140, IMG_MOSAIC_BLACK, a);
            // Only the upper line draws in, its right end moving from 640 to 0. The lower one
            // keeps its length and just fades.
            screen->HLine(0, 640 - Part(v, 640, t), 160, grey, IMG_ALPHA, a);
            screen->HLine(0, 640, 319, grey, IMG_ALPHA, a);
            break;
        }
        default:
            break;
    }
}

// ---------------------------------------------------------------------------
// EyeCatch

void EyeCatch::Init(const ObjectParams* params) {
    Host_Trace("screen", "open EyeCatch");
    const int32_t chapter = ChapterOf(params);
    CurrentChapterTitle = this;
    if (OutOfRange("EyeCatch", "chapter", chapter, CHAPTER_COUNT)) {
        CurrentChapterTitle = nullptr;
        Kill();
        return;
    }
    char name[80];
    snprintf(name, sizeof name, "%se.bmp", ChapterInfo[chapter].ani);
    picture = ImgCache ? ImgCache->Get(AdvArchive, name, 0) : nullptr;
}

void EyeCatch::Release() {
    Host_Trace("screen", "close EyeCatch");
    ReleasePicture(&picture);
    if (CurrentChapterTitle == this)
        CurrentChapterTitle = nullptr;
}

// The field value is a frame count in states 0, 2 and 4 but a brightness in 1 and 3, so each
// change of state has to set it for its new use.
void EyeCatch::Update() {
    switch (state) {
        case 0:
            if (++value >= 16) {
                value = 0;
                state = 1;
            }
            break;
        case 1:
            value += 16;
            if (value >= 256) {
                value = 0;
                state = 2;
            }
            break;
        case 2:
            // A skip is looked at only in this state. It cuts the showing short, but the 16 frames
            // down and the 64 empty ones still run before the script's pointer is cleared. Setting
            // 256 makes the fade start from full brightness, whatever the count had reached.
            if (++value >= 256 || SkipRequested()) {
                value = 256;
                state = 3;
            }
            break;
        case 3:
            value -= 16;
            if (value <= 0) {
                value = 0;
                state = 4;
            }
            break;
        case 4:
            if (++value >= 64) {
                if (CurrentChapterTitle == this)
                    CurrentChapterTitle = nullptr;
                Kill();
            }
            break;
        default:
            break;
    }
}

void EyeCatch::Draw() {
    if (!ScreenImage || !picture)
        return;
    // The place comes from the picture's own size, so its lower right corner meets that of the 640
    // x 480 screen. States 0 and 4 draw nothing.
    const int32_t px = 640 - picture->Width(), py = 480 - picture->Height();
    if (state == 1 || state == 3)
        picture->Blit(ScreenImage, px, py, IMG_DARKEN, value);
    else if (state == 2)
        picture->Blit(ScreenImage, px, py, IMG_COPY, 256);
}
