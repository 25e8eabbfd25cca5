// The project database: the catalogue of all battle content, read from the
// project file "Dat\Morvane.osy" at start-up and freed at shutdown; the
// battle engine and the menus read it, the authoring tool edits it in place
// and writes it back with the generated header "Script\OSY.h".
//
// DataRoot (one instance, DbRoot) holds counted arrays of five record
// kinds: move sets (GrpRecord, with their bodies GrpBody, moveset.h), Objs
// (ObjRecord: one SPR sprite file each), sound effects and voice groups
// (kept in SeDb and VoiceDb, engine/se.h and engine/voice.h, which DbRoot
// points to) and battle maps (MapRecord with its layers). Records refer to
// each other by index; -998 and -999 are markers that never name a record.
// DataRuntime (DbRuntime) holds what exists only while the program runs:
// the move sets' reference counts (GrpRuntime) and the Objs' loaded sprite
// files and bitmap counts (ObjRuntime); the SE slots and voice handles are
// SeDb.slots and VoiceDb.handles.
//
// Project file (little-endian, no magic):
//   0    20        i32 counts: Obj, GRP, SE, voice group, map
//   20   312 x GRP GrpRecord
//   then 260 x Obj ObjRecord
//   then 144 x SE  SeRecord
//   then per voice group 52 bytes (name[32], header[16], i32 n) and n
//                  voices of 145 bytes
//   then per map   344 bytes (name[64], file[260], header[16], i32 layers)
//                  and its layers of 272 bytes
// Character arrays are stored whole, bytes after the terminator included,
// and written back as read; the texts are read up to their terminator or
// the array's end.
//
// The file is outside input: each count must be 0 or more and fit the
// bytes left (x the record's stored size); a refused or short file leaves
// the database empty (a debug line). Writes (the project file, the header)
// go atomically to the disk file of Path_Make(path).
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/moveset.h"
#include "engine/se.h"
#include "engine/voice.h"

class DataStream;

struct GrpRecord {
    char name[32];    // "（未定）"
    char path[260];   // the move-set file
    char header[16];  // "UNKNOWN": the part after "GRP_"
    int32_t baseObj;  // the Obj of SPRITE steps that name -999
};
static_assert(sizeof(GrpRecord) == 312);

struct ObjRecord {
    char path[260];  // the SPR file
};
static_assert(sizeof(ObjRecord) == 260);

struct MapLayer {
    char bitmap[260];              // base name (".bmp" added by the map)
    int32_t place;                 // 0 back, 1 front
    int32_t scrollFrom, scrollTo;  // 480, 480
};
static_assert(sizeof(MapLayer) == 272);

struct MapRecord {
    char name[64];    // "未定"
    char file[260];   // base name of the map file (".map" added by the map)
    char header[16];  // "UNKNOWN": the part after "MAP_"
    int32_t layerCount;
    MapLayer* layers;
};
inline constexpr uint32_t MAPREC_STORED = 344;

inline constexpr int32_t OBJ_MAX_BITMAPS = 512;
inline constexpr int32_t OBJ_PATTERN_COUNT = 512;
inline constexpr int32_t OBJ_PATTERN_NAME = 260;
// The name a pattern has until its list names it.
#define OBJ_PATTERN_DEFAULT "---------------"

struct ObjRuntime {
    int32_t refCount;                     // users of the sprite file; 0 = not loaded
    int32_t sprSlot;                      // the sprite-file slot while loaded, else -1
    int32_t bitmapRefs[OBJ_MAX_BITMAPS];  // users of each bitmap's surface
    char* bitmapPath[OBJ_MAX_BITMAPS];    // owned, while the file is loaded
    char name[32];                        // the SPR file's name without folder and extension
    // The display names of the file's patterns (animations), read from the
    // pattern list at start-up: null until a list was read (every pattern
    // is then OBJ_PATTERN_DEFAULT); read them with Obj_PatternName.
    char (*patternNames)[OBJ_PATTERN_NAME];
};

struct DataRoot {
    int32_t objCount;
    int32_t grpCount;
    int32_t mapCount;
    GrpRecord* grps;
    ObjRecord* objs;
    GrpBody* bodies;  // grpCount bodies
    MapRecord* maps;
    SeTable* se;        // the SE count and records (SeDb for DbRoot)
    VoiceTable* voice;  // the voice groups (VoiceDb for DbRoot)
};
struct DataRuntime {
    GrpRuntime* grps;  // grpCount entries
    ObjRuntime* objs;  // objCount entries
};
extern DataRoot DbRoot;
extern DataRuntime DbRuntime;

