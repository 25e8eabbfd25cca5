// The battle map: loading and releasing the map file and its resources.
#include "battle/map.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "battle/battle.h"
#include "battle/camera.h"
#include "engine/sprite.h"
#include "engine/surfslot.h"
#include "platform/gfx/surface.h"
#include "platform/io/datastream.h"
#include "platform/io/debug.h"
#include "platform/io/gamestate.h"
#include "platform/io/path.h"
#include "platform/io/random.h"

MapData BattleMapData;
MapAdvHooks MapAdv;

namespace {

const char kMagic[9] = {'M', 'a', 'p', 'V', 'e', 'r', '0', '1', '\0'};

// A fixed character field as text: up to its first zero byte, at most size.
std::string FieldText(const char* field, size_t size) {
    return std::string(field, strnlen(field, size));
}

// The chip image's width in chips, 0 without one.
int32_t ChipImageColumns() {
    const int32_t slot = BattleMapData.chipSlot;
    if (slot < 0 || slot >= SURFSLOT_COUNT || SurfSlots[slot].refCount == 0)
        return 0;
    const Surface* s = SurfSlots[slot].surface;
    // The shift rounds down: an image 250 pixels wide counts as 15 columns, and a partial chip at
    // its right edge is never addressed.
    return s ? s->width >> 4 : 0;
}

// Leaves the handle at -1 whatever it held, so releasing the same slot a second time does nothing.
void ReleaseSlot(int32_t* slot) {
    if (*slot >= 0)
        SurfSlot_Release(slot);
    *slot = -1;
}

// Gives back everything the map holds (surfaces, sprite file, chips, cut).
void ReleaseResources() {
    MapState& m = BattleMap;
    MapData& d = BattleMapData;
    ReleaseSlot(&m.sceneSurfSlot);
    ReleaseSlot(&m.mapSurfSlot);
    for (MapLayerSlot& l : d.layers)
        ReleaseSlot(&l.surfSlot);
    ReleaseSlot(&d.chipSlot);
    if (d.sprSlot >= 0) {
        Spr_Free(d.sprSlot, 1);
        d.sprSlot = -1;
    }
    d.chips.clear();
    // clear() alone keeps the allocated memory; this asks for it to be given back, since a large
    // grid can take tens of megabytes.
    d.chips.shrink_to_fit();
    MAP_DropCut();
}

// A failed read: what it took goes back, the state is as MAP_Init leaves it.
int Refuse() {
    // Handles not yet taken are still -1 and are skipped, so this works at whatever stage the read
    // failed.
    ReleaseResources();
    MAP_Init();
    return 0;
}

void ReadRects(DataStream* s, Rect* rects, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        rects[i].left = s->ReadI32();
        rects[i].top = s->ReadI32();
        rects[i].right = s->ReadI32();
        rects[i].bottom = s->ReadI32();
    }
}

using Decoder = int (*)(const uint8_t*, uint32_t, int32_t*);

// Reads the bytes [start, end) of the file and decodes them. 0 when none
// could be read.
int ReadStream(DataStream* s, uint32_t start, uint32_t end, Decoder decode, int32_t* filled) {
    // The caller has already checked that end is not below start; otherwise this unsigned
    // subtraction would wrap to a huge size.
    const uint32_t size = end - start;
    if (size == 0 || !s->Seek(int32_t(start), 0))
        return 0;
    std::vector<uint8_t> bytes(size);
    const uint32_t got = s->Read(bytes.data(), size);
    if (got == 0)
        return 0;
    // Only the bytes really read are passed on. The decoders return 1 even if they write nothing,
    // so a stream holding just its end marker counts as read.
    return decode(bytes.data(), got, filled);
}

