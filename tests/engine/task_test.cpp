// The task pool: the free queue at its limits, handles of deleted tasks,
// the runner's order, the battle clean-up, mouse regions and the creation
// functions of the menus.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/engine/engine_fixture.h"

namespace {

using engine_test::Chip;
using engine_test::EngineTest;

class TaskPool : public EngineTest {};

TEST_F(TaskPool, TheWholePoolEmptiesAndRefillsWithoutSharingARecord) {
    std::vector<Task*> tasks;
    std::set<int32_t> indices;
    for (int32_t i = 0; i < TASK_COUNT; ++i) {
        Task* t = TASK_Create(TASK_VOID, 8);
        ASSERT_NE(t, nullptr) << i;
        tasks.push_back(t);
        indices.insert(t->index);
    }
    EXPECT_EQ(indices.size(), size_t(TASK_COUNT));
    EXPECT_EQ(TaskCounts[TASK_VOID], TASK_COUNT);
    // Full: refused, nothing changes.
    EXPECT_EQ(TASK_Create(TASK_VOID, 8), nullptr);
    EXPECT_EQ(TaskFreeHead, -1);

    // The queue ran dry; a record released now heads it again, and is the
    // only one to be had.
    const int32_t seven = tasks[7]->index;
    TASK_Delete(tasks[7]);
    Task* again = TASK_Create(TASK_PARTS, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->index, seven);
    EXPECT_EQ(TASK_Create(TASK_PARTS, 0), nullptr);

    // Two released: handed out in the order they were released.
    const int32_t a = tasks[100]->index, b = tasks[3]->index;
    TASK_Delete(tasks[100]);
    TASK_Delete(tasks[3]);
    EXPECT_EQ(TASK_Create(TASK_PARTS, 0)->index, a);
    EXPECT_EQ(TASK_Create(TASK_PARTS, 0)->index, b);
    EXPECT_EQ(TASK_Create(TASK_PARTS, 0), nullptr);

    // Everything released and taken again: every record once.
    for (int32_t i = TaskActiveHead; i >= 0;)
        i = TASK_Delete(TASK_DATA[i]);
    // TASK_Delete returns the index that follows the deleted task, which is what lets the loop
    // above walk the active list while taking it apart. -1 ends the walk.
    EXPECT_EQ(TaskActiveHead, -1);
    EXPECT_EQ(TaskActiveTail, -1);
    for (uint16_t c : TaskCounts)
        EXPECT_EQ(c, 0);
    indices.clear();
    for (int32_t i = 0; i < TASK_COUNT; ++i) {
        Task* t = TASK_Create(TASK_EFFECT, 0);
        ASSERT_NE(t, nullptr) << i;
        indices.insert(t->index);
    }
    EXPECT_EQ(indices.size(), size_t(TASK_COUNT));
    EXPECT_EQ(TASK_Create(TASK_EFFECT, 0), nullptr);
}

TEST_F(TaskPool, AFreedRecordIsTheLastToBeReused) {
    Task* a = TASK_Create(TASK_PARTS, 0);
    const int16_t index = a->index;
    TASK_Delete(a);
    // Creates take from the head of the free queue and deletes append at its tail. A record thus
    // comes back after the others that were free, which gives old indices a long time before they
    // name a new task.
    Task* b = TASK_Create(TASK_PARTS, 0);
    EXPECT_NE(b->index, index);
}

TEST_F(TaskPool, DeleteGivesTheFollowingIndexOrRefuses) {
    Task* a = TASK_Create(TASK_PARTS, 0);
    Task* b = TASK_Create(TASK_PARTS, 0);
    Task* c = TASK_Create(TASK_PARTS, 0);
    EXPECT_EQ(TASK_Delete(b), c->index);
    EXPECT_EQ(TASK_Delete(c), -1);
    // Two different refusals share one return value: a record no longer active and a null pointer
    // both give -999. It must differ from -1, which means the end of the list after a delete that
    // worked.
    EXPECT_EQ(TASK_Delete(c), -999);
    EXPECT_EQ(TASK_Delete(nullptr), -999);
    EXPECT_EQ(TaskActiveHead, a->index);
    EXPECT_EQ(TaskActiveTail, a->index);
    EXPECT_EQ(TaskCounts[TASK_PARTS], 1);
}

TEST_F(TaskPool, AHandleOfADeletedTaskStaysDeadWhenItsRecordIsReused) {
    // The pool is filled so that the deleted record is the one record the next create can hand
    // out; otherwise the reuse would come much later.
    std::vector<Task*> tasks;
    for (int32_t i = 0; i < TASK_COUNT; ++i)
        tasks.push_back(TASK_Create(TASK_PARTS, 0));
    const TaskRef ref = TASK_Ref(tasks[42]);
    EXPECT_EQ(TASK_Resolve(ref), tasks[42]);
    TASK_Delete(tasks[42]);
    EXPECT_EQ(TASK_Resolve(ref), nullptr);
    Task* reused = TASK_Create(TASK_PARTS, 0);
    ASSERT_EQ(reused, tasks[42]);  // the same record, live again
    EXPECT_TRUE(reused->active);
    // Pointer and index are the same as before and the record is active, yet the old handle stays
    // dead. A handle therefore has to carry more than the index.
    EXPECT_EQ(TASK_Resolve(ref), nullptr);
    EXPECT_EQ(TASK_Resolve(TASK_Ref(reused)), reused);
    EXPECT_EQ(TASK_Resolve(TaskRef()), nullptr);
}

// The runner: each task's slot 0 step 0 records its name.
std::vector<std::string>* g_log = nullptr;
Task* g_spawnParent = nullptr;
int32_t g_spawnPriority = 0;

// A step function returns the index of the task the runner goes on with. This one logs
// "priority:index", such as "5:12", creates one child if its task is g_spawnParent, and returns
// the following task.
int32_t Record(Task* task, int32_t) {
    g_log->push_back(std::to_string(task->priority) + ":" + std::to_string(task->index));
    if (task == g_spawnParent) {
        g_spawnParent = nullptr;
        Task* child = TASK_Create(TASK_VOID, 0);
        child->priority = int8_t(g_spawnPriority);
        Exec_CreateSlot(child, 0);
        Exec_SetStepFuncs(child, 0, 0, Record, nullptr);
    }
    // Read after the child was made: if the parent was the list's tail, its next field has just
    // now come to name the child.
    return task->next;
}

Task* Recorder(int32_t priority) {
    Task* t = TASK_Create(TASK_VOID, 0);
    t->priority = int8_t(priority);
    Exec_CreateSlot(t, 0);
    Exec_SetStepFuncs(t, 0, 0, Record, nullptr);
    return t;
}

TEST_F(TaskPool, TheRunnerGoesFromPriority8DownAndRunsNewTasksNotYetPassed) {
    struct Case {
        const char* name;
        int32_t childPriority;
        bool childRunsThisFrame;
    };
    const Case cases[] = {
        {"lower priority: reached later", 2, true},
        {"same priority: appended at the tail", 5, true},
        {"higher priority: already passed", 7, false},
    };
    // A frame goes through the priorities from 8 downwards. A child of priority 2 gives the log 8,
    // 5, 2, 0; one of priority 5 stands behind its parent in the active list and gives 8, 5, 5, 0;
    // one of priority 7 comes too late and gives 8, 5, 0. The task of priority 9 lies above the
    // first pass and leaves no entry.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        g_log = &log;
        Task* low = Recorder(0);
        Task* mid = Recorder(5);
        Task* high = Recorder(8);
        Task* never = Recorder(9);
        Task* idle = TASK_Create(TASK_VOID, 0);  // no slots: runs as a no-op
        g_spawnParent = mid;
        g_spawnPriority = c.childPriority;
        TASK_RunAll();
        std::vector<std::string> want = {"8:" + std::to_string(high->index),
                                         "5:" + std::to_string(mid->index)};
        // Creation appends to the active list and the child was created last, so the tail is the
        // child.
        const int32_t child = TaskActiveTail;
        if (c.childRunsThisFrame && c.childPriority == 5)
            want.push_back("5:" + std::to_string(child));
        if (c.childRunsThisFrame && c.childPriority == 2)
            want.push_back("2:" + std::to_string(child));
        want.push_back("0:" + std::to_string(low->index));
        EXPECT_EQ(log, want);
        EXPECT_TRUE(idle->active);
        EXPECT_TRUE(never->active);
        for (int32_t i = TaskActiveHead; i >= 0;)
            i = TASK_Delete(TASK_DATA[i]);
        g_log = nullptr;
    }
}

