// The eight Info tables, read record by record from the adventure archive,
// and the user-interface colours built after them.
#include "adv/infotables.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/ddraw.h"
#include "platform/gfx/surface.h"
#include "platform/host/host.h"
#include "platform/io/datastream.h"
#include "platform/io/debug.h"
#include "platform/io/sjis.h"

// Fixed-size records are copied from archive entries into global arrays that the rest of the
// program reads directly. Each record passes through a zeroed byte buffer and is then decoded
// field by field by the overload for its type, so a short file cannot leave stale data. The loader
// pairs each array with a row of a descriptor table by position and stops at the first entry that
// does not open. The interface colours are packed only after all the tables have loaded.
// Everything here is shared global state, so a reload changes it under any code that keeps a
// pointer to a record.
BgmInfoRec BGMInfo[BGMINFO_COUNT];
ScriptInfoRec ScriptInfo[SCRIPTINFO_COUNT];
CgInfoRec CGInfo[CGINFO_COUNT];
VisualInfoRec VisualInfo[VISUALINFO_COUNT];
SceneInfoRec SceneInfo[SCENEINFO_COUNT];
StandInfoRec StandInfo[STANDINFO_COUNT];
MapInfoRec MapInfo[MAPINFO_COUNT];
ChapterInfoRec ChapterInfo[CHAPTERINFO_COUNT];

uint16_t UiColours[UI_COLOUR_COUNT];

namespace {

// The row order is tied to the indexes used in Adv_LoadInfoTables, so a row moved here must be
// moved there too. Loading takes only the name and the message from a row; record size and count
// come from the array type.
constexpr InfoTableDesc kTables[] = {
    {"BGMInfo.dat", "BGM情報テーブルの初期化に失敗しました", sizeof(BgmInfoRec), BGMINFO_COUNT},
    {"ScriptInfo.dat", "スクリプト情報テーブルの初期化に失敗しました", sizeof(ScriptInfoRec),
     SCRIPTINFO_COUNT},
    {"CGInfo.dat", "CG情報テーブルの初期化に失敗しました", sizeof(CgInfoRec), CGINFO_COUNT},
    {"VisualInfo.dat", "ビジュアル情報テーブルの初期化に失敗しました", sizeof(VisualInfoRec),
     VISUALINFO_COUNT},
    {"SceneInfo.dat", "シーン情報テーブルの初期化に失敗しました", sizeof(SceneInfoRec),
     SCENEINFO_COUNT},
    {"StandInfo.dat", "立ちキャラ情報テーブルの初期化に失敗しました", sizeof(StandInfoRec),
     STANDINFO_COUNT},
    {"MapInfo.dat", "マップ情報テーブルの初期化に失敗しました", sizeof(MapInfoRec), MAPINFO_COUNT},
    {"ChapterInfo.dat", "章情報テーブルの初期化に失敗しました", sizeof(ChapterInfoRec),
     CHAPTERINFO_COUNT},
};

// Red, green and blue in 8 bits each. The row number is the index into UiColours, so reordering
// rows changes the colour that users of an index get.
const uint8_t kUiColours[UI_COLOUR_COUNT][3] = {
    {0, 0, 0},   {240, 240, 240}, {64, 64, 64}, {128, 128, 128}, {192, 192, 192}, {0, 64, 0},
    {0, 240, 0}, {128, 240, 128}, {0, 0, 64},   {0, 0, 240},     {0, 240, 240},   {240, 240, 0},
};

// A text field of the file: its last byte becomes NUL whatever the file
// held, and a lead byte left without its second byte by that goes too, so
// that no reader steps over the terminator.
template <size_t N>
void ReadText(DataStream* s, char (&field)[N]) {
    // The whole field is read wherever its text ends, which leaves the stream at the start of the
    // next field.
    s->Read(field, N);
    field[N - 1] = '\0';
    // In a full 64-byte field with a two-byte character at 62 and 63, the line above overwrites
    // byte 63. The complete text is then 62 bytes long, and the lone lead byte at 62 becomes NUL.
    // The terminator has to be in place first, since the length is measured on the string.
    field[Sjis_CompleteLength(field)] = '\0';
}

template <size_t N>
void ReadInts(DataStream* s, int32_t (&field)[N]) {
    for (int32_t& v : field)
        v = s->ReadI32();
}

// The reads must follow the file's field order, as nothing in the stream names a field. Together
// they take exactly one record: 64 + 64 + 4 + 4 = 136 bytes.
void ReadRecord(DataStream* s, BgmInfoRec* r) {
    ReadText(s, r->file);
    ReadText(s, r->title);
    r->loopPosition = s->ReadI32();
    r->volume = s->ReadI32();
}
void ReadRecord(DataStream* s, ScriptInfoRec* r) {
    ReadText(s, r->file);
}
void ReadRecord(DataStream* s, CgInfoRec* r) {
    ReadInts(s, r->visual);
}
void ReadRecord(DataStream* s, VisualInfoRec* r) {
    ReadInts(s, r->tint);
    ReadText(s, r->picture);
    ReadText(s, r->overlay);
    r->overlayX = s->ReadI32();
    r->overlayY = s->ReadI32();
}
void ReadRecord(DataStream* s, SceneInfoRec* r) {
    ReadInts(s, r->entry);
}
// One integer, four texts and two integers: 4 + 256 + 8 = 268 bytes.
void ReadRecord(DataStream* s, StandInfoRec* r) {
    r->character = s->ReadI32();
    ReadText(s, r->picture);
    ReadText(s, r->face);
    ReadText(s, r->ani);
    ReadText(s, r->overlay);
    r->overlayX = s->ReadI32();
    r->overlayY = s->ReadI32();
}
// The three pictures come last, one full 64-byte text after another: 64 + 8 + 192 = 264 bytes.
void ReadRecord(DataStream* s, MapInfoRec* r) {
    ReadText(s, r->name);
    r->x = s->ReadI32();
    r->y = s->ReadI32();
    for (char(&picture)[64] : r->picture)
        ReadText(s, picture);
}
void ReadRecord(DataStream* s, ChapterInfoRec* r) {
    ReadText(s, r->name);
    ReadText(s, r->title);
    ReadText(s, r->ani);
    r->colour = s->ReadI32();
    r->stand = s->ReadI32();
    r->side = s->ReadI32();
    r->bandVisual = s->ReadI32();
    r->stripRow = s->ReadI32();
}

// Reads table t into records: cleared, then one record after another until
// a read gives no byte or the table is full. A record cut short by the end
// of the file keeps what was read and zero after it. 0 when the entry does
// not open.
template <typename Rec, int32_t N>
int LoadTable(PacArchive* archive, const InfoTableDesc& t, Rec (&records)[N]) {
    // A record's bytes are held on the stack, and this bounds that buffer; the largest record now
    // is 268 bytes.
    static_assert(sizeof(Rec) <= 512);
    // Clearing comes before the open, so a table whose entry fails to open ends up zero and does
    // not keep its old rows. An index in a zero row is 0, which is a valid row number and not the
    // -1 used for none.
    memset(records, 0, sizeof records);
    DataStream entry;
    if (!archive || !entry.OpenEntry(archive, t.file)) {
        Sys_DebugPrint("Adv_LoadInfoTables: %s does not open", t.file);
        Host_MessageBox(nullptr, t.failText, "", MB_OK);
        return 0;
    }
    for (Rec& record : records) {
        // Zeroed afresh for each record. If only 70 bytes of a BGM record remain, the file name is
        // whole, the title has 6 bytes, and the loop position and volume are 0.
        uint8_t bytes[sizeof(Rec)] = {};
        const uint32_t got = entry.Read(bytes, sizeof bytes);
        if (got == 0)
            break;
        DataStream fields;
        // The stream spans the full record even after a short read, so the field reads do not run
        // into the end of the file.
        fields.OpenMemory(bytes, sizeof bytes);
        ReadRecord(&fields, &record);
        // Tested after decoding, so that the partial record is kept before the loop ends.
        if (got < sizeof bytes)
            break;
    }
    // An entry that opens but is empty also counts as loaded, with every row zero.
    return 1;
}

}  // namespace

