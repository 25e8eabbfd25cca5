/*
 * Manages process steps and their lists as plain data: allocation with defaults, deep copy,
 * release, stored transfer and counting by kind. A step's kind word decides what its untyped
 * parameter block is, so the functions here switch on kind, take the size from Proc_ParamSize and
 * treat size 0 as a kind without a block. The list functions build on the step functions and
 * expect steps that are either filled or zeroed, because freeing reads both kind and params. WAVE
 * and VOICE blocks own further memory and take their own free, clone, read and write calls instead
 * of the plain field transfer.
 */
#include "engine/procdata.h"

#include <cstring>

#include "engine/storedio.h"
#include "platform/io/debug.h"
#include "platform/io/memory.h"

namespace {

// One field list per kind serves both directions: a StoredIO built with true writes and one built
// with false reads. The order of the calls is therefore the stored layout, and moving or adding a
// call changes how existing data is read.
void Fields(StoredIO& io, ProcSprite& p) {
    io.Field(p.flags);
    io.Field(p.obj);
    io.Field(p.anim);
    io.Field(p.animStep);
    io.Field(p.showSteps);
    io.Field(p.priority);
    io.Field(p.unread14);
    io.Field(p.unread16);
    io.Field(p.launch);
}
void Fields(StoredIO& io, ProcZoom& p) {
    io.Field(p.flags);
    io.Field(p.from);
    io.Field(p.fromMax);
    io.Field(p.to);
    io.Field(p.toMax);
    io.Field(p.steps);
    io.Field(p.stepsMax);
}
void Fields(StoredIO& io, ProcAttr& p) {
    io.Field(p.mode);
    io.Field(p.steps);
    io.Field(p.levelFrom);
    io.Field(p.levelTo);
    io.Field(p.redFrom);
    io.Field(p.greenFrom);
    io.Field(p.blueFrom);
    io.Field(p.redTo);
    io.Field(p.greenTo);
    io.Field(p.blueTo);
}
void Fields(StoredIO& io, ProcYure& p) {
    io.Field(p.unread);
    io.Field(p.mode);
    io.Field(p.ampFrom);
    io.Field(p.ampTo);
    io.Field(p.steps);
    io.Field(p.stepsMax);
}
void Fields(StoredIO& io, ProcBg& p) {
    io.Field(p.aheadXFrom);
    io.Field(p.aheadXTo);
    io.Field(p.aheadYFrom);
    io.Field(p.aheadYTo);
    io.Field(p.brightFrom);
    io.Field(p.brightTo);
    io.Field(p.zoomFrom);
    io.Field(p.zoomTo);
    io.Field(p.blur);
    io.Field(p.steps);
}
// The padding goes through as fields of its own, so the stored form has the 20 bytes of the
// structure: 1 + 3 + 4 + 1 + 3 + 4 + 2 + 2.
void Fields(StoredIO& io, ProcFrame& p) {
    io.Field(p.fromMode);
    io.Field(p.pad1);
    io.Field(p.from);
    io.Field(p.toMode);
    io.Field(p.pad2);
    io.Field(p.to);
    io.Field(p.susceptibility);
    io.Field(p.frames);
}
void Fields(StoredIO& io, ProcWait& p) {
    io.Field(p.steps);
}
void Fields(StoredIO& io, ProcLoop& p) {
    io.Field(p.count);
    io.Field(p.target);
}
void Fields(StoredIO& io, ProcJump& p) {
    io.Field(p.n);
}

// The fixed kinds' parameter transfer.
template <class T>
void Transfer(StoredIO& io, void* block) {
    // The cast is unchecked, so T must be the structure that belongs to the step's kind;
    // TransferFixed makes that choice.
    Fields(io, *static_cast<T*>(block));
}

// Gives false, with nothing transferred, for WAVE, VOICE and unknown kinds. Proc_WriteStep and
// Proc_ReadStep branch off for those before they come here, which is why they do not look at the
// result.
bool TransferFixed(StoredIO& io, uint32_t kind, void* block) {
    switch (kind) {
        case PROC_SPRITE:
            Transfer<ProcSprite>(io, block);
            break;
        case PROC_ZOOM:
            Transfer<ProcZoom>(io, block);
            break;
        case PROC_ATTR:
            Transfer<ProcAttr>(io, block);
            break;
        case PROC_YURE:
            Transfer<ProcYure>(io, block);
            break;
        case PROC_BG:
            Transfer<ProcBg>(io, block);
            break;
        case PROC_FRAME:
            Transfer<ProcFrame>(io, block);
            break;
        case PROC_WAIT:
            Transfer<ProcWait>(io, block);
            break;
        case PROC_LOOP:
            Transfer<ProcLoop>(io, block);
            break;
        case PROC_JUMP:
            Transfer<ProcJump>(io, block);
            break;
        default:
            return false;
    }
    return true;
}

// The block must have at least Proc_ParamSize(kind) bytes. An unknown kind leaves it untouched, so
// such a block keeps whatever its allocation put there.
void InitParams(uint32_t kind, void* block) {
    switch (kind) {
        case PROC_SPRITE:
            ProcSprite_Init(static_cast<ProcSprite*>(block));
            break;
        case PROC_ZOOM:
            ProcZoom_Init(static_cast<ProcZoom*>(block));
            break;
        case PROC_ATTR:
            ProcAttr_Init(static_cast<ProcAttr*>(block));
            break;
        case PROC_YURE:
            ProcYure_Init(static_cast<ProcYure*>(block));
            break;
        case PROC_BG:
            ProcBg_Init(static_cast<ProcBg*>(block));
            break;
        case PROC_FRAME:
            ProcFrame_Init(static_cast<ProcFrame*>(block));
            break;
        case PROC_WAVE:
            SeChoice_Init(static_cast<SeChoice*>(block));
            break;
        case PROC_VOICE:
            VoiceChoice_Init(static_cast<VoiceChoice*>(block));
            break;
        case PROC_WAIT:
            ProcWait_Init(static_cast<ProcWait*>(block));
            break;
        case PROC_LOOP:
            ProcLoop_Init(static_cast<ProcLoop*>(block));
            break;
        case PROC_JUMP:
            ProcJump_Init(static_cast<ProcJump*>(block));
            break;
        default:
            break;
    }
}

}  // namespace

