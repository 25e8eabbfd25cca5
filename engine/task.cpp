// The task pool: records, the active list and the free queue, the runner,
// attachments, the mouse regions and the menus' creation functions.
#include "engine/task.h"

#include <new>

#include "engine/exec.h"
#include "engine/mapstate.h"
#include "engine/sprobj.h"
#include "engine/surfslot.h"
#include "platform/host/host.h"
#include "platform/io/debug.h"
#include "platform/io/memory.h"
#include "platform/io/path.h"

// The slots are null before TASK_Init and again after TASK_FreeAll, so the walks and lookups test
// the pointer as well as the index.
Task* TASK_DATA[TASK_COUNT];
int32_t TaskActiveHead = -1, TaskActiveTail = -1;
int32_t TaskFreeHead = -1, TaskFreeTail = -1;
uint16_t TaskCounts[TASK_CATEGORY_COUNT];
// Neither TASK_Init nor TASK_FreeAll sets this back, so serials keep rising when the pool is made
// again.
uint64_t TaskSerialClock = 0;
TaskGeometryNotes TaskGeometry;
void (*TASK_BattleObjectRelease)(Task* task) = nullptr;
void (*TASK_BattleObjectSetPosition)(Task* task, int32_t x, int32_t y) = nullptr;

namespace {

// Generations come from one clock, so that no handle taken before a record
// was deleted (or the pool made again) names what the record holds later.
uint32_t GenerationClock = 0;
// The first number given is 1, so the generation 0 of a default TaskRef matches no record until
// the 32-bit clock wraps.
uint32_t NextGeneration() {
    return ++GenerationClock;
}

bool IndexInRange(int32_t i) {
    return i >= 0 && i < TASK_COUNT;
}

// The walks follow next; a record deleted during the walk keeps its old
// next until it is reused, and is stepped over.
int32_t WalkStart() {
    return TaskActiveHead;
}

void ResetLists() {
    TaskActiveHead = TaskActiveTail = -1;
    TaskFreeHead = TaskFreeTail = -1;
    for (uint16_t& c : TaskCounts)
        c = 0;
}

// Only nextFree is written. The record's next must stay as it was, because a walk standing on the
// deleted record still steps from it.
void AppendFree(Task* t) {
    // An appended record ends the queue; it heads a queue that had run dry.
    t->nextFree = -1;
    if (TaskFreeTail >= 0 && TASK_DATA[TaskFreeTail])
        TASK_DATA[TaskFreeTail]->nextFree = t->index;
    TaskFreeTail = t->index;
    if (TaskFreeHead < 0)
        TaskFreeHead = t->index;
}

// Maps a category outside 0..8 to -1. Such a task lives and runs like the others but is left out
// of TaskCounts.
int32_t Category(int32_t c) {
    return c >= 0 && c < TASK_CATEGORY_COUNT ? c : -1;
}

// Runs the creation functions' common part: a task with the {x, y} user
// block and an empty sprite attachment.
Task* CreateWithSprite(int32_t x, int32_t y, int32_t category) {
    Task* task = TASK_Create(category, 16);
    if (!task)
        return nullptr;
    // TASK_Create gives no user block for TASK_MEKA, so the position is stored only when there is
    // a block to hold it.
    if (int32_t* xy = static_cast<int32_t*>(task->user)) {
        xy[0] = x;
        xy[1] = y;
    }
    TASK_AttachSprite(task);
    return task;
}

// Needs the sprite attachment to exist already. The sprObj entry is what TASK_Delete frees;
// mainSprite is the index TASK_MainSprite checks. Both start out as the same object.
void AdoptObject(Task* task, int32_t index) {
    task->sprite->sprObj = index;
    task->mainSprite = index;
    TASK_NoteGeometry(task->index);
}

}  // namespace

