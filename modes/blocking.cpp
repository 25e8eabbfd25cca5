// The blocking training: its start, its nine states and the battle
// engine's two hooks (the opponent's scripted pad, the block counter).
#include "modes/blocking.h"

#include <algorithm>
#include <string>

#include "adv/advgame.h"
#include "battle/battle.h"
#include "battle/camera.h"
#include "battle/frames.h"
#include "battle/map.h"
#include "battle/meka.h"
#include "battle/motion.h"
#include "battle/object.h"
#include "battle/scenario.h"
#include "battle/world.h"
#include "engine/capture.h"
#include "engine/exec.h"
#include "engine/se.h"
#include "engine/sprite.h"
#include "engine/sprobj.h"
#include "engine/task.h"
#include "modes/blockingstages.h"
#include "modes/modes.h"
#include "modes/record.h"
#include "platform/gfx/blend.h"
#include "platform/host/host.h"
#include "platform/input/input.h"
#include "platform/io/debug.h"
#include "platform/io/path.h"

namespace {

// Passed for a coordinate, scale or level that a step should leave as it is, so a widget can slide
// along one axis without its other coordinate being known.
constexpr int32_t kKeep = -999;
constexpr int32_t kSe = 235;
// The opponent's actor slot.
constexpr int32_t kOpponentSlot = 1;
// The HUD's tasks: the category the battle's clean-up leaves alone.
constexpr int32_t kHudCategory = 8;
constexpr int32_t kViewWidth = 640;
// Gauges are stored in 4096ths of a unit; RefillActor takes whole units and converts them.
constexpr int32_t kGaugeUnit = 4096;

// Animations of "Blocking.spr".
enum : int32_t {
    ANIM_DIGITS = 0,
    ANIM_PANEL = 1,
    ANIM_LETTERS = 2,
    ANIM_FAILED = 3,
    ANIM_START = 4,
    ANIM_CLEAR_MARK = 5,
    ANIM_MENU = 6,  // the frame, its two items, the cursor
    ANIM_GRADES = 7,
};

// Bullets the attack-over test lets stay while they follow an actor.
bool LingeringMove(int32_t move) {
    // The range 46 to 64 has a hole at 51, so 50 and 52 pass and 51 does not. IsAttackOver also
    // requires the bullet to have a link parent.
    return move == 23 || move == 24 || move == 86 || (move >= 46 && move <= 64 && move != 51);
}

bool EscapeOrRightClick() {
    return Inp_MenuKey(GameInput, 0, 3, 0) || (AdvMouse.buttons & ADVMOUSE_RIGHT_PRESSED);
}

// The index is not checked here. SetUp tests m->valid before its first call; any new caller has to
// be sure of a valid stage too.
const BlockingStage& StageOf(const BlockingMode* m) {
    return BlockingStages[m->stage];
}

// Gives -1 when there is no sprite file or the animation has no first frame, which makes MakeHud
// create nothing. The offset n is not checked against the animation's length.
int32_t Frm(int32_t file, int32_t anim, int32_t n = 0) {
    const int32_t first = file >= 0 ? Spr_GetAnimFrame(file, anim, 0) : -1;
    return first >= 0 ? first + n : -1;
}

// A HUD task of the mode's sprite file (none without the file).
Task* MakeHud(MenuSprite* holder, int32_t file, int32_t frame, int32_t x, int32_t y,
              int32_t priority) {
    // The old widget goes first, so a holder refilled on each attempt, such as the banner, does
    // not leave its previous task on screen.
    holder->Delete();
    Task* t = file >= 0 && frame >= 0 ? TASK_CreateSprite(file, frame, x, y, priority, kHudCategory)
                                      : nullptr;
    // Stored even when no task was made, so the holder does not keep a reference to the task just
    // deleted.
    holder->task = TASK_Ref(t);
    return t;
}

void SetFrame(const MenuSprite& holder, int32_t frame) {
    if (Task* t = holder.Get()) {
        // Steps are queued per channel, the second argument. Emptying channel 2 first makes the
        // new frame take effect instead of waiting behind older steps.
        Exec_Clear(t, 2);
        Exec_AddSetFrame(t, 2, frame);
    }
}

// Fades the widget out over frames and deletes it.
void FadeAway(MenuSprite& holder, int32_t frames) {
    if (Task* t = holder.Get()) {
        // Channel -1 clears all channels, so no earlier move, pulse or kill interferes. The kill
        // is queued behind the blend in the same channel and so waits until the fade is done.
        Exec_Clear(t, -1);
        Exec_AddBlend(t, 0, BLEND_ALPHA, kKeep, 0, frames);
        Exec_AddKill(t, 0);
    }
}

// Slides the widget to x over frames and deletes it.
void SlideAway(MenuSprite& holder, int32_t x, int32_t frames) {
    if (Task* t = holder.Get()) {
        Exec_Clear(t, -1);
        Exec_AddMove(t, 1, x, kKeep, frames);
        Exec_AddKill(t, 1);
    }
}

// A banner coming in from the left at y, staying 40 frames and leaving.
void ShowBanner(BlockingMode* m, int32_t anim, int32_t y) {
    // The steps share channel 1 and run in turn: 10 frames in, 20 of slow drift, 40 at rest and 10
    // out, 80 in all. That fits within the 100 frames Failure lasts.
    if (Task* t = MakeHud(&m->banner, m->sprFile, Frm(m->sprFile, anim), -160, y, 11)) {
        Exec_AddMove(t, 1, -40, kKeep, 10);
        Exec_AddMove(t, 1, -32, kKeep, 20);
        Exec_AddWait(t, 1, 40);
        Exec_AddMove(t, 1, -160, kKeep, 10);
        Exec_AddKill(t, 1);
    }
}

void ShowClearMark(BlockingMode* m) {
    // Success calls this on each frame from 50 on, and the stage may have been cleared before;
    // without this test the mark would restart its animation each time.
    if (m->clearMark.Get())
        return;
    if (Task* t =
            MakeHud(&m->clearMark, m->sprFile, Frm(m->sprFile, ANIM_CLEAR_MARK), 500, 40, 10)) {
        Exec_AddScale(t, 1, 512, 460, 30);
        Exec_AddScale(t, 1, kKeep, 256, 10);
        for (int32_t i = 0; i < 2; ++i) {
            Exec_AddScale(t, 1, kKeep, 288, 3);
            Exec_AddScale(t, 1, kKeep, 256, 3);
        }
        Exec_AddBlend(t, 0, BLEND_ALPHA, 4, 31, 20);
    }
}

uint8_t& StageState(const BlockingMode* m) {
    // A reference into the survival record, so assigning to it changes the progress that End
    // saves.
    return SurvivalRecord.blockingStage[m->stage];
}

// ---------------------------------------------------------------------------
// The states.

int SetUp(BlockingMode* m) {
    // Start lets the mode begin even with a bad stage number; it ends here, with the same result
    // as End, before the stage table is read.
    if (!m->valid)
        return 2;
    const BlockingStage& s = StageOf(m);
    MAP_SetRandomStage(-1);
    const int32_t middle = BattleMap.width / 2;
    sMap_Scroll(middle, 0);
    m->player = TASK_Ref(Bat_PlayerTask());
    Meka_Load(m->opponent);
    Meka_Place(kOpponentSlot, m->opponent, 2, 1, s.distance + middle, 0, 0, 2, 256, 0, 0, 1, -1);
    // Taken after Meka_Place, which puts the opponent into the slot.
    m->enemy = TASK_Ref(Meka_SlotTask(kOpponentSlot));
    Bat_SetupRound();
    // No time limit.
    BattleWorld.tokens[0] = 999;
    BattleWorld.tokens[1] = 999;
    MAP_SetQuakeDecay(2048, 2048);
    if (BattleWorld.playerSlot >= 0)
        sMap_Scroll_RockZure(BattleWorld.playerSlot, 15, 0);
    sMap_ScrollSpeed(32, 32, 32);
    SCR_SlowMotion(1, 100, 100);

    const int32_t file = m->sprFile;
    // Only the last two decimal digits are shown: 12 gives 1 and 2. A count of 5 gives a leading
    // 0, which DrawCounter hides when the first attempt starts.
    const int32_t tens = std::max((s.count / 10) % 10, 0), units = s.count % 10;
    const int32_t digitValue[2] = {tens, units};
    const int32_t digitX[2] = {88, 124};
    for (int32_t i = 0; i < 2; ++i) {
        if (Task* t = MakeHud(&m->digits[i], file, Frm(file, ANIM_DIGITS, digitValue[i]), digitX[i],
                              48, 11)) {
            Exec_AddScale(t, 1, 128, 256, 20);
            Exec_AddBlend(t, 0, BLEND_ALPHA, 0, 31, 20);
        }
    }
    if (Task* t = MakeHud(&m->panel, file, Frm(file, ANIM_PANEL), 0, 156, 12)) {
        Exec_AddMove(t, 1, kKeep, 120, 20);
        Exec_AddMove(t, 1, kKeep, 94, 30);
        Exec_AddBlend(t, 0, BLEND_ALPHA, 0, 31, 30);
    }
    if (Task* t = MakeHud(&m->emblem, file, Frm(file, ANIM_GRADES, s.grade), 8, 80, 12)) {
        Exec_AddScale(t, 1, 0, 480, 10);
        Exec_AddScale(t, 1, kKeep, 512, 20);
        Exec_AddScale(t, 1, kKeep, 256, 5);
        Exec_AddShake(t, 2, 2, 1024, 0, 30);
    }
    MakeHud(&m->menuFrame, file, Frm(file, ANIM_MENU), 0, 140, 12);
    MakeHud(&m->menuItems[0], file, Frm(file, ANIM_MENU, 1), 96, 150, 12);
    MakeHud(&m->menuItems[1], file, Frm(file, ANIM_MENU, 2), 96, 175, 12);
    MakeHud(&m->cursor, file, Frm(file, ANIM_MENU, 3), 82, 148, 13);
    // Has to follow the creation of the items and the cursor, since it dims and moves those
    // widgets. It also starts the quit window, so a press early in the first attempt closes the
    // mode.
    m->SetChoice(1);

    // Setting up an open stage is enough to mark it played; a cleared stage keeps its state and
    // shows its mark from the start.
    uint8_t& state = StageState(m);
    if (state == STAGE_CLEARED)
        ShowClearMark(m);
    else if (state == STAGE_OPEN)
        state = STAGE_PLAYED;
    m->state = BLOCK_UNUSED;
    return 1;
}

int ToAttempt(BlockingMode* m) {
    m->state = BLOCK_ATTEMPT;
    return 1;
}

// Both actors' life full and their move gauges set as the attempt wants.
void RefillActor(Task* t, int32_t red) {
    BattleObject* o = Bat_Obj(t);
    MekaSlot* s = Meka_SlotOf(t);
    if (!o || !s)
        return;
    for (LifeBlock& lb : o->life)
        lb.life = lb.max;
    GaugePair& g = s->gauges;
    const int32_t length = std::max(g.length, 0);
    // Red is capped at the gauge length and blue gets the rest, so the two always fill the gauge.
    // With length 8 and red 2, red becomes 8192 and blue 24576.
    const int32_t r = std::min(red, length);
    g.red = r * kGaugeUnit;
    g.blue = (length - r) * kGaugeUnit;
}

int Attempt(BlockingMode* m) {
    const BlockingStage& s = StageOf(m);
    m->attempt++;
    m->blocks = 0;
    // Must be set before the AddCounter call below, which draws this value.
    m->counter = s.count;
    Task* player = TASK_Resolve(m->player);
    Task* enemy = TASK_Resolve(m->enemy);
    // Used just to redraw: a delta of 0 leaves the counter alone and counts no block, and passing
    // the player as victim gets past the hook's filter.
    BlockingMode::AddCounter(nullptr, player, 0);
    RefillActor(player, 2);
    if (const MekaSlot* es = Meka_SlotOf(enemy))
        RefillActor(enemy, std::min(es->gauges.length, 3));
    // Both actors return to equal distances from the middle, keeping their heights. With a width
    // of 1280 and a distance of 100 they stand at 540 and 740.
    const int32_t middle = BattleMap.width / 2;
    if (player)
        TASK_SetPosition(player, middle - s.distance, player->position->now.y);
    if (enemy)
        TASK_SetPosition(enemy, middle + s.distance, enemy->position->now.y);
    for (Task* t : {player, enemy}) {
        if (t)
            Meka_SetState(t, kKeep, 0, 1);
    }
    Bat_Reset(0);
    if (BattleWorld.playerSlot >= 0)
        Meka_SetFacing(BattleWorld.playerSlot, 1);
    Meka_SetFacing(kOpponentSlot, 0);
    // The offset is 320 * 25 / 100 = 80, so the view is set 80 to the left of the middle, towards
    // the player.
    sMap_Scroll(middle - (kViewWidth / 2) * 25 / 100, 0);
    // Each retry comes through here, so the previous battle is ended before the next one begins.
    Bat_End();
    Bat_Begin(1, 1, 0, 1, 0);
    ShowBanner(m, ANIM_START, 240);
    m->frames = 0;
    m->subState = 0;
    m->state = BLOCK_FIGHT;
    return 0;
}

// Judges the attempt once the attack is over.
int Fight(BlockingMode* m) {
    if (EscapeOrRightClick()) {
        m->Decide();
        return 1;
    }
    // The countdown runs only in this state and only while quitting is selected. When it runs out
    // the selection falls back to retry, so a later press restarts the attempt instead of closing.
    if (m->choice == 1 && --m->choiceTimer <= 0)
        m->SetChoice(0);
    if (!m->IsAttackOver())
        return 0;
    const BlockingStage& s = StageOf(m);
    // AddCounter stops at 0, so blocking more often than the stage asks still counts as cleared.
    const bool cleared = m->counter < 1;
    Host_Trace("blocking", "stage " + std::to_string(m->stage) + " attempt " +
                               std::to_string(m->attempt) + " blocks " + std::to_string(m->blocks) +
                               " of " + std::to_string(s.count) + " cleared " +
                               std::to_string(cleared ? 1 : 0));
    if (cleared) {
        uint8_t& state = StageState(m);
        // Points are given for the first clear only: grade 2 adds 3 points, and clearing the stage
        // again adds none.
        if (state != STAGE_CLEARED) {
            state = STAGE_CLEARED;
            SurvivalRecord.blockingPoints += uint32_t(s.grade + 1);
        }
    }
    // Success and Failure measure their length with frames and do their entry work while subState
    // is 0, so both are reset before the change of state.
    m->frames = 0;
    m->subState = 0;
    m->state = cleared ? BLOCK_SUCCESS : BLOCK_FAILURE;
    return 1;
}

void ShowLetters(BlockingMode* m) {
    const int32_t grade = StageOf(m).grade;
    for (int32_t i = 0; i < BLOCKING_LETTERS; ++i) {
        Task* t =
            MakeHud(&m->letters[i], m->sprFile, Frm(m->sprFile, ANIM_LETTERS, i), 272, 320, 11);
        if (!t)
            continue;
        // Makes the letter invisible at once; otherwise the later letters would show at their
        // starting point while they wait for their turn.
        Exec_AddBlend(t, 0, BLEND_ALPHA_ADD, 0, 0, 0);
        if (i > 0) {
            // The same delay goes into all three channels to keep blend, path and scale in step.
            // Letter 3 starts 6 frames after letter 0.
            Exec_AddWait(t, 0, 2 * i);
            Exec_AddWait(t, 1, 2 * i);
            Exec_AddWait(t, 2, 2 * i);
        }
        Exec_AddBlend(t, 0, BLEND_ALPHA_ADD, 0, 31, 5);
        Exec_AddBlend(t, 0, BLEND_ALPHA_ADD, kKeep, 56, 5);
        Exec_AddBlend(t, 0, BLEND_ALPHA_ADD, kKeep, 31, 10);
        Exec_AddScale(t, 2, 128, 192, 22);
        Exec_AddScale(t, 2, kKeep, 256, 5);
        // The hold grows with the grade. Letter 0 at grade 0 lives 22 + 5 + 40 + 10 = 77 frames
        // before the kill at the end of this channel.
        Exec_AddWait(t, 2, (grade + 4) * 10);
        Exec_AddScale(t, 2, kKeep, 460, 10);
        Exec_AddKill(t, 2);
        // The letters rise from one point and spread out, their spacing growing from 48 to 104.
        // The five legs take 27 frames, as long as the first two scale steps, so a letter lands at
        // normal size and then shakes.
        const int32_t path[5][2] = {{184 + 48 * i, 160},
                                    {136 + 64 * i, 100},
                                    {88 + 80 * i, 90},
                                    {40 + 96 * i, 100},
                                    {24 + 104 * i, 160}};
        const int32_t frames[5] = {4, 4, 4, 10, 5};
        for (int32_t k = 0; k < 5; ++k)
            Exec_AddMove(t, 1, path[k][0], path[k][1], frames[k]);
        Exec_AddShake(t, 1, 2, 768, 0, 20);
    }
    Se_Play(kSe, 0);
}

int Success(BlockingMode* m) {
    if (EscapeOrRightClick()) {
        m->Decide();
        return 1;
    }
    if (m->subState == 0) {
        ShowLetters(m);
        m->subState = 1;
        return 0;
    }
    if (m->frames >= 50)
        ShowClearMark(m);
    // Grade 0 lasts 50 frames and grade 2 lasts 130. Then the same stage is attempted again; the
    // loop ends when the player quits through Decide.
    if (m->frames < uint32_t(StageOf(m).grade * 40 + 50))
        return 0;
    m->state = BLOCK_ATTEMPT;
    return 1;
}

int Failure(BlockingMode* m) {
    if (EscapeOrRightClick()) {
        m->Decide();
        return 1;
    }
    if (m->subState == 0) {
        ShowBanner(m, ANIM_FAILED, 280);
        m->subState = 1;
        return 0;
    }
    if (m->frames < 100)
        return 0;
    m->state = BLOCK_ATTEMPT;
    return 1;
}

int Close(BlockingMode* m) {
    // Captured before the battle is taken down, so the fade to black works on a picture that still
    // has the actors in it.
    ScreenCapture.Capture();
    ScreenCapture.FadeTo(31, 0, 15);
    Bat_End();
    Meka_Release(m->opponent);
    Meka_Remove(kOpponentSlot);
    for (MenuSprite& d : m->digits)
        FadeAway(d, 15);
    FadeAway(m->panel, 15);
    if (Task* t = m->emblem.Get()) {
        Exec_Clear(t, -1);
        Exec_AddScale(t, 1, kKeep, 0, 15);
        Exec_AddKill(t, 1);
    }
    SlideAway(m->menuFrame, -160, 10);
    for (MenuSprite& item : m->menuItems)
        SlideAway(item, -160, 10);
    SlideAway(m->cursor, -160, 10);
    SlideAway(m->banner, -160, 10);
    for (MenuSprite& l : m->letters)
        FadeAway(l, 10);
    FadeAway(m->clearMark, 10);
    m->state = BLOCK_WAIT;
    return 0;
}

int Wait(BlockingMode* m) {
    // Holds the mode until the capture's 15-frame fade is over; the widgets sent away in Close
    // need at most the same time.
    if (ScreenCapture.IsBusy())
        return 0;
    m->state = BLOCK_END;
    return 1;
}

// The capture stays on screen, black, for what the scenario does next.
int End(BlockingMode* m) {
    // Freed here and not in Close, because the widgets leaving the screen still draw from this
    // file.
    if (m->sprFile >= 0)
        Spr_Free(m->sprFile, 1);
    m->sprFile = -1;
    Se_Release(kSe);
    SurvivalMode::SaveRecord();
    // Start does not assign a state in its own body, so the machine is put back to its beginning
    // here for the next run.
    m->state = BLOCK_SETUP;
    return 2;
}

// Indexed by the state value, so the order must match the state enum. The usual path is SetUp,
// ToAttempt, Attempt, Fight, then Success or Failure and back to Attempt; Decide leads to Attempt
// or to Close, Wait and End. Handlers return 0 to wait or once a step has been started, 1 after
// choosing the next state, and 2 to finish.
int (*const kStates[BLOCK_STATES])(BlockingMode*) = {
    SetUp, ToAttempt, Fight, Success, Failure, Attempt, Close, Wait, End,
};

}  // namespace

