// Sprite files from outside data: the file is read into a sprite-file slot
// (every bitmap it names that the archive holds, the picture "b", is
// loaded), then every frame is drawn as a sprite object in a few modes and
// directions, every animation with steps is run for a few frames, the
// rectangle queries are asked, and a task showing the file is baked when
// the file is freed.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/sprite.h"
#include "engine/sprobj.h"
#include "engine/surfslot.h"
#include "engine/task.h"
#include "platform/gfx/ddraw.h"
#include "platform/host/host.h"
#include "platform/io/archives.h"
#include "platform/io/datastream.h"
#include "platform/io/pacarchive.h"
#include "tests/fuzz/fuzz_quiet.h"
#include "tools/fixtures/gfxwriters.h"
#include "tools/fixtures/pacwriter.h"

namespace {

bool SetUp() {
    static const bool up = [] {
        HostOptions options;
        options.headless = true;
        Host_Init(options);
        uint32_t fullScreen = 1;
        if (DD_Init(nullptr, 640, 480, 16, &fullScreen) != 1)
            return false;
        // The battle-side archive holds one small picture, "b.bmp".
        FixturePicture p{8, 6, {}};
        for (uint32_t i = 0; i < 48; ++i)
            p.rgb.push_back(i % 7 ? 0x10000 * i + 0x30 * i : 0);
        static std::vector<uint8_t> pac =
            Fixture_PacBuild({{"b.bmp", Fixture_BmpWrite(p, {}), PAC_STORED}});
        static PacArchive archive;
        archive.Init();
        if (!archive.OpenPacMemory(pac.data(), uint32_t(pac.size()), "fuzz"))
            return false;
        BattleArchive = &archive;
        return TASK_Init() == 1 && Spr_Init() == 1;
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
    if (!Spr_LoadStream(0, &stream, "Bmp\\fuzz.spr", 0))
        return 0;
    const SpriteFile* f = Spr_GetFile(0);
    static Surface* target = [] {
        Surface* s = Surf_Create(64, 48, SURF_SYSTEMMEMORY);
        Surf_SetColorKey(s, 0);
        return s;
    }();
    DD_SetClip(0, 0, 64, 48);

    Task* task = TASK_CreateSprite(0, 0, 32, 24, 20, TASK_PARTS);
    const int32_t obj = task ? TASK_MainSprite(task) : -1;
    SpriteObject* o = SprObj_Get(obj);
    static const int32_t kModes[] = {0, 1, 2, 0x8, 0x44, 0x104, 0x8000, 0x20002, 0x4000};
    const int32_t frames = f->frameCount < 64 ? f->frameCount : 64;
    for (int32_t fr = 0; o && fr < frames; ++fr) {
        o->frame = uint16_t(fr);
        o->mode = kModes[fr % 9];
        o->p1 = uint16_t(fr * 7);
        o->scaleX = uint16_t(fr % 3 ? 256 : 96 + fr);
        o->scaleY = uint16_t(fr % 5 ? 256 : 300);
        o->centre = uint8_t(fr & 1);
        o->angle = int16_t(fr * 37);
        o->dirIndex = uint8_t(fr % 8);
        o->mirror = uint8_t(fr % 4);
        SprObj_DrawSprite(target, obj);
        Spr_DrawFrame(target, 0, fr, 10, 10, uint32_t(fr & 3), 1);
        Rect r;
        SprObj_GetRect(obj, &r);
        SprObj_GetJudgeRect(obj, fr & 31, &r);
        Spr_GetFrameRect(0, fr, &r);
        Spr_IsFrameLoaded(0, fr);
        Spr_DrawChip(target, 5, 5, 0, fr, 0, nullptr, 0, 1);
    }
    int32_t run = 0;
    for (int32_t a = 0; o && a < SPR_ANIM_COUNT && run < 32; ++a) {
        if (!SprObj_AnimStart(obj, a, a & 1, 1))
            continue;
        ++run;
        for (int i = 0; i < 6; ++i) {
            SprObj_AnimateAll();
            SprObj_DrawSprite(target, obj);
        }
    }
    Spr_DrawNumber(target, 0, 0, 0, 0, 3, int32_t(size), 4, 1, 1);
    // The file goes; the task keeps a still picture of what it showed.
    Spr_Free(0, 1);
    if (task) {
        SprObj_DrawList(nullptr);
        TASK_Delete(task);
    }
    return 0;
}
