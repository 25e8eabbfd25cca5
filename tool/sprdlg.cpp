// The sprite dialogs of the animation-process editor: one SPRITE step's
// sprite information (sprite file, animation, step, flags, fields and the
// launch marks, the preview following the choice), the multiple set
// (one SPRITE step per checked step of an animation, with the waits taken
// from the animation or recomputed) and its wait change.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/database.h"
#include "engine/procdata.h"
#include "engine/sprite.h"
#include "tool/dlg.h"
#include "tool/movectx.h"
#include "tool/movewin.h"
#include "tool/preview.h"
#include "tool/procdlg.h"
#include "tool/tool.h"

namespace {

// Three dialogs share this file and their control ids overlap: 1000 is the file list in the sprite
// dialogs and the first mode radio in the wait dialog, and 1010 has a different use in each of the
// three. An id means something only together with its dialog.
constexpr int32_t DLG_MULTI = 250;
constexpr int32_t DLG_WAIT = 206;
constexpr int32_t ID_FILES = 1000;
constexpr int32_t ID_ANIMS = 1001;
constexpr int32_t ID_STEPS = 1002;
constexpr int32_t ID_ALL_ON = 1010;
constexpr int32_t ID_ALL_OFF = 1011;
constexpr int32_t ID_WAIT_CHANGE = 1012;
// WaitDlgProc adds the mode number to this id, so the radios must stay consecutive and in the mode
// order of SprWait_Compute.
constexpr int32_t ID_WAIT_MODE = 1000;  // modes 0..2 are 1000..1002
constexpr int32_t ID_WAIT_VALUE = 1010;

constexpr int32_t OBJ_BASE = PROC_OBJ_BASE;  // "(ﾃﾞﾌｫﾙﾄ)"
// The same number as the "none" result of ObjOf, so an afterimage resolves to no file and no
// animation without a special case in the lookups.
constexpr int32_t OBJ_AFTERIMAGE = -1;       // "【残像】"

// The direction counts by an animation's direction code.
constexpr int32_t kDirCounts[] = {1, 2, 4, 8, 16, 24, 40};

// The sprite file a SPRITE step's value names: the record index, the move
// set's base sprite file for -999, -1 for none.
int32_t ObjOf(int32_t value) {
    // The default is replaced first and then passes the same range test as a direct index, so a
    // base file that does not exist also ends as -1.
    if (value == OBJ_BASE) {
        const int32_t set = ToolGrpSelection;
        if (set < 0 || set >= DbRoot.grpCount || !DbRoot.grps)
            return -1;
        value = DbRoot.grps[set].baseObj;
    }
    return value >= 0 && value < DbRoot.objCount ? value : -1;
}

// The second link in the chain from value to record, slot, file and animation. Each link passes a
// failure on as -1 or null, so callers can test the last result alone.
int32_t SlotOf(int32_t value) {
    const int32_t obj = ObjOf(value);
    return obj >= 0 && DbRuntime.objs ? DbRuntime.objs[obj].sprSlot : -1;
}

// Null stands for each way the lookup can fail: the afterimage, an unknown index, or a record with
// no sprite slot.
const SpriteFile* FileOf(int32_t value) {
    const int32_t slot = SlotOf(value);
    return slot >= 0 ? Spr_GetFile(slot) : nullptr;
}

// The result points into the sprite file's own data and is looked up anew for each use here
// instead of being stored in the dialog state.
const SpriteAnim* AnimOf(int32_t value, int32_t anim) {
    const SpriteFile* f = FileOf(value);
    return f && anim >= 0 && anim < SPR_ANIM_COUNT ? &f->anims[anim] : nullptr;
}

int32_t StepCount(const SpriteAnim* a) {
    // The smaller of the stored count and the real vector size, so a count that is too large
    // cannot lead past the steps. Null counts as 0, which makes a missing animation behave like an
    // empty one.
    return a ? std::min<int32_t>(a->stepCount, (int32_t)a->steps.size()) : 0;
}

int32_t ChipCount(const SpriteFile* f, int32_t frame) {
    // A step's frame number may lie outside the file's frames; such a step shows 0 chips.
    return f && frame >= 0 && frame < (int32_t)f->frames.size() ? f->frames[frame].chipCount : 0;
}

// A loaded sprite file all of whose bitmaps are loaded.
bool BitmapsLoaded(const SpriteFile* f) {
    if (!f)
        return false;
    // Both limits are needed: bitmapCount comes from the file, SPR_MAX_BITMAPS caps the walk
    // through the slots. A negative slot marks a bitmap that is not loaded, and a file with no
    // bitmaps passes.
    for (int32_t b = 0; b < f->bitmapCount && b < SPR_MAX_BITMAPS; ++b)
        if (f->surfSlot[b] < 0)
            return false;
    return true;
}

void Grey(HostDlg* dlg, int32_t list, int32_t row) {
    Lv_SetRowColours(dlg, list, row, LV_GREY_TEXT, LV_GREY_BK);
}

// Row r of the sprite-file list stands for -999, -1, then file r - 2.
int32_t FileValue(int32_t row) {
    // Example: row 0 gives -999, row 1 gives -1, and row 7 gives file 5.
    return row == 0 ? OBJ_BASE : row == 1 ? OBJ_AFTERIMAGE : row - 2;
}
// The inverse of FileValue for the values it produces: file 5 gives row 7. Any other negative
// number lands on the afterimage row.
int32_t FileRow(int32_t value) {
    return value == OBJ_BASE ? 0 : value < 0 ? 1 : value + 2;
}

void FillFiles(HostDlg* dlg, int32_t list) {
    Lv_Refresh(dlg, list, DbRoot.objCount + 2, [&](int32_t row) {
        char no[16] = "";
        // The first two rows have fixed names and no number. Their names are settled here, before
        // row - 2 may be used as an index.
        const char* name = row == 0 ? "(ﾃﾞﾌｫﾙﾄ)" : "【残像】";
        if (row >= 2) {
            std::snprintf(no, sizeof no, "%2d", row - 2);
            name = DbRuntime.objs ? DbRuntime.objs[row - 2].name : "";
        }
        Lv_SetCell(dlg, list, row, 0, no);
        Lv_SetCell(dlg, list, row, 1, name);
        // A file is grey when one of its bitmaps is not loaded, or when it has no sprite file at
        // all. The two special rows are left in normal colours.
        if (row >= 2 && !BitmapsLoaded(FileOf(row - 2)))
            Grey(dlg, list, row);
    });
}

void FillAnims(HostDlg* dlg, int32_t list, int32_t value) {
    const SpriteFile* f = FileOf(value);
    const int32_t obj = ObjOf(value);
    // The afterimage has no animations, so its list gets zero rows. Another value without a loaded
    // file still gets all rows, greyed and with zero counts.
    Lv_Refresh(dlg, list, value == OBJ_AFTERIMAGE ? 0 : SPR_ANIM_COUNT, [&](int32_t row) {
        char text[32];
        std::snprintf(text, sizeof text, "%3d", row);
        Lv_SetCell(dlg, list, row, 0, text);
        Lv_SetCell(dlg, list, row, 1, obj >= 0 ? Obj_PatternName(obj, row) : "");
        // A null file makes the animation null and the step count 0, so the loop below does not
        // touch the pointer.
        const SpriteAnim* a = f ? &f->anims[row] : nullptr;
        const int32_t steps = StepCount(a);
        int64_t frames = 0;
        bool loaded = true;
        for (int32_t i = 0; i < steps; ++i) {
            // A stored wait of n lasts n + 1 frames, so waits 3, 3 and 5 add up to 4 + 4 + 6 = 14.
            frames += a->steps[i].wait + 1;
            // Once one frame is found missing the short circuit skips further queries, while the
            // loop goes on to finish the sum.
            loaded = loaded && Spr_IsFrameLoaded(SlotOf(value), a->steps[i].frame);
        }
        std::snprintf(text, sizeof text, "%3d", steps);
        Lv_SetCell(dlg, list, row, 2, text);
        std::snprintf(text, sizeof text, "%3lld", (long long)frames);
        Lv_SetCell(dlg, list, row, 3, text);
        // A direction code beyond the table shows 0 directions instead of reading past its end.
        // Code 3 with mirror 1 shows "8 x 2".
        const int32_t dirs = a && a->dirIndex < std::size(kDirCounts) ? kDirCounts[a->dirIndex] : 0;
        std::snprintf(text, sizeof text, "%2d x %d", dirs, a ? a->mirror * 2 : 0);
        Lv_SetCell(dlg, list, row, 4, text);
        // An animation with no steps in a loaded file stays in normal colours, because loaded
        // starts as true.
        if (!f || !loaded)
            Grey(dlg, list, row);
    });
}

// The multiple set's choice, kept from one opening to the next.
struct MultiChoice {
    // Holds a value in the sense of ObjOf, not a list row: 0 is the first sprite file, which is
    // shown in row 2.
    int32_t file = 0;
    int32_t anim = 0;
    int32_t step = 0;
};
// Written by Apply and read when the dialog opens, so cancelling keeps the choice of the last
// accepted set.
MultiChoice LastChoice;

struct MultiState {
    MultiChoice c;
    // Must have one entry per step of the animation in c. The step list and Apply index it by
    // step, so each change of file or animation has to go through Compute.
    std::vector<int32_t> waits;  // per step of the chosen animation
    HostDlg* dlg = nullptr;
};

// The animation's durations (wait + 1 each); none for the afterimage.
std::vector<int32_t> Durations(const MultiChoice& c) {
    std::vector<int32_t> d;
    if (c.file == OBJ_AFTERIMAGE)
        return d;
    // A file or animation that does not exist gives null here and a step count of 0, so the result
    // is empty and the pointer is not followed.
    const SpriteAnim* a = AnimOf(c.file, c.anim);
    for (int32_t i = 0; i < StepCount(a); ++i)
        d.push_back(a->steps[i].wait + 1);
    return d;
}

void Compute(MultiState* s, int32_t mode, int32_t value) {
    // The calculation starts from the animation's own durations each time, not from the previous
    // result. Asking for 50 percent twice therefore gives half the original, not a quarter.
    const std::vector<int32_t> d = Durations(s->c);
    // Sized before the call, because SprWait_Compute writes into the buffer it is given and
    // returns early for an empty animation.
    s->waits.assign(d.size(), 0);
    SprWait_Compute(mode, value, d.data(), (int32_t)d.size(), s->waits.data());
}

// Declared ahead of its definition because FillSteps below calls it.
void FillStepRows(HostDlg* dlg, int32_t file, int32_t anim, const int32_t* waits);

// The step list with the computed waits, each row keeping its check mark.
void FillSteps(MultiState* s) {
    // The marks are read before the refill and put back after it. This relies on the rows meaning
    // the same steps before and after, as they do after a wait change; Rechoose empties the list
    // first.
    const int32_t count = HostDlg_LvRowCount(s->dlg, ID_STEPS);
    std::vector<int> checks(count);
    for (int32_t i = 0; i < count; ++i)
        checks[i] = HostDlg_LvGetRowCheck(s->dlg, ID_STEPS, i);
    FillStepRows(s->dlg, s->c.file, s->c.anim, s->waits.data());
    for (int32_t i = 0; i < count; ++i)
        HostDlg_LvSetRowCheck(s->dlg, ID_STEPS, i, checks[i]);
}

void CheckAll(MultiState* s, int checked) {
    for (int32_t i = 0, n = HostDlg_LvRowCount(s->dlg, ID_STEPS); i < n; ++i)
        HostDlg_LvSetRowCheck(s->dlg, ID_STEPS, i, checked);
}

// A new choice of sprite file or animation: the waits recomputed, the
// lists refilled, every step checked.
void Rechoose(MultiState* s, bool refillAnims) {
    // Mode 0 with 100 percent copies the durations unchanged, so a new choice starts with the
    // animation's own timing and drops an earlier wait change.
    Compute(s, 0, 100);
    if (refillAnims)
        FillAnims(s->dlg, ID_ANIMS, s->c.file);
    // With no rows left, FillSteps finds no marks to save, so those of the previous animation are
    // not carried over to steps they do not belong to.
    HostDlg_LvSetRowCount(s->dlg, ID_STEPS, 0);
    FillSteps(s);
    // Has to follow the refill, since it walks the rows the list has at that moment.
    CheckAll(s, 1);
    Lv_Select(s->dlg, ID_FILES, FileRow(s->c.file));
    // The animation list is empty for the afterimage, so there is no row to select.
    if (s->c.file != OBJ_AFTERIMAGE)
        Lv_Select(s->dlg, ID_ANIMS, s->c.anim);
    Preview_SetSprite(s->c.file, s->c.anim, s->c.step);
    Preview_Redraw(0);
}

void ChooseFile(MultiState* s, int32_t row) {
    const int32_t count = DbRoot.objCount + 2;
    // This test also catches the -1 that KeyRow gives for a key it does not handle, so such a key
    // changes nothing.
    if (row < 0 || row >= count)
        return;
    s->c.file = FileValue(row);
    // The old animation and step numbers refer to the previous file, so both go back to 0 before
    // anything is refilled.
    s->c.anim = 0;
    s->c.step = 0;
    Rechoose(s, true);
}

void ChooseAnim(MultiState* s, int32_t row) {
    if (row < 0 || row >= SPR_ANIM_COUNT || s->c.file == OBJ_AFTERIMAGE)
        return;
    s->c.anim = row;
    s->c.step = 0;
    // The file is unchanged and its animation list is still right, so that list is not refilled.
    Rechoose(s, false);
}

// The arrow keys: one row, or one page of rows, kept within the list's
// count rows (-1 for another key).
int32_t KeyRow(HostDlg* dlg, int32_t list, int32_t row, int32_t count, int32_t key) {
    // The last argument is the highest row allowed, not the count: 10 rows give 9. An empty list
    // gives 0 instead of -1.
    return ListWindow_KeyRow(dlg, list, key, row, std::max(count - 1, 0));
}

// Both sprite dialogs use the same ids for these two lists, so one setup serves them. The column
// order must match the cell numbers in FillFiles and FillAnims.
void SetupFileAndAnimLists(HostDlg* dlg) {
    Lv_Setup(dlg, ID_FILES, LV_STYLE_GRID);
    Lv_InsertColumn(dlg, ID_FILES, 0, 26, "No");
    Lv_InsertColumn(dlg, ID_FILES, 0, 70, "OBJﾌｧｲﾙ名");
    Lv_Setup(dlg, ID_ANIMS, LV_STYLE_GRID);
    Lv_InsertColumn(dlg, ID_ANIMS, 0, 26, "No");
    Lv_InsertColumn(dlg, ID_ANIMS, 0, 144, "ｱﾆﾒの名前");
    Lv_InsertColumn(dlg, ID_ANIMS, 1, 48, "ﾁｯﾌﾟ数");
    Lv_InsertColumn(dlg, ID_ANIMS, 1, 42, "ﾌﾚｰﾑ");
    Lv_InsertColumn(dlg, ID_ANIMS, 1, 48, "方向数");
}

// The step list's columns: the multiple set's with check boxes and the
// computed waits.
void SetupStepList(HostDlg* dlg, bool multi) {
    // Apply depends on the check boxes of the multiple set. The fifth column exists in that form
    // alone, which is why the single-step dialog passes no waits to FillStepRows.
    Lv_Setup(dlg, ID_STEPS, multi ? LV_STYLE_CHECKS : LV_STYLE_GRID);
    Lv_InsertColumn(dlg, ID_STEPS, 1, multi ? 36 : 26, "No");
    Lv_InsertColumn(dlg, ID_STEPS, 1, 36, "page");
    Lv_InsertColumn(dlg, ID_STEPS, 1, 34, "chip");
    Lv_InsertColumn(dlg, ID_STEPS, 1, 34, "wait");
    if (multi)
        Lv_InsertColumn(dlg, ID_STEPS, 1, 60, "加工wait");
}

// The step rows of the animation; waits (one per step) fills the fifth
// column.
void FillStepRows(HostDlg* dlg, int32_t file, int32_t anim, const int32_t* waits) {
    const SpriteFile* f = FileOf(file);
    const SpriteAnim* a = file == OBJ_AFTERIMAGE ? nullptr : AnimOf(file, anim);
    // Rows exist only up to StepCount, so the callback does not run for a null animation, and
    // waits must hold at least that many entries.
    Lv_Refresh(dlg, ID_STEPS, StepCount(a), [&](int32_t row) {
        const SpriteAnimStep& st = a->steps[row];
        char text[16];
        std::snprintf(text, sizeof text, "%3d", row);
        Lv_SetCell(dlg, ID_STEPS, row, 0, text);
        std::snprintf(text, sizeof text, "%4d", st.frame);
        Lv_SetCell(dlg, ID_STEPS, row, 1, text);
        std::snprintf(text, sizeof text, "%3d", ChipCount(f, st.frame));
        Lv_SetCell(dlg, ID_STEPS, row, 2, text);
        // Shown as a duration, one more than the stored wait, so it can be compared directly with
        // the computed column beside it.
        std::snprintf(text, sizeof text, "%3d", st.wait + 1);
        Lv_SetCell(dlg, ID_STEPS, row, 3, text);
        // Null means the list was set up without the fifth column.
        if (waits) {
            std::snprintf(text, sizeof text, "%3d", waits[row]);
            Lv_SetCell(dlg, ID_STEPS, row, 4, text);
        }
        if (!Spr_IsFrameLoaded(SlotOf(file), st.frame))
            Grey(dlg, ID_STEPS, row);
    });
}

intptr_t WaitDlgProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == DLG_INIT) {
        // The state belongs to the multiple-set dialog that opened this one; OK writes its result
        // into that state.
        HostDlg_SetUser(dlg, lParam);
        // Opens on mode 0, the percentage, with the value 0. Accepted as it stands, this gives
        // every step a wait of 1, the lower limit of that mode.
        HostDlg_SetCheck(dlg, ID_WAIT_MODE, 1);
        Dlg_SetInt(dlg, ID_WAIT_VALUE, 0);
        return 1;
    }
    auto* s = reinterpret_cast<MultiState*>(HostDlg_User(dlg));
    if (!s || message != DLG_COMMAND)
        return 0;
    const int32_t id = (int32_t)(wParam & 0xFFFF);
    if (id == DLG_IDOK) {
        int32_t mode = 0;
        // The radio's offset from the first id is the mode. With none checked the mode stays 0.
        for (int32_t m = 0; m < 3; ++m)
            if (HostDlg_GetCheck(dlg, ID_WAIT_MODE + m))
                mode = m;
        int32_t value = 0;
        Dlg_GetInt(dlg, ID_WAIT_VALUE, 1, -32768, 32767, &value);
        // Replaces the waits in the parent's state but draws nothing; MultiDlgProc refills its
        // list when this dialog returns. Cancel leaves the waits as they were.
        Compute(s, mode, value);
        HostDlg_EndModal(dlg, 1);
        return 1;
    }
    if (id == DLG_IDCANCEL) {
        HostDlg_EndModal(dlg, 0);
        return 1;
    }
    return 0;
}

