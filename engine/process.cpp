/*
 * Runs the eight process lists of a move block on a task, one channel per list, each with a
 * current step and the working values of its kind. Proc_EnterBlock binds the lists, makes the loop
 * counters and starts the channels; after that the tick handlers count steps down and call
 * Proc_Start for the next one, update handlers set the value to reach by the next step, and apply
 * handlers move towards it frame by frame. ProcOps maps a kind to its handlers, and ProcHooks
 * supplies what the battle object knows. The colour flash at the end shares the saved sprite look
 * with the ATTR steps, so the two have to keep it in agreement.
 */
#include "engine/process.h"

#include <cstring>

#include "engine/database.h"
#include "engine/mapstate.h"
#include "engine/se.h"
#include "engine/sprite.h"
#include "engine/sprobj.h"
#include "engine/task.h"
#include "engine/voice.h"
#include "engine/waza.h"
#include "platform/gfx/blend.h"
#include "platform/gfx/ddraw.h"
#include "platform/io/debug.h"
#include "platform/io/gamestate.h"
#include "platform/io/memory.h"
#include "platform/io/random.h"

// The calls here test a hook before using it and fall back to a neutral value when it is unset,
// such as scale 256, speed 25600 or brightness 31. New calls need the same test.
ProcessHooks ProcHooks;
// While non-zero, Proc_StartAll starts each channel at its stored current step instead of step 0.
int32_t ProcRestoring = 0;

namespace {

// A JUMP draws again while its draw gives 0; past this many draws in one
// start it takes the next step (a debug line). The generator gives a
// non-zero draw long before, so stored content never meets the bound.
constexpr int32_t JUMP_MAX_DRAWS = 4096;

// The chain of parents a SPRITE step follows to find the frame it copies.
constexpr int32_t SPRITE_PARENT_DEPTH = 16;

ProcessState* StateOf(Task* task) {
    return task && ProcHooks.state ? ProcHooks.state(task) : nullptr;
}

// The dispatchers test this result for null. The step handlers use it unchecked, so they must only
// be run for a task and channel that have a state.
ProcessChannel* ChannelOf(Task* task, int32_t channel) {
    if (channel < 0 || channel >= PROC_LIST_COUNT)
        return nullptr;
    ProcessState* s = StateOf(task);
    return s ? &s->channels[channel] : nullptr;
}

// The range is tested at every use, since the list can be edited or restored while current keeps
// its old value.
const ProcessStep* CurrentStep(const ProcessChannel* ch) {
    if (!ch->list || !ch->list->steps || ch->current < 0 || ch->current >= ch->list->count)
        return nullptr;
    return &ch->list->steps[ch->current];
}

// The current step's parameters when it is of kind, else null.
const void* CurrentParams(const ProcessChannel* ch, uint32_t kind) {
    // Null covers both another kind and a step without a block; the start handlers answer it with
    // the kind's defaults.
    const ProcessStep* step = CurrentStep(ch);
    return step && step->kind == kind ? step->params : nullptr;
}

// Guards the divisors: a step count can be stored as 0, and the counters run down to 0 or below.
int32_t AtLeast1(int32_t v) {
    return v < 1 ? 1 : v;
}

SpriteObject* MainSprite(Task* task) {
    return SprObj_Get(TASK_MainSprite(task));
}

int ActorSlot(Task* task, ProcActorSlot* out) {
    *out = {};
    // Side and set are -1 before the hook runs, so comparisons with real sides and sets fail when
    // there is no slot.
    out->side = -1;
    out->set = -1;
    return ProcHooks.actorSlot ? ProcHooks.actorSlot(task, out) : 0;
}

int32_t MoveSetOf(Task* task) {
    return ProcHooks.moveSet ? ProcHooks.moveSet(task) : -1;
}

uint32_t MoveFlags(Task* task) {
    const WazaRecord* move = ProcHooks.move ? ProcHooks.move(task) : nullptr;
    return move ? move->flags : 0;
}

// The move has move flag bit 0 or bit 2 (an enhanced move or its chain).
int EnhancedMove(Task* task) {
    return (MoveFlags(task) & (WAZA_ENHANCED | WAZA_ENHANCED_CHAIN)) != 0;
}

// An actor: an actor's own task (not one of the bullets or effects that
// inherit its slot).
int IsActor(Task* task, int hasSlot) {
    return hasSlot && task->category == TASK_MEKA;
}

int32_t ObjScale(Task* task) {
    return ProcHooks.scale ? ProcHooks.scale(task) : 256;
}

int32_t FramesToStep(Task* task) {
    return AtLeast1(ProcHooks.framesToStep ? ProcHooks.framesToStep(task) : 1);
}

int32_t SpeedSlotValue(int32_t slot) {
    // Speeds are percent times 256, so 25600 is 100 percent.
    return ProcHooks.speedSlotValue ? ProcHooks.speedSlotValue(slot) : 25600;
}

int32_t SlowCauser() {
    return ProcHooks.slowCauser ? ProcHooks.slowCauser() : -1;
}

int32_t ZoomSlotValue(int32_t slot) {
    return ProcHooks.zoomSlotValue ? ProcHooks.zoomSlotValue(slot) : BattleMap.baseZoom;
}

uint16_t ClampU16(int32_t v) {
    // The sprite fields are 16 bits wide; without the clamp a value of -1 would become 65535.
    return uint16_t(v < 0 ? 0 : v > 65535 ? 65535 : v);
}

// The sprite-file slot of an Obj while it is loaded, else -1.
int32_t ObjSprSlot(int32_t obj) {
    // Negative numbers are an expected input: BaseObj gives -1 when there is no move set, and the
    // marker values are negative too.
    if (obj < 0 || obj >= DbRoot.objCount || !DbRuntime.objs)
        return -1;
    const ObjRuntime& rt = DbRuntime.objs[obj];
    if (rt.refCount <= 0 || rt.sprSlot < 0 || !Spr_GetFile(rt.sprSlot))
        return -1;
    return rt.sprSlot;
}

int32_t BaseObj(int32_t set) {
    if (set < 0 || set >= DbRoot.grpCount || !DbRoot.grps)
        return -1;
    return DbRoot.grps[set].baseObj;
}

// The defaults of a kind, for a step of the kind that has no parameters
// (a step the tool inserted and has not filled yet). The channel keeps the
// pointer, so the blocks live as long as the program.
template <typename T, void (*Init)(T*)>
const T* DefaultsOf() {
    // Every pair of type and Init has its own static block, built at first use. It is zeroed
    // before Init because the Init functions rely on that.
    static const T block = [] {
        T b = {};
        Init(&b);
        return b;
    }();
    return &block;
}
const ProcSprite* DefaultsSprite() {
    return DefaultsOf<ProcSprite, ProcSprite_Init>();
}
const ProcZoom* DefaultsZoom() {
    return DefaultsOf<ProcZoom, ProcZoom_Init>();
}
const ProcAttr* DefaultsAttr() {
    return DefaultsOf<ProcAttr, ProcAttr_Init>();
}
const ProcYure* DefaultsYure() {
    return DefaultsOf<ProcYure, ProcYure_Init>();
}
const ProcBg* DefaultsBg() {
    return DefaultsOf<ProcBg, ProcBg_Init>();
}
const ProcFrame* DefaultsFrame() {
    return DefaultsOf<ProcFrame, ProcFrame_Init>();
}

}  // namespace

// ---------------------------------------------------------------------------
// Interpreter.

