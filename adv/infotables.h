// The eight Info tables that describe the scenario: music, scripts, gallery
// pages, pictures, scenes, standing characters, maps and chapters. Each file
// is fixed-size little-endian records back to back with no header; it is
// read record by record until the file ends or the table is full (a short
// last record stays as far as it was read; a longer file is cut). Text
// fields are NUL-terminated in memory whatever the file holds.
#pragma once

#include <cstdint>

#include "platform/io/rect.h"

class PacArchive;

struct BgmInfoRec {  // "BGMInfo.dat", 136 bytes
    char file[64];
    char title[64];
    int32_t loopPosition;  // negative: the track does not loop
    int32_t volume;        // percent
};
struct ScriptInfoRec {  // "ScriptInfo.dat", 64 bytes
    char file[64];
};
struct CgInfoRec {       // "CGInfo.dat", 64 bytes
    int32_t visual[16];  // VisualInfo indexes of one gallery page, -1 none
};
struct VisualInfoRec {  // "VisualInfo.dat", 148 bytes
    int32_t tint[3];    // red negative: no tint
    char picture[64];
    char overlay[64];  // empty: none
    int32_t overlayX, overlayY;
};
struct SceneInfoRec {  // "SceneInfo.dat", 64 bytes
    int32_t entry[16];
};
struct StandInfoRec {  // "StandInfo.dat", 268 bytes
    int32_t character;
    char picture[64];
    char face[64];
    char ani[64];
    char overlay[64];
    int32_t overlayX, overlayY;
};
struct MapInfoRec {  // "MapInfo.dat", 264 bytes
    char name[64];
    int32_t x, y;
    char picture[3][64];
};
struct ChapterInfoRec {  // "ChapterInfo.dat", 212 bytes
    char name[64];
    char title[64];
    // The base name of the chapter's pictures: its animation "%s.ani" and
    // its eye-catch "%se.bmp".
    char ani[64];
    int32_t colour;
    int32_t stand;       // StandInfo row of the chapter title's character
    int32_t side;        // 0: the character stands right of the centre, else left
    int32_t bandVisual;  // VisualInfo row of the chapter title's band picture
    int32_t stripRow;    // the band picture's first row shown
};
static_assert(sizeof(BgmInfoRec) == 136);
static_assert(sizeof(ScriptInfoRec) == 64);
static_assert(sizeof(CgInfoRec) == 64);
static_assert(sizeof(VisualInfoRec) == 148);
static_assert(sizeof(SceneInfoRec) == 64);
static_assert(sizeof(StandInfoRec) == 268);
static_assert(sizeof(MapInfoRec) == 264);
static_assert(sizeof(ChapterInfoRec) == 212);

inline constexpr int32_t BGMINFO_COUNT = 41;
inline constexpr int32_t SCRIPTINFO_COUNT = 64;
inline constexpr int32_t CGINFO_COUNT = 6;
inline constexpr int32_t VISUALINFO_COUNT = 716;
inline constexpr int32_t SCENEINFO_COUNT = 27;
inline constexpr int32_t STANDINFO_COUNT = 818;
inline constexpr int32_t MAPINFO_COUNT = 15;
inline constexpr int32_t CHAPTERINFO_COUNT = 44;

extern BgmInfoRec BGMInfo[BGMINFO_COUNT];
extern ScriptInfoRec ScriptInfo[SCRIPTINFO_COUNT];
extern CgInfoRec CGInfo[CGINFO_COUNT];
extern VisualInfoRec VisualInfo[VISUALINFO_COUNT];
extern SceneInfoRec SceneInfo[SCENEINFO_COUNT];
extern StandInfoRec StandInfo[STANDINFO_COUNT];
extern MapInfoRec MapInfo[MAPINFO_COUNT];
extern ChapterInfoRec ChapterInfo[CHAPTERINFO_COUNT];

// Whether a StandInfo record's overlay, w x h at the record's place, and a
// figure's area fit in one picture together. A place far off the figure is
// damage: their union would pass the integers and the picture any surface.
bool Info_StandOverlayFits(const Rect& area, const StandInfoRec& rec, int32_t w, int32_t h);

// One table as the loader and tesstool see it.
struct InfoTableDesc {
    const char* file;      // entry name in the adventure archive
    const char* failText;  // the box shown when it does not open
    uint32_t recordSize;
    int32_t capacity;
};
// The eight tables in load order (BGM, Script, CG, Visual, Scene, Stand,
// Map, Chapter).
const InfoTableDesc* Info_Tables(int32_t* count);

// Reads every table from archive in order, each cleared first (a shorter
// file leaves zero records behind it). When one does not open (or archive
// is null): the box of its text without owner and title, and 0; the tables
// after it stay as they were. Then the user-interface colours are built; 1.
int Adv_LoadInfoTables(PacArchive* archive);
// Clears every table (tests).
void Info_Clear();

// The twelve user-interface colours, packed in the display's layout after
// the tables are read: black, (240,240,240), (64,64,64), (128,128,128),
// (192,192,192), (0,64,0), (0,240,0), (128,240,128), (0,0,64), (0,0,240),
// (0,240,240), (240,240,0). 0 is the fill of a transition to black, 1 to
// white, 8 the message rule lines.
inline constexpr int32_t UI_COLOUR_COUNT = 12;
extern uint16_t UiColours[UI_COLOUR_COUNT];
void Adv_BuildUiColours();
