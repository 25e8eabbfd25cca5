/*
 * Moves change elements between memory and a data stream, and keeps each element the sole owner of
 * its parameter block. Reading and writing share one pair of field walkers, so the stored order is
 * laid down once for both directions. The category drives everything after the head: it gives the
 * block size, the defaults and the fields to transfer, and must therefore be known before a block
 * is made. The list functions hand the single-element functions to the shared templates of
 * elemmodule, which handle the arrays.
 */
#include "engine/chgdata.h"

#include <cstring>

#include "engine/elemmodule.h"
#include "engine/mekaparams.h"
#include "engine/moveset.h"

using namespace elemmodule;

namespace {

// The order of these calls is the stored format, so moving one breaks existing data. The sizes add
// up to CHG_STORED_HEAD: six single bytes, 2 of pad and three 4-byte values make 20. The params
// pointer is left out because it means nothing outside memory.
void HeadFields(StoredIO& io, ChgElement& e) {
    io.Field(e.category);
    io.Field(e.condition);
    io.Field(e.timing);
    io.Field(e.target);
    io.Field(e.chain);
    io.Field(e.action);
    io.Field(e.pad);
    io.Field(e.value1);
    io.Field(e.value2);
    io.Field(e.flags);
}

// The cast is chosen by category alone, so block must be non-null and at least
// Cond_GetParamSize(category) bytes long for categories 1 to 5. A new category needs a matching
// case here, a size in kSizes and, if its defaults are not all zero, a case in Cond_InitParams.
void ParamFields(StoredIO& io, int32_t category, void* block) {
    switch (category) {
        case 1:
            io.Field(static_cast<ChgParamHit*>(block)->unused);
            break;
        case 2: {
            auto* p = static_cast<ChgParamContact*>(block);
            io.Field(p->contact);
            io.Field(p->overlap);
            io.Field(p->mode);
            break;
        }
        case 3: {
            auto* p = static_cast<ChgParamKey*>(block);
            io.Field(p->buttons);
            io.Field(p->exact);
            io.Field(p->relative);
            io.Field(p->history);
            io.Field(p->spare);
            break;
        }
        case 4: {
            auto* p = static_cast<ChgParamValue*>(block);
            io.Field(p->value);
            io.Field(p->value2);
            break;
        }
        case 5:
            io.Field(static_cast<ChgParamMeka*>(block)->value);
            break;
        default:
            break;
    }
}

// The write checks of the move-set writer (see the header).
void CheckForWrite(const ChgElement& e) {
    const int32_t saving = GrpSaving.set;
    if (saving < 4)
        return;
    if (e.action == CHG_SET_STATE) {
        const GrpBody* body = GrpSaving.body;
        const MekaParams* mp = body ? body->params : nullptr;
        if (mp && e.value1 >= 0 && e.value1 < MEKA_SLOT_COUNT) {
            // Example: while set 7 is saved, a slot with slotSet -998 and slotMove 12 is looked up
            // in set 7, and the warning comes if that set has 12 moves or fewer, since moves count
            // from 0.
            const int32_t set = mp->slotSet[e.value1] == -998 ? saving : mp->slotSet[e.value1];
            const int32_t move = mp->slotMove[e.value1];
            if (move < 0 || move >= Grp_MoveCountOf(set))
                Sys_ErrorBox("chg ｴﾗｰ ｱﾙｺﾞﾘｽﾞﾑ  %s : %s", GrpSaving_SetName().c_str(),
                             GrpSaving_MoveName().c_str());
        }
    } else if (e.action == CHG_START_MOVE) {
        // The own set is meant to be named by -998, so its plain number is reported even when the
        // move exists. The test below still runs, so one element can raise both boxes.
        if (e.value1 == saving)
            Sys_ErrorBox("chg ｴﾗｰ %s : %s", GrpSaving_SetName().c_str(),
                         GrpSaving_MoveName().c_str());
        const int32_t set = e.value1 == -998 ? saving : e.value1;
        if (e.value2 < 0 || e.value2 >= Grp_MoveCountOf(set))
            Sys_ErrorBox("chg ｴﾗｰ 存在しない技を指定 %s : %s", GrpSaving_SetName().c_str(),
                         GrpSaving_MoveName().c_str());
    }
}

}  // namespace

uint32_t Cond_GetParamSize(int32_t category) {
    static const uint32_t kSizes[CHG_CATEGORY_COUNT] = {0, 1, 31, 8, 8, 4};
    // Callers take a size of 0 as "no block", which covers category 0 and numbers outside the
    // table alike.
    return category >= 0 && category < CHG_CATEGORY_COUNT ? kSizes[category] : 0;
}

