// Step lists: the slots, the builders and the steps' entries and per-frame
// functions.
#include "engine/exec.h"

#include <cstring>

#include "engine/se.h"
#include "engine/sprobj.h"
#include "engine/voice.h"
#include "platform/io/debug.h"
#include "platform/io/memory.h"
#include "platform/io/random.h"

namespace {

// Runs scripted sequences on a task, such as waits, moves, fades and sounds. The Exec_Add
// functions pack their arguments into a data block and pass it to Append, which writes the step at
// the slot's end; Commit then runs it if the slot has got that far. A step's entry is called when
// the step is reached, and its per-frame function calls Advance once its time is up.
// TASK_Func_Change makes that change and passes straight through steps whose entry returns
// EXEC_INSTANT. Entry and per-frame function share their state through the data block, so a timed
// entry must set remaining first.
constexpr int32_t kKeep = -999;
constexpr int32_t kKeep8 = -999 * 256;  // -999 of an 8.8 value

// remaining is the working counter, and count is kept so that LoopRun can refill it.
struct LoopData {
    int32_t remaining, count, target;
};
struct WaitData {
    int32_t remaining, n;
};
struct WaitUntilData {
    ExecPredicate predicate;
};
struct SetFrameData {
    int32_t frame;
};
struct AnimeData {
    int32_t anim, loop, restart;
};
// x and y hold the position in 8.8, so that the fractions lost in the object's whole pixels carry
// over from frame to frame.
struct MoveData {
    int32_t x, y, tx, ty, remaining, frames;
};
struct ShakeData {
    uint8_t mode;
    int32_t amp, target, baseX, baseY, remaining, frames;
};
struct BlendData {
    int32_t mode, level, from, to, remaining, frames;
};
struct ColorData {
    int32_t mode, from[3], to[3], cur[3], remaining, frames;
};
struct ScaleData {
    int32_t cur[2], from[2], to[2], remaining, frames;
};
struct SeData {
    int32_t se, mode;
};
struct VoiceData {
    int32_t group, voice;
};

bool SlotInRange(int32_t eNo) {
    return eNo >= 0 && eNo < TASK_SLOTS;
}

// Valid only inside a per-frame function, where the current step is the one being run and T is the
// type its adder stored.
template <class T>
T* Data(Task* task, int32_t eNo) {
    ExecSlot* slot = task->slots[eNo];
    return static_cast<T*>(slot->steps[slot->current].data);
}

// Entries use this form because they are told their step number.
template <class T>
T* DataAt(Task* task, int32_t eNo, int32_t step) {
    return static_cast<T*>(task->slots[eNo]->steps[step].data);
}

// The object the sprite steps work on.
SpriteObject* Object(Task* task) {
    return SprObj_Get(TASK_SpriteObject(task));
}

int32_t Advance(Task* task, int32_t eNo) {
    return TASK_Func_Change(task, eNo, task->slots[eNo]->current + 1);
}

int32_t AtLeastOne(int32_t frames) {
    return frames < 1 ? 1 : frames;
}

// v + (target - v) / r, with r at least 1.
int32_t Step(int32_t v, int32_t target, int32_t r) {
    return int32_t(v + (int64_t(target) - v) / AtLeastOne(r));
}

// --- Entries and per-frame functions.

int32_t KillEntry(Task*, int32_t, int32_t) {
    return -999;
}

// Not instant, so a pass over instant steps alone still waits for a call of LoopRun before it
// starts again.
int32_t LoopEntry(Task*, int32_t, int32_t) {
    return 0;
}
int32_t LoopRun(Task* task, int32_t eNo) {
    LoopData* d = Data<LoopData>(task, eNo);
    // A negative count is never counted down and loops for ever. A count of 3 jumps back twice and
    // goes on at the third visit, so the steps between run 3 times; 0 and 1 both go on at the
    // first visit.
    if (d->count >= 0)
        --d->remaining;
    if (d->remaining <= 0 && d->count >= 0) {
        // Refilled before leaving, so that an outer loop coming back here finds the full count.
        d->remaining = d->count;
        return Advance(task, eNo);
    }
    return TASK_Func_Change(task, eNo, d->target);
}

int32_t WaitEntry(Task* task, int32_t eNo, int32_t step) {
    WaitData* d = DataAt<WaitData>(task, eNo, step);
    // A negative n asks for a random wait, drawn again at each entry: for n = -10, a draw of 37
    // gives 7, and the range is 0 to 9. The remainder takes its sign from the draw, not from n.
    d->remaining = d->n < 0 ? Sys_Rand() % d->n : d->n;
    return 0;
}
int32_t WaitRun(Task* task, int32_t eNo) {
    WaitData* d = Data<WaitData>(task, eNo);
    // Counting down before the test makes waits of 0 and 1 both end at the first call.
    if (--d->remaining <= 0)
        return Advance(task, eNo);
    return task->next;
}

int32_t WaitUntilEntry(Task*, int32_t, int32_t) {
    return 0;
}
int32_t WaitUntilRun(Task* task, int32_t eNo) {
    WaitUntilData* d = Data<WaitUntilData>(task, eNo);
    // A null predicate counts as fulfilled, so the slot does not hang on it.
    if (!d->predicate || d->predicate(task))
        return Advance(task, eNo);
    return task->next;
}

int32_t SetFrameEntry(Task* task, int32_t eNo, int32_t step) {
    // This works on the task's main sprite, whereas the other sprite steps take the object from
    // TASK_SpriteObject.
    if (SpriteObject* o = SprObj_Get(TASK_MainSprite(task)))
        o->frame = uint16_t(DataAt<SetFrameData>(task, eNo, step)->frame);
    return EXEC_INSTANT;
}

int32_t AnimeEntry(Task* task, int32_t eNo, int32_t step) {
    const AnimeData* d = DataAt<AnimeData>(task, eNo, step);
    SprObj_AnimStart(TASK_SpriteObject(task), d->anim, d->loop, d->restart);
    return EXEC_INSTANT;
}

int32_t MoveEntry(Task* task, int32_t eNo, int32_t step) {
    MoveData* d = DataAt<MoveData>(task, eNo, step);
    SpriteObject* o = Object(task);
    // The start is read when the step is reached, not when it is added, so a move continues from
    // wherever earlier steps left the object.
    if (d->frames != 0) {
        d->x = o ? o->x * 256 : 0;
        d->y = o ? o->y * 256 : 0;
        d->remaining = d->frames;
        return 0;
    }
    // With 0 frames the object jumps at once and the step takes no frame; an axis marked kKeep is
    // left alone.
    if (o) {
        if (d->tx != kKeep)
            o->x = d->tx >> 8;
        if (d->ty != kKeep)
            o->y = d->ty >> 8;
    }
    return EXEC_INSTANT;
}
int32_t MoveRun(Task* task, int32_t eNo) {
    MoveData* d = Data<MoveData>(task, eNo);
    SpriteObject* o = Object(task);
    // A kept axis is not written at all, so other code may move the object along it meanwhile.
    if (d->tx != kKeep) {
        d->x = Step(d->x, d->tx, d->remaining);
        if (o)
            o->x = d->x >> 8;
    }
    if (d->ty != kKeep) {
        d->y = Step(d->y, d->ty, d->remaining);
        if (o)
            o->y = d->y >> 8;
    }
    if (--d->remaining <= 0)
        return Advance(task, eNo);
    return task->next;
}

int32_t ShakeEntry(Task* task, int32_t eNo, int32_t step) {
    ShakeData* d = DataAt<ShakeData>(task, eNo, step);
    const SpriteObject* o = Object(task);
    // The resting position that the offsets are added to and that ShakeRun restores at the end.
    d->baseX = o ? o->x : 0;
    d->baseY = o ? o->y : 0;
    d->remaining = d->frames;
    return 0;
}
int32_t ShakeRun(Task* task, int32_t eNo) {
    ShakeData* d = Data<ShakeData>(task, eNo);
    SpriteObject* o = Object(task);
    const int32_t r = d->remaining;
    // amp is in 8.8 like the other values: 1024 is an offset of 4 pixels.
    d->amp = Step(d->amp, d->target, r);
    // The sign flips every two frames.
    const int32_t sign = (r % 4 == 0 || r % 4 == 1) ? 1 : -1;
    // Over the last four frames (r = 4, 3, 2, 1) the signs are +, -, -, +.
    const int32_t a = sign * (d->amp >> 8);
    if (o) {
        switch (d->mode) {
            case 0:
                o->x = d->baseX + a;
                break;
            case 1:
                o->y = d->baseY + a;
                break;
            case 2:
                // The remainder of a non-negative draw: 0 to |a| - 1.
                o->x = d->baseX + (a ? Sys_Rand() % a : 0);
                o->y = d->baseY + (a ? Sys_Rand() % a : 0);
                break;
            default:
                break;
        }
    }
    // The last offset is overwritten within the same call, so the object ends exactly at its base.
    if (--d->remaining <= 0) {
        if (o) {
            o->x = d->baseX;
            o->y = d->baseY;
        }
        return Advance(task, eNo);
    }
    return task->next;
}

int32_t BlendEntry(Task* task, int32_t eNo, int32_t step) {
    BlendData* d = DataAt<BlendData>(task, eNo, step);
    SpriteObject* o = Object(task);
    if (o)
        o->mode = d->mode;
    // Without a start value the fade begins at the object's present level, read as signed 16 bits;
    // with one, the object takes it at once, before the first BlendRun.
    if (d->from != kKeep8) {
        d->level = d->from;
        if (o)
            o->p1 = uint16_t(d->from >> 8);
    } else {
        d->level = o ? int16_t(o->p1) * 256 : 0;
    }
    // Must follow the start above: p1 may just have been set, and a kept target then equals that
    // start.
    if (d->to == kKeep8)
        d->to = o ? int16_t(o->p1) * 256 : d->level;
    d->remaining = d->frames;
    return 0;
}
int32_t BlendRun(Task* task, int32_t eNo) {
    BlendData* d = Data<BlendData>(task, eNo);
    d->level = Step(d->level, d->to, d->remaining);
    if (SpriteObject* o = Object(task))
        o->p1 = uint16_t(d->level >> 8);
    if (--d->remaining <= 0)
        return Advance(task, eNo);
    return task->next;
}

int32_t ColorEntry(Task* task, int32_t eNo, int32_t step) {
    ColorData* d = DataAt<ColorData>(task, eNo, step);
    SpriteObject* o = Object(task);
    if (o)
        o->mode = d->mode;
    for (int32_t k = 0; k < 3; ++k) {
        // Read once per channel before anything is written, so a kept target means the colour the
        // object has now, even when a different start is given. Without an object it counts as 0.
        const int32_t now = o ? Color_Get(o->p1, o->p2, k) * 256 : 0;
        d->cur[k] = d->from[k] != kKeep8 ? d->from[k] : now;
        if (d->to[k] == kKeep8)
            d->to[k] = now;
    }
    d->remaining = d->frames;
    return 0;
}
int32_t ColorRun(Task* task, int32_t eNo) {
    ColorData* d = Data<ColorData>(task, eNo);
    for (int32_t k = 0; k < 3; ++k)
        d->cur[k] = Step(d->cur[k], d->to[k], d->remaining);
    if (SpriteObject* o = Object(task))
        Color_Pack(&o->p1, &o->p2, d->cur[0] >> 8, d->cur[1] >> 8, d->cur[2] >> 8);
    if (--d->remaining <= 0)
        return Advance(task, eNo);
    return task->next;
}

int32_t ScaleEntry(Task* task, int32_t eNo, int32_t step) {
    ScaleData* d = DataAt<ScaleData>(task, eNo, step);
    SpriteObject* o = Object(task);
    uint16_t* scales[2] = {o ? &o->scaleX : nullptr, o ? &o->scaleY : nullptr};
    for (int32_t k = 0; k < 2; ++k) {
        if (d->from[k] != kKeep8) {
            d->cur[k] = d->from[k];
            if (scales[k])
                *scales[k] = uint16_t(d->from[k] >> 8);
        } else {
            // Without an object the start is 256 in 8.8, hence the two factors.
            d->cur[k] = scales[k] ? int32_t(*scales[k]) * 256 : 256 * 256;
        }
        // A target of -999 keeps the scale it starts from.
        if (d->to[k] == kKeep8)
            d->to[k] = d->cur[k];
    }
    d->remaining = d->frames;
    return 0;
}
int32_t ScaleRun(Task* task, int32_t eNo) {
    ScaleData* d = Data<ScaleData>(task, eNo);
    SpriteObject* o = Object(task);
    for (int32_t k = 0; k < 2; ++k)
        d->cur[k] = Step(d->cur[k], d->to[k], d->remaining);
    if (o) {
        o->scaleX = uint16_t(d->cur[0] >> 8);
        o->scaleY = uint16_t(d->cur[1] >> 8);
    }
    if (--d->remaining <= 0)
        return Advance(task, eNo);
    return task->next;
}

int32_t SeEntry(Task* task, int32_t eNo, int32_t step) {
    const SeData* d = DataAt<SeData>(task, eNo, step);
    // The step only triggers the sound and does not wait for it; a mode other than 0, 1 and 2 does
    // nothing.
    switch (d->mode) {
        case 0:
            Se_Play(d->se, 0);
            break;
        case 1:
            Se_Play(d->se, 1);
            break;
        case 2:
            Se_Stop(d->se, 1);
            break;
        default:
            break;
    }
    return EXEC_INSTANT;
}

int32_t VoiceEntry(Task* task, int32_t eNo, int32_t step) {
    const VoiceData* d = DataAt<VoiceData>(task, eNo, step);
    // An unknown group or voice gives no record, and the step passes without a sound.
    if (const VoiceRecord* record = Voice_Record(d->group, d->voice)) {
        // The record's file field need not end in a NUL within its 64 bytes.
        char file[sizeof record->file + 1];
        std::memcpy(file, record->file, sizeof record->file);
        file[sizeof record->file] = '\0';
        Voice_PlayFile(file);
    }
    return EXEC_INSTANT;
}

void ResetStep(ExecStep& s) {
    Mem_Free(&s.data);
    s.type = 0;
    // An emptied step must keep a run function: a null one would make TASK_Func_Change end the
    // slot when it gets there, instead of letting it idle.
    s.run = Exec_NopRun;
    s.entry = nullptr;
}

void ClearSlot(ExecSlot* slot) {
    for (ExecStep& s : slot->steps)
        ResetStep(s);
    // With all three at 0, the next step appended is treated as the first of a slot that has not
    // started.
    slot->count = 0;
    slot->current = 0;
    slot->started = 0;
}

// Runs what appending step c asks: on a slot that has not started, the
// step's entry at once; on a started slot idle at its end, the step as if
// the slot had just reached it.
int32_t Commit(Task* task, int32_t eNo, ExecSlot* slot) {
    const int32_t c = slot->count;
    if (slot->started) {
        // Raised before the change, so that the entry already sees the new step counted.
        slot->count = c + 1;
        // current equals c only when all earlier steps are done; otherwise the step just waits its
        // turn.
        if (slot->state == 1 && slot->current == c) {
            if (TASK_Func_Change(task, eNo, c) == -999)
                slot->state = -1;
        }
        return slot->count;
    }
    const ExecStep& s = slot->steps[c];
    const int32_t r = s.entry ? s.entry(task, eNo, c) : 0;
    if (r == EXEC_INSTANT) {
        // While the slot has not started, current keeps pace with count: three instant steps in a
        // row run as they are added and leave both at 3.
        ++slot->current;
    } else {
        // The first step that takes time, or that ends the slot, starts it; later steps are queued
        // behind it.
        slot->started = 1;
        if (!s.run || r < 0)
            slot->state = -1;
    }
    slot->count = c + 1;
    return slot->count;
}

// Writes a new step at the slot's end and commits it; -1 when it cannot be
// appended.
template <class T>
int32_t Append(Task* task, int32_t eNo, uint32_t type, const T* data, ExecRunFn run,
               ExecEntryFn entry, const char* what) {
    if (!task || !task->active || !SlotInRange(eNo)) {
        Sys_DebugPrint("Exec_Add%s: no such task or slot (eNo = %d)", what, eNo);
        return -1;
    }
    ExecSlot* slot = Exec_GetSlot(task, eNo);
    if (!slot)
        return -1;
    if (slot->count >= EXEC_STEPS) {
        Sys_DebugPrint("Exec_Add%s: slot %d of task %d already holds %d steps", what, eNo,
                       task->index, EXEC_STEPS);
        return -1;
    }
    ExecStep& s = slot->steps[slot->count];
    // The place may still hold a block from earlier use, which is released before the new one is
    // stored.
    Mem_Free(&s.data);
    if (data) {
        // The step owns a heap copy, because the adders pass the address of a local variable.
        T* block = static_cast<T*>(Mem_Alloc(sizeof(T)));
        if (!block) {
            Sys_DebugPrint("Exec_Add%s: out of memory", what);
            return -1;
        }
        *block = *data;
        s.data = block;
    }
    s.type = type;
    s.run = run;
    s.entry = entry;
    return Commit(task, eNo, slot);
}

// Turns a whole number into 8.8, and with it the marker: -999 becomes kKeep8, which is how the
// blend, colour and scale adders pass it on. The product is formed in 64 bits to avoid signed
// overflow.
int32_t Shift8(int32_t v) {
    return int32_t(int64_t(v) * 256);
}

}  // namespace