// The pointer is borrowed from the step and goes stale when the step is freed, initialised again
// or copied over.
ProcSprite* Proc_Sprite(const ProcessStep* step) {
    return step && step->kind == PROC_SPRITE ? static_cast<ProcSprite*>(step->params) : nullptr;
}
SeChoice* Proc_Wave(const ProcessStep* step) {
    return step && step->kind == PROC_WAVE ? static_cast<SeChoice*>(step->params) : nullptr;
}
VoiceChoice* Proc_Voice(const ProcessStep* step) {
    return step && step->kind == PROC_VOICE ? static_cast<VoiceChoice*>(step->params) : nullptr;
}

// ===========================================================================
// Defaults.

void ProcSprite_Init(ProcSprite* p) {
    p->flags = 2;
    p->obj = 0;
    p->anim = 0;
    p->animStep = 0;
    p->showSteps = 1;
    p->priority = 0;
    p->unread14 = 0;
    p->unread16 = 0;
    std::memset(p->launch, 0, sizeof p->launch);
}

void ProcZoom_Init(ProcZoom* p) {
    p->flags = 0;
    // With both maxima at -999 no random range is drawn, so a new step holds the scale at 256 for
    // one step.
    p->from = 256;
    p->fromMax = -999;
    p->to = 256;
    p->toMax = -999;
    p->steps = 1;
    p->stepsMax = -999;
}

void ProcAttr_Init(ProcAttr* p) {
    p->mode = 0;
    p->steps = 1;
    p->levelFrom = p->levelTo = -999;
    p->redFrom = p->greenFrom = p->blueFrom = -999;
    p->redTo = p->greenTo = p->blueTo = -999;
}

void ProcYure_Init(ProcYure* p) {
    p->unread = 0;
    p->mode = 1;
    // The new shake fades out, from amplitude 256 to 0.
    p->ampFrom = 256;
    p->ampTo = 0;
    p->steps = 1;
    p->stepsMax = -999;
}