// The map file's part of the read: the head, the chip image, the sprite
// file and the three streams. On 0 everything taken is given back.
int ReadMapStream(DataStream* s, const char* name) {
    MapData& d = BattleMapData;
    if (!s || !s->IsOpen())
        return 0;
    // The size is taken from the end of the file first, because the head check and the offset
    // checks below are measured against it.
    s->Seek(0, 2);
    const uint32_t fileSize = s->Tell();
    s->Seek(0, 0);

    uint8_t magic[sizeof kMagic] = {};
    const uint32_t got = s->Read(magic, sizeof magic);
    if (got != sizeof magic || std::memcmp(magic, kMagic, sizeof kMagic) != 0) {
        // One byte longer than the magic, so the text shown in the box is terminated even when all
        // nine bytes read are non-zero.
        char shown[sizeof kMagic + 1] = {};
        std::memcpy(shown, magic, got);
        Sys_ErrorBox("マップバージョンが最新ではありません（%s)(%s）", name, shown);
        return 0;
    }
    // From here on the whole head is known to be present, so the fixed-size reads below cannot run
    // out of bytes. The returns up to this point need no Refuse, since nothing has been taken yet.
    if (fileSize < MAP_HEAD_SIZE) {
        Sys_DebugPrint("MAP_ReadFile: %s is cut short (%u bytes)", name, unsigned(fileSize));
        return 0;
    }

    // The names, sizes and rectangles go into locals first and are copied to BattleMapData only
    // after the checks. Forcing the last byte to zero limits a name to 259 characters.
    char chipImage[MAP_NAME_SIZE], sprFile[MAP_NAME_SIZE];
    s->Read(chipImage, MAP_NAME_SIZE);
    s->Read(sprFile, MAP_NAME_SIZE);
    chipImage[MAP_NAME_SIZE - 1] = '\0';
    sprFile[MAP_NAME_SIZE - 1] = '\0';
    const int32_t width = s->ReadI32();
    const int32_t height = s->ReadI32();
    Rect areas[MAP_AREA_COUNT], clips[MAP_AREA_COUNT];
    ReadRects(s, areas, MAP_AREA_COUNT);
    ReadRects(s, clips, MAP_AREA_COUNT);
    Point entries[MAP_ENTRY_COUNT];
    for (Point& p : entries) {
        p.x = s->ReadI32();
        p.y = s->ReadI32();
    }
    s->Read(d.reserved1, sizeof d.reserved1);
    s->Read(d.reserved2, sizeof d.reserved2);
    uint32_t offsets[5];
    for (uint32_t& o : offsets)
        o = s->ReadU32();

    // The upper limit also bounds the grid: 32767 >> 4 is 2047 columns or rows, which fits the
    // int16_t fields.
    if (width < MAP_CHIP || height < MAP_CHIP || width > SURF_MAX_SIZE || height > SURF_MAX_SIZE) {
        Sys_DebugPrint("MAP_ReadFile: %s: a map of %d x %d pixels is refused", name, int(width),
                       int(height));
        return Refuse();
    }
    for (const uint32_t o : offsets) {
        // An offset equal to the file size is accepted, because an end offset points just past its
        // stream's last byte.
        if (o > fileSize) {
            Sys_DebugPrint("MAP_ReadFile: %s: offset %u lies past the end (%u bytes)", name,
                           unsigned(o), unsigned(fileSize));
            return Refuse();
        }
    }
    const uint32_t chipStart = offsets[0], chipEnd = offsets[1];
    const uint32_t attr1Start = offsets[2], attr2Start = offsets[3], attr2End = offsets[4];
    if (chipEnd < chipStart || attr2Start < attr1Start || attr2End < attr2Start) {
        Sys_DebugPrint("MAP_ReadFile: %s: a stream ends before its start", name);
        return Refuse();
    }

    std::memcpy(d.chipImage, chipImage, sizeof chipImage);
    std::memcpy(d.sprFile, sprFile, sizeof sprFile);
    std::copy(areas, areas + MAP_AREA_COUNT, d.scrollAreas);
    std::copy(clips, clips + MAP_AREA_COUNT, d.layerClips);
    std::copy(entries, entries + MAP_ENTRY_COUNT, d.entries);
    // A size that is no multiple of 16 loses its remainder: 650 pixels give 40 columns, and Finish
    // then reports a width of 640.
    d.columns = int16_t(width >> 4);
    d.rows = int16_t(height >> 4);

    // The chip image has to be loaded before the chip stream is decoded, because MAP_DecodeChips
    // turns chip numbers into positions by its width. A map without the image is still accepted.
    d.chipSlot = d.chipImage[0] ? SurfSlot_Load(Path_Make("%s", d.chipImage), 0) : -1;
    if (d.sprFile[0]) {
        // A sprite file that cannot be loaded is not a reason to refuse the map; sprSlot just
        // stays -1.
        const int32_t slot = Spr_FindFree();
        if (slot >= 0 && Spr_Load(slot, d.sprFile, 0))
            d.sprSlot = slot;
        else
            Sys_DebugPrint("MAP_ReadFile: %s: the sprite file %s is not loaded", name, d.sprFile);
    }
    // The grid must have its full size before any stream is decoded, since DecodeRuns takes its
    // limit from it. Cells a short stream does not reach keep square (0, 0) and zero attributes.
    d.chips.assign(size_t(d.columns) * size_t(d.rows), MapChip{0, 0, 0, 0});

    int32_t filled = 0;
    if (!ReadStream(s, chipStart, chipEnd, MAP_DecodeChips, &filled)) {
        Sys_DebugPrint("MAP_ReadFile: %s: the chip stream is empty", name);
        return Refuse();
    }
    d.chipsFilled = filled;
    Sys_DebugPrint("   Map = %6d Byte   (   Chip数 : %6d)", int(filled * 12), int(filled));
    if (!ReadStream(s, attr1Start, attr2Start, MAP_DecodeAttr1, nullptr) ||
        !ReadStream(s, attr2Start, attr2End, MAP_DecodeAttr2, nullptr)) {
        Sys_DebugPrint("MAP_ReadFile: %s: an attribute stream is empty", name);
        return Refuse();
    }
    return 1;
}

