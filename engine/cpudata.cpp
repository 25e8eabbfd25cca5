/*
 * Keeps CPU behaviour data as an owned tree and copies, frees, writes and reads it: the block
 * holds patterns, a pattern holds steps and change elements, and a step holds change elements of
 * its own. Each level handles its own fields and passes the next level's function to the shared
 * list templates, so one call on the block reaches the whole tree. In the stream a record's head
 * carries the counts of its lists, and the lists follow it directly, depth first. Readers must
 * therefore take the lists in the order in which the writers put them.
 */
#include "engine/cpudata.h"

#include <cstring>

#include "engine/elemmodule.h"

using namespace elemmodule;

namespace {

// The stored head of a step; the change count goes through count (the
// element's own count is set when its list is allocated).
void StepFields(StoredIO& io, CpuStep& e, int32_t& count) {
    io.Field(e.flags);
    io.Field(e.action);
    io.Field(e.reserved);
    io.Field(e.counter);
    io.Field(e.set);
    io.Field(e.move);
    io.Field(e.checkTime);
    io.Field(e.interruptRate);
    io.Field(e.cancelRate);
    io.Field(count);
}

void PatternFields(StoredIO& io, CpuPattern& e, int32_t& steps, int32_t& chgs) {
    // The counts travel through the caller's variables because a stored count says how many
    // elements should follow, while the element's own count must match the array it really has.
    // Both lead the record, steps before changes, in the order in which the lists come after it.
    io.Field(steps);
    io.Field(chgs);
    io.Field(e.priority);
    io.Field(e.pad9);
    io.Field(e.weights);
    io.Field(e.pad26);
    io.Field(e.xFrom);
    io.Field(e.xTo);
    io.Field(e.yFrom);
    io.Field(e.yTo);
    io.Field(e.angleFrom);
    io.Field(e.angleTo);
    io.Field(e.modeMask);
    io.Field(e.ownState);
    io.Field(e.oppState);
    io.Field(e.pad55);
}

void DataFields(StoredIO& io, CpuData& e, int32_t& patterns) {
    io.Field(e.nearRange);
    io.Field(e.farRange);
    io.Field(e.nearQueue);
    io.Field(e.farQueue);
    io.Field(e.nearCost);
    io.Field(e.farCost);
    io.Field(patterns);
}

void FreeStep(CpuStep* e) {
    // Index -1 removes the whole list, and Chg_Remove frees the parameter block of each change on
    // the way.
    Chg_Remove(&e->chgs, &e->chgCount, -1);
}

void FreePattern(CpuPattern* e) {
    // Removing the steps runs FreeStep on each one, so their change lists go before the step array
    // that holds the pointers to them.
    CpuStep_Remove(&e->steps, &e->stepCount, -1);
    Chg_Remove(&e->chgs, &e->chgCount, -1);
}

}  // namespace

// ===========================================================================
// Steps.

void CpuStep_Init(CpuStep* e) {
    // Zeroing also sets the list pointer and its count to empty without freeing anything, so this
    // is for new elements, not for emptying a step in use.
    std::memset(e, 0, sizeof *e);
    e->set = -998;
}

int CpuStep_Copy(CpuStep* dst, const CpuStep* src) {
    if (!dst || !src)
        return 0;
    // Must come before FreeStep, which would otherwise destroy the list that is about to be
    // copied.
    if (dst == src)
        return 1;
    FreeStep(dst);
    std::memcpy(dst, src, sizeof *dst);
    // After the memcpy both steps point at the source's changes. Emptying the copy gives
    // ChgList_Copy the empty list it requires and keeps a later free of dst away from the source's
    // data.
    dst->chgs = nullptr;
    dst->chgCount = 0;
    return ChgList_Copy(&dst->chgs, &dst->chgCount, src->chgs, src->chgCount);
}

int CpuStep_Add(CpuStep** array, int32_t* count, int32_t index) {
    return Add(array, count, index, CpuStep_Init);
}

int CpuStep_Remove(CpuStep** array, int32_t* count, int32_t index) {
    return Remove(array, count, index, FreeStep);
}

int CpuStep_Write(DataStream* stream, int32_t* result, const CpuStep* e) {
    StoredIO io(stream, result, true);
    // A null list is written with count 0 whatever chgCount says, so the count in the head agrees
    // with the elements that follow.
    int32_t count = e->chgs ? e->chgCount : 0;
    StepFields(io, const_cast<CpuStep&>(*e), count);
    if (!io.ok())
        return 0;
    return ChgList_Write(stream, result, e->chgs, count);
}

int CpuStep_Read(DataStream* stream, int32_t* result, CpuStep* e) {
    StoredIO io(stream, result, false);
    int32_t count = 0;
    // Nulled before the first field is read, so that a failure in the head still leaves a step
    // that can be freed. The stored count stays in the local variable and is handed to
    // ChgList_Read, which fills the list and chgCount.
    e->chgs = nullptr;
    StepFields(io, *e, count);
    e->chgCount = 0;
    if (!io.ok())
        return 0;
    return ChgList_Read(stream, result, count, &e->chgs, &e->chgCount);
}

// ===========================================================================
// Patterns.

