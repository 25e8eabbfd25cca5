/*
 * Keeps the battle modes' progress record in memory and moves it between the record file and the
 * fights. One field table drives the conversion in both directions, so loading and saving agree on
 * the layout. A load lays the file over the defaults and then clamps; a save writes the record as
 * it stands. A fight works on RecordWork through the BattleWorld pointers that LoadCharacterRecord
 * sets; StoreCharacterRecord copies the outcome back into SurvivalRecord, and a SaveRecord after
 * that puts it on disk.
 */
#include "modes/record.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "modes/blockingstages.h"
#include "modes/modes.h"

BattleRecord SurvivalRecord;
RecordWorkingCopy RecordWork;

namespace {

// Name and offset follow the struct by themselves, but type and count are given by hand and must
// match the member.
#define REC_FIELD(member, type, count) \
    { #member, offsetof(BattleRecord, member), type, count }
// The null name marks bytes without a meaning here; they are still converted, so a load and save
// hands them back unchanged.
#define REC_UNUSED(member) \
    { nullptr, offsetof(BattleRecord, member), REC_BYTES, sizeof(BattleRecord::member) }

// The order here is the file order, since the conversion runs through the table without seeking. A
// missing row would shift every later field in the file. The entries go as one flat run of words:
// 40 slots of 11 words are 440 words, or 1,760 bytes, which is where bestRound starts.
constexpr RecordField kFields[] = {
    REC_FIELD(entries, REC_I32, CHR_SLOT_COUNT* RECORD_ENTRY_WORDS),
    REC_FIELD(bestRound, REC_I32, 1),
    REC_FIELD(lastRound, REC_I32, 1),
    REC_FIELD(startRoundGap, REC_I32, 1),
    REC_FIELD(partnerSlots, REC_I32, 1),
    REC_FIELD(repeatPicks, REC_U8, 1),
    REC_UNUSED(unused1777),
    REC_FIELD(shopPoints, REC_I32, 1),
    REC_UNUSED(unused1784),
    REC_FIELD(rewardTaken, REC_U8, RECORD_REWARD_COUNT),
    REC_FIELD(itemBought, REC_U8, RECORD_ITEM_COUNT),
    REC_FIELD(blockingStage, REC_U8, RECORD_BLOCKING_STAGES),
    REC_FIELD(blockingRankShown, REC_I8, 1),
    REC_FIELD(blockingPoints, REC_U32, 1),
    REC_UNUSED(unused2212),
};
constexpr int32_t kFieldCount = int32_t(sizeof kFields / sizeof kFields[0]);

// The characters that may be picked from the first start.
constexpr int32_t kSelectableIds[] = {4, 6, 8, 9, 10, 13, 14};

void ClampFlags(uint8_t* flags, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        flags[i] = std::min<uint8_t>(flags[i], 1);
}

bool ValidSlot(int32_t slot) {
    return slot >= 0 && slot < CHR_SLOT_COUNT;
}

}  // namespace

const RecordField* Record_Fields(int32_t* count) {
    if (count)
        *count = kFieldCount;
    return kFields;
}

void Record_SetDefaults(BattleRecord* r) {
    std::memset(r, 0, sizeof *r);
    for (int32_t k = 0; k < CHR_SLOT_COUNT; ++k) {
        BattleRecordEntry& e = r->entries[k];
        // Matched by the id in the slot, not by the slot number, so a reordered id table keeps the
        // same characters open.
        e.selectable = std::find(std::begin(kSelectableIds), std::end(kSelectableIds),
                                 CharacterIds[k]) != std::end(kSelectableIds);
        e.word2 = 100;
        e.exp.need = 50;
    }
    // Has to follow the memset, which would lock these stages again.
    Blocking_OpenStageSet(r->blockingStage, 0);
    r->startRoundGap = RECORD_ROUND_GAP_MAX;
}

// A value out of range moves to the nearest limit, not to its default: a level of 12 becomes 9,
// and a startRoundGap of -5 becomes 0 rather than 999.
void Record_Clamp(BattleRecord* r) {
    for (BattleRecordEntry& e : r->entries) {
        e.selectable = std::clamp(e.selectable, 0, 1);
        e.partnerAllowed = std::clamp(e.partnerAllowed, 0, 1);
        e.exp.level = std::clamp(e.exp.level, 0, RECORD_LEVEL_MAX);
    }
    r->bestRound = std::clamp(r->bestRound, 0, RECORD_ROUND_MAX);
    r->lastRound = std::clamp(r->lastRound, 0, RECORD_ROUND_MAX);
    r->startRoundGap = std::clamp(r->startRoundGap, 0, RECORD_ROUND_GAP_MAX);
    r->partnerSlots = std::clamp(r->partnerSlots, 0, RECORD_PARTNER_SLOTS_MAX);
    r->repeatPicks = std::min<uint8_t>(r->repeatPicks, 1);
    r->shopPoints = std::max(r->shopPoints, 0);
    ClampFlags(r->rewardTaken, RECORD_REWARD_COUNT);
    ClampFlags(r->itemBought, RECORD_ITEM_COUNT);
    for (uint8_t& s : r->blockingStage)
        s = std::min<uint8_t>(s, STAGE_CLEARED);
    // The byte is signed, so a stored 200 arrives as -56 and becomes 0, not 34.
    r->blockingRankShown = std::clamp<int8_t>(r->blockingRankShown, 0, RECORD_RANK_MAX);
    r->blockingPoints = std::min(r->blockingPoints, RECORD_BLOCKING_POINTS_MAX);
}

int32_t Record_ReadFile(const char* path, BattleRecord* record) {
    Record_SetDefaults(record);
    uint8_t image[BATTLE_RECORD_SIZE];
    // The defaults become file bytes first so that a short file can replace just its leading part.
    // A file of 1,768 bytes supplies the entries and both rounds, while startRoundGap keeps its
    // 999.
    Record_ToBytes(kFields, kFieldCount, record, image, BATTLE_RECORD_SIZE);
    const int32_t found = Record_ReadImage(path, image, BATTLE_RECORD_SIZE);
    if (found == RECORD_MISSING)
        return found;
    Record_FromBytes(kFields, kFieldCount, image, BATTLE_RECORD_SIZE, record);
    Record_Clamp(record);
    return found;
}

int Record_WriteTo(const char* path, const BattleRecord& record) {
    return Record_WriteFile(path, kFields, kFieldCount, &record, BATTLE_RECORD_SIZE);
}

void Record_CountPlay(int32_t slot) {
    if (!ValidSlot(slot))
        return;
    int32_t& count = SurvivalRecord.entries[slot].playCount;
    // Stops at the largest value, because signed overflow is undefined.
    if (count < INT32_MAX)
        ++count;
}

void SurvivalMode::LoadRecord() {
    // A short or long file is not rewritten here; it stays as it is until the next save.
    if (Record_ReadFile(BATTLE_RECORD_FILE, &SurvivalRecord) == RECORD_MISSING)
        SaveRecord();
}

int SurvivalMode::SaveRecord() {
    return Record_WriteTo(BATTLE_RECORD_FILE, SurvivalRecord);
}

void SurvivalMode::LoadCharacterRecord(int32_t slot) {
    if (ValidSlot(slot)) {
        const BattleRecordEntry& e = SurvivalRecord.entries[slot];
        RecordWork.exp = e.exp;
        RecordWork.combo = e.combo;
    }
    // Set for an invalid slot too; the working copy then still holds what was in it before.
    BattleWorld.curExp = &RecordWork.exp;
    BattleWorld.curCombo = &RecordWork.combo;
}

void SurvivalMode::StoreCharacterRecord(int32_t slot, int32_t form) {
    if (!ValidSlot(slot))
        return;
    BattleRecordEntry& e = SurvivalRecord.entries[slot];
    const ExpRecord* exp = BattleWorld.curExp;
    const ComboRecord* combo = BattleWorld.curCombo;
    // Each word is compared by itself, so the stored bests may come from different combos: 12 hits
    // and 40 damage stored against 9 and 55 fought gives 12 and 55.
    if (form == RECORD_STORE_BEST_COMBOS) {
        if (combo) {
            e.combo.hits = std::max(e.combo.hits, combo->hits);
            e.combo.damage = std::max(e.combo.damage, combo->damage);
            e.combo.moves = std::max(e.combo.moves, combo->moves);
        }
        return;
    }
    if (exp)
        e.exp = *exp;
    if (combo)
        e.combo = *combo;
}