// ---------------------------------------------------------------------------
// The database.

// Empties the database (Db_FreeAll), then reads the project file
// (Res_Open of Path_Make(path): the battle-side archive's entry of its file
// name) into DbRoot and builds DbRuntime: zero SE slots and voice handles,
// empty bodies (none loaded), the runtime names of the sets and Objs, the
// Objs' pattern names. 1 loaded; 0 when the file is not there or was
// refused (the database stays empty; a debug line for a refusal).
int Db_Load(const char* path);
// Writes the project file from root (atomically, to the disk file of
// Path_Make(path); the path is used as given). With moveFiles 1 then, for
// every set i whose body is loaded, GrpSaving.set = i and Grp_SaveMoves of
// its GrpRecord's path (a path that is not a safe name is refused with a
// debug line); GrpSaving.set is -1 again afterwards. A kind-2 body without
// MekaParams is skipped (its file stays as read). Sets whose paths name one
// file (ASCII case and the separators aside) write it once, and only while
// their bodies hold the same bytes: when they differ the file is kept (a
// debug line names two of them), since any one of them would overwrite an
// edit made in another. With moveFiles 1 the files
// that could not be written (the old ones kept), the project file's
// included, are named in one error box; the move-set files among them are
// counted in DbSaveMoveFailures. 1 when the project file was written, else 0.
int Db_Save(const char* path, const DataRoot* root, int32_t moveFiles);
// The move-set files the last Db_Save could not write.
extern int32_t DbSaveMoveFailures;
// The save of the whole project, the authoring tool's and `tesstool db
// resave`'s: the folders of the project file, of every move-set file and of
// the header made when missing, Db_Save(project, &DbRoot, 1), then (only
// after the project file was written) Db_WriteHeader(header). 1 when every
// file was written.
int Db_SaveAll(const char* project, const char* header);
// Writes the generated header (the SE, voice-group, voice, map, move-set
// and move sections, Shift-JIS, CR LF) atomically to Path_Make(path). 1 ok;
// 0 when it cannot be written (nothing is left behind).
int Db_WriteHeader(const char* path);
// Empties every array of the database and of DbRuntime (the SE slots' and
// voice handles' sounds are deleted with them). Loaded sprite files stay in
// their slots; the sprite shutdown frees them.
void Db_FreeAll();

// After the tool inserted (delta +1) or deleted (delta -1) a record: every
// stored index at or after it moves by delta, in every move set (its
// MekaParams), its loaded moves and their blocks. kind: 0 a move set
// (index), 1 a move (index = its set, sub = the move), 2 an Obj, 3 an SE,
// 4 a voice group, 5 a voice (index = its group, sub = the voice). The
// markers -998 and -999 are never shifted (in a move-set field -998 names
// the referring set, for the move rule).
void Db_ShiftRefs(int32_t kind, int32_t index, int32_t sub, int32_t delta);

// ---------------------------------------------------------------------------
// Record modules (the element-module pattern of waza.h; stored sizes 312,
// 260, 344 + layers, 272).

// "（未定）", "", "UNKNOWN", 0 (bytes after the terminators left).
void Grp_Init(GrpRecord* e);
void Grp_Copy(GrpRecord* dst, const GrpRecord* src);
int Grp_Add(GrpRecord** array, int32_t* count, int32_t index);
int Grp_Remove(GrpRecord** array, int32_t* count, int32_t index);
int Grp_Write(DataStream* stream, int32_t* result, const GrpRecord* e);
int Grp_Read(DataStream* stream, int32_t* result, GrpRecord* e);

void Obj_Init(ObjRecord* e);  // path ""
void Obj_Copy(ObjRecord* dst, const ObjRecord* src);
int Obj_Add(ObjRecord** array, int32_t* count, int32_t index);
int Obj_Remove(ObjRecord** array, int32_t* count, int32_t index);
int Obj_Write(DataStream* stream, int32_t* result, const ObjRecord* e);
int Obj_Read(DataStream* stream, int32_t* result, ObjRecord* e);

