// The blocking stage select: its start, its nine states, the category row
// and the stage grid.
#include "modes/blockingsel.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "adv/advgame.h"
#include "adv/config.h"
#include "battle/world.h"
#include "engine/capture.h"
#include "engine/exec.h"
#include "engine/se.h"
#include "engine/sprite.h"
#include "engine/sprobj.h"
#include "engine/surfslot.h"
#include "engine/task.h"
#include "modes/menutask.h"
#include "modes/record.h"
#include "platform/gfx/blend.h"
#include "platform/host/host.h"
#include "platform/input/input.h"
#include "platform/io/archives.h"
#include "platform/io/debug.h"
#include "platform/io/path.h"
#include "platform/sound/soundbuffer.h"

namespace {

// Passed where a blend, move, scale or fade takes a start value or a coordinate that should stay
// as it is, so a new effect carries on from an interrupted one without a jump.
constexpr int32_t kKeep = -999;
// Loaded in Start, played in RankUp when the new emblem appears, and released in End.
constexpr int32_t kSe = 235;
constexpr int32_t kCategory = MENU_WIDGET_CATEGORY;
// The resting fade level of buttons and cells. Pulses rise above it (48 and 36 for a button) and
// unfocused parts sit below it (24 for buttons, 26 for cells, 16 for the strip).
constexpr int32_t kNormal = 31;
constexpr int32_t kMenuTrack = 29;
// Cells per row of the stage grid. CellX and CellY lay the cells out by it and Input walks them by
// it, so drawing and key movement stay in step.
constexpr int32_t kColumns = 6;

constexpr const char* kSoundNames[BSEL_SOUNDS] = {
    "SystemSE_Menu.wav",   "SystemSE_Cursor.wav", "SystemSE_Select.wav",
    "SystemSE_Cancel.wav", "SystemSE_Fail.wav",
};

// Animations of "BlockingSel.spr".
enum : int32_t {
    ANIM_TITLE = 0,
    ANIM_STRIP = 1,
    ANIM_CATEGORY_CURSOR = 2,
    ANIM_STAGE_CURSOR = 3,
    ANIM_COUNT_DIGITS = 4,
    ANIM_COUNT_SIGN = 5,
    ANIM_NO_STAGE = 6,
    ANIM_LOCKED = 7,
    ANIM_NEW = 8,
    ANIM_CLEARED = 9,
    ANIM_GRADES = 10,
    ANIM_CELL = 11,
    ANIM_COMPANION = 12,
    ANIM_PERCENT_DIGITS = 13,
    ANIM_RANKS = 14,
    ANIM_STAGES = 15,
};

// Gives the frame number of step n of an animation in the menu's sprite file. A negative result
// means there is nothing to draw, and callers test for that before drawing.
int32_t Frm(const BlockingSelMode* m, int32_t anim, int32_t n = 0) {
    return MenuTask_Frame(m->sprFile, anim, n);
}

// The fade level of a widget: held at level, or pulsing between hi and lo.
void Level(const MenuSprite& w, int32_t level) {
    if (Task* t = w.Get()) {
        // The second argument picks one of several effect queues that run side by side on a task.
        // Queue 0 holds the pulse, so it is emptied first; otherwise the pulse would go on and
        // override the fixed level.
        Exec_Clear(t, 0);
        MenuTask_SetBlend(t, BLEND_FADE, level);
    }
}
void Pulse(const MenuSprite& w, int32_t hi, int32_t lo) {
    if (Task* t = w.Get()) {
        Exec_Clear(t, 0);
        Exec_AddBlend(t, 0, BLEND_FADE, kKeep, hi, 5);
        Exec_AddBlend(t, 0, BLEND_FADE, kKeep, lo, 30);
        Exec_AddBlend(t, 0, BLEND_FADE, kKeep, hi, 30);
        // The loop goes back to step 1, not step 0. The quick 5-frame rise to hi therefore plays
        // once, and after it the two 30-frame halves repeat without end.
        Exec_AddLoop(t, 0, -1, 1);
    }
}

// Replaces whatever the holder had. With no sprite file or no such frame the holder ends up empty
// and null is returned, so callers test the result before adding effects.
Task* MakeSprite(MenuSprite* holder, int32_t file, int32_t frame, int32_t x, int32_t y,
                 int32_t priority) {
    holder->Delete();
    Task* t = file >= 0 && frame >= 0 ? TASK_CreateSprite(file, frame, x, y, priority, kCategory)
                                      : nullptr;
    holder->task = TASK_Ref(t);
    return t;
}

// Moves the widget to (x, y) at once.
void MoveTo(const MenuSprite& w, int32_t x, int32_t y) {
    if (Task* t = w.Get()) {
        // Uses queue 1, so a blend running in queue 0 carries on while the widget jumps.
        Exec_Clear(t, 1);
        Exec_AddMove(t, 1, x, y, 0);
    }
}

// Entering a region counts in either case; merely being inside it counts if stillMouse is set.
// Clicks pass true, so a resting pointer can click. PointerMoves passes true when the pointer has
// just begun to move, so it can win back a widget that the keys have left.
bool Hovered(const Task* t, bool stillMouse) {
    if (!t || !t->mouse || !t->mouse->enabled)
        return false;
    return t->mouse->hover == HOVER_ENTERED || (t->mouse->hover == HOVER_INSIDE && stillMouse);
}

// A sound slot may be null, as all of them are after End; nothing is played then.
void Play(const BlockingSelMode* m, int32_t n) {
    if (SoundBuffer* s = m->sounds[n])
        s->Play();
}

// The buttons form a zigzag: even ones in the upper row, odd ones 18 pixels to the right in the
// lower row. Button 5 lies at x = 8 + 36 * 2 + 18 = 98, y = 72.
int32_t ButtonX(int32_t c) {
    return 8 + 36 * (c / 2) + (c % 2 ? 18 : 0);
}
int32_t ButtonY(int32_t c) {
    return c % 2 ? 72 : 40;
}
// Example for both cell functions: cell 8 is column 2 of row 1, so x = 4 + 106 * 2 = 216 and y =
// 124 + 118 = 242.
int32_t CellX(int32_t k) {
    return 4 + 106 * (k % kColumns);
}
int32_t CellY(int32_t k) {
    return 124 + 118 * (k / kColumns);
}

// Any state other than locked counts, so a category whose stages are all cleared still shows its
// face.
bool CategoryHasOpenStage(int32_t c) {
    const int32_t first = Blocking_FirstStageOfCategory(c);
    for (int32_t k = 0; k < BlockingCategories[c].count; ++k) {
        if (SurvivalRecord.blockingStage[first + k] != STAGE_LOCKED)
            return true;
    }
    return false;
}

// The face icon of a character from the battle's small sprite file.
void DrawIcon(Surface* s, int32_t id, int32_t n, int32_t x) {
    // The icon file belongs to the battle world and may not be loaded, in which case no icon is
    // drawn. The frames start at id 4: id 4 with n 38 draws frame first + 38.
    const int32_t file = BattleWorld.iconSprSlot;
    const int32_t first = file >= 0 ? Spr_GetAnimFrame(file, 0, 0) : -1;
    if (first >= 0)
        Spr_DrawFrame(s, file, first + id - 4 + n, x, 0, BlendMode(0), 1);
}

// The button starts 32 pixels above its place and slides down in 30 frames, the time Build waits
// before it selects a category.
void MakeButton(BlockingSelMode* m, int32_t c) {
    const int32_t x = ButtonX(c), y = ButtonY(c);
    Task* t = TASK_CreateSurface(48, 40, x, y - 32, 8, kCategory);
    m->buttons[c].task = TASK_Ref(t);
    if (!t)
        return;
    if (Surface* s = MenuTask_Surface(t)) {
        // The face depends on the record at this moment, so the stage sets must be unlocked before
        // the buttons are made; Start does that before the menu begins.
        if (!CategoryHasOpenStage(c)) {
            Spr_DrawFrame(s, m->sprFile, Frm(m, ANIM_NO_STAGE), 0, 0, BlendMode(0), 1);
        } else if (c == 0) {
            // The first categories show three faces of the icon animation.
            DrawIcon(s, 4, 38, 8);
            // Drawn from right to left, so where the faces meet the left one lies on top.
            DrawIcon(s, 4, 32, 0);
            DrawIcon(s, 4, 26, -8);
        } else if (c == 1) {
            DrawIcon(s, 4, 55, 8);
            DrawIcon(s, 4, 47, 0);
            DrawIcon(s, 4, 41, -8);
        } else {
            DrawIcon(s, BlockingCategories[c].iconId, 0, 0);
        }
    }
    TASK_SetMouseRegion(t, 1, c % 2 ? 3 : 4, nullptr, 0);
    MenuTask_SetBlend(t, BLEND_ALPHA, 0);
    // The entry effects use queues 1 and 2 and leave queue 0 to Level and Pulse. After the
    // 10-frame alpha fade-in a zero-length step switches to the fade blend at the normal level,
    // the blend those two functions work with.
    Exec_AddBlend(t, 1, BLEND_ALPHA, 0, 31, 10);
    Exec_AddBlend(t, 1, BLEND_FADE, kNormal, kNormal, 0);
    Exec_AddMove(t, 2, x, y, 30);
}

// The picture of stage cell k of the current category.
void DrawCell(BlockingSelMode* m, Surface* s, int32_t k) {
    // The catalogue and the record are indexed by the overall stage number, so the cell's position
    // is added to the first stage of its category.
    const int32_t stage = Blocking_FirstStageOfCategory(m->category) + k;
    const int32_t state = SurvivalRecord.blockingStage[stage];
    const auto draw = [&](int32_t anim, int32_t n, int32_t x, int32_t y) {
        const int32_t f = Frm(m, anim, n);
        if (f >= 0)
            Spr_DrawFrame(s, m->sprFile, f, x, y, BlendMode(0), 1);
    };
    draw(ANIM_CELL, 0, 0, 0);
    // A locked stage shows just the cell and its cover; returning here keeps its picture, block
    // count and grade hidden.
    if (state == STAGE_LOCKED) {
        draw(ANIM_LOCKED, 0, 0, 0);
        return;
    }
    const BlockingStage& st = BlockingStages[stage];
    // Stage pictures are numbered over the whole catalogue, hence the overall number and not k.
    draw(ANIM_STAGES, stage, 14, 14);
    const int32_t digits = Frm(m, ANIM_COUNT_DIGITS);
    if (digits >= 0)
        Spr_DrawNumber(s, 54, 111, m->sprFile, digits, 14, st.count, 2, 1, 1);
    draw(ANIM_COUNT_SIGN, 0, 82, 111);
    draw(ANIM_GRADES, st.grade, 8, 120);
    // The mark goes on last, over the finished cell. An unlocked stage in neither of these two
    // states gets no mark.
    if (state == STAGE_CLEARED)
        draw(ANIM_CLEARED, 0, 0, 0);
    else if (state == STAGE_OPEN)
        draw(ANIM_NEW, 0, 0, 0);
}

// The left mouse button is kept apart from this, because Input must know what a click hit, while
// Reward accepts either one.
bool Confirmed() {
    return (GameInput.pressed & BTN_A) != 0;
}
bool Cancelled() {
    return (GameInput.pressed & BTN_B) || (AdvMouse.buttons & ADVMOUSE_RIGHT_PRESSED);
}
bool LeftClick() {
    return (AdvMouse.buttons & ADVMOUSE_LEFT_PRESSED) != 0;
}

// ---------------------------------------------------------------------------
// The states.

int Open(BlockingSelMode* m) {
    // The captured screen, darkened, becomes the backdrop of the menu. Close fades it out and Wait
    // releases it.
    ScreenCapture.Capture();
    ScreenCapture.FadeTo(31, 24, 60);
    if (Task* t = MakeSprite(&m->title, m->sprFile, Frm(m, ANIM_TITLE), -100, 4, 11))
        Exec_AddMove(t, 1, 0, 4, 20);
    if (Task* t = MakeSprite(&m->companion, m->sprFile, Frm(m, ANIM_COMPANION), 640, 20, 11)) {
        Exec_AddMove(t, 1, 340, 20, 15);
        Exec_AddMove(t, 1, 320, 20, 30);
    }
    Task* strip = TASK_CreateSurface(640, 64, 0, 70, 7, kCategory);
    m->strip.task = TASK_Ref(strip);
    if (Surface* s = MenuTask_Surface(strip)) {
        const int32_t f = Frm(m, ANIM_STRIP);
        // The two loops draw 17 and 16 pieces, one at the x of each of the 33 buttons: x = 8 to
        // 584 for the even ones, 26 to 566 for the odd ones.
        for (int32_t x = 8; f >= 0 && x < 620; x += 36)
            Spr_DrawFrame(s, m->sprFile, f, x, 0, BlendMode(0), 1);
        for (int32_t x = 26; f >= 0 && x < 602; x += 36)
            Spr_DrawFrame(s, m->sprFile, f, x, 32, BlendMode(0), 1);
    }
    if (strip) {
        MenuTask_SetBlend(strip, BLEND_FADE, 0);
        Exec_AddBlend(strip, 0, BLEND_FADE, 0, 16, 20);
    }
    Play(m, BSEL_SND_MENU);
    // Build measures its waits with frames, so both it and the sub-step start from 0.
    m->frames = 0;
    m->subState = 0;
    m->state = BSEL_BUILD;
    return 1;
}

int Build(BlockingSelMode* m) {
    // The first step gives the opening 5 frames and then makes the buttons. The second waits 30
    // frames for them to land and sets up everything that depends on them, ending in RankUp or
    // Input.
    if (m->subState == 0) {
        if (m->frames < 5)
            return 0;
        for (int32_t c = 0; c < BLOCKING_CATEGORY_COUNT; ++c)
            MakeButton(m, c);
        m->frames = 0;
        m->subState = 1;
        return 0;
    }
    if (m->frames < 30)
        return 0;
    if (Task* t =
            MakeSprite(&m->categoryCursor, m->sprFile, Frm(m, ANIM_CATEGORY_CURSOR), 0, 0, 9)) {
        Exec_AddBlend(t, 0, BLEND_ALPHA_ADD, 31, 16, 30);
        Exec_AddBlend(t, 0, BLEND_ALPHA_ADD, 16, 31, 30);
        Exec_AddLoop(t, 0, -1, 0);
    }
    // Created invisible; SetFocus lights it when the grid takes the focus. Both cursors must exist
    // before SelectCategory below, which moves them into place.
    if (Task* t = MakeSprite(&m->stageCursor, m->sprFile, Frm(m, ANIM_STAGE_CURSOR), 0, 0, 12))
        MenuTask_SetBlend(t, BLEND_ALPHA_ADD, 0);
    // Both values are read first because SelectCategory resets the focus to the row and the
    // position to 0. If stage position 7 was left with the grid focused, SelectCategory builds the
    // cells and SelectStage then returns to 7.
    const int32_t remembered = m->position;
    const int32_t focus = m->focus;
    // Mode 1 is needed because the category is already the current one; mode 0 would return
    // without building its cells.
    m->SelectCategory(m->category, 1);
    // Forced, since a remembered position of 0 equals the one SelectCategory has just set and
    // would otherwise be skipped.
    if (focus == 1)
        m->SelectStage(std::max(remembered, 0), 1);
    // The percentage: three right-aligned digits and the sign.
    const int32_t points = int32_t(std::min<uint32_t>(SurvivalRecord.blockingPoints, INT32_MAX));
    Task* pc = TASK_CreateSurface(56, 16, 312, 26, 11, kCategory);
    m->percent.task = TASK_Ref(pc);
    if (Surface* s = MenuTask_Surface(pc)) {
        const int32_t digits = Frm(m, ANIM_PERCENT_DIGITS);
        if (digits >= 0) {
            Spr_DrawNumber(s, 0, 0, m->sprFile, digits, 8, Blocking_PercentOfPoints(points), 3, 1,
                           1);
            // The sign is the frame right after the ten digits, hence digits + 10.
            Spr_DrawFrame(s, m->sprFile, digits + 10, 30, 0, BlendMode(0), 1);
        }
        // The number grows from nothing, overshoots to 512 and settles at 256, shaking meanwhile.
        Exec_AddScale(pc, 1, 0, 480, 10);
        Exec_AddScale(pc, 1, kKeep, 512, 10);
        Exec_AddScale(pc, 1, kKeep, 256, 10);
        Exec_AddShake(pc, 2, 2, 1024, 0, 30);
    }
    // The rank last shown to the player, limited because it selects a frame. It can differ from
    // the rank the points give now, and that difference starts the announcement.
    const int32_t shown = std::clamp<int32_t>(SurvivalRecord.blockingRankShown, 0, RECORD_RANK_MAX);
    Task* e = MakeSprite(&m->emblem, m->sprFile, Frm(m, ANIM_RANKS, shown), 420, 10, 11);
    const int32_t rank = Blocking_RankOfPoints(points);
    m->frames = 0;
    m->subState = 0;
    if (rank != shown) {
        // Stored before the announcement plays, so the next opening finds both ranks equal and
        // does not repeat it.
        SurvivalRecord.blockingRankShown = int8_t(rank);
        m->newRank = rank;
        m->state = BSEL_RANK_UP;
        return 1;
    }
    if (e) {
        // Without a new rank the emblem fades in quietly. In the other case it stays fully
        // visible, because RankUp begins by sending the old emblem away.
        MenuTask_SetBlend(e, BLEND_ALPHA, 0);
        Exec_AddBlend(e, 0, BLEND_ALPHA, 0, 31, 20);
    }
    m->state = BSEL_INPUT;
    return 1;
}

// Three steps timed by frames: the old emblem rises and fades for 70 frames, the new one bursts in
// with its sound, and 70 more frames let that finish. The timing does not depend on the emblem, so
// a missing one does not stall the menu.
int RankUp(BlockingSelMode* m) {
    Task* e = m->emblem.Get();
    switch (m->subState) {
        case 0:
            if (e) {
                Exec_Clear(e, -1);
                Exec_AddBlend(e, 0, BLEND_ALPHA_ADD, 31, 0, 70);
                Exec_AddMove(e, 1, kKeep, -32, 70);
            }
            m->frames = 0;
            m->subState = 1;
            return 0;
        case 1:
            if (m->frames < 70)
                return 0;
            if (e) {
                // Empties all queues, so nothing left from the old emblem disturbs the new one.
                // The frame change and the zero-length move put the new picture in place while its
                // brightness starts from 0.
                Exec_Clear(e, -1);
                Exec_AddSetFrame(e, 3, Frm(m, ANIM_RANKS, m->newRank));
                Exec_AddMove(e, 1, kKeep, 12, 0);
                Exec_AddBlend(e, 0, BLEND_ALPHA_ADD, 0, 63, 10);
                Exec_AddBlend(e, 0, BLEND_ALPHA_ADD, kKeep, 31, 30);
                Exec_AddScale(e, 2, 0, 512, 10);
                Exec_AddScale(e, 2, kKeep, 256, 30);
                Exec_AddShake(e, 1, 2, 1024, 0, 40);
            }
            Se_Play(kSe, 0);
            m->frames = 0;
            m->subState = 2;
            return 0;
        default:
            if (m->frames < 70)
                return 0;
            m->frames = 0;
            m->subState = 0;
            // Ranks 9, 19, 29 and the highest have a picture and go on to Reward; any other rank
            // goes straight to Input.
            m->state = Blocking_RewardOfRank(m->newRank).number > 0 ? BSEL_REWARD : BSEL_INPUT;
            return 1;
    }
}

void PlayTrack(int32_t track) {
    Bgm_FadeOut(100);
    Bgm_PlayFade(track, 100, 130, 0, 0);
}

// Runs in four steps: show the picture, let it come up, hold it until the player confirms, then
// fade it and bring back the menu music. A key or a left click anywhere counts as confirming.
int Reward(BlockingSelMode* m) {
    const bool confirm = Confirmed() || LeftClick();
    switch (m->subState) {
        case 0: {
            const BlockingReward r = Blocking_RewardOfRank(m->newRank);
            // Captures afresh, so that the backdrop of the picture is the menu as it stands now.
            ScreenCapture.Capture();
            ScreenCapture.FadeTo(31, 63, 100);
            char name[64];
            // The number is padded to two digits: reward 3 gives BlockingCg03.bmp.
            std::snprintf(name, sizeof name, "Bmp\\BatParts\\BlockingCg%02d.bmp", int(r.number));
            Host_Trace("blocking", std::string("reward ") + name);
            Task* t = TASK_CreateBitmap(name, nullptr, 0, 0, 2, kCategory);
            m->reward.task = TASK_Ref(t);
            if (t) {
                MenuTask_SetBlend(t, BLEND_ALPHA, 0);
                Exec_AddBlend(t, 0, BLEND_ALPHA, 0, 31, 100);
            }
            // The picture is marked as seen when it goes up, without waiting for the player to
            // confirm.
            Adv_SetVisualSeen(r.visual, 1);
            PlayTrack(r.track);
            m->frames = 0;
            m->subState = 1;
            return 0;
        }
        case 1:
            // Ends as soon as one of three things happens: the backdrop has finished fading, 30
            // frames have passed, or the player confirms.
            if (ScreenCapture.IsBusy() && m->frames < 30 && !confirm)
                return 0;
            m->frames = 0;
            m->subState = 2;
            return 0;
        case 2:
            // The picture stays for at least 30 frames of this step, so the press that cut the
            // previous step short cannot also dismiss it.
            if (m->frames < 30 || !confirm)
                return 0;
            if (Task* t = m->reward.Get()) {
                Exec_Clear(t, -1);
                // Starts from the current alpha, since the 100-frame fade-in may still be under
                // way. The kill follows in the same queue and so waits for the fade-out to end.
                Exec_AddBlend(t, 0, BLEND_ALPHA, kKeep, 0, 100);
                Exec_AddKill(t, 0);
            }
            m->frames = 0;
            m->subState = 3;
            return 0;
        default:
            // This wait is shorter than the 100-frame fade-out, so the picture can still be fading
            // while the player is already choosing.
            if (m->frames < 30 && !confirm)
                return 0;
            PlayTrack(kMenuTrack);
            m->frames = 0;
            m->subState = 0;
            m->state = BSEL_INPUT;
            return 1;
    }
}

// The first button (or, failing that, cell) the pointer takes this frame.
bool PointerMoves(BlockingSelMode* m) {
    // A resting pointer takes nothing, which leaves the keys free to move the selection away from
    // under it.
    if (!AdvMouse.moved)
        return false;
    const bool still = !AdvMouse.movedLast;
    for (int32_t c = 0; c < BLOCKING_CATEGORY_COUNT; ++c) {
        if (Hovered(m->buttons[c].Get(), still)) {
            // Pointing at a button just highlights it, and a click is needed to change the
            // category; pointing at a cell makes that stage current at once.
            m->HoverCategory(c);
            return true;
        }
    }
    for (int32_t k = 0; k < BLOCKING_CATEGORY_STAGES_MAX; ++k) {
        if (Hovered(m->cells[k].Get(), still)) {
            m->SelectStage(k, 0);
            return true;
        }
    }
    return false;
}

int Input(BlockingSelMode* m) {
    // When the pointer takes a widget, clicks and keys are left alone in that frame.
    if (PointerMoves(m))
        return 0;
    if (LeftClick()) {
        // The click must land on the highlighted button. The pointer may be resting, hence true.
        if (Hovered(m->buttons[m->hovered].Get(), true)) {
            m->SelectCategory(m->hovered, 0);
            return 0;
        }
        // Pointing has already made the cell current, so a click just confirms it. A click
        // elsewhere falls through to the key handling.
        if (m->position >= 0 && Hovered(m->cells[m->position].Get(), true)) {
            m->state = BSEL_CONFIRM;
            return 1;
        }
    }
    const uint16_t repeat = GameInput.repeat;
    if (m->focus == 0) {
        // Stepping off either end is allowed here, as SelectCategory wraps the number: from
        // category 0, left passes -1 and arrives at 32.
        if (repeat & BTN_LEFT)
            m->SelectCategory(m->category - 1, 0);
        else if (repeat & BTN_RIGHT)
            m->SelectCategory(m->category + 1, 0);
        else if (Cancelled()) {
            m->result = -1;
            Play(m, BSEL_SND_CANCEL);
            m->state = BSEL_CLOSE;
            return 1;
        } else if (Confirmed()) {
            // Confirming on the row does not choose a stage yet; it moves the focus down to the
            // first cell.
            m->SelectStage(0, 0);
        }
        return 0;
    }
    const int32_t n = BlockingCategories[m->category].count;
    const int32_t k = std::max(m->position, 0);
    if (repeat & BTN_LEFT) {
        // From the first column left wraps to the end of the same row, or to the last stage if the
        // row is short. With 10 stages, position 6 gives min(11, 9) = 9.
        m->SelectStage(k % kColumns ? k - 1 : std::min(k + kColumns - 1, n - 1), 0);
    } else if (repeat & BTN_RIGHT) {
        // At the end of a row, or on the last stage, right returns to the row's first cell: with
        // 10 stages, 9 goes to 6.
        m->SelectStage(k % kColumns < kColumns - 1 && k < n - 1 ? k + 1 : k - k % kColumns, 0);
    } else if (repeat & BTN_UP) {
        int32_t to = k - kColumns;
        if (k < kColumns) {
            // From the top row up wraps to the lowest filled cell of the column. With 10 stages,
            // position 2 gives 2 + 6 = 8; position 5 gives 11, which does not exist, so it comes
            // back to 5.
            to = k + kColumns * (n / kColumns);
            if (to >= n)
                to -= kColumns;
        }
        m->SelectStage(to, 0);
    } else if (repeat & BTN_DOWN) {
        // Down wraps to the top of the column when there is no cell below: with 10 stages, 8 goes
        // to 2.
        m->SelectStage(k + kColumns < n ? k + kColumns : k % kColumns, 0);
    } else if (Cancelled()) {
        // Cancelling in the grid leads back to the row instead of closing the menu. Mode 2 keeps
        // the cells, as the category does not change.
        m->SelectCategory(m->category, 2);
    } else if (Confirmed()) {
        m->state = BSEL_CONFIRM;
        return 1;
    }
    return 0;
}

int Confirm(BlockingSelMode* m) {
    m->result = Blocking_FirstStageOfCategory(m->category) + std::max(m->position, 0);
    // A position outside the category also reads as locked, so the number computed above is
    // withdrawn and the player goes on choosing.
    if (m->StageStateAt(m->position) == STAGE_LOCKED) {
        m->result = -1;
        Play(m, BSEL_SND_FAIL);
        m->state = BSEL_INPUT;
        return 0;
    }
    Play(m, BSEL_SND_SELECT);
    m->state = BSEL_CLOSE;
    return 1;
}

// Drops the widget 32 pixels while it fades out over frames, then deletes it.
void DropAway(MenuSprite& w, int32_t frames) {
    Task* t = w.Get();
    if (!t)
        return;
    // The position is read before the queues are cleared, and the drop starts from wherever the
    // widget is now. Without a sprite object it just fades.
    const SpriteObject* o = SprObj_Peek(TASK_MainSprite(t));
    Exec_Clear(t, -1);
    Exec_AddBlend(t, 0, BLEND_ALPHA, kKeep, 0, frames);
    Exec_AddKill(t, 0);
    if (o)
        Exec_AddMove(t, 1, o->x, o->y + 32, frames);
}

// The buttons and cells take 10 frames to go, the title and strip 15, the same as the backdrop.
// Wait therefore has one thing to watch, the backdrop, before the mode ends.
int Close(BlockingSelMode* m) {
    ScreenCapture.FadeTo(kKeep, 0, 15);
    for (MenuSprite& b : m->buttons)
        DropAway(b, 10);
    for (MenuSprite& c : m->cells)
        DropAway(c, 10);
    if (Task* t = m->title.Get()) {
        Exec_Clear(t, -1);
        Exec_AddMove(t, 1, -272, kKeep, 15);
        // The kill sits in queue 1 behind the move, so the title goes after it has slid out; the
        // strip's kill waits in queue 0 behind its fade.
        Exec_AddKill(t, 1);
    }
    if (Task* t = m->strip.Get()) {
        Exec_Clear(t, -1);
        Exec_AddBlend(t, 0, BLEND_FADE, kKeep, 0, 15);
        Exec_AddKill(t, 0);
    }
    for (MenuSprite* w :
         {&m->percent, &m->companion, &m->emblem, &m->categoryCursor, &m->stageCursor, &m->reward})
        w->Delete();
    m->state = BSEL_WAIT;
    return 0;
}

int Wait(BlockingSelMode* m) {
    if (ScreenCapture.IsBusy())
        return 0;
    // Released after the fade has ended, as the fade still needs the captured picture.
    ScreenCapture.Release();
    m->state = BSEL_END;
    return 0;
}

// Gives back the sprite file, sounds and sound effect and points the state at Open for the next
// use. The category, position, focus and result are left as they are, so the choice can still be
// read afterwards.
int End(BlockingSelMode* m) {
    if (m->sprFile >= 0)
        Spr_Free(m->sprFile, 1);
    m->sprFile = -1;
    // The widgets have removed themselves after their exit effects, so it is enough to forget the
    // references.
    for (MenuSprite& b : m->buttons)
        b = MenuSprite();
    for (MenuSprite& c : m->cells)
        c = MenuSprite();
    for (SoundBuffer*& s : m->sounds) {
        delete s;
        s = nullptr;
    }
    Se_Release(kSe);
    m->state = BSEL_OPEN;
    return 2;
}

// Indexed by BlockingSelState, so the handlers must stand in the order of that enumeration.
int (*const kStates[BSEL_STATES])(BlockingSelMode*) = {
    Open, Build, RankUp, Reward, Input, Confirm, Close, Wait, End,
};

}  // namespace

