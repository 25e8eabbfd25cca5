/*
 * Runs the character selection screen as a state machine: it builds a grid of cells, moves a
 * cursor by keys or mouse, collects up to the wanted number of picks and clears the screen again.
 * Start sets the layout and loads pictures and sounds, then RunState calls the handler of the
 * current state. Handlers return 1 after a change of state, 0 to wait for the next frame and 2 at
 * the end. The picks live in chosenSlot and chosenId, with pick counting the finished ones. They
 * outlast the screen, so Result can be asked afterwards and the next selection starts on the
 * remembered cell.
 */
#include "modes/chrsel.h"

#include <algorithm>
#include <new>
#include <string>

#include "adv/advgame.h"
#include "battle/scenario.h"
#include "engine/capture.h"
#include "engine/exec.h"
#include "engine/sprite.h"
#include "engine/sprobj.h"
#include "engine/surfslot.h"
#include "modes/menutask.h"
#include "modes/record.h"
#include "platform/host/host.h"
#include "platform/input/input.h"
#include "platform/io/archives.h"
#include "platform/io/debug.h"
#include "platform/io/path.h"
#include "platform/sound/soundbuffer.h"

namespace {

// Passed to the Exec_ steps in place of a blend level or coordinate that has no new value of its
// own, as when a picture moves along one axis only.
constexpr int32_t kKeep = -999;
constexpr int32_t kCategory = MENU_WIDGET_CATEGORY;
// The row pitch of 88 is less than the picture height of 96, so the pictures of neighbouring rows
// overlap by 8 pixels.
constexpr int32_t kCellWidth = 64, kCellHeight = 88;
constexpr int32_t kExtraX = 390, kExtraY = 435, kExtraMarkerY = 419;
constexpr int32_t kPictureWidth = 64, kPictureHeight = 96;
constexpr int32_t kPips = 10;
constexpr int32_t kNumberWidth = 120, kNumberHeight = 32;
constexpr int32_t kOffScreenY = 480;
// The longest the close waits for its pictures to finish leaving.
constexpr uint32_t kCloseWaitMax = 60;

// The animations of "ChrSel.spr" whose first frames the screen shows.
enum ChrSelAnim : int32_t {
    ANIM_MARKER = 0,     // + 0..3 by kind and pick
    ANIM_OPEN = 1,       // the open cell's picture
    ANIM_OPEN_OVER = 2,  // its overlay
    ANIM_CLOSED = 3,
    ANIM_CLOSED_OVER = 4,
    ANIM_PIP = 5,  // + 0 full, + 1 empty
    ANIM_PLATE = 6,
    ANIM_LABEL = 7,  // + 0..4, one per number
    ANIM_DIGIT = 8,  // + 0..9
    ANIM_EXTRA = 9,
    ANIM_EXTRA_OVER = 10,
    ANIM_TITLE = 11,  // runs at the first pick; + n a frame per later pick
};

// The order must follow the CHRSEL_SE_ numbers, because Start loads and PlaySound plays by the
// same index.
constexpr const char* kSoundNames[CHRSEL_SOUNDS] = {
    "SystemSE_Menu.wav",   "SystemSE_Cursor.wav", "SystemSE_Select.wav",
    "SystemSE_Cancel.wav", "SystemSE_Fail.wav",
};

struct CellPoint {
    int32_t x, y;
};

// Frame n after the first frame of animation k (-1 without the file).
int32_t Frm(const ChrSelMode& m, int32_t k, int32_t n = 0) {
    const int32_t f = Spr_GetAnimFrame(m.sprFile, k, 0);
    return f < 0 ? -1 : f + n;
}

bool KindValid(int32_t kind) {
    return kind >= 0 && kind < CHRSEL_KINDS;
}

// The extra cell is shown in kinds 2 and 3 from the second pick on.
bool ExtraShown(const ChrSelMode& m) {
    return (m.kind == 2 || m.kind == 3) && m.pick >= 1;
}

// With 8 columns, cell 13 is column 5 of row 1 and lands at gridX + 320, gridY + 88. The extra
// cell stands outside the grid at a fixed place.
CellPoint Place(const ChrSelMode& m, int32_t cell) {
    if (cell == CHRSEL_EXTRA)
        return {kExtraX, kExtraY};
    return {m.gridX + kCellWidth * (cell % m.columns), m.gridY + kCellHeight * (cell / m.columns)};
}

bool ValidCell(int32_t cell) {
    return cell >= 0 && cell < CHRSEL_CELLS;
}

// Cells keep task references instead of pointers because a picture can delete itself at the end of
// its steps. Resolve it again at each use and expect null.
Task* MainOf(const ChrSelMode& m, int32_t cell) {
    return ValidCell(cell) ? TASK_Resolve(m.cells[cell].main) : nullptr;
}
Task* OverlayOf(const ChrSelMode& m, int32_t cell) {
    return ValidCell(cell) ? TASK_Resolve(m.cells[cell].overlay) : nullptr;
}

// Whether a cell may be picked is kept in value2 of its picture's mouse region, not in the cell. A
// cell without a picture or region therefore counts as not selectable.
int32_t Selectable(const ChrSelMode& m, int32_t cell) {
    const Task* t = MainOf(m, cell);
    return t && t->mouse ? t->mouse->value2 : 0;
}
void SetSelectable(const ChrSelMode& m, int32_t cell, bool on) {
    if (Task* t = MainOf(m, cell); t && t->mouse)
        t->mouse->value2 = on ? 1 : 0;
}

bool Hovered(const Task* t) {
    return t && t->mouse && t->mouse->enabled &&
           (t->mouse->hover == HOVER_ENTERED || t->mouse->hover == HOVER_INSIDE);
}

// A sound that failed to load is null here; the trace line is still written, marked as missing.
void PlaySound(const ChrSelMode& m, int32_t which) {
    SoundBuffer* s = m.sounds[which];
    if (s)
        s->Play();
    Host_Trace("sound", std::string("start chrsel ") + kSoundNames[which] + (s ? "" : " missing"));
}

// Kind 1 uses frame 0 for picks 0 and 1, then frame 1 for pick 2. Kinds 2 and 3 skip frame 1:
// picks 0, 1 and 2 give frames 0, 2 and 3.
int32_t MarkerFrame(const ChrSelMode& m, int32_t p) {
    switch (m.kind) {
        case 1:
            return Frm(m, ANIM_MARKER, std::max(p - 1, 0));
        case 2:
        case 3:
            return Frm(m, ANIM_MARKER, p == 0 ? 0 : p + 1);
        default:
            return Frm(m, ANIM_MARKER);
    }
}

// The title's frame for pick p; -1 leaves its animation running.
int32_t TitleFrame(const ChrSelMode& m, int32_t p) {
    // Kinds 2 and 3 leave out frame 1 here too, so their second pick shows frame 2, while kind 1
    // counts straight up.
    switch (m.kind) {
        case 1:
            return Frm(m, ANIM_TITLE, p);
        case 2:
        case 3:
            return Frm(m, ANIM_TITLE, p == 0 ? 0 : p + 1);
        default:
            return -1;
    }
}

// Where the marker of a pick stands over a cell.
CellPoint MarkerPlace(const ChrSelMode& m, int32_t cell) {
    const CellPoint p = Place(m, cell);
    return {p.x, cell == CHRSEL_EXTRA ? kExtraMarkerY : p.y - 16};
}

// ---------------------------------------------------------------------------
// Cells

// The open cell's picture: F1 with the level bar of the slot's record.
void DrawOpenPicture(const ChrSelMode& m, Task* t, int32_t slot) {
    Surface* s = MenuTask_Surface(t);
    if (!s)
        return;
    Spr_DrawFrame(s, m.sprFile, Frm(m, ANIM_OPEN), 0, 0, BlendMode(0), 1);
    const int32_t level = SurvivalRecord.entries[slot].exp.level;
    // The stored level counts from 0, so level 0 fills one pip and level 9 fills all ten; the
    // clamp keeps values outside that range within the bar.
    const int32_t full = std::clamp(level + 1, 0, kPips);
    for (int32_t i = 0; i < kPips; ++i)
        Spr_DrawFrame(s, m.sprFile, Frm(m, ANIM_PIP, i < full ? 0 : 1), 17 + 4 * i, 66,
                      BlendMode(0), 1);
}

// cellState is a result of GetCellState: -1 builds the extra cell, 0 a closed cell, and other
// values an open one. A cell is two tasks at the same place, the picture and an additive overlay.
// An animated cell moves and fades in, while one built without animation gets its resting place
// and blend at once.
void BuildCell(ChrSelMode& m, int32_t cell, int32_t cellState, bool animated) {
    const CellPoint p = Place(m, cell);
    const bool extra = cellState == -1, closed = cellState == 0;
    const int32_t y0 = !animated ? p.y : extra ? kOffScreenY : p.y - 32;
    Task* main = nullptr;
    if (extra || closed) {
        main = TASK_CreateSprite(m.sprFile, Frm(m, extra ? ANIM_EXTRA : ANIM_CLOSED), p.x, y0, 10,
                                 kCategory);
    } else {
        // An open cell needs a surface of its own because its level bar differs from slot to slot;
        // closed and extra cells can show a file frame directly.
        main = TASK_CreateSurface(kPictureWidth, kPictureHeight, p.x, y0, 10, kCategory);
        DrawOpenPicture(m, main, cell);
    }
    const int32_t overFrame = Frm(m, extra    ? ANIM_EXTRA_OVER
                                     : closed ? ANIM_CLOSED_OVER
                                              : ANIM_OPEN_OVER);
    Task* over = TASK_CreateSprite(m.sprFile, overFrame, p.x, y0, 11, kCategory);
    // Both references are stored before the null check, so if only one task could be created
    // DeleteCell still finds it.
    m.cells[cell].main = TASK_Ref(main);
    m.cells[cell].overlay = TASK_Ref(over);
    if (!main || !over)
        return;

    // The resting blend level, 16 for a closed cell and 31 for an open one. Unhighlight returns to
    // the same levels, so change them together.
    const int32_t settle = closed ? 16 : 31;
    if (animated) {
        for (Task* t : {main, over}) {
            // Two moves slow the arrival: a table cell starts 32 above its place, covers 16 in 5
            // frames and the other 16 in 20. The extra cell rises from the screen's lower edge
            // instead.
            Exec_AddMove(t, 1, p.x, extra ? p.y + 16 : p.y - 16, 5);
            Exec_AddMove(t, 1, p.x, p.y, extra ? 10 : 20);
        }
        if (!extra) {
            MenuTask_SetBlend(main, BLEND_ALPHA, 0);
            // The picture flashes above its resting level (48 for an open cell, 24 for a closed
            // one) before it settles, then changes from alpha to fade blending, the mode Highlight
            // and Unhighlight work in.
            Exec_AddBlend(main, 0, BLEND_ALPHA, 0, closed ? 24 : 48, 5);
            Exec_AddBlend(main, 0, BLEND_ALPHA, kKeep, settle, 20);
            Exec_AddBlend(main, 0, BLEND_FADE, settle, settle, 1);
        }
        MenuTask_SetBlend(over, BLEND_ALPHA_ADD, 0);
        Exec_AddBlend(over, 0, BLEND_ALPHA_ADD, 0, 8, 5);
        if (!closed)
            Exec_AddBlend(over, 0, BLEND_ALPHA_ADD, kKeep, 24, 20);
    } else {
        if (!extra)
            MenuTask_SetBlend(main, BLEND_FADE, settle);
        MenuTask_SetBlend(over, BLEND_ALPHA_ADD, closed ? 8 : 24);
    }
    TASK_SetMouseRegion(main, 2, 4, nullptr, 0);
    if (main->mouse) {
        main->mouse->value1 = cell;
        // State 2 also passes as selectable here; RebuildChanged corrects the flag after building
        // such a cell.
        main->mouse->value2 = cellState != 0 ? 1 : 0;
    }
}

// Clearing the references makes the cell read as empty at once, and a second call does nothing.
void DeleteCell(ChrSelMode& m, int32_t cell) {
    if (Task* t = MainOf(m, cell))
        TASK_Delete(t);
    if (Task* t = OverlayOf(m, cell))
        TASK_Delete(t);
    m.cells[cell].main = TaskRef{};
    m.cells[cell].overlay = TaskRef{};
}

// The picture flashes and then rests at its normal level, or at 24 if it cannot be picked.
// Clearing track 0 first drops blend steps still waiting, while moves on track 1 go on.
void Highlight(const ChrSelMode& m, int32_t cell) {
    const bool on = Selectable(m, cell) != 0;
    if (Task* t = MainOf(m, cell)) {
        Exec_Clear(t, 0);
        Exec_AddBlend(t, 0, BLEND_FADE, kKeep, on ? 56 : 48, 5);
        Exec_AddBlend(t, 0, BLEND_FADE, kKeep, on ? 31 : 24, 15);
    }
    if (Task* t = OverlayOf(m, cell)) {
        // The pulse goes on until the cell is left.
        Exec_Clear(t, 0);
        Exec_AddBlend(t, 0, BLEND_ALPHA_ADD, kKeep, 63, 20);
        Exec_AddBlend(t, 0, BLEND_ALPHA_ADD, kKeep, 24, 20);
        Exec_AddLoop(t, 0, -1, 0);
    }
}

// Clearing track 0 is what ends the endless overlay pulse begun by Highlight. The selectable flag
// is read now, so a cell whose flag has just been cleared is dimmed by this call.
void Unhighlight(const ChrSelMode& m, int32_t cell) {
    const bool on = Selectable(m, cell) != 0;
    if (Task* t = MainOf(m, cell)) {
        Exec_Clear(t, 0);
        Exec_AddBlend(t, 0, BLEND_FADE, kKeep, on ? 31 : 16, 5);
    }
    if (Task* t = OverlayOf(m, cell)) {
        Exec_Clear(t, 0);
        Exec_AddBlend(t, 0, BLEND_ALPHA_ADD, kKeep, on ? 24 : 8, 5);
    }
}

// Kinds 2 and 3 between two picks: the cells whose state differs built
// again in their new state, every table cell selectable when it is open for
// pick `to`.
void RebuildChanged(ChrSelMode& m, int32_t from, int32_t to) {
    for (int32_t s = 0; s < CHR_SLOT_COUNT; ++s) {
        // For kind 2 the state depends on chosenSlot of the picks before the one asked about, so
        // those entries must still be in place when this runs. Cancel clears only the entry of the
        // pick being left, which neither comparison reads.
        const int32_t now = m.GetCellState(m.kind, to, s);
        if (now != m.GetCellState(m.kind, from, s)) {
            DeleteCell(m, s);
            BuildCell(m, s, now, false);
        }
        // A slot already picked has state 2: it is drawn as open but must not be picked again, so
        // only state 1 sets the flag.
        SetSelectable(m, s, now == 1);
    }
}

// The whole-screen exit of a picture: its steps cleared, a fade in `mode`
// from `from` to 0 and a move to (x, y), then it is deleted.
void Leave(Task* t, int32_t mode, int32_t from, int32_t x, int32_t y, int32_t frames) {
    if (!t)
        return;
    Exec_Clear(t, -1);
    Exec_AddBlend(t, 0, mode, from, 0, frames);
    // The kill waits on track 0 behind the fade, so the picture goes when the fade is done; the
    // move runs beside it on track 1 for the same number of frames.
    Exec_AddKill(t, 0);
    Exec_AddMove(t, 1, x, y, frames);
}

// The extra cell drops out of the screen and is deleted.
void DropExtra(ChrSelMode& m) {
    for (Task* t : {MainOf(m, CHRSEL_EXTRA), OverlayOf(m, CHRSEL_EXTRA)}) {
        if (!t)
            continue;
        if (t->mouse)
            t->mouse->enabled = 0;  // no longer a place for the cursor
        Exec_Clear(t, -1);
        Exec_AddMove(t, 1, kKeep, kOffScreenY, 10);
        // With no fade to wait for, the kill is queued behind the move on track 1, so the picture
        // is deleted once it is below the screen.
        Exec_AddKill(t, 1);
    }
}

// The numbers slide right and delete themselves after 15 frames. Their references are left in
// place, which lets AnyLeft wait for them during the close.
void NumbersOut(ChrSelMode& m) {
    for (MenuSprite& n : m.numbers)
        Leave(n.Get(), BLEND_ALPHA, kKeep, 640, kKeep, 15);
}

void NumbersIn(ChrSelMode& m, int32_t slot) {
    const BattleRecordEntry& e = SurvivalRecord.entries[slot];
    // The level is shown counted from 1, although the record counts it from 0. The order of these
    // values must match the label frames, since both are placed by the same index k.
    const int32_t values[CHRSEL_STATS] = {e.exp.level + 1, e.combo.hits, e.combo.damage,
                                          e.combo.moves, e.playCount};
    for (int32_t k = 0; k < CHRSEL_STATS; ++k) {
        const int32_t y = 181 + 64 * k;
        Task* t = TASK_CreateSurface(kNumberWidth, kNumberHeight, 498, y, 10, kCategory);
        // The previous number may still be sliding out. Its reference is overwritten here, and it
        // is removed by the kill step NumbersOut gave it.
        m.numbers[k].task = TASK_Ref(t);
        if (!t)
            continue;
        if (Surface* s = MenuTask_Surface(t))
            Spr_DrawNumber(s, 0, 0, m.sprFile, Frm(m, ANIM_DIGIT), 18, values[k], 5, 1, 1);
        MenuTask_SetBlend(t, BLEND_ALPHA, 0);
        Exec_AddBlend(t, 0, BLEND_ALPHA, 0, 31, 15);
        Exec_AddMove(t, 1, 530, y, 15);
    }
}

// The marker is only placed here; the MoveCursor call that follows lets it glide to its cell. A
// later pick's marker is made over the cell just picked, so it appears to come from there.
void MakeMarker(ChrSelMode& m, int32_t p, int32_t cell) {
    const CellPoint at = MarkerPlace(m, cell);
    Task* t = TASK_CreateSprite(m.sprFile, MarkerFrame(m, p), at.x, at.y, 9, kCategory);
    m.markers[p].task = TASK_Ref(t);
    MenuTask_SetBlend(t, BLEND_ALPHA_ADD, 32);
}

void FadeMarker(MenuSprite& marker, int32_t frames) {
    Task* t = marker.Get();
    if (!t)
        return;
    // Clearing all tracks also stops a glide still under way, so the marker fades where it stands.
    Exec_Clear(t, -1);
    Exec_AddBlend(t, 0, BLEND_ALPHA_ADD, kKeep, 0, frames);
    Exec_AddKill(t, 0);
}

// The title slides in again with its frame for the pick now current.
void TitleAgain(ChrSelMode& m) {
    Task* t = m.title.Get();
    if (!t)
        return;
    const int32_t frame = TitleFrame(m, m.pick);
    if (frame >= 0)
        SprObj_SetFileFrame(TASK_MainSprite(t), m.sprFile, frame);
    Exec_Clear(t, 1);
    // The move of 0 frames puts the title back at x -100 at once; the next two bring it in,
    // quickly to -20 and then slowly to 0.
    Exec_AddMove(t, 1, -100, kKeep, 0);
    Exec_AddMove(t, 1, -20, kKeep, 10);
    Exec_AddMove(t, 1, 0, kKeep, 20);
}

// Confirm uses this in kind 2 to end after the first pick when no character could be chosen as a
// partner.
bool AnyPartner() {
    for (const BattleRecordEntry& e : SurvivalRecord.entries) {
        if (e.partnerAllowed)
            return true;
    }
    return false;
}

// Any picture of the screen that has not finished leaving.
bool AnyLeft(const ChrSelMode& m) {
    // Leaving pictures delete themselves, so a reference that still resolves means an exit that is
    // still running.
    for (int32_t c = 0; c < CHRSEL_CELLS; ++c) {
        if (MainOf(m, c) || OverlayOf(m, c))
            return true;
    }
    auto any = [](const MenuSprite* list, int32_t n) {
        return std::any_of(list, list + n, [](const MenuSprite& s) { return s.Get(); });
    };
    return m.title.Get() || any(m.markers, CHRSEL_MAX_PICKS) || any(m.labels, CHRSEL_STATS) ||
           any(m.plates, CHRSEL_STATS) || any(m.numbers, CHRSEL_STATS);
}

void DeleteAll(ChrSelMode& m) {
    for (int32_t c = 0; c < CHRSEL_CELLS; ++c)
        DeleteCell(m, c);
    m.title.Delete();
    for (MenuSprite* list : {m.markers, m.labels, m.plates, m.numbers}) {
        // The marker list has one entry per possible pick and the other three have one per number,
        // so the length has to be chosen by list.
        const int32_t n = list == m.markers ? CHRSEL_MAX_PICKS : CHRSEL_STATS;
        for (int32_t i = 0; i < n; ++i)
            list[i].Delete();
    }
}

void ReleaseSounds(ChrSelMode& m) {
    for (SoundBuffer*& s : m.sounds) {
        delete s;
        s = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Keys: the cell a direction leads to from slot s, -1 for none.

int32_t ColumnOf(const ChrSelMode& m, int32_t slot) {
    // lastSlot can be -1 or the extra cell, neither of which has a column; clamping turns them
    // into slot 0 and slot 39.
    return std::clamp(slot, 0, CHR_SLOT_COUNT - 1) % m.columns;
}

// The lowest cell of a column: in the last row, or in the row above it
// when the last row has no cell there.
int32_t LowestIn(const ChrSelMode& m, int32_t col) {
    // With 7 columns there are 6 rows and the last begins at slot 35: column 6 would give 41,
    // which does not exist, so 34 is returned.
    const int32_t s = (m.rows - 1) * m.columns + col;
    return s < CHR_SLOT_COUNT ? s : s - m.columns;
}

// One direction is taken per call, in the order left, right, up, down. Movement wraps inside a row
// or column, and while the extra cell is shown it lies between the bottom and the top of each
// column.
int32_t KeyTarget(const ChrSelMode& m, uint16_t keys, int32_t s) {
    const int32_t c = m.columns;
    const bool extra = ExtraShown(m);
    if (keys & BTN_LEFT) {
        if (s == CHRSEL_EXTRA)
            return -1;
        // From the first cell of a row the cursor goes to its last one. With 7 columns slot 35
        // would lead to 41, so the minimum stops it at 39, the end of the short last row.
        return s % c == 0 ? std::min((s / c + 1) * c - 1, CHR_SLOT_COUNT - 1) : s - 1;
    }
    if (keys & BTN_RIGHT) {
        if (s == CHRSEL_EXTRA)
            return -1;
        return s % c == c - 1 || s == CHR_SLOT_COUNT - 1 ? s / c * c : s + 1;
    }
    if (keys & BTN_UP) {
        // The extra cell belongs to no column, so the cursor returns to the column it came from,
        // which MoveCursor left in lastSlot.
        if (s == CHRSEL_EXTRA)
            return LowestIn(m, ColumnOf(m, m.lastSlot));
        if (s < c)
            return extra ? CHRSEL_EXTRA : LowestIn(m, s % c);
        return s - c;
    }
    if (keys & BTN_DOWN) {
        if (s == CHRSEL_EXTRA)
            return ColumnOf(m, m.lastSlot);
        // This holds for the lowest cell of each column, even in the row above a short last row:
        // with 7 columns, 34 + 7 = 41 is past the table and wraps to slot 6.
        if (s + c >= CHR_SLOT_COUNT)
            return extra ? CHRSEL_EXTRA : s % c;
        return s + c;
    }
    return -1;
}

// ---------------------------------------------------------------------------
// The states.

int Open(ChrSelMode* m) {
    // Start loads nothing for an invalid kind, so the screen goes directly to its release without
    // capturing or building a thing.
    if (!KindValid(m->kind)) {
        m->state = CHRSEL_RELEASE;
        return 1;
    }
    ScreenCapture.Capture();
    ScreenCapture.FadeTo(31, 16, 60);
    for (int32_t s = 0; s < CHR_SLOT_COUNT; ++s)
        BuildCell(*m, s, m->GetCellState(m->kind, 0, s), true);
    for (int32_t k = 0; k < CHRSEL_STATS; ++k) {
        const int32_t y = 168 + 64 * k;
        Task* label =
            TASK_CreateSprite(m->sprFile, Frm(*m, ANIM_LABEL, k), 520, y - 32, 10, kCategory);
        m->labels[k].task = TASK_Ref(label);
        if (label) {
            MenuTask_SetBlend(label, BLEND_ALPHA, 0);
            Exec_AddBlend(label, 0, BLEND_ALPHA, 0, 31, 25);
            Exec_AddMove(label, 1, 520, y - 16, 5);
            Exec_AddMove(label, 1, 520, y, 20);
        }
        const int32_t py = 208 + 64 * k;
        Task* plate = TASK_CreateSprite(m->sprFile, Frm(*m, ANIM_PLATE), 640, py, 10, kCategory);
        m->plates[k].task = TASK_Ref(plate);
        if (plate) {
            Exec_AddMove(plate, 1, 562, py, 5);
            Exec_AddMove(plate, 1, 530, py, 20);
        }
    }
    // The title begins as a running animation; TitleAgain later sets a still frame in the kinds
    // that have one per pick.
    Task* title = TASK_CreateSpriteAnim(m->sprFile, ANIM_TITLE, 1, -100, 444, 11, kCategory);
    m->title.task = TASK_Ref(title);
    if (title) {
        MenuTask_SetBlend(title, BLEND_ALPHA, 0);
        Exec_AddBlend(title, 0, BLEND_ALPHA, 0, 31, 15);
        Exec_AddMove(title, 1, 0, 444, 20);
    }
    m->frames = 0;
    m->state = CHRSEL_WAIT_OPEN;
    return 1;
}

int WaitOpen(ChrSelMode* m) {
    // The cells need 5 + 20 = 25 frames to reach their places, so the cursor appears only after
    // they have settled.
    if (m->frames < 30)
        return 0;
    const int32_t remembered = m->chosenSlot[0];
    // The first pick of an earlier selection is used again as the starting cell; a value that is
    // no table slot falls back to slot 0.
    const int32_t slot = remembered > 0 && remembered < CHR_SLOT_COUNT ? remembered : 0;
    MakeMarker(*m, 0, slot);
    // The last argument must be 0: chosenSlot[0] may already hold this slot, and skipping would
    // leave the cell unlit, the numbers absent and chosenId unset.
    m->MoveCursor(slot, 1, 0);
    m->state = CHRSEL_INPUT;
    return 1;
}

int Input(ChrSelMode* m) {
    const int32_t s = m->chosenSlot[m->pick];
    if (ValidCell(s)) {
        const int32_t target = KeyTarget(*m, GameInput.repeat, s);
        if (target >= 0)
            m->MoveCursor(target, 5, 1);
    }
    // The pointer counts only while it moves, so a mouse resting on a cell does not pull the
    // cursor back from the keys.
    if (AdvMouse.moved) {
        for (int32_t c = 0; c < CHRSEL_CELLS; ++c) {
            const Task* t = MainOf(*m, c);
            if (!t)
                continue;
            if (!t->mouse) {
                Sys_ErrorBox("落ちる('A`)");
                continue;
            }
            const uint8_t hover = t->mouse->enabled ? t->mouse->hover : uint8_t(HOVER_OUTSIDE);
            // Entering a cell takes the cursor. So does starting to move inside one, which lets
            // the mouse win it back after the keys have led it elsewhere.
            if (hover == HOVER_ENTERED || (hover == HOVER_INSIDE && !AdvMouse.movedLast)) {
                m->MoveCursor(c, 5, 1);
                // The frame ends here even if the cursor was already on this cell, so cancel and
                // confirm are not read until a later frame.
                return 0;
            }
        }
    }
    if (Inp_MenuKey(GameInput, AdvMouse.buttons, 1, 0)) {
        m->state = CHRSEL_CANCEL;
        return 1;
    }
    // Read again, because the key movement above may have changed the cell since s was taken.
    const int32_t cursor = m->chosenSlot[m->pick];
    // No mouse buttons are passed to the key test; a left click confirms only while the pointer is
    // over the cursor's own cell, so a click beside the grid picks nothing.
    const bool confirm =
        Inp_MenuKey(GameInput, 0, 0, 0) ||
        ((AdvMouse.buttons & ADVMOUSE_LEFT_PRESSED) && Hovered(MainOf(*m, cursor)));
    if (!confirm)
        return 0;
    if (!Selectable(*m, cursor)) {
        PlaySound(*m, CHRSEL_SE_FAIL);
        return 0;
    }
    m->state = CHRSEL_CONFIRM;
    return 1;
}

int Confirm(ChrSelMode* m) {
    PlaySound(*m, CHRSEL_SE_SELECT);
    const int32_t s = m->chosenSlot[m->pick];
    // The extra cell ends the selection without a pick of its own.
    if (s == CHRSEL_EXTRA) {
        // pick is not raised, so the extra cell never appears in Result: after one real pick,
        // index 0 gives that slot and index 1 gives -1.
        m->state = CHRSEL_CLOSE;
        return 1;
    }
    Unhighlight(*m, s);
    Host_Trace("chrsel", "pick " + std::to_string(m->pick) + " slot " + std::to_string(s) + " id " +
                             std::to_string(m->chosenId[m->pick]));
    m->pick++;
    bool done = m->pick >= m->picks;
    // In kind 2 the record can end the selection before picks is reached: with no partner slot or
    // no allowed partner after the first pick, with one partner slot after the second.
    if (m->kind == 2) {
        const int32_t partners = SurvivalRecord.partnerSlots;
        if (m->pick == 1 && (partners == 0 || !AnyPartner()))
            done = true;
        if (m->pick == 2 && partners == 1)
            done = true;
    }
    if (done) {
        m->state = CHRSEL_CLOSE;
        return 1;
    }
    const int32_t p = m->pick;
    // A pick without a cursor of its own (or with one on the extra cell
    // where this kind has none) starts on the pick before.
    const int32_t own = m->chosenSlot[p];
    if (!ValidCell(own) || (own == CHRSEL_EXTRA && m->kind != 2 && m->kind != 3)) {
        m->chosenSlot[p] = m->chosenSlot[p - 1];
        m->chosenId[p] = m->chosenId[p - 1];
    }
    MakeMarker(*m, p, s);
    if (m->kind == 2 || m->kind == 3) {
        // Rebuilding comes before the highlights because it deletes pictures, and blend steps
        // given to the old ones would be lost.
        RebuildChanged(*m, p - 1, p);
        // A slot just picked was rebuilt at the bright level of an open cell; Unhighlight sees its
        // cleared flag and dims it to 16.
        for (int32_t c = 0; c < CHR_SLOT_COUNT; ++c) {
            if (c == m->chosenSlot[p])
                Highlight(*m, c);
            else
                Unhighlight(*m, c);
        }
        // The extra cell is built once, on reaching the second pick, and stays for the third. It
        // must exist before the MoveCursor below, which ignores a cell without a picture, as the
        // remembered cell may be this one.
        if (p == 1)
            BuildCell(*m, CHRSEL_EXTRA, -1, true);
    }
    // chosenSlot[p] already names this cell, so the skip is switched off to get the glide, the
    // numbers and the highlight.
    m->MoveCursor(m->chosenSlot[p], 5, 0);
    TitleAgain(*m);
    // The input waits for the next frame: this frame's press is spent.
    m->state = CHRSEL_INPUT;
    return 0;
}

int Cancel(ChrSelMode* m) {
    PlaySound(*m, CHRSEL_SE_CANCEL);
    // Cancelling the first pick closes the screen with pick at 0, so Result gives -1 for each
    // index.
    if (m->pick == 0) {
        m->state = CHRSEL_CLOSE;
        return 1;
    }
    const int32_t p = m->pick;
    FadeMarker(m->markers[p], 15);
    Unhighlight(*m, m->chosenSlot[p]);
    // Forgetting the cell makes this pick start on the cell of the pick before when it is reached
    // again. It has to follow the Unhighlight above, which still reads the entry.
    m->chosenSlot[p] = -1;
    m->pick--;
    if (m->kind == 2 || m->kind == 3) {
        RebuildChanged(*m, p, p - 1);
        for (int32_t c = 0; c < CHR_SLOT_COUNT; ++c)
            Unhighlight(*m, c);
        // Going back from the third pick to the second keeps the extra cell, since it is shown in
        // both.
        if (m->pick == 0)
            DropExtra(*m);
    }
    Highlight(*m, m->chosenSlot[m->pick]);
    m->MoveCursor(m->chosenSlot[m->pick], 5, 0);
    TitleAgain(*m);
    // The input waits for the next frame: this frame's press is spent.
    m->state = CHRSEL_INPUT;
    return 0;
}

int Close(ChrSelMode* m) {
    ScreenCapture.FadeTo(kKeep, 31, 15);
    // Cells and title leave to the left, labels, plates and numbers to the right, all within 30
    // frames. The references are kept because WaitClose watches them.
    for (int32_t c = 0; c < CHR_SLOT_COUNT; ++c) {
        Leave(MainOf(*m, c), BLEND_ALPHA, kKeep, -64, kKeep, 30);
        Leave(OverlayOf(*m, c), BLEND_ALPHA_ADD, kKeep, -64, kKeep, 30);
    }
    DropExtra(*m);
    for (MenuSprite& marker : m->markers)
        FadeMarker(marker, 30);
    for (int32_t k = 0; k < CHRSEL_STATS; ++k) {
        Leave(m->labels[k].Get(), BLEND_ALPHA, 31, 640, kKeep, 30);
        Leave(m->plates[k].Get(), BLEND_ALPHA, 31, 640, kKeep, 30);
    }
    NumbersOut(*m);
    Leave(m->title.Get(), BLEND_ALPHA, 31, -100, kKeep, 30);
    m->frames = 0;
    m->state = CHRSEL_WAIT_CLOSE;
    return 1;
}

// The capture fades back while the pictures leave; the screen waits for
// both, so that no picture of it is left standing over the adventure (whose
// frames run no tasks).
int WaitClose(ChrSelMode* m) {
    // The frame limit keeps the screen from waiting forever on a picture or a capture that does
    // not finish; Release deletes whatever is left.
    if ((ScreenCapture.IsBusy() || AnyLeft(*m)) && m->frames < kCloseWaitMax)
        return 0;
    ScreenCapture.Release();
    m->state = CHRSEL_RELEASE;
    return 1;
}

int Release(ChrSelMode* m) {
    if (m->sprFile >= 0)
        Spr_Free(m->sprFile, 1);
    m->sprFile = -1;
    ReleaseSounds(*m);
    DeleteAll(*m);
    // Only the pictures, sounds and file are given up. pick, chosenSlot and chosenId stay as they
    // are for Result and for the next start.
    m->state = CHRSEL_OPEN;
    return 2;
}

// The state number is the index, so the order must be that of the CHRSEL_ state constants.
int (*const kHandlers[CHRSEL_STATE_COUNT])(ChrSelMode*) = {
    Open, WaitOpen, Input, Confirm, Cancel, Close, WaitClose, Release,
};

}  // namespace

// ---------------------------------------------------------------------------

ChrSelMode ChrSel;

int ChrSelMode::RunState() {
    return Mode_RunHandler(this, kHandlers);
}

// Start does not call this, so remembered picks and the lists filled by SetCharacterState before a
// start survive into the selection.
void ChrSelMode::Reset() {
    for (int32_t p = 0; p < CHRSEL_MAX_PICKS; ++p) {
        chosenSlot[p] = -1;
        chosenId[p] = -1;
    }
    for (auto& list : stateLists)
        std::fill(std::begin(list), std::end(list), 0);
}

void ChrSelMode::ResetForTest() {
    // What the object still holds is released first; the assignments below would otherwise
    // overwrite the only handles to it.
    if (sprFile >= 0)
        Spr_Free(sprFile, 0);
    ReleaseSounds(*this);
    DeleteAll(*this);
    kind = 0;
    picks = 1;
    gridX = gridY = 0;
    columns = 8;
    rows = 5;
    gridSize = 40;
    pick = 0;
    lastSlot = 0;
    sprFile = -1;
    for (ChrSelCell& c : cells)
        c = ChrSelCell{};
    state = 0;
    frames = 0;
    subState = 0;
    Reset();
}

void ChrSelMode::Start(int32_t kindArg, int32_t picksArg, int32_t x, int32_t y,
                       int32_t columnsArg) {
    kind = kindArg;
    picks = std::clamp(picksArg, 1, CHRSEL_MAX_PICKS);
    gridX = x;
    gridY = y;
    columns = std::clamp(columnsArg, 1, CHR_SLOT_COUNT);
    // Rounded up so that a partly filled last row counts: 7 columns give (40 + 6) / 7 = 6 rows and
    // a gridSize of 42.
    rows = (CHR_SLOT_COUNT + columns - 1) / columns;
    gridSize = rows * columns;
    pick = 0;
    lastSlot = 0;
    frames = 0;
    // The extra cell gets id -1, which MoveCursor copies into chosenId when the cursor stands on
    // it.
    for (int32_t s = 0; s < CHRSEL_CELLS; ++s)
        cells[s].id = s < CHR_SLOT_COUNT ? CharacterIds[s] : -1;
    // The mode is begun even with an invalid kind, so that it passes through Open to Release and
    // ends in the usual way.
    if (!KindValid(kind)) {
        Sys_DebugPrint("chrsel: kind %d is not 0 to 3; nothing is picked", kind);
    } else {
        sprFile = MenuTask_LoadSpriteFile(CHRSEL_SPRITE_FILE);
        for (int32_t i = 0; i < CHRSEL_SOUNDS; ++i) {
            SoundBuffer* s = new (std::nothrow) SoundBuffer();
            // A sound that cannot be loaded becomes null and the selection goes on without it.
            if (s && !s->LoadEntry(AdvArchive, kSoundNames[i])) {
                delete s;
                s = nullptr;
            }
            sounds[i] = s;
        }
    }
    Begin();
}

// Fills the lists that kind 3 reads, one per pick: 0 shows the character closed and 1 makes it
// selectable. A negative id sets the whole list; an unknown id or list changes nothing and shows
// an error box.
void ChrSelMode::SetCharacterState(int32_t list, int32_t id, int32_t value) {
    if (list < 0 || list >= CHRSEL_LISTS) {
        Sys_ErrorBox("不正な数値 %d", list);
        return;
    }
    if (id < 0) {
        std::fill(std::begin(stateLists[list]), std::end(stateLists[list]), value);
        return;
    }
    const int32_t slot = FindCharacter(id);
    if (slot < 0) {
        Sys_ErrorBox("不正な数値 %d", id);
        return;
    }
    stateLists[list][slot] = value;
}

int32_t ChrSelMode::Result(int32_t list, int32_t i) const {
    // Only finished picks are answered, so the cell under the cursor of a pick still being made is
    // not given out.
    if (i < 0 || i >= pick || i >= CHRSEL_MAX_PICKS)
        return -1;
    return list == 0 ? chosenSlot[i] : list == 1 ? chosenId[i] : -1;
}

// Tells how a slot looks at pick p: 0 closed, 1 open, 2 taken by an earlier pick, -1 for the extra
// cell. In kind 2 the first pick follows selectable and later ones follow partnerAllowed.
int32_t ChrSelMode::GetCellState(int32_t kindArg, int32_t p, int32_t slot) const {
    if (slot == CHRSEL_EXTRA)
        return -1;
    if (slot < 0 || slot >= CHR_SLOT_COUNT)
        return 0;
    p = std::clamp(p, 0, CHRSEL_MAX_PICKS - 1);
    const BattleRecordEntry& e = SurvivalRecord.entries[slot];
    switch (kindArg) {
        case 0:
        case 1:
            return e.selectable;
        case 2:
            if (p == 0)
                return e.selectable;
            // Unless the record allows repeats, a slot chosen in an earlier pick is taken, and
            // this is tested before partnerAllowed is looked at.
            if (SurvivalRecord.repeatPicks == 0) {
                for (int32_t q = 0; q < p; ++q) {
                    if (chosenSlot[q] == slot)
                        return 2;
                }
            }
            return e.partnerAllowed;
        case 3:
            return stateLists[p][slot];
        default:
            return 0;
    }
}

void ChrSelMode::MoveCursor(int32_t cell, int32_t frameCount, int32_t skipIfSame) {
    // A cell without a picture is refused, so the cursor cannot land on the extra cell before it
    // is built.
    if (pick < 0 || pick >= CHRSEL_MAX_PICKS || !MainOf(*this, cell))
        return;
    const int32_t old = chosenSlot[pick];
    if (skipIfSame && old == cell)
        return;
    // Before the first placement old is -1, and there is neither a lit cell nor a set of numbers
    // to send away.
    if (ValidCell(old)) {
        Unhighlight(*this, old);
        NumbersOut(*this);
    }
    Highlight(*this, cell);
    // Kept for KeyTarget, which needs the column to return to when the cursor leaves the extra
    // cell.
    lastSlot = old;
    chosenSlot[pick] = cell;
    chosenId[pick] = cells[cell].id;
    // The extra cell has no record entry, so the old numbers leave and none replace them.
    if (cell < CHR_SLOT_COUNT)
        NumbersIn(*this, cell);
    if (Task* marker = markers[pick].Get()) {
        const CellPoint at = MarkerPlace(*this, cell);
        Exec_Clear(marker, 1);
        Exec_AddMove(marker, 1, at.x, at.y, frameCount);
    }
    PlaySound(*this, CHRSEL_SE_CURSOR);
}

// The reset makes the first selection start on slot 0 with all lists at 0. The scenario's five
// start values are, in order, kind, picks, x, y and columns.
void ChrSel_Install() {
    ChrSel.Reset();
    SCR_Modes.start[SCRMODE_CHRSEL] = [](const int32_t* a) {
        ChrSel.Start(a[0], a[1], a[2], a[3], a[4]);
    };
    SCR_Modes.chrSelResult = [](int32_t list, int32_t i) { return ChrSel.Result(list, i); };
    SCR_Modes.chrSelSetEntry = [](int32_t list, int32_t id, int32_t value) {
        ChrSel.SetCharacterState(list, id, value);
    };
}
