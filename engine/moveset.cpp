/*
 * Keeps move sets in memory under two levels of counting: a count per set governs when its file is
 * read and its body freed, and a count per move governs when the sprites, sounds, voices and
 * further moves it names are held. Grp_LoadResources loads the set if needed and counts the move;
 * a move going from 0 to 1 queues a walk over its record, which counts other moves in turn.
 * Releases run the same walk in release mode, and Grp_ReleaseResources then sweeps out idle sets.
 * Grp_SaveMoves and Grp_MovesImage share one writer, which publishes its progress in GrpSaving.
 */
#include "engine/moveset.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/database.h"
#include "engine/elemmodule.h"
#include "engine/headertext.h"
#include "platform/host/host_files.h"
#include "platform/io/datastream.h"
#include "platform/io/path.h"

using namespace elemmodule;

GrpSavingState GrpSaving;
int32_t ToolGrpSelection = 0;
GrpBody* ToolGrpBodies = nullptr;

namespace {

// One index runs through grps, bodies and DbRuntime.grps, so all three arrays must hold grpCount
// entries. PathOf and RuntimeName index without testing, so their callers have to pass this check
// first.
bool InDb(int32_t set) {
    return set >= 0 && set < DbRoot.grpCount && DbRoot.grps && DbRoot.bodies && DbRuntime.grps;
}

// The set's move-set path (the record's text up to its terminator).
std::string PathOf(int32_t set) {
    const GrpRecord& r = DbRoot.grps[set];
    return Db_FieldText(r.path, sizeof r.path);
}

std::string RuntimeName(int32_t set) {
    const GrpRuntime& r = DbRuntime.grps[set];
    return Db_FieldText(r.name, sizeof r.name);
}

// Reads a move-set file into an empty body. false when the file is refused
// (the body then holds what was read; the caller frees it).
bool ReadBody(DataStream* stream, GrpBody* body) {
    int32_t result = 0;
    StoredIO io(stream, &result, false);
    int32_t n = 0;
    io.Field(body->kind);
    io.Field(body->pad);
    io.Field(n);
    // The list fields are set before the first return, so a head that ends early still leaves the
    // caller a body that GrpBody_Free can take. The count read stays in n until ReadList has moves
    // to go with it.
    body->moveCount = 0;
    body->moves = nullptr;
    body->params = nullptr;
    if (!io.ok()) {
        Sys_DebugPrint("Grp_Load: the file ends inside its head");
        return false;
    }
    if (!ReadList(stream, &result, n, WAZA_STORED_HEAD, "Waza_Read", &body->moves, &body->moveCount,
                  Waza_Read))
        return false;
    // The parameters follow the moves only when there are moves: a kind-2 file with n = 0 is read
    // no further than its head.
    if (body->kind == GRP_KIND_MEKA && n > 0) {
        body->params = static_cast<MekaParams*>(Mem_Alloc(sizeof(MekaParams)));
        if (!body->params) {
            Sys_DebugPrint("Grp_Load: no memory for the parameters");
            return false;
        }
        // A failed read leaves the block attached to the body; the caller's GrpBody_Free gives it
        // back.
        if (!MekaParams_Read(stream, &result, body->params))
            return false;
    }
    return true;
}

// ===========================================================================
// The resource walk.

struct WalkItem {
    int32_t set, move;
};
// Loads and releases have separate queues and flags, so a release started while a load walk runs
// is not taken for a load, and the reverse.
std::vector<WalkItem> PendingLoads;
std::vector<WalkItem> PendingReleases;
bool WalkingLoads = false;
bool WalkingReleases = false;

// The reference of the walk of move m of set g on move w of set s.
void Ref(int32_t s, int32_t w, int32_t g, int32_t m, bool release) {
    // The two directions differ in what they do to the set. Loading may read the set's file
    // through Grp_LoadResources; releasing lowers per-move counts only, and the set stays loaded
    // until the sweep in Grp_ReleaseResources finds it idle.
    if (!release) {
        Grp_LoadResources(s, w, g, m);
        return;
    }
    if (!InDb(s))
        return;
    if (w == -1) {
        const GrpBody& body = DbRoot.bodies[s];
        for (int32_t i = 0; body.moves && i < body.moveCount; ++i)
            Waza_Release(s, i, g, m);
        return;
    }
    Waza_Release(s, w, g, m);
}

// Load and release share this one traversal so that both visit the same references; a condition
// changed for one direction only would leave counts too high or too low. The record must not be
// edited between the two walks for the same reason. In a release walk Ref frees no body, so the
// references held here into the set's moves stay valid.
void Walk(int32_t g, int32_t m, bool release) {
    if (!InDb(g))
        return;
    const GrpBody& body = DbRoot.bodies[g];
    if (!body.moves || m < 0 || m >= body.moveCount)
        return;
    const WazaRecord& w = body.moves[m];
    for (int32_t i = 0; w.attacks && i < w.attackCount; ++i) {
        const AttackData& a = w.attacks[i];
        if (release)
            SeList_Release(&a.se);
        else
            SeList_Load(&a.se);
        if (a.hitEffectMove != -998)
            Ref(a.hitEffectSet, a.hitEffectMove, g, m, release);
    }
    for (int32_t i = 0; w.launches && i < w.launchCount; ++i) {
        const LaunchEntry& l = w.launches[i];
        if (l.move != -998)
            Ref(l.set, l.move, g, m, release);
    }
    if (g > GRP_COMMON_EFFECTS) {
        for (int32_t i = 0; w.cmds && i < w.cmdCount; ++i) {
            for (const CmdSlot& s : w.cmds[i].slots) {
                if (s.set != -999 && s.set != -998 && s.move != -998)
                    Ref(s.set, s.move, g, m, release);
            }
        }
    }
    const int32_t flag = release ? 1 : 0;
    for (int32_t b = 0; w.blocks && b < w.blockCount; ++b) {
        const WazaBlock& block = w.blocks[b];
        ProcList_LoadSprites(g, &block.procs[PROC_LIST_SPRITE], flag);
        ProcList_LoadSe(&block.procs[PROC_LIST_SE], flag);
        ProcList_LoadVoices(&block.procs[PROC_LIST_VOICE], flag);
        for (int32_t c = 0; block.chgs && c < block.chgCount; ++c) {
            const ChgElement& e = block.chgs[c];
            int32_t named = 0, move = 0;
            if (e.action == CHG_START_MOVE) {
                named = e.value1;
                move = e.value2;
            } else if (e.action == CHG_SET_STATE) {
                // Value 1 is an index into the slot tables here, not a set number, so it is
                // bounded before use. Skipping it passes over this element only; the block's other
                // elements are still walked.
                if (!body.params || e.value1 < 0 || e.value1 >= MEKA_SLOT_COUNT)
                    continue;
                named = body.params->slotSet[e.value1];
                move = body.params->slotMove[e.value1];
            } else {
                continue;
            }
            // A set of 4 or above starting its own moves holds them already.
            if (g > GRP_COMMON_EFFECTS && (named == -998 || named == g))
                continue;
            // With g = 2, a named of -998 becomes s = 2 and the set's own move is counted. With g
            // = 7 the same value was already skipped above. A named of -5 gets this far and is
            // dropped by the test on s.
            const int32_t s = named == -998 ? g : named;
            if (s >= 0)
                Ref(s, move, g, m, release);
        }
    }
}

// Runs the walks queued, the newest first, until none is left. A walk
// started while another runs is queued behind it.
void RunWalks(std::vector<WalkItem>& pending, bool& walking, bool release, int32_t g, int32_t m) {
    pending.push_back({g, m});
    // The walk already running picks the new item up in its loop, so nested calls return at once.
    // If move A names B and then C, walking A queues both and returns; C is walked next, then B.
    if (walking)
        return;
    walking = true;
    while (!pending.empty()) {
        // The item is copied out and popped before the walk, because Walk can push to this same
        // vector and move its storage.
        const WalkItem item = pending.back();
        pending.pop_back();
        Walk(item.set, item.move, release);
    }
    walking = false;
}

void FreeRuntime(GrpRuntime* r) {
    Mem_Free(&r->moveRefs);
    r->moveRefCount = 0;
}

// A fresh block of zero counts, one per move of the body (none without
// moves); 0 when memory runs out.
int NewMoveRefs(GrpRuntime* rt, const GrpBody& body) {
    // The old counts go first and moveRefCount stays 0 until the new block exists, so the count
    // does not claim entries that are not there. Nothing here clears the block: the zero start
    // depends on Mem_Alloc returning cleared memory.
    Mem_Free(&rt->moveRefs);
    rt->moveRefCount = 0;
    if (body.moveCount <= 0 || !body.moves)
        return 1;
    rt->moveRefs = static_cast<int32_t*>(Mem_Alloc(size_t(body.moveCount) * 4));
    if (!rt->moveRefs)
        return 0;
    rt->moveRefCount = body.moveCount;
    return 1;
}

// The count of a move of a loaded set, or null (not loaded, no such move).
// A move beyond the counts (added since the set was loaded) grows them, its
// count starting at 0; null when memory runs out.
int32_t* MoveRef(GrpRuntime& rt, const GrpBody& body, int32_t move) {
    if (!rt.moveRefs || !body.moves || move < 0 || move >= body.moveCount)
        return nullptr;
    if (move >= rt.moveRefCount) {
        // The result goes into a separate pointer because a failed realloc leaves the old block
        // valid and still owned by rt. With 5 counts and a body of 7 moves, asking for move 6
        // grows the block to 28 bytes and zeroes entries 5 and 6. Growing can move the block, so a
        // pointer returned earlier must not be kept across another call.
        auto* grown = static_cast<int32_t*>(std::realloc(rt.moveRefs, size_t(body.moveCount) * 4));
        if (!grown)
            return nullptr;
        for (int32_t i = std::max(rt.moveRefCount, 0); i < body.moveCount; ++i)
            grown[i] = 0;
        rt.moveRefs = grown;
        rt.moveRefCount = body.moveCount;
    }
    return &rt.moveRefs[move];
}

void FreeBody(GrpBody* body) {
    GrpBody_Free(body);
}

}  // namespace

