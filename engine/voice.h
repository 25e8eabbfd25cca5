// Battle voices: the voice player and the voice records.
//
// The project database holds voice groups, one per character, each a list
// of VoiceRecords naming Ogg Vorbis files of the battle-side archive
// (BattleArchive). Voices are loaded with a reference count, per group and
// voice, into VoiceHandles. A speaker keeps one voice at a time in its
// VoiceState: a new voice interrupts the one still playing only when its
// priority value is not greater (lower values win). Single sound files
// (the voice steps of the task step lists, the tool's previews) play
// through the adventure's sound objects (Voice_PlayFile).
//
// Where the records live: the project database (DataRoot) is not built yet,
// so the groups and their handle arrays are kept in VoiceDb below. When
// DataRoot exists, its voice-group count and groups are VoiceDb.count and
// VoiceDb.groups and its runtime part's handle arrays are VoiceDb.handles
// (DataRoot holds this table, or its loader fills it); the player reads
// VoiceDb either way. Db_Load reads each group with VoiceGrp_Read and gives
// it a zero-filled handle array of its voice count.
//
// Battle objects: a battle object plays a voice through
// Voice_PlayForObject(task, group, voice, priority), which first finds the
// speaker by the object's move set (some objects speak through an actor's
// battle object) and then runs Voice_PlayForState on the speaker's state;
// Voice_StopForObject(task) is Voice_StopForState on the object's own state.
// Both come with the battle objects, which own the states; the state is the
// last field of a battle object, its group set to -1 when it is made.
//
// Indices come from files: a group or voice outside the records names a
// voice that is not loaded. The state holds i8 indices, so voices of
// groups or voices above 127 cannot be played (refused, a debug line).
//
// Level: VoiceLevel, 0 to 256 (256 = as recorded); the attenuation is
// 2000 x log10(level / 256) hundredths of a decibel, -10000 for 0.
//
// Stored forms (little-endian, field by field): VoiceRecord 145 bytes as in
// memory; a group 52 bytes {name[32], header[16], i32 count} followed by its
// count voices; VoiceChoice 12 bytes {i8 priority, u8 probability, 2
// reserved bytes, i32 group, i32 count} then count i32 voice indices. Bytes
// after a NUL and the reserved bytes are kept as read.
//
// Main thread only.
#pragma once

#include <cstdint>

class DataStream;
class SoundBuffer;

struct VoiceRecord {
    char name[64];    // display name, Shift-JIS (default "未定")
    char file[64];    // file name without ".ogg" (default ""); a folder part is dropped
    char header[16];  // the last part of "VOICE_" + group header + "_" + this
    int8_t priority;  // used when the player passes none (default 64)
};
static_assert(sizeof(VoiceRecord) == 145);

struct VoiceGroupRecord {
    char name[32];    // default "未定"
    char header[16];  // the symbol after "VOICE_GRP_" (default "UNKNOWN")
    int32_t count;
    VoiceRecord* voices;  // count voices (Mem_Alloc), null when count is 0
};

struct VoiceHandle {
    int32_t loadCount;
    SoundBuffer* sound;  // null while not loaded
};

struct VoiceChoice {
    int8_t priority;      // -1: the voice's own priority
    uint8_t probability;  // percent (default 100)
    uint8_t reserved[2];  // stored as they stand
    int32_t group;
    int32_t count;
    int32_t* ids;  // count voice indices of the group (Mem_Alloc), null when count < 1
};

// The voice that a speaker last started.
struct VoiceState {
    int8_t group;  // -1 none
    int8_t voice;
    int16_t priority;
};

// The project database's voices (see the head of this file).
struct VoiceTable {
    VoiceGroupRecord* groups;
    int32_t count;
    VoiceHandle** handles;  // per group an array of its count handles
};
extern VoiceTable VoiceDb;

// The level of battle voices, 0 to 256 (default 160).
extern int32_t VoiceLevel;

