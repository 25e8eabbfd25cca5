// A battle record file ("Save\Survival.dat") from outside data, read as the
// game reads it at start-up: whatever it holds, every value the modes index
// or count with comes out in range, and the record written back reads the
// same again. The same bytes as the Hell records ("Save\Hell.dat"): every
// cleared flag and reward word comes out 0 or 1, and they too read back the
// same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "modes/hellrecord.h"
#include "modes/record.h"
#include "tests/fuzz/fuzz_files.h"
#include "tests/fuzz/fuzz_host.h"
#include "tests/fuzz/fuzz_quiet.h"

namespace {

void MustHold(bool condition) {
    if (!condition)
        std::abort();
}

void CheckRanges(const BattleRecord& r) {
    for (const BattleRecordEntry& e : r.entries) {
        MustHold(e.selectable == 0 || e.selectable == 1);
        MustHold(e.partnerAllowed == 0 || e.partnerAllowed == 1);
        MustHold(e.exp.level >= 0 && e.exp.level <= 9);
    }
    MustHold(r.bestRound >= 0 && r.bestRound <= 100000);
    MustHold(r.lastRound >= 0 && r.lastRound <= 100000);
    MustHold(r.startRoundGap >= 0 && r.startRoundGap <= 999);
    MustHold(r.partnerSlots >= 0 && r.partnerSlots <= 2);
    MustHold(r.repeatPicks <= 1);
    MustHold(r.shopPoints >= 0);
    for (uint8_t b : r.rewardTaken)
        MustHold(b <= 1);
    for (uint8_t b : r.itemBought)
        MustHold(b <= 1);
    for (uint8_t b : r.blockingStage)
        MustHold(b <= 3);
    MustHold(r.blockingRankShown >= 0 && r.blockingRankShown <= 34);
    MustHold(r.blockingPoints <= 914);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz_MuteDebugOutput();
    Fuzz_StartHost();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 8192)
        return 0;
    static const std::string path = Fuzz_FilePath("Survival.dat");
    static const std::string again = Fuzz_FilePath("Again.dat");
    Fuzz_WriteInput(path, data, size);
    auto record = std::make_unique<BattleRecord>();
    Record_ReadFile(path.c_str(), record.get());
    CheckRanges(*record);
    MustHold(Record_WriteTo(again.c_str(), *record) == 1);
    auto reread = std::make_unique<BattleRecord>();
    Record_ReadFile(again.c_str(), reread.get());
    MustHold(std::memcmp(record.get(), reread.get(), sizeof(BattleRecord)) == 0);

    HellRecordImage hell = {}, hellAgain = {};
    HellRecord_ReadFile(path.c_str(), &hell);
    for (const HellRecord& r : hell.stage)
        for (uint8_t c : r.cleared)
            MustHold(c <= 1);
    MustHold(hell.rewardA <= 1 && hell.rewardB <= 1);
    MustHold(HellRecord_WriteTo(again.c_str(), hell) == 1);
    HellRecord_ReadFile(again.c_str(), &hellAgain);
    MustHold(std::memcmp(&hell, &hellAgain, sizeof hell) == 0);
    return 0;
}