int16_t Fit16(int32_t v) {
    // Computed waits are 32-bit and the step's field is narrower. Clamping turns 40000 into 32767,
    // where a bare cast would wrap to -25536.
    return (int16_t)std::clamp<int32_t>(v, std::numeric_limits<int16_t>::min(),
                                        std::numeric_limits<int16_t>::max());
}

// Inserts a SPRITE step at index; null when it could not.
ProcSprite* InsertSprite(int32_t index) {
    ListCursor<ProcessStep>& c = MoveContext.procSteps;
    // The index may run from 0 to the count, the count itself meaning an append. Apply clamps its
    // start to that range.
    if (!c.count || !c.array || !ProcList_Add(c.array, c.count, index))
        return nullptr;
    // Taken after the insertion, because ProcList_Add gets the address of the array pointer and
    // may replace the array. For the same reason a returned step should not be kept past the next
    // insertion.
    ProcessStep* step = *c.array + index;
    if (!Proc_InitStep(step, PROC_SPRITE, 0)) {
        // Takes the new entry out again, so a step that could not be set up does not stay in the
        // list.
        ProcList_Remove(c.array, c.count, index);
        return nullptr;
    }
    return Proc_Sprite(step);
}

// OK: the steps inserted at the editor's current step index.
void Apply(MultiState* s) {
    ListCursor<ProcessStep>& c = MoveContext.procSteps;
    if (!c.count || !c.array || !Tool_EditAllowed("insert sprite steps"))
        return;
    // The cursor row may lie outside the list, so it is brought into 0 to count: -1 inserts at the
    // front, a row past the end appends.
    int32_t at = std::clamp(c.row, 0, c.Count());
    if (s->c.file == OBJ_AFTERIMAGE) {
        // The afterimage has no steps to check, so it becomes a single SPRITE step that refers to
        // no animation.
        if (ProcSprite* p = InsertSprite(at)) {
            p->obj = p->anim = p->animStep = -1;
            p->showSteps = 10;
        }
    } else {
        for (int32_t i = 0, n = (int32_t)s->waits.size(); i < n; ++i) {
            // An unchecked step is left out and its wait is not added to its neighbours.
            if (!HostDlg_LvGetRowCheck(s->dlg, ID_STEPS, i))
                continue;
            ProcSprite* p = InsertSprite(at);
            // Stops at the first failure. The steps inserted so far stay in the list.
            if (!p)
                break;
            // Moves past the new step so the order of the animation is kept. With steps 0, 2 and 3
            // checked and a start at 5, they land at 5, 6 and 7.
            ++at;
            p->obj = (int16_t)s->c.file;
            p->anim = (int16_t)s->c.anim;
            // The step's number within the animation, not its position among the checked ones.
            p->animStep = (int16_t)i;
            p->showSteps = Fit16(s->waits[i]);
        }
    }
    LastChoice = s->c;
    Tool_SelectMove(-999, -999, -999);
}

