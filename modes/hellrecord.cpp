/*
 * Keeps the Hell progress in one memory image and moves it to and from its save file. A field
 * table built at compile time drives both directions, so reading and writing share one layout.
 * Hell_StageIndex and Hell_CharacterSlot turn a kind, level and character id into positions in the
 * image, and the reward and level tests derive their answers from the stored flags and tries on
 * each call. HellRecords_Load has to run before the shared image reflects the file.
 */
#include "modes/hellrecord.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

HellRecordImage HellRecords;
bool HellRecordsLoaded = false;

namespace {

// The position in this list is the slot that indexes cleared[] in the saved file, so reordering it
// would hand saved flags to other characters.
constexpr int32_t kCharacterIds[HELL_CHARACTERS] = {4, 8, 13, 10, 14, 9, 6};

// Three fields per stage record, then the two reward words.
constexpr int32_t kFieldCount = HELL_STAGES * 3 + 2;

// Offsets come from the structs themselves. Stage 5, for example, has base 60, so its tries lie at
// 60, its cleared flags at 64 and its reserved byte at 71.
constexpr std::array<RecordField, kFieldCount> MakeFields() {
    std::array<RecordField, kFieldCount> f{};
    int32_t n = 0;
    for (int32_t r = 0; r < HELL_STAGES; ++r) {
        const uint32_t base = uint32_t(r) * uint32_t(sizeof(HellRecord));
        f[n++] = {"tries", base + uint32_t(offsetof(HellRecord, tries)), REC_U32, 1};
        f[n++] = {"cleared", base + uint32_t(offsetof(HellRecord, cleared)), REC_U8,
                  HELL_CHARACTERS};
        f[n++] = {nullptr, base + uint32_t(offsetof(HellRecord, reserved)), REC_BYTES, 1};
    }
    f[n++] = {"rewardB", uint32_t(offsetof(HellRecordImage, rewardB)), REC_U32, 1};
    f[n++] = {"rewardA", uint32_t(offsetof(HellRecordImage, rewardA)), REC_U32, 1};
    return f;
}
constexpr std::array<RecordField, kFieldCount> kFields = MakeFields();

// Tries and cleared flags of every stage to zero; the reserved bytes and the
// reward words stay.
void ClearProgress(HellRecordImage* image) {
    for (HellRecord& r : image->stage) {
        r.tries = 0;
        std::memset(r.cleared, 0, sizeof r.cleared);
    }
}

void ClampFlags(HellRecordImage* image) {
    for (HellRecord& r : image->stage)
        for (uint8_t& c : r.cleared)
            c = c != 0;
    image->rewardA = image->rewardA != 0;
    image->rewardB = image->rewardB != 0;
}

}  // namespace

const RecordField* HellRecord_Fields(int32_t* count) {
    if (count)
        *count = kFieldCount;
    return kFields.data();
}

int32_t HellRecord_ReadFile(const char* path, HellRecordImage* image) {
    uint8_t bytes[HELL_RECORD_SIZE];
    // The buffer starts as the image's present contents, so the bytes a short file does not reach
    // keep their old values through the conversion back.
    Record_ToBytes(kFields.data(), kFieldCount, image, bytes, HELL_RECORD_SIZE);
    const int32_t found = Record_ReadImage(path, bytes, HELL_RECORD_SIZE);
    if (found == RECORD_MISSING) {
        ClearProgress(image);
        return found;
    }
    Record_FromBytes(kFields.data(), kFieldCount, bytes, HELL_RECORD_SIZE, image);
    ClampFlags(image);
    return found;
}

int HellRecord_WriteTo(const char* path, const HellRecordImage& image) {
    return Record_WriteFile(path, kFields.data(), kFieldCount, &image, HELL_RECORD_SIZE);
}

void HellRecords_Load() {
    if (HellRecord_ReadFile(HELL_RECORD_FILE, &HellRecords) == RECORD_MISSING)
        HellRecords_Save();
    // Set even when the file was missing or the write failed; it tells that a load was tried, not
    // that a file exists.
    HellRecordsLoaded = true;
}

int HellRecords_Save() {
    return HellRecord_WriteTo(HELL_RECORD_FILE, HellRecords);
}

int32_t Hell_StageIndex(int32_t kind, int32_t level) {
    if (kind < 0 || kind >= HELL_KINDS || level < 0 || level >= HELL_LEVELS)
        return -1;
    return kind * HELL_LEVELS + level;
}

int32_t Hell_CharacterSlot(int32_t id) {
    for (int32_t s = 0; s < HELL_CHARACTERS; ++s)
        if (kCharacterIds[s] == id)
            return s;
    return -1;
}

int32_t Hell_CharacterId(int32_t slot) {
    return slot >= 0 && slot < HELL_CHARACTERS ? kCharacterIds[slot] : -1;
}

int32_t HellRecords_ClearedFlags(const HellRecordImage& image) {
    int32_t n = 0;
    for (const HellRecord& r : image.stage)
        for (uint8_t c : r.cleared)
            n += c != 0;
    return n;
}

uint32_t HellRecords_TotalTries(const HellRecordImage& image) {
    // Summed in 64 bits, since 28 full 32-bit counts would wrap before the cap is applied.
    uint64_t sum = 0;
    for (const HellRecord& r : image.stage)
        sum += r.tries;
    return uint32_t(std::min<uint64_t>(sum, UINT32_MAX));
}

bool HellRecordsRewardA(const HellRecordImage& image) {
    const int32_t all = HELL_STAGES * HELL_CHARACTERS;
    return HellRecords_ClearedFlags(image) * 100 / all >= 50 ||
           HellRecords_TotalTries(image) >= 100;
}

bool HellRecordsRewardB(const HellRecordImage& image) {
    const int32_t all = HELL_STAGES * HELL_CHARACTERS;
    // The percentage is cut to a whole number: 39 of 196 flags give 19, 40 give 20, so 40 is the
    // least that passes.
    return HellRecords_ClearedFlags(image) * 100 / all >= 20 || HellRecords_TotalTries(image) >= 35;
}

bool Hell_LevelOpen(const HellRecordImage& image, int32_t kind, int32_t level) {
    const int32_t stage = Hell_StageIndex(kind, level);
    if (stage < 0)
        return false;
    // Must come before the look at stage - 1: kind 1 level 0 is stage 4, and stage 3 belongs to
    // kind 0.
    if (level == 0)
        return true;
    const HellRecord& below = image.stage[stage - 1];
    for (uint8_t c : below.cleared)
        if (c)
            return true;
    return below.tries >= HELL_OPEN_TRIES;
}
