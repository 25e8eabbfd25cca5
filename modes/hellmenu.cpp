// The Hell menu and the Hell select (modes/hellmenu.h).
#include "modes/hellmenu.h"

#include <algorithm>
#include <new>
#include <string>

#include "adv/advgame.h"
#include "adv/savestate.h"
#include "battle/scenario.h"
#include "engine/exec.h"
#include "engine/sprite.h"
#include "engine/sprobj.h"
#include "engine/surfslot.h"
#include "modes/menutask.h"
#include "platform/gfx/blend.h"
#include "platform/host/host.h"
#include "platform/input/input.h"
#include "platform/io/archives.h"
#include "platform/io/debug.h"
#include "platform/io/path.h"
#include "platform/sound/soundbuffer.h"

namespace {

constexpr int32_t kKeep = -999;
constexpr int32_t kCategory = 5;
constexpr int32_t kAlpha = BLEND_ALPHA;
// The strength at which an item rests. Highlight pulses above it, up to 50, and Dim goes below it,
// to 10.
constexpr int32_t kFull = 31;

// PlaySound reads this table and the loaded sounds with the same HELLSE_ number, so a name moved
// here changes which sound that number plays.
constexpr const char* kSoundNames[HELL_MENU_SOUNDS] = {
    "SystemSE_Menu.wav",   "SystemSE_Cursor.wav", "SystemSE_Select.wav",
    "SystemSE_Cancel.wav", "SystemSE_Fail.wav",
};

// A sound that can't be made or loaded leaves a null entry, so the menus still run without their
// sound files. Entries are overwritten, not freed, so ReleaseSounds has to come before a second
// load.
void LoadSounds(SoundBuffer* (&sounds)[HELL_MENU_SOUNDS]) {
    for (int32_t i = 0; i < HELL_MENU_SOUNDS; ++i) {
        SoundBuffer* s = new (std::nothrow) SoundBuffer();
        if (s && !s->LoadEntry(AdvArchive, kSoundNames[i])) {
            delete s;
            s = nullptr;
        }
        sounds[i] = s;
    }
}

void ReleaseSounds(SoundBuffer* (&sounds)[HELL_MENU_SOUNDS]) {
    for (SoundBuffer*& s : sounds) {
        delete s;
        s = nullptr;
    }
}

void PlaySound(SoundBuffer* const (&sounds)[HELL_MENU_SOUNDS], const char* who, int32_t which) {
    SoundBuffer* s = sounds[which];
    if (s)
        s->Play();
    Host_Trace("sound",
               std::string("start ") + who + " " + kSoundNames[which] + (s ? "" : " missing"));
}

// A task that is gone, has no mouse region or has had it switched off counts as outside. HideItem
// and HidePage rely on this to take fading items away from the pointer at once.
uint8_t HoverOf(const Task* t) {
    return t && t->mouse && t->mouse->enabled ? t->mouse->hover : uint8_t(HOVER_OUTSIDE);
}

// The pointer over a list of items: the first one just entered (entered),
// and whether the pointer is over any of them.
template <class Get>
void PointerOver(int32_t n, Get task, int32_t* entered, int32_t* inside, bool* any) {
    *entered = *inside = -1;
    *any = false;
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t h = HoverOf(task(i));
        if (h == HOVER_ENTERED && *entered < 0)
            *entered = i;
        if (h == HOVER_INSIDE && *inside < 0)
            *inside = i;
        *any = *any || h == HOVER_ENTERED || h == HOVER_INSIDE;
    }
}

bool ConfirmPressed() {
    return Inp_MenuKey(GameInput, AdvMouse.buttons, 0, 0) != 0;
}
bool CancelPressed() {
    return Inp_MenuKey(GameInput, AdvMouse.buttons, 1, 0) != 0;
}
bool AnyButtonPressed() {
    return ConfirmPressed() || CancelPressed();
}

// ---------------------------------------------------------------------------
// The Hell menu's pictures.

// Groups of the menu's items; the mouse region carries them.
enum MenuGroup : int32_t {
    GROUP_ROW,
    GROUP_MARK,
    GROUP_BANNER,
    GROUP_PROGRESS,  // the percentage on a surface, or the 100 percent picture
    GROUP_LEVEL,
    GROUP_ICON,  // the character icons, which come in dim
    GROUP_CURSOR,
    GROUP_PICTURE,  // the reward picture, a bitmap behind the menu
    GROUP_NOTICE,   // an announcement, at full strength at once
};

// Frames of "HellMenu.spr".
constexpr int32_t kRowFrame = 0;  // + row
constexpr int32_t kLockedRow = 9;
// Seven kinds of four levels fill frames 10 to 37: kind 2 at level 3 is 10 + 8 + 3 = 21. The
// locked picture follows at 38, so one more kind or level would run into it.
constexpr int32_t kLevelFrame = 10;  // + kind x 4 + level
constexpr int32_t kLockedLevel = 38;
constexpr int32_t kBannerFrame = 39;  // + kind
constexpr int32_t kDigitFrame = 46;
constexpr int32_t kPercentFrame = 56;
constexpr int32_t kFullProgress = 57;
constexpr int32_t kKindMark = 58, kLevelMark = 59;
constexpr int32_t kKindCursor = 60, kLevelCursor = 61;
constexpr int32_t kIconFrame = 62, kClearedIcon = 69;  // + character
constexpr int32_t kNoticeFrame = 76;                   // + 0 reward A, + 1 reward B

// The waits of the picture and the announcement.
constexpr uint32_t kCloseAfter = 30, kBackAfter = 30;

