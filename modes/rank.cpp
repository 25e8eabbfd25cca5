// The rank check and the rank result (modes/rank.h).
#include "modes/rank.h"

#include <algorithm>
#include <string>

#include "adv/advgame.h"
#include "adv/config.h"
#include "adv/savestate.h"
#include "battle/meka.h"
#include "battle/object.h"
#include "battle/world.h"
#include "engine/capture.h"
#include "engine/exec.h"
#include "engine/se.h"
#include "engine/sprite.h"
#include "engine/sprobj.h"
#include "modes/menutask.h"
#include "modes/modes.h"
#include "platform/host/host.h"
#include "platform/input/input.h"
#include "platform/io/path.h"
#include "platform/io/random.h"

namespace {

// Takes the place of a coordinate or starting blend level that a step leaves as it is, such as x
// in the mascot's hops or the title's level when it fades out.
constexpr int32_t kKeep = -999;
constexpr int32_t kFadeMode = 64;
constexpr int32_t kRowStep = 52;
// The rows come in 8 frames apart; a bar grows from frame 50 of its row,
// and the row's stamp comes 20 frames after its digits.
constexpr uint32_t kRowInterval = 8, kGrowFrom = 50, kStampAfter = 20;
// The fade to black before the screen leaves.
constexpr uint32_t kFadeFrames = 100;
// StartScreen loads this list and Leave releases the same one, so a sound added here stays paired.
constexpr int32_t kSounds[] = {MENU_BAR_SE, 282, 235};

// What a trial leaves for its rank screen.
struct TrialResults {
    uint32_t cleared;
    int32_t score, maxCombo, lifeAtEnd, defeats;
};

TrialResults ResultsOf(const TrialMode& t) {
    return {t.cleared, t.score, t.maxCombo, t.lifeAtEnd, t.defeats};
}

// Scoring polls this to cut a growing bar short, and Wait polls it to leave the screen.
bool Confirm() {
    return Inp_MenuKey(GameInput, AdvMouse.buttons, 0, 0) != 0;
}

// The inputs both screens read from the battle: the player actor's maximum
// life (0 without one) and the combo record's best hits and damage.
RankInputs BattleInputs(const RankScreenMode& m, int32_t defeats) {
    // The life left comes from the copy StartScreen made, but the maximum and the combo record are
    // read from the battle world when SetUp grades. The player actor must therefore still exist
    // then, or the maximum is 0. Without a combo record, hits and damage keep the values
    // RankInputs starts with.
    RankInputs in;
    in.defeats = defeats;
    in.life = m.lifeAtEnd;
    const BattleObject* player = Bat_Obj(Meka_SlotTask(BattleWorld.playerSlot));
    in.maxLife = player ? player->life[0].max : 0;
    if (const ComboRecord* c = BattleWorld.curCombo) {
        in.hits = c->hits;
        in.damage = c->damage;
    }
    in.score = m.score;
    in.combo = m.maxCombo;
    in.cleared = int32_t(m.cleared);
    return in;
}

// A picture hidden at once and faded in by slot 0 after `wait` frames.
void FadeInAfter(Task* t, int32_t wait, int32_t frames) {
    // The blend level is zeroed directly because the blend in slot 0 starts only after the wait;
    // without this the picture would stand fully visible until then.
    if (SpriteObject* o = t ? SprObj_Get(TASK_MainSprite(t)) : nullptr) {
        o->mode = kFadeMode;
        o->p1 = 0;
    }
    if (wait > 0)
        Exec_AddWait(t, 0, wait);
    Exec_AddBlend(t, 0, kFadeMode, 0, 31, frames);
}

// The scoring height starts at firstRowY, grows by 52 per ordinary row and by lastRowStep for the
// total. With seven rows that is 95 to 355, then 355 + 80 = 435 for the total. Captions and bars
// have their own y values for the last row, so a change of spacing must touch all of them.
const RankLayout kCheckLayout = {
    .screen = MENUSCREEN_RANKCHECK,
    .spriteFile = RANKCHECK_SPRITE_FILE,
    .rows = RANKCHECK_ROWS,
    .firstRowY = 95,
    .lastRowStep = 80,
    .captionY = 80,
    .lastCaptionY = 408,
    .barY = 130,
    .lastBarY = 468,
    .digitX = 285,
    .digitFrame = 7,
    .gradeFrame = 22,
    .titleFrame = 32,
    .stampX = 589,
    .stampDy = -20,
    .totalX = 585,
    .totalDy = -22,
    .labels = {17, 21, 18, 19, 20, 20, 20, -1},
};

// With eight rows the scoring height runs from 56 to 368, then 368 + 64 = 432 for the total. The
// label of row 2 is -1 because the clear time brings its own separators.
const RankLayout kResultLayout = {
    .screen = MENUSCREEN_RANKRESULT,
    .spriteFile = RANKRESULT_SPRITE_FILE,
    .rows = RANKRESULT_ROWS,
    .firstRowY = 56,
    .lastRowStep = 64,
    .captionY = 52,
    .lastCaptionY = 432,
    .barY = 92,
    .lastBarY = 472,
    .digitX = 280,
    .digitFrame = 9,
    .gradeFrame = 36,
    .titleFrame = 45,
    .stampX = 584,
    .stampDy = -12,
    .totalX = 580,
    .totalDy = -16,
    .labels = {30, 35, -1, 32, 33, 34, 34, 34},
};

}  // namespace