intptr_t MultiDlgProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == DLG_INIT) {
        HostDlg_SetUser(dlg, lParam);
        auto* s = reinterpret_cast<MultiState*>(lParam);
        // The fill functions reach their lists through s->dlg, so it must be set before any of
        // them runs.
        s->dlg = dlg;
        // The dialog's own preview panel shows the frame while it is open.
        Preview_Create(dlg);
        SetupFileAndAnimLists(dlg);
        SetupStepList(dlg, true);
        FillFiles(dlg, ID_FILES);
        // Completes the opening: it computes the waits, fills the animation and step lists, checks
        // all steps and shows the remembered choice in the preview.
        Rechoose(s, true);
        return 1;
    }
    auto* s = reinterpret_cast<MultiState*>(HostDlg_User(dlg));
    if (!s)
        return 0;
    if (message == DLG_NOTIFY && lParam) {
        const auto* n = reinterpret_cast<const HostDlgNotify*>(lParam);
        const int32_t list = (int32_t)wParam;
        if (list == ID_FILES && n->code == NM_CLICK)
            ChooseFile(s, n->row);
        else if (list == ID_FILES && n->code == LVN_KEYDOWN)
            ChooseFile(s, KeyRow(dlg, list, FileRow(s->c.file), DbRoot.objCount + 2, n->key));
        else if (list == ID_ANIMS && n->code == NM_CLICK)
            ChooseAnim(s, n->row);
        else if (list == ID_ANIMS && n->code == LVN_KEYDOWN)
            ChooseAnim(s, KeyRow(dlg, list, s->c.anim, SPR_ANIM_COUNT, n->key));
        // Notifications with data are answered with 1 even if no list used them.
        return 1;
    }
    if (message != DLG_COMMAND)
        return 0;
    switch ((int32_t)(wParam & 0xFFFF)) {
        case DLG_IDOK:
            // Apply reads the check marks from the list, so it has to run while the dialog still
            // exists.
            Apply(s);
            HostDlg_EndModal(dlg, 1);
            return 1;
        case DLG_IDCANCEL:
            HostDlg_EndModal(dlg, 0);
            return 1;
        case ID_ALL_ON:
        case ID_ALL_OFF:
            CheckAll(s, (wParam & 0xFFFF) == ID_ALL_ON);
            return 1;
        case ID_WAIT_CHANGE:
            HostDlg_RunModal(DLG_WAIT, dlg, WaitDlgProc, reinterpret_cast<intptr_t>(s));
            // Runs after a cancel too, which redraws the same waits. The check marks survive
            // because FillSteps saves and restores them.
            FillSteps(s);
            return 1;
        default:
            return 0;
    }
}