// Puts one item on screen in place of whatever task it still holds, even one that is fading out,
// so a repeated call starts the item afresh and doesn't stack a second picture. The progress and
// picture groups choose their own image and ignore frame.
void ShowItem(HellMenuMode& m, HellMenuItem& item, int32_t group, int32_t frame, int32_t x,
              int32_t y, bool fadeIn, bool clickable) {
    if (Task* old = TASK_Resolve(item.task))
        TASK_Delete(old);
    Task* t = nullptr;
    if (group == GROUP_PROGRESS) {
        const int32_t percent = HellMenuMode::ProgressPercent(HellRecords);
        if (percent >= 100) {
            t = TASK_CreateSprite(m.sprFile, kFullProgress, x - 40, y - 10, 10, kCategory);
        } else {
            t = TASK_CreateSurface(80, 64, x, y, 10, kCategory);
            if (Surface* s = MenuTask_Surface(t)) {
                Spr_DrawNumber(s, 0, 0, m.sprFile, kDigitFrame, 16, percent, 2, 1, 1);
                Spr_DrawFrame(s, m.sprFile, kPercentFrame, 32, 0, BlendMode(0), 1);
            }
        }
    } else if (group == GROUP_PICTURE) {
        t = TASK_CreateBitmap(Path_Make("%s", HELL_CLEAR_PICTURE), nullptr, 0, 0, 2, kCategory);
    } else {
        t = TASK_CreateSprite(m.sprFile, frame, x, y, 10, kCategory);
    }
    item.task = TASK_Ref(t);
    item.group = group;
    item.shown = 1;
    if (!t)
        return;
    // Icons come in only as far as 10, the strength Dim uses, until ChooseLevel lifts them to 31.
    // The other fades end at 31: at once for a notice, over 16 frames for the rest.
    if (fadeIn) {
        if (group == GROUP_ICON) {
            MenuTask_SetBlend(t, kAlpha, 0);
            Exec_AddBlend(t, 0, kAlpha, 0, 10, 10);
        } else if (group == GROUP_NOTICE) {
            MenuTask_SetBlend(t, kAlpha, kFull);
            Exec_AddBlend(t, 0, kAlpha, kFull, kFull, 1);
        } else {
            MenuTask_SetBlend(t, kAlpha, 0);
            Exec_AddBlend(t, 0, kAlpha, 0, kFull, 16);
        }
    } else {
        MenuTask_SetBlend(t, kAlpha, kFull);
    }
    // Without a region HoverOf answers outside, which keeps locked rows and levels, marks and
    // cursors out of the pointer's reach.
    if (clickable) {
        TASK_SetMouseRegion(t, 2, 4, nullptr, 0);
        if (t->mouse)
            t->mouse->value1 = group;
    }
}

// The item's task while it is shown (not while it fades out).
Task* Live(const HellMenuItem& item) {
    return item.shown ? TASK_Resolve(item.task) : nullptr;
}

// Fades the item out and deletes it; it is no longer a place for the
// pointer. The handle stays until the task is gone, so that the menu's
// release deletes an item still fading out.
void HideItem(HellMenuItem& item) {
    // Live has to be asked before shown is cleared, since it gives null for a hidden item. For the
    // same reason a second call does nothing to a fade already under way.
    Task* t = Live(item);
    item.shown = 0;
    if (!t)
        return;
    if (t->mouse)
        t->mouse->enabled = 0;
    const int32_t frames = item.group == GROUP_ICON ? 10 : item.group == GROUP_NOTICE ? 3 : 15;
    Exec_Clear(t, -1);
    Exec_AddBlend(t, 0, kAlpha, kKeep, 0, frames);
    Exec_AddKill(t, 0);
}

void DeleteItem(HellMenuItem& item) {
    if (Task* t = TASK_Resolve(item.task))
        TASK_Delete(t);
    item = HellMenuItem{};
}

void Fade(HellMenuItem& item, int32_t to, int32_t frames) {
    if (Task* t = Live(item)) {
        // Clearing list 0 first also ends the endless pulse of Highlight. Moves are queued in list
        // 1 and go on undisturbed.
        Exec_Clear(t, 0);
        Exec_AddBlend(t, 0, kAlpha, kKeep, to, frames);
    }
}

// The highlight pulses without end: up to 50, held, back to 31, held.
void Highlight(HellMenuItem* item) {
    Task* t = item ? Live(*item) : nullptr;
    if (!t)
        return;
    Exec_Clear(t, 0);
    // The jump to 42 makes the item light up at once; the pulse then runs between 50 and 31, with
    // 30 + 15 + 18 + 8 = 71 frames of fades and waits to a round.
    Exec_AddBlend(t, 0, kAlpha, 42, 42, 0);
    Exec_AddBlend(t, 0, kAlpha, kKeep, 50, 30);
    Exec_AddWait(t, 0, 15);
    Exec_AddBlend(t, 0, kAlpha, kKeep, kFull, 18);
    Exec_AddWait(t, 0, 8);
    Exec_AddLoop(t, 0, -1, 1);
}
void Unhighlight(HellMenuItem* item) {
    if (item)
        Fade(*item, kFull, 10);
}
void Dim(HellMenuItem& item) {
    Fade(item, 10, 10);
}
void Undim(HellMenuItem& item) {
    Fade(item, kFull, 10);
}

// The item at index i of a list of n, or null.
HellMenuItem* At(HellMenuItem* list, int32_t n, int32_t i) {
    return i >= 0 && i < n ? &list[i] : nullptr;
}

