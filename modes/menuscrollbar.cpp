/*
 * Runs a vertical scroll bar made of sprite and surface tasks. Create has Layout work out the
 * geometry and then builds the pieces; Update turns pointer and button state into highlights,
 * half-page steps and drags. SetPosition goes from list position to thumb pixel and DragTo goes
 * the other way, both moving the thumb and its highlight together. Release ends the tasks and
 * frees the sprite file, and belongs before a second Create, which drops the old task references
 * without deleting them.
 */
#include "modes/menuscrollbar.h"

#include <algorithm>

#include "adv/advgame.h"
#include "engine/exec.h"
#include "engine/sprite.h"
#include "modes/menusprite.h"
#include "modes/menutask.h"
#include "platform/gfx/blend.h"
#include "platform/io/debug.h"
#include "platform/io/path.h"

namespace {

constexpr int32_t kKeep = -999;
constexpr int32_t kPriority = 10;
// Taken off both ends of the bar: top 100 and bottom 448 leave a track of 300 pixels starting at
// 124.
constexpr int32_t kArrowSpace = 24;
constexpr int32_t kCapHeight = 16;  // the track's bottom cap

// Each piece's picture is animation `piece` of the file.
int32_t First(const MenuScrollBar& b, int32_t piece) {
    // Callers count on from this frame. For the track it is the top cap, +1 the middle tile and +2
    // the bottom cap; the thumb uses it for both caps.
    return MenuTask_Frame(b.sprFile, piece);
}

// A fade in with the additive alpha from 0 to `to` over `frames`, then the
// picture in `mode` at `level` (mode -1: stays as the fade left it).
void FadeIn(Task* t, int32_t to, int32_t frames, int32_t mode, int32_t level) {
    if (!t)
        return;
    MenuTask_SetBlend(t, BLEND_ALPHA_ADD, 0);
    Exec_AddBlend(t, 0, BLEND_ALPHA_ADD, 0, to, frames);
    if (mode >= 0)
        Exec_AddBlend(t, 0, mode, level, level, 1);
}

// Tiles of frame `tile` every 24 pixels down a surface from y `from`.
void Tile(Surface* s, int32_t file, int32_t tile, int32_t from, int32_t height) {
    // The last tile may run past the end: a height of 300 takes 13 tiles, the last at 288.
    for (int32_t y = from; y < height; y += SCROLLBAR_WIDTH)
        Spr_DrawFrame(s, file, tile, 0, y, BlendMode(0), 1);
}

}  // namespace

int32_t MenuScrollBar::MaxPosition() const {
    return std::max(total - page, 0);
}

int32_t MenuScrollBar::ThumbYFor(int32_t p) const {
    if (total <= 0)
        return trackTop;
    // With the track at 124, 300 long, and 30 entries, position 10 gives 124 + 300 * 10 / 30 =
    // 224. The product is taken in 64 bits so that long lists do not overflow.
    return trackTop + int32_t(int64_t(trackLength) * p / total);
}

Task* MenuScrollBar::Piece(int32_t piece) const {
    return piece >= 0 && piece < SCROLL_PIECES ? TASK_Resolve(pieces[piece]) : nullptr;
}

// Pure arithmetic, no tasks made. The fields are filled even when the result is 0 for a track
// without length.
int MenuScrollBar::Layout(int32_t xArg, int32_t top, int32_t bottom, int32_t totalArg,
                          int32_t pageArg, int32_t positionArg) {
    x = xArg;
    total = totalArg;
    page = pageArg;
    trackLength =
        int32_t(std::clamp<int64_t>(int64_t(bottom) - top - 2 * kArrowSpace, INT32_MIN, INT32_MAX));
    trackTop = top + kArrowSpace;
    dragging = 0;
    // A list that fits (or is empty) has a thumb as long as the track.
    if (total <= 0 || total <= page) {
        thumbLength = trackLength;
    } else {
        // A page of 10 in 30 entries over 300 pixels gives a thumb of 100, raised to the minimum
        // if that is larger. A negative page counts as 0.
        thumbLength = int32_t(int64_t(trackLength) * std::max(page, 0) / total);
        thumbLength = std::max(thumbLength, SCROLLBAR_MIN_THUMB);
    }
    // Needs total and page set above, as MaxPosition reads them; ThumbYFor likewise needs the
    // track.
    position = std::clamp(positionArg, 0, MaxPosition());
    thumbY = ThumbYFor(position);
    return trackLength >= 1 ? 1 : 0;
}