BlockingMode::BlockingMode() : BattleModeObject(GM_BLOCKING, MODEFRAME_FIGHTING) {}

void BlockingMode::Start(int32_t s, int32_t) {
    stage = s;
    valid = s >= 0 && s < BLOCKING_STAGE_COUNT;
    attempt = blocks = 0;
    counter = 0;
    choice = 1;
    choiceTimer = 0;
    if (!valid) {
        Sys_DebugPrint("BlockingMode::Start: no stage %d", s);
        opponent = 0;
        Begin();
        return;
    }
    opponent = BlockingStages[s].opponent;
    sprFile = Spr_FindFree();
    // Without the file the mode still runs: Frm gives -1, MakeHud makes no widgets, and the
    // drawing code skips empty holders.
    if (sprFile >= 0 && !Spr_Load(sprFile, Path_Make("Bmp\\BatParts\\Blocking.spr"), 0))
        sprFile = -1;
    Se_Load(kSe);
    frames = 0;
    Begin();
}

void BlockingMode::ResetForTest() {
    if (sprFile >= 0)
        Spr_Free(sprFile, 1);
    state = 0;
    frames = 0;
    subState = 0;
    stage = valid = opponent = counter = 0;
    choice = 1;
    choiceTimer = attempt = blocks = 0;
    sprFile = -1;
    player = enemy = TaskRef();
    for (MenuSprite* w : {&banner, &clearMark, &digits[0], &digits[1], &panel, &menuFrame,
                          &menuItems[0], &menuItems[1], &cursor, &emblem})
        *w = MenuSprite();
    for (MenuSprite& l : letters)
        l = MenuSprite();
}

