/*
 * Fills, copies, stores and loads an actor's parameter block and picks its situation voices. One
 * field list per record serves both writing and reading, which keeps the two directions in the
 * same order. The block owns memory only through its CpuData, so it must have passed through
 * MekaParams_Init or MekaParams_Read before it is copied into or freed.
 */
#include "engine/mekaparams.h"

#include <cstring>

#include "engine/elemmodule.h"
#include "engine/moveset.h"
#include "platform/io/random.h"

namespace {

// The call order is the stored order: 4 bytes of weight and padding, 12 statistics (48), 4 bytes
// of counts and padding, then two arrays of 83 words (664) make 720. Moving a field breaks data
// already stored.
void HeadFields(StoredIO& io, MekaParams& e) {
    io.Field(e.weight);
    io.Field(e.pad1);
    io.Field(e.lifeBase);
    io.Field(e.lifeLevel);
    io.Field(e.gaugeBase);
    io.Field(e.gaugeLevel);
    io.Field(e.guardBase);
    io.Field(e.guardLevel);
    io.Field(e.evadeBase);
    io.Field(e.evadeLevel);
    io.Field(e.gutsBase);
    io.Field(e.gutsLevel);
    io.Field(e.recoverBase);
    io.Field(e.recoverLevel);
    io.Field(e.jumps);
    io.Field(e.airDashes);
    io.Field(e.pad2);
    io.Field(e.slotSet);
    io.Field(e.slotMove);
}

void VoiceFields(StoredIO& io, MekaVoice& e) {
    io.Field(e.group);
    io.Field(e.voice);
}

// A single -998 is enough to make an entry unset; other negative values count as set.
bool IsSet(const MekaVoice& v) {
    return v.group != -998 && v.voice != -998;
}

}  // namespace

void MekaVoice_Init(MekaVoice* e) {
    e->group = -998;
    e->voice = -998;
}

void MekaVoice_Copy(MekaVoice* dst, const MekaVoice* src) {
    *dst = *src;
}

int MekaVoice_Write(DataStream* stream, int32_t* result, const MekaVoice* e) {
    return elemmodule::WriteFields(stream, result, e, VoiceFields);
}

int MekaVoice_Read(DataStream* stream, int32_t* result, MekaVoice* e) {
    return elemmodule::ReadFields(stream, result, e, VoiceFields);
}

void MekaParams_Init(MekaParams* e) {
    // Also zeroes the padding bytes, which are stored with the block.
    std::memset(e, 0, sizeof *e);
    e->weight = 2;
    e->lifeBase = 100;
    e->lifeLevel = 25;
    e->gaugeBase = 2;
    e->gaugeLevel = 1;
    e->guardBase = 100;
    e->guardLevel = 100;
    e->evadeBase = 0;
    e->evadeLevel = 50;
    e->gutsBase = 0;
    e->gutsLevel = 10;
    e->recoverBase = 100;
    e->recoverLevel = 50;
    e->jumps = 2;
    e->airDashes = 1;
    for (int32_t i = 0; i < MEKA_SLOT_COUNT; ++i) {
        e->slotSet[i] = -998;
        e->slotMove[i] = -998;
    }
    CpuData_Init(&e->cpu);
    for (auto& situation : e->voices)
        for (MekaVoice& v : situation)
            MekaVoice_Init(&v);
}

int MekaParams_Copy(MekaParams* dst, const MekaParams* src) {
    if (!dst || !src)
        return 0;
    // Must come before the free below, which would destroy the source's own patterns.
    if (dst == src)
        return 1;
    CpuData_Free(&dst->cpu);
    // The memcpy brings in the source's pattern pointer, which would leave two owners; putting
    // dst's emptied CpuData back lets CpuData_Copy start from dst's own state. If that copy fails,
    // the statistics and voices are already replaced.
    CpuData cpu = dst->cpu;
    std::memcpy(dst, src, sizeof *dst);
    dst->cpu = cpu;
    for (int32_t s = 0; s < MEKA_VOICE_SITUATIONS; ++s)
        for (int32_t v = 0; v < MEKA_VOICE_ENTRIES; ++v)
            MekaVoice_Copy(&dst->voices[s][v], &src->voices[s][v]);
    return CpuData_Copy(&dst->cpu, &src->cpu);
}

void MekaParams_Free(MekaParams* e) {
    if (e)
        CpuData_Free(&e->cpu);
}

int MekaParams_Write(DataStream* stream, int32_t* result, const MekaParams* e) {
    if (GrpSaving.set >= 0) {
        for (int32_t i = 0; i < 50; ++i) {
            if (e->slotSet[i] == GrpSaving.set)
                Sys_ErrorBox("ﾒｶｺﾏﾝﾄﾞｴﾗｰ %s", GrpSaving_SetName().c_str());
        }
    }
    if (!elemmodule::WriteFields(stream, result, e, HeadFields) ||
        !CpuData_Write(stream, result, &e->cpu))
        return 0;
    for (const auto& situation : e->voices)
        for (const MekaVoice& v : situation)
            if (!MekaVoice_Write(stream, result, &v))
                return 0;
    return 1;
}

int MekaParams_Read(DataStream* stream, int32_t* result, MekaParams* e) {
    // Leaves no stray pointer for MekaParams_Free if the head read fails. Patterns the block
    // already holds must be freed before the call, as their pointer is dropped here.
    e->cpu.patterns = nullptr;
    e->cpu.patternCount = 0;
    if (!elemmodule::ReadFields(stream, result, e, HeadFields) ||
        !CpuData_Read(stream, result, &e->cpu))
        return 0;
    for (auto& situation : e->voices)
        for (MekaVoice& v : situation)
            if (!MekaVoice_Read(stream, result, &v))
                return 0;
    return 1;
}

int MekaParams_PickVoice(const MekaParams* e, int32_t situation, int32_t entry, int32_t* group,
                         int32_t* voice) {
    if (!e || situation < 0 || situation >= MEKA_VOICE_SITUATIONS)
        return 0;
    const MekaVoice* row = e->voices[situation];
    const MekaVoice* chosen = nullptr;
    if (entry >= 0) {
        if (entry < MEKA_VOICE_ENTRIES && IsSet(row[entry]))
            chosen = &row[entry];
    } else {
        // Collects the indices of the set entries so that gaps are never drawn: with entries 1, 4
        // and 6 set, n is 3 and a draw of 7 gives 7 % 3 = 1, entry 4.
        int32_t set[MEKA_VOICE_ENTRIES];
        int32_t n = 0;
        for (int32_t i = 0; i < MEKA_VOICE_ENTRIES; ++i)
            if (IsSet(row[i]))
                set[n++] = i;
        if (n > 0)
            chosen = &row[set[Sys_Rand() % n]];
    }
    // The outputs stay untouched when nothing was chosen.
    if (!chosen)
        return 0;
    *group = chosen->group;
    *voice = chosen->voice;
    return 1;
}
