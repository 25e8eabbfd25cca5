/*
 * Shows the pages, names, pictures, bars and picture strips of a staff roll as independent screen
 * objects. Most of them animate through the shared fields value, step and total: StartSlide sets
 * them, Update moves value a shrinking step per frame, and Draw turns value / total into lengths,
 * offsets and blend levels. state tells opening, standing and closing apart, and an object that
 * finishes closing kills itself. A page also makes its own lines, hands them its animation set and
 * closes them with itself. Trace calls are paired between Init and Release.
 */
#include "screens/staffroll.h"

#include <algorithm>

#include "adv/advgame.h"
#include "adv/ani.h"
#include "adv/imagecache.h"
#include "adv/infotables.h"
#include "adv/savestate.h"
#include "adv/screenclasses.h"
#include "platform/io/archives.h"
#include "platform/io/debug.h"
#include "screens/scriptpicture.h"

namespace {

const ScreenClassRegistrar kRegisterKeeper(SCREEN_STAFF_ANI_KEEPER,
                                           []() -> ScreenObject* { return new StaffAniKeeper; });
const ScreenClassRegistrar kRegisterPage(SCREEN_STAFF_ROLL_PAGE,
                                         []() -> ScreenObject* { return new StaffRollPage; });
const ScreenClassRegistrar kRegisterLine(SCREEN_STAFF_ROLL_LINE,
                                         []() -> ScreenObject* { return new StaffRollLine; });
const ScreenClassRegistrar kRegisterA(SCREEN_STAFF_PICTURE_A,
                                      []() -> ScreenObject* { return new StaffPictureA; });
const ScreenClassRegistrar kRegisterB(SCREEN_STAFF_PICTURE_B,
                                      []() -> ScreenObject* { return new StaffPictureB; });
const ScreenClassRegistrar kRegisterC(SCREEN_STAFF_PICTURE_C,
                                      []() -> ScreenObject* { return new StaffPictureC; });
const ScreenClassRegistrar kRegisterBars(SCREEN_CINEMA_BARS,
                                         []() -> ScreenObject* { return new CinemaBars; });
const ScreenClassRegistrar kRegisterEffect(SCREEN_STAFF_EFFECT,
                                           []() -> ScreenObject* { return new StaffEffect; });

constexpr const char* kStaffAni = "Staff.ani";
constexpr const char* kEnding3Ani = "Ending3.ani";
constexpr int32_t kScreenW = 640;
constexpr int32_t kScreenH = 480;

// The slides: 16 steps (136) and 32 steps (528).
constexpr int32_t kStep16 = 16, kTotal16 = 136;
// A slide's total is the sum of its steps: 16 + 15 + ... + 1 = 136 and 32 + 31 + ... + 1 = 528.
// With any other total it would not end exactly at its full extent.
constexpr int32_t kStep32 = 32, kTotal32 = 528;

const ObjectParams kNoWords;

// Lets an Init read its words without testing params; a null one reads as a default ObjectParams.
const ObjectParams& WordsOf(const ObjectParams* params) {
    return params ? *params : kNoWords;
}

uint32_t Black() {
    return UiColours[0];
}
uint32_t White() {
    return UiColours[1];
}

// value x range / total, 0 while total is 0.
int32_t Part(int32_t value, int32_t range, int32_t total) {
    // The product is taken in 64 bits so that it cannot overflow before the division. Half way
    // through a short slide, 68 x 256 / 136 gives 128.
    return total ? static_cast<int32_t>(int64_t{value} * range / total) : 0;
}

// One frame of a slide that grows (value += step, step -= 1); true at its
// end.
bool SlideUp(ScreenObject* o) {
    // From 0 with step 16 the values are 16, 31, 45 and so on; the sixteenth call adds 1, reaches
    // 136 and returns true.
    o->value += o->step;
    o->step -= 1;
    return o->step <= 0;
}
// The mirror of SlideUp: from 136 the values are 120, 105, 91 and so on to 0, so leaving also
// starts fast and ends slowly.
bool SlideDown(ScreenObject* o) {
    o->value -= o->step;
    o->step -= 1;
    return o->step <= 0;
}

// Step and total must belong together, as in the constant pairs above.
void StartSlide(ScreenObject* o, int32_t value, int32_t step, int32_t total) {
    o->value = value;
    o->step = step;
    o->total = total;
}

}  // namespace

