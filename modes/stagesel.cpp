/*
 * Lets the player pick the survival round to start from, and leaves the choice in result as an
 * entry counted from 0, or -1. Start turns the survival record into list counts and a first
 * position; the state handlers then run in order from Open to Leave, with Browse repeating until a
 * pick or a cancel. Each visible row is a surface painted once by SetupRow plus a glowing label,
 * so scrolling rebuilds the rows, while selecting only changes their brightness through
 * SelectLook. The list position is held both in first and in the scroll bar, and Browse and Scroll
 * keep the two equal. Release frees the tasks, sprite file and sounds but keeps result for whoever
 * reads it afterwards.
 */
#include "modes/stagesel.h"

#include <algorithm>
#include <string>

#include "adv/advgame.h"
#include "engine/capture.h"
#include "engine/exec.h"
#include "engine/sprite.h"
#include "engine/sprobj.h"
#include "modes/chrsel.h"
#include "modes/menusprite.h"
#include "modes/record.h"
#include "modes/survivalwaves.h"
#include "platform/gfx/blend.h"
#include "platform/host/host.h"
#include "platform/input/input.h"
#include "platform/io/gamestate.h"
#include "platform/io/path.h"

// With bestRound 20, startRoundGap 0 and lastRound 12 there are 26 entries, 21 of them open; first
// becomes 12 - 5 = 7 and the cursor row 5, which is entry 12. A list too short to centre starts at
// entry 0 with the cursor on its top row.
StageSelLayout StageSel_Layout(const BattleRecord& record) {
    StageSelLayout l;
    l.entries = record.bestRound + 6;
    l.selectable = l.entries - record.startRoundGap - 5;
    if (l.selectable < 2)
        l.selectable = 1;
    l.rows = std::min(l.entries, STAGESEL_ROWS);
    l.first =
        record.lastRound < l.selectable ? record.lastRound - l.rows / 2 : l.selectable - l.rows / 2;
    l.cursor = l.rows / 2;
    if (l.first < 0) {
        l.first = 0;
        l.cursor = 0;
    }
    // Never past the end of the list.
    l.first = std::min(l.first, l.entries - l.rows);
    return l;
}

// A reward, waiting or won, takes precedence over the bonus marker of a tenth round. Entry 9 is
// shown as round 10: with bestRound 9 that round was reached but not finished, so its bonus is
// still to come (0), and from bestRound 10 on it has passed (1).
StageSelRowLook StageSel_RowLook(const BattleRecord& record, int32_t character, int32_t entry) {
    StageSelRowLook look = {-1, entry > record.bestRound ? 1 : 0};
    const int32_t reward = Survival_FindReward(character, entry + 1, record.rewardTaken);
    if (reward >= 0)
        look.marker = 2;
    else if (reward == SURVIVAL_REWARD_TAKEN)
        look.marker = 3;
    else if ((entry + 1) % 10 == 0)
        look.marker = record.bestRound > entry ? 1 : 0;
    return look;
}

namespace {

constexpr int32_t kKeep = -999;
constexpr int32_t kCat = MENU_WIDGET_CATEGORY;
// The step equals the height of a row's surface, so rows touch without a gap: ten of them cover y
// 32 to 472.
constexpr int32_t kRowX = 36, kRowY0 = 32, kRowStep = 44;

enum StageSelAnim : int32_t {
    ANIM_ROW = 0,
    ANIM_LABEL = 1,
    ANIM_DIGITS = 2,
    ANIM_COUNT_DIGITS = 3,  // + 10: the multiplication sign
    ANIM_QUESTION = 4,
    ANIM_MARKERS = 5,
    ANIM_TITLE = 6,
};

// The order in which a row shows the aggregates of its wave.
constexpr int32_t kIconOrder[] = {
    33, 34, 35, 30, 31, 32, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48,
    49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67,
    68, 69, 70, 71, 25, 19, 20, 4,  5,  6,  7,  8,  9,  10, 13, 14, 17, 21, 22,
    23, 24, 72, 18, 26, 27, 28, 29, 73, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87,
};

int32_t Frm(const StageSelMode& m, int32_t anim, int32_t n = 0) {
    return MenuTask_Frame(m.sprFile, anim, n);
}

void Play(const StageSelMode& m, int32_t which) {
    MenuTask_PlaySound(m.sounds, which, "stagesel");
}

// The reference is emptied even when its task has already gone, so a second call does nothing.
void DeleteRef(TaskRef& r) {
    if (Task* t = TASK_Resolve(r))
        TASK_Delete(t);
    r = TaskRef{};
}

// The kill waits in slot 0 behind the fade, while the move runs beside it in slot 1. The reference
// is not cleared; Release deletes whatever has not ended by then.
void LeaveRight(TaskRef& r, int32_t mode) {
    Task* t = TASK_Resolve(r);
    if (!t)
        return;
    const SpriteObject* o = SprObj_Get(TASK_MainSprite(t));
    Exec_Clear(t, -1);
    Exec_AddBlend(t, 0, mode, kKeep, 0, 15);
    Exec_AddKill(t, 0);
    if (o)
        Exec_AddMove(t, 1, o->x + 32, o->y, 15);
}

int32_t FirstPicked() {
    return ChrSel.Result(1, 0);
}

}  // namespace