// A step that deletes another task (the one after it) and then its own.
Task* g_victim = nullptr;
// The victim is the task right behind this one. Deleting it relinks this task's next field, so the
// index returned by the second delete is that of the task after the victim. Had the step read next
// before the first delete, the runner would go on with a freed record.
int32_t DeleteOtherThenSelf(Task* task, int32_t) {
    TASK_Delete(g_victim);
    return TASK_Delete(task);
}

TEST_F(TaskPool, AStepThatDeletesTasksLeavesTheWalkValid) {
    std::vector<std::string> log;
    g_log = &log;
    Task* killer = TASK_Create(TASK_VOID, 0);
    Exec_CreateSlot(killer, 0);
    Exec_SetStepFuncs(killer, 0, 0, DeleteOtherThenSelf, nullptr);
    g_victim = Recorder(4);
    Task* after = Recorder(4);
    TASK_RunAll();
    EXPECT_FALSE(killer->active);
    EXPECT_FALSE(g_victim->active);
    EXPECT_EQ(log, std::vector<std::string>{"4:" + std::to_string(after->index)});
    g_log = nullptr;
}

TEST_F(TaskPool, DeleteBattleKeepsActorsGaugesCombosAndMenuTasks) {
    struct Case {
        int8_t category;
        bool survives;
    };
    const Case cases[] = {
        {TASK_MOUSECURSOR, true}, {TASK_DEBUG_MAIN, true}, {TASK_MEKA, true},
        {TASK_TAMA, false},       {TASK_EFFECT, false},    {TASK_PARTS, false},
        {TASK_BATGAGE, true},     {TASK_HITCNT, true},     {TASK_VOID, true},
    };
    // Two of each category stand side by side, and TASK_TAMA, TASK_EFFECT and TASK_PARTS make six
    // deletions in a row, so the walk has to cope with a following task that goes as well.
    std::vector<std::pair<Task*, bool>> made;
    for (const Case& c : cases) {
        made.push_back({TASK_Create(c.category, 4), c.survives});
        made.push_back({TASK_Create(c.category, 4), c.survives});
    }
    TASK_DeleteBattle();
    for (const auto& [task, survives] : made)
        EXPECT_EQ(task->active != 0, survives) << int(task->category);
    EXPECT_EQ(TaskCounts[TASK_PARTS], 0);
    EXPECT_EQ(TaskCounts[TASK_MEKA], 2);
}