void Cond_InitParams(int32_t category, void* block) {
    if (!block)
        return;
    switch (category) {
        // Just the non-zero defaults are stored, so a block that is not zero-filled beforehand
        // would keep stray values in its other fields.
        case 2:
            static_cast<ChgParamContact*>(block)->mode = 1;
            break;
        case 3:
            static_cast<ChgParamKey*>(block)->history = 1;
            break;
        default:
            break;
    }
}

// Overwrites params without freeing it, so the element must not own a block at this point.
void Chg_Init(ChgElement* e) {
    e->category = 0;
    e->condition = 0;
    e->timing = 2;
    e->target = 0;
    e->chain = 2;
    e->action = CHG_GOTO_STEP;
    e->value1 = -2;
    e->value2 = 0;
    e->flags = 0;
    e->params = nullptr;
}

void Chg_FreeParams(ChgElement* e) {
    if (e)
        Mem_Free(&e->params);
}

int Chg_InitParams(ChgElement* e) {
    // The old block belongs to the former category and may have another size and layout, so it is
    // replaced and not reused. The caller sets the new category before calling.
    Chg_FreeParams(e);
    const uint32_t n = Cond_GetParamSize(e->category);
    if (n == 0)
        return 1;
    e->params = Mem_Alloc(n);
    if (!e->params)
        return 0;
    Cond_InitParams(e->category, e->params);
    return 1;
}

int Chg_Copy(ChgElement* dst, const ChgElement* src) {
    if (!dst || !src)
        return 0;
    // Copying onto itself has to stop here, because the next step would free the very block that
    // is to be copied.
    if (dst == src)
        return 1;
    Chg_FreeParams(dst);
    std::memcpy(dst, src, sizeof *dst);
    // The memcpy brought over the source's pointer. Clearing it at once keeps two elements from
    // owning one block, also on the early returns below.
    dst->params = nullptr;
    const uint32_t n = Cond_GetParamSize(src->category);
    if (n == 0 || !src->params)
        return 1;
    dst->params = Mem_Alloc(n);
    if (!dst->params)
        return 0;
    std::memcpy(dst->params, src->params, n);
    return 1;
}

int Chg_Add(ChgElement** array, int32_t* count, int32_t index) {
    return Add(array, count, index, Chg_Init);
}

int Chg_Remove(ChgElement** array, int32_t* count, int32_t index) {
    return Remove(array, count, index, Chg_FreeParams);
}

int Chg_Write(DataStream* stream, int32_t* result, const ChgElement* e) {
    CheckForWrite(*e);
    StoredIO io(stream, result, true);
    HeadFields(io, const_cast<ChgElement&>(*e));
    const uint32_t n = Cond_GetParamSize(e->category);
    if (n) {
        // A block that is missing is written with its defaults.
        alignas(4) uint8_t defaults[32] = {};
        void* block = e->params;
        if (!block) {
            // The 32-byte buffer has room for the largest block, 31 bytes for category 2, and its
            // alignment suits the 4-byte fields of categories 3 to 5. Writing defaults keeps the
            // stored length fixed by the category, which is what Chg_Read relies on.
            Cond_InitParams(e->category, defaults);
            block = defaults;
        }
        ParamFields(io, e->category, block);
    }
    return io.ok() ? 1 : 0;
}

int Chg_Read(DataStream* stream, int32_t* result, ChgElement* e) {
    StoredIO io(stream, result, false);
    // Cleared before anything can fail, so an element from a refused read holds no stray pointer
    // that a later free would follow.
    e->params = nullptr;
    HeadFields(io, *e);
    if (!io.ok())
        return 0;
    if (e->category < 0 || e->category >= CHG_CATEGORY_COUNT) {
        Sys_DebugPrint("Chg_Read: category %d is not one of 0 to 5", int(e->category));
        return 0;
    }
    const uint32_t n = Cond_GetParamSize(e->category);
    if (n == 0)
        return 1;
    e->params = Mem_Alloc(n);
    if (!e->params) {
        Sys_DebugPrint("Chg_Read: no memory");
        return 0;
    }
    // If the data ends inside the block, 0 is returned but the element keeps the block, and
    // Chg_FreeParams releases it.
    ParamFields(io, e->category, e->params);
    return io.ok() ? 1 : 0;
}

int ChgList_Copy(ChgElement** dst, int32_t* dstCount, const ChgElement* src, int32_t srcCount) {
    return CopyList(dst, dstCount, src, srcCount, Chg_Copy);
}

int ChgList_Write(DataStream* stream, int32_t* result, const ChgElement* list, int32_t count) {
    return WriteList(stream, result, list, count, Chg_Write);
}

int ChgList_Read(DataStream* stream, int32_t* result, int32_t count, ChgElement** list,
                 int32_t* listCount) {
    // CHG_MIN_STORED is the size of an element without a block, so it is a lower bound: 10
    // elements take at least 200 bytes, more when they carry parameters.
    return ReadList(stream, result, count, CHG_MIN_STORED, "Chg_Read", list, listCount, Chg_Read);
}
