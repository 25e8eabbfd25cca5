/*
 * Creates, frees, copies, stores and loads battle moves (WazaRecord) and their blocks (WazaBlock),
 * and writes the move enums of the generated header. A move owns twelve separately allocated
 * lists, and a block owns its process lists and a chg list, so every operation on a move reaches
 * its blocks through the WazaBlock functions. One field routine per record serves both reading and
 * writing, with the fixed head stored first and the list contents after it. Header names and enums
 * are taken from the groups in DbRoot, which must be filled before those functions can see any
 * moves.
 */
#include "engine/waza.h"

#include <cstdio>
#include <cstring>

#include "engine/database.h"
#include "engine/elemmodule.h"
#include "engine/headertext.h"
#include "engine/moveset.h"

using namespace elemmodule;

namespace {

// ===========================================================================
// Blocks.

void BlockHeadFields(StoredIO& io, WazaBlock& e, int32_t (&steps)[PROC_LIST_COUNT], int32_t& chgs) {
    // The order of these calls is the stored layout of a block head, for both directions: moving,
    // adding or dropping one changes what existing data means. The list counts come in as separate
    // arguments, so that writing can store corrected counts and reading never puts a count into
    // the block before its array exists.
    io.Field(e.rateFrom);
    io.Field(e.rateTo);
    io.Field(e.calcType);
    io.Field(e.calcValue);
    io.Field(e.flags);
    io.Field(e.cancel);
    io.Field(e.actionType);
    io.Field(e.redTiming);
    io.Field(e.blueTiming);
    io.Field(e.red);
    io.Field(e.blue);
    // Count and storedRef alternate, one pair per process list; the steps themselves are not here
    // but follow the whole head.
    for (int32_t k = 0; k < PROC_LIST_COUNT; ++k) {
        io.Field(steps[k]);
        io.Field(e.procs[k].storedRef);
    }
    io.Field(e.freeMove);
    io.Field(e.cmdTable);
    io.Field(e.link);
    io.Field(e.dir);
    io.Field(e.motion);
    io.Field(e.inertia);
    io.Field(e.attack);
    io.Field(e.reaction);
    io.Field(e.contact);
    io.Field(e.attackDir);
    io.Field(e.fireDir);
    io.Field(chgs);
    io.Field(e.pushPercent);
    io.Field(e.recoilPercent);
}

// ===========================================================================
// Moves: the twelve counts go through a local array.

void WazaHeadFields(StoredIO& io, WazaRecord& e, int32_t (&counts)[12]) {
    // The stored layout of a move head, shared by Waza_Write and Waza_Read like the block head
    // above. The unread fields and storedRefs pass through as they are, so a move that is read and
    // written again keeps their values.
    io.Field(e.name);
    io.Field(e.header);
    io.Field(e.flags);
    io.Field(e.type);
    io.Field(e.unread61);
    io.Field(e.position);
    io.Field(e.unread63);
    io.Field(e.counter);
    io.Field(e.actionLevel);
    io.Field(e.attackLevel);
    io.Field(e.unread70);
    // All twelve counts lie together here, in the order of the local array in Waza_Write, which is
    // not the order in which the lists follow.
    io.Field(counts);
    io.Field(e.storedRefs);
}

// The count of a list, 0 without an array.
template <class T>
int32_t Count(const T* array, int32_t count) {
    // A null array with a count of 3 gives 0, as does a negative count. A head that announced
    // elements which are not written would make the reader take the following data for them.
    return array && count > 0 ? count : 0;
}

}  // namespace

// Overwrites the list pointers without freeing them, so it belongs on a new element that owns
// nothing yet.
void WazaBlock_Init(WazaBlock* e) {
    e->rateFrom = 100;
    e->rateTo = 100;
    e->calcType = 2;
    e->calcValue = 0;
    e->flags = 0;
    e->cancel = e->actionType = e->redTiming = e->blueTiming = 0;
    e->red = e->blue = 0;
    for (ProcessList& p : e->procs)
        p = {0, nullptr, 0};
    e->freeMove = -1;
    e->cmdTable = -1;
    e->link = -1;
    // The directions and the motion start at WAZA_KEEP, while the other selectors around them
    // start at -1; the two defaults are not interchangeable.
    for (int32_t& d : e->dir)
        d = WAZA_KEEP;
    e->motion = WAZA_KEEP;
    e->inertia = -1;
    e->attack = -1;
    for (int32_t& r : e->reaction)
        r = -1;
    e->contact = -1;
    e->attackDir = -1;
    e->fireDir = -1;
    e->chgCount = 0;
    e->pushPercent = 100;
    e->recoilPercent = 100;
    e->chgs = nullptr;
}

