// Save files: saving the running game into a slot, loading it back, the
// ring of automatic saves, the retry files and the in-memory table of slot
// headers that the slot list and the save bar draw from.
//
// Slot n is the file "Save\Save%03d.dat" with n + 1:
//   0 .. 98     the player's slots
//   99 .. 108   the automatic ring, the newest in 99
//   109         the retry file of a battle start (written before the battle)
//   110         the retry file of the last choice
// The slot list shows slots 0 to 108; SlotHeaders holds their headers.
//
// File (little-endian):
//   0       u32 100
//   4       u32 180,464 (the unpacked sizes of the two blocks together)
//   8       SaveSlotHeader (24,660 bytes; all zero for slots 109 and 110)
//   24,668  u32 len1, then the SaveState packed (HuffPack), len1 bytes
//           u32 len2, then the battle snapshot packed, len2 bytes
// Both blocks are written field by field; a save is written to a temporary
// file beside the target and renamed into place, so that a crash leaves the
// old file or the new one.
//
// A file is outside input. Save_ReadFile reads one and tests all of it
// before anything of the running game is touched: the two leading words,
// both lengths within the file, both blocks unpacking to their full size,
// a wait state the game has (none or a single reason), every index of the
// snapshot in range (Bat_CheckSnapshot), and the saved script opening from
// the adventure's archive (AdvArchive; none mounted: refused) with its saved
// label defined, as the restart after the load opens it
// (ScriptVM::CheckStart). A file that fails counts as an empty slot: its
// header reads with chapter -1 and loading it is refused.
//
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "adv/savestate.h"

struct PixelFormatInfo;

inline constexpr int32_t SAVE_PLAYER_SLOTS = 99;   // 0..98
inline constexpr int32_t SAVE_AUTO_FIRST = 99;     // the newest automatic save
inline constexpr int32_t SAVE_AUTO_LAST = 108;     // the oldest
inline constexpr int32_t SAVE_LISTED_SLOTS = 109;  // shown by the slot list
inline constexpr int32_t SAVE_RETRY_BATTLE = 109;  // "Save\Save110.dat"
inline constexpr int32_t SAVE_RETRY_CHOICE = 110;  // "Save\Save111.dat"
inline constexpr int32_t SAVE_SLOT_COUNT = 111;

inline constexpr uint32_t SAVE_FILE_VERSION = 100;
inline constexpr uint32_t SAVE_UNPACKED_SIZE = 180464;
inline constexpr uint32_t SAVE_HEADER_OFFSET = 8;
inline constexpr uint32_t SAVE_HEADER_SIZE = 24660;
inline constexpr uint32_t SAVE_BLOCKS_OFFSET = 24668;
inline constexpr uint32_t SAVE_STATE_SIZE = 134580;

inline constexpr int32_t THUMB_WIDTH = 128;
inline constexpr int32_t THUMB_HEIGHT = 96;
inline constexpr int32_t SAVE_CAPTION_SIZE = 52;
inline constexpr int32_t CAPTION_COLOUR_PLAIN = 19;

// The header of a save file, the slot list's picture of a slot.
struct SaveSlotHeader {
    uint16_t thumbnail[THUMB_HEIGHT][THUMB_WIDTH];    // 0x0000 the screen reduced 5 : 1
    char caption[SAVE_CAPTION_SIZE];                  // 0x6000 Shift-JIS, zero-terminated
    int32_t chapter;                                  // 0x6034 -1: an empty slot
    int32_t captionColour;                            // 0x6038 0..19 into nameColour
    uint32_t year, month, day, hour, minute, second;  // 0x603C local time of the save
};
static_assert(sizeof(SaveSlotHeader) == SAVE_HEADER_SIZE);
static_assert(offsetof(SaveSlotHeader, caption) == 0x6000);
static_assert(offsetof(SaveSlotHeader, chapter) == 0x6034);
static_assert(offsetof(SaveSlotHeader, year) == 0x603C);

// One header per listed slot; chapter -1 for an empty slot.
extern SaveSlotHeader SlotHeaders[SAVE_LISTED_SLOTS];

// "Save\Save%03d.dat" with slot + 1 into out (at least 32 bytes).
void Save_SlotPath(int32_t slot, char* out, size_t size);

// The three parts of a save file as Save_ReadFile gives them; any pointer
// may be null when the caller does not want that part.
struct SaveFileParts {
    SaveSlotHeader* header = nullptr;
    SaveState* state = nullptr;
    uint8_t* snapshot = nullptr;  // BAT_SNAPSHOT_SIZE bytes
};
// Reads and tests the file at path (Shift-JIS); 1 when the whole file
// passes, with the parts filled; 0 when it fails, with the reason in *why
// (a static English text) and the parts in an unspecified state.
int Save_ReadFile(const char* path, const SaveFileParts& parts, const char** why);
// Save_ReadFile of the slot's file, keeping nothing.
int Save_CheckSlot(int32_t slot, const char** why = nullptr);

// The thumbnail of a screen of width x height pixels (pitch in pixels) in
// the display format f: pixel (x, y) of the thumbnail is the mean of the
// 5 x 5 block at (5x, 5y), each colour field widened to eight bits, summed,
// divided by 25 (truncated) and packed back. Blocks outside the screen stay
// 0.
void Save_Thumbnail(const uint16_t* pixels, int32_t pitch, int32_t width, int32_t height,
                    const PixelFormatInfo& f, uint16_t (*out)[THUMB_WIDTH]);

// Called when the table entry of a slot changed through the ring (delta -1:
// moved on from the slot before; 0: slot 99 written), so that a shown page
// redraws that button; null: nothing.
extern void (*Save_SlotShown)(int32_t slot, int32_t delta);

// Fills SlotHeaders from the files at start-up: a missing or failing file
// gives a header of zero bytes with chapter -1.
void Save_LoadSlotHeaders();

// Writes the slot's file from the running game (see the head of this file;
// with optAutoSaveOverwrite on, a used player's slot first goes into the
// ring). The header of slots 0..108 is stored in SlotHeaders as well.
// 1 saved; 0 when the file could not be written (the old file, the table
// and the record's texts stay as they were). Traces "save SLOT begin" and
// "save SLOT ok|failed".
int Adv_SaveGame(int32_t slot);
// The same with waitState stored in place of ScriptWaitState: the retry
// file of a battle start is slot 109 with WAIT_BATTLE_START.
int Adv_SaveGameAs(int32_t slot, uint32_t waitState);
// Reads the slot's file and rebuilds the scene and the battle from it.
// The file is tested first: a failing one is refused before anything is
// reset (0, "load SLOT refused"); 1 loaded ("load SLOT ok"). The caller
// has released the battle and reopens the script afterwards.
int Adv_LoadGame(int32_t slot);
// Shifts the ring by one and fills slot 99: a fresh save when source < 0,
// else a copy of slot source's file. 1 when slot 99 was written.
int Adv_AutoSave(int32_t source);

// The player's refusals and reports of a slot (red or green notice with the
// fail or save sound; "AUTO %d番..." with slot - 98 for the ring):
// "%d番にはセーブされていません" for an empty or failing file (test it with
// Save_CheckSlot before the scene is taken down), "%d番にセーブできませんでした"
// when Adv_SaveGame gave 0, "%d番にセーブしました" when it gave 1.
void Adv_RefuseEmptySlot(int32_t slot);
void Adv_ReportSaveFailed(int32_t slot);
void Adv_ReportSaved(int32_t slot);
