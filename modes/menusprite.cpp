/*
 * Drives the entrances, emphasis and exits of result rows by queuing timed steps on sprite tasks.
 * Steps in one slot follow each other while the slots run side by side: slot 0 carries the fade,
 * slot 1 mostly the motion, slot 2 the stamp's size. The creating calls store a task handle in the
 * holder, and later calls resolve it afresh, so an exit on a vanished task does nothing. The bar's
 * width is no queued step: it lives in the sprite object's source rectangle and changes only when
 * GrowBar or SetBar is called.
 */
#include "modes/menusprite.h"

#include <algorithm>

#include "engine/exec.h"
#include "engine/se.h"
#include "engine/sprobj.h"

namespace {

constexpr const char* kBarPicture = "Bmp\\RankResult\\Mochette\\Result02.bmp";
// Stands in for a step's start value, or for a move's x, to carry on from the present value, so
// that consecutive steps join without a jump.
constexpr int32_t kKeep = -999;
constexpr int32_t kFadeMode = 64;

// The object the task shows, or null.
SpriteObject* ObjectOf(Task* task) {
    return task ? SprObj_Get(TASK_MainSprite(task)) : nullptr;
}

// Where the task's object stands now (the position it was made at when it
// has no object).
void PositionOf(Task* task, int32_t* x, int32_t* y) {
    if (const SpriteObject* o = task ? SprObj_Peek(TASK_MainSprite(task)) : nullptr) {
        *x = o->x;
        *y = o->y;
        return;
    }
    // Without an object the task's user data is read as two int32 values, x then y, so it has to
    // begin with that pair.
    const int32_t* xy = task ? static_cast<const int32_t*>(task->user) : nullptr;
    *x = xy ? xy[0] : 0;
    *y = xy ? xy[1] : 0;
}

// The fade in of the captions, labels and digits on slot 0: mode 64 from 0
// to 48 over 15 frames, then to 31 over `settle` frames (from `settleFrom`),
// then plain at 31.
void FadeIn(Task* t, int32_t settleFrom, int32_t settle) {
    Exec_AddBlend(t, 0, kFadeMode, 0, 48, 15);
    Exec_AddBlend(t, 0, kFadeMode, settleFrom, 31, settle);
    Exec_AddBlend(t, 0, 0, 31, 31, 1);
}

// The common ending of the slide-outs: steps cleared, a fade to 0 over 30
// frames on slot 0 ending in the task's deletion, and `motion` on slot 1.
template <class Motion>
void FadeAway(Task* t, Motion motion) {
    if (!t)
        return;
    // Every slot is emptied first. Otherwise the stamp's endless loop would run on, and an
    // unfinished entrance would play out before the exit began.
    Exec_Clear(t, -1);
    Exec_AddBlend(t, 0, kFadeMode, kKeep, 0, 30);
    // Queued behind the fade in slot 0, so the task goes after 30 frames; a motion longer than
    // that would be cut short.
    Exec_AddKill(t, 0);
    motion(t);
}

// Overwrites the holder's handle without deleting what it named, so an earlier widget has to be
// deleted or sent away before its holder is reused.
Task* Make(TaskRef* ref, int32_t file, int32_t frame, int32_t x, int32_t y, int32_t priority) {
    Task* t = TASK_CreateSprite(file, frame, x, y, priority, MENU_WIDGET_CATEGORY);
    *ref = TASK_Ref(t);
    return t;
}

}  // namespace

// ---------------------------------------------------------------------------
// MenuSprite

Task* MenuSprite::Get() const {
    return TASK_Resolve(task);
}

void MenuSprite::SlideInLeft(int32_t file, int32_t x, int32_t y, int32_t frame, int32_t priority) {
    Task* t = Make(&task, file, frame, x - 64, y, priority);
    if (!t)
        return;
    FadeIn(t, kKeep, 30);
    // For x = 100 the caption is made at 36, reaches 52 after 5 frames and 100 after 25, while the
    // fade is still settling.
    Exec_AddMove(t, 1, x - 48, y, 5);
    Exec_AddMove(t, 1, x, y, 20);
}

