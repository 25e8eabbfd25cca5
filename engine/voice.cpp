/*
 * Loads and plays the voice lines of VoiceDb, and reads, writes and edits the tables they come
 * from. The group records describe the voices, and a parallel table of handles holds their load
 * counts and sounds; both are indexed by group and voice, so they must be kept in the same shape.
 * Voice_Load has to come before playing: VoiceChoice_Play draws one index of a choice and hands it
 * to Voice_PlayForState, which notes the voice in the speaker's VoiceState and starts the shared
 * sound. Each load needs a matching unload. The record functions store whole fields in a fixed
 * order, and Voice_WriteEnum turns the table positions into named constants.
 */
#include "engine/voice.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "engine/headertext.h"
#include "engine/storedio.h"
#include "platform/io/archives.h"
#include "platform/io/datastream.h"
#include "platform/io/debug.h"
#include "platform/io/memory.h"
#include "platform/io/path.h"
#include "platform/io/random.h"
#include "platform/sound/soundbuffer.h"

VoiceTable VoiceDb = {nullptr, 0, nullptr};
// Kept within 0..256 by Voice_SetVolume; at 0 Voice_PlayForState refuses to play.
int32_t VoiceLevel = 160;
// The group in which Voice_Init looks for a free header number.
int32_t ToolVoiceGroup = 0;
void (*Voice_AddSoundObject)(int32_t, int32_t, int32_t, const char*) = nullptr;

namespace {

// The largest index a VoiceState holds.
constexpr int32_t kStateMax = 127;

// The handle arrays carry no length of their own, so the voice index is checked against the count
// in the group record. Null for anything out of range or not yet allocated.
VoiceHandle* Handle(int32_t group, int32_t voice) {
    if (group < 0 || group >= VoiceDb.count || !VoiceDb.groups || !VoiceDb.handles)
        return nullptr;
    if (voice < 0 || voice >= VoiceDb.groups[group].count || !VoiceDb.handles[group])
        return nullptr;
    return &VoiceDb.handles[group][voice];
}

// The byte count of the last transfer stays in result, so after a failure the caller can see how
// far it came. A short write counts as a failure.
bool Put(DataStream* stream, int32_t* result, const void* data, uint32_t n) {
    *result = int32_t(stream->Write(data, n));
    return uint32_t(*result) == n;
}
bool Get(DataStream* stream, int32_t* result, void* data, uint32_t n) {
    *result = int32_t(stream->Read(data, n));
    return uint32_t(*result) == n;
}

// Builds the value from the lowest byte up, whatever the machine's byte order: 2C 01 00 00 gives
// 300. The shifts are unsigned so that a set top bit does no harm.
int32_t I32(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                   uint32_t(p[3]) << 24);
}
void PutI32(uint8_t* p, int32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(uint32_t(v) >> (8 * i));
}

// The pointer is cleared after the delete, so a second call finds nothing to do. The load count is
// left to the caller.
void DeleteSound(VoiceHandle* h) {
    if (h->sound) {
        h->sound->Stop();
        delete h->sound;
        h->sound = nullptr;
    }
}

int CopyIds(VoiceChoice* dst, const VoiceChoice* src) {
    // This also copies the source's ids pointer, so dst must not own a list at this point;
    // Stored_CopyIds then sets up the list and count of dst.
    std::memcpy(dst, src, sizeof *dst);
    return Stored_CopyIds(&dst->ids, &dst->count, src->ids, src->count, "VoiceChoice_Copy");
}

}  // namespace

// ===========================================================================
// Player.

void Voice_SetVolume(int32_t level) {
    // For example 300 becomes 256 and -5 becomes 0. A sound takes the new level when
    // Voice_PlayForState next starts it.
    VoiceLevel = level < 0 ? 0 : level > 256 ? 256 : level;
}

