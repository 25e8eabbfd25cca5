// tesstool record show: the battle record file ("Save\Survival.dat") as the
// game reads it at start-up.

#include <cstdio>
#include <cstring>
#include <string>

#include "modes/record.h"
#include "platform/host/host.h"
#include "tools/tesstool/commands.h"

namespace {

// Reads a battle record through the game's own reader and prints it as text. The 40 entries come
// first as rows of words; the remaining fields are found through the record's field table, whose
// offset, type and count say how to read the raw bytes. Because the reader has already applied its
// rules, the output is the record as the game would hold it, which can differ from the bytes in
// the file.
int Usage() {
    std::fputs(
        "usage: tesstool record show FILE\n"
        "show reads FILE as the game reads its battle record (a short file over\n"
        "the defaults, a long one to 2,468 bytes, the range rules applied) and\n"
        "prints 'entry K W0 ... W10' for the 40 entries (K 0 to 39), then\n"
        "'NAME VALUE' for every other field in offset order, a byte array as one\n"
        "run of digits; bytes that nothing reads are not shown. A missing or\n"
        "empty FILE exits 1.\n",
        stderr);
    return 2;
}

void Show(const BattleRecord& record) {
    for (int32_t k = 0; k < CHR_SLOT_COUNT; ++k) {
        int32_t words[RECORD_ENTRY_WORDS];
        // The entry is copied out as plain words, so they can be printed in order without naming
        // its members.
        std::memcpy(words, &record.entries[k], sizeof words);
        std::printf("entry %d", k);
        for (int32_t w : words)
            std::printf(" %d", w);
        std::printf("\n");
    }
    const uint8_t* base = reinterpret_cast<const uint8_t*>(&record);
    int32_t count = 0;
    const RecordField* fields = Record_Fields(&count);
    for (int32_t i = 0; i < count; ++i) {
        const RecordField& f = fields[i];
        // Fields without a name are left out, and the entries were printed by the loop above.
        if (!f.name || f.offset == offsetof(BattleRecord, entries))
            continue;
        const uint8_t* p = base + f.offset;
        std::string value;
        if (f.type == REC_I32) {
            int32_t v;
            // memcpy reads the four bytes without asking that p be aligned for an int32_t.
            std::memcpy(&v, p, 4);
            value = std::to_string(v);
        } else if (f.type == REC_U32) {
            uint32_t v;
            std::memcpy(&v, p, 4);
            value = std::to_string(v);
        } else if (f.type == REC_I8) {
            // The cast keeps the sign: a byte of 0xFF prints as -1, not 255.
            value = std::to_string(int8_t(*p));
        } else {
            // The values are joined without a separator, so bytes 1, 0, 2 print as 102. This is
            // readable back only while each value is one digit.
            for (uint32_t e = 0; e < f.count; ++e)
                value += std::to_string(p[e]);
        }
        std::printf("%s %s\n", f.name, value.c_str());
    }
}

}  // namespace

int Cmd_Record(const ToolArgs& args) {
    if (args.size() != 2 || args[0] != "show")
        return Usage();
    // Static storage starts zeroed and keeps the record off the stack.
    static BattleRecord record;
    const std::string path = Host_Utf8ToSjis(args[1]);
    // Only RECORD_MISSING is an error here; whatever else the reader returns, the record is shown.
    if (Record_ReadFile(path.c_str(), &record) == RECORD_MISSING) {
        std::fprintf(stderr, "tesstool: %s is missing or empty\n", args[1].c_str());
        return 1;
    }
    Show(record);
    return 0;
}