int TASK_Init() {
    ResetLists();
    for (int32_t i = 0; i < TASK_COUNT; ++i) {
        // Records left from an earlier call are kept and only reset, so a second call allocates
        // just what is absent.
        if (!TASK_DATA[i])
            TASK_DATA[i] = new (std::nothrow) Task();
        if (!TASK_DATA[i]) {
            Host_MessageBox(nullptr, "メモリ不足です", "エラー", MB_OK | MB_ICONEXCLAMATION);
            // The free head is still -1 here, so after a failed start TASK_Create refuses instead
            // of handing out records from a half-made pool.
            return 0;
        }
        *TASK_DATA[i] = Task();
        TASK_DATA[i]->generation = NextGeneration();
        TASK_DATA[i]->index = int16_t(i);
        // Chains 0 to 1, 1 to 2 and so on; record 2047 gets -1 and ends the queue.
        TASK_DATA[i]->nextFree = i + 1 < TASK_COUNT ? i + 1 : -1;
    }
    TaskFreeHead = 0;
    TaskFreeTail = TASK_COUNT - 1;
    TASK_NoteAllGeometry();
    Sys_DebugPrint("TASK_DATA に %d Byte のメモリを確保しました", int(TASK_COUNT * sizeof(Task)));
    return 1;
}

void TASK_FreeAll() {
    // Each live task goes through TASK_Delete while the whole pool still exists, because callbacks
    // and unlinking reach other records. The records themselves are freed only after this walk.
    for (int32_t i = WalkStart(); IndexInRange(i);) {
        Task* t = TASK_DATA[i];
        if (!t)
            break;
        i = t->active ? TASK_Delete(t) : t->next;
    }
    for (Task*& t : TASK_DATA) {
        delete t;
        t = nullptr;
    }
    ResetLists();
    TASK_NoteAllGeometry();
}

Task* TASK_Create(int32_t category, uint32_t userSize) {
    if (!IndexInRange(TaskFreeHead) || !TASK_DATA[TaskFreeHead]) {
        Sys_DebugPrint("TASK_Create: no free task (category %d)", category);
        return nullptr;
    }
    Task* t = TASK_DATA[TaskFreeHead];
    TaskFreeHead = t->nextFree;
    // Taking the last free record empties the queue. The tail must be cleared as well, or the next
    // AppendFree would write its link into a record that is now live.
    if (TaskFreeHead < 0)
        TaskFreeTail = -1;

    const int32_t index = t->index;
    t->next = -1;
    // Appending at the tail keeps the active list in serial order and makes a new task run after
    // the older ones of its priority.
    t->prev = TaskActiveTail;
    if (TaskActiveTail >= 0)
        TASK_DATA[TaskActiveTail]->next = index;
    else
        TaskActiveHead = index;
    TaskActiveTail = index;

    t->active = 1;
    t->category = int8_t(category);
    t->priority = 4;
    t->nextFree = -1;
    // The old pointers are overwritten, not freed: releasing what they named is the work of
    // TASK_Delete. The generation is not touched either, as it was already renewed when the record
    // was released or initialised.
    t->sprite = nullptr;
    t->mainSprite = -1;
    t->position = nullptr;
    t->battle = nullptr;
    t->mouse = nullptr;
    t->onDestroy = nullptr;
    t->user = nullptr;
    if (category != TASK_MEKA && userSize > 0)
        t->user = Mem_Alloc(userSize);
    if (Category(category) >= 0)
        ++TaskCounts[category];
    t->serial = ++TaskSerialClock;
    TASK_NoteGeometry(index);
    return t;
}

