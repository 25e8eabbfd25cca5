// Move sets (GRP, "技集合体"): the moves of one actor, of a family of
// bullets or of the shared effects. A set's catalogue entry (GrpRecord,
// database.h) names its move-set file; the file is read into the set's
// GrpBody only when the set is first needed (Grp_Load) and freed when it is
// no longer used. Every move has its own reference count on top of the
// set's: the first reference to a move loads what the move can show or
// start (sprite frames, sound effects, voices and, recursively, the moves
// it launches or switches to), the last one releases it.
//
// Move-set file ("*.wa2", little-endian): u8 kind (0 none, 1 effect, 2
// actor; other values are kept), 3 bytes (kept as read), i32 move count n,
// n moves in their stored form (waza.h); then, for a kind-2 file with n > 0,
// the stored MekaParams (mekaparams.h). The writer appends the MekaParams to
// every kind-2 body that has them and writes nothing for a kind-2 body
// without them.
//
// The files are outside input: a file whose counts do not fit its bytes,
// that ends early, or whose change element has a category outside 0 to 5
// is refused whole: what was read is freed, the set stays unloaded and
// empty, a debug line says why, and nothing is written.
//
// Writes go to the disk file of the path under the base folder, atomically
// (a temporary file, then renamed into place). A path that comes from the
// database (a GrpRecord's) must be a safe name (Stored_IsSafeName): an
// absolute path or one with ".." is refused (a debug line, nothing
// written).
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/mekaparams.h"
#include "engine/waza.h"

class DataStream;

enum : uint8_t {
    GRP_KIND_NONE = 0,
    GRP_KIND_EFFECT = 1,
    GRP_KIND_MEKA = 2,
};

// The set numbered 3 holds the common effects; sets 0 to 3 do not follow
// their command tables in the resource walk.
inline constexpr int32_t GRP_COMMON_EFFECTS = 3;

struct GrpBody {
    uint8_t kind;
    uint8_t pad[3];  // stored, kept
    int32_t moveCount;
    WazaRecord* moves;   // moveCount moves, null while not loaded
    MekaParams* params;  // a kind-2 set loaded with moves; null otherwise
    // 1 while the body holds the set's content: read from its file by
    // Grp_Load, or made in the authoring tool (GrpBody_Add, GrpBody_Copy);
    // 0 while it is empty because its file was not read (as Db_Load leaves
    // every body, and after Grp_Release freed it). Db_Save writes the files
    // of loaded bodies only. In memory only.
    uint8_t loaded;
};

struct GrpRuntime {
    char name[32];      // the file's name without folder and extension (log lines)
    int32_t refCount;   // 0 = not loaded
    int32_t* moveRefs;  // one count per move while loaded (Mem_Alloc), else null
    // The counts moveRefs holds; a move added to a loaded set (the authoring
    // tool adds them) lies beyond them until its first count grows the block.
    int32_t moveRefCount;
};

// What the writer is saving, read by the write checks of the elements
// (MekaParams_Write, Cmd_Write, Chg_Write): the number of the move set
// being saved (set by Db_Save; -1 while no set of the database is saved,
// which turns the checks off), the move being written (set by
// Grp_SaveMoves) and the body being written.
struct GrpSavingState {
    int32_t set = -1;
    int32_t move = -1;
    const GrpBody* body = nullptr;
};
extern GrpSavingState GrpSaving;
// The saved set's name and the saved move's name (the record's text up to
// its terminator, "" when there is none), for the checks' messages.
std::string GrpSaving_SetName();
std::string GrpSaving_MoveName();
// The move count of a set: the body being saved for GrpSaving.set, else
// the set's body in the database; 0 outside the database.
int32_t Grp_MoveCountOf(int32_t set);

// The move set shown in the authoring tool's windows (Waza_Init names new
// moves after it). Kept here, below the tool, which sets it.
extern int32_t ToolGrpSelection;
// The authoring tool's reference to the GrpBody array: null until the tool
// first opens, then set until the program ends. While it is set the
// idle-set sweep never releases a move set (the tool keeps every set
// loaded).
extern GrpBody* ToolGrpBodies;

// ---------------------------------------------------------------------------
// Loading and saving (set = the index in the database, DbRoot).