bool KindComplete(const HellRecordImage& image, int32_t kind) {
    for (int32_t l = 0; l < HELL_LEVELS; ++l)
        for (uint8_t c : image.stage[Hell_StageIndex(kind, l)].cleared)
            if (!c)
                return false;
    return true;
}
bool LevelComplete(const HellRecordImage& image, int32_t kind, int32_t level) {
    const HellRecord& r = image.stage[Hell_StageIndex(kind, level)];
    return std::all_of(std::begin(r.cleared), std::end(r.cleared), [](uint8_t c) { return c; });
}

// Whether the row can be chosen: row 6 needs reward B, row 7 reward A.
bool RowOpen(int32_t row) {
    if (row == HELL_KINDS - 1)
        return HellRecordsRewardB(HellRecords);
    if (row == HELLMENU_ROW_PICTURE)
        return HellRecordsRewardA(HellRecords);
    return row >= 0 && row < HELLMENU_ROWS;
}

void ShowKinds(HellMenuMode& m) {
    for (int32_t k = 0; k < HELL_KINDS - 1; ++k) {
        ShowItem(m, m.rows[k], GROUP_ROW, kRowFrame + k, 50, 80 + 40 * k, true, true);
        if (KindComplete(HellRecords, k))
            ShowItem(m, m.rowMarks[k], GROUP_MARK, kKindMark, 15, 85 + 40 * k, true, false);
    }
    // Rows 6 to 8 keep the 40-pixel step (80 + 40 x 6 = 320, then 360 and 400) but are written
    // out, because rows 6 and 7 can be locked and row 8 is the way out.
    const int32_t six = HELL_KINDS - 1;
    if (RowOpen(six)) {
        ShowItem(m, m.rows[six], GROUP_ROW, kRowFrame + six, 50, 320, true, true);
        if (KindComplete(HellRecords, six))
            ShowItem(m, m.rowMarks[six], GROUP_MARK, kKindMark, 15, 325, true, false);
    } else {
        ShowItem(m, m.rows[six], GROUP_ROW, kLockedRow, 50, 320, true, false);
    }
    const int32_t seven = HELLMENU_ROW_PICTURE;
    const bool a = RowOpen(seven);
    ShowItem(m, m.rows[seven], GROUP_ROW, a ? kRowFrame + seven : kLockedRow, 50, 360, true, a);
    const int32_t eight = HELLMENU_ROW_LEAVE;
    ShowItem(m, m.rows[eight], GROUP_ROW, kRowFrame + eight, 50, 400, true, true);
}

// ShowItem deletes a task that is still fading, so levels drawn again straight after this change
// at once; what isn't drawn again, such as a mark the new kind lacks, is seen to fade.
void HideLevels(HellMenuMode& m) {
    for (int32_t l = 0; l < HELL_LEVELS; ++l) {
        HideItem(m.levels[l]);
        HideItem(m.levelMarks[l]);
    }
}

void ShowLevels(HellMenuMode& m, int32_t kind) {
    // Ends as the number of the last open level, which bounds the wrap of the keys in KeyTarget.
    // With levels 0 and 1 open it is 1, and the keys go round two levels.
    m.highestLevel = 0;
    for (int32_t l = 0; l < HELL_LEVELS; ++l) {
        const int32_t y = 240 + 32 * l;
        if (Hell_LevelOpen(HellRecords, kind, l)) {
            m.highestLevel = l;
            ShowItem(m, m.levels[l], GROUP_LEVEL, kLevelFrame + kind * HELL_LEVELS + l, 350, y,
                     true, true);
            if (LevelComplete(HellRecords, kind, l))
                ShowItem(m, m.levelMarks[l], GROUP_MARK, kLevelMark, 342, y + 5, true, false);
        } else {
            ShowItem(m, m.levels[l], GROUP_LEVEL, kLockedLevel, 350, y, true, false);
        }
    }
}

void HideIcons(HellMenuMode& m) {
    for (HellMenuItem& icon : m.icons)
        HideItem(icon);
}

// The icons of a stage, dim until the level is chosen.
void ShowIcons(HellMenuMode& m, int32_t kind, int32_t level) {
    const HellRecord& r = HellRecords.stage[Hell_StageIndex(kind, level)];
    // A cleared icon lies seven frames after the plain one: character 2 shows frame 64 before the
    // stage is cleared and 71 after. The icons take mouse regions now, but PageTask hands them to
    // the pointer only on the character page.
    for (int32_t i = 0; i < HELL_CHARACTERS; ++i)
        ShowItem(m, m.icons[i], GROUP_ICON, (r.cleared[i] ? kClearedIcon : kIconFrame) + i,
                 330 + 40 * i, 390, true, true);
}

// A hidden or new cursor appears right at its target, while one already on show slides there in 5
// frames. Replacing the queued move lets quick key presses redirect it midway.
void MoveCursor(HellMenuMode& m, HellMenuItem& cursor, int32_t frame, int32_t x, int32_t y) {
    if (!Live(cursor))
        ShowItem(m, cursor, GROUP_CURSOR, frame, x, y, true, false);
    if (Task* t = Live(cursor)) {
        Exec_Clear(t, 1);
        Exec_AddMove(t, 1, x, y, 5);
    }
}

// Asks about m.kind, so ChooseKind has to set that first.
bool LevelValid(const HellMenuMode& m, int32_t l) {
    return l >= 0 && l < HELL_LEVELS && Hell_LevelOpen(HellRecords, m.kind, l);
}

