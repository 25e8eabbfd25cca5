// A battle map file from outside data, read as the game reads a map
// (MAP_LoadStream): the head with its names, size, areas, clips and entry
// points, the chip image and the sprite file it names (the battle-side
// archive in memory holds the chip image "c.bmp", 48 x 32 pixels, and the
// sprite file "s.spr"), and the chip and attribute streams. A map that
// loads has a grid of its size with no more chips written than it holds;
// its chips are drawn from the chip image into a small surface, and it is
// released. A refused map leaves nothing loaded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "battle/camera.h"
#include "battle/map.h"
#include "engine/sprite.h"
#include "engine/surfslot.h"
#include "engine/task.h"
#include "platform/gfx/ddraw.h"
#include "platform/host/host.h"
#include "platform/io/archives.h"
#include "platform/io/datastream.h"
#include "platform/io/pacarchive.h"
#include "tests/fuzz/fuzz_host.h"
#include "tests/fuzz/fuzz_quiet.h"
#include "tools/fixtures/gfxwriters.h"
#include "tools/fixtures/pacwriter.h"
#include "tools/fixtures/sprwriter.h"

namespace {

// The chips drawn at most, so that a large grid costs no more than a small.
constexpr int32_t kDrawnChips = 4096;

bool SetUp() {
    static const bool up = [] {
        Fuzz_StartDisplay();
        FixturePicture chips{48, 32, {}};
        for (uint32_t i = 0; i < 48 * 32; ++i)
            chips.rgb.push_back(i % 5 ? 0x10101 * (i % 256) : 0);
        std::vector<uint8_t> spr;
        std::string error;
        if (!Fixture_SprFromText("bitmap c\nframe\nchip 0 0 0 16 16 0 0 16 16\nanim 0 0/4\n", &spr,
                                 &error))
            return false;
        static std::vector<uint8_t> pac = Fixture_PacBuild({
            {"c.bmp", Fixture_BmpWrite(chips, {}), PAC_STORED},
            {"s.spr", spr, PAC_STORED},
        });
        static PacArchive archive;
        archive.Init();
        if (pac.empty() || !archive.OpenPacMemory(pac.data(), uint32_t(pac.size()), "fuzz"))
            return false;
        BattleArchive = &archive;
        if (TASK_Init() != 1 || Spr_Init() != 1)
            return false;
        MAP_Init();
        return true;
    }();
    return up;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz_MuteDebugOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!SetUp() || size == 0 || size > (1u << 20))
        return 0;
    DataStream stream;
    if (!stream.OpenMemory(const_cast<uint8_t*>(data), uint32_t(size)))
        return 0;
    if (!MAP_LoadStream(&stream, "fuzz.map")) {
        if (BattleMap.loaded || !BattleMapData.chips.empty() || BattleMapData.chipSlot >= 0 ||
            BattleMapData.sprSlot >= 0)
            std::abort();  // a refused map keeps nothing
        return 0;
    }
    const MapData& d = BattleMapData;
    if (d.columns < 1 || d.rows < 1 || BattleMap.width != d.columns * MAP_CHIP ||
        BattleMap.height != d.rows * MAP_CHIP ||
        d.chips.size() != size_t(d.columns) * size_t(d.rows) || d.chipsFilled < 0 ||
        size_t(d.chipsFilled) > d.chips.size())
        std::abort();
    static Surface* target = [] {
        Surface* s = Surf_Create(64, 48, SURF_SYSTEMMEMORY);
        Surf_SetColorKey(s, 0);
        return s;
    }();
    DD_SetClip(0, 0, 64, 48);
    int32_t drawn = 0;
    for (int32_t r = 0; r < d.rows && drawn < kDrawnChips; ++r)
        for (int32_t c = 0; c < d.columns && drawn < kDrawnChips; ++c, ++drawn)
            MAP_DrawChip(target, (c % 4) * MAP_CHIP, (r % 3) * MAP_CHIP, c, r);
    MAP_DrawChip(target, 0, 0, -1, 0);
    MAP_DrawChip(target, 0, 0, d.columns, d.rows);
    MAP_Release();
    return 0;
}