// Releases what the block owns, not the block itself, which is normally an element of a move's
// array. Null is accepted.
void WazaBlock_Free(WazaBlock* e) {
    if (!e)
        return;
    for (ProcessList& p : e->procs)
        ProcList_Free(&p);
    // Index -1 removes every element, the convention of all the Remove functions used here.
    Chg_Remove(&e->chgs, &e->chgCount, -1);
}

// Deep copy: dst's own lists are freed first, then the plain fields and new copies of src's lists
// are taken. Returns 0 for a null argument or when a list could not be copied.
int WazaBlock_Copy(WazaBlock* dst, const WazaBlock* src) {
    if (!dst || !src)
        return 0;
    // Must come before the free below, which would otherwise destroy the source of a block copied
    // onto itself.
    if (dst == src)
        return 1;
    WazaBlock_Free(dst);
    std::memcpy(dst, src, sizeof *dst);
    // The memcpy also brought over src's pointers. They are cleared before any list is copied,
    // since two blocks owning the same arrays would free them twice.
    for (ProcessList& p : dst->procs) {
        p.count = 0;
        p.steps = nullptr;
    }
    dst->chgs = nullptr;
    dst->chgCount = 0;
    // On a failure the lists copied so far stay with dst and the later ones are empty, so
    // WazaBlock_Free can still release it.
    for (int32_t k = 0; k < PROC_LIST_COUNT; ++k) {
        if (!ProcList_Copy(&dst->procs[k], &src->procs[k]))
            return 0;
    }
    return ChgList_Copy(&dst->chgs, &dst->chgCount, src->chgs, src->chgCount);
}

int WazaBlock_Add(WazaBlock** array, int32_t* count, int32_t index) {
    return Add(array, count, index, WazaBlock_Init);
}

int WazaBlock_Remove(WazaBlock** array, int32_t* count, int32_t index) {
    return Remove(array, count, index, WazaBlock_Free);
}

// Stores the head, then the steps of each process list, then the chgs. WazaBlock_Read has to take
// them in exactly this order.
int WazaBlock_Write(DataStream* stream, int32_t* result, const WazaBlock* e) {
    StoredIO io(stream, result, true);
    int32_t steps[PROC_LIST_COUNT];
    for (int32_t k = 0; k < PROC_LIST_COUNT; ++k)
        steps[k] = Count(e->procs[k].steps, e->procs[k].count);
    int32_t chgs = Count(e->chgs, e->chgCount);
    // The cast is needed because the field routine takes a non-const block for both directions; in
    // writing mode the block is only a source.
    BlockHeadFields(io, const_cast<WazaBlock&>(*e), steps, chgs);
    if (!io.ok())
        return 0;
    for (const ProcessList& p : e->procs) {
        if (!ProcList_Write(stream, result, &p))
            return 0;
    }
    return ChgList_Write(stream, result, e->chgs, chgs);
}

// Expects a block that owns nothing: earlier lists are overwritten, not freed. Returns 0 when the
// head or one of the lists cannot be read.
int WazaBlock_Read(DataStream* stream, int32_t* result, WazaBlock* e) {
    StoredIO io(stream, result, false);
    int32_t steps[PROC_LIST_COUNT] = {};
    int32_t chgs = 0;
    BlockHeadFields(io, *e, steps, chgs);
    // Cleared before the check of the head, so that even after a short read the block holds empty
    // lists instead of leftover pointers.
    for (ProcessList& p : e->procs) {
        p.count = 0;
        p.steps = nullptr;
    }
    e->chgCount = 0;
    e->chgs = nullptr;
    if (!io.ok())
        return 0;
    for (int32_t k = 0; k < PROC_LIST_COUNT; ++k) {
        if (!ProcList_Read(stream, result, &e->procs[k], steps[k]))
            return 0;
    }
    return ChgList_Read(stream, result, chgs, &e->chgs, &e->chgCount);
}

// ===========================================================================
// Moves.