// ---------------------------------------------------------------------------
// Dialog 204: one SPRITE step.

constexpr int32_t DLG_INFO = 204;
constexpr int32_t ID_LAUNCHES = 1003;
// Box 1010 + n edits bit n of the step's flags, so the eight boxes need consecutive ids.
constexpr int32_t ID_FLAG_FIRST = 1010;  // bits 0..7
constexpr int32_t ID_INFO_WAIT = 1020;
constexpr int32_t ID_INFO_PRIORITY = 1021;
constexpr int32_t ID_INFO_DIRECTION = 1022;
// Limits the rows of the launch list and the index into the step's launch marks, even if the move
// has more launches than that.
constexpr int32_t LAUNCH_MARKS = 16;

struct InfoState {
    // Points at the step in the move itself: the controls edit it directly, which is what lets the
    // preview follow each choice.
    ProcSprite* p = nullptr;
    // A copy of the whole step taken before the dialog opens, used to undo every edit at once on
    // cancel.
    ProcSprite backup{};
    HostDlg* dlg = nullptr;
};

std::string LaunchName(const LaunchEntry& e) {
    // A negative set in a launch entry stands for the move set being edited. The resolved index is
    // still checked against the move-set table below.
    const int32_t set = e.set < 0 ? MoveCtx_Set() : e.set;
    const GrpBody* body =
        set >= 0 && set < DbRoot.grpCount && DbRoot.bodies ? &DbRoot.bodies[set] : nullptr;
    if (!body || !body->moves || e.move < 0 || e.move >= body->moveCount)
        return "";
    const char* name = body->moves[e.move].name;
    // The name field may be full and have no terminating zero, so its size bounds the length.
    return std::string(name, strnlen(name, sizeof body->moves[e.move].name));
}