// The values are picture number, visual flag and music track: rank 19 gives picture 2, flag 685
// and track 4. RankUp reads number 0 as no picture.
BlockingReward Blocking_RewardOfRank(int32_t rank) {
    switch (rank) {
        case 9:
            return {1, 684, 25};
        case 19:
            return {2, 685, 4};
        case 29:
            return {3, 686, 7};
        case RECORD_RANK_MAX:
            return {4, 687, 2};
        default:
            return {0, 0, 0};
    }
}

// Leaves the category and the highlighted button untouched; ResetForTest clears those itself
// before calling this.
void BlockingSelMode::Reset() {
    focus = 0;
    position = -1;
    result = -1;
}

void BlockingSelMode::Start() {
    sprFile = Spr_FindFree();
    // If the file cannot be loaded the slot becomes -1, and the drawing code then skips its
    // pictures while the menu keeps working.
    if (sprFile >= 0 && !Spr_Load(sprFile, Path_Make("Bmp\\BatParts\\BlockingSel.spr"), 0))
        sprFile = -1;
    for (int32_t i = 0; i < BSEL_SOUNDS; ++i) {
        // Deletes a buffer left from an earlier start before replacing it; a null slot is harmless
        // to delete.
        delete sounds[i];
        sounds[i] = new SoundBuffer(AdvArchive, kSoundNames[i]);
    }
    for (MenuSprite& b : buttons)
        b = MenuSprite();
    for (MenuSprite& c : cells)
        c = MenuSprite();
    Se_Load(kSe);
    // The scenario's system variables open stage sets; only non-zero counts.
    const auto set = [](int32_t var) { return Config.SystemVars[var] != 0; };
    // Variable and set numbers do not match one to one: variable 1 opens set 6, 0 opens 7 and 9
    // opens 8, while set 1 comes with either variable 2 or 3. This must happen before Begin,
    // because the buttons and cells are drawn from the record.
    if (set(3)) {
        Blocking_UnlockStageSet(1);
        Blocking_UnlockStageSet(3);
    }
    if (set(2)) {
        Blocking_UnlockStageSet(1);
        Blocking_UnlockStageSet(2);
    }
    if (set(4))
        Blocking_UnlockStageSet(4);
    if (set(5))
        Blocking_UnlockStageSet(5);
    if (set(1))
        Blocking_UnlockStageSet(6);
    if (set(0))
        Blocking_UnlockStageSet(7);
    if (set(9))
        Blocking_UnlockStageSet(8);
    // Both outlive a single use of the menu and index the category table and the buttons, so they
    // are brought into range first.
    category = std::clamp(category, 0, BLOCKING_CATEGORY_COUNT - 1);
    hovered = std::clamp(hovered, 0, BLOCKING_CATEGORY_COUNT - 1);
    frames = 0;
    Begin();
}