int32_t Proc_Start(Task* task, int32_t channel, int32_t n) {
    // Starts step n and keeps starting others until one stays current or the channel finishes.
    // PROC_NEXT moves to the following step, PROC_GOTO to the one the handler chose, and any other
    // result except PROC_FINISH leaves the step running.
    ProcessChannel* ch = ChannelOf(task, channel);
    if (!ch)
        return PROC_NEXT;
    const int32_t count = ch->list ? ch->list->count : 0;
    // Steps that take no time, such as a LOOP back to itself, could go round forever within one
    // call. A list of 3 steps may make 5 starts; the sixth attempt finishes the channel.
    const int32_t bound = (count > 0 ? count : 0) + 2;
    int chosen = 0;  // a handler chose the step: the call gives -1
    for (int32_t starts = 0;; ++starts) {
        // Running past the last step is the normal end of a channel, and a jump target outside the
        // list ends it in the same way.
        if (!ch->list || !ch->list->steps || n < 0 || n >= count) {
            ch->state = PROC_FINISHED;
            return chosen ? PROC_STAY : PROC_NEXT;
        }
        if (starts >= bound) {
            Sys_DebugPrint(
                "process channel %d: more than %d starts in one frame at step %d, "
                "finished",
                channel, bound, n);
            ch->state = PROC_FINISHED;
            return chosen ? PROC_STAY : PROC_NEXT;
        }
        ch->state = PROC_RUNNING;
        // Set before the handler runs, because handlers find their parameters and their own
        // position through current.
        ch->current = n;
        const uint32_t kind = ch->list->steps[n].kind;
        const ProcStartFn start = kind < PROC_KIND_COUNT ? ProcOps[kind].start : nullptr;
        // Preset to the following step, so a handler that returns PROC_GOTO without choosing still
        // moves on.
        int32_t next = n + 1;
        // A kind without handlers stays current; its tick finishes the channel.
        const int32_t r = start ? start(task, channel, &next) : PROC_STAY;
        if (r == PROC_NEXT) {
            n = n + 1;
            continue;
        }
        if (r == PROC_GOTO) {
            chosen = 1;
            n = next;
            continue;
        }
        if (r == PROC_FINISH) {
            ch->state = PROC_FINISHED;
            return chosen ? PROC_STAY : PROC_NEXT;
        }
        return chosen ? PROC_STAY : r;
    }
}

void Proc_StartAll(Task* task) {
    ProcessState* s = StateOf(task);
    if (!s)
        return;
    // Channels are started in list order, and starting a step already has its first effects, such
    // as setting the frame or playing a sound.
    for (int32_t k = 0; k < PROC_LIST_COUNT; ++k)
        Proc_Start(task, k, ProcRestoring ? s->channels[k].current : 0);
}

void Proc_EnterBlock(Task* task, const WazaBlock* block) {
    ProcessState* s = StateOf(task);
    if (!s)
        return;
    for (int32_t k = 0; k < PROC_LIST_COUNT; ++k) {
        // The channel points into the block and copies nothing, so the block must stay in place
        // until another is entered or Proc_Abandon is called.
        s->channels[k].list = block ? &block->procs[k] : nullptr;
        if (!block) {
            s->channels[k].state = PROC_FINISHED;
            s->channels[k].current = 0;
        }
    }
    // This comes after the lists are bound, as the number of counters is the number of LOOP steps
    // in them, and before the start, which can already reach a LOOP. Without a block it only frees
    // the old counters.
    Proc_AllocLoopCounters(task, -1);
    if (block)
        Proc_StartAll(task);
}

void Proc_Tick(Task* task, int32_t channel) {
    ProcessChannel* ch = ChannelOf(task, channel);
    if (!ch)
        return;
    const ProcessStep* step = CurrentStep(ch);
    const ProcStepFn tick =
        step && step->kind < PROC_KIND_COUNT ? ProcOps[step->kind].tick : nullptr;
    // A missing tick handler ends the channel, whereas a missing apply or update handler is just
    // skipped. A kind that wants to stay current without counting therefore needs NoTick in its
    // row.
    if (!tick) {
        ch->state = PROC_FINISHED;
        return;
    }
    tick(task, channel);
}

void Proc_Apply(Task* task, int32_t channel) {
    ProcessChannel* ch = ChannelOf(task, channel);
    if (!ch)
        return;
    const ProcessStep* step = CurrentStep(ch);
    if (step && step->kind < PROC_KIND_COUNT && ProcOps[step->kind].apply)
        ProcOps[step->kind].apply(task, channel);
}

// A tick can start the next step of its channel at once, so the kind that is current afterwards
// may differ from the one that was ticked.
void Proc_TickAll(Task* task) {
    ProcessState* s = StateOf(task);
    for (int32_t k = 0; s && k < PROC_LIST_COUNT; ++k)
        if (s->channels[k].state != PROC_FINISHED)
            Proc_Tick(task, k);
}

void Proc_ApplyAll(Task* task) {
    ProcessState* s = StateOf(task);
    for (int32_t k = 0; s && k < PROC_LIST_COUNT; ++k)
        if (s->channels[k].state != PROC_FINISHED)
            Proc_Apply(task, k);
}

// Works out the targets that the apply handlers then approach. Only ZOOM and ATTR have a handler
// for it.
void Proc_UpdateAll(Task* task) {
    ProcessState* s = StateOf(task);
    for (int32_t k = 0; s && k < PROC_LIST_COUNT; ++k) {
        ProcessChannel* ch = &s->channels[k];
        if (ch->state == PROC_FINISHED || !ch->list || ch->list->count <= 0)
            continue;
        const ProcessStep* step = CurrentStep(ch);
        if (step && step->kind < PROC_KIND_COUNT && ProcOps[step->kind].update)
            ProcOps[step->kind].update(task, k);
    }
}

namespace {

void FreeCounters(ProcessChannel* ch) {
    Mem_Free(&ch->loop.counters);
    // Pointer and count are cleared together, since ProcLoop_Start trusts the count when it
    // indexes the array.
    ch->loop.counters = nullptr;
    ch->loop.counterCount = 0;
}

// Makes one zeroed counter per LOOP step, in list order. The old ones go first, so loops already
// under way in this channel begin counting again. A list without a LOOP is a success with no
// array.
int AllocCounters(ProcessChannel* ch) {
    FreeCounters(ch);
    const int32_t n = ProcList_CountKind(ch->list, PROC_LOOP);
    if (n <= 0)
        return 1;
    ch->loop.counters = static_cast<int32_t*>(Mem_Alloc(size_t(n) * sizeof(int32_t)));
    if (!ch->loop.counters)
        return 0;
    std::memset(ch->loop.counters, 0, size_t(n) * sizeof(int32_t));
    ch->loop.counterCount = n;
    return 1;
}

}  // namespace

int Proc_AllocLoopCounters(Task* task, int32_t channel) {
    ProcessState* s = StateOf(task);
    if (!s || channel >= PROC_LIST_COUNT)
        return 0;
    int ok = 1;
    for (int32_t k = 0; k < PROC_LIST_COUNT; ++k)
        if (channel < 0 || k == channel)
            ok &= AllocCounters(&s->channels[k]);
    return ok;
}

void Proc_FreeLoopCounters(Task* task, int32_t channel) {
    ProcessState* s = StateOf(task);
    for (int32_t k = 0; s && k < PROC_LIST_COUNT; ++k)
        if (channel < 0 || k == channel)
            FreeCounters(&s->channels[k]);
}

// Cuts the task loose from its block. The params pointers are borrowed from the steps or from the
// static defaults, so they are cleared and not freed; the loop counters are the only memory the
// channels own here.
void Proc_Abandon(Task* task) {
    ProcessState* s = StateOf(task);
    if (!s)
        return;
    for (ProcessChannel& ch : s->channels) {
        FreeCounters(&ch);
        ch.list = nullptr;
        ch.state = PROC_FINISHED;
        ch.sprite.params = nullptr;
        ch.zoom.params = nullptr;
        ch.attr.params = nullptr;
        ch.bg.params = nullptr;
        ch.yure.params = nullptr;
        ch.frame.params = nullptr;
        ch.wait.params = nullptr;
        ch.loop.params = nullptr;
    }
}