void FillLaunches(InfoState* s) {
    const ListCursor<LaunchEntry>& c = MoveContext.launches;
    // The list shows as many rows as there are launches, up to the number of marks a step has.
    const int32_t count = std::min(c.Count(), LAUNCH_MARKS);
    Lv_Refresh(s->dlg, ID_LAUNCHES, count, [&](int32_t row) {
        char no[16];
        std::snprintf(no, sizeof no, "%d", row);
        Lv_SetCell(s->dlg, ID_LAUNCHES, row, 0, no);
        Lv_SetCell(s->dlg, ID_LAUNCHES, row, 1,
                   c.IsRecord(row) ? LaunchName((*c.array)[row]).c_str() : "");
        static const char* const kMarks[] = {"--", "発射", "初期"};
        const int8_t mark = s->p->launch[row];
        // A stored mark outside 0 to 2 is shown as "--", like 0, instead of indexing past the
        // three names.
        Lv_SetCell(s->dlg, ID_LAUNCHES, row, 2, mark >= 0 && mark <= 2 ? kMarks[mark] : "--");
    });
}

void ShowPreview(const ProcSprite* p) {
    Preview_SetSprite(p->obj, p->anim, p->animStep);
    Preview_Redraw(0);
}

void FillInfo(InfoState* s, bool anims) {
    ProcSprite* p = s->p;
    // Refilled when the file changes. A change of animation alone leaves this list valid, so
    // InfoChooseAnim passes false.
    if (anims)
        FillAnims(s->dlg, ID_ANIMS, p->obj);
    FillStepRows(s->dlg, p->obj, p->anim, nullptr);
    Lv_Select(s->dlg, ID_FILES, FileRow(p->obj));
    Lv_ScrollTo(s->dlg, ID_FILES, FileRow(p->obj), DbRoot.objCount + 2);
    // For the afterimage both lists are empty, so nothing is selected or scrolled to in them.
    if (p->obj != OBJ_AFTERIMAGE) {
        Lv_Select(s->dlg, ID_ANIMS, p->anim);
        Lv_ScrollTo(s->dlg, ID_ANIMS, p->anim, SPR_ANIM_COUNT);
        Lv_Select(s->dlg, ID_STEPS, p->animStep);
    }
    ShowPreview(p);
}