void BlockingSelMode::ResetForTest() {
    if (sprFile >= 0)
        Spr_Free(sprFile, 1);
    for (SoundBuffer*& s : sounds) {
        delete s;
        s = nullptr;
    }
    state = 0;
    frames = 0;
    subState = 0;
    category = hovered = 0;
    newRank = 0;
    sprFile = -1;
    // The holders are emptied without deleting their tasks, unlike DeleteCells.
    for (MenuSprite* w :
         {&title, &percent, &companion, &emblem, &strip, &categoryCursor, &stageCursor, &reward})
        *w = MenuSprite();
    for (MenuSprite& b : buttons)
        b = MenuSprite();
    for (MenuSprite& c : cells)
        c = MenuSprite();
    Reset();
}

int BlockingSelMode::RunState() {
    return Mode_RunHandler(this, kStates);
}

int32_t BlockingSelMode::StageStateAt(int32_t k) const {
    // Anything outside the category, including position -1, counts as locked, so callers need no
    // range check of their own.
    if (k < 0 || k >= BlockingCategories[category].count)
        return STAGE_LOCKED;
    return SurvivalRecord.blockingStage[Blocking_FirstStageOfCategory(category) + k];
}

void BlockingSelMode::SetFocus(int32_t f) {
    // Nothing happens, and no sound plays, when the focus is already there; callers can therefore
    // set it on each move.
    if (f == focus)
        return;
    focus = f;
    const bool grid = f == 1;
    // The part without the focus is dimmed: with the grid active the strip goes to 16 and the
    // buttons to 24; with the row active these return to 31 and the cells go to 26.
    Level(strip, grid ? 16 : kNormal);
    for (MenuSprite& b : buttons)
        Level(b, grid ? 24 : kNormal);
    for (int32_t k = 0; k < BLOCKING_CATEGORY_STAGES_MAX; ++k) {
        if (k != position || !grid)
            Level(cells[k], grid ? kNormal : 26);
    }
    if (Task* t = stageCursor.Get()) {
        // The stage cursor is lit just while the grid has the focus. It flashes up once in 5
        // frames and then swings between 31 and 63, the loop skipping the first step.
        Exec_Clear(t, 0);
        if (grid) {
            Exec_AddBlend(t, 0, BLEND_ALPHA_ADD, 0, 63, 5);
            Exec_AddBlend(t, 0, BLEND_ALPHA_ADD, kKeep, 31, 30);
            Exec_AddWait(t, 0, 30);
            Exec_AddBlend(t, 0, BLEND_ALPHA_ADD, kKeep, 63, 30);
            Exec_AddLoop(t, 0, -1, 1);
        } else {
            MenuTask_SetBlend(t, BLEND_ALPHA_ADD, 0);
        }
    }
    Play(this, BSEL_SND_CURSOR);
}

