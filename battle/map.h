// The battle map: the map file with its grid of 16 x 16-pixel chips, the
// chip image, the map's sprite file, up to eight background bitmaps (the
// layers) and the optional cut of the front layers, kept in the map half of
// the map state until the map is released. The camera, the view and the
// drawing of the loaded map are battle/camera.h.
//
// A map is named by its map record in the project database: the base name
// of its map file and its layers, each a bitmap, a place (0 back, 1 front)
// and a vertical scroll range.
//
// Map file ("%s.map" of the record's file field, read by its file name from
// the battle-side archive), little-endian, read only:
//   0     9     magic "MapVer01" and its zero byte, all nine must match
//   9     260   chip image file name, zero-terminated (empty: none)
//   269   260   sprite file name, zero-terminated (empty: none)
//   529   4     i32 width in pixels
//   533   4     i32 height in pixels
//   537   128   8 scroll areas {i32 left, top, right, bottom}
//   665   128   8 layer-clip rectangles {i32 left, top, right, bottom}
//   793   128   16 entry points {i32 x, y}; entry 0's y is the ground line
//   921   128   reserved, kept as read
//   1049  2080  reserved, kept as read
//   3129  20    u32 offsets: chip stream start and end, attribute stream 1
//               start, attribute stream 2 start (stream 1's end) and end
// Chip stream: u16 chip numbers ended by 0xFFFF; a number followed by the
// same number is a run whose count is the u16 after them. Attribute
// streams: the same on bytes ended by 0xFF, a run's count being a u16 (low
// byte first). Chips fill the grid row by row from the top-left; chip
// number v shows the square at ((v mod W) x 16, (v div W) x 16) of the chip
// image, W being its width in chips.
//
// The file is outside input. Refused (0, a debug line, nothing kept): a
// short head, a bad magic (an error box in every mode), a width or height
// below 16 or above the largest surface (32767: the chip layer is rendered
// into one surface of the map's size, and so the grid stays within i16), an
// offset past the end of the file, an end before its start, an empty
// stream. A stream that describes more chips than the grid holds writes
// none past it; a stream cut short ends where its bytes end. Without a chip
// image every chip shows the square at (0, 0). Of a record with more than
// eight layers only the first eight are loaded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/database.h"
#include "engine/mapstate.h"
#include "platform/io/rect.h"

class AniFile;
class DataStream;

inline constexpr int32_t MAP_LAYER_MAX = 8;
inline constexpr int32_t MAP_AREA_COUNT = 8;
inline constexpr int32_t MAP_ENTRY_COUNT = 16;
inline constexpr int32_t MAP_NAME_SIZE = 260;
inline constexpr uint32_t MAP_HEAD_SIZE = 3149;
inline constexpr int32_t MAP_CHIP = 16;  // pixels of a chip each way

// One grid cell: where its square lies in the chip image, and the two
// attribute bytes (kept; nothing in the battle reads them).
struct MapChip {
    uint32_t srcX, srcY;
    uint8_t attr1, attr2;
};

// A layer as loaded: its bitmap's surface slot (-1 none) and size.
struct MapLayerSlot {
    int32_t surfSlot;
    int32_t width, height;
};

// The map half of the map state beside what the engine reads of it
// (BattleMap: loaded flag, width, height, ground line).
struct MapData {
    int32_t index = -1;  // the map record, -1 none
    char chipImage[MAP_NAME_SIZE] = {};
    char sprFile[MAP_NAME_SIZE] = {};
    int16_t columns = 0, rows = 0;
    int32_t chipSlot = -1;       // the chip image, held until the chip layer is rendered
    int32_t sprSlot = -1;        // the map's sprite file
    std::vector<MapChip> chips;  // columns x rows
    int32_t chipsFilled = 0;     // chips the chip stream wrote
    Rect scrollAreas[MAP_AREA_COUNT] = {};
    Rect layerClips[MAP_AREA_COUNT] = {};
    Point entries[MAP_ENTRY_COUNT] = {};
    uint8_t reserved1[128] = {};
    uint8_t reserved2[2080] = {};
    MapLayerSlot layers[MAP_LAYER_MAX] = {};
    // The cut of the front layers, from the adventure's animation cache,
    // and the sheet rectangles of the cells its animation 0 shows.
    AniFile* cut = nullptr;
    std::vector<Rect> cutCells;
    // The chips have been rendered into the map surface at least once (a
    // new map surface renders them again).
    bool chipsRendered = false;
    // The displayed centre of the last tick before the quake was added: the
    // point the camera holds in mode 0 and while a followed task is gone.
    int32_t holdX = 0, holdY = 0;
};
extern MapData BattleMapData;

