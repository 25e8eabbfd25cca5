/*
 * Runs a debug overlay for battles: keys flip toggles, some of which also act on the fight at
 * once, and text windows show live values. Dbg_Init loads the font, installs two callbacks for the
 * sprite code and, in debug mode, opens the windows, which start hidden. Dbg_Update reads the
 * keys, flips the toggles and sets each window sprite's visibility, while the page drawers run as
 * step functions of the window tasks and redraw values only while their toggle is on. Labels are
 * drawn once at creation, left of valueX; drawers clear and write from valueX rightwards.
 * Dbg_Release undoes the setup and lets Dbg_Init start afresh.
 */
#include "battle/debug.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "battle/battle.h"
#include "battle/cpu.h"
#include "battle/hits.h"
#include "battle/meka.h"
#include "battle/object.h"
#include "battle/world.h"
#include "engine/database.h"
#include "engine/exec.h"
#include "engine/mapstate.h"
#include "engine/sprite.h"
#include "engine/sprobj.h"
#include "engine/surfslot.h"
#include "platform/gfx/ddraw.h"
#include "platform/gfx/fixmath.h"
#include "platform/gfx/surface.h"
#include "platform/input/input.h"
#include "platform/io/archives.h"
#include "platform/io/debug.h"
#include "platform/io/gamestate.h"
#include "platform/io/sjis.h"
#include "platform/io/values.h"
#include "platform/sound/soundbuffer.h"

DebugToggle DbgToggles[DBG_TOGGLE_COUNT];
int32_t DbgFontSlot = -1;
DebugShellHooks DbgHooks = {};

namespace {

// Key codes by toggle number, copied into DbgToggles by Dbg_Init. The position is the toggle's
// identity, since PressAction, Dbg_IsOn and Dbg_GetBoxColour use the same index, so reordering the
// list moves keys between functions.
constexpr int32_t kKeys[DBG_TOGGLE_COUNT] = {2,  3,  4,  5,  16, 17, 18, 20, 25,
                                             59, 60, 64, 65, 66, 67, 68, 87, 88};
constexpr uint32_t kLockOutMs = 300;
constexpr int32_t kCell = 8;
// One pixel less than the cell, so neighbouring characters overlap by a column. The label widths
// in Dbg_CreateWindow count 7 pixels a character for the same reason.
constexpr int32_t kAdvance = 7;
// The code of '!', the first cell of the font. A space (32) falls just below it and so draws
// nothing.
constexpr int32_t kFirstCode = 33;
// Holds the longest fixed-width text of an actor column, the CPU row: 15 characters at 7 pixels
// make 105.
constexpr int32_t kColumnWidth = 108;

// A row with shown 0 takes no line in its window, and the labels below it move up. Its index still
// counts, because values are looked up by row number.
struct Label {
    uint8_t shown;
    const char* text;
};

// Window 0, 8 pixels a row. The rows 8, 11 and 12 have no value.
constexpr Label kSystemRows[] = {
    {1, "      TIME"}, {1, "       FPS"}, {1, "FRAME_SKIP"}, {1, "      SLOW"}, {1, "     MOUSE"},
    {1, "  SURF_CNT"}, {1, "   SPR_CNT"}, {1, "   OBJ_CNT"}, {0, "  MAP_NAME"}, {1, " MAP_POS_L"},
    {1, " MAP_POS_C"}, {0, " MAP_MOUSE"}, {0, "  MAP_ZOOM"}, {1, "ACTIVE_POW"},
};
// Window 1, 9 pixels a row: the task categories, then the sum.
constexpr Label kTaskRows[] = {
    {1, "     MOUSECURSOR"}, {1, "      DEBUG_MAIN"}, {1, "            MEKA"},
    {1, "            TAMA"}, {1, "          EFFECT"}, {1, "           PARTS"},
    {1, "         BATGAGE"}, {1, "          HITCNT"}, {1, "            VOID"},
    {1, "          ALL"},
};
// Windows 2 and 3, 9 pixels a row.
constexpr Label kActorLabels[] = {
    {1, "      ID"}, {1, "    NAME"}, {1, "      LV"}, {1, "     POS"},
    {1, " SCR_DIR"}, {1, "SCR_GDIR"}, {1, "  SCR_SP"}, {1, "  CANCEL"},
    {1, "   CHAIN"}, {1, "    WAZA"}, {1, "     CPU"},
};
constexpr int32_t kSystemRowCount = sizeof kSystemRows / sizeof kSystemRows[0];
constexpr int32_t kTaskRowCount = sizeof kTaskRows / sizeof kTaskRows[0];
constexpr int32_t kActorRowCount = sizeof kActorLabels / sizeof kActorLabels[0];
// These counts are tied to code elsewhere: Dbg_SystemValueText switches on the system row numbers,
// DrawTaskPage puts the sum after the categories, and DrawActorColumn writes its 11 rows at fixed
// heights from 0 to 90.
static_assert(kSystemRowCount == 14 && kTaskRowCount == 10 && kActorRowCount == 11);

ProgressTimer LockOut = {};
SoundBuffer* PressSound = nullptr;

uint32_t Grey() {
    return DD_PackColor(32, 32, 32);
}

// Valid only for tasks made by Dbg_CreateWindow, whose user block is a DebugWindow.
DebugWindow* Block(Task* task) {
    return task ? static_cast<DebugWindow*>(task->user) : nullptr;
}

// Looks the surface up through its slot on each call instead of keeping a pointer; null when the
// task has no sprite or the slot gives no surface.
Surface* WindowSurface(const Task* task) {
    if (!task || !task->sprite)
        return nullptr;
    Surface** handle = SurfSlot_Handle(task->sprite->surfSlot);
    return handle ? *handle : nullptr;
}

void ClearRect(Surface* s, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    Rect r = {left, top, right, bottom};
    if (s)
        Surf_Fill(s, &r, 0);
}

// The table of a window kind, its row count and row height.
const Label* Rows(int32_t kind, int32_t* count, int32_t* rowHeight) {
    if (kind == 0) {
        *count = kSystemRowCount;
        *rowHeight = 8;
        return kSystemRows;
    }
    *rowHeight = 9;
    if (kind == 1) {
        *count = kTaskRowCount;
        return kTaskRows;
    }
    *count = kActorRowCount;
    return kActorLabels;
}

int32_t ShownCount(const Label* rows, int32_t count) {
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i)
        n += rows[i].shown ? 1 : 0;
    return n;
}