void InfoChooseFile(InfoState* s, int32_t row) {
    if (row < 0 || row >= DbRoot.objCount + 2)
        return;
    // The row is turned into the stored value first: row 0 stores -999, row 1 stores -1. Animation
    // and step then restart at 0, because the old ones belong to another file.
    s->p->obj = (int16_t)FileValue(row);
    s->p->anim = 0;
    s->p->animStep = 0;
    FillInfo(s, true);
}

void InfoChooseAnim(InfoState* s, int32_t row) {
    if (row < 0 || row >= SPR_ANIM_COUNT || s->p->obj == OBJ_AFTERIMAGE)
        return;
    s->p->anim = (int16_t)row;
    s->p->animStep = 0;
    FillInfo(s, false);
}

void InfoChooseStep(InfoState* s, int32_t row) {
    // The limit is the current row count, which is 0 for the afterimage or an empty animation, so
    // no step can be chosen there.
    if (row < 0 || row >= HostDlg_LvRowCount(s->dlg, ID_STEPS))
        return;
    s->p->animStep = (int16_t)row;
    // The rows do not depend on the chosen step, so moving the selection and the preview is
    // enough.
    Lv_Select(s->dlg, ID_STEPS, row);
    ShowPreview(s->p);
}

intptr_t InfoDlgProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == DLG_INIT) {
        HostDlg_SetUser(dlg, lParam);
        auto* s = reinterpret_cast<InfoState*>(lParam);
        s->dlg = dlg;
        // The dialog's own preview panel shows the frame while it is open.
        Preview_Create(dlg);
        SetupFileAndAnimLists(dlg);
        SetupStepList(dlg, false);
        Lv_Setup(dlg, ID_LAUNCHES, LV_STYLE_GRID);
        Lv_InsertColumn(dlg, ID_LAUNCHES, 1, 26, "No");
        Lv_InsertColumn(dlg, ID_LAUNCHES, 0, 128, "技名");
        Lv_InsertColumn(dlg, ID_LAUNCHES, 0, 40, "処理");
        FillFiles(dlg, ID_FILES);
        FillLaunches(s);
        // Spreads the low eight bits over the boxes: flags 5 checks the boxes 1010 and 1012.
        for (int32_t bit = 0; bit < 8; ++bit)
            HostDlg_SetCheck(dlg, ID_FLAG_FIRST + bit, (s->p->flags >> bit) & 1);
        Dlg_SetInt(dlg, ID_INFO_WAIT, s->p->showSteps);
        Dlg_SetInt(dlg, ID_INFO_PRIORITY, s->p->priority);
        Dlg_SetInt(dlg, ID_INFO_DIRECTION, s->p->unread14);
        FillInfo(s, true);
        return 1;
    }
    auto* s = reinterpret_cast<InfoState*>(HostDlg_User(dlg));
    if (!s)
        return 0;
    if (message == DLG_NOTIFY && lParam) {
        const auto* n = reinterpret_cast<const HostDlgNotify*>(lParam);
        const int32_t list = (int32_t)wParam;
        const bool key = n->code == LVN_KEYDOWN;
        // Clicks and keys are the two inputs the lists react to. Other notifications are answered
        // here without any change.
        if (n->code != NM_CLICK && !key)
            return 1;
        if (list == ID_FILES)
            InfoChooseFile(
                s,
                key ? KeyRow(dlg, list, FileRow(s->p->obj), DbRoot.objCount + 2, n->key) : n->row);
        else if (list == ID_ANIMS)
            InfoChooseAnim(s, key ? KeyRow(dlg, list, s->p->anim, SPR_ANIM_COUNT, n->key) : n->row);
        else if (list == ID_STEPS)
            InfoChooseStep(
                s, key ? KeyRow(dlg, list, s->p->animStep, HostDlg_LvRowCount(dlg, list), n->key)
                       : n->row);
        else if (list == ID_LAUNCHES && !key && n->row >= 0 && n->row < LAUNCH_MARKS) {
            int8_t& mark = s->p->launch[n->row];
            // Each click steps through the three states, 0 to 1 to 2 and back to 0. A value
            // outside that range also restarts at 0.
            mark = (int8_t)(mark >= 0 && mark < 2 ? mark + 1 : 0);
            FillLaunches(s);
        }
        return 1;
    }
    if (message != DLG_COMMAND)
        return 0;
    const int32_t id = (int32_t)(wParam & 0xFFFF);
    const uint32_t code = (uint32_t)(wParam >> 16);
    if (id == DLG_IDOK || id == DLG_IDCANCEL) {
        // The edits have already reached the move's step, so cancel copies the whole backup over
        // it before the dialog closes.
        if (id == DLG_IDCANCEL)
            *s->p = s->backup;
        HostDlg_EndModal(dlg, id == DLG_IDOK ? 1 : 0);
        return 1;
    }
    if (code == BN_CLICKED && id >= ID_FLAG_FIRST && id < ID_FLAG_FIRST + 8) {
        const uint32_t bit = 1u << (id - ID_FLAG_FIRST);
        // Changes the one bit and keeps the rest, including bits above the eight shown: flags 5
        // with box 1011 checked becomes 7.
        s->p->flags = HostDlg_GetCheck(dlg, id) ? (s->p->flags | bit) : (s->p->flags & ~bit);
        return 1;
    }
    // The three number boxes write into the step on each change, not on OK, each with its own
    // allowed range.
    if (code == EN_CHANGE && id == ID_INFO_WAIT)
        Dlg_GetInt(dlg, id, 1, 0, 9999, &s->p->showSteps);
    else if (code == EN_CHANGE && id == ID_INFO_PRIORITY)
        Dlg_GetInt(dlg, id, 1, -9999, 9999, &s->p->priority);
    else if (code == EN_CHANGE && id == ID_INFO_DIRECTION)
        Dlg_GetInt(dlg, id, 1, 0, 9999, &s->p->unread14);
    else
        return 0;
    return 1;
}

}  // namespace