int8_t Proc_GetSpriteFlag(Task* task, int32_t n) {
    ProcessChannel* ch = ChannelOf(task, PROC_CH_SPRITE);
    // The parameters stay set after the step has ended, so during a following WAIT the answer is
    // still that of the last SPRITE step started. The limit of 16 is the size of launch.
    if (!ch || !ch->sprite.params || n < 0 || n >= 16)
        return 0;
    return ch->sprite.params->launch[n];
}

// Only forgets the ids; sounds that are playing go on. Proc_StopLoopedSe is the one that silences
// them.
void Proc_ClearLoopedSe(Task* task) {
    ProcessState* s = StateOf(task);
    for (int32_t i = 0; s && i < PROC_LOOPED_SE; ++i)
        s->loopedSe[i] = -1;
}

void Proc_StopLoopedSe(Task* task) {
    ProcessState* s = StateOf(task);
    for (int32_t i = 0; s && i < PROC_LOOPED_SE; ++i) {
        if (s->loopedSe[i] >= 0)
            Se_Stop(s->loopedSe[i], 1);
        s->loopedSe[i] = -1;
    }
}

// ---------------------------------------------------------------------------
// Control kinds.

int32_t ProcWait_Start(Task* task, int32_t channel, int32_t*) {
    ProcessChannel* ch = ChannelOf(task, channel);
    const auto* p = static_cast<const ProcWait*>(CurrentParams(ch, PROC_WAIT));
    ch->wait.params = p;
    ch->wait.stepsLeft = p ? p->steps : 1;
    // In the sprite channel a WAIT also hides the sprite; in the other channels it does nothing
    // but pass time.
    if (channel == PROC_CH_SPRITE)
        if (SpriteObject* o = MainSprite(task))
            o->visible = 0;
    return PROC_STAY;
}

void ProcWait_Tick(Task* task, int32_t channel) {
    ProcessChannel* ch = ChannelOf(task, channel);
    // With 3 steps the third tick starts the next step. A count of 0 or less ends at the first
    // tick, so a WAIT lasts at least one.
    if (--ch->wait.stepsLeft <= 0)
        Proc_Start(task, channel, ch->current + 1);
}

int32_t ProcLoop_Start(Task* task, int32_t channel, int32_t* next) {
    ProcessChannel* ch = ChannelOf(task, channel);
    const auto* p = static_cast<const ProcLoop*>(CurrentParams(ch, PROC_LOOP));
    ch->loop.params = p;
    const int32_t count = p ? p->count : 2;
    const int32_t target = p ? p->target : 0;
    // The counter's number is the number of LOOP steps before this one, so loops in the same list
    // count independently.
    const int32_t i = ProcList_CountKindBefore(ch->list, ch->current, PROC_LOOP);
    // Counters missing (a list changed since block entry, a restored
    // battle, no memory at entry) are made now.
    if (i >= ch->loop.counterCount && !AllocCounters(ch)) {
        Sys_DebugPrint("process LOOP: no memory for its counters, the loop is left");
        *next = ch->current + 1;
        return PROC_GOTO;
    }
    // Tested again after the counters were made, so the array is never indexed beyond its count.
    if (i >= ch->loop.counterCount) {
        *next = ch->current + 1;
        return PROC_GOTO;
    }
    int32_t& counter = ch->loop.counters[i];
    ++counter;
    // With count 3, arrivals 1 and 2 go back to the target and arrival 3 goes on, so the body runs
    // three times. Counts of 0 and 1 go on at the first arrival, and -1 never does.
    if (count != -1 && counter >= count) {
        // Reset on the way out, so an inner loop starts afresh when an outer loop comes round to
        // it again.
        counter = 0;
        *next = ch->current + 1;
    } else {
        *next = target;
    }
    return PROC_GOTO;
}

int32_t ProcJump_Start(Task* task, int32_t channel, int32_t* next) {
    ProcessChannel* ch = ChannelOf(task, channel);
    const auto* p = static_cast<const ProcJump*>(CurrentParams(ch, PROC_JUMP));
    const int32_t n = p ? p->n : 1;
    // n of 1 or less would start the JUMP itself again without end: it goes
    // on with the next step.
    if (n <= 1) {
        *next = ch->current + 1;
        return PROC_GOTO;
    }
    // A draw of 0 restarts the step, which draws again: one of the n - 1
    // following steps, evenly.
    for (int32_t draws = 0; draws < JUMP_MAX_DRAWS; ++draws) {
        // For n of 4 the draws 1, 2 and 3 lead to the first, second and third step after this one.
        // A choice past the end of the list finishes the channel in Proc_Start.
        const int32_t r = Sys_Rand() % n;
        if (r != 0) {
            *next = ch->current + r;
            return PROC_GOTO;
        }
    }
    Sys_DebugPrint("process JUMP: %d draws of 0, going on with the next step", JUMP_MAX_DRAWS);
    *next = ch->current + 1;
    return PROC_GOTO;
}

// ---------------------------------------------------------------------------
// SPRITE.

int32_t ProcSprite_Start(Task* task, int32_t channel, int32_t*) {
    // Decides the frame to show from obj and anim: the base Obj of the move set, the parent's
    // frame, the frame already shown, or the step's own. Then it sets draw order, shadow and
    // ground cut, which also happens when the frame is kept.
    ProcessChannel* ch = ChannelOf(task, channel);
    const auto* p = static_cast<const ProcSprite*>(CurrentParams(ch, PROC_SPRITE));
    if (!p)
        p = DefaultsSprite();
    ch->sprite.params = p;
    ch->sprite.stepsLeft = p->showSteps;

    const int32_t spr = TASK_MainSprite(task);
    SpriteObject* o = SprObj_Get(spr);

    // The file and frame to show; keep = the frame shown stays.
    int32_t obj = p->obj;
    int32_t anim = p->anim;
    int32_t animStep = p->animStep;
    int keep = 0;
    if (obj == PROC_OBJ_BASE) {
        obj = BaseObj(MoveSetOf(task));
    } else if (obj < 0 && anim == -1) {
        // The frame that the parent shows in the same channel (through the
        // parent's own parent while the parent copies too).
        Task* parent = ProcHooks.parent ? ProcHooks.parent(task) : nullptr;
        ProcessChannel* pch = parent ? ChannelOf(parent, channel) : nullptr;
        // With no parent sprite to copy, the step takes no time and the channel goes on with the
        // following one.
        if (!pch || !pch->sprite.params)
            return PROC_NEXT;
        if (SpriteObject* po = MainSprite(parent)) {
            // The parent's angle and scale are taken once, at the start. Later changes of the
            // parent do not follow.
            if (o) {
                o->angle = po->angle;
                o->scaleX = po->scaleX;
                o->scaleY = po->scaleY;
            }
        }
        if (ProcHooks.setScale)
            ProcHooks.setScale(task, ObjScale(parent));
        Task* from = parent;
        const ProcSprite* pp = pch->sprite.params;
        // Climbs while the step found is itself a copying one. It stops when a parent is missing
        // or the depth is used up; the negative Obj left then finds no file, and the fallback
        // frame is set.
        for (int32_t depth = 0; pp->obj < 0 && pp->obj != PROC_OBJ_BASE && pp->anim == -1;
             ++depth) {
            Task* up =
                depth < SPRITE_PARENT_DEPTH && ProcHooks.parent ? ProcHooks.parent(from) : nullptr;
            ProcessChannel* uch = up ? ChannelOf(up, channel) : nullptr;
            if (!uch || !uch->sprite.params)
                break;
            from = up;
            pp = uch->sprite.params;
        }
        // The base marker belongs to the task whose step carries it, so it is resolved with that
        // task's move set and not with this one's.
        obj = pp->obj == PROC_OBJ_BASE ? BaseObj(MoveSetOf(from)) : pp->obj;
        anim = pp->anim;
        animStep = pp->animStep;
    } else if (obj < 0) {
        keep = 1;
    }

    if (o && !keep) {
        const int32_t file = ObjSprSlot(obj);
        const int32_t frame = file >= 0 ? Spr_GetAnimFrame(file, anim, animStep) : -1;
        // A file that is not loaded and an animation step that gives no frame both end here, with
        // frame 0 of slot 0 unmirrored.
        if (frame < 0) {
            SprObj_SetFileFrame(spr, 0, 0);
            o->dirIndex = 0;
            o->mirror = 0;
        } else {
            SprObj_SetFileFrame(spr, file, frame);
            const SpriteFile* f = Spr_GetFile(file);
            // Indexing by anim rests on Spr_GetAnimFrame having found a frame for it just before.
            const SpriteAnim& a = f->anims[anim];
            o->dirIndex = a.dirIndex;
            o->mirror = a.mirror;
        }
    }

    // Draw priority: lower values are drawn over higher ones.
    int32_t priority = PROC_SPRITE_PRIORITY + p->priority;
    ProcActorSlot slot;
    // Side 0 gets 2 less and is drawn over side 1, which gets 1 less. The 2 added for the sets
    // below can cancel this: side 0 with set 61 ends at the plain priority.
    if (ActorSlot(task, &slot)) {
        if (slot.side == 0)
            priority -= 2;
        else if (slot.side == 1)
            priority -= 1;
        else if (slot.side == 2 && slot.set <= 28)
            priority -= 1;
        if (slot.set == 29 || (slot.set >= 61 && slot.set <= 72))
            priority += 2;
    }
    if (o) {
        // The clamp matters for offsets that pull the sum below 0, which would otherwise wrap to a
        // very high value and put the sprite behind the rest.
        o->priority = ClampU16(priority);
        o->groundCut = (p->flags & PROC_SPRITE_GROUNDCUT) ? 1 : 0;
    }
    if (task->sprite)
        task->sprite->shadow = (p->flags & PROC_SPRITE_SHADOW) ? 1 : 0;

    // Called once sprite.params is set, so Proc_GetSpriteFlag already answers from this step's
    // launch entries.
    if (ProcHooks.launchSetup)
        ProcHooks.launchSetup(task);
    return PROC_STAY;
}