void ProcBg_Init(ProcBg* p) {
    // The from fields and the to fields start with different markers, -998 and -999, so code that
    // tests for one does not catch the other.
    p->aheadXFrom = p->aheadYFrom = p->brightFrom = p->zoomFrom = -998;
    p->aheadXTo = p->aheadYTo = p->brightTo = p->zoomTo = -999;
    p->blur = 0;
    p->steps = 1;
}

void ProcFrame_Init(ProcFrame* p) {
    // Clearing the whole structure also clears pad1 and pad2, which are written out with the other
    // fields.
    std::memset(p, 0, sizeof *p);
    p->susceptibility = 100;
    p->frames = 1;
}

void ProcWait_Init(ProcWait* p) {
    p->steps = 1;
}
void ProcLoop_Init(ProcLoop* p) {
    // With count 2 and target 0 the steps from the list's start up to the LOOP run twice: the
    // first arrival jumps back, the second goes on.
    p->count = 2;
    p->target = 0;
}
void ProcJump_Init(ProcJump* p) {
    // With n of 1 the JUMP simply goes on with the next step.
    p->n = 1;
}

// ===========================================================================
// Steps.

uint32_t Proc_ParamSize(uint32_t kind) {
    // A new kind needs a row here as well as in InitParams and, if its size is fixed, in
    // TransferFixed. Without it the size is 0, and the step is created, copied and stored as a
    // bare kind word.
    switch (kind) {
        case PROC_SPRITE:
            return sizeof(ProcSprite);
        case PROC_ZOOM:
            return sizeof(ProcZoom);
        case PROC_ATTR:
            return sizeof(ProcAttr);
        case PROC_YURE:
            return sizeof(ProcYure);
        case PROC_BG:
            return sizeof(ProcBg);
        case PROC_FRAME:
            return sizeof(ProcFrame);
        case PROC_WAVE:
            return sizeof(SeChoice);
        case PROC_VOICE:
            return sizeof(VoiceChoice);
        case PROC_WAIT:
            return sizeof(ProcWait);
        case PROC_LOOP:
            return sizeof(ProcLoop);
        case PROC_JUMP:
            return sizeof(ProcJump);
        default:
            return 0;
    }
}

uint32_t Proc_GetParamSize(uint32_t kind) {
    return Proc_ParamSize(kind);
}

void Proc_FreeStep(ProcessStep* step) {
    if (!step || !step->params)
        return;
    // The ids hang on the block, so they have to go before the block does. The kind must still be
    // the one the block was made for, or the wrong release runs.
    if (step->kind == PROC_WAVE)
        SeChoice_Free(static_cast<SeChoice*>(step->params));
    else if (step->kind == PROC_VOICE)
        VoiceChoice_Free(static_cast<VoiceChoice*>(step->params));
    Mem_Free(&step->params);
}

int Proc_InitStep(ProcessStep* step, uint32_t kind, uint32_t size) {
    if (!step)
        return 0;
    // This comes before the new kind is set, because Proc_FreeStep picks the release by the old
    // kind.
    Proc_FreeStep(step);
    step->kind = kind;
    uint32_t n = Proc_ParamSize(kind);
    // The caller's size can only enlarge the block: for WAIT, 0 still gives 4 bytes and 16 gives
    // 16. An unknown kind with a size above 0 gets a block that no Init fills.
    if (size > n)
        n = size;
    if (n == 0)
        return 1;
    step->params = Mem_Alloc(n);
    if (!step->params) {
        Sys_DebugPrint("Proc_InitStep: no memory for a step of kind %u", unsigned(kind));
        return 0;
    }
    InitParams(kind, step->params);
    return 1;
}

int Proc_CopyStep(ProcessStep* dst, const ProcessStep* src) {
    if (!dst || !src)
        return 0;
    // Copying a step onto itself has to stop here, since the next call would free the very block
    // that is to be copied.
    if (dst == src)
        return 1;
    Proc_FreeStep(dst);
    dst->kind = src->kind;
    // The size comes from the kind and not from the source's allocation, so extra bytes asked for
    // in Proc_InitStep are not carried over, and an unknown kind is copied without its block.
    const uint32_t n = Proc_ParamSize(src->kind);
    if (n == 0 || !src->params)
        return 1;
    dst->params = Mem_Alloc(n);
    if (!dst->params)
        return 0;
    // A byte copy of a choice would leave two steps pointing at the same ids, and both would free
    // them. The Clone calls give dst its own.
    if (src->kind == PROC_WAVE) {
        if (!SeChoice_Clone(static_cast<SeChoice*>(dst->params),
                            static_cast<const SeChoice*>(src->params)))
            return 0;
    } else if (src->kind == PROC_VOICE) {
        if (!VoiceChoice_Clone(static_cast<VoiceChoice*>(dst->params),
                               static_cast<const VoiceChoice*>(src->params)))
            return 0;
    } else {
        std::memcpy(dst->params, src->params, n);
    }
    return 1;
}

