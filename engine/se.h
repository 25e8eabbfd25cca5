// Battle sound effects: the player and the sound-effect records.
//
// Each sound effect is a SeRecord of the project database naming a WAVE file
// of the battle-side archive (BattleArchive); its SeSlot (same index) holds
// the loaded SoundBuffer with a load count and a count of looped plays.
// Callers load the effects they need with a reference count, play them once
// or looped at the global volume (SeVolume) and stop them. Looped plays are
// counted per effect, so that several users of one looped effect can each
// start it and each drop it; it stops when the last one drops it.
//
// Where the records live: the project database (DataRoot) is not built yet,
// so the records and the slot table are kept in SeDb below. When DataRoot
// exists, its SE count and SE records are SeDb.count and SeDb.records and
// its runtime part's SE slots are SeDb.slots (DataRoot holds this table, or
// its loader fills it); the player reads SeDb either way. Db_Load reads the
// records with Se_Read and makes a zero-filled slot array of the same count.
//
// An effect is addressed by its index into the records. The records and
// indices come from files: a negative index, or one at or past SeDb.count,
// names an effect that is not loaded (nothing plays, nothing is loaded).
//
// Volume: the level handed to the mixer is v = SeVolume x 256 / 100
// (truncated), held in 0 to 256; the attenuation is 2000 x log10(v / 256)
// hundredths of a decibel, -10000 for 0 (Snd_Attenuation).
//
// SeChoice: a list of effect indices of which one is picked at random, with
// a probability and a mode; the animation processes and the attack data of
// the moves play their effects through it. Random numbers are Sys_Rand.
//
// Stored forms (little-endian, field by field): SeRecord 144 bytes as in
// memory; SeChoice 8 bytes {u8 mode, u8 probability, 2 reserved bytes, i32
// count} then count i32 indices. Bytes after a NUL in the character fields
// and the reserved bytes are kept as read and written back as they stand.
//
// Main thread only.
#pragma once

#include <cstdint>

class DataStream;
class SoundBuffer;

struct SeRecord {
    char name[64];    // display name, Shift-JIS (default "未定")
    char file[64];    // file name without ".wav" (default ""); a folder part is dropped
    char header[16];  // the symbol after "SE_" in the generated header
};
static_assert(sizeof(SeRecord) == 144);

struct SeSlot {
    int32_t loadCount;
    int32_t loopCount;   // looped plays counted
    SoundBuffer* sound;  // null while not loaded
};

// SeChoice modes.
enum : uint8_t {
    SE_CHOICE_ONCE = 0,  // play once with the probability
    SE_CHOICE_LOOP = 1,  // play looped
    SE_CHOICE_DROP = 2,  // drop one looped play
};

struct SeChoice {
    uint8_t mode;
    uint8_t probability;  // percent (default 100)
    uint8_t reserved[2];  // stored as they stand
    int32_t count;
    int32_t* ids;  // count indices (Mem_Alloc), null when count < 1
};

// The project database's sound effects (see the head of this file).
struct SeTable {
    SeRecord* records;
    int32_t count;
    SeSlot* slots;  // count slots, zero-filled when the records are loaded
};
extern SeTable SeDb;

// The global sound-effect volume in percent (default 100).
extern int32_t SeVolume;

// ---------------------------------------------------------------------------
// Player.

