/*
 * An effect id becomes a slot of SeDb through Slot, and the player then works on that slot's load
 * count, loop count and owned SoundBuffer. A load has to come before a play can be heard, and each
 * load needs its own release before the sound is deleted. A SeChoice owns its index array; playing
 * one picks an id and passes it to the same player. Records and slots are matched by index, so an
 * insertion or removal in one must be repeated in the other.
 */
#include "engine/se.h"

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

SeTable SeDb = {nullptr, 0, nullptr};
int32_t SeVolume = 100;

namespace {

// The slot of a loaded or loadable effect, null for an index outside the
// records.
SeSlot* Slot(int32_t id) {
    if (id < 0 || id >= SeDb.count || !SeDb.slots)
        return nullptr;
    return &SeDb.slots[id];
}

// The mixer level of SeVolume, 0 to 256.
int32_t Level() {
    // The product is made in 64 bits, so a huge percentage cannot overflow before the clamp. 33
    // gives 8448 / 100 = 84, 100 gives 256, and larger values stay at 256.
    const int64_t v = int64_t(SeVolume) * 256 / 100;
    return v < 0 ? 0 : v > 256 ? 256 : int32_t(v);
}

void DeleteSound(SeSlot* slot) {
    if (slot->sound) {
        slot->sound->Stop();
        delete slot->sound;
        slot->sound = nullptr;
    }
}

int CopyIds(SeChoice* dst, const SeChoice* src) {
    // This puts src's own pointer into dst until Stored_CopyIds replaces it. Whatever dst held is
    // lost here, so a dst that owns indices must be freed first.
    std::memcpy(dst, src, sizeof *dst);
    return Stored_CopyIds(&dst->ids, &dst->count, src->ids, src->count, "SeChoice_Copy");
}

// Writes n bytes; *result = the bytes written.
bool Put(DataStream* stream, int32_t* result, const void* data, uint32_t n) {
    *result = int32_t(stream->Write(data, n));
    return uint32_t(*result) == n;
}
bool Get(DataStream* stream, int32_t* result, void* data, uint32_t n) {
    *result = int32_t(stream->Read(data, n));
    return uint32_t(*result) == n;
}

}  // namespace

// ===========================================================================
// Player.

int Se_SetVolume(int32_t percent) {
    SeVolume = percent;
    const int32_t v = Level();
    for (int32_t i = 0; i < SeDb.count && SeDb.slots; ++i) {
        SoundBuffer* s = SeDb.slots[i].sound;
        if (s && s->GetBuffer())
            s->SetVolume(v);
    }
    return 1;
}

void (*Se_PlayWatcher)(int32_t id) = nullptr;

int Se_Play(int32_t id, int32_t loop) {
    if (id < 0)
        return 0;
    // Muted effects return before the loop count is touched, so a loop asked for at volume 0 is
    // not counted and does not start when the volume is raised later.
    if (SeVolume <= 0)
        return 1;
    SeSlot* slot = Slot(id);
    if (!slot || !slot->sound)
        return 0;
    slot->sound->SetVolume(Level());
    if (Se_PlayWatcher)
        Se_PlayWatcher(id);
    if (loop) {
        slot->sound->PlayLoop();
        slot->loopCount++;
    } else if (slot->loopCount > 0) {
        // A one-shot request while others hold a loop: the effect has to go on looping, since
        // their drops are still to come.
        slot->sound->PlayLoop();
    } else {
        slot->sound->Play();
    }
    return 0;
}

int Se_Stop(int32_t id, int32_t mode) {
    SeSlot* slot = Slot(id);
    if (!slot || !slot->sound)
        return 0;
    if (mode == 0) {
        if (slot->loopCount > 0)
            return 1;
    } else if (mode == 1) {
        // With two looped plays the first drop leaves 1 and the sound goes on; the second leaves 0
        // and stops it. With none counted the value falls to -1, which also stops and is reset
        // below.
        if (--slot->loopCount > 0)
            return 1;
    }
    slot->sound->Stop();
    slot->loopCount = 0;
    return 1;
}

void Se_StopAll() {
    for (int32_t i = 0; i < SeDb.count && SeDb.slots; ++i) {
        // Se_Stop in mode 0 leaves a counted loop playing, so the count has to be cleared first.
        SeDb.slots[i].loopCount = 0;
        Se_Stop(i, 0);
    }
}