int Proc_WriteStep(DataStream* stream, int32_t* result, const ProcessStep* step) {
    StoredIO io(stream, result, true);
    // The kind goes out through a local, because step is const while Field also serves reading and
    // needs something it could store into.
    uint32_t kind = step->kind;
    io.Field(kind);
    if (!io.ok())
        return 0;
    // A kind without parameters is stored as its 4-byte kind word alone, the smallest form
    // ProcList_Read reckons with.
    if (Proc_ParamSize(kind) == 0)
        return 1;
    if (kind == PROC_WAVE || kind == PROC_VOICE) {
        // A choice without its block is written as an empty one.
        SeChoice se;
        VoiceChoice voice;
        if (kind == PROC_WAVE) {
            const SeChoice* c = static_cast<const SeChoice*>(step->params);
            if (!c) {
                // The Init functions expect a zero-filled record, and a local one starts with
                // undefined bytes.
                std::memset(&se, 0, sizeof se);
                SeChoice_Init(&se);
                c = &se;
            }
            return SeChoice_Write(stream, result, c);
        }
        const VoiceChoice* c = static_cast<const VoiceChoice*>(step->params);
        if (!c) {
            std::memset(&voice, 0, sizeof voice);
            VoiceChoice_Init(&voice);
            c = &voice;
        }
        return VoiceChoice_Write(stream, result, c);
    }
    // A fixed kind without its block is written with its defaults.
    alignas(8) uint8_t defaults[64] = {};
    void* block = step->params;
    if (!block) {
        // The 64 bytes of the buffer cover the largest fixed kind, ProcAttr with 40. A fixed kind
        // above 64 bytes would need a larger buffer here.
        InitParams(kind, defaults);
        block = defaults;
    }
    TransferFixed(io, kind, block);
    return io.ok() ? 1 : 0;
}

int Proc_ReadStep(DataStream* stream, int32_t* result, ProcessStep* step) {
    StoredIO io(stream, result, false);
    // The old pointer is dropped and not freed, so the step must hold nothing when it comes in.
    // Clearing it first also leaves a step that can be freed if the kind cannot be read.
    step->params = nullptr;
    io.Field(step->kind);
    if (!io.ok())
        return 0;
    const uint32_t n = Proc_ParamSize(step->kind);
    if (n == 0)
        return 1;
    step->params = Mem_Alloc(n);
    if (!step->params) {
        Sys_DebugPrint("Proc_ReadStep: no memory");
        return 0;
    }
    // Choices read on from the stream themselves, right behind the kind word already taken. After
    // a failure the allocated block stays with the step for the caller's cleanup.
    if (step->kind == PROC_WAVE)
        return SeChoice_Read(stream, result, static_cast<SeChoice*>(step->params));
    if (step->kind == PROC_VOICE)
        return VoiceChoice_Read(stream, result, static_cast<VoiceChoice*>(step->params));
    TransferFixed(io, step->kind, step->params);
    return io.ok() ? 1 : 0;
}

// ===========================================================================
// Lists.

int ProcList_Add(ProcessStep** steps, int32_t* count, int32_t index) {
    // The insert receives the address of the array pointer and may move the array, so pointers to
    // steps taken before this call must not be used after it.
    if (!Arr_Insert(steps, count, index, sizeof(ProcessStep)))
        return 0;
    // The slot can still hold the bytes of a neighbour that was shifted. Left in place, two steps
    // would own one block and it would be freed twice.
    std::memset(&(*steps)[index], 0, sizeof(ProcessStep));
    return 1;
}