// ---------------------------------------------------------------------------
// StaffAniKeeper

void StaffAniKeeper::Init(const ObjectParams* params) {
    // Takes one animation set and holds it until Release: word 8 chooses 0 for the staff set or 1
    // for the other, and further values load nothing.
    Picture_TraceOpen(SCREEN_STAFF_ANI_KEEPER);
    const int32_t which = WordsOf(params).Word(8);
    if (which == 0)
        ani = Picture_GetAni(kStaffAni, "StaffAniKeeper");
    else if (which == 1)
        ani = Picture_GetAni(kEnding3Ani, "StaffAniKeeper");
}

void StaffAniKeeper::Release() {
    Picture_ReleaseAni(&ani);
    Picture_TraceClose(SCREEN_STAFF_ANI_KEEPER);
}

// ---------------------------------------------------------------------------
// StaffRollPage

void StaffRollPage::Init(const ObjectParams* params) {
    // Sets up the rule and creates the heading and name lines around it. Side 0 stands at the
    // left, 1 at the right, and other values are centred. The set is fetched before the lines are
    // made because their widths are measured from it and they share it.
    Picture_TraceOpen(SCREEN_STAFF_ROLL_PAGE);
    const ObjectParams& p = WordsOf(params);
    layer = LAYER_DEFAULT;
    side = p.Word(8);
    y = p.Word(9);
    StartSlide(this, 0, kStep16, kTotal16);
    state = 0;
    ani = Picture_GetAni(kStaffAni, "StaffRollPage");
    if (ObjManager)
        ObjManager->WatchPointers(lines, kLines);

    for (int32_t i = 0; i < kLines; ++i) {
        const int32_t cell = p.Word(10 + i);
        // The heading and the first name always; the other names only when
        // their word is 0 or more (their rows stay where they are).
        if (i >= 2 && cell < 0)
            continue;
        const int32_t lineAnim = i == 0 ? 0 : 1;
        // A cell that cannot be found counts as 0 wide, which puts the line's x right at 360 or
        // 280.
        const ImagePart* c = Picture_Cell(ani, lineAnim, cell);
        const int32_t w = c ? c->w : 0;
        ObjectParams words;
        words.w[1] = side;
        // Half the width is allowed for so that a cell drawn about its middle lines up with the
        // rule's inner end. A cell 100 wide gets x 310 on side 0 and spans 260 to 360; on side 1
        // it gets 330 and spans 280 to 380. For a centred page this x goes unused, since the line
        // draws at 320.
        words.w[2] = side == 0 ? 360 - w / 2 : 280 + w / 2;
        // The heading stands 20 above the rule, the names below it at y + 22, y + 62, y + 102 and
        // so on.
        words.w[3] = i == 0 ? y - 20 : y + 22 + 40 * (i - 1);
        words.w[8] = cell;
        words.w[9] = i;
        // Marks the line as owned by this page. The line's Init reads the page's ani through this
        // pointer and does not keep it.
        words.w[27] = reinterpret_cast<intptr_t>(this);
        lines[i] = static_cast<StaffRollLine*>(Adv_AddObject(new StaffRollLine, &words));
    }
}

// Lines still attached are killed with the page. The watched pointers are members of this page, so
// they are unregistered before it goes.
void StaffRollPage::Release() {
    if (ObjManager) {
        for (StaffRollLine*& line : lines) {
            if (line)
                line->Kill();
            ObjManager->Unwatch(&line);
            line = nullptr;
        }
    }
    Picture_ReleaseAni(&ani);
    Picture_TraceClose(SCREEN_STAFF_ROLL_PAGE);
}