const InfoTableDesc* Info_Tables(int32_t* count) {
    if (count)
        *count = (int32_t)(sizeof kTables / sizeof kTables[0]);
    return kTables;
}

int Adv_LoadInfoTables(PacArchive* archive) {
    // The || chain stops at the first failure: tables before it hold new data, the failing one is
    // zero, and UiColours is not rebuilt.
    if (!LoadTable(archive, kTables[0], BGMInfo) || !LoadTable(archive, kTables[1], ScriptInfo) ||
        !LoadTable(archive, kTables[2], CGInfo) || !LoadTable(archive, kTables[3], VisualInfo) ||
        !LoadTable(archive, kTables[4], SceneInfo) || !LoadTable(archive, kTables[5], StandInfo) ||
        !LoadTable(archive, kTables[6], MapInfo) || !LoadTable(archive, kTables[7], ChapterInfo))
        return 0;
    Adv_BuildUiColours();
    return 1;
}

// The records are plain integers and character arrays, so zero bytes are valid empty values. The
// packed colours are cleared as well and stay 0 until Adv_BuildUiColours runs again.
void Info_Clear() {
    memset(BGMInfo, 0, sizeof BGMInfo);
    memset(ScriptInfo, 0, sizeof ScriptInfo);
    memset(CGInfo, 0, sizeof CGInfo);
    memset(VisualInfo, 0, sizeof VisualInfo);
    memset(SceneInfo, 0, sizeof SceneInfo);
    memset(StandInfo, 0, sizeof StandInfo);
    memset(MapInfo, 0, sizeof MapInfo);
    memset(ChapterInfo, 0, sizeof ChapterInfo);
    memset(UiColours, 0, sizeof UiColours);
}

// The packed values depend on the display's pixel layout, so they have to be built again if that
// layout changes.
void Adv_BuildUiColours() {
    for (int i = 0; i < UI_COLOUR_COUNT; ++i)
        UiColours[i] = DD_PackColor(kUiColours[i][0], kUiColours[i][1], kUiColours[i][2]);
}

bool Info_StandOverlayFits(const Rect& area, const StandInfoRec& rec, int32_t w, int32_t h) {
    // The edges are widened to 64 bits before adding or subtracting, because a far-off place could
    // overflow 32 bits and seem to fit. For an area from 0 to 640 and a 100-wide overlay at 600,
    // the union runs from 0 to 700 and its width of 700 is what gets compared.
    const int64_t left = std::min<int64_t>(area.left, rec.overlayX);
    const int64_t top = std::min<int64_t>(area.top, rec.overlayY);
    const int64_t right = std::max<int64_t>(area.right, int64_t{rec.overlayX} + w);
    const int64_t bottom = std::max<int64_t>(area.bottom, int64_t{rec.overlayY} + h);
    // Both directions must fit, and a union of exactly the maximum size is accepted.
    return right - left <= SURF_MAX_SIZE && bottom - top <= SURF_MAX_SIZE;
}