// The next item a key leads to on the current page, -1 for none.
int32_t KeyTarget(const HellMenuMode& m, uint16_t keys) {
    const int32_t h = m.hovered;
    switch (m.page) {
        case HELLMENU_KINDS: {
            const int32_t step = keys & BTN_UP ? -1 : keys & BTN_DOWN ? 1 : 0;
            if (!step)
                return -1;
            // With nothing hovered the walk starts just outside the list: up from 9 gives (9 - 1 +
            // 9) % 9 = 8, down from -1 gives 0. Locked rows are passed over, so with rows 6 and 7
            // locked, down from 5 lands on 8.
            int32_t row = h < 0 ? (step < 0 ? HELLMENU_ROWS : -1) : h;
            for (int32_t n = 0; n < HELLMENU_ROWS; ++n) {
                row = (row + step + HELLMENU_ROWS) % HELLMENU_ROWS;
                if (RowOpen(row))
                    return row;
            }
            return -1;
        }
        case HELLMENU_LEVELS: {
            const int32_t step = keys & BTN_UP ? -1 : keys & BTN_DOWN ? 1 : 0;
            if (!step)
                return -1;
            const int32_t count = m.highestLevel + 1;
            int32_t l = h < 0 ? (step < 0 ? count : -1) : h;
            for (int32_t n = 0; n < count; ++n) {
                l = (l + step + count) % count;
                if (LevelValid(m, l))
                    return l;
            }
            return -1;
        }
        default: {
            const int32_t step = keys & BTN_LEFT ? -1 : keys & BTN_RIGHT ? 1 : 0;
            if (!step)
                return -1;
            const int32_t n = HELL_CHARACTERS;
            return h < 0 ? (step < 0 ? n - 1 : 0) : (h + step + n) % n;
        }
    }
}

// Gives the pointer the items of the current page alone. Rows and levels stay on screen as the
// player goes deeper, and without this choice they would still catch the hover.
Task* PageTask(const HellMenuMode& m, int32_t i) {
    switch (m.page) {
        case HELLMENU_KINDS:
            return i < HELLMENU_ROWS ? Live(m.rows[i]) : nullptr;
        case HELLMENU_LEVELS:
            return i < HELL_LEVELS ? Live(m.levels[i]) : nullptr;
        default:
            return i < HELL_CHARACTERS ? Live(m.icons[i]) : nullptr;
    }
}

// The outcome is handed over in these game variables. A chosen battle is result 0 with kind, level
// and character id; leaving is result 1 with -1 in the other three.
void WriteResults(int32_t result, int32_t kind, int32_t level, int32_t id) {
    Save.GameVars[HELL_VAR_RESULT] = result;
    Save.GameVars[HELL_VAR_KIND] = kind;
    Save.GameVars[HELL_VAR_LEVEL] = level;
    Save.GameVars[HELL_VAR_CHARACTER] = id;
}

void Leave(HellMenuMode* m) {
    WriteResults(1, -1, -1, -1);
    m->state = HELLMENU_RELEASE;
}

// The kind page with the chosen kind's levels: the kind hovered, the other
// rows dim, the page the levels' with nothing hovered yet.
void ChooseKind(HellMenuMode& m, int32_t k, bool sound) {
    // SetHover draws by page, so it has to run while the page is still that of the kinds; it
    // brings in the levels of k. It also has to come before the dimming, because its Unhighlight
    // fades the earlier row back to 31.
    if (m.hovered != k)
        m.SetHover(k, 1, sound);
    m.kind = k;
    for (int32_t r = 0; r < HELLMENU_ROWS; ++r)
        if (r != k)
            Dim(m.rows[r]);
    // hovered is an index into the list of the current page, so page and hovered change together.
    m.page = HELLMENU_LEVELS;
    m.hovered = -1;  // the kind stays highlighted as the chosen one
}

// The icons of level l must be on show already, which SetHover sees to on the level page, since
// Undim leaves a hidden item alone.
void ChooseLevel(HellMenuMode& m, int32_t l) {
    m.level = l;
    for (int32_t i = 0; i < HELL_LEVELS; ++i)
        if (i != l)
            Dim(m.levels[i]);
    for (HellMenuItem& icon : m.icons)
        Undim(icon);
    m.page = HELLMENU_CHARACTERS;
    m.hovered = -1;  // the level stays highlighted as the chosen one
}

// Reward A before B, each once, on the return from a Hell battle: the
// word set and the file saved before it is shown.
bool AnnounceReward(HellMenuMode& m) {
    // One reward a call: if both are due, A is taken now and rewardB stays unset, so B waits for
    // the next resumed opening of the menu.
    HellReward r = HELLREWARD_NONE;
    if (HellRecordsRewardA(HellRecords) && !HellRecords.rewardA) {
        HellRecords.rewardA = 1;
        r = HELLREWARD_A;
    } else if (HellRecordsRewardB(HellRecords) && !HellRecords.rewardB) {
        HellRecords.rewardB = 1;
        r = HELLREWARD_B;
    }
    if (r == HELLREWARD_NONE)
        return false;
    HellRecords_Save();
    Host_Trace("hell", r == HELLREWARD_A ? "reward A" : "reward B");
    m.reward = r;
    // The hover is put aside and cleared without effects, so the highlighted item keeps its look
    // behind the notice; WaitAndClose brings the hover back.
    m.announceHover = m.hovered;
    m.SetHover(-1, 0);
    return true;
}

// ---------------------------------------------------------------------------
// The Hell menu's states.

