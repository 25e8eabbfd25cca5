/*
 * Loads, saves and frees one project: the records of its move sets, Objs, sound effects, voice
 * groups and maps, held in DbRoot, SeDb and VoiceDb. Db_Load reads the records and then builds
 * runtime arrays that run parallel to them by index; a failure in either step empties the database
 * again. Db_SaveAll makes the folders, then writes the project file, the move files of the loaded
 * sets and the enum header, in that order. Sprite files and their bitmaps come in later, on demand
 * and under reference counts, so a load call must be paired with its release call.
 */
#include "engine/database.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/elemmodule.h"
#include "engine/headertext.h"
#include "engine/sprite.h"
#include "engine/surfslot.h"
#include "platform/host/host_files.h"
#include "platform/io/datastream.h"
#include "platform/io/path.h"
#include "platform/io/sjis.h"

using namespace elemmodule;

// The sound and voice tables are separate globals that the root only points to, so a save can go
// through any DataRoot while loading always fills these two.
DataRoot DbRoot = {0, 0, 0, nullptr, nullptr, nullptr, nullptr, &SeDb, &VoiceDb};
DataRuntime DbRuntime = {nullptr, nullptr};

namespace {

// Stored bytes of one record, handed to ReadList together with the count read from the file.
constexpr uint32_t kVoiceGroupStored = 52;
constexpr uint32_t kSeStored = 144;

// The order of the Field calls is the file layout. Reading and writing both go through these
// functions, so the two directions cannot drift apart, but moving a line changes the format.
void Fields(StoredIO& io, GrpRecord& e) {
    io.Field(e.name);
    io.Field(e.path);
    io.Field(e.header);
    io.Field(e.baseObj);
}
void Fields(StoredIO& io, ObjRecord& e) {
    io.Field(e.path);
}
void Fields(StoredIO& io, MapLayer& e) {
    io.Field(e.bitmap);
    io.Field(e.place);
    io.Field(e.scrollFrom);
    io.Field(e.scrollTo);
}
// The layer count travels in its own variable instead of e.layerCount: a writer may have to store
// 0 for a record without a list, and a reader must not set the record's count before the list
// exists.
void MapHeadFields(StoredIO& io, MapRecord& e, int32_t& layers) {
    io.Field(e.name);
    io.Field(e.file);
    io.Field(e.header);
    io.Field(layers);
}

// Copies text into a fixed field: as much as fits with its terminator,
// not cutting a two-byte character.
void SetText(char* field, size_t size, const std::string& text) {
    // The limit is size - 1 because the terminator needs the last byte: a field of 8 takes at most
    // 7 bytes of text, or 6 when the seventh would be the first half of a two-byte character.
    const size_t n = Sjis_FitLength(text.c_str(), size - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

// The file-name part of a path with everything from its last "." removed.
std::string BareName(const std::string& path) {
    // Only the last dot counts: "a\b.c.txt" gives "b.c". The folder is cut off first, so a dot in
    // a folder name is not mistaken for an extension.
    std::string name = path.substr(Sjis_FileNameStart(path.c_str()));
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.resize(dot);
    return name;
}

// The gate for every access by Obj number: both the record and its runtime entry must exist, since
// callers go on to index the two arrays without further checks.
bool ObjInDb(int32_t obj) {
    return obj >= 0 && obj < DbRoot.objCount && DbRoot.objs && DbRuntime.objs;
}

// The caller must have checked obj with ObjInDb first.
std::string ObjPath(int32_t obj) {
    const ObjRecord& r = DbRoot.objs[obj];
    return Db_FieldText(r.path, sizeof r.path);
}

bool HasDot(const std::string& path) {
    return path.find('.') != std::string::npos;
}

// Frees just the memory an entry owns. Giving back a sprite slot and its surfaces is the work of
// Obj_Free.
void FreeObjRuntime(ObjRuntime* r) {
    for (char*& p : r->bitmapPath)
        Mem_Free(&p);
    Mem_Free(&r->patternNames);
}

// The count goes to 0 with the list, so no later loop walks a freed array.
void FreeMapLayers(MapRecord* e) {
    Mem_Free(&e->layers);
    e->layerCount = 0;
}

// Reads the whole project file into DbRoot; false when it is refused.
bool ReadProject(DataStream* s) {
    int32_t result = 0;
    StoredIO io(s, &result, false);
    int32_t objs = 0, grps = 0, ses = 0, groups = 0, maps = 0;
    // The head stores the Obj count before the move-set count, while the lists below start with
    // the move sets. The two orders differ and both belong to the format.
    io.Field(objs);
    io.Field(grps);
    io.Field(ses);
    io.Field(groups);
    io.Field(maps);
    // The counts mean nothing until the whole head has been read, so this check comes before any
    // list is allocated from them.
    if (!io.ok()) {
        Sys_DebugPrint("Db_Load: the file is shorter than its head");
        return false;
    }
    // Move sets, with empty bodies and their runtime names.
    if (!ReadList(s, &result, grps, sizeof(GrpRecord), "Db_Load (move sets)", &DbRoot.grps,
                  &DbRoot.grpCount, Grp_Read))
        return false;
    // Objs.
    if (!ReadList(s, &result, objs, sizeof(ObjRecord), "Db_Load (Objs)", &DbRoot.objs,
                  &DbRoot.objCount, Obj_Read))
        return false;
    // Sound effects.
    if (!ReadList(s, &result, ses, kSeStored, "Db_Load (sound effects)", &SeDb.records, &SeDb.count,
                  Se_Read))
        return false;
    // Voice groups.
    if (!ReadList(s, &result, groups, kVoiceGroupStored, "Db_Load (voice groups)", &VoiceDb.groups,
                  &VoiceDb.count, VoiceGrp_Read))
        return false;
    // Maps.
    if (!ReadList(s, &result, maps, MAPREC_STORED, "Db_Load (maps)", &DbRoot.maps, &DbRoot.mapCount,
                  MapRec_Read))
        return false;
    return true;
}

// The runtime parts of a freshly read database. false when no memory.
bool BuildRuntime() {
    // Each runtime array gets one entry per record. On false the arrays may be half built; the
    // caller then clears them with Db_FreeAll. Fields not set here are used later as they are, so
    // the code relies on Mem_Alloc handing out zeroed memory.
    const int32_t g = DbRoot.grpCount;
    if (g > 0) {
        DbRoot.bodies = static_cast<GrpBody*>(Mem_Alloc(size_t(g) * sizeof(GrpBody)));
        DbRuntime.grps = static_cast<GrpRuntime*>(Mem_Alloc(size_t(g) * sizeof(GrpRuntime)));
        if (!DbRoot.bodies || !DbRuntime.grps)
            return false;
        for (int32_t i = 0; i < g; ++i)
            SetText(DbRuntime.grps[i].name, sizeof DbRuntime.grps[i].name,
                    BareName(Db_FieldText(DbRoot.grps[i].path, sizeof DbRoot.grps[i].path)));
    }
    if (DbRoot.objCount > 0) {
        DbRuntime.objs =
            static_cast<ObjRuntime*>(Mem_Alloc(size_t(DbRoot.objCount) * sizeof(ObjRuntime)));
        if (!DbRuntime.objs)
            return false;
        for (int32_t i = 0; i < DbRoot.objCount; ++i) {
            // Slot 0 is a real sprite slot, so "not loaded" has to be set to -1 by hand.
            DbRuntime.objs[i].sprSlot = -1;
            // This needs DbRuntime.objs assigned already, because Obj_ReadPatternNames checks the
            // number with ObjInDb.
            Obj_ReadPatternNames(i);
        }
    }
    if (SeDb.count > 0) {
        SeDb.slots = static_cast<SeSlot*>(Mem_Alloc(size_t(SeDb.count) * sizeof(SeSlot)));
        if (!SeDb.slots)
            return false;
    }
    if (VoiceDb.count > 0) {
        VoiceDb.handles =
            static_cast<VoiceHandle**>(Mem_Alloc(size_t(VoiceDb.count) * sizeof(VoiceHandle*)));
        if (!VoiceDb.handles)
            return false;
        for (int32_t i = 0; i < VoiceDb.count; ++i) {
            // A group without voices keeps a null handle list.
            const int32_t n = VoiceDb.groups[i].count;
            if (n <= 0)
                continue;
            VoiceDb.handles[i] =
                static_cast<VoiceHandle*>(Mem_Alloc(size_t(n) * sizeof(VoiceHandle)));
            if (!VoiceDb.handles[i])
                return false;
        }
    }
    return true;
}

// Writes the layout that ReadProject reads. A list whose pointer is null is counted as 0, so the
// head never announces records that do not follow.
bool WriteProject(DataStream* s, const DataRoot* root) {
    int32_t result = 0;
    StoredIO io(s, &result, true);
    const SeTable* se = root->se;
    const VoiceTable* voice = root->voice;
    int32_t objs = root->objs ? root->objCount : 0;
    int32_t grps = root->grps ? root->grpCount : 0;
    int32_t ses = se && se->records ? se->count : 0;
    int32_t groups = voice && voice->groups ? voice->count : 0;
    int32_t maps = root->maps ? root->mapCount : 0;
    io.Field(objs);
    io.Field(grps);
    io.Field(ses);
    io.Field(groups);
    io.Field(maps);
    // The lists must keep the order of ReadProject. The first failure stops the chain, and the
    // tests on ses and groups keep a null sound or voice table from being dereferenced.
    return io.ok() && WriteList(s, &result, root->grps, grps, Grp_Write) &&
           WriteList(s, &result, root->objs, objs, Obj_Write) &&
           WriteList(s, &result, ses ? se->records : nullptr, ses, Se_Write) &&
           WriteList(s, &result, groups ? voice->groups : nullptr, groups, VoiceGrp_Write) &&
           WriteList(s, &result, root->maps, maps, MapRec_Write);
}

// Reads one line of a text file as the C library's line reader does with a
// 256-byte buffer: up to 255 bytes, or through the line end. false at the
// end of the data.
bool NextLine(const std::vector<uint8_t>& data, size_t* pos, std::string* line) {
    // pos moves past what was returned. A line of 300 bytes with its line end comes back as two
    // pieces, 255 and 45 bytes, and the caller sees them as two lines.
    if (*pos >= data.size())
        return false;
    line->clear();
    while (*pos < data.size() && line->size() < 255) {
        const char c = char(data[(*pos)++]);
        line->push_back(c);
        if (c == '\n')
            break;
    }
    return true;
}

// The first blank-separated word of a line ("%s"), empty when it has none.
std::string FirstWord(const std::string& line) {
    // The line end is among the blanks, so a line holding nothing but "\n" gives an empty word.
    auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    size_t a = 0;
    while (a < line.size() && blank(line[a]))
        ++a;
    size_t b = a;
    while (b < line.size() && !blank(line[b]))
        ++b;
    return line.substr(a, b - a);
}

}  // namespace

// ===========================================================================
// The database.

int Db_Load(const char* path) {
    // The old database goes before path is even looked at, so a null path or a missing file also
    // leaves an empty one.
    Db_FreeAll();
    if (!path)
        return 0;
    DataStream* s = Res_Open(Path_Make("%s", path), GENERIC_READ);
    // Res_Open has two failure values, and neither may reach ReadProject or delete.
    if (s == RES_MISSING || !s)
        return 0;
    const bool read = ReadProject(s);
    delete s;
    // A refused file can leave some lists filled and others not; Db_FreeAll brings them all back
    // to empty.
    if (!read || !BuildRuntime()) {
        Sys_DebugPrint("Db_Load: %s refused; the database stays empty", path);
        Db_FreeAll();
        return 0;
    }
    return 1;
}

// Failures among the move files in the latest Db_Save. The project file is not counted here; its
// outcome is Db_Save's return value.
int32_t DbSaveMoveFailures = 0;

namespace {

// A stored path as the host finds it: ASCII letters in one case and both
// separators alike (the bytes of two-byte characters as they are).
std::string FileKey(const std::string& path) {
    // Used only to compare names, never to open a file: "Data/A.dat" and "data\a.dat" both give
    // "data\a.dat".
    std::string key;
    for (size_t i = 0; i < path.size(); ++i) {
        const uint8_t c = static_cast<uint8_t>(path[i]);
        // The second byte of a two-byte character can have the value of a capital letter or a
        // backslash, so the pair is copied whole and not folded.
        if (Sjis_IsLead(c) && i + 1 < path.size()) {
            key += path[i];
            key += path[++i];
        } else if (c == '/') {
            key += '\\';
        } else {
            key += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        }
    }
    return key;
}

}  // namespace

// The result tells only whether the project file was written. Move files are written only when
// moveFiles is 1, and their failures go into DbSaveMoveFailures, which starts again at 0 on each
// call.
int Db_Save(const char* path, const DataRoot* root, int32_t moveFiles) {
    DbSaveMoveFailures = 0;
    if (!path || !root)
        return 0;
    DataStream out;
    int written = 0;
    // The new content replaces the old file at Commit, which runs only if every list was written;
    // after a failure the old file stays.
    if (out.OpenFileAtomic(Path_Make("%s", path)))
        written = WriteProject(&out, root) && out.Commit();
    if (!written)
        Sys_DebugPrint("Db_Save: %s cannot be written", path);
    if (moveFiles != 1)
        return written;
    // Every file that could not be written is named in one box, once.
    std::vector<std::string> failed;
    // A failed project file does not stop the move files: they are still tried, so edits to the
    // moves can be kept.
    if (!written)
        failed.push_back(path);
    // Every call raises the count, but a name enters the list once. Two sets with the same refused
    // name count as 2 failures and show as one line in the box.
    auto fail = [&failed](const std::string& file) {
        ++DbSaveMoveFailures;
        if (std::find(failed.begin(), failed.end(), file) == failed.end())
            failed.push_back(file);
    };
    // The loaded sets that have something to write, by file: several sets
    // may name one file.
    std::vector<std::pair<std::string, std::vector<int32_t>>> files;
    for (int32_t i = 0; root->grps && root->bodies && i < root->grpCount; ++i) {
        const GrpBody& body = root->bodies[i];
        // A set that was never loaded has no moves in memory to write back.
        if (!body.loaded)
            continue;
        // A kind-2 body read from a file without parameters has nothing the
        // writer can store: its file stays as it was.
        if (body.kind == GRP_KIND_MEKA && !body.params)
            continue;
        const GrpRecord& r = root->grps[i];
        const std::string file = Db_FieldText(r.path, sizeof r.path);
        // A refused name is reported and skipped, and the other sets are still saved.
        if (!Stored_IsSafeName(file.c_str(), file.size())) {
            Sys_DebugPrint("Db_Save: %s is not a name under the data folder; not written",
                           file.c_str());
            fail(file);
            continue;
        }
        const std::string key = FileKey(file);
        // Sets 0 and 3 naming "d/a.x" and "D\A.x" end up in one group {0, 3}, which keeps the
        // spelling of set 0 for the write.
        auto at = std::find_if(files.begin(), files.end(),
                               [&key](const auto& f) { return FileKey(f.first) == key; });
        if (at == files.end())
            files.push_back({file, {i}});
        else
            at->second.push_back(i);
    }
    for (const auto& [file, sets] : files) {
        // Sets that share a file hold one content each: the file is written
        // once, and only while they all hold the same bytes. An edit made in
        // one of them would otherwise be overwritten by the next set's
        // unedited copy; the file is kept and named instead.
        if (sets.size() > 1) {
            std::vector<uint8_t> first, other;
            // GrpSaving.set holds the number of the set in hand during each Grp_MovesImage and
            // Grp_SaveMoves call, so it is set before every one of them and put back to -1 after
            // the loop.
            GrpSaving.set = sets[0];
            bool same = Grp_MovesImage(&root->bodies[sets[0]], &first) != 0;
            // Comparing each set with the first is enough, as equality carries over between the
            // rest. An image that cannot be made also ends the loop with same false.
            for (size_t k = 1; same && k < sets.size(); ++k) {
                GrpSaving.set = sets[k];
                same = Grp_MovesImage(&root->bodies[sets[k]], &other) != 0 && other == first;
                if (!same)
                    Sys_DebugPrint(
                        "Db_Save: %s is the file of sets %d and %d, which now differ; not "
                        "written (give each set its own file)",
                        file.c_str(), sets[0], sets[k]);
            }
            if (!same) {
                fail(file);
                continue;
            }
        }
        // By now the sets of the group are known to hold the same bytes, so the first one stands
        // for all.
        GrpSaving.set = sets[0];
        if (!Grp_SaveMoves(file.c_str(), &root->bodies[sets[0]]))
            fail(file);
    }
    GrpSaving.set = -1;
    if (!failed.empty()) {
        std::string names;
        for (const std::string& name : failed)
            names += "\n" + name;
        Sys_ErrorBox("保存できませんでした（元のファイルはそのままです）%s", names.c_str());
    }
    return written;
}

namespace {

// The folders of a program path under the base folder, made when missing
// (nothing for a path that leaves it).
void MakeFoldersOf(const std::string& path) {
    // For "a\b\c.dat" this makes "a" and then "a\b", parents first; the last part is the file and
    // is not made. The results are ignored, since a folder that is really missing shows up when
    // the file is written.
    if (!Stored_IsSafeName(path.c_str(), path.size()))
        return;
    for (size_t i = 0; i < path.size(); ++i) {
        const uint8_t c = static_cast<uint8_t>(path[i]);
        if (Sjis_IsLead(c)) {
            ++i;  // a two-byte character: its second byte is no separator
            continue;
        }
        if (c == '\\' && i > 0)
            Host_CreateDirectory(Path_Make("%s", path.substr(0, i).c_str()));
    }
}

}  // namespace

// Returns 1 only when the project, the header and all move files were written. Folders are made
// first because the writes below do not make them.
int Db_SaveAll(const char* project, const char* header) {
    if (!project || !header)
        return 0;
    for (int32_t i = 0; DbRoot.grps && i < DbRoot.grpCount; ++i)
        MakeFoldersOf(Db_FieldText(DbRoot.grps[i].path, sizeof DbRoot.grps[i].path));
    MakeFoldersOf(project);
    MakeFoldersOf(header);
    // A move file that failed does not end the save here, because Db_Save reports only the project
    // file; the header is still written and the failure shows in the last return.
    if (!Db_Save(project, &DbRoot, 1))
        return 0;
    // The header only after the project file it describes.
    if (!Db_WriteHeader(header)) {
        Sys_ErrorBox("保存できませんでした（元のファイルはそのままです）\n%s", header);
        return 0;
    }
    return DbSaveMoveFailures == 0;
}

// The enum blocks appear in the header in the order of the calls below. Nothing replaces the
// existing header until the commit at the end.
int Db_WriteHeader(const char* path) {
    if (!path)
        return 0;
    const int file = Host_BeginAtomicWrite(Path_Make("%s", path));
    if (file < 0) {
        Sys_DebugPrint("Db_WriteHeader: %s cannot be written", path);
        return 0;
    }
    const int ok = Se_WriteEnum(file) && Voice_WriteEnum(file) && MapRec_WriteEnum(file) &&
                   Grp_WriteEnum(file) && Waza_WriteEnum(file);
    // Closing without the commit drops the unfinished text and leaves the old header in place.
    if (!ok) {
        Host_CloseFile(file);
        Sys_DebugPrint("Db_WriteHeader: %s cannot be written", path);
        return 0;
    }
    return Host_CommitAtomicWrite(file);
}

// Runtime arrays go before the records they belong to, because they have no count of their own and
// borrow that of the records. Also serves as the reset before a load and after a failed one.
void Db_FreeAll() {
    // A copy of the count: removing through the pointer would change objCount, which Obj_Remove
    // still needs on the next line.
    int32_t n = DbRoot.objCount;
    ObjRuntime_Remove(&DbRuntime.objs, &n, -1);
    Obj_Remove(&DbRoot.objs, &DbRoot.objCount, -1);
    SeSlot_Remove(&SeDb.slots, SeDb.count, -1);
    Se_Remove(&SeDb.records, &SeDb.count, -1);
    n = VoiceDb.count;
    // The groups are passed along because they hold the number of handles in each list, so they
    // must still exist here.
    VoiceHandles_Remove(&VoiceDb.handles, &n, -1, VoiceDb.groups);
    VoiceGrp_Remove(&VoiceDb.groups, &VoiceDb.count, -1);
    MapRec_Remove(&DbRoot.maps, &DbRoot.mapCount, -1);
    n = DbRoot.grpCount;
    GrpRuntime_Remove(&DbRuntime.grps, &n, -1);
    GrpBody_Remove(&DbRoot.bodies, DbRoot.grpCount, -1);
    Grp_Remove(&DbRoot.grps, &DbRoot.grpCount, -1);
    DbRoot.objCount = DbRoot.grpCount = DbRoot.mapCount = 0;
    // Points the root at the global tables again, in case it was set to others.
    DbRoot.se = &SeDb;
    DbRoot.voice = &VoiceDb;
}

// ===========================================================================
// Records.

void Grp_Init(GrpRecord* e) {
    std::strcpy(e->name, "（未定）");
    e->path[0] = '\0';
    std::strcpy(e->header, "UNKNOWN");
    e->baseObj = 0;
}
void Grp_Copy(GrpRecord* dst, const GrpRecord* src) {
    // memmove also allows dst and src to be the same record.
    std::memmove(dst, src, sizeof *dst);
}
int Grp_Add(GrpRecord** array, int32_t* count, int32_t index) {
    return Add(array, count, index, Grp_Init);
}
int Grp_Remove(GrpRecord** array, int32_t* count, int32_t index) {
    // No free function is passed, since the record owns no memory; lists whose elements do own
    // some pass one, such as ObjRuntime_Remove.
    return Remove<GrpRecord>(array, count, index, nullptr);
}
int Grp_Write(DataStream* stream, int32_t* result, const GrpRecord* e) {
    return WriteFields(stream, result, e, Fields);
}
int Grp_Read(DataStream* stream, int32_t* result, GrpRecord* e) {
    return ReadFields(stream, result, e, Fields);
}

void Obj_Init(ObjRecord* e) {
    e->path[0] = '\0';
}
void Obj_Copy(ObjRecord* dst, const ObjRecord* src) {
    std::memmove(dst, src, sizeof *dst);
}
int Obj_Add(ObjRecord** array, int32_t* count, int32_t index) {
    return Add(array, count, index, Obj_Init);
}
int Obj_Remove(ObjRecord** array, int32_t* count, int32_t index) {
    return Remove<ObjRecord>(array, count, index, nullptr);
}
int Obj_Write(DataStream* stream, int32_t* result, const ObjRecord* e) {
    return WriteFields(stream, result, e, Fields);
}
int Obj_Read(DataStream* stream, int32_t* result, ObjRecord* e) {
    return ReadFields(stream, result, e, Fields);
}

// Copies the name and the pattern names but not the loaded state. The copy starts with no sprite
// slot, no bitmap paths and counts of 0, because two entries sharing one slot would both give it
// back.
int ObjRuntime_Copy(ObjRuntime* dst, const ObjRuntime* src) {
    if (!dst || !src)
        return 0;
    // Without this test, freeing dst would destroy the source of a self-copy.
    if (dst == src)
        return 1;
    FreeObjRuntime(dst);
    std::memset(dst, 0, sizeof *dst);
    dst->sprSlot = -1;
    std::memcpy(dst->name, src->name, sizeof dst->name);
    if (src->patternNames) {
        const size_t bytes = size_t(OBJ_PATTERN_COUNT) * OBJ_PATTERN_NAME;
        dst->patternNames = static_cast<char(*)[OBJ_PATTERN_NAME]>(Mem_Alloc(bytes));
        // Without memory dst stays usable: it has its name, and Obj_PatternName answers with the
        // default for a null list.
        if (!dst->patternNames)
            return 0;
        std::memcpy(dst->patternNames, src->patternNames, bytes);
    }
    return 1;
}

namespace {
void InitObjRuntime(ObjRuntime* r) {
    r->sprSlot = -1;
}
}  // namespace

int ObjRuntime_Add(ObjRuntime** array, int32_t* count, int32_t index) {
    return Add(array, count, index, InitObjRuntime);
}
int ObjRuntime_Remove(ObjRuntime** array, int32_t* count, int32_t index) {
    return Remove(array, count, index, FreeObjRuntime);
}

void MapRec_Init(MapRecord* e) {
    std::strcpy(e->name, "未定");
    e->file[0] = '\0';
    // This text follows "MAP_" in the generated enum, so a new map appears there as MAP_UNKNOWN
    // until it is named.
    std::strcpy(e->header, "UNKNOWN");
    e->layerCount = 0;
    e->layers = nullptr;
}
int MapRec_Copy(MapRecord* dst, const MapRecord* src) {
    if (!dst || !src)
        return 0;
    if (dst == src)
        return 1;
    // The old layers are freed before memcpy overwrites the only pointer to them.
    FreeMapLayers(dst);
    std::memcpy(dst, src, sizeof *dst);
    // memcpy has just copied the pointer of src. It is cleared at once, so an early return cannot
    // leave two records owning one list.
    dst->layers = nullptr;
    dst->layerCount = 0;
    if (src->layerCount <= 0 || !src->layers)
        return 1;
    dst->layers = static_cast<MapLayer*>(Mem_Alloc(size_t(src->layerCount) * sizeof(MapLayer)));
    if (!dst->layers)
        return 0;
    std::memcpy(dst->layers, src->layers, size_t(src->layerCount) * sizeof(MapLayer));
    // The count is set only once the list is filled; after a failed allocation dst is a map with
    // no layers.
    dst->layerCount = src->layerCount;
    return 1;
}
int MapRec_Add(MapRecord** array, int32_t* count, int32_t index) {
    return Add(array, count, index, MapRec_Init);
}
int MapRec_Remove(MapRecord** array, int32_t* count, int32_t index) {
    return Remove(array, count, index, FreeMapLayers);
}
int MapRec_Write(DataStream* stream, int32_t* result, const MapRecord* e) {
    StoredIO io(stream, result, true);
    // A record with layerCount 3 but a null list is stored with 0 layers.
    int32_t layers = e->layers && e->layerCount > 0 ? e->layerCount : 0;
    // The head function serves both directions and so takes a record it may change; the cast lets
    // the writer use it.
    MapHeadFields(io, const_cast<MapRecord&>(*e), layers);
    return io.ok() && WriteList(stream, result, e->layers, layers, MapLayer_Write);
}
int MapRec_Read(DataStream* stream, int32_t* result, MapRecord* e) {
    StoredIO io(stream, result, false);
    int32_t layers = 0;
    MapHeadFields(io, *e, layers);
    // Cleared before the result is tested, so a record whose read failed can still be passed to
    // FreeMapLayers.
    e->layerCount = 0;
    e->layers = nullptr;
    return io.ok() && ReadList(stream, result, layers, sizeof(MapLayer), "MapRec_Read", &e->layers,
                               &e->layerCount, MapLayer_Read);
}

void MapLayer_Init(MapLayer* e) {
    e->bitmap[0] = '\0';
    e->place = 0;
    e->scrollFrom = 480;
    e->scrollTo = 480;
}
void MapLayer_Copy(MapLayer* dst, const MapLayer* src) {
    std::memmove(dst, src, sizeof *dst);
}
int MapLayer_Add(MapLayer** array, int32_t* count, int32_t index) {
    return Add(array, count, index, MapLayer_Init);
}
int MapLayer_Remove(MapLayer** array, int32_t* count, int32_t index) {
    return Remove<MapLayer>(array, count, index, nullptr);
}
int MapLayer_Write(DataStream* stream, int32_t* result, const MapLayer* e) {
    return WriteFields(stream, result, e, Fields);
}
int MapLayer_Read(DataStream* stream, int32_t* result, MapLayer* e) {
    return ReadFields(stream, result, e, Fields);
}

// A map's enum value is its index in DbRoot.maps, so inserting or removing a map shifts the values
// of those behind it. MAP_MAX follows the last entry and equals the number of maps: 3 for maps 0
// to 2, and 0 for none.
int MapRec_WriteEnum(int file) {
    HeaderText t;
    t.Rule();
    t.Title("マップ");
    t.Rule();
    t.Line("");
    t.Line("enum {");
    for (int32_t i = 0; i < DbRoot.mapCount && DbRoot.maps; ++i) {
        const MapRecord& r = DbRoot.maps[i];
        t.Entry("MAP_" + Db_FieldText(r.header, sizeof r.header), i,
                Db_FieldText(r.name, sizeof r.name));
    }
    t.Line("");
    t.Line("\tMAP_MAX,");
    t.Line("};");
    t.Line("");
    t.Line("");
    return t.WriteTo(file);
}

// ===========================================================================
// Obj resources.

int Obj_LoadSpr(int32_t obj) {
    if (!ObjInDb(obj))
        return 0;
    ObjRuntime& rt = DbRuntime.objs[obj];
    const int32_t slot = Spr_FindFree();
    if (slot < 0) {
        Sys_DebugPrint("Obj_LoadSpr: no free sprite-file slot for Obj %d", int(obj));
        return 0;
    }
    const std::string path = ObjPath(obj);
    DataStream* s = Res_Open(path.c_str(), GENERIC_READ);
    if (s == RES_MISSING || !s) {
        Sys_DebugPrint("Obj_LoadSpr: %s not found", path.c_str());
        return 0;
    }
    const int ok = Spr_LoadStreamNoBitmaps(slot, s, path.c_str());
    delete s;
    if (!ok)
        return 0;
    const SpriteFile& f = SprFiles[slot];
    // Bitmaps are looked for beside the sprite file: for "chr\a.x" the bitmap name "body" becomes
    // "chr\body.bmp".
    const std::string folder = path.substr(0, Sjis_FileNameStart(path.c_str()));
    for (int32_t i = 0; i < f.bitmapCount; ++i) {
        const std::string bmp = folder + f.bitmapNames[size_t(i)] + ".bmp";
        Mem_Free(&rt.bitmapPath[i]);
        rt.bitmapPath[i] = static_cast<char*>(Mem_Alloc(bmp.size() + 1));
        if (!rt.bitmapPath[i]) {
            Sys_DebugPrint("Obj_LoadSpr: no memory for the bitmaps of %s", path.c_str());
            // Undoes the paths made so far and gives the slot back. sprSlot has not been set yet,
            // so the entry still reads as not loaded.
            for (char*& p : rt.bitmapPath)
                Mem_Free(&p);
            Spr_FreeKeepBitmaps(slot, 0);
            return 0;
        }
        std::memcpy(rt.bitmapPath[i], bmp.c_str(), bmp.size() + 1);
        rt.bitmapRefs[i] = 0;
    }
    // Set last, so a slot of 0 or more means that the file and all its bitmap paths are in place.
    rt.sprSlot = slot;
    Sys_DebugPrint("□Obj %2d : %s", int(slot), Db_FieldText(rt.name, sizeof rt.name).c_str());
    return 1;
}

namespace {

// One more user of bitmap b of the loaded Obj: loaded at its first.
void TakeBitmap(ObjRuntime& rt, int32_t b) {
    // Needs a valid sprSlot, so the caller must hold a reference to the Obj. An index outside the
    // file's bitmaps is ignored here and in GiveBitmap alike, which keeps the counts paired.
    SpriteFile& f = SprFiles[rt.sprSlot];
    if (b < 0 || b >= f.bitmapCount || b >= OBJ_MAX_BITMAPS)
        return;
    // Only the step from 0 to 1 loads the surface; later users just raise the count.
    if (++rt.bitmapRefs[b] == 1 && rt.bitmapPath[b])
        f.surfSlot[b] = SurfSlot_Load(rt.bitmapPath[b], 0);
}

void GiveBitmap(ObjRuntime& rt, int32_t b) {
    SpriteFile& f = SprFiles[rt.sprSlot];
    if (b < 0 || b >= f.bitmapCount || b >= OBJ_MAX_BITMAPS || rt.bitmapRefs[b] <= 0)
        return;
    // The surface is released with its last user. The slot then goes to -1, which Obj_Free reads
    // as nothing left to release.
    if (--rt.bitmapRefs[b] == 0) {
        SurfSlot_Release(&f.surfSlot[b]);
        f.surfSlot[b] = -1;
    }
}

// One more user of the Obj's file: read at its first. false when it does
// not load (the count is back at 0).
bool TakeObj(int32_t obj) {
    // Of three calls in a row, the first reads the file and the other two only raise the count to
    // 3, so three GiveObj calls are needed before it is freed.
    ObjRuntime& rt = DbRuntime.objs[obj];
    if (++rt.refCount != 1)
        return true;
    if (Obj_LoadSpr(obj))
        return true;
    // Back to 0, so the next call tries the file again instead of taking it for loaded.
    rt.refCount = 0;
    return false;
}

void GiveObj(int32_t obj) {
    ObjRuntime& rt = DbRuntime.objs[obj];
    if (rt.refCount <= 0)
        return;
    if (--rt.refCount == 0)
        Obj_Free(obj);
}

// A path without a dot is taken as an Obj without a file. ObjInDb must be tested first, as ObjPath
// indexes the records unchecked.
bool Loadable(int32_t obj) {
    return ObjInDb(obj) && HasDot(ObjPath(obj));
}

}  // namespace

// Takes one reference to the file and one to each of its bitmaps. Calls nest, and Obj_Unload gives
// back exactly one such set.
void Obj_Load(int32_t obj) {
    if (!Loadable(obj) || !TakeObj(obj))
        return;
    ObjRuntime& rt = DbRuntime.objs[obj];
    for (int32_t b = 0; b < SprFiles[rt.sprSlot].bitmapCount; ++b)
        TakeBitmap(rt, b);
}

void Obj_Unload(int32_t obj) {
    if (!Loadable(obj))
        return;
    ObjRuntime& rt = DbRuntime.objs[obj];
    if (rt.refCount <= 0 || rt.sprSlot < 0)
        return;
    // The bitmaps go first: GiveObj may free the file and set sprSlot to -1, which GiveBitmap uses
    // as an index.
    for (int32_t b = 0; b < SprFiles[rt.sprSlot].bitmapCount; ++b)
        GiveBitmap(rt, b);
    GiveObj(obj);
}

int Obj_LoadFrame(int32_t obj, int32_t anim, int32_t step) {
    // A negative number means no Obj, which counts as success here and in Obj_ReleaseFrame.
    if (obj < 0)
        return 1;
    if (!Loadable(obj) || !TakeObj(obj))
        return 0;
    ObjRuntime& rt = DbRuntime.objs[obj];
    const SpriteFrame* fr = Spr_GetFrame(rt.sprSlot, Spr_GetAnimFrame(rt.sprSlot, anim, step));
    // The file reference stays taken on this path, so a call that ends here needs its
    // Obj_ReleaseFrame too.
    if (!fr)
        return 0;
    // Counted per chip, not per bitmap: a frame with three chips from bitmap 2 raises its count by
    // 3. Obj_ReleaseFrame walks the same chips and takes the 3 off again.
    for (const SpriteChip& c : fr->chips)
        TakeBitmap(rt, c.bitmap);
    return 1;
}

int Obj_ReleaseFrame(int32_t obj, int32_t anim, int32_t step) {
    if (obj < 0)
        return 1;
    if (!Loadable(obj))
        return 0;
    ObjRuntime& rt = DbRuntime.objs[obj];
    if (rt.refCount <= 0 || rt.sprSlot < 0)
        return 0;
    const SpriteFrame* fr = Spr_GetFrame(rt.sprSlot, Spr_GetAnimFrame(rt.sprSlot, anim, step));
    if (!fr) {
        // The reference Obj_LoadFrame kept for the missing step.
        GiveObj(obj);
        return 0;
    }
    for (const SpriteChip& c : fr->chips)
        GiveBitmap(rt, c.bitmap);
    GiveObj(obj);
    return 1;
}

// Frees the file whatever the counts say and sets them to 0. By way of GiveObj it runs when the
// last user leaves; a direct call takes the Obj away from users that remain.
void Obj_Free(int32_t obj) {
    if (!ObjInDb(obj))
        return;
    ObjRuntime& rt = DbRuntime.objs[obj];
    if (rt.sprSlot < 0)
        return;
    Sys_DebugPrint("■Obj %2d : %s", int(rt.sprSlot), Db_FieldText(rt.name, sizeof rt.name).c_str());
    SpriteFile& f = SprFiles[rt.sprSlot];
    for (int32_t b = 0; b < OBJ_MAX_BITMAPS; ++b) {
        // Only bitmaps that still have users are released here; the others were given back by
        // GiveBitmap.
        if (b < f.bitmapCount && f.surfSlot[b] >= 0 && rt.bitmapRefs[b] > 0) {
            SurfSlot_Release(&f.surfSlot[b]);
            f.surfSlot[b] = -1;
        }
        // Outside the test above, so counts and paths are cleared for every possible bitmap,
        // loaded or not.
        rt.bitmapRefs[b] = 0;
        Mem_Free(&rt.bitmapPath[b]);
    }
    Spr_FreeKeepBitmaps(rt.sprSlot, 1);
    rt.sprSlot = -1;
    rt.refCount = 0;
}

// Takes the display name from the Obj's path and the pattern names from a text file beside it:
// "chr\a.x" reads "chr\a.txt". Without that file the list stays null and Obj_PatternName gives the
// default.
void Obj_ReadPatternNames(int32_t obj) {
    if (!ObjInDb(obj))
        return;
    ObjRuntime& rt = DbRuntime.objs[obj];
    const std::string path = ObjPath(obj);
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return;
    const std::string list = path.substr(0, dot) + ".txt";
    SetText(rt.name, sizeof rt.name, BareName(path));
    // The old list goes before the file is tried, so a repeated read without a file does not keep
    // stale names.
    Mem_Free(&rt.patternNames);
    if (!Stored_IsSafeName(list.c_str(), list.size())) {
        Sys_DebugPrint("Obj_ReadPatternNames: %s is not a name under the data folder",
                       list.c_str());
        return;
    }
    DataStream in;
    if (!in.OpenFile(list.c_str(), 0))
        return;
    // A list holds at most 512 names of at most 255 bytes plus comments;
    // what lies past 1 MiB is not read.
    const uint32_t size = Stored_BytesLeft(&in);
    std::vector<uint8_t> data(size < (1u << 20) ? size : (1u << 20));
    // Shrunk to the bytes really read, so a short read leaves no padding to be parsed as names.
    data.resize(in.Read(data.data(), uint32_t(data.size())));
    in.Close();
    rt.patternNames = static_cast<char(*)[OBJ_PATTERN_NAME]>(
        Mem_Alloc(size_t(OBJ_PATTERN_COUNT) * OBJ_PATTERN_NAME));
    if (!rt.patternNames)
        return;
    // Every entry starts as the default, which then stands for blank lines and for patterns past
    // the end of the file.
    for (int32_t i = 0; i < OBJ_PATTERN_COUNT; ++i)
        std::strcpy(rt.patternNames[i], OBJ_PATTERN_DEFAULT);
    size_t pos = 0;
    std::string line;
    // n counts pattern lines, not file lines: those starting with "/" are skipped without a
    // number, while blank ones use one up. The lines "walk", "/note", blank, "jump" give pattern 0
    // "walk", 1 the default and 2 "jump".
    for (int32_t n = 0; NextLine(data, &pos, &line);) {
        if (!line.empty() && line[0] == '/')
            continue;
        if (n >= OBJ_PATTERN_COUNT)
            continue;
        const std::string word = FirstWord(line);
        // Only the first word is the name; the rest of the line is ignored, and a word too long
        // for its entry is cut by SetText.
        if (!word.empty())
            SetText(rt.patternNames[n], OBJ_PATTERN_NAME, word);
        ++n;
    }
}

// Gives an empty text for a number out of range and the default when the Obj has no list.
// Otherwise the pointer leads into the runtime list, so it must not be kept past
// Obj_ReadPatternNames or Db_FreeAll, which free that list.
const char* Obj_PatternName(int32_t obj, int32_t n) {
    if (!ObjInDb(obj) || n < 0 || n >= OBJ_PATTERN_COUNT)
        return "";
    const ObjRuntime& rt = DbRuntime.objs[obj];
    return rt.patternNames ? rt.patternNames[n] : OBJ_PATTERN_DEFAULT;
}