std::string GrpSaving_SetName() {
    if (!InDb(GrpSaving.set))
        return "";
    const GrpRecord& r = DbRoot.grps[GrpSaving.set];
    return Db_FieldText(r.name, sizeof r.name);
}

std::string GrpSaving_MoveName() {
    const GrpBody* body = GrpSaving.body;
    if (!body || !body->moves || GrpSaving.move < 0 || GrpSaving.move >= body->moveCount)
        return "";
    const WazaRecord& w = body->moves[GrpSaving.move];
    return Db_FieldText(w.name, sizeof w.name);
}

// During a save the body being written need not be the one in the database, so the checks must
// count in that one: if it has 12 moves and the database's body 10, the answer is 12.
int32_t Grp_MoveCountOf(int32_t set) {
    if (set == GrpSaving.set && GrpSaving.body)
        return GrpSaving.body->moves ? GrpSaving.body->moveCount : 0;
    if (!InDb(set))
        return 0;
    const GrpBody& b = DbRoot.bodies[set];
    return b.moves ? b.moveCount : 0;
}

// ===========================================================================
// Loading and saving.

int Grp_Load(int32_t set) {
    if (!InDb(set))
        return 0;
    GrpRuntime& rt = DbRuntime.grps[set];
    GrpBody& body = DbRoot.bodies[set];
    // The count goes up before anything is read, and each failure path below sets it back to 0, so
    // the next call tries the file again. Later references only count and do not touch the body.
    if (++rt.refCount != 1)
        return 1;
    if (body.loaded) {
        // A body the tool made holds its content already.
        NewMoveRefs(&rt, body);
        return 1;
    }
    const std::string path = PathOf(set);
    DataStream* stream = Res_Open(path.c_str(), GENERIC_READ);
    // Res_Open has three outcomes: null when memory ran out, the marker RES_MISSING when there is
    // no such entry, and otherwise a stream owned by this function. The marker has to be sorted
    // out before the stream is read or deleted.
    if (!stream) {
        Sys_DebugPrint("Grp_Load: no memory to open %s", path.c_str());
        rt.refCount = 0;
        return 0;
    }
    if (stream == RES_MISSING) {
        rt.refCount = 0;
        // Freeing keeps the kind, so the empty file written below still carries it.
        GrpBody_Free(&body);
        body.moveCount = 0;
        if (!Stored_IsSafeName(path.c_str(), path.size())) {
            Sys_DebugPrint("Grp_Load: %s is not a name under the data folder; nothing written",
                           path.c_str());
            return 0;
        }
        HostFileInfo info;
        // Only a path with nothing on disk gets the empty file, which keeps an existing file from
        // being overwritten. The call returns 0 even after writing: the set is not loaded by this.
        if (!Host_Stat(Path_Make("%s", path.c_str()), &info))
            Grp_SaveMoves(path.c_str(), &body);
        return 0;
    }
    const bool ok = ReadBody(stream, &body);
    // The stream is closed before the result is looked at, so a refused file does not leak it.
    delete stream;
    if (!ok) {
        Sys_DebugPrint("Grp_Load: %s refused", path.c_str());
        GrpBody_Free(&body);
        body.moveCount = 0;
        rt.refCount = 0;
        return 0;
    }
    if (!NewMoveRefs(&rt, body)) {
        Sys_DebugPrint("Grp_Load: no memory for the counts of %s", path.c_str());
        GrpBody_Free(&body);
        rt.refCount = 0;
        return 0;
    }
    // Set last, when both the moves and their counts are in place; ReadBody itself does not touch
    // this flag.
    body.loaded = 1;
    return 1;
}