TEST_F(TaskPool, AnActorHasNoUserBlockAndOthersAZeroedOne) {
    Task* actor = TASK_Create(TASK_MEKA, 64);
    Task* menu = TASK_Create(TASK_VOID, 64);
    EXPECT_EQ(actor->user, nullptr);
    ASSERT_NE(menu->user, nullptr);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(static_cast<uint8_t*>(menu->user)[i], 0);
}

TEST_F(TaskPool, DestroyCallbackRunsFirstAndTheCameraForgetsItsTask) {
    // A lambda without captures can reach a static local but not an ordinary one. The count is
    // reset because a static keeps its value when the test is repeated.
    static int calls;
    calls = 0;
    Task* t = TASK_Create(TASK_MEKA, 0);
    t->onDestroy = [](Task* task) {
        ++calls;
        EXPECT_TRUE(task->active);
    };
    BattleMap.followed = TASK_Ref(t);
    TASK_Delete(t);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(BattleMap.followed.index, -1);
}

TEST_F(TaskPool, ADestroyCallbackThatDeletesItsOwnTaskDeletesItOnce) {
    Task* a = TASK_Create(TASK_VOID, 0);
    Task* t = TASK_Create(TASK_VOID, 0);
    Task* b = TASK_Create(TASK_VOID, 0);
    // The outer delete runs the callback, which deletes the same task again from inside. The
    // record must be unlinked, counted down and queued once, and the outer call still has to
    // return b, the task that followed.
    t->onDestroy = [](Task* task) { TASK_Delete(task); };
    EXPECT_EQ(TASK_Delete(t), b->index);
    EXPECT_EQ(TaskCounts[TASK_VOID], 2);
    EXPECT_EQ(TASK_DATA[a->index]->next, b->index);
    EXPECT_EQ(TASK_DATA[b->index]->prev, a->index);
    EXPECT_EQ(TaskFreeTail, t->index);
    // The record is in the free queue once: every create until the pool is
    // full gets a record of its own.
    std::set<int32_t> indices = {a->index, b->index};
    while (Task* n = TASK_Create(TASK_VOID, 0))
        EXPECT_TRUE(indices.insert(n->index).second) << n->index;
    EXPECT_EQ(indices.size(), size_t(TASK_COUNT));
}