void ProcSprite_Tick(Task* task, int32_t channel) {
    ProcessChannel* ch = ChannelOf(task, channel);
    // Starting the next step from within the tick leaves no gap: its frame is set in the same call
    // in which this one runs out.
    if (--ch->sprite.stepsLeft <= 0)
        Proc_Start(task, channel, ch->current + 1);
}

// ---------------------------------------------------------------------------
// ZOOM.

namespace {

int32_t ScaleBy(int32_t v, int32_t s) {
    // The marker must pass unscaled, or it would turn into an ordinary number.
    if (v == PROC_NONE)
        return v;
    // Works in thousandths and cuts off twice: 128 at scale 512 gives 500, then 256, but 100 at
    // scale 128 gives 390, then 49 and not 50. Reordering the divisions would change results. The
    // product is 64 bits wide to avoid overflow.
    return int32_t((int64_t(v) * 1000 / 256 * s) / 1000);
}

// current + rand() mod range; no draw for a range of 0.
int32_t AddRange(int32_t current, int32_t range) {
    // The test also avoids a division by 0.
    return range ? current + Sys_Rand() % range : current;
}

// A step count with its maximum: steps + rand() mod (maximum - steps + 1)
// when the maximum is given.
int32_t StepsWithMax(int32_t steps, int32_t maximum) {
    // Both ends are included: steps 3 with maximum 5 gives a range of 3, hence 3, 4 or 5.
    return maximum == PROC_NONE ? steps : AddRange(steps, maximum - steps + 1);
}

}  // namespace

// Works out where the scale starts and ends, draws the random parts, and shows the starting scale
// at once. Both axes get the same values, taken from scaleX where the current scale is needed.
int32_t ProcZoom_Start(Task* task, int32_t channel, int32_t*) {
    ProcessChannel* ch = ChannelOf(task, channel);
    const auto* p = static_cast<const ProcZoom*>(CurrentParams(ch, PROC_ZOOM));
    if (!p)
        p = DefaultsZoom();
    ch->zoom.params = p;
    const int32_t s = ObjScale(task);
    const int32_t from = ScaleBy(p->from, s), fromMax = ScaleBy(p->fromMax, s);
    const int32_t to = ScaleBy(p->to, s), toMax = ScaleBy(p->toMax, s);
    SpriteObject* o = MainSprite(task);
    const int32_t scale = o ? o->scaleX : 256;
    // The markers are tested on the stored values. A start or end that is not given stands for the
    // current scale, or for a change of 0 in relative mode.
    const int hasFrom = p->from != PROC_NONE, hasTo = p->to != PROC_NONE;
    int32_t cur, end;
    if (p->flags & PROC_ZOOM_RELATIVE) {
        cur = (hasFrom ? from : 0) + scale;
        end = (hasTo ? to : 0) + scale;
    } else {
        cur = hasFrom ? from : scale;
        end = hasTo ? to : scale;
    }
    if (cur < 0)
        cur = 0;
    if (end < 0)
        end = 0;
    // The range is taken between the scaled limits: 256 to 320 at object scale 256 gives a range
    // of 65, so the start falls anywhere from 256 to 320.
    if (hasFrom && p->fromMax != PROC_NONE)
        cur = AddRange(cur, fromMax - from + 1);
    if (hasTo && p->toMax != PROC_NONE)
        end = AddRange(end, toMax - to + 1);
    // Kept with 8 fraction bits, so small changes per frame are not lost to rounding.
    ch->zoom.curX = ch->zoom.curY = cur * 256;
    ch->zoom.endX = ch->zoom.endY = end * 256;
    // Until the first update the target equals the current value, and an apply in between moves
    // nothing.
    ch->zoom.targetX = ch->zoom.curX;
    ch->zoom.targetY = ch->zoom.curY;
    ch->zoom.stepsLeft = StepsWithMax(p->steps, p->stepsMax);
    if (o) {
        o->scaleX = ClampU16(cur);
        o->scaleY = ClampU16(cur);
    }
    return PROC_STAY;
}

void ProcZoom_Tick(Task* task, int32_t channel) {
    ProcessChannel* ch = ChannelOf(task, channel);
    if (--ch->zoom.stepsLeft <= 0)
        Proc_Start(task, channel, ch->current + 1);
}

void ProcZoom_Update(Task* task, int32_t channel) {
    ProcessChannel* ch = ChannelOf(task, channel);
    // Each update aims one step ahead: from 256 to 384 with 4 steps left the target is 288. With
    // one step left the target is the end itself, so rounding errors do not pile up.
    const int32_t n = AtLeast1(ch->zoom.stepsLeft);
    ch->zoom.targetX = ch->zoom.curX + (ch->zoom.endX - ch->zoom.curX) / n;
    ch->zoom.targetY = ch->zoom.curY + (ch->zoom.endY - ch->zoom.curY) / n;
}

void ProcZoom_Apply(Task* task, int32_t channel) {
    ProcessChannel* ch = ChannelOf(task, channel);
    const int32_t f = FramesToStep(task);
    // Spreads the way to the target over the frames until the next step; with one frame left it
    // lands exactly on it.
    ch->zoom.curX += (ch->zoom.targetX - ch->zoom.curX) / f;
    ch->zoom.curY += (ch->zoom.targetY - ch->zoom.curY) / f;
    if (SpriteObject* o = MainSprite(task)) {
        o->scaleX = ClampU16(ch->zoom.curX >> 8);
        o->scaleY = ClampU16(ch->zoom.curY >> 8);
    }
}

// ---------------------------------------------------------------------------
// ATTR.

