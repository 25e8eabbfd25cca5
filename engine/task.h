// The task pool: everything that moves on screen apart from the
// adventure's own screen objects (battle actors, bullets and effects, HUD
// gauges, debug windows, the screen capture, the sprites of the battle-mode
// menus) is a task.
//
// TASK_DATA is a fixed pool of 2048 records, allocated at start-up and
// addressed by index. Live tasks form one doubly linked active list; free
// records wait in a first-in, first-out queue, so a record just released is
// the last to be reused. Each frame the runner walks the active list once
// per run priority, 8 down to 0, and runs each task's eight step lists
// (exec.h). A task carries optional attachments: a sprite attachment
// (surface slot and sprite objects), a position block, a battle object, a
// mouse region, a user block and a destroy callback.
//
// A record is reused once its task is deleted, so nothing that outlives a
// frame may keep a Task* to test later: it keeps a TaskRef, whose
// generation no longer matches once the task is gone.
#pragma once

#include <cstdint>

#include "platform/io/rect.h"

inline constexpr int32_t TASK_COUNT = 2048;
inline constexpr int32_t TASK_SLOTS = 8;

// The category byte; the debug window labels the counts with these names.
enum TaskCategory : int8_t {
    TASK_MOUSECURSOR = 0,
    TASK_DEBUG_MAIN = 1,
    TASK_MEKA = 2,     // battle actors
    TASK_TAMA = 3,     // bullets
    TASK_EFFECT = 4,   // effects
    TASK_PARTS = 5,    // HUD and menu sprites, the screen capture
    TASK_BATGAGE = 6,  // battle gauges
    TASK_HITCNT = 7,   // combo display
    TASK_VOID = 8,     // menu tasks of the battle modes
    TASK_CATEGORY_COUNT = 9,
};

struct ExecSlot;
struct BattleObject;
struct Task;

// The sprite attachment. The task owns one reference of the surface slot
// and both sprite objects.
struct TaskSprite {
    int32_t surfSlot = -1;
    int32_t sprObj = -1;   // the main object's index
    int32_t sprObj2 = -1;  // drawn in place of the first when set
    uint8_t shadow = 0;    // 0 none, 1 squashed, 2 full (the scene's shadows)
    // The box the battle engine keeps: offset x, offset y, width, height.
    int32_t boxX = 0, boxY = 0, boxW = 0, boxH = 0;
};

// A position of the battle movement: x, y and the height above the ground
// line, whole pixels.
struct TaskPoint {
    int32_t x, y, z;
};

// The position block. Its meaning beyond what TASK_SetPosition writes
// belongs to the battle engine.
struct TaskPosition {
    int32_t x16 = 0, y16 = 0;  // 16.16
    int32_t word = 0;
    // Now, before this frame's move, at the last but one and at the last
    // animation step.
    TaskPoint now = {}, before = {}, lastButOne = {}, last = {};
    int32_t scale = 256;
};

// The mouse region.
enum : uint8_t {
    HOVER_OUTSIDE = 0,
    HOVER_LEFT = 1,  // just left
    HOVER_ENTERED = 2,
    HOVER_INSIDE = 3,
};
enum : uint8_t {
    FOCUS_NONE = 0,
    FOCUS_LOST = 1,
    FOCUS_GAINED = 2,
    FOCUS_KEPT = 3,
};
struct MouseRegion {
    uint8_t enabled = 1;
    int32_t level = 4;       // 0..8
    int32_t source = 1;      // 0 its rectangle, 1 the surface's size, 2 the object's bounds
    int32_t offsetMode = 0;  // 0 add the rectangle edge by edge, 1 clip to it
    Rect rect = {0, 0, 0, 0};
    int32_t value1 = 0, value2 = 0;  // free for the owner
    uint8_t hover = HOVER_OUTSIDE;
    uint8_t focus = FOCUS_NONE;
};

using TaskDestroyFn = void (*)(Task* task);

struct Task {
    uint8_t active = 0;  // first: the menus read it as the in-use word
    int8_t category = 0;
    int8_t priority = 4;  // run priority 0..8; others never run
    int16_t index = 0;
    int32_t prev = -1, next = -1;
    int32_t nextFree = -1;
    ExecSlot* slots[TASK_SLOTS] = {};
    TaskSprite* sprite = nullptr;
    // The main sprite object (the one the set-frame step writes), -1 none;
    // read it through TASK_MainSprite.
    int32_t mainSprite = -1;
    TaskPosition* position = nullptr;
    BattleObject* battle = nullptr;
    MouseRegion* mouse = nullptr;
    void* user = nullptr;
    TaskDestroyFn onDestroy = nullptr;
    // Changes at every TASK_Delete (in memory only).
    uint32_t generation = 0;
    // The creation count at TASK_Create (in memory only). A task is
    // appended to the active list when it is made and only ever unlinked
    // from it, so the list is always in the order of this number.
    uint64_t serial = 0;
};

// A handle kept across frames.
struct TaskRef {
    int32_t index = -1;
    uint32_t generation = 0;
};

extern Task* TASK_DATA[TASK_COUNT];
extern int32_t TaskActiveHead, TaskActiveTail;
extern int32_t TaskFreeHead, TaskFreeTail;
extern uint16_t TaskCounts[TASK_CATEGORY_COUNT];
// The serial of the last task made (0 none yet).
extern uint64_t TaskSerialClock;

