// ANI sets on arbitrary bytes: the counts checked against the file, the
// tick tables, and every tick of every animation drawn from a small sheet,
// with cell rectangles (taken from the file) that may reach anywhere.

#include <cstddef>
#include <cstdint>

#include "adv/ani.h"
#include "adv/image.h"
#include "adv/imagecache.h"
#include "platform/gfx/ddraw.h"
#include "platform/host/host.h"
#include "platform/io/datastream.h"

namespace {

bool Display() {
    static const bool up = [] {
        HostOptions options;
        options.headless = true;
        Host_Init(options);
        uint32_t fullScreen = 1;
        return DD_Init(nullptr, 640, 480, 16, &fullScreen) == 1;
    }();
    return up;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!Display() || size > (1u << 20))
        return 0;
    static Image* sheet = [] {
        Image* img = new Image(24, 16, 1);
        img->ClearMask();
        for (int32_t i = 0; i < 24 * 16; ++i)
            img->Mask()[i] = uint8_t(i % 33);
        img->FillRect(0, 0, 24, 16, 0x7BEF, 0, 256);
        return img;
    }();
    static Image* dst = new Image(32, 24, 0);
    DataStream stream;
    if (!stream.OpenMemory(const_cast<uint8_t*>(data), uint32_t(size)))
        return 0;
    AniFile ani;
    if (!ani.LoadStream(&stream, "fuzz.ani", sheet))
        return 0;
    int32_t drawn = 0;
    for (int32_t a = 0; a < ani.animCount && drawn < 2000; ++a) {
        for (int32_t t = -1; t <= ani.lengths[size_t(a)] && drawn < 2000; ++t, ++drawn) {
            const int32_t mode = (a + t) & 31;
            ani.Draw(dst, 16 - t, 12 + a, a, t, mode, t * 37);
            ani.DrawScaled(dst, 16, 12, 64 + t * 32, 300 - t * 20, a, t, mode & 15, 200);
            ani.DrawRotated(dst, 16, 12, t * 17, 256 + t, a, t, mode & 15, 128);
            if (const ImagePart* cell = ani.Cell(ani.CellAt(a, t)))
                cell->DrawMasked(dst, 10 + t, 10 - a, mode & 15, t * 29);
        }
    }
    return 0;
}