void Grp_Release(int32_t set) {
    if (!InDb(set))
        return;
    GrpRuntime& rt = DbRuntime.grps[set];
    Sys_DebugPrint("----------------------------------------■ 完全解放   %2d : %s", int(set),
                   RuntimeName(set).c_str());
    if (rt.refCount <= 0) {
        rt.refCount = 0;
        return;
    }
    // No resource walk runs here. What the set's moves hold in other sets, frames and sounds has
    // to be given back through Waza_Release beforehand, since afterwards the records that name it
    // are gone.
    if (--rt.refCount == 0) {
        GrpBody_Free(&DbRoot.bodies[set]);
        FreeRuntime(&rt);
    }
}

void GrpBody_Free(GrpBody* body) {
    if (!body)
        return;
    if (body->params) {
        MekaParams_Free(body->params);
        Mem_Free(&body->params);
    }
    Waza_Remove(&body->moves, &body->moveCount, -1);
    body->moves = nullptr;
    body->moveCount = 0;
    body->loaded = 0;
}

namespace {

// Writes body in the move-set file's form to out. 1 when every field went.
int WriteMoves(DataStream* out, const GrpBody* body) {
    // The whole state is saved and put back at the single exit, so a nested write, such as
    // Grp_Load creating an empty file during another save, does not disturb the outer one. The set
    // number is left as the caller gave it.
    const GrpSavingState saved = GrpSaving;
    GrpSaving.body = body;
    int32_t result = 0;
    StoredIO io(out, &result, true);
    uint8_t kind = body->kind;
    uint8_t pad[3] = {body->pad[0], body->pad[1], body->pad[2]};
    // The stored count must match the moves that follow it, so a body with null moves writes 0
    // whatever its moveCount says. Kind, padding and count make 1 + 3 + 4 = 8 bytes, the value of
    // GRP_FILE_HEAD.
    int32_t n = body->moves && body->moveCount > 0 ? body->moveCount : 0;
    io.Field(kind);
    io.Field(pad);
    io.Field(n);
    bool ok = io.ok();
    for (int32_t i = 0; ok && i < n; ++i) {
        GrpSaving.move = i;
        ok = Waza_Write(out, &result, &body->moves[i]) != 0;
    }
    // The parameters belong to no single move; with -1 here GrpSaving_MoveName returns an empty
    // text during their checks.
    GrpSaving.move = -1;
    if (ok && body->kind == GRP_KIND_MEKA)
        ok = MekaParams_Write(out, &result, body->params) != 0;
    GrpSaving = saved;
    return ok ? 1 : 0;
}

}  // namespace