// The return value lets a walk go on after the deletion. The order matters: the callback runs
// first, while the attachments are still there to be read, and the record is unlinked only after
// they are released.
int32_t TASK_Delete(Task* task) {
    if (!task || !task->active)
        return -999;
    if (TaskDestroyFn destroy = task->onDestroy) {
        // Once only, even when the callback deletes the task itself.
        task->onDestroy = nullptr;
        destroy(task);
        // The callback deleted the task itself, so the inner call has done all the work. Going on
        // would unlink the record and queue it as free a second time.
        if (!task->active)
            return task->next;
    }
    if (task->battle && TASK_BattleObjectRelease)
        TASK_BattleObjectRelease(task);
    // This must come before active and generation change, since TASK_Resolve would no longer find
    // the task afterwards and the camera would keep a dead handle.
    if (TASK_Resolve(BattleMap.followed) == task)
        BattleMap.followed = TaskRef();
    Exec_FreeSlots(task);
    if (TaskSprite* ts = task->sprite) {
        if (ts->surfSlot >= 0)
            SurfSlot_Release(&ts->surfSlot);
        if (ts->sprObj >= 0)
            SprObj_Free(&ts->sprObj);
        if (ts->sprObj2 >= 0)
            SprObj_Free(&ts->sprObj2);
        delete ts;
        task->sprite = nullptr;
    }
    task->mainSprite = -1;
    delete task->position;
    task->position = nullptr;
    delete task->mouse;
    task->mouse = nullptr;
    Mem_Free(&task->user);
    task->onDestroy = nullptr;

    // Read only now, because the callback and the releases above may have added or deleted
    // neighbours in the list.
    const int32_t following = task->next;
    // With prev 3 and next 9, record 3 now points on to 9 and record 9 back to 3. At either end
    // the list head or tail takes the neighbour's index instead. The record's own links are left
    // as they are.
    if (task->prev >= 0)
        TASK_DATA[task->prev]->next = task->next;
    else
        TaskActiveHead = task->next;
    if (task->next >= 0)
        TASK_DATA[task->next]->prev = task->prev;
    else
        TaskActiveTail = task->prev;

    // The test for a count above 0 keeps the unsigned 16-bit counter from wrapping round to 65535.
    if (Category(task->category) >= 0 && TaskCounts[task->category] > 0)
        --TaskCounts[task->category];
    task->active = 0;
    // From here on every TaskRef taken earlier fails in TASK_Resolve, even after the record is
    // used for another task.
    task->generation = NextGeneration();
    AppendFree(task);
    TASK_NoteGeometry(task->index);
    return following;
}

void TASK_DeleteBattle() {
    for (int32_t i = WalkStart(); IndexInRange(i);) {
        Task* t = TASK_DATA[i];
        if (!t)
            break;
        // The other categories stay, among them the battle actors, the gauges and the menu tasks.
        if (t->active &&
            (t->category == TASK_TAMA || t->category == TASK_EFFECT || t->category == TASK_PARTS))
            i = TASK_Delete(t);
        else
            i = t->next;
    }
}

void TASK_RunAll() {
    // Makes nine passes over the list. A task made during pass 6 with the default priority 4 is
    // reached in the same frame, while one made during pass 2 waits for the next frame. A task
    // that lowers its own priority from 6 to 3 runs twice in that frame.
    for (int32_t p = 8; p >= 0; --p) {
        for (int32_t i = WalkStart(); IndexInRange(i);) {
            Task* t = TASK_DATA[i];
            if (!t)
                break;
            if (t->active && t->priority == p)
                i = TASK_Run(t);
            else
                i = t->next;
        }
    }
}

// Runs the current step of each slot in slot order. The step's return value doubles as the index
// where the walk goes on, and -999 asks for the task to be deleted.
int32_t TASK_Run(Task* task) {
    if (!task || !task->active)
        return task ? task->next : -1;
    // The answer when no slot has a step to run; otherwise the last step that ran decides.
    int32_t result = task->next;
    for (int32_t e = 0; e < TASK_SLOTS; ++e) {
        ExecSlot* slot = task->slots[e];
        if (!slot)
            continue;
        if (slot->state == 1 && slot->current >= 0 && slot->current < EXEC_STEPS) {
            const ExecRunFn run = slot->steps[slot->current].run;
            // A step without a function marks the slot as finished, which deletes the task below.
            if (run)
                result = run(task, e);
            else
                slot->state = -1;
        }
        if (!task->active) {
            // The step deleted its own task: the walk goes on where the
            // deletion left it.
            return result >= -1 && result < TASK_COUNT ? result : task->next;
        }
        // One finished slot ends the whole task, and the slots after it do not run. The state is
        // tested even when the slot ran no step this time, so a -1 set from elsewhere is noticed
        // here too.
        if (slot->state == -1 || result == -999)
            return TASK_Delete(task);
    }
    return result;
}