// The run function of empty and instant steps. A slot resting on one does nothing until another
// step is appended there.
int32_t Exec_NopRun(Task* task, int32_t) {
    return task ? task->next : -1;
}

int32_t Exec_AddKill(Task* task, int32_t eNo) {
    // The null run function is what marks the end of the slot. There is no data, so the type has
    // to be named for the template.
    return Append<int32_t>(task, eNo, EXEC_KILL, nullptr, nullptr, KillEntry, "Kill");
}

int32_t Exec_AddLoop(Task* task, int32_t eNo, int32_t count, int32_t target) {
    // count goes in twice, as the working counter and as the value to refill it with.
    const LoopData d = {count, count, target};
    return Append(task, eNo, EXEC_LOOP, &d, LoopRun, LoopEntry, "Loop");
}

int32_t Exec_AddWait(Task* task, int32_t eNo, int32_t n) {
    const WaitData d = {n, n};
    return Append(task, eNo, EXEC_WAIT, &d, WaitRun, WaitEntry, "Wait");
}

int32_t Exec_AddWaitUntil(Task* task, int32_t eNo, ExecPredicate predicate) {
    const WaitUntilData d = {predicate};
    return Append(task, eNo, EXEC_WAITUNTIL, &d, WaitUntilRun, WaitUntilEntry, "WaitUntil");
}