void BlockingSelMode::DeleteCells() {
    for (MenuSprite& c : cells)
        c.Delete();
}

void BlockingSelMode::BuildCells(bool dropIn) {
    // The old cells go first; the new category may have fewer, and the holders beyond its count
    // must be empty, since SelectStage takes an empty holder to mean no stage.
    DeleteCells();
    const int32_t n = BlockingCategories[category].count;
    for (int32_t k = 0; k < n && k < BLOCKING_CATEGORY_STAGES_MAX; ++k) {
        const int32_t x = CellX(k), y = CellY(k);
        Task* t = TASK_CreateSurface(100, 116, x, dropIn ? y + 32 : y, 10, kCategory);
        cells[k].task = TASK_Ref(t);
        if (!t)
            continue;
        if (Surface* s = MenuTask_Surface(t))
            DrawCell(this, s, k);
        TASK_SetMouseRegion(t, 1, 4, nullptr, 0);
        if (!dropIn) {
            MenuTask_SetBlend(t, BLEND_FADE, focus == 1 ? kNormal : 26);
            continue;
        }
        MenuTask_SetBlend(t, BLEND_ALPHA, 0);
        // Each cell starts two frames after the one before it: cell 0 waits 1 frame, cell 5 waits
        // 11. The same wait stands in both queues, so the fade and the 32-pixel rise begin
        // together.
        Exec_AddWait(t, 0, 2 * k + 1);
        Exec_AddBlend(t, 0, BLEND_ALPHA, 0, 24, 10);
        // Switches from the alpha blend to the fade blend at 26, the level of cells while the row
        // has the focus.
        Exec_AddBlend(t, 0, BLEND_FADE, 26, 26, 0);
        Exec_AddWait(t, 1, 2 * k + 1);
        Exec_AddMove(t, 1, x, y, 10);
        Exec_AddShake(t, 1, 1, 512, 0, 10);
    }
}