// ---------------------------------------------------------------------------
// The course both screens share.

void RankScreenMode::ResetForTest() {
    if (sprFile >= 0)
        Spr_Free(sprFile, 0);
    DeleteWidgets();
    state = 0;
    frames = 0;
    subState = 0;
    row = rowY = 0;
    grades = RankGrades{};
    cleared = 0;
    score = maxCombo = lifeAtEnd = 0;
    sprFile = -1;
}

// Widgets left from an earlier run are deleted before the new results are copied. Begin comes
// last, so that SetUp finds the sprite file, the sounds and the results in place.
void RankScreenMode::StartScreen(uint32_t c, int32_t s, int32_t combo, int32_t life) {
    frames = 0;
    row = 0;
    rowY = layout_.firstRowY;
    sprFile = MenuTask_LoadSpriteFile(layout_.spriteFile);
    for (int32_t se : kSounds)
        Se_Load(se);
    DeleteWidgets();
    cleared = c;
    score = s;
    maxCombo = combo;
    lifeAtEnd = life;
    Begin();
}

// The loop covers RANK_MAX_ROWS rather than the layout's rows, so it serves both screens. It runs
// at the start, after the fade and again on leaving, so whatever DeleteOwn frees must stand
// repeated calls.
void RankScreenMode::DeleteWidgets() {
    title.Delete();
    for (int32_t r = 0; r < RANK_MAX_ROWS; ++r) {
        captions[r].Delete();
        labels[r].Delete();
        bars[r].Delete();
        stamps[r].Delete();
        for (MenuSprite& d : digits[r])
            d.Delete();
    }
    DeleteOwn();
}

void RankScreenMode::ShowDigits(int32_t r) {
    // Defeats in one digit, the life percent in three, the others in four.
    const int32_t places = r == 0 ? 1 : r == 1 ? 3 : 4;
    const int32_t limit = places == 1 ? 10 : places == 3 ? 1000 : 10000;
    // The clamp bounds the value to four digits and the remainder cuts it to the row's places: 12
    // defeats show as 2, and a life value of 1000 shows as 0.
    int32_t value = std::clamp(grades.row[r].value, 0, 9999) % limit;
    // Digits are taken from the right, and leading zeros are left out, but place 3 is always drawn
    // so that a value of 0 still shows. A life of 57 puts 7 in place 3 and 5 in place 2, and
    // leaves place 1 empty.
    for (int32_t p = 3; p >= 4 - places; --p) {
        const bool shown = p == 3 || value > 0;
        if (shown)
            digits[r][p].PopDigit(sprFile, layout_.digitX + 20 * p, rowY,
                                  layout_.digitFrame + value % 10, 10);
        value /= 10;
    }
}