Task* TASK_Get(int32_t index) {
    if (!IndexInRange(index) || !TASK_DATA[index] || !TASK_DATA[index]->active)
        return nullptr;
    return TASK_DATA[index];
}

TaskRef TASK_Ref(const Task* task) {
    TaskRef ref;
    if (task) {
        ref.index = task->index;
        ref.generation = task->generation;
    }
    return ref;
}

// Being active is not enough. If a handle holds index 5 and generation 40, and record 5 was
// deleted and reused, TASK_Get finds the new task, but its generation is higher than 40 and the
// result is null.
Task* TASK_Resolve(const TaskRef& ref) {
    Task* t = TASK_Get(ref.index);
    return t && t->generation == ref.generation ? t : nullptr;
}

int32_t TASK_MainSprite(const Task* task) {
    if (!task)
        return -1;
    const SpriteObject* o = SprObj_Peek(task->mainSprite);
    // The owner is compared because the object index may have been freed and given to another task
    // since it was stored. SprObj_Peek is used because this is only a read and need not note the
    // geometry.
    return o && o->owner == uint16_t(task->index) ? task->mainSprite : -1;
}

int32_t TASK_SpriteObject(const Task* task) {
    if (!task || !task->sprite)
        return -1;
    // Only the object's existence is tested here, not its owner as in TASK_MainSprite.
    return SprObj_Get(task->sprite->sprObj) ? task->sprite->sprObj : -1;
}

TaskSprite* TASK_AttachSprite(Task* task) {
    if (!task)
        return nullptr;
    if (!task->sprite)
        task->sprite = new TaskSprite();
    // An existing attachment is kept, but the main sprite is forgotten each time, so mainSprite
    // has to be set after this call, as AdoptObject does.
    task->mainSprite = -1;
    TASK_NoteGeometry(task->index);
    return task->sprite;
}

TaskPosition* TASK_AttachPosition(Task* task) {
    if (!task)
        return nullptr;
    if (!task->position)
        task->position = new TaskPosition();
    TASK_NoteGeometry(task->index);
    return task->position;
}

void TASK_SetPosition(Task* task, int32_t x, int32_t y) {
    if (!task || !task->position || !task->battle)
        return;
    TaskPosition* p = task->position;
    // The shift is done unsigned so that negative coordinates are handled too: 100 becomes 6553600
    // and -1 becomes -65536, which is -1.0 in 16.16.
    p->x16 = int32_t(uint32_t(x) << 16);
    p->y16 = int32_t(uint32_t(y) << 16);
    // The height grows upwards while y grows downwards: with the ground line at 200, a y of 150
    // gives a z of 50.
    const TaskPoint at = {x, y, BattleMap.groundLine - y};
    // All four snapshots get the same point, so a placement leaves no difference between them that
    // would read as movement.
    p->now = p->before = p->lastButOne = p->last = at;
    p->scale = 256;
    TASK_NoteGeometry(task->index);
    if (TASK_BattleObjectSetPosition)
        TASK_BattleObjectSetPosition(task, x, y);
}

MouseRegion* TASK_AttachMouseRegion(Task* task) {
    if (!task)
        return nullptr;
    if (!task->mouse)
        task->mouse = new MouseRegion();
    MouseRegion* m = task->mouse;
    // A region that already exists gets these defaults again, but keeps its rectangle, offset
    // mode, value2 and focus.
    m->enabled = 1;
    m->level = 4;
    m->source = 1;
    m->value1 = 0;
    m->hover = HOVER_OUTSIDE;
    return m;
}