int Grp_SaveMoves(const char* path, const GrpBody* body) {
    if (!path || !body)
        return 0;
    // Tested before the file is opened, so a refusal leaves the file on disk as it was.
    if (body->kind == GRP_KIND_MEKA && !body->params)
        return 0;
    DataStream out;
    if (!out.OpenFileAtomic(Path_Make("%s", path))) {
        Sys_DebugPrint("Grp_SaveMoves: %s cannot be written", path);
        return 0;
    }
    // Commit is reached only when every move was written. After a failed write the stream goes out
    // of scope uncommitted and the previous file stays in place.
    if (!WriteMoves(&out, body) || !out.Commit()) {
        Sys_DebugPrint("Grp_SaveMoves: %s cannot be written", path);
        return 0;
    }
    return 1;
}

int Grp_MovesImage(const GrpBody* body, std::vector<uint8_t>* bytes) {
    bytes->clear();
    if (!body || (body->kind == GRP_KIND_MEKA && !body->params))
        return 0;
    // A block that the image fills to its last byte may have been too small:
    // written again into one twice the size.
    for (uint32_t size = 64 * 1024; size <= (1u << 30); size *= 2) {
        bytes->assign(size, 0);
        DataStream out;
        out.OpenMemory(bytes->data(), size);
        const int ok = WriteMoves(&out, body);
        const uint32_t used = out.Tell();
        // An image of exactly 65536 bytes ends with used equal to size, just like one that was cut
        // off, so it is written again into 131072 bytes; one of 65535 is accepted at once. The
        // last doubling gives 2^31, which still fits in 32 bits and ends the loop.
        if (used < size) {
            bytes->resize(used);
            return ok;
        }
    }
    bytes->clear();
    return 0;
}