// The geometry notes. While `on`, every change to what places a task's
// boxes notes the task: its position (now), its sprite attachment and the
// box there, its main sprite object, any access that can change one of its
// sprite objects (SprObj_Get), its battle object and the block that object
// plays, its creation and deletion; a change to a sprite file's frames
// notes every task (`all`). The battle's broad phase (battle/broadphase.h)
// turns the notes on for the objects' update and keys again only the tasks
// noted since it last looked. Each index is listed once until the list is
// taken.
struct TaskGeometryNotes {
    uint8_t on = 0;
    uint8_t all = 0;
    int32_t count = 0;
    uint8_t noted[TASK_COUNT] = {};
    int16_t list[TASK_COUNT] = {};
};
extern TaskGeometryNotes TaskGeometry;

inline void TASK_NoteGeometry(int32_t index) {
    TaskGeometryNotes& n = TaskGeometry;
    if (n.on && index >= 0 && index < TASK_COUNT && !n.noted[index]) {
        n.noted[index] = 1;
        n.list[n.count++] = int16_t(index);
    }
}
inline void TASK_NoteAllGeometry() {
    if (TaskGeometry.on)
        TaskGeometry.all = 1;
}

// The parts of a task that belong to the battle engine, which fills these
// at start-up: the release of an attached battle object (unlink it, detach
// it from its launcher, free its data and clear task->battle), and the
// object's 16.16 position. Null: nothing is done.
extern void (*TASK_BattleObjectRelease)(Task* task);
extern void (*TASK_BattleObjectSetPosition)(Task* task, int32_t x, int32_t y);

// Allocates the 2048 records and chains the free queue 0..2047. 1; 0 after
// the box "メモリ不足です" when memory runs out.
int TASK_Init();
// Deletes every live task in list order, frees the records, empties the
// lists and counts.
void TASK_FreeAll();
// A new task from the head of the free queue, appended to the active list:
// run priority 4, attachments none, a zero-filled user block of size bytes
// (none for TASK_MEKA). Null, with a debug line, when the pool is full (or
// not made).
Task* TASK_Create(int32_t category, uint32_t userSize);
// Deletes the task now: the destroy callback, the battle object, the camera
// focus, the step lists, the sprite attachment's slot and objects, the
// position, region and user block; the record goes to the end of the free
// queue. The index of the task that followed it (-1 at the end), or -999
// for a null or inactive task.
int32_t TASK_Delete(Task* task);
// Deletes every live bullet, effect and PARTS task.
void TASK_DeleteBattle();
// The per-frame runner.
void TASK_RunAll();
// Runs one task's step lists; the index at which the walk continues.
int32_t TASK_Run(Task* task);

// The task at index, or null (out of range or inactive).
Task* TASK_Get(int32_t index);
// A handle of the task (index -1 for null), and the task it names while
// that task lives, else null.
TaskRef TASK_Ref(const Task* task);
Task* TASK_Resolve(const TaskRef& ref);
// The task's main sprite object index when it is a live object, else -1.
int32_t TASK_MainSprite(const Task* task);
// The object of the task's sprite attachment (its first object), or -1.
int32_t TASK_SpriteObject(const Task* task);

TaskSprite* TASK_AttachSprite(Task* task);
TaskPosition* TASK_AttachPosition(Task* task);
// For a task with a position block and a battle object: the 16.16 position
// and the four snapshots {x, y, ground line - y}, scale 256, and the battle
// object's position.
void TASK_SetPosition(Task* task, int32_t x, int32_t y);
MouseRegion* TASK_AttachMouseRegion(Task* task);
void TASK_SetMouseRegion(Task* task, int32_t source, int32_t level, const Rect* rect,
                         int32_t offsetMode);
// The region's screen rectangle: 1; 0 without a region, for source 1
// without a surface slot and for sources 1 and 2 without a sprite object.
int TASK_GetMouseRect(Task* task, Rect* out);
// Hover and focus of the regions under (x, y); the picked task (the last
// found: lowest level, latest in the list), or null.
Task* TASK_MousePick(int32_t x, int32_t y);

// Creation functions of the menus: a task with a 16-byte user block {x, y},
// a sprite attachment and one sprite object of the given draw priority,
// which becomes the main sprite object. Null when the pool is full; a task
// with an empty sprite attachment when no object (or surface slot) is
// free.
Task* TASK_CreateSprite(int32_t file, int32_t frame, int32_t x, int32_t y, int32_t priority,
                        int32_t category);
Task* TASK_CreateSpriteAnim(int32_t file, int32_t anim, int32_t loop, int32_t x, int32_t y,
                            int32_t priority, int32_t category);
Task* TASK_CreateBitmap(const char* name, const Rect* srcRect, int32_t x, int32_t y,
                        int32_t priority, int32_t category);
Task* TASK_CreateSurface(int32_t width, int32_t height, int32_t x, int32_t y, int32_t priority,
                         int32_t category);

// Turns the task's animated sprite into a still type-2 picture of the frame
// it shows, so that the picture stays when its sprite file is freed.
void TASK_BakeSprite(int32_t taskIndex);
// Bakes every live task whose main sprite object is a type-1 object of the
// file.
void TASK_BakeSpritesOfFile(int32_t file);