int BlockingMode::RunState() {
    return Mode_RunHandler(this, kStates);
}

ModeFrameKind BlockingMode::FrameKind() const {
    // The result states still count as fighting although the attempt has been judged; the
    // remaining states, Attempt included, are plain screen frames.
    return state == BLOCK_FIGHT || state == BLOCK_SUCCESS || state == BLOCK_FAILURE
               ? MODEFRAME_FIGHTING
               : MODEFRAME_SCREEN;
}

void BlockingMode::MakeCpuInput(uint16_t* pad) {
    const BlockingMode& m = Blocking;
    if (!pad || !m.valid)
        return;
    const MekaSlot& s = MekaSlots[kOpponentSlot];
    // The script is read by the opponent's own frame count, the clock IsAttackOver also uses, so
    // the pad and the judging stay together. The scripted buttons are added to what the pad
    // already holds.
    const uint32_t f = s.inUse ? uint32_t(s.frames) : 0;
    *pad |= Blocking_StagePad(m.stage, f);
}

void BlockingMode::AddCounter(Task* attacker, Task* victim, int32_t delta) {
    BlockingMode& m = Blocking;
    Task* player = TASK_Resolve(m.player);
    if (!victim || victim != player)
        return;
    // Hits from an object whose parent is the player are ignored. A null attacker passes, as in
    // the redraw from Attempt.
    if (attacker) {
        const BattleObject* o = Bat_Obj(attacker);
        if (o && TASK_Resolve(o->parent) == player)
            return;
    }
    // Counts calls, not amounts: a delta of -2 adds one block and takes 2 off the counter. A
    // positive delta raises the counter and counts no block.
    if (delta < 0)
        m.blocks++;
    m.counter = std::max(m.counter + delta, 0);
    m.DrawCounter(true);
}

