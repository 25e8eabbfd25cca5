// The settings file "Save\Config.dat": everything the player sets and
// everything that must outlive one game, in one 13,380-byte block.
//
// File (little-endian): u32 version 100, u32 unpacked size 13380, then the
// block packed by the HuffPack codec. Cfg_Load refuses (keeping the
// defaults) a file that does not open, a wrong version or size, a tree of
// more than 255 internal nodes, or codes that need bits past the file's end.
// Values that other code indexes with are kept in range on load: key codes
// above 255 become none (0xFFFF), cursorType 0..2, volumes 0..128, textSpeed
// and autoSpeed 0..32, menuFocus 0..65, slotListTop 0..99, colour triplet
// components 0..16. Areas nothing reads stay byte for byte as the file had
// them. Cfg_Save writes a temporary file in "Save\" and renames it over the
// old one.
//
// The block is held in memory as ConfigBlock, whose members lie at the
// file's offsets; it is read and written field by field through the table of
// Cfg_Fields, which also names the fields for tesstool.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr uint32_t CFG_VERSION = 100;
inline constexpr uint32_t CFG_BLOCK_SIZE = 13380;
inline constexpr int32_t CFG_VISUAL_COUNT = 716;
inline constexpr int32_t CFG_VISUALS_FIRST = 593;  // flags 0..592 in the first run

struct ConfigBlock {
    char fontFace[32];                // 0x0000 message font face
    uint16_t keyMap[20];              // 0x0020 DirectInput key codes, 0xFFFF none
    uint16_t padMap[20];              // 0x0048 joystick button masks
    int32_t visualSeen[593];          // 0x0070 visual-seen flags 0..592
    uint8_t unread09B4[128];          // 0x09B4
    int32_t bgmHeard[41];             // 0x0A34 one flag per BGMInfo track
    int32_t sceneSeen[42];            // 0x0AD8 scene flags (command 78)
    int32_t speakerFlags[20];         // 0x0B80
    int32_t unread0BD0;               // 0x0BD0
    int32_t optSaveBarPinned;         // 0x0BD4 the save bar stays in
    int32_t unread0BD8;               // 0x0BD8
    int32_t directionKeys;            // 0x0BDC 1 numeric keypad, 0 cursor keys
    int32_t screenMode;               // 0x0BE0 1 full screen, 0 window
    int32_t optSkipReadOnly;          // 0x0BE4
    int32_t optLowerBgmForVoice;      // 0x0BE8
    int32_t optLowerSeForVoice;       // 0x0BEC
    int32_t unread0BF0;               // 0x0BF0
    int32_t optSaveBarHover;          // 0x0BF4 the save bar slides in at the edge
    int32_t unread0BF8;               // 0x0BF8
    int32_t optLiveScroll;            // 0x0BFC
    int32_t optShowHints;             // 0x0C00
    int32_t optShowNotices;           // 0x0C04
    int32_t unread0C08;               // 0x0C08
    int32_t optBgmTitle;              // 0x0C0C the title of a starting track is shown
    int32_t unread0C10;               // 0x0C10
    int32_t optBattleVoices;          // 0x0C14
    int32_t optShowFrontLayers;       // 0x0C18 see-through front layers of the battle map
    int32_t optInstantReadText;       // 0x0C1C
    int32_t optPunctuationPause;      // 0x0C20
    int32_t optResetAfterSelect;      // 0x0C24
    int32_t optStopVoiceOnAdvance;    // 0x0C28
    int32_t optBoldText;              // 0x0C2C
    int32_t optGradientText;          // 0x0C30
    int32_t optTextShadow;            // 0x0C34
    int32_t optSkipTransitions;       // 0x0C38 a transition not forced ends at once
    int32_t optInstantStandPictures;  // 0x0C3C
    int32_t optInstantWindow;         // 0x0C40
    int32_t optInstantMenus;          // 0x0C44 menus and bars move in one frame
    int32_t optAutoSaveChoice;        // 0x0C48
    int32_t optAutoSaveMap;           // 0x0C4C
    int32_t unread0C50;               // 0x0C50
    int32_t optAutoSaveChapter;       // 0x0C54
    int32_t optAutoSaveBeforeLoad;    // 0x0C58
    int32_t optAutoSaveOverwrite;     // 0x0C5C
    int32_t confirm[6];               // 0x0C60 the confirm dialog's switches
    int32_t RunInBackground;          // 0x0C78
    int32_t unread0C7C;               // 0x0C7C
    uint16_t nameColour[20];          // 0x0C80 built from the colour triplets
    int32_t SystemVars[51];           // 0x0CA8 the scenario's persistent variables
    int32_t visualSeen2[123];         // 0x0D74 visual-seen flags 593..715
    uint8_t unread0F60[104];          // 0x0F60
    int32_t ReadMarks[64][32];        // 0x0FC8 highest command count per script, label
    uint8_t unread2FC8[896];          // 0x2FC8
    int32_t colourTriplet[9][3];      // 0x3348 name colours in sixteenths
    int32_t frameSkip;                // 0x33B4 0 automatic, 1 none, 2 fixed one skip
    int32_t FrameSkipMin;             // 0x33B8
    int32_t FrameSkipMax;             // 0x33BC
    int32_t slotListTop;              // 0x33C0
    int32_t configScroll;             // 0x33C4
    int32_t galleryPage[3];           // 0x33C8
    int32_t bgmVolume;                // 0x33D4 0..128
    int32_t voiceVolume;              // 0x33D8 0..128
    int32_t seVolume;                 // 0x33DC 0..128
    int32_t textSpeed;                // 0x33E0
    int32_t autoSpeed;                // 0x33E4
    int32_t lastSavedSlot;            // 0x33E8
    int32_t playHours;                // 0x33EC
    int32_t playMinutes;              // 0x33F0
    int32_t playSeconds;              // 0x33F4
    int32_t playFrames;               // 0x33F8
    int32_t actions[6];               // 0x33FC right, middle click, B, C, Ctrl, Shift
    int32_t cursorType;               // 0x3414 0 TYPE1, 1 TYPE2, 2 the system cursor
    int32_t menuFocus[7];             // 0x3418
    int32_t difficulty;               // 0x3434 3 very easy, 0 easy, 1 normal, 2 hard
    int32_t effectsLevel;             // 0x3438
    int32_t systemVoice;              // 0x343C
    int32_t unread3440;               // 0x3440
};
static_assert(sizeof(ConfigBlock) == CFG_BLOCK_SIZE);
static_assert(offsetof(ConfigBlock, unread09B4) == 0x09B4);
static_assert(offsetof(ConfigBlock, bgmHeard) == 0x0A34);
static_assert(offsetof(ConfigBlock, speakerFlags) == 0x0B80);
static_assert(offsetof(ConfigBlock, optSkipReadOnly) == 0x0BE4);
static_assert(offsetof(ConfigBlock, optSkipTransitions) == 0x0C38);
static_assert(offsetof(ConfigBlock, confirm) == 0x0C60);
static_assert(offsetof(ConfigBlock, nameColour) == 0x0C80);
static_assert(offsetof(ConfigBlock, SystemVars) == 0x0CA8);
static_assert(offsetof(ConfigBlock, visualSeen2) == 0x0D74);
static_assert(offsetof(ConfigBlock, ReadMarks) == 0x0FC8);
static_assert(offsetof(ConfigBlock, colourTriplet) == 0x3348);
static_assert(offsetof(ConfigBlock, frameSkip) == 0x33B4);
static_assert(offsetof(ConfigBlock, bgmVolume) == 0x33D4);
static_assert(offsetof(ConfigBlock, actions) == 0x33FC);
static_assert(offsetof(ConfigBlock, difficulty) == 0x3434);
static_assert(offsetof(ConfigBlock, unread3440) == 0x3440);