namespace {

// Null stands for a mode outside the table. The callers then leave the sprite alone, while the
// tick still counts the steps.
const AttrModeRow* AttrRow(const ProcessChannel* ch) {
    const ProcAttr* p = ch->attr.params;
    if (!p || p->mode < 0 || p->mode >= ATTR_MODE_COUNT)
        return nullptr;
    return &AttrModes[p->mode];
}

// The look an attribute step works on: the sprite's, or while a colour
// flash runs the look the flash will restore (the attribute then changes
// that one and leaves the flash on screen).
struct Look {
    uint32_t mode;
    uint16_t p1, p2;
};

int FlashRunning(Task* task) {
    const ProcessState* s = StateOf(task);
    return s && s->flashMode != 0;
}

Look LookOf(Task* task, const SpriteObject* o) {
    const ProcessState* s = StateOf(task);
    if (FlashRunning(task))
        return {s->savedMode, uint16_t(s->savedP1), uint16_t(s->savedP2)};
    return {uint32_t(o->mode), o->p1, o->p2};
}

// The look becomes the flash's saved look, and the sprite's unless a flash
// shows.
void PutLook(Task* task, SpriteObject* o, const Look& look) {
    // The saved look is written in both cases. A flash that ends, or starts later, thus comes back
    // to the attribute's present value and not to that of an earlier step.
    ProcessState* s = StateOf(task);
    if (!FlashRunning(task)) {
        o->mode = int32_t(look.mode);
        o->p1 = look.p1;
        o->p2 = look.p2;
    }
    s->savedMode = look.mode;
    s->savedP1 = look.p1;
    s->savedP2 = look.p2;
}

// The attribute's current value into the look.
void AttrShow(Look* look, const ProcessChannel* ch, const AttrModeRow* row) {
    if (row->valueKind == ATTR_VALUE_LEVEL) {
        look->p1 = uint16_t(ch->attr.level >> 8);
    } else if (row->valueKind == ATTR_VALUE_COLOUR) {
        const int32_t r = ch->attr.red >> 8, g = ch->attr.green >> 8, b = ch->attr.blue >> 8;
        // The fill mode keeps a single packed pixel colour in p1. The other colour modes spread
        // the three channels over p1 and p2.
        if (row->drawMode & BLEND_FILL)
            look->p1 = DD_PackColor(uint8_t(r), uint8_t(g), uint8_t(b));
        else
            Color_Pack(&look->p1, &look->p2, r, g, b);
    }
}

int32_t Approach(int32_t cur, int32_t target, int32_t n) {
    // n must be 1 or more. Called with n falling to 1 it ends exactly on the target: from 0 to 10
    // with n of 3, 2 and 1 it gives 3, 6 and 10.
    return cur + (target - cur) / n;
}

}  // namespace

int32_t ProcAttr_Start(Task* task, int32_t channel, int32_t*) {
    ProcessChannel* ch = ChannelOf(task, channel);
    const auto* p = static_cast<const ProcAttr*>(CurrentParams(ch, PROC_ATTR));
    if (!p)
        p = DefaultsAttr();
    ch->attr.params = p;
    ch->attr.stepsLeft = p->steps;
    const AttrModeRow* row = AttrRow(ch);
    SpriteObject* o = MainSprite(task);
    // A mode outside the table only counts its steps.
    if (!row || !o)
        return PROC_STAY;
    Look look = LookOf(task, o);
    // The mirror bits belong to the frame's placement and survive; the rest of the draw mode is
    // replaced by the row's.
    look.mode = (look.mode & (BLEND_MIRROR_LR | BLEND_MIRROR_UD)) | row->drawMode;
    if (row->valueKind == ATTR_VALUE_LEVEL) {
        // A value that is not given starts from what the look holds now, so successive steps can
        // join without a jump. The factor 256 adds the fraction bits that AttrShow shifts out
        // again.
        ch->attr.level = (p->levelFrom == PROC_NONE ? look.p1 : p->levelFrom) * 256;
        ch->attr.levelEnd = (p->levelTo == PROC_NONE ? look.p1 : p->levelTo) * 256;
        ch->attr.levelTarget = ch->attr.level;
    } else if (row->valueKind == ATTR_VALUE_COLOUR) {
        const int32_t from[3] = {p->redFrom, p->greenFrom, p->blueFrom};
        const int32_t to[3] = {p->redTo, p->greenTo, p->blueTo};
        int32_t* cur[3] = {&ch->attr.red, &ch->attr.green, &ch->attr.blue};
        int32_t* end[3] = {&ch->attr.redEnd, &ch->attr.greenEnd, &ch->attr.blueEnd};
        int32_t* tgt[3] = {&ch->attr.redTarget, &ch->attr.greenTarget, &ch->attr.blueTarget};
        for (int32_t k = 0; k < 3; ++k) {
            // The channel is read from the look and not from the sprite, so during a flash it is
            // the colour beneath the flash that carries on.
            const int32_t now = Color_Get(look.p1, look.p2, k);
            *cur[k] = (from[k] == PROC_NONE ? now : from[k]) * 256;
            *end[k] = (to[k] == PROC_NONE ? now : to[k]) * 256;
            *tgt[k] = *cur[k];
        }
    }
    AttrShow(&look, ch, row);
    // The first value shows immediately, unless a flash covers it; then it goes to the saved look
    // alone.
    PutLook(task, o, look);
    return PROC_STAY;
}

void ProcAttr_Tick(Task* task, int32_t channel) {
    ProcessChannel* ch = ChannelOf(task, channel);
    if (--ch->attr.stepsLeft <= 0)
        Proc_Start(task, channel, ch->current + 1);
}

void ProcAttr_Update(Task* task, int32_t channel) {
    ProcessChannel* ch = ChannelOf(task, channel);
    const AttrModeRow* row = AttrRow(ch);
    SpriteObject* o = MainSprite(task);
    // Rows without a value only set the draw mode, at the start.
    if (!row || !o || row->valueKind == ATTR_VALUE_NONE)
        return;
    const int32_t n = AtLeast1(ch->attr.stepsLeft);
    // All four targets are computed whatever the row's value kind, and the apply handler uses only
    // those that fit the row.
    ch->attr.levelTarget = Approach(ch->attr.level, ch->attr.levelEnd, n);
    ch->attr.redTarget = Approach(ch->attr.red, ch->attr.redEnd, n);
    ch->attr.greenTarget = Approach(ch->attr.green, ch->attr.greenEnd, n);
    ch->attr.blueTarget = Approach(ch->attr.blue, ch->attr.blueEnd, n);
    // Changes nothing on screen. It brings the saved look up to date with the look in force, which
    // Flash_Set puts back when a flash ends.
    PutLook(task, o, LookOf(task, o));
}

void ProcAttr_Apply(Task* task, int32_t channel) {
    ProcessChannel* ch = ChannelOf(task, channel);
    const AttrModeRow* row = AttrRow(ch);
    SpriteObject* o = MainSprite(task);
    if (!row || !o || row->valueKind == ATTR_VALUE_NONE)
        return;
    const int32_t f = FramesToStep(task);
    if (row->valueKind == ATTR_VALUE_LEVEL) {
        ch->attr.level = Approach(ch->attr.level, ch->attr.levelTarget, f);
    } else {
        ch->attr.red = Approach(ch->attr.red, ch->attr.redTarget, f);
        ch->attr.green = Approach(ch->attr.green, ch->attr.greenTarget, f);
        ch->attr.blue = Approach(ch->attr.blue, ch->attr.blueTarget, f);
    }
    // Reading the look again each time picks up a flash that began or ended since the last frame.
    Look look = LookOf(task, o);
    AttrShow(&look, ch, row);
    PutLook(task, o, look);
}

// ---------------------------------------------------------------------------
// YURE.