// The voice group selected in the authoring tool's voice lists; Voice_Init
// makes a new voice's header name unique within it. Kept here, below the
// tool, which sets it (0 until the tool opens).
extern int32_t ToolVoiceGroup;

// Voice_PlayFile's way to the adventure: makes a sound object (the
// adventure's SoundObject through Adv_AddObject) with ObjectParams word 1 =
// kind, word 8 = volume, word 9 = wait and word 23 = name (read during the
// call). Filled by the adventure when it starts; null: nothing plays.
extern void (*Voice_AddSoundObject)(int32_t kind, int32_t volume, int32_t wait, const char* name);

// ---------------------------------------------------------------------------
// Player.

// VoiceLevel = level, held in 0 to 256. The adventure passes its voice
// volume setting (0 to 128) x 144 / 128.
void Voice_SetVolume(int32_t level);
// Load count + 1; at the first load any sound still held is deleted and the
// record's file name with ".ogg" and without its folder part is loaded from
// BattleArchive into a new SoundBuffer (kept when the load fails: it plays
// silently). A voice outside the records: a debug line, nothing else.
void Voice_Load(int32_t group, int32_t voice);
// Without a load held (a voice outside the records included): the error box
// "ボイスロードしてないのに消そうとした。" and nothing else. Otherwise count -
// 1, and at 0 the sound is deleted.
void Voice_Unload(int32_t group, int32_t voice);
// Steps 2 to 6 of a battle object's voice, on the speaker's state:
//   refused (a debug line) for a group or voice outside 0 to 127;
//   nothing while VoiceLevel is 0 or less;
//   a priority below 0 becomes the record's priority;
//   while the state's voice plays: nothing when the new priority is greater
//   than the state's, else that voice is stopped;
//   the state becomes (group, voice, priority);
//   a loaded voice gets VoiceLevel (when it has a mixer buffer) and plays
//   once from its start.
// 1 when the voice was started, 0 otherwise (a voice that is not loaded
// only updates the state).
int Voice_PlayForState(VoiceState* state, int32_t group, int32_t voice, int32_t priority);
// Stops the buffer of the state's voice when the state names one (it stays
// loaded; the state does not change).
void Voice_StopForState(const VoiceState* state);
// 1 while the buffer of the state's voice plays, else 0 (no state, a voice
// outside the records or not loaded).
int Voice_IsPlayingForState(const VoiceState* state);
// Takes the part of name after its last backslash; when the name is not
// empty, makes a sound object through Voice_AddSoundObject playing it once
// (kind -1) at volume 100 without a wait; it looks for the name with ".ogg",
// then ".wav", in the adventure archive. Without the hook: a debug line.
void Voice_PlayFile(const char* name);
// The record of a voice, null outside the records. Its file field is 64
// bytes and need not end in a NUL.
const VoiceRecord* Voice_Record(int32_t group, int32_t voice);

// ---------------------------------------------------------------------------
// VoiceChoice.

// Priority -1, probability 100, group 0, no indices (the reserved bytes are
// left).
void VoiceChoice_Init(VoiceChoice* choice);
// Nothing without indices. The voice: the only one (no random number
// drawn), or Sys_Rand() % count; then, when probability > Sys_Rand() % 100,
// Voice_PlayForState(speaker, group, voice, priority) (nothing for a null
// speaker).
void VoiceChoice_Play(VoiceState* speaker, const VoiceChoice* choice);
// Voice_Load or Voice_Unload of every voice of the choice.
void VoiceChoice_Load(const VoiceChoice* choice);
void VoiceChoice_Release(const VoiceChoice* choice);
// As the SeChoice operations (engine/se.h), with the 12-byte head.
int VoiceChoice_Copy(VoiceChoice* dst, const VoiceChoice* src);
int VoiceChoice_Clone(VoiceChoice* dst, const VoiceChoice* src);
void VoiceChoice_Free(VoiceChoice* choice);
int VoiceChoice_Write(DataStream* stream, int32_t* result, const VoiceChoice* choice);
int VoiceChoice_WriteFree(DataStream* stream, int32_t* result, VoiceChoice* choice);
int VoiceChoice_Read(DataStream* stream, int32_t* result, VoiceChoice* choice);