int ProcList_Remove(ProcessStep** steps, int32_t* count, int32_t index) {
    if (index >= *count)
        return 0;
    // Parameters go first, because the pointers to them are lost once the array closes the gap.
    // With 5 steps, index 2 frees the range 2 to 3 and index -1 the range 0 to 5, the end not
    // included.
    if (*steps) {
        const int32_t first = index < 0 ? 0 : index;
        const int32_t end = index < 0 ? *count : index + 1;
        for (int32_t i = first; i < end; ++i)
            Proc_FreeStep(&(*steps)[i]);
    }
    return Arr_Delete(steps, count, index, sizeof(ProcessStep));
}

void ProcList_Free(ProcessList* list) {
    if (!list)
        return;
    ProcList_Remove(&list->steps, &list->count, -1);
    list->steps = nullptr;
    list->count = 0;
}

int ProcList_Copy(ProcessList* dst, const ProcessList* src) {
    if (!dst || !src)
        return 0;
    if (dst == src)
        return 1;
    ProcList_Free(dst);
    // Taken before the early return, so an empty source still hands over its word.
    dst->storedRef = src->storedRef;
    if (src->count <= 0 || !src->steps)
        return 1;
    dst->steps = static_cast<ProcessStep*>(Mem_Alloc(size_t(src->count) * sizeof(ProcessStep)));
    if (!dst->steps)
        return 0;
    // Set before the loop, so that after a failed step ProcList_Free still reaches what was
    // copied. It also relies on the fresh array being zero-filled, since Proc_CopyStep frees its
    // target first.
    dst->count = src->count;
    for (int32_t i = 0; i < src->count; ++i) {
        if (!Proc_CopyStep(&dst->steps[i], &src->steps[i]))
            return 0;
    }
    return 1;
}

int ProcList_Write(DataStream* stream, int32_t* result, const ProcessList* list) {
    // A list without an array writes nothing and counts as success.
    for (int32_t i = 0; list->steps && i < list->count; ++i) {
        if (!Proc_WriteStep(stream, result, &list->steps[i]))
            return 0;
    }
    return 1;
}

int ProcList_Read(DataStream* stream, int32_t* result, ProcessList* list, int32_t count) {
    StoredIO io(stream, result, false);
    list->count = 0;
    list->steps = nullptr;
    // The count comes from stored data, so it is held against the data before it sizes an
    // allocation: 100 steps need at least 400 bytes.
    if (!io.CountFits(count, PROC_STEP_MIN_STORED, "ProcList_Read"))
        return 0;
    if (count == 0)
        return 1;
    list->steps = static_cast<ProcessStep*>(Mem_Alloc(size_t(count) * sizeof(ProcessStep)));
    if (!list->steps) {
        Sys_DebugPrint("ProcList_Read: no memory for %d steps", int(count));
        return 0;
    }
    // As in ProcList_Copy, the full count is set first, and steps not yet read stay empty and can
    // be freed.
    list->count = count;
    for (int32_t i = 0; i < count; ++i) {
        if (!Proc_ReadStep(stream, result, &list->steps[i]))
            return 0;
    }
    return 1;
}

int32_t ProcList_CountKind(const ProcessList* list, uint32_t kind) {
    int32_t n = 0;
    for (int32_t i = 0; list && list->steps && i < list->count; ++i)
        n += list->steps[i].kind == kind;
    return n;
}

int32_t ProcList_FindNth(const ProcessList* list, int32_t n, uint32_t kind) {
    for (int32_t i = 0; list && list->steps && i < list->count; ++i) {
        // n falls only on a step of the wanted kind. For n of 2 with matches at 1 and 4 the result
        // is 4; an n of 0 or less finds nothing.
        if (list->steps[i].kind == kind && --n == 0)
            return i;
    }
    return -1;
}

int32_t ProcList_CountKindBefore(const ProcessList* list, int32_t index, uint32_t kind) {
    int32_t n = 0;
    // The step at index itself is not counted. With LOOP steps at 2 and 5, index 5 gives 1, which
    // is how ProcLoop_Start finds its counter.
    for (int32_t i = 0; list && list->steps && i < list->count && i < index; ++i)
        n += list->steps[i].kind == kind;
    return n;
}