int32_t ProcYure_Start(Task* task, int32_t channel, int32_t*) {
    ProcessChannel* ch = ChannelOf(task, channel);
    const auto* p = static_cast<const ProcYure*>(CurrentParams(ch, PROC_YURE));
    if (!p)
        p = DefaultsYure();
    ch->yure.params = p;
    // Drawn before the shake is set up, because the change per step depends on it: 256 down to 0
    // in 4 steps is -64 each. The sprite object carries out the shake, so the kind has no apply
    // handler.
    ch->yure.stepsLeft = StepsWithMax(p->steps, p->stepsMax);
    SprObj_SetShake(TASK_MainSprite(task), p->mode, p->ampFrom, p->ampTo,
                    (p->ampTo - p->ampFrom) / AtLeast1(ch->yure.stepsLeft));
    return PROC_STAY;
}

void ProcYure_Tick(Task* task, int32_t channel) {
    ProcessChannel* ch = ChannelOf(task, channel);
    if (--ch->yure.stepsLeft <= 0)
        Proc_Start(task, channel, ch->current + 1);
}

// ---------------------------------------------------------------------------
// BG.

namespace {

// The brightness of a move of an actor of side 1 or 2 that is neither
// enhanced nor its chain is not the actor's to change.
int BgBrightAllowed(Task* task, const ProcActorSlot& slot, int hasSlot) {
    // Bullets and effects that share such an actor's slot are not caught by this, since IsActor is
    // false for them.
    return !(IsActor(task, hasSlot) && (slot.side == 1 || slot.side == 2) && !EnhancedMove(task));
}

}  // namespace

// Decides separately for look-ahead, zoom, brightness and blur whether this task may control them,
// and stores the answer in the channel. The apply handler then follows those switches for as long
// as the step runs.
int32_t ProcBg_Start(Task* task, int32_t channel, int32_t*) {
    ProcessChannel* ch = ChannelOf(task, channel);
    const auto* p = static_cast<const ProcBg*>(CurrentParams(ch, PROC_BG));
    if (!p)
        p = DefaultsBg();
    ch->bg.params = p;
    ProcActorSlot slot;
    const int hasSlot = ActorSlot(task, &slot);
    const int actor = IsActor(task, hasSlot);

    // Look-ahead: the player side's.
    const int ahead = hasSlot && slot.side == 0;
    ch->bg.aheadXOn = ahead && p->aheadXFrom != PROC_OFF;
    if (ch->bg.aheadXOn) {
        // The step's own value comes first, then an override already in force, then the map's
        // normal look-ahead, so a move without a given start continues from what is on screen.
        ch->bg.aheadX = p->aheadXFrom != PROC_NONE          ? p->aheadXFrom
                        : BattleMap.aheadOverX != PROC_NONE ? BattleMap.aheadOverX
                                                            : BattleMap.aheadX;
        // A missing end leaves aheadXEnd as it was.
        if (p->aheadXTo != PROC_NONE)
            ch->bg.aheadXEnd = p->aheadXTo;
    }
    ch->bg.aheadYOn = ahead && p->aheadYFrom != PROC_OFF;
    if (ch->bg.aheadYOn) {
        ch->bg.aheadY = p->aheadYFrom != PROC_NONE          ? p->aheadYFrom
                        : BattleMap.aheadOverY != PROC_NONE ? BattleMap.aheadOverY
                                                            : BattleMap.aheadY;
        if (p->aheadYTo != PROC_NONE)
            ch->bg.aheadYEnd = p->aheadYTo;
    }

    // Zoom, in per mille of the base zoom; not an ally actor's.
    ch->bg.zoomOn = !(actor && slot.side == 1) && p->zoomFrom != PROC_OFF;
    if (ch->bg.zoomOn) {
        const int32_t base = BattleMap.baseZoom;
        // With a base zoom of 2000 a value of 1500 gives 3000. The product is formed in 64 bits
        // before the division.
        ch->bg.zoom = p->zoomFrom == PROC_NONE ? ZoomSlotValue(PROC_CTRL_SLOT)
                                               : int32_t(int64_t(p->zoomFrom) * base / 1000);
        ch->bg.zoomEnd = p->zoomTo == PROC_NONE ? ZoomSlotValue(PROC_CTRL_SLOT)
                                                : int32_t(int64_t(p->zoomTo) * base / 1000);
    }

    // Brightness, 8.8.
    const int brightAllowed = BgBrightAllowed(task, slot, hasSlot);
    ch->bg.brightOn = brightAllowed && p->brightFrom != PROC_OFF;
    if (ch->bg.brightOn) {
        const int32_t now = ProcHooks.brightness ? ProcHooks.brightness() : 31;
        ch->bg.bright = (p->brightFrom == PROC_NONE ? now : p->brightFrom) * 256;
        if (p->brightTo != PROC_NONE)
            ch->bg.brightEnd = p->brightTo * 256;
    }
    // Blur follows the permission for brightness and does not depend on brightOn.
    ch->bg.blurOn = p->blur && brightAllowed;
    ch->bg.stepsLeft = p->steps;
    return PROC_STAY;
}

void ProcBg_Tick(Task* task, int32_t channel) {
    ProcessChannel* ch = ChannelOf(task, channel);
    if (--ch->bg.stepsLeft <= 0)
        Proc_Start(task, channel, ch->current + 1);
}

void ProcBg_Apply(Task* task, int32_t channel) {
    ProcessChannel* ch = ChannelOf(task, channel);
    // There is no update stage here: each call covers one part in stepsLeft of the remaining way,
    // and with one step left it reaches the end.
    const int32_t n = AtLeast1(ch->bg.stepsLeft);
    ProcActorSlot slot;
    const int hasSlot = ActorSlot(task, &slot);
    if (hasSlot && slot.side == 0) {
        if (ch->bg.aheadXOn) {
            ch->bg.aheadX = Approach(ch->bg.aheadX, ch->bg.aheadXEnd, n);
            BattleMap.aheadOverX = ch->bg.aheadX;
        }
        if (ch->bg.aheadYOn) {
            ch->bg.aheadY = Approach(ch->bg.aheadY, ch->bg.aheadYEnd, n);
            BattleMap.aheadOverY = ch->bg.aheadY;
        }
    }
    // While the actor is out of view the zoom neither shows nor advances, so it resumes from where
    // it stopped.
    if (ch->bg.zoomOn && hasSlot && slot.actorTask &&
        (!ProcHooks.actorInView || ProcHooks.actorInView(slot.actorTask))) {
        ch->bg.zoom = Approach(ch->bg.zoom, ch->bg.zoomEnd, n);
        if (ProcHooks.zoomBySpeed)
            ProcHooks.zoomBySpeed(PROC_CTRL_SLOT, ch->bg.zoom, BattleMap.baseZoom, 0, 0);
    }
    if (ch->bg.brightOn) {
        ch->bg.bright = Approach(ch->bg.bright, ch->bg.brightEnd, n);
        if (ProcHooks.brightSlotHold)
            ProcHooks.brightSlotHold(PROC_CTRL_SLOT, ch->bg.bright);
    }
    // The blur is asked for again at every apply while the step is current.
    if (ch->bg.blurOn && ProcHooks.setBlur)
        ProcHooks.setBlur(1);
}

// ---------------------------------------------------------------------------
// FRAME.