void Voice_Load(int32_t group, int32_t voice) {
    VoiceHandle* h = Handle(group, voice);
    if (!h) {
        Sys_DebugPrint("Voice_Load: no voice %d of group %d", voice, group);
        return;
    }
    // Only the first load makes a sound; later ones just raise the count. The count is kept even
    // when the steps below fail, so the matching Voice_Unload still balances.
    if (++h->loadCount != 1)
        return;
    DeleteSound(h);
    const VoiceRecord& r = VoiceDb.groups[group].voices[voice];
    // Eight bytes more than the field leave room for the extension and the terminator.
    char name[sizeof r.file + 8];
    std::snprintf(name, sizeof name, "%s.ogg", Db_FieldText(r.file, sizeof r.file).c_str());
    // The archive entry is looked up by the bare file name, without any folder stored in the
    // record.
    Path_StripDir(name);
    h->sound = new (std::nothrow) SoundBuffer;
    if (!h->sound) {
        Sys_DebugPrint("Voice_Load: no memory for %s", name);
        return;
    }
    if (!h->sound->LoadEntry(BattleArchive, name))
        Sys_DebugPrint("Voice_Load: %s cannot be loaded; it plays silently", name);
}

void Voice_Unload(int32_t group, int32_t voice) {
    VoiceHandle* h = Handle(group, voice);
    // An unload without a load is reported and ignored, which keeps the count from going below 0.
    if (!h || h->loadCount < 1) {
        Sys_ErrorBox("ボイスロードしてないのに消そうとした。");
        return;
    }
    if (--h->loadCount == 0)
        DeleteSound(h);
}

// Returns 1 only when the sound was started. A lower priority number is the stronger one.
int Voice_PlayForState(VoiceState* state, int32_t group, int32_t voice, int32_t priority) {
    if (!state)
        return 0;
    // The state keeps both indices in signed bytes, so anything above 127 would come back as a
    // different voice.
    if (group < 0 || group > kStateMax || voice < 0 || voice > kStateMax) {
        Sys_DebugPrint("Voice_PlayForState: voice %d of group %d cannot be kept; refused", voice,
                       group);
        return 0;
    }
    if (VoiceLevel <= 0)
        return 0;
    // A negative priority asks for the one stored in the voice's record; it stays negative when
    // there is no such record.
    if (priority < 0) {
        if (const VoiceRecord* r = Voice_Record(group, voice))
            priority = r->priority;
    }
    if (state->group >= 0) {
        VoiceHandle* old = Handle(state->group, state->voice);
        if (old && old->sound && old->sound->IsPlaying()) {
            // While a voice of priority 64 plays, a request with 80 is refused, and one with 64 or
            // 10 cuts it off. Once the old voice has ended, its priority no longer matters.
            if (priority > state->priority)
                return 0;
            old->sound->Stop();
        }
    }
    // Noted before the handle is checked, so a voice that was not loaded still replaces the old
    // one in the state, though the result is 0.
    state->group = int8_t(group);
    state->voice = int8_t(voice);
    state->priority = int16_t(priority < INT16_MIN   ? INT16_MIN
                              : priority > INT16_MAX ? INT16_MAX
                                                     : priority);
    VoiceHandle* h = Handle(group, voice);
    if (!h || h->loadCount < 1 || !h->sound)
        return 0;
    // The volume is set only where there is a buffer to take it; a sound whose file failed to load
    // has its Play called all the same.
    if (h->sound->GetBuffer())
        h->sound->SetVolume(VoiceLevel);
    h->sound->Play();
    return 1;
}

// The state itself is not changed. There is one sound per voice, so this also silences another
// speaker who is using the same voice.
void Voice_StopForState(const VoiceState* state) {
    if (!state || state->group < 0)
        return;
    VoiceHandle* h = Handle(state->group, state->voice);
    if (h && h->sound)
        h->sound->Stop();
}