// Replaces whatever row r held. The picture is painted here once, so a change of entry needs a new
// call. Without a surface the row stays blank but still gets its entry and label.
void StageSelMode::SetupRow(int32_t r, int32_t entry, int32_t x) {
    StageSelRow& row = rows[r];
    DeleteRow(r);
    row.entry = entry;
    const int32_t y = kRowY0 + kRowStep * r;
    Task* t = TASK_CreateSurface(576, 44, x, y, 10, kCat);
    row.row = TASK_Ref(t);
    TASK_SetMouseRegion(t, 1, 4, nullptr, 0);
    if (Surface* s = MenuTask_Surface(t)) {
        Spr_DrawFrame(s, sprFile, Frm(*this, ANIM_ROW), 0, 44, BlendMode(0), 1);
        const StageSelRowLook look = StageSel_RowLook(SurvivalRecord, FirstPicked(), entry);
        if (look.marker >= 0)
            Spr_DrawFrame(s, sprFile, Frm(*this, ANIM_MARKERS, look.marker), 8, 20, BlendMode(0),
                          1);
        const int32_t shown = entry + 1;
        const int32_t digits = int32_t(std::to_string(shown).size());
        // The start moves 10 pixels left per digit to keep the number centred: round 7 begins at x
        // 70, round 120 at x 50.
        Spr_DrawNumber(s, 80 - 10 * digits, 37, sprFile, Frm(*this, ANIM_DIGITS), 10, shown, digits,
                       0, 1);
        if (look.unknown) {
            // The last of the fifteen marks starts at 144 + 28 * 14 = 536, inside the 576 pixel
            // surface.
            for (int32_t i = 0; i < 15; ++i)
                Spr_DrawFrame(s, sprFile, Frm(*this, ANIM_QUESTION), 144 + 28 * i, 16, BlendMode(0),
                              1);
        } else {
            SurvivalWaveSet wave;
            SurvivalWave(&wave, entry);
            const int32_t icons = BattleWorld.iconSprSlot;
            int32_t k = 0;
            // Only aggregates present in the wave use up a column, so k counts icons drawn, not
            // list positions. The smallest id listed is 4, which keeps the frame offset a - 4 from
            // going negative.
            for (const int32_t a : kIconOrder) {
                const int32_t count = wave.count[a];
                if (count <= 0)
                    continue;
                Spr_DrawFrame(s, icons, MenuTask_Frame(icons, 0, a - 4), 128 + 28 * k, 0,
                              BlendMode(0), 1);
                // A single enemy shows its icon alone. For two digits the multiplication sign
                // moves 4 pixels left to make room.
                if (count > 1) {
                    const int32_t signX = (count >= 10 ? 144 : 148) + 28 * k;
                    Spr_DrawFrame(s, sprFile, Frm(*this, ANIM_COUNT_DIGITS, 10), signX, 29,
                                  BlendMode(0), 1);
                    Spr_DrawNumber(s, 152 + 28 * k, 29, sprFile, Frm(*this, ANIM_COUNT_DIGITS), 4,
                                   count, 2, 1, 1);
                }
                ++k;
            }
        }
    }
    Task* label = TASK_CreateSprite(sprFile, Frm(*this, ANIM_LABEL), x, y + 4, 11, kCat);
    row.label = TASK_Ref(label);
    MenuTask_SetBlend(label, BLEND_ALPHA_ADD, 16);
}