void MenuSprite::SlideInRight(int32_t file, int32_t x, int32_t y, int32_t frame, int32_t priority) {
    Task* t = Make(&task, file, frame, x + 32, y, priority);
    if (!t)
        return;
    FadeIn(t, kKeep, 30);
    Exec_AddMove(t, 1, x, y, 30);
}

void MenuSprite::PopDigit(int32_t file, int32_t x, int32_t y, int32_t frame, int32_t priority) {
    Task* t = Make(&task, file, frame, x, y, priority);
    if (!t)
        return;
    // Settling from 0 instead of the present level makes the digit flash: up to 48 in 15 frames,
    // then from 0 to 31 in 5, in step with the two scale steps.
    FadeIn(t, 0, 5);
    Exec_AddShake(t, 0, 1, 512, 0, 30);
    Exec_AddScale(t, 1, 512, 460, 15);
    Exec_AddScale(t, 1, kKeep, 256, 5);
}

void MenuSprite::Stamp(int32_t file, int32_t x, int32_t y, int32_t frame, int32_t priority,
                       int32_t rank) {
    Task* t = Make(&task, file, frame, x, y, priority);
    if (!t)
        return;
    Exec_AddBlend(t, 0, kFadeMode, 0, 62, 10);
    Exec_AddBlend(t, 0, kFadeMode, kKeep, 31, 30);
    // These 10 frames match the opening shrink in slot 2, so the sound and the shake come as the
    // letter lands.
    Exec_AddWait(t, 1, 10);
    Exec_AddSe(t, 1, rank >= 0 ? 235 : 282, 0);
    Exec_AddShake(t, 1, 1, 1024, 0, 30);
    if (rank < 0) {
        Exec_AddScale(t, 2, 640, 256, 10);
        return;
    }
    // A higher rank stands larger, and keeps breathing around its size.
    const int32_t s = (rank + 10) * 32;
    // Rank 0 gives s = 320 and shrinks from 640; rank 3 gives s = 416 and shrinks from 736.
    Exec_AddScale(t, 2, s + 320, s, 10);
    // The result less 1 is kept as this step's place in slot 2. The loop returns there, so the
    // opening shrink plays once and the four 30-frame steps repeat; for s = 320 they go to 352,
    // 328, 288 and 312.
    const int32_t swell = Exec_AddScale(t, 2, kKeep, s + 32, 30) - 1;
    Exec_AddScale(t, 2, kKeep, s + 8, 30);
    Exec_AddScale(t, 2, kKeep, s - 32, 30);
    Exec_AddScale(t, 2, kKeep, s - 8, 30);
    Exec_AddLoop(t, 2, -1, swell);
}

void MenuSprite::SlideOutLeft() {
    FadeAway(Get(), [](Task* t) {
        int32_t x, y;
        // The exit is measured from where the task stands now, so one interrupted in its entrance
        // leaves without a jump.
        PositionOf(t, &x, &y);
        Exec_AddMove(t, 1, x - 64, y, 30);
    });
}

void MenuSprite::SlideOutRight() {
    FadeAway(Get(), [](Task* t) {
        int32_t x, y;
        PositionOf(t, &x, &y);
        Exec_AddMove(t, 1, x + 32, y, 30);
    });
}

void MenuSprite::FadeOutGrow() {
    FadeAway(Get(), [](Task* t) { Exec_AddScale(t, 1, kKeep, 384, 30); });
}

void MenuSprite::Delete() {
    if (Task* t = Get())
        TASK_Delete(t);
    task = TaskRef{};
}

// ---------------------------------------------------------------------------
// MenuSpritePair

Task* MenuSpritePair::Plate() const {
    return TASK_Resolve(plate);
}