int Voice_IsPlayingForState(const VoiceState* state) {
    if (!state || state->group < 0)
        return 0;
    const VoiceHandle* h = Handle(state->group, state->voice);
    // Tells whether the shared sound is playing, no matter which speaker started it.
    return h && h->sound && h->sound->IsPlaying() ? 1 : 0;
}

void Voice_PlayFile(const char* name) {
    if (!name)
        return;
    // Works on a copy, since Path_StripDir edits the text in place.
    std::string file(name);
    Path_StripDir(file.data());
    // The string still has its old length after the edit, so it is cut at the new terminator:
    // "voice/a.ogg" has 11 characters, "a.ogg" has 5.
    file.resize(std::strlen(file.c_str()));
    if (file.empty())
        return;
    if (!Voice_AddSoundObject) {
        Sys_DebugPrint("Voice_PlayFile: no sound objects; %s is not played", file.c_str());
        return;
    }
    Voice_AddSoundObject(-1, 100, 0, file.c_str());
}

// Needs only the group records, not the handles, so it also answers for voices that are not
// loaded. The result points into VoiceDb and is not the caller's to free.
const VoiceRecord* Voice_Record(int32_t group, int32_t voice) {
    if (group < 0 || group >= VoiceDb.count || !VoiceDb.groups)
        return nullptr;
    const VoiceGroupRecord& g = VoiceDb.groups[group];
    if (voice < 0 || voice >= g.count || !g.voices)
        return nullptr;
    return &g.voices[voice];
}

// ===========================================================================
// VoiceChoice.

void VoiceChoice_Init(VoiceChoice* choice) {
    // The negative priority makes Voice_PlayForState use the record's own, and a probability of
    // 100 is above every draw of 0..99. An earlier ids list is not freed here.
    choice->priority = -1;
    choice->probability = 100;
    choice->group = 0;
    choice->count = 0;
    choice->ids = nullptr;
}

void VoiceChoice_Play(VoiceState* speaker, const VoiceChoice* choice) {
    if (!choice || choice->count < 1 || !choice->ids)
        return;
    const int32_t voice =
        choice->count == 1 ? choice->ids[0] : choice->ids[Sys_Rand() % choice->count];
    // With a probability of 30 the draws 0 to 29 play and 30 to 99 do not; 0 stays silent.
    if (choice->probability > Sys_Rand() % 100)
        Voice_PlayForState(speaker, choice->group, voice, choice->priority);
}

// An index listed twice is loaded twice. VoiceChoice_Release walks the same list, so the counts
// balance as long as the choice is not changed in between.
void VoiceChoice_Load(const VoiceChoice* choice) {
    for (int32_t i = 0; choice && choice->ids && i < choice->count; ++i)
        Voice_Load(choice->group, choice->ids[i]);
}

void VoiceChoice_Release(const VoiceChoice* choice) {
    for (int32_t i = 0; choice && choice->ids && i < choice->count; ++i)
        Voice_Unload(choice->group, choice->ids[i]);
}

// Frees the old list of dst first, so dst must have been initialised. VoiceChoice_Clone is the
// variant that frees nothing, for a dst that holds no list of its own.
int VoiceChoice_Copy(VoiceChoice* dst, const VoiceChoice* src) {
    if (!dst || !src)
        return 0;
    // Without this test a choice copied onto itself would lose its list before it was read.
    if (dst == src)
        return 1;
    VoiceChoice_Free(dst);
    return CopyIds(dst, src);
}

int VoiceChoice_Clone(VoiceChoice* dst, const VoiceChoice* src) {
    if (!dst || !src)
        return 0;
    return CopyIds(dst, src);
}

void VoiceChoice_Free(VoiceChoice* choice) {
    if (!choice)
        return;
    Mem_Free(&choice->ids);
    // The count goes to 0 together with the list; priority, probability and group stay as they
    // were.
    choice->count = 0;
}