void BlockingSelMode::SelectCategory(int32_t c, int32_t mode) {
    // Done before the early return below, so choosing the current category again still brings the
    // focus back to the row.
    SetFocus(0);
    if (c < 0)
        c = BLOCKING_CATEGORY_COUNT - 1;
    else if (c >= BLOCKING_CATEGORY_COUNT)
        c = 0;
    if (!buttons[c].Get() || (mode == 0 && c == category))
        return;
    Level(buttons[category], kNormal);
    if (mode != 2)
        DeleteCells();
    category = c;
    position = 0;
    // The highlighted button can differ from the current category when the pointer has moved on,
    // so its pulse is ended separately.
    Level(buttons[hovered], kNormal);
    hovered = c;
    Pulse(buttons[c], 48, 36);
    if (mode != 2)
        BuildCells(true);
    MoveTo(categoryCursor, ButtonX(c), ButtonY(c) - 2);
    // The stage cursor, invisible while the row has the focus, waits on the first cell to match
    // position 0.
    MoveTo(stageCursor, CellX(0), CellY(0));
    Play(this, BSEL_SND_CURSOR);
}

// Moves just the highlight; the current category and its cells stay until SelectCategory is
// called.
void BlockingSelMode::HoverCategory(int32_t c) {
    SetFocus(0);
    if (c < 0)
        c = BLOCKING_CATEGORY_COUNT - 1;
    else if (c >= BLOCKING_CATEGORY_COUNT)
        c = 0;
    if (!buttons[c].Get() || c == hovered)
        return;
    Level(buttons[hovered], kNormal);
    hovered = c;
    Pulse(buttons[c], 48, 36);
    Play(this, BSEL_SND_CURSOR);
}

void BlockingSelMode::SelectStage(int32_t k, int32_t force) {
    // A cell that does not exist is ignored before the focus changes, so asking for a missing
    // stage has no effect at all.
    if (k < 0 || k >= BLOCKING_CATEGORY_STAGES_MAX || !cells[k].Get())
        return;
    // Comes before the test for the same position, so that picking the current cell from the row
    // still moves the focus into the grid.
    SetFocus(1);
    if (!force && k == position)
        return;
    // The position is -1 until a category has been selected, and there is then no earlier cell to
    // calm.
    if (position >= 0 && position < BLOCKING_CATEGORY_STAGES_MAX)
        Level(cells[position], kNormal);
    position = k;
    Pulse(cells[k], 40, kNormal);
    MoveTo(stageCursor, CellX(k), CellY(k));
    Play(this, BSEL_SND_CURSOR);
}