int32_t Exec_AddSetFrame(Task* task, int32_t eNo, int32_t frame) {
    const SetFrameData d = {frame};
    return Append(task, eNo, EXEC_SETFRAME, &d, Exec_NopRun, SetFrameEntry, "SetFrame");
}

int32_t Exec_AddAnime(Task* task, int32_t eNo, int32_t anim, int32_t loop, int32_t restart) {
    const AnimeData d = {anim, loop, restart};
    return Append(task, eNo, EXEC_ANIME, &d, Exec_NopRun, AnimeEntry, "Anime");
}

int32_t Exec_AddMove(Task* task, int32_t eNo, int32_t x, int32_t y, int32_t frames) {
    MoveData d = {};
    // The marker is kept unshifted here. It cannot be mistaken for a shifted coordinate, since
    // those are multiples of 256 and -999 is not.
    d.tx = x == kKeep ? kKeep : Shift8(x);
    d.ty = y == kKeep ? kKeep : Shift8(y);
    // 0 is kept, because MoveEntry takes it as an immediate jump; a negative number becomes a move
    // of one frame.
    d.frames = frames < 0 ? 1 : frames;
    return Append(task, eNo, EXEC_MOVE, &d, MoveRun, MoveEntry, "Move");
}

int32_t Exec_AddShake(Task* task, int32_t eNo, int32_t mode, int32_t from, int32_t to,
                      int32_t frames) {
    ShakeData d = {};
    d.mode = uint8_t(mode);
    d.amp = from;
    d.target = to;
    d.frames = AtLeastOne(frames);
    return Append(task, eNo, EXEC_SHAKE, &d, ShakeRun, ShakeEntry, "Shake");
}