int VoiceChoice_Write(DataStream* stream, int32_t* result, const VoiceChoice* choice) {
    // A choice without a list is written with count 0, so that the reader does not expect indices
    // that never follow.
    const int32_t count = choice->ids && choice->count > 0 ? choice->count : 0;
    // The head takes 12 bytes: priority, probability, two reserved bytes, then group and count at
    // 4 bytes each. Every index adds 4 more, so a choice of three takes 24.
    uint8_t head[12] = {uint8_t(choice->priority), choice->probability, choice->reserved[0],
                        choice->reserved[1]};
    PutI32(head + 4, choice->group);
    PutI32(head + 8, count);
    if (!Put(stream, result, head, sizeof head))
        return 0;
    for (int32_t i = 0; i < count; ++i) {
        uint8_t b[4];
        PutI32(b, choice->ids[i]);
        if (!Put(stream, result, b, 4))
            return 0;
    }
    return 1;
}

int VoiceChoice_WriteFree(DataStream* stream, int32_t* result, VoiceChoice* choice) {
    const int ok = VoiceChoice_Write(stream, result, choice);
    // The list is freed whether or not the write succeeded.
    VoiceChoice_Free(choice);
    return ok;
}

int VoiceChoice_Read(DataStream* stream, int32_t* result, VoiceChoice* choice) {
    uint8_t head[12] = {};
    // Any earlier list is dropped without being freed, so a choice in use needs VoiceChoice_Free
    // first.
    choice->ids = nullptr;
    // The buffer starts out zeroed, so when the data ends early the fields decoded below are 0
    // where bytes were absent.
    const bool whole = Get(stream, result, head, sizeof head);
    choice->priority = int8_t(head[0]);
    choice->probability = head[1];
    choice->reserved[0] = head[2];
    choice->reserved[1] = head[3];
    choice->group = I32(head + 4);
    choice->count = 0;
    if (!whole)
        return 0;
    const int32_t count = I32(head + 8);
    // Checked before the allocation, so a damaged count cannot ask for a huge block. The product
    // is taken in 64 bits: 1073741824 indices times 4 would wrap to 0 in 32.
    if (count < 0 || uint64_t(count) * 4 > stream->BytesLeft()) {
        Sys_DebugPrint("VoiceChoice_Read: %d indices do not fit the data", count);
        return 0;
    }
    if (count == 0)
        return 1;
    choice->ids = static_cast<int32_t*>(Mem_Alloc(size_t(count) * sizeof(int32_t)));
    if (!choice->ids) {
        Sys_DebugPrint("VoiceChoice_Read: no memory for %d indices", count);
        return 0;
    }
    for (int32_t i = 0; i < count; ++i) {
        uint8_t b[4];
        if (!Get(stream, result, b, 4)) {
            Mem_Free(&choice->ids);
            return 0;
        }
        choice->ids[i] = I32(b);
    }
    // Set only once every index has been read, so after a failure the choice has count 0 and no
    // list.
    choice->count = count;
    return 1;
}

// ===========================================================================
// Groups.

void VoiceGrp_Init(VoiceGroupRecord* group) {
    std::strcpy(group->name, "未定");
    std::strcpy(group->header, "UNKNOWN");
    group->count = 0;
    group->voices = nullptr;
}

int VoiceGrp_Add(VoiceGroupRecord** groups, int32_t* count, int32_t index) {
    if (!Arr_Insert(groups, count, index, sizeof(VoiceGroupRecord)))
        return 0;
    // VoiceGrp_Write stores the fields at full width, so the bytes behind the short default texts
    // are made zero first.
    std::memset(&(*groups)[index], 0, sizeof(VoiceGroupRecord));
    VoiceGrp_Init(&(*groups)[index]);
    return 1;
}