void StageSelMode::DeleteRow(int32_t r) {
    DeleteRef(rows[r].row);
    DeleteRef(rows[r].label);
    rows[r].entry = -1;
}

// Clears slot 0 only, so a move in slot 1 goes on. An open row flashes to 56 and settles at 31, a
// closed one flashes to 31 and settles at 24; unselected they rest at 31 and 16. The selected
// label pulses between 63 and 8 until the next call clears its loop.
void StageSelMode::SelectLook(int32_t r, bool on) {
    if (r < 0 || r >= visibleRows)
        return;
    const bool open = Open(rows[r].entry);
    if (Task* t = TASK_Resolve(rows[r].row)) {
        Exec_Clear(t, 0);
        if (on) {
            Exec_AddBlend(t, 0, BLEND_FADE, kKeep, open ? 56 : 31, 5);
            Exec_AddBlend(t, 0, BLEND_FADE, kKeep, open ? 31 : 24, 15);
        } else {
            Exec_AddBlend(t, 0, BLEND_FADE, kKeep, open ? 31 : 16, 5);
        }
    }
    if (Task* l = TASK_Resolve(rows[r].label)) {
        Exec_Clear(l, 0);
        if (on) {
            Exec_AddBlend(l, 0, BLEND_ALPHA_ADD, kKeep, 63, 20);
            Exec_AddBlend(l, 0, BLEND_ALPHA_ADD, kKeep, 8, 20);
            Exec_AddLoop(l, 0, -1, 0);
        } else {
            Exec_AddBlend(l, 0, BLEND_ALPHA_ADD, kKeep, 16, 5);
        }
    }
}

// Choosing the current row again does nothing, so a pointer moving within it neither restarts the
// flash nor repeats the sound.
void StageSelMode::SelectRow(int32_t r) {
    if (r == cursor || r < 0 || r >= visibleRows)
        return;
    SelectLook(cursor, false);
    cursor = r;
    SelectLook(cursor, true);
    Play(*this, MENU_SE_CURSOR);
}

// With 26 entries and 10 rows, first stays within 0 to 16. A request that ends at the present
// position returns early, so pushing against either end is silent and rebuilds nothing.
void StageSelMode::Scroll(int32_t f, int32_t withBar) {
    f = std::clamp(f, 0, std::max(entryCount - visibleRows, 0));
    if (f == first)
        return;
    first = f;
    for (int32_t r = 0; r < STAGESEL_ROWS; ++r)
        DeleteRow(r);
    visibleRows = std::min(entryCount - first, STAGESEL_ROWS);
    for (int32_t r = 0; r < visibleRows; ++r) {
        SetupRow(r, first + r, kRowX);
        // New rows appear at full brightness, so closed ones are dimmed at once to the level
        // ListIn and SelectLook leave them at.
        if (!Open(first + r))
            MenuTask_SetBlend(TASK_Resolve(rows[r].row), BLEND_FADE, 16);
    }
    // The cursor keeps its screen row, so the selected entry shifts with the list: row 3 goes from
    // entry 8 to entry 9 when first goes from 5 to 6.
    cursor = std::min(cursor, visibleRows - 1);
    SelectLook(cursor, true);
    if (withBar)
        bar.SetPosition(first);
    Play(*this, MENU_SE_CURSOR);
}

// May be called repeatedly, since each handle is emptied once freed. The rows go before the sprite
// file whose frames their labels show.
void StageSelMode::Release() {
    for (int32_t r = 0; r < STAGESEL_ROWS; ++r)
        DeleteRow(r);
    bar.Release();
    DeleteRef(title);
    if (sprFile >= 0)
        Spr_Free(sprFile, 1);
    sprFile = -1;
    MenuTask_FreeSounds(sounds);
}

void StageSelMode::ResetForTest() {
    Release();
    result = -1;
    visibleRows = cursor = first = entryCount = selectableCount = 0;
    state = 0;
    frames = 0;
    subState = 0;
}

