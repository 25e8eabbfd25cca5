// BMP files painted through the host's reader, on arbitrary bytes: the
// header check in front of the reader, the reader, and the painting into a
// small surface at an offset taken from the input. Where the program's own
// reader takes the file, its painting must be the host reader's, pixel for
// pixel (a difference stops the run).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "adv/dibimage.h"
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

constexpr int32_t kTargetW = 48, kTargetH = 40;

// The target filled with a pattern, dib drawn into it at (x, y): the rows
// painted and the target's pixels.
int32_t DrawInto(DibImage& dib, int32_t x, int32_t y, std::vector<uint16_t>* pixels) {
    static Surface* target = Surf_Create(kTargetW, kTargetH, SURF_SYSTEMMEMORY);
    SurfaceDesc desc;
    if (!target || !Surf_Lock(target, &desc))
        return -1;
    for (int32_t i = 0; i < kTargetW * kTargetH; ++i)
        desc.pixels[i] = uint16_t(i * 40503u);
    Surf_Unlock(target);
    const int32_t rows = dib.Draw(target, x, y);
    if (!Surf_Lock(target, &desc))
        return -1;
    pixels->assign(desc.pixels, desc.pixels + kTargetW * kTargetH);
    Surf_Unlock(target);
    return rows;
}

bool LoadInto(DibImage& dib, const uint8_t* data, size_t size) {
    DataStream stream;
    return stream.OpenMemory(const_cast<uint8_t*>(data), uint32_t(size)) && dib.Load(&stream);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!Display() || size < 2 || size > (1u << 20))
        return 0;
    const int32_t x = int8_t(data[0]);
    const int32_t y = int8_t(data[1]);
    DibImage dib;
    if (!LoadInto(dib, data + 2, size - 2))
        return 0;
    std::vector<uint16_t> own, host;
    const int32_t ownRows = DrawInto(dib, x, y, &own);
    if (!dib.ReadNatively())
        return 0;
    DibImage reference;
    reference.SetHostReaderOnly(true);
    if (!LoadInto(reference, data + 2, size - 2) || !reference.Decode())
        std::abort();
    if (reference.Width() != dib.Width() || reference.Height() != dib.Height())
        std::abort();
    const int32_t hostRows = DrawInto(reference, x, y, &host);
    if (ownRows != hostRows || own != host)
        std::abort();
    return 0;
}
