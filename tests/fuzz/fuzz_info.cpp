// The eight Info tables from outside data, read as the game reads them at
// start-up (Adv_LoadInfoTables) from an adventure archive in memory. The
// input holds the tables in load order (BGM, Script, CG, Visual, Scene,
// Stand, Map, Chapter), each a u32 byte count (little-endian) and that many
// bytes; a table the input does not reach is missing from the archive, and
// the load stops there. Every text of every record ends within its field.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "adv/infotables.h"
#include "platform/gfx/ddraw.h"
#include "platform/host/host.h"
#include "platform/io/pacarchive.h"
#include "tests/fuzz/fuzz_host.h"
#include "tests/fuzz/fuzz_quiet.h"
#include "tools/fixtures/pacwriter.h"

namespace {

template <size_t N>
void MustEnd(const char (&field)[N]) {
    if (strnlen(field, N) >= N)
        std::abort();
}

void CheckTexts() {
    for (const BgmInfoRec& r : BGMInfo) {
        MustEnd(r.file);
        MustEnd(r.title);
    }
    for (const ScriptInfoRec& r : ScriptInfo)
        MustEnd(r.file);
    for (const VisualInfoRec& r : VisualInfo) {
        MustEnd(r.picture);
        MustEnd(r.overlay);
    }
    const Rect figure = {0, 0, 640, 480};
    for (const StandInfoRec& r : StandInfo) {
        MustEnd(r.picture);
        MustEnd(r.face);
        MustEnd(r.ani);
        MustEnd(r.overlay);
        Info_StandOverlayFits(figure, r, 640, 480);
    }
    for (const MapInfoRec& r : MapInfo) {
        MustEnd(r.name);
        for (const auto& picture : r.picture)
            MustEnd(picture);
    }
    for (const ChapterInfoRec& r : ChapterInfo) {
        MustEnd(r.name);
        MustEnd(r.title);
        MustEnd(r.ani);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz_MuteDebugOutput();
    // A table that does not open shows a box (answered at once, headless);
    // the colours after the tables are packed in the display's layout.
    Fuzz_StartDisplay();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    int32_t count = 0;
    const InfoTableDesc* tables = Info_Tables(&count);
    std::vector<PacFixtureFile> files;
    size_t at = 0;
    for (int32_t i = 0; i < count && at + 4 <= size; ++i) {
        uint32_t n = 0;
        std::memcpy(&n, data + at, 4);
        at += 4;
        if (n > size - at)
            n = uint32_t(size - at);
        files.push_back(
            {tables[i].file, std::vector<uint8_t>(data + at, data + at + n), PAC_STORED});
        at += n;
    }
    PacArchive archive;
    archive.Init();
    if (!files.empty()) {
        const std::vector<uint8_t> pac = Fixture_PacBuild(files);
        if (pac.empty() || !archive.OpenPacMemory(pac.data(), uint32_t(pac.size()), "fuzz.pac"))
            std::abort();
    }
    const int loaded = Adv_LoadInfoTables(&archive);
    if (loaded != (int32_t(files.size()) == count))
        std::abort();  // the load succeeds exactly when every table is there
    CheckTexts();
    return 0;
}