// Reads SurvivalRecord once; the counts then stay fixed while the list is open. No row is created
// yet, that is left to ListIn.
void StageSelMode::Start() {
    sprFile = MenuTask_LoadSpriteFile(STAGESEL_SPRITE_FILE);
    const StageSelLayout l = StageSel_Layout(SurvivalRecord);
    entryCount = l.entries;
    selectableCount = l.selectable;
    visibleRows = l.rows;
    first = l.first;
    cursor = l.cursor;
    result = -1;
    for (StageSelRow& r : rows)
        r = StageSelRow{};
    bar = MenuScrollBar{};
    MenuTask_LoadSounds(sounds);
    subState = 0;
    frames = 0;
    Host_Trace("stagesel", "entries " + std::to_string(entryCount) + " open " +
                               std::to_string(selectableCount) + " first " + std::to_string(first) +
                               " cursor " + std::to_string(cursor));
    Begin();
}

// ---------------------------------------------------------------------------
// The states.

namespace {

// The screen is captured before the title exists, so the frozen copy does not contain it. The two
// moves share slot 1 and run one after the other: fast to x -20, then gently to 0.
int Open(StageSelMode* m) {
    ScreenCapture.Capture();
    ScreenCapture.FadeTo(31, 24, 60);
    Task* t = TASK_CreateSprite(m->sprFile, Frm(*m, ANIM_TITLE), -100, 4, 11, kCat);
    m->title = TASK_Ref(t);
    if (t) {
        Exec_AddMove(t, 1, -20, 4, 10);
        Exec_AddMove(t, 1, 0, 4, 10);
    }
    Play(*m, MENU_SE_MENU);
    m->frames = 0;
    m->subState = 0;
    m->state = STAGESEL_LIST_IN;
    return 0;
}

// Has two phases told apart by subState: after 5 frames the rows are created off screen and sent
// in, and 30 frames later the cursor is lit.
int ListIn(StageSelMode* m) {
    if (m->subState == 0) {
        if (m->frames < 5)
            return 0;
        for (int32_t r = 0; r < m->visibleRows; ++r) {
            m->SetupRow(r, m->first + r, -160);
            const bool open = m->Open(m->first + r);
            if (Task* t = TASK_Resolve(m->rows[r].row)) {
                Exec_AddMove(t, 1, 4, kRowY0 + kRowStep * r, 5);
                Exec_AddMove(t, 1, kRowX, kRowY0 + kRowStep * r, 15);
                if (open) {
                    // Starts the row invisible. It glows in additively over 20 frames, and the
                    // last step changes it to plain drawing at full level.
                    MenuTask_SetBlend(t, BLEND_ALPHA_ADD, 0);
                    Exec_AddBlend(t, 0, BLEND_ALPHA_ADD, 0, 31, 20);
                    Exec_AddBlend(t, 0, 0, 31, 31, 1);
                } else {
                    Exec_AddBlend(t, 0, BLEND_FADE, 0, 16, 15);
                }
            }
            if (Task* l = TASK_Resolve(m->rows[r].label)) {
                Exec_AddMove(l, 1, 4, kRowY0 + kRowStep * r + 4, 5);
                Exec_AddMove(l, 1, kRowX, kRowY0 + kRowStep * r + 4, 15);
                MenuTask_SetBlend(l, BLEND_ALPHA_ADD, 0);
                Exec_AddBlend(l, 0, BLEND_ALPHA_ADD, 0, 16, 20);
            }
        }
        m->bar.Create(614, 40, 472, m->entryCount, m->visibleRows, m->first);
        m->subState = 1;
        m->frames = 0;
        return 0;
    }
    // The longest row animation takes 21 frames. Waiting 30 lets them end before SelectLook clears
    // slot 0, which would cut a fade short.
    if (m->frames < 30)
        return 0;
    m->cursor = std::clamp(m->cursor, 0, m->visibleRows - 1);
    m->SelectLook(m->cursor, true);
    m->state = STAGESEL_BROWSE;
    return 0;
}

int Browse(StageSelMode* m) {
    // A drag of the bar is taken over first, with withBar 0 because the bar already stands at the
    // new position.
    m->bar.Update();
    if (m->bar.position != m->first)
        m->Scroll(m->bar.position, 0);
    // The pointer selects only in a frame in which it moved; at rest it would pull the cursor back
    // after each key press.
    if (AdvMouse.moved) {
        for (int32_t r = 0; r < m->visibleRows; ++r) {
            if (MenuTask_PointerSelects(TASK_Resolve(m->rows[r].row))) {
                m->SelectRow(r);
                break;
            }
        }
    }
    const uint16_t keys = GameInput.repeat;
    // Scroll clamps its argument, so a page left from first 4 asks for -6 and lands on 0.
    if (keys & BTN_LEFT)
        m->Scroll(m->first - STAGESEL_ROWS, 1);
    if (keys & BTN_RIGHT)
        m->Scroll(m->first + STAGESEL_ROWS, 1);
    if (keys & BTN_UP) {
        if (m->cursor == 0)
            m->Scroll(m->first - 1, 1);
        else
            m->SelectRow(m->cursor - 1);
    }
    if (keys & BTN_DOWN) {
        if (m->cursor == m->visibleRows - 1)
            m->Scroll(m->first + 1, 1);
        else
            m->SelectRow(m->cursor + 1);
    }
    if (WheelDelta > 0)
        m->Scroll(m->first - 1, 1);
    else if (WheelDelta < 0)
        m->Scroll(m->first + 1, 1);
    // Tested before the pick, so cancel wins when both come in the same frame.
    if (Inp_MenuKey(GameInput, AdvMouse.buttons, 1, 0)) {
        m->result = -1;
        Play(*m, MENU_SE_CANCEL);
        m->state = STAGESEL_CLOSE;
        return 1;
    }
    // Mouse buttons are withheld from the confirm test below, so a click counts only over the
    // selected row and not anywhere on the screen.
    const bool click = (AdvMouse.buttons & ADVMOUSE_LEFT_PRESSED) != 0 &&
                       MenuTask_Hovered(TASK_Resolve(m->rows[m->cursor].row));
    if (!Inp_MenuKey(GameInput, 0, 0, 0) && !click)
        return 0;
    // Written even for a closed entry, which keeps the list open; the value is final only once the
    // state becomes STAGESEL_CLOSE.
    m->result = m->first + m->cursor;
    if (m->result < m->entryCount && m->result < m->selectableCount) {
        Play(*m, MENU_SE_SELECT);
        m->state = STAGESEL_CLOSE;
        return 1;
    }
    Play(*m, MENU_SE_FAIL);
    return 0;
}

// Goes through all ten rows, since LeaveRight skips those without a task. The title's kill is
// queued behind its move in slot 1, so it vanishes only after sliding out.
int Close(StageSelMode* m) {
    ScreenCapture.FadeTo(kKeep, 31, 15);
    for (StageSelRow& r : m->rows) {
        LeaveRight(r.row, BLEND_FADE);
        LeaveRight(r.label, BLEND_ALPHA_ADD);
    }
    m->bar.Release();
    if (Task* t = TASK_Resolve(m->title)) {
        Exec_Clear(t, -1);
        Exec_AddMove(t, 1, -272, 4, 15);
        Exec_AddKill(t, 1);
    }
    m->frames = 0;
    m->state = STAGESEL_WAIT;
    return 0;
}

// Waits for the capture to finish brightening, but no longer than 60 frames, so a fade that does
// not end cannot hold the mode here.
int Wait(StageSelMode* m) {
    if (ScreenCapture.IsBusy() && m->frames < 60)
        return 0;
    ScreenCapture.Release();
    m->state = STAGESEL_LEAVE;
    return 1;
}

int Leave(StageSelMode* m) {
    m->Release();
    Host_Trace("stagesel", "result " + std::to_string(m->result));
    // Puts the state back so that the next run begins with Open again.
    m->state = STAGESEL_OPEN;
    return 2;
}

// Indexed by state, so the order must match StageSelState. A handler returns 0 to wait for the
// next frame, 1 to run the new state at once and 2 when the mode is done.
int (*const kHandlers[STAGESEL_STATES])(StageSelMode*) = {
    Open, ListIn, Browse, Close, Wait, Leave,
};

}  // namespace

int StageSelMode::RunState() {
    return Mode_RunHandler(this, kHandlers);
}