void StaffRollPage::Update() {
    if (state == 0) {
        if (SlideUp(this))
            state = 1;
    } else if (state == 2) {
        if (SlideDown(this))
            Kill();
    }
}

// Starts the rule's way back from its full extent, whatever the opening had reached, and sends the
// lines out at the same time.
void StaffRollPage::Close() {
    state = 2;
    value = kTotal16;
    step = kStep16;
    total = kTotal16;
    for (StaffRollLine*& line : lines) {
        if (line)
            line->Close();
        // Letting go of the line leaves it to finish its own slide and kill itself; Release would
        // otherwise kill it when it finds the pointer.
        line = nullptr;
    }
}

void StaffRollPage::Draw() {
    Image* screen = ScreenImage;
    if (!screen)
        return;
    // The rule: a black bar from y + 1 to y + 3 under a white one from y - 1
    // to y + 1, each from x0 to x1 (the black one's ends given apart).
    auto rule = [&](int32_t bx0, int32_t bx1, int32_t wx0, int32_t wx1, int32_t mode,
                    int32_t alpha) {
        screen->FillRect(bx0, y + 1, bx1, y + 3, Black(), mode, alpha);
        screen->FillRect(wx0, y - 1, wx1, y + 1, White(), mode, alpha);
    };
    // Standing, the rule is drawn opaque at its final length, the same ends the moving form below
    // reaches at value 136.
    if (state == 1) {
        if (side == 0)
            rule(0, 362, 0, 360, IMG_COPY, 256);
        else if (side == 1)
            rule(282, 640, 280, 640, IMG_COPY, 256);
        else
            rule(0, 640, 0, 640, IMG_COPY, 256);
        return;
    }
    const int32_t alpha = Part(value, 256, total);
    // Length and opacity grow together: after the first frame value is 16, so the rule is 42 long
    // at alpha 30. A side rule grows from its screen edge, a centred one from x 320 both ways.
    // Closing runs the same path backwards.
    const int32_t l = Part(value, 360, total);
    if (side == 0) {
        rule(0, l + 2, 0, l, IMG_ALPHA, alpha);
    } else if (side == 1) {
        rule(642 - l, 640, 640 - l, 640, IMG_ALPHA, alpha);
    } else {
        const int32_t m = Part(value, 320, total);
        rule(320 - m, 320 + m, 320 - m, 320 + m, IMG_ALPHA, alpha);
    }
}

// ---------------------------------------------------------------------------
// StaffRollLine

void StaffRollLine::Init(const ObjectParams* params) {
    // Works both for a page's line and for one created by itself; word 27 tells which. A line of
    // its own fetches its set and traces its opening, and owned makes Release match that choice.
    const ObjectParams& p = WordsOf(params);
    owned = p.w[27] != 0;
    if (!owned)
        Picture_TraceOpen(SCREEN_STAFF_ROLL_LINE);
    layer = LAYER_DEFAULT;
    side = p.Word(1);
    x = p.Word(2);
    y = p.Word(3);
    cell = p.Word(8);
    const int32_t index = p.Word(9);
    anim = index == 0 ? 0 : 1;
    state = 0;
    // Until the slide starts, value is a countdown in frames: 8 for the heading, 12 for the first
    // name, 16 for the second. The 64-bit product and the clamp keep a large index from
    // overflowing.
    value = static_cast<int32_t>(std::clamp<int64_t>(int64_t{4} * index + 8, 0, 1 << 20));
    // A page's lines share the page's set (none when the page has none).
    if (owned)
        ani = Picture_ShareAni(reinterpret_cast<const ScreenObject*>(p.w[27])->ani, kStaffAni);
    else
        ani = Picture_GetAni(kStaffAni, "StaffRollLine");
}