void CpuPattern_Init(CpuPattern* e) {
    // The pattern's two lists become empty through this as well, so it must not own lists yet. The
    // defaults below replace zeros; xTo, yTo and angleTo stay 0.
    std::memset(e, 0, sizeof *e);
    e->priority = 8;
    for (int16_t& w : e->weights)
        w = 1000;
    e->xFrom = e->yFrom = e->angleFrom = -998;
    e->modeMask = 2;
}

int CpuPattern_Copy(CpuPattern* dst, const CpuPattern* src) {
    if (!dst || !src)
        return 0;
    if (dst == src)
        return 1;
    FreePattern(dst);
    std::memcpy(dst, src, sizeof *dst);
    // Both lists are detached from the source before either is copied. If copying the steps fails,
    // the change list is not tried, and dst is left with an empty one and not with the source's
    // pointer.
    dst->steps = nullptr;
    dst->stepCount = 0;
    dst->chgs = nullptr;
    dst->chgCount = 0;
    return CopyList(&dst->steps, &dst->stepCount, src->steps, src->stepCount, CpuStep_Copy) &&
           ChgList_Copy(&dst->chgs, &dst->chgCount, src->chgs, src->chgCount);
}

int CpuPattern_Add(CpuPattern** array, int32_t* count, int32_t index) {
    return Add(array, count, index, CpuPattern_Init);
}

int CpuPattern_Remove(CpuPattern** array, int32_t* count, int32_t index) {
    return Remove(array, count, index, FreePattern);
}

int CpuPattern_Write(DataStream* stream, int32_t* result, const CpuPattern* e) {
    StoredIO io(stream, result, true);
    int32_t steps = e->steps ? e->stepCount : 0;
    int32_t chgs = e->chgs ? e->chgCount : 0;
    PatternFields(io, const_cast<CpuPattern&>(*e), steps, chgs);
    if (!io.ok())
        return 0;
    // Example: a pattern with two steps, the first with one change and the second with none, is
    // stored as pattern head, first step head, its change, second step head, then the pattern's
    // own changes.
    return WriteList(stream, result, e->steps, steps, CpuStep_Write) &&
           ChgList_Write(stream, result, e->chgs, chgs);
}

int CpuPattern_Read(DataStream* stream, int32_t* result, CpuPattern* e) {
    StoredIO io(stream, result, false);
    int32_t steps = 0, chgs = 0;
    e->steps = nullptr;
    e->chgs = nullptr;
    PatternFields(io, *e, steps, chgs);
    e->stepCount = 0;
    e->chgCount = 0;
    if (!io.ok())
        return 0;
    // CPU_STEP_STORED can be no more than a minimum per step, because CpuStep_Read goes on to take
    // the step's changes from the stream. The pattern's changes start where the last step ended,
    // so they cannot be read if a step fails.
    return ReadList(stream, result, steps, CPU_STEP_STORED, "CpuStep_Read", &e->steps,
                    &e->stepCount, CpuStep_Read) &&
           ChgList_Read(stream, result, chgs, &e->chgs, &e->chgCount);
}

// ===========================================================================
// The block.

void CpuData_Init(CpuData* e) {
    e->nearRange = 150;
    e->farRange = 300;
    e->nearQueue = -998;
    e->farQueue = -998;
    e->nearCost = 10;
    e->farCost = 50;
    e->patternCount = 0;
    e->patterns = nullptr;
}

void CpuData_Free(CpuData* e) {
    // Frees from the bottom up: CpuPattern_Remove applies FreePattern to each pattern, which in
    // turn clears the steps and all change lists.
    if (e)
        CpuPattern_Remove(&e->patterns, &e->patternCount, -1);
}

int CpuData_Copy(CpuData* dst, const CpuData* src) {
    if (!dst || !src)
        return 0;
    if (dst == src)
        return 1;
    CpuData_Free(dst);
    std::memcpy(dst, src, sizeof *dst);
    // The source's array must be let go before CopyList, which builds new patterns through
    // CpuPattern_Copy so that no level of the two trees is shared.
    dst->patterns = nullptr;
    dst->patternCount = 0;
    return CopyList(&dst->patterns, &dst->patternCount, src->patterns, src->patternCount,
                    CpuPattern_Copy);
}

int CpuData_Write(DataStream* stream, int32_t* result, const CpuData* e) {
    StoredIO io(stream, result, true);
    int32_t patterns = e->patterns ? e->patternCount : 0;
    DataFields(io, const_cast<CpuData&>(*e), patterns);
    if (!io.ok())
        return 0;
    return WriteList(stream, result, e->patterns, patterns, CpuPattern_Write);
}

int CpuData_Read(DataStream* stream, int32_t* result, CpuData* e) {
    StoredIO io(stream, result, false);
    int32_t patterns = 0;
    // With patterns null and, after the head, patternCount 0, a block whose head cannot be read is
    // a valid empty one for CpuData_Free.
    e->patterns = nullptr;
    DataFields(io, *e, patterns);
    e->patternCount = 0;
    if (!io.ok())
        return 0;
    return ReadList(stream, result, patterns, CPU_PATTERN_STORED, "CpuPattern_Read", &e->patterns,
                    &e->patternCount, CpuPattern_Read);
}