void PlayPressSound() {
    // Loaded at the first key press. If the file cannot be loaded the object is kept, so neither
    // the load nor the message repeats at the next press; only a failed allocation is tried again.
    if (!PressSound) {
        PressSound = new (std::nothrow) SoundBuffer;
        if (!PressSound)
            return;
        // By its file name in the battle-side archive, as every named data
        // file ("Se\Ganbare.wav").
        if (!PressSound->LoadEntry(BattleArchive, "Ganbare.wav"))
            Sys_DebugPrint("Dbg_Update: Ganbare.wav cannot be loaded; the keys play silently");
    }
    PressSound->Play();
}

// ---------------------------------------------------------------------------
// The press actions.

void HurtSide(int32_t side) {
    for (MekaSlot& s : MekaSlots) {
        if (s.inUse && s.side == side)
            Hit_TakeLife(TASK_Resolve(s.task), DBG_DAMAGE);
    }
}

// Called on each press, whether the toggle has just gone on or off, so these actions happen every
// time. Toggles without a case here only change their flag, for Dbg_IsOn and WindowShown to read.
void PressAction(int32_t n) {
    switch (n) {
        case DBG_END_BATTLE:
            BattleWorld.endCountdown = 1;
            break;
        case DBG_OPEN_TOOL:
            if (DbgHooks.openTool)
                DbgHooks.openTool();
            break;
        case DBG_HURT_PLAYER:
            if (Task* player = Bat_PlayerTask())
                Hit_TakeLife(player, DBG_DAMAGE);
            break;
        case DBG_KILL_ENEMIES:
            for (MekaSlot& s : MekaSlots) {
                if (!s.inUse || s.side != 2)
                    continue;
                Task* task = TASK_Resolve(s.task);
                if (BattleObject* o = Bat_Obj(task)) {
                    // Must be read before the flag is set below: an enemy that was already
                    // defeated is put into the death state again but not counted twice.
                    const bool fresh = !(o->state & OBJ_DEFEATED);
                    o->state |= OBJ_DEFEATED;
                    Meka_SetState(task, -999, CMD_DEATH, 0);
                    // The battle modes count it as a defeat by a hit.
                    if (fresh && HitHooks.trialPairCountHit)
                        HitHooks.trialPairCountHit(s.set);
                }
            }
            break;
        case DBG_HURT_ALLIES:
            HurtSide(1);
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------
// The page drawers.

bool WindowShown(int32_t toggle) {
    return DebugMode && DbgToggles[toggle].on;
}

// Like the other drawers, returns task->next on every path, including when the window is hidden.
int32_t DrawSystemPage(Task* task, int32_t) {
    DebugWindow* w = Block(task);
    if (!w || !WindowShown(DBG_WIN_SYSTEM))
        return task->next;
    const int32_t slot = task->sprite->surfSlot;
    ClearRect(WindowSurface(task), w->valueX, 0, w->width, w->height);
    int32_t line = 0;
    for (int32_t row = 0; row < kSystemRowCount; ++row) {
        if (!kSystemRows[row].shown)
            continue;
        char text[64];
        Dbg_SystemValueText(row, text, sizeof text);
        Dbg_DrawText(slot, w->valueX, 8 * line, "%s", text);
        ++line;
    }
    return task->next;
}

int32_t DrawTaskPage(Task* task, int32_t) {
    DebugWindow* w = Block(task);
    if (!w || !WindowShown(DBG_WIN_TASKS))
        return task->next;
    Surface* s = WindowSurface(task);
    const int32_t slot = task->sprite->surfSlot;
    int32_t sum = 0;
    for (int32_t row = 0; row < kTaskRowCount; ++row) {
        // Values are placed by row number while labels are placed by shown line; the two agree
        // because every label in kTaskRows is shown.
        const int32_t y = 9 * row;
        // Clears 8 of the 9 pixels of the row, which leaves the grey rule drawn under it by
        // Dbg_CreateWindow.
        ClearRect(s, w->valueX, y, w->width, y + 8);
        int32_t n = 0;
        if (row < TASK_CATEGORY_COUNT) {
            n = TaskCounts[row];
            sum += n;
        } else {
            n = sum;
        }
        // A zero count leaves the row blank, so the categories in use stand out.
        if (n > 0)
            Dbg_DrawText(slot, w->valueX, y, "%4d", n);
    }
    return task->next;
}

void Arrow(char* out, size_t size, int32_t angle) {
    // Angles up to 90 point right and those from 91 left: 45 gives "(>) 45" and 180 gives
    // "(<)180".
    std::snprintf(out, size, "(%s)%3d", angle < 91 ? ">" : "<", angle);
}

void DrawActorColumn(Task* window, const DebugWindow* w, int32_t slotNo, int32_t column) {
    const int32_t slot = window->sprite->surfSlot;
    const MekaSlot& s = MekaSlots[slotNo];
    // The task and its object may both be missing while the slot is in use; the rows that need
    // them are then left blank or take a default.
    Task* task = TASK_Resolve(s.task);
    const BattleObject* o = Bat_Obj(task);
    const int32_t x = w->valueX + kColumnWidth * column;
    char text[128];
    Dbg_DrawText(slot, x, 0, "%3d", slotNo);
    const char* name = "";
    // One byte longer than the field and zero-filled, so a name that fills the whole field is
    // still terminated.
    char nameBuf[sizeof(GrpRecord::name) + 1] = {};
    // The set number indexes the database records, so it is checked against the count, and the
    // table against null, before the name is copied.
    if (s.set >= 0 && s.set < DbRoot.grpCount && DbRoot.grps) {
        std::memcpy(nameBuf, DbRoot.grps[s.set].name, sizeof(GrpRecord::name));
        name = nameBuf;
    }
    Dbg_DrawText(slot, x, 9, "(%2d)%s", s.set, name);
    Dbg_DrawText(slot, x, 18, "%3d", s.level);
    if (task && task->position) {
        const TaskPoint& p = task->position->now;
        Dbg_DrawText(slot, x, 27, "%4d:%4d:%3d", p.x, p.y, p.z);
    }
    Arrow(text, sizeof text, s.alg.angle);
    Dbg_DrawText(slot, x, 36, "%s", text);
    const int32_t facing =
        s.alg.forcedFacing != FACING_NONE ? s.alg.forcedFacing : (o ? o->mot.direction : 0);
    Arrow(text, sizeof text, facing);
    Dbg_DrawText(slot, x, 45, "%s", text);
    // Speeds are held in 256ths, so 768 shows as 3 and any fraction is dropped.
    Dbg_DrawText(slot, x, 54, "%3d", s.alg.speedTarget / 256);
    Dbg_DrawText(slot, x, 63, "%s", s.cancelOpen ? "OK" : "--");
    Dbg_DrawText(slot, x, 72, "%3d", s.comboMoves);
    if (o)
        Dbg_DrawText(slot, x, 81, "G:%2d W:%3d B:%2d", o->set, int32_t(o->moveNo), o->blockNo);
    const CpuWork* cpu = Cpu_Work(slotNo);
    // Computer-controlled slots show token, pattern, step and remaining wait: a near token,
    // pattern 3, step 1 and wait 12 give " AT_S( 3: 1) 12". Each token text has five characters,
    // which keeps the numbers in place. CPU_TOKEN_UNSET and CPU_TOKEN_NONE both show as "TAIKI".
    if (s.cpu == 1 && cpu) {
        const char* token = s.cpuToken == CPU_TOKEN_NEAR  ? " AT_S"
                            : s.cpuToken == CPU_TOKEN_FAR ? " AT_L"
                                                          : "TAIKI";
        // A negative pattern means that none is current, so the step number has no meaning and
        // dashes replace it.
        if (cpu->pattern >= 0)
            Dbg_DrawText(slot, x, 90, "%s(%2d:%2d)%3d", token, cpu->pattern, cpu->step, cpu->wait);
        else
            Dbg_DrawText(slot, x, 90, "%s(%2d:--)%3d", token, cpu->pattern, cpu->wait);
    } else {
        Dbg_DrawText(slot, x, 90, "-----(--:--)---");
    }
    Prim_VLine(WindowSurface(window), 0, w->height, w->valueX + 107 * (column + 1), Grey());
}

int32_t DrawActorPage(Task* task, int32_t) {
    DebugWindow* w = Block(task);
    // The toggle follows from the window's group, not its kind: Dbg_Init opens window 2 with group
    // 0 and window 3 with group 1.
    if (!w || !WindowShown(w->group == 0 ? DBG_WIN_FRIENDS : DBG_WIN_ENEMIES))
        return task->next;
    Surface* s = WindowSurface(task);
    for (int32_t row = 0; row < kActorRowCount; ++row)
        ClearRect(s, w->valueX, 9 * row, w->width, 9 * row + 8);
    int32_t column = 0;
    for (int32_t i = 0; i < MEKA_SLOTS; ++i) {
        const MekaSlot& m = MekaSlots[i];
        // Group 0 takes every side but 2, and any other group takes side 2 alone. For group 0 and
        // side 1 both tests are true, so they are equal and the actor is drawn.
        if (!m.inUse || (w->group == 0) != (m.side != 2))
            continue;
        // Columns are numbered by actors drawn, not by slot, so empty slots leave no gap and an
        // actor can move left when an earlier one goes.
        DrawActorColumn(task, w, i, column++);
    }
    return task->next;
}

void DeleteWindows() {
    for (int32_t n = 0; n < DBG_WINDOW_COUNT; ++n) {
        // A window's task may already be gone, so the reference is resolved first; clearing it
        // afterwards makes a second call harmless.
        if (Task* t = TASK_Resolve(DbgToggles[n].window))
            TASK_Delete(t);
        DbgToggles[n].window = TaskRef();
    }
}

}  // namespace

// ---------------------------------------------------------------------------

void Dbg_Init() {
    // The font comes before the windows because their labels are drawn once, at creation. A slot
    // that is already loaded is kept when Dbg_Init runs again.
    if (DbgFontSlot < 0)
        DbgFontSlot = SurfSlot_Load("Bmp\\DebugEft.bmp", 0);
    if (DbgFontSlot < 0)
        Sys_DebugPrint("Dbg_Init: DebugEft.bmp cannot be loaded; the overlay shows no text");
    // Installed outside debug mode too; Dbg_IsOn then answers 0 for every toggle.
    Spr_DebugIsOn = Dbg_IsOn;
    Spr_DebugBoxColour = Dbg_GetBoxColour;
    for (int32_t n = 0; n < DBG_TOGGLE_COUNT; ++n) {
        DbgToggles[n].key = kKeys[n];
        DbgToggles[n].on = 0;
        DbgToggles[n].blink = 0;
    }
    if (!DebugMode)
        return;
    Timer_Start(&LockOut, 1);
    // Dbg_OpenWindow overwrites the stored reference without deleting the old task, so windows of
    // an earlier call must go first.
    DeleteWindows();
    Dbg_OpenWindow(0, 8, 8, 0);
    Dbg_OpenWindow(1, 480, 8, 0);
    Dbg_OpenWindow(2, 8, 300, 0);
    Dbg_OpenWindow(3, 8, 200, 1);
}

void Dbg_Update() {
    // A press restarts this timer with the lock-out time, and until it reports progress neither
    // the keys nor the blink levels move on. This keeps one press from flipping its toggle frame
    // after frame.
    if (!DebugMode || !Timer_Progress(&LockOut, 1, 1))
        return;
    for (DebugToggle& t : DbgToggles) {
        // After the first climb from 0 the level cycles through 128, 144 and so on to 240; the
        // next step gives 256, which is over the limit and returns to 128.
        t.blink += 16;
        if (t.blink > 255)
            t.blink = 128;
    }
    for (int32_t n = 0; n < DBG_TOGGLE_COUNT; ++n) {
        DebugToggle& t = DbgToggles[n];
        if (!Di_KeyDown(uint32_t(t.key)))
            continue;
        t.on = t.on ? 0 : 1;
        // The first toggles are the windows, by kind. The sprite's visibility is set here as well
        // as the flag, since the flag alone only stops or starts the drawing of values.
        if (n < DBG_WINDOW_COUNT) {
            const Task* window = TASK_Resolve(t.window);
            if (SpriteObject* o = SprObj_Get(TASK_MainSprite(window)))
                o->visible = t.on;
        }
        PressAction(n);
        PlayPressSound();
        // Starts the lock-out but does not leave the loop, so several keys down in the same frame
        // are all handled.
        Timer_Start(&LockOut, kLockOutMs);
    }
}

void Dbg_Release() {
    SurfSlot_Release(&DbgFontSlot);
    // A negative slot is what makes the next Dbg_Init load the font again.
    DbgFontSlot = -1;
    if (DebugMode)
        DeleteWindows();
    delete PressSound;
    PressSound = nullptr;
    // Each callback is removed only if it is still the one installed here, so a replacement set by
    // other code stays.
    if (Spr_DebugIsOn == Dbg_IsOn)
        Spr_DebugIsOn = nullptr;
    if (Spr_DebugBoxColour == Dbg_GetBoxColour)
        Spr_DebugBoxColour = nullptr;
}

void Dbg_ReleaseSurface() {}

int Dbg_IsOn(int32_t n) {
    if (!DebugMode || n < 0 || n >= DBG_TOGGLE_COUNT)
        return 0;
    return DbgToggles[n].on;
}

// Boxes 4, 5 and 6 pulse with the blink level of their toggle, box 7 keeps a steady colour and all
// others are black. An n outside the toggles is accepted and gives black.
uint32_t Dbg_GetBoxColour(int32_t n) {
    const uint8_t l =
        n >= 0 && n < DBG_TOGGLE_COUNT ? uint8_t(std::clamp(DbgToggles[n].blink, 0, 255)) : 0;
    switch (n) {
        case 4:
            return DD_PackColor(0, 0, l);
        case 5:
            return DD_PackColor(0, l, l);
        case 6:
            return DD_PackColor(l, l, 0);
        case 7:
            return DD_PackColor(0, 0, 255);
        default:
            return DD_PackColor(0, 0, 0);
    }
}

void Dbg_DrawText(int32_t slot, int32_t x, int32_t y, const char* format, ...) {
    Surface** target = SurfSlot_Handle(slot);
    Surface** font = SurfSlot_Handle(DbgFontSlot);
    if (!target || !*target || !font || !*font || !format)
        return;
    char text[1024];
    va_list args;
    va_start(args, format);
    // Output longer than 1023 characters is cut, and the text stays terminated.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    const int32_t cells = (*font)->width / kCell;
    for (int32_t i = 0; text[i]; ++i) {
        // The font has no two-byte characters: both bytes of one (a move
        // set's name) only advance, so that its second byte is not taken
        // for a character of the font.
        if (Sjis_IsLead(uint8_t(text[i])) && text[i + 1]) {
            ++i;
            continue;
        }
        // The cast keeps bytes from 128 up from turning negative. 'A' (65) gives cell 32, pixels
        // 256 to 264 of the font. Codes without a cell draw nothing but still take their 7 pixels,
        // because x is computed from i.
        const int32_t k = int32_t(uint8_t(text[i])) - kFirstCode;
        if (k < 0 || k >= cells)
            continue;
        const Rect src = {k * kCell, 0, k * kCell + kCell, kCell};
        Spr_BltMode(*target, x + kAdvance * i, y, *font, &src, 0, 0, 0, 1);
    }
}

// Null means a bad kind or no task. If the sprite, surface or sprite object fails, the task is
// still returned, without a picture, so a non-null result does not prove that the window can be
// seen.
Task* Dbg_CreateWindow(int32_t kind, int32_t x, int32_t y, int32_t group) {
    if (kind < 0 || kind >= DBG_WINDOW_COUNT)
        return nullptr;
    int32_t count = 0, rowHeight = 0;
    const Label* rows = Rows(kind, &count, &rowHeight);
    size_t longest = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Windows other than 1 measure hidden labels too, so hiding a row there does not change
        // the width.
        if (kind != 1 || rows[i].shown)
            longest = std::max(longest, std::strlen(rows[i].text));
    }
    const int32_t w = int32_t(longest);
    DebugWindow block = {};
    block.x = x;
    block.y = y;
    block.group = group;
    if (kind == 0) {
        block.height = 112;
        // Labels of 10 characters put the values at x 86 and make the window 166 wide.
        block.valueX = 7 * w + 16;
        block.width = block.valueX + 80;
    } else if (kind == 1) {
        block.height = 9 * ShownCount(rows, count);
        block.valueX = 7 * w;
        block.width = block.valueX + 56;
    } else {
        block.height = 99;
        block.valueX = 7 * w + 16;
        // The 640 pixels hold five whole actor columns of 108, which take 540, and part of a
        // sixth.
        block.width = block.valueX + 640;
    }
    Task* task = TASK_Create(TASK_DEBUG_MAIN, sizeof(DebugWindow));
    if (!task)
        return nullptr;
    *Block(task) = block;
    TaskSprite* sprite = TASK_AttachSprite(task);
    if (!sprite)
        return task;
    sprite->surfSlot = SurfSlot_Create(block.width, block.height, 0);
    const int32_t index = sprite->surfSlot >= 0 ? SprObj_FindFree() : -1;
    if (index < 0 ||
        !SprObj_CreateSurface(index, task->index, 1, x, y, sprite->surfSlot, nullptr)) {
        Sys_DebugPrint("Dbg_CreateWindow: no surface or sprite object for window %d", kind);
        return task;
    }
    sprite->sprObj = index;
    // Dbg_Update finds the sprite through this index when the window's key is pressed.
    task->mainSprite = index;
    Surface* s = WindowSurface(task);
    Surf_Fill(s, nullptr, 0);
    int32_t line = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (!rows[i].shown)
            continue;
        const int32_t ly = rowHeight * line;
        Dbg_DrawText(sprite->surfSlot, 0, ly, "%s", rows[i].text);
        if (kind != 0)
            Prim_HLine(s, 0, block.width, ly + 8, Grey());
        ++line;
    }
    // Matches the cleared toggles of Dbg_Init; the first press of the key shows the window.
    SprObjs[index]->visible = 0;
    return task;
}