namespace {

int32_t FramePercent(uint8_t mode, int32_t value, int32_t channelPercent) {
    if (mode == PROC_FRAME_VALUE)
        return value;
    if (mode == PROC_FRAME_ADD)
        return channelPercent + value;
    // The slot holds percent times 256, so 25600 comes back as 100.
    return SpeedSlotValue(PROC_CTRL_SLOT) / 256;
}

// Steps 3 and 4 of the start: the object takes over the slow motion when it
// may and no other object's slower one holds. 1 when it took over.
int FrameTakeOver(Task* task, const ProcessChannel* ch, int mayTakeOver) {
    const int32_t causer = SlowCauser();
    // A slowdown held by another object gives way only to a slower one. Against 50 percent
    // (12800), 60 (15360) and an equal 50 are turned down, while 30 (7680) goes through.
    if (causer != -1 && causer != task->index &&
        int64_t(ch->frame.percent) * 256 >= SpeedSlotValue(PROC_CTRL_SLOT))
        return 0;
    if (!mayTakeOver)
        return 0;
    // Above 50 percent the slot is held at full speed: 60 gives 25600, whereas 50 gives 12800.
    if (ProcHooks.speedSlotHold)
        ProcHooks.speedSlotHold(PROC_CTRL_SLOT,
                                (ch->frame.percent > 50 ? 100 : ch->frame.percent) * 256);
    if (ProcHooks.setSlowCauser)
        ProcHooks.setSlowCauser(task->index);
    return 1;
}

int FrameMayTakeOver(Task* task, ProcActorSlot* slot, int* hasSlot) {
    *hasSlot = ActorSlot(task, slot);
    // Objects that are not actors may take over, as may the player and an actor in an enhanced
    // move or its chain.
    return !IsActor(task, *hasSlot) || slot->isPlayer || EnhancedMove(task);
}

}  // namespace

int32_t ProcFrame_Start(Task* task, int32_t channel, int32_t*) {
    ProcessChannel* ch = ChannelOf(task, channel);
    const auto* p = static_cast<const ProcFrame*>(CurrentParams(ch, PROC_FRAME));
    if (!p)
        p = DefaultsFrame();
    ch->frame.params = p;
    ch->frame.percent = FramePercent(p->fromMode, p->from, ch->frame.percent);
    // An added end builds on the start value just computed: from 100 percent, adding -50 and then
    // -20 gives a start of 50 and an end of 30.
    ch->frame.target = FramePercent(p->toMode, p->to, ch->frame.percent);
    ch->frame.framesLeft = p->frames;
    ProcActorSlot slot;
    int hasSlot = 0;
    const int may = FrameMayTakeOver(task, &slot, &hasSlot);
    // FrameTakeOver stands first in the condition because it has to run for every side; behind the
    // other tests it would be skipped by short-circuit evaluation. When side 1 takes over, the
    // player's susceptibility is set to 0.
    if (FrameTakeOver(task, ch, may) && hasSlot && slot.side == 1 && ProcHooks.playerActor &&
        ProcHooks.setSusceptibility) {
        if (Task* player = ProcHooks.playerActor())
            ProcHooks.setSusceptibility(player, PROC_CTRL_SLOT, 0);
    }
    if (ProcHooks.setSusceptibility)
        ProcHooks.setSusceptibility(task, PROC_CTRL_SLOT, p->susceptibility);
    // Comes last, after the speed slot and the susceptibility have been set.
    if (ProcHooks.calcStepFrames)
        ProcHooks.calcStepFrames(task);
    return PROC_STAY;
}

void ProcFrame_Apply(Task* task, int32_t channel) {
    ProcessChannel* ch = ChannelOf(task, channel);
    // Uses the frames left before the count falls, so a step of one frame reaches its target in
    // its only apply.
    ch->frame.percent =
        Approach(ch->frame.percent, ch->frame.target, AtLeast1(ch->frame.framesLeft));
    ProcActorSlot slot;
    int hasSlot = 0;
    // Tried again every frame, so the object can still gain the slow motion after a slower holder
    // lets go. The susceptibilities are not set again.
    FrameTakeOver(task, ch, FrameMayTakeOver(task, &slot, &hasSlot));
    // FRAME counts frames and not steps, which is why the count is here and its tick does nothing.
    if (--ch->frame.framesLeft <= 0)
        Proc_Start(task, channel, ch->current + 1);
}

// ---------------------------------------------------------------------------
// WAVE and VOICE.

int32_t ProcWave_Start(Task* task, int32_t channel, int32_t* next) {
    ProcessChannel* ch = ChannelOf(task, channel);
    const SeChoice* c = static_cast<const SeChoice*>(CurrentParams(ch, PROC_WAVE));
    // With the switch off the step stays current, and as its tick does nothing the channel waits
    // here.
    if (GameMode == GM_BATTLE_READY && ProcHooks.seSwitch && !ProcHooks.seSwitch())
        return PROC_STAY;
    ProcessState* s = StateOf(task);
    if (c && c->ids && c->count > 0) {
        const int32_t id = c->count >= 2 ? c->ids[Sys_Rand() % c->count] : c->ids[0];
        // Loop and drop use the first id and never the random one, so a later drop names the same
        // sound that the loop started.
        const int32_t first = c->ids[0];
        if (c->mode == SE_CHOICE_ONCE) {
            // The draw is 0 to 99, so a probability of 100 always plays and 0 never does.
            if (c->probability > Sys_Rand() % 100)
                Se_Play(id, 0);
        } else if (c->mode == SE_CHOICE_LOOP && first >= 0) {
            // One pass finds both whether the sound is already looping for this object and the
            // first free slot. When no slot is free the sound is not started, because nothing
            // could stop it later.
            int held = 0, free = -1;
            for (int32_t i = 0; i < PROC_LOOPED_SE; ++i) {
                held |= s->loopedSe[i] == first;
                if (free < 0 && s->loopedSe[i] < 0)
                    free = i;
            }
            if (!held && free >= 0) {
                s->loopedSe[free] = first;
                Se_Play(first, 1);
            }
        } else if (c->mode == SE_CHOICE_DROP && first >= 0) {
            // Only a sound that this object holds is stopped; an id that is not in its table is
            // ignored.
            for (int32_t i = 0; i < PROC_LOOPED_SE; ++i) {
                if (s->loopedSe[i] == first) {
                    Se_Stop(first, 1);
                    s->loopedSe[i] = -1;
                    break;
                }
            }
        }
    }
    *next = ch->current + 1;
    // PROC_GOTO leads to the same step as PROC_NEXT would, but makes Proc_Start return PROC_STAY
    // even when the list ends here.
    return PROC_GOTO;
}

int32_t ProcVoice_Start(Task* task, int32_t channel, int32_t* next) {
    ProcessChannel* ch = ChannelOf(task, channel);
    const VoiceChoice* c = static_cast<const VoiceChoice*>(CurrentParams(ch, PROC_VOICE));
    // Either switch being off parks the channel on this step, as with WAVE.
    if (ProcHooks.battleVoiceOn && !ProcHooks.battleVoiceOn())
        return PROC_STAY;
    if (GameMode == GM_BATTLE_READY && ProcHooks.voiceSwitch && !ProcHooks.voiceSwitch())
        return PROC_STAY;
    if (c)
        VoiceChoice_Play(ProcHooks.voiceSpeaker ? ProcHooks.voiceSpeaker(task) : nullptr, c);
    *next = ch->current + 1;
    return PROC_GOTO;
}

// ---------------------------------------------------------------------------
// The rows.

namespace {
// Proc_Tick finishes a channel whose kind has no tick handler. This one keeps FRAME, WAVE and
// VOICE current without counting anything.
void NoTick(Task*, int32_t) {}
}  // namespace

// Indexed by ProcKind, with the columns start, tick, apply and update. LOOP and JUMP can do
// without a tick, because their start handlers always send the channel to another step.
const ProcessOps ProcOps[PROC_KIND_COUNT] = {
    {ProcSprite_Start, ProcSprite_Tick, nullptr, nullptr},
    {ProcZoom_Start, ProcZoom_Tick, ProcZoom_Apply, ProcZoom_Update},
    {ProcAttr_Start, ProcAttr_Tick, ProcAttr_Apply, ProcAttr_Update},
    {ProcYure_Start, ProcYure_Tick, nullptr, nullptr},
    {ProcBg_Start, ProcBg_Tick, ProcBg_Apply, nullptr},
    {ProcFrame_Start, NoTick, ProcFrame_Apply, nullptr},
    {ProcWave_Start, NoTick, nullptr, nullptr},
    {ProcVoice_Start, NoTick, nullptr, nullptr},
    {ProcWait_Start, ProcWait_Tick, nullptr, nullptr},
    {ProcLoop_Start, nullptr, nullptr, nullptr},
    {ProcJump_Start, nullptr, nullptr, nullptr},
};