int MenuOpen(HellMenuMode* m) {
    PlaySound(m->sounds, "hellmenu", HELLSE_MENU);
    ShowKinds(*m);
    ShowItem(*m, m->progress, GROUP_PROGRESS, 0, 500, 20, true, false);
    m->state = HELLMENU_INPUT;
    if (!m->resume)
        return 1;
    // The last stage played: its kind and level chosen, its character
    // hovered; without a character of the seven, the level hovered.
    if (Hell_StageIndex(m->lastKind, m->lastLevel) >= 0) {
        // Each step needs the one before: ChooseKind turns to the level page, SetHover there shows
        // the level's icons, and ChooseLevel brightens them and turns to the character page. The
        // cursor sound is left out, as the opening sound has just been started.
        ChooseKind(*m, m->lastKind, false);
        m->SetHover(m->lastLevel, 1, false);
        if (m->lastSlot >= 0 && m->lastSlot < HELL_CHARACTERS) {
            ChooseLevel(*m, m->lastLevel);
            m->character = m->lastSlot;
            m->SetHover(m->lastSlot, 1, false);
        }
    }
    // Comes after the hover is restored, since AnnounceReward keeps it for the time after the
    // notice.
    if (AnnounceReward(*m)) {
        ShowItem(*m, m->info, GROUP_NOTICE, kNoticeFrame + (m->reward == HELLREWARD_A ? 0 : 1), 140,
                 176, true, false);
        m->frames = 0;
        m->subState = 0;
        m->state = HELLMENU_ANNOUNCE;
    }
    return 1;
}

// Handles one frame of input in a fixed order: pointer, keys, confirm, cancel. Keys come after the
// pointer and so win in a frame that has both, and a confirm with an item hovered returns before
// cancel is looked at.
int MenuInput(HellMenuMode* m) {
    // The pointer: an item just entered takes the hover; leaving every
    // item clears it once the mouse has moved for two frames.
    int32_t entered, inside;
    bool any;
    const int32_t n = m->page == HELLMENU_KINDS    ? HELLMENU_ROWS
                      : m->page == HELLMENU_LEVELS ? HELL_LEVELS
                                                   : HELL_CHARACTERS;
    PointerOver(
        n, [m](int32_t i) { return PageTask(*m, i); }, &entered, &inside, &any);
    // An item counts at the moment of entry alone, so a pointer resting on one item doesn't undo a
    // hover that the keys have moved.
    if (entered >= 0) {
        m->SetHover(entered, 1);
    } else if (AdvMouse.moved && AdvMouse.movedLast && !any && m->hovered >= 0) {
        m->SetHover(-1, 1);
        // SetHover with -1 leaves the cursor where it was, so it is taken away here. The character
        // page has none.
        if (m->page == HELLMENU_KINDS) {
            HideItem(m->banner);
            HideItem(m->kindCursor);
        } else if (m->page == HELLMENU_LEVELS) {
            HideItem(m->levelCursor);
        }
    }
    const int32_t target = KeyTarget(*m, GameInput.repeat);
    if (target >= 0)
        m->SetHover(target, 1);

    if (ConfirmPressed() && m->hovered >= 0) {
        PlaySound(m->sounds, "hellmenu", HELLSE_SELECT);
        const int32_t h = m->hovered;
        switch (m->page) {
            case HELLMENU_KINDS:
                if (h == HELLMENU_ROW_PICTURE) {
                    ShowItem(*m, m->info, GROUP_PICTURE, 0, 0, 0, true, false);
                    m->frames = 0;
                    m->subState = 0;
                    m->state = HELLMENU_PICTURE;
                    return 1;
                }
                if (h == HELLMENU_ROW_LEAVE) {
                    Leave(m);
                    return 1;
                }
                ChooseKind(*m, h, true);
                m->SetHover(0, 1);
                return 0;
            case HELLMENU_LEVELS:
                ChooseLevel(*m, h);
                m->SetHover(0, 1);
                return 0;
            default:
                m->character = h;
                // The slot h is remembered for a resumed opening, while the variables get the
                // character's id instead.
                m->NoteBattle(m->kind, m->level, h);
                WriteResults(0, m->kind, m->level, Hell_CharacterId(h));
                m->state = HELLMENU_RELEASE;
                return 1;
        }
    }
    if (!CancelPressed())
        return 0;
    PlaySound(m->sounds, "hellmenu", HELLSE_CANCEL);
    switch (m->page) {
        case HELLMENU_KINDS:
            Leave(m);
            return 1;
        case HELLMENU_LEVELS: {
            HideItem(m->banner);
            HideItem(m->levelCursor);
            HideIcons(*m);
            // Undim has to come before SetHover, because its fade would put an end to the new
            // highlight.
            for (HellMenuItem& row : m->rows)
                Undim(row);
            m->page = HELLMENU_KINDS;
            const int32_t k = m->kind;
            m->kind = -1;
            // hovered still counts levels here. Without the reset SetHover would take it for a row
            // number and fade that row.
            m->hovered = -1;
            m->SetHover(k, 1);
            return 0;
        }
        default:
            HideIcons(*m);
            for (HellMenuItem& l : m->levels)
                Undim(l);
            m->page = HELLMENU_LEVELS;
            const int32_t l = m->level;
            m->level = -1;
            m->character = -1;
            m->hovered = -1;
            m->SetHover(l, 1);
            return 0;
    }
}

void DeleteMenuItems(HellMenuMode& m) {
    DeleteItem(m.info);
    for (HellMenuItem& i : m.rows)
        DeleteItem(i);
    for (HellMenuItem& i : m.rowMarks)
        DeleteItem(i);
    DeleteItem(m.progress);
    DeleteItem(m.banner);
    for (HellMenuItem& i : m.levels)
        DeleteItem(i);
    for (HellMenuItem& i : m.levelMarks)
        DeleteItem(i);
    for (HellMenuItem& i : m.icons)
        DeleteItem(i);
    DeleteItem(m.kindCursor);
    DeleteItem(m.levelCursor);
}

int MenuRelease(HellMenuMode* m) {
    if (m->sprFile >= 0)
        Spr_Free(m->sprFile, 1);
    m->sprFile = -1;
    DeleteMenuItems(*m);
    ReleaseSounds(m->sounds);
    m->state = HELLMENU_OPEN;
    return 2;
}