// A negative index removes all groups.
int VoiceGrp_Remove(VoiceGroupRecord** groups, int32_t* count, int32_t index) {
    if (index >= *count)
        return 0;
    const int32_t first = index < 0 ? 0 : index;
    const int32_t end = index < 0 ? *count : index + 1;
    // The voices are freed before the group records go, since those hold the only pointer to them
    // used here.
    for (int32_t i = first; i < end && *groups; ++i)
        Voice_Remove(&(*groups)[i].voices, &(*groups)[i].count, -1);
    return Arr_Delete(groups, count, index, sizeof(VoiceGroupRecord));
}

int VoiceGrp_Copy(VoiceGroupRecord* dst, const VoiceGroupRecord* src) {
    if (!dst || !src)
        return 0;
    if (dst == src)
        return 1;
    Voice_Remove(&dst->voices, &dst->count, -1);
    std::memcpy(dst->name, src->name, sizeof dst->name);
    std::memcpy(dst->header, src->header, sizeof dst->header);
    // The group is made empty before the allocation, so a failure leaves it with its names and no
    // voices.
    dst->count = 0;
    dst->voices = nullptr;
    if (src->count < 1 || !src->voices)
        return 1;
    dst->voices = static_cast<VoiceRecord*>(Mem_Alloc(size_t(src->count) * sizeof(VoiceRecord)));
    if (!dst->voices) {
        Sys_DebugPrint("VoiceGrp_Copy: no memory for %d voices", src->count);
        return 0;
    }
    for (int32_t i = 0; i < src->count; ++i)
        Voice_Copy(&dst->voices[i], &src->voices[i]);
    dst->count = src->count;
    return 1;
}

int VoiceGrp_Write(DataStream* stream, int32_t* result, const VoiceGroupRecord* group) {
    const int32_t count = group->voices && group->count > 0 ? group->count : 0;
    uint8_t c[4];
    PutI32(c, count);
    // Stored as the full name field, the full header field, the 4-byte count and then the voices;
    // VoiceGrp_Read expects the same order.
    if (!Put(stream, result, group->name, sizeof group->name) ||
        !Put(stream, result, group->header, sizeof group->header) || !Put(stream, result, c, 4))
        return 0;
    for (int32_t i = 0; i < count; ++i) {
        if (!Voice_Write(stream, result, &group->voices[i]))
            return 0;
    }
    return 1;
}

int VoiceGrp_Read(DataStream* stream, int32_t* result, VoiceGroupRecord* group) {
    uint8_t c[4] = {};
    group->count = 0;
    group->voices = nullptr;
    if (!Get(stream, result, group->name, sizeof group->name) ||
        !Get(stream, result, group->header, sizeof group->header) || !Get(stream, result, c, 4))
        return 0;
    const int32_t count = I32(c);
    // Refuses a negative count or one too large for the remaining data before any memory is asked
    // for.
    if (count < 0 || uint64_t(count) * sizeof(VoiceRecord) > stream->BytesLeft()) {
        Sys_DebugPrint("VoiceGrp_Read: %d voices do not fit the data", count);
        return 0;
    }
    if (count == 0)
        return 1;
    group->voices = static_cast<VoiceRecord*>(Mem_Alloc(size_t(count) * sizeof(VoiceRecord)));
    if (!group->voices) {
        Sys_DebugPrint("VoiceGrp_Read: no memory for %d voices", count);
        return 0;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (!Voice_Read(stream, result, &group->voices[i])) {
            // The group's count is still 0 here, so a failed read leaves an empty group and not a
            // partly filled one.
            Mem_Free(&group->voices);
            return 0;
        }
    }
    group->count = count;
    return 1;
}

// ===========================================================================
// Voices.