int SprMultiDlg_Run(HostDlg* owner) {
    MultiState s;
    s.c = LastChoice;
    // The remembered file may have gone if the sprite-file table has become shorter since, so an
    // index out of range resets the whole choice. The two special values are negative and are let
    // through by name.
    if (s.c.file != OBJ_BASE && s.c.file != OBJ_AFTERIMAGE &&
        (s.c.file < 0 || s.c.file >= DbRoot.objCount))
        s.c = MultiChoice{};
    return HostDlg_RunModal(DLG_MULTI, owner, MultiDlgProc, reinterpret_cast<intptr_t>(&s)) == 1
               ? 1
               : 0;
}

int SprInfoDlg_Run(HostDlg* owner) {
    // Null when the current step is missing or is not a SPRITE step; the dialog does not open
    // then.
    ProcSprite* p = Proc_Sprite(MoveContext.procSteps.current);
    if (!p)
        return 0;
    InfoState s;
    s.p = p;
    s.backup = *p;
    const intptr_t result =
        HostDlg_RunModal(DLG_INFO, owner, InfoDlgProc, reinterpret_cast<intptr_t>(&s));
    // Covers the endings that bypass the cancel button, such as a dialog that could not run. After
    // a cancel it copies the same backup a second time, which changes nothing.
    if (result != 1)
        *p = s.backup;
    // Done after the possible restore, so the preview shows the step as it will remain.
    ShowPreview(p);
    return result == 1 ? 1 : 0;
}