void Se_Load(int32_t id) {
    SeSlot* slot = Slot(id);
    if (!slot) {
        Sys_DebugPrint("Se_Load: no sound effect %d", id);
        return;
    }
    // The count rises even when loading fails, so that releases stay paired with loads. After a
    // failure, further loads do not try again until the count has been back to 0.
    if (++slot->loadCount != 1 || slot->sound)
        return;
    const SeRecord& r = SeDb.records[id];
    char name[sizeof r.file + 8];
    std::snprintf(name, sizeof name, "%s.wav", Db_FieldText(r.file, sizeof r.file).c_str());
    Path_StripDir(name);
    slot->sound = new (std::nothrow) SoundBuffer;
    if (!slot->sound) {
        Sys_DebugPrint("Se_Load: no memory for %s", name);
        return;
    }
    if (!slot->sound->LoadEntry(BattleArchive, name))
        Sys_DebugPrint("Se_Load: %s cannot be loaded; it plays silently", name);
}

void Se_Release(int32_t id) {
    SeSlot* slot = Slot(id);
    if (!slot || slot->loadCount < 1)
        return;
    if (--slot->loadCount == 0)
        DeleteSound(slot);
}

// An index listed twice is loaded twice; SeList_Release walks the same list, so the counts balance
// as long as the choice is not changed in between.
void SeList_Load(const SeChoice* choice) {
    for (int32_t i = 0; choice && choice->ids && i < choice->count; ++i)
        Se_Load(choice->ids[i]);
}

void SeList_Release(const SeChoice* choice) {
    for (int32_t i = 0; choice && choice->ids && i < choice->count; ++i)
        Se_Release(choice->ids[i]);
}

// ===========================================================================
// SeChoice.

void SeChoice_Init(SeChoice* choice) {
    choice->mode = SE_CHOICE_ONCE;
    choice->probability = 100;
    choice->count = 0;
    choice->ids = nullptr;
}

void SeChoice_Play(const SeChoice* choice) {
    if (!choice || choice->count < 1 || !choice->ids)
        return;
    const int32_t id =
        choice->count == 1 ? choice->ids[0] : choice->ids[Sys_Rand() % choice->count];
    switch (choice->mode) {
        case SE_CHOICE_ONCE:
            // The remainder is at most 99, so probability 100 always plays. The loop and drop
            // modes below ignore the probability.
            if (choice->probability > Sys_Rand() % 100)
                Se_Play(id, 0);
            break;
        case SE_CHOICE_LOOP:
            Se_Play(id, 1);
            break;
        case SE_CHOICE_DROP:
            Se_Stop(id, 1);
            break;
        default:
            break;
    }
}

int SeChoice_Copy(SeChoice* dst, const SeChoice* src) {
    if (!dst || !src)
        return 0;
    // Must come before the free, which would otherwise destroy the indices about to be copied.
    if (dst == src)
        return 1;
    SeChoice_Free(dst);
    return CopyIds(dst, src);
}

int SeChoice_Clone(SeChoice* dst, const SeChoice* src) {
    if (!dst || !src)
        return 0;
    return CopyIds(dst, src);
}

void SeChoice_Free(SeChoice* choice) {
    if (!choice)
        return;
    Mem_Free(&choice->ids);
    choice->count = 0;
}

int SeChoice_Write(DataStream* stream, int32_t* result, const SeChoice* choice) {
    const int32_t count = choice->ids && choice->count > 0 ? choice->count : 0;
    uint8_t head[8] = {choice->mode, choice->probability, choice->reserved[0], choice->reserved[1]};
    for (int i = 0; i < 4; ++i)
        head[4 + i] = uint8_t(uint32_t(count) >> (8 * i));
    if (!Put(stream, result, head, sizeof head))
        return 0;
    for (int32_t i = 0; i < count; ++i) {
        *result = int32_t(stream->WriteI32(choice->ids[i]));
        if (*result != 4)
            return 0;
    }
    return 1;
}

int SeChoice_WriteFree(DataStream* stream, int32_t* result, SeChoice* choice) {
    const int ok = SeChoice_Write(stream, result, choice);
    SeChoice_Free(choice);
    return ok;
}

int SeChoice_Read(DataStream* stream, int32_t* result, SeChoice* choice) {
    uint8_t head[8] = {};
    // Cleared before anything can fail, so that an early return leaves a choice that can be passed
    // to SeChoice_Free.
    choice->ids = nullptr;
    const bool whole = Get(stream, result, head, sizeof head);
    choice->mode = head[0];
    choice->probability = head[1];
    choice->reserved[0] = head[2];
    choice->reserved[1] = head[3];
    choice->count = 0;
    if (!whole)
        return 0;
    const int32_t count = int32_t(uint32_t(head[4]) | uint32_t(head[5]) << 8 |
                                  uint32_t(head[6]) << 16 | uint32_t(head[7]) << 24);
    // Checked before the allocation, so a damaged count cannot ask for huge memory. The product is
    // 64-bit because 1073741824 x 4 would wrap to 0 in 32 bits.
    if (count < 0 || uint64_t(count) * 4 > stream->BytesLeft()) {
        Sys_DebugPrint("SeChoice_Read: %d indices do not fit the data", count);
        return 0;
    }
    if (count == 0)
        return 1;
    choice->ids = static_cast<int32_t*>(Mem_Alloc(size_t(count) * sizeof(int32_t)));
    if (!choice->ids) {
        Sys_DebugPrint("SeChoice_Read: no memory for %d indices", count);
        return 0;
    }
    for (int32_t i = 0; i < count; ++i) {
        uint8_t b[4];
        if (!Get(stream, result, b, 4)) {
            Mem_Free(&choice->ids);
            return 0;
        }
        choice->ids[i] = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                                 uint32_t(b[3]) << 24);
    }
    choice->count = count;
    return 1;
}