void BlockingMode::DrawCounter(bool pop) {
    const int32_t tens = (counter / 10) % 10, units = counter % 10;
    const int32_t value[2] = {tens, units};
    for (int32_t i = 0; i < 2; ++i) {
        Task* t = digits[i].Get();
        if (!t)
            continue;
        const int32_t sprite = TASK_MainSprite(t);
        // The units digit always shows, the tens digit only when it is not 0. It is hidden rather
        // than deleted, so it can return when the counter is refilled for the next attempt.
        const bool shown = i == 1 || tens != 0;
        if (SpriteObject* o = SprObj_Get(sprite))
            o->visible = shown ? 1 : 0;
        if (!shown)
            continue;
        SetFrame(digits[i], Frm(sprFile, ANIM_DIGITS, value[i]));
        if (!pop)
            continue;
        // A block during a running pop restarts it instead of queueing another. Channel 2 is left
        // alone because SetFrame has just put the new digit there.
        Exec_Clear(t, 0);
        Exec_Clear(t, 1);
        Exec_AddScale(t, 1, 128, 512, 7);
        Exec_AddScale(t, 1, kKeep, 256, 3);
        Exec_AddBlend(t, 0, BLEND_ALPHA_ADD, 8, 56, 5);
        Exec_AddBlend(t, 0, BLEND_ALPHA_ADD, kKeep, 31, 10);
    }
}