// ===========================================================================
// Modules.

void GrpBody_Init(GrpBody* body) {
    // Frees nothing, so it suits a new entry; on a body with moves it would lose them. The loaded
    // flag is left to GrpBody_Add.
    body->kind = GRP_KIND_NONE;
    body->moveCount = 0;
    body->moves = nullptr;
    body->params = nullptr;
}

int GrpBody_Copy(GrpBody* dst, const GrpBody* src) {
    if (!dst || !src)
        return 0;
    // This test must come before the free below, which would otherwise destroy the source of a
    // copy onto itself.
    if (dst == src)
        return 1;
    // The old content is freed first, so dst must already be a valid body, not raw memory.
    GrpBody_Free(dst);
    dst->kind = src->kind;
    std::memcpy(dst->pad, src->pad, sizeof dst->pad);
    dst->loaded = 1;
    if (!CopyList(&dst->moves, &dst->moveCount, src->moves, src->moveCount, Waza_Copy))
        return 0;
    if (src->kind == GRP_KIND_MEKA && src->params) {
        // The copy gets a parameter block of its own, because GrpBody_Free frees params with each
        // body and a shared block would be freed twice.
        dst->params = static_cast<MekaParams*>(Mem_Alloc(sizeof(MekaParams)));
        if (!dst->params || !MekaParams_Copy(dst->params, src->params))
            return 0;
    }
    return 1;
}

int GrpBody_Add(GrpBody** array, int32_t* count, int32_t index) {
    // Add receives the address of the array pointer and may replace the array, so the new entry is
    // reached through *array afterwards.
    if (!Add(array, count, index, GrpBody_Init))
        return 0;
    (*array)[index].loaded = 1;
    return 1;
}

int GrpBody_Remove(GrpBody** array, int32_t count, int32_t index) {
    // Remove lowers only this local copy. The caller's count is unchanged, and the caller has to
    // adjust it.
    int32_t n = count;
    return Remove(array, &n, index, FreeBody);
}

int GrpRuntime_Copy(GrpRuntime* dst, const GrpRuntime* src, const GrpBody* srcBody) {
    if (!dst || !src)
        return 0;
    // Going on with dst equal to src would replace the entry's live per-move counts with zeros.
    if (dst == src)
        return 1;
    std::memcpy(dst->name, src->name, sizeof dst->name);
    dst->refCount = src->refCount;
    if (!srcBody) {
        FreeRuntime(dst);
        return 1;
    }
    return NewMoveRefs(dst, *srcBody);
}

int GrpRuntime_Add(GrpRuntime** array, int32_t* count, int32_t index) {
    return Add<GrpRuntime>(array, count, index, nullptr);
}

int GrpRuntime_Remove(GrpRuntime** array, int32_t* count, int32_t index) {
    return Remove(array, count, index, FreeRuntime);
}

// ===========================================================================
// Resource references.

void Grp_LoadResources(int32_t set, int32_t move, int32_t, int32_t) {
    if (!InDb(set))
        return;
    // However many moves are counted, this takes a single reference on the set, matched by the
    // single Grp_Release in the sweep. If the load fails there are no per-move counts, and the
    // Waza_AddRef calls below do nothing.
    if (DbRuntime.grps[set].refCount == 0)
        Grp_Load(set);
    if (move != -1) {
        Waza_AddRef(set, move, -333, -333);
        return;
    }
    const GrpBody& body = DbRoot.bodies[set];
    for (int32_t i = 0; body.moves && i < body.moveCount; ++i)
        Waza_AddRef(set, i, -333, -333);
}