int32_t Exec_AddBlend(Task* task, int32_t eNo, int32_t mode, int32_t from, int32_t to,
                      int32_t frames) {
    BlendData d = {};
    d.mode = mode;
    d.from = Shift8(from);
    d.to = Shift8(to);
    d.frames = AtLeastOne(frames);
    return Append(task, eNo, EXEC_BLEND, &d, BlendRun, BlendEntry, "Blend");
}

int32_t Exec_AddColor(Task* task, int32_t eNo, int32_t mode, int32_t r0, int32_t g0, int32_t b0,
                      int32_t r1, int32_t g1, int32_t b1, int32_t frames) {
    ColorData d = {};
    d.mode = mode;
    const int32_t from[3] = {r0, g0, b0}, to[3] = {r1, g1, b1};
    for (int32_t k = 0; k < 3; ++k) {
        d.from[k] = Shift8(from[k]);
        d.to[k] = Shift8(to[k]);
    }
    d.frames = AtLeastOne(frames);
    return Append(task, eNo, EXEC_COLOR, &d, ColorRun, ColorEntry, "Color");
}

int32_t Exec_AddScale(Task* task, int32_t eNo, int32_t from, int32_t to, int32_t frames) {
    ScaleData d = {};
    // Both axes get the same start and target, but ScaleEntry resolves the markers per axis, so an
    // object with unequal scales keeps each of them.
    d.from[0] = d.from[1] = Shift8(from);
    d.to[0] = d.to[1] = Shift8(to);
    d.frames = AtLeastOne(frames);
    return Append(task, eNo, EXEC_SCALE, &d, ScaleRun, ScaleEntry, "Scale");
}