bool BlockingMode::IsAttackOver() const {
    if (!valid)
        return true;
    const BlockingStage& s = BlockingStages[stage];
    const MekaSlot& slot = MekaSlots[kOpponentSlot];
    const int64_t f = slot.inUse ? slot.frames : 0;
    // Until the scripted start, delay and 10 more frames have passed, an idle opponent has merely
    // not attacked yet. With t0 60 and delay 20, nothing is judged before frame 90. The sum is
    // made in 64 bits so it cannot overflow.
    if (f < int64_t(s.t0) + s.delay + 10)
        return false;
    Task* opponentTask = TASK_Resolve(enemy);
    const BattleObject* oo = Bat_Obj(opponentTask);
    // With the opponent gone no attack can follow, so the attempt is judged instead of waiting
    // forever.
    if (!oo)
        return true;
    if (oo->move && oo->move->type != 0)
        return false;
    Task* companion = nullptr;
    // Finds the first other actor whose parent is the opponent. Its moves and bullets hold up the
    // judgement just like the opponent's own.
    for (const MekaSlot& ms : MekaSlots) {
        Task* t = ms.inUse ? TASK_Resolve(ms.task) : nullptr;
        const BattleObject* o = Bat_Obj(t);
        if (o && t != opponentTask && TASK_Resolve(o->parent) == opponentTask) {
            companion = t;
            break;
        }
    }
    if (const BattleObject* co = Bat_Obj(companion); co && co->move && co->move->type != 0)
        return false;
    for (int32_t i = TaskActiveHead; i >= 0 && i < TASK_COUNT;) {
        Task* t = TASK_DATA[i];
        if (!t)
            break;
        // Advanced before the tests below, since their continue statements would otherwise stay on
        // the same task.
        i = t->next;
        const BattleObject* o = Bat_Obj(t);
        if (!o || t->category != TASK_TAMA)
            continue;
        const Task* owner = TASK_Resolve(o->owner);
        if (owner != opponentTask && (!companion || owner != companion))
            continue;
        // Such a bullet may stay as long as it follows something; waiting for it could keep the
        // attempt from ending. Once unlinked it counts like the others.
        if (LingeringMove(o->moveNo) && Link_GetParent(t))
            continue;
        return false;
    }
    return true;
}

void BlockingMode::SetChoice(int32_t c) {
    // Anything but 1 selects retry. Choosing quit starts its time window, and choosing retry
    // clears it.
    choice = c == 1 ? 1 : 0;
    choiceTimer = choice ? BLOCKING_QUIT_WINDOW : 0;
    const int32_t level[2] = {choice ? 16 : 31, choice ? 31 : 16};
    for (int32_t i = 0; i < 2; ++i) {
        if (Task* t = menuItems[i].Get()) {
            Exec_Clear(t, 0);
            Exec_AddBlend(t, 0, BLEND_FADE, kKeep, level[i], 0);
        }
    }
    if (Task* t = cursor.Get()) {
        Exec_Clear(t, 1);
        // The cursor glides down to the quit item in 3 frames but jumps back to retry at once.
        Exec_AddMove(t, 1, kKeep, choice ? 172 : 148, choice ? 3 : 0);
    }
}

void BlockingMode::Decide() {
    // The first press restarts the attempt and selects quit; a second one before the window runs
    // out closes the mode. Attempt resets the frame count and subState, so neither branch has to.
    if (choice == 0) {
        SetChoice(1);
        state = BLOCK_ATTEMPT;
    } else {
        state = BLOCK_CLOSE;
    }
}