// Fills the fourth place of the handler table, so that the states after it keep their numbers.
int MenuUnused(HellMenuMode* m) {
    Sys_DebugPrint("hell menu: state %u is never entered", m->state);
    m->state = HELLMENU_INPUT;
    return 1;
}

// The picture and the announcement close by a button after 30 frames and
// give the input back 30 frames later.
int WaitAndClose(HellMenuMode* m, bool announcement) {
    if (m->subState == 0) {
        // frames is counted outside this function. A press in the first 30 frames is ignored, so
        // the press that opened the picture can't close it too; input returns at the earliest 60
        // frames after the opening.
        if (m->frames < kCloseAfter || !AnyButtonPressed())
            return 0;
        if (announcement)
            PlaySound(m->sounds, "hellmenu", HELLSE_SELECT);
        HideItem(m->info);
        m->frames = 0;
        m->subState = 1;
        return 0;
    }
    if (m->frames < kBackAfter)
        return 0;
    if (announcement) {
        m->reward = HELLREWARD_NONE;
        m->SetHover(m->announceHover, 1);
    }
    m->subState = 0;
    m->state = HELLMENU_INPUT;
    return 1;
}

int MenuPicture(HellMenuMode* m) {
    return WaitAndClose(m, false);
}
int MenuAnnounce(HellMenuMode* m) {
    return WaitAndClose(m, true);
}

int (*const kMenuHandlers[HELLMENU_STATES])(HellMenuMode*) = {
    MenuOpen, MenuInput, MenuRelease, MenuUnused, MenuPicture, MenuAnnounce,
};

// ---------------------------------------------------------------------------
// The Hell select.

constexpr int32_t kFirstValues[HELLSELECT_FIRST_ITEMS] = {88, 4};
constexpr int32_t kSecondValues[HELLSELECT_SECOND_ITEMS] = {89, 92, 90, 91, -1};
constexpr int32_t kSelectX = 140;
constexpr int32_t kFirstY[HELLSELECT_FIRST_ITEMS] = {90, 270};
constexpr int32_t kSecondY[HELLSELECT_SECOND_ITEMS] = {40, 130, 220, 310, 400};
// The select's waits, counted twice a frame (by the handler and the frame).
constexpr uint32_t kTurnFrames = 30, kCloseFrames = 60;

int32_t PageSize(int32_t page) {
    return page == 0 ? HELLSELECT_FIRST_ITEMS : HELLSELECT_SECOND_ITEMS;
}

HellSelectItem* SelectItem(HellSelectMode& m, int32_t page, int32_t i) {
    return page >= 0 && page < 2 && i >= 0 && i < PageSize(page) ? &m.items[page][i] : nullptr;
}

void ShowPage(HellSelectMode& m, int32_t page) {
    for (int32_t i = 0; i < PageSize(page); ++i) {
        HellSelectItem& item = m.items[page][i];
        const int32_t x = kSelectX, y = page == 0 ? kFirstY[i] : kSecondY[i];
        // Even items slide in from the left and odd ones from the right: n 4 starts at x 140 - 200
        // = -60, n 5 at 340, and both end at 140.
        const int32_t from = item.n % 2 == 0 ? x - 200 : x + 200;
        // Highlights use frame n (0, 1 and 4 to 8), labels 2 and 3 on the first page and 9 to 13
        // on the second.
        const int32_t label = page == 0 ? item.n + 2 : item.n + 5;
        Task* l = TASK_CreateSprite(m.sprFile, label, from, y, 10, kCategory);
        Task* h = TASK_CreateSprite(m.sprFile, item.n, from, y, 9, kCategory);
        item.label = TASK_Ref(l);
        item.highlight = TASK_Ref(h);
        if (l) {
            MenuTask_SetBlend(l, kAlpha, 0);
            Exec_AddBlend(l, 0, kAlpha, 0, kFull, 30);
            Exec_AddMove(l, 1, x, y, 15);
            TASK_SetMouseRegion(l, 2, 4, nullptr, 0);
        }
        // The highlight moves along with its label but stays at strength 0 until SetHover fades it
        // in.
        if (h) {
            MenuTask_SetBlend(h, kAlpha, 0);
            Exec_AddMove(h, 1, x, y, 15);
        }
    }
}

void HidePage(HellSelectMode& m, int32_t page) {
    for (int32_t i = 0; i < PageSize(page); ++i) {
        HellSelectItem& item = m.items[page][i];
        const int32_t dx = item.n % 2 == 0 ? -240 : 240;
        for (TaskRef* ref : {&item.label, &item.highlight}) {
            // The handle is given up at once so that ShowPage can use the item anew. From then on
            // the task is on its own: fade 10, wait 20, then the queued kill, which comes after
            // the 20-frame slide is over.
            Task* t = TASK_Resolve(*ref);
            *ref = TaskRef{};
            if (!t)
                continue;
            if (t->mouse)
                t->mouse->enabled = 0;
            Exec_Clear(t, -1);
            Exec_AddBlend(t, 0, kAlpha, kKeep, 0, 10);
            Exec_AddWait(t, 0, 20);
            Exec_AddKill(t, 0);
            Exec_AddMove(t, 1, kSelectX + dx, kKeep, 20);
        }
    }
}

void DeleteSelectItems(HellSelectMode& m) {
    for (auto& page : m.items) {
        for (HellSelectItem& item : page) {
            for (TaskRef* ref : {&item.label, &item.highlight}) {
                if (Task* t = TASK_Resolve(*ref))
                    TASK_Delete(t);
                *ref = TaskRef{};
            }
        }
    }
}