TEST_F(TaskPool, SetPositionFillsTheSnapshotsOfABattleTask) {
    Task* t = TASK_Create(TASK_MEKA, 0);
    TaskPosition* p = TASK_AttachPosition(t);
    EXPECT_EQ(p->scale, 256);
    TASK_SetPosition(t, 30, 40);  // no battle object: nothing
    EXPECT_EQ(p->x16, 0);
    static int32_t seenX, seenY;
    TASK_BattleObjectSetPosition = [](Task*, int32_t x, int32_t y) {
        seenX = x;
        seenY = y;
    };
    t->battle = reinterpret_cast<BattleObject*>(p);  // any non-null object
    BattleMap.groundLine = 400;
    p->scale = 100;
    TASK_SetPosition(t, 30, 40);
    // The position is kept in 16.16 fixed point: 30 << 16 = 1966080. The snapshots hold whole
    // pixels, and their z is the height above the ground line, 400 - 40 = 360.
    EXPECT_EQ(p->x16, 30 << 16);
    EXPECT_EQ(p->y16, 40 << 16);
    for (const TaskPoint& s : {p->now, p->before, p->lastButOne, p->last}) {
        EXPECT_EQ(s.x, 30);
        EXPECT_EQ(s.y, 40);
        EXPECT_EQ(s.z, 360);
    }
    EXPECT_EQ(p->scale, 256);
    EXPECT_EQ(seenX, 30);
    EXPECT_EQ(seenY, 40);
    TASK_BattleObjectSetPosition = nullptr;
    // battle points to the position block and not to a real battle object, so it must be cleared
    // before the task can be deleted with it.
    t->battle = nullptr;
}

// Mouse regions.

class TaskMouse : public EngineTest {
protected:
    // A type-2 object at (10, 20) showing (4, 6, 20, 30) of a 32 x 32
    // surface.
    Task* SurfaceTask() {
        Task* t = TASK_CreateSurface(32, 32, 10, 20, 4, TASK_PARTS);
        const Rect src = {4, 6, 20, 30};
        // The object made by TASK_CreateSurface is made again with a source rectangle, because its
        // picture has to be a 16 x 24 part of the surface for sources 1 and 2 to differ.
        SprObj_CreateSurface(t->sprite->sprObj, t->index, 4, 10, 20, t->sprite->surfSlot, &src);
        return t;
    }
};