void StaffRollLine::Release() {
    Picture_ReleaseAni(&ani);
    if (!owned)
        Picture_TraceClose(SCREEN_STAFF_ROLL_LINE);
}

// States are 0 counting down, 1 sliding in, 2 standing and 3 sliding out. The frame that ends the
// countdown sets up the slide, and its first step comes with the next Update.
void StaffRollLine::Update() {
    switch (state) {
        case 0:
            if (value > 0)
                --value;
            if (value <= 0) {
                state = 1;
                StartSlide(this, 0, kStep16, kTotal16);
            }
            break;
        case 1:
            if (SlideUp(this))
                state = 2;
            break;
        case 3:
            if (SlideDown(this))
                Kill();
            break;
        default:
            break;
    }
}

// The slide out runs from full back to 0, and the line kills itself at its end.
void StaffRollLine::Close() {
    state = 3;
    StartSlide(this, kTotal16, kStep16, kTotal16);
}

void StaffRollLine::Draw() {
    if (!ani || !ScreenImage || state == 0)
        return;
    // A centred line ignores x and fades in place; the two sides also move.
    int32_t px = side == 0 || side == 1 ? x : 320;
    int32_t level = 256;
    if (state == 1 || state == 3) {
        level = Part(value, 256, total);
        const int32_t d = Part(value, 64, total);
        if (side == 0)
            px = x + 64 - d;
        else if (side == 1)
            px = x - 64 + d;
    }
    // The cell is first subtracted two pixels to the right and down as a shadow, then added on
    // top. In the opposite order the shadow would darken the lettering where they overlap.
    ani->Draw(ScreenImage, px + 2, y + 2, anim, cell, IMG_SUB, level);
    ani->Draw(ScreenImage, px, y, anim, cell, IMG_ADD, level);
}

// ---------------------------------------------------------------------------
// StaffPictureA

void StaffPictureA::Init(const ObjectParams* params) {
    Picture_TraceOpen(SCREEN_STAFF_PICTURE_A);
    const ObjectParams& p = WordsOf(params);
    layer = LAYER_DEFAULT;
    x = p.Word(8);
    y = p.Word(9);
    cell = p.Word(10);
    anim = 2;
    value = 0;
    state = 0;
    ani = Picture_GetAni(kStaffAni, "StaffPictureA");
}

void StaffPictureA::Release() {
    Picture_ReleaseAni(&ani);
    Picture_TraceClose(SCREEN_STAFF_PICTURE_A);
}

// value is the brightness here, not a slide: sixteen Updates of 16 bring it from 0 to 256, and
// state 2 takes it down again until the picture kills itself.
void StaffPictureA::Update() {
    if (state == 0) {
        value += 16;
        if (value >= 256) {
            value = 256;
            state = 1;
        }
    } else if (state == 2) {
        value -= 16;
        if (value <= 0)
            Kill();
    }
}

void StaffPictureA::Draw() {
    if (!ani || !ScreenImage)
        return;
    // At full brightness the cell is copied plainly; both fades go through the darkening mode with
    // value as its level.
    if (state == 1)
        ani->Draw(ScreenImage, x, y, anim, cell, IMG_COPY, 0);
    else
        ani->Draw(ScreenImage, x, y, anim, cell, IMG_DARKEN, value);
}

// ---------------------------------------------------------------------------
// StaffPictureB

void StaffPictureB::Init(const ObjectParams* params) {
    Picture_TraceOpen(SCREEN_STAFF_PICTURE_B);
    const ObjectParams& p = WordsOf(params);
    layer = LAYER_DEFAULT;
    anim = p.Word(8);
    cell = p.Word(9);
    y = p.Word(10);
    musicFlag = p.Word(11);
    ani = Picture_GetAni(kStaffAni, "StaffPictureB");
    const ImagePart* c = Picture_Cell(ani, anim, cell);
    // Puts the right edge of a cell drawn about its middle at x 624: 200 wide gives x 524. A cell
    // that cannot be found leaves x at 624.
    x = 624 - (c ? c->w : 0) / 2;
}