void RankScreenMode::RowShown(int32_t r) {
    ShowDigits(r);
    if (layout_.labels[r] >= 0)
        labels[r].SlideInRight(sprFile, layout_.digitX + 84, rowY, layout_.labels[r], 11);
}

int RankScreenMode::BarFilled(int32_t r) {
    const int32_t target = grades.row[r].target;
    // The key works even before frame 50, and it finishes only the current bar; the next row grows
    // normally unless the key is reported again.
    if (Confirm()) {
        // At once, but no wider than a grown bar.
        bars[r].SetBar(std::min(target, int32_t(MENU_BAR_MAX)));
        return 1;
    }
    if (frames < kGrowFrom)
        return 0;
    return bars[r].GrowBar(target);
}

int RankScreenMode::SetUp() {
    std::string inputs;
    // Grading happens once, here; the later states only read grades, so the digits, stamps and
    // stored result agree.
    grades = Grade(&inputs);
    Host_Trace("rank", inputs);
    for (int32_t r = 0; r < grades.rows; ++r)
        Host_Trace("rank", Rank_RowText(grades, r));
    ScreenCapture.Capture();
    ScreenCapture.FadeTo(31, 16, 100);
    Task* t = TASK_CreateSprite(sprFile, layout_.titleFrame, 0, -4, 25, MENU_WIDGET_CATEGORY);
    title.task = TASK_Ref(t);
    // The title stays hidden for 60 frames while the rows come in, then takes 60 more to appear.
    if (t)
        FadeInAfter(t, 60, 60);
    state = RANK_ROWS_IN;
    return 1;
}

int RankScreenMode::RowsIn() {
    // One row enters on each multiple of 8 frames, so seven rows take 48 frames from the first to
    // the last.
    if (frames % kRowInterval != 0)
        return 0;
    const int32_t last = layout_.rows - 1;
    const int32_t r = row;
    const int32_t captionY = r == last ? layout_.lastCaptionY : layout_.captionY + kRowStep * r;
    const int32_t barY = r == last ? layout_.lastBarY : layout_.barY + kRowStep * r;
    captions[r].SlideInLeft(sprFile, 32, captionY, CaptionFrame(r), 10);
    bars[r].CreateBar(layout_.screen, sprFile, barY, 18, r == last);
    if (++row < layout_.rows)
        return 0;
    // Scoring walks the rows again from the top, so row returns to 0; rowY has not moved since
    // StartScreen.
    row = 0;
    subState = 0;
    frames = 0;
    state = RANK_SCORING;
    return 0;
}

int RankScreenMode::Scoring() {
    const int32_t last = layout_.rows - 1;
    // Ordinary rows alternate between steps 0 and 1, and the total takes steps 2 and 3. With seven
    // rows, rows 0 to 5 are ordinary and row 6 is the total.
    switch (subState) {
        case 0:  // an ordinary row's bar, then its digits
        case 2:  // the total's
            if (!BarFilled(row))
                return 0;
            RowShown(row);
            // Restarting the count makes the stamp's 20 frames run from the digits, not from the
            // start of the bar.
            frames = 0;
            subState = subState == 0 ? 1 : 3;
            return 0;
        case 1:  // the row's stamp, then the next row
            if (frames < kStampAfter)
                return 0;
            stamps[row].Stamp(sprFile, layout_.stampX, rowY + layout_.stampDy,
                              layout_.gradeFrame + grades.row[row].grade, 10, -1);
            frames = 0;
            if (++row < last) {
                rowY += kRowStep;
                subState = 0;
            } else {
                rowY += layout_.lastRowStep;
                subState = 2;
            }
            return 0;
        default:  // the total's stamp, large
            // The total's stamp waits for the bar instead of the 20 frames, and shows the overall
            // result rather than the row's own grade.
            if (!bars[row].GrowBar(grades.row[row].target))
                return 0;
            stamps[row].Stamp(sprFile, layout_.totalX, rowY + layout_.totalDy,
                              layout_.gradeFrame + grades.result, 10, grades.result);
            TotalStamped();
            frames = 0;
            subState = 0;
            state = RANK_WAIT;
            return 0;
    }
}