// The layers of record rec and the front-layer cut.
void LoadLayers(const MapRecordView& rec) {
    MapData& d = BattleMapData;
    if (rec.layerCount > MAP_LAYER_MAX)
        Sys_DebugPrint("MAP_ReadFile: %d layers; the first %d are loaded", int(rec.layerCount),
                       int(MAP_LAYER_MAX));
    const int32_t count = std::min(rec.layerCount, MAP_LAYER_MAX);
    for (int32_t i = 0; i < count; ++i) {
        char path[MAP_NAME_SIZE + 8];
        // The buffer is big enough for the longest case: 260 characters of an unterminated field,
        // four of extension and the zero byte.
        std::snprintf(path, sizeof path, "%s.bmp",
                      FieldText(rec.layers[i].bitmap, MAP_NAME_SIZE).c_str());
        MapLayerSlot& l = d.layers[i];
        // A layer whose bitmap fails to load keeps slot -1 and size 0 x 0; the map still loads.
        l.surfSlot = SurfSlot_Load(path, 0);
        l.width = l.height = 0;
        if (l.surfSlot >= 0)
            SurfSlot_GetSize(SurfSlots[l.surfSlot].surface, &l.width, &l.height);
        // The first layer that has an animation supplies the cut, and later layers are not asked.
        // For a layer named sky the hook is asked for sky.ani.
        if (d.cut || !MapAdv.getAni)
            continue;
        char ani[sizeof path];
        Path_GetFileName(ani, path);
        Path_ChangeExtInPlace(ani, "ani");
        d.cut = MapAdv.getAni(ani);
        if (d.cut && MapAdv.cutCells)
            MapAdv.cutCells(d.cut, &d.cutCells);
    }
}

// A read map becomes the loaded one.
void Finish() {
    MapState& m = BattleMap;
    const MapData& d = BattleMapData;
    m.width = int32_t(d.columns) * MAP_CHIP;
    m.height = int32_t(d.rows) * MAP_CHIP;
    m.groundLine = d.entries[0].y;
    // Set only after the whole read has succeeded. MAP_Release does nothing while this flag is
    // clear.
    m.loaded = 1;
}