void StaffPictureB::Release() {
    Picture_ReleaseAni(&ani);
    Picture_TraceClose(SCREEN_STAFF_PICTURE_B);
}

// The picture climbs one pixel a frame and does not end itself once it is above the screen.
void StaffPictureB::Update() {
    // Stops at the lowest value, since decrementing past it would be signed overflow.
    if (y > INT32_MIN)
        --y;
    // With musicFlag 1 the music fades when the picture first gets above y 320; from y 480 that is
    // the 161st Update. The save state's music fields are changed in the same step, and the flag
    // goes to -1 so that this happens once.
    if (musicFlag == 1 && y < 320) {
        Bgm_FadeOut(1000);
        Save.bgm = -1;
        Save.bgmVolume = 0;
        musicFlag = -1;
    }
}

void StaffPictureB::Draw() {
    if (ani && ScreenImage)
        ani->Draw(ScreenImage, x, y, anim, cell, IMG_COPY, 0);
}

// ---------------------------------------------------------------------------
// StaffPictureC

void StaffPictureC::Init(const ObjectParams* params) {
    Picture_TraceOpen(SCREEN_STAFF_PICTURE_C);
    const ObjectParams& p = WordsOf(params);
    layer = LAYER_TOP;
    x = p.Word(8);
    y = p.Word(9);
    anim = p.Word(10);
    cell = p.Word(11);
    StartSlide(this, 0, kStep16, kTotal16);
    state = 0;
    ani = Picture_GetAni(kStaffAni, "StaffPictureC");
    // Starts as an empty rectangle at the position, so without a cell the band still has a defined
    // place, from y - 1 to y + 1.
    Rect r = {x, y, x, y};
    if (const ImagePart* c = Picture_Cell(ani, anim, cell))
        c->GetDrawRect(&r, x, y);
    bandTop = r.top - 1;
    bandBottom = r.bottom + 1;
}

void StaffPictureC::Release() {
    Picture_ReleaseAni(&ani);
    Picture_TraceClose(SCREEN_STAFF_PICTURE_C);
}

void StaffPictureC::Update() {
    if (state == 0) {
        if (SlideUp(this))
            state = 1;
    } else if (state == 2) {
        // Closing counts upwards too, since Close restarts value at 0. In state 2 value therefore
        // measures how far the picture has gone, and Draw subtracts it from the full amounts.
        if (SlideUp(this))
            Kill();
    }
}

void StaffPictureC::Close() {
    state = 2;
    StartSlide(this, 0, kStep16, kTotal16);
}