// The settings in memory; the shell reads RunInBackground and the frame-skip
// pair from it. Until Cfg_Load runs it is all zero but the automatic frame
// skip (FrameSkipMin 1, FrameSkipMax 5).
extern ConfigBlock Config;

// One field of the stored block: the table by which it is read, written and
// shown. name is null for areas nothing reads (shown by their offset).
enum CfgFieldType : int32_t { CFG_I32, CFG_U16, CFG_CHARS, CFG_BYTES };
struct CfgField {
    const char* name;
    uint32_t offset;
    CfgFieldType type;
    uint32_t count;  // elements (bytes for CFG_CHARS and CFG_BYTES)
};
// The fields in offset order, covering the block without gap or overlap.
const CfgField* Cfg_Fields(int32_t* count);

// The defaults: zero bytes, then every default value (the name colours
// built with the display's pixel format; FrameSkipMin and FrameSkipMax 0,
// derived from frameSkip by the adventure's start-up).
void Cfg_SetDefaults(ConfigBlock* block);
// The block as its 13,380 stored bytes, and back (with the range rules of
// the header; fontFace also ends in a NUL within its 32 bytes, cut at a
// character boundary).
void Cfg_ToBytes(const ConfigBlock& block, uint8_t out[CFG_BLOCK_SIZE]);
void Cfg_FromBytes(const uint8_t in[CFG_BLOCK_SIZE], ConfigBlock* block);
// Reads a settings file into block after setting the defaults: 1 read, 0
// refused (a debug line; block holds the defaults). path is a program path
// of a disk file.
int Cfg_ReadFile(const char* path, ConfigBlock* block);
// Writes block as a settings file through a temporary file path + ".tmp"
// renamed over path. 1, or 0 (a debug line, the old file untouched).
int Cfg_WriteFile(const char* path, const ConfigBlock& block);

// "Save\Config.dat" into Config: 1 when read, 0 when missing or refused
// (the defaults stay). On success the key and pad maps go to the input.
int Cfg_Load();
// Config into "Save\Config.dat": 1, or 0 when it cannot be written.
int Cfg_Save();
// Colour triplet i back to its default, then Cfg_BuildColours(i).
void Cfg_SetDefaultColour(int32_t i);
// The name colour(s) of triplet i: components x 16, at most 255, packed in
// the display's layout; triplet 7 colours entries 7 to 18, 8 entry 19.
void Cfg_BuildColours(int32_t i);

// The visual-seen flags (0..715 in two runs of the block): a non-zero value
// saves the settings at once. Out of range: nothing, 0.
void Adv_SetVisualSeen(int32_t visual, int32_t value);
int32_t Adv_IsVisualSeen(int32_t visual);
// Adv_SetVisualSeen(v, 1) for v = first to last with one save of the
// settings in place of one for each: every flag is set, then the settings
// are saved; a save that fails is tried again for each further visual, so
// that the failures are told as often as before.
void Adv_SetVisualsSeen(int32_t first, int32_t last);