int RankScreenMode::Wait() {
    if (!Confirm())
        return 0;
    if (Task* t = title.Get()) {
        // Steps still queued, such as an unfinished fade-in, are dropped first, so the fade-out
        // starts at once from the present level. The kill shares slot 0 to follow the blend.
        Exec_Clear(t, -1);
        Exec_AddBlend(t, 0, kFadeMode, kKeep, 0, 60);
        Exec_AddKill(t, 0);
    }
    for (int32_t r = 0; r < layout_.rows; ++r) {
        captions[r].SlideOutLeft();
        labels[r].SlideOutRight();
        stamps[r].FadeOutGrow();
        for (MenuSprite& d : digits[r])
            d.FadeOutGrow();
        bars[r].SlideOutDown();
    }
    SlideAway();
    ScreenCapture.Capture();
    ScreenCapture.FadeTo(kKeep, 0, 80);
    frames = 0;
    state = RANK_FADE;
    return 0;
}

int RankScreenMode::FadeOut() {
    // The 100 frames outlast the title's and the mascot's 60 and the capture's 80, so these end
    // before the widgets are deleted.
    if (frames < kFadeFrames)
        return 0;
    DeleteWidgets();
    ScreenCapture.Release();
    frames = 0;
    state = RANK_LEAVE;
    return 1;
}

int RankScreenMode::Leave() {
    // The sprite file is freed only now, a state after FadeOut deleted the widgets that draw from
    // it.
    if (sprFile >= 0)
        Spr_Free(sprFile, 1);
    sprFile = -1;
    for (int32_t se : kSounds)
        Se_Release(se);
    DeleteWidgets();
    // Hands the overall grade to the script through a game variable; this is the one state that
    // returns 2.
    Save.GameVars[RANK_RESULT_VAR] = grades.result;
    return 2;
}

namespace {

// The entries stand in the order of the state numbers, so a new state needs its handler at the
// matching place.
int (*const kStates[RANK_STATES])(RankScreenMode*) = {
    [](RankScreenMode* m) { return m->SetUp(); },   [](RankScreenMode* m) { return m->RowsIn(); },
    [](RankScreenMode* m) { return m->Scoring(); }, [](RankScreenMode* m) { return m->Wait(); },
    [](RankScreenMode* m) { return m->FadeOut(); }, [](RankScreenMode* m) { return m->Leave(); },
};

}  // namespace

int RankScreenMode::RunState() {
    RankScreenMode* self = this;
    return Mode_RunHandler(self, kStates);
}

// ---------------------------------------------------------------------------
// The rank check: the solo trial's seven rows.

RankCheckMode::RankCheckMode() : RankScreenMode(GM_RANKCHECK, kCheckLayout) {}

void RankCheckMode::Start() {
    StartScreen(TrialSolo.cleared, TrialSolo.score, TrialSolo.maxCombo, TrialSolo.lifeAtEnd);
}

RankGrades RankCheckMode::Grade(std::string* inputText) const {
    // StartScreen does not copy the defeats, so they are read from the trial itself, which must
    // keep them until SetUp has run.
    const RankInputs in = BattleInputs(*this, TrialSolo.defeats);
    *inputText = Rank_InputText(in, false);
    return Rank_GradeCheck(in);
}