void Grp_ReleaseResources(int32_t set, int32_t move) {
    if (!InDb(set))
        return;
    if (move != -1) {
        Waza_Release(set, move, -333, -333);
    } else {
        const GrpBody& body = DbRoot.bodies[set];
        for (int32_t i = 0; body.moves && i < body.moveCount; ++i)
            Waza_Release(set, i, -333, -333);
    }
    if (ToolGrpBodies)
        return;
    // Every set is checked, not just the one passed in, because the release walks may have emptied
    // others too. One pass is enough: Grp_Release starts no walk and so changes no other set's
    // counts.
    for (int32_t g = 0; g < DbRoot.grpCount; ++g) {
        const GrpRuntime& rt = DbRuntime.grps[g];
        if (rt.refCount == 0)
            continue;
        const GrpBody& body = DbRoot.bodies[g];
        bool idle = true;
        // Moves beyond the counts were never referenced and cannot keep a set alive: with 7 moves
        // and 5 counts, only moves 0 to 4 are checked. A set without moves or counts is idle at
        // once. Each sweep gives back one reference, so a set with refCount 2 needs two.
        const int32_t counted = std::min(body.moves ? body.moveCount : 0, rt.moveRefCount);
        for (int32_t i = 0; rt.moveRefs && i < counted && idle; ++i)
            idle = rt.moveRefs[i] == 0;
        if (idle)
            Grp_Release(g);
    }
}

void Waza_AddRef(int32_t set, int32_t move, int32_t, int32_t) {
    if (!InDb(set))
        return;
    int32_t* ref = MoveRef(DbRuntime.grps[set], DbRoot.bodies[set], move);
    // The count is raised before the walk, which is what ends cycles: if A starts B and B starts
    // A, walking B takes A from 1 to 2 and queues nothing. The pointer is not used after this, as
    // a walk can grow this set's counts and move the block.
    if (ref && ++*ref == 1)
        Waza_LoadResources(set, move);
}

void Waza_Release(int32_t set, int32_t move, int32_t, int32_t) {
    if (!InDb(set))
        return;
    int32_t* ref = MoveRef(DbRuntime.grps[set], DbRoot.bodies[set], move);
    if (!ref)
        return;
    if (*ref <= 0) {
        *ref = 0;
        return;
    }
    // The walk may be queued and read the move's record later, so the body must outlive the queue.
    // Only the count falls here; the set itself stays loaded.
    if (--*ref == 0)
        Waza_ReleaseResources(set, move);
}

void Waza_LoadResources(int32_t set, int32_t move) {
    RunWalks(PendingLoads, WalkingLoads, false, set, move);
}

void Waza_ReleaseResources(int32_t set, int32_t move) {
    RunWalks(PendingReleases, WalkingReleases, true, set, move);
}

void ProcList_LoadSprites(int32_t set, const ProcessList* list, int32_t release) {
    for (int32_t i = 0; list && list->steps && i < list->count; ++i) {
        const ProcSprite* p = Proc_Sprite(&list->steps[i]);
        if (!p)
            continue;
        int32_t obj = p->obj;
        // The base Obj is looked up afresh in both directions, so a set's baseObj must stay the
        // same between loading and releasing, or the release would address a different Obj's
        // frame. A set outside the database gives -1.
        if (obj == PROC_OBJ_BASE)
            obj = set >= 0 && set < DbRoot.grpCount && DbRoot.grps ? DbRoot.grps[set].baseObj : -1;
        if (release)
            Obj_ReleaseFrame(obj, p->anim, p->animStep);
        else
            Obj_LoadFrame(obj, p->anim, p->animStep);
    }
}

void ProcList_LoadSe(const ProcessList* list, int32_t release) {
    for (int32_t i = 0; list && list->steps && i < list->count; ++i) {
        // A step that holds no sound yields null and is passed over, so a list may mix step kinds.
        if (const SeChoice* c = Proc_Wave(&list->steps[i])) {
            if (release)
                SeList_Release(c);
            else
                SeList_Load(c);
        }
    }
}

void ProcList_LoadVoices(const ProcessList* list, int32_t release) {
    for (int32_t i = 0; list && list->steps && i < list->count; ++i) {
        if (const VoiceChoice* c = Proc_Voice(&list->steps[i])) {
            if (release)
                VoiceChoice_Release(c);
            else
                VoiceChoice_Load(c);
        }
    }
}

int Grp_WriteEnum(int file) {
    HeaderText t;
    t.Rule();
    t.Title("技集合体");
    t.Rule();
    t.Line("");
    t.Line("enum {");
    for (int32_t i = 0; i < DbRoot.grpCount && DbRoot.grps; ++i) {
        const GrpRecord& r = DbRoot.grps[i];
        t.Entry("GRP_" + Db_FieldText(r.header, sizeof r.header), i,
                Db_FieldText(r.name, sizeof r.name));
    }
    t.Line("");
    // Without a value of its own GRP_MAX is one more than the last entry: with 12 sets the last is
    // 11 and GRP_MAX is 12. With no sets it is 0.
    t.Line("\tGRP_MAX,");
    t.Line("};");
    t.Line("");
    t.Line("");
    return t.WriteTo(file);
}