void StaffPictureC::Draw() {
    Image* screen = ScreenImage;
    if (!screen)
        return;
    // Fills the dark band behind the cell between x0 and x1. The body takes e3, and two one-pixel
    // rows above and below take e2 and then e1, so with 32, 64 and 128 the edges soften outwards.
    auto band = [&](int32_t x0, int32_t x1, int32_t e1, int32_t e2, int32_t e3) {
        const uint32_t black = Black();
        screen->FillRect(x0, bandTop - 2, x1, bandTop - 1, black, IMG_ALPHA, e1);
        screen->FillRect(x0, bandBottom + 1, x1, bandBottom + 2, black, IMG_ALPHA, e1);
        screen->FillRect(x0, bandTop - 1, x1, bandTop, black, IMG_ALPHA, e2);
        screen->FillRect(x0, bandBottom, x1, bandBottom + 1, black, IMG_ALPHA, e2);
        screen->FillRect(x0, bandTop, x1, bandBottom, black, IMG_ALPHA, e3);
    };
    if (state == 1) {
        band(0, kScreenW, 32, 64, 128);
        if (ani)
            ani->Draw(screen, x, y, anim, cell, IMG_ADD, 256);
        return;
    }
    const int32_t a = Part(value, 256, total);
    const int32_t across = Part(value, 640, total);
    const int32_t half = Part(value, 320, total);
    // The band enters from the screen edge nearer to x, or from the middle when x is exactly 320.
    // At value 68 a left-hand band covers 0 to 320 at half its final strength.
    if (state == 0) {
        if (x < 320)
            band(0, across, Part(value, 32, total), Part(value, 64, total),
                 Part(value, 128, total));
        else if (x > 320)
            band(640 - across, 640, Part(value, 32, total), Part(value, 64, total),
                 Part(value, 128, total));
        else
            band(320 - half, 320 + half, Part(value, 32, total), Part(value, 64, total),
                 Part(value, 128, total));
        if (ani)
            ani->DrawRotated(screen, x, y, 32 - Part(value, 32, total), 512 - a, anim, cell,
                             IMG_ADD, a);
    } else {
        // Strengths and width go back to 0, the band withdrawing to the side it came from.
        const int32_t e1 = 32 - Part(value, 32, total);
        const int32_t e2 = 64 - Part(value, 64, total);
        const int32_t e3 = 128 - Part(value, 128, total);
        if (x < 320)
            band(0, 640 - across, e1, e2, e3);
        else if (x > 320)
            band(across, 640, e1, e2, e3);
        else
            band(half, 640 - half, e1, e2, e3);
        if (ani)
            ani->DrawRotated(screen, x, y, 360 - Part(value, 32, total), 256 + a, anim, cell,
                             IMG_ADD, 256 - a);
    }
}

// ---------------------------------------------------------------------------
// CinemaBars

void CinemaBars::Init(const ObjectParams*) {
    Picture_TraceOpen(SCREEN_CINEMA_BARS);
    layer = LAYER_DEFAULT;
}

void CinemaBars::Release() {
    Picture_TraceClose(SCREEN_CINEMA_BARS);
}

void CinemaBars::Draw() {
    Image* screen = ScreenImage;
    // One lock is held across the 62 lines below. When it fails nothing is drawn and there is
    // nothing to unlock.
    if (!screen || !screen->Lock())
        return;
    for (int32_t i = 0; i <= 30; ++i) {
        // The outermost row is nearly opaque at 248, and each row inwards loses 8, down to 8 at i
        // = 30. The bottom bar mirrors the top one from row 479 upwards.
        const int32_t alpha = 248 - 8 * i;
        screen->HLine(0, kScreenW - 1, i, Black(), IMG_ALPHA, alpha);
        screen->HLine(0, kScreenW - 1, kScreenH - 1 - i, Black(), IMG_ALPHA, alpha);
    }
    screen->Unlock();
}

// ---------------------------------------------------------------------------
// StaffEffect

void StaffEffect::Init(const ObjectParams* params) {
    // Prepares a strip that stays in place on the screen while a darkened picture pans behind it.
    // The pan range is worked out once here, and Update moves within it.
    Picture_TraceOpen(SCREEN_STAFF_EFFECT);
    const ObjectParams& p = WordsOf(params);
    layer = LAYER_DEFAULT;
    visual = p.Word(8);
    direction = p.Word(9);
    stripPos = p.Word(10);
    stripSize = p.Word(11);
    StartSlide(this, 0, kStep32, kTotal32);
    state = 0;
    panCounter = 0;
    if (direction < 0 || direction > 3) {
        Sys_DebugPrint("StaffEffect: direction %d is not 0 to 3; nothing is shown", direction);
        Kill();
        return;
    }
    x = Vertical() ? stripPos : 0;
    y = Vertical() ? 0 : stripPos;
    // The source offset runs from 0 to what leaves the strip's last row or
    // column on the picture's edge, and stops there.
    const int32_t room = (Vertical() ? kScreenW : kScreenH) - stripSize;
    // A horizontal strip 100 high leaves 480 - 100 = 380 to pan. One larger than the screen would
    // give a negative range, so it gets 0 and stands still; the clamp in Update also needs an
    // upper bound of at least 0.
    panEnd = std::max(room, 0);
    const bool forwards = direction == 0 || direction == 2;
    // Directions 0 and 2 start at offset 0 and count up, 1 and 3 start at the far end and count
    // down.
    panOffset = forwards ? 0 : panEnd;
    panStep = forwards ? 1 : -1;

    // Made before the picture is looked up, so that the strip can still be drawn when the lookup
    // or the load below fails.
    image = new Image(kScreenW, kScreenH, 0);
    const VisualInfoRec* rec =
        visual >= 0 && visual < VISUALINFO_COUNT ? &VisualInfo[visual] : nullptr;
    if (!rec) {
        Sys_DebugPrint("StaffEffect: visual %d is out of range; the strip stays black", visual);
        return;
    }
    Image picture;
    if (!AdvArchive || !picture.LoadBitmap(AdvArchive, rec->picture, 0)) {
        Sys_DebugPrint("StaffEffect: %s cannot be read; the strip stays black", rec->picture);
        return;
    }
    // The picture is darkened once here rather than at each Draw; the loaded original is freed on
    // return.
    picture.Blit(image, 0, 0, IMG_DARKEN, 128);
}