void MenuScrollBar::Create(int32_t xArg, int32_t top, int32_t bottom, int32_t totalArg,
                           int32_t pageArg, int32_t positionArg) {
    for (TaskRef& r : pieces)
        r = TaskRef{};
    sprFile = -1;
    if (!Layout(xArg, top, bottom, totalArg, pageArg, positionArg)) {
        Sys_ErrorBox("スクロールバーの幅が短すぎ");
        return;
    }
    sprFile = Spr_FindFree();
    if (sprFile >= 0 && !Spr_Load(sprFile, Path_Make("%s", SCROLLBAR_SPRITE_FILE), 0))
        sprFile = -1;
    const int32_t cat = MENU_WIDGET_CATEGORY;

    // The arrows and their highlights.
    for (int32_t piece = SCROLL_UP; piece <= SCROLL_DOWN_HI; ++piece) {
        const int32_t y = piece < SCROLL_DOWN ? top : bottom;
        Task* t = TASK_CreateSprite(sprFile, First(*this, piece), x, y, kPriority, cat);
        pieces[piece] = TASK_Ref(t);
        // Odd piece numbers are the highlights. They carry the mouse regions, so hover tests ask
        // for the highlight piece and not the plain one.
        const bool hi = piece % 2 == 1;
        FadeIn(t, hi ? 16 : 31, 20, hi ? int32_t(BLEND_HALF) : 0, 31);
        if (hi)
            TASK_SetMouseRegion(t, 2, 4, nullptr, 0);
    }
    // The track and its highlight: caps at both ends over the middle tiles.
    for (int32_t piece = SCROLL_TRACK; piece <= SCROLL_TRACK_HI; ++piece) {
        Task* t = TASK_CreateSurface(SCROLLBAR_WIDTH, trackLength, x, trackTop, kPriority, cat);
        pieces[piece] = TASK_Ref(t);
        if (Surface* s = MenuTask_Surface(t)) {
            const int32_t f = First(*this, piece);
            // Tiles go down first because the caps are drawn over them.
            Tile(s, sprFile, f + 1, 0, trackLength);
            Spr_DrawFrame(s, sprFile, f, 0, 0, BlendMode(0), 1);
            Spr_DrawFrame(s, sprFile, f + 2, 0, trackLength - kCapHeight, BlendMode(0), 1);
        }
        const bool hi = piece == SCROLL_TRACK_HI;
        FadeIn(t, 31, 20, hi ? int32_t(BLEND_HALF) : 0, 31);
        if (hi)
            TASK_SetMouseRegion(t, 1, 4, nullptr, 0);
    }
    // The thumb, capped at both ends, and its highlight.
    Task* thumb = TASK_CreateSurface(SCROLLBAR_WIDTH, thumbLength, x, thumbY, kPriority, cat);
    pieces[SCROLL_THUMB] = TASK_Ref(thumb);
    if (Surface* s = MenuTask_Surface(thumb)) {
        const int32_t f = First(*this, SCROLL_THUMB);
        Tile(s, sprFile, f + 1, 2, thumbLength);
        Spr_DrawFrame(s, sprFile, f, 0, 0, BlendMode(0), 1);
        Spr_DrawFrame(s, sprFile, f, 0, thumbLength - 2, BlendMode(0), 1);
    }
    FadeIn(thumb, 31, 20, 0, 31);
    // At least 1 pixel high, so a very short thumb still asks for a surface with a size.
    Task* thumbHi = TASK_CreateSurface(SCROLLBAR_WIDTH, std::max(thumbLength - 2, 1), x, thumbY,
                                       kPriority, cat);
    pieces[SCROLL_THUMB_HI] = TASK_Ref(thumbHi);
    if (Surface* s = MenuTask_Surface(thumbHi))
        Tile(s, sprFile, First(*this, SCROLL_THUMB_HI) + 1, 2, thumbLength - 2);
    FadeIn(thumbHi, 24, 30, -1, 0);
    TASK_SetMouseRegion(thumbHi, 1, 4, nullptr, 0);
}