void SprWait_Compute(int32_t mode, int32_t value, const int32_t* durations, int32_t count,
                     int32_t* waits) {
    // An empty animation passes a count of 0, perhaps with null buffers, and nothing is written.
    if (!durations || !waits || count <= 0)
        return;
    // 64 bits hold the sum of the durations, and likewise the product of a duration and the value
    // below, without overflow.
    int64_t total = 0;
    for (int32_t i = 0; i < count; ++i)
        total += durations[i];
    for (int32_t i = 0; i < count; ++i) {
        const int64_t d = durations[i];
        // Starts as the unchanged duration, which is the result for mode 0 with 100 and for an
        // unknown mode.
        int64_t w = d;
        // Mode 0 scales by percent with a floor of 1: 4 at 150 gives 6, and 3 at 10 gives 0,
        // raised to 1. Mode 1 gives each step its truncated share of the value plus 1: durations
        // 4, 4, 8 with value 8 give 3, 3, 5. A single step takes the value itself. Mode 2 sets
        // every step to the value, at least 1.
        if (mode == 0 && value != 100)
            w = std::max<int64_t>(d * value / 100, 1);
        else if (mode == 1 && count < 2)
            w = std::max<int64_t>(value, 1);
        else if (mode == 1)
            w = total > 0 ? d * value / total + 1 : 1;
        else if (mode == 2)
            w = value > 0 ? value : 1;
        // A large percentage can exceed 32 bits, so the result is limited before it is narrowed.
        // Apply later limits it again to 16 bits.
        waits[i] = (int32_t)std::clamp<int64_t>(w, std::numeric_limits<int32_t>::min(),
                                                std::numeric_limits<int32_t>::max());
    }
}