int32_t Exec_AddSe(Task* task, int32_t eNo, int32_t se, int32_t mode) {
    const SeData d = {se, mode};
    return Append(task, eNo, EXEC_SE, &d, Exec_NopRun, SeEntry, "Se");
}

int32_t Exec_AddVoice(Task* task, int32_t eNo, int32_t group, int32_t voice) {
    const VoiceData d = {group, voice};
    return Append(task, eNo, EXEC_VOICE, &d, Exec_NopRun, VoiceEntry, "Voice");
}

void Exec_Clear(Task* task, int32_t eNo) {
    if (!task)
        return;
    // A negative number empties the slots that exist and creates none.
    if (eNo < 0) {
        for (ExecSlot* slot : task->slots) {
            if (slot)
                ClearSlot(slot);
        }
        return;
    }
    if (ExecSlot* slot = Exec_GetSlot(task, eNo))
        ClearSlot(slot);
}

ExecSlot* Exec_GetSlot(Task* task, int32_t eNo) {
    if (!task || !SlotInRange(eNo))
        return nullptr;
    // Slots are made on first use, so null comes back only for a null task or a number out of
    // range.
    if (!task->slots[eNo])
        Exec_CreateSlot(task, eNo);
    return task->slots[eNo];
}

ExecSlot* Exec_CreateSlot(Task* task, int32_t eNo) {
    if (!task || !SlotInRange(eNo))
        return nullptr;
    // An existing slot is reported and returned as it is, with its steps kept.
    if (task->slots[eNo]) {
        Sys_DebugPrint("Exec使用中(tNo = %d, eNo = %d)", task->index, eNo);
        return task->slots[eNo];
    }
    ExecSlot* slot = new ExecSlot();
    // Places behind the last step need a run function too, since a slot that finishes its steps
    // comes to rest on the next one.
    for (ExecStep& s : slot->steps)
        s.run = Exec_NopRun;
    task->slots[eNo] = slot;
    return slot;
}