// A page's input: 1 confirmed, -1 cancelled, 0 neither.
int32_t SelectInput(HellSelectMode& m) {
    const int32_t n = PageSize(m.page);
    // In a frame in which the mouse moves, the arrow keys are not looked at.
    if (AdvMouse.moved) {
        int32_t entered, inside;
        bool any;
        PointerOver(
            n,
            [&m](int32_t i) {
                HellSelectItem* item = SelectItem(m, m.page, i);
                return item ? TASK_Resolve(item->label) : nullptr;
            },
            &entered, &inside, &any);
        // n stands for none. With five items, nothing entered and the pointer inside item 2, this
        // is min(5, 2) = 2, hovered without effects; a newly entered item gets the highlight and
        // sound.
        const int32_t first = std::min(entered < 0 ? n : entered, inside < 0 ? n : inside);
        if (first < n)
            m.SetHover(first, first == entered ? 1 : 0);
        else if (AdvMouse.movedLast)
            m.SetHover(-1, 1);
    } else {
        const uint16_t keys = GameInput.repeat;
        // The value -1 shares a case with the ends: up from -1 or 0 goes to the last item, down
        // from -1 or the last goes to 0.
        const int32_t h = m.hovered;
        if (keys & BTN_UP)
            m.SetHover(h <= 0 ? n - 1 : h - 1, 1);
        else if (keys & BTN_DOWN)
            m.SetHover(h < 0 || h >= n - 1 ? 0 : h + 1, 1);
    }
    if (ConfirmPressed() && m.hovered >= 0) {
        PlaySound(m.sounds, "hellselect", HELLSE_SELECT);
        return 1;
    }
    if (CancelPressed()) {
        PlaySound(m.sounds, "hellselect", HELLSE_CANCEL);
        return -1;
    }
    return 0;
}

int SelectOpen(HellSelectMode* m) {
    PlaySound(m->sounds, "hellselect", HELLSE_MENU);
    m->page = 0;
    ShowPage(*m, 0);
    m->SetHover(0, 1);
    m->state = HELLSELECT_FIRST;
    return 1;
}

int SelectFirst(HellSelectMode* m) {
    const int32_t r = SelectInput(*m);
    if (r > 0) {
        m->first = m->hovered;
        m->page = 1;
        HidePage(*m, 0);
        ShowPage(*m, 1);
        m->SetHover(-1, 1);
        m->frames = 0;
        m->state = HELLSELECT_TURN;
        return 1;
    }
    if (r < 0) {
        // Here 0 means cancelled and 1 chosen, the reverse of the Hell menu's result.
        Save.GameVars[HELL_VAR_RESULT] = 0;
        HidePage(*m, 0);
        m->frames = 0;
        m->state = HELLSELECT_CLOSE;
        return 1;
    }
    return 0;
}

int SelectTurn(HellSelectMode* m) {
    // The frame counts as well, so 30 is reached after about 15 frames, when the 15-frame slide of
    // the new page is done.
    if (++m->frames < kTurnFrames)
        return 0;
    m->state = HELLSELECT_SECOND;
    return 1;
}

int SelectSecond(HellSelectMode* m) {
    const int32_t r = SelectInput(*m);
    if (r > 0) {
        m->second = m->hovered;
        Save.GameVars[HELL_VAR_RESULT] = 1;
        // The first page's value goes out as kind and the second's as level: choices 1 and 2 give
        // 4 and 90.
        Save.GameVars[HELL_VAR_KIND] = HellSelect_FirstValue(m->first);
        Save.GameVars[HELL_VAR_LEVEL] = HellSelect_SecondValue(m->second);
        HidePage(*m, 1);
        m->frames = 0;
        m->state = HELLSELECT_CLOSE;
        return 1;
    }
    if (r < 0) {
        m->page = 0;
        HidePage(*m, 1);
        ShowPage(*m, 0);
        m->hovered = -1;
        m->SetHover(m->first, 1);
        m->state = HELLSELECT_FIRST;
        return 0;
    }
    return 0;
}

int SelectClose(HellSelectMode* m) {
    // Counted twice a frame, 60 takes about 30 frames, the time HidePage's fade and wait need
    // before the tasks delete themselves.
    if (++m->frames < kCloseFrames)
        return 0;
    if (m->sprFile >= 0)
        Spr_Free(m->sprFile, 1);
    m->sprFile = -1;
    DeleteSelectItems(*m);
    ReleaseSounds(m->sounds);
    m->page = 0;
    m->first = m->second = -1;
    Bgm_FadeOut(100);
    m->state = HELLSELECT_OPEN;
    return 2;
}

int (*const kSelectHandlers[HELLSELECT_STATES])(HellSelectMode*) = {
    SelectOpen, SelectFirst, SelectTurn, SelectSecond, SelectClose,
};

}  // namespace

// ---------------------------------------------------------------------------

HellMenuMode HellMenu;
HellSelectMode HellSelect;

int HellMenuMode::RunState() {
    return Mode_RunHandler(this, kMenuHandlers);
}

// Loads the records first because MenuOpen draws rows, marks and the percentage from them.
// lastKind, lastLevel and lastSlot are left untouched, so the stage noted before the battle is
// still there when resumeArg asks for it.
void HellMenuMode::Start(int32_t resumeArg) {
    HellRecords_Load();
    sprFile = MenuTask_LoadSpriteFile(HELLMENU_SPRITE_FILE);
    LoadSounds(sounds);
    resume = resumeArg;
    reward = HELLREWARD_NONE;
    kind = level = character = -1;
    previous = hovered = -1;
    announceHover = -1;
    page = HELLMENU_KINDS;
    highestLevel = 0;
    frames = 0;
    subState = 0;
    Begin();
}