// Map record n of the project database (DbRoot.maps): its file field
// (MAP_NAME_SIZE bytes, not always terminated), its layer count and layers
// (engine/database.h: bitmap base name, place 0 back or else front, and the
// layer's bottom edge at the top and the bottom of the scroll range). 0 for
// a record that does not exist. The one place the map reads records.
struct MapRecordView {
    const char* file;
    int32_t layerCount;
    const MapLayer* layers;
};
int MAP_GetRecord(int32_t n, MapRecordView* out);

// What the map needs of the adventure engine, which is above it: the
// animation cache that supplies the front-layer cut, the scene's shake
// offset (subtracted from the quake) and the scenario's system variables.
// The adventure fills these when it is created; null: no cut, no shake,
// no variable set.
struct MapAdvHooks {
    // The animation set of that name in the adventure-side archive from
    // the animation cache (flags 0), a reference taken; null when none.
    AniFile* (*getAni)(const char* name) = nullptr;
    void (*releaseAni)(AniFile* ani) = nullptr;
    // The sheet rectangles of the cells that animation 0 shows, tick by
    // tick (a tick without a cell left out, a cell shown on consecutive
    // ticks once: drawing it again changes nothing).
    void (*cutCells)(const AniFile* ani, std::vector<Rect>* out) = nullptr;
    const int32_t* shakeX = nullptr;
    const int32_t* shakeY = nullptr;
    const int32_t* systemVars = nullptr;
    int32_t systemVarCount = 0;
};
extern MapAdvHooks MapAdv;
// Gives the front-layer cut back to the animation cache now (the adventure
// does so before its cache goes); the front layers are then drawn whole.
void MAP_DropCut();

// Clears the whole map state (both halves), then: chip image, sprite file
// and map index -1, the layer slots, map surface and scene surface -1, base
// zoom 1000, no followed task; fills the scene's map-drawing hooks. Called
// at start-up and by MAP_Release.
void MAP_Init();
// MAP_Release, then MAP_ReadFile(n); on success width and height = columns
// and rows x 16, the ground line = entry point 0's y, loaded. 1 or 0.
int MAP_Load(int32_t n);
// Nothing unless a map is loaded; else releases the scene and map surfaces,
// the layers, the chip image if still held, the sprite file (tasks showing
// it keep a still copy), the chips and the cut, then MAP_Init.
void MAP_Release();
// Reads the map file of record n and the layers of the record. 1 or 0; on 0
// everything it took is released again and the map state is as MAP_Init
// left it.
int MAP_ReadFile(int32_t n);
// MAP_Load of a map file given as a stream (positioned at its start) that
// no record names: no layers, map index -1; name is the file's name for the
// messages. The tool and the tests read maps so.
int MAP_LoadStream(DataStream* stream, const char* name);
// The stream decoders, over the grid of the map being read: chip numbers
// into the chips' squares (by the chip image's width), bytes into
// attribute 1 or 2. Each stops at its end marker or the end of the bytes
// and writes nothing past the grid. *filled (may be null) = the chips
// written. 1.
int MAP_DecodeChips(const uint8_t* bytes, uint32_t size, int32_t* filled);
int MAP_DecodeAttr1(const uint8_t* bytes, uint32_t size, int32_t* filled);
int MAP_DecodeAttr2(const uint8_t* bytes, uint32_t size, int32_t* filled);
// The stage map of the survival and blocking-training modes: 0 to 4 name
// the stages 13, 32, 39, 48, 54; a negative value the first set of the
// system variables 9, 1, 0, 4, 5, 3 (2 when none is set); above 4 the
// error box "MAP_SetRandomStage ERROR : 変数の値が異常 (%d)" and nothing is
// loaded. Otherwise one random number is drawn and map 0 is loaded with
// sMap_Load(0, 1250, 0) (every stage is map 0; a debug line names the
// stage and the number).
void MAP_SetRandomStage(int32_t choice);