// The row number is the mode stored in ATTR steps, so rows must keep their places; one inserted in
// the middle would change the look of existing data.
const AttrModeRow AttrModes[ATTR_MODE_COUNT] = {
    {0, ATTR_VALUE_NONE, 0, 0, 0, "ﾉｰﾏﾙ（透明色ON）"},
    {BLEND_NOKEY, ATTR_VALUE_NONE, 0, 0, 0, "ﾉｰﾏﾙ（透明色OFF）"},
    {BLEND_HALF, ATTR_VALUE_NONE, 0, 0, 0, "半透明"},
    {BLEND_ADD, ATTR_VALUE_NONE, 0, 0, 0, "加算（100%）"},
    {BLEND_ADD50, ATTR_VALUE_NONE, 0, 0, 0, "加算（50%）"},
    {BLEND_ADD25, ATTR_VALUE_NONE, 0, 0, 0, "加算（25%）"},
    {BLEND_SUB, ATTR_VALUE_NONE, 0, 0, 0, "減算（100%）"},
    {BLEND_SUB50, ATTR_VALUE_NONE, 0, 0, 0, "減算（50%）"},
    {BLEND_SUB25, ATTR_VALUE_NONE, 0, 0, 0, "減算（25%）"},
    {BLEND_ALPHA, ATTR_VALUE_LEVEL, 0, 31, 0, "αﾌﾞﾚﾝﾄﾞ"},
    {BLEND_ALPHA_ADD, ATTR_VALUE_LEVEL, 0, 63, 0, "αﾌﾞﾚﾝﾄﾞ（加算）"},
    {BLEND_DARKEN, ATTR_VALUE_LEVEL, 0, 31, 0, "αﾌﾞﾚﾝﾄﾞ（黒と）"},
    {BLEND_RGB, ATTR_VALUE_COLOUR, 0, 31, 0, "RGB"},
    {BLEND_RGB_ALPHA, ATTR_VALUE_COLOUR, 0, 31, 0, "RGB＋α"},
    {BLEND_RGB_ALPHA_ADD, ATTR_VALUE_COLOUR, 0, 63, 0, "RGB＋加算α"},
    {BLEND_FILL, ATTR_VALUE_COLOUR, 0, 31, 0, "塗りつぶし"},
    {BLEND_TILE, ATTR_VALUE_LEVEL, 0, 31, 0, "ﾀｲﾙﾊﾟﾀｰﾝ"},
    {BLEND_FADE, ATTR_VALUE_LEVEL, 0, 62, 0, "ﾌｪｰﾄﾞ"},
};

// ---------------------------------------------------------------------------
// Colour flash.

namespace {

void FlashRgb(int32_t spr, int32_t r, int32_t g, int32_t b) {
    SprObj_SetColor(spr, BLEND_RGB, r, g, b);
}

// Writes to the sprite only and not to the saved look, so the flash can be undone.
void FlashFade(int32_t spr, int32_t level) {
    if (SpriteObject* o = SprObj_Get(spr)) {
        o->mode = BLEND_FADE;
        o->p1 = uint16_t(level);
    }
}

}  // namespace

void Flash_Set(Task* task, int32_t mode, int32_t count) {
    ProcessState* s = StateOf(task);
    if (!s)
        return;
    const int32_t spr = TASK_MainSprite(task);
    SpriteObject* o = SprObj_Get(spr);
    // Asking for the mode that is already running turns the flash off.
    if (mode == s->flashMode)
        mode = 0;
    ProcActorSlot slot;
    // At a speed modifier of -1000 or below no flash can start, and a running one ends.
    if (ActorSlot(task, &slot) && slot.speedModifier <= -1000) {
        mode = 0;
    } else if (mode != 0) {
        // The look to come back to is the one before any flash: a flash
        // that replaces another keeps it.
        if (s->flashMode == 0 && o) {
            s->savedMode = uint32_t(o->mode);
            s->savedP1 = o->p1;
            s->savedP2 = o->p2;
        }
        s->flashCount = count;
    }
    // Mode 0 is recorded before the look is put back, so from here on attribute steps write to the
    // sprite again.
    s->flashMode = int8_t(mode);
    switch (mode) {
        // The saved look is put back even if no flash was running, so it must be current at all
        // times; PutLook sees to that for the attribute steps.
        case 0:
            if (o) {
                o->mode = int32_t(s->savedMode);
                o->p1 = uint16_t(s->savedP1);
                o->p2 = uint16_t(s->savedP2);
            }
            break;
        case 1:
            FlashRgb(spr, 31, 0, 0);
            break;
        case 2:
            FlashRgb(spr, 31, 20, 16);
            break;
        case 3:
            FlashRgb(spr, 31, 0, 0);
            break;
        case 4:
            // The random part makes the shade vary between calls: green falls between 15 and 30.
            FlashRgb(spr, 10, 15 + Sys_Rand() % 16, 0);
            break;
        case 5:
            FlashRgb(spr, 0, 0, 30);
            break;
        case 6:
            FlashRgb(spr, 10, 10, 15 + Sys_Rand() % 16);
            break;
        case 7:
            FlashRgb(spr, 20, 31, 31);
            break;
        case 8:
            FlashRgb(spr, 20, 25, 31);
            break;
        case 9:
            FlashFade(spr, 40 + Sys_Rand() % 8);
            break;
        case 10:
            FlashFade(spr, 48 + Sys_Rand() % 8);
            break;
        default:
            break;
    }
}

// Modes 2, 3, 7 and 8 blink here frame by frame; the others keep what Flash_Set drew. The count
// then runs down for every mode.
void Flash_Update(Task* task) {
    ProcessState* s = StateOf(task);
    if (!s || s->flashMode == 0)
        return;
    const int32_t spr = TASK_MainSprite(task);
    static const int32_t colours[9][2][3] = {
        {},
        {},
        {{0, 31, 0}, {15, 31, 15}},  // 2
        {{31, 0, 0}, {31, 0, 31}},   // 3
        {},
        {},
        {},
        {{15, 31, 31}, {0, 31, 31}},  // 7
        {{20, 25, 31}, {8, 8, 31}},   // 8
    };
    const int32_t mode = s->flashMode;
    if (mode == 2 || mode == 3 || mode == 7 || mode == 8) {
        const int32_t frame = ProcHooks.frameCounter ? ProcHooks.frameCounter() : 0;
        // The second remainder keeps the phase within 0 to 2 for a negative counter too: -1 gives
        // 2. Phases 0 and 1 show the two colours and phase 2 the plain sprite.
        const int32_t phase = ((frame % 3) + 3) % 3;
        if (phase == 2) {
            if (SpriteObject* o = SprObj_Get(spr))
                o->mode = 0;
        } else {
            const int32_t* c = colours[mode][phase];
            FlashRgb(spr, c[0], c[1], c[2]);
        }
    }
    const int32_t speed = ProcHooks.speedPercent ? ProcHooks.speedPercent(task) : 100;
    // At speed 0 the flash is frozen: it keeps blinking but does not run out.
    if (speed == 0)
        return;
    // The count is in percent of a frame. A count of 300 at speed 100 falls to 0 in three calls
    // and the fourth ends the flash; at speed 50 it takes six calls and the seventh.
    if (s->flashCount > 0)
        s->flashCount -= speed;
    else
        Flash_Set(task, 0, 0);
}