char* Voice_Init(VoiceRecord* record) {
    std::strcpy(record->name, "未定");
    record->file[0] = '\0';
    record->priority = 64;
    // Without a valid tool group there is nothing to compare with, and the header becomes "000".
    const VoiceGroupRecord* g =
        ToolVoiceGroup >= 0 && ToolVoiceGroup < VoiceDb.count && VoiceDb.groups
            ? &VoiceDb.groups[ToolVoiceGroup]
            : nullptr;
    char candidate[sizeof record->header];
    // Takes the lowest free number: with headers 000, 001 and 003 in the group, the new voice gets
    // 002.
    for (int32_t n = 0;; ++n) {
        std::snprintf(candidate, sizeof candidate, "%03d", int(n));
        bool used = false;
        for (int32_t i = 0; g && g->voices && i < g->count && !used; ++i)
            used = std::strncmp(g->voices[i].header, candidate, sizeof candidate) == 0;
        if (!used)
            break;
    }
    std::memcpy(record->header, candidate, std::strlen(candidate) + 1);
    return record->header;
}

int Voice_Add(VoiceRecord** voices, int32_t* count, int32_t index) {
    if (!Arr_Insert(voices, count, index, sizeof(VoiceRecord)))
        return 0;
    // Zeroing comes before Voice_Init, which may compare against this very record when it already
    // sits in the tool group; its empty header then matches no number.
    std::memset(&(*voices)[index], 0, sizeof(VoiceRecord));
    Voice_Init(&(*voices)[index]);
    return 1;
}

// An index of -1 clears the whole array, which is how the group functions use it.
int Voice_Remove(VoiceRecord** voices, int32_t* count, int32_t index) {
    return Arr_Delete(voices, count, index, sizeof(VoiceRecord));
}

void Voice_Copy(VoiceRecord* dst, const VoiceRecord* src) {
    std::memmove(dst, src, sizeof(VoiceRecord));
}

int Voice_Write(DataStream* stream, int32_t* result, const VoiceRecord* record) {
    // The priority is stored as a single byte after the three text fields, and Voice_Read gives it
    // its sign back.
    const uint8_t priority = uint8_t(record->priority);
    return Put(stream, result, record->name, sizeof record->name) &&
           Put(stream, result, record->file, sizeof record->file) &&
           Put(stream, result, record->header, sizeof record->header) &&
           Put(stream, result, &priority, 1);
}

int Voice_Read(DataStream* stream, int32_t* result, VoiceRecord* record) {
    uint8_t priority = 0;
    const bool ok = Get(stream, result, record->name, sizeof record->name) &&
                    Get(stream, result, record->file, sizeof record->file) &&
                    Get(stream, result, record->header, sizeof record->header) &&
                    Get(stream, result, &priority, 1);
    // The priority is taken over only from a complete record, but the text fields may already have
    // been partly overwritten when the read fails.
    if (ok)
        record->priority = int8_t(priority);
    return ok;
}

// ===========================================================================
// Handles.

int VoiceHandle_Add(VoiceHandle** handles, int32_t count, int32_t index) {
    // The count is a copy, so the caller's number does not change. It has to be the length of the
    // handle array before the insertion.
    int32_t n = count;
    if (!Arr_Insert(handles, &n, index, sizeof(VoiceHandle)))
        return 0;
    std::memset(&(*handles)[index], 0, sizeof(VoiceHandle));
    return 1;
}

int VoiceHandle_Remove(VoiceHandle** handles, int32_t count, int32_t index) {
    if (index >= count)
        return 0;
    const int32_t first = index < 0 ? 0 : index;
    const int32_t end = index < 0 ? count : index + 1;
    // The sounds are deleted first, because removing the array entries would lose the only
    // pointers to them.
    for (int32_t i = first; i < end && *handles; ++i)
        DeleteSound(&(*handles)[i]);
    int32_t n = count;
    return Arr_Delete(handles, &n, index, sizeof(VoiceHandle));
}

// Copies no sound, since each handle deletes its own: dst ends up not loaded, with count 0. The
// source serves only to leave a copy onto itself alone.
void VoiceHandle_Copy(VoiceHandle* dst, const VoiceHandle* src) {
    if (!dst || dst == src)
        return;
    DeleteSound(dst);
    dst->loadCount = 0;
}