int Exec_SetStepFuncs(Task* task, int32_t eNo, int32_t step, ExecRunFn run, ExecEntryFn entry) {
    // This does not create a slot, and it leaves the step's data, type and the slot's count alone,
    // so new functions must suit the data already there.
    if (!task || !SlotInRange(eNo) || step < 0 || step >= EXEC_STEPS || !task->slots[eNo])
        return 0;
    ExecStep& s = task->slots[eNo]->steps[step];
    s.run = run;
    s.entry = entry;
    return 1;
}

// Returns task->next when the slot can go on or has ended at a null run function, and -999 for a
// bad argument or an entry that returned a negative value.
int32_t TASK_Func_Change(Task* task, int32_t eNo, int32_t n) {
    if (!task || !SlotInRange(eNo) || !task->slots[eNo])
        return -999;
    if (n < 0 || n >= EXEC_STEPS) {
        Sys_DebugPrint("ERROR:TASK_Func_Change関数（タスク処理関数を範囲外指定(%d)）", n);
        return -999;
    }
    ExecSlot* slot = task->slots[eNo];
    for (;;) {
        // Set before the entry is called, so that the slot already points at the step being
        // entered.
        slot->current = n;
        const ExecStep& s = slot->steps[n];
        if (!s.run) {
            slot->state = -1;
            return task->next;
        }
        if (!s.entry)
            return task->next;
        const int32_t r = s.entry(task, eNo, n);
        if (r < 0)
            return -999;
        // A timed step has only been prepared here; its run function is left to a later call.
        // Instant steps go round the loop, so a sound, a frame change and a wait in a row are all
        // entered in one call.
        if (r != EXEC_INSTANT)
            return task->next;
        if (++n >= EXEC_STEPS) {
            // Every step up to the last one was instant: the slot idles
            // behind its last step.
            slot->current = EXEC_STEPS;
            return task->next;
        }
    }
}