void Waza_Init(WazaRecord* e) {
    std::strcpy(e->name, "仮の技");
    // The new header name is made unique within the group selected in the tool, whichever array
    // the move is added to. With a selection outside the groups, -1 is passed and the name becomes
    // "0000".
    const int32_t set = ToolGrpSelection;
    Waza_MakeHeaderName(set >= 0 && set < DbRoot.grpCount ? set : -1, -1, e->header);
    e->flags = 0;
    e->type = 0;
    e->unread61 = 0;
    e->position = 0;
    e->counter = 0;
    e->actionLevel = 0;
    e->attackLevel = 0;
    // No lists: the counts, the stored words and the arrays.
    e->stepCount = e->blockCount = e->freeCount = e->cmdCount = e->linkCount = e->dirCount = 0;
    e->motionCount = e->inertiaCount = e->attackCount = e->reactionCount = e->contactCount = 0;
    e->launchCount = 0;
    std::memset(e->storedRefs, 0, sizeof e->storedRefs);
    e->steps = nullptr;
    e->blocks = nullptr;
    e->frees = nullptr;
    e->cmds = nullptr;
    e->links = nullptr;
    e->dirs = nullptr;
    e->motions = nullptr;
    e->inertias = nullptr;
    e->attacks = nullptr;
    e->reactions = nullptr;
    e->contacts = nullptr;
    e->launches = nullptr;
}

void Waza_Free(WazaRecord* e) {
    if (!e)
        return;
    // The blocks own lists of their own, which this call releases through WazaBlock_Free before
    // their array goes.
    WazaBlock_Remove(&e->blocks, &e->blockCount, -1);
    MoveStep_Remove(&e->steps, &e->stepCount, -1);
    FreeMove_Remove(&e->frees, &e->freeCount, -1);
    Cmd_Remove(&e->cmds, &e->cmdCount, -1);
    Link_Remove(&e->links, &e->linkCount, -1);
    Dir_Remove(&e->dirs, &e->dirCount, -1);
    Attack_Remove(&e->attacks, &e->attackCount, -1);
    Reaction_Remove(&e->reactions, &e->reactionCount, -1);
    Motion_Remove(&e->motions, &e->motionCount, -1);
    Inertia_Remove(&e->inertias, &e->inertiaCount, -1);
    Collision_Remove(&e->contacts, &e->contactCount, -1);
    LaunchEntry_Remove(&e->launches, &e->launchCount, -1);
}

// Deep copy by the same steps as WazaBlock_Copy. The header name is copied too, so a copy within
// one group shares its name with the source until it is given another.
int Waza_Copy(WazaRecord* dst, const WazaRecord* src) {
    if (!dst || !src)
        return 0;
    if (dst == src)
        return 1;
    Waza_Free(dst);
    std::memcpy(dst, src, sizeof *dst);
    // From here to the counts, dst lets go of the arrays it shares with src after the memcpy; a
    // list left out would be freed by both moves.
    dst->blocks = nullptr;
    dst->steps = nullptr;
    dst->frees = nullptr;
    dst->cmds = nullptr;
    dst->links = nullptr;
    dst->dirs = nullptr;
    dst->attacks = nullptr;
    dst->reactions = nullptr;
    dst->motions = nullptr;
    dst->inertias = nullptr;
    dst->contacts = nullptr;
    dst->launches = nullptr;
    dst->stepCount = dst->blockCount = dst->freeCount = dst->cmdCount = dst->linkCount = 0;
    dst->dirCount = dst->motionCount = dst->inertiaCount = dst->attackCount = 0;
    dst->reactionCount = dst->contactCount = dst->launchCount = 0;
    // The chain stops at the first list that fails and returns 0; the lists after it stay null
    // with count 0, so dst can still be passed to Waza_Free.
    return CopyList(&dst->blocks, &dst->blockCount, src->blocks, src->blockCount, WazaBlock_Copy) &&
           CopyList(&dst->steps, &dst->stepCount, src->steps, src->stepCount, MoveStep_Copy) &&
           CopyList(&dst->frees, &dst->freeCount, src->frees, src->freeCount, FreeMove_Copy) &&
           CopyList(&dst->cmds, &dst->cmdCount, src->cmds, src->cmdCount, Cmd_Copy) &&
           CopyList(&dst->links, &dst->linkCount, src->links, src->linkCount, Link_Copy) &&
           CopyList(&dst->dirs, &dst->dirCount, src->dirs, src->dirCount, Dir_Copy) &&
           CopyList(&dst->attacks, &dst->attackCount, src->attacks, src->attackCount,
                    Attack_Copy) &&
           CopyList(&dst->reactions, &dst->reactionCount, src->reactions, src->reactionCount,
                    Reaction_Copy) &&
           CopyList(&dst->motions, &dst->motionCount, src->motions, src->motionCount,
                    Motion_Copy) &&
           CopyList(&dst->inertias, &dst->inertiaCount, src->inertias, src->inertiaCount,
                    Inertia_Copy) &&
           CopyList(&dst->contacts, &dst->contactCount, src->contacts, src->contactCount,
                    Collision_Copy) &&
           CopyList(&dst->launches, &dst->launchCount, src->launches, src->launchCount,
                    LaunchEntry_Copy);
}