// Can be called again without harm, since the file number and the references are emptied here.
void MenuScrollBar::Release() {
    if (sprFile >= 0)
        Spr_Free(sprFile, 1);
    sprFile = -1;
    for (TaskRef& r : pieces) {
        if (Task* t = TASK_Resolve(r))
            TASK_Delete(t);
        r = TaskRef{};
    }
    dragging = 0;
}

void MenuScrollBar::Update() {
    // The step of 2 relies on each highlight following its plain piece in the numbering.
    for (int32_t piece = SCROLL_TRACK_HI; piece < SCROLL_PIECES; piece += 2) {
        const Task* t = Piece(piece);
        if (!t || !t->mouse)
            continue;
        // Acts only on the change of hover, so the pulse is not restarted while the pointer rests
        // on a piece.
        if (t->mouse->hover == HOVER_ENTERED)
            Highlight(piece);
        else if (t->mouse->hover == HOVER_LEFT)
            Unhighlight(piece);
    }
    const uint32_t b = AdvMouse.buttons;
    const bool pressed = (b & ADVMOUSE_LEFT_PRESSED) != 0;
    const bool held = (b & ADVMOUSE_LEFT_HELD) != 0;
    if (pressed) {
        if (MenuTask_Hovered(Piece(SCROLL_UP_HI)))
            SetPosition(position - page / 2);
        if (MenuTask_Hovered(Piece(SCROLL_DOWN_HI)))
            SetPosition(position + page / 2);
    }
    // Once begun, a drag lasts until the button is up, even when the pointer leaves the bar.
    if (!pressed && !held)
        dragging = 0;
    else if (MenuTask_Hovered(Piece(SCROLL_TRACK_HI)) || MenuTask_Hovered(Piece(SCROLL_THUMB_HI)))
        dragging = 1;
    // Half the thumb is taken off so that its middle sits under the pointer.
    if (dragging)
        DragTo(AdvMouse.y - thumbLength / 2);
}

void MenuScrollBar::SetPosition(int32_t p) {
    position = std::clamp(p, 0, MaxPosition());
    thumbY = ThumbYFor(position);
    MenuTask_SetPos(Piece(SCROLL_THUMB), x, thumbY);
    MenuTask_SetPos(Piece(SCROLL_THUMB_HI), x, thumbY);
}

void MenuScrollBar::DragTo(int32_t y) {
    // The inner max keeps the upper bound from falling below trackTop when the thumb is longer
    // than the track; std::clamp requires ordered bounds.
    thumbY = std::clamp(y, trackTop, std::max(trackTop + trackLength - thumbLength, trackTop));
    MenuTask_SetPos(Piece(SCROLL_THUMB), x, thumbY);
    MenuTask_SetPos(Piece(SCROLL_THUMB_HI), x, thumbY);
    // The reverse of ThumbYFor: thumb at 224 gives 100 * 30 / 300 = 10. The thumb itself stays at
    // the pointer's pixel and does not snap to the rounded position.
    const int64_t p = trackLength > 0 ? int64_t(thumbY - trackTop) * total / trackLength : 0;
    position = int32_t(std::clamp<int64_t>(p, 0, MaxPosition()));
}

void MenuScrollBar::Highlight(int32_t piece) {
    Task* t = Piece(piece);
    if (!t)
        return;
    // Clears the queue first, or the pulse would wait behind an unfinished fade.
    Exec_Clear(t, 0);
    Exec_AddBlend(t, 0, BLEND_ALPHA_ADD, kKeep, 31, 20);
    Exec_AddWait(t, 0, 20);
    Exec_AddBlend(t, 0, BLEND_ALPHA_ADD, kKeep, 16, 20);
    Exec_AddLoop(t, 0, -1, 0);
}

void MenuScrollBar::Unhighlight(int32_t piece) {
    Task* t = Piece(piece);
    if (!t)
        return;
    Exec_Clear(t, 0);
    // The thumb's highlight goes back to a dim additive level, the others to the half blend that
    // Create gave them.
    if (piece == SCROLL_THUMB_HI)
        Exec_AddBlend(t, 0, BLEND_ALPHA_ADD, kKeep, 16, 5);
    else
        Exec_AddBlend(t, 0, BLEND_HALF, 31, 31, 1);
}
