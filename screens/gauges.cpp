/*
 * Draws two gauges from numbers owned elsewhere and animates their changes. The experience gauge
 * lays out pips as separate objects, then lights and darkens them while its own counter chases the
 * record. The move gauge has no cell objects: it compares whole-cell counts between updates,
 * spawns a short-lived part where a cell was gained or lost, and paints cells from the current
 * values. Positions are stored relative to an optional owner and resolved at draw time, so gauges
 * follow it without a new layout. Flares and parts share one slowing countdown, whose sum scales
 * and fades them.
 */
#include "screens/gauges.h"

#include <algorithm>

#include "adv/advgame.h"
#include "adv/ani.h"
#include "adv/imagecache.h"
#include "adv/screenclasses.h"
#include "battle/world.h"
#include "engine/capture.h"
#include "platform/io/archives.h"
#include "platform/io/random.h"

namespace {

// The registrar is built during static initialisation; its lambda makes a bare object, and the
// animation is fetched later, in Init.
const ScreenClassRegistrar kRegisterWaza(SCREEN_WAZA_GAUGE,
                                         []() -> ScreenObject* { return new WazaGauge; });
const ScreenClassRegistrar kRegisterExp(SCREEN_EXP_GAUGE,
                                        []() -> ScreenObject* { return new ExpGauge; });

constexpr const char* kExpAni = "ExpGauge.ani";
constexpr const char* kWazaAni = "WazaGauge.ani";
constexpr int32_t kCell = 4096;

// Gives null when the cache or the archive is not there, so the drawing code tests ani first. A
// file obtained here goes back through DropAni in the holder's Release.
AniFile* GetAni(const char* name) {
    return AnimCache && AdvArchive ? AnimCache->Get(AdvArchive, name, 1) : nullptr;
}

// Takes the pointer by reference so that it ends up null and a second call has nothing to release.
void DropAni(AniFile*& ani) {
    if (ani && AnimCache)
        AnimCache->Release(ani);
    ani = nullptr;
}

// Stops drawing only: counting, flares and effect parts keep running in Update while the state is
// 1.
bool Captured() {
    return ScreenCapture.state == 1;
}

// The position of an object drawn relative to its owner.
void DrawPos(const ScreenObject* o, const ScreenObject* owner, int32_t* px, int32_t* py) {
    *px = o->x + (owner ? owner->x : 0);
    *py = o->y + (owner ? owner->y : 0);
}

// A missing animation file gives length 0, so callers must test the result before dividing by it.
int32_t AniLength(const AniFile* ani, int32_t anim) {
    return ani ? ani->Length(anim) : 0;
}

// The slowing progress of the flares: progress += step, step - 1; true on
// the run whose step was 1.
bool Advance(int32_t* progress, int32_t* step) {
    *progress += *step;
    // The comparison uses the step before the decrement. From 8 the runs add 8 + 7 + ... + 1 = 36,
    // from 16 they add 136, from 32 they add 528. Those sums are the totals that flares and parts
    // divide by, so a start step and its total must change together.
    return (*step)-- <= 1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Pips.

void ExpGaugePip::Init(const ObjectParams* params) {
    kind = params->Word(1);
    x = params->Word(2);
    y = params->Word(3);
    rowIndex = params->Word(8);
    rowCount = params->Word(9);
    // The pip gets the gauge's owner, not the gauge, because its x and y already include the
    // gauge's own offset.
    owner = reinterpret_cast<ScreenObject*>(params->w[27]);
    state = 0;
    flash = 256;
    ani = GetAni(kExpAni);
}

void ExpGaugePip::Release() {
    DropAni(ani);
}

// An unlit pip is rearmed at 256, so it flashes afresh when lit again. Once lit it loses 8 an
// update and reaches 0 after 32.
void ExpGaugePip::Update() {
    if (!Lit())
        flash = 256;
    else if (flash > 0)
        flash -= 8;
}

void ExpGaugePip::Draw() {
    if (Captured() || !ani)
        return;
    int32_t px, py;
    DrawPos(this, owner, &px, &py);
    if (rowIndex == 0 && rowCount > 0) {
        // The spacing must match the one Layout gives the pips: 8 for big, 4 for the others.
        const int32_t d = kind == EXP_PIP_BIG ? 8 : 4;
        // Each kind has three pictures in a row: left end, middle, right end; kind 1 uses 6, 7 and
        // 8. The right end is drawn last, over the middle piece at the same place.
        const int32_t piece = 3 + 3 * std::clamp(kind, 0, 2);
        ani->Draw(ScreenImage, px, py, 3, piece, IMG_COPY, 256);
        for (int32_t k = 1; k < rowCount; ++k)
            ani->Draw(ScreenImage, px + d * k, py, 3, piece + 1, IMG_COPY, 256);
        ani->Draw(ScreenImage, px + d * (rowCount - 1), py, 3, piece + 2, IMG_COPY, 256);
    }
    if (!Lit())
        return;
    // A new pip of a gauge of its own flashes white and settles.
    if (owner)
        ani->Draw(ScreenImage, px, py, 2, kind, IMG_COPY, 256);
    else
        ani->Draw(ScreenImage, px, py, 2, kind, IMG_LIGHTEN, flash);
}

// ---------------------------------------------------------------------------
// The experience gauge.

void ExpGauge::Init(const ObjectParams* params) {
    x = params->Word(2);
    y = params->Word(3);
    record = reinterpret_cast<const ExpRecord*>(params->w[24]);
    owner = reinterpret_cast<ScreenObject*>(params->w[27]);
    ani = GetAni(kExpAni);
    // The addresses registered here lie inside this object, so Release has to take each of them
    // off again.
    if (ObjManager) {
        ObjManager->WatchPointers(big, EXP_BIG_MAX);
        ObjManager->WatchPointers(middle, EXP_MIDDLE_MAX);
        ObjManager->WatchPointers(small, EXP_SMALL_MAX);
    }
    if (!record)
        return;
    keptLevel = record->level;
    // Layout copies x, y and owner into the pips, so they must be set by now.
    Layout();
    shown = 0;
    target = record->exp;
    // The points the record holds show at once.
    const int32_t upTo = std::min(target, record->need);
    // Points are replayed one by one because a step only changes the pips left by the step before.
    // With 120 of 200 points, middle pips 0 and 1 and small pips 0 to 19 end up lit.
    while (record->need != 0 && shown < upTo)
        CountStep();
}

void ExpGauge::Release() {
    if (ObjManager) {
        for (auto& p : big)
            ObjManager->Unwatch(&p);
        for (auto& p : middle)
            ObjManager->Unwatch(&p);
        for (auto& p : small)
            ObjManager->Unwatch(&p);
    }
    DropAni(ani);
}

// The pips are objects of their own, so ending just the gauge would leave them behind. Unused
// slots are null.
void ExpGauge::Kill() {
    for (auto& p : big)
        if (p)
            p->Kill();
    for (auto& p : middle)
        if (p)
            p->Kill();
    for (auto& p : small)
        if (p)
            p->Kill();
    ScreenObject::Kill();
}

// Old pips are killed first, as a new need can call for other kinds and counts. New pips start
// dark, so the caller must restart shown at 0.
void ExpGauge::Layout() {
    for (ExpGaugePip** row : {big, middle, small}) {
        const int32_t n = row == big ? EXP_BIG_MAX : row == middle ? EXP_MIDDLE_MAX : EXP_SMALL_MAX;
        for (int32_t i = 0; i < n; ++i) {
            if (row[i])
                row[i]->Kill();
            row[i] = nullptr;
        }
    }
    bigCount = middleCount = smallCount = 0;
    const int32_t n = record ? record->need : 0;
    if (n <= 0)
        return;
    if (n > 450) {
        // Beyond 8,050 points the big pips do not fit; the row stops at 20.
        bigCount = std::min((n - 51) / 400, EXP_BIG_MAX);
        middleCount = EXP_MIDDLE_MAX;
        smallCount = EXP_SMALL_MAX;
    } else if (n > 50) {
        // The minus 1 keeps an exact multiple from adding a pip: a need of 100 gives one middle
        // pip beside the fifty small ones, 101 gives two.
        middleCount = (n - 1) / 50;
        smallCount = EXP_SMALL_MAX;
    } else {
        smallCount = n;
    }
    auto add = [&](int32_t pipKind, int32_t px, int32_t py, int32_t index, int32_t count) {
        ObjectParams p;
        p.w[1] = pipKind;
        p.w[2] = px;
        p.w[3] = py;
        p.w[8] = index;
        p.w[9] = count;
        p.w[27] = reinterpret_cast<intptr_t>(owner);
        return static_cast<ExpGaugePip*>(Adv_AddObject(new ExpGaugePip, &p));
    };
    for (int32_t i = 0; i < bigCount; ++i)
        big[i] = add(EXP_PIP_BIG, x + 8 * i, y, i, bigCount);
    // cx is the base of the next group. Without big pips the middle ones start at x - 8; with two
    // big pips they start at x + 32.
    int32_t cx = x - 16;
    if (bigCount > 0)
        cx += bigCount * 8 + 24;
    for (int32_t i = 0; i < middleCount; ++i) {
        // The length of the pip's own row, four at most: of 6 pips, the first four get 4 and the
        // last two get 2.
        const int32_t count = middleCount < 5 ? middleCount : i < 4 ? 4 : middleCount - 4;
        middle[i] = add(EXP_PIP_MIDDLE, cx + i % 4 * 4 + 8,
                        y - (middleCount - 1) / 4 * 8 + i / 4 * 16, i % 4, count);
    }
    // A second row adds no width; 28 is also what four pips give, 4 * 4 + 12.
    if (middleCount > 4)
        cx += 28;
    else if (middleCount > 0)
        cx += middleCount * 4 + 12;
    // Rows of ten, 7 pixels apart, are centred on y: fifty pips start at y - 14. The row length is
    // passed as 10 even for a short last row, so its frame keeps full width.
    for (int32_t i = 0; i < smallCount; ++i)
        small[i] = add(EXP_PIP_SMALL, cx + i % 10 * 4 + 4,
                       y - (smallCount - 1) / 10 * 7 / 2 + i / 10 * 7, i % 10, 10);
}

// Counts like an odometer: a carry lights one pip of a larger kind and darkens the smaller ones.
// It moves exactly one point, so skipping values of shown would miss carries.
void ExpGauge::CountStep() {
    const int32_t n = record ? record->need : 0;
    ++shown;
    auto unlight = [](ExpGaugePip** row, int32_t count) {
        for (int32_t i = 0; i < count; ++i)
            if (row[i])
                row[i]->SetLit(false);
    };
    // The range test lets a carry name a pip the layout does not have; nothing happens then.
    auto light = [](ExpGaugePip** row, int32_t count, int32_t i) {
        if (i >= 0 && i < count && row[i])
            row[i]->SetLit(true);
    };
    // Multiples of 400 are also multiples of 50, so this test has to come first.
    if (shown % 400 == 0 && shown < n - 400) {
        light(big, bigCount, shown / 400 - 1);
        unlight(middle, middleCount);
        unlight(small, smallCount);
    } else if (shown % 50 == 0) {
        // The index wraps at eight: 50 points give pip 0, 400 give pip 7.
        light(middle, middleCount, (shown / 50 + 7) % 8);
        unlight(small, smallCount);
    } else {
        light(small, smallCount, shown % 50 - 1);
    }
}

void ExpGauge::Update() {
    if (dead || !record)
        return;
    // Handled before the counting below, so the first point of the new level already falls on the
    // new pips.
    if (record->level != keptLevel) {
        keptLevel = record->level;
        Layout();
        shown = 0;
        flareProgress = 0;
        flareStep = 32;
        flareTotal = EXP_FLARE_TOTAL;
        flareState = 1;
    }
    if (flareState == 1 && Advance(&flareProgress, &flareStep))
        flareState = 0;
    // The counter only climbs: if exp drops while the level stays, the pips remain as they are.
    target = record->exp;
    if (record->need != 0 && shown < target && shown < record->need)
        CountStep();
}

void ExpGauge::Draw() {
    if (Captured() || !ani || !record)
        return;
    int32_t px, py;
    DrawPos(this, owner, &px, &py);
    // The level is kept one lower than the number displayed.
    const int32_t level = record->level + 1;
    struct Piece {
        int32_t anim, tick, x;
    };
    Piece pieces[3];
    int32_t count = 0;
    pieces[count++] = {1, 0, px - 46};
    // Two digits at most: 12 uses ticks 1 and 2, and 125 would show as 25.
    if (level >= 10) {
        pieces[count++] = {0, level / 10 % 10, px - 28};
        pieces[count++] = {0, level % 10, px - 16};
    } else {
        pieces[count++] = {0, std::max(level, 0), px - 26};
    }
    for (int32_t i = 0; i < count; ++i)
        ani->Draw(ScreenImage, pieces[i].x, py, pieces[i].anim, pieces[i].tick, IMG_COPY, 256);
    if (flareState != 1)
        return;
    // The number swells to twice its size while it fades.
    const int32_t k = flareProgress * 256 / EXP_FLARE_TOTAL;
    // Halfway, at progress 264, k is 128: one and a half times the size at half strength.
    for (int32_t i = 0; i < count; ++i)
        ani->DrawScaled(ScreenImage, pieces[i].x, py, 256 + k, 256 + k, pieces[i].anim,
                        pieces[i].tick, IMG_ADD, 256 - k);
}

// ---------------------------------------------------------------------------
// The move gauge.

void WazaGauge::Init(const ObjectParams* params) {
    x = params->Word(2);
    y = params->Word(3);
    cells = params->Word(8);
    style = params->Word(9);
    leftValue = reinterpret_cast<const int32_t*>(params->w[24]);
    rightValue = reinterpret_cast<const int32_t*>(params->w[25]);
    cellCount = reinterpret_cast<const int32_t*>(params->w[26]);
    owner = reinterpret_cast<ScreenObject*>(params->w[27]);
    ani = GetAni(kWazaAni);
    tick = 0;
    pulse = 256;
    pulseStep = -16;
    int32_t count;
    // Seeds the last values, so that cells already filled do not flare on the first Update.
    Values(&lastLeft, &lastRight, &count);
}

void WazaGauge::Release() {
    DropAni(ani);
}

// Missing pointers and negative values count as 0. With an owner the pointers are not read at all.
void WazaGauge::Values(int32_t* left, int32_t* right, int32_t* count) const {
    if (owner) {
        *count = cells;
        *left = cells * kCell;
        *right = 0;
        return;
    }
    *left = leftValue ? std::max(*leftValue, 0) : 0;
    *right = rightValue ? std::max(*rightValue, 0) : 0;
    *count = cellCount ? std::clamp(*cellCount, 0, 64) : 0;
}

void WazaGauge::Update() {
    tick = ani ? ani->NextTick(style == 0 ? 1 : 8, tick) : 0;
    int32_t left, right, count;
    Values(&left, &right, &count);
    // A full cell on the right, or an owner, holds the frame steady at 256; otherwise it swings
    // down to 128 and back in sixteen updates.
    if (owner || right >= kCell) {
        pulse = 256;
        pulseStep = -16;
    } else {
        pulse += pulseStep;
        if (pulse <= 128 || pulse >= 256)
            pulseStep = -pulseStep;
    }
    // Effects belong to the large gauge without an owner, so the positions below use the 16 pixel
    // pitch and add no owner offset.
    if (style != 0 || owner)
        return;
    const int32_t oldL = lastLeft / kCell, newL = left / kCell;
    const int32_t oldR = lastRight / kCell, newR = right / kCell;
    // Parts sit where Draw puts the full cells: the left side counts from x, the right side back
    // from the last cell.
    for (int32_t i = oldL; i < newL; ++i)
        WazaGauge_AddPart(WazaGaugePart::FLARE, x + 16 * (i + 1), y + 16, 0, 0);
    for (int32_t i = oldR; i < newR; ++i)
        WazaGauge_AddPart(WazaGaugePart::FLARE, x + 16 * (count - i), y + 16, 1, 0);
    // A cell spent at once bursts; one spent bit by bit crumbles.
    const bool leftFell = lastLeft - left >= kCell, rightFell = lastRight - right >= kCell;
    // From 8200 to 8190, two cells become one with a drop of 10, so cell 1 crumbles. From 8200 to
    // 4000 the drop is 4200 and both cells burst.
    for (int32_t i = newL; i < oldL; ++i) {
        if (leftFell)
            WazaGauge_AddPart(WazaGaugePart::BURST, x + 16 * (i + 1), y + 16, 5, 0);
        else
            WazaGauge_AddPart(WazaGaugePart::CRUMBLE, x + 16 * (i + 1), y + 16, 1, tick);
    }
    for (int32_t i = newR; i < oldR; ++i) {
        if (rightFell)
            WazaGauge_AddPart(WazaGaugePart::BURST, x + 16 * (count - i), y + 16, 6, 0);
        else
            WazaGauge_AddPart(WazaGaugePart::CRUMBLE, x + 16 * (count - i), y + 16, 2, tick);
    }
    // Stored last, since the loops above compare against the previous update.
    lastLeft = left;
    lastRight = right;
}

namespace {

// The first (fromLeft) or last columns of a cell's picture at (x, y).
void DrawPartialCell(const AniFile* ani, int32_t anim, int32_t tick, int32_t x, int32_t y,
                     int32_t columns, bool fromLeft) {
    const ImagePart* cell = ani->Cell(ani->CellAt(anim, tick));
    if (!cell || !cell->image || columns <= 0)
        return;
    columns = std::min(columns, cell->w);
    Rect src = {cell->left, cell->top, cell->left + columns, cell->top + cell->h};
    if (!fromLeft) {
        // Takes the last columns instead; the caller shifts x left by the same number, which keeps
        // the right edge fixed.
        src.left = cell->left + cell->w - columns;
        src.right = cell->left + cell->w;
    }
    cell->image->BlitRect(ScreenImage, x, y, src, IMG_COPY, 256);
}

}  // namespace

void WazaGauge::Draw() {
    if (Captured() || !ani)
        return;
    int32_t left, right, count;
    Values(&left, &right, &count);
    int32_t px, py;
    DrawPos(this, owner, &px, &py);
    const bool large = style == 0;
    const int32_t c = large ? 16 : 6;  // cell pitch
    const int32_t h = c / 2;           // half a cell
    const int32_t frameAnim = large ? 0 : 7;
    for (int32_t j = 0; j < count; ++j)
        ani->Draw(ScreenImage, px + h + c * j, py, frameAnim, 1, IMG_DARKEN, pulse);
    ani->Draw(ScreenImage, px, py, frameAnim, 0, IMG_DARKEN, pulse);
    ani->Draw(ScreenImage, px + c * count + h, py, frameAnim, 2, IMG_DARKEN, pulse);
    // A value can exceed what the cells hold, so full cells stop at count.
    const int32_t fullL = std::min(left / kCell, count), fullR = std::min(right / kCell, count);
    for (int32_t j = 0; j < fullL; ++j)
        ani->Draw(ScreenImage, px + c + c * j, py + c, large ? 1 : 8, tick, IMG_COPY, 256);
    for (int32_t j = 0; j < fullR; ++j)
        ani->Draw(ScreenImage, px + c * count - c * j, py + c, large ? 2 : 9, tick, IMG_COPY, 256);
    const int32_t partAnim = large ? 3 : 10;
    // Scales a cell's 4096 units to its pitch, 16 or 6 columns. A value of 6000 fills one cell and
    // leaves 1904: 7 columns when large, 2 when small.
    const int32_t colsL = large ? left % kCell / 256 : left % kCell * 3 / 2048;
    const int32_t colsR = large ? right % kCell / 256 : right % kCell * 3 / 2048;
    DrawPartialCell(ani, partAnim, 0, px + c * (left / kCell) + h, py + h, colsL, true);
    // The right edge of the first cell not yet full from the right; the fill grows leftwards from
    // it.
    const int32_t endR = px + c * (count - right / kCell) + h;
    DrawPartialCell(ani, partAnim, 1, endR - colsR, py + h, colsR, false);
}

// ---------------------------------------------------------------------------
// The effect parts.

ScreenObject* WazaGauge_AddPart(int32_t part, int32_t x, int32_t y, int32_t arg, int32_t tick) {
    ObjectParams p;
    p.w[1] = part;
    p.w[2] = x;
    p.w[3] = y;
    p.w[8] = arg;
    p.w[9] = tick;
    return Adv_AddObject(new WazaGaugePart, &p);
}

void WazaGaugePart::Init(const ObjectParams* params) {
    part = std::clamp(params->Word(1), 1, 3);
    x = params->Word(2);
    y = params->Word(3);
    arg = params->Word(8);
    // Fetched before the switch because the burst asks for its animation's length.
    ani = GetAni(kWazaAni);
    progress = 0;
    updated = 0;
    switch (part) {
        case FLARE:
            partStep = 16;
            partTotal = 136;
            break;
        case CRUMBLE:
            partStep = 8;
            partTotal = 36;
            anim = arg;
            tick = params->Word(9);
            break;
        default: {
            partStep = 32;
            partTotal = 528;
            anim = arg;
            const int32_t length = AniLength(ani, anim);
            // This random picture holds until the first Update, which then derives the tick from
            // progress.
            tick = length > 0 ? Sys_Rand() % length : 0;
            break;
        }
    }
}

void WazaGaugePart::Release() {
    DropAni(ani);
}

void WazaGaugePart::Update() {
    updated = 1;
    const int32_t length = AniLength(ani, anim);
    if (part == CRUMBLE && length > 0)
        tick = (tick + 1) % length;
    if (Advance(&progress, &partStep))
        Kill();
    // Tied to progress, so the pictures change quickly at first and slow down with it: the first
    // update gives 32 / 12 = 2.
    if (part == BURST && length > 0)
        tick = progress / 12 % length;
}

void WazaGaugePart::Draw() {
    if (Captured() || !ani)
        return;
    const int32_t k = progress * 256 / partTotal;  // 0 .. 256
    // Pictures whose scale or level would go negative late in the burst are
    // left out.
    auto draw = [&](int32_t a, int32_t t, int32_t sx, int32_t sy, int32_t level) {
        if (sx > 0 && sy > 0 && level > 0)
            ani->DrawScaled(ScreenImage, x, y, sx, sy, a, t, IMG_ADD, level);
    };
    switch (part) {
        case FLARE:
            // Grows to three times its size as it fades; at k = 128 it is doubled, with level 256.
            draw(3, arg, 256 + 2 * k, 256 + 2 * k, 512 * (256 - k) / 256);
            draw(4, 0, 256 + k, 256 + k, 256 - k);
            break;
        case CRUMBLE:
            // partStep doubles as the width, shrinking from 256 to 0 while the height grows. After
            // four updates it is 4 and k is 184: half the width, height 1406, level 184.
            draw(anim, tick, partStep * 32, 256 + k * 25 / 4, k);
            break;
        default:
            draw(anim, tick, 256 + 4 * k, 256 + 4 * k, 512 * (256 - k) / 256);
            // This glow shrinks away by k = 128, while the next one grows until its level reaches
            // 0 at k = 205.
            draw(4, 0, 512 - 4 * k, 512 - 4 * k, k);
            draw(4, 0, k, k, 256 - k * 5 / 4);
            break;
    }
}