// SeVolume = percent; every loaded effect that has a mixer buffer gets the
// level v at once. Returns 1.
int Se_SetVolume(int32_t percent);
// 0 for a negative id; 1 and nothing played while SeVolume is 0 or less; 0
// when the effect is not loaded; else the effect gets the level v and plays:
// loop 0 once from the start, but looped when looped plays are counted;
// loop non-zero looped, and one more looped play counted. Returns 0.
int Se_Play(int32_t id, int32_t loop);
// Called with the id each time Se_Play starts an effect playing (the
// headless runs list them); null: nobody watches.
extern void (*Se_PlayWatcher)(int32_t id);
// mode 0: stops unless looped plays are counted; 1: one looped play fewer,
// stops when none is left; any other: stops. Stopping sets the looped plays
// to 0. 1; 0 when the effect is not loaded.
int Se_Stop(int32_t id, int32_t mode);
// Every effect: looped plays 0, Se_Stop(id, 0).
void Se_StopAll();
// Load count + 1; at the first load, when no sound is held, the record's
// file name with ".wav" and without its folder part is loaded from
// BattleArchive into a new SoundBuffer. A failed load keeps the buffer,
// which then plays silently.
void Se_Load(int32_t id);
// Nothing while the load count is below 1; else count - 1, and at 0 the
// sound is deleted.
void Se_Release(int32_t id);
// Se_Load or Se_Release of every index of the choice.
void SeList_Load(const SeChoice* choice);
void SeList_Release(const SeChoice* choice);

// ---------------------------------------------------------------------------
// SeChoice.

// Mode 0, probability 100, no indices (the reserved bytes are left).
void SeChoice_Init(SeChoice* choice);
// Nothing without indices. The index: the only one, or Sys_Rand() % count;
// then mode 0 plays it once when probability > Sys_Rand() % 100, mode 1
// plays it looped, mode 2 drops one looped play (Se_Stop(id, 1)).
void SeChoice_Play(const SeChoice* choice);
// Frees dst's indices, copies the fields and gives dst its own copy of the
// indices (nothing when either is null). 1; 0 when no memory was left for
// the indices (dst then has none).
int SeChoice_Copy(SeChoice* dst, const SeChoice* src);
// The same into an empty dst (what it held is not freed).
int SeChoice_Clone(SeChoice* dst, const SeChoice* src);
// Frees the indices (count 0).
void SeChoice_Free(SeChoice* choice);
// The stored form; *result = the bytes of the last transfer. 1 when every
// byte was written.
int SeChoice_Write(DataStream* stream, int32_t* result, const SeChoice* choice);
// Write, then free the indices.
int SeChoice_WriteFree(DataStream* stream, int32_t* result, SeChoice* choice);
// Reads the 8-byte head into an empty choice (what it held is not freed),
// allocates the indices and reads them. 0 (refused, no indices, count 0)
// when the head or the indices come short, or the count is negative or more
// than the stream holds (a debug line for the count).
int SeChoice_Read(DataStream* stream, int32_t* result, SeChoice* choice);

// ---------------------------------------------------------------------------
// Records (the authoring tool and the database).

// The defaults: name "未定", file "", header the first of "0000", "0001",
// ... that no record of SeDb has (compared byte for byte). The bytes after
// the terminators are left. Returns the header field.
char* Se_Init(SeRecord* record);
// Inserts a zero-filled record at index (0 to count) and runs Se_Init on
// it. 1 ok, 0 when the index is out of range or no memory is left.
int Se_Add(SeRecord** records, int32_t* count, int32_t index);
// Removes the record at index; a negative index removes all. 1 ok, 0 when
// index >= count.
int Se_Remove(SeRecord** records, int32_t* count, int32_t index);
// The same for a slot table of count slots (the caller keeps the count: it
// is the slots there are before the call). A removed slot's sound is
// stopped and deleted (nothing else could stop it once its slot is gone).
int SeSlot_Add(SeSlot** slots, int32_t count, int32_t index);
int SeSlot_Remove(SeSlot** slots, int32_t count, int32_t index);
// 144 bytes.
void Se_Copy(SeRecord* dst, const SeRecord* src);
// The stored form (144 bytes); *result = the bytes of the last transfer. 1
// when all were transferred; a record read short keeps what was read.
int Se_Write(DataStream* stream, int32_t* result, const SeRecord* record);
int Se_Read(DataStream* stream, int32_t* result, SeRecord* record);

// Writes the SE section of the generated header for SeDb to an open file of
// the host: rule, title "ＳＥ", rule, an empty line, "enum {", one entry
// "SE_" + header per record, an empty line, "\tSE_MAX,", "};" and two empty
// lines. Record i has the value i; SE_MAX is the count. 1 when every byte
// was written.
int Se_WriteEnum(int file);