// Decodes runs of values of `unit` bytes (2 or 1) ended by the all-ones
// value; put(i, v) writes grid cell i. Returns the cells written.
template <typename Put>
int32_t DecodeRuns(const uint8_t* b, uint32_t size, uint32_t unit, Put put) {
    const size_t grid = BattleMapData.chips.size();
    const uint32_t end = unit == 2 ? 0xFFFF : 0xFF;
    auto value = [&](uint32_t at) { return unit == 2 ? uint32_t(b[at] | b[at + 1] << 8) : b[at]; };
    size_t i = 0;
    uint32_t p = 0;
    // Null bytes end the loop at once and give 0. The test on i stops a long stream at the last
    // grid cell.
    while (b && p + unit <= size && i < grid) {
        const uint32_t v = value(p);
        if (v == end)
            break;
        uint32_t n = 1;
        // The end marker was tested first, so a doubled marker is no run. With unit 1 the bytes 05
        // 05 03 00 07 FF write 5, 5, 5, 7 and return 4: the count 3 covers the whole run,
        // including the pair. A pair whose count is cut off writes nothing.
        if (p + 2 * unit <= size && value(p + unit) == v) {
            // A run: the value twice, then its count as a u16.
            if (p + 2 * unit + 2 > size)
                break;
            const uint32_t at = p + 2 * unit;
            n = uint32_t(b[at] | b[at + 1] << 8);
            p = at + 2;
        } else {
            p += unit;
        }
        for (uint32_t k = 0; k < n && i < grid; ++k, ++i)
            put(i, v);
    }
    return int32_t(i);
}

}  // namespace

void MAP_DropCut() {
    MapData& d = BattleMapData;
    // Gives back the reference that LoadLayers took through getAni. The pointer is cleared even
    // without a release hook, so a second call does nothing.
    if (d.cut && MapAdv.releaseAni)
        MapAdv.releaseAni(d.cut);
    d.cut = nullptr;
    d.cutCells.clear();
}

int MAP_GetRecord(int32_t n, MapRecordView* out) {
    if (!out || n < 0 || n >= DbRoot.mapCount || !DbRoot.maps)
        return 0;
    const MapRecord& r = DbRoot.maps[n];
    // The view points into the database record and copies nothing, so it is valid only as long as
    // the database is.
    out->file = r.file;
    // A negative count, or a record without a layer array, becomes 0 layers, so callers can loop
    // over the count without testing the pointer.
    out->layerCount = r.layers ? std::max(r.layerCount, 0) : 0;
    out->layers = r.layers;
    return 1;
}

// Overwrites every handle without releasing it. Whoever still holds surfaces, a sprite file or a
// cut must call ReleaseResources first, as Refuse and MAP_Release do.
void MAP_Init() {
    std::memset(static_cast<void*>(&BattleMap), 0, sizeof BattleMap);
    MapState& m = BattleMap;
    m.mapSurfSlot = -1;
    m.sceneSurfSlot = -1;
    m.baseZoom = 1000;
    // A cleared handle would name task 0.
    m.followed = TaskRef();
    BattleMapData = MapData();
    // The default layer entries are all zero, and 0 is a real surface slot, so each is set to -1
    // here.
    for (MapLayerSlot& l : BattleMapData.layers)
        l = {-1, 0, 0};
    MapDraw.drawBackLayers = MAP_DrawBackLayers;
    MapDraw.drawChipLayer = MAP_DrawChipLayer;
    MapDraw.drawFrontLayers = MAP_DrawFrontLayers;
    MapDraw.drawFrontLayersDither = MAP_DrawFrontLayersDither;
}

int MAP_Load(int32_t n) {
    // The old map goes before the new one is read, so a failed load leaves no map at all, not the
    // previous one.
    MAP_Release();
    if (!MAP_ReadFile(n))
        return 0;
    Finish();
    return 1;
}