// ---------------------------------------------------------------------------
// The rank result: the team trial's eight rows, the clear time among them,
// and the mascot.

namespace {

constexpr int32_t kTimeRow = 2;
// The digits 0 to 9 take frames 19 to 28, directly before the separator.
constexpr int32_t kTimeDigitFrame = 19, kTimeSeparatorFrame = 29;
// The clear time's places from the row's x: two digits and a separator
// three times, then two digits.
constexpr int32_t kTimePlaces[RANK_ROW_DIGITS] = {0, 15, 30, 40, 55, 70, 80, 95, 110, 120, 135};

constexpr int32_t kMascotX = 400, kMascotY = 460, kMascotSe = 31, kVoiceGroup = 6;

}  // namespace

RankResultMode::RankResultMode() : RankScreenMode(GM_RANKRESULT, kResultLayout) {}

void RankResultMode::Start() {
    const TrialResults team = ResultsOf(TrialTeam);
    StartScreen(team.cleared, team.score, team.maxCombo, team.lifeAtEnd);
}

RankGrades RankResultMode::Grade(std::string* inputText) const {
    RankInputs in = BattleInputs(*this, ResultsOf(TrialTeam).defeats);
    // The clock and the difficulty are set for this screen only; the rank check grades without
    // them.
    in.clock = BattleWorld.playerSteps;
    in.difficulty = Config.difficulty;
    *inputText = Rank_InputText(in, true);
    return Rank_GradeResult(in);
}

int32_t RankResultMode::CaptionFrame(int32_t r) const {
    // The time row has two captions, chosen by whether anything was cleared; each other row uses
    // its index as its frame.
    if (r == kTimeRow)
        return cleared ? 8 : 2;
    return r;
}

void RankResultMode::ShowDigits(int32_t r) {
    if (r != kTimeRow) {
        RankScreenMode::ShowDigits(r);
        return;
    }
    int32_t clock[RANK_CLOCK_DIGITS];
    Rank_ClockDigits(grades.row[r].value, clock);
    // Every third place is a separator, and d advances only on the others. Place 3 thus shows
    // clock digit 2, at x 280 + 40 = 320. Leading zeros are drawn here, unlike in the other rows.
    for (int32_t p = 0, d = 0; p < RANK_ROW_DIGITS; ++p) {
        const bool separator = p % 3 == 2;
        const int32_t frame = separator ? kTimeSeparatorFrame : kTimeDigitFrame + clock[d++];
        digits[r][p].PopDigit(sprFile, layout_.digitX + kTimePlaces[p], rowY, frame, 10);
    }
}