// A copy is another Obj that nobody has loaded: dst's bitmap paths are
// freed, name and pattern names copied, counts 0, slot -1.
int ObjRuntime_Copy(ObjRuntime* dst, const ObjRuntime* src);
// Inserts a zero-filled entry (slot -1), not loaded.
int ObjRuntime_Add(ObjRuntime** array, int32_t* count, int32_t index);
// Frees the bitmap paths and pattern names of the entry (every entry for
// -1), then removes. A loaded sprite file stays in its slot.
int ObjRuntime_Remove(ObjRuntime** array, int32_t* count, int32_t index);

// "未定", "", "UNKNOWN", no layers.
void MapRec_Init(MapRecord* e);
// Deep: dst's layers are freed, the fixed part and a new copy of the layers
// taken. 1 ok, 0 when no memory was left (dst then has none).
int MapRec_Copy(MapRecord* dst, const MapRecord* src);
int MapRec_Add(MapRecord** array, int32_t* count, int32_t index);
int MapRec_Remove(MapRecord** array, int32_t* count, int32_t index);
int MapRec_Write(DataStream* stream, int32_t* result, const MapRecord* e);
// Refused (0) when the layer count does not fit the data.
int MapRec_Read(DataStream* stream, int32_t* result, MapRecord* e);

// "", 0, 480, 480.
void MapLayer_Init(MapLayer* e);
void MapLayer_Copy(MapLayer* dst, const MapLayer* src);
int MapLayer_Add(MapLayer** array, int32_t* count, int32_t index);
int MapLayer_Remove(MapLayer** array, int32_t* count, int32_t index);
int MapLayer_Write(DataStream* stream, int32_t* result, const MapLayer* e);
int MapLayer_Read(DataStream* stream, int32_t* result, MapLayer* e);

// The map section of the generated header ("マップ", "MAP_" + header per
// map). 1 when every byte was written.
int MapRec_WriteEnum(int file);

// ---------------------------------------------------------------------------
// Obj resources (obj = the Obj's index; -1 = no Obj). An Obj's SPR file is
// read on first use without its bitmaps; each bitmap is loaded when a frame
// that needs it is first taken.

// Reads the Obj's SPR file (Res_Open of its path) into a free sprite-file
// slot without loading its bitmaps, and keeps each bitmap's path (the SPR's
// folder + the name + ".bmp"). "□Obj %2d : %s" on success. 1 ok; 0 when no
// slot is free or the file is missing or refused (nothing kept).
int Obj_LoadSpr(int32_t obj);
// Takes a reference on the Obj and on every bitmap of its file, loading
// what is not loaded yet. Nothing for an index outside the database or a
// path without ".".
void Obj_Load(int32_t obj);
// Gives back what Obj_Load took (nothing for the same cases, or an Obj
// that is not loaded).
void Obj_Unload(int32_t obj);
// A reference on the Obj and on each bitmap the frame of that animation
// step uses (one per chip; a chip's bitmap index outside the file's
// bitmaps is skipped), loading them on first use. 1 ok (and for a negative
// Obj: nothing to load); 0 for an Obj outside the database, a path without
// ".", a file that does not load (no reference kept) or a missing step
// (the Obj reference stays taken: Obj_ReleaseFrame of the same step gives
// it back).
int Obj_LoadFrame(int32_t obj, int32_t anim, int32_t step);
// Gives back what Obj_LoadFrame took. A missing step gives back the Obj
// reference alone and returns 0; 1 otherwise (and for a negative Obj).
int Obj_ReleaseFrame(int32_t obj, int32_t anim, int32_t step);
// Frees the Obj's loaded sprite file ("■Obj %2d : %s"): the bitmap paths,
// the tasks that show it become still pictures (TASK_BakeSpritesOfFile),
// its frames and animations; a bitmap whose surface is still held is
// released.
void Obj_Free(int32_t obj);
// Fills the Obj's pattern names from its list: the file of its path up to
// its last "." + ".txt", read from the disk (relative to the current
// folder, not through the archive). One name per line for patterns 0, 1,
// ...: the line's first blank-separated word; a line beginning with "/"
// is a comment and takes no number; an empty line takes a number and
// keeps the default name; lines are read as up to 255 bytes each (a longer
// line goes on as the next); at most 512 names. Also sets the runtime
// name. Nothing for a path without "." or that is not a safe name.
void Obj_ReadPatternNames(int32_t obj);
// Pattern n's display name (OBJ_PATTERN_DEFAULT when unnamed); "" for an
// Obj or pattern out of range.
const char* Obj_PatternName(int32_t obj, int32_t n);