int Waza_Add(WazaRecord** array, int32_t* count, int32_t index) {
    return Add(array, count, index, Waza_Init);
}

int Waza_Remove(WazaRecord** array, int32_t* count, int32_t index) {
    return Remove(array, count, index, Waza_Free);
}

// Stores the head with all counts, then the lists one after another. The counts are corrected by
// Count first, and the same values drive the list writes, so head and contents agree.
int Waza_Write(DataStream* stream, int32_t* result, const WazaRecord* e) {
    StoredIO io(stream, result, true);
    // The positions are fixed by the stored form: 0 steps, 1 blocks, 2 frees, 3 cmds, 4 links, 5
    // dirs, 6 motions, 7 inertias, 8 attacks, 9 reactions, 10 contacts, 11 launches.
    int32_t counts[12] = {
        Count(e->steps, e->stepCount),       Count(e->blocks, e->blockCount),
        Count(e->frees, e->freeCount),       Count(e->cmds, e->cmdCount),
        Count(e->links, e->linkCount),       Count(e->dirs, e->dirCount),
        Count(e->motions, e->motionCount),   Count(e->inertias, e->inertiaCount),
        Count(e->attacks, e->attackCount),   Count(e->reactions, e->reactionCount),
        Count(e->contacts, e->contactCount), Count(e->launches, e->launchCount),
    };
    WazaHeadFields(io, const_cast<WazaRecord&>(*e), counts);
    if (!io.ok())
        return 0;
    // The lists do not follow in the order of their counts: blocks come before steps, and attacks
    // and reactions before motions and inertias. A move with 2 steps and 3 blocks stores the
    // counts 2, 3 but then the 3 blocks followed by the 2 steps.
    return WriteList(stream, result, e->blocks, counts[1], WazaBlock_Write) &&
           WriteList(stream, result, e->steps, counts[0], MoveStep_Write) &&
           WriteList(stream, result, e->frees, counts[2], FreeMove_Write) &&
           WriteList(stream, result, e->cmds, counts[3], Cmd_Write) &&
           WriteList(stream, result, e->links, counts[4], Link_Write) &&
           WriteList(stream, result, e->dirs, counts[5], Dir_Write) &&
           WriteList(stream, result, e->attacks, counts[8], Attack_Write) &&
           WriteList(stream, result, e->reactions, counts[9], Reaction_Write) &&
           WriteList(stream, result, e->motions, counts[6], Motion_Write) &&
           WriteList(stream, result, e->inertias, counts[7], Inertia_Write) &&
           WriteList(stream, result, e->contacts, counts[10], Collision_Write) &&
           WriteList(stream, result, e->launches, counts[11], LaunchEntry_Write);
}