Task* Dbg_OpenWindow(int32_t kind, int32_t x, int32_t y, int32_t group) {
    Task* task = Dbg_CreateWindow(kind, x, y, group);
    if (!task)
        return nullptr;
    DbgToggles[kind].window = TASK_Ref(task);
    // Indexed by kind, so the order must match the table choice in Rows; both actor windows share
    // a drawer, which tells them apart by group.
    static const ExecRunFn kDrawers[DBG_WINDOW_COUNT] = {DrawSystemPage, DrawTaskPage,
                                                         DrawActorPage, DrawActorPage};
    if (Exec_CreateSlot(task, 0))
        Exec_SetStepFuncs(task, 0, 0, kDrawers[kind], nullptr);
    return task;
}

void Dbg_SystemValueText(int32_t row, char* out, size_t size) {
    if (!out || size == 0)
        return;
    // Rows without a case, such as 8 and 11, give an empty string, as does any number out of
    // range.
    out[0] = '\0';
    const uint32_t t = BattleWorld.frameCounter;
    const bool map = BattleMap.loaded != 0;
    switch (row) {
        case 0:
            // The counter is split as milliseconds into hours, minutes and seconds: 3725000 gives
            // 1, 2 and 5.
            std::snprintf(out, size, "%2d:%2d:%2d", int32_t(t / 3600000),
                          int32_t(t % 3600000 / 60000), int32_t(t % 60000 / 1000));
            break;
        case 1: {
            static const int32_t kRates[4] = {15, 20, 30, 60};
            // Without the hook, or with an index outside 0 to 3, the target rate shows as 0.
            const int32_t k = DbgHooks.framePeriodIndex ? DbgHooks.framePeriodIndex() : -1;
            std::snprintf(out, size, "%3d/%3d", Fps_Count(), k >= 0 && k < 4 ? kRates[k] : 0);
            break;
        }
        case 2:
            std::snprintf(out, size, "%4d", DbgHooks.framesInGroup ? DbgHooks.framesInGroup() : 0);
            break;
        case 3:
            std::snprintf(out, size, "%4d", BattleWorld.speed.head.value / 256);
            break;
        case 4:
            // The mouse has no value of its own here: its position.
            std::snprintf(out, size, "%4d/%4d", MouseInput.x, MouseInput.y);
            break;
        case 5:
            std::snprintf(out, size, "%4d/%4d", SurfSlot_Count(), SURFSLOT_COUNT);
            break;
        case 6:
            std::snprintf(out, size, "%4d/%4d", SprObj_Count(), SPROBJ_COUNT);
            break;
        case 7:
            std::snprintf(out, size, "%4d/%4d", Spr_Count(), SPRFILE_COUNT);
            break;
        case 9:
            if (map)
                std::snprintf(out, size, "%4d/%4d", BattleMap.originX, BattleMap.originY);
            else
                std::snprintf(out, size, "----:----");
            break;
        case 10:
            // The same origin as row 9, moved by 320 and 240: an origin of 100, 50 shows as
            // 420/290.
            if (map)
                std::snprintf(out, size, "%4d/%4d", BattleMap.originX + 320,
                              BattleMap.originY + 240);
            else
                std::snprintf(out, size, "----:----");
            break;
        case 12:
            if (map)
                std::snprintf(out, size, "%4d", BattleMap.zoom);
            else
                std::snprintf(out, size, "----:----");
            break;
        case 13:
            // The two attack token pools of the computer opponents: sides 0 and 1 on the left,
            // side 2 on the right.
            std::snprintf(out, size, "%3d:%3d", BattleWorld.tokens[0], BattleWorld.tokens[1]);
            break;
        default:
            break;
    }
}