void RankResultMode::TotalStamped() {
    const int32_t g = grades.result;
    Task* t = TASK_CreateSprite(sprFile, 46 + Sys_Rand() % 3, kMascotX, kMascotY, 6,
                                MENU_WIDGET_CATEGORY);
    mascot.task = TASK_Ref(t);
    Se_Load(kMascotSe);
    // Set before the check for a missing task, so that DeleteOwn releases the sound even when no
    // mascot was created.
    mascotSound = true;
    if (!t)
        return;
    const int32_t y = kMascotY;
    // The move in slot 1 and the eight frames of 10 in slot 0 both last 80 frames, so the steps
    // end as the mascot arrives at x 530. What the switch adds to these slots comes after the
    // walk.
    if (g >= 1 && g <= 5) {
        // It walks in first.
        Exec_AddMove(t, 1, 530, y, 80);
        for (int32_t f = 46; f <= 53; ++f) {
            Exec_AddSetFrame(t, 0, f);
            Exec_AddWait(t, 0, 10);
        }
        Exec_AddSetFrame(t, 0, 46);
    }
    switch (g) {
        case 0: {
            Exec_AddSetFrame(t, 0, 61);
            FadeInAfter(t, 0, 60);
            Exec_AddSetFrame(t, 0, 61);
            // It shivers where it stands, without end.
            Exec_AddMove(t, 1, 500, y, 0);
            // The loop's target is reckoned from what this call returns, so steps added before it
            // leave the loop intact.
            const int32_t shiver = Exec_AddMove(t, 1, 504, y, 2);
            Exec_AddMove(t, 1, 496, y, 2);
            Exec_AddMove(t, 1, 503, y, 2);
            Exec_AddMove(t, 1, 497, y, 2);
            Exec_AddMove(t, 1, 501, y, 1);
            Exec_AddMove(t, 1, 499, y, 1);
            Exec_AddWait(t, 1, 50);
            Exec_AddLoop(t, 1, -1, shiver + 1);
            Exec_AddVoice(t, 2, kVoiceGroup, 44);
            break;
        }
        case 1:
            Exec_AddVoice(t, 0, kVoiceGroup, 43);
            Exec_AddSetFrame(t, 0, 60);
            Exec_AddSe(t, 0, kMascotSe, 0);
            // A hop in slot 1: y goes from 460 to 420 in 3 frames, to 410 in 10, and back to 460
            // in 6.
            Exec_AddMove(t, 1, kKeep, y - 40, 3);
            Exec_AddMove(t, 1, kKeep, y - 50, 10);
            Exec_AddMove(t, 1, kKeep, y, 6);
            break;
        case 2:
        case 3:
        case 4: {
            // Indexed by grade less 2, so grade 3 plays voice 32 and shows frame 61 - 3 = 58.
            constexpr int32_t voice[] = {60, 32, 64};
            Exec_AddVoice(t, 0, kVoiceGroup, voice[g - 2]);
            Exec_AddSetFrame(t, 0, 61 - g);
            break;
        }
        case 5:
            Exec_AddVoice(t, 0, kVoiceGroup, 5);
            Exec_AddSetFrame(t, 0, 56);
            for (int32_t dy : {70, 80, 70, 0})
                Exec_AddMove(t, 1, kKeep, y - dy, 10);
            // Slot 2 holds none of the walk's steps, so it waits out those 80 frames itself before
            // it changes frames.
            Exec_AddWait(t, 2, 80);
            for (int32_t f = 47; f <= 52; ++f) {
                Exec_AddSetFrame(t, 2, f);
                Exec_AddWait(t, 2, 5);
            }
            Exec_AddSetFrame(t, 2, 53);
            Exec_AddWait(t, 2, 5);
            Exec_AddSetFrame(t, 2, 46);
            break;
        // Results outside 0 to 5 get no walk: the mascot is put at x 500 at once, fades in for 60
        // frames while slot 1 waits, then speaks and bobs.
        default:
            Exec_AddSetFrame(t, 0, 54);
            FadeInAfter(t, 0, 60);
            Exec_AddSetFrame(t, 0, 55);
            Exec_AddMove(t, 1, 500, y, 0);
            Exec_AddWait(t, 1, 60);
            Exec_AddVoice(t, 1, kVoiceGroup, 69);
            for (auto [dy, n] : {std::pair{20, 3}, {30, 4}, {35, 6}, {20, 5}, {10, 3}, {0, 2}})
                Exec_AddMove(t, 1, kKeep, y - dy, n);
            break;
    }
}

void RankResultMode::SlideAway() {
    Task* t = mascot.Get();
    if (!t)
        return;
    // Clearing comes first because grade 0 leaves an endless loop in slot 1, behind which the move
    // out would never run.
    Exec_Clear(t, -1);
    Exec_AddVoice(t, 2, kVoiceGroup, 33);
    Exec_AddMove(t, 1, 660, kKeep, 60);
    Exec_AddBlend(t, 0, kFadeMode, 31, 4, 60);
    Exec_AddKill(t, 0);
}

void RankResultMode::DeleteOwn() {
    mascot.Delete();
    // The flag allows one release for each load, however often the widgets are deleted.
    if (mascotSound)
        Se_Release(kMascotSe);
    mascotSound = false;
}
