// The references the tool took itself, and its preview sound.
//
// The tool loads sounds and sprite files for its own purposes: the trial loads of the lists
// (ﾃｽﾄ用ﾛｰﾄﾞ, 全ﾛｰﾄﾞ, 全解放) and the loads that keep a picker's choice
// playable. Every such load is one entry of this table, so that the tool
// releases only what it took: a picker's OK drops the entries of the old
// choice (never the loads a move's resource walk took for a choice read
// from a file), and no count is released below what the tool holds.
// Entries are keyed by their owner: null for the trial loads, the choice
// record for a picker's loads. The lists shift the entries' indices when
// they insert or delete a record.
//
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum ToolRefKind : int32_t {
    TOOLREF_SE = 0,     // index = the sound effect
    TOOLREF_VOICE = 1,  // group and index = the voice
    TOOLREF_OBJ = 2,    // index = the sprite file (Obj_Load / Obj_Unload)
};

struct ToolRef {
    int32_t kind;
    int32_t group;  // voices only (0 for sound effects)
    int32_t index;
    const void* owner;
};

// 1 while the sound is trial-loaded by the tool.
int ToolRefs_Trial(int32_t kind, int32_t group, int32_t index);
// Takes (on) or drops (off) the trial load; nothing when it already is so
// or the sound is not a record.
void ToolRefs_SetTrial(int32_t kind, int32_t group, int32_t index, int on);
// Every trial load of the kind (voices: of the group) taken or dropped.
void ToolRefs_SetTrialAll(int32_t kind, int32_t group, int on);

// One load of the sound taken for owner (nothing for a sound that is not a
// record).
void ToolRefs_Take(int32_t kind, int32_t group, int32_t index, const void* owner);
// Every load the table holds for owner released.
void ToolRefs_DropOwner(const void* owner);
// What the table holds for owner, and the table made to hold exactly held
// for it (the new loads taken before the old ones are dropped, so that a
// sound in both is never unloaded in between). An editor that restores a
// choice on ｷｬﾝｾﾙ restores its entries this way.
std::vector<ToolRef> ToolRefs_Held(const void* owner);
void ToolRefs_Restore(const void* owner, const std::vector<ToolRef>& held);
// The loads the table holds on one sound (trial and pickers).
int32_t ToolRefs_Count(int32_t kind, int32_t group, int32_t index);

// After a record was inserted (delta +1) or deleted (delta -1) at index:
// the entries at or after it move with it; the entries of a deleted
// record are forgotten (its slot went with the record). For voices only
// the group's entries move. TOOLREF_VOICE with index -1: a whole group
// inserted or deleted at group.
void ToolRefs_Shift(int32_t kind, int32_t group, int32_t index, int32_t delta);
// Every entry released (the tool's end).
void ToolRefs_ReleaseAll();
// Forgets every entry without releasing (the database was freed under it).
void ToolRefs_Forget();

// The preview: plays the WAVE file path (a full path) once through the
// mixer, releasing the previous preview first; a file that cannot be
// loaded plays nothing (a debug line). A preview that starts reports the
// event "play PATH". 1 when it started.
int Tool_PlayPreview(const char* path);
// A sound effect's file (relative, without ".wav") under the base folder.
int Tool_PlaySeFile(const char* file, size_t size);
// A voice file through the adventure's sound objects (Voice_PlayFile),
// reported as "play FILE".
void Tool_PlayVoiceFile(const char* file, size_t size);
// The preview released (the tool's end).
void Tool_ReleasePreview();