// ===========================================================================
// Records.

char* Se_Init(SeRecord* record) {
    std::strcpy(record->name, "未定");
    record->file[0] = '\0';
    char candidate[sizeof record->header];
    // Takes the lowest free number: with "0000", "0001" and "0003" in use the result is "0002".
    // The search ends because SeDb holds finitely many headers; numbers past 9999 get a fifth
    // digit.
    for (int32_t n = 0;; ++n) {
        std::snprintf(candidate, sizeof candidate, "%04d", int(n));
        bool used = false;
        for (int32_t i = 0; i < SeDb.count && !used; ++i)
            used = SeDb.records &&
                   std::strncmp(SeDb.records[i].header, candidate, sizeof candidate) == 0;
        if (!used)
            break;
    }
    std::memcpy(record->header, candidate, std::strlen(candidate) + 1);
    return record->header;
}

int Se_Add(SeRecord** records, int32_t* count, int32_t index) {
    if (!Arr_Insert(records, count, index, sizeof(SeRecord)))
        return 0;
    // The zero fill gives the new record an empty header, which equals no candidate if Se_Init
    // searches this same array.
    std::memset(&(*records)[index], 0, sizeof(SeRecord));
    Se_Init(&(*records)[index]);
    return 1;
}

int Se_Remove(SeRecord** records, int32_t* count, int32_t index) {
    return Arr_Delete(records, count, index, sizeof(SeRecord));
}

int SeSlot_Add(SeSlot** slots, int32_t count, int32_t index) {
    // count comes by value, so Arr_Insert updates this local copy and the caller has to raise its
    // own count.
    int32_t n = count;
    if (!Arr_Insert(slots, &n, index, sizeof(SeSlot)))
        return 0;
    std::memset(&(*slots)[index], 0, sizeof(SeSlot));
    return 1;
}

int SeSlot_Remove(SeSlot** slots, int32_t count, int32_t index) {
    if (index >= count)
        return 0;
    // Index 2 of 5 gives the range 2 to 3, a negative index the range 0 to 5. The sounds are
    // deleted before the slots, which own them, are removed.
    const int32_t first = index < 0 ? 0 : index;
    const int32_t end = index < 0 ? count : index + 1;
    for (int32_t i = first; i < end && *slots; ++i)
        DeleteSound(&(*slots)[i]);
    int32_t n = count;
    return Arr_Delete(slots, &n, index, sizeof(SeSlot));
}

void Se_Copy(SeRecord* dst, const SeRecord* src) {
    std::memmove(dst, src, sizeof(SeRecord));
}

int Se_Write(DataStream* stream, int32_t* result, const SeRecord* record) {
    return Put(stream, result, record->name, sizeof record->name) &&
           Put(stream, result, record->file, sizeof record->file) &&
           Put(stream, result, record->header, sizeof record->header);
}

int Se_Read(DataStream* stream, int32_t* result, SeRecord* record) {
    return Get(stream, result, record->name, sizeof record->name) &&
           Get(stream, result, record->file, sizeof record->file) &&
           Get(stream, result, record->header, sizeof record->header);
}

int Se_WriteEnum(int file) {
    HeaderText t;
    t.Rule();
    t.Title("ＳＥ");
    t.Rule();
    t.Line("");
    t.Line("enum {");
    // Each symbol's value is the record's position, so inserting or removing a record renumbers
    // the later ones and the header must be generated again.
    for (int32_t i = 0; i < SeDb.count && SeDb.records; ++i) {
        const SeRecord& r = SeDb.records[i];
        t.Entry("SE_" + Db_FieldText(r.header, sizeof r.header), i,
                Db_FieldText(r.name, sizeof r.name));
    }
    t.Line("");
    t.Line("\tSE_MAX,");
    t.Line("};");
    t.Line("");
    t.Line("");
    return t.WriteTo(file);
}