TEST_F(TaskMouse, TheRectangleOfEachSourceAndOffsetMode) {
    FixtureSpr spr;
    spr.bitmaps = {"m"};
    spr.frames.resize(1);
    // The chip covers 8 pixels to each side of the sprite's position and 16 above it. At (100,
    // 100) that gives (92, 84, 108, 100), the base of the type-1 rows.
    spr.frames[0].chips = {Chip(0, {-8, -16, 8, 0}, {0, 0, 16, 16})};
    AddBmp("m.bmp", 16, 16, 0xFF0000);
    const int32_t file = LoadSpr("m.spr", spr);
    ASSERT_GE(file, 0);

    struct Case {
        const char* name;
        bool surfaceTask;
        int32_t source;
        int32_t offsetMode;
        Rect region;
        Rect want;
    };
    const Case cases[] = {
        {"own rectangle, no offsets", true, 0, 0, {1, 2, 3, 4}, {1, 2, 3, 4}},
        // The surface's size from the object's position, moved twice, and
        // the move undone by the rebase onto the source rectangle.
        {"surface size of a type-2 object", true, 1, 2, {}, {14, 26, 46, 58}},
        {"object bounds of a type-2 object", true, 2, 2, {}, {14, 26, 30, 50}},
        {"object bounds of a type-1 object", false, 2, 2, {}, {92, 84, 108, 100}},
        {"offset mode 0 adds edge by edge", false, 2, 0, {-1, -2, 3, 4}, {91, 82, 111, 104}},
        {"offset mode 1 clips", false, 2, 1, {95, 0, 200, 90}, {95, 84, 108, 90}},
        {"offset mode 1 missing the sprite keeps it",
         false,
         2,
         1,
         {0, 0, 5, 5},
         {92, 84, 108, 100}},
    };
    // For the surface task, (10, 20) plus the source's corner (4, 6) gives (14, 26); the whole 32
    // x 32 surface then ends at (46, 58), the 16 x 24 part at (30, 50). For the sprite, mode 0
    // gives 92 - 1 = 91, 84 - 2 = 82, 108 + 3 = 111 and 100 + 4 = 104. Mode 1 intersects (95, 0,
    // 200, 90) with the bounds, which leaves (95, 84, 108, 90).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t =
            c.surfaceTask ? SurfaceTask() : TASK_CreateSprite(file, 0, 100, 100, 4, TASK_PARTS);
        TASK_SetMouseRegion(t, c.source, 4, &c.region, c.offsetMode);
        Rect r = {};
        ASSERT_EQ(TASK_GetMouseRect(t, &r), 1);
        EXPECT_EQ(r.left, c.want.left);
        EXPECT_EQ(r.top, c.want.top);
        EXPECT_EQ(r.right, c.want.right);
        EXPECT_EQ(r.bottom, c.want.bottom);
        TASK_Delete(t);
    }
}

TEST_F(TaskMouse, NoObjectOrNoSurfaceGivesNoRectangle) {
    Task* bare = TASK_Create(TASK_PARTS, 16);
    // The sprite part is attached but empty: source 2 finds no object and source 1 no surface to
    // measure. Both must be reported as 0 and not as a rectangle of zeros.
    TASK_AttachSprite(bare);
    Rect r;
    TASK_SetMouseRegion(bare, 2, 4, nullptr, 0);
    EXPECT_EQ(TASK_GetMouseRect(bare, &r), 0);
    TASK_SetMouseRegion(bare, 1, 4, nullptr, 0);
    EXPECT_EQ(TASK_GetMouseRect(bare, &r), 0);
    Task* noRegion = TASK_Create(TASK_PARTS, 16);
    EXPECT_EQ(TASK_GetMouseRect(noRegion, &r), 0);
    // A picked cursor over them changes nothing and finds nothing.
    EXPECT_EQ(TASK_MousePick(0, 0), nullptr);
}

TEST_F(TaskMouse, OverlappingRegionsOfLevels8And4) {
    Task* top = TASK_Create(TASK_PARTS, 16);
    Task* low = TASK_Create(TASK_PARTS, 16);
    const Rect big = {0, 0, 100, 100}, small = {10, 10, 50, 50};
    TASK_SetMouseRegion(top, 0, 8, &big, 0);
    TASK_SetMouseRegion(low, 0, 4, &small, 0);
    struct Step {
        int32_t x, y;
        Task* picked;
        uint8_t hoverTop, hoverLow, focusTop, focusLow;
    };
    const Step steps[] = {
        {20, 20, low, HOVER_ENTERED, HOVER_ENTERED, FOCUS_NONE, FOCUS_GAINED},
        {30, 30, low, HOVER_INSIDE, HOVER_INSIDE, FOCUS_NONE, FOCUS_KEPT},
        // Edges are inside.
        {50, 50, low, HOVER_INSIDE, HOVER_INSIDE, FOCUS_NONE, FOCUS_KEPT},
        {200, 200, nullptr, HOVER_LEFT, HOVER_LEFT, FOCUS_NONE, FOCUS_LOST},
        {201, 200, nullptr, HOVER_OUTSIDE, HOVER_OUTSIDE, FOCUS_NONE, FOCUS_NONE},
        {80, 80, top, HOVER_ENTERED, HOVER_OUTSIDE, FOCUS_GAINED, FOCUS_NONE},
    };
    // The rows depend on their order, since ENTERED and LEFT last for one pick and then turn into
    // INSIDE and OUTSIDE. Hover follows each region by itself, so at (20, 20) both are entered;
    // focus goes to the picked task alone, and level 4 wins over level 8. At (80, 80) the small
    // region, which ends at 50, is out of reach and the big one is picked.
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.x) + "," + std::to_string(s.y));
        EXPECT_EQ(TASK_MousePick(s.x, s.y), s.picked);
        EXPECT_EQ(top->mouse->hover, s.hoverTop);
        EXPECT_EQ(low->mouse->hover, s.hoverLow);
        EXPECT_EQ(top->mouse->focus, s.focusTop);
        EXPECT_EQ(low->mouse->focus, s.focusLow);
    }
    // A disabled region is passed over.
    top->mouse->enabled = 0;
    EXPECT_EQ(TASK_MousePick(81, 80), nullptr);
}