void TASK_SetMouseRegion(Task* task, int32_t source, int32_t level, const Rect* rect,
                         int32_t offsetMode) {
    if (!task)
        return;
    MouseRegion* m = task->mouse ? task->mouse : TASK_AttachMouseRegion(task);
    m->source = source;
    m->level = level;
    m->enabled = 1;
    m->offsetMode = offsetMode;
    m->hover = HOVER_OUTSIDE;
    // A null rectangle becomes all zeros, which in offset mode 0 leaves the sprite's own bounds
    // unchanged.
    m->rect = rect ? *rect : Rect{0, 0, 0, 0};
}

int TASK_GetMouseRect(Task* task, Rect* out) {
    if (!task || !task->mouse || !out)
        return 0;
    const MouseRegion* m = task->mouse;
    // Source 0 is already in screen coordinates, so it needs no sprite and ignores the offset
    // mode.
    if (m->source == 0) {
        *out = m->rect;
        return 1;
    }
    const int32_t index = TASK_SpriteObject(task);
    const SpriteObject* o = SprObj_Get(index);
    if (!o || (m->source != 1 && m->source != 2))
        return 0;
    Rect r;
    if (m->source == 1) {
        const int32_t slot = task->sprite->surfSlot;
        // The slot must be in range and still referenced before its surface is asked for a size.
        if (slot < 0 || slot >= SURFSLOT_COUNT || SurfSlots[slot].refCount == 0)
            return 0;
        int32_t w = 0, h = 0;
        SurfSlot_GetSize(SurfSlots[slot].surface, &w, &h);
        r = {o->x, o->y, o->x + w, o->y + h};
    } else {
        r = {0, 0, 0, 0};
        SprObj_GetRect(index, &r);
    }
    Rect_Offset(&r, o->x, o->y);
    if (o->type == SPROBJ_SURFACE) {
        const int32_t w = r.right - r.left, h = r.bottom - r.top;
        r.left = o->x + o->src.left;
        r.top = o->y + o->src.top;
        r.right = r.left + w;
        r.bottom = r.top + h;
    }
    // Each edge is added separately: {-4, -4, 4, 4} widens the area by 4 pixels on every side and
    // {4, 4, -4, -4} narrows it by as much.
    if (m->offsetMode == 0) {
        r.left += m->rect.left;
        r.top += m->rect.top;
        r.right += m->rect.right;
        r.bottom += m->rect.bottom;
    } else if (m->offsetMode == 1) {
        Rect clipped;
        if (Rect_Intersect(&clipped, &r, &m->rect))
            r = clipped;
    }
    *out = r;
    return 1;
}

// Visits the levels from 8 down to 0 and lets each hit replace the one before, so level 0 wins
// over the others. Hover is kept for every enabled region visited, covered ones included, while
// focus goes to the picked task alone.
Task* TASK_MousePick(int32_t x, int32_t y) {
    Task* hovered = nullptr;
    Task* previousFocus = nullptr;
    for (int32_t level = 8; level >= 0; --level) {
        for (int32_t i = WalkStart(); IndexInRange(i);) {
            Task* t = TASK_DATA[i];
            if (!t)
                break;
            i = t->next;
            MouseRegion* m = t->mouse;
            // Disabled regions are passed over entirely, so their hover and focus stay as they
            // last were.
            if (!t->active || !m || !m->enabled || m->level != level)
                continue;
            // The lost state lasts for one call only, which gives the owner one chance to see it.
            if (m->focus == FOCUS_LOST)
                m->focus = FOCUS_NONE;
            else if (m->focus == FOCUS_GAINED || m->focus == FOCUS_KEPT)
                previousFocus = t;
            Rect r;
            // All four edges count as inside: a region from 10 to 20 contains both x 10 and x 20.
            const bool inside = TASK_GetMouseRect(t, &r) && r.left <= x && x <= r.right &&
                                r.top <= y && y <= r.bottom;
            // A pointer passing over goes through ENTERED, INSIDE, LEFT and OUTSIDE. ENTERED and
            // LEFT each last a single call.
            const bool wasIn = m->hover == HOVER_ENTERED || m->hover == HOVER_INSIDE;
            if (inside) {
                m->hover = wasIn ? HOVER_INSIDE : HOVER_ENTERED;
                hovered = t;
            } else {
                m->hover = wasIn ? HOVER_LEFT : HOVER_OUTSIDE;
            }
        }
    }
    // Done after the walk, because only then is the final pick known. Focus is also lost when
    // nothing is under the pointer.
    if (previousFocus && previousFocus != hovered)
        previousFocus->mouse->focus = FOCUS_LOST;
    if (!hovered)
        return nullptr;
    MouseRegion* m = hovered->mouse;
    m->focus = (m->focus == FOCUS_GAINED || m->focus == FOCUS_KEPT) ? FOCUS_KEPT : FOCUS_GAINED;
    return hovered;
}