// Takes a reference on the set; the first one reads the set's file
// (Res_Open: the battle-side archive entry of its file name) into its body:
// the head, the moves, zero per-move counts and, for kind 2 with moves, the
// MekaParams. 1 when the set is loaded. 0: a set outside the database; a
// file that is not in the archive (the set stays unloaded with no moves;
// when no disk file of that path exists, an empty move set of the body's
// kind is written there, so the tool finds it); a refused file (see the
// head of this file). After 0 the reference count is 0.
int Grp_Load(int32_t set);
// Gives back one reference (the debug line "--…■ 完全解放   %2d : %s" at
// every call); the last one frees the moves, MekaParams and per-move
// counts. A count of 0 stays 0.
void Grp_Release(int32_t set);
// Frees the MekaParams and every move; kind and padding stay, loaded 0.
void GrpBody_Free(GrpBody* body);
// Writes body as a move-set file at path (atomically, to the disk file of
// Path_Make(path); the path is used as given, the caller checks a path from
// data). Nothing for a kind-2 body without MekaParams. Sets GrpSaving.move
// before each move. 1 written, 0 not (nothing to write included).
int Grp_SaveMoves(const char* path, const GrpBody* body);
// The bytes Grp_SaveMoves would write for body (set GrpSaving.set for the
// write checks first). 1 with them in bytes; 0 when the body cannot be
// written (bytes empty).
int Grp_MovesImage(const GrpBody* body, std::vector<uint8_t>* bytes);

// ---------------------------------------------------------------------------
// Modules (the element-module pattern of waza.h).

// Removes dst's moves, copies kind, padding and count, copies every move
// into a new array, and a kind-2 dst gets a copy of src's MekaParams.
int GrpBody_Copy(GrpBody* dst, const GrpBody* src);
// Inserts an empty body (kind 0, no moves, no parameters) made in the tool
// (loaded 1).
int GrpBody_Add(GrpBody** array, int32_t* count, int32_t index);
// Frees the body at index, or every body for index < 0, then removes it.
int GrpBody_Remove(GrpBody** array, int32_t count, int32_t index);
void GrpBody_Init(GrpBody* body);
// Frees dst's per-move counts, copies name and reference count, and gives
// dst zero counts for srcBody's moves (none for a null srcBody).
int GrpRuntime_Copy(GrpRuntime* dst, const GrpRuntime* src, const GrpBody* srcBody);
// Inserts a zero-filled entry (the caller copies into it).
int GrpRuntime_Add(GrpRuntime** array, int32_t* count, int32_t index);
// Frees the per-move counts of the entry (every entry for -1), then removes.
int GrpRuntime_Remove(GrpRuntime** array, int32_t* count, int32_t index);

// ---------------------------------------------------------------------------
// Resource references.

// For a set of the database: Grp_Load when its count is 0; then
// Waza_AddRef on the move, or on every move for -1. Other sets are ignored.
// The last two arguments are passed on and not read (-333, -333 from
// outside).
void Grp_LoadResources(int32_t set, int32_t move, int32_t fromSet, int32_t fromMove);
// For a set of the database: Waza_Release on the move (every move for -1),
// then the idle-set sweep: unless ToolGrpBodies is set, every set with a
// reference whose per-move counts are all 0 is released (Grp_Release).
void Grp_ReleaseResources(int32_t set, int32_t move);
// Per-move count + 1; when it became 1, the move's resources are loaded.
// Nothing for a move outside the set's loaded moves.
void Waza_AddRef(int32_t set, int32_t move, int32_t fromSet, int32_t fromMove);
// Per-move count - 1; when it went from 1 to 0 the move's resources are
// released. Nothing at 0, without per-move counts or for a move outside.
void Waza_Release(int32_t set, int32_t move, int32_t fromSet, int32_t fromMove);
// The resource walk of one move (what it shows, plays and starts):
//   every attack: its SEs, and ref(hit-effect set, move) unless the move is
//     -998;
//   every launch entry: ref(set, move) unless the move is -998;
//   only for sets 4 and above: every command-table slot whose set is not
//     -999 or -998 and whose move is not -998: ref(set, move);
//   every block: the frames of the SPRITE steps of list 0 (Obj -999 = the
//     set's base Obj), the SEs of the WAVE steps of list 6, the voices of
//     the VOICE steps of list 7; each change element of action 1 (ref(value
//     1, -998 = this set; value 2)) and action 2 (ref(command slot value 1's
//     set, -998 = this set; its move), skipped without MekaParams or for a
//     slot outside 0 to 82); for both, a set of 4 or above that names
//     itself adds nothing, and a negative set nothing.
// ref loads (Grp_LoadResources); the release walk gives back the same
// references (Waza_Release; a move of -1 stands for every move of the set,
// as it does for the load), frames, SEs and voices. Cycles end by
// themselves. The walk keeps a queue of its own, so a long chain of moves
// does not deepen the call stack.
void Waza_LoadResources(int32_t set, int32_t move);
void Waza_ReleaseResources(int32_t set, int32_t move);
// The per-channel parts of the walk: flag 0 load, 1 release.
void ProcList_LoadSprites(int32_t set, const ProcessList* list, int32_t release);
void ProcList_LoadSe(const ProcessList* list, int32_t release);
void ProcList_LoadVoices(const ProcessList* list, int32_t release);

// Writes the move-set section of the generated header ("技集合体": "GRP_" +
// header per set) to an open file of the host. 1 when every byte was
// written.
int Grp_WriteEnum(int file);

// The smallest stored size of a move and of a set's head.
inline constexpr uint32_t GRP_FILE_HEAD = 8;