// ---------------------------------------------------------------------------
// Records (the authoring tool and the database). Add and Remove take the
// array and its count as the element modules do: Add inserts a zero-filled
// element at index (0 to count) and runs Init on it; Remove frees what the
// element owns (a negative index: every element) and removes it. 1 ok; 0
// when the index is out of range or no memory is left.

// Name "未定", header "UNKNOWN", no voices.
void VoiceGrp_Init(VoiceGroupRecord* group);
int VoiceGrp_Add(VoiceGroupRecord** groups, int32_t* count, int32_t index);
int VoiceGrp_Remove(VoiceGroupRecord** groups, int32_t* count, int32_t index);
// Deep: dst's voices are freed, the 52 bytes and a new copy of the voices
// taken. 0 when no memory was left for the voices (dst then has none).
int VoiceGrp_Copy(VoiceGroupRecord* dst, const VoiceGroupRecord* src);
// The stored form; *result = the bytes of the last transfer.
int VoiceGrp_Write(DataStream* stream, int32_t* result, const VoiceGroupRecord* group);
// Reads into an empty group (what it held is not freed) and allocates its
// voices. 0 (refused, no voices, count 0) when the data comes short or the
// count is negative or more than the stream holds.
int VoiceGrp_Read(DataStream* stream, int32_t* result, VoiceGroupRecord* group);

// Name "未定", file "", priority 64, header the first of "000", "001", ...
// that no voice of VoiceDb's group ToolVoiceGroup has ("000" when there is
// no such group). Returns the header field.
char* Voice_Init(VoiceRecord* record);
int Voice_Add(VoiceRecord** voices, int32_t* count, int32_t index);
int Voice_Remove(VoiceRecord** voices, int32_t* count, int32_t index);
void Voice_Copy(VoiceRecord* dst, const VoiceRecord* src);  // 145 bytes
int Voice_Write(DataStream* stream, int32_t* result, const VoiceRecord* record);
int Voice_Read(DataStream* stream, int32_t* result, VoiceRecord* record);

// A group's handle array of count handles (the caller keeps the count: the
// handles there are before the call). A removed handle's sound is deleted.
int VoiceHandle_Add(VoiceHandle** handles, int32_t count, int32_t index);
int VoiceHandle_Remove(VoiceHandle** handles, int32_t count, int32_t index);
// A handle holds the loads that its users took on the voice it belongs to;
// a copy is another voice, which nobody has loaded: dst's sound is deleted
// and dst starts unloaded (sharing the buffer would delete it under the
// other handle).
void VoiceHandle_Copy(VoiceHandle* dst, const VoiceHandle* src);
// The table of handle arrays, one per group: Add inserts an empty array
// (null) at index; Remove deletes the sounds and frees the arrays of one or
// all groups (groups[i].count is array i's length; the groups must still be
// there, null: sounds are not deleted), then removes.
int VoiceHandles_Add(VoiceHandle*** table, int32_t* count, int32_t index);
int VoiceHandles_Remove(VoiceHandle*** table, int32_t* count, int32_t index,
                        const VoiceGroupRecord* groups);
// *dst = a new array of count handles (dst taken as empty), each a copy of
// the group's (VoiceHandle_Copy: unloaded). 0 when no memory is left.
int VoiceHandles_Copy(VoiceHandle** dst, const VoiceHandle* src, int32_t count);

// Writes the voice sections of the generated header for VoiceDb to an open
// file of the host: the groups ("VOICE_GRP_" + header per group, then
// VOICE_GRP_MAX) and, per group, its voices ("VOICE_" + group header + "_"
// + voice header, then VOICE_ + group header + _MAX). 1 when every byte was
// written.
int Voice_WriteEnum(int file);
