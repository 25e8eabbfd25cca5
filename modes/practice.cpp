// The practice mode: its settings file, its states, the damage display, the
// settings sub-menu and the hooks through which the battle engine follows
// the settings.
#include "modes/practice.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>

#include "adv/advgame.h"
#include "battle/battle.h"
#include "battle/camera.h"
#include "battle/cpu.h"
#include "battle/hits.h"
#include "battle/hud.h"
#include "battle/meka.h"
#include "battle/object.h"
#include "battle/scenario.h"
#include "battle/world.h"
#include "engine/capture.h"
#include "engine/exec.h"
#include "engine/mapstate.h"
#include "engine/se.h"
#include "engine/sprite.h"
#include "engine/sprobj.h"
#include "engine/surfslot.h"
#include "modes/chrsel.h"
#include "modes/menutask.h"
#include "modes/modes.h"
#include "modes/record.h"
#include "modes/recordfile.h"
#include "platform/gfx/surface.h"
#include "platform/input/input.h"
#include "platform/io/archives.h"
#include "platform/io/debug.h"
#include "platform/io/path.h"
#include "platform/sound/soundbuffer.h"

namespace {

// Stands in the start-value place of blends, scales and the capture's fade, so the step takes over
// from wherever the object is instead of jumping to a fixed value first.
constexpr int32_t kKeep = -999;
constexpr int32_t kMap = 51;
constexpr int32_t kMapZoom = 1250;
constexpr int32_t kViewWidth = 640;
// Each fighter stands this far from the middle of the map, so the two start 200 pixels apart;
// SetUp and ResetPositions must agree on it.
constexpr int32_t kStartGap = 100;
// The player's character fights at this level whatever the record says; the real level waits in
// keptLevel and Leave puts it back before the record is stored.
constexpr int32_t kFightLevel = 9;
constexpr int32_t kFullLife = 9999;
constexpr int32_t kInfoX = 0, kInfoY = 96;
// The bar's zero and the widest bar the 640 pixels of a row hold.
constexpr int32_t kBarX = 104;
// 536 pixels. At this length the bar's last column is x = 103 + 536 = 639, the last one of the
// row's surface.
constexpr int32_t kBarMax = 640 - kBarX;

// Animations of "Practice.spr".
enum : int32_t {
    // These are animation numbers, not frames: MenuTask_Frame turns one into its first frame, and
    // callers add a row, value, corner or tag index to that. The animations' frame order therefore
    // has to match those indexes.
    ANIM_ROW_NAMES = 0,
    ANIM_CURSOR = 7,
    ANIM_LABEL = 8,
    ANIM_CORNERS = 9,
    ANIM_STRIP = 10,
    ANIM_BAR = 11,
    ANIM_DIGITS = 13,
    ANIM_ROW_FRAME = 14,
    ANIM_ROW_LABEL = 15,
    ANIM_TAGS = 16,
    ANIM_CAPTION = 17,
};
// The value animation and the values' x of each settings row.
constexpr int32_t kValueAnim[7] = {2, 3, 4, 4, 5, 5, 6};
// Unlisted places are 0, so a row must not be given more choices in PracticeChoices than it has
// positions here; a further value would be drawn at the left edge.
constexpr int32_t kValueX[7][4] = {
    {300, 364, 460, 540}, {300, 380},      {300, 380, 460}, {300, 380, 460},
    {300, 380, 460},      {300, 380, 460}, {300, 380},
};
enum : int32_t { SND_MENU, SND_CURSOR, SND_SELECT, SND_CANCEL, SND_FAIL, SND_COUNT };
// Listed in the order of the SND_ numbers, since Reset loads entry i into sounds[i].
constexpr const char* kSoundNames[SND_COUNT] = {"SystemSE_Menu.wav", "SystemSE_Cursor.wav",
                                                "SystemSE_Select.wav", "SystemSE_Cancel.wav",
                                                "SystemSE_Fail.wav"};

// Returns null for a missing file or a negative frame, so callers can pass on failed look-ups and
// need only test the task.
Task* MakeSprite(int32_t file, int32_t frame, int32_t x, int32_t y, int32_t priority,
                 int32_t category) {
    return file >= 0 && frame >= 0 ? TASK_CreateSprite(file, frame, x, y, priority, category)
                                   : nullptr;
}

Surface* SurfaceOf(const TaskRef& ref) {
    return MenuTask_Surface(TASK_Resolve(ref));
}

void SetVisibleTask(const TaskRef& ref, int flag) {
    if (Task* t = TASK_Resolve(ref))
        if (SpriteObject* o = SprObj_Get(TASK_MainSprite(t)))
            o->visible = flag ? 1 : 0;
}

// Clears the reference even when its task is already gone, so calling it twice, or on an empty
// reference, does nothing.
void DeleteTask(TaskRef* ref) {
    if (Task* t = TASK_Resolve(*ref))
        TASK_Delete(t);
    *ref = TaskRef();
}

// The task's position (its sprite object's), or (0, 0).
void PositionOf(const TaskRef& ref, int32_t* x, int32_t* y) {
    *x = *y = 0;
    if (Task* t = TASK_Resolve(ref))
        if (const SpriteObject* o = SprObj_Peek(TASK_MainSprite(t))) {
            *x = o->x;
            *y = o->y;
        }
}

// Packs 8-bit channels into 16 bits as 5-6-5, dropping the low bits: Rgb(255, 255, 255) gives 31,
// 63 and 31, which is 65535.
uint32_t Rgb(int32_t r, int32_t g, int32_t b) {
    return uint32_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// A vertical line of one pixel at x from y0 to y1 (inclusive).
void VLine(Surface* s, int32_t x, int32_t y0, int32_t y1, uint32_t colour) {
    const Rect r = {x, y0, x + 1, y1 + 1};
    Surf_Fill(s, &r, colour);
}

// Points into the Practice object itself, so the pointer stays valid while the menu or the
// settings file changes the bytes, and the engine reads each new value at once.
const uint8_t* Settings() {
    return Practice.menu.settings;
}

// The gauge rule of an actor's side: byte 5 for the enemies, byte 4 else.
int32_t GaugeRule(int32_t side) {
    return Settings()[side == 2 ? PRACTICE_ENEMY_GAUGE : PRACTICE_PLAYER_GAUGE];
}

// Goes through Meka_AddGauge with an amount as large as the whole gauge, length times 4096. The
// product is made in 64 bits and capped, since from a length of 524288 it would overflow an
// int32_t. A task with no slot or no gauge is left alone.
void FillGauge(Task* t) {
    const MekaSlot* s = Meka_SlotOf(t);
    if (s && s->gaugeRef)
        Meka_AddGauge(
            t, 0, int32_t(std::min<int64_t>(int64_t(s->gaugeRef->length) * 4096, INT32_MAX)), 100);
}

// Red full and blue empty at once.
void SetGaugeFull(Task* t) {
    // Writes the gauge's fields directly, unlike FillGauge; SetUp uses this so that the round
    // begins with a full gauge.
    MekaSlot* s = Meka_SlotOf(t);
    if (s && s->gaugeRef) {
        s->gaugeRef->red =
            int32_t(std::min<int64_t>(int64_t(s->gaugeRef->length) * 4096, INT32_MAX));
        s->gaugeRef->blue = 0;
    }
}

// Side 2 is one team and every other side number belongs to the other, so sides 0 and 1 count as
// the same team.
bool SameTeam(int32_t a, int32_t b) {
    return (a == 2) == (b == 2);
}

// The hooks, called by the battle engine in GM_PRACTICE only.
int32_t HookCmdSlot(Task* t, int32_t slot) {
    const MekaSlot* s = Meka_SlotOf(t);
    return slot == CMD_STAND && s && s->side == 2 && Settings()[PRACTICE_ACTION] == 1 ? 4 : slot;
}

// A gauge rule of 1 refills on each return to standing and at a combo's end. Other nonzero values
// fill the gauge at set-up and when the menu closes, but not here.
void HookStand(Task* t) {
    const MekaSlot* s = Meka_SlotOf(t);
    if (s && GaugeRule(s->side) == 1)
        FillGauge(t);
}

// Called with an actor of the side whose combo has ended. It restores the life of the other team,
// refills this actor's gauge and lets the display move its rows on.
void HookEndCombo(Task* t) {
    const MekaSlot* s = Meka_SlotOf(t);
    if (!s)
        return;
    // The refill setting belongs to the team being hit, so it is looked up by the opposite side: a
    // combo of side 2 reads the player's setting.
    const int32_t p = Settings()[s->side == 2 ? PRACTICE_PLAYER_REFILL : PRACTICE_ENEMY_REFILL];
    if (p != 0) {
        for (const MekaSlot& m : MekaSlots) {
            BattleObject* o = Bat_Obj(m.inUse ? TASK_Resolve(m.task) : nullptr);
            if (!o || o->suspend != 0 || SameTeam(m.side, s->side))
                continue;
            // Setting 1 restores after every combo; any other nonzero value waits until the life
            // has run out. The amount goes into pending, not straight into life.
            if (p == 1 || o->life[0].life <= 0)
                o->life[0].pending = kFullLife;
        }
    }
    if (GaugeRule(s->side) == 1)
        FillGauge(t);
    if (Practice.info)
        Practice.info->Refresh();
}

// Holds back recovery for an enemy in the air only (z of at least 1), while the recovery setting
// is 1.
int HookHoldRecovery(Task* t) {
    const MekaSlot* s = Meka_SlotOf(t);
    return s && s->side == 2 && t->position && t->position->now.z >= 1 &&
           Settings()[PRACTICE_RECOVERY] == 1;
}

void HookShowDamage(int32_t row, int32_t value, int32_t extra) {
    if (Practice.info)
        Practice.info->ShowDamage(row, value, extra);
}

// ---------------------------------------------------------------------------
// The practice mode's states.

Task* Player() {
    // Null when Start was given a negative aggregate, because SetUp then places nobody in slot 0;
    // callers have to test it. The same goes for Opponent and slot 1.
    return Meka_SlotTask(0);
}
Task* Opponent() {
    return Meka_SlotTask(1);
}

void BeginDisplay() {
    Bat_Begin(1, 0, 0, 1, 0);
}

// Reuses an existing display but always resets it, so the best combo starts again from 0.
void ShowInfo(PracticeMode* m) {
    if (!m->info)
        m->info = new PracticeInfo(m->sprFile);
    m->info->Reset();
    m->info->Init(kInfoX, kInfoY);
}

// State 0. Builds the whole fight in one call: map, actors, record, round, then the displays that
// depend on the settings.
int SetUp(PracticeMode* m) {
    Bat_ResetSpeed();
    Bat_ResetBrightness();
    Bat_ResetZoom();
    BattleWorld.hudFlag = 1;
    BattleWorld.playerSlot = 0;
    // The map has to be loaded before its width is read, since both fighters and the view are
    // placed from its middle.
    sMap_Load(kMap, kMapZoom, 0);
    const int32_t middle = BattleMap.width / 2;
    sMap_Scroll(middle, 0);
    if (m->player >= 0) {
        Meka_Load(m->player);
        Meka_Place(0, m->player, 0, 0, middle - kStartGap, 0, 1, 0, 256, 0, 0, 1, -1);
    }
    if (m->opponent >= 0) {
        Meka_Load(m->opponent);
        Meka_Place(1, m->opponent, 2, 1, middle + kStartGap, 0, 0, 2, 256, 0, 0, 1, -1);
    }
    m->recordSlot = ChrSel.Result(0, 0);
    // This points curExp at the character's working copy, so it must come before the level is
    // swapped below. With no current record the level is neither kept nor changed.
    SurvivalMode::LoadCharacterRecord(m->recordSlot);
    if (ExpRecord* e = BattleWorld.curExp) {
        m->keptLevel = e->level;
        e->level = kFightLevel;
    }
    Bat_SetupRound();
    BattleWorld.tokens[0] = 999;
    BattleWorld.tokens[1] = 999;
    MAP_SetQuakeDecay(2048, 2048);
    if (Player())
        sMap_Scroll_RockZure(0, 15, 0);
    sMap_ScrollSpeed(32, 32, 32);
    SCR_SlowMotion(1, 100, 100);
    BeginDisplay();
    const uint8_t* s = m->menu.settings;
    // Any nonzero gauge setting starts the fight full; whether it refills later is decided by the
    // hooks, which act on the value 1.
    if (s[PRACTICE_ENEMY_GAUGE] != 0 && Opponent())
        SetGaugeFull(Opponent());
    if (s[PRACTICE_PLAYER_GAUGE] != 0 && Player())
        SetGaugeFull(Player());
    // The display made by Start is dropped and a new one is built only when the display setting is
    // 0, which means shown.
    delete m->info;
    m->info = nullptr;
    if (s[PRACTICE_DISPLAY] == 0)
        ShowInfo(m);
    if (Task* t = MakeSprite(m->sprFile, MenuTask_Frame(m->sprFile, ANIM_CAPTION), -160, 112, 12,
                             TASK_VOID)) {
        Exec_AddMove(t, 1, 0, 112, 30);
        m->caption = TASK_Ref(t);
    }
    SetVisibleTask(m->caption, 0);
    if (m->info)
        m->info->SetVisible(1);
    m->state = 1;
    return 1;
}

int Ready(PracticeMode* m) {
    m->state = 2;
    return 1;
}

// State 2, the fight itself. The engine runs it alone; the mode only watches for the menu key or a
// right click.
int Fight(PracticeMode* m) {
    const bool open =
        Inp_MenuKey(GameInput, 0, 3, 0) || (AdvMouse.buttons & ADVMOUSE_RIGHT_PRESSED);
    if (!open)
        return 0;
    // The display is hidden before state 3 runs, because MenuOpen takes a capture of the screen as
    // the menu's backdrop.
    if (m->menu.settings[PRACTICE_DISPLAY] == 0 && m->info)
        m->info->SetVisible(0);
    SetVisibleTask(m->caption, 0);
    m->menu.sprFile = m->sprFile;
    m->state = 3;
    return 0;
}

// Puts both fighters back at their starting distance, facing each other, and restarts the battle
// display by ending and beginning it again.
void ResetPositions() {
    const int32_t middle = BattleMap.width / 2;
    Meka_SetPos(0, middle - kStartGap, 0, 0);
    Meka_SetPos(1, middle + kStartGap, 0, 0);
    Bat_Reset(1);
    Meka_SetFacing(0, 1);
    Meka_SetFacing(1, 0);
    sMap_Scroll(middle - kViewWidth / 8, 0);
    Bat_End();
    BeginDisplay();
}

// State 3. Runs the sub-menu until it reports a result, then applies the settings that do not take
// effect by themselves. Ending practice skips this, since the fight is about to be torn down.
int Menu(PracticeMode* m) {
    const int32_t r = m->menu.Run();
    if (r == PRACTICE_MENU_OPEN)
        return 0;
    if (r == PRACTICE_MENU_END) {
        m->state = 4;
        return 1;
    }
    SetVisibleTask(m->caption, 1);
    const uint8_t* s = m->menu.settings;
    if (s[PRACTICE_ENEMY_GAUGE] != 0 && Opponent())
        FillGauge(Opponent());
    if (s[PRACTICE_PLAYER_GAUGE] != 0 && Player())
        FillGauge(Player());
    // An opponent already standing is told to stand again when the action setting is 1, as
    // HookCmdSlot can only replace the slot when standing is asked for.
    if (Task* o = Opponent(); o && s[PRACTICE_ACTION] == 1) {
        const MekaSlot* ms = Meka_SlotOf(o);
        if (ms && ms->cmdSlot == CMD_STAND)
            Meka_SetState(o, kKeep, CMD_STAND, 0);
    }
    if (r == PRACTICE_MENU_RESET)
        ResetPositions();
    // openDisplay holds the setting as it was when the menu opened. Shown before and now off: the
    // display is deleted. Still shown: it reappears with its rows and best combo kept. Newly
    // switched on: a fresh one is made.
    if (m->menu.openDisplay == 0) {
        if (s[PRACTICE_DISPLAY] != 0) {
            delete m->info;
            m->info = nullptr;
        } else if (m->info) {
            m->info->SetVisible(1);
        }
    } else if (s[PRACTICE_DISPLAY] == 0) {
        ShowInfo(m);
    }
    m->state = 2;
    return 0;
}

// State 4. The caption slides out and deletes itself at the end of slot 1, so its reference can be
// dropped at once.
int End(PracticeMode* m) {
    Bat_End();
    if (Task* t = TASK_Resolve(m->caption)) {
        Exec_Clear(t, -1);
        Exec_AddMove(t, 1, -160, 112, 10);
        Exec_AddKill(t, 1);
    }
    m->caption = TaskRef();
    delete m->info;
    m->info = nullptr;
    m->state = 5;
    return 0;
}

int Ended(PracticeMode* m) {
    m->state = 6;
    return 1;
}

// State 6. The real level must be back in the record before it is stored, and stored before the
// file is saved; otherwise the practice level 9 would be written. Returning 2 ends the mode.
int Leave(PracticeMode* m) {
    if (ExpRecord* e = BattleWorld.curExp)
        e->level = m->keptLevel;
    SurvivalMode::StoreCharacterRecord(m->recordSlot);
    SurvivalMode::SaveRecord();
    m->SaveSettings();
    m->Release();
    return 2;
}

// Indexed by the mode's state number, so the order here is the numbering: 2 is the fight, which
// FrameKind also relies on, and 3 the menu.
int (*const kStates[])(PracticeMode*) = {SetUp, Ready, Fight, Menu, End, Ended, Leave};

// ---------------------------------------------------------------------------
// The sub-menu's states.

int32_t RowY(int32_t row) {
    return 54 + 42 * row;
}

void PlaySound(PracticeMenu* m, int32_t n) {
    if (m->sounds[n])
        m->sounds[n]->Play();
}

// State 0. Captures the fight, darkens the capture and builds the widgets over it, each with its
// own entrance. Reset comes first because it loads the sounds and the number of choices per row.
int MenuOpen(PracticeMenu* m) {
    m->Reset();
    ScreenCapture.Capture();
    ScreenCapture.FadeTo(31, 20, 10);
    const int32_t file = m->sprFile;
    for (int32_t r = 0; r < PRACTICE_MENU_ROWS; ++r) {
        const int32_t y = RowY(r);
        m->names[r].Setup(file, MenuTask_Frame(file, ANIM_ROW_NAMES) + r, 32, y - 4);
        const Rect widen = {-32, -8, 480, 16};
        m->names[r].SetRegion(r, &widen);
        if (Task* t = MakeSprite(file, MenuTask_Frame(file, ANIM_LABEL), -100, y, 13,
                                 MENU_WIDGET_CATEGORY)) {
            Exec_AddMove(t, 1, -20, y, 10);
            Exec_AddMove(t, 1, 0, y, 10);
            Exec_AddBlend(t, 0, 128, 0, 20, 30);
            m->labels[r] = TASK_Ref(t);
        }
        for (int32_t v = 0; v < m->counts[r] && r < 7; ++v) {
            m->values[r][v].Setup(file, MenuTask_Frame(file, kValueAnim[r]) + v, kValueX[r][v],
                                  y - 4);
            m->values[r][v].SetRegion(v, nullptr);
        }
    }
    static constexpr int32_t kFrom[4][2] = {{-40, -40}, {640, -40}, {-40, 480}, {640, 480}};
    static constexpr int32_t kTo[4][2] = {{0, 0}, {600, 0}, {0, 440}, {600, 440}};
    for (int32_t c = 0; c < 4; ++c) {
        if (Task* t = MakeSprite(file, MenuTask_Frame(file, ANIM_CORNERS) + c, kFrom[c][0],
                                 kFrom[c][1], 13, MENU_WIDGET_CATEGORY)) {
            // The corner first stops 8 pixels short and then eases in: the top left one goes from
            // -40 to -8 in 10 frames and on to 0 in 30, the top right one from 640 to 608 and then
            // 600.
            const int32_t dx = kTo[c][0] > kFrom[c][0] ? -8 : 8;
            const int32_t dy = kTo[c][1] > kFrom[c][1] ? -8 : 8;
            Exec_AddMove(t, 1, kTo[c][0] + dx, kTo[c][1] + dy, 10);
            Exec_AddMove(t, 1, kTo[c][0], kTo[c][1], 30);
            m->corners[c] = TASK_Ref(t);
        }
    }
    const int32_t strip = MenuTask_Frame(file, ANIM_STRIP);
    for (int32_t k = 0; k < 2; ++k) {
        const int32_t y = k == 0 ? 4 : 460;
        // The pattern repeats every 288 pixels and is drawn four times. Sliding from -288 to 0 and
        // jumping back therefore shows no seam, and even at -288 the surface reaches x = 864, past
        // the 640 pixels of the screen.
        Task* t = TASK_CreateSurface(1152, 16, -288, y, 12, MENU_WIDGET_CATEGORY);
        if (!t)
            continue;
        m->strips[k] = TASK_Ref(t);
        if (Surface* s = SurfaceOf(m->strips[k]); s && strip >= 0)
            for (int32_t x = 0; x < 1152; x += 288)
                Spr_DrawFrame(s, file, strip, x, 0, BlendMode(0), 1);
        Exec_AddMove(t, 1, 0, y, 800);
        Exec_AddMove(t, 1, -288, y, 0);
        Exec_AddLoop(t, 1, -1, 0);
        Exec_AddBlend(t, 0, 128, 0, 16, 100);
    }
    Se_StopAll();
    PlaySound(m, SND_MENU);
    m->frames = 0;
    m->state = 1;
    return 0;
}

// State 1. Waits until the row names have finished their 10-frame fade-in; highlighting them
// sooner would clear that fade.
int MenuShown(PracticeMenu* m) {
    if (m->frames < 10)
        return 0;
    // With no row selected, SelectRow(0) neither returns early as "already selected" nor dims
    // another row. The cursor bar has to exist before it, since SelectRow moves it.
    m->row = -1;
    m->cursor.Show(m->sprFile, 0);
    m->SelectRow(0);
    // A row has four value slots, so a larger setting is skipped rather than used as an index.
    for (int32_t r = 0; r < 7; ++r)
        if (m->settings[r] < 4)
            m->values[r][m->settings[r]].Highlight();
    m->state = 2;
    return 0;
}

// Stores the result and starts the closing animation; Run hands the result out only when MenuLeave
// has finished, some frames later.
void Close(PracticeMenu* m, int32_t result) {
    m->result = result;
    m->state = 3;
}

// State 2. Handles at most one action per frame, in a fixed order: pointer over names, pointer
// over values, up and down, left and right, cancel, then confirm. Each branch that acts returns.
int MenuInput(PracticeMenu* m) {
    if (AdvMouse.moved) {
        for (int32_t r = 0; r < PRACTICE_MENU_ROWS; ++r) {
            const int32_t h = m->names[r].Hover();
            // A pointer resting inside a name counts only in the frame it starts to move again, so
            // a still mouse does not pull the selection back from a row chosen with the keys.
            if (h == HOVER_ENTERED || (h == HOVER_INSIDE && !AdvMouse.movedLast)) {
                if (r != m->row) {
                    m->SelectRow(r);
                    return 0;
                }
            }
        }
    }
    for (int32_t r = 0; r < 7; ++r) {
        for (int32_t v = 0; v < m->counts[r]; ++v) {
            const int32_t h = m->values[r][v].Hover();
            if (h == HOVER_ENTERED) {
                m->SelectRow(r);
                // Run adds 1 after this frame, so the count is 0 on the next one and the flash
                // below can start at once instead of up to 30 frames later.
                m->frames = -1;
                return 0;
            }
            if (h == HOVER_INSIDE && m->frames % 30 == 0 && AdvMouse.moved)
                m->values[r][v].Flash();
        }
    }
    const uint16_t rep = GameInput.repeat;
    if (rep & (BTN_UP | BTN_DOWN)) {
        const int32_t step = (rep & BTN_UP) ? -1 : 1;
        const int32_t from = m->row < 0 ? 0 : m->row;
        // Adding the number of rows before the remainder makes the step wrap both ways: up from
        // row 0 gives the last row.
        m->SelectRow((from + step + PRACTICE_MENU_ROWS) % PRACTICE_MENU_ROWS);
        return 0;
    }
    if (m->row >= 0 && m->row < 7 && (rep & (BTN_LEFT | BTN_RIGHT))) {
        const int32_t n = m->counts[m->row];
        const int32_t step = (rep & BTN_LEFT) ? -1 : 1;
        // Wraps in the same way: with three choices, left from 0 gives (0 - 1 + 3) % 3 = 2. The
        // count is the divisor, so PracticeChoices must be nonzero for rows 0 to 6.
        m->SetValue((m->settings[m->row] + step + n) % n);
        return 0;
    }
    // Cancelling keeps the changes made so far, because SetValue writes each one straight into the
    // settings.
    if (Inp_MenuKey(GameInput, AdvMouse.buttons, 1, 0) || Inp_MenuKey(GameInput, 0, 3, 0)) {
        PlaySound(m, SND_CANCEL);
        Close(m, PRACTICE_MENU_RESUME);
        return 0;
    }
    const bool key = (GameInput.pressed & BTN_A) != 0;
    const bool click = (AdvMouse.buttons & ADVMOUSE_LEFT_PRESSED) != 0;
    if (!key && !click)
        return 0;
    // On a settings row, button or click picks the value under the pointer; with the pointer
    // elsewhere it does nothing, and the keys change values with left and right instead.
    if (m->row >= 0 && m->row < 7) {
        for (int32_t v = 0; v < m->counts[m->row]; ++v) {
            if (m->values[m->row][v].Hover() != 0) {
                m->SetValue(v);
                break;
            }
        }
        return 0;
    }
    // On the command rows the button acts on the selected row, but a click must lie on the name
    // itself, so clicking beside it closes nothing.
    if (m->row < PRACTICE_ROW_RESET || (!key && m->names[m->row].Hover() == 0))
        return 0;
    PlaySound(m, SND_SELECT);
    Close(m, m->row == PRACTICE_ROW_RESET ? PRACTICE_MENU_RESET
             : m->row == PRACTICE_ROW_END ? PRACTICE_MENU_END
                                          : PRACTICE_MENU_RESUME);
    return 0;
}

// State 3. Gives every widget an exit that ends in its own deletion and drops the references
// straight away; nothing here waits for the widgets, only MenuWait waits for the capture's fade.
int MenuClose(PracticeMenu* m) {
    ScreenCapture.FadeTo(kKeep, 31, 10);
    PlaySound(m, SND_MENU);
    for (TaskRef& l : m->labels) {
        if (Task* t = TASK_Resolve(l)) {
            Exec_Clear(t, -1);
            Exec_AddBlend(t, 0, 128, kKeep, 0, 15);
            Exec_AddKill(t, 0);
        }
        l = TaskRef();
    }
    for (int32_t r = 0; r < PRACTICE_MENU_ROWS; ++r) {
        m->names[r].Hide();
        for (PracticeMenuItem& v : m->values[r])
            v.Hide();
    }
    static constexpr int32_t kOut[4][2] = {{-40, -40}, {640, -48}, {-48, 480}, {640, 480}};
    for (int32_t c = 0; c < 4; ++c) {
        if (Task* t = TASK_Resolve(m->corners[c])) {
            Exec_Clear(t, -1);
            Exec_AddMove(t, 1, kOut[c][0], kOut[c][1], 30);
            Exec_AddKill(t, 1);
        }
        m->corners[c] = TaskRef();
    }
    for (TaskRef& s : m->strips) {
        if (Task* t = TASK_Resolve(s)) {
            Exec_Clear(t, -1);
            Exec_AddBlend(t, 0, 64, kKeep, 0, 30);
            Exec_AddKill(t, 0);
        }
        s = TaskRef();
    }
    m->cursor.Hide();
    m->state = 4;
    return 0;
}

// State 4. The captured screen is released only once its fade back is over. Returning 1 runs
// MenuLeave in the same frame.
int MenuWait(PracticeMenu* m) {
    if (ScreenCapture.IsBusy())
        return 0;
    ScreenCapture.Release();
    m->state = 5;
    return 1;
}

// State 5. Frees the sounds, which Reset loads anew at each opening, and sets the state back to 0
// so that the next Run opens the menu again. Returning 2 makes Run give its result.
int MenuLeave(PracticeMenu* m) {
    for (SoundBuffer*& s : m->sounds) {
        delete s;
        s = nullptr;
    }
    m->state = 0;
    return 2;
}

int (*const kMenuStates[])(PracticeMenu*) = {MenuOpen,  MenuShown, MenuInput,
                                             MenuClose, MenuWait,  MenuLeave};

}  // namespace

// ---------------------------------------------------------------------------
// The settings file.

int32_t PracticeSettings_Read(const char* path, uint8_t* settings) {
    uint8_t bytes[PRACTICE_SETTINGS];
    std::memcpy(bytes, settings, sizeof bytes);
    const int32_t found = Record_ReadImage(path, bytes, PRACTICE_SETTINGS);
    static constexpr uint8_t kDefaults[PRACTICE_SETTINGS] = {0, 1, 0, 0, 1, 1, 0, 0, 0, 0};
    if (found == RECORD_MISSING) {
        // Without a file, settings 0, 1, 4 and 5 become 0, 1, 1 and 1, and the others keep what
        // the caller already had.
        for (int32_t i : {0, 1, 4, 5})
            settings[i] = kDefaults[i];
        return found;
    }
    for (int32_t i = 0; i < PRACTICE_SETTINGS; ++i) {
        // A choice count of 0 means the byte has no limit to check. With three choices, 0 to 2
        // pass and 3 is replaced by the default, so the menu can use the value as an index.
        if (PracticeChoices[i] != 0 && bytes[i] >= PracticeChoices[i]) {
            Sys_DebugPrint("practice: setting %d value %d out of range; %d", i, bytes[i],
                           kDefaults[i]);
            bytes[i] = kDefaults[i];
        }
    }
    std::memcpy(settings, bytes, sizeof bytes);
    return found;
}

int PracticeSettings_Write(const char* path, const uint8_t* settings) {
    static constexpr RecordField kFields[] = {{"settings", 0, REC_U8, PRACTICE_SETTINGS}};
    return Record_WriteFile(path, kFields, 1, settings, PRACTICE_SETTINGS);
}

// ---------------------------------------------------------------------------
// The damage display.

PracticeInfo::~PracticeInfo() {
    Delete();
}

// 2.32 pixels per point, in whole numbers: 100 gives 232, 50 gives 116, and 1 gives 2320 / 100 =
// 23, then 2. The 64-bit product keeps large damage from overflowing; ShowDamage limits the
// length.
int32_t PracticeInfo::BarLength(int32_t value) {
    return int32_t(int64_t(value) * 10 * 232 / 100 / 10);
}

void PracticeInfo::Reset() {
    Delete();
    x = y = 0;
    barStart = 0;
    best = 0;
}

// Makes only row 0, the running combo, and its label. Rows 1 and 2 appear later as copies of it,
// when a combo ends.
void PracticeInfo::Init(int32_t atX, int32_t atY) {
    x = atX;
    y = atY;
    DeleteTask(&rows[0]);
    DeleteTask(&labels[0]);
    rows[0] = TASK_Ref(TASK_CreateSurface(640, 16, x, y, 10, TASK_VOID));
    if (Task* t = TASK_CreateSurface(640, 16, x, y, 11, TASK_VOID)) {
        labels[0] = TASK_Ref(t);
        if (Surface* s = SurfaceOf(labels[0]))
            Spr_DrawFrame(s, sprFile, MenuTask_Frame(sprFile, ANIM_ROW_LABEL), 0, 0, BlendMode(0),
                          1);
        Exec_AddBlend(t, 0, 64, 0, 16, 30);
    }
    ClearRow(0);
}

// Redraws the empty row: the number 0, the frame and the grey line at x = 103, just left of the
// bar's zero. Does nothing for a row that has not been made.
void PracticeInfo::ClearRow(int32_t row) {
    if (row < 0 || row > 2)
        return;
    Surface* s = SurfaceOf(rows[row]);
    if (!s)
        return;
    Surf_Fill(s, nullptr, 0);
    Spr_DrawNumber(s, 40, 0, sprFile, MenuTask_Frame(sprFile, ANIM_DIGITS), 9, 0, 4, 1, 1);
    Spr_DrawFrame(s, sprFile, MenuTask_Frame(sprFile, ANIM_ROW_FRAME), 80, 0, BlendMode(0), 1);
    VLine(s, 103, 4, 13, Rgb(16, 16, 16));
}

void PracticeInfo::SetVisible(int flag) {
    for (int32_t i = 0; i < 3; ++i) {
        SetVisibleTask(rows[i], flag);
        SetVisibleTask(labels[i], flag);
    }
}

// Updates the number and bar in place. The old bar is not wiped, so within a combo it is painted
// over by a longer one; Refresh clears the row between combos.
void PracticeInfo::ShowDamage(int32_t row, int32_t value, int32_t extra) {
    if (row < 0 || row > 2)
        return;
    Surface* s = SurfaceOf(rows[row]);
    if (!s)
        return;
    const Rect number = {40, 0, 80, 16};
    Surf_Fill(s, &number, 0);
    Spr_DrawNumber(s, 40, 0, sprFile, MenuTask_Frame(sprFile, ANIM_DIGITS), 9, value, 4, 1, 1);
    // From a damage of 232 (538 pixels) the bar stays at its limit of 536, while the number goes
    // on showing the value.
    const int32_t length = std::min(BarLength(value), kBarMax);
    const int32_t bar = MenuTask_Frame(sprFile, ANIM_BAR);
    if (length > 0 && bar >= 0) {
        // Picks one of two bar frames by the parity of extra. The added 2 keeps the index at 0 or
        // 1 for negative numbers too: -3 % 2 is -1, which becomes 1.
        const int32_t frame = bar + ((extra % 2) + 2) % 2;
        if (const SpriteFrame* f = Spr_GetFrame(sprFile, frame); f && f->chipCount > 0) {
            Rect src = f->chips[0].src;
            // The bar is a cut of the frame's first chip, never wider than the chip itself.
            src.right = std::min(src.right, src.left + length);
            Spr_DrawChip(s, kBarX + barStart, 4, sprFile, frame, 0, &src, BlendMode(0), 1);
        }
        // Marks the bar's last column: for a length of 232 that is x = 335, which is 104 + 232 -
        // 1.
        VLine(s, 103 + length, 5, 12, Rgb(64, 64, 160));
    }
    if (row == 0)
        FlashBar(barStart, length, nullptr);
}

void PracticeInfo::FlashBar(int32_t start, int32_t length, const Rect*) {
    // A strip of no length would be a surface of no width; one longer than
    // the row would reach past the screen.
    if (length <= 0)
        return;
    length = std::min(length, kBarMax);
    // A quick second hit replaces the strip that is still fading, so there is at most one.
    DeleteTask(&strip);
    Task* t = TASK_CreateSurface(length, 10, x + start + kBarX, y + 4, 9, TASK_VOID);
    if (!t)
        return;
    strip = TASK_Ref(t);
    if (Surface* s = SurfaceOf(strip))
        Surf_Fill(s, nullptr, Rgb(255, 255, 255));
    Exec_AddBlend(t, 0, 128, 0, 56, 6);
    Exec_AddBlend(t, 0, 128, kKeep, 63, 30);
    Exec_AddBlend(t, 0, 128, kKeep, 0, 15);
    Exec_AddKill(t, 0);
}

namespace {

// A copy of row 0 as a row of its own (tag: a frame drawn at (8, 0), -1
// none) at the priority, with a copy of the label one above it; both slide
// from the display's y to toY.
void CopyRow(PracticeInfo* info, int32_t row, int32_t tag, int32_t priority, int32_t oldY,
             int32_t toY) {
    // The row shown so far slides on to oldY while fading out and then deletes itself. Its x is
    // read first so that it moves straight up.
    for (TaskRef* ref : {&info->rows[row], &info->labels[row]}) {
        if (Task* t = TASK_Resolve(*ref)) {
            int32_t px, py;
            PositionOf(*ref, &px, &py);
            Exec_Clear(t, -1);
            Exec_AddMove(t, 1, px, oldY, 30);
            Exec_AddBlend(t, 0, 64, kKeep, 0, 30);
            Exec_AddKill(t, 0);
        }
        *ref = TaskRef();
    }
    Surface* from = SurfaceOf(info->rows[0]);
    Surface* label = SurfaceOf(info->labels[0]);
    Task* r = TASK_CreateSurface(640, 16, info->x, info->y, priority, TASK_VOID);
    Task* l = TASK_CreateSurface(640, 16, info->x, info->y, priority + 1, TASK_VOID);
    info->rows[row] = TASK_Ref(r);
    info->labels[row] = TASK_Ref(l);
    // Row 0 is copied as it looks now, so the caller must clear it only afterwards.
    if (Surface* s = SurfaceOf(info->rows[row])) {
        if (from)
            Spr_BltMode(s, 0, 0, from, nullptr, 0, 0, BlendMode(0), 0);
        if (tag >= 0)
            Spr_DrawFrame(s, info->sprFile, tag, 8, 0, BlendMode(0), 1);
    }
    if (Surface* s = SurfaceOf(info->labels[row]); s && label)
        Spr_BltMode(s, 0, 0, label, nullptr, 0, 0, BlendMode(0), 0);
    for (Task* t : {r, l})
        if (t)
            Exec_AddMove(t, 1, info->x, toY, 30);
}

}  // namespace

// Called at a combo's end. Row 0 is copied to row 1 as the last combo and, for a new best, to row
// 2 as well, then emptied for the next. With the display at y = 96, row 1 settles at 76 and row 2
// at 56.
void PracticeInfo::Refresh() {
    if (Practice.menu.settings[PRACTICE_DISPLAY] == 1 || !TASK_Resolve(rows[0]))
        return;
    CopyRow(this, 1, MenuTask_Frame(sprFile, ANIM_TAGS), 8, y - 30, y - 20);
    // Only a greater damage counts: after a best of 80, another combo of 80 leaves row 2 as it is.
    if (const ComboRecord* c = BattleWorld.curCombo; c && c->damage > best) {
        ShowBest();
        best = c->damage;
    }
    ClearRow(0);
}

void PracticeInfo::ShowBest() {
    const int32_t tag = MenuTask_Frame(sprFile, ANIM_TAGS);
    CopyRow(this, 2, tag >= 0 ? tag + 1 : -1, 6, y - 50, y - 40);
}

void PracticeInfo::Delete() {
    for (int32_t i = 0; i < 3; ++i) {
        DeleteTask(&rows[i]);
        DeleteTask(&labels[i]);
    }
    DeleteTask(&strip);
}

// ---------------------------------------------------------------------------
// The sub-menu's widgets.

void PracticeMenuItem::Setup(int32_t file, int32_t frame, int32_t x, int32_t y) {
    Task* t = MakeSprite(file, frame, x, y, 9, MENU_WIDGET_CATEGORY);
    task = TASK_Ref(t);
    if (t)
        Exec_AddBlend(t, 0, 64, 0, 20, 10);
}

// Fades and shrinks over 10 frames, then deletes itself. The reference is cleared at once, so the
// item no longer reacts to the pointer or to highlighting.
void PracticeMenuItem::Hide() {
    if (Task* t = Get()) {
        Exec_Clear(t, -1);
        Exec_AddBlend(t, 0, 64, kKeep, 0, 10);
        Exec_AddScale(t, 1, kKeep, 0, 10);
        Exec_AddKill(t, 0);
    }
    task = TaskRef();
}

void PracticeMenuItem::SetRegion(int32_t i, const Rect* rect) {
    index = i;
    if (Task* t = Get()) {
        const Rect none = {0, 0, 0, 0};
        TASK_SetMouseRegion(t, 2, 4, rect ? rect : &none, 0);
    }
}

// Brightens quickly, then pulses between 36 and 42 without end. The loop goes back to step 1, so
// the first quick step to 56 is played once only.
void PracticeMenuItem::Highlight() {
    if (Task* t = Get()) {
        Exec_Clear(t, 0);
        Exec_AddBlend(t, 0, 512, kKeep, 56, 5);
        Exec_AddBlend(t, 0, 512, kKeep, 36, 30);
        Exec_AddWait(t, 0, 30);
        Exec_AddBlend(t, 0, 512, kKeep, 42, 30);
        Exec_AddWait(t, 0, 30);
        Exec_AddLoop(t, 0, -1, 1);
    }
}

void PracticeMenuItem::Unhighlight() {
    if (Task* t = Get()) {
        Exec_Clear(t, 0);
        // Blend level 20 is where Setup's fade-in ends, so the item looks as it did before it was
        // highlighted.
        Exec_AddBlend(t, 0, 64, kKeep, 20, 5);
    }
}

void PracticeMenuItem::Flash() {
    const Task* t = Get();
    const SpriteObject* o = t ? SprObj_Peek(TASK_MainSprite(t)) : nullptr;
    if (!o)
        return;
    // The flash is a separate copy of the sprite that grows by about a third, fades and deletes
    // itself; the item's own blend steps are not disturbed, and no reference is kept.
    Task* c = TASK_CreateSprite(o->file, o->frame, o->x, o->y, 8, MENU_WIDGET_CATEGORY);
    if (!c)
        return;
    Exec_AddScale(c, 1, 256, 336, 30);
    Exec_AddColor(c, 0, 0x40000, 8, 8, 63, 16, 16, 31, 25);
    Exec_AddColor(c, 0, 0x40000, 16, 16, 31, 0, 0, 0, 20);
    Exec_AddKill(c, 0);
}

// Gives HOVER_ENTERED or HOVER_INSIDE and 0 for everything else, including an item that was not
// made or has no region, so callers can test it against 0.
int32_t PracticeMenuItem::Hover() const {
    const Task* t = Get();
    const MouseRegion* r = t ? t->mouse : nullptr;
    if (!r)
        return 0;
    return r->hover == HOVER_ENTERED || r->hover == HOVER_INSIDE ? r->hover : 0;
}

void PracticeCursorBar::Show(int32_t file, int32_t y) {
    // Three copies of a 336-pixel pattern: at -336 the surface still reaches x = 672, which covers
    // the screen throughout the slide.
    Task* t = TASK_CreateSurface(1008, 32, -336, y, 12, MENU_WIDGET_CATEGORY);
    task = TASK_Ref(t);
    if (!t)
        return;
    if (Surface* s = SurfaceOf(task)) {
        const int32_t frame = MenuTask_Frame(file, ANIM_CURSOR);
        for (int32_t x = 0; frame >= 0 && x < 1008; x += 336)
            Spr_DrawFrame(s, file, frame, x, 0, BlendMode(0), 1);
    }
    MoveTo(y);
}

void PracticeCursorBar::MoveTo(int32_t y) {
    Task* t = TASK_Resolve(task);
    if (!t)
        return;
    // The bar glides to the new row in 3 frames, then scrolls by one pattern width and jumps back
    // for ever. The loop returns to step 1, leaving out the glide.
    Exec_Clear(t, 1);
    Exec_AddMove(t, 1, -336, y, 3);
    Exec_AddMove(t, 1, 0, y, 400);
    Exec_AddMove(t, 1, -336, y, 0);
    Exec_AddLoop(t, 1, -1, 1);
}

void PracticeCursorBar::Hide() {
    if (Task* t = TASK_Resolve(task)) {
        Exec_Clear(t, -1);
        Exec_AddBlend(t, 0, 128, kKeep, 0, 30);
        Exec_AddKill(t, 0);
    }
    task = TaskRef();
}

// ---------------------------------------------------------------------------
// The sub-menu.

int32_t PracticeMenu::Run() {
    int r = 0;
    for (int32_t pass = 0; pass <= MODE_MAX_PASSES; ++pass) {
        r = kMenuStates[state](this);
        if (r != 1)
            break;
    }
    frames++;
    return r == 2 ? result : PRACTICE_MENU_OPEN;
}

void PracticeMenu::Reset() {
    std::copy(std::begin(PracticeChoices), std::end(PracticeChoices), counts);
    for (int32_t i = 0; i < SND_COUNT; ++i) {
        delete sounds[i];
        sounds[i] = new SoundBuffer(AdvArchive, kSoundNames[i]);
    }
    // Kept so that the mode can tell, after closing, whether the display was switched on or off in
    // the menu.
    openDisplay = settings[PRACTICE_DISPLAY];
    result = 0;
    state = 0;
}

// Refuses a row outside the menu, one whose name sprite is missing and the current one. If no
// sprites could be made, row therefore stays -1, which the input code allows for.
void PracticeMenu::SelectRow(int32_t r) {
    if (r < 0 || r >= PRACTICE_MENU_ROWS || !names[r].Get() || r == row)
        return;
    if (row >= 0)
        names[row].Unhighlight();
    names[r].Highlight();
    row = r;
    cursor.MoveTo(RowY(r) - 4 + 8);
    PlaySound(this, SND_CURSOR);
}

// Changes the selected row's setting at once, with no confirmation step; the hooks read the same
// bytes. They reach the file only when the mode leaves.
void PracticeMenu::SetValue(int32_t value) {
    if (row < 0 || row >= 7 || value < 0 || value >= 4 || !values[row][value].Get() ||
        value == settings[row])
        return;
    if (settings[row] < 4)
        values[row][settings[row]].Unhighlight();
    values[row][value].Highlight();
    settings[row] = uint8_t(value);
    PlaySound(this, SND_SELECT);
}

// Takes everything down immediately, without the exits of MenuClose, and leaves the settings
// alone.
void PracticeMenu::Release() {
    for (SoundBuffer*& s : sounds) {
        delete s;
        s = nullptr;
    }
    for (TaskRef* group : {labels, corners})
        for (int32_t i = 0; i < (group == labels ? PRACTICE_MENU_ROWS : 4); ++i)
            DeleteTask(&group[i]);
    for (TaskRef& s : strips)
        DeleteTask(&s);
    for (int32_t r = 0; r < PRACTICE_MENU_ROWS; ++r) {
        DeleteTask(&names[r].task);
        for (PracticeMenuItem& v : values[r])
            DeleteTask(&v.task);
    }
    DeleteTask(&cursor.task);
    state = 0;
    result = 0;
    row = -1;
}

// ---------------------------------------------------------------------------
// The mode.

int PracticeMode::Frame() {
    const uint32_t before = frames;
    const int r = BattleModeObject::Frame();
    // The counter stops at its largest value.
    if (before == UINT32_MAX && frames == 0)
        frames = UINT32_MAX;
    if (r == 2 && Mode_Runners.tasks)
        Mode_Runners.tasks();
    return r;
}

// Only the fight state counts as fighting; set-up, the menu and the closing states are plain
// screens.
ModeFrameKind PracticeMode::FrameKind() const {
    return state == 2 ? MODEFRAME_FIGHTING : MODEFRAME_SCREEN;
}

int PracticeMode::RunState() {
    return Mode_RunHandler(this, kStates);
}

// The sprite file and the settings must be ready before Begin, as SetUp reads both. A negative
// aggregate leaves that side without a fighter.
void PracticeMode::Start(int32_t playerAggregate, int32_t opponentAggregate) {
    ScreenCapture.Release();
    player = playerAggregate;
    opponent = opponentAggregate;
    sprFile = MenuTask_LoadSpriteFile(PRACTICE_SPRITE_FILE);
    menu.sprFile = sprFile;
    LoadSettings();
    delete info;
    info = new PracticeInfo(sprFile);
    Begin();
}

void PracticeMode::LoadSettings() {
    PracticeSettings_Read(PRACTICE_SETTINGS_FILE, menu.settings);
}

void PracticeMode::SaveSettings() {
    PracticeSettings_Write(PRACTICE_SETTINGS_FILE, menu.settings);
}

// The display goes before the sprite file whose number it holds. Both numbers become -1, so a
// second call frees nothing.
void PracticeMode::Release() {
    delete info;
    info = nullptr;
    if (sprFile >= 0)
        Spr_Free(sprFile, 1);
    sprFile = -1;
    menu.sprFile = -1;
}

void PracticeMode::ResetForTest() {
    menu.Release();
    DeleteTask(&caption);
    Release();
    state = 0;
    frames = 0;
    subState = 0;
    player = opponent = -1;
    recordSlot = -1;
    keptLevel = 0;
    // All zeros, which are not the defaults a missing settings file would give: those have 1 for
    // settings 1, 4 and 5.
    std::memset(menu.settings, 0, sizeof menu.settings);
}

// Must run before practice is started by script command, since the start entry is set here too.
// The hooks look at Practice when they are called, so they need not be set again for each run.
void PracticeMode::Install() {
    HitHooks.practiceGuard = [] { return int32_t(Settings()[PRACTICE_ACTION]); };
    HitHooks.practiceShowDamage = HookShowDamage;
    CpuHooks.practiceSettings = Settings;
    HudAdv.practiceGaugeRule = GaugeRule;
    MekaHooks.cmdSlot = HookCmdSlot;
    MekaHooks.stand = HookStand;
    MekaHooks.endCombo = HookEndCombo;
    MekaHooks.holdRecovery = HookHoldRecovery;
    SCR_Modes.start[SCRMODE_PRACTICE] = [](const int32_t* a) { Practice.Start(a[0], a[1]); };
}