void HellMenuMode::NoteBattle(int32_t kindArg, int32_t levelArg, int32_t slot) {
    lastKind = kindArg;
    lastLevel = levelArg;
    lastSlot = slot;
}

void HellMenuMode::ResetForTest() {
    if (sprFile >= 0)
        Spr_Free(sprFile, 0);
    sprFile = -1;
    DeleteMenuItems(*this);
    ReleaseSounds(sounds);
    resume = 0;
    reward = HELLREWARD_NONE;
    highestLevel = 0;
    kind = level = character = -1;
    previous = hovered = -1;
    page = HELLMENU_KINDS;
    announceHover = -1;
    // Start keeps these three; a test begins without a last stage.
    lastKind = lastLevel = lastSlot = -1;
    state = 0;
    frames = 0;
    subState = 0;
}

int32_t HellMenuMode::ProgressPercent(const HellRecordImage& image) {
    // Rounds down, so 100 needs every flag: with 28 x 7 = 196 flags, 195 cleared give 19500 / 196
    // = 99.
    return HellRecords_ClearedFlags(image) * 100 / (HELL_STAGES * HELL_CHARACTERS);
}

// Moves the hover on the current page and redraws what depends on it. With effects 0 just the two
// indexes change.
void HellMenuMode::SetHover(int32_t i, int32_t effects, bool sound) {
    previous = hovered;
    hovered = i;
    if (!effects)
        return;
    if (sound && i >= 0)
        PlaySound(sounds, "hellmenu", HELLSE_CURSOR);
    switch (page) {
        case HELLMENU_KINDS:
            HideItem(banner);
            HideLevels(*this);
            if (i >= 0 && i < HELL_KINDS) {
                ShowLevels(*this, i);
                ShowItem(*this, banner, GROUP_BANNER, kBannerFrame + i, 335, 90, true, false);
            }
            // Unhighlight goes first: when previous and i are the same item, its fade would
            // otherwise replace the new pulse.
            Unhighlight(At(rows, HELLMENU_ROWS, previous));
            Highlight(At(rows, HELLMENU_ROWS, i));
            // The cursor stands 10 above its row: row 2 is at y 160, its cursor at 150.
            if (i >= 0)
                MoveCursor(*this, kindCursor, kKindCursor, 15, 70 + 40 * i);
            break;
        case HELLMENU_LEVELS:
            HideIcons(*this);
            if (LevelValid(*this, i))
                ShowIcons(*this, kind, i);
            Unhighlight(At(levels, HELL_LEVELS, previous));
            Highlight(At(levels, HELL_LEVELS, i));
            if (i >= 0)
                MoveCursor(*this, levelCursor, kLevelCursor, 338, 230 + 32 * i);
            break;
        default:
            Unhighlight(At(icons, HELL_CHARACTERS, previous));
            Highlight(At(icons, HELL_CHARACTERS, i));
            break;
    }
}

int32_t HellSelect_FirstValue(int32_t choice) {
    return choice >= 0 && choice < HELLSELECT_FIRST_ITEMS ? kFirstValues[choice] : -1;
}
int32_t HellSelect_SecondValue(int32_t choice) {
    return choice >= 0 && choice < HELLSELECT_SECOND_ITEMS ? kSecondValues[choice] : -1;
}

int HellSelectMode::RunState() {
    return Mode_RunHandler(this, kSelectHandlers);
}

void HellSelectMode::Start() {
    sprFile = MenuTask_LoadSpriteFile(HELLSELECT_SPRITE_FILE);
    LoadSounds(sounds);
    // Second-page items start at n 4, because frames 2 and 3 are the first page's labels.
    for (int32_t p = 0; p < 2; ++p)
        for (int32_t i = 0; i < PageSize(p); ++i)
            items[p][i] = HellSelectItem{p == 0 ? i : 4 + i, TaskRef{}, TaskRef{}};
    hovered = previous = -1;
    page = 0;
    first = second = -1;
    frames = 0;
    subState = 0;
    Begin();
}

void HellSelectMode::ResetForTest() {
    if (sprFile >= 0)
        Spr_Free(sprFile, 0);
    sprFile = -1;
    DeleteSelectItems(*this);
    ReleaseSounds(sounds);
    first = second = -1;
    hovered = previous = -1;
    page = 0;
    state = 0;
    frames = 0;
    subState = 0;
}

// Works on the highlight pictures alone; the labels keep their strength. previous is looked up on
// the current page, so a caller that turns the page has to show it before calling.
void HellSelectMode::SetHover(int32_t i, int32_t effects) {
    previous = hovered;
    hovered = i;
    if (!effects)
        return;
    if (HellSelectItem* p = SelectItem(*this, page, previous)) {
        if (Task* t = TASK_Resolve(p->highlight)) {
            Exec_Clear(t, 0);
            Exec_AddBlend(t, 0, kAlpha, kKeep, 0, 15);
        }
    }
    if (i < 0)
        return;
    if (HellSelectItem* n = SelectItem(*this, page, i)) {
        if (Task* t = TASK_Resolve(n->highlight)) {
            Exec_Clear(t, 0);
            Exec_AddBlend(t, 0, kAlpha, kKeep, kFull, 12);
        }
    }
    PlaySound(sounds, "hellselect", HELLSE_CURSOR);
}

void HellMenu_Install() {
    // The first script argument becomes resumeArg, nonzero to return to the last stage; the select
    // takes none.
    SCR_Modes.start[SCRMODE_HELLMENU] = [](const int32_t* a) { HellMenu.Start(a[0]); };
    SCR_Modes.start[SCRMODE_HELLSELECT] = [](const int32_t*) { HellSelect.Start(); };
}