Task* TASK_CreateSprite(int32_t file, int32_t frame, int32_t x, int32_t y, int32_t priority,
                        int32_t category) {
    Task* task = CreateWithSprite(x, y, category);
    if (!task)
        return nullptr;
    const int32_t index = SprObj_FindFree();
    if (index >= 0 && SprObj_Create(index, task->index, priority, x, y, file, frame))
        AdoptObject(task, index);
    else
        Sys_DebugPrint("TASK_CreateSprite: no sprite object for file %d frame %d", file, frame);
    // The task is returned even when no object was made. A caller can tell by TASK_MainSprite,
    // which then gives -1.
    return task;
}

Task* TASK_CreateSpriteAnim(int32_t file, int32_t anim, int32_t loop, int32_t x, int32_t y,
                            int32_t priority, int32_t category) {
    Task* task = CreateWithSprite(x, y, category);
    if (!task)
        return nullptr;
    const int32_t index = SprObj_FindFree();
    if (index >= 0 && SprObj_Create(index, task->index, priority, x, y, file, 0)) {
        AdoptObject(task, index);
        // The object is created with frame 0, and the animation is started only once it exists and
        // belongs to the task.
        SprObj_AnimStart(index, anim, loop, 1);
    } else {
        Sys_DebugPrint("TASK_CreateSpriteAnim: no sprite object for file %d", file);
    }
    return task;
}

Task* TASK_CreateBitmap(const char* name, const Rect* srcRect, int32_t x, int32_t y,
                        int32_t priority, int32_t category) {
    Task* task = CreateWithSprite(x, y, category);
    if (!task)
        return nullptr;
    const int32_t slot = name ? SurfSlot_Load(Path_Make("%s", name), 0) : -1;
    // Stored before the sprite object is made, so that TASK_Delete releases the surface slot even
    // when no object could be created.
    task->sprite->surfSlot = slot;
    const int32_t index = slot >= 0 ? SprObj_FindFree() : -1;
    if (index >= 0 && SprObj_CreateSurface(index, task->index, priority, x, y, slot, srcRect))
        AdoptObject(task, index);
    else
        Sys_DebugPrint("TASK_CreateBitmap: %s is not shown", name ? name : "(null)");
    return task;
}

Task* TASK_CreateSurface(int32_t width, int32_t height, int32_t x, int32_t y, int32_t priority,
                         int32_t category) {
    Task* task = CreateWithSprite(x, y, category);
    if (!task)
        return nullptr;
    const int32_t slot = SurfSlot_Create(width, height, 0);
    task->sprite->surfSlot = slot;
    // Without a surface there is nothing to show, so no sprite object is looked for and the task
    // stays with an empty attachment.
    const int32_t index = slot >= 0 ? SprObj_FindFree() : -1;
    if (index >= 0 && SprObj_CreateSurface(index, task->index, priority, x, y, slot, nullptr))
        AdoptObject(task, index);
    else
        Sys_DebugPrint("TASK_CreateSurface: no surface or sprite object");
    return task;
}