void StaffEffect::Release() {
    delete image;
    image = nullptr;
    Picture_TraceClose(SCREEN_STAFF_EFFECT);
}

void StaffEffect::Update() {
    // The pan advances one pixel every kPanPeriod Updates, in whatever state the strip is, and the
    // clamp holds it at either end.
    if (++panCounter >= kPanPeriod) {
        panCounter = 0;
        panOffset = std::clamp(panOffset + panStep, 0, panEnd);
    }
    if (state == 0) {
        if (SlideUp(this))
            state = 1;
    } else if (state == 2) {
        if (SlideDown(this))
            Kill();
    }
}

void StaffEffect::Close() {
    state = 2;
    StartSlide(this, kTotal32, kStep32, kTotal32);
}

void StaffEffect::Draw() {
    Image* screen = ScreenImage;
    if (!screen || !image)
        return;
    const bool vertical = Vertical();
    // The source moves with panOffset while the target x and y stay fixed, which makes the picture
    // seem to slide behind a slot.
    const Rect source = vertical ? Rect{panOffset, 0, panOffset + stripSize, kScreenH}
                                 : Rect{0, panOffset, kScreenW, panOffset + stripSize};
    // Draws the strip with a black line just outside each long edge; standing and moving strips
    // share it and differ in mode and level.
    auto draw = [&](int32_t mode, int32_t param) {
        const uint32_t black = Black();
        if (vertical) {
            screen->VLine(x - 1, 0, kScreenH - 1, black, mode, param);
            screen->VLine(x + stripSize, 0, kScreenH - 1, black, mode, param);
        } else {
            screen->HLine(0, kScreenW - 1, y - 1, black, mode, param);
            screen->HLine(0, kScreenW - 1, y + stripSize, black, mode, param);
        }
        image->BlitRect(screen, x, y, source, mode, param);
    };
    if (state == 1) {
        draw(IMG_COPY, 256);
        return;
    }
    // The clip belongs to the shared screen, so it is kept and put back afterwards; otherwise
    // later drawing would stay cut to the strip's opening.
    const Rect saved = screen->clip;
    if (vertical) {
        // The strip opens from its middle towards both ends: at value 264 of 528 a vertical one
        // shows rows 120 to 360, at alpha 128. Closing narrows it the same way.
        const int32_t c = Part(value, 240, total);
        screen->SetClip(saved.left, 240 - c, saved.right, 240 + c);
    } else {
        const int32_t c = Part(value, 320, total);
        screen->SetClip(320 - c, saved.top, 320 + c, saved.bottom);
    }
    draw(IMG_ALPHA, Part(value, 256, total));
    screen->SetClip(saved.left, saved.top, saved.right, saved.bottom);
}