int Exec_IsBusy(Task* task, int32_t eNo) {
    if (!task)
        return 0;
    auto busy = [](const ExecSlot* slot) {
        // A slot past its last step is idle even though its steps are still stored.
        if (!slot || slot->count <= 0 || slot->current >= slot->count)
            return false;
        // Steps with only Exec_NopRun do not make a slot busy. Passed steps are looked at as well,
        // so one timed step counts until the whole list is done.
        for (int32_t i = 0; i < slot->count; ++i) {
            if (slot->steps[i].run != Exec_NopRun)
                return true;
        }
        return false;
    };
    if (eNo == -1) {
        for (const ExecSlot* slot : task->slots) {
            if (busy(slot))
                return 1;
        }
        return 0;
    }
    // Of the negative numbers, -1 alone means any slot; the others give 0.
    return SlotInRange(eNo) && busy(task->slots[eNo]) ? 1 : 0;
}

void Exec_FreeSlots(Task* task) {
    if (!task)
        return;
    // The loop takes each pointer by reference so that it can be nulled; a later Exec_GetSlot then
    // makes a new slot.
    for (ExecSlot*& slot : task->slots) {
        if (!slot)
            continue;
        // The step data goes first, since only the slot's steps point to it.
        for (ExecStep& s : slot->steps)
            Mem_Free(&s.data);
        delete slot;
        slot = nullptr;
    }
}