// Creation functions.

TEST_F(TaskPool, CreationFunctionsMakeTheMainObject) {
    AddBmp("pic.bmp", 24, 12, 0x00FF00);
    Task* t = TASK_CreateBitmap("pic.bmp", nullptr, 7, 9, 3, TASK_PARTS);
    ASSERT_NE(t, nullptr);
    const int32_t* xy = static_cast<const int32_t*>(t->user);
    EXPECT_EQ(xy[0], 7);
    EXPECT_EQ(xy[1], 9);
    ASSERT_GE(t->sprite->surfSlot, 0);
    const SpriteObject* o = SprObj_Get(TASK_MainSprite(t));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(TASK_MainSprite(t), t->sprite->sprObj);
    EXPECT_EQ(o->type, SPROBJ_SURFACE);
    EXPECT_EQ(o->priority, 3);
    EXPECT_EQ(o->srcW, 24);
    EXPECT_EQ(o->srcH, 12);
    EXPECT_EQ(t->priority, 4);  // the run priority is not the draw priority
    // Deleting releases the slot and the object.
    const int32_t slot = t->sprite->surfSlot, obj = t->sprite->sprObj;
    TASK_Delete(t);
    EXPECT_EQ(SurfSlots[slot].refCount, 0);
    EXPECT_EQ(SprObj_Get(obj), nullptr);
}

TEST_F(TaskPool, WithoutAFreeObjectOrPictureATaskHasAnEmptySpriteThatStepsTolerate) {
    Task* missing = TASK_CreateBitmap("nothere.bmp", nullptr, 0, 0, 3, TASK_PARTS);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->sprite->surfSlot, -1);
    EXPECT_EQ(missing->sprite->sprObj, -1);
    EXPECT_EQ(TASK_MainSprite(missing), -1);

    for (int32_t i = 0; i < SPROBJ_COUNT; ++i)
        SprObj_CreateCustom(i, 0, 0, nullptr);
    // The sprite objects are used up, so the task gets its surface slot but no object. The
    // creation still succeeds, and callers have to expect sprObj = -1.
    Task* full = TASK_CreateSurface(8, 8, 0, 0, 3, TASK_PARTS);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->sprite->sprObj, -1);
    EXPECT_GE(full->sprite->surfSlot, 0);  // the slot is the task's, released with it

    // Eight steps are queued on tasks whose object number is -1; a step that used the number
    // unchecked would reach outside the object table. The kill comes last, so a task found
    // inactive afterwards has got through the steps before it.
    for (Task* t : {missing, full}) {
        Exec_AddBlend(t, 0, 0x40, 0, 31, 3);
        Exec_AddMove(t, 0, 10, 10, 2);
        Exec_AddShake(t, 0, 2, 512, 0, 2);
        Exec_AddColor(t, 0, 0x10000, 1, 2, 3, 4, 5, 6, 2);
        Exec_AddScale(t, 0, 256, 512, 2);
        Exec_AddSetFrame(t, 0, 3);
        Exec_AddAnime(t, 0, 1, 1, 1);
        Exec_AddKill(t, 0);
    }
    for (int f = 0; f < 20; ++f)
        TASK_RunAll();
    EXPECT_FALSE(missing->active);
    EXPECT_FALSE(full->active);
    TASK_BakeSprite(0);
    // The custom objects belong to no task, so deleting tasks would leave them in the table.
    SprObj_FreeAll();
}

}  // namespace