// Expects a move that owns nothing, as its pointers are overwritten. After a failure it keeps the
// lists read so far, and the caller has to release them with Waza_Free.
int Waza_Read(DataStream* stream, int32_t* result, WazaRecord* e) {
    StoredIO io(stream, result, false);
    int32_t c[12] = {};
    WazaHeadFields(io, *e, c);
    // The counts just read stay in the local array; the record's own start at 0 and are handed to
    // ReadList together with each array.
    e->steps = nullptr;
    e->blocks = nullptr;
    e->frees = nullptr;
    e->cmds = nullptr;
    e->links = nullptr;
    e->dirs = nullptr;
    e->motions = nullptr;
    e->inertias = nullptr;
    e->attacks = nullptr;
    e->reactions = nullptr;
    e->contacts = nullptr;
    e->launches = nullptr;
    e->stepCount = e->blockCount = e->freeCount = e->cmdCount = e->linkCount = 0;
    e->dirCount = e->motionCount = e->inertiaCount = e->attackCount = 0;
    e->reactionCount = e->contactCount = e->launchCount = 0;
    if (!io.ok())
        return 0;
    // Same list order as in Waza_Write, hence the jumps in the index into c. Each call also passes
    // a stored size per element: a constant for blocks, steps and attacks, the size of the type
    // for the others.
    return ReadList(stream, result, c[1], BLOCK_STORED_HEAD, "WazaBlock_Read", &e->blocks,
                    &e->blockCount, WazaBlock_Read) &&
           ReadList(stream, result, c[0], MOVESTEP_MIN_STORED, "MoveStep_Read", &e->steps,
                    &e->stepCount, MoveStep_Read) &&
           ReadList(stream, result, c[2], uint32_t(sizeof(FreeMoveElement)), "FreeMove_Read",
                    &e->frees, &e->freeCount, FreeMove_Read) &&
           ReadList(stream, result, c[3], uint32_t(sizeof(CmdTable)), "Cmd_Read", &e->cmds,
                    &e->cmdCount, Cmd_Read) &&
           ReadList(stream, result, c[4], uint32_t(sizeof(LinkPoint)), "Link_Read", &e->links,
                    &e->linkCount, Link_Read) &&
           ReadList(stream, result, c[5], uint32_t(sizeof(DirectionElement)), "Dir_Read", &e->dirs,
                    &e->dirCount, Dir_Read) &&
           ReadList(stream, result, c[8], ATTACK_MIN_STORED, "Attack_Read", &e->attacks,
                    &e->attackCount, Attack_Read) &&
           ReadList(stream, result, c[9], uint32_t(sizeof(HitReaction)), "Reaction_Read",
                    &e->reactions, &e->reactionCount, Reaction_Read) &&
           ReadList(stream, result, c[6], uint32_t(sizeof(MotionElement)), "Motion_Read",
                    &e->motions, &e->motionCount, Motion_Read) &&
           ReadList(stream, result, c[7], uint32_t(sizeof(InertiaElement)), "Inertia_Read",
                    &e->inertias, &e->inertiaCount, Inertia_Read) &&
           ReadList(stream, result, c[10], uint32_t(sizeof(CollisionTypes)), "Collision_Read",
                    &e->contacts, &e->contactCount, Collision_Read) &&
           ReadList(stream, result, c[11], uint32_t(sizeof(LaunchEntry)), "LaunchEntry_Read",
                    &e->launches, &e->launchCount, LaunchEntry_Read);
}

// Finds the lowest four-digit number that no move of the group uses as its header. With "0000",
// "0001" and "0003" taken, the result is "0002"; without a valid group or any moves it is "0000".
// The second parameter is ignored.
void Waza_MakeHeaderName(int32_t set, int32_t, char* out) {
    const GrpBody* body =
        set >= 0 && set < DbRoot.grpCount && DbRoot.bodies ? &DbRoot.bodies[set] : nullptr;
    char candidate[16];
    // Needs no upper bound: each move can rule out only one number, so a free one turns up after
    // at most moveCount + 1 tries.
    for (int32_t n = 0;; ++n) {
        std::snprintf(candidate, sizeof candidate, "%04d", int(n));
        bool used = false;
        for (int32_t i = 0; body && body->moves && i < body->moveCount && !used; ++i)
            used = std::strncmp(body->moves[i].header, candidate, sizeof candidate) == 0;
        if (!used)
            break;
    }
    // Copies only the text and its NUL, so out needs 5 bytes for a four-digit name and the rest of
    // the field keeps its old bytes.
    std::memcpy(out, candidate, std::strlen(candidate) + 1);
}

// Writes one enum per group, in which a move's constant equals its index in the group. Inserting
// or removing a move therefore shifts the constants after it, and code using the header must be
// built again.
int Waza_WriteEnum(int file) {
    HeaderText t;
    t.Rule();
    t.Title("技");
    t.Rule();
    t.Line("");
    for (int32_t g = 0; g < DbRoot.grpCount && DbRoot.grps; ++g) {
        const GrpRecord& r = DbRoot.grps[g];
        const std::string set = Db_FieldText(r.header, sizeof r.header);
        t.Line("");
        t.Line("//------------ " + Db_FieldText(r.name, sizeof r.name));
        t.Line("enum {");
        // A group without a body or moves still gets its enum, holding nothing but the _MAX entry.
        const GrpBody* body = DbRoot.bodies ? &DbRoot.bodies[g] : nullptr;
        for (int32_t m = 0; body && body->moves && m < body->moveCount; ++m) {
            const WazaRecord& w = body->moves[m];
            t.Entry("WAZA_" + set + "_" + Db_FieldText(w.header, sizeof w.header), m,
                    Db_FieldText(w.name, sizeof w.name));
        }
        t.Line("");
        // Has no value of its own and so continues from the last move: with the group header "A"
        // and moves "0000" and "0001", WAZA_A_MAX is 2, the number of moves.
        t.Line("\tWAZA_" + set + "_MAX,");
        t.Line("};");
        t.Line("");
    }
    t.Line("");
    return t.WriteTo(file);
}
