// The saved adventure state: the live record that the script commands, the
// message display and the save and load keep current, stored whole as the
// first block of a save file. Every offset, reserved word and padding byte
// belongs to the file format.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int32_t BACKLOG_COUNT = 128;
inline constexpr int32_t BACKLOG_TEXT_SIZE = 1024;

// One line of the backlog.
struct BacklogRecord {
    uint32_t speaker;
    int32_t face;  // StandInfo record, -1 none
    char text[BACKLOG_TEXT_SIZE];
};
static_assert(sizeof(BacklogRecord) == 1032);

inline constexpr int32_t GAMEVAR_COUNT = 200;
inline constexpr int32_t CHOICE_COUNT = 10;
inline constexpr int32_t CHOICE_TEXT_SIZE = 64;
inline constexpr int32_t SOUND_SLOT_COUNT = 16;
inline constexpr int32_t SOUND_NAME_SIZE = 32;
inline constexpr int32_t STAND_SLOT_COUNT = 3;
inline constexpr int32_t SCRIPT_FILE_NAME_SIZE = 32;
inline constexpr int32_t MSG_TEXT_SIZE = 256;
inline constexpr int32_t MSG_NAME_SIZE = 36;

struct SaveState {
    BacklogRecord backlog[BACKLOG_COUNT];           // 0x00000 oldest first
    char scriptName[SCRIPT_FILE_NAME_SIZE];         // 0x20400
    char choiceText[CHOICE_COUNT][CHOICE_TEXT_SIZE];  // 0x20420
    char soundName[SOUND_SLOT_COUNT][SOUND_NAME_SIZE];  // 0x206A0
    char msgText[MSG_TEXT_SIZE];                    // 0x208A0
    char msgName[MSG_NAME_SIZE];                    // 0x209A0
    int32_t soundVolume[SOUND_SLOT_COUNT];          // 0x209C4
    int32_t standKind[STAND_SLOT_COUNT];            // 0x20A04 -1 none
    int32_t GameVars[GAMEVAR_COUNT];                // 0x20A10
    uint32_t waitState;                             // 0x20D30
    int32_t screenFill;                             // 0x20D34
    uint16_t fillColour;                            // 0x20D38
    uint8_t fillPadding[2];                         // 0x20D3A
    int32_t scriptIndex;                            // 0x20D3C
    int32_t scriptLabel;                            // 0x20D40
    int32_t commandCount;                           // 0x20D44
    uint32_t msgSpeaker;                            // 0x20D48
    int32_t msgFace;                                // 0x20D4C
    int32_t background;                             // 0x20D50 VisualInfo record, -1 none
    int32_t bgLevel;                                // 0x20D54
    int32_t brightness;                             // 0x20D58
    int32_t bgParams[4];                            // 0x20D5C
    int32_t bgm;                                    // 0x20D6C -1 none
    int32_t bgmVolume;                              // 0x20D70
    int32_t reserved[3];                            // 0x20D74
    int32_t shakePower;                             // 0x20D80
    uint32_t shakeMode;                             // 0x20D84
    int32_t waveAmp;                                // 0x20D88
    int32_t waveSpeed;                              // 0x20D8C
    int32_t zoom;                                   // 0x20D90
    int32_t zoomX;                                  // 0x20D94
    int32_t zoomY;                                  // 0x20D98
    int32_t chapter;                                // 0x20D9C
    int32_t messageWindow;                          // 0x20DA0 -1 closed
    int32_t mapAutoSaved;                           // 0x20DA4
    int32_t charSelMask;                            // 0x20DA8
    int32_t charSelCount;                           // 0x20DAC
    int32_t charSelDone;                            // 0x20DB0
};
static_assert(sizeof(SaveState) == 134580);
static_assert(offsetof(SaveState, scriptName) == 0x20400);
static_assert(offsetof(SaveState, msgText) == 0x208A0);
static_assert(offsetof(SaveState, GameVars) == 0x20A10);
static_assert(offsetof(SaveState, waitState) == 0x20D30);
static_assert(offsetof(SaveState, scriptIndex) == 0x20D3C);
static_assert(offsetof(SaveState, background) == 0x20D50);
static_assert(offsetof(SaveState, shakePower) == 0x20D80);
static_assert(offsetof(SaveState, charSelDone) == 0x20DB0);

// The one live record; GameVars are its scenario variables.
extern SaveState Save;