Task* MenuSpritePair::Bar() const {
    return TASK_Resolve(bar);
}

int32_t MenuSpritePair::BarWidth() const {
    const SpriteObject* o = SprObj_Peek(TASK_MainSprite(Bar()));
    return o ? o->src.right - o->src.left : 0;
}

void MenuSpritePair::CreateBar(MenuScreen screen, int32_t file, int32_t y, int32_t priority,
                               bool last) {
    const bool check = screen == MENUSCREEN_RANKCHECK;
    const int32_t frame = check ? (last ? 31 : 29) : 43;
    // The plate starts 32 below its place, or 35 for the rank check's last row, and rises to y + 8
    // in 5 frames and to y in 20 more.
    const int32_t plateY = check && last ? y + 35 : y + 32;
    if (Task* t = TASK_CreateSprite(file, frame, 0, plateY, priority, MENU_WIDGET_CATEGORY)) {
        plate = TASK_Ref(t);
        Exec_AddBlend(t, 0, kFadeMode, 4, 31, 25);
        Exec_AddMove(t, 1, kKeep, y + 8, 5);
        Exec_AddMove(t, 1, kKeep, y, 20);
    }
    // Left equals right, which gives width 0 at a height of 16; growing moves only the right edge.
    const Rect rect = check ? Rect{448, 140, 448, 156} : Rect{448, 136, 448, 152};
    const int32_t barX = check ? 446 : 448;
    const int32_t barY = check ? y - 7 : y - 16;
    if (Task* t =
            TASK_CreateBitmap(kBarPicture, &rect, barX, barY, priority, MENU_WIDGET_CATEGORY)) {
        bar = TASK_Ref(t);
        // Hidden at once, then faded in after 30 frames.
        if (SpriteObject* o = ObjectOf(t)) {
            o->mode = kFadeMode;
            o->p1 = 0;
        }
        Exec_AddWait(t, 0, 30);
        Exec_AddBlend(t, 0, kFadeMode, 4, 31, 25);
    }
}

namespace {

void SetWidth(SpriteObject* o, int32_t width) {
    o->src.right = o->src.left + width;
    // srcW is unsigned 16-bit, so a negative width is held at 0; -1 would turn into 65535.
    o->srcW = static_cast<uint16_t>(std::max(width, 0));
}

}  // namespace

int MenuSpritePair::GrowBar(int32_t target) {
    SpriteObject* o = ObjectOf(Bar());
    // A missing bar counts as finished, so a caller repeating the call until it returns 1 does not
    // wait forever.
    if (!o)
        return 1;
    const int32_t width = o->src.right - o->src.left;
    if (width >= target || width >= MENU_BAR_MAX)
        return 1;
    // From 0 towards 5 the widths are 2, 4 and 5: the sound plays at 4, and the third call returns
    // 1.
    const int32_t grown = width + (target - width >= 2 ? 2 : 1);
    SetWidth(o, grown);
    if (grown % 4 == 0)
        Se_Play(MENU_BAR_SE, 0);
    return grown >= target || grown >= MENU_BAR_MAX ? 1 : 0;
}

void MenuSpritePair::SetBar(int32_t width) {
    if (SpriteObject* o = ObjectOf(Bar()))
        SetWidth(o, width);
    Se_Play(MENU_BAR_SE, 0);
}

void MenuSpritePair::SlideOutDown() {
    auto down = [](Task* t) {
        int32_t x, y;
        PositionOf(t, &x, &y);
        Exec_AddMove(t, 1, x, y + 32, 30);
    };
    FadeAway(Plate(), down);
    FadeAway(Bar(), down);
}

void MenuSpritePair::Delete() {
    if (Task* t = Plate())
        TASK_Delete(t);
    if (Task* t = Bar())
        TASK_Delete(t);
    plate = TaskRef{};
    bar = TaskRef{};
}