int MAP_LoadStream(DataStream* stream, const char* name) {
    MAP_Release();
    // The stream stays the caller's: it is not deleted here, unlike the one MAP_ReadFile opens
    // itself.
    if (!ReadMapStream(stream, name ? name : ""))
        return 0;
    Finish();
    return 1;
}

void MAP_Release() {
    if (!BattleMap.loaded)
        return;
    ReleaseResources();
    MAP_Init();
}

int MAP_ReadFile(int32_t n) {
    MapRecordView rec;
    if (!MAP_GetRecord(n, &rec)) {
        Sys_DebugPrint("MAP_ReadFile: there is no map record %d", int(n));
        return 0;
    }
    char name[MAP_NAME_SIZE + 8];
    std::snprintf(name, sizeof name, "%s.map", FieldText(rec.file, MAP_NAME_SIZE).c_str());
    DataStream* s = Res_Open(name, GENERIC_READ);
    // Res_Open has two ways to report failure, and RES_MISSING is a marker that must not be read
    // from or deleted.
    if (!s || s == RES_MISSING) {
        if (DebugMode)
            Sys_ErrorBox("Map Open Error :【%s】\n", name);
        return 0;
    }
    const int ok = ReadMapStream(s, name);
    delete s;
    if (!ok)
        return 0;
    // The layers come last because a refused file ends in MAP_Init, which would wipe their slots.
    LoadLayers(rec);
    BattleMapData.index = n;
    return 1;
}

int MAP_DecodeChips(const uint8_t* bytes, uint32_t size, int32_t* filled) {
    MapData& d = BattleMapData;
    const int32_t w = ChipImageColumns();
    // With a chip image 256 pixels wide w is 16, so chip 35 lies at x = 3 x 16 = 48 and y = 2 x 16
    // = 32. The test on w avoids a division by zero when there is no image.
    const int32_t n = DecodeRuns(bytes, size, 2, [&](size_t i, uint32_t v) {
        MapChip& c = d.chips[i];
        c.srcX = w > 0 ? (v % uint32_t(w)) * MAP_CHIP : 0;
        c.srcY = w > 0 ? (v / uint32_t(w)) * MAP_CHIP : 0;
    });
    if (filled)
        *filled = n;
    return 1;
}

int MAP_DecodeAttr1(const uint8_t* bytes, uint32_t size, int32_t* filled) {
    const int32_t n = DecodeRuns(
        bytes, size, 1, [](size_t i, uint32_t v) { BattleMapData.chips[i].attr1 = uint8_t(v); });
    if (filled)
        *filled = n;
    return 1;
}

int MAP_DecodeAttr2(const uint8_t* bytes, uint32_t size, int32_t* filled) {
    const int32_t n = DecodeRuns(
        bytes, size, 1, [](size_t i, uint32_t v) { BattleMapData.chips[i].attr2 = uint8_t(v); });
    if (filled)
        *filled = n;
    return 1;
}

void MAP_SetRandomStage(int32_t choice) {
    if (choice > 4) {
        Sys_ErrorBox("MAP_SetRandomStage ERROR : 変数の値が異常 (%d)", int(choice));
        return;
    }
    static const int32_t kStages[5] = {13, 32, 39, 48, 54};
    int32_t stage = 2;
    if (choice >= 0) {
        stage = kStages[choice];
    } else {
        static const int32_t kVars[6] = {9, 1, 0, 4, 5, 3};
        for (const int32_t v : kVars) {
            // The first non-zero variable in list order wins: with 9 and 1 both set the stage is
            // 9. An index past the variable count is treated as not set.
            if (MapAdv.systemVars && v < MapAdv.systemVarCount && MapAdv.systemVars[v] != 0) {
                stage = v;
                break;
            }
        }
    }
    // The draw advances the shared random sequence even though the number is only logged; removing
    // it would change the results of later draws.
    const int number = Sys_Rand();
    Sys_DebugPrint("MAP_SetRandomStage: stage %d, number %d: map 0", int(stage), number);
    sMap_Load(0, 1250, 0);
}