int VoiceHandles_Add(VoiceHandle*** table, int32_t* count, int32_t index) {
    if (!Arr_Insert(table, count, index, sizeof(VoiceHandle*)))
        return 0;
    (*table)[index] = nullptr;
    return 1;
}

// The lengths of the handle arrays come from groups, so call this while the group records still
// match the table, before the groups themselves are removed.
int VoiceHandles_Remove(VoiceHandle*** table, int32_t* count, int32_t index,
                        const VoiceGroupRecord* groups) {
    if (index >= *count)
        return 0;
    const int32_t first = index < 0 ? 0 : index;
    const int32_t end = index < 0 ? *count : index + 1;
    for (int32_t i = first; i < end && *table; ++i) {
        VoiceHandle*& array = (*table)[i];
        if (groups && array) {
            for (int32_t v = 0; v < groups[i].count; ++v)
                DeleteSound(&array[v]);
        }
        Mem_Free(&array);
    }
    return Arr_Delete(table, count, index, sizeof(VoiceHandle*));
}

int VoiceHandles_Copy(VoiceHandle** dst, const VoiceHandle* src, int32_t count) {
    *dst = nullptr;
    if (count < 1)
        return 1;
    *dst = static_cast<VoiceHandle*>(Mem_Alloc(size_t(count) * sizeof(VoiceHandle)));
    if (!*dst) {
        Sys_DebugPrint("VoiceHandles_Copy: no memory for %d handles", count);
        return 0;
    }
    // The copy first deletes any sound in its target, so it depends on Mem_Alloc giving
    // zero-filled memory.
    for (int32_t i = 0; i < count; ++i)
        VoiceHandle_Copy(&(*dst)[i], src ? &src[i] : nullptr);
    return 1;
}

// ===========================================================================
// The generated header.

int Voice_WriteEnum(int file) {
    HeaderText t;
    // With no groups loaded the header is still written, with an enum that holds only the closing
    // MAX entry.
    const int32_t groups = VoiceDb.groups ? VoiceDb.count : 0;
    t.Rule();
    t.Title("ボイスグループ");
    t.Rule();
    t.Line("");
    t.Line("enum {");
    for (int32_t i = 0; i < groups; ++i) {
        const VoiceGroupRecord& g = VoiceDb.groups[i];
        // The names get no explicit values, so each one equals its group's place in the table and
        // MAX equals the number of groups: three groups give 0, 1, 2 and MAX 3. Inserting or
        // removing a group shifts those behind it.
        t.Line("\tVOICE_GRP_" + Db_FieldText(g.header, sizeof g.header) + ",");
    }
    t.Line("");
    t.Line("\tVOICE_GRP_MAX,");
    t.Line("};");
    t.Line("");
    t.Line("");
    t.Rule();
    t.Title("各ボイス");
    t.Rule();
    t.Line("");
    for (int32_t i = 0; i < groups; ++i) {
        const VoiceGroupRecord& g = VoiceDb.groups[i];
        const std::string header = Db_FieldText(g.header, sizeof g.header);
        t.Line("");
        t.Title(Db_FieldText(g.name, sizeof g.name).c_str());
        t.Line("enum {");
        for (int32_t v = 0; g.voices && v < g.count; ++v) {
            const VoiceRecord& r = g.voices[v];
            // Group header ABC and voice header 000 give VOICE_ABC_000, with the voice's index as
            // its value and its name as the remark. The value is the index that Voice_Load takes.
            t.Entry("VOICE_" + header + "_" + Db_FieldText(r.header, sizeof r.header), v,
                    Db_FieldText(r.name, sizeof r.name));
        }
        t.Line("");
        t.Line("\tVOICE_" + header + "_MAX,");
        t.Line("};");
        t.Line("");
        t.Line("");
    }
    // Up to here the text has only been gathered in t; the result of writing it out is the result
    // of the function.
    return t.WriteTo(file);
}
